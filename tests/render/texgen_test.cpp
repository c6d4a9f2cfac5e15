// Texture generators: the render of one face (frame, raster size, maps kept
// by the last texel, texture positions, appended mip-maps), the sample, the
// list and the records.  The generate functions are native ones here; the
// script generators and the chunk are tested with the script host.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facedraw.h"
#include "midmap.h"
#include "moddoc.h"
#include "obj3d.h"
#include "raster.h"
#include "texgen.h"
#include "zvmem.h"

namespace {

// A mesh of one face through the given points.
struct faceMesh {
  obj3dDef *mesh;
  // Vertex i is point i and the face lists them in the same order, so entry i of the face's
  // texture positions belongs to point i of the test.
  explicit faceMesh(const std::vector<vec3dDef> &points)
  {
    mesh = obj3dNew();
    int n = (int)points.size();
    mesh->vertices = (vertex3dDef *)memCalloc(n, sizeof(vertex3dDef));
    mesh->nbVertices = n;
    mesh->faces = face3dArrayNew(1);
    mesh->nbFaces = 1;
    mesh->faces[0].nbPoints = n;
    mesh->faces[0].vertexIndexes = (int *)memAlloc(n * sizeof(int));
    for (int i = 0; i < n; i++) {
      mesh->vertices[i].x = points[i].x;
      mesh->vertices[i].y = points[i].y;
      mesh->vertices[i].z = points[i].z;
      mesh->faces[0].vertexIndexes[i] = i;
    }
    // The planes are worked out from the vertices and the face's indexes, so both must be filled
    // in by now.
    obj3dComputeFacePlanes(mesh);
  }
  ~faceMesh()
  {
    // The textures are reached through the mesh, so they are freed before it.
    for (int i = 0; i < mesh->nbTextures; i++)
      midmapFree(mesh->textures[i]);
    obj3dFree(mesh);
  }
  face3dDef &face() { return mesh->faces[0]; }
  midmapDef *texture(int i) { return mesh->textures[i]; }
};

int texgenCalls;
// Texels reporting gloss: every one but the last (-1), only the last (1),
// none (0).
int glossMode;
// Number of texels the next render will have, which a test sets to width * height. With -1 no call
// counts as the last.
int texelCount;
// The point passed for each texel, in the order of the calls.
std::vector<vec3dDef> positions;

// Runs once per texel. Alpha is reported every time and bump not at all, so a render makes a
// colour and an alpha map, plus a gloss map when glossMode leads to one.
void plainGenerate(const vec3dDef *pos, const vec3dDef *, valueStructDef *, int *color, char *hasGloss,
                   uint8_t *gloss, char *hasBump, uint8_t *bump, char *hasAlpha, uint8_t *alpha)
{
  texgenCalls++;
  positions.push_back(*pos);
  *color = 0x102030;
  // The call was counted above, so the last texel is the one where the count equals texelCount.
  int last = texgenCalls == texelCount;
  *hasGloss = glossMode < 0 ? !last : glossMode > 0 ? last : 0;
  *gloss = 200;
  *hasBump = 0;
  *bump = 128;
  *hasAlpha = 1;
  *alpha = 7;
}

class TexGenTest : public ::testing::Test {
 protected:
  // The generator is a plain function and keeps its state in globals, which would otherwise carry
  // over from one test to the next.
  void SetUp() override
  {
    texgenCalls = 0;
    glossMode = 0;
    texelCount = -1;
    positions.clear();
  }
};

TEST_F(TexGenTest, UFollowsTheLongestEdgeTheFirstOnTies)
{
  // One long edge, from point 1 to point 2: both its ends on one row.
  faceMesh one({{0, 0, 0}, {10, 0, 0}, {0, 1, 0}});
  faceTextureGenerate(one.mesh, 0, 10.0f, plainGenerate, NULL);
  ASSERT_EQ(0, face3dTextureIndex(&one.face()));
  int(*pos)[2] = face3dTexturePos(&one.face());
  // U runs along the longest edge, so the second coordinate does not change between its two ends.
  EXPECT_EQ(pos[1][1], pos[2][1]);
  EXPECT_NE(pos[0][1], pos[1][1]);
  float edge = sqrtf(101.0f);
  // The edge takes its length times the density, plus 9 texels: 10.05 * 10 + 9 is about 109.5,
  // hence the tolerance of one.
  EXPECT_NEAR(edge * 10 + 9, one.texture(0)->width, 1.0);
  // Two equal longest edges, 1 -> 2 and 2 -> 0: the first, 1 -> 2, wins.
  faceMesh two({{0, 0, 0}, {2, 0, 0}, {1, 5, 0}});
  faceTextureGenerate(two.mesh, 0, 10.0f, plainGenerate, NULL);
  pos = face3dTexturePos(&two.face());
  EXPECT_EQ(pos[1][1], pos[2][1]);
  EXPECT_NE(pos[0][1], pos[2][1]);
  // Texel (4, 4) lies on the lowest a and b; positions in the raster.
  EXPECT_EQ(4, std::min({pos[0][0], pos[1][0], pos[2][0]}));
  EXPECT_EQ(4, std::min({pos[0][1], pos[1][1], pos[2][1]}));
  EXPECT_EQ(draw3dFaceTextureRaster, two.face().drawFunc);
}

TEST_F(TexGenTest, AFlatFaceStillGetsARasterOfNineTexelsAtLeast)
{
  faceMesh flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  faceTextureGenerate(flat.mesh, 0, 10.0f, plainGenerate, NULL);
  ASSERT_EQ(0, face3dTextureIndex(&flat.face()));
  // The extent is 2 along U and 0 across it: 2 * 10 + 9 = 29 and 0 * 10 + 9 = 9. The generator
  // runs once for each of these texels, with no extra calls for the smaller mip-map levels.
  EXPECT_EQ(29, flat.texture(0)->width);
  EXPECT_EQ(9, flat.texture(0)->height);
  EXPECT_EQ(29 * 9, texgenCalls);
  // Points all in one place: no edge longer than 0, nothing done.
  faceMesh point({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  faceTextureGenerate(point.mesh, 0, 10.0f, plainGenerate, NULL);
  EXPECT_EQ(-1, face3dTextureIndex(&point.face()));
  EXPECT_EQ(0, point.mesh->nbTextures);
  // Out of range, no function: nothing.
  faceTextureGenerate(flat.mesh, 1, 10.0f, plainGenerate, NULL);
  faceTextureGenerate(flat.mesh, -1, 10.0f, plainGenerate, NULL);
  faceTextureGenerate(flat.mesh, 0, 10.0f, NULL, NULL);
  faceTextureGenerate(NULL, 0, 10.0f, plainGenerate, NULL);
  EXPECT_EQ(2, flat.mesh->nbTextures);  // colour and alpha
}

TEST_F(TexGenTest, TheLastTexelsFlagsDecideWhichMapsStay)
{
  // Maps are appended as colour, gloss, alpha, so alpha is the last one made. In mode -1, 360 of
  // the 361 texels report gloss and the map is still dropped, because the last one does not.
  struct {
    int mode;
    int gloss;  // the face's gloss index afterwards
    int maps;   // textures made
  } cases[] = {{-1, -1, 2}, {1, 1, 3}, {0, -1, 2}};
  for (const auto &c : cases) {
    faceMesh square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    texgenCalls = 0;
    glossMode = c.mode;
    // A side of 1 at density 10 gives 1 * 10 + 9 = 19 texels. If this product were wrong, the
    // generator would not recognise the last texel.
    texelCount = 19 * 19;
    faceTextureGenerate(square.mesh, 0, 10.0f, plainGenerate, NULL);
    EXPECT_EQ(c.maps, square.mesh->nbTextures) << c.mode;
    EXPECT_EQ(c.gloss, face3dGlossIndex(&square.face())) << c.mode;
    EXPECT_EQ(-1, face3dBumpIndex(&square.face()));
    EXPECT_EQ(c.maps - 1, face3dAlphaIndex(&square.face()));
    EXPECT_TRUE(midmapIsGrey(square.texture(c.maps - 1)));
    // The grey and colour rasters are separate from the mesh's textures, so the test frees them
    // itself.
    morasterDef *alpha = midmapToGrey(square.texture(c.maps - 1));
    EXPECT_EQ(7, alpha->pixels[0]);
    morasterFree(alpha);
    rasterDef *color = midmapToRaster(square.texture(0));
    EXPECT_EQ(0x102030u, color->pixels[5 * color->width + 5]);
    rasterFree(color);
  }
}

TEST_F(TexGenTest, RenderingAgainAppendsAndKeepsTheOldMaps)
{
  faceMesh square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  faceTextureGenerate(square.mesh, 0, 10.0f, plainGenerate, NULL);
  ASSERT_EQ(2, square.mesh->nbTextures);
  midmapDef *first = square.texture(0);
  faceTextureGenerate(square.mesh, 0, 0.0f, plainGenerate, NULL);  // 0: the default density
  ASSERT_EQ(4, square.mesh->nbTextures);
  // The old maps keep their indexes 0 and 1, and the face now points to the new ones at 2 and 3.
  EXPECT_EQ(first, square.texture(0));
  EXPECT_EQ(2, face3dTextureIndex(&square.face()));
  EXPECT_EQ(3, face3dAlphaIndex(&square.face()));
  // Density 0 gives the same 19 texels as density 10 does.
  EXPECT_EQ(19, square.texture(2)->width);
}

TEST_F(TexGenTest, TheSampleIsAbout109TexelsSquare)
{
  // The sample shrinks as the density grows, so its size in texels stays the same. Zero, negative
  // and NaN densities must also give a usable raster.
  for (float density : {1.0f, 10.0f, 7.3f, 0.0f, -4.0f, (float)NAN}) {
    rasterDef *r = textureGeneratorSample(density, plainGenerate, NULL);
    ASSERT_NE(nullptr, r) << density;
    EXPECT_NEAR(109, r->width, 1) << density;
    EXPECT_NEAR(109, r->height, 1) << density;
    rasterFree(r);
  }
  // The renders in the loop above filled these too, and positions[0] has to come from the next
  // one.
  positions.clear();
  texgenCalls = 0;
  rasterDef *r = textureGeneratorSample(10.0f, plainGenerate, NULL);
  // U = (-1, 0, 0), W = (0, -1, 0): the first texel is at (h + 0.4, h + 0.4).
  ASSERT_FALSE(positions.empty());
  // At density 10 the square is 10 wide, since 10 * 10 + 9 = 109, so h is 5. The margin of 4
  // texels of 0.1 adds 0.4. U and W point to negative x and y, so the first texel has the greatest
  // coordinates.
  EXPECT_NEAR(5.4f, positions[0].x, 1e-4f);
  EXPECT_NEAR(5.4f, positions[0].y, 1e-4f);
  rasterFree(r);
  EXPECT_EQ(nullptr, textureGeneratorSample(10.0f, NULL, NULL));
}

TEST_F(TexGenTest, AHugeFaceIsCappedAndStaysConsistent)
{
  // Uncapped, the width would be 2e5 * 10 + 9, about two million texels. The texture positions
  // must shrink with the raster, or they would point outside it.
  faceMesh huge({{0, 0, 0}, {1e5f, 0, 0}, {2e5f, 0, 0}});
  faceTextureGenerate(huge.mesh, 0, 10.0f, plainGenerate, NULL);
  ASSERT_EQ(0, face3dTextureIndex(&huge.face()));
  EXPECT_LE(huge.texture(0)->width, TEXGEN_MAX_SIDE);
  EXPECT_EQ(9, huge.texture(0)->height);
  for (int i = 0; i < 3; i++) {
    EXPECT_GE(face3dTexturePos(&huge.face())[i][0], 4);
    EXPECT_LT(face3dTexturePos(&huge.face())[i][0], huge.texture(0)->width);
  }
  // An edge of infinite length gives no usable size, so the face is left without textures.
  faceMesh endless({{0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}});
  faceTextureGenerate(endless.mesh, 0, 10.0f, plainGenerate, NULL);
  EXPECT_EQ(0, endless.mesh->nbTextures);
}

TEST_F(TexGenTest, ListAndRecords)
{
  textureGeneratorListDef list = {0, NULL};
  textureGeneratorDef *g = (textureGeneratorDef *)memCalloc(1, sizeof(textureGeneratorDef));
  g->name = memStrdup("marble");
  g->generate = plainGenerate;
  // The list stores the pointer it is given, not a copy, and returns itself.
  EXPECT_EQ(&list, textureGeneratorListAdd(&list, g));
  ASSERT_EQ(1, list.count);
  EXPECT_EQ(g, list.generators[0]);
  textureGeneratorDef *copy = textureGeneratorDup(g);
  EXPECT_STREQ("marble", copy->name);
  // The copy has its own name string, so the original and the copy can both be freed.
  EXPECT_NE(g->name, copy->name);
  EXPECT_EQ(plainGenerate, copy->generate);
  textureGeneratorListAdd(&list, copy);
  ASSERT_EQ(2, list.count);
  EXPECT_EQ(copy, list.generators[1]);
  textureGeneratorDef *unnamed = (textureGeneratorDef *)memCalloc(1, sizeof(textureGeneratorDef));
  textureGeneratorDef *unnamedCopy = textureGeneratorDup(unnamed);
  EXPECT_EQ(nullptr, unnamedCopy->name);
  textureGeneratorFree(unnamed);
  textureGeneratorFree(unnamedCopy);
  textureGeneratorFree(NULL);
  EXPECT_EQ(nullptr, textureGeneratorDup(NULL));
  // Releases the generators with the list, so g and copy are not freed here. The list record is on
  // the stack and is only emptied.
  textureGeneratorListFree(&list);
  EXPECT_EQ(0, list.count);
  EXPECT_EQ(nullptr, list.generators);
  textureGeneratorListFree(NULL);
  EXPECT_EQ(0.0f, textureGeneratorEdit(NULL, 10.0f));
}

}  // namespace
