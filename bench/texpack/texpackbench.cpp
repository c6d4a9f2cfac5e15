// Generated texture packing: 10k faces of a 100 x 100 grid, each with its
// own colour pyramid (sides 6 to 21) and bump map as rendering leaves them,
// packed by materialTexturesPack with the indexed search (ours) and with the
// plain search it replaces (every face against every packed texture: the
// peer).  Both count a sum over the atlases and the faces' indices and moved
// positions, which must agree: the same atlas, found faster.  Run by
// benchrun.h: each sample in its own process; the last line is the time
// ratio indexed / plain search.
#include <set>

#include "benchmesh.h"
#include "benchrun.h"
#include "material.h"
#include "midmap.h"
#include "modobj.h"
#include "raster.h"
#include "texpack.h"

namespace {

long runPack(int side, long, char *, int)
{
  const int n = 100;
  obj3dDef *record = benchObj(benchGrid(n), false);
  modObjDef obj{};
  obj.mesh = *record;
  obj3dDef *m = &obj.mesh;
  rawMaterialDef mat{};
  m->nbTextures = 2 * m->nbFaces;
  m->textures = (midmapDef **)memCalloc(m->nbTextures, sizeof(midmapDef *));
  for (int f = 0; f < m->nbFaces; f++) {
    face3dDef *face = &m->faces[f];
    int w = 6 + f * 7 % 16, h = 6 + f * 11 % 16;
    rasterDef *r = rasterNew(w, h, 0x010203u * (uint32_t)(f % 80));
    morasterDef *g = morasterNew(w, h, f % 251);
    m->textures[2 * f] = midmapNew(r, MIDMAP_RASTER);
    m->textures[2 * f + 1] = midmapNewGrey(g);
    rasterFree(r);
    morasterFree(g);
    face3dSetMaterial(face, &mat);
    face3dSetMap(face, FACE3D_TEXTURE, 2 * f);
    face3dSetMap(face, FACE3D_BUMP, 2 * f + 1);
    for (int c = 0; c < face->nbPoints; c++) {
      face3dTexturePos(face)[c][0] = (c == 1 || c == 2) * (w - 1);
      face3dTexturePos(face)[c][1] = (c >= 2) * (h - 1);
    }
  }
  texturePackPlainSearch(side == BENCH_PEER);
  benchStart();
  materialTexturesPack(&obj, 1, &mat);
  benchStop();

  long sum = m->nbTextures;
  for (int f = 0; f < m->nbFaces; f++) {
    const face3dDef *face = &m->faces[f];
    sum += face3dTextureIndex(face) * 7 + face3dBumpIndex(face) * 3;
    for (int c = 0; c < face->nbPoints; c++)
      sum += (face3dTexturePos(face)[c][0] * 31 + face3dTexturePos(face)[c][1]) % 1000003;
  }
  if (m->nbTextures >= 2) {
    const rasterDef *a = m->textures[0]->rasters[0];
    const morasterDef *b = m->textures[1]->greys[0];
    for (int64_t i = 0; i < (int64_t)a->width * a->height; i++)
      sum += (long)((a->pixels[i] ^ (uint32_t)i) & 0xFFF) + b->pixels[i];
  }
  std::set<midmapDef *> maps(m->textures, m->textures + m->nbTextures);
  for (midmapDef *p : maps)
    midmapFree(p);
  *record = obj.mesh;
  obj3dFree(record);
  return sum;
}

const benchCaseDef cases[] = {
    {"packing 10k faces", runPack, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "texpack: atlases of 10k faces through the indexed search against the plain search",
                   "plain search", cases, 1);
}
