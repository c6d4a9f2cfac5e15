// The key map of the window procedure, driven through real key events: every
// row gives the kind-3 codes a library window and the blit window receive,
// in order (library code first, then the character the key types).
#include <vector>

#include "harness.h"

namespace {

// Feeds a table of keys to two windows and compares the recorded key events with the expected
// lists. For a row, codesFor clears the shared harness record, sends the key, drains the queue and
// returns the codes that are left; the first test calls it once per window. The other tests check
// the pointer position stored in key events and the way back, from library codes to keys held
// down, through keyPressed.
struct keyRowDef {
  const char *name;
  int vkey;
  // Nonzero sends the key with Ctrl held and makes codesFor drop the Ctrl key's own event.
  int ctrl;
  // An empty list here or in blit means that the key must give no kind-3 event at all.
  std::vector<int> library;
  std::vector<int> blit;
};

// Some codes can be worked out: F5 is 0xFF80 + 4 = 0xFF84; Ctrl+Q in a library window is 0xFE00 +
// 0x51 ('Q') = 0xFE51, and its character is 0x51 - 0x40 = 17. The lists differ where the blit
// window gets less, as for Ctrl+S, which gives it 19 without 0xFF0A. The plain letter rows check
// that no shortcut fires without Ctrl.
const keyRowDef keyRows[] = {
    {"Right", ZVK_RIGHT, 0, {0xFF00}, {0xFF00}},
    {"Left", ZVK_LEFT, 0, {0xFF01}, {0xFF01}},
    {"Up", ZVK_UP, 0, {0xFF02}, {0xFF02}},
    {"Down", ZVK_DOWN, 0, {0xFF03}, {0xFF03}},
    {"PageUp", ZVK_PRIOR, 0, {0xFF04}, {0xFF04}},
    {"PageDown", ZVK_NEXT, 0, {0xFF05}, {0xFF05}},
    {"Home", ZVK_HOME, 0, {0xFF06}, {0xFF06}},
    {"End", ZVK_END, 0, {0xFF07}, {0xFF07}},
    {"Insert", ZVK_INSERT, 0, {0xFF08}, {0xFF08}},
    {"Delete", ZVK_DELETE, 0, {0xFF09}, {0xFF09}},
    {"CtrlSpace", ZVK_SPACE, 1, {0xFF0A, ' '}, {0xFF0A, ' '}},
    {"CtrlS", 'S', 1, {0xFF0A, 19}, {19}},
    {"CtrlC", 'C', 1, {0xFF20, 3}, {0xFF20, 3}},
    {"CtrlX", 'X', 1, {0xFF21, 24}, {0xFF21, 24}},
    {"CtrlV", 'V', 1, {0xFF22, 22}, {0xFF22, 22}},
    {"CtrlK", 'K', 1, {0xFF23, 11}, {0xFF23, 11}},
    {"CtrlL", 'L', 1, {0xFF24, 12}, {0xFF24, 12}},
    {"CtrlA", 'A', 1, {0xFF06, 1}, {0xFF06, 1}},
    {"CtrlE", 'E', 1, {0xFF07, 5}, {0xFF07, 5}},
    {"Escape", ZVK_ESCAPE, 0, {0xFF30, 27}, {0xFF30, 27}},
    {"CtrlEscape", ZVK_ESCAPE, 1, {0xFFFF, 27}, {0xFFFF, 27}},
    {"Shift", ZVK_SHIFT, 0, {0xFF40}, {}},
    {"LeftShift", ZVK_LSHIFT, 0, {0xFF40}, {0xFF40}},
    {"RightShift", ZVK_RSHIFT, 0, {0xFF41}, {0xFF41}},
    {"Ctrl", ZVK_CONTROL, 0, {0xFF45}, {}},
    {"LeftCtrl", ZVK_LCONTROL, 0, {0xFF45}, {0xFF45}},
    {"RightCtrl", ZVK_RCONTROL, 0, {0xFF46}, {0xFF46}},
    {"LeftAlt", ZVK_LMENU, 0, {0xFF4A}, {0xFF4A}},
    {"RightAlt", ZVK_RMENU, 0, {0xFF50}, {0xFF50}},
    {"F1", ZVK_F1, 0, {0xFF80}, {0xFF80}},
    {"F5", ZVK_F1 + 4, 0, {0xFF84}, {0xFF84}},
    {"F10", ZVK_F10, 0, {0xFF89}, {0xFF89}},
    {"CtrlF1", ZVK_F1, 1, {0xFF80}, {0xFF80}},
    {"CtrlDigit", '1', 1, {0xFE31}, {}},
    {"CtrlOtherLetter", 'Q', 1, {0xFE51, 17}, {17}},
    {"CtrlNumpad1", ZVK_NUMPAD0 + 1, 1, {0xFE61}, {}},
    {"F11", ZVK_F11, 0, {0xFF8A}, {0xFF8A}},
    {"F12", ZVK_F12, 0, {0xFF8B}, {0xFF8B}},
    {"CtrlF11", ZVK_F11, 1, {0xFF8A}, {0xFF8A}},
    {"CtrlF12", ZVK_F12, 1, {0xFF8B}, {0xFF8B}},
    {"PlainA", 'A', 0, {}, {}},
    {"PlainC", 'C', 0, {}, {}},
    {"PlainE", 'E', 0, {}, {}},
    {"PlainK", 'K', 0, {}, {}},
    {"PlainL", 'L', 0, {}, {}},
    {"PlainS", 'S', 0, {}, {}},
    {"PlainV", 'V', 0, {}, {}},
    {"PlainX", 'X', 0, {}, {}},
    {"PlainSpace", ZVK_SPACE, 0, {}, {}},
    {"PlainDigit", '5', 0, {}, {}},
    {"GenericAlt", ZVK_MENU, 0, {}, {}},
    {"Return", ZVK_RETURN, 0, {13}, {13}},
    {"Backspace", ZVK_BACK, 0, {8}, {8}},
    {"Tab", ZVK_TAB, 0, {9}, {9}},
};

// The kind-3 codes a window receives for one row; the Ctrl key's own event
// (left Ctrl, which both windows map) is left out.
std::vector<int> codesFor(int key, const keyRowDef &row)
{
  // Without this the events of the previous row or window would be counted again.
  harnessClearRecords();
  harnessKey(key, row.vkey, row.ctrl);
  harnessDrain();
  std::vector<int> codes;
  for (const harnessEventDef &e : harnessEventsOfKind(ZVEV_KEY)) {
    // The LeftCtrl row keeps its code, as its ctrl is 0 and the first condition already fails.
    if (row.ctrl && e.code == ZVKEY_CTRL && row.vkey != ZVK_LCONTROL)
      continue;
    // Both windows record into one list, so the key tells which of them got the event.
    EXPECT_EQ(e.key, key);
    codes.push_back(e.code);
  }
  return codes;
}

class keyMap : public platformTest {};

TEST_F(keyMap, everyRowOfTheTableInLibraryAndBlitWindows)
{
  int win = harnessOpenWindow("keys", 100, 100);
  openBlitWindow(2, 2, "blit", 64, 64, harnessOnEvent);
  int blit = blitWindowKey();
  ASSERT_NE(win, 0);
  ASSERT_NE(blit, 0);
  harnessDrain();
  for (const keyRowDef &row : keyRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codesFor(win, row), row.library);
    EXPECT_EQ(codesFor(blit, row), row.blit);
  }
}

TEST_F(keyMap, keyEventsCarryThePointerInClientCoordinates)
{
  int win = harnessOpenWindow("keys", 100, 100);
  // The pointer is placed first, since both key events below must report this position.
  harnessMouseMove(win, 30, 40);
  harnessKey(win, ZVK_HOME);
  harnessType(win, "a");
  harnessDrain();
  std::vector<harnessEventDef> keys = harnessEventsOfKind(ZVEV_KEY);
  // An assertion that stops the test, because the next lines index both entries.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].code, ZVKEY_HOME);
  EXPECT_EQ(keys[1].code, 'a');
  for (const harnessEventDef &e : keys) {
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 40);
  }
}

TEST_F(keyMap, keyPressedMapsLibraryCodesBackToKeys)
{
  int win = harnessOpenWindow("keys", 100, 100);
  // These keys stay down, so keyPressed sees all four held at once.
  harnessKeyDown(win, ZVK_RSHIFT);
  harnessKeyDown(win, ZVK_ESCAPE);
  harnessKeyDown(win, ZVK_F1 + 2);
  harnessKeyDown(win, ZVK_F12);
  harnessDrain();
  EXPECT_EQ(keyPressed(ZVKEY_SHIFT), 1);  // either Shift
  EXPECT_EQ(keyPressed(ZVKEY_RSHIFT), 1);
  // Ctrl is not held here: this code asks about the Escape key alone.
  EXPECT_EQ(keyPressed(ZVKEY_CTRL_ESCAPE), 1);
  EXPECT_EQ(keyPressed(ZVKEY_ESCAPE), 0);  // always 0
  EXPECT_EQ(keyPressed(ZVKEY_F1 + 2), 1);
  // F3 and F12 are down, so their neighbours F1 and F11 must read 0.
  EXPECT_EQ(keyPressed(ZVKEY_F1), 0);
  EXPECT_EQ(keyPressed(ZVKEY_F12), 1);
  EXPECT_EQ(keyPressed(ZVKEY_F12 - 1), 0);
  EXPECT_EQ(keyPressed(ZVKEY_CTRL), 0);
  EXPECT_EQ(keyPressed(ZVK_ESCAPE), 1);  // a plain virtual key
  harnessKeyUp(win, ZVK_ESCAPE);
  harnessDrain();
  EXPECT_EQ(keyPressed(ZVKEY_CTRL_ESCAPE), 0);
}

}  // namespace
