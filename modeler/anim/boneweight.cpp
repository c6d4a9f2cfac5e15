// Vertex weighting: the rectangle selection of tool TOOL_BONE_VERTEX_RECT
// and the "bone weighting" table.
#include "boneweight.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "actlog.h"
#include "animint.h"
#include "boneint.h"
#include "celltab.h"
#include "draw.h"
#include "render3d.h"
#include "wingraph.h"
#include "zvmem.h"

// Corners in pixels. Drag and release do nothing while pressed is 0, so an event whose press went
// elsewhere cannot select.
static struct {
  int pressed;
  int pressX, pressY, lastX, lastY;
} rect;

void boneWeightReset() { rect = {}; }

// The point under a pixel on the plane through the origin facing the view.
static vec3dDef pointUnder(graphObjDef *view, int x, int y)
{
  // The third row of the view matrix is the view's depth axis in world space. The other plane
  // fields stay zero, which puts the plane through the origin.
  const float *m = viewOf(view)->matrix.m;
  plane3dDef plane = {};
  plane.normal.x = m[8];
  plane.normal.y = m[9];
  plane.normal.z = m[10];
  point3dDef p = {};
  viewUnprojectOnPlane(view, x, y, &plane, &p);
  return vec3dDef{p.x, p.y, p.z};
}

// XOR drawing undoes itself: a second call with the same corners removes the outline. A drag
// therefore calls this once before and once after moving the last corner.
static void xorRectangle()
{
  drawXorLine(rect.pressX, rect.pressY, rect.lastX, rect.pressY);
  drawXorLine(rect.lastX, rect.pressY, rect.lastX, rect.lastY);
  drawXorLine(rect.lastX, rect.lastY, rect.pressX, rect.lastY);
  drawXorLine(rect.pressX, rect.lastY, rect.pressX, rect.pressY);
}

// The points p with n·p > d are inside. Only the sign of the result is used, so n need not have
// unit length.
struct halfSpaceDef {
  vec3dDef n;
  float d;
};

// With n = (1, 0, 0) and d = 2, a point at x = 5 gives 3 (inside) and one at x = 1 gives -1
// (outside).
static float side(const halfSpaceDef &h, const vec3dDef &p) { return vec3dDot(&h.n, &p) - h.d; }

static halfSpaceDef through(const vec3dDef &n, const vec3dDef &p) { return {n, vec3dDot(&n, &p)}; }

static vec3dDef neg(vec3dDef v)
{
  vec3dNeg(&v);
  return v;
}

// The four planes bounding the rectangle of corners a and b (centre mid),
// each with mid on its positive side.  0 when a perspective rectangle is
// too thin to make one.
static int rectanglePlanes(graphObjDef *view, const vec3dDef &a, const vec3dDef &b, const vec3dDef &mid,
                           halfSpaceDef planes[4])
{
  viewDef *v = viewOf(view);
  const float *m = v->matrix.m;
  vec3dDef X = {m[0], m[1], m[2]}, Y = {m[4], m[5], m[6]};
  // Parallel rays make the sides plain slabs along the view's axes, and an axis is turned when the
  // drag ran against it. With X = (1, 0, 0), a.x = 5 and b.x = 1, mid.x is 3 and the test gives
  // -2, so X becomes (-1, 0, 0); the two X planes then keep 1 < x < 5.
  if (v->orthographic) {
    if (side(through(X, a), mid) < 0)
      vec3dNeg(&X);
    if (side(through(neg(Y), a), mid) < 0)
      vec3dNeg(&Y);
    planes[0] = through(X, a);
    planes[1] = through(neg(Y), a);
    planes[2] = through(neg(X), b);
    planes[3] = through(Y, b);
    return 1;
  }
  // The translation column of the inverted view matrix is the eye's position in world space, the
  // point shared by the four side planes.
  mat3dDef inv = v->matrix;
  mat3dInvertRigid(&inv);
  vec3dDef eye = {inv.m[3], inv.m[7], inv.m[11]}, d, U = X, V = Y;
  vec3dSub(&d, &b, &a);
  // U and V are the parts of the diagonal along the view's axes, so a + U and a + V are the two
  // corners not given. Each pair in ends is one edge of the rectangle, and with the eye it gives
  // the three points of a plane.
  vec3dScale(&U, vec3dDot(&X, &d));
  vec3dScale(&V, vec3dDot(&Y, &d));
  vec3dDef ends[4][2] = {{a, a}, {a, a}, {b, b}, {b, b}};
  vec3dAdd(&ends[0][1], &a, &V);
  vec3dAdd(&ends[1][1], &a, &U);
  vec3dSub(&ends[2][1], &b, &U);
  vec3dSub(&ends[3][1], &b, &V);
  for (int i = 0; i < 4; i++) {
    plane3dDef p;
    // With no width or no height the two ends of an edge coincide and no plane is defined; the
    // caller then selects nothing.
    if (!plane3dFromPoints(&eye, &ends[i][0], &ends[i][1], &p))
      return 0;
    planes[i] = {vec3dDef{p.normal.x, p.normal.y, p.normal.z}, p.D};
    // Which way the normal points depends on the drag's direction. Negating n and d together keeps
    // the same plane and swaps its sides.
    if (side(planes[i], mid) < 0)
      planes[i] = {neg(planes[i].n), -planes[i].d};
  }
  return 1;
}

// Marks the vertices of the faces the view sees (the mesh projected for it).
static std::vector<char> visibleVertices(graphObjDef *view, obj3dDef *mesh)
{
  viewDef *v = viewOf(view);
  std::vector<char> seen((size_t)mesh->nbVertices, 0);
  // The mesh has to be brought to eye space and projected for this very view before the loop,
  // because the face tests below work on that result.
  obj3dToEye(mesh, &v->matrix);
  if (v->orthographic) {
    obj3dProjectOrtho(mesh, viewLight(v->doc));
  } else {
    render3dSetFocal(viewDrawFocal(view));
    obj3dProjectPerspective(mesh, viewLight(v->doc));
  }
  for (int f = 0; f < mesh->nbFaces; f++) {
    const face3dDef *face = &mesh->faces[f];
    if (face3dHidden(face) || !face3dVisible(mesh, face))
      continue;
    for (int k = 0; k < face->nbPoints; k++) {
      // One seen face is enough to mark a shared vertex. A vertex belonging to no face stays 0, so
      // it can be selected in VIEW_WIRE_ALL alone.
      int i = face->vertexIndexes[k];
      if (i >= 0 && i < mesh->nbVertices)
        seen[(size_t)i] = 1;
    }
  }
  return seen;
}

// A record of the selection naming a vertex of obj's mesh.
static int namesVertex(const selectionDef *s, const modObjDef *obj)
{
  // Callers index arrays of nbVertices elements with s->index straight after this test, so the
  // range check belongs to it.
  return s->object == obj && !s->bone && s->index >= 0 && s->index < obj->mesh.nbVertices;
}

static void selectInside(graphObjDef *view, const vec3dDef &a, const vec3dDef &b)
{
  modObjDef *obj = modDoc.animObject;
  if (!obj)
    return;
  vec3dDef mid;
  vec3dAdd(&mid, &a, &b);
  vec3dScale(&mid, 0.5f);
  halfSpaceDef planes[4];
  if (!rectanglePlanes(view, a, b, mid, planes))
    return;
  obj3dDef *mesh = &obj->mesh;
  std::vector<int> inside;
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef p = {mesh->vertices[i].x, mesh->vertices[i].y, mesh->vertices[i].z};
    int in = 1;
    // The comparison is strict: a vertex exactly on an edge is left out, and a rectangle without
    // area holds nothing.
    for (const halfSpaceDef &h : planes)
      in = in && side(h, p) > 0;
    if (in)
      inside.push_back(i);
  }
  if (viewOf(view)->drawMode != VIEW_WIRE_ALL && !inside.empty()) {
    std::vector<char> seen = visibleVertices(view, mesh);
    std::vector<int> kept;
    for (int i : inside)
      if (seen[(size_t)i])
        kept.push_back(i);
    inside.swap(kept);
  }
  // Returning before the clear means that a rectangle round nothing leaves the old selection as it
  // was, with or without Shift.
  if (inside.empty())
    return;
  if (!boneShiftHeld())
    selectionClear(&modDoc);
  // Built after the clear, so it marks the vertices kept by Shift; those get no second record.
  std::vector<char> named((size_t)mesh->nbVertices, 0);
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    if (namesVertex(s, obj))
      named[(size_t)s->index] = 1;
  }
  listDef *added = NULL;
  for (int i : inside) {
    if (named[(size_t)i])
      continue;
    selectionDef *s = selectionNew(obj);
    if (!s)
      break;
    s->index = i;
    listAdd(&added, s);
  }
  // Turned round once before joining, so the new records follow the existing ones in vertex order.
  // If a record could not be made, those collected so far are still added.
  listReverse(&added);
  listConcat(&modDoc.selection, added);
}

int boneVertexRectTool(int event, int x, int y, int, graphObjDef *view)
{
  if (view->window)
    selectWindow(*view->window);
  if (event == VIEW_EV_RIGHT_UP) {
    openViewPopup(view, x, y);
    return 1;
  }
  setColor(215);
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      rect.pressed = 1;
      rect.pressX = rect.lastX = x;
      rect.pressY = rect.lastY = y;
      vec3dDef a = pointUnder(view, x, y);
      boneRefreshAll();
      viewInfof(view, "from :\nx=%g\ny=%g\nz=%g", a.x, a.y, a.z);
      break;
    }
    case VIEW_EV_DRAG: {
      if (!rect.pressed)
        break;
      xorRectangle();
      rect.lastX = x;
      rect.lastY = y;
      xorRectangle();
      vec3dDef p = pointUnder(view, x, y);
      viewInfof(view, "to :\nx=%g\ny=%g\nz=%g", p.x, p.y, p.z);
      break;
    }
    case VIEW_EV_LEFT_UP: {
      if (!rect.pressed)
        break;
      rect.pressed = 0;
      logPrint("vertex: rectangle vertex selection");
      // The rectangle ends at the last drag position; the release's own x and y are not used. A
      // click without a drag has equal corners, so it selects nothing and clears nothing.
      vec3dDef a = pointUnder(view, rect.pressX, rect.pressY), b = pointUnder(view, rect.lastX, rect.lastY);
      selectInside(view, a, b);
      boneRefreshAll();
      viewInfof(view, "nb vertices :\n%d", listCount(modDoc.selection));
      break;
    }
    default: break;
  }
  return 1;
}

// ---- commands ------------------------------------------------------------------------------

static int backToBones()
{
  modDoc.toolId = TOOL_BONE_SELECT;
  modDoc.selKind = SEL_BONE_WEIGHT;
  viewRebuildToolboxes();
  return 1;
}

int boneVertex()
{
  modDoc.toolId = TOOL_BONE_VERTEX_RECT;
  viewRebuildToolboxes();
  return 1;
}

int boneWeightSelect() { return boneVertex(); }

int boneWeightCancel() { return backToBones(); }

// Gives weight w to every selected vertex of the bone, appending the ones
// it does not hold (t of the count selected it holds already).
static void weightSelected(boneDef *bone, const std::vector<int> &sel, const std::vector<char> &inSel,
                           int held, float w)
{
  // held must come from this bone's list as it is now. For a bone of 10 vertices, 5 selected and 2
  // of them held, extra is 3 and the new arrays take 13 entries.
  int extra = (int)sel.size() - held;
  if (extra > 0) {
    int n = bone->nbVertices + extra;
    int *idx = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
    float *wt = (float *)memAlloc((int64_t)n * (int64_t)sizeof(float));
    // The bone is not touched until both arrays exist, so a failed allocation leaves its old
    // vertices and weights in place.
    if (!idx || !wt) {
      memFree(idx);
      memFree(wt);
      return;
    }
    if (bone->nbVertices > 0) {
      memcpy(idx, bone->vertexIndexes, sizeof(int) * (size_t)bone->nbVertices);
      memcpy(wt, bone->weights, sizeof(float) * (size_t)bone->nbVertices);
    }
    std::vector<char> has(inSel.size(), 0);
    for (int k = 0; k < bone->nbVertices; k++)
      if (bone->vertexIndexes[k] >= 0 && bone->vertexIndexes[k] < (int)has.size())
        has[(size_t)bone->vertexIndexes[k]] = 1;
    int k = bone->nbVertices;
    // New entries start at 0; the loop at the end gives w to old and new ones alike.
    for (int v : sel)
      if (!has[(size_t)v])
        idx[k] = v, wt[k++] = 0.0f;
    memFree(bone->vertexIndexes);
    memFree(bone->weights);
    bone->vertexIndexes = idx;
    bone->weights = wt;
    bone->nbVertices = k;
  }
  for (int k = 0; k < bone->nbVertices; k++) {
    int v = bone->vertexIndexes[k];
    if (v >= 0 && v < (int)inSel.size() && inSel[(size_t)v])
      bone->weights[k] = w;
  }
}

// Takes the selected vertices out of the bone, the others keeping their order.
static void dropSelected(boneDef *bone, const std::vector<char> &inSel)
{
  // k never runs ahead of i, so the arrays can be packed in place. Vertices 4, 7, 9 with 7
  // selected become 4, 9 and nbVertices 2; the allocation keeps its size.
  int k = 0;
  for (int i = 0; i < bone->nbVertices; i++) {
    int v = bone->vertexIndexes[i];
    if (v >= 0 && v < (int)inSel.size() && inSel[(size_t)v])
      continue;
    bone->vertexIndexes[k] = v;
    bone->weights[k++] = bone->weights[i];
  }
  bone->nbVertices = k;
}

int boneWeightOk()
{
  modObjDef *obj = modDoc.animObject;
  boneDef *root = obj ? obj->skeleton : NULL;
  if (!root)
    return backToBones();
  // The selected vertices, each once; records outside the mesh are passed over.
  std::vector<char> inSel((size_t)obj->mesh.nbVertices, 0);
  std::vector<int> sel;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    if (namesVertex(s, obj) && !inSel[(size_t)s->index]) {
      inSel[(size_t)s->index] = 1;
      sel.push_back(s->index);
    }
  }
  // Row numbers are positions in this list. The same list is walked to fill the table and to read
  // it back, so it must stay unchanged until both are done.
  listDef *bones = boneTreeList(root);
  int n = listCount(bones);
  cellTableDef *table = cellTableNew(n, 2, 80, lineHeight);
  if (!table) {
    listFree(&bones);
    return backToBones();
  }
  std::vector<int> held((size_t)n, 0);
  int row = 0;
  for (listDef *l = bones; l; l = l->next, row++) {
    const boneDef *b = (const boneDef *)l->item;
    float sum = 0;
    for (int k = 0; k < b->nbVertices; k++) {
      int v = b->vertexIndexes[k];
      if (v >= 0 && v < obj->mesh.nbVertices && inSel[(size_t)v]) {
        sum += b->weights[k];
        held[(size_t)row]++;
      }
    }
    char mean[32];
    // The mean covers the selected vertices the bone holds, not the whole selection: weights 0.2
    // and 0.6 among four selected vertices show 0.4. A bone holding none shows 0.
    snprintf(mean, sizeof mean, "%g", held[(size_t)row] ? sum / (float)held[(size_t)row] : 0.0f);
    tableCellDef *name = cellTableCell(table, 0, row), *value = cellTableCell(table, 1, row);
    name->text = memStrdup(b->name ? b->name : "");
    name->editable = 0;
    value->text = memStrdup(mean);
  }
  if (cellTableDialog("bone weighting", 80 * 2 + 10, lineHeight * n + 10, table)) {
    row = 0;
    for (listDef *l = bones; l; l = l->next, row++) {
      boneDef *b = (boneDef *)l->item;
      const char *text = cellTableCell(table, 1, row)->text;
      float w = animTextFloat(text);
      // Rows are applied whether or not they were edited. A row left at 0.4 sets every selected
      // vertex of that bone to 0.4, including those it did not hold before; a 0 on a bone that
      // holds none of them changes nothing.
      if (w != 0.0f)
        weightSelected(b, sel, inSel, held[(size_t)row], w);
      else if (held[(size_t)row] > 0)
        dropSelected(b, inSel);
    }
    // Emptied on Ok only; leaving the dialog otherwise keeps the vertices selected for another
    // try.
    selectionClear(&modDoc);
  }
  cellTableFree(table);
  listFree(&bones);
  return backToBones();
}
