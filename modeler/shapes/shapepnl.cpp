// The shape and curve panels.
#include "shapepnl.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <initializer_list>

#include "actlog.h"
#include "curve3d.h"
#include "moddoc.h"
#include "panelkit.h"
#include "reqlimit.h"
#include "tables.h"
#include "shape2d.h"
#include "shapeint.h"
#include "shapetool.h"
#include "view.h"
#include "zvmem.h"

// The panels this module builds.  ORDER SHAPEPANEL
enum {
  // These values index specs, panels and the two tables in shapePanelsInstall, so a panel added or
  // moved here must take the same position in all four.
  SP_SHAPE, SP_SEL_SHAPES, SP_MOVE, SP_ROTATE, SP_FREE_SCALE, SP_UNIF_SCALE, SP_CIRCLE, SP_RECTANGLE,
  SP_POLYGON, SP_POINT, SP_CURVE3D, SP_CURVE3D_POINT, SP_COUNT
};

// Titles, grids and cells (the panel kit's cell tables).  ORDER SHAPEPANEL
static const struct {
  // The panel's slot in paramPanelSlots, which is numbered differently from the SP_ values that
  // index this table.
  int id;
  const char *title;
  int columns, rows;
  const char *table;
} specs[SP_COUNT] = {
    {PP_SHAPE, "Shape", 1, 6, "L:# shapes :|T|L:# curves :|T|L:# points :|T"},
    {PP_SEL_SHAPES, "Sel. Shapes", 2, 6, "L:Center||L:x:|F|L:y:|F|L:Max||L:x:|T|L:y:|T"},
    {PP_SHAPE_MOVE, "Move", 2, 4, "L:Move by :||L:dx:|T|L:dy:|T|B:Proceed|"},
    {PP_SHAPE_ROTATE, "Rotate", 1, 3, "L:Rotate by :|T|B:Proceed"},
    {PP_SHAPE_FREE_SCALE, "Free Scale", 2, 4, "L:Scale by :||L:sx:|T|L:sy:|T|B:Proceed|"},
    {PP_SHAPE_UNIF_SCALE, "Unif. Scale", 2, 3, "L:Scale by :||L:s:|T|B:Proceed|"},
    {PP_CIRCLE, "Circle", 2, 2, "L:Radius :||L:r:|F"},
    {PP_RECTANGLE, "Rectangle", 2, 3, "L:Sizes :||L:x:|F|L:y:|F"},
    {PP_POLYGON, "Polygon", 2, 4, "L:# points :||L:n:|I|L:Radius||L:r:|F"},
    {PP_SHAPE_POINT, "Sel. Point", 2, 4, "L:x:|F|L:y:|F|L:Continuity :||K"},
    {PP_CURVE3D, "3d Curve", 1, 2, "L:# points :|T"},
    {PP_CURVE3D_POINT, "Sel. Point", 2, 5, "L:x:|F|L:y:|F|L:z:|F|L:Continuity :||K"},
};
// Zero at start, so every panel counts as not built until its builder is first called.
static paramPanelDef panels[SP_COUNT];

// Fields by position (every cell but labels, row order).
enum { SHAPE_COUNT, SHAPE_CURVES, SHAPE_POINTS };
// Labels and blank cells take no number: in Sel. Shapes the spins after "x:" and "y:" are 0 and 1,
// and the two texts under "Max" are 2 and 3. A cell inserted in the table shifts the fields after
// it, and the enum must follow.
enum { SEL_X, SEL_Y, SEL_MAX_X, SEL_MAX_Y };
enum { MOVE_DX, MOVE_DY };
enum { ROTATE_ANGLE };
enum { SCALE_SX, SCALE_SY };
enum { UNIF_S };
enum { RECT_W, RECT_H };
enum { POLY_N, POLY_R };
enum { POINT_X, POINT_Y, POINT_CONTINUITY };
enum { POINT3_X, POINT3_Y, POINT3_Z, POINT3_CONTINUITY };

// Callers test the result for NULL and check its type before they touch a member that belongs to
// one kind of widget.
static graphObjDef *field(int which, int n) { return paramField(&panels[which].box, n); }

// The position is the value stored in a point's continuity, and choiceOf and setChoice accept 0 to
// 2, so order and count must stay in step with them.
static const char *const continuityNames[] = {"Corner", "Continuous", "Smooth"};

// ---- building ----

// A field's size, callback and lower bound (none when min is NULL).
static void wire(graphObjDef *f, int width, graphObjCallbackFn fn, const float *min = NULL, const char *text = NULL)
{
  if (!f)
    return;
  f->width = width;
  f->height = 20;
  switch (f->type) {
    case GO_FLOAT_SPIN:
    case GO_INT_SPIN: paramSpinWire(f, fn, min); break;
    case GO_INPUT:
      // For a text field fn is only a flag: non-NULL makes it editable, but noAction is what gets
      // installed. The typed text is read later, when Proceed is pressed; with NULL the field just
      // displays.
      if (fn) {
        f->input.editable = 1;
        f->input.enterFn = noAction;
        f->input.changeFn = noAction;
      }
      if (text)
        snprintf(f->input.text, sizeof f->input.text, "%s", text);
      break;
    case GO_BUTTON: f->button.callback = fn; break;
    case GO_COMBO: {
      f->combo.callback = fn;
      // Each combo gets its own array of pointers, while the names themselves are static. If the
      // allocation fails, items is NULL.
      const char **items = (const char **)memCalloc(4, sizeof *items);
      if (items)
        for (int i = 0; i < 3; i++)
          items[i] = continuityNames[i];
      f->combo.items = items;
      break;
    }
  }
}

// Builds panel which once; NULL when it cannot be made.
template <typename F> static graphObjDef *build(int which, F wiring)
{
  paramPanelDef *p = &panels[which];
  if (!p->built) {
    // The wiring looks its fields up in the finished cells, so it may run only after this has
    // succeeded, and it runs only on the call that builds the panel.
    if (!paramPanelMake(p, specs[which].title, specs[which].columns, specs[which].rows, specs[which].table))
      return NULL;
    wiring();
  }
  // A panel can be marked built and still have no cells; the caller then gets NULL instead of an
  // empty box.
  return p->cells ? &p->box : NULL;
}

// Static storage lets the builders' lambdas take these addresses without a capture.
static const float ZERO = 0.0f, THREE = 3.0f;

graphObjDef *buildShapePanel()
{
  return build(SP_SHAPE, [] {
    // No callback leaves the three counts as display only.
    for (int n = SHAPE_COUNT; n <= SHAPE_POINTS; n++)
      wire(field(SP_SHAPE, n), 110, NULL);
  });
}
graphObjDef *buildSelShapesPanel()
{
  return build(SP_SEL_SHAPES, [] {
    // Only the centre can be typed; the two maxima are results and get no callback.
    wire(field(SP_SEL_SHAPES, SEL_X), 80, selShapesCenterXChanged);
    wire(field(SP_SEL_SHAPES, SEL_Y), 80, selShapesCenterYChanged);
    wire(field(SP_SEL_SHAPES, SEL_MAX_X), 80, NULL);
    wire(field(SP_SEL_SHAPES, SEL_MAX_Y), 80, NULL);
  });
}
// A panel of text fields starting as initial and a "Proceed" button.
static graphObjDef *buildProceedPanel(int which, const char *initial, graphObjCallbackFn proceed)
{
  // Cells are wired by type, not by field number, so one function serves panels with one or two
  // inputs. The inputs get noAction merely to become editable, and the button ignores the initial
  // text.
  paramPanelDef *p = &panels[which];
  if (!p->built && paramPanelMake(p, specs[which].title, specs[which].columns, specs[which].rows, specs[which].table))
    for (int i = 0; i < p->cellCount; i++)
      if (p->cells[i].type == GO_INPUT || p->cells[i].type == GO_BUTTON)
        wire(&p->cells[i], 80, p->cells[i].type == GO_BUTTON ? proceed : noAction, NULL, initial);
  return p->cells ? &p->box : NULL;
}

graphObjDef *buildShapeMovePanel() { return buildProceedPanel(SP_MOVE, "0", shapeMoveProceed); }
graphObjDef *buildShapeRotatePanel() { return buildProceedPanel(SP_ROTATE, "0", shapeRotateProceed); }
graphObjDef *buildShapeFreeScalePanel() { return buildProceedPanel(SP_FREE_SCALE, "1", shapeFreeScaleProceed); }
graphObjDef *buildShapeUnifScalePanel() { return buildProceedPanel(SP_UNIF_SCALE, "1", shapeUnifScaleProceed); }
graphObjDef *buildCirclePanel()
{
  return build(SP_CIRCLE, [] { wire(field(SP_CIRCLE, 0), 80, circlePanelChanged, &ZERO); });
}
graphObjDef *buildRectanglePanel()
{
  return build(SP_RECTANGLE, [] {
    wire(field(SP_RECTANGLE, RECT_W), 80, rectanglePanelChanged, &ZERO);
    wire(field(SP_RECTANGLE, RECT_H), 80, rectanglePanelChanged, &ZERO);
  });
}
graphObjDef *buildPolygonPanel()
{
  return build(SP_POLYGON, [] {
    // The spin's lower bound is three corners; polygonPanelChanged enforces the same minimum again
    // before it builds the curve.
    wire(field(SP_POLYGON, POLY_N), 80, polygonPanelChanged, &THREE);
    wire(field(SP_POLYGON, POLY_R), 80, polygonPanelChanged, &ZERO);
  });
}
graphObjDef *buildShapePointPanel()
{
  // All three fields share one callback, which reads the whole panel again and works out for
  // itself what changed.
  return build(SP_POINT, [] {
    wire(field(SP_POINT, POINT_X), 90, shapePointPanelChanged);
    wire(field(SP_POINT, POINT_Y), 90, shapePointPanelChanged);
    wire(field(SP_POINT, POINT_CONTINUITY), 100, shapePointPanelChanged);
  });
}
graphObjDef *buildCurve3dPanel()
{
  return build(SP_CURVE3D, [] { wire(field(SP_CURVE3D, 0), 110, NULL); });
}
graphObjDef *buildCurve3dPointPanel()
{
  return build(SP_CURVE3D_POINT, [] {
    for (int n = POINT3_X; n <= POINT3_Z; n++)
      wire(field(SP_CURVE3D_POINT, n), 90, curve3dPointPanelChanged);
    wire(field(SP_CURVE3D_POINT, POINT3_CONTINUITY), 100, curve3dPointPanelChanged);
  });
}

void freeCurvePanels()
{
  // Forgotten too: a second start in one process builds them again.
  for (paramPanelDef &p : panels) {
    // The cells are released before the flag is cleared, since a builder that finds the flag at 0
    // makes the panel anew.
    paramPanelFree(&p);
    p.built = 0;
  }
}

// ---- values ----

static void setText(int which, int n, const char *fmt, double v)
{
  // The value travels as a double, so fmt must hold one floating conversion. Integer counts come
  // through here too: 12 printed with "%g" reads "12".
  graphObjDef *f = field(which, n);
  if (f && f->type == GO_INPUT)
    snprintf(f->input.text, sizeof f->input.text, fmt, v);
}

static void setFloat(int which, int n, float value, int axis)
{
  graphObjDef *f = field(which, n);
  if (!f || f->type != GO_FLOAT_SPIN)
    return;
  // Printed as it is, not reformatted: a reformat snaps the value to the
  // step, and the next edit of another field would move the point by it.
  f->floatSpin.value = value;
  // The arrows step by the grid of the given axis. Sizes that belong to no single axis, such as a
  // radius, use axis 0.
  f->floatSpin.step = modDoc.gridStep[axis];
  snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%g", (double)value);
}

// Reads the stored number, not the text, so a field nobody touched gives back exactly what
// setFloat put in. The change callbacks rely on this when they compare with ==.
static float floatOf(int which, int n)
{
  graphObjDef *f = field(which, n);
  return f && f->type == GO_FLOAT_SPIN ? f->floatSpin.value : 0.0f;
}

static const char *textOf(int which, int n)
{
  graphObjDef *f = field(which, n);
  return f && f->type == GO_INPUT ? f->input.text : "";
}

static int choiceOf(int which, int n)
{
  graphObjDef *f = field(which, n);
  // Anything outside 0 to 2, such as -1, counts as 0, "Corner", so the result always fits the
  // stored byte.
  int c = f && f->type == GO_COMBO ? f->combo.selected : 0;
  return c >= 0 && c <= 2 ? c : 0;
}

template <typename F> static void eachSelectedShape(F fn)
{
  // Runs fn once per record that names a shape and skips records without one. The next link is
  // read after fn returns, so fn must not remove records from the selection.
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (((selectionDef *)l->item)->shape)
      fn(((selectionDef *)l->item)->shape);
}

// The first selected shape's first curve, NULL for none.
static curve2dDef *generatedCurve()
{
  // The curve's primitive is not checked here: the caller gives param1 and param2 their meaning.
  selectionDef *s = selectionFirst(&modDoc);
  return s && s->shape && s->shape->count > 0 ? s->shape->curves[0] : NULL;
}

// The first record's 2D point, NULL when it names none of its curve.
static curve2dPointDef *selectedPoint()
{
  selectionDef *s = selectionFirst(&modDoc);
  if (!s || !s->curve || s->index < 0 || s->index >= s->curve->count)
    return NULL;
  // This points into the curve's own array, so writing through it edits the document; such writes
  // belong inside panelChange to be recorded.
  return &s->curve->points[s->index];
}

static curve3dPointDef *selectedPoint3d()
{
  // Only the index is taken from the record; the curve is the document's single curve3d.
  selectionDef *s = selectionFirst(&modDoc);
  curve3dDef *c = modDoc.curve3d;
  if (!s || !c || s->index < 0 || s->index >= c->count)
    return NULL;
  return &c->points[s->index];
}

static void fillShape(graphObjDef *)
{
  // The first field counts the whole set, the other two only the selected shapes. With shapes of 1
  // and 2 curves selected out of five, the panel shows 5 shapes and 3 curves.
  setText(SP_SHAPE, SHAPE_COUNT, "%g", modDoc.shapeSet ? modDoc.shapeSet->count : 0);
  if (modDoc.selKind != SEL_SHAPES || !modDoc.selection)
    return;
  int curves = 0, points = 0;
  eachSelectedShape([&](shape2dDef *s) {
    curves += s->count;
    points += shape2dPointCount(s);
  });
  setText(SP_SHAPE, SHAPE_CURVES, "%g", curves);
  setText(SP_SHAPE, SHAPE_POINTS, "%g", points);
}

static void fillSelShapes(graphObjDef *)
{
  float c[2], h[2];
  selectedShapesBounds(c, h);
  // The centre fields keep the full float, because moveCentre later subtracts the current centre
  // from them.
  setFloat(SP_SEL_SHAPES, SEL_X, c[0], 0);
  setFloat(SP_SEL_SHAPES, SEL_Y, c[1], 1);
  setText(SP_SEL_SHAPES, SEL_MAX_X, "%g", h[0]);
  setText(SP_SEL_SHAPES, SEL_MAX_Y, "%g", h[1]);
}

static void fillCircle(graphObjDef *)
{
  // param1 is the radius that regenerate stored, not a measurement, so a circle scaled afterwards
  // still shows the radius it was generated with.
  if (curve2dDef *c = generatedCurve())
    setFloat(SP_CIRCLE, 0, c->param1, 0);
}

static void fillRectangle(graphObjDef *)
{
  if (curve2dDef *c = generatedCurve()) {
    setFloat(SP_RECTANGLE, RECT_W, c->param1, 0);
    setFloat(SP_RECTANGLE, RECT_H, c->param2, 0);
  }
}

static void fillPolygon(graphObjDef *)
{
  curve2dDef *c = generatedCurve();
  graphObjDef *n = field(SP_POLYGON, POLY_N);
  if (!c || !n || n->type != GO_INT_SPIN)
    return;
  // The corner count is kept as a float in param1. Unlike setFloat, this sets only the value and
  // asks the spin to rewrite its own text.
  n->intSpin.value = (int)c->param1;
  n->intSpin.reformat = 1;
  setFloat(SP_POLYGON, POLY_R, c->param2, 0);
}

static void setChoice(int which, int n, int value)
{
  // Values above 2 show as the first entry, which matches what choiceOf returns for them.
  graphObjDef *f = field(which, n);
  if (f && f->type == GO_COMBO)
    f->combo.selected = value <= 2 ? value : 0;
}

static void fillShapePoint(graphObjDef *)
{
  // Without a valid point the fields keep their last contents; shapePointPanelChanged makes the
  // same test and so ignores them.
  curve2dPointDef *p = selectedPoint();
  if (!p)
    return;
  setFloat(SP_POINT, POINT_X, p->x, 0);
  setFloat(SP_POINT, POINT_Y, p->y, 1);
  setChoice(SP_POINT, POINT_CONTINUITY, p->continuity);
}

static void fillCurve3d(graphObjDef *)
{
  setText(SP_CURVE3D, 0, "%g", modDoc.curve3d ? modDoc.curve3d->count : 0);
}

static void fillCurve3dPoint(graphObjDef *)
{
  curve3dPointDef *p = selectedPoint3d();
  if (!p)
    return;
  setFloat(SP_CURVE3D_POINT, POINT3_X, p->x, 0);
  setFloat(SP_CURVE3D_POINT, POINT3_Y, p->y, 1);
  setFloat(SP_CURVE3D_POINT, POINT3_Z, p->z, 2);
  setChoice(SP_CURVE3D_POINT, POINT3_CONTINUITY, p->continuity);
}

// ---- actions ----

// A panel's change is a step of the editor the panel belongs to: Undo
// returns to the tool the user edits with.  A commit that leaves the shapes
// as they were records none.
template <typename F> static void panelChange(const char *message, F change)
{
  shapeTypedChange(message, modDoc.toolId, change);
}

static void afterNumericCommand()
{
  viewRefreshViews();
  viewRefreshParamArea();
  paramAreaScrollTop();
}

static int moveCentre(graphObjDef *w, int axis)
{
  if (!modDoc.selection || !w || w->type != GO_FLOAT_SPIN)
    return 1;
  float c[2], h[2];
  // The typed value is an absolute position, so the shift is its distance from the present centre:
  // centre 4, typed 10, shift 6. Every selected shape gets the same shift and their arrangement is
  // kept.
  selectedShapesBounds(c, h);
  float d[3] = {0.0f, 0.0f, 0.0f};
  d[axis] = w->floatSpin.value - c[axis];
  logPrintVector("params shape translate :", d);
  panelChange("Move", [&d] { eachSelectedShape([&d](shape2dDef *s) { shape2dMove(s, d[0], d[1]); }); });
  viewRefreshViews();
  graphObjDraw(w);
  return 1;
}

int selShapesCenterXChanged(graphObjDef *w) { return moveCentre(w, 0); }
int selShapesCenterYChanged(graphObjDef *w) { return moveCentre(w, 1); }

// Field n of a "Proceed" panel as a number: 1 with *out set, or 0 after the
// warning (under the panel's title) that refuses one past the float range.
static int typedOf(int id, int n, const char *title, const char *field, float *out)
{
  // id is an SP_ value, as textOf expects, not the PP_ id of the slot.
  return reqTypedFloatOrWarn(title, field, textOf(id, n), out);
}

int shapeMoveProceed(graphObjDef *)
{
  float d[3] = {0.0f, 0.0f, 0.0f};
  // The tests run left to right and stop at the first refusal, so at most one warning appears and
  // nothing moves unless both numbers are accepted.
  if (!modDoc.selection || !typedOf(SP_MOVE, MOVE_DX, "Move", "dx", &d[0]) ||
      !typedOf(SP_MOVE, MOVE_DY, "Move", "dy", &d[1]))
    return 1;
  logPrintVector("drop translate shape:", d);
  panelChange("Move shape", [&d] { eachSelectedShape([&d](shape2dDef *s) { shape2dMove(s, d[0], d[1]); }); });
  afterNumericCommand();
  return 1;
}

// m about the mean of the selected shapes' centres.
static void transformSelected(const mat23Def *m, const char *message)
{
  // The pivot is taken before any shape changes and shared by all of them, so the selection turns
  // or scales as one group. Without a pivot no undo step is recorded.
  float pivot[2];
  if (!selectedShapesPivot(pivot))
    return;
  panelChange(message, [&] { selectedShapesTransformAbout(m, pivot); });
  afterNumericCommand();
}

int shapeRotateProceed(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  float typed;
  if (!typedOf(SP_ROTATE, ROTATE_ANGLE, "Rotate", "Rotate by", &typed))
    return 1;
  int angle = degWhole(typed);
  logPrintInt("drop rotate : %d", angle);
  // C++ keeps the sign in a remainder, hence the second step: -90 gives -90, then 270, while 450
  // gives 90 and 360 gives 0.
  mat23Def m;
  // The degree tables hold 0..359.
  mat23Rotate(&m, ((angle % 360) + 360) % 360);
  transformSelected(&m, "Rotate shape");
  return 1;
}

static int scaleSelected(float sx, float sy, const char *log, const char *message)
{
  if (!modDoc.selection)
    return 1;
  // The third component only fills the vector for the log; the matrix uses sx and sy.
  float v[3] = {sx, sy, 0.0f};
  logPrintVector(log, v);
  mat23Def m;
  mat23Scale(&m, sx, sy);
  transformSelected(&m, message);
  return 1;
}

int shapeFreeScaleProceed(graphObjDef *)
{
  float sx, sy;
  if (!modDoc.selection || !typedOf(SP_FREE_SCALE, SCALE_SX, "Free Scale", "sx", &sx) ||
      !typedOf(SP_FREE_SCALE, SCALE_SY, "Free Scale", "sy", &sy))
    return 1;
  return scaleSelected(sx, sy, "drop scale shape :", "Scale shape");
}

int shapeUnifScaleProceed(graphObjDef *)
{
  float s;
  if (!modDoc.selection || !typedOf(SP_UNIF_SCALE, UNIF_S, "Unif. Scale", "s", &s))
    return 1;
  return scaleSelected(s, s, "drop uniform scale shape :", "Uniform scale shape");
}

// The first selected shape's curve 0 made again as fresh, then put where
// the old one's matrix had taken it; records naming the old curve name the
// new one.
static void regenerate(curve2dDef *fresh, int kind, float p1, float p2)
{
  selectionDef *first = selectionFirst(&modDoc);
  shape2dDef *shape = first ? first->shape : NULL;
  // This function owns fresh from the start, so it frees it when there is no shape to receive it.
  if (!fresh || !shape || shape->count < 1) {
    curve2dFree(fresh);
    return;
  }
  curve2dDef *old = shape->curves[0];
  // Copied by value before the curve is removed. After that, old serves only as an address to
  // compare and must not be read through.
  mat23Def kept = old->matrix;
  shape2dRemoveCurve(shape, 0);
  // The kind and parameters are what the fill functions show and what regenerateAs compares with
  // next time; without them each commit would look like a change.
  fresh->primitive = (uint8_t)kind;
  fresh->param1 = p1;
  fresh->param2 = p2;
  curve2dTransform(fresh, &kept);
  // On success the shape holds its own copy, so ours is freed and fresh is set to the shape's
  // curve for the records below.
  if (shape2dAddCurve(shape, fresh)) {
    curve2dFree(fresh);
    fresh = shape->count > 0 ? shape->curves[0] : NULL;
  }
  // The whole list is walked because several records may name the same curve, and one left behind
  // would point at a curve that has been removed.
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (((selectionDef *)l->item)->curve == old)
      ((selectionDef *)l->item)->curve = fresh;
  viewRefreshParamArea();
  viewRefreshViews();
}

// The first selected shape's generated curve 0 made again with the panel's
// values; nothing when they are the values it was made with.
static void regenerateAs(const char *message, int kind, float p1, float p2, curve2dDef *(*make)(float, float))
{
  // A circle of radius 10 committed again with 10 matches kind, 10 and 0, so no undo step appears.
  // A curve whose point was edited has become CURVE2D_FREE and is generated anew even with equal
  // numbers.
  curve2dDef *c = generatedCurve();
  if (!c || (c->primitive == kind && c->param1 == p1 && c->param2 == p2))
    return;
  // The curve is made inside the recorded change, so nothing is allocated when the commit is
  // dropped above.
  panelChange(message, [&] { regenerate(make(p1, p2), kind, p1, p2); });
}

int circlePanelChanged(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  // A circle has one parameter; the second is passed as 0 and must stay so, or the comparison in
  // regenerateAs would never match.
  float r = floatOf(SP_CIRCLE, 0), v[3] = {r, r, 0.0f};
  logPrintVector("drop circle shape :", v);
  regenerateAs("Circle Shape, change radius", CURVE2D_CIRCLE, r, 0.0f,
               [](float r, float) { return curve2dNewCircle(r); });
  return 1;
}

int rectanglePanelChanged(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  float w = floatOf(SP_RECTANGLE, RECT_W), h = floatOf(SP_RECTANGLE, RECT_H), v[3] = {w, h, 0.0f};
  logPrintVector("drop rectangle shape :", v);
  regenerateAs("Rectangle Shape", CURVE2D_RECT, w, h, [](float w, float h) { return curve2dNewRect(w, h); });
  return 1;
}

int polygonPanelChanged(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  graphObjDef *nf = field(SP_POLYGON, POLY_N);
  // Falls back to 3 when the field is missing, and the clamp below raises anything smaller to the
  // least polygon.
  int n = nf && nf->type == GO_INT_SPIN ? nf->intSpin.value : 3;
  if (n < 3)
    n = 3;
  float r = floatOf(SP_POLYGON, POLY_R), v[3] = {(float)n, r, 0.0f};
  logPrintVector("drop poly shape :", v);
  // The corner count is stored first and the radius second, but curve2dNewPolygon takes the radius
  // first, so the lambda swaps them.
  regenerateAs("Polygonal Shape", CURVE2D_POLYGON, (float)n, r,
               [](float n, float r) { return curve2dNewPolygon(r, (int)n); });
  return 1;
}

// The point of record s moved by (dx, dy) with its handles (an on-curve
// point only) and given the continuity.
static void editPoint2d(selectionDef *s, curve2dDef *c, curve2dPointDef *p, float dx, float dy, int continuity)
{
  // A curve edited by hand no longer follows from its parameters, so it stops being a circle,
  // rectangle or polygon, even if only the continuity changed.
  c->primitive = CURVE2D_FREE;
  // Handles next to the point move by the same amount, which keeps the tangents there. On-curve
  // neighbours stay where they are.
  if (p->onCurve) {
    p->x += dx;
    p->y += dy;
    // On a closed curve the neighbours wrap: with 12 points and index 0, next is 1 and prev is 11.
    // On an open curve prev is then -1, and the range test in the loop rejects it.
    int n = c->count, next = s->index + 1, prev = s->index - 1;
    if (c->closed) {
      next %= n;
      prev = (prev + n) % n;
    }
    for (int k : {next, prev})
      if (k >= 0 && k < n && k != s->index && !c->points[k].onCurve && !(k == prev && prev == next)) {
        c->points[k].x += dx;
        c->points[k].y += dy;
      }
  }
  p->continuity = (uint8_t)continuity;
}

int shapePointPanelChanged(graphObjDef *)
{
  curve2dPointDef *p = selectedPoint();
  if (!p)
    return 1;
  // selectedPoint succeeded, so the record and its curve exist and need no second test.
  selectionDef *s = selectionFirst(&modDoc);
  curve2dDef *c = s->curve;
  float dx = floatOf(SP_POINT, POINT_X) - p->x, dy = floatOf(SP_POINT, POINT_Y) - p->y;
  int continuity = choiceOf(SP_POINT, POINT_CONTINUITY);
  // A control point keeps its place: only its continuity can change.
  if (!(p->onCurve && (dx != 0.0f || dy != 0.0f)) && continuity == p->continuity)
    return 1;
  logPrint("params: edit curve2d point");
  panelChange("Edit point", [&] { editPoint2d(s, c, p, dx, dy, continuity); });
  viewRefreshViews();
  return 1;
}

int curve3dPointPanelChanged(graphObjDef *)
{
  curve3dPointDef *p = selectedPoint3d();
  if (!p)
    return 1;
  const float x = floatOf(SP_CURVE3D_POINT, POINT3_X), y = floatOf(SP_CURVE3D_POINT, POINT3_Y),
              z = floatOf(SP_CURVE3D_POINT, POINT3_Z);
  const int continuity = choiceOf(SP_CURVE3D_POINT, POINT3_CONTINUITY);
  // Unlike in 2D, a control point may be moved too, and only the point itself changes: its
  // neighbours keep their places.
  if (x == p->x && y == p->y && z == p->z && continuity == p->continuity)
    return 1;
  logPrint("params: edit curve3d point");
  curve3dTypedChange("Edit point", modDoc.toolId, [&] {
    p->x = x;
    p->y = y;
    p->z = z;
    p->continuity = (uint8_t)continuity;
  });
  viewRefreshViews();
  return 1;
}

// ---- installation ----

void shapePanelsInstall()
{
  static graphObjDef *(*const builders[SP_COUNT])() = {
      buildShapePanel,     buildSelShapesPanel, buildShapeMovePanel, buildShapeRotatePanel,
      buildShapeFreeScalePanel, buildShapeUnifScalePanel, buildCirclePanel, buildRectanglePanel,
      buildPolygonPanel,   buildShapePointPanel, buildCurve3dPanel,  buildCurve3dPointPanel};
  // The four Proceed panels have no filler, so their inputs keep what was last typed instead of
  // being reset from the document.
  static void (*const fillers[SP_COUNT])(graphObjDef *) = {
      fillShape, fillSelShapes, NULL, NULL, NULL, NULL, fillCircle, fillRectangle,
      fillPolygon, fillShapePoint, fillCurve3d, fillCurve3dPoint};
  for (int i = 0; i < SP_COUNT; i++) {
    // The loop translates between the two numberings: the tables are read by SP_ value and the
    // slots written by PP_ id.
    paramPanelSlots.build[specs[i].id] = builders[i];
    paramPanelSlots.fill[specs[i].id] = fillers[i];
  }
  // One entry releases all the panels of this module, whichever of them were built.
  paramPanelSlots.freeOwner[PO_CURVE] = freeCurvePanels;
}
