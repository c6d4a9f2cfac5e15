// Face selections on a 316 x 316 grid (99,856 faces) with every other face
// selected: the view's invert ('i') and select all ('a') keys, and "Select
// all connected faces" of the face popup from one face, each against one
// pass over the faces that makes a record per face (the least any of them
// can do).  Without a window of the shell nothing is redrawn.
#include <string.h>

#include "backend.h"
#include "benchmesh.h"
#include "benchrun.h"
#include "facepopup.h"
#include "modobj.h"
#include "render3d.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

enum { GRID = 316 };

graphObjDef view;

// The grid as the one object in face mode, faces first + 2k selected, and
// a view on the document.
modObjDef *setUp(int first, int step)
{
  backendUse(&backendHeadless);
  trigInit();
  colorTablesInit();
  platformInit();
  static int win;
  win = openWindow(1, 1, "faceselect", 800, 600, 0, NULL, NULL, NULL);
  modObjDef *o = modObjNew(&modDoc, 128, "grid", benchObj(benchGrid(GRID), true));
  selectionClear(&modDoc);
  for (int f = first; f < o->mesh.nbFaces; f += step) {
    selectionDef *s = selectionNew(o);
    s->face = &o->mesh.faces[f];
    listAdd(&modDoc.selection, s);
  }
  modDoc.selKind = SEL_FACES;
  modDoc.toolId = TOOL_FACE_SELECT;
  memset(&view, 0, sizeof view);
  view.window = &win;
  view.width = 800;
  view.height = 600;
  viewDef *v = (viewDef *)memCalloc(1, sizeof(viewDef));
  v->zoom = 1.0f;
  v->drawMode = VIEW_WIRE_ALL;
  v->doc = &modDoc;
  view.app.userData = v;
  return o;
}

// The limit: one record per face pushed on a fresh list, in one pass.
long onePass(modObjDef *o)
{
  listDef *fresh = NULL;
  for (int f = 0; f < o->mesh.nbFaces; f++) {
    selectionDef *s = selectionNew(o);
    s->face = &o->mesh.faces[f];
    listAdd(&fresh, s);
  }
  long n = listCount(fresh);
  listFreeWith(&fresh, selectionFreeItem);
  return n;
}

long timed(int side, int first, int step, int (*ours)(modObjDef *o), long peerCount(modObjDef *o))
{
  modObjDef *o = setUp(first, step);
  benchStart();
  long count = side == BENCH_OURS ? ours(o) : peerCount(o);
  benchStop();
  return count;
}

int key(int k)
{
  viewEvent(VIEW_EV_KEY, 0, 0, k, &view);
  return listCount(modDoc.selection);
}

long invert(int side, long, char *, int)
{
  // Half selected: ours makes the other half, the pass makes them all.
  return timed(side, 0, 2, [](modObjDef *) { return key('i'); }, [](modObjDef *o) { return onePass(o) / 2; });
}

long selectAll(int side, long, char *, int)
{
  return timed(side, 0, 2, [](modObjDef *) { return key('a'); }, onePass);
}

long allConnected(int side, long, char *, int)
{
  // One face selected: every face of the grid is reached.
  return timed(
      side, GRID * GRID / 2, GRID * GRID,
      [](modObjDef *) {
        selectAllConnectedFaces();
        return listCount(modDoc.selection);
      },
      onePass);
}

const benchCaseDef cases[] = {
    {"invert the selection of 100k faces", invert, 0.001},
    {"select all of 100k faces", selectAll, 0},
    {"select all connected faces of 100k", allConnected, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv,
                   "invert, select all and select all connected faces on a 100k-face grid, against one pass "
                   "making a record per face",
                   "one pass", cases, 3);
}
