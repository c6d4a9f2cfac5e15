// Polygons drawn on a face: the drawing tools, Proceed and Cancel, the split
// into the cells of the drawn graph and the markers.
#include "facepoly.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "draw.h"
#include "facerepl.h"
#include "facetool.h"
#include "modobj.h"
#include "plane.h"
#include "poly2d.h"
#include "tbxtable.h"
#include "vertops.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

// Drag state of tools 192 and 194, shared by the four views.
struct facePolyToolDef {
  int current = -1;           // the edge's start (192) or the moved vertex (194)
  int endX = 0, endY = 0;     // the rubber line's stored end
  std::vector<int> moved;     // 194: the drawn edges that use the moved vertex
  vec3dDef atPress = {0, 0, 0};  // 194: the moved vertex's position at the press
};
static facePolyToolDef tool;

static facePolyDef &state() { return modDoc.facePoly; }
static int isOpen() { return state().mesh != NULL; }
static int inMode(int toolId) { return toolId >= TOOL_FACE_POLY_FIRST && toolId <= TOOL_FACE_POLY_LAST; }

static void infoPoint(graphObjDef *view, const vec3dDef *p) { viewInfof(view, "x=%g\ny=%g\nz=%g", p->x, p->y, p->z); }

// ---- entering and leaving ----

static void restoreSaved();

// The pending step is armed for the tool id now current.
static void armLeave(int toolId)
{
  modDoc.pendingTool = 1;
  modDoc.pendingToolId = toolId;
  modDoc.pendingCancel = facePolyLeave;
}

int faceAddPoly()
{
  // A finishing step pending for the tool being left runs first, before the
  // face is read: an extrusion left at 0 gives its backup back.
  switchToolWithCancel(TOOL_FACE_POLY_FIRST, facePolyLeave);
  selectionDef *s = selectionFirst(&modDoc);
  modObjDef *obj = s ? s->object : NULL;
  int k = obj ? obj3dFaceIndex(&obj->mesh, s->face) : -1;
  if (k < 0)
    return viewSetTool(TOOL_FACE_SELECT);
  // A drawing still open (the tool id was set from outside) ends first.
  if (isOpen())
    restoreSaved();
  obj3dDef *copy = obj3dCopy(&obj->mesh);
  if (!copy)
    return viewSetTool(TOOL_FACE_SELECT);
  logPrint("face : draw poly");
  s->index = -1;
  facePolyDef &p = state();
  p.object = obj;
  p.mesh = &obj->mesh;
  p.saved = copy;
  p.face = &obj->mesh.faces[k];
  p.baseVertices = obj->mesh.nbVertices;
  p.baseEdges = obj->mesh.nbEdges;
  listFreeWith(&modDoc.selection->next, selectionFreeItem);
  modDoc.selKind = SEL_VERTICES;
  tool.current = -1;
  return viewSetTool(TOOL_FACE_POLY_FIRST);
}

// The object's mesh becomes the saved copy: the working mesh's arrays are
// freed and the copy's record moves in.  Records naming the object get its
// first face again (theirs was in the freed array).
static void restoreSaved()
{
  facePolyDef &p = state();
  modObjDef *obj = p.object;
  if (obj && listContains(&modDoc.objects, obj) && p.mesh == &obj->mesh) {
    obj3dDef *old = (obj3dDef *)memAlloc(sizeof(obj3dDef));
    if (old) {
      *old = obj->mesh;
      obj3dFree(old);
    }
    obj->mesh = *p.saved;
    memFree(p.saved);
    obj3dComputeFacePlanes(&obj->mesh);
    obj3dComputeBoundSphere(&obj->mesh);
    modObjUpdateBounds(obj);
    for (listDef *l : {modDoc.selection, modDoc.savedSelection})
      for (; l; l = l->next) {
        selectionDef *s = (selectionDef *)l->item;
        if (s->object != obj)
          continue;
        s->face = obj->mesh.nbFaces > 0 ? obj->mesh.faces : NULL;
        if (s->index < 0)
          s->index = 0;
      }
  } else {
    obj3dFree(p.saved);
  }
  memset(&p, 0, sizeof p);
  tool.current = -1;
  tool.moved.clear();
}

int facePolyLeave()
{
  if (!isOpen())
    return 1;
  // Still pending: another tool takes the pending slot (switchToolWithCancel),
  // so the drawing ends here or never.  Otherwise the shell let go of it
  // because the tool id changed: within the mode it stays pending.
  if (inMode(modDoc.toolId) && !modDoc.pendingTool) {
    armLeave(modDoc.toolId);
    return 1;
  }
  restoreSaved();
  return 1;
}

// An undo step holding the object as it was before the drawing: the saved
// copy stands in for the mesh while the step copies it.
static void undoWithoutDrawing(const char *message)
{
  facePolyDef &p = state();
  if (!viewHooks.undoRecord || !p.object)
    return;
  obj3dDef drawn = *p.mesh;
  *p.mesh = *p.saved;
  viewUndoRecord(UNDO_CHANGED, message, TOOL_FACE_SELECT);
  *p.saved = *p.mesh;
  *p.mesh = drawn;
}

static int leaveTo(int build)
{
  if (!isOpen())
    return viewSetTool(TOOL_FACE_SELECT);
  modObjDef *obj = state().object;
  if (build) {
    undoWithoutDrawing("Face insert polygons");
    facePolyBuildFaces(&modDoc);
  }
  restoreSaved();
  modDoc.toolId = TOOL_FACE_SELECT;
  if (build)
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
  return viewSetTool(TOOL_FACE_SELECT);
}

int facePolyOk() { return leaveTo(1); }
int facePolyCancel() { return leaveTo(0); }

int facePolyAddEdge() { return viewSetTool(TOOL_FACE_POLY_FIRST); }
int facePolyRmEdge() { return viewSetTool(TOOL_FACE_POLY_FIRST + 1); }
int facePolyMoveVtx() { return viewSetTool(TOOL_FACE_POLY_FIRST + 2); }
int facePolyRmVtx() { return viewSetTool(TOOL_FACE_POLY_FIRST + 3); }
int facePolyRectangle() { return viewSetTool(TOOL_FACE_POLY_FIRST + 4); }
int facePolyRegular() { return viewSetTool(TOOL_FACE_POLY_LAST); }

// ---- editing the working mesh ----

// Appends a drawn vertex at p; its index, or -1 when memory runs out.
static int appendVertex(const vec3dDef *p)
{
  obj3dDef *mesh = state().mesh;
  vertex3dDef *grown = (vertex3dDef *)memCalloc((size_t)mesh->nbVertices + 1, sizeof(vertex3dDef));
  if (!grown)
    return -1;
  if (mesh->nbVertices > 0)
    memcpy(grown, mesh->vertices, (size_t)mesh->nbVertices * sizeof(vertex3dDef));
  grown[mesh->nbVertices].x = p->x;
  grown[mesh->nbVertices].y = p->y;
  grown[mesh->nbVertices].z = p->z;
  memFree(mesh->vertices);
  mesh->vertices = grown;
  mesh->nbVertices++;
  if (mesh->nbSaved > 0)
    obj3dReserveSaved(mesh);
  return mesh->nbVertices - 1;
}

static void appendEdge(int a, int b)
{
  obj3dDef *mesh = state().mesh;
  segmentDef *grown = (segmentDef *)memCalloc((size_t)mesh->nbEdges + 1, sizeof(segmentDef));
  if (!grown)
    return;
  if (mesh->nbEdges > 0)
    memcpy(grown, mesh->edges, (size_t)mesh->nbEdges * sizeof(segmentDef));
  segmentDef &e = grown[mesh->nbEdges];
  e.vertex0 = a;
  e.vertex1 = b;
  e.face0 = e.face1 = obj3dFaceIndex(mesh, state().face);
  e.attr[0] = 1;
  e.attr[1] = 215;
  memFree(mesh->edges);
  mesh->edges = grown;
  mesh->nbEdges++;
}

// Moves entry last of an array down to index at, the entries between up by one.
template <typename T> static void moveLastTo(T *items, int count, int at)
{
  if (!items || at < 0 || at >= count - 1)
    return;
  T last = items[count - 1];
  memmove(&items[at + 1], &items[at], (size_t)(count - 1 - at) * sizeof(T));
  items[at] = last;
}

// The vertex (1 - t) a + t b inserted on the border side a-b of the face in
// both meshes; in the working mesh it (and its new edge) moves down to the
// end of the base part.  Its index, or -1 when the copy took no vertex.
static int insertOnBorder(int a, int b, float t)
{
  facePolyDef &p = state();
  obj3dDef *mesh = p.mesh;
  int k = obj3dFaceIndex(mesh, p.face);
  int copyVertices = p.saved->nbVertices;
  obj3dInsertVertexOnEdge(p.saved, a, b, t);
  if (p.saved->nbVertices != copyVertices + 1)
    return -1;
  int vertices = mesh->nbVertices, edges = mesh->nbEdges;
  obj3dInsertVertexOnEdge(mesh, a, b, t);
  p.face = &mesh->faces[k];
  if (mesh->nbVertices != vertices + 1)
    return -1;
  int base = p.baseVertices, added = mesh->nbVertices - 1;
  moveLastTo(mesh->vertices, mesh->nbVertices, base);
  if (mesh->nbSaved == mesh->nbVertices)
    moveLastTo(mesh->saved, mesh->nbSaved, base);
  auto renumber = [&](int &v) {
    if (v == added)
      v = base;
    else if (v >= base)
      v++;
  };
  for (int f = 0; f < mesh->nbFaces; f++)
    for (int c = 0; c < mesh->faces[f].nbPoints; c++)
      renumber(mesh->faces[f].vertexIndexes[c]);
  for (int e = 0; e < mesh->nbEdges; e++) {
    renumber(mesh->edges[e].vertex0);
    renumber(mesh->edges[e].vertex1);
  }
  if (mesh->nbEdges == edges + 1) {
    moveLastTo(mesh->edges, mesh->nbEdges, p.baseEdges);
    p.baseEdges++;
  }
  p.baseVertices++;
  return base;
}

// ---- picking ----

struct pickDef {
  graphObjDef *view;
  int sel;                    // the pick box half-size
  int qx, qy;                 // the pointer's point in the face's plane, as a pixel
  point3dDef P;               // that point
};

static int pixelNear(const pickDef &k, int x, int y, int qx, int qy)
{
  return abs(x - qx) <= k.sel && abs(y - qy) <= k.sel;
}

static void vertexPixel(graphObjDef *view, int v, int *x, int *y)
{
  vec3dDef p = state().mesh->vertices[v];
  viewPixelOf(view, &p, x, y);
}

// The face's corners in order, then the drawn vertices: the first whose
// pixel is near (qx, qy); -1 for none.
static int vertexNear(const pickDef &k, int qx, int qy)
{
  facePolyDef &p = state();
  for (int c = 0; c < p.face->nbPoints; c++) {
    int v = p.face->vertexIndexes[c], x, y;
    if (v < 0 || v >= p.mesh->nbVertices)
      continue;
    vertexPixel(k.view, v, &x, &y);
    if (pixelNear(k, x, y, qx, qy))
      return v;
  }
  for (int v = p.baseVertices; v < p.mesh->nbVertices; v++) {
    int x, y;
    vertexPixel(k.view, v, &x, &y);
    if (pixelNear(k, x, y, qx, qy))
      return v;
  }
  return -1;
}

// The first border side whose point nearest P projects near q: the new
// vertex on it (its pixel in x, y), or -1.  undoMessage: a step first.
static int borderInsert(const pickDef &k, const char *undoMessage, int *x, int *y)
{
  facePolyDef &p = state();
  int n = p.face->nbPoints;
  for (int i = 0; i < n; i++) {
    int a = p.face->vertexIndexes[i], b = p.face->vertexIndexes[(i + 1) % n];
    if (a < 0 || b < 0 || a >= p.baseVertices || b >= p.baseVertices)
      continue;
    vec3dDef Q;
    float t = segment3dClosestPoint(&Q, &k.P, &p.mesh->vertices[a], &p.mesh->vertices[b]);
    viewPixelOf(k.view, &Q, x, y);
    if (!pixelNear(k, *x, *y, k.qx, k.qy))
      continue;
    if (undoMessage)
      undoWithoutDrawing(undoMessage);
    return insertOnBorder(a, b, t);
  }
  return -1;
}

// The pointer's ray on the face's plane; 0 when parallel to it.
static int pickAt(graphObjDef *view, int x, int y, pickDef *k)
{
  face3dDef *f = state().face;
  plane3dDef plane = face3dPlane(f);
  k->view = view;
  k->sel = viewSelBoxSize();
  k->P = point3dDef{};
  if (!viewUnprojectOnPlane(view, x, y, &plane, &k->P))
    return 0;
  viewPixelOf(view, &k->P, &k->qx, &k->qy);
  return 1;
}

// ---- the tools ----

static void addEdgeTool(int event, graphObjDef *view, const pickDef &k)
{
  facePolyDef &p = state();
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      tool.current = vertexNear(k, k.qx, k.qy);
      if (tool.current >= 0) {
        vertexPixel(view, tool.current, &tool.endX, &tool.endY);
        return;
      }
      tool.current = borderInsert(k, NULL, &tool.endX, &tool.endY);
      if (tool.current >= 0)
        return;
      vec3dDef at = k.P;
      viewSnapToGrid(view, &at);
      tool.current = appendVertex(&at);
      tool.endX = k.qx, tool.endY = k.qy;
      viewDraw(view);
      drawSquareMarker(k.qx, k.qy, k.sel);
      infoPoint(view, &at);
      return;
    }
    case VIEW_EV_DRAG: {
      if (tool.current < 0 || tool.current >= p.mesh->nbVertices)
        return;
      int vx, vy;
      vertexPixel(view, tool.current, &vx, &vy);
      drawXorLine(tool.endX, tool.endY, vx, vy);
      tool.endX = k.qx, tool.endY = k.qy;
      drawXorLine(k.qx, k.qy, vx, vy);
      infoPoint(view, &k.P);
      return;
    }
    case VIEW_EV_LEFT_UP: {
      if (tool.current < 0)
        return;
      int oldBase = p.baseVertices, x, y;
      int end = vertexNear(k, k.qx, k.qy);
      if (end < 0) {
        end = borderInsert(k, "Add edge", &x, &y);
        if (end >= 0 && tool.current >= oldBase)
          tool.current++;
      }
      if (end < 0)
        end = appendVertex(&k.P);
      if (end >= 0 && end != tool.current && tool.current < p.mesh->nbVertices)
        appendEdge(tool.current, end);
      tool.current = -1;
      viewRefreshAll();
      return;
    }
    default: return;
  }
}

// The drawn vertices no drawn edge uses leave; the others keep their order.
static void dropUnusedDrawnVertices()
{
  facePolyDef &p = state();
  obj3dDef *mesh = p.mesh;
  int drawn = mesh->nbVertices - p.baseVertices;
  std::vector<int> uses(drawn > 0 ? drawn : 0, 0), renumbered(uses.size(), -1);
  for (int e = p.baseEdges; e < mesh->nbEdges; e++)
    for (int v : {mesh->edges[e].vertex0, mesh->edges[e].vertex1})
      if (v >= p.baseVertices && v < mesh->nbVertices)
        uses[v - p.baseVertices]++;
  int kept = 0;
  for (int i = 0; i < drawn; i++)
    if (uses[i]) {
      renumbered[i] = p.baseVertices + kept;
      mesh->vertices[p.baseVertices + kept] = mesh->vertices[p.baseVertices + i];
      if (mesh->nbSaved == mesh->nbVertices)
        mesh->saved[p.baseVertices + kept] = mesh->saved[p.baseVertices + i];
      kept++;
    }
  for (int e = p.baseEdges; e < mesh->nbEdges; e++)
    for (int *v : {&mesh->edges[e].vertex0, &mesh->edges[e].vertex1})
      if (*v >= p.baseVertices && *v < mesh->nbVertices)
        *v = renumbered[*v - p.baseVertices];
  mesh->nbVertices = p.baseVertices + kept;
  if (mesh->nbSaved > mesh->nbVertices)
    mesh->nbSaved = mesh->nbVertices;
}

static void removeEdgeTool(int event, graphObjDef *view, const pickDef &k)
{
  if (event != VIEW_EV_LEFT_UP)
    return;
  facePolyDef &p = state();
  obj3dDef *mesh = p.mesh;
  for (int e = p.baseEdges; e < mesh->nbEdges; e++) {
    int a = mesh->edges[e].vertex0, b = mesh->edges[e].vertex1;
    if (a < 0 || b < 0 || a >= mesh->nbVertices || b >= mesh->nbVertices)
      continue;
    vec3dDef Q;
    float t = segment3dClosestPoint(&Q, &k.P, &mesh->vertices[a], &mesh->vertices[b]);
    if (!(t > 0.0f && t < 1.0f))
      continue;
    int qx, qy;
    viewPixelOf(view, &Q, &qx, &qy);
    int dx = qx - k.qx, dy = qy - k.qy;
    if (dx * dx + dy * dy >= k.sel * k.sel)
      continue;
    memmove(&mesh->edges[e], &mesh->edges[e + 1], (size_t)(mesh->nbEdges - e - 1) * sizeof(segmentDef));
    mesh->nbEdges--;
    dropUnusedDrawnVertices();
    viewDraw(view);
    return;
  }
}

static void moveVertexTool(int event, int x, int y, graphObjDef *view)
{
  facePolyDef &p = state();
  obj3dDef *mesh = p.mesh;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      pickDef k;
      k.view = view;
      k.sel = viewSelBoxSize();
      tool.current = vertexNear(k, x, y);
      tool.moved.clear();
      if (tool.current < 0)
        return;
      for (int e = p.baseEdges; e < mesh->nbEdges; e++)
        if (mesh->edges[e].vertex0 == tool.current || mesh->edges[e].vertex1 == tool.current)
          tool.moved.push_back(e);
      if (tool.moved.empty()) {
        tool.current = -1;
        return;
      }
      tool.atPress = mesh->vertices[tool.current];
      infoPoint(view, &mesh->vertices[tool.current]);
      return;
    }
    case VIEW_EV_DRAG: {
      if (tool.current < 0 || tool.current >= mesh->nbVertices)
        return;
      vertex3dDef *v = &mesh->vertices[tool.current];
      pickDef k;
      vec3dDef at = *v;
      if (pickAt(view, x, y, &k))
        at = k.P;
      viewSnapToGrid(view, &at);
      v->x = at.x, v->y = at.y, v->z = at.z;
      viewDraw(view);
      infoPoint(view, v);
      return;
    }
    case VIEW_EV_LEFT_UP:
      if (tool.current < 0)
        return;
      tool.moved.clear();
      tool.current = -1;
      viewDraw(view);
      return;
    default: return;
  }
}

// A drag the views ended: a drawn vertex the move tool dragged goes back to
// where its press found it; the rubber line of an edge goes (the start its
// press made or picked stays, as a click leaves it).
static void cancelDrag()
{
  facePolyDef &p = state();
  if (!tool.moved.empty() && isOpen() && tool.current >= 0 && tool.current < p.mesh->nbVertices)
    vec3dCopy(&p.mesh->vertices[tool.current], &tool.atPress);
  tool.current = -1;
  tool.moved.clear();
  viewRefreshViews();
}

int facePolyTool(int event, int x, int y, int, graphObjDef *view)
{
  facePolyDef &p = state();
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 1;
  }
  // Only a drawing whose object still holds it is edited.
  if (!isOpen() || !p.object || p.mesh != &p.object->mesh || obj3dFaceIndex(p.mesh, p.face) < 0)
    return 1;
  if (view->window)
    selectWindow(*view->window);
  setColor(viewColors.selectedPartColor);
  int id = modDoc.toolId;
  if (id == TOOL_FACE_POLY_FIRST + 2) {
    moveVertexTool(event, x, y, view);
    return 1;
  }
  if (id != TOOL_FACE_POLY_FIRST && id != TOOL_FACE_POLY_FIRST + 1)
    return 1;
  pickDef k;
  if (!pickAt(view, x, y, &k))
    return 1;
  if (id == TOOL_FACE_POLY_FIRST)
    addEdgeTool(event, view, k);
  else
    removeEdgeTool(event, view, k);
  return 1;
}

// ---- the markers ----

void drawFacePolyOverlay(graphObjDef *view)
{
  facePolyDef &p = state();
  viewDef *v = viewOf(view);
  if (!isOpen() || !v || !p.object || p.mesh != &p.object->mesh || obj3dFaceIndex(p.mesh, p.face) < 0)
    return;
  setColor(viewColors.selectedPartColor);
  for (int i = p.baseVertices; i < p.mesh->nbVertices; i++) {
    int x, y;
    vertexPixel(view, i, &x, &y);
    drawSquareMarker(x, y, 2);
  }
  if (v->drawMode != VIEW_WIRE_ALL && !(v->drawMode == VIEW_WIRE_VISIBLE && face3dVisible(p.mesh, p.face)))
    return;
  face3dDef *f = p.face;
  int n = f->nbPoints;
  if (n < 1 || f->vertexIndexes[n - 1] < 0 || f->vertexIndexes[n - 1] >= p.mesh->nbVertices)
    return;
  int px, py;
  vertexPixel(view, f->vertexIndexes[n - 1], &px, &py);
  for (int c = 0; c < n; c++) {
    int vi = f->vertexIndexes[c], x, y;
    if (vi < 0 || vi >= p.mesh->nbVertices)
      continue;
    vertexPixel(view, vi, &x, &y);
    drawLine(px, py, x, y);
    drawSquareMarker(x, y, 2);
    px = x, py = y;
  }
}

// ---- the split ----

static void graphFree(facePolyGraphDef *g)
{
  memFree(g->points);
  memFree(g->segments);
  *g = facePolyGraphDef{};
}

void facePolyFreeCycle(facePolyCycleDef *cycle)
{
  if (!cycle)
    return;
  memFree(cycle->points);
  memFree(cycle);
}

static int samePlace(const facePolyGraphDef *g, int a, int b)
{
  return g->points[a][0] == g->points[b][0] && g->points[a][1] == g->points[b][1];
}

static void unitStep(const facePolyGraphDef *g, int from, int to, float *dx, float *dy)
{
  float x = g->points[to][0] - g->points[from][0], y = g->points[to][1] - g->points[from][1];
  float len = sqrtf(x * x + y * y);
  *dx = x / len;
  *dy = y / len;
}

facePolyCycleDef *facePolyTrace(const facePolyGraphDef *g, float o, int from, int to)
{
  if (from < 0 || to < 0 || from >= g->nbPoints || to >= g->nbPoints || samePlace(g, from, to))
    return NULL;
  std::vector<int> walked;
  int prev = from, cur = to;
  for (;;) {
    float d1x, d1y;
    unitStep(g, prev, cur, &d1x, &d1y);
    int choice = -1, straight = -1;
    float choiceDot = 0.0f;
    for (int s = 0; s < g->nbSegments; s++) {
      int a = g->segments[s][0], b = g->segments[s][1];
      if (a != cur && b != cur)
        continue;
      int x = a == cur ? b : a;
      // Two drawn points at one place give no direction.
      if (x < 0 || x >= g->nbPoints || samePlace(g, cur, x))
        continue;
      float d2x, d2y;
      unitStep(g, cur, x, &d2x, &d2y);
      float cross = d1x * d2y - d1y * d2x, dot = d1x * d2x + d1y * d2y;
      if (o * cross > 0.0f && (choice < 0 || dot < choiceDot)) {
        choice = x;
        choiceDot = dot;
      }
      if (cross == 0.0f && dot == 1.0f)
        straight = x;
    }
    if (choice < 0)
      choice = straight;
    if (choice < 0)
      return NULL;
    walked.push_back(cur);
    prev = cur;
    cur = choice;
    if (cur == from)
      break;
    if ((int)walked.size() > g->nbPoints)
      return NULL;
  }
  // Walking order (to, ..., from) turns the way the face's border does, so
  // the cell faces as the face it replaces.
  walked.push_back(from);
  facePolyCycleDef *c = (facePolyCycleDef *)memCalloc(1, sizeof(facePolyCycleDef));
  int *points = (int *)memAlloc((int64_t)walked.size() * (int64_t)sizeof(int));
  if (!c || !points) {
    memFree(c);
    memFree(points);
    return NULL;
  }
  memcpy(points, walked.data(), walked.size() * sizeof(int));
  c->count = (int)walked.size();
  c->points = points;
  return c;
}

int facePolyAddCycle(listDef **list, facePolyCycleDef *cycle)
{
  for (listDef *n = *list; n; n = n->next) {
    const facePolyCycleDef *c = (const facePolyCycleDef *)n->item;
    if (c->count != cycle->count || c->count == 0)
      continue;
    int a = -1;
    for (int i = 0; i < cycle->count && a < 0; i++)
      if (cycle->points[i] == c->points[0])
        a = i;
    if (a < 0)
      continue;
    int same = 1;
    for (int i = 0; i < c->count && same; i++)
      same = cycle->points[(a + i) % cycle->count] == c->points[i];
    if (same)
      return 0;
  }
  listAdd(list, cycle);
  return 1;
}

// 1 when every point of a occurs in b.
static int pointsWithin(const facePolyCycleDef *a, const facePolyCycleDef *b)
{
  for (int i = 0; i < a->count; i++)
    if (std::find(b->points, b->points + b->count, a->points[i]) == b->points + b->count)
      return 0;
  return 1;
}

// The cycle to drop first, or NULL when no cycle encloses another.
static facePolyCycleDef *firstSuperset(listDef *list)
{
  for (listDef *na = list; na; na = na->next)
    for (listDef *nb = na->next; nb; nb = nb->next) {
      facePolyCycleDef *a = (facePolyCycleDef *)na->item, *b = (facePolyCycleDef *)nb->item;
      if (a->count < b->count && pointsWithin(a, b))
        return b;
      if (a->count >= b->count && pointsWithin(b, a))
        return a;
    }
  return NULL;
}

void facePolyDropSupersets(listDef **list)
{
  while (facePolyCycleDef *gone = firstSuperset(*list)) {
    listRemove(list, gone);
    facePolyFreeCycle(gone);
  }
}

static void freeCycle(void *c) { facePolyFreeCycle((facePolyCycleDef *)c); }

// The drawing as a graph in the face's frame; 0 when memory runs out.
static int buildGraph(const facePolyDef &p, facePolyGraphDef *g)
{
  const obj3dDef *W = p.mesh;
  const face3dDef *F = p.face;
  int n = F->nbPoints, b = p.baseVertices;
  int drawn = W->nbVertices - b > 0 ? W->nbVertices - b : 0;
  int drawnEdges = W->nbEdges - p.baseEdges > 0 ? W->nbEdges - p.baseEdges : 0;
  g->points = (float (*)[2])memCalloc((size_t)(n + drawn) + 1, sizeof *g->points);
  g->segments = (int (*)[2])memCalloc((size_t)(n + drawnEdges) + 1, sizeof *g->segments);
  if (!g->points || !g->segments)
    return 0;
  auto corner = [&](int c) -> vec3dDef {
    int v = F->vertexIndexes[c];
    return v >= 0 && v < W->nbVertices ? vec3dDef(W->vertices[v]) : vec3dDef{0, 0, 0};
  };
  vec3dDef c = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    vec3dDef q = corner(i);
    vec3dAdd(&c, &c, &q);
  }
  if (n > 0)
    vec3dScale(&c, 1.0f / (float)n);
  vec3dDef m = F->norm, u = {0, 0, 0}, w;
  vec3dScale(&m, -1.0f);
  if (n > 1) {
    vec3dDef c0 = corner(0), c1 = corner(1);
    vec3dSub(&u, &c1, &c0);
    vec3dNormalize(&u);
  }
  vec3dCross(&w, &u, &m);
  auto map = [&](const vec3dDef &q, float *out) {
    vec3dDef d;
    vec3dSub(&d, &q, &c);
    out[0] = vec3dDot(&w, &d);
    out[1] = vec3dDot(&u, &d);
  };
  for (int i = 0; i < n; i++)
    map(corner(i), g->points[i]);
  for (int i = 0; i < drawn; i++)
    map(W->vertices[b + i], g->points[n + i]);
  g->nbPoints = n + drawn;
  for (int i = 0; i < n; i++) {
    g->segments[i][0] = i;
    g->segments[i][1] = (i + 1) % n;
  }
  g->nbSegments = n;
  auto pointOf = [&](int v) {
    if (v >= b && v < W->nbVertices)
      return n + (v - b);
    for (int i = 0; i < n; i++)
      if (F->vertexIndexes[i] == v)
        return i;
    return -1;
  };
  for (int e = p.baseEdges; e < W->nbEdges; e++) {
    int s = pointOf(W->edges[e].vertex0), t = pointOf(W->edges[e].vertex1);
    if (s < 0 || t < 0)
      continue;
    g->segments[g->nbSegments][0] = s;
    g->segments[g->nbSegments][1] = t;
    g->nbSegments++;
  }
  return 1;
}

void facePolyBuildFaces(modDocDef *doc)
{
  facePolyDef &p = doc->facePoly;
  if (!p.mesh || !p.saved)
    return;
  obj3dDef *W = p.mesh;
  face3dDef *F = p.face;
  int k = obj3dFaceIndex(W, F);
  if (k < 0)
    return;
  facePolyGraphDef g = {};
  if (!buildGraph(p, &g) || g.nbPoints < 3 || g.nbSegments < 3) {
    graphFree(&g);
    return;
  }
  float o = 0.0f;
  for (int i = 0; i < g.nbPoints && o == 0.0f; i++) {
    int j = (i + 1) % g.nbPoints, l = (j + 1) % g.nbPoints;
    o = (g.points[j][0] - g.points[i][0]) * (g.points[l][1] - g.points[j][1]) -
        (g.points[j][1] - g.points[i][1]) * (g.points[l][0] - g.points[j][0]);
  }
  listDef *cycles = NULL;
  for (int dir = 0; dir < 2; dir++)
    for (int s = 0; s < g.nbSegments; s++) {
      int a = g.segments[s][dir], b = g.segments[s][1 - dir];
      facePolyCycleDef *c = facePolyTrace(&g, o, a, b);
      if (c && !facePolyAddCycle(&cycles, c))
        facePolyFreeCycle(c);
    }
  facePolyDropSupersets(&cycles);
  int count = listCount(cycles);
  face3dDef *faces = count > 0 ? face3dArrayNew(count) : NULL;
  if (faces) {
    memFree(F->normalIndexes);
    F->normalIndexes = NULL;
    face3dSetTexture(F, -1);
    F->drawFunc = draw3dFaceFlat;
    int n = F->nbPoints, made = 0;
    for (listDef *l = cycles; l; l = l->next) {
      const facePolyCycleDef *c = (const facePolyCycleDef *)l->item;
      int *indexes = (int *)memAlloc((int64_t)c->count * (int64_t)sizeof(int));
      if (!indexes)
        continue;
      for (int i = 0; i < c->count; i++)
        indexes[i] = c->points[i] < n ? F->vertexIndexes[c->points[i]] : p.baseVertices + (c->points[i] - n);
      faces[made] = *F;
      faces[made].nbPoints = c->count;
      faces[made].vertexIndexes = indexes;
      if (!face3dCopyMaps(&faces[made], F)) {  // each piece its own group
        memFree(indexes);
        continue;
      }
      made++;
    }
    int first = p.saved->nbVertices, added = W->nbVertices - first;
    if (made > 0)
      obj3dReplaceFace(p.saved, k, faces, made, W->vertices + first, added > 0 ? added : 0, NULL, 0);
    memFree(faces);
  }
  listFreeWith(&cycles, freeCycle);
  graphFree(&g);
}

// ---- wiring ----

void facePolyInstall()
{
  viewSetToolHandler(TOOL_FACE_POLY_FIRST, TOOL_FACE_POLY_LAST, facePolyTool);
  viewSetOverlay(OVERLAY_FACE_POLY, drawFacePolyOverlay);
}

void facePolyReset()
{
  if (isOpen()) {
    obj3dFree(state().saved);
    memset(&state(), 0, sizeof(facePolyDef));
  }
  tool.current = -1;
  tool.moved.clear();
}
