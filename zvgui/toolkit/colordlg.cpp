// The colour selection dialog.
#include "colordlg.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "raster.h"
#include "scroll.h"
#include "stddlg.h"
#include "tables.h"
#include "wingraph.h"

#define COLOR_WIDTH 590
#define COLOR_HEIGHT 220
// The swatch: 36 columns of 12 pixels (red major, then green) by 6 rows of
// 6 pixels (blue).
#define SWATCH_WIDTH 432
#define SWATCH_HEIGHT 36
#define SWATCH_COL 12
#define SWATCH_ROW 6
#define SQUARE_SIZE 40

// All dialog state is static, so just one instance can exist at a time; colorDialog relies on
// colorDlg.isOpen to refuse a nested call.
static dialogDef colorDlg;
static graphObjDef colorPrompt, colorSquare, colorSwatch, colorBrightLabel, colorBright, colorOk, colorCancel;
static graphObjDef colorLabels[3], colorSliders[3], colorNumbers[3];  // red, green, blue
static rasterDef *colorSwatchRaster, *colorSquareRaster;  // owned while the dialog is open
static uint32_t colorCurrent;  // shown everywhere
// Kept apart from colorCurrent because brightness loses information: at level 0 the current colour
// is black, and only this base can bring the hue back.
static uint32_t colorPicked;   // the base of the brightness slider
static int colorAccepted;      // "Ok" ended the dialog

// i is 0 for red, 1 for green, 2 for blue: channel(0x336699, 1) shifts by 8 and gives 0x66.
static int channel(uint32_t c, int i) { return (int)(c >> (16 - 8 * i)) & 0xFF; }
static uint32_t rgbOf(int r, int g, int b) { return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b; }
static int clampByte(long v) { return v < 0 ? 0 : v > 255 ? 255 : (int)v; }

// The first colour is set before the window opens, so values are stored then without drawing.
static void colorRedraw(graphObjDef *w)
{
  if (colorDlg.isOpen)
    graphObjDraw(w);
}

// Every change of the colour comes here; the number fields keep what the
// user typed when the change came from them.
static void colorShow(uint32_t c, int typed)
{
  colorCurrent = c;
  if (colorSquareRaster)
    rasterFill(colorSquareRaster, c);
  colorRedraw(&colorSquare);
  int sum = 0;
  for (int i = 0; i < 3; i++) {
    colorSliders[i].scrollBar.value = channel(c, i) * SCROLL_RANGE / 255;
    sum += channel(c, i);
    colorRedraw(&colorSliders[i]);
  }
  // 765 is 3 * 255, so this slider stands at the mean of the three channels, the same level
  // colorBrightness measures from.
  colorBright.scrollBar.value = sum * SCROLL_RANGE / 765;
  colorRedraw(&colorBright);
  // Rewriting the fields here would disturb the typing: "300" stays in its field while the colour
  // uses 255.
  if (typed)
    return;
  for (int i = 0; i < 3; i++) {
    goInputDef *in = &colorNumbers[i].input;
    snprintf(in->text, sizeof in->text, "%d", channel(c, i));
    in->scroll = 0;
    in->cursor = (int32_t)strlen(in->text);
    colorRedraw(&colorNumbers[i]);
  }
}

static void colorPick(uint32_t c, int typed)
{
  colorPicked = c;
  colorShow(c, typed);
}

static int colorSwatchDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  goDrawRaster(colorSwatchRaster, w->left, w->top);
  graphObjPaintEnd(w);
  return 1;
}

static int colorSwatchEvent(int kind, int x, int y, int, graphObjDef *w)
{
  if (kind != ZVEV_LEFT_DOWN && kind != ZVEV_DRAG)
    return 1;
  int dx = x - w->left, dy = y - w->top;
  // A drag can run outside the swatch; this check keeps the index below within 0..215.
  if (dx < 0 || dx >= SWATCH_WIDTH || dy < 0 || dy >= SWATCH_HEIGHT)
    return 1;
  // Red counts 36, green 6 and blue 1. At dx 100, dy 20: 100 / 72 = 1, 100 / 12 % 6 = 2 and 20 / 6
  // = 3, giving 36 + 12 + 3 = 51. This must match the layout painted by colorSwatchNew.
  int index = dx / (6 * SWATCH_COL) * 36 + dx / SWATCH_COL % 6 * 6 + dy / SWATCH_ROW;
  colorPick(colorIndexToRgb(index), 0);
  return 1;
}

static int sliderChannel(const graphObjDef *slider)
{
  int v = slider->scrollBar.value;
  v = v < 0 ? 0 : v > SCROLL_RANGE ? SCROLL_RANGE : v;
  return v * 255 / SCROLL_RANGE;
}

static int colorSliderMoved(graphObjDef *slider)
{
  int c[3];
  // Only the moved slider is read back. Slider positions are rounded down, so rereading the other
  // two could shift their channels.
  for (int i = 0; i < 3; i++)
    c[i] = slider == &colorSliders[i] ? sliderChannel(slider) : channel(colorCurrent, i);
  colorPick(rgbOf(c[0], c[1], c[2]), 0);
  return 1;
}

static int colorNumberEdited(graphObjDef *)
{
  int c[3];
  // All three fields are read again; empty or non-numeric text counts as 0, and out-of-range
  // numbers are clamped.
  for (int i = 0; i < 3; i++)
    c[i] = clampByte(strtol(colorNumbers[i].input.text, NULL, 10));
  colorPick(rgbOf(c[0], c[1], c[2]), 1);
  return 1;
}

uint32_t colorBrightness(uint32_t picked, int target)
{
  int b = target < 0 ? 0 : target > 255 ? 255 : target;
  // The mean e is the picked colour's own level. For (200, 100, 0) e is 100: target 50 gives (100,
  // 50, 0), target 200 gives (235, 200, 164).
  int e = (channel(picked, 0) + channel(picked, 1) + channel(picked, 2)) / 3;
  int c[3];
  for (int i = 0; i < 3; i++) {
    int v = channel(picked, i);
    // b < e implies e > 0, so the division is defined. Only white has e == 255, which gets its own
    // branch because 255 - e would be zero.
    if (b < e)
      c[i] = v * b / e;  // darker, hue kept
    else if (e == 255)
      c[i] = b;
    else
      c[i] = v + (b - e) * (255 - v) / (255 - e);  // towards white
  }
  return rgbOf(c[0], c[1], c[2]);
}

static int colorBrightMoved(graphObjDef *slider)
{
  // Calls colorShow rather than colorPick so the base stays put; otherwise each step of a drag
  // would build on the previous result.
  colorShow(colorBrightness(colorPicked, sliderChannel(slider)), 0);
  return 1;
}

static int colorEnd(graphObjDef *button)
{
  // Both buttons share this callback, and the address tells them apart.
  colorAccepted = button == &colorOk;
  dialogClose(colorDlg.windowKey);
  return 0;
}

static void colorLabel(graphObjDef *w, const char *label, int left, int top)
{
  int tw, th;
  stringExtent(label, &tw, &th);
  stdDialogWidget(w, GO_PROMPT, left, top, tw, th);
  w->prompt.label = label;
}

static void colorBuild()
{
  static const char *const names[3] = {"red :", "green :", "blue :"};
  // Clearing the dialog is allowed only while it is closed, which colorDialog checks first.
  memset(&colorDlg, 0, sizeof colorDlg);
  colorLabel(&colorPrompt, "Current Color :", 10, 20);
  stdDialogWidget(&colorSquare, GO_PICTURE, 40, 50, SQUARE_SIZE, SQUARE_SIZE);
  // The square's raster must be created before this runs, as the pointer is copied here.
  colorSquare.picture.raster = colorSquareRaster;
  stdDialogWidget(&colorSwatch, GO_FREE, 150, 20, SWATCH_WIDTH, SWATCH_HEIGHT);
  colorSwatch.app.drawFn = colorSwatchDraw;
  colorSwatch.app.eventFn = colorSwatchEvent;
  for (int i = 0; i < 3; i++) {
    int top = 70 + 30 * i;
    colorLabel(&colorLabels[i], names[i], 150, top);
    stdDialogWidget(&colorSliders[i], GO_HSCROLL, 200, top, 270, 15);
    colorSliders[i].scrollBar.callback = colorSliderMoved;
    stdDialogWidget(&colorNumbers[i], GO_INPUT, 480, top, 50, 20);
    colorNumbers[i].resize = GO_RESIZE_WIDTH;
    colorNumbers[i].input.editable = 1;
    colorNumbers[i].input.enterFn = colorNumberEdited;
    colorNumbers[i].input.changeFn = colorNumberEdited;
  }
  colorLabel(&colorBrightLabel, "brightness :", 100, 160);
  stdDialogWidget(&colorBright, GO_HSCROLL, 200, 160, 270, 15);
  colorBright.scrollBar.callback = colorBrightMoved;
  stdDialogButton(&colorOk, "Ok", colorEnd, 20, 190, 70, 20);
  stdDialogButton(&colorCancel, "Cancel", colorEnd, 110, 190, 70, 20);

  dialogAddObj(&colorDlg, &colorPrompt);
  dialogAddObj(&colorDlg, &colorSquare);
  dialogAddObj(&colorDlg, &colorSwatch);
  for (int i = 0; i < 3; i++) {
    dialogAddObj(&colorDlg, &colorLabels[i]);
    dialogAddObj(&colorDlg, &colorSliders[i]);
    dialogAddObj(&colorDlg, &colorNumbers[i]);
  }
  dialogAddObj(&colorDlg, &colorBrightLabel);
  dialogAddObj(&colorDlg, &colorBright);
  dialogAddObj(&colorDlg, &colorOk);
  dialogAddObj(&colorDlg, &colorCancel);
}

// Cube colour i fills the 12 x 6 block at column i / 6, row i mod 6.
static rasterDef *colorSwatchNew()
{
  rasterDef *r = rasterNew(SWATCH_WIDTH, SWATCH_HEIGHT, 0);
  if (!r)
    return NULL;
  for (int y = 0; y < SWATCH_HEIGHT; y++)
    for (int x = 0; x < SWATCH_WIDTH; x++)
      r->pixels[y * SWATCH_WIDTH + x] = colorIndexToRgb(x / SWATCH_COL * 6 + y / SWATCH_ROW);
  return r;
}

static void colorFreeRasters()
{
  rasterFree(colorSwatchRaster);
  rasterFree(colorSquareRaster);
  // Clearing the pointers, including the copy in the picture widget, keeps a later call from
  // freeing or drawing a released raster.
  colorSwatchRaster = colorSquareRaster = NULL;
  colorSquare.picture.raster = NULL;
}

int colorDialog(int rgb)
{
  if (colorDlg.isOpen)
    return rgb;
  // The top byte is dropped for the dialog's own use, but a cancel still returns rgb exactly as
  // passed.
  uint32_t start = (uint32_t)rgb & 0xFFFFFF;
  colorSwatchRaster = colorSwatchNew();
  colorSquareRaster = rasterNew(SQUARE_SIZE, SQUARE_SIZE, start);
  colorBuild();
  // Runs after colorBuild has set up the widgets and before dialogOpen, so the sliders and numbers
  // already hold the starting colour when the window appears.
  colorPick(start, 0);
  // Each call answers for itself: a close by the close box is a Cancel.
  colorAccepted = 0;
  // If opening fails the loop is skipped, but the cleanup below still runs and rgb is returned.
  if (dialogOpen(&colorDlg, 1, 0, "Select a Color", COLOR_WIDTH, COLOR_HEIGHT))
    stdDialogModalLoop(&colorDlg);
  dialogFreeObjs(&colorDlg);
  colorFreeRasters();
  return colorAccepted ? (int)colorCurrent : rgb;
}

void colorDialogReset()
{
  stdDialogForget(&colorDlg);
  // colorDialog frees these only after its modal loop returns, so a dialog abandoned midway still
  // owns them here.
  colorFreeRasters();
  colorAccepted = 0;
}
