// The blob panels.
#include "blobpnl.h"

#include <stdio.h>

#include "blob.h"
#include "blobmode.h"
#include "blobtool.h"
#include "curve3d.h"
#include "moddoc.h"
#include "panelkit.h"
#include "view.h"
#include "zvmem.h"

// The panels this module builds.  ORDER BLOBPANEL
enum { BP_BLOB, BP_SPHERE, BP_ELLIPSE, BP_SPLINE, BP_OBJ, BP_COUNT };

// One row for each BP_ value, in that order, since build and blobPanelsInstall index specs with
// it. In a table string the cells are split by '|': "L:" is a label, F a float field, T a text
// field, K a combo, and an empty cell fills out its row. The cells come to columns times rows:
// Sphere has 2 * 6 = 12.
static const struct {
  int id;
  const char *title;
  int columns, rows;
  const char *table;
} specs[BP_COUNT] = {
    {PP_BLOB, "Blob", 1, 6, "L:Threshold :|F|L:Grid step :|F|L:# elems :|T"},
    {PP_BLOB_SPHERE, "Sphere", 2, 6, "L:Center :||L:x:|F|L:y:|F|L:z:|F|L:Radius :|F|L:Strength :|F"},
    {PP_BLOB_ELLIPSE, "Ellipse", 2, 9,
     "L:Center :||L:x:|F|L:y:|F|L:z:|F|L:Radius :||L:x:|F|L:y:|F|L:z:|F|L:Strength :|F"},
    {PP_BLOB_SPLINE, "Spline", 2, 7,
     "L:Selected Pt :||L:x:|F|L:y:|F|L:z:|F|L:Radius :|F|L:Strength :|F|L:Rad :|K"},
    {PP_BLOB_OBJ, "Obj", 2, 6, "L:Center :||L:x:|F|L:y:|F|L:z:|F|L:Radius :|F|L:Strength :|F"},
};
// Indexed like specs. The builders return pointers into this array, so a panel keeps its address
// for the whole run.
static paramPanelDef panels[BP_COUNT];

// Fields by position (every cell but labels, row order).
enum { BLOB_THRESHOLD, BLOB_STEP, BLOB_COUNT };
// The component panels share these positions because each has its three centre fields first. They
// follow from the table strings in specs, so adding or moving a field there shifts them. The next
// enums name the positions after the centre for each panel.
enum { CX, CY, CZ, FOURTH, FIFTH, SIXTH, SEVENTH };
enum { SPHERE_RADIUS = FOURTH, SPHERE_STRENGTH = FIFTH };
// The three radii are reached as ELLIPSE_RX + i, positions 3, 4 and 5, which puts the strength at
// 6.
enum { ELLIPSE_RX = FOURTH, ELLIPSE_STRENGTH = SEVENTH };
enum { SPLINE_RADIUS = FOURTH, SPLINE_STRENGTH = FIFTH, SPLINE_MODE = SIXTH };
enum { OBJ_RADIUS = FOURTH, OBJ_STRENGTH = FIFTH };

// Gives NULL past the last field, which is what ends the wiring loop in build.
static graphObjDef *field(int which, int n) { return paramField(&panels[which].box, n); }

// The order is that of radiusMode: the combo's index 0 or 1 is stored in the spline as it is.
static const char *const modeNames[] = {"Smooth", "Linear"};

// ---- building ----

// Size, callback and, when given, the lower limit of a field.
static void wire(graphObjDef *f, graphObjCallbackFn fn, bool floorZero)
{
  if (!f)
    return;
  f->width = 80;
  f->height = 20;
  static const float ZERO = 0.0f;
  if (f->type == GO_FLOAT_SPIN) {
    // The limit goes over as a pointer, so ZERO is static and still exists after this call
    // returns.
    paramSpinWire(f, fn, floorZero ? &ZERO : NULL);
  } else if (f->type == GO_COMBO) {
    f->combo.callback = fn;
    // Two names and a third slot left zeroed, so that the list ends with NULL.
    const char **items = (const char **)memCalloc(3, sizeof *items);
    if (items)
      for (int i = 0; i < 2; i++)
        items[i] = modeNames[i];
    f->combo.items = items;
  }
}

// Builds panel which once, wiring its fields from the first `free` on with
// a lower limit of 0; NULL when it cannot be made.
static graphObjDef *build(int which, graphObjCallbackFn fn, int firstLimited)
{
  paramPanelDef *p = &panels[which];
  // Making and wiring happen on the first call only; later calls return the same box with its
  // fields as they were last set.
  if (!p->built) {
    if (!paramPanelMake(p, specs[which].title, specs[which].columns, specs[which].rows, specs[which].table))
      return NULL;
    // n counts fields, not cells. For the sphere firstLimited is 3, so the centre (0 to 2) may go
    // negative while radius and strength may not. A GO_INPUT field, the "# elems" count, is
    // display only and gets no callback.
    for (int n = 0; graphObjDef *f = field(which, n); n++)
      if (f->type != GO_INPUT)
        wire(f, fn, n >= firstLimited);
  }
  return p->cells ? &p->box : NULL;
}

graphObjDef *buildBlobPanel() { return build(BP_BLOB, blobPanelChanged, BLOB_THRESHOLD); }
graphObjDef *buildBlobSpherePanel() { return build(BP_SPHERE, blobSpherePanelChanged, SPHERE_RADIUS); }
graphObjDef *buildBlobEllipsePanel() { return build(BP_ELLIPSE, blobEllipsePanelChanged, ELLIPSE_RX); }
graphObjDef *buildBlobSplinePanel() { return build(BP_SPLINE, blobSplinePanelChanged, SPLINE_RADIUS); }
graphObjDef *buildBlobObjPanel() { return build(BP_OBJ, blobObjPanelChanged, OBJ_RADIUS); }

void freeBlobPanels()
{
  // Forgotten too: a second start in one process builds them again.
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    p.built = 0;
  }
}

// ---- values ----

// Printed as it is: a reformat would snap the value to the step.
static void setFloat(int which, int n, float value, float step)
{
  graphObjDef *f = field(which, n);
  if (!f || f->type != GO_FLOAT_SPIN)
    return;
  f->floatSpin.value = value;
  f->floatSpin.step = step;
  // "%g" shows six significant digits, so 0.1234567 reads 0.123457. floatOf takes floatSpin.value
  // and not this text, so the rounding alone never counts as an edit.
  snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%g", (double)value);
}

static float floatOf(int which, int n)
{
  graphObjDef *f = field(which, n);
  // A missing field, or one of another type, reads as 0.
  return f && f->type == GO_FLOAT_SPIN ? f->floatSpin.value : 0.0f;
}

// The centre fields of a panel, stepping by the document's grid.
static void setCentre(int which, const vec3dDef &c)
{
  setFloat(which, CX, c.x, modDoc.gridStep[0]);
  setFloat(which, CY, c.y, modDoc.gridStep[1]);
  setFloat(which, CZ, c.z, modDoc.gridStep[2]);
}

static vec3dDef centreOf(int which)
{
  vec3dDef c = {floatOf(which, CX), floatOf(which, CY), floatOf(which, CZ)};
  return c;
}

// The one selected component when it has the kind; else NULL.
static blobCompDef *single(int kind)
{
  // With none or several components selected the index is -1, for which blobComponentAt gives
  // NULL. The callers cast the result to the struct of the kind they asked for, so the kind test
  // is what makes that cast valid.
  blobCompDef *c = blobComponentAt(blobSingleSelected());
  return c && c->kind == kind ? c : NULL;
}

static void fillBlob(graphObjDef *)
{
  const blobDef *b = modDoc.blob;
  if (!b)
    return;
  setFloat(BP_BLOB, BLOB_THRESHOLD, b->threshold, 0.05f);
  setFloat(BP_BLOB, BLOB_STEP, modDoc.blobPreviewStep, 0.1f);
  graphObjDef *f = field(BP_BLOB, BLOB_COUNT);
  if (f && f->type == GO_INPUT)
    snprintf(f->input.text, sizeof f->input.text, "%d", b->count);
}

static void fillSphere(graphObjDef *)
{
  const blobSphereDef *s = (const blobSphereDef *)single(BLOB_SPHERE);
  if (!s)
    return;
  setCentre(BP_SPHERE, s->centre);
  setFloat(BP_SPHERE, SPHERE_RADIUS, s->radius, modDoc.gridStep[0]);
  setFloat(BP_SPHERE, SPHERE_STRENGTH, s->strength, 0.1f);
}

static void fillEllipse(graphObjDef *)
{
  const blobEllipseDef *e = (const blobEllipseDef *)single(BLOB_ELLIPSE);
  if (!e)
    return;
  setCentre(BP_ELLIPSE, e->centre);
  for (int i = 0; i < 3; i++)
    setFloat(BP_ELLIPSE, ELLIPSE_RX + i, e->radii[i], modDoc.gridStep[i]);
  setFloat(BP_ELLIPSE, ELLIPSE_STRENGTH, e->strength, 0.1f);
}

// The selected point of the spline and its radius slot; -1 when none.
static int splinePoint(const blobSplineDef *s, int *radius)
{
  // The selected point counts only when its spline is also the one selected component; otherwise
  // the panel would show a point of another spline. On the early return below *radius is not
  // written, so callers set it to -1 first.
  const int p = blobSelectedSplineComponent() == blobSingleSelected() ? blobSelectedSplinePoint() : -1;
  if (p < 0 || !s->curve || p >= s->curve->count)
    return -1;
  // Radii belong to on-curve points, not to all points, so p has to be turned into a radius slot.
  // With points anchor, handle, handle, anchor, point 3 uses slot 1. A point can be valid and
  // still have no slot, and then only its position can be edited.
  const int k = blobSplineFlaggedBefore(s, p);
  *radius = k >= 0 && k < s->radiusCount && s->radii ? k : -1;
  return p;
}

static void fillSpline(graphObjDef *)
{
  const blobSplineDef *s = (const blobSplineDef *)single(BLOB_SPLINE);
  if (!s)
    return;
  int radius = -1;
  const int p = splinePoint(s, &radius);
  // Covers positions 0 to 3, the centre and the radius. floatSpin is used without a type test, so
  // these cells must stay F cells in specs.
  for (int n = CX; n <= SPLINE_RADIUS; n++)
    if (graphObjDef *f = field(BP_SPLINE, n))
      f->floatSpin.editable = p >= 0;
  // Without a point the four fields keep their old numbers, which is why blobSplinePanelChanged
  // ignores them in that case.
  if (p >= 0) {
    const curve3dPointDef &pt = s->curve->points[p];
    vec3dDef c = {pt.x, pt.y, pt.z};
    setCentre(BP_SPLINE, c);
    // The 0 shown for a point without a radius slot is a placeholder and is not written back.
    setFloat(BP_SPLINE, SPLINE_RADIUS, radius >= 0 ? s->radii[radius] : 0.0f, 0.1f);
  }
  setFloat(BP_SPLINE, SPLINE_STRENGTH, s->strength, 0.1f);
  graphObjDef *f = field(BP_SPLINE, SPLINE_MODE);
  if (f && f->type == GO_COMBO)
    f->combo.selected = s->radiusMode == 1 ? 1 : 0;
}

static vec3dDef boxCentre(blobCompDef *c)
{
  float min[3], max[3];
  // A face has no centre of its own, so the middle of its bounds stands for it: from 10 to 30
  // along x gives 20.
  c->bounds(c, min, max);
  vec3dDef v = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
  return v;
}

static void fillObj(graphObjDef *)
{
  blobFaceDef *f = (blobFaceDef *)single(BLOB_FACE);
  if (!f)
    return;
  setCentre(BP_OBJ, boxCentre(f));
  setFloat(BP_OBJ, OBJ_RADIUS, f->radius, 0.1f);
  setFloat(BP_OBJ, OBJ_STRENGTH, f->strength, 0.1f);
}

// ---- changes ----

static int changed()
{
  // The preview is rebuilt before the redraw, so that the views show the new mesh.
  blobPreviewRefresh();
  viewRefreshViews();
  return 1;
}

// Exact comparison is enough here: setFloat stores values unrounded, so an untouched field still
// equals the number it was filled from.
static bool same(const vec3dDef &a, const vec3dDef &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The step of a field's change, taken before it; Undo returns to the tool
// the user edits with.  False, nothing recorded, for an edit that changes
// no value: it has nothing to do.
static bool step(bool changes, const char *message)
{
  if (changes)
    viewUndoRecord(UNDO_BLOB, message, modDoc.toolId);
  return changes;
}

int blobPanelChanged(graphObjDef *)
{
  if (!modDoc.blob)
    return 1;
  const float typed = floatOf(BP_BLOB, BLOB_THRESHOLD), grid = floatOf(BP_BLOB, BLOB_STEP);
  // Clamped before the comparison: typing -0.2 over a threshold of 0 gives 0 again and records no
  // undo step.
  const float threshold = typed < 0.0f ? 0.0f : typed;
  // The grid step is the preview's, no part of the blob.
  step(threshold != modDoc.blob->threshold, "Threshold");
  modDoc.blob->threshold = threshold;
  if (grid > 0.0f)
    modDoc.blobPreviewStep = grid;
  return changed();
}

int blobSpherePanelChanged(graphObjDef *)
{
  blobSphereDef *s = (blobSphereDef *)single(BLOB_SPHERE);
  if (!s)
    return 1;
  const float radius = floatOf(BP_SPHERE, SPHERE_RADIUS), strength = floatOf(BP_SPHERE, SPHERE_STRENGTH);
  if (!step(!same(centreOf(BP_SPHERE), s->centre) || radius != s->radius || strength != s->strength, "Edit sphere"))
    return 1;
  // Assigns only the vec3dDef part of the centre; whatever else its type holds stays as it was.
  static_cast<vec3dDef &>(s->centre) = centreOf(BP_SPHERE);
  s->radius = floatOf(BP_SPHERE, SPHERE_RADIUS);
  // radius2 is the stored square, 9 for a radius of 3, and must change together with radius.
  s->radius2 = s->radius * s->radius;
  s->strength = floatOf(BP_SPHERE, SPHERE_STRENGTH);
  return changed();
}

int blobEllipsePanelChanged(graphObjDef *)
{
  blobEllipseDef *e = (blobEllipseDef *)single(BLOB_ELLIPSE);
  if (!e)
    return 1;
  bool changes = !same(centreOf(BP_ELLIPSE), e->centre) || floatOf(BP_ELLIPSE, ELLIPSE_STRENGTH) != e->strength;
  for (int i = 0; i < 3; i++)
    changes = changes || floatOf(BP_ELLIPSE, ELLIPSE_RX + i) != e->radii[i];
  if (!step(changes, "Edit ellipse"))
    return 1;
  static_cast<vec3dDef &>(e->centre) = centreOf(BP_ELLIPSE);
  for (int i = 0; i < 3; i++) {
    e->radii[i] = floatOf(BP_ELLIPSE, ELLIPSE_RX + i);
    // invRadii holds the reciprocals, 0.25 for a radius of 4. Dividing by 0 would give infinity,
    // so a zero radius leaves the previous reciprocal in place.
    if (e->radii[i] != 0.0f)
      e->invRadii[i] = 1.0f / e->radii[i];
  }
  e->strength = floatOf(BP_ELLIPSE, ELLIPSE_STRENGTH);
  return changed();
}

int blobSplinePanelChanged(graphObjDef *)
{
  blobSplineDef *s = (blobSplineDef *)single(BLOB_SPLINE);
  if (!s)
    return 1;
  int radius = -1;
  const int p = splinePoint(s, &radius);
  graphObjDef *mode = field(BP_SPLINE, SPLINE_MODE);
  // Anything but entry 1, a missing combo included, counts as mode 0.
  const int typedMode = mode && mode->type == GO_COMBO && mode->combo.selected == 1 ? 1 : 0;
  bool changes = floatOf(BP_SPLINE, SPLINE_STRENGTH) != s->strength || typedMode != s->radiusMode;
  if (p >= 0) {
    const curve3dPointDef &pt = s->curve->points[p];
    changes = changes || !same(centreOf(BP_SPLINE), vec3dDef{pt.x, pt.y, pt.z}) ||
              (radius >= 0 && floatOf(BP_SPLINE, SPLINE_RADIUS) != s->radii[radius]);
  }
  if (!step(changes, "Edit spline"))
    return 1;
  // Only the selected point is written. Its neighbouring control points stay put, unlike in a drag
  // with the select tool, which goes through curve3dDragPoint.
  if (p >= 0) {
    curve3dPointDef &pt = s->curve->points[p];
    const vec3dDef c = centreOf(BP_SPLINE);
    pt.x = c.x;
    pt.y = c.y;
    pt.z = c.z;
    if (radius >= 0)
      s->radii[radius] = floatOf(BP_SPLINE, SPLINE_RADIUS);
  }
  s->strength = floatOf(BP_SPLINE, SPLINE_STRENGTH);
  if (mode && mode->type == GO_COMBO)
    s->radiusMode = typedMode;
  return changed();
}

int blobObjPanelChanged(graphObjDef *)
{
  blobFaceDef *f = (blobFaceDef *)single(BLOB_FACE);
  if (!f)
    return 1;
  // Without a mesh there is nothing to move, so a typed centre alone is no change.
  const bool moves = f->mesh && !same(boxCentre(f), centreOf(BP_OBJ));
  if (!step(moves || floatOf(BP_OBJ, OBJ_RADIUS) != f->radius || floatOf(BP_OBJ, OBJ_STRENGTH) != f->strength,
            "Edit component"))
    return 1;
  if (obj3dDef *m = f->mesh) {
    // The mesh moves so that its box centre comes to the typed centre.
    const vec3dDef from = boxCentre(f), to = centreOf(BP_OBJ);
    // Both centres are taken before the loop, since moving vertices shifts the bounds. All
    // vertices get the same offset: a box centre at x = 10 and a typed 15 add 5 to each x. When
    // only the radius or strength changed, the offset is 0.
    for (int i = 0; i < m->nbVertices; i++) {
      m->vertices[i].x += to.x - from.x;
      m->vertices[i].y += to.y - from.y;
      m->vertices[i].z += to.z - from.z;
    }
    // A face's plane depends on where its vertices lie, so the planes are computed again after the
    // move.
    obj3dComputeFacePlanes(m);
  }
  f->radius = floatOf(BP_OBJ, OBJ_RADIUS);
  f->radius2 = f->radius * f->radius;
  f->strength = floatOf(BP_OBJ, OBJ_STRENGTH);
  return changed();
}

void blobPanelsInstall()
{
  // Both arrays are in BP_ order, like specs; a swapped entry would put one panel's builder or
  // filler under another's id.
  static graphObjDef *(*const builders[BP_COUNT])() = {buildBlobPanel, buildBlobSpherePanel, buildBlobEllipsePanel,
                                                      buildBlobSplinePanel, buildBlobObjPanel};
  static void (*const fillers[BP_COUNT])(graphObjDef *) = {fillBlob, fillSphere, fillEllipse, fillSpline, fillObj};
  for (int i = 0; i < BP_COUNT; i++) {
    // The slots are indexed by the PP_ id from specs, not by the BP_ index used for the local
    // arrays.
    paramPanelSlots.build[specs[i].id] = builders[i];
    paramPanelSlots.fill[specs[i].id] = fillers[i];
  }
  paramPanelSlots.freeOwner[PO_BLOB] = freeBlobPanels;
}
