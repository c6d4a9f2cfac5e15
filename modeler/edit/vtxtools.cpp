// The vertex tools of vertex mode: select, the move family (move, grab,
// plane moves), edit normal, add on an edge, lasso; the vertex popup and its
// selection commands; the callbacks that choose a tool.
#include "vtxtools.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "dialog.h"
#include "draw.h"
#include "facerepl.h"
#include "inputdlg.h"
#include "menu.h"
#include "plane.h"
#include "poly2d.h"
#include "polysplit.h"
#include "render3d.h"
#include "reqlimit.h"
#include "vertops.h"
#include "vtxtbx.h"
#include "viewpopup.h"
#include "vtxint.h"
#include "wingraph.h"
#include "zvmem.h"


// ---- shared frame ----------------------------------------------------------------------------

int vtxShiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// Declared ahead because vtxPrologue needs it, while its body uses the drag states defined further
// down.
static void cancelGrabs();

// The common opening of the vertex tools. It returns 1 when the tool should go on with the event,
// and 0 when the event was dealt with here or has nothing to act on.
int vtxPrologue(int event, int x, int y, graphObjDef *view, int anySelection)
{
  // Cancel comes before the selection test, so a drag under way is taken back even if the
  // selection has become empty.
  if (event == VIEW_EV_CANCEL) {
    cancelGrabs();
    return 0;
  }
  if (view->window)
    selectWindow(*view->window);
  // This also stops the right button: with nothing selected the popup opens just for a tool that
  // passes anySelection.
  if (!anySelection && !modDoc.selection)
    return 0;
  if (event == VIEW_EV_RIGHT_DOWN) {
    openVertexPopup(view, x, y);
    return 0;
  }
  return 1;
}

// ---- the press's copy -------------------------------------------------------------------------

static struct {
  modObjDef *object;  // the object the press found
  modObjDef *copy;    // owned snapshot of it, or NULL
} kept;

// Frees the snapshot and clears both pointers, so a second call finds nothing left to free. The
// object itself belongs to the document and is left alone.
void vtxPressForget()
{
  modObjFree(kept.copy);
  kept = {};
}

// Drops the snapshot of an earlier press first, so at most one exists. A null obj leaves nothing
// kept.
void vtxPressKeep(modObjDef *obj)
{
  vtxPressForget();
  kept.object = obj;
  kept.copy = obj ? modObjSnapshot(obj) : NULL;
}

void vtxPressRestore()
{
  // The object may have left the document since the press. Its pointer is looked up in the object
  // list before it is used, and if it is not there the copy is just thrown away.
  if (kept.copy && listContains(&modDoc.objects, kept.object))
    modObjRestoreGeometry(kept.object, kept.copy);
  vtxPressForget();
}

modObjDef *vtxObject()
{
  selectionDef *s = selectionFirst(&modDoc);
  return s ? s->object : NULL;
}

// Turns a record's index into one that may subscript mesh->vertices, or -1. A missing record, a
// missing mesh and an index that no longer fits the mesh all end as -1, so callers test for a
// negative value alone.
int vtxIndexOf(const selectionDef *s, const obj3dDef *mesh)
{
  return s && mesh && s->index >= 0 && s->index < mesh->nbVertices ? s->index : -1;
}

// Works on a copy of p, so projecting does not disturb the mesh. out receives the eye coordinates,
// whose z callers use as depth, and px, py the pixel.
void vtxProject(graphObjDef *view, const vec3dDef *p, point3dDef *out, int *px, int *py)
{
  point3dDef q = {};
  q.x = p->x;
  q.y = p->y;
  q.z = p->z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewPointPixel(view, &q, px, py);
  *out = q;
}

// The hit area is a square around the projected point, borders included. With a box size of 4, a
// point drawn at x = 100 is hit from x = 96 to 104. out is filled on a miss as well.
int vtxUnder(graphObjDef *view, const vec3dDef *p, int x, int y, point3dDef *out)
{
  point3dDef q;
  int px, py;
  vtxProject(view, p, &q, &px, &py);
  if (out)
    *out = q;
  int box = viewSelBoxSize();
  return abs(px - x) <= box && abs(py - y) <= box;
}

// Projects p first to learn its depth, then takes the point under pixel x, y at that same depth. A
// dragged point thus follows the pointer without moving nearer or farther.
vec3dDef vtxUnprojectAt(graphObjDef *view, const vec3dDef *p, int x, int y)
{
  point3dDef q;
  int px, py;
  vtxProject(view, p, &q, &px, &py);
  viewUnprojectAtDepth(view, x, y, &q);
  return vec3dDef{q.x, q.y, q.z};
}

// Entries 8 to 10 of the view matrix are the row that yields eye depth, so as a vector they give
// the viewing direction in the space of the vertices.
vec3dDef vtxDepthAxis(graphObjDef *view)
{
  const float *m = viewOf(view)->matrix.m;
  return vec3dDef{m[8], m[9], m[10]};
}

void vtxMakeMesh(modObjDef *obj)
{
  if (obj)
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
}

// marks holds one byte per vertex of the mesh, nonzero for those that moved. A face is recomputed
// once, at its first marked corner, and faces without one keep their plane.
void vtxFacesMoved(modObjDef *obj, const unsigned char *marks)
{
  obj3dDef *mesh = &obj->mesh;
  for (int f = 0; f < mesh->nbFaces; f++) {
    face3dDef *face = &mesh->faces[f];
    for (int k = 0; k < face->nbPoints; k++) {
      int v = face->vertexIndexes[k];
      if (v >= 0 && v < mesh->nbVertices && marks[v]) {
        face3dComputePlane(mesh, face);
        break;
      }
    }
  }
  obj3dComputeBoundSphere(mesh);
  modObjUpdateBounds(obj);
}

// The one-vertex form of vtxFacesMoved. An index outside the mesh marks nothing, so no plane
// changes but the bounds are still refreshed.
void vtxVertexMoved(modObjDef *obj, int vertex)
{
  std::vector<unsigned char> marks(obj->mesh.nbVertices);
  if (vertex >= 0 && vertex < obj->mesh.nbVertices)
    marks[vertex] = 1;
  vtxFacesMoved(obj, marks.data());
}

// Recomputes the plane of every face. It is for changes that add, remove or split elements, where
// a list of moved vertices would not name all the faces concerned.
void vtxGeometryChanged(modObjDef *obj)
{
  obj3dComputeFacePlanes(&obj->mesh);
  obj3dComputeBoundSphere(&obj->mesh);
  modObjUpdateBounds(obj);
}

int vtxUndo(const char *message)
{
  // A step of a morph target's vertex editing returns there: Undo keeps the
  // user in the target's editing.
  int back = modDoc.toolId == TOOL_MORPH_VERTEX ? TOOL_MORPH_VERTEX : TOOL_VTX_SELECT;
  return viewUndoRecord(UNDO_CHANGED, message, back);
}

// A null label clears the info text, and p is then not read.
void vtxInfoPoint(const char *label, const vec3dDef *p)
{
  if (!label) {
    viewShowInfo(NULL);
    return;
  }
  char text[256];
  snprintf(text, sizeof text, "%s\nx=%g\ny=%g\nz=%g", label, p->x, p->y, p->z);
  viewShowInfo(text);
}

static void logVector(const char *label, const vec3dDef *p)
{
  float v[3] = {p->x, p->y, p->z};
  logPrintVector(label, v);
}

// The selection becomes its first record alone, naming vertex index.
static void keepFirstRecord(int index)
{
  listDef *first = modDoc.selection;
  if (!first)
    return;
  listDef *rest = first->next;
  // The tail is cut off before it is freed, so the selection does not lead to freed records at any
  // moment.
  first->next = NULL;
  listFreeWith(&rest, selectionFreeItem);
  ((selectionDef *)first->item)->index = index;
}

// 1 when a record of the list names the vertex of the object.
static int listNames(listDef *list, const modObjDef *obj, int index)
{
  for (listDef *n = list; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    if (s->object == obj && s->index == index)
      return 1;
  }
  return 0;
}

// Returns 1 when the record is in the list and 0 when memory ran out. A pool given here serves
// both the record and its list node.
int vtxAddRecord(listDef **list, modObjDef *obj, int index, memPoolDef *pool)
{
  selectionDef *s = selectionNewFrom(obj, pool);
  if (!s)
    return 0;
  s->index = index;
  if (listAddFrom(list, s, pool))
    return 1;
  // The list did not take the record, so nobody else would free it.
  selectionFree(s);
  return 0;
}

// Takes over the list: from here on the document owns its records. The old selection is freed, so
// a caller that builds the new list from it must have finished reading. A null list leaves nothing
// selected.
void vtxInstallSelection(listDef *list)
{
  selectionClear(&modDoc);
  modDoc.selection = list;
}

// Without Shift the vertex becomes the whole selection. With Shift it is toggled: added when no
// record names it, taken out when one does.
void vtxPickRecord(modObjDef *obj, int index, const char *addLog, const char *selectLog)
{
  if (vtxShiftHeld()) {
    listDef *named = NULL;
    for (listDef *n = modDoc.selection; n && !named; n = n->next) {
      const selectionDef *s = (const selectionDef *)n->item;
      if (s->object == obj && s->index == index)
        named = n;
    }
    if (!named) {
      vtxAddRecord(&modDoc.selection, obj, index);
      logPrintInt(addLog, index);
    } else if (modDoc.selection->next) {
      // The last record stays even when picked with Shift. The tools find their object through the
      // selection, and vtxPrologue ignores events when it is empty.
      logPrintInt("vertex: remove vertex nu %d from selected list", index);
      // The record is fetched before its node is removed, since the node is not to be read
      // afterwards. Removing the node does not free the record.
      selectionDef *s = (selectionDef *)named->item;
      listRemoveId(&modDoc.selection, named->id);
      selectionFree(s);
    }
  } else {
    logPrintInt(selectLog, index);
    selectionClear(&modDoc);
    vtxAddRecord(&modDoc.selection, obj, index);
  }
}

// ---- select tool (48) ---------------------------------------------------------------------------

static struct {
  int picked;          // vertex index, -1 none
  modObjDef *object;   // its object
  int downX, downY;
  // Compared with the position at the release, to tell a real move from a drag that came back.
  vec3dDef atPress;    // the vertex's position at the press
} sel = {-1, NULL, 0, 0, {0, 0, 0}};

// The pick: the vertex under the pointer (nearest in front on ties) selected
// alone, or with Shift added to or taken from the selection.
static void pickVertex(graphObjDef *view, int x, int y)
{
  modObjDef *obj = vtxObject();
  if (!obj)
    return;
  obj3dDef *mesh = &obj->mesh;
  int candidate = -1;
  float depth = 0.0f;
  for (int i = 0; i < mesh->nbVertices; i++) {
    point3dDef q;
    if (!vtxUnder(view, &mesh->vertices[i], x, y, &q))
      continue;
    // The first vertex hit is taken; a later one replaces it if it lies in front of the eye and
    // nearer. With vertex 3 at depth 12 and vertex 8 at depth 7 under the pointer, 8 is picked.
    if (candidate < 0 || (q.eye.z > 0.0f && q.eye.z < depth)) {
      candidate = i;
      depth = q.eye.z;
    }
  }
  if (candidate < 0)
    return;
  vtxPickRecord(obj, candidate, "vertex: add vertex nu %d to seleted list", "vertex: select vertex nu %d");
  viewRefreshAll();
  vtxInfoPoint("vertex :", &mesh->vertices[candidate]);
}

// The first record's vertex after a key chose it.
static void selectByKey(modObjDef *obj, int index)
{
  // index must be valid for the mesh, as it subscripts the vertices below. The 'n' key wraps it
  // and the dialog clamps it before calling.
  keepFirstRecord(index);
  logPrintInt("vertex: select vertex nu %d", index);
  viewRefreshAll();
  vtxInfoPoint("vertex :", &obj->mesh.vertices[index]);
}

// Moves the first record's vertex by dir x step ('m', 'M', 't', 'T').
static void keyMove(graphObjDef *view, int key)
{
  // The first record can be used unchecked because vtxPrologue lets no key through on an empty
  // selection.
  selectionDef *s = selectionFirst(&modDoc);
  modObjDef *obj = s->object;
  int v = vtxIndexOf(s, obj ? &obj->mesh : NULL);
  if (v < 0)
    return;
  obj3dDef *mesh = &obj->mesh;
  float step = modDoc.gridStep[0];
  vec3dDef dir = {0, 0, 0};
  if (key == 'm' || key == 'M') {
    vtxUndo("Move vertex along view normal");
    // 'm' moves against the depth axis and 'M' along it. The axis is negated here so that the sign
    // chosen at the end serves both pairs of keys.
    dir = vtxDepthAxis(view);
    vec3dNeg(&dir);
  } else {
    vtxUndo("Move vertex along its normal");
    // The list carries face indexes stored in its item pointers, not faces. Adding the face
    // normals and normalizing the sum gives a mean direction at the vertex.
    listDef *faces = obj3dFacesOfVertex(mesh, v);
    for (listDef *n = faces; n; n = n->next)
      vec3dAdd(&dir, &dir, &mesh->faces[(intptr_t)n->item].norm);
    listFree(&faces);
    vec3dNormalize(&dir);
  }
  // Lower case goes forward along dir and upper case back. The first grid step sets the distance
  // whatever the direction.
  vec3dScale(&dir, key == 'm' || key == 't' ? step : -step);
  vtxMakeMesh(obj);
  vec3dAdd(&mesh->vertices[v], &mesh->vertices[v], &dir);
  vtxVertexMoved(obj, v);
  viewRefreshAll();
  vtxInfoPoint("vertex :", &mesh->vertices[v]);
}

static void selectKey(graphObjDef *view, int key)
{
  selectionDef *s = selectionFirst(&modDoc);
  modObjDef *obj = s->object;
  int count = obj ? obj->mesh.nbVertices : 0;
  switch (key) {
    case 'n':
      // The remainder of a negative number is negative in C++, hence the second addition. With 8
      // vertices, index 7 wraps to 0, -1 gives 0, and -5 gives -4, then 4.
      if (count > 0)
        selectByKey(obj, ((s->index + 1) % count + count) % count);
      break;
    case ZVKEY_RETURN: {
      if (count <= 0)
        break;
      char initial[32];
      snprintf(initial, sizeof initial, "%d", s->index);
      const char *answer = inputDialog("Vertex Selection", "Vertex number :", initial);
      long n = strtol(answer ? answer : "", NULL, 10);
      // The typed number is clamped to the mesh: with 8 vertices, 20 selects vertex 7 and -3
      // selects vertex 0. Text that does not start with a number reads as 0.
      selectByKey(obj, n >= count ? count - 1 : n < 0 ? 0 : (int)n);
      break;
    }
    case ZVKEY_DELETE:
      vtxDel();
      break;
    case 'm': case 'M': case 't': case 'T':
      keyMove(view, key);
      break;
    default:
      break;
  }
}

// A press on a selected vertex starts a drag, and a press elsewhere picks at once. What the first
// kind of press meant is settled at the release: a move, a drag that came back, or a click.
int vtxSelectTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!vtxPrologue(event, x, y, view, 0))
    return 1;
  switch (event) {
    case VIEW_EV_HOVER:
    case VIEW_EV_LEFT_DOWN:
      for (listDef *n = modDoc.selection; n; n = n->next) {
        selectionDef *s = (selectionDef *)n->item;
        int v = vtxIndexOf(s, s->object ? &s->object->mesh : NULL);
        if (v < 0 || !vtxUnder(view, &s->object->mesh.vertices[v], x, y))
          continue;
        if (event == VIEW_EV_HOVER) {
          viewSetCursor(VIEW_CURSOR_MOVE);
        } else {
          // The step is recorded before it is known whether the vertex will move, because the drag
          // changes the mesh directly. The release decides whether the step is kept.
          vtxUndo("Move vertex");
          sel.picked = v;
          sel.object = s->object;
          sel.downX = x;
          sel.downY = y;
          sel.atPress = s->object->mesh.vertices[v];
        }
        return 1;
      }
      // The press missed the selected vertices. Clearing picked makes the drag and release that
      // follow do nothing.
      sel.picked = -1;
      viewSetCursor(VIEW_CURSOR_VIEW);
      if (event == VIEW_EV_LEFT_DOWN)
        pickVertex(view, x, y);
      return 1;
    case VIEW_EV_DRAG: {
      modObjDef *obj = sel.object;
      // The mesh is checked again at each step: picked was found at the press and must still fit.
      if (sel.picked < 0 || !obj || sel.picked >= obj->mesh.nbVertices)
        return 1;
      // The conversion waits for the first drag step, so a mere click leaves the object's type as
      // it was.
      vtxMakeMesh(obj);
      vertex3dDef *p = &obj->mesh.vertices[sel.picked];
      // The depth comes from the vertex where it stands now, and the snapped position is written
      // over it.
      vec3dDef at = vtxUnprojectAt(view, p, x, y);
      viewSnapToGrid(view, &at);
      vec3dCopy(p, &at);
      vtxVertexMoved(obj, sel.picked);
      viewRefreshAll();
      vtxInfoPoint("vertex :", p);
      return 1;
    }
    case VIEW_EV_LEFT_UP: {
      if (sel.picked < 0)
        return 1;
      // A drag (the pointer left the press pixel) that moved the vertex
      // keeps its step; a drag away and back keeps the selection too, with
      // its object put back exactly and no step; a click picks.
      modObjDef *obj = sel.object;
      // picked is cleared before the step is settled, so the drag is over on every way out of this
      // case.
      int v = sel.picked;
      sel.picked = -1;
      viewSetCursor(VIEW_CURSOR_VIEW);
      if (viewKeepPressStep(obj && v < obj->mesh.nbVertices && !vec3dEqual(&obj->mesh.vertices[v], &sel.atPress)))
        return 1;
      // A click on a vertex already selected arrives here too. pickVertex then reduces the
      // selection to the picked vertex or, with Shift, takes it out.
      if (viewPressLeft())
        viewRefreshAll();
      else
        pickVertex(view, sel.downX, sel.downY);
      return 1;
    }
    case VIEW_EV_KEY:
      selectKey(view, key);
      return 1;
    default:
      return 1;
  }
}

// ---- move family (49, 50, 54, 56) ----------------------------------------------------------------

struct dragEntryDef {
  int vertex;
  vec3dDef saved;   // position at the press
  // The share of the motion this vertex gets: 1 follows the pointer fully, and grabbed neighbours
  // get less the farther they are.
  float weight;
};

// State of a drag by the move, grab and plane tools. The table is owned here, and its entry 0 is
// the vertex under the pointer, from which the motion is measured.
static struct {
  int dragging;
  modObjDef *object;
  std::vector<dragEntryDef> *table;
} mv = {0, NULL, NULL};

// Ends a drag without touching the mesh. Deleting a null table does nothing, so it may be called
// when no drag is running.
static void dropTable()
{
  delete mv.table;
  mv.table = NULL;
  mv.dragging = 0;
  mv.object = NULL;
}

// d changed by the tool: parallel to the current plane (54) or along its
// normal (56).
static void constrain(int tool, vec3dDef *d)
{
  // The plain move and the grab pass through with d unchanged.
  if (tool != TOOL_VTX_PLANE_MOVE && tool != TOOL_VTX_NORMAL_MOVE)
    return;
  vec3dDef n = {modDoc.plane.normal.x, modDoc.plane.normal.y, modDoc.plane.normal.z};
  // Splits d into its part along the normal and the rest, which needs a normal of length 1. With
  // normal (0,0,1) and d = (3,4,5), k is 5: the plane move keeps (3,4,0) and the normal move keeps
  // (0,0,5).
  float k = vec3dDot(d, &n);
  vec3dScale(&n, k);
  if (tool == TOOL_VTX_PLANE_MOVE)
    vec3dSub(d, d, &n);
  else
    *d = n;
}

// Enter: the position of a lone vertex, or a translation of every record's
// vertex, typed in a dialog.  A number refused (the warning names its field)
// leaves the object as it was, with no undo step.
static void moveByDialog(int tool)
{
  modObjDef *obj = vtxObject();
  if (!obj)
    return;
  obj3dDef *mesh = &obj->mesh;
  // A non-empty selection is required here; moveFamily has it checked by vtxPrologue.
  bool lone = !modDoc.selection->next;
  int v = lone ? vtxIndexOf(selectionFirst(&modDoc), mesh) : -1;
  if (lone && v < 0)
    return;
  const char *title = lone ? "Vertex Position" : "Vertices Translation";
  const char *labels[2][3] = {{"dx :", "dy :", "dz :"}, {"x :", "y :", "z :"}};
  inputFieldDef fields[3] = {};
  for (int i = 0; i < 3; i++) {
    // lone serves as the row index: false picks the dx, dy, dz labels and true the x, y, z ones.
    fields[i].label = labels[lone][i];
    snprintf(fields[i].text, sizeof fields[i].text, "%g", lone ? (&mesh->vertices[v].x)[i] : 0.0);
  }
  multiInputDialog(title, 3, fields);
  float typed[3];
  if (!reqTypedFloatFields(title, fields, 3, typed))
    return;
  vtxUndo("Move vertices");
  vtxMakeMesh(obj);
  vec3dDef d = {typed[0], typed[1], typed[2]};
  if (lone) {
    vec3dCopy(&mesh->vertices[v], &d);
    logVector("vertex: move to ", &d);
  } else {
    logVector("vertex: move of ", &d);
    // A typed translation obeys the plane of the tool just as a drag does. The position typed for
    // a lone vertex is taken as it is.
    constrain(tool, &d);
    for (listDef *n = modDoc.selection; n; n = n->next) {
      int at = vtxIndexOf((selectionDef *)n->item, mesh);
      if (at >= 0)
        vec3dAdd(&mesh->vertices[at], &mesh->vertices[at], &d);
    }
  }
  // Moved corners can leave a face bent, so each face is offered for splitting. The bound is read
  // from the mesh on every pass because a split can change the number of faces.
  for (int f = 0; f < mesh->nbFaces; f++)
    obj3dSplitNonPlanarFace(mesh, f);
  vtxGeometryChanged(obj);
  viewRefreshAll();
  viewShowInfo(NULL);
}

// The drag table of a press on the selected vertex v.
static int buildTable(int tool, modObjDef *obj, int v)
{
  obj3dDef *mesh = &obj->mesh;
  std::vector<dragEntryDef> t;
  // The vertex under the pointer must come first, since dragStep takes its motion from entry 0.
  t.push_back({v, mesh->vertices[v], 1.0f});
  if (tool == TOOL_VTX_GRAB) {
    float r2 = modDoc.grabRadius * modDoc.grabRadius;
    int near = 0;
    for (int i = 0; i < mesh->nbVertices; i++) {
      vec3dDef d;
      vec3dSub(&d, &mesh->vertices[i], &mesh->vertices[v]);
      float d2 = vec3dDot(&d, &d);
      // The test is strict, so a vertex exactly at the radius stays out. With a radius above 0 the
      // grabbed vertex, at distance 0, passes it.
      if (d2 >= r2)
        continue;
      near++;
      // The weight falls with the square of the distance. With a radius of 10, a vertex 5 away
      // gets 1 - 25/100 = 0.75 of the motion, and one 9 away gets 0.19. The grabbed vertex is
      // skipped, as entry 0 already holds it.
      if (i != v)
        t.push_back({i, mesh->vertices[i], 1.0f - d2 / r2});
    }
    // Nothing in range, as with a radius of 0, means no table. dragging then stays 0 and
    // moveFamily ignores the rest of the drag.
    if (!near)
      return 0;
  } else {
    // The other selected vertices follow with full weight, so the selection moves as a rigid
    // whole.
    for (listDef *n = modDoc.selection; n; n = n->next) {
      int i = vtxIndexOf((selectionDef *)n->item, mesh);
      if (i >= 0 && i != v)
        t.push_back({i, mesh->vertices[i], 1.0f});
    }
  }
  mv.table = new std::vector<dragEntryDef>(std::move(t));
  mv.dragging = 1;
  mv.object = obj;
  return 1;
}

// Every entry at its saved position plus its weight times the motion.
static void dragStep(int tool, graphObjDef *view, int x, int y)
{
  obj3dDef *mesh = &mv.object->mesh;
  const dragEntryDef &e0 = (*mv.table)[0];
  // Motion is measured from the position saved at the press, not from the last step, so rounding
  // does not build up and returning the pointer brings the vertices back.
  vec3dDef at = vtxUnprojectAt(view, &e0.saved, x, y), d;
  // The snap comes before the constraint. On a slanted plane the final position can therefore lie
  // off the grid, but the motion keeps to the plane or its normal.
  viewSnapToGrid(view, &at);
  vec3dSub(&d, &at, &e0.saved);
  constrain(tool, &d);
  for (const dragEntryDef &e : *mv.table) {
    if (e.vertex >= mesh->nbVertices)
      continue;
    vec3dDef m = d;
    vec3dScale(&m, e.weight);
    vec3dAdd(&mesh->vertices[e.vertex], &e.saved, &m);
  }
}

// Completes what dragStep left undone: the conversion to a plain mesh, the planes of the touched
// faces and the bounds.
static void dragEnd(int tool)
{
  modObjDef *obj = mv.object;
  obj3dDef *mesh = &obj->mesh;
  vtxMakeMesh(obj);
  int first = vtxIndexOf(selectionFirst(&modDoc), mesh);
  if (first >= 0)
    logVector("vertex: move to ", &mesh->vertices[first]);
  // The marks are gathered while the table still exists; dropTable frees it and clears mv.object,
  // which is why obj is held in a local.
  std::vector<unsigned char> marks(mesh->nbVertices);
  for (const dragEntryDef &e : *mv.table)
    if (e.vertex < mesh->nbVertices)
      marks[e.vertex] = 1;
  dropTable();
  vtxFacesMoved(obj, marks.data());
  if (tool == TOOL_VTX_MOVE)
    viewSetCursor(VIEW_CURSOR_VIEW);
  viewRefreshAll();
  if (first >= 0)
    vtxInfoPoint("vertex :", &mesh->vertices[first]);
}

// One handler for four tools. They differ in the vertices buildTable takes, in the constraint on
// the motion and in the cursor; the course of press, drag and release is the same.
static int moveFamily(int tool, int event, int x, int y, int key, graphObjDef *view)
{
  if (!vtxPrologue(event, x, y, view, 0))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN)
        moveByDialog(tool);
      return 1;
    case VIEW_EV_HOVER:
    case VIEW_EV_LEFT_DOWN:
      // The search below runs on hover for the plain move alone, since only that tool changes the
      // cursor over a selected vertex.
      if (event == VIEW_EV_HOVER && tool != TOOL_VTX_MOVE)
        return 1;
      for (listDef *n = modDoc.selection; n; n = n->next) {
        selectionDef *s = (selectionDef *)n->item;
        int v = vtxIndexOf(s, s->object ? &s->object->mesh : NULL);
        if (v < 0 || !vtxUnder(view, &s->object->mesh.vertices[v], x, y))
          continue;
        if (event == VIEW_EV_HOVER) {
          viewSetCursor(VIEW_CURSOR_MOVE);
          return 1;
        }
        // The step is recorded before the table is built, while the vertices are still where the
        // press found them.
        vtxUndo("Move vertices");
        dropTable();
        buildTable(tool, s->object, v);
        return 1;
      }
      if (event == VIEW_EV_HOVER)
        viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
    case VIEW_EV_DRAG:
    case VIEW_EV_LEFT_UP:
      if (!mv.dragging)
        return 1;
      // The release moves the vertices once more, so the final position is that of the release and
      // not of the last drag event.
      dragStep(tool, view, x, y);
      if (event == VIEW_EV_LEFT_UP) {
        dragEnd(tool);
      } else {
        // While dragging, planes and bounds keep their old values until dragEnd; here the views
        // are redrawn with the moved vertices.
        viewRefreshViews();
        vtxInfoPoint("vertex :", &mv.object->mesh.vertices[(*mv.table)[0].vertex]);
      }
      return 1;
    default:
      return 1;
  }
}

int vtxMoveTool(int event, int x, int y, int key, graphObjDef *view)
{
  return moveFamily(TOOL_VTX_MOVE, event, x, y, key, view);
}

int vtxGrabTool(int event, int x, int y, int key, graphObjDef *view)
{
  return moveFamily(TOOL_VTX_GRAB, event, x, y, key, view);
}

int vtxPlaneMoveTool(int event, int x, int y, int key, graphObjDef *view)
{
  return moveFamily(TOOL_VTX_PLANE_MOVE, event, x, y, key, view);
}

int vtxNormalMoveTool(int event, int x, int y, int key, graphObjDef *view)
{
  return moveFamily(TOOL_VTX_NORMAL_MOVE, event, x, y, key, view);
}

// ---- edit normal (57) ------------------------------------------------------------------------------

static struct {
  int vertex;   // -1 none
  int normal;
} nrm = {-1, 0};

// The handle of a normal: its vertex + 5 x the normal.
static vec3dDef normalHandle(const obj3dDef *mesh, int vertex, int normal)
{
  // A vertex at (1,2,3) with normal (0,0,1) has its handle at (1,2,8). The caller must have
  // checked both indexes.
  vec3dDef h = mesh->normals[normal];
  vec3dScale(&h, 5.0f);
  vec3dAdd(&h, &h, &mesh->vertices[vertex]);
  return h;
}

// Inverts the pixels of the line from the vertex to its handle. Drawing it again with the same
// normal and view restores what was beneath, so no redraw of the scene is needed in between.
static void xorNormalLine(graphObjDef *view, const obj3dDef *mesh)
{
  vec3dDef h = normalHandle(mesh, nrm.vertex, nrm.normal);
  point3dDef q;
  int x0, y0, x1, y1;
  vtxProject(view, &mesh->vertices[nrm.vertex], &q, &x0, &y0);
  vtxProject(view, &h, &q, &x1, &y1);
  drawXorLine(x0, y0, x1, y1);
}

int vtxEditNormalTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!vtxPrologue(event, x, y, view, 0))
    return 1;
  modObjDef *obj = vtxObject();
  if (!obj)
    return 1;
  obj3dDef *mesh = &obj->mesh;
  // The indexes date from the press, so they are tested against the mesh as it is now before a
  // drag uses them.
  int live = nrm.vertex >= 0 && nrm.vertex < mesh->nbVertices && nrm.normal < mesh->nbNormals;
  char text[256];
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      logPrint("vertex: edit normal ");
      nrm.vertex = -1;
      // The map gives a vertex for each normal, or a value outside the mesh where there is none.
      // This function owns it and frees it after the search; a null map finds nothing.
      int *map = obj3dNormalVertexMap(mesh);
      for (int i = 0; map && i < mesh->nbNormals; i++) {
        if (map[i] < 0 || map[i] >= mesh->nbVertices)
          continue;
        vec3dDef h = normalHandle(mesh, map[i], i);
        if (!vtxUnder(view, &h, x, y))
          continue;
        nrm.vertex = map[i];
        nrm.normal = i;
        // The copy is taken before the first change, so a cancel can put the normal back through
        // vtxPressRestore.
        vtxPressKeep(obj);
        vtxInfoPoint("normal :", &mesh->normals[i]);
        break;
      }
      memFree(map);
      return 1;
    }
    case VIEW_EV_DRAG: {
      if (!live)
        return 1;
      // A normal edit makes the object a plain mesh like every element edit.
      vtxMakeMesh(obj);
      setColor(viewColors.selectedPartColor);
      xorNormalLine(view, mesh);
      // The handle is taken at its present depth, moved under the pointer, and the direction from
      // the vertex to it becomes the normal. Normalizing discards how far the pointer is from the
      // vertex.
      vec3dDef h = normalHandle(mesh, nrm.vertex, nrm.normal);
      vec3dDef at = vtxUnprojectAt(view, &h, x, y), n;
      vec3dSub(&n, &at, &mesh->vertices[nrm.vertex]);
      vec3dNormalize(&n);
      vec3dCopy(&mesh->normals[nrm.normal], &n);
      xorNormalLine(view, mesh);
      snprintf(text, sizeof text, "normal :\nx=%g\ny=%g\nz=%g", n.x, n.y, n.z);
      viewShowInfo(text);
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      if (nrm.vertex < 0)
        return 1;
      // The edit stands, so the copy kept for a cancel is no longer needed.
      vtxPressForget();
      viewRefreshAll();
      nrm.vertex = -1;
      return 1;
    default:
      return 1;
  }
}

// ---- add a vertex on an edge (51) ----------------------------------------------------------------------

int compareInts(int a, int b) { return a - b; }

// Brings the whole mesh into eye coordinates and projects it by the view's own kind of projection.
// Both callers in this file do so before asking face3dVisible.
void vtxMeshToView(graphObjDef *view, obj3dDef *mesh)
{
  viewDef *v = viewOf(view);
  obj3dToEye(mesh, &v->matrix);
  if (v->orthographic)
    obj3dProjectOrtho(mesh, viewLight(&modDoc));
  else
    obj3dProjectPerspective(mesh, viewLight(&modDoc));
}

// For each visible face beside an edge, the pointer is cast onto the plane of the face and the
// closest point of the edge to it is projected back. Edges near enough in pixels compete by depth.
// Returns 1 when a vertex was inserted.
int vtxAddOnNearestEdge(graphObjDef *view, int x, int y, modObjDef *obj)
{
  obj3dDef *mesh = &obj->mesh;
  vtxMeshToView(view, mesh);
  float best = -1.0f, bestT = 0.0f;
  int bestEdge = -1;
  for (int e = 0; e < mesh->nbEdges; e++) {
    const segmentDef &edge = mesh->edges[e];
    if (edge.vertex0 < 0 || edge.vertex0 >= mesh->nbVertices || edge.vertex1 < 0 ||
        edge.vertex1 >= mesh->nbVertices)
      continue;
    const face3dDef *sides[2] = {obj3dFaceAt(mesh, edge.face0), obj3dFaceAt(mesh, edge.face1)};
    for (const face3dDef *f : sides) {
      // An edge can be hit through either of its faces, but a face that is absent or turned away
      // does not count, so edges seen solely from behind are left out.
      if (!f || !face3dVisible(mesh, f))
        continue;
      plane3dDef plane = face3dPlane(f);
      point3dDef P;
      if (!viewUnprojectOnPlane(view, x, y, &plane, &P))
        continue;
      vec3dDef Q;
      float t = segment3dClosestPoint(&Q, &P, &mesh->vertices[edge.vertex0], &mesh->vertices[edge.vertex1]);
      point3dDef q;
      int px, py;
      vtxProject(view, &Q, &q, &px, &py);
      int d2 = (px - x) * (px - x) + (py - y) * (py - y);
      // d2 is a squared pixel distance: 3 across and 1 down gives 10 and is accepted, 3 and 2
      // gives 13 and is not. Among accepted edges the one nearest the eye wins, even if another is
      // closer to the pointer.
      if (d2 <= 10 && (best < 0.0f || q.eye.z < best)) {
        best = q.eye.z;
        bestEdge = e;
        bestT = t;
      }
    }
  }
  // best is still -1 when no edge was hit. A depth at or behind the eye is refused as well, and
  // the negated comparison also turns away a NaN.
  if (!(best > 0.0f))
    return 0;
  vtxUndo("Add Vertex");
  logPrint("vertex: add vertex");
  obj3dInsertVertexOnEdge(mesh, mesh->edges[bestEdge].vertex0, mesh->edges[bestEdge].vertex1, bestT);
  return 1;
}

int vtxAddTool(int event, int x, int y, int, graphObjDef *view)
{
  // Adding happens entirely on the press; hover, drag, release and keys are ignored.
  if (!vtxPrologue(event, x, y, view, 0) || event != VIEW_EV_LEFT_DOWN)
    return 1;
  modObjDef *obj = vtxObject();
  if (!obj)
    return 1;
  vtxMakeMesh(obj);
  // When no edge lies under the pointer, the selection is left as it was.
  if (!vtxAddOnNearestEdge(view, x, y, obj))
    return 1;
  // The inserted vertex is taken to be the last of the mesh, and the selection becomes that vertex
  // alone.
  keepFirstRecord(obj->mesh.nbVertices - 1);
  viewRefreshAll();
  vtxInfoPoint("new vertex :", &obj->mesh.vertices[obj->mesh.nbVertices - 1]);
  return 1;
}

// ---- lasso (58) --------------------------------------------------------------------------------------

static struct {
  std::vector<poly2dPointDef> *points;  // relative to the view centre, y up
  int lastX, lastY;                     // the previous pointer position
} lasso = {NULL, 0, 0};

static void dropLasso()
{
  delete lasso.points;
  lasso.points = NULL;
}

// A drag the views ended is taken back: a vertex the select tool dragged
// goes back with its object as the press's step holds it, the move
// family's vertices to the positions of the press (the step dropped), an
// edited normal or a scaling, turn or bevel as the press's copy shows the
// object; then the picked vertex, the move table, the normal and the lasso
// are let go.
static void cancelGrabs()
{
  if (sel.picked >= 0)
    viewRevertPressStep();
  // dragStep changes positions and no planes or bounds, so writing the saved positions back is
  // enough to undo it. The step recorded at the press is then dropped, as it would undo nothing.
  if (mv.dragging && mv.object && mv.table) {
    obj3dDef *mesh = &mv.object->mesh;
    for (const dragEntryDef &e : *mv.table)
      if (e.vertex < mesh->nbVertices)
        vec3dCopy(&mesh->vertices[e.vertex], &e.saved);
    viewDropPressStep();
  }
  // Does nothing to the mesh unless a press had kept a copy, so it can be called whichever tool
  // was running.
  vtxPressRestore();
  vtxXformCancel();
  sel.picked = -1;
  sel.object = NULL;
  dropTable();
  nrm.vertex = -1;
  dropLasso();
  viewRefreshAll();
}

// Collects the outline over press, drag and release. It returns NULL until the release, which
// hands over a polygon the caller must free.
poly2dDef *vtxLassoTrack(int event, int x, int y, graphObjDef *view)
{
  if (event == VIEW_EV_CANCEL) {
    dropLasso();
    return NULL;
  }
  // Points are stored from the view's centre with y upwards. In a 640 by 480 view placed at 0, 0,
  // pixel (330, 200) becomes (10, 40). markInside brings the vertices to the same frame.
  int cx = view->left + view->width / 2, cy = view->top + view->height / 2;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      dropLasso();
      lasso.points = new std::vector<poly2dPointDef>;
      lasso.points->push_back({(float)(x - cx), (float)(cy - y)});
      lasso.lastX = x;
      lasso.lastY = y;
      return NULL;
    case VIEW_EV_DRAG:
      if (!lasso.points)
        return NULL;
      setColor(215);
      // Each stretch is drawn straight on the window as it is added. The side that closes the
      // outline is not drawn, though the area test counts it.
      drawLine(lasso.lastX, lasso.lastY, x, y);
      lasso.points->push_back({(float)(x - cx), (float)(cy - y)});
      lasso.lastX = x;
      lasso.lastY = y;
      return NULL;
    case VIEW_EV_LEFT_UP: {
      if (!lasso.points)
        return NULL;
      const std::vector<poly2dPointDef> &pts = *lasso.points;
      poly2dDef *poly = poly2dNew((int)pts.size());
      // The points are copied last to first, which reverses the direction of the outline. When the
      // polygon could not be made, the loop does not run and NULL is returned.
      for (int i = 0; poly && i < poly->count; i++)
        poly->points[i] = pts[pts.size() - 1 - i];
      // pts refers to the vector deleted here, so the copy has to be finished first.
      dropLasso();
      return poly;
    }
    default:
      return NULL;
  }
}

// Prepares the outline for testing many points: its height is cut into equal bands, and each band
// lists the sides that cross it. A test can then look at one band instead of at all sides. An
// empty or null outline gives count 0.
void vtxLassoAreaOf(const poly2dDef *poly, vtxLassoAreaDef *a)
{
  int n = poly ? poly->count : 0;
  a->count = 0;
  a->first.clear();
  a->ends.clear();
  if (n <= 0)
    return;
  a->x0 = a->x1 = poly->points[0].x;
  a->y0 = a->y1 = poly->points[0].y;
  for (int i = 1; i < n; i++) {
    a->x0 = std::min(a->x0, poly->points[i].x);
    a->x1 = std::max(a->x1, poly->points[i].x);
    a->y0 = std::min(a->y0, poly->points[i].y);
    a->y1 = std::max(a->y1, poly->points[i].y);
  }
  double travel = 0.0;
  // The height climbed and descended by all sides together; the remainder closes the outline from
  // the last point to the first.
  for (int i = 0; i < n; i++)
    travel += fabs((double)poly->points[(i + 1) % n].y - poly->points[i].y);
  // This number of bands makes the sides cross about 4n of them in all, so the lists stay in
  // proportion to the outline. 1000 points going up and down once have travel of twice the height
  // and get 2000 bands. A jagged outline, with more travel, gets fewer.
  double want = travel > 0.0 ? 4.0 * n * ((double)a->y1 - a->y0) / travel : 0.0;
  // A plain square wants 4 * 4 / 2 = 8 bands and is raised to 64. A flat outline wants 0 and also
  // gets 64, so the division below has a divisor.
  a->count = want > 65536.0 ? 65536 : std::max(64, (int)want);
  // Every y is in [y0, y1]: the product stays within the bands (0 without height).
  float height = (a->y1 - a->y0) / a->count;
  // The reciprocal of a minute height can overflow to infinity; such an outline is treated like
  // one without height.
  a->perHeight = height > 0.0f && isfinite(1.0f / height) ? 1.0f / height : 0.0f;
  // Counted, then placed band by band.
  a->first.assign(a->count + 1, 0);
  // Counts go one place up, so that the running sum turns them into starts. Bands with 2, 0 and 3
  // sides give first = 0, 2, 2, 5: band k runs from first[k] to first[k + 1], and the last value
  // is the total.
  for (int i = 0; i < n; i++) {
    float ya = poly->points[i].y, yb = poly->points[(i + 1) % n].y;
    for (int k = vtxLassoBandOf(*a, std::min(ya, yb)), last = vtxLassoBandOf(*a, std::max(ya, yb)); k <= last; k++)
      a->first[k + 1]++;
  }
  for (int k = 0; k < a->count; k++)
    a->first[k + 1] += a->first[k];
  // A write position for each band, starting as a copy of the band starts so that first itself is
  // not moved.
  std::vector<int> next(a->first.begin(), a->first.end() - 1);
  a->ends.resize(2 * (size_t)a->first[a->count]);
  for (int i = 0; i < n; i++) {
    const poly2dPointDef &pa = poly->points[i], &pb = poly->points[(i + 1) % n];
    // The range of bands must be worked out exactly as in the counting loop. Otherwise a band
    // would receive more sides than it has room for and overwrite the next.
    for (int k = vtxLassoBandOf(*a, std::min(pa.y, pb.y)), last = vtxLassoBandOf(*a, std::max(pa.y, pb.y));
         k <= last; k++) {
      int e = next[k]++;
      a->ends[2 * (size_t)e] = pa;
      a->ends[2 * (size_t)e + 1] = pb;
    }
  }
}

// Makes one record for each set bit and returns how many were made, which is fewer than the bits
// if memory runs out. Bit i stands for vertex i, so an index is not listed twice and the records
// are made in rising order.
int vtxAddRecordsOf(listDef **list, modObjDef *obj, const std::vector<uint64_t> &bits)
{
  int64_t count = 0;
  for (uint64_t w : bits)
    count += __builtin_popcountll(w);
  if (!count)
    return 0;
  // On a large mesh most of a lasso's time went in faulting in the records'
  // memory: one pool holds them at their size.
  memPoolDef *pool = memPoolNew(2 * count, count * (int64_t)(sizeof(selectionDef) + sizeof(listDef) + 8));
  int made = 0;
  // b &= b - 1 clears the lowest set bit, so the inner loop turns once per vertex found and skips
  // empty words. Bit 3 of word 1 is vertex 67.
  for (size_t w = 0; w < bits.size(); w++)
    for (uint64_t b = bits[w]; b; b &= b - 1)
      made += vtxAddRecord(list, obj, (int)(w * 64 + __builtin_ctzll(b)), pool);
  memPoolDone(pool);
  return made;
}

namespace {

// Vertex 130 is bit 2 of word 2: 130 >> 6 is 2 and 130 & 63 is 2. The caller must have sized the
// vector for the index.
int bitAt(const std::vector<uint64_t> &bits, int i) { return (int)(bits[i >> 6] >> (i & 63) & 1u); }
void bitSet(std::vector<uint64_t> *bits, int i) { (*bits)[i >> 6] |= (uint64_t)1 << (i & 63); }

// Sets the bits of the candidates inside the outline (a bit a vertex); the
// number set.
int markInside(graphObjDef *view, obj3dDef *mesh, const poly2dDef *poly, std::vector<uint64_t> *marks)
{
  viewDef *v = viewOf(view);
  // Every vertex is a candidate where every edge is drawn; otherwise the
  // corners of the faces this view shows.
  std::vector<uint64_t> candidate;
  // An empty candidate vector means that every vertex counts. The extra word in its size keeps it
  // from being empty once it is in use, even for a mesh without vertices.
  if (v->drawMode != VIEW_WIRE_ALL) {
    candidate.assign(mesh->nbVertices / 64 + 1, 0);
    // The projection has to be done before the visibility of the faces is asked.
    vtxMeshToView(view, mesh);
    for (int f = 0; f < mesh->nbFaces; f++) {
      const face3dDef *face = &mesh->faces[f];
      if (!face3dVisible(mesh, face))
        continue;
      for (int k = 0; k < face->nbPoints; k++)
        if (face->vertexIndexes[k] >= 0 && face->vertexIndexes[k] < mesh->nbVertices)
          bitSet(&candidate, face->vertexIndexes[k]);
    }
  }
  vtxLassoAreaDef area;
  vtxLassoAreaOf(poly, &area);
  int found = 0;
  float focal = viewDrawFocal(view), zoom = v->zoom;
  for (int i = 0; i < mesh->nbVertices; i++) {
    if (!candidate.empty() && !bitAt(candidate, i))
      continue;
    vec3dDef eye;
    viewEyeOf(v, &mesh->vertices[i], focal, &eye);
    // Eye coordinates times the zoom give pixels from the view's centre, y upwards, the frame in
    // which the outline was recorded.
    float p[2] = {eye.x * zoom, eye.y * zoom};
    if (!vtxLassoHolds(area, p))
      continue;
    bitSet(marks, i);
    found++;
  }
  return found;
}

}  // namespace

// Takes over poly and frees it on both ways out.
static void lassoEnd(graphObjDef *view, poly2dDef *poly)
{
  modObjDef *obj = vtxObject();
  if (!obj) {
    poly2dFree(poly);
    return;
  }
  obj3dDef *mesh = &obj->mesh;
  std::vector<uint64_t> marks(mesh->nbVertices / 64 + 1);
  int found = markInside(view, mesh, poly, &marks);
  int selected = 0;  // the records made, when found: their list is not walked to count them
  // With Shift the old vertices are added as bits and not as records, so one that lies inside the
  // lasso as well still yields a single record.
  if (found && vtxShiftHeld())
    for (listDef *n = modDoc.selection; n; n = n->next) {
      int v = vtxIndexOf((selectionDef *)n->item, mesh);
      if (v >= 0)
        bitSet(&marks, v);
    }
  // A lasso that catches nothing leaves the selection as it was, with or without Shift.
  if (found) {
    listDef *list = NULL;
    selected = vtxAddRecordsOf(&list, obj, marks);
    vtxInstallSelection(list);
  }
  poly2dFree(poly);
  viewRefreshAll();
  char text[64];
  snprintf(text, sizeof text, "nb vertices :\n%d", found ? selected : listCount(modDoc.selection));
  viewShowInfo(text);
}

int vtxLassoTool(int event, int x, int y, int, graphObjDef *view)
{
  // A cancel ends in vtxPrologue, whose cancelGrabs drops the outline, so it does not reach
  // vtxLassoTrack from here.
  if (!vtxPrologue(event, x, y, view, 0))
    return 1;
  poly2dDef *poly = vtxLassoTrack(event, x, y, view);
  if (poly)
    lassoEnd(view, poly);
  return 1;
}

// ---- the vertex popup -----------------------------------------------------------------------------

static graphObjDef vtxPopup;

graphObjDef *vertexPopupMenu() { return &vtxPopup; }

// Replaces the selection by the vertices one edge away, together with the current ones when
// include is set. On a chain 1-2-3 with 2 and 3 selected, the result is 1 without include, and 2,
// 1, 3 with it.
static int connected(int include)
{
  listDef *out = NULL;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    if (!s->object)
      continue;
    const obj3dDef *mesh = &s->object->mesh;
    if (include && !listNames(out, s->object, s->index))
      vtxAddRecord(&out, s->object, s->index);
    for (int e = 0; e < mesh->nbEdges; e++) {
      const segmentDef &edge = mesh->edges[e];
      // The far end of the edge as seen from the record's vertex, or -1 when the edge does not
      // touch it. On edge 2-5 a record of 5 gives 2.
      int other = edge.vertex0 == s->index ? edge.vertex1 : edge.vertex1 == s->index ? edge.vertex0 : -1;
      if (other >= 0 && !listNames(out, s->object, other) && (include || !listNames(modDoc.selection, s->object, other)))
        vtxAddRecord(&out, s->object, other);
    }
  }
  // The old selection is read throughout the loop, so it can be replaced only once the new list is
  // complete.
  vtxInstallSelection(out);
  return viewSetTool(TOOL_VTX_SELECT);
}

int selectConnectedVertices(graphObjDef *) { return connected(0); }

int selectConnectedVerticesInclude(graphObjDef *) { return connected(1); }

int selectBorderVertices(graphObjDef *)
{
  modObjDef *obj = vtxObject();
  listDef *out = NULL;
  if (obj) {
    const obj3dDef *mesh = &obj->mesh;
    // One mark per vertex. Border edges share their ends, and the mark keeps a vertex from being
    // listed twice without walking the list.
    std::vector<unsigned char> named(mesh->nbVertices);
    for (int e = 0; e < mesh->nbEdges; e++) {
      const segmentDef &edge = mesh->edges[e];
      // An edge counts as border when both its sides name the same face.
      if (edge.face0 != edge.face1)
        continue;
      for (int v : {edge.vertex0, edge.vertex1})
        if (v >= 0 && v < mesh->nbVertices && !named[v]) {
          named[v] = 1;
          vtxAddRecord(&out, obj, v);
        }
    }
  }
  vtxInstallSelection(out);
  return viewSetTool(TOOL_VTX_SELECT);
}

// Selects each face that has a selected vertex among its corners. One corner is enough, and a face
// reached from several vertices is listed once.
int vtxPopupSelectFaces(graphObjDef *)
{
  listDef *out = NULL;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    if (!s->object)
      continue;
    obj3dDef *mesh = &s->object->mesh;
    for (int f = 0; f < mesh->nbFaces; f++) {
      face3dDef *face = &mesh->faces[f];
      int uses = 0;
      for (int k = 0; k < face->nbPoints && !uses; k++)
        uses = face->vertexIndexes[k] == s->index;
      int named = 0;
      for (listDef *m = out; m && !named; m = m->next)
        named = ((selectionDef *)m->item)->face == face;
      if (!uses || named)
        continue;
      selectionDef *r = selectionNew(s->object);
      if (!r)
        continue;
      // The record points into the mesh's face array, so it holds as long as that array stays in
      // place.
      r->face = face;
      listAdd(&out, r);
    }
  }
  vtxInstallSelection(out);
  // The records now name faces, and the document has to say so before the face tool starts reading
  // them.
  modDoc.selKind = SEL_FACES;
  return viewSetTool(TOOL_FACE_SELECT);
}

void openVertexPopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&vtxPopup, view) : NULL;
  if (!m)
    return;
  // A separator is an item without text whose action does nothing.
  auto separator = [m] { menuAddItem(m, NULL, MENU_PLAIN, noAction); };
  menuAddItem(m, "Select vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxSelect(); });
  menuAddItem(m, "Select vertices by area tool", MENU_PLAIN, [](graphObjDef *) { return vtxLasso(); });
  menuAddItem(m, "Select Connected vertices (Exclude currents)", MENU_PLAIN, selectConnectedVertices);
  menuAddItem(m, "Select Connected vertices (Include currents)", MENU_PLAIN, selectConnectedVerticesInclude);
  menuAddItem(m, "Select Border vertices", MENU_PLAIN, selectBorderVertices);
  separator();
  menuAddItem(m, "Move vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxMove(); });
  menuAddItem(m, "Grab vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxGrab(); });
  menuAddItem(m, "Move plane vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxParallel(); });
  menuAddItem(m, "Move normal vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxOrtho(); });
  // Scaling needs two vertices, the same limit that startGizmoTool applies, so the entry is greyed
  // below it.
  menuAddItem(m, "Scale vertices tool", listCount(modDoc.selection) < 2 ? MENU_GREYED : MENU_PLAIN,
              [](graphObjDef *) { return vtxScale(); });
  separator();
  menuAddItem(m, "Add vertex tool", MENU_PLAIN, [](graphObjDef *) { return vtxAdd(); });
  menuAddItem(m, "Del vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxDel(); });
  menuAddItem(m, "Bevel vertices tool", MENU_PLAIN, [](graphObjDef *) { return vtxBevel(); });
  separator();
  menuAddItem(m, "Select faces", MENU_PLAIN, vtxPopupSelectFaces);
  modePopupOpen(m, view, x, y);
}

// ---- tool-choosing callbacks -------------------------------------------------------------------------

int vtxSelect() { return viewSetTool(TOOL_VTX_SELECT); }
int vtxLasso() { return viewSetTool(TOOL_VTX_LASSO); }
int vtxMove() { return viewSetTool(TOOL_VTX_MOVE); }
int vtxAdd() { return viewSetTool(TOOL_VTX_ADD); }
int vtxNormal() { return viewSetTool(TOOL_VTX_EDIT_NORMAL); }
int vtxBackToSelect() { return viewSetTool(TOOL_VTX_SELECT); }

int vtxGrab()
{
  // The grab needs a radius above 0, as buildTable divides by its square. Written as a negation,
  // the test also replaces a NaN by 10.
  if (!(modDoc.grabRadius > 0.0f))
    modDoc.grabRadius = 10.0f;
  logPrintFloat("vertex: grab radius=%g", modDoc.grabRadius);
  return viewSetTool(TOOL_VTX_GRAB);
}

// A tool that transforms the whole selection: only with two records or more.
static int startGizmoTool(const char *undoMessage, void (*begin)(modDocDef *), int tool)
{
  // One vertex has no extent to scale or turn, so the select tool is chosen and no step is
  // recorded.
  if (listCount(modDoc.selection) < 2)
    return viewSetTool(TOOL_VTX_SELECT);
  // The step is recorded before begin prepares the transformation, so Undo returns to the state
  // before the tool was chosen.
  vtxUndo(undoMessage);
  begin(&modDoc);
  return viewSetTool(tool);
}

int vtxScale() { return startGizmoTool("Scale vertices", vtxScaleBegin, TOOL_VTX_SCALE); }

int vtxRotate() { return startGizmoTool("rotate vertices", vtxRotateBegin, TOOL_VTX_ROTATE); }

// ---- installation -----------------------------------------------------------------------------------

void vtxToolsInstall()
{
  viewSetToolHandler(TOOL_VTX_SELECT, TOOL_VTX_SELECT, vtxSelectTool);
  viewSetToolHandler(TOOL_VTX_MOVE, TOOL_VTX_MOVE, vtxMoveTool);
  viewSetToolHandler(TOOL_VTX_GRAB, TOOL_VTX_GRAB, vtxGrabTool);
  viewSetToolHandler(TOOL_VTX_ADD, TOOL_VTX_ADD, vtxAddTool);
  viewSetToolHandler(TOOL_VTX_PLANE_MOVE, TOOL_VTX_PLANE_MOVE, vtxPlaneMoveTool);
  viewSetToolHandler(TOOL_VTX_NORMAL_MOVE, TOOL_VTX_NORMAL_MOVE, vtxNormalMoveTool);
  viewSetToolHandler(TOOL_VTX_EDIT_NORMAL, TOOL_VTX_EDIT_NORMAL, vtxEditNormalTool);
  viewSetToolHandler(TOOL_VTX_LASSO, TOOL_VTX_LASSO, vtxLassoTool);
  viewSetToolHandler(TOOL_VTX_SCALE, TOOL_VTX_SCALE, vtxScaleTool);
  viewSetToolHandler(TOOL_VTX_ROTATE, TOOL_VTX_ROTATE, vtxRotateTool);
  viewSetToolHandler(TOOL_VTX_BEVEL, TOOL_VTX_BEVEL, vtxBevelTool);
  viewSetOverlay(OVERLAY_VTX_SCALE, drawVtxScaleGizmo);
  viewSetOverlay(OVERLAY_VTX_ROTATE, drawVtxRotateGizmo);
}

// Returns the tools' static state to its starting values: the press's copy, the drag states, the
// lasso, the popup and then the transform tools.
void vtxToolsReset()
{
  vtxPressForget();
  sel = {-1, NULL, 0, 0, {0, 0, 0}};
  dropTable();
  nrm = {-1, 0};
  dropLasso();
  // The order matters: an open popup is closed while it still has its items, and the items are
  // released before memset wipes the pointers to them.
  if (vtxPopup.menu.isOpen && vtxPopup.window)
    popupMenuClose(&vtxPopup);
  menuClearItems(&vtxPopup);
  memset(&vtxPopup, 0, sizeof vtxPopup);
  vtxXformReset();
}
