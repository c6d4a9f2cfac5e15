// The deformer tool as the program wires it, and what the shell does to an
// open deformer whose bindings point into the meshes: the shell started on
// the staged installation, with no stand-in hooks, picks lattice points in
// a view, and undo, Edit > Delete and a change of mode first cancel the
// deformer.
#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "csg3d.h"
#include "deformer.h"
#include "editcmd.h"
#include "lattice.h"
#include "modobj.h"
#include "objgen.h"
#include "shortcuts.h"
#include "undo.h"

namespace {

class DeformerWiredTest : public shellStartTest {
 protected:
  modObjDef *box = NULL;
  std::vector<vec3dDef> rest;
  deformerDef *d = &modDoc.deformer;

  graphObjDef *view() { return &mainWidgets.views[0]; }
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    viewDef *v = viewOf(view());
    viewSetStdOrientation(view(), 'z');
    v->orthographic = 1;
    v->zoom = 30.0f;
    v->drawMode = VIEW_WIRE_ALL;
    vec3dDef size = {2, 2, 4};
    box = modObjNew(&modDoc, CSG3D_MESH, "box", obj3dNewBox(&size, 2, 2, 4));
    rest.assign(box->mesh.vertices, box->mesh.vertices + box->mesh.nbVertices);
    selectionClear(&modDoc);
    modDoc.selKind = SEL_OBJECTS;
    listAppend(&modDoc.selection, selectionNew(box));
  }
  // The box sheared by a Shear deformer left open.
  void shear()
  {
    openShearDeformer();
    ASSERT_TRUE(deformerOpen());
    latticeShear(d, 2.0f, 0.0f);
    ASSERT_FALSE(atRest());
  }
  bool atRest()
  {
    for (size_t i = 0; i < rest.size(); i++)
      if (rest[i].x != box->mesh.vertices[i].x || rest[i].y != box->mesh.vertices[i].y ||
          rest[i].z != box->mesh.vertices[i].z)
        return false;
    return true;
  }
  void TearDown() override
  {
    appShutdown();
    shellStartTest::TearDown();
  }
};

TEST_F(DeformerWiredTest, LatticePointsArePickedInTheProgramsViews)
{
  start("deftool");
  uikitIdleSteps({[] {
    for (int i = 0; i < 3; i++)
      strcpy(stddlgNth(stddlgTop(), GO_INPUT, i)->input.text, "1");
    stddlgClickButton("Ok");
  }});
  openFreeDeformer();
  ASSERT_TRUE(deformerOpen());
  ASSERT_EQ(TOOL_FREE_DEFORM, modDoc.toolId);
  EXPECT_EQ(SEL_VERTICES, modDoc.selKind);
  // A click on the corner (1, 1) picks the two points on its pixel, with no
  // "Select a mesh first..." warning about the empty selection list.
  vec3dDef corner = {1, 1, 0};
  int x, y;
  viewPixelOf(view(), &corner, &x, &y);
  harnessClick(mainDialog.windowKey, x, y);
  harnessDrain();
  EXPECT_EQ(1, d->pointSelected[3]);
  EXPECT_EQ(1, d->pointSelected[7]);
  // Moved in 107, the points carry the box's corner along.
  modDoc.toolId = TOOL_FREE_DEFORM_2;
  rebuildToolboxes();
  vec3dDef to = {2, 1, 0};
  int x1, y1;
  viewPixelOf(view(), &to, &x1, &y1);
  uikitDrag(mainDialog.windowKey, x, y, x1, y1);
  harnessDrain();
  EXPECT_NEAR(2.0f, d->points[7].x, 1e-4);
  EXPECT_FALSE(atRest());
  deformerCancel(NULL);
  EXPECT_TRUE(atRest());
}

TEST_F(DeformerWiredTest, UndoEndsAnOpenDeformerInsteadOfReplacingItsMeshes)
{
  start("deftoolundo");
  ASSERT_EQ(1, undoRecord(UNDO_CHANGED, "Move object", 0));
  shear();
  vertex3dDef *vertices = box->mesh.vertices;
  undoLastStep(NULL);
  EXPECT_FALSE(deformerOpen());
  EXPECT_TRUE(atRest());
  EXPECT_EQ(1, modDoc.undoCount) << "the earlier step stays";
  EXPECT_EQ(vertices, box->mesh.vertices) << "the mesh is not replaced";
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  // Another undo now takes the earlier step back.
  undoLastStep(NULL);
  EXPECT_EQ(0, modDoc.undoCount);
}

TEST_F(DeformerWiredTest, CommandsAndModeChangesCancelTheDeformerFirst)
{
  start("deftooldel");
  shear();
  // Edit > Delete is greyed on the deformer's empty selection; Ctrl+X cuts
  // through the commands: the deformer puts the box back, and the command
  // finds nothing selected, as inside the deformer.
  EXPECT_EQ(1, onMainWindowKey(0xFF21));
  EXPECT_FALSE(deformerOpen());
  EXPECT_TRUE(atRest());
  EXPECT_EQ(box, modDoc.objects ? modDoc.objects->item : NULL) << "the box stays";
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  // File > New frees the meshes: the deformer goes first.
  listAppend(&modDoc.selection, selectionNew(box));
  modDoc.selKind = SEL_OBJECTS;
  shear();
  uikitIdleSteps({[] { stddlgClickButton("No"); }});
  appCommandRun(CMD_fileNew, NULL);
  EXPECT_FALSE(deformerOpen());
  EXPECT_EQ(nullptr, modDoc.objects);

  // Another mode's tools: the box comes back to rest and the new tool stays.
  uikitIdleSteps({});
  vec3dDef size = {2, 2, 4};
  box = modObjNew(&modDoc, CSG3D_MESH, "box", obj3dNewBox(&size, 2, 2, 4));
  rest.assign(box->mesh.vertices, box->mesh.vertices + box->mesh.nbVertices);
  listAppend(&modDoc.selection, selectionNew(box));
  modDoc.selKind = SEL_OBJECTS;
  shear();
  modDoc.toolId = TOOL_VTX_SELECT;
  rebuildToolboxes();
  EXPECT_FALSE(deformerOpen());
  EXPECT_TRUE(atRest());
  EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);

  // Menu openings and the view toolbox leave it open.
  listAppend(&modDoc.selection, selectionNew(box));
  modDoc.selKind = SEL_OBJECTS;
  shear();
  appCommandRun(CMD_editMenuOpen, NULL);
  modDoc.toolId = TOOL_VIEW_ZOOM;
  rebuildToolboxes();
  EXPECT_TRUE(deformerOpen());
  modDoc.toolId = TOOL_SHEAR;
  rebuildToolboxes();
  EXPECT_TRUE(deformerOpen());
  deformerOk(NULL);
  EXPECT_FALSE(deformerOpen());
}

}  // namespace
