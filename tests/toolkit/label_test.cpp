// Prompts, text blocks, group frames, pictures, shapes, caption plates and
// progress bars: a golden image of every kind, text block wrapping, gauges
// of degenerate bars, shapes fitting their rectangles.
#include <string.h>

#include <string>
#include <vector>

#include "draw.h"
#include "label.h"
#include "raster.h"
#include "uikit.h"

namespace {

// Owns one small raster for each test. Widgets in the golden test only borrow its pointer, so it
// is freed here, in TearDown, and by no widget.
class labels : public uiTest {
 protected:
  rasterDef *icon = NULL;
  void SetUp() override
  {
    uiTest::SetUp();
    icon = rasterNew(10, 10, 0x0066CC);
    // Indices 0, 9, 90 and 99 are the four corners of the 10 by 10 raster, so the golden image
    // also shows whether transparent pixels are skipped.
    icon->pixels[0] = icon->pixels[9] = icon->pixels[90] = icon->pixels[99] = RASTER_TRANSPARENT;
  }
  void TearDown() override
  {
    rasterFree(icon);
    uiTest::TearDown();
  }
};

graphObjDef textBlock(const char *text, int width)
{
  graphObjDef w = uikitWidget(GO_TEXT_BLOCK, 0, 0, width, 100);
  w.textBlock.label = text;
  return w;
}

TEST_F(labels, goldenEveryKind)
{
  // The copy is taken before any label is set, so it shares only the position and size; the same
  // holds for the copies of line and idle below.
  graphObjDef prompt = uikitWidget(GO_PROMPT, 5, 5, 60, 16), grey = prompt;
  prompt.prompt.label = "Name:";
  grey.left = 70;
  grey.prompt.label = "Greyed";
  grey.prompt.disabled = 1;
  graphObjDef block = uikitWidget(GO_TEXT_BLOCK, 5, 25, 100, 60);
  block.textBlock.label = "Three short words wrap\nand a newline";
  block.textBlock.color = GO_BLUE;
  graphObjDef frame = uikitWidget(GO_FRAME, 115, 30, 80, 50);
  frame.frame.title = "Group";
  graphObjDef picture = uikitWidget(GO_PICTURE, 125, 45, 10, 10);
  picture.picture.raster = icon;
  graphObjDef line = uikitWidget(GO_SHAPE, 145, 45, 20, 20), rect = line, oval = line;
  line.shape.color = GO_BLACK;
  rect.left = 170;
  rect.width = 15;
  rect.shape.shape = 1;
  rect.shape.color = 180;  // red
  oval.left = 200;
  oval.top = 35;
  oval.width = 40;
  oval.height = 20;
  oval.shape.shape = 2;
  oval.shape.color = GO_BLACK;
  graphObjDef caption = uikitWidget(GO_CAPTION, 5, 90, 240, 24);
  caption.caption.label = "Caption";
  caption.caption.icon = icon;
  // busy is copied before idle gets its label and icon, so it shows a bar with neither, only a
  // value text and a gauge.
  graphObjDef idle = uikitWidget(GO_PROGRESS, 5, 120, 240, 24), busy = idle;
  idle.progress.label = "Ready";
  idle.progress.icon = icon;
  busy.top = 150;
  busy.progress.valueText = "37 of 100";
  busy.progress.barColor = 30;  // green
  busy.progress.total = 100;
  busy.progress.done = 37;
  for (graphObjDef *w : {&prompt, &grey, &block, &picture, &frame, &line, &rect, &oval, &caption, &idle, &busy})
    dialogAddObj(&dlg, w);
  int key = uikitOpen(&dlg, "labels", 250, 180);
  uikitExpectGolden(key, "labels.ppm");
}

TEST_F(labels, textBlockWrapsAtBlanksAndCountsLines)
{
  uikitOpen(&dlg, "wrap", 50, 50);
  // Widths are multiples of the 7-pixel character cell. With room for 3, "abcdefghij" breaks as
  // abc, def, ghij: the text ends before the fourth letter of the last line is judged, hence a
  // longest line of 4. "ab cdefghijkl" with room for 4 gives ab, cdef, ghij, kl.
  struct {
    const char *text;
    int width;
    int lines, most;
  } cases[] = {
      {"one two six", 7 * 7, 2, 7},  // just wide enough for the first two words
      {"one two six", 11 * 7, 1, 11},
      {"ends with newline\n", 400, 2, 17},
      {"a\n\nb", 400, 3, 1},
      {"", 100, 1, 0},
      // A word wider than the block is cut, nothing lost; the end of the
      // text (or a newline) closes a line before its width is judged.
      {"abcdefghij", 3 * 7, 3, 4},
      {"x", 0, 1, 1},               // no room at all: one character a line
      {"ab cdefghijkl", 4 * 7, 4, 4},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    graphObjDef w = textBlock(c.text, c.width);
    EXPECT_EQ(textBlockLineCount(&w), c.lines);
    EXPECT_EQ(textBlockMaxChars(&w), c.most);
  }
  // NULL has no lines at all, unlike the empty string above, which still counts as one.
  graphObjDef none = textBlock(NULL, 100);
  EXPECT_EQ(textBlockLineCount(&none), 0);
  EXPECT_EQ(textBlockMaxChars(&none), 0);
}

TEST_F(labels, paintedLinesMatchTheCount)
{
  graphObjDef w = textBlock("one two six", 7 * 7);
  w.left = 2;
  w.top = 2;
  // Tall enough for a third line, so an empty third row comes from the wrapping and not from the
  // block's lower edge.
  w.height = 60;
  dialogAddObj(&dlg, &w);
  int key = uikitOpen(&dlg, "lines", 60, 64);
  // "one two" on the first line, "six" on the second, nothing on a third.
  auto inked = [&](int x0, int x1, int y0, int y1) {
    // Counts pure black pixels; all four bounds are inclusive, hence the -1 in the calls.
    int n = 0;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        n += uikitPixel(key, x, y) == 0;
    return n;
  };
  EXPECT_GT(inked(2 + 4 * 7, 2 + 7 * 7 - 1, 2, 2 + lineHeight - 1), 0);
  EXPECT_GT(inked(2, 2 + 3 * 7 - 1, 2 + lineHeight, 2 + 2 * lineHeight - 1), 0);
  EXPECT_EQ(inked(2 + 3 * 7, 59, 2 + lineHeight, 2 + 2 * lineHeight - 1), 0);
  EXPECT_EQ(inked(0, 59, 2 + 2 * lineHeight, 63), 0);
}

TEST_F(labels, progressBarGaugeOfDegenerateBars)
{
  graphObjDef bar = uikitWidget(GO_PROGRESS, 0, 0, 200, 24);
  bar.progress.barColor = GO_BLUE;
  dialogAddObj(&dlg, &bar);
  int key = uikitOpen(&dlg, "gauge", 210, 30);
  // The gauge starts 103 pixels before the right end of the 200-pixel bar, at column 97.
  int gx = 200 - 103;
  struct {
    // The percentage is clamped to 0..100, scaled to 98 columns and moved past the gauge's first
    // column: 1 of 3 is 33 percent, 33 * 98 / 100 = 32, so the last blue column is gx + 33. Zero
    // percent still paints column gx + 1, while a total of 0 or less paints none.
    int total, done;
    int filledTo;  // last blue column of the gauge, -1 for none
  } cases[] = {
      {0, 5, -1}, {-4, 5, -1}, {100, 150, gx + 99}, {100, -20, gx + 1}, {3, 1, gx + 33 * 98 / 100 + 1},
      {1, 2000000000, gx + 99},  // done * 100 does not overflow
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.total);
    bar.progress.total = c.total;
    bar.progress.done = c.done;
    // The same bar is repainted for every case, so a shorter fill must also erase the longer one
    // before it, as when gx + 99 is followed by gx + 1.
    progressBarRedraw(&bar);
    int last = -1;
    for (int x = gx; x <= gx + 100; x++)
      if (uikitPixel(key, x, 12) == 0x0000FFu)
        last = x;
    EXPECT_EQ(last, c.filledTo);
  }
}

TEST_F(labels, shapesFitTheirRectanglesAndPicturesReportPresses)
{
  graphObjDef oval = uikitWidget(GO_SHAPE, 10, 10, 40, 20);
  oval.shape.shape = 2;
  oval.shape.color = GO_BLACK;
  dialogAddObj(&dlg, &oval);
  int key = uikitOpen(&dlg, "shape", 60, 40);
  // Starting values lie outside the 60 by 40 window, so an oval that paints nothing fails all four
  // checks.
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 60; x++)
      if (uikitPixel(key, x, y) == 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // Both edges are inclusive: a width of 40 from column 10 reaches column 50, which makes 41
  // columns.
  EXPECT_EQ(minX, 10);
  EXPECT_EQ(maxX, 50);
  EXPECT_EQ(minY, 10);
  EXPECT_EQ(maxY, 30);

  // Static, so the callback can count without capturing; reset because the value outlives a single
  // run of the test.
  static int presses;
  presses = 0;
  graphObjDef picture = uikitWidget(GO_PICTURE, 0, 0, 10, 10);
  // This picture is never added to the dialog, so its window is set by hand and the events go
  // straight to it.
  picture.window = &dlg.windowKey;
  // Returns 0, yet the release below must report 1, so that result is not simply the callback's
  // own.
  picture.picture.callback = [](graphObjDef *) { return ++presses, 0; };
  EXPECT_EQ(graphObjEvent(ZVEV_LEFT_DOWN, 5, 5, 0, &picture), 0);
  EXPECT_EQ(graphObjEvent(ZVEV_LEFT_UP, 5, 5, 0, &picture), 1);
  EXPECT_EQ(presses, 1);
}

TEST_F(labels, promptRedrawClearsTheOldText)
{
  graphObjDef prompt = uikitWidget(GO_PROMPT, 4, 4, 80, 16);
  prompt.prompt.label = "WWWW";
  dialogAddObj(&dlg, &prompt);
  int key = uikitOpen(&dlg, "prompt", 60, 30);
  std::vector<uint32_t> wide = uikitGrab(key, 0, 0, 60, 30);
  // Going to the dots and back matches the first grab only if the last redraw leaves no trace of
  // them.
  prompt.prompt.label = "..";
  promptRedraw(&prompt);
  prompt.prompt.label = "WWWW";
  promptRedraw(&prompt);
  EXPECT_EQ(uikitGrab(key, 0, 0, 60, 30), wide);
  // A redraw covers the text's extent only: pixels right of it stay.
  int inkRight = 0;
  prompt.prompt.label = "W";
  promptRedraw(&prompt);
  // Starts 2 pixels past the single W's cell; columns 13 to 31 held the other letters of "WWWW"
  // and must still contain black.
  for (int x = 4 + 7 + 2; x < 4 + 28; x++)
    for (int y = 4; y < 20; y++)
      inkRight += uikitPixel(key, x, y) == 0;
  EXPECT_GT(inkRight, 0);
}

}  // namespace
