// The ray-tracing command and the start of the external renderers: the
// command-line formats accepted, the word splitting, programs started
// without a shell with the exported path as one argument, and the side of
// the traced image an object lands on against a view from the camera.
#include <math.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cmdkit.h"
#include "exportkit.h"
#include "menu.h"
#include "menus.h"
#include "meshkit.h"
#include "modobj.h"
#include "paths.h"
#include "preview.h"
#include "raytrace.h"
#include "rendercmd.h"
#include "renderlib.h"
#include "rtrace.h"
#include "rtwin.h"
#include "scenelight.h"
#include "view.h"
#include "viewpopup.h"
#include "zvmem.h"

namespace {

class RenderCmdTest : public cmdTest {
 protected:
  void TearDown() override
  {
    renderCommandsReset();
    renderReset();
    raytraceFree(modDoc.raytrace);
    modDoc.raytrace = NULL;
    cmdTest::TearDown();
  }
};

TEST(RenderCommandCheck, OneFileNameAndNoOtherConversion)
{
  struct {
    const char *format;
    int ok;
    const char *why;  // start of the reason
  } rows[] = {
      {"povray +I%s", 1, ""},
      {"\"/opt/my render/rndr\" -progress %s", 1, ""},
      {"povray +I%s +Oout%%.tga", 1, ""},
      {"povray", 0, "The command line must hold one %s"},
      {"povray +I%%s", 0, "The command line must hold one %s"},
      {"povray +I%s +O%s.tga", 0, "The command line must hold only one %s"},
      {"povray %d %s", 0, "The command line may hold no other conversion"},
      {"povray %n%s", 0, "The command line may hold no other conversion"},
      {"povray %5s", 0, "The command line may hold no other conversion"},
      {"povray % s", 0, "The command line may hold no other conversion"},
      {"povray %s %", 0, "The command line may hold no other conversion"},
      {"povray %S", 0, "The command line may hold no other conversion"},
      {"", 0, "The command line is empty."},
  };
  for (auto &r : rows) {
    SCOPED_TRACE(r.format);
    char why[256] = "";
    EXPECT_EQ(r.ok, renderCommandCheck(r.format, why, (int)sizeof why));
    EXPECT_EQ(0, std::string(why).rfind(r.why, 0)) << why;
  }
  EXPECT_EQ(0, renderCommandCheck(NULL, NULL, 0));
}

std::vector<std::string> split(const char *line)
{
  char **words = NULL;
  int n = cmdSplitWords(line, &words);
  std::vector<std::string> out;
  for (int i = 0; i < n; i++)
    out.push_back(words[i]);
  EXPECT_EQ(nullptr, words[n]);
  cmdWordsFree(words);
  return out;
}

TEST(RenderCommandCheck, WordsAreCutAtBlanksAndLeadingQuotes)
{
  typedef std::vector<std::string> words;
  EXPECT_EQ((words{"povray", "+Iscene.pov"}), split("povray +Iscene.pov"));
  EXPECT_EQ((words{"C:\\Program Files\\pov.exe", "+Iscene.pov"}), split("\"C:\\Program Files\\pov.exe\" +Iscene.pov"));
  // A quote groups only a word that starts with it.
  EXPECT_EQ((words{"a\"b", "c\""}), split("a\"b c\""));
  EXPECT_EQ((words{"x\ty", "z"}), split("   x\ty    z  "));
  EXPECT_EQ((words{"open ended"}), split("\"open ended"));
  EXPECT_EQ((words{"", "b"}), split("\"\" b"));
  EXPECT_EQ(words{}, split(""));
  EXPECT_EQ(words{}, split(NULL));
}

// The exported path reaches the renderer as one argument, whatever it holds:
// "touch" (as the renderer) must make exactly that file and nothing else.
TEST_F(RenderCmdTest, ThePathIsOneArgumentAndNoShellRuns)
{
  std::string touch = testFindTool("touch");
  if (touch.empty())
    GTEST_SKIP() << "no touch program";
  const char *names[] = {"my scene.pov", "a;touch injected.pov", "$(touch injected2).pov", "q\"uote 'd.pov",
                         "100%.pov"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    int pid = renderCommandRun("touch %s", path.c_str(), 0);
    ASSERT_GT(pid, 0);
    int status = runCmdWait(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_TRUE(testFileExists(path));
  }
  EXPECT_FALSE(testFileExists(dir + "/injected.pov"));
  EXPECT_FALSE(testFileExists("injected.pov"));
  EXPECT_FALSE(testFileExists("injected2"));
  // Text around the file name stays in its word; "%%" is a percent sign.
  int pid = renderCommandRun("touch \"pre fix-%s-100%%\"", "x y", 0);
  ASSERT_GT(pid, 0);
  runCmdWait(pid);
  EXPECT_TRUE(testFileExists(dir + "/pre fix-x y-100%"));
  EXPECT_EQ(-1, runCmdWait(pid)) << "collected once";
}

TEST_F(RenderCmdTest, FailuresAreReportedOnlyWhenAsked)
{
  EXPECT_EQ(-1, runCmd("/no/such/renderer +Ia.pov", 0));
  EXPECT_EQ(-1, runCmd("", 0));
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  EXPECT_EQ(-1, runCmd("/no/such/renderer +Ia.pov \"b c\"", 1));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Launch Cmd", seen.title);
  EXPECT_EQ("running :\n/no/such/renderer +Ia.pov \"b c\"\n  +Ia.pov\n  b c\nreturns :\nFile or path is not found",
            seen.text);

  // A refused format starts nothing.
  EXPECT_EQ(-1, renderCommandRun("touch %s %d", "x.pov", 0));
  EXPECT_FALSE(testFileExists("x.pov"));
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  EXPECT_EQ(-1, renderCommandRun("touch %s%s", "x.pov", 1));
  EXPECT_EQ("Launch Cmd", seen.title);
  EXPECT_EQ("The renderer command line\ntouch %s%s\nis refused:\nThe command line must hold only one %s, which "
            "receives the file name.",
            seen.text);
}

// ---- Ray Tracing ----

// What the parameter window found in the job, and the window shown after.
struct traceSeenDef {
  int nbMeshes, nbLights;
  int (*progress)(raytraceDef *);
  std::string shown;
};
traceSeenDef traced;

// Cancelled, the parameter window renders nothing; accepted (a camera makes
// Ok possible), the image of its size (the last image's, 16 x 12) is traced
// and shown.  Either way the job gave the tracer the visible meshes and the
// lights, and is emptied after.
TEST_F(RenderCmdTest, RayTracingTracesTheVisibleMeshesAndEmptiesTheJob)
{
  modDoc.raytrace = raytraceNew(&modDoc.viewCamera);
  rasterFree(modDoc.raytrace->result);
  modDoc.raytrace->result = rasterNew(16, 12, 0);
  cameraDef *cam = cameraNew();
  cam->name = memStrdup("Camera00");
  cam->position.z = 10;
  cam->up.y = 1;
  cam->fov = 60;
  listAppend(&modDoc.cameras, cam);
  modObjNew(&modDoc, CSG3D_MESH, "a", meshkitCube());
  modObjDef *hidden = modObjNew(&modDoc, CSG3D_MESH, "b", meshkitCube());
  modObjNew(&modDoc, CSG3D_MESH, "c", meshkitTetra());
  hidden->visible = 0;
  for (int i = 0; i < 2; i++) {
    sceneLightDef *l = lightNew();
    l->pos.x = (float)i;
    listAppend(&modDoc.lights, l);
  }
  renderCommandsInstall();
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    traced = traceSeenDef{};
    std::vector<std::function<void()>> steps = {[answer] {
      raytraceDef *job = modDoc.raytrace;
      traced.nbMeshes = job->nbMeshes;
      traced.nbLights = job->nbLights;
      traced.progress = job->progress;
      // The meshes in object-list order (newest first): the tetrahedron, then "a".
      EXPECT_EQ(4, job->meshes[0]->nbFaces);
      EXPECT_EQ(6, job->meshes[1]->nbFaces);
      EXPECT_EQ(1.0f, job->lights[1].pos.x);
      stddlgClickButton(answer ? "Ok" : "Cancel");
    }};
    if (answer)
      steps.push_back([] {
        traced.shown = headlessWindowTitle(uikitKeyOf(&rasterWindowWidgets.ok));
        uikitClickObj(&rasterWindowWidgets.ok);
      });
    uikitIdleSteps(steps);
    EXPECT_EQ(1, appCommandRun(CMD_raytraceWindow, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(2, traced.nbMeshes);
    EXPECT_EQ(2, traced.nbLights);
    EXPECT_EQ(raytraceProgress, traced.progress);
    EXPECT_EQ(answer ? "Raster" : "", traced.shown);
    raytraceDef *job = modDoc.raytrace;
    ASSERT_NE(nullptr, job->result);
    EXPECT_EQ(16, job->result->width);
    EXPECT_EQ(12, job->result->height);
    EXPECT_EQ(0, job->nbMeshes);
    EXPECT_EQ(nullptr, job->meshes);
    EXPECT_EQ(0, job->nbLights);
    EXPECT_EQ(nullptr, job->lights);
  }
  EXPECT_TRUE(logHas("open ray tracing"));
}

// ---- the program's own ray tracer ----

class RayTracingStartTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    renderCommandsReset();
    renderReset();
    shellStartTest::TearDown();
  }
};

// Replaces the text of the focused field of the top dialog as typed.
void retypeFocused(const char *text)
{
  dialogDef *top = stddlgTop();
  ASSERT_TRUE(top && top->focusObj && top->focusObj->type == GO_INPUT);
  harnessKey(top->windowKey, ZVK_END);
  for (size_t i = 0; i < strlen(top->focusObj->input.text) + 2; i++)
    harnessKey(top->windowKey, ZVK_BACK);
  harnessType(top->windowKey, text);
}

// Started as `modeler` starts, with the sample scene loaded, the program renders it
// through Rendering > "Ray Tracing ..." with its own windows and tracer.
TEST_F(RayTracingStartTest, TheRenderingMenuTracesTheSampleSceneIntoTheRasterWindow)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("raytrace"));
  std::string sample = std::string(ZV_TEST_DATA) + "/../../data/models/sample.3de";
  ASSERT_EQ(1, fileLoadPath(sample.c_str()));
  ASSERT_GT(listCount(modDoc.objects), 0);

  std::string paramsTitle, rasterTitle;
  std::vector<uint32_t> shown;
  uikitIdleSteps({[&] {
                    paramsTitle = headlessWindowTitle(stddlgTop()->windowKey);
                    retypeFocused("64");
                    harnessKey(stddlgTop()->windowKey, ZVK_TAB);
                    retypeFocused("40");
                    stddlgClickButton("Ok");
                  },
                  [&] {
                    int key = stddlgTop()->windowKey;
                    rasterTitle = headlessWindowTitle(key);
                    shown = uikitGrab(key, 130, 10, 64, 40);
                    stddlgClickButton("Ok");
                  }});
  graphObjDef *menu = mainMenu(MENU_RENDERING);
  uikitClickObj(menu);
  harnessDrain();
  int x, y, w, h;
  menuDropRect(menu, &x, &y, &w, &h);
  harnessClick(mainDialog.windowKey, x + 20, y + 3 + lineHeight / 2);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Ray Tracing", paramsTitle);
  EXPECT_EQ("Raster", rasterTitle);

  rasterDef *result = modDoc.raytrace->result;
  ASSERT_EQ(64, result->width);
  ASSERT_EQ(40, result->height);
  EXPECT_EQ(std::vector<uint32_t>(result->pixels, result->pixels + 64 * 40), shown);
  // The objects are in the picture: not one colour throughout.
  std::set<uint32_t> colours(shown.begin(), shown.end());
  EXPECT_GT(colours.size(), 10u);
  EXPECT_EQ(0, modDoc.raytrace->nbMeshes);

  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

// The tracer gets the meshes the views draw: a subdivided cube its 24
// quads, a cube mirrored at its face x = 0 its 10 faces, a plain box its
// own 6.
TEST_F(RayTracingStartTest, SymmetricAndSubdividedObjectsTraceAsTheViewsDrawThem)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("derived"));
  modObjDef *sds = modObjNew(&modDoc, CSG3D_SDS, "sds", meshkitCube());
  modObjDef *sym = modObjNew(&modDoc, CSG3D_SYMMETRICAL, "sym", meshkitCube());
  modObjDef *box = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  ASSERT_TRUE(sds && sym && box);
  sds->def.intParams[0] = 1;
  sym->def.intParams[CSG3D_SYM_A] = 0, sym->def.intParams[CSG3D_SYM_B] = 2, sym->def.intParams[CSG3D_SYM_C] = 4;
  sym->def.floatParams[CSG3D_SYM_TOL] = 0.01f;
  refreshViews();
  raytraceDef *job = modDoc.raytrace;
  ASSERT_EQ(1, raytraceJobFill(job));
  ASSERT_EQ(3, job->nbMeshes);
  int i = 0;
  for (listDef *n = modDoc.objects; n; n = n->next, i++) {
    const modObjDef *o = (const modObjDef *)n->item;
    SCOPED_TRACE(o->def.name);
    const obj3dDef *drawn = o->displayMesh ? o->displayMesh : &o->mesh;
    EXPECT_EQ(o == sds ? 24 : o == sym ? 10 : 6, drawn->nbFaces);
    EXPECT_EQ(drawn->nbFaces, job->meshes[i]->nbFaces);
    EXPECT_EQ(drawn->nbVertices, job->meshes[i]->nbVertices);
  }
  raytraceEmpty(job);
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

// The mean column of the pixels where two images of one size differ; -1
// when they do not.
double differingColumn(const std::vector<uint32_t> &empty, const std::vector<uint32_t> &drawn, int width)
{
  double sum = 0;
  long n = 0;
  for (size_t i = 0; i < drawn.size() && i < empty.size(); i++)
    if (drawn[i] != empty[i])
      sum += (double)(i % (size_t)width), n++;
  return n ? sum / (double)n : -1;
}

// Only `shown` of the scene's objects visible (none for NULL).
void showOnly(const modObjDef *shown)
{
  for (listDef *n = modDoc.objects; n; n = n->next)
    ((modObjDef *)n->item)->visible = n->item == shown;
}

modObjDef *renderObjectNamed(const char *prefix)
{
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    if (o->def.name && strncmp(o->def.name, prefix, strlen(prefix)) == 0)
      return o;
  }
  return NULL;
}

// The sample scene through its camera: the views, the tracer and the
// material preview's renderer put the box and the cone on the same sides.
// (The views draw a camera with right = up x direction: from Camera00, at z
// = 150 looking down -z, x = -25 lies right of x = +25.)
TEST_F(RayTracingStartTest, TheSampleSceneThroughItsCameraLiesAsTheViewsDrawIt)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("sides"));
  std::string sample = std::string(ZV_TEST_DATA) + "/../../data/models/sample.3de";
  ASSERT_EQ(1, fileLoadPath(sample.c_str()));
  cameraDef *cam = modDoc.cameras ? (cameraDef *)modDoc.cameras->item : NULL;
  ASSERT_TRUE(cam);
  ASSERT_STREQ("Camera00", cam->name);
  updateCameraFrame(cam);
  modObjDef *box = renderObjectNamed("Box"), *cone = renderObjectNamed("Cone");
  ASSERT_TRUE(box && cone);
  ASSERT_LT(box->mesh.boundCentres[0].x, cone->mesh.boundCentres[0].x);

  // Each renderer's image with only `shown` visible.
  graphObjDef *view = &mainWidgets.views[3];
  viewFromCamera(viewOf(view), cam);
  auto viewImage = [&](const modObjDef *shown) {
    showOnly(shown);
    refreshViews();
    harnessDrain();
    return uikitGrab(mainDialog.windowKey, view->left, view->top, view->width, view->height);
  };
  viewCameraDef traced = {};
  traced.position = cam->position;
  traced.direction = cam->direction;
  traced.up = cam->up;
  auto tracerImage = [&](const modObjDef *shown) {
    showOnly(shown);
    raytraceDef *job = raytraceNew(&traced);
    job->progress = NULL;
    job->focal = 1.0f / (2.0f * tanf(cam->fov / 2.0f * (float)M_PI / 180.0f));
    EXPECT_EQ(1, raytraceJobFill(job));
    raytraceRender(job);
    std::vector<uint32_t> px(job->result->pixels, job->result->pixels + job->result->width * job->result->height);
    raytraceFree(job);
    return px;
  };
  auto previewImage = [&](const modObjDef *shown) {
    previewDef *p = previewNew(160, 120);
    obj3dDef *mesh = shown ? exportDrawnMesh((modObjDef *)shown) : NULL;
    if (mesh)
      listAdd(&p->objects, mesh);
    graphObjDef widget;
    dialogDef dlg;
    memset(&dlg, 0, sizeof dlg);
    previewWidget(&widget, p, 0, 0, 160, 120);
    vec3dDef eye = cam->position, dir = cam->direction;
    previewSetCameraOf(p, &eye, &dir);
    dialogAddObj(&dlg, &widget);
    int key = uikitOpen(&dlg, "Preview", 170, 130);
    previewDraw(&widget);
    std::vector<uint32_t> px(p->raster->pixels, p->raster->pixels + 160 * 120);
    dialogClose(key);
    dialogFreeObjs(&dlg);
    previewFree(p);
    obj3dFree(mesh);
    return px;
  };
  struct {
    const char *name;
    std::function<std::vector<uint32_t>(const modObjDef *)> image;
    int width;
  } renderers[] = {
      {"view", viewImage, view->width},
      {"tracer", tracerImage, 320},  // a new job's image
      {"preview", previewImage, 160},
  };
  for (auto &r : renderers) {
    SCOPED_TRACE(r.name);
    std::vector<uint32_t> empty = r.image(NULL);
    double boxX = differingColumn(empty, r.image(box), r.width);
    double coneX = differingColumn(empty, r.image(cone), r.width);
    ASSERT_GE(boxX, 0);
    ASSERT_GE(coneX, 0);
    EXPECT_GT(boxX, coneX + r.width / 10) << "box " << boxX << ", cone " << coneX;
  }
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

// The program part of a quoted path with blanks becomes the first argument.
// The traced image puts an object where a view looking from the same camera
// puts it (the views' camera orientation, right = up x direction).  A
// camera in front of the scene sees x = -25 on its right; the perspective
// view's default place, below, left of and behind the origin, sees it on its
// left: comparing the two shows the scene from its two sides.
TEST(RayTracedSides, ObjectsLandOnTheSideAViewFromTheCameraShows)
{
  const float d = 86.60254f;
  const struct {
    const char *name;
    vec3dDef position;
    vec3dDef box;  // centre of a box of side 4
  } cases[] = {
      {"in front, looking down -z", {0, 0, 150}, {-25, 0, 0}},
      {"behind, looking down +z", {0, 0, -150}, {-25, 0, 0}},
      {"the perspective view's place", {-d, -d, -d}, {-25, 0, 0}},
      {"right side, raised object", {150, 0, 0}, {0, 20, 25}},
      {"above and in front", {0, 100, 120}, {30, -10, 0}},
  };
  rawMaterialDef red = defaultMat;
  red.ambient[0] = 255, red.ambient[1] = red.ambient[2] = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cameraDef *cam = cameraNew();
    cam->position.x = c.position.x, cam->position.y = c.position.y, cam->position.z = c.position.z;
    cam->up.y = 1;
    updateCameraFrame(cam);
    raytraceDef *job = raytraceNew((viewCameraDef *)cam);
    job->progress = NULL;
    job->focal = 1.0f;
    obj3dDef *box = meshkitBox(c.box.x - 2, c.box.y - 2, c.box.z - 2, c.box.x + 2, c.box.y + 2, c.box.z + 2);
    for (int f = 0; f < box->nbFaces; f++)
      face3dSetMaterial(&box->faces[f], &red);
    job->meshes = (obj3dDef **)memCalloc(1, sizeof(obj3dDef *));
    job->meshes[0] = box;
    job->nbMeshes = 1;
    raytraceRender(job);
    rasterDef *r = job->result;
    long sumX = 0, sumY = 0, n = 0;
    for (int y = 0; y < r->height; y++)
      for (int x = 0; x < r->width; x++)
        if ((r->pixels[y * r->width + x] & 0xFFFFFF) == 0xFF0000)
          sumX += x, sumY += y, n++;
    viewDef view;
    memset(&view, 0, sizeof view);
    vec3dDef at = {cam->position.x, cam->position.y, cam->position.z};
    vec3dDef along = {cam->direction.x, cam->direction.y, cam->direction.z};
    viewLookAlong(&view, &at, &along);
    const float *m = view.matrix.m;
    float ex = m[0] * c.box.x + m[1] * c.box.y + m[2] * c.box.z + m[3];
    float ey = m[4] * c.box.x + m[5] * c.box.y + m[6] * c.box.z + m[7];
    ASSERT_GT(n, 0);
    // Screen x grows with eye x, screen y against eye y.
    EXPECT_EQ(ex > 0, sumX / n > r->width / 2) << ex << " " << sumX / n;
    if (fabsf(ey) > 1) {
      EXPECT_EQ(ey > 0, sumY / n < r->height / 2) << ey << " " << sumY / n;
    }
    obj3dFree(box);
    job->meshes[0] = NULL;
    raytraceFree(job);
    cameraFree(cam);
  }
}

TEST_F(RenderCmdTest, AQuotedProgramPathGivesItsFilePartAsFirstArgument)
{
  std::string sleepTool = testFindTool("sleep");
  if (sleepTool.empty())
    GTEST_SKIP() << "no sleep program";
  std::string tools = dir + "/my tools";
  ASSERT_EQ(0, mkdir(tools.c_str(), 0755));
  ASSERT_EQ(0, symlink(sleepTool.c_str(), (tools + "/long nap").c_str()));
  int pid = runCmd(("\"" + tools + "/long nap\" 30").c_str(), 0);
  ASSERT_GT(pid, 0);
  // /proc files tell no size: read to the end (again while the new
  // program has not shown its arguments yet).
  std::string cmdline;
  for (int i = 0; i < 200 && cmdline.empty(); i++) {
    if (i)
      usleep(10000);
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    cmdline.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(std::string("long nap\0" "30\0", 12), cmdline);
  kill(pid, SIGTERM);
  runCmdWait(pid);
}

// 1 once the process has ended and is left uncollected (a zombie), within
// five seconds.
int endsAsZombie(int pid)
{
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 500; i++) {
    std::ifstream in(stat);
    std::string line;
    std::getline(in, line);
    if (line.find(") Z ") != std::string::npos)
      return 1;
    usleep(10000);
  }
  return 0;
}

// A renderer that ends while the modeler waits for events is collected by
// then: no zombie is left until the next start or the end of the program.
TEST_F(RenderCmdTest, AnEndedProgramIsCollectedWhileTheEventLoopRuns)
{
  if (testFindTool("true").empty())
    GTEST_SKIP() << "no true program";
  int pid = runCmd("true", 0);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(endsAsZombie(pid)) << "the program has not ended";
  headlessAdvanceClock(1000);
  harnessDrain();
  EXPECT_FALSE(testFileExists("/proc/" + std::to_string(pid)));
  EXPECT_EQ(-1, runCmdWait(pid)) << "already collected";
}

// A program never waited for is collected at the next start.
TEST_F(RenderCmdTest, AnEndedProgramLeavesNoZombieAfterTheNextStart)
{
  if (testFindTool("true").empty())
    GTEST_SKIP() << "no true program";
  int first = runCmd("true", 0);
  ASSERT_GT(first, 0);
  // Ended but not collected: a zombie.
  ASSERT_TRUE(endsAsZombie(first));
  int second = runCmd("true", 0);
  ASSERT_GT(second, 0);
  EXPECT_FALSE(testFileExists("/proc/" + std::to_string(first)));
  runCmdWait(second);
}

}  // namespace
