// The main window: the resource number reader, the layout of every view
// arrangement, groups shown and hidden, the status line and the progress
// callbacks.
#include <string.h>

#include <set>
#include <string>

#include "appkit.h"
#include "label.h"
#include "viewrec.h"

namespace {

// The reader takes digits up to the first character that doesn't fit and keeps what it has: 105x
// gives 105, and a leading blank, minus sign or letter gives 0. Only a lower-case 0x switches to
// hexadecimal, so 0X10 stops at the X with 0. A single character is returned as its code minus
// that of '0' with no digit check, hence 49 for "a".
TEST(ParseRcNumber, DecimalHexadecimalAndJunk)
{
  struct {
    const char *text;
    // Values wrap into a signed 32-bit int: 0xFFFFFFFF comes back as -1, and 4294967297, which is
    // 2^32 + 1, as 1.
    int value;
  } cases[] = {
      {"0xFF00FF", 16711935}, {"0xff00ff", 16711935}, {"0x1g", 1},  {"12", 12},  {"7", 7},
      {"105x", 105},          {"a", 'a' - '0'},       {"", 0},      {NULL, 0},   {"x5", 0},
      {" 12", 0},             {"0x", 0},              {"0X10", 0},  {"-3", 0},   {"0xFFFFFFFF", -1},
      {"4294967297", 1},  // wraps instead of overflowing
  };
  for (auto &c : cases)
    EXPECT_EQ(c.value, parseRcNumber(c.text)) << (c.text ? c.text : "NULL");
}

// An expected place in window pixels. In the arrangement table a width of 0 means the widget must
// be hidden, so no shown widget may be listed with width 0.
struct rectDef {
  int left, top, width, height;
};

// Uses EXPECT throughout, so one run reports each wrong edge of the box instead of stopping at the
// first.
void expectBox(const layoutBoxDef &b, rectDef r, const char *what)
{
  EXPECT_TRUE(b.shown) << what;
  EXPECT_EQ(r.left, b.left) << what;
  EXPECT_EQ(r.top, b.top) << what;
  EXPECT_EQ(r.width, b.width) << what;
  EXPECT_EQ(r.height, b.height) << what;
}

layoutInputDef defaultInput(int arrangement)
{
  layoutInputDef in;
  // Zeroing leaves the hidden flags off and the other splitters at their resting place; a test
  // sets only what it varies.
  memset(&in, 0, sizeof in);
  in.iconSize = 32;
  in.topBarHeight = 24;
  in.arrangement = arrangement;
  // Negative moves the browser splitter up: the browser's top is 440 at 0 and 365 at -75 in a
  // window 600 high.
  in.splitBrowser = -75;
  return in;
}

// Views and splitters of every arrangement at 780 x 600 and at the smallest
// window, worked out by hand from the layout rules (line height 18).
TEST(Layout, EveryArrangementAtTwoSizes)
{
  const rectDef none = {0, 0, 0, 0};
  struct {
    int width, height, arrangement;
    // At 780 x 600 the views share 533 x 509 from (82, 66). Two side by side lose 5 for the gap:
    // (533 - 5) / 2 = 264, so the second starts at 82 + 264 + 5 = 351. Stacked ones get (509 - 5)
    // / 2 = 252, the lower at 323. A splitter is 5 shorter at both ends than the views it runs
    // along: 509 - 10 = 499.
    rectDef views[4], splitV, splitH;
  } cases[] = {
      {780, 600, VIEWS_ONE, {{82, 66, 533, 509}, none, none, none}, none, none},
      {780, 600, VIEWS_SIDE_BY_SIDE, {{82, 66, 264, 509}, {351, 66, 264, 509}, none, none}, {347, 71, 5, 499}, none},
      {780, 600, VIEWS_STACKED, {{82, 66, 533, 252}, {82, 323, 533, 252}, none, none}, none, {87, 319, 523, 5}},
      {780, 600, VIEWS_THREE_LEFT, {{82, 66, 264, 252}, {82, 323, 264, 252}, {351, 66, 264, 509}, none},
       {347, 71, 5, 499}, {87, 319, 254, 5}},
      {780, 600, VIEWS_THREE_TOP, {{82, 66, 264, 252}, {351, 66, 264, 252}, {82, 323, 533, 252}, none},
       {347, 71, 5, 242}, {87, 319, 523, 5}},
      {780, 600, VIEWS_FOUR,
       {{82, 66, 264, 252}, {351, 66, 264, 252}, {82, 323, 264, 252}, {351, 323, 264, 252}},
       {347, 71, 5, 499}, {87, 319, 523, 5}},
      {660, 570, VIEWS_ONE, {{82, 66, 413, 479}, none, none, none}, none, none},
      {660, 570, VIEWS_SIDE_BY_SIDE, {{82, 66, 204, 479}, {291, 66, 204, 479}, none, none}, {287, 71, 5, 469}, none},
      {660, 570, VIEWS_STACKED, {{82, 66, 413, 237}, {82, 308, 413, 237}, none, none}, none, {87, 304, 403, 5}},
      {660, 570, VIEWS_THREE_LEFT, {{82, 66, 204, 237}, {82, 308, 204, 237}, {291, 66, 204, 479}, none},
       {287, 71, 5, 469}, {87, 304, 194, 5}},
      {660, 570, VIEWS_THREE_TOP, {{82, 66, 204, 237}, {291, 66, 204, 237}, {82, 308, 413, 237}, none},
       {287, 71, 5, 227}, {87, 304, 403, 5}},
      {660, 570, VIEWS_FOUR,
       {{82, 66, 204, 237}, {291, 66, 204, 237}, {82, 308, 204, 237}, {291, 308, 204, 237}},
       {287, 71, 5, 469}, {87, 304, 403, 5}},
  };
  for (auto &c : cases) {
    layoutInputDef in = defaultInput(c.arrangement);
    mainLayoutDef out;
    layoutCompute(c.width, c.height, &in, &out);
    std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " arrangement " +
                       std::to_string(c.arrangement);
    // Slots beyond the arrangement's views must be reported as hidden, not merely left out of the
    // comparison.
    for (int i = 0; i < 4; i++) {
      std::string v = what + " view " + std::to_string(i + 1);
      if (c.views[i].width)
        expectBox(out.views[i], c.views[i], v.c_str());
      else
        EXPECT_FALSE(out.views[i].shown) << v;
    }
    if (c.splitV.width)
      expectBox(out.splitViewV, c.splitV, (what + " vertical splitter").c_str());
    else
      EXPECT_FALSE(out.splitViewV.shown) << what;
    // With three views one splitter spans only part of the area: 254 across for VIEWS_THREE_LEFT,
    // where the right view keeps its full height.
    if (c.splitH.width)
      expectBox(out.splitViewH, c.splitH, (what + " horizontal splitter").c_str());
    else
      EXPECT_FALSE(out.splitViewH.shown) << what;
  }
}

// The expected numbers depend on each other: the selector is 2 * 32 + 8 = 72 wide, so the views
// start at 5 + 72 + 5 = 82. A changed margin therefore moves boxes here and in the arrangement
// table.
TEST(Layout, BarsToolsAndColumn)
{
  layoutInputDef in = defaultInput(VIEWS_FOUR);
  mainLayoutDef out;
  layoutCompute(780, 600, &in, &out);
  expectBox(out.menuBar, {5, 0, 770, 27}, "menu bar");
  expectBox(out.topBar, {5, 32, 770, 24}, "top bar");
  expectBox(out.status, {0, 579, 779, 20}, "status line");
  expectBox(out.modeSelector, {5, 66, 72, 142}, "mode selector");
  expectBox(out.toolbox, {5, 218, 72, 356}, "mode toolbox");
  expectBox(out.splitColumn, {620, 61, 5, 508}, "column splitter");
  expectBox(out.paramArea, {625, 66, 150, 294}, "parameter area");
  expectBox(out.splitBrowser, {625, 360, 150, 5}, "browser splitter");
  expectBox(out.browser, {625, 365, 150, 115}, "scene browser");
  expectBox(out.infoGroup, {625, 485, 150, 90}, "info group");
  expectBox(out.infoText, {630, 495, 140, 72}, "info text");

  // The splitters move the column and the browser.
  in.splitColumn = -100;
  // The browser's bottom stays at 480, so lowering its top from 365 to 440 shrinks it from 115 to
  // 40.
  in.splitBrowser = 0;
  layoutCompute(780, 600, &in, &out);
  expectBox(out.splitColumn, {520, 61, 5, 508}, "moved column splitter");
  expectBox(out.browser, {525, 440, 250, 40}, "browser below a moved splitter");
  // The views end 5 before the column splitter, now at 520, just as they ended at 615 when it
  // stood at 620.
  EXPECT_EQ(out.views[1].left + out.views[1].width, 515);

  // Smaller icons: one column of eight at 16, two columns otherwise.
  in = defaultInput(VIEWS_FOUR);
  in.iconSize = 16;
  layoutCompute(780, 600, &in, &out);
  expectBox(out.modeSelector, {5, 66, 21, 153}, "selector at 16");
  EXPECT_EQ(out.views[0].left, 31);
  // Two columns again: 2 * 20 + 8 = 48 wide, and four rows make 4 * 20 + 14 = 94 high.
  in.iconSize = 20;
  layoutCompute(780, 600, &in, &out);
  expectBox(out.modeSelector, {5, 66, 48, 94}, "selector at 20");
}

TEST(Layout, HiddenGroupsGiveTheViewsTheirRoom)
{
  layoutInputDef in = defaultInput(VIEWS_ONE);
  in.toolsHidden = in.paramsHidden = 1;
  mainLayoutDef out;
  layoutCompute(780, 600, &in, &out);
  // One view from x = 5 to W - 5.
  expectBox(out.views[0], {5, 66, 770, 509}, "view without tools and column");
  EXPECT_FALSE(out.modeSelector.shown);
  EXPECT_FALSE(out.toolbox.shown);
  EXPECT_FALSE(out.paramArea.shown);
  EXPECT_FALSE(out.browser.shown);
  // The views move up by the bar's 24 plus 10 of spacing, from 66 to 32, and grow by the same 34
  // to 543, so their bottom stays at 575.
  in.topBarHidden = 1;
  layoutCompute(780, 600, &in, &out);
  EXPECT_FALSE(out.topBar.shown);
  expectBox(out.views[0], {5, 32, 770, 543}, "view without the top bar");
}

class MainWindowTest : public appTest {};

// Only the width is below the 660 x 570 minimum, so 600 becomes 660 while the height of 700 is
// kept.
TEST_F(MainWindowTest, ASmallWindowIsEnlargedAndLaidOutAgain)
{
  appkitPlainWidgets();
  int key = appkitOpenMain(780, 600);
  ASSERT_NE(0, key);
  EXPECT_EQ(mainWidgets.views[1].left, 351);
  layoutMainWindow(600, 700);
  // The new size is laid out while the queued events are handled; the widgets can't be checked
  // before that.
  harnessDrain();
  // windowWidth and windowHeight report on the selected window, so the main window has to be
  // selected first.
  selectWindow(key);
  EXPECT_EQ(660, windowWidth());
  EXPECT_EQ(700, windowHeight());
  // The resize came back and placed the widgets for 660 x 700.
  EXPECT_EQ(mainWidgets.status.top, 700 - 21);
  EXPECT_EQ(mainWidgets.views[1].left, 291);
}

TEST_F(MainWindowTest, ShowHideAndArrangementsChangeTheDialogsWidgets)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  mainWidgetsDef *mw = &mainWidgets;
  // H twice: everything hidden, then everything back.
  toggleAllAreas(NULL);
  EXPECT_FALSE(appkitShown(&mw->modeSelector));
  EXPECT_FALSE(appkitShown(&mw->paramArea));
  EXPECT_FALSE(appkitShown(&mw->topBar));
  EXPECT_EQ(mw->views[0].left, 5);
  toggleAllAreas(NULL);
  EXPECT_TRUE(appkitShown(&mw->modeSelector));
  EXPECT_TRUE(appkitShown(&mw->toolbox));
  EXPECT_TRUE(appkitShown(&mw->browser));
  EXPECT_TRUE(appkitShown(&mw->topBar));
  EXPECT_EQ(mw->views[0].left, 82);
  // The column alone.
  toggleParams(NULL);
  EXPECT_FALSE(appkitShown(&mw->infoText));
  EXPECT_TRUE(appkitShown(&mw->toolbox));
  toggleParams(NULL);

  struct {
    graphObjCallbackFn command;
    // The number of views shown, then 1 or 0 for each splitter. The commands run one after another
    // on the same window, so each must also undo what the previous one showed.
    int views, splitV, splitH;
  } arrangements[] = {
      {viewsOne, 1, 0, 0},           {viewsTwoVertical, 2, 1, 0},    {viewsTwoHorizontal, 2, 0, 1},
      {viewsThreeVertical, 3, 1, 1}, {viewsThreeHorizontal, 3, 1, 1}, {viewsFour, 4, 1, 1},
  };
  for (auto &a : arrangements) {
    EXPECT_EQ(1, a.command(NULL));
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(i < a.views, appkitShown(&mw->views[i])) << a.views << " views, view " << i + 1;
    EXPECT_EQ(a.splitV, appkitShown(&mw->splitViewV));
    EXPECT_EQ(a.splitH, appkitShown(&mw->splitViewH));
    EXPECT_EQ(a.views, layoutState.viewCount);
    // Every arrangement hands the focus to the first view, the one view that all of them show.
    EXPECT_EQ(&mw->views[0], mainDialog.focusObj);
  }
  // Each widget is in the dialog once.
  std::set<void *> seen;
  // The insertion fails for a widget already seen, which catches a show command that links a
  // widget in again without having taken it out.
  for (listDef *n = mainDialog.objs; n; n = n->next)
    EXPECT_TRUE(seen.insert(n->item).second);
}

TEST_F(MainWindowTest, StatusTextIsBounded)
{
  // Must be longer than STATUS_TEXT_SIZE - 1, or the tip would not be cut and the comparison would
  // fail. The last place of the buffer is kept for the terminating zero.
  std::string longTip(300, 'x');
  toolButtonDef b;
  memset(&b, 0, sizeof b);
  b.tip = longTip.c_str();
  onToolboxHover(&b);
  EXPECT_EQ(std::string(STATUS_TEXT_SIZE - 1, 'x'), getStatusText());
  // Leaving a button arrives as a hover with NULL and empties the line.
  onToolboxHover(NULL);
  EXPECT_STREQ("", getStatusText());
  setStatusText("Select vertices");
  EXPECT_STREQ("Select vertices", mainWidgets.status.progress.label);
  std::string longInfo(5000, 'i');
  showInfoText(0, longInfo.c_str());
  EXPECT_EQ(std::string(INFO_TEXT_SIZE - 1, 'i'), getInfoText());
}

TEST_F(MainWindowTest, ProgressRedrawsTheStatusLineOncePerPercent)
{
  appkitPlainWidgets();
  int key = appkitOpenMain(780, 600);
  graphObjDef *bar = getProgressBar();
  int changes = 0;
  std::vector<uint32_t> last = uikitGrab(key, bar->left, bar->top, bar->width, bar->height);
  // Ten calls fall on each percent, so 1001 calls may alter the picture only 100 times, on the way
  // from 0 to 100. Changes are found by comparing the bar's pixels with those after the previous
  // call.
  for (int done = 0; done <= 1000; done++) {
    progressLoad(done, 1000);
    std::vector<uint32_t> now = uikitGrab(key, bar->left, bar->top, bar->width, bar->height);
    if (now != last)
      changes++;
    last.swap(now);
  }
  EXPECT_EQ(100, changes);
  EXPECT_STREQ("Load :", bar->progress.valueText);
  // Done past the total shows 100 percent.
  resetStatusProgress();
  progressMergeFaces(150, 100);
  // The bar stores a percentage, not the caller's count: 150 of 100 is held at 100.
  EXPECT_EQ(100, bar->progress.done);
  EXPECT_STREQ("Merge Faces :", bar->progress.valueText);
  // A total of 0 leaves the bar as it is.
  progressUpdateEdges(5, 0);
  EXPECT_STREQ("Merge Faces :", bar->progress.valueText);
}

}  // namespace

namespace {

// The view looks along the document camera's direction from its position.
void expectCameraOrientation(const viewDef *v)
{
  // The matrix has rows of four, so entries 8 to 10 are the third row, the viewing direction, and
  // entry 11 is the offset along it.
  const viewCameraDef &c = modDoc.viewCamera;
  EXPECT_FLOAT_EQ(c.direction.x, v->matrix.m[8]);
  EXPECT_FLOAT_EQ(c.direction.y, v->matrix.m[9]);
  EXPECT_FLOAT_EQ(c.direction.z, v->matrix.m[10]);
  EXPECT_NEAR(150.0f, v->matrix.m[11], 1e-3f);
}

TEST_F(MainWindowTest, StandardViewsAndTheManipulatorButton)
{
  buildMenus();
  // The views exist once the menus are built, before the window opens, and the fourth already
  // follows the camera.
  expectCameraOrientation((viewDef *)mainWidgets.views[3].app.userData);
  appkitOpenMain(780, 600);
  viewDef *v4 = (viewDef *)mainWidgets.views[3].app.userData;
  // Disturbs the fourth view's direction, so that the check at the end shows the command setting
  // it again.
  v4->matrix.m[8] = 0;
  viewsOne(NULL);
  EXPECT_EQ(1, viewsFourStandard(NULL));
  EXPECT_EQ(4, layoutState.viewCount);
  // The three rotations row by row: the axes unchanged, x and z exchanged, y and z exchanged.
  const float rows[3][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 0, 1, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 1, 0}};
  for (int i = 0; i < 3; i++) {
    viewDef *v = (viewDef *)mainWidgets.views[i].app.userData;
    EXPECT_EQ(VIEW_WIRE_ALL, v->drawMode);
    EXPECT_EQ(1, v->orthographic);
    EXPECT_EQ(0, v->lightFromView);
    // The table is three wide and the matrix four: row 2, column 1 is entry 7 here and entry 9
    // there.
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++)
        EXPECT_FLOAT_EQ(rows[i][r * 3 + c], v->matrix.m[r * 4 + c]) << "view " << i + 1;
    EXPECT_FLOAT_EQ(150.0f, v->matrix.m[11]);
  }
  EXPECT_EQ(VIEW_FLAT, v4->drawMode);
  EXPECT_EQ(0, v4->orthographic);
  EXPECT_EQ(1, v4->lightFromView);
  expectCameraOrientation(v4);

  // The manipulators of the focused view only.
  viewDef *v2 = (viewDef *)mainWidgets.views[1].app.userData;
  topBarToggleManipulators(NULL);  // view 1 has the focus
  EXPECT_EQ(1, v2->showManipulators);
  dialogSetFocus(&mainDialog, &mainWidgets.views[1]);
  topBarToggleManipulators(NULL);
  EXPECT_EQ(0, v2->showManipulators);
  // The first view was switched off by the earlier toggle and must not be switched back by the
  // second.
  EXPECT_EQ(0, ((viewDef *)mainWidgets.views[0].app.userData)->showManipulators);
}

TEST_F(MainWindowTest, DraggingTheViewSplitterMovesTheViews)
{
  buildMenus();
  int key = appkitOpenMain(780, 600);
  graphObjDef *s = &mainWidgets.splitViewV;
  // Grabs the 5 pixel wide splitter at its middle, 40 below its upper end.
  int x = s->left + 2, y = s->top + 40;
  EXPECT_EQ(264, mainWidgets.views[0].width);
  uikitDrag(key, x, y, x + 30, y);
  harnessDrain();
  EXPECT_EQ(30, s->splitter.position);
  // The position is the distance from the resting place: 30 to the right makes the left view 264 +
  // 30 wide and starts the next at 351 + 30.
  EXPECT_EQ(294, mainWidgets.views[0].width);
  EXPECT_EQ(381, mainWidgets.views[1].left);
  // Past its range the splitter stops.
  uikitDrag(key, s->left + 2, y, s->left + 400, y);
  harnessDrain();
  // The drag asks for nearly 400 more; the exact limit is left open here.
  EXPECT_LT(s->splitter.position, 200);
  // A fresh layout puts the splitter back to its resting place, which the column drag below relies
  // on for its start.
  relayoutWindow();
  EXPECT_EQ(0, s->splitter.position);
  EXPECT_EQ(264, mainWidgets.views[0].width);
  // The column splitter gives the right-hand column more room.
  graphObjDef *c = &mainWidgets.splitColumn;
  uikitDrag(key, c->left + 2, c->top + 40, c->left - 48, c->top + 40);
  harnessDrain();
  // Left counts as negative: from left + 2 to left - 48 is -50, and the column grows from 150 to
  // 200.
  EXPECT_EQ(-50, c->splitter.position);
  EXPECT_EQ(200, mainWidgets.paramArea.width);
}

}  // namespace
