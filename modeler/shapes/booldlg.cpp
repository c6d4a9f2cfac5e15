// The shape boolean dialog (see booldlg.h).
#include "booldlg.h"

#include <math.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "font.h"
#include "poly2d.h"
#include "shapebool.h"
#include "stddlg.h"
#include "zvmem.h"

// Runs a modal dialog that previews the results of shape2dBooleanAll one at a time and returns a
// copy of the picked one. shapeBooleanDialog computes the set, builds the widgets and runs the
// modal loop. Meanwhile the callbacks, which get only a widget or a size, reach the dialog, the
// results and the answer through the statics here. This shared state allows a single dialog at a
// time.
shapeBoolWidgetsDef shapeBoolWidgets;

static dialogDef boolDlg;
// Owned by shapeBooleanDialog. The preview's shown pointer only borrows a shape from this set, so
// it must not outlive it.
static shapeSetDef *boolResults;  // the five results while the dialog runs
static int boolAnswer;            // 1 when "Ok" closed the dialog

// Button labels in the order of shape2dBooleanAll's results.
static const char *const operationLabels[] = {"A Union B", "A Inter B", "A - B", "B - A", "A + B"};
static_assert(sizeof operationLabels / sizeof operationLabels[0] == BOOL_RESULT_COUNT, "one button per result");
static const char *const orgLabels[] = {"Keep", "Remove"};

enum {
  DLG_WIDTH = 550,
  DLG_HEIGHT = 460,
  PREVIEW_SIZE = 400,
  COLUMN_WIDTH = 120,
  COLUMN_HEIGHT = 130,
  BUTTON_WIDTH = 100,
  BUTTON_HEIGHT = 20,
  COLUMN_HGAP = 10,  // the buttons stand in one column at 10, 30, 55, ...
  COLUMN_VGAP = 5,
  PREVIEW_BACK = 0,  // black
  PREVIEW_LINE = 210
};

// NULL outside a run and when the preview's allocation failed, so each caller tests it.
static boolPreviewDef *previewOf() { return (boolPreviewDef *)shapeBoolWidgets.preview.app.userData; }

// Takes the smaller of the two axis ratios so that the whole box fits: a 200 by 50 box in 400 by
// 400 gives 2 and 8, hence 2. An axis with zero or non-finite extent is left out.
float boolPreviewScale(const boolPreviewDef *p, int width, int height)
{
  float dx = p->maxX - p->minX, dy = p->maxY - p->minY, scale = 0.0f;
  if (dx > 0.0f && isfinite(dx))
    scale = (float)width / dx;
  if (dy > 0.0f && isfinite(dy) && (scale == 0.0f || (float)height / dy < scale))
    scale = (float)height / dy;
  // The fallback of 1 covers a box without a usable extent, a quotient that overflowed and a
  // preview squeezed to no size.
  return scale > 0.0f && isfinite(scale) ? scale : 1.0f;
}

void buildShapeBooleanDialog()
{
  shapeBoolWidgetsDef *w = &shapeBoolWidgets;
  // Also wipes isOpen and the earlier picks, so this may run only while the dialog is closed, and
  // each run starts at the first operation with "Remove" selected.
  memset(&boolDlg, 0, sizeof boolDlg);
  memset(w, 0, sizeof *w);
  stdDialogWidget(&w->label, GO_PROMPT, 10, 10, COLUMN_WIDTH, lineHeight);
  w->label.prompt.label = "Bool. operation :";
  stdDialogWidget(&w->operations, GO_TOOL_BAR, 10, 30, COLUMN_WIDTH, COLUMN_HEIGHT);
  goToolBarDef *bar = &w->operations.toolBar;
  bar->hGap = COLUMN_HGAP;
  bar->vGap = COLUMN_VGAP;
  bar->count = BOOL_RESULT_COUNT;
  for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
    bar->buttons[i].width = BUTTON_WIDTH;
    bar->buttons[i].height = BUTTON_HEIGHT;
    bar->buttons[i].text = operationLabels[i];
    bar->buttons[i].callback = boolOperationPicked;
  }
  bar->current = 0;
  stdDialogWidget(&w->orgShapes, GO_RADIO_GROUP, 10, 200, COLUMN_WIDTH, 80);
  w->orgShapes.radioGroup.title = "Org. Shapes";
  w->orgShapes.radioGroup.count = 2;
  w->orgShapes.radioGroup.labels[BOOL_ORG_KEEP] = orgLabels[BOOL_ORG_KEEP];
  w->orgShapes.radioGroup.labels[BOOL_ORG_REMOVE] = orgLabels[BOOL_ORG_REMOVE];
  w->orgShapes.radioGroup.selected = BOOL_ORG_REMOVE;
  stdDialogWidget(&w->preview, GO_FREE, 140, 10, PREVIEW_SIZE, PREVIEW_SIZE);
  w->preview.app.drawFn = boolPreviewDraw;
  w->preview.app.eventFn = boolPreviewEvent;
  stdDialogButton(&w->ok, "Ok", boolDialogOk, 10, 430, 70, 20);
  stdDialogButton(&w->cancel, "Cancel", boolDialogCancel, 100, 430, 70, 20);
  graphObjDef *all[] = {&w->label, &w->operations, &w->orgShapes, &w->preview, &w->ok, &w->cancel};
  for (graphObjDef *g : all)
    dialogAddObj(&boolDlg, g);
  boolDlg.resizeHook = boolDialogResize;
}

int boolOperationPicked(graphObjDef *w)
{
  boolPreviewDef *p = previewOf();
  int i = w->toolBar.current;
  if (p)
    p->shown = boolResults && i >= 0 && i < boolResults->count ? boolResults->shapes[i] : NULL;
  graphObjDraw(&shapeBoolWidgets.preview);
  return 1;
}

// A coordinate of the preview: truncated toward zero, kept far inside the
// int range for any shape.
static int pixel(float v)
{
  // Written as a negated comparison so that NaN lands here too; converting NaN or an out-of-range
  // float to int is undefined.
  if (!(v > -1e6f))
    return -1000000;
  return v < 1e6f ? (int)v : 1000000;
}

int boolPreviewDraw(graphObjDef *w)
{
  const boolPreviewDef *p = (const boolPreviewDef *)w->app.userData;
  graphObjPaintBegin(w);
  int l = w->left, t = w->top, r = l + w->width - 1, b = t + w->height - 1;
  setSuperClip(l, t, r, b);
  setColor(PREVIEW_BACK);
  drawFillRectangle(l, t, r, b);
  setColor(PREVIEW_LINE);
  for (int c = 0; p && p->shown && c < p->shown->count; c++) {
    poly2dDef *poly = curve2dToPoly2d(p->shown->curves[c], BOOL_STEPS);
    int n = poly ? poly->count : 0;
    for (int k = 0; k < n; k++) {
      // Pairs each point with its predecessor; at k = 0 the modulo picks the last point, which
      // closes the outline.
      const poly2dPointDef &from = poly->points[(k + n - 1) % n], &to = poly->points[k];
      // Shape y grows upward and window y downward, hence the subtraction: at scale 2 and height
      // 400, a point 50 above minY is drawn at t + 300.
      drawLine(l + pixel(p->scale * (from.x - p->minX)), t + w->height - pixel(p->scale * (from.y - p->minY)),
               l + pixel(p->scale * (to.x - p->minX)), t + w->height - pixel(p->scale * (to.y - p->minY)));
    }
    poly2dFree(poly);
  }
  setSuperClip(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

int boolPreviewEvent(int, int, int, int, graphObjDef *) { return 1; }

static int closeWith(int answer)
{
  // Only the two buttons set this, so a dialog ended in another way keeps the 0 stored before it
  // opened and counts as cancelled.
  boolAnswer = answer;
  dialogClose(boolDlg.windowKey);
  return 0;
}

int boolDialogOk(graphObjDef *) { return closeWith(1); }
int boolDialogCancel(graphObjDef *) { return closeWith(0); }

void boolDialogResize(int width, int height)
{
  shapeBoolWidgetsDef *w = &shapeBoolWidgets;
  int fontHeight = fontCellHeight(fontDefault());
  graphObjPlace(&w->label, 5, 5, w->label.width, w->label.height);
  graphObjPlace(&w->operations, 5, 5 + fontHeight, w->operations.width, w->operations.height);
  graphObjPlace(&w->ok, 5, height - 25, w->ok.width, w->ok.height);
  graphObjPlace(&w->cancel, 80, height - 25, w->cancel.width, w->cancel.height);
  // The toolbar has to be placed first, since this position and the preview's left edge are
  // derived from its new rectangle.
  graphObjPlace(&w->orgShapes, 5, w->operations.top + w->operations.height + 10, w->orgShapes.width, w->orgShapes.height);
  int left = w->operations.left + w->operations.width + 5;
  // The preview takes the remaining space: with a toolbar 120 wide, a 550 by 460 window gives left
  // 130 and a size of 410 by 420.
  graphObjPlace(&w->preview, left, 5, width - left - 10, (height - 25) - 5 - 10);
  if (boolPreviewDef *p = previewOf())
    p->scale = boolPreviewScale(p, w->preview.width, w->preview.height);
  dialogRedraw(boolDlg.windowKey, 1);
}

shape2dDef *shapeBooleanDialog(const shape2dDef *a, const shape2dDef *b, int *keep)
{
  // A nested call would rebuild the widgets under the open dialog. On this and the next early
  // return *keep is left unwritten.
  if (boolDlg.isOpen)
    return NULL;
  shapeSetDef *set = shape2dBooleanAll(a, b);
  if (!set)
    return NULL;
  buildShapeBooleanDialog();
  boolResults = set;
  boolAnswer = 0;
  boolPreviewDef *p = (boolPreviewDef *)memCalloc(1, sizeof(boolPreviewDef));
  // Without this record the dialog still runs and returns a result; its preview just stays black.
  if (p) {
    // The box spans both operands rather than the shown result, so origin and scale stay put when
    // another operation is picked.
    p->minX = fminf(a->minX, b->minX);
    p->minY = fminf(a->minY, b->minY);
    p->maxX = fmaxf(a->maxX, b->maxX);
    p->maxY = fmaxf(a->maxY, b->maxY);
    p->scale = boolPreviewScale(p, PREVIEW_SIZE, PREVIEW_SIZE);
    p->shown = set->count > 0 ? set->shapes[0] : NULL;
  }
  shapeBoolWidgets.preview.app.userData = p;

  if (dialogOpen(&boolDlg, 4, 4, "Boolean Operation", DLG_WIDTH, DLG_HEIGHT))
    stdDialogModalLoop(&boolDlg);
  dialogFreeObjs(&boolDlg);
  shapeBoolWidgets.preview.app.userData = NULL;
  memFree(p);

  *keep = shapeBoolWidgets.orgShapes.radioGroup.selected == BOOL_ORG_KEEP;
  int picked = shapeBoolWidgets.operations.toolBar.current;
  // Copied because the set is freed next; the caller owns the copy. Cancelling gives NULL, though
  // *keep has been written by then.
  shape2dDef *result = boolAnswer == 1 && picked >= 0 && picked < set->count ? shape2dCopy(set->shapes[picked]) : NULL;
  shapeSetFree(set);
  boolResults = NULL;
  return result;
}

void shapeBoolDialogReset()
{
  stdDialogForget(&boolDlg);
  if (boolPreviewDef *p = previewOf())
    memFree(p);
  shapeBoolWidgets.preview.app.userData = NULL;
  shapeSetFree(boolResults);
  boolResults = NULL;
  boolAnswer = 0;
}
