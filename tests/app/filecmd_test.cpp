// The File commands as the user meets them: what New and Load do to the
// undo ring and the clipboard that still hold copies of the old scene's
// objects, and to the lights and cameras that follow an object when it
// leaves the scene by any command.
#include <string.h>

#include <functional>
#include <string>

#include "../toolkit/stddlgkit.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "editcmd.h"
#include "filecmd.h"
#include "material.h"
#include "meshkit.h"
#include "midmap.h"
#include "modobj.h"
#include "modops.h"
#include "objcmd.h"
#include "raster.h"
#include "scenefile.h"
#include "scenelight.h"
#include "scenemat.h"
#include "texture.h"
#include "toolbox.h"

namespace {

class FileCmdTest : public cmdTest {
 protected:
  void SetUp() override
  {
    cmdTest::SetUp();
    fileCommandsReset();
    rawMaterialResetDefaults();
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

// A selected cube whose faces use a scene material and a scene texture.
modObjDef *texturedObject(const char *name)
{
  rawMaterialDef *mat = sceneMaterial(name);
  obj3dDef *mesh = meshkitTagged();
  rasterDef *r = testMarkedRaster(8, 8);
  mesh->textures[0] = midmapNew(r, MIDMAP_RASTER);
  rasterFree(r);
  for (int f = 0; f < mesh->nbFaces; f++)
    mesh->faces[f].material = mat;
  modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, name, mesh);  // registers the texture
  csg3dPushMesh(CSG3D_MESH, CSG3D_OP_EDIT, obj);  // its history keeps a copy of the mesh
  return obj;
}

// Every face's material is the built-in one or in the document's list, and
// every texture slot holds a texture of the document or nothing.
testing::AssertionResult pointsIntoTheScene(const obj3dDef *mesh)
{
  for (int f = 0; f < mesh->nbFaces; f++) {
    const face3dDef *face = &mesh->faces[f];
    rawMaterialDef *m = face->material;
    if (m != &defaultMat && m != &defaultSmoothMat && !listContains(&modDoc.materials, m))
      return testing::AssertionFailure() << "face " << f << " keeps a material of another scene";
    if (face->textureIndex >= 0 && !textureIsRegistered(mesh->textures[face->textureIndex]))
      return testing::AssertionFailure() << "face " << f << " keeps a texture of another scene";
  }
  for (int s = 0; s < mesh->nbTextures; s++)
    if (mesh->textures[s] && !textureIsRegistered(mesh->textures[s]))
      return testing::AssertionFailure() << "slot " << s << " keeps a pyramid of another scene";
  return testing::AssertionSuccess();
}

// Delete, then New or Load, then Undo (or Copy, New or Load, Paste): the
// object that comes back holds nothing of the scene that went, and the scene
// saves (which reads every face's material and texture).
TEST_F(FileCmdTest, ObjectsThatComeBackAfterNewOrLoadHoldNothingOfTheOldScene)
{
  std::string other = dir + "/other.3de";
  texturedObject("other");
  ASSERT_EQ(1, sceneSave(&modDoc, other.c_str()));
  fileNew(NULL);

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
      fileNew(NULL);
    if (c.paste)
      editPaste(NULL);
    else
      undoLastStep(NULL);
    modObjDef *back = NULL;
    for (listDef *n = modDoc.objects; n; n = n->next)
      if (strcmp(((modObjDef *)n->item)->def.name, "cube") == 0)
        back = (modObjDef *)n->item;
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(pointsIntoTheScene(&back->mesh));
    ASSERT_EQ(1, back->def.childCount);
    EXPECT_TRUE(pointsIntoTheScene(back->def.children[0]->mesh));
    for (int f = 0; f < back->mesh.nbFaces; f++) {
      EXPECT_EQ(&defaultMat, back->mesh.faces[f].material) << f;
      EXPECT_EQ(-1, back->mesh.faces[f].textureIndex) << f;
    }
    EXPECT_EQ(1, sceneSave(&modDoc, (dir + "/after.3de").c_str()));
    fileNew(NULL);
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
  fileNew(NULL);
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
      {"new", [] { fileNew(NULL); }},
      {"load", [&] { ASSERT_EQ(1, fileLoadPath(other.c_str())); }},
  };
  for (const auto &w : ways) {
    SCOPED_TRACE(w.name);
    fileNew(NULL);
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

}  // namespace
