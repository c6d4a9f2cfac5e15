// Widgets: one record, graphObjDef, for every control the user sees.  A
// common header (type, window, geometry, resize flags, focus, user slot,
// parent) is followed by the data of the widget's type in a union, so any
// widget is one fixed-size plain record that can be zero-filled (static, on
// the stack or from an allocator) and filled field by field.  graphObjDraw
// and graphObjEvent dispatch on the type byte; types outside 0..28 are inert.
//
// Coordinates are window pixels, y down.  A point lies inside a widget when
// left < x < left + width and top < y < top + height (strict on all sides);
// every hit test of the toolkit uses graphObjContains.  A widget's frame and
// fill cover left..left + width and top..top + height, both edges included.
//
// Colours are cube indices (tables.h): GO_FACE grey is the background of
// every widget and dialog.
#pragma once

#include <stdint.h>

#include "list.h"
#include "wingraph.h"  // event kinds and key codes of graphObjEvent

struct rasterDef;
struct cursorDef;
struct graphObjDef;

// Widget types.  ORDER GOTYPE: the dispatch table in graphobj.cpp follows it.
enum {
  GO_FREE = 0,          // application widget: userData, eventFn, drawFn
  GO_BUTTON = 1,        // push button
  GO_RADIO = 2,         // radio button (circular check box with a label)
  GO_INPUT = 3,         // one-line text input
  GO_PROMPT = 4,        // one line of text (passive)
  GO_TEXT_BLOCK = 5,    // word-wrapped text (passive)
  GO_VSCROLL = 6,       // vertical scroll bar
  GO_HSCROLL = 7,       // horizontal scroll bar
  GO_SELECT_LIST = 8,   // select list
  GO_COMBO = 9,         // drop-down choice
  GO_FRAME = 10,        // group frame (passive)
  GO_PICTURE = 11,      // raster that reports presses
  GO_MENU = 12,         // menu title with its drop-down; also the popup record
  GO_SHAPE = 13,        // line, filled rectangle or ellipse (passive)
  GO_TEXT_EDIT = 14,    // multi-line text editor
  GO_TOOL_BAR = 15,     // flowing row of tool buttons with tips
  GO_CAPTION = 16,      // caption plate (passive)
  GO_PROGRESS = 17,     // progress bar (passive)
  GO_RADIO_GROUP = 18,  // column of radio buttons, one selected
  GO_SCROLL_PANEL = 19, // framed vertical stack with a scroll bar
  GO_GRID = 20,         // table of cells
  GO_BOX = 21,          // fold box
  GO_MENU_BAR = 22,     // row of menus
  GO_SLIDER = 23,       // ruler with a draggable pointer
  GO_PAGES = 24,        // tab pages
  GO_TOGGLE = 25,       // toggle button (painted as a push button)
  GO_SPLITTER = 26,     // draggable bar
  GO_INT_SPIN = 27,     // integer spinner
  GO_FLOAT_SPIN = 28,   // float spinner
  GO_TYPE_COUNT = 29
};

// Resize flags: how a widget follows its resized dialog from the geometry it
// had when it was added.
enum {
  GO_RESIZE_WIDTH = 1,
  GO_RESIZE_HEIGHT = 2,
  GO_RESIZE_TOP = 4,
  GO_RESIZE_LEFT = 8
};

// Toolkit colours (cube indices).
enum {
  GO_BLACK = 0,
  GO_BLUE = 5,      // titles of group frames and panels
  GO_SHADOW = 129,  // (153, 153, 153)
  GO_FACE = 172,    // (204, 204, 204)
  GO_TIP = 214,     // (255, 255, 204) tool tips
  GO_WHITE = 215
};

// Event kinds the toolkit makes itself, beside those of wingraph.h.
enum {
  GO_EV_ENTER = 128,  // the pointer came over the widget
  GO_EV_LEAVE = 129   // the pointer left it
};

// Every widget callback: nonzero lets the running loop go on, 0 ends the
// innermost running event loop.
typedef int (*graphObjCallbackFn)(graphObjDef *w);
typedef int (*graphObjEventFn)(int kind, int x, int y, int key, graphObjDef *w);

// One button of a tool bar.  Neither text nor icon: a separator.
struct toolButtonDef {
  uint16_t width, height;
  const char *text;             // or NULL
  rasterDef *icon;              // or NULL; 0xFFFFFFFF pixels are transparent
  const char *tip;              // shown on a right press; NULL or "" for none
  const char *rcKey;            // resource key the shell built it from; not read here
  graphObjCallbackFn callback;  // called with the bar
};

// One item of a menu or popup.
struct menuItemDef {
  const char *label;            // NULL or "": a separator line
  int32_t kind;                 // 0 or 1 plain, 2 greyed (never fires), 3 checked, 4 marked
  graphObjCallbackFn callback;  // called with the menu or popup holding the item; may be NULL
  void *itemData;               // the owner's (resource key, script binding); not read here
  graphObjDef *submenu;         // a popup record opened beside the item, or NULL
};

#define GO_MENU_ITEMS 64
#define GO_TOOL_BUTTONS 64
#define GO_RADIO_ITEMS 64
#define GO_PAGES_MAX 32
#define GO_INPUT_CHARS 1024  // text input buffer, terminator included
#define GO_SPIN_CHARS 64     // spinner text buffer, terminator included

// One page of a tab-pages widget.
struct goPageDef {
  const char *title;   // or NULL
  rasterDef *icon;     // or NULL
  int32_t tabWidth;    // computed at each paint
  listDef *children;   // widgets placed relative to the page area
};

// ---- per-type data (the union members of graphObjDef) ----

struct goFreeDef {           // 0
  void *userData;            // the application's (view, preview, tree list)
  graphObjEventFn eventFn;   // every event routed to the widget; NULL answers 1
  graphObjCallbackFn drawFn; // paints the widget; result ignored; NULL paints nothing
};

struct goButtonDef {         // 1 push button, 25 toggle button
  uint8_t pressed;           // push: 1 while held down; toggle: its on state
  const char *label;         // or NULL
  rasterDef *icon;           // or NULL
  uint8_t disabled;          // 1: drawn engraved, inert
  graphObjCallbackFn callback;
};

struct goRadioDef {          // 2
  uint8_t checked;
  uint8_t disabled;
  const char *label;         // right of the box, or NULL
  graphObjCallbackFn callback;  // after each change; may be NULL
};

struct goInputDef {          // 3
  char text[GO_INPUT_CHARS];
  uint8_t editable;
  int32_t scroll;            // first visible character
  int32_t cursor;            // 0..length; negative hides it
  graphObjCallbackFn enterFn;   // Enter and loss of focus; may be NULL
  graphObjCallbackFn changeFn;  // after every change; may be NULL
};

struct goPromptDef {         // 4
  uint8_t disabled;          // 1: engraved
  const char *label;
};

struct goTextBlockDef {      // 5
  const char *label;         // may hold newlines; NULL paints nothing
  uint8_t color;             // cube index of the text
};

struct goScrollBarDef {      // 6, 7
  int32_t value;             // 0..1000
  int32_t disabled;          // nonzero: empty groove, inert
  graphObjCallbackFn callback;
};

struct goSelectListDef {     // 8
  int32_t maxSelected;       // 1: single selection
  int32_t minSelected;
  int32_t selCount;
  int32_t *selection;        // selected indices in selection order; owned (debug allocator)
  const char **items;        // NULL-terminated; the caller's
  int32_t scroll;            // 0..1000
  int32_t scrollDrag;
  graphObjCallbackFn callback;
};

struct goComboDef {          // 9
  int32_t selected;
  const char **items;        // NULL-terminated
  int32_t state;             // 0 closed, 1 open and held, 2 open and released
  uint8_t disabled;
  int32_t saveImage;         // image id of the pixels under the open list
  int32_t anchorX, anchorY;
  graphObjCallbackFn callback;
};

struct goFrameDef {          // 10
  const char *title;
};

struct goPictureDef {        // 11
  rasterDef *raster;         // or NULL
  graphObjCallbackFn callback;  // left press; may be NULL
};

struct goMenuDef {           // 12 (and every popup record)
  const char *title;         // or NULL
  rasterDef *icon;           // or NULL
  menuItemDef items[GO_MENU_ITEMS];
  int32_t count;             // at most GO_MENU_ITEMS
  int32_t isOpen;
  int32_t current;           // highlighted item; the chosen one while its callback runs
  int32_t openSub;           // item whose submenu is open, -1 for none
  int32_t saveImage;         // image id of the pixels under the open list
  graphObjCallbackFn openFn; // before each opening; may be NULL
  const char *rcKey;         // the title's resource key (the shell's); not read here
};

struct goShapeDef {          // 13
  int32_t shape;             // 0 line, 1 filled rectangle, 2 ellipse outline
  uint8_t color;
};

struct goTextEditDef {       // 14
  char *text;                // owned; NUL-terminated, LF line ends
  int32_t nbLines;           // display lines, at least 1
  char **lines;              // owned; nbLines + 1 pointers into text
  int32_t cursorCol, cursorLine;
  uint8_t mode;              // 0 query, 1 inactive, 2 editing
  uint8_t modified;
  uint8_t scrolling;
  int32_t firstLine;
  int32_t selStartCol, selStartLine;  // selStartCol -1: no selection
  int32_t selEndCol, selEndLine;
  uint8_t bgColor, textColor, selColor;
  graphObjCallbackFn afterKeyHook;
  void (*otherKeyHook)(graphObjDef *editor, int key);
  int32_t tableCols;         // wrap width the line table was built for; a resize
                             // that changes it rebuilds the table
};

struct goToolBarDef {        // 15
  uint16_t hGap, vGap;
  int32_t current;           // sunken button; -1 or >= count for none
  int32_t count;             // at most GO_TOOL_BUTTONS
  toolButtonDef buttons[GO_TOOL_BUTTONS];
  int32_t tipImage;          // image id of the pixels under the shown tip, 0 for none
  int32_t tipX, tipY;
  int32_t style;             // 0 framed, 1 flat, 2 flat with ruled edges
  int (*hoverFn)(toolButtonDef *button);  // may be NULL
};

struct goCaptionDef {        // 16
  const char *label;
  rasterDef *icon;           // or NULL
};

struct goProgressDef {       // 17
  const char *label;         // shown while total <= 0
  rasterDef *icon;           // or NULL
  const char *valueText;     // shown beside the gauge while total > 0
  uint8_t barColor;
  int32_t total;
  int32_t done;
  int32_t lastDone;          // the owner's: the done count last drawn
};

struct goRadioGroupDef {     // 18
  const char *title;         // framed like a group frame when set
  int32_t selected;
  int32_t count;             // items in labels
  const char *labels[GO_RADIO_ITEMS];
  graphObjCallbackFn callback;  // when the selection changes; may be NULL
};

struct goScrollPanelDef {    // 19
  const char *title;
  int32_t scroll;            // 0..1000
  int32_t scrollDrag;
  int32_t gap;               // below each child
  listDef *children;         // top to bottom
  graphObjDef *focusChild;
  graphObjDef *pressedChild;
  int32_t needsRedraw;
};

struct goGridDef {           // 20
  int32_t columns, rows;     // at most 128 each
  int32_t colGap, rowGap;
  graphObjDef **cells;       // columns * rows, row after row; NULL cells are empty
  graphObjDef *focusChild;
  graphObjDef *pressedChild;
  int32_t needsRedraw;
};

struct goBoxDef {            // 21
  const char *title;
  int32_t isOpen;
  int32_t contentHeight;
  int32_t headerHeight;
  listDef *children;         // relative to (left, top + headerHeight)
  graphObjDef *focusChild;
  graphObjDef *pressedChild;
  int32_t needsRedraw;
};

struct goMenuBarDef {        // 22
  int32_t gap;
  listDef *menus;            // menu widgets in order
  graphObjDef *openMenu;     // or NULL
};

struct goSliderDef {         // 23
  float min, max, step, value;
  graphObjCallbackFn callback;
};

struct goPagesDef {          // 24
  int32_t current;
  int32_t count;             // at most GO_PAGES_MAX
  goPageDef pages[GO_PAGES_MAX];
  graphObjDef *focusChild;
  graphObjDef *pressedChild;
  int32_t needsRedraw;
};

struct goSplitterDef {       // 26
  int32_t vertical;
  int32_t disabled;
  int32_t min, max, position;
  cursorDef *restoreCursor;  // or NULL
  graphObjCallbackFn moveFn;
  graphObjCallbackFn releaseFn;
};

struct goIntSpinDef {        // 27
  int32_t value;
  int32_t bounds;            // 1: max applies, 2: min applies
  int32_t max, min;
  char text[GO_SPIN_CHARS];
  int32_t reformat;
  uint8_t editable;
  int32_t scroll, cursor;
  graphObjCallbackFn callback;
};

struct goFloatSpinDef {      // 28
  float value;
  float step;                // <= 0 is taken as 0.1
  int32_t bounds;
  float max, min;
  char text[GO_SPIN_CHARS];
  int32_t reformat;
  uint8_t editable;
  int32_t scroll, cursor;
  graphObjCallbackFn callback;
};

// One widget.  The toolkit never allocates or frees widget records; their
// owners do (as a rule static records filled before a dialog opens).
struct graphObjDef {
  uint8_t type;              // GO_FREE .. GO_FLOAT_SPIN; other values are inert
  int32_t *window;           // the owning dialog's windowKey field (its first field);
                             // painters select the window it names
  int32_t top, left, width, height;
  uint32_t resize;           // GO_RESIZE_* bits
  uint8_t focus;             // 1 while the widget has the keyboard focus
  void *user;                // the owner's slot (script bindings); not read here
  graphObjDef *parent;       // the container holding it, NULL in a dialog
  union {
    goFreeDef app;
    goButtonDef button;      // GO_BUTTON and GO_TOGGLE
    goRadioDef radio;
    goInputDef input;
    goPromptDef prompt;
    goTextBlockDef textBlock;
    goScrollBarDef scrollBar;  // GO_VSCROLL and GO_HSCROLL
    goSelectListDef selectList;
    goComboDef combo;
    goFrameDef frame;
    goPictureDef picture;
    goMenuDef menu;
    goShapeDef shape;
    goTextEditDef textEdit;
    goToolBarDef toolBar;
    goCaptionDef caption;
    goProgressDef progress;
    goRadioGroupDef radioGroup;
    goScrollPanelDef scrollPanel;
    goGridDef grid;
    goBoxDef box;
    goMenuBarDef menuBar;
    goSliderDef slider;
    goPagesDef pages;
    goSplitterDef splitter;
    goIntSpinDef intSpin;
    goFloatSpinDef floatSpin;
  };
};

// A popup menu is a menu record (type GO_MENU, its `menu` data) that is never
// added to a dialog: its window, top, left, width and height are used.
typedef graphObjDef popupMenuDef;
// The text editor widget is a widget of type GO_TEXT_EDIT.
typedef graphObjDef textEditDef;

// The header alone: what a dialog saves of each widget it holds.  Its fields
// match the start of graphObjDef.
struct graphObjHeaderDef {
  uint8_t type;
  int32_t *window;
  int32_t top, left, width, height;
  uint32_t resize;
  uint8_t focus;
  void *user;
  graphObjDef *parent;
};

// ---- dispatch ----

// Paints w with its type's painter: select w's window, clip to its parents,
// paint, unclip.  Type 0 calls drawFn(w) only.  Other types paint nothing.
void graphObjDraw(graphObjDef *w);
// Hands the event to w's type and returns its result; inert and passive
// types answer 1; type 0 calls eventFn.
int graphObjEvent(int kind, int x, int y, int key, graphObjDef *w);
// True for the types whose press moves the keyboard focus to them.
bool graphObjFocusable(const graphObjDef *w);
// True for the types the dialog router skips when searching for the widget
// under the pointer (4, 5, 10, 13, 16, 17 and values above 28).
bool graphObjPassive(const graphObjDef *w);
// The strict hit test: left < x < left + width, top < y < top + height.
bool graphObjContains(const graphObjDef *w, int x, int y);
// Gives w its rectangle (window client pixels) and leaves every other field
// as it is; layouts call it on each resize.  stdDialogWidget (stddlg.h) also
// clears the widget and sets its type.
void graphObjPlace(graphObjDef *w, int left, int top, int width, int height);
// graphObjPlace keeping w's size.
void graphObjMoveTo(graphObjDef *w, int left, int top);
// Called when w loses the keyboard focus: containers commit their children,
// inputs and spinners commit their text; the result is the callback's (1
// without one).  A widget whose focus byte is 0 (not a container) answers 1
// at once; every other case ends with focus 0 and w painted again.
int graphObjCommit(graphObjDef *w);
// on 1: pushes the rectangles of parent and of each container above it as
// outer clips of the current window; on 0: pops as many.  0 for NULL, else 1.
int graphObjClipParents(graphObjDef *parent, int on);

// The painting protocol around a painter, for code that draws a widget
// outside graphObjDraw (event handlers drawing highlights).
void graphObjPaintBegin(graphObjDef *w);
void graphObjPaintEnd(graphObjDef *w);

// ---- small shared helpers ----

// For callback slots that must hold a function: a widget callback and an
// event handler that do nothing and answer 1.  Typed as the slots they fill,
// so calls through those pointers are well defined.
int noAction(graphObjDef *w);
int ignoreEvent(int kind, int x, int y, int key, graphObjDef *w);
// lineHeight + 2.
int textLineHeight();
// Calls a widget callback; a NULL callback answers 1.
int graphObjCall(graphObjCallbackFn fn, graphObjDef *w);
// True for a key code a text field takes as text: a character 32..255 but
// 127.  The control characters are keys (Ctrl+A's 1, Escape's 27, Ctrl+
// Backspace's 127): a field does what it does with them or nothing, and
// never stores them in a name.
bool graphObjTypedChar(int key);

// Frame painters: lines in the current window around (x, y)-(x + w, y + h).
void drawDownBox(int x, int y, int w, int h);   // sunken
void drawUpBox(int x, int y, int w, int h);     // raised
void drawEtchedBox(int x, int y, int w, int h); // engraved groove
void drawUpBox2(int x, int y, int w, int h);    // raised, two pixels
void drawDownBox2(int x, int y, int w, int h);  // sunken, two pixels

// Fills (x1, y1)-(x2, y2), both corners included, with a cube colour.
void goFill(int color, int x1, int y1, int x2, int y2);
// The raster drawn with its top-left corner at (x, y) through a temporary
// off-screen image (0xFFFFFFFF pixels transparent); NULL draws nothing.
void goDrawRaster(const rasterDef *r, int x, int y);
// Width and height of a raster; 0, 0 for NULL.
void goRasterSize(const rasterDef *r, int *w, int *h);
// s in the colour with its bottom-left corner at (x, y); NULL draws nothing.
void goDrawText(int color, const char *s, int x, int y);
// The first n characters of s, bottom-left at (x, y), in the current colour.
void goDrawTextN(const char *s, int n, int x, int y);
// Width of the first n characters of s in the current font.
int goTextWidthN(const char *s, int n);

// Drops every item of a menu widget or popup record; of a menu bar, every
// item of each of its menus.  Other types are left alone.
void menuClearItems(graphObjDef *menu);

// The popup entry points the dialog router uses; the menu family (menu.h)
// paints and answers popups.
void popupMenuDraw(popupMenuDef *p);
int popupMenuEvent(int kind, int x, int y, int key, popupMenuDef *p);
