// Memory running out while a dialog is built: a dialog missing a widget
// (its only button, perhaps) could never be closed, so it refuses to open.
#include <gtest/gtest.h>
#include <string.h>

#include "msgdlg.h"
#include "stddlgkit.h"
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

namespace {

class oomDialogs : public stddlgTest {};

// Opening and closing a dialog, and the modal message box answered with its
// button, with each allocation failing in turn: either it works or it fails
// as documented (no window, -1), never leaving a block alive or a loop
// waiting for a button that is not there.
TEST_F(oomDialogs, OpeningAndTheMessageBoxFailCleanly)
{
  graphObjDef ok = uikitWidget(GO_BUTTON, 5, 5, 50, 22);
  ok.button.label = "Ok";
  testOomCases({
      {"dialog open and close",
       [&] {
         dialogDef d;
         memset(&d, 0, sizeof d);
         int key = dialogAddObj(&d, &ok) ? dialogOpen(&d, 2, 1, "Dialog", 120, 80) : 0;
         if (key)
           dialogClose(key);
         dialogFreeObjs(&d);
         return key != 0;
       }},
      {"message box",
       [&] {
         int clicked = 0;
         uikitIdleSteps({[&] {
           testWithoutFailures([&] {
             dialogDef *top = stddlgTop();
             graphObjDef *b = top && top != &dlg ? stddlgFind(top, GO_BUTTON, "Ok") : NULL;
             if (b) {
               uikitClickObj(b);
               clicked = 1;
             }
           });
         }});
         int r = warningDialog("Note", "Something happened.", "Ok", NULL, NULL);
         EXPECT_TRUE(r == 1 || r == -1) << r;
         EXPECT_EQ(r == 1, clicked == 1);
         uikitIdleSteps({});
         return r == 1;
       }},
  });
}

}  // namespace
