// Fuzz target for the whole modeler as its user drives it.  Each input is a
// session: the shell starts headless on a fresh copy of the staged
// installation (four of its scripts) with models/sample.3de loaded, reads
// the input as a run of user actions, checks the document after each one
// and shuts down again.
//
// An action is an opcode byte and its operands (ORDER ACTIONS):
//   mode     b          click on mode button b of the mode selector
//   tool     b          click on entry b of the mode toolbox
//   press    v x y      button down in view v (bit 2 of v: the right button)
//                       at (x, y) / 256 of its size; the button stays down.
//                       Bit 3: the other button, when held, stays down too
//   move     v x y      pointer to there (a drag while a button is down)
//   release  v x y      the held buttons up there (bit 3 of v: only the
//                       button bit 2 names)
//   click    v x y      down and up there (bit 2 of v: the right button);
//            [x2 y2]    bit 3: a drag of that button on to (x2, y2); bit 4:
//                       in the scene browser instead (its rows, its popup)
//   key      k          key k of `keys` (Delete, Escape, Enter, Tab, letters,
//                       Shift and Ctrl held or tapped, Ctrl+Z, ...); from
//                       KEY_MORE on the F3-F9 keys and more Ctrl+letters
//   menu     m i        item i of menu m, submenus flattened after their item,
//                       fired as the menu fires it
//   type     f s v      value v of `values` typed into field f of the
//                       parameter area scrolled to s (0 top, else bottom)
//   window   ...        a dialog action (below) in the front window when it
//                       is not the main window
//   wait     t          the virtual clock moves (t + 1) * 50 ms (timers)
// A modal loop (a dialog a command opened) reads the next actions as dialog
// actions: a click on button b, a value typed into field f, a key, a click or
// a drag at a place of the front window.  When the input is used up, or a
// loop has been answered too often, the front window gets Escape, then Enter,
// then its close box; a loop that still waits ends through the backend's
// stuck rule.  Nothing blocks.
//
// After each action: every object's mesh validates, the selection names
// objects, faces, vertices, edges, blob components, curve points, shapes,
// lights and cameras that exist, every position is finite, the morph
// object keeps a saved position per vertex, and no allocator fault was
// reported; AddressSanitizer catches a tool that touches a freed record.
// A key, a right-button press, a move or a release moves nothing but the
// selection and, while the tool's drag is live, what its press grabbed
// (see allowSelection).  An Undo gives back what its steps recorded, as it
// stood when they were recorded (checkUndo), and the undo rule holds in the
// kinds where Undo works: each Undo gives back the scene (the objects in
// order, the shape set, 3D curve or blob, the editor) as it was before the
// oldest step it took, an Undo that takes none changes nothing, a change
// records a step or marks a stop, and a step changes what it holds
// (checkUndoRule, checkStepRule; not covered: the kinds where Undo does not
// work, File > New and a load, and while a mode shows an object in a shape
// it does not keep).  Undo keeps its bounds: after File > New or a load it
// takes no step of the scene the user left, and it brings back no step of
// an editor session left with its work thrown away (checkUndoBounds).  A
// left drag the views end before its release (a key, a command, a right
// press) leaves the scene as it was at its press, its undo steps dropped
// (dragEndCheck).  Every save of the document is read back: each object as
// the current mode's own way out would leave it, its own shape (not a morph
// target or pose the mode shows, nor one a mode left behind in the
// vertices) with its targets and keys (checkSaved).  At the end every block
// the session made is freed again.
//
// With ZV_FUZZ_UI_TRACE set, each action is printed with the tool and
// selection it leaves, to read what a crashing input does.
//
// Commands that start outside programs find them missing (the copy's render
// command lines name no program); files are read and written in the copy,
// which is removed after the input, and before a failing check aborts.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backend.h"
#include "blob.h"
#include "button.h"
#include "corereset.h"
#include "curve2d.h"
#include "curve3d.h"
#include "dialog.h"
#include "headless.h"
#include "mainwin.h"
#include "material.h"
#include "menu.h"
#include "menus.h"
#include "moddoc.h"
#include "modobj.h"
#include "noise.h"
#include "paramarea.h"
#include "paths.h"
#include "projrec.h"
#include "resource.h"
#include "rfilter.h"
#include "scenehooks.h"
#include "shape2d.h"
#include "skeleton.h"
#include "startup.h"
#include "tables.h"
#include "toolbox.h"
#include "undo.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

// Every module with state of its own, for the reset between sessions.
#include "absgen.h"
#include "animcmd.h"
#include "animinstall.h"
#include "animtree.h"
#include "animwin.h"
#include "asmwin.h"
#include "blob.h"
#include "blobtool.h"
#include "bonecmd.h"
#include "bonetool.h"
#include "boneweight.h"
#include "booldlg.h"
#include "browser.h"
#include "callfn.h"
#include "camlight.h"
#include "camlightint.h"
#include "commands.h"
#include "configdlg.h"
#include "curve3dtool.h"
#include "curvewin.h"
#include "dbgprint.h"
#include "dbgview.h"
#include "dbgwin.h"
#include "decimwin.h"
#include "deformer.h"
#include "deftool.h"
#include "dupmodes.h"
#include "dupwin.h"
#include "edgetool.h"
#include "editcmd.h"
#include "effectcmd.h"
#include "equa.h"
#include "exportwin.h"
#include "faceextr.h"
#include "facepoly.h"
#include "facetool.h"
#include "filecmd.h"
#include "finddlg.h"
#include "gizmotool.h"
#include "grcurved.h"
#include "helpcmd.h"
#include "helpgen.h"
#include "hfedit.h"
#include "iconedit.h"
#include "ik.h"
#include "jointdlg.h"
#include "mainwin.h"
#include "mateditor.h"
#include "matfile.h"
#include "miror.h"
#include "modscript.h"
#include "modtarget.h"
#include "morphtool.h"
#include "noise.h"
#include "objcmd.h"
#include "objtools.h"
#include "palwin.h"
#include "patchmode.h"
#include "planesel.h"
#include "povexport.h"
#include "preview.h"
#include "projector.h"
#include "rendercmd.h"
#include "renderhooks.h"
#include "renderlib.h"
#include "ribexport.h"
#include "rtwin.h"
#include "scrctx.h"
#include "scredit.h"
#include "scriptmenu.h"
#include "shapebool.h"
#include "shapemode.h"
#include "shapetool.h"
#include "statwin.h"
#include "texgen.h"
#include "texlist.h"
#include "texpack.h"
#include "treewin.h"
#include "ttfwin.h"
#include "txtproj.h"
#include "uvint.h"
#include "uvpopup.h"
#include "uvview.h"
#include "view.h"
#include "viewcfg.h"
#include "viewnav.h"
#include "viewpopup.h"
#include "viewrec.h"
#include "vm.h"
#include "voxel.h"
#include "vtxint.h"
#include "vtxtools.h"
#include "zvgobj.h"
#include "zvscan.h"
#include "zvscomp.h"
#include "zvssym.h"

#include "morph.h"
#include "scenefile.h"
#include "sequence.h"

#ifndef ZV_STAGE_DIR
#error "fuzz_ui needs the staged installation folder (ZV_STAGE_DIR)"
#endif

// The scene file's driver, wrapped at link time like the undo calls below.
int sceneLoadReal(modDocDef *scene, const char *path) __asm__("__real__Z9sceneLoadP9modDocDefPKc");
void sceneClearReal(modDocDef *scene) __asm__("__real__Z10sceneClearP9modDocDef");
int sceneSaveReal(modDocDef *scene, const char *path) __asm__("__real__Z9sceneSaveP9modDocDefPKc");

namespace {

namespace fs = std::filesystem;

// ---- the input ----

struct inputDef {
  const uint8_t *at, *end;
  int actions;   // top-level actions taken
  int answers;   // dialog actions taken since the last top-level action
  int giveUp;    // escalation steps taken on the current modal loop
  int64_t faults;  // the allocator's fault count when the session started
};
inputDef in;

// Actions and dialog answers an input may take: keeps a session short.
enum { MAX_ACTIONS = 48, MAX_ANSWERS = 24 };

int more() { return in.at < in.end; }
int next() { return in.at < in.end ? *in.at++ : 0; }

// ---- what the actions use ----

// Keys: a plain key is typed as the backend sends it (key down, its
// character, key up); Shift and Ctrl may stay down across other actions.
enum { KEY_TAP, KEY_HOLD, KEY_LET_GO, KEY_WITH_CTRL, KEY_WITH_SHIFT };
const struct {
  int vkey, ch, how;
} keys[] = {
    {ZVK_DELETE, 0, KEY_TAP},      {ZVK_ESCAPE, 0, KEY_TAP},      {ZVK_RETURN, 0, KEY_TAP},
    {ZVK_TAB, 0, KEY_TAP},         {ZVK_BACK, 0, KEY_TAP},        {ZVK_SPACE, ' ', KEY_TAP},
    {'N', 'n', KEY_TAP},           {'R', 'r', KEY_TAP},           {'Z', 'z', KEY_TAP},
    {'X', 'x', KEY_TAP},           {'Y', 'y', KEY_TAP},           {'S', 's', KEY_TAP},
    {'A', 'a', KEY_TAP},           {'D', 'd', KEY_TAP},           {'G', 'g', KEY_TAP},
    {ZVK_ADD, '+', KEY_TAP},       {ZVK_SUBTRACT, '-', KEY_TAP},  {ZVK_LEFT, 0, KEY_TAP},
    {ZVK_RIGHT, 0, KEY_TAP},       {ZVK_UP, 0, KEY_TAP},          {ZVK_DOWN, 0, KEY_TAP},
    {ZVK_HOME, 0, KEY_TAP},        {ZVK_END, 0, KEY_TAP},         {ZVK_PRIOR, 0, KEY_TAP},
    {ZVK_NEXT, 0, KEY_TAP},        {ZVK_INSERT, 0, KEY_TAP},      {ZVK_F1 + 1, 0, KEY_TAP},
    {ZVK_LSHIFT, 0, KEY_HOLD},     {ZVK_LSHIFT, 0, KEY_LET_GO},   {ZVK_LCONTROL, 0, KEY_HOLD},
    {ZVK_LCONTROL, 0, KEY_LET_GO}, {'Z', 0, KEY_WITH_CTRL},       {'Y', 0, KEY_WITH_CTRL},
    {'C', 0, KEY_WITH_CTRL},       {'X', 0, KEY_WITH_CTRL},       {'V', 0, KEY_WITH_CTRL},
    {'A', 0, KEY_WITH_CTRL},       {'D', 0, KEY_WITH_CTRL},       {'N', 0, KEY_WITH_CTRL},
    {'R', 0, KEY_WITH_CTRL},       {'G', 0, KEY_WITH_CTRL},       {ZVK_DELETE, 0, KEY_WITH_CTRL},
    {'N', 'N', KEY_WITH_SHIFT},    {'R', 'R', KEY_WITH_SHIFT},    {'Z', 'Z', KEY_WITH_SHIFT},
    {ZVK_LEFT, 0, KEY_WITH_SHIFT}, {ZVK_DELETE, 0, KEY_WITH_SHIFT},
};
const int keyCount = (int)(sizeof keys / sizeof keys[0]);
// Key bytes from KEY_MORE on name these instead: the file keys (F3 Load,
// F4 save incremental), the mode keys F5-F9 and the Ctrl+letters of the
// mode toolboxes' buttons the first table leaves out.  (A byte below
// KEY_MORE keeps its key, so that the inputs kept before read as they did.)
enum { KEY_MORE = 224 };
const struct {
  int vkey, ch, how;
} moreKeys[] = {
    {ZVK_F1 + 2, 0, KEY_TAP},      {ZVK_F1 + 3, 0, KEY_TAP},      {ZVK_F1 + 4, 0, KEY_TAP},
    {ZVK_F1 + 5, 0, KEY_TAP},      {ZVK_F1 + 6, 0, KEY_TAP},      {ZVK_F1 + 7, 0, KEY_TAP},
    {ZVK_F1 + 8, 0, KEY_TAP},      {'B', 0, KEY_WITH_CTRL},       {'F', 0, KEY_WITH_CTRL},
    {'H', 0, KEY_WITH_CTRL},       {'I', 0, KEY_WITH_CTRL},       {'J', 0, KEY_WITH_CTRL},
    {'K', 0, KEY_WITH_CTRL},       {'O', 0, KEY_WITH_CTRL},       {'P', 0, KEY_WITH_CTRL},
    {'Q', 0, KEY_WITH_CTRL},       {'T', 0, KEY_WITH_CTRL},       {'U', 0, KEY_WITH_CTRL},
    {'W', 0, KEY_WITH_CTRL},
};
const int moreKeyCount = (int)(sizeof moreKeys / sizeof moreKeys[0]);

// What gets typed into fields: the edges of the ranges the fields take.
const char *const values[] = {
    "0",    "-1",          "1",           "2",    "3",      "0.5",   "-0.001", "7",    "100",   "255",
    "256",  "1000",        "32767",       "65536", "1e6",   "2147483647", "-2147483648", "4294967296",
    "1e30", "-1e30",       "3.4e39",      "1e-40", "nan",   "inf",   "-inf",   "",     "1,5",   "0x10",
};
const int valueCount = (int)(sizeof values / sizeof values[0]);

int mainKey() { return mainDialog.windowKey; }

void push(rawEventDef ev) { headlessPush(&ev); }

void mouse(int type, int key, int x, int y, int button)
{
  rawEventDef ev = {};
  ev.type = type;
  ev.window = key;
  ev.x = x;
  ev.y = y;
  ev.button = button;
  push(ev);
}

void vkeyEvent(int type, int vkey)
{
  rawEventDef ev = {};
  ev.type = type;
  ev.vkey = vkey;
  push(ev);
}

void charEvent(int ch)
{
  rawEventDef ev = {};
  ev.type = RAW_CHAR;
  ev.ch = ch;
  push(ev);
}

// A key as the SDL backend sends it: down, the character it types, up.
void tap(int vkey, int ch)
{
  vkeyEvent(RAW_KEY_DOWN, vkey);
  if (ch)
    charEvent(ch);
  vkeyEvent(RAW_KEY_UP, vkey);
}

// The key of operand byte b.
void pressKey(int b)
{
  int vkey, ch, how;
  if (b >= KEY_MORE) {
    int k = (b - KEY_MORE) % moreKeyCount;
    vkey = moreKeys[k].vkey, ch = moreKeys[k].ch, how = moreKeys[k].how;
  } else {
    int k = b % keyCount;
    vkey = keys[k].vkey, ch = keys[k].ch, how = keys[k].how;
  }
  switch (how) {
  case KEY_TAP: tap(vkey, ch); break;
  case KEY_HOLD: vkeyEvent(RAW_KEY_DOWN, vkey); break;
  case KEY_LET_GO: vkeyEvent(RAW_KEY_UP, vkey); break;
  case KEY_WITH_CTRL:
    vkeyEvent(RAW_KEY_DOWN, ZVK_LCONTROL);
    tap(vkey, 0);
    vkeyEvent(RAW_KEY_UP, ZVK_LCONTROL);
    break;
  case KEY_WITH_SHIFT:
    vkeyEvent(RAW_KEY_DOWN, ZVK_LSHIFT);
    tap(vkey, ch);
    vkeyEvent(RAW_KEY_UP, ZVK_LSHIFT);
    break;
  }
}

void typeText(const char *text)
{
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    charEvent(*p);
}

// Clicks into a field, rubs its text out and types value, then Return.
void typeInto(const graphObjDef *f, const char *value)
{
  int key = f->window ? *f->window : 0;
  if (!key)
    return;
  mouse(RAW_MOUSE_DOWN, key, f->left + f->width / 2, f->top + f->height / 2, RAW_BUTTON_LEFT);
  mouse(RAW_MOUSE_UP, key, f->left + f->width / 2, f->top + f->height / 2, RAW_BUTTON_LEFT);
  tap(ZVK_END, 0);
  for (int i = 0; i < 24; i++)
    tap(ZVK_BACK, 0);
  typeText(value);
  tap(ZVK_RETURN, 0);
}

// The widgets of a list and of the containers in it, in order.
void collectWidgets(listDef *objs, std::vector<graphObjDef *> *out, int depth = 0)
{
  if (depth > 8)
    return;
  for (listDef *n = objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    out->push_back(w);
    switch (w->type) {
    case GO_SCROLL_PANEL: collectWidgets(w->scrollPanel.children, out, depth + 1); break;
    case GO_BOX: collectWidgets(w->box.children, out, depth + 1); break;
    case GO_PAGES:
      for (int p = 0; p < w->pages.count && p < GO_PAGES_MAX; p++)
        collectWidgets(w->pages.pages[p].children, out, depth + 1);
      break;
    case GO_GRID:
      for (int c = 0; w->grid.cells && c < w->grid.columns * w->grid.rows; c++)
        if (w->grid.cells[c])
          out->push_back(w->grid.cells[c]);
      break;
    default: break;
    }
  }
}

bool isField(const graphObjDef *w) { return w->type == GO_INPUT || w->type == GO_INT_SPIN || w->type == GO_FLOAT_SPIN; }
bool isButton(const graphObjDef *w)
{
  return w->type == GO_BUTTON || w->type == GO_TOGGLE || w->type == GO_RADIO || w->type == GO_SELECT_LIST ||
         w->type == GO_COMBO || w->type == GO_RADIO_GROUP;
}

// The n-th widget (modulo their number) of the dialog that passes pick; NULL
// when none does.
graphObjDef *nthWidget(dialogDef *dlg, int n, bool (*pick)(const graphObjDef *))
{
  std::vector<graphObjDef *> all, some;
  collectWidgets(dlg->objs, &all);
  for (graphObjDef *w : all)
    if (pick(w) && w->width > 0 && w->height > 0)
      some.push_back(w);
  return some.empty() ? NULL : some[(size_t)n % some.size()];
}

// ---- dialog actions: the front window, whatever it is ----

enum { ANSWER_BUTTON, ANSWER_TYPE, ANSWER_KEY, ANSWER_CLICK, ANSWER_DRAG, ANSWER_COUNT };
const char *const answerNames[ANSWER_COUNT] = {"button", "type", "key", "click", "drag"};

const char *windowTitle(int key)
{
  const char *t = headlessWindowTitle(key);
  return t ? t : "";
}

void dialogAction(int key)
{
  int x, y, w, h;
  if (!headlessWindowRect(key, &x, &y, &w, &h) || w < 1 || h < 1)
    return;
  dialogDef *dlg = dialogFind(key);
  int op = next() % ANSWER_COUNT;
  if (getenv("ZV_FUZZ_UI_TRACE"))
    fprintf(stderr, "fuzz_ui:   in \"%s\": %s %d\n", windowTitle(key),
            answerNames[op], more() ? *in.at : -1);
  switch (op) {
  case ANSWER_BUTTON: {
    graphObjDef *b = dlg ? nthWidget(dlg, next(), isButton) : NULL;
    if (b) {
      mouse(RAW_MOUSE_DOWN, key, b->left + b->width / 2, b->top + b->height / 2, RAW_BUTTON_LEFT);
      mouse(RAW_MOUSE_UP, key, b->left + b->width / 2, b->top + b->height / 2, RAW_BUTTON_LEFT);
    }
    break;
  }
  case ANSWER_TYPE: {
    graphObjDef *f = dlg ? nthWidget(dlg, next(), isField) : NULL;
    const char *v = values[next() % valueCount];
    if (f)
      typeInto(f, v);
    break;
  }
  case ANSWER_KEY: pressKey(next()); break;
  case ANSWER_CLICK: {
    int px = next() * w / 256, py = next() * h / 256;
    mouse(RAW_MOUSE_DOWN, key, px, py, RAW_BUTTON_LEFT);
    mouse(RAW_MOUSE_UP, key, px, py, RAW_BUTTON_LEFT);
    break;
  }
  case ANSWER_DRAG: {
    int x0 = next() * w / 256, y0 = next() * h / 256, x1 = next() * w / 256, y1 = next() * h / 256;
    mouse(RAW_MOUSE_DOWN, key, x0, y0, RAW_BUTTON_LEFT);
    mouse(RAW_MOUSE_MOVE, key, (x0 + x1) / 2, (y0 + y1) / 2, 0);
    mouse(RAW_MOUSE_MOVE, key, x1, y1, 0);
    mouse(RAW_MOUSE_UP, key, x1, y1, RAW_BUTTON_LEFT);
    break;
  }
  }
}

void userActionStarts();

// The idle script of the modal loops: the next dialog action, or, when the
// input or the budget is used up, the front window is asked to go.  0 once
// even that did not help: the backend then ends the loops.
int answerModalLoop(void *)
{
  int key = headlessTopWindow();
  if (!key)
    return 0;
  userActionStarts();
  if (more() && in.answers < MAX_ANSWERS) {
    in.answers++;
    in.giveUp = 0;
    dialogAction(key);
    return 1;
  }
  switch (in.giveUp++) {
  case 0: tap(ZVK_ESCAPE, 0); return 1;
  case 1: tap(ZVK_RETURN, 0); return 1;
  case 2: {
    rawEventDef ev = {};
    ev.type = RAW_CLOSE;
    ev.window = key;
    push(ev);
    return 1;
  }
  default: return 0;
  }
}

void onStuck(const char *) {}
void onExit(int) {}

// ---- top-level actions ----

// ORDER ACTIONS
enum { ACT_MODE, ACT_TOOL, ACT_PRESS, ACT_MOVE, ACT_RELEASE, ACT_CLICK, ACT_KEY, ACT_MENU, ACT_TYPE, ACT_WINDOW,
       ACT_WAIT, ACT_COUNT };

bool held[3];  // held[RAW_BUTTON_LEFT], held[RAW_BUTTON_RIGHT]: down since a press
int heldX, heldY;  // where the pointer went last while one is held

// What the current action did with the left button: pressed it in a view
// (ACT_PRESS), let it go or clicked it.
struct {
  bool pressed, released;
} leftButton;

bool anyHeld() { return held[RAW_BUTTON_LEFT] || held[RAW_BUTTON_RIGHT]; }

// 1 when the button was held.
bool letGoOf(int button)
{
  bool was = held[button];
  if (was)
    mouse(RAW_MOUSE_UP, mainKey(), heldX, heldY, button);
  held[button] = false;
  if (was && button == RAW_BUTTON_LEFT)
    leftButton.released = true;
  return was;
}

// The mouse cannot click elsewhere while its buttons are held: they come up
// where the pointer is first.  Keys need no such care.  1 when one was held.
bool letGo()
{
  bool right = letGoOf(RAW_BUTTON_RIGHT);
  return letGoOf(RAW_BUTTON_LEFT) || right;
}

void pressComing();

int buttonOf(int v) { return v & 4 ? RAW_BUTTON_RIGHT : RAW_BUTTON_LEFT; }

void clickBar(graphObjDef *bar, int i)
{
  int x, y, w, h;
  if (bar->toolBar.count < 1 || !toolBarButtonRect(bar, i % bar->toolBar.count, &x, &y, &w, &h))
    return;
  mouse(RAW_MOUSE_DOWN, mainKey(), x + w / 2, y + h / 2, RAW_BUTTON_LEFT);
  mouse(RAW_MOUSE_UP, mainKey(), x + w / 2, y + h / 2, RAW_BUTTON_LEFT);
}

// A place in widget w (the operands): 0 when it is not shown.
int widgetPlace(graphObjDef *w, int *x, int *y)
{
  int px = next(), py = next();
  if (!listContains(&mainDialog.objs, w) || w->width < 1 || w->height < 1)
    return 0;
  *x = w->left + px * w->width / 256;
  *y = w->top + py * w->height / 256;
  return 1;
}

// A place in view v (the operands).
int viewPlace(int v, int *x, int *y) { return widgetPlace(&mainWidgets.views[v & 3], x, y); }

// A click's place: in the scene browser with bit 4 of v (its rows select,
// its popup renames), else in view v.
int clickPlace(int v, int *x, int *y)
{
  return v & 16 ? widgetPlace(&mainWidgets.browser, x, y) : viewPlace(v, x, y);
}

// Item i of menu m with its submenus' items after it, fired with the menu
// (or submenu) that holds it, as a click on it fires it.
void fireMenuItem(int m, int i)
{
  graphObjDef *menu = mainMenu(m % MENU_COUNT);
  if (!menu)
    return;
  if (menu->menu.openFn)
    menu->menu.openFn(menu);
  std::vector<std::pair<graphObjDef *, int>> items;
  for (int k = 0; k < menu->menu.count; k++) {
    items.push_back({menu, k});
    graphObjDef *sub = menu->menu.items[k].submenu;
    if (sub) {
      if (sub->menu.openFn)
        sub->menu.openFn(sub);
      for (int j = 0; j < sub->menu.count; j++)
        items.push_back({sub, j});
    }
  }
  if (items.empty())
    return;
  graphObjDef *holder = items[(size_t)i % items.size()].first;
  const menuItemDef *it = &holder->menu.items[items[(size_t)i % items.size()].second];
  if (getenv("ZV_FUZZ_UI_TRACE"))
    fprintf(stderr, "fuzz_ui:   menu item \"%s\"%s\n", it->label ? it->label : "",
            it->kind == MENU_GREYED ? " (greyed)" : "");
  if (it->kind != MENU_GREYED && it->callback)
    it->callback(holder);
}

void typeIntoParamArea(int f, int s, int v)
{
  graphObjDef *area = getParamArea();
  if (!area || isParamAreaHidden())
    return;
  area->scrollPanel.scroll = s & 1 ? 1000 : 0;
  graphObjDraw(area);
  std::vector<graphObjDef *> all, fields;
  collectWidgets(area->scrollPanel.children, &all);
  for (graphObjDef *w : all)
    if (isField(w) && w->top >= area->top && w->top + w->height <= area->top + area->height)
      fields.push_back(w);
  if (!fields.empty())
    typeInto(fields[(size_t)f % fields.size()], values[v % valueCount]);
}

const char *const actionNames[ACT_COUNT] = {"mode", "tool", "press", "move", "release", "click",
                                            "key", "menu", "type", "window", "wait"};

void act()
{
  int x, y;
  int op = next() % ACT_COUNT;
  if (getenv("ZV_FUZZ_UI_TRACE")) {
    fprintf(stderr, "fuzz_ui: action %d %s", in.actions, actionNames[op]);
    for (const uint8_t *p = in.at; p < in.end && p < in.at + 4; p++)
      fprintf(stderr, " %d", *p);
    fprintf(stderr, "\n");
  }
  switch (op) {
  case ACT_MODE:
    letGo();
    clickBar(getModeSelectorToolbox(), next());
    break;
  case ACT_TOOL:
    letGo();
    clickBar(getModeToolbox(), next());
    break;
  case ACT_PRESS: {
    int v = next();
    if (viewPlace(v, &x, &y)) {
      // Pressed again, a held button comes up first: a mouse has one of each.
      bool let = v & 8 ? letGoOf(buttonOf(v)) : letGo();
      // The scene at a left press, as the tool finds it.
      if (buttonOf(v) == RAW_BUTTON_LEFT) {
        if (let)
          eventLoop(0);
        pressComing();
        leftButton.pressed = true;
      }
      held[buttonOf(v)] = true;
      heldX = x;
      heldY = y;
      mouse(RAW_MOUSE_DOWN, mainKey(), x, y, buttonOf(v));
    }
    break;
  }
  case ACT_MOVE:
    if (viewPlace(next(), &x, &y)) {
      heldX = x;
      heldY = y;
      mouse(RAW_MOUSE_MOVE, mainKey(), x, y, 0);
    }
    break;
  case ACT_RELEASE: {
    int v = next();
    if (viewPlace(v, &x, &y) && anyHeld()) {
      heldX = x;
      heldY = y;
      if (v & 8)
        letGoOf(buttonOf(v));
      else
        letGo();
    }
    break;
  }
  case ACT_CLICK: {
    int v = next();
    if (clickPlace(v, &x, &y)) {
      letGo();
      leftButton.released = leftButton.released || buttonOf(v) == RAW_BUTTON_LEFT;
      mouse(RAW_MOUSE_DOWN, mainKey(), x, y, buttonOf(v));
      if ((v & 8) && clickPlace(v, &heldX, &heldY)) {
        mouse(RAW_MOUSE_MOVE, mainKey(), (x + heldX) / 2, (y + heldY) / 2, 0);
        mouse(RAW_MOUSE_MOVE, mainKey(), heldX, heldY, 0);
        x = heldX;
        y = heldY;
      }
      mouse(RAW_MOUSE_UP, mainKey(), x, y, buttonOf(v));
    }
    break;
  }
  case ACT_KEY: pressKey(next()); break;
  case ACT_MENU: {
    int m = next(), i = next();
    letGo();
    eventLoop(0);
    fireMenuItem(m, i);
    break;
  }
  case ACT_TYPE: {
    int f = next(), s = next(), v = next();
    letGo();
    eventLoop(0);
    typeIntoParamArea(f, s, v);
    break;
  }
  case ACT_WINDOW: {
    int key = headlessTopWindow();
    if (key && key != mainKey()) {
      letGo();
      dialogAction(key);
    }
    else
      next();
    break;
  }
  case ACT_WAIT: headlessAdvanceClock((next() + 1) * 50); break;
  }
  eventLoop(0);
}

// ---- the document's invariants ----

// The session's copy of the installation, removed when a check fails too.
std::string sessionDir;

[[noreturn]] void fail(const char *what, const char *detail)
{
  fprintf(stderr, "fuzz_ui: after action %d: %s%s%s\n", in.actions, what, detail ? ": " : "", detail ? detail : "");
  std::error_code ec;
  if (!sessionDir.empty())
    fs::remove_all(sessionDir, ec);
  abort();
}

bool inList(listDef *list, const void *item)
{
  for (listDef *n = list; n; n = n->next)
    if (n->item == item)
      return true;
  return false;
}

void checkSelection(const selectionDef *s)
{
  modObjDef *o = s->object;
  if (o && !inList(modDoc.objects, o))
    fail("a selection record names an object not in the scene", NULL);
  if (s->light && !inList(modDoc.lights, s->light))
    fail("a selection record names a light not in the scene", NULL);
  if (s->camera && !inList(modDoc.cameras, s->camera))
    fail("a selection record names a camera not in the scene", NULL);
  // Records of the other kinds keep the face they were made with until the
  // kind changes back (which re-points it): only a face selection uses it.
  switch (modDoc.selKind) {
  case SEL_FACES:
    if (o && s->face && (s->face < o->mesh.faces || s->face >= o->mesh.faces + o->mesh.nbFaces))
      fail("a selected face is not in its object", o->def.name);
    break;
  case SEL_VERTICES:
    // While polygons are drawn on a face, its record names no vertex (-1).
    if (o && s->index == -1 && modDoc.facePoly.mesh == &o->mesh)
      break;
    if (o && (s->index < 0 || s->index >= o->mesh.nbVertices))
      fail("a selected vertex is not in its object", o->def.name);
    break;
  case SEL_EDGES:
    if (o && o->mesh.nbEdges > 0 && (s->index < 0 || s->index >= o->mesh.nbEdges))
      fail("a selected edge is not in its object", o->def.name);
    break;
  case SEL_BLOB:
    if (!modDoc.blob || s->index < 0 || s->index >= modDoc.blob->count)
      fail("a selected blob component is not in the blob", NULL);
    break;
  case SEL_CURVE3D:
    if (!modDoc.curve3d || s->index < 0 || s->index >= modDoc.curve3d->count)
      fail("a selected curve point is not in the curve", NULL);
    break;
  case SEL_SHAPES:
  case SEL_SHAPE_POINTS: {
    if (!s->shape)
      break;
    shapeSetDef *set = modDoc.shapeSet;
    bool found = false;
    for (int i = 0; set && i < set->count; i++)
      found = found || set->shapes[i] == s->shape;
    if (!found)
      fail("a selected shape is not in the shape set", NULL);
    if (s->curve) {
      bool has = false;
      for (int i = 0; i < s->shape->count; i++)
        has = has || s->shape->curves[i] == s->curve;
      if (!has)
        fail("a selected shape curve is not in its shape", NULL);
      if (s->shapePoint && (s->shapePoint < s->curve->points || s->shapePoint >= s->curve->points + s->curve->count))
        fail("a selected shape point is not in its curve", NULL);
    }
    break;
  }
  default: break;
  }
}

void checkDocument()
{
  char why[256];
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    // Polygons being drawn on a face keep their edges after the mesh's own,
    // outside its faces until Proceed: the mesh without them is checked.
    obj3dDef mesh = o->mesh;
    const facePolyDef &drawing = modDoc.facePoly;
    if (drawing.mesh == &o->mesh && drawing.baseEdges >= 0 && drawing.baseEdges <= mesh.nbEdges)
      mesh.nbEdges = drawing.baseEdges;
    if (!obj3dValidate(&mesh, why, sizeof why))
      fail(o->def.name, why);
  }
  for (listDef *n = modDoc.selection; n; n = n->next)
    checkSelection((selectionDef *)n->item);
  // The morph tools put every vertex back to its saved rest position.
  if (modObjDef *m = modDoc.morphObject)
    if (inList(modDoc.objects, m) && m->mesh.nbSaved != m->mesh.nbVertices) {
      snprintf(why, sizeof why, "%d saved positions for %d vertices", m->mesh.nbSaved, m->mesh.nbVertices);
      fail("the morph object", why);
    }
  if (memFaultCount() > in.faults)
    fail("the allocator reported a fault", NULL);
}

// ---- where things are ----

// Every position a tool may move: the vertices of each object, its bones'
// ends, its projectors' frames and its centre, box corner and pivot, the
// blob's components, the 3D curve's points and the 2D shapes' points.  An
// element is (kind, owner, index); its owner's count beside it says when the
// elements were renumbered.
enum { PLACE_VERTEX, PLACE_BONE, PLACE_PROJECTOR, PLACE_FRAME, PLACE_BLOB, PLACE_CURVE3D, PLACE_SHAPE_POINT,
       PLACE_KINDS };
const char *const placeNames[PLACE_KINDS] = {"vertex", "bone", "projector", "centre, box and pivot", "blob component",
                                             "curve point", "shape point"};
// The kinds an object owns.
bool objectPlace(int kind) { return kind <= PLACE_FRAME; }

struct placeKeyDef {
  int kind;
  const void *owner;
  int index;  // -1: every element of the owner
  bool operator<(const placeKeyDef &o) const
  {
    if (kind != o.kind)
      return kind < o.kind;
    if (owner != o.owner)
      return owner < o.owner;
    return index < o.index;
  }
};

struct placesDef {
  std::map<placeKeyDef, std::vector<float>> at;
  std::map<placeKeyDef, int> counts;  // index -1
  int undoCount;
};

void addPlace(placesDef *p, int kind, const void *owner, int index, std::vector<float> values)
{
  p->at[{kind, owner, index}] = std::move(values);
}

std::vector<float> floatsOf(const float *f, int n) { return std::vector<float>(f, f + n); }

void collectBones(boneDef *b, std::vector<boneDef *> *out, int depth = 0)
{
  if (!b || depth > BONE_MAX_DEPTH)
    return;
  out->push_back(b);
  for (int i = 0; i < b->nbSons; i++)
    collectBones(b->sons[i], out, depth + 1);
}

std::vector<float> blobComponentPlace(const blobCompDef *c)
{
  std::vector<float> v;
  switch (c->kind) {
  case BLOB_SPHERE: {
    const blobSphereDef *s = (const blobSphereDef *)c;
    v = {s->centre.x, s->centre.y, s->centre.z, s->radius};
    break;
  }
  case BLOB_ELLIPSE: {
    const blobEllipseDef *e = (const blobEllipseDef *)c;
    v = {e->centre.x, e->centre.y, e->centre.z, e->radii[0], e->radii[1], e->radii[2]};
    v.insert(v.end(), e->axes.m, e->axes.m + 12);
    break;
  }
  case BLOB_FACE: {
    const blobFaceDef *f = (const blobFaceDef *)c;
    v = floatsOf(f->matrix.m, 12);
    v.push_back(f->radius);
    break;
  }
  case BLOB_SPLINE: {
    const blobSplineDef *sp = (const blobSplineDef *)c;
    for (int i = 0; sp->curve && i < sp->curve->count; i++)
      v.insert(v.end(), {sp->curve->points[i].x, sp->curve->points[i].y, sp->curve->points[i].z});
    for (int i = 0; sp->radii && i < sp->radiusCount; i++)
      v.push_back(sp->radii[i]);
    break;
  }
  }
  return v;
}

// The owner of places that outlive their records (stable): an object by its
// scene list node's id (undo puts a copy in the object's node), the blob and
// the 3D curve as the one of their kind, a shape curve by its place in the
// shape set.
const void *stableOwner(intptr_t key) { return (const void *)key; }

// Where everything is now; stable: owners as stableOwner keys, else the
// records' addresses.
placesDef takePlaces(bool stable = false)
{
  placesDef p;
  p.undoCount = modDoc.undoCount;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *record = (modObjDef *)n->item;
    const void *o = stable ? stableOwner(n->id) : record;
    p.counts[{PLACE_FRAME, o, -1}] = 1;
    addPlace(&p, PLACE_FRAME, o, 0,
             {record->center.x, record->center.y, record->center.z, record->max.x, record->max.y, record->max.z,
              record->pivot.x, record->pivot.y, record->pivot.z});
    p.counts[{PLACE_VERTEX, o, -1}] = record->mesh.nbVertices;
    for (int i = 0; i < record->mesh.nbVertices; i++) {
      const vertex3dDef &v = record->mesh.vertices[i];
      addPlace(&p, PLACE_VERTEX, o, i, {v.x, v.y, v.z});
    }
    std::vector<boneDef *> bones;
    collectBones(record->skeleton, &bones);
    p.counts[{PLACE_BONE, o, -1}] = (int)bones.size();
    for (size_t i = 0; i < bones.size(); i++) {
      const boneDef *b = bones[i];
      addPlace(&p, PLACE_BONE, o, (int)i,
               {b->center.x, b->center.y, b->center.z, b->center.x + b->zAxis.x * b->length,
                b->center.y + b->zAxis.y * b->length, b->center.z + b->zAxis.z * b->length});
    }
    p.counts[{PLACE_PROJECTOR, o, -1}] = record->projectorCount;
    for (int i = 0; i < record->projectorCount; i++) {
      const txtProjDef *t = record->projectors[i];
      if (!t)
        continue;
      std::vector<float> v = floatsOf(t->matrix.m, 12);
      v.insert(v.end(), {t->center.x, t->center.y, t->center.z, t->size.x, t->size.y, t->size.z});
      addPlace(&p, PLACE_PROJECTOR, o, i, v);
    }
  }
  if (const blobDef *b = modDoc.blob) {
    const void *o = stable ? stableOwner(0) : b;
    p.counts[{PLACE_BLOB, o, -1}] = b->count;
    for (int i = 0; i < b->count; i++)
      if (b->components[i])
        addPlace(&p, PLACE_BLOB, o, i, blobComponentPlace(b->components[i]));
  }
  if (const curve3dDef *c = modDoc.curve3d) {
    const void *o = stable ? stableOwner(0) : c;
    p.counts[{PLACE_CURVE3D, o, -1}] = c->count;
    for (int i = 0; i < c->count; i++)
      addPlace(&p, PLACE_CURVE3D, o, i, {c->points[i].x, c->points[i].y, c->points[i].z});
  }
  for (int s = 0; modDoc.shapeSet && s < modDoc.shapeSet->count; s++) {
    const shape2dDef *shape = modDoc.shapeSet->shapes[s];
    for (int k = 0; shape && k < shape->count; k++) {
      const curve2dDef *c = shape->curves[k];
      if (!c)
        continue;
      const void *o = stable ? stableOwner(((intptr_t)s << 32) + k) : c;
      p.counts[{PLACE_SHAPE_POINT, o, -1}] = c->count;
      for (int i = 0; i < c->count; i++)
        addPlace(&p, PLACE_SHAPE_POINT, o, i, {c->points[i].x, c->points[i].y});
    }
  }
  return p;
}

void checkFinite(const placesDef &p)
{
  for (const auto &e : p.at)
    for (float f : e.second)
      if (!std::isfinite(f)) {
        char what[96];
        snprintf(what, sizeof what, "%s %d", placeNames[e.first.kind], e.first.index);
        fail("a position is not finite", what);
      }
}

// A point with its neighbours: an anchor's handles follow it, a handle's
// partner across the anchor follows the handle.
void allowWithNeighbours(std::set<placeKeyDef> *ok, int kind, const void *owner, int i, int count, int closed)
{
  for (int d = -2; d <= 2; d++) {
    int j = i + d;
    if (closed && count > 0)
      j = (j + count) % count;
    ok->insert({kind, owner, j});
  }
}

int boneIndex(modObjDef *o, const boneDef *b)
{
  std::vector<boneDef *> bones;
  collectBones(o->skeleton, &bones);
  for (size_t i = 0; i < bones.size(); i++)
    if (bones[i] == b)
      return (int)i;
  return -1;
}

void allowBoneTree(std::set<placeKeyDef> *ok, modObjDef *o, const boneDef *b)
{
  std::vector<boneDef *> bones, tree;
  collectBones(o->skeleton, &bones);
  collectBones((boneDef *)b, &tree);
  for (size_t i = 0; i < bones.size(); i++)
    for (boneDef *t : tree)
      if (bones[i] == t)
        ok->insert({PLACE_BONE, o, (int)i});
}

// Vertex i of o (-1: all) may move, and with it o's box and centre.
void allowVertex(std::set<placeKeyDef> *ok, const modObjDef *o, int i)
{
  ok->insert({PLACE_VERTEX, o, i});
  ok->insert({PLACE_FRAME, o, -1});
}

// What the selection lets move: each record's element (a face's or edge's
// vertices, a bone with the bones it carries), everything of a selected
// object, a curve point or shape point with its handles, a shape's curves;
// the current projector.  Curve points flagged selected count too.
void allowSelection(std::set<placeKeyDef> *ok)
{
  for (listDef *n = modDoc.selection; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    modObjDef *o = inList(modDoc.objects, s->object) ? s->object : NULL;
    if (s->bone && o) {
      // Its start is its father's end.
      allowBoneTree(ok, o, s->bone);
      if (s->bone->father)
        ok->insert({PLACE_BONE, o, boneIndex(o, s->bone->father)});
      // A pose deforms the mesh the bones carry.
      allowVertex(ok, o, -1);
      continue;
    }
    // A bevel's drag slides the vertices its records made, which the
    // selection does not name; the Grab tool moves the neighbours within its
    // radius with the grabbed vertex.
    if (o && (modDoc.toolId == TOOL_EDGE_BEVEL || modDoc.toolId == TOOL_VTX_BEVEL || modDoc.toolId == TOOL_VTX_GRAB))
      allowVertex(ok, o, -1);
    switch (modDoc.selKind) {
    case SEL_OBJECTS:
      if (o)
        for (int k : {PLACE_VERTEX, PLACE_BONE, PLACE_PROJECTOR, PLACE_FRAME})
          ok->insert({k, o, -1});
      break;
    case SEL_VERTICES:
      if (o)
        allowVertex(ok, o, s->index);
      break;
    case SEL_FACES:
      if (o && s->face >= o->mesh.faces && s->face < o->mesh.faces + o->mesh.nbFaces)
        for (int k = 0; k < s->face->nbPoints; k++)
          allowVertex(ok, o, s->face->vertexIndexes[k]);
      break;
    case SEL_EDGES:
      if (o && s->index >= 0 && s->index < o->mesh.nbEdges) {
        allowVertex(ok, o, o->mesh.edges[s->index].vertex0);
        allowVertex(ok, o, o->mesh.edges[s->index].vertex1);
      }
      break;
    case SEL_BLOB:
      ok->insert({PLACE_BLOB, modDoc.blob, s->index});
      break;
    case SEL_CURVE3D:
      if (modDoc.curve3d)
        allowWithNeighbours(ok, PLACE_CURVE3D, modDoc.curve3d, s->index, modDoc.curve3d->count,
                            modDoc.curve3d->closed);
      break;
    case SEL_SHAPES:
      for (int k = 0; s->shape && k < s->shape->count; k++)
        ok->insert({PLACE_SHAPE_POINT, s->shape->curves[k], -1});
      break;
    case SEL_SHAPE_POINTS:
      if (s->curve && s->shapePoint >= s->curve->points && s->shapePoint < s->curve->points + s->curve->count)
        allowWithNeighbours(ok, PLACE_SHAPE_POINT, s->curve, (int)(s->shapePoint - s->curve->points),
                            s->curve->count, s->curve->closed);
      break;
    default: break;
    }
  }
  if (const curve3dDef *c = modDoc.curve3d)
    for (int i = 0; i < c->count; i++)
      if (c->points[i].selected)
        allowWithNeighbours(ok, PLACE_CURVE3D, c, i, c->count, c->closed);
  for (int sh = 0; modDoc.shapeSet && sh < modDoc.shapeSet->count; sh++) {
    const shape2dDef *shape = modDoc.shapeSet->shapes[sh];
    for (int k = 0; shape && k < shape->count; k++) {
      const curve2dDef *c = shape->curves[k];
      for (int i = 0; c && i < c->count; i++)
        if (c->points[i].selected)
          allowWithNeighbours(ok, PLACE_SHAPE_POINT, c, i, c->count, c->closed);
    }
  }
  if (modDoc.currentProjector)
    for (listDef *n = modDoc.objects; n; n = n->next) {
      modObjDef *o = (modObjDef *)n->item;
      for (int i = 0; i < o->projectorCount; i++)
        if (o->projectors[i] == modDoc.currentProjector)
          ok->insert({PLACE_PROJECTOR, o, i});
    }
}

bool allowed(const std::set<placeKeyDef> &ok, const placeKeyDef &k)
{
  return ok.count(k) || ok.count({k.kind, k.owner, -1});
}

// An element for a message: "vertex 3 of Box 1".  The owner of stable
// places is a scene node id; an object no longer in the scene has no name.
std::string placeText(const placeKeyDef &k, bool stable = false)
{
  std::string owner = k.kind == PLACE_BLOB      ? "the blob"
                      : k.kind == PLACE_CURVE3D ? "the 3D curve"
                      : !objectPlace(k.kind)    ? "a shape curve"
                      : stable                  ? "the object of scene node " + std::to_string((intptr_t)k.owner)
                      : inList(modDoc.objects, k.owner) && ((const modObjDef *)k.owner)->def.name
                          ? ((const modObjDef *)k.owner)->def.name
                          : "an object";
  return std::string(placeNames[k.kind]) + " " + std::to_string(k.index) + " of " + owner;
}

// The first difference between the places was and now, "" when they agree:
// an owner or element only one of them has, a count or a position that
// differs.  Only the elements part takes (NULL: all).
std::string placesDiffer(const placesDef &was, const placesDef &now, bool stable,
                         const std::function<bool(const placeKeyDef &)> &part = nullptr)
{
  auto in = [&](const placeKeyDef &k) { return !part || part(k); };
  for (const auto &c : was.counts) {
    auto n = now.counts.find(c.first);
    if (!in(c.first))
      continue;
    if (n == now.counts.end())
      return placeText(c.first, stable) + ": gone";
    if (n->second != c.second)
      return placeText(c.first, stable) + ": " + std::to_string(n->second) + " elements for " +
             std::to_string(c.second);
  }
  for (const auto &c : now.counts)
    if (in(c.first) && !was.counts.count(c.first))
      return placeText(c.first, stable) + ": new";
  for (const auto &e : was.at) {
    auto n = now.at.find(e.first);
    if (in(e.first) && (n == now.at.end() || n->second != e.second))
      return placeText(e.first, stable) + ": moved";
  }
  for (const auto &e : now.at)
    if (in(e.first) && !was.at.count(e.first))
      return placeText(e.first, stable) + ": new";
  return "";
}

// ---- the scene as the undo rule sees it ----

// One Undo gives back the scene as it was before the step it takes back,
// and every change in a kind where Undo works records a step.  The scene
// here is what the undo ring holds: the objects in the order of the list,
// each by name and content (type and mesh; placement matrix, centre, box
// and pivot; the faces' colours, materials and maps with their texels, the
// texture slots and the projectors with their UV maps), the 2D shape set,
// the 3D curve and the blob (points and components, not the editors'
// selected flags), and the selection kind.  Left out are the bones,
// animation and morph targets (their modes keep no steps), lights, cameras
// and materials' own values.  Each part is kept as a hash, cheap enough to
// take before every action.
struct hashDef {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void *p, size_t n)
  {
    for (size_t i = 0; p && i < n; i++) {
      h ^= ((const uint8_t *)p)[i];
      h *= 1099511628211ull;
    }
  }
  template <class T> void add(const T &v) { bytes(&v, sizeof v); }
  void vec(const vec3dDef &v) { add(v.x), add(v.y), add(v.z); }
};

struct objectSumDef {
  int nodeId;  // told, not compared: a restored object is judged by its place
  std::string name;
  uint64_t mesh, frame, look;
};

enum { PART_OBJECTS = 1, PART_SHAPES = 2, PART_CURVE = 4, PART_BLOB = 8, PART_ALL = 15 };

struct sceneDef {
  std::vector<objectSumDef> objects;
  uint64_t shapes, curve, blob;
  int selKind, toolId;
  bool pending;  // a tool's work was pending (modDoc.pendingTool)
  bool showing;  // a mode showed an object in a shape it does not keep
};

objectSumDef objectSum(const listDef *n)
{
  const modObjDef *o = (const modObjDef *)n->item;
  const obj3dDef &m = o->mesh;
  hashDef mesh, frame, look;
  mesh.add(o->def.type);
  // The history's depth and the edges (their sharp flags) are kept by the
  // scene file too: a command may change only them.
  mesh.add(o->def.childCount);
  mesh.add(m.nbEdges);
  for (int e = 0; e < m.nbEdges && m.edges; e++)
    mesh.add(m.edges[e].vertex0), mesh.add(m.edges[e].vertex1), mesh.add(m.edges[e].attr[2]);
  mesh.add(m.nbVertices);
  for (int i = 0; i < m.nbVertices; i++)
    mesh.vec(m.vertices[i]);
  mesh.add(m.nbFaces);
  for (int f = 0; f < m.nbFaces; f++) {
    const face3dDef &fc = m.faces[f];
    mesh.add(fc.nbPoints);
    mesh.bytes(fc.vertexIndexes, sizeof(int) * (size_t)fc.nbPoints);
    look.bytes(fc.levels, sizeof fc.levels);
    look.add(fc.red), look.add(fc.green), look.add(fc.blue), look.add(fc.wideLevels), look.add(fc.matHidden);
    look.add(fc.tex != NULL);
    if (fc.tex) {
      look.bytes(fc.tex->maps, sizeof fc.tex->maps);
      look.bytes(face3dTexels(fc.tex), sizeof(int[2]) * (size_t)fc.nbPoints);
    }
  }
  look.add(m.nbTextures);
  look.bytes(m.textures, sizeof(void *) * (size_t)m.nbTextures);
  look.add(o->projectorCount);
  for (int i = 0; i < o->projectorCount; i++) {
    const txtProjDef *t = o->projectors[i];
    if (!t)
      continue;
    look.add(t->kind), look.add(t->matrix), look.vec(t->center), look.vec(t->size), look.add(t->loops);
    look.add(t->texture), look.add(t->glossTexture), look.add(t->bumpTexture), look.add(t->alphaTexture);
    look.add(t->faceCount);
    look.bytes(t->faces, sizeof(int) * (size_t)t->faceCount);
    look.add(t->uvCount);
    look.bytes(t->uvPoints, sizeof(int[2]) * (size_t)t->uvCount);
    look.add(t->luminosity);
    look.bytes(t->name, t->name ? strlen(t->name) + 1 : 0);
  }
  frame.add(o->def.matrix), frame.vec(o->center), frame.vec(o->max), frame.vec(o->pivot);
  return {n->id, o->def.name ? o->def.name : "", mesh.h, frame.h, look.h};
}

uint64_t shapesSum(const shapeSetDef *set)
{
  hashDef h;
  h.add(set ? set->count : 0);
  for (int s = 0; set && s < set->count; s++) {
    const shape2dDef *shape = set->shapes[s];
    h.add(shape ? shape->count : -1);
    for (int k = 0; shape && k < shape->count; k++) {
      const curve2dDef *c = shape->curves[k];
      if (!c)
        continue;
      h.add(c->count), h.add(c->closed), h.add(c->primitive), h.add(c->param1), h.add(c->param2), h.add(c->matrix);
      for (int i = 0; i < c->count; i++) {
        const curve2dPointDef &p = c->points[i];
        h.add(p.x), h.add(p.y), h.add(p.onCurve), h.add(p.continuity);
      }
    }
  }
  return h.h;
}

uint64_t curveSum(const curve3dDef *c)
{
  hashDef h;
  h.add(c ? c->count : 0);
  if (c) {
    h.add(c->closed), h.add(c->matrix);
    for (int i = 0; i < c->count; i++) {
      const curve3dPointDef &p = c->points[i];
      h.add(p.x), h.add(p.y), h.add(p.z), h.add(p.onCurve), h.add(p.continuity);
    }
  }
  return h.h;
}

// A component's strength (each kind keeps it in its own place).
float blobStrength(const blobCompDef *c)
{
  switch (c->kind) {
  case BLOB_SPHERE: return ((const blobSphereDef *)c)->strength;
  case BLOB_ELLIPSE: return ((const blobEllipseDef *)c)->strength;
  case BLOB_FACE: return ((const blobFaceDef *)c)->strength;
  case BLOB_SPLINE: return ((const blobSplineDef *)c)->strength;
  default: return 0;
  }
}

// The blob as its steps keep it: the threshold (a typed Threshold is a step
// of its own), and each component's place, strength and, for a spline, its
// radius mode; a mesh component's vertices too (its panel's centre moves
// them, not its placement).
uint64_t blobSum(const blobDef *b)
{
  hashDef h;
  h.add(b ? b->count : 0);
  if (b)
    h.add(b->threshold);
  for (int i = 0; b && i < b->count; i++) {
    const blobCompDef *c = b->components[i];
    h.add(c ? c->kind : -1);
    if (!c)
      continue;
    std::vector<float> v = blobComponentPlace(c);
    h.bytes(v.data(), v.size() * sizeof(float));
    h.add(blobStrength(c));
    if (c->kind == BLOB_SPLINE)
      h.add(((const blobSplineDef *)c)->radiusMode);
    if (c->kind == BLOB_FACE) {
      const blobFaceDef *f = (const blobFaceDef *)c;
      h.add(shapesSum(f->shapes));
      h.add(f->mesh ? f->mesh->nbVertices : -1);
      for (int v = 0; f->mesh && v < f->mesh->nbVertices; v++)
        h.vec(f->mesh->vertices[v]);
    }
  }
  return h.h;
}

bool poseShowing(const modObjDef *o);

sceneDef takeScene()
{
  sceneDef s;
  for (listDef *n = modDoc.objects; n; n = n->next)
    s.objects.push_back(objectSum(n));
  s.shapes = shapesSum(modDoc.shapeSet);
  s.curve = curveSum(modDoc.curve3d);
  s.blob = blobSum(modDoc.blob);
  s.selKind = modDoc.selKind;
  s.toolId = modDoc.toolId;
  s.pending = modDoc.pendingTool != 0;
  s.showing = modDoc.toolId >= TOOL_MORPH_LIST && modDoc.toolId <= TOOL_MORPH_PLAY;
  for (listDef *n = modDoc.objects; n && !s.showing; n = n->next)
    s.showing = poseShowing((const modObjDef *)n->item);
  // An open deformer shows its objects through its lattice until its Ok.
  s.showing = s.showing || deformerOpen();
  return s;
}

// The part of the scene an editing kind edits besides the objects.
unsigned partOfKind(int selKind)
{
  switch (selKind) {
  case SEL_SHAPES:
  case SEL_SHAPE_POINTS: return PART_SHAPES;
  case SEL_CURVE3D: return PART_CURVE;
  case SEL_BLOB: return PART_BLOB;
  default: return 0;
  }
}

// The parts that differ between two scenes.
unsigned partsDiffering(const sceneDef &a, const sceneDef &b)
{
  unsigned d = 0;
  bool same = a.objects.size() == b.objects.size();
  for (size_t i = 0; same && i < a.objects.size(); i++) {
    const objectSumDef &x = a.objects[i], &y = b.objects[i];
    same = x.name == y.name && x.mesh == y.mesh && x.frame == y.frame && x.look == y.look;
  }
  if (!same)
    d |= PART_OBJECTS;
  if (a.shapes != b.shapes)
    d |= PART_SHAPES;
  if (a.curve != b.curve)
    d |= PART_CURVE;
  if (a.blob != b.blob)
    d |= PART_BLOB;
  return d;
}

// The first difference in the parts between the scene was and now, "".
std::string sceneDiffer(const sceneDef &was, const sceneDef &now, unsigned parts)
{
  unsigned d = partsDiffering(was, now) & parts;
  if (d & PART_OBJECTS) {
    std::string counts = " (" + std::to_string(now.objects.size()) + " objects for " +
                         std::to_string(was.objects.size()) + ")";
    for (size_t i = 0; i < was.objects.size() || i < now.objects.size(); i++) {
      std::string at = "object " + std::to_string(i + 1) + " of the list";
      if (i >= now.objects.size())
        return at + " (\"" + was.objects[i].name + "\") is missing" + counts;
      const objectSumDef &y = now.objects[i];
      std::string it = at + " (\"" + y.name + "\", scene node " + std::to_string(y.nodeId) + ")";
      if (i >= was.objects.size())
        return it + " is one too many" + counts;
      const objectSumDef &x = was.objects[i];
      if (x.name != y.name)
        return it + " should be \"" + x.name + "\" (scene node " + std::to_string(x.nodeId) + ")" + counts;
      if (x.mesh != y.mesh)
        return it + ": its mesh differs";
      if (x.frame != y.frame)
        return it + ": its placement, centre, box or pivot differs";
      if (x.look != y.look)
        return it + ": its faces' colours, materials, maps, texels or projectors differ";
    }
  }
  if (d & PART_SHAPES)
    return "the 2D shape set differs";
  if (d & PART_CURVE)
    return "the 3D curve differs";
  if (d & PART_BLOB)
    return "the blob differs";
  return "";
}

// ---- each object's own shape ----

// A mode may show a shape the object does not keep: the morph tools show
// the targets mixed in, the sequence editor a keyframe's pose, and both keep
// the object's own (rest) shape in the vertices' saved positions while they
// last.  What the user made is that rest shape: every save writes it,
// whatever the mode, and leaving the mode, by whatever way, puts it back.
// The check keeps each shown object's rest shape itself, read from the
// saved positions while the mode shows it (not while the target's vertex
// step runs: its scale and rotate tools keep their start positions there),
// and holds on to it when the mode is left with the shown shape in the
// vertices (unless a step of the action that left it took the object on),
// so that a later save is judged by it too.
struct restDef {
  std::vector<float> rest;  // x, y, z per vertex
  bool shown;    // its mode shows another shape now
  bool pinned;   // left its mode with the shown shape still in its vertices
  int tool;      // the mode's tool last seen
  int leftAt;    // pinned: the action that left the mode
};
std::map<int, restDef> rests;  // by scene node id; only shown or pinned objects
// The objects a step of the current top-level action names: a command that
// ended the mode and changed them took their shape on in its step.
std::set<int> steppedIds;

std::vector<float> positionsOf(const vec3dDef *v, int n, size_t stride)
{
  std::vector<float> p;
  for (int i = 0; v && i < n; i++) {
    const vec3dDef *at = (const vec3dDef *)((const char *)v + stride * (size_t)i);
    p.insert(p.end(), {at->x, at->y, at->z});
  }
  return p;
}
std::vector<float> verticesOf(const obj3dDef &m) { return positionsOf(m.vertices, m.nbVertices, sizeof(vertex3dDef)); }

bool morphShowing(const modObjDef *o)
{
  return o == modDoc.morphObject && modDoc.toolId >= TOOL_MORPH_LIST && modDoc.toolId <= TOOL_MORPH_PLAY;
}
bool poseShowing(const modObjDef *o)
{
  int t = modDoc.toolId;
  return o == modDoc.animObject &&
         (t == TOOL_ANIM_KEYFRAMES || t == TOOL_BONE_POSE || t == TOOL_IK_TARGET || t == TOOL_ANIM_PLAY);
}

// Brings rests up to the scene as it stands.
void restObserve()
{
  std::map<int, restDef> now;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    const modObjDef *o = (const modObjDef *)n->item;
    auto was = rests.find(n->id);
    restDef r = was != rests.end() ? was->second : restDef();
    bool had = was != rests.end();
    std::vector<float> mesh = verticesOf(o->mesh);
    if (morphShowing(o) || poseShowing(o)) {
      bool keep = had && r.shown && modDoc.toolId == TOOL_MORPH_VERTEX && r.rest.size() == mesh.size();
      if (!keep)
        r.rest = o->mesh.saved && o->mesh.nbSaved == o->mesh.nbVertices
                     ? positionsOf(o->mesh.saved, o->mesh.nbSaved, sizeof(vec3dDef))
                     : mesh;
      r.shown = true;
      r.pinned = false;
      r.tool = modDoc.toolId;
      now[n->id] = r;
    } else if (had && r.rest.size() == mesh.size() && r.rest != mesh && !steppedIds.count(n->id)) {
      if (!r.pinned)
        r.leftAt = in.actions;
      r.shown = false;
      r.pinned = true;
      now[n->id] = r;
    }
  }
  rests.swap(now);
}

// The shape a save must write for the object of node id whose vertices are
// mesh: its rest shape while shown or pinned, else the vertices.
const std::vector<float> &ownShape(int id, const std::vector<float> &mesh, std::string *why)
{
  auto r = rests.find(id);
  if (r == rests.end())
    return mesh;
  *why = r->second.shown ? " (its own shape, while tool " + std::to_string(r->second.tool) + " shows another)"
                         : " (its own shape: tool " + std::to_string(r->second.tool) + ", left at action " +
                               std::to_string(r->second.leftAt) + ", showed another)";
  return r->second.rest;
}

// ---- the undo ring ----

// Every step is seen as it is recorded: the link hands undoRecord,
// undoRecordPanelEdit, undoBack and undoDialog to the wrappers below the
// session (fuzz/CMakeLists.txt).  A step keeps the scene as it stood when
// it was recorded, in stable places, found by its message (an allocation of
// its own while the step lives).  It keeps, too, the scene as the undo
// rule sees it before the change it stands for (`before`): for a step
// recorded before its change the scene at the call; for an addition,
// recorded after it, the scene when the user's action began (the first
// step of an action; a later one: the scene at the call less the objects
// it names), with the selection kind of the call.
struct stepDef {
  int64_t seq;               // recording order in the session, from 1
  int kind;                  // UNDO_...
  std::vector<int> listIds;  // the scene nodes of its objects
  placesDef scene;
  sceneDef before;
  unsigned stale;            // parts changed since without a step (where that is allowed)
  int epoch;                 // the scene it was recorded in (sceneEpoch)
  int session;               // a shape, curve or blob step: the editor session it was taken in
  std::map<int, restDef> rests;  // its objects' own shapes, for those a mode showed
};
std::map<const char *, stepDef> steps;
int64_t stepCount;  // steps recorded in the session
bool undone;        // an Undo ran during the current action

// ---- the editors' sessions ----

// Each opening of the shape, 3D curve or blob editor is a session; one the
// user leaves with its work thrown away (its part empty, no object built in
// the action that left it: Cancel, Escape's Yes) is abandoned, and no later
// Undo may bring back its steps.
struct {
  unsigned part;         // the part the open editor edits (partOfKind), 0 none
  int session;           // the current or last session
  int closedAt;          // the action that left the last session, 0 none
  int64_t objectSteps;   // object steps recorded when that action began
} editor;
std::set<int> abandoned;
int64_t objectStepCount;   // object steps (added, changed, deleted) recorded
int64_t objectStepsBefore; // ... when the current top-level action began

bool editorPartEmpty(unsigned part)
{
  switch (part) {
  case PART_SHAPES: return !modDoc.shapeSet || modDoc.shapeSet->count == 0;
  case PART_CURVE: return !modDoc.curve3d || modDoc.curve3d->count == 0;
  case PART_BLOB: return !modDoc.blob || modDoc.blob->count == 0;
  default: return false;
  }
}

// Follows the editor the selection kind says is open.
void editorObserve()
{
  unsigned part = partOfKind(modDoc.selKind);
  if (part == editor.part)
    return;
  if (editor.part) {
    editor.closedAt = in.actions;
    editor.objectSteps = objectStepsBefore;
  }
  if (part)
    ++editor.session;
  editor.part = part;
}

// At the end of a top-level action that began in the editor of partLeft:
// a session it left is abandoned when its work is gone and no object step
// took it (an Undo that walked out of the editor abandons nothing: Redo
// may bring its steps back).
void editorActionEnds(unsigned partLeft)
{
  editorObserve();
  if (editor.closedAt == in.actions && partLeft && !editor.part && !undone && objectStepCount == editor.objectSteps &&
      editorPartEmpty(partLeft))
    abandoned.insert(editor.session);
}

// Entry kinds past the blob's mark the place where Undo stops: the ring
// holds no change for them.  (Compared by number, so that the check does
// not depend on the marker's name.)
bool stopEntry(int kind) { return kind > UNDO_BLOB; }

// The user's latest action (a top-level action or a dialog's answer): the
// scene when it began, and whether it recorded a step since.
struct {
  sceneDef scene;
  bool recorded;
} userAction;

void userActionStarts()
{
  userAction.scene = takeScene();
  userAction.recorded = false;
}

// The document's scene was cleared (File > New, a load): the rule does not
// cover the action that did it.
bool sceneReplaced;
// Counts the scenes the session has had (New, a load): a step of an earlier
// scene is out of Undo's reach.
int sceneEpoch;

const undoEntryDef *ringEntry(int i) { return &modDoc.undoRing[undoRingSlot(modDoc.undoStart + i)]; }
const char *newestMessage() { return modDoc.undoCount > 0 ? ringEntry(modDoc.undoCount - 1)->message : NULL; }

// After a call that may have recorded a step: a newest step that was not
// the newest before the call is new, recorded over the scene `before`
// (`atCall` as the undo rule sees it).
void stepRecorded(const char *newestBefore, placesDef &&before, sceneDef &&atCall)
{
  if (modDoc.undoCount < 1 || newestMessage() == newestBefore)
    return;
  const undoEntryDef *e = ringEntry(modDoc.undoCount - 1);
  stepDef &s = steps[e->message];
  s.seq = ++stepCount;
  s.kind = e->kind;
  s.listIds.clear();
  s.rests.clear();
  for (int i = 0; i < e->nObjects; i++) {
    s.listIds.push_back(e->objects[i].listId);
    auto r = rests.find(e->objects[i].listId);
    if (r != rests.end())
      s.rests[r->first] = r->second;
  }
  s.epoch = sceneEpoch;
  s.session = e->kind > UNDO_DELETED ? editor.session : 0;
  if (e->kind <= UNDO_DELETED) {
    ++objectStepCount;
    steppedIds.insert(s.listIds.begin(), s.listIds.end());
  }
  s.scene = std::move(before);
  // A step recorded while a tool's work is pending may hold the objects as
  // they were before the work (a drawing's saved mesh), not as at the call.
  s.stale = atCall.pending ? PART_OBJECTS : 0;
  if (e->kind == UNDO_ADDED && !userAction.recorded) {
    int selKind = atCall.selKind, toolId = atCall.toolId;
    s.before = userAction.scene;
    s.before.selKind = selKind;
    s.before.toolId = toolId;
  } else {
    s.before = std::move(atCall);
    if (e->kind == UNDO_ADDED) {
      std::vector<objectSumDef> &o = s.before.objects;
      for (int id : s.listIds)
        for (size_t k = 0; k < o.size(); k++)
          if (o[k].nodeId == id)
            o.erase(o.begin() + (long)k--);
    }
  }
  userAction.recorded = true;
}

// A stop marked in the ring by a call fuzz_ui does not wrap: a step that
// gives nothing back.
void stopSeen(const undoEntryDef *e)
{
  stepDef &s = steps[e->message];
  s = stepDef();
  s.seq = ++stepCount;
  s.kind = e->kind;
  s.epoch = sceneEpoch;
  s.before = takeScene();
  s.stale = PART_ALL;
  userAction.recorded = true;
}

// After each action: every step in the ring was seen being recorded; the
// steps that left it are forgotten.
void syncSteps()
{
  std::map<const char *, stepDef> kept;
  for (int i = 0; i < modDoc.undoCount; i++) {
    auto s = steps.find(ringEntry(i)->message);
    if (s == steps.end() && stopEntry(ringEntry(i)->kind)) {
      stopSeen(ringEntry(i));
      s = steps.find(ringEntry(i)->message);
    }
    if (s == steps.end())
      fail("an undo step was recorded out of fuzz_ui's sight", ringEntry(i)->message);
    kept.insert(steps.extract(s));
  }
  steps.swap(kept);
}

// A ring entry as it stood before an Undo freed it.
struct ringCopyDef {
  const char *message;  // the key into steps (not read: it may be freed)
  std::string text;
  int kind;
  std::vector<const modObjDef *> copies;
};

std::vector<ringCopyDef> ringNow()
{
  std::vector<ringCopyDef> r;
  for (int i = 0; i < modDoc.undoCount; i++) {
    const undoEntryDef *e = ringEntry(i);
    ringCopyDef c = {e->message, e->message ? e->message : "", e->kind, {}};
    for (int k = 0; k < e->nObjects; k++)
      c.copies.push_back(e->objects[k].copy);
    r.push_back(c);
  }
  return r;
}

bool sceneHasNode(int id)
{
  for (listDef *n = modDoc.objects; n; n = n->next)
    if (n->id == id)
      return true;
  return false;
}

bool objectSelKind(int k) { return k == SEL_OBJECTS || k == SEL_FACES || k == SEL_VERTICES || k == SEL_EDGES; }

// After an Undo that took ring entries before[kept..] off the top (in the
// selection kind selKind): each step it applied gives back what it recorded.
// An object a step copied is as it was when the oldest such step undone was
// recorded (a deleted one comes back with its list id), an object
// an added step names is gone, and the blob, the 3D curve or the shapes are
// as they were when the oldest step undone was recorded.
void checkUndo(const std::vector<ringCopyDef> &before, int selKind)
{
  size_t kept = (size_t)modDoc.undoCount;
  if (kept > before.size())
    fail("an Undo added undo steps", NULL);
  for (size_t i = 0; i < kept; i++)
    if (ringEntry((int)i)->message != before[i].message)
      fail("an Undo changed a step it did not take", before[i].text.c_str());
  // The places each part must have, with the step that says so: part kind
  // -1 is an object (a stable owner), else every element of that kind.
  struct wantDef {
    placesDef places;
    std::string step;
  };
  std::map<std::pair<int, const void *>, wantDef> want;
  std::set<const void *> gone;
  auto objectPart = [](const void *owner) {
    return [owner](const placeKeyDef &k) { return objectPlace(k.kind) && k.owner == owner; };
  };
  // The part of places that pick takes, its object owner renamed to `as`.
  auto partOf = [](const placesDef &from, const std::function<bool(const placeKeyDef &)> &pick, const void *as) {
    placesDef p;
    for (const auto &c : from.counts)
      if (pick(c.first))
        p.counts[{c.first.kind, as ? as : c.first.owner, -1}] = c.second;
    for (const auto &e : from.at)
      if (pick(e.first))
        p.at[{e.first.kind, as ? as : e.first.owner, e.first.index}] = e.second;
    return p;
  };
  // 1 when a step older than before[i] that the same Undo took added the
  // object of list id: undoing it takes the object out again.
  auto addedByOlder = [&](size_t i, int id) {
    for (size_t j = kept; j < i; j++) {
      auto older = steps.find(before[j].message);
      if (older != steps.end() && older->second.kind == UNDO_ADDED)
        for (int added : older->second.listIds)
          if (added == id)
            return true;
    }
    return false;
  };
  // Newest first: the oldest step undone has the last word.
  for (size_t i = before.size(); i-- > kept;) {
    const ringCopyDef &e = before[i];
    if ((objectSelKind(selKind) && e.kind > UNDO_DELETED) || stopEntry(e.kind))
      continue;  // dropped or a stop, not applied
    auto found = steps.find(e.message);
    if (found == steps.end())
      fail("an Undo took a step recorded out of fuzz_ui's sight", e.text.c_str());
    const stepDef &st = found->second;
    switch (st.kind) {
    case UNDO_CHANGED:
      for (int id : st.listIds) {
        const void *o = stableOwner(id);
        if (sceneHasNode(id))
          want[{-1, o}] = {partOf(st.scene, objectPart(o), NULL), e.text};
      }
      break;
    case UNDO_DELETED:
      for (size_t k = 0; k < e.copies.size() && k < st.listIds.size(); k++) {
        if (!e.copies[k])
          continue;
        // By its list id (an undone deletion keeps it): the step's copy
        // itself may since have been replaced by an older step of the same
        // object undone in the same walk.
        listDef *n = modDoc.objects;
        while (n && n->id != st.listIds[k])
          n = n->next;
        if (!n && addedByOlder(i, st.listIds[k]))
          continue;  // back, then taken out again by the older step
        if (!n)
          fail("an Undo of a deletion did not put the object back", e.text.c_str());
        const void *o = stableOwner(n->id);
        want[{-1, o}] = {partOf(st.scene, objectPart(stableOwner(st.listIds[k])), o), e.text};
      }
      break;
    case UNDO_ADDED:
      for (int id : st.listIds) {
        gone.insert(stableOwner(id));
        want.erase({-1, stableOwner(id)});
      }
      break;
    default: {
      int kind = st.kind == UNDO_SHAPES ? PLACE_SHAPE_POINT : st.kind == UNDO_CURVE ? PLACE_CURVE3D : PLACE_BLOB;
      auto ofKind = [kind](const placeKeyDef &k) { return k.kind == kind; };
      want[{kind, NULL}] = {partOf(st.scene, ofKind, NULL), e.text};
      break;
    }
    }
  }
  placesDef now = takePlaces(true);
  for (const void *o : gone)
    if (now.counts.count({PLACE_FRAME, o, -1}))
      fail("an Undo left an object its step added", placeText({PLACE_FRAME, o, 0}, true).c_str());
  for (const auto &w : want) {
    int kind = w.first.first;
    const void *owner = w.first.second;
    std::string diff = kind < 0 ? placesDiffer(w.second.places, now, true, objectPart(owner))
                                : placesDiffer(w.second.places, now, true,
                                               [kind](const placeKeyDef &k) { return k.kind == kind; });
    if (!diff.empty())
      fail("an Undo did not give back what its step recorded", (diff + " (step \"" + w.second.step + "\")").c_str());
  }
}


// The parts a step's entry holds.
unsigned partsOfStep(int kind)
{
  return kind <= UNDO_DELETED ? PART_OBJECTS : kind == UNDO_SHAPES ? PART_SHAPES : kind == UNDO_CURVE ? PART_CURVE : PART_BLOB;
}

std::string kindsText(const sceneDef &s)
{
  return "selection kind " + std::to_string(s.selKind) + ", tool " + std::to_string(s.toolId);
}

// The undo rule after an Undo that took ring entries before[kept..] off the
// top, in the selection kind selKind, over the scene `was`: the objects in
// order and the part the kind edits are as the oldest step it applied kept
// them before its change, in the selection kind of then (the editor the
// user was in; its tools are not told apart, since a step returns to its
// editor's select tool); an Undo that applied no step left the scene as it
// was.  Parts changed since the step where no step could be recorded (see
// checkStepRule) are not compared.
void checkUndoRule(const std::vector<ringCopyDef> &before, int selKind, const sceneDef &was)
{
  const stepDef *oldest = NULL;
  std::string text;
  for (size_t i = (size_t)modDoc.undoCount; i < before.size() && !oldest; i++) {
    const ringCopyDef &e = before[i];
    if ((objectSelKind(selKind) && e.kind > UNDO_DELETED) || stopEntry(e.kind))
      continue;
    auto found = steps.find(e.message);
    if (found != steps.end()) {
      oldest = &found->second;
      text = e.text;
    }
  }
  sceneDef now = takeScene();
  if (!oldest) {
    std::string diff = sceneDiffer(was, now, PART_ALL);
    if (!diff.empty())
      fail("an Undo that gave nothing back changed the scene", diff.c_str());
    return;
  }
  std::string diff = sceneDiffer(oldest->before, now, (PART_OBJECTS | partOfKind(selKind)) & ~oldest->stale);
  if (!diff.empty())
    fail("an Undo did not give back the scene as it was before its step",
         (diff + " (step \"" + text + "\")").c_str());
  if (now.selKind != oldest->before.selKind)
    fail("an Undo did not go back to the editor its step was taken in",
         (kindsText(now) + ", the step was taken in " + kindsText(oldest->before) + " (step \"" + text + "\")").c_str());
}

// ---- the bounds of Undo and what a save writes ----

// After an Undo, in the selection kind selKind, that took ring entries
// before[kept..] off the top: none was recorded in a scene the user has
// left since (File > New, a load), and none it applied in an editor
// session the user abandoned: Undo gives back nothing of either.
void checkUndoBounds(const std::vector<ringCopyDef> &before, int selKind)
{
  for (size_t i = (size_t)modDoc.undoCount; i < before.size(); i++) {
    auto found = steps.find(before[i].message);
    if (found != steps.end() && found->second.epoch != sceneEpoch)
      fail("an Undo after New or a load took a step of the scene the user left",
           ("step \"" + before[i].text + "\"").c_str());
    bool applied = !(objectSelKind(selKind) && before[i].kind > UNDO_DELETED) && !stopEntry(before[i].kind);
    if (found != steps.end() && applied && abandoned.count(found->second.session))
      fail("an Undo brought back a step of an editor the user left with its work thrown away",
           ("step \"" + before[i].text + "\"").c_str());
  }
}

// After an Undo that took ring entries before[kept..]: an object a step
// gave back has the own shape it had when the step was recorded (the
// oldest step has the last word).
void restAfterUndo(const std::vector<ringCopyDef> &before)
{
  for (size_t i = before.size(); i-- > (size_t)modDoc.undoCount;) {
    auto found = steps.find(before[i].message);
    if (found == steps.end() || stopEntry(found->second.kind))
      continue;
    for (int id : found->second.listIds) {
      auto r = found->second.rests.find(id);
      if (r == found->second.rests.end())
        rests.erase(id);
      else
        rests[id] = r->second;
    }
  }
}

// An object as a save must write it: name, faces, its own shape, its morph
// targets and its sequences' keys.
struct savedObjDef {
  std::string name, why;
  std::vector<float> shape;
  uint64_t faces;
  struct targetDef {
    std::string name;
    std::vector<int> indices;
    std::vector<float> deltas, edited;  // edited: the vertex step's edit so far, when it runs
  };
  std::vector<targetDef> targets;
  std::vector<uint64_t> sequences;
  int poseOpen;  // the sequence a pose being edited may still go into, or -1
};

uint64_t facesSum(const obj3dDef &m)
{
  hashDef h;
  h.add(m.nbFaces);
  for (int f = 0; f < m.nbFaces; f++) {
    h.add(m.faces[f].nbPoints);
    h.bytes(m.faces[f].vertexIndexes, sizeof(int) * (size_t)m.faces[f].nbPoints);
  }
  return h.h;
}

uint64_t sequenceSum(const sequenceDef *seq)
{
  hashDef h;
  if (!seq)
    return h.h;
  h.bytes(seq->name, seq->name ? strlen(seq->name) : 0);
  h.add(seq->nbKeyframes);
  for (int k = 0; k < seq->nbKeyframes && seq->keyframes; k++) {
    const keyframeDef *key = seq->keyframes[k];
    if (!key)
      continue;
    h.add(key->time), h.add(key->matrix);
    for (int j = 0; j < key->nbJoints && key->joints; j++)
      if (const jointDef *joint = key->joints[j])
        h.add(joint->boneId), h.add(joint->trans), h.add(joint->xRot), h.add(joint->yRot), h.add(joint->zRot);
  }
  return h.h;
}

savedObjDef savedObject(const modObjDef *o, const std::vector<float> &shape, const std::string &why)
{
  savedObjDef s;
  s.name = o->def.name ? o->def.name : "";
  s.why = why;
  s.shape = shape;
  s.faces = facesSum(o->mesh);
  for (int i = 0; i < o->morphCount && o->morphs; i++) {
    const morphTargetDef *t = o->morphs[i];
    if (!t)
      continue;
    savedObjDef::targetDef d;
    d.name = t->name ? t->name : "";
    if (t->indices)
      d.indices.assign(t->indices, t->indices + t->count);
    d.deltas = positionsOf(t->deltas, t->deltas ? t->count : 0, sizeof(point3dDef));
    // The vertex step's edit goes into its target as its Ok leaves it: the
    // positions less the rest shape.
    if (modDoc.toolId == TOOL_MORPH_VERTEX && o == modDoc.morphObject && t == modDoc.morphTarget &&
        shape.size() == (size_t)o->mesh.nbVertices * 3)
      for (int v : d.indices)
        for (int c = 0; c < 3; c++) {
          bool in = v >= 0 && v < o->mesh.nbVertices;
          d.edited.push_back(in ? (&o->mesh.vertices[v].x)[c] - shape[(size_t)v * 3 + c] : 0.0f);
        }
    s.targets.push_back(d);
  }
  for (int q = 0; q < o->sequences.nbSequences && o->sequences.sequences; q++)
    s.sequences.push_back(sequenceSum(o->sequences.sequences[q]));
  bool posing = modDoc.toolId == TOOL_BONE_POSE || modDoc.toolId == TOOL_IK_TARGET;
  s.poseOpen = posing && o == modDoc.animObject && modDoc.savedToolId == TOOL_ANIM_KEYFRAMES ? modDoc.animSequenceIndex : -1;
  return s;
}

// The scene a save must write, taken at its call: every object as the
// current mode's own way out would leave it.
std::vector<savedObjDef> sceneToSave()
{
  restObserve();
  std::vector<savedObjDef> all;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    const modObjDef *o = (const modObjDef *)n->item;
    std::string why;
    std::vector<float> mesh = verticesOf(o->mesh);
    all.push_back(savedObject(o, ownShape(n->id, mesh, &why), why));
  }
  return all;
}

std::string floatsText(const float *f)
{
  char t[96];
  snprintf(t, sizeof t, "(%g, %g, %g)", f[0], f[1], f[2]);
  return t;
}

// The file a save wrote, read back, holds the scene `want` object by object.
void checkSaved(const char *path, const std::vector<savedObjDef> &want)
{
  modDocDef doc = {};
  if (!sceneLoadReal(&doc, path))
    fail("a saved scene does not read back", sceneLoadMessage());
  std::string diff;
  size_t i = 0;
  listDef *n = doc.objects;
  for (; n && i < want.size() && diff.empty(); n = n->next, i++) {
    const modObjDef *o = (const modObjDef *)n->item;
    const savedObjDef &w = want[i];
    savedObjDef got = savedObject(o, verticesOf(o->mesh), "");
    std::string at = "object " + std::to_string(i + 1) + " (\"" + w.name + "\")";
    if (got.name != w.name)
      diff = at + " is named \"" + got.name + "\"";
    else if (got.shape.size() != w.shape.size() || got.faces != w.faces)
      diff = at + ": its vertices or faces differ";
    for (size_t k = 0; diff.empty() && k < w.shape.size(); k += 3)
      if (memcmp(&got.shape[k], &w.shape[k], 3 * sizeof(float)) != 0)
        diff = at + ": vertex " + std::to_string(k / 3) + " is at " + floatsText(&got.shape[k]) + " for " +
               floatsText(&w.shape[k]) + w.why;
    if (diff.empty() && got.targets.size() != w.targets.size())
      diff = at + ": " + std::to_string(got.targets.size()) + " morph targets for " + std::to_string(w.targets.size());
    for (size_t t = 0; diff.empty() && t < w.targets.size(); t++) {
      const savedObjDef::targetDef &a = got.targets[t], &b = w.targets[t];
      if (a.name != b.name || a.indices != b.indices || (a.deltas != b.deltas && a.deltas != b.edited))
        diff = at + ": morph target \"" + b.name + "\" differs";
    }
    if (diff.empty() && got.sequences.size() != w.sequences.size())
      diff = at + ": " + std::to_string(got.sequences.size()) + " sequences for " + std::to_string(w.sequences.size());
    for (size_t q = 0; diff.empty() && q < w.sequences.size(); q++)
      if (got.sequences[q] != w.sequences[q] && (int)q != w.poseOpen)
        diff = at + ": the keys of sequence " + std::to_string(q + 1) + " differ";
  }
  if (diff.empty() && (n || i < want.size()))
    diff = std::to_string(listCount(doc.objects)) + " objects for " + std::to_string(want.size());
  if (getenv("ZV_FUZZ_UI_TRACE"))
    fprintf(stderr, "fuzz_ui:   saved %zu objects, read back%s%s\n", want.size(), diff.empty() ? "" : ": ",
            diff.c_str());
  sceneClearReal(&doc);
  if (!diff.empty())
    fail("a save did not write each object's own shape, targets and keys", diff.c_str());
}

// ---- the watch over one action ----

// What may move, taken before the action.
struct watchDef {
  bool on;
  placesDef before;
  std::set<placeKeyDef> ok;
};
watchDef watch;

// The drag the tool got its press for: what existed, and what was selected,
// at that press.  While it is live the tool may move its grab: the
// selection of then or now, or what the drag made.
struct grabDef {
  bool taken;
  bool live;      // a press of the left button in a view (ACT_PRESS) made a live drag
  int64_t steps;  // stepCount at the press
  int toolId;     // the tool at the press
  placesDef atPress;
  std::set<placeKeyDef> selected;
};
grabDef grab;

// Right before a left press in a view: the grab's start.
void pressComing()
{
  grab.taken = true;
  grab.live = false;
  grab.steps = stepCount;
  grab.toolId = modDoc.toolId;
  grab.atPress = takePlaces();
  grab.selected.clear();
  allowSelection(&grab.selected);
}

// A press that adds an element keeps it, with its step, after a cancel
// (view.h): the vertex Add tool's vertex, the start vertex of the face
// polygons' Add edge tool, the 3D curve's and the 2D shape's added point.
bool pressAdds(int toolId)
{
  return toolId == TOOL_VTX_ADD || toolId == TOOL_FACE_POLY_FIRST || toolId == TOOL_CURVE3D_ADD ||
         toolId == TOOL_SHAPE2D_PT_ADD;
}

// After each action: a left drag the views ended before its release (a
// key, a command, a right press) is cancelled.  The tool puts back what the
// drag changed and drops the steps it recorded, so that the scene is as it
// was at the press, unless the command that ended it acted on the scene
// itself (it recorded a step, or undid).  A press that added an element
// keeps it and its step: the elements of an owner whose count changed are
// not compared then, nor the blob's spline lent to the 3D curve editor when
// the editor's curve got a point (the spline keeps a radius per point).
void dragEndCheck(int64_t stepsBefore)
{
  if (leftButton.pressed) {
    grab.live = modDoc.toolDrag == TOOL_DRAG_LIVE;
    return;
  }
  if (!grab.live || modDoc.toolDrag == TOOL_DRAG_LIVE)
    return;
  grab.live = false;
  // Released (by the input, or by clicks of a dialog the action opened):
  // not cancelled.
  if (leftButton.released || !held[RAW_BUTTON_LEFT] || modDoc.toolDrag != TOOL_DRAG_ENDED)
    return;
  // A command a key runs ends the drag outside the views: the tool hears the
  // cancel at the next view event, which the hand still on the mouse sends.
  mouse(RAW_MOUSE_MOVE, mainKey(), heldX, heldY, 0);
  eventLoop(0);
  bool adds = pressAdds(grab.toolId);
  for (int i = 0; i < modDoc.undoCount && !adds; i++) {
    auto s = steps.find(ringEntry(i)->message);
    if (s != steps.end() && s->second.seq > grab.steps && s->second.seq <= stepsBefore)
      fail("a drag the views ended kept the undo step it recorded", ringEntry(i)->message);
  }
  if (stepCount > stepsBefore || undone)
    return;
  placesDef now = takePlaces();
  auto countKept = [&](const placeKeyDef &k) {
    auto was = grab.atPress.counts.find({k.kind, k.owner, -1});
    auto is = now.counts.find({k.kind, k.owner, -1});
    return was == grab.atPress.counts.end() || is == now.counts.end() || was->second == is->second;
  };
  auto lentKept = [&](const placeKeyDef &k) {
    bool lent = k.kind == PLACE_BLOB && modDoc.blob && modDoc.curveHookContext && k.index >= 0 &&
                k.index < modDoc.blob->count && modDoc.blob->components[k.index] == modDoc.curveHookContext;
    return !lent || countKept({PLACE_CURVE3D, modDoc.curve3d, 0});
  };
  std::function<bool(const placeKeyDef &)> part;
  if (adds)
    part = [&](const placeKeyDef &k) { return countKept(k) && lentKept(k); };
  std::string diff = placesDiffer(grab.atPress, now, false, part);
  if (!diff.empty())
    fail("a drag the views ended did not leave the scene as it was at its press",
         (diff + " (tool " + std::to_string(modDoc.toolId) + ")").c_str());
}

// The tool and selection an action left, and each view's draw mode (o:
// orthographic, p: perspective).
void traceState()
{
  char views[64] = "";
  for (int v = 0; v < 4; v++) {
    const viewDef *r = viewOf(&mainWidgets.views[v]);
    if (r)
      snprintf(views + strlen(views), sizeof views - strlen(views), " %d%c", r->drawMode, r->orthographic ? 'o' : 'p');
  }
  const selectionDef *first = modDoc.selection ? (const selectionDef *)modDoc.selection->item : NULL;
  const char *name = first && inList(modDoc.objects, first->object) && first->object->def.name
                         ? first->object->def.name
                         : "";
  fprintf(stderr,
          "fuzz_ui:   tool %d (%d entries), selection kind %d of %d (\"%s\"), drag %d, views%s, top window \"%s\", %d "
          "undo steps\n",
          modDoc.toolId, getModeToolbox()->toolBar.count, modDoc.selKind, listCount(modDoc.selection), name,
          modDoc.toolDrag, views, windowTitle(headlessTopWindow()), modDoc.undoCount);
  if (modDoc.morphObject && modDoc.morphTarget)
    fprintf(stderr, "fuzz_ui:   morph target \"%s\" of %d vertices\n", modDoc.morphTarget->name ? modDoc.morphTarget->name : "",
            modDoc.morphTarget->count);
}

// The actions watched for wrong moves: a key, a right-button press or
// click, a move, a release, a drag.  ownPress: the next action is a left
// drag, which hands the tool its own press.
bool watchedAction(bool *ownPress)
{
  if (!more())
    return false;
  int op = in.at[0] % ACT_COUNT;
  int v = in.at + 1 < in.end ? in.at[1] : 0;
  bool drag = op == ACT_CLICK && (v & 8);
  *ownPress = drag && !(v & 4) && !(v & 16);
  return op == ACT_KEY || op == ACT_MOVE || op == ACT_RELEASE || drag || ((op == ACT_PRESS || op == ACT_CLICK) && (v & 4));
}

void watchStart()
{
  watch.on = true;
  watch.before = takePlaces();
  watch.ok.clear();
  allowSelection(&watch.ok);
}

bool madeSincePress(const placeKeyDef &k)
{
  auto c = grab.atPress.counts.find({k.kind, k.owner, -1});
  auto now = watch.before.counts.find({k.kind, k.owner, -1});
  return c == grab.atPress.counts.end() || now == watch.before.counts.end() || c->second != now->second;
}

void watchEnd(const placesDef &after, bool dragWasLive)
{
  if (!watch.on)
    return;
  watch.on = false;
  // Undo puts back what an earlier step moved, selected or not (checkUndo
  // checks it).
  if (undone)
    return;
  allowSelection(&watch.ok);
  for (const auto &e : after.at) {
    const placeKeyDef &k = e.first;
    auto was = watch.before.at.find(k);
    if (was == watch.before.at.end() || was->second == e.second)
      continue;
    // Renumbered: elements were added or removed in the owner.
    auto countWas = watch.before.counts.find({k.kind, k.owner, -1});
    auto countNow = after.counts.find({k.kind, k.owner, -1});
    if (countWas == watch.before.counts.end() || countNow == after.counts.end() || countWas->second != countNow->second)
      continue;
    if (allowed(watch.ok, k))
      continue;
    if (dragWasLive && grab.taken && (allowed(grab.selected, k) || madeSincePress(k)))
      continue;
    std::string what = placeText(k) + " (tool " + std::to_string(modDoc.toolId) + ", selection kind " +
                       std::to_string(modDoc.selKind) + ")";
    fail("something neither selected nor grabbed moved", what.c_str());
  }
}

// ---- the undo rule over each action ----

int64_t stepsChecked;  // the steps up to this one were checked for changing something

// The undo rule after each top-level action, begun over the scene `start`
// with stepsBefore steps recorded, dragWasLive when a left drag was live
// then (or the action is one): a change in a kind where Undo works
// recorded a step (or marked a stop), in this action or at the press of the
// drag it belongs to: the one it presses for, or the one live when it began
// (the steps after liveSteps, -1 none), which an action that presses anew
// (a press, a click's drag) first lets go of, its release finishing that
// drag's work (a vertex move renews the planes of the faces it bent).  That
// is the objects while the action begins and ends in such kinds, and a
// shape set, 3D curve or blob while it begins and ends in its editor
// (entering and leaving an editor are no change of its part), unless a
// tool's work is pending (its finishing step records it: an edge or vertex
// bevel, polygons drawn on a face) or a mode shows an object in a shape it
// does not keep (the morph tools, a pose, an open deformer: the saves' check
// judges those by the object's own shape).  Not covered: kinds where Undo
// does not work, and File > New and a load (the ring is kept, but names no
// node of the new scene).  A change the rule allows without a step makes the parts it
// changed stale in the steps before it.  Once no drag is going on, each new
// step still in the ring changed the part it holds.
void checkStepRule(const sceneDef &start, int64_t stepsBefore, bool dragWasLive, int64_t liveSteps)
{
  sceneDef now = takeScene();
  bool dragOn = held[RAW_BUTTON_LEFT] || modDoc.toolDrag == TOOL_DRAG_LIVE;
  unsigned changed = undone ? 0 : partsDiffering(start, now);
  unsigned required = 0;
  if (!sceneReplaced && !start.pending && !now.pending && !start.showing && !now.showing &&
      undoKindUndoable(start.selKind) && undoKindUndoable(now.selKind))
    required = PART_OBJECTS | (partOfKind(start.selKind) & partOfKind(now.selKind));
  bool recorded = stepCount > stepsBefore || ((dragWasLive || dragOn) && grab.taken && stepCount > grab.steps) ||
                  (liveSteps >= 0 && stepCount > liveSteps);
  if ((changed & required) && !recorded)
    fail("the scene changed in a kind where Undo works and no undo step was recorded",
         (sceneDiffer(start, now, changed & required) + " (" + kindsText(start) + " to " + kindsText(now) + ")")
             .c_str());
  unsigned stale = sceneReplaced ? (unsigned)PART_ALL : changed & ~required;
  sceneReplaced = false;
  for (int i = 0; i < modDoc.undoCount; i++) {
    stepDef &st = steps[ringEntry(i)->message];
    if (st.seq <= stepsBefore)
      st.stale |= stale;
    if (dragOn || st.seq <= stepsChecked || stopEntry(st.kind))
      continue;
    // A reinit, a normals' recompute or a history step keeps its step when
    // it renews what the scene file keeps but these sums leave out (face
    // planes, normals, the history's levels).
    static const char *const renewing[] = {"Reinit. objects", "Recompute normals", "Add to history"};
    if (std::any_of(std::begin(renewing), std::end(renewing),
                    [&](const char *m) { return !strcmp(ringEntry(i)->message, m); }))
      continue;
    unsigned parts = partsOfStep(st.kind);
    if (!(parts & st.stale) && !(partsDiffering(st.before, now) & parts))
      fail("an undo step was recorded for an action that changed nothing",
           ("step \"" + std::string(ringEntry(i)->message) + "\" (" + kindsText(now) + ")").c_str());
  }
  if (!dragOn)
    stepsChecked = stepCount;
}

// ---- the session ----

// A fresh copy of the staged installation under /tmp whose render command
// lines name no program, with four of its scripts, and the registry file
// naming it; "" on failure.
std::string makeInstallation()
{
  char dir[] = "/tmp/fuzz_ui_XXXXXX";
  if (!mkdtemp(dir))
    return "";
  fs::path stage(ZV_STAGE_DIR), to(dir);
  std::error_code ec;
  std::ofstream(to / "fuzz_ui.pid") << getpid() << "\n";
  for (const char *sub : {"rc", "helps", "models"})
    fs::copy(stage / sub, to / sub, fs::copy_options::recursive, ec);
  // Start-up compiles every script of the folder, which is most of a
  // session's time: one script of each use is enough (an object with its
  // panel, a command on the selection, a texture, a file export).
  fs::create_directory(to / "scripts", ec);
  for (const char *name : {"gear", "spotlight", "wood", "objexport"})
    for (const char *ext : {".zvs", ".rc"})
      fs::copy(stage / "scripts" / (std::string(name) + ext), to / "scripts", ec);
  fs::create_directory(to / "log", ec);
  std::ifstream rcIn(to / "rc" / "modeler.rc");
  std::stringstream rc;
  std::string line;
  while (std::getline(rcIn, line)) {
    if (line.rfind("povCommand", 0) == 0 || line.rfind("ribCommand", 0) == 0)
      line = line.substr(0, line.find('=') + 1) + " zevora-fuzz-no-renderer %s";
    rc << line << "\n";
  }
  rcIn.close();
  std::ofstream(to / "rc" / "modeler.rc") << rc.str();
  std::ofstream(to / "registry.ini") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" << dir << "\n";
  return dir;
}

// The copies of processes that ended without removing theirs (a sanitizer's
// report, libFuzzer ending a run that ran out of time or memory) go; a copy
// without the process id file is not this target's to judge.
void removeOrphanedInstallations()
{
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator("/tmp", ec)) {
    if (e.path().filename().string().rfind("fuzz_ui_", 0) != 0)
      continue;
    long pid = 0;
    std::ifstream(e.path() / "fuzz_ui.pid") >> pid;
    if (pid > 0 && pid != (long)getpid() && kill((pid_t)pid, 0) != 0 && errno == ESRCH) {
      std::error_code gone;
      fs::remove_all(e.path(), gone);
    }
  }
}

void platformStart()
{
  coreResetAll();
  backendUse(&backendHeadless);
  trigInit();
  colorTablesInit();
  headlessSetIdle(answerModalLoop, NULL);
  headlessSetStuckHook(onStuck);
  platformInit();
  platformSetExitHook(onExit);
  // Effects that seed from the clock repeat themselves.
  rasterRandomFixSeed(1);
  perlinSetSeed(1);
}

// Every module of the shell and the libraries between it and the mesh core
// back to its start: windows, tool states, caches and hooks.
void resetModules()
{
  browserReset();
  appCommandsReset();
  configDialogReset();
  dupWindowReset();
  editCommandsReset();
  fileCommandsReset();
  helpCommandsReset();
  iconEditReset();
  refreshReset();
  objCommandsReset();
  renderCommandsReset();
  scriptMenuReset();
  statisticsWindowReset();
  treeWindowReset();
  viewConfigReset();
  dupModesReset();
  edgeToolsReset();
  faceExtrudeReset();
  facePolyReset();
  faceToolsReset();
  gizmoToolReset();
  curveGraphReset();
  mirorReset();
  morphToolsReset();
  objToolsReset();
  planeSelReset();
  viewReset();
  viewNavReset();
  viewPopupReset();
  vtxXformReset();
  vtxToolsReset();
  blobToolsReset();
  shapeBoolDialogReset();
  curve3dToolsReset();
  curveEditReset();
  deformerToolReset();
  heightFieldEditReset();
  patchModeReset();
  shapeModeReset();
  shapeToolsReset();
  ttfTextWindowReset();
  voxelReset();
  animReset();
  animTreeReset();
  animControlReset();
  boneCmdReset();
  boneToolReset();
  boneWeightReset();
  camlightReset();
  camlightCameraReset();
  camlightLightReset();
  ikReset();
  jointDialogReset();
  projectorReset();
  uvManipulatorReset();
  uvToolsReset();
  uvPopupReset();
  uvViewReset();
  decimationWindowReset();
  exportWindowsReset();
  materialEditorReset();
  materialDialogsReset();
  noiseReset();
  paletteWindowsReset();
  povExportReset();
  previewReset();
  renderHooksReset();
  renderReset();
  ribExportReset();
  raytraceWindowsReset();
  texGenReset();
  textureListReset();
  texturePackReset();
  txtProjReset();
  absGenReset();
  asmWindowReset();
  functionCallReset();
  dbgPrintersReset();
  dbgViewReset();
  dbgWindowReset();
  scriptToolsReset();
  findDialogReset();
  scriptContextReset();
  scriptEditReset();
  vmSyscallReset();
  zvgReset();
  scanReset();
  scriptCompileReset();
  compileTablesReset();
  modelScriptReset();
  targetSelectDialogReset();
  blobPolygonizeReset();
  equaSurfaceDialogReset();
  boolReset();
}

// Everything the shell and its libraries keep between sessions back to its
// start, every window gone.
void resetAll()
{
  freeParamPanels();
  paramAreaReset();
  dialogFreeObjs(&mainDialog);
  resetModules();
  coreResetAll();
  backendStop();
  menusReset();
  rcFree(rcAppTable());
  rcReset();
  mainWinReset();
  modDocReset();
  sceneHooksReset();
  startupReset();
  rawMaterialResetDefaults();
}

}  // namespace

// ---- the undo calls, wrapped at link time (fuzz/CMakeLists.txt) ----

int undoRecordReal(int kind, const char *message, int returnToolId) __asm__("__real__Z10undoRecordiPKci");
int undoRecordPanelEditReal(const graphObjDef *field, const char *message) __asm__(
    "__real__Z19undoRecordPanelEditPK11graphObjDefPKc");
int projectorPanelStepReal(const graphObjDef *field, const char *message) __asm__(
    "__real__Z18projectorPanelStepPK11graphObjDefPKc");
int undoRecordObjectsReal(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId) __asm__(
    "__real__Z17undoRecordObjectsiPKP9modObjDefiPKci");
int undoRecordObjectReal(int kind, modObjDef *object, const char *message, int returnToolId) __asm__(
    "__real__Z16undoRecordObjectiP9modObjDefPKci");
void undoBackReal(int n) __asm__("__real__Z8undoBacki");
void undoDialogReal() __asm__("__real__Z10undoDialogv");

int undoRecordSeen(int kind, const char *message, int returnToolId) __asm__("__wrap__Z10undoRecordiPKci");
int undoRecordPanelEditSeen(const graphObjDef *field, const char *message) __asm__(
    "__wrap__Z19undoRecordPanelEditPK11graphObjDefPKc");
int projectorPanelStepSeen(const graphObjDef *field, const char *message) __asm__(
    "__wrap__Z18projectorPanelStepPK11graphObjDefPKc");
int undoRecordObjectsSeen(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId) __asm__(
    "__wrap__Z17undoRecordObjectsiPKP9modObjDefiPKci");
int undoRecordObjectSeen(int kind, modObjDef *object, const char *message, int returnToolId) __asm__(
    "__wrap__Z16undoRecordObjectiP9modObjDefPKci");
void undoBackSeen(int n) __asm__("__wrap__Z8undoBacki");
void undoDialogSeen() __asm__("__wrap__Z10undoDialogv");
void modDocForgetFreedInKeptReal() __asm__("__real__Z23modDocForgetFreedInKeptv");
void modDocForgetFreedInKeptSeen() __asm__("__wrap__Z23modDocForgetFreedInKeptv");

namespace {

// Every way of recording a step: the scene at the call, then the real call.
int recordSeen(const std::function<int()> &real)
{
  restObserve();
  editorObserve();
  const char *newest = newestMessage();
  placesDef before = takePlaces(true);
  sceneDef atCall = takeScene();
  int r = real();
  stepRecorded(newest, std::move(before), std::move(atCall));
  return r;
}

}  // namespace

int undoRecordSeen(int kind, const char *message, int returnToolId)
{
  return recordSeen([&] { return undoRecordReal(kind, message, returnToolId); });
}

// An edit of the field whose last edit made the newest step shares that
// step: one Undo takes back the whole run of edits.  It counts as recorded
// (stepCount counts the share; the step keeps the scene before the run).
int panelEditSeen(int r)
{
  if (r == UNDO_PANEL_SHARED) {
    ++stepCount;
    userAction.recorded = true;
  }
  return r;
}

int undoRecordPanelEditSeen(const graphObjDef *field, const char *message)
{
  return panelEditSeen(recordSeen([&] { return undoRecordPanelEditReal(field, message); }));
}

// The projector's panels share steps in the same way; the step itself is
// recorded through undoRecord, seen there.
int projectorPanelStepSeen(const graphObjDef *field, const char *message)
{
  return panelEditSeen(projectorPanelStepReal(field, message));
}

// The object steps an editor's command records of the objects it built or
// rebuilt (undoRecordObject calls undoRecordObjects inside the ring's own
// file, unwrapped, so each call is seen once).
int undoRecordObjectsSeen(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId)
{
  return recordSeen([&] { return undoRecordObjectsReal(kind, objects, count, message, returnToolId); });
}

int undoRecordObjectSeen(int kind, modObjDef *object, const char *message, int returnToolId)
{
  return recordSeen([&] { return undoRecordObjectReal(kind, object, message, returnToolId); });
}

// An Undo with a deformer open only cancels the deformer, as its Cancel
// does: the rule is not its.
void undoSeen(void (*real)(int), int n)
{
  int selKind = modDoc.selKind;
  bool deforming = deformerOpen();
  std::vector<ringCopyDef> before = ringNow();
  sceneDef was = takeScene();
  restObserve();
  real(n);
  undone = true;
  checkUndoBounds(before, selKind);
  if (!deforming)
    checkUndoRule(before, selKind, was);
  checkUndo(before, selKind);
  restAfterUndo(before);
}

void undoBackSeen(int n) { undoSeen(undoBackReal, n); }

void undoDialogSeen()
{
  undoSeen([](int) { undoDialogReal(); }, 0);
}

// Every save of the document is read back and checked (checkSaved); a New
// or a load starts a scene of its own.
int sceneSaveSeen(modDocDef *scene, const char *path) __asm__("__wrap__Z9sceneSaveP9modDocDefPKc");
int sceneLoadSeen(modDocDef *scene, const char *path) __asm__("__wrap__Z9sceneLoadP9modDocDefPKc");
void sceneClearSeen(modDocDef *scene) __asm__("__wrap__Z10sceneClearP9modDocDef");

int sceneSaveSeen(modDocDef *scene, const char *path)
{
  if (scene != &modDoc)
    return sceneSaveReal(scene, path);
  std::vector<savedObjDef> want = sceneToSave();
  int r = sceneSaveReal(scene, path);
  if (r)
    checkSaved(path, want);
  return r;
}

int sceneLoadSeen(modDocDef *scene, const char *path)
{
  int r = sceneLoadReal(scene, path);
  if (r && scene == &modDoc)
    ++sceneEpoch;
  return r;
}

void sceneClearSeen(modDocDef *scene)
{
  if (scene == &modDoc)
    ++sceneEpoch;
  sceneClearReal(scene);
}

void modDocForgetFreedInKeptSeen()
{
  // Called as the document's scene is cleared (its objects are gone), and
  // as unused textures are freed.
  if (!modDoc.objects)
    sceneReplaced = true;
  modDocForgetFreedInKeptReal();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static std::string startCwd = fs::current_path().string();
  // Without the link's wraps the ring's checks would see nothing.
  void *volatile record = (void *)&undoRecord, *volatile back = (void *)&undoBack;
  if (record != (void *)&undoRecordSeen || back != (void *)&undoBackSeen) {
    fprintf(stderr, "fuzz_ui: linked without the undo wraps of fuzz/CMakeLists.txt\n");
    abort();
  }
  static bool swept = false;
  if (!swept) {
    swept = true;
    removeOrphanedInstallations();
  }
  std::string dir = makeInstallation();
  if (dir.empty())
    return 0;
  sessionDir = dir;
  setenv("ZV_REGISTRY", (dir + "/registry.ini").c_str(), 1);
  int64_t before = memLiveBlocks();
  memset(&in, 0, sizeof in);
  in.faults = memFaultCount();
  memset(held, 0, sizeof held);
  platformStart();
  std::string scene = dir + "/models/sample.3de";
  char *argv[] = {(char *)"modeler", (char *)scene.c_str(), NULL};
  // Start-up's tip of the day is answered like any dialog: the input is
  // empty then.
  in.at = in.end = data;
  steps.clear();
  rests.clear();
  steppedIds.clear();
  abandoned.clear();
  editor = {};
  objectStepCount = objectStepsBefore = 0;
  stepCount = 0;
  stepsChecked = 0;
  sceneReplaced = false;
  sceneEpoch = 0;
  grab = grabDef();
  int started = appStart(2, argv);
  in.at = data;
  in.end = data + size;
  if (started) {
    eventLoop(0);
    checkDocument();
    checkFinite(takePlaces());
    syncSteps();
    sceneReplaced = false;
    while (more() && in.actions < MAX_ACTIONS && !platformLoopsAborted()) {
      in.actions++;
      in.answers = 0;
      bool ownPress = false;
      bool watched = watchedAction(&ownPress);
      bool dragWasLive = ownPress || modDoc.toolDrag == TOOL_DRAG_LIVE;
      int64_t liveSteps = modDoc.toolDrag == TOOL_DRAG_LIVE && grab.taken ? grab.steps : -1;
      if (ownPress)
        pressComing();
      if (watched)
        watchStart();
      int64_t stepsBefore = stepCount;
      undone = false;
      leftButton = {};
      userActionStarts();
      sceneDef start = userAction.scene;
      unsigned editorPart = editor.part;
      objectStepsBefore = objectStepCount;
      steppedIds.clear();
      act();
      restObserve();
      editorActionEnds(editorPart);
      dragEndCheck(stepsBefore);
      checkDocument();
      placesDef after = takePlaces();
      checkFinite(after);
      watchEnd(after, dragWasLive);
      syncSteps();
      checkStepRule(start, stepsBefore, dragWasLive, liveSteps);
      if (getenv("ZV_FUZZ_UI_TRACE"))
        traceState();
    }
    if (anyHeld() && !platformLoopsAborted()) {
      bool dragWasLive = modDoc.toolDrag == TOOL_DRAG_LIVE;
      watchStart();
      int64_t stepsBefore = stepCount;
      undone = false;
      userActionStarts();
      sceneDef start = userAction.scene;
      letGo();
      in.end = in.at;
      eventLoop(0);
      checkDocument();
      placesDef after = takePlaces();
      checkFinite(after);
      watchEnd(after, dragWasLive);
      syncSteps();
      checkStepRule(start, stepsBefore, dragWasLive, -1);
    }
    appShutdown();
  }
  resetAll();
  steps.clear();
  rests.clear();
  fs::current_path(startCwd);
  unsetenv("ZV_REGISTRY");
  std::error_code ec;
  fs::remove_all(dir, ec);
  sessionDir.clear();
  if (memLiveBlocks() != before) {
    fprintf(stderr, "fuzz_ui: the session left %lld blocks alive\n", (long long)(memLiveBlocks() - before));
    abort();
  }
  return 0;
}

// The shell's start-up moves the working folder into the session's copy of
// the installation, and libFuzzer writes an input that fails (its own check,
// a sanitizer's report, a timeout) relative to the working folder of that
// moment: into a copy about to go, or nowhere.  The places it writes to are
// made absolute here, before libFuzzer reads its flags, and children of
// -jobs or -fork get them so.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  static std::vector<std::string> args;
  static std::vector<char *> ptrs;
  std::string cwd = fs::current_path().string() + "/";
  bool prefixed = false;
  for (int i = 0; i < *argc; i++) {
    std::string a = (*argv)[i];
    for (std::string flag : {"-artifact_prefix=", "-exact_artifact_path="})
      if (a.compare(0, flag.size(), flag) == 0) {
        prefixed = prefixed || flag == "-artifact_prefix=";
        if (a.size() > flag.size() && a[flag.size()] != '/')
          a = flag + cwd + a.substr(flag.size());
        else if (a.size() == flag.size() && flag == "-artifact_prefix=")
          a = flag + cwd;
      }
    args.push_back(a);
  }
  // Unasked, the failing input goes to the working folder of the start.
  if (!prefixed && !args.empty())
    args.insert(args.begin() + 1, "-artifact_prefix=" + cwd);
  for (std::string &a : args)
    ptrs.push_back(&a[0]);
  ptrs.push_back(NULL);
  *argc = (int)args.size();
  *argv = ptrs.data();
  return 0;
}
