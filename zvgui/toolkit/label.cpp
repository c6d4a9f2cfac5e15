// Prompts, text blocks, group frames, pictures, shapes, caption plates and
// progress bars.
#include "label.h"

#include <stdio.h>

#include "draw.h"
#include "font.h"
#include "raster.h"
#include "wingraph.h"

// ---- prompt ----

void promptPaint(graphObjDef *w)
{
  if (!w->prompt.label)
    return;
  int th;
  stringExtent(w->prompt.label, NULL, &th);
  if (w->prompt.disabled == 1) {
    goDrawText(GO_WHITE, w->prompt.label, w->left + 1, w->top + th + 1);
    goDrawText(GO_SHADOW, w->prompt.label, w->left, w->top + th);
  } else {
    goDrawText(GO_BLACK, w->prompt.label, w->left, w->top + th);
  }
}

void promptRedraw(graphObjDef *w)
{
  if (!w)
    return;
  graphObjPaintBegin(w);
  int tw = 0, th = 0;
  if (w->prompt.label)
    stringExtent(w->prompt.label, &tw, &th);
  goFill(GO_FACE, w->left, w->top, w->left + tw + 1, w->top + th + 1);
  promptPaint(w);
  graphObjPaintEnd(w);
}

// ---- text block ----

typedef void (*wrapVisitFn)(void *ctx, int index, const char *line, int n);

// Splits text into the lines of a block `width` pixels wide and hands each
// to visit; returns their number.  A line grows while the characters measured
// so far fit; when they stop fitting it goes back to its last blank (which is
// dropped), or, in a word wider than the block, ends before the character
// that did not fit (keeping at least one).
static int wrapWalk(const char *text, int width, wrapVisitFn visit, void *ctx)
{
  const fontDef *f = currentFont();
  const char *p = text;
  int count = 0;
  for (;;) {
    int n = 0, blank = -1;
    int64_t measured = 0;  // width of the first n characters
    for (;;) {
      char c = p[n];
      if (c == ' ')
        blank = n;
      if (c == 0) {
        visit(ctx, count, p, n);
        return count + 1;
      }
      if (c == '\n') {
        visit(ctx, count++, p, n);
        p += n + 1;
        break;
      }
      if (measured <= width) {
        measured += fontCharAdvance(f, (unsigned char)c);
        n++;
        continue;
      }
      if (blank >= 0) {
        visit(ctx, count++, p, blank);
        p += blank + 1;
      } else {
        int keep = n - 1 < 1 ? 1 : n - 1;
        visit(ctx, count++, p, keep);
        p += keep;
      }
      break;
    }
  }
}

static void countNothing(void *, int, const char *, int) {}

static void keepLongest(void *ctx, int, const char *, int n)
{
  int *most = (int *)ctx;
  if (n > *most)
    *most = n;
}

struct textBlockPaintCtx {
  int left, top;
};

static void paintLine(void *ctx, int index, const char *line, int n)
{
  textBlockPaintCtx *c = (textBlockPaintCtx *)ctx;
  goDrawTextN(line, n, c->left, c->top + (index + 1) * lineHeight);
}

void textBlockPaint(graphObjDef *w)
{
  if (!w->textBlock.label)
    return;
  setColor(w->textBlock.color);
  textBlockPaintCtx ctx = {w->left, w->top};
  wrapWalk(w->textBlock.label, w->width, paintLine, &ctx);
}

int textBlockLineCount(graphObjDef *w)
{
  if (!w || !w->textBlock.label)
    return 0;
  return wrapWalk(w->textBlock.label, w->width, countNothing, NULL);
}

int textBlockMaxChars(graphObjDef *w)
{
  int most = 0;
  if (w && w->textBlock.label)
    wrapWalk(w->textBlock.label, w->width, keepLongest, &most);
  return most;
}

// ---- group frame ----

void drawGroupFrame(int x, int y, int w, int h, const char *title)
{
  drawEtchedBox(x, y, w, h);
  if (!title)
    return;
  int tw, th;
  stringExtent(title, &tw, &th);
  goFill(GO_FACE, x + 6, y - th / 2, x + tw + 12, y + th / 2);
  goDrawText(GO_BLUE, title, x + 9, y + th / 2);
}

void groupFramePaint(graphObjDef *w) { drawGroupFrame(w->left, w->top, w->width, w->height, w->frame.title); }

// ---- picture and shape ----

void picturePaint(graphObjDef *w) { goDrawRaster(w->picture.raster, w->left, w->top); }

int pictureEvent(int kind, int, int, int, graphObjDef *w)
{
  if (kind != ZVEV_LEFT_DOWN)
    return 1;
  if (w->window)
    selectWindow(*w->window);
  return graphObjCall(w->picture.callback, w);
}

void shapePaint(graphObjDef *w)
{
  int l = w->left, t = w->top;
  setColor(w->shape.color);
  switch (w->shape.shape) {
  case 0: drawLine(l, t, l + w->width, t + w->height); break;
  case 1: drawFillRectangle(l, t, l + w->width, t + w->height); break;
  case 2: drawEllipse(l + w->width / 2, t + w->height / 2, w->width / 2, w->height / 2); break;
  default: break;
  }
}

// ---- caption plate ----

// Icon then label from x, vertically centred in the widget.
static void drawIconAndLabel(const graphObjDef *w, rasterDef *icon, const char *label, int x)
{
  if (icon) {
    goDrawRaster(icon, x, w->top + (w->height - icon->height) / 2 + 1);
    x += icon->width + 6;
  }
  if (label) {
    int th;
    stringExtent(label, NULL, &th);
    goDrawText(GO_BLACK, label, x, w->top + (w->height + th) / 2);
  }
}

void captionPaint(graphObjDef *w)
{
  int l = w->left, t = w->top;
  goFill(GO_FACE, l, t, l + w->width, t + w->height);
  drawUpBox(l, t, w->width, w->height);
  drawDownBox2(l + 3, t + 3, w->width - 6, w->height - 6);
  drawIconAndLabel(w, w->caption.icon, w->caption.label, l + 6);
}

// ---- progress bar ----

void progressBarPaint(graphObjDef *w)
{
  const goProgressDef *p = &w->progress;
  int l = w->left, t = w->top, h = w->height;
  int gx = l + w->width - 103;  // the gauge's left edge
  goFill(GO_FACE, l, t, l + w->width, t + h);
  drawUpBox(l, t, w->width, h);
  drawDownBox2(l + 3, t + 3, w->width - 109, h - 6);
  drawDownBox(gx, t + 3, 100, h - 6);
  if (p->total <= 0) {
    // No total: nothing to divide by; the label alone.
    drawIconAndLabel(w, p->icon, p->label, l + 6);
    return;
  }
  int tw, th;
  if (p->valueText) {
    stringExtent(p->valueText, &tw, &th);
    goDrawText(GO_BLACK, p->valueText, gx - tw - 6, t + (h + th) / 2);
  }
  int64_t percent = (int64_t)p->done * 100 / p->total;
  if (percent < 0)
    percent = 0;
  if (percent > 100)
    percent = 100;
  goFill(p->barColor, gx + 1, t + 4, gx + (int)(percent * 98 / 100) + 1, t + h - 4);
  char text[16];
  snprintf(text, sizeof text, "%d%%", (int)percent);
  stringExtent(text, &tw, &th);
  goDrawText(GO_BLACK, text, gx + (100 - tw) / 2, t + (h + th) / 2);
}

void progressBarDraw(graphObjDef *w)
{
  if (!w)
    return;
  graphObjPaintBegin(w);
  progressBarPaint(w);
  graphObjPaintEnd(w);
}

void progressBarRedraw(graphObjDef *w) { progressBarDraw(w); }
