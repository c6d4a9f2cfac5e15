// The value structure editor dialog.
#include "valedit.h"

#include <string.h>

#include <vector>

#include "colordlg.h"
#include "dialog.h"
#include "draw.h"
#include "monopalette.h"
#include "palette.h"
#include "raster.h"
#include "valstruct.h"
#include "zvmem.h"

// Builds a modal dialog out of a value structure and writes each edit straight back into it.
// valueStructEdit measures the item names, lets addItemRow place widgets down the page and then
// runs the modal loop; each value widget carries its item in user, so its callback can store the
// new value and call changed(). The file-level statics hold the one open dialog, its result and
// the structure being edited, which is why a second call is refused while one is open. Widgets
// made here are also listed in ownWidgets, and they are freed only after the loop has ended.
enum {
  ROW = 28, FIELD_W = 120, FIELD_H = 18, IMAGE_W = 256, PALETTE_EXTRA = 136,
  SWATCH_W = 116, SWATCH_H = 14, RESIZE_LABEL = 2, RESIZE_FIELD = 1
};

static dialogDef editDialog;
static int editResult;
static valueStructDef *editStruct;
static listDef *editExtra;
static valueChangedFn editChanged;
// The dialog's own widgets (not the caller's), freed when it ends.
static std::vector<graphObjDef *> ownWidgets;

listDef *valueEditWidgets() { return editDialog.isOpen ? editDialog.objs : NULL; }

static void changed()
{
  // The caller may pass no function. editStruct is set before the dialog opens and cleared after
  // it ends, so callbacks find it valid in between.
  if (editChanged)
    editChanged(editStruct);
}

// The pointer leads into the structure's items array, so that array must not be moved or freed
// while the dialog is open. Labels, "Ok" and "Cancel" carry NULL here, so only callbacks of value
// widgets may use this.
static valueItemDef *itemOf(graphObjDef *w) { return (valueItemDef *)w->user; }

static int valueEditBoolChanged(graphObjDef *w)
{
  itemOf(w)->intValue = w->radio.checked;
  changed();
  return 1;
}

static int valueEditIntChanged(graphObjDef *w)
{
  itemOf(w)->intValue = w->intSpin.value;
  changed();
  return 1;
}

static int valueEditFloatChanged(graphObjDef *w)
{
  itemOf(w)->floatValue = w->floatSpin.value;
  changed();
  return 1;
}

static int valueEditStringChanged(graphObjDef *w)
{
  valueItemDef *item = itemOf(w);
  // The item owns its text, so the old one is released before a copy takes its place. A copy is
  // needed because the input's buffer goes away with the widget in freeOwnWidgets.
  if (item->stringValue)
    memFree(item->stringValue);
  item->stringValue = memStrdup(w->input.text);
  changed();
  return 1;
}

static int valueEditChoiceChanged(graphObjDef *w)
{
  itemOf(w)->intValue = w->radioGroup.selected;
  changed();
  return 1;
}

static int valueEditComboChanged(graphObjDef *w)
{
  itemOf(w)->intValue = w->combo.selected;
  changed();
  return 1;
}

// One body serves the three axes: the member pointer picks which coordinate the spin value goes
// to, and the other two stay as they are.
static int vectorChanged(graphObjDef *w, float vec3dDef::*axis)
{
  itemOf(w)->vector.*axis = w->floatSpin.value;
  changed();
  return 1;
}

static int valueEditVectorXChanged(graphObjDef *w) { return vectorChanged(w, &vec3dDef::x); }
static int valueEditVectorYChanged(graphObjDef *w) { return vectorChanged(w, &vec3dDef::y); }
static int valueEditVectorZChanged(graphObjDef *w) { return vectorChanged(w, &vec3dDef::z); }

static int valueEditColor(graphObjDef *w)
{
  valueItemDef *item = itemOf(w);
  item->color = colorDialog(item->color);
  rasterFree(w->button.icon);
  // The icon is rebuilt at the button's size less 4 each way. A field of 120 x 18 gives 116 x 14,
  // the same as SWATCH_W and SWATCH_H used for the first icon.
  w->button.icon = rasterNew(w->width - 4, w->height - 4, (uint32_t)item->color & 0xFFFFFF);
  changed();
  graphObjDraw(w);
  return 1;
}

// The image widget of a palette item.
static graphObjDef *imageOf(const valueItemDef *item)
{
  // The "Edit..." button of a palette row has the same item in user, so the type must be tested
  // too.
  for (graphObjDef *w : ownWidgets)
    if (w->type == GO_PICTURE && w->user == item)
      return w;
  return NULL;
}

// Column i of the image takes colour i of the table.
static void fillImage(graphObjDef *image, const int *table)
{
  rasterDef *r = image ? image->picture.raster : NULL;
  if (!r || !table)
    return;
  // The table has 256 entries, so x stops there even if the raster is wider. All rows get the same
  // colours, which makes vertical bands.
  for (int y = 0; y < r->height; y++)
    for (int x = 0; x < r->width && x < 256; x++)
      r->pixels[y * r->width + x] = (uint32_t)table[x] & 0xFFFFFF;
}

// A grey table as colours: level times 0x010101.
static int *greyColors(const monoPaletteDef *p)
{
  uint8_t *levels = monoPaletteToTable(p);
  if (!levels)
    return NULL;
  // The caller frees the result. Level 128 becomes 128 * 65793 = 0x808080, the same value in all
  // three channels.
  int *table = (int *)memAlloc(256 * sizeof(int));
  for (int i = 0; table && i < 256; i++)
    table[i] = levels[i] * 65793;
  memFree(levels);
  return table;
}

static int valueEditPalette(graphObjDef *w)
{
  valueItemDef *item = itemOf(w);
  // The palette is edited in place, which leaves the item's expanded table stale. The table is
  // rebuilt before the image is filled and before changed() runs, so the caller's function sees
  // palette and table in step.
  paletteEdit(item->palette);
  if (item->paletteTable)
    memFree(item->paletteTable);
  item->paletteTable = paletteToTable(item->palette);
  graphObjDef *image = imageOf(item);
  fillImage(image, item->paletteTable);
  if (image)
    graphObjDraw(image);
  changed();
  return 1;
}

static int valueEditMonoPalette(graphObjDef *w)
{
  valueItemDef *item = itemOf(w);
  monoPaletteEdit(item->monoPalette);
  // A grey palette item keeps no table of its own. This one lives just long enough for fillImage
  // to copy it into the raster.
  int *table = greyColors(item->monoPalette);
  graphObjDef *image = imageOf(item);
  fillImage(image, table);
  if (table)
    memFree(table);
  if (image)
    graphObjDraw(image);
  changed();
  return 1;
}

static int endEdit(int result)
{
  // The result is stored before the close, since valueStructEdit returns it once the modal loop is
  // over.
  editResult = result;
  dialogClose(editDialog.windowKey);
  return 0;
}

static int valueEditOk(graphObjDef *) { return endEdit(1); }
static int valueEditCancel(graphObjDef *) { return endEdit(0); }

// ---- building ----

static graphObjDef *addWidget(int type, int left, int top, int width, int height, int resize, void *user)
{
  // The record starts zeroed, so callers set only the fields they need. Without memory nothing is
  // added to either list and the caller gets NULL.
  graphObjDef *w = (graphObjDef *)memCalloc(1, sizeof(graphObjDef));
  if (!w)
    return NULL;
  w->type = (uint8_t)type;
  w->left = left;
  w->top = top;
  w->width = width;
  w->height = height;
  w->resize = (uint32_t)resize;
  w->user = user;
  // The record goes into two lists: this one decides what freeOwnWidgets releases, the dialog's
  // one what is shown.
  ownWidgets.push_back(w);
  dialogAddObj(&editDialog, w);
  return w;
}

static graphObjDef *addLabel(const char *text, int left, int top)
{
  int w = 0, h = 0;
  stringExtent(text ? text : "", &w, &h);
  graphObjDef *label = addWidget(GO_PROMPT, left, top, w, h, RESIZE_LABEL, NULL);
  // The label points at the given text without copying it, so item names must outlive the dialog.
  if (label)
    label->prompt.label = text ? text : "";
  return label;
}

static graphObjDef *addFloatField(valueItemDef *item, int left, int top, int width, float value,
                                  graphObjCallbackFn fn)
{
  // No bounds are set here, so a vector's fields keep the zero from addWidget. The float row adds
  // its own limits afterwards.
  graphObjDef *w = addWidget(GO_FLOAT_SPIN, left, top, width, FIELD_H, RESIZE_FIELD, item);
  if (w) {
    w->floatSpin.value = value;
    w->floatSpin.step = 0.1f;
    w->floatSpin.editable = 1;
    w->floatSpin.reformat = 1;
    w->floatSpin.callback = fn;
  }
  return w;
}

// The palette image and its "Edit..." button; y moves to the second row.
static void addPaletteRows(valueItemDef *item, int c, int *y, const int *table, graphObjCallbackFn edit)
{
  graphObjDef *image = addWidget(GO_PICTURE, c, *y + 1, IMAGE_W, FIELD_H, 0, item);
  if (image) {
    image->picture.raster = rasterNew(IMAGE_W, FIELD_H, 0);
    fillImage(image, table);
  }
  *y += ROW;
  if (graphObjDef *b = addWidget(GO_BUTTON, c, *y, 80, FIELD_H, RESIZE_FIELD, item)) {
    b->button.label = "Edit...";
    b->button.callback = edit;
  }
}

// One item's row (or rows) at y; y moves to the item's last row.
static void addItemRow(valueItemDef *item, int c, int *y)
{
  addLabel(item->name, 5, *y + 1);
  graphObjDef *w = NULL;
  switch (item->type) {
  case VALUE_BOOL:
    if ((w = addWidget(GO_RADIO, c, *y, FIELD_W, FIELD_H, RESIZE_FIELD, item))) {
      w->radio.checked = item->intValue != 0;
      w->radio.callback = valueEditBoolChanged;
    }
    break;
  case VALUE_INT:
    if ((w = addWidget(GO_INT_SPIN, c, *y, FIELD_W, FIELD_H, RESIZE_FIELD, item))) {
      w->intSpin.value = item->intValue;
      // The flags are handed over unchanged, so the spin's bounds bits have to agree with
      // VALUE_LIMIT_MAX and VALUE_LIMIT_MIN.
      w->intSpin.bounds = item->limitFlags;
      w->intSpin.min = (int)item->minimum;
      w->intSpin.max = (int)item->maximum;
      w->intSpin.editable = 1;
      w->intSpin.reformat = 1;
      w->intSpin.callback = valueEditIntChanged;
    }
    break;
  case VALUE_FLOAT:
    if ((w = addFloatField(item, c, *y, FIELD_W, item->floatValue, valueEditFloatChanged))) {
      w->floatSpin.bounds = item->limitFlags;
      w->floatSpin.min = item->minimum;
      w->floatSpin.max = item->maximum;
    }
    break;
  case VALUE_STRING:
    if ((w = addWidget(GO_INPUT, c, *y, FIELD_W, FIELD_H, RESIZE_FIELD, item))) {
      // The input holds GO_INPUT_CHARS - 1 characters: a longer value is
      // shown cut, and stays whole unless it is edited.
      snprintf(w->input.text, sizeof w->input.text, "%s", item->stringValue ? item->stringValue : "");
      w->input.editable = 1;
      w->input.changeFn = valueEditStringChanged;
    }
    break;
  case VALUE_CHOICE: {
    int n = valueChoiceCount(item->choices);
    // The widget has room for GO_RADIO_ITEMS labels, so further options are not shown. Height and
    // row advance use the cut count too.
    if (n > GO_RADIO_ITEMS)
      n = GO_RADIO_ITEMS;
    if ((w = addWidget(GO_RADIO_GROUP, c, *y, FIELD_W, ROW * n, RESIZE_FIELD, item))) {
      w->radioGroup.count = n;
      for (int i = 0; i < n; i++)
        w->radioGroup.labels[i] = item->choices[i];
      w->radioGroup.selected = item->intValue;
      w->radioGroup.callback = valueEditChoiceChanged;
    }
    // Three options move y by 56 here, and the caller's own 28 completes the 84 they take. With no
    // options, n - 1 would be -1 and pull y back up, hence the test.
    if (n > 1)
      *y += ROW * (n - 1);
    break;
  }
  case VALUE_COMBO:
    if ((w = addWidget(GO_COMBO, c, *y, FIELD_W, FIELD_H, RESIZE_FIELD, item))) {
      // The combo uses the item's own NULL-terminated option array, so freeOwnWidgets must leave
      // it alone.
      w->combo.items = (const char **)item->choices;
      w->combo.selected = item->intValue;
      w->combo.callback = valueEditComboChanged;
    }
    break;
  case VALUE_COLOR:
    if ((w = addWidget(GO_BUTTON, c, *y, FIELD_W, FIELD_H, RESIZE_FIELD, item))) {
      w->button.icon = rasterNew(SWATCH_W, SWATCH_H, (uint32_t)item->color & 0xFFFFFF);
      w->button.callback = valueEditColor;
    }
    break;
  case VALUE_PALETTE: addPaletteRows(item, c, y, item->paletteTable, valueEditPalette); break;
  case VALUE_MONO_PALETTE: {
    int *table = greyColors(item->monoPalette);
    addPaletteRows(item, c, y, table, valueEditMonoPalette);
    if (table)
      memFree(table);
    break;
  }
  case VALUE_VECTOR: {
    static const char *const axes[3] = {"x:", "y:", "z:"};
    static const graphObjCallbackFn fns[3] = {valueEditVectorXChanged, valueEditVectorYChanged,
                                               valueEditVectorZChanged};
    const float values[3] = {item->vector.x, item->vector.y, item->vector.z};
    for (int a = 0; a < 3; a++) {
      // Only the second and third axes step down, so y ends on the "z:" row and the caller adds
      // the last step.
      if (a)
        *y += ROW;
      addLabel(axes[a], c, *y + 1);
      addFloatField(item, c + 20, *y, 100, values[a], fns[a]);
    }
    break;
  }
  default: break;
  }
}

static void freeOwnWidgets()
{
  for (graphObjDef *w : ownWidgets) {
    // What a widget owns depends on its type: a picture has a raster, a button an icon. Text
    // buttons reach rasterFree with the zero icon they were created with.
    if (w->type == GO_PICTURE)
      rasterFree(w->picture.raster);
    else if (w->type == GO_BUTTON)
      rasterFree(w->button.icon);
    memFree(w);
  }
  ownWidgets.clear();
}

int valueStructEdit(const char *title, valueStructDef *vs, listDef *extraWidgets, valueChangedFn changedFn)
{
  if (!vs || editDialog.isOpen)  // one editor at a time
    return 0;
  memset(&editDialog, 0, sizeof editDialog);
  freeOwnWidgets();
  int y = 10, right = 0;
  for (listDef *n = extraWidgets; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    // The caller's widgets join the dialog but not ownWidgets, so freeOwnWidgets does not touch
    // them. One at top 10 with height 18 makes the rows start at y = 38.
    dialogAddObj(&editDialog, w);
    if (w->top + w->height + 10 > y)
      y = w->top + w->height + 10;
    if (w->left + w->width + 5 > right)
      right = w->left + w->width + 5;
  }
  // This pass has to finish before any row is built, because all rows share the column c that
  // follows from the widest name.
  int widest = 0, palette = 0;
  for (int i = 0; i < vs->count; i++) {
    int w = 0, h = 0;
    stringExtent(vs->items[i].name ? vs->items[i].name : "", &w, &h);
    if (w > widest)
      widest = w;
    palette |= vs->items[i].type == VALUE_PALETTE || vs->items[i].type == VALUE_MONO_PALETTE;
  }
  int c = widest + 20;
  for (int i = 0; i < vs->count; i++) {
    // addItemRow leaves y on the item's last row, so one ROW more reaches the next item whatever
    // its height.
    addItemRow(&vs->items[i], c, &y);
    y += ROW;
  }
  y += 10;
  if (graphObjDef *ok = addWidget(GO_BUTTON, 5, y, 80, 20, RESIZE_LABEL, NULL)) {
    ok->button.label = "Ok";
    ok->button.callback = valueEditOk;
  }
  if (graphObjDef *cancel = addWidget(GO_BUTTON, 95, y, 80, 20, RESIZE_LABEL, NULL)) {
    cancel->button.label = "Cancel";
    cancel->button.callback = valueEditCancel;
  }
  y += 25;
  // A widest name of 60 gives c = 80 and a width of 205: the 120 field and 5 spare. With a palette
  // it is 341, as the image is 256 wide, 136 more than a field.
  int width = c + 125 + (palette ? PALETTE_EXTRA : 0);
  if (right > width)
    width = right;
  editDialog.modal = 1;
  // This stands unless "Ok" is pressed, so a dialog that fails to open also returns 0.
  editResult = 0;
  editStruct = vs;
  editExtra = extraWidgets;
  editChanged = changedFn;
  if (dialogOpen(&editDialog, 4, 4, title ? title : "", width, y)) {
    // This first call needs editStruct and editChanged, so both are set before the dialog opens.
    changed();
    dialogModalLoop();
  }
  // The dialog lets go of its object list before the widget records it refers to are freed.
  dialogFreeObjs(&editDialog);
  freeOwnWidgets();
  editStruct = NULL;
  editExtra = NULL;
  editChanged = NULL;
  return editResult;
}
