// Placing a view's background image, and a view drawn with one.
#include <gtest/gtest.h>

#include "meshkit.h"
#include "raster.h"
#include "rasterpos.h"
#include "tables.h"
#include "viewkit.h"

namespace {

// A picture whose quarters differ, so turns and flips show.
rasterDef *quarters(int w, int h)
{
  rasterDef *r = rasterNew(w, h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      r->pixels[y * w + x] = (x < w / 2 ? 0xC04040u : 0x40C040u) + (y < h / 2 ? 0 : 0x000080u);
  return r;
}

TEST(RasterPos, PlacedSizes)
{
  rasterDef *image = quarters(640, 480);
  rasterPosDef *pos = rasterPosNew(image);
  ASSERT_TRUE(pos);
  EXPECT_NE(image, pos->source);  // a copy of its own
  struct {
    float sx, sy;
    int angle, w, h;
  } rows[] = {
      {1.0f, 1.0f, 0, 640, 480}, {0.5f, 0.5f, 0, 320, 240}, {1.0f, 1.0f, 90, 480, 640},
      {0.5f, 0.25f, 0, 320, 120}, {0.001f, 0.001f, 0, 1, 1},  // every placed raster has a pixel
  };
  for (const auto &r : rows) {
    pos->scaleX = r.sx, pos->scaleY = r.sy, pos->angle = r.angle;
    rasterDef *placed = rasterPosApply(pos, 0x123456);
    ASSERT_TRUE(placed) << r.sx << " " << r.angle;
    EXPECT_EQ(r.w, placed->width) << r.sx << " " << r.angle;
    EXPECT_EQ(r.h, placed->height) << r.sx << " " << r.angle;
    rasterFree(placed);
  }
  // A quarter turn: the top-left corner comes from the source's top-right
  // or bottom-left quarter, never its own.
  pos->scaleX = pos->scaleY = 1.0f, pos->angle = 90;
  rasterDef *turned = rasterPosApply(pos, 0);
  EXPECT_NE(image->pixels[0], turned->pixels[0]);
  rasterFree(turned);
  rasterPosFree(pos);
  rasterPosFree(NULL);

  rasterPosDef none = {NULL, 0, 0, 1.0f, 1.0f, 0};
  EXPECT_EQ(nullptr, rasterPosApply(&none, 0));
  EXPECT_EQ(nullptr, rasterPosApply(NULL, 0));
  rasterFree(image);
}

class ViewBackgroundTest : public viewTest {};

TEST_F(ViewBackgroundTest, NoImageDrawsNoBackground)
{
  openViews();
  drawAll();
  std::vector<uint32_t> plain = uikitGrab(win, 0, 0, 200, 150);
  viewBackgroundApply(view(0), 0);
  EXPECT_EQ(nullptr, view(0)->background);
  viewDraw(&views[0]);
  EXPECT_EQ(plain, uikitGrab(win, 0, 0, 200, 150));
}

TEST_F(ViewBackgroundTest, GoldenScaledTurnedBackgroundBehindACube)
{
  openViews();
  modObjDef *cube = modObjNew(&modDoc, CSG3D_MESH, "Cube", meshkitCube());
  ASSERT_TRUE(cube);
  selectionClear(&modDoc);
  viewDef *v = view(0);
  v->zoom = 25.0f;
  v->backgroundImage = quarters(80, 60);
  v->backgroundSx = 1.5f;
  v->backgroundSy = 1.0f;
  v->backgroundAngle = 30;
  v->backgroundDx = 10;
  v->backgroundDy = -5;
  viewBackgroundApply(v, colorIndexToRgb(viewColors.wireBackColor));
  ASSERT_TRUE(v->background);
  viewDraw(&views[0]);
  uikitExpectGolden(win, "background.ppm", 0, 0, 200, 150, "views");
}

}  // namespace
