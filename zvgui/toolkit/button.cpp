// Push, toggle and radio buttons, radio groups and tool bars.
#include "button.h"

#include <string.h>

#include "draw.h"
#include "label.h"
#include "raster.h"
#include "wingraph.h"

// ---- push and toggle buttons ----

static void drawButtonLabel(const graphObjDef *w, int x, int y)
{
  // The white copy goes first, one pixel right and down, and the shadow copy over it gives the
  // engraved look; in the other order the white would cut into the readable text.
  if (w->button.disabled) {
    goDrawText(GO_WHITE, w->button.label, x + 1, y + 1);
    goDrawText(GO_SHADOW, w->button.label, x, y);
  } else {
    goDrawText(GO_BLACK, w->button.label, x, y);
  }
}

// Every paint starts by filling the whole face, so nothing of the former frame or label survives a
// change of state. Disabled wins over pressed. The pressed state changes only the frame; icon and
// label keep their places.
void buttonPaint(graphObjDef *w)
{
  int l = w->left, t = w->top, width = w->width, height = w->height;
  goFill(GO_FACE, l, t, l + width, t + height);
  if (w->button.disabled) {
    setColor(GO_SHADOW);
    drawEtchedBox(l, t, width, height);
  } else if (w->button.pressed) {
    drawDownBox2(l, t, width, height);
  } else {
    drawUpBox2(l, t, width, height);
  }
  int tw = 0, th = 0, iw, ih;
  if (w->button.label)
    stringExtent(w->button.label, &tw, &th);
  goRasterSize(w->button.icon, &iw, &ih);
  if (w->button.label && w->button.icon) {
    // Icon and label stand side by side only if both and a gap of 3 fit. With width 100, icon
    // width 16 and text width 40, 59 < 100 holds: the icon starts at l + 3 and the label at l +
    // 39, centred in the space right of the icon.
    if (iw + tw + 3 < width) {
      goDrawRaster(w->button.icon, l + 3, t + (height - ih) / 2 + 1);
      drawButtonLabel(w, l + (width + iw - tw + 3) / 2, t + (height + th) / 2);
    } else {
      goDrawRaster(w->button.icon, l + (width - iw) / 2 + 1, t + 3);
      // The y given to the text calls is the bottom edge of the text. With height 60, icon height
      // 16 and text height 18 it is t + 48, so the label fills t + 30 to t + 48, centred in what
      // the icon leaves below it.
      drawButtonLabel(w, l + (width - tw) / 2, t + (height + ih + th + 3) / 2);
    }
  } else if (w->button.label) {
    drawButtonLabel(w, l + (width - tw) / 2, t + (height + th) / 2);
  } else if (w->button.icon) {
    goDrawRaster(w->button.icon, l + (width - iw) / 2, t + (height - ih) / 2);
  }
}

// A click takes two events: the press only sets the pressed state, and the release runs the
// callback if the pointer is still inside. Dragging off before letting go therefore cancels the
// click, and a release with no press before it is ignored.
int pushButtonEvent(int kind, int x, int y, int, graphObjDef *w)
{
  if (w->button.disabled)
    return 1;
  if (kind == ZVEV_LEFT_DOWN) {
    w->button.pressed = 1;
    graphObjDraw(w);
    return 1;
  }
  if (kind == ZVEV_LEFT_UP && w->button.pressed) {
    // The button is raised and redrawn before the callback, so it does not look stuck while the
    // callback runs, and w is not touched again after the callback returns.
    w->button.pressed = 0;
    graphObjDraw(w);
    // The router hands the release to the pressed button wherever it is.
    if (graphObjContains(w, x, y))
      return graphObjCall(w->button.callback, w);
  }
  return 1;
}

// Acts on the press alone, and the state stays until the next press. The callback runs after the
// flip, so it reads the new state in pressed.
int toggleButtonEvent(int kind, int, int, int, graphObjDef *w)
{
  if (w->button.disabled || kind != ZVEV_LEFT_DOWN)
    return 1;
  w->button.pressed = !w->button.pressed;
  graphObjDraw(w);
  return graphObjCall(w->button.callback, w);
}

// ---- radio buttons ----

// The 12 x 12 circle of the radio pictures, centred in their 16 x 16 square:
// ring shades (d shadow, k black, f face, h white), i inside, c the centre
// dot of a checked button, blank transparent.
static const char *const radioShape[12] = {
    "    dddd    ", "  ddkkkkdd  ", " dkkiiiikkh ", " dkiiiiiifh ", "dkiiicciiifh", "dkiicccciifh",
    "dkiicccciifh", "dkiiicciiifh", " dkiiiiiifh ", " dffiiiiffh ", "  hhffffhh  ", "    hhhh    ",
};

// Turns one letter of radioShape into a colour. The centre dot has the same colour as the inside
// when unchecked, so one shape serves both states; a checked dot is red, or grey when disabled.
static uint32_t radioPixel(char c, int checked, int disabled)
{
  switch (c) {
  case 'd': return 0x999999;
  case 'k': return 0x000000;
  case 'f': return 0xCCCCCC;
  case 'h': return 0xFFFFFF;
  case 'c':
    if (checked)
      return disabled ? 0x999999 : 0xFF0000;
    return disabled ? 0xCCCCCC : 0xFFFFFF;
  case 'i': return disabled ? 0xCCCCCC : 0xFFFFFF;
  default: return RASTER_TRANSPARENT;
  }
}

static void drawRadioPicture(int x, int y, int checked, int disabled)
{
  uint32_t pixels[RADIO_PICTURE_SIZE * RADIO_PICTURE_SIZE];
  // The shape covers only the middle of the square, so the border around it must be made
  // transparent here or it would hold uninitialised stack values.
  for (int i = 0; i < RADIO_PICTURE_SIZE * RADIO_PICTURE_SIZE; i++)
    pixels[i] = RASTER_TRANSPARENT;
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++)
      pixels[(r + 2) * RADIO_PICTURE_SIZE + c + 2] = radioPixel(radioShape[r][c], checked, disabled);
  // The raster only points at the local array, so it is valid for this one call and must not be
  // kept.
  rasterDef picture = {RADIO_PICTURE_SIZE, RADIO_PICTURE_SIZE, pixels};
  goDrawRaster(&picture, x, y);
}

void radioButtonPaint(graphObjDef *w)
{
  goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
  if (w->radio.label) {
    int th;
    stringExtent(w->radio.label, NULL, &th);
    goDrawText(GO_BLACK, w->radio.label, w->left + RADIO_PICTURE_SIZE + 3, w->top + th + (w->height - th) / 2);
  }
  drawRadioPicture(w->left, w->top + (w->height - RADIO_PICTURE_SIZE) / 2, w->radio.checked, w->radio.disabled);
}

// Each release flips the state, so a second click unchecks the button. Exclusive choice exists
// only in radio groups, which keep one selected index and do not use this handler.
int radioButtonEvent(int kind, int, int, int, graphObjDef *w)
{
  if (kind != ZVEV_LEFT_UP || w->radio.disabled)
    return 1;
  w->radio.checked = !w->radio.checked;
  graphObjDraw(w);
  return graphObjCall(w->radio.callback, w);
}

// ---- radio groups ----

// Item zone of a group: items start at (x, y) and are `row` pixels apart.
// 0 when there is no item to place (no count, no room).
static int radioGroupRows(const graphObjDef *w, int *x, int *y, int *row)
{
  // The count is capped at the label array's size, so callers can index labels with any i below
  // the result. The outputs stay unset when 0 is returned.
  int count = w->radioGroup.count > GO_RADIO_ITEMS ? GO_RADIO_ITEMS : w->radioGroup.count;
  if (count <= 0)
    return 0;
  // A title takes the top 15 pixels and shifts the items 5 to the right. A titled group 75 high
  // with 3 items has rows of (75 - 15) / 3 = 20; a remainder of the division stays unused at the
  // bottom.
  if (w->radioGroup.title) {
    *x = w->left + 5;
    *y = w->top + 15;
    *row = (w->height - 15) / count;
  } else {
    *x = w->left;
    *y = w->top;
    *row = w->height / count;
  }
  return count;
}

void radioGroupPaint(graphObjDef *w)
{
  if (w->radioGroup.title)
    drawGroupFrame(w->left, w->top, w->width, w->height, w->radioGroup.title);
  int x, y, row;
  int count = radioGroupRows(w, &x, &y, &row);
  graphObjDef item;
  for (int i = 0; i < count; i++) {
    // Each item is a throwaway radio button borrowed for its paint code. Clearing it on every pass
    // keeps the unset fields, such as disabled, at 0.
    memset(&item, 0, sizeof item);
    item.type = GO_RADIO;
    item.window = w->window;
    item.left = x;
    item.top = y + i * row;
    item.width = w->radioGroup.title ? w->width - 10 : w->width;
    item.height = lineHeight + 3;
    item.radio.checked = i == w->radioGroup.selected;
    item.radio.label = w->radioGroup.labels[i];
    radioButtonPaint(&item);
  }
}

int radioGroupEvent(int kind, int px, int py, int, graphObjDef *w)
{
  if (kind != ZVEV_LEFT_UP)
    return 1;
  int x, y, row;
  int count = radioGroupRows(w, &x, &y, &row);
  for (int i = 0; i < count; i++) {
    // The hit zone is a square of side row at the left of each item, edges excluded. With x 10, y
    // 40 and row 20, item 1 answers to px 11 to 29 and py 61 to 79.
    if (!(x < px && px < x + row && y + i * row < py && py < y + (i + 1) * row))
      continue;
    // Clicking the selected item neither redraws nor calls back, so the callback means a real
    // change. A selected value outside the range, such as -1, shows no item checked.
    if (i == w->radioGroup.selected)
      return 1;
    w->radioGroup.selected = i;
    graphObjDraw(w);
    return graphObjCall(w->radioGroup.callback, w);
  }
  return 1;
}

// ---- tool bars ----

static int toolBarCount(const graphObjDef *bar)
{
  int n = bar->toolBar.count;
  return n < 0 ? 0 : n > GO_TOOL_BUTTONS ? GO_TOOL_BUTTONS : n;
}

// Top-left corners of every button, in order: rows flow left to right and
// wrap when the next button would pass the bar's right edge.
static int toolBarLayout(const graphObjDef *bar, int xs[GO_TOOL_BUTTONS], int ys[GO_TOOL_BUTTONS])
{
  int n = toolBarCount(bar);
  int hGap = bar->toolBar.hGap, vGap = bar->toolBar.vGap;
  int x = bar->left + hGap, y = bar->top + vGap, rowHeight = 0;
  for (int i = 0; i < n; i++) {
    const toolButtonDef *b = &bar->toolBar.buttons[i];
    if (b->height > rowHeight)
      rowHeight = b->height;
    xs[i] = x;
    ys[i] = y;
    x += b->width + hGap;
    // The test looks ahead to the next button and its gap. In a bar 100 wide at left 0, with gap 4
    // and buttons 28 wide, buttons start at 4, 36 and 68; the third ends exactly at 100 with its
    // gap, and the fourth wraps. A row always gets at least one button, however wide.
    if (i + 1 < n && x + bar->toolBar.buttons[i + 1].width + hGap > bar->left + bar->width) {
      x = bar->left + hGap;
      y += vGap + rowHeight;
      // Row height is the tallest button of the current row only, so it starts again from 0 after
      // a wrap.
      rowHeight = 0;
    }
  }
  return n;
}

int toolBarButtonRect(const graphObjDef *bar, int index, int *x, int *y, int *w, int *h)
{
  int xs[GO_TOOL_BUTTONS], ys[GO_TOOL_BUTTONS];
  int n = toolBarLayout(bar, xs, ys);
  // The outputs are left untouched for an index outside the capped count.
  if (index < 0 || index >= n)
    return 0;
  *x = xs[index];
  *y = ys[index];
  *w = bar->toolBar.buttons[index].width;
  *h = bar->toolBar.buttons[index].height;
  return 1;
}

// A separator still takes its width and gap in the layout, but it is painted as two lines and is
// skipped by clicks and hovering.
static bool isSeparator(const toolButtonDef *b) { return !b->text && !b->icon; }

void toolBarPaint(graphObjDef *w)
{
  const goToolBarDef *t = &w->toolBar;
  int l = w->left, top = w->top, r = w->left + w->width, b = w->top + w->height;
  if (t->style == 0) {
    drawDownBox(l, top, w->width, w->height);
  } else if (t->style == 2) {
    setColor(GO_SHADOW);
    drawLine(l, top + 1, r, top + 1);
    drawLine(l, b + 1, r, b + 1);
    setColor(GO_WHITE);
    drawLine(l, top, r, top);
    drawLine(l, b, r, b);
  }
  int xs[GO_TOOL_BUTTONS], ys[GO_TOOL_BUTTONS];
  int n = toolBarLayout(w, xs, ys);
  for (int i = 0; i < n; i++) {
    const toolButtonDef *btn = &t->buttons[i];
    int x = xs[i], y = ys[i], bw = btn->width, bh = btn->height;
    if (isSeparator(btn)) {
      setColor(GO_SHADOW);
      drawLine(x, y, x, y + bh);
      setColor(GO_WHITE);
      drawLine(x + 1, y, x + 1, y + bh);
      continue;
    }
    // The current button is sunken in every style. The others get a raised frame here only in
    // style 0; in styles 1 and 2 toolBarHover draws it.
    if (i == t->current)
      drawDownBox(x, y, bw, bh);
    else if (t->style == 0)
      drawUpBox(x, y, bw, bh);
    if (btn->icon)
      goDrawRaster(btn->icon, x + (bw - btn->icon->width) / 2 + 1, y + (bh - btn->icon->height) / 2 + 1);
    if (btn->text) {
      int tw, th;
      stringExtent(btn->text, &tw, &th);
      goDrawText(GO_BLACK, btn->text, x + (bw - tw) / 2, y + bh - (bh - th) / 2);
    }
  }
}

// The first button under the pointer (separators too unless skipped), -1 for none.
static int toolBarHit(const graphObjDef *bar, int px, int py, int skipSeparators)
{
  int xs[GO_TOOL_BUTTONS], ys[GO_TOOL_BUTTONS];
  int n = toolBarLayout(bar, xs, ys);
  for (int i = 0; i < n; i++) {
    const toolButtonDef *b = &bar->toolBar.buttons[i];
    if (skipSeparators && isSeparator(b))
      continue;
    if (xs[i] < px && px < xs[i] + b->width && ys[i] < py && py < ys[i] + b->height)
      return i;
  }
  return -1;
}

static void toolTipHide(graphObjDef *w)
{
  goToolBarDef *t = &w->toolBar;
  if (!t->tipImage)
    return;
  // The saved pixels belong to the bar's window, which need not be the current one now. That
  // window stays current afterwards.
  if (w->window)
    selectWindow(*w->window);
  putImage(t->tipImage, t->tipX, t->tipY);
  freeImage(t->tipImage);
  t->tipImage = 0;
}

// The tip is drawn over whatever lies under the pointer, outside the bar's
// clip; the pixels it covers are saved first.
static void toolTipShow(graphObjDef *w, const char *tip, int x, int y)
{
  // An earlier tip must go first: otherwise its pixels would be saved as background and its image
  // handle overwritten without being freed.
  toolTipHide(w);
  if (w->window)
    selectWindow(*w->window);
  int tw, th;
  stringExtent(tip, &tw, &th);
  int tipW = tw + 10, tipH = th;
  // A tip that would pass the right edge moves left by its own width, but not beyond 1. In a
  // window 200 wide, x 180 with tip width 50 gives 230 > 199, so x becomes 130.
  if (x + tipW > windowWidth() - 1) {
    x -= tipW;
    if (x < 1)
      x = 1;
  }
  if (y + tipH > windowHeight() - 1)
    y = windowHeight() - tipH - 1;
  goToolBarDef *t = &w->toolBar;
  t->tipImage = getImage(x, y, x + tipW, y + tipH);
  t->tipX = x;
  t->tipY = y;
  goFill(GO_TIP, x, y, x + tipW, y + tipH);
  setColor(GO_BLACK);
  drawLine(x, y, x + tipW, y);
  drawLine(x + tipW, y, x + tipW, y + tipH);
  drawLine(x + tipW, y + tipH, x, y + tipH);
  drawLine(x, y + tipH, x, y);
  drawString(tip, x + 5, y + tipH);
}

// Styles 1 and 2 show the button under the pointer raised; every other
// outline is wiped first.
static void toolBarHover(graphObjDef *w, int px, int py)
{
  goToolBarDef *t = &w->toolBar;
  int flat = t->style == 1 || t->style == 2;
  int xs[GO_TOOL_BUTTONS], ys[GO_TOOL_BUTTONS];
  int n = toolBarLayout(w, xs, ys);
  graphObjPaintBegin(w);
  if (flat) {
    setColor(GO_FACE);
    for (int i = 0; i < n; i++) {
      const toolButtonDef *b = &t->buttons[i];
      // The current button keeps its sunken frame, and a separator has no outline to wipe.
      if (i == t->current || isSeparator(b))
        continue;
      int x = xs[i], y = ys[i], r = x + b->width, bottom = y + b->height;
      drawLine(x, y, r, y);
      drawLine(r, y, r, bottom);
      drawLine(r, bottom, x, bottom);
      drawLine(x, bottom, x, y);
    }
  }
  int hit = toolBarHit(w, px, py, 1);
  if (hit >= 0 && flat && hit != t->current)
    drawUpBox(xs[hit], ys[hit], t->buttons[hit].width, t->buttons[hit].height);
  // Painting is closed before hoverFn runs, so the callback is free to draw elsewhere. It is
  // called for every move over a button, not just on entering it.
  graphObjPaintEnd(w);
  if (hit >= 0 && t->hoverFn)
    t->hoverFn(&t->buttons[hit]);
}

int toolBarEvent(int kind, int x, int y, int, graphObjDef *w)
{
  goToolBarDef *t = &w->toolBar;
  switch (kind) {
  case ZVEV_RIGHT_DOWN: {
    int i = toolBarHit(w, x, y, 0);
    if (i >= 0 && t->buttons[i].tip && t->buttons[i].tip[0])
      toolTipShow(w, t->buttons[i].tip, x, y);
    return 1;
  }
  case ZVEV_RIGHT_UP:
    toolTipHide(w);
    return 1;
  case ZVEV_LEFT_DOWN: {
    int i = toolBarHit(w, x, y, 1);
    // The bar works like a radio group: pressing the current button again does nothing, and
    // separators cannot be chosen.
    if (i < 0 || i == t->current)
      return 1;
    t->current = i;
    graphObjDraw(w);
    return graphObjCall(t->buttons[i].callback, w);
  }
  case ZVEV_MOVE:
  case GO_EV_LEAVE:
    toolBarHover(w, x, y);
    return 1;
  default:
    return 1;
  }
}
