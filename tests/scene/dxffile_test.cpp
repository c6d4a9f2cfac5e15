// DXF: layers, shared corners and colour materials on small texts, the
// samples, the writer's corner orders and colour numbers, our own round trip
// and outside readers of our files.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "dxffile.h"
#include "filekit.h"
#include "meshkit.h"
#include "paths.h"
#include "testkit.h"
#include "vrmlfile.h"
#include "xchange.h"

namespace {

class DxfTest : public MeshTest {};

// One import's result, freed when the record goes out of scope. The fields start without a value,
// so a record has to pass through an import before its destructor runs. Item i of names belongs to
// item i of meshes.
struct dxfReadDef {
  int ok;
  listDef *meshes, *names;
  obj3dDef *mesh(int i) { return (obj3dDef *)listNth(&meshes, i); }
  const char *name(int i) { return (const char *)listNth(&names, i); }
  ~dxfReadDef()
  {
    // The materials are reached through the faces, so they go before the meshes that hold them.
    xchFreeFaceMaterials(meshes);
    importListsFree(&meshes, &names);
  }
};

// Feeds text to the stream reader as if it were a file, with its byte count as the size. Faces
// that name no layer come back under layer. The NULL at the end is the place of the progress
// callback, which the Samples test uses.
void dxfReadText(const std::string &text, dxfReadDef *r, const char *layer = "model")
{
  FILE *f = testFileOf(text);
  r->ok = importDxfStream(f, (int64_t)text.size(), layer, &r->meshes, &r->names, NULL);
  fclose(f);
}

// A 3DFACE: layer (or none), colour (or -1), four corners.
std::string dxfFace(const char *layer, int color, std::vector<float> c)
{
  std::string s = "  0\n3DFACE\n";
  if (layer)
    s += "  8\n" + std::string(layer) + "\n";
  if (color >= 0)
    s += " 62\n" + std::to_string(color) + "\n";
  // A group code joins axis and corner: the tens digit is 1 to 3 for x, y, z and the units digit 0
  // to 3 for the corner. The y of corner 2 (k = 2, a = 1) gets code 22 and value c[7], so c must
  // hold twelve floats.
  for (int k = 0; k < 4; k++)
    for (int a = 0; a < 3; a++)
      s += " " + std::to_string(10 * (a + 1) + k) + "\n" + std::to_string(c[3 * k + a]) + "\n";
  return s;
}

std::string entities(const std::string &body)
{
  return "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
}

const std::vector<float> quad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0};    // fourth = third
const std::vector<float> next = {1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0};   // shares two corners with quad

TEST_F(DxfTest, LayersCornersAndColours)
{
  {
    dxfReadDef r;
    dxfReadText(entities(dxfFace(NULL, -1, quad) + dxfFace(NULL, -1, next) + dxfFace(NULL, -1, tri)), &r, "dir/model");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(listCount(r.meshes), 1);
    EXPECT_STREQ(r.name(0), "dir/model");
    obj3dDef *m = r.mesh(0);
    // Equal corners become one vertex: quad brings 4, next adds only (2,0,0) and (2,1,0), and tri
    // adds none, hence 6.
    EXPECT_EQ(m->nbVertices, 6);
    ASSERT_EQ(m->nbFaces, 3);
    EXPECT_EQ(m->faces[0].nbPoints, 4);
    EXPECT_EQ(m->faces[2].nbPoints, 3);
    // A material is named after its layer and its colour in hex; with no colour given anywhere the
    // face is white.
    EXPECT_STREQ(face3dMaterial(&m->faces[0])->name, "dir/model_ffffff");
    EXPECT_TRUE(meshkitValidate(m));
  }
  {
    // Walls has colour 7, Roof has -3, and the third entry has no name, which the reader must get
    // past. In DXF a negative layer colour marks a layer that is switched off, so the colour is
    // the absolute value: Roof's face comes out as colour 3, green.
    std::string tables = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
                         "  0\nLAYER\n  2\nWalls\n 62\n7\n  0\nLAYER\n  2\nRoof\n 62\n-3\n  0\nLAYER\n 70\n0\n"
                         "  0\nENDTAB\n  0\nENDSEC\n";
    dxfReadDef r;
    // The LINE must add no face to Walls, and the last 3DFACE meets ENDSEC before it has given a
    // corner.
    dxfReadText(tables + entities(dxfFace("Walls", 1, quad) + dxfFace("Walls", 5, next) + dxfFace("Roof", -1, tri) +
                               "  0\nLINE\n  8\nWalls\n 10\n0\n  0\n3DFACE\n  8\nWalls\n"),
             &r);
    ASSERT_EQ(listCount(r.meshes), 2);
    EXPECT_STREQ(r.name(0), "Walls");
    EXPECT_STREQ(r.name(1), "Roof");
    obj3dDef *walls = r.mesh(0);
    ASSERT_EQ(walls->nbFaces, 2);  // the face without corners is dropped
    // The colours 1 and 5 on the faces themselves win over the layer's 7.
    EXPECT_STREQ(face3dMaterial(&walls->faces[0])->name, "Walls_ff0000");
    EXPECT_STREQ(face3dMaterial(&walls->faces[1])->name, "Walls_0000ff");
    EXPECT_EQ(walls->faces[1].blue, 255);
    EXPECT_EQ(face3dMaterial(&walls->faces[1])->specular[0], 0);
    // A layer's own colour when the face names none.
    EXPECT_EQ(r.mesh(1)->faces[0].green, 255);
    EXPECT_EQ(r.mesh(1)->faces[0].red, 0);
    EXPECT_STREQ(face3dMaterial(&r.mesh(1)->faces[0])->name, "Roof_00ff00");
  }
}

TEST_F(DxfTest, TruncatedAndStrangeFilesEndCleanly)
{
  std::string whole = entities(dxfFace(NULL, 3, quad));
  // The text is 217 bytes long. A cut at 5 leaves the "S" of SECTION, 108 stops inside the group
  // code that follows the second corner's y, and 209 drops exactly the closing EOF pair. Only
  // success is checked, not how much of the face survives.
  for (size_t cut : {size_t(5), whole.size() / 2, whole.size() - 8}) {
    dxfReadDef r;
    dxfReadText(whole.substr(0, cut), &r);
    EXPECT_TRUE(r.ok);
  }
  dxfReadDef r;
  // A comment group, a HEADER section and a POLYLINE with its VERTEX must all be passed over
  // without making a mesh.
  dxfReadText("999\ncomment\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n" +
               entities("  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n 10\n1\n  0\nSEQEND\n"),
           &r);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(listCount(r.meshes), 0);
  // A failed import also has to leave both lists fit to be freed, since the destructor runs on
  // them here too.
  dxfReadDef missing;
  EXPECT_FALSE(importDxfFile("/nonexistent/x.dxf", &missing.meshes, &missing.names, NULL));
}

TEST_F(DxfTest, Samples)
{
  std::string egg = filekitSample("DXF/PinkEggFromLW.dxf");
  if (egg.empty())
    GTEST_SKIP() << filekitMissing("DXF/PinkEggFromLW.dxf");
  std::vector<int> seen;
  // The lambda below captures nothing, as a plain function pointer requires, so it reaches seen
  // through this static pointer, which must be set before the import starts.
  static std::vector<int> *progress;
  progress = &seen;
  dxfReadDef r;
  ASSERT_TRUE(importDxfFile(egg.c_str(), &r.meshes, &r.names, [](int done, int) { progress->push_back(done); }));
  ASSERT_EQ(listCount(r.meshes), 1);
  EXPECT_EQ(r.mesh(0)->nbFaces, 288);
  EXPECT_EQ(r.mesh(0)->nbVertices, 266);
  EXPECT_TRUE(meshkitValidate(r.mesh(0)));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  std::string wuson = filekitSample("DXF/wuson.dxf");  // polylines only
  if (!wuson.empty()) {
    dxfReadDef w;
    ASSERT_TRUE(importDxfFile(wuson.c_str(), &w.meshes, &w.names, NULL));
    // A file whose entities give no face still imports successfully, with an empty mesh list.
    EXPECT_EQ(listCount(w.meshes), 0);
  }
}

TEST_F(DxfTest, WriterCornersColoursAndRoundTrip)
{
  EXPECT_EQ(dxfNearestColor(0, 0, 0), 18);
  EXPECT_EQ(dxfNearestColor(255, 255, 255), 0);
  EXPECT_EQ(dxfNearestColor(255, 0, 0), 1);
  EXPECT_EQ(dxfNearestColor(128, 128, 128), 251);
  EXPECT_EQ(dxfNearestColor(255, 128, 0), 30);
  EXPECT_EQ(dxfColorToRgb(13), 0xA55252u);
  EXPECT_EQ(dxfColorToRgb(240), 0xFF003Fu);
  // 300 lies past the last DXF colour number, 255, and gives white.
  EXPECT_EQ(dxfColorToRgb(300), 0xFFFFFFu);

  filekitTempDir dir("dxfout");
  obj3dDef *q = meshkitQuad();
  // Face 0 has five corners, more than the four a 3DFACE can hold; face 1 is a triangle of another
  // colour on three of the same vertices.
  obj3dDef *pent = meshkitBuild({0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 2, 0, -1, 1, 0}, {{0, 1, 2, 3, 4}, {0, 1, 2}});
  pent->faces[1].red = pent->faces[1].green = 128;
  pent->faces[1].blue = 0;
  listDef *meshes = NULL;
  listAdd(&meshes, pent);
  // listAdd puts an item at the front, so the quad, added last, is written first as layer 0 and
  // the pentagon's mesh follows as layer 1.
  listAdd(&meshes, q);
  std::string path = dir.file("out.dxf");
  ASSERT_TRUE(exportDxfFile(path.c_str(), meshes, NULL));
  std::string text = testReadFile(path);
  EXPECT_EQ(text.find("0\nSECTION\n2\nENTITIES\n  0\n3DFACE\n  8\n0\n  62\n0\n"
                      "  10\n0.000000\n  20\n0.000000\n  30\n0.000000\n"
                      "  11\n0.000000\n  21\n1.000000\n  31\n0.000000\n"),
            0u);  // the quad a, d, c, b
  // This count hides the helper function entities() for the rest of the test.
  size_t entities = 0;
  for (size_t at = text.find("3DFACE"); at != std::string::npos; at = text.find("3DFACE", at + 1))
    entities++;
  // One for the quad, three for the pentagon cut into triangles, one for the triangle.
  EXPECT_EQ(entities, 1u + 3u + 1u);
  EXPECT_NE(text.find("  8\n1\n  62\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 15), "0\nENDSEC\n0\nEOF\n");

  // Our file has no LAYER table, so every face comes back on the one layer
  // named after the file alone, not its folders; corners are shared again.
  dxfReadDef r;
  ASSERT_TRUE(importDxfFile(path.c_str(), &r.meshes, &r.names, NULL));
  ASSERT_EQ(listCount(r.meshes), 1);
  EXPECT_STREQ(fileBaseName(fileNameNoExt(path.c_str())), r.name(0));
  EXPECT_FALSE(strchr(r.name(0), '/')) << r.name(0);
  EXPECT_EQ(r.mesh(0)->nbFaces, 5);
  // The quad has 4 positions and the pentagon 5, with the origin in common: 4 + 5 - 1 = 8.
  EXPECT_EQ(r.mesh(0)->nbVertices, 8);
  EXPECT_EQ(r.mesh(0)->faces[0].nbPoints, 4);
  EXPECT_EQ(r.mesh(0)->faces[4].nbPoints, 3);
  EXPECT_TRUE(meshkitValidate(r.mesh(0)));
  EXPECT_FALSE(exportDxfFile(dir.file("none/x.dxf").c_str(), meshes, NULL));
  // listFree releases the list alone; the meshes are still the test's to free.
  listFree(&meshes);
  obj3dFree(q);
  obj3dFree(pent);
}

TEST_F(DxfTest, OutsideReadersTakeOurFile)
{
  std::string dxf2vrml = testFindTool("dxf2vrml");
  if (dxf2vrml.empty() || testFindTool("assimp").empty())
    GTEST_SKIP() << filekitMissing("dxf2vrml or assimp");
  filekitTempDir dir("dxfcheck");
  obj3dDef *cube = meshkitCube();
  obj3dDef *tetra = meshkitTetra();
  listDef *meshes = NULL;
  listAdd(&meshes, tetra);
  listAdd(&meshes, cube);
  std::string path = dir.file("scene.dxf");
  ASSERT_TRUE(exportDxfFile(path.c_str(), meshes, NULL));
  std::string out, err;
  EXPECT_EQ(filekitRun({dxf2vrml, path, "-o", dir.file("scene.wrl")}, &out, &err), 0) << err;
  std::string wrl = testReadFile(dir.file("scene.wrl"));
  EXPECT_NE(wrl.find("IndexedFaceSet"), std::string::npos);
  filekitAssimpDef info;
  ASSERT_TRUE(filekitAssimpInfo(path, &info, &err)) << err;
  // The cube's quads stay whole under the default raw flag, so it counts 6 faces and not 12
  // triangles, plus 4 for the tetrahedron.
  EXPECT_EQ(info.faces, 6 + 4);
  EXPECT_EQ(info.meshes, 2);
  listFree(&meshes);
  obj3dFree(cube);
  obj3dFree(tetra);
}

}  // namespace
