// The script tools: the debugger, the assembly window, the function call
// dialog, the find and replace dialogs and the source editor, each driven
// headlessly through its modal loop by idle steps.
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "asmwin.h"
#include "callfn.h"
#include "dbgvalue.h"
#include "dbgwin.h"
#include "finddlg.h"
#include "frontkit.h"
#include "zvgkit.h"
#include "menu.h"
#include "scredit.h"
#include "scriptkit.h"
#include "selist.h"
#include "tecmd.h"
#include "testkit.h"
#include "timer.h"
#include "tkreset.h"
#include "uikit.h"
#include "vmlist.h"
#include "zvmem.h"
#include "zvscomp.h"
#include "zvssym.h"

namespace {

typedef std::vector<std::function<void()>> stepsDef;

class ScriptToolsTest : public zvgTest {
 protected:
  void TearDown() override
  {
    scriptToolsReset();
    zvgTest::TearDown();
  }
};

// A script compiled with its line table, from a file of its own.
struct compiledScript {
  scriptContextDef *ctx;
  std::string path;
  explicit compiledScript(const std::string &source)
  {
    path = testTempDir("scrtools") + "/debugged.zvs";
    testWriteFile(path, source);
    ctx = scriptContextNew(1);
    compileTraceEnable(0);
    EXPECT_TRUE(scriptCompile(path.c_str(), ctx, NULL));
    compileTraceEnable(1);
    scriptSetErrorCallback(ctx, scriptCollectError);
    for (listDef *n = ctx->messages; n; n = n->next)
      if (!strncmp((const char *)n->item, "Error", 5))
        ADD_FAILURE() << (const char *)n->item;

  }
  ~compiledScript() { scriptContextFree(ctx); }
  const scriptVarEntryDef *global(const char *name)
  {
    for (int i = 0; i < ctx->globalCount; i++)
      if (!strcmp(ctx->globals[i].name, name))
        return &ctx->globals[i];
    ADD_FAILURE() << "no global " << name;
    return NULL;
  }
  int32_t &word(const char *name) { return ctx->vm.data[global(name)->offset]; }
  void call(const char *name)
  {
    scriptCall(ctx, scriptFunctionEntry(ctx, name));
  }
  // The text the debugger shows for a global holding words.
  std::string show(const char *name, std::vector<int32_t> words, int limit = 4096)
  {
    const scriptVarEntryDef *g = global(name);
    for (size_t i = 0; i < words.size(); i++)
      ctx->vm.data[g->offset + i] = words[i];
    std::vector<char> buf(limit + 1);
    dbgTextDef t;
    dbgTextInit(&t, buf.data(), limit);
    dbgValueFormat(ctx, &t, g->name, g->type, dbgAtMemory(g->offset), g->byRef);
    return buf.data();
  }
};

// Lines 1-14: a breakpoint goes on line 7, inside add.
const char *debugged = "typedef S struct { int a; int b; };\n"          // 1
                       "typedef E enum = { X, Y, Z };\n"                // 2
                       "vardef char c; vardef S s; vardef E e; vardef int n; vardef bool f;\n"  // 3
                       "funcdef int add(int a, float b)\n"              // 4
                       "{\n"                                            // 5
                       "  vardef int r;\n"                              // 6
                       "  r = a + 1;\n"                                 // 7
                       "  return r;\n"                                  // 8
                       "}\n"                                            // 9
                       "funcdef void main(void)\n"                      // 10
                       "{\n"                                            // 11
                       "  n = add(3, 1.5);\n"                           // 12
                       "  c = 'A';\n"                                   // 13
                       "}\n"                                            // 14
                       "funcdef void flags(bool x, char k) { f = x; c = k; }\n"  // 15
                       "funcdef void none(void) { n = 5; }\n"           // 16
                       "funcdef void named(int aParameterWhoseNameIsLongerThanSixtyFourCharactersAndThenSome) { }\n"
                       "funcdef int boom(int d) { return 10 / d; }\n";

int topKey() { return stddlgTop() ? stddlgTop()->windowKey : 0; }

// Opens the menu by a click on its title; then a move onto the item whose
// label starts with prefix and a click there, dispatched by the running loop
// (the item may end it).
void pickMenu(graphObjDef *menu, const char *prefix)
{
  int index = -1;
  for (int i = 0; i < menu->menu.count; i++)
    if (menu->menu.items[i].label && !strncmp(menu->menu.items[i].label, prefix, strlen(prefix)))
      index = i;
  ASSERT_GE(index, 0) << prefix;
  int key = uikitKeyOf(menu), x, y;
  uikitObjCentre(menu, &x, &y);
  // A menu of a bar stays open after a click on its title; a menu on its
  // own is held open by the button down to the item.
  int inBar = menu->parent != NULL;
  harnessMouseDown(key, x, y);
  if (inBar)
    harnessMouseUp(key, x, y);
  harnessDrain();
  ASSERT_TRUE(menu->menu.isOpen) << prefix;
  int dx, dy, dw, dh;
  menuDropRect(menu, &dx, &dy, &dw, &dh);
  int ix = dx + 20, iy = dy + 3 + index * lineHeight + lineHeight / 2;
  harnessMouseMove(key, ix, iy);
  if (inBar)
    harnessMouseDown(key, ix, iy);
  harnessMouseUp(key, ix, iy);
}

// Runs fn from the event loop (a timer), not from an idle step: the loops
// fn starts then get the idle steps that follow.
std::function<void()> soonFn;
void soon(std::function<void()> fn)
{
  soonFn = fn;
  static int id;
  id = timerAdd(1, [](void *) {
    timerRemove(id);
    std::function<void()> f = soonFn;
    soonFn = nullptr;
    f();
  }, NULL);
  harnessAdvance(2);
}

graphObjDef *menuTitled(dialogDef *d, const char *title)
{
  for (listDef *n = d->objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    if (w->type == GO_MENU && w->menu.title && !strcmp(w->menu.title, title))
      return w;
    if (w->type == GO_MENU_BAR)
      for (listDef *m = w->menuBar.menus; m; m = m->next) {
        graphObjDef *menu = (graphObjDef *)m->item;
        if (!strcmp(menu->menu.title, title))
          return menu;
      }
  }
  return NULL;
}

std::vector<std::string> items(const graphObjDef *list)
{
  std::vector<std::string> out;
  for (const char **p = list->selectList.items; p && *p; p++)
    out.push_back(*p);
  return out;
}

bool holds(const std::vector<std::string> &v, const std::string &s)
{
  for (const std::string &x : v)
    if (x == s)
      return true;
  return false;
}

// The compile's warnings are shown once the debugger is open.
void warningsShown()
{
  EXPECT_EQ("Error", std::string(headlessWindowTitle(topKey())));
  EXPECT_EQ(0u, stddlgText().find("Warning(0) : b is not used in the function add\n"));
  stddlgClickButton("Ok");
}

// The debugger's lists: breakpoints, globals, locals.
graphObjDef *dbgList(int n) { return stddlgNth(dbgDialog(), GO_SELECT_LIST, n); }

TEST_F(ScriptToolsTest, ValuesAreShownByTheirType)
{
  compiledScript s(debugged);
  struct {
    const char *name;
    std::vector<int32_t> words;
    const char *text;
  } cases[] = {
      {"c", {10}, "c = (0x0a)\n"},
      {"c", {65}, "c = 'A' (0x41)\n"},
      {"c", {200}, "c = (0xffffffc8)\n"},
      {"s", {1, 2}, "s\n  a = 1 (0x0001)\n  b = 2 (0x0002)\n"},
      {"e", {7}, "e = WRONG VALUE\n"},
      {"e", {1}, "e = Y\n"},
      {"n", {-1}, "n = -1 (0xffffffff)\n"},
      {"f", {1}, "f = TRUE\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.text, s.show(c.name, c.words)) << c.name;
  // A text past its limit is cut, never written past the buffer.
  EXPECT_EQ("s\n  a = 1", s.show("s", {1, 2}, 9));
  // A by-reference word outside the data memory is undefined.
  char buf[64];
  dbgTextDef t;
  dbgTextInit(&t, buf, 63);
  dbgValueFormat(s.ctx, &t, "r", s.global("n")->type, dbgAtRegister(s.ctx->vm.dataWords + 5), 1);
  EXPECT_STREQ("r = undef\n", buf);
}

TEST_F(ScriptToolsTest, TheDebuggerSetsABreakpointStopsThereAndSteps)
{
  compiledScript s(debugged);
  int stepsDone = 0;
  stepsDef steps = {
      warningsShown,
      [&] {
        dialogDef *d = dbgDialog();
        ASSERT_TRUE(d);
        graphObjDef *source = stddlgNth(d, GO_FREE, 0);
        EXPECT_EQ(10, source->left);
        EXPECT_EQ(40, source->top);
        EXPECT_EQ(500, source->width);
        EXPECT_EQ(330, source->height);
        for (int i = 0; i < 3; i++) {
          EXPECT_EQ(520, dbgList(i)->left);
          EXPECT_EQ(250, dbgList(i)->width);
        }
        EXPECT_TRUE(holds(items(dbgList(1)), "n = 0 (0x0000)"));
        uikitClickObj(stddlgFind(d, GO_BUTTON, "Add"));
      },
      [&] {
        harnessType(topKey(), "7");
        stddlgClickButton("Ok");
      },
      [&] {
        EXPECT_EQ(std::vector<std::string>{"Line 0007"}, items(dbgList(0)));
        dbgSourceDef *src = dbgSource();
        ASSERT_TRUE(src);
        for (int i = 0; i < src->lineCount; i++)
          EXPECT_EQ(i == 6, src->lines[i].breakpoint) << i;
        // The dot sits left of the seventh row (text area from (13, 43)).
        EXPECT_EQ(0x00CC00u, uikitPixel(dbgWindowKey(), 18, 43 + 6 * lineHeight + lineHeight / 2));
        // A right click left of line 8 adds its breakpoint; "Del" removes
        // the selected entry again.
        graphObjDef *source = stddlgNth(dbgDialog(), GO_FREE, 0);
        harnessClick(dbgWindowKey(), source->left + 5, 43 + 7 * lineHeight + 4, RAW_BUTTON_RIGHT);
        harnessDrain();
        EXPECT_EQ((std::vector<std::string>{"Line 0007", "Line 0008"}), items(dbgList(0)));
        selectListAdd(dbgList(0), 1);
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Del"));
        harnessDrain();
        EXPECT_EQ(std::vector<std::string>{"Line 0007"}, items(dbgList(0)));
        EXPECT_EQ(0, dbgSource()->lines[7].breakpoint);
        // A call of the debugged script runs through the debugger.
        soon([&] {
          s.call("main");
          EXPECT_EQ(65, s.word("c"));
          EXPECT_EQ(4, s.word("n"));
          EXPECT_EQ(-1, dbgSource()->currentLine);
          stepsDone++;
          pickMenu(menuTitled(dbgDialog(), "File"), "Close");
        });
      },
      [&] {
        EXPECT_EQ(6, dbgSource()->currentLine);
        std::vector<std::string> locals = items(dbgList(2));
        EXPECT_TRUE(holds(locals, "a = 3 (0x0003)"));
        EXPECT_TRUE(holds(locals, "b = 1.5"));
        // Stopped on the breakpoint: its dot and the arrow on line 7.
        uikitExpectGolden(dbgWindowKey(), "debugger.ppm", 0, 0, 0, 0, "scrtools");
        harnessKey(dbgWindowKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(7, dbgSource()->currentLine);
        EXPECT_TRUE(holds(items(dbgList(2)), "r = 4 (0x0004)"));
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Next (F7)"));
      },
      [&] {
        // Back in main, past the line that called.
        EXPECT_EQ(12, dbgSource()->currentLine);
        EXPECT_TRUE(holds(items(dbgList(1)), "n = 4 (0x0004)"));
        harnessKey(dbgWindowKey(), ZVK_F1 + 4);
      },
  };
  uikitIdleSteps(steps);
  openScriptDebugger(s.ctx, s.path.c_str());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(1, stepsDone);
  EXPECT_EQ(NULL, dbgDialog());
  // Out of debug mode: the breakpoint no longer stops a call.
  EXPECT_EQ(0, s.ctx->debugging);
  s.word("n") = 0;
  s.call("main");
  EXPECT_EQ(4, s.word("n"));
  EXPECT_EQ(0, s.ctx->vm.pc);
}

TEST_F(ScriptToolsTest, TheCallDialogPushesTheArgumentsLastFirstAndStepsEndTheCall)
{
  compiledScript s(debugged);
  int32_t top = s.ctx->vm.dataWords - 1;
  auto chooseFunction = [](const char *name) {
    graphObjDef *combo = stddlgNth(functionCallDialog(), GO_COMBO, 0);
    for (int i = 0; combo->combo.items[i]; i++)
      if (!strcmp(combo->combo.items[i], name))
        combo->combo.selected = i;
    combo->combo.callback(combo);
  };
  auto input = [](int i) { return stddlgNth(functionCallDialog(), GO_INPUT, i); };
  stepsDef steps = {
      warningsShown,
      [&] { uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Call ...")); },
      [&] {
        // A function without parameters: eight unused rows.
        chooseFunction("none");
        for (int i = 0; i < CALL_ROWS; i++) {
          EXPECT_STREQ("Unused", input(i)->input.text);
          EXPECT_EQ(0, input(i)->input.editable);
          EXPECT_STREQ("-", stddlgNth(functionCallDialog(), GO_PROMPT, i + 1)->prompt.label);
        }
        // A label past its 63 characters is cut.
        chooseFunction("named");
        EXPECT_EQ(std::string("aParameterWhoseNameIsLongerThanSixtyFourCharactersAndThenSome (int) :").substr(0, 63),
                  stddlgNth(functionCallDialog(), GO_PROMPT, 1)->prompt.label);
        chooseFunction("add");
        EXPECT_STREQ("a (int) :", stddlgNth(functionCallDialog(), GO_PROMPT, 1)->prompt.label);
        uikitExpectGolden(topKey(), "call.ppm", 0, 0, 0, 0, "scrtools");
        uikitClickObj(input(0));
        harnessType(topKey(), "12");
        uikitClickObj(input(1));
        harnessType(topKey(), "2.5");
        harnessKey(topKey(), ZVK_RETURN);
      },
      [&] {
        EXPECT_EQ(NULL, functionCallDialog());
        EXPECT_EQ(scriptFunctionEntry(s.ctx, "add"), s.ctx->vm.pc);
        EXPECT_EQ(vmWordFromFloat(2.5f), s.ctx->vm.data[top]);
        EXPECT_EQ(12, s.ctx->vm.data[top - 1]);
        EXPECT_EQ(0, s.ctx->vm.data[top - 2]);
        harnessKey(dbgWindowKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(6, dbgSource()->currentLine);
        std::vector<std::string> locals = items(dbgList(2));
        EXPECT_TRUE(holds(locals, "a = 12 (0x000c)"));
        EXPECT_TRUE(holds(locals, "b = 2.5"));
        harnessKey(dbgWindowKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(7, dbgSource()->currentLine);
        harnessKey(dbgWindowKey(), ZVK_F1 + 6);
      },
      [&] {
        // The last line's step returns from the call: word 0, no arrow.
        EXPECT_EQ(0, s.ctx->vm.pc);
        EXPECT_EQ(-1, dbgSource()->currentLine);
        EXPECT_EQ(13, s.ctx->vm.reg[0]);
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Call ..."));
      },
      [&] {
        // A bool is 0 only for "FALSE".
        chooseFunction("flags");
        uikitClickObj(input(0));
        harnessType(topKey(), "false");
        uikitClickObj(input(1));
        harnessType(topKey(), "xyz");
        stddlgClickButton("Call");
      },
      [&] {
        EXPECT_EQ('x', s.ctx->vm.data[top]);
        EXPECT_EQ(1, s.ctx->vm.data[top - 1]);
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Call ..."));
      },
      [&] {
        chooseFunction("flags");
        uikitClickObj(input(0));
        harnessType(topKey(), "FALSE");
        uikitClickObj(input(1));
        harnessType(topKey(), "k");
        stddlgClickButton("Call");
      },
      [&] {
        EXPECT_EQ(0, s.ctx->vm.data[top - 1]);
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Run (F5)"));
      },
      [&] {
        EXPECT_EQ(0, s.word("f"));
        EXPECT_EQ('k', s.word("c"));
        pickMenu(menuTitled(dbgDialog(), "File"), "Close");
      },
  };
  uikitIdleSteps(steps);
  openScriptDebugger(s.ctx, s.path.c_str());
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(ScriptToolsTest, TheDebuggerReportsRunTimeErrorsAndOffersTheDocumentationToDevelopers)
{
  compiledScript s(debugged);
  memFree(s.ctx->doc);
  s.ctx->doc = memStrdup("<B>doc</B>");
  setenv("ZVDEV", "TRUE", 1);
  std::string error;
  bool offered = false;
  uikitIdleSteps({warningsShown,
                  [&] {
                    // A resize lays the window out again.
                    harnessUserResize(dbgWindowKey(), 930, 490);
                    harnessDrain();
                    graphObjDef *source = stddlgNth(dbgDialog(), GO_FREE, 0);
                    EXPECT_EQ(600, source->width);
                    EXPECT_EQ(390, source->height);
                    EXPECT_EQ(620, dbgList(2)->left);
                    EXPECT_EQ(300, dbgList(2)->width);
                    graphObjDef *file = menuTitled(dbgDialog(), "File");
                    for (int i = 0; i < file->menu.count; i++)
                      offered |= file->menu.items[i].label &&
                                 !strcmp(file->menu.items[i].label, "Generate Documentation ...");
                    soon([&] {
                      scriptPushInt(s.ctx, 0);
                      s.call("boom");
                      scriptDropArgs(s.ctx, 1);
                      pickMenu(menuTitled(dbgDialog(), "File"), "Close");
                    });
                  },
                  [&] {
                    error = std::string(headlessWindowTitle(topKey())) + ": " + stddlgText();
                    stddlgClickButton("Ok");
                  }});
  openScriptDebugger(s.ctx, s.path.c_str());
  unsetenv("ZVDEV");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_TRUE(offered);
  EXPECT_EQ("Execution Error: Division by 0", error);
  // The context's own error callback is back.
  EXPECT_EQ(scriptCollectError, s.ctx->vm.errorCallback);
}

TEST_F(ScriptToolsTest, ACallDialogWithoutFunctionsCannotCall)
{
  scriptContextDef *ctx = scriptContextNew(1);
  stepsDef steps = {[&] {
    dialogDef *d = functionCallDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(1, stddlgFind(d, GO_BUTTON, "Call")->button.disabled);
    harnessKey(topKey(), ZVK_RETURN);
    stddlgClickButton("Cancel");
  }};
  uikitIdleSteps(steps);
  int32_t pc = ctx->vm.pc;
  openFunctionCallDialog(ctx);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(pc, ctx->vm.pc);
  scriptContextFree(ctx);
}

TEST_F(ScriptToolsTest, TheAssemblyWindowListsStepsAndShowsMemory)
{
  // A code area without an END word: every instruction to its end.
  scriptContextDef *ctx = scriptContextNew(0);
  vmFree(&ctx->vm);
  vmInit(&ctx->vm, 5 * 4, 64 * 4);
  int32_t *code = ctx->vm.code;
  code[0] = vmInstr(VM_HALT);
  code[1] = vmInstr(VM_NOP);
  code[2] = vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1);
  code[3] = 7;
  code[4] = vmInstr(VM_RET);
  asmListingDef *l = asmListingBuild(ctx);
  ASSERT_TRUE(l);
  ASSERT_EQ(4, l->lineCount);
  EXPECT_EQ(4, l->lines[3].codeIndex);
  EXPECT_EQ(0, strncmp(l->lines[2].text, "0x00000002   ", 13)) << l->lines[2].text;
  asmListingFree(l);

  ctx->vm.data[3] = vmWordFromFloat(1.0f);
  asmMemoryViewDef mem = {ctx->vm.dataWords, ctx->vm.data, 0};
  char row[96];
  asmMemoryRow(&mem, 3, row, sizeof row);
  EXPECT_STREQ("0x0003   0x3f800000 1065353216 1", row);

  // pc 0 makes the first line current; the return to word 0 again.
  scriptPushInt(ctx, 0);
  stepsDef steps = {
      [&] {
        EXPECT_EQ(0, asmListing()->current);
        uikitExpectGolden(topKey(), "asm.ppm", 0, 0, 0, 0, "scrtools");
        ctx->vm.pc = 1;
        uikitClickObj(stddlgFind(asmDialog(), GO_BUTTON, "Next (F7)"));
      },
      [&] {
        EXPECT_EQ(2, asmListing()->current);
        // F5 and F6 are swallowed.
        harnessKey(topKey(), ZVK_F1 + 4);
        harnessKey(topKey(), ZVK_F1 + 5);
        harnessKey(topKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(3, asmListing()->current);
        EXPECT_EQ(4, ctx->vm.pc);
        EXPECT_STREQ("0x0007", stddlgNth(asmDialog(), GO_INPUT, 1)->input.text);
        harnessKey(topKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(0, ctx->vm.pc);
        EXPECT_EQ(0, asmListing()->current);
        // A resize: the listing grows in height, the buttons follow the
        // bottom, the memory view takes the rest.
        harnessUserResize(topKey(), 905, 660);
        harnessDrain();
        EXPECT_EQ(580, stddlgNth(asmDialog(), GO_FREE, 0)->height);
        EXPECT_EQ(630, stddlgFind(asmDialog(), GO_BUTTON, "Run (F5)")->top);
        graphObjDef *memory = stddlgNth(asmDialog(), GO_FREE, 1);
        EXPECT_EQ(605, memory->left);
        EXPECT_EQ(290, memory->width);
        EXPECT_EQ(620, memory->height);
        pickMenu(menuTitled(asmDialog(), "File"), "Close");
      },
  };
  uikitIdleSteps(steps);
  openAsmWindow(ctx);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(NULL, asmDialog());

  // A step from past the last line entry (this code has none) runs to the
  // end of the call and shows no line.
  scriptPushInt(ctx, 0);
  ctx->vm.pc = 1;
  dbgStepLine(ctx, 0);
  EXPECT_EQ(0, ctx->vm.pc);
  EXPECT_EQ(7, ctx->vm.reg[1]);
  EXPECT_EQ(-1, dbgLineOfPc(ctx, ctx->vm.pc));
  scriptContextFree(ctx);
}

TEST_F(ScriptToolsTest, FindAndReplaceDialogsCancelEmptyAndStartEmpty)
{
  int area = 1;
  graphObjDef *combo = NULL;
  uikitIdleSteps({[&] {
    dialogDef *d = findDialogOpen();
    ASSERT_TRUE(d);
    EXPECT_EQ(0, stddlgNth(d, GO_COMBO, 0)->combo.selected);
    harnessType(topKey(), "abc");
    combo = stddlgNth(d, GO_COMBO, 0);
    combo->combo.selected = 1;
    stddlgClickButton("Cancel");
  }});
  EXPECT_EQ(NULL, findDialog(NULL, &area));
  EXPECT_EQ(2, area);
  uikitIdleSteps({[&] {
    EXPECT_STREQ("", stddlgNth(findDialogOpen(), GO_INPUT, 0)->input.text);
    harnessType(topKey(), "abc");
    stddlgClickButton("Ok");
  }});
  EXPECT_STREQ("abc", findDialog(NULL, &area));
  EXPECT_EQ(1, area);

  const char *pattern = "x", *replacement = "y";
  // Cancel; then an empty replacement; then both texts (Tab moves to the
  // replacement, whose Enter acts as Ok), from inputs empty at each opening.
  uikitIdleSteps({[&] {
                    harnessType(topKey(), "abc");
                    harnessKey(topKey(), ZVK_TAB);
                    harnessType(topKey(), "def");
                    stddlgNth(findDialogOpen(), GO_COMBO, 0)->combo.selected = 2;
                    stddlgClickButton("Cancel");
                  },
                  [&] {
                    harnessType(topKey(), "abc");
                    stddlgClickButton("Ok");
                  },
                  [&] {
                    dialogDef *d = findDialogOpen();
                    EXPECT_STREQ("", stddlgNth(d, GO_INPUT, 0)->input.text);
                    EXPECT_STREQ("", stddlgNth(d, GO_INPUT, 1)->input.text);
                    harnessType(topKey(), "abc");
                    harnessKey(topKey(), ZVK_TAB);
                    harnessType(topKey(), "def");
                    harnessKey(topKey(), ZVK_RETURN);
                  }});
  replaceDialog(NULL, &area, &pattern, &replacement);
  EXPECT_EQ(NULL, pattern);
  EXPECT_EQ(3, area);
  replaceDialog(NULL, &area, &pattern, &replacement);
  EXPECT_EQ(NULL, pattern);
  replaceDialog(NULL, &area, &pattern, &replacement);
  EXPECT_STREQ("abc", pattern);
  EXPECT_STREQ("def", replacement);
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

// ---- the source editor ----

modelScriptDef *reloaded(modelScriptDef *old);
int reloads = 0;
modelScriptDef *reloaded(modelScriptDef *old)
{
  reloads++;
  return (modelScriptDef *)((char *)old + 1);
}

std::string withoutCr(std::string s)
{
  std::string out;
  for (char c : s)
    if (c != '\r')
      out += c;
  return out;
}

textEditDef *ed() { return scriptEditText(); }
std::string status() { return scriptEditStatus(); }
int editKey() { return scriptEditDialog()->windowKey; }
graphObjDef *editMenu(const char *title) { return menuTitled(scriptEditDialog(), title); }
std::string text() { return ed()->textEdit.text; }

void selectRange(int line0, int col0, int line1, int col1)
{
  goTextEditDef *te = &ed()->textEdit;
  te->selStartLine = line0;
  te->selStartCol = col0;
  te->selEndLine = line1;
  te->selEndCol = col1;
  te->cursorLine = line0;
  te->cursorCol = col0;
}

// The kind the Edit menu's item i gets when the menu opens.
int editItemKind(int i)
{
  graphObjDef *m = editMenu("Edit");
  m->menu.openFn(m);
  return m->menu.items[i].kind;
}

// A step answering the "Goto" question with n; a step checking the cursor
// and asking it again (F8).
std::function<void()> gotoAnswer(const char *n)
{
  return [n] {
    snprintf(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, GO_INPUT_CHARS, "%s", n);
    stddlgClickButton("Ok");
  };
}
std::function<void()> cursorThenGoto(int line, int col)
{
  return [line, col] {
    EXPECT_EQ(line, ed()->textEdit.cursorLine);
    EXPECT_EQ(col, ed()->textEdit.cursorCol);
    harnessKey(editKey(), ZVK_F1 + 7);
  };
}

TEST_F(ScriptToolsTest, TheEditorEditsSearchesReplacesAndAsksBeforeClosing)
{
  std::string path = testTempDir("scredit") + "/edited.zvs";
  testWriteFile(path, "ab ab\nab cd\nab ab\nend\n");
  static char script[4];
  reloads = 0;
  stepsDef steps = {
      [&] {
        ASSERT_TRUE(scriptEditDialog());
        EXPECT_EQ("Cursor : (Line=0001, Row=00)  #lines=5  Len=23  Not edited", status());
        uikitExpectGolden(editKey(), "editor.ppm", 0, 0, 0, 0, "scrtools");
        // Without a selection the Edit menu greys what needs one.
        EXPECT_EQ(MENU_GREYED, editItemKind(3));
        harnessType(editKey(), "x");
        harnessDrain();
        EXPECT_EQ("Cursor : (Line=0001, Row=01)  #lines=5  Len=24  Modified  ", status());
        harnessKey(editKey(), ZVK_BACK);
        harnessDrain();
        // Find in the selected area (line 2 to line 3's "ab a") and find next
        // stay inside it.
        selectRange(1, 0, 2, 4);
        harnessKey(editKey(), ZVK_F1 + 4);
      },
      [&] {
        EXPECT_EQ(2, stddlgNth(findDialogOpen(), GO_COMBO, 0)->combo.selected);
        harnessType(topKey(), "ab");
        stddlgClickButton("Ok");
      },
      [&] {
        EXPECT_EQ(1, ed()->textEdit.cursorLine);
        EXPECT_EQ(2, ed()->textEdit.cursorCol);
        EXPECT_EQ(MENU_PLAIN, editItemKind(3));
        harnessKey(editKey(), ZVK_F1 + 5);
        harnessDrain();
        EXPECT_EQ(2, ed()->textEdit.cursorLine);
        EXPECT_EQ(2, ed()->textEdit.cursorCol);
        // The next "ab" ends past the selection: not found.
        harnessKey(editKey(), ZVK_F1 + 5);
      },
      [&] {
        EXPECT_EQ("the pattern wasn't found.", stddlgText());
        stddlgClickButton("Ok");
      },
      [&] {
        // Replace with an empty replacement does not start.
        harnessKey(editKey(), ZVK_F1 + 6);
      },
      [&] {
        harnessType(topKey(), "ab");
        stddlgClickButton("Ok");
      },
      [&] {
        EXPECT_EQ(2, ed()->textEdit.mode);
        ed()->textEdit.selStartCol = -1;
        ed()->textEdit.cursorLine = 0;
        ed()->textEdit.cursorCol = 0;
        harnessKey(editKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(0, stddlgNth(findDialogOpen(), GO_COMBO, 0)->combo.selected);
        harnessType(topKey(), "ab");
        harnessKey(topKey(), ZVK_TAB);
        harnessType(topKey(), "XY");
        stddlgClickButton("Ok");
      },
      [&] {
        EXPECT_EQ(0, ed()->textEdit.mode);
        EXPECT_EQ("Cursor : (Line=0001, Row=02)  Replace ? Yes No All Cancel", status());
        harnessType(editKey(), "q");  // ignored while confirming
        harnessType(editKey(), "n");
        harnessType(editKey(), "Y");
        harnessType(editKey(), "a");
        harnessDrain();
        EXPECT_EQ("ab XY\nXY cd\nXY XY\nend\n", text());
        EXPECT_EQ(2, ed()->textEdit.mode);
        // Go to line: 0 and past the last line leave the cursor.
        ed()->textEdit.cursorLine = 1;
        ed()->textEdit.cursorCol = 3;
        harnessKey(editKey(), ZVK_F1 + 7);
      },
      gotoAnswer("0"),
      cursorThenGoto(1, 3),
      gotoAnswer("99"),
      cursorThenGoto(1, 3),
      gotoAnswer("2"),
      [&] {
        EXPECT_EQ(2, ed()->textEdit.cursorLine);
        EXPECT_EQ(0, ed()->textEdit.cursorCol);
        // Closing the modified text: Cancel keeps it open and unchanged.
        harnessKey(editKey(), ZVK_ESCAPE);
      },
      [&] {
        EXPECT_EQ("Exit Warning", std::string(headlessWindowTitle(topKey())));
        stddlgClickButton("Cancel");
      },
      [&] {
        ASSERT_TRUE(scriptEditDialog());
        EXPECT_EQ("ab XY\nXY cd\nXY XY\nend\n", text());
        EXPECT_EQ(testReadFile(path), "ab ab\nab cd\nab ab\nend\n");
        pickMenu(editMenu("File"), "Compile");
      },
      [&] {
        // Compile saved the text and went on with the reloaded script.
        EXPECT_EQ(1, reloads);
        EXPECT_EQ((modelScriptDef *)(script + 1), scriptEditScript());
        EXPECT_EQ("ab XY\nXY cd\nXY XY\nend\n", withoutCr(testReadFile(path)));
        EXPECT_EQ(std::string::npos, status().find("Modified"));
        // Escape closes a saved text at once.
        harnessKey(editKey(), ZVK_ESCAPE);
      },
  };
  uikitIdleSteps(steps);
  openScriptEditor((modelScriptDef *)script, path.c_str(), reloaded);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(NULL, scriptEditDialog());
}

}  // namespace
