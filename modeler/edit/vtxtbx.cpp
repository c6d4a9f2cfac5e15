// The vertex toolboxes and the vertex commands.
#include "vtxtbx.h"

#include <stdlib.h>

#include "actlog.h"
#include "csg3d.h"
#include "iconart.h"
#include "inputdlg.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "planesel.h"
#include "planetbx.h"
#include "reqlimit.h"
#include "tbxtable.h"
#include "toolid.h"
#include "vertops.h"
#include "view.h"
#include "vtxint.h"
#include "vtxtools.h"
#include "zvmem.h"

// ---- the commands ----------------------------------------------------------------------------------

static void toMesh(modObjDef *obj) { csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def); }

// Every record but the first is freed; the first names vertex index.
static void keepFirst(int index)
{
  // With an empty selection there is no record to keep, and the commands that end here leave it
  // empty.
  listDef *first = modDoc.selection;
  if (!first)
    return;
  listFreeWith(&first->next, selectionFreeItem);
  ((selectionDef *)first->item)->index = index;
}

// Both symmetrical types store the vertices of their mirror plane in the CSG3D_SYM_A to
// CSG3D_SYM_C slots of intParams. For other types vtxHoldsMirror does not read those slots as
// vertices.
static int isSymmetric(const modObjDef *obj)
{
  return obj->def.type == CSG3D_SYMMETRICAL || obj->def.type == CSG3D_SYMMETRICAL_SDS;
}

// Compares v with each slot from CSG3D_SYM_A to CSG3D_SYM_C. A null object or one without a mirror
// holds none, so the answer is 0 and the vertex may go.
int vtxHoldsMirror(const modObjDef *obj, int v)
{
  if (!obj || !isSymmetric(obj))
    return 0;
  for (int k = CSG3D_SYM_A; k <= CSG3D_SYM_C; k++)
    if (obj->def.intParams[k] == v)
      return 1;
  return 0;
}

// Returns 1 after warning the user, 0 when the vertex may be removed. Callers have to ask before
// they record a step or touch the mesh.
int vtxRefuseMirrorVertex(const modObjDef *obj, int v)
{
  if (!vtxHoldsMirror(obj, v))
    return 0;
  warningDialog("Error", "The vertices that define the miror plane cannot be removed", "Ok", NULL, NULL);
  return 1;
}

// Checks the whole selection before anything is deleted, so a refusal leaves no half-done removal.
// It stops at the first vertex refused: one warning appears however many mirror vertices are
// selected.
int vtxRefusePlaneVertex()
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    if (vtxRefuseMirrorVertex(s->object, s->index))
      return 1;
  }
  return 0;
}

// Removes the selected vertices one record at a time under a single undo step. Each removal is
// bracketed by modObjEditBegin and modObjEditEnd, which carry the renumbering over to whatever
// names vertices by index.
int vtxDel()
{
  if (!modDoc.selection)
    return 1;
  // Removing one of them would silently move the mirror to other vertices.
  if (vtxRefusePlaneVertex())
    return 1;
  logPrintInt("vertex: delete %d vertices", listCount(modDoc.selection));
  vtxUndo("Remove vertices");
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    modObjDef *obj = s->object;
    // The index is read here, inside the loop, and not gathered beforehand: the edit around an
    // earlier removal may have renumbered this record.
    int v = s->index;
    if (!obj)
      continue;
    toMesh(obj);
    // Bones, morph targets, projectors, the mirror plane's vertices and
    // the later records follow.
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, obj);
    int removed = obj3dDeleteVertex(&obj->mesh, v);
    modObjEditEnd(&edit);
    if (!removed)
      continue;
    vtxGeometryChanged(obj);
  }
  // The vertices the records named are gone, so the selection shrinks to its first record, set to
  // vertex 0 of its object.
  keepFirst(0);
  viewRefreshAll();
  return viewSetTool(TOOL_VTX_SELECT);
}

// Tests the edge in both directions, since an edge may store its ends either way round. vtxMerge
// relies on this answer to predict which vertex obj3dMergeVertices keeps.
static int joined(const obj3dDef *mesh, int a, int b)
{
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef &e = mesh->edges[i];
    if ((e.vertex0 == a && e.vertex1 == b) || (e.vertex0 == b && e.vertex1 == a))
      return 1;
  }
  return 0;
}

// Folds the vertex of each later record into that of the first. k follows the surviving vertex
// from one merge to the next, and the selection ends as that one vertex.
int vtxMerge()
{
  if (!modDoc.selection)
    return 1;
  selectionDef *first = selectionFirst(&modDoc);
  modObjDef *obj = first->object;
  int k = first->index;
  // One vertex merges with nothing: no step.
  if (obj && modDoc.selection->next) {
    vtxUndo("Merge vertices");
    toMesh(obj);
    obj3dDef *mesh = &obj->mesh;
    for (listDef *l = modDoc.selection->next; l; l = l->next) {
      int j = ((selectionDef *)l->item)->index;
      float v[3] = {(float)k, (float)j, 0.0f};
      logPrintVector("vertex: merge vertices, nu vertices=", v);
      // A record that has come to name the survivor itself, an index outside the mesh, or a mesh
      // without edges is passed over; the remaining records are still tried.
      if (j == k || k < 0 || j < 0 || k >= mesh->nbVertices || j >= mesh->nbVertices || !mesh->nbEdges)
        continue;
      // Along an edge the mesh core keeps j and drops k; otherwise it keeps
      // k: the record follows the vertex that stays.
      int along = joined(mesh, k, j);
      // With k = 2 and j = 5 joined by an edge, 2 goes and 5 stays. Without such an edge 5 goes
      // and 2 stays. This must be settled before the merge, which changes the edges that joined
      // looks at.
      int gone = along ? k : j, kept = along ? j : k;
      modObjEditDef edit;
      modObjEditBegin(&edit, &modDoc, obj);
      obj3dMergeVertices(mesh, k, j);
      modObjEditEnd(&edit);
      // Vertices above the removed one move down by one. In the joined case above, 5 outlives 2
      // and becomes 4; in the other, 2 lies below 5 and stays 2.
      k = kept > gone ? kept - 1 : kept;
    }
    vtxGeometryChanged(obj);
  }
  keepFirst(k);
  viewRefreshAll();
  return viewSetTool(TOOL_VTX_SELECT);
}

// ---- a new vertex ----

int vtxNew()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!modDoc.selection || !obj)
    return 1;
  inputFieldDef fields[3] = {{"x :", "0.0"}, {"y :", "0.0"}, {"z :", "0.0"}};
  multiInputDialog("New Vertex Position", 3, fields);
  float v[3];
  // A refused number returns before the object or the selection has been changed.
  if (!reqTypedFloatFields("New Vertex Position", fields, 3, v))
    return 1;
  toMesh(obj);
  vtxUndo("Add new vertex");
  selectionClear(&modDoc);
  vertex3dDef p = {};
  p.x = v[0];
  p.y = v[1];
  p.z = v[2];
  logPrintVector("vertex: new at ", v);
  obj3dDef *mesh = &obj->mesh;
  // The count is widened to 64 bits before the multiplication, so the size cannot overflow an int.
  // The old array is released after its vertices are copied; when the allocation fails the mesh
  // keeps it.
  vertex3dDef *grown = (vertex3dDef *)memAlloc((int64_t)(mesh->nbVertices + 1) * (int64_t)sizeof(vertex3dDef));
  if (grown) {
    for (int i = 0; i < mesh->nbVertices; i++)
      grown[i] = mesh->vertices[i];
    // The new vertex goes last, so the indexes held by faces, edges and records stay valid. No
    // face uses it yet, hence bounds are updated and planes are not.
    grown[mesh->nbVertices] = p;
    memFree(mesh->vertices);
    mesh->vertices = grown;
    mesh->nbVertices++;
    obj3dComputeBoundSphere(mesh);
    modObjUpdateBounds(obj);
  }
  selectionDef *s = selectionNew(obj);
  if (s) {
    s->index = mesh->nbVertices - 1;
    listAdd(&modDoc.selection, s);
  }
  return viewSetTool(TOOL_VTX_SELECT);
}

// ---- moves on a picked plane ----

static int planeMove(const char *logLine, int code)
{
  // Nothing moves here: the command asks for a plane and leaves the dragging to a tool. Without a
  // selection there would be nothing to move, so no plane is asked for.
  if (!modDoc.selection)
    return 1;
  logPrint(logLine);
  planeSelRequest(code);
  return 1;
}

int vtxParallel() { return planeMove("vertex : open move on face", TOOL_VTX_PARALLEL); }
int vtxOrtho() { return planeMove("vertex : open move along face normal", TOOL_VTX_ORTHO); }
int vtxOkNormal() { return viewSetTool(TOOL_VTX_SELECT); }

// ---- the toolboxes ---------------------------------------------------------------------------------

enum { VERTEX_ENTRIES = 14, VERTEX_NORMAL_ENTRIES = 2 };

// A lambda without captures converts to a plain function pointer, which lets commands without
// parameters stand in a table of widget callbacks. The widget is dropped.
#define VTX_CMD(fn) [](graphObjDef *) { return fn(); }

// Icons come from the built-in pictures at initialisation.  ORDER VTXTBX
static toolboxEntryDef vertexToolbox[] = {
    {NULL, NULL, VTX_CMD(vtxSelect), "Select vertices", "vtxSelect"},
    {NULL, NULL, VTX_CMD(vtxLasso), "Select vertices by area", "vtxLasso"},
    {NULL, NULL, VTX_CMD(vtxMove), "Move the selected vertices", "vtxMove"},
    {NULL, NULL, VTX_CMD(vtxGrab), "Grab the selected vertices", "vtxGrab"},
    {NULL, NULL, VTX_CMD(vtxRotate), "Rotate the selected vertices", "vtxRotate"},
    {NULL, NULL, VTX_CMD(vtxScale), "Scale the selected vertices", "vtxScale"},
    {NULL, NULL, VTX_CMD(vtxAdd), "Add vertices on edges", "vtxAdd"},
    {NULL, NULL, VTX_CMD(vtxDel), "Remove selected vertices", "vtxDel"},
    {NULL, NULL, VTX_CMD(vtxMerge), "Merge selected vertices", "vtxMerge"},
    {NULL, NULL, VTX_CMD(vtxParallel), "Move selected vertices in parallel direction to a plane", "vtxParallel"},
    {NULL, NULL, VTX_CMD(vtxOrtho), "Move selected vertices perpendicularly to a plane", "vtxOrtho"},
    {NULL, NULL, VTX_CMD(vtxNormal), "Edit the vertices normals", "vtxNormal"},
    {NULL, NULL, VTX_CMD(vtxBevel), "Bevel the selected vertices", "vtxBevel"},
    {NULL, NULL, VTX_CMD(vtxNew), "Add a new vertex", "vtxNew"},
};
// Adding an entry stops the build until VERTEX_ENTRIES is raised. The icon list then needs its
// name at the same position: a short list still compiles and is filled up with null pointers.
static_assert(sizeof vertexToolbox / sizeof *vertexToolbox == VERTEX_ENTRIES, "fourteen vertex entries");

// ORDER VTXTBX
static const char *const vertexIconFiles[VERTEX_ENTRIES] = {
    "vertices.tga", "facessel.tga", "viewmove.tga",  "editpos.tga", "vtxrotate.tga", "vtxscale.tga", "addspline.tga",
    "viewquit.tga", "vtxcentre.tga", "selplane.tga", "normal.tga",  "selnormal.tga", "pyramid.tga",  "curvept.tga"};

// ORDER VTXNORMALTBX
static toolboxEntryDef vertexNormalToolbox[] = {
    {NULL, NULL, noAction, "Move the normal direction", "vtxSelectNormal"},
    {NULL, NULL, VTX_CMD(vtxOkNormal), "Return to the vertex toolbox", "vtxOkNormal"},
};
static_assert(sizeof vertexNormalToolbox / sizeof *vertexNormalToolbox == VERTEX_NORMAL_ENTRIES, "two entries");
static const char *const vertexNormalIconFiles[VERTEX_NORMAL_ENTRIES] = {"selnormal.tga", "play.tga"};

void initVertexToolboxes()
{
  // Entries and icon names are paired by position, so the two arrays of a toolbox must be
  // reordered together.
  toolboxHandOver(TBX_VERTEX, vertexToolbox, vertexIconFiles, VERTEX_ENTRIES);
  toolboxHandOver(TBX_VERTEX_NORMAL, vertexNormalToolbox, vertexNormalIconFiles, VERTEX_NORMAL_ENTRIES);
}
