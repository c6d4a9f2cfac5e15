// The camera mode: its view tool, menu, position dialog and commands.
#include "camlight.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actlog.h"
#include "animint.h"
#include "camlightint.h"
#include "draw.h"
#include "inputdlg.h"
#include "list.h"
#include "menu.h"
#include "moddoc.h"
#include "scenelight.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"
#include "zvmem.h"

// Drag modes of the camera tool.
enum { CAM_DRAG_NONE, CAM_DRAG_POSITION, CAM_DRAG_AIM, CAM_DRAG_UP };

// The tool's state between a press and its release.
static struct {
  int mode;             // CAM_DRAG_...
  cameraDef *grabbed;   // Select tool: the camera dragged
  int pressX, pressY;
  int lastX, lastY;     // end of the rubber band on the screen
  cameraDef *moved;     // the camera a handle press grabbed, NULL outside a drag
  point3dDef position, direction, up, aim;  // its frame at that press
} camDrag;

static graphObjDef cameraPopup;

cameraDef *camlightSelectedCamera()
{
  selectionDef *s = selectionFirst(&modDoc);
  return s ? s->camera : NULL;
}

// Where the up handle sits: 20 units along the up vector from the position.
static point3dDef upHandlePoint(const cameraDef *c)
{
  point3dDef p = {};
  p.x = c->position.x + 20.0f * c->up.x;
  p.y = c->position.y + 20.0f * c->up.y;
  p.z = c->position.z + 20.0f * c->up.z;
  return p;
}

// The camera a press grabbed: its frame is kept so that a drag the views
// end can put it back.
static void grabCamera(cameraDef *c)
{
  camDrag.moved = c;
  camDrag.position = c->position;
  camDrag.direction = c->direction;
  camDrag.up = c->up;
  camDrag.aim = c->aim;
}

// A drag the views ended: the grabbed camera's frame as it was at the press.
static void cancelCameraDrag()
{
  cameraDef *c = camDrag.moved;
  if (c) {
    c->position = camDrag.position;
    c->direction = camDrag.direction;
    c->up = camDrag.up;
    c->aim = camDrag.aim;
    camlightRefreshAll();
  }
  camDrag.moved = NULL;
  camDrag.mode = CAM_DRAG_NONE;
  camDrag.grabbed = NULL;
}

static void cameraInfo(graphObjDef *view, const char *what, const vec3dDef &v)
{
  char text[200];
  snprintf(text, sizeof text, "%s\nx=%g\ny=%g\nz=%g", what, (double)v.x, (double)v.y, (double)v.z);
  camlightInfo(view, text);
}

// ---- the Move tool (96) ----

// The rubber band: the line from the fixed end to the pointer end and, for
// the position and point-to drags, the handle square at the pointer end.
static void moveRubber(graphObjDef *view, const cameraDef *c)
{
  int fx, fy;
  setColor(CAMLIGHT_RUBBER_COLOR);
  if (camDrag.mode == CAM_DRAG_POSITION)
    viewPixelOf(view, &c->aim, &fx, &fy);
  else
    viewPixelOf(view, &c->position, &fx, &fy);
  drawXorLine(fx, fy, camDrag.lastX, camDrag.lastY);
  if (camDrag.mode != CAM_DRAG_UP)
    drawXorSquare(camDrag.lastX, camDrag.lastY, CAMLIGHT_HANDLE);
}

static void cameraMoveEvent(int event, int x, int y, graphObjDef *view)
{
  cameraDef *c = camlightSelectedCamera();
  if (!c)
    return;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      int px, py, ax, ay, ux, uy;
      viewPixelOf(view, &c->position, &px, &py);
      viewPixelOf(view, &c->aim, &ax, &ay);
      point3dDef up = upHandlePoint(c);
      viewPixelOf(view, &up, &ux, &uy);
      if (camlightOnHandle(x, y, px, py, 1)) {
        camDrag.mode = CAM_DRAG_POSITION;
        camDrag.lastX = px, camDrag.lastY = py;
      } else if (!c->pointedObject && camlightOnHandle(x, y, ax, ay, 1)) {
        camDrag.mode = CAM_DRAG_AIM;
        camDrag.lastX = ax, camDrag.lastY = ay;
      } else if (camlightOnHandle(x, y, ux, uy, 1)) {
        camDrag.mode = CAM_DRAG_UP;
        camDrag.lastX = ux, camDrag.lastY = uy;
      } else {
        return;
      }
      grabCamera(c);
      moveRubber(view, c);
      return;
    }
    case VIEW_EV_DRAG: {
      if (camDrag.mode == CAM_DRAG_NONE)
        return;
      moveRubber(view, c);
      camDrag.lastX = x, camDrag.lastY = y;
      if (camDrag.mode == CAM_DRAG_POSITION) {
        camlightPlaceUnder(view, x, y, &c->position);
        cameraInfo(view, "camera pos:", c->position);
      } else if (camDrag.mode == CAM_DRAG_AIM) {
        camlightPlaceUnder(view, x, y, &c->aim);
        cameraInfo(view, "camera dir:", c->aim);
      } else {
        point3dDef p = upHandlePoint(c);
        camlightPlaceUnder(view, x, y, &p);
        c->up.x = p.x - c->position.x;
        c->up.y = p.y - c->position.y;
        c->up.z = p.z - c->position.z;
        updateCameraFrame(c);
        cameraInfo(view, "camera up:", c->up);
      }
      moveRubber(view, c);
      return;
    }
    case VIEW_EV_LEFT_UP:
      updateCameraFrame(c);
      camDrag.mode = CAM_DRAG_NONE;
      camDrag.moved = NULL;
      camlightRefreshAll();
      return;
    default: return;
  }
}

// ---- the Select tool (97) ----

// The handle of a selected camera under the pointer: its camera and the
// drag mode, or NULL.
static cameraDef *selectedHandleAt(graphObjDef *view, int x, int y, int *mode)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    cameraDef *c = ((selectionDef *)l->item)->camera;
    if (!c)
      continue;
    int px, py;
    viewPixelOf(view, &c->position, &px, &py);
    if (camlightOnHandle(x, y, px, py, 1)) {
      *mode = CAM_DRAG_POSITION;
      return c;
    }
    viewPixelOf(view, &c->aim, &px, &py);
    if (!c->pointedObject && camlightOnHandle(x, y, px, py, 1)) {
      *mode = CAM_DRAG_AIM;
      return c;
    }
  }
  return NULL;
}

static void cameraSelectEvent(int event, int x, int y, int key, graphObjDef *view)
{
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_DELETE)
        cameraDel(NULL);
      return;
    case VIEW_EV_HOVER: {
      int mode;
      camlightCursor(selectedHandleAt(view, x, y, &mode) ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      camDrag.grabbed = NULL;
      return;
    }
    case VIEW_EV_LEFT_DOWN: {
      int mode = CAM_DRAG_NONE;
      camDrag.grabbed = selectedHandleAt(view, x, y, &mode);
      camDrag.mode = mode;
      camDrag.pressX = x, camDrag.pressY = y;
      if (camDrag.grabbed) {
        grabCamera(camDrag.grabbed);
        return;
      }
      camlightCursor(VIEW_CURSOR_VIEW);
      for (listDef *l = modDoc.cameras; l; l = l->next) {
        cameraDef *c = (cameraDef *)l->item;
        int px, py;
        viewPixelOf(view, &c->position, &px, &py);
        if (camlightOnHandle(x, y, px, py, 0)) {
          camlightSelectOnly(c, NULL);
          camlightRefreshAll();
          return;
        }
      }
      return;
    }
    case VIEW_EV_DRAG: {
      cameraDef *c = camDrag.grabbed;
      if (!c)
        return;
      if (camDrag.mode == CAM_DRAG_POSITION) {
        camlightPlaceUnder(view, x, y, &c->position);
        cameraInfo(view, "camera org. :", c->position);
      } else {
        camlightPlaceUnder(view, x, y, &c->aim);
        cameraInfo(view, "point to :", c->aim);
      }
      camlightRefreshAll();
      return;
    }
    case VIEW_EV_LEFT_UP: {
      cameraDef *c = camDrag.grabbed;
      if (!c)
        return;
      if (x == camDrag.pressX && y == camDrag.pressY)
        camlightDeselect(c, NULL);
      updateCameraFrame(c);
      camlightRefreshAll();
      camDrag.grabbed = NULL;
      camDrag.moved = NULL;
      camDrag.mode = CAM_DRAG_NONE;
      camlightCursor(VIEW_CURSOR_VIEW);
      return;
    }
    default: return;
  }
}

// ---- the Add tool (98) ----

static void cameraAddAt(int x, int y, graphObjDef *view)
{
  cameraDef *c = cameraNew();
  if (!c)
    return;
  char name[32];
  snprintf(name, sizeof name, "Camera%02d", listCount(modDoc.cameras));
  c->name = memStrdup(name);
  camlightPlaceUnder(view, x, y, &c->position);
  c->direction.z = -1.0f;
  c->fov = 80.0f;
  c->pointedVertex = -1;
  if (!c->name || !listAppend(&modDoc.cameras, c)) {
    cameraFree(c);
    return;
  }
  // Level: with no up of its own the camera takes the one a view looking
  // through it takes (the world's up across the direction).
  updateCameraFrame(c);
  camlightSelectOnly(c, NULL);
  camlightRefreshAll();
}

// ---- the handler ----

int cameraTool(int event, int x, int y, int key, graphObjDef *view)
{
  int tool = viewOf(view)->doc->toolId;
  if (event == VIEW_EV_CANCEL) {
    cancelCameraDrag();
    return 1;
  }
  if (event == VIEW_EV_LEFT_DOWN)
    camDrag.moved = NULL;
  if (event == VIEW_EV_RIGHT_DOWN) {
    cameraViewPopup(view, x, y);
    return 1;
  }
  if (event == VIEW_EV_KEY && key == ZVKEY_RETURN && tool == TOOL_CAMERA_MOVE) {
    cameraDef *c = camlightSelectedCamera();
    if (c) {
      cameraPositionDialog(c);
      cameraInfo(view, "camera pos:", c->position);
      viewDraw(view);
    }
    return 1;
  }
  switch (tool) {
    case TOOL_CAMERA_MOVE: cameraMoveEvent(event, x, y, view); break;
    case TOOL_CAMERA_SELECT: cameraSelectEvent(event, x, y, key, view); break;
    case TOOL_CAMERA_ADD:
      if (event == VIEW_EV_LEFT_DOWN)
        cameraAddAt(x, y, view);
      break;
    default: break;
  }
  return 1;
}

void cameraViewPopup(graphObjDef *view, int x, int y)
{
  int greyed = modDoc.selection ? MENU_PLAIN : MENU_GREYED;
  const camlightMenuItemDef items[] = {
      {"Select Camera", MENU_PLAIN, cameraSelect},
      {"Move selected camera tool", greyed, cameraMove},
      {"Add camera tool", MENU_PLAIN, cameraAdd},
      {"Remove selected camera", greyed, cameraDel},
      {"Point Camera", greyed, cameraPoint},
  };
  camlightOpenPopup(&cameraPopup, view, x, y, items, sizeof items / sizeof *items);
}

void cameraPositionDialog(cameraDef *camera)
{
  inputFieldDef fields[3] = {{"x :", ""}, {"y :", ""}, {"z :", ""}};
  float *xyz[3] = {&camera->position.x, &camera->position.y, &camera->position.z};
  for (int i = 0; i < 3; i++)
    snprintf(fields[i].text, sizeof fields[i].text, "%g", (double)*xyz[i]);
  multiInputDialog("Camera Position", 3, fields);
  for (int i = 0; i < 3; i++)
    *xyz[i] = animTextFloat(fields[i].text);
  logPrintVector("camera: move to :", &camera->position.x);
  updateCameraFrame(camera);
}

// ---- commands ----

int cameraSelect(graphObjDef *) { return viewSetTool(TOOL_CAMERA_SELECT); }
int cameraMove(graphObjDef *) { return viewSetTool(TOOL_CAMERA_MOVE); }
int cameraAdd(graphObjDef *) { return viewSetTool(TOOL_CAMERA_ADD); }

int cameraDel(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (listCount(modDoc.cameras) <= 1 || !c)
    return 1;
  int listed = listRemove(&modDoc.cameras, c);
  selectionClear(&modDoc);
  // Delete typed in the middle of a drag: the drag goes on with nothing.
  if (camDrag.grabbed == c || camDrag.moved == c) {
    camDrag.grabbed = camDrag.moved = NULL;
    camDrag.mode = CAM_DRAG_NONE;
  }
  // Freed only once no selection record names it.
  if (listed)
    cameraFree(c);
  camlightRefreshAll();
  return viewSetTool(TOOL_CAMERA_SELECT);
}

int cameraPoint(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (!c)
    return 1;
  c->aim.x = c->aim.y = c->aim.z = 0.0f;
  updateCameraFrame(c);
  logPrint("camera : to center");
  camlightRefreshAll();
  return viewSetTool(TOOL_CAMERA_MOVE);
}

void camlightCameraReset()
{
  camDrag = {};
  camlightPopupReset(&cameraPopup);
}
