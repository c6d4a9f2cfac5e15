// The shell's side of the views: colours from the rc table, and the shell's
// services the views reach once the hooks are installed.
#include <gtest/gtest.h>

#include "appkit.h"
#include "tables.h"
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
}

}  // namespace
