// The RIB export: the golden file of the fixed scene; a small reader that
// checks every file written (requests of the known set, balanced blocks,
// declared tokens, parameter sizes) and projects its polygons through the
// camera transform into a mask compared with the ray tracer's image; the
// writers' cases; TIFF images read back; and the camera basis, surfaces and
// names that must stay sound.
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../scene/filekit.h"
#include "expscene.h"
#include "exportkit.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "raster.h"
#include "ribexport.h"
#include "scenelight.h"
#include "testkit.h"
#include "texture.h"
#include "zvmem.h"

namespace fs = std::filesystem;

namespace {

// ---- the reader -------------------------------------------------------------------------

struct ribValueDef {
  int kind;  // 's' string, 'n' number, 'a' array of numbers, 'A' array of strings
  std::string text;
  std::vector<double> numbers;
};

struct ribRequestDef {
  std::string name;
  std::vector<ribValueDef> args;
};

struct ribReadDef {
  std::vector<ribRequestDef> requests;
  std::string error;  // the first fault found; empty when the file is sound
};

const std::set<std::string> knownRequests = {
    "Declare",    "Display",         "ShadingRate",  "FrameBegin",   "FrameEnd",  "Format",
    "Projection", "DepthOfField",    "Transform",    "WorldBegin",   "WorldEnd",  "Attribute",
    "LightSource", "AttributeBegin", "AttributeEnd", "TransformBegin", "TransformEnd", "Surface",
    "Color",      "Polygon",         "Sphere",       "Cylinder",     "Disk",      "Cone",
    "Torus"};
// Tokens the standard defines (parameters of the requests and shaders used).
const std::set<std::string> standardTokens = {"P",  "N",  "st", "fov", "intensity", "lightcolor", "from",
                                              "to", "Ka", "Kd", "Ks",  "roughness", "specularcolor",
                                              "texturename", "name", "shadows"};

ribReadDef ribRead(const std::string &text)
{
  ribReadDef r;
  size_t at = 0, n = text.size();
  auto fail = [&](const std::string &why) {
    if (r.error.empty())
      r.error = why;
  };
  auto readString = [&]() {
    std::string s;
    at++;
    while (at < n && text[at] != '"') {
      if (text[at] == '\\' && at + 1 < n)
        at++;
      s += text[at++];
    }
    if (at >= n)
      fail("unterminated string");
    at++;
    return s;
  };
  auto isNumberStart = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; };
  auto readNumber = [&]() {
    char *end;
    double v = strtod(text.c_str() + at, &end);
    if (end == text.c_str() + at || !std::isfinite(v))
      fail("bad number at " + std::to_string(at));
    at = end == text.c_str() + at ? at + 1 : (size_t)(end - text.c_str());
    return v;
  };
  while (at < n && r.error.empty()) {
    char c = text[at];
    if (isspace((unsigned char)c)) {
      at++;
    } else if (c == '#') {
      while (at < n && text[at] != '\n')
        at++;
    } else if (isalpha((unsigned char)c)) {
      size_t start = at;
      while (at < n && isalnum((unsigned char)text[at]))
        at++;
      std::string name = text.substr(start, at - start);
      if (!knownRequests.count(name))
        fail("unknown request " + name);
      r.requests.push_back({name, {}});
    } else if (r.requests.empty()) {
      fail("a value before any request");
    } else if (c == '"') {
      r.requests.back().args.push_back({'s', readString(), {}});
    } else if (c == '[') {
      at++;
      ribValueDef v = {'a', "", {}};
      for (;;) {
        while (at < n && isspace((unsigned char)text[at]))
          at++;
        if (at >= n) {
          fail("unterminated array");
          break;
        }
        if (text[at] == ']') {
          at++;
          break;
        }
        if (text[at] == '"') {
          v.kind = 'A';
          v.text = readString();
        } else if (isNumberStart(text[at])) {
          v.numbers.push_back(readNumber());
        } else {
          fail("bad array element");
          break;
        }
      }
      r.requests.back().args.push_back(v);
    } else if (isNumberStart(c)) {
      r.requests.back().args.push_back({'n', "", {readNumber()}});
    } else {
      fail(std::string("stray byte ") + c);
    }
  }
  return r;
}

int numberCount(const ribValueDef &v) { return v.kind == 'n' || v.kind == 'a' ? (int)v.numbers.size() : 0; }

// The checks of a file: blocks, declarations, parameter lists and sizes.
std::string ribCheck(const ribReadDef &r)
{
  if (!r.error.empty())
    return r.error;
  std::vector<std::string> open;
  std::set<std::string> declared;
  for (const ribRequestDef &q : r.requests) {
    const std::string &name = q.name;
    for (const char *block : {"Frame", "World", "Attribute", "Transform"}) {
      if (name == std::string(block) + "Begin")
        open.push_back(block);
      if (name == std::string(block) + "End") {
        if (open.empty() || open.back() != block)
          return name + " closes no " + block + " block";
        open.pop_back();
      }
    }
    if (name == "Declare") {
      if (q.args.size() != 2 || q.args[0].kind != 's' || q.args[1].kind != 's')
        return "Declare takes two strings";
      declared.insert(q.args[0].text);
      continue;
    }
    // Parameter lists: after the fixed arguments, token / value pairs.
    size_t fixed = name == "LightSource" ? 2 : name == "Surface" || name == "Projection" ? 1 : name == "Attribute" ? 1 : 0;
    if (name == "Polygon" || name == "LightSource" || name == "Surface" || name == "Projection" ||
        name == "Attribute") {
      if (q.args.size() < fixed || (q.args.size() - fixed) % 2)
        return name + ": a token without its value";
      std::map<std::string, int> sizes;
      for (size_t i = fixed; i < q.args.size(); i += 2) {
        if (q.args[i].kind != 's')
          return name + ": a value where a token belongs";
        const std::string &tok = q.args[i].text;
        if (!standardTokens.count(tok) && !declared.count(tok))
          return name + ": undeclared token " + tok;
        sizes[tok] = q.args[i + 1].kind == 'A' || q.args[i + 1].kind == 's' ? 1 : numberCount(q.args[i + 1]);
      }
      if (name == "Polygon") {
        int p = sizes.count("P") ? sizes["P"] : 0;
        if (p < 9 || p % 3)
          return "Polygon: P of " + std::to_string(p) + " numbers";
        if (sizes.count("N") && sizes["N"] != p)
          return "Polygon: N and P differ in size";
        if (sizes.count("st") && sizes["st"] != p / 3 * 2)
          return "Polygon: st of the wrong size";
      }
      continue;
    }
    const std::map<std::string, int> counts = {{"Transform", 16}, {"Format", 3}, {"DepthOfField", 3},
                                               {"Color", 3},      {"Sphere", 4}, {"Cylinder", 4},
                                               {"Disk", 3},       {"Cone", 3},   {"Torus", 5},
                                               {"ShadingRate", 1}, {"FrameBegin", 1}};
    auto it = counts.find(name);
    if (it != counts.end()) {
      int total = 0;
      for (const ribValueDef &v : q.args)
        total += numberCount(v);
      if (total != it->second)
        return name + " takes " + std::to_string(it->second) + " numbers, not " + std::to_string(total);
    }
  }
  if (!open.empty())
    return open.back() + " block left open";
  return "";
}

// The polygons of the world projected through the camera transform (the
// last Transform before WorldBegin) as the tracer's camera sees them: focal
// f in units of the larger side.  Polygons inside a block with its own
// Transform (the quadrics') are not drawn.
expsceneMaskDef ribMask(const ribReadDef &r, int w, int h, double focal)
{
  expsceneMaskDef m;
  m.width = w;
  m.height = h;
  m.on.assign((size_t)w * h, 0);
  std::vector<double> camera(16, 0.0);
  int inWorld = 0, placed = 0;
  double size = w >= h ? w : h;
  for (const ribRequestDef &q : r.requests) {
    if (q.name == "WorldBegin")
      inWorld = 1;
    if (q.name == "TransformBegin")
      placed = 0;
    if (q.name == "Transform") {
      if (inWorld)
        placed = 1;
      else
        camera = q.args[0].numbers;
    }
    if (q.name != "Polygon" || placed)
      continue;
    const std::vector<double> &P = q.args[1].numbers;
    std::vector<double> xs, ys;
    int behind = 0;
    for (size_t k = 0; k + 2 < P.size(); k += 3) {
      double c[3];
      for (int j = 0; j < 3; j++)
        c[j] = P[k] * camera[j] + P[k + 1] * camera[4 + j] + P[k + 2] * camera[8 + j] + camera[12 + j];
      behind |= c[2] <= 0;
      xs.push_back(w / 2 + size * focal * c[0] / c[2]);
      ys.push_back(h / 2 - size * focal * c[1] / c[2]);
    }
    if (behind)
      continue;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int inside = 0;
        for (size_t a = 0, b = xs.size() - 1; a < xs.size(); b = a++)
          if ((ys[a] > y) != (ys[b] > y) && x < (xs[b] - xs[a]) * (y - ys[a]) / (ys[b] - ys[a]) + xs[a])
            inside = !inside;
        if (inside)
          m.on[(size_t)y * w + x] = 1;
      }
  }
  return m;
}

const ribRequestDef *firstOf(const ribReadDef &r, const std::string &name, size_t from = 0)
{
  for (size_t i = from; i < r.requests.size(); i++)
    if (r.requests[i].name == name)
      return &r.requests[i];
  return NULL;
}

// ---- the tests --------------------------------------------------------------------------

class RibExportTest : public testing::Test {
 protected:
  std::string dir, oldCwd;
  cameraDef *cam = NULL;
  void SetUp() override
  {
    ASSERT_TRUE(testEnterTempDir("ribexport", &dir, &oldCwd));
    ribExportReset();
    cam = expsceneBuild();
  }
  void TearDown() override
  {
    modDocReset();
    rawMaterialResetDefaults();
    ribExportReset();
    exportFailuresClear();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  std::string exportScene(const char *name)
  {
    EXPECT_EQ(1, ribExport(name, cam, modDoc.lights, modDoc.objects)) << exportFailures();
    return testReadFile(name);
  }
};

TEST_F(RibExportTest, GoldenFileOfTheFixedSceneIsSound)
{
  std::string text = exportScene("scene.rib");
  std::string golden = testReadFile(testDataPath("render/scene.rib"));
  if (text != golden) {
    testWriteFile(testOutPath("scene.rib"), text);
    ADD_FAILURE() << "scene.rib differs from tests/data/render/scene.rib; the actual file is "
                  << testOutPath("scene.rib");
  }
  EXPECT_EQ("", ribCheck(ribRead(text)));
}

TEST_F(RibExportTest, PolygonsProjectOntoTheTracersImage)
{
  // Quadrics are no polygons: only the polygon objects are compared.
  for (const char *name : {"Cyl both", "Cyl first", "Cyl none", "Sphere", "Cone", "Torus"})
    expsceneObject(name)->visible = 0;
  ribReadDef r = ribRead(exportScene("poly.rib"));
  ASSERT_EQ("", ribCheck(r));
  rasterDef *traced = expsceneTrace(cam, 320, 240);
  expsceneMaskDef tracer = expsceneMaskOf(traced);
  rasterFree(traced);
  double focal = 1.0 / (2.0 * tan(cam->fov / 2.0 * M_PI / 180.0));
  expsceneMaskDef rib = ribMask(r, 320, 240, focal);
  int covered = 0;
  for (uint8_t v : tracer.on)
    covered += v;
  EXPECT_GT(covered, 2000);
  EXPECT_EQ(0, expsceneMaskMismatch(tracer, rib));
}

TEST_F(RibExportTest, WritersFollowTheirRules)
{
  ribSettings.lensDiameter = 0;
  ribSettings.focalDistance = 123;
  std::string text = exportScene("scene.rib");
  ribReadDef r = ribRead(text);
  // A box is polygons; a torus of one material a quadric; a sphere of two
  // materials polygons.
  auto block = [&](const char *name) {
    size_t at = text.find(std::string("[ \"") + name + "\" ]");
    return at == std::string::npos ? std::string() : text.substr(at, text.find("AttributeEnd", at) - at);
  };
  EXPECT_GT(expsceneCount(block("Box_one.two"), "  Polygon \"P\""), 5);
  EXPECT_EQ(0, expsceneCount(block("Box_one.two"), "Transform ["));
  EXPECT_GT(expsceneCount(block("Sphere_two"), "  Polygon \"P\""), 50);
  EXPECT_EQ(0, expsceneCount(block("Sphere_two"), "Sphere 2"));
  EXPECT_EQ(1, expsceneCount(block("Sphere"), "Sphere 2 -2 2 360\n"));
  EXPECT_EQ(1, expsceneCount(text, "            0 0 15 1 ]\nTorus 2.5 0.7 0 360 360\n"));
  // The torus with a face of another material: polygons.
  modObjDef *torus = expsceneObject("Torus");
  rawMaterialDef *own = face3dMaterial(&torus->mesh.faces[0]);
  face3dSetMaterial(&torus->mesh.faces[0], &defaultMat);
  std::string one = text;
  text = exportScene("two.rib");
  EXPECT_EQ(0, expsceneCount(text, "Torus 2.5"));
  EXPECT_EQ(torus->mesh.nbFaces, expsceneCount(block("Torus"), "  Polygon \"P\""));
  face3dSetMaterial(&torus->mesh.faces[0], own);
  text = one;
  EXPECT_EQ(1, expsceneCount(text, "Cylinder 1.5 -2 2 360\nDisk -2 1.5 -360\nTransformEnd"));
  EXPECT_EQ(1, expsceneCount(text, "Cylinder 1.5 -2 2 360\nDisk -2 1.5 -360\nDisk 2 1.5 360\n"));
  EXPECT_EQ(1, expsceneCount(text, "Cone 4 2 360\nDisk 0 2 -360\n"));
  // The spot: radius 30 and falloff 40 degrees in radians.
  EXPECT_EQ(1, expsceneCount(text, "\"conefull\" [ 0.523599 ] \"coneoff\" [ 0.698132 ]\n"));
  EXPECT_EQ(1, expsceneCount(text, "LightSource \"zvPointlight\" 1  \"intensity\" [ 0.5 ] \"lightcolor\" [1 1 1] "
                             "\"from\" [30 -20 -10]  \"fadebegin\" [ 10 ] \"fadeend\" [ 100 ] \n"));
  EXPECT_EQ(1, expsceneCount(text, "DepthOfField 1e+38 1e-10 1\n"));
  const ribRequestDef *display = firstOf(r, "Display");
  ASSERT_TRUE(display);
  EXPECT_EQ("scene.tiff", display->args[0].text);
  // A lens: f-stop, focal length and distance (640 x 480: aspect 1).
  ribSettings.width = 640;
  ribSettings.height = 480;
  ribSettings.lensDiameter = 2;
  EXPECT_EQ(1, expsceneCount(exportScene("lens.rib"), "DepthOfField 0.866025 1.73205 123\n"));
  // A zero height read from the window: no division by it; nor a quotient
  // past the int range (the fields are read with no range check).
  ribSettings.height = 0;
  EXPECT_EQ("", ribCheck(ribRead(exportScene("zero.rib"))));
  ribSettings.width = INT_MIN;
  ribSettings.height = -1;
  EXPECT_EQ("", ribCheck(ribRead(exportScene("overflow.rib"))));
}

// Four faces of one material and texture: one image, named by the object,
// in the export folder, read back with the texture's pixels.
TEST_F(RibExportTest, FacesOfOneTextureShareOneTiff)
{
  std::string text = exportScene("scene.rib");
  EXPECT_EQ(4, expsceneCount(text, "\"texturename\" \"Grid_tex000.tif\""));
  EXPECT_EQ(4, expsceneCount(text, "Surface \"paintedplastic\""));
  std::vector<std::string> images;
  for (auto &e : fs::directory_iterator("."))
    if (e.path().extension() == ".tif")
      images.push_back(e.path().filename());
  EXPECT_EQ(std::vector<std::string>{"Grid_tex000.tif"}, images);
  std::string ppm, info;
  int status = filekitRun({"tifftopnm", "Grid_tex000.tif"}, &ppm, NULL);
  if (status < 0 || filekitRun({"tiffinfo", "Grid_tex000.tif"}, &info, NULL) < 0)
    GTEST_SKIP() << "tifftopnm or tiffinfo is not installed (Debian packages netpbm, libtiff-tools)";
  EXPECT_NE(std::string::npos, info.find("Image Width: 4 Image Length: 4"));
  ASSERT_EQ(0, status);
  rasterDef *back = expsceneReadPpm(ppm);
  ASSERT_TRUE(back);
  const textureDef *tex = (const textureDef *)modDoc.textures->item;
  EXPECT_EQ(0, memcmp(back->pixels, tex->raster->pixels, 16 * sizeof(uint32_t)));
  rasterFree(back);
}

TEST_F(RibExportTest, OutsideNamesStaySound)
{
  // An object name that climbs out of the folder, with quotes and
  // backslashes: the image stays in the folder, the strings stay closed.
  modObjDef *grid = expsceneObject("Grid.tex");
  memFree(grid->def.name);
  grid->def.name = memStrdup("../..\\x \"q\"");
  fs::create_directory("sub");
  std::string text = exportScene("sub/s.rib");
  EXPECT_EQ("", ribCheck(ribRead(text)));
  EXPECT_TRUE(fs::exists("sub/______x__q_000.tif"));
  EXPECT_EQ(1, expsceneCount(text, "Attribute \"identifier\" \"name\" [ \"../..\\\\x_\\\"q\\\"\" ]\n"));
  EXPECT_FALSE(fs::exists("../x \"q\"000.tif"));
  // An all-black material of shininess 0: finite values only.  (The
  // built-in materials are shared by every test: they stay.)
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *m = (rawMaterialDef *)n->item;
    if (m == &defaultMat || m == &defaultSmoothMat)
      continue;
    memset(m->ambient, 0, 3);
    memset(m->diffuse, 0, 3);
    memset(m->specular, 0, 3);
    m->shininess = 0;
  }
  text = exportScene("black.rib");
  EXPECT_EQ("", ribCheck(ribRead(text)));
  EXPECT_EQ(0, expsceneCount(text, "nan"));
  EXPECT_EQ(0, expsceneCount(text, "inf"));
  EXPECT_GT(expsceneCount(text, "\"Ka\" [0] \"Kd\" [0] \"Ks\" [0]\"roughness\" [1e+06]"), 10);
}

// A camera looking straight down: the basis falls back to the camera's own
// up vector instead of collapsing.
TEST_F(RibExportTest, VerticalCameraKeepsABasis)
{
  for (float dy : {-1.0f, 1.0f}) {
    cam->position = point3dDef();
    cam->position.y = 40 * -dy;
    cam->aim = point3dDef();
    cam->up = point3dDef();
    cam->up.z = 1;
    ribReadDef r = ribRead(exportScene("down.rib"));
    ASSERT_EQ("", ribCheck(r));
    const ribRequestDef *t = firstOf(r, "Transform");
    ASSERT_TRUE(t);
    const std::vector<double> &M = t->args[0].numbers;
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) {
        double dot = M[a] * M[b] + M[4 + a] * M[4 + b] + M[8 + a] * M[8 + b];
        EXPECT_NEAR(a == b ? 1.0 : 0.0, dot, 1e-5) << dy << " columns " << a << " " << b;
      }
    // The view direction is the third column.
    EXPECT_NEAR(dy, M[4 + 2], 1e-6);
  }
}

TEST_F(RibExportTest, FailuresAreReported)
{
  EXPECT_EQ(0, ribExport("no/such/folder/x.rib", cam, modDoc.lights, modDoc.objects));
  EXPECT_NE(std::string::npos, exportFailures().find("no/such/folder/x.rib"));
  fs::create_directory("Grid_tex000.tif");
  EXPECT_EQ(0, ribExport("s.rib", cam, modDoc.lights, modDoc.objects));
  EXPECT_NE(std::string::npos, exportFailures().find("Grid_tex000.tif"));
  EXPECT_TRUE(fs::exists("s.rib"));
}

}  // namespace
