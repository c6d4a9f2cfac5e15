// Text inputs, integer and float spinners, and sliders.
#include "input.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw.h"
#include "services.h"
#include "wingraph.h"
#include "zvmem.h"

// ---- module state ----

static int spinAnchor = -1;  // pointer y of the press on a spinner button, -1 for none
static int32_t spinStartInt; // the value at that press
static float spinStartFloat;
static int sliderDrag;       // 1 while a slider's pointer is dragged

void inputReset()
{
  spinAnchor = -1;
  spinStartInt = 0;
  spinStartFloat = 0;
  sliderDrag = 0;
}

// ---- the shared editing model ----

// The buffer, cursor and scroll of a text input or a spinner.
struct lineEditDef {
  char *text;
  int size;        // buffer bytes, terminator included
  int32_t *scroll; // first visible character
  int32_t *cursor; // 0..length; negative hides it
  int visible;     // characters the widget shows, at least 1
};

static int charCell() { return charWidth > 0 ? charWidth : 1; }

static lineEditDef lineEditOf(graphObjDef *w)
{
  lineEditDef e;
  switch (w->type) {
  case GO_INT_SPIN:
    e = {w->intSpin.text, GO_SPIN_CHARS, &w->intSpin.scroll, &w->intSpin.cursor, 0};
    break;
  case GO_FLOAT_SPIN:
    e = {w->floatSpin.text, GO_SPIN_CHARS, &w->floatSpin.scroll, &w->floatSpin.cursor, 0};
    break;
  default:
    e = {w->input.text, GO_INPUT_CHARS, &w->input.scroll, &w->input.cursor, 0};
    break;
  }
  // A record filled by hand may lack its terminator: the last byte is it.
  e.text[e.size - 1] = 0;
  e.visible = w->width / charCell();
  if (e.visible < 1)
    e.visible = 1;
  return e;
}

static uint8_t editableOf(const graphObjDef *w)
{
  switch (w->type) {
  case GO_INT_SPIN: return w->intSpin.editable;
  case GO_FLOAT_SPIN: return w->floatSpin.editable;
  default: return w->input.editable;
  }
}

static int clampInt(int64_t v, int64_t lo, int64_t hi) { return (int)(v < lo ? lo : v > hi ? hi : v); }

// What an editing key did.
enum { EDIT_NONE, EDIT_MOVED, EDIT_CHANGED };

// The cursor under window x: characters from the text's left edge, plus the
// scroll, within 0..length.
static void placeCursor(lineEditDef *e, const graphObjDef *w, int x)
{
  int len = (int)strlen(e->text);
  int64_t col = ((int64_t)x - w->left - 3) / charCell() + (*e->scroll > 0 ? *e->scroll : 0);
  *e->cursor = clampInt(col, 0, len);
}

// Backspace, the cursor keys, home, end, delete, and typed characters
// (graphObjTypedChar) inserted at the cursor.  The view scrolls by half its width whenever the
// cursor would leave it.
static int lineEditKey(lineEditDef *e, int key)
{
  int len = (int)strlen(e->text);
  int cur = clampInt(*e->cursor, 0, len);
  int sc = clampInt(*e->scroll, 0, len);  // a view starting past the text shows nothing
  int v = e->visible, half = (v - 1) / 2;
  int result = EDIT_MOVED;
  switch (key) {
  case ZVKEY_BACKSPACE:
    if (cur == 0)
      return EDIT_NONE;
    memmove(e->text + cur - 1, e->text + cur, (size_t)(len - cur + 1));
    cur--;
    if (sc >= cur)
      sc = sc - half > 0 ? sc - half : 0;
    result = EDIT_CHANGED;
    break;
  case ZVKEY_RIGHT:
    cur = cur < len ? cur + 1 : len;
    if (cur - sc > v - 1)
      sc += half;
    break;
  case ZVKEY_LEFT:
    cur = cur > 0 ? cur - 1 : 0;
    if (sc >= cur)
      sc = sc - half > 0 ? sc - half : 0;
    break;
  case ZVKEY_HOME:
    cur = sc = 0;
    break;
  case ZVKEY_END:
    cur = len;
    if (len - sc > v - 1)
      sc = len - half > 0 ? len - half : 0;
    break;
  case ZVKEY_DELETE:
    if (cur == len)
      return EDIT_NONE;
    memmove(e->text + cur, e->text + cur + 1, (size_t)(len - cur));
    result = EDIT_CHANGED;
    break;
  default:
    // Codes of 256 and above and the control characters are keys, not
    // text; a full buffer takes no more.
    if (!graphObjTypedChar(key) || len >= e->size - 1)
      return EDIT_NONE;
    memmove(e->text + cur + 1, e->text + cur, (size_t)(len - cur + 1));
    e->text[cur++] = (char)key;
    if (cur - sc > v - 1)
      sc += half;
    result = EDIT_CHANGED;
    break;
  }
  *e->cursor = cur;
  *e->scroll = sc;
  return result;
}

// Each character of the clipboard handed to the widget's handler as if typed.
static void pasteAsTyped(int x, int y, graphObjDef *w, graphObjEventFn handler)
{
  char *clip = getClipboardText();
  if (!clip)
    return;
  for (const unsigned char *p = (const unsigned char *)clip; *p; p++)
    handler(ZVEV_KEY, x, y, *p, w);
  memFree(clip);
}

// Steps 1 to 3 of the field painter: grey, the white writing area up to
// `right` when editable, the sunken frame.
static void paintEditField(graphObjDef *w, const lineEditDef *e, int right)
{
  if (*e->scroll < 0)
    *e->scroll = 0;
  int l = w->left, t = w->top, b = w->top + w->height;
  goFill(GO_FACE, l, t, l + w->width, b);
  if (editableOf(w))
    goFill(GO_WHITE, l + 2, t + 2, right - 2, b - 2);
  drawDownBox(l, t, w->width, w->height);
}

// The text from the first visible character and the cursor, clipped to the
// inside of the frame.
static void paintEditText(graphObjDef *w, const lineEditDef *e)
{
  int l = w->left, t = w->top, r = l + w->width, b = t + w->height;
  int len = (int)strlen(e->text);
  setColor(GO_BLACK);
  setClipRect(l + 2, t + 2, r - 2, b - 2);
  if (*e->scroll < len)
    drawString(e->text + *e->scroll, l + 3, t + (w->height + lineHeight) / 2);
  if (editableOf(w) && *e->cursor >= 0 && w->focus == 1) {
    if (*e->cursor > len)
      *e->cursor = len;
    int x = clampInt((int64_t)l + ((int64_t)*e->cursor - *e->scroll) * charCell() + 3, -1, r);
    drawLine(x, t + 3, x, b - 3);
  }
  setClipRect(0, 0, 0, 0);
}

// ---- text input ----

void inputPaint(graphObjDef *w)
{
  lineEditDef e = lineEditOf(w);
  paintEditField(w, &e, w->left + w->width);
  paintEditText(w, &e);
}

int inputEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  if (!w->input.editable)
    return 1;
  lineEditDef e = lineEditOf(w);
  if (kind == ZVEV_LEFT_DOWN) {
    placeCursor(&e, w, x);
    graphObjDraw(w);
    return 1;
  }
  if (kind != ZVEV_KEY)
    return 1;
  if (key == ZVKEY_RETURN)
    return graphObjCall(w->input.enterFn, w);
  if (key == ZVKEY_PASTE) {
    pasteAsTyped(x, y, w, inputEvent);
    return 1;
  }
  int did = lineEditKey(&e, key);
  if (did == EDIT_CHANGED)
    graphObjCall(w->input.changeFn, w);
  if (did != EDIT_NONE)
    graphObjDraw(w);
  return 1;
}

// ---- spinners ----

// The float spinner's step, a step of 0 or less (or not a number) replaced
// by 0.1 in the record.
static float spinStep(graphObjDef *w)
{
  if (!(w->floatSpin.step > 0))
    w->floatSpin.step = 0.1f;
  return w->floatSpin.step;
}

float floatSpinnerSnap(graphObjDef *w)
{
  goFloatSpinDef *s = &w->floatSpin;
  spinStep(w);
  float value = s->value == s->value ? s->value : 0.0f;
  // Whole steps in double: a value far beyond the steps an int holds still
  // rounds without overflow.
  double n = floor((double)(fabsf(value) / s->step) + 0.5);
  if (value < 0)
    n = -n;
  float v = (float)(s->step * n) + 0.0f;  // + 0: a negative value rounding to zero shows "0"
  if ((s->bounds & 1) && v > s->max)
    v = s->max;
  if ((s->bounds & 2) && v < s->min)
    v = s->min;
  return v;
}

static void spinPrint(graphObjDef *w)
{
  if (w->type == GO_INT_SPIN)
    snprintf(w->intSpin.text, sizeof w->intSpin.text, "%d", w->intSpin.value);
  else
    snprintf(w->floatSpin.text, sizeof w->floatSpin.text, "%g", w->floatSpin.value);
}

// The value brought into range for a reformatting paint: an integer clamped
// to max, then min; a float snapped.
static void spinReformat(graphObjDef *w)
{
  if (w->type == GO_INT_SPIN) {
    goIntSpinDef *s = &w->intSpin;
    s->reformat = 0;
    if ((s->bounds & 1) && s->value > s->max)
      s->value = s->max;
    if ((s->bounds & 2) && s->value < s->min)
      s->value = s->min;
  } else {
    w->floatSpin.reformat = 0;
    w->floatSpin.value = floatSpinnerSnap(w);
  }
  spinPrint(w);
}

// The button column: its left edge and the height of each button.
static int spinButtons(const graphObjDef *w, int *c)
{
  *c = (w->height - 4) / 2;
  return w->left + w->width - SPIN_BUTTONS_WIDTH;
}

// A 7 x 4 black arrow with its box's top-left corner at (x, y).
static void drawSpinArrow(int x, int y, int up)
{
  setColor(GO_BLACK);
  for (int row = 0; row < 4; row++) {
    int half = up ? row : 3 - row;
    drawLine(x + 3 - half, y + row, x + 3 + half, y + row);
  }
}

void spinnerPaint(graphObjDef *w)
{
  lineEditDef e = lineEditOf(w);
  int c, bx = spinButtons(w, &c), t = w->top;
  paintEditField(w, &e, bx);
  drawUpBox(bx, t + 1, 9, c);
  drawSpinArrow(bx + 1, t + (c - 4) / 2 + 1, 1);
  drawUpBox(bx, t + c + 2, 9, c);
  drawSpinArrow(bx + 1, t + c + (c - 4) / 2 + 2, 0);
  int reformat = w->type == GO_INT_SPIN ? w->intSpin.reformat : w->floatSpin.reformat;
  if (reformat)
    spinReformat(w);
  paintEditText(w, &e);
}

// 1 for the up button under (x, y), -1 for the down button, 0 for neither.
static int spinButtonAt(const graphObjDef *w, int x, int y)
{
  int c, bx = spinButtons(w, &c), t = w->top;
  if (!(bx < x && x < w->left + w->width - 2))
    return 0;
  if (t + 1 < y && y < t + 1 + c)
    return 1;
  if (t + c + 2 < y && y < t + 2 * c + 2)
    return -1;
  return 0;
}

static int32_t saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// A button press: one unit (integer) or one step (float) towards the button,
// unless the value already sits at the bound on that side.  Only a step up
// is snapped.
static void spinButtonStep(graphObjDef *w, int dir)
{
  if (w->type == GO_INT_SPIN) {
    goIntSpinDef *s = &w->intSpin;
    if (dir > 0 && (!(s->bounds & 1) || s->value < s->max))
      s->value = saturate((int64_t)s->value + 1);
    else if (dir < 0 && (!(s->bounds & 2) || s->value > s->min))
      s->value = saturate((int64_t)s->value - 1);
    return;
  }
  goFloatSpinDef *s = &w->floatSpin;
  float step = spinStep(w);
  if (dir > 0 && (!(s->bounds & 1) || s->value < s->max)) {
    s->value += step;
    s->value = floatSpinnerSnap(w);
  } else if (dir < 0 && (!(s->bounds & 2) || s->value > s->min)) {
    s->value -= step;
  }
}

// The up, down, page up and page down keys; 1 when the value changed.
static int spinKeyStep(graphObjDef *w, int key)
{
  bool up = key == ZVKEY_UP || key == ZVKEY_PAGE_UP;
  bool page = key == ZVKEY_PAGE_UP || key == ZVKEY_PAGE_DOWN;
  if (w->type == GO_INT_SPIN) {
    goIntSpinDef *s = &w->intSpin;
    bool bounded = up ? (s->bounds & 1) : (s->bounds & 2);
    int32_t limit = up ? s->max : s->min;
    if (bounded && (up ? s->value >= limit : s->value <= limit))
      return 0;
    int64_t v = (int64_t)s->value + (up ? 1 : -1) * (page ? 5 : 1);
    if (bounded && (up ? v > limit : v < limit))
      v = limit;
    s->value = saturate(v);
    return 1;
  }
  goFloatSpinDef *s = &w->floatSpin;
  float step = spinStep(w);
  if (page) {
    bool bounded = up ? (s->bounds & 1) : (s->bounds & 2);
    if (bounded && (up ? s->value >= s->max : s->value <= s->min))
      return 0;
    s->value += (up ? 10 : -10) * step;
    s->value = floatSpinnerSnap(w);
    return 1;
  }
  if (up) {
    if ((s->bounds & 1) && s->max <= s->value + step)
      return 0;
    s->value += step;
    return 1;
  }
  if ((s->bounds & 2) && !(s->value - step > s->min))
    return 0;
  s->value -= step;
  return 1;
}

// A drag from a button: the value at the press moved by the distance the
// pointer went up, one unit per three pixels (integer) or one step per pixel
// (float, snapped).  1 when the value changed.
static int spinDrag(graphObjDef *w, int y)
{
  int64_t up = (int64_t)spinAnchor - y;
  if (w->type == GO_INT_SPIN) {
    goIntSpinDef *s = &w->intSpin;
    int64_t v = (int64_t)spinStartInt + up / 3;
    if ((s->bounds & 2) && v < s->min)
      v = s->min;
    if ((s->bounds & 1) && v > s->max)
      v = s->max;
    int32_t old = s->value;
    s->value = saturate(v);
    return s->value != old;
  }
  goFloatSpinDef *s = &w->floatSpin;
  float old = s->value;
  s->value = spinStartFloat + (float)up * spinStep(w);
  s->value = floatSpinnerSnap(w);
  return s->value != old;
}

// Enter commits the text as leaving the field does, and the field keeps
// the focus unless the callback ended the loop.
static int spinEnter(graphObjDef *w)
{
  uint8_t had = w->focus;
  w->focus = 1;
  int result = graphObjCommit(w);
  if (had && result) {
    w->focus = 1;
    graphObjDraw(w);
  }
  return result;
}

// The characters of a decimal number, its exponent ("1e30", "%g"'s
// "1e+30") included: a character the field let fall would change the value
// typed ("1e30" read as 130).  An integer spinner reads the same text.
static bool spinAccepts(int key)
{
  return (key >= '0' && key <= '9') || key == '-' || key == '+' || key == '.' || key == 'e' || key == 'E';
}

static int spinKey(int x, int y, int key, graphObjDef *w)
{
  switch (key) {
  case ZVKEY_RETURN: return spinEnter(w);
  case ZVKEY_PASTE: pasteAsTyped(x, y, w, spinnerEvent); return 1;
  case ZVKEY_UP:
  case ZVKEY_DOWN:
  case ZVKEY_PAGE_UP:
  case ZVKEY_PAGE_DOWN:
    if (!spinKeyStep(w, key))
      return 1;
    spinPrint(w);
    graphObjDraw(w);
    return graphObjCall(w->type == GO_INT_SPIN ? w->intSpin.callback : w->floatSpin.callback, w);
  default:
    break;
  }
  if (key < 256 && key != ZVKEY_BACKSPACE && !spinAccepts(key))
    return 1;
  lineEditDef e = lineEditOf(w);
  if (lineEditKey(&e, key) != EDIT_NONE)
    graphObjDraw(w);
  return 1;
}

int spinnerEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  if (!editableOf(w))
    return 1;
  graphObjCallbackFn callback = w->type == GO_INT_SPIN ? w->intSpin.callback : w->floatSpin.callback;
  switch (kind) {
  case ZVEV_LEFT_DOWN: {
    int dir = spinButtonAt(w, x, y);
    if (!dir) {
      lineEditDef e = lineEditOf(w);
      placeCursor(&e, w, x);
      graphObjDraw(w);
      return 1;
    }
    spinAnchor = y;
    if (w->type == GO_INT_SPIN)
      spinStartInt = w->intSpin.value;
    else
      spinStartFloat = w->floatSpin.value;
    spinButtonStep(w, dir);
    spinPrint(w);
    graphObjDraw(w);
    int c, bx = spinButtons(w, &c);
    graphObjPaintBegin(w);
    drawDownBox(bx, dir > 0 ? w->top + 1 : w->top + c + 2, 9, c);
    graphObjPaintEnd(w);
    return graphObjCall(callback, w);
  }
  case ZVEV_LEFT_UP:
    spinAnchor = -1;
    graphObjDraw(w);
    return 1;
  case ZVEV_DRAG:
    if (spinAnchor < 0 || !spinDrag(w, y))
      return 1;
    spinPrint(w);
    graphObjDraw(w);
    return graphObjCall(callback, w);
  case ZVEV_KEY: return spinKey(x, y, key, w);
  default: return 1;
  }
}

// ---- slider ----

// A float pixel offset as an int, kept where int arithmetic stays sound.
static int pixelOffset(float f)
{
  if (!(f == f))
    return 0;
  return f < -(1 << 20) ? -(1 << 20) : f > (1 << 20) ? (1 << 20) : (int)f;
}

int sliderPointerX(const graphObjDef *w)
{
  const goSliderDef *s = &w->slider;
  int span = w->width - 6;
  // An empty range has nowhere to place the pointer but the left end.
  if (s->max == s->min || span <= 0)
    return w->left + 3;
  return w->left + 3 + pixelOffset(span * (s->value - s->min) / (s->max - s->min));
}

static void drawSliderLabel(float value, int x, int bottom, int align, int *left, int *right)
{
  char label[48];
  snprintf(label, sizeof label, "%g", value);
  int tw;
  stringExtent(label, &tw, NULL);
  int lx = align < 0 ? x : align > 0 ? x - tw : x - tw / 2;
  if (left && right && (lx - *left < 3 || lx + tw + 3 > *right))
    return;  // too close to the label before it or to the max label
  drawString(label, lx, bottom);
  if (left)
    *left = lx + tw;
}

void sliderPaint(graphObjDef *w)
{
  const goSliderDef *s = &w->slider;
  int l = w->left, x0 = l + 3, span = w->width - 6, b = w->top + w->height, ya = b - 4;
  goFill(GO_FACE, l, b - 9, l + w->width, b);
  setColor(GO_BLACK);
  drawLine(x0, ya, x0 + span, ya);
  drawLine(x0, ya - 3, x0, ya);
  drawLine(x0 + span, ya - 3, x0 + span, ya);
  char maxText[48];
  snprintf(maxText, sizeof maxText, "%g", s->max);
  int maxWidth;
  stringExtent(maxText, &maxWidth, NULL);
  int prevRight = l, maxLeft = l + w->width - maxWidth;
  drawSliderLabel(s->min, l, ya - 3, -1, &prevRight, NULL);
  drawString(maxText, maxLeft, ya - 3);
  // A slider narrower than one 20-pixel interval has no inner ticks.
  int n = span / 20;
  if (n >= 1) {
    float interval = (float)span / n;
    for (int i = 1; i < n; i++) {
      int tx = x0 + (int)(i * interval);
      drawLine(tx, ya - 3, tx, ya);
      drawSliderLabel(s->min + i * (s->max - s->min) / n, tx, ya - 3, 0, &prevRight, &maxLeft);
    }
  }
  int px = sliderPointerX(w);
  goFill(GO_FACE, px - 3, b - 9, px + 3, b);
  setColor(GO_BLACK);
  drawLine(px - 3, b, px + 3, b);
  drawLine(px + 3, b, px + 3, b - 6);
  drawLine(px + 3, b - 6, px, b - 9);
  setColor(GO_WHITE);
  drawLine(px, b - 9, px - 3, b - 6);
  drawLine(px - 3, b - 6, px - 3, b);
}

// The value under window x: min or max beyond the ends, else whole steps
// from min, within the range.
static float sliderValueAt(const graphObjDef *w, int x)
{
  const goSliderDef *s = &w->slider;
  int span = w->width - 6;
  if (span <= 0)
    return s->min;
  float v = s->min + (float)((int64_t)x - w->left - 3) * (s->max - s->min) / span;
  if (!(v > s->min))
    return s->min;
  if (v >= s->max)
    return s->max;
  if (s->step > 0)
    v = s->min + s->step * truncf((v - s->min) / s->step);
  return v < s->min ? s->min : v > s->max ? s->max : v;
}

int sliderEvent(int kind, int x, int y, int, graphObjDef *w)
{
  switch (kind) {
  case ZVEV_LEFT_DOWN: {
    int px = sliderPointerX(w), b = w->top + w->height;
    sliderDrag = px - 3 < x && x < px + 3 && b - 6 < y && y < b;
    return 1;
  }
  case ZVEV_DRAG:
    if (!sliderDrag)
      return 1;
    w->slider.value = sliderValueAt(w, x);
    graphObjDraw(w);
    return graphObjCall(w->slider.callback, w);
  case ZVEV_LEFT_UP:
    sliderDrag = 0;
    return 1;
  default:
    return 1;
  }
}
