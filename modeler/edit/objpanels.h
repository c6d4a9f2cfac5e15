// The object mode's parameter panels with their actions: the selection's
// centre (typed centres move the selection), the lone object's pivot, the
// construction parameters of primitives and swept objects (each edit
// rebuilds the object in place), the numeric move, rotate, resize and
// uniform scale of the object tools, and the renderer command texts of the
// object and the scene.
//
// Every panel is the parameter area's plain panel of its id (same title and
// cells, so the refresh fills it by position) built once through the panel
// kit, its fields then given their limits and callbacks.  The numeric tool
// panels keep what the user typed, but for "Resize", whose fields show the
// selection's size at each refresh.  Changes follow the order: log line,
// undo step (also for the pivot and the object's render texts, a text only
// when it changes; not for the scene's texts, which no step holds), change,
// refresh; the edits of one field on one object in a row share one step
// (undoRecordPanelEdit).  In a selection kind other than objects only the
// first selected object is acted on.
//
// Values that would give no sound object change nothing: a thick panel's
// text that is no finite float (read at each key), or a primitive whose
// mesh would have a vertex past the float range, leaves the object as it is
// with no step of its own and the reason on the status line (taken away by
// the next edit that goes through); a numeric move, resize or uniform scale
// that would take a vertex past it is refused with a warning naming its
// field, before the step.
#pragma once

#include "graphobj.h"

// Fills paramPanelSlots.build[] for PP_SEL_OBJECTS .. PP_OBJ_UNIF_SCALE (not
// the shell's PP_MATERIAL), fill[PP_OBJ_RESIZE] and freeOwner[PO_OBJECT].
void objPanelsInstall();
// Frees every built panel's cells and forgets the panels (at exit).
void freeObjPanels();

// Field callbacks (the widget; 1).
int onSelObjectsCenterX(graphObjDef *w);
int onSelObjectsCenterY(graphObjDef *w);
int onSelObjectsCenterZ(graphObjDef *w);
int onPivotPosition(graphObjDef *w);
int onSdsLevel(graphObjDef *w);
int onBoxPanel(graphObjDef *w);
int onCylinderPanel(graphObjDef *w);
int onSpherePanel(graphObjDef *w);
int onPlanePanel(graphObjDef *w);
int onConePanel(graphObjDef *w);
int onTorusPanel(graphObjDef *w);
int onThickBoxPanel(graphObjDef *w);
int onThickCylinderPanel(graphObjDef *w);
int onThickSpherePanel(graphObjDef *w);
int onThickConePanel(graphObjDef *w);
int onThickTorusPanel(graphObjDef *w);
int onSubDivPanel(graphObjDef *w);
int onSubDiv2Panel(graphObjDef *w);
int onObjMoveProceed(graphObjDef *w);
int onObjFreeRotateProceed(graphObjDef *w);
int onObjResizeProceed(graphObjDef *w);
int onObjUnifScaleProceed(graphObjDef *w);
// The render buttons: the first edits the POV text, the second the RIB
// text, of the first selected object or of the scene ("Edit ..." or
// "Add ... command" in the note dialog); an empty result clears the text.
int onObjPovCommand(graphObjDef *w);
int onObjRibCommand(graphObjDef *w);
int onScenePovCommand(graphObjDef *w);
int onSceneRibCommand(graphObjDef *w);
