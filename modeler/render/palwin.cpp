// The palette windows and the Level dialog (see palwin.h).  One window serves
// both palette kinds: its keys are held as (value, position) pairs, the value
// a colour or a grey level, and only the fields, the presets, the swatch
// colours, the table expansion and the file chunk depend on the kind.
#include "palwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "button.h"
#include "chunk.h"
#include "colordlg.h"
#include "dialog.h"
#include "draw.h"
#include "filesel.h"
#include "monopalette.h"
#include "palette.h"
#include "paths.h"
#include "raster.h"
#include "stddlg.h"
#include "zvmem.h"

// Edits a palette on a working copy of its keys and gives the result back after Ok alone.
// editPalette builds the widgets, copies the keys into the shared state S and runs the modal loop;
// the view, field and button callbacks change S and repaint the view, whose drawing refreshes the
// fields too. A click on the selected swatch opens a nested dialog for its value. Positions on
// screen are derived from W.view, so the widgets must be built before any geometry is asked for.
// The state is static, so a second palette window is refused while one is open.
paletteWindowStateDef paletteWindowState;
paletteWindowWidgetsDef paletteWindowWidgets;
levelDialogWidgetsDef levelDialogWidgets;

namespace {

enum {
  WINDOW_WIDTH = 528,
  WINDOW_HEIGHT = 265,
  VIEW_BACK = 172,  // light grey, level 4 on each axis of the cube
  SWATCH = 30,
  SWATCH_COLOUR = 25,
  STRIP_HEIGHT = 32,
  TICK_BOTTOM = 37,
  MAX_KEYS = 256
};

// The Level dialog can run inside the palette window's own loop, so each has its own dialog record
// and answer.
dialogDef paletteDlg, levelDlg;
int paletteAnswer, levelAnswer;
rasterDef *presetIcons[4];
// levelCurrent follows the user's edits; levelEntry keeps the level passed in, which is returned
// unless Ok was pressed.
int levelEntry, levelCurrent;

paletteWindowStateDef &S = paletteWindowState;
paletteWindowWidgetsDef &W = paletteWindowWidgets;
levelDialogWidgetsDef &L = levelDialogWidgets;

// A grey level is spread to three equal channels: 0x80 becomes 0x808080.
int displayColour(int value) { return S.mono ? (value & 255) * 0x010101 : value & 0xFFFFFF; }

// ---- conversions between the working keys and the palettes ----

// A new palette record of the working keys.
template <typename Palette, typename Key>
Palette *paletteFromState(Key (*make)(const paletteWindowKeyDef &))
{
  Palette *p = (Palette *)memCalloc(1, sizeof *p);
  // Record and key array are two allocations, both owned by the caller. If either fails the result
  // is NULL and nothing is kept. editPalette relies on the split: it moves the array into the
  // palette and frees the record alone.
  Key *keys = p ? (Key *)memCalloc((size_t)S.count, sizeof *keys) : NULL;
  if (!keys) {
    memFree(p);
    return NULL;
  }
  for (int i = 0; i < S.count; i++)
    keys[i] = make(S.keys[i]);
  p->count = S.count;
  p->selected = S.selected;
  p->keys = keys;
  return p;
}
paletteColorDef colourKey(const paletteWindowKeyDef &k) { return {k.value, (uint8_t)k.position}; }
paletteLevelDef levelKey(const paletteWindowKeyDef &k) { return {(uint8_t)k.value, (uint8_t)k.position}; }
paletteDef *rgbFromState() { return paletteFromState<paletteDef>(colourKey); }
monoPaletteDef *monoFromState() { return paletteFromState<monoPaletteDef>(levelKey); }

// Fills S from a palette's keys. A missing array or a count outside 1..256 is refused before S is
// touched, so a failed load keeps the present keys. A selected index out of range becomes 0, since
// later code indexes S.keys with it unchecked.
template <typename Key>
int stateFromKeys(const Key *keys, int count, int selected, int (*value)(const Key &))
{
  if (!keys || count < 1 || count > MAX_KEYS)
    return 0;
  for (int i = 0; i < count; i++)
    S.keys[i] = {value(keys[i]), keys[i].position};
  S.count = count;
  S.selected = selected >= 0 && selected < count ? selected : 0;
  return 1;
}
int colourOf(const paletteColorDef &k) { return k.colour; }
int levelOf(const paletteLevelDef &k) { return k.level; }

// The 512 x 32 strip of the working keys: entry i in columns 2i and 2i + 1.
rasterDef *stripRaster()
{
  // Starts all black, so when no expanded table comes back the strip is still drawn, in black.
  int table[256] = {0};
  if (S.mono) {
    monoPaletteDef *p = monoFromState();
    uint8_t *levels = monoPaletteToTable(p);
    for (int i = 0; levels && i < 256; i++)
      table[i] = levels[i] * 0x010101;
    memFree(levels);
    monoPaletteFree(p);
  } else {
    paletteDef *p = rgbFromState();
    int *colours = paletteToTable(p);
    for (int i = 0; colours && i < 256; i++)
      table[i] = colours[i] & 0xFFFFFF;
    memFree(colours);
    paletteFree(p);
  }
  rasterDef *r = rasterNew(512, STRIP_HEIGHT, 0);
  for (int y = 0; r && y < STRIP_HEIGHT; y++)
    for (int x = 0; x < 512; x++)
      r->pixels[y * 512 + x] = (uint32_t)table[x / 2];
  return r;
}

// ---- the palette view ----

int swatchTop()
{
  // With the view built at top 10 and height 90, the inner area starts at 13 and is 84 high, so
  // the swatches start at 13 + 84 - 30 = 67.
  int l, t, w, h;
  paletteWindowGeometry(&l, &t, &w, &h);
  return t + h - SWATCH;
}

// Each table entry is two pixels wide, so with the inner left edge at 8, position 100 lies at
// column 208. The drag code in viewEvent inverts this with (x - l) / 2.
int stripColumn(int key)
{
  int l, t, w, h;
  paletteWindowGeometry(&l, &t, &w, &h);
  return l + 2 * S.keys[key].position;
}

// Draws the bent line from a swatch's middle up to row m, across to the key's column and up to the
// strip. Inner keys also get two ticks below the strip, the handles viewEvent lets the user drag.
// Passing the background colour erases the same pixels, provided the key's position has not
// changed in between.
void drawConnector(int key, int colour)
{
  int l, t, w, h;
  paletteWindowGeometry(&l, &t, &w, &h);
  int x = paletteWindowSwatchX(key) + SWATCH / 2, m = t + (h + 2) / 2, column = stripColumn(key);
  setColor(colour);
  drawLine(x, swatchTop(), x, m);
  drawLine(x, m, column, m);
  drawLine(column, m, column, t + STRIP_HEIGHT);
  if (key > 0 && key < S.count - 1) {
    drawLine(column - 1, t + STRIP_HEIGHT, column - 1, t + TICK_BOTTOM);
    drawLine(column + 1, t + STRIP_HEIGHT, column + 1, t + TICK_BOTTOM);
  }
}

void drawSwatch(int key)
{
  // A throwaway button on the stack paints the swatch, so clicks are not handled by a widget but
  // by swatchAt. The icon belongs to this function and is freed after the paint; the selected key
  // shows as a pressed button.
  graphObjDef b;
  stdDialogWidget(&b, GO_BUTTON, paletteWindowSwatchX(key), swatchTop(), SWATCH, SWATCH);
  b.window = &paletteDlg.windowKey;
  b.button.pressed = key == S.selected;
  b.button.icon = rasterNew(SWATCH_COLOUR, SWATCH_COLOUR, (uint32_t)displayColour(S.keys[key].value));
  buttonPaint(&b);
  rasterFree(b.button.icon);
}

void setSpin(graphObjDef *f, int value, int editable, int min, int max)
{
  f->intSpin.value = value;
  f->intSpin.min = min;
  f->intSpin.max = max;
  f->intSpin.editable = (uint8_t)editable;
  f->intSpin.reformat = 1;
  graphObjDraw(f);
}

// The selected key in the fields; the position field is open for inner keys
// only, between their neighbours.
void showSelected()
{
  if (S.count < 1)
    return;
  int k = S.selected, v = S.keys[k].value, inner = k > 0 && k < S.count - 1;
  // Both limits stay one step off the neighbours: between keys at 40 and 60 the field runs from 41
  // to 59. This keeps positions strictly ascending. The end keys get the full range, but their
  // field is not editable.
  int lo = inner ? S.keys[k - 1].position + 1 : 0, hi = inner ? S.keys[k + 1].position - 1 : 255;
  if (S.mono) {
    setSpin(&W.fields[0], v & 255, 1, 0, 255);
    setSpin(&W.fields[1], S.keys[k].position, inner, lo, hi);
  } else {
    setSpin(&W.fields[0], (v >> 16) & 255, 1, 0, 255);
    setSpin(&W.fields[1], (v >> 8) & 255, 1, 0, 255);
    setSpin(&W.fields[2], v & 255, 1, 0, 255);
    setSpin(&W.fields[3], S.keys[k].position, inner, lo, hi);
  }
}

int viewDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  goFill(VIEW_BACK, w->left, w->top, w->left + w->width, w->top + w->height);
  drawDownBox(w->left, w->top, w->width, w->height);
  int l, t, width, height;
  paletteWindowGeometry(&l, &t, &width, &height);
  rasterDef *strip = stripRaster();
  goDrawRaster(strip, l, t);
  rasterFree(strip);
  for (int k = 0; k < S.count; k++) {
    drawSwatch(k);
    drawConnector(k, GO_BLACK);
  }
  graphObjPaintEnd(w);
  // Every repaint of the view ends by refreshing the fields, so a callback that changes S needs no
  // more than redrawView to bring both up to date.
  showSelected();
  return 1;
}

void redrawView() { graphObjDraw(&W.view); }

// The key whose swatch holds x (strictly inside its 30 pixels): the inner
// keys in order, then the last, then the first.
int swatchAt(int x)
{
  auto inside = [x](int k) {
    int sx = paletteWindowSwatchX(k);
    return x > sx && x < sx + SWATCH;
  };
  // The order matters once swatches overlap, which starts at 18 keys: the first match wins, so an
  // inner key goes before the end keys and a lower inner key before a higher one.
  for (int k = 1; k < S.count - 1; k++)
    if (inside(k))
      return k;
  if (S.count > 1 && inside(S.count - 1))
    return S.count - 1;
  return S.count > 0 && inside(0) ? 0 : -1;
}

// A click on another swatch just selects it; a click on the one already selected opens the dialog
// for its value. Both dialogs return a value to store in either case, so a cancelled Level dialog
// writes back the level it was given.
void swatchReleased(int key)
{
  if (S.mono) {
    if (key == S.selected)
      S.keys[key].value = levelDialog(S.keys[key].value);
    S.selected = key;
  } else if (key != S.selected) {
    S.selected = key;
  } else {
    S.keys[key].value = colorDialog(S.keys[key].value) & 0xFFFFFF;
  }
  redrawView();
}

int viewEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  if (S.count < 1)
    return 1;
  int l, t, width, height;
  paletteWindowGeometry(&l, &t, &width, &height);
  switch (kind) {
  case ZVEV_KEY:
    if (key == ZVKEY_TAB) {
      S.selected = (S.selected + 1) % S.count;
      redrawView();
    }
    break;
  case ZVEV_LEFT_UP:
    // A release that ends a drag is used up here, so it cannot also count as a click on a swatch.
    // The full redraw brings the strip up to date, which the drag itself leaves as it was.
    if (S.dragKey >= 0) {
      S.dragKey = -1;
      redrawView();
    } else if (y > swatchTop() && y < t + height) {
      int k = swatchAt(x);
      if (k >= 0)
        swatchReleased(k);
    }
    break;
  case ZVEV_LEFT_DOWN:
    // Looks for ticks in the band just below the strip, y 46 to 49 with the built layout. Adjacent
    // positions are two columns apart, so a pixel can match two keys; with no break in the loop,
    // the higher key is taken. The end keys are left out and so stay where they are.
    if (y > t + STRIP_HEIGHT && y < t + TICK_BOTTOM)
      for (int k = 1; k < S.count - 1; k++)
        if (abs(x - stripColumn(k)) <= 1)
          S.dragKey = k;
    break;
  case ZVEV_DRAG:
    if (S.dragKey > 0 && S.dragKey < S.count - 1) {
      int k = S.dragKey;
      graphObjPaintBegin(w);
      // The old connector must be erased before the position changes, because its column is
      // computed from the position. Lines of other keys crossed by the erasing come back with the
      // redraw on release.
      drawConnector(k, VIEW_BACK);
      int p = (x - l) / 2;
      // The key is held at least one position from each neighbour. Between neighbours at 10 and 12
      // it therefore stays at 11 wherever the mouse goes.
      if (p <= S.keys[k - 1].position)
        p = S.keys[k - 1].position + 1;
      if (p >= S.keys[k + 1].position)
        p = S.keys[k + 1].position - 1;
      S.keys[k].position = p;
      drawConnector(k, GO_BLACK);
      graphObjPaintEnd(w);
    }
    break;
  default:
    break;
  }
  return 1;
}

// ---- fields and buttons ----

int fieldChanged(graphObjDef *)
{
  if (S.count < 1)
    return 1;
  int k = S.selected, inner = k > 0 && k < S.count - 1;
  // The position field is the last one of the kind: index 1 in the grey window, index 3 in the
  // colour window.
  graphObjDef *position = &W.fields[S.mono ? 1 : 3];
  if (S.mono)
    S.keys[k].value = W.fields[0].intSpin.value & 255;
  else
    S.keys[k].value = (W.fields[0].intSpin.value & 255) << 16 | (W.fields[1].intSpin.value & 255) << 8 |
                      (W.fields[2].intSpin.value & 255);
  int p = position->intSpin.value;
  // A position not strictly between the neighbours is ignored, and the redraw below puts the
  // stored one back into the field. The value fields are masked to 8 bits and taken in any case.
  if (inner && p > S.keys[k - 1].position && p < S.keys[k + 1].position)
    S.keys[k].position = p;
  redrawView();
  return 1;
}

// Shifts the keys from index at up by one place. The caller must make sure there is room for one
// more key and that the position fits between its new neighbours.
void insertKey(int at, int value, int position)
{
  memmove(&S.keys[at + 1], &S.keys[at], (size_t)(S.count - at) * sizeof S.keys[0]);
  S.keys[at] = {value, position};
  S.count++;
}

int addPressed(graphObjDef *)
{
  if (S.count < 2 || S.count >= MAX_KEYS)
    return 1;
  // The new key goes halfway to the next key, or to the previous one when the last key is
  // selected, and copies the selected key's value. With keys at 0 and 255 and the first selected,
  // it lands at index 1, position 127.
  int last = S.selected == S.count - 1;
  int a = last ? S.count - 2 : S.selected, b = a + 1;
  // Two keys one position apart leave no room between them.
  if (S.keys[b].position - S.keys[a].position < 2)
    return 1;
  int position = (S.keys[a].position + S.keys[b].position) / 2;
  insertKey(b, S.keys[last ? b : a].value, position);
  S.selected = last ? a : b;
  redrawView();
  return 1;
}

int delPressed(graphObjDef *)
{
  int k = S.selected;
  // The end keys cannot be deleted, so at least two keys remain of a palette that had two. After
  // the move the same index names the key that followed, so the selection stays in range.
  if (k <= 0 || k >= S.count - 1)
    return 1;
  memmove(&S.keys[k], &S.keys[k + 1], (size_t)(S.count - k - 1) * sizeof S.keys[0]);
  S.count--;
  redrawView();
  return 1;
}

const int rgbPresets[4] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};

int presetPressed(graphObjDef *b)
{
  // The preset number is the button's offset in W.presets, so this callback fits no widget outside
  // that array.
  int i = (int)(b - W.presets);
  if (S.mono) {
    // The first grey preset runs from 0 to 255, the second from 255 to 0. The colour presets run
    // from black to their colour.
    int white = i == 0 ? 255 : 0;
    S.keys[0] = {255 - white, 0};
    S.keys[1] = {white, 255};
  } else {
    S.keys[0] = {0, 0};
    S.keys[1] = {rgbPresets[i], 255};
  }
  S.count = 2;
  S.selected = 0;
  redrawView();
  return 1;
}

// The preset's 64 x 16 picture: column x at level 4x - 1 (0 in column 0)
// of the preset's colour; the grey window's second preset runs the other way.
rasterDef *presetIcon(int mono, int i)
{
  rasterDef *r = rasterNew(64, 16, 0);
  for (int x = 0; r && x < 64; x++) {
    // Column 1 has level 3 and column 63 level 251. For a colour preset, masking the grey with the
    // preset leaves just its channels: level 3 with 0xFF0000 gives 0x030000.
    int level = x ? 4 * x - 1 : 0;
    uint32_t c;
    if (mono)
      c = (uint32_t)(i == 0 ? level : 255 - level) * 0x010101u;
    else
      c = (uint32_t)(level * 0x010101) & (uint32_t)rgbPresets[i];
    for (int y = 0; y < 16; y++)
      r->pixels[y * 64 + x] = c;
  }
  return r;
}

int savePressed(graphObjDef *)
{
  const char *name = fileSelectDialog(S.mono ? "*.mpal" : "*.pal", 1);
  if (!name || !*name)
    return 1;
  // Written beside the old file and renamed over it: a failed write leaves
  // an existing palette whole.  Failures stay silent, as a file that cannot
  // be opened always did.
  char *tmp = NULL;
  FILE *f = fileCreateBeside(name, &tmp);
  if (!f)
    return 1;
  int ok = 0;
  if (S.mono) {
    monoPaletteDef *p = monoFromState();
    // Running out of memory while building the record counts as a failed write, since ok then
    // stays 0 for fileReplaceWith.
    ok = p && monoPaletteChunkWrite(f, p);
    monoPaletteFree(p);
  } else {
    paletteDef *p = rgbFromState();
    ok = p && paletteChunkWrite(f, p);
    paletteFree(p);
  }
  fileReplaceWith(f, tmp, name, ok, 0);
  memFree(tmp);
  return 1;
}

// A file of another kind, or one the reader refuses, leaves the keys as they
// were.
int loadPressed(graphObjDef *)
{
  const char *name = fileSelectDialog(S.mono ? "*.mpal" : "*.pal", 0);
  if (!name || !*name)
    return 1;
  FILE *f = fopen(name, "rb");
  if (!f)
    return 1;
  chunkHeaderDef h;
  if (chunkHeaderRead(f, &h, chunkFileRemaining(f))) {
    // The tag must match the kind of the open window, whatever file name was picked, because the
    // two kinds hold different key records.
    if (S.mono && chunkIs(&h, "mpalobj ")) {
      monoPaletteDef p = {0, 0, NULL};
      if (monoPaletteChunkRead(f, &h, &p))
        stateFromKeys(p.keys, p.count, 0, levelOf);
      // stateFromKeys has copied what it needs, so the array is released here whether or not the
      // keys were accepted.
      memFree(p.keys);
    } else if (!S.mono && chunkIs(&h, "palobj  ")) {
      paletteDef p = {0, 0, NULL};
      if (paletteChunkRead(f, &h, &p))
        stateFromKeys(p.keys, p.count, 0, colourOf);
      memFree(p.keys);
    }
  }
  fclose(f);
  redrawView();
  return 1;
}

int closePalette(int answer)
{
  paletteAnswer = answer;
  dialogClose(paletteDlg.windowKey);
  return 0;
}
int okPressed(graphObjDef *) { return closePalette(1); }
int cancelPressed(graphObjDef *) { return closePalette(0); }

void paletteLayout(int, int height)
{
  graphObjDef *row[] = {&W.ok, &W.cancel, &W.save, &W.load};
  // Keeps the button row 30 pixels above the bottom edge, the same offset buildPaletteWindow uses.
  for (graphObjDef *b : row)
    b->top = height - 30;
  dialogRedraw(paletteDlg.windowKey, 1);
}

void freePresetIcons()
{
  for (rasterDef *&r : presetIcons) {
    rasterFree(r);
    r = NULL;
  }
}

void buildPaletteWindow(int mono)
{
  // Icons left from an earlier build are released through presetIcons before the widgets that
  // point to them are zeroed.
  freePresetIcons();
  memset(&paletteDlg, 0, sizeof paletteDlg);
  memset(&W, 0, sizeof W);
  stdDialogWidget(&W.view, GO_FREE, 5, 10, 518, 90);
  W.view.app.drawFn = viewDraw;
  W.view.app.eventFn = viewEvent;
  stdDialogWidget(&W.referenceFrame, GO_FRAME, 175, 110, 348, 35);
  W.referenceFrame.frame.title = "Reference Color";
  stdDialogButton(&W.add, "Add", addPressed, 244, 120, 70, 20);
  stdDialogButton(&W.del, "Del", delPressed, 383, 120, 70, 20);
  stdDialogWidget(&W.valuesFrame, GO_FRAME, 5, 110, 160, 115);
  W.valuesFrame.frame.title = "RGB values";
  static const char *const rgbLabels[4] = {"red   :", "green :", "blue  :", "pos  :"};
  static const char *const monoLabels[2] = {"Level  :", "pos  :"};
  // The grey window uses the first two fields and presets; the remaining widgets stay zeroed and
  // are not added to the dialog.
  int fields = mono ? 2 : 4;
  for (int i = 0; i < fields; i++) {
    stdDialogLabel(&W.labels[i], mono ? monoLabels[i] : rgbLabels[i], 15, 122 + 25 * i);
    stdDialogWidget(&W.fields[i], GO_INT_SPIN, 85, 120 + 25 * i, 70, 20);
    goIntSpinDef *s = &W.fields[i].intSpin;
    s->bounds = 3;
    s->max = 255;
    s->editable = 1;
    s->reformat = 1;
    s->callback = fieldChanged;
  }
  stdDialogWidget(&W.presetFrame, GO_FRAME, 175, 155, 348, 70);
  W.presetFrame.frame.title = "Set palette";
  static const int rgbPlaces[4][2] = {{315, 165}, {211, 190}, {315, 190}, {419, 190}};
  static const int monoPlaces[2][2] = {{245, 165}, {383, 165}};
  int presets = mono ? 2 : 4;
  for (int i = 0; i < presets; i++) {
    const int *at = mono ? monoPlaces[i] : rgbPlaces[i];
    stdDialogWidget(&W.presets[i], GO_BUTTON, at[0], at[1], 68, 20);
    W.presets[i].button.icon = presetIcons[i] = presetIcon(mono, i);
    W.presets[i].button.callback = presetPressed;
  }
  stdDialogButton(&W.ok, "Ok", okPressed, 5, WINDOW_HEIGHT - 30, 70, 20);
  stdDialogButton(&W.cancel, "Cancel", cancelPressed, 85, WINDOW_HEIGHT - 30, 70, 20);
  stdDialogButton(&W.save, "Save...", savePressed, 165, WINDOW_HEIGHT - 30, 90, 20);
  stdDialogButton(&W.load, "Load...", loadPressed, 265, WINDOW_HEIGHT - 30, 90, 20);
  graphObjDef *all[] = {&W.view, &W.referenceFrame, &W.add, &W.del, &W.valuesFrame, &W.presetFrame};
  for (graphObjDef *g : all)
    dialogAddObj(&paletteDlg, g);
  for (int i = 0; i < fields; i++) {
    dialogAddObj(&paletteDlg, &W.labels[i]);
    dialogAddObj(&paletteDlg, &W.fields[i]);
  }
  for (int i = 0; i < presets; i++)
    dialogAddObj(&paletteDlg, &W.presets[i]);
  graphObjDef *row[] = {&W.ok, &W.cancel, &W.save, &W.load};
  for (graphObjDef *g : row)
    dialogAddObj(&paletteDlg, g);
  paletteDlg.resizeHook = paletteLayout;
}

// Runs the window on the working keys; 1 when Ok closed it.
int runPaletteWindow()
{
  S.isOpen = 1;
  // -1 means no drag. Zero would not do, because the release handler takes any index from 0 up as
  // a drag in progress.
  S.dragKey = -1;
  // Cleared before the loop, so closing the window by any way other than Ok counts as Cancel.
  paletteAnswer = 0;
  if (dialogOpen(&paletteDlg, 4, 4, "Palette Edit", WINDOW_WIDTH, WINDOW_HEIGHT))
    stdDialogModalLoop(&paletteDlg);
  dialogFreeObjs(&paletteDlg);
  freePresetIcons();
  S.isOpen = 0;
  return paletteAnswer == 1;
}

// ---- the Level dialog ----

void levelRefresh()
{
  // levelCurrent is the one source for the swatch, the text and the slider, so each callback sets
  // it and calls this. The slider value is in thousandths of the full level: level 51 gives 200.
  rasterDef *r = L.swatch.picture.raster;
  for (int i = 0; r && i < r->width * r->height; i++)
    r->pixels[i] = (uint32_t)levelCurrent * 0x010101u;
  snprintf(L.text.input.text, sizeof L.text.input.text, "%d", levelCurrent);
  L.slider.scrollBar.value = levelCurrent * 1000 / 255;
  graphObjDraw(&L.swatch);
  graphObjDraw(&L.slider);
  graphObjDraw(&L.text);
}

int levelSliderMoved(graphObjDef *s)
{
  // The division truncates: slider value 500 gives level 127, and 1000 gives 255.
  levelCurrent = s->scrollBar.value * 255 / 1000;
  levelRefresh();
  return 1;
}

int levelTyped(graphObjDef *t)
{
  // Text without a leading number reads as 0, and 300 is cut to 255; levelRefresh then writes the
  // accepted level back into the input.
  long v = strtol(t->input.text, NULL, 10);
  levelCurrent = v < 0 ? 0 : v > 255 ? 255 : (int)v;
  levelRefresh();
  return 1;
}

int levelClose(int answer)
{
  levelAnswer = answer;
  dialogClose(levelDlg.windowKey);
  return 0;
}
int levelOk(graphObjDef *) { return levelClose(1); }
int levelCancel(graphObjDef *) { return levelClose(0); }

}  // namespace

void paletteWindowGeometry(int *l, int *t, int *w, int *h)
{
  *l = W.view.left + 3;
  *t = W.view.top + 3;
  *w = W.view.width - 6;
  *h = W.view.height - 6;
}

// A palette of one key (from a script) has no span to share out.
int paletteWindowSwatchX(int key)
{
  int l, t, w, h;
  paletteWindowGeometry(&l, &t, &w, &h);
  if (key <= 0 || S.count < 2)
    return l;
  if (key == S.count - 1)
    return l + w - SWATCH;
  // Shares the space left by the swatches among the gaps. With a width of 512 and three keys the
  // gap is (512 - 90) / 2 = 211, so key 1 starts 241 pixels from the left edge. From 18 keys on
  // the gap is negative and the swatches overlap. The last key is placed from the right edge
  // above, so rounding does not shift it.
  int s = (w - S.count * SWATCH) / (S.count - 1);
  return l + key * (s + SWATCH);
}

namespace {

// Runs the window on a copy of the palette's keys; Ok moves the edited keys
// into it.
template <typename Palette, typename Key>
void editPalette(Palette *palette, int mono, int (*value)(const Key &), Palette *(*fromState)())
{
  // Both dialogs keep their state in statics, so a nested call would overwrite the one in
  // progress; it returns with the palette unchanged.
  if (S.isOpen || levelDlg.isOpen)
    return;
  buildPaletteWindow(mono);
  if (!palette)
    return;
  S.mono = mono;
  if (!stateFromKeys(palette->keys, palette->count, palette->selected, value) || !runPaletteWindow())
    return;
  // The copy is made before the palette is touched, so when memory runs out the palette keeps its
  // old keys. Afterwards its old array is freed, the new one changes owner and only the copy's
  // record is released.
  Palette *copy = fromState();
  if (!copy)
    return;
  memFree(palette->keys);
  palette->keys = copy->keys;
  palette->count = copy->count;
  palette->selected = copy->selected;
  memFree(copy);
}

}  // namespace

void paletteEditWindow(paletteDef *palette) { editPalette(palette, 0, colourOf, rgbFromState); }
void monoPaletteEditWindow(monoPaletteDef *palette) { editPalette(palette, 1, levelOf, monoFromState); }

int levelDialog(int level)
{
  // A call while the dialog is already open hands the level straight back, which the caller sees
  // as no change.
  if (levelDlg.isOpen)
    return level;
  levelEntry = levelCurrent = level;
  memset(&levelDlg, 0, sizeof levelDlg);
  memset(&L, 0, sizeof L);
  stdDialogLabel(&L.label, "Level :", 10, 13);
  stdDialogWidget(&L.text, GO_INPUT, 65, 11, 70, 20);
  L.text.input.editable = 1;
  L.text.input.enterFn = levelTyped;
  stdDialogWidget(&L.swatch, GO_PICTURE, 246, 10, 20, 20);
  L.swatch.picture.raster = rasterNew(20, 20, 0);
  stdDialogWidget(&L.slider, GO_HSCROLL, 10, 40, 257, 15);
  L.slider.scrollBar.callback = levelSliderMoved;
  stdDialogButton(&L.ok, "Ok", levelOk, 10, 70, 70, 20);
  stdDialogButton(&L.cancel, "Cancel", levelCancel, 90, 70, 70, 20);
  graphObjDef *all[] = {&L.label, &L.text, &L.swatch, &L.slider, &L.ok, &L.cancel};
  for (graphObjDef *g : all)
    dialogAddObj(&levelDlg, g);
  levelAnswer = 0;
  if (dialogOpen(&levelDlg, 4, 4, "Level", 275, 100)) {
    // The widgets were just zeroed, so the starting level has to be put into them before the loop
    // begins.
    levelRefresh();
    stdDialogModalLoop(&levelDlg);
  }
  dialogFreeObjs(&levelDlg);
  rasterFree(L.swatch.picture.raster);
  // Cleared after the free, because paletteWindowsReset frees this same pointer.
  L.swatch.picture.raster = NULL;
  // Cancel, or the close box, keeps the level given.
  return levelAnswer == 1 ? levelCurrent : levelEntry;
}

// Points both edit hooks at the windows here, so code that calls a hook opens the matching editor.
// Calling this again changes nothing.
void paletteWindowsInstall()
{
  paletteEditHook = paletteEditWindow;
  monoPaletteEditHook = monoPaletteEditWindow;
}

void paletteWindowsReset()
{
  stdDialogForget(&paletteDlg);
  stdDialogForget(&levelDlg);
  freePresetIcons();
  rasterFree(L.swatch.picture.raster);
  L.swatch.picture.raster = NULL;
  memset(&S, 0, sizeof S);
  // Zeroing S would leave key 0 marked as being dragged, so the no-drag value is set again.
  S.dragKey = -1;
}
