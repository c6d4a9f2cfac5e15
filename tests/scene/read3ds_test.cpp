// 3DS import: hand-built files for the chunk rules, maps found beside the
// model whatever their case, damaged files, and the samples against assimp.
#include <gtest/gtest.h>
#include <dirent.h>
#include <string.h>

#include <string>
#include <vector>

#include "filekit.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "imgfile.h"
#include "raster.h"
#include "read3ds.h"
#include "testkit.h"
#include "vrmlfile.h"
#include "xchange.h"

namespace {

class Read3dsTest : public MeshTest, public filekitUiRecorder {
 protected:
  void SetUp() override
  {
    MeshTest::SetUp();
    install();
  }
  void TearDown() override { remove(); }
};

struct read3dsDef {
  int result;
  listDef *meshes = NULL, *names = NULL;
  obj3dDef *mesh(int i) { return (obj3dDef *)listNth(&meshes, i); }
  const char *name(int i) { return (const char *)listNth(&names, i); }
  ~read3dsDef()
  {
    for (listDef *l = meshes; l; l = l->next)
      meshFreePyramids((obj3dDef *)l->item);
    xchFreeFaceMaterials(meshes);
    importListsFree(&meshes, &names);
  }
};

// ---- Little-endian chunk builders ------------------------------------------------

std::string u16(int v)
{
  return std::string{(char)(v & 255), (char)(v >> 8 & 255)};
}

std::string u32(uint32_t v)
{
  return u16((int)(v & 0xFFFF)) + u16((int)(v >> 16));
}

std::string f32(float v)
{
  uint32_t u;
  memcpy(&u, &v, 4);
  return u32(u);
}

std::string chunk(int id, const std::string &payload)
{
  return u16(id) + u32((uint32_t)payload.size() + 6) + payload;
}

std::string cstr(const std::string &s)
{
  return s + std::string(1, '\0');
}

// A material: name, byte colours, shininess 40 %, optional map file.
// The material's ambient colour is its diffuse one unless given (ambient
// >= 0: that grey).
std::string material3ds(const std::string &name, int r, int g, int b, const std::string &map = "", int ambient = -1)
{
  std::string col = chunk(0x0011, std::string{(char)r, (char)g, (char)b});
  std::string amb = ambient < 0 ? col : chunk(0x0011, std::string(3, (char)ambient));
  std::string body = chunk(0xA000, cstr(name)) + chunk(0xA010, amb) + chunk(0xA020, col) +
                     chunk(0xA030, chunk(0x0010, f32(1) + f32(0.5f) + f32(0))) + chunk(0xA040, chunk(0x0030, u16(40)));
  if (!map.empty())
    body += chunk(0xA200, chunk(0xA300, cstr(map)) + chunk(0xA354, f32(1)));
  return chunk(0xAFFF, body);
}

// A named object of one quad (two triangles) centred at (cx, 0, 0); the
// mapping coordinates after the faces, as our own writer puts them.
std::string quadObject(const std::string &name, float cx, const std::string &mat, int flag0 = 7)
{
  std::string pts = u16(4);
  float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (auto &p : xy)
    pts += f32(cx + p[0]) + f32(p[1]) + f32(0);
  std::string faces = u16(2) + u16(0) + u16(1) + u16(2) + u16(flag0) + u16(0) + u16(2) + u16(3) + u16(7);
  if (!mat.empty())
    faces += chunk(0x4130, cstr(mat) + u16(3) + u16(0) + u16(1) + u16(9));  // face 9 does not exist
  std::string uv = u16(4) + f32(0) + f32(0) + f32(1) + f32(0) + f32(1) + f32(1) + f32(0) + f32(1);
  return chunk(0x4000, cstr(name) + chunk(0x4100, chunk(0x4110, pts) + chunk(0x4120, faces) + chunk(0x4140, uv)));
}

std::string file3ds(const std::string &mdata)
{
  return chunk(0x4D4D, chunk(0x0002, u32(3)) + chunk(0x3D3D, mdata) + chunk(0xB000, "keyframer"));
}

// Two meshes of one name in a 3DS file stay two objects when the scene is
// written as OBJ.
TEST_F(Read3dsTest, MeshesOfOneNameStayApartInAnObjFile)
{
  filekitTempDir dir("twin3ds");
  testWriteFile(dir.file("twin.3ds"), file3ds(quadObject("Twin", 0, "") + quadObject("Twin", 5, "")));
  read3dsDef r;
  ASSERT_EQ(import3dsFile(dir.file("twin.3ds").c_str(), 1, &r.meshes, &r.names), READ3DS_OK);
  ASSERT_EQ(listCount(r.meshes), 2);
  EXPECT_STREQ(r.name(0), "Twin");
  EXPECT_STREQ(r.name(1), "Twin");
  std::vector<std::string> groups;
  filekitCheckObjGroups(dir.path, r.meshes, r.names, &groups);
  EXPECT_EQ(groups, (std::vector<std::string>{"Twin001_0", "Twin002_0"}));
}

TEST_F(Read3dsTest, ObjectsMaterialsMapsAndPlacement)
{
  filekitTempDir dir("read3ds");
  rasterDef *img = testMarkedRaster(256, 128);
  rasterSave(img, dir.file("Wall.BMP").c_str());
  rasterFree(img);
  std::string bytes = file3ds(material3ds("red", 200, 0, 0) + material3ds("wall", 100, 100, 100, "textures\\WALL.bmp") +
                              quadObject("A", 10, "wall", 6) + quadObject("B", 30, "wall") +
                              quadObject("C", 20, "nosuch") +
                              chunk(0x4000, cstr("Light01") + chunk(0x4600, f32(0) + f32(0) + f32(0))));
  testWriteFile(dir.file("scene.3ds"), bytes);
  read3dsDef r;
  r.result = import3dsFile(dir.file("scene.3ds").c_str(), 1, &r.meshes, &r.names);
  ASSERT_EQ(r.result, READ3DS_OK);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(listCount(r.meshes), 3);
  EXPECT_STREQ(r.name(0), "C");
  EXPECT_STREQ(r.name(2), "A");
  obj3dDef *a = r.mesh(2), *b = r.mesh(1), *c = r.mesh(0);
  // Centres 10, 30, 20: moved by minus their mean.
  vec3dDef ca, cb;
  obj3dCentroid(a, &ca);
  obj3dCentroid(b, &cb);
  EXPECT_FLOAT_EQ(ca.x, -10);
  EXPECT_FLOAT_EQ(cb.x, 10);
  // Flag word 6 gives a, c, b; 7 keeps a, b, c.  (Orientation is made
  // consistent afterwards, which keeps these two faces as read.)
  EXPECT_EQ(std::vector<int>(a->faces[0].vertexIndexes, a->faces[0].vertexIndexes + 3),
            (std::vector<int>{0, 2, 1}));
  ASSERT_EQ(a->nbTextures, 1);
  ASSERT_EQ(b->nbTextures, 1);
  EXPECT_NE(a->textures[0], b->textures[0]);  // each object its own pyramid
  EXPECT_EQ(a->textures[0]->width, 256);
  const face3dDef *f = &b->faces[0];
  EXPECT_EQ(f->drawFunc, draw3dFaceTexture);
  EXPECT_STREQ(face3dMaterial(f)->name, "wall");
  EXPECT_EQ(f->red, 100);
  EXPECT_EQ(f->colorIndex, 86);  // the nearest grey (102), as the scene file's reader takes it
  EXPECT_EQ(face3dMaterial(f)->shininess, 40);
  EXPECT_EQ(face3dMaterial(f)->specular[1], 127);
  // (0, 0) -> (0, 127) at corner 0; (1, 1) -> (255, 0) at corner 2.
  EXPECT_EQ(face3dTexturePos(f)[0][0], 0);
  EXPECT_EQ(face3dTexturePos(f)[0][1], 127);
  EXPECT_EQ(face3dTexturePos(f)[2][0], 255);
  EXPECT_EQ(face3dTexturePos(f)[2][1], 0);
  EXPECT_EQ(face3dMaterial(&c->faces[0]), &defaultMat);
  EXPECT_EQ(c->nbTextures, 0);
  for (obj3dDef *m : {a, b, c})
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
}

// A face shows its material's diffuse colour, not the dark ambient one most
// files carry.
TEST_F(Read3dsTest, FacesTakeTheDiffuseColour)
{
  filekitTempDir dir("read3dscolour");
  testWriteFile(dir.file("c.3ds"), file3ds(material3ds("paint", 150, 100, 37, "", 15) + quadObject("Q", 0, "paint")));
  read3dsDef r;
  r.result = import3dsFile(dir.file("c.3ds").c_str(), 1, &r.meshes, &r.names);
  ASSERT_EQ(r.result, READ3DS_OK);
  ASSERT_EQ(listCount(r.meshes), 1);
  const face3dDef *f = &r.mesh(0)->faces[0];
  EXPECT_EQ(f->red, 150);
  EXPECT_EQ(f->green, 100);
  EXPECT_EQ(f->blue, 37);
  EXPECT_EQ(face3dMaterial(f)->ambient[0], 15);
}

TEST_F(Read3dsTest, CamerasAndLightsOnlyAndDamagedFiles)
{
  read3dsDef lights;
  std::string only = file3ds(chunk(0x4000, cstr("Camera01") + chunk(0x4700, std::string(32, '\0'))) +
                             chunk(0x4000, cstr("Light01") + chunk(0x4600, std::string(12, '\0'))));
  EXPECT_EQ(import3dsMem(only.data(), (int64_t)only.size(), NULL, 0, &lights.meshes, &lights.names), READ3DS_OK);
  EXPECT_EQ(listCount(lights.meshes), 0);

  std::string good = file3ds(quadObject("A", 0, ""));
  std::string longName = file3ds(quadObject(std::string(600, 'n'), 0, ""));
  std::string stall = chunk(0x4D4D, u16(0x3D3D) + u32(2) + std::string(40, 'x'));
  std::string countPast = file3ds(chunk(0x4000, cstr("A") + chunk(0x4100, chunk(0x4110, u16(500) + f32(1)))));
  const struct {
    const char *name;
    std::string bytes;
    int result, meshes;
  } cases[] = {
      {"not a 3DS file", "MZ" + good.substr(2), READ3DS_NOT_3DS, 0},
      {"empty", "", READ3DS_NOT_3DS, 0},
      {"chunk shorter than its header", stall, READ3DS_SHORT, 0},
      {"truncated", good.substr(0, good.size() - 20), READ3DS_SHORT, 0},
      {"vertex count past the chunk", countPast, READ3DS_SHORT, 0},
      {"name of 600 characters", longName, READ3DS_OK, 1},
  };
  for (const auto &cs : cases) {
    SCOPED_TRACE(cs.name);
    read3dsDef r;
    EXPECT_EQ(import3dsMem(cs.bytes.data(), (int64_t)cs.bytes.size(), NULL, 0, &r.meshes, &r.names), cs.result);
    EXPECT_EQ(listCount(r.meshes), cs.meshes);
    if (cs.meshes) {
      EXPECT_EQ(strlen(r.name(0)), 255u);
    }
  }
  read3dsDef missing;
  EXPECT_EQ(import3dsFile("/nonexistent.3ds", 0, &missing.meshes, &missing.names), READ3DS_CANNOT_OPEN);
  // A map that is nowhere: reported when interactive, and the material keeps no map.
  std::string noMap = file3ds(material3ds("m", 1, 2, 3, "gone.jpg") + quadObject("A", 0, "m"));
  read3dsDef r;
  filekitTempDir dir("read3dsmap");
  testWriteFile(dir.file("x.3ds"), noMap);
  EXPECT_EQ(import3dsFile(dir.file("x.3ds").c_str(), 1, &r.meshes, &r.names), READ3DS_OK);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Can't found the texture file : gone.jpg\n Search for the file."}));
  EXPECT_EQ(r.mesh(0)->nbTextures, 0);
}

TEST_F(Read3dsTest, SamplesAgreeWithAssimp)
{
  std::string test1 = filekitSample("3DS/test1.3ds");
  if (test1.empty())
    GTEST_SKIP() << filekitMissing("3DS/test1.3ds");
  read3dsDef r;
  ASSERT_EQ(import3dsFile(test1.c_str(), 1, &r.meshes, &r.names), READ3DS_OK);
  EXPECT_TRUE(warnings.empty());  // "CWALL02.JPG" and friends found as .jpg
  ASSERT_EQ(listCount(r.meshes), 9);
  int textured = 0;
  for (listDef *l = r.meshes; l; l = l->next) {
    obj3dDef *m = (obj3dDef *)l->item;
    EXPECT_EQ(m->nbFaces, 12);
    for (int i = 0; i < m->nbTextures; i++)
      textured += m->textures[i] != NULL;
  }
  EXPECT_GT(textured, 0);
  if (testFindTool("assimp").empty())
    return;
  // Every 3DS sample: objects and triangles as assimp counts them raw.
  std::string folder = filekitSample("3DS");
  DIR *d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr);
  while (struct dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".3ds") != 0)
      continue;
    SCOPED_TRACE(name);
    std::string path = folder + "/" + name, err;
    read3dsDef s;
    ASSERT_EQ(import3dsFile(path.c_str(), 0, &s.meshes, &s.names), READ3DS_OK);
    filekitAssimpDef info;
    ASSERT_TRUE(filekitAssimpInfo(path, &info, &err)) << err;
    int faces = 0;
    for (listDef *l = s.meshes; l; l = l->next)
      faces += ((obj3dDef *)l->item)->nbFaces;
    EXPECT_EQ(faces, info.faces);
    EXPECT_EQ(listCount(s.meshes), info.meshes);
    // assimp's raw import gives every face its own three corners, where we
    // share each vertex among its faces: its vertex count is 3 x the faces.
    EXPECT_EQ(info.vertices, 3 * info.faces);
  }
  closedir(d);
}

}  // namespace
