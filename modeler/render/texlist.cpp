// The "Texture List" window.
#include "texlist.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "draw.h"
#include "filesel.h"
#include "imgfile.h"
#include "inputdlg.h"
#include "label.h"
#include "list.h"
#include "midmap.h"
#include "moddoc.h"
#include "modops.h"
#include "msgdlg.h"
#include "paths.h"
#include "renderhooks.h"
#include "rscale.h"
#include "selist.h"
#include "stddlg.h"
#include "texture.h"
#include "txtproj.h"
#include "zvmem.h"

// All the state of the one window: widgets, selection, borrowed names and the platform image on
// show. build() zeroes it before use and textureListReset() releases and zeroes it afterwards, so
// nothing stored here outlives a run of the window.
textureListDef textureList;

static textureListDef &T = textureList;

// ---- the rows --------------------------------------------------------------------

static textureDef *textureAt(int row)
{
  // A row of -1, which selectedRow() gives when nothing is selected, becomes NULL here, so the
  // callers need only test the texture.
  return row >= 0 ? (textureDef *)listNth(&modDoc.textures, row) : NULL;
}

static int selectedRow()
{
  const goSelectListDef &l = T.list.selectList;
  return l.selCount > 0 && l.selection ? l.selection[0] : -1;
}

static void selectRow(int row)
{
  // The old selection goes first, so the list never holds more than the one row that selectedRow()
  // reads.
  selectListFreeSelection(&T.list);
  selectListAdd(&T.list, row);
}

// The array borrows each texture's name instead of copying it. After a rename or a removal it
// holds freed pointers until this runs again, so those paths must reach restart() or refresh()
// before the list is drawn.
static void rebuildNames()
{
  memFree(T.names);
  int n = listCount(modDoc.textures);
  // One entry more than there are textures, left zero to end the array, since the list widget is
  // given no count: 3 textures take 4 entries.
  T.names = (const char **)memCalloc(n + 1, sizeof(char *));
  if (!T.names) {
    // The old array is already freed, so the widget must not keep pointing at it.
    T.list.selectList.items = NULL;
    return;
  }
  int i = 0;
  for (listDef *l = modDoc.textures; l; l = l->next) {
    const textureDef *t = (const textureDef *)l->item;
    T.names[i++] = t->name ? t->name : "";
  }
  T.list.selectList.items = T.names;
}

// ---- the view ----------------------------------------------------------------------

static void dropImage()
{
  // Id 0 stands for no image. viewDraw() makes a new one when it finds 0, so dropping the image is
  // enough to have changed pixels or another level shown at the next draw.
  if (T.image)
    freeImage(T.image);
  T.image = 0;
}

// The platform image of one level, whatever the pyramid's pixel form.
static int levelImage(const midmapDef *m, int level)
{
  // A level outside the pyramid falls back to the full-size one, which keeps the array accesses
  // below in range.
  if (level < 0 || level >= m->nbLevels)
    level = 0;
  switch (m->kind) {
    case MIDMAP_CANVAS: return m->canvases ? imageFromCanvas(m->canvases[level]) : 0;
    case MIDMAP_RASTER: return m->rasters ? imageFromRasterQuick(m->rasters[level]) : 0;
    // Canvas16 levels have no direct route to an image here: they pass through a temporary raster,
    // freed as soon as the image is made.
    case MIDMAP_CANVAS16: {
      rasterDef *r = m->canvases16 ? canvas16ToRaster(m->canvases16[level]) : NULL;
      int id = imageFromRasterQuick(r);
      rasterFree(r);
      return id;
    }
    case MIDMAP_GREY: {
      const morasterDef *g = m->greys ? m->greys[level] : NULL;
      rasterDef *r = g ? rasterNew(g->width, g->height, 0) : NULL;
      if (r)
        for (int i = 0; i < g->width * g->height; i++)
          r->pixels[i] = g->pixels[i] * 0x010101u;
      int id = imageFromRasterQuick(r);
      rasterFree(r);
      return id;
    }
    default: return 0;
  }
}

static int viewDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
  drawDownBox(w->left, w->top, w->width, w->height);
  int l = w->left + 3, t = w->top + 3, r = w->left + w->width - 3, b = w->top + w->height - 3;
  setClipRect(l, t, r, b);
  int iw = 256, ih = 256;
  if (T.shown) {
    // The image is made at the first draw after a drop and kept for later repaints, so a plain
    // redraw converts no pixels.
    if (!T.image)
      T.image = levelImage(T.shown, T.shownLevel);
    imageSize(T.image, &iw, &ih);
    putImage(T.image, w->left + (w->width - iw) / 2, w->top + (w->height - ih) / 2);
  } else {
    // Without a texture a black 256 x 256 square is centred instead; in a view 315 wide it starts
    // (315 - 256) / 2 = 29 pixels from the left edge.
    int x = w->left + (w->width - iw) / 2, y = w->top + (w->height - ih) / 2;
    goFill(GO_BLACK, x, y, x + iw - 1, y + ih - 1);
  }
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

// ---- refresh -------------------------------------------------------------------------

static void setText(graphObjDef *field, const char *text)
{
  // Text longer than the field's buffer is cut, never written past its end.
  snprintf(field->input.text, sizeof field->input.text, "%s", text);
}

// Brings names, picture, level and text fields in line with the selected row. Any code that
// changes the texture list, a raster or the view's size must end here, directly or through
// restart().
static void refresh()
{
  rebuildNames();
  textureDef *t = textureAt(selectedRow());
  dropImage();
  if (t && t->mipmap) {
    const midmapDef *m = t->mipmap;
    int level = T.level.intSpin.value;
    // The spin may still hold a level from a texture with more levels. The upper clamp comes first
    // so that a pyramid with no levels, giving -1, still ends at 0.
    if (level > m->nbLevels - 1)
      level = m->nbLevels - 1;
    if (level < 0)
      level = 0;
    // The 6 is the 3 pixel border that viewDraw() leaves on both sides.
    int fitW = T.view.width - 6, fitH = T.view.height - 6;
    // Goes down the pyramid until the picture fits or the last level is reached. In a view of 315
    // x 375 the room is 309 x 369, so a 1024 x 1024 texture goes from 1024 through 512 to 256,
    // level 2. The result is written back to the spin, so a level too large for the view can't
    // stay chosen.
    while (level < m->nbLevels - 1 && ((m->width >> level) > fitW || (m->height >> level) > fitH))
      level++;
    T.shown = t->mipmap;
    T.shownLevel = level;
    T.level.intSpin.value = m->nbLevels < 2 ? 0 : level;
    T.level.intSpin.max = m->nbLevels - 1;
    T.generated.radio.checked = t->generated;
    // The sizes told come from the raster when there is one, else from the pyramid. For 1024 x 768
    // at level 2, d is 4: the displayed size is 256 x 192 and the scale 1 / 4.
    int d = 1 << level, w = t->raster ? t->raster->width : m->width, h = t->raster ? t->raster->height : m->height;
    char text[64];
    snprintf(text, sizeof text, "%d x %d", w / d, h / d);
    setText(&T.dispField, text);
    snprintf(text, sizeof text, "%d x %d", w, h);
    setText(&T.sizeField, text);
    snprintf(text, sizeof text, "1 / %d", d);
    setText(&T.scaleField, text);
  } else {
    T.shown = NULL;
    T.shownLevel = 0;
    T.level.intSpin.value = 0;
    T.level.intSpin.max = 0;
    T.generated.radio.checked = 0;
    setText(&T.dispField, "");
    setText(&T.sizeField, "");
    setText(&T.scaleField, "");
  }
  T.level.intSpin.reformat = 1;
  // textureListWindow() calls this before the dialog opens, to set the values only; there is
  // nothing to draw on yet.
  if (!T.dlg.isOpen)
    return;
  graphObjDef *shown[] = {&T.view, &T.sizeField, &T.dispField, &T.scaleField, &T.generated, &T.level, &T.list};
  for (graphObjDef *w : shown)
    graphObjDraw(w);
}

// The end of every button: level 0, first row, refresh.
static int restart()
{
  // Set before refresh(), which reads the level from the spin. The selection also returns to row
  // 0, because the row selected before may have been removed.
  T.level.intSpin.value = 0;
  rebuildNames();
  selectRow(0);
  refresh();
  return 1;
}

static void addTexture(const char *name, rasterDef *raster)
{
  // A NULL raster adds nothing, so callers hand over the result of a load, a copy or an allocation
  // without testing it. A texture the list could not take is freed.
  textureDef *t = raster ? textureNew(name, raster) : NULL;
  if (t && !listAdd(&modDoc.textures, t))
    textureFree(t);
}

// ---- buttons ----------------------------------------------------------------------------

static rasterDef *pickImage()
{
  const char *path = imageFileSelectDialog("*.jpg", 0, imagePreview);
  // An empty path means no file was picked. The raster belongs to the caller.
  return path[0] ? rasterLoad(path) : NULL;
}

static int onLoad(graphObjDef *)
{
  const char *path = imageFileSelectDialog("*.jpg", 0, imagePreview);
  if (path[0]) {
    addTexture(fileBaseName(path), rasterLoad(path));
  }
  return restart();
}

static int onNew(graphObjDef *)
{
  inputFieldDef fields[3] = {{"name :", "texture"}, {"width :", "256"}, {"height :", "256"}};
  multiInputDialog("New Texture", 3, fields);
  // atoi gives 0 for text that isn't a number, and then no texture is made.
  int w = atoi(fields[1].text), h = atoi(fields[2].text);
  if (w > 0 && h > 0) {
    // Each side is limited by itself, so an oversized request can change its proportions.
    if (w > TEXTURE_NEW_MAX_SIDE)
      w = TEXTURE_NEW_MAX_SIDE;
    if (h > TEXTURE_NEW_MAX_SIDE)
      h = TEXTURE_NEW_MAX_SIDE;
    rasterDef *r = rasterNew(w, h, 0);
    if (!r)
      warningDialog("Zevora Texture", "Not enough memory for the new texture.", "Ok", NULL, NULL);
    addTexture(fields[0].text, r);
  }
  return restart();
}

static int onRename(graphObjDef *)
{
  textureDef *t = textureAt(selectedRow());
  if (t) {
    const char *answer = inputDialog("Texture Name", "Name:", t->name);
    // The new name is copied before the old one is freed: an empty answer or a failed copy leaves
    // the texture with the name it had. Duplicates are accepted here and only refused when the
    // window closes.
    char *name = answer[0] ? memStrdup(answer) : NULL;
    if (name) {
      memFree(t->name);
      t->name = name;
    }
  }
  return restart();
}

static int onReload(graphObjDef *)
{
  textureDef *t = textureAt(selectedRow());
  rasterDef *r = t && t->raster ? pickImage() : NULL;
  if (r && (r->width != t->raster->width || r->height != t->raster->height)) {
    int b = warningDialog("Reload Texture",
                          "The picked texture don't have the same size than the selected texture. Do you want "
                          "to resize it ?",
                          "Resize", "Cancel", NULL);
    // Only the first button, Resize, gives a scaled raster. With Cancel or a failed scaling r
    // becomes NULL, and the texture stays untouched.
    rasterDef *scaled = b == 1 ? rasterScale(r, t->raster->width, t->raster->height) : NULL;
    rasterFree(r);
    r = scaled;
  }
  if (r) {
    // Whichever way r came, it has the old raster's size. The mip-maps are derived from the
    // raster, so they must be updated after every exchange.
    rasterFree(t->raster);
    t->raster = r;
    textureUpdateMipmaps(t);
  }
  return restart();
}

static int onDup(graphObjDef *)
{
  textureDef *t = textureAt(selectedRow());
  // The copy gets the same name as its source, so the window won't close until one of the two is
  // renamed.
  if (t && t->raster)
    addTexture(t->name, rasterDup(t->raster));
  return restart();
}

static int onFilter(graphObjDef *w)
{
  // Item 0 names no filter; items 1 to RASTER_FILTER_COUNT are filter numbers, passed on
  // unchanged.
  int k = w->combo.selected;
  textureDef *t = textureAt(selectedRow());
  if (t && t->raster && k >= 1 && k <= RASTER_FILTER_COUNT) {
    rasterDef *r = rasterFilterApply(k, t->raster);
    if (r) {
      rasterFree(t->raster);
      t->raster = r;
      textureUpdateMipmaps(t);
    }
  }
  // Back to item 0, so the same filter can be picked again. refresh() is used instead of restart()
  // to keep the row and level while filters are applied one after another.
  w->combo.selected = 0;
  refresh();
  graphObjDraw(w);
  return 1;
}

static int onSave(graphObjDef *)
{
  textureDef *t = textureAt(selectedRow());
  // Saving changes nothing in the list, so every way out skips restart() and the selection stays.
  if (!t || !t->raster)
    return 1;
  const char *path = fileSelectDialog("*.tga", 1);
  if (path[0] && !rasterSave(t->raster, path))
    warningDialog("Zevora Texture", "Unable to write the file", "Ok", NULL, NULL);
  return 1;
}

static void removeTexture(textureDef *t)
{
  if (t == NULL)
    return;
  // Unlinked before it is freed, so the document's list never holds a dead pointer. The caller
  // must then call modDocForgetFreedInKept(), which is left out here so that removing many costs
  // one walk.
  listRemove(&modDoc.textures, t);
  textureFree(t);
}

static int onDelete(graphObjDef *)
{
  textureDef *t = textureAt(selectedRow());
  // Users are looked up by the pyramid, since that is what this window hands out for a texture.
  // One user found is enough to refuse the removal.
  const char *user = t ? textureFindUser(t->mipmap) : NULL;
  if (user) {
    char text[2400];
    snprintf(text, sizeof text, "The texture '%s' is used by the object '%s'.\n%s", t->name ? t->name : "", user,
             "The texture can't be removed.");
    warningDialog("Textures", text, "Ok", NULL, NULL);
  } else if (t) {
    removeTexture(t);
    modDocForgetFreedInKept();
  }
  return restart();
}

// The copies kept aside forget the freed textures in one walk, once they
// are all gone (nothing is made in between that could take an address).
static int onRemoveUnused(graphObjDef *)
{
  int freed = 0;
  for (listDef *l = modDoc.textures, *next; l; l = next) {
    // Read before the removal, which takes the current entry out of the list.
    next = l->next;
    textureDef *t = (textureDef *)l->item;
    if (!textureFindUser(t->mipmap)) {
      removeTexture(t);
      freed = 1;
    }
  }
  if (freed)
    modDocForgetFreedInKept();
  return restart();
}

static int onHelp(graphObjDef *)
{
  renderShowHelpPage("texture_list.html");
  return 1;
}

// 1 when no two textures share a name; else the warning, and 0.
static int namesDistinct()
{
  // Compares each pair once, b starting after a, and stops at the first match. A NULL name counts
  // as an empty one, so two textures without names also clash.
  for (listDef *a = modDoc.textures; a; a = a->next)
    for (listDef *b = a->next; b; b = b->next) {
      const char *na = ((textureDef *)a->item)->name, *nb = ((textureDef *)b->item)->name;
      if (strcmp(na ? na : "", nb ? nb : "") == 0) {
        char text[1200];
        snprintf(text, sizeof text, "Two textures have the same name %.1024s.Please, Change one of the name.",
                 na ? na : "");
        warningDialog("Zevora Texture", text, "Ok", NULL, NULL);
        return 0;
      }
    }
  return 1;
}

// Returns 0 once the dialog is closed and 1 to stay in it. Every edit was made directly on the
// document, so Cancel undoes none of them: accepted only decides whether textureListWindow()
// returns the selected texture.
static int finish(int accepted)
{
  if (!namesDistinct())
    return 1;
  T.accepted = accepted;
  dialogClose(T.dlg.windowKey);
  return 0;
}

static int onOk(graphObjDef *) { return finish(1); }
static int onCancel(graphObjDef *) { return finish(0); }

// The close box: Cancel, once the names are distinct.
static int onClose(dialogDef *)
{
  // Here the meaning is reversed from the buttons: 0 refuses the close and 1 allows it.
  if (!namesDistinct())
    return 0;
  T.accepted = 0;
  return 1;
}

static int onSelect(graphObjDef *)
{
  // The spin's level carries over to the newly selected texture, limited by refresh() to what that
  // one has and what fits.
  refresh();
  return 1;
}

static int onLevel(graphObjDef *)
{
  refresh();
  return 1;
}

// ---- layout -------------------------------------------------------------------------------

static void layout(int W, int H)
{
  // The right column is 205 wide and the lower controls hang from the bottom edge, so only the
  // view, its frame and the list grow. At 550 x 540, L is 345 and row 360: the list ends at 350,
  // the buttons start at 360 and the filters sit at 480.
  int L = W - 205, row = H - 180;
  graphObjPlace(&T.frame, 5, 10, W - 215, H - 50);
  graphObjPlace(&T.view, 15, 20, W - 235, H - 165);
  graphObjPlace(&T.sizeLabel, 15, H - 140, 100, 14);
  graphObjPlace(&T.sizeField, 15, H - 125, 120, 20);
  graphObjPlace(&T.dispLabel, 155, H - 140, 140, 14);
  graphObjPlace(&T.dispField, 155, H - 125, 120, 20);
  graphObjPlace(&T.scaleLabel, 15, H - 93, 50, 14);
  graphObjPlace(&T.scaleField, 65, H - 95, 100, 20);
  graphObjPlace(&T.generated, 185, H - 95, 140, 20);
  graphObjPlace(&T.levelLabel, 15, H - 63, 100, 14);
  graphObjPlace(&T.level, 125, H - 65, 100, 20);
  graphObjPlace(&T.listLabel, L, 10, 100, 14);
  graphObjPlace(&T.list, L, 35, 200, H - 225);
  // Indexed by column, then row; the second column has only three buttons, and its NULL is
  // skipped.
  graphObjDef *grid[2][4] = {{&T.load, &T.dup, &T.save, &T.rename}, {&T.del, &T.create, &T.reload, NULL}};
  for (int c = 0; c < 2; c++)
    for (int r = 0; r < 4; r++)
      if (grid[c][r])
        graphObjPlace(grid[c][r], L + 20 + 90 * c, row + 30 * r, 70, 20);
  graphObjPlace(&T.filters, L + 20, row + 120, 160, 20);
  graphObjPlace(&T.removeUnused, L + 40, H - 30, 120, 20);
  graphObjPlace(&T.ok, 20, H - 30, 70, 20);
  graphObjPlace(&T.cancel, 110, H - 30, 70, 20);
  graphObjPlace(&T.help, 190, H - 30, 100, 20);
}

static void onResize(int W, int H)
{
  // The new layout must come first, because refresh() picks the level from the view's size.
  layout(W, H);
  dropImage();
  refresh();
  dialogRedraw(T.dlg.windowKey, 1);
}

static void build()
{
  // Clears every pointer and id so that the first rebuildNames() and dropImage() find nothing to
  // free. Run on a window still in use, it would lose what that one owns.
  memset(&T, 0, sizeof T);
  stdDialogWidget(&T.frame, GO_FRAME, 0, 0, 0, 0);
  T.frame.frame.title = "Texture view";
  stdDialogWidget(&T.view, GO_FREE, 0, 0, 0, 0);
  T.view.app.drawFn = viewDraw;
  T.view.app.eventFn = ignoreEvent;
  struct {
    graphObjDef *w;
    const char *label;
  } prompts[] = {{&T.sizeLabel, "Size (w x h) :"},
                 {&T.dispLabel, "Disp. Size (w x h) :"},
                 {&T.scaleLabel, "Scale :"},
                 {&T.levelLabel, "Midmap Level :"},
                 {&T.listLabel, "Texture List :"}};
  for (auto &p : prompts) {
    stdDialogWidget(p.w, GO_PROMPT, 0, 0, 0, 0);
    p.w->prompt.label = p.label;
  }
  for (graphObjDef *f : {&T.sizeField, &T.dispField, &T.scaleField})
    stdDialogWidget(f, GO_INPUT, 0, 0, 0, 0);
  stdDialogWidget(&T.generated, GO_RADIO, 0, 0, 0, 0);
  T.generated.radio.label = "Generated Texture";
  stdDialogWidget(&T.level, GO_INT_SPIN, 0, 0, 0, 0);
  T.level.intSpin.bounds = 3;
  T.level.intSpin.editable = 1;
  T.level.intSpin.callback = onLevel;
  stdDialogWidget(&T.list, GO_SELECT_LIST, 0, 0, 0, 0);
  // With minimum and maximum both 1 the user can change the selected row but not clear it.
  T.list.selectList.maxSelected = 1;
  T.list.selectList.minSelected = 1;
  T.list.selectList.callback = onSelect;
  struct {
    graphObjDef *w;
    const char *label;
    graphObjCallbackFn fn;
  } buttons[] = {{&T.load, "Load ...", onLoad},      {&T.del, "Delete  ", onDelete},
                 {&T.dup, "Dup.    ", onDup},        {&T.create, "New ... ", onNew},
                 {&T.save, "Save ...", onSave},      {&T.reload, "Reload  ", onReload},
                 {&T.rename, "Name ...", onRename},  {&T.removeUnused, "Remove unused", onRemoveUnused},
                 {&T.ok, "Ok", onOk},                {&T.cancel, "Cancel", onCancel},
                 {&T.help, "Help ...", onHelp}};
  for (auto &b : buttons)
    stdDialogButton(b.w, b.label, b.fn, 0, 0, 0, 0);
  T.filterItems[0] = "";
  // Shifted by one to leave item 0 free, so filter number k shows the name in rasterFilters[k -
  // 1].
  for (int k = 0; k < RASTER_FILTER_COUNT; k++)
    T.filterItems[k + 1] = rasterFilters[k].name;
  stdDialogWidget(&T.filters, GO_COMBO, 0, 0, 0, 0);
  T.filters.combo.items = T.filterItems;
  T.filters.combo.callback = onFilter;
  // Must match the size given to dialogOpen(): the first refresh() runs before opening and already
  // needs the view's size.
  layout(550, 540);
  graphObjDef *all[] = {&T.frame, &T.view,  &T.sizeLabel, &T.sizeField, &T.dispLabel,    &T.dispField,
                        &T.scaleLabel, &T.scaleField, &T.generated, &T.levelLabel, &T.level, &T.listLabel,
                        &T.list,  &T.load,  &T.del,       &T.dup,       &T.create,       &T.save,
                        &T.reload, &T.rename, &T.filters, &T.removeUnused, &T.ok,        &T.cancel,
                        &T.help};
  for (graphObjDef *w : all)
    dialogAddObj(&T.dlg, w);
  T.dlg.resizeHook = onResize;
  T.dlg.closeHook = onClose;
}

// Runs the window modally and returns the pyramid of the selected texture, still owned by that
// texture. NULL comes back after Cancel or the close box, when the dialog can't open, or when it
// is already open.
midmapDef *textureListWindow(midmapDef *current)
{
  if (T.dlg.isOpen)
    return NULL;
  build();
  // Row 0 stays chosen when current is NULL or belongs to no texture in the list.
  int row = 0, i = 0;
  for (listDef *l = modDoc.textures; l; l = l->next, i++)
    if (current && ((textureDef *)l->item)->mipmap == current) {
      row = i;
      break;
    }
  rebuildNames();
  selectRow(row);
  refresh();
  midmapDef *result = NULL;
  if (dialogOpen(&T.dlg, 4, 4, "Texture List", 550, 540)) {
    stdDialogModalLoop(&T.dlg);
    if (T.accepted) {
      // The selection must be read before textureListReset() below, which frees it.
      textureDef *t = textureAt(selectedRow());
      result = t ? t->mipmap : NULL;
    }
  }
  dialogFreeObjs(&T.dlg);
  textureListReset();
  return result;
}

void textureListReset()
{
  if (T.dlg.isOpen)
    dialogClose(T.dlg.windowKey);
  dialogFreeObjs(&T.dlg);
  dropImage();
  selectListFreeSelection(&T.list);
  memFree(T.names);
  // Last, since it wipes the handles and pointers that the calls above need to release what they
  // own.
  memset(&T, 0, sizeof T);
}
