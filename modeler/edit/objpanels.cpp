// The object mode's parameter panels: builders over the plain panels' cells,
// the field callbacks and the release at exit.
#include "objpanels.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "actlog.h"
#include "csg3d.h"
#include "curve3d.h"
#include "moddoc.h"
#include "modops.h"
#include "modprim.h"
#include "note.h"
#include "reqlimit.h"
#include "panelkit.h"
#include "shape2d.h"
#include "zvmem.h"
#include "view.h"

// The panels this module builds, by parameter-panel id.
static paramPanelDef panels[PP_COUNT];
// 1 while the status line shows a refusal of the primitives' panels: the
// next edit that goes through takes it away.
static int statusRefusal;

void freeObjPanels()
{
  // Forgotten too: a second start in one process builds them again.
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    p.built = 0;
  }
  statusRefusal = 0;
}

// ---- fields ----

static graphObjDef *field(int id, int n) { return paramField(&panels[id].box, n); }

static float floatOf(int id, int n)
{
  graphObjDef *f = field(id, n);
  return f && f->type == GO_FLOAT_SPIN ? f->floatSpin.value : 0.0f;
}

// An integer field's value, or a text field's decimal integer, held at
// least at min (text fields are read while a number is still being typed).
static int intOf(int id, int n, int min)
{
  graphObjDef *f = field(id, n);
  long v = 0;
  if (f && f->type == GO_INT_SPIN)
    v = f->intSpin.value;
  else if (f && f->type == GO_INPUT)
    v = strtol(f->input.text, NULL, 10);
  if (v > 100000)
    v = 100000;
  return v < min ? min : (int)v;
}

// The text a field shows ("" for one without).
static const char *textOf(const graphObjDef *f)
{
  switch (f ? f->type : -1) {
    case GO_INPUT: return f->input.text;
    case GO_FLOAT_SPIN: return f->floatSpin.text;
    case GO_INT_SPIN: return f->intSpin.text;
    default: return "";
  }
}

static int checkOf(int id, int n)
{
  graphObjDef *f = field(id, n);
  return f && f->type == GO_RADIO ? f->radio.checked : 0;
}

// Gives field n of a panel its callback and, with min set, its lower limit.
static void wire(int id, int n, graphObjCallbackFn fn, const float *min = NULL)
{
  graphObjDef *f = field(id, n);
  if (!f)
    return;
  switch (f->type) {
    case GO_FLOAT_SPIN:
    case GO_INT_SPIN: paramSpinWire(f, fn, min); break;
    case GO_INPUT:
      f->input.editable = 1;
      f->input.enterFn = noAction;
      f->input.changeFn = fn;
      break;
    case GO_RADIO: f->radio.callback = fn; break;
    case GO_BUTTON: f->button.callback = fn; break;
  }
}

// ---- the selection walk ----

// The selected objects the panels act on: all in object selection, the
// first otherwise.
template <typename F>
static void eachSelected(F f)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *o = ((selectionDef *)l->item)->object;
    if (o)
      f(o);
    if (modDoc.selKind != SEL_OBJECTS)
      break;
  }
}

static void afterNumericCommand()
{
  viewRefreshViews();
  viewRefreshParamArea();
  paramAreaScrollTop();
}

// ---- "Sel. Objects" and "Pivot" ----

static int tellRefusal(const reqRefusalDef *why);

// The status line's refusal of a spin field's edit, the field then shown
// as the objects stand again.
static void refuseEdit(const reqRefusalDef *why)
{
  tellRefusal(why);
  viewRefreshParamArea();
}

// An edit that went through takes the status line's refusal away.
static void editWentThrough()
{
  if (statusRefusal)
    viewStatusText(NULL);
  statusRefusal = 0;
}

// 1 when the selection, moved by the transform m typed into spin field w
// (named name), stays sound for the panels: no vertex past the float range,
// the shape not lost to rounding, the centre and the lone object's pivot
// shown as finite numbers.  Otherwise 0 after the status line's refusal.
static int typedTransformKept(graphObjDef *w, const char *name, const mat3dDef *m)
{
  reqRefusalDef why;
  int verdict = 1;
  if (modObjSelectionPastFloatRange(&modDoc, m, 1) >= 0 || modObjSelectionLosesShape(&modDoc, m, 1, &verdict) >= 0) {
    if (verdict == 0)
      reqRefuseShapeLost(&why, name, textOf(w), "object");
    else
      reqRefuseFloatResult(&why, name, textOf(w));
    refuseEdit(&why);
    return 0;
  }
  vec3dDef c, moved;
  selectionCenter(&c);
  vec3dTransform(&moved, &c, m);
  modObjDef *lone = listCount(modDoc.selection) == 1 ? selectionFirstObject(&modDoc) : NULL;
  vec3dDef pivot = {0, 0, 0};
  if (lone)
    vec3dTransform(&pivot, &lone->pivot, m);
  for (int k = 0; k < 3; k++)
    if (!paramSpinShowsFinite(field(PP_SEL_OBJECTS, k), vec3dGet(&moved, k)) ||
        (lone && !paramSpinShowsFinite(field(PP_PIVOT, k), vec3dGet(&pivot, k)))) {
      reqRefuseFloatResult(&why, name, textOf(w));
      refuseEdit(&why);
      return 0;
    }
  return 1;
}

static int moveCentre(graphObjDef *w, int axis)
{
  static const char *const names[3] = {"Center x", "Center y", "Center z"};
  vec3dDef c;
  selectionCenter(&c);
  // A centre left or committed as shown moves nothing.
  float now = vec3dGet(&c, axis);
  if (paramSpinShows(w, now))
    return 1;
  float d[3] = {0, 0, 0};
  d[axis] = w->floatSpin.value - now;
  mat3dDef m;
  mat3dIdentity(&m);
  m.m[4 * axis + 3] = d[axis];
  if (!typedTransformKept(w, names[axis], &m))
    return 1;
  editWentThrough();
  logPrintVector("params translate :", d);
  viewUndoRecord(UNDO_CHANGED, "Translate", modDoc.toolId);
  eachSelected([&](modObjDef *o) { modObjTranslate(o, d[0], d[1], d[2]); });
  viewRefreshViews();
  // The pivots went with the objects: the Pivot panel shows where, as the
  // centre fields show the new centre.
  viewRefreshParamArea();
  return 1;
}

int onSelObjectsCenterX(graphObjDef *w) { return moveCentre(w, 0); }
int onSelObjectsCenterY(graphObjDef *w) { return moveCentre(w, 1); }
int onSelObjectsCenterZ(graphObjDef *w) { return moveCentre(w, 2); }

int onPivotPosition(graphObjDef *w)
{
  static const char *const names[3] = {"Pivot x", "Pivot y", "Pivot z"};
  if (listCount(modDoc.selection) != 1)
    return 1;
  modObjDef *o = selectionFirstObject(&modDoc);
  if (!o)
    return 1;
  // A field that shows the pivot as it stands keeps its coordinate (not
  // the coordinate rounded to the step that the field shows).
  float was[3] = {o->pivot.x, o->pivot.y, o->pivot.z}, at[3];
  int changed = 0;
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = field(PP_PIVOT, k);
    at[k] = !f || paramSpinShows(f, was[k]) ? was[k] : floatOf(PP_PIVOT, k);
    changed |= at[k] != was[k];
    if (!paramSpinShowsFinite(f, at[k])) {
      reqRefusalDef why;
      reqRefuseFloatResult(&why, names[k], textOf(f));
      refuseEdit(&why);
      return 1;
    }
  }
  if (!changed)
    return 1;
  editWentThrough();
  logPrint("tools: move pivot");
  viewUndoRecordPanelEdit(w, "Move pivot");
  o->pivot.x = at[0];
  o->pivot.y = at[1];
  o->pivot.z = at[2];
  paramAreaScrollTop();
  viewRefreshViews();
  return 1;
}

int onSdsLevel(graphObjDef *w)
{
  int level = w->intSpin.value;
  if (level < 0 || level > 5)
    return 1;
  int changed = 0;
  eachSelected([&](modObjDef *o) { changed |= o->def.intParams[0] != level; });
  if (!changed)
    return 1;
  if (selectionFirstObject(&modDoc))
    viewUndoRecordPanelEdit(w, "Subdivision Level");
  eachSelected([&](modObjDef *o) { o->def.intParams[0] = level; });
  viewRefreshViews();
  viewRefreshParamArea();
  paramAreaScrollTop();
  return 1;
}

// ---- primitives ----

// The names the status line gives the primitives' fields, by field index.
static const struct {
  int id;
  const char *names[9];
} primitiveFields[] = {
    {PP_BOX, {"Size x", "Size y", "Size z", "Sub. Div. x", "Sub. Div. y", "Sub. Div. z"}},
    {PP_THICK_BOX,
     {"Size x", "Size y", "Size z", "Thickness x", "Thickness y", "Thickness z", "Sub. Div. x", "Sub. Div. y",
      "Sub. Div. z"}},
    {PP_CYLINDER, {"r", "h", "n", "s"}},
    {PP_THICK_CYLINDER, {"r", "h", "rt", "ht", "n", "s"}},
    {PP_SPHERE, {"r", "v", "z"}},
    {PP_THICK_SPHERE, {"r", "t", "v", "z"}},
    {PP_PLANE, {"Size x", "Size y", "Sub. Div. x", "Sub. Div. y"}},
    {PP_CONE, {"r", "h", "s"}},
    {PP_THICK_CONE, {"r", "h", "rt", "ht", "s"}},
    {PP_TORUS, {"radius b", "radius s", "sub. div. b", "sub. div. s"}},
    {PP_THICK_TORUS, {"radius b", "radius s", "thickness", "sub. div. b", "sub. div. s"}},
};

static const char *fieldName(int id, int n)
{
  for (const auto &p : primitiveFields)
    if (p.id == id && n >= 0 && n < 9 && p.names[n])
      return p.names[n];
  return "";
}

static int tellRefusal(const reqRefusalDef *why)
{
  viewStatusText(why->text);
  statusRefusal = 1;
  return 1;
}

// The first count text fields of a thick panel as numbers (no number reads
// 0, a negative one 0) into v: 1, or 0 with the status line telling why the
// first that is no finite float is refused (the fields are read at each
// key, so no warning interrupts the typing).
static int thickFloats(int id, int count, float *v)
{
  for (int n = 0; n < count; n++) {
    graphObjDef *f = field(id, n);
    reqRefusalDef why;
    if (!reqTypedFloat(&why, fieldName(id, n), textOf(f), &v[n]))
      return !tellRefusal(&why);
    v[n] = v[n] > 0.0f ? v[n] : 0.0f;
  }
  return 1;
}

// The status line's refusal of an edit of field w of panel id that would
// place a vertex past the float range.
static void tellPastFloatRange(const graphObjDef *w, int id)
{
  int n = 0;
  while (field(id, n) && field(id, n) != w)
    n++;
  reqRefusalDef why;
  reqRefuseFloatResult(&why, fieldName(id, n), textOf(w));
  tellRefusal(&why);
}

// What the number fields of the primitive panels show, two letters a field
// in field order: "f<k>" float parameter k, "i<k>" integer parameter k, "c<k>"
// the cells of a grid side that stores integer parameter k as its points;
// "--" a field whose every change is one (a check box) or that is read at
// each key (a thick panel's text).
static const struct {
  int id;
  const char *shows;
} primitiveShows[] = {
    {PP_BOX, "f0f1f2i0i1i2"}, {PP_CYLINDER, "f0f1i0i1"}, {PP_SPHERE, "f0i0i1"}, {PP_PLANE, "f0f1c0c1"},
    {PP_CONE, "f0f1i0"},      {PP_TORUS, "f0f1i0i1"},    {PP_THICK_BOX, "------i0i1i2"},
};

// 1 when spin field w of primitive panel id was committed as it shows the
// object's parameter: the commit changes nothing.
static int primitiveFieldShows(graphObjDef *w, int id, const modObjDef *o)
{
  int n = 0;
  while (field(id, n) && field(id, n) != w)
    n++;
  for (const auto &p : primitiveShows) {
    if (p.id != id || n >= (int)strlen(p.shows) / 2)
      continue;
    char kind = p.shows[2 * n];
    int k = p.shows[2 * n + 1] - '0';
    const int *ints = o->def.intParams;
    switch (kind) {
      case 'f': return paramSpinShows(w, o->def.floatParams[k]);
      case 'i': return paramSpinShows(w, (float)ints[k]);
      case 'c': return paramSpinShows(w, (float)(ints[k] > 1 ? ints[k] - 1 : 1));
    }
  }
  return 0;
}

// A rebuild from field w of panel id: nothing without a selection, else the
// log line (when given), the undo step (shared by edits of w in a row), the
// builder on the first selected object and the views redrawn; nothing for a
// field committed as it shows the object.  A builder
// that makes nothing leaves the object as it was, without a step of its
// own; one refused for a vertex past the float range is told on the status
// line, naming w.
template <typename F>
static int rebuild(graphObjDef *w, int id, const char *step, const char *logLine, F build)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (!o || primitiveFieldShows(w, id, o))
    return 1;
  if (logLine)
    logPrint(logLine);
  int recorded = viewUndoRecordPanelEdit(w, step);
  if (build(o)) {
    editWentThrough();
  } else {
    if (recorded == UNDO_PANEL_NEW)
      viewUndoDropLast();
    if (modPrimPastFloatRange())
      tellPastFloatRange(w, id);
  }
  viewRefreshViews();
  return 1;
}

static void logCounts(const char *label, int nx, int ny, int nz)
{
  float v[3] = {(float)nx, (float)ny, (float)nz};
  logPrintVector(label, v);
}

int onBoxPanel(graphObjDef *w)
{
  return rebuild(w, PP_BOX, "Edit Box", NULL, [](modObjDef *o) {
    const int p = PP_BOX;
    int nx = intOf(p, 3, 1), ny = intOf(p, 4, 1), nz = intOf(p, 5, 1);
    logCounts("tools: edit cude : nb=", nx, ny, nz);
    vec3dDef size = {floatOf(p, 0), floatOf(p, 1), floatOf(p, 2)};
    return modObjBox(&modDoc, &size, nx, ny, nz, o);
  });
}

int onCylinderPanel(graphObjDef *w)
{
  return rebuild(w, PP_CYLINDER, "Edit Cylinder", "tools: edit cylinder", [](modObjDef *o) {
    const int p = PP_CYLINDER;
    return modObjCylinder(&modDoc, floatOf(p, 0), floatOf(p, 1), intOf(p, 2, 1), intOf(p, 3, 3), checkOf(p, 4),
                          checkOf(p, 5), o);
  });
}

int onSpherePanel(graphObjDef *w)
{
  return rebuild(w, PP_SPHERE, "Edit Sphere", "tools: edit sphere", [](modObjDef *o) {
    return modObjSphere(&modDoc, floatOf(PP_SPHERE, 0), intOf(PP_SPHERE, 1, 3), intOf(PP_SPHERE, 2, 3), o);
  });
}

int onPlanePanel(graphObjDef *w)
{
  return rebuild(w, PP_PLANE, "Edit Grid", "tools: edit grid", [](modObjDef *o) {
    const int p = PP_PLANE;
    // The fields show cells; the grid is given (and stores) points.
    return modObjGrid(&modDoc, floatOf(p, 0), floatOf(p, 1), intOf(p, 2, 1) + 1, intOf(p, 3, 1) + 1, checkOf(p, 4),
                      o);
  });
}

int onConePanel(graphObjDef *w)
{
  return rebuild(w, PP_CONE, "Edit Cone", "tools: edit cone", [](modObjDef *o) {
    return modObjCone(&modDoc, floatOf(PP_CONE, 0), floatOf(PP_CONE, 1), intOf(PP_CONE, 2, 1), checkOf(PP_CONE, 3),
                      o);
  });
}

int onTorusPanel(graphObjDef *w)
{
  return rebuild(w, PP_TORUS, "Edit Torus", "tools: edit torus", [](modObjDef *o) {
    const int p = PP_TORUS;
    return modObjTorus(&modDoc, floatOf(p, 0), floatOf(p, 1), intOf(p, 2, 3), intOf(p, 3, 1), o);
  });
}

// Thick panels: text fields, read as they are being typed.

int onThickBoxPanel(graphObjDef *w)
{
  const int p = PP_THICK_BOX;
  float v[6];
  if (!thickFloats(p, 6, v))
    return 1;
  return rebuild(w, p, "Edit Box", NULL, [&v](modObjDef *o) {
    int nx = intOf(p, 6, 1), ny = intOf(p, 7, 1), nz = intOf(p, 8, 1);
    logCounts("tools: edit thick cude : nb=", nx, ny, nz);
    vec3dDef size = {v[0], v[1], v[2]}, thickness = {v[3], v[4], v[5]};
    return modObjThickBox(&modDoc, &size, &thickness, nx, ny, nz, o);
  });
}

int onThickCylinderPanel(graphObjDef *w)
{
  const int p = PP_THICK_CYLINDER;
  float v[4];
  if (!thickFloats(p, 4, v))
    return 1;
  return rebuild(w, p, "Edit Cylinder", "tools: edit thick cylinder", [&v](modObjDef *o) {
    return modObjThickCylinder(&modDoc, v[0], v[1], v[2], v[3], intOf(p, 4, 1), intOf(p, 5, 3), checkOf(p, 6),
                               checkOf(p, 7), o);
  });
}

int onThickSpherePanel(graphObjDef *w)
{
  const int p = PP_THICK_SPHERE;
  float v[2];
  if (!thickFloats(p, 2, v))
    return 1;
  return rebuild(w, p, "Edit Sphere", "tools: edit thick sphere", [&v](modObjDef *o) {
    return modObjThickSphere(&modDoc, v[0], v[1], intOf(p, 2, 3), intOf(p, 3, 3), o);
  });
}

int onThickConePanel(graphObjDef *w)
{
  const int p = PP_THICK_CONE;
  float v[4];
  if (!thickFloats(p, 4, v))
    return 1;
  return rebuild(w, p, "Edit Cone", "tools: edit cone", [&v](modObjDef *o) {
    return modObjThickCone(&modDoc, v[0], v[1], v[2], v[3], intOf(p, 4, 1), checkOf(p, 5), o);
  });
}

int onThickTorusPanel(graphObjDef *w)
{
  const int p = PP_THICK_TORUS;
  float v[3];
  if (!thickFloats(p, 3, v))
    return 1;
  return rebuild(w, p, "Edit Torus", "tools: edit torus", [&v](modObjDef *o) {
    return modObjThickTorus(&modDoc, v[0], v[1], v[2], intOf(p, 3, 3), intOf(p, 4, 1), o);
  });
}

// ---- swept objects ----

static void afterSubDiv()
{
  paramAreaScrollTop();
  viewRefreshViews();
  viewRefreshParamArea();
}

int onSubDivPanel(graphObjDef *w)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  int n = intOf(PP_SUBDIV, 0, 1);
  if (!o || n == o->def.intParams[0])
    return 1;
  viewUndoRecordPanelEdit(w, "Subdivisions");
  shape2dDef *shape = o->def.shape ? shape2dCopy(o->def.shape) : NULL;
  if (o->def.type == CSG3D_PYRAMID)
    modObjPyramid(&modDoc, o, shape, n);
  else if (o->def.type == CSG3D_PLANE_POLYGON && o->def.intParams[1])
    modObjFaceOneSided(&modDoc, o, shape, n);
  else if (o->def.type == CSG3D_PLANE_POLYGON)
    modObjFaceTwoSided(&modDoc, o, shape, n);
  else
    shape2dFree(shape);
  afterSubDiv();
  return 1;
}

int onSubDiv2Panel(graphObjDef *w)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  int first = intOf(PP_SUBDIV2, 0, 1), second = intOf(PP_SUBDIV2, 1, 1);
  if (!o || (first == o->def.intParams[0] && second == o->def.intParams[1]))
    return 1;
  viewUndoRecordPanelEdit(w, "Subdivisions");
  const csg3dDef &d = o->def;
  shape2dDef *shape = d.shape ? shape2dCopy(d.shape) : NULL;
  curve3dDef *path = d.curve ? curve3dCopy(d.curve) : NULL;
  switch (d.type) {
    case CSG3D_LATHE_AXIS: {
      float ax = d.floatParams[0], ay = d.floatParams[1];
      const curve2dDef *c = shape && shape->count > 0 ? shape->curves[0] : NULL;
      if (ax == 0.0f && ay == 0.0f && c && c->count > 0) {
        ax = c->points[0].x - c->points[c->count - 1].x;
        ay = c->points[0].y - c->points[c->count - 1].y;
      }
      modObjLatheAxis(&modDoc, o, ax, ay, shape, first, second);
      shape = NULL;
      break;
    }
    case CSG3D_LATHE: modObjLathe(&modDoc, o, shape, first, second); shape = NULL; break;
    case CSG3D_EXTRUDE:
      modObjExtrude(&modDoc, d.intParams[2], o, shape, first, path, second);
      shape = NULL, path = NULL;
      break;
    case CSG3D_SKIN:
      modObjSkin(&modDoc, d.intParams[2], d.intParams[3], o, shape, first, path, second);
      shape = NULL, path = NULL;
      break;
  }
  shape2dFree(shape);
  curve3dFree(path);
  afterSubDiv();
  return 1;
}

// ---- the numeric tool panels ----

// 1 when the selection stays within the float range under the n parts m
// of a transform typed into fields 0..n-1 of panel id (named names[k]) and
// keeps its shape (modObjSelectionLosesShape); otherwise 0 after the
// warning under title naming the first field whose part does not.
static int transformFits(const char *title, int id, const char *const *names, const mat3dDef *m, int n)
{
  reqRefusalDef why;
  int verdict = 1;
  int k = modObjSelectionPastFloatRange(&modDoc, m, n);
  if (k >= 0) {
    reqRefuseFloatResult(&why, names[k], textOf(field(id, k)));
  } else if ((k = modObjSelectionLosesShape(&modDoc, m, n, &verdict)) >= 0) {
    if (verdict == 0)
      reqRefuseShapeLost(&why, names[k], textOf(field(id, k)), "object");
    else
      reqRefuseFloatResult(&why, names[k], textOf(field(id, k)));
  } else {
    return 1;
  }
  reqWarn(title, &why);
  return 0;
}

// The panels' Proceed with nothing selected has nothing to transform: no step.
int onObjMoveProceed(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  float d[3] = {floatOf(PP_OBJ_MOVE, 0), floatOf(PP_OBJ_MOVE, 1), floatOf(PP_OBJ_MOVE, 2)};
  // A move by nothing changes nothing: no step.
  if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
    return 1;
  mat3dDef m[3];
  for (int k = 0; k < 3; k++) {
    mat3dIdentity(&m[k]);
    m[k].m[4 * k + 3] = d[k];
  }
  static const char *const names[3] = {"dx", "dy", "dz"};
  if (!transformFits("Move", PP_OBJ_MOVE, names, m, 3))
    return 1;
  logPrintVector("drop translate :", d);
  viewUndoRecord(UNDO_CHANGED, "Translate", modDoc.toolId);
  eachSelected([&](modObjDef *o) { modObjTranslate(o, d[0], d[1], d[2]); });
  afterNumericCommand();
  return 1;
}

int onObjFreeRotateProceed(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  vec3dDef c;
  selectionCenter(&c);
  int dx = intOf(PP_OBJ_FREE_ROTATE, 0, -100000), dy = intOf(PP_OBJ_FREE_ROTATE, 1, -100000),
      dz = intOf(PP_OBJ_FREE_ROTATE, 2, -100000);
  if (dx % 360 == 0 && dy % 360 == 0 && dz % 360 == 0)
    return 1;
  float v[3] = {(float)dx, (float)dy, (float)dz};
  logPrintVector("drop translate :", v);
  viewUndoRecord(UNDO_CHANGED, "Rotate", modDoc.toolId);
  // modObjRotate turns about z, x and y, in that order.
  eachSelected([&](modObjDef *o) { modObjRotate(o, dz, dx, dy, &c); });
  afterNumericCommand();
  return 1;
}

int onObjResizeProceed(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  vec3dDef c, size;
  selectionCenter(&c);
  selectionSize(&size);
  float f[3];
  mat3dDef m[3];
  for (int k = 0; k < 3; k++) {
    float s = vec3dGet(&size, k);
    f[k] = s != 0.0f ? floatOf(PP_OBJ_RESIZE, k) / s : 1.0f;
    float axis[3] = {1.0f, 1.0f, 1.0f};
    axis[k] = f[k];
    modObjScaleMatrix(&m[k], axis[0], axis[1], axis[2], &c);
  }
  // The size it has already: nothing to do.
  if (f[0] == 1.0f && f[1] == 1.0f && f[2] == 1.0f)
    return 1;
  static const char *const names[3] = {"x", "y", "z"};
  if (!transformFits("Resize", PP_OBJ_RESIZE, names, m, 3))
    return 1;
  logPrintVector("drop size :", f);
  viewUndoRecord(UNDO_CHANGED, "Scale", modDoc.toolId);
  eachSelected([&](modObjDef *o) { modObjScale(o, f[0], f[1], f[2], &c); });
  afterNumericCommand();
  return 1;
}

int onObjUnifScaleProceed(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  vec3dDef c;
  selectionCenter(&c);
  float s = floatOf(PP_OBJ_UNIF_SCALE, 0);
  if (s == 1.0f)
    return 1;
  mat3dDef m;
  modObjScaleMatrix(&m, s, s, s, &c);
  static const char *const names[1] = {"s"};
  if (!transformFits("Unif. Scale", PP_OBJ_UNIF_SCALE, names, &m, 1))
    return 1;
  float v[3] = {s, s, s};
  logPrintVector("drop uniform scale :", v);
  viewUndoRecord(UNDO_CHANGED, "Uniform Scale", modDoc.toolId);
  eachSelected([&](modObjDef *o) { modObjScale(o, s, s, s, &c); });
  afterNumericCommand();
  return 1;
}

// The Resize fields show the selection's size.
static void fillResize(graphObjDef *)
{
  vec3dDef size;
  selectionSize(&size);
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = field(PP_OBJ_RESIZE, k);
    if (f && f->type == GO_FLOAT_SPIN) {
      f->floatSpin.value = vec3dGet(&size, k);
      f->floatSpin.reformat = 1;
    }
  }
}

// ---- render command texts ----

// Edits *text in the note dialog under "Edit <what> command" or "Add <what>
// command"; an empty result leaves NULL.  An object's text (its button w
// given) records an undo step when it changes, shared by the edits of w in
// a row.
static void editText(char **text, const char *what, graphObjDef *w)
{
  char title[64];
  snprintf(title, sizeof title, "%s %s command", *text ? "Edit" : "Add", what);
  char *result = noteDialog(title, *text ? *text : "");
  if (result && !result[0]) {
    memFree(result);
    result = NULL;
  }
  int same = result && *text ? !strcmp(result, *text) : result == *text;
  if (w && !same) {
    char step[64];
    snprintf(step, sizeof step, "%s command", what);
    viewUndoRecordPanelEdit(w, step);
  }
  memFree(*text);
  *text = result;
  paramAreaScrollTop();
  viewRefreshParamArea();
}

int onObjPovCommand(graphObjDef *w)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (o)
    editText(&o->povText, "Obj POV", w);
  return 1;
}

int onObjRibCommand(graphObjDef *w)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (o)
    editText(&o->ribText, "Obj RIB", w);
  return 1;
}

int onScenePovCommand(graphObjDef *)
{
  editText(&modDoc.povText, "Scene POV", NULL);
  return 1;
}

int onSceneRibCommand(graphObjDef *)
{
  editText(&modDoc.ribText, "Scene RIB", NULL);
  return 1;
}

// ---- builders ----

// One field's wiring: field index, callback, lower limit (NO_MIN: none).
struct wiringDef {
  int field;
  graphObjCallbackFn fn;
  float min;
};

static const float NO_MIN = -1e30f;

static graphObjDef *build(int id, std::initializer_list<wiringDef> fields)
{
  paramPanelDef *p = &panels[id];
  if (p->built)
    return &p->box;
  if (!paramPanelMakeFor(p, id))
    return NULL;
  for (const wiringDef &f : fields)
    wire(id, f.field, f.fn, f.min == NO_MIN ? NULL : &f.min);
  return &p->box;
}

// Every field of a panel to one callback with one lower limit.
static graphObjDef *buildAll(int id, int count, graphObjCallbackFn fn, float min)
{
  paramPanelDef *p = &panels[id];
  if (p->built)
    return &p->box;
  if (!paramPanelMakeFor(p, id))
    return NULL;
  for (int n = 0; n < count; n++)
    wire(id, n, fn, min == NO_MIN ? NULL : &min);
  return &p->box;
}

static graphObjDef *buildSelObjects()
{
  return build(PP_SEL_OBJECTS,
               {{0, onSelObjectsCenterX, NO_MIN}, {1, onSelObjectsCenterY, NO_MIN}, {2, onSelObjectsCenterZ, NO_MIN}});
}
static graphObjDef *buildPivot() { return buildAll(PP_PIVOT, 3, onPivotPosition, NO_MIN); }
static graphObjDef *buildMesh() { return build(PP_MESH, {}); }
static graphObjDef *buildSdsMesh() { return build(PP_SDS_MESH, {}); }
static graphObjDef *buildLevel()
{
  graphObjDef *frame = build(PP_SDS, {{0, onSdsLevel, 0}});
  graphObjDef *f = field(PP_SDS, 0);
  if (f) {
    f->intSpin.bounds = 3;
    f->intSpin.max = 5;
  }
  return frame;
}
static graphObjDef *buildCube()
{
  return build(PP_BOX, {{0, onBoxPanel, 0}, {1, onBoxPanel, 0}, {2, onBoxPanel, 0},
                        {3, onBoxPanel, 1}, {4, onBoxPanel, 1}, {5, onBoxPanel, 1}});
}
static graphObjDef *buildCylinder()
{
  return build(PP_CYLINDER, {{0, onCylinderPanel, 0}, {1, onCylinderPanel, 0}, {2, onCylinderPanel, 1},
                             {3, onCylinderPanel, 3}, {4, onCylinderPanel, NO_MIN}, {5, onCylinderPanel, NO_MIN}});
}
static graphObjDef *buildSphere()
{
  return build(PP_SPHERE, {{0, onSpherePanel, 0}, {1, onSpherePanel, 3}, {2, onSpherePanel, 3}});
}
static graphObjDef *buildPlane()
{
  return build(PP_PLANE, {{0, onPlanePanel, 0}, {1, onPlanePanel, 0}, {2, onPlanePanel, 1}, {3, onPlanePanel, 1},
                          {4, onPlanePanel, NO_MIN}});
}
static graphObjDef *buildCone()
{
  return build(PP_CONE, {{0, onConePanel, 0}, {1, onConePanel, 0}, {2, onConePanel, 1}, {3, onConePanel, NO_MIN}});
}
static graphObjDef *buildTorus()
{
  return build(PP_TORUS, {{0, onTorusPanel, 0}, {1, onTorusPanel, 0}, {2, onTorusPanel, 3}, {3, onTorusPanel, 1}});
}
static graphObjDef *buildThickBox()
{
  graphObjDef *frame = buildAll(PP_THICK_BOX, 6, onThickBoxPanel, NO_MIN);
  for (int n = 6; n < 9; n++) {
    float one = 1;
    wire(PP_THICK_BOX, n, onThickBoxPanel, &one);
  }
  return frame;
}
static graphObjDef *buildThickCylinder() { return buildAll(PP_THICK_CYLINDER, 8, onThickCylinderPanel, NO_MIN); }
static graphObjDef *buildThickSphere() { return buildAll(PP_THICK_SPHERE, 4, onThickSpherePanel, NO_MIN); }
static graphObjDef *buildThickCone() { return buildAll(PP_THICK_CONE, 6, onThickConePanel, NO_MIN); }
static graphObjDef *buildThickTorus() { return buildAll(PP_THICK_TORUS, 5, onThickTorusPanel, NO_MIN); }
static graphObjDef *buildSubDiv() { return build(PP_SUBDIV, {{0, onSubDivPanel, 1}}); }
static graphObjDef *buildSubDiv2() { return build(PP_SUBDIV2, {{0, onSubDiv2Panel, 1}, {1, onSubDiv2Panel, 1}}); }
static graphObjDef *buildObjRender() { return build(PP_OBJ_RENDER, {{0, onObjPovCommand, NO_MIN}, {1, onObjRibCommand, NO_MIN}}); }
static graphObjDef *buildSceneRender()
{
  return build(PP_SCENE_RENDER, {{0, onScenePovCommand, NO_MIN}, {1, onSceneRibCommand, NO_MIN}});
}
static graphObjDef *buildObjMove()
{
  return build(PP_OBJ_MOVE, {{0, noAction, NO_MIN}, {1, noAction, NO_MIN}, {2, noAction, NO_MIN},
                             {3, onObjMoveProceed, NO_MIN}});
}
static graphObjDef *buildObjFreeRotate()
{
  return build(PP_OBJ_FREE_ROTATE, {{0, noAction, NO_MIN}, {1, noAction, NO_MIN}, {2, noAction, NO_MIN},
                                    {3, onObjFreeRotateProceed, NO_MIN}});
}
static graphObjDef *buildObjResize()
{
  return build(PP_OBJ_RESIZE, {{0, noAction, 0}, {1, noAction, 0}, {2, noAction, 0}, {3, onObjResizeProceed, NO_MIN}});
}
static graphObjDef *buildObjUnifScale()
{
  return build(PP_OBJ_UNIF_SCALE, {{0, noAction, 0}, {1, onObjUnifScaleProceed, NO_MIN}});
}

void objPanelsInstall()
{
  static const struct {
    int id;
    graphObjDef *(*fn)();
  } builders[] = {
      {PP_SEL_OBJECTS, buildSelObjects},
      {PP_PIVOT, buildPivot},
      {PP_MESH, buildMesh},
      {PP_BOX, buildCube},
      {PP_THICK_BOX, buildThickBox},
      {PP_CYLINDER, buildCylinder},
      {PP_THICK_CYLINDER, buildThickCylinder},
      {PP_SPHERE, buildSphere},
      {PP_THICK_SPHERE, buildThickSphere},
      {PP_PLANE, buildPlane},
      {PP_CONE, buildCone},
      {PP_THICK_CONE, buildThickCone},
      {PP_TORUS, buildTorus},
      {PP_THICK_TORUS, buildThickTorus},
      {PP_SDS, buildLevel},
      {PP_SDS_MESH, buildSdsMesh},
      {PP_SUBDIV2, buildSubDiv2},
      {PP_SUBDIV, buildSubDiv},
      {PP_OBJ_RENDER, buildObjRender},
      {PP_SCENE_RENDER, buildSceneRender},
      {PP_OBJ_MOVE, buildObjMove},
      {PP_OBJ_FREE_ROTATE, buildObjFreeRotate},
      {PP_OBJ_RESIZE, buildObjResize},
      {PP_OBJ_UNIF_SCALE, buildObjUnifScale},
  };
  static_assert(sizeof builders / sizeof *builders == PP_OBJ_UNIF_SCALE - PP_SEL_OBJECTS, "every object panel but Material");
  for (const auto &b : builders)
    paramPanelSlots.build[b.id] = b.fn;
  paramPanelSlots.fill[PP_OBJ_RESIZE] = fillResize;
  paramPanelSlots.freeOwner[PO_OBJECT] = freeObjPanels;
}
