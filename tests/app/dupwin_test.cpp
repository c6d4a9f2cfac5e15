// The duplicate modes as the program wires them: the shell started on the
// staged installation shows the "Duplicate Type" dialog with its icons and
// tips, runs the "Duplicate Objects" window with typed counts, page tabs,
// its capped preview, Ok and Cancel, and ends the circle and rectangle
// modes from their guide toolboxes, with no stand-in hooks.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "dupmodes.h"
#include "dupwin.h"
#include "gizmotool.h"
#include "meshkit.h"
#include "modobj.h"
#include "modprim.h"
#include "preview.h"
#include "toolbox.h"
#include "wingraph.h"

namespace {

dupWindowDef &W = dupWindow;

class DupWiredTest : public shellStartTest {
 protected:
  modObjDef *obj = NULL;
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    obj = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
    ASSERT_TRUE(obj);
  }
  void TearDown() override
  {
    dupWindowReset();
    dupModesReset();
    shellStartTest::TearDown();
  }
  void clickToolbar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(mainDialog.windowKey, x + w / 2, y + h / 2);
    harnessDrain();
  }
};

// ---- steps inside the window (idle steps) ----

// The window point of a widget on a page: pages shift their children below
// the tabs.
void pageCentre(const graphObjDef *w, int *x, int *y)
{
  *x = W.pages.left + w->left + w->width / 2;
  *y = W.pages.top + lineHeight + 7 + w->top + w->height / 2;
}

// Clicks a field of the page shown and types text into it.
void typeInto(graphObjDef *field, const char *text)
{
  int x, y;
  pageCentre(field, &x, &y);
  harnessClick(W.dlg.windowKey, x, y);
  harnessType(W.dlg.windowKey, text);
  harnessDrain();
}

// Clicks the tab of page i (tabs laid out by the last paint).
void clickTab(int i)
{
  int x = W.pages.left + 2;
  for (int k = 0; k < i; k++)
    x += W.pages.pages.pages[k].tabWidth;
  harnessClick(W.dlg.windowKey, x + W.pages.pages.pages[i].tabWidth / 2, W.pages.top + 10);
  harnessDrain();
}

std::string countShown() { return W.count.input.text; }
int previewMeshes() { return W.previewRec ? listCount(W.previewRec->objects) : -1; }

TEST_F(DupWiredTest, TheProgramInstallsTheWindowAndTheGuideToolboxes)
{
  start("dupinstall");
  EXPECT_EQ(duplicateObjectsWindow, dupHooks.duplicateObjectsWindow);
  int count = 0;
  ASSERT_TRUE(toolboxTableOf(TBX_GHOST_ELLIPSE, &count));
  EXPECT_EQ(4, count);
  EXPECT_STREQ("Move, scale, Rotate the Ellipse", toolboxTableOf(TBX_GHOST_ELLIPSE, &count)[0].tip);
  ASSERT_TRUE(toolboxTableOf(TBX_GHOST_RECT, &count));
  EXPECT_STREQ("Move, scale, Rotate the Rectangle", toolboxTableOf(TBX_GHOST_RECT, &count)[0].tip);
  appShutdown();
}

// The dialog as shown with the pointer on the numeric button, then a 3 x 3
// x 3 cube arrangement typed, previewed and made.
TEST_F(DupWiredTest, TypeDialogThenACubeArrangementPreviewedAndMade)
{
  start("dupcube");
  obj->pivot.x = 3, obj->pivot.y = -2, obj->pivot.z = 7;  // off the centre, as a user may set it
  static bool dialogMatched;
  dialogMatched = false;
  uikitIdleSteps({[] {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(&dupTypeWidgets.buttons, 3, &x, &y, &w, &h));
    harnessMouseMove(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
    harnessDrain();
    dialogMatched = uikitExpectGolden(dupTypeDlg.windowKey, "duptype.ppm", 0, 0, 0, 0, "app");
    harnessClick(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
  }});
  ASSERT_EQ(DUP_MODE_WINDOW, chooseDuplicateMode());
  EXPECT_TRUE(dialogMatched);

  static std::string before, after;
  static int meshes;
  uikitIdleSteps({[] {
    EXPECT_EQ(DUP_CUBE, W.pages.pages.current);
    before = countShown();
    for (graphObjDef &f : W.page[DUP_CUBE].count)
      typeInto(&f, "3");
    after = countShown();
    meshes = previewMeshes();
    uikitExpectGolden(W.dlg.windowKey, "dupwindow.ppm", 0, 0, 0, 0, "app");
    uikitClickObj(&W.ok);
  }});
  openDuplicateObjectsWindow();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("", before) << "empty until the first change";
  EXPECT_EQ("27", after);
  EXPECT_EQ(27, meshes);
  // 27 copies before the original; it stays the one selected.
  ASSERT_EQ(28, listCount(modDoc.objects));
  EXPECT_EQ(obj, listNth(&modDoc.objects, 27));
  EXPECT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(obj, selectionFirstObject(&modDoc));
  // The last position, (10, 10, 10), is made last and comes first.
  modObjDef *first = (modObjDef *)modDoc.objects->item;
  EXPECT_NEAR(obj->center.x + 10, first->center.x, 1e-4f);
  EXPECT_NEAR(obj->center.z + 10, first->center.z, 1e-4f);
  modObjDef *lowest = (modObjDef *)listNth(&modDoc.objects, 26);
  EXPECT_NEAR(obj->center.y - 10, lowest->center.y, 1e-4f);
  // Each copy has a name of its own and its pivot moved with it.
  std::set<std::string> names;
  for (listDef *l = modDoc.objects; l; l = l->next)
    names.insert(((modObjDef *)l->item)->def.name);
  EXPECT_EQ(28u, names.size());
  EXPECT_NEAR(obj->pivot.x + 10, first->pivot.x, 1e-4f);
  EXPECT_NEAR(obj->pivot.z + 10, first->pivot.z, 1e-4f);
  EXPECT_NEAR(obj->pivot.y - 10, lowest->pivot.y, 1e-4f);
  EXPECT_FALSE(W.dlg.isOpen);
  EXPECT_FALSE(W.previewRec) << "the preview is freed with the window";
  appShutdown();
}

// Other pages through their tabs; a preview over the cap builds the cap and
// says so; Cancel makes nothing.
TEST_F(DupWiredTest, PagesPreviewCapAndCancel)
{
  start("duppages");
  static std::vector<std::string> shown;
  static std::vector<int> built;
  shown.clear();
  built.clear();
  uikitIdleSteps({[] {
    // Sphere: two poles and four on the equator.
    clickTab(DUP_SPHERE);
    EXPECT_EQ(DUP_SPHERE, W.pages.pages.current);
    typeInto(&W.page[DUP_SPHERE].count[0], "4");
    typeInto(&W.page[DUP_SPHERE].count[1], "3");
    typeInto(&W.page[DUP_SPHERE].count[2], "1");
    shown.push_back(countShown());
    built.push_back(previewMeshes());
    // Circle: the centre and a ring of four.
    clickTab(DUP_CIRCLE);
    typeInto(&W.page[DUP_CIRCLE].count[0], "4");
    typeInto(&W.page[DUP_CIRCLE].count[1], "2");
    shown.push_back(countShown());
    built.push_back(previewMeshes());
    // Cube 20 x 20 x 20: the preview stops at its cap.
    clickTab(DUP_CUBE);
    for (graphObjDef &f : W.page[DUP_CUBE].count)
      typeInto(&f, "20");
    shown.push_back(countShown());
    built.push_back(previewMeshes());
    uikitClickObj(&W.cancel);
  }});
  openDuplicateObjectsWindow();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ((std::vector<std::string>{"6", "5", "over 1000"}), shown);
  EXPECT_EQ((std::vector<int>{6, 5, DUP_PREVIEW_MAX}), built);
  EXPECT_EQ(1, listCount(modDoc.objects));
  appShutdown();
}

// The guide toolboxes as the duplicate command leaves them: the blank entry
// highlights the gizmo entry, Proceed lays the copies, Cancel only leaves.
TEST_F(DupWiredTest, GuideToolboxesProceedAndCancel)
{
  start("dupguides");
  toolGizmoSet(toolGizmoRect());
  modDoc.toolId = TOOL_GHOST_RECT;
  rebuildToolboxes();
  graphObjDef *tbx = getModeToolbox();
  ASSERT_EQ(4, tbx->toolBar.count);
  EXPECT_STREQ("Move, scale, Rotate the Rectangle", tbx->toolBar.buttons[0].tip);
  clickToolbar(tbx, 1);
  EXPECT_EQ(0, tbx->toolBar.current);
  EXPECT_EQ(TOOL_GHOST_RECT, modDoc.toolId);

  uikitIdleSteps({[] {
    dialogDef *top = stddlgTop();
    ASSERT_TRUE(top);
    snprintf(stddlgNth(top, GO_INPUT, 0)->input.text, GO_INPUT_CHARS, "2");
    snprintf(stddlgNth(top, GO_INPUT, 1)->input.text, GO_INPUT_CHARS, "3");
    stddlgClickButton("Ok");
  }});
  clickToolbar(tbx, 2);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(7, listCount(modDoc.objects));
  EXPECT_EQ(TOOL_OBJ_DUP, modDoc.toolId);

  toolGizmoSet(toolGizmoCircle());
  modDoc.toolId = TOOL_GHOST_ELLIPSE;
  rebuildToolboxes();
  EXPECT_STREQ("Move, scale, Rotate the Ellipse", tbx->toolBar.buttons[0].tip);
  stddlgAnswerNext("5", "4");
  clickToolbar(tbx, 2);
  EXPECT_EQ(12, listCount(modDoc.objects));
  modDoc.toolId = TOOL_GHOST_ELLIPSE;
  rebuildToolboxes();
  clickToolbar(tbx, 3);
  EXPECT_EQ(TOOL_OBJ_DUP, modDoc.toolId);
  EXPECT_EQ(12, listCount(modDoc.objects));
  appShutdown();
}

// Every count a duplicate request types, with the same values: below 1
// (nothing, or one position in the window), the limit of objects one request
// may make, one more and the largest int, refused with a warning that names
// the field and the limit, nothing made.
// A range or the jitter past the float range is refused at Ok, naming its
// field; the window stays open and no copy is made.  The preview meanwhile
// places at 0 where a field holds such a number.
TEST_F(DupWiredTest, ValuesPastTheFloatRangeAreRefused)
{
  start("dupvalues");
  const std::string range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  static graphObjDef *field;
  static std::string warning;
  struct {
    graphObjDef *field;
    std::string warning;
  } rows[] = {{&W.page[DUP_CUBE].from[1], "From y: nan" + range},
              {&W.page[DUP_CUBE].to[2], "To z: 1e39" + range},
              {&W.random, "Random: -inf" + range}};
  const char *typed[] = {"nan", "1e39", "-inf"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(rows[i].warning);
    selectionClear(&modDoc);
    listAdd(&modDoc.selection, selectionNew(obj));
    modDoc.selKind = SEL_OBJECTS;
    field = rows[i].field;
    static const char *text;
    text = typed[i];
    warning.clear();
    uikitIdleSteps({[] {
                      snprintf(field->input.text, GO_INPUT_CHARS, "%s", text);
                      uikitClickObj(&W.ok);
                    },
                    [] {
                      warning = stddlgText();
                      stddlgClickButton("Ok");
                    },
                    [] {
                      EXPECT_TRUE(W.dlg.isOpen);
                      uikitClickObj(&W.cancel);
                    }});
    openDuplicateObjectsWindow();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(rows[i].warning, warning);
    EXPECT_EQ(1, listCount(modDoc.objects));
  }
  appShutdown();
}

TEST_F(DupWiredTest, CountsPastTheObjectLimitAreRefused)
{
  start("duplimits");
  enum { CIRCLE, RECT_X, RECT_Y, WINDOW_Z };
  const struct {
    int field;
    const char *name;  // as the warning names it
    int belowOne;      // copies made for 0 and -1
  } fields[] = {{CIRCLE, "Nb objects on the ellipse", 0},
                {RECT_X, "Number of duplicated elements on X", 0},
                {RECT_Y, "Number of duplicated elements on Y", 0},
                {WINDOW_Z, "Times z", 1}};
  const struct {
    const char *typed;
    bool refused;
  } values[] = {{"0", false}, {"-1", false}, {"16384", false}, {"16385", true}, {"2147483647", true}};
  static std::string typed, warning;
  for (const auto &f : fields)
    for (const auto &v : values) {
      SCOPED_TRACE(std::string(f.name) + " " + v.typed);
      typed = v.typed;
      warning.clear();
      auto warned = [] {
        warning = stddlgText();
        stddlgClickButton("Ok");
      };
      selectionClear(&modDoc);
      listAdd(&modDoc.selection, selectionNew(obj));
      modDoc.selKind = SEL_OBJECTS;
      if (f.field == CIRCLE || f.field == RECT_X || f.field == RECT_Y) {
        bool circle = f.field == CIRCLE;
        toolGizmoSet(circle ? toolGizmoCircle() : toolGizmoRect());
        modDoc.toolId = circle ? TOOL_GHOST_ELLIPSE : TOOL_GHOST_RECT;
        rebuildToolboxes();
        int n = f.field == RECT_Y ? 1 : 0;
        uikitIdleSteps({[n] {
                          dialogDef *top = stddlgTop();
                          ASSERT_TRUE(top);
                          snprintf(stddlgNth(top, GO_INPUT, n)->input.text, GO_INPUT_CHARS, "%s", typed.c_str());
                          stddlgClickButton("Ok");
                        },
                        warned});
        clickToolbar(getModeToolbox(), 2);
      } else {
        uikitIdleSteps({[] {
                          snprintf(W.page[DUP_CUBE].count[2].input.text, GO_INPUT_CHARS, "%s", typed.c_str());
                          uikitClickObj(&W.ok);
                        },
                        warned, [] { uikitClickObj(&W.cancel); }});
        openDuplicateObjectsWindow();
      }
      int copies = listCount(modDoc.objects) - 1;
      if (v.refused) {
        EXPECT_EQ(0, uikitIdleStepsLeft());
        EXPECT_EQ(f.name + (": " + typed) + " would make more than 16384 objects, the limit of one request.",
                  warning);
        EXPECT_EQ(0, copies);
      } else {
        EXPECT_EQ("", warning);
        EXPECT_EQ(typed == "16384" ? 16384 : f.belowOne, copies);
      }
      uikitIdleSteps({});
      // Back to the cube alone.
      while (modDoc.objects->item != obj) {
        modObjDef *copy = (modObjDef *)modDoc.objects->item;
        listRemove(&modDoc.objects, copy);
        modObjFree(copy);
      }
    }
  appShutdown();
}

}  // namespace
