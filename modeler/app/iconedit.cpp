// The icon pick and the icon editor.
#include "iconedit.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "commands.h"
#include "dialog.h"
#include "filesel.h"
#include "imgfile.h"
#include "mainwin.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "paths.h"
#include "raster.h"
#include "resource.h"
#include "rscale.h"
#include "services.h"
#include "startup.h"
#include "stddlg.h"
#include "toolbox.h"
#include "zvmem.h"

// ---- the pick ------------------------------------------------------------------------------

// What a button bar held before the pick took it over.
struct savedBarDef {
  int current;
  // Has room for each slot the bar can hold, including those past its count, so giveBarBack can
  // look up a callback by button position alone.
  graphObjCallbackFn callbacks[GO_TOOL_BUTTONS];
};
static savedBarDef savedSelector, savedToolbox;

// Runs in place of a mode selector button's own callback while a pick is on. The button's rc key
// names the image entry as it stands, whereas pickToolButton has to add "Bmp". An index outside
// the bar gives a NULL key, which ends the pick without opening the editor.
static int pickModeButton(graphObjDef *w)
{
  const goToolBarDef *t = &w->toolBar;
  const char *key = t->current >= 0 && t->current < t->count ? t->buttons[t->current].rcKey : NULL;
  iconEditFor(key);
  return 1;
}

static int pickToolButton(graphObjDef *w)
{
  const goToolBarDef *t = &w->toolBar;
  const char *key = t->current >= 0 && t->current < t->count ? t->buttons[t->current].rcKey : NULL;
  if (!key) {
    iconEditFor(NULL);
    return 1;
  }
  // Toolbox buttons carry the key without its image suffix, so a button with key "tbxFaces" leads
  // to the entry "tbxFacesBmp", the form that toolboxIconsLoad looks up.
  std::string name = std::string(key) + "Bmp";
  iconEditFor(name.c_str());
  return 1;
}

// The pick cursor: an arrow with its tip at the hot spot (0, 0) and a small
// square at its tail.  '#' black, '.' white, ' ' transparent.
static const char *const pickPicture[16] = {
    "#               ", "##              ", "#.#             ", "#..#            ",
    "#...#           ", "#....#          ", "#.....#         ", "#......#        ",
    "#....###        ", "#.#..#          ", "##  #..#        ", "     #..#       ",
    "      ##  ######", "          #....#", "          #....#", "          ######",
};

static void pickCursor()
{
  uint8_t andMask[32], xorMask[32];
  memset(andMask, 0, sizeof andMask);
  memset(xorMask, 0, sizeof xorMask);
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 16; c++) {
      // Each row takes two bytes with the leftmost pixel in the top bit, so column 10 lands in the
      // row's second byte as 0x20. An AND bit lets the screen show through, a XOR bit alone gives
      // white, and neither gives black.
      uint8_t bit = (uint8_t)(0x80 >> (c & 7));
      if (pickPicture[r][c] == ' ')
        andMask[r * 2 + c / 8] |= bit;
      else if (pickPicture[r][c] == '.')
        xorMask[r * 2 + c / 8] |= bit;
    }
  setCursor(0, 0, andMask, xorMask);
}

static void takeBar(graphObjDef *bar, savedBarDef *saved, graphObjCallbackFn pick)
{
  goToolBarDef *t = &bar->toolBar;
  saved->current = t->current;
  // Removes the old highlight; the pick callbacks read an index outside 0..count-1 as no button.
  t->current = -1;
  for (int i = 0; i < GO_TOOL_BUTTONS; i++) {
    saved->callbacks[i] = t->buttons[i].callback;
    if (i < t->count)
      t->buttons[i].callback = pick;
  }
}

// Gives a bar back only where it still holds the pick callbacks: a bar that
// was refilled meanwhile keeps its new buttons.
static void giveBarBack(graphObjDef *bar, const savedBarDef *saved, graphObjCallbackFn pick)
{
  goToolBarDef *t = &bar->toolBar;
  // The saved highlight is an index into the old buttons, so it is restored only if a pick
  // callback was still found. When no pick is on, nothing matches and the bar stays untouched.
  int taken = 0;
  for (int i = 0; i < GO_TOOL_BUTTONS; i++)
    if (t->buttons[i].callback == pick) {
      t->buttons[i].callback = saved->callbacks[i];
      taken = 1;
    }
  if (taken)
    t->current = saved->current;
}

int mnuOptionIcon(graphObjDef *)
{
  // The editor stores pictures in the rc file's folder and saves its entries to that file, so
  // without a path there is nowhere to keep a new icon.
  if (!modDoc.rcPath) {
    warningDialog("Zevora", "No resource file defined. Unable to change the icons.", "Ok", NULL, NULL);
    return 1;
  }
  iconPickStart();
  return 1;
}

void iconPickStart()
{
  // A second start would save the pick callbacks as if they were the buttons' own, and the real
  // ones would be lost.
  if (modDoc.iconEditMode == 1)
    return;
  modDoc.iconEditMode = 1;
  pickCursor();
  takeBar(getModeSelectorToolbox(), &savedSelector, pickModeButton);
  takeBar(getModeToolbox(), &savedToolbox, pickToolButton);
  redrawToolboxColumn();
}

void iconEditFor(const char *iconKey)
{
  // The bars, flag and cursor are restored before the first early return, so a NULL key, a missing
  // table or an unsuitable entry still leaves the toolboxes working.
  giveBarBack(getModeSelectorToolbox(), &savedSelector, pickModeButton);
  giveBarBack(getModeToolbox(), &savedToolbox, pickToolButton);
  modDoc.iconEditMode = 0;
  shellSetCursor(4);
  redrawToolboxColumn();
  rcDef *rc = rcAppTable();
  if (!iconKey || !rc)
    return;

  rcEntryDef *e = rcFindEntry(rc, iconKey);
  if (!e) {
    rasterDef *black = rasterNew(32, 32, 0);
    e = rcEntryNewImage(iconKey, black);
    rasterFree(black);
    // The table holds the entry only once rcAddEntry accepts it; until then it belongs to this
    // function and is freed here.
    if (!e || !rcAddEntry(rc, e)) {
      rcEntryFree(e);
      return;
    }
  }
  // The key may name an entry of another kind, such as a string, which has no picture to edit.
  if (e->kind != RC_IMAGE)
    return;
  iconEditor(e);
  // Done after "Cancel" too, because "Load ..." has by then already changed the entry's image.
  toolboxIconsReload();
  refreshAll();
}

// ---- the editor ----------------------------------------------------------------------------

#define SWATCH_W 52
#define SWATCH_H 22

// The dialog and its widgets exist once, so only one editor can run at a time; iconEditor returns
// 0 while this one is open.
static dialogDef editDlg;
static graphObjDef loadButton, transpButton, preview, resourceFrame, nameLabel, nameField, valueLabel, valueField,
    transpFrame, swatch, colorLabel, colorField, okButton, cancelButton;
// Borrowed from iconEditor's caller and set only while the editor runs.
static rcEntryDef *editEntry;
static std::string transpKey;
// Stays 0 unless "Ok" sets it, so closing the window by other means counts as a cancel.
static int editResult;

rasterDef *iconSwatch(uint32_t color, int w, int h)
{
  rasterDef *r = rasterNew(w, h, color & 0xFFFFFF);
  if (!r)
    return NULL;
  int sum = (int)((color >> 16) & 0xFF) + (int)((color >> 8) & 0xFF) + (int)(color & 0xFF);
  // The three channels sum to at most 765, and 382 is about half of that: 0xCCCCCC sums to 612 and
  // gets a black border, 0x202020 sums to 96 and gets a white one.
  uint32_t border = sum < 382 ? 0xFFFFFF : 0;
  for (int x = 0; x < w; x++)
    r->pixels[x] = r->pixels[(h - 1) * w + x] = border;
  for (int y = 0; y < h; y++)
    r->pixels[y * w] = r->pixels[y * w + w - 1] = border;
  return r;
}

static void setField(graphObjDef *field, const char *text)
{
  // Text longer than the field's buffer is cut to GO_INPUT_CHARS - 1 characters, and NULL empties
  // the field.
  snprintf(field->input.text, GO_INPUT_CHARS, "%s", text ? text : "");
  field->input.scroll = 0;
  field->input.cursor = -1;
}

static void redraw(graphObjDef *w)
{
  if (!editDlg.isOpen)
    return;
  selectWindow(editDlg.windowKey);
  graphObjDraw(w);
}

static int previewDraw(graphObjDef *w)
{
  const iconPickDef *pick = (const iconPickDef *)w->app.userData;
  graphObjPaintBegin(w);
  goFill(GO_FACE, w->left, w->top, w->left + w->width - 1, w->top + w->height - 1);
  if (pick)
    goDrawRaster(pick->icon, w->left, w->top);
  graphObjPaintEnd(w);
  return 1;
}

static int previewEvent(int kind, int x, int y, int, graphObjDef *w)
{
  iconPickDef *pick = (iconPickDef *)w->app.userData;
  if (kind != ZVEV_LEFT_DOWN || !pick || !pick->armed || !pick->icon)
    return 1;
  int dx = x - w->left, dy = y - w->top;
  // The preview is 34 x 34 but a loaded icon 32 x 32, so offsets 32 and 33 lie outside the
  // picture. Such a click is ignored and the pick stays armed for another try.
  if (dx < 0 || dy < 0 || dx >= pick->icon->width || dy >= pick->icon->height)
    return 1;
  // Pixels are stored row by row: offset (3, 2) in a 32-pixel-wide icon is index 2 * 32 + 3 = 67.
  pick->color = pick->icon->pixels[dy * pick->icon->width + dx];
  pick->armed = 0;
  if (pick->picked)
    pick->picked(pick);
  return 1;
}

// The picked colour becomes the transparent colour's value.
static void colorPicked(iconPickDef *pick)
{
  char value[16];
  // The mask drops the top byte, so the text has six hex digits at most and fits the buffer:
  // 0xFFFFFFFF is written as "0xffffff".
  snprintf(value, sizeof value, "0x%06x", pick->color & 0xFFFFFF);
  // The field changes only when the table took the value, so it does not show a colour that the
  // table lacks.
  if (rcReplaceString(rcAppTable(), transpKey.c_str(), value))
    setField(&colorField, value);
  redraw(&colorField);
}

// The folder of the rc file with its separator; "" without one.
static std::string rcFolder() { return modDoc.rcPath ? fileDirectory(modDoc.rcPath) : ""; }

// The entry's image becomes a copy of the icon.  The record itself stays, so
// toolboxes that show it keep a valid picture.
static void setEntryImage(rcEntryDef *e, const rasterDef *icon)
{
  rasterDef *copy = rasterDup(icon);
  if (!copy)
    return;
  if (!e->image) {
    e->image = copy;
    return;
  }
  // Swapping the contents keeps the address in e->image the same while the old pixels move to the
  // copy, which is then freed.
  rasterDef old = *e->image;
  *e->image = *copy;
  *copy = old;
  rasterFree(copy);
}

static int loadClick(graphObjDef *)
{
  iconPickDef *pick = (iconPickDef *)preview.app.userData;
  const char *chosen = fileSelectDialog("*.tga", 0);
  if (!pick || !chosen || !*chosen)
    return 1;
  // Copied at once because the name lies in the file selector's own buffer, which a later dialog
  // may reuse.
  std::string path = chosen;
  rasterDef *picture = rasterLoad(path.c_str());
  if (!picture)
    return 1;
  rasterDef *icon = rasterScale(picture, 32, 32);
  rasterFree(picture);
  if (!icon)
    return 1;
  // Only the bare file name is kept, since iconEditor puts the rc folder in front of the entry's
  // value when it loads the picture: "art/face.tga" is stored as "face.tga".
  std::string name = fileBaseName(path.c_str());
  // The icon is written first: an entry never names a file that is not there.
  if (!rasterSave(icon, (rcFolder() + name).c_str())) {
    rasterFree(icon);
    warningDialog("Zevora", "Unable to write the icon file", "Ok", NULL, NULL);
    return 1;
  }
  // From here on nothing is refused. The pick record owns the new icon, while setEntryImage gives
  // the entry a copy of its own, so each can be freed separately.
  rasterFree(pick->icon);
  pick->icon = icon;
  memFree(editEntry->value);
  editEntry->value = memStrdup(name.c_str());
  setEntryImage(editEntry, icon);
  setField(&valueField, editEntry->value);
  redraw(&valueField);
  redraw(&preview);
  return 1;
}

static int transpClick(graphObjDef *)
{
  if (iconPickDef *pick = (iconPickDef *)preview.app.userData)
    pick->armed = 1;
  return 1;
}

static int closeWith(int result)
{
  // Stored before the window closes so that iconEditor finds it when the modal loop returns.
  editResult = result;
  dialogClose(editDlg.windowKey);
  return 0;
}
static int okClick(graphObjDef *) { return closeWith(1); }
static int cancelClick(graphObjDef *) { return closeWith(0); }

static void layoutEditor(int w, int h)
{
  // Two equal frames share the width with 5-pixel margins and a 5-pixel gap: for w = 310, a is 147
  // and the right frame starts at c = 157.
  int a = (w - 15) / 2, c = a + 10;
  graphObjPlace(&loadButton, 80, 5, 130, 20);
  graphObjPlace(&transpButton, 80, 30, 130, 20);
  graphObjPlace(&preview, 25, 13, 34, 34);
  // The frame height leaves 10 pixels above the buttons: for h = 200 it covers rows 70 to 159 and
  // the buttons start at 170.
  graphObjPlace(&resourceFrame, 5, 70, a, h - 110);
  graphObjPlace(&nameLabel, 10, 92, 20, 14);
  graphObjPlace(&nameField, 60, 90, a - 60, 20);
  graphObjPlace(&valueLabel, 10, 122, 20, 14);
  graphObjPlace(&valueField, 60, 120, a - 60, 20);
  graphObjPlace(&transpFrame, c, 70, a, h - 110);
  graphObjPlace(&swatch, c + 5, 80, SWATCH_W, SWATCH_H);
  graphObjPlace(&colorLabel, c + 5, 110, 20, 14);
  graphObjPlace(&colorField, c + 55, 108, a - 60, 20);
  graphObjPlace(&okButton, 5, h - 30, 70, 20);
  graphObjPlace(&cancelButton, 90, h - 30, 70, 20);
}

static void editorResized(int w, int h)
{
  layoutEditor(w, h);
  dialogRedraw(editDlg.windowKey, 1);
}

// A widget of the editor with its label or title.
static void widget(graphObjDef *w, int type, const char *text)
{
  // Sizes are left at zero here because layoutEditor places the widgets, both at the start and
  // after each resize.
  stdDialogWidget(w, type, 0, 0, 0, 0);
  if (type == GO_PROMPT)
    w->prompt.label = text;
  else if (type == GO_FRAME)
    w->frame.title = text;
}

static void buildEditor()
{
  memset(&editDlg, 0, sizeof editDlg);
  stdDialogButton(&loadButton, "Load ...", loadClick, 0, 0, 0, 0);
  stdDialogButton(&transpButton, "Set Transp. Color", transpClick, 0, 0, 0, 0);
  widget(&preview, GO_FREE, NULL);
  preview.app.drawFn = previewDraw;
  preview.app.eventFn = previewEvent;
  widget(&resourceFrame, GO_FRAME, "Resource");
  widget(&nameLabel, GO_PROMPT, "Name :");
  widget(&nameField, GO_INPUT, NULL);
  widget(&valueLabel, GO_PROMPT, "Value :");
  widget(&valueField, GO_INPUT, NULL);
  widget(&transpFrame, GO_FRAME, "Transparent Color");
  widget(&swatch, GO_PICTURE, NULL);
  widget(&colorLabel, GO_PROMPT, "value :");
  widget(&colorField, GO_INPUT, NULL);
  stdDialogButton(&okButton, "Ok", okClick, 0, 0, 0, 0);
  stdDialogButton(&cancelButton, "Cancel", cancelClick, 0, 0, 0, 0);
  graphObjDef *all[] = {&resourceFrame, &transpFrame, &loadButton,  &transpButton, &preview,
                        &nameLabel,     &nameField,   &valueLabel,  &valueField,   &swatch,
                        &colorLabel,    &colorField,  &okButton,    &cancelButton};
  for (graphObjDef *w : all)
    dialogAddObj(&editDlg, w);
  editDlg.resizeHook = editorResized;
  // Must match the size that iconEditor passes to dialogOpen.
  layoutEditor(310, 200);
}

int iconEditor(rcEntryDef *entry)
{
  if (!entry || editDlg.isOpen)
    return 0;
  buildEditor();
  // Zeroed memory means no icon and not armed. If the allocation fails the editor still opens, but
  // the preview stays empty and "Load ..." has no effect.
  iconPickDef *pick = (iconPickDef *)memCalloc(1, sizeof(iconPickDef));
  if (pick)
    pick->picked = colorPicked;
  preview.app.userData = pick;
  editEntry = entry;
  editResult = 0;

  // Reads a separate picture from the file instead of borrowing entry->image, because the pick
  // record frees its icon on its own.
  if (pick && modDoc.rcPath && entry->value)
    pick->icon = rasterLoad((rcFolder() + entry->value).c_str());
  setField(&nameField, entry->name);
  setField(&valueField, entry->value);

  transpKey = std::string(entry->name) + "Transp";
  rcEntryDef *transp = rcFindEntry(rcAppTable(), transpKey.c_str());
  if (!transp) {
    transp = rcEntryNew(transpKey.c_str(), "0xcccccc");
    // The new entry goes into the table at once, even if the user later cancels. If the table
    // refuses it, it is freed and the default colour is only displayed.
    if (transp && !rcAddEntry(rcAppTable(), transp)) {
      rcEntryFree(transp);
      transp = NULL;
    }
  }
  const char *colorText = transp && transp->kind == RC_STRING ? transp->value : "0xcccccc";
  setField(&colorField, colorText);
  rasterDef *swatchRaster = iconSwatch((uint32_t)parseRcNumber(colorText), SWATCH_W, SWATCH_H);
  swatch.picture.raster = swatchRaster;

  // When the window cannot be opened the loop is skipped, the cleanup below still runs and the
  // result is 0.
  if (dialogOpen(&editDlg, 4, 4, "Zevora, Edit Icon", 310, 200))
    stdDialogModalLoop(&editDlg);
  dialogFreeObjs(&editDlg);
  swatch.picture.raster = NULL;
  // The swatch only pointed at this raster, so it is freed after the dialog has let go of its
  // widgets.
  rasterFree(swatchRaster);
  if (pick)
    rasterFree(pick->icon);
  memFree(pick);
  // Cleared so that iconEditReset does not free the record a second time.
  preview.app.userData = NULL;
  editEntry = NULL;

  if (editResult == 1 && modDoc.rcPath)
    rcSave(modDoc.rcPath, rcAppTable());
  return editResult;
}

void iconEditCommandsInstall()
{
  appSetCommand(CMD_iconEditor, mnuOptionIcon);
}

void iconEditReset()
{
  stdDialogForget(&editDlg);
  rasterFree(swatch.picture.raster);
  swatch.picture.raster = NULL;
  // Finds a record only if an editor was left without its normal cleanup, since iconEditor clears
  // the pointer on its way out.
  if (iconPickDef *pick = (iconPickDef *)preview.app.userData) {
    rasterFree(pick->icon);
    memFree(pick);
  }
  preview.app.userData = NULL;
  editEntry = NULL;
  editResult = 0;
  transpKey.clear();
  memset(&savedSelector, 0, sizeof savedSelector);
  memset(&savedToolbox, 0, sizeof savedToolbox);
}
