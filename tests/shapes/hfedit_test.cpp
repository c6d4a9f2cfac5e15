// The height-field editor driven by injected events: Ok on an empty stack,
// "new" with the default answers and capped sizes, "set" seeded by the seed
// hook, "Dup" then "Add", "Scl" asking with the "Inc" prompt, the filter
// list, the full stack refused, the preview's zoom and the brush stamping
// where the pointer is, Cancel leaving the given field alone, the coloured
// result of Ok, and a golden image of the window.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "button.h"
#include "curvewin.h"
#include "grcurved.h"
#include "heightfield.h"
#include "hfedit.h"
#include "palette.h"
#include "reqlimit.h"
#include "rfilter.h"
#include "testkit.h"
#include "uikit.h"
#include "voxel.h"

namespace {

const int kSeed = 4321;

class HeightFieldEditTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    curveGraphReset();
    heightFieldSeedHook = [] { return kSeed; };
    // The colouring's noise repeats.
    rasterRandomFixSeed(7);
    uikitOpen(&dlg, "main", 320, 240);
  }
  void TearDown() override
  {
    heightFieldEditReset();
    curveEditReset();
    voxelReset();
    curveGraphReset();
    heightFieldSeedHook = NULL;
    rasterRandomReset();
    uiTest::TearDown();
  }
};

heightFieldEditStateDef &S = heightFieldEditState;
heightFieldEditWidgetsDef &W = heightFieldEditWidgets;
int hfWindowKey() { return uikitKeyOf(&W.ok); }
heightFieldDef *top() { return S.count > 0 ? S.stack[0] : NULL; }

void pressOperation(int op)
{
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&W.operations, op, &x, &y, &w, &h));
  harnessClick(hfWindowKey(), x + w / 2, y + h / 2);
}

// The fields of the input dialog on top: the offers checked, the answers
// typed (NULL keeps a field), then Ok.
void answerFields(std::vector<const char *> offers, std::vector<const char *> answers)
{
  dialogDef *d = stddlgTop();
  for (size_t i = 0; i < offers.size(); i++) {
    graphObjDef *in = stddlgNth(d, GO_INPUT, (int)i);
    ASSERT_TRUE(in) << i;
    EXPECT_STREQ(offers[i], in->input.text) << i;
    if (i < answers.size() && answers[i])
      snprintf(in->input.text, GO_INPUT_CHARS, "%s", answers[i]);
  }
  stddlgClickButton("Ok");
}

std::vector<float> heightsOf(const heightFieldDef *f)
{
  return std::vector<float>(f->heights, f->heights + f->width * f->height);
}

TEST_F(HeightFieldEditTest, OkOnAnEmptyStackGivesNothing)
{
  uikitIdleSteps({[] {
    EXPECT_EQ(0, S.count);
    EXPECT_STREQ("", W.sizeText.input.text);
    EXPECT_STREQ("0", W.seaText.input.text);
    EXPECT_STREQ("2", W.disturbanceText.input.text);
    EXPECT_STREQ("3", W.scaleText.input.text);
    // Operations that need a field do nothing.
    pressOperation(HF_OP_DEL);
    pressOperation(HF_OP_ADD);
    uikitClickObj(&W.ok);
  }});
  EXPECT_EQ(nullptr, heightFieldEdit(NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(HeightFieldEditTest, NewSetDupAddAndOk)
{
  static std::vector<float> before;
  uikitIdleSteps({[] { pressOperation(HF_OP_NEW); },
                  [] { answerFields({"64", "64"}, {}); },
                  [] {
                    ASSERT_EQ(1, S.count);
                    EXPECT_EQ(64, top()->width);
                    EXPECT_EQ(64, top()->height);
                    EXPECT_STREQ("(1) 64 x 64", W.sizeText.input.text);
                    EXPECT_STREQ("0", W.minText.input.text);
                    // The preview at zoom 4.
                    EXPECT_EQ(4, top()->colorScale);
                    EXPECT_EQ(-1, W.operations.toolBar.current);
                    pressOperation(HF_OP_SET);
                  },
                  // The seed offered is the seed hook's.
                  [] { answerFields({"-1", "1", "10", "4321"}, {"-5", "20"}); },
                  [] {
                    float lo, hi;
                    heightFieldRange(top(), &lo, &hi);
                    EXPECT_LT(lo, 0.0f);
                    EXPECT_GT(hi, 5.0f);
                    heightFieldDef *same = heightFieldNew(64, 64);
                    heightFieldNoise(same, -5, 20, 10, kSeed);
                    EXPECT_EQ(heightsOf(same), heightsOf(top()));
                    heightFieldFree(same);
                    before = heightsOf(top());
                    EXPECT_TRUE(uikitExpectGolden(hfWindowKey(), "hfedit.ppm", 0, 0, 0, 0, "shapes"));
                    pressOperation(HF_OP_DUP);
                  },
                  [] {
                    EXPECT_EQ(2, S.count);
                    EXPECT_STREQ("(2) 64 x 64", W.sizeText.input.text);
                    pressOperation(HF_OP_ADD);
                  },
                  [] {
                    ASSERT_EQ(1, S.count);
                    std::vector<float> now = heightsOf(top());
                    for (size_t i = 0; i < now.size(); i++)
                      ASSERT_EQ(2.0f * before[i], now[i]) << i;
                    uikitClickObj(&W.ok);
                  }});
  heightFieldDef *f = heightFieldEdit(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(f);
  EXPECT_EQ(64, f->width);
  // Coloured with the texture scale, the palette and the sea.
  EXPECT_EQ(3, f->colorScale);
  ASSERT_TRUE(f->colorRaster);
  EXPECT_EQ(192, f->colorRaster->width);
  ASSERT_TRUE(f->palette);
  EXPECT_EQ(2, f->palette->count);
  EXPECT_EQ(255, f->waterColor);
  EXPECT_EQ(0.0f, f->waterLevel);
  // Flooded: nothing below the sea.
  float lo, hi;
  heightFieldRange(f, &lo, &hi);
  EXPECT_EQ(0.0f, lo);
  EXPECT_EQ(0, S.count);
  heightFieldFree(f);
}

// Ok with the scale typed: the warning it was answered with, after which
// the window, still open, is cancelled; "" when Ok closed the window.
// *made gets the editor's result.
std::string okWithScale(heightFieldDef *start, const char *typed, heightFieldDef **made)
{
  static std::string warned;
  static const char *scale;
  scale = typed;
  warned.clear();
  uikitIdleSteps({[] {
                    snprintf(W.scaleText.input.text, GO_INPUT_CHARS, "%s", scale);
                    uikitClickObj(&W.ok);
                  },
                  [] {
                    warned = stddlgText();
                    stddlgClickButton("Ok");
                  },
                  [] {
                    EXPECT_EQ(1, S.count) << "still open";
                    uikitClickObj(&W.cancel);
                  }});
  *made = heightFieldEdit(start);
  EXPECT_EQ(warned.empty() ? 2 : 0, uikitIdleStepsLeft());
  uikitIdleSteps({});
  return warned;
}

// Ok on a field that makes no object, or with a texture scale whose colours
// are out of reach, is refused with a warning rather than losing the work
// without a word; the window stays open.
TEST_F(HeightFieldEditTest, OkRefusesWhatMakesNoColouredObject)
{
  const struct {
    int w, h;
    const char *scale, *message;
  } rows[] = {
      {64, 32, "1000", "Scale: 1000 would make more than 256 MB, the limit of one request."},
      {1, 8, "3", "A 1 x 8 height field makes no object:\nit needs 2 x 2 cells at least."},
      {8, 1, "3", "A 8 x 1 height field makes no object:\nit needs 2 x 2 cells at least."},
  };
  for (const auto &r : rows) {
    heightFieldDef *start = heightFieldNew(r.w, r.h), *made;
    EXPECT_EQ(r.message, okWithScale(start, r.scale, &made));
    EXPECT_EQ(nullptr, made);
    heightFieldFree(start);
  }
}

// The typed "Scale :" of an 8 x 8 field: 1 or less colours at scale 1; 1024
// makes the largest colour raster one request may (8192 x 8192, counted
// here, not made); past it Ok is refused with the field and the limit
// named, and the window stays open.
TEST_F(HeightFieldEditTest, OkRefusesAScaleWhoseColoursPassTheLimit)
{
  heightFieldDef *start = heightFieldNew(8, 8);
  EXPECT_EQ(REQ_MAX_BYTES, heightFieldColorBytes(start, 1024));
  EXPECT_GT(heightFieldColorBytes(start, 1025), REQ_MAX_BYTES);
  EXPECT_EQ(INT64_MAX, heightFieldColorBytes(start, INT32_MAX));
  const struct {
    const char *typed, *read;  // read: as the warning names it; NULL accepted
  } rows[] = {{"0", NULL},
              {"-1", NULL},
              {"1025", "1025"},
              {"2147483647", "2147483647"},
              {"99999999999", "2147483647"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.typed);
    heightFieldDef *made;
    std::string warned = okWithScale(start, r.typed, &made);
    if (r.read) {
      EXPECT_EQ(nullptr, made);
      EXPECT_EQ("Scale: " + std::string(r.read) + " would make more than 256 MB, the limit of one request.", warned);
    } else {
      EXPECT_EQ("", warned);
      ASSERT_TRUE(made && made->colorRaster);
      EXPECT_EQ(1, made->colorScale);
      EXPECT_EQ(8, made->colorRaster->width);
    }
    heightFieldFree(made);
  }
  heightFieldFree(start);
}

// Every number the editor reads goes through the request-limit parsers: a
// frequency past its range, or "nan" or a float past the float range in
// "set", "Inc", "Scl" or the sea level, is refused with a warning naming the
// field, as is an operation whose heights would pass the float range (named
// by its typed value, or by itself); the field keeps its heights (Ok keeps
// the window open).
TEST_F(HeightFieldEditTest, NumbersOutOfReachAreRefusedNamingTheField)
{
  const char *floats = " is out of range (-3.40282e+38 to 3.40282e+38).";
  const char *result = " would give a result past the float range (-3.40282e+38 to 3.40282e+38).";
  struct rowDef {
    int op;                             // HF_OP_COUNT: the sea level, then Ok
    std::vector<const char *> answers;  // the dialog's fields (NULL keeps one)
    std::string message;
  } rows[] = {
      {HF_OP_INC, {"3e38"}, std::string("height to add: 3e38") + result},
      {HF_OP_SCL, {"2"}, std::string("height to add: 2") + result},
      {HF_OP_SET, {"-3e38", "3e38"}, std::string("max height: 3e38") + result},
      {HF_OP_ADD, {}, std::string("Add") + result},  // the field added to a copy of itself
      {HF_OP_SET, {NULL, NULL, "2147483647"}, "frequency: 2147483647 is out of range (1 to 65536)."},
      {HF_OP_SET, {"nan"}, std::string("min height: nan") + floats},
      {HF_OP_SET, {NULL, "1e39"}, std::string("max height: 1e39") + floats},
      {HF_OP_INC, {"nan"}, std::string("height to add: nan") + floats},
      {HF_OP_SCL, {"1e39"}, std::string("height to add: 1e39") + floats},
      {HF_OP_INC, {"-inf"}, std::string("height to add: -inf") + floats},
      {HF_OP_COUNT, {"nan"}, std::string("Sea level: nan") + floats},
  };
  // Heights up to 2e38: twice the highest is past the float range.
  auto height = [](int i) { return (float)(i % 5) * 5e37f; };
  heightFieldDef *start = heightFieldNew(8, 8);
  for (int i = 0; i < 64; i++)
    start->heights[i] = height(i);
  static const rowDef *row;
  static std::string warned;
  for (const rowDef &r : rows) {
    SCOPED_TRACE(r.message);
    row = &r;
    warned.clear();
    uikitIdleSteps({[] {
                      if (row->op == HF_OP_COUNT) {
                        snprintf(W.seaText.input.text, GO_INPUT_CHARS, "%s", row->answers[0]);
                        uikitClickObj(&W.ok);
                      } else {
                        pressOperation(row->op);
                      }
                    },
                    [] {
                      if (row->op == HF_OP_COUNT)
                        return;
                      if (row->op == HF_OP_ADD) {
                        pressOperation(HF_OP_DUP);
                        pressOperation(HF_OP_ADD);
                        return;
                      }
                      dialogDef *d = stddlgTop();
                      for (size_t i = 0; i < row->answers.size(); i++)
                        if (row->answers[i])
                          snprintf(stddlgNth(d, GO_INPUT, (int)i)->input.text, GO_INPUT_CHARS, "%s", row->answers[i]);
                      stddlgClickButton("Ok");
                    },
                    [] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    },
                    [&] {
                      ASSERT_EQ(row->op == HF_OP_ADD ? 2 : 1, S.count) << "still open";
                      for (int i = 0; i < 64; i++)
                        ASSERT_EQ(height(i), top()->heights[i]) << i;
                      uikitClickObj(&W.cancel);
                    }});
    EXPECT_EQ(nullptr, heightFieldEdit(start));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(r.message, warned);
  }
  heightFieldFree(start);
}

// "Scl" asks with the "Inc" prompt; the filter list applies the chosen kernel.
TEST_F(HeightFieldEditTest, ScaleIncreaseAndFilterOnTheGivenField)
{
  heightFieldDef *start = heightFieldNew(8, 6);
  for (int i = 0; i < 48; i++)
    start->heights[i] = (float)(i % 7);
  start->waterColor = 0x123456;
  static std::vector<float> expected;
  uikitIdleSteps({[] {
                    ASSERT_EQ(1, S.count);
                    EXPECT_EQ(0x123456, S.seaColor);
                    pressOperation(HF_OP_SCL);
                  },
                  [] {
                    EXPECT_EQ("height to add :", stddlgText());
                    answerFields({"0"}, {"2"});
                  },
                  [] {
                    EXPECT_EQ(12.0f, top()->heights[6]);
                    pressOperation(HF_OP_INC);
                  },
                  [] {
                    EXPECT_EQ("height to add :", stddlgText());
                    answerFields({"0"}, {"-1"});
                  },
                  [] {
                    EXPECT_EQ(11.0f, top()->heights[6]);
                    heightFieldDef *copy = heightFieldCopy(top());
                    static const int corners[26] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 4};
                    heightFieldFilter5x5(copy, corners);
                    expected = heightsOf(copy);
                    heightFieldFree(copy);
                    pressOperation(HF_OP_FLT);
                  },
                  [] {
                    // The seven kernels in order; the fifth picked, then Ok.
                    graphObjDef *list = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
                    ASSERT_TRUE(list);
                    const char *const *items = list->selectList.items;
                    ASSERT_STREQ("low Soften", items[0]);
                    ASSERT_STREQ("diagonal Shatter", items[4]);
                    ASSERT_STREQ("vertical Blur", items[6]);
                    EXPECT_EQ(nullptr, items[7]);
                    harnessClick(uikitKeyOf(list), list->left + 20, list->top + 3 + 4 * lineHeight + lineHeight / 2);
                    stddlgClickButton("Ok");
                  },
                  [] {
                    EXPECT_EQ(expected, heightsOf(top()));
                    uikitClickObj(&W.cancel);
                  }});
  EXPECT_EQ(nullptr, heightFieldEdit(start));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  // The given field is only copied.
  EXPECT_EQ(6.0f, start->heights[6]);
  heightFieldFree(start);
}

TEST_F(HeightFieldEditTest, PreviewZoom)
{
  struct {
    int w, h, zoom;
  } rows[] = {{64, 64, 4}, {60, 60, 4}, {59, 10, 5}, {10, 150, 1}, {300, 2, 1}, {1000, 1000, 1}, {1, 1, 299}};
  for (const auto &r : rows)
    EXPECT_EQ(r.zoom, heightFieldEditZoom(r.w, r.h)) << r.w << " x " << r.h;
}

// Sizes typed for "new" are capped; a full stack takes no more fields.
TEST_F(HeightFieldEditTest, CappedSizesAndAFullStack)
{
  uikitIdleSteps({[] { pressOperation(HF_OP_NEW); },
                  [] { answerFields({"64", "64"}, {"100000", "-3"}); },
                  [] {
                    ASSERT_EQ(1, S.count);
                    EXPECT_EQ(HF_EDIT_MAX_SIZE, top()->width);
                    EXPECT_EQ(1, top()->height);
                    // Fifteen more of the same size, without asking.
                    for (int i = 0; i < 15; i++)
                      pressOperation(i % 2 ? HF_OP_NEW : HF_OP_DUP);
                  },
                  [] {
                    EXPECT_EQ(HF_EDIT_STACK, S.count);
                    pressOperation(HF_OP_NEW);
                  },
                  [] {
                    EXPECT_NE(std::string::npos, stddlgText().find("16 height fields"));
                    stddlgClickButton("Ok");
                  },
                  [] {
                    EXPECT_EQ(HF_EDIT_STACK, S.count);
                    pressOperation(HF_OP_DUP);
                  },
                  [] {
                    EXPECT_NE(std::string::npos, stddlgText().find("16 height fields"));
                    stddlgClickButton("Ok");
                  },
                  [] {
                    EXPECT_EQ(HF_EDIT_STACK, S.count);
                    pressOperation(HF_OP_SWP);
                    pressOperation(HF_OP_DEL);
                  },
                  [] {
                    EXPECT_EQ(HF_EDIT_STACK - 1, S.count);
                    uikitClickObj(&W.cancel);
                  }});
  EXPECT_EQ(nullptr, heightFieldEdit(NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, S.count);
}

// The brush from the curve edit window lands on the cell under the pointer,
// not 10 / zoom cells beside it.
TEST_F(HeightFieldEditTest, BrushStampsUnderThePointer)
{
  heightFieldDef *start = heightFieldNew(64, 64);
  uikitIdleSteps({[] { pressOperation(HF_OP_DRW); },
                  [] {
                    // Raise the profile's centre to 50.
                    int ax, ay, bx, by;
                    curveGraphPixel(curveEditWidgets.plot, 0, 0, &ax, &ay);
                    curveGraphPixel(curveEditWidgets.plot, 0, 50, &bx, &by);
                    uikitDrag(uikitKeyOf(&curveEditWidgets.ok), ax, ay, bx, by);
                    uikitClickObj(&curveEditWidgets.ok);
                  },
                  [] {
                    ASSERT_TRUE(S.brush);
                    EXPECT_EQ(50.0f, S.brush->points[0].y);
                    ASSERT_EQ(4, top()->colorScale);
                    harnessClick(hfWindowKey(), W.preview.left + 4 * 20 + 1, W.preview.top + 4 * 30 + 2);
                  },
                  [] {
                    heightFieldDef *f = top();
                    float lo, hi;
                    heightFieldRange(f, &lo, &hi);
                    EXPECT_EQ(50.0f, hi);
                    EXPECT_EQ(50.0f, f->heights[30 * 64 + 20]);
                    EXPECT_LT(f->heights[32 * 64 + 22], 50.0f);
                    uikitClickObj(&W.cancel);
                  }});
  EXPECT_EQ(nullptr, heightFieldEdit(start));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  // The brush stays for the next opening.
  EXPECT_TRUE(S.brush);
  heightFieldFree(start);
}

}  // namespace
