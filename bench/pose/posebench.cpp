// Posing benchmark: a 224 x 224 grid (50,176 vertices) with a chain of 50
// rotation bones, each carrying a band of the grid's rows (each vertex on
// two bones, weights 0.5).  keyframePose of a keyframe that turns every
// joint, in ms per pose, next to a plain loop applying the already computed
// bone matrices to the same weights; each time the best of several runs.
// The last line gives the ratio of the two.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <functional>

#include "benchrun.h"
#include "benchskin.h"
#include "sequence.h"
#include "skeleton.h"
#include "tables.h"

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  trigInit();
  const int n = 223, bones = 50;
  obj3dDef *mesh;
  boneDef *chain[bones];
  boneDef *root = benchSkinnedGrid(n, bones, &mesh, chain);
  int nv = mesh->nbVertices;
  keyframeDef *key = keyframeNew(root);
  for (int j = 1; j < key->nbJoints; j++) {
    key->joints[j]->zRot = 3;
    key->joints[j]->xRot = 1;
  }
  mat3dDef id;
  mat3dIdentity(&id);
  double pose = 1000 * benchBestSeconds(7, [&] { keyframePose(key, mesh, &id); });
  // The limit: the same sums with the matrices already known, no planes.
  double plain = 1000 * benchBestSeconds(7, [&] {
    for (int i = 0; i < nv; i++)
      mesh->vertices[i].x = mesh->vertices[i].y = mesh->vertices[i].z = 0;
    for (int b = 0; b < bones; b++) {
      const boneDef *bone = chain[b];
      const float *M = bone->matrix.m;
      for (int k = 0; k < bone->nbVertices; k++) {
        vertex3dDef *p = &mesh->vertices[bone->vertexIndexes[k]];
        const vec3dDef *r = &mesh->saved[bone->vertexIndexes[k]];
        float w = bone->weights[k];
        p->x += w * (M[0] * r->x + M[1] * r->y + M[2] * r->z + M[3]);
        p->y += w * (M[4] * r->x + M[5] * r->y + M[6] * r->z + M[7]);
        p->z += w * (M[8] * r->x + M[9] * r->y + M[10] * r->z + M[11]);
      }
    }
  });
  printf("vertices %d, bones %d, faces %d\n", nv, bones, mesh->nbFaces);
  printf("keyframePose: %.3f ms per pose (%.0f poses/s)\n", pose, 1000 / pose);
  printf("plain loop:   %.3f ms per pose\n", plain);
  printf("ratio %.2f\n", pose / plain);
  keyframeFree(key);
  boneTreeFree(root);
  obj3dFree(mesh);
  return 0;
}
