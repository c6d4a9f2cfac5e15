// The assembly window.
#include "asmwin.h"

#include <stdio.h>
#include <string.h>

#include "dbgview.h"
#include "dbgwin.h"
#include "draw.h"
#include "menu.h"
#include "scrctx.h"
#include "stddlg.h"
#include "vmlist.h"
#include "zvmem.h"

// Shows a script context's machine state in one modal window and advances it an instruction at a
// time. openAsmWindow lays out the widgets, builds the listing, borrows the data memory and then
// blocks in the modal loop; the cleanup follows when that loop ends. The Next button, F7 and F10
// in the listing all lead to asmStep, which runs the machine, moves the current line, rewrites the
// register texts and redraws. These functions share the single static asmw, so only one window can
// be open at a time.
enum { ASM_WIDTH = 805, ASM_HEIGHT = 560, REG_ROWS = VM_REG_COUNT + 1, ASM_BUTTONS = 3 };

// ctx and mem.data are borrowed from the caller's context, while list is owned here and released
// by freeWindow. ctx is cleared when the window is done, which turns asmStep into a no-op.
static struct {
  dialogDef dlg;
  graphObjDef fileMenu, listing, group, memory;
  graphObjDef regLabels[REG_ROWS], regInputs[REG_ROWS];
  char regTexts[REG_ROWS][8];
  graphObjDef buttons[ASM_BUTTONS];
  scriptContextDef *ctx;
  asmListingDef *list;
  asmMemoryViewDef mem;
} asmw;

// ---- listing ----

asmListingDef *asmListingBuild(scriptContextDef *ctx)
{
  asmListingDef *l = (asmListingDef *)memCalloc(1, sizeof(asmListingDef));
  if (!l)
    return NULL;
  const vmStateDef *vm = &ctx->vm;
  // First pass counts the lines, the second stores them.
  for (int pass = 0; pass < 2; pass++) {
    int n = 0, words = 1;
    for (int at = 0; at < vm->codeWords; at += words) {
      const char *text = vmInstrText(vm, at, &words);
      if (pass) {
        char line[512];
        snprintf(line, sizeof line, "0x%08x   %s", at, text);
        l->lines[n].codeIndex = at;
        l->lines[n].text = memStrdup(line);
      }
      n++;
      // The test follows the count, so the END word, or an instruction reported with fewer than
      // one word, is still listed as the last line. A length of 0 would otherwise keep the loop at
      // the same word forever.
      if ((uint32_t)vm->code[at] == 0x00FF0000u || words < 1)
        break;
    }
    if (!pass) {
      // At least one element is requested, so an empty code area still gives a valid listing, with
      // lineCount 0.
      l->lines = (asmLineDef *)memCalloc(n > 0 ? n : 1, sizeof(asmLineDef));
      if (!l->lines) {
        memFree(l);
        return NULL;
      }
      l->lineCount = n;
    }
  }
  return l;
}

void asmListingFree(asmListingDef *l)
{
  if (!l)
    return;
  for (int i = 0; i < l->lineCount; i++)
    memFree(l->lines[i].text);
  memFree(l->lines);
  memFree(l);
}

int asmLineAtOrAfter(const asmListingDef *l, int pc)
{
  // Lines lie in ascending code order, so the first hit is the nearest. With lines at words 0, 2
  // and 5, pc 3 gives index 2, and pc 9 also gives 2, the last line. An empty listing gives -1.
  for (int i = 0; i < l->lineCount; i++)
    if (l->lines[i].codeIndex >= pc)
      return i;
  return l->lineCount - 1;
}

// Makes line current, scrolling it to the middle when not all lines fit.
static void listingSetCurrent(int line)
{
  asmListingDef *l = asmw.list;
  if (!l || l->lineCount < 1)
    return;
  line = line < 0 ? 0 : line >= l->lineCount ? l->lineCount - 1 : line;
  l->current = line;
  int n = (asmw.listing.height - 6) / lineHeight;
  if (n > l->lineCount)
    n = l->lineCount;
  if (n >= l->lineCount)
    return;
  int scroll = (int)((int64_t)(line - n / 2) * 1000 / (l->lineCount - n));
  l->scroll = scroll < 0 ? 0 : scroll > 1000 ? 1000 : scroll;
}

static int listingDraw(graphObjDef *w)
{
  asmListingDef *l = asmw.list;
  int32_t scroll = l ? l->scroll : 0;
  dbgViewLayoutDef lay = dbgViewPaintBegin(w, l ? l->lineCount : 0, &scroll);
  if (l) {
    // The layout call received the scroll by address, so the value it leaves is kept for the next
    // paint and event.
    l->scroll = scroll;
    for (int i = 0; i < lay.rows; i++)
      drawString(l->lines[lay.first + i].text, lay.x + 10, dbgViewRowBase(&lay, i));
    int row = l->current - lay.first;
    if (l->lineCount > 0 && row >= 0 && row < lay.rows)
      dbgViewArrow(lay.x + 1, dbgViewRowBase(&lay, row) - lineHeight / 2);
  }
  dbgViewPaintEnd(w);
  return 1;
}

static int listingEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  if (!asmw.list)
    return 1;
  int32_t scroll = asmw.list->scroll;
  // The scroll bar is offered the event first, and the stored scroll changes only when it takes
  // it.
  if (dbgViewBarEvent(w, &scroll, kind, x, y, key)) {
    asmw.list->scroll = scroll;
    return 1;
  }
  if (kind == ZVEV_KEY && key == DBG_KEY_F10)
    asmStep(w);
  return 1;
}

// ---- memory ----

void asmMemoryRow(const asmMemoryViewDef *m, int i, char *out, int size)
{
  // An index outside the data, or a view without data, prints a row with the value 0. Word 2
  // holding 5 begins with "0x0002   0x0005 000005".
  int32_t w = m->data && i >= 0 && i < m->wordCount ? m->data[i] : 0;
  snprintf(out, (size_t)size, "0x%04x   0x%04x %06d %g", i, w, w, (double)vmFloatFromWord(w));
}

static int memoryDraw(graphObjDef *w)
{
  int32_t scroll = asmw.mem.scroll;
  dbgViewLayoutDef lay = dbgViewPaintBegin(w, asmw.mem.wordCount, &scroll);
  asmw.mem.scroll = scroll;
  char row[96];
  for (int i = 0; i < lay.rows; i++) {
    asmMemoryRow(&asmw.mem, lay.first + i, row, sizeof row);
    drawString(row, lay.x + 10, dbgViewRowBase(&lay, i));
  }
  dbgViewPaintEnd(w);
  return 1;
}

static int memoryEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  int32_t scroll = asmw.mem.scroll;
  if (dbgViewBarEvent(w, &scroll, kind, x, y, key))
    asmw.mem.scroll = scroll;
  return 1;
}

// ---- registers, step, keys ----

static void registersShow()
{
  const vmStateDef *vm = &asmw.ctx->vm;
  for (int i = 0; i < VM_REG_COUNT; i++)
    snprintf(asmw.regInputs[i].input.text, GO_INPUT_CHARS, "0x%04x", vm->reg[i]);
  snprintf(asmw.regInputs[VM_REG_COUNT].input.text, GO_INPUT_CHARS, "%s", vm->flag ? "TRUE" : "FALSE");
}

int asmStep(graphObjDef *)
{
  if (!asmw.ctx)
    return 1;
  // The machine must step first, since the current line and the register texts are both taken from
  // its new state.
  vmStep(&asmw.ctx->vm);
  if (asmw.list)
    listingSetCurrent(asmLineAtOrAfter(asmw.list, asmw.ctx->vm.pc));
  registersShow();
  if (asmw.dlg.isOpen)
    dialogRedraw(asmw.dlg.windowKey, 1);
  return 1;
}

int asmKeyHook(int key)
{
  switch (key) {
  case DBG_KEY_F7: asmStep(NULL); return 1;
  case DBG_KEY_F5:
  case DBG_KEY_F6: return 1;
  default: return 0;
  }
}

static int inert(graphObjDef *) { return 1; }

static int closeAsm(graphObjDef *)
{
  dialogClose(asmw.dlg.windowKey);
  return 0;
}

// ---- window ----

static void windowResize(int width, int height)
{
  asmw.listing.height = height - 80;
  for (graphObjDef &b : asmw.buttons)
    b.top = height - 30;
  // Each left edge builds on the one before, so the order matters. At the opening size of 805 x
  // 560 the sums repeat the positions in buildWindow: the group at 5 + 450 + 10 = 465, the memory
  // view at 465 + 130 + 10 = 605 with width 190.
  asmw.group.left = asmw.listing.left + asmw.listing.width + 10;
  asmw.memory.left = asmw.group.left + asmw.group.width + 10;
  asmw.memory.width = width - asmw.memory.left - 10;
  asmw.memory.height = height - asmw.memory.top - 10;
  if (asmw.dlg.isOpen)
    dialogRedraw(asmw.dlg.windowKey, 1);
}

static void buildWindow()
{
  dialogDef *d = &asmw.dlg;
  dbgDialogStart(d, asmKeyHook, windowResize);
  dbgMenuStart(&asmw.fileMenu, "File", 5, 5, 80, 20);
  menuAddItem(&asmw.fileMenu, "Close", MENU_PLAIN, closeAsm);
  stdDialogWidget(&asmw.listing, GO_FREE, 5, 30, 450, 480);
  asmw.listing.app.drawFn = listingDraw;
  asmw.listing.app.eventFn = listingEvent;
  stdDialogWidget(&asmw.group, GO_FRAME, 465, 30, 130, 445);
  asmw.group.frame.title = "Registers";
  for (int i = 0; i < REG_ROWS; i++) {
    if (i < VM_REG_COUNT)
      snprintf(asmw.regTexts[i], sizeof asmw.regTexts[i], "R%x :", i);
    else
      snprintf(asmw.regTexts[i], sizeof asmw.regTexts[i], "Flg:");
    stdDialogLabel(&asmw.regLabels[i], asmw.regTexts[i], 470, 52 + 25 * i);
    stdDialogWidget(&asmw.regInputs[i], GO_INPUT, 505, 50 + 25 * i, 70, 20);
    asmw.regInputs[i].input.editable = 1;
  }
  stdDialogWidget(&asmw.memory, GO_FREE, 605, 30, 190, 520);
  asmw.memory.app.drawFn = memoryDraw;
  asmw.memory.app.eventFn = memoryEvent;
  stdDialogButton(&asmw.buttons[0], "Next (F7)", asmStep, 5, 530, 80, 20);
  stdDialogButton(&asmw.buttons[1], "Jump (F6)", inert, 90, 530, 80, 20);
  stdDialogButton(&asmw.buttons[2], "Run (F5)", inert, 175, 530, 80, 20);

  dialogAddObj(d, &asmw.fileMenu);
  dialogAddObj(d, &asmw.listing);
  dialogAddObj(d, &asmw.group);
  for (int i = 0; i < REG_ROWS; i++) {
    dialogAddObj(d, &asmw.regLabels[i]);
    dialogAddObj(d, &asmw.regInputs[i]);
  }
  dialogAddObj(d, &asmw.memory);
  for (graphObjDef &b : asmw.buttons)
    dialogAddObj(d, &b);
}

static void freeWindow()
{
  dialogFreeObjs(&asmw.dlg);
  menuClearItems(&asmw.fileMenu);
  asmListingFree(asmw.list);
  // The cleared pointer keeps a later call, such as the one from asmWindowReset, from freeing the
  // listing twice.
  asmw.list = NULL;
  memset(&asmw.mem, 0, sizeof asmw.mem);
}

void openAsmWindow(scriptContextDef *ctx)
{
  if (!ctx || asmw.dlg.isOpen)
    return;
  asmw.ctx = ctx;
  scriptSetErrorCallback(ctx, dbgExecutionError);
  // The widgets must be laid out before listingSetCurrent runs, because it works out the visible
  // rows from the listing's height.
  buildWindow();
  asmw.list = asmListingBuild(ctx);
  asmw.mem.wordCount = ctx->vm.dataWords;
  asmw.mem.data = ctx->vm.data;
  registersShow();
  if (asmw.list)
    listingSetCurrent(asmLineAtOrAfter(asmw.list, ctx->vm.pc));
  if (dialogOpen(&asmw.dlg, 1, 0, "ASM", ASM_WIDTH, ASM_HEIGHT))
    stdDialogModalLoop(&asmw.dlg);
  freeWindow();
  asmw.ctx = NULL;
}

dialogDef *asmDialog() { return asmw.dlg.isOpen ? &asmw.dlg : NULL; }
asmListingDef *asmListing() { return asmw.list; }

void asmWindowReset()
{
  freeWindow();
  memset(&asmw.dlg, 0, sizeof asmw.dlg);
  asmw.ctx = NULL;
}
