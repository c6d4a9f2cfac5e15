// The Animation Control window and its Time Configuration dialog.
#include "animwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "animtrack.h"
#include "label.h"
#include "moddoc.h"
#include "raster.h"
#include "stddlg.h"
#include "wingraph.h"

// Runs the Animation Control window and the modal dialog for its time settings. Static widget
// records are set up afresh on each opening, placed by one layout function and handed to the
// dialog module, so their addresses stay valid while the window lives. The tree, the ruler and the
// frame input meet in the shared time settings: whichever changes the current frame asks the
// others to repaint. Icons and the preview raster belong to this module and widgets only borrow
// them, so the rasters must be made before the widgets are set up.
animTimeDef animTime;

// Its isOpen flag guards the redraws below, and its windowKey can still name a leftover window
// after the dialog has closed.
static dialogDef animDlg;
// ORDER ANIM_W: the order the widgets are added to the window.
static graphObjDef widgets[ANIM_W_COUNT];
// Owned here and borrowed by the picture widget, whose pointer must be set again whenever this
// raster is replaced.
static rasterDef *preview;

#define WIN_HEIGHT 250
#define LABEL_COLUMN 200
#define TREE_TOP 35

// ---- icons --------------------------------------------------------------------------------

// 16 x 16 pictures: '.' transparent, k black, r red, w white, g grey, y yellow.
enum {
  ICON_KEY, ICON_CURVE, ICON_MOVE, ICON_MOVE_V, ICON_MOVE_H, ICON_CLOCK, ICON_CLOSE, ICON_END, ICON_PLAY,
  ICON_START, ICON_COUNT
};
// Entries follow the order of the icon enum, because makeIcons and the buttons use the same index
// for both. A new icon needs its enum name and its picture at the same position.
static const char *const iconArt[ICON_COUNT][16] = {
    {"................", "................", "....yyyy........", "...ykkkky.......", "..ykk..kky......",
     "..yk....ky......", "..yk....kyyyyyyy", "..yk....kkkkkkky", "..ykk..kkyykyky.", "...ykkkky..k.k..",
     "....yyyy........", "................", "................", "................", "................",
     "................"},
    {"................", "................", "..............k.", ".............k..", "............k...",
     "...........k....", "..kk......k.....", ".k..k....k......", "k....k..k.......", "......kk........",
     "................", "................", "kkkkkkkkkkkkkkkk", "................", "................",
     "................"},
    {"................", ".......k........", "......kkk.......", ".....k.k.k......", ".......k........",
     "...k...k...k....", "..k....k....k...", ".kkkkkkkkkkkkk..", "..k....k....k...", "...k...k...k....",
     ".......k........", ".....k.k.k......", "......kkk.......", ".......k........", "................",
     "................"},
    {"................", ".......k........", "......kkk.......", ".....kkkkk......", "....k..k..k.....",
     ".......k........", ".......k........", ".......k........", ".......k........", ".......k........",
     "....k..k..k.....", ".....kkkkk......", "......kkk.......", ".......k........", "................",
     "................"},
    {"................", "................", "................", "................", "...k......k.....",
     "..kk......kk....", ".kkk......kkk...", "kkkkkkkkkkkkkk..", ".kkk......kkk...", "..kk......kk....",
     "...k......k.....", "................", "................", "................", "................",
     "................"},
    {"................", ".....kkkkk......", "...kkwwwwwkk....", "..kwwwwkwwwwk...", "..kwwwwkwwwwk...",
     ".kwwwwwkwwwwwk..", ".kwwwwwkwwwwwk..", ".kwwwwwkkkkwwk..", ".kwwwwwwwwwwwk..", ".kwwwwwwwwwwwk..",
     "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "...kkwwwwwkk....", ".....kkkkk......", "................",
     "................"},
    {"................", ".rr..........rr.", ".rrr........rrr.", "..rrr......rrr..", "...rrr....rrr...",
     "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....",
     "....rrr..rrr....", "...rrr....rrr...", "..rrr......rrr..", ".rrr........rrr.", ".rr..........rr.",
     "................"},
    {"................", "................", "................", "..k....k....kk..", "..kk...kk...kk..",
     "..kkk..kkk..kk..", "..kkkk.kkkk.kk..", "..kkkkkkkkkkkk..", "..kkkk.kkkk.kk..", "..kkk..kkk..kk..",
     "..kk...kk...kk..", "..k....k....kk..", "................", "................", "................",
     "................"},
    {"................", "................", "................", "......k.........", "......kk........",
     "......kkk.......", "......kkkk......", "......kkkkk.....", "......kkkk......", "......kkk.......",
     "......kk........", "......k.........", "................", "................", "................",
     "................"},
    {"................", "................", "................", "..kk....k....k..", "..kk...kk...kk..",
     "..kk..kkk..kkk..", "..kk.kkkk.kkkk..", "..kkkkkkkkkkkk..", "..kk.kkkk.kkkk..", "..kk..kkk..kkk..",
     "..kk...kk...kk..", "..kk....k....k..", "................", "................", "................",
     "................"},
};
// Owned. Buttons keep copies of these pointers, so setupWidgets has to run after every makeIcons.
static rasterDef *icons[ICON_COUNT];

// Characters without a case give 0xFFFFFFFF, which lies outside the 24-bit colours and is the
// value makeIcons fills with; that keeps '.' transparent.
static uint32_t iconColour(char c)
{
  switch (c) {
  case 'k': return 0x000000;
  case 'r': return 0xFF0000;
  case 'w': return 0xFFFFFF;
  case 'g': return 0x999999;
  case 'y': return 0xFFCC00;
  default: return 0xFFFFFFFF;
  }
}

// Iterates by reference so that the slots themselves become NULL; a second call then cannot free
// the same raster twice.
static void freeIcons()
{
  for (rasterDef *&r : icons) {
    rasterFree(r);
    r = NULL;
  }
}

static void makeIcons()
{
  freeIcons();
  for (int i = 0; i < ICON_COUNT; i++) {
    icons[i] = rasterNew(16, 16, 0xFFFFFFFF);
    // A failed allocation leaves a NULL slot and the other icons are still made; the button using
    // that slot just gets a NULL icon.
    if (!icons[i])
      continue;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16 && iconArt[i][y][x]; x++)
        icons[i]->pixels[y * 16 + x] = iconColour(iconArt[i][y][x]);
  }
}

// ---- the outside-range preview -------------------------------------------------------------

#define PREVIEW_SIZE 39
// Drawn on the 0 that animOutsidePreviewDraw fills with.
#define PREVIEW_COLOUR 0xFFFF7Fu

// One period of the sample curve, x and y both running 0..12 with y upward. Thirteen columns make
// one third of the 39-pixel picture. The first and last points are the curve's ends, which the
// constant and linear continuations start from.
static const int samplePoints[17][2] = {{0, 0}, {1, 0},  {2, 1},  {3, 1},   {4, 2},   {5, 3},
                                        {6, 4}, {6, 5},  {6, 6},  {6, 7},   {6, 8},   {7, 9},
                                        {8, 10}, {9, 11}, {10, 11}, {11, 12}, {12, 12}};

// Clips to the raster, which the callers rely on: "Repeat" before the range puts sample (0, 0) at
// row 39, one below the last row, and it is dropped here.
static void plot(rasterDef *r, int x, int row)
{
  if (x >= 0 && x < r->width && row >= 0 && row < r->height)
    r->pixels[row * r->width + x] = PREVIEW_COLOUR;
}

// Every second sample point at (dx + sx * x, dy - y).
static void plotEvery2(rasterDef *r, int dx, int sx, int dy)
{
  // Indices 0, 2 .. 16 give nine points including both ends, so a continuation looks dotted beside
  // the solid middle curve.
  for (int i = 0; i < 17; i += 2)
    plot(r, dx + sx * samplePoints[i][0], dy - samplePoints[i][1]);
}

void animOutsidePreviewDraw(rasterDef *r, int before, int after)
{
  if (!r)
    return;
  // Clearing first removes the dots of the previous choices, since plot only ever adds pixels.
  rasterFill(r, 0);
  for (const auto &p : samplePoints)
    plot(r, 13 + p[0], 26 - p[1]);
  // Rows count downward, so the curve runs from (13, 26) to (25, 14): 26 - y0 is the row of its
  // start and 26 - y16 = 14 the row of its end.
  const int y0 = samplePoints[0][1], y16 = samplePoints[16][1];
  // The left third. Loop repeats the curve at the same height; pinpong mirrors it, running from x
  // = 13 back to x = 1. Repeat uses base row 39, 13 lower, so its last point (12, 27) joins the
  // middle curve's start at (13, 26). Linear goes down one row for every two columns: (13, 26),
  // (11, 27) .. (1, 32).
  switch (before) {
  case ANIM_OUT_CONSTANT:
    for (int x = 0; x <= 12; x += 2)
      plot(r, x, 26 - y0);
    break;
  case ANIM_OUT_LOOP: plotEvery2(r, 0, 1, 26); break;
  case ANIM_OUT_PINPONG: plotEvery2(r, 13, -1, 26); break;
  case ANIM_OUT_LINEAR:
    for (int x = 13, row = 26 - y0; x >= 0; x -= 2, row++)
      plot(r, x, row);
    break;
  case ANIM_OUT_REPEAT: plotEvery2(r, 0, 1, 39); break;
  default: break;
  }
  // The right third, continuing from the curve's end. Pinpong starts at x = 38 and runs left, so
  // sample 16 lands at (26, 14) beside that end. Repeat uses base row 13 and begins at (26, 13),
  // one step above it. Linear climbs from (26, 14) to (38, 8).
  switch (after) {
  case ANIM_OUT_CONSTANT:
    for (int x = 0; x <= 12; x += 2)
      plot(r, 26 + x, 26 - y16);
    break;
  case ANIM_OUT_LOOP: plotEvery2(r, 26, 1, 26); break;
  case ANIM_OUT_PINPONG: plotEvery2(r, 38, -1, 26); break;
  case ANIM_OUT_LINEAR:
    for (int x = 26, row = 26 - y16; x <= 38; x += 2, row--)
      plot(r, x, row);
    break;
  case ANIM_OUT_REPEAT: plotEvery2(r, 26, 1, 13); break;
  default: break;
  }
}

// ---- callbacks -----------------------------------------------------------------------------

static void showFrame()
{
  // Only the widget's text changes here, no drawing, so this can run before the window is open.
  graphObjDef *in = &widgets[ANIM_W_FRAME];
  snprintf(in->input.text, GO_INPUT_CHARS, "%d", animTime.currentFrame);
  int len = (int)strlen(in->input.text);
  // The new text may be shorter: going from "120" to "5" with the cursor at 3 moves it to 1,
  // keeping it inside the text.
  if (in->input.cursor > len)
    in->input.cursor = len;
  in->input.scroll = 0;
}

// Callbacks and commands may change widget state while the window is closed; drawing is then
// skipped.
static void redrawIfOpen(graphObjDef *w)
{
  if (animDlg.isOpen)
    graphObjDraw(w);
}

// Installed as the ruler's frameChanged and also called on Enter. The text is updated before its
// input is drawn, and the tree is included because its frame line moves too.
void animFrameChanged()
{
  showFrame();
  redrawIfOpen(&widgets[ANIM_W_FRAME]);
  redrawIfOpen(&widgets[ANIM_W_RULER]);
  redrawIfOpen(&widgets[ANIM_W_TREE]);
}

int animFrameInputEdited(graphObjDef *w)
{
  // Text that starts with no number, including an empty input, reads as frame 0. The clamp works
  // on the long value before narrowing to int. With frameCount 150, "1500" gives frame 150, but
  // the text is left as typed so that editing is not disturbed; the tree also waits for Enter.
  long f = strtol(w->input.text, NULL, 10);
  animTime.currentFrame = f < 0 ? 0 : f > animTime.frameCount ? animTime.frameCount : (int)f;
  redrawIfOpen(&widgets[ANIM_W_RULER]);
  return 1;
}

int animFrameInputEnter(graphObjDef *w)
{
  // Takes the typed value first, then animFrameChanged writes the clamped number back: "1500"
  // becomes "150".
  animFrameInputEdited(w);
  animFrameChanged();
  return 1;
}

int animOutsideChanged(graphObjDef *)
{
  // Combo indices are passed straight on as ANIM_OUT_* values, so outsideItems must keep the order
  // of that enum.
  animOutsidePreviewDraw(preview, widgets[ANIM_W_BEFORE].combo.selected, widgets[ANIM_W_AFTER].combo.selected);
  redrawIfOpen(&widgets[ANIM_W_PREVIEW]);
  return 1;
}

int animCloseButton(graphObjDef *)
{
  // Closes the window only. The rows, icons and preview stay allocated until the next build
  // replaces them or closeAnimControlWindow frees them.
  if (animDlg.isOpen)
    dialogClose(animDlg.windowKey);
  return 1;
}

int animConfigureTimeButton(graphObjDef *)
{
  // Returns only after the modal dialog has ended, so the bar's current entry is put back to 0
  // afterwards.
  configureAnimTime();
  widgets[ANIM_W_COMMAND_BAR].toolBar.current = 0;
  redrawIfOpen(&widgets[ANIM_W_COMMAND_BAR]);
  return 1;
}

// ---- Time Configuration -------------------------------------------------------------------

static dialogDef timeDlg;
static graphObjDef timeFrames, timeFramesLabel, timeRate, timeRateLabel, timeOk, timeCancel;
// 1 only after "Ok"; configureAnimTime reads it once the modal loop has returned.
static int timeResult;

static void buildTimeConfigDialog()
{
  // The widget list has to be emptied before the memset, which would otherwise wipe out the only
  // reference to it.
  dialogFreeObjs(&timeDlg);
  memset(&timeDlg, 0, sizeof timeDlg);
  timeDlg.modal = 1;
  stdDialogWidget(&timeFrames, GO_INPUT, 170, 9, 80, 20);
  timeFrames.input.editable = 1;
  stdDialogWidget(&timeFramesLabel, GO_PROMPT, 10, 10, 150, 14);
  timeFramesLabel.prompt.label = "Num. Frames :";
  stdDialogWidget(&timeRate, GO_INPUT, 170, 44, 80, 22);
  timeRate.input.editable = 1;
  stdDialogWidget(&timeRateLabel, GO_PROMPT, 10, 45, 150, 14);
  timeRateLabel.prompt.label = "Num. Frame per sec. :";
  stdDialogButton(&timeOk, "Ok", timeConfigOk, 10, 90, 70, 20);
  stdDialogButton(&timeCancel, "Cancel", timeConfigCancel, 90, 90, 70, 20);
  for (graphObjDef *w : {&timeFrames, &timeFramesLabel, &timeRate, &timeRateLabel, &timeOk, &timeCancel})
    dialogAddObj(&timeDlg, w);
}

// Shared end of both buttons: the answer is recorded before the window closes. It returns 0, where
// the main window's callbacks return 1.
static int endTimeConfig(int result)
{
  timeResult = result;
  dialogClose(timeDlg.windowKey);
  return 0;
}

int timeConfigOk(graphObjDef *) { return endTimeConfig(1); }
int timeConfigCancel(graphObjDef *) { return endTimeConfig(0); }

void configureAnimTime()
{
  buildTimeConfigDialog();
  snprintf(timeFrames.input.text, GO_INPUT_CHARS, "%d", animTime.frameCount);
  snprintf(timeRate.input.text, GO_INPUT_CHARS, "%d", animTime.framesPerSecond);
  // Preset to the cancel answer, so a dialog that fails to open or closes without "Ok" changes
  // nothing.
  timeResult = 0;
  if (dialogOpen(&timeDlg, 4, 4, "Time Configuration", 260, 120))
    stdDialogModalLoop(&timeDlg);
  dialogFreeObjs(&timeDlg);
  if (timeResult != 1)
    return;
  // The texts are read after the dialog's list is emptied, which works because the inputs are
  // static records and not part of the list.
  long frames = strtol(timeFrames.input.text, NULL, 10);
  long rate = strtol(timeRate.input.text, NULL, 10);
  // Each setting is judged alone: "0" or "abc" for the frames keeps the old count while a valid
  // rate is still taken. The upper bound matters where long is wider than int. Keeping 0 out also
  // matters because a frameCount of 0 means the window was never opened.
  if (frames > 0 && frames <= INT32_MAX)
    animTime.frameCount = (int)frames;
  if (rate > 0 && rate <= INT32_MAX)
    animTime.framesPerSecond = (int)rate;
}

// Gives NULL for every index while the dialog is closed, although the records are static.
graphObjDef *animTimeWidget(int which)
{
  if (!timeDlg.isOpen)
    return NULL;
  switch (which) {
  case ANIM_TIME_FRAMES: return &timeFrames;
  case ANIM_TIME_RATE: return &timeRate;
  case ANIM_TIME_OK: return &timeOk;
  case ANIM_TIME_CANCEL: return &timeCancel;
  default: return NULL;
  }
}

// ---- building and layout ------------------------------------------------------------------

static const char *outsideItems[] = {"Constant", "Loop", "Pinpong", "Linear", "Repeat", NULL};

static void toolButton(graphObjDef *bar, int icon, const char *tip, graphObjCallbackFn callback)
{
  goToolBarDef *t = &bar->toolBar;
  // Takes the next free slot, so the order of calls is the order of the buttons in the bar.
  toolButtonDef *b = &t->buttons[t->count++];
  b->width = b->height = 19;
  b->icon = icons[icon];
  b->tip = tip;
  b->callback = callback;
}

static void toolBar(graphObjDef *w)
{
  // Zero sizes here and below are placeholders that animControlLayout fills in.
  stdDialogWidget(w, GO_TOOL_BAR, 0, 0, 0, 0);
  w->toolBar.hGap = 2;
  w->toolBar.style = 2;
}

static void iconButton(graphObjDef *w, int icon)
{
  stdDialogWidget(w, GO_BUTTON, 0, 0, 25, 20);
  w->button.icon = icons[icon];
  w->button.callback = noAction;
}

static void prompt(graphObjDef *w, const char *label)
{
  // The width is measured from the label text; the label itself is only pointed at, so it must
  // outlive the widget, as the string literals used here do.
  stdDialogWidget(w, GO_PROMPT, 0, 0, goTextWidthN(label, (int)strlen(label)), 14);
  w->prompt.label = label;
}

static void combo(graphObjDef *w)
{
  stdDialogWidget(w, GO_COMBO, 0, 0, 100, 20);
  w->combo.items = outsideItems;
  // Matches the Constant/Constant preview that buildAnimControlWindow paints, so combos and
  // picture agree on opening.
  w->combo.selected = ANIM_OUT_CONSTANT;
  w->combo.callback = animOutsideChanged;
}

static void freeWidget(graphObjDef *w, graphObjEventFn event, graphObjCallbackFn draw)
{
  stdDialogWidget(w, GO_FREE, 0, 0, 0, 0);
  // A GO_FREE widget gets its drawing and events from these two functions.
  w->app.eventFn = event;
  w->app.drawFn = draw;
}

// Sets fixed sizes, labels and callbacks but no final positions, so a layout must follow. Icons
// and preview must already exist, because their pointers are copied here.
static void setupWidgets()
{
  graphObjDef *w = widgets;
  toolBar(&w[ANIM_W_VIEW_BAR]);
  toolButton(&w[ANIM_W_VIEW_BAR], ICON_KEY, "View the keys", noAction);
  toolButton(&w[ANIM_W_VIEW_BAR], ICON_CURVE, "View the Curves", noAction);
  toolBar(&w[ANIM_W_COMMAND_BAR]);
  toolButton(&w[ANIM_W_COMMAND_BAR], ICON_MOVE, " move keys", noAction);
  toolButton(&w[ANIM_W_COMMAND_BAR], ICON_MOVE_V, " move keys", noAction);
  toolButton(&w[ANIM_W_COMMAND_BAR], ICON_MOVE_H, " move keys", noAction);
  toolButton(&w[ANIM_W_COMMAND_BAR], ICON_CLOCK, "Configure time", animConfigureTimeButton);
  toolButton(&w[ANIM_W_COMMAND_BAR], ICON_CLOSE, "Close the animation window", animCloseButton);
  freeWidget(&w[ANIM_W_TREE], animTreeEvent, animTreeDraw);
  freeWidget(&w[ANIM_W_RULER], animRulerEvent, animRulerDraw);
  stdDialogWidget(&w[ANIM_W_ANIM_GROUP], GO_FRAME, 0, 0, 170, 60);
  w[ANIM_W_ANIM_GROUP].frame.title = "Anim";
  stdDialogWidget(&w[ANIM_W_STATUS], GO_PROGRESS, 0, 0, 0, 0);
  w[ANIM_W_STATUS].progress.label = "state";
  iconButton(&w[ANIM_W_END], ICON_END);
  stdDialogWidget(&w[ANIM_W_FRAME], GO_INPUT, 0, 0, 70, 20);
  w[ANIM_W_FRAME].input.editable = 1;
  w[ANIM_W_FRAME].input.changeFn = animFrameInputEdited;
  w[ANIM_W_FRAME].input.enterFn = animFrameInputEnter;
  prompt(&w[ANIM_W_FRAME_LABEL], "Frame :");
  iconButton(&w[ANIM_W_PLAY], ICON_PLAY);
  iconButton(&w[ANIM_W_START], ICON_START);
  stdDialogWidget(&w[ANIM_W_ANIM_TOGGLE], GO_TOGGLE, 0, 0, 50, 20);
  w[ANIM_W_ANIM_TOGGLE].button.label = "Anim";
  w[ANIM_W_ANIM_TOGGLE].button.callback = noAction;
  stdDialogWidget(&w[ANIM_W_OUTSIDE_GROUP], GO_FRAME, 0, 0, 0, 50);
  w[ANIM_W_OUTSIDE_GROUP].frame.title = "Outside Def.";
  prompt(&w[ANIM_W_BEFORE_LABEL], "Before :");
  combo(&w[ANIM_W_BEFORE]);
  stdDialogWidget(&w[ANIM_W_PREVIEW], GO_PICTURE, 0, 0, PREVIEW_SIZE, PREVIEW_SIZE);
  w[ANIM_W_PREVIEW].picture.raster = preview;
  prompt(&w[ANIM_W_AFTER_LABEL], "After :");
  combo(&w[ANIM_W_AFTER]);
}

// Works from the bottom up: the status bar first, the groups above it, the ruler above the outside
// group, and the tree in what remains. For H = 250, a line height of 14 and a ruler height of 31,
// the status top is 235, the outside group's 180, the ruler's 139, and the tree gets 139 - 35 - 5
// = 99.
void animControlLayout(int W, int H)
{
  graphObjDef *w = widgets;
  int lh = textLineHeight();
  graphObjDef *status = &w[ANIM_W_STATUS];
  graphObjPlace(status, 0, H - lh - 1, W - 1, lh);
  graphObjPlace(&w[ANIM_W_VIEW_BAR], 5, 5, 44, 25);
  graphObjPlace(&w[ANIM_W_COMMAND_BAR], 54, 5, W - 59, 25);
  graphObjDef *tree = &w[ANIM_W_TREE], *ruler = &w[ANIM_W_RULER];
  graphObjMoveTo(tree, 5, TREE_TOP);
  tree->width = W - 10;
  // Starts the ruler just right of the label column, under the tree's time area; LABEL_COLUMN has
  // to agree with the tree's labelWidth of 200.
  ruler->left = tree->left + LABEL_COLUMN + 1;

  graphObjDef *out = &w[ANIM_W_OUTSIDE_GROUP], *beforeLabel = &w[ANIM_W_BEFORE_LABEL];
  graphObjDef *before = &w[ANIM_W_BEFORE], *pic = &w[ANIM_W_PREVIEW];
  graphObjDef *afterLabel = &w[ANIM_W_AFTER_LABEL], *after = &w[ANIM_W_AFTER];
  graphObjMoveTo(out, ruler->left, status->top - 50 - 5);
  graphObjMoveTo(beforeLabel, out->left + 10, out->top + 5);
  graphObjMoveTo(before, beforeLabel->left, beforeLabel->top + 15);
  graphObjMoveTo(pic, before->left + 100 + 5, beforeLabel->top);
  graphObjMoveTo(afterLabel, pic->left + PREVIEW_SIZE + 5, beforeLabel->top);
  graphObjMoveTo(after, afterLabel->left, before->top);
  // Reaches 10 past the "After" combo. With the group at 206 the combos start at 216 and 365,
  // giving 365 + 100 - 206 + 10 = 269. The 100 repeats the width set in combo().
  out->width = after->left + 100 - out->left + 10;
  out->height = 50;

  graphObjDef *group = &w[ANIM_W_ANIM_GROUP], *toggle = &w[ANIM_W_ANIM_TOGGLE];
  graphObjMoveTo(group, 5, status->top - 60 - 5);
  graphObjMoveTo(toggle, group->left + 10, group->top + 10);
  // The 50 is the toggle's width, and the 30 between the buttons is their width of 25 plus a gap
  // of 5; changing those sizes means changing these steps.
  graphObjMoveTo(&w[ANIM_W_START], toggle->left + 50 + 15, toggle->top);
  graphObjMoveTo(&w[ANIM_W_PLAY], w[ANIM_W_START].left + 30, toggle->top);
  graphObjMoveTo(&w[ANIM_W_END], w[ANIM_W_PLAY].left + 30, toggle->top);
  graphObjMoveTo(&w[ANIM_W_FRAME_LABEL], group->left + 10, toggle->top + 20 + 10);
  graphObjMoveTo(&w[ANIM_W_FRAME], w[ANIM_W_FRAME_LABEL].left + 50, w[ANIM_W_FRAME_LABEL].top - 3);

  // The height comes first because the top is computed from it, and the tree's height in turn from
  // that top.
  ruler->height = animRulerHeight();
  ruler->top = out->top - ruler->height - 10;
  ruler->width = W - ruler->left - 5;
  tree->height = ruler->top - TREE_TOP - 5;
}

// A window the user closed by its close box leaves a destroyed record
// behind: it goes before the next opening.
static void dropClosedWindow()
{
  windowDef *win = animDlg.isOpen ? NULL : windowDefOf(animDlg.windowKey);
  // A window whose closing is already under way is left to finish.
  if (win && win->destroyed && !win->closing)
    closeWindow(animDlg.windowKey);
}

void buildAnimControlWindow(int width)
{
  // Emptied first, because the same static records are added again below.
  dialogFreeObjs(&animDlg);
  makeIcons();
  rasterFree(preview);
  preview = rasterNew(PREVIEW_SIZE, PREVIEW_SIZE, 0);
  setupWidgets();
  // Frees the old rows before root is overwritten with the new tree.
  animTreeClear();
  animTreeView.time = &animTime;
  animTreeView.root = animTreeBuild(modDoc.objects, modDoc.lights, modDoc.cameras);
  animRuler.time = &animTime;
  animRuler.frameChanged = animFrameChanged;
  animRuler.grabbed = 0;
  animOutsidePreviewDraw(preview, ANIM_OUT_CONSTANT, ANIM_OUT_CONSTANT);
  for (graphObjDef &w : widgets)
    dialogAddObj(&animDlg, &w);
  // Needed after setupWidgets, which put the widgets back at 0, 0.
  animControlLayout(width, WIN_HEIGHT);
  animDlg.resizeHook = animControlLayout;
}

void openAnimControlWindow(int width)
{
  // A frameCount of 0 marks the first opening; later openings keep the user's settings.
  if (animTime.frameCount == 0) {
    animTime.frameCount = 150;
    animTime.lastFrame = 150;
    animTime.framesPerSecond = 30;
  }
  dropClosedWindow();
  buildAnimControlWindow(width);
  // After the build, since setupWidgets has set up the frame input anew.
  showFrame();
  if (animDlg.isOpen) {
    // Open already: the new widgets take the window's present size.
    windowDef *win = windowDefOf(animDlg.windowKey);
    // The build laid everything out for width x 250, which a resized window no longer has.
    if (win)
      animControlLayout(win->width, win->height);
    dialogRedraw(animDlg.windowKey, 1);
    return;
  }
  dialogOpen(&animDlg, 4, 3, "Animation Control", width, WIN_HEIGHT);
}

void closeAnimControlWindow()
{
  // Never opened, so nothing was built.
  if (animTime.frameCount == 0)
    return;
  dropClosedWindow();
  dialogFreeObjs(&animDlg);
  animTreeClear();
  rasterFree(preview);
  preview = NULL;
  // The widget record outlives the raster, so its borrowed pointer is cleared as well.
  widgets[ANIM_W_PREVIEW].picture.raster = NULL;
  freeIcons();
}

void animControlSceneChanged()
{
  // A closed window needs no update: the next opening builds the tree from the current lists.
  if (!animDlg.isOpen)
    return;
  // Owners added or gone rebuild the rows; a rename shows through the owner.
  animTreeSync();
  // Drawn whether or not rows were rebuilt, because a rename alone changes no rows.
  graphObjDraw(&widgets[ANIM_W_TREE]);
}

// Unlike animTimeWidget, this returns the record even while the window is closed.
graphObjDef *animControlWidget(int which) { return which >= 0 && which < ANIM_W_COUNT ? &widgets[which] : NULL; }

dialogDef *animControlDialog() { return &animDlg; }

void animControlReset()
{
  stdDialogForget(&animDlg);
  stdDialogForget(&timeDlg);
  animTreeReset();
  rasterFree(preview);
  preview = NULL;
  freeIcons();
  memset(widgets, 0, sizeof widgets);
  // Returns frameCount to 0, so the next opening counts as the first and sets the defaults again.
  memset(&animTime, 0, sizeof animTime);
  timeResult = 0;
}
