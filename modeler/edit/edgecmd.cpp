// The edge toolbox's commands: choosing the view tools, cut, add, edge to
// face, remove, bevel (and its vertex twin), and the doubling, tripling,
// holing and extruding of edge paths, with the working records the drag
// tools move.
#include <stdint.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "actlog.h"
#include "bevel.h"
#include "dbledge.h"
#include "edgeint.h"
#include "edgextrudw.h"
#include "facediv.h"
#include "inputdlg.h"
#include "modobj.h"
#include "msgdlg.h"
#include "reqlimit.h"
#include "tbxtable.h"
#include "triangul.h"

// The working records: the bevels of tool 259, the doubled, tripled, holed
// or extruded path of tools 261-264 with its object, and the edge selection
// kept aside while tool 258 runs (keeping set).
static struct {
  listDef *bevels;             // doubleEdgesDef
  doubleEdgesDef *doubling;
  modObjDef *doublingObject;
  listDef *keptEdges;          // selectionDef, owned
  int keeping;
} work;

static void freeBevelRecord(void *r) { doubleEdgesFree((doubleEdgesDef *)r); }

// The records only: their meshes may be gone already.
void edgeCommandsReset()
{
  listFreeWith(&work.bevels, freeBevelRecord);
  doubleEdgesFree(work.doubling);
  listFreeWith(&work.keptEdges, selectionFreeItem);
  work = {};
}

int edgeDoublingInProgress() { return work.doubling != NULL; }
int edgeBevelCount() { return listCount(work.bevels); }

// A command of a tool with pending work: run again while its tool is
// current, it first finishes the earlier work itself (the shell would not,
// the tool staying the same); otherwise the shell finishes the pending
// tool's work as toolId becomes the pending tool.  Done before the command
// reads the selection, which the add tool's finish gives back.
static void takeOver(int toolId, int (*finish)())
{
  if (modDoc.toolId == toolId)
    finish();
  switchToolWithCancel(toolId, finish);
}

// The commands on the selected edges end a tool's pending work first: the
// add tool's finish gives the edge selection back (the vertex records it
// shows would be taken for edges), and a bevel or a doubled path stops
// following vertices the command renumbers.
static void endPendingWork() { modDocEndPendingTool(&modDoc); }

// The first record's object and edge; NULL when the edge is not in its mesh.
static const segmentDef *firstEdge(modObjDef **obj)
{
  selectionDef *s = selectionFirst(&modDoc);
  *obj = s ? s->object : NULL;
  return *obj ? edgeOf(&(*obj)->mesh, s->index) : NULL;
}

// ---- choosing a view tool ----

int edgeSelect()
{
  viewSetTool(TOOL_EDGE_SELECT);
  viewRefreshAll();
  return 1;
}

int edgeLasso() { return viewSetTool(TOOL_EDGE_LASSO); }
int edgeMove() { return viewSetTool(TOOL_EDGE_MOVE); }

// ---- cut, edge to face, remove ----

int edgeCut()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  int recorded = edgeUndo("Cut edge");
  const char *field = "How many part the edge will be cut ?";
  int n = reqTypedInt(inputDialog("Cut edge", field, "2"));
  // Below 2 parts nothing is cut; parts beyond the limit would ask for more
  // vertices than a face holds, and are refused as Extrude Edges refuses them.
  reqRefusalDef why;
  int cut = n > 1 && reqCheckRange(&why, field, n, 2, EDGE_CUT_MAX_PARTS);
  if (n > 1 && !cut)
    reqWarn("Cut edge", &why);
  if (cut) {
    logPrintInt("edge : cut egde, nbParts = %d", n);
    modObjDef *last = NULL;
    for (listDef *l = modDoc.selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      if (!s->object)
        continue;
      obj3dCutEdge(&s->object->mesh, s->index, n);
      last = s->object;
    }
    edgeMakeMesh(last);
  } else if (recorded) {
    viewUndoDropLast();
  }
  viewSetTool(TOOL_EDGE_SELECT);
  viewRefreshAll();
  return 1;
}

int edgeToFace()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  int recorded = edgeUndo("Cut edge");
  logPrint("edge : egde to face");
  modObjDef *obj;
  const segmentDef *e = firstEdge(&obj);
  int side = 1;
  if (e && e->face0 != e->face1) {
    side = warningDialog("Add Face on Edge", "Do you want to add a face on face:", "1", "2", "Cancel");
    // "Cancel", or a question that could not be shown: nothing changed.
    if (side != 1 && side != 2) {
      if (recorded)
        viewUndoDropLast();
      return viewSetTool(TOOL_EDGE_SELECT);
    }
  }
  if (e) {
    obj3dEdgeToFace(&obj->mesh, selectionFirst(&modDoc)->index, side);
    edgeMakeMesh(obj);
  }
  viewRefreshAll();
  return viewSetTool(TOOL_EDGE_SELECT);
}

int edgeRm()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  edgeUndo("Remove edge");
  modObjDef *obj;
  const segmentDef *e = firstEdge(&obj);
  if (e) {
    int a = e->vertex0, b = e->vertex1;
    edgeLogVector("edge: remove edge, nu vertices=", (float)a, (float)b, 0.0f);
    // The two faces become one: projectors follow the faces after it.
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, obj);
    obj3dRemoveEdge(&obj->mesh, a, b);
    modObjEditEnd(&edit);
    obj3dSmoothByGroup(&obj->mesh);
    edgeMakeMesh(obj);
  }
  viewRefreshAll();
  return viewSetTool(TOOL_EDGE_SELECT);
}

// ---- add ----

void edgeAddBegin()
{
  modObjDef *obj = vtxObject();
  listFreeWith(&work.keptEdges, selectionFreeItem);
  work.keptEdges = modDoc.selection;
  work.keeping = 1;
  modDoc.selection = NULL;
  selectionDef *s = selectionNew(obj);
  if (s) {
    s->index = 0;
    listAdd(&modDoc.selection, s);
  }
  modDoc.selKind = SEL_VERTICES;
}

int edgeAddEnd()
{
  if (!work.keeping)
    return 1;
  selectionClear(&modDoc);
  modDoc.selection = work.keptEdges;
  work.keptEdges = NULL;
  work.keeping = 0;
  modDoc.selKind = SEL_EDGES;
  return 1;
}

int edgeAdd()
{
  if (!modDoc.selection)
    return 1;
  // A second run keeps the edge selection set aside by the first.
  takeOver(TOOL_EDGE_ADD, edgeAddEnd);
  edgeAddBegin();
  viewSetTool(TOOL_EDGE_ADD);
  modDoc.selKind = SEL_VERTICES;
  viewRefreshAll();
  return 1;
}

// ---- bevel ----

int edgeBevelEnd()
{
  for (listDef *l = work.bevels; l; l = l->next)
    obj3dComputeFacePlanes(((doubleEdgesDef *)l->item)->mesh);
  listFreeWith(&work.bevels, freeBevelRecord);
  return 1;
}

void edgeBevelSetPercent(float p)
{
  for (listDef *l = work.bevels; l; l = l->next)
    doubleEdgesSetDistance((doubleEdgesDef *)l->item, p / 100.0f);
}

int edgeBevel()
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_EDGE_SELECT);
  modObjDef *obj;
  const segmentDef *e = firstEdge(&obj);
  // A bevel takes the edge's ends out: the mirror would lean on the new
  // vertices, which the drag moves.
  if (e && (vtxRefuseMirrorVertex(obj, e->vertex0) || vtxRefuseMirrorVertex(obj, e->vertex1)))
    return 1;
  // A bevel renumbers the vertices: an earlier record would move the wrong
  // ones, so it is finished first.
  takeOver(TOOL_EDGE_BEVEL, edgeBevelEnd);
  logPrint("bevel edge");
  int recorded = edgeUndo("Bevel edge");
  e = firstEdge(&obj);
  doubleEdgesDef *r = NULL;
  if (e) {
    // What points into the mesh follows the two ends' removal.
    int a = e->vertex0, b = e->vertex1;
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, obj);
    r = obj3dBevelEdge(&obj->mesh, a, b);
    modObjEditEnd(&edit);
    if (r) {
      listAdd(&work.bevels, r);
      edgeMakeMesh(obj);
      obj3dComputeFacePlanes(&obj->mesh);
    }
  }
  // A bevel the mesh refused (a border edge) changed nothing: no step.
  if (!r) {
    if (recorded)
      viewUndoDropLast();
    return viewSetTool(TOOL_EDGE_SELECT);
  }
  edgeShowBevelPercent(50.0f);
  return viewSetTool(TOOL_EDGE_BEVEL);
}

// ---- the vertex bevel ----

// The vertex bevel's records while tool 61 drags them.
static std::vector<doubleEdgesDef *> bevels;

int vtxBevelCount() { return (int)bevels.size(); }

int vtxBevelEnd()
{
  for (doubleEdgesDef *d : bevels)
    doubleEdgesFree(d);
  bevels.clear();
  return 1;
}

void vtxBevelSetPercent(float percent)
{
  obj3dDef *last = NULL;
  for (doubleEdgesDef *d : bevels) {
    doubleEdgesSetDistance(d, percent / 100.0f);
    if (d->mesh != last) {
      obj3dComputeFacePlanes(d->mesh);
      obj3dComputeBoundSphere(d->mesh);
      last = d->mesh;
    }
  }
}

// A bevel took vertex v out of mesh: the records made before follow the
// vertices that moved down (the object's own data follows through its edit).
static void bevelRemoved(obj3dDef *mesh, doubleEdgesDef *made, int v)
{
  for (doubleEdgesDef *d : bevels)
    if (d != made && d->mesh == mesh)
      for (int i = 0; i < d->count; i++)
        if (d->entries[i].index > v)
          d->entries[i].index--;
}

int vtxBevel()
{
  // A bevel takes its vertex out: the mirror would lean on the new ones.
  if (vtxRefusePlaneVertex())
    return 1;
  logPrintInt("bevel vertices : %d selected vertices", listCount(modDoc.selection));
  int recorded = vtxUndo("Bevel vertices");
  modObjDef *last = NULL;
  int made = 0;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s->object)
      continue;
    // Bone weights, morph entries, projector faces, the mirror plane's
    // vertices and the selection's records follow the vertices the bevel
    // renumbers.
    int v = s->index;
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, s->object);
    doubleEdgesDef *d = obj3dBevelVertex(&s->object->mesh, v);
    modObjEditEnd(&edit);
    if (!d)
      continue;
    last = s->object;
    edgeMakeMesh(s->object);
    made++;
    // The record's vertex is gone: it names a corner of the face that took
    // its place, which the next bevels' edits then follow.
    if (d->count > 0)
      s->index = d->entries[0].index;
    bevels.push_back(d);
    bevelRemoved(&s->object->mesh, d, v);
  }
  if (last)
    vtxGeometryChanged(last);
  // Bevels the mesh refused (a corner of one face) changed nothing: no step.
  if (!made && recorded)
    viewUndoDropLast();
  if (bevels.empty())
    return viewSetTool(TOOL_VTX_SELECT);
  switchToolWithCancel(TOOL_VTX_BEVEL, vtxBevelEnd);
  setVtxBevelPercent(50.0f);
  return viewSetTool(TOOL_VTX_BEVEL);
}

// ---- double, triple, hole, extrude ----

int edgeDoublingEnd()
{
  doubleEdgesDef *d = work.doubling;
  if (!d)
    return 1;
  if (work.doublingObject && &work.doublingObject->mesh == d->mesh)
    vtxGeometryChanged(work.doublingObject);
  else
    obj3dComputeFacePlanes(d->mesh);
  doubleEdgesFree(d);
  work.doubling = NULL;
  work.doublingObject = NULL;
  return 1;
}

void edgeDoublingSetDistance(float d)
{
  if (work.doubling)
    doubleEdgesSetDistance(work.doubling, d);
}

// The records' edge indices, pushed in list order.
static listDef *selectedEdges()
{
  listDef *edges = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next)
    listAdd(&edges, (void *)(intptr_t)((selectionDef *)l->item)->index);
  return edges;
}

// Makes the working record with make (NULL: none) and hands over to toolId.
static int startPath(int toolId, const char *undoMessage, const char *logLine,
                     doubleEdgesDef *(*make)(obj3dDef *mesh, listDef *edges, int mode), int mode)
{
  if (!modDoc.selection)
    return 1;
  takeOver(toolId, edgeDoublingEnd);
  int recorded = edgeUndo(undoMessage);
  logPrint(logLine);
  modObjDef *obj = vtxObject();
  listDef *edges = selectedEdges();
  if (obj) {
    work.doubling = make(&obj->mesh, edges, mode);
    work.doublingObject = work.doubling ? obj : NULL;
    // The history step only for a path made: a refused one changes nothing.
    if (work.doubling)
      edgeMakeMesh(obj);
  }
  listFree(&edges);
  if (!work.doubling) {
    if (recorded)
      viewUndoDropLast();
    return viewSetTool(TOOL_EDGE_SELECT);
  }
  edgeDoublingSetDistance(1.0f);
  viewSetTool(toolId);
  viewRefreshAll();
  return 1;
}

int edgeDouble() { return startPath(TOOL_EDGE_PATH_FIRST, "Double edges", "edge : egde to face", obj3dDoubleEdges, DOUBLE_EDGES_BAND); }
int edgeTriple() { return startPath(TOOL_EDGE_PATH_FIRST + 1, "Double edges", "edge : egde to face", obj3dDoubleEdges, DOUBLE_EDGES_TRIPLE); }
int edgeHole() { return startPath(TOOL_EDGE_PATH_FIRST + 2, "Double edges", "edge : egde to face", obj3dDoubleEdges, DOUBLE_EDGES_HOLE); }

// The strip's settings come from the "Extrude Edges" dialog, asked once
// the undo step is recorded.  A count past the cut's limit, or a strip past
// what one request may make, is refused before the mesh is touched.
static doubleEdgesDef *extrudeWithDialog(obj3dDef *mesh, listDef *edges, int)
{
  int subdivisions = 1, duplicate = 0;
  extrudeEdgesDialog(&subdivisions, &duplicate);
  const char *field = extrudeEdgesWidgets.label.prompt.label;
  int64_t faces = reqMul(reqMul(listCount(edges), subdivisions), duplicate ? 2 : 1);
  reqRefusalDef why;
  if (!reqCheckRange(&why, field, subdivisions, 1, EDGE_CUT_MAX_PARTS) ||
      !reqCheckFaces(&why, field, subdivisions, faces)) {
    reqWarn("Extrude Edges", &why);
    return NULL;
  }
  doubleEdgesDef *strip = obj3dExtrudeEdges(mesh, edges, 1.0f, subdivisions, duplicate);
  if (!strip && edges)
    reqWarnMemory("Extrude Edges");
  return strip;
}

int edgeBorder() { return startPath(TOOL_EDGE_PATH_LAST, "Extrude edge", "edge : extrude egdes", extrudeWithDialog, 0); }

// ---- crease and translation ----

static int setCrease(uint8_t crease)
{
  if (!modDoc.selection)
    return 1;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->object && edgeOf(&s->object->mesh, s->index))
      s->object->mesh.edges[s->index].attr[2] = crease;
  }
  viewRefreshParamArea();
  viewRefreshViews();
  return 1;
}

int edgeSetSharp() { return setCrease(255); }
int edgeSetSmooth() { return setCrease(0); }

int edgeTranslateSelection(const vec3dDef *d)
{
  if (!(isfinite(d->x) && isfinite(d->y) && isfinite(d->z)) || (d->x == 0.0f && d->y == 0.0f && d->z == 0.0f))
    return 0;
  int moved = 0;
  std::vector<modObjDef *> done;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *obj = ((selectionDef *)l->item)->object;
    if (!obj || std::find(done.begin(), done.end(), obj) != done.end())
      continue;
    done.push_back(obj);
    obj3dDef *mesh = &obj->mesh;
    std::vector<unsigned char> named(mesh->nbVertices);
    std::vector<int> ends;
    for (listDef *m = l; m; m = m->next) {
      const selectionDef *s = (const selectionDef *)m->item;
      const segmentDef *e = s->object == obj ? edgeOf(mesh, s->index) : NULL;
      for (int v : {e ? e->vertex0 : -1, e ? e->vertex1 : -1})
        if (v >= 0 && !named[v]) {
          named[v] = 1;
          ends.push_back(v);
        }
    }
    if (ends.empty())
      continue;
    edgeMakeMesh(obj);
    for (int v : ends)
      vec3dAdd(&mesh->vertices[v], &mesh->vertices[v], d);
    edgeVerticesMoved(obj, ends);
    moved += (int)ends.size();
  }
  return moved;
}
