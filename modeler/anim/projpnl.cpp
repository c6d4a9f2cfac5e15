// The projector mode's parameter panels.
#include "projpnl.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <utility>

#include "contain.h"
#include "list.h"
#include "modobj.h"
#include "moddoc.h"
#include "panelkit.h"
#include "projector.h"
#include "projint.h"
#include "projrec.h"
#include "texture.h"
#include "uvtools.h"
#include "view.h"
#include "zvmem.h"

// The panels in paramPanelId order from PP_PROJECTOR.  ORDER PROJPNL
enum { PANEL_COUNT = PP_AXIS_PROJ - PP_PROJECTOR + 1 };
static const struct {
  const char *title;
  int columns, rows;
  const char *table;
} specs[PANEL_COUNT] = {
    {"Projector", 2, 4, "L:Type:|T|L:On:|T|L:Texture:|T|L:Name:|T"},
    {"Luminosity", 2, 1, "L:Luminosity:|I"},
    {"Position", 2, 4, "L:Center:||L:x:|F|L:y:|F|L:z:|F"},
    {"Plane proj.", 2, 3, "L:Size:||L:w:|F|L:h:|F"},
    {"Cylinder Proj.", 2, 2, "L:height:|F|L:# loops:|F"},
    {"UV Proj.", 2, 2, "L:Sel. Type:|T|L:Num. Sel.:|T"},
    {"UV Coord.", 2, 2, "L:u:|I|L:v:|I"},
    {"Axis proj.", 2, 4, "L:Axis:||L:x:|B:Set|L:y:|B:Set|L:z:|B:Set"},
};
// Static and so zeroed at start: built is 0 until make has filled the entry, and 0 again after
// freeProjectorPanels.
static paramPanelDef panels[PANEL_COUNT];

// Fields by position (every cell but labels, row order).
enum { PROJ_TYPE, PROJ_ON, PROJ_TEXTURE, PROJ_NAME };
enum { UV_SEL_TYPE, UV_SEL_NUM };

// No range check: id must lie between PP_PROJECTOR and PP_AXIS_PROJ.
static paramPanelDef *panel(int id) { return &panels[id - PP_PROJECTOR]; }
static graphObjDef *field(int id, int n) { return paramField(&panel(id)->box, n); }

// Builds the panel once with one callback on its fields: value fields 80 x
// 16, float inputs stepping by the first grid step.
static int make(int id, graphObjCallbackFn fn)
{
  paramPanelDef *p = panel(id);
  // 0 comes back both for a panel that is already built and for one that failed, so a caller's
  // extra field settings run just once, on fresh cells. buildHook looks at built to tell the two
  // apart.
  if (p->built)
    return 0;
  const auto &s = specs[id - PP_PROJECTOR];
  if (!paramPanelMake(p, s.title, s.columns, s.rows, s.table))
    return 0;
  for (int i = 0; i < p->cellCount; i++) {
    graphObjDef *c = &p->cells[i];
    switch (c->type) {
      case GO_INPUT: break;
      case GO_FLOAT_SPIN:
        c->floatSpin.callback = fn;
        // The grid step is read at build time. A zero or negative one would leave the spin without
        // a usable step, so 0.1 stands in.
        c->floatSpin.step = modDoc.gridStep[0] > 0.0f ? modDoc.gridStep[0] : 0.1f;
        break;
      case GO_INT_SPIN: c->intSpin.callback = fn; break;
      case GO_BUTTON: c->button.callback = fn; break;
      // Labels and fillers skip the resizing below and keep the size they were made with.
      default: continue;
    }
    c->width = 80;
    c->height = 16;
  }
  // The layout comes after the loop because it depends on the cell sizes set there, and the box is
  // then fitted to the laid out grid.
  gridLayout(&p->grid);
  boxFitHeight(&p->box);
  return 1;
}

void buildProjectorPanel()
{
  if (!make(PP_PROJECTOR, NULL))
    return;
  // Type, On and Texture only display; the name is the one field given an edit function, which is
  // why make gets no callback.
  graphObjDef *name = field(PP_PROJECTOR, PROJ_NAME);
  name->input.editable = 1;
  name->input.changeFn = projectorNameEdited;
}

void buildLuminosityPanel()
{
  if (!make(PP_LUMINOSITY, luminosityEdited))
    return;
  graphObjDef *s = field(PP_LUMINOSITY, 0);
  s->intSpin.bounds = 3;
  // The same range as the clamp in luminosityEdited; change both together.
  s->intSpin.min = -100;
  s->intSpin.max = 100;
}

void buildProjPositionPanel() { make(PP_PROJ_POSITION, projectorCenterEdited); }
void buildPlaneProjPanel() { make(PP_PLANE_PROJ, planeProjSizeEdited); }
void buildCylinderProjPanel() { make(PP_CYLINDER_PROJ, cylinderProjEdited); }
void buildUvProjPanel() { make(PP_UV_PROJ, NULL); }
void buildUvCoordPanel() { make(PP_UV_COORD, uvCoordEdited); }

void buildAxisProjPanel()
{
  if (!make(PP_AXIS_PROJ, setProjectorAxisX))
    return;
  // make gave all three buttons the x callback. Field 0 keeps it, and fields 1 and 2, the y and z
  // buttons, are redirected here.
  field(PP_AXIS_PROJ, 1)->button.callback = setProjectorAxisY;
  field(PP_AXIS_PROJ, 2)->button.callback = setProjectorAxisZ;
}

void freeProjectorPanels()
{
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    // Resetting the entry clears built, so the next buildHook call makes the panel anew instead of
    // handing out freed cells.
    p = paramPanelDef{};
  }
}

// ---- values ---------------------------------------------------------------------------------------

static void showText(int id, int n, const char *text)
{
  graphObjDef *in = field(id, n);
  // The buffer is written only when the text differs. NULL shows as an empty text, and a text
  // longer than the buffer is cut to fit.
  if (in && strcmp(in->input.text, text ? text : "") != 0)
    snprintf(in->input.text, sizeof in->input.text, "%s", text ? text : "");
}

static void showFloat(int id, int n, float value)
{
  graphObjDef *s = field(id, n);
  s->floatSpin.value = value;
  s->floatSpin.reformat = 1;
}

static void showInt(int id, int n, int value)
{
  graphObjDef *s = field(id, n);
  s->intSpin.value = value;
  s->intSpin.reformat = 1;
}

static void fillProjector(graphObjDef *)
{
  const txtProjDef *p = modDoc.currentProjector;
  if (!p)
    return;
  static const char *const kinds[] = {"Plane", "Cylindre", "Sphere", "UV"};
  // kinds is indexed by the kind's value, so its order must follow the TXTPROJ constants up to
  // TXTPROJ_UV. A kind outside that range shows as empty.
  showText(PP_PROJECTOR, PROJ_TYPE, p->kind >= 0 && p->kind <= TXTPROJ_UV ? kinds[p->kind] : "");
  char on[32];
  // A projector without a face list covers the whole object, so no count is shown.
  if (p->faces)
    snprintf(on, sizeof on, "%d faces", p->faceCount);
  else
    snprintf(on, sizeof on, "Object");
  showText(PP_PROJECTOR, PROJ_ON, on);
  showText(PP_PROJECTOR, PROJ_TEXTURE, p->texture ? p->texture->name : "");
  showText(PP_PROJECTOR, PROJ_NAME, p->name);
}

static void fillLuminosity(graphObjDef *)
{
  if (modDoc.currentProjector)
    showInt(PP_LUMINOSITY, 0, modDoc.currentProjector->luminosity);
}

static void fillPosition(graphObjDef *)
{
  if (const txtProjDef *p = modDoc.currentProjector) {
    showFloat(PP_PROJ_POSITION, 0, p->center.x);
    showFloat(PP_PROJ_POSITION, 1, p->center.y);
    showFloat(PP_PROJ_POSITION, 2, p->center.z);
  }
}

static void fillPlane(graphObjDef *)
{
  if (const txtProjDef *p = modDoc.currentProjector) {
    showFloat(PP_PLANE_PROJ, 0, p->size.x);
    showFloat(PP_PLANE_PROJ, 1, p->size.y);
  }
}

static void fillCylinder(graphObjDef *)
{
  if (const txtProjDef *p = modDoc.currentProjector) {
    showFloat(PP_CYLINDER_PROJ, 0, p->size.z);
    showFloat(PP_CYLINDER_PROJ, 1, p->loops);
  }
}

static void fillUvProj(graphObjDef *frame)
{
  int tool = modDoc.toolId;
  // Any tool other than the face and edge ones is shown as "Point".
  showText(PP_UV_PROJ, UV_SEL_TYPE, tool == TOOL_UV_FACE_SEL ? "Face" : tool == TOOL_UV_EDGE_SEL ? "Edge" : "Point");
  // Faces are counted in the mesh selection, points and UV edges in the UV
  // selection.
  int count = 0, one = -1;
  if (tool == TOOL_UV_FACE_SEL) {
    obj3dDef *mesh = modDoc.projectorObject ? &modDoc.projectorObject->mesh : NULL;
    for (listDef *n = modDoc.selection; n; n = n->next, count++) {
      const selectionDef *s = (const selectionDef *)n->item;
      // The face's index is its distance from the start of the mesh's face array. Each turn
      // overwrites one, which matters only when the list holds a single entry.
      one = mesh && s->face ? (int)(s->face - mesh->faces) : -1;
    }
  } else {
    count = listCount(modDoc.uvSelection);
    // The list item is the number itself stored in the pointer, not the address of something to
    // read.
    one = count ? (int)(intptr_t)modDoc.uvSelection->item : -1;
  }
  char text[32];
  // A single selected element shows its number, several show how many: face 12 alone gives "Sel.
  // Num.:" 12, three faces give "Num. Sel.:" 3, and an empty selection gives 0.
  snprintf(text, sizeof text, "%d", count == 1 ? one : count);
  showText(PP_UV_PROJ, UV_SEL_NUM, text);
  // The label is set on each fill, in both directions, because the panel outlives the selection it
  // last described.
  if (graphObjDef *label = paramLabel(frame, 1))
    label->prompt.label = count == 1 ? "Sel. Num.:" : "Num. Sel.:";
}

static void fillUvCoord(graphObjDef *)
{
  int c[2];
  // uvCoordEdited measures its move from this same centre, so the values shown here are the base
  // of the next edit.
  uvSelectionCenter(c);
  showInt(PP_UV_COORD, 0, c[0]);
  showInt(PP_UV_COORD, 1, c[1]);
}

// ---- callbacks ----------------------------------------------------------------------------------

// The area refilled and painted again after the callback's event, then the
// views.  The area keeps its panels: a focus commit that ran this callback
// is still walking them.
static int done()
{
  viewParamArea()->scrollPanel.needsRedraw = 1;
  viewRefreshParamArea();
  viewRefreshViews();
  return 1;
}

// Each edit records its undo step (shared by edits of one field in a row)
// only when it changes a value; one that leaves every value as it stands
// records none.

int projectorNameEdited(graphObjDef *w)
{
  txtProjDef *p = modDoc.currentProjector;
  // A missing name counts as empty. An unchanged name returns without a refresh, as nothing on
  // screen can differ.
  if (!p || !strcmp(p->name ? p->name : "", w->input.text))
    return 1;
  // Copied before the step is recorded, so running out of memory leaves both the undo list and the
  // old name as they were.
  char *copy = memStrdup(w->input.text);
  if (!copy)
    return 1;
  // Recorded while the old name is still in place; only then is it freed and replaced.
  projectorPanelStep(w, "Texture projector name");
  memFree(p->name);
  p->name = copy;
  return done();
}

// The callbacks read their panel's fields by position rather than from w, so one function serves
// every field of the panel.
static float spin(int id, int n) { return field(id, n)->floatSpin.value; }

// The gizmo the edit writes, NULL (nothing done) without a projector or one.
static toolGizmoDef *gizmo() { return modDoc.currentProjector ? modDoc.projectorGizmo : NULL; }

// Records w's step when a typed value differs from the one the projector
// holds (the one shown); 1 when one does.
static int recordIfChanged(graphObjDef *w, const char *step, std::initializer_list<std::pair<float, float>> shownTyped)
{
  // The comparison is exact, so any difference in any pair counts as a change, and one step covers
  // all the pairs.
  int changed = 0;
  for (const auto &v : shownTyped)
    changed = changed || v.first != v.second;
  if (changed)
    projectorPanelStep(w, step);
  return changed;
}

int projectorCenterEdited(graphObjDef *w)
{
  toolGizmoDef *g = gizmo();
  if (!g)
    return 1;
  const point3dDef &c = modDoc.currentProjector->center;
  float x = spin(PP_PROJ_POSITION, 0), y = spin(PP_PROJ_POSITION, 1), z = spin(PP_PROJ_POSITION, 2);
  // Even without a change the area is refilled, which puts the projector's own values back in the
  // fields.
  if (!recordIfChanged(w, "Texture projector centre", {{c.x, x}, {c.y, y}, {c.z, z}}))
    return done();
  g->point1.x = x;
  g->point1.y = y;
  g->point1.z = z;
  projectorApply(&modDoc, g);
  // The step had to be recorded before the mapping ran; it is taken back here if the projector
  // came out the same after all.
  projectorPanelStepDropIfUnchanged();
  return done();
}

int planeProjSizeEdited(graphObjDef *w)
{
  toolGizmoDef *g = gizmo();
  if (!g)
    return 1;
  const point3dDef &s = modDoc.currentProjector->size;
  float width = spin(PP_PLANE_PROJ, 0), height = spin(PP_PLANE_PROJ, 1);
  if (!recordIfChanged(w, "Texture projector size", {{s.x, width}, {s.y, height}}))
    return done();
  // The gizmo holds a tenth of the size shown: a typed width of 25 becomes 2.5 in point2.x.
  g->point2.x = width / 10.0f;
  g->point2.y = height / 10.0f;
  projectorApply(&modDoc, g);
  projectorPanelStepDropIfUnchanged();
  return done();
}

int cylinderProjEdited(graphObjDef *w)
{
  toolGizmoDef *g = gizmo();
  if (!g)
    return 1;
  txtProjDef *p = modDoc.currentProjector;
  float height = spin(PP_CYLINDER_PROJ, 0), loops = spin(PP_CYLINDER_PROJ, 1);
  if (!recordIfChanged(w, "Cylinder projector", {{p->size.z, height}, {p->loops, loops}}))
    return done();
  g->point2.z = height / 10.0f;
  // Loops have no place in the gizmo and go straight to the projector, before projectorApply so
  // that the new mapping uses them.
  p->loops = loops;
  projectorApply(&modDoc, g);
  projectorPanelStepDropIfUnchanged();
  return done();
}

int uvCoordEdited(graphObjDef *w)
{
  if (!modDoc.currentProjector)
    return 1;
  int c[2];
  uvSelectionCenter(c);
  // The move is the typed centre less the current one: with the centre at (40, 60), typing 50 for
  // u gives (10, 0), and the selection shifts as a whole.
  int delta[2] = {field(PP_UV_COORD, 0)->intSpin.value - c[0], field(PP_UV_COORD, 1)->intSpin.value - c[1]};
  if (delta[0] == 0 && delta[1] == 0)
    return done();
  int recorded = projectorPanelStep(w, "Move UV points");
  // A step is dropped only if this call opened it. One continued from earlier edits of the field
  // still holds their undo and must stay.
  if (!uvSelectionTranslate(delta) && recorded == UNDO_PANEL_NEW)
    viewUndoDropLast();
  return done();
}

int luminosityEdited(graphObjDef *w)
{
  txtProjDef *p = modDoc.currentProjector;
  if (!p)
    return 1;
  int v = w->intSpin.value;
  // Clamped before the comparison, so typing 140 when the value is already 100 records nothing,
  // and the refill shows 100 again.
  v = v < -100 ? -100 : v > 100 ? 100 : v;
  if (v == p->luminosity)
    return done();
  projectorPanelStep(w, "Texture projector luminosity");
  p->luminosity = v;
  // Luminosity changes the picture in the UV views, not the mapping, so the bitmaps are dropped
  // and projectorApply isn't needed.
  projectorDropUvBitmaps();
  return done();
}

// The gizmo's rotation with the three axes as its columns.
static int setAxes(graphObjDef *w, const float x[3], const float y[3], const float z[3])
{
  toolGizmoDef *g = gizmo();
  if (!g)
    return 1;
  // Starting from the current matrix keeps the entries outside the 3 x 3 rotation.
  mat3dDef m = g->matrix2;
  for (int row = 0; row < 3; row++) {
    // Rows are four floats apart: with x = {0, 0, 1}, entries 0 and 4 become 0 and entry 8 becomes
    // 1.
    m.m[row * 4 + 0] = x[row];
    m.m[row * 4 + 1] = y[row];
    m.m[row * 4 + 2] = z[row];
  }
  // Pressing the button of the axis already set leaves the matrix equal byte for byte and records
  // no step.
  if (!memcmp(&m, &g->matrix2, sizeof m))
    return done();
  projectorPanelStep(w, "Texture projector axis");
  g->matrix2 = m;
  projectorApply(&modDoc, g);
  projectorPanelStepDropIfUnchanged();
  return done();
}

int setProjectorAxisX(graphObjDef *w)
{
  // The columns must stay a right-handed set, x cross y giving z, or the projection would be
  // mirrored. Here (0,0,1) x (0,1,0) = (-1,0,0).
  static const float x[3] = {0, 0, 1}, y[3] = {0, 1, 0}, z[3] = {-1, 0, 0};
  return setAxes(w, x, y, z);
}

int setProjectorAxisY(graphObjDef *w)
{
  // Right-handed as well: (1,0,0) x (0,0,1) = (0,-1,0).
  static const float x[3] = {1, 0, 0}, y[3] = {0, 0, 1}, z[3] = {0, -1, 0};
  return setAxes(w, x, y, z);
}

int setProjectorAxisZ(graphObjDef *w)
{
  // The identity: the projector's axes coincide with those of the space it is placed in.
  static const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  return setAxes(w, x, y, z);
}

// ---- installation ---------------------------------------------------------------------------------

static void (*const builders[PANEL_COUNT])() = {
    buildProjectorPanel, buildLuminosityPanel, buildProjPositionPanel, buildPlaneProjPanel,
    buildCylinderProjPanel, buildUvProjPanel, buildUvCoordPanel, buildAxisProjPanel,
};
static_assert(sizeof builders / sizeof *builders == PANEL_COUNT, "a builder per panel");

// The build slots take plain functions without an id, so the id is fixed at compile time. It
// indexes builders, whose order must therefore be that of paramPanelId.
template <int id> static graphObjDef *buildHook()
{
  // Called on every request; make returns at once when the panel exists. A failed build gives NULL
  // here and is tried again next time.
  builders[id - PP_PROJECTOR]();
  paramPanelDef *p = panel(id);
  return p->built && p->cells ? &p->box : NULL;
}

// Only fills the slots: each panel is built when its build slot is first called, and its fill
// function then copies the projector's values into the fields.
void projectorPanelsInstall()
{
  paramPanelSlots.build[PP_PROJECTOR] = buildHook<PP_PROJECTOR>;
  paramPanelSlots.build[PP_LUMINOSITY] = buildHook<PP_LUMINOSITY>;
  paramPanelSlots.build[PP_PROJ_POSITION] = buildHook<PP_PROJ_POSITION>;
  paramPanelSlots.build[PP_PLANE_PROJ] = buildHook<PP_PLANE_PROJ>;
  paramPanelSlots.build[PP_CYLINDER_PROJ] = buildHook<PP_CYLINDER_PROJ>;
  paramPanelSlots.build[PP_UV_PROJ] = buildHook<PP_UV_PROJ>;
  paramPanelSlots.build[PP_UV_COORD] = buildHook<PP_UV_COORD>;
  // This panel has no fill function, since its fields are buttons and show no value.
  paramPanelSlots.build[PP_AXIS_PROJ] = buildHook<PP_AXIS_PROJ>;
  paramPanelSlots.fill[PP_PROJECTOR] = fillProjector;
  paramPanelSlots.fill[PP_LUMINOSITY] = fillLuminosity;
  paramPanelSlots.fill[PP_PROJ_POSITION] = fillPosition;
  paramPanelSlots.fill[PP_PLANE_PROJ] = fillPlane;
  paramPanelSlots.fill[PP_CYLINDER_PROJ] = fillCylinder;
  paramPanelSlots.fill[PP_UV_PROJ] = fillUvProj;
  paramPanelSlots.fill[PP_UV_COORD] = fillUvCoord;
  paramPanelSlots.freeOwner[PO_PROJECTOR] = freeProjectorPanels;
}
