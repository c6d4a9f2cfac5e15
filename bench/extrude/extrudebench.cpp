// Face extrusion of every face of a 100 x 100 grid (one group of 10k faces)
// and the face pick under the centre of a 1000 x 1000 grid (1M faces), each
// against a plain pass over the same faces: for the extrusion a copy of
// every face's corner list, for the pick the plane of every face against the
// pointer's ray.  The ratio is how far each stays from one pass.
#include <stdint.h>

#include "benchmesh.h"
#include "benchrun.h"
#include "backend.h"
#include "faceextr.h"
#include "facetool.h"
#include "modobj.h"
#include "render3d.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

// The plain pass: every face's corners copied once.
long copyCorners(const obj3dDef *m)
{
  std::vector<int> out;
  out.reserve((size_t)m->nbFaces * 4);
  for (int f = 0; f < m->nbFaces; f++)
    for (int k = 0; k < m->faces[f].nbPoints; k++)
      out.push_back(m->faces[f].vertexIndexes[k]);
  return (long)out.size() / 4;
}

long extrude(int side, long, char *note, int noteSize)
{
  obj3dDef *m = benchObj(benchGrid(100), true);
  listDef *faces = NULL;
  for (int f = m->nbFaces - 1; f >= 0; f--)
    listAdd(&faces, (void *)(intptr_t)f);
  long count = 0;
  benchStart();
  if (side == BENCH_OURS) {
    listDef *groups = faceExtrusionBuild(m, faces);
    benchStop();
    count = listCount(groups) == 1 ? m->nbFaces - 4 * 100 : 0;  // the caps of 10k faces and 400 sides
    snprintf(note, noteSize, "%d faces and %d vertices after", m->nbFaces, m->nbVertices);
    listFreeWith(&groups, faceExtrusionFreeItem);
  } else {
    count = copyCorners(m);
    benchStop();
  }
  listFree(&faces);
  obj3dFree(m);
  return count;
}

graphObjDef view;

long pick(int side, long, char *, int)
{
  backendUse(&backendHeadless);
  trigInit();
  colorTablesInit();
  platformInit();
  int win = openWindow(1, 1, "pick", 800, 600, 0, NULL, NULL, NULL);
  obj3dDef *mesh = benchObj(benchGrid(1000), false);
  modObjDef *o = modObjNew(&modDoc, 128, "grid", mesh);
  selectionDef *s = selectionFirst(&modDoc);
  s->face = o->mesh.faces;
  memset(&view, 0, sizeof view);
  view.window = &win;
  view.width = 800;
  view.height = 600;
  viewDef *v = (viewDef *)memCalloc(1, sizeof(viewDef));
  v->zoom = 1.0f;
  v->fov = 66;
  v->orthographic = 1;
  v->drawMode = VIEW_WIRE_ALL;
  v->doc = &modDoc;
  view.app.userData = v;
  viewSetStdOrientation(&view, 'z');
  v->matrix.m[3] = -500.5f, v->matrix.m[7] = -500.5f, v->matrix.m[11] = 150.0f;
  long count = 0;
  benchStart();
  if (side == BENCH_OURS) {
    count = facePick(&view, 400, 300) >= 0 ? o->mesh.nbFaces : 0;
  } else {
    // The ray along the view's depth axis through the centre: each face's
    // plane cut with it, the nearest kept.
    const float *r = &v->matrix.m[8];
    float best = 1e30f;
    for (int f = 0; f < o->mesh.nbFaces; f++) {
      const face3dDef &face = o->mesh.faces[f];
      float den = face.norm.x * r[0] + face.norm.y * r[1] + face.norm.z * r[2];
      if (den > -0.001f && den < 0.001f)
        continue;
      float t = (face.D - (face.norm.x * 500.5f + face.norm.y * 500.5f)) / den;
      if (t < best)
        best = t;
      count++;
    }
  }
  benchStop();
  return count;
}

const benchCaseDef cases[] = {
    {"extrude 10k faces of a grid", extrude, -1},
    {"face pick on 1M faces", pick, -1},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv,
                   "face extrusion of 10k grid faces and the face pick on 1M faces, against one plain pass over "
                   "the same faces",
                   "one pass", cases, 2);
}
