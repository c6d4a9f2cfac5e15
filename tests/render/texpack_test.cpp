// Packing of generated face textures into atlases.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <set>
#include <utility>
#include <vector>

#include "material.h"
#include "meshkit.h"
#include "midmap.h"
#include "modobj.h"
#include "raster.h"
#include "scenemat.h"
#include "texpack.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

midmapDef *colourMap(int w, int h, uint32_t colour)
{
  rasterDef *r = rasterNew(w, h, colour);
  midmapDef *m = midmapNew(r, MIDMAP_RASTER);
  rasterFree(r);
  return m;
}

midmapDef *greyMap(int w, int h, int level)
{
  morasterDef *g = morasterNew(w, h, level);
  midmapDef *m = midmapNewGrey(g);
  morasterFree(g);
  return m;
}

// The numbers are stored in the item pointers themselves, so freeing the list is enough. The loop
// runs backwards because listAdd puts each item at the head, and the list then reads in the given
// order.
listDef *indexList(std::vector<int> indices)
{
  listDef *l = NULL;
  for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    listAdd(&l, (void *)(intptr_t)*it);
  return l;
}

// A strip of quads, every face of material mat, inside a scene object whose
// texture array the tests fill; the pyramids left in the array at the end
// are freed with it.
class TexPackTest : public testing::Test {
 protected:
  // Packing is asked for mat; other is a material it must leave alone, and one test ties clone to
  // mat through its ext record.
  rawMaterialDef mat{}, other{}, clone{};
  modObjDef obj{};
  obj3dDef *record = NULL;
  std::vector<txtProjDef *> projectors;

  void TearDown() override
  {
    // A set, because two entries of the array may hold the same pyramid, which must be freed once.
    std::set<midmapDef *> maps(obj.mesh.textures, obj.mesh.textures + obj.mesh.nbTextures);
    for (midmapDef *m : maps)
      midmapFree(m);
    // obj.mesh is a struct copy of the record and shares its arrays, but addMap and the packer
    // replace the texture array. Copying the struct back lets obj3dFree release the arrays now in
    // use instead of ones already freed.
    if (record) {
      *record = obj.mesh;
      obj3dFree(record);
    }
    record = NULL;
    // Emptied so that no pointer to the freed mesh or to the projectors is left: some tests call
    // TearDown themselves between cases, and it runs once more after the test.
    obj = modObjDef{};
    for (txtProjDef *p : projectors)
      txtProjFree(p);
    projectors.clear();
    modMatFree(clone.ext);
    clone.ext = NULL;
    texturePackReset();
  }

  obj3dDef *mesh() { return &obj.mesh; }
  face3dDef *face(int f) { return &obj.mesh.faces[f]; }

  void make(int faces)
  {
    record = meshkitGrid(faces, 1);
    obj.mesh = *record;
    for (int f = 0; f < faces; f++)
      face3dSetMaterial(face(f), &mat);
  }

  // Appends a pyramid by moving the array into a new one that is an entry longer, and returns its
  // index, which is the old count. Pointers into the previous array are dead after the call.
  int addMap(midmapDef *m)
  {
    obj3dDef *o = mesh();
    midmapDef **a = (midmapDef **)memAlloc((o->nbTextures + 1) * (int64_t)sizeof(midmapDef *));
    for (int i = 0; i < o->nbTextures; i++)
      a[i] = o->textures[i];
    a[o->nbTextures] = m;
    if (o->textures)
      memFree(o->textures);
    o->textures = a;
    return o->nbTextures++;
  }

  // Gives face f the texture and positions spanning it from (u, v).
  void texture(int f, int index, int u = 0, int v = 0)
  {
    face3dDef *fc = face(f);
    const midmapDef *m = mesh()->textures[index];
    face3dSetTexture(fc, index);
    // The far corners lie on the last texel, hence width - 1 and height - 1: a 16 x 9 texture
    // placed from (0, 0) has corner 2 at (15, 8). The c & 3 keeps a face of more than four points
    // inside the table.
    const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < fc->nbPoints; c++) {
      face3dTexturePos(fc)[c][0] = u + corner[c & 3][0] * (m->width - 1);
      face3dTexturePos(fc)[c][1] = v + corner[c & 3][1] * (m->height - 1);
    }
  }

  // A face with its own colour texture and, where asked, grey maps.
  void rendered(int f, int w, int h, uint32_t colour, int gloss = -1, int bump = -1, int alpha = -1)
  {
    texture(f, addMap(colourMap(w, h, colour)));
    if (gloss >= 0)
      face3dSetMap(face(f), FACE3D_GLOSS, addMap(greyMap(w, h, gloss)));
    if (bump >= 0)
      face3dSetMap(face(f), FACE3D_BUMP, addMap(greyMap(w, h, bump)));
    if (alpha >= 0)
      face3dSetMap(face(f), FACE3D_ALPHA, addMap(greyMap(w, h, alpha)));
  }

  // With all set, the projector keeps no face list, which stands for the whole mesh. Otherwise at
  // least one int is allocated, so that an empty list still has a pointer. obj.projectors is set
  // on each call because push_back may move the vector's storage.
  txtProjDef *addProjector(std::vector<int> faces, bool all = false)
  {
    txtProjDef *p = txtProjNew(NULL, NULL);
    if (!all) {
      p->faceCount = (int)faces.size();
      p->faces = (int *)memAlloc(std::max<size_t>(faces.size(), 1) * sizeof(int));
      std::copy(faces.begin(), faces.end(), p->faces);
    }
    projectors.push_back(p);
    obj.projectors = projectors.data();
    obj.projectorCount = (int)projectors.size();
    return p;
  }

  std::pair<int, int> pos(int f, int corner = 0) { return {face3dTexturePos(face(f))[corner][0], face3dTexturePos(face(f))[corner][1]}; }
  uint32_t atlasAt(int x, int y)
  {
    const rasterDef *r = mesh()->textures[0]->rasters[0];
    return r->pixels[y * r->width + x];
  }
  int greyAt(int index, int x, int y)
  {
    const morasterDef *g = mesh()->textures[index]->greys[0];
    return g->pixels[y * g->width + x];
  }
};

// The atlas is 16 + 2 = 18 wide, as a gap of two columns follows the texture, and 9 high, as no
// gap follows the last shelf. The texture lands at (0, 0), so the positions do not change.
TEST_F(TexPackTest, OneFaceGivesItsTextureAndAGapWithPositionsInPlace)
{
  make(1);
  rendered(0, 16, 9, 0x112233);
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
  ASSERT_EQ(mesh()->nbTextures, 1);
  const midmapDef *atlas = mesh()->textures[0];
  EXPECT_EQ(atlas->kind, MIDMAP_RASTER);
  EXPECT_EQ(atlas->width, 18);
  EXPECT_EQ(atlas->height, 9);
  EXPECT_EQ(face3dTextureIndex(face(0)), 0);
  EXPECT_EQ(pos(0, 0), std::make_pair(0, 0));
  EXPECT_EQ(pos(0, 2), std::make_pair(15, 8));
  EXPECT_EQ(atlasAt(15, 8), 0x112233u);
  EXPECT_EQ(atlasAt(16, 0), 0u);
  EXPECT_EQ(atlasAt(17, 8), 0u);
}

// Each texture takes 20 + 2 = 22 columns and the row limit is 88 x 2 / 4 = 44, so two fit on a
// shelf. The second shelf starts at 10 + 2 = 12 and ends at 22.
TEST_F(TexPackTest, FourEqualTexturesMakeTwoShelvesOfTwo)
{
  make(4);
  const uint32_t colours[4] = {0x100000, 0x001000, 0x000010, 0x101010};
  for (int f = 0; f < 4; f++)
    rendered(f, 20, 10, colours[f]);
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
  ASSERT_EQ(mesh()->nbTextures, 1);
  EXPECT_EQ(mesh()->textures[0]->width, 44);
  EXPECT_EQ(mesh()->textures[0]->height, 22);
  // Collected as a set, since the test does not settle which of the equally sized textures gets
  // which place.
  std::set<std::pair<int, int>> places;
  for (int f = 0; f < 4; f++) {
    places.insert(pos(f));
    EXPECT_EQ(pos(f, 2), std::make_pair(pos(f).first + 19, pos(f).second + 9));
    EXPECT_EQ(atlasAt(pos(f).first, pos(f).second), colours[f]) << f;
    EXPECT_EQ(atlasAt(pos(f, 2).first, pos(f, 2).second), colours[f]) << f;
  }
  EXPECT_EQ(places, (std::set<std::pair<int, int>>{{0, 0}, {22, 0}, {0, 12}, {22, 12}}));
  EXPECT_EQ(atlasAt(0, 11), 0u) << "the gap between the shelves";
}

TEST_F(TexPackTest, TallestFirstAndTheRowLimitRaisedToTheWidest)
{
  // Widths 4, 40, 4: W = 54 x 1 / 3 = 18, raised to 40.  The 6-high texture
  // comes first, then the 40 x 3 one, which no longer fits beside it.
  make(3);
  rendered(0, 4, 2, 1);
  rendered(1, 40, 3, 2);
  rendered(2, 4, 6, 3);
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
  EXPECT_EQ(pos(2), std::make_pair(0, 0));
  // The shelves start at 0, 6 + 2 = 8 and 8 + 3 + 2 = 13, and the last one ends at 13 + 2 = 15.
  // The 4 x 2 texture needs a shelf of its own because the 40-wide one fills the row.
  EXPECT_EQ(pos(1), std::make_pair(0, 8));
  EXPECT_EQ(pos(0), std::make_pair(0, 13));
  EXPECT_EQ(mesh()->textures[0]->width, 42);
  EXPECT_EQ(mesh()->textures[0]->height, 15);
}

TEST_F(TexPackTest, WhatIsNotPackedKeepsItsImageUnderANewNumber)
{
  // Faces: 0 of another material with an image, 1 and 2 of the material,
  // 3 of a clone, 4 of the material under a projector.
  make(5);
  int image = addMap(colourMap(8, 8, 0xABCDEF));
  texture(0, image, 3, 5);
  face3dSetMaterial(face(0), &other);
  rendered(1, 10, 10, 0x0A0000);
  rendered(2, 10, 10, 0x000A00);
  rendered(3, 10, 10, 0x00000A);
  clone.ext = modMatNew();
  // This link makes a face of clone count as one of mat, so face 3 is packed too.
  clone.ext->linkedMaterial = &mat;
  face3dSetMaterial(face(3), &clone);
  rendered(4, 10, 10, 0x0B0B0B);
  int covered = face3dTextureIndex(face(4));
  midmapDef *imageMap = mesh()->textures[image], *coveredMap = mesh()->textures[covered];
  // 99 and -1 name no face of this five-face mesh and must be passed over; face 4 is covered and
  // keeps its own texture.
  addProjector({4, 99, -1});
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
  ASSERT_EQ(mesh()->nbTextures, 3);
  // The atlas takes entry 0 and the kept pyramids follow in their old order: the image moves from
  // 0 to 1, the covered texture from 4 to 2.
  EXPECT_EQ(face3dTextureIndex(face(0)), 1);
  EXPECT_EQ(mesh()->textures[1], imageMap);
  EXPECT_EQ(pos(0), std::make_pair(3, 5));
  EXPECT_EQ(face3dTextureIndex(face(4)), 2);
  EXPECT_EQ(mesh()->textures[2], coveredMap);
  EXPECT_EQ(pos(4), std::make_pair(0, 0));
  for (int f = 1; f <= 3; f++)
    EXPECT_EQ(face3dTextureIndex(face(f)), 0) << f;
  // Three 10 x 10: W = 36 x 1 / 3 = 12, one texture a shelf.
  EXPECT_EQ(mesh()->textures[0]->width, 12);
  EXPECT_EQ(mesh()->textures[0]->height, 34);
}

TEST_F(TexPackTest, AProjectorWithoutFaceListCoversEveryFace)
{
  make(2);
  rendered(0, 10, 10, 1);
  rendered(1, 10, 10, 2);
  // This projector alone would leave face 0 free to be packed; the next one has no list, so it
  // covers that face as well and nothing is left to pack.
  addProjector({1});
  addProjector({}, true);
  midmapDef *first = mesh()->textures[0];
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 0);
  EXPECT_EQ(mesh()->nbTextures, 2);
  EXPECT_EQ(mesh()->textures[0], first);
  EXPECT_EQ(face3dTextureIndex(face(1)), 1);
}

TEST_F(TexPackTest, FacesSharingATextureShiftByOneOffset)
{
  make(3);
  rendered(0, 30, 12, 1);
  rendered(1, 10, 5, 2);
  texture(2, face3dTextureIndex(face(1)), 2, 1);
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
  ASSERT_EQ(mesh()->nbTextures, 1);
  std::pair<int, int> a = pos(1), b = pos(2);
  // The 30 x 12 texture is taller and takes the origin, so the shared one really moves. Without
  // that, the offset check below would also pass if nothing were shifted.
  EXPECT_NE(a, std::make_pair(0, 0));
  EXPECT_EQ(b, std::make_pair(a.first + 2, a.second + 1));
  EXPECT_EQ(face3dTextureIndex(face(1)), 0);
  EXPECT_EQ(face3dTextureIndex(face(2)), 0);
}

// Colour is entry 0 and the grey atlases follow in the order gloss, bump, alpha, with no number
// spent on a missing kind: gloss and alpha without bump get 1 and 2.
TEST_F(TexPackTest, GreyAtlasesNumberedByTheKindsPresent)
{
  struct {
    int gloss, bump, alpha;
    int nbTextures, glossIndex, bumpIndex, alphaIndex;
  } cases[] = {
      {-1, 50, -1, 2, -1, 1, -1},
      {-1, -1, 60, 2, -1, -1, 1},
      {40, 50, 60, 4, 1, 2, 3},
      {40, -1, 60, 3, 1, -1, 2},
  };
  for (auto &c : cases) {
    TearDown();
    make(2);
    rendered(0, 6, 4, 1, c.gloss, c.bump, c.alpha);
    rendered(1, 6, 3, 2, c.gloss, c.bump, c.alpha);
    EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
    EXPECT_EQ(mesh()->nbTextures, c.nbTextures);
    for (int f = 0; f < 2; f++) {
      EXPECT_EQ(face3dGlossIndex(face(f)), c.glossIndex);
      EXPECT_EQ(face3dBumpIndex(face(f)), c.bumpIndex);
      EXPECT_EQ(face3dAlphaIndex(face(f)), c.alphaIndex);
    }
    const int levels[3] = {c.gloss, c.bump, c.alpha};
    const int indices[3] = {c.glossIndex, c.bumpIndex, c.alphaIndex};
    for (int k = 0; k < 3; k++)
      if (indices[k] > 0) {
        EXPECT_EQ(mesh()->textures[indices[k]]->kind, MIDMAP_GREY);
        EXPECT_EQ(greyAt(indices[k], pos(1).first, pos(1).second), levels[k]);
        // The first texture covers columns 0 to 5, so column 6 lies in the gap beside it.
        EXPECT_EQ(greyAt(indices[k], 6, 0), 0) << "gap";
      }
  }
}

TEST_F(TexPackTest, AFaceWithoutGlossAmongFacesWithItKeepsTheMapsInStep)
{
  // Faces 0 and 2 have gloss maps, face 1 has none: each gloss map must land
  // under its own face's colour, and face 1 stays without.
  make(3);
  rendered(0, 8, 8, 1, 70);
  rendered(1, 8, 6, 2);
  rendered(2, 8, 4, 3, 90);
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
  ASSERT_EQ(mesh()->nbTextures, 2);
  EXPECT_EQ(face3dGlossIndex(face(0)), 1);
  EXPECT_EQ(face3dGlossIndex(face(1)), -1);
  EXPECT_EQ(face3dGlossIndex(face(2)), 1);
  EXPECT_EQ(greyAt(1, pos(0).first, pos(0).second), 70);
  // The gloss atlas has the layout of the colour one, so face 1's place exists in it and stays 0.
  EXPECT_EQ(greyAt(1, pos(1).first, pos(1).second), 0);
  EXPECT_EQ(greyAt(1, pos(2).first, pos(2).second), 90);
}

TEST_F(TexPackTest, DirectListsWithRepeatsAndBadEntriesFreeEachPyramidOnce)
{
  // Face 2 shows face 1's pyramid through another entry of the array: that
  // entry is kept, so the pyramid is not freed under it.
  make(3);
  rendered(0, 5, 5, 1, 9);
  rendered(1, 5, 5, 2);
  int alias = addMap(mesh()->textures[face3dTextureIndex(face(1))]);
  texture(2, alias);
  int gloss0 = face3dGlossIndex(face(0));
  // Face 0's entry is given twice, and 17 and -1 lie outside the array of four, so two colour
  // textures are left to pack.
  listDef *colours = indexList({face3dTextureIndex(face(0)), face3dTextureIndex(face(0)), 17, -1, face3dTextureIndex(face(1))});
  listDef *glosses = indexList({gloss0, gloss0, -1});
  EXPECT_EQ(texturesPack(mesh(), 1, colours, glosses, NULL, NULL), 1);
  ASSERT_EQ(mesh()->nbTextures, 3);
  EXPECT_EQ(face3dGlossIndex(face(0)), 1);
  EXPECT_EQ(face3dTextureIndex(face(1)), 0);
  EXPECT_EQ(face3dTextureIndex(face(2)), 2);
  // Reads through the kept alias, so the pyramid must still be alive although its other entry was
  // packed.
  EXPECT_EQ(mesh()->textures[2]->rasters[0]->pixels[0], 2u);
  EXPECT_EQ(mesh()->textures[0]->width, 7);
  // Two shelves and one gap, 5 + 2 + 5 = 12: the repeated entry took no place.
  EXPECT_EQ(mesh()->textures[0]->height, 12);
  listFree(&colours);
  listFree(&glosses);
}

TEST_F(TexPackTest, NothingToPackOrAnAtlasPastTheLimitsLeavesTheMeshAlone)
{
  make(2);
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 0);
  EXPECT_EQ(materialTexturesPack(NULL, 1, &mat), 0);
  listDef *none = indexList({0});
  EXPECT_EQ(texturesPack(NULL, 1, none, NULL, NULL, NULL), 0);
  EXPECT_EQ(texturesPack(mesh(), 1, none, NULL, NULL, NULL), 0);
  listFree(&none);
  // Two shelves that no atlas can hold.
  rendered(0, 1, 40000, 1);
  rendered(1, 1, 40000, 2);
  midmapDef *a = mesh()->textures[0];
  // The row limit is (3 + 3) x 1 / 2 = 3, one texture a shelf, so the atlas would be 40000 + 2 +
  // 40000 = 80002 high. The refusal has to come before the mesh is changed.
  EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 0);
  EXPECT_EQ(materialTexturesPack(&obj, 1, NULL), 0);
  ASSERT_EQ(mesh()->nbTextures, 2);
  EXPECT_EQ(mesh()->textures[0], a);
  EXPECT_EQ(face3dTextureIndex(face(1)), 1);
}

TEST_F(TexPackTest, PlainAndIndexedSearchesGiveTheSameResult)
{
  // A mix: faces of the material with shared and own textures and grey maps,
  // faces of another material, a covered face.
  std::vector<std::vector<uint32_t>> results;
  for (int plain = 0; plain < 2; plain++) {
    TearDown();
    // Chosen after TearDown, because that call resets the packer.
    texturePackPlainSearch(plain);
    make(12);
    for (int f = 0; f < 12; f++) {
      if (f % 5 == 4) {
        // Faces 4 and 9 take the texture of the face before them. Face 3 is of the other material,
        // so face 4 shares its texture with a face that is not to be packed.
        texture(f, face3dTextureIndex(face(f - 1)), f, 1);
        continue;
      }
      // The sizes vary with the face: face 1 gets 3 + 7 = 10 by 2 + 5 = 7, with a gloss of 31.
      // Faces whose number divides by 3 get no gloss map.
      rendered(f, 3 + f * 7 % 11, 2 + f * 5 % 9, 0x010101u * (f + 1), f % 3 ? 30 + f : -1);
      if (f % 4 == 3)
        face3dSetMaterial(face(f), &other);
    }
    addProjector({6});
    EXPECT_EQ(materialTexturesPack(&obj, 1, &mat), 1);
    // Holds the texture count, four numbers a face and then the atlas pixels, so that one
    // comparison covers numbering, placement and image.
    std::vector<uint32_t> out = {(uint32_t)mesh()->nbTextures};
    for (int f = 0; f < 12; f++) {
      const face3dDef *fc = face(f);
      out.insert(out.end(), {(uint32_t)face3dTextureIndex(fc), (uint32_t)face3dGlossIndex(fc), (uint32_t)face3dTexturePos(fc)[0][0],
                             (uint32_t)face3dTexturePos(fc)[0][1]});
    }
    const rasterDef *r = mesh()->textures[0]->rasters[0];
    out.insert(out.end(), r->pixels, r->pixels + r->width * r->height);
    results.push_back(out);
  }
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
