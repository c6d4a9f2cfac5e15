// Plane selection: the request, the face and vertex picks, the axis planes,
// "Proceed" and cancel, and what each requester does with the plane.
#include "planesel.h"

#include <stdio.h>
#include <stdlib.h>

#include "actlog.h"
#include "bevel.h"
#include "csg3d.h"
#include "facetool.h"
#include "gizmotool.h"
#include "modops.h"
#include "msgdlg.h"
#include "planecut.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

// The stick's first plane, kept while the second is picked.
static struct {
  plane3dDef plane;
  point3dDef centroid;
} stick;

// The pick's own records are freed and the parked selection comes back.
static void giveSelectionBack()
{
  selectionClear(&modDoc);
  modDoc.selection = modDoc.savedSelection;
  // The slot is emptied because planeSelRequest frees whatever savedSelection still holds; a
  // pointer left here would make the next request free records that are live in modDoc.selection.
  modDoc.savedSelection = NULL;
}

// The pick ends: the selection back in its kind (set as is, so every record
// stays), and the tool.
static void endPick(int selKind, int toolId)
{
  giveSelectionBack();
  modDoc.selKind = selKind;
  modDoc.toolId = toolId;
}

// The code is stored for later: planeSelApply and planeSelCancel both switch on
// modDoc.savedToolId, so nothing of the request runs until the pick ends.
int planeSelRequest(int code)
{
  // The object is taken before the list is parked, since modDoc.selection is emptied below and the
  // pick's single record needs it.
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!modDoc.selection)
    return 0;
  toolGizmoClear();
  // A list still parked from an earlier request is freed before the slot is overwritten, or its
  // records would leak.
  listFreeWith(&modDoc.savedSelection, selectionFreeItem);
  modDoc.savedSelection = modDoc.selection;
  modDoc.selection = NULL;
  selectionDef *s = selectionNew(obj);
  if (s)
    listAdd(&modDoc.selection, s);
  modDoc.selKind = SEL_FACES;
  modDoc.savedToolId = code;
  return viewSetTool(TOOL_PLANE_PICK_FACE);
}

// ---- geometry ------------------------------------------------------------------------------------

int planeFromVertices(const obj3dDef *mesh, int i0, int i1, int i2, plane3dDef *plane, point3dDef *centroid)
{
  int idx[3] = {i0, i1, i2};
  for (int i : idx)
    if (!mesh || i < 0 || i >= mesh->nbVertices)
      return 0;
  const vec3dDef &p0 = mesh->vertices[i0], &p1 = mesh->vertices[i1], &p2 = mesh->vertices[i2];
  vec3dDef a, b, n;
  // Both edges end at p1, and the order of the points sets the side the normal faces: (1,0,0),
  // (0,0,0), (0,1,0) give a = (-1,0,0), b = (0,-1,0) and normal (0,0,1). Swapping the first and
  // last point flips it.
  vec3dSub(&a, &p1, &p0);
  vec3dSub(&b, &p1, &p2);
  vec3dCross(&n, &a, &b);
  // Three points on one line, or repeated, give no direction: the sine of
  // their angle is what counts, not the mesh's scale.
  float len = vec3dLength(&n);
  // Edges of length 2 and 3 at a right angle give len 6 against a limit of 0.000006. A repeated
  // point makes both sides 0, and the negated test refuses that as well as a NaN.
  if (!(len > 1e-6f * vec3dLength(&a) * vec3dLength(&b)))
    return 0;
  vec3dScale(&n, 1.0f / len);
  plane->normal.x = n.x, plane->normal.y = n.y, plane->normal.z = n.z;
  // Points p of the plane satisfy normal . p = D, so normal (0,0,1) through a vertex at z = 5
  // gives D = 5.
  plane->D = vec3dDot(&n, &p1);
  centroid->x = (p0.x + p1.x + p2.x) / 3.0f;
  centroid->y = (p0.y + p1.y + p2.y) / 3.0f;
  centroid->z = (p0.z + p1.z + p2.z) / 3.0f;
  return 1;
}

int planeSelFirstThree(int idx[3])
{
  int n = 0;
  for (listDef *l = modDoc.selection; l && n < 3; l = l->next)
    idx[n++] = ((selectionDef *)l->item)->index;
  // Entries of idx past the returned count stay unwritten, so a caller must test the count before
  // it reads them.
  return n;
}

int planePickVertex(graphObjDef *view, int x, int y, const obj3dDef *mesh)
{
  int box = viewSelBoxSize(), best = -1;
  float bestDepth = 0.0f;
  float focal = viewDrawFocal(view);
  for (int i = 0; i < mesh->nbVertices; i++) {
    point3dDef q = point3dOfVertex(mesh->vertices[i]);
    viewProjectPoint(view, &q, focal);
    int px, py;
    viewPointPixel(view, &q, &px, &py);
    // The bound is strict: with a box of 4, a vertex 3 pixels away counts and one 4 pixels away
    // does not.
    if (abs(px - x) >= box || abs(py - y) >= box)
      continue;
    // The first hit is taken at whatever depth it has. Hits at depths 8, 5 and 6 in mesh order
    // leave the one at 5, and equal depths keep the earlier vertex.
    if (best < 0 || (q.eye.z > 0.0f && q.eye.z < bestDepth)) {
      best = i;
      bestDepth = q.eye.z;
    }
  }
  return best;
}

void planeSelError(const char *text) { warningDialog("Error", text, "Ok", NULL, NULL); }

// ---- the pick tools --------------------------------------------------------------------------------

int planePickFaceTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (view->window)
    selectWindow(*view->window);
  if (!modDoc.selection)
    return 1;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      modObjDef *obj = selectionFirstObject(&modDoc);
      int f = facePick(view, x, y);
      // A click beside the faces keeps the face picked before.
      if (f < 0 || !obj)
        return 1;
      // The new record is made before the old list is cleared, so a failed allocation leaves the
      // earlier pick in place.
      selectionDef *s = selectionNew(obj);
      if (!s)
        return 1;
      // The record holds a pointer into the mesh's face array, which facePlane turns back into an
      // index; the array must stay where it is between the pick and "Proceed".
      s->face = &obj->mesh.faces[f];
      selectionClear(&modDoc);
      listAdd(&modDoc.selection, s);
      logPrintInt("face: add face nu %d to selection list", f);
      viewRefreshAll();
      return 1;
    }
    case VIEW_EV_KEY:
      if (key == ZVKEY_ESCAPE)
        planeSelCancel(0);
      else
        faceSelectByKey(view, key);
      return 1;
    case VIEW_EV_RIGHT_DOWN:
      openViewPopup(view, x, y);
      return 1;
    default:
      return 1;
  }
}

int planePickVertexTool(int event, int x, int y, int, graphObjDef *view)
{
  if (view->window)
    selectWindow(*view->window);
  selectionDef *first = selectionFirst(&modDoc);
  if (!first)
    return 1;
  if (event == VIEW_EV_RIGHT_UP) {
    openViewPopup(view, x, y);
    return 1;
  }
  if (event != VIEW_EV_LEFT_DOWN || !first->object)
    return 1;
  modObjDef *obj = first->object;
  int v = planePickVertex(view, x, y, &obj->mesh);
  if (v < 0)
    return 1;
  // A vertex already among the three would leave the plane undefined.
  int idx[3], n = planeSelFirstThree(idx);
  for (int k = 0; k < n; k++)
    if (idx[k] == v)
      return 1;
  // The record planted by planeSelRequest counts towards n, so two accepted clicks bring the list
  // to three records; from then on a click reuses the records instead of adding one.
  if (n < 3) {
    selectionDef *s = selectionNew(obj);
    if (!s)
      return 1;
    s->index = v;
    listAdd(&modDoc.selection, s);
  } else {
    selectionDef *r[3];
    listDef *l = modDoc.selection;
    for (int k = 0; k < 3; k++, l = l->next)
      r[k] = (selectionDef *)l->item;
    // The shift runs from the back so that no index is overwritten before it is copied: 7, 4, 2
    // with a pick of 9 becomes 9, 7, 4.
    r[2]->index = r[1]->index;
    r[1]->index = r[0]->index;
    r[0]->index = v;
  }
  viewRefreshAll();
  return 1;
}

// ---- the toolbox ---------------------------------------------------------------------------------

int planeSelSelect() { return viewSetTool(TOOL_PLANE_PICK_FACE); }
int planeSel3Vtx() { return viewSetTool(TOOL_PLANE_PICK_VERTEX); }

// An axis plane passes through the origin (D = 0) and needs neither a pick nor "Proceed": the
// request runs at once. The toolboxes are rebuilt afterwards because endPick writes toolId
// directly.
static int axisPlane(const char *logLine, float nx, float ny, float nz)
{
  logPrint(logLine);
  modDoc.plane.normal.x = nx, modDoc.plane.normal.y = ny, modDoc.plane.normal.z = nz;
  modDoc.plane.D = 0.0f;
  planeSelApply();
  return viewRebuildToolboxes();
}

int planeSelXY() { return axisPlane("plane sel : select xy plane", 0, 0, 1); }
int planeSelXZ() { return axisPlane("plane sel : select xz plane", 0, 1, 0); }
int planeSelYZ() { return axisPlane("plane sel : select yz plane", 1, 0, 0); }

// The plane of the picked face; 0 (with the "Error" dialog) for a face
// without a normal.
static int facePlane(selectionDef *s)
{
  obj3dDef *mesh = s->object ? &s->object->mesh : NULL;
  int f = mesh ? obj3dFaceIndex(mesh, s->face) : -1;
  // With no object or no face index there is no dialog: planeSelOk just returns and the pick goes
  // on.
  if (f < 0)
    return 0;
  const face3dDef *face = &mesh->faces[f];
  // The normal is copied below without being normalised, so it has to be of unit length already; a
  // length up to 0.5, or a NaN, counts as no normal.
  if (!(vec3dLength(&face->norm) > 0.5f)) {
    planeSelError("The selected face does not define a plane");
    return 0;
  }
  logPrintInt("plane sel : select face %d plane", f);
  modDoc.plane.normal.x = face->norm.x, modDoc.plane.normal.y = face->norm.y, modDoc.plane.normal.z = face->norm.z;
  modDoc.plane.D = face->D;
  vec3dDef c = {0, 0, 0};
  int used = 0;
  // The centroid averages the corners whose index lies in the mesh. A face of four corners with
  // one bad index is divided by 3, not 4.
  for (int k = 0; k < face->nbPoints; k++) {
    int v = face->vertexIndexes[k];
    if (v >= 0 && v < mesh->nbVertices) {
      vec3dAdd(&c, &c, &mesh->vertices[v]);
      used++;
    }
  }
  if (used)
    vec3dScale(&c, 1.0f / (float)used);
  modDoc.planeCentroid.x = c.x, modDoc.planeCentroid.y = c.y, modDoc.planeCentroid.z = c.z;
  return 1;
}

static const char *const threeVerticesText = "You must select 3 vertices to define a plane";

// The plane of the three picked vertices; 0 (with the "Error" dialog, back
// in tool 75) when they span none.
static int vertexPlane(selectionDef *s)
{
  int idx[3];
  // The result goes into locals first, so a failed pick leaves modDoc.plane and
  // modDoc.planeCentroid as they were.
  plane3dDef plane;
  point3dDef centroid = {};
  if (planeSelFirstThree(idx) < 3 || !s->object ||
      !planeFromVertices(&s->object->mesh, idx[0], idx[1], idx[2], &plane, &centroid)) {
    planeSelError(threeVerticesText);
    planeSel3Vtx();
    return 0;
  }
  float v[3] = {(float)idx[0], (float)idx[1], (float)idx[2]};
  logPrintVector("plane select : proceed, ref vertices : ", v);
  modDoc.plane = plane;
  modDoc.planeCentroid.x = centroid.x, modDoc.planeCentroid.y = centroid.y, modDoc.planeCentroid.z = centroid.z;
  return 1;
}

int planeSelOk(int)
{
  selectionDef *s = selectionFirst(&modDoc);
  if (!s)
    return planeSelCancel(0);
  // The current tool decides how the record is read: its vertex index in the vertex tool, its face
  // pointer otherwise. On failure the selection stays parked and the user can pick again.
  if (modDoc.toolId == TOOL_PLANE_PICK_VERTEX ? !vertexPlane(s) : !facePlane(s))
    return 1;
  planeSelApply();
  return viewRebuildToolboxes();
}

// ---- the requests -------------------------------------------------------------------------------

static void undoStep(const char *message)
{
  viewUndoRecord(UNDO_CHANGED, message, TOOL_OBJ_SELECT);
}

// Every selected object cut by the plane; an object the cut would empty is
// left alone.
static void cutSelected()
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *obj = ((selectionDef *)l->item)->object;
    if (!obj)
      continue;
    obj3dDef *cut = obj3dCutByPlane(&obj->mesh, &modDoc.plane);
    if (!cut || cut->nbVertices == 0) {
      obj3dFree(cut);
      continue;
    }
    // The step is pushed while obj still carries its uncut mesh, so this must come before
    // modObjReplaceMesh.
    csg3dPushMesh(obj->def.type == CSG3D_SDS ? CSG3D_SDS : CSG3D_MESH, CSG3D_OP_PLANE_CUT, obj);
    // The cut mesh is handed over here and not freed afterwards, unlike the empty result above.
    // The bounds follow last because they depend on the new mesh.
    modObjReplaceMesh(&modDoc, obj, cut);
    modObjUpdateBounds(obj);
  }
}

// The first object turned and moved so that its plane (the first picked)
// meets the current one face to face.
static void stickFirst()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return;
  // Face to face means opposite normals: if the second plane faces (0,0,1), the first object's
  // picked normal is turned to (0,0,-1), and its centroid goes to the second plane's centroid.
  vec3dDef dstDir = {-modDoc.plane.normal.x, -modDoc.plane.normal.y, -modDoc.plane.normal.z};
  modDoc.plane.normal.x = dstDir.x, modDoc.plane.normal.y = dstDir.y, modDoc.plane.normal.z = dstDir.z;
  vec3dDef srcDir = {stick.plane.normal.x, stick.plane.normal.y, stick.plane.normal.z};
  vec3dDef srcPoint = {stick.centroid.x, stick.centroid.y, stick.centroid.z};
  vec3dDef dstPoint = {modDoc.planeCentroid.x, modDoc.planeCentroid.y, modDoc.planeCentroid.z};
  modObjAlign(obj, &srcPoint, &srcDir, &dstPoint, &dstDir);
}

// The plane must already be in modDoc. Each request ends the pick through endPick except the first
// stick step, which keeps the selection parked and waits for another plane.
void planeSelApply()
{
  switch (modDoc.savedToolId) {
    case TOOL_PLANE_CUT:
      // The step records every object the cut changes: the selection is
      // given back before it is taken.
      endPick(SEL_OBJECTS, TOOL_OBJ_SELECT);
      undoStep("Cut Object with a plane");
      cutSelected();
      break;
    case TOOL_POLY_CUT:
      // No cut follows and the tool id 15 has no tool: the selection comes
      // back in object mode.
      endPick(SEL_OBJECTS, TOOL_OBJ_SELECT);
      break;
    case TOOL_VTX_PARALLEL:
      endPick(SEL_VERTICES, TOOL_VTX_PLANE_MOVE);
      break;
    case TOOL_VTX_ORTHO:
      endPick(SEL_VERTICES, TOOL_VTX_NORMAL_MOVE);
      break;
    case TOOL_STICK_MESH: {
      // The second object comes from the parked list, because the live selection holds only the
      // pick's record. With one object selected there is nothing to stick to, and the request is
      // cancelled.
      listDef *second = modDoc.savedSelection ? modDoc.savedSelection->next : NULL;
      selectionDef *s = second ? selectionNew(((selectionDef *)second->item)->object) : NULL;
      if (!s) {
        planeSelCancel(0);
        return;
      }
      selectionClear(&modDoc);
      listAdd(&modDoc.selection, s);
      modDoc.selKind = SEL_OBJECTS;
      // The changed code sends the next plane to the TOOL_STICK_MESH_2 case; the first plane is
      // copied to stick because that pick overwrites modDoc.plane.
      modDoc.savedToolId = TOOL_STICK_MESH_2;
      stick.plane = modDoc.plane;
      stick.centroid = modDoc.planeCentroid;
      break;
    }
    case TOOL_STICK_MESH_2:
      // The selection must be back before stickFirst, which moves its first object; during the
      // second pick the list held only the second object.
      endPick(SEL_OBJECTS, TOOL_OBJ_SELECT);
      undoStep("Stick meshes faces");
      stickFirst();
      break;
    default:
      endPick(SEL_VERTICES, modDoc.savedToolId);
      break;
  }
  viewRefreshAll();
}

int planeSelCancel(int)
{
  logPrint("plane sel : cancel");
  toolGizmoClear();
  switch (modDoc.savedToolId) {
    case TOOL_PLANE_CUT:
    case TOOL_POLY_CUT:
    case TOOL_STICK_MESH:
    case TOOL_STICK_MESH_2:
      endPick(SEL_OBJECTS, TOOL_OBJ_SELECT);
      break;
    case TOOL_VTX_PARALLEL:
    case TOOL_VTX_ORTHO:
      endPick(SEL_VERTICES, TOOL_VTX_SELECT);
      break;
    default:
      endPick(modDoc.selKind, TOOL_FACE_SELECT);
      break;
  }
  // endPick has set toolId without going through viewSetTool, so the toolbox column is brought
  // into line here.
  viewRebuildToolboxes();
  viewRefreshAll();
  return 1;
}

// ---- the rest -------------------------------------------------------------------------------------

int bevelSelectedVertex()
{
  selectionDef *s = selectionFirst(&modDoc);
  // Only the change to the mesh is wanted, so the list obj3dBevelVertex returns is freed at once.
  if (s && s->object)
    doubleEdgesFree(obj3dBevelVertex(&s->object->mesh, s->index));
  return 1;
}

void planeSelInstall()
{
  viewSetToolHandler(TOOL_PLANE_PICK_FACE, TOOL_PLANE_PICK_FACE, planePickFaceTool);
  viewSetToolHandler(TOOL_PLANE_PICK_VERTEX, TOOL_PLANE_PICK_VERTEX, planePickVertexTool);
}

void planeSelReset() { stick = {}; }
