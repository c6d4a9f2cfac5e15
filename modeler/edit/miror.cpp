// The mirror tool, its overlay and its confirmation.
#include "miror.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "actlog.h"
#include "csg3d.h"
#include "draw.h"
#include "modobj.h"
#include "msgdlg.h"
#include "planesel.h"
#include "symmetry.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

// The thickness drag: pointer x and thickness at the press, and whether a
// thickness press is under way (its cancel puts that thickness back).
static struct {
  int downX;
  float downThickness;
  int thicknessPressed;
} drag;

// Starting sets the thickness anew, whereas mirorSelect goes back to picking and keeps the
// thickness the user has set.
int mirorStart()
{
  logPrint("tools: open miror");
  modDoc.mirorThickness = 0.1f;
  return viewSetTool(TOOL_MIROR);
}

int mirorSelect() { return viewSetTool(TOOL_MIROR); }
int mirorPlaneThickness() { return viewSetTool(TOOL_MIROR_THICKNESS); }

int mirorCancel(int)
{
  logPrint("miror : cancel");
  return viewSetTool(TOOL_OBJ_SELECT);
}

// A picked vertex joins the three picks unless it is one of them: the
// newest first, the oldest dropped once there are three.
static void pick(graphObjDef *view, int x, int y, modObjDef *obj)
{
  // A click that finds no vertex changes nothing, so a miss does not lose earlier picks.
  int v = planePickVertex(view, x, y, &obj->mesh);
  if (v < 0)
    return;
  int idx[3], n = planeSelFirstThree(idx);
  for (int k = 0; k < n; k++)
    if (idx[k] == v)
      return;
  // Fewer than three picks: a record is added for the same object. Later picks reuse the three
  // records, so the selection does not grow through picking.
  if (n < 3) {
    selectionDef *s = selectionNew(obj);
    if (!s)
      return;
    s->index = v;
    listAdd(&modDoc.selection, s);
  } else {
    listDef *l = modDoc.selection;
    selectionDef *r0 = (selectionDef *)l->item, *r1 = (selectionDef *)l->next->item,
                 *r2 = (selectionDef *)l->next->next->item;
    // Moves from the oldest record up, so that no index is overwritten before it is copied: picks
    // 7, 4, 2 and a new 9 become 9, 7, 4.
    r2->index = r1->index;
    r1->index = r0->index;
    r0->index = v;
  }
  viewRefreshAll();
}

int mirorTool(int event, int x, int y, int key, graphObjDef *view)
{
  // A thickness drag the views ended puts the thickness of its press back.
  if (event == VIEW_EV_CANCEL) {
    // Restores only during a press; otherwise downThickness is left from an earlier drag and would
    // undo a finished change.
    if (drag.thicknessPressed)
      modDoc.mirorThickness = drag.downThickness;
    drag.thicknessPressed = 0;
    viewRefreshAll();
    return 1;
  }
  if (view->window)
    selectWindow(*view->window);
  modObjDef *obj = selectionFirstObject(&modDoc);
  // Without a selection each remaining event is swallowed here, Return, Escape and the popup
  // included.
  if (!modDoc.selection)
    return 1;
  switch (event) {
    case VIEW_EV_RIGHT_UP:
      openViewPopup(view, x, y);
      return 1;
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN)
        mirorOk(0);
      else if (key == ZVKEY_ESCAPE)
        mirorCancel(0);
      return 1;
    case VIEW_EV_LEFT_DOWN:
      // Both tools share this handler, and the current tool id decides whether a press starts a
      // thickness drag or picks a vertex.
      if (modDoc.toolId == TOOL_MIROR_THICKNESS) {
        drag.downX = x;
        drag.downThickness = modDoc.mirorThickness;
        drag.thicknessPressed = 1;
      } else if (obj) {
        pick(view, x, y, obj);
      }
      return 1;
    case VIEW_EV_DRAG:
      if (modDoc.toolId == TOOL_MIROR_THICKNESS) {
        // Measured from the press, not from the last step, so steps do not add up. From 0.1, ten
        // pixels right give 0.6; ten left give -0.4, which fabsf turns into 0.4 to keep the
        // thickness from going negative.
        modDoc.mirorThickness = fabsf((float)(x - drag.downX) * 0.05f + drag.downThickness);
        viewRefreshAll();
        char text[64];
        snprintf(text, sizeof text, "plane thickness :\n%g", modDoc.mirorThickness);
        viewShowInfo(text);
      }
      return 1;
    case VIEW_EV_LEFT_UP:
      // Ends the press, so a cancel that comes later keeps the new thickness.
      drag.thicknessPressed = 0;
      if (modDoc.toolId == TOOL_MIROR_THICKNESS)
        logPrintFloat("miror: set miror thickness : %g", modDoc.mirorThickness);
      return 1;
    default:
      return 1;
  }
}

// The plane of the three picks of the first record's object; 0 without.
static int pickedPlane(modObjDef **obj, int idx[3], plane3dDef *plane)
{
  point3dDef centroid;
  *obj = selectionFirstObject(&modDoc);
  // idx and plane may be used only after a result of 1, but *obj is set either way and may be
  // NULL. The order of the tests matters: the mesh is read only once an object and three picks are
  // known. The centroid is not passed on.
  return *obj && planeSelFirstThree(idx) == 3 &&
         planeFromVertices(&(*obj)->mesh, idx[0], idx[1], idx[2], plane, &centroid);
}

void drawMirrorPlaneVertices(graphObjDef *view)
{
  modObjDef *obj;
  int idx[3];
  plane3dDef plane;
  if (!pickedPlane(&obj, idx, &plane))
    return;
  const obj3dDef *mesh = &obj->mesh;
  int box = viewSelBoxSize();
  setColor(180);
  for (int i = 0; i < mesh->nbVertices; i++) {
    // The picks define the plane and would pass the distance test, so they are left out of the
    // marks.
    if (i == idx[0] || i == idx[1] || i == idx[2])
      continue;
    const vec3dDef *e = obj3dVertexEye(mesh, i);
    // With normal (1, 0, 0), D = 2 and thickness 0.1, a vertex at x = 2.05 is marked and one at
    // 2.2 is not. The bound is strict, so thickness 0 marks nothing.
    if (!e || !(fabsf(vec3dDot(&plane.normal, &mesh->vertices[i]) - plane.D) < modDoc.mirorThickness))
      continue;
    drawSquareMarker(viewTrunc(e->x), viewTrunc(e->y), box);
  }
  (void)view;
}

int mirorOk(int)
{
  modObjDef *obj = NULL;
  int idx[3];
  plane3dDef plane;
  // With three or more records this test also fills obj, idx and plane, which the block below
  // relies on. With fewer, pickedPlane is not called and the function goes straight to the object
  // tool.
  if (listCount(modDoc.selection) >= 3 && !pickedPlane(&obj, idx, &plane)) {
    // A zero normal would mirror the whole mesh onto itself.
    planeSelError("You must select 3 vertices to define a plane");
    return viewSetTool(TOOL_MIROR);
  }
  if (listCount(modDoc.selection) >= 3) {
    int answer = warningDialog("Miror", "Create a symetrical object ?", "Yes", "No", NULL);
    // Read before either branch pushes a new type onto the object.
    int sds = obj->def.type == CSG3D_SDS;
    if (answer == 1) {
      // The undo record is taken before the object changes, here and in the other branch.
      viewUndoRecord(UNDO_CHANGED, "Symmetrical object", TOOL_VTX_SELECT);
      csg3dPush(sds ? CSG3D_SYMMETRICAL_SDS : CSG3D_SYMMETRICAL, CSG3D_OP_SYMMETRICAL, &obj->def);
      // Stores the vertex numbers and thickness rather than a mirrored mesh. They are written
      // after the push because they belong to the type just pushed.
      obj->def.intParams[CSG3D_SYM_A] = idx[0];
      obj->def.intParams[CSG3D_SYM_B] = idx[1];
      obj->def.intParams[CSG3D_SYM_C] = idx[2];
      obj->def.floatParams[CSG3D_SYM_TOL] = modDoc.mirorThickness;
    } else if (answer == 2) {
      viewUndoRecord(UNDO_CHANGED, "Miror object", TOOL_VTX_SELECT);
      float v[3] = {(float)idx[0], (float)idx[1], (float)idx[2]};
      logPrintVector("miror : proceed, ref vertices : ", v);
      // Made before the object is touched, so a NULL result leaves its mesh and type as they were.
      obj3dDef *made = obj3dSymmetrize(&obj->mesh, &plane, modDoc.mirorThickness);
      if (made) {
        csg3dPushMesh(sds ? CSG3D_SDS : CSG3D_MESH, CSG3D_OP_MIRROR, obj);
        modObjReplaceMesh(&modDoc, obj, made);
      }
    }
  }
  // Reached after any answer to the dialog, and also with fewer than three records, where nothing
  // was asked.
  viewSetTool(TOOL_OBJ_SELECT);
  viewRefreshAll();
  return 1;
}

void mirorInstall()
{
  viewSetToolHandler(TOOL_MIROR, TOOL_MIROR_THICKNESS, mirorTool);
  viewSetOverlay(OVERLAY_MIRROR, drawMirrorPlaneVertices);
}

void mirorReset() { drag = {}; }
