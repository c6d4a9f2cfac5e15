// Reads the input as texture-projector chunks ("txtproj "); anything else is
// skipped.  Besides the sanitizers: a projector read successfully is linked
// to a small mesh (no face index outside it is kept, a UV projector gets a
// map), written again and read back the same; nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "obj3d.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

obj3dDef *twoQuads()
{
  static const float xyz[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
  static const int corners[2][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
  obj3dDef *m = obj3dNew();
  m->nbVertices = 6;
  m->vertices = (vertex3dDef *)memCalloc(6, sizeof(vertex3dDef));
  for (int v = 0; v < 6; v++) {
    m->vertices[v].x = xyz[3 * v];
    m->vertices[v].y = xyz[3 * v + 1];
    m->vertices[v].z = xyz[3 * v + 2];
  }
  m->nbFaces = 2;
  m->faces = face3dArrayNew(2);
  for (int f = 0; f < 2; f++) {
    face3dDef *face = &m->faces[f];
    face->nbPoints = 4;
    face->vertexIndexes = (int *)memAlloc(4 * sizeof(int));
    memcpy(face->vertexIndexes, corners[f], sizeof corners[f]);
    face3dSetTexture(face, 0);
    for (int c = 0; c < 4; c++)
      face3dTexturePos(face)[c][0] = corners[f][c] * 7 + f, face3dTexturePos(face)[c][1] = corners[f][c];
  }
  obj3dBuildEdges(m, NULL);
  return m;
}

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (!chunkIs(h, "txtproj "))
    return chunkSkip(f, h);
  txtProjDef *p = txtProjChunkRead(f, h);
  if (!p)
    return 0;
  long end = ftell(f);
  obj3dDef *m = twoQuads();
  txtProjRelink(p, NULL, m);
  for (int i = 0; i < p->faceCount; i++)
    if (p->faces[i] < 0 || p->faces[i] >= m->nbFaces)
      abort();
  if (p->kind == TXTPROJ_UV && (p->uvCount <= 0 || p->seamCount <= 0) && (!p->faces || p->faceCount > 0))
    abort();
  FILE *out = tmpfile();
  if (out && txtProjChunkWrite(out, p)) {
    rewind(out);
    chunkHeaderDef again;
    txtProjDef *q = chunkHeaderRead(out, &again, chunkFileRemaining(out)) ? txtProjChunkRead(out, &again) : NULL;
    if (!q || q->kind != p->kind || q->faceCount != p->faceCount ||
        (q->faceCount && memcmp(q->faces, p->faces, q->faceCount * sizeof(int))))
      abort();
    txtProjFree(q);
  }
  if (out)
    fclose(out);
  txtProjFree(p);
  obj3dFree(m);
  fseek(f, end, SEEK_SET);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
