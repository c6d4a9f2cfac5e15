// The value structure editor dialog, headless: its geometry by item type,
// its golden images, Ok and Cancel, the change callback, caller widgets;
// and zvmOpenParamsWindow driven from a script.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "draw.h"
#include "modscript.h"
#include "palette.h"
#include "scrctx.h"
#include "testkit.h"
#include "valkit.h"
#include "uikit.h"
#include "valedit.h"
#include "valstruct.h"
#include "vmheap.h"
#include "zvmem.h"
#include "zvmparam.h"
#include "zvscomp.h"
#include "zvstring.h"

namespace {

// Opens the value structure editor without a display and checks its layout, its images and what Ok
// and Cancel leave behind, first through valueStructEdit and then through zvmOpenParamsWindow
// called from a script. Both calls return only once the dialog is closed, so a test queues its
// actions beforehand with uikitIdleSteps: one step looks at or changes the open dialog, the next
// clicks a button. Expected sizes are worked out from the width of the label text, rows of 28
// pixels and fixed margins. In the script tests the fixture loads the script and runs zvmInit,
// which fills the records to be edited.
int textWidth(const char *s)
{
  int w = 0, h = 0;
  stringExtent(s, &w, &h);
  return w;
}

// The open editor's n-th widget of a type, in the order it was added.
graphObjDef *nth(int type, int n) { return stddlgNth(stddlgTop(), type, n); }

class valueEditTest : public uiTest {
 protected:
  // Made by each editor test and freed in TearDown. The script tests leave it NULL, so
  // valueStructFree must accept that.
  valueStructDef *vs = NULL;
  // Noted while the dialog is open, because it no longer exists when edit returns.
  int width = 0, height = 0;
  void SetUp() override
  {
    uiTest::SetUp();
    // A window under the editor, as the program's main window is: closing
    // the last window would end the program.
    uikitOpen(&other, "main", 200, 100);
  }
  void TearDown() override
  {
    valueStructFree(vs);
    uiTest::TearDown();
  }
  // Runs the editor; first the step sees it open (its size noted), then
  // the buttons.
  int edit(std::function<void()> look, const char *button, listDef *extra = NULL, valueChangedFn fn = NULL)
  {
    std::string press = button;
    // Queued before the editor is opened: valueStructEdit does not return until a step has clicked
    // a button.
    uikitIdleSteps({[this, look] {
                      dialogDef *top = stddlgTop();
                      // A failed check leaves only this step. The next one still runs and clicks
                      // the button, so the editor can close.
                      ASSERT_NE(nullptr, top);
                      width = top->openWidth;
                      height = top->openHeight;
                      look();
                    },
                    [press] { stddlgClickButton(press.c_str()); }});
    int r = valueStructEdit("Parameters", vs, extra, fn);
    // A step left over means the dialog closed early or never opened.
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return r;
  }
};

TEST_F(valueEditTest, OneIntItem)
{
  vs = valueStructNew("s");
  valkitAddItem(vs, VALUE_INT, "sides")->intValue = 12;
  int r = edit([] { uikitExpectGolden(stddlgTop()->windowKey, "int_item.ppm", 0, 0, 0, 0, "valedit"); }, "Ok");
  EXPECT_EQ(1, r);
  // The label column is the text's width plus 20, and the field beside it takes 125.
  EXPECT_EQ(textWidth("sides") + 20 + 125, width);
  // A margin of 10, one row of 28, a gap of 10 and the buttons at 25 make 73.
  EXPECT_EQ(10 + 28 + 10 + 25, height);
}

TEST_F(valueEditTest, RowsByTypeAndTheirGeometry)
{
  vs = valueStructNew("every");
  valkitAddItem(vs, VALUE_BOOL, "on")->intValue = 1;
  valueItemDef *c = valkitAddItem(vs, VALUE_CHOICE, "profile");
  c->choices = valkitChoices({"flat", "round", "pointed"});
  c->intValue = 1;
  valkitAddItem(vs, VALUE_FLOAT, "radius")->floatValue = 2.5f;
  valueItemDef *p = valkitAddItem(vs, VALUE_PALETTE, "colours");
  p->palette = paletteNew();
  // The item holds the palette in two forms, so the table is made from the palette to keep them in
  // agreement.
  p->paletteTable = paletteToTable(p->palette);
  valkitAddItem(vs, VALUE_STRING, "label")->stringValue = memStrdup("cog");
  valueItemDef *cb = valkitAddItem(vs, VALUE_COMBO, "style");
  cb->choices = valkitChoices({"a", "b"});
  valkitAddItem(vs, VALUE_COLOR, "tint")->color = 0xFF8000;
  valueItemDef *v = valkitAddItem(vs, VALUE_VECTOR, "axis");
  v->vector.z = 1;
  // The widest name sets the column where the fields start, and the test relies on that being
  // "profile".
  int c0 = textWidth("profile") + 20;
  edit(
      [c0] {
        uikitExpectGolden(stddlgTop()->windowKey, "every_type.ppm", 0, 0, 0, 0, "valedit");
        // The choice takes 84 pixels: the float row starts 84 below it.
        graphObjDef *group = nth(GO_RADIO_GROUP, 0), *radius = nth(GO_FLOAT_SPIN, 0);
        ASSERT_TRUE(group && radius);
        // The bool row starts at 10 and takes 28, so the choice starts at 38 and the float row at
        // 122.
        EXPECT_EQ(38, group->top);
        EXPECT_EQ(84, group->height);
        EXPECT_EQ(38 + 84, radius->top);
        EXPECT_EQ(c0, radius->left);
        // The palette takes two rows: its image, then "Edit..." 28 lower.
        graphObjDef *image = nth(GO_PICTURE, 0), *editButton = stddlgFind(stddlgTop(), GO_BUTTON, "Edit...");
        ASSERT_TRUE(image && editButton);
        // The palette row starts at 150 and its image one pixel lower, at 151. The button is in
        // the next row, at 178.
        EXPECT_EQ(radius->top + 28 + 1, image->top);
        EXPECT_EQ(256, image->width);
        EXPECT_EQ(radius->top + 56, editButton->top);
        // The vector's three fields 28 apart, 20 right of the column.
        graphObjDef *x = nth(GO_FLOAT_SPIN, 1), *z = nth(GO_FLOAT_SPIN, 3);
        // The float spins are counted in the order they were added: 0 is the radius, and 1 to 3
        // are the vector's x, y and z.
        ASSERT_TRUE(x && z);
        EXPECT_EQ(c0 + 20, x->left);
        EXPECT_EQ(56, z->top - x->top);
      },
      "Ok");
  // A palette widens the dialog by 136; rows: 1 + 3 + 1 + 2 + 1 + 1 + 1 + 3.
  EXPECT_EQ(c0 + 125 + 136, width);
  // The 13 rows take 364 pixels, and with the margins and buttons the dialog is 409 high.
  EXPECT_EQ(10 + 13 * 28 + 10 + 25, height);
}

// Global because the change callback is a lambda without captures. The test sets it to 0 before it
// opens the editor.
int changes;

TEST_F(valueEditTest, CancelKeepsTheChangesAndTheCallbackRunsFirst)
{
  vs = valueStructNew("s");
  valkitAddItem(vs, VALUE_INT, "sides")->intValue = 12;
  changes = 0;
  int before = -1;
  // A widget of the caller's at 5, 5, 300 wide and 40 high. It lives on the stack, so the editor
  // may show it but must not free it.
  graphObjDef own = uikitWidget(GO_PROMPT, 5, 5, 300, 40);
  own.prompt.label = "caller's";
  listDef *extra = NULL;
  listAppend(&extra, &own);
  int r = edit(
      [&] {
        // Taken before anything is edited. The 1 expected below is the call the editor makes on
        // its own when it opens.
        before = changes;
        graphObjDef *spin = nth(GO_INT_SPIN, 0);
        ASSERT_NE(nullptr, spin);
        EXPECT_EQ(5 + 40 + 10, spin->top);  // the rows start below the caller's widget
        spin->intSpin.value = 40;
        // Setting the value alone tells the dialog nothing. The callback is what a user's click
        // would run, and it passes the new value on to the item.
        graphObjCall(spin->intSpin.callback, spin);
      },
      "Cancel", extra, [](valueStructDef *) { changes++; });
  EXPECT_EQ(0, r);
  EXPECT_EQ(1, before);
  // One call on opening and one for the edit: Cancel adds none.
  EXPECT_EQ(2, changes);
  // The editor works directly on the caller's structure, so Cancel returns 0 but does not bring
  // back the 12. A caller that wants to undo has to edit a copy.
  EXPECT_EQ(40, vs->items[0].intValue);
  EXPECT_EQ(300 + 5 + 5, width);  // the caller's widget reaches further right
  // The caller's widget is intact and the dialog holds nothing.
  EXPECT_STREQ("caller's", own.prompt.label);
  EXPECT_EQ(GO_PROMPT, own.type);
  EXPECT_EQ(nullptr, valueEditWidgets());
  listFree(&extra);
  // Without a structure the call returns 0 at once. No steps are queued here, so an opened dialog
  // would have nobody to close it.
  EXPECT_EQ(0, valueStructEdit("x", NULL, NULL, NULL));
}

TEST_F(valueEditTest, ALongStringIsShownCutAndKeptWhole)
{
  vs = valueStructNew("s");
  std::string text(3000, 'q');
  valkitAddItem(vs, VALUE_STRING, "label")->stringValue = memStrdup(text.c_str());
  edit(
      [] {
        graphObjDef *input = nth(GO_INPUT, 0);
        ASSERT_NE(nullptr, input);
        // The field holds GO_INPUT_CHARS characters including the closing zero, so one less is
        // shown.
        EXPECT_EQ((size_t)GO_INPUT_CHARS - 1, strlen(input->input.text));
      },
      "Ok");
  // Ok without an edit must not write the shortened text of the field back over the 3000
  // characters.
  EXPECT_EQ(text, vs->items[0].stringValue);
}

// ---- zvmOpenParamsWindow ----

const char script[] = R"(
vardef zvmParam params[3];
vardef int bad[2];
funcdef zvmScriptType zvmGetScriptType(void) { return zvmCommandScript; }
funcdef void zvmInit(void)
{
  params[0].type = zvmParamIntType;
  params[0].name = "sides";
  params[0].intValue = 12;
  params[1].type = zvmParamStringType;
  params[1].name = "label";
  params[1].stringValue = "cog";
  params[2].type = zvmParamBoolType;
}
funcdef int ask(void) { return zvmOpenParamsWindow("Gear", "Choose the gear's size", params[0], 3); }
funcdef int viaRef(zvmParam &p) { return zvmOpenParamsWindow("Gear", "Choose the gear's size", p, 3); }
funcdef int askRef(void) { return viaRef(params[0]); }
funcdef int askPast(void) { return zvmOpenParamsWindow("Gear", "x", params[0], 400); }
funcdef void zvmMain(void) { }
)";

std::vector<std::string> errors;

class openParamsTest : public valueEditTest {
 protected:
  std::string dir, oldCwd;
  modelScriptDef *s = NULL;
  void SetUp() override
  {
    valueEditTest::SetUp();
    errors.clear();
    ASSERT_TRUE(testEnterTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name(), &dir, &oldCwd));
    ASSERT_TRUE(testWriteFile(dir + "/gear.zvs", script));
    modelScriptSetWarn([](const char *, const char *text) { ADD_FAILURE() << text; });
    s = modelScriptLoad((dir + "/gear.zvs").c_str());
    ASSERT_NE(nullptr, s);
    // Can only be set once the script is loaded, since the callback belongs to its context.
    // Run-time errors are collected and not reported as failures, because one test expects them.
    scriptSetErrorCallback(s->context, [](const char *text) { errors.push_back(text); });
    // Fills the records with 12 and "cog", the values the tests compare with.
    modelScriptRunEntry(s, ZVM_ENTRY_INIT);
  }
  void TearDown() override
  {
    // This script was never added to the list, so the test frees it itself. It is still NULL if
    // SetUp stopped early.
    modelScriptFree(s);
    modelScriptReset();
    scriptCompileReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    valueEditTest::TearDown();
  }
  // A pointer into the script's own memory at the first word of record i. Record 2, for example,
  // starts 2 * ZVM_PARAM_WORDS words in.
  int32_t *rec(int i) { return scriptParamsArray(s) + i * ZVM_PARAM_WORDS; }
  int ask(const char *fn, const char *button, std::function<void()> change)
  {
    // Only the pointer to the button's name is captured, so it must stay valid until the step has
    // run. The callers pass literals.
    uikitIdleSteps({change, [button] { stddlgClickButton(button); }});
    scriptCall(s->context, scriptFunctionEntry(s->context, fn));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return scriptResultInt(s->context);
  }
};

// Runs as an idle step while the window is open. It returns void because ASSERT_TRUE leaves the
// function with a plain return.
void editFields()
{
  graphObjDef *spin = nth(GO_INT_SPIN, 0), *input = nth(GO_INPUT, 0), *label = nth(GO_TEXT_BLOCK, 0);
  ASSERT_TRUE(spin && input && label);
  EXPECT_STREQ("Choose the gear's size", label->textBlock.label);
  EXPECT_NE(nullptr, stddlgFind(stddlgTop(), GO_PROMPT, "Unnamed"));
  spin->intSpin.value = 30;
  graphObjCall(spin->intSpin.callback, spin);
  // The text is written into the field's fixed buffer within its size, then the change function is
  // called as typing would do.
  snprintf(input->input.text, sizeof input->input.text, "%s", "a longer label");
  graphObjCall(input->input.changeFn, input);
}

TEST_F(openParamsTest, CancelLeavesTheRecordsAndOkWritesThem)
{
  // Both ways in are cancelled after real edits, so the unchanged records below show that the
  // window works on copies of the values.
  EXPECT_EQ(0, ask("askRef", "Cancel", editFields));
  EXPECT_EQ(0, ask("ask", "Cancel", editFields));
  EXPECT_EQ(12, rec(0)[ZVM_PARAM_INT]);
  // The record holds only a word that refers to the string, so it is looked up through the
  // context. It is read afresh after Ok, when the word may refer to another string.
  EXPECT_STREQ("cog", scriptStringOf(s->context, rec(1)[ZVM_PARAM_STRING])->data);
  EXPECT_EQ(1, ask("ask", "Ok", editFields));
  EXPECT_EQ(30, rec(0)[ZVM_PARAM_INT]);
  EXPECT_STREQ("a longer label", scriptStringOf(s->context, rec(1)[ZVM_PARAM_STRING])->data);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
}

TEST_F(openParamsTest, RecordsOutsideTheDataMemoryAreARunTimeError)
{
  // Called without queued steps: the records are checked before a window opens, so there is
  // nothing to click.
  scriptCall(s->context, scriptFunctionEntry(s->context, "askPast"));
  // The script gets 0, the same result as for Cancel. Only the error callback tells the two apart.
  EXPECT_EQ(0, scriptResultInt(s->context));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(std::string::npos, errors[0].find("Illegal Memory Read")) << errors[0];
}

}  // namespace
