// Windows: the table, placement, paint, resize, activation, mouse capture,
// closing, CloseGraph and the command line.
#include <string.h>

#include <string>
#include <vector>

#include "harness.h"
#include "tables.h"
#include "timer.h"
#include "zvmem.h"

namespace {

// Adds nothing to platformTest but the group name. The tests count on the start state that the
// first one checks: one table entry, the hidden main window at index 0, so the first window a test
// opens gets index 1.
class windows : public platformTest {};

TEST_F(windows, startUpMakesTheHiddenMainWindowAndTheFontCell)
{
  EXPECT_EQ(windowCount(), 1);
  EXPECT_EQ(currentWindowIndex(), 0);
  windowDef *main = currentWindowDef();
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main->windowKey, 0);
  // The main window has a key and a table entry although the backend holds no window for it.
  EXPECT_FALSE(headlessWindowExists(main->windowKey));  // never shown
  // Its handler can be called directly and answers 1 to a key.
  EXPECT_EQ(main->onEvent(main->windowKey, ZVEV_KEY, 0, 0, 'a'), 1);
  EXPECT_EQ(charWidth, 7);
  EXPECT_EQ(lineHeight, 18);
  EXPECT_EQ(screenWidth(), 1280);
  EXPECT_EQ(screenHeight(), 1024);
}

TEST_F(windows, placementCodes)
{
  // Horizontal codes are 0 right, 1 centre, 2 left; vertical codes are 1 top, 2 centre, 3 bottom.
  // For a 200 x 100 window on the 1280 x 1024 screen the rows give (1075, 23), (5, 919) and (540,
  // 462).
  struct {
    int hPos, vPos, x, y;
  } rows[] = {
      {0, 1, 1280 - 200 - 5, 23},          // right, top: the frame stays on the screen
      {2, 3, 5, 1024 - 100 - 5},           // left, bottom
      {1, 2, (1280 - 200) / 2, (1024 - 100) / 2},  // centred
  };
  for (const auto &r : rows) {
    int key = harnessOpenWindow("place", 200, 100, r.hPos, r.vPos);
    int x, y, w, h;
    ASSERT_TRUE(headlessWindowRect(key, &x, &y, &w, &h));
    EXPECT_EQ(x, r.x) << r.hPos;
    EXPECT_EQ(y, r.y) << r.vPos;
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    closeWindow(key);
  }
  // Wider than the screen: raised to the edge.
  int key = harnessOpenWindow("wide", 2000, 100, 0, 1);
  int x, y, w, h;
  headlessWindowRect(key, &x, &y, &w, &h);
  EXPECT_EQ(x, 0);
}

TEST_F(windows, openWindowMakesCurrentFocusedWhiteAndPaintsWhole)
{
  int key = openWindow(1, 1, "title", 40, 30, 0, harnessOnPaint, harnessOnEvent, harnessOnDestroy);
  ASSERT_NE(key, 0);
  windowDef *w = currentWindowDef();
  EXPECT_EQ(w->windowKey, key);
  EXPECT_EQ(windowWidth(), 40);
  EXPECT_EQ(windowHeight(), 30);
  EXPECT_EQ(w->fbWidth, 40);
  // The framebuffer starts out white while the drawing colour is black (0).
  EXPECT_EQ(w->pixels[0], 0x00FFFFFFu);
  EXPECT_EQ(w->color, 0u);
  EXPECT_STREQ(headlessWindowTitle(key), "title");
  EXPECT_EQ(headlessWindowFlags(key) & BACKEND_WIN_DECORATED, 0);
  EXPECT_EQ(headlessActiveWindow(), key);
  // Opening leads to one paint of the whole window and one present, both done once the loop has
  // run.
  harnessDrain();
  ASSERT_EQ(harnessPaints().size(), 1u);
  EXPECT_EQ(harnessPaints()[0].whole, 1);
  EXPECT_EQ(headlessPresentCount(key), 1);
}

TEST_F(windows, partialPaintFillsTheExposedAreaWithFaceGrey)
{
  int key = harnessOpenWindow("paint", 50, 40);
  // Takes the whole paint that follows opening, so that the records below hold only the partial
  // one.
  harnessDrain();
  harnessClearRecords();
  // The area is given as x, y, width and height: columns 10 to 29 and rows 5 to 14.
  harnessExpose(key, 10, 5, 20, 10);
  harnessDrain();
  ASSERT_EQ(harnessPaints().size(), 1u);
  EXPECT_EQ(harnessPaints()[0].whole, 0);
  windowDef *w = windowDefOf(key);
  EXPECT_EQ(w->colorIndex, 172);  // nearest cube colour to 0xCCCCCC
  EXPECT_EQ(w->color, 0x00CCCCCCu);
  // A pixel sits at y * 50 + x. The first two checks are the top left and bottom right corners
  // inside the area; the next three lie just below it, right of it and above it and must stay
  // white.
  EXPECT_EQ(w->pixels[5 * 50 + 10], 0x00CCCCCCu);
  EXPECT_EQ(w->pixels[14 * 50 + 29], 0x00CCCCCCu);
  EXPECT_EQ(w->pixels[15 * 50 + 29], 0x00FFFFFFu);
  EXPECT_EQ(w->pixels[5 * 50 + 30], 0x00FFFFFFu);
  EXPECT_EQ(w->pixels[4 * 50 + 10], 0x00FFFFFFu);
  int l, t, r, b;
  // Right and bottom are exclusive: 10 + 20 = 30 and 5 + 10 = 15. Only the exposed part is shown
  // again, not the whole window.
  ASSERT_TRUE(headlessLastPresent(key, &l, &t, &r, &b));
  EXPECT_EQ(l, 10);
  EXPECT_EQ(t, 5);
  EXPECT_EQ(r, 30);
  EXPECT_EQ(b, 15);

  // The exposed area covering the client area is a whole paint.
  harnessClearRecords();
  harnessExpose(key, 0, 0, 50, 40);
  harnessDrain();
  ASSERT_EQ(harnessPaints().size(), 1u);
  EXPECT_EQ(harnessPaints()[0].whole, 1);
}

TEST_F(windows, paintsWaitUntilNoOtherEventIsPending)
{
  int key = harnessOpenWindow("paint", 50, 40);
  // Queued without a drain after opening, so the window's first paint is still due when the keys
  // arrive.
  harnessType(key, "ab");
  std::vector<int> order;
  // The handler gets events but not paints, which harnessPaints records separately.
  harnessSetHandler([&](int, int kind, int, int, int) {
    order.push_back(kind);
    return 1;
  });
  harnessDrain();
  ASSERT_EQ(harnessPaints().size(), 1u);
  EXPECT_EQ(order, (std::vector<int>{ZVEV_KEY, ZVEV_KEY}));
}

TEST_F(windows, resizeKeepsPixelsAndReportsKindSix)
{
  int key = harnessOpenWindow("resize", 20, 10);
  windowDef *w = windowDefOf(key);
  // The pixel at column 4, row 3 has index 64 at width 20. After the resize the same pixel has
  // index 94, so the rows must be moved one by one and not copied as one block.
  w->pixels[3 * 20 + 4] = 0x00123456;
  resizeWindow(key, 30, 5);  // at once, not queued
  // No drain comes before this: resizeWindow calls the handler itself, with the new size in x and
  // y.
  std::vector<harnessEventDef> six = harnessEventsOfKind(ZVEV_RESIZE);
  ASSERT_EQ(six.size(), 1u);
  EXPECT_EQ(six[0].x, 30);
  EXPECT_EQ(six[0].y, 5);
  w = windowDefOf(key);
  EXPECT_EQ(w->fbWidth, 30);
  EXPECT_EQ(w->fbHeight, 5);
  EXPECT_EQ(w->pixels[3 * 30 + 4], 0x00123456u);
  // Column 25 did not exist at the old width; new area is filled with white.
  EXPECT_EQ(w->pixels[3 * 30 + 25], 0x00FFFFFFu);
  int x, y, ww, hh;
  headlessWindowRect(key, &x, &y, &ww, &hh);
  EXPECT_EQ(ww, 30);
  selectWindow(key);
  EXPECT_EQ(windowWidth(), 30);

  // A resize by the user comes through the queue, then a whole paint.
  harnessDrain();
  harnessClearRecords();
  harnessUserResize(key, 64, 48);
  harnessDrain();
  six = harnessEventsOfKind(ZVEV_RESIZE);
  ASSERT_EQ(six.size(), 1u);
  EXPECT_EQ(six[0].x, 64);
  EXPECT_EQ(windowDefOf(key)->fbHeight, 48);
  ASSERT_EQ(harnessPaints().size(), 1u);
  EXPECT_EQ(harnessPaints()[0].whole, 1);

  // Minimised: an empty framebuffer.
  resizeWindow(key, 0, 0);
  // A window of size 0 has no pixels at all, so code that draws must cope with a null pointer
  // here.
  EXPECT_EQ(windowDefOf(key)->pixels, nullptr);
  resizeWindow(12345, 10, 10);  // unknown: nothing
}

TEST_F(windows, activationKindEightOnlyForTheUser)
{
  // One window at the left edge and one at the right, so they do not overlap and each can be
  // clicked.
  int a = harnessOpenWindow("a", 100, 100, 2, 1);
  int b = harnessOpenWindow("b", 100, 100, 0, 1);
  harnessDrain();
  EXPECT_EQ(headlessActiveWindow(), b);

  // Activation by the program moves the focus, the stacking order and the current window, but
  // sends no ZVEV_ACTIVATE.
  activateWindow(a);
  harnessDrain();
  EXPECT_EQ(headlessActiveWindow(), a);
  EXPECT_EQ(headlessTopWindow(), a);
  EXPECT_EQ(currentWindowDef()->windowKey, a);
  EXPECT_TRUE(harnessEventsOfKind(ZVEV_ACTIVATE).empty());
  activateWindow(a);  // already current
  harnessDrain();
  EXPECT_TRUE(harnessEventsOfKind(ZVEV_ACTIVATE).empty());

  // A click on the inactive window activates it first.
  harnessClick(b, 10, 10);
  harnessDrain();
  ASSERT_GE(harnessEvents().size(), 3u);
  EXPECT_EQ(harnessEvents()[0].key, b);
  EXPECT_EQ(harnessEvents()[0].kind, ZVEV_ACTIVATE);
  EXPECT_EQ(harnessEvents()[0].x, 0);
  EXPECT_EQ(harnessEvents()[1].kind, ZVEV_LEFT_DOWN);
  EXPECT_EQ(harnessEvents()[2].kind, ZVEV_LEFT_UP);

  // Switching by keyboard or window manager is the user too.
  harnessClearRecords();
  harnessUserActivate(a);
  harnessDrain();
  ASSERT_EQ(harnessEventsOfKind(ZVEV_ACTIVATE).size(), 1u);
  EXPECT_EQ(harnessEventsOfKind(ZVEV_ACTIVATE)[0].key, a);

  // An unknown key makes entry 0 current and does nothing else.
  activateWindow(9999);
  EXPECT_EQ(currentWindowIndex(), 0);
  // The focus stays where it was, so the current window and the active window can differ.
  EXPECT_EQ(headlessActiveWindow(), a);
}

TEST_F(windows, dragOutsideKeepsDeliveringToTheCapturingWindow)
{
  int a = harnessOpenWindow("a", 100, 100, 2, 1);
  int b = harnessOpenWindow("b", 100, 100, 0, 1);
  int ax, ay, bx, by, w, h;
  headlessWindowRect(a, &ax, &ay, &w, &h);
  headlessWindowRect(b, &bx, &by, &w, &h);
  // Activated by the program beforehand, so no activation event mixes with the expected list.
  activateWindow(a);
  harnessDrain();
  harnessClearRecords();

  harnessMouseMove(a, 5, 5);
  harnessMouseDown(a, 10, 10);
  harnessMouseMove(a, -20, 5);  // left of the window
  harnessMouseMove(b, 5, 6);    // over the other window
  harnessMouseUp(b, 5, 6);
  harnessMouseMove(b, 7, 8);    // capture released: b hovers
  harnessDrain();

  // While a button is down, positions are turned into coordinates of the capturing window, even
  // when the pointer is over another one. With a at x = 5 and b at x = 1175, the point 5, 6 in b
  // becomes 1175 + 5 - 5 = 1175, 6 in a. Values may also be negative, as in -20.
  std::vector<harnessEventDef> want = {
      {a, ZVEV_MOVE, 5, 5, 0},
      {a, ZVEV_LEFT_DOWN, 10, 10, 0},
      {a, ZVEV_DRAG, -20, 5, 0},
      {a, ZVEV_DRAG, bx + 5 - ax, by + 6 - ay, 0},
      {a, ZVEV_LEFT_UP, bx + 5 - ax, by + 6 - ay, 0},
      {b, ZVEV_MOVE, 7, 8, 0},
  };
  std::vector<harnessEventDef> &got = harnessEvents();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].key, want[i].key);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
  }
  // 0 means that no window holds the mouse.
  EXPECT_EQ(headlessCaptureWindow(), 0);

  // The right button captures too.
  harnessClearRecords();
  // Window b is not the active one here, so its press also brings a ZVEV_ACTIVATE, which the loop
  // below leaves out. The move to x = 200 is outside the 100 wide window and still arrives as a
  // drag.
  harnessMouseDown(b, 1, 1, RAW_BUTTON_RIGHT);
  harnessMouseMove(b, 200, 1);
  harnessMouseUp(b, 200, 1, RAW_BUTTON_RIGHT);
  harnessDrain();
  std::vector<int> kinds;
  for (const harnessEventDef &e : harnessEvents())
    if (e.kind != ZVEV_ACTIVATE)
      kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<int>{ZVEV_RIGHT_DOWN, ZVEV_DRAG, ZVEV_RIGHT_UP}));
}

// A press whose handler runs a loop of its own (a modal dialog opened by a
// button) may see its release inside that loop: the capture ends there and
// the next press goes where it is made.
TEST_F(windows, releaseTakenByANestedLoopEndsTheCapture)
{
  int a = harnessOpenWindow("a", 100, 100, 2, 1);
  int b = harnessOpenWindow("b", 100, 100, 0, 1);
  harnessDrain();
  // Also the guard that keeps the inner loop to the first press.
  int nested = 0;
  harnessSetHandler([&](int key, int kind, int, int, int) {
    if (key == a && kind == ZVEV_LEFT_DOWN && !nested) {
      nested = 1;
      // Runs while the outer loop is still delivering the press. The click has queued press and
      // release together, so the release is consumed in here and the outer loop never sees it.
      eventLoop(0);  // takes the queued release
    }
    return 1;
  });
  harnessClick(a, 10, 10);
  harnessDrain();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(headlessCaptureWindow(), 0);
  harnessClearRecords();
  harnessClick(b, 5, 6);
  harnessDrain();
  std::vector<harnessEventDef> downs = harnessEventsOfKind(ZVEV_LEFT_DOWN);
  // Had the capture stayed with a, this press would have been delivered there instead of to b.
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].key, b);
  EXPECT_EQ(headlessCaptureWindow(), 0);
}

// Key events go to the window the system names, or to the active one when it
// names none, with the pointer in that window's coordinates; events of a
// closed window (a queued key, the capture of a drag) go nowhere else.
TEST_F(windows, keysFollowTheFocusAndNothingOutlivesItsWindow)
{
  int a = harnessOpenWindow("a", 100, 100, 2, 1);
  int b = harnessOpenWindow("b", 100, 100, 0, 1);
  harnessDrain();
  ASSERT_EQ(headlessActiveWindow(), b);
  int ax, ay, bx, by, w, h;
  headlessWindowRect(a, &ax, &ay, &w, &h);
  headlessWindowRect(b, &bx, &by, &w, &h);
  harnessClearRecords();

  // Puts the pointer in a while b has the focus, so the two keys below show the same spot in the
  // coordinates of each window.
  harnessMouseMove(a, 7, 9);
  harnessKeyDown(0, ZVK_LEFT);  // no window named: the active one
  harnessKeyDown(a, ZVK_RIGHT);
  harnessDrain();
  std::vector<harnessEventDef> keys = harnessEventsOfKind(ZVEV_KEY);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].key, b);
  EXPECT_EQ(keys[0].code, ZVKEY_LEFT);
  // The spot goes through screen coordinates: with a at x = 5 and b at x = 1175 this is 5 + 7 -
  // 1175 = -1163, so a key event may carry a position outside its window.
  EXPECT_EQ(keys[0].x, ax + 7 - bx);
  EXPECT_EQ(keys[0].y, ay + 9 - by);
  EXPECT_EQ(keys[1].key, a);
  EXPECT_EQ(keys[1].x, 7);
  EXPECT_EQ(keys[1].y, 9);

  // A drag whose window closes: the pointer is free again at once.
  harnessClearRecords();
  harnessMouseDown(a, 10, 10);
  harnessDrain();
  // Left in the queue while its window closes; it must be dropped and not passed to the window
  // that is active then.
  harnessKeyDown(a, ZVK_LEFT);
  closeWindow(a);
  harnessMouseMove(b, 3, 4);
  harnessDrain();
  EXPECT_TRUE(harnessEventsOfKind(ZVEV_KEY).empty());
  std::vector<harnessEventDef> moves = harnessEventsOfKind(ZVEV_MOVE);
  // The move reaches b as a plain move in b's own coordinates. A capture still held by the closed
  // window would have turned it into a drag.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].key, b);
  EXPECT_EQ(moves[0].x, 3);
  EXPECT_EQ(moves[0].y, 4);
  EXPECT_TRUE(harnessEventsOfKind(ZVEV_DRAG).empty());
  EXPECT_EQ(headlessCaptureWindow(), 0);
  harnessKeyUp(0, ZVK_LEFT);
  harnessKeyUp(0, ZVK_RIGHT);
  harnessDrain();
}

TEST_F(windows, wheelCarriesScreenCoordinates)
{
  int key = harnessOpenWindow("wheel", 100, 100);
  int x, y, w, h;
  headlessWindowRect(key, &x, &y, &w, &h);
  harnessWheel(key, 10, 20, 120);
  // A turn of 0 counts as backward: only a positive value gives ZVEV_WHEEL_FORWARD.
  harnessWheel(key, 10, 20, 0);
  harnessWheel(key, 10, 20, -120);
  harnessDrain();
  std::vector<harnessEventDef> &e = harnessEvents();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].kind, ZVEV_WHEEL_FORWARD);
  // Unlike the other mouse events, which are relative to the window, the window's origin is added
  // here.
  EXPECT_EQ(e[0].x, x + 10);
  EXPECT_EQ(e[0].y, y + 20);
  EXPECT_EQ(e[1].kind, ZVEV_WHEEL_BACKWARD);
  EXPECT_EQ(e[2].kind, ZVEV_WHEEL_BACKWARD);
}

TEST_F(windows, blitWindowDragsWithoutCaptureAndHasNoHover)
{
  openBlitWindow(1, 1, "frames", 64, 32, harnessOnEvent);
  int blit = blitWindowKey();
  ASSERT_NE(blit, 0);
  // The blit window is kept apart, so functions that walk the table do not meet it, and it has its
  // own key, definition and close call.
  EXPECT_EQ(windowCount(), 1);  // not in the window table
  EXPECT_EQ(blitWindowDef()->fbWidth, 64);
  harnessMouseMove(blit, 1, 1);
  harnessMouseDown(blit, 2, 2);
  harnessMouseMove(blit, 3, 3);
  harnessMouseUp(blit, 3, 3);
  harnessMouseMove(blit, 4, 4);
  harnessMouseDown(blit, 5, 5, RAW_BUTTON_RIGHT);
  harnessMouseUp(blit, 5, 5, RAW_BUTTON_RIGHT);
  harnessType(blit, "z");
  // An expose of this window calls no paint callback, as the empty paint list below shows.
  harnessExpose(blit, 0, 0, 0, 0);
  harnessDrain();
  std::vector<int> kinds;
  for (const harnessEventDef &e : harnessEvents())
    kinds.push_back(e.kind);
  // The moves before the press and after the release leave no trace; only the one made with the
  // button down arrives, as a drag.
  EXPECT_EQ(kinds, (std::vector<int>{ZVEV_LEFT_DOWN, ZVEV_DRAG, ZVEV_LEFT_UP, ZVEV_RIGHT_DOWN, ZVEV_RIGHT_UP,
                                     ZVEV_KEY}));
  EXPECT_EQ(headlessCaptureWindow(), 0);
  EXPECT_TRUE(harnessPaints().empty());
  closeBlitWindow();
  EXPECT_EQ(blitWindowKey(), 0);
  EXPECT_FALSE(headlessWindowExists(blit));
}

TEST_F(windows, closingKeepsTheCurrentIndexUnlessPastTheEnd)
{
  int a = harnessOpenWindow("a", 10, 10);
  int b = harnessOpenWindow("b", 10, 10);
  int c = harnessOpenWindow("c", 10, 10);
  // The table now holds main 0, a 1, b 2, c 3.
  selectWindow(b);
  EXPECT_EQ(currentWindowIndex(), 2);
  // Entries behind the closed one move down, so the current window changes from b to c although
  // nobody selected it. Code that closes a window must select again if it wants to go on with a
  // certain one.
  closeWindow(a);  // the index stays 2, which now names c
  EXPECT_EQ(currentWindowIndex(), 2);
  EXPECT_EQ(currentWindowDef()->windowKey, c);
  // Main 0 and b 1 remain, so index 2 is lowered to 1.
  closeWindow(c);  // past the end: the last window
  EXPECT_EQ(currentWindowIndex(), 1);
  EXPECT_EQ(currentWindowDef()->windowKey, b);
  EXPECT_EQ(harnessDestroys(), (std::vector<int>{a, c}));
  closeWindow(a);  // unknown now: ignored
  EXPECT_EQ(windowCount(), 2);
  // An unknown key selects entry 0, the main window, instead of leaving the choice as it was.
  selectWindow(4242);
  EXPECT_EQ(currentWindowIndex(), 0);
}

TEST_F(windows, closeFreesTheOuterClipStack)
{
  int key = harnessOpenWindow("clip", 10, 10);
  windowDef *w = windowDefOf(key);
  for (int i = 0; i < 2; i++) {
    // Each rectangle is a block of its own from memAlloc. Once in the list it belongs to the
    // window, which frees it on closing.
    winRectDef *r = (winRectDef *)memAlloc(sizeof(winRectDef));
    *r = {0, 0, 5, 5};
    listAdd(&w->superClipList, r);
  }
  closeWindow(key);  // the leak check of the test main sees anything left
  EXPECT_EQ(windowDefOf(key), nullptr);
}

TEST_F(windows, clipRectIsTheIntersectionOfFramebufferInnerAndOuter)
{
  int key = harnessOpenWindow("clip", 100, 50);
  windowDef *w = windowDefOf(key);
  winRectDef r;
  EXPECT_TRUE(windowClipRect(w, &r));
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  w->hasClip = 1;
  // Taking the largest left and top and the smallest right and bottom of the three rectangles
  // gives left 10, top 20, right min(100, 200, 60) = 60 and bottom min(50, 30, 90) = 30.
  w->clipRect = {10, 10, 200, 30};
  w->hasSuperClip = 1;
  w->superClipRect = {-5, 20, 60, 90};
  EXPECT_TRUE(windowClipRect(w, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 30);
  // The inner rectangle ends at 30 and this one starts at 40, so nothing is left and the result is
  // false.
  w->superClipRect = {0, 40, 100, 50};  // below the inner rectangle
  EXPECT_FALSE(windowClipRect(w, &r));
}

TEST_F(windows, userCloseRunsDestroyOnceAndTheEntryStaysUntilCloseWindow)
{
  int key = harnessOpenWindow("closable", 10, 10);
  // A close by the user removes the backend window and runs the destroy callback, but the table
  // entry stays, so code that still holds the key finds its definition.
  harnessUserClose(key);
  harnessDrain();
  EXPECT_EQ(harnessDestroys(), (std::vector<int>{key}));
  EXPECT_NE(windowDefOf(key), nullptr);
  EXPECT_FALSE(headlessWindowExists(key));
  closeWindow(key);
  // closeWindow now only drops the entry; the callback is not run a second time.
  EXPECT_EQ(harnessDestroys().size(), 1u);
  EXPECT_EQ(windowDefOf(key), nullptr);
}

TEST_F(windows, closeWindowFromItsOwnDestroyCallbackIsHarmless)
{
  int key = harnessOpenWindow("self", 10, 10);
  // The inner call comes while the outer one is still closing the same key. It must neither run
  // the callback again nor remove a second entry, hence the one destroy and the main window left
  // in the table.
  harnessSetDestroyHandler([](int k) { closeWindow(k); });
  closeWindow(key);
  EXPECT_EQ(harnessDestroys().size(), 1u);
  EXPECT_EQ(windowCount(), 1);
}

TEST_F(windows, closeGraphClosesEverythingOnceEvenWhenReentered)
{
  int a = harnessOpenWindow("a", 10, 10);
  int b = harnessOpenWindow("b", 10, 10);
  openBlitWindow(1, 1, "blit", 8, 8, harnessOnEvent);
  // A destroy callback that quits again, as an application's might.
  harnessSetDestroyHandler([](int) { CloseGraph(); });
  CloseGraph();
  EXPECT_EQ(harnessExitCount(), 1);
  EXPECT_EQ(harnessExitCode(), 0);
  // The main window goes too, so currentWindowDef gives null from here on.
  EXPECT_EQ(windowCount(), 0);
  EXPECT_EQ(harnessDestroys(), (std::vector<int>{a, b}));
  EXPECT_EQ(blitWindowKey(), 0);
  EXPECT_EQ(currentWindowDef(), nullptr);
  // After CloseGraph the loops are marked as aborted. Code that called it from a handler gets
  // control back from any loop it enters, as mainLoop shows below.
  EXPECT_TRUE(platformLoopsAborted());
  EXPECT_EQ(mainLoop(), 1);  // returns at once
}

TEST_F(windows, quitMessageEndsThroughCloseGraph)
{
  harnessOpenWindow("a", 10, 10);
  // Queued before the loop starts; mainLoop takes it, closes everything through CloseGraph and
  // returns 1.
  harnessQuit();
  EXPECT_EQ(mainLoop(), 1);
  EXPECT_EQ(harnessExitCount(), 1);
  EXPECT_EQ(windowCount(), 0);
}

TEST_F(windows, fullTableRefusesAWindow)
{
  // Starts at 1 because the main window already holds one entry. Null callbacks are accepted.
  for (int i = 1; i < WINDOW_TABLE_SIZE; i++)
    ASSERT_NE(openWindow(1, 1, "w", 1, 1, 1, NULL, NULL, NULL), 0) << i;
  // A full table gives key 0 and leaves the count as it was.
  EXPECT_EQ(openWindow(1, 1, "w", 1, 1, 1, NULL, NULL, NULL), 0);
  EXPECT_EQ(windowCount(), WINDOW_TABLE_SIZE);
}

TEST_F(windows, drawingMarksAreShownBeforeTheLoopWaits)
{
  int key = harnessOpenWindow("draw", 40, 40);
  harnessDrain();
  // The presents of the opening are counted first, so only the growth is checked.
  int before = headlessPresentCount(key);
  windowDef *w = windowDefOf(key);
  winRectDef a = {1, 2, 3, 4}, b = {10, 10, 12, 50};  // b reaches past the bottom
  // Marks are gathered into one rectangle around them all: left 1, top 2, right 12, bottom 50, the
  // last cut to the window height of 40. So two marks cost one present, which also shows the
  // untouched pixels between them.
  windowMarkDirty(w, &a);
  windowMarkDirty(w, &b);
  harnessDrain();
  EXPECT_EQ(headlessPresentCount(key), before + 1);
  int l, t, r, bt;
  headlessLastPresent(key, &l, &t, &r, &bt);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(bt, 40);
  harnessDrain();  // nothing new: nothing shown
  EXPECT_EQ(headlessPresentCount(key), before + 1);
}

// A command line and the whole argument list expected from it, program name included.
struct splitCaseDef {
  const char *line;
  std::vector<std::string> words;
};

TEST(splitCommandLine, cases)
{
  // Runs of blanks and tabs between words count as one gap and those at the end add nothing, but
  // blanks at the start yield one empty word. A closing quote ends its word even with no blank
  // behind it, so "ab"cd is two words. A missing closing quote takes the rest of the line.
  const splitCaseDef cases[] = {
      {"", {"zvguiProg"}},
      {"scene.3de", {"zvguiProg", "scene.3de"}},
      {"a  b\tc  ", {"zvguiProg", "a", "b", "c"}},
      {"\"two words\" x", {"zvguiProg", "two words", "x"}},
      {"x \"unclosed quote runs on", {"zvguiProg", "x", "unclosed quote runs on"}},
      {"\"ab\"cd", {"zvguiProg", "ab", "cd"}},
      {"  lead", {"zvguiProg", "", "lead"}},
      {"\"\" y", {"zvguiProg", "", "y"}},
  };
  for (const splitCaseDef &c : cases) {
    SCOPED_TRACE(c.line);
    char **argv = NULL;
    int argc = splitCommandLine(c.line, &argv);
    ASSERT_NE(argv, nullptr);
    // Copies the words out, since argv is released before the next case.
    std::vector<std::string> got(argv, argv + argc);
    EXPECT_EQ(got, c.words);
    // One memFree releases the list together with its words; they must not be freed singly.
    memFree(argv);
  }
  char **argv = NULL;
  // A null line is treated like an empty one: only the program name remains.
  EXPECT_EQ(splitCommandLine(NULL, &argv), 1);
  memFree(argv);
}

TEST(platformArgs, copiesTheProcessWordsBehindTheFixedName)
{
  // These words are already separate, so the blank in the first one must not split it.
  const char *words[] = {"file name.3de", "-x"};
  char **argv = NULL;
  // The fixed name is put in front, so two words give a count of three.
  ASSERT_EQ(platformArgs(2, words, &argv), 3);
  EXPECT_STREQ(argv[0], "zvguiProg");
  EXPECT_STREQ(argv[1], "file name.3de");
  EXPECT_STREQ(argv[2], "-x");
  memFree(argv);
}

}  // namespace
