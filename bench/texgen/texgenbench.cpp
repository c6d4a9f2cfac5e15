// Texels per second of procedural textures: faceTextureGenerate renders a
// square face of 512 x 512 texels (its colour and gloss mip-maps included)
// through a native generate function, and through the shipped marble
// material script; the peer is a plain loop calling the native function
// (the marble formula in C++) for the same texels into a raster, the limit
// of any face render.  The counts are the texels made.
#include <math.h>
#include <stdio.h>

#include "benchrun.h"
#include "marblefn.h"
#include "midmap.h"
#include "modscript.h"
#include "noise.h"
#include "obj3d.h"
#include "raster.h"
#include "tables.h"
#include "texgen.h"
#include "texscript.h"
#include "zvgcolor.h"
#include "zvmem.h"
#include "zvmhost.h"
#include "zvscomp.h"
#include "zvssym.h"

namespace {

const int kSide = 512;
const float kDensity = 10.0f;
// 50.3 units at 10 texels a unit: trunc(503) + 9 = 512 texels a side.
const float kExtent = 50.3f;

obj3dDef *squareFace()
{
  obj3dDef *m = obj3dNew();
  m->vertices = (vertex3dDef *)memCalloc(4, sizeof(vertex3dDef));
  m->nbVertices = 4;
  const float xy[4][2] = {{0, 0}, {kExtent, 0}, {kExtent, kExtent}, {0, kExtent}};
  for (int i = 0; i < 4; i++) {
    m->vertices[i].x = xy[i][0];
    m->vertices[i].y = xy[i][1];
  }
  m->faces = face3dArrayNew(1);
  m->nbFaces = 1;
  m->faces[0].nbPoints = 4;
  m->faces[0].vertexIndexes = (int *)memAlloc(4 * sizeof(int));
  for (int i = 0; i < 4; i++)
    m->faces[0].vertexIndexes[i] = i;
  obj3dComputeFacePlanes(m);
  return m;
}

void noteRate(char *note, int size, long texels)
{
  snprintf(note, (size_t)size, "(first sample %.2f M texels/s)", (double)texels / benchSample.seconds / 1e6);
}

// Ours: the face rendered; its texel count read back from the colour map.
long renderFace(textureGenerateFn fn, valueStructDef *params, char *note, int noteSize)
{
  obj3dDef *m = squareFace();
  benchStart();
  faceTextureGenerate(m, 0, kDensity, fn, params);
  benchStop();
  long texels = m->nbTextures > 0 ? (long)m->textures[0]->width * m->textures[0]->height : -1;
  for (int i = 0; i < m->nbTextures; i++)
    midmapFree(m->textures[i]);
  obj3dFree(m);
  noteRate(note, noteSize, texels);
  return texels;
}

// The limit: the native function over the same texels into a raster.
long plainLoop(char *note, int noteSize)
{
  rasterDef *r = rasterNew(kSide, kSide, 0);
  morasterDef *g = morasterNew(kSide, kSide, 255);
  const vec3dDef normal = {0, 0, 1};
  benchStart();
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      vec3dDef p = {(float)(x - 4) / kDensity, (float)(y - 4) / kDensity, 0.0f};
      int rgb;
      char f[3];
      uint8_t v[3];
      marbleFormula(&p, &normal, NULL, &rgb, &f[0], &v[0], &f[1], &v[1], &f[2], &v[2]);
      r->pixels[y * kSide + x] = (uint32_t)rgb;
      g->pixels[y * kSide + x] = v[0];
    }
  benchStop();
  rasterFree(r);
  morasterFree(g);
  noteRate(note, noteSize, (long)kSide * kSide);
  return (long)kSide * kSide;
}

void prepareNoise()
{
  trigInit();
  perlinSetSeed(1);
}

long nativeCase(int side, long, char *note, int noteSize)
{
  prepareNoise();
  return side == BENCH_OURS ? renderFace(marbleFormula, NULL, note, noteSize) : plainLoop(note, noteSize);
}

long scriptCase(int side, long, char *note, int noteSize)
{
  prepareNoise();
  if (side == BENCH_PEER)
    return plainLoop(note, noteSize);
  compileTraceEnable(0);
  modelHostInstall();
  modelScriptDef *s = modelScriptLoad(ZV_BENCH_MARBLE);
  textureGeneratorDef *g = s ? scriptTextureGeneratorNew(s) : NULL;
  if (!g) {
    snprintf(note, (size_t)noteSize, "the marble script does not load");
    return -1;
  }
  texGenHooks.prepare(g->params);
  long texels = renderFace(g->generate, g->params, note, noteSize);
  textureGeneratorFree(g);
  modelScriptFree(s);
  return texels;
}

const benchCaseDef cases[] = {
    {"512 x 512 face, native generate function", nativeCase, 0},
    {"512 x 512 face, marble material script", scriptCase, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "Procedural texture of one face: faceTextureGenerate against a plain loop of the native function",
                   "plain loop", cases, (int)(sizeof cases / sizeof cases[0]));
}
