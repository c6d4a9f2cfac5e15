// The lattice deformer's drag step against the limit.  Ours: a 4 x 4 x 10
// lattice bound to a sphere of about 100k vertices, one lattice point moved,
// deformerApply (every vertex from its 64 lattice points, then the face
// planes).  Peer: a plain loop moving the same vertices by one affine map,
// the least arithmetic any per-vertex deformation does.  Both count the
// vertices they wrote.  The printed median is the time of one drag step.
#include <stdio.h>

#include "benchrun.h"
#include "lattice.h"
#include "material.h"
#include "moddoc.h"
#include "modobj.h"
#include "objgen.h"
#include "tables.h"

namespace {

const int kSides = 317;  // 317 x 317 sphere: 100k vertices

modObjDef *sphere()
{
  trigInit();
  rawMaterialResetDefaults();
  return modObjNew(&modDoc, 128, "sphere", obj3dNewSphere(10.0f, kSides, kSides));
}

long ours()
{
  modObjDef *obj = sphere();
  deformerDef *d = &modDoc.deformer;
  if (!obj || !deformerSetup(&modDoc, 4, 4, 10))
    return -1;
  benchStart();
  d->points[d->pointCount / 2].x += 1.5f;
  deformerApply(d);
  benchStop();
  long n = d->vertexCount;
  modDocReset();
  return n;
}

long peer()
{
  modObjDef *obj = sphere();
  if (!obj)
    return -1;
  obj3dDef *m = &obj->mesh;
  const float a[12] = {1.0f, 0.01f, 0.0f, 0.5f, 0.0f, 1.0f, 0.02f, 0.0f, 0.0f, 0.0f, 1.0f, -0.5f};
  benchStart();
  for (int i = 0; i < m->nbVertices; i++) {
    vertex3dDef *v = &m->vertices[i];
    float x = v->x, y = v->y, z = v->z;
    v->x = a[0] * x + a[1] * y + a[2] * z + a[3];
    v->y = a[4] * x + a[5] * y + a[6] * z + a[7];
    v->z = a[8] * x + a[9] * y + a[10] * z + a[11];
  }
  benchStop();
  long n = m->nbVertices;
  modDocReset();
  return n;
}

long runStep(int side, long, char *, int) { return side == BENCH_PEER ? peer() : ours(); }

const benchCaseDef cases[] = {
    {"one drag step on 100k vertices", runStep, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "deform: the lattice deformer's drag step against a plain per-vertex affine loop",
                   "plain loop", cases, 1);
}
