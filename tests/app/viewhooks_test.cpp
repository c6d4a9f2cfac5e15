// The shell's side of the views: colours from the rc table, and the view
// widgets drawing through the view module once the hooks are installed.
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

TEST_F(ViewHooksTest, InstalledHooksLeadToTheViewModule)
{
  shellInstallViewHooks();
  EXPECT_EQ(appHooks.viewPaint, viewDraw);
  EXPECT_EQ(appHooks.viewEvent, viewEvent);
  EXPECT_NE(viewHooks.refreshAll, nullptr);
  EXPECT_NE(viewHooks.setCursor, nullptr);
}

}  // namespace
