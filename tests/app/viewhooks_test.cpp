// The shell's side of the views: colours from the rc table, and the shell's
// services the views reach once the hooks are installed.
#include <gtest/gtest.h>

#include "appkit.h"
#include "meshkit.h"
#include "modobj.h"
#include "tables.h"
#include "undo.h"
#include "view.h"

namespace {

class ViewHooksTest : public appTest {
 protected:
  void TearDown() override
  {
    viewReset();
    appTest::TearDown();
  }
};

TEST_F(ViewHooksTest, ColoursFromTheRcTable)
{
  rcSetAppTable(rcNew(16));
  rcAddEntry(rcAppTable(), rcEntryNew("gridColor", "0x00FF00"));
  rcAddEntry(rcAppTable(), rcEntryNew("wireBackColor", "not a colour"));
  rcAddEntry(rcAppTable(), rcEntryNew("selectedColor", " 0x0000FF"));
  shellReadViewColors();
  EXPECT_EQ(viewColors.gridColor, colorIndexFromRgb(0x00FF00));
  EXPECT_EQ(viewColors.wireBackColor, viewDefaultColors.wireBackColor);
  EXPECT_EQ(viewColors.selectedColor, colorIndexFromRgb(0x0000FF));
  EXPECT_EQ(viewColors.unselectedColor, viewDefaultColors.unselectedColor);
}

TEST_F(ViewHooksTest, InstalledHooksLeadToTheShell)
{
  shellInstallViewHooks();
  EXPECT_NE(viewHooks.refreshAll, nullptr);
  EXPECT_NE(viewHooks.setCursor, nullptr);
  // A view record's info text reaches the main window's info area.
  buildMenus();
  viewDef *v = viewOf(&mainWidgets.views[2]);
  ASSERT_TRUE(v && v->infoText);
  v->infoText(0, "x: 2.5");
  EXPECT_STREQ("x: 2.5", getInfoText());

  // The editing tools' services: the pick box at least 1, an undo step of
  // the selected object, the toolbox column of the tool id.
  startSettings.selBoxSize = 0;
  EXPECT_EQ(1, viewHooks.selBoxSize());
  startSettings.selBoxSize = 5;
  EXPECT_EQ(5, viewHooks.selBoxSize());
  ASSERT_TRUE(modObjNew(&modDoc, CSG3D_MESH, "Cube", meshkitCube()));
  EXPECT_EQ(1, viewHooks.undoRecord(UNDO_CHANGED, "Move objects", TOOL_OBJ_MOVE));
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("Move objects", modDoc.undoRing[modDoc.undoStart].message);
  modDoc.toolId = TOOL_VIEW_ZOOM;
  viewHooks.rebuildToolboxes();
  EXPECT_EQ(1, mainWidgets.modeSelector.toolBar.count);  // the view indicator
  EXPECT_NE(nullptr, viewHooks.refreshViews);
  EXPECT_NE(nullptr, viewHooks.oneView);
  undoClear();
}

}  // namespace
