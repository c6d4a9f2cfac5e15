// POV-Ray renders the exported scenes, started as the "Render" button
// starts it (renderCommandRun: no shell, the path one argument), in the
// export folder: every scene renders with exit status 0, the pixels it
// covers agree with the ray tracer's image (within a one-pixel edge band),
// and a scene lit by ambient light only gives the tracer's pixel values.
// POV-Ray comes with the tests' packages (tools/apt-test-packages.txt):
// without it these tests fail where CI is set and skip elsewhere.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "../render/expscene.h"
#include "../scene/filekit.h"
#include "exportkit.h"
#include "imgfile.h"
#include "moddoc.h"
#include "modobj.h"
#include "povexport.h"
#include "raster.h"
#include "rendercmd.h"
#include "scenefile.h"
#include "scenelight.h"
#include "testkit.h"

namespace {

// POV-Ray's default right vector is 1.33 wide: its rows of a 4:3 image lie
// that much closer than square pixels would.
const double povRows = 1.33 * 3 / 4;

class PovRenderTest : public testing::Test {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    if (testFindTool("povray").empty() || testFindTool("pngtopnm").empty()) {
      const char *why = "povray or pngtopnm is not installed (Debian packages povray, netpbm)";
      if (getenv("CI"))
        FAIL() << why;
      GTEST_SKIP() << why;
    }
    ASSERT_TRUE(testEnterTempDir("povrender", &dir, &oldCwd));
  }
  void TearDown() override
  {
    renderCommandsReset();
    modDocReset();
    povExportReset();
    exportFailuresClear();
    if (!oldCwd.empty()) {
      EXPECT_EQ(0, chdir(oldCwd.c_str()));
    }
  }
  // The scene exported to name, rendered at 320 x 240 without
  // antialiasing; its image (NULL after a failure).
  rasterDef *render(const char *name, cameraDef *cam, int textured)
  {
    EXPECT_EQ(1, povExport(name, textured, cam, modDoc.materials, modDoc.lights, modDoc.objects, NULL, 2))
        << exportFailures();
    int pid = renderCommandRun("povray +I%s +W320 +H240 -D -A +FN", name, 0);
    EXPECT_GT(pid, 0);
    int status = runCmdWait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": status " << status;
    std::string ppm;
    std::string png = std::string(name).substr(0, std::string(name).size() - 4) + ".png";
    EXPECT_EQ(0, filekitRun({"pngtopnm", png}, &ppm, NULL)) << png;
    return expsceneReadPpm(ppm);
  }
};

TEST_F(PovRenderTest, EveryTestSceneRendersAndCoversTheTracersPixels)
{
  cameraDef *cam = expsceneBuild();
  rasterDef *traced = expsceneTrace(cam, 320, 240);
  expsceneMaskDef tracer = expsceneMaskOf(traced);
  rasterFree(traced);
  for (int textured : {POV_TEXTURED, POV_PLAIN}) {
    rasterDef *image = render(textured ? "textured.pov" : "plain.pov", cam, textured);
    ASSERT_TRUE(image);
    ASSERT_EQ(320, image->width);
    expsceneMaskDef pov = expsceneMaskScaleY(expsceneMaskOf(image), povRows);
    EXPECT_EQ(0, expsceneMaskMismatch(tracer, pov)) << textured;
    if (HasFailure()) {
      // Red: the tracer's pixels only; green: POV-Ray's only.
      for (int i = 0; i < 320 * 240; i++)
        image->pixels[i] = tracer.on[i] == pov.on[i] ? (tracer.on[i] ? 0x404040 : 0) : tracer.on[i] ? 0xFF0000 : 0x00FF00;
      rasterSave(image, testOutPath(textured ? "povrender-textured.tga" : "povrender-plain.tga").c_str());
    }
    rasterFree(image);
  }
}

TEST_F(PovRenderTest, AmbientLightGivesTheTracersValues)
{
  cameraDef *cam = expsceneBuild(1);
  // The tracer's ambient term takes no texture: the textured mesh apart.
  expsceneObject("Grid.tex")->visible = 0;
  rasterDef *traced = expsceneTrace(cam, 320, 240);
  rasterDef *image = render("ambient.pov", cam, POV_TEXTURED);
  ASSERT_TRUE(image);
  expsceneMaskDef a = expsceneMaskOf(traced), b = expsceneMaskOf(image);
  EXPECT_EQ(0, expsceneMaskMismatch(a, expsceneMaskScaleY(b, povRows)));
  // Inside the faces (away from every edge, and from the borders between
  // materials) the values are equal.
  int inside = 0, equal = 0;
  for (int y = 1; y < 239; y++)
    for (int x = 1; x < 319; x++) {
      int deep = 1;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          deep &= a.at(x + dx, y + dy) && b.at(x + dx, y + dy) &&
                  traced->pixels[(y + dy) * 320 + x + dx] == traced->pixels[y * 320 + x];
      if (!deep)
        continue;
      inside++;
      uint32_t p = traced->pixels[y * 320 + x], q = image->pixels[y * 320 + x];
      equal += p == q;
      if (p != q && inside - equal < 5)
        ADD_FAILURE() << "pixel " << x << ", " << y << ": tracer " << std::hex << p << ", POV-Ray " << q;
    }
  EXPECT_GT(inside, 2000);
  EXPECT_EQ(inside, equal);
  rasterFree(traced);
  rasterFree(image);
}

// POV-Ray reads every line of an export without a warning about it (the
// general warnings on a scene without #version name no line).
TEST_F(PovRenderTest, TheExportParsesWithoutAWarningOnAnyLine)
{
  cameraDef *cam = expsceneBuild();
  for (int textured : {POV_TEXTURED, POV_PLAIN}) {
    const char *name = textured ? "textured.pov" : "plain.pov";
    ASSERT_EQ(1, povExport(name, textured, cam, modDoc.materials, modDoc.lights, modDoc.objects, NULL, 2));
    std::string out, err;
    ASSERT_EQ(0, filekitRun({"povray", std::string("+I") + name, "+W32", "+H24", "-D", "-A", "+FN"}, &out, &err));
    std::string text = out + err;
    for (size_t at = text.find("Warning"); at != std::string::npos; at = text.find("Warning", at + 1)) {
      size_t lineStart = text.rfind('\n', at);
      std::string line = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1, at - lineStart);
      EXPECT_EQ(std::string::npos, line.find("' line ")) << text.substr(lineStart + 1, 200);
    }
  }
}

// The mean column of an image's pixels that are not black; -1 for none.
double litColumn(const rasterDef *r)
{
  double sum = 0;
  long n = 0;
  for (int i = 0; i < r->width * r->height; i++)
    if (r->pixels[i] & 0xFFFFFF)
      sum += i % r->width, n++;
  return n ? sum / (double)n : -1;
}

// The sample scene through Camera00 rendered by POV-Ray from our export:
// the box and the cone lie on the sides the tracer (and the views) give
// them, the box right of the cone.
TEST_F(PovRenderTest, TheSampleSceneLiesAsTheTracerAndTheViewsShowIt)
{
  std::string sample = std::string(ZV_TEST_DATA) + "/../../data/models/sample.3de";
  ASSERT_EQ(1, sceneLoad(&modDoc, sample.c_str()));
  cameraDef *cam = modDoc.cameras ? (cameraDef *)modDoc.cameras->item : NULL;
  ASSERT_TRUE(cam);
  updateCameraFrame(cam);
  double columns[2][2];  // [tracer, POV-Ray][box, cone]
  const char *kinds[2] = {"Box", "Cone"};
  for (int k = 0; k < 2; k++) {
    modObjDef *shown = NULL;
    for (listDef *n = modDoc.objects; n; n = n->next) {
      modObjDef *o = (modObjDef *)n->item;
      o->visible = o->def.name && strncmp(o->def.name, kinds[k], strlen(kinds[k])) == 0;
      if (o->visible)
        shown = o;
    }
    ASSERT_TRUE(shown) << kinds[k];
    rasterDef *traced = expsceneTrace(cam, 320, 240);
    rasterDef *image = render(k ? "cone.pov" : "box.pov", cam, POV_PLAIN);
    ASSERT_TRUE(image);
    columns[0][k] = litColumn(traced);
    columns[1][k] = litColumn(image);
    rasterFree(traced);
    rasterFree(image);
  }
  for (int r = 0; r < 2; r++) {
    SCOPED_TRACE(r ? "POV-Ray" : "tracer");
    ASSERT_GE(columns[r][0], 0);
    ASSERT_GE(columns[r][1], 0);
    EXPECT_GT(columns[r][0], columns[r][1] + 32) << "box " << columns[r][0] << ", cone " << columns[r][1];
  }
}

}  // namespace
