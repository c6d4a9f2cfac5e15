// The list dialogs: every way selectionDialog answers (second selection,
// Enter, accept, cancel), the layout of both dialogs (rows counted by
// lineHeight, height 100..600, width 100..400, buttons capped at 70), and
// multiSelectDialog's selection limits, answers and scrolled lists.
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "multisel.h"
#include "selist.h"
#include "stddlgkit.h"

namespace {

// A list of strings for the call; the strings live in the fixture.
class listDialog : public stddlgTest {
 protected:
  std::vector<std::string> strings;
  listDef *list = NULL;
  listDef *out = NULL;
  void TearDown() override
  {
    listFree(&list);
    listFree(&out);
    stddlgTest::TearDown();
  }
  void make(std::vector<std::string> s)
  {
    listFree(&list);
    strings = std::move(s);
    for (std::string &x : strings)
      listAppend(&list, (void *)x.c_str());
  }
  void makeNumbered(int n)
  {
    std::vector<std::string> s;
    for (int i = 0; i < n; i++)
      s.push_back("item " + std::to_string(i));
    make(s);
  }
};

graphObjDef *topList() { return stddlgNth(stddlgTop(), GO_SELECT_LIST, 0); }

// A click on a row shown at position `shown` of the top dialog's list.
void multiselClickRow(int shown)
{
  graphObjDef *l = topList();
  harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + shown * lineHeight + lineHeight / 2);
}

std::vector<int> selection(const graphObjDef *l)
{
  const goSelectListDef *s = &l->selectList;
  return std::vector<int>(s->selection, s->selection + s->selCount);
}

struct layoutDef {
  int width, height;
  std::vector<int> buttonLefts, buttonWidths;
  int buttonsTop;
};

layoutDef layoutOfTop()
{
  layoutDef l = {};
  dialogDef *top = stddlgTop();
  windowDef *win = windowDefOf(top->windowKey);
  l.width = win->width;
  l.height = win->height;
  l.buttonsTop = -1;
  for (int i = 0; graphObjDef *b = stddlgNth(top, GO_BUTTON, i); i++) {
    l.buttonLefts.push_back(b->left);
    l.buttonWidths.push_back(b->width);
    l.buttonsTop = b->top;
    EXPECT_EQ(b->height, 20);
    EXPECT_EQ(b->resize, (uint32_t)(GO_RESIZE_TOP | GO_RESIZE_LEFT));
  }
  graphObjDef *list = topList();
  EXPECT_EQ(list->left, 10);
  EXPECT_EQ(list->top, 10);
  EXPECT_EQ(list->width, l.width - 20);
  EXPECT_EQ(list->height, l.height - 50);
  EXPECT_EQ(list->resize, (uint32_t)(GO_RESIZE_WIDTH | GO_RESIZE_HEIGHT));
  return l;
}

TEST_F(listDialog, selectionAnswersBySecondSelectionEnterAcceptOrCancel)
{
  make({"zero", "one", "two", "three", "four", "five", "six"});
  // r<n> clicks row n; "enter" and "down" are keys on the list.
  struct {
    std::vector<std::string> steps;
    int answer;
  } cases[] = {
      {{"r3", "Ok"}, 3},
      {{"r3", "r3"}, 3},
      {{"r3", "r4", "Cancel"}, -1},  // two different rows choose nothing
      {{"Ok"}, 0},                   // nothing selected: row 0
      {{"r2", "enter"}, 2},
      {{"down", "enter"}, 1},
      {{"r0", "r0"}, 0},
      {{"enter", "enter"}, 0},
      {{"Cancel"}, -1},
  };
  for (auto &c : cases) {
    std::string name;
    std::vector<std::function<void()>> steps;
    for (const std::string &s : c.steps) {
      name += s + " ";
      steps.push_back([s] {
        int key = stddlgTop()->windowKey;
        if (s[0] == 'r')
          multiselClickRow(std::stoi(s.substr(1)));
        else if (s == "enter")
          uikitPress(key, ZVK_RETURN);
        else if (s == "down")
          uikitPress(key, ZVK_DOWN);
        else
          stddlgClickButton(s.c_str());
      });
    }
    SCOPED_TRACE(name);
    uikitIdleSteps(steps);
    EXPECT_EQ(selectionDialog("Select faces by Smooth Group", "Ok", "Cancel", list), c.answer);
    EXPECT_EQ(uikitIdleStepsLeft(), 0);
    EXPECT_EQ(stddlgTop(), &dlg);
  }
}

TEST_F(listDialog, bothDialogsLayOutByRowsAndCapTheirSizes)
{
  std::string longest(100, 'w');
  struct {
    int strings;
    const char *longString, *accept, *cancel;
    layoutDef want;
  } cases[] = {
      // 5 rows of 18 + 70; "Ok" is 14 pixels wide, "Cancel" 42: buttons of
      // 34 and 62, the row 20 + 34 + 10 + 62 + 20 = 146 wide.
      {5, NULL, "Ok", "Cancel", {146, 160, {20, 64}, {34, 62}, 130}},
      // No buttons: 3 rows + 40 lifted to 100 high; "item 0" + 60 wide.
      {3, NULL, NULL, NULL, {102, 100, {}, {}, -1}},
      // One short string: the 100-pixel minimum width.
      {1, "a", NULL, NULL, {100, 100, {}, {}, -1}},
      // Labels wider than 50 pixels get 70-pixel buttons; 20 rows.
      {20, NULL, "Select all", "Leave them", {190, 430, {20, 100}, {70, 70}, 400}},
      // Forty rows stop at 600; a long string at 400 wide.
      {40, longest.c_str(), NULL, "Cancel", {400, 600, {20}, {62}, 570}},
      // The accept button alone; a short list at the 100-pixel minimum height.
      {1, NULL, "Ok", NULL, {102, 100, {20}, {34}, 70}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.strings);
    makeNumbered(c.strings);
    if (c.longString)
      strings[0] = c.longString, list->item = (void *)strings[0].c_str();
    for (int multi = 0; multi < 2; multi++) {
      SCOPED_TRACE(multi ? "multiple" : "single");
      layoutDef got;
      uikitIdleSteps({[&] {
        got = layoutOfTop();
        if (c.accept)
          stddlgClickButton(c.accept);
        else if (c.cancel)
          stddlgClickButton(c.cancel);
        else
          multiselClickRow(0), multiselClickRow(0);
      }});
      if (multi)
        multiSelectDialog("Objects", c.accept, c.cancel, list, NULL);
      else
        selectionDialog("Select", c.accept, c.cancel, list);
      EXPECT_EQ(got.width, c.want.width);
      EXPECT_EQ(got.height, c.want.height);
      EXPECT_EQ(got.buttonLefts, c.want.buttonLefts);
      EXPECT_EQ(got.buttonWidths, c.want.buttonWidths);
      EXPECT_EQ(got.buttonsTop, c.want.buttonsTop);
      if (!c.accept && !c.cancel)
        break;  // a multiple list without buttons cannot be ended by the user
    }
  }
}

TEST_F(listDialog, selectionOfAnEmptyListAcceptsNothing)
{
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  EXPECT_EQ(selectionDialog("Empty", "Ok", NULL, NULL), -1);
}

TEST_F(listDialog, multipleSelectionKeepsOneRowAndAnswersByEitherButton)
{
  make({"Cube", "Sphere", "Cone", "Torus", "Plane"});
  for (int first = 1; first >= 0; first--) {
    SCOPED_TRACE(first);
    std::vector<int> opened, afterRow0;
    int again = 0;
    uikitIdleSteps({
        [&] {
          opened = selection(topList());
          multiselClickRow(0);  // the last selected row stays
        },
        [&] {
          afterRow0 = selection(topList());
          again = multiSelectDialog("Again", "Add", NULL, list, NULL);
          multiselClickRow(2);
          multiselClickRow(4);
          multiselClickRow(3);
          multiselClickRow(3);  // deselected again
        },
        [&] { stddlgClickButton(first ? "Add" : "Cancel"); },
    });
    listFree(&out);
    EXPECT_EQ(multiSelectDialog("Objects", "Add", "Cancel", list, &out), first);
    EXPECT_EQ(opened, std::vector<int>{0});
    EXPECT_EQ(afterRow0, std::vector<int>{0});
    EXPECT_EQ(again, -1);
    // The last selected first; the caller gets them after either button.
    EXPECT_EQ(testListItems(out), (std::vector<intptr_t>{4, 2, 0}));
  }
}

TEST_F(listDialog, multipleSelectionOfALongListScrolls)
{
  makeNumbered(60);
  uikitIdleSteps({
      [&] { uikitPress(stddlgTop()->windowKey, ZVK_END); },
      [&] {
        // 550 pixels show 30 rows; scrolled to the end the last shown row
        // is row 59.
        multiselClickRow((550 - 6) / lineHeight - 1);
      },
      [&] { stddlgClickButton("Add"); },
  });
  EXPECT_EQ(multiSelectDialog("Objects", "Add", "Cancel", list, &out), 1);
  EXPECT_EQ(testListItems(out), (std::vector<intptr_t>{59, 0}));
}

TEST_F(listDialog, golden)
{
  make({"Cube", "Sphere", "Cone", "Torus"});
  uikitIdleSteps({
      [&] { multiselClickRow(2); },
      [&] {
        stddlgExpectGolden(stddlgTop()->windowKey, "multiselect.ppm");
        stddlgClickButton("Add");
      },
  });
  EXPECT_EQ(multiSelectDialog("Objects", "Add", "Cancel", list, &out), 1);
  uikitIdleSteps({
      [&] { multiselClickRow(1); },
      [&] {
        stddlgExpectGolden(stddlgTop()->windowKey, "selection.ppm");
        stddlgClickButton("Ok");
      },
  });
  EXPECT_EQ(selectionDialog("Select", "Ok", "Cancel", list), 1);
}

}  // namespace
