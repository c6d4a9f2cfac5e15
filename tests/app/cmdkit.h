// Shared by the menu command tests: a fixture with a dialog kept open under
// the modal dialogs the commands show and the action log written into a
// fresh folder, and idle steps that answer those dialogs.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "appkit.h"
#include "headless.h"
#include "meshkit.h"
#include "modobj.h"
#include "undo.h"
#include "viewkit.h"

class cmdTest : public appTest {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    appTest::SetUp();
    uikitOpen(&dlg, "main", 320, 240);
    ASSERT_TRUE(testEnterTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name(), &dir, &oldCwd));
    logOpen();
  }
  void TearDown() override
  {
    logReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    undoClear();
    appTest::TearDown();
  }
  // The log's lines, read now (the log is in the current folder).
  std::vector<std::string> logLines() { return viewkitLogLines(); }
  bool logHas(const std::string &line)
  {
    for (const std::string &l : logLines())
      if (l == line)
        return true;
    return false;
  }
};

// A unit cube object of that name in the document.
inline modObjDef *cmdkitAddCube(const char *name) { return modObjNew(&modDoc, CSG3D_MESH, name, meshkitCube()); }

// A warning seen on top: its window title and text.
struct cmdkitMessageDef {
  std::string title, text;
};

// Idle step: keeps the top dialog's title and text in *seen when asked,
// then clicks the button.
inline std::function<void()> cmdkitAnswer(const char *button, cmdkitMessageDef *seen = NULL)
{
  return [button, seen] {
    if (seen) {
      dialogDef *top = stddlgTop();
      const char *title = top ? headlessWindowTitle(top->windowKey) : NULL;
      graphObjDef *text = top ? stddlgNth(top, GO_TEXT_BLOCK, 0) : NULL;
      seen->title = title ? title : "";
      seen->text = text && text->textBlock.label ? text->textBlock.label : "";
    }
    stddlgClickButton(button);
  };
}

// Idle step: keeps the top dialog's title and text, then clicks "Ok".
inline std::function<void()> cmdkitAnswerWarning(cmdkitMessageDef *seen) { return cmdkitAnswer("Ok", seen); }

// Idle step: the top dialog's first input gets answer (its text before in
// *initial when asked), then "Ok".
inline std::function<void()> cmdkitAnswerInput(const std::string &answer, std::string *initial = NULL)
{
  return [answer, initial] {
    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
    if (!in) {
      ADD_FAILURE() << "no input on the top dialog";
      return;
    }
    if (initial)
      *initial = in->input.text;
    snprintf(in->input.text, sizeof in->input.text, "%s", answer.c_str());
    stddlgClickButton("Ok");
  };
}
