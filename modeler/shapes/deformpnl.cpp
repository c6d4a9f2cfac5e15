// The deformer panels.
#include "deformpnl.h"

#include "contain.h"
#include "deformer.h"
#include "grcurved.h"
#include "lattice.h"
#include "moddoc.h"
#include "panelkit.h"
#include "poly2d.h"
#include "view.h"

// The panels this module builds.  ORDER DEFPANEL
enum { DP_TWIST, DP_SHEAR, DP_BLEND, DP_STRETCH, DP_COUNT };

// One column: a label above each field.  The Stretch table's empty cell is
// the place of its curve graph.  ORDER DEFPANEL
static const struct {
  int id;
  const char *title;
  int rows;
  const char *table;
} specs[DP_COUNT] = {
    {PP_TWIST, "Twist", 2, "L:Angle :|I"},
    {PP_SHEAR, "Shear", 4, "L:x :|F|L:y :|F"},
    {PP_BLEND, "Blend", 4, "L:Angle :|I|L:Radius :|F"},
    {PP_STRETCH, "Stretch", 4, "L:Profile :||L:Left but. = move|L:Right = add/del"},
};
static paramPanelDef panels[DP_COUNT];
// The Stretch panel's graph, owned here (its points with it).
static graphObjDef *graph;

enum { STRETCH_GRAPH_SLOT = 1, BLEND_RADIUS_START = 10 };
// Fields by position (every cell but labels, row order).
enum { SHEAR_X, SHEAR_Y };
enum { BLEND_ANGLE, BLEND_RADIUS };

static graphObjDef *field(int which, int n) { return paramField(&panels[which].box, n); }

static int intOf(int which, int n)
{
  graphObjDef *f = field(which, n);
  return f && f->type == GO_INT_SPIN ? f->intSpin.value : 0;
}

static float floatOf(int which, int n)
{
  graphObjDef *f = field(which, n);
  return f && f->type == GO_FLOAT_SPIN ? f->floatSpin.value : 0.0f;
}

// ---- building ----

// A spin field 100 x 20 with its callback; floats step by step.
static void wire(graphObjDef *f, graphObjCallbackFn fn, float step)
{
  if (!f)
    return;
  f->width = 100;
  f->height = 20;
  if (f->type == GO_INT_SPIN) {
    f->intSpin.callback = fn;
    f->intSpin.reformat = 1;
  } else if (f->type == GO_FLOAT_SPIN) {
    f->floatSpin.callback = fn;
    f->floatSpin.step = step;
    f->floatSpin.reformat = 1;
  }
}

// Builds panel which once, its fields wired by wiring; NULL when it cannot
// be made.
template <typename F> static graphObjDef *build(int which, F wiring)
{
  paramPanelDef *p = &panels[which];
  if (!p->built) {
    if (!paramPanelMake(p, specs[which].title, 1, specs[which].rows, specs[which].table))
      return NULL;
    wiring(p);
    gridLayout(&p->grid);
    boxFitHeight(&p->box);
  }
  return p->cells ? &p->box : NULL;
}

graphObjDef *buildTwistPanel()
{
  return build(DP_TWIST, [](paramPanelDef *) { wire(field(DP_TWIST, 0), twistPanelChanged, 0.0f); });
}

graphObjDef *buildShearPanel()
{
  return build(DP_SHEAR, [](paramPanelDef *) {
    wire(field(DP_SHEAR, SHEAR_X), shearPanelChanged, modDoc.gridStep[0]);
    wire(field(DP_SHEAR, SHEAR_Y), shearPanelChanged, modDoc.gridStep[1]);
  });
}

graphObjDef *buildBlendPanel()
{
  return build(DP_BLEND, [](paramPanelDef *) {
    wire(field(DP_BLEND, BLEND_ANGLE), blendPanelChanged, 0.0f);
    graphObjDef *r = field(DP_BLEND, BLEND_RADIUS);
    wire(r, blendPanelChanged, modDoc.gridStep[0]);
    if (r && r->type == GO_FLOAT_SPIN) {
      r->floatSpin.value = BLEND_RADIUS_START;
      r->floatSpin.bounds = 2;
      r->floatSpin.min = 0.0f;
    }
  });
}

// The profile graph: a square as wide as the frame's inside, its zoom
// fitting the height range -1..1 into the plot, the spline through a
// vertical line at x = 0.
static graphObjDef *makeGraph(int side)
{
  graphObjHeaderDef header = {};
  header.width = header.height = side;
  graphObjDef *w = curveGraphNew(&header);
  curveGraphDef *g = curveGraphOf(w);
  poly2dDef *points = poly2dNew(2);
  if (!g || !points) {
    poly2dFree(points);
    curveGraphFree(w);
    return NULL;
  }
  points->points[0].x = 0.0f;
  points->points[0].y = -1.0f;
  points->points[1].x = 0.0f;
  points->points[1].y = 1.0f;
  g->points = points;
  g->zoom = (float)((side - 18) / 2);
  g->smooth = 1;
  g->xMin = -10.0f;
  g->xMax = 10.0f;
  g->yMin = -1.0f;
  g->yMax = 1.0f;
  g->xLabel = "s";
  g->yLabel = "p";
  g->onChange = stretchPanelChanged;
  return w;
}

graphObjDef *buildStretchPanel()
{
  return build(DP_STRETCH, [](paramPanelDef *p) {
    graph = makeGraph(p->box.width - 10);
    if (graph)
      p->grid.grid.cells[STRETCH_GRAPH_SLOT] = graph;
  });
}

graphObjDef *stretchPanelGraph() { return graph; }

void freeDeformerPanels()
{
  // The graph is no cell of the panel kit's: it goes on its own.
  if (panels[DP_STRETCH].grid.grid.cells)
    panels[DP_STRETCH].grid.grid.cells[STRETCH_GRAPH_SLOT] = NULL;
  curveGraphFree(graph);
  graph = NULL;
  // Forgotten too: a second start in one process builds them again.
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    p = paramPanelDef{};
  }
}

// ---- changes ----

static deformerDef *openDeformer() { return deformerOpen() ? &modDoc.deformer : NULL; }

int twistPanelChanged(graphObjDef *)
{
  if (deformerDef *d = openDeformer()) {
    latticeTwist(d, intOf(DP_TWIST, 0));
    viewRefreshViews();
  }
  return 1;
}

int shearPanelChanged(graphObjDef *)
{
  if (deformerDef *d = openDeformer()) {
    latticeShear(d, floatOf(DP_SHEAR, SHEAR_X), floatOf(DP_SHEAR, SHEAR_Y));
    viewRefreshViews();
  }
  return 1;
}

int blendPanelChanged(graphObjDef *)
{
  // A press of the down button moves by a whole step from just above 0.
  graphObjDef *r = field(DP_BLEND, BLEND_RADIUS);
  if (r && r->type == GO_FLOAT_SPIN && !(r->floatSpin.value >= 0.0f)) {
    r->floatSpin.value = 0.0f;
    r->floatSpin.reformat = 1;
  }
  if (deformerDef *d = openDeformer()) {
    latticeBend(d, intOf(DP_BLEND, BLEND_ANGLE), floatOf(DP_BLEND, BLEND_RADIUS));
    viewRefreshViews();
  }
  return 1;
}

int stretchPanelChanged(graphObjDef *)
{
  curveGraphDef *g = curveGraphOf(graph);
  deformerDef *d = openDeformer();
  if (g && d) {
    latticeProfile(d, g->points);
    viewRefreshViews();
  }
  return 1;
}

// ---- installation ----

void deformerPanelsInstall()
{
  static graphObjDef *(*const builders[DP_COUNT])() = {buildTwistPanel, buildShearPanel, buildBlendPanel,
                                                       buildStretchPanel};
  for (int i = 0; i < DP_COUNT; i++)
    paramPanelSlots.build[specs[i].id] = builders[i];
  paramPanelSlots.freeOwner[PO_DEFORMER] = freeDeformerPanels;
}
