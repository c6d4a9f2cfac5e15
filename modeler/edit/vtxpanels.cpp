// The vertex panels and the "Miror" panel: builders over the plain panels'
// cells, the field callbacks and the release at exit.
#include "vtxpanels.h"

#include <stdio.h>
#include <stdlib.h>

#include <initializer_list>
#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "msgdlg.h"
#include "panelkit.h"
#include "reqlimit.h"
#include "toolid.h"
#include "vtxtbx.h"
#include "vtxtools.h"
#include "view.h"

static paramPanelDef panels[PP_COUNT];

static void freeRange(int first, int last)
{
  // Forgotten too: a second start in one process builds them again.
  for (int id = first; id <= last; id++) {
    paramPanelFree(&panels[id]);
    panels[id].built = 0;
  }
}

void freeVertexPanels() { freeRange(PP_SEL_VERTICES, PP_VTX_BEVEL); }
void freeMirorPanels() { freeRange(PP_MIROR, PP_MIROR); }

static graphObjDef *field(int id, int n) { return paramField(&panels[id].box, n); }

static float floatOf(int id, int n)
{
  graphObjDef *f = field(id, n);
  return f && f->type == GO_FLOAT_SPIN ? f->floatSpin.value : 0.0f;
}

static void redrawArea()
{
  viewRefreshParamArea();
}

// ---- moving the named vertices ----

// Each record's vertex moves by d (named twice: twice); the objects become
// plain meshes and the faces they touch get their planes again.
static void moveNamed(float dx, float dy, float dz)
{
  std::vector<modObjDef *> touched;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    modObjDef *o = s->object;
    if (!o || s->index < 0 || s->index >= o->mesh.nbVertices)
      continue;
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &o->def);
    vertex3dDef &v = o->mesh.vertices[s->index];
    v.x += dx, v.y += dy, v.z += dz;
    bool seen = false;
    for (modObjDef *t : touched)
      seen = seen || t == o;
    if (!seen)
      touched.push_back(o);
  }
  for (modObjDef *o : touched) {
    obj3dComputeFacePlanes(&o->mesh);
    obj3dComputeBoundSphere(&o->mesh);
    modObjUpdateBounds(o);
  }
}

// ---- "Sel. Vertices" ----

int onSelVertexNumber(graphObjDef *w)
{
  selectionDef *s = selectionFirst(&modDoc);
  if (listCount(modDoc.selection) != 1 || !s->object)
    return 1;
  logPrint("tools: down vertex num");
  int n = atoi(w->input.text);
  if (n != s->index && n >= 0 && n < s->object->mesh.nbVertices) {
    s->index = n;
    redrawArea();
  }
  viewRefreshViews();
  return 1;
}

// The status line's refusal of a typed position; the fields show the
// vertices as they stand again.
static void refusePosition(const reqRefusalDef *why)
{
  viewStatusText(why->text);
  redrawArea();
}

int onSelVertexPosition(graphObjDef *w)
{
  selectionDef *first = selectionFirst(&modDoc);
  if (!first || !first->object)
    return 1;
  // The mean of the named positions moves onto the typed point (for one
  // record: the vertex itself).
  double m[3] = {0, 0, 0};
  int n = 0;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s->object || s->index < 0 || s->index >= s->object->mesh.nbVertices)
      continue;
    const vertex3dDef &v = s->object->mesh.vertices[s->index];
    m[0] += v.x, m[1] += v.y, m[2] += v.z;
    n++;
  }
  if (!n)
    return 1;
  // A field that shows the mean as it stands moves nothing on its axis (a
  // field left or committed as shown moves nothing at all).
  float d[3];
  int changed = 0, k = 0;
  for (int a = 0; a < 3; a++) {
    graphObjDef *f = field(PP_SEL_VERTICES, 2 + a);
    float mean = (float)(m[a] / n);
    d[a] = !f || paramSpinShows(f, mean) ? 0.0f : floatOf(PP_SEL_VERTICES, 2 + a) - mean;
    changed |= d[a] != 0.0f;
    k = f == w ? a : k;
  }
  if (!changed)
    return 1;
  // The moved vertices keep their offsets from one another, every vertex
  // stays within half the float range and the fields show finite numbers.
  static const char *const names[2][3] = {{"Position x", "Position y", "Position z"},
                                          {"Barycenter x", "Barycenter y", "Barycenter z"}};
  const char *name = names[n > 1][k];
  shapeKeptDef kept = {};
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s->object || s->index < 0 || s->index >= s->object->mesh.nbVertices)
      continue;
    const vertex3dDef &v = s->object->mesh.vertices[s->index];
    vec3dDef image = {v.x + d[0], v.y + d[1], v.z + d[2]};
    const double exact[3] = {v.x, v.y, v.z};
    shapeKeptAdd(&kept, &image, exact);
  }
  int verdict = shapeKeptVerdict(&kept);
  for (int a = 0; a < 3 && verdict == 1; a++)
    if (!paramSpinShowsFinite(field(PP_SEL_VERTICES, 2 + a), (float)(m[a] / n) + d[a]))
      verdict = -1;
  if (verdict != 1) {
    reqRefusalDef why;
    if (verdict == 0)
      reqRefuseShapeLost(&why, name, w->floatSpin.text, "object");
    else
      reqRefuseFloatResult(&why, name, w->floatSpin.text);
    refusePosition(&why);
    return 1;
  }
  if (n == 1)
    logPrint("tools: down vertex");
  viewUndoRecordPanelEdit(w, "Move vertices");
  moveNamed(d[0], d[1], d[2]);
  viewRefreshViews();
  return 1;
}

int onSelVertexColor(graphObjDef *)
{
  warningDialog("Vertex Color", "Not done yet!", "Ok", NULL, NULL);
  return 1;
}

// ---- the tool panels ----

int onGrabRadius(graphObjDef *w)
{
  modDoc.grabRadius = w->floatSpin.value;
  logPrint("drop grab :");
  viewRefreshViews();
  return 1;
}

int onVtxUnifScale(graphObjDef *w)
{
  vtxScaleApply(&modDoc, w->floatSpin.value);
  viewRefreshViews();
  return 1;
}

int onMoveVerticesProceed(graphObjDef *)
{
  // A number past the float range is refused, naming its field, before
  // anything is recorded.
  float d[3];
  const char *names[3] = {"dx", "dy", "dz"};
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = field(PP_MOVE_VERTICES, k);
    if (!reqTypedFloatOrWarn("Move Vertices", names[k], f && f->type == GO_INPUT ? f->input.text : "", &d[k]))
      return 1;
  }
  if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
    return 1;
  logPrintVector("drop translate vertices :", d);
  viewUndoRecord(UNDO_CHANGED, "Move vertices", modDoc.toolId);
  moveNamed(d[0], d[1], d[2]);
  viewRefreshViews();
  redrawArea();
  return 1;
}

// The axis toggles: fields 0, 1, 2 of "Rotate Vertices"; the angle is 3.
int onRotateAxisToggle(graphObjDef *w)
{
  if (w->radio.checked)
    for (int k = 0; k < 3; k++) {
      graphObjDef *t = field(PP_ROTATE_VERTICES, k);
      if (t && t != w && t->type == GO_RADIO)
        t->radio.checked = 0;
    }
  redrawArea();
  return 1;
}

int onRotateVerticesAngle(graphObjDef *w)
{
  int axis = -1;
  for (int k = 0; k < 3 && axis < 0; k++) {
    graphObjDef *t = field(PP_ROTATE_VERTICES, k);
    if (t && t->type == GO_RADIO && t->radio.checked)
      axis = k;
  }
  if (axis < 0)
    return 1;
  vec3dDef a = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
  // The angle the vertices are turned by already, about the same axis.
  vec3dDef was = getVtxRotateAxis();
  int turn = ((w->intSpin.value % 360) + 360) % 360;
  if (turn == getVtxRotateAngle() && vec3dGet(&was, axis) == 1.0f)
    return 1;
  float v[3] = {a.x, a.y, a.z};
  logPrintVector("drop rotate vertices :", v);
  viewUndoRecord(UNDO_CHANGED, "Rotate vertices", modDoc.toolId);
  vtxRotateApply(&modDoc, &a, w->intSpin.value);
  viewRefreshViews();
  redrawArea();
  return 1;
}

int onVtxBevelPercent(graphObjDef *w)
{
  float p = w->floatSpin.value;
  p = p < 0.0f ? 0.0f : p > 100.0f ? 100.0f : p;
  setVtxBevelPercent(p);
  redrawArea();
  vtxBevelSetPercent(p);
  viewRefreshViews();
  return 1;
}

int onMirorThickness(graphObjDef *w)
{
  modDoc.mirorThickness = w->floatSpin.value;
  viewRefreshViews();
  return 1;
}

// ---- builders ----

// One field's wiring: the callback, and for float fields the start value,
// step and limits (bounds as the spin field takes them: 1 max, 2 min).
namespace {
struct panelWiringDef {
  int field;
  graphObjCallbackFn fn;
  float value, step;
  int bounds;
  float min, max;
  int width;  // 0: as the kit made it
};
}  // namespace

static graphObjDef *build(int id, std::initializer_list<panelWiringDef> fields)
{
  paramPanelDef *p = &panels[id];
  if (p->built)
    return &p->box;
  if (!paramPanelMakeFor(p, id))
    return NULL;
  for (const panelWiringDef &f : fields) {
    graphObjDef *w = field(id, f.field);
    if (!w)
      continue;
    if (f.width)
      w->width = f.width;
    switch (w->type) {
      case GO_FLOAT_SPIN:
        w->floatSpin.callback = f.fn;
        w->floatSpin.bounds = f.bounds;
        w->floatSpin.min = f.min;
        w->floatSpin.max = f.max;
        if (f.step > 0.0f) {
          w->floatSpin.value = f.value;
          w->floatSpin.step = f.step;
          w->floatSpin.reformat = 1;
        }
        break;
      case GO_INT_SPIN: w->intSpin.callback = f.fn; break;
      case GO_INPUT:
        w->input.editable = 1;
        w->input.changeFn = f.fn;
        break;
      case GO_RADIO: w->radio.callback = f.fn; break;
      case GO_BUTTON: w->button.callback = f.fn; break;
    }
  }
  return &p->box;
}

static graphObjDef *buildSelVerticesPanel()
{
  graphObjDef *frame = build(PP_SEL_VERTICES, {{1, onSelVertexNumber, 0, 0, 0, 0, 0, 0},
                                               {2, onSelVertexPosition, 0, 0, 0, 0, 0, 80},
                                               {3, onSelVertexPosition, 0, 0, 0, 0, 0, 80},
                                               {4, onSelVertexPosition, 0, 0, 0, 0, 0, 80},
                                               {5, onSelVertexColor, 0, 0, 0, 0, 0, 0}});
  // The number is read as it is typed: Enter does nothing more.
  graphObjDef *n = field(PP_SEL_VERTICES, 1);
  if (n && n->type == GO_INPUT)
    n->input.enterFn = NULL;
  return frame;
}

static graphObjDef *buildVertexGrabPanel()
{
  return build(PP_VERTEX_GRAB, {{0, onGrabRadius, 1.0f, 0.1f, 2, 0.0f, 0.0f, 0}});
}

static graphObjDef *buildVtxUnifScalePanel()
{
  return build(PP_VTX_UNIF_SCALE, {{0, onVtxUnifScale, 1.0f, 0.05f, 0, 0, 0, 80}});
}

static graphObjDef *buildMoveVerticesPanel()
{
  graphObjDef *frame = build(PP_MOVE_VERTICES, {{0, noAction, 0, 0, 0, 0, 0, 80},
                                                {1, noAction, 0, 0, 0, 0, 0, 80},
                                                {2, noAction, 0, 0, 0, 0, 0, 80},
                                                {3, onMoveVerticesProceed, 0, 0, 0, 0, 0, 0}});
  for (int k = 0; k < 3; k++) {
    graphObjDef *t = field(PP_MOVE_VERTICES, k);
    if (t && t->type == GO_INPUT && !t->input.text[0])
      snprintf(t->input.text, sizeof t->input.text, "0");
  }
  graphObjDef *b = field(PP_MOVE_VERTICES, 3);
  if (b)
    b->height = 25;
  return frame;
}

static graphObjDef *buildRotateVerticesPanel()
{
  return build(PP_ROTATE_VERTICES, {{0, onRotateAxisToggle, 0, 0, 0, 0, 0, 0},
                                    {1, onRotateAxisToggle, 0, 0, 0, 0, 0, 0},
                                    {2, onRotateAxisToggle, 0, 0, 0, 0, 0, 0},
                                    {3, onRotateVerticesAngle, 0, 0, 0, 0, 0, 80}});
}

static graphObjDef *buildVtxBevelPanel()
{
  return build(PP_VTX_BEVEL, {{0, onVtxBevelPercent, 50.0f, 1.0f, 3, 0.0f, 100.0f, 100}});
}

static graphObjDef *buildMirorPanel() { return build(PP_MIROR, {{0, onMirorThickness, 0, 0, 0, 0, 0, 100}}); }

static void showValue(graphObjDef *frame, float value)
{
  graphObjDef *f = paramField(frame, 0);
  if (f && f->type == GO_FLOAT_SPIN) {
    f->floatSpin.value = value;
    f->floatSpin.reformat = 1;
  }
}

void vertexPanelsInstall()
{
  static const struct {
    int id;
    graphObjDef *(*fn)();
  } builders[] = {
      {PP_MIROR, buildMirorPanel},
      {PP_SEL_VERTICES, buildSelVerticesPanel},
      {PP_MOVE_VERTICES, buildMoveVerticesPanel},
      {PP_VERTEX_GRAB, buildVertexGrabPanel},
      {PP_VTX_UNIF_SCALE, buildVtxUnifScalePanel},
      {PP_ROTATE_VERTICES, buildRotateVerticesPanel},
      {PP_VTX_BEVEL, buildVtxBevelPanel},
  };
  static_assert(sizeof builders / sizeof *builders == PP_VTX_BEVEL - PP_SEL_VERTICES + 2, "the six and Miror");
  for (const auto &b : builders)
    paramPanelSlots.build[b.id] = b.fn;
  paramPanelSlots.fill[PP_VTX_UNIF_SCALE] = [](graphObjDef *frame) { showValue(frame, getVtxScaleFactor()); };
  paramPanelSlots.fill[PP_VTX_BEVEL] = [](graphObjDef *frame) { showValue(frame, getVtxBevelPercent()); };
  paramPanelSlots.freeOwner[PO_VERTEX] = freeVertexPanels;
  paramPanelSlots.freeOwner[PO_MIROR] = freeMirorPanels;
}
