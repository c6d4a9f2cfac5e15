// The POV-Ray export: golden files of the fixed scene (both file types),
// the cases of the writers (fans and degenerate triangles, primitives and
// their mesh fallback, cylinder caps, colours, identifiers, images, the
// subdivision level), the identifiers and image names that names from a
// scene file may not break, and failures that are reported.
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "../scene/filekit.h"
#include "expscene.h"
#include "exportkit.h"
#include "imgfile.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "povexport.h"
#include "raster.h"
#include "scenelight.h"
#include "testkit.h"
#include "texture.h"
#include "zvmem.h"

namespace fs = std::filesystem;

namespace {

class PovExportTest : public testing::Test {
 protected:
  std::string dir, oldCwd;
  cameraDef *cam = NULL;
  int built = 0;
  void SetUp() override
  {
    ASSERT_TRUE(testEnterTempDir("povexport", &dir, &oldCwd));
    povExportReset();
  }
  void TearDown() override
  {
    modDocReset();
    povExportReset();
    exportFailuresClear();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // The fixed scene (built on first use) exported to name in the current
  // folder; the file's text.
  std::string exportScene(const char *name, int textured, int sdsLevel = 2)
  {
    if (!built) {
      cam = expsceneBuild();
      built = 1;
    }
    EXPECT_EQ(1, povExport(name, textured, cam, modDoc.materials, modDoc.lights, modDoc.objects, modDoc.povText,
                           sdsLevel))
        << exportFailures();
    return testReadFile(name);
  }
};

// The block that starts with head, up to its closing "}\n" at the line start.
std::string blockOf(const std::string &text, const std::string &head)
{
  size_t at = text.find(head);
  if (at == std::string::npos)
    return "";
  size_t end = text.find("\n}\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end + 3 - at);
}

void expectGolden(const std::string &actual, const char *name)
{
  std::string golden = testReadFile(testDataPath(std::string("render/") + name));
  if (actual != golden) {
    testWriteFile(testOutPath(name), actual);
    ADD_FAILURE() << name << " differs from tests/data/render/" << name << "; the actual file is "
                  << testOutPath(name);
  }
}

TEST_F(PovExportTest, GoldenFilesOfTheFixedScene)
{
  expectGolden(exportScene("scene.pov", POV_TEXTURED), "scene.pov");
  expectGolden(exportScene("plain.pov", POV_PLAIN), "plain.pov");
}

// Every declared identifier is valid and declared once; every texture named
// is declared before.
TEST_F(PovExportTest, IdentifiersAreValidUniqueAndDeclared)
{
  std::string text = exportScene("scene.pov", POV_TEXTURED);
  std::set<std::string> declared;
  std::regex decl("#declare ([^ ]+) = texture"), use("texture\\{ ([^ ]+) \\}");
  for (std::sregex_iterator i(text.begin(), text.end(), decl), e; i != e; ++i) {
    std::string id = (*i)[1];
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z_][A-Za-z0-9_]*"))) << id;
    EXPECT_FALSE(povReservedWord(id.c_str())) << id;
    EXPECT_TRUE(declared.insert(id).second) << id << " declared twice";
  }
  int uses = 0;
  for (std::sregex_iterator i(text.begin(), text.end(), use), e; i != e; ++i, uses++)
    EXPECT_TRUE(declared.count((*i)[1])) << (*i)[1] << " is not declared";
  EXPECT_GT(uses, 10);
  EXPECT_NE(std::string::npos, text.find("#declare Mat_1_a = texture"));
  EXPECT_NE(std::string::npos, text.find("#declare zv_box = texture"));
}

TEST_F(PovExportTest, WritersFollowTheirRules)
{
  std::string text = exportScene("scene.pov", POV_TEXTURED);
  // A five-point face gives three triangles numbered 0; the degenerate
  // triangle (face 1) gives none.
  std::string penta = blockOf(text, "mesh {  // Penta_gon untextured part");
  EXPECT_EQ(3, expsceneCount(penta, "smooth_triangle { // face 0\n"));
  EXPECT_EQ(0, expsceneCount(penta, "// face 1\n"));
  // Two materials: a mesh, not a sphere; one material: the sphere.
  EXPECT_EQ(0, expsceneCount(text, "sphere {  // Sphere_two"));
  EXPECT_EQ(1, expsceneCount(text, "mesh {  // Sphere_two untextured part"));
  EXPECT_EQ(1, expsceneCount(text, "sphere {  // Sphere\n  <0, 0, 0>, 2\n"));
  EXPECT_EQ(1, expsceneCount(text, "box {  // Box_one_two\n  <2, 1.5, 1>, <-2, -1.5, -1>\n"));
  // The torus turned a quarter about y: the matrix lines are the columns.
  EXPECT_EQ(1, expsceneCount(text, "torus {  // Torus\n  2.5, 0.7\n  rotate <90, 0, 0>\n  matrix < 6.12323e-17, 0, -1,\n"
                             "           0, 1, 0,\n           1, 0, 6.12323e-17,\n           0, 0, 15>\n"));
  EXPECT_EQ(1, expsceneCount(text, "cone {  // Cone\n  <0, 0, 0>, 2,\n  <0, 0, 4>, 0\n  matrix"));
  // Cylinder caps: both give neither "open" nor discs; the first only gives
  // "open" and one disc at -h/2; none gives "open" and no disc.
  struct {
    const char *name;
    int open, discs;
    const char *disc;
  } caps[] = {{"Cyl_both", 0, 0, ""}, {"Cyl_first", 1, 1, "  <0, 0, -2>,\n"}, {"Cyl_none", 1, 0, ""}};
  for (auto &c : caps) {
    std::string cyl = blockOf(text, std::string("cylinder {  // ") + c.name + "\n");
    EXPECT_EQ(c.open, expsceneCount(cyl, "  open\n")) << c.name;
    EXPECT_EQ(c.discs, expsceneCount(text, std::string("disc {  // ") + c.name + "\n" + c.disc)) << c.name;
  }
  EXPECT_EQ(1, expsceneCount(blockOf(text, "#declare Mat_1_a = texture"), "    ambient rgb <0.501961, 1, 0>\n"));
  EXPECT_EQ(0, expsceneCount(text, "Hidden"));
  // Spot and point light.
  EXPECT_EQ(1, expsceneCount(text, "  rgb <1, 0.784314, 0.392157>\n  spotlight\n  radius 30\n  falloff 40\n"
                             "  point_at <0, 0, 0>\n"));
  EXPECT_EQ(1, expsceneCount(text, "light_source { <30, -20, -10>,\n  rgb <0.5, 0.5, 0.5>\n}\n"));
}

TEST_F(PovExportTest, TexturedMeshesWriteTheirImagesPlainOnesNone)
{
  std::string text = exportScene("scene.pov", POV_TEXTURED);
  std::string grid = blockOf(text, "mesh {  // Grid_tex textured part");
  EXPECT_EQ(8, expsceneCount(grid, "  uv_vectors "));
  EXPECT_EQ(1, expsceneCount(grid, "  uv_mapping\n"));
  EXPECT_EQ(1, expsceneCount(text, "      tga \"wood_grain.tga\"\n"));
  EXPECT_EQ(1, expsceneCount(text, "#declare zv_grey_1_0_0_0 = texture {\n  pigment {\n    image_map {\n"));
  // The image reads back with the texture's pixels.
  ASSERT_TRUE(fs::exists("wood_grain.tga"));
  std::string ppm;
  int status = filekitRun({"tgatoppm", "wood_grain.tga"}, &ppm, NULL);
  if (status < 0)
    GTEST_SKIP() << "tgatoppm is not installed (Debian package netpbm)";
  ASSERT_EQ(0, status);
  rasterDef *back = expsceneReadPpm(ppm);
  ASSERT_TRUE(back);
  const textureDef *tex = (const textureDef *)modDoc.textures->item;
  EXPECT_EQ(0, memcmp(back->pixels, tex->raster->pixels, 16 * sizeof(uint32_t)));
  rasterFree(back);

  // "POV 3.1": plain meshes and no image at all.
  fs::create_directory("plain");
  std::string plain = exportScene("plain/plain.pov", POV_PLAIN);
  EXPECT_EQ(0, expsceneCount(plain, "uv_vectors"));
  EXPECT_EQ(1, expsceneCount(plain, "mesh {  // Grid_tex\n"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator("plain"), fs::directory_iterator()));
}

// A texture with an alpha map: one 32-bit image, its colour from the
// texture and its alpha the grey levels of the alpha texture.
TEST_F(PovExportTest, AnAlphaMapGoesIntoTheImagesAlphaChannel)
{
  exportScene("first.pov", POV_PLAIN);
  rasterDef *grey = rasterNew(4, 4, 0);
  for (int i = 0; i < 16; i++)
    grey->pixels[i] = (uint32_t)(i * 16) * 0x010101u;
  textureDef *alpha = textureNew("alpha map.tga", grey);
  listAppend(&modDoc.textures, alpha);
  obj3dDef *m = &expsceneObject("Grid.tex")->mesh;
  midmapDef **slots = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
  slots[0] = m->textures[0];
  slots[1] = alpha->mipmap;
  memFree(m->textures);
  m->textures = slots;
  m->nbTextures = 2;
  for (int i = 0; i < m->nbFaces; i++)
    face3dSetMap(&m->faces[i], FACE3D_ALPHA, 1);
  std::string text = exportScene("alpha.pov", POV_TEXTURED);
  EXPECT_EQ(1, expsceneCount(text, "#declare zv_grey_1_2_0_0 = texture {"));
  EXPECT_FALSE(fs::exists("alpha_map.tga"));
  std::string ppm, pgm;
  int status = filekitRun({"tgatoppm", "-alphaout=-", "wood_grain.tga"}, &pgm, NULL);
  if (status < 0)
    GTEST_SKIP() << "tgatoppm is not installed (Debian package netpbm)";
  ASSERT_EQ(0, status);
  ASSERT_EQ(0, filekitRun({"tgatoppm", "wood_grain.tga"}, &ppm, NULL));
  rasterDef *colour = expsceneReadPpm(ppm);
  ASSERT_TRUE(colour);
  const textureDef *tex = (const textureDef *)modDoc.textures->item;
  EXPECT_EQ(0, memcmp(colour->pixels, tex->raster->pixels, 16 * sizeof(uint32_t)));
  rasterFree(colour);
  // The alpha as a binary PGM: the alpha texture's grey levels (weights
  // summing to 4095/4096) in order.
  ASSERT_GE(pgm.size(), 16u);
  std::string levels = pgm.substr(pgm.size() - 16);
  for (int i = 0; i < 16; i++)
    EXPECT_EQ((i * 16 * 4095) >> 12, (uint8_t)levels[i]) << i;
}

TEST_F(PovExportTest, SubdivisionLevelOfMinusOne)
{
  modDocReset();
  built = 1;
  obj3dDef *cube = meshkitCube();
  modObjDef *sds = modObjNew(&modDoc, CSG3D_SDS, "Sds", cube);
  sds->def.intParams[0] = 1;
  // Plain: no subdivision, six quads; textured: the object's own level, 24.
  struct {
    int textured, triangles;
  } cases[] = {{POV_PLAIN, 12}, {POV_TEXTURED, 48}};
  for (auto &c : cases) {
    std::string text = exportScene("sds.pov", c.textured, -1);
    EXPECT_EQ(c.triangles, expsceneCount(text, "smooth_triangle")) << c.textured;
  }
}

TEST_F(PovExportTest, NamesBecomeValidIdentifiers)
{
  struct {
    const char *name, *id;
  } cases[] = {
      {"Mat 1.a", "Mat_1_a"}, {"tab\tname", "tab_name"}, {"box", "zv_box"},   {"x", "zv_x"},
      {"1st", "zv_1st"},      {"a-b(c)", "a_b_c_"},      {"\xfc" "ber", "_ber"}, {"", "zv_"},
      {NULL, "zv_"},          {"Box", "Box"},
  };
  for (auto &c : cases)
    EXPECT_STREQ(c.id, povName(c.name)) << (c.name ? c.name : "NULL");
  std::string longName(300, 'a');
  EXPECT_EQ(std::string(POV_NAME_MAX, 'a'), povName(longName.c_str()));
}

TEST_F(PovExportTest, MaterialsOfOneIdentifierAreTakenApart)
{
  modDocReset();
  built = 1;
  rawMaterialDef *a = rawMaterialCopy(&defaultMat), *b = rawMaterialCopy(&defaultMat);
  memFree(a->name);
  memFree(b->name);
  a->name = memStrdup("A.b");
  b->name = memStrdup("A b");
  listAppend(&modDoc.materials, a);
  listAppend(&modDoc.materials, b);
  obj3dDef *m = meshkitTetra();
  face3dSetMaterial(&m->faces[0], a);
  face3dSetMaterial(&m->faces[1], b);
  modObjNew(&modDoc, CSG3D_MESH, "T", m);
  std::string text = exportScene("two.pov", POV_PLAIN);
  EXPECT_EQ(1, expsceneCount(text, "#declare A_b = texture"));
  EXPECT_EQ(1, expsceneCount(text, "#declare A_b_2 = texture"));
  EXPECT_EQ(1, expsceneCount(text, "// face 0\n    <"));
  EXPECT_NE(std::string::npos, blockOf(text, "smooth_triangle { // face 0").find("texture{ A_b }"));
  EXPECT_NE(std::string::npos, blockOf(text, "smooth_triangle { // face 1").find("texture{ A_b_2 }"));
}

// Image names come from texture names; quotes and backslashes in the folder
// stay inside the string.
TEST_F(PovExportTest, ImageNamesStayInTheExportFolder)
{
  exportScene("first.pov", POV_PLAIN);
  textureDef *tex = (textureDef *)modDoc.textures->item;
  struct {
    const char *name, *file;
  } cases[] = {{"..\\..\\up.tga", "up.tga"}, {"we\"ird name.tga", "we_ird_name.tga"}, {"", "texture.tga"}};
  fs::create_directory("out\"q");
  for (auto &c : cases) {
    memFree(tex->name);
    tex->name = memStrdup(c.name);
    std::string text = exportScene("out\"q/s.pov", POV_TEXTURED);
    EXPECT_TRUE(fs::exists(std::string("out\"q/") + c.file)) << c.name;
    EXPECT_EQ(1, expsceneCount(text, std::string("      tga \"out\\\"q/") + c.file + "\"\n")) << c.name;
    fs::remove(std::string("out\"q/") + c.file);
  }
  EXPECT_EQ(1, std::distance(fs::directory_iterator("out\"q"), fs::directory_iterator()));
  EXPECT_FALSE(fs::exists("../../up.tga"));
}

TEST_F(PovExportTest, FailuresAreReported)
{
  exportScene("first.pov", POV_PLAIN);
  // A folder that does not exist: nothing written, the reason given.
  EXPECT_EQ(0, povExport("no/such/folder/x.pov", POV_TEXTURED, cam, modDoc.materials, modDoc.lights,
                         modDoc.objects, NULL, 2));
  EXPECT_NE(std::string::npos, exportFailures().find("no/such/folder/x.pov"));
  // An image that cannot be written (a folder in its place): reported, the
  // scene file still written.
  fs::create_directory("wood_grain.tga");
  EXPECT_EQ(0, povExport("s.pov", POV_TEXTURED, cam, modDoc.materials, modDoc.lights, modDoc.objects, NULL, 2));
  EXPECT_NE(std::string::npos, exportFailures().find("wood_grain.tga"));
  EXPECT_TRUE(fs::exists("s.pov"));
  // Without a camera no camera block (POV-Ray's default camera).
  EXPECT_EQ(1, povExport("nocam.pov", POV_PLAIN, NULL, modDoc.materials, NULL, NULL, "// scene text", 2));
  EXPECT_EQ("// Created by Zevora\n\n\n\n\n#declare", testReadFile("nocam.pov").substr(0, 33));
  EXPECT_EQ(1, expsceneCount(testReadFile("nocam.pov"), "\n// scene text\n"));
}

}  // namespace
