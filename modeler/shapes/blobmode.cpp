// The blob mode's commands and files (see blobmode.h).
#include "blobmode.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "actlog.h"
#include "blob.h"
#include "blobfile.h"
#include "chunk.h"
#include "curve3d.h"
#include "filesel.h"
#include "inputdlg.h"
#include "list.h"
#include "moddoc.h"
#include "modprim.h"
#include "msgdlg.h"
#include "obj3d.h"
#include "objgen.h"
#include "paths.h"
#include "shape2d.h"
#include "shapeface.h"
#include "shapegen.h"
#include "shapeint.h"
#include "toolid.h"
#include "view.h"
#include "zvmem.h"

int blobUndo(const char *message)
{
  return viewUndoRecord(UNDO_BLOB, message, TOOL_BLOB_SELECT);
}

static void freePreview()
{
  obj3dFree(modDoc.blobPreviewMesh);
  modDoc.blobPreviewMesh = NULL;
}

void blobPreviewRefresh()
{
  if (!modDoc.blobPreviewOn)
    return;
  freePreview();
  if (modDoc.blob)
    modDoc.blobPreviewMesh = blobPolygonizePreview(modDoc.blob, modDoc.blobPreviewStep);
}

// ---- selection -------------------------------------------------------------------------------------

blobCompDef *blobComponentAt(int index)
{
  const blobDef *b = modDoc.blob;
  return b && index >= 0 && index < b->count ? b->components[index] : NULL;
}

int blobSelectionCount()
{
  return listCount(modDoc.selection);
}

int blobIsSelected(int index)
{
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (((const selectionDef *)l->item)->index == index)
      return 1;
  return 0;
}

void blobSelectAdd(int index)
{
  selectionDef *s = selectionNew(NULL);
  if (!s)
    return;
  s->index = index;
  if (!listAppend(&modDoc.selection, s))
    selectionFree(s);
}

void blobSelectOnly(int index)
{
  selectionClear(&modDoc);
  blobSelectAdd(index);
}

int blobSingleSelected()
{
  if (listCount(modDoc.selection) != 1)
    return -1;
  int index = ((const selectionDef *)modDoc.selection->item)->index;
  return blobComponentAt(index) ? index : -1;
}

int blobComponentKind()
{
  const blobCompDef *c = blobComponentAt(blobSingleSelected());
  return c ? c->kind : -1;
}

// ---- tool choices ----------------------------------------------------------------------------------

int blobSelect() { return viewSetTool(TOOL_BLOB_SELECT); }
int blobMove() { return viewSetTool(TOOL_BLOB_MOVE); }
int blobRotate() { return viewSetTool(TOOL_BLOB_ROTATE); }
int blobScale() { return viewSetTool(TOOL_BLOB_SCALE); }
int blobSphere() { return viewSetTool(TOOL_BLOB_SPHERE); }
int blobEllipse() { return viewSetTool(TOOL_BLOB_ELLIPSE); }
int blobDup() { return viewSetTool(TOOL_BLOB_DUP); }

// ---- commands --------------------------------------------------------------------------------------

// ---- spline and face components in the curve and shape editors ------------------------------------
//
// The editors work on their own copy (modDoc.curve3d, modDoc.shapeSet) that
// Proceed hands to the component: the component never shares its curve or
// shapes with the editor, so the editor's undo, which replaces its copy,
// cannot free them.  The point hooks keep the spline's radii in step with
// the editor's curve meanwhile.

namespace {

// The component lent to an editor: while an existing one is edited, the
// unedited original is set apart (owned here) and a copy takes its place.
struct blobBorrowDef {
  blobCompDef *original;
  int index;
};
blobBorrowDef borrow = {NULL, -1};

// The index of the component the hook's context names; -1 when it is no
// longer in the blob.
int contextIndex(const void *context)
{
  for (int i = 0; modDoc.blob && context && i < modDoc.blob->count; i++)
    if (modDoc.blob->components[i] == context)
      return i;
  return -1;
}

blobSplineDef *contextSpline(void *context)
{
  blobCompDef *c = blobComponentAt(contextIndex(context));
  return c && c->kind == BLOB_SPLINE ? (blobSplineDef *)c : NULL;
}

// On-curve points of the editor's curve before point index, as the
// component's radii count them.
int editedAnchorsBefore(const blobSplineDef *s, int index)
{
  blobSplineDef view = *s;
  view.curve = modDoc.curve3d;
  return blobSplineFlaggedBefore(&view, index);
}

// The radii become count entries, entry k = at(k) (read before the old list
// is freed); false, nothing changed, when memory runs out.
template <typename F>
bool rebuildRadii(blobSplineDef *s, int count, F at)
{
  float *r = count > 0 ? (float *)memCalloc(count, sizeof(float)) : NULL;
  if (count > 0 && !r)
    return false;
  for (int k = 0; k < count; k++)
    r[k] = at(k);
  memFree(s->radii);
  s->radii = r;
  s->radiusCount = count;
  return true;
}

// A lent spline's on-curve points carry a tag in their spare byte naming
// their radius (and the byte they held) in this table, so radii follow their
// points through whatever the curve editor does, its undo and reversal
// included.  The component's radius list is kept in step after every hook;
// `seq` holds the tags of the anchors it was made for, so a radius the list
// holds can be written back to its tag before the curve is read again.  More
// anchors than tags: no tags, the list is kept by position alone.
struct splineTagsDef {
  bool on;                    // the radii follow the tags
  int count;                  // tags 1..count are given (kept when on turns
                              // off, so the anchors get their bytes back)
  float radius[256];
  uint8_t spare[256];
  std::vector<uint8_t> seq;
};
splineTagsDef tags;

int tagOf(const curve3dPointDef &p)
{
  return p.spare >= 1 && p.spare <= tags.count ? p.spare : 0;
}

bool giveTag(curve3dPointDef *p, float radius)
{
  if (tags.count >= 255)
    return false;
  const int t = ++tags.count;
  tags.radius[t] = radius;
  tags.spare[t] = p->spare;
  p->spare = (uint8_t)t;
  return true;
}

std::vector<uint8_t> anchorTags(const curve3dDef *c)
{
  std::vector<uint8_t> out;
  for (int i = 0; c && i < c->count; i++)
    if (c->points[i].onCurve)
      out.push_back((uint8_t)tagOf(c->points[i]));
  return out;
}

// Every anchor of the lent curve gets its radius's tag.
void tagLent(const blobSplineDef *s, curve3dDef *c)
{
  tags.on = blobSplineAnchorCount(s) <= 255;
  tags.count = 0;
  tags.seq.clear();
  for (int i = 0, k = 0; tags.on && i < c->count; i++)
    if (c->points[i].onCurve) {
      giveTag(&c->points[i], k < s->radiusCount && s->radii ? s->radii[k] : 10.0f);
      k++;
    }
  tags.seq = anchorTags(c);
}

// The list's radii back to their tags, then the list made anew from the
// curve's anchors; an anchor without a tag takes its predecessor's radius.
void radiiFromTags(blobSplineDef *s, const curve3dDef *c)
{
  for (size_t k = 0; k < tags.seq.size() && (int)k < s->radiusCount && s->radii; k++)
    if (tags.seq[k])
      tags.radius[tags.seq[k]] = s->radii[k];
  const std::vector<uint8_t> now = anchorTags(c);
  std::vector<float> r(now.size());
  float last = s->radiusCount > 0 && s->radii ? s->radii[0] : 10.0f;
  for (size_t k = 0; k < now.size(); k++)
    last = r[k] = now[k] ? tags.radius[now[k]] : last;
  if (rebuildRadii(s, (int)r.size(), [&](int k) { return r[(size_t)k]; }))
    tags.seq = now;
}

// The anchors get back the spare bytes they held before they were lent.
void restoreSpares(curve3dDef *c)
{
  for (int i = 0; c && i < c->count; i++)
    if (c->points[i].onCurve && tagOf(c->points[i]))
      c->points[i].spare = tags.spare[tagOf(c->points[i])];
}

void untag(curve3dDef *c)
{
  restoreSpares(c);
  tags.on = false;
  tags.count = 0;
  tags.seq.clear();
}

// The editors' copies, whatever the component did not take.
void dropEditorCurve()
{
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = NULL;
}

void dropEditorShapes()
{
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = NULL;
  modDoc.selectedShape = NULL;
}

void dropBorrowedOriginal()
{
  if (borrow.original)
    borrow.original->free(borrow.original);
  borrow = {NULL, -1};
}

void clearHooks() { modDocCurveHooksClear(&modDoc); }

// The end of every hook: back to the select tool with the component alone
// selected (none when index is -1), the preview and the views refreshed.
void endLoan(int index)
{
  borrow = {NULL, -1};
  viewSetTool(TOOL_BLOB_SELECT);
  selectionClear(&modDoc);
  if (index >= 0)
    blobSelectOnly(index);
  blobPreviewRefresh();
  viewRefreshAll();
  viewSetTool(TOOL_BLOB_SELECT);
}

// Cancel: an edited component goes back to what it was, a new one goes.
void cancelLoan(void *context)
{
  const int i = contextIndex(context);
  if (borrow.original) {
    if (i >= 0) {
      modDoc.blob->components[i]->free(modDoc.blob->components[i]);
      modDoc.blob->components[i] = borrow.original;
      borrow.original = NULL;
    }
    dropBorrowedOriginal();
  } else if (i >= 0) {
    blobRemoveComponent(modDoc.blob, i);
  }
  endLoan(-1);
}

int lendSpline(blobSplineDef *s)
{
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = curve3dCopy(s->curve);
  if (!modDoc.curve3d) {
    cancelLoan(s);
    return 1;
  }
  tagLent(s, modDoc.curve3d);
  selectionClear(&modDoc);
  modDoc.buildKind = TOOL_BLOB_SELECT;
  modDoc.curveHookContext = s;
  modDoc.curveHookPointAdded = blobSplinePointAdded;
  modDoc.curveHookPointRemoved = blobSplinePointRemoved;
  modDoc.curveHookOk = blobSplineEditOk;
  modDoc.curveHookCancel = blobSplineEditCancel;
  return viewSetTool(TOOL_CURVE3D_SELECT);
}

int lendFace(blobFaceDef *f)
{
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = f->shapes ? shapeSetCopy(f->shapes) : shapeSetNew();
  modDoc.selectedShape = NULL;
  if (!modDoc.shapeSet) {
    cancelLoan(f);
    return 1;
  }
  selectionClear(&modDoc);
  modDoc.buildKind = TOOL_BLOB_SELECT;
  modDoc.shapeFromObject = 1;  // the point tools' Proceed returns to the shapes
  clearHooks();
  modDoc.curveHookContext = f;
  modDoc.curveHookOk = blobFaceEditOk;
  modDoc.curveHookCancel = blobFaceEditCancel;
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

// The component at index is set apart and a copy takes its place, or NULL.
blobCompDef *setApart(int index)
{
  blobCompDef *c = blobComponentAt(index);
  blobCompDef *copy = c ? c->copy(c) : NULL;
  if (!copy)
    return NULL;
  dropBorrowedOriginal();
  borrow = {c, index};
  modDoc.blob->components[index] = copy;
  return copy;
}

// The face mesh of the shapes: each shape's flat mesh merged into the
// first; shapes that give none are passed over, and NULL when none gives one.
obj3dDef *faceMeshOf(const shapeSetDef *set)
{
  obj3dDef *mesh = NULL;
  for (int i = 0; set && i < set->count; i++) {
    obj3dDef *m = shape2dToObj3d(set->shapes[i], modDoc.splineRes / 2, 1.0f);
    if (!m)
      continue;
    if (!mesh) {
      mesh = m;
      continue;
    }
    obj3dMerge(mesh, m);
    obj3dFree(m);
  }
  if (mesh)
    obj3dBuildEdges(mesh, NULL);
  return mesh;
}

}  // namespace

curve3dDef *blobLentCurveUntagged(const curve3dDef *c)
{
  if (!c || modDoc.curveHookOk != blobSplineEditOk || tags.count == 0)
    return NULL;
  curve3dDef *copy = curve3dCopy(c);
  restoreSpares(copy);
  return copy;
}

void blobDropLoan()
{
  if (modDoc.curveHookOk == blobSplineEditOk || modDoc.curveHookOk == blobFaceEditOk ||
      modDoc.curveHookCancel == blobSplineEditCancel || modDoc.curveHookCancel == blobFaceEditCancel)
    clearHooks();
  dropBorrowedOriginal();
}

int blobSpline()
{
  if (!modDoc.blob)
    return viewSetTool(TOOL_BLOB_SELECT);
  blobUndo("Add Curve");
  blobCompDef *c = blobSplineNew(2.0f);
  if (!c || !blobAddComponent(modDoc.blob, c)) {
    if (c)
      c->free(c);
    return viewSetTool(TOOL_BLOB_SELECT);
  }
  dropBorrowedOriginal();
  borrow.index = modDoc.blob->count - 1;
  return lendSpline((blobSplineDef *)c);
}

int blobFace()
{
  if (!modDoc.blob)
    return viewSetTool(TOOL_BLOB_SELECT);
  blobUndo("Add Face");
  blobFaceDef *f = (blobFaceDef *)blobFaceNew(10.0f, 2.0f);
  if (f)
    f->shapes = shapeSetNew();
  if (!f || !f->shapes || !blobAddComponent(modDoc.blob, f)) {
    if (f)
      f->free(f);
    return viewSetTool(TOOL_BLOB_SELECT);
  }
  dropBorrowedOriginal();
  borrow.index = modDoc.blob->count - 1;
  return lendFace(f);
}

void blobSplineEditOk(void *context)
{
  blobSplineDef *s = contextSpline(context);
  logPrint(borrow.original ? "blob spline: end edit" : "blob spline: end add");
  if (s && modDoc.curve3d) {
    if (tags.on)
      radiiFromTags(s, modDoc.curve3d);
    untag(modDoc.curve3d);
    curve3dFree(s->curve);
    s->curve = modDoc.curve3d;
    modDoc.curve3d = NULL;
    // Without tags the editor's undo can bring back points the radii no
    // longer hold: they take the last radius.
    const int anchors = blobSplineAnchorCount(s), have = s->radiusCount;
    if (anchors > have) {
      const float last = have > 0 && s->radii ? s->radii[have - 1] : 10.0f;
      rebuildRadii(s, anchors, [&](int k) { return k < have ? s->radii[k] : last; });
    }
  }
  dropEditorCurve();
  dropBorrowedOriginal();
  endLoan(contextIndex(context));
}

void blobSplineEditCancel(void *context)
{
  logPrint(borrow.original ? "blob spline: cancel edit" : "blob spline: cancel add");
  untag(NULL);
  dropEditorCurve();
  viewUndoDropEditorSteps(UNDO_CURVE);
  cancelLoan(context);
}

void blobFaceEditOk(void *context)
{
  blobCompDef *c = blobComponentAt(contextIndex(context));
  blobFaceDef *f = c && c->kind == BLOB_FACE ? (blobFaceDef *)c : NULL;
  logPrint(borrow.original ? "blob face: end edit" : "blob face: end add");
  if (f && modDoc.shapeSet) {
    // The old mesh goes: a face whose shapes give none keeps none.
    obj3dFree(f->mesh);
    f->mesh = faceMeshOf(modDoc.shapeSet);
    // The new flat mesh takes the face's placement (none for a new face).
    if (f->mesh)
      obj3dTransform(f->mesh, &f->matrix);
    shapeSetFree(f->shapes);
    f->shapes = modDoc.shapeSet;
    modDoc.shapeSet = NULL;
  }
  dropEditorShapes();
  dropBorrowedOriginal();
  endLoan(contextIndex(context));
}

void blobFaceEditCancel(void *context)
{
  logPrint(borrow.original ? "blob face: cancel edit" : "blob face: cancel add");
  dropEditorShapes();
  viewUndoDropEditorSteps(UNDO_SHAPES);
  cancelLoan(context);
}

void blobSplinePointAdded(float t, void *context)
{
  logPrintFloat("blob spline: add point, center %g", t);
  blobSplineDef *s = contextSpline(context);
  if (!s || !(t >= 0.0f) || t >= (float)(modDoc.curve3d ? modDoc.curve3d->count : 0))
    return;
  // The new anchor follows the span's start anchor and starts with its radius.
  curve3dDef *c = modDoc.curve3d;
  if (tags.on) {
    const int start = (int)t;
    int next = start + 1;
    while (next < c->count && !c->points[next].onCurve)
      next++;
    if (c->points[start].onCurve && next < c->count) {
      radiiFromTags(s, c);
      const int k = editedAnchorsBefore(s, start);
      const float r = k >= 0 && k < s->radiusCount && s->radii ? s->radii[k] : 10.0f;
      tags.on = giveTag(&c->points[next], r);
      if (tags.on) {
        radiiFromTags(s, c);
        return;
      }
    }
  }
  const int k = editedAnchorsBefore(s, (int)t);
  if (k < 0 || k >= s->radiusCount || !s->radii)
    return;
  const float *old = s->radii;
  rebuildRadii(s, s->radiusCount + 1, [&](int j) { return j <= k ? old[j] : old[j - 1]; });
}

void blobSplinePointRemoved(int index, void *context)
{
  logPrintInt("blob spline: rm point, center %d", index);
  blobSplineDef *s = contextSpline(context);
  const curve3dDef *c = modDoc.curve3d;
  if (!s || !c || index < 0 || index >= c->count || !c->points[index].onCurve)
    return;
  // The list made for the curve as it is now (the editor's undo may have
  // changed it since the last hook).
  if (tags.on)
    radiiFromTags(s, c);
  int anchors = 0;
  for (int i = 0; i < c->count; i++)
    anchors += c->points[i].onCurve != 0;
  const int gone = editedAnchorsBefore(s, index);
  if (gone < 0 || gone >= s->radiusCount || !s->radii)
    return;
  // Removing the first or last point of a closed curve turns the points
  // until an on-curve point at index 2 or later leads: the radii turn with
  // their anchors.
  int lead = 0;
  if (c->closed && (index == 0 || index == c->count - 1)) {
    int t = 2;
    while (t < 2 * c->count && !c->points[t % c->count].onCurve)
      t++;
    lead = editedAnchorsBefore(s, t % c->count);
  }
  // The kept anchors' radii in their new order, then any entries past the anchors.
  const float *old = s->radii;
  const int have = s->radiusCount;
  std::vector<float> order;
  std::vector<uint8_t> seq;
  for (int m = 0; m < anchors; m++) {
    const int j = (lead + m) % anchors;
    if (j != gone) {
      order.push_back(j < have ? old[j] : 0.0f);
      seq.push_back(j < (int)tags.seq.size() ? tags.seq[(size_t)j] : 0);
    }
  }
  for (int j = anchors; j < have; j++)
    order.push_back(old[j]);
  if (rebuildRadii(s, (int)order.size(), [&](int j) { return order[(size_t)j]; }))
    tags.seq = seq;
}

// A face component around mesh, appended and selected alone.
static int addMeshComponent(const char *message, obj3dDef *mesh)
{
  if (!modDoc.blob || !mesh) {
    obj3dFree(mesh);
    return viewSetTool(TOOL_BLOB_SELECT);
  }
  blobUndo(message);
  blobFaceDef *face = (blobFaceDef *)blobFaceNew(10.0f, 2.0f);
  if (face) {
    face->mesh = mesh;
    if (blobAddComponent(modDoc.blob, face))
      blobSelectOnly(modDoc.blob->count - 1);
    else
      face->free(face);
  } else {
    obj3dFree(mesh);
  }
  blobPreviewRefresh();
  viewRefreshAll();
  return viewSetTool(TOOL_BLOB_SELECT);
}

int blobCube()
{
  const vec3dDef size = {20.0f, 20.0f, 20.0f};
  return addMeshComponent("Add Cube", obj3dNewBox(&size, 1, 1, 1));
}

int blobCylinder()
{
  return addMeshComponent("Add Cylinder", obj3dNewCylinder(20.0f, 30.0f, 1, modDoc.splineRes, 1, 1));
}

int blobCone()
{
  return addMeshComponent("Add Cone", obj3dNewCone(20.0f, 20.0f, modDoc.splineRes, 1));
}

int blobEdit()
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_BLOB_SELECT);
  const int index = ((const selectionDef *)modDoc.selection->item)->index;
  const blobCompDef *c = blobComponentAt(index);
  if (c && c->kind == BLOB_SPLINE) {
    blobUndo("Edit Curve");
    if (blobCompDef *copy = setApart(index))
      return lendSpline((blobSplineDef *)copy);
  } else if (c && c->kind == BLOB_FACE && ((const blobFaceDef *)c)->shapes) {
    blobUndo("Edit Face");
    if (blobCompDef *copy = setApart(index))
      return lendFace((blobFaceDef *)copy);
  }
  return viewSetTool(TOOL_BLOB_SELECT);
}

int blobDelete()
{
  // A step only when a selected component is there to go.
  bool any = false;
  for (listDef *l = modDoc.selection; l && !any; l = l->next)
    any = blobComponentAt(((const selectionDef *)l->item)->index) != NULL;
  if (any)
    blobUndo("Delete");
  logPrintInt("blob: delete %d components", listCount(modDoc.selection));
  // Each removal moves the later components down one place: the records
  // still to come follow them.
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const int gone = ((const selectionDef *)l->item)->index;
    if (!blobComponentAt(gone))
      continue;
    blobRemoveComponent(modDoc.blob, gone);
    for (listDef *k = l->next; k; k = k->next) {
      selectionDef *s = (selectionDef *)k->item;
      if (s->index > gone)
        s->index--;
      else if (s->index == gone)
        s->index = -1;  // the same component twice: already gone
    }
  }
  selectionClear(&modDoc);
  blobPreviewRefresh();
  return viewSetTool(TOOL_BLOB_SELECT);
}

int blobView()
{
  if (modDoc.blobPreviewOn) {
    modDoc.blobPreviewOn = 0;
    freePreview();
  } else {
    logPrintFloat("blob: 3d view, step = %g", modDoc.blobPreviewStep);
    modDoc.blobPreviewOn = 1;
    blobPreviewRefresh();
  }
  viewSetTool(TOOL_BLOB_SELECT);
  viewRefreshViews();
  return 1;
}

int blobLoad()
{
  char *path = fileSelectDialog("*.blb", 0);
  if (!path || !path[0] || !modDoc.blob)
    return 1;
  logPrintStr("blob: import file %s", path);
  // A file that is no blob text leaves the blob as it was: no step then.
  blobDef *before = blobCopy(modDoc.blob);
  int recorded = blobUndo("Import");
  int skipped = 0;
  if (blobReadText(modDoc.blob, path, &skipped))
    selectionClear(&modDoc);  // the records named the replaced components
  if (recorded && before && blobSame(before, modDoc.blob))
    viewUndoDropLast();
  blobFree(before);
  if (skipped) {
    char text[160];
    snprintf(text, sizeof text, "Line %d of the file is no sphere line: it was skipped, as any other such line.",
             skipped);
    warningDialog("Import", text, "Ok", NULL, NULL);
  }
  return viewSetTool(TOOL_BLOB_SELECT);
}

static bool inScene(const modObjDef *obj)
{
  for (listDef *n = modDoc.objects; obj && n; n = n->next)
    if (n->item == obj)
      return true;
  return false;
}

int blobOk()
{
  char initial[32];
  snprintf(initial, sizeof initial, "%g", modDoc.blobPreviewStep);
  const char *answer = inputDialog("Blob", "Evaluation grid step :", initial);
  float step = answer ? strtof(answer, NULL) : 0.0f;
  // A grid the polygoniser refuses would make no object and the edited blob
  // would go with the mode: said, and the mode stays.
  if (modDoc.blob && !blobPolygonizeFits(modDoc.blob, step)) {
    char text[160];
    snprintf(text, sizeof text, "A grid step of %g gives too many samples for this blob:\nchoose a larger step.",
             step);
    warningDialog("Blob", text, "Ok", NULL, NULL);
    return 1;
  }
  logPrintFloat("blob: create object, step = %g", step);
  modObjDef *target = modDoc.editExisting && inScene(modDoc.editObject) ? modDoc.editObject : NULL;
  // A blob rebuilt in place records its change before (undo gives the old
  // blob and mesh back); a new blob object is recorded once it exists.
  if (modDoc.blob) {
    int recorded = viewUndoBeforeBuild(target, "Edit blob");
    modObjDef *made = modObjBlob(&modDoc, modDoc.blob, step, target);
    viewUndoAfterBuild(target, recorded, made, "Add blob");
  }
  modDoc.editExisting = 0;
  modDoc.editObject = NULL;
  blobDropLoan();
  freePreview();
  blobFree(modDoc.blob);
  modDoc.blob = NULL;
  viewSetTool(TOOL_OBJ_SELECT);
  viewRefreshAll();
  return 1;
}

int blobCancel()
{
  blobDropLoan();
  freePreview();
  blobFree(modDoc.blob);
  modDoc.blob = NULL;
  logPrint("blob: cancel");
  viewUndoDropEditorSteps(UNDO_ANY_EDITOR);
  viewSetTool(TOOL_OBJ_SELECT);
  viewRefreshAll();
  return 1;
}

// ---- files -----------------------------------------------------------------------------------------

int blobFileSave()
{
  if (!modDoc.blob)
    return 1;
  char *path = fileSelectDialog("*.3db", 1);
  if (!path || !path[0])
    return 1;
  char *tmp = NULL;
  FILE *f = fileCreateBeside(path, &tmp);
  if (!f) {
    warningDialog("Error", "Unable to open the file !", "Ok", NULL, NULL);
    return 1;
  }
  // A write that fails is said as a failed open is, the file as it was.
  int written = fileReplaceWith(f, tmp, path, blobChunkWrite(f, modDoc.blob), 0);
  memFree(tmp);
  if (!written)
    warningDialog("Error", "Unable to open the file !", "Ok", NULL, NULL);
  return 1;
}

int blobFileLoad()
{
  char *path = fileSelectDialog("*.3db", 0);
  if (!path || !path[0])
    return 1;
  FILE *f = fileOpen(path, "rb");
  if (!f) {
    warningDialog("Error", "Unable to open the file !", "Ok", NULL, NULL);
    return 1;
  }
  char tag[8];
  if (fread(tag, 1, sizeof tag, f) != sizeof tag || memcmp(tag, "blob3d  ", sizeof tag) != 0) {
    fclose(f);
    warningDialog("Error", "Not a Zevora blob File !", "Ok", NULL, NULL);
    return 1;
  }
  // Read into a fresh blob: a damaged chunk leaves the edited one whole.
  rewind(f);
  chunkHeaderDef h;
  blobDef *read = blobNew(0.0f);
  int ok = read && chunkHeaderRead(f, &h, chunkFileRemaining(f)) && blobChunkRead(f, &h, read);
  fclose(f);
  if (!ok) {
    blobFree(read);
    warningDialog("Error", "The blob file is damaged !", "Ok", NULL, NULL);
    return 1;
  }
  blobUndo("Load");
  selectionClear(&modDoc);
  blobFree(modDoc.blob);
  modDoc.blob = read;
  return 1;
}
