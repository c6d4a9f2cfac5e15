// The face tools: pick, lasso, extrude, scale, rotate, small faces and the
// new face, with the scale and rotate operations and the new-face popup and
// overlay.
#include "facetool.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "dialog.h"
#include "draw.h"
#include "faceextr.h"
#include "facetbx.h"
#include "inputdlg.h"
#include "menu.h"
#include "moddoc.h"
#include "modobj.h"
#include "plane.h"
#include "poly2d.h"
#include "render3d.h"
#include "reqlimit.h"
#include "view.h"
#include "viewpopup.h"
#include "vtxint.h"
#include "wingraph.h"
#include "zvmem.h"

// Turns the views' mouse and key events into face selections and into moves of the selected faces'
// corners. faceToolsInstall registers one handler per tool id; the handlers of tools 32 and 38-42
// go through faceToolPrologue before acting. The drags share one state: a press notes the starting
// values, each move computes the result afresh from them, and a release or a cancel ends the drag.
// Scaling and rotating work from corner positions saved by their begin functions, so a begin has
// to come before a set, and the finish functions bring the bounds up to date afterwards. Selection
// records point into the mesh's face array.
faceToolHooksDef faceToolHooks;

// The drags of the tools: none, or the tool whose press started one.
enum { FACE_DRAG_NONE, FACE_DRAG_EXTRUDE, FACE_DRAG_SCALE, FACE_DRAG_ROTATE, FACE_DRAG_SMALL };

// Drag state of the tools, shared by the four views.
struct faceToolStateDef {
  // Extrude, scale and small faces measure only the x distance from here; rotate uses y as well.
  int x = 0, y = 0;           // pointer at the press
  // Tells cancelDrag which values to put back, and keeps moves without a press from scaling,
  // turning or resizing anything.
  int dragging = 0;           // FACE_DRAG_...: the drag under way
  // Counted from the press, not from the last move; the release adds it to the amount already set.
  // A distance typed in the dialog lands here too.
  float extrudeDrag = 0.0f;   // the extrude tool's current drag distance
  float scaleFactor = 1.0f;   // 1 after a begin
  float scaleBefore = 1.0f;   // the factor before the scale tool's press
  // The base a scale drag adds to; also receives the factor typed in the dialog.
  float scaleAtDown = 0.0f;
  int angles[3] = {0, 0, 0};  // rotate: first, second, third
  int anglesAtDown[3] = {0, 0, 0};
  // Set by faceRotateBegin and left alone during the turn, so the axes do not move along with the
  // face.
  vec3dDef centre = {0, 0, 0}, axes[3] = {};  // rotate frame
  // The panel's percentage at the press: the base of the drag and the value a cancel shows again.
  float smallAtDown = 0.0f;
  std::vector<int> outline;   // lasso: x, y pairs about the view centre, y up
};
static faceToolStateDef tool;

static int shiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// Called before an operation moves any corner, so the step holds the mesh as it was.
static void undo(const char *message) { viewUndoRecord(UNDO_CHANGED, message, TOOL_FACE_SELECT); }
// The set functions call this for each usable record before they write its corners, so also at
// every step of a drag.
static void toMesh(modObjDef *obj) { csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def); }

// The dialogs have no Cancel: their text is always read, 0 when no number.
// 1 with *out set; 0 after the warning that refuses a number past the float
// range (*out unchanged).
static int askNumber(const char *title, const char *prompt, const char *initial, float *out)
{
  // A NULL answer is read as empty text, which counts as 0 and not as a refusal.
  const char *answer = inputDialog(title, prompt, initial);
  return reqTypedFloatOrWarn(title, prompt, answer ? answer : "", out);
}

static void centreOf(graphObjDef *view, int *cx, int *cy)
{
  *cx = view->left + view->width / 2;
  *cy = view->top + view->height / 2;
}

// Every record but the first is freed.
static selectionDef *keepFirstRecord()
{
  listDef *first = modDoc.selection;
  if (!first)
    return NULL;
  // Only the tail is freed: a list A, B, C becomes A. The record returned still belongs to the
  // selection, so the caller must not free it.
  listFreeWith(&first->next, selectionFreeItem);
  return (selectionDef *)first->item;
}

// A drag the views ended is taken back before anything else acts,
// whichever face tool hears it (a command may have chosen another tool
// first): a scaling goes back with its object as the press's step holds it,
// an extrusion, turn or small faces' drag as the press's copy shows the
// object, with the distance, factor, angles or value of the press; the
// lasso outline is let go.
static void cancelDrag()
{
  // The scale press makes no copy of the object; what it has is the undo step that faceScaleBegin
  // records, so that step is taken back instead.
  if (tool.dragging == FACE_DRAG_SCALE) {
    viewRevertPressStep();
    // The press set the factor to 1, so the value from before it has to come from scaleBefore.
    tool.scaleFactor = tool.scaleBefore;
  } else if (tool.dragging == FACE_DRAG_ROTATE) {
    memcpy(tool.angles, tool.anglesAtDown, sizeof tool.angles);
  } else if (tool.dragging == FACE_DRAG_SMALL) {
    smallFacePanelShow(tool.smallAtDown);
  }
  // Reached whatever the drag was; the extrude, rotate and small-faces presses are the ones that
  // call vtxPressKeep.
  vtxPressRestore();
  tool.extrudeDrag = 0.0f;
  tool.dragging = FACE_DRAG_NONE;
  tool.outline.clear();
  viewRefreshAll();
}

// The common prologue of tools 32 and 38-42: the view's window current; 0
// when the event is spent (the cancel of an ended drag, an empty selection,
// or the right press that opens the face popup).
static int faceToolPrologue(int event, int x, int y, graphObjDef *view)
{
  // Tested before the selection, so that a drag is still taken back when the selection has become
  // empty meanwhile.
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 0;
  }
  if (view->window)
    selectWindow(*view->window);
  // Past this test a handler can count on at least one record, though not on that record having an
  // object or a face.
  if (!modDoc.selection)
    return 0;
  if (event == VIEW_EV_RIGHT_DOWN) {
    faceOpenFacePopup(view, x, y);
    return 0;
  }
  return 1;
}

// ---- the face pick ----

int facePick(graphObjDef *view, int x, int y)
{
  // Finds the face under the pixel by casting it onto each face's plane, keeping the hits that lie
  // within the face, and choosing the one nearest the eye. Gives the face's index in the first
  // selected object's mesh, or -1.
  modObjDef *obj = selectionFirstObject(&modDoc);
  viewDef *v = viewOf(view);
  if (!obj || !v)
    return -1;
  obj3dDef *mesh = &obj->mesh;
  // The visibility test below needs fresh eye positions. In VIEW_WIRE_ALL both are skipped, so
  // faces turned away can be picked as well.
  if (v->drawMode != VIEW_WIRE_ALL)
    obj3dToEye(mesh, &v->matrix);
  float focal = viewDrawFocal(view);
  int best = -1;
  float bestDepth = 0.0f;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    if (face3dHidden(f))
      continue;
    plane3dDef plane = face3dPlane(f);
    point3dDef hit = {};
    if (!viewUnprojectOnPlane(view, x, y, &plane, &hit))
      continue;
    if (!obj3dFaceContainsPoint(&hit, mesh, i))
      continue;
    if (v->drawMode != VIEW_WIRE_ALL && !face3dVisible(mesh, f))
      continue;
    // Fills hit.eye, whose z is the depth compared next.
    viewProjectPoint(view, &hit, focal);
    // The comparison is strict, so of two equal depths the lower index wins: depths 8, 5, 5 for
    // faces 0, 1, 2 pick face 1.
    if (best < 0 || hit.eye.z < bestDepth) {
      best = i;
      bestDepth = hit.eye.z;
    }
  }
  return best;
}

// ---- select (32) ----

static void selectOneFace(graphObjDef *view, int n)
{
  // Comes before the range check, so a number outside the mesh still drops the other records while
  // the first keeps its face.
  selectionDef *s = keepFirstRecord();
  if (!s || !s->object || n < 0 || n >= s->object->mesh.nbFaces)
    return;
  s->face = &s->object->mesh.faces[n];
  logPrintInt("face: select face nu %d", n);
  viewRefreshAll();
  viewInfoShow(view, NULL);
}

// Gives 1 when the key was used, and 0 to let the caller try its own keys.
int faceSelectByKey(graphObjDef *view, int key)
{
  selectionDef *first = selectionFirst(&modDoc);
  obj3dDef *mesh = first && first->object ? &first->object->mesh : NULL;
  if (key == 'n') {
    // Wraps at the end: in a mesh of 6 faces, face 5 leads to (5 + 1) % 6 = 0.
    if (mesh && mesh->nbFaces > 0)
      selectOneFace(view, (obj3dFaceIndex(mesh, first->face) + 1) % mesh->nbFaces);
    return 1;
  }
  if (key == ZVKEY_RETURN) {
    // The first record survives this, so first and mesh stay usable for the dialog's initial
    // number.
    keepFirstRecord();
    char initial[16];
    snprintf(initial, sizeof initial, "%d", mesh ? obj3dFaceIndex(mesh, first->face) : 0);
    const char *answer = inputDialog("select Face", "face number : ", initial);
    // atoi gives 0 for text that is not a number, so such an answer selects face 0.
    selectOneFace(view, atoi(answer ? answer : ""));
    return 1;
  }
  return 0;
}

int faceSelectTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!faceToolPrologue(event, x, y, view))
    return 1;
  if (event == VIEW_EV_KEY) {
    if (faceSelectByKey(view, key))
      return 1;
    if (key == ZVKEY_DELETE) {
      faceDel();
    }
    return 1;
  }
  if (event != VIEW_EV_LEFT_DOWN)
    return 1;
  int i = facePick(view, x, y);
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (i < 0 || !obj)
    return 1;
  face3dDef *face = &obj->mesh.faces[i];
  // With Shift a click toggles the face: a record that names it is taken out, otherwise one is
  // added. Without Shift the face replaces the whole selection.
  if (shiftHeld()) {
    selectionDef *named = NULL;
    for (listDef *l = modDoc.selection; l && !named; l = l->next)
      if (((selectionDef *)l->item)->face == face)
        named = (selectionDef *)l->item;
    if (named) {
      logPrintInt("face: remocve face nu %d to selection list", i);
      // Unlinked before it is freed, so the list never holds a dead record.
      listRemove(&modDoc.selection, named);
      selectionFree(named);
    } else {
      logPrintInt("face: add face nu %d to selection list", i);
      selectionDef *s = selectionNew(obj);
      if (s) {
        s->face = face;
        listAdd(&modDoc.selection, s);
      }
    }
  } else {
    logPrintInt("face: add face nu %d to selection list", i);
    // Made before the old selection is cleared: if no record can be had, the selection stays as it
    // was.
    selectionDef *s = selectionNew(obj);
    if (s) {
      selectionClear(&modDoc);
      s->face = face;
      listAdd(&modDoc.selection, s);
    }
  }
  viewRefreshAll();
  return 1;
}

// ---- lasso (41) ----

int faceLassoTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!faceToolPrologue(event, x, y, view))
    return 1;
  setColor(215);
  int cx, cy;
  centreOf(view, &cx, &cy);
  if (event == VIEW_EV_LEFT_DOWN) {
    // Stored about the view's centre with y upwards, the frame the projected vertices use later.
    // With the centre at (200, 150), a press at (230, 110) becomes (30, 40).
    tool.outline.assign({x - cx, cy - y});
    return 1;
  }
  if (event == VIEW_EV_DRAG) {
    // An empty outline means that no press started a lasso, or that it was cancelled, so the move
    // is ignored.
    if (tool.outline.empty())
      return 1;
    size_t n = tool.outline.size();
    // The last stored point is turned back into pixels to draw the new stretch; the view itself is
    // not redrawn until the release.
    drawLine(cx + tool.outline[n - 2], cy - tool.outline[n - 1], x, y);
    tool.outline.push_back(x - cx);
    tool.outline.push_back(cy - y);
    return 1;
  }
  if (event != VIEW_EV_LEFT_UP || tool.outline.empty())
    return 1;
  int count = (int)tool.outline.size() / 2;
  poly2dDef *poly = poly2dNew(count);
  for (int k = 0; poly && k < count; k++) {
    poly->points[k].x = (float)tool.outline[2 * k];
    poly->points[k].y = (float)tool.outline[2 * k + 1];
  }
  // Emptied before the early exits below, so that the next lasso needs a press of its own.
  tool.outline.clear();
  modObjDef *obj = selectionFirstObject(&modDoc);
  viewDef *v = viewOf(view);
  if (!poly || !obj || !v) {
    poly2dFree(poly);
    return 1;
  }
  obj3dDef *mesh = &obj->mesh;
  // Vertex marks: -1 to test, 0 not shown, 1 inside.
  std::vector<int> mark((size_t)mesh->nbVertices, -1);
  // Outside VIEW_WIRE_ALL every vertex starts as not shown, and only the corners of visible faces
  // go back to be tested. One visible face is enough for a corner it shares with hidden ones.
  if (v->drawMode != VIEW_WIRE_ALL) {
    obj3dToEye(mesh, &v->matrix);
    mark.assign(mark.size(), 0);
    for (int i = 0; i < mesh->nbFaces; i++)
      if (face3dVisible(mesh, &mesh->faces[i]))
        for (int k = 0; k < mesh->faces[i].nbPoints; k++) {
          int vi = mesh->faces[i].vertexIndexes[k];
          if (vi >= 0 && vi < mesh->nbVertices)
            mark[vi] = -1;
        }
  }
  // Counts vertices and faces together; below it only matters whether it is above zero.
  int marked = 0;
  float focal = viewDrawFocal(view);
  vtxLassoAreaDef area;
  vtxLassoAreaOf(poly, &area);
  for (int i = 0; i < mesh->nbVertices; i++) {
    if (mark[i] != -1)
      continue;
    point3dDef p = point3dOfVertex(mesh->vertices[i]);
    viewProjectPoint(view, &p, focal);
    // Multiplying by the zoom brings the projected point to the outline's pixel units.
    float pt[2] = {p.eye.x * v->zoom, p.eye.y * v->zoom};
    if (vtxLassoHolds(area, pt)) {
      mark[i] = 1;
      marked++;
    }
  }
  poly2dFree(poly);
  std::vector<char> faceMark((size_t)mesh->nbFaces, 0);
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    // Starts false for a face without corners, which would otherwise pass as wholly inside.
    int all = f->nbPoints > 0;
    for (int k = 0; all && k < f->nbPoints; k++) {
      int vi = f->vertexIndexes[k];
      // One corner outside, not shown or out of range rules the face out: a quad with three
      // corners in the lasso is not taken.
      all = vi >= 0 && vi < mesh->nbVertices && mark[vi] == 1;
    }
    if (all) {
      faceMark[i] = 1;
      marked++;
    }
  }
  // With Shift the faces already selected are marked too. This has to happen before the selection
  // is cleared, as the records are the only note of them.
  if (shiftHeld())
    for (listDef *l = modDoc.selection; l; l = l->next) {
      int i = obj3dFaceIndex(mesh, ((selectionDef *)l->item)->face);
      if (i >= 0 && !faceMark[i]) {
        faceMark[i] = 1;
        marked++;
      }
    }
  // When nothing was caught or kept, the old selection stays.
  if (marked > 0) {
    selectionClear(&modDoc);
    for (int i = 0; i < mesh->nbFaces; i++) {
      if (!faceMark[i])
        continue;
      selectionDef *s = selectionNew(obj);
      if (!s)
        continue;
      s->face = &mesh->faces[i];
      listAdd(&modDoc.selection, s);
    }
  }
  viewRefreshAll();
  viewInfof(view, "nb faces :\n%d", listCount(modDoc.selection));
  return 1;
}

// ---- extrude (38) ----

int faceExtrudeTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!faceToolPrologue(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      // The typed distance is applied only if the number was accepted; after a refusal the
      // extrusion stays as it is.
      if (key == ZVKEY_RETURN && askNumber("Extrude Faces", "Extrude by :", "0", &tool.extrudeDrag)) {
        faceExtrudeSet(tool.extrudeDrag);
        viewDraw(view);
        viewInfoShow(view, NULL);
      }
      break;
    case VIEW_EV_LEFT_DOWN:
      tool.x = x;
      tool.extrudeDrag = 0.0f;
      // This tool does not begin an extrusion itself. Without one in progress a press starts no
      // drag and keeps no copy.
      if (faceExtrudeInProgress()) {
        tool.dragging = FACE_DRAG_EXTRUDE;
        vtxPressKeep(faceEditedObject);
      }
      viewInfof(view, "extrude faces :\n%g", 0.0);
      viewDraw(view);
      break;
    case VIEW_EV_DRAG:
      if (!faceExtrudeInProgress())
        break;
      // Each pixel is worth 0.05, so 40 pixels to the right give 2.0 and 40 to the left give -2.0.
      tool.extrudeDrag = (float)(x - tool.x) * 0.05f;
      faceExtrudeDrag(tool.extrudeDrag);
      viewInfof(view, "extrude faces :\n%g", (double)tool.extrudeDrag);
      viewDraw(view);
      break;
    case VIEW_EV_LEFT_UP:
      tool.dragging = FACE_DRAG_NONE;
      // The copy goes as soon as the button is up, so a later cancel cannot bring back the object
      // from before a finished drag.
      vtxPressForget();
      if (!faceExtrudeInProgress())
        break;
      // The drag is added to the amount set so far: an amount of 1.5 and a drag of 2.0 make 3.5.
      faceExtrudeSet(getFaceExtrudeAmount() + tool.extrudeDrag);
      // Cleared so that the same distance is not added again by another release.
      tool.extrudeDrag = 0.0f;
      viewRefreshAll();
      break;
  }
  return 1;
}

// ---- scale (39) ----

float getFaceScaleFactor() { return tool.scaleFactor; }

// The records' objects get saved-position storage for their vertices.
static void saveCorners(const selectionDef *s)
{
  obj3dDef *mesh = &s->object->mesh;
  if (!s->face || obj3dFaceIndex(mesh, s->face) < 0 || !obj3dReserveSaved(mesh))
    return;
  for (int k = 0; k < s->face->nbPoints; k++) {
    int vi = s->face->vertexIndexes[k];
    vec3dDef *saved = obj3dVertexSaved(mesh, vi);
    // Copies the corner's present position; a corner without a saved slot or with an index past
    // the vertices is passed over.
    if (saved && vi < mesh->nbVertices)
      *saved = mesh->vertices[vi];
  }
}

// The mean of the saved positions of a face's corners.
static vec3dDef savedCentre(const obj3dDef *mesh, const face3dDef *f)
{
  // Uses saved and not present positions, so the centre stays put while the corners move. Corners
  // (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
  vec3dDef c = {0, 0, 0};
  for (int k = 0; k < f->nbPoints; k++) {
    vec3dDef p = obj3dSavedPosition(mesh, f->vertexIndexes[k]);
    c.x += p.x, c.y += p.y, c.z += p.z;
  }
  // The condition covers all three divisions, as the commas make them one statement; a face
  // without corners gives the origin.
  if (f->nbPoints > 0)
    c.x /= f->nbPoints, c.y /= f->nbPoints, c.z /= f->nbPoints;
  return c;
}

// The records whose face lies in their object's mesh.
static bool recordUsable(const selectionDef *s)
{
  // The null tests come first because the index test reads through both pointers.
  return s && s->object && s->face && obj3dFaceIndex(&s->object->mesh, s->face) >= 0;
}

// Starts a scaling: records the undo step, then saves the corners of every usable face before any
// of them moves. The saved positions are what factor 1 stands for until the next begin.
void faceScaleBegin()
{
  if (!modDoc.selection)
    return;
  undo("Scale Faces");
  logPrint("face: scale faces");
  // The finishing step updates this object's bounds: one named now, never
  // one left from an earlier tool (which may have gone since).
  faceEditedObject = selectionFirstObject(&modDoc);
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (recordUsable((selectionDef *)l->item))
      saveCorners((selectionDef *)l->item);
  tool.scaleFactor = 1.0f;
}

// The factor is absolute, counted from the saved corners: setting 2 and then 3 gives three times
// the size, not six. A corner shared by two selected faces ends where the later record puts it.
void faceScaleSet(float s)
{
  selectionDef *last = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *r = (selectionDef *)l->item;
    if (!recordUsable(r))
      continue;
    last = r;
    // Remembered for faceScaleFinish, which updates the bounds of this object.
    faceEditedObject = r->object;
    toMesh(r->object);
    obj3dDef *mesh = &r->object->mesh;
    vec3dDef c = savedCentre(mesh, r->face);
    for (int k = 0; k < r->face->nbPoints; k++) {
      int vi = r->face->vertexIndexes[k];
      if (vi < 0 || vi >= mesh->nbVertices)
        continue;
      vec3dDef p = obj3dSavedPosition(mesh, vi);
      // Each corner moves along its line from the centre: with the centre at 1, a saved corner at
      // 3 and factor 0.5, it lands at 1 + 0.5 * 2 = 2.
      mesh->vertices[vi].x = c.x + s * (p.x - c.x);
      mesh->vertices[vi].y = c.y + s * (p.y - c.y);
      mesh->vertices[vi].z = c.z + s * (p.z - c.z);
    }
  }
  // Done after the loop and for the whole mesh, because unselected neighbours that share a moved
  // corner change their planes too.
  if (last)
    obj3dComputeFacePlanes(&last->object->mesh);
  tool.scaleFactor = s;
}

// The object's bounding sphere and bounds after its vertices moved.
static void updateBounds(modObjDef *obj)
{
  if (!obj)
    return;
  // The set functions leave sphere and bounds alone, so these lag behind the corners until a
  // finish function gets here.
  obj3dComputeBoundSphere(&obj->mesh);
  modObjUpdateBounds(obj);
}

int faceScaleFinish()
{
  updateBounds(faceEditedObject);
  return 1;
}

int faceScaleTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!faceToolPrologue(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      // A typed factor counts from the saved corners like a dragged one. An empty answer reads as
      // 0 and draws every corner onto its face's centre.
      if (key == ZVKEY_RETURN && askNumber("Scale face", "scale factor :", "1.0", &tool.scaleAtDown)) {
        faceScaleSet(tool.scaleAtDown);
        viewInfoShow(view, NULL);
        viewRefreshViews();
      }
      break;
    case VIEW_EV_LEFT_DOWN:
      // Has to come before faceScaleBegin, which resets the factor to 1.
      tool.scaleBefore = tool.scaleFactor;
      // Every press is an undo step of its own and saves the corners afresh, so drags build on
      // each other: 1.5 followed by 2 makes three times the first size.
      faceScaleBegin();
      tool.x = x;
      tool.dragging = FACE_DRAG_SCALE;
      tool.scaleAtDown = tool.scaleFactor;
      viewInfof(view, "scale factor :\n%g", (double)tool.scaleAtDown);
      viewDraw(view);
      break;
    case VIEW_EV_DRAG:
      if (tool.dragging == FACE_DRAG_SCALE) {
        int d = x - tool.x;
        float f;
        if (d >= 0) {
          // The integer division makes steps of 3 pixels, each worth 0.05: 31 pixels to the right
          // give 10 steps, so 1 becomes 1.5.
          f = (float)(d / 3) * 0.05f + tool.scaleAtDown;
        } else {
          // Stops the shrinking just short of zero. From a base of 1, -149 / 3 is -49 steps of
          // 0.02, which leaves 0.02; -150 would give exactly 0 and flatten the face to a point.
          if (d <= -150)
            d = -149;
          f = (float)(d / 3) * 0.02f + tool.scaleAtDown;
        }
        faceScaleSet(f);
        viewInfof(view, "scale factor :\n%g", (double)f);
        viewRefreshViews();
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (tool.dragging == FACE_DRAG_SCALE) {
        tool.dragging = FACE_DRAG_NONE;
        viewRefreshViews();
      }
      break;
  }
  return 1;
}

// ---- rotate (40) ----

void getFaceRotateAngles(int *first, int *second, int *third)
{
  *first = tool.angles[0];
  *second = tool.angles[1];
  *third = tool.angles[2];
}

// Starts a turn of one face: the other records are freed, the undo step is taken, the angles go to
// zero and the corners and rotation frame are noted for faceRotateSet.
void faceRotateBegin()
{
  selectionDef *s = keepFirstRecord();
  if (!s)
    return;
  undo("Rotate Face");
  logPrint("face: rotate faces");
  tool.angles[0] = tool.angles[1] = tool.angles[2] = 0;
  // Centre and axes keep their former values here; that does no harm, since faceRotateSet passes
  // over the same unusable record.
  if (!recordUsable(s) || s->face->nbPoints < 1)
    return;
  const obj3dDef *mesh = &s->object->mesh;
  saveCorners(s);
  vec3dDef c = savedCentre(mesh, s->face);
  tool.centre = c;
  vec3dDef corner = obj3dSavedPosition(mesh, s->face->vertexIndexes[0]);
  // The first axis runs from the centre to corner 0, the second is square to it and to the normal,
  // and the third is the normal itself.
  vec3dSub(&tool.axes[0], &corner, &c);
  vec3dNormalize(&tool.axes[0]);
  vec3dCross(&tool.axes[1], &tool.axes[0], &s->face->norm);
  tool.axes[2] = s->face->norm;
}

// Brings an angle into 0 to 359 for the matrix call: -45 becomes 315, 360 becomes 0 and 725
// becomes 5.
static int degrees360(int a)
{
  while (a < 0)
    a += 360;
  while (a > 359)
    a -= 360;
  return a;
}

// Turns the face to the given angles in degrees, counted from the saved corners and not from where
// the last call left them. The angles are stored unwrapped, so a tool can go on adding to them.
void faceRotateSet(int first, int second, int third)
{
  tool.angles[0] = first;
  tool.angles[1] = second;
  tool.angles[2] = third;
  // M = T(centre) R3 R2 R1 T(-centre): the first rotation acts first.
  mat3dDef m, r, t;
  mat3dIdentity(&m);
  // The matrix keeps its translation in elements 3, 7 and 11. This first one moves the centre to
  // the origin, so the turns go about the face's own middle.
  m.m[3] = -tool.centre.x, m.m[7] = -tool.centre.y, m.m[11] = -tool.centre.z;
  const int angle[3] = {degrees360(first), degrees360(second), degrees360(third)};
  for (int a = 0; a < 3; a++) {
    mat3dFromAxisAngle(&tool.axes[a], angle[a], &r);
    // The product goes to t and is then copied, so mat3dMul never writes over a matrix it is still
    // reading.
    mat3dMul(&t, &m, &r);
    m = t;
  }
  mat3dIdentity(&r);
  r.m[3] = tool.centre.x, r.m[7] = tool.centre.y, r.m[11] = tool.centre.z;
  mat3dMul(&t, &m, &r);
  m = t;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!recordUsable(s))
      continue;
    toMesh(s->object);
    obj3dDef *mesh = &s->object->mesh;
    for (int k = 0; k < s->face->nbPoints; k++) {
      int vi = s->face->vertexIndexes[k];
      if (vi < 0 || vi >= mesh->nbVertices)
        continue;
      // Starting from the saved position keeps rounding errors from piling up over a long drag.
      vec3dDef p = obj3dSavedPosition(mesh, vi), q;
      vec3dTransform(&q, &p, &m);
      mesh->vertices[vi].x = q.x, mesh->vertices[vi].y = q.y, mesh->vertices[vi].z = q.z;
    }
    // Also renews the face's normal; the rotation axes are copies taken at the begin and do not
    // follow it.
    face3dComputePlane(mesh, s->face);
  }
}

int faceRotateFinish()
{
  // Takes the object from the selection, where faceScaleFinish relies on faceEditedObject; with no
  // object updateBounds does nothing.
  modObjDef *obj = selectionFirstObject(&modDoc);
  updateBounds(obj);
  return 1;
}

static int clamp45(int a) { return a < -45 ? -45 : a > 45 ? 45 : a; }

int faceRotateTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!faceToolPrologue(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN) {
        viewDraw(view);
        viewInfoShow(view, NULL);
      }
      break;
    case VIEW_EV_LEFT_DOWN:
      tool.dragging = FACE_DRAG_ROTATE;
      tool.x = x;
      tool.y = y;
      // The drag adds to these, so turns carry on from press to press, and cancelDrag puts them
      // back.
      memcpy(tool.anglesAtDown, tool.angles, sizeof tool.angles);
      // No undo step is taken at the press, so this copy is what a cancelled turn goes back to.
      vtxPressKeep(selectionFirstObject(&modDoc));
      viewDraw(view);
      break;
    case VIEW_EV_DRAG:
      if (tool.dragging == FACE_DRAG_ROTATE) {
        // Five pixels make one degree, and one drag turns at most 45 degrees each way, reached at
        // 225 pixels. A larger turn takes several drags.
        int a = clamp45((x - tool.x) / 5), b = clamp45((y - tool.y) / 5);
        // With a first angle of 30 at the press, a move of 50 pixels to the right gives 10 + 30 =
        // 40. Dragging never changes the third angle.
        faceRotateSet(a + tool.anglesAtDown[0], b + tool.anglesAtDown[1], tool.anglesAtDown[2]);
        viewInfof(view, "rotate face :\nteta1=%d\nteta2=%d", tool.angles[0], tool.angles[1]);
        viewRefreshAll();
      }
      break;
    case VIEW_EV_LEFT_UP:
      vtxPressForget();
      if (tool.dragging == FACE_DRAG_ROTATE) {
        tool.dragging = FACE_DRAG_NONE;
        viewRefreshAll();
      }
      break;
  }
  return 1;
}

// ---- small faces (42) ----

int faceSmallTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!faceToolPrologue(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      tool.x = x;
      tool.dragging = FACE_DRAG_SMALL;
      // Read from the panel at each press, so a drag starts from the value shown there.
      tool.smallAtDown = smallFacePanelValue();
      vtxPressKeep(selectionFirstObject(&modDoc));
      viewInfof(view, "Small Face :\n%g %%", (double)tool.smallAtDown);
      viewDraw(view);
      break;
    case VIEW_EV_DRAG:
      if (tool.dragging == FACE_DRAG_SMALL) {
        // Three pixels make a step of 0.25: from 50, a move of 60 pixels to the right gives 20
        // steps and so 55. No limit is applied here.
        float v = (float)((x - tool.x) / 3) * 0.25f + tool.smallAtDown;
        faceSmallSet(v);
        smallFacePanelShow(v);
        viewInfof(view, "Small Face :\n%g %%", (double)v);
        viewRefreshViews();
      }
      break;
    case VIEW_EV_LEFT_UP:
      vtxPressForget();
      if (tool.dragging == FACE_DRAG_SMALL) {
        tool.dragging = FACE_DRAG_NONE;
        viewRefreshViews();
      }
      break;
  }
  return 1;
}

// ---- new face (43) ----

static graphObjDef newFacePopup;

graphObjDef *newFacePopupMenu() { return &newFacePopup; }

graphObjDef *facePopupStart(graphObjDef *view, const char *viewLabel)
{
  return modePopupStart(&newFacePopup, view, viewLabel);
}

void openNewFacePopup(graphObjDef *view, int x, int y)
{
  // One popup serves all the views, so it is set up again for the view at hand before its own
  // items are added.
  if (!view || !facePopupStart(view, "View"))
    return;
  menuAddItem(&newFacePopup, "Ok", MENU_PLAIN, [](graphObjDef *) { return faceNewOk(); });
  menuAddItem(&newFacePopup, "Cancel", MENU_PLAIN, [](graphObjDef *) { return faceNewCancel(); });
  modePopupOpen(&newFacePopup, view, x, y);
}

// The object the new face is built on.
modObjDef *faceNewObject;

modObjDef *faceNewTarget()
{
  // The pointer may outlive its object, so it is looked up in the document's list by address
  // before anyone reads through it.
  return faceNewObject && listContains(&modDoc.objects, faceNewObject) ? faceNewObject : NULL;
}

int faceNewTool(int event, int x, int y, int key, graphObjDef *view)
{
  // The shared prologue is not used here: it spends every event while the selection is empty, and
  // the first vertex could then never be picked.
  if (view->window)
    selectWindow(*view->window);
  if (event == VIEW_EV_RIGHT_DOWN) {
    openNewFacePopup(view, x, y);
    return 1;
  }
  if (event == VIEW_EV_KEY) {
    if (key == ZVKEY_RETURN)
      faceNewOk();
    else if (key == ZVKEY_ESCAPE)
      faceNewCancel();
    return 1;
  }
  modObjDef *obj = faceNewTarget();
  if (event != VIEW_EV_LEFT_DOWN || !obj)
    return 1;
  obj3dDef *mesh = &obj->mesh;
  int box = viewSelBoxSize();
  float focal = viewDrawFocal(view);
  int best = -1;
  float bestDepth = 0.0f;
  for (int i = 0; i < mesh->nbVertices; i++) {
    point3dDef p = point3dOfVertex(mesh->vertices[i]);
    viewProjectPoint(view, &p, focal);
    int px, py;
    viewPointPixel(view, &p, &px, &py);
    // A vertex counts as hit within a square reaching box pixels to each side of the pointer.
    if (abs(px - x) > box || abs(py - y) > box)
      continue;
    // The first hit is taken as it is; a later one must lie in front of the eye and nearer, so
    // depths 7 and then 4 choose the second.
    if (best < 0 || (p.eye.z > 0.0f && p.eye.z < bestDepth)) {
      best = i;
      bestDepth = p.eye.z;
    }
  }
  if (best < 0)
    return 1;
  selectionDef *named = NULL;
  for (listDef *l = modDoc.selection; l && !named; l = l->next)
    if (((selectionDef *)l->item)->index == best)
      named = (selectionDef *)l->item;
  if (!named) {
    selectionDef *s = selectionNew(obj);
    if (s) {
      // A record of this tool names a vertex by index and has no face.
      s->face = NULL;
      s->index = best;
      listAdd(&modDoc.selection, s);
      logPrintInt("vertex: add vertex nu %d to seleted list", best);
    }
  } else if (listCount(modDoc.selection) >= 2) {
    // Removal needs at least two records, so clicking the last remaining vertex leaves it selected
    // and the list never becomes empty here.
    logPrintInt("vertex: remove vertex nu %d from selected list", best);
    listRemove(&modDoc.selection, named);
    selectionFree(named);
  }
  viewRefreshAll();
  const vertex3dDef &p = mesh->vertices[best];
  viewInfof(view, "vertex :\nx=%g\ny=%g\nz=%g", (double)p.x, (double)p.y, (double)p.z);
  return 1;
}

void drawNewFace(graphObjDef *view)
{
  int count = listCount(modDoc.selection);
  selectionDef *first = selectionFirst(&modDoc);
  // Two records are needed before anything is drawn; the count test also ensures that first is not
  // NULL when it is read.
  if (count < 2 || !first->object)
    return;
  const obj3dDef *mesh = &first->object->mesh;
  setColor(viewColors.selectedPartColor);
  std::vector<int> px, py;
  long sx = 0, sy = 0;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const vec3dDef *e = obj3dVertexEye(mesh, ((selectionDef *)l->item)->index);
    // A vertex without an eye position still adds a zero, so that px and py keep step with the
    // list.
    px.push_back(e ? viewTrunc(e->x) : 0);
    py.push_back(e ? viewTrunc(e->y) : 0);
    sx += px.back();
    sy += py.back();
  }
  int cx = (int)(sx / count), cy = (int)(sy / count);
  for (int k = 0; k < count; k++) {
    char label[16];
    // Numbers run backwards along the list: with four records the first gets 4 and the last gets
    // 1.
    snprintf(label, sizeof label, "%d", count - k);
    int w, h;
    stringExtent(label, &w, &h);
    // Pushes the label away from the middle of the points by its own size. With the middle at 100
    // and a label 8 wide, a point at 80 is labelled at 72 and one at 120 at 128.
    int x = px[k] < cx ? px[k] - w : px[k] > cx ? px[k] + w : px[k];
    int y = py[k] < cy ? py[k] - h : py[k] > cy ? py[k] + h : py[k];
    drawString(label, x, y);
  }
  (void)view;
}

// ---- the face-selection sub-mode (800, 801) and tool 1280 ----

// The view's window current; 1 when the event was the right press that
// opens the sub-mode popup.
static int selFacePrologue(int event, int x, int y, graphObjDef *view)
{
  if (view->window)
    selectWindow(*view->window);
  if (event != VIEW_EV_RIGHT_DOWN)
    return 0;
  faceOpenSelFacePopup(view, x, y);
  return 1;
}

int selFaceTool(int event, int x, int y, int, graphObjDef *view)
{
  // The prologue is called first, so the right press opens the popup even when nothing is
  // selected.
  if (selFacePrologue(event, x, y, view) || !modDoc.selection || event != VIEW_EV_LEFT_DOWN)
    return 1;
  modObjDef *obj = selectionFirstObject(&modDoc);
  int i = facePick(view, x, y);
  if (!obj || i < 0)
    return 1;
  face3dDef *face = &obj->mesh.faces[i];
  // Walks the links and not the nodes, so the first record is unhooked in the same way as a later
  // one. A click here toggles the face without Shift.
  for (listDef **l = &modDoc.selection; *l; l = &(*l)->next) {
    selectionDef *s = (selectionDef *)(*l)->item;
    if (s->object == obj && s->face == face) {
      logPrintInt("face: remocve face nu %d to selection list", i);
      listDef *gone = *l;
      *l = gone->next;
      // Cut off from the rest, or listFreeWith would free all the records behind it too.
      gone->next = NULL;
      listFreeWith(&gone, selectionFreeItem);
      return viewRefreshAll();
    }
  }
  logPrintInt("face: add face nu %d to selection list", i);
  selectionDef *s = selectionNew(obj);
  if (s) {
    s->face = face;
    listAdd(&modDoc.selection, s);
  }
  return viewRefreshAll();
}

int selFaceRectTool(int event, int x, int y, int key, graphObjDef *view)
{
  // Catches the right press before faceLassoTool sees it, whose own prologue would open the face
  // popup instead of the sub-mode's.
  if (selFacePrologue(event, x, y, view))
    return 1;
  return faceLassoTool(event, x, y, key, view);
}

int selFacePopupTool(int event, int x, int y, int, graphObjDef *view)
{
  // This tool answers the release of the right button, where the other tools here open their
  // popups on the press.
  if (event == VIEW_EV_RIGHT_UP)
    openViewPopup(view, x, y);
  return 1;
}

// ---- installation ----

void faceToolsInstall()
{
  // The two ids are the ends of a range, so each handler here is bound to a single tool.
  viewSetToolHandler(TOOL_FACE_SELECT, TOOL_FACE_SELECT, faceSelectTool);
  viewSetToolHandler(TOOL_FACE_EXTRUDE, TOOL_FACE_EXTRUDE, faceExtrudeTool);
  viewSetToolHandler(TOOL_FACE_SCALE, TOOL_FACE_SCALE, faceScaleTool);
  viewSetToolHandler(TOOL_FACE_ROTATE, TOOL_FACE_ROTATE, faceRotateTool);
  viewSetToolHandler(TOOL_FACE_LASSO, TOOL_FACE_LASSO, faceLassoTool);
  viewSetToolHandler(TOOL_FACE_SMALL, TOOL_FACE_SMALL, faceSmallTool);
  viewSetToolHandler(TOOL_FACE_NEW, TOOL_FACE_NEW, faceNewTool);
  viewSetToolHandler(TOOL_SEL_FACES, TOOL_SEL_FACES, selFaceTool);
  viewSetToolHandler(TOOL_SEL_FACES_2, TOOL_SEL_FACES_2, selFaceRectTool);
  viewSetToolHandler(TOOL_MODIFIER_SCRIPT, TOOL_MODIFIER_SCRIPT, selFacePopupTool);
  viewSetOverlay(OVERLAY_NEW_FACE, drawNewFace);
}

void faceCommandsReset();

void faceToolsReset()
{
  // The popup is closed and its items are cleared while its fields still hold them; the memset
  // afterwards wipes those pointers.
  if (newFacePopup.menu.isOpen && newFacePopup.window)
    popupMenuClose(&newFacePopup);
  menuClearItems(&newFacePopup);
  memset((void *)&newFacePopup, 0, sizeof newFacePopup);
  // A fresh state also ends any drag under way, without putting the object back as cancelDrag
  // would.
  tool = faceToolStateDef();
  faceNewObject = NULL;
  faceToolHooks = {};
  faceCommandsReset();
  faceExtrudeReset();
}
