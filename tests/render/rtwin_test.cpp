// The ray-tracing windows, driven headless with injected events: the
// parameter window's fields, Tab order, camera and background choices; the
// progress window's size, Stop and Hide during a render; the raster window's
// scene icon and saving; golden images of the three.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "imgfile.h"
#include "meshkit.h"
#include "moddoc.h"
#include "paths.h"
#include "raster.h"
#include "rtrace.h"
#include "rtwin.h"
#include "scenelight.h"
#include "testkit.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

// Tests here queue their user steps with uikitIdleSteps and then call the window function. The
// steps run while that call waits, the last one closes the window, and uikitIdleStepsLeft() == 0
// shows that none was skipped.
class RaytraceWinTest : public uiTest {
 protected:
  raytraceDef *job = NULL;
  char *cwd = NULL;  // the file selector moves the current folder
  void SetUp() override
  {
    uiTest::SetUp();
    cwd = getCurrentDir();
    modDocReset();
    raytraceWindowsReset();
    // Closing the last dialog would end the program.
    uikitOpen(&other, "main", 200, 100);
    // The job is handed the address of a camera inside modDoc, so the document is reset first
    // here, and TearDown frees the job before it resets the document again.
    job = raytraceNew(&modDoc.viewCamera);
  }
  void TearDown() override
  {
    raytraceWindowsReset();
    raytraceFree(job);
    modDocReset();
    // The folder saved by SetUp must be restored before its string is freed.
    setCurrentDir(cwd);
    memFree(cwd);
    uiTest::TearDown();
  }
  // Sets position, up and fov but not the direction. The first test relies on this: it expects
  // direction.z to be -1 once the dialog has been accepted.
  cameraDef *addCamera(const char *name, float z, float fov)
  {
    cameraDef *c = cameraNew();
    c->name = memStrdup(name);
    c->position.z = z;
    c->up.y = 1;
    c->fov = fov;
    listAppend(&modDoc.cameras, c);
    return c;
  }
  // A 100 x 50 result and a quad facing the camera, on a blue background.
  void smallScene(int w = 100, int h = 50)
  {
    // A test may call smallScene twice on one job, so the earlier scene and result go before new
    // ones are stored.
    raytraceEmpty(job);
    rasterFree(job->result);
    job->result = rasterNew(w, h, 0);
    job->backgroundColor = 0x3366CC;
    job->meshes = (obj3dDef **)memCalloc(1, sizeof(obj3dDef *));
    job->meshes[0] = meshkitBuild({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {{0, 1, 2, 3}});
    job->nbMeshes = 1;
    // Static because job->camera keeps its address after this method returns. The memset gives a
    // second call the same start as the first.
    static viewCameraDef cam;
    memset(&cam, 0, sizeof cam);
    cam.position.z = 5;
    cam.direction.z = -1;
    cam.up.y = 1;
    job->camera = &cam;
    job->focal = 1;
  }
};

// The index follows the Tab order, which the first test compares against. It must be 0, 1 or 2.
graphObjDef *paramsField(int i)
{
  raytraceParamsWidgetsDef *p = &raytraceParamsWidgets;
  graphObjDef *fields[] = {&p->width, &p->height, &p->level};
  return fields[i];
}

// Replaces the text of the focused field as the user would: to its end,
// erased, the new text typed.
void retype(graphObjDef *w, const char *text)
{
  int key = uikitKeyOf(w);
  // Backspace erases to the left of the cursor, so the cursor has to be at the end first, wherever
  // focusing left it.
  harnessKey(key, ZVK_END);
  for (size_t i = 0; i < strlen(w->input.text) + 2; i++)
    harnessKey(key, ZVK_BACK);
  harnessType(key, text);
}

// Takes the head of the open list as the dialog on top and gives NULL when nothing is open. The
// steps below use the result unchecked because they run while the parameter window is open.
dialogDef *topDialog()
{
  listDef *open = dialogOpenList();
  return open ? (dialogDef *)open->item : NULL;
}

TEST_F(RaytraceWinTest, ParamsReadSizesLevelAndCameraThroughTabbedFields)
{
  addCamera("Camera00", 150, 66);
  cameraDef *second = addCamera("Far", 400, 90);
  // Sizes that are too small or not numbers end as 320 x 200, a negative level as 0, and values
  // that are too large at the limits. In the last row the height 20 is accepted as it stands while
  // its neighbours are capped.
  const struct {
    const char *width, *height, *level;
    int w, h, depth;
  } rows[] = {
      {"5", "9", "3", 320, 200, 3},          {"abc", "", "-4", 320, 200, 0},
      {"64", "48", "7", 64, 48, 7},           {"100000", "20", "9999", RAYTRACE_MAX_SIDE, 20, RAYTRACE_MAX_DEPTH},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.width);
    // Width has the focus; Tab goes Width -> Height -> Recursion level -> Width.
    std::vector<graphObjDef *> focus;
    const char *texts[] = {row.width, row.height, row.level};
    std::vector<std::function<void()>> steps;
    // The steps run later, inside raytraceParamsDialog, when this loop is over. So i is captured
    // by value, while focus, texts and the row outlive the call and can be captured by reference.
    for (int i = 0; i < 3; i++)
      steps.push_back([&, i] {
        focus.push_back(topDialog()->focusObj);
        retype(paramsField(i), texts[i]);
        harnessKey(uikitKeyOf(paramsField(i)), ZVK_TAB);
      });
    // By now three Tabs have been sent, so the focus recorded here shows the wrap back to Width.
    // Combo entry 1 is "Far", the second camera appended.
    steps.push_back([&] {
      focus.push_back(topDialog()->focusObj);
      raytraceParamsWidgets.camera.combo.selected = 1;
      stddlgClickButton("Ok");
    });
    uikitIdleSteps(steps);
    ASSERT_EQ(1, raytraceParamsDialog(job, &modDoc));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ((std::vector<graphObjDef *>{paramsField(0), paramsField(1), paramsField(2), paramsField(0)}), focus);
    EXPECT_EQ(row.w, job->result->width);
    EXPECT_EQ(row.h, job->result->height);
    EXPECT_EQ(row.depth, job->depth);
    EXPECT_EQ(second->position.z, job->camera->position.z);
    EXPECT_EQ(-1.0f, job->camera->direction.z) << "the frame brought up to date";
    // The half angle is 45 degrees and its tangent is 1, which fits a focal length of half a unit
    // side: 0.5 / 1 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, job->focal) << "90 degrees";
  }
}

// The dialog returns 0 after Cancel and 1 after Ok. Both halves end with Cancel, and a return of 1
// would mean that the refused Ok had closed the window.
TEST_F(RaytraceWinTest, ParamsCancelKeepsTheJobAndOkWaitsForACamera)
{
  rasterDef *result = job->result;
  // A marker value that must still be there after Cancel.
  job->depth = 4;
  // No camera: Ok is disabled and does nothing.
  uikitIdleSteps({[] {
                    EXPECT_EQ(1, raytraceParamsWidgets.ok.button.disabled);
                    // The typed 50 differs from the job's width of 320, so the check after the
                    // dialog can tell whether an edit leaked into the job.
                    retype(paramsField(0), "50");
                    stddlgClickButton("Ok");
                  },
                  [] { stddlgClickButton("Cancel"); }});
  EXPECT_EQ(0, raytraceParamsDialog(job, &modDoc));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(result, job->result);
  EXPECT_EQ(320, job->result->width);
  EXPECT_EQ(4, job->depth);

  // Raster chosen without a raster: a warning, and the window stays.
  addCamera("Camera00", 150, 66);
  std::string warned;
  // The warning opens on top of the parameter window. The second step's Ok therefore answers the
  // warning, and Cancel in the third reaches the parameter window again.
  uikitIdleSteps({[] {
                    raytraceParamsWidgets.backgroundKind.radioGroup.selected = 1;
                    stddlgClickButton("Ok");
                  },
                  [&] {
                    warned = stddlgText();
                    stddlgClickButton("Ok");
                  },
                  [] { stddlgClickButton("Cancel"); }});
  EXPECT_EQ(0, raytraceParamsDialog(job, &modDoc));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("background raster not defined", warned);
  // The radio button stood at 1 when the window was cancelled, but the job keeps its old kind.
  EXPECT_EQ(0, job->backgroundKind);
}

TEST_F(RaytraceWinTest, ParamsCfgLoadsTheBackgroundRasterAndPicksTheColour)
{
  addCamera("Camera00", 150, 66);
  std::string path = testTempDir("rtwin") + "/back.tga";
  rasterDef *bg = testMarkedRaster(12, 8);
  ASSERT_TRUE(rasterSave(bg, path.c_str()));
  // Cfg opens the file selector inside the parameter window, so the second step runs in the
  // selector and the third after it has closed.
  uikitIdleSteps({[] {
                    raytraceParamsWidgets.backgroundKind.radioGroup.selected = 1;
                    stddlgClickButton("Cfg");
                  },
                  [&] { stddlgChooseFile(path); }, [] { stddlgClickButton("Ok"); }});
  ASSERT_EQ(1, raytraceParamsDialog(job, &modDoc));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(1, job->backgroundKind);
  ASSERT_TRUE(job->background);
  // Four bytes a pixel: 12 * 8 * 4 = 384 bytes, the whole image after a round trip through the
  // file.
  EXPECT_EQ(0, memcmp(bg->pixels, job->background->pixels, 12 * 8 * 4));
  rasterFree(bg);

  // The window opens on the job's raster; Fixed color keeps it aside.
  uikitIdleSteps({[] {
    raytraceParamsWidgets.backgroundKind.radioGroup.selected = 0;
    stddlgClickButton("Ok");
  }});
  ASSERT_EQ(1, raytraceParamsDialog(job, &modDoc));
  EXPECT_EQ(0, job->backgroundKind);
}

TEST_F(RaytraceWinTest, ParamsWindowGolden)
{
  addCamera("Camera00", 150, 66);
  addCamera("Top", 150, 66);
  job->depth = 5;
  // The picture is compared inside a step because the widgets are on screen only while the dialog
  // runs. Two cameras and a depth of 5 fix what the window shows.
  uikitIdleSteps({[] {
    uikitExpectGolden(uikitKeyOf(&raytraceParamsWidgets.ok), "params.ppm", 0, 0, 0, 0, "raytrace");
    stddlgClickButton("Cancel");
  }});
  EXPECT_EQ(0, raytraceParamsDialog(job, &modDoc));
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

// ---- progress -------------------------------------------------------------------------

// The job's progress: raytraceProgress, with a click on a button pushed
// after given pixels.
struct pressPlanDef {
  // Counts start at 1, since plannedProgress adds the pixel before it compares.
  std::vector<std::pair<int, graphObjDef *>> presses;  // (pixel count, button)
  int pixels;
};
// Global because the progress callback receives nothing but the job. Tests that use it assign a
// whole new plan, which also sets the count back to 0.
pressPlanDef plan;

// The click is pushed before raytraceProgress runs for the same pixel, so that call can already
// find it. The result is passed through unchanged, as 0 tells the render to stop.
int plannedProgress(raytraceDef *job)
{
  plan.pixels++;
  for (auto &p : plan.presses)
    if (p.first == plan.pixels)
      uikitClickObj(p.second);
  return raytraceProgress(job);
}

TEST_F(RaytraceWinTest, ProgressWindowSizeAndGolden)
{
  smallScene();
  raytraceProgressOpen(job);
  int key = uikitKeyOf(&raytraceProgressWidgets.stop);
  ASSERT_TRUE(key);
  windowDef *w = windowDefOf(key);
  // Both sizes in this test fit one rule: height is the image's plus 85 (50 + 85 = 135, 20 + 85 =
  // 105), and width is the image's plus 20 but at least 170 (100 + 20 is below that, 300 + 20 =
  // 320).
  EXPECT_EQ(170, w->fbWidth);
  EXPECT_EQ(135, w->fbHeight);
  EXPECT_EQ(10, raytraceProgressWidgets.stop.left);
  EXPECT_EQ(90, raytraceProgressWidgets.hide.left);
  EXPECT_EQ(105, raytraceProgressWidgets.stop.top);
  job->progress = raytraceProgress;
  raytraceRender(job);
  // Pending repaints must be handled before the comparison, because the render itself leaves the
  // last row undrawn.
  harnessDrain();
  uikitExpectGolden(key, "progress.ppm", 0, 0, 0, 0, "raytrace");
  raytraceProgressClose(job);
  EXPECT_EQ(nullptr, raytraceProgressWidgets.gauge);
  EXPECT_EQ(nullptr, windowDefOf(key));
  // A wide image widens the window.
  smallScene(300, 20);
  raytraceProgressOpen(job);
  w = windowDefOf(uikitKeyOf(&raytraceProgressWidgets.stop));
  EXPECT_EQ(320, w->fbWidth);
  EXPECT_EQ(105, w->fbHeight);
  raytraceProgressClose(job);
}

TEST_F(RaytraceWinTest, StopEndsTheRenderWithinAboutOnePerCent)
{
  smallScene();
  raytraceProgressOpen(job);
  // Pixel 1000 of 5000 ends the tenth row of 100, so the image is a fifth done when Stop is
  // clicked.
  plan = pressPlanDef{{{1000, &raytraceProgressWidgets.stop}}, 0};
  job->progress = plannedProgress;
  raytraceRender(job);
  raytraceProgressClose(job);
  EXPECT_GT(plan.pixels, 1000);
  // Stop is seen when the gauge moves on by more than 10 per mille.
  EXPECT_LE(plan.pixels, 1000 + 5000 * 11 / 1000 + 1);
  // The raster window shows the partial image.
  uikitIdleSteps({[&] {
    EXPECT_EQ(job->result, rasterWindowWidgets.picture.picture.raster);
    int key = uikitKeyOf(&rasterWindowWidgets.ok);
    // The picture starts at (130, 10) in the window. Its first pixel was rendered as background,
    // while its last, (99, 49), was not reached and still holds the 0 of the new raster.
    EXPECT_EQ(0x3366CCu, uikitPixel(key, 130, 10));
    EXPECT_EQ(0u, uikitPixel(key, 130 + 99, 10 + 49));
    stddlgClickButton("Ok");
  }});
  rasterWindow(job->result);
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(RaytraceWinTest, HideStopsTheRowsButNotTheGauge)
{
  smallScene();
  raytraceProgressOpen(job);
  int key = uikitKeyOf(&raytraceProgressWidgets.stop);
  graphObjDef *hide = &raytraceProgressWidgets.hide;
  // The presses fall after rows 10 and 30. The rows checked below, 5, 20 and 40, lie well inside
  // the three bands, so a press noticed a little late does not change them.
  plan = pressPlanDef{{{1000, hide}, {3000, hide}}, 0};
  job->progress = plannedProgress;
  // No harnessDrain follows, since a repaint would fill in the skipped rows and the pixel checks
  // would no longer show what the render drew.
  raytraceRender(job);
  EXPECT_EQ(5000, plan.pixels);
  EXPECT_EQ(0, raytraceProgressHidden());
  // The gauge moves in steps of more than 10 per mille, so the last value shown can fall short of
  // 1000.
  EXPECT_GT(raytraceProgressShown(), 980);
  // Rows before the first press and after the second are drawn, between
  // them none; the image area is at (10, 10).
  EXPECT_EQ(0x3366CCu, uikitPixel(key, 10, 10 + 5));
  EXPECT_EQ(0u, uikitPixel(key, 10, 10 + 20));
  EXPECT_EQ(0x3366CCu, uikitPixel(key, 10, 10 + 40));
  EXPECT_EQ(0u, uikitPixel(key, 10, 10 + 49)) << "the last row is drawn only by a repaint";
  raytraceProgressClose(job);
}

// While the render runs only the progress window hears the user.
TEST_F(RaytraceWinTest, DuringTheRenderOtherWindowsHearNothing)
{
  // Static so that the lambda, which captures nothing and is stored as a plain callback, can count
  // in it. It is set to 0 separately because a static keeps its value if the test is repeated.
  static int heard;
  heard = 0;
  graphObjDef button = uikitWidget(GO_BUTTON, 10, 10, 60, 20);
  button.button.label = "x";
  button.button.callback = [](graphObjDef *) { return ++heard, 1; };
  // The button lives on this test's stack, so it has to be removed from the window before the test
  // returns.
  dialogAddObj(&other, &button);
  smallScene();
  raytraceProgressOpen(job);
  plan = pressPlanDef{{{100, &button}}, 0};
  job->progress = plannedProgress;
  raytraceRender(job);
  raytraceProgressClose(job);
  EXPECT_EQ(0, heard);
  dialogRemoveObj(&other, &button);
  // The close box counts as Stop, the window stays.
  raytraceProgressOpen(job);
  int key = uikitKeyOf(&raytraceProgressWidgets.stop);
  // The close request takes effect once the events are drained. The window must survive it, and
  // the next raytraceProgress returns 0, just as after Stop.
  harnessUserClose(key);
  harnessDrain();
  EXPECT_TRUE(windowDefOf(key));
  EXPECT_EQ(0, raytraceProgress(job));
  raytraceProgressClose(job);
}

// ---- the raster window --------------------------------------------------------------------

TEST_F(RaytraceWinTest, RasterWindowSetsTheSceneIconAndSaves)
{
  int w, h;
  // The longer side becomes 100 and the other follows, rounded down: 200 * 100 / 320 = 62.5 gives
  // 62. For 1000 x 3 the result 0.3 is raised to 1, so an icon has no empty side.
  const int sizes[][4] = {{320, 200, 100, 62}, {200, 320, 62, 100}, {100, 100, 100, 100}, {1000, 3, 100, 1}};
  for (const auto &s : sizes) {
    rasterIconSize(s[0], s[1], &w, &h);
    EXPECT_EQ(s[2], w) << s[0] << "x" << s[1];
    EXPECT_EQ(s[3], h) << s[0] << "x" << s[1];
  }
  rasterDef *image = testMarkedRaster(320, 200);
  std::string dir = testTempDir("rtwin");
  std::string warned;
  // Setting the icon, saving and a failed save all leave the raster window open, so the steps can
  // follow one another until the last Ok. The failed save adds one more step, for its message.
  uikitIdleSteps({[] { stddlgClickButton("Set scene icon"); }, [] { stddlgClickButton("Save ..."); },
                  [&] { stddlgChooseFile(dir + "/out.tga"); }, [] { stddlgClickButton("Save ..."); },
                  [&] { stddlgChooseFile(dir + "/no/such/folder/out.tga"); },
                  [&] {
                    warned = stddlgText();
                    stddlgClickButton("Ok");
                  },
                  [] { stddlgClickButton("Ok"); }});
  rasterWindow(image);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(modDoc.icon);
  EXPECT_EQ(100, modDoc.icon->width);
  EXPECT_EQ(62, modDoc.icon->height);
  rasterDef *saved = rasterLoad((dir + "/out.tga").c_str());
  ASSERT_TRUE(saved);
  EXPECT_EQ(0, memcmp(image->pixels, saved->pixels, 320 * 200 * 4));
  rasterFree(saved);
  EXPECT_EQ("Saving failed", warned);
  // The window only shows the raster. The caller still owns it and frees it.
  rasterFree(image);
}

TEST_F(RaytraceWinTest, RasterWindowGolden)
{
  rasterDef *image = testMarkedRaster(60, 30);
  uikitIdleSteps({[] {
    int key = uikitKeyOf(&rasterWindowWidgets.ok);
    // The picture starts at column 130, so 130 + 60 + 10 of margin gives 200. The height of 100 is
    // more than 30 rows need.
    EXPECT_EQ(200, windowDefOf(key)->fbWidth);
    EXPECT_EQ(100, windowDefOf(key)->fbHeight);
    uikitExpectGolden(key, "raster.ppm", 0, 0, 0, 0, "raytrace");
    stddlgClickButton("Ok");
  }});
  rasterWindow(image);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  rasterFree(image);
}

}  // namespace
