// A select-tool press and a 200-point lasso in an 800 x 600 orthographic
// view of a 1M-vertex grid, milliseconds each, against a plain loop that
// projects the same vertices to pixels: the ratio is what the tools add to
// the projection every pick needs.  Each side counts what it produced: the
// vertices selected by ours, the vertices the loop found in the view; they
// are printed side by side and need not agree.
#include <math.h>

#include "benchmesh.h"
#include "benchrun.h"
#include "backend.h"
#include "modobj.h"
#include "render3d.h"
#include "tables.h"
#include "view.h"
#include "vtxtools.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

enum { W = 800, H = 600, N = 999 };  // (N + 1)^2 vertices

graphObjDef view;
int winKey;

void setUp()
{
  backendUse(&backendHeadless);
  trigInit();
  colorTablesInit();
  platformInit();
  winKey = openWindow(1, 1, "view", W, H, 0, NULL, NULL, NULL);
  render3dInit(NULL);
  obj3dDef *m = benchObj(benchGrid(N), true);
  for (int v = 0; v < m->nbVertices; v++) {
    m->vertices[v].x -= N / 2.0f;
    m->vertices[v].y -= N / 2.0f;
  }
  modObjDef *o = modObjNew(&modDoc, 128, "Grid", m);
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(o);
  s->index = 0;
  listAdd(&modDoc.selection, s);
  modDoc.selKind = SEL_VERTICES;
  memset(&view, 0, sizeof view);
  view.width = W;
  view.height = H;
  view.window = &winKey;
  viewDef *v = (viewDef *)memCalloc(1, sizeof(viewDef));
  v->zoom = 0.55f;
  v->fov = 66;
  v->orthographic = 1;
  v->doc = &modDoc;
  view.app.userData = v;
  viewSetStdOrientation(&view, 'z');
  v->matrix.m[11] = 150.0f;
}

// The plain loop: every vertex projected to its pixel.
long projectAll()
{
  obj3dDef *mesh = &selectionFirst(&modDoc)->object->mesh;
  float focal = viewDrawFocal(&view);
  long inView = 0;
  for (int i = 0; i < mesh->nbVertices; i++) {
    point3dDef q = {};
    vec3dCopy(&q, &mesh->vertices[i]);
    viewProjectPoint(&view, &q, focal);
    int x, y;
    viewPointPixel(&view, &q, &x, &y);
    inView += x >= 0 && x < W && y >= 0 && y < H;
  }
  return inView;
}

long press(int side, long, char *note, int noteSize)
{
  setUp();
  benchStart();
  long count = 0;
  if (side == BENCH_OURS)
    vtxSelectTool(VIEW_EV_LEFT_DOWN, W / 2 + 7, H / 2 + 5, 0, &view);
  else
    count = projectAll();
  benchStop();
  // What ours produced is counted once the clock has stopped: the count is
  // not part of the work.
  if (side == BENCH_OURS)
    count = listCount(modDoc.selection);
  snprintf(note, noteSize, "%.1f ms", benchSample.seconds * 1000.0);
  return count;
}

// A 200-point outline of radius r pixels about the view centre.
long lassoOf(int side, char *note, int noteSize, double r)
{
  setUp();
  long picked = 0;
  benchStart();
  if (side == BENCH_OURS) {
    for (int i = 0; i < 200; i++) {
      double a = i * 2.0 * M_PI / 200.0;
      int x = W / 2 + (int)(r * cos(a) * (1.0 + 0.2 * sin(5.0 * a)));
      int y = H / 2 + (int)(0.8 * r * sin(a));
      vtxLassoTool(i == 0 ? VIEW_EV_LEFT_DOWN : i == 199 ? VIEW_EV_LEFT_UP : VIEW_EV_DRAG, x, y, 0, &view);
    }
  } else {
    picked = projectAll();
  }
  benchStop();
  if (side == BENCH_OURS)
    picked = listCount(modDoc.selection);
  snprintf(note, noteSize, "%.1f ms", benchSample.seconds * 1000.0);
  return picked;
}

// About 60% of the grid taken (a selection record each), and about 0.6%.
long lasso(int side, long, char *note, int noteSize) { return lassoOf(side, note, noteSize, 250.0); }
long smallLasso(int side, long, char *note, int noteSize) { return lassoOf(side, note, noteSize, 25.0); }

const benchCaseDef cases[] = {
    {"select press", press, -1}, {"lasso of 200 points", lasso, -1}, {"small lasso of 200 points", smallLasso, -1}};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv,
                   "a select press and a 200-point lasso on a 1M-vertex grid in an 800 x 600 view, against a plain "
                   "loop projecting the same vertices; vertices selected against vertices in view",
                   "projection loop", cases, 3);
}
