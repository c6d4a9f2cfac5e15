// The list dialogs: multiple selection and single selection.
#include "multisel.h"

#include <stdint.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "selist.h"
#include "stddlg.h"
#include "wingraph.h"
#include "zvmem.h"

#define LIST_BUTTON_MAX_WIDTH 70
#define LIST_BUTTON_HEIGHT 20
#define LIST_MIN_HEIGHT 100
#define LIST_MAX_HEIGHT 600
#define LIST_MIN_WIDTH 100
#define LIST_MAX_WIDTH 400

// One list dialog: its window, up to two buttons under the list, and what
// the call made for it.
struct listDialogDef {
  dialogDef dlg;
  graphObjDef buttons[2];  // first (accept) and second (cancel)
  graphObjDef list;
  const char **items;      // NULL-terminated copy of the strings' pointers, owned while open
  int width, height;
  int result;
};

static listDialogDef multiDlg, selDlg;
static int selRemembered;  // selectionDialog: the index of the list's previous callback

static int clampRange(int64_t v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : (int)v; }

// The strings of a list as a NULL-terminated array; a NULL string shows as
// an empty row so that rows keep their indices.  NULL when memory runs out.
static const char **listDialogItems(listDef *strings)
{
  int n = listCount(strings);
  const char **items = (const char **)memCalloc((int64_t)n + 1, sizeof *items);
  if (!items)
    return NULL;
  int i = 0;
  for (listDef *node = strings; node && i < n; node = node->next)
    items[i++] = node->item ? (const char *)node->item : "";
  return items;
}

// Builds the dialog for the strings: list on top, the given buttons in a row
// under it.  0 when memory runs out (nothing added).
static int listDialogBuild(listDialogDef *d, const char *first, const char *second, graphObjCallbackFn firstFn,
                           graphObjCallbackFn secondFn, listDef *strings)
{
  memset(&d->dlg, 0, sizeof d->dlg);
  d->items = listDialogItems(strings);
  if (!d->items)
    return 0;
  int n = listCount(strings);
  // Rows are lineHeight apart, so the height counts them by it.
  int64_t height = (int64_t)n * lineHeight + (first || second ? 70 : 40);
  d->height = clampRange(height, LIST_MIN_HEIGHT, LIST_MAX_HEIGHT);

  const char *labels[2] = {first, second};
  graphObjCallbackFn fns[2] = {firstFn, secondFn};
  int x = 20;
  for (int i = 0; i < 2; i++) {
    graphObjDef *b = &d->buttons[i];
    memset(b, 0, sizeof *b);
    if (!labels[i])
      continue;
    int tw;
    stringExtent(labels[i], &tw, NULL);
    int bw = tw + 20 < LIST_BUTTON_MAX_WIDTH ? tw + 20 : LIST_BUTTON_MAX_WIDTH;
    stdDialogButton(b, labels[i], fns[i], x, d->height - 30, bw, LIST_BUTTON_HEIGHT);
    b->resize = GO_RESIZE_TOP | GO_RESIZE_LEFT;
    x += bw + (i == 0 ? 10 : 20);
  }

  int widest = 0;
  for (int i = 0; i < n; i++) {
    int tw;
    stringExtent(d->items[i], &tw, NULL);
    widest = tw > widest ? tw : widest;
  }
  d->width = clampRange(x > widest + 60 ? x : (int64_t)widest + 60, LIST_MIN_WIDTH, LIST_MAX_WIDTH);

  stdDialogWidget(&d->list, GO_SELECT_LIST, 10, 10, d->width - 20, d->height - 50);
  d->list.resize = GO_RESIZE_WIDTH | GO_RESIZE_HEIGHT;
  d->list.selectList.items = d->items;

  for (int i = 0; i < 2; i++)
    if (labels[i])
      dialogAddObj(&d->dlg, &d->buttons[i]);
  dialogAddObj(&d->dlg, &d->list);
  d->dlg.modal = 1;
  return 1;
}

// Row 0 selected; opens the window, gives the list the focus and runs the
// loop until a callback ends it.
static void listDialogRun(listDialogDef *d, const char *title)
{
  selectListAdd(&d->list, 0);
  if (dialogOpen(&d->dlg, 1, 0, title, d->width, d->height)) {
    dialogSetFocus(&d->dlg, &d->list);
    stdDialogModalLoop(&d->dlg);
  }
  dialogFreeObjs(&d->dlg);
}

// Frees what the call made; the selection goes with it.
static void listDialogEnd(listDialogDef *d)
{
  selectListFreeSelection(&d->list);
  if (d->items)
    memFree(d->items);
  d->items = NULL;
  d->list.selectList.items = NULL;
}

static void listDialogForget(listDialogDef *d)
{
  stdDialogForget(&d->dlg);
  listDialogEnd(d);
  d->result = -1;
}

static int listDialogAnswer(listDialogDef *d, int result)
{
  d->result = result;
  dialogClose(d->dlg.windowKey);
  return 0;
}

// ---- multiple selection ----

static int multiFirst(graphObjDef *) { return listDialogAnswer(&multiDlg, 1); }
static int multiSecond(graphObjDef *) { return listDialogAnswer(&multiDlg, 0); }

int multiSelectDialog(const char *title, const char *firstLabel, const char *secondLabel, listDef *list,
                      listDef **out)
{
  if (out)
    *out = NULL;
  if (multiDlg.dlg.isOpen)
    return -1;
  multiDlg.result = -1;
  if (!listDialogBuild(&multiDlg, firstLabel, secondLabel, multiFirst, multiSecond, list))
    return -1;
  goSelectListDef *s = &multiDlg.list.selectList;
  int n = listCount(list);
  s->maxSelected = n;
  s->minSelected = 1;
  listDialogRun(&multiDlg, title);
  // Added at the front in selection order: the last selected comes first.
  for (int k = 0; out && k < s->selCount && s->selection; k++)
    listAdd(out, (void *)(intptr_t)s->selection[k]);
  listDialogEnd(&multiDlg);
  return multiDlg.result;
}

void multiSelectDialogReset() { listDialogForget(&multiDlg); }

// ---- single selection ----

static int selectedRow(const graphObjDef *list)
{
  const goSelectListDef *s = &list->selectList;
  return s->selCount >= 1 && s->selection ? s->selection[0] : -1;
}

// A selection equal to the previous callback's chooses it.
static int selListChanged(graphObjDef *list)
{
  int row = selectedRow(list);
  if (row >= 0 && row == selRemembered)
    return listDialogAnswer(&selDlg, row);
  selRemembered = row;
  return 1;
}

static int selAccept(graphObjDef *)
{
  int row = selectedRow(&selDlg.list);
  int n = selectListItemCount(&selDlg.list);
  return listDialogAnswer(&selDlg, n == 0 ? -1 : row >= 0 && row < n ? row : 0);
}

static int selCancel(graphObjDef *) { return listDialogAnswer(&selDlg, -1); }

int selectionDialog(const char *title, const char *acceptLabel, const char *cancelLabel, listDef *items)
{
  if (selDlg.dlg.isOpen)
    return -1;
  selDlg.result = -1;
  if (!listDialogBuild(&selDlg, acceptLabel, cancelLabel, selAccept, selCancel, items))
    return -1;
  selDlg.list.selectList.maxSelected = 1;
  selDlg.list.selectList.minSelected = 1;
  selDlg.list.selectList.callback = selListChanged;
  selRemembered = -1;
  listDialogRun(&selDlg, title);
  listDialogEnd(&selDlg);
  return selDlg.result;
}

void selectionDialogReset()
{
  listDialogForget(&selDlg);
  selRemembered = -1;
}
