// VRML: the 1.0 reader's node rules on small texts, a file made from the DXF
// sample by outside tools, and the 2.0 writer's text, names and validity.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "filekit.h"
#include "meshkit.h"
#include "testkit.h"
#include "vrmlfile.h"
#include "xchange.h"

namespace {

// Feeds VRML text to the importer and checks the meshes and names that come back, then exports a
// mesh and checks the text of the file. Most reader tests go through vrmlReadText, which turns a
// string into a stream and leaves the results in a vrmlReadDef that frees them. The writer tests
// start from vrmlExportMesh and clean up by hand. The two sides meet in the last test, where an
// exported file is given to the importer, which must refuse it.
class VrmlTest : public MeshTest {};

// Owns the result of one import. The pointers have no value of their own until an import call sets
// them, so that call must come before name(), mesh() or the destructor. An index follows the list
// order, where the set read last is 0.
struct vrmlReadDef {
  int ok;
  listDef *meshes, *names;
  obj3dDef *mesh(int i) { return (obj3dDef *)listNth(&meshes, i); }
  const char *name(int i) { return (const char *)listNth(&names, i); }
  ~vrmlReadDef() { importListsFree(&meshes, &names); }
};

// The stream is closed here, after the import, so the meshes and names must not depend on it.
void vrmlReadText(const std::string &text, vrmlReadDef *r)
{
  FILE *f = testFileOf(text);
  r->ok = importVrmlStream(f, &r->meshes, &r->names);
  fclose(f);
}

// Three points make 0 to 2 the valid indices and 3 the first one out of range. Taken as 0, 1, 2
// they run counterclockwise in the z = 0 plane.
const char *kPoints = "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n";

TEST_F(VrmlTest, NodesOfTheReader)
{
  {
    vrmlReadDef r;
    vrmlReadText(std::string("#VRML V1.0 ascii\nDEF Top Separator {\n") + kPoints +
                 "DEF Cube IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n}\n",
             &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(listCount(r.meshes), 1);
    // The name comes from the DEF nearest the face set, not from the Separator around it.
    EXPECT_STREQ(r.name(0), "Cube");
    EXPECT_EQ(r.mesh(0)->nbVertices, 3);
    // The reader reverses the corners of a face: 0, 1, 2 in the text becomes 2, 1, 0.
    EXPECT_EQ(filekitCorners(r.mesh(0), 0), (std::vector<int>{2, 1, 0}));
    // With no Material node the VRML 1.0 defaults apply: 0.2 x 255 = 51 ambient and 0.8 x 255 =
    // 204 diffuse.
    EXPECT_EQ(face3dAmbient(&r.mesh(0)->faces[0]), 51);
    EXPECT_EQ(face3dDiffuse(&r.mesh(0)->faces[0]), 204);
    // Follows from the reversed corners: the edges 2 to 1, (0, -1, 0), and 1 to 0, (-1, 0, 0),
    // have the cross product (0, 0, -1).
    EXPECT_FLOAT_EQ(r.mesh(0)->faces[0].norm.z, -1.0f);
    EXPECT_TRUE(meshkitValidate(r.mesh(0)));
  }
  {
    // Two sets on one point list, the second after a Material with nested
    // braces (ended by its first "}") and named by the earlier DEF; commas
    // apart from the numbers; indices after the last -1 dropped.
    vrmlReadDef r;
    vrmlReadText(std::string("#VRML V1.0 ascii\n# comment\nSeparator {\n") + kPoints +
                 "DEF A IndexedFaceSet { materialIndex [ 0 ] coordIndex [ 0 , 1 , 2 , -1 , 2 , 1 ] }\n"
                 "Material { diffuseColor 1 0 0 }\n"
                 "IndexedFaceSet { coordIndex [ 2, 1, 0, -1, 0, 1, 2, 1, -1, ] }\n}\n",
             &r);
    ASSERT_EQ(listCount(r.meshes), 2);
    EXPECT_STREQ(r.name(0), "A");
    EXPECT_STREQ(r.name(1), "A");
    // Set A, read first and so second in the list. Neither its materialIndex numbers nor the
    // unfinished 2, 1 may turn into a face.
    EXPECT_EQ(r.mesh(1)->nbFaces, 1);
    EXPECT_EQ(filekitCorners(r.mesh(1), 0), (std::vector<int>{2, 1, 0}));
    ASSERT_EQ(r.mesh(0)->nbFaces, 2);
    EXPECT_EQ(filekitCorners(r.mesh(0), 0), (std::vector<int>{1, 2, 1, 0}));  // the last face read comes first
    EXPECT_EQ(r.mesh(0)->nbVertices, 3);
  }
}

// Commas are blanks and braces and brackets stand alone wherever they are,
// as outside writers put them ("0,1,2,-1" once read as the one index 0).
TEST_F(VrmlTest, TokensEndAtCommasBracketsAndBraces)
{
  vrmlReadDef r;
  vrmlReadText("#VRML V1.0 ascii\nSeparator{Coordinate3{point[0 0 0,1 0 0,\n1 1 0,0 1 0]}\n"
           "DEF Q IndexedFaceSet{coordIndex[0,1,2,-1,2,3,0,-1]}#done\n}\n",
           &r);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(listCount(r.meshes), 1);
  EXPECT_STREQ(r.name(0), "Q");
  EXPECT_EQ(r.mesh(0)->nbVertices, 4);
  ASSERT_EQ(r.mesh(0)->nbFaces, 2);
  // The second face in the text, 2, 3, 0, comes first and reversed.
  EXPECT_EQ(filekitCorners(r.mesh(0), 0), (std::vector<int>{0, 3, 2}));
  EXPECT_EQ(filekitCorners(r.mesh(0), 1), (std::vector<int>{2, 1, 0}));
}

TEST_F(VrmlTest, BadInputEndsCleanly)
{
  // The importer's result tells whether the header was accepted, not whether a mesh was found:
  // past the header, text that breaks off still gives 1. Faces completed before the break are
  // kept.
  const struct {
    const char *name;
    std::string text;
    int ok, meshes;
  } cases[] = {
      {"no header", "#X3D V3.0\nSeparator { }", 0, 0},
      {"empty file", "", 0, 0},
      {"no Separator", "#VRML V1.0 ascii\nDEF X Cube { }\n", 1, 0},
      {"end inside a point list", "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ 0 0", 1, 0},
      {"end inside an index list", std::string("#VRML V1.0 ascii\nSeparator { ") + kPoints +
                                       "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 1", 1, 1},
      {"end inside a comment", "#VRML V1.0 ascii\nSeparator { # no end", 1, 0},
      {"index past the points", std::string("#VRML V1.0 ascii\nSeparator { ") + kPoints +
                                    "IndexedFaceSet { coordIndex [ 0, 1, 3, -1, 0, 1, 2, -1 ] } }", 1, 1},
      {"set before any points", "#VRML V1.0 ascii\nSeparator { IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }", 1,
       0},
      {"two-corner face only", std::string("#VRML V1.0 ascii\nSeparator { ") + kPoints +
                                   "IndexedFaceSet { coordIndex [ 0, 1, -1 ] } }", 1, 0},
      {"huge index", std::string("#VRML V1.0 ascii\nSeparator { ") + kPoints +
                         "IndexedFaceSet { coordIndex [ 0, 1, 99999999999999999999, -1 ] } }", 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vrmlReadDef r;
    vrmlReadText(c.text, &r);
    EXPECT_EQ(r.ok, c.ok);
    // A set left without a usable face adds no mesh at all, as with the two-corner face. In "index
    // past the points" the face with index 3 is bad, but 0, 1, 2 after it still makes a mesh.
    EXPECT_EQ(listCount(r.meshes), c.meshes);
    if (c.meshes) {
      EXPECT_TRUE(meshkitValidate(r.mesh(0)));
    }
  }
  // Deep nesting stays within bounds.
  std::string deep = "#VRML V1.0 ascii\n";
  for (int i = 0; i < 5000; i++)
    deep += "Separator { ";
  vrmlReadDef r;
  vrmlReadText(deep, &r);
  // None of the 5000 blocks is closed, and running out of text inside them still counts as a
  // successful read.
  EXPECT_TRUE(r.ok);
}

TEST_F(VrmlTest, FileMadeFromTheDxfSampleByOutsideTools)
{
  std::string dxf = filekitSample("DXF/PinkEggFromLW.dxf");
  std::string dxf2vrml = testFindTool("dxf2vrml"), tovrml = testFindTool("tovrmlx3d");
  if (dxf.empty() || dxf2vrml.empty() || tovrml.empty())
    GTEST_SKIP() << filekitMissing("DXF/PinkEggFromLW.dxf, dxf2vrml or tovrmlx3d");
  filekitTempDir dir("vrmlegg");
  std::string out, err;
  ASSERT_EQ(filekitRun({dxf2vrml, dxf, "-o", dir.file("egg1.wrl")}, &out, &err), 0) << err;
  ASSERT_EQ(filekitRun({tovrml, dir.file("egg1.wrl")}, &out, &err), 0) << err;
  // The second tool prints its result instead of writing a file, so its captured output is saved
  // as the second input.
  testWriteFile(dir.file("egg.wrl"), out);
  // dxf2vrml's own text (indices joined by commas) and tovrmlx3d's give the same.
  for (const char *name : {"egg1.wrl", "egg.wrl"}) {
    SCOPED_TRACE(name);
    vrmlReadDef r;
    ASSERT_TRUE(importVrmlFile(dir.file(name).c_str(), &r.meshes, &r.names));
    int faces = 0;
    for (listDef *l = r.meshes; l; l = l->next)
      faces += ((obj3dDef *)l->item)->nbFaces;
    // Just the total is fixed, whatever number of meshes the faces are spread over.
    EXPECT_EQ(faces, 288);
  }
}

// A quad with two materials, one of them on a textured face with normals.
struct vrmlExportDef {
  obj3dDef *mesh;
  rawMaterialDef *red;
};

// The caller frees the mesh and the material separately. Faces 1 and 4 share one material without
// being neighbours, so the writer has to gather them into one group.
vrmlExportDef vrmlExportMesh()
{
  vrmlExportDef e;
  e.mesh = meshkitTagged();
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = 7;
  m.name = (char *)"red";
  m.diffuse[0] = 255;
  m.ambient[0] = 51;
  e.red = rawMaterialCopy(&m);
  face3dSetMaterial(&e.mesh->faces[1], e.red);
  face3dSetMaterial(&e.mesh->faces[4], e.red);
  // Gives one vertex a position that is easy to find in the output: (100, 50, 20) is written as 1
  // 0.5 -0.2, a hundredth of the size with z negated.
  e.mesh->vertices[7].x = 100;
  e.mesh->vertices[7].y = 50;
  e.mesh->vertices[7].z = 20;
  return e;
}

TEST_F(VrmlTest, WriterTextNamesAndGroups)
{
  filekitTempDir dir("vrmlout");
  vrmlExportDef e = vrmlExportMesh();
  listDef *meshes = NULL, *names = NULL;
  listAdd(&meshes, e.mesh);
  // The same mesh goes in twice, so the two Transforms can differ by name alone.
  listAdd(&meshes, e.mesh);
  listAdd(&names, (void *)"1st \"x\"{");
  listAdd(&names, (void *)"My Box");
  std::string path = dir.file("out.wrl");
  ASSERT_TRUE(exportVrmlFile(path.c_str(), meshes, names));
  std::string text = testReadFile(path);
  EXPECT_EQ(text.find("#VRML V2.0 utf8\n\n# Exported by Zevora\nDEF DirLigth DirectionalLight {\n"), 0u);
  EXPECT_NE(text.find("DEF My_Box Transform {\n  children [\n"), std::string::npos);
  // A leading digit gets an underscore in front, and the space, both quotes and the brace become
  // one underscore apiece.
  EXPECT_NE(text.find("DEF _1st__x__ Transform {"), std::string::npos);
  EXPECT_NE(text.find("          1 0.5 -0.2\n"), std::string::npos);
  EXPECT_NE(text.find("url \"My_Box-0.jpg\""), std::string::npos);
  // The shared Shape and one per material, the first face's group first.
  size_t box = text.find("DEF My_Box Transform"), other = text.find("DEF _1st__x__ Transform");
  // With My_Box written ahead of the other Transform, the slice ends where that one begins, and
  // the second copy's Shapes are not counted.
  std::string first = text.substr(box, other - box);
  size_t shapes = 0;
  for (size_t at = first.find("    Shape {"); at != std::string::npos; at = first.find("    Shape {", at + 1))
    shapes++;
  EXPECT_EQ(shapes, 3u);
  // The material's bytes as fractions: 255 / 255 = 1 and 51 / 255 = 0.2.
  EXPECT_NE(first.find("diffuseColor 1 0 0\n          ambientIntensity 0.2\n"), std::string::npos);
  EXPECT_FALSE(exportVrmlFile(dir.file("none/x.wrl").c_str(), meshes, names));
  // Frees the links alone: the mesh sits in the list twice and is freed once below, and the names
  // are literals.
  listFree(&meshes);
  listFree(&names);
  obj3dFree(e.mesh);
  rawMaterialFree(e.red);
}

TEST_F(VrmlTest, OutsideReaderTakesOurFileWithoutComplaint)
{
  std::string tovrml = testFindTool("tovrmlx3d");
  if (tovrml.empty())
    GTEST_SKIP() << filekitMissing("tovrmlx3d");
  filekitTempDir dir("vrmlcheck");
  vrmlExportDef e = vrmlExportMesh();
  listDef *meshes = NULL, *names = NULL;
  listAdd(&meshes, e.mesh);
  // A space would split the name and # starts a comment in VRML, so this name written as it stands
  // would break the file.
  listAdd(&names, (void *)"Box #1");
  std::string path = dir.file("out.wrl");
  ASSERT_TRUE(exportVrmlFile(path.c_str(), meshes, names));
  std::string out, err;
  EXPECT_EQ(filekitRun({tovrml, path}, &out, &err), 0);
  // An exit status of 0 does not rule out warnings, so the error output has to be empty too.
  EXPECT_EQ(err, "");
  EXPECT_NE(out.find("IndexedFaceSet"), std::string::npos);
  listFree(&meshes);
  listFree(&names);
  obj3dFree(e.mesh);
  rawMaterialFree(e.red);
}

// VRML 2.0, our own export among it, is refused with a word why instead of
// giving nothing in silence.
TEST_F(VrmlTest, VersionTwoIsRefusedWithAMessage)
{
  filekitUiRecorder ui;
  // Has to be in place before the import, or the warning would not be recorded.
  ui.install();
  filekitTempDir dir("vrml2");
  vrmlExportDef e = vrmlExportMesh();
  listDef *meshes = NULL, *names = NULL;
  listAdd(&meshes, e.mesh);
  listAdd(&names, (void *)"Box");
  std::string path = dir.file("ours.wrl");
  ASSERT_TRUE(exportVrmlFile(path.c_str(), meshes, names));
  // Declared after the export is asserted, because a failed assert returns at once and the
  // destructor would then free lists that no import has set.
  vrmlReadDef r;
  EXPECT_EQ(importVrmlFile(path.c_str(), &r.meshes, &r.names), 0);
  EXPECT_EQ(r.meshes, nullptr);
  // Asserted, not just expected, since the next line indexes the first warning.
  ASSERT_EQ(filekitUiRecorder::warnings.size(), 1u);
  EXPECT_EQ(filekitUiRecorder::warnings[0], "Only VRML 1.0 files can be imported.");
  ui.remove();
  listFree(&meshes);
  listFree(&names);
  obj3dFree(e.mesh);
  rawMaterialFree(e.red);
}

}  // namespace
