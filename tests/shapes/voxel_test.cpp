// The voxel view: a flat field fills the ground below the horizon and leaves
// the sky, column 319 stays black, heights keep their low 8 bits, walking
// off an edge wraps round, turning forever stays within the tables, a
// viewer below the ground sees only ground, a field without a colour raster
// of its own size gives no view, and the window
// (keys, Close, golden image) on a small hill.
#include <math.h>
#include <string.h>

#include "canvas.h"
#include "heightfield.h"
#include "raster.h"
#include "tables.h"
#include "testkit.h"
#include "uikit.h"
#include "voxel.h"
#include "wingraph.h"

namespace {

class VoxelTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    trigInit();
  }
  void TearDown() override
  {
    voxelReset();
    uiTest::TearDown();
  }
};

// A field of the given size, every height h, coloured with one colour per
// cell (scale 1).
heightFieldDef *field(int w, int h, float height, uint32_t colour = 0x00FF00)
{
  heightFieldDef *f = heightFieldNew(w, h);
  for (int i = 0; i < w * h; i++)
    f->heights[i] = height;
  f->colorScale = 1;
  f->colorRaster = rasterNew(w, h, colour);
  return f;
}

TEST_F(VoxelTest, FlatFieldFillsTheGroundAndLeavesTheSky)
{
  heightFieldDef *f = field(64, 64, 0.0f);
  voxelDef *v = voxelNew(f);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->x, 32);
  EXPECT_EQ(v->altitude, 700);
  voxelRender(v->x, v->y, v->altitude, v->horizon, v->angle, v->screen, v->heights, v->colours);
  int green = v->colours->rows[0][0];
  EXPECT_NE(green, 0);
  for (int c = 0; c < VOXEL_WIDTH - 1; c++) {
    EXPECT_EQ(v->screen->rows[VOXEL_HEIGHT - 1][c], green) << c;
    for (int row = 0; row <= 80; row++)
      ASSERT_EQ(v->screen->rows[row][c], 0) << c << "," << row;
  }
  for (int row = 0; row < VOXEL_HEIGHT; row++)
    EXPECT_EQ(v->screen->rows[row][VOXEL_WIDTH - 1], 0);
  voxelFree(v);
  heightFieldFree(f);
}

TEST_F(VoxelTest, HeightsKeepTheirLowByte)
{
  struct {
    float h;
    int byte;
  } rows[] = {{300.0f, 44}, {255.9f, 255}, {-1.5f, 255}, {-256.0f, 0}, {1e30f, 0}, {NAN, 0}};
  for (const auto &row : rows) {
    heightFieldDef *f = field(2, 2, row.h);
    voxelDef *v = voxelNew(f);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->heights->rows[1][1], row.byte) << row.h;
    voxelFree(v);
    heightFieldFree(f);
  }
}

TEST_F(VoxelTest, KeysWalkWrapAndTurnWithinTheTables)
{
  heightFieldDef *f = field(16, 12, 0.0f);
  voxelDef *v = voxelNew(f);
  ASSERT_NE(v, nullptr);
  // Angle 480 looks along +y: eight cells a step; the map is 12 rows.
  EXPECT_EQ(voxelCos(480), 0);
  EXPECT_EQ(voxelSin(480), 4096);
  EXPECT_EQ(voxelCos(-1920), voxelCos(0));
  EXPECT_EQ(voxelSin(3839), voxelSin(1919));
  v->y = 6;
  voxelKey(v, ZVKEY_UP);
  EXPECT_EQ(v->x, 8);
  EXPECT_EQ(v->y, (6 + 8) % 12);
  voxelKey(v, ZVKEY_DOWN);
  EXPECT_EQ(v->y, 6);
  for (int i = 0; i < 1000; i++)
    voxelKey(v, ZVKEY_LEFT);
  EXPECT_EQ(v->angle, (480 + 26 * 1000) % 1920);
  for (int i = 0; i < 2000; i++)
    voxelKey(v, ZVKEY_RIGHT);
  EXPECT_GE(v->angle, 0);
  EXPECT_LT(v->angle, 1920);
  voxelKey(v, 'a');
  voxelKey(v, ZVKEY_PAGE_UP);
  EXPECT_EQ(v->altitude, 708);
  EXPECT_EQ(v->horizon, 82);
  // Any key clears the screen first.
  memset(v->screen->pixels, 7, (size_t)v->screen->size);
  voxelKey(v, 'q');
  EXPECT_EQ(v->screen->pixels[0], 0);
  voxelFree(v);
  heightFieldFree(f);
}

// Flown below the ground ('z' past altitude 0) the viewer sees nothing but
// ground: every column is filled from the bottom to the top.
TEST_F(VoxelTest, AViewerBelowTheGroundSeesOnlyGround)
{
  heightFieldDef *f = field(16, 16, 0.0f);
  voxelDef *v = voxelNew(f);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 100; i++)
    voxelKey(v, 'z');
  ASSERT_EQ(v->altitude, 700 - 800);
  voxelRender(v->x, v->y, v->altitude, v->horizon, v->angle, v->screen, v->heights, v->colours);
  int green = v->colours->rows[0][0];
  for (int c = 0; c < VOXEL_WIDTH - 1; c++)
    for (int row = 0; row < VOXEL_HEIGHT; row++)
      ASSERT_EQ(v->screen->rows[row][c], green) << c << "," << row;
  voxelFree(v);
  heightFieldFree(f);
}

TEST_F(VoxelTest, NoViewWithoutAColourRasterOfTheFieldsSize)
{
  heightFieldDef *f = field(8, 8, 0.0f);
  rasterFree(f->colorRaster);
  f->colorRaster = rasterNew(16, 16, 0);
  EXPECT_EQ(voxelNew(f), nullptr);
  rasterFree(f->colorRaster);
  f->colorRaster = NULL;
  EXPECT_EQ(voxelNew(f), nullptr);
  voxelView(f);  // nothing opens
  EXPECT_EQ(voxelCurrent(), nullptr);
  heightFieldFree(f);
}

TEST_F(VoxelTest, WindowDrawsAndFliesUntilClose)
{
  uikitOpen(&dlg, "main", 320, 240);
  heightFieldDef *f = field(64, 64, 0.0f);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      float d = (float)((x - 32) * (x - 32) + (y - 48) * (y - 48));
      f->heights[y * 64 + x] = d < 100 ? (100 - d) * 0.8f : 0.0f;
      f->colorRaster->pixels[y * 64 + x] = d < 100 ? 0x996633 : 0x339933;
    }
  uikitIdleSteps({[] {
                    ASSERT_NE(voxelCurrent(), nullptr);
                    int key = uikitKeyOf(&voxelWidgets.close);
                    EXPECT_TRUE(uikitExpectGolden(key, "voxel_hill.ppm", 0, 0, 0, 0, "voxel"));
                    uikitClickObj(&voxelWidgets.view);
                    harnessKey(key, ZVK_LEFT);
                  },
                  [] {
                    EXPECT_EQ(voxelCurrent()->angle, 506);
                    uikitClickObj(&voxelWidgets.close);
                  }});
  voxelView(f);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ(voxelCurrent(), nullptr);
  heightFieldFree(f);
}

}  // namespace
