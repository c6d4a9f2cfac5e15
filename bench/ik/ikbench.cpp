// IK benchmark: a 100 x 100 grid (10,201 vertices) with a chain of 10
// rotation bones along y, each carrying a band of the grid's rows (each
// vertex on two bones, weights 0.5).  One drag event of the IK tool
// (ikFollow: 200 solver steps on the pose matrices, the mesh skinned once)
// in ms, against the 16 ms of a frame, next to the same steps skinning the
// mesh after each one; each time the best of several runs from the same
// start.  The last line gives the ratio of the two.
#include <stdio.h>
#include <string.h>

#include "benchrun.h"
#include "benchskin.h"
#include "ik.h"
#include "sequence.h"
#include "skeleton.h"
#include "tables.h"

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  trigInit();
  const int n = 100, bones = 10;
  obj3dDef *mesh;
  boneDef *chain[bones];
  boneDef *root = benchSkinnedGrid(n, bones, &mesh, chain);
  int nv = mesh->nbVertices;
  for (boneDef *b : chain) {
    b->minXRot = b->minYRot = -60;
    b->maxXRot = b->maxYRot = 60;
  }
  keyframeDef *start = keyframeNew(root);
  mat3dDef id;
  mat3dIdentity(&id);
  point3dDef target;
  memset(&target, 0, sizeof target);
  target.x = 40, target.y = 80, target.z = 20;

  keyframeDef *key = NULL;
  listDef *ikChain = NULL;
  // Each run starts from the rest pose.
  auto reset = [&] {
    listFree(&ikChain);
    keyframeFree(key);
    key = keyframeDup(start);
    keyframePose(key, mesh, &id);
    ikChain = ikChainOf(key, chain[bones - 1]);
  };
  double once = 0, every = 0;
  for (int run = 0; run < 7; run++) {
    reset();
    double t = benchBestSeconds(1, [&] { ikFollow(ikChain, key, mesh, &target); });
    once = run == 0 || t < once ? t : once;
    reset();
    t = benchBestSeconds(1, [&] {
      for (int s = 0; s < IK_STEPS; s++) {
        ikStep(ikChain, &target, IK_STEP_SIZE);
        keyframePose(key, mesh, &id);
      }
    });
    every = run == 0 || t < every ? t : every;
  }
  printf("vertices %d, bones %d, steps %d\n", nv, bones, IK_STEPS);
  printf("one drag event, skinned once:    %.3f ms (a frame: 16 ms)\n", 1000 * once);
  printf("one drag event, skinned each step: %.3f ms\n", 1000 * every);
  printf("ratio %.3f\n", once / every);
  listFree(&ikChain);
  keyframeFree(key);
  keyframeFree(start);
  boneTreeFree(root);
  obj3dFree(mesh);
  return 0;
}
