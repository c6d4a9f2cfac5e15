// The main window: its static widgets, their layout for a window size, the
// groups that can be hidden, the view arrangements, the status line with its
// progress callbacks, the info text and the refresh entry points every
// command ends with.
//
// The widgets are filled once by buildMenus (menus module) and laid out here;
// the main dialog is opened by start-up.
#pragma once

#include "dialog.h"
#include "graphobj.h"
#include "rcentry.h"  // the resource entries

// The main dialog: every widget below belongs to it.
extern dialogDef mainDialog;

// The static widgets of the main window.
struct mainWidgetsDef {
  graphObjDef menuBar;        // GO_MENU_BAR
  graphObjDef modeSelector;   // GO_TOOL_BAR: the eight mode buttons or an indicator
  graphObjDef toolbox;        // GO_TOOL_BAR: the mode toolbox (the toolbox column)
  graphObjDef paramArea;      // GO_SCROLL_PANEL "Params"
  graphObjDef infoGroup;      // GO_FRAME "Info :"
  graphObjDef infoText;       // GO_TEXT_BLOCK showing the info text
  graphObjDef browser;        // GO_FREE: the scene browser
  graphObjDef views[4];       // GO_FREE, user data a viewDef each
  graphObjDef status;         // GO_PROGRESS: the status line
  graphObjDef topBar;         // GO_TOOL_BAR
  graphObjDef splitColumn;    // splitter 1: left of the right-hand column
  graphObjDef splitBrowser;   // splitter 2: above the scene browser
  graphObjDef splitViewV;     // splitter 3: between left and right views
  graphObjDef splitViewH;     // splitter 4: between upper and lower views
};
extern mainWidgetsDef mainWidgets;

// View arrangements.
enum {
  VIEWS_ONE = 0,          // one view
  VIEWS_SIDE_BY_SIDE = 1, // two views, left and right
  VIEWS_STACKED = 2,      // two views, upper and lower
  VIEWS_THREE_LEFT = 3,   // two stacked views left, one tall view right
  VIEWS_THREE_TOP = 4,    // two views on top, one wide view below
  VIEWS_FOUR = 5          // 2 x 2
};

// Layout state.  The four split offsets are the splitter widgets' positions.
struct layoutStateDef {
  int toolsHidden;        // mode selector and mode toolbox out of the dialog
  int paramsHidden;       // right-hand column out of the dialog
  int topBarHidden;
  int viewCount;          // 1..4 views shown
  int arrangement;        // VIEWS_...
};
extern layoutStateDef layoutState;

// Smallest main window; a smaller one is enlarged instead of laid out.
#define MAIN_MIN_WIDTH 660
#define MAIN_MIN_HEIGHT 570
// Status text buffer, terminator included.
#define STATUS_TEXT_SIZE 128
// Info text buffer, terminator included; longer texts are cut.
#define INFO_TEXT_SIZE 1024

// ---- layout ----

// One rectangle of the layout; shown 0 when the widget is out of the dialog.
struct layoutBoxDef {
  int left, top, width, height;
  int shown;
};

// Everything the layout reads besides the window size.
struct layoutInputDef {
  int iconSize;           // toolbox icon size (16..32)
  int topBarHeight;       // the top bar's own height (kept by the bar)
  int toolsHidden, paramsHidden, topBarHidden;
  int arrangement;        // VIEWS_...
  int splitViewV, splitViewH, splitColumn, splitBrowser;  // splitter offsets
};

// Where every widget goes for a W x H window.
struct mainLayoutDef {
  layoutBoxDef menuBar, topBar, status, modeSelector, toolbox;
  layoutBoxDef splitColumn, infoGroup, infoText, splitBrowser, browser, paramArea;
  layoutBoxDef views[4];
  layoutBoxDef splitViewV, splitViewH;
};

// The pure layout: the rectangles for a width x height window (which the
// caller has checked against the minimum).
void layoutCompute(int width, int height, const layoutInputDef *in, mainLayoutDef *out);

// The main dialog's resize callback: a window below MAIN_MIN_WIDTH x
// MAIN_MIN_HEIGHT is resized to at least that (the resize comes back here)
// and nothing else happens; otherwise every widget is placed.  Returns 1.
int layoutMainWindow(int width, int height);
// Both view splits to 0, layout for the current size and a full redraw.
void relayoutWindow();

// ---- show, hide and arrange ----

// Each toggles its group, lays out, redraws and clears the top bar's pressed
// button; 1.
int toggleTools(graphObjDef *w);
int toggleParams(graphObjDef *w);
int toggleTopBar(graphObjDef *w);
// All three shown when the tools are hidden, else all three hidden.
int toggleAllAreas(graphObjDef *w);
// The top bar's button: toggles the tools and makes the column follow them.
int topBarToggleTools(graphObjDef *w);
// The top bar's button: toggles showManipulators of the focused view.
int topBarToggleManipulators(graphObjDef *w);

// Shows count views in the arrangement: views 2..4 and both view splitters
// leave the dialog, the shown ones come back, then layout, redraw and the
// focus to view 1.
void setViewArrangement(int count, int arrangement);
// The Views menu commands; each 1.
int viewsOne(graphObjDef *w);
int viewsTwoHorizontal(graphObjDef *w);
int viewsTwoVertical(graphObjDef *w);
int viewsThreeHorizontal(graphObjDef *w);
int viewsThreeVertical(graphObjDef *w);
int viewsFour(graphObjDef *w);
int viewsFourStandard(graphObjDef *w);
// The document's view camera at (1, 1, 1) normalised x -150, looking along
// (1, 1, 1) normalised: 150 from the origin, looking at it.
void viewCameraOnDiagonal();

// Splitter callbacks: view splitters and column splitters, on move and release.
int onViewSplitterMove(graphObjDef *w);
int onViewSplitterRelease(graphObjDef *w);
int onColumnSplitterMove(graphObjDef *w);
int onColumnSplitterRelease(graphObjDef *w);

int isParamAreaHidden();
graphObjDef *getParamArea();

// ---- status line and info text ----

// The status line widget, for long operations that drive it themselves.
graphObjDef *getProgressBar();
// The status text: text copied in, cut to fit; NULL empties it.
void setStatusText(const char *text);
const char *getStatusText();
// Total and done back to 0 (the text shows again).
void resetStatusProgress();
// Paints the status line when the main dialog is open.
void redrawStatusLine();
// Hover callback of the top bar, mode selector and mode toolbox: the
// button's tip (empty for none or NULL) into the status text, redrawn.
int onToolboxHover(toolButtonDef *button);

// Progress callbacks of long operations: label, total and done = min(done,
// total); when the whole percent differs from the one last drawn, the bar is
// redrawn and pending window events are handled once.  total <= 0 changes
// nothing.
void progressLoad(int done, int total);
void progressUpdateEdges(int done, int total);
void progressMergeFaces(int done, int total);
void progressMaterialTextures(int done, int total);

// Every view's info-text callback: nothing while the parameter column is
// hidden; a text (cut to INFO_TEXT_SIZE - 1) replaces the info text; the
// info widget is cleared and redrawn, then the parameter area refreshed.
void showInfoText(int ignored, const char *text);
const char *getInfoText();

// ---- refresh ----

// showInfoText(1, NULL), refreshViews, then the parameter area's rebuild.  1.
int refreshAll();
// Morph mode shows its target, derived display meshes are brought up to
// date, then the scene browser and every shown view are redrawn.  1.
int refreshViews();

// Gives the scene model the shell's refreshAll and edge progress.
void shellInstallSceneHooks();
// The views' colours from the rc table, and the shell's services in the
// views' hook table (refresh, area toggle, layout, cursors, info text).
void shellInstallViewHooks();
// The views' colours from the rc entries of the same names (0xRRGGBB texts,
// each made the nearest colour-cube index); absent or unreadable entries keep
// the colour.
void shellReadViewColors();
// The view colour of the rc key (one of viewColorKey's), as the views read
// it; NULL for other keys.
int *viewColorOfKey(const char *key);

// Frees the cached display bitmap of every view, or of the views in UV draw
// mode (7) only.
void dropViewBitmaps();
void dropUvViewBitmaps();

// Tests: forgets what the display meshes were built from.
void refreshReset();
// Tests: layout state and statics back to their start, the widgets zeroed,
// the main dialog record cleared (close it first).
void mainWinReset();
