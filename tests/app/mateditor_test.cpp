// The material editor as the program wires it: the shell started on the
// staged installation, the editor opened from Materials > Materials and
// from the Material panel's "Edit ...", with the installation's icons and
// generators and no stand-in for the editor.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "mateditor.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"
#include "scenemat.h"
#include "texgen.h"
#include "toolbox.h"
#include "zvmem.h"

namespace {

class MatEditorWiredTest : public shellStartTest {
 protected:
  void SetUp() override
  {
    shellStartTest::SetUp();
    ASSERT_EQ(1, startStaged("mateditor"));
  }
  void TearDown() override
  {
    appShutdown();
    shellStartTest::TearDown();
  }
  static int key() { return materialEditor.dlg.windowKey; }
};

TEST_F(MatEditorWiredTest, MaterialsMenuOpensTheEditorOnTheBuiltInFlatMaterial)
{
  std::string name;
  int nameEditable = -1, delEnabled = -1, smoothEnabled = -1, cloneEnabled = -1;
  uikitIdleSteps({[&] {
    ASSERT_TRUE(materialEditor.dlg.isOpen);
    name = materialEditor.name.input.text;
    nameEditable = materialEditor.name.input.editable;
    delEnabled = !materialEditor.delButton.button.disabled;
    smoothEnabled = materialEditor.smoothGroup.intSpin.editable;
    cloneEnabled = !materialEditor.cloneButton.button.disabled;
    uikitExpectGolden(key(), "mateditor.ppm", 0, 0, 0, 0, "app");
    uikitClickObj(&materialEditor.ok);
  }});
  appkitPickMenu(5, "Materials ...");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("default.flat", name);
  EXPECT_EQ(0, nameEditable);
  EXPECT_EQ(0, delEnabled);
  EXPECT_EQ(1, smoothEnabled);
  EXPECT_EQ(1, cloneEnabled);
  EXPECT_FALSE(materialEditor.dlg.isOpen);
}

// Face mode on a cube whose faces wear "stone": the panel's "Edit ..."
// opens the editor on stone; New there makes the material the face and the
// panel get.
TEST_F(MatEditorWiredTest, MaterialPanelEditOpensTheEditorOnTheSelectedFacesMaterial)
{
  rawMaterialDef *stone = rawMaterialCopy(&defaultMat);
  stone->id = 5;
  memFree(stone->name);
  stone->name = memStrdup("stone");
  listAdd(&modDoc.materials, stone);
  modObjDef *cube = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
  for (int i = 0; i < cube->mesh.nbFaces; i++)
    face3dSetMaterial(&cube->mesh.faces[i], stone);
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(cube);
  s->face = &cube->mesh.faces[0];
  listAppend(&modDoc.selection, s);
  modDoc.selKind = SEL_FACES;
  modDoc.toolId = TOOL_FACE_SELECT;
  rebuildToolboxes();
  rebuildParamArea();
  graphObjDef *area = getParamArea();
  area->scrollPanel.scroll = 1000;
  graphObjDraw(area);
  graphObjDef *edit = paramField(paramPanel(PP_MATERIAL), 8);
  ASSERT_TRUE(edit);
  ASSERT_STREQ("Edit ...", edit->button.label);

  std::string opened;
  rawMaterialDef *made = NULL;
  uikitIdleSteps({[&] {
                    opened = materialEditor.name.input.text;
                    uikitClickObj(&materialEditor.newButton);
                  },
                  [&] {
                    made = materialEditor.current;
                    uikitClickObj(&materialEditor.ok);
                  }});
  uikitClickObj(edit);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("stone", opened);
  ASSERT_TRUE(made);
  EXPECT_TRUE(listContains(&modDoc.materials, made));
  EXPECT_EQ(6, made->id);
  EXPECT_STREQ("material 007", made->name);
  EXPECT_FALSE(materialEditor.dlg.isOpen);
  // The face wears the new material and its panel shows it at once, as a
  // fresh paint of the area shows it.
  EXPECT_EQ(made, face3dMaterial(&cube->mesh.faces[0]));
  EXPECT_STREQ("material 007", paramField(paramPanel(PP_MATERIAL), 0)->input.text);
  EXPECT_TRUE(appkitAreaPaintedInPlace());
  // The Edit button's event carried the panel's fields shifted by the
  // panel's place while the area was laid out again: they stay in their
  // panel, as the area rebuilt from outside any event (picking the face
  // again) shows them.
  EXPECT_TRUE(appkitRepaintChangesNothing({area}, [] { rebuildParamArea(); }));
}

}  // namespace
