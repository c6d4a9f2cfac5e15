// Tree list: rows of nodes and leaves from dotted paths, opening and
// shutting nodes (deeper opened nodes go with a shut one), the selection
// keeping its ancestors open, keys and clicks moving it, scrolling to it,
// the bounds of the component table; a golden image.
#include <string.h>

#include <string>
#include <vector>

#include "menukit.h"
#include "treelist.h"

namespace {

// Runs a tree list as the one widget added to a dialog, feeds it clicks and key presses, and
// checks the tree's state afterwards. The fixture owns both the tree and the widget; open() ties
// them together through userData and must come before any click or key. Input goes to the window
// in key and is drained before a test reads the selection, the opened nodes or the scroll
// position. Row numbers turn into click points by the same line height and indent in all tests,
// counted from an unscrolled list.
int selections;
void countSelection(graphObjDef *) { selections++; }

class treeLists : public menuTestBase {
 protected:
  treeListDef tree;
  graphObjDef w;
  int key = 0;

  void SetUp() override
  {
    menuTestBase::SetUp();
    selections = 0;
    memset(&tree, 0, sizeof tree);
    tree.callback = countSelection;
  }
  void TearDown() override
  {
    treeListFreeNodes(&tree);
    menuTestBase::TearDown();
  }
  // The tree keeps the caller's pointer, so the NULL-ended array must stay alive while the dialog
  // is used. The extra 20 in height leaves 10 above and below the widget.
  void open(const char **items, int selected, int height = 150)
  {
    tree.items = items;
    tree.selected = selected;
    w = uikitWidget(GO_FREE, 10, 10, 200, height);
    w.app.userData = &tree;
    w.app.drawFn = treeListDraw;
    w.app.eventFn = treeListEvent;
    dialogAddObj(&dlg, &w);
    key = uikitOpen(&dlg, "Tree", 220, height + 20);
  }
  // Counts rows from the tree's full height, so rows scrolled out of view count too.
  int rows() { return treeListHeight(&tree) / lineHeight; }
  int rowY(int row) { return w.top + lineHeight / 2 + 3 + row * lineHeight; }
  // Each level indents by 9: level 0 is at 7 from the left edge, level 1 at 16.
  int levelX(int level) { return w.left + 7 + level * 9; }
  // A release on the box of the node in `row` at `level`, or on the text of
  // the leaf there.
  void clickBox(int row, int level)
  {
    harnessClick(key, levelX(level), rowY(row));
    harnessDrain();
  }
  void clickText(int row, int level)
  {
    harnessClick(key, levelX(level) + 20, rowY(row));
    harnessDrain();
  }
  // Lists only nodes opened by hand; one shown open because the selection lies below it is absent.
  std::vector<std::string> opened()
  {
    std::vector<std::string> out;
    for (int i = 0; i < tree.openCount; i++)
      out.push_back(tree.openNodes[i]);
    return out;
  }
};

TEST_F(treeLists, nodesOpenToShowTheirLeaves)
{
  const char *items[] = {"a.x", "a.y", "b", NULL};
  open(items, 2);
  EXPECT_EQ(rows(), 2) << "node a shut, root item b";
  clickBox(0, 0);
  EXPECT_EQ(opened(), std::vector<std::string>{"a"});
  EXPECT_EQ(rows(), 4);
  // Rows are now a, x, y, b, so row 2 at level 1 is a.y, item 1.
  clickText(2, 1);
  EXPECT_EQ(tree.selected, 1);
  EXPECT_EQ(selections, 1);
  clickText(2, 1);
  EXPECT_EQ(selections, 1) << "the selected leaf again changes nothing";
  clickText(3, 0);
  EXPECT_EQ(tree.selected, 2);
  // With b selected nothing below a holds it open, so the click really shuts it.
  clickBox(0, 0);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(rows(), 2);
}

TEST_F(treeLists, theSelectionKeepsItsNodeOpen)
{
  const char *items[] = {"a.x", "a.y", "b", NULL};
  open(items, 0);
  EXPECT_EQ(rows(), 4) << "a.x selected: a shows open";
  EXPECT_TRUE(opened().empty());
  harnessClick(key, 100, rowY(1));
  harnessDrain();
  EXPECT_EQ(tree.selected, 0);
  harnessKeyDown(key, ZVK_DOWN);
  harnessKeyUp(key, ZVK_DOWN);
  harnessDrain();
  EXPECT_EQ(tree.selected, 1);
  EXPECT_EQ(rows(), 4) << "a.y selected: a still open without being opened";
  harnessKeyDown(key, ZVK_DOWN);
  harnessKeyUp(key, ZVK_DOWN);
  harnessDrain();
  EXPECT_EQ(tree.selected, 2);
  // Node a was never in the opened list, so it shuts once the selection leaves it.
  EXPECT_EQ(rows(), 2);
  harnessKeyDown(key, ZVK_DOWN);
  harnessKeyUp(key, ZVK_DOWN);
  harnessDrain();
  EXPECT_EQ(tree.selected, 2) << "no item after the last";
  harnessKeyDown(key, ZVK_UP);
  harnessKeyUp(key, ZVK_UP);
  harnessDrain();
  EXPECT_EQ(tree.selected, 1);
  EXPECT_EQ(selections, 4);
}

TEST_F(treeLists, shuttingANodeForgetsTheNodesOpenedBelowIt)
{
  const char *items[] = {"a.b.c", "a.b.d", "a.e", "ab.z", "f", NULL};
  // Selecting f, a root item, keeps the selection from forcing any node open.
  open(items, 4);
  EXPECT_EQ(rows(), 3);
  clickBox(0, 0);  // a
  EXPECT_EQ(rows(), 5) << "a, b, e, ab, f";
  clickBox(1, 1);  // a.b
  EXPECT_EQ(opened(), (std::vector<std::string>{"a", "a.b"}));
  EXPECT_EQ(rows(), 7);
  clickBox(0, 0);
  EXPECT_TRUE(opened().empty()) << "a and a.b went, ab was never opened";
  EXPECT_EQ(rows(), 3);
  clickBox(0, 0);
  EXPECT_EQ(rows(), 5) << "a.b shows shut again";
}

TEST_F(treeLists, scrollsTheSelectionToTheMiddle)
{
  std::vector<std::string> names;
  for (int i = 0; i < 40; i++)
    names.push_back("item" + std::to_string(i));
  std::vector<const char *> items;
  for (const std::string &n : names)
    items.push_back(n.c_str());
  items.push_back(NULL);
  open(items.data(), 30, 100);
  treeListScrollToSelection(&w);
  int total = 40 * lineHeight;
  // Scroll is in thousandths of the hidden height. With a line height of 16, say, the total is 640
  // and scroll is 430 * 1000 / 540 = 796.
  EXPECT_EQ(tree.scroll, (30 * lineHeight - 50) * 1000 / (total - 100));
  int offset = (total - 100) * tree.scroll / 1000;
  int centre = rowY(30) - offset;
  // The formula centres the row's top edge, not its middle, and rounds down twice, hence a
  // tolerance of one line.
  EXPECT_NEAR(centre, w.top + 50, lineHeight);
  tree.selected = 0;
  treeListScrollToSelection(&w);
  // Row 0 would give a negative position, which is held at 0.
  EXPECT_EQ(tree.scroll, 0);
  // Everything fits: no scrolling at all.
  const char *few[] = {"one", "two", NULL};
  tree.items = few;
  tree.selected = 1;
  treeListScrollToSelection(&w);
  EXPECT_EQ(tree.scroll, 0);
  // The bar pages the tree.
  tree.items = items.data();
  graphObjDraw(&w);
  // Hits the bar near its lower end: one click moves on by 100 thousandths.
  harnessClick(key, w.left + w.width - 10, w.top + 90);
  harnessDrain();
  EXPECT_EQ(tree.scroll, 100);
}

TEST_F(treeLists, pathsBeyondTheTableAreRefused)
{
  std::string name127(TREE_MAX_NAME, 'n'), name128(TREE_MAX_NAME + 1, 'n');
  // A count of 0 means the path is refused; empty components still count, so "a..b" has 3.
  struct {
    std::string path;
    int components;
  } cases[] = {
      {"a.b.c.d.e.f.g.h", 8}, {"a.b.c.d.e.f.g.h.i", 0}, {name127, 1}, {"x." + name128, 0},
      {"", 1},                {"a..b", 3},
  };
  for (auto &c : cases)
    EXPECT_EQ(treeListSplit(c.path.c_str()), c.components) << c.path;
  EXPECT_EQ(treeListSplit(NULL), 0);
  EXPECT_EQ(treeListSplit("x.y"), 2);
  // Components come from the latest split, so "x.y" must be split just before; an index past the
  // end gives an empty string.
  EXPECT_STREQ(treeListComponent(1), "y");
  EXPECT_STREQ(treeListComponent(2), "");
  std::string deep = "a.b.c.d.e.f.g.h.i", wide = "w." + name128;
  const char *items[] = {deep.c_str(), wide.c_str(), "k", NULL};
  // Refused paths show no row but keep their place in the array, so k is still item 2.
  open(items, 2);
  EXPECT_EQ(rows(), 1) << "only the root item shows";
}

TEST_F(treeLists, golden)
{
  const char *items[] = {"Materials.Metal.Steel", "Materials.Metal.Gold", "Materials.Wood",
                         "Textures.Bricks",       "Textures.Marble",      "default",
                         NULL};
  // Selecting Gold shows Materials and Metal open without a click, while Textures stays shut, so
  // the image holds both states.
  open(items, 1);
  menusGolden(key, "treelist.ppm");
}

}  // namespace
