// Tip of the day: the tip shown and the number returned, searching forward
// and wrapping, numbering from tip 0, the check box and Enter, icons of
// their own and the default one, "Next Tip", resizing, missing files, and
// the current folder kept.
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "imgfile.h"
#include "paths.h"
#include "raster.h"
#include "stddlgkit.h"
#include "tipdlg.h"
#include "zvmem.h"

namespace {

class tipOfTheDay : public stddlgTest {
 protected:
  std::string dir, dirAsCurrent, before;
  void SetUp() override
  {
    stddlgTest::SetUp();
    dir = testTempDir("tips");
    before = cwd();
    setCurrentDir(dir.c_str());
    dirAsCurrent = cwd();
    setCurrentDir(before.c_str());
  }
  void writeTips(const std::string &text) { ASSERT_TRUE(testWriteFile(dir + "/tips.rc", text)); }
  void writeIcon(const char *name, uint32_t colour)
  {
    rasterDef *r = rasterNew(8, 6, colour);
    ASSERT_TRUE(rasterSave(r, (dir + "/" + name).c_str()));
    rasterFree(r);
  }
  std::string cwd()
  {
    char *c = getCurrentDir();
    std::string s = c;
    memFree(c);
    return s;
  }
};

// What the dialog showed when the steps looked.
struct tipSeen {
  std::string text;
  int iconWidth = -1;
  uint32_t iconColour = 0;
  int checked = -1;
  std::string folder;
};

tipSeen seeTip()
{
  tipSeen s;
  dialogDef *top = stddlgTop();
  graphObjDef *text = stddlgNth(top, GO_TEXT_BLOCK, 0), *icon = stddlgNth(top, GO_PICTURE, 0);
  graphObjDef *check = stddlgNth(top, GO_RADIO, 0);
  s.text = text->textBlock.label ? text->textBlock.label : "";
  EXPECT_EQ(text->textBlock.color, GO_BLUE);
  rasterDef *r = icon->picture.raster;
  s.iconWidth = r ? r->width : 0;
  s.iconColour = r ? r->pixels[0] : 0;
  s.checked = check->radio.checked;
  char *c = getCurrentDir();
  s.folder = c;
  memFree(c);
  return s;
}

// Runs the dialog on tip n: what it shows is recorded, "Next Tip" is
// clicked `next` times (recording each tip), then "Ok".  Returns the answer.
int runTips(const std::string &dir, int n, int next, std::vector<tipSeen> *seen)
{
  std::vector<std::function<void()>> steps;
  for (int i = 0; i <= next; i++)
    steps.push_back([=] {
      seen->push_back(seeTip());
      stddlgClickButton(i < next ? "Next Tip" : "Ok");
    });
  uikitIdleSteps(steps);
  return tipDialog("Tip of the Day", dir.c_str(), n);
}

std::vector<std::string> textsOf(const std::vector<tipSeen> &seen)
{
  std::vector<std::string> texts;
  for (const tipSeen &s : seen)
    texts.push_back(s.text);
  return texts;
}

TEST_F(tipOfTheDay, showsTheAskedTipOrTheNextAndWraps)
{
  writeTips("tip1 s=First tip\ntip2 s=Second|ntwo lines\r\ntip3 s=Third tip\n");
  std::vector<tipSeen> seen;
  EXPECT_EQ(runTips(dir, 3, 0, &seen), 4);
  EXPECT_EQ(seen[0].text, "Third tip");
  EXPECT_EQ(seen[0].checked, 1);
  EXPECT_EQ(seen[0].folder, dirAsCurrent);  // icons load from the tips folder
  EXPECT_EQ(cwd(), before);
  // None of tips 4 to 23: tip 1.
  seen.clear();
  EXPECT_EQ(runTips(dir, 4, 0, &seen), 2);
  EXPECT_EQ(textsOf(seen), (std::vector<std::string>{"First tip"}));
  // Below the first tip the search runs forward to it; "Next Tip" past the
  // last starts again from tip 1; line breaks of the file show as newlines.
  seen.clear();
  EXPECT_EQ(runTips(dir, -3, 3, &seen), 2);
  EXPECT_EQ(textsOf(seen), (std::vector<std::string>{"First tip", "Second\ntwo lines", "Third tip", "First tip"}));
  EXPECT_EQ(harnessExitCount(), 0);
}

TEST_F(tipOfTheDay, farTipsAreFoundTwentyNumbersOnOnly)
{
  writeTips("tip1 s=one\ntip25 s=twenty-five\ntip46 s=forty-six\n");
  std::vector<tipSeen> seen;
  EXPECT_EQ(runTips(dir, 6, 0, &seen), 26);  // 6..25
  EXPECT_EQ(runTips(dir, 5, 0, &seen), 2);   // 5..24 hold none
  // "Next Tip" searches the same way: from 26, tip 46 is too far.
  EXPECT_EQ(runTips(dir, 25, 1, &seen), 2);
  EXPECT_EQ(textsOf(seen), (std::vector<std::string>{"twenty-five", "one", "twenty-five", "one"}));
}

TEST_F(tipOfTheDay, numberingFromTipZeroAndFilesWithoutTips)
{
  // An image entry named like a tip is no tip.
  writeIcon("x.tga", 0xFF00FF);
  writeTips("tip0 s=Only tip zero\ntip2 i=x.tga\n");
  std::vector<tipSeen> seen;
  // 2 finds nothing up to 21, nor tip 1: the search starts again from 0.
  EXPECT_EQ(runTips(dir, 2, 0, &seen), 1);
  // "Next Tip" with nothing further keeps the text.
  EXPECT_EQ(runTips(dir, 0, 1, &seen), 1);
  EXPECT_EQ(textsOf(seen), (std::vector<std::string>{"Only tip zero", "Only tip zero", "Only tip zero"}));

  writeTips("# no tips here\ndefaultIcn s=not an image\ntip3Icn s=nor this\n");
  int windows = windowCount();
  EXPECT_EQ(tipDialog("Tips", dir.c_str(), 5), 0);
  EXPECT_EQ(tipDialog("Tips", dir.c_str(), 0), 0);
  EXPECT_EQ(windowCount(), windows);
  EXPECT_EQ(cwd(), before);
}

TEST_F(tipOfTheDay, missingFileShowsNothingAndKeepsTheNumber)
{
  int windows = windowCount();
  EXPECT_EQ(tipDialog("Tips", (dir + "/nowhere").c_str(), 7), 7);
  EXPECT_EQ(tipDialog("Tips", dir.c_str(), 7), 7);
  EXPECT_EQ(tipDialog("Tips", NULL, 7), 7);
  EXPECT_EQ(windowCount(), windows);
  EXPECT_EQ(cwd(), before);
  // A folder named relative to the current one is found.
  writeTips("tip1 s=Relative\n");
  ASSERT_EQ(setCurrentDir(dir.c_str()), 0);
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); }});
  EXPECT_EQ(tipDialog("Tips", ".", 1), 2);
  EXPECT_EQ(setCurrentDir(before.c_str()), 0);
}

TEST_F(tipOfTheDay, clearingTheCheckBoxAnswersMinusOneAndEnterCloses)
{
  writeTips("tip1 s=One\ntip2 s=Two\n");
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    uikitClickObj(stddlgNth(top, GO_RADIO, 0));
    uikitPress(top->windowKey, ZVK_RETURN);
  }});
  EXPECT_EQ(tipDialog("Tips", dir.c_str(), 1), -1);
  // Ticked again before Enter: the next number.
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    uikitClickObj(stddlgNth(top, GO_RADIO, 0));
    uikitClickObj(stddlgNth(top, GO_RADIO, 0));
    harnessType(top->windowKey, "x ");  // other keys do nothing
    uikitPress(top->windowKey, ZVK_RETURN);
  }});
  EXPECT_EQ(tipDialog("Tips", dir.c_str(), 2), 3);
}

TEST_F(tipOfTheDay, iconsOfTheirOwnOrTheDefault)
{
  writeIcon("two.tga", 0xFF0000);
  writeIcon("default.tga", 0x0000FF);
  writeTips("tip1 s=One\ntip2 s=Two\ntip2Icn i=two.tga\ntip3 s=Three\ndefaultIcn i=default.tga\n");
  std::vector<tipSeen> seen;
  EXPECT_EQ(runTips(dir, 2, 1, &seen), 4);
  EXPECT_EQ(seen[0].iconWidth, 8);
  EXPECT_EQ(seen[0].iconColour, 0xFF0000u);
  EXPECT_EQ(seen[1].iconWidth, 8);
  EXPECT_EQ(seen[1].iconColour, 0x0000FFu);
  // Without a default icon the picture shows nothing.
  writeTips("tip1 s=One\n");
  seen.clear();
  EXPECT_EQ(runTips(dir, 1, 0, &seen), 2);
  EXPECT_EQ(seen[0].iconWidth, 0);
}

// "<key>Transp" names the icon's background colour, drawn transparent; a
// value that is no colour changes nothing.
TEST_F(tipOfTheDay, iconBackgroundColourBecomesTransparent)
{
  struct {
    const char *transp;
    uint32_t colour;
  } cases[] = {{"defaultIcnTransp s= 0xFF00FF\n", RASTER_TRANSPARENT},
               {"defaultIcnTransp s= 16711935\n", RASTER_TRANSPARENT},
               {"defaultIcnTransp s= 0x00FF00\n", 0xFF00FFu},
               {"defaultIcnTransp s= magenta\n", 0xFF00FFu},
               {"", 0xFF00FFu}};
  writeIcon("tip.tga", 0xFF00FF);
  for (auto &c : cases) {
    writeTips(std::string("tip1 s=One\ndefaultIcn i=tip.tga\n") + c.transp);
    std::vector<tipSeen> seen;
    EXPECT_EQ(runTips(dir, 1, 0, &seen), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].iconColour, c.colour) << c.transp;
  }
}

TEST_F(tipOfTheDay, resizingKeepsTheButtonsAtTheCorner)
{
  writeTips("tip1 s=One\n");
  graphObjDef ok, next, check, text;
  uikitIdleSteps({[&] { harnessUserResize(stddlgTop()->windowKey, 500, 300); },
                  [&] {
                    dialogDef *top = stddlgTop();
                    ok = *stddlgFind(top, GO_BUTTON, "Ok");
                    next = *stddlgFind(top, GO_BUTTON, "Next Tip");
                    check = *stddlgNth(top, GO_RADIO, 0);
                    text = *stddlgNth(top, GO_TEXT_BLOCK, 0);
                    stddlgClickButton("Ok");
                  }});
  EXPECT_EQ(tipDialog("Tips", dir.c_str(), 1), 2);
  EXPECT_EQ(ok.left, 420);
  EXPECT_EQ(ok.top, 270);
  EXPECT_EQ(next.left, 340);
  EXPECT_EQ(next.top, 270);
  EXPECT_EQ(check.left, 5);
  EXPECT_EQ(check.top, 240);
  EXPECT_EQ(text.width, 435);
  EXPECT_EQ(text.height, 100);
}

TEST_F(tipOfTheDay, golden)
{
  writeIcon("bulb.tga", 0xFFCC00);
  writeTips("tip1 s=Hold Ctrl while dragging a vertex to move it along the view's axis only.\n"
            "defaultIcn i=bulb.tga\n");
  uikitIdleSteps({[&] {
    stddlgExpectGolden(stddlgTop()->windowKey, "tip.ppm");
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(tipDialog("Tip of the Day", dir.c_str(), 1), 2);
}

}  // namespace
