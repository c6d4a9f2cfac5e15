// The edge toolbox and the edge panels.
#include "edgepnl.h"

#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "actlog.h"
#include "edgetool.h"
#include "iconart.h"
#include "moddoc.h"
#include "modobj.h"
#include "panelkit.h"
#include "tbxtable.h"
#include "view.h"

// ---- the toolbox ----

enum { EDGE_ENTRIES = 12 };

// A lambda without captures converts to a plain function pointer, so a command that takes no
// arguments can sit in a slot that passes the pressed widget. The widget is dropped and the
// command's result is returned.
#define EDGE_CMD(fn) [](graphObjDef *) { return fn(); }

// Icons come from the built-in pictures at initialisation.  ORDER EDGETBX
static toolboxEntryDef edgeToolbox[] = {
    {NULL, NULL, EDGE_CMD(edgeSelect), "Select edges", "edgeSelect"},
    {NULL, NULL, EDGE_CMD(edgeLasso), "Select Edges by area", "edgeLasso"},
    {NULL, NULL, EDGE_CMD(edgeMove), "Move the selected edges", "edgeMove"},
    {NULL, NULL, EDGE_CMD(edgeCut), "Cut an edge in equal parts", "edgeCut"},
    {NULL, NULL, EDGE_CMD(edgeAdd), "Add an edge", "edgeAdd"},
    {NULL, NULL, EDGE_CMD(edgeToFace), "Replace the selected edge by a face", "edgeToFace"},
    {NULL, NULL, EDGE_CMD(edgeRm), "Remove the edge", "edgeRm"},
    {NULL, NULL, EDGE_CMD(edgeBevel), "Bevel the selected edge", "edgeBevel"},
    {NULL, NULL, EDGE_CMD(edgeDouble), "Duplicate the selected edges path", "edgeDouble"},
    {NULL, NULL, EDGE_CMD(edgeTriple), "Duplicate the selected edge path on both side of the path", "edgeTriple"},
    {NULL, NULL, EDGE_CMD(edgeHole), "Hole along the selected edge path", "edgeHole"},
    {NULL, NULL, EDGE_CMD(edgeBorder), "Extrude faces of selected edges", "edgeBorder"},
};
// EDGE_ENTRIES sizes the picture list and bounds the loops, so an entry added to the table alone
// stops the build here. A picture name forgotten in edgeIconFiles is not caught: the array's
// missing tail would be NULL.
static_assert(sizeof edgeToolbox / sizeof *edgeToolbox == EDGE_ENTRIES, "twelve edge entries");

// The built-in picture of each entry.  ORDER EDGETBX
static const char *const edgeIconFiles[EDGE_ENTRIES] = {
    "edges.tga",   "facessel.tga", "viewmove.tga",     "topcut.tga",  "addpoly.tga",  "newface.tga",
    "viewquit.tga", "pyramid.tga", "topcopy.tga", "architecture.tga", "polycut.tga", "extrude.tga"};

void initEdgeToolbox()
{
  // The pictures go in before the overrides are loaded into the same table; in the other order
  // this loop would overwrite an overridden icon.
  for (int i = 0; i < EDGE_ENTRIES; i++)
    edgeToolbox[i].icon = iconArtBuiltin(edgeIconFiles[i]);
  toolboxSetTable(TBX_EDGE, edgeToolbox, EDGE_ENTRIES);
  loadToolboxOverrides(EDGE_ENTRIES, edgeToolbox);
}

// ---- the panels ----

// The panels this module builds.  ORDER EDGEPANEL
enum { EP_SEL_EDGES, EP_MOVE_EDGES, EP_BEVEL, EP_SDS_WEIGHT, EP_COUNT };
// Indexed by the EP_ values, like panels below. An entry moved in one list and not in the other
// would build a panel from another panel's cells.
static const int panelIds[EP_COUNT] = {PP_SEL_EDGES, PP_MOVE_EDGES, PP_EDGE_BEVEL, PP_SDS_WEIGHT};
static paramPanelDef panels[EP_COUNT];

// Fields by position (every cell but labels, row order).
enum { SEL_NAME, SEL_NUMBER, SEL_X, SEL_Y, SEL_Z, SEL_LENGTH };
// The order matters beyond the names: dx, dy and dz are walked as one run from MOVE_DX to MOVE_DZ,
// as SEL_X to SEL_Z are above, and SDS_SHARP is the base for indexing the button callbacks.
enum { MOVE_DX, MOVE_DY, MOVE_DZ, MOVE_PROCEED };
enum { BEVEL_PERCENT };
enum { SDS_KIND, SDS_SHARP, SDS_SMOOTH };

// Callers test the result for NULL and for its widget type before they touch type-specific
// members, so a panel whose cells differ loses a feature instead of being misread.
static graphObjDef *field(int which, int n) { return paramField(&panels[which].box, n); }

// Takes NULL, so the result of field() can be passed on without a test.
static void sized(graphObjDef *w, int width, int height)
{
  if (!w)
    return;
  w->width = width;
  w->height = height;
}

// Builds panel which once from its plain cells; 0 when it cannot be made.
static int make(int which)
{
  return panels[which].built || paramPanelMakeFor(&panels[which], panelIds[which]);
}

static void editableText(graphObjDef *f, graphObjCallbackFn fn)
{
  if (!f || f->type != GO_INPUT)
    return;
  f->input.editable = 1;
  f->input.enterFn = noAction;
  f->input.changeFn = fn;
}

void buildSelEdgesPanel()
{
  if (panels[EP_SEL_EDGES].built || !make(EP_SEL_EDGES))
    return;
  // All six cells get one size, but the callbacks below go to the number and the three
  // coordinates; the object name and the length get none here.
  for (int n = SEL_NAME; n <= SEL_LENGTH; n++)
    sized(field(EP_SEL_EDGES, n), 80, 20);
  editableText(field(EP_SEL_EDGES, SEL_NUMBER), onSelEdgeField);
  for (int n = SEL_X; n <= SEL_Z; n++) {
    graphObjDef *f = field(EP_SEL_EDGES, n);
    if (f && f->type == GO_FLOAT_SPIN)
      f->floatSpin.callback = onSelEdgeField;
  }
}

void buildMoveEdgesPanel()
{
  if (panels[EP_MOVE_EDGES].built || !make(EP_MOVE_EDGES))
    return;
  for (int n = MOVE_DX; n <= MOVE_DZ; n++) {
    graphObjDef *f = field(EP_MOVE_EDGES, n);
    editableText(f, noAction);
    // Starting at "0" makes an untouched field count as no motion on its axis when Proceed reads
    // it.
    if (f && f->type == GO_INPUT)
      snprintf(f->input.text, sizeof f->input.text, "0");
  }
  graphObjDef *dx = field(EP_MOVE_EDGES, MOVE_DX), *proceed = field(EP_MOVE_EDGES, MOVE_PROCEED);
  if (proceed && proceed->type == GO_BUTTON) {
    proceed->button.callback = onMoveEdgesProceed;
    sized(proceed, dx ? dx->width : 80, 25);
  }
}

void buildEdgeBevelPanel()
{
  if (panels[EP_BEVEL].built || !make(EP_BEVEL))
    return;
  graphObjDef *f = field(EP_BEVEL, BEVEL_PERCENT);
  if (!f || f->type != GO_FLOAT_SPIN)
    return;
  sized(f, 100, 20);
  f->floatSpin.step = 1.0f;
  f->floatSpin.bounds = 3;
  // These limits hold for the spin field itself; bevelFieldValue clamps again when it reads, since
  // edgeBevelPanelShow stores its argument as given.
  f->floatSpin.min = 0.0f;
  f->floatSpin.max = 100.0f;
  f->floatSpin.value = 50.0f;
  f->floatSpin.editable = 1;
  f->floatSpin.reformat = 1;
  f->floatSpin.callback = onEdgeBevelPercent;
}

void buildSdsWeightPanel()
{
  if (panels[EP_SDS_WEIGHT].built || !make(EP_SDS_WEIGHT))
    return;
  graphObjDef *kind = field(EP_SDS_WEIGHT, SDS_KIND);
  sized(kind, 100, 20);
  if (kind && kind->type == GO_INPUT)
    snprintf(kind->input.text, sizeof kind->input.text, "Smooth");
  // In the order of SDS_SHARP and SDS_SMOOTH, because the loop picks by n - SDS_SHARP: 0 gives the
  // crease 255 of edgeSetSharp, 1 the crease 0 of edgeSetSmooth.
  static const graphObjCallbackFn buttons[] = {EDGE_CMD(edgeSetSharp), EDGE_CMD(edgeSetSmooth)};
  for (int n = SDS_SHARP; n <= SDS_SMOOTH; n++) {
    graphObjDef *b = field(EP_SDS_WEIGHT, n);
    sized(b, 100, 20);
    if (b && b->type == GO_BUTTON)
      b->button.callback = buttons[n - SDS_SHARP];
  }
}

void freeEdgePanels()
{
  // Forgotten too: a second start in one process builds them again.
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    p.built = 0;
  }
}

// ---- the panels' actions ----

static float spinValue(int which, int n)
{
  graphObjDef *f = field(which, n);
  return f && f->type == GO_FLOAT_SPIN ? f->floatSpin.value : 0.0f;
}

// A text field's decimal float; 0 for no number (or a non-finite one).
static float textValue(int which, int n)
{
  graphObjDef *f = field(which, n);
  // strtof reads the leading number and stops: "12abc" gives 12, "abc" gives 0. It also accepts
  // "inf" and "nan", which the next line turns into 0.
  float v = f && f->type == GO_INPUT ? strtof(f->input.text, NULL) : 0.0f;
  return isfinite(v) ? v : 0.0f;
}

// Serves the edge number and the three midpoint fields, and acts on a selection of exactly one
// record. The move comes before the change of edge: the coordinates on show belong to the old
// edge, so switching s->index first would drag the newly named edge to the old one's midpoint.
int onSelEdgeField(graphObjDef *w)
{
  selectionDef *s = selectionFirst(&modDoc);
  if (!s || modDoc.selection->next || !s->object || !panels[EP_SEL_EDGES].built)
    return 1;
  logPrint("tools: down edge");
  obj3dDef *mesh = &s->object->mesh;
  if (s->index >= 0 && s->index < mesh->nbEdges) {
    const segmentDef &e = mesh->edges[s->index];
    if (e.vertex0 >= 0 && e.vertex0 < mesh->nbVertices && e.vertex1 >= 0 && e.vertex1 < mesh->nbVertices) {
      const vertex3dDef &a = mesh->vertices[e.vertex0], &b = mesh->vertices[e.vertex1];
      const float mid[3] = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
      // A field that shows the midpoint as it stands moves nothing on its
      // axis (a field left or committed as shown moves nothing at all).
      float at[3];
      for (int k = 0; k < 3; k++) {
        graphObjDef *f = field(EP_SEL_EDGES, SEL_X + k);
        at[k] = !f || paramSpinShows(f, mid[k]) ? mid[k] : spinValue(EP_SEL_EDGES, SEL_X + k);
      }
      // With ends at x = 2 and x = 4 the midpoint is 3; typing 5 gives d.x = 2 and the ends go to
      // 4 and 6, so length and direction stay.
      vec3dDef d = {at[0] - mid[0], at[1] - mid[1], at[2] - mid[2]};
      // The same callback serves the edge number, which moves nothing.
      if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
        viewUndoRecordPanelEdit(w, "Move edges");
      // Called for a zero motion too: edgeTranslateSelection returns before touching a mesh then,
      // which matches the undo step skipped above.
      edgeTranslateSelection(&d);
    }
  }
  graphObjDef *number = field(EP_SEL_EDGES, SEL_NUMBER);
  long a = number && number->type == GO_INPUT ? strtol(number->input.text, NULL, 10) : -1;
  // A number outside the mesh is ignored, not clamped: with 12 edges, 11 selects the last and 12
  // changes nothing.
  if (a != s->index && a >= 0 && a < mesh->nbEdges) {
    s->index = (int)a;
    viewRefreshParamArea();
  }
  viewRefreshViews();
  return 1;
}

int onMoveEdgesProceed(graphObjDef *)
{
  vec3dDef t = {textValue(EP_MOVE_EDGES, MOVE_DX), textValue(EP_MOVE_EDGES, MOVE_DY),
                textValue(EP_MOVE_EDGES, MOVE_DZ)};
  // Leaves before the undo step is recorded, so pressing Proceed on zeros adds nothing to the
  // history.
  if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f)
    return 1;
  float v[3] = {t.x, t.y, t.z};
  logPrintVector("drop translate edges :", v);
  viewUndoRecord(UNDO_CHANGED, "Move edges", TOOL_EDGE_SELECT);
  edgeTranslateSelection(&t);
  viewRefreshViews();
  viewRefreshParamArea();
  return 1;
}

// The "Bevel" field's value held within 0..100 (0 for a non-number).
static float bevelFieldValue()
{
  float p = spinValue(EP_BEVEL, BEVEL_PERCENT);
  // The test is written as !(p >= 0) because each comparison with a NaN is false; p < 0 would let
  // one through. 130 becomes 100.
  return !(p >= 0.0f) ? 0.0f : p > 100.0f ? 100.0f : p;
}

int onEdgeBevelPercent(graphObjDef *)
{
  float p = bevelFieldValue();
  viewRefreshParamArea();
  // Reaches the bevels still held as working records; once the bevel tool has been finished there
  // are none, and a new percentage changes just the field.
  edgeBevelSetPercent(p);
  viewRefreshViews();
  return 1;
}

// ---- installation ----

template <void (*build)(), int which> static graphObjDef *buildHook()
{
  // One function is made for each builder and index pair, since a slot holds a bare function
  // pointer and has no place for the index. A panel that could not be made gives NULL.
  build();
  return panels[which].built ? &panels[which].box : NULL;
}

void edgePanelsInstall()
{
  // Each line must pair the PP_ slot with the EP_ index that panelIds gives that id; the builder
  // and the index in the template must name the same panel too.
  paramPanelSlots.build[PP_SEL_EDGES] = buildHook<buildSelEdgesPanel, EP_SEL_EDGES>;
  paramPanelSlots.build[PP_MOVE_EDGES] = buildHook<buildMoveEdgesPanel, EP_MOVE_EDGES>;
  paramPanelSlots.build[PP_EDGE_BEVEL] = buildHook<buildEdgeBevelPanel, EP_BEVEL>;
  paramPanelSlots.build[PP_SDS_WEIGHT] = buildHook<buildSdsWeightPanel, EP_SDS_WEIGHT>;
  paramPanelSlots.freeOwner[PO_EDGE] = freeEdgePanels;
}

float edgeBevelPanelPercent()
{
  // The panel is made on first need, at 50.
  buildEdgeBevelPanel();
  return panels[EP_BEVEL].built ? bevelFieldValue() : 50.0f;
}

void edgeBevelPanelShow(float p)
{
  buildEdgeBevelPanel();
  graphObjDef *f = field(EP_BEVEL, BEVEL_PERCENT);
  if (!f || f->type != GO_FLOAT_SPIN)
    return;
  f->floatSpin.value = p;
  f->floatSpin.reformat = 1;
  viewRefreshParamArea();
}
