// The note dialog: the edited text after "Ok", a copy of the given text
// after "Cancel" or the close box, the inactive editor, and its layout when
// the window is resized.
#include <string.h>

#include <string>

#include "note.h"
#include "textedit.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

// The note's widgets, newest first: "Cancel", "Ok", the editor.
dialogDef *noteDlg() { return dialogOpenList() ? (dialogDef *)dialogOpenList()->item : NULL; }
graphObjDef *noteObj(int n)
{
  listDef *l = noteDlg()->objs;
  for (int i = 0; i < n && l; i++)
    l = l->next;
  return l ? (graphObjDef *)l->item : NULL;
}
graphObjDef *cancelButton() { return noteObj(0); }
graphObjDef *okButton() { return noteObj(1); }
graphObjDef *noteEditor() { return noteObj(2); }

class noteTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    // A window under the note, so closing the note does not end the program.
    uikitOpen(&dlg, "main", 100, 100);
  }
  void TearDown() override
  {
    noteDialogReset();
    EXPECT_EQ(harnessExitCount(), 0);
    uiTest::TearDown();
  }
};

// A click on column c of the editor's first row.
void clickText(int c)
{
  graphObjDef *e = noteEditor();
  harnessClick(*e->window, e->left + 6 + 7 * c + 2, e->top + 12);
}

TEST_F(noteTest, okReturnsTheEditedText)
{
  std::string title;
  uikitIdleSteps({
      [&] {
        title = headlessWindowTitle(noteDlg()->windowKey);
        harnessType(0, "zz");  // the editor waits for a click first
      },
      [] { clickText(3); },
      [] { harnessType(0, "!"); },
      [] { uikitClickObj(okButton()); },
  });
  char *r = noteDialog("Edit Obj POV command", "abc\ndef");
  EXPECT_EQ(title, "Edit Obj POV command");
  EXPECT_STREQ(r, "abc!\ndef");
  memFree(r);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
}

TEST_F(noteTest, cancelAndCloseReturnACopyOfTheText)
{
  const char *given = "camera text";
  for (int close = 0; close < 2; close++) {
    uikitIdleSteps({
        [] { clickText(0); },
        [] { harnessType(0, "changed "); },
        [close] {
          if (close)
            harnessUserClose(noteDlg()->windowKey);
          else
            uikitClickObj(cancelButton());
        },
    });
    char *r = noteDialog("Edit Camera POV command", given);
    EXPECT_STREQ(r, given);
    EXPECT_NE(r, given);
    memFree(r);
  }
  // Without a text: NULL when cancelled, the edit when accepted.
  uikitIdleSteps({[] { uikitClickObj(cancelButton()); }});
  EXPECT_EQ(noteDialog("Edit Scene POV command", NULL), nullptr);
  uikitIdleSteps({[] { clickText(0); }, [] { harnessType(0, "new"); }, [] { uikitClickObj(okButton()); }});
  char *r = noteDialog("Edit Scene POV command", NULL);
  EXPECT_STREQ(r, "new");
  memFree(r);
}

TEST_F(noteTest, resizingKeepsTheMarginsAndButtonRow)
{
  int layout[6] = {0};
  char *inner = NULL;
  uikitIdleSteps({
      [&] {
        inner = noteDialog("again", "while open");  // not entered twice
        harnessUserResize(noteDlg()->windowKey, 500, 300);
      },
      [&] {
        graphObjDef *e = noteEditor();
        layout[0] = e->left, layout[1] = e->top, layout[2] = e->width, layout[3] = e->height;
        layout[4] = okButton()->top, layout[5] = cancelButton()->left;
      },
      [] { uikitClickObj(cancelButton()); },
  });
  char *r = noteDialog("Edit Light POV command", "light");
  EXPECT_STREQ(inner, "while open");
  memFree(inner);
  int want[6] = {5, 5, 490, 265, 275, 90};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(layout[i], want[i]) << i;
  EXPECT_STREQ(r, "light");
  memFree(r);
}

}  // namespace
