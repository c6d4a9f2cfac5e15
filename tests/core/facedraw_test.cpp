// The face drawing table: identities, picking, row switching and lookups.
#include <string.h>

#include "facedraw.h"
#include "meshkit.h"
#include "obj3d.h"
#include "zvmem.h"

namespace {

// These tests pin down the table that ties a face's drawing identity to its name, its routine and
// its place in two parallel rows, the plain one and the raster one. A column stands for the same
// kind of drawing in both rows, and picking, row switching and the file index all rest on that
// pairing. The lookups are checked at their edges too, where an unknown value falls back to a
// fixed entry.
class FaceDrawTest : public MeshTest {};

TEST_F(FaceDrawTest, TableRowsAndNames)
{
  const char *row1[10] = {"draw3dFaceNoShading", "draw3dFaceFlat",      "draw3dFacePhong",
                          "draw3dFaceTexture",   "draw3dFaceTextureFlat", "draw3dFaceTexturePhong",
                          "draw3dFaceTransparentTexture", "draw3dFaceBump", "draw3dFacePoint",
                          "draw3dFaceEdge"};
  const char *row2[10] = {"draw3dFaceNoShadingRaster", "draw3dFaceFlatRaster", "draw3dFacePhongRaster",
                          "draw3dFaceTextureRaster", "draw3dFaceTextureFlatRaster",
                          "draw3dFaceTexturePhongRaster", "draw3dFaceTransparentTextureRaster",
                          "draw3dFaceBumpRaster", "draw3dFacePointRaster", "draw3dFaceEdgeRaster"};
  for (int i = 0; i < 10; i++) {
    EXPECT_STREQ(draw3dFaceNames[i], row1[i]);
    // The table yields an identity, which in turn indexes the name list, so a wrong order in
    // either of them shows up here. Row 1 also has to agree with draw3dFaceNames.
    EXPECT_STREQ(draw3dFuncNames[draw3dFaceFuncs[0][i]], row1[i]);
    EXPECT_STREQ(draw3dFuncNames[draw3dFaceFuncs[1][i]], row2[i]);
  }
  // Every identity has code; an unknown one draws nothing.
  obj3dDef *m = meshkitQuad();
  for (int f = 0; f < DRAW3D_FUNC_COUNT; f++)
    EXPECT_NE(draw3dRoutines[f], nullptr);
  // The first value past the end and -1 enclose the valid range.
  EXPECT_EQ(draw3dCall((draw3dFunc)DRAW3D_FUNC_COUNT, &m->faces[0], m), 0);
  EXPECT_EQ(draw3dCall((draw3dFunc)-1, &m->faces[0], m), 0);
  EXPECT_FALSE(draw3dFuncValid(-1));
  EXPECT_FALSE(draw3dFuncValid(DRAW3D_FUNC_COUNT));
  obj3dFree(m);
}

TEST_F(FaceDrawTest, PickByMaterialNormalsAndTexture)
{
  // A copy, so that the shared default material stays as it is for other tests.
  rawMaterialDef unlit = defaultMat;
  unlit.noShading = 1;
  int normals[3] = {0, 0, 0};
  // Modes 0, 1 and 3 pick from the plain row and mode 4 from the raster row. A material without
  // shading wins over normals: the third row has both and still expects draw3dFaceNoShading.
  struct {
    bool noShading, withNormals, textured;
    int mode;
    draw3dFunc want;
  } rows[] = {
      {false, false, false, 1, draw3dFaceFlat},
      {false, true, false, 1, draw3dFacePhong},
      {true, true, false, 0, draw3dFaceNoShading},
      {true, false, true, 1, draw3dFaceTexture},
      {false, false, true, 3, draw3dFaceTextureFlat},
      {false, true, true, 1, draw3dFaceTexturePhong},
      {false, false, false, 4, draw3dFaceFlatRaster},
      {false, true, true, 4, draw3dFaceTexturePhongRaster},
      {true, false, false, 4, draw3dFaceNoShadingRaster},
  };
  for (auto &r : rows) {
    face3dDef *f = face3dArrayNew(1);
    face3dSetMaterial(f, r.noShading ? &unlit : &defaultMat);
    // The array lives on the stack and is only lent to the face, so it must not be freed through
    // it.
    f->normalIndexes = r.withNormals ? normals : NULL;
    // Map index 0 counts as textured and -1 as no texture.
    face3dSetMap(f, FACE3D_TEXTURE, r.textured ? 0 : -1);
    EXPECT_EQ(face3dPickDrawFunc(f, r.mode), r.want) << draw3dFuncNames[r.want];
    face3dClearMaps(f);
    memFree(f);
  }
}

TEST_F(FaceDrawTest, SwitchRows)
{
  obj3dDef *m = meshkitCube();
  // Five faces start in row 1 and the last one already in row 2, to show what happens to a face
  // that is not in the row being left.
  const draw3dFunc start[6] = {draw3dFaceBump, draw3dFacePoint, draw3dFaceEdge,
                               draw3dFaceTexture, draw3dFaceNoShading, draw3dFaceFlatRaster};
  const draw3dFunc there[6] = {draw3dFaceBumpRaster, draw3dFacePointRaster, draw3dFaceEdgeRaster,
                               draw3dFaceTextureRaster, draw3dFaceNoShadingRaster, draw3dFaceFlatRaster};
  // The last face does not return to its start but ends as row 1's flat.
  const draw3dFunc back[6] = {draw3dFaceBump, draw3dFacePoint, draw3dFaceEdge,
                              draw3dFaceTexture, draw3dFaceNoShading, draw3dFaceFlat};
  for (int i = 0; i < 6; i++)
    m->faces[i].drawFunc = start[i];
  obj3dSwitchDrawRow(m, 4);
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(m->faces[i].drawFunc, there[i]) << i;
  obj3dSwitchDrawRow(m, 1);
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(m->faces[i].drawFunc, back[i]) << i;
  // The first call moves the faces to row 2. The second looks for them in row 1, finds none and
  // falls back to flat, so repeating a switch loses the kind of drawing.
  obj3dSwitchDrawRow(m, 4);
  obj3dSwitchDrawRow(m, 4);  // already in row 2: every face becomes flat
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(m->faces[i].drawFunc, draw3dFaceFlatRaster) << i;
  obj3dAssignDrawFuncs(m, 1);
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(m->faces[i].drawFunc, draw3dFaceFlat) << i;
  obj3dFree(m);
}

TEST_F(FaceDrawTest, FileIndexAndExportName)
{
  // The index is the column, 0 to 9, and does not keep the row: draw3dFaceFlatRaster gives 1, and
  // 1 read back gives the plain draw3dFaceFlat.
  EXPECT_EQ(draw3dFuncToIndex(draw3dFaceEdge), 9);
  EXPECT_EQ(draw3dFuncToIndex(draw3dFaceFlatRaster), 1);  // its kind, as row 1's flat
  EXPECT_EQ(draw3dFuncToIndex(draw3dFaceTexturePhongRaster), 5);
  EXPECT_EQ(draw3dFuncToIndex(draw3dFaceCartoonRaster), 0);  // in neither row
  EXPECT_EQ(draw3dFuncFromIndex(0), draw3dFaceNoShading);
  EXPECT_EQ(draw3dFuncFromIndex(7), draw3dFaceBump);
  // The two directions fall back differently: an index outside 0 to 9 gives flat, while a function
  // in neither row gives index 0, no shading.
  EXPECT_EQ(draw3dFuncFromIndex(10), draw3dFaceFlat);
  EXPECT_EQ(draw3dFuncFromIndex(-1), draw3dFaceFlat);
  EXPECT_STREQ(draw3dFuncName(draw3dFaceFlatRaster), "draw3dFaceFlat");
  EXPECT_STREQ(draw3dFuncName(draw3dFacePhongRaster), "draw3dFacePhong");
  EXPECT_STREQ(draw3dFuncName(draw3dFaceBump), "draw3dFaceBump");
  // The name follows the same fallback, so a function outside both rows is named as column 0.
  EXPECT_STREQ(draw3dFuncName(draw3dFaceCartoonRaster), "draw3dFaceNoShading");
}

}  // namespace
