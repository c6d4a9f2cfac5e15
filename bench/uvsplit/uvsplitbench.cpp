// UV seam split benchmark: a 316 x 316 quad grid (about 100k faces), every
// face textured, with a seam around every 4 x 4 block of quads (6,241
// pieces).  Prints the best of three times and the piece count; the last
// line gives seconds per 100k faces.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "benchmesh.h"
#include "benchrun.h"
#include "uvsplit.h"
#include "zvmem.h"

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  const int n = 316;
  obj3dDef *m = benchObj(benchGrid(n), true);
  m->nbTextures = 1;
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      face3dDef *f = &m->faces[j * n + i];
      face3dSetTexture(f, 0);
      // Corner positions from the vertex, offset per 4 x 4 block: blocks
      // disagree along their borders.
      int block = (j / 4) * 1000 + i / 4;
      for (int k = 0; k < 4; k++) {
        int v = f->vertexIndexes[k];
        face3dTexturePos(f)[k][0] = v % (n + 1) + block * 7;
        face3dTexturePos(f)[k][1] = v / (n + 1);
      }
    }
  double best = 1e30;
  int pieces = 0;
  for (int run = 0; run < 3; run++) {
    auto t0 = std::chrono::steady_clock::now();
    listDef *l = obj3dSplitUvSeams(m);
    double s = benchSeconds(t0);
    if (s < best)
      best = s;
    pieces = listCount(l);
    for (listDef *p = l; p; p = p->next)
      obj3dFree((obj3dDef *)p->item);
    listFree(&l);
  }
  printf("uv seam split: %d faces, %d pieces, %.3f s\n", m->nbFaces, pieces, best);
  obj3dFree(m);
  printf("seconds per 100k faces: %.3f\n", best * 100000.0 / (n * n));
  return 0;
}
