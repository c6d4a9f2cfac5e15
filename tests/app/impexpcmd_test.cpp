// File > Import and File > Export through the file selector, answered by the
// harness: every import item on the assimp-testmodels samples (objects,
// names, selection, materials joined to the scene), every export item on a
// small scene checked by the outside readers, and what cancelling, damaged
// files and an empty selection do.
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../render/expscene.h"
#include "../scene/filekit.h"
#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "appkit.h"
#include "exportwin.h"
#include "filecmd.h"
#include "impexpcmd.h"
#include "meshkit.h"
#include "modobj.h"
#include "scenefile.h"
#include "scenemat.h"
#include "texture.h"

namespace {

class ImpExpTest : public appTest {
 protected:
  filekitUiRecorder ui;
  std::vector<std::string> filters;
  void SetUp() override
  {
    appTest::SetUp();
    importExportCommandsInstall();
    fileDefaultScene();
    appkitPlainWidgets();
    appkitOpenMain(780, 600);
    ui.install();
  }
  void TearDown() override
  {
    ui.remove();
    appTest::TearDown();
  }
  // Runs the command with the selector answered by typing path and "Ok"
  // (by "Cancel" when path is empty).
  void run(int cmd, const std::string &path)
  {
    std::vector<std::string> *seen = &filters;
    uikitIdleSteps({[path, seen] {
      dialogDef *top = stddlgTop();
      seen->push_back(stddlgNth(top, GO_INPUT, 2)->input.text);
      if (path.empty()) {
        stddlgClickButton("Cancel");
        return;
      }
      uikitClickObj(stddlgNth(top, GO_INPUT, 0));
      harnessType(top->windowKey, path.c_str());
      stddlgClickButton("Ok");
    }});
    EXPECT_EQ(1, appCommandRun(cmd, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
};

int objectCount() { return listCount(modDoc.objects); }
std::vector<std::string> objectNames()
{
  std::vector<std::string> names;
  for (listDef *l = modDoc.objects; l; l = l->next)
    names.push_back(((modObjDef *)l->item)->def.name);
  return names;
}
modObjDef *newest() { return modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL; }

// After an import: tool 0, the newest object alone selected, and every face
// of every object on a material of the scene's list.
void expectImported()
{
  EXPECT_EQ(0, modDoc.toolId);
  EXPECT_EQ(SEL_OBJECTS, modDoc.selKind);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(newest(), ((selectionDef *)modDoc.selection->item)->object);
  for (listDef *l = modDoc.objects; l; l = l->next) {
    modObjDef *o = (modObjDef *)l->item;
    for (int i = 0; i < o->mesh.nbFaces; i++)
      if (!listContains(&modDoc.materials, face3dMaterial(&o->mesh.faces[i]))) {
        ADD_FAILURE() << o->def.name << " face " << i << " has a material the scene does not hold";
        return;
      }
  }
}

// Faces of the objects made since the scene held `before` objects.
int facesOfNewest(int before)
{
  int faces = 0, n = objectCount() - before;
  for (listDef *l = modDoc.objects; l && n > 0; l = l->next, n--)
    faces += ((modObjDef *)l->item)->mesh.nbFaces;
  return faces;
}

TEST_F(ImpExpTest, EveryImportItemMakesObjectsFromItsSample)
{
  std::string mdl = filekitSample("MDL/MDL (HL1)/man.mdl");
  if (mdl.empty())
    GTEST_SKIP() << filekitMissing("the samples");
  struct caseDef {
    int cmd;
    const char *sample, *filter;
    int objects, faces;
    const char *name;  // the newest object's, the file's name alone; NULL: one the file gives
  } cases[] = {
      {CMD_import3ds, "3DS/test1.3ds", "*.3ds", 9, 9 * 12, NULL},
      {CMD_importRaw, "RAW/Wuson.raw", "*.raw", 1, 3732, "Wuson"},
      {CMD_importLwo, "LWO/LWOB/sphere_with_mat_gloss_10pc.lwo", "*.lwo", 1, 288, "sphere_with_mat_gloss_10pc"},
      {CMD_importMd2, "MD2/sydney.md2", "*.md2", 1, 679, "sydney"},
      {CMD_importDxf, "DXF/PinkEggFromLW.dxf", "*.dxf", 1, 288, "PinkEggFromLW"},
      {CMD_importObj, "OBJ/spider.obj", "*.obj", 1, 1368, "spider"},  // its groups name its parts
      {CMD_importHlMdl, "MDL/MDL (HL1)/man.mdl", "*.mdl", 4, 190, NULL},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.sample);
    std::string path = filekitSample(c.sample);
    int before = objectCount();
    modDoc.toolId = 5;
    filters.clear();
    run(c.cmd, path);
    EXPECT_EQ(filters, std::vector<std::string>{c.filter});
    ASSERT_EQ(before + c.objects, objectCount());
    EXPECT_EQ(c.faces, facesOfNewest(before));
    if (c.name)
      EXPECT_STREQ(c.name, newest()->def.name);
    else
      EXPECT_STRNE("", newest()->def.name);
    EXPECT_FALSE(strchr(newest()->def.name, '/')) << newest()->def.name;
    expectImported();
  }
  EXPECT_TRUE(ui.warnings.empty());
  // The textured 3DS objects and the spider's maps became scene textures.
  EXPECT_GE(listCount(modDoc.textures), 4 + 1);

  // The same 3DS file again: its materials equal those of the first import,
  // so the scene's ones serve, on the faces of every object that shared them.
  int materials = listCount(modDoc.materials), before = objectCount();
  run(CMD_import3ds, filekitSample("3DS/test1.3ds"));
  EXPECT_EQ(before + 9, objectCount());
  EXPECT_EQ(materials, listCount(modDoc.materials));
  expectImported();
}

// A scene of a box with a red material on three faces, a subdivision cube at
// one level and a tetrahedron, made in that order.
struct sceneDef {
  modObjDef *box, *smooth, *tetra;
  rawMaterialDef *red;
};

sceneDef makeScene()
{
  sceneDef s;
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = 2;
  m.name = (char *)"red";
  m.diffuse[0] = 255;
  m.ambient[0] = 60;
  s.red = rawMaterialCopy(&m);
  listAdd(&modDoc.materials, s.red);
  obj3dDef *cube = meshkitCube();
  for (int i = 0; i < 3; i++)
    face3dSetMaterial(&cube->faces[i], s.red);
  s.box = modObjNew(&modDoc, CSG3D_MESH, "Box", cube);
  s.smooth = modObjNew(&modDoc, CSG3D_SDS, "Smooth", meshkitCube());
  s.smooth->def.intParams[0] = 1;
  s.tetra = modObjNew(&modDoc, CSG3D_MESH, "Tetra", meshkitTetra());
  return s;
}

// Faces of the exported scene: 6 + 24 + 4, as triangles 12 + 48 + 4.
const int kFaces = 34, kTriangles = 64;

TEST_F(ImpExpTest, SceneExportsAreReadByTheOutsideReaders)
{
  std::string assimp = testFindTool("assimp"), dump = testFindTool("3dsdump");
  std::string dxf2vrml = testFindTool("dxf2vrml"), tovrml = testFindTool("tovrmlx3d");
  if (assimp.empty() || dump.empty() || dxf2vrml.empty() || tovrml.empty())
    GTEST_SKIP() << filekitMissing("assimp, 3dsdump, dxf2vrml or tovrmlx3d");
  sceneDef s = makeScene();
  filekitTempDir dir("impexpscene");
  run(CMD_exportScene3ds, dir.file("scene.3ds"));
  run(CMD_exportSceneX, dir.file("scene.x"));
  run(CMD_exportSceneDxf, dir.file("scene.dxf"));
  run(CMD_exportSceneObj, dir.file("scene.obj"));
  EXPECT_EQ(filters, (std::vector<std::string>{"*.3ds", "*.x", "*.dxf", "*.obj"}));
  // The scene itself is as it was: the subdivision object keeps its cage.
  EXPECT_EQ(3, objectCount());
  EXPECT_EQ(6, s.smooth->mesh.nbFaces);
  EXPECT_EQ(s.red, face3dMaterial(&s.box->mesh.faces[0]));

  filekitAssimpDef info;
  std::string out, err;
  ASSERT_TRUE(filekitAssimpInfo(dir.file("scene.3ds"), &info, &err)) << err;
  EXPECT_EQ(kTriangles, info.faces);
  EXPECT_EQ(0, filekitRun({dump, "-t", "-u", dir.file("scene.3ds")}, &out, &err)) << err;
  int faces = 0;
  for (size_t at = out.find(" faces="); at != std::string::npos; at = out.find(" faces=", at + 1))
    faces += atoi(out.c_str() + at + 7);
  EXPECT_EQ(kTriangles, faces) << out;
  for (const char *name : {"Box vertices=", "Smooth vertices=", "Tetra vertices="})
    EXPECT_NE(out.find(name), std::string::npos) << name;

  ASSERT_TRUE(filekitAssimpInfo(dir.file("scene.x"), &info, &err)) << err;
  EXPECT_EQ(kTriangles, info.faces);

  // DXF: one layer per object.
  ASSERT_TRUE(filekitAssimpInfo(dir.file("scene.dxf"), &info, &err)) << err;
  EXPECT_EQ(kFaces, info.faces);
  EXPECT_EQ(3, info.meshes);
  ASSERT_EQ(0, filekitRun({dxf2vrml, dir.file("scene.dxf"), "-o", dir.file("scene1.wrl")}, &out, &err)) << err;
  EXPECT_EQ(0, filekitRun({tovrml, dir.file("scene1.wrl")}, &out, &err));
  EXPECT_EQ("", err);
  // The VRML 1.0 text tovrmlx3d writes back (its numbers apart from their
  // commas) comes in through "Import from Vrml 1.0".
  testWriteFile(dir.file("scene.wrl"), out);
  int before = objectCount();
  filters.clear();
  run(CMD_importVrml, dir.file("scene.wrl"));
  EXPECT_EQ(filters, std::vector<std::string>{"*.wrl"});
  EXPECT_GT(objectCount(), before);
  EXPECT_EQ(kFaces, facesOfNewest(before));
  expectImported();

  // OBJ: one group per object and material, in the objects' order, with the
  // materials in the MTL file.
  ASSERT_TRUE(filekitAssimpInfo(dir.file("scene.obj"), &info, &err)) << err;
  EXPECT_EQ(kFaces, info.faces);
  EXPECT_EQ(4, info.meshes);
  EXPECT_GE(info.materials, 2);
  std::string obj = testReadFile(dir.file("scene.obj"));
  size_t box = obj.find("g Box"), smooth = obj.find("g Smooth"), tetra = obj.find("g Tetra");
  ASSERT_NE(tetra, std::string::npos) << obj.substr(0, 400);
  EXPECT_LT(box, smooth);
  EXPECT_LT(smooth, tetra);
  EXPECT_EQ(1, expsceneCount(testReadFile(dir.file("scene.mtl")), "newmtl red"));
}

// An empty scene hands the writers empty lists: each but the DirectX one
// (which makes no file of nothing) still writes its file.
TEST_F(ImpExpTest, EmptySceneExportsHandTheWritersEmptyLists)
{
  filekitTempDir dir("impexpempty");
  struct caseDef {
    int cmd;
    const char *file;
    bool written;
  } cases[] = {{CMD_exportScene3ds, "empty.3ds", true},
               {CMD_exportSceneX, "empty.x", false},
               {CMD_exportSceneDxf, "empty.dxf", true},
               {CMD_exportSceneObj, "empty.obj", true}};
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.file);
    run(c.cmd, dir.file(c.file));
    struct stat st;
    EXPECT_EQ(c.written, stat(dir.file(c.file).c_str(), &st) == 0);
  }
  EXPECT_EQ(0, objectCount());
  EXPECT_TRUE(ui.warnings.empty());
}

TEST_F(ImpExpTest, CurrentObjectExportsAndTheirReaders)
{
  sceneDef s = makeScene();
  filekitTempDir dir("impexpobject");
  // The subdivided mesh as text: 24 faces.
  selectionClear(&modDoc);
  listAdd(&modDoc.selection, selectionNew(s.smooth));
  run(CMD_exportObjectText, dir.file("smooth.3dt"));
  std::string text = testReadFile(dir.file("smooth.3dt"));
  EXPECT_EQ(24, expsceneCount(text, "nbPoints ="));
  EXPECT_EQ(0u, text.find("face 0: nbPoints =4\n"));

  // The box through .3do and back: its materials equal the scene's, which
  // serve again.
  selectionClear(&modDoc);
  listAdd(&modDoc.selection, selectionNew(s.box));
  run(CMD_exportObject3do, dir.file("box.3do"));
  int materials = listCount(modDoc.materials);
  run(CMD_import3do, dir.file("box.3do"));
  EXPECT_EQ(filters, (std::vector<std::string>{"*.3dt", "*.3do", "*.3do"}));
  ASSERT_EQ(4, objectCount());
  modObjDef *back = newest();
  EXPECT_STREQ("box", back->def.name);
  EXPECT_EQ(6, back->mesh.nbFaces);
  EXPECT_EQ(materials, listCount(modDoc.materials));
  int red = 0;
  for (int i = 0; i < back->mesh.nbFaces; i++)
    red += face3dMaterial(&back->mesh.faces[i]) == s.red;
  EXPECT_EQ(3, red);
  expectImported();

  // A box of a material the scene lacks brings it along under a new id.
  s.red->diffuse[1] = 9;
  run(CMD_import3do, dir.file("box.3do"));
  EXPECT_EQ(materials + 1, listCount(modDoc.materials));
  rawMaterialDef *added = (rawMaterialDef *)modDoc.materials->item;
  EXPECT_STREQ("red", added->name);
  EXPECT_EQ(3, added->id);
  expectImported();

  // The text dump to a folder that does not exist writes nothing.
  run(CMD_exportObjectText, dir.file("none/x.3dt"));
  struct stat st;
  EXPECT_NE(0, stat(dir.file("none").c_str(), &st));
}

// A write that fails part-way leaves the file it was to replace as it was,
// whichever export item wrote it, and the status line says so.
TEST_F(ImpExpTest, AFailedExportKeepsTheOldFile)
{
  sceneDef s = makeScene();
  selectionClear(&modDoc);
  listAdd(&modDoc.selection, selectionNew(s.smooth));
  filekitTempDir dir("impexpfail");
  struct caseDef {
    int cmd;
    const char *file;
  } cases[] = {{CMD_exportScene3ds, "old.3ds"}, {CMD_exportSceneX, "old.x"},     {CMD_exportSceneDxf, "old.dxf"},
               {CMD_exportSceneObj, "old.obj"}, {CMD_exportObject3do, "old.3do"}, {CMD_exportObjectText, "old.3dt"}};
  const std::string old = "the file before the export\n";
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = dir.file(c.file);
    ASSERT_TRUE(testWriteFile(path, old));
    setStatusText("");
    testWithFileSizeLimit(16, [&] {
      run(c.cmd, path);
      return 1;
    });
    EXPECT_EQ(old, testReadFile(path));
    EXPECT_EQ("cannot export to : " + path, getStatusText());
  }
  EXPECT_TRUE(testTempLeftovers(dir.path).empty());
  EXPECT_EQ(3, objectCount());
}

TEST_F(ImpExpTest, CancelsDamagedFilesAndNoSelectionChangeNothing)
{
  filekitTempDir dir("impexpbad");
  testWriteFile(dir.file("bad.md2"), "IDP2 is not enough");
  testWriteFile(dir.file("empty.raw"), "no triangles here\n");
  testWriteFile(dir.file("bad.3do"), "3dObject9.9     ");
  testWriteFile(dir.file("bad.mdl"), "IDST");
  std::string test1 = filekitSample("3DS/test1.3ds");
  if (!test1.empty())  // cut inside its objects: what was whole is not kept
    testWriteFile(dir.file("cut.3ds"), testReadFile(test1).substr(0, 3000));
  int materials = listCount(modDoc.materials);
  // A refused file says why on the status line; a cancelled selector says
  // nothing.
  struct caseDef {
    int cmd;
    std::string path;
    const char *status;
  } cases[] = {
      {CMD_importMd2, dir.file("bad.md2"), "Import MD2 : Not an MD2 model (\"IDP2\" version 8), or a damaged one."},
      {CMD_importRaw, dir.file("empty.raw"), "Import RAW : No triangles in the file."},
      {CMD_import3do, dir.file("bad.3do"), "Import 3DO : Not a 3DO object file, or a damaged one."},
      {CMD_importHlMdl, dir.file("bad.mdl"),
       "Import MDL : Not a Half-Life model (\"IDST\" version 10 with bones), or a damaged one."},
      {CMD_importObj, dir.file("none.obj"), "Import OBJ : Cannot open file."},
      {CMD_importLwo, dir.file("bad.md2"), "Import LWO : Not a LightWave object (\"FORM\" \"LWOB\"), or a damaged one."},
      {CMD_importDxf, dir.file("none.dxf"), "Import DXF : Cannot open file."},
      {CMD_importVrml, dir.file("bad.md2"), "Import VRML 1.0 : Not a VRML file: the first line is not \"#VRML V...\"."},
      {CMD_importVrml, dir.file("none.wrl"), "Import VRML 1.0 : Cannot open file."},
      {CMD_import3ds, dir.file("bad.md2"), "Import 3DS : Not a 3DS file."},
      {CMD_import3ds, "", ""},
      {CMD_exportSceneObj, "", ""},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.path);
    modDoc.toolId = 5;
    setStatusText("");
    run(c.cmd, c.path);
    EXPECT_EQ(0, objectCount());
    EXPECT_EQ(5, modDoc.toolId);
    EXPECT_STREQ(c.status, getStatusText());
  }
  if (!test1.empty()) {
    run(CMD_import3ds, dir.file("cut.3ds"));
    EXPECT_EQ(0, objectCount());
    EXPECT_STREQ("Import 3DS : Damaged file: a chunk runs past its data.", getStatusText());
  }
  EXPECT_EQ(materials, listCount(modDoc.materials));
  struct stat st;
  EXPECT_NE(0, stat("scene.obj", &st));

  // Nothing selected: "Export to 3do" says so, neither export opens the selector.
  filters.clear();
  setStatusText("");
  EXPECT_EQ(1, appCommandRun(CMD_exportObject3do, NULL));
  EXPECT_STREQ("Export to 3do : No selected object", getStatusText());
  EXPECT_EQ(1, appCommandRun(CMD_exportObjectText, NULL));
  EXPECT_TRUE(filters.empty());
}

// A refusal on the status line holds until the next import or File > New:
// an import that makes objects empties it, one that finds no object in a
// file it reads says so.
TEST_F(ImpExpTest, TheStatusLineSaysWhatTheLastImportDid)
{
  filekitTempDir dir("impexpstatus");
  testWriteFile(dir.file("bad.3ds"), "not a 3ds file at all");
  std::string points = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n";
  testWriteFile(dir.file("good.wrl"),
                "#VRML V1.0 ascii\nSeparator {\n" + points + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n}\n");
  testWriteFile(dir.file("past.wrl"),
                "#VRML V1.0 ascii\nSeparator {\n" + points + "IndexedFaceSet { coordIndex [ 0, 1, 7, -1 ] }\n}\n");
  testWriteFile(dir.file("good.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const char *refused = "Import 3DS : Not a 3DS file.";
  struct caseDef {
    int cmd;
    std::string path;  // "" for a command without a file
    int objects;       // the scene's objects after the command
    const char *status;
  } cases[] = {
      {CMD_importVrml, dir.file("good.wrl"), 1, ""},
      {CMD_importObj, dir.file("good.obj"), 2, ""},
      {CMD_fileNew, "", 0, ""},
      {CMD_importVrml, dir.file("past.wrl"), 0, "Import VRML 1.0 : no object in the file."},
  };
  fileCommandsInstall();
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.path);
    run(CMD_import3ds, dir.file("bad.3ds"));
    ASSERT_STREQ(refused, getStatusText());
    if (c.path.empty()) {
      fileMarkSaved();
      EXPECT_EQ(1, appCommandRun(c.cmd, NULL));
    } else {
      run(c.cmd, c.path);
    }
    EXPECT_EQ(c.objects, objectCount());
    EXPECT_STREQ(c.status, getStatusText());
  }
}

TEST_F(ImpExpTest, ListReadersWithoutNamesNameObjectsByFileName)
{
  // A VRML 1.0 file of two face sets, only the second named.
  filekitTempDir dir("impexpnames");
  std::string set = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n";
  testWriteFile(dir.file("two.wrl"), "#VRML V1.0 ascii\nSeparator {\n" + set + "DEF Named Separator {\n" + set + "}\n}\n");
  rcSetAppTable(rcNew(16));
  rcAddEntry(rcAppTable(), rcEntryNew("logFile", dir.path.c_str()));
  logOpen();
  run(CMD_importVrml, dir.file("two.wrl"));
  logClose();
  std::string log = testReadFile(dir.file("modeler.log"));
  EXPECT_NE(log.find("\nimport vrml from file : " + dir.file("two.wrl") + "\nimport 2 objects\n"), std::string::npos)
      << log;
  ASSERT_EQ(2, objectCount());
  // The one set without a name takes the file's.
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"two", "Named"}));
  expectImported();
}

// An imported object is named from the name the file gives (OBJ "o", else
// the one name of its "g" lines; a VRML DEF), else after the file without
// its folders and extension; numbered only where several of one file's
// meshes go without a name.
TEST_F(ImpExpTest, ImportedObjectsTakeTheNamesTheirFilesGive)
{
  filekitTempDir dir("impexpgiven");
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n", f = "f 1 2 3\n";
  const std::string set = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n";
  struct caseDef {
    int cmd;
    const char *file;
    std::string text;
    std::vector<std::string> names;  // the scene's objects, newest first
  } cases[] = {
      {CMD_importObj, "kd.obj", tri + f, {"kd"}},
      {CMD_importObj, "kettle.obj", tri + "g Lid\n" + f + "o Kettle\ng Spout\n" + f, {"Kettle"}},
      {CMD_importObj, "lid.obj", tri + "g  Lid \n" + f + "g Lid\n" + f, {"Lid"}},
      {CMD_importObj, "parts.obj", tri + "g Lid\n" + f + "g Spout\n" + f, {"parts"}},
      {CMD_importObj, "v1.2.obj", tri + f, {"v1.2"}},
      {CMD_importVrml, "bad.wrl", "#VRML V1.0 ascii\nSeparator {\n" + set + "}\n", {"bad"}},
      {CMD_importVrml, "pair.wrl", "#VRML V1.0 ascii\nSeparator {\n" + set + set + "}\n", {"pair01", "pair00"}},
      {CMD_importVrml, "def.wrl", "#VRML V1.0 ascii\nSeparator {\nDEF Tile Separator {\n" + set + "}\n}\n", {"Tile"}},
      {CMD_importRaw, "tri.raw", "0 0 0 1 0 0 0 1 0\n", {"tri"}},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.file);
    sceneClear(&modDoc);
    fileDefaultScene();
    testWriteFile(dir.file(c.file), c.text);
    run(c.cmd, dir.file(c.file));
    EXPECT_EQ(c.names, objectNames());
  }
}

// A material whose name the scene does not hold yet keeps it through an
// import, and through our OBJ export and an import into a new scene again.
TEST_F(ImpExpTest, MaterialNamesComeBackThroughOurObjFiles)
{
  filekitTempDir dir("impexpmtl");
  testWriteFile(dir.file("half.mtl"), "newmtl half\nKd 0.5 0.5 0.5\n");
  testWriteFile(dir.file("half.obj"), "mtllib half.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl half\nf 1 2 3\n");
  std::string from = dir.file("half.obj");
  for (const char *copy : {"copy1.obj", "copy2.obj"}) {
    SCOPED_TRACE(from);
    sceneClear(&modDoc);
    fileDefaultScene();
    run(CMD_importObj, from);
    ASSERT_EQ(1, objectCount());
    rawMaterialDef *m = face3dMaterial(&newest()->mesh.faces[0]);
    ASSERT_TRUE(m && m->name);
    EXPECT_STREQ("half", m->name);
    EXPECT_EQ(3, listCount(modDoc.materials));
    from = dir.file(copy);
    run(CMD_exportSceneObj, from);
  }
}

TEST_F(ImpExpTest, RendererItemsOpenTheirExportWindows)
{
  static std::vector<std::string> titles;
  titles.clear();
  auto cancel = [] {
    titles.push_back(headlessWindowTitle(stddlgTop()->windowKey));
    stddlgClickButton("Cancel");
  };
  uikitIdleSteps({cancel, cancel, cancel});
  EXPECT_EQ(1, appCommandRun(CMD_renderPovCommand, NULL));
  EXPECT_EQ(1, appCommandRun(CMD_renderRibCommand, NULL));
  EXPECT_EQ(1, appCommandRun(CMD_renderRibCommand, NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ((std::vector<std::string>{"POV", "RIB export", "RIB export"}), titles);
  exportWindowsReset();
}

}  // namespace
