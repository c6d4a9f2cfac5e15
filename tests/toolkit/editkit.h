// Shared by the text editor tests: an editor at (10, 10) in an open dialog
// whose hooks record what they get, and helpers that read its state.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "textedint.h"
#include "textedit.h"
#include "uikit.h"

// What the editor's hooks received.
struct editHooksDef {
  int otherKeys[64];
  int otherCount;
  int afterCount;
};
inline editHooksDef editHooks;
inline void editRecordOther(graphObjDef *, int key)
{
  if (editHooks.otherCount < 64)
    editHooks.otherKeys[editHooks.otherCount] = key;
  editHooks.otherCount++;
}
inline int editCountAfter(graphObjDef *) { return ++editHooks.afterCount, 1; }

class editorTest : public uiTest {
 protected:
  textEditDef *ed = NULL;
  int key = 0;
  void SetUp() override
  {
    uiTest::SetUp();
    memset(&editHooks, 0, sizeof editHooks);
  }
  void TearDown() override
  {
    dialogFreeObjs(&dlg);
    textEditFree(ed);
    EXPECT_EQ(harnessExitCount(), 0);
    uiTest::TearDown();
  }
  // A new editor in the dialog, in place of the one before (closing the last
  // dialog would end the program); width x height at (10, 10).
  void open(const char *text, int width = 200, int height = 100)
  {
    if (ed) {
      dialogRemoveObj(&dlg, ed);
      textEditFree(ed);
    }
    graphObjDef h = uikitWidget(GO_TEXT_EDIT, 10, 10, width, height);
    ed = textEditNew(&h, text);
    ASSERT_NE(ed, nullptr);
    ed->textEdit.otherKeyHook = editRecordOther;
    ed->textEdit.afterKeyHook = editCountAfter;
    dialogAddObj(&dlg, ed);
    if (!key)
      key = uikitOpen(&dlg, "edit", 320, 140);
    dialogRedraw(key, 1);
    dialogSetFocus(&dlg, ed);
  }
  goTextEditDef *te() { return &ed->textEdit; }
  std::string text() { return te()->text; }
  int caret() { return textEditOffset(ed, te()->cursorCol, te()->cursorLine); }
  void caretIs(int col, int line)
  {
    EXPECT_EQ(te()->cursorCol, col);
    EXPECT_EQ(te()->cursorLine, line);
  }
  void caretTo(int offset) { textEditPlace(ed, offset, -1, &te()->cursorCol, &te()->cursorLine); }
  void select(int s, int e)
  {
    textEditPlace(ed, s, -1, &te()->selStartCol, &te()->selStartLine);
    textEditPlace(ed, e, -1, &te()->selEndCol, &te()->selEndLine);
  }
  // The selected text, "<none>" without a selection.
  std::string selected()
  {
    int len;
    char *s = textEditGetSelection(ed, &len);
    return s ? std::string(s, (size_t)len) : std::string("<none>");
  }
  std::vector<uint32_t> pixels() { return uikitGrab(key, ed->left, ed->top, ed->width + 1, ed->height + 1); }
  // What is on the screen equals a fresh full redraw.
  bool pixelsFresh()
  {
    std::vector<uint32_t> before = pixels();
    textEditDraw(ed);
    return before == pixels();
  }
};
