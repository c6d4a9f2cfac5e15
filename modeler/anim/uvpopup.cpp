// The UV tools in the 3D views and the UV popup.
#include "uvpopup.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "actlog.h"
#include "list.h"
#include "menu.h"
#include "modobj.h"
#include "obj3d.h"
#include "plane.h"
#include "poly2d.h"
#include "projector.h"
#include "projint.h"
#include "projrec.h"
#include "render3d.h"
#include "uvint.h"
#include "uvtools.h"
#include "view.h"
#include "viewpopup.h"

// Turns a press in a 3D view into a pick of the edited object's vertices, faces or edges, and runs
// the popup that chooses the UV tools. A pick collects candidates under the pointer, keeps the
// nearest, edits the mesh selection and then has the UV selection derived from it. The conversions
// go the other way: they build a list of UV points, make it the UV selection and derive the mesh
// selection from that. The single popup record here is filled on each opening and shared by the
// views that open it.
static graphObjDef popup;

graphObjDef *uvPopupMenu() { return &popup; }

// The menu is closed and its items cleared while the record still holds them; zeroing it first
// would lose both.
void uvPopupReset()
{
  if (popup.menu.isOpen && popup.window)
    popupMenuClose(&popup);
  menuClearItems(&popup);
  memset((void *)&popup, 0, sizeof popup);
}

// ---- picking in a 3D view ---------------------------------------------------------------------------

// Keeps the nearest hit: the first one, then one nearer in front of the eye.
struct nearestDef {
  // -1 means no hit yet, and depth has no meaning until best is set.
  int best = -1;
  float depth = 0.0f;
  void offer(int i, float d)
  {
    // The comparison is strict, so equal depths keep the earlier index: offers at depths 5, 3 and
    // 3 leave the second one.
    if (best < 0 || (d > 0.0f && d < depth))
      best = i, depth = d;
  }
};

// The eye depth of p when its pixel lies within the pick box of (x, y).
static int pointHit(graphObjDef *view, const vec3dDef &p, int x, int y, float *depth)
{
  point3dDef q = {};
  q.x = p.x, q.y = p.y, q.z = p.z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  int px, py;
  // The depth is written on a miss too, so callers read it only when the result is 1.
  viewPointPixel(view, &q, &px, &py);
  *depth = q.eye.z;
  return uvNear(x, y, px, py);
}

// With a face list on the projector only the ends of its valid UV edges are candidates; otherwise
// the whole mesh is. Returns a mesh vertex index, or -1.
static int pickVertex(graphObjDef *view, obj3dDef *mesh, int x, int y)
{
  txtProjDef *p = modDoc.currentProjector;
  nearestDef n;
  float d;
  // The range test comes before the vertex is read, and pointHit fills d before offer uses it.
  auto offer = [&](int i) {
    if (i >= 0 && i < mesh->nbVertices && pointHit(view, mesh->vertices[i], x, y, &d))
      n.offer(i, d);
  };
  if (p->faces) {
    for (int i = 0; i < p->seamCount; i++)
      if (uvSeamValid(p, mesh, i)) {
        // A vertex shared by several UV edges is offered repeatedly, which changes nothing because
        // its depth is not nearer than itself.
        offer(p->seams[i].vertexA);
        offer(p->seams[i].vertexB);
      }
  } else {
    for (int i = 0; i < mesh->nbVertices; i++)
      offer(i);
  }
  return n.best;
}

// Returns a mesh edge index, not the index of a UV edge in the projector, so the UV selection must
// be derived from it afterwards.
static int pickEdge(graphObjDef *view, obj3dDef *mesh, int x, int y)
{
  nearestDef n;
  float d;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef &e = mesh->edges[i];
    if (e.vertex0 < 0 || e.vertex0 >= mesh->nbVertices || e.vertex1 < 0 || e.vertex1 >= mesh->nbVertices)
      continue;
    const vec3dDef &a = mesh->vertices[e.vertex0], &b = mesh->vertices[e.vertex1];
    // The midpoint is taken in model space and then projected: ends (0,0,0) and (4,2,0) are picked
    // at (2,1,0).
    vec3dDef m = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
    if (pointHit(view, m, x, y, &d))
      n.offer(i, d);
  }
  return n.best;
}

// Casts the pixel onto the plane of each candidate face and keeps the hits that fall inside the
// face's outline.
static int pickFace(graphObjDef *view, obj3dDef *mesh, int x, int y)
{
  viewDef *v = viewOf(view);
  // Outside the full wireframe mode, faces that fail the visibility test cannot be picked. That
  // test works on eye coordinates, so the mesh is transformed once before the loop.
  int eyes = v->drawMode != VIEW_WIRE_ALL;
  if (eyes)
    obj3dToEye(mesh, &v->matrix);
  nearestDef n;
  for (int i : projectorFaces(modDoc.currentProjector, mesh)) {
    face3dDef *f = &mesh->faces[i];
    if (face3dHidden(f))
      continue;
    plane3dDef plane = face3dPlane(f);
    point3dDef hit = {};
    if (!viewUnprojectOnPlane(view, x, y, &plane, &hit) || !obj3dFaceContainsPoint(&hit, mesh, i))
      continue;
    if (eyes && !face3dVisible(mesh, f))
      continue;
    // The hit is projected again only to obtain its eye depth, which ranks the faces.
    viewProjectPoint(view, &hit, viewDrawFocal(view));
    n.offer(i, hit.eye.z);
  }
  return n.best;
}

// The record naming element (a face, or a vertex or edge index), or NULL.
static listDef *recordOf(int element, face3dDef *face)
{
  // A face record is matched by its pointer, the others by index, so element is ignored when face
  // is given.
  for (listDef *n = modDoc.selection; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    if (s->object == modDoc.projectorObject && (face ? s->face == face : s->index == element))
      return n;
  }
  return NULL;
}

static void dropRecord(listDef *n)
{
  // The record is fetched before its node leaves the list, since the node must not be read
  // afterwards.
  selectionDef *s = (selectionDef *)n->item;
  listRemoveId(&modDoc.selection, n->id);
  selectionFree(s);
}

// Without Shift the pick replaces the mesh selection. With Shift it toggles a face, while a vertex
// or edge is removed only if another record remains.
static void pickRecord(int element, face3dDef *face, const char *selectLog)
{
  listDef *named = recordOf(element, face);
  if (!uvShiftHeld()) {
    logPrintInt(selectLog, element);
    selectionClear(&modDoc);
    // Face records carry index 0 because the pointer alone names the face.
    uvAddRecord(face ? 0 : element, face);
  } else if (face) {
    if (named) {
      logPrintInt("uv: remocve face nu %d to selection list", element);
      dropRecord(named);
    } else {
      logPrintInt("uv: add face nu %d to selection list", element);
      uvAddRecord(0, face);
    }
  } else if (!named) {
    logPrintInt("uv: add point nu %d to seleted list", element);
    uvAddRecord(element, NULL);
  } else if (modDoc.selection && modDoc.selection->next) {
    logPrintInt("uv: remove point nu %d from selected list", element);
    dropRecord(named);
  }
}

int uvTool(int event, int x, int y, int key, graphObjDef *view)
{
  obj3dDef *mesh = uvMesh();
  // The picks below use the mesh and projector without testing them again.
  if (!modDoc.selection || !mesh || !modDoc.currentProjector)
    return 1;
  if (event == VIEW_EV_RIGHT_UP) {
    if (modDoc.toolId >= TOOL_UV_FIRST && modDoc.toolId <= TOOL_UV_LAST)
      openUvPopup(view, x, y);
    else
      openViewPopup(view, x, y);
    return 1;
  }
  if (event == VIEW_EV_KEY && key == ZVKEY_RETURN)
    return textureProjOk();
  if (event != VIEW_EV_LEFT_DOWN)
    return 1;
  if (view->window)
    selectWindow(*view->window);
  switch (modDoc.toolId) {
    case TOOL_UV_VTX_SEL: {
      int i = pickVertex(view, mesh, x, y);
      // A miss returns before the selection is touched, so pressing on empty space keeps it.
      if (i < 0)
        return 1;
      pickRecord(i, NULL, "uv: select point nu %d");
      break;
    }
    case TOOL_UV_FACE_SEL: {
      int i = pickFace(view, mesh, x, y);
      if (i < 0)
        return 1;
      pickRecord(i, &mesh->faces[i], "uv: select face nu %d");
      break;
    }
    case TOOL_UV_EDGE_SEL: {
      int i = pickEdge(view, mesh, x, y);
      if (i < 0)
        return 1;
      pickRecord(i, NULL, "uv: select edge nu %d");
      break;
    }
    default: return 1;
  }
  // The mesh selection is already updated here; the UV selection is derived from it before the
  // views are redrawn.
  uvSelectFromMeshSelection();
  projectorRefreshAll();
  return 1;
}

// ---- conversions ----------------------------------------------------------------------------------

static void addOnce(std::vector<int> &v, int i)
{
  if (std::find(v.begin(), v.end(), i) == v.end())
    v.push_back(i);
}

// The selection kind must change before the next calls: both the mesh selection and the
// manipulator's centre are worked out according to it.
static int becomePoints(const std::vector<int> &points)
{
  uvSelectionSet(points);
  modDoc.selKind = SEL_VERTICES;
  modDoc.toolId = TOOL_UV_VTX_SEL;
  meshSelectionFromUvSelection();
  uvManipulatorReset();
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

int uvFacesToPoints()
{
  txtProjDef *p = modDoc.currentProjector;
  obj3dDef *mesh = uvMesh();
  if (!modDoc.selection || !p || !mesh)
    return 1;
  // The points are gathered completely first, because becomePoints clears the mesh selection
  // walked here.
  std::vector<int> points;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    // The face index is the distance from the start of the mesh's face array; -1 stands for no
    // face and stops the inner loop at once.
    int64_t face = s->face && mesh->faces ? s->face - mesh->faces : -1;
    for (int i = 0; i < p->seamCount && face >= 0 && face < mesh->nbFaces; i++) {
      // A UV edge joins two faces, and belonging to either one is enough.
      if (!uvSeamValid(p, mesh, i) || (p->seams[i].face1 != face && p->seams[i].face2 != face))
        continue;
      addOnce(points, p->seams[i].uvA);
      addOnce(points, p->seams[i].uvB);
    }
  }
  return becomePoints(points);
}

int uvEdgesToPoints()
{
  txtProjDef *p = modDoc.currentProjector;
  obj3dDef *mesh = uvMesh();
  if (!modDoc.selection || !p || !mesh)
    return 1;
  std::vector<int> points;
  // The items are UV edge indices. Edges with points (2, 5) and (5, 8) give 2, 5, 8.
  for (int i : uvSelectionItems())
    if (uvSeamValid(p, mesh, i)) {
      addOnce(points, p->seams[i].uvA);
      addOnce(points, p->seams[i].uvB);
    }
  return becomePoints(points);
}

// ---- the popup ------------------------------------------------------------------------------------

#define UV_ITEM(fn) [](graphObjDef *) { return fn(); }

void openUvPopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&popup, view) : NULL;
  if (!m)
    return;
  int tool = modDoc.toolId;
  auto when = [](int on) { return on ? MENU_PLAIN : MENU_GREYED; };
  // The range takes in the transform tools themselves, so one can switch from moving to rotating
  // directly.
  int vertexTools = tool >= TOOL_UV_VTX_SEL && tool <= TOOL_UV_VTX_SCALE;
  auto separator = [m] { menuAddItem(m, NULL, MENU_PLAIN, noAction); };
  menuAddItem(m, "Select Vertices tool", MENU_PLAIN, UV_ITEM(textureProjVtxSel));
  menuAddItem(m, "Select vertices by area tool", MENU_PLAIN, UV_ITEM(textureProjVtxRectSel));
  menuAddItem(m, "Move Selected Vertices tool", when(vertexTools), UV_ITEM(textureProjVtxMove));
  menuAddItem(m, "Rotate Selected Vertices tool", when(vertexTools), UV_ITEM(textureProjVtxRot));
  menuAddItem(m, "Scale Selected Vertices tool", when(vertexTools), UV_ITEM(textureProjVtxScale));
  separator();
  menuAddItem(m, "Select Faces tool", MENU_PLAIN, UV_ITEM(textureProjFaceSel));
  // The same label appears again below for edges; at most one of the two is enabled, as each needs
  // its own tool.
  menuAddItem(m, "Convert selection to vertices", when(tool == TOOL_UV_FACE_SEL), UV_ITEM(uvFacesToPoints));
  separator();
  menuAddItem(m, "Select Edges tool", MENU_PLAIN, UV_ITEM(textureProjEdgeSel));
  menuAddItem(m, "Convert selection to vertices", when(tool == TOOL_UV_EDGE_SEL), UV_ITEM(uvEdgesToPoints));
  menuAddItem(m, "Split Selected Edges tool", when(tool == TOOL_UV_EDGE_SEL), UV_ITEM(textureProjEdgeSplit));
  modePopupOpen(m, view, x, y);
}
