// Text inputs, spinners and sliders: key sequences of each input kind with
// the scrolling of narrow fields, spinner bounds, page keys, snapping and
// drags, typing and committing through a dialog, and golden images of the
// fields and of slider rulers.
#include <limits.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "controlkit.h"
#include "services.h"

namespace {

class inputs : public controlTest {
 protected:
  int key = 0;
  // An open dialog for the widgets under test to paint into.
  void openPlain() { key = uikitOpen(&dlg, "inputs", 300, 200); }
};

std::vector<int> typed(const char *s)
{
  std::vector<int> keys;
  for (; *s; s++)
    keys.push_back((unsigned char)*s);
  return keys;
}

int changes;
int countChange(graphObjDef *) { return ++changes, 1; }

TEST_F(inputs, textInputKeySequences)
{
  openPlain();
  std::string full(GO_INPUT_CHARS - 1, 'a');
  struct {
    const char *name;
    int width;
    std::string text;
    int cursor, scroll;
    std::vector<int> keys;
    std::string wantText;
    int wantCursor, wantScroll, wantChanges;
  } cases[] = {
      // 70 pixels show v = 10 characters; the view moves by (v - 1) / 2 = 4.
      {"nine characters fit", 70, "", 0, 0, typed("abcdefghi"), "abcdefghi", 9, 0, 9},
      {"the tenth scrolls by four", 70, "", 0, 0, typed("abcdefghij"), "abcdefghij", 10, 4, 10},
      {"right past the view", 70, "abcdefghijklmno", 9, 0, {ZVKEY_RIGHT}, "abcdefghijklmno", 10, 4, 0},
      {"right stops at the end", 70, "abc", 3, 0, {ZVKEY_RIGHT, ZVKEY_RIGHT}, "abc", 3, 0, 0},
      {"left onto the view's edge", 70, "abcdefghijklmno", 5, 5, {ZVKEY_LEFT}, "abcdefghijklmno", 4, 1, 0},
      {"backspace onto the edge", 70, "abcdefghijklmno", 9, 8, {8}, "abcdefghjklmno", 8, 4, 1},
      {"backspace at the start", 70, "abc", 0, 0, {8}, "abc", 0, 0, 0},
      {"end shows the last characters", 70, "abcdefghijklmno", 0, 0, {ZVKEY_END}, "abcdefghijklmno", 15, 11, 0},
      {"home", 70, "abcdefghijklmno", 15, 11, {ZVKEY_HOME}, "abcdefghijklmno", 0, 0, 0},
      {"delete in the middle", 70, "abc", 1, 0, {ZVKEY_DELETE}, "ac", 1, 0, 1},
      {"delete at the end", 70, "abc", 3, 0, {ZVKEY_DELETE}, "abc", 3, 0, 0},
      {"insert in the middle", 70, "ac", 1, 0, typed("b"), "abc", 2, 0, 1},
      {"a cursor past the text", 70, "abc", 40, 0, typed("x"), "abcx", 4, 0, 1},
      {"codes of 256 and above", 70, "abc", 1, 0, {ZVKEY_F1, ZVKEY_INSERT, ZVKEY_UP}, "abc", 1, 0, 0},
      // Ctrl+letters, Tab, Ctrl+Return, Escape's character and Ctrl+
      // Backspace's 127 are keys: they never become part of a name.
      {"control characters", 70, "abc", 1, 0, {1, 2, 9, 10, 26, 27, 31, 127}, "abc", 1, 0, 0},
      {"the characters around them", 70, "", 0, 0, {' ', 1, '~', 127, 0x80, 0xFF}, " ~\x80\xff", 4, 0, 4},
      {"a full buffer refuses", 70, full, 5, 0, typed("bc"), full, 5, 0, 0},
      {"a field narrower than a character", 4, "", 0, 0, typed("xyz"), "xyz", 3, 0, 3},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    graphObjDef w = uikitWidget(GO_INPUT, 10, 10, c.width, 22);
    w.window = &dlg.windowKey;
    w.focus = 1;
    w.input.editable = 1;
    w.input.changeFn = countChange;
    strcpy(w.input.text, c.text.c_str());
    w.input.cursor = c.cursor;
    w.input.scroll = c.scroll;
    changes = 0;
    for (int k : c.keys)
      EXPECT_EQ(graphObjEvent(ZVEV_KEY, 0, 0, k, &w), 1);
    EXPECT_EQ(w.input.text, c.wantText);
    EXPECT_EQ(w.input.cursor, c.wantCursor);
    EXPECT_EQ(w.input.scroll, c.wantScroll);
    EXPECT_EQ(changes, c.wantChanges);
  }
}

TEST_F(inputs, enterPasteAndReadOnly)
{
  openPlain();
  graphObjDef w = uikitWidget(GO_INPUT, 10, 10, 100, 22);
  w.window = &dlg.windowKey;
  w.input.editable = 1;
  w.input.enterFn = [](graphObjDef *) { return 0; };
  w.input.changeFn = countChange;
  changes = 0;
  strcpy(w.input.text, "ab");
  w.input.cursor = 1;
  EXPECT_EQ(graphObjEvent(ZVEV_KEY, 0, 0, ZVKEY_RETURN, &w), 0);
  EXPECT_STREQ(w.input.text, "ab");
  putClipboardText("xyz", 3);
  EXPECT_EQ(graphObjEvent(ZVEV_KEY, 0, 0, ZVKEY_PASTE, &w), 1);
  EXPECT_STREQ(w.input.text, "axyzb");
  EXPECT_EQ(w.input.cursor, 4);
  EXPECT_EQ(changes, 3);  // one change per pasted character
  // Read-only: clicks and keys change nothing.
  w.input.editable = 0;
  for (int kind : {ZVEV_LEFT_DOWN, ZVEV_KEY})
    EXPECT_EQ(graphObjEvent(kind, 15, 15, 'q', &w), 1);
  EXPECT_EQ(graphObjEvent(ZVEV_KEY, 0, 0, ZVKEY_RETURN, &w), 1);
  EXPECT_STREQ(w.input.text, "axyzb");
  EXPECT_EQ(w.input.cursor, 4);
}

TEST_F(inputs, typingClickingAndCommittingThroughTheDialog)
{
  graphObjDef name = uikitWidget(GO_INPUT, 10, 10, 100, 22), other = uikitWidget(GO_INPUT, 10, 40, 100, 22);
  name.input.editable = other.input.editable = 1;
  name.input.enterFn = countCall;
  strcpy(name.input.text, "world");
  dialogAddObj(&dlg, &name);
  dialogAddObj(&dlg, &other);
  openPlain();
  // A press places the cursor by whole characters from the text's left edge.
  harnessClick(key, 10 + 3 + 2 * charWidth + 1, 20);
  harnessDrain();
  EXPECT_EQ(dlg.focusObj, &name);
  EXPECT_EQ(name.input.cursor, 2);
  harnessType(key, "rl");
  harnessKey(key, ZVK_HOME);
  harnessType(key, "<");
  harnessKey(key, ZVK_RETURN);
  harnessDrain();
  EXPECT_STREQ(name.input.text, "<worlrld");
  EXPECT_EQ(controlCalls.count, 1);
  // The cursor shows in the focused field only.
  EXPECT_EQ(uikitPixel(key, 10 + 3 + charWidth, 13), 0x000000u);
  // Leaving the field commits it as Enter does.
  uikitClickObj(&other);
  harnessDrain();
  EXPECT_EQ(controlCalls.count, 2);
  EXPECT_EQ(name.focus, 0);
  EXPECT_EQ(uikitPixel(key, 10 + 3 + charWidth, 13), 0xFFFFFFu);
}

// Ctrl+A, meant to go home, types its character 1 after its key as every
// Ctrl+letter does; Escape types 27.  Through the window's translator, every
// Ctrl+letter the field has no use for and every control character leave
// the name as typed.  (Ctrl+H and Ctrl+M type Backspace's and Return's
// codes and act as those keys.)
TEST_F(inputs, controlKeysLeaveTheTextAsTyped)
{
  graphObjDef name = uikitWidget(GO_INPUT, 10, 10, 100, 22);
  name.input.editable = 1;
  name.input.changeFn = countChange;
  dialogAddObj(&dlg, &name);
  openPlain();
  uikitClickObj(&name);
  harnessType(key, "ood");
  harnessKey(key, 'A', 1);
  harnessType(key, "w");
  harnessDrain();
  EXPECT_STREQ(name.input.text, "wood");
  EXPECT_EQ(name.input.cursor, 1);
  putClipboardText("", 0);
  changes = 0;
  for (int letter = 'A'; letter <= 'Z'; letter++)
    if (letter != 'H' && letter != 'M')
      harnessKey(key, letter, 1);
  harnessType(key, "\x1b\x7f\t");
  harnessKey(key, ZVK_RETURN, 1);
  harnessKey(key, ZVK_BACK, 1);
  harnessDrain();
  EXPECT_STREQ(name.input.text, "wood");
  EXPECT_EQ(changes, 0);
}

// ---- spinners ----

// Either spinner record: editable, counting its callbacks, its text printed.
template <typename spinT, typename valueT>
void fillSpinner(spinT *s, valueT value, int bounds, valueT min, valueT max, const char *format)
{
  s->value = value;
  s->bounds = bounds;
  s->min = min;
  s->max = max;
  s->editable = 1;
  s->callback = countCall;
  snprintf(s->text, sizeof s->text, format, value);
}

graphObjDef intSpinner(int value, int bounds, int min, int max)
{
  graphObjDef w = uikitWidget(GO_INT_SPIN, 10, 10, 60, 22);
  fillSpinner(&w.intSpin, value, bounds, min, max, "%d");
  return w;
}

graphObjDef floatSpinner(float value, float step, int bounds, float min, float max)
{
  graphObjDef w = uikitWidget(GO_FLOAT_SPIN, 10, 10, 60, 22);
  fillSpinner(&w.floatSpin, value, bounds, min, max, "%g");
  w.floatSpin.step = step;
  return w;
}

// Presses in the middle of the spinner's up (dir 1) or down (dir -1) button.
void pressSpinButton(graphObjDef *w, int dir)
{
  int c = (w->height - 4) / 2, x = w->left + w->width - 6;
  int y = dir > 0 ? w->top + 1 + c / 2 : w->top + c + 2 + c / 2;
  graphObjEvent(ZVEV_LEFT_DOWN, x, y, 0, w);
  graphObjEvent(ZVEV_LEFT_UP, x, y, 0, w);
}

enum { UP_BUTTON = 1, DOWN_BUTTON = 2 };

void spinAction(graphObjDef *w, int action)
{
  if (action == UP_BUTTON || action == DOWN_BUTTON)
    pressSpinButton(w, action == UP_BUTTON ? 1 : -1);
  else
    graphObjEvent(ZVEV_KEY, 0, 0, action, w);
}

TEST_F(inputs, integerSpinnerBoundsAndPageKeys)
{
  openPlain();
  struct {
    const char *name;
    int value, bounds, action, want, calls;
  } cases[] = {
      {"up key at the max", 10, 3, ZVKEY_UP, 10, 0},
      {"up button at the max", 10, 3, UP_BUTTON, 10, 1},  // the button calls back all the same
      {"page up at the max", 10, 3, ZVKEY_PAGE_UP, 10, 0},
      {"page up stops at the max", 8, 3, ZVKEY_PAGE_UP, 10, 1},
      {"page down stops at the min", 3, 3, ZVKEY_PAGE_DOWN, 0, 1},
      {"down key at the min", 0, 3, ZVKEY_DOWN, 0, 0},
      {"down button at the min", 0, 3, DOWN_BUTTON, 0, 1},
      {"down key", 5, 3, ZVKEY_DOWN, 4, 1},
      {"without a min", 0, 1, ZVKEY_PAGE_DOWN, -5, 1},
      {"without bounds at the top of int", INT_MAX, 0, ZVKEY_UP, INT_MAX, 1},
      {"without bounds at the bottom of int", INT_MIN, 0, DOWN_BUTTON, INT_MIN, 1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    graphObjDef w = intSpinner(c.value, c.bounds, 0, 10);
    w.window = &dlg.windowKey;
    controlCalls.count = 0;
    spinAction(&w, c.action);
    EXPECT_EQ(w.intSpin.value, c.want);
    EXPECT_EQ(w.intSpin.text, std::to_string(c.want));
    EXPECT_EQ(controlCalls.count, c.calls);
  }
}

TEST_F(inputs, floatSpinnerSnapsToItsStep)
{
  openPlain();
  struct {
    float value, step;
    int bounds;
    float want;
  } snaps[] = {
      {0.3f, 0.25f, 0, 0.25f}, {-0.4f, 0.25f, 0, -0.5f}, {0.375f, 0.25f, 0, 0.5f},  // halves away from zero
      {-0.375f, 0.25f, 0, -0.5f}, {0.04f, 0, 0, 0.0f}, {0.26f, -1, 0, 0.3f},
      {7.0f, 0.5f, 3, 2.0f}, {-7.0f, 0.5f, 3, -1.0f}, {3e30f, 0.001f, 0, 3e30f},
  };
  for (auto &s : snaps) {
    graphObjDef w = floatSpinner(s.value, s.step, s.bounds, -1, 2);
    EXPECT_FLOAT_EQ(floatSpinnerSnap(&w), s.want) << s.value << " by " << s.step;
    if (!(s.step > 0)) {
      EXPECT_FLOAT_EQ(w.floatSpin.step, 0.1f);
    }
    EXPECT_EQ(w.floatSpin.value, s.value) << "snapping does not store";
  }
  // zero and what rounds to it are shown "0", never "-0"
  for (float zero : {0.0f, -0.0f, 0.01f, -0.01f}) {
    graphObjDef w = floatSpinner(zero, 0.5f, 0, -1, 2);
    EXPECT_FALSE(std::signbit(floatSpinnerSnap(&w))) << zero;
  }
  struct {
    const char *name;
    float value;
    int action;
    float want;
    int calls;
  } cases[] = {
      // step 0.25 within 0..1
      {"up key", 0.5f, ZVKEY_UP, 0.75f, 1},
      {"up key that would reach the max", 0.8f, ZVKEY_UP, 0.8f, 0},
      {"down key that would reach the min", 0.25f, ZVKEY_DOWN, 0.25f, 0},
      {"down key", 0.5f, ZVKEY_DOWN, 0.25f, 1},
      {"page up, snapped and bounded", 0.1f, ZVKEY_PAGE_UP, 1.0f, 1},
      {"page down at the min", 0.0f, ZVKEY_PAGE_DOWN, 0.0f, 0},
      {"up button snaps", 0.3f, UP_BUTTON, 0.5f, 1},
      {"down button does not", 0.3f, DOWN_BUTTON, 0.05f, 1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    graphObjDef w = floatSpinner(c.value, 0.25f, 3, 0, 1);
    w.window = &dlg.windowKey;
    controlCalls.count = 0;
    spinAction(&w, c.action);
    EXPECT_NEAR(w.floatSpin.value, c.want, 1e-6);
    EXPECT_EQ(controlCalls.count, c.calls);
  }
}

TEST_F(inputs, spinnerDragsTypingAndEnter)
{
  graphObjDef count = intSpinner(0, 0, 0, 0), size = floatSpinner(1, 0.5f, 0, 0, 0);
  size.top = 60;
  dialogAddObj(&dlg, &count);
  dialogAddObj(&dlg, &size);
  openPlain();
  // From the up button upwards by 30 pixels: one for the press, then the
  // press-time value raised by one every three pixels.
  int x = count.left + count.width - 6, y = count.top + 5;
  uikitDrag(key, x, y, x, y - 30, 6);
  harnessDrain();
  EXPECT_EQ(count.intSpin.value, 10);
  EXPECT_STREQ(count.intSpin.text, "10");
  int calls = controlCalls.count;
  // The press raises it to 11; 9 pixels down go 3 below the press value.
  uikitDrag(key, x, y, x, y + 9, 3);
  harnessDrain();
  EXPECT_EQ(count.intSpin.value, 7);
  // The float spinner moves a step a pixel, snapped; its down button drags too.
  x = size.left + size.width - 6;
  y = size.top + 15;
  uikitDrag(key, x, y, x, y - 4, 4);
  harnessDrain();
  EXPECT_FLOAT_EQ(size.floatSpin.value, 3.0f);
  EXPECT_GT(controlCalls.count, calls);
  // Typing takes the characters of a number (digits, signs, '.', 'e');
  // Enter parses, clamps, prints back and calls back, and the field keeps
  // the focus.
  count.intSpin.bounds = 1;
  count.intSpin.max = 50;
  uikitClickObj(&count);
  harnessKey(key, ZVK_END);
  harnessType(key, "x7.-");
  harnessDrain();
  EXPECT_STREQ(count.intSpin.text, "77.-");
  calls = controlCalls.count;
  harnessKey(key, ZVK_RETURN);
  harnessDrain();
  EXPECT_EQ(count.intSpin.value, 50);
  EXPECT_STREQ(count.intSpin.text, "50");
  EXPECT_EQ(controlCalls.count, calls + 1);
  EXPECT_EQ(count.focus, 1);
  EXPECT_EQ(dlg.focusObj, &count);
  putClipboardText("a-1b2.5", 7);
  uikitClickObj(&size);
  harnessKey(key, ZVK_END);
  harnessKey(key, 'V', 1);
  harnessDrain();
  EXPECT_STREQ(size.floatSpin.text, "3-12.5");
  EXPECT_EQ(count.intSpin.value, 50) << "leaving the field committed it again";
  EXPECT_EQ(count.focus, 0);
}

// A number typed into a spinner keeps every character it has: the value
// Enter reads is the one typed, an exponent included ("1e30" never becomes
// 130), and an integer spinner takes the whole part of what it reads.
TEST_F(inputs, spinnersReadTheNumberAsTyped)
{
  const struct {
    int isFloat;
    const char *typed;
    double value;
  } cases[] = {
      {1, "1e30", 1e30}, {1, "-2.5E-3", -2.5e-3}, {1, "1e+38", 1e38}, {0, "1e3", 1000}, {0, "2.5", 2}, {0, "+7", 7},
  };
  const int n = (int)(sizeof cases / sizeof cases[0]);
  graphObjDef w[n];
  for (int i = 0; i < n; i++) {
    w[i] = cases[i].isFloat ? floatSpinner(0, 0.001f, 0, 0, 0) : intSpinner(0, 0, 0, 0);
    w[i].top = 5 + 30 * i;
    dialogAddObj(&dlg, &w[i]);
  }
  openPlain();
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(cases[i].typed);
    uikitClickObj(&w[i]);
    harnessKey(key, ZVK_END);
    harnessKey(key, ZVK_BACK);
    harnessType(key, cases[i].typed);
    harnessDrain();
    EXPECT_STREQ(cases[i].typed, cases[i].isFloat ? w[i].floatSpin.text : w[i].intSpin.text);
    harnessKey(key, ZVK_RETURN);
    harnessDrain();
    if (cases[i].isFloat)
      EXPECT_EQ((float)cases[i].value, w[i].floatSpin.value);
    else
      EXPECT_EQ((int)cases[i].value, w[i].intSpin.value);
  }
}

TEST_F(inputs, goldenFields)
{
  graphObjDef text = uikitWidget(GO_INPUT, 5, 5, 120, 22), readOnly = text, narrow = text;
  text.input.editable = 1;
  strcpy(text.input.text, "Sphere01");
  text.input.cursor = 3;
  readOnly.top = 32;
  strcpy(readOnly.input.text, "read only");
  narrow.top = 59;
  narrow.width = 70;
  narrow.input.editable = 1;
  strcpy(narrow.input.text, "a long name that scrolls");
  narrow.input.scroll = 8;
  graphObjDef count = intSpinner(42, 3, 0, 100);
  count.left = 130;
  count.top = 5;
  count.intSpin.value = 420;
  count.intSpin.reformat = 1;  // the paint clamps it to 100
  graphObjDef size = floatSpinner(0.3f, 0.25f, 0, 0, 0);
  size.left = 130;
  size.top = 32;
  size.floatSpin.reformat = 1;
  graphObjDef fixed = intSpinner(7, 0, 0, 0);
  fixed.left = 130;
  fixed.top = 59;
  fixed.intSpin.editable = 0;
  for (graphObjDef *w : {&text, &readOnly, &narrow, &count, &size, &fixed})
    dialogAddObj(&dlg, w);
  key = uikitOpen(&dlg, "fields", 200, 90);
  dialogSetFocus(&dlg, &text);
  harnessDrain();
  controlsGolden(key, "fields.ppm", 0, 0, 200, 90);
  EXPECT_EQ(count.intSpin.value, 100);
  EXPECT_STREQ(count.intSpin.text, "100");
  EXPECT_STREQ(size.floatSpin.text, "0.25");
  EXPECT_EQ(count.intSpin.reformat, 0);
}

// ---- sliders ----

graphObjDef slider(int left, int top, int width, float min, float max, float step, float value)
{
  graphObjDef w = uikitWidget(GO_SLIDER, left, top, width, 30);
  w.slider.min = min;
  w.slider.max = max;
  w.slider.step = step;
  w.slider.value = value;
  w.slider.callback = countCall;
  return w;
}

TEST_F(inputs, goldenSliderTicksAndLabels)
{
  // 206 pixels: ten intervals of 20.  Labels of 0..1000 are too wide to
  // stand every 20 pixels, so every other one is left out.
  graphObjDef tens = slider(5, 5, 206, 0, 100, 1, 40), wide = slider(5, 40, 206, 0, 1000, 1, 1000);
  graphObjDef neg = slider(5, 75, 166, -1, 1, 0.1f, -0.5f);
  // Too narrow for an interval, exactly one, and an empty range.
  graphObjDef tiny = slider(215, 5, 20, 0, 5, 1, 3), one = slider(215, 40, 26, 0, 5, 1, 5);
  graphObjDef flat = slider(215, 75, 60, 2, 2, 1, 2);
  for (graphObjDef *w : {&tens, &wide, &neg, &tiny, &one, &flat})
    dialogAddObj(&dlg, w);
  key = uikitOpen(&dlg, "sliders", 280, 110);
  controlsGolden(key, "sliders.ppm", 0, 0, 280, 110);
  EXPECT_EQ(sliderPointerX(&tens), 5 + 3 + 80);
  EXPECT_EQ(sliderPointerX(&flat), 215 + 3);
}

TEST_F(inputs, sliderDragsInWholeStepsWithinItsRange)
{
  graphObjDef s = slider(10, 10, 206, 0, 100, 5, 0), flat = slider(10, 50, 60, 2, 2, 0, 2), thin = slider(100, 50, 4, 0, 1, 0, 0);
  for (graphObjDef *w : {&s, &flat, &thin})
    dialogAddObj(&dlg, w);
  key = uikitOpen(&dlg, "drag", 240, 90);
  int b = s.top + s.height;
  struct {
    int toX;
    float want;
  } drags[] = {
      {13 + 57, 25},   // 28.5 down to a whole step of 5
      {13 + 300, 100}, // past the end
      {13 - 50, 0},    // before the start
      {13 + 199, 95},  // 99.5: still below the max
  };
  int px = sliderPointerX(&s);
  for (auto &d : drags) {
    uikitDrag(key, px, b - 3, d.toX, b - 3);
    harnessDrain();
    EXPECT_FLOAT_EQ(s.slider.value, d.want) << d.toX;
    px = sliderPointerX(&s);
  }
  EXPECT_EQ(controlCalls.count, 4 * 4);  // every drag step calls back
  // A press beside the pointer drags nothing.
  uikitDrag(key, px + 10, b - 3, 13, b - 3);
  harnessDrain();
  EXPECT_FLOAT_EQ(s.slider.value, 95);
  // An empty range and a slider without span stay at their min.
  uikitDrag(key, sliderPointerX(&flat), flat.top + 27, 60, flat.top + 27);
  uikitDrag(key, sliderPointerX(&thin), thin.top + 27, 120, thin.top + 27);
  harnessDrain();
  EXPECT_FLOAT_EQ(flat.slider.value, 2);
  EXPECT_FLOAT_EQ(thin.slider.value, 0);
}

}  // namespace
