// The TrueType text window, driven through its widgets: loading fonts, the
// style boxes, typing over the preview, the resolution and scale fields,
// what Ok and Cancel return, and its picture with "AV" in Vera.
#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "../geom/ttfkit.h"
#include "../toolkit/stddlgkit.h"
#include "tables.h"
#include "ttf.h"
#include "ttfwin.h"

namespace {

const std::string veraDir = "/usr/share/fonts/truetype/ttf-bitstream-vera/";

class TtfWinTest : public stddlgTest {
 protected:
  void SetUp() override
  {
    stddlgTest::SetUp();
    trigInit();
    if (access((veraDir + "Vera.ttf").c_str(), R_OK) != 0 || access((veraDir + "VeraBd.ttf").c_str(), R_OK) != 0)
      GTEST_SKIP() << "no Vera fonts in " << veraDir << " (Debian package ttf-bitstream-vera)";
  }
  void TearDown() override
  {
    ttfTextWindowReset();
    stddlgTest::TearDown();
  }
};

int windowKey()
{
  return stddlgTop() ? stddlgTop()->windowKey : 0;
}

// The window's fields in the order they were added.
graphObjDef *fileField() { return stddlgNth(stddlgTop(), GO_INPUT, 0); }
graphObjDef *textField() { return stddlgNth(stddlgTop(), GO_INPUT, 1); }
graphObjDef *resolutionField() { return stddlgNth(stddlgTop(), GO_INPUT, 2); }
graphObjDef *scaleField() { return stddlgNth(stddlgTop(), GO_INPUT, 3); }
graphObjDef *preview() { return stddlgNth(stddlgTop(), GO_FREE, 0); }

// Two idle steps: "Load..." and the file chosen in the selector.
void loadSteps(std::vector<std::function<void()>> &steps, const std::string &path)
{
  steps.push_back([] { stddlgClickButton("Load..."); });
  steps.push_back([path] { stddlgChooseFile(path); });
}

// Gives the field the focus, replaces its text and presses Return.
void commitField(graphObjDef *field, const char *text)
{
  uikitClickObj(field);
  harnessDrain();
  snprintf(field->input.text, GO_INPUT_CHARS, "%s", text);
  field->input.cursor = 0;
  harnessKey(windowKey(), ZVK_RETURN);
}

// Pixels of the outline colour in the preview strip.
int outlinePixels()
{
  graphObjDef *p = preview();
  int n = 0;
  for (uint32_t px : uikitGrab(windowKey(), p->left, p->top, p->width, p->height))
    n += px == colorCube[210];
  return n;
}

int previewPolygons()
{
  const poly2dSetDef *s = ttfTextWindowPreview();
  return s ? s->count : -1;
}

TEST_F(TtfWinTest, TypingOverThePreviewEditsTheText)
{
  std::vector<std::function<void()>> steps;
  loadSteps(steps, veraDir + "Vera.ttf");
  int before = 0;
  steps.push_back([&] {
    EXPECT_EQ(previewPolygons(), 2);  // A
    before = outlinePixels();
    EXPECT_GT(before, 0);
    harnessMouseMove(windowKey(), 200, 60);  // "Load..." keeps the focus
    harnessType(windowKey(), "V");
  });
  steps.push_back([&] {
    EXPECT_STREQ(textField()->input.text, "AV");
    EXPECT_EQ(previewPolygons(), 3);
    EXPECT_GT(outlinePixels(), before);
    EXPECT_STREQ(fileField()->input.text, (veraDir + "Vera.ttf").c_str());
    stddlgClickButton("Ok");
  });
  uikitIdleSteps(steps);
  shapeSetDef *set = ttfTextWindow("A", 4, 0.05f);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count, 2);
  EXPECT_NEAR(set->shapes[1]->minX - set->shapes[0]->minX, 60.0f, 10.0f);  // (1401 - 131) x 0.05 apart, less bearings
  shapeSetFree(set);
}

TEST_F(TtfWinTest, StyleBoxesShowTheFont)
{
  std::vector<std::function<void()>> steps;
  steps.push_back([] {
    EXPECT_FALSE(stddlgFind(stddlgTop(), GO_RADIO, "Bold")->radio.checked);
    uikitClickObj(stddlgFind(stddlgTop(), GO_RADIO, "Italic"));
  });
  steps.push_back([] { EXPECT_FALSE(stddlgFind(stddlgTop(), GO_RADIO, "Italic")->radio.checked); });
  loadSteps(steps, veraDir + "VeraBd.ttf");
  steps.push_back([] {
    EXPECT_TRUE(stddlgFind(stddlgTop(), GO_RADIO, "Bold")->radio.checked);
    EXPECT_FALSE(stddlgFind(stddlgTop(), GO_RADIO, "Italic")->radio.checked);
    EXPECT_FALSE(stddlgFind(stddlgTop(), GO_RADIO, "Fixed")->radio.checked);
    uikitClickObj(stddlgFind(stddlgTop(), GO_RADIO, "Bold"));
  });
  steps.push_back([] {
    EXPECT_TRUE(stddlgFind(stddlgTop(), GO_RADIO, "Bold")->radio.checked);
    stddlgClickButton("Cancel");
  });
  uikitIdleSteps(steps);
  EXPECT_EQ(ttfTextWindow("ttf", 4, 0.05f), nullptr);  // Cancel returns nothing, whatever is loaded
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
}

TEST_F(TtfWinTest, ResolutionAndScaleFields)
{
  ttfFontDef *vera = ttfFontLoad((veraDir + "Vera.ttf").c_str());
  ASSERT_NE(vera, nullptr);
  int o = ttfCharToGlyph(vera, 'O');
  // Resolution as typed, at least 1 (with 1 each arc gives two points) and
  // at most TTF_MAX_RESOLUTION, so a huge number does not stall the window.
  struct {
    const char *typed, *shown;
    int steps;
  } cases[] = {{"1", "1", 1},     {"3", "3", 3},     {"0", "1", 1},
               {"-5", "1", 1},    {"abc", "1", 1},   {"400", "400", TTF_MAX_RESOLUTION},
               {"100000000", "400", TTF_MAX_RESOLUTION}, {"99999999999999999999", "400", TTF_MAX_RESOLUTION}};
  std::vector<std::function<void()>> steps;
  loadSteps(steps, veraDir + "Vera.ttf");
  for (const auto &c : cases) {
    steps.push_back([&c] { commitField(resolutionField(), c.typed); });
    steps.push_back([&c, vera, o] {
      EXPECT_STREQ(resolutionField()->input.text, c.shown) << c.typed;
      poly2dSetDef *want = ttfGlyphToPolys(vera, o, c.steps);
      const poly2dSetDef *got = ttfTextWindowPreview();
      ASSERT_TRUE(want && got && got->count == want->count) << c.typed;
      for (int i = 0; i < want->count; i++) {
        ASSERT_EQ(got->polygons[i].count, want->polygons[i].count) << c.typed;
        EXPECT_FLOAT_EQ(got->polygons[i].points[0].x, want->polygons[i].points[0].x);
        EXPECT_FLOAT_EQ(got->polygons[i].points[0].y, want->polygons[i].points[0].y + 25 / 0.05f);
      }
      poly2dSetFree(want);
    });
  }
  // A scale of 0 is shown and returned, but the preview keeps drawing at
  // the scale it had; a new scale lifts the outlines by 25 pixels' worth.
  steps.push_back([] { commitField(scaleField(), "0"); });
  steps.push_back([] {
    EXPECT_STREQ(scaleField()->input.text, "0");
    EXPECT_FLOAT_EQ(ttfTextWindowPreviewScale(), 0.05f);
    EXPECT_GT(outlinePixels(), 0);
    commitField(scaleField(), "0.1");
  });
  steps.push_back([vera, o] {
    EXPECT_STREQ(scaleField()->input.text, "0.1");
    EXPECT_FLOAT_EQ(ttfTextWindowPreviewScale(), 0.1f);
    poly2dSetDef *want = ttfGlyphToPolys(vera, o, 1);
    EXPECT_FLOAT_EQ(ttfTextWindowPreview()->polygons[0].points[0].y, want->polygons[0].points[0].y + 25 / 0.1f);
    poly2dSetFree(want);
    commitField(scaleField(), "1e30");  // drawn without overflow
  });
  // A scale past the float range is refused, naming the field; the field
  // shows the scale kept.
  static std::string warned;
  warned.clear();
  steps.push_back([] { commitField(scaleField(), "inf"); });
  steps.push_back([] {
    warned = stddlgText();
    stddlgClickButton("Ok");
  });
  steps.push_back([] {
    EXPECT_EQ("Scale: inf is out of range (-3.40282e+38 to 3.40282e+38).", warned);
    EXPECT_STREQ(scaleField()->input.text, "1e+30");
    EXPECT_FLOAT_EQ(ttfTextWindowPreviewScale(), 1e30f);
  });
  steps.push_back([] { stddlgClickButton("Ok"); });
  uikitIdleSteps(steps);
  shapeSetDef *set = ttfTextWindow("O", 4, 0.05f);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count, 1);
  shapeSetFree(set);
  ttfFontFree(vera);
}

TEST_F(TtfWinTest, FontsThatFailAndReopening)
{
  std::string junk = std::string(ZV_TEST_OUT) + "/junk.ttf";
  FILE *f = fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("not a font", f);
  fclose(f);
  // Ok without a font returns nothing.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  EXPECT_EQ(ttfTextWindow("ttf", 4, 0.05f), nullptr);
  // A font that cannot be read warns and keeps the one loaded before.
  std::vector<std::function<void()>> steps;
  loadSteps(steps, veraDir + "Vera.ttf");
  loadSteps(steps, junk);
  steps.push_back([] {
    EXPECT_EQ(stddlgText(), "Can't load ttf file");
    stddlgClickButton("Ok");
  });
  steps.push_back([] {
    EXPECT_STREQ(fileField()->input.text, (veraDir + "Vera.ttf").c_str());
    EXPECT_EQ(previewPolygons(), 3);  // t, t, f
    stddlgClickButton("Ok");
  });
  // Opened again: the font chosen last, its path and its preview.
  steps.push_back([] {
    EXPECT_STREQ(fileField()->input.text, (veraDir + "Vera.ttf").c_str());
    EXPECT_EQ(previewPolygons(), 3);
    EXPECT_GT(outlinePixels(), 0);
    EXPECT_STREQ(textField()->input.text, "ttf");
    stddlgClickButton("Ok");
  });
  uikitIdleSteps(steps);
  shapeSetDef *first = ttfTextWindow("ttf", 4, 0.05f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->count, 3);
  shapeSetFree(first);
  shapeSetDef *again = ttfTextWindow("ttf", 4, 0.05f);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->count, 3);
  shapeSetFree(again);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  // Forgotten at the program's end: the next opening has no font.
  ttfTextWindowReset();
  uikitIdleSteps({[] {
    EXPECT_STREQ(fileField()->input.text, "");
    EXPECT_EQ(ttfTextWindowPreview(), nullptr);
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(ttfTextWindow("ttf", 4, 0.05f), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
}

// A font without a map for the system's characters is refused in words
// that say so, not loaded to show boxes; the font loaded before stays.
TEST_F(TtfWinTest, AFontWithoutAUsableMapIsRefusedInWords)
{
  ttfkitSpec spec;
  ttfkitGlyph box;
  box.contours = {{{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {10, 0, 1}}};
  spec.glyphs = {box, box};
  spec.macMap = 0;
  std::string path = std::string(ZV_TEST_OUT) + "/nomap.ttf";
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string bytes = ttfkitBuild(spec);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  std::string warned;
  std::vector<std::function<void()>> steps;
  loadSteps(steps, veraDir + "Vera.ttf");
  loadSteps(steps, path);
  steps.push_back([&warned] {
    warned = stddlgText();
    stddlgClickButton("Ok");
  });
  steps.push_back([] {
    EXPECT_STREQ(fileField()->input.text, (veraDir + "Vera.ttf").c_str());
    stddlgClickButton("Cancel");
  });
  uikitIdleSteps(steps);
  EXPECT_EQ(ttfTextWindow("ttf", 4, 0.05f), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ("Can't load ttf file:\nThe font has no character map for this system's text\n"
            "(neither a Macintosh Roman nor a Windows Unicode map).",
            warned);
}

// A text starting with characters without outline still previews the rest.
TEST_F(TtfWinTest, LeadingBlanksInThePreview)
{
  std::vector<std::function<void()>> steps;
  loadSteps(steps, veraDir + "Vera.ttf");
  steps.push_back([] {
    EXPECT_EQ(previewPolygons(), 3);  // A, V
    stddlgClickButton("Cancel");
  });
  uikitIdleSteps(steps);
  EXPECT_EQ(ttfTextWindow("  AV", 4, 0.05f), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
}

TEST_F(TtfWinTest, PictureWithAVInVera)
{
  std::vector<std::function<void()>> steps;
  loadSteps(steps, veraDir + "Vera.ttf");
  steps.push_back([] {
    uikitExpectGolden(windowKey(), "ttfwin_av.ppm", 0, 0, 0, 0, "shapes");
    stddlgClickButton("Cancel");
  });
  uikitIdleSteps(steps);
  EXPECT_EQ(ttfTextWindow("AV", 4, 0.05f), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
}

}  // namespace
