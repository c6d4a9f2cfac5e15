// The tree layout by numbers, the "Tree Draw" window's picture of a history
// tree and dragging a node in it.
#include <string.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "treewin.h"
#include "zvmem.h"

namespace {

// A tree of one-line nodes "n<i>" (rectangles); parents[i] is node i's parent
// (-1 for the root), children linked in node order.  label, when set, goes on
// every link.
treeDrawDef *makeTree(const std::vector<int> &parents, const char *label = NULL)
{
  int n = (int)parents.size();
  treeDrawDef *t = treeNew(n, n - 1);
  t->gridSpacing = 10;
  t->hScroll = 500;
  int link = 0;
  for (int i = 0; i < n; i++) {
    char text[32];
    if (i % 3 == 2)
      snprintf(text, sizeof text, "n%d\nfaces %d", i, i * 6);
    else
      snprintf(text, sizeof text, "n%d", i);
    t->nodes[i].text = memStrdup(text);
    t->nodes[i].shape = TREE_SHAPE_RECT;
    t->nodes[i].fillColor = 215;
  }
  for (int i = 1; i < n; i++)
    t->nodes[parents[i]].nbSons++;
  for (int i = 0; i < n; i++) {
    t->nodes[i].sons = (treeLinkDef **)memCalloc(t->nodes[i].nbSons + 1, sizeof(treeLinkDef *));
    t->nodes[i].nbSons = 0;
  }
  for (int i = 1; i < n; i++) {
    treeNodeDef *p = &t->nodes[parents[i]];
    treeLinkDef *k = &t->links[link++];
    k->from = p;
    k->to = &t->nodes[i];
    k->label = label ? memStrdup(label) : NULL;
    k->style = TREE_LINK_PLAIN;
    k->color = 0;
    p->sons[p->nbSons++] = k;
  }
  return t;
}

int boxW(treeDrawDef *t, int i)
{
  int l, tp, r, b;
  treeNodeBox(t, &t->nodes[i], &l, &tp, &r, &b);
  return r - l;
}

int boxH(treeDrawDef *t, int i)
{
  int l, tp, r, b;
  treeNodeBox(t, &t->nodes[i], &l, &tp, &r, &b);
  return b - tp;
}

}  // namespace

class TreeWinTest : public appTest {
 protected:
  void TearDown() override
  {
    treeWindowReset();
    appTest::TearDown();
  }
};

TEST_F(TreeWinTest, LayoutNumbers)
{
  const int g = 7, v = 10;
  struct Case {
    const char *what;
    std::vector<int> parents;
  } cases[] = {{"chain", {-1, 0, 1}}, {"two leaves", {-1, 0, 0}}, {"wide", {-1, 0, 0, 0, 1, 1}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    treeDrawDef *t = makeTree(c.parents);
    treeLayout(t, g, v);
    // Every child sits 2v + lh + (its box + its parent's box) / 2 below its parent
    // (all boxes of one depth are one line high here).
    for (int i = 1; i < t->nbNodes; i++) {
      int p = c.parents[i];
      int tallest = 0;
      for (int k = 0; k < t->nodes[p].nbSons; k++)
        tallest = std::max(tallest, boxH(t, (int)(t->nodes[p].sons[k]->to - t->nodes)));
      EXPECT_EQ(t->nodes[p].y + 2 * v + lineHeight + tallest / 2 + boxH(t, p) / 2, t->nodes[i].y) << i;
    }
    EXPECT_EQ(boxH(t, 0) / 2, t->nodes[0].y);
    treeFree(t);
  }
  // The chain: the leaf starts at g, everything above is centred over it.
  treeDrawDef *t = makeTree({-1, 0, 1});
  treeLayout(t, g, v);
  int end = g + boxW(t, 2) + g;
  EXPECT_EQ(g + boxW(t, 2) / 2, t->nodes[2].x);
  EXPECT_EQ((end - g) / 2, t->nodes[1].x);
  EXPECT_EQ((end - g) / 2, t->nodes[0].x);
  EXPECT_EQ(end, t->width);
  EXPECT_EQ(1, t->nodes[0].nbLines);
  EXPECT_EQ(2, t->nodes[2].nbLines);
  EXPECT_EQ(8, t->nodes[2].maxChars);  // "faces 12"
  treeFree(t);
  // Two leaves: the first from g, the second after a gap of g.
  t = makeTree({-1, 0, 0});
  treeLayout(t, g, v);
  EXPECT_EQ(g + boxW(t, 1) / 2, t->nodes[1].x);
  int second = g + boxW(t, 1) + g;
  EXPECT_EQ(second + boxW(t, 2) / 2, t->nodes[2].x);
  end = second + boxW(t, 2) + g;
  EXPECT_EQ((end + 0 - g) / 2, t->nodes[0].x);
  EXPECT_EQ(t->nodes[1].y + boxH(t, 1) / 2 > t->nodes[2].y + boxH(t, 2) / 2 ? t->nodes[1].y + boxH(t, 1) / 2
                                                                             : t->nodes[2].y + boxH(t, 2) / 2,
            t->height);
  treeFree(t);
}

TEST_F(TreeWinTest, SmallAndEmptyNodesKeepTheMinimumBox)
{
  treeDrawDef *t = makeTree({-1, 0});
  memFree(t->nodes[1].text);
  t->nodes[1].text = NULL;
  t->gridSpacing = 30;
  treeLayout(t, 7, 10);
  EXPECT_EQ(0, t->nodes[1].nbLines);
  EXPECT_EQ(30, boxW(t, 1));
  EXPECT_EQ(30, boxH(t, 1));
  t->gridSpacing = 0;
  EXPECT_EQ(4, boxW(t, 1));  // at least 5 wide: 5 / 2 on each side
  treeFree(t);
  treeLayout(NULL, 7, 10);
}

// The window on a 12-node history tree; a right drag released where it began
// changes nothing; one released elsewhere moves the node there.
TEST_F(TreeWinTest, WindowPictureAndDragging)
{
  uikitOpen(&dlg, "main", 320, 240);
  treeDrawDef *t = makeTree({-1, 0, 0, 1, 1, 2, 3, 3, 5, 5, 5, 8}, "Union");
  t->links[0].label[0] = 0;  // one unlabelled link
  t->links[0].style = TREE_LINK_ARROW;
  uikitIdleSteps({[&] {
                    dialogDef *top = stddlgTop();
                    graphObjDef *canvas = stddlgNth(top, GO_FREE, 0);
                    uikitExpectGolden(top->windowKey, "treewindow.ppm", 0, 0, 0, 0, "app");
                    // Right drag of node 0 ending at its own on-screen centre.
                    int ox = canvas->left + 4 - (t->width - (canvas->width - 27)) * t->hScroll / 1000;
                    int oy = canvas->top + 4;
                    int cx = ox + t->nodes[0].x, cy = oy + t->nodes[0].y;
                    int key = top->windowKey;
                    harnessMouseDown(key, cx, cy, RAW_BUTTON_RIGHT);
                    harnessMouseMove(key, cx + 20, cy + 10);
                    harnessMouseMove(key, cx, cy);
                    harnessMouseUp(key, cx, cy, RAW_BUTTON_RIGHT);
                    harnessDrain();
                    EXPECT_EQ(NULL, t->dragged);
                    uikitExpectGolden(key, "treewindow.ppm", 0, 0, 0, 0, "app");
                    harnessMouseDown(key, cx, cy, RAW_BUTTON_RIGHT);
                    harnessMouseMove(key, cx + 30, cy + 20);
                    harnessMouseUp(key, cx + 30, cy + 20, RAW_BUTTON_RIGHT);
                    harnessDrain();
                    EXPECT_EQ(cx + 30 - ox, t->nodes[0].x);
                    EXPECT_EQ(cy + 20 - oy, t->nodes[0].y);
                  },
                  [] { stddlgClickButton("Close"); }});
  treeWindow(t);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  treeFree(t);
}
