// The script debugger window.
#include "dbgwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "asmwin.h"
#include "callfn.h"
#include "dbgvalue.h"
#include "dbgview.h"
#include "draw.h"
#include "filesel.h"
#include "finddlg.h"
#include "inputdlg.h"
#include "menu.h"
#include "msgdlg.h"
#include "scrctx.h"
#include "scredit.h"
#include "scroll.h"
#include "selist.h"
#include "stddlg.h"
#include "wingraph.h"
#include "zvmem.h"
#include "zvsdecl.h"
#include "zvssym.h"

enum {
  DBG_WIDTH = 780,
  DBG_HEIGHT = 430,
  MESSAGES_LIMIT = 4096,
  LOCAL_LIMIT = 2048,
  GLOBAL_LIMIT = 4096,
  BREAK_DOT = 24,
  BUTTON_ROW = 5
};

// The items of a list: one owned text block cut at its line feeds and the
// NULL-terminated array of its lines.
struct itemsDef {
  char *block;
  const char **items;
};

static struct {
  dialogDef dlg;
  graphObjDef menuBar, fileMenu, source, status;
  graphObjDef buttons[BUTTON_ROW];
  graphObjDef bpTitle, bpList, bpAdd, bpDel, bpRemoveAll;
  graphObjDef globalsTitle, globalsList, localsTitle, localsList;
  scriptContextDef *ctx;
  dbgSourceDef *src;
  char statusText[128];
  itemsDef bpItems, globalItems, localItems;
  int stopped;  // the machine stopped (HALT, unknown opcode) in the last run or step
  int running;  // a run or step goes on: its polls let the window's events in
  int userStop; // the user stopped the last run or step where it stood
  char scriptName[64];  // the source file's name, for the stop's message
} dbg;

// ---- list items ----

static void itemsFree(itemsDef *it)
{
  memFree(it->block);
  memFree(it->items);
  it->block = NULL;
  it->items = NULL;
}

// Replaces the list's items by the lines of text (a last empty line after a
// final line feed is not an item).
static void itemsSet(graphObjDef *list, itemsDef *it, const char *text)
{
  itemsFree(it);
  size_t len = strlen(text);
  if (len && text[len - 1] == '\n')
    len--;
  int count = len ? 1 : 0;
  for (size_t i = 0; i < len; i++)
    count += text[i] == '\n';
  it->block = (char *)memAlloc((int64_t)len + 1);
  it->items = (const char **)memCalloc(count + 1, sizeof(char *));
  if (!it->block || !it->items) {
    itemsFree(it);
    list->selectList.items = NULL;
    return;
  }
  memcpy(it->block, text, len);
  it->block[len] = 0;
  int k = 0;
  if (count)
    it->items[k++] = it->block;
  for (size_t i = 0; i < len; i++)
    if (it->block[i] == '\n') {
      it->block[i] = 0;
      it->items[k++] = it->block + i + 1;
    }
  it->items[k] = NULL;
  list->selectList.items = it->items;
}

static void redraw(graphObjDef *w)
{
  if (dbg.dlg.isOpen)
    graphObjDraw(w);
}

// ---- source ----

static void sourceFree(dbgSourceDef *s)
{
  if (!s)
    return;
  memFree(s->text);
  memFree(s->lines);
  memFree(s);
}

// Cuts text into lines at its line feeds (each made 0).
static int sourceSplitLines(dbgSourceDef *s)
{
  int n = 1;
  for (char *p = s->text; *p; p++)
    n += *p == '\n';
  s->lines = (dbgSourceLineDef *)memCalloc(n, sizeof(dbgSourceLineDef));
  if (!s->lines)
    return 0;
  s->lineCount = n;
  int k = 0;
  s->lines[k++].text = s->text;
  for (char *p = s->text; *p; p++)
    if (*p == '\n') {
      *p = 0;
      s->lines[k++].text = p + 1;
    }
  return 1;
}

// The file's text with CRs dropped and tabs as four blanks; NULL when the
// file cannot be read.
static dbgSourceDef *sourceLoad(const char *path)
{
  FILE *f = path && path[0] ? fopen(path, "rb") : NULL;
  if (!f)
    return NULL;
  std::string text;
  for (int c; (c = fgetc(f)) != EOF;) {
    if (c == '\r')
      continue;
    if (c == '\t')
      text += "    ";
    else
      text += (char)c;
  }
  fclose(f);
  dbgSourceDef *s = (dbgSourceDef *)memCalloc(1, sizeof(dbgSourceDef));
  if (!s)
    return NULL;
  s->text = memStrdup(text.c_str());
  s->currentLine = -1;
  if (!s->text || !sourceSplitLines(s)) {
    sourceFree(s);
    return NULL;
  }
  return s;
}

static int sourceCount() { return dbg.src ? dbg.src->lineCount : 0; }

static int sourceDraw(graphObjDef *w)
{
  dbgSourceDef *s = dbg.src;
  int32_t scroll = s ? s->scroll : 0;
  dbgViewLayoutDef l = dbgViewPaintBegin(w, sourceCount(), &scroll);
  if (s) {
    s->scroll = scroll;
    for (int i = 0; i < l.rows; i++) {
      const dbgSourceLineDef *line = &s->lines[l.first + i];
      int base = dbgViewRowBase(&l, i);
      drawString(line->text, l.x + 10, base);
      if (line->breakpoint) {
        setColor(BREAK_DOT);
        drawFillEllipse(l.x + 5, base - lineHeight / 2, 4, 4);
        setColor(GO_BLACK);
      }
    }
    int row = s->currentLine - l.first;
    if (s->currentLine >= 0 && row >= 0 && row < l.rows)
      dbgViewArrow(l.x + 1, dbgViewRowBase(&l, row) - lineHeight / 2);
  }
  dbgViewPaintEnd(w);
  return 1;
}

static void breakpointsShow();

static int sourceEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  dbgSourceDef *s = dbg.src;
  int32_t scroll = s ? s->scroll : 0;
  if (dbgViewBarEvent(w, &scroll, kind, x, y, key)) {
    if (s)
      s->scroll = scroll;
    return 1;
  }
  if (kind == ZVEV_RIGHT_UP && x <= w->left + 13 && dbg.ctx) {
    dbgViewLayoutDef l = dbgViewLayout(w, sourceCount(), scroll);
    int line = (y - w->top - 3) / lineHeight + 1 + l.first;
    scriptBreakpointAdd(dbg.ctx, line);
    breakpointsShow();
  }
  return 1;
}

// ---- line table ----

// The last line entry starting at or before pc; -1 when none.
static int entryAtOrBefore(scriptContextDef *ctx, int pc)
{
  int lo = 0, hi = ctx->lineCount - 1, found = -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (ctx->lines[mid].codeIndex <= pc) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

// The first line entry starting at or after pc; -1 when none.
static int entryAtOrAfter(scriptContextDef *ctx, int pc)
{
  int e = entryAtOrBefore(ctx, pc);
  if (e >= 0 && ctx->lines[e].codeIndex == pc) {
    while (e > 0 && ctx->lines[e - 1].codeIndex == pc)
      e--;
    return e;
  }
  return e + 1 < ctx->lineCount ? e + 1 : -1;
}

int dbgLineOfPc(scriptContextDef *ctx, int pc)
{
  if (!ctx || pc <= 0 || entryAtOrAfter(ctx, pc) < 0)
    return -1;
  int e = entryAtOrBefore(ctx, pc);
  if (e < 0)
    return -1;
  int line = ctx->lines[e].line - 1;
  return line < 0 ? 0 : line;
}

static int onBreakpoint(vmStateDef *vm)
{
  for (int i = 0; i < vm->breakpointCount; i++)
    if (vm->breakpoints[i] == vm->pc)
      return 1;
  return 0;
}

// The code a function ends with (its frame dropped, the return) carries the
// function's header line again; a step does not stop there, so stepping on
// from a function's last line returns from it.
static int isEpilogue(scriptContextDef *ctx, int e)
{
  int first = e;
  while (first > 0 && ctx->lines[first - 1].func == ctx->lines[e].func)
    first--;
  return first != e && ctx->lines[first].line == ctx->lines[e].line;
}

// Every SCRIPT_RUN_BUDGET steps of a run or step, the host's poll (the
// program's windows answer): 1 when the user stops it, or the window went,
// and the program then stands where it is.
static int pollStop(scriptContextDef *ctx, int64_t *steps)
{
  if (++*steps % SCRIPT_RUN_BUDGET)
    return 0;
  dbg.running = 1;
  if (scriptRunPoll(ctx) || (ctx == dbg.ctx && !dbg.dlg.isOpen))
    dbg.userStop = 1;
  dbg.running = 0;
  return dbg.userStop;
}

void dbgStepLine(scriptContextDef *ctx, int over)
{
  vmStateDef *vm = &ctx->vm;
  int s = entryAtOrAfter(ctx, vm->pc);
  int64_t steps = 0;
  dbg.userStop = 0;
  for (;;) {
    if (pollStop(ctx, &steps))
      return;
    if (!vmStep(vm)) {
      dbg.stopped = 1;
      return;
    }
    if (vm->pc == 0)
      return;
    if (s < 0)
      continue;  // after the last line: to the end of the call
    int e = entryAtOrBefore(ctx, vm->pc);
    if (e < 0 || ctx->lines[e].codeIndex != vm->pc)
      continue;
    if (ctx->lines[e].line != ctx->lines[s].line && (!over || ctx->lines[e].func == ctx->lines[s].func) &&
        !isEpilogue(ctx, e))
      return;
  }
}

// ---- variables ----

// The function whose code holds pc: from its entry to the next one's.
static const scriptFuncEntryDef *functionAt(scriptContextDef *ctx, int pc)
{
  const scriptFuncEntryDef *found = NULL;
  for (int i = 0; i < ctx->funcCount; i++)
    if (ctx->funcs[i].entry <= pc)
      found = &ctx->funcs[i];
  return found;
}

static void localsShow()
{
  scriptContextDef *ctx = dbg.ctx;
  vmStateDef *vm = &ctx->vm;
  const scriptFuncEntryDef *f = functionAt(ctx, vm->pc);
  if (f && vm->pc > 0 && vm->reg[VM_FP] >= vm->reg[VM_SP]) {
    std::string all;
    char buf[LOCAL_LIMIT + 1];
    dbgTextDef t;
    int64_t fp = vm->reg[VM_FP];
    for (int i = 0; i < f->paramCount; i++) {
      const scriptVarEntryDef *v = &f->params[i];
      dbgTextInit(&t, buf, LOCAL_LIMIT);
      dbgValueFormat(ctx, &t, v->name, v->type, dbgAtMemory(fp + v->offset), v->byRef);
      all += buf;
    }
    for (int i = 0; i < f->varCount; i++) {
      const scriptVarEntryDef *v = &f->vars[i];
      if (v->name && v->name[0] == '$')
        continue;
      dbgTextInit(&t, buf, LOCAL_LIMIT);
      dbgValueAtDef at = v->reg >= 0 && v->reg < VM_REG_COUNT ? dbgAtRegister(vm->reg[v->reg]) : dbgAtMemory(fp + v->offset);
      dbgValueFormat(ctx, &t, v->name, v->type, at, v->byRef);
      all += buf;
    }
    itemsSet(&dbg.localsList, &dbg.localItems, all.c_str());
  }
  redraw(&dbg.localsList);
}

static void globalsShow()
{
  scriptContextDef *ctx = dbg.ctx;
  std::string all;
  char buf[GLOBAL_LIMIT + 1];
  dbgTextDef t;
  for (int i = 0; i < ctx->globalCount; i++) {
    const scriptVarEntryDef *v = &ctx->globals[i];
    dbgTextInit(&t, buf, GLOBAL_LIMIT);
    dbgValueFormat(ctx, &t, v->name, v->type, dbgAtMemory(v->offset), v->byRef);
    all += buf;
  }
  itemsSet(&dbg.globalsList, &dbg.globalItems, all.c_str());
  redraw(&dbg.globalsList);
}

static void sourceSetCurrent()
{
  dbgSourceDef *s = dbg.src;
  if (!s)
    return;
  s->currentLine = dbgLineOfPc(dbg.ctx, dbg.ctx->vm.pc);
  if (s->currentLine >= 0)
    s->scroll = (int)((int64_t)s->currentLine * 1000 / s->lineCount);
}

static void refreshAll()
{
  localsShow();
  globalsShow();
  sourceSetCurrent();
  redraw(&dbg.source);
  // A stop by the user says where the program stands; any other end of a
  // run or step clears that.
  if (dbg.userStop)
    snprintf(dbg.statusText, sizeof dbg.statusText, "Script %s : %s at line %d", dbg.scriptName, SCRIPT_STOPPED_TEXT,
             dbg.src && dbg.src->currentLine >= 0 ? dbg.src->currentLine + 1 : 0);
  else
    dbg.statusText[0] = 0;
  redraw(&dbg.status);
}

// ---- breakpoints ----

static void breakpointsShow()
{
  scriptContextDef *ctx = dbg.ctx;
  dbgSourceDef *s = dbg.src;
  for (int i = 0; s && i < s->lineCount; i++)
    s->lines[i].breakpoint = 0;
  std::string all;
  char item[32];
  for (int i = 0; i < ctx->lineBreakCount; i++) {
    int line = ctx->lineBreaks[i].line;
    snprintf(item, sizeof item, "Line %04d\n", line);
    all += item;
    if (s && line >= 1 && line <= s->lineCount)
      s->lines[line - 1].breakpoint = 1;
  }
  itemsSet(&dbg.bpList, &dbg.bpItems, all.c_str());
  redraw(&dbg.source);
  redraw(&dbg.bpList);
}

static int breakpointAddAsk(graphObjDef *)
{
  const char *answer = inputDialog("Add Breakpoint", "Breakpoint line :", "");
  scriptBreakpointAdd(dbg.ctx, atoi(answer));
  breakpointsShow();
  return 1;
}

static int breakpointDel(graphObjDef *)
{
  goSelectListDef *l = &dbg.bpList.selectList;
  int n = dbg.ctx->lineBreakCount;
  if (n > 0 && l->selCount > 0 && l->selection) {
    int i = l->selection[0];
    if (i >= 0 && i < n)
      scriptBreakpointRemove(dbg.ctx, dbg.ctx->lineBreaks[i].line);
  }
  breakpointsShow();
  return 1;
}

static int breakpointRemoveAll(graphObjDef *)
{
  while (dbg.ctx->lineBreakCount > 0)
    if (!scriptBreakpointRemove(dbg.ctx, dbg.ctx->lineBreaks[0].line))
      break;
  breakpointsShow();
  return 1;
}

// ---- run and step ----

// A run or step is not started again from the events its own polls let in.
int dbgRun(graphObjDef *)
{
  if (!dbg.ctx || dbg.running)
    return 1;
  vmStateDef *vm = &dbg.ctx->vm;
  int64_t steps = 0;
  dbg.userStop = 0;
  while (!pollStop(dbg.ctx, &steps) && vmStep(vm) && !onBreakpoint(vm)) {
  }
  if (vm->pc != 0 && !onBreakpoint(vm) && !dbg.userStop)
    dbg.stopped = 1;
  refreshAll();
  return 1;
}

int dbgStepInto(graphObjDef *)
{
  if (dbg.ctx && !dbg.running) {
    dbgStepLine(dbg.ctx, 0);
    refreshAll();
  }
  return 1;
}

int dbgStepOver(graphObjDef *)
{
  if (dbg.ctx && !dbg.running) {
    dbgStepLine(dbg.ctx, 1);
    refreshAll();
  }
  return 1;
}

// scriptCall's run while the context is debugged: a first Run, then the
// debugger's events until the call returns.  A call the debugger no longer
// drives (its window gone, the program ending) runs to its end plainly, and
// the user can still stop it.
static void debugCall(scriptContextDef *ctx)
{
  if (ctx != dbg.ctx || !dbg.dlg.isOpen) {
    scriptRunToReturn(ctx);
    return;
  }
  dbg.stopped = 0;
  dbgRun(NULL);
  while (ctx->vm.pc != 0 && !dbg.stopped && dbg.dlg.isOpen && !platformLoopsAborted()) {
    dialogRaise(dbg.dlg.windowKey);
    modalNestingDown();
  }
  if (ctx->vm.pc != 0 && !dbg.stopped)
    scriptRunToReturn(ctx);
}

static int openCall(graphObjDef *)
{
  if (dbg.running)
    return 1;
  openFunctionCallDialog(dbg.ctx);
  localsShow();
  sourceSetCurrent();
  redraw(&dbg.source);
  return 1;
}

static int inert(graphObjDef *) { return 1; }

// ---- menu ----

static int openAssembler(graphObjDef *)
{
  if (dbg.running)
    return 1;
  openAsmWindow(dbg.ctx);
  refreshAll();
  return 1;
}

static int generateDoc(graphObjDef *)
{
  const char *path = fileSelectDialog("*.html", 1);
  if (path && path[0])
    scriptDocWrite(dbg.ctx, path);
  return 1;
}

static int closeDebugger(graphObjDef *)
{
  dialogClose(dbg.dlg.windowKey);
  return 0;
}

static int keyHook(int key)
{
  switch (key) {
  case DBG_KEY_F5: dbgRun(NULL); return 1;
  case DBG_KEY_F6: dbgStepOver(NULL); return 1;
  case DBG_KEY_F7: dbgStepInto(NULL); return 1;
  default: return 0;
  }
}

void dbgExecutionError(const char *text) { warningDialog("Execution Error", text, "Ok", NULL, NULL); }

// ---- window ----

static void windowResize(int width, int height)
{
  int third = (height - 60) / 3;
  graphObjPlace(&dbg.source, 10, 40, 2 * ((width - 30) / 3), height - 100);
  graphObjPlace(&dbg.status, 0, height - 21, width - 1, 20);
  int x = 10;
  for (graphObjDef &b : dbg.buttons) {
    b.left = x;
    b.top = height - 50;
    x += b.width + 10;
  }
  int c = dbg.source.left + dbg.source.width + 10, listW = width - c - 10;
  graphObjPlace(&dbg.bpTitle, c, 10, dbg.bpTitle.width, dbg.bpTitle.height);
  graphObjPlace(&dbg.bpList, c, 25, listW, third - 40);
  int y = dbg.bpList.top + dbg.bpList.height + 5;
  graphObjPlace(&dbg.bpAdd, c, y, 50, 20);
  graphObjPlace(&dbg.bpDel, c + 60, y, 50, 20);
  graphObjPlace(&dbg.bpRemoveAll, c + 120, y, 80, 20);
  y += 20 + 10;
  graphObjPlace(&dbg.globalsTitle, c, y, dbg.globalsTitle.width, dbg.globalsTitle.height);
  graphObjPlace(&dbg.globalsList, c, y + 15, listW, third - 15);
  y = dbg.globalsList.top + dbg.globalsList.height + 10;
  graphObjPlace(&dbg.localsTitle, c, y, dbg.localsTitle.width, dbg.localsTitle.height);
  graphObjPlace(&dbg.localsList, c, y + 15, listW, third - 15);
  if (dbg.dlg.isOpen)
    dialogRedraw(dbg.dlg.windowKey, 1);
}

static void makeList(graphObjDef *w)
{
  stdDialogWidget(w, GO_SELECT_LIST, 0, 0, 10, 10);
  w->selectList.maxSelected = 1;
}

static void buildWindow()
{
  dialogDef *d = &dbg.dlg;
  dbgDialogStart(d, keyHook, windowResize);
  dbg.statusText[0] = 0;

  stdDialogWidget(&dbg.menuBar, GO_MENU_BAR, 5, 0, DBG_WIDTH - 10, lineHeight + 9);
  dbg.menuBar.menuBar.gap = 5;
  dbgMenuStart(&dbg.fileMenu, "File", 0, 0, 0, 0);
  menuAddItem(&dbg.fileMenu, "Assembler ...", MENU_PLAIN, openAssembler);
  const char *dev = getenv("ZVDEV");
  if (dev && !strcmp(dev, "TRUE") && dbg.ctx->doc && dbg.ctx->doc[0])
    menuAddItem(&dbg.fileMenu, "Generate Documentation ...", MENU_PLAIN, generateDoc);
  menuAddItem(&dbg.fileMenu, NULL, MENU_PLAIN, NULL);
  menuAddItem(&dbg.fileMenu, "Close", MENU_PLAIN, closeDebugger);

  stdDialogWidget(&dbg.source, GO_FREE, 0, 0, 10, 10);
  dbg.source.app.drawFn = sourceDraw;
  dbg.source.app.eventFn = sourceEvent;
  static const struct {
    const char *label;
    int width;
    graphObjCallbackFn fn;
  } row[BUTTON_ROW] = {{"Next (F7)", 80, dbgStepInto}, {"Next{} (F6)", 80, dbgStepOver},
                       {"to Cursor", 80, inert},       {"Run (F5)", 80, dbgRun},
                       {"Call ...", 70, openCall}};
  for (int i = 0; i < BUTTON_ROW; i++)
    stdDialogButton(&dbg.buttons[i], row[i].label, row[i].fn, 0, 0, row[i].width, 20);
  stdDialogLabel(&dbg.bpTitle, "Breakpoints :", 0, 0);
  makeList(&dbg.bpList);
  stdDialogButton(&dbg.bpAdd, "Add", breakpointAddAsk, 0, 0, 50, 20);
  stdDialogButton(&dbg.bpDel, "Del", breakpointDel, 0, 0, 50, 20);
  stdDialogButton(&dbg.bpRemoveAll, "Remove All", breakpointRemoveAll, 0, 0, 80, 20);
  stdDialogLabel(&dbg.globalsTitle, "Global Variables :", 0, 0);
  makeList(&dbg.globalsList);
  stdDialogLabel(&dbg.localsTitle, "Local Variables :", 0, 0);
  makeList(&dbg.localsList);
  stdDialogWidget(&dbg.status, GO_CAPTION, 0, 0, 10, 10);
  dbg.status.caption.label = dbg.statusText;
  windowResize(DBG_WIDTH, DBG_HEIGHT);

  // The bar spans the window over the right column's first title: it is
  // added last, so it paints first and the title shows over it.
  graphObjDef *order[] = {&dbg.source,       &dbg.buttons[0],   &dbg.buttons[1],
                          &dbg.buttons[2],  &dbg.buttons[3],   &dbg.buttons[4],   &dbg.bpTitle,
                          &dbg.bpList,      &dbg.bpAdd,        &dbg.bpDel,        &dbg.bpRemoveAll,
                          &dbg.globalsTitle, &dbg.globalsList, &dbg.localsTitle, &dbg.localsList,
                          &dbg.status,      &dbg.menuBar};
  for (graphObjDef *w : order)
    dialogAddObj(d, w);
  menuBarAddMenu(&dbg.menuBar, &dbg.fileMenu);
}

static void freeWindow()
{
  dialogFreeObjs(&dbg.dlg);
  menuBarClear(&dbg.menuBar);
  menuClearItems(&dbg.fileMenu);
  sourceFree(dbg.src);
  dbg.src = NULL;
  for (graphObjDef *l : {&dbg.bpList, &dbg.globalsList, &dbg.localsList}) {
    selectListFreeSelection(l);
    l->selectList.items = NULL;
  }
  itemsFree(&dbg.bpItems);
  itemsFree(&dbg.globalItems);
  itemsFree(&dbg.localItems);
  dbg.statusText[0] = 0;
}

// The compile messages joined, each ending in a line feed, cut to the limit;
// *errors gets 1 when a message is not a warning.
static void joinMessages(scriptContextDef *ctx, char *out, int limit, int *errors)
{
  dbgTextDef t;
  dbgTextInit(&t, out, limit);
  *errors = 0;
  for (listDef *n = ctx->messages; n; n = n->next) {
    const char *m = (const char *)n->item;
    if (!m)
      continue;
    dbgTextAdd(&t, "%s\n", m);
    if (!strstr(m, "Warning"))
      *errors = 1;
  }
}

void openScriptDebugger(scriptContextDef *ctx, const char *sourcePath)
{
  if (!ctx || dbg.dlg.isOpen)
    return;
  static char messages[MESSAGES_LIMIT + 1];
  int errors = 0;
  joinMessages(ctx, messages, MESSAGES_LIMIT, &errors);
  if (errors) {
    warningDialog("Error", messages, "Ok", NULL, NULL);
    return;
  }
  dbg.ctx = ctx;
  const char *name = sourcePath ? sourcePath : "";
  for (const char *p = name; *p; p++)
    if (*p == '/' || *p == '\\')
      name = p + 1;
  snprintf(dbg.scriptName, sizeof dbg.scriptName, "%s", name);
  vmErrorCallback formerError = ctx->vm.errorCallback;
  scriptSetErrorCallback(ctx, dbgExecutionError);
  scriptSetDebugRun(debugCall);
  ctx->debugging = 1;

  buildWindow();
  dbg.src = sourceLoad(sourcePath);
  globalsShow();
  breakpointsShow();
  sourceSetCurrent();
  if (dialogOpen(&dbg.dlg, 1, 0, "zvScript Debug Window", DBG_WIDTH, DBG_HEIGHT)) {
    if (messages[0])
      warningDialog("Error", messages, "Ok", NULL, NULL);
    stdDialogModalLoop(&dbg.dlg);
  }

  ctx->debugging = 0;
  scriptSetErrorCallback(ctx, formerError);
  freeWindow();
  dbg.ctx = NULL;
}

int dbgWindowKey() { return dbg.dlg.isOpen ? dbg.dlg.windowKey : 0; }
dialogDef *dbgDialog() { return dbg.dlg.isOpen ? &dbg.dlg : NULL; }
dbgSourceDef *dbgSource() { return dbg.src; }

void dbgWindowReset()
{
  if (dbg.ctx)
    dbg.ctx->debugging = 0;
  freeWindow();
  memset(&dbg.dlg, 0, sizeof dbg.dlg);
  dbg.ctx = NULL;
  dbg.stopped = 0;
  dbg.running = 0;
  dbg.userStop = 0;
  dbgViewReset();
}

void scriptToolsReset()
{
  dbgWindowReset();
  asmWindowReset();
  functionCallReset();
  findDialogReset();
  scriptEditReset();
}
