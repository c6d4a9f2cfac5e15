// MD2 and LightWave LWOB import: hand-built files for the format rules and
// refusals, the samples (with a PCX skin made beside a copy of sydney.md2),
// and LWO2 files refused.
#include <gtest/gtest.h>
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "filekit.h"
#include "imgfile.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "raster.h"
#include "readlwo.h"
#include "readmd2.h"
#include "tables.h"
#include "testkit.h"
#include "xchange.h"

namespace {

class ReadMd2LwoTest : public MeshTest {};

std::string le32(uint32_t v)
{
  return std::string{(char)(v & 255), (char)(v >> 8 & 255), (char)(v >> 16 & 255), (char)(v >> 24)};
}

std::string le16(int v)
{
  return std::string{(char)(v & 255), (char)(v >> 8 & 255)};
}

std::string lef(float v)
{
  uint32_t u;
  memcpy(&u, &v, 4);
  return le32(u);
}

// An MD2 of 3 vertices, one triangle 0 1 2 with texture coordinates 0 1 2,
// two frames and one skin named skin (64 bytes).  Layout: header (68 bytes),
// skins, texture coordinates (s, t), triangles, frames.
std::string md2File(const std::string &skin, int vertex2 = 2, int version = 8)
{
  int nSkins = skin.empty() ? 0 : 1, frameSize = 40 + 3 * 4;
  int oSkins = 68, oSt = oSkins + 64 * nSkins, oTris = oSt + 3 * 4, oFrames = oTris + 12;
  int oEnd = oFrames + 2 * frameSize;
  std::string s = "IDP2" + le32(version) + le32(64) + le32(32) + le32(frameSize) + le32(nSkins) + le32(3) + le32(3) +
                  le32(1) + le32(0) + le32(2) + le32(oSkins) + le32(oSt) + le32(oTris) + le32(oFrames) + le32(oEnd) +
                  le32(oEnd);
  if (nSkins)
    s += skin + std::string(64 - skin.size(), '\0');
  s += le16(1) + le16(2) + le16(3) + le16(4) + le16(5) + le16(6);
  s += le16(0) + le16(1) + le16(vertex2) + le16(0) + le16(1) + le16(2);
  for (int frame = 0; frame < 2; frame++) {
    s += lef(0.5f) + lef(1) + lef(2) + lef(-10) + lef(0) + lef(5) + std::string(16, 'f');
    s += std::string{(char)255, 0, (char)128, 0} + std::string{0, 0, 0, 0} + std::string{1, 2, (char)frame, 0};
  }
  return s;
}

TEST_F(ReadMd2LwoTest, Md2FirstFrameWindingAndSkin)
{
  filekitTempDir dir("md2");
  rasterDef *skin = testMarkedRaster(64, 32);
  rasterSave(skin, dir.file("skin.pcx").c_str());
  rasterSave(skin, dir.file("plain.pcx").c_str());
  rasterFree(skin);
  // A skin named with another machine's folders and case: found by its base name.
  testWriteFile(dir.file("m.md2"), md2File("players\\male\\SKIN.PCX"));
  obj3dDef *m = md2Load(dir.file("m.md2").c_str(), NULL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 3);
  EXPECT_FLOAT_EQ(m->vertices[0].x, 117.5f);
  EXPECT_FLOAT_EQ(m->vertices[0].y, 0);
  EXPECT_FLOAT_EQ(m->vertices[0].z, 261);
  EXPECT_FLOAT_EQ(m->vertices[2].z, 5);  // the first frame only
  ASSERT_EQ(m->nbFaces, 1);
  const face3dDef *f = &m->faces[0];
  EXPECT_EQ(std::vector<int>(f->vertexIndexes, f->vertexIndexes + 3), (std::vector<int>{2, 1, 0}));
  ASSERT_EQ(m->nbTextures, 1);
  EXPECT_EQ(m->textures[0]->width, 64);
  EXPECT_EQ(f->drawFunc, draw3dFaceTexture);
  EXPECT_EQ(face3dTexturePos(f)[0][0], 5);
  EXPECT_EQ(face3dTexturePos(f)[0][1], 6);
  EXPECT_EQ(face3dTexturePos(f)[2][0], 1);
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);

  // No skin in the file: the model's own name with ".pcx"; none at all: flat.
  testWriteFile(dir.file("plain.md2"), md2File(""));
  m = md2Load(dir.file("plain.md2").c_str(), NULL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbTextures, 1);
  filekitFreeMesh(m);
  testWriteFile(dir.file("bare.md2"), md2File("../skin.pcx"));
  m = md2Load(dir.file("bare.md2").c_str(), NULL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbTextures, 0);  // a skin above the model's folder is not opened
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceFlat);
  EXPECT_EQ(face3dTexturePos(&m->faces[0]), nullptr);
  filekitFreeMesh(m);

  std::string good = md2File("");
  const struct {
    const char *name;
    std::string bytes;
  } bad[] = {
      {"version 7", md2File("", 2, 7)},
      {"vertex index past the vertices", md2File("", 3)},
      {"truncated first frame", good.substr(0, good.size() - 60)},
      {"header only", good.substr(0, 40)},
      {"another identifier", "IDP3" + good.substr(4)},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(md2ReadMem(b.bytes.data(), (int64_t)b.bytes.size(), NULL), nullptr);
  }
}

TEST_F(ReadMd2LwoTest, Md2Sample)
{
  std::string sydney = filekitSample("MD2/sydney.md2"), bmp = filekitSample("MD2/sydney.bmp");
  if (sydney.empty() || bmp.empty())
    GTEST_SKIP() << filekitMissing("MD2/sydney.md2");
  obj3dDef *m = md2Load(sydney.c_str(), NULL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 342);
  EXPECT_EQ(m->nbFaces, 679);
  EXPECT_EQ(m->nbTextures, 0);
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);
  filekitAssimpDef info;
  std::string err;
  if (filekitAssimpInfo(sydney, &info, &err)) {
    EXPECT_EQ(info.faces, 679);  // assimp gives every triangle its own corners: its vertices are 3 x 679
  }
  // A copy beside a PCX skin made from the BMP.
  filekitTempDir dir("md2sydney");
  testWriteFile(dir.file("sydney.md2"), testReadFile(sydney));
  rasterDef *skin = rasterLoad(bmp.c_str());
  ASSERT_NE(skin, nullptr);
  ASSERT_TRUE(rasterSave(skin, dir.file("sydney.pcx").c_str()));
  rasterFree(skin);
  m = md2Load(dir.file("sydney.md2").c_str(), NULL);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->nbTextures, 1);
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceTexture);
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);
}

// ---- LightWave ---------------------------------------------------------------------

std::string be16(int v)
{
  return std::string{(char)(v >> 8 & 255), (char)(v & 255)};
}

std::string bef(float v)
{
  uint32_t u;
  memcpy(&u, &v, 4);
  return testBe32(u);
}

std::string iff(const char *tag, const std::string &body)
{
  return std::string(tag, 4) + testBe32((uint32_t)body.size()) + body;
}

std::string padded(const std::string &name)
{
  std::string s = name + std::string(1, '\0');
  if (s.size() & 1)
    s += '\0';
  return s;
}

// Four points; surfaces "Red" (odd length, padded) and "Even" (even);
// polygons: triangle on surface 2, quad on surface -1 with one detail
// triangle, a line of two points, a triangle naming point 9, a triangle on
// surface 0.
std::string lwoFile()
{
  std::string pts;
  float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (auto &q : p)
    pts += bef(q[0]) + bef(q[1]) + bef(q[2]);
  std::string pols = be16(3) + be16(0) + be16(1) + be16(2) + be16(2);
  pols += be16(4) + be16(0) + be16(1) + be16(2) + be16(3) + be16((uint16_t)-1) + be16(1) + be16(3) + be16(0) +
          be16(1) + be16(2) + be16(1);
  pols += be16(2) + be16(0) + be16(1) + be16(1);
  pols += be16(3) + be16(0) + be16(1) + be16(9) + be16(1);
  pols += be16(3) + be16(3) + be16(2) + be16(1) + be16(0);
  std::string surf = padded("Even") + "COLR" + be16(4) + std::string{(char)200, 100, 50, 0} + "DIFF" + be16(2) +
                     be16(128) + "GLOS" + be16(4) + be16(64) + be16(0) + "FLAG" + be16(2) + be16(4) + "ZZZZ" +
                     be16(3) + "abc";
  std::string body = "LWOB" + iff("PNTS", pts) + iff("SRFS", padded("Red") + padded("Even")) + iff("POLS", pols) +
                     iff("JUNK", "xy") + iff("SURF", surf) + iff("SURF", padded("Nobody") + "COLR" + be16(4) + "abcd");
  return iff("FORM", body);
}

TEST_F(ReadMd2LwoTest, LwobPolygonsSurfacesAndRefusals)
{
  std::string bytes = lwoFile();
  obj3dDef *m = obj3dNew();
  static std::vector<int> seen;
  seen.clear();
  ASSERT_TRUE(lwoReadMem(bytes.data(), (int64_t)bytes.size(), m, [](int done, int) { seen.push_back(done); }));
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(m->nbVertices, 4);
  ASSERT_EQ(m->nbFaces, 3);  // the line and the face naming point 9 are dropped
  const face3dDef *tri = &m->faces[0], *quad = &m->faces[1], *none = &m->faces[2];
  EXPECT_STREQ(face3dMaterial(tri)->name, "Even");
  EXPECT_EQ(face3dMaterial(tri)->diffuse[0], 100);
  EXPECT_EQ(face3dMaterial(tri)->diffuse[1], 50);
  EXPECT_EQ(face3dMaterial(tri)->diffuse[2], 25);
  EXPECT_EQ(face3dMaterial(tri)->shininess, 16);
  EXPECT_EQ(face3dMaterial(tri)->smoothGroup, 1);
  EXPECT_EQ(face3dMaterial(tri)->ambient[0], 16);
  EXPECT_EQ(tri->red, 200);
  // The nearest colour of the table (204 for 200), as the scene file's reader takes it.
  EXPECT_EQ(tri->colorIndex, colorIndexNearest((uint32_t)(tri->red << 16 | tri->green << 8 | tri->blue)));
  EXPECT_EQ(tri->colorIndex / 36, 4);
  EXPECT_EQ(quad->nbPoints, 4);
  EXPECT_STREQ(face3dMaterial(quad)->name, "Red");  // no SURF: white, black diffuse
  EXPECT_EQ(quad->red, 255);
  EXPECT_EQ(face3dMaterial(quad)->diffuse[0], 0);
  EXPECT_EQ(face3dMaterial(none), &defaultMat);
  EXPECT_TRUE(meshkitValidate(m));
  xchFreeMeshMaterials(m);
  obj3dFree(m);

  const struct {
    const char *name;
    std::string bytes;
  } bad[] = {
      {"LWO2", iff("FORM", "LWO2" + iff("PNTS", std::string(12, '\0')))},
      {"not FORM", "RIFF" + bytes.substr(4)},
      {"short", bytes.substr(0, 10)},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.name);
    m = obj3dNew();
    EXPECT_FALSE(lwoReadMem(b.bytes.data(), (int64_t)b.bytes.size(), m, NULL));
    EXPECT_EQ(m->nbVertices, 0);
    obj3dFree(m);
  }
  // Cut anywhere, the file still reads what it holds.
  for (size_t cut = 12; cut < bytes.size(); cut += 7) {
    m = obj3dNew();
    EXPECT_TRUE(lwoReadMem(bytes.data(), (int64_t)cut, m, NULL));
    EXPECT_TRUE(meshkitValidate(m));
    xchFreeMeshMaterials(m);
    obj3dFree(m);
  }
}

TEST_F(ReadMd2LwoTest, LwobSphereAndLwo2SamplesRefused)
{
  std::string sphere = filekitSample("LWO/LWOB/sphere_with_mat_gloss_10pc.lwo");
  if (sphere.empty())
    GTEST_SKIP() << filekitMissing("LWO/LWOB/sphere_with_mat_gloss_10pc.lwo");
  obj3dDef *m = obj3dNew();
  ASSERT_TRUE(lwoLoad(sphere.c_str(), m, NULL));
  // assimp cannot import these LWOB files at all (it fails building its node
  // graph), so the counts are the sphere's own: the egg of the DXF sample.
  EXPECT_EQ(m->nbVertices, 266);
  EXPECT_EQ(m->nbFaces, 288);
  EXPECT_STREQ(face3dMaterial(&m->faces[0])->name, "Default");
  EXPECT_TRUE(meshkitValidate(m));
  xchFreeMeshMaterials(m);
  obj3dFree(m);
  std::string folder = filekitSample("LWO/LWO2");
  DIR *d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr);
  int refused = 0;
  while (struct dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 4 || name.substr(name.size() - 4) != ".lwo")
      continue;
    m = obj3dNew();
    EXPECT_FALSE(lwoLoad((folder + "/" + name).c_str(), m, NULL)) << name;
    obj3dFree(m);
    refused++;
  }
  closedir(d);
  EXPECT_GT(refused, 5);
}

}  // namespace
