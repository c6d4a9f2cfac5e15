// The "Decimation" window driven through injected events: targets typed
// into its field, its two buttons, its progress bar and what it returns.
#include <string.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "decimate.h"
#include "decimkit.h"
#include "decimwin.h"
#include "meshkit.h"
#include "moddoc.h"
#include "obj3d.h"
#include "preview.h"
#include "render3d.h"
#include "testkit.h"
#include "uikit.h"

namespace {

class DecimationWindowTest : public uiTest {
 protected:
  dialogDef mainDlg;
  obj3dDef *mesh = NULL;
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    decimationWindowReset();
    previewReset();
    // A 6 x 6 grid of quads (49 vertices, 24 of them on the border, which
    // stay) seen from the front.
    mesh = meshkitGrid(6, 6);
    obj3dComputeBoundSphere(mesh);
    modDoc.viewCamera.position = point3dDef();
    modDoc.viewCamera.position.x = 3.0f;
    modDoc.viewCamera.position.y = 3.0f;
    modDoc.viewCamera.position.z = 40.0f;
    modDoc.viewCamera.direction = point3dDef();
    modDoc.viewCamera.direction.z = -1.0f;
    memset(&mainDlg, 0, sizeof mainDlg);
    uikitOpen(&mainDlg, "main", 100, 100);
  }
  void TearDown() override
  {
    decimationWindowReset();
    obj3dFree(mesh);
    modDocReset();
    render3dReset();
    uiTest::TearDown();
  }
  int key() { return decimationWindow.dlg.windowKey; }
  void typeTarget(const char *digits) { decimkitTypeTarget(digits); }
  int resultVertices() { return decimationWindow.result->nbVertices; }
};

bool allTriangles(const obj3dDef *m)
{
  for (int i = 0; i < m->nbFaces; i++)
    if (m->faces[i].nbPoints != 3)
      return false;
  return true;
}

TEST_F(DecimationWindowTest, OkWithoutATargetGivesAnEqualCopy)
{
  uikitIdleSteps({[&] {
    EXPECT_STREQ("49", decimationWindow.target.input.text);
    EXPECT_STREQ("36", decimationWindow.outFaces.input.text);
    EXPECT_STREQ("49", decimationWindow.inVertices.input.text);
    EXPECT_STREQ("36", decimationWindow.inFaces.input.text);
    uikitClickObj(&decimationWindow.ok);
  }});
  obj3dDef *got = decimateMeshDialog(mesh);
  ASSERT_NE(mesh, got);
  EXPECT_EQ(49, got->nbVertices);
  EXPECT_EQ(36, got->nbFaces);
  EXPECT_EQ(4, got->faces[0].nbPoints);
  obj3dFree(got);
}

TEST_F(DecimationWindowTest, TargetsContinueOrRestart)
{
  struct {
    const char *typed;
    int vertices;    // the result's count afterwards
    bool triangles;  // every face a triangle
  } steps[] = {
      {"40", 40, true},  // below the input: decimated
      {"30", 30, true},  // below the result: continues from it
      {"35", 35, true},  // above the result, below the input: from the input
      {"49", 49, false}, // the input's own count: an untriangulated copy
      {"60", 49, true},  // above it: a triangulated copy
  };
  std::vector<std::function<void()>> idle;
  for (auto &s : steps)
    idle.push_back([&] {
      SCOPED_TRACE(s.typed);
      typeTarget(s.typed);
      EXPECT_EQ(s.vertices, resultVertices());
      EXPECT_EQ(s.triangles, allTriangles(decimationWindow.result));
      EXPECT_EQ(std::to_string(s.vertices), decimationWindow.target.input.text);
      EXPECT_EQ(std::to_string(decimationWindow.result->nbFaces), decimationWindow.outFaces.input.text);
      EXPECT_EQ(0, decimationWindow.progress.progress.total);
    });
  idle.push_back([&] { uikitClickObj(&decimationWindow.ok); });
  uikitIdleSteps(idle);
  obj3dDef *got = decimateMeshDialog(mesh);
  ASSERT_NE(mesh, got);
  EXPECT_EQ(49, got->nbVertices);
  obj3dFree(got);
  EXPECT_EQ(49, mesh->nbVertices);
}

// The target typed through the window's own key events: while the field has
// the focus it keeps what is typed (the result follows each whole number);
// Enter, or the focus leaving it for Ok, writes back the count reached, and
// Ok gives the result for the typed count.
TEST_F(DecimationWindowTest, TheFieldKeepsWhatIsTypedUntilTheTypingEnds)
{
  struct caseDef {
    const char *name;
    int enter;  // 1: Enter, then Ok; 0: Ok at once
  } cases[] = {{"Enter", 1}, {"Ok", 0}};
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.name);
    static std::vector<std::string> seen;
    static std::string afterEnter;
    seen.clear();
    afterEnter.clear();
    static int enter;
    enter = c.enter;
    uikitIdleSteps({[&] {
                      graphObjDef *t = &decimationWindow.target;
                      uikitClickObj(t);
                      harnessDrain();
                      t->input.cursor = (int32_t)strlen(t->input.text);
                      // Erase "49", then type 30.
                      for (int vkey : {ZVK_BACK, ZVK_BACK})
                        harnessKey(key(), vkey);
                      harnessDrain();
                      seen.push_back(t->input.text);
                      for (const char *digit : {"3", "0"}) {
                        harnessType(key(), digit);
                        harnessDrain();
                        seen.push_back(t->input.text);
                      }
                      if (enter) {
                        harnessKey(key(), ZVK_RETURN);
                        harnessDrain();
                        afterEnter = t->input.text;
                      }
                    },
                    [&] { uikitClickObj(&decimationWindow.ok); }});
    obj3dDef *got = decimateMeshDialog(mesh);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(seen, (std::vector<std::string>{"", "3", "30"}));
    if (c.enter) {
      EXPECT_EQ("30", afterEnter);
    }
    ASSERT_NE(mesh, got);
    EXPECT_EQ(30, got->nbVertices);
    obj3dFree(got);
  }
}

// Erasing "49" passes through "4" (the result follows it); Ok with no whole
// number left in the field ("abc", empty, "-5") is refused with a warning,
// the field keeps its text and the window stays open.
TEST_F(DecimationWindowTest, OkWithNoWholeNumberIsRefused)
{
  for (const char *text : {"abc", "", "-5"}) {
    SCOPED_TRACE(text);
    static const char *typed;
    static std::string warned, kept;
    static int open, passed;
    typed = text;
    warned.clear();
    uikitIdleSteps({[&] {
                      graphObjDef *t = &decimationWindow.target;
                      uikitClickObj(t);
                      harnessDrain();
                      t->input.cursor = (int32_t)strlen(t->input.text);
                      harnessKey(key(), ZVK_BACK);
                      harnessDrain();
                      passed = resultVertices();
                      harnessKey(key(), ZVK_BACK);
                      harnessType(key(), typed);
                      harnessDrain();
                      uikitClickObj(&decimationWindow.ok);
                    },
                    [&] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    },
                    [&] {
                      open = decimationWindow.dlg.isOpen;
                      kept = decimationWindow.target.input.text;
                      uikitClickObj(&decimationWindow.cancel);
                    }});
    EXPECT_EQ(mesh, decimateMeshDialog(mesh));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_LT(passed, 49) << "the result followed the 4";
    EXPECT_EQ("nb Vertices: type a whole number of vertices (0 or more).", warned);
    EXPECT_EQ(1, open);
    EXPECT_EQ(text, kept);
  }
}

TEST_F(DecimationWindowTest, CancelAfterSeveralRunsReturnsTheInput)
{
  obj3dDef *before = obj3dCopy(mesh);
  uikitIdleSteps({[&] { typeTarget("40"); },
                  [&] { typeTarget("30"); },
                  [&] { typeTarget("45"); },
                  [&] { uikitClickObj(&decimationWindow.cancel); }});
  EXPECT_EQ(mesh, decimateMeshDialog(mesh));
  EXPECT_EQ(NULL, decimationWindow.result);
  EXPECT_EQ(before->nbVertices, mesh->nbVertices);
  EXPECT_EQ(before->nbFaces, mesh->nbFaces);
  EXPECT_EQ(0, memcmp(before->vertices, mesh->vertices, sizeof(vertex3dDef) * mesh->nbVertices));
  obj3dFree(before);
  // The close box cancels too.
  uikitIdleSteps({[&] { typeTarget("25"); }, [&] { harnessUserClose(key()); }});
  EXPECT_EQ(mesh, decimateMeshDialog(mesh));
}

TEST_F(DecimationWindowTest, ProgressLabelAndRedrawCount)
{
  decimationProgress(3, 10);
  EXPECT_STREQ("Decimation running  (3 / 10) :", decimationWindow.progress.progress.label);
  EXPECT_EQ(3, decimationWindow.progress.progress.done);
  decimationProgress(12, 10);
  EXPECT_EQ(10, decimationWindow.progress.progress.done);
  // A total of 0: no percentage, an empty bar.
  decimationProgress(0, 0);
  EXPECT_EQ(0, decimationWindow.progress.progress.total);
  decimationWindowReset();

  // A run of many collapses redraws the bar about a hundred times at most.
  obj3dFree(mesh);
  mesh = meshkitGrid(30, 30);
  obj3dComputeBoundSphere(mesh);
  int redraws = -1;
  uikitIdleSteps({[&] {
                    typeTarget("0");
                    redraws = decimationWindow.redraws;
                  },
                  [&] { uikitClickObj(&decimationWindow.cancel); }});
  decimateMeshDialog(mesh);
  EXPECT_GT(redraws, 10);
  EXPECT_LE(redraws, 102);
}

TEST_F(DecimationWindowTest, EventsDuringARunWaitForItsEnd)
{
  // Keys typed and Cancel pressed while a run lasts reach the window through
  // the progress callback: they change nothing until it ends.  Then the
  // field's key is followed (305: a triangulated copy of the 49 vertices)
  // and Cancel has been ignored.
  int open = -1, vertices = -1;
  uikitIdleSteps({[&] {
                    graphObjDef *t = &decimationWindow.target;
                    uikitClickObj(t);
                    harnessDrain();
                    strcpy(t->input.text, "3");
                    t->input.cursor = 1;
                    harnessType(key(), "0");
                    harnessType(key(), "5");
                    uikitClickObj(&decimationWindow.cancel);
                    harnessDrain();
                    open = decimationWindow.dlg.isOpen;
                    vertices = resultVertices();
                  },
                  [&] { uikitClickObj(&decimationWindow.ok); }});
  obj3dDef *got = decimateMeshDialog(mesh);
  EXPECT_EQ(1, open);
  EXPECT_EQ(49, vertices);
  ASSERT_NE(mesh, got);
  EXPECT_EQ(vertices, got->nbVertices);
  obj3dFree(got);
}

TEST_F(DecimationWindowTest, WindowGolden)
{
  // Both previews draw edges, so the triangulated result shows.
  uikitIdleSteps({[&] {
                    decimationWindow.inputPreview->drawType = PREVIEW_EDGES;
                    decimationWindow.resultPreview->drawType = PREVIEW_EDGES;
                    graphObjDraw(&decimationWindow.inputView);
                    typeTarget("30");
                    EXPECT_TRUE(uikitExpectGolden(key(), "decimation.ppm", 0, 0, 0, 0, "preview"));
                  },
                  [&] { uikitClickObj(&decimationWindow.cancel); }});
  decimateMeshDialog(mesh);
}

}  // namespace
