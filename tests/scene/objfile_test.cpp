// Wavefront OBJ and MTL: the reader's corner rules, material files and maps
// found beside the model, the samples, and the writer's groups, names and
// side files checked by our reader and by assimp.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "filekit.h"
#include "imgfile.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "objfile.h"
#include "paths.h"
#include "raster.h"
#include "testkit.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

class ObjTest : public MeshTest, public filekitUiRecorder {
 protected:
  void SetUp() override
  {
    MeshTest::SetUp();
    install();
  }
  void TearDown() override { remove(); }
};

obj3dDef *objReadText(const std::string &text)
{
  FILE *f = testFileOf(text);
  obj3dDef *m = importObjStream(f, NULL);
  fclose(f);
  return m;
}

const char *kTri = "v 0 0 0\nv 1 0 0\nv 0 1 -3\n";

TEST_F(ObjTest, CornersAreBoundedAndTheLastUnendedLineIsRead)
{
  obj3dDef *m = objReadText(std::string(kTri) + "f 1 2 3\nf 0 -4 9\nf 1 2\nf\nf 3  2   1 \n");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 3);
  EXPECT_EQ(m->vertices[2].z, 3.0f);  // z is negated
  ASSERT_EQ(m->nbFaces, 3);           // faces of fewer than three corners are dropped
  EXPECT_EQ(filekitCorners(m, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceFlat);
  EXPECT_EQ(face3dAmbient(&m->faces[0]), 70);
  EXPECT_EQ(face3dMaterial(&m->faces[0]), &defaultMat);
  EXPECT_EQ(filekitCorners(m, 1), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(filekitCorners(m, 2), (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);

  // CR LF the same; a last line without line end is read too.
  m = objReadText("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\nf 3 2 1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 3);
  ASSERT_EQ(m->nbFaces, 2);
  EXPECT_EQ(filekitCorners(m, 1), (std::vector<int>{2, 1, 0}));
  filekitFreeMesh(m);
  // The int range's ends are bounded like any other index; one beyond it
  // refuses its face, at any part of a corner.
  m = objReadText(std::string(kTri) + "vn 0 0 1\nf 1 -2147483648 3\nf 1 2 9999999999\n"
               "f 1//-2147483648 2//1 3//1\nf 1//1 2//2147483648 3//1\nf 2147483647 -2147483647 1\n");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->nbFaces, 3);
  EXPECT_EQ(filekitCorners(m, 0), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(m->faces[1].normalIndexes[0], 0);
  EXPECT_EQ(filekitCorners(m, 2), (std::vector<int>{2, 0, 0}));
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);
  // Faces with no vertices at all, normals named without any: safe values.
  m = objReadText("f 1 2 3\nv 0 0 0\nf 1/1/1 1/1/1 1/1/1\n");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbFaces, 1);
  EXPECT_EQ(m->faces[0].normalIndexes, nullptr);
  filekitFreeMesh(m);
}

// A folder holding an OBJ, its MTL and a 64 x 32 map, named as Windows
// exporters write them.
struct modelDirDef {
  filekitTempDir dir;
  modelDirDef(const char *mtl, const char *obj) : dir("objmodel")
  {
    mkdir(dir.file("maps").c_str(), 0755);
    rasterDef *r = testMarkedRaster(64, 32);
    rasterSave(r, dir.file("maps/Wood.BMP").c_str());
    rasterFree(r);
    testWriteFile(dir.file("m.mtl"), mtl);
    testWriteFile(dir.file("m.obj"), obj);
  }
};

TEST_F(ObjTest, MaterialsAndMapsAreFoundBesideTheModel)
{
  modelDirDef model("# materials\nKd 1 1 1\nnewmtl wood\nKa 0.2 0.2 0.2\nKd 1 0.5 0.25\nNs 12.7\n"
                    "map_Kd .\\maps\\wood.bmp\nmap_Bump\nmap_d\nmap_Kd\nmap_\n"
                    "newmtl plain\nKd 0 0 1\nmap_Kd ../../etc/x.bmp\nmap_Bump missing.jpg\n",
                    "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvt 0.5 0.5\nvn 0 0 1\n"
                    "usemtl wood\nf 1/1 2/2 3/3\nf 1/1/1 2/2/1 3/3/1\nf 1// 2// 3//\n"
                    "usemtl plain\nf 1/1 2/2 3/3\nusemtl nosuch\nf 3 2 1\n");
  // The current folder is elsewhere: names resolve against the model's folder.
  obj3dDef *m = importObjFile(model.dir.file("m.obj").c_str(), NULL);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->nbFaces, 5);
  ASSERT_EQ(m->nbTextures, 1);
  ASSERT_NE(m->textures[0], nullptr);
  EXPECT_EQ(m->textures[0]->width, 64);
  const face3dDef *f0 = &m->faces[0];
  EXPECT_EQ(face3dTextureIndex(f0), 0);
  EXPECT_EQ(f0->drawFunc, draw3dFaceTextureFlat);
  EXPECT_EQ(face3dTexturePos(f0)[0][0], 0);
  EXPECT_EQ(face3dTexturePos(f0)[0][1], 32);  // v = 0 is the map's height
  EXPECT_EQ(face3dTexturePos(f0)[1][0], 64);
  EXPECT_EQ(face3dTexturePos(f0)[2][1], 16);
  EXPECT_STREQ(face3dMaterial(f0)->name, "wood");
  EXPECT_EQ(face3dMaterial(f0)->diffuse[1], 128);  // 0.5 x 255 rounded
  EXPECT_EQ(face3dMaterial(f0)->shininess, 12);
  EXPECT_EQ(f0->green, 128);
  EXPECT_EQ(m->faces[1].drawFunc, draw3dFaceTexturePhong);
  ASSERT_NE(m->faces[1].normalIndexes, nullptr);
  EXPECT_EQ(face3dTextureIndex(&m->faces[2]), -1);  // empty texture part: flat
  EXPECT_EQ(face3dTextureIndex(&m->faces[3]), -1);  // a material without a map
  EXPECT_STREQ(face3dMaterial(&m->faces[3])->name, "plain");
  EXPECT_EQ(face3dMaterial(&m->faces[4]), &defaultMat);
  // A map above the model's folder is refused and asked for; so is one missing.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Texture Map ../../etc/x.bmp not found.",
                                                "Bump Map missing.jpg not found."}));
  EXPECT_EQ(chooserCalls, 2);
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);

  // A missing material file is reported; faces keep the default material.
  testWriteFile(model.dir.file("n.obj"), "mtllib none.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  warnings.clear();
  m = importObjFile(model.dir.file("n.obj").c_str(), NULL);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Material file '"), std::string::npos);
  EXPECT_NE(warnings[0].find("none.mtl' not found."), std::string::npos);
  filekitFreeMesh(m);
  EXPECT_EQ(importObjFile(model.dir.file("missing.obj").c_str(), NULL), nullptr);
}

TEST_F(ObjTest, Samples)
{
  std::string spider = filekitSample("OBJ/spider.obj");
  if (spider.empty())
    GTEST_SKIP() << filekitMissing("OBJ/spider.obj");
  obj3dDef *m = importObjFile(spider.c_str(), NULL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbFaces, 1368);
  // spider.mtl's last line (the fifth map) has no line end and is read.
  EXPECT_EQ(m->nbTextures, 5);
  for (int i = 0; i < m->nbTextures; i++)
    EXPECT_NE(m->textures[i], nullptr) << i;
  int untextured = 0;
  for (int i = 0; i < m->nbFaces; i++)
    untextured += face3dTextureIndex(&m->faces[i]) < 0;
  EXPECT_EQ(untextured, 0);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);
  std::string unended = filekitSample("OBJ/box_without_lineending.obj");
  if (!unended.empty()) {
    m = importObjFile(unended.c_str(), NULL);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbFaces, 6);
    filekitFreeMesh(m);
  }
  // The CR LF sample names a material file that is not there (".mat");
  // its CR LF ".mtl" read on its own.
  std::string crlf = filekitSample("OBJ/cube_mtllib_after_g.obj");
  if (!crlf.empty()) {
    m = importObjFile(crlf.c_str(), NULL);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbFaces, 12);
    EXPECT_EQ(m->nbNormals, 6);
    EXPECT_EQ(m->faces[1].drawFunc, draw3dFacePhong);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(meshkitValidate(m));
    filekitFreeMesh(m);
    listDef *mats = NULL;
    int next = 0;
    ASSERT_TRUE(importMtlFile(filekitSample("OBJ/cube_mtllib_after_g.mtl").c_str(), &mats, &next));
    ASSERT_EQ(listCount(mats), 1);
    objMaterialDef *rec = (objMaterialDef *)mats->item;
    EXPECT_STREQ(rec->material->name, "MyMaterial");
    EXPECT_EQ(rec->material->shininess, 200);
    EXPECT_EQ(rec->material->specular[0], 13);  // Ks 0.05: 12.75 rounded
    rawMaterialFree(rec->material);
    objMaterialFree(rec);
    listFree(&mats);
  }
}

// Two objects: the tagged cube with a 4 x 2 texture and a material named
// "red paint" on two faces, and a tetrahedron named "My Box".
struct objSceneDef {
  obj3dDef *cube, *tetra;
  rawMaterialDef *red;
  listDef *meshes = NULL, *names = NULL;
  objSceneDef()
  {
    cube = meshkitTagged();
    rasterDef *r = testMarkedRaster(4, 2);
    cube->textures[0] = midmapNew(r, MIDMAP_RASTER);
    rasterFree(r);
    rawMaterialDef m;
    memset(&m, 0, sizeof m);
    m.id = 9;
    m.name = (char *)"red paint";
    m.diffuse[0] = 255;
    red = rawMaterialCopy(&m);
    face3dSetMaterial(&cube->faces[2], red);
    face3dSetTexture(&cube->faces[2], -1);
    face3dSetMaterial(&cube->faces[3], red);
    cube->vertices[6].x = 1;
    cube->vertices[6].y = 2;
    cube->vertices[6].z = 3;
    tetra = meshkitTetra();
    listAdd(&meshes, tetra);
    listAdd(&meshes, cube);
    listAdd(&names, (void *)"My Box");
    listAdd(&names, (void *)"");
  }
  ~objSceneDef()
  {
    listFree(&meshes);
    listFree(&names);
    meshFreePyramids(cube);
    obj3dFree(cube);
    obj3dFree(tetra);
    rawMaterialFree(red);
  }
};

// Colours come back as they were written through our own OBJ and MTL files
// (six decimals of x / 255 read back just short of x).
TEST_F(ObjTest, ColoursComeBackThroughOurFiles)
{
  filekitTempDir dir("objcolour");
  obj3dDef *tetra = meshkitTetra();
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = 4;
  m.name = (char *)"paint";
  const uint8_t colour[3] = {150, 100, 37};
  for (int i = 0; i < 3; i++)
    m.ambient[i] = m.diffuse[i] = m.specular[i] = colour[i];
  rawMaterialDef *paint = rawMaterialCopy(&m);
  for (int i = 0; i < tetra->nbFaces; i++)
    face3dSetMaterial(&tetra->faces[i], paint);
  listDef *meshes = NULL;
  listAdd(&meshes, tetra);
  std::string path = dir.file("paint.obj");
  ASSERT_TRUE(exportObjFile(path.c_str(), meshes, NULL));
  obj3dDef *back = importObjFile(path.c_str(), NULL);
  ASSERT_NE(back, nullptr);
  const rawMaterialDef *read = face3dMaterial(&back->faces[0]);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(read->ambient[i], colour[i]) << i;
    EXPECT_EQ(read->diffuse[i], colour[i]) << i;
    EXPECT_EQ(read->specular[i], colour[i]) << i;
  }
  filekitFreeMesh(back);
  listFree(&meshes);
  obj3dFree(tetra);
  rawMaterialFree(paint);
}

TEST_F(ObjTest, WriterGroupsNamesAndSideFiles)
{
  filekitTempDir dir("objout");
  objSceneDef s;
  std::string path = dir.file("scene.obj");
  ASSERT_TRUE(exportObjFile(path.c_str(), s.meshes, s.names));
  std::string obj = testReadFile(path), mtl = testReadFile(dir.file("scene.mtl"));
  EXPECT_EQ(obj.find("# generated by Zevora\n# \nmtllib scene.mtl\n"), 0u);
  // Entries in face order: 0 default textured, 1 red paint plain, 2 red paint
  // textured, 3 default plain (the tetrahedron); written newest first.
  EXPECT_NE(mtl.find("newmtl default.flat03\n"), std::string::npos);
  EXPECT_NE(mtl.find("newmtl red paint01\nKa 0.000000 0.000000 0.000000\nKd 1.000000 0.000000 0.000000\n"),
            std::string::npos);
  EXPECT_NE(mtl.find("map_Kd tex00.tga\n"), std::string::npos);
  EXPECT_NE(mtl.find("newmtl red paint02\n"), std::string::npos);
  EXPECT_NE(mtl.find("map_Kd tex02.tga\n"), std::string::npos);
  EXPECT_LT(mtl.find("newmtl default.flat03"), mtl.find("newmtl default.flat00"));
  EXPECT_NE(obj.find("g obj0_1\nusemtl red paint01\nf "), std::string::npos);
  EXPECT_NE(obj.find("g My_Box_3\nusemtl default.flat03\nf "), std::string::npos);
  EXPECT_NE(obj.find("g My_Box_1\nusemtl red paint01\ng obj0_0"), std::string::npos);  // no faces of entry 1
  rasterDef *tex = rasterLoad(dir.file("tex00.tga").c_str());
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width, 4);
  rasterFree(tex);

  // Read back: positions, the textured faces and their materials.
  obj3dDef *m = importObjFile(path.c_str(), NULL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 8 + 4);
  EXPECT_EQ(m->nbFaces, 6 + 4);
  int found = 0;
  for (int i = 0; i < m->nbVertices; i++)
    found |= m->vertices[i].x == 1 && m->vertices[i].y == 2 && m->vertices[i].z == 3;
  EXPECT_TRUE(found);
  int textured = 0;
  for (int i = 0; i < m->nbFaces; i++)
    textured += face3dTextureIndex(&m->faces[i]) >= 0;
  EXPECT_EQ(textured, 5);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(meshkitValidate(m));
  filekitFreeMesh(m);
  EXPECT_FALSE(exportObjFile(dir.file("none/x.obj").c_str(), s.meshes, s.names));
}

// Objects whose names would give one group name (repeats, a blank beside
// '_', a name like an unnamed object's) keep distinct groups, which readers
// take as distinct meshes; the first of the repeats is numbered too, and a
// name alone is written as it was.
TEST_F(ObjTest, ObjectsOfOneGroupNameStayApart)
{
  const struct {
    std::vector<const char *> names;
    std::vector<std::string> groups;
  } rows[] = {
      {{"Twice", "Twice", "Other"}, {"Twice001_0", "Twice002_0", "Other_0"}},
      {{"Box 1", "Box_1"}, {"Box_1001_0", "Box_1002_0"}},
      {{"", "obj0"}, {"obj0001_0", "obj0002_0"}},
      {{"Twice", "Twice", "Twice001"}, {"Twice002_0", "Twice003_0", "Twice001_0"}},
  };
  filekitTempDir dir("objgroups");
  for (const auto &row : rows) {
    SCOPED_TRACE(row.groups[0]);
    std::vector<obj3dDef *> tetras;
    listDef *meshes = NULL, *names = NULL;
    for (const char *name : row.names) {
      tetras.push_back(meshkitTetra());
      listAppend(&meshes, tetras.back());
      listAppend(&names, (void *)name);
    }
    std::vector<std::string> groups;
    filekitCheckObjGroups(dir.path, meshes, names, &groups);
    EXPECT_EQ(row.groups, groups);
    listFree(&meshes);
    listFree(&names);
    for (obj3dDef *m : tetras)
      obj3dFree(m);
  }
}

TEST_F(ObjTest, AssimpReadsOurFiles)
{
  if (testFindTool("assimp").empty())
    GTEST_SKIP() << filekitMissing("assimp");
  filekitTempDir dir("objcheck");
  objSceneDef s;
  std::string path = dir.file("scene.obj");
  ASSERT_TRUE(exportObjFile(path.c_str(), s.meshes, s.names));
  filekitAssimpDef info;
  std::string err;
  ASSERT_TRUE(filekitAssimpInfo(path, &info, &err)) << err;
  EXPECT_EQ(info.faces, 6 + 4);
  EXPECT_EQ(info.materials, 4 + 1);  // ours and assimp's default
}

}  // namespace
