// The File commands as the user meets them: the question about unsaved
// changes before Quit, New, Load and closing the main window; the file name
// kept absolute and shown in the title; what New and Load do to the undo
// ring and the clipboard that still hold copies of the old scene's objects;
// and the lights and cameras that follow an object when it leaves the
// scene by any command.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../toolkit/stddlgkit.h"
#include "animcmd.h"
#include "cmdkit.h"
#include "commands.h"
#include "csg3d.h"
#include "deformer.h"
#include "editcmd.h"
#include "faceextr.h"
#include "facetool.h"
#include "filecmd.h"
#include "mainwin.h"
#include "menus.h"
#include "material.h"
#include "meshkit.h"
#include "midmap.h"
#include "modobj.h"
#include "modops.h"
#include "headless.h"
#include "resource.h"
#include "objcmd.h"
#include "raster.h"
#include "scenefile.h"
#include "scenelight.h"
#include "scenemat.h"
#include "texture.h"
#include "toolbox.h"
#include "toolid.h"
#include "txtproj.h"

namespace {

class FileCmdTest : public cmdTest {
 protected:
  void SetUp() override
  {
    cmdTest::SetUp();
    fileCommandsReset();
    rawMaterialResetDefaults();
    txtProjInstall();  // objects copy and free their projectors as in the program
    appkitPlainWidgets();
  }
  void TearDown() override
  {
    clipboardFree();
    fileCommandsReset();
    cmdTest::TearDown();
    rawMaterialResetDefaults();
  }
};

// File > New, answering "No" when asked about changes.
void newWithoutSaving()
{
  if (fileDocumentChanged())
    uikitIdleSteps({[] { stddlgClickButton("No"); }});
  fileNew(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

// A scene material of its own, in the document's list.
rawMaterialDef *sceneMaterial(const char *name)
{
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  memFree(m->name);
  m->name = memStrdup(name);
  m->id = 1 + listCount(modDoc.materials);
  listAdd(&modDoc.materials, m);
  return m;
}

// A selected cube whose faces use a scene material and a scene texture, with
// a projector that maps another scene texture no face shows yet.
modObjDef *texturedObject(const char *name)
{
  rawMaterialDef *mat = sceneMaterial(name);
  obj3dDef *mesh = meshkitTagged();
  rasterDef *r = testMarkedRaster(8, 8);
  mesh->textures[0] = midmapNew(r, MIDMAP_RASTER);
  rasterFree(r);
  for (int f = 0; f < mesh->nbFaces; f++)
    face3dSetMaterial(&mesh->faces[f], mat);
  modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, name, mesh);  // registers the texture
  csg3dPushMesh(CSG3D_MESH, CSG3D_OP_EDIT, obj);  // its history keeps a copy of the mesh
  textureDef *decal = textureNew((std::string(name) + " decal").c_str(), testMarkedRaster(4, 4));
  listAdd(&modDoc.textures, decal);
  obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  obj->projectors[0] = txtProjNew(decal, "decal");
  obj->projectorCount = 1;
  return obj;
}

// Every map of the object's projectors is a texture of the document or none.
testing::AssertionResult projectorsPointIntoTheScene(const modObjDef *obj)
{
  for (int i = 0; i < obj->projectorCount; i++) {
    const txtProjDef *p = obj->projectors[i];
    for (textureDef *t : {p->texture, p->glossTexture, p->bumpTexture, p->alphaTexture})
      if (t && !listContains(&modDoc.textures, t))
        return testing::AssertionFailure() << "projector " << i << " keeps a texture of another scene";
  }
  return testing::AssertionSuccess();
}

// Every face's material is the built-in one or in the document's list, and
// every texture slot holds a texture of the document or nothing.
testing::AssertionResult pointsIntoTheScene(const obj3dDef *mesh)
{
  for (int f = 0; f < mesh->nbFaces; f++) {
    const face3dDef *face = &mesh->faces[f];
    rawMaterialDef *m = face3dMaterial(face);
    if (m != &defaultMat && m != &defaultSmoothMat && !listContains(&modDoc.materials, m))
      return testing::AssertionFailure() << "face " << f << " keeps a material of another scene";
    if (face3dTextureIndex(face) >= 0 && !textureIsRegistered(mesh->textures[face3dTextureIndex(face)]))
      return testing::AssertionFailure() << "face " << f << " keeps a texture of another scene";
  }
  for (int s = 0; s < mesh->nbTextures; s++)
    if (mesh->textures[s] && !textureIsRegistered(mesh->textures[s]))
      return testing::AssertionFailure() << "slot " << s << " keeps a pyramid of another scene";
  return testing::AssertionSuccess();
}

// Copy, New or Load, Paste: the object that comes back holds nothing of
// the scene that went, and the scene saves (which reads every face's
// material and texture).  Delete, New or Load, Undo: nothing comes back,
// the ring went with the old scene.
TEST_F(FileCmdTest, ObjectsThatComeBackAfterNewOrLoadHoldNothingOfTheOldScene)
{
  std::string other = dir + "/other.3de";
  texturedObject("other");
  ASSERT_EQ(1, sceneSave(&modDoc, other.c_str()));
  newWithoutSaving();

  struct {
    const char *name;
    bool load;
    bool paste;
  } cases[] = {{"delete new undo", false, false},
               {"delete load undo", true, false},
               {"copy new paste", false, true},
               {"copy load paste", true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    texturedObject("cube");
    if (c.paste)
      editCopy(NULL);
    else
      editDelete(NULL);
    if (c.load)
      ASSERT_EQ(1, fileLoadPath(other.c_str()));
    else
      newWithoutSaving();
    if (c.paste)
      editPaste(NULL);
    else
      undoLastStep(NULL);
    // A pasted copy has a name of its own after "cube" ("cube" and a number).
    modObjDef *back = NULL;
    for (listDef *n = modDoc.objects; n; n = n->next)
      if (strncmp(((modObjDef *)n->item)->def.name, "cube", 4) == 0)
        back = (modObjDef *)n->item;
    if (!c.paste) {
      EXPECT_EQ(nullptr, back);
      EXPECT_STREQ(undoNothingText, getStatusText());
      newWithoutSaving();
      continue;
    }
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(pointsIntoTheScene(&back->mesh));
    EXPECT_TRUE(projectorsPointIntoTheScene(back));
    ASSERT_EQ(1, back->def.childCount);
    EXPECT_TRUE(pointsIntoTheScene(back->def.children[0]->mesh));
    for (int f = 0; f < back->mesh.nbFaces; f++) {
      EXPECT_EQ(&defaultMat, face3dMaterial(&back->mesh.faces[f])) << f;
      EXPECT_EQ(-1, face3dTextureIndex(&back->mesh.faces[f])) << f;
    }
    EXPECT_EQ(1, sceneSave(&modDoc, (dir + "/after.3de").c_str()));
    newWithoutSaving();
  }
}

// The default light and camera follow obj.
void pointAt(modObjDef *obj)
{
  for (listDef *n = modDoc.lights; n; n = n->next)
    ((sceneLightDef *)n->item)->pointedObject = obj;
  for (listDef *n = modDoc.cameras; n; n = n->next)
    ((cameraDef *)n->item)->pointedObject = obj;
}

// Each way an object leaves the scene leaves no light or camera following
// it: the camera mode button then aims every camera at what it follows.
TEST_F(FileCmdTest, LightsAndCamerasForgetAnObjectThatLeavesTheScene)
{
  std::string other = dir + "/other.3de";
  newWithoutSaving();
  pointAt(modObjNew(&modDoc, CSG3D_GRID, "kept", meshkitCube()));
  ASSERT_EQ(1, sceneSave(&modDoc, other.c_str()));
  graphObjDef *modes = getModeSelectorToolbox();

  struct {
    const char *name;
    std::function<void()> leave;
  } ways[] = {
      {"delete", [] { editDelete(NULL); }},
      {"cut", [] { editCut(NULL); }},
      {"undo of its creation", [] { undoLastStep(NULL); }},
      {"new", [] { newWithoutSaving(); }},
      {"load", [&] { ASSERT_EQ(1, fileLoadPath(other.c_str())); }},
  };
  for (const auto &w : ways) {
    SCOPED_TRACE(w.name);
    newWithoutSaving();
    mnuObjectsGrid(NULL);  // made, selected and recorded
    ASSERT_NE(nullptr, modDoc.objects);
    pointAt((modObjDef *)modDoc.objects->item);
    w.leave();
    for (listDef *n = modDoc.lights; n; n = n->next) {
      sceneLightDef *l = (sceneLightDef *)n->item;
      EXPECT_TRUE(!l->pointedObject || listContains(&modDoc.objects, l->pointedObject));
      updateLightAim(l);
    }
    for (listDef *n = modDoc.cameras; n; n = n->next) {
      cameraDef *c = (cameraDef *)n->item;
      EXPECT_TRUE(!c->pointedObject || listContains(&modDoc.objects, c->pointedObject));
    }
    modes->toolBar.current = 6;  // the camera mode
    onModeSelector(modes);
    modDoc.toolId = 0;
    setSelectionKind(SEL_OBJECTS);
  }
  // Loading the saved scene gives its light and camera their object again.
  ASSERT_EQ(1, fileLoadPath(other.c_str()));
  EXPECT_EQ(modDoc.objects->item, ((cameraDef *)modDoc.cameras->item)->pointedObject);
}

// New frees the objects that the morph and projector modes were working on:
// the modes forget them, as after a load.
TEST_F(FileCmdTest, NewForgetsTheObjectsTheModesWorkedOn)
{
  newWithoutSaving();
  texturedObject("morphed");  // made and selected alone
  mnuAnimationNewMorph(NULL);
  ASSERT_NE(nullptr, modDoc.morphObject);
  newWithoutSaving();
  EXPECT_EQ(nullptr, modDoc.morphObject);
  EXPECT_EQ(nullptr, modDoc.morphTarget);

  newWithoutSaving();
  texturedObject("projected");
  mnuMaterialProjectors(NULL);
  ASSERT_NE(nullptr, modDoc.projectorObject);
  newWithoutSaving();
  EXPECT_EQ(nullptr, modDoc.projectorObject);
  EXPECT_EQ(nullptr, modDoc.currentProjector);
}

class FileCmdWiredTest : public shellStartTest {};

// A face extrusion still open and an open deformer work on the scene's
// objects: New, and a recent file loaded from the File menu, end them while
// those objects still exist, and the scene that follows holds nothing of
// them.
TEST_F(FileCmdWiredTest, NewAndLoadEndTheToolAtWorkFirst)
{
  ASSERT_EQ(1, startStaged("toolatwork"));
  std::string other = testTempDir("toolatwork") + "/other.3de";
  ASSERT_EQ(1, sceneSave(&modDoc, other.c_str()));
  ASSERT_EQ(1, fileLoadPath(other.c_str()));  // now the first recent file

  struct {
    const char *name;
    std::function<void()> start;
    std::function<bool()> open;
  } works[] = {
      {"face extrusion",
       [] {
         appkitClickBar(getModeSelectorToolbox(), 2);  // face mode: the first face selected
         faceExtrude();
       },
       [] { return faceExtrudeInProgress() != 0; }},
      {"twist", [] { appCommandRun(CMD_deformTwist, NULL); }, [] { return deformerOpen() != 0; }},
  };
  struct {
    const char *name;
    std::function<void()> replace;
  } ways[] = {
      {"new", [] { appCommandRun(CMD_fileNew, NULL); }},
      {"recent file",
       [&] {
         graphObjDef *file = mainMenu(MENU_FILE);
         appCommandRun(CMD_fileMenuOpen, file);
         int i = appkitMenuIndex(file, other.c_str());
         ASSERT_GE(i, 0);
         file->menu.items[i].callback(file);
       }},
  };
  for (const auto &w : works)
    for (const auto &r : ways) {
      SCOPED_TRACE(std::string(w.name) + ", " + r.name);
      modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());  // made and selected alone
      w.start();
      ASSERT_TRUE(w.open());
      uikitIdleSteps({[] { stddlgClickButton("No"); }});  // the box is not saved
      r.replace();
      EXPECT_EQ(0, uikitIdleStepsLeft());
      EXPECT_FALSE(w.open());
      EXPECT_EQ(nullptr, modDoc.objects);
      EXPECT_EQ(nullptr, modDoc.selection);
      EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
    }
  appShutdown();
}

// The question's text and the answer clicked.
std::function<void()> answerSaveChanges(const char *button, std::string *asked)
{
  return [button, asked] {
    dialogDef *top = stddlgTop();
    graphObjDef *text = top ? stddlgNth(top, GO_TEXT_BLOCK, 0) : NULL;
    *asked = text && text->textBlock.label ? text->textBlock.label : "";
    stddlgClickButton(button);
  };
}

// Quit, New, Load and a recent file ask "Save changes?" only about a
// changed document.  Cancel keeps everything, and so does a save that fails
// or is cancelled; No goes on; Yes saves first.
TEST_F(FileCmdTest, UnsavedChangesAreAskedAboutBeforeTheyAreLost)
{
  rcSetAppTable(rcNew(16));
  std::string scene = dir + "/scene.3de";
  fileNew(NULL);
  ASSERT_EQ(1, sceneSave(&modDoc, (dir + "/empty.3de").c_str()));
  updateRecentFiles((dir + "/empty.3de").c_str());

  // Unchanged: nothing is asked (an open question would wait for ever).
  EXPECT_EQ(0, fileQuit(NULL));
  fileNew(NULL);
  EXPECT_EQ(0, fileDocumentChanged());

  struct {
    const char *name;
    std::function<int()> command;
    const char *answer;
    const char *fileName;  // the document's file when asked, in the test's folder
    bool kept;             // the changed document is still there
    bool written;          // the file was saved
  } cases[] = {
      {"quit cancel", [] { return fileQuit(NULL); }, "Cancel", NULL, true, false},
      {"new cancel", [] { return fileNew(NULL); }, "Cancel", NULL, true, false},
      {"load cancel", [] { return fileLoad(NULL); }, "Cancel", NULL, true, false},
      {"new no", [] { return fileNew(NULL); }, "No", "scene.3de", false, false},
      {"new yes", [] { return fileNew(NULL); }, "Yes", "scene.3de", false, true},
      {"quit yes, save fails", [] { return fileQuit(NULL); }, "Yes", "no/such/folder/x.3de", true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fileNew(NULL);
    unlink(scene.c_str());
    if (c.fileName)
      modDoc.fileName = memStrdup((dir + "/" + c.fileName).c_str());
    mnuObjectsGrid(NULL);
    EXPECT_EQ(1, fileDocumentChanged());
    std::string asked;
    uikitIdleSteps({answerSaveChanges(c.answer, &asked)});
    c.command();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ("Save changes?", asked);
    EXPECT_EQ(c.kept ? 1 : 0, listCount(modDoc.objects));
    EXPECT_EQ(c.written, testFileExists(scene));
    if (c.kept) {
      selectionClear(&modDoc);
      uikitIdleSteps({answerSaveChanges("No", &asked)});
      fileNew(NULL);
    }
  }

  // Yes without a file name asks for one; cancelling that keeps everything.
  fileNew(NULL);
  mnuObjectsGrid(NULL);
  std::string asked;
  uikitIdleSteps({answerSaveChanges("Yes", &asked), [] { stddlgClickButton("Cancel"); }});
  EXPECT_EQ(1, fileQuit(NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(1, listCount(modDoc.objects));

  // A recent file asks too: No loads it.
  graphObjDef *file = mainMenu(MENU_FILE);
  fileMenuOpen(file);
  uikitIdleSteps({answerSaveChanges("No", &asked)});
  file->menu.items[file->menu.count - 1].callback(file);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, listCount(modDoc.objects));
  EXPECT_EQ(dir + "/empty.3de", std::string(modDoc.fileName));
  EXPECT_EQ(0, fileDocumentChanged());
}

// The close box of the main window asks like Quit: Cancel keeps the window
// and the document, No ends the main loop (the program then shuts down).
TEST_F(FileCmdTest, ClosingTheMainWindowAsksLikeQuit)
{
  int key = appkitOpenMain(780, 600);
  mainDialog.closeHook = fileMainWindowClose;
  fileNew(NULL);
  mnuObjectsGrid(NULL);
  std::string first, second;
  uikitIdleSteps({answerSaveChanges("Cancel", &first), [&] {
                    EXPECT_TRUE(mainDialog.isOpen);
                    EXPECT_EQ(1, listCount(modDoc.objects));
                    harnessUserClose(key);
                  },
                  answerSaveChanges("No", &second)});
  harnessUserClose(key);
  mainLoop();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Save changes?", first);
  EXPECT_EQ("Save changes?", second);
  // The window stays until the program has shut down.
  EXPECT_TRUE(mainDialog.isOpen);
  EXPECT_EQ(1, listCount(modDoc.objects));
}

// Load and Save as keep absolute names (the file dialogs change the current
// folder); the title shows the file's name; a good load clears the message
// of a failed one.
TEST_F(FileCmdTest, TheFileNameIsAbsoluteAndShownInTheTitle)
{
  rcSetAppTable(rcNew(16));
  int key = appkitOpenMain(780, 600);
  fileNew(NULL);
  EXPECT_STREQ("Zevora", headlessWindowTitle(key));
  ASSERT_EQ(1, sceneSave(&modDoc, (dir + "/sample.3de").c_str()));
  EXPECT_EQ(0, fileLoadPath("missing.3de"));
  {
    // The status line holds what fits of the message (a long folder is cut).
    std::string shown = getStatusText(), want = "cannot load : " + dir + "/missing.3de";
    size_t at = shown.find("cannot load : ");
    ASSERT_NE(std::string::npos, at) << shown;
    size_t n = std::min(want.size(), shown.size() - at);
    EXPECT_EQ(want.substr(0, n), shown.substr(at, n));
    EXPECT_TRUE(n == want.size() || shown.size() == STATUS_TEXT_SIZE - 1) << shown;
  }
  ASSERT_EQ(1, fileLoadPath("sample.3de"));
  EXPECT_EQ(dir + "/sample.3de", std::string(modDoc.fileName));
  EXPECT_EQ(dir + "/sample.3de", std::string(rcString("lastLoadedFile1", "")));
  EXPECT_EQ(nullptr, strstr(getStatusText(), "cannot load"));
  EXPECT_STREQ("Zevora - sample.3de", headlessWindowTitle(key));
  fileNew(NULL);
  EXPECT_STREQ("Zevora", headlessWindowTitle(key));
}

}  // namespace
