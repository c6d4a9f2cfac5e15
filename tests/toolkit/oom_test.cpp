// Memory running out while a dialog is built: a dialog missing a widget
// (its only button, perhaps) could never be closed, so it refuses to open.
#include <gtest/gtest.h>
#include <string.h>

#include "testkit.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

TEST_F(uiTest, ADialogMissingAWidgetDoesNotOpen)
{
  dialogDef d;
  memset(&d, 0, sizeof d);
  graphObjDef ok = uikitWidget(GO_BUTTON, 5, 5, 50, 22);
  ok.button.label = "Ok";
  for (int n = 1; n <= 3; n++) {
    memFailNth(n);
    int added = dialogAddObj(&d, &ok);
    int reached = !memFailPending();
    memFailNth(0);
    if (!reached) {
      EXPECT_NE(0, added);
      break;
    }
    EXPECT_EQ(0, added) << "allocation " << n;
    EXPECT_EQ(0, dialogOpen(&d, 2, 1, "Dialog", 120, 80)) << "allocation " << n;
    EXPECT_FALSE(d.isOpen);
    dialogFreeObjs(&d);
  }
  int key = dialogOpen(&d, 2, 1, "Dialog", 120, 80);
  EXPECT_NE(0, key) << "a whole dialog opens";
  dialogClose(key);
  dialogFreeObjs(&d);
}

}  // namespace
