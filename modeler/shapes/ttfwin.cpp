// The TrueType text window.
#include "ttfwin.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "button.h"
#include "dialog.h"
#include "draw.h"
#include "filesel.h"
#include "input.h"
#include "msgdlg.h"
#include "reqlimit.h"
#include "stddlg.h"
#include "ttf.h"
#include "zvmem.h"

namespace {

const int TTFWIN_WIDTH = 420, TTFWIN_HEIGHT = 390;
const uint8_t TTFWIN_BACKGROUND = 0;  // cube index: black
const uint8_t TTFWIN_LINE = 210;      // cube index of the outlines

// The preview strip's record: its colours, the scale its outlines are drawn
// at, and the outlines in font units.
struct ttfPreviewDef {
  uint8_t background;
  uint8_t line;
  float scale;
  poly2dSetDef *polys;   // owned; NULL when none
};

dialogDef ttfDlg;
graphObjDef ttfTextLabel, ttfFileLabel, ttfBoldBox, ttfItalicBox, ttfFixedBox, ttfLoadButton, ttfFileField,
    ttfFontFrame, ttfTextField, ttfResLabel, ttfResField, ttfScaleLabel, ttfScaleField, ttfOkButton,
    ttfCancelButton, ttfPreviewArea;
// The last font loaded and its path: kept from one opening to the next
// while the program runs.
ttfFontDef *ttfFont;
char ttfFontPath[GO_INPUT_CHARS];
ttfPreviewDef *ttfPreview;
int ttfResolution;
float ttfScale;
int ttfAccepted;

// Writes the field's text and puts the cursor at its end.
void ttfSetField(graphObjDef *field, const char *format, ...) __attribute__((format(printf, 2, 3)));
void ttfSetField(graphObjDef *field, const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  vsnprintf(field->input.text, sizeof field->input.text, format, ap);
  va_end(ap);
  field->input.scroll = 0;
  field->input.cursor = (int32_t)strlen(field->input.text);
}

void ttfRedraw(graphObjDef *w)
{
  if (ttfDlg.isOpen)
    graphObjDraw(w);
}

// A window coordinate from a product of font units and scale, kept within
// what an int holds whatever scale was typed.
int ttfPixel(float v)
{
  if (!(v > -1e6f))
    return -1000000;
  return v < 1e6f ? (int)v : 1000000;
}

int ttfPreviewDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  int left = w->left, top = w->top, right = w->left + w->width - 1, bottom = w->top + w->height;
  goFill(ttfPreview ? ttfPreview->background : TTFWIN_BACKGROUND, left, top, right, bottom - 1);
  if (ttfPreview && ttfPreview->polys) {
    setClipRect(left, top, right, bottom - 1);
    setColor(ttfPreview->line);
    float s = ttfPreview->scale;
    const poly2dSetDef *set = ttfPreview->polys;
    for (int i = 0; i < set->count; i++) {
      const poly2dDef *p = &set->polygons[i];
      for (int k = 0; k < p->count; k++) {
        const poly2dPointDef &a = p->points[k], &b = p->points[(k + 1) % p->count];
        drawLine(left + ttfPixel(a.x * s), bottom - ttfPixel(a.y * s), left + ttfPixel(b.x * s),
                 bottom - ttfPixel(b.y * s));
      }
    }
    setClipRect(0, 0, 0, 0);
  }
  graphObjPaintEnd(w);
  return 1;
}

// Lays the text's glyphs side by side, without kerning, a quarter of the
// strip's height above its bottom.  A first character without outline
// starts an empty set, so the characters after it still show.
void ttfPreviewRefresh()
{
  if (!ttfPreview)
    return;
  poly2dSetFree(ttfPreview->polys);
  ttfPreview->polys = NULL;
  if (!ttfFont)
    return;
  const char *text = ttfTextField.input.text;
  float lift = (float)(ttfPreviewArea.height / 4) / ttfPreview->scale;
  poly2dSetDef *set = ttfGlyphToPolys(ttfFont, ttfCharToGlyph(ttfFont, text[0]), ttfResolution);
  if (!set)
    set = (poly2dSetDef *)memCalloc(1, sizeof(poly2dSetDef));
  if (!set)
    return;
  float move[2] = {0.0f, lift};
  poly2dSetMove(set, move);
  float pen = ttfGlyphAdvance(ttfFont, ttfCharToGlyph(ttfFont, text[0]));
  for (int i = 1; text[0] && text[i]; i++) {
    uint16_t g = ttfCharToGlyph(ttfFont, text[i]);
    poly2dSetDef *more = ttfGlyphToPolys(ttfFont, g, ttfResolution);
    float at[2] = {pen, lift};
    poly2dSetMove(more, at);
    poly2dSetAppend(set, more);
    poly2dSetFree(more);
    pen += ttfGlyphAdvance(ttfFont, g);
  }
  ttfPreview->polys = set;
  ttfRedraw(&ttfPreviewArea);
}

// The boxes show the font's style, whatever was clicked.
int ttfStyleShow(graphObjDef *)
{
  ttfBoldBox.radio.checked = ttfFont ? ttfFont->bold : 0;
  ttfItalicBox.radio.checked = ttfFont ? ttfFont->italic : 0;
  ttfFixedBox.radio.checked = ttfFont ? ttfFont->fixed : 0;
  ttfRedraw(&ttfBoldBox);
  ttfRedraw(&ttfItalicBox);
  ttfRedraw(&ttfFixedBox);
  return 1;
}

int ttfLoadClick(graphObjDef *)
{
  const char *path = fileSelectDialog("*.ttf", 0);
  if (!path || !path[0])
    return 1;
  const char *why = NULL;
  ttfFontDef *font = ttfFontLoad(path, &why);
  if (!font) {
    std::string text = std::string("Can't load ttf file") + (why ? std::string(":\n") + why : "");
    warningDialog("Load TTF Font", text.c_str(), "Ok", NULL, NULL);
    return 1;
  }
  ttfFontFree(ttfFont);
  ttfFont = font;
  snprintf(ttfFontPath, sizeof ttfFontPath, "%s", path);
  ttfSetField(&ttfFileField, "%s", path);
  ttfRedraw(&ttfFileField);
  ttfStyleShow(NULL);
  ttfPreviewRefresh();
  return 1;
}

int ttfTextChanged(graphObjDef *)
{
  ttfPreviewRefresh();
  return 1;
}

// Flattening with fewer than one step per half arc would give the preview
// empty or negative polygons.
int ttfResolutionOf(long r) { return r < 1 ? 1 : r > TTF_MAX_RESOLUTION ? TTF_MAX_RESOLUTION : (int)r; }

int ttfResolutionCommit(graphObjDef *w)
{
  ttfResolution = ttfResolutionOf(strtol(w->input.text, NULL, 10));
  ttfSetField(w, "%d", ttfResolution);
  ttfRedraw(w);
  ttfPreviewRefresh();
  return 1;
}

// A scale the preview cannot divide by (0) leaves the preview at the scale
// it had; the result still takes the typed one.  One past the float range
// is refused with a warning naming the field, and the field shows the scale
// kept.
int ttfScaleCommit(graphObjDef *w)
{
  float typed;
  if (reqTypedFloatOrWarn("True Type Font", "Scale :", w->input.text, &typed))
    ttfScale = typed;
  if (ttfPreview && ttfScale != 0.0f)
    ttfPreview->scale = ttfScale;
  ttfSetField(w, "%g", ttfScale);
  ttfRedraw(w);
  ttfPreviewRefresh();
  return 1;
}

// A key typed with the pointer over the strip goes to the text field,
// whichever widget has the focus.
int ttfKeyToText(int key)
{
  inputEvent(ZVEV_KEY, 0, 0, key, &ttfTextField);
  ttfPreviewRefresh();
  return 1;
}

int ttfKeyHook(int key)
{
  return ttfDlg.hoverObj == &ttfPreviewArea ? ttfKeyToText(key) : 0;
}

// Keys reach the strip itself when nothing has the focus.
int ttfPreviewEvent(int kind, int, int, int key, graphObjDef *)
{
  return kind == ZVEV_KEY ? ttfKeyToText(key) : 1;
}

int ttfClose(graphObjDef *w)
{
  ttfAccepted = w == &ttfOkButton;
  dialogClose(ttfDlg.windowKey);
  return 0;
}

void ttfWidget(graphObjDef *w, int type, const char *label, int top, int left, int width, int height,
               uint32_t resize)
{
  stdDialogWidget(w, type, left, top, width, height);
  w->resize = resize;
  if (type == GO_PROMPT)
    w->prompt.label = label;
  else if (type == GO_RADIO)
    w->radio.label = label;
  else if (type == GO_FRAME)
    w->frame.title = label;
}

void ttfBuild()
{
  const uint32_t top = GO_RESIZE_TOP, frame = GO_RESIZE_TOP | GO_RESIZE_HEIGHT,
                 grows = GO_RESIZE_WIDTH | GO_RESIZE_HEIGHT;
  memset(&ttfDlg, 0, sizeof ttfDlg);
  ttfWidget(&ttfTextLabel, GO_PROMPT, "Text :", 120, 10, 20, 14, top);
  ttfWidget(&ttfFileLabel, GO_PROMPT, "TTF File :", 180, 10, 20, 14, top);
  ttfWidget(&ttfBoldBox, GO_RADIO, "Bold", 140, 300, 100, 20, top);
  ttfWidget(&ttfItalicBox, GO_RADIO, "Italic", 170, 300, 100, 20, top);
  ttfWidget(&ttfFixedBox, GO_RADIO, "Fixed", 200, 300, 100, 20, top);
  for (graphObjDef *box : {&ttfBoldBox, &ttfItalicBox, &ttfFixedBox})
    box->radio.callback = ttfStyleShow;
  stdDialogButton(&ttfLoadButton, "Load...", ttfLoadClick, 200, 203, 70, 20);
  ttfLoadButton.resize = top;
  ttfWidget(&ttfFileField, GO_INPUT, NULL, 200, 10, 180, 27, top);
  ttfWidget(&ttfFontFrame, GO_FRAME, "Font", 120, 280, 130, 130, frame);
  ttfWidget(&ttfTextField, GO_INPUT, NULL, 140, 10, 250, 27, top);
  ttfTextField.input.editable = 1;
  ttfTextField.input.changeFn = ttfTextChanged;
  ttfWidget(&ttfResLabel, GO_PROMPT, "Resolution :", 240, 10, 20, 14, top);
  ttfWidget(&ttfResField, GO_INPUT, NULL, 260, 10, 150, 27, top);
  ttfResField.input.editable = 1;
  ttfResField.input.enterFn = ttfResolutionCommit;
  ttfWidget(&ttfScaleLabel, GO_PROMPT, "Scale :", 300, 10, 20, 14, top);
  ttfWidget(&ttfScaleField, GO_INPUT, NULL, 320, 10, 150, 27, top);
  ttfScaleField.input.editable = 1;
  ttfScaleField.input.enterFn = ttfScaleCommit;
  stdDialogButton(&ttfOkButton, "Ok", ttfClose, 10, 360, 70, 20);
  ttfOkButton.resize = top;
  stdDialogButton(&ttfCancelButton, "Cancel", ttfClose, 100, 360, 70, 20);
  ttfCancelButton.resize = top;
  ttfWidget(&ttfPreviewArea, GO_FREE, NULL, 10, 10, 400, 100, grows);
  ttfPreviewArea.app.drawFn = ttfPreviewDraw;
  ttfPreviewArea.app.eventFn = ttfPreviewEvent;
  graphObjDef *all[] = {&ttfTextLabel,  &ttfFileLabel, &ttfBoldBox,  &ttfItalicBox,  &ttfFixedBox, &ttfLoadButton,
                        &ttfFileField,  &ttfFontFrame, &ttfTextField, &ttfResLabel,  &ttfResField, &ttfScaleLabel,
                        &ttfScaleField, &ttfOkButton,  &ttfCancelButton, &ttfPreviewArea};
  for (graphObjDef *w : all)
    dialogAddObj(&ttfDlg, w);
  ttfDlg.modal = 1;
  ttfDlg.keyHook = ttfKeyHook;
}

void ttfPreviewForget()
{
  if (ttfPreview)
    poly2dSetFree(ttfPreview->polys);
  if (ttfPreview)
    memFree(ttfPreview);
  ttfPreview = NULL;
}

}  // namespace

shapeSetDef *ttfTextWindow(const char *text, int resolution, float scale)
{
  if (ttfDlg.isOpen)
    return NULL;
  ttfBuild();
  ttfPreview = (ttfPreviewDef *)memCalloc(1, sizeof(ttfPreviewDef));
  if (!ttfPreview) {
    dialogFreeObjs(&ttfDlg);
    return NULL;
  }
  ttfPreview->background = TTFWIN_BACKGROUND;
  ttfPreview->line = TTFWIN_LINE;
  ttfPreview->scale = scale;
  ttfResolution = ttfResolutionOf(resolution);
  ttfScale = scale;
  ttfAccepted = 0;
  ttfSetField(&ttfResField, "%d", ttfResolution);
  ttfSetField(&ttfScaleField, "%g", ttfScale);
  ttfSetField(&ttfTextField, "%s", text ? text : "");
  ttfSetField(&ttfFileField, "%s", ttfFont ? ttfFontPath : "");
  ttfStyleShow(NULL);
  ttfPreviewRefresh();
  if (dialogOpen(&ttfDlg, 4, 4, "True Type Font", TTFWIN_WIDTH, TTFWIN_HEIGHT))
    stdDialogModalLoop(&ttfDlg);
  shapeSetDef *result = ttfAccepted && ttfFont ? ttfTextToShapes(ttfFont, ttfTextField.input.text, ttfScale) : NULL;
  ttfPreviewForget();
  dialogFreeObjs(&ttfDlg);
  return result;
}

const poly2dSetDef *ttfTextWindowPreview()
{
  return ttfPreview ? ttfPreview->polys : NULL;
}

float ttfTextWindowPreviewScale()
{
  return ttfPreview ? ttfPreview->scale : 0.0f;
}

void ttfTextWindowReset()
{
  stdDialogForget(&ttfDlg);
  ttfPreviewForget();
  ttfFontFree(ttfFont);
  ttfFont = NULL;
  ttfFontPath[0] = 0;
}
