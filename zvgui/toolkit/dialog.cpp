// Dialog windows, the event router and modal loops.
#include "dialog.h"

#include <stddef.h>
#include <string.h>

#include "draw.h"
#include "wingraph.h"
#include "zvmem.h"

static_assert(offsetof(dialogDef, windowKey) == 0, "a widget's window pointer names its dialog");

static listDef *openDialogs;       // top dialog first
static graphObjDef *pressedObj;    // takes every event while the left button is held
static graphObjDef *rightPressedObj;

listDef *dialogOpenList() { return openDialogs; }
graphObjDef *dialogPressedObj() { return pressedObj; }
graphObjDef *dialogRightPressedObj() { return rightPressedObj; }
void dialogSetPressedObj(graphObjDef *w) { pressedObj = w; }

// A linear scan by key. dialogOpen lists the record with windowKey 0 and fills in the real key
// after openWindow returns, so until then a lookup by the new key finds nothing.
dialogDef *dialogFind(int windowKey)
{
  for (listDef *n = openDialogs; n; n = n->next) {
    dialogDef *d = (dialogDef *)n->item;
    if (d->windowKey == windowKey)
      return d;
  }
  return NULL;
}

static dialogDef *topDialog() { return openDialogs ? (dialogDef *)openDialogs->item : NULL; }

// ---- widget list ----

int dialogAddObj(dialogDef *dlg, graphObjDef *w, const char *file, int line)
{
  if (!dlg || !w)
    return 0;
  graphObjHeaderDef *saved = (graphObjHeaderDef *)memAlloc(sizeof *saved, file, line);
  if (!saved) {
    dlg->addFailed = 1;
    return 0;
  }
  // The window pointer is set before the copy, so the saved header carries it too. The copy relies
  // on graphObjDef starting with the fields of graphObjHeaderDef.
  w->window = &dlg->windowKey;
  memcpy(saved, w, sizeof *saved);
  int id = listAdd(&dlg->objs, w, file, line);
  // Both lists take their new node at the front, which keeps them parallel. If the second add
  // fails, the first is undone, because a widget without its saved copy would shift every later
  // pairing.
  if (!id || !listAdd(&dlg->savedObjs, saved, file, line)) {
    if (id)
      listRemoveId(&dlg->objs, id);
    memFree(saved);
    dlg->addFailed = 1;
    return 0;
  }
  return id;
}

// A widget leaving its dialog is no longer anybody's focus, hover or capture.
static void forgetObj(dialogDef *dlg, graphObjDef *w)
{
  if (dlg->focusObj == w)
    dlg->focusObj = NULL;
  if (dlg->hoverObj == w)
    dlg->hoverObj = NULL;
  if (pressedObj == w)
    pressedObj = NULL;
  if (rightPressedObj == w)
    rightPressedObj = NULL;
}

// One index serves both lists because they run node for node. A negative index means the widget or
// id was not found, and nothing is touched.
static void removeNth(dialogDef *dlg, int index)
{
  if (index < 0)
    return;
  graphObjDef *w = (graphObjDef *)listRemoveNth(&dlg->objs, index);
  memFree(listRemoveNth(&dlg->savedObjs, index));
  forgetObj(dlg, w);
}

void dialogRemoveObj(dialogDef *dlg, graphObjDef *w)
{
  if (dlg && w)
    removeNth(dlg, listIndexOf(dlg->objs, w));
}

void dialogRemoveObjId(dialogDef *dlg, int id)
{
  if (dlg && id)
    removeNth(dlg, listIndexOfId(dlg->objs, id));
}

graphObjHeaderDef *dialogSavedObjNth(dialogDef *dlg, int n)
{
  return dlg ? (graphObjHeaderDef *)listNth(&dlg->savedObjs, n) : NULL;
}

void dialogFreeObjs(dialogDef *dlg)
{
  if (!dlg)
    return;
  // The focus, hover and captures are dropped while the nodes still exist; afterwards the dialog
  // would have no way to tell which widgets were its own.
  for (listDef *n = dlg->objs; n; n = n->next)
    forgetObj(dlg, (graphObjDef *)n->item);
  listFree(&dlg->objs);
  listFreeWith(&dlg->savedObjs, listFreeItem);
  dlg->addFailed = 0;
}

// Every widget back to the geometry it was added with.
static void restoreGeometry(dialogDef *dlg)
{
  // Walks both lists in step. The resize bits come back as well, so changes made to them while the
  // dialog was open do not outlast it.
  listDef *s = dlg->savedObjs;
  for (listDef *n = dlg->objs; n && s; n = n->next, s = s->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    const graphObjHeaderDef *saved = (const graphObjHeaderDef *)s->item;
    w->top = saved->top;
    w->left = saved->left;
    w->width = saved->width;
    w->height = saved->height;
    w->resize = saved->resize;
  }
}

// Closed: the designed geometry back, no focus.
static void markClosed(dialogDef *dlg)
{
  restoreGeometry(dlg);
  dlg->isOpen = 0;
  dlg->focusObj = NULL;
}

// value * size / reference in 64 bits; a dialog opened with no size keeps
// the value rather than divide by zero.
static int32_t scale(int32_t value, int size, int reference)
{
  // With size 500, value 100 and reference 350 the result is 50000 / 350 = 142, the fraction
  // dropped. Results beyond the 32-bit range are clamped to its ends.
  if (reference <= 0)
    return value;
  int64_t v = (int64_t)size * value / reference;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

// Scales from the saved header, never from the widget's current geometry, so rounding does not
// build up over repeated resizes. A width of 100 designed for 350 becomes 142 at 500 and exactly
// 100 again at 350. Fields without their resize bit stay as they are.
static void rescale(const dialogDef *dlg, graphObjDef *w, const graphObjHeaderDef *s, int width, int height)
{
  if (s->resize & GO_RESIZE_WIDTH)
    w->width = scale(s->width, width, dlg->openWidth);
  if (s->resize & GO_RESIZE_HEIGHT)
    w->height = scale(s->height, height, dlg->openHeight);
  if (s->resize & GO_RESIZE_TOP)
    w->top = scale(s->top, height, dlg->openHeight);
  if (s->resize & GO_RESIZE_LEFT)
    w->left = scale(s->left, width, dlg->openWidth);
}

// The current geometry is read as if the window still had its opening size. With openWidth 200 and
// a window 400 wide, a width of 50 is saved as 50 and shown as 100. Calling again without setting
// the width anew would take the 100 as designed and give 200.
void dialogRescaleObj(dialogDef *dlg, graphObjDef *w)
{
  if (!dlg || !w)
    return;
  int i = listIndexOf(dlg->objs, w);
  graphObjHeaderDef *s = dialogSavedObjNth(dlg, i);
  windowDef *win = windowDefOf(dlg->windowKey);
  // A widget that is not in the list has index -1; it is turned away here, before the saved copy
  // is written.
  if (i < 0 || !s || !win)
    return;
  if (s->resize & GO_RESIZE_WIDTH)
    s->width = w->width;
  if (s->resize & GO_RESIZE_HEIGHT)
    s->height = w->height;
  if (s->resize & GO_RESIZE_TOP)
    s->top = w->top;
  if (s->resize & GO_RESIZE_LEFT)
    s->left = w->left;
  rescale(dlg, w, s, win->width, win->height);
}

// ---- open and close ----

// The close box asks the dialog's close hook, when it has one.
static int dialogCloseQuery(int windowKey)
{
  // Nonzero lets the window close, which is also the answer for a key that has no open dialog.
  dialogDef *dlg = dialogFind(windowKey);
  return !dlg || !dlg->closeHook || dlg->closeHook(dlg);
}

int dialogOpen(dialogDef *dlg, int hPos, int vPos, const char *title, int width, int height)
{
  if (!dlg)
    return 0;
  if (listContains(&openDialogs, dlg))
    return dlg->windowKey;
  if (dlg->addFailed)
    return 0;
  // The record goes on the list before the window is created, so it is already the top dialog
  // while openWindow runs. The failure path below has to take it off again.
  dlg->listId = listAdd(&openDialogs, dlg);
  if (!dlg->listId)
    return 0;
  dlg->openWidth = width;
  dlg->openHeight = height;
  dlg->windowKey = 0;
  int key = openWindow(hPos, vPos, title, width, height, !dlg->modal, dialogRedraw, dialogEvent, dialogDestroy);
  if (!key) {
    listRemove(&openDialogs, dlg);
    dlg->listId = 0;
    return 0;
  }
  dlg->windowKey = key;
  dlg->isOpen = 1;
  dlg->focusObj = NULL;
  windowSetCloseQuery(key, dialogCloseQuery);
  return key;
}

void dialogClose(int windowKey)
{
  dialogDef *dlg = dialogFind(windowKey);
  if (!dlg)
    return;
  // Marked closed before the window goes, so code running during closeWindow already sees isOpen
  // 0. dialogDestroy normally unlinks the record itself, and the removal after closeWindow then
  // finds nothing.
  markClosed(dlg);
  closeWindow(windowKey);
  listRemove(&openDialogs, dlg);
  eventLoop(10);
}

void dialogDestroy(int windowKey)
{
  // The top dialog is looked up before the record is unlinked, since unlinking would put another
  // dialog on top. Stopping the loop here is what lets dialogModalLoop return when its dialog's
  // window goes.
  dialogDef *top = topDialog();
  if (modalNestingCount() > 0 && top && top->windowKey == windowKey)
    stopMainLoop();
  dialogDef *dlg = dialogFind(windowKey);
  if (!dlg)
    return;
  markClosed(dlg);
  dlg->hoverObj = NULL;
  // The widgets may go with the dialog: drop the captures they hold.
  for (listDef *n = dlg->objs; n; n = n->next)
    forgetObj(dlg, (graphObjDef *)n->item);
  // Unlinked before the hook runs, so the hook finds the dialog already closed. The empty-list
  // test comes after the hook: a hook that opens another dialog keeps the program running.
  listRemove(&openDialogs, dlg);
  if (dlg->destroyHook)
    dlg->destroyHook(dlg);
  if (!openDialogs)
    CloseGraph();
}

void dialogFreeAll()
{
  for (listDef *n = openDialogs; n; n = n->next)
    dialogFreeObjs((dialogDef *)n->item);
  listFree(&openDialogs);
}

void dialogReset()
{
  dialogFreeAll();
  pressedObj = rightPressedObj = NULL;
}

// ---- focus ----

int dialogSetFocus(dialogDef *dlg, graphObjDef *w)
{
  if (!dlg)
    return 1;
  // A container keeps a focused child of its own, so a press inside the container that already has
  // the focus may be moving between its children. It is therefore committed and focused again
  // instead of returning early.
  bool container = w && (w->type == GO_SCROLL_PANEL || w->type == GO_GRID || w->type == GO_BOX);
  if (w == dlg->focusObj && !container)
    return 1;
  if (dlg->isOpen != 1)
    return 1;
  // A commit result of 0 does not hold the focus back: it still moves to w, and the 0 is passed on
  // to the caller.
  int result = dlg->focusObj ? graphObjCommit(dlg->focusObj) : 1;
  if (w) {
    w->focus = 1;
    graphObjDraw(w);
  }
  dlg->focusObj = w;
  return result;
}

// ---- paint ----

void dialogRedraw(int windowKey, int full)
{
  dialogDef *dlg = dialogFind(windowKey);
  if (!dlg)
    return;
  // With any other value of full, neither the window is selected nor the background filled; the
  // widgets are just drawn again.
  if (full == 1) {
    selectWindow(windowKey);
    goFill(GO_FACE, 0, 0, windowWidth(), windowHeight());
  }
  for (listDef *n = dlg->objs; n; n = n->next)
    graphObjDraw((graphObjDef *)n->item);
  if (dlg->popup && dlg->popup->menu.isOpen)
    popupMenuDraw(dlg->popup);
}

// ---- the event router ----

static int deliver(int kind, int x, int y, int key, graphObjDef *w) { return graphObjEvent(kind, x, y, key, w); }

static bool ownedBy(const graphObjDef *w, const dialogDef *dlg)
{
  // Compares through the window key, so a widget whose window is no longer an open dialog belongs
  // to none.
  return w->window && dialogFind(*w->window) == dlg;
}

// The widget under (x, y) becomes the hover widget: 129 to the old one, 128
// to the new one (results ignored).
static void hoverTo(dialogDef *dlg, graphObjDef *w, int x, int y, int key)
{
  if (dlg->hoverObj == w)
    return;
  if (dlg->hoverObj)
    deliver(GO_EV_LEAVE, x, y, key, dlg->hoverObj);
  // Recorded before the enter event goes out, so a handler that looks at the dialog sees the new
  // hover widget.
  dlg->hoverObj = w;
  deliver(GO_EV_ENTER, x, y, key, w);
}

// The search for the widget under the pointer, newest first.
static int routeToWidgets(dialogDef *dlg, int kind, int x, int y, int key)
{
  for (listDef *n = dlg->objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    if (!graphObjContains(w, x, y))
      continue;
    hoverTo(dlg, w, x, y, key);
    if (!dlg->isOpen)
      return 1;  // a hover handler closed the dialog
    if (kind == ZVEV_LEFT_DOWN) {
      // The capture is set before the focus moves, because committing the old focus widget may run
      // a callback that asks what was pressed. The file selector's fsFilterEntered does so through
      // dialogPressedObj, to tell Enter from a press elsewhere. If the commit answers 0, the press
      // is not delivered.
      pressedObj = w;
      if (graphObjFocusable(w) && dialogSetFocus(dlg, w) == 0)
        return 0;
    } else if (kind == ZVEV_RIGHT_DOWN) {
      rightPressedObj = w;
    }
    // A passive widget gets hover events but not the event itself; the search goes on to older
    // widgets under the same point. If one is found on a press, it replaces the passive widget as
    // the captured one.
    if (graphObjPassive(w))
      continue;
    return deliver(kind, x, y, key, w);
  }
  // Reached when no widget took the event, including when just passive ones lie under the pointer.
  // hoverObj is cleared before the leave event is sent.
  if (dlg->hoverObj) {
    graphObjDef *old = dlg->hoverObj;
    dlg->hoverObj = NULL;
    deliver(GO_EV_LEAVE, x, y, key, old);
  }
  return 1;
}

// A captured widget gets the event; release ends the capture.  A widget of
// another dialog is not handed the event.
static int deliverCaptured(dialogDef *dlg, graphObjDef **capture, int releaseKind, int kind, int x, int y, int key)
{
  graphObjDef *w = *capture;
  // The capture ends before the release is delivered, so a handler that closes the dialog or runs
  // a modal loop does not leave it behind. No position test is made: the widget also gets a
  // release outside its rectangle.
  if (kind == releaseKind)
    *capture = NULL;
  if (!ownedBy(w, dlg))
    return 1;
  return deliver(kind, x, y, key, w);
}

int dialogEvent(int windowKey, int kind, int x, int y, int key)
{
  dialogDef *dlg;
  if (modalNestingCount() > 0) {
    dialogDef *top = topDialog();
    if (!top)
      return 0;
    // A release over another window still clears the capture; otherwise the top dialog's next
    // events would go on to the widget pressed earlier.
    if (windowKey != top->windowKey) {
      // Only the top dialog hears anything while a modal loop runs.
      if (kind == ZVEV_ACTIVATE)
        activateWindow(top->windowKey);
      else if (kind == ZVEV_LEFT_UP)
        pressedObj = NULL;
      else if (kind == ZVEV_RIGHT_UP)
        rightPressedObj = NULL;
      if (!dialogFind(windowKey))
        modalNestingDown();
      return 1;
    }
    dlg = top;
  } else {
    dlg = dialogFind(windowKey);
    if (!dlg)
      return 1;
  }
  if (kind == ZVEV_ACTIVATE)
    return 1;
  // For a resize, x and y carry the new client width and height. This comes before the popup and
  // the captures, so neither can swallow it.
  if (kind == ZVEV_RESIZE) {
    if (dlg->resizeHook) {
      dlg->resizeHook(x, y);
      return 1;
    }
    listDef *s = dlg->savedObjs;
    for (listDef *n = dlg->objs; n && s; n = n->next, s = s->next)
      rescale(dlg, (graphObjDef *)n->item, (const graphObjHeaderDef *)s->item, x, y);
    return 1;
  }
  // Menu bars and combos take and release the capture themselves.
  if (pressedObj && (pressedObj->type == GO_MENU_BAR || pressedObj->type == GO_COMBO))
    return deliver(kind, x, y, key, pressedObj);
  // An open popup drops both captures, so the release of the press that opened it goes to the menu
  // and not to the widget underneath.
  if (dlg->popup && dlg->popup->menu.isOpen) {
    pressedObj = rightPressedObj = NULL;
    return popupMenuEvent(kind, x, y, key, dlg->popup);
  }
  if (pressedObj)
    return deliverCaptured(dlg, &pressedObj, ZVEV_LEFT_UP, kind, x, y, key);
  if (rightPressedObj)
    return deliverCaptured(dlg, &rightPressedObj, ZVEV_RIGHT_UP, kind, x, y, key);
  // Keys get here when no capture or popup took them. One that the hook passes on, with no focus
  // widget set, falls through to the widget under the pointer.
  if (kind == ZVEV_KEY) {
    if (dlg->keyHook) {
      int r = dlg->keyHook(key);
      if (r < 0)
        return 0;
      if (r > 0)
        return 1;
    }
    if (dlg->focusObj)
      return deliver(kind, x, y, key, dlg->focusObj);
  }
  return routeToWidgets(dlg, kind, x, y, key);
}

// ---- loops ----

int dialogModalLoop()
{
  modalNestingUp();
  int r = mainLoop();
  modalNestingDown();
  return r;
}

void dialogRaise(int windowKey)
{
  dialogDef *dlg = dialogFind(windowKey);
  if (dlg && dlg != topDialog() && dlg->isOpen) {
    // Removing and adding again moves the record to the front of the list. The new node has a new
    // id, so listId is stored afresh.
    listRemove(&openDialogs, dlg);
    dlg->listId = listAdd(&openDialogs, dlg);
  }
  // Pumped in every case, so the caller's modalNestingDown always balances.
  flushEvents();
}
