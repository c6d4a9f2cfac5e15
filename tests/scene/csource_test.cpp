// C source export: the text of the Part's small cases, and a textured mesh
// that compiles with the system compiler into a program whose mesh equals the
// source mesh field by field.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "csource.h"
#include "meshdump.h"
#include "meshkit.h"
#include "filekit.h"
#include "testkit.h"

namespace {

class CSourceTest : public MeshTest {};

// The tagged cube with a material of its own on two faces (a quoted,
// spaced name), the smooth built-in on one, two spheres, odd float values.
struct exportMeshDef {
  obj3dDef *mesh;
  rawMaterialDef *mat;
};

exportMeshDef exportMesh()
{
  exportMeshDef r;
  r.mesh = meshkitTagged();
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = 4;
  m.name = (char *)"red \"paint\"\\ \xE9";
  m.ambient[0] = 1;
  m.diffuse[1] = 2;
  m.specular[2] = 3;
  m.shininess = 40;
  m.transparency = 5;
  m.reflexivity = 6;
  m.smoothGroup = -1;
  m.doubleSided = 1;
  r.mat = rawMaterialCopy(&m);
  face3dSetMaterial(&r.mesh->faces[0], r.mat);
  face3dSetMaterial(&r.mesh->faces[2], r.mat);
  face3dSetMaterial(&r.mesh->faces[3], &defaultSmoothMat);
  face3dSetMap(&r.mesh->faces[1], FACE3D_GLOSS, 0);
  face3dSetHidden(&r.mesh->faces[4], 1);
  r.mesh->faces[5].spare = 17;
  r.mesh->vertices[1].x = 0.5f;
  r.mesh->vertices[1].y = -2.0f;
  r.mesh->vertices[2].z = 1e-7f;
  r.mesh->nbBoundSpheres = 2;
  r.mesh->boundCentres[1].y = 3;
  r.mesh->boundRadii[1] = 0.125f;
  return r;
}

std::string sourceRoot()
{
  std::string data = ZV_TEST_DATA;  // <root>/tests/data
  return data.substr(0, data.size() - strlen("/tests/data"));
}

TEST_F(CSourceTest, TextFollowsTheLayout)
{
  filekitTempDir dir("csource");
  exportMeshDef e = exportMesh();
  std::string path = dir.file("box.c");
  ASSERT_TRUE(cSourceExport(path.c_str(), e.mesh, "my box"));
  std::string text = testReadFile(path);
  EXPECT_EQ(text.find("#include <stdlib.h>\n#include <stdio.h>\n\n\n#include \"3d.h\"\n\n  /* the raw materials */\n"),
            0u);
  EXPECT_NE(text.find("point3dDef my_boxVertices[8] =\n{\n  {0.00000f, 0.00000f, 0.00000f},\n"
                      "  {0.500000f, -2.00000f, 0.00000f},\n"),
            std::string::npos);
  EXPECT_NE(text.find("face3dDef my_boxFaces[6] =\n"), std::string::npos);
  // One definition of the material, three references (two faces and none for
  // the smooth built-in, which has its own name).
  size_t def = text.find("rawMaterialDef my_boxMat4 = {\n  4,\n  (char *)\"red \\\"paint\\\"\\\\ \\351\",\n");
  EXPECT_NE(def, std::string::npos);
  EXPECT_EQ(text.find("rawMaterialDef my_boxMat4", def + 1), std::string::npos);
  size_t refs = 0;
  for (size_t at = text.find("&my_boxMat4"); at != std::string::npos; at = text.find("&my_boxMat4", at + 1))
    refs++;
  EXPECT_EQ(refs, 2u);
  EXPECT_NE(text.find("   &defaultSmoothMat,\n"), std::string::npos);
  EXPECT_NE(text.find("  2, { {"), std::string::npos);
  EXPECT_FALSE(cSourceExport(dir.file("none/x.c").c_str(), e.mesh, "p"));

  // Faces without texture and a mesh without faces or edges.
  obj3dDef *empty = obj3dNew();
  ASSERT_TRUE(cSourceExport(path.c_str(), empty, "0e"));
  text = testReadFile(path);
  EXPECT_NE(text.find("obj3dDef _0eObj =\n{\n  0, NULL, \n  0, NULL, \n  0, NULL, \n  0, NULL, \n"), std::string::npos);
  obj3dFree(empty);
  obj3dDef *quad = meshkitQuad();
  ASSERT_TRUE(cSourceExport(path.c_str(), quad, "q"));
  EXPECT_NE(testReadFile(path).find("-1, -1, -1, -1, NULL, \n"), std::string::npos);
  obj3dFree(quad);
  obj3dFree(e.mesh);
  rawMaterialFree(e.mat);
}

TEST_F(CSourceTest, ExportedMeshCompilesAndEqualsTheSource)
{
  std::string cxx = testFindTool("g++");
  if (cxx.empty())
    GTEST_SKIP() << "no g++ on PATH";
  filekitTempDir dir("ccompile");
  exportMeshDef e = exportMesh();
  ASSERT_TRUE(cSourceExport(dir.file("mesh.cpp").c_str(), e.mesh, "cube"));
  // The program's own built-in materials, as the core defines them.
  testWriteFile(dir.file("main.cpp"),
                "#include \"3d.h\"\n"
                "#include \"meshdump.h\"\n"
                "rawMaterialDef defaultMat = {0, (char *)\"default.flat\", {15, 15, 15}, {204, 204, 204},"
                " {255, 255, 255}, 100};\n"
                "rawMaterialDef defaultSmoothMat = {1, (char *)\"default.smooth\", {15, 15, 15}, {204, 204, 204},"
                " {255, 255, 255}, 100, 0, 0, 1};\n"
                "extern obj3dDef cubeObj;\n"
                "int main() { fputs(meshDumpText(&cubeObj).c_str(), stdout); return 0; }\n");
  std::string root = sourceRoot(), out, err;
  int status = filekitRun({cxx, "-std=c++17", "-Wall", "-I" + root + "/tests/scene", "-I" + root + "/modeler/core",
                            "-I" + root + "/zvgui/base", dir.file("mesh.cpp"), dir.file("main.cpp"), "-o",
                            dir.file("prog")},
                           &out, &err);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
  status = filekitRun({dir.file("prog")}, &out, &err);
  ASSERT_EQ(status, 0) << err;
  // The compiled mesh has no texture slots (the export writes none).
  e.mesh->nbTextures = 0;
  EXPECT_EQ(out, meshDumpText(e.mesh));
  e.mesh->nbTextures = 1;
  obj3dFree(e.mesh);
  rawMaterialFree(e.mat);
}

}  // namespace
