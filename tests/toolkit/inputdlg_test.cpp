// The input dialogs: inputDialog's layout (input and button below the
// prompt's lines by lineHeight, 300-pixel minimum width, widened by long
// texts), keys reaching the input from anywhere, Enter and "Ok", the text
// cut to its buffer, the help browser's search asking through it; and
// multiInputDialog's layout, Tab cycling, Enter doing nothing and the fields
// written back.
#include <string.h>

#include <string>
#include <vector>

#include "helpbrow.h"
#include "inputdlg.h"
#include "label.h"
#include "stddlgkit.h"

namespace {

class inputDialogs : public stddlgTest {};


struct inLayoutDef {
  int width, height, promptBottom, inputTop, okTop;
};

inLayoutDef inLayoutOfTop()
{
  dialogDef *top = stddlgTop();
  windowDef *win = windowDefOf(top->windowKey);
  graphObjDef *prompt = stddlgNth(top, GO_TEXT_BLOCK, 0);
  graphObjDef *in = stddlgNth(top, GO_INPUT, 0);
  graphObjDef *ok = stddlgFind(top, GO_BUTTON, "Ok");
  EXPECT_EQ(in->left, 10);
  EXPECT_EQ(in->width, 280);
  EXPECT_EQ(in->height, textLineHeight());
  EXPECT_EQ(in->resize, (uint32_t)GO_RESIZE_WIDTH);
  EXPECT_EQ(ok->left, 125);
  EXPECT_EQ(ok->width, 50);
  EXPECT_EQ(ok->height, 20);
  EXPECT_EQ(top->focusObj, in);
  return {win->width, win->height, prompt->top + textBlockLineCount(prompt) * lineHeight, in->top, ok->top};
}

TEST_F(inputDialogs, inputLaysOutBelowThePromptLines)
{
  std::string sixty(60, 'x'), words;
  for (int i = 0; i < 12; i++)
    words += "wordy words ";
  words.pop_back();  // 143 characters: two lines of 71 at 500 pixels
  struct {
    const char *prompt, *initial;
    inLayoutDef want;
  } cases[] = {
      // Two lines of 18 pixels: the input at 10 + 36 + 10.
      {"Name of the object:\nsecond line", "", {300, 116, 46, 56, 86}},
      {NULL, "", {300, 80, 10, 20, 50}},
      // The initial text widens the dialog to its length.
      {"Short", sixty.c_str(), {440, 98, 28, 38, 68}},
      // Wrapped lines of at most 71 characters (497 pixels).
      {words.c_str(), "", {71 * 7 + 20, 116, 46, 56, 86}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.prompt ? c.prompt : "(null)");
    inLayoutDef got = {};
    uikitIdleSteps({[&] {
      got = inLayoutOfTop();
      stddlgClickButton("Ok");
    }});
    EXPECT_STREQ(inputDialog("Name", c.prompt, c.initial), c.initial);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.promptBottom, c.want.promptBottom);
    EXPECT_EQ(got.inputTop, c.want.inputTop);
    EXPECT_EQ(got.okTop, c.want.okTop);
    // The last prompt line ends above the input.
    EXPECT_LE(got.promptBottom + 10, got.inputTop);
  }
}

TEST_F(inputDialogs, inputTakesEveryKeyAndEndsOnEnterOrOk)
{
  // Enter returns what was typed.
  uikitIdleSteps({[] {
    harnessType(stddlgTopKey(), "cube1");
    uikitPress(stddlgTopKey(), ZVK_RETURN);
  }});
  EXPECT_STREQ(inputDialog("Name", "Object name:", ""), "cube1");

  // Keys reach the input while no widget has the focus; "Ok" ends it.
  char *again = NULL;
  int windows = 0;
  uikitIdleSteps({
      [&] {
        stddlgTop()->focusObj = NULL;
        uikitPress(stddlgTopKey(), ZVK_BACK);
        harnessType(stddlgTopKey(), "Z");
      },
      [&] {
        windows = windowCount();
        again = inputDialog("Again", NULL, "x");
        EXPECT_EQ(windowCount(), windows);
        stddlgClickButton("Ok");
      },
  });
  char *got = inputDialog("Name", "Object name:", "abc");
  EXPECT_STREQ(got, "abZ");
  EXPECT_STREQ(again, "");
  EXPECT_EQ(stddlgTop(), &dlg);
  EXPECT_EQ(modalNestingCount(), 0);
}

TEST_F(inputDialogs, inputCutsALongInitialTextToItsBuffer)
{
  std::string initial(3000, 'a');
  uikitIdleSteps({[] {
    harnessType(stddlgTopKey(), "b");  // refused: the buffer is full
    uikitPress(stddlgTopKey(), ZVK_RETURN);
  }});
  char *got = inputDialog("Long", "Text:", initial.c_str());
  EXPECT_EQ(strlen(got), (size_t)GO_INPUT_CHARS - 1);
  EXPECT_EQ(std::string(got), std::string(GO_INPUT_CHARS - 1, 'a'));
}

TEST_F(inputDialogs, helpSearchAsksThroughTheInputDialog)
{
  helpReset();
  std::string title, prompt;
  uikitIdleSteps({[&] {
    prompt = stddlgNth(stddlgTop(), GO_TEXT_BLOCK, 0)->textBlock.label;
    uikitPress(stddlgTopKey(), ZVK_RETURN);  // nothing to search for
  }});
  EXPECT_EQ(helpSearch(NULL), 1);
  EXPECT_EQ(prompt, "Search for:");
}

TEST_F(inputDialogs, multiInputTabsThroughTheFieldsAndWritesThemBack)
{
  inputFieldDef fields[3];
  const char *labels[3] = {"x :", "y :", "z :"};
  for (int i = 0; i < 3; i++) {
    fields[i].label = labels[i];
    snprintf(fields[i].text, sizeof fields[i].text, "%d", i + 1);
  }
  std::vector<int> focus;
  auto focused = [&] {
    dialogDef *top = stddlgTop();
    for (int i = 0; i < 3; i++)
      if (top->focusObj == stddlgNth(top, GO_INPUT, i))
        return i;
    return -1;
  };
  int width = 0, height = 0;
  uikitIdleSteps({
      [&] {
        dialogDef *top = stddlgTop();
        windowDef *win = windowDefOf(top->windowKey);
        width = win->width;
        height = win->height;
        // Labels 21 pixels wide: inputs from 41, 30 pixels apart, 10 short
        // of the window's right edge.
        for (int i = 0; i < 3; i++) {
          graphObjDef *p = stddlgNth(top, GO_PROMPT, i), *in = stddlgNth(top, GO_INPUT, i);
          EXPECT_EQ(p->left, 10);
          EXPECT_EQ(p->top, 10 + 30 * i);
          EXPECT_EQ(in->left, 41);
          EXPECT_EQ(in->top, 7 + 30 * i);
          EXPECT_EQ(in->width, 249);
          EXPECT_EQ(in->height, textLineHeight());
        }
        graphObjDef *ok = stddlgFind(top, GO_BUTTON, "Ok");
        EXPECT_EQ(ok->left, 125);
        EXPECT_EQ(ok->top, 107);
        focus.push_back(focused());
        harnessType(stddlgTopKey(), "9");  // cursor at the start: "91", then after the 9
        uikitPress(stddlgTopKey(), ZVK_TAB);
      },
      [&] {
        focus.push_back(focused());
        uikitPress(stddlgTopKey(), ZVK_END);
        harnessType(stddlgTopKey(), "5");  // "25"
        uikitPress(stddlgTopKey(), ZVK_TAB);
      },
      [&] {
        focus.push_back(focused());
        uikitPress(stddlgTopKey(), ZVK_TAB);  // from the last to the first
      },
      [&] {
        focus.push_back(focused());
        harnessType(stddlgTopKey(), "-");
        uikitPress(stddlgTopKey(), ZVK_RETURN);  // does nothing
      },
      [&] {
        focus.push_back(focused());
        stddlgClickButton("Ok");
      },
  });
  multiInputDialog("Vertex Position", 3, fields);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 57 + 30 * 3);
  EXPECT_EQ(focus, (std::vector<int>{0, 1, 2, 0, 0}));
  EXPECT_STREQ(fields[0].text, "9-1");  // the first field kept its cursor
  EXPECT_STREQ(fields[1].text, "25");
  EXPECT_STREQ(fields[2].text, "3");
  EXPECT_EQ(stddlgTop(), &dlg);
}

TEST_F(inputDialogs, multiInputKeepsWideLabelsClearOfTheirInputs)
{
  inputFieldDef fields[2] = {};
  fields[0].label = "A label forty characters wide, exactly!!";
  fields[1].label = "b";
  int width = 0;
  graphObjDef first = {};
  uikitIdleSteps({[&] {
    width = windowDefOf(stddlgTopKey())->width;
    first = *stddlgNth(stddlgTop(), GO_INPUT, 0);
    stddlgClickButton("Ok");
  }});
  multiInputDialog("Wide", 2, fields);
  EXPECT_EQ(width, 280 + 20 + 70 + 10);
  EXPECT_EQ(first.left, 300);
  EXPECT_EQ(first.width, 70);

  // Nothing to ask: nothing shown.
  int windows = windowCount();
  multiInputDialog("None", 0, fields);
  multiInputDialog("None", 1, NULL);
  EXPECT_EQ(windowCount(), windows);
}

TEST_F(inputDialogs, golden)
{
  uikitIdleSteps({[] {
    stddlgExpectGolden(stddlgTopKey(), "input.ppm");
    uikitPress(stddlgTopKey(), ZVK_RETURN);
  }});
  EXPECT_STREQ(inputDialog("Rename", "New name of the object:\n(letters and digits)", "Cube01"), "Cube01");

  inputFieldDef fields[3] = {{"x :", "0.5"}, {"y :", "-2"}, {"z :", "10"}};
  uikitIdleSteps({[] {
    stddlgExpectGolden(stddlgTopKey(), "multiinput.ppm");
    stddlgClickButton("Ok");
  }});
  multiInputDialog("Vertex Position", 3, fields);
}

}  // namespace
