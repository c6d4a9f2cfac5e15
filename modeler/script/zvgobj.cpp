// Script user-interface builtins: windows, widgets, menus and dialogs.
#include "zvgobj.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "colordlg.h"
#include "dialog.h"
#include "filesel.h"
#include "graphobj.h"
#include "inputdlg.h"
#include "menu.h"
#include "msgdlg.h"
#include "progdlg.h"
#include "selist.h"
#include "stddlg.h"
#include "tables.h"
#include "wingraph.h"
#include "zvgcolor.h"
#include "zvmem.h"
#include "zvsdecl.h"
#include "zvstring.h"

namespace {

// ---- module state ----

// The windows scripts made, with their contexts: the release hook closes a
// context's windows before its heap goes.
struct scriptWindowDef {
  // The context whose heap holds dlg; zvgCloseContextWindows compares it to pick out the windows
  // of the context being released.
  scriptContextDef *ctx;
  dialogDef *dlg;
};
// bWinNew adds an entry and windowRelease erases it when the record is freed, so an entry does not
// outlive the dialog it points to.
std::vector<scriptWindowDef> scriptWindows;

// A context whose windows are being closed: its callbacks run nothing.
scriptContextDef *closingCtx = NULL;

// The popup copy whose item callback is running: a new popup shown by that
// callback leaves it for the callback to release.
graphObjDef *runningPopup = NULL;

// The user slot of a menu copy (popup or submenu) holds this tag, never a
// binding: copies take no callbacks of their own and are owned by their
// popup slot or parent item, so they can never be added to a window or bar.
char copyTag;

// The progress window only points to its title: it shows this copy.
char progressTitle[GO_INPUT_CHARS];

// ---- words and texts ----

// The text of a string word, NULL for a null string (or a bad word, reported).
const char *textOf(scriptContextDef *ctx, int32_t word)
{
  // The result points into the script string itself, so a caller that keeps the text beyond the
  // current builtin has to copy it, as ownText and bShowDoneInit do.
  scriptStringDef *s = scriptStringOf(ctx, word);
  return s ? s->data : NULL;
}

// A copy of a string word's text that a widget owns (debug allocator), NULL
// for a null string.
char *ownText(scriptContextDef *ctx, int32_t word)
{
  // The copy gives the widget a text whose life does not depend on the script string. It comes
  // from memStrdup, so it is released with memFree or freeText and not through the script heap.
  const char *t = textOf(ctx, word);
  return t ? memStrdup(t) : NULL;
}

// Releases an owned text and clears the slot, so that a second release of the same record finds
// NULL and does nothing.
void freeText(const char **slot)
{
  if (*slot)
    memFree((void *)*slot);
  *slot = NULL;
}

// Replaces an owned text with a copy of the word's text.
void setText(scriptContextDef *ctx, const char **slot, int32_t word)
{
  // The new copy is made before the old text goes. A null string gives no copy, and the slot then
  // ends as NULL.
  char *t = ownText(ctx, word);
  freeText(slot);
  *slot = t;
}

// A new script string of the text, 0 for NULL.
int32_t stringWord(scriptContextDef *ctx, const char *text)
{
  // NULL and "" stay different for the script: NULL gives the null word 0, while "" gives a real
  // string of length zero.
  return text ? scriptStringValue(ctx, scriptStringNew(ctx, text)) : 0;
}

// At most GO_INPUT_CHARS - 1 characters into an input's buffer.
void setInputText(graphObjDef *w, const char *text)
{
  // The input holds its text in a fixed buffer inside the record, not as an owned pointer, so
  // snprintf cuts a long text and terminates it, and NULL empties the buffer.
  snprintf(w->input.text, sizeof w->input.text, "%s", text ? text : "");
}

// Turns a script word into the widget record it names. The result can be NULL, and callers test it
// before they touch a field.
graphObjDef *objOf(scriptContextDef *ctx, int32_t word)
{
  return (graphObjDef *)vmHandleGet(&ctx->vm, word, VM_KIND_WIDGET);
}

// The widget a word names when it is of that type, else NULL.
graphObjDef *objOfType(scriptContextDef *ctx, int32_t word, int type)
{
  // The type test protects the type-specific parts of the record: a script may hand a button's
  // word to a radio builtin through zvgObj, and reading w->radio of a button would read another
  // widget's fields.
  graphObjDef *w = objOf(ctx, word);
  return w && w->type == type ? w : NULL;
}

// The window counterpart of objOf, with the same rule that callers test for NULL.
dialogDef *winOf(scriptContextDef *ctx, int32_t word)
{
  return (dialogDef *)vmHandleGet(&ctx->vm, word, VM_KIND_WINDOW);
}

// Gives the script word for a record, the reverse of objOf. A NULL widget becomes the null word 0,
// and callers also treat 0 as a failure to get a handle.
int32_t objWord(scriptContextDef *ctx, graphObjDef *w) { return w ? vmHandleFor(&ctx->vm, w, VM_KIND_WIDGET) : 0; }

// Compares addresses: the content of copyTag is not read, as its address alone marks the record.
bool isCopy(const graphObjDef *w) { return w->user == &copyTag; }

// The callback binding in a widget's user slot, or NULL when there is none. The isCopy test has to
// come before the cast, because a copy's slot points to copyTag, which is not a binding and must
// not be read or freed as one.
zvgBindingDef *bindingOf(graphObjDef *w) { return w && w->user && !isCopy(w) ? (zvgBindingDef *)w->user : NULL; }

// Makes the record that ties a widget or menu item to its script functions. It also stores the
// context, since the toolkit's callbacks receive just a widget and need to know which script to
// run. A function word of 0 means no callback.
zvgBindingDef *bindingNew(scriptContextDef *ctx, int32_t callback, int32_t modifyCallback)
{
  // The binding lives in the script's heap, so its owner frees it with scriptHeapFree, unlike the
  // labels beside it, which use memFree.
  zvgBindingDef *b = (zvgBindingDef *)scriptHeapAlloc(ctx, sizeof(zvgBindingDef));
  if (b) {
    b->ctx = ctx;
    b->callback = callback;
    b->modifyCallback = modifyCallback;
  }
  return b;
}

// ---- records and what they own ----

// Frees every item array entry and the array.
void freeItems(const char ***items)
{
  // A list without items may have no array at all, which is how a new selection list or combo box
  // starts.
  if (!*items)
    return;
  // The array has no stored length: the walk stops at the terminating NULL, which addItem and
  // rmItem keep in place.
  for (const char **p = *items; *p; p++)
    memFree((void *)*p);
  memFree((void *)*items);
  *items = NULL;
}

// What a menu item owns: its label, its binding and its submenu copy.
void freeMenuItem(scriptContextDef *ctx, menuItemDef *it)
{
  // The label belongs to the debug allocator, and the binding and submenu to the script heap, so
  // each goes back to its own allocator.
  freeText(&it->label);
  if (it->itemData)
    scriptHeapFree(ctx, it->itemData);
  // Freeing a submenu copy runs widgetRelease on it, which frees its items in turn, so a whole
  // tree of submenus goes with its top item.
  if (it->submenu)
    scriptHeapFree(ctx, it->submenu);
  // Cleared pointers keep a later pass over the same item from freeing these records again.
  it->itemData = NULL;
  it->submenu = NULL;
}

// The finalizer of every widget and menu copy: releases what the record
// owns, whichever path frees it.
void widgetRelease(vmStateDef *vm, void *p)
{
  // The cast works because vm is the first member of scriptContextDef; moving that member would
  // break both finalizers.
  scriptContextDef *ctx = (scriptContextDef *)vm;
  graphObjDef *w = (graphObjDef *)p;
  // For a menu copy bindingOf gives NULL, so the tag is left alone and just the items below are
  // released.
  if (zvgBindingDef *b = bindingOf(w))
    scriptHeapFree(ctx, b);
  w->user = NULL;
  // The record keeps its type-specific fields by type, so the type decides which pointers may be
  // read and released here. A widget kind that gains an owned pointer needs a case in this switch.
  switch (w->type) {
    case GO_FREE:
      // The binding of a user defined widget comes from memAlloc in bFreeObjNew and sits in
      // userData, separate from the user slot that bObjSetCallback fills.
      if (w->app.userData)
        memFree(w->app.userData);
      w->app.userData = NULL;
      break;
    case GO_BUTTON: freeText(&w->button.label); break;
    case GO_RADIO: freeText(&w->radio.label); break;
    case GO_PROMPT: freeText(&w->prompt.label); break;
    case GO_FRAME: freeText(&w->frame.title); break;
    case GO_SELECT_LIST:
      freeItems(&w->selectList.items);
      selectListFreeSelection(w);
      break;
    case GO_COMBO: freeItems(&w->combo.items); break;
    case GO_MENU:
      freeText(&w->menu.title);
      // The bound on GO_MENU_ITEMS keeps the loop inside the item array even if count were larger.
      for (int i = 0; i < w->menu.count && i < GO_MENU_ITEMS; i++)
        freeMenuItem(ctx, &w->menu.items[i]);
      w->menu.count = 0;
      break;
    case GO_MENU_BAR: menuBarClear(w); break;
    default: break;
  }
}

// A zero-filled widget record of the script's heap with its finalizer.
graphObjDef *widgetAlloc(scriptContextDef *ctx, int type, int left, int top, int width, int height)
{
  // The finalizer reads the label, item and binding pointers, so fields not yet set have to be
  // NULL; this is why the record must be zero before anything can free it.
  graphObjDef *w = (graphObjDef *)scriptHeapAlloc(ctx, sizeof(graphObjDef));
  if (!w)
    return NULL;
  stdDialogWidget(w, type, left, top, width, height);
  // From here on scriptHeapFree alone is enough to discard the widget, so the constructors can
  // give up at any later point without releasing its parts by hand.
  vmHeapSetFinalizer(&ctx->vm, w, widgetRelease);
  return w;
}

// The word of a new widget; the widget is freed when no handle is left.
int32_t newWidgetWord(scriptContextDef *ctx, graphObjDef *w)
{
  // A script can reach the widget through its word alone, so a record that gets no handle is freed
  // at once. The constructors call this last, when the owned texts are already in place, and
  // widgetRelease frees those too.
  int32_t h = objWord(ctx, w);
  if (w && !h)
    scriptHeapFree(ctx, w);
  return h;
}

// A deep copy of a menu's items as a popup record: labels, bindings and
// submenus are the copy's own.  Top-level items call back through fn;
// submenu items keep zvgMenuItemCallback.  NULL when memory runs out.
graphObjDef *menuCopy(scriptContextDef *ctx, const graphObjDef *src, graphObjCallbackFn fn)
{
  graphObjDef *c = widgetAlloc(ctx, GO_MENU, 0, 0, 0, 0);
  if (!c)
    return NULL;
  // Tagged at once, before any item is copied, so that the record counts as a copy on the failure
  // path as well.
  c->user = &copyTag;
  // Zero would name item 0 as the one with an open submenu, so -1 stands for none.
  c->menu.openSub = -1;
  // Limits the count to 0..GO_MENU_ITEMS, the items that exist in both records.
  int n = src->menu.count < 0 ? 0 : src->menu.count > GO_MENU_ITEMS ? GO_MENU_ITEMS : src->menu.count;
  for (int i = 0; i < n; i++) {
    const menuItemDef *from = &src->menu.items[i];
    menuItemDef *to = &c->menu.items[i];
    // The count rises before the item is filled, so when a later step fails the finalizer also
    // visits this partly filled item and frees what it already holds.
    c->menu.count = i + 1;
    to->kind = from->kind;
    // An item without a callback keeps none; the others get fn in place of the source's function,
    // which lets the top level of a popup use zvgPopupItemCallback.
    to->callback = from->callback ? fn : NULL;
    to->label = from->label ? memStrdup(from->label) : NULL;
    const zvgBindingDef *b = (const zvgBindingDef *)from->itemData;
    // Each copy gets its own binding record with the same function words, because freeing the
    // source menu frees its bindings while the copy may still be in use.
    to->itemData = b ? bindingNew(ctx, b->callback, b->modifyCallback) : NULL;
    // Submenus are copied recursively. The source's submenus are finished copies themselves, so
    // the recursion follows a tree and ends.
    to->submenu = from->submenu ? menuCopy(ctx, from->submenu, zvgMenuItemCallback) : NULL;
    // A part counts as failed just when the source had it and the copy lacks it; a missing label
    // or submenu in the source is no error.
    if ((from->label && !to->label) || (b && !to->itemData) || (from->submenu && !to->submenu)) {
      scriptHeapFree(ctx, c);
      return NULL;
    }
  }
  return c;
}

// The finalizer of a window record: closes it if it is still open (the
// release hook has closed it already on a context's release), frees its
// popup copy and the dialog's saved headers, and forgets it.
void windowRelease(vmStateDef *vm, void *p)
{
  scriptContextDef *ctx = (scriptContextDef *)vm;
  dialogDef *dlg = (dialogDef *)p;
  // The window is closed while its record and object list are still whole, since dialogClose works
  // on them through the key.
  if (dlg->isOpen)
    dialogClose(dlg->windowKey);
  // A popup whose item callback is running is left out here, because zvgPopupItemCallback frees it
  // after the script returns; freeing it in both places would release it twice.
  if (dlg->popup && isCopy(dlg->popup) && dlg->popup != runningPopup)
    scriptHeapFree(ctx, dlg->popup);
  dlg->popup = NULL;
  dialogFreeObjs(dlg);
  for (size_t i = 0; i < scriptWindows.size(); i++)
    if (scriptWindows[i].dlg == dlg) {
      // The loop leaves right after the erase, which shifts the later entries and would upset the
      // index. A window has one entry, so there is nothing more to find.
      scriptWindows.erase(scriptWindows.begin() + (long)i);
      break;
    }
}

// ---- calling the script ----

bool callable(scriptContextDef *ctx, int32_t fn) { return ctx && fn && ctx != closingCtx; }

// Runs fn of ctx with the pushed words (n of them) and gives its bool.
int runBound(scriptContextDef *ctx, int32_t fn, int n)
{
  // The caller has pushed n words, and they are still on the script's stack after the call. The
  // same n has to be dropped here, or the stack would be out of balance for whatever code runs
  // next.
  scriptCall(ctx, fn);
  scriptDropArgs(ctx, n);
  // Turns any nonzero result into 1, so the toolkit receives 0 or 1 whatever number the script
  // returned.
  return scriptResultInt(ctx) ? 1 : 0;
}

// Calls a script function that takes one widget and returns its bool. When there is nothing to
// call it gives 1, the same answer as a script function returning true. The widget is not touched
// after the call, as the script may have freed it.
int callWith(scriptContextDef *ctx, int32_t fn, graphObjDef *w)
{
  if (!callable(ctx, fn))
    return 1;
  scriptPushPointer(ctx, w, VM_KIND_WIDGET);
  return runBound(ctx, fn, 1);
}

// The binding of the item being chosen in a menu or copy.
zvgBindingDef *chosenBinding(graphObjDef *menu)
{
  // Menu callbacks learn which item was chosen from the menu's current field, as they are passed
  // just the menu. A NULL menu becomes index -1 and is rejected with the other values outside the
  // items.
  int i = menu ? menu->menu.current : -1;
  if (i < 0 || i >= menu->menu.count || i >= GO_MENU_ITEMS)
    return NULL;
  return (zvgBindingDef *)menu->menu.items[i].itemData;
}

// ---- declarations ----

struct rowDef {
  // The fn and print columns belong to different row kinds: print is used for types and ignored
  // when fn is set. decl is the script declaration, and doc may be NULL.
  vmSyscallFn fn;  // NULL: a type
  const char *decl;
  const char *doc;
  scriptPrintFn print;
};

// Declares the rows from first to last, so a type should stand above the functions whose
// declarations use it.
void declareRows(scriptContextDef *ctx, const rowDef *rows, size_t n)
{
  for (size_t i = 0; i < n; i++) {
    if (rows[i].fn)
      scriptDeclareFunction(ctx, rows[i].fn, rows[i].decl, rows[i].doc);
    else
      scriptDeclareType(ctx, rows[i].decl, rows[i].doc, rows[i].print);
  }
}

// The row count comes from sizeof, so table must be the array itself; a pointer to rows would give
// a wrong count.
#define ROWS(ctx, table) declareRows(ctx, table, sizeof table / sizeof table[0])

// "</BLOCKQUOTE>" closing the section before, the heading and a new block.
void heading(scriptContextDef *ctx, int level, const char *anchor, const char *title)
{
  // The text is cut at 255 characters, enough for the short fixed anchors and titles passed below.
  // Each heading closes a block, so one has to be open before the first call.
  char text[256];
  snprintf(text, sizeof text, "</BLOCKQUOTE><H%d><A NAME=\"%s\">%s</A></H%d><BLOCKQUOTE>\n", level, anchor, title,
           level);
  scriptDocAppend(ctx, text);
}

// ---- predefined windows ----

int32_t bSelectFile(scriptContextDef *ctx, const int32_t *a)
{
  // The zvgFileDlgType value goes to the dialog unchanged. An empty path is treated like no path,
  // so the script gets null in both cases.
  const char *path = fileSelectDialog(textOf(ctx, a[0]), a[1]);
  return path && path[0] ? stringWord(ctx, path) : 0;
}

int32_t bAskString(scriptContextDef *ctx, const int32_t *a)
{
  // A NULL answer from the dialog becomes a null string, which the script can tell from an empty
  // answer.
  return stringWord(ctx, inputDialog(textOf(ctx, a[0]), textOf(ctx, a[1]), textOf(ctx, a[2])));
}

int32_t bWarning(scriptContextDef *ctx, const int32_t *a)
{
  const char *labels[3];
  for (int i = 0; i < 3; i++) {
    // A label of "" counts as missing, since scripts pass "" for buttons they don't want. With
    // "Ok", "", "No" the second label becomes NULL and the third is dropped with it, leaving one
    // button.
    const char *t = textOf(ctx, a[2 + i]);
    labels[i] = t && t[0] ? t : NULL;
  }
  // The dialog shows buttons up to the first missing label.
  return warningDialog(textOf(ctx, a[0]), textOf(ctx, a[1]), labels[0], labels[1], labels[1] ? labels[2] : NULL);
}

// The rgbColor word is passed and returned as a plain number.
int32_t bSelectColor(scriptContextDef *, const int32_t *a) { return colorDialog(a[0]); }

int32_t bShowDoneInit(scriptContextDef *ctx, const int32_t *a)
{
  const char *t = textOf(ctx, a[3]);
  // The copy must be made before the dialog opens, because the dialog keeps the pointer and the
  // script's string may be gone by the next update. A title longer than the buffer is cut.
  snprintf(progressTitle, sizeof progressTitle, "%s", t ? t : "");
  progressDialogOpen(a[0], colorIndexFromRgb((uint32_t)a[1]), colorIndexFromRgb((uint32_t)a[2]), progressTitle);
  return 0;
}

int32_t bShowDone(scriptContextDef *, const int32_t *a)
{
  // Passes the number of steps done so far; the total was given to bShowDoneInit.
  progressDialogUpdate(a[0]);
  return 0;
}

int32_t bShowDoneEnd(scriptContextDef *, const int32_t *)
{
  progressDialogClose();
  return 0;
}

// ---- windows ----

int32_t bWinNew(scriptContextDef *ctx, const int32_t *)
{
  dialogDef *dlg = (dialogDef *)scriptHeapAlloc(ctx, sizeof(dialogDef));
  if (!dlg)
    return 0;
  // A zeroed record has no widgets, no popup and is not open, the state that windowRelease and the
  // other window builtins rely on.
  memset(dlg, 0, sizeof *dlg);
  int32_t h = vmHandleFor(&ctx->vm, dlg, VM_KIND_WINDOW);
  // Until this point the record has no finalizer and no list entry, so a plain free undoes
  // everything.
  if (!h) {
    scriptHeapFree(ctx, dlg);
    return 0;
  }
  // The entry is added before the finalizer is set, so windowRelease has its entry to erase
  // whenever it runs.
  scriptWindows.push_back({ctx, dlg});
  vmHeapSetFinalizer(&ctx->vm, dlg, windowRelease);
  return h;
}

int32_t bWinFree(scriptContextDef *ctx, const int32_t *a)
{
  dialogDef *dlg = winOf(ctx, a[0]);
  // An open window is the toolkit's: its widgets are painted and called
  // back.  It stays until the user closes it.
  if (!dlg || dlg->isOpen)
    return 0;
  // The window's widgets with the menus of its menu bars, which the bars
  // hold outside the window's list.
  std::vector<graphObjDef *> objs;
  // The pointers are gathered first because the list nodes go with dialogFreeObjs and a bar's menu
  // list is cleared when the bar is freed; afterwards there would be no way to reach the widgets.
  for (listDef *n = dlg->objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    objs.push_back(w);
    if (w->type == GO_MENU_BAR)
      for (listDef *m = w->menuBar.menus; m; m = m->next)
        objs.push_back((graphObjDef *)m->item);
  }
  // The list is emptied before its widgets are freed, so the window holds no pointer to a freed
  // record when windowRelease runs.
  dialogFreeObjs(dlg);
  for (graphObjDef *w : objs)
    scriptHeapFree(ctx, w);
  // This runs windowRelease, which frees the popup copy and removes the window from scriptWindows.
  scriptHeapFree(ctx, dlg);
  return 0;
}

int32_t bWinAddObj(scriptContextDef *ctx, const int32_t *a)
{
  dialogDef *dlg = winOf(ctx, a[0]);
  graphObjDef *w = objOf(ctx, a[1]);
  // A widget has one owner: a widget already in a window or a menu bar, and
  // a menu copy, stay where they are.
  if (!dlg || !w || w->window || w->parent || isCopy(w))
    return 0;
  // The widget keeps the address of the window's key rather than its value, so it sees the key of
  // the window as it is when a callback runs. If the add fails the field is cleared again, and the
  // widget can still be added elsewhere.
  w->window = &dlg->windowKey;
  if (!dialogAddObj(dlg, w))
    w->window = NULL;
  return 0;
}

int32_t bWinShow(scriptContextDef *ctx, const int32_t *a)
{
  // The two zvgWinPos values go through as numbers, so the order of that enum in objectRows is
  // part of the agreement with dialogOpen.
  dialogDef *dlg = winOf(ctx, a[0]);
  if (dlg)
    dialogOpen(dlg, a[1], a[2], textOf(ctx, a[3]), a[4], a[5]);
  return 0;
}

// ---- widget functions ----

// A header field of the widget a word names; 0 for null.
int32_t objField(scriptContextDef *ctx, int32_t word, int32_t graphObjDef::*field)
{
  // The pointer to member lets the four getters share the lookup and the null test. A null widget
  // reads as 0, which the script can't tell from a real 0.
  graphObjDef *w = objOf(ctx, word);
  return w ? w->*field : 0;
}
// The getters read the record as it stands now, including changes made by bObjPos and bObjSize.
int32_t bObjLeft(scriptContextDef *ctx, const int32_t *a) { return objField(ctx, a[0], &graphObjDef::left); }
int32_t bObjTop(scriptContextDef *ctx, const int32_t *a) { return objField(ctx, a[0], &graphObjDef::top); }
int32_t bObjWidth(scriptContextDef *ctx, const int32_t *a) { return objField(ctx, a[0], &graphObjDef::width); }
int32_t bObjHeight(scriptContextDef *ctx, const int32_t *a) { return objField(ctx, a[0], &graphObjDef::height); }
// Stores the new position in the record and does not ask for a repaint here.
int32_t bObjPos(scriptContextDef *ctx, const int32_t *a)
{
  if (graphObjDef *w = objOf(ctx, a[0])) {
    w->left = a[1];
    w->top = a[2];
  }
  return 0;
}
// Stores the new size, like bObjPos, without asking for a repaint.
int32_t bObjSize(scriptContextDef *ctx, const int32_t *a)
{
  if (graphObjDef *w = objOf(ctx, a[0])) {
    w->width = a[1];
    w->height = a[2];
  }
  return 0;
}

// The caption slot of a widget, NULL for widgets without one (the input's
// buffer is handled apart).
const char **captionSlot(graphObjDef *w)
{
  // Returning the slot's address lets one function serve both reading and replacing. The caller
  // must not use it for an input, whose text is a buffer and can't be replaced by a pointer.
  switch (w->type) {
    case GO_BUTTON: return &w->button.label;
    case GO_RADIO: return &w->radio.label;
    case GO_PROMPT: return &w->prompt.label;
    case GO_FRAME: return &w->frame.title;
    case GO_MENU: return &w->menu.title;
    default: return NULL;
  }
}

// Sets the text shown by a widget. A null string changes nothing, so a caption can be emptied with
// "" but not removed. Widget kinds without a caption ignore the call.
int32_t bObjSetCaption(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOf(ctx, a[0]);
  const char *t = textOf(ctx, a[1]);
  if (!w || !t)
    return 0;
  if (w->type == GO_INPUT)
    setInputText(w, t);
  else if (const char **slot = captionSlot(w))
    setText(ctx, slot, a[1]);
  return 0;
}

// Returns a new script string, so later changes to the caption do not alter a text the script
// already holds. Null means no such widget, no caption slot or an unset caption.
int32_t bObjGetCaption(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOf(ctx, a[0]);
  if (!w)
    return 0;
  if (w->type == GO_INPUT)
    return stringWord(ctx, w->input.text);
  const char **slot = captionSlot(w);
  return slot ? stringWord(ctx, *slot) : 0;
}

int32_t bObjEnabled(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOf(ctx, a[0]);
  if (!w)
    return 0;
  // The flags have opposite senses: a radio button and a prompt store disabled, an input stores
  // editable. Enabling with a[1] = 1 therefore writes 0 to the first two and 1 to the input.
  if (w->type == GO_RADIO)
    w->radio.disabled = !a[1];
  else if (w->type == GO_INPUT)
    w->input.editable = a[1] ? 1 : 0;
  else if (w->type == GO_PROMPT)
    w->prompt.disabled = !a[1];
  return 0;
}

// The widget's binding, made when it has none; NULL for a copy or when
// memory runs out.
zvgBindingDef *bindingFor(scriptContextDef *ctx, graphObjDef *w)
{
  if (isCopy(w))
    return NULL;
  // The binding is made on first use, since many widgets get no callback. Both function words
  // start at 0, so setting one leaves the other as no callback.
  if (!w->user)
    w->user = bindingNew(ctx, 0, 0);
  return (zvgBindingDef *)w->user;
}

// Stores the script function that zvgObjCallback will run. No toolkit function is installed here,
// because the constructors of the interactive widgets have already done so; passing a null
// function switches the callback off.
int32_t bObjSetCallback(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOf(ctx, a[0]);
  if (zvgBindingDef *b = w ? bindingFor(ctx, w) : NULL)
    b->callback = a[1];
  return 0;
}

// Like bObjSetCallback for the second function word, which zvgObjModifyCallback runs; of the
// widgets made here, inputs are the ones that install that callback.
int32_t bObjSetModifyCallback(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOf(ctx, a[0]);
  if (zvgBindingDef *b = w ? bindingFor(ctx, w) : NULL)
    b->modifyCallback = a[1];
  return 0;
}

// A button, menu or other subtype and its zvgObj form share one handle word, so the conversion
// returns its argument. It serves all the ToObj rows.
int32_t bToObj(scriptContextDef *, const int32_t *a) { return a[0]; }

// ---- widget kinds ----

int32_t bButtonNew(scriptContextDef *ctx, const int32_t *a)
{
  // The coordinates come straight from the script in the order of the declaration. The same holds
  // for the other constructors: the indexes of a[] follow the parameters in the table's text, and
  // the two must change together.
  graphObjDef *w = widgetAlloc(ctx, GO_BUTTON, a[0], a[1], a[2], a[3]);
  if (w) {
    w->button.label = ownText(ctx, a[4]);
    // The toolkit callback is installed although no binding exists yet; zvgObjCallback returns 1
    // until the script sets a function.
    w->button.callback = zvgObjCallback;
  }
  return newWidgetWord(ctx, w);
}

int32_t bRadioNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_RADIO, a[0], a[1], a[2], a[3]);
  if (w) {
    // Any nonzero state is stored as 1, as in bRadioSetState, so bRadioGetState hands the script a
    // clean bool.
    w->radio.checked = a[5] ? 1 : 0;
    w->radio.label = ownText(ctx, a[4]);
    w->radio.callback = zvgObjCallback;
  }
  return newWidgetWord(ctx, w);
}

int32_t bRadioGetState(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOfType(ctx, a[0], GO_RADIO);
  return w ? w->radio.checked : 0;
}

int32_t bRadioSetState(scriptContextDef *ctx, const int32_t *a)
{
  // Changes the stored state without running the widget's callback.
  if (graphObjDef *w = objOfType(ctx, a[0], GO_RADIO))
    w->radio.checked = a[1] ? 1 : 0;
  return 0;
}

int32_t bInputNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_INPUT, a[0], a[1], a[2], a[3]);
  if (w) {
    setInputText(w, textOf(ctx, a[4]));
    w->input.editable = 1;
    // Two separate events reach the script: enterFn runs the function of bObjSetCallback, and
    // changeFn the one of bObjSetModifyCallback.
    w->input.enterFn = zvgObjCallback;
    w->input.changeFn = zvgObjModifyCallback;
  }
  return newWidgetWord(ctx, w);
}

int32_t bPromptNew(scriptContextDef *ctx, const int32_t *a)
{
  // The script gives a prompt no size, so a fixed one is passed.
  graphObjDef *w = widgetAlloc(ctx, GO_PROMPT, a[0], a[1], 10, 10);
  if (w)
    w->prompt.label = ownText(ctx, a[2]);
  return newWidgetWord(ctx, w);
}

int32_t bSelectNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_SELECT_LIST, a[0], a[1], a[2], a[3]);
  if (!w)
    return 0;
  goSelectListDef *s = &w->selectList;
  // A negative minimum counts as 0, which also keeps the allocation size below from being
  // negative.
  int minSel = a[4] < 0 ? 0 : a[4];
  s->maxSelected = a[5];
  s->minSelected = minSel;
  s->callback = zvgObjCallback;
  // The list owns its selection only while it holds entries, so a list
  // starting with none gets no array.  Entries past the first name the next
  // rows, so they are distinct.
  if (minSel > 0) {
    // With a minimum of 2 the array starts as 0, 1 and selCount is 2, so the list begins with its
    // minimum already met. If the memory is missing, the list starts with no selection.
    s->selection = (int32_t *)memAlloc((int64_t)minSel * (int64_t)sizeof(int32_t));
    if (s->selection) {
      for (int i = 0; i < minSel; i++)
        s->selection[i] = i;
      s->selCount = minSel;
    }
  }
  return newWidgetWord(ctx, w);
}

// The item array of a selection list or combo box, NULL for other widgets.
const char ***itemsOf(graphObjDef *w)
{
  // Gives the address of the array pointer rather than the array, because addItem has to put a new
  // array in its place.
  if (w->type == GO_SELECT_LIST)
    return &w->selectList.items;
  if (w->type == GO_COMBO)
    return &w->combo.items;
  return NULL;
}

// Counts the entries before the terminating NULL; a list without an array counts as 0.
int itemCount(const char **items)
{
  int n = 0;
  while (items && items[n])
    n++;
  return n;
}

// The items of a list widget of that type, NULL when the word names none.
const char ***listItems(scriptContextDef *ctx, int32_t word, int type)
{
  graphObjDef *w = objOfType(ctx, word, type);
  return w ? itemsOf(w) : NULL;
}

void setNthItem(scriptContextDef *ctx, const int32_t *a, int type)
{
  // A position has to name an existing item. For three items 0 to 2 are accepted, and 3 does
  // nothing: appending is the task of addItem.
  const char ***items = listItems(ctx, a[0], type);
  if (!items || a[1] < 0 || a[1] >= itemCount(*items))
    return;
  // The array ends at its first NULL: a null item leaves the slot as it is.
  char *t = ownText(ctx, a[2]);
  if (!t)
    return;
  // The old text is freed after the new copy exists, so a failed copy leaves the item unchanged.
  memFree((void *)(*items)[a[1]]);
  (*items)[a[1]] = t;
}

// Gives the script its own copy of one item's text, or null when the word or the position names no
// item.
int32_t getNthItem(scriptContextDef *ctx, const int32_t *a, int type)
{
  const char ***items = listItems(ctx, a[0], type);
  if (!items || a[1] < 0 || a[1] >= itemCount(*items))
    return 0;
  return stringWord(ctx, (*items)[a[1]]);
}

void addItem(scriptContextDef *ctx, const int32_t *a, int type)
{
  const char ***items = listItems(ctx, a[0], type);
  // The text is copied first, and a null string ends the call here, since a NULL entry in the
  // middle would cut the list short for every walk over it.
  char *t = items ? ownText(ctx, a[2]) : NULL;
  if (!t)
    return;
  int n = itemCount(*items);
  // Positions outside the list are limited, not refused. With two items, -1 inserts at the front
  // and 9 appends at position 2.
  int pos = a[1] < 0 ? 0 : a[1] > n ? n : a[1];
  // Two more than the old count: one slot for the new item and one for the NULL at the end.
  const char **grown = (const char **)memAlloc((int64_t)(n + 2) * (int64_t)sizeof(char *));
  if (!grown) {
    memFree(t);
    return;
  }
  // The text pointers move to the new array and stay owned by the list, so just the old array is
  // freed afterwards. Inserting X at 1 into A, B gives A, X, B, NULL.
  for (int i = 0; i < pos; i++)
    grown[i] = (*items)[i];
  grown[pos] = t;
  for (int i = pos; i < n; i++)
    grown[i + 1] = (*items)[i];
  grown[n + 1] = NULL;
  // The first item added to a new list has no old array to free.
  if (*items)
    memFree((void *)*items);
  *items = grown;
}

void rmItem(scriptContextDef *ctx, const int32_t *a, int type)
{
  const char ***items = listItems(ctx, a[0], type);
  // An unknown list counts as having no items, so the range test below also covers a NULL items
  // pointer.
  int n = items ? itemCount(*items) : 0;
  if (a[1] < 0 || a[1] >= n)
    return;
  memFree((void *)(*items)[a[1]]);
  // Moves the later entries and the terminating NULL down by one. Removing 1 from A, B, C moves n
  // - 1 = 2 entries, C and NULL. The array is not shrunk, and a list that loses its last item
  // keeps an array holding just NULL.
  memmove(*items + a[1], *items + a[1] + 1, (size_t)(n - a[1]) * sizeof(char *));
}

int32_t bSelectNumSelected(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOfType(ctx, a[0], GO_SELECT_LIST);
  // The count is used just when there is a selection array, so it agrees with what
  // bSelectNthSelected will give.
  return w && w->selectList.selection ? w->selectList.selCount : 0;
}

int32_t bSelectNthSelected(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOfType(ctx, a[0], GO_SELECT_LIST);
  // The position is an index into the selection, and the result is a row number. As 0 is a valid
  // row, -1 marks a bad word or position.
  if (!w || !w->selectList.selection || a[1] < 0 || a[1] >= w->selectList.selCount)
    return -1;
  return w->selectList.selection[a[1]];
}

int32_t bSelectSetNthItem(scriptContextDef *ctx, const int32_t *a)
{
  setNthItem(ctx, a, GO_SELECT_LIST);
  return 0;
}
int32_t bSelectGetNthItem(scriptContextDef *ctx, const int32_t *a) { return getNthItem(ctx, a, GO_SELECT_LIST); }
int32_t bSelectAddItem(scriptContextDef *ctx, const int32_t *a)
{
  addItem(ctx, a, GO_SELECT_LIST);
  return 0;
}
int32_t bSelectRmItem(scriptContextDef *ctx, const int32_t *a)
{
  rmItem(ctx, a, GO_SELECT_LIST);
  return 0;
}

int32_t bComboNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_COMBO, a[0], a[1], a[2], a[3]);
  // A combo box starts without an item array; addItem makes it with the first item.
  if (w)
    w->combo.callback = zvgObjCallback;
  return newWidgetWord(ctx, w);
}

int32_t bComboGetSelected(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = objOfType(ctx, a[0], GO_COMBO);
  // The answer for a word that names no combo box is -1, since 0 is a valid item number.
  return w ? w->combo.selected : -1;
}

int32_t bComboSetNthItem(scriptContextDef *ctx, const int32_t *a)
{
  setNthItem(ctx, a, GO_COMBO);
  return 0;
}
int32_t bComboGetNthItem(scriptContextDef *ctx, const int32_t *a) { return getNthItem(ctx, a, GO_COMBO); }
int32_t bComboAddItem(scriptContextDef *ctx, const int32_t *a)
{
  addItem(ctx, a, GO_COMBO);
  return 0;
}
int32_t bComboRmItem(scriptContextDef *ctx, const int32_t *a)
{
  rmItem(ctx, a, GO_COMBO);
  return 0;
}

int32_t bGroupNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_FRAME, a[0], a[1], a[2], a[3]);
  if (w)
    w->frame.title = ownText(ctx, a[4]);
  return newWidgetWord(ctx, w);
}

// Shared by the line, rectangle and ellipse builtins, which differ just in the shape number. The
// colour is turned into a colour index once, when the widget is made.
int32_t shapeNew(scriptContextDef *ctx, const int32_t *a, int shape)
{
  graphObjDef *w = widgetAlloc(ctx, GO_SHAPE, a[0], a[1], a[2], a[3]);
  if (w) {
    w->shape.shape = shape;
    w->shape.color = colorIndexFromRgb((uint32_t)a[4]);
  }
  return newWidgetWord(ctx, w);
}
int32_t bLineNew(scriptContextDef *ctx, const int32_t *a) { return shapeNew(ctx, a, 0); }
int32_t bRectangleNew(scriptContextDef *ctx, const int32_t *a) { return shapeNew(ctx, a, 1); }
int32_t bEllipseNew(scriptContextDef *ctx, const int32_t *a) { return shapeNew(ctx, a, 2); }

// ---- menus ----

int32_t bMenuNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_MENU, a[0], a[1], a[2], a[3]);
  if (w) {
    w->menu.title = ownText(ctx, a[4]);
    // A zeroed openSub would mean item 0, as in menuCopy.
    w->menu.openSub = -1;
  }
  return newWidgetWord(ctx, w);
}

int32_t bMenuAddItem(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *m = objOfType(ctx, a[0], GO_MENU);
  // A full menu is refused before anything is allocated.
  if (!m || m->menu.count >= GO_MENU_ITEMS)
    return 0;
  char *label = ownText(ctx, a[1]);
  zvgBindingDef *b = bindingNew(ctx, a[2], 0);
  // The item is added just when its binding exists, so an item made here has a binding even if its
  // function word is 0.
  int i = b ? menuAddItem(m, label, 0, zvgMenuItemCallback) : -1;
  // Ownership passes to the item on success. On failure the menu holds neither part, so the label
  // and the binding are freed here, each by its own allocator.
  if (i < 0) {
    if (label)
      memFree(label);
    if (b)
      scriptHeapFree(ctx, b);
    return 0;
  }
  m->menu.items[i].itemData = b;
  return 0;
}

// The item itemNum of a menu word, NULL outside the items.
menuItemDef *menuItemOf(scriptContextDef *ctx, int32_t word, int32_t itemNum, graphObjDef **menu = NULL)
{
  graphObjDef *m = objOfType(ctx, word, GO_MENU);
  // The menu is handed out even when the item number is wrong, so callers test the returned item,
  // which implies a valid menu.
  if (menu)
    *menu = m;
  if (!m || itemNum < 0 || itemNum >= m->menu.count || itemNum >= GO_MENU_ITEMS)
    return NULL;
  return &m->menu.items[itemNum];
}

int32_t bMenuRmItem(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *m;
  menuItemDef *it = menuItemOf(ctx, a[0], a[1], &m);
  if (!it)
    return 0;
  // An open menu is closed before its items shift, since what it shows and its current and open
  // item numbers refer to the old order.
  if (m->menu.isOpen)
    menuClose(m);
  freeMenuItem(ctx, it);
  // With four items, removing number 1 moves 4 - 1 - 1 = 2 items down and leaves three.
  memmove(it, it + 1, (size_t)(m->menu.count - a[1] - 1) * sizeof *it);
  m->menu.count--;
  // After the move the last slot still holds the same pointers as the one before it. Clearing it
  // keeps one owner for each label, binding and submenu, and gives the next added item an empty
  // slot.
  memset(&m->menu.items[m->menu.count], 0, sizeof *it);
  return 0;
}

int32_t bMenuItemState(scriptContextDef *ctx, const int32_t *a)
{
  menuItemDef *it = menuItemOf(ctx, a[0], a[1]);
  // State 0 becomes MENU_PLAIN, and 1, 2, 3 become kinds 2, 3, 4. Other states are ignored, so the
  // order of zvgItemState in menuRows has to match this arithmetic.
  if (it && a[2] >= 0 && a[2] <= 3)
    it->kind = a[2] == 0 ? MENU_PLAIN : a[2] + 1;
  return 0;
}

int32_t bMenuItemSetSubMenu(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *m;
  menuItemDef *it = menuItemOf(ctx, a[0], a[1], &m);
  graphObjDef *sub = objOfType(ctx, a[2], GO_MENU);
  if (!it || !sub)
    return 0;
  // The item gets a snapshot: later changes to the script's submenu do not show in it. Since the
  // copy is complete before it is attached, even a menu given as its own submenu makes no cycle,
  // and a failed copy leaves the old submenu in place.
  graphObjDef *copy = menuCopy(ctx, sub, zvgMenuItemCallback);
  if (!copy)
    return 0;
  // The menu is closed before its old submenu is freed, as an open submenu would still be on the
  // screen.
  if (m->menu.isOpen)
    menuClose(m);
  if (it->submenu)
    scriptHeapFree(ctx, it->submenu);
  it->submenu = copy;
  return 0;
}

int32_t bPopupMenuShow(scriptContextDef *ctx, const int32_t *a)
{
  dialogDef *dlg = winOf(ctx, a[0]);
  graphObjDef *m = objOfType(ctx, a[1], GO_MENU);
  // A popup needs an open window to belong to and at least one item to show.
  if (!dlg || !dlg->isOpen || !m || m->menu.count <= 0)
    return 0;
  // The copy is made before the old popup is touched, because a callback receives the running
  // popup as its menu and may ask to show that same one again. The script can then change or free
  // its own menu while the popup is open.
  graphObjDef *copy = menuCopy(ctx, m, zvgPopupItemCallback);
  if (!copy)
    return 0;
  // The window has one popup slot, so the previous popup is closed before the new one takes its
  // place.
  graphObjDef *old = dlg->popup;
  if (old && old->menu.isOpen)
    popupMenuClose(old);
  dlg->popup = copy;
  // zvgPopupItemCallback finds the window through this field when it has to clear the popup slot.
  copy->window = &dlg->windowKey;
  // Three cases: a popup that is not a copy belongs to someone else, the running one is freed by
  // its own callback, and any other old copy is freed now.
  if (old && isCopy(old) && old != runningPopup)
    scriptHeapFree(ctx, old);
  // Shown last, when the slot and the owner are set, so a choice made in the popup finds both in
  // place.
  menuPopup(a[2], a[3], copy);
  return 0;
}

int32_t bMenuBarNew(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *w = widgetAlloc(ctx, GO_MENU_BAR, 0, 0, 0, 0);
  if (w)
    w->menuBar.gap = a[0];
  return newWidgetWord(ctx, w);
}

int32_t bMenuBarAddMenu(scriptContextDef *ctx, const int32_t *a)
{
  graphObjDef *bar = objOfType(ctx, a[0], GO_MENU_BAR);
  graphObjDef *m = objOfType(ctx, a[1], GO_MENU);
  // The same single-owner rule as in bWinAddObj. A menu in two places would be gathered twice by
  // bWinFree and freed twice.
  if (bar && m && !m->window && !m->parent && !isCopy(m))
    menuBarAddMenu(bar, m);
  return 0;
}

// ---- user defined widget and the rest ----

int32_t bFreeObjNew(scriptContextDef *ctx, const int32_t *a)
{
  // The binding is allocated first, so if the widget then fails there is one plain block to give
  // back.
  zvgFreeObjBindingDef *b = (zvgFreeObjBindingDef *)memAlloc(sizeof(zvgFreeObjBindingDef));
  graphObjDef *w = b ? widgetAlloc(ctx, GO_FREE, a[0], a[1], a[2], a[3]) : NULL;
  if (!w) {
    if (b)
      memFree(b);
    return 0;
  }
  b->ctx = ctx;
  b->drawCallback = a[4];
  b->eventCallback = a[5];
  // Once userData is set the widget owns the binding, and widgetRelease frees it even when
  // newWidgetWord gets no handle.
  w->app.userData = b;
  w->app.drawFn = zvgFreeObjDraw;
  w->app.eventFn = zvgFreeObjEvent;
  return newWidgetWord(ctx, w);
}

int32_t bWait(scriptContextDef *, const int32_t *a)
{
  eventLoop(a[0]);
  return 0;
}

// Matches the hook's signature; the closing has to happen while the context's widgets and bindings
// still exist, because closing a window may call back into them.
void releaseHook(scriptContextDef *ctx) { zvgCloseContextWindows(ctx); }

// ---- the tables ----

const rowDef objectRows[] = {
    {NULL, "extern typedef zvgWin;", "Defines a window", NULL},
    {NULL, "extern typedef zvgObj;", "Defines widgets (graphical objects like buttons, radio box...)", zvgObjPrint},
    {NULL, "typedef zvgWinPos enum = { zvgRight, zvgTop, zvgLeft,          zvgBottom, zvgCenter };",
     "The possible locations when a window is opened", NULL},
    {NULL, "typedef bool zvgCallback(zvgObj obj);", "Defines the callback function type of widgets", NULL},
};

// selectColor takes and returns rgbColor, which is why zvgDeclareBuiltins runs colorDrawDeclare
// before this table.
const rowDef predefinedRows[] = {
    {NULL, "typedef zvgFileDlgType enum = { zvgDlgLoad, zvgDlgSave };",
     "Defines the two possible types of file selector", NULL},
    {bSelectFile, "extern funcdef string selectFile(string filter,         zvgFileDlgType dlgFlag);",
     "Opens a modal file selection window", NULL},
    {bAskString, "extern funcdef string askString(string title, string prompt,          string ini);",
     "Opens a modal window to ask a value", NULL},
    {bWarning,
     "extern funcdef int displayWarningMsg(string title, string prompt,         string button1Label, string "
     "button2Label, string button3Label);",
     "Opens a modal window, with one to three buttons('displayWarningMsg(\"Test\", \"Proceed anyway ?\", \"Ok\", "
     "\"cancel\", \"\")'",
     NULL},
    {bSelectColor, "extern funcdef rgbColor selectColor(rgbColor rgb);", "Opens the color selection modal window",
     NULL},
    {bShowDoneInit,
     "extern funcdef void showDoneInit(int numTotal,          int doneRgb, int toDoRgb, string title);",
     "Opens and Initializes the process progres window", NULL},
    {bShowDone, "extern funcdef void showDone(int numDone);", "Updates the process progres window", NULL},
    {bShowDoneEnd, "extern funcdef void showDoneEnd(void);", "Closes process progres window", NULL},
};

const rowDef windowRows[] = {
    {bWinNew, "extern funcdef zvgWin zvgWinNew(void);", "Creates a new window (not displayed).", NULL},
    {bWinFree, "extern funcdef void zvgWinFree(zvgWin win);", "Frees a window", NULL},
    {bWinAddObj, "extern funcdef void zvgWinAddObj(zvgWin window, zvgObj obj);",
     "Adds a widget to a window ('w.addObj(o)')", NULL},
    {bWinShow,
     "extern funcdef void zvgWinShow(zvgWin window,          zvgWinPos hPos, zvgWinPos vPos, string title,          "
     "int width, int height);",
     "Displays the window ('w.show(zvgLeft, zvgTop, \"Title\", 300, 200)')", NULL},
};

// The parameter order in each declaration fixes the indexes the builtin reads from a[]: for
// zvgObjPos, a[0] is the widget, a[1] left and a[2] top.
const rowDef widgetRows[] = {
    {bObjLeft, "extern funcdef int zvgObjGetLeft(zvgObj obj);", "Returns the left position of a widget (' i = w.left')",
     NULL},
    {bObjTop, "extern funcdef int zvgObjGetTop(zvgObj obj);", "Returns the top position of a widget (' i = w.top')",
     NULL},
    {bObjWidth, "extern funcdef int zvgObjGetWidth(zvgObj obj);", "Returns the width of a widget (' i = w.width')",
     NULL},
    {bObjHeight, "extern funcdef int zvgObjGetHeight(zvgObj obj);",
     "Returns the height of a widget (' i = w.height')", NULL},
    {bObjPos, "extern funcdef void zvgObjPos(zvgObj obj, int left, int top);",
     "Sets the position and the size of a widget ('w.pos(10,10, 80,20)')", NULL},
    {bObjSize, "extern funcdef void zvgObjSize(zvgObj obj, int width, int height);",
     "Sets the size of a widget ('w.size(80, 20)')", NULL},
    {bObjSetCaption, "extern funcdef void zvgObjSetCaption(zvgObj obj, string val);",
     "Sets the caption of a widget (if the widget do have a caption)", NULL},
    {bObjGetCaption, "extern funcdef string zvgObjGetCaption(zvgObj obj);",
     "Returns the caption of a widget, null if the widget don't have a caption", NULL},
    {bObjEnabled, "extern funcdef void zvgObjEnabled(zvgObj obj, bool enabled);",
     "Enables/Disables the widget (the widget stays visible, but inactive)", NULL},
    {bObjSetCallback, "extern funcdef void zvgObjSetCallback(zvgObj obj, zvgCallback func);",
     "Sets the callback function of a widget", NULL},
    {NULL, "typedef bool zvgModifyCallback(zvgObj obj);", "Defines the modify callback of a widget", NULL},
    {bObjSetModifyCallback,
     "extern funcdef void zvgObjSetObjModifyCallback(zvgObj obj,          zvgModifyCallback func);",
     "Sets the modify callback of a widget", NULL},
};

// The subtype row comes first, then its conversion to zvgObj, then the functions; the other widget
// tables with a subtype follow this order. The conversion has no documentation, so its doc is
// NULL.
const rowDef buttonRows[] = {
    {NULL, "extern subtypedef zvgButton zvgObj;", "Defines the button widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgButtonToObj(zvgButton button);", NULL, NULL},
    {bButtonNew, "extern funcdef zvgButton zvgButtonNew(int left, int top,          int width, int height, string label);",
     "Creates a new button", NULL},
};

const rowDef radioRows[] = {
    {NULL, "extern subtypedef zvgRadio zvgObj;", "Defines the radio button widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgRadioToObj(zvgRadio radio);", NULL, NULL},
    {bRadioNew,
     "extern funcdef zvgRadio zvgRadioNew(int left, int top,          int width, int height, string label, bool "
     "state);",
     "Creates a new radio button widget", NULL},
    {bRadioGetState, "extern funcdef bool zvgRadioGetState(zvgRadio obj);", "Returns the state of a radio button",
     NULL},
    {bRadioSetState, "extern funcdef void zvgRadioSetState(zvgRadio obj, bool state);",
     "Sets the state of a radio button", NULL},
};

const rowDef inputRows[] = {
    {NULL, "extern subtypedef zvgInput zvgObj;", "Defines an input widget (one line of free text)", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgInputToObj(zvgInput input);", NULL, NULL},
    {bInputNew, "extern funcdef zvgInput zvgInputNew(int left, int top,          int width, int height, string content);",
     "Creates a new input widget", NULL},
};

const rowDef promptRows[] = {
    {NULL, "extern subtypedef zvgPrompt zvgObj;", "Defines a prompt widget (static text)", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgPromptToObj(zvgPrompt prompt);", NULL, NULL},
    {bPromptNew, "extern funcdef zvgPrompt zvgPromptNew(int left, int top,         string label);",
     "Creates a new Prompt widget", NULL},
};

const rowDef selectRows[] = {
    {NULL, "extern subtypedef zvgSelect zvgObj;", "Defines a selection list widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgSelectToObj(zvgSelect select);", NULL, NULL},
    {bSelectNew,
     "extern funcdef zvgSelect zvgSelectNew(int left, int top,          int width, int height, int minSelected, int "
     "maxSelected);",
     "Creates a new selection list widget", NULL},
    {bSelectNumSelected, "extern funcdef int zvgSelectGetNumSelected(zvgSelect obj);",
     "Returns the number of selected items", NULL},
    {bSelectNthSelected, "extern funcdef int zvgSelectGetNthSelected(zvgSelect obj, int pos);",
     "Returns the nth selected item", NULL},
    {bSelectSetNthItem, "extern funcdef void zvgSelectSetNthItem(zvgSelect obj, int pos,          string item);",
     "Defines the nth item", NULL},
    {bSelectGetNthItem, "extern funcdef string zvgSelectGetNthItem(zvgSelect obj, int pos);", "Returns the nth item",
     NULL},
    {bSelectAddItem, "extern funcdef void zvgSelectAddItem(zvgSelect obj, int pos,          string item);",
     "Adds an item in the list", NULL},
    {bSelectRmItem, "extern funcdef void zvgSelectRmItem(zvgSelect obj, int pos);", "Removes an item from the list",
     NULL},
};

const rowDef comboRows[] = {
    {NULL, "extern subtypedef zvgCombo zvgObj;", "Defines a combo box widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgComboToObj(zvgCombo combo);", NULL, NULL},
    {bComboNew, "extern funcdef zvgCombo zvgComboNew(int left, int top,          int width, int height);",
     "Creates a new combo box widget", NULL},
    {bComboGetSelected, "extern funcdef int zvgComboGetSelected(zvgCombo obj, int pos);",
     "Returns the selected item number", NULL},
    {bComboSetNthItem, "extern funcdef void zvgComboSetNthItem(zvgCombo obj, int pos,          string item);",
     "Sets the nth items", NULL},
    {bComboGetNthItem, "extern funcdef string zvgComboGetNthItem(zvgCombo obj, int pos);", "Returns the nth items",
     NULL},
    {bComboAddItem, "extern funcdef void zvgComboAddItem(zvgCombo obj, int pos,          string item);",
     "Adds an item in the list", NULL},
    {bComboRmItem, "extern funcdef void zvgComboRmItem(zvgCombo obj, int pos);", "Removes an item from the list",
     NULL},
};

const rowDef groupRows[] = {
    {NULL, "extern subtypedef zvgGroup zvgObj;", "Defines a group widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgGroupToObj(zvgGroup group);", NULL, NULL},
    {bGroupNew, "extern funcdef zvgGroup zvgGroupNew(int left, int top,          int width, int height, string title);",
     "Creates a new group widget", NULL},
};

// Shapes have no subtype of their own: the functions return zvgObj, so no conversion row is
// needed.
const rowDef shapeRows[] = {
    {bLineNew, "extern funcdef zvgObj zvgLineNew(int left, int top,          int width, int height, int rgb);",
     "Creates a line widget", NULL},
    {bRectangleNew, "extern funcdef zvgObj zvgRectangleNew(int left, int top,          int width, int height, int rgb);",
     "Creates a fill rectangle widget", NULL},
    {bEllipseNew, "extern funcdef zvgObj zvgEllipseNew(int left, int top,          int width, int height, int rgb);",
     "Creates a fill ellipse widget", NULL},
};

// The doc texts become part of an HTML page, so a literal ampersand is written as an entity.
const rowDef menuRows[] = {
    {NULL, "extern subtypedef zvgMenu zvgObj;", "Defines a menu widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgMenuToObj(zvgMenu menu);", NULL, NULL},
    {NULL, "typedef zvgItemState enum = { zvgItemEnabled,          zvgItemDisabled, zvgItemChecked, zvgItemMarked };",
     "The possible menu item states", NULL},
    {bMenuNew, "extern funcdef zvgMenu zvgMenuNew(int left, int top,          int width, int height, string title);",
     "Creates a new Menu widget", NULL},
    {bMenuAddItem, "extern funcdef void zvgMenuAddItem(zvgMenu menu, string label,          zvgCallback func);",
     "Adds an item in a menu (' menu.addItem(\"Load...\", &amp;menuCallback)')", NULL},
    {bMenuRmItem, "extern funcdef void zvgMenuRmItem(zvgMenu menu, int itemNum);", "Removes an item from the menu",
     NULL},
    {bMenuItemState, "extern funcdef void zvgMenuItemState(zvgMenu menu,          int itemNum, zvgItemState state);",
     "Sets the state of an item", NULL},
    {bMenuItemSetSubMenu,
     "extern funcdef void zvgMenuItemSetSubMenu(zvgMenu menu,          int itemNum, zvgMenu subMenu);",
     "Sets the submenu of an item", NULL},
    {bPopupMenuShow, "extern funcdef void zvgWinPopupMenuShow(zvgWin win, zvgMenu menu,          int x, int y);",
     "Opens a popup menu in the window win", NULL},
};

const rowDef menuBarRows[] = {
    {NULL, "extern subtypedef zvgMenuBar zvgObj;", "DEfines a menu bar widget", zvgObjPrint},
    {bToObj, "extern funcdef zvgObj zvgMenuBarToObj(zvgMenuBar menuBar);", NULL, NULL},
    {bMenuBarNew, "extern funcdef zvgMenuBar zvgMenuBarNew(int delta);", "Creates a new menu bar widget", NULL},
    {bMenuBarAddMenu, "extern funcdef void zvgMenuBarAddMenu(zvgMenuBar menuBar,          zvgMenu menu);",
     "Adds a menu to a menu bar", NULL},
};

// The two callback types describe what zvgFreeObjDraw and zvgFreeObjEvent push; a parameter
// changed here has to change there as well.
const rowDef userObjRows[] = {
    {NULL,
     "typedef zvgEvent enum = { zvgEvButtonDown, zvgEvButtonUp,          zvgEvDragMouse, zvgEvKeyPressed, "
     "zvgEvLButtonDown, zvgEvLButtonUp,          zvgEvResizeWindow, zvgEvMouseMove};",
     "Defines all the events", NULL},
    {NULL, "typedef void zvgDrawCallback(zvgObj obj);", "Defines the draw callback function of a user defined widget",
     NULL},
    {NULL, "typedef bool zvgEventCallback(zvgEvent ev,         int x, int y, int key, zvgObj obj);",
     "Defines the event callback function of a user defined widget", NULL},
    {bFreeObjNew,
     "extern funcdef zvgObj zvgFreeObjNew(int left, int top,          int width, int height, zvgDrawCallback draw, "
     "zvgEventCallback event);",
     "Creates a new user defined widget", NULL},
};

const rowDef miscRows[] = {
    {bWait, "extern funcdef void wait(int milisec);", "Waits milisec unless an event is raised", NULL},
};

}  // namespace

// ---- the callbacks ----

int zvgObjCallback(graphObjDef *w)
{
  // The context comes from the binding, so one C++ function serves the widgets of every script. A
  // widget without a binding answers 1.
  zvgBindingDef *b = bindingOf(w);
  return b ? callWith(b->ctx, b->callback, w) : 1;
}

int zvgObjModifyCallback(graphObjDef *w)
{
  // Differs from zvgObjCallback just in the function word it runs.
  zvgBindingDef *b = bindingOf(w);
  return b ? callWith(b->ctx, b->modifyCallback, w) : 1;
}

int zvgMenuItemCallback(graphObjDef *menu)
{
  // The binding is that of the chosen item, not of the menu, and the script function receives the
  // menu that holds the item.
  zvgBindingDef *b = chosenBinding(menu);
  return b ? callWith(b->ctx, b->callback, menu) : 1;
}

int zvgPopupItemCallback(graphObjDef *popup)
{
  zvgBindingDef *b = chosenBinding(popup);
  if (!b)
    return 1;
  // Read before the call, because the script can remove the item from this popup and so free b,
  // while ctx is still needed to free the popup.
  scriptContextDef *ctx = b->ctx;
  // The outer value is kept and restored because callbacks can nest: a script running here may
  // handle events in which another popup's item is chosen.
  graphObjDef *outer = runningPopup;
  runningPopup = popup;
  int r = callWith(ctx, b->callback, popup);
  runningPopup = outer;
  // The copy has served: its window forgets it and it goes (the toolkit
  // touches it no more once the item's callback has run).
  dialogDef *dlg = popup->window ? (dialogDef *)popup->window : NULL;
  // The callback may have shown a new popup, which then fills the slot and must stay there; the
  // slot is cleared just when it still names this one. The cast from the key's address to the
  // window relies on windowKey being the first member of dialogDef.
  if (dlg && dlg->popup == popup)
    dlg->popup = NULL;
  scriptHeapFree(ctx, popup);
  return r;
}

int zvgFreeObjDraw(graphObjDef *w)
{
  zvgFreeObjBindingDef *b = w ? (zvgFreeObjBindingDef *)w->app.userData : NULL;
  if (!b || !callable(b->ctx, b->drawCallback))
    return 1;
  // Drawing builtins work on the current window, so the widget's own window is selected before the
  // script draws.
  if (w->window)
    selectWindow(*w->window);
  scriptPushPointer(b->ctx, w, VM_KIND_WIDGET);
  // The result is dropped, since the draw callback type returns void.
  runBound(b->ctx, b->drawCallback, 1);
  return 1;
}

int zvgFreeObjEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  zvgFreeObjBindingDef *b = w ? (zvgFreeObjBindingDef *)w->app.userData : NULL;
  if (!b || !callable(b->ctx, b->eventCallback))
    return 1;
  // An event callback may draw too, so it gets the same window selection as the draw callback.
  if (w->window)
    selectWindow(*w->window);
  scriptContextDef *ctx = b->ctx;
  // Arguments are pushed from last to first: the script's (ev, x, y, key, obj) is pushed as obj,
  // key, y, x, ev. The 5 passed to runBound counts these pushes.
  scriptPushPointer(ctx, w, VM_KIND_WIDGET);
  scriptPushInt(ctx, key);
  scriptPushInt(ctx, y);
  scriptPushInt(ctx, x);
  scriptPushInt(ctx, kind);
  return runBound(ctx, b->eventCallback, 5);
}

const char *zvgObjPrint(const char *label, int value)
{
  // The text is static, so the returned pointer stays valid after the call, but the next call
  // overwrites it.
  static char text[320];
  // A print function receives just a label and a number, so the context needed to look up the
  // handle is asked for separately.
  scriptContextDef *ctx = scriptPrintContext();
  graphObjDef *w = ctx ? (graphObjDef *)vmHandlePeek(&ctx->vm, value, VM_KIND_WIDGET) : NULL;
  if (!w)
    snprintf(text, sizeof text, "%s = NULL", label);
  else
    snprintf(text, sizeof text, "%s\n  left = %d\n  top = %d\n  width = %d\n  height = %d", label, w->left, w->top,
             w->width, w->height);
  return text;
}

void zvgCloseContextWindows(scriptContextDef *ctx)
{
  // The previous value is restored at the end, so closing one context's windows inside another's
  // closing leaves the outer one still blocked.
  scriptContextDef *outer = closingCtx;
  // Set before the first dialogClose, so events handled while closing find callable false and run
  // no script code of this context.
  closingCtx = ctx;
  // dialogClose pumps events: collect first, the list may change meanwhile.
  std::vector<dialogDef *> open;
  for (const scriptWindowDef &w : scriptWindows)
    if (w.ctx == ctx && w.dlg->isOpen)
      open.push_back(w.dlg);
  // The open flag is tested again because closing one window can close another that was collected.
  for (dialogDef *dlg : open)
    if (dlg->isOpen)
      dialogClose(dlg->windowKey);
  closingCtx = outer;
}

void zvgReset()
{
  // Forgets the windows without closing or freeing them, so it belongs at a point where the
  // contexts that own them are finished with.
  scriptWindows.clear();
  closingCtx = NULL;
  runningPopup = NULL;
  progressTitle[0] = 0;
}

void zvgDeclareBuiltins(scriptContextDef *ctx)
{
  // Installed along with the builtins, so a context that can make windows also has them closed on
  // its release.
  scriptSetReleaseHook(releaseHook);
  scriptDocAppend(ctx, "<H1><A NAME=\"zvgui\">ZVGUI Interface</A></H1>\n");
  colorDrawDeclare(ctx);
  // Opens the block that the first heading call closes. Each later heading closes one and opens
  // another, and the last append closes the final one, so the tags balance.
  scriptDocAppend(ctx, "<H2><A NAME=\"zvgui_obj\">ZVGUI Objects</A></H2><BLOCKQUOTE>\n");
  ROWS(ctx, objectRows);
  heading(ctx, 3, "zvgui_prewin", "Predefined windows");
  ROWS(ctx, predefinedRows);
  heading(ctx, 3, "zvgui_win", "Windows");
  ROWS(ctx, windowRows);
  heading(ctx, 3, "zvgui_widget", "Widget Functions");
  // The functions on zvgObj come before the widget kinds, whose subtypes are declared from it and
  // can use them.
  ROWS(ctx, widgetRows);
  heading(ctx, 4, "zvgui_button", "Button");
  ROWS(ctx, buttonRows);
  heading(ctx, 4, "zvgui_radio", " Radio button");
  ROWS(ctx, radioRows);
  heading(ctx, 4, "zvgui_input", "Input");
  ROWS(ctx, inputRows);
  heading(ctx, 4, "zvgui_prompt", "Prompt");
  ROWS(ctx, promptRows);
  heading(ctx, 4, "zvgui_list", " Selection list");
  ROWS(ctx, selectRows);
  heading(ctx, 4, "zvgui_combo", "Combo box");
  ROWS(ctx, comboRows);
  heading(ctx, 4, "zvgui_group", "Group");
  ROWS(ctx, groupRows);
  heading(ctx, 4, "zvgui_graph", " Shape widget");
  ROWS(ctx, shapeRows);
  heading(ctx, 4, "zvgui_menu", "Menu");
  ROWS(ctx, menuRows);
  heading(ctx, 4, "zvgui_menubar", "Menu bar");
  ROWS(ctx, menuBarRows);
  heading(ctx, 4, "zvgui_userobj", "User defined widget");
  ROWS(ctx, userObjRows);
  heading(ctx, 4, "zvgui_misc", "Misc");
  ROWS(ctx, miscRows);
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
