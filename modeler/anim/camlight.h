// The camera and light modes: their view tools, right-button menus and the
// commands of their toolboxes.
//
// Cameras and lights are the records of the document's cameras and lights
// lists (scenelight.h); the selection holds them through selectionDef
// records (camera, light).  Their edits record no undo step; light
// additions, deletions and finished moves go to the action log.
//
// Each tool keeps one static drag state from a press to its release, with
// the grabbed camera's frame or light's position, aim and spot direction at
// the press, which a drag the views end (view.h) puts back.  The toolbox
// tables and the parameter panels, which use the shell's kits, are the
// shell's (camlightpnl.h); animInstall registers the tool handlers.
#pragma once

#include "graphobj.h"

struct cameraDef;
struct sceneLightDef;

// The system-wide handle half-size: a pointer is on a handle when it lies
// within this many pixels of its centre on both axes.
enum { CAMLIGHT_HANDLE = 5 };

// ---- cameras -----------------------------------------------------------------

// The view tool of ids 96 (move the first selected camera's position,
// point-to and up handles with rubber bands; Enter opens "Camera Position"),
// 97 (select, drag a selected camera's handles, Delete removes it) and 98
// (add a camera under the pointer aimed at the origin).  A right press opens
// cameraViewPopup.  1.
int cameraTool(int event, int x, int y, int key, graphObjDef *view);
// The camera mode's menu, with the View menu as its first entry; the entries
// acting on the selection are greyed while it is empty.
void cameraViewPopup(graphObjDef *view, int x, int y);
// "Camera Position": the camera's position in three inputs, read back as
// decimal numbers; logs "camera: move to :" and updates the frame.
void cameraPositionDialog(cameraDef *camera);

// Toolbox and menu commands; each returns 1.  cameraSelect, cameraMove and
// cameraAdd make tools 97, 96 and 98 current.  cameraDel removes and frees
// the first selected camera (never the scene's last one), then the Select
// tool.  cameraPoint aims the first selected camera at the origin, then the
// Move tool.
int cameraSelect(graphObjDef *w);
int cameraMove(graphObjDef *w);
int cameraAdd(graphObjDef *w);
int cameraDel(graphObjDef *w);
int cameraPoint(graphObjDef *w);

// ---- lights ------------------------------------------------------------------

// The view tool of ids 80..85: 84 selects and drags selected lights' position
// and aim handles (Delete removes the selected lights), 81 adds a light and
// 85 a spot light aimed at the origin, every other id moves a selected
// light's position or aim with a rubber star.  A right press opens
// lightViewPopup.  1.
int lightTool(int event, int x, int y, int key, graphObjDef *view);
void lightViewPopup(graphObjDef *view, int x, int y);

// lightSelect, lightMove, lightAdd, lightSpot make tools 84, 80, 81, 85
// current.  lightDel logs, removes and frees every selected light (nothing
// while the scene has one light or none), then the Select tool.  Each 1.
int lightSelect(graphObjDef *w);
int lightMove(graphObjDef *w);
int lightAdd(graphObjDef *w);
int lightSpot(graphObjDef *w);
int lightDel(graphObjDef *w);

// ---- shared ------------------------------------------------------------------

// The selected camera or light of the selection's first record, or NULL.
cameraDef *camlightSelectedCamera();
sceneLightDef *camlightSelectedLight();

// Tests: both tools' drag states and the popups back to their start.
void camlightReset();
