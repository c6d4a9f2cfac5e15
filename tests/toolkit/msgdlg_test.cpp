// The message and question dialog: each answer, layout of the buttons and
// the text (button row below the text by lineHeight), resizing, and calls
// that show nothing.
#include <functional>
#include <vector>

#include "msgdlg.h"
#include "stddlgkit.h"

namespace {

class msgDialog : public stddlgTest {};

struct msgLayoutDef {
  int winWidth, winHeight;
  std::vector<int> lefts, widths;
  int buttonsTop;
  int textWidth, textHeight;
};

// The geometry of the open message dialog.
msgLayoutDef msgLayout()
{
  msgLayoutDef l = {};
  dialogDef *top = stddlgTop();
  if (!top)
    return l;
  windowDef *win = windowDefOf(top->windowKey);
  l.winWidth = win->width;
  l.winHeight = win->height;
  for (int i = 0; graphObjDef *b = stddlgNth(top, GO_BUTTON, i); i++) {
    l.lefts.push_back(b->left);
    l.widths.push_back(b->width);
    l.buttonsTop = b->top;
    EXPECT_EQ(b->height, 20);
  }
  graphObjDef *text = stddlgNth(top, GO_TEXT_BLOCK, 0);
  l.textWidth = text->width;
  l.textHeight = text->height;
  EXPECT_EQ(text->left, 10);
  EXPECT_EQ(text->top, 10);
  return l;
}

TEST_F(msgDialog, eachButtonAnswersItsNumber)
{
  for (int answer = 1; answer <= 3; answer++) {
    SCOPED_TRACE(answer);
    const char *labels[] = {"Yes", "No", "Cancel"};
    int again = 0;
    uikitIdleSteps({[&] {
      // Not entered again while it is open.
      again = warningDialog("Again", "text", "Ok", NULL, NULL);
      stddlgClickButton(labels[answer - 1]);
    }});
    EXPECT_EQ(warningDialog("Question", "Save the changes?", "Yes", "No", "Cancel"), answer);
    EXPECT_EQ(again, -1);
    EXPECT_EQ(stddlgTop(), &dlg);
    EXPECT_EQ(modalNestingCount(), 0);
  }
  EXPECT_EQ(harnessExitCount(), 0);
}

TEST_F(msgDialog, buttonsShareTheWidthAndSitBelowTheTextLines)
{
  struct {
    const char *text, *b1, *b2, *b3;
    msgLayoutDef want;
  } cases[] = {
      // One short label: 310 wide, the 70-pixel button centred; no text.
      {NULL, "Ok", NULL, "ignored", {310, 50, {120}, {70}, 20, 290, 0}},
      // Three lines; the row under them at 3 lines of 18 pixels plus 20.
      {"one\ntwo\nthree", "Yes", "No", NULL, {310, 104, {56, 182}, {70, 70}, 74, 290, 54}},
      // Four lines still clear the buttons.
      {"1\n2\n3\n4", "Yes", "No", "Cancel", {310, 122, {25, 120, 215}, {70, 70, 70}, 92, 290, 72}},
      // Labels of 14 characters: 108 pixels each, 324 together, so the
      // dialog widens to 364 with gaps of 10.
      {"Wide", "Save and close", "Close anyway..", "Do not close..",
       {364, 68, {10, 128, 246}, {108, 108, 108}, 38, 344, 18}},
      // A line too long for the block wraps at its last blank.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbb", "Ok", NULL, NULL, {310, 86, {120}, {70}, 56, 290, 36}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    msgLayoutDef got;
    uikitIdleSteps({[&] {
      got = msgLayout();
      stddlgClickButton(c.b1);
    }});
    EXPECT_EQ(warningDialog("Layout", c.text, c.b1, c.b2, c.b3), 1);
    EXPECT_EQ(got.winWidth, c.want.winWidth);
    EXPECT_EQ(got.winHeight, c.want.winHeight);
    EXPECT_EQ(got.lefts, c.want.lefts);
    EXPECT_EQ(got.widths, c.want.widths);
    EXPECT_EQ(got.buttonsTop, c.want.buttonsTop);
    EXPECT_EQ(got.textWidth, c.want.textWidth);
    EXPECT_EQ(got.textHeight, c.want.textHeight);
    // The last text line ends above the buttons.
    EXPECT_LE(10 + got.textHeight, got.buttonsTop);
  }
}

TEST_F(msgDialog, resizingSpreadsTheButtonsAndKeepsThemAboveTheBottom)
{
  msgLayoutDef wide, narrow;
  uikitIdleSteps({
      [&] { harnessUserResize(stddlgTop()->windowKey, 510, 150); },
      [&] {
        wide = msgLayout();
        harnessUserResize(stddlgTop()->windowKey, 200, 80);
      },
      [&] {
        narrow = msgLayout();
        stddlgClickButton("No");
      },
  });
  EXPECT_EQ(warningDialog("Resize", "Keep going?", "Yes", "No", NULL), 2);
  EXPECT_EQ(wide.lefts, (std::vector<int>{123, 316}));  // gap (510 - 140) / 3 = 123
  EXPECT_EQ(wide.buttonsTop, 120);
  EXPECT_EQ(wide.textWidth, 490);
  EXPECT_EQ(wide.textHeight, 100);
  EXPECT_EQ(narrow.lefts, (std::vector<int>{20, 110}));  // gap 60 / 3 = 20
  EXPECT_EQ(narrow.buttonsTop, 50);
  EXPECT_EQ(narrow.widths, (std::vector<int>{70, 70}));
}

TEST_F(msgDialog, withoutAFirstButtonNothingIsShown)
{
  int windows = windowCount();
  EXPECT_EQ(warningDialog("Nothing", "text", NULL, "No", "Cancel"), -1);
  EXPECT_EQ(windowCount(), windows);
  EXPECT_EQ(stddlgTop(), &dlg);
}

TEST_F(msgDialog, golden)
{
  uikitIdleSteps({[&] {
    stddlgExpectGolden(stddlgTop()->windowKey, "message.ppm");
    stddlgClickButton("Retry");
  }});
  EXPECT_EQ(warningDialog("Error", "The file could not be written.\nThe disk is full.\n\nFree some space and try again.",
                          "Retry", "Cancel", NULL),
            1);
}

}  // namespace
