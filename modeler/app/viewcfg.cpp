// The view configuration dialog.
#include "viewcfg.h"

#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "filesel.h"
#include "helpcmd.h"
#include "imgfile.h"
#include "mainwin.h"
#include "moddoc.h"
#include "raster.h"
#include "rasterpos.h"
#include "rfilter.h"
#include "stddlg.h"
#include "tables.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

// Runs a modal settings dialog on one view at a time, with its widgets held in a single static
// record. Opening it clears and lays out that record, fills it from the view and hands control to
// the modal loop. While the loop runs, the callbacks find the view through cfgView and write zoom,
// field of view and background changes straight into it. Draw type and the two check boxes are
// copied back only after the loop ends, so closing the dialog by any route applies them. The
// background is kept as a loaded image plus a second raster, refreshed by viewBackgroundApply when
// the image, scale or angle changes.
viewCfgWidgetsDef viewCfgWidgets;
// buildViewConfigDialog walks the record as an array of widgets.
static_assert(sizeof(viewCfgWidgetsDef) % sizeof(graphObjDef) == 0, "only widgets in the record");

static dialogDef cfgDlg;
// Set only while viewConfigDialog runs; at other times it is NULL and cfgRecord gives NULL, so the
// callbacks change no view.
static graphObjDef *cfgView;  // the view widget the dialog was opened for

enum { CFG_WIDTH = 235, CFG_HEIGHT = 400 };

// The draw-type choice: seven labels, eight with "Uv projected".
static const char *drawTypes[VIEW_UV + 2];
// "" then the filters of the platform's table.
static const char *filterItems[RASTER_FILTER_COUNT + 2];

static viewDef *cfgRecord() { return cfgView ? viewOf(cfgView) : NULL; }

static void checkBox(graphObjDef *w, const char *text, int left, int top)
{
  stdDialogWidget(w, GO_RADIO, left, top, 100, 20);
  w->radio.label = text;
  w->radio.callback = noAction;
}

static void intField(graphObjDef *w, int left, int top, graphObjCallbackFn fn)
{
  stdDialogWidget(w, GO_INT_SPIN, left, top, 80, 20);
  w->intSpin.editable = 1;
  w->intSpin.callback = fn;
}

static void floatField(graphObjDef *w, int left, int top, float step, graphObjCallbackFn fn)
{
  stdDialogWidget(w, GO_FLOAT_SPIN, left, top, 80, 20);
  w->floatSpin.editable = 1;
  w->floatSpin.step = step;
  w->floatSpin.callback = fn;
}

// The bounds set the limits, and which tells the ones in force, so a limit whose bit is absent is
// just a filler. Integer fields get the limits cut to whole numbers.
static void bounds(graphObjDef *w, int which, float min, float max)
{
  if (w->type == GO_FLOAT_SPIN) {
    w->floatSpin.bounds = which;
    w->floatSpin.min = min;
    w->floatSpin.max = max;
  } else {
    w->intSpin.bounds = which;
    w->intSpin.min = (int32_t)min;
    w->intSpin.max = (int32_t)max;
  }
}

// Bits, joined with | when a field has both limits.
enum { BOUND_MAX = 1, BOUND_MIN = 2 };

void layoutViewConfigDialog()
{
  viewCfgWidgetsDef *c = &viewCfgWidgets;
  stdDialogLabel(&c->drawTypeLabel, "Draw Type :", 10, 14);
  stdDialogWidget(&c->drawType, GO_COMBO, 95, 10, 130, 20);
  // The combo keeps a pointer to the static array, so fillFields can write the labels after the
  // layout and before the dialog opens.
  c->drawType.combo.items = drawTypes;
  c->drawType.combo.callback = noAction;
  checkBox(&c->iso, "Iso View", 10, 40);
  checkBox(&c->lightAtUser, "Light at user", 115, 40);
  stdDialogLabel(&c->zoomLabel, "Zoom :", 10, 74);
  floatField(&c->zoom, 95, 70, 0.5f, viewCfgZoomChanged);
  bounds(&c->zoom, BOUND_MIN, 0.0001f, 0.0f);
  stdDialogLabel(&c->fovLabel, "Fov :", 10, 104);
  intField(&c->fov, 95, 100, viewCfgFovChanged);
  bounds(&c->fov, BOUND_MIN | BOUND_MAX, 1, 179);
  stdDialogButton(&c->backColor, "back. Color", viewCfgBackColor, 10, 132, 100, 24);
  stdDialogButton(&c->backImage, "Back. Image", viewCfgBackImage, 125, 132, 100, 24);
  stdDialogWidget(&c->backFrame, GO_FRAME, 5, 165, 225, 160);
  c->backFrame.frame.title = "back. image";
  const struct {
    graphObjDef *label, *field;
    const char *text;
  } rows[] = {{&c->dxLabel, &c->dx, "Dx :"}, {&c->dyLabel, &c->dy, "Dy :"}, {&c->sxLabel, &c->sx, "Sx :"},
              {&c->syLabel, &c->sy, "Sy :"}, {&c->angleLabel, &c->angle, "Angle :"}};
  // Labels sit 4 pixels below the top of their field, at the same pitch of 27: row 2 has its label
  // at 243 and its field at 239. Moving a field below means moving its row here too.
  for (int i = 0; i < 5; i++)
    stdDialogLabel(rows[i].label, rows[i].text, 20, 189 + 27 * i);
  intField(&c->dx, 95, 185, viewCfgBackOffset);
  intField(&c->dy, 95, 212, viewCfgBackOffset);
  floatField(&c->sx, 95, 239, 0.1f, viewCfgBackScale);
  floatField(&c->sy, 95, 266, 0.1f, viewCfgBackScale);
  bounds(&c->sx, BOUND_MIN | BOUND_MAX, 0.001f, 4.0f);
  bounds(&c->sy, BOUND_MIN | BOUND_MAX, 0.001f, 4.0f);
  intField(&c->angle, 95, 293, viewCfgBackScale);
  stdDialogLabel(&c->filtersLabel, "Filters :", 10, 339);
  stdDialogWidget(&c->filters, GO_COMBO, 80, 335, 145, 20);
  c->filters.combo.items = filterItems;
  c->filters.combo.callback = viewCfgBackFilter;
  stdDialogButton(&c->ok, "Ok", viewCfgOk, 25, 368, 80, 24);
  stdDialogButton(&c->help, "Help", viewCfgHelp, 130, 368, 80, 24);
}

void buildViewConfigDialog()
{
  // Clears what the last opening left, such as check marks, selections and field values, before
  // the layout sets only the members it needs.
  memset(&viewCfgWidgets, 0, sizeof viewCfgWidgets);
  filterItems[0] = "";
  for (int k = 0; k < RASTER_FILTER_COUNT; k++)
    filterItems[k + 1] = rasterFilters[k].name;
  filterItems[RASTER_FILTER_COUNT + 1] = NULL;
  layoutViewConfigDialog();
  // Added in reverse: the dialog's list is newest first.
  graphObjDef *first = &viewCfgWidgets.drawTypeLabel;
  // Counts the widgets by size, so a widget added to the record joins the dialog without a change
  // here; the static_assert above guards this.
  int n = (int)(sizeof viewCfgWidgets / sizeof *first);
  for (int i = n - 1; i >= 0; i--)
    dialogAddObj(&cfgDlg, &first[i]);
}

// ---- filling ----

static void setInt(graphObjDef *w, int value)
{
  w->intSpin.value = value;
  w->intSpin.reformat = 1;
}

static void setFloat(graphObjDef *w, float value)
{
  w->floatSpin.value = value;
  w->floatSpin.reformat = 1;
}

// The placement fields editable (and the filters active) only with an image.
static void backgroundFieldsFollow(const viewDef *v, int redraw)
{
  viewCfgWidgetsDef *c = &viewCfgWidgets;
  int on = v->backgroundImage != NULL;
  graphObjDef *ints[] = {&c->dx, &c->dy, &c->angle};
  graphObjDef *floats[] = {&c->sx, &c->sy};
  for (graphObjDef *w : ints)
    w->intSpin.editable = (uint8_t)on;
  for (graphObjDef *w : floats)
    w->floatSpin.editable = (uint8_t)on;
  c->filters.combo.disabled = (uint8_t)!on;
  // Without an image the numbers stay as they are: zero after a fresh build, or the last placement
  // once an image has been removed.
  if (on) {
    setInt(&c->dx, v->backgroundDx);
    setInt(&c->dy, v->backgroundDy);
    setFloat(&c->sx, v->backgroundSx);
    setFloat(&c->sy, v->backgroundSy);
    setInt(&c->angle, v->backgroundAngle);
  }
  if (redraw && cfgDlg.isOpen) {
    graphObjDef *all[] = {&c->dx, &c->dy, &c->sx, &c->sy, &c->angle, &c->filters};
    for (graphObjDef *w : all)
      graphObjDraw(w);
  }
}

static int uvDrawTypeOffered()
{
  // The eighth draw type needs both a projector object and a current tool within the projector to
  // UV range.
  return modDoc.projectorObject && modDoc.toolId >= TOOL_PROJECTOR && modDoc.toolId <= TOOL_UV_LAST;
}

static void fillFields(const viewDef *v)
{
  viewCfgWidgetsDef *c = &viewCfgWidgets;
  int modes = uvDrawTypeOffered() ? VIEW_UV + 1 : VIEW_UV;
  for (int m = 0; m < modes; m++)
    drawTypes[m] = viewDrawModeLabel(m);
  drawTypes[modes] = NULL;
  // A mode that is not offered shows as entry 0. A view in VIEW_UV while only seven labels are
  // listed therefore gets mode 0 when the dialog closes.
  c->drawType.combo.selected = v->drawMode >= 0 && v->drawMode < modes ? v->drawMode : 0;
  c->iso.radio.checked = v->orthographic ? 1 : 0;
  c->lightAtUser.radio.checked = v->lightFromView ? 1 : 0;
  setFloat(&c->zoom, v->zoom);
  setInt(&c->fov, v->fov);
  backgroundFieldsFollow(v, 0);
}

// The views' background colour as RGB.
static uint32_t backgroundRgb() { return colorIndexToRgb(viewColors.wireBackColor); }

int viewConfigDialog(graphObjDef *view)
{
  viewDef *v = view ? viewOf(view) : NULL;
  // There is one dialog and one widget record, so a second opening is turned away before it can
  // overwrite the fields in use.
  if (!v || cfgDlg.isOpen)
    return 1;
  cfgView = view;
  buildViewConfigDialog();
  fillFields(v);
  if (dialogOpen(&cfgDlg, 4, 4, "View Config.", CFG_WIDTH, CFG_HEIGHT))
    stdDialogModalLoop(&cfgDlg);
  dialogFreeObjs(&cfgDlg);

  // The record is static and can still be read after the dialog's list is freed. If the dialog
  // failed to open, the values just filled in are written back.
  const viewCfgWidgetsDef *c = &viewCfgWidgets;
  v->orthographic = c->iso.radio.checked ? 1 : 0;
  v->drawMode = c->drawType.combo.selected;
  // Must follow the copy of the "Iso View" box, which it overrides.
  if (v->drawMode == VIEW_UV)
    v->orthographic = 1;
  if (v->displayBitmap)
    freeImage(v->displayBitmap);
  v->displayBitmap = 0;
  v->lightFromView = c->lightAtUser.radio.checked ? 1 : 0;
  cfgView = NULL;
  refreshAll();
  return 1;
}

void viewConfigHook(graphObjDef *view) { viewConfigDialog(view); }

// ---- callbacks ----

int viewCfgZoomChanged(graphObjDef *w)
{
  // A call without a widget reads the dialog's own field instead.
  if (viewDef *v = cfgRecord())
    v->zoom = (w ? w : &viewCfgWidgets.zoom)->floatSpin.value;
  refreshAll();
  return 1;
}

int viewCfgFovChanged(graphObjDef *w)
{
  if (viewDef *v = cfgRecord())
    v->fov = (w ? w : &viewCfgWidgets.fov)->intSpin.value;
  refreshAll();
  return 1;
}

int viewCfgBackImage(graphObjDef *)
{
  viewDef *v = cfgRecord();
  const char *name = imageFileSelectDialog("*.jpg", 0, NULL);
  if (!v || !name || !name[0])
    return 1;
  rasterDef *image = rasterLoad(name);
  // The old rasters are freed only once the new image has loaded, so a failed load keeps the
  // present background and placement.
  if (image) {
    rasterFree(v->background);
    rasterFree(v->backgroundImage);
    v->background = NULL;
    v->backgroundImage = image;
    v->backgroundDx = v->backgroundDy = 0;
    v->backgroundSx = v->backgroundSy = 1.0f;
    v->backgroundAngle = 0;
    // Comes after the placement reset, so the new image is not shown with the old one's scale and
    // angle.
    viewBackgroundApply(v, backgroundRgb());
    backgroundFieldsFollow(v, 1);
  }
  refreshAll();
  return 1;
}

int viewCfgBackColor(graphObjDef *)
{
  viewDef *v = cfgRecord();
  if (v && (v->background || v->backgroundImage)) {
    rasterFree(v->background);
    rasterFree(v->backgroundImage);
    // Both pointers are cleared because the view outlives the dialog and later callbacks test
    // them.
    v->background = v->backgroundImage = NULL;
    backgroundFieldsFollow(v, 1);
  }
  refreshAll();
  return 1;
}

int viewCfgBackOffset(graphObjDef *)
{
  viewDef *v = cfgRecord();
  if (!v || !v->backgroundImage)
    return 1;
  // Offsets are only stored; unlike scale and angle they need no viewBackgroundApply.
  v->backgroundDx = viewCfgWidgets.dx.intSpin.value;
  v->backgroundDy = viewCfgWidgets.dy.intSpin.value;
  refreshAll();
  return 1;
}

// Both ends of the range can come out: 0 stays 0 and 720 gives 360.
int viewCfgAngle(int a)
{
  // Far values first come within a turn, as the loops would bring them
  // (a positive multiple of 360 ends at 360), so the loops stay short.
  if (a > 360 * 4)
    a = (a - 1) % 360 + 1;
  else if (a < -360 * 4)
    a %= 360;
  while (a > 360)
    a -= 360;
  while (a < 0)
    a += 360;
  return a;
}

int viewCfgBackScale(graphObjDef *)
{
  viewDef *v = cfgRecord();
  if (!v || !v->backgroundImage)
    return 1;
  float sx = viewCfgWidgets.sx.floatSpin.value, sy = viewCfgWidgets.sy.floatSpin.value;
  // Not-a-number fails both tests and becomes the smallest scale too.
  v->backgroundSx = sx >= 0.001f ? sx : 0.001f;
  v->backgroundSy = sy >= 0.001f ? sy : 0.001f;
  // The angle field has no bounds of its own, so whatever was entered is brought into range here.
  v->backgroundAngle = viewCfgAngle(viewCfgWidgets.angle.intSpin.value);
  viewBackgroundApply(v, backgroundRgb());
  refreshAll();
  return 1;
}

int viewCfgBackFilter(graphObjDef *)
{
  viewDef *v = cfgRecord();
  graphObjDef *list = &viewCfgWidgets.filters;
  int k = list->combo.selected;
  // Entry 0 is the blank one and applies nothing; entry k is the filter named by rasterFilters[k -
  // 1].
  if (v && v->backgroundImage && k >= 1 && k <= RASTER_FILTER_COUNT) {
    rasterDef *filtered = rasterFilterApply(k, v->backgroundImage);
    // The filtered copy replaces the loaded image, so the next filter works on this result. When
    // none is returned the image stays as it was.
    if (filtered) {
      rasterFree(v->backgroundImage);
      v->backgroundImage = filtered;
      viewBackgroundApply(v, backgroundRgb());
    }
    // Back to the blank entry, since a filter is a single action and not a lasting setting.
    list->combo.selected = 0;
    if (cfgDlg.isOpen)
      graphObjDraw(list);
  }
  refreshAll();
  return 1;
}

int viewCfgHelp(graphObjDef *)
{
  showHelpPage("view_cfg.html");
  return 1;
}

int viewCfgOk(graphObjDef *)
{
  // Only closes the window; the remaining settings are copied in viewConfigDialog after the modal
  // loop returns.
  dialogClose(cfgDlg.windowKey);
  return 0;
}

void viewConfigReset()
{
  // Must come before the memset, while the dialog record still holds its state.
  stdDialogForget(&cfgDlg);
  memset(&cfgDlg, 0, sizeof cfgDlg);
  memset(&viewCfgWidgets, 0, sizeof viewCfgWidgets);
  cfgView = NULL;
}
