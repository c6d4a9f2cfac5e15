// The statistics window on a fixture scene: its counts, the details of the
// chosen object, renaming and the construction-tree window.
#include <string.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "statwin.h"
#include "headless.h"
#include "treewin.h"

// These tests put fixture meshes into modDoc, queue steps with uikitIdleSteps and then open the
// statistics window. The steps must be queued before statisticsWindow is called, because they run
// while the window is up and its last step presses Ok to end it. Values needed after that are
// copied into local strings, and uikitIdleStepsLeft returning 0 proves that no step was skipped.
class StatWinTest : public appTest {
 protected:
  void SetUp() override
  {
    appTest::SetUp();
    uikitOpen(&dlg, "main", 320, 240);
  }
  void TearDown() override
  {
    treeWindowReset();
    statisticsWindowReset();
    appTest::TearDown();
  }
  // A new object goes to the head of modDoc.objects, so the last one added is first in the list
  // and is the one the window shows on opening.
  modObjDef *add(const char *name, obj3dDef *mesh)
  {
    return modObjNew(&modDoc, CSG3D_GRID, name, mesh);
  }
};

// Call this only from a step, while the window is up: the widget pointer is dereferenced
// unchecked.
static std::string field(int which) { return statisticsWidget(which)->input.text; }

TEST_F(StatWinTest, CountsDetailsAndTitle)
{
  add("grid", meshkitGrid(3, 4));      // 12 faces
  add("tetra", meshkitTetra());        // 4 faces
  add("cube", meshkitBox(-1, -2, -3, 1, 2, 3));  // 6 faces, 12 edges, 8 vertices
  std::string info, title;
  uikitIdleSteps({[&] {
    EXPECT_EQ("3", field(STAT_OBJECTS));
    // 3 * 4 grid faces + 4 + 6 = 22.
    EXPECT_EQ("22", field(STAT_FACES));
    int edges = 0, vertices = 0;
    for (listDef *l = modDoc.objects; l; l = l->next) {
      edges += ((modObjDef *)l->item)->mesh.nbEdges;
      vertices += ((modObjDef *)l->item)->mesh.nbVertices;
    }
    EXPECT_EQ(std::to_string(edges), field(STAT_SEGMENTS));
    EXPECT_EQ(std::to_string(vertices), field(STAT_VERTICES));
    info = statisticsWidget(STAT_INFO)->textBlock.label;
    title = headlessWindowTitle(stddlgTop()->windowKey);
    stddlgClickButton("Ok");
  }});
  statisticsWindow(modDoc.objects);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("3zurir Statistics", title);
  // These are the cube's details, as it was added last and so heads the list.
  EXPECT_EQ(std::string("num. Faces    : 000006\nnum. Edges    : 000012\nnum. Vertices : 000008\n"
                        "num. Textures : 000000\nExtention:\n  x = -1  -> 1\n  y = -2  -> 2\n  z = -3  -> 3"),
            info);
  EXPECT_EQ(NULL, statisticsWidget(STAT_LIST));
}

TEST_F(StatWinTest, EmptyListShowsZerosAndButtonsDoNothing)
{
  uikitIdleSteps({[&] {
    EXPECT_EQ("0", field(STAT_OBJECTS));
    EXPECT_EQ("", std::string(statisticsWidget(STAT_INFO)->textBlock.label));
    // With no object chosen neither click may open a dialog, or the Ok below would go to that
    // dialog instead of the statistics window.
    uikitClickObj(statisticsWidget(STAT_NAME));
    uikitClickObj(statisticsWidget(STAT_CSG));
    harnessDrain();
    stddlgClickButton("Ok");
  }});
  statisticsWindow(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(StatWinTest, RenameTheSecondObjectAndShowItsTree)
{
  add("second", meshkitTetra());
  modObjDef *first = add("first", meshkitCube());
  csg3dPushMesh(CSG3D_MESH, 0, first);
  std::string before, after, listed, treeTitle;
  uikitIdleSteps({[&] {
                    before = statisticsWidget(STAT_INFO)->textBlock.label;
                    graphObjDef *l = statisticsWidget(STAT_LIST);
                    // The middle of the second row: 3 pixels of top margin, one whole row, then
                    // half a row.
                    harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + lineHeight + lineHeight / 2);
                    harnessDrain();
                    EXPECT_NE(before, std::string(statisticsWidget(STAT_INFO)->textBlock.label));
                    // This opens the rename dialog, which the next step finds on top.
                    uikitClickObj(statisticsWidget(STAT_NAME));
                  },
                  [&] {
                    int key = stddlgTop()->windowKey;
                    // One backspace for each of the six letters of "second".
                    for (int i = 0; i < 6; i++)
                      harnessKey(key, ZVK_BACK);
                    harnessType(key, "renamed");
                    stddlgClickButton("Ok");
                  },
                  [&] {
                    listed = statisticsWidget(STAT_LIST)->selectList.items[1];
                    // Back to the first object: its details are as before.
                    graphObjDef *l = statisticsWidget(STAT_LIST);
                    harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + lineHeight / 2);
                    harnessDrain();
                    after = statisticsWidget(STAT_INFO)->textBlock.label;
                    uikitClickObj(statisticsWidget(STAT_CSG));
                  },
                  [&] {
                    treeTitle = headlessWindowTitle(stddlgTop()->windowKey);
                    stddlgClickButton("Close");
                  },
                  [] { stddlgClickButton("Ok"); }});
  statisticsWindow(modDoc.objects);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("renamed", listed);
  // The new name must reach the object itself, not just the list's text.
  EXPECT_STREQ("renamed", ((modObjDef *)modDoc.objects->next->item)->def.name);
  EXPECT_EQ(before, after);
  EXPECT_EQ("Tree Draw", treeTitle);
}
