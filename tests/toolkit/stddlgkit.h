// Shared by the standard dialog tests: a main dialog kept open under the
// dialog being tested (closing the last dialog would end the program), the
// widgets of the dialog on top found by type and label, and golden images
// kept in tests/data/stddlg/.
#pragma once

#include <string.h>

#include <string>

#include "celltab.h"
#include "colordlg.h"
#include "filesel.h"
#include "inputdlg.h"
#include "msgdlg.h"
#include "multisel.h"
#include "progdlg.h"
#include "testkit.h"
#include "tipdlg.h"
#include "uikit.h"

// The dialog on top of the open-dialog list; NULL when none is open.
inline dialogDef *stddlgTop()
{
  listDef *open = dialogOpenList();
  return open ? (dialogDef *)open->item : NULL;
}

// The window key of the dialog on top.
inline int stddlgTopKey() { return stddlgTop()->windowKey; }

inline const char *stddlgLabelOf(const graphObjDef *w)
{
  switch (w->type) {
  case GO_BUTTON:
  case GO_TOGGLE: return w->button.label;
  case GO_RADIO: return w->radio.label;
  case GO_PROMPT: return w->prompt.label;
  case GO_TEXT_BLOCK: return w->textBlock.label;
  default: return NULL;
  }
}

// The n-th widget of a type in the order it was added (objs is newest first).
inline graphObjDef *stddlgNth(dialogDef *dlg, int type, int n)
{
  int count = listCount(dlg->objs), seen = 0;
  for (int i = count - 1; i >= 0; i--) {
    graphObjDef *w = (graphObjDef *)listNth(&dlg->objs, i);
    if (w->type == type && seen++ == n)
      return w;
  }
  return NULL;
}

// The widget of a type whose label is `label`.
inline graphObjDef *stddlgFind(dialogDef *dlg, int type, const char *label)
{
  for (listDef *n = dlg->objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    const char *l = stddlgLabelOf(w);
    if (w->type == type && l && strcmp(l, label) == 0)
      return w;
  }
  return NULL;
}

// A click on the push button labelled `label` of the top dialog (fails the
// test when there is none).
inline void stddlgClickButton(const char *label)
{
  dialogDef *top = stddlgTop();
  graphObjDef *b = top ? stddlgFind(top, GO_BUTTON, label) : NULL;
  if (!b) {
    ADD_FAILURE() << "no button " << label << " on the top dialog";
    return;
  }
  uikitClickObj(b);
}

// The first text block of the top dialog (a message's text); "" when none.
inline std::string stddlgText()
{
  dialogDef *top = stddlgTop();
  graphObjDef *t = top ? stddlgNth(top, GO_TEXT_BLOCK, 0) : NULL;
  return t && t->textBlock.label ? t->textBlock.label : "";
}

// 1 while a dialog with an "Ok" button is on top (an input dialog asking).
inline bool stddlgAsking()
{
  dialogDef *top = stddlgTop();
  return top && stddlgFind(top, GO_BUTTON, "Ok");
}

// The next input dialog answers text (after checking that it offers
// `offered`, when given).
inline void stddlgAnswerNext(const char *text, const char *offered = NULL)
{
  static std::string t, o;
  t = text;
  o = offered ? offered : "";
  uikitIdleSteps({[] {
    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
    ASSERT_TRUE(in);
    if (!o.empty()) {
      EXPECT_STREQ(o.c_str(), in->input.text);
    }
    snprintf(in->input.text, GO_INPUT_CHARS, "%s", t.c_str());
    stddlgClickButton("Ok");
  }});
}

// Types path into the name field of the file selector on top and chooses it.
inline void stddlgChooseFile(const std::string &path)
{
  dialogDef *top = stddlgTop();
  graphObjDef *name = top ? stddlgNth(top, GO_INPUT, 0) : NULL;
  if (!name) {
    ADD_FAILURE() << "no file selector on top";
    return;
  }
  snprintf(name->input.text, GO_INPUT_CHARS, "%s", path.c_str());
  stddlgClickButton("Ok");
}

// The window's pixels in (x, y, w, h) (w or h <= 0: the whole client area)
// against tests/data/stddlg/<name>; on a mismatch the actual image goes to
// the test output folder as stddlg-<name>.
inline bool stddlgExpectGolden(int key, const char *name, int x = 0, int y = 0, int w = 0, int h = 0)
{
  return uikitExpectGolden(key, name, x, y, w, h, "stddlg");
}

// Toolkit fixture with a main dialog open for the whole test.
class stddlgTest : public uiTest {
 protected:
  int mainKey = 0;
  void SetUp() override
  {
    uiTest::SetUp();
    mainKey = uikitOpen(&dlg, "main", 320, 240);
  }
  void TearDown() override
  {
    // A failed test may leave a standard dialog open: uiTest's reset frees it.
    uiTest::TearDown();
  }
};
