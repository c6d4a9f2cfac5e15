// UV seam split: the six-piece cube, meshes without seams, textures joined
// through untextured faces, seams never crossed.
#include <gtest/gtest.h>

#include <vector>

#include "meshkit.h"
#include "uvsplit.h"
#include "zvmem.h"

namespace {

class UvSplitTest : public MeshTest {};

midmapDef *const kTexA = (midmapDef *)0x1000;  // slot values only compared, never read
midmapDef *const kTexB = (midmapDef *)0x2000;

// The cube with every face textured on slot 0, corner k of face i at
// (10 i + k, 7 i): no two faces agree on any edge.
obj3dDef *seamCube()
{
  obj3dDef *m = meshkitCube();
  m->nbTextures = 2;
  m->textures = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
  m->textures[0] = kTexA;
  m->textures[1] = kTexB;
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    face3dSetTexture(f, 0);
    for (int k = 0; k < f->nbPoints; k++) {
      face3dTexturePos(f)[k][0] = 10 * i + k;
      face3dTexturePos(f)[k][1] = 7 * i;
    }
  }
  return m;
}

// Each corner's texture position from its vertex: no seams anywhere.
void seamless(obj3dDef *m)
{
  for (int i = 0; i < m->nbFaces; i++)
    for (int k = 0; face3dTexturePos(&m->faces[i]) && k < m->faces[i].nbPoints; k++) {
      face3dTexturePos(&m->faces[i])[k][0] = m->faces[i].vertexIndexes[k];
      face3dTexturePos(&m->faces[i])[k][1] = 0;
    }
}

void freePieces(listDef **pieces)
{
  for (listDef *l = *pieces; l; l = l->next) {
    obj3dDef *p = (obj3dDef *)l->item;
    memFree(p->textures);  // the fake pyramids are not freed
    p->textures = NULL;
    p->nbTextures = 0;
    obj3dFree(p);
  }
  listFree(pieces);
}

void uvsplitFreeMesh(obj3dDef *m)
{
  memFree(m->textures);
  m->textures = NULL;
  m->nbTextures = 0;
  obj3dFree(m);
}

TEST_F(UvSplitTest, CubeOfDisjointFacesGivesSixPieces)
{
  obj3dDef *m = seamCube();
  listDef *pieces = obj3dSplitUvSeams(m);
  ASSERT_EQ(listCount(pieces), 6);
  int i = 5;
  for (listDef *l = pieces; l; l = l->next, i--) {
    obj3dDef *p = (obj3dDef *)l->item;
    EXPECT_EQ(p->nbVertices, 4);
    ASSERT_EQ(p->nbFaces, 1);
    EXPECT_EQ(p->nbEdges, 0);
    ASSERT_EQ(p->nbTextures, 1);
    EXPECT_EQ(p->textures[0], kTexA);
    EXPECT_EQ(face3dTexturePos(&p->faces[0])[2][0], 10 * i + 2);  // the input's first face comes last
    EXPECT_EQ(face3dTextureIndex(&p->faces[0]), 0);
    EXPECT_TRUE(meshkitValidate(p));
  }
  freePieces(&pieces);
  // Without seams, and without textures: one full copy, edges included.
  seamless(m);
  pieces = obj3dSplitUvSeams(m);
  ASSERT_EQ(listCount(pieces), 1);
  EXPECT_EQ(((obj3dDef *)pieces->item)->nbEdges, 12);
  EXPECT_EQ(((obj3dDef *)pieces->item)->nbVertices, 8);
  freePieces(&pieces);
  uvsplitFreeMesh(m);
  obj3dDef *plain = meshkitCube();
  pieces = obj3dSplitUvSeams(plain);
  ASSERT_EQ(listCount(pieces), 1);
  EXPECT_EQ(((obj3dDef *)pieces->item)->nbFaces, 6);
  freePieces(&pieces);
  obj3dFree(plain);
}

TEST_F(UvSplitTest, UntexturedFacesJoinAndSeamsAreNeverCrossed)
{
  // A strip of four quads 0 | 1 | 2 | 3: faces 0 and 3 on texture 0, face 1
  // untextured, face 2 on texture 1 (a seam with face 3).
  obj3dDef *m = meshkitGrid(4, 1);
  m->nbTextures = 2;
  m->textures = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
  m->textures[0] = kTexA;
  m->textures[1] = kTexB;
  for (int i = 0; i < 4; i++) {
    face3dDef *f = &m->faces[i];
    if (i == 1)
      continue;
    face3dSetTexture(f, i == 2 ? 1 : 0);
  }
  seamless(m);
  listDef *pieces = obj3dSplitUvSeams(m);
  ASSERT_EQ(listCount(pieces), 2);
  obj3dDef *first = (obj3dDef *)listNth(&pieces, 1), *second = (obj3dDef *)pieces->item;
  // Faces 0, 1, 2 together (texture 1 reached through the untextured face,
  // all textured faces now on the piece's one slot, the first face's texture).
  ASSERT_EQ(first->nbFaces, 3);
  EXPECT_EQ(first->textures[0], kTexA);
  EXPECT_EQ(face3dTextureIndex(&first->faces[2]), 0);
  EXPECT_EQ(face3dTextureIndex(&first->faces[1]), -1);
  EXPECT_EQ(second->nbFaces, 1);
  EXPECT_EQ(second->nbVertices, 4);
  for (listDef *l = pieces; l; l = l->next)
    EXPECT_TRUE(meshkitValidate((obj3dDef *)l->item));
  freePieces(&pieces);
  uvsplitFreeMesh(m);
}

}  // namespace
