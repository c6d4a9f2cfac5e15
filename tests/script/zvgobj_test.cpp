// The user-interface library: widget records and their defaults, callbacks
// into scripts driven by injected clicks and keys, drawn widgets and every
// widget kind against golden images, the dialogs, the lifetime of windows
// against their context, and zvsrun --zvg (its code and the staged program).
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "draw.h"
#include "imgfile.h"
#include "menu.h"
#include "raster.h"
#include "zvgkit.h"
#include "zvmem.h"
#include "zvstring.h"

namespace {

class zvgObjTest : public zvgTest {};

// A kit context with the library declared: builtins called with words.
struct zvgKit : scriptKitContext {
  zvgKit() { zvgDeclareBuiltins(ctx); }
  int32_t str(const char *text) { return scriptStringValue(ctx, scriptStringNew(ctx, text)); }
  std::string text(int32_t word)
  {
    scriptStringDef *s = scriptStringOf(ctx, word);
    return s ? s->data : "(null)";
  }
  graphObjDef *obj(int32_t word) { return (graphObjDef *)vmHandlePeek(&ctx->vm, word, VM_KIND_WIDGET); }
  int32_t call(const char *name, std::initializer_list<int32_t> words)
  {
    vmSyscallFn fn = zvgBuiltin(name);
    EXPECT_TRUE(fn) << name;
    return fn ? (*this)(fn, words) : 0;
  }
};

TEST_F(zvgObjTest, SelectionListsAndComboBoxes)
{
  zvgKit k;
  int32_t s = k.call("zvgSelectNew", {0, 0, 100, 80, 1, 1});
  // One selected entry, item 0, from the start.
  EXPECT_EQ(k.call("zvgSelectGetNumSelected", {s}), 1);
  EXPECT_EQ(k.call("zvgSelectGetNthSelected", {s, 0}), 0);
  EXPECT_EQ(k.call("zvgSelectGetNthSelected", {s, 1}), -1);
  // Insertion clamps the position: -5 at the front, beyond the count at the end.
  k.call("zvgSelectAddItem", {s, 0, k.str("b")});
  k.call("zvgSelectAddItem", {s, -5, k.str("a")});
  k.call("zvgSelectAddItem", {s, 99, k.str("c")});
  auto items = [&](int32_t w, const char *get) {
    std::string all;
    for (int i = 0; i < 4; i++)
      all += k.text(k.call(get, {w, i})) + " ";
    return all;
  };
  EXPECT_EQ(items(s, "zvgSelectGetNthItem"), "a b c (null) ");
  // Removal and setting outside the items are ignored.
  k.call("zvgSelectRmItem", {s, 1});
  k.call("zvgSelectRmItem", {s, 2});
  k.call("zvgSelectSetNthItem", {s, 1, k.str("z")});
  k.call("zvgSelectSetNthItem", {s, 2, k.str("y")});
  EXPECT_EQ(items(s, "zvgSelectGetNthItem"), "a z (null) (null) ");
  // The widget owns its texts: the script's string may change.
  int32_t t = k.str("temp");
  k.call("zvgSelectAddItem", {s, 9, t});
  scriptStringSet(k.ctx, scriptStringOf(k.ctx, t), "changed");
  EXPECT_EQ(k.text(k.call("zvgSelectGetNthItem", {s, 2})), "temp");
  EXPECT_STREQ(k.obj(s)->selectList.items[2], "temp");
  // A list starting with nothing selected owns no selection.
  int32_t none = k.call("zvgSelectNew", {0, 0, 100, 80, 0, 3});
  EXPECT_EQ(k.call("zvgSelectGetNumSelected", {none}), 0);
  EXPECT_EQ(k.call("zvgSelectGetNthSelected", {none, 0}), -1);

  int32_t c = k.call("zvgComboNew", {0, 0, 100, 20});
  EXPECT_EQ(k.call("zvgComboGetSelected", {c, 0}), 0);
  k.call("zvgComboAddItem", {c, 0, k.str("one")});
  k.call("zvgComboAddItem", {c, 0, k.str("zero")});
  EXPECT_EQ(items(c, "zvgComboGetNthItem"), "zero one (null) (null) ");
  // Functions of one kind answer their default for another kind.
  EXPECT_EQ(k.call("zvgComboGetSelected", {s, 0}), -1);
  EXPECT_EQ(k.call("zvgSelectGetNumSelected", {c}), 0);
  EXPECT_EQ(k.text(k.call("zvgComboGetNthItem", {s, 0})), "(null)");
  k.call("zvgComboAddItem", {s, 0, k.str("x")});
  EXPECT_EQ(items(s, "zvgSelectGetNthItem"), "a z temp (null) ");
  EXPECT_TRUE(scriptErrors().empty());
}

TEST_F(zvgObjTest, CaptionsStatesAndShapes)
{
  zvgKit k;
  int32_t b = k.call("zvgButtonNew", {1, 2, 80, 20, k.str("Ok")});
  int32_t r = k.call("zvgRadioNew", {0, 0, 80, 20, k.str("On"), 1});
  int32_t c = k.call("zvgComboNew", {0, 0, 100, 20});
  int32_t in = k.call("zvgInputNew", {0, 0, 100, 20, k.str("typed")});
  int32_t p = k.call("zvgPromptNew", {5, 6, k.str("Prompt")});
  EXPECT_EQ(k.call("zvgRadioGetState", {r}), 1);
  EXPECT_EQ(k.call("zvgRadioGetState", {b}), 0);
  k.call("zvgRadioSetState", {b, 1});
  EXPECT_EQ(k.obj(b)->button.pressed, 0);
  // A prompt is 10 x 10 whatever its text.
  EXPECT_EQ(k.call("zvgObjGetWidth", {p}), 10);
  EXPECT_EQ(k.call("zvgObjGetHeight", {p}), 10);
  EXPECT_EQ(k.text(k.call("zvgObjGetCaption", {c})), "(null)");
  EXPECT_EQ(k.text(k.call("zvgObjGetCaption", {in})), "typed");
  EXPECT_EQ(k.text(k.call("zvgObjGetCaption", {b})), "Ok");
  k.call("zvgObjSetCaption", {b, k.str("Cancel")});
  k.call("zvgObjSetCaption", {b, 0});
  EXPECT_STREQ(k.obj(b)->button.label, "Cancel");
  // An input holds 1023 characters; longer content is cut, at creation and later.
  std::string longText(2000, 'x');
  int32_t big = k.call("zvgInputNew", {0, 0, 100, 20, k.str(longText.c_str())});
  EXPECT_EQ(strlen(k.obj(big)->input.text), 1023u);
  k.call("zvgObjSetCaption", {in, k.str(longText.c_str())});
  EXPECT_EQ(k.text(k.call("zvgObjGetCaption", {in})), std::string(1023, 'x'));
  // Enabling: radio and prompt keep a disabled flag, the input its editable one.
  k.call("zvgObjEnabled", {r, 0});
  k.call("zvgObjEnabled", {in, 0});
  k.call("zvgObjEnabled", {p, 0});
  EXPECT_EQ(k.obj(r)->radio.disabled, 1);
  EXPECT_EQ(k.obj(in)->input.editable, 0);
  EXPECT_EQ(k.obj(p)->prompt.disabled, 1);
  // Shapes: the colour-cube index of rgb; -1 is index 255.
  int32_t rect = k.call("zvgRectangleNew", {0, 0, 10, 10, -1});
  int32_t line = k.call("zvgLineNew", {0, 0, 10, 10, 0xFF0000});
  EXPECT_EQ(k.obj(rect)->shape.shape, 1);
  EXPECT_EQ(k.obj(rect)->shape.color, 255);
  EXPECT_EQ(k.obj(line)->shape.shape, 0);
  EXPECT_EQ(k.obj(line)->shape.color, 180);
  // The printer.
  scriptSetPrintContext(k.ctx);
  EXPECT_STREQ(zvgObjPrint("w", 0), "w = NULL");
  EXPECT_STREQ(zvgObjPrint("b", b), "b\n  left = 1\n  top = 2\n  width = 80\n  height = 20");
  scriptSetPrintContext(NULL);
  EXPECT_TRUE(scriptErrors().empty());
}

TEST_F(zvgObjTest, MenuItems)
{
  zvgKit k;
  int32_t m = k.call("zvgMenuNew", {0, 0, 0, 0, k.str("File")});
  for (int i = 0; i < 70; i++)
    k.call("zvgMenuAddItem", {m, k.str("item"), 0});
  graphObjDef *menu = k.obj(m);
  // A menu holds 64 items; later adds change nothing.
  EXPECT_EQ(menu->menu.count, GO_MENU_ITEMS);
  // The item kind from the state: enabled 0, others plus one; bad states and
  // items are ignored.
  const int kinds[] = {0, 2, 3, 4};
  for (int state = 0; state < 4; state++) {
    k.call("zvgMenuItemState", {m, 1, state});
    EXPECT_EQ(menu->menu.items[1].kind, kinds[state]) << state;
  }
  k.call("zvgMenuItemState", {m, 1, 7});
  k.call("zvgMenuItemState", {m, 64, 1});
  EXPECT_EQ(menu->menu.items[1].kind, 4);
  k.call("zvgMenuRmItem", {m, 0});
  k.call("zvgMenuRmItem", {m, 63});
  EXPECT_EQ(menu->menu.count, 63);
  EXPECT_EQ(menu->menu.items[0].kind, 4);
  // A submenu is a copy of the items the menu holds at the call.
  int32_t sub = k.call("zvgMenuNew", {0, 0, 0, 0, k.str("Sub")});
  k.call("zvgMenuAddItem", {sub, k.str("first"), 0});
  k.call("zvgMenuItemSetSubMenu", {m, 2, sub});
  k.call("zvgMenuAddItem", {sub, k.str("second"), 0});
  graphObjDef *copy = menu->menu.items[2].submenu;
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->menu.count, 1);
  EXPECT_STREQ(copy->menu.items[0].label, "first");
  EXPECT_NE(copy->menu.items[0].itemData, k.obj(sub)->menu.items[0].itemData);
  // Removing the item frees its copy (the allocator's leak check sees the rest).
  k.call("zvgMenuRmItem", {m, 2});
  EXPECT_TRUE(scriptErrors().empty());
}

TEST_F(zvgObjTest, WrongKindsAndNullsAreRefused)
{
  zvgKit k;
  int32_t r = k.call("zvgRasterNew", {2, 2, 0});
  int32_t w = k.call("zvgWinNew", {});
  int32_t b = k.call("zvgButtonNew", {0, 0, 10, 10, 0});
  struct {
    const char *fn;
    std::vector<int32_t> args;
    const char *error;
  } cases[] = {
      {"zvgWinShow", {r, 2, 1, 0, 100, 100}, "Wrong Handle Kind"},
      {"zvgWinFree", {b}, "Wrong Handle Kind"},
      {"zvgWinAddObj", {w, w}, "Wrong Handle Kind"},
      {"zvgObjGetLeft", {w}, "Wrong Handle Kind"},
      {"zvgObjSetCaption", {0x00123456, 0}, "Illegal Handle"},
      {"zvgRasterGetWidth", {b}, "Wrong Handle Kind"},
  };
  for (const auto &c : cases) {
    scriptErrors().clear();
    int32_t a[VM_SYSCALL_MAX_ARGS] = {0};
    for (size_t i = 0; i < c.args.size(); i++)
      a[i] = c.args[i];
    EXPECT_EQ(zvgBuiltin(c.fn)(k.ctx, a), 0) << c.fn;
    ASSERT_EQ(scriptErrors().size(), 1u) << c.fn;
    EXPECT_NE(scriptErrors()[0].find(c.error), std::string::npos) << c.fn << ": " << scriptErrors()[0];
  }
  // Nulls do nothing and give the defaults.
  scriptErrors().clear();
  EXPECT_EQ(k.call("zvgObjGetCaption", {0}), 0);
  EXPECT_EQ(k.call("zvgRadioGetState", {0}), 0);
  EXPECT_EQ(k.call("zvgSelectGetNthSelected", {0, 0}), -1);
  k.call("zvgWinFree", {0});
  k.call("zvgWinAddObj", {0, b});
  EXPECT_TRUE(scriptErrors().empty());
  k.call("zvgRasterFree", {r});
}

// The script behind the callback tests: a window with a button that ends
// the wait, inputs with callbacks, a radio button, a popup menu.
const char *callbackScript = R"(
vardef zvgWin win;
vardef zvgButton stop;
vardef zvgInput both, modifyOnly;
vardef zvgRadio radio;
vardef zvgMenu menu, empty;
vardef int calls, modifies, items, radios;

funcdef bool onStop(zvgObj o) { calls = calls + 1; return false; }
funcdef bool onEnter(zvgObj o) { calls = calls + 100; return true; }
funcdef bool onModify(zvgObj o) { modifies = modifies + 1; return true; }
funcdef bool onRadio(zvgObj o) { radios = radios + 1; return true; }
funcdef bool onItem(zvgObj m) { items = items + 1; return true; }

funcdef void build(void)
{
  win = zvgWinNew();
  stop = zvgButtonNew(10, 10, 80, 20, "Stop");
  zvgObjSetCallback(zvgButtonToObj(stop), &onStop);
  zvgWinAddObj(win, zvgButtonToObj(stop));
  both = zvgInputNew(10, 40, 120, 20, "ab");
  zvgObjSetCallback(zvgInputToObj(both), &onEnter);
  zvgObjSetObjModifyCallback(zvgInputToObj(both), &onModify);
  zvgWinAddObj(win, zvgInputToObj(both));
  modifyOnly = zvgInputNew(10, 70, 120, 20, "");
  zvgObjSetObjModifyCallback(zvgInputToObj(modifyOnly), &onModify);
  zvgWinAddObj(win, zvgInputToObj(modifyOnly));
  radio = zvgRadioNew(10, 100, 120, 20, "Radio", false);
  zvgObjSetCallback(zvgRadioToObj(radio), &onRadio);
  zvgWinAddObj(win, zvgRadioToObj(radio));
  menu = zvgMenuNew(0, 0, 0, 0, "Popup");
  zvgMenuAddItem(menu, "One", &onItem);
  zvgMenuAddItem(menu, "Two", &onItem);
  empty = zvgMenuNew(0, 0, 0, 0, "Empty");
  zvgWinShow(win, zvgLeft, zvgTop, "Callbacks", 300, 200);
}

funcdef void popup(bool none)
{
  if (none)
    zvgWinPopupMenuShow(win, empty, 150, 20);
  else
    zvgWinPopupMenuShow(win, menu, 150, 20);
}

funcdef int waitLong(void)
{
  wait(1000000);
  return calls;
}

funcdef void freeWin(void)
{
  zvgWinFree(win);
}
)";

TEST_F(zvgObjTest, CallbacksRunTheScript)
{
  zvgScript s(callbackScript);
  ASSERT_TRUE(s.ok);
  s.call("build");
  harnessDrain();
  dialogDef *dlg = s.win("win");
  ASSERT_TRUE(dlg && dlg->isOpen);
  int key = dlg->windowKey;
  // Typing calls the modify function on every change, with a callback bound
  // or without; the input with both keeps both.
  uikitClickObj(s.obj("modifyOnly"));
  harnessType(key, "xyz");
  harnessDrain();
  EXPECT_EQ(s.global("modifies"), 3);
  uikitClickObj(s.obj("both"));
  harnessType(key, "q");
  harnessKey(key, ZVK_RETURN);
  harnessDrain();
  EXPECT_EQ(s.global("modifies"), 4);
  EXPECT_EQ(s.global("calls"), 100);
  EXPECT_STREQ(s.obj("both")->input.text, "abq");
  uikitClickObj(s.obj("radio"));
  harnessDrain();
  EXPECT_EQ(s.global("radios"), 1);
  EXPECT_EQ(s.obj("radio")->radio.checked, 1);
  // An empty popup menu does nothing.
  s.call("popup", {1});
  EXPECT_EQ(dlg->popup, nullptr);
  // A chosen popup item runs its binding; the copy is released.
  s.call("popup", {0});
  ASSERT_TRUE(dlg->popup);
  EXPECT_EQ(dlg->popup->menu.count, 2);
  harnessMouseMove(key, 170, 30);
  harnessClick(key, 170, 30);
  harnessDrain();
  EXPECT_EQ(s.global("items"), 1);
  EXPECT_EQ(dlg->popup, nullptr);
  // A popup left open by Escape is freed by the next one.
  for (int i = 0; i < 2; i++) {
    s.call("popup", {0});
    harnessKey(key, ZVK_ESCAPE);
    harnessDrain();
  }
  EXPECT_EQ(s.global("items"), 1);
  // The radio's press moved the focus: the input with a callback committed.
  EXPECT_EQ(s.global("calls"), 200);
  // wait ends when a callback answers false: the click on Stop.
  uikitIdleSteps({[&] { uikitClickObj(s.obj("stop")); }});
  EXPECT_EQ(s.call("waitLong"), 201);
  // An open window is not freed; the context's release closes it.
  s.call("freeWin");
  EXPECT_TRUE(dlg->isOpen);
  EXPECT_TRUE(scriptErrors().empty()) << scriptErrors()[0];
}

TEST_F(zvgObjTest, WindowsGoWithTheirContext)
{
  {
    zvgScript s(callbackScript);
    s.call("build");
    s.call("popup", {0});
    harnessDrain();
    EXPECT_EQ(listCount(dialogOpenList()), 2);
  }
  // Released with the context: closed, and nothing left in the allocator
  // (checked after the test).
  EXPECT_EQ(listCount(dialogOpenList()), 1);
  EXPECT_EQ(harnessExitCount(), 0);
  // A window the user closed can be freed with its widgets.
  zvgScript s(callbackScript);
  s.call("build");
  harnessDrain();
  dialogDef *dlg = s.win("win");
  harnessUserClose(dlg->windowKey);
  harnessDrain();
  EXPECT_FALSE(dlg->isOpen);
  int blocks = vmHeapCount(&s.ctx->vm);
  s.call("freeWin");
  // The window, its four widgets and their four bindings.
  EXPECT_EQ(vmHeapCount(&s.ctx->vm), blocks - 9);
  EXPECT_EQ(vmHandlePeek(&s.ctx->vm, s.global("win"), VM_KIND_WINDOW), nullptr);
}

TEST_F(zvgObjTest, WarningDialogButtons)
{
  zvgKit k;
  int buttons = -1;
  uikitIdleSteps({[&] {
    dialogDef *top = (dialogDef *)dialogOpenList()->item;
    buttons = 0;
    for (listDef *n = top->objs; n; n = n->next)
      buttons += ((graphObjDef *)n->item)->type == GO_BUTTON;
    for (listDef *n = top->objs; n; n = n->next) {
      graphObjDef *w = (graphObjDef *)n->item;
      if (w->type == GO_BUTTON && !strcmp(w->button.label, "cancel"))
        uikitClickObj(w);
    }
  }});
  EXPECT_EQ(k.call("displayWarningMsg", {k.str("Test"), k.str("Proceed anyway ?"), k.str("Ok"), k.str("cancel"),
                                         k.str("")}),
            2);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(k.call("displayWarningMsg", {k.str("Test"), k.str("x"), k.str(""), k.str(""), k.str("")}), -1);
  EXPECT_EQ(k.call("displayWarningMsg", {k.str("Test"), k.str("x"), 0, 0, 0}), -1);
}

// Lines, boxes, ellipses, arcs, text and an image drawn by a script into its
// own widget; XOR drawn twice leaves the pixels as they were.
const char *drawScript = R"(
vardef zvgWin win;
vardef zvgObj pad;
vardef int xorTimes;

funcdef rgbColor c(int v) { return intToRgbColor(v); }

funcdef void draw(zvgObj o)
{
  vardef int l, t, i;
  vardef zvgRaster r;
  vardef zvgImage img;
  l = zvgObjGetLeft(o);
  t = zvgObjGetTop(o);
  setColor(c(0xFFFFFF));
  fillRectangle(l, t, l + 159, t + 99);
  setColor(c(0x000000));
  putLine(l + 2, t + 2, l + 60, t + 40);
  putPixel(l + 150, t + 5);
  setColor(c(0xFF0000));
  putEllipse(l + 30, t + 60, 20, 12);
  setColor(c(0x00CC00));
  fillEllipse(l + 80, t + 60, 12, 20);
  setColor(c(0x0000FF));
  putArcEllipse(l + 130, t + 60, 20, 20, 0.0, 180.0);
  putUpBox(l + 100, t + 5, 20, 14);
  putDownBox(l + 125, t + 5, 20, 14);
  setColor(c(0x333333));
  putString("Zvg", l + 70, t + 20);
  r = zvgRasterNew(6, 4, c(0xFF00FF));
  zvgRasterSetPixel(r, 0, 0, c(-1));
  img = zvgImageFromRaster(r);
  zvgImagePut(img, l + 150, t + 90);
  zvgImageFree(img);
  zvgRasterFree(r);
  setClipRectangle(l, t, l + 20, t + 99);
  setColor(c(0x0000FF));
  putLine(l, t + 95, l + 159, t + 95);
  resetClipRectangle();
  setColor(c(0xFFFF00));
  for (i = 0; i < xorTimes; i = i + 1) {
    xorLine(l + 10, t + 80, l + 150, t + 20);
    xorArcEllipse(l + 80, t + 50, 40, 30, 30.0, 300.0);
  }
}

funcdef bool event(zvgEvent ev, int x, int y, int key, zvgObj o) { return true; }

funcdef void show(int times)
{
  xorTimes = times;
  win = zvgWinNew();
  pad = zvgFreeObjNew(10, 10, 160, 100, &draw, &event);
  zvgWinAddObj(win, pad);
  zvgWinShow(win, zvgLeft, zvgTop, "Draw", 180, 120);
}
)";

TEST_F(zvgObjTest, DrawnWidgetGolden)
{
  std::vector<uint32_t> plain;
  for (int times : {0, 2, 1}) {
    SCOPED_TRACE(times);
    zvgScript s(drawScript);
    ASSERT_TRUE(s.ok);
    s.call("show", {times});
    harnessDrain();
    int key = s.win("win")->windowKey;
    std::vector<uint32_t> px = uikitGrab(key, 0, 0, 180, 120);
    if (times == 0) {
      plain = px;
      uikitExpectGolden(key, "zvgdraw.ppm", 0, 0, 0, 0, "script");
    } else if (times == 2) {
      EXPECT_EQ(px, plain);
    } else {
      EXPECT_NE(px, plain);
    }
    EXPECT_TRUE(scriptErrors().empty());
  }
  EXPECT_EQ(imageReportUnreleased(), 0);
}

const char *everyWidgetScript = R"(
vardef zvgWin win;

funcdef void draw(zvgObj o)
{
  setColor(intToRgbColor(0x3366CC));
  fillRectangle(zvgObjGetLeft(o), zvgObjGetTop(o), zvgObjGetLeft(o) + 39, zvgObjGetTop(o) + 29);
}
funcdef bool event(zvgEvent ev, int x, int y, int key, zvgObj o) { return true; }
funcdef bool item(zvgObj m) { return true; }

funcdef void show(void)
{
  vardef zvgSelect s;
  vardef zvgCombo c;
  vardef zvgMenuBar bar;
  vardef zvgMenu m;
  win = zvgWinNew();
  bar = zvgMenuBarNew(4);
  zvgObjSize(zvgMenuBarToObj(bar), 320, 22);
  m = zvgMenuNew(0, 0, 0, 0, "File");
  zvgMenuAddItem(m, "Open", &item);
  zvgMenuBarAddMenu(bar, m);
  m = zvgMenuNew(0, 0, 0, 0, "Edit");
  zvgMenuBarAddMenu(bar, m);
  zvgWinAddObj(win, zvgMenuBarToObj(bar));
  zvgWinAddObj(win, zvgButtonToObj(zvgButtonNew(10, 30, 70, 20, "Button")));
  zvgWinAddObj(win, zvgRadioToObj(zvgRadioNew(90, 30, 90, 20, "Radio", true)));
  zvgWinAddObj(win, zvgInputToObj(zvgInputNew(190, 30, 120, 20, "input text")));
  zvgWinAddObj(win, zvgPromptToObj(zvgPromptNew(10, 58, "A prompt")));
  s = zvgSelectNew(10, 80, 100, 70, 1, 1);
  zvgSelectAddItem(s, 0, "first");
  zvgSelectAddItem(s, 1, "second");
  zvgSelectAddItem(s, 2, "third");
  zvgWinAddObj(win, zvgSelectToObj(s));
  c = zvgComboNew(120, 80, 100, 20);
  zvgComboAddItem(c, 0, "choice");
  zvgWinAddObj(win, zvgComboToObj(c));
  zvgWinAddObj(win, zvgGroupToObj(zvgGroupNew(230, 70, 80, 80, "Group")));
  zvgWinAddObj(win, zvgLineNew(240, 95, 60, 10, 0xFF0000));
  zvgWinAddObj(win, zvgRectangleNew(240, 110, 20, 15, -1));
  zvgWinAddObj(win, zvgEllipseNew(270, 110, 30, 20, 0x00AA00));
  zvgWinAddObj(win, zvgFreeObjNew(120, 110, 40, 30, &draw, &event));
  zvgWinShow(win, zvgLeft, zvgTop, "Widgets", 320, 160);
}
)";

TEST_F(zvgObjTest, EveryWidgetKindGolden)
{
  zvgScript s(everyWidgetScript);
  ASSERT_TRUE(s.ok);
  s.call("show");
  harnessDrain();
  uikitExpectGolden(s.win("win")->windowKey, "zvgwidgets.ppm", 0, 0, 0, 0, "script");
  EXPECT_TRUE(scriptErrors().empty());
}

// zvsrun --zvg opens the platform and declares the library by itself; the
// script's window is driven through injected events while it waits.
TEST_F(zvgObjTest, ZvsrunDrivesAScriptWindow)
{
  auto topDialog = [] { return dialogOpenList() ? (dialogDef *)dialogOpenList()->item : nullptr; };
  auto find = [&](int type) -> graphObjDef * {
    dialogDef *d = topDialog();
    for (listDef *n = d ? d->objs : nullptr; n; n = n->next)
      if (((graphObjDef *)n->item)->type == type)
        return (graphObjDef *)n->item;
    return nullptr;
  };
  uikitIdleSteps({
      [&] {
        // The menu bar's first menu opens...
        graphObjDef *bar = find(GO_MENU_BAR);
        ASSERT_TRUE(bar);
        graphObjDef *file = (graphObjDef *)bar->menuBar.menus->item;
        uikitClickObj(file);
      },
      [&] {
        // ...and its item is chosen.
        graphObjDef *file = (graphObjDef *)find(GO_MENU_BAR)->menuBar.menus->item;
        int x, y, w, h;
        menuDropRect(file, &x, &y, &w, &h);
        harnessMouseMove(topDialog()->windowKey, x + 10, y + 8);
        harnessClick(topDialog()->windowKey, x + 10, y + 8);
      },
      [&] { uikitClickObj(find(GO_BUTTON)); },
  });
  scriptRunResultDef r = zvgRun("zvgwindow.zvs", {}, {""});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "item\nok 1\ndone\n1\n");
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ(listCount(dialogOpenList()), 1);
}

#ifdef ZV_ZVSRUN_EXE
// The staged program: a script draws into its window, takes the pixels as a
// raster and saves it; the file holds the drawing.
TEST_F(zvgObjTest, StagedZvsrunSavesADrawnRaster)
{
  std::string dir = testTempDir("zvsrunStaged");
  std::string out = dir + "/drawn.bmp";
  std::string cmd = std::string("cd '") + dir + "' && ZV_PLATFORM=headless '" ZV_ZVSRUN_EXE "' --zvg --no-trace '" +
                    zvgProgram("zvgwindow.zvs") + "' '" + out + "' > out.txt 2> err.txt";
  int status = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << testReadFile(dir + "/err.txt");
  // No click ends the wait: the virtual clock runs it out.
  EXPECT_EQ(testReadFile(dir + "/out.txt"), "true\ndone\n0\n");
  rasterDef *r = bmpRead(out.c_str());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 60);
  EXPECT_EQ(r->height, 40);
  EXPECT_EQ(testPixel(r, 0, 0), 0xFF0000u);
  EXPECT_EQ(testPixel(r, 59, 0), 0xFFFFFFu);
  EXPECT_EQ(testPixel(r, 30, 20), 0x0000FFu);
  rasterFree(r);
}
#endif

}  // namespace
