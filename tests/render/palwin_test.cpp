// The palette windows driven by injected events: selection by Tab and by
// swatch clicks, Add and Del at their edges, handle drags stopping short of
// the neighbours, the fields, presets, Cancel leaving the palette alone, the
// Level dialog's conversions, save and load through both windows, a failed
// save that keeps the old file, a one-key palette from a script, and golden
// images of both windows.
#include <dirent.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "backend.h"
#include "monopalette.h"
#include "palette.h"
#include "palwin.h"
#include "testkit.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

class PaletteWindowTest : public uiTest {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    uiTest::SetUp();
    uikitOpen(&dlg, "main", 320, 240);
    paletteWindowsInstall();
  }
  void TearDown() override
  {
    paletteWindowsReset();
    uiTest::TearDown();
  }
};

paletteWindowStateDef &S = paletteWindowState;
int windowKey() { return uikitKeyOf(&paletteWindowWidgets.ok); }

// Strip geometry: L = 8, T = 13, inner 512 x 84; swatches from y 67.
const int kL = 8, kT = 13, kSwatchY = 80, kTickY = 47;

void clickSwatch(int key) { harnessClick(windowKey(), paletteWindowSwatchX(key) + 15, kSwatchY); }

void pressTab()
{
  harnessKey(windowKey(), ZVK_TAB);
}

void setField(int i, int v)
{
  graphObjDef *f = &paletteWindowWidgets.fields[i];
  f->intSpin.value = v;
  f->intSpin.callback(f);
}

paletteDef *rgbPalette(std::initializer_list<paletteColorDef> keys)
{
  paletteDef *p = paletteNew();
  memFree(p->keys);
  p->count = (int)keys.size();
  p->keys = (paletteColorDef *)memCalloc(keys.size(), sizeof(paletteColorDef));
  int i = 0;
  for (const paletteColorDef &k : keys)
    p->keys[i++] = k;
  return p;
}

TEST_F(PaletteWindowTest, TwoKeysTabAddDelAndCancel)
{
  paletteDef *p = paletteNew();
  uikitIdleSteps({[] {
                    // Two keys: the position field is closed and Del does nothing.
                    EXPECT_EQ(S.count, 2);
                    EXPECT_EQ(paletteWindowWidgets.fields[3].intSpin.editable, 0);
                    uikitClickObj(&paletteWindowWidgets.del);
                  },
                  [] {
                    EXPECT_EQ(S.count, 2);
                    // Tab to the last key, round to the first and back.
                    uikitClickObj(&paletteWindowWidgets.view);
                    pressTab();
                  },
                  [] {
                    EXPECT_EQ(S.selected, 1);
                    pressTab();
                  },
                  [] {
                    EXPECT_EQ(S.selected, 0);
                    pressTab();
                  },
                  [] {
                    // Add on the last key: a key at 127 with the last key's
                    // colour just before it; the first key selected.
                    uikitClickObj(&paletteWindowWidgets.add);
                  },
                  [] {
                    ASSERT_EQ(S.count, 3);
                    EXPECT_EQ(S.keys[1].position, 127);
                    EXPECT_EQ(S.keys[1].value, 0xFFFFFF);
                    EXPECT_EQ(S.selected, 0);
                    // Add on the first key: after it, at 63, selected.
                    uikitClickObj(&paletteWindowWidgets.add);
                  },
                  [] {
                    ASSERT_EQ(S.count, 4);
                    EXPECT_EQ(S.keys[1].position, 63);
                    EXPECT_EQ(S.keys[1].value, 0);
                    EXPECT_EQ(S.selected, 1);
                    // An inner key: its position field is open between the neighbours.
                    EXPECT_EQ(paletteWindowWidgets.fields[3].intSpin.editable, 1);
                    EXPECT_EQ(paletteWindowWidgets.fields[3].intSpin.min, 1);
                    EXPECT_EQ(paletteWindowWidgets.fields[3].intSpin.max, 126);
                    setField(0, 0x12);  // red
                    EXPECT_EQ(S.keys[1].value, 0x120000);
                    uikitClickObj(&paletteWindowWidgets.del);
                  },
                  [] {
                    // Del keeps the number: now the key at 127.
                    EXPECT_EQ(S.count, 3);
                    EXPECT_EQ(S.selected, 1);
                    EXPECT_EQ(S.keys[1].position, 127);
                    uikitClickObj(&paletteWindowWidgets.cancel);
                  }});
  paletteEdit(p);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_EQ(p->count, 2);
  EXPECT_EQ(p->keys[0].colour, 0);
  EXPECT_EQ(p->keys[1].colour, 0xFFFFFF);
  EXPECT_EQ(p->keys[1].position, 255);
  paletteFree(p);
}

// Keys one position apart leave no room: Add refuses.  Ok keeps the edits.
TEST_F(PaletteWindowTest, AddNeedsRoomAndOkKeepsTheEdits)
{
  paletteDef *p = rgbPalette({{0x000000, 0}, {0x00FF00, 1}, {0xFFFFFF, 255}});
  uikitIdleSteps({[] {
                    uikitClickObj(&paletteWindowWidgets.add);  // between 0 and 1: refused
                  },
                  [] {
                    EXPECT_EQ(S.count, 3);
                    uikitClickObj(&paletteWindowWidgets.presets[1]);  // black to red
                  },
                  [] { uikitClickObj(&paletteWindowWidgets.ok); }});
  paletteEdit(p);
  ASSERT_EQ(p->count, 2);
  EXPECT_EQ(p->keys[1].colour, 0xFF0000);
  EXPECT_EQ(p->selected, 0);
  paletteFree(p);
}

// A handle dragged beyond a neighbour stops one position short of it.
TEST_F(PaletteWindowTest, HandleDragsStopShortOfTheNeighbours)
{
  paletteDef *p = rgbPalette({{0x000000, 0}, {0x808080, 100}, {0xFF0000, 200}, {0xFFFFFF, 255}});
  uikitIdleSteps({[] { uikitDrag(windowKey(), kL + 2 * 100, kTickY, 500, kTickY + 20); },
                  [] {
                    EXPECT_EQ(S.keys[1].position, 199);
                    EXPECT_EQ(S.dragKey, -1);
                    uikitDrag(windowKey(), kL + 2 * 199 - 1, kTickY, 0, kTickY);
                  },
                  [] {
                    EXPECT_EQ(S.keys[1].position, 1);
                    // A press beside the ticks drags nothing.
                    uikitDrag(windowKey(), kL + 2 * 200 + 3, kTickY, 300, kTickY);
                  },
                  [] {
                    EXPECT_EQ(S.keys[2].position, 200);
                    uikitClickObj(&paletteWindowWidgets.ok);
                  }});
  paletteEdit(p);
  EXPECT_EQ(p->keys[1].position, 1);
  EXPECT_EQ(p->keys[2].position, 200);
  paletteFree(p);
}

// A click on another swatch selects its key, the first one included.
TEST_F(PaletteWindowTest, SwatchClicksSelect)
{
  paletteDef *p = rgbPalette({{0x000000, 0}, {0x808080, 100}, {0xFFFFFF, 255}});
  uikitIdleSteps({[] { clickSwatch(1); },
                  [] {
                    EXPECT_EQ(S.selected, 1);
                    clickSwatch(2);
                  },
                  [] {
                    EXPECT_EQ(S.selected, 2);
                    clickSwatch(0);
                  },
                  [] {
                    EXPECT_EQ(S.selected, 0);
                    EXPECT_TRUE(uikitExpectGolden(windowKey(), "palette_rgb.ppm", 0, 0, 0, 0, "palwin"));
                    uikitClickObj(&paletteWindowWidgets.cancel);
                  }});
  paletteEdit(p);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  paletteFree(p);
}

// In the grey window a first click selects, a second asks the level.
TEST_F(PaletteWindowTest, GreyWindowAsksTheLevelOnASecondClick)
{
  monoPaletteDef *p = monoPaletteNew();
  uikitIdleSteps({[] { clickSwatch(1); },
                  [] {
                    EXPECT_EQ(S.selected, 1);
                    EXPECT_TRUE(uikitExpectGolden(windowKey(), "palette_grey.ppm", 0, 0, 0, 0, "palwin"));
                    clickSwatch(1);  // the Level dialog
                  },
                  [] {
                    snprintf(levelDialogWidgets.text.input.text, sizeof levelDialogWidgets.text.input.text, "77");
                    levelDialogWidgets.text.input.enterFn(&levelDialogWidgets.text);
                    uikitClickObj(&levelDialogWidgets.ok);
                  },
                  [] {
                    EXPECT_EQ(S.keys[1].value, 77);
                    uikitClickObj(&paletteWindowWidgets.presets[1]);  // white to black
                  },
                  [] {
                    EXPECT_EQ(S.keys[0].value, 255);
                    EXPECT_EQ(S.keys[1].value, 0);
                    uikitClickObj(&paletteWindowWidgets.ok);
                  }});
  monoPaletteEdit(p);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_EQ(p->count, 2);
  EXPECT_EQ(p->keys[0].level, 255);
  EXPECT_EQ(p->keys[1].level, 0);
  monoPaletteFree(p);
}

TEST_F(PaletteWindowTest, LevelDialogConversions)
{
  struct {
    const char *typed;
    int slider;  // or -1
    int cancel;
    int expected;
  } rows[] = {
      {"300", -1, 0, 255}, {"-5", -1, 0, 0}, {NULL, 500, 0, 127}, {"40", -1, 1, 128},
  };
  for (const auto &row : rows) {
    uikitIdleSteps({[&] {
      // Level 128 on entry: the slider at 501.
      EXPECT_EQ(levelDialogWidgets.slider.scrollBar.value, 501);
      if (row.typed) {
        snprintf(levelDialogWidgets.text.input.text, sizeof levelDialogWidgets.text.input.text, "%s", row.typed);
        levelDialogWidgets.text.input.enterFn(&levelDialogWidgets.text);
      } else {
        levelDialogWidgets.slider.scrollBar.value = row.slider;
        levelDialogWidgets.slider.scrollBar.callback(&levelDialogWidgets.slider);
      }
      uikitClickObj(row.cancel ? &levelDialogWidgets.cancel : &levelDialogWidgets.ok);
    }});
    EXPECT_EQ(levelDialog(128), row.expected) << (row.typed ? row.typed : "slider");
  }
}

std::function<void()> answerFile(const std::string &path)
{
  return [path] { stddlgChooseFile(path); };
}

TEST_F(PaletteWindowTest, SaveThenLoadGivesTheSameKeys)
{
  // The file selector may move the working folder: it goes back after.
  ASSERT_TRUE(testEnterTempDir("palwin", &dir, &oldCwd));
  std::string rgbFile = dir + "/a.pal", greyFile = dir + "/a.mpal", other = dir + "/other.pal";
  ASSERT_TRUE(testWriteFile(other, std::string("mpalobj \0\0\0\x08\0\0\0\x02\0\0\xff\xff", 20)));

  paletteDef *p = rgbPalette({{0x102030, 0}, {0x405060, 90}, {0x708090, 255}});
  uikitIdleSteps({[] { uikitClickObj(&paletteWindowWidgets.save); }, answerFile(rgbFile),
                  [] { uikitClickObj(&paletteWindowWidgets.presets[0]); },
                  [] {
                    EXPECT_EQ(S.count, 2);
                    uikitClickObj(&paletteWindowWidgets.load);
                  },
                  answerFile(other),  // another kind: nothing changes
                  [] {
                    EXPECT_EQ(S.count, 2);
                    uikitClickObj(&paletteWindowWidgets.load);
                  },
                  answerFile(rgbFile), [] { uikitClickObj(&paletteWindowWidgets.ok); }});
  paletteEdit(p);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_EQ(p->count, 3);
  EXPECT_EQ(p->keys[1].colour, 0x405060);
  EXPECT_EQ(p->keys[1].position, 90);
  paletteFree(p);

  monoPaletteDef *m = monoPaletteNew();
  m->keys[0].level = 30;
  uikitIdleSteps({[] { uikitClickObj(&paletteWindowWidgets.save); }, answerFile(greyFile),
                  [] { uikitClickObj(&paletteWindowWidgets.presets[1]); },
                  [] { uikitClickObj(&paletteWindowWidgets.load); }, answerFile(greyFile),
                  [] { uikitClickObj(&paletteWindowWidgets.ok); }});
  monoPaletteEdit(m);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_EQ(m->count, 2);
  EXPECT_EQ(m->keys[0].level, 30);
  EXPECT_EQ(m->keys[1].level, 255);
  monoPaletteFree(m);
  EXPECT_EQ(chdir(oldCwd.c_str()), 0);
}

// A save that fails part way (here a file size limit of 20 bytes, under a
// 40-byte palette) leaves the file that was there as it was, in both windows,
// and no stray file beside it.
TEST_F(PaletteWindowTest, AFailedSaveKeepsTheOldFile)
{
  ASSERT_TRUE(testEnterTempDir("palwinfail", &dir, &oldCwd));
  const std::string old(40, 'x');
  for (int mono = 0; mono < 2; mono++) {
    std::string file = dir + (mono ? "/old.mpal" : "/old.pal");
    ASSERT_TRUE(testWriteFile(file, old));
    uikitIdleSteps({[] { uikitClickObj(&paletteWindowWidgets.save); }, answerFile(file),
                    [] { uikitClickObj(&paletteWindowWidgets.ok); }});
    testWithFileSizeLimit(10, [&] {
      if (mono) {
        monoPaletteDef *m = monoPaletteNew();
        m->keys[0].level = 30;
        monoPaletteEdit(m);
        monoPaletteFree(m);
      } else {
        paletteDef *p = rgbPalette({{0x102030, 0}, {0x405060, 90}, {0x708090, 255}});
        paletteEdit(p);
        paletteFree(p);
      }
      return 0;
    });
    EXPECT_EQ(uikitIdleStepsLeft(), 0);
    EXPECT_EQ(testReadFile(file), old) << file;
  }
  // Nothing but the two palettes is left in the folder.
  DIR *d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int entries = 0;
  while (dirent *e = readdir(d))
    entries += strcmp(e->d_name, ".") && strcmp(e->d_name, "..");
  closedir(d);
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(chdir(oldCwd.c_str()), 0);
}

// A script can make a palette of one key: the window lays it out without
// dividing by zero and Add and Del leave it alone.
TEST_F(PaletteWindowTest, OneKeyPaletteFromAScript)
{
  paletteDef *p = rgbPalette({{0x123456, 0}});
  uikitIdleSteps({[] {
                    EXPECT_EQ(paletteWindowSwatchX(0), kL);
                    uikitClickObj(&paletteWindowWidgets.add);
                  },
                  [] { uikitClickObj(&paletteWindowWidgets.del); },
                  [] {
                    uikitClickObj(&paletteWindowWidgets.view);
                    pressTab();
                  },
                  [] {
                    EXPECT_EQ(S.count, 1);
                    uikitClickObj(&paletteWindowWidgets.ok);
                  }});
  paletteEdit(p);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_EQ(p->count, 1);
  EXPECT_EQ(p->keys[0].colour, 0x123456);
  paletteFree(p);
  (void)kT;
}

}  // namespace
