// The exchange readers on the sample models of the assimp-testmodels
// package, one row per sample: our face and vertex counts next to what
// `assimp info -r` counts, with the rule that relates the two.  3DS and
// Half-Life MDL samples are compared on every file of their folders in
// read3ds_test.cpp and readmdl_test.cpp.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include "dxffile.h"
#include "filekit.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "objfile.h"
#include "readlwo.h"
#include "readmd2.h"
#include "testkit.h"
#include "vrmlfile.h"
#include "xchange.h"

namespace {

class SamplesTest : public MeshTest, public filekitUiRecorder {
 protected:
  void SetUp() override
  {
    MeshTest::SetUp();
    install();
  }
  void TearDown() override { remove(); }
};

// What one reader made of a file: faces, vertices and face corners over
// every mesh; read 0 when the reader refused the file.
struct countsDef {
  int read = 0, faces = 0, vertices = 0, corners = 0;
};

void addMesh(countsDef *c, const obj3dDef *m)
{
  c->faces += m->nbFaces;
  c->vertices += m->nbVertices;
  for (int i = 0; i < m->nbFaces; i++)
    c->corners += m->faces[i].nbPoints;
}

countsDef readOne(obj3dDef *m, int ok)
{
  countsDef c;
  c.read = ok && m;
  if (c.read)
    addMesh(&c, m);
  if (m)
    filekitFreeMesh(m);
  return c;
}

countsDef readList(int ok, listDef **meshes, listDef **names)
{
  countsDef c;
  c.read = ok;
  for (listDef *l = *meshes; l; l = l->next)
    addMesh(&c, (const obj3dDef *)l->item);
  xchFreeFaceMaterials(*meshes);
  importListsFree(meshes, names);
  return c;
}

countsDef readObj(const std::string &p) { return readOne(importObjFile(p.c_str(), NULL), 1); }

countsDef readLwo(const std::string &p)
{
  obj3dDef *m = obj3dNew();
  int ok = lwoLoad(p.c_str(), m, NULL);
  return readOne(m, ok);
}

countsDef readMd2(const std::string &p) { return readOne(md2Load(p.c_str(), NULL), 1); }

countsDef readDxf(const std::string &p)
{
  listDef *meshes = NULL, *names = NULL;
  int ok = importDxfFile(p.c_str(), &meshes, &names, NULL);
  return readList(ok, &meshes, &names);
}

countsDef readVrml(const std::string &p)
{
  listDef *meshes = NULL, *names = NULL;
  int ok = importVrmlFile(p.c_str(), &meshes, &names);
  return readList(ok, &meshes, &names);
}

// The rules (assimp's raw import gives every face corner its own vertex):
//   CORNERS  the same faces; assimp's vertices are our face corners.
//   OTHER    assimp counts differently, as the row's comment says; its
//            counts are in the row.
//   NONE     assimp cannot import the file; our own counts only.
enum ruleDef { CORNERS, OTHER, NONE };

struct sampleDef {
  const char *path;  // under the package's models folder
  std::function<countsDef(const std::string &)> read;
  int faces, vertices, corners;  // ours
  ruleDef rule;
  int assimpFaces, assimpVertices;  // OTHER rows
};

TEST_F(SamplesTest, CountsAgainstAssimp)
{
  // VRML 1.0: dxf2vrml's text of a DXF sample (assimp reads no VRML 1.0, so
  // the row is compared with the DXF's own counts).
  std::string dxf2vrml = testFindTool("dxf2vrml");
  auto vrml = [&dxf2vrml](const std::string &dxf) {
    countsDef none;
    filekitTempDir dir("samplesvrml");
    std::string out, err;
    if (dxf2vrml.empty() || filekitRun({dxf2vrml, dxf, "-o", dir.file("s.wrl")}, &out, &err) != 0)
      return none;
    return readVrml(dir.file("s.wrl"));
  };
  const sampleDef samples[] = {
      {"OBJ/box.obj", readObj, 6, 8, 24, CORNERS, 0, 0},
      {"OBJ/box_mat_with_spaces.obj", readObj, 6, 8, 24, CORNERS, 0, 0},
      {"OBJ/box_without_lineending.obj", readObj, 6, 8, 24, CORNERS, 0, 0},
      {"OBJ/concave_polygon.obj", readObj, 1, 64, 66, CORNERS, 0, 0},
      {"OBJ/cube_usemtl.obj", readObj, 12, 8, 36, CORNERS, 0, 0},
      {"OBJ/empty_mat.obj", readObj, 256, 130, 768, CORNERS, 0, 0},
      {"OBJ/number_formats.obj", readObj, 1, 15, 3, CORNERS, 0, 0},
      {"OBJ/regr01.obj", readObj, 2710, 2108, 8130, CORNERS, 0, 0},
      {"OBJ/spider.obj", readObj, 1368, 762, 4104, CORNERS, 0, 0},
      {"OBJ/WusonOBJ.obj", readObj, 3732, 2117, 11196, CORNERS, 0, 0},
      // Lines are read up to 510 characters: the 1874-character face keeps
      // its first 255 corners, where assimp reads all 936.
      {"OBJ/box_longline.obj", readObj, 6, 8, 275, OTHER, 6, 956},
      // assimp also counts 42 point and line primitives (60 corners) as faces.
      {"OBJ/testmixed.obj", readObj, 6, 8, 24, OTHER, 48, 84},
      {"DXF/PinkEggFromLW.dxf", readDxf, 288, 266, 1152, CORNERS, 0, 0},
      // ... and here a line of two corners.
      {"DXF/lineTest.dxf", readDxf, 2, 5, 7, OTHER, 3, 9},
      {"MD2/sydney.md2", readMd2, 679, 342, 2037, CORNERS, 0, 0},
      {"MD2/faerie.md2", readMd2, 654, 366, 1962, CORNERS, 0, 0},
      // assimp fails building its node graph for every LWOB sample.
      {"LWO/LWOB/sphere_with_mat_gloss_10pc.lwo", readLwo, 288, 266, 1104, NONE, 0, 0},
      {"LWO/LWOB/ConcavePolygon.lwo", readLwo, 1, 64, 66, NONE, 0, 0},
      {"DXF/PinkEggFromLW.dxf", vrml, 288, 266, 1152, NONE, 0, 0},
  };
  int assimp = !testFindTool("assimp").empty(), rows = 0;
  for (const sampleDef &s : samples) {
    SCOPED_TRACE(s.path);
    std::string path = filekitSample(s.path);
    if (path.empty())
      continue;
    countsDef ours = s.read(path);
    if (!ours.read && dxf2vrml.empty())
      continue;  // the VRML row without its converter
    EXPECT_TRUE(ours.read);
    EXPECT_EQ(ours.faces, s.faces);
    EXPECT_EQ(ours.vertices, s.vertices);
    EXPECT_EQ(ours.corners, s.corners);
    rows++;
    if (!assimp || s.rule == NONE)
      continue;
    filekitAssimpDef info;
    std::string err;
    ASSERT_TRUE(filekitAssimpInfo(path, &info, &err)) << err;
    EXPECT_EQ(info.faces, s.rule == CORNERS ? s.faces : s.assimpFaces);
    EXPECT_EQ(info.vertices, s.rule == CORNERS ? s.corners : s.assimpVertices);
  }
  if (!rows)
    GTEST_SKIP() << filekitMissing("the assimp-testmodels samples");
}

}  // namespace
