// The script source editor.  Its menu callbacks are file-local: the shell
// has edit commands of the same names.
#include "scredit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "dbgview.h"
#include "filesel.h"
#include "finddlg.h"
#include "inputdlg.h"
#include "menu.h"
#include "msgdlg.h"
#include "services.h"
#include "stddlg.h"
#include "tecmd.h"
#include "textedit.h"
#include "zvmem.h"

// Runs one modal window for editing a script's source file. openScriptEditor has buildWindow make
// the text editor, menus and status line, loads the file, loops until the window closes and then
// releases everything through freeWindow. Menu items and function keys lead to the same callbacks,
// which work on the shared record se. The search record outlives the window and carries pattern,
// area and last hit from one search to the next. A Replace that finds something only switches the
// text editor to confirm mode; confirmKey then takes the keys until the mode is back to editing.
enum {
  EDIT_WIDTH = 730,
  EDIT_HEIGHT = 500,
  STATUS_LIMIT = 127,
  TE_MODE_CONFIRM = 0,  // the text editor hands every key to its owner
  TE_MODE_EDITING = 2
};

// There is one such record, so one editor at a time. path is an owned copy; script and reload
// belong to the caller and are cleared when openScriptEditor ends.
static struct {
  dialogDef dlg;
  graphObjDef menuBar, fileMenu, editMenu, searchMenu, status;
  textEditDef *ed;
  modelScriptDef *script;
  scriptEditReloadFn reload;
  char *path;
  char statusText[STATUS_LIMIT + 1];
} se;

// Kept from one opening to the next.
static struct {
  char *pattern;      // NULL before the first search
  char *replacement;
  int area;           // TE_AREA_CARET .. TE_AREA_SELECTION
  // The hit that the replace question is about. It is looked up anew after each replacement,
  // because the text has changed under it.
  wildcardResultDef match;
} search = {NULL, NULL, TE_AREA_CARET, {0, NULL, NULL}};

// The old string is freed before text is copied, so text must not be the slot's own string. NULL
// leaves the slot empty.
static void setString(char **slot, const char *text)
{
  memFree(*slot);
  *slot = text ? memStrdup(text) : NULL;
}

static int textLength()
{
  goTextEditDef *te = &se.ed->textEdit;
  // lines holds one pointer more than nbLines, marking the end of the text, so the length is a
  // subtraction instead of a scan.
  return te->lines ? (int)(te->lines[te->nbLines] - te->text) : 0;
}

// The unused parameter lets this serve as the text editor's afterKeyHook, which keeps the line
// current while the user types.
static int statusShow(graphObjDef *)
{
  goTextEditDef *te = &se.ed->textEdit;
  // Lines are counted from 0 inside and shown from 1, columns are shown as stored: cursorLine 11
  // with cursorCol 4 gives "Line=0012, Row=04".
  if (te->mode == TE_MODE_CONFIRM)
    snprintf(se.statusText, sizeof se.statusText, "Cursor : (Line=%04d, Row=%02d)  Replace ? Yes No All Cancel",
             te->cursorLine + 1, te->cursorCol);
  else
    snprintf(se.statusText, sizeof se.statusText, "Cursor : (Line=%04d, Row=%02d)  #lines=%d  Len=%d%s",
             te->cursorLine + 1, te->cursorCol, te->nbLines, textLength() + 1,
             te->modified ? "  Modified  " : "  Not edited");
  // Before the window is open only the text is composed; there is nothing to draw on yet.
  if (se.dlg.isOpen)
    graphObjDraw(&se.status);
  return 1;
}

static void focusText()
{
  dialogSetFocus(&se.dlg, se.ed);
  statusShow(NULL);
}

// The file path, asked with a selector when there is none; 0 when the user
// gave none.
static int havePath(int saving)
{
  if (se.path && se.path[0])
    return 1;
  const char *p = fileSelectDialog("*.zvs", saving);
  if (!p || !p[0])
    return 0;
  setString(&se.path, p);
  // The copy may have failed, so the result depends on what is really stored.
  return se.path != NULL;
}

// ---- File ----

static int saveText()
{
  // A cancelled selector and a failed write both give 0; fileCompile and mayClose rely on that to
  // stop.
  if (!havePath(1))
    return 0;
  int ok = textEditSave(se.ed, se.path);
  statusShow(NULL);
  return ok;
}

static int fileSave(graphObjDef *)
{
  saveText();
  return 1;
}

static int fileReload(graphObjDef *)
{
  if (havePath(0))
    textEditLoad(se.ed, se.path);
  // Ends a replace question that is still waiting, since its hit belonged to the text before the
  // load.
  se.ed->textEdit.mode = TE_MODE_EDITING;
  statusShow(NULL);
  return 1;
}

static int fileCompile(graphObjDef *)
{
  // A text that could not be saved is not compiled: the file would be stale.
  if (!se.ed->textEdit.modified || saveText()) {
    // Without a callback or a script the text is saved and nothing else happens.
    modelScriptDef *fresh = se.reload && se.script ? se.reload(se.script) : NULL;
    if (fresh)
      se.script = fresh;
  }
  focusText();
  return 1;
}

// 1 when the window may go: the text is saved, or the user does not want it.
static int mayClose()
{
  if (!se.ed->textEdit.modified)
    return 1;
  // Answers count from 1 in button order. "Yes" lets the window go only if the save succeeded, so
  // cancelling the file selector keeps the text on screen.
  switch (warningDialog("Exit Warning", "The file isn't saved.\n Save it?", "Yes", "No", "Cancel")) {
  case 1: return saveText();
  case 2: return 1;
  default: return 0;
  }
}

// Returns 0 once the window has been closed and 1 when the user chose to stay.
static int fileClose(graphObjDef *)
{
  if (!mayClose())
    return 1;
  dialogClose(se.dlg.windowKey);
  return 0;
}

static int closeBox(dialogDef *) { return mayClose(); }

// ---- Edit ----

static int hasSelection() { return se.ed->textEdit.selStartCol >= 0; }

static int editSelectAll(graphObjDef *)
{
  goTextEditDef *te = &se.ed->textEdit;
  te->selStartCol = 0;
  te->selStartLine = 0;
  te->selEndLine = te->nbLines - 1;
  te->selEndCol = te->lines ? (int)strlen(te->lines[te->nbLines - 1]) : 0;
  textEditDraw(se.ed);
  focusText();
  return 1;
}

// The result tells whether there was a selection, which is what editCutItem needs to know before
// it deletes.
static int editCopyOnly()
{
  int len = 0;
  char *sel = textEditGetSelection(se.ed, &len);
  if (sel && len > 0)
    putClipboardText(sel, len);
  return sel != NULL;
}

static int editCutItem(graphObjDef *)
{
  if (editCopyOnly())
    textEditDeleteSelection(se.ed);
  focusText();
  return 1;
}

static int editCopyItem(graphObjDef *)
{
  editCopyOnly();
  focusText();
  return 1;
}

static int editPasteItem(graphObjDef *)
{
  char *text = getClipboardText();
  if (text) {
    textEditInsertText(se.ed, text, 1);
    // The clipboard text is a copy handed to the caller, who frees it.
    memFree(text);
  }
  focusText();
  return 1;
}

static int editDeleteItem(graphObjDef *)
{
  textEditDeleteSelection(se.ed);
  focusText();
  return 1;
}

static int editIndentItem(graphObjDef *)
{
  // Without a selection the user is not asked at all. Input that does not start with a number
  // counts as 0.
  if (hasSelection())
    textEditIndent(se.ed, atoi(inputDialog("Indent", "Nb of spaces to add or remove :", "2")));
  focusText();
  return 1;
}

// Item indices of the Edit menu.
enum { ITEM_SELECT_ALL, ITEM_SEP1, ITEM_CUT, ITEM_COPY, ITEM_PASTE, ITEM_DELETE, ITEM_SEP2, ITEM_INDENT };

// Runs each time the menu opens. The ITEM_ indices must follow the order of the menuAddItem calls
// in buildWindow, separators included, or the wrong entries turn grey.
static int editMenuOpening(graphObjDef *menu)
{
  int sel = hasSelection() ? MENU_PLAIN : MENU_GREYED;
  // Fetched only to learn whether there is something to paste, then freed.
  char *clip = getClipboardText();
  menu->menu.items[ITEM_CUT].kind = sel;
  menu->menu.items[ITEM_COPY].kind = sel;
  menu->menu.items[ITEM_DELETE].kind = sel;
  menu->menu.items[ITEM_INDENT].kind = sel;
  menu->menu.items[ITEM_PASTE].kind = clip ? MENU_PLAIN : MENU_GREYED;
  memFree(clip);
  return 1;
}

// ---- Search ----

static int nextArea() { return search.area == TE_AREA_SELECTION ? TE_AREA_SEL_CARET : TE_AREA_CARET; }

static void notFound(const char *title) { warningDialog(title, "the pattern wasn't found.", "Ok", NULL, NULL); }

static void findWith(int area)
{
  search.match = textEditFind(se.ed, search.pattern, area);
  if (search.match.found)
    textEditDraw(se.ed);
  else
    notFound("Find");
}

static int searchFind(graphObjDef *)
{
  const char *p = findDialog(se.ed, &search.area);
  // NULL means the dialog was cancelled: the former pattern stays available to Find next.
  if (p) {
    setString(&search.pattern, p);
    findWith(search.area);
  }
  focusText();
  return 1;
}

static int searchFindNext(graphObjDef *)
{
  // nextArea turns a search of the selection into one from the caret within it, and the other
  // areas into one from the caret, so a repeat moves on instead of finding the first hit again.
  if (search.pattern)
    findWith(nextArea());
  focusText();
  return 1;
}

static int searchReplace(graphObjDef *)
{
  const char *p = NULL, *r = NULL;
  replaceDialog(se.ed, &search.area, &p, &r);
  if (p) {
    setString(&search.pattern, p);
    setString(&search.replacement, r);
    search.match = textEditFind(se.ed, search.pattern, search.area);
    if (search.match.found) {
      // Nothing is replaced yet. The hit is shown and the next keys go to confirmKey.
      se.ed->textEdit.mode = TE_MODE_CONFIRM;
      textEditDraw(se.ed);
    } else {
      notFound("Replace");
    }
  }
  focusText();
  return 1;
}

static int searchGoto(graphObjDef *)
{
  int n = atoi(inputDialog("Goto", "Line number :", "0"));
  if (n > 0 && n < se.ed->textEdit.nbLines)
    textEditGotoLine(se.ed, 0, n);
  focusText();
  return 1;
}

// One answer to the replace question.
static void confirmKey(int key)
{
  // Stays 0 unless another hit waits for an answer, and then the mode returns to editing. With
  // three hits, the keys Y, N, A replace the first, leave the second, replace the third and end
  // the question.
  int more = 0;
  switch (key) {
  case 'Y':
  case 'y':
    textEditReplace(se.ed, &search.match, search.replacement, search.area);
    search.match = textEditFind(se.ed, search.pattern, nextArea());
    more = search.match.found;
    break;
  case 'N':
  case 'n':
    search.match = textEditFind(se.ed, search.pattern, nextArea());
    more = search.match.found;
    break;
  case 'A':
  case 'a':
    // Runs until a search fails; more is still 0 afterwards, so confirm mode ends here too.
    while (search.match.found) {
      textEditReplace(se.ed, &search.match, search.replacement, search.area);
      search.match = textEditFind(se.ed, search.pattern, nextArea());
    }
    break;
  case 'C':
  case 'c': break;
  default: return;  // other keys wait for an answer
  }
  if (!more)
    se.ed->textEdit.mode = TE_MODE_EDITING;
  textEditDraw(se.ed);
  statusShow(NULL);
}

// Keys the text editor does not take itself.
static void editorKey(graphObjDef *, int key)
{
  // Tested first, so that F2 or Escape cannot save or close while the question stands; confirmKey
  // ignores them.
  if (se.ed->textEdit.mode == TE_MODE_CONFIRM) {
    confirmKey(key);
    return;
  }
  switch (key) {
  case DBG_KEY_F2: fileSave(NULL); break;
  case DBG_KEY_F3: fileReload(NULL); break;
  case DBG_KEY_F5: searchFind(NULL); break;
  case DBG_KEY_F6: searchFindNext(NULL); break;
  case DBG_KEY_F7: searchReplace(NULL); break;
  case DBG_KEY_F8: searchGoto(NULL); break;
  case ZVKEY_ESCAPE: fileClose(NULL); break;
  default: break;
  }
}

// ---- window ----

static void windowResize(int width, int height)
{
  int lh = textLineHeight();
  se.status.left = 0;
  // The status line is placed first because the text gets the room above it. With height 500, a
  // line height of 16 and the text at top 27, the status line starts at 483 and the text is 483 -
  // 10 - 27 = 446 high.
  se.status.top = height - lh - 1;
  se.status.width = width - 1;
  se.status.height = lh;
  se.ed->width = width - 10;
  se.ed->height = se.status.top - 10 - se.ed->top;
  if (se.dlg.isOpen)
    dialogRedraw(se.dlg.windowKey, 1);
}

static int buildWindow()
{
  dialogDef *d = &se.dlg;
  dbgDialogStart(d, NULL, windowResize);
  d->modal = 0;  // a close box, which asks before the text goes
  d->closeHook = closeBox;
  int barHeight = lineHeight + 6;
  graphObjDef header;
  // The header only carries the geometry into textEditNew. Its height of 100 is provisional:
  // windowResize sets the real one below.
  stdDialogWidget(&header, GO_TEXT_EDIT, 5, barHeight + 5, EDIT_WIDTH - 10, 100);
  se.ed = textEditNew(&header, "");
  if (!se.ed)
    return 0;
  se.ed->textEdit.afterKeyHook = statusShow;
  se.ed->textEdit.otherKeyHook = editorKey;

  stdDialogWidget(&se.menuBar, GO_MENU_BAR, 5, 0, EDIT_WIDTH - 5, barHeight);
  se.menuBar.menuBar.gap = 5;
  dbgMenuStart(&se.fileMenu, "File", 0, 0, 70, 20);
  menuAddItem(&se.fileMenu, "Compile", MENU_PLAIN, fileCompile);
  menuAddItem(&se.fileMenu, NULL, MENU_PLAIN, NULL);
  menuAddItem(&se.fileMenu, "Reload         <F3>", MENU_PLAIN, fileReload);
  menuAddItem(&se.fileMenu, "Save           <F2>", MENU_PLAIN, fileSave);
  menuAddItem(&se.fileMenu, NULL, MENU_PLAIN, NULL);
  menuAddItem(&se.fileMenu, "Close     <Ctrl-Esc>", MENU_PLAIN, fileClose);
  dbgMenuStart(&se.editMenu, "Edit", 0, 0, 70, 20);
  menuAddItem(&se.editMenu, "Select all file", MENU_PLAIN, editSelectAll);
  menuAddItem(&se.editMenu, NULL, MENU_PLAIN, NULL);
  menuAddItem(&se.editMenu, "Cut      <Ctrl-x>", MENU_PLAIN, editCutItem);
  menuAddItem(&se.editMenu, "Copy     <Ctrl-c>", MENU_PLAIN, editCopyItem);
  menuAddItem(&se.editMenu, "Past     <Ctrl-v>", MENU_PLAIN, editPasteItem);
  menuAddItem(&se.editMenu, "Delete", MENU_PLAIN, editDeleteItem);
  menuAddItem(&se.editMenu, NULL, MENU_PLAIN, NULL);
  menuAddItem(&se.editMenu, "Indent...", MENU_PLAIN, editIndentItem);
  se.editMenu.menu.openFn = editMenuOpening;
  dbgMenuStart(&se.searchMenu, "Search", 0, 0, 70, 20);
  menuAddItem(&se.searchMenu, "Find...       <F5>", MENU_PLAIN, searchFind);
  menuAddItem(&se.searchMenu, "Find next     <F6>", MENU_PLAIN, searchFindNext);
  menuAddItem(&se.searchMenu, "Replace...    <F7>", MENU_PLAIN, searchReplace);
  menuAddItem(&se.searchMenu, "Goto line...  <F8>", MENU_PLAIN, searchGoto);
  stdDialogWidget(&se.status, GO_CAPTION, 0, 0, 10, 10);
  se.statusText[0] = 0;
  // The caption points at statusText itself, so statusShow rewrites the buffer and redraws without
  // setting the label again.
  se.status.caption.label = se.statusText;
  windowResize(EDIT_WIDTH, EDIT_HEIGHT);

  dialogAddObj(d, &se.menuBar);
  dialogAddObj(d, se.ed);
  dialogAddObj(d, &se.status);
  for (graphObjDef *m : {&se.fileMenu, &se.editMenu, &se.searchMenu})
    menuBarAddMenu(&se.menuBar, m);
  return 1;
}

static void freeWindow()
{
  dialogFreeObjs(&se.dlg);
  menuBarClear(&se.menuBar);
  for (graphObjDef *m : {&se.fileMenu, &se.editMenu, &se.searchMenu})
    menuClearItems(m);
  textEditFree(se.ed);
  // Cleared so that scriptEditText reports no editor once the window is gone.
  se.ed = NULL;
  memFree(se.path);
  se.path = NULL;
  se.statusText[0] = 0;
}

void openScriptEditor(modelScriptDef *script, const char *path, scriptEditReloadFn reload)
{
  if (se.dlg.isOpen)
    return;
  se.script = script;
  se.reload = reload;
  if (buildWindow() && dialogOpen(&se.dlg, 1, 0, "Edit", EDIT_WIDTH, EDIT_HEIGHT)) {
    setString(&se.path, path && path[0] ? path : NULL);
    focusText();
    // The first load takes the same way as the menu item, so an editor opened without a path asks
    // for a file at once.
    fileReload(NULL);
    stdDialogModalLoop(&se.dlg);
  }
  // Also reached when building or opening failed, to release whatever was made by then.
  freeWindow();
  se.script = NULL;
  se.reload = NULL;
}

dialogDef *scriptEditDialog() { return se.dlg.isOpen ? &se.dlg : NULL; }
textEditDef *scriptEditText() { return se.ed; }
modelScriptDef *scriptEditScript() { return se.script; }
const char *scriptEditStatus() { return se.statusText; }

void scriptEditReset()
{
  freeWindow();
  // Clears isOpen as well; if it stayed set, the next openScriptEditor would return without doing
  // anything.
  memset(&se.dlg, 0, sizeof se.dlg);
  se.script = NULL;
  se.reload = NULL;
  setString(&search.pattern, NULL);
  setString(&search.replacement, NULL);
  search.area = TE_AREA_CARET;
  search.match = {0, NULL, NULL};
}
