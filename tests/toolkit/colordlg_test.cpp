// The colour selection dialog: the sliders and numbers of the colour it
// opens on, swatch clicks and drags, the channel sliders, typed numbers,
// the brightness rule, and the answers of "Ok", "Cancel" and the close box.
#include <string.h>

#include <functional>
#include <string>

#include "colordlg.h"
#include "raster.h"
#include "stddlgkit.h"
#include "tables.h"

namespace {

class colorSelect : public stddlgTest {};

// What the dialog shows.
struct colorSeen {
  int red = -1, green = -1, blue = -1, bright = -1;
  std::string numbers[3];
  uint32_t square = 0;
};

graphObjDef *colorSlider(int n) { return stddlgNth(stddlgTop(), GO_HSCROLL, n); }  // red, green, blue, brightness
graphObjDef *number(int n) { return stddlgNth(stddlgTop(), GO_INPUT, n); }
graphObjDef *swatch() { return stddlgNth(stddlgTop(), GO_FREE, 0); }

colorSeen seeColor()
{
  colorSeen s;
  s.red = colorSlider(0)->scrollBar.value;
  s.green = colorSlider(1)->scrollBar.value;
  s.blue = colorSlider(2)->scrollBar.value;
  s.bright = colorSlider(3)->scrollBar.value;
  for (int i = 0; i < 3; i++)
    s.numbers[i] = number(i)->input.text;
  graphObjDef *square = stddlgNth(stddlgTop(), GO_PICTURE, 0);
  s.square = uikitPixel(stddlgTop()->windowKey, square->left + 20, square->top + 20);
  EXPECT_EQ(square->picture.raster->pixels[0], s.square);
  return s;
}

// The scroll bar's part when the user moves it: a new value, then its callback.
void moveSlider(graphObjDef *bar, int value)
{
  bar->scrollBar.value = value;
  graphObjCall(bar->scrollBar.callback, bar);
}

// The user clicks into a number field, deletes its text and types another
// (then Enter when asked).
void typeNumber(graphObjDef *input, const char *text, int enter = 0)
{
  int key = stddlgTop()->windowKey;
  uikitClickObj(input);
  uikitPress(key, ZVK_END);
  for (size_t i = strlen(input->input.text); i > 0; i--)
    uikitPress(key, ZVK_BACK);
  harnessType(key, text);
  if (enter)
    uikitPress(key, ZVK_RETURN);
}

// Runs the dialog on rgb with the steps, the last of which ends it.
int runColor(int rgb, std::vector<std::function<void()>> steps)
{
  uikitIdleSteps(steps);
  return colorDialog(rgb);
}

TEST_F(colorSelect, opensOnTheColourAndCancelGivesItBack)
{
  colorSeen seen;
  int key = 0, width = 0, height = 0;
  const int start = 0x336699;  // 51, 102, 153
  EXPECT_EQ(runColor(start,
                     {[&] {
                        seen = seeColor();
                        key = stddlgTop()->windowKey;
                        width = windowDefOf(key)->width;
                        height = windowDefOf(key)->height;
                        stddlgExpectGolden(key, "color.ppm");
                        // Cube colour i fills the 12 x 6 block at column i / 6, row i mod 6.
                        graphObjDef *sw = swatch();
                        for (int i = 0; i < 216; i++)
                          EXPECT_EQ(uikitPixel(key, sw->left + i / 6 * 12 + 11, sw->top + i % 6 * 6 + 5), colorIndexToRgb(i));
                        uikitClickObj(swatch());
                      },
                      [&] { stddlgClickButton("Cancel"); }}),
            start);
  EXPECT_EQ(width, 590);
  EXPECT_EQ(height, 220);
  EXPECT_EQ(seen.red, 200);
  EXPECT_EQ(seen.green, 400);
  EXPECT_EQ(seen.blue, 600);
  EXPECT_EQ(seen.bright, 400);
  EXPECT_EQ(seen.numbers[0], "51");
  EXPECT_EQ(seen.numbers[1], "102");
  EXPECT_EQ(seen.numbers[2], "153");
  EXPECT_EQ(seen.square, 0x336699u);
  EXPECT_EQ(windowDefOf(key), nullptr);
  EXPECT_EQ(stddlgTop(), &dlg);
}

TEST_F(colorSelect, swatchPicksCubeColoursByClickAndDrag)
{
  colorSeen seen;
  auto at = [](int dx, int dy) { return std::make_pair(swatch()->left + dx, swatch()->top + dy); };
  EXPECT_EQ(runColor(0,
                     {[&] {
                        auto p = at(80, 20);  // index 1 x 36 + 0 x 6 + 3 = 39
                        harnessClick(stddlgTop()->windowKey, p.first, p.second);
                      },
                      [&] { seen = seeColor(); },
                      [&] { stddlgClickButton("Ok"); }}),
            0x330099);
  EXPECT_EQ(seen.square, 0x330099u);
  EXPECT_EQ(seen.red, 200);
  EXPECT_EQ(seen.green, 0);
  EXPECT_EQ(seen.blue, 600);
  EXPECT_EQ(seen.numbers[0], "51");
  EXPECT_EQ(seen.numbers[1], "0");

  // A drag ends on the last block it crossed; past the swatch's edge it
  // picks nothing more.
  EXPECT_EQ(runColor(0,
                     {[&] {
                        int key = stddlgTop()->windowKey;
                        auto a = at(5, 2), b = at(431, 35);  // index 0, then 215
                        uikitDrag(key, a.first, a.second, b.first, b.second, 3);
                        harnessMouseDown(key, b.first - 20, b.second);
                        harnessMouseMove(key, b.first + 30, b.second);
                        harnessMouseMove(key, b.first + 40, b.second + 40);
                        harnessMouseUp(key, b.first + 40, b.second + 40);
                      },
                      [&] { seen = seeColor(); },
                      [&] { stddlgClickButton("Ok"); }}),
            (int)colorIndexToRgb(215 - 6));
}

TEST_F(colorSelect, channelSlidersAndTypedNumbers)
{
  colorSeen afterRed, typed, clamped, entered;
  EXPECT_EQ(runColor(0x336699,
                     {[&] {
                        // A release right of the red thumb pages it by 100:
                        // 300 x 255 / 1000 = 76.
                        graphObjDef *red = colorSlider(0);
                        harnessClick(stddlgTop()->windowKey, red->left + red->width - 5, red->top + 7);
                      },
                      [&] {
                        afterRed = seeColor();
                        moveSlider(colorSlider(1), 1000);
                        moveSlider(colorSlider(2), 0);
                        typeNumber(number(0), "300");
                      },
                      [&] {
                        typed = seeColor();
                        typeNumber(number(1), "-4");
                        typeNumber(number(2), "7x", 1);
                      },
                      [&] {
                        clamped = seeColor();
                        typeNumber(number(0), "");
                      },
                      [&] {
                        entered = seeColor();
                        stddlgClickButton("Ok");
                      }}),
            0x000007);
  EXPECT_EQ(afterRed.red, 298);  // paged to 300, then shown as 76 x 1000 / 255
  EXPECT_EQ(afterRed.square, 0x4C6699u);
  EXPECT_EQ(afterRed.numbers[0], "76");
  EXPECT_EQ(afterRed.green, 400);
  // Green to 1000 and blue to 0 by their sliders, then 300 typed for red:
  // 255, with the field keeping the typed text.
  EXPECT_EQ(typed.square, 0xFFFF00u);
  EXPECT_EQ(typed.red, 1000);
  EXPECT_EQ(typed.numbers[0], "300");
  EXPECT_EQ(typed.numbers[1], "255");
  // -4 gives 0; "7x" reads as 7.
  EXPECT_EQ(clamped.square, 0xFF0007u);
  EXPECT_EQ(clamped.numbers[1], "-4");
  EXPECT_EQ(clamped.green, 0);
  EXPECT_EQ(clamped.blue, 7 * 1000 / 255);
  EXPECT_EQ(clamped.bright, (255 + 7) * 1000 / 765);
  // An empty field reads as 0.
  EXPECT_EQ(entered.square, 0x000007u);
  EXPECT_EQ(entered.numbers[0], "");
}

TEST_F(colorSelect, brightnessDarkensOrLightensThePickedColour)
{
  struct {
    uint32_t picked;
    int target;
    uint32_t want;
  } rule[] = {
      {0x804020, 37, 0x402010},   // e = 74: each channel x 37 / 74
      {0xFFFFFF, 100, 0x646464},  // white to a grey
      {0xFFFFFF, 255, 0xFFFFFF},
      {0x804020, 74, 0x804020},   // the mean itself keeps the colour
      {0x804020, 255, 0xFFFFFF},
      {0x804020, 0, 0x000000},
      {0x000000, 0, 0x000000},
      {0x000000, 51, 0x333333},
      {0x00FF00, 170, 0x7FFF7F},  // e = 85: 0 + 85 x 255 / 170
  };
  for (auto &r : rule) {
    SCOPED_TRACE(r.picked);
    EXPECT_EQ(colorBrightness(r.picked, r.target), r.want);
  }
  colorSeen dark, back;
  EXPECT_EQ(runColor(0x804020,
                     {[&] {
                        moveSlider(colorSlider(3), 146);  // target 146 x 255 / 1000 = 37
                        dark = seeColor();
                        // The picked colour stays the base: back to its
                        // brightness gives it again (up to rounding).
                        moveSlider(colorSlider(3), 292);  // 74
                        back = seeColor();
                        stddlgClickButton("Ok");
                      }}),
            0x804020);
  EXPECT_EQ(dark.square, 0x402010u);
  EXPECT_EQ(dark.numbers[0], "64");
  EXPECT_EQ(dark.red, 64 * 1000 / 255);
  EXPECT_EQ(dark.bright, (64 + 32 + 16) * 1000 / 765);
  EXPECT_EQ(back.square, 0x804020u);
  // A picked white and a target of 100.
  EXPECT_EQ(runColor(0xFFFFFF,
                     {[&] {
                        moveSlider(colorSlider(3), 393);
                        stddlgClickButton("Ok");
                      }}),
            0x646464);
}

TEST_F(colorSelect, closeBoxAnswersLikeCancelAfterAnOk)
{
  EXPECT_EQ(runColor(0x123456,
                     {[&] {
                        moveSlider(colorSlider(0), 1000);
                        stddlgClickButton("Ok");
                      }}),
            0xFF3456);
  int windows = windowCount();
  EXPECT_EQ(runColor(0x123456,
                     {[&] {
                        moveSlider(colorSlider(0), 1000);
                        harnessUserClose(stddlgTop()->windowKey);
                      }}),
            0x123456);
  EXPECT_EQ(windowCount(), windows);  // the closed window's record is gone
  EXPECT_EQ(stddlgTop(), &dlg);
  EXPECT_EQ(harnessExitCount(), 0);
  // Not entered again while open.
  int again = 0;
  EXPECT_EQ(runColor(0x123456,
                     {[&] {
                        again = colorDialog(0x222222);
                        stddlgClickButton("Cancel");
                      }}),
            0x123456);
  EXPECT_EQ(again, 0x222222);
}

}  // namespace
