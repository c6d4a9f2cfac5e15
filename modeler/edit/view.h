// The 3D views: projection and grid, overlay markers and wireframes, the
// drawing of a view widget and its event dispatch.
//
// Each view is an application widget whose user data is a viewDef; its draw
// callback is viewDraw and its event callback viewEvent.  The shell builds the
// widgets and installs its own services in viewHooks; the editing tools
// register their handlers and overlays by tool id.
#pragma once

#include <stdint.h>

#include "graphobj.h"
#include "light3d.h"
#include "moddoc.h"
#include "plane.h"
#include "toolid.h"
#include "vec3d.h"
#include "viewrec.h"

// The form of every view tool: (event, x, y, key, view widget) -> 1.  Events:
// 0 left down, 1 left up, 2 drag, 3 key, 4 right down, 5 right up, 7 hover,
// 9 wheel away, 10 wheel toward, 128 enter, 129 leave, 130 cancel.
//
// A tool hears drags (2) only between a left press it was handed and that
// press's release: never with the right button alone, never after the
// change notice ended the drag (modDocChanged).  A drag that ends so (a
// key, a command, a right press, an undo step, a script) is cancelled: the
// tool that pressed hears one cancel instead of its release, at the last
// position it was handed, before whatever ended the drag acts on the
// document.  It puts back everything its drag changed since the press and
// drops the undo step its press recorded, then still the newest
// (viewDropPressStep, viewRevertPressStep), so that the scene is as it was
// before the press; it lets go of what the press grabbed and commits
// nothing.  What a press did as a whole (a click's pick, an added element)
// stays with its step.  A cancel that the tool's own work on one of the
// drag's events caused comes when that event's handling returns.
typedef int (*toolHandler)(int event, int x, int y, int key, graphObjDef *view);

enum {
  VIEW_EV_LEFT_DOWN = 0,
  VIEW_EV_LEFT_UP = 1,
  VIEW_EV_DRAG = 2,
  VIEW_EV_KEY = 3,
  VIEW_EV_RIGHT_DOWN = 4,
  VIEW_EV_RIGHT_UP = 5,
  VIEW_EV_HOVER = 7,
  VIEW_EV_WHEEL_AWAY = 9,
  VIEW_EV_WHEEL_TOWARD = 10,
  VIEW_EV_ENTER = 128,
  VIEW_EV_LEAVE = 129,
  VIEW_EV_CANCEL = 130,
};

// The view record of a view widget.
inline viewDef *viewOf(graphObjDef *w) { return (viewDef *)w->app.userData; }
// Shows text in the info area through the view's own callback, or through
// viewHooks.infoText when the view (NULL allowed) has none; NULL text shows
// the current one again.  viewInfof formats it first (cut at 511 bytes).
void viewInfoShow(graphObjDef *view, const char *text);
void viewInfof(graphObjDef *view, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// ---- colours ------------------------------------------------------------------------------

// Colour-cube indices of the view drawing; the shell may replace them from its
// settings at start-up.  ORDER VIEWCOLORS
struct viewColorsDef {
  int unselectedColor, unselectedBackColor, selectedColor, selectedBackColor;
  int selectedPartColor, selectedPartBackColor, cameraColor, unselectedCameraColor;
  int lightColor, unselectedLightColor, axes3dColor, unselectedAxes3dColor;
  int unselectedBoxColor, selectedBoxColor, wireBackColor, shadedBackColor, gridColor;
};
extern viewColorsDef viewColors;
extern const viewColorsDef viewDefaultColors;

// ---- services of the shell ------------------------------------------------------------------

// Cursors: the view (idle), move (a press would grab something), the
// shell's rotate and scale cursors (over rotate and scale handles), the
// default; VIEW_CURSOR_ROTATE is the views' own cursor of the Ctrl drag.
enum {
  VIEW_CURSOR_DEFAULT,
  VIEW_CURSOR_VIEW,
  VIEW_CURSOR_ROTATE,
  VIEW_CURSOR_MOVE,
  VIEW_CURSOR_TURN,
  VIEW_CURSOR_SCALE
};

// What the views and the editing tools call in the shell; the shell fills
// every slot at start-up (viewhooks.cpp); the callers below answer for an
// empty one.
//
// The tools of the mode libraries (object, vertex, face, edge, bone, camera,
// light tools) reach the shell only through this table: a toolbox callback
// stores the tool id and calls rebuildToolboxes; a press that changes the
// scene calls undoRecord first; a drag redraws with refreshViews and a
// release ends with refreshAll; a tool shows what a press would grab with
// setCursor and picks within selBoxSize pixels.  A tool that needs another
// service of the shell adds its slot here and fills it in viewhooks.cpp.
struct viewHooksDef {
  int (*refreshAll)();
  void (*hideAll)();                       // the 'h' key
  void (*relayout)();                      // the 'e' key
  void (*configDialog)(graphObjDef *view); // 'o' and the configuration icon
  void (*setCursor)(int which);            // VIEW_CURSOR_...
  void (*infoText)(int ignored, const char *text);  // shows a text in the info area
  const char *(*infoTextShown)();          // the text the info area shows now
  void (*statusText)(const char *text);    // shows a line in the status line (NULL empties it)
  // Tests: the file name the 'p' key saves to (NULL: ask with the file selector).
  const char *(*saveName)();
  // -- services of the editing tools
  int (*rebuildToolboxes)();               // the toolbox column of the document's tool id
  // Pushes an undo step (UNDO_... of moddoc.h) with the tool undo returns
  // to; 0 when the selection kind records nothing.
  int (*undoRecord)(int kind, const char *message, int returnToolId);
  // Drops the step undoRecord pushed last (a press that changed nothing).
  void (*undoDropLast)();
  // Pushes an object step (UNDO_ADDED, _CHANGED, _DELETED) of the given
  // objects whatever the selection kind edits (an editor's Proceed builds
  // or rebuilds an object); 0 when nothing was recorded.
  int (*undoRecordObjects)(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId);
  // Marks the place where undo stops, for a change the ring cannot hold.
  void (*undoMarkStop)(const char *message);
  // Frees the steps a cancelled editor left on top of the ring
  // (undoDropEditorSteps of undo.h).
  void (*undoDropEditorSteps)(int kind);
  // Frees step (undoNewestStep) when it is still the newest and changed
  // nothing (undoDropIfUnchanged of undo.h); 1 when dropped.
  int (*undoDropIfUnchanged)(int step);
  int (*refreshViews)();                   // redraws the browser and every shown view
  int (*rebuildParamArea)();               // the panels of the tool id and selection
  int (*refreshParamArea)();               // the shown panels' values
  int (*selBoxSize)();                     // pick box half-size in pixels, at least 1
  // The one-view and four-standard-views layouts (the View popup's "From ...").
  int (*oneView)();
  int (*fourStdViews)();
  // The parameter area widget, the scrolled column the panels go into.
  graphObjDef *(*paramArea)();
  // The undo step of a panel field's edit (one step for a row of edits of
  // one field on one object): UNDO_PANEL_NEW when it recorded one,
  // UNDO_PANEL_SHARED when the edit shares the newest, 0 for none.
  int (*undoRecordPanelEdit)(const graphObjDef *field, const char *message);
  // Highlights the mode toolbox's first button and redraws it.
  int (*resetToolboxSelection)();
};
extern viewHooksDef viewHooks;

// The callers of the table: each makes the call through its slot, and while
// the slot is empty (a test kit fills only the slots it watches) does nothing
// and answers the value its comment names.  The tools and their panels call
// these, never a slot directly.
inline int viewRefreshAll() { return viewHooks.refreshAll ? viewHooks.refreshAll() : 1; }  // 1
inline int viewRebuildToolboxes() { return viewHooks.rebuildToolboxes ? viewHooks.rebuildToolboxes() : 1; }  // 1
// Makes toolId the document's tool (modDoc.toolId) and rebuilds the toolbox column.
inline int viewSetTool(int toolId)
{
  modDoc.toolId = toolId;
  return viewRebuildToolboxes();
}
inline int viewRebuildParamArea() { return viewHooks.rebuildParamArea ? viewHooks.rebuildParamArea() : 1; }  // 1
inline int viewRefreshParamArea() { return viewHooks.refreshParamArea ? viewHooks.refreshParamArea() : 1; }  // 1
inline int viewRefreshViews() { return viewHooks.refreshViews ? viewHooks.refreshViews() : 1; }  // 1
// 0: no step recorded.  The views number the steps recorded here, so that
// a drag's cancel knows its press's step (viewDropPressStep).
int viewUndoRecord(int kind, const char *message, int returnToolId);
void viewUndoDropLast();
// The object step of undoRecordObjects; 0: no step recorded.
int viewUndoRecordObjects(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId);
inline int viewUndoRecordObject(int kind, modObjDef *object, const char *message, int returnToolId)
{
  return viewUndoRecordObjects(kind, &object, 1, message, returnToolId);
}
// The steps of a command that builds an object (an editor's Proceed, the
// Edit of a primitive).  Rebuilding obj in place changes it, so its step
// comes first (viewUndoBeforeBuild: 1 when one was recorded; nothing for a
// new object, obj NULL), and undo gives the old definition and mesh back,
// returning to the tools toolbox, whose Edit started every rebuild.  After
// the build (viewUndoAfterBuild) a new object made is recorded as added,
// returning to the object select tool; a rebuild that made nothing, or
// that gave the object back as it was, drops its step.
// Drops step (undoNewestStep) when it is still the newest and its command
// changed nothing; 1 when dropped.
inline int viewUndoDropIfUnchanged(int step)
{
  return viewHooks.undoDropIfUnchanged ? viewHooks.undoDropIfUnchanged(step) : 0;
}
inline int viewUndoBeforeBuild(modObjDef *obj, const char *message)
{
  return obj && viewUndoRecordObject(UNDO_CHANGED, obj, message, TOOL_TOOLS) ? undoNewestStep() : 0;
}
inline void viewUndoAfterBuild(modObjDef *obj, int recorded, modObjDef *made, const char *message)
{
  if (obj && !made && recorded)
    viewUndoDropLast();
  else if (obj && recorded)
    viewUndoDropIfUnchanged(recorded);
  else if (!obj && made)
    viewUndoRecordObject(UNDO_ADDED, made, message, TOOL_OBJ_SELECT);
}
inline void viewUndoMarkStop(const char *message)  // nothing
{
  if (viewHooks.undoMarkStop)
    viewHooks.undoMarkStop(message);
}
// An editor's Cancel: its steps (kind UNDO_SHAPES or UNDO_CURVE for a blob
// component's editor, with the blob step that opened it, or UNDO_ANY_EDITOR
// for those of every editor it went through) leave the ring, so that no
// later Undo brings back what was thrown away.  Nothing.
enum { UNDO_ANY_EDITOR = -1 };
void viewUndoDropEditorSteps(int kind);
inline void viewSetCursor(int which)
{
  if (viewHooks.setCursor)
    viewHooks.setCursor(which);
}
inline void viewShowInfo(const char *text)
{
  if (viewHooks.infoText)
    viewHooks.infoText(0, text);
}
inline int viewSelBoxSize() { return viewHooks.selBoxSize ? viewHooks.selBoxSize() : 3; }  // 3
inline void viewOpenConfig(graphObjDef *view)
{
  if (viewHooks.configDialog)
    viewHooks.configDialog(view);
}
inline void viewHideAll()
{
  if (viewHooks.hideAll)
    viewHooks.hideAll();
}
inline void viewRelayout()
{
  if (viewHooks.relayout)
    viewHooks.relayout();
}
inline int viewOneView() { return viewHooks.oneView ? viewHooks.oneView() : 1; }  // 1
inline int viewFourStdViews() { return viewHooks.fourStdViews ? viewHooks.fourStdViews() : 1; }  // 1
inline graphObjDef *viewParamArea() { return viewHooks.paramArea ? viewHooks.paramArea() : NULL; }  // NULL
// 0: no step recorded.
inline int viewUndoRecordPanelEdit(const graphObjDef *field, const char *message)
{
  return viewHooks.undoRecordPanelEdit ? viewHooks.undoRecordPanelEdit(field, message) : 0;
}
inline void viewStatusText(const char *text)  // nothing
{
  if (viewHooks.statusText)
    viewHooks.statusText(text);
}
inline int viewResetToolboxSelection()  // 1
{
  return viewHooks.resetToolboxSelection ? viewHooks.resetToolboxSelection() : 1;
}

// ---- the cancel of a drag ---------------------------------------------------------------------

// The views note the undo step a tool's press records (viewUndoRecord) and
// keep it for the drag's cancel or release while it is still the newest
// step.  Drops that step: 1; 0 when the press recorded none or a later step
// came.  For a tool whose cancel put everything back itself, or a release
// that finds nothing changed.
int viewDropPressStep();
// Puts every object the press's step recorded back in place as the step
// holds it (modObjRestoreGeometry: positions, normals, planes, bounds,
// centre, box, pivot, matrix, type, bones), the selection kept, and drops
// the step: 1.  0, nothing done and the step kept, when the press recorded
// none, a later step came, the step is not of objects changed (UNDO_CHANGED)
// or an object cannot be restored so.  For a drag that moves a whole object
// or edits a mesh in place.
int viewRevertPressStep();
// 1 when the pointer has left the pixel of the left press a tool was
// handed last (on a drag event or at the release): that press is a drag,
// never a click, even when the pointer came back to it.
int viewPressLeft();
// The release of a press that recorded a step and changes one thing (an
// object's centre, a pivot, a vertex, an edge): 1, the step kept, when the
// press was a drag (viewPressLeft) and changed it; otherwise 0, the thing
// put back as the step holds it and the step dropped (viewRevertPressStep,
// else viewDropPressStep), so that a click or a drag away and back
// records nothing.
int viewKeepPressStep(int changed);
// The release of a press whose step holds what its drag may have changed
// (objects moved, turned, scaled): drops the step, 1, when it is still the
// newest and the objects are exactly as it holds them
// (viewUndoDropIfUnchanged); else 0, the step kept.
int viewDropPressStepIfUnchanged();
// The change notice ended the live drag (sceneHooks.toolDragEnded, which
// editToolsInstall fills): the tool that pressed hears its cancel now, or,
// while it handles one of the drag's events, when that returns.  After the
// cancel the info area shows again the text it showed before the press
// (what the drag showed described values the cancel took back), and the
// parameter area is filled from the restored scene.
void viewDragEnded(modDocDef *doc);

// ---- tools and overlays -----------------------------------------------------------------------

// Sets the handler of the tool ids first..last that the dispatch table lists;
// ids it does not list are refused.  Returns the number of ids set.
int viewSetToolHandler(int first, int last, toolHandler fn);
toolHandler viewToolHandlerOf(int toolId);

// Overlays of the editing modes, drawn by viewDraw in this order.  ORDER OVERLAY
enum {
  OVERLAY_SHAPE2D,      // 208..223
  OVERLAY_CURVE3D,      // 224..239
  OVERLAY_NEW_FACE,     // 43
  OVERLAY_VTX_ROTATE,   // 60, markers shown
  OVERLAY_VTX_SCALE,    // 59, markers shown
  OVERLAY_MORPH,        // 578
  OVERLAY_PROJECTOR,    // 1024
  OVERLAY_FACE_POLY,    // 192..197
  OVERLAY_BONES,        // 512..559
  OVERLAY_PATCH,        // 176..191
  OVERLAY_TOOL_GIZMO,   // 144, 145
  OVERLAY_DEFORMER,     // 106, 107, 240..244
  OVERLAY_MIRROR,       // 12, 14
  OVERLAY_BLOB,         // 768..777
  OVERLAY_HEIGHT_FIELD, // 128..143: draws the whole view
  OVERLAY_UV_VIEW,      // draw mode 7 with a projector tool
  OVERLAY_COUNT
};
typedef void (*viewOverlayFn)(graphObjDef *view);
void viewSetOverlay(int which, viewOverlayFn fn);
// The UV view's event handling (draw mode 7 with a projector tool).
void viewSetUvEvent(toolHandler fn);
// The measure tool, which takes every event while L was held at a press.
void viewSetMeasureTool(toolHandler fn);
// What is set (NULL: nothing), for the check of the program's wiring.
viewOverlayFn viewOverlayOf(int which);
toolHandler viewUvEventOf();
toolHandler viewMeasureToolOf();

// ---- projection and grid ------------------------------------------------------------------------

// Half the width over the tangent of half the field of view.
float viewFocal(graphObjDef *view);
// F of the drawing: 1.0 in orthographic views, else viewFocal.
float viewDrawFocal(graphObjDef *view);
// Eye triple of p: matrix x position, x and y scaled by focal (orthographic)
// or focal / depth (perspective; +-1024 at depth 0).
void viewProjectPoint(graphObjDef *view, point3dDef *p, float focal);
// viewProjectPoint's eye triple of the position p into eye, for a loop over
// many points that has the view's record at hand.
inline void viewEyeOf(const viewDef *v, const vec3dDef *p, float focal, vec3dDef *eye)
{
  vec3dTransform(eye, p, &v->matrix);
  if (v->orthographic) {
    eye->x *= focal;
    eye->y *= focal;
  } else if (eye->z != 0.0f) {
    float k = focal / eye->z;
    eye->x *= k;
    eye->y *= k;
  } else {
    eye->x = eye->x >= 0.0f ? 1024.0f : -1024.0f;
    eye->y = eye->y >= 0.0f ? 1024.0f : -1024.0f;
  }
}
// The pixel of a projected point: (cx + trunc(ex zoom), cy - trunc(ey zoom)).
void viewPointPixel(graphObjDef *view, const point3dDef *p, int *x, int *y);
// Projects p (F of the drawing) and gives its pixel.
void viewPixelOf(graphObjDef *view, const vec3dDef *p, int *x, int *y);
// World point under pixel (x, y) at p's eye depth, into p's position.
void viewUnprojectAtDepth(graphObjDef *view, int x, int y, point3dDef *p);
// Point where the ray through pixel (x, y) meets the plane, into out's
// position; 1, or 0 (out unchanged) for a ray parallel to the plane.
int viewUnprojectOnPlane(graphObjDef *view, int x, int y, const plane3dDef *plane, point3dDef *out);
// Rounds p's position to the document grid (a step of 0: that axis stays).
void viewSnapToGrid(graphObjDef *view, vec3dDef *p);
// 'x', 'y', 'z' (either case) look along that axis at the origin; 'c' takes
// the document camera; 'f' turns 180 degrees about the view's y axis.
void viewSetStdOrientation(graphObjDef *view, int key);
// Rows from a position and a direction (used as given): up is the world y
// axis made orthogonal to the direction, or world z for a direction along y;
// right = up x direction; each translation is -(position . row).
void viewLookAlong(viewDef *view, const vec3dDef *position, const vec3dDef *direction);
// Looks at the selection (key v).
void viewFrameSelection(graphObjDef *view);
// Turns the view by whole degrees (reduced to 0..359) about row `row` of its
// matrix through centre.
void viewTurn(viewDef *view, int row, int degrees, vec3dDef centre);
// The turn by whole degrees about the axis through centre:
// translate(centre) x turn x translate(-centre).
void viewTurnMatrix(const vec3dDef *axis, int degrees, const vec3dDef *centre, mat3dDef *out);
// Rounds toward zero into a pixel coordinate, far values held at +-1000000
// (NaN gives 0).
inline int viewTrunc(float v)
{
  if (!(v > -1e6f))
    return v != v ? 0 : -1000000;
  return v < 1e6f ? (int)v : 1000000;
}

// ---- markers and wireframes --------------------------------------------------------------------

void drawSquareMarker(int x, int y, int h);
void drawStarMarker(int x, int y, int h);
void drawXorSquare(int x, int y, int h);
void drawXorStar(int x, int y, int h);
int selectionHasObject(listDef *selection, modObjDef *obj);
// Brings the mesh to eye space with matrix and projects it as the view
// does (orthographic or perspective), with light.
void viewProjectMesh(graphObjDef *view, obj3dDef *mesh, const mat3dDef *matrix, lightDef *light);
// The mesh must be in eye space and projected; its vertices' eye x and y are
// left as screen positions.
void drawMeshWire(graphObjDef *view, obj3dDef *mesh);
void drawMeshWireVisible(graphObjDef *view, obj3dDef *mesh);
void drawMeshWireOutline(graphObjDef *view, obj3dDef *mesh);
// The UV view's manipulators from the document's uvManipulator slots 0 (origin)
// and 1 (direction); writes the handle slots.  flags: bit 0 rotate, bit 1
// move, bit 2 scale.
void drawManipulators(graphObjDef *view, int flags);

// ---- drawing ------------------------------------------------------------------------------------

// The draw callback of a view widget; 1.
int viewDraw(graphObjDef *view);
obj3dDef *axesMeshNew();
void drawViewTitle(graphObjDef *view);
// The 15 x 15 configuration icon at the view's top-left corner (+1, +1).
void drawViewConfigIcon(graphObjDef *view);
void drawViewGrid(graphObjDef *view);
// Title of a draw mode ("" outside 0..6).
const char *viewModeTitle(int mode);
// The light record the overlays project with: the document camera's direction.
lightDef *viewLight(modDocDef *doc);

// ---- events ------------------------------------------------------------------------------------

// The event callback of a view widget.
int viewEvent(int event, int x, int y, int key, graphObjDef *view);
// The navigation drag state: -1 none, 0 Ctrl rotate, 1 Alt move.
int viewNavigationState();

// Tests: colours, hooks, handlers, overlays and drag state back to their start.
void viewReset();
