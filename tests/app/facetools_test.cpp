// The face tools as the program wires them: the shell started on the staged
// installation enters face mode with the mode selector and, with no
// stand-in hooks, picks and lassos faces, runs tools 38-43 through their
// commands and ends the new face with the new-face toolbox's "Proceed".
#include <gtest/gtest.h>

#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "faceextr.h"
#include "facetool.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"

namespace {

class FaceToolsWiredTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  void click(int x, int y)
  {
    harnessClick(key(), x, y);
    harnessDrain();
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  void pixel(modObjDef *o, int v, int *x, int *y)
  {
    vec3dDef p = o->mesh.vertices[v];
    viewPixelOf(view(), &p, x, y);
  }
  void clickToolbar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  int selectedFace(modObjDef *o)
  {
    selectionDef *s = selectionFirst(&modDoc);
    return s ? obj3dFaceIndex(&o->mesh, s->face) : -1;
  }
};

TEST_F(FaceToolsWiredTest, TheProgramWiresTheFaceTools)
{
  ASSERT_EQ(1, startStaged("facetools"));
  EXPECT_EQ(faceSelectTool, viewToolHandlerOf(TOOL_FACE_SELECT));
  EXPECT_EQ(faceNewTool, viewToolHandlerOf(TOOL_FACE_NEW));
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
  ASSERT_TRUE(o);
  viewDef *v = viewOf(view());
  v->drawMode = VIEW_WIRE_ALL;
  v->orthographic = 1;
  viewSetStdOrientation(view(), 'z');
  v->matrix.m[3] = -1.0f, v->matrix.m[7] = -0.5f, v->matrix.m[11] = 150.0f;
  v->zoom = 40.0f;

  // Face mode from the mode selector: the object's first face is selected.
  clickToolbar(getModeSelectorToolbox(), 2);
  ASSERT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  ASSERT_EQ(SEL_FACES, modDoc.selKind);
  int x0, y0, x5, y5;
  pixel(o, 0, &x0, &y0);
  pixel(o, 5, &x5, &y5);
  int cx1 = x0 + (x5 - x0) * 3 / 4, cy = (y0 + y5) / 2;
  click(cx1, cy);
  EXPECT_EQ(1, selectedFace(o));

  // The lasso around both faces selects them.
  faceLasso();
  ASSERT_EQ(TOOL_FACE_LASSO, modDoc.toolId);
  harnessMouseDown(key(), x0 - 8, y0 + 8);
  harnessMouseMove(key(), x5 + 8, y0 + 8);
  harnessMouseMove(key(), x5 + 8, y5 - 8);
  harnessMouseMove(key(), x0 - 8, y5 - 8);
  harnessMouseUp(key(), x0 - 8, y5 - 8);
  harnessDrain();
  EXPECT_EQ(2, listCount(modDoc.selection));

  // Extrude: leaving the tool for another keeps the extrusion, once.
  faceExtrude();
  ASSERT_EQ(TOOL_FACE_EXTRUDE, modDoc.toolId);
  EXPECT_TRUE(faceExtrudeInProgress());
  drag(cx1, cy, cx1 + 20, cy);
  EXPECT_FLOAT_EQ(1.0f, getFaceExtrudeAmount());
  faceSelect();
  EXPECT_FALSE(faceExtrudeInProgress());
  EXPECT_EQ(8, o->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));

  // Scale, rotate and small faces through their commands and tools.
  faceScale();
  ASSERT_EQ(TOOL_FACE_SCALE, modDoc.toolId);
  drag(cx1, cy, cx1 + 30, cy);
  EXPECT_FLOAT_EQ(1.5f, getFaceScaleFactor());
  faceRotate();
  ASSERT_EQ(TOOL_FACE_ROTATE, modDoc.toolId);
  EXPECT_EQ(1, listCount(modDoc.selection));
  drag(cx1, cy, cx1 + 25, cy);
  int a, b, c;
  getFaceRotateAngles(&a, &b, &c);
  EXPECT_EQ(5, a);
  faceSmall();
  ASSERT_EQ(TOOL_FACE_SMALL, modDoc.toolId);
  int faces = o->mesh.nbFaces;
  drag(cx1, cy, cx1 - 12, cy);  // 50 - 4 x 0.25
  graphObjDef *field = paramField(paramPanel(PP_SMALL_FACE), 0);
  ASSERT_TRUE(field);
  EXPECT_FLOAT_EQ(49.0f, field->floatSpin.value);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));

  // A new face on three clicked vertices, ended with "Proceed".
  faceNew();
  ASSERT_EQ(TOOL_FACE_NEW, modDoc.toolId);
  ASSERT_EQ(SEL_VERTICES, modDoc.selKind);
  const toolboxEntryDef *table = toolboxTableOf(TBX_NEW_FACE, &a);
  ASSERT_EQ(4, a);
  EXPECT_STREQ("Proceed", table[2].tip);
  for (int vtx : {1, 4}) {
    int x, y;
    pixel(o, vtx, &x, &y);
    click(x, y);
  }
  EXPECT_EQ(3, listCount(modDoc.selection));
  clickToolbar(getModeToolbox(), 2);
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  ASSERT_EQ(faces + 1, o->mesh.nbFaces);
  const face3dDef *made = &o->mesh.faces[faces];
  ASSERT_EQ(3, made->nbPoints);
  EXPECT_EQ(0, made->vertexIndexes[0]);
  EXPECT_EQ(faces, selectedFace(o));
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  appShutdown();
}

}  // namespace
