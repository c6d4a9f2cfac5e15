// The height-field editor (see hfedit.h).
#include "hfedit.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "colordlg.h"
#include "curvewin.h"
#include "dialog.h"
#include "draw.h"
#include "heightfield.h"
#include "inputdlg.h"
#include "list.h"
#include "msgdlg.h"
#include "multisel.h"
#include "palette.h"
#include "poly2d.h"
#include "raster.h"
#include "reqlimit.h"
#include "rfilter.h"
#include "stddlg.h"
#include "voxel.h"
#include "zvmem.h"

heightFieldEditStateDef heightFieldEditState;
heightFieldEditWidgetsDef heightFieldEditWidgets;

namespace {

enum {
  WINDOW_WIDTH = 615,
  WINDOW_HEIGHT = 530,
  PREVIEW_BACK = 172,  // light grey around a field smaller than the preview
  STRIP_WIDTH = 256,
  STRIP_HEIGHT = 20,
  BUTTON_SIZE = 33,
  COLUMN_GAP = 4,  // four buttons a row in the 150-pixel column
  ERODE_PASSES = 4
};
const float ERODE_AMOUNT = 0.02f;

heightFieldEditStateDef &S = heightFieldEditState;
heightFieldEditWidgetsDef &W = heightFieldEditWidgets;
dialogDef editDlg;

// ---- the filters ----

// The 5 x 5 kernels of the raster filter table by name, and the one the
// height fields add: weight 1 in the four corners.
const int *tableKernel(const char *name)
{
  for (const rasterFilterDef &f : rasterFilters)
    if (f.kernel5x5 && strcmp(f.name, name) == 0)
      return f.kernel5x5;
  return NULL;
}
const int diagonalShatter[26] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 4};

struct fieldFilterDef {
  const char *label;      // shown in the filter list
  const char *tableName;  // the raster filter's name, or NULL for the kernel below
  const int *kernel;
};
const fieldFilterDef fieldFilters[] = {
    {"low Soften", "Low Soften", NULL},         {"high Soften", "High Soften", NULL},
    {"medium Sharpen", "Medium Sharpen", NULL}, {"soft Sharpen", "Soft Sharpen", NULL},
    {"diagonal Shatter", NULL, diagonalShatter}, {"horizontal Blur", "Horizontal Blur", NULL},
    {"vertical Blur", "Vertical Blur", NULL},
};
const int FILTER_COUNT = (int)(sizeof fieldFilters / sizeof fieldFilters[0]);

const int *filterKernel(int i) { return fieldFilters[i].tableName ? tableKernel(fieldFilters[i].tableName) : fieldFilters[i].kernel; }

// ---- the stack ----

heightFieldDef *top() { return S.count > 0 ? S.stack[0] : NULL; }

// Pushes the field at entry 0 (the callers check for room first).
void push(heightFieldDef *field)
{
  if (!field)
    return;
  memmove(&S.stack[1], &S.stack[0], (size_t)S.count * sizeof S.stack[0]);
  S.stack[0] = field;
  S.count++;
}

// Entry i taken off the stack (the caller's now).
heightFieldDef *detach(int i)
{
  heightFieldDef *f = S.stack[i];
  memmove(&S.stack[i], &S.stack[i + 1], (size_t)(S.count - i - 1) * sizeof S.stack[0]);
  S.count--;
  S.stack[S.count] = NULL;
  return f;
}

void removeEntry(int i) { heightFieldFree(detach(i)); }

bool stackFull()
{
  if (S.count < HF_EDIT_STACK)
    return false;
  warningDialog("Height field Edit", "The stack already holds 16 height fields:\ndelete one first.", "Ok", NULL, NULL);
  return true;
}

// ---- displays ----

// The palette's 256 colours; false when there is no palette.
bool paletteTable(const paletteDef *palette, uint32_t table[256])
{
  int *colours = paletteToTable(palette);
  if (!colours)
    return false;
  for (int i = 0; i < 256; i++)
    table[i] = (uint32_t)colours[i] & 0xFFFFFFu;
  memFree(colours);
  return true;
}

void drawStrip()
{
  uint32_t table[256];
  if (!S.strip || !paletteTable(S.palette, table))
    return;
  for (int y = 0; y < STRIP_HEIGHT; y++)
    memcpy(&S.strip->pixels[y * STRIP_WIDTH], table, sizeof table);
}

// Every number the editor reads (its fields and its operations' dialogs)
// goes through the request-limit parsers: a text that is not a finite float,
// or a whole number out of its range, is refused with the warning naming the
// field, and the operation changes nothing.
bool refused(const reqRefusalDef *why)
{
  reqWarn("Height field Edit", why);
  return false;
}

bool typedFloat(const char *field, const char *text, float *out)
{
  return reqTypedFloatOrWarn("Height field Edit", field, text, out);
}

bool typedInt(const char *field, const char *text, int min, int max, int *out)
{
  reqRefusalDef why;
  int v = reqTypedInt(text);
  if (!reqCheckRange(&why, field, v, min, max))
    return refused(&why);
  *out = v;
  return true;
}

// The sea level the preview draws: 0 while the text is not a finite number
// (Ok and View refuse it).
float seaLevel()
{
  float sea = 0.0f;
  return reqTypedFloat(NULL, NULL, W.seaText.input.text, &sea) ? sea : 0.0f;
}

// The sea level for Ok and View: false after the warning.
bool checkedSeaLevel(float *sea) { return typedFloat(W.seaLabel.prompt.label, W.seaText.input.text, sea); }

int previewDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  int l = w->left, t = w->top, r = l + w->width - 1, b = t + w->height - 1;
  heightFieldDef *f = top();
  uint32_t table[256];
  if (!f || !paletteTable(S.palette, table)) {
    goFill(GO_BLACK, l, t, r, b);
    graphObjPaintEnd(w);
    return 1;
  }
  goFill(PREVIEW_BACK, l, t, r, b);
  float lo, hi, sea = seaLevel();
  heightFieldRange(f, &lo, &hi);
  heightFieldColorize(f, sea, hi, table, heightFieldEditZoom(f->width, f->height), 0);
  heightFieldPaintBelow(f, sea, S.seaColor);
  // A field wider than the preview shows its top-left part.
  setClipRect(l, t, r, b);
  if (f->colorRaster)
    goDrawRaster(f->colorRaster, l, t);
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

void setText(graphObjDef *w, const char *text)
{
  snprintf(w->input.text, sizeof w->input.text, "%s", text);
  w->input.scroll = 0;
}

void refresh()
{
  char size[64] = "", min[32] = "", max[32] = "";
  if (heightFieldDef *f = top()) {
    float lo, hi;
    heightFieldRange(f, &lo, &hi);
    snprintf(size, sizeof size, "(%d) %d x %d", S.count, f->width, f->height);
    snprintf(min, sizeof min, "%g", lo);
    snprintf(max, sizeof max, "%g", hi);
  }
  setText(&W.sizeText, size);
  setText(&W.minText, min);
  setText(&W.maxText, max);
  graphObjDef *all[] = {&W.preview, &W.sizeText, &W.minText, &W.maxText};
  for (graphObjDef *g : all)
    graphObjDraw(g);
}

// The preview's brush: a left press stamps the profile on the top field at
// the cell under the pointer.
int previewEvent(int kind, int x, int y, int, graphObjDef *w)
{
  heightFieldDef *f = top();
  if (kind != ZVEV_LEFT_DOWN || !S.brush || !f)
    return 1;
  int scale = f->colorScale > 0 ? f->colorScale : 1;
  heightFieldStamp(f, S.brush, (x - w->left) / scale, (y - w->top) / scale);
  refresh();
  return 1;
}

// ---- the operations ----

// Capped to 1 .. HF_EDIT_MAX_SIZE.
int sideOf(const char *text)
{
  long v = strtol(text, NULL, 10);
  return v < 1 ? 1 : v > HF_EDIT_MAX_SIZE ? HF_EDIT_MAX_SIZE : (int)v;
}

void opNew()
{
  if (stackFull())
    return;
  int w, h;
  if (heightFieldDef *f = top()) {
    w = f->width;
    h = f->height;
  } else {
    inputFieldDef fields[2] = {{"width :", "64"}, {"height :", "64"}};
    multiInputDialog("Height Field Size", 2, fields);
    w = sideOf(fields[0].text);
    h = sideOf(fields[1].text);
  }
  push(heightFieldNew(w, h));
}

// op made on a copy of the top field a: when every height stayed finite
// the result replaces a (true); otherwise a stays and the warning names the
// typed value that made it (field and text; no text for an operation
// without one).
template <class Op>
bool onCopy(heightFieldDef *a, const char *field, const char *text, Op op)
{
  heightFieldDef *made = heightFieldCopy(a);
  if (!made)
    return false;
  op(made);
  for (int64_t i = 0; i < (int64_t)made->width * made->height; i++)
    if (!isfinite(made->heights[i])) {
      heightFieldFree(made);
      reqRefusalDef why;
      reqRefuseFloatResult(&why, field, text);
      return refused(&why);
    }
  heightFieldFree(S.stack[0]);
  S.stack[0] = made;
  return true;
}

void opSet(heightFieldDef *f)
{
  inputFieldDef fields[4] = {{"min height :", "-1"}, {"max height :", "1"}, {"frequency :", "10"}, {"seed :", ""}};
  snprintf(fields[3].text, sizeof fields[3].text, "%d", heightFieldSeed());
  multiInputDialog("Height Field Set", 4, fields);
  float min, max;
  int step, seed;
  // A step past the widest field ends at the same three knots.
  if (!typedFloat(fields[0].label, fields[0].text, &min) || !typedFloat(fields[1].label, fields[1].text, &max) ||
      !typedInt(fields[2].label, fields[2].text, 1, HF_EDIT_MAX_FREQUENCY, &step) ||
      !typedInt(fields[3].label, fields[3].text, INT32_MIN, INT32_MAX, &seed))
    return;
  // Heights past the float range come of a span too wide: the end farther
  // from 0 is named.
  const inputFieldDef &wide = fabsf(min) > fabsf(max) ? fields[0] : fields[1];
  onCopy(f, wide.label, wide.text, [&](heightFieldDef *t) { heightFieldNoise(t, min, max, step, seed); });
}

// A one-number dialog's answer: false (after the warning) when refused; the
// text as typed in *text.
bool askFloat(const char *title, const char *prompt, float *out, const char **text = NULL)
{
  const char *answer = inputDialog(title, prompt, "0");
  if (text)
    *text = answer;
  return typedFloat(prompt, answer, out);
}

// A list dialog closed without a choice applies nothing.
void opFilter(heightFieldDef *f)
{
  listDef *names = NULL;
  for (const fieldFilterDef &row : fieldFilters)
    listAppend(&names, (void *)row.label);
  int i = selectionDialog("Height Field Filter", "Ok", NULL, names);
  listFree(&names);
  if (i >= 0 && i < FILTER_COUNT && filterKernel(i))
    heightFieldFilter5x5(f, filterKernel(i));
}

void opErode(heightFieldDef *f)
{
  const int *soften = tableKernel("High Soften");
  for (int i = 0; i < ERODE_PASSES; i++) {
    heightFieldErode(f, ERODE_AMOUNT);
    if (soften)
      heightFieldFilter5x5(f, soften);
  }
}

// The voxel view on a coloured, flooded copy of the top field.
void opView(const heightFieldDef *f)
{
  uint32_t table[256];
  heightFieldDef *copy = heightFieldCopy(f);
  if (copy && paletteTable(S.palette, table)) {
    float lo, hi, sea;
    if (!checkedSeaLevel(&sea)) {
      heightFieldFree(copy);
      return;
    }
    heightFieldRange(copy, &lo, &hi);
    heightFieldColorize(copy, sea, hi, table, 1, 0);
    heightFieldFloodBelow(copy, sea, S.seaColor);
    voxelView(copy);
  }
  heightFieldFree(copy);
}

struct operationDef {
  const char *label;
  const char *tip;
};
const operationDef operations[] = {
    {"new", "Add a new height field"},
    {"set", "Set the heights of the current height field"},
    {"ptb", "Perturb the current height field"},
    {"flt", "Filters"},
    {"ero", "Erode"},
    {"Add", "Add the two height field on the top of the stak"},
    {"Mul", "Multiply the two height field on the top of the stak"},
    {"addi", "Add the two height field if the height of the first is greater than..."},
    {"Inc", " Add a value"},
    {"Scl", "Scale"},
    {"Swp", "Swap"},
    {"Del", "Removes the current height field"},
    {"Dup", "Duplicates the current height field"},
    {"Drw", "Draw on the current height field"},
    {"View", "Preview"},
};
static_assert(sizeof operations / sizeof operations[0] == HF_OP_COUNT, "one button per operation");

void runOperation(int op)
{
  heightFieldDef *a = top(), *b = S.count > 1 ? S.stack[1] : NULL;
  switch (op) {
  case HF_OP_NEW: opNew(); break;
  case HF_OP_SET:
    if (a)
      opSet(a);
    break;
  case HF_OP_PTB:
    if (a) {
      const char *prompt = "Perturbation amplitude :";
      int amplitude;
      if (typedInt(prompt, inputDialog("Height Field Pertub", prompt, "2"), -HF_EDIT_MAX_SIZE, HF_EDIT_MAX_SIZE,
                   &amplitude))
        heightFieldWarp(a, amplitude);
    }
    break;
  case HF_OP_FLT:
    if (a)
      opFilter(a);
    break;
  case HF_OP_ERO:
    if (a)
      opErode(a);
    break;
  case HF_OP_ADD:
  case HF_OP_MUL:
  case HF_OP_ADDI: {
    if (!b)
      break;
    // The second field is used up only when the result is taken.
    const char *name = operations[op].label;
    bool taken;
    if (op == HF_OP_ADD) {
      taken = onCopy(a, name, NULL, [b](heightFieldDef *t) { heightFieldAdd(t, b); });
    } else if (op == HF_OP_MUL) {
      taken = onCopy(a, name, NULL, [b](heightFieldDef *t) { heightFieldMultiply(t, b); });
    } else {
      float above;
      if (!askFloat("Height Field Add", "Add if height is greater than :", &above))
        break;
      taken = onCopy(a, name, NULL, [b, above](heightFieldDef *t) { heightFieldAddAbove(t, b, above); });
    }
    if (taken)
      removeEntry(1);
    break;
  }
  case HF_OP_INC:
  case HF_OP_SCL: {
    float v;
    const char *prompt = "height to add :", *text = NULL;
    void (*apply)(heightFieldDef *, float) = op == HF_OP_INC ? heightFieldOffset : heightFieldScale;
    if (a && askFloat("Height Field Increase", prompt, &v, &text))
      onCopy(a, prompt, text, [apply, v](heightFieldDef *t) { apply(t, v); });
    break;
  }
  case HF_OP_SWP:
    if (b) {
      S.stack[0] = b;
      S.stack[1] = a;
    }
    break;
  case HF_OP_DEL:
    if (a)
      removeEntry(0);
    break;
  case HF_OP_DUP:
    if (a && !stackFull())
      push(heightFieldCopy(a));
    break;
  case HF_OP_DRW:
    poly2dFree(S.brush);
    S.brush = curveEditWindow(NULL);
    break;
  case HF_OP_VIEW:
    if (a)
      opView(a);
    break;
  default: break;
  }
}

int operationPicked(graphObjDef *bar)
{
  int op = bar->toolBar.current;
  bar->toolBar.current = -1;
  runOperation(op);
  graphObjDraw(bar);
  refresh();
  return 1;
}

// ---- the palette and the sea ----

int paletteEditPressed(graphObjDef *)
{
  paletteEdit(S.palette);
  drawStrip();
  graphObjDraw(&W.paletteStrip);
  refresh();
  return 1;
}

int seaColorPressed(graphObjDef *)
{
  S.seaColor = colorDialog(S.seaColor) & 0xFFFFFF;
  refresh();
  return 1;
}

int seaLevelEntered(graphObjDef *)
{
  graphObjDraw(&W.preview);
  return 1;
}

// ---- the window ----

int closeWindow(int ok)
{
  S.ok = ok;
  dialogClose(editDlg.windowKey);
  return 0;
}
// Ok on a field that makes no object (less than 2 x 2 cells), or whose
// colours cannot be made or stored with it at the typed scale, would lose
// the work without a word: said, and the window stays open.
int okPressed(graphObjDef *)
{
  const heightFieldDef *f = top();
  char text[sizeof(reqRefusalDef::text)] = "";  // room for a refusal's whole text
  float sea;
  if (f && !checkedSeaLevel(&sea))
    return 1;
  if (f && (f->width < 2 || f->height < 2)) {
    snprintf(text, sizeof text, "A %d x %d height field makes no object:\nit needs 2 x 2 cells at least.", f->width,
             f->height);
  } else if (f) {
    // The result as it will be: this field with the editor's palette.
    heightFieldDef result = {};
    result.width = f->width;
    result.height = f->height;
    result.heights = f->heights;
    result.palette = S.palette;
    int scale = reqTypedInt(W.scaleText.input.text);
    reqRefusalDef why;
    if (!reqCheckBytes(&why, W.scaleLabel.prompt.label, scale, heightFieldColorBytes(&result, scale)))
      snprintf(text, sizeof text, "%s", why.text);
    else if (!heightFieldColorScaleFits(&result, scale))
      snprintf(text, sizeof text, "A scale of %d makes the colours of a %d x %d field too large:\nchoose a smaller scale.",
               scale, f->width, f->height);
  }
  if (text[0]) {
    warningDialog("Height field Edit", text, "Ok", NULL, NULL);
    return 1;
  }
  return closeWindow(1);
}
int cancelPressed(graphObjDef *) { return closeWindow(0); }

void frame(graphObjDef *w, const char *title, int left, int top, int width, int height)
{
  stdDialogWidget(w, GO_FRAME, left, top, width, height);
  w->frame.title = title;
}

void textField(graphObjDef *w, const char *text, int editable, int left, int top, int width)
{
  stdDialogWidget(w, GO_INPUT, left, top, width, 27);
  w->input.editable = (uint8_t)editable;
  setText(w, text);
}

void buildWindow()
{
  memset(&editDlg, 0, sizeof editDlg);
  memset(&W, 0, sizeof W);
  stdDialogWidget(&W.preview, GO_FREE, 10, 10, HF_EDIT_PREVIEW, HF_EDIT_PREVIEW);
  W.preview.app.drawFn = previewDraw;
  W.preview.app.eventFn = previewEvent;
  frame(&W.sizeFrame, "Size", 10, 320, 260, 140);
  stdDialogLabel(&W.sizeLabel, "Size :", 20, 330);
  textField(&W.sizeText, "", 0, 20, 350, 240);
  stdDialogLabel(&W.minLabel, "Min. height :", 20, 390);
  stdDialogLabel(&W.maxLabel, "Max. height :", 160, 390);
  textField(&W.minText, "", 0, 20, 410, 100);
  textField(&W.maxText, "", 0, 160, 410, 100);
  frame(&W.displayFrame, "Display Parameters", 330, 10, 276, 260);
  stdDialogLabel(&W.seaLabel, "Sea level :", 340, 40);
  textField(&W.seaText, "0", 1, 340, 60, 100);
  W.seaText.input.enterFn = seaLevelEntered;
  stdDialogButton(&W.seaColorButton, "Sea color...", seaColorPressed, 460, 64, 100, 20);
  stdDialogLabel(&W.paletteLabel, "Palette :", 340, 100);
  stdDialogWidget(&W.paletteStrip, GO_PICTURE, 340, 122, STRIP_WIDTH, STRIP_HEIGHT);
  W.paletteStrip.picture.raster = S.strip;
  stdDialogButton(&W.paletteEditButton, "Edit ...", paletteEditPressed, 430, 160, 70, 20);
  frame(&W.textureFrame, "Texture", 340, 200, 256, 65);
  stdDialogLabel(&W.disturbanceLabel, "Disturbance :", 350, 210);
  textField(&W.disturbanceText, "2", 1, 350, 230, 100);
  stdDialogLabel(&W.scaleLabel, "Scale :", 490, 210);
  textField(&W.scaleText, "3", 1, 490, 230, 100);
  stdDialogWidget(&W.operations, GO_TOOL_BAR, 330, 300, 150, 200);
  goToolBarDef *bar = &W.operations.toolBar;
  bar->hGap = bar->vGap = COLUMN_GAP;
  bar->count = HF_OP_COUNT;
  bar->current = -1;
  for (int i = 0; i < HF_OP_COUNT; i++) {
    toolButtonDef *b = &bar->buttons[i];
    b->width = b->height = BUTTON_SIZE;
    b->text = operations[i].label;
    b->tip = operations[i].tip;
    b->callback = operationPicked;
  }
  stdDialogButton(&W.ok, "Ok", okPressed, 30, 480, 70, 20);
  stdDialogButton(&W.cancel, "Cancel", cancelPressed, 120, 480, 70, 20);
  // Frames first, so that their contents paint over them.
  graphObjDef *all[] = {&W.sizeFrame,      &W.displayFrame,      &W.textureFrame,      &W.preview,
                        &W.sizeLabel,      &W.sizeText,          &W.minLabel,          &W.minText,
                        &W.maxLabel,       &W.maxText,           &W.seaLabel,          &W.seaText,
                        &W.seaColorButton, &W.paletteLabel,      &W.paletteStrip,      &W.paletteEditButton,
                        &W.disturbanceLabel, &W.disturbanceText, &W.scaleLabel,        &W.scaleText,
                        &W.operations,     &W.ok,                &W.cancel};
  for (graphObjDef *g : all)
    dialogAddObj(&editDlg, g);
}

// Frees what the editor holds but the brush.
void releaseAll()
{
  while (S.count > 0)
    removeEntry(S.count - 1);
  paletteFree(S.palette);
  S.palette = NULL;
  rasterFree(S.strip);
  S.strip = NULL;
  W.paletteStrip.picture.raster = NULL;
}

// The top field coloured for the object: the editor's palette, the sea,
// the texture's scale and disturbance.
heightFieldDef *takeResult()
{
  heightFieldDef *result = detach(0);
  paletteFree(result->palette);
  result->palette = S.palette;
  S.palette = NULL;
  result->waterColor = S.seaColor;
  result->waterLevel = seaLevel();
  uint32_t table[256];
  if (paletteTable(result->palette, table)) {
    float lo, hi;
    heightFieldRange(result, &lo, &hi);
    heightFieldColorize(result, result->waterLevel, hi, table, reqTypedInt(W.scaleText.input.text),
                        reqTypedInt(W.disturbanceText.input.text));
  }
  heightFieldFloodBelow(result, result->waterLevel, result->waterColor);
  return result;
}

}  // namespace

int heightFieldEditZoom(int width, int height)
{
  int side = width > height ? width : height;
  if (side < 1)
    return 1;
  int z = (HF_EDIT_PREVIEW - 1) / side;
  return z < 1 ? 1 : z;
}

heightFieldDef *heightFieldEdit(heightFieldDef *start)
{
  if (editDlg.isOpen)
    return NULL;
  S.count = 0;
  if (start)
    push(heightFieldCopy(start));
  S.palette = start && start->palette ? paletteDup(start->palette) : paletteNew();
  S.seaColor = start ? start->waterColor : 255;
  S.ok = 0;
  S.strip = rasterNew(STRIP_WIDTH, STRIP_HEIGHT, 0);
  drawStrip();
  buildWindow();
  if (dialogOpen(&editDlg, 4, 4, "Height field Edit", WINDOW_WIDTH, WINDOW_HEIGHT)) {
    refresh();
    stdDialogModalLoop(&editDlg);
  }
  heightFieldDef *result = S.ok && S.count > 0 && S.palette ? takeResult() : NULL;
  releaseAll();
  dialogFreeObjs(&editDlg);
  return result;
}

void heightFieldEditReset()
{
  stdDialogForget(&editDlg);
  releaseAll();
  poly2dFree(S.brush);
  memset(&S, 0, sizeof S);
  memset(&W, 0, sizeof W);
}
