// The height-field editor as the program wires it: the shell started on the
// staged installation with no stand-in for the editor, the curve edit window,
// the voxel view or the palette window; Objects > Height field builds a
// field with "new", "set" and "ero", edits the palette through "Edit ...",
// opens and leaves the voxel view and the curve edit window, stamps the brush
// and gives the object by Ok; the tools toolbox's Edit reopens the editor on
// the object's field; all by injected events.
#include <gtest/gtest.h>

#include "appkit.h"
#include "csg3d.h"
#include "curvewin.h"
#include "grcurved.h"
#include "heightfield.h"
#include "hfedit.h"
#include "modobj.h"
#include "objcmd.h"
#include "palette.h"
#include "palwin.h"
#include "rfilter.h"
#include "toolbox.h"
#include "toolid.h"
#include "voxel.h"

namespace {

class HeightFieldWiredTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    heightFieldEditReset();
    curveEditReset();
    curveGraphReset();
    voxelReset();
    paletteWindowsReset();
    heightFieldSeedHook = NULL;
    rasterRandomReset();
    shellStartTest::TearDown();
  }
};

heightFieldEditStateDef &S = heightFieldEditState;
heightFieldEditWidgetsDef &HW = heightFieldEditWidgets;
int editorKey() { return uikitKeyOf(&HW.ok); }

void pressOperation(int op)
{
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&HW.operations, op, &x, &y, &w, &h));
  harnessClick(editorKey(), x + w / 2, y + h / 2);
}

TEST_F(HeightFieldWiredTest, ObjectsHeightFieldBuildsTheObject)
{
  ASSERT_EQ(1, startStaged("hfeditwired"));
  ASSERT_TRUE(paletteEditHook);
  heightFieldSeedHook = [] { return 99; };
  rasterRandomFixSeed(3);
  static std::vector<float> beforeErosion;
  uikitIdleSteps({[] { pressOperation(HF_OP_NEW); },
                  [] { stddlgClickButton("Ok"); },  // 64 x 64
                  [] {
                    ASSERT_EQ(1, S.count);
                    EXPECT_STREQ("(1) 64 x 64", HW.sizeText.input.text);
                    pressOperation(HF_OP_SET);
                  },
                  [] {
                    EXPECT_STREQ("99", stddlgNth(stddlgTop(), GO_INPUT, 3)->input.text);
                    stddlgClickButton("Ok");
                  },
                  [] {
                    heightFieldDef *f = S.stack[0];
                    beforeErosion.assign(f->heights, f->heights + 64 * 64);
                    pressOperation(HF_OP_ERO);
                  },
                  [] {
                    heightFieldDef *f = S.stack[0];
                    EXPECT_NE(beforeErosion, std::vector<float>(f->heights, f->heights + 64 * 64));
                    uikitClickObj(&HW.paletteEditButton);
                  },
                  [] {
                    // The palette window over the editor: black to red.
                    ASSERT_TRUE(paletteWindowState.isOpen);
                    uikitClickObj(&paletteWindowWidgets.presets[1]);
                  },
                  [] { uikitClickObj(&paletteWindowWidgets.ok); },
                  [] {
                    ASSERT_EQ(2, S.palette->count);
                    EXPECT_EQ(0xFF0000, S.palette->keys[1].colour);
                    EXPECT_EQ(0xFF0000u, S.strip->pixels[255]);
                    pressOperation(HF_OP_VIEW);
                  },
                  [] {
                    ASSERT_TRUE(voxelCurrent());
                    uikitClickObj(&voxelWidgets.close);
                  },
                  [] {
                    EXPECT_EQ(nullptr, voxelCurrent());
                    pressOperation(HF_OP_DRW);
                  },
                  [] {
                    int ax, ay, bx, by;
                    curveGraphPixel(curveEditWidgets.plot, 0, 0, &ax, &ay);
                    curveGraphPixel(curveEditWidgets.plot, 0, 30, &bx, &by);
                    uikitDrag(uikitKeyOf(&curveEditWidgets.ok), ax, ay, bx, by);
                    uikitClickObj(&curveEditWidgets.ok);
                  },
                  [] {
                    ASSERT_TRUE(S.brush);
                    EXPECT_EQ(30.0f, S.brush->points[0].y);
                    harnessClick(editorKey(), HW.preview.left + 4 * 32, HW.preview.top + 4 * 32);
                  },
                  [] {
                    float lo, hi;
                    heightFieldRange(S.stack[0], &lo, &hi);
                    EXPECT_GT(hi, 29.0f);
                    uikitClickObj(&HW.ok);
                  }});
  appkitPickMenu(MENU_OBJECTS, "Height field");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, listCount(modDoc.objects));
  modObjDef *made = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(CSG3D_HEIGHT_FIELD, made->def.type);
  ASSERT_TRUE(made->def.heightField);
  EXPECT_EQ(64, made->def.heightField->width);
  ASSERT_TRUE(made->def.heightField->palette);
  EXPECT_EQ(0xFF0000, made->def.heightField->palette->keys[1].colour);
  EXPECT_GT(made->mesh.nbFaces, 0);
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("Add hieghfield", modDoc.undoRing[modDoc.undoStart].message);

  // Edit in the tools column: the editor on a copy of the object's field;
  // "Dup" and "Add" double it, Ok rebuilds the object.
  ASSERT_EQ(made, selectionFirstObject(&modDoc));
  static float highest;
  float lo;
  heightFieldRange(made->def.heightField, &lo, &highest);
  modDoc.toolId = TOOL_OBJ_PIVOT;
  rebuildToolboxes();
  harnessDrain();
  uikitIdleSteps({[] {
                    ASSERT_EQ(1, S.count);
                    EXPECT_STREQ("(1) 64 x 64", HW.sizeText.input.text);
                    EXPECT_EQ(0xFF0000, S.palette->keys[1].colour);
                    pressOperation(HF_OP_DUP);
                    pressOperation(HF_OP_ADD);
                  },
                  [] {
                    float a, b;
                    heightFieldRange(S.stack[0], &a, &b);
                    EXPECT_EQ(2.0f * highest, b);
                    uikitClickObj(&HW.ok);
                  }});
  int edit = appkitEntryWithTip("Edit the last selected object");
  ASSERT_GE(edit, 0);
  appkitClickBar(getModeToolbox(), edit);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, listCount(modDoc.objects));
  float a, b;
  heightFieldRange(made->def.heightField, &a, &b);
  EXPECT_EQ(2.0f * highest, b);
  appShutdown();
}

}  // namespace
