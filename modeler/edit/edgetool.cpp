// The edge tools of edge mode: select, move, add, bevel and path drags,
// lasso; the edge popup and its selection commands.
#include "edgetool.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "actlog.h"
#include "draw.h"
#include "edgeint.h"
#include "edgepnl.h"
#include "facerepl.h"
#include "inputdlg.h"
#include "menu.h"
#include "poly2d.h"
#include "render3d.h"
#include "triangul.h"
#include "viewpopup.h"
#include "wingraph.h"


// ---- shared frame ----------------------------------------------------------------------------

const segmentDef *edgeOf(const obj3dDef *mesh, int e)
{
  // The bounds check the other functions lean on. A NULL mesh is accepted, so callers can pass the
  // mesh of a record without an object. The result points into mesh->edges: look it up again after
  // an edit that changes the edges, as edgeBevel does.
  if (!mesh || !mesh->edges || e < 0 || e >= mesh->nbEdges)
    return NULL;
  const segmentDef *s = &mesh->edges[e];
  if (s->vertex0 < 0 || s->vertex0 >= mesh->nbVertices || s->vertex1 < 0 || s->vertex1 >= mesh->nbVertices)
    return NULL;
  return s;
}

// Does no range check of its own, so s must have come through edgeOf. Ends (0, 0, 0) and (2, 4, 6)
// give (1, 2, 3).
vec3dDef edgeHandle(const obj3dDef *mesh, const segmentDef *s)
{
  const vertex3dDef &a = mesh->vertices[s->vertex0], &b = mesh->vertices[s->vertex1];
  return vec3dDef{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
}

// Accepts NULL, which edgeCut passes when none of the selected records had an object.
void edgeMakeMesh(modObjDef *obj)
{
  if (obj)
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
}

void edgeVerticesMoved(modObjDef *obj, const std::vector<int> &vertices)
{
  // The list becomes one mark for each vertex of the mesh, so repeated indices cost nothing and
  // those out of range are dropped.
  std::vector<unsigned char> marks(obj->mesh.nbVertices);
  for (int v : vertices)
    if (v >= 0 && v < obj->mesh.nbVertices)
      marks[v] = 1;
  vtxFacesMoved(obj, marks.data());
}

int edgeUndo(const char *message)
{
  return viewUndoRecord(UNDO_CHANGED, message, TOOL_EDGE_SELECT);
}

void edgeLogVector(const char *label, float a, float b, float c)
{
  float v[3] = {a, b, c};
  logPrintVector(label, v);
}

// "label\nx=..\ny=..\nz=.." with the handle of edge e.
static void infoHandle(const char *label, const obj3dDef *mesh, int e)
{
  const segmentDef *s = edgeOf(mesh, e);
  if (!s)
    return;
  vec3dDef h = edgeHandle(mesh, s);
  vtxInfoPoint(label, &h);
}

// Declared ahead because the prologue calls it, while its body needs the state of the tools
// defined further down.
static void cancelGrabs();

// The handlers' prologue: the view's window becomes the drawing target; 0
// (the handler ends) on an empty selection unless anySelection, on a right
// press, which opens the edge popup, and on the cancel of an ended drag,
// which takes back every edge tool's drag (whichever tool hears it).
static int edgePrologue(int event, int x, int y, graphObjDef *view, int anySelection)
{
  // Tested before the selection: a cancel has to let the grabs go even when nothing is selected
  // any more.
  if (event == VIEW_EV_CANCEL) {
    cancelGrabs();
    return 0;
  }
  if (view->window)
    selectWindow(*view->window);
  if (!anySelection && !modDoc.selection)
    return 0;
  if (event == VIEW_EV_RIGHT_DOWN) {
    openEdgePopup(view, x, y);
    return 0;
  }
  return 1;
}

// The selection becomes its first record alone, naming edge index.
static void keepFirstRecord(int index)
{
  listDef *first = modDoc.selection;
  if (!first)
    return;
  // The first node stays in place and is renamed rather than replaced, so its object is kept and
  // the list never passes through an empty state.
  listFreeWith(&first->next, selectionFreeItem);
  ((selectionDef *)first->item)->index = index;
}

// The first record (list order) whose edge handle is under the pointer.
static selectionDef *recordUnder(graphObjDef *view, int x, int y)
{
  // Skips records whose edge edgeOf rejects, so the caller may use the edge of a returned record
  // without another check.
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    const obj3dDef *mesh = s->object ? &s->object->mesh : NULL;
    const segmentDef *e = edgeOf(mesh, s->index);
    if (!e)
      continue;
    vec3dDef h = edgeHandle(mesh, e);
    if (vtxUnder(view, &h, x, y))
      return s;
  }
  return NULL;
}

// An edge with a missing face counts as not hidden; it takes two faces, both hidden, to put it out
// of reach of picking.
static int bothHidden(const obj3dDef *mesh, const segmentDef *e)
{
  const face3dDef *f0 = obj3dFaceAt(mesh, e->face0), *f1 = obj3dFaceAt(mesh, e->face1);
  return f0 && f1 && face3dHidden(f0) && face3dHidden(f1);
}

int edgePick(graphObjDef *view, int x, int y)
{
  modObjDef *obj = vtxObject();
  if (!obj)
    return -1;
  const obj3dDef *mesh = &obj->mesh;
  int best = -1;
  float depth = 0.0f;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = edgeOf(mesh, i);
    if (!e || bothHidden(&obj->mesh, e))
      continue;
    vec3dDef h = edgeHandle(mesh, e);
    point3dDef q;
    if (!vtxUnder(view, &h, x, y, &q))
      continue;
    // The first hit is taken whatever its depth; later ones replace it if they lie in front and
    // nearer. Depths 8, 5, 6 in index order pick the second. On equal depths the lower index
    // stays.
    if (best < 0 || (q.eye.z > 0.0f && q.eye.z < depth)) {
      best = i;
      depth = q.eye.z;
    }
  }
  return best;
}

// ---- select (256) -------------------------------------------------------------------------------

static struct {
  int grabbed;         // edge index, -1 none
  // Kept beside the index because an edge number means something within one mesh only; the release
  // compares both to find the record again.
  modObjDef *object;   // its object
  int downX, downY;
  vec3dDef atPress[2]; // the edge's ends at the press
} sel = {-1, NULL, 0, 0, {}};

// 1 when the ends of edge e are where ends shows them.
static int endsAt(const modObjDef *obj, int e, const vec3dDef ends[2])
{
  // An edge that no longer exists counts as unmoved, so the release does not take it for a
  // finished drag.
  const segmentDef *s = obj ? edgeOf(&obj->mesh, e) : NULL;
  return !s || (vec3dEqual(&obj->mesh.vertices[s->vertex0], &ends[0]) &&
                vec3dEqual(&obj->mesh.vertices[s->vertex1], &ends[1]));
}

static void pickEdge(graphObjDef *view, int x, int y)
{
  int candidate = edgePick(view, x, y);
  modObjDef *obj = vtxObject();
  // A press on nothing leaves the selection as it is.
  if (candidate < 0 || !obj)
    return;
  vtxPickRecord(obj, candidate, "vertex: add edge nu %d to seleted list", "vertex: select edge nu %d");
  viewRefreshAll();
  infoHandle("edge :", &obj->mesh, candidate);
}

// Moves the edge's ends (or every listed vertex) by the motion that puts
// the handle of edge e under the pointer, snapped to the grid.
static void dragHandle(graphObjDef *view, modObjDef *obj, int e, const std::vector<int> &vertices, int x, int y)
{
  obj3dDef *mesh = &obj->mesh;
  const segmentDef *s = edgeOf(mesh, e);
  if (!s)
    return;
  edgeMakeMesh(obj);
  // The motion is measured from where the handle stands now, not from the press, so successive
  // drag events do not add up rounding or snapping errors. With the handle at (1, 0, 0) and the
  // snapped target (3, 0, 0), each listed vertex moves by (2, 0, 0). It must be read before the
  // loop, which usually moves this edge's own ends.
  vec3dDef h = edgeHandle(mesh, s);
  vec3dDef at = vtxUnprojectAt(view, &h, x, y), d;
  viewSnapToGrid(view, &at);
  vec3dSub(&d, &at, &h);
  // Adds once for each listing, so the list must name a vertex once; a repeated one would move
  // twice as far.
  for (int v : vertices)
    if (v >= 0 && v < mesh->nbVertices)
      vec3dAdd(&mesh->vertices[v], &mesh->vertices[v], &d);
  edgeVerticesMoved(obj, vertices);
  viewRefreshAll();
  infoHandle("edge :", mesh, e);
}

// Reduces a selection of several to one record. The index must already lie within the mesh; both
// callers bring it into range first.
static void selectByKey(modObjDef *obj, int index, const char *logFormat)
{
  keepFirstRecord(index);
  logPrintInt(logFormat, index);
  viewRefreshAll();
  infoHandle("edge center:", &obj->mesh, index);
}

static void selectKey(int key)
{
  // The prologue has turned away an empty selection before a key gets here, which is why s is used
  // without a test.
  selectionDef *s = selectionFirst(&modDoc);
  modObjDef *obj = s->object;
  int count = obj ? obj->mesh.nbEdges : 0;
  switch (key) {
    // Adding count between two remainders keeps the result in range for a negative index as well,
    // since % keeps the sign in C++. With 12 edges, 11 goes to 0, and -5 gives (-4 + 12) % 12 = 8.
    case 'n':
      // A mesh without edges has no next edge.
      if (count > 0)
        selectByKey(obj, ((s->index + 1) % count + count) % count, "vertex: select edge nu %d");
      break;
    case ZVKEY_RETURN: {
      if (count <= 0)
        break;
      char initial[32];
      snprintf(initial, sizeof initial, "%d", s->index);
      const char *answer = inputDialog("Edge Selection", "Edge number :", initial);
      long n = strtol(answer ? answer : "", NULL, 10);
      // Clamped while still a long, so a huge number cannot wrap in the cast to int. With 12
      // edges, 20 selects 11 and -3 selects 0.
      selectByKey(obj, n >= count ? count - 1 : n < 0 ? 0 : (int)n, "edge: select edge nu %d");
      break;
    }
    case ZVKEY_DELETE:
      edgeRm();
      break;
    default:
      break;
  }
}

int edgeSelectTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!edgePrologue(event, x, y, view, 0))
    return 1;
  switch (event) {
    // Hover and press share the hit test, so the move cursor appears exactly where a press would
    // grab.
    case VIEW_EV_HOVER:
    case VIEW_EV_LEFT_DOWN: {
      selectionDef *s = recordUnder(view, x, y);
      if (s && event == VIEW_EV_HOVER) {
        viewSetCursor(VIEW_CURSOR_MOVE);
      } else if (s) {
        // Recorded before anything moves, because the step has to hold the old positions. Whether
        // it stays in the history is settled at the release.
        edgeUndo("Move edge");
        sel.grabbed = s->index;
        sel.object = s->object;
        sel.downX = x;
        sel.downY = y;
        // Cannot be NULL here: recordUnder returns just the records whose edge passed this same
        // check.
        const segmentDef *e = edgeOf(&s->object->mesh, s->index);
        sel.atPress[0] = s->object->mesh.vertices[e->vertex0];
        sel.atPress[1] = s->object->mesh.vertices[e->vertex1];
      } else {
        // Clearing the grab here matters for the release: a press that selects a new edge leaves
        // -1, so the release of that same click returns early and does not take the edge out
        // again.
        sel.grabbed = -1;
        viewSetCursor(VIEW_CURSOR_VIEW);
        if (event == VIEW_EV_LEFT_DOWN)
          pickEdge(view, x, y);
      }
      return 1;
    }
    case VIEW_EV_DRAG: {
      modObjDef *obj = sel.object;
      // Looked up afresh on each event, since the grabbed index is stored across events and the
      // mesh may have changed between them.
      const segmentDef *e = obj && sel.grabbed >= 0 ? edgeOf(&obj->mesh, sel.grabbed) : NULL;
      // Just the two ends of the grabbed edge are passed: with several edges selected this tool
      // still moves one, where the move tool passes the ends of them all.
      if (e)
        dragHandle(view, obj, sel.grabbed, {e->vertex0, e->vertex1}, x, y);
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      if (sel.grabbed < 0)
        return 1;
      // A drag (the pointer left the press pixel) that moved the edge keeps
      // its step; a drag away and back keeps the selection too, with its
      // object put back exactly and no step; a click takes the edge out of
      // a selection of several.
      if (!viewKeepPressStep(!endsAt(sel.object, sel.grabbed, sel.atPress))) {
        // The test for a second record keeps a click from emptying the selection, which would make
        // the prologue ignore the tool's further events.
        if (!viewPressLeft() && modDoc.selection && modDoc.selection->next)
          for (listDef *n = modDoc.selection; n; n = n->next) {
            selectionDef *s = (selectionDef *)n->item;
            if (s->index == sel.grabbed && s->object == sel.object) {
              // The node is unlinked before its record is freed, and the loop ends at once because
              // n is no longer part of the list.
              listRemoveId(&modDoc.selection, n->id);
              selectionFree(s);
              break;
            }
          }
        viewRefreshAll();
      }
      sel.grabbed = -1;
      viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
    case VIEW_EV_KEY:
      selectKey(key);
      return 1;
    default:
      return 1;
  }
}

// ---- move (257) ---------------------------------------------------------------------------------

static struct {
  // The edge whose handle follows the pointer, -1 for none. The other listed vertices get the same
  // motion. The vertex list is owned here, made at the press and freed by dropMoveList.
  int grabbed;
  modObjDef *object;
  std::vector<int> *vertices;  // the ends of every record's edge, each once
} mv = {-1, NULL, NULL};

// May be called at any time: deleting NULL does nothing, and the pointer is cleared so that a
// second call finds nothing to free.
static void dropMoveList()
{
  delete mv.vertices;
  mv.vertices = NULL;
}

int edgeMoveTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!edgePrologue(event, x, y, view, 0))
    return 1;
  switch (event) {
    case VIEW_EV_HOVER:
      if (recordUnder(view, x, y)) {
        viewSetCursor(VIEW_CURSOR_MOVE);
      } else {
        mv.grabbed = -1;
        viewSetCursor(VIEW_CURSOR_VIEW);
      }
      return 1;
    case VIEW_EV_LEFT_DOWN: {
      selectionDef *s = recordUnder(view, x, y);
      if (!s) {
        mv.grabbed = -1;
        viewSetCursor(VIEW_CURSOR_VIEW);
        return 1;
      }
      edgeUndo("Move edge");
      mv.grabbed = s->index;
      mv.object = s->object;
      // A list left from a press that never saw its release is freed before the pointer is
      // overwritten.
      dropMoveList();
      mv.vertices = new std::vector<int>;
      const obj3dDef *mesh = &s->object->mesh;
      // Marks the vertices already listed, so an end shared by two edges moves once. Edges 3-7 and
      // 7-9 give the list 3, 7, 9; without the marks 7 would run ahead of the others.
      std::vector<unsigned char> named(mesh->nbVertices);
      for (listDef *n = modDoc.selection; n; n = n->next) {
        const segmentDef *e = edgeOf(mesh, ((selectionDef *)n->item)->index);
        for (int v : {e ? e->vertex0 : -1, e ? e->vertex1 : -1})
          if (v >= 0 && !named[v]) {
            named[v] = 1;
            mv.vertices->push_back(v);
          }
      }
      return 1;
    }
    case VIEW_EV_DRAG:
      if (mv.grabbed >= 0 && mv.object && mv.vertices)
        dragHandle(view, mv.object, mv.grabbed, *mv.vertices, x, y);
      return 1;
    case VIEW_EV_LEFT_UP:
      if (mv.grabbed < 0)
        return 1;
      mv.grabbed = -1;
      dropMoveList();
      viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
    default:
      return 1;
  }
}

// ---- add (258) ----------------------------------------------------------------------------------

static struct {
  int start, end;        // vertex indices, -1 none
  modObjDef *object;
  listDef *candidates;   // (intptr_t) vertex indices
  // The first pair is the start vertex, the second the pointer or the candidate it rests on. The
  // values stay as last drawn, since erasing the line means drawing it again in the same place.
  int line[4];           // the rubber line's ends in pixels
  int lineShown;
  listDef *before;       // owned: the selection the press replaced by the candidates
} add = {-1, -1, NULL, NULL, {0, 0, 0, 0}, 0, NULL};

// Finds the vertices an edge from v could reach across a face: those sharing a face with v without
// being next to it there. In a quad 4 5 6 7 with v = 4 that is 6; a triangle offers none. Each one
// is also put in the document's selection as a record. The old selection is freed, so a caller
// that wants it back must detach it first. The returned list belongs to the caller.
listDef *edgeAddCandidates(int v, modObjDef *obj, modDocDef *doc)
{
  listDef *candidates = NULL;
  selectionClear(doc);
  if (!obj)
    return NULL;
  const obj3dDef *mesh = &obj->mesh;
  listDef *faces = obj3dFacesOfVertex(mesh, v);
  // Two faces around v can hold the same vertex; the mark lists it once.
  std::vector<unsigned char> taken(mesh->nbVertices);
  for (listDef *n = faces; n; n = n->next) {
    intptr_t f = (intptr_t)n->item;
    if (f < 0 || f >= mesh->nbFaces)
      continue;
    const face3dDef *face = &mesh->faces[f];
    int count = face->nbPoints;
    for (int i = 0; i < count; i++) {
      int w = face->vertexIndexes[i];
      if (w == v || w < 0 || w >= mesh->nbVertices || taken[w])
        continue;
      // Neighbours in the ring, with wrap-around: for i = 0 in a quad they are 1 and 3. Adding
      // count before subtracting 1 keeps the left side from going negative.
      if (face->vertexIndexes[(i + 1) % count] == v || face->vertexIndexes[(i + count - 1) % count] == v)
        continue;
      taken[w] = 1;
      listAdd(&candidates, (void *)(intptr_t)w);
      vtxAddRecord(&doc->selection, obj, w);
    }
  }
  listFree(&faces);
  return candidates;
}

// The pixel of vertex v of the mesh in the view.
static void vertexPixel(graphObjDef *view, const obj3dDef *mesh, int v, int *px, int *py)
{
  point3dDef q;
  vtxProject(view, &mesh->vertices[v], &q, px, py);
}

static void xorLine()
{
  // Drawing the same line twice in XOR restores the pixels, so one function both shows and erases
  // it.
  drawXorLine(add.line[0], add.line[1], add.line[2], add.line[3]);
}

int edgeAddTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!edgePrologue(event, x, y, view, 0))
    return 1;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      modObjDef *obj = vtxObject();
      add.start = -1;
      if (!obj)
        return 1;
      const obj3dDef *mesh = &obj->mesh;
      // Takes the first vertex in index order under the pointer; depth plays no part here, unlike
      // in edgePick.
      for (int i = 0; i < mesh->nbVertices && add.start < 0; i++)
        if (vtxUnder(view, &mesh->vertices[i], x, y))
          add.start = i;
      if (add.start < 0)
        return 1;
      add.end = -1;
      add.object = obj;
      listFree(&add.candidates);
      listFreeWith(&add.before, selectionFreeItem);
      add.before = modDoc.selection;
      // Detached before the next call, which clears the document's selection and would otherwise
      // free the records that add.before now owns.
      modDoc.selection = NULL;
      add.candidates = edgeAddCandidates(add.start, obj, &modDoc);
      vertexPixel(view, mesh, add.start, &add.line[0], &add.line[1]);
      add.line[2] = add.line[0];
      add.line[3] = add.line[1];
      add.lineShown = 0;
      viewRefreshAll();
      return 1;
    }
    case VIEW_EV_DRAG: {
      // The start index is checked again because it was stored at the press and is used below to
      // index the vertices.
      if (add.start < 0 || !add.object || add.start >= add.object->mesh.nbVertices)
        return 1;
      const obj3dDef *mesh = &add.object->mesh;
      char text[96];
      setColor(215);
      // The old line has to be erased before add.line changes; afterwards its pixels could no
      // longer be found and it would stay on the screen.
      if (add.lineShown)
        xorLine();
      // Projected again each time, so the line starts at the vertex even if the view has changed
      // since the press.
      vertexPixel(view, mesh, add.start, &add.line[0], &add.line[1]);
      add.end = -1;
      for (listDef *n = add.candidates; n && add.end < 0; n = n->next) {
        int w = (int)(intptr_t)n->item;
        if (w < mesh->nbVertices && vtxUnder(view, &mesh->vertices[w], x, y))
          add.end = w;
      }
      // Over a candidate the line jumps to that vertex and a release would add the edge; elsewhere
      // it follows the pointer and a release adds nothing.
      if (add.end >= 0) {
        vertexPixel(view, mesh, add.end, &add.line[2], &add.line[3]);
        snprintf(text, sizeof text, "edge :\n  from vertex: %d\n  to vertex: %d", add.start, add.end);
      } else {
        add.line[2] = x;
        add.line[3] = y;
        snprintf(text, sizeof text, "edge :\n  from vertex: %d", add.start);
      }
      xorLine();
      add.lineShown = 1;
      viewShowInfo(text);
      return 1;
    }
    case VIEW_EV_LEFT_UP: {
      if (add.start < 0)
        return 1;
      modObjDef *obj = add.object;
      // add.end comes from the candidate list alone, so the two vertices share a face and are not
      // neighbours in it. The undo step is taken here rather than at the press, so a drag that
      // ends on nothing leaves no step.
      if (add.end >= 0 && obj) {
        edgeLogVector("vertex: add edge, nu vertices=", (float)add.start, (float)add.end, 0.0f);
        edgeUndo("Add edge");
        obj3dAddEdge(&obj->mesh, add.start, add.end);
        obj3dSmoothByGroup(&obj->mesh);
        edgeMakeMesh(obj);
      }
      // The candidates' records go but the first stays, if there is one: with an empty selection
      // the prologue would end the next press before it could start another edge.
      if (modDoc.selection)
        listFreeWith(&modDoc.selection->next, selectionFreeItem);
      viewRefreshAll();
      add.start = -1;
      add.lineShown = 0;
      listFree(&add.candidates);
      // After a normal release the earlier selection is no longer wanted; giving it back is the
      // cancel's job.
      listFreeWith(&add.before, selectionFreeItem);
      viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
    }
    default:
      return 1;
  }
}

// ---- bevel (259) and path (261-264) drags ---------------------------------------------------------

static struct {
  // Shared by the bevel and path tools. Both measure from the press position and not from the last
  // event, so moving the pointer back brings back the starting value.
  int downX;
  float startPercent;    // bevel: the field's value at the press
  float startDistance;   // path: 1 at every press
  int bevelPressed;      // 1 from a bevel press to its release
} drag = {0, 50.0f, 1.0f, 0};

float edgeBevelPercentShown()
{
  return edgeBevelPanelPercent();
}

void edgeShowBevelPercent(float p)
{
  edgeBevelPanelShow(p);
}

int edgeBevelTool(int event, int x, int y, int, graphObjDef *view)
{
  // The last argument lets events through without a selection: the drag works on the records made
  // by the command, not on what is selected.
  if (!edgePrologue(event, x, y, view, 1))
    return 1;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      drag.downX = x;
      drag.startPercent = edgeBevelPercentShown();
      drag.bevelPressed = 1;
      // Keeps a copy of the object for this press. The release forgets it, and a cancel puts it
      // back through vtxPressRestore.
      vtxPressKeep(vtxObject());
      return 1;
    case VIEW_EV_DRAG: {
      // Three pixels make one percent, and moving left raises it: pressed at x = 300 with 50
      // showing, x = 270 gives 30 / 3 + 50 = 60.
      float p = (float)(drag.downX - x) / 3.0f + drag.startPercent;
      // Written this way round so that a NaN also ends up as 0.
      if (!(p >= 0.0f))
        p = 0.0f;
      if (p > 100.0f)
        p = 100.0f;
      edgeShowBevelPercent(p);
      edgeBevelSetPercent(p);
      viewRefreshViews();
      viewShowInfo("Bevel tool");
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      drag.bevelPressed = 0;
      vtxPressForget();
      viewShowInfo("Bevel tool");
      viewRefreshAll();
      logPrint("edge: bevel");
      return 1;
    default:
      return 1;
  }
}

int edgePathTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!edgePrologue(event, x, y, view, 1))
    return 1;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      drag.downX = x;
      // Each press starts again from 1, the distance startPath gives a new path, and not from
      // where an earlier drag left it.
      drag.startDistance = 1.0f;
      vtxPressKeep(vtxObject());
      return 1;
    case VIEW_EV_DRAG: {
      // Ten pixels make one unit, growing to the right: 25 pixels right gives 3.5 and 10 left
      // gives 0. There is no clamp, so going further left turns the distance negative.
      float d = (float)(x - drag.downX) / 10.0f + drag.startDistance;
      edgeDoublingSetDistance(d);
      viewRefreshViews();
      char text[64];
      snprintf(text, sizeof text, "Move by:/nd=%g", (double)d);
      viewShowInfo(text);
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      vtxPressForget();
      viewShowInfo("Edge tool");
      viewRefreshAll();
      logPrint("edge: end tool");
      return 1;
    default:
      return 1;
  }
}

// ---- the cancel ---------------------------------------------------------------------------------

// A drag the views ended is taken back before anything else acts: an edge
// the select or move tool dragged goes back with its object as the press's
// step holds it, the add tool's press gives the selection back, a bevel or
// path as the press's copy shows the object (the bevel's field showing the
// press's percentage again); every grab and the lasso are let go.
static void cancelGrabs()
{
  // Tested because these two tools record a step at the press; without a grab there is no press
  // step of theirs to take back.
  if (sel.grabbed >= 0 || mv.grabbed >= 0)
    viewRevertPressStep();
  if (add.start >= 0) {
    // The candidates' records are freed before the kept selection takes their place, and
    // add.before is then cleared so that the same records do not have two owners.
    selectionClear(&modDoc);
    modDoc.selection = add.before;
    add.before = NULL;
  }
  vtxPressRestore();
  // Has to come before bevelPressed is reset below. The same holds for the grabs and add.start:
  // the restoring steps read them, so they are cleared last.
  if (drag.bevelPressed)
    edgeShowBevelPercent(drag.startPercent);
  vtxLassoTrack(VIEW_EV_CANCEL, 0, 0, NULL);
  sel.grabbed = -1;
  sel.object = NULL;
  mv.grabbed = -1;
  mv.object = NULL;
  dropMoveList();
  add.start = -1;
  add.lineShown = 0;
  listFree(&add.candidates);
  drag.bevelPressed = 0;
  viewRefreshAll();
}

// ---- lasso (260) ----------------------------------------------------------------------------------

static void lassoEnd(graphObjDef *view, poly2dDef *poly)
{
  modObjDef *obj = vtxObject();
  if (!obj) {
    // The outline belongs to this function once it is passed in, so it is freed on this early way
    // out as well as after the test loop.
    poly2dFree(poly);
    return;
  }
  obj3dDef *mesh = &obj->mesh;
  viewDef *v = viewOf(view);
  // Marks: 0 out, 1 to test, 2 inside.
  std::vector<unsigned char> mark(mesh->nbEdges, 1);
  // When the view does not draw all wires, an edge stays in the test if at least one of its two
  // faces is visible; the others drop to 0 here.
  if (v->drawMode != VIEW_WIRE_ALL) {
    vtxMeshToView(view, mesh);
    for (int i = 0; i < mesh->nbEdges; i++) {
      const segmentDef &e = mesh->edges[i];
      mark[i] = face3dVisibleAt(mesh, e.face0) || face3dVisibleAt(mesh, e.face1);
    }
  }
  int count = 0;
  float focal = viewDrawFocal(view);
  vtxLassoAreaDef area;
  vtxLassoAreaOf(poly, &area);
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = edgeOf(mesh, i);
    // Turns whatever is not tested into 0, so after the loop the marks are just 0 or 2 and the
    // later steps can rely on that.
    if (mark[i] != 1 || !e) {
      mark[i] = 0;
      continue;
    }
    point3dDef q = {};
    // The midpoint alone decides: an edge crossing the outline with its midpoint outside is not
    // taken, and one whose ends both lie outside can be.
    vec3dDef h = edgeHandle(mesh, e);
    vec3dCopy(&q, &h);
    viewProjectPoint(view, &q, focal);
    float p[2] = {q.eye.x * v->zoom, q.eye.y * v->zoom};
    // The zoom is applied by hand because the outline test works on scaled view coordinates, while
    // the projection leaves its result unscaled.
    if (vtxLassoHolds(area, p)) {
      mark[i] = 2;
      count++;
    } else {
      mark[i] = 0;
    }
  }
  // Freed after the last test against the area that was derived from it.
  poly2dFree(poly);
  if (vtxShiftHeld())
    for (listDef *n = modDoc.selection; n; n = n->next) {
      int i = ((selectionDef *)n->item)->index;
      // With shift held, the edges already selected join the result. Testing for a mark below 2
      // counts one that is also inside the outline once.
      if (i >= 0 && i < mesh->nbEdges && mark[i] < 2) {
        mark[i] = 2;
        count++;
      }
    }
  // A lasso around nothing keeps the current selection.
  if (count > 0) {
    // One bit for each edge: edge 70 is bit 6 of word 1. The extra word covers the remainder, so
    // 63 edges take one word and 64 take two.
    std::vector<uint64_t> bits(mesh->nbEdges / 64 + 1, 0);
    for (int i = 0; i < mesh->nbEdges; i++)
      if (mark[i] == 2)
        bits[i >> 6] |= (uint64_t)1 << (i & 63);
    listDef *list = NULL;
    vtxAddRecordsOf(&list, obj, bits);
    vtxInstallSelection(list);
  }
  viewRefreshAll();
  char text[64];
  snprintf(text, sizeof text, "nb edges :\n%d", listCount(modDoc.selection));
  viewShowInfo(text);
}

int edgeLassoTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!edgePrologue(event, x, y, view, 0))
    return 1;
  setColor(215);
  poly2dDef *poly = vtxLassoTrack(event, x, y, view);
  // NULL means there is no finished outline yet. A returned one is handed over to lassoEnd, which
  // frees it.
  if (poly)
    lassoEnd(view, poly);
  return 1;
}

// ---- the edge popup -----------------------------------------------------------------------------

static graphObjDef edgePopup;

graphObjDef *edgePopupMenu() { return &edgePopup; }

// 1 when a record of the list names the index (the edge or vertex).
static int listNamesIndex(const listDef *list, int index)
{
  for (const listDef *n = list; n; n = n->next)
    if (((const selectionDef *)n->item)->index == index)
      return 1;
  return 0;
}

// Collects the visible edges that share an end with a selected one, leaving out those already
// selected. The list is built aside and installed after the loop, because the loop still compares
// against the old selection. In a path 0-1, 1-2, 2-3 with the middle edge selected, the outer two
// are the result.
int edgeSelectConnected()
{
  modObjDef *obj = vtxObject();
  listDef *out = NULL;
  if (obj) {
    const obj3dDef *mesh = &obj->mesh;
    for (int i = 0; i < mesh->nbEdges; i++) {
      const segmentDef *e = edgeOf(mesh, i);
      if (!e || bothHidden(&obj->mesh, e) || listNamesIndex(modDoc.selection, i))
        continue;
      int touches = 0;
      // Stops at the first selected edge that touches, since one is enough.
      for (listDef *n = modDoc.selection; n && !touches; n = n->next) {
        const segmentDef *s = edgeOf(mesh, ((selectionDef *)n->item)->index);
        touches = s && (s->vertex0 == e->vertex0 || s->vertex0 == e->vertex1 || s->vertex1 == e->vertex0 ||
                        s->vertex1 == e->vertex1);
      }
      if (touches)
        vtxAddRecord(&out, obj, i);
    }
    vtxInstallSelection(out);
  }
  return viewSetTool(TOOL_EDGE_SELECT);
}

int edgeSelectConnectedFaces()
{
  listDef *out = NULL;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    const segmentDef *e = s->object ? edgeOf(&s->object->mesh, s->index) : NULL;
    if (!e)
      continue;
    for (face3dDef *f : {obj3dFaceAt(&s->object->mesh, e->face0), obj3dFaceAt(&s->object->mesh, e->face1)}) {
      if (!f || face3dHidden(f))
        continue;
      int named = 0;
      // Compared by face pointer, so a face between two selected edges is listed once. That also
      // covers a border edge, whose two face entries are the same.
      for (listDef *m = out; m && !named; m = m->next)
        named = ((selectionDef *)m->item)->face == f;
      if (named)
        continue;
      selectionDef *r = selectionNew(s->object);
      if (!r)
        continue;
      r->face = f;
      listAdd(&out, r);
    }
  }
  vtxInstallSelection(out);
  // The kind has to change together with the records: these carry a face pointer, and code still
  // expecting edges would read their index instead.
  modDoc.selKind = SEL_FACES;
  return viewSetTool(TOOL_FACE_SELECT);
}

int edgeSelectConnectedVertices()
{
  listDef *out = NULL;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    const segmentDef *e = s->object ? edgeOf(&s->object->mesh, s->index) : NULL;
    if (!e)
      continue;
    // An end shared by selected edges is entered once, by looking through the list built so far.
    for (int v : {e->vertex0, e->vertex1})
      if (!listNamesIndex(out, v))
        vtxAddRecord(&out, s->object, v);
  }
  vtxInstallSelection(out);
  modDoc.selKind = SEL_VERTICES;
  return viewSetTool(TOOL_VTX_SELECT);
}

int edgeSelectBorder()
{
  modObjDef *obj = vtxObject();
  listDef *out = NULL;
  if (obj) {
    const obj3dDef *mesh = &obj->mesh;
    // An edge with a single face names it on both sides, so equal face entries mark the border;
    // edgeToFace uses the same test to decide whether it must ask for a side.
    for (int i = 0; i < mesh->nbEdges; i++)
      if (mesh->edges[i].face0 == mesh->edges[i].face1)
        vtxAddRecord(&out, obj, i);
  }
  vtxInstallSelection(out);
  return viewSetTool(TOOL_EDGE_SELECT);
}

#define EDGE_ITEM(fn) [](graphObjDef *) { return fn(); }

void openEdgePopup(graphObjDef *view, int x, int y)
{
  // Without a view, or when no popup can be started, nothing is opened.
  graphObjDef *m = view ? modePopupStart(&edgePopup, view) : NULL;
  if (!m)
    return;
  menuAddItem(m, "Select edges tool", MENU_PLAIN, EDGE_ITEM(edgeSelect));
  menuAddItem(m, "Select edges by area tool", MENU_PLAIN, EDGE_ITEM(edgeLasso));
  menuAddItem(m, "Select connected edges", MENU_PLAIN, EDGE_ITEM(edgeSelectConnected));
  menuAddItem(m, "Select connected faces", MENU_PLAIN, EDGE_ITEM(edgeSelectConnectedFaces));
  menuAddItem(m, "Select connected vertices", MENU_PLAIN, EDGE_ITEM(edgeSelectConnectedVertices));
  menuAddItem(m, "Select border edges", MENU_PLAIN, EDGE_ITEM(edgeSelectBorder));
  menuAddItem(m, NULL, MENU_PLAIN, noAction);
  menuAddItem(m, "Move edges tool", MENU_PLAIN, EDGE_ITEM(edgeMove));
  menuAddItem(m, "Add edge tool", MENU_PLAIN, EDGE_ITEM(edgeAdd));
  menuAddItem(m, "Del edges tool", MENU_PLAIN, EDGE_ITEM(edgeRm));
  menuAddItem(m, "Bevel edges tool", MENU_PLAIN, EDGE_ITEM(edgeBevel));
  modePopupOpen(m, view, x, y);
}

// ---- installation ----------------------------------------------------------------------------------

void edgeToolsInstall()
{
  viewSetToolHandler(TOOL_EDGE_SELECT, TOOL_EDGE_SELECT, edgeSelectTool);
  viewSetToolHandler(TOOL_EDGE_MOVE, TOOL_EDGE_MOVE, edgeMoveTool);
  viewSetToolHandler(TOOL_EDGE_ADD, TOOL_EDGE_ADD, edgeAddTool);
  viewSetToolHandler(TOOL_EDGE_BEVEL, TOOL_EDGE_BEVEL, edgeBevelTool);
  viewSetToolHandler(TOOL_EDGE_LASSO, TOOL_EDGE_LASSO, edgeLassoTool);
  // One handler covers the whole range of path tools. It does not look at which is current: the
  // drag moves whatever path startPath left as the working record.
  viewSetToolHandler(TOOL_EDGE_PATH_FIRST, TOOL_EDGE_PATH_LAST, edgePathTool);
}

void edgeCommandsReset();

void edgeToolsReset()
{
  sel = {-1, NULL, 0, 0, {}};
  // Reset member by member, since the vertex list must be freed first; overwriting the whole
  // struct would lose the pointer.
  mv.grabbed = -1;
  mv.object = NULL;
  dropMoveList();
  listFree(&add.candidates);
  // Freed, not given back as a cancel would do. Both lists must go before the assignment below
  // overwrites their pointers.
  listFreeWith(&add.before, selectionFreeItem);
  add = {-1, -1, NULL, NULL, {0, 0, 0, 0}, 0, NULL};
  drag = {0, 50.0f, 1.0f, 0};
  // An open popup is closed while its window and items still exist; clearing the items and zeroing
  // the struct come after, and leave it ready to be started again.
  if (edgePopup.menu.isOpen && edgePopup.window)
    popupMenuClose(&edgePopup);
  menuClearItems(&edgePopup);
  memset((void *)&edgePopup, 0, sizeof edgePopup);
  edgeCommandsReset();
}
