// The main window: layout, show and hide, view arrangements, status line,
// info text and refresh.
#include "mainwin.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "ascii.h"
#include "contain.h"
#include "draw.h"
#include "label.h"
#include "list.h"
#include "moddoc.h"
#include "paramarea.h"
#include "raster.h"
#include "resource.h"
#include "view.h"
#include "wingraph.h"

// Keeps the main window's widgets, their layout flags and its two text buffers in file-wide state,
// and places and repaints the widgets from that state. Commands change the flags and add or remove
// widgets in mainDialog's object list, then relayout() takes the window size, layoutCompute turns
// it into boxes and layoutMainWindow places the widgets; a redraw has to follow. The splitter
// positions are offsets from the default layout and feed into the same calculation. Progress and
// status calls write into the buffers and repaint just their own widget. Most drawing is guarded
// by mainDialogOpen(), so commands issued with no open window still update the state.
dialogDef mainDialog;
mainWidgetsDef mainWidgets;
// The start state: nothing hidden, four views in the VIEWS_FOUR arrangement. mainWinReset repeats
// these values, so change both together.
layoutStateDef layoutState = {0, 0, 0, 4, VIEWS_FOUR};

// Widget labels point into these two buffers, so they must outlive the widgets; longer text is cut
// to the buffer size.
static char statusText[STATUS_TEXT_SIZE];
static char infoText[INFO_TEXT_SIZE];

// Height of the top bar when its record has none yet: one row of 18-pixel
// buttons with gaps of 3 above and below.
#define TOP_BAR_HEIGHT 24
// Thickness the splitters are given (their painter keeps it).
#define SPLITTER_THICKNESS 5

// ---- layout ----------------------------------------------------------------------

static void box(layoutBoxDef *b, int left, int top, int width, int height)
{
  b->left = left;
  b->top = top;
  b->width = width;
  b->height = height;
  b->shown = 1;
}

// Pure arithmetic on its arguments and lineHeight: it touches no widget. The worked numbers below
// take W 780, H 560, lineHeight 16, icon size 32, a top bar 24 high, everything shown and all
// splitters at 0.
void layoutCompute(int W, int H, const layoutInputDef *in, mainLayoutDef *out)
{
  // Clearing leaves shown at 0 in each box the chosen arrangement does not fill, which is how
  // placeBox knows to skip the unused views and splitters.
  memset(out, 0, sizeof *out);
  int ch = lineHeight;
  int sh = ch + 2;
  int menuH = ch + 9;
  box(&out->menuBar, 5, 0, W - 10, menuH);
  box(&out->topBar, 5, menuH + 5, W - 10, in->topBarHeight);
  out->topBar.shown = !in->topBarHidden;
  int statusTop = H - sh - 1;
  box(&out->status, 0, statusTop, W - 1, sh);

  // Tools: the selector below the top bar, the mode toolbox below it.
  int selTop = in->topBarHidden ? menuH + 5 : out->topBar.top + out->topBar.height + 10;
  int selW, selH;
  // Size 16 has its own fixed selector size. Other sizes are computed: 32 gives 2*32+8 = 72 wide
  // and 4*32+14 = 142 high. The toolbox and the left edge of the views follow from this width.
  if (in->iconSize == 16) {
    selW = 21;
    selH = 153;
  } else {
    selW = 2 * in->iconSize + 8;
    selH = 4 * in->iconSize + 14;
  }
  box(&out->modeSelector, 5, selTop, selW, selH);
  int tbTop = selTop + selH + 10;
  box(&out->toolbox, 5, tbTop, selW, statusTop - tbTop - 5);
  out->modeSelector.shown = out->toolbox.shown = !in->toolsHidden;

  // Right-hand column.
  int x = W + in->splitColumn - 160;
  int colTop = out->topBar.top + out->topBar.height + 5;
  box(&out->splitColumn, x, colTop, SPLITTER_THICKNESS, statusTop - colTop - 10);
  int w = W - x - 10;
  int m = H - sh - 5 * ch - 5;
  box(&out->infoGroup, x + 5, m, w, 5 * ch);
  // The browser grows upwards: its bottom stays 5 above the info group whatever splitBrowser is.
  // Here m is 457; offset 0 puts the splitter at 407 and the browser at 412 with height 40, while
  // offset -60 gives 347, 352 and height 100. Both end at 452, and the parameter area above gives
  // up the difference.
  int t = m + in->splitBrowser - 50;
  box(&out->splitBrowser, x + 5, t, w, SPLITTER_THICKNESS);
  box(&out->browser, x + 5, t + 5, w, 40 - in->splitBrowser);
  box(&out->paramArea, x + 5, selTop, w, t - selTop);
  box(&out->infoText, x + 10, m + 10, w - 10, 4 * ch);
  int colShown = !in->paramsHidden;
  out->splitColumn.shown = out->infoGroup.shown = out->splitBrowser.shown = colShown;
  out->browser.shown = out->paramArea.shown = out->infoText.shown = colShown;

  // Views.
  int L = in->toolsHidden ? 5 : selW + 10;
  int T = in->topBarHidden ? menuH + 5 : out->topBar.top + out->topBar.height + 10;
  int V = in->paramsHidden ? W - L - 5 : x - L - 5;
  int Vh = H - T - sh - 5;
  // a and b are the width of the left views and the height of the upper ones: half the space left
  // after a 5-pixel gap, moved by the splitter offset. Here L is 82 and V is 533, so a is 264,
  // rightX is 351 and rightW is 264, and 264+5+264 fills V. The right or lower view takes the
  // remainder, so an odd pixel or an offset leaves no hole.
  int a = (V - 5) / 2 + in->splitViewV;
  int b = (H - T - sh - 10) / 2 + in->splitViewH;
  int rightX = L + 5 + a, rightW = V - 5 - a;
  int lowerY = T + 5 + b, lowerH = Vh - 5 - b;
  layoutBoxDef *v = out->views;
  switch (in->arrangement) {
    case VIEWS_ONE:
    // An arrangement value not listed here is laid out as a single view.
    default:
      box(&v[0], L, T, V, Vh);
      break;
    case VIEWS_SIDE_BY_SIDE:
      box(&v[0], L, T, a, Vh);
      box(&v[1], rightX, T, rightW, Vh);
      // A view splitter starts one pixel past the edge of the first view, inside the gap, and is
      // shortened by 5 at both ends. With the numbers above the left view ends at 346 and the
      // splitter starts at 347.
      box(&out->splitViewV, L + 1 + a, T + 5, SPLITTER_THICKNESS, Vh - 10);
      break;
    case VIEWS_STACKED:
      box(&v[0], L, T, V, b);
      box(&v[1], L, lowerY, V, lowerH);
      box(&out->splitViewH, L + 5, T + 1 + b, V - 10, SPLITTER_THICKNESS);
      break;
    case VIEWS_THREE_LEFT:
      box(&v[0], L, T, a, b);
      box(&v[1], L, lowerY, a, lowerH);
      box(&v[2], rightX, T, rightW, Vh);
      box(&out->splitViewV, L + 1 + a, T + 5, SPLITTER_THICKNESS, Vh - 10);
      box(&out->splitViewH, L + 5, T + 1 + b, a - 10, SPLITTER_THICKNESS);
      break;
    case VIEWS_THREE_TOP:
      box(&v[0], L, T, a, b);
      box(&v[1], rightX, T, rightW, b);
      box(&v[2], L, lowerY, V, lowerH);
      box(&out->splitViewV, L + 1 + a, T + 5, SPLITTER_THICKNESS, b - 10);
      box(&out->splitViewH, L + 5, T + 1 + b, V - 10, SPLITTER_THICKNESS);
      break;
    case VIEWS_FOUR:
      box(&v[0], L, T, a, b);
      box(&v[1], rightX, T, rightW, b);
      box(&v[2], L, lowerY, a, lowerH);
      box(&v[3], rightX, lowerY, rightW, lowerH);
      box(&out->splitViewV, L + 1 + a, T + 5, SPLITTER_THICKNESS, Vh - 10);
      box(&out->splitViewH, L + 5, T + 1 + b, V - 10, SPLITTER_THICKNESS);
      break;
  }
}

// Gives w its computed box; a hidden box leaves w as it was.
static void placeBox(graphObjDef *w, const layoutBoxDef *b)
{
  if (b->shown)
    graphObjPlace(w, b->left, b->top, b->width, b->height);
}

// Both the flag and a window key are needed, since the key is what selectWindow, resizeWindow and
// dialogRedraw are given.
static int mainDialogOpen() { return mainDialog.isOpen && mainDialog.windowKey; }

// The document's icon size; the start value before start-up has read it.
static int iconSizeNow() { return modDoc.iconSize > 0 ? modDoc.iconSize : 32; }

// Reads the splitters and flags, computes the boxes and places every widget, without drawing;
// callers redraw afterwards.
int layoutMainWindow(int W, int H)
{
  // Below the minimum size nothing is placed. An open window is enlarged only in the dimension
  // that is too small, and the widgets keep their old places until the next layout call.
  if (W < MAIN_MIN_WIDTH || H < MAIN_MIN_HEIGHT) {
    if (mainDialogOpen())
      resizeWindow(mainDialog.windowKey, W < MAIN_MIN_WIDTH ? MAIN_MIN_WIDTH : W,
                   H < MAIN_MIN_HEIGHT ? MAIN_MIN_HEIGHT : H);
    return 1;
  }
  mainWidgetsDef *mw = &mainWidgets;
  layoutInputDef in;
  in.iconSize = iconSizeNow();
  in.topBarHeight = mw->topBar.height > 0 ? mw->topBar.height : TOP_BAR_HEIGHT;
  in.toolsHidden = layoutState.toolsHidden;
  in.paramsHidden = layoutState.paramsHidden;
  in.topBarHidden = layoutState.topBarHidden;
  in.arrangement = layoutState.arrangement;
  in.splitViewV = mw->splitViewV.splitter.position;
  in.splitViewH = mw->splitViewH.splitter.position;
  in.splitColumn = mw->splitColumn.splitter.position;
  in.splitBrowser = mw->splitBrowser.splitter.position;
  mainLayoutDef out;
  layoutCompute(W, H, &in, &out);
  placeBox(&mw->menuBar, &out.menuBar);
  // The bar keeps its height; the menus were placed along it when added.
  graphObjPlace(&mw->topBar, out.topBar.left, out.topBar.top, out.topBar.width, mw->topBar.height);
  // A record still without a height gets the same 24 that layoutCompute was given above, so the
  // bar matches the space reserved for it and later layouts read the same value.
  if (mw->topBar.height <= 0)
    mw->topBar.height = TOP_BAR_HEIGHT;
  placeBox(&mw->status, &out.status);
  placeBox(&mw->modeSelector, &out.modeSelector);
  placeBox(&mw->toolbox, &out.toolbox);
  placeBox(&mw->splitColumn, &out.splitColumn);
  placeBox(&mw->infoGroup, &out.infoGroup);
  placeBox(&mw->splitBrowser, &out.splitBrowser);
  placeBox(&mw->browser, &out.browser);
  placeBox(&mw->paramArea, &out.paramArea);
  placeBox(&mw->infoText, &out.infoText);
  for (int i = 0; i < 4; i++)
    placeBox(&mw->views[i], &out.views[i]);
  placeBox(&mw->splitViewV, &out.splitViewV);
  placeBox(&mw->splitViewH, &out.splitViewH);
  return 1;
}

// The current client size of the main window, or the start size when it is
// not open.
static void mainSize(int *w, int *h)
{
  *w = 780;
  *h = 560;
  if (!mainDialogOpen())
    return;
  // windowWidth and windowHeight take no window argument, so the main window has to be selected
  // before they are read.
  selectWindow(mainDialog.windowKey);
  *w = windowWidth();
  *h = windowHeight();
}

static void redrawMain()
{
  if (mainDialogOpen())
    dialogRedraw(mainDialog.windowKey, 1);
}

static void relayout()
{
  int w, h;
  mainSize(&w, &h);
  layoutMainWindow(w, h);
}

// Centres the two view splitters again; the offsets of the right-hand column and the browser are
// kept.
void relayoutWindow()
{
  mainWidgets.splitViewV.splitter.position = 0;
  mainWidgets.splitViewH.splitter.position = 0;
  relayout();
  redrawMain();
}

// ---- show, hide and arrange ------------------------------------------------------

static int inDialog(graphObjDef *w) { return listContains(&mainDialog.objs, w); }

// Being in mainDialog's object list is what counts as shown in this code. The membership tests
// make repeated calls harmless: a widget is not added twice, nor removed when it is absent.
static void showWidget(graphObjDef *w, int show)
{
  if (show && !inDialog(w))
    dialogAddObj(&mainDialog, w);
  else if (!show && inDialog(w))
    dialogRemoveObj(&mainDialog, w);
}

static void showTools(int show)
{
  layoutState.toolsHidden = !show;
  showWidget(&mainWidgets.modeSelector, show);
  showWidget(&mainWidgets.toolbox, show);
}

static void showParams(int show)
{
  layoutState.paramsHidden = !show;
  mainWidgetsDef *mw = &mainWidgets;
  graphObjDef *column[] = {&mw->paramArea, &mw->infoGroup, &mw->infoText, &mw->browser, &mw->splitColumn,
                           &mw->splitBrowser};
  for (graphObjDef *w : column)
    showWidget(w, show);
}

static void showTopBar(int show)
{
  layoutState.topBarHidden = !show;
  showWidget(&mainWidgets.topBar, show);
}

// After a show or hide: layout, full redraw, no top-bar button pressed.
static int afterShowHide()
{
  relayout();
  mainWidgets.topBar.toolBar.current = -1;
  redrawMain();
  return 1;
}

// The old hidden flag serves as the new show value: hidden 1 becomes show 1, and hidden 0 becomes
// show 0. The other toggles work the same way.
int toggleTools(graphObjDef *)
{
  showTools(layoutState.toolsHidden);
  return afterShowHide();
}

int toggleParams(graphObjDef *)
{
  showParams(layoutState.paramsHidden);
  return afterShowHide();
}

int toggleTopBar(graphObjDef *)
{
  showTopBar(layoutState.topBarHidden);
  return afterShowHide();
}

int toggleAllAreas(graphObjDef *)
{
  // The tools flag decides for all three areas, so a mixed state becomes uniform: with tools shown
  // and parameters hidden, everything is hidden.
  int show = layoutState.toolsHidden;
  showTools(show);
  showParams(show);
  showTopBar(show);
  return afterShowHide();
}

// Like toggleAllAreas, but it leaves the top bar as it is.
int topBarToggleTools(graphObjDef *)
{
  int show = layoutState.toolsHidden;
  showTools(show);
  showParams(show);
  return afterShowHide();
}

// Acts on the first shown view that has the focus and then stops; with no such view nothing
// changes.
int topBarToggleManipulators(graphObjDef *)
{
  for (graphObjDef &w : mainWidgets.views) {
    viewDef *v = viewOf(&w);
    if (!w.focus || !v || !inDialog(&w))
      continue;
    v->showManipulators = !v->showManipulators;
    if (mainDialogOpen()) {
      graphObjDraw(&w);
      graphObjDraw(&mainWidgets.topBar);
    }
    break;
  }
  return 1;
}

// count and arrangement must agree, since count decides which views are in the dialog and
// arrangement decides which boxes are computed. For example, 3 goes with VIEWS_THREE_LEFT or
// VIEWS_THREE_TOP.
void setViewArrangement(int count, int arrangement)
{
  mainWidgetsDef *mw = &mainWidgets;
  if (count < 1)
    count = 1;
  if (count > 4)
    count = 4;
  layoutState.viewCount = count;
  layoutState.arrangement = arrangement;
  for (int i = 1; i < 4; i++)
    showWidget(&mw->views[i], 0);
  showWidget(&mw->splitViewV, 0);
  showWidget(&mw->splitViewH, 0);
  showWidget(&mw->views[0], 1);
  for (int i = 1; i < count; i++)
    showWidget(&mw->views[i], 1);
  // These tests rely on the numeric order of the VIEWS_ constants: single and side by side below
  // VIEWS_STACKED, then the three-view and four-view ones from VIEWS_THREE_LEFT up. A new constant
  // must fit that order and match the splitters layoutCompute fills in.
  if (arrangement == VIEWS_SIDE_BY_SIDE || arrangement >= VIEWS_THREE_LEFT)
    showWidget(&mw->splitViewV, 1);
  if (arrangement >= VIEWS_STACKED)
    showWidget(&mw->splitViewH, 1);
  relayout();
  redrawMain();
  // The view that had the focus may just have been removed, so the focus goes to the first view,
  // which is shown in every arrangement.
  if (mainDialogOpen())
    dialogSetFocus(&mainDialog, &mw->views[0]);
}

int viewsOne(graphObjDef *) { return setViewArrangement(1, VIEWS_ONE), 1; }
// Horizontal and vertical name the dividing line, not the row of views: a horizontal line gives
// two stacked views.
int viewsTwoHorizontal(graphObjDef *) { return setViewArrangement(2, VIEWS_STACKED), 1; }
int viewsTwoVertical(graphObjDef *) { return setViewArrangement(2, VIEWS_SIDE_BY_SIDE), 1; }
int viewsThreeHorizontal(graphObjDef *) { return setViewArrangement(3, VIEWS_THREE_TOP), 1; }
int viewsThreeVertical(graphObjDef *) { return setViewArrangement(3, VIEWS_THREE_LEFT), 1; }
int viewsFour(graphObjDef *) { return setViewArrangement(4, VIEWS_FOUR), 1; }

// An orthographic wire view at distance 150 whose rotation rows are r.
static void standardView(viewDef *v, const float r[9])
{
  if (!v)
    return;
  v->drawMode = VIEW_WIRE_ALL;
  v->lightFromView = 0;
  v->orthographic = 1;
  // Three rows of four: each rotation row is followed by its offset, and only the third, the
  // depth, has one. The origin therefore lands at (0, 0, 150).
  float m[12] = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 150.0f};
  memcpy(v->matrix.m, m, sizeof m);
}

void viewCameraOnDiagonal()
{
  // The unit vector along (1, 1, 1).
  const float u = 0.5773503f;
  viewCameraDef *c = &modDoc.viewCamera;
  // 150 divided by the square root of 3 is 86.60254, so the camera is 150 from the origin, the
  // distance standardView uses, and looks straight at it.
  c->position.x = c->position.y = c->position.z = -86.60254f;
  c->direction.x = c->direction.y = c->direction.z = u;
}

int viewsFourStandard(graphObjDef *)
{
  setViewArrangement(4, VIEWS_FOUR);
  static const float front[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The rows only exchange axes: the side view maps (x, y, z) to (z, y, x+150), and the top view
  // maps it to (x, z, y+150).
  static const float side[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  static const float top[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
  standardView(viewOf(&mainWidgets.views[0]), front);
  standardView(viewOf(&mainWidgets.views[1]), side);
  standardView(viewOf(&mainWidgets.views[2]), top);
  viewDef *v4 = viewOf(&mainWidgets.views[3]);
  if (v4) {
    // The camera is set before the 'c' orientation is applied, and the draw settings come last, so
    // they hold whatever that call leaves.
    viewCameraOnDiagonal();
    viewSetStdOrientation(&mainWidgets.views[3], 'c');
    v4->drawMode = VIEW_FLAT;
    v4->lightFromView = 1;
    v4->orthographic = 0;
  }
  redrawMain();
  return 1;
}

// ---- splitters -------------------------------------------------------------------

// The rectangle around every shown view.
static void viewArea(int *l, int *t, int *r, int *b)
{
  *l = *t = 1 << 30;
  *r = *b = -(1 << 30);
  // With no view shown the limits keep their start values, left greater than right, which
  // onViewSplitterMove tests before it fills.
  for (graphObjDef &w : mainWidgets.views) {
    if (!inDialog(&w))
      continue;
    if (w.left < *l)
      *l = w.left;
    if (w.top < *t)
      *t = w.top;
    if (w.left + w.width > *r)
      *r = w.left + w.width;
    if (w.top + w.height > *b)
      *b = w.top + w.height;
  }
}

// During a drag only the outlines of the views are drawn; onViewSplitterRelease repaints their
// contents.
int onViewSplitterMove(graphObjDef *)
{
  if (!mainDialogOpen())
    return relayout(), 1;
  int l, t, r, b;
  selectWindow(mainDialog.windowKey);
  // The area is taken and filled before relayout(), while the view records still hold the places
  // that are on the screen.
  viewArea(&l, &t, &r, &b);
  if (l <= r)
    goFill(GO_FACE, l, t, r, b);
  relayout();
  setColor(GO_BLACK);
  for (graphObjDef &w : mainWidgets.views) {
    if (!inDialog(&w))
      continue;
    int x2 = w.left + w.width, y2 = w.top + w.height;
    drawLine(w.left, w.top, x2, w.top);
    drawLine(x2, w.top, x2, y2);
    drawLine(x2, y2, w.left, y2);
    drawLine(w.left, y2, w.left, w.top);
  }
  return 1;
}

int onViewSplitterRelease(graphObjDef *)
{
  redrawMain();
  return 1;
}

int onColumnSplitterMove(graphObjDef *)
{
  if (!mainDialogOpen() || layoutState.paramsHidden)
    return relayout(), 1;
  mainWidgetsDef *mw = &mainWidgets;
  selectWindow(mainDialog.windowKey);
  int w, h;
  mainSize(&w, &h);
  // The old left edge is saved and filled from before relayout() moves the splitter; otherwise a
  // drag to the right would leave the old column's strip on the screen.
  int l = mw->splitColumn.left, t = mw->splitColumn.top;
  goFill(GO_FACE, l, t, w - 1, mw->status.top - 1);
  relayout();
  graphObjDef *column[] = {&mw->splitColumn, &mw->paramArea, &mw->splitBrowser, &mw->browser, &mw->infoGroup,
                           &mw->infoText};
  for (graphObjDef *c : column)
    graphObjDraw(c);
  return 1;
}

int onColumnSplitterRelease(graphObjDef *)
{
  // The drag changed the column's width, so the parameter area is rebuilt before the full redraw.
  rebuildParamArea();
  redrawMain();
  return 1;
}

int isParamAreaHidden() { return layoutState.paramsHidden; }
graphObjDef *getParamArea() { return &mainWidgets.paramArea; }

// ---- status line and info text ---------------------------------------------------

graphObjDef *getProgressBar() { return &mainWidgets.status; }

// Null counts as empty text. The text is copied, so the caller may release its own string, but it
// must not pass the pointer from getStatusText(), as snprintf may not copy a buffer onto itself.
// Nothing is repainted until redrawStatusLine().
void setStatusText(const char *text)
{
  snprintf(statusText, sizeof statusText, "%s", text ? text : "");
  mainWidgets.status.progress.label = statusText;
}

const char *getStatusText() { return statusText; }

// lastDone is cleared too, so that the first step of the next job is compared with 0 percent and
// not with where the last job ended.
void resetStatusProgress()
{
  goProgressDef *p = &mainWidgets.status.progress;
  p->total = 0;
  p->done = 0;
  p->lastDone = 0;
}

void redrawStatusLine()
{
  mainWidgets.status.progress.label = statusText;
  if (mainDialogOpen() && inDialog(&mainWidgets.status))
    progressBarRedraw(&mainWidgets.status);
}

int onToolboxHover(toolButtonDef *button)
{
  setStatusText(button && button->tip ? button->tip : "");
  redrawStatusLine();
  return 1;
}

// The product is formed in 64 bits: in 32 bits done * 100 would overflow above 21474836.
static int percentOf(int64_t done, int64_t total) { return (int)(done * 100 / total); }

// Repaints and handles events only when the whole percentage changes, which keeps calls from tight
// loops cheap. With a total of 5000, steps 1 to 49 stay at 0 percent and step 50 is the first to
// repaint. The label pointer is stored, not copied, so it must stay valid, as the literals passed
// below do.
static void progressStep(const char *label, int done, int total)
{
  // Also keeps percentOf from dividing by zero.
  if (total <= 0)
    return;
  goProgressDef *p = &mainWidgets.status.progress;
  if (done > total)
    done = total;
  p->valueText = label;
  p->total = total;
  p->done = done;
  if (percentOf(done, total) == percentOf(p->lastDone, total))
    return;
  redrawStatusLine();
  // Stored before eventLoop, so a step reported while events are handled is compared with this
  // one.
  p->lastDone = done;
  eventLoop(0);
}

void progressLoad(int done, int total) { progressStep("Load :", done, total); }
void progressUpdateEdges(int done, int total) { progressStep("Update edges :", done, total); }
void progressMergeFaces(int done, int total) { progressStep("Merge Faces :", done, total); }
void progressMaterialTextures(int done, int total) { progressStep("Generating material textures:", done, total); }

void showInfoText(int, const char *text)
{
  // While the column is hidden the text is dropped, not kept for later: getInfoText() still
  // returns the previous one.
  if (layoutState.paramsHidden)
    return;
  // Null keeps the present text and only repaints it.
  if (text)
    snprintf(infoText, sizeof infoText, "%s", text);
  graphObjDef *w = &mainWidgets.infoText;
  w->textBlock.label = infoText;
  if (mainDialogOpen() && inDialog(w)) {
    selectWindow(mainDialog.windowKey);
    // The old text is wiped with the face colour first, since a shorter new text would not cover
    // it.
    goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
    graphObjDraw(w);
  }
  refreshParamArea();
}

const char *getInfoText() { return infoText; }

// Only clears the records: it closes no window and frees nothing they point to. Afterwards
// mainDialogOpen() is false, so layouts use the start size of 780 by 560.
void mainWinReset()
{
  memset(&mainDialog, 0, sizeof mainDialog);
  memset(&mainWidgets, 0, sizeof mainWidgets);
  layoutState = layoutStateDef{0, 0, 0, 4, VIEWS_FOUR};
  statusText[0] = 0;
  infoText[0] = 0;
}
