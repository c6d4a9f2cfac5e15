// The selection: kind changes, centre, box and size, face rebasing and the
// colours the views draw; lights and cameras.
#include <math.h>
#include <string.h>

#include "blob.h"
#include "curve3d.h"
#include "meshkit.h"
#include "scenekit.h"
#include "shape2d.h"

namespace {

// Counts calls through the refreshAll hook; a test that compares it zeroes it just before the step
// it measures.
int refreshes;
void countRefresh()
{
  refreshes++;
}

class SelectionTest : public SceneTest {
 protected:
  void SetUp() override
  {
    // The base SetUp must run first: it resets the hooks, which would undo a countRefresh
    // installed earlier.
    SceneTest::SetUp();
    refreshes = 0;
    sceneHooks.refreshAll = countRefresh;
  }
};

// Three selection records on one cube, the first on face 2 and index 5.
modObjDef *selectThree()
{
  modObjDef *obj = scenekitObject(meshkitCube(), "c");
  // A new object arrives already selected, so the list is emptied to leave exactly the three
  // records added below.
  selectionClear(&modDoc);
  for (int i = 0; i < 3; i++) {
    selectionDef *s = selectionNew(obj);
    s->face = obj->mesh.faces + 2 + i;
    s->index = 5;
    listAppend(&modDoc.selection, s);
  }
  return obj;
}

// Moving from faces or objects to a mesh part kind keeps one record; moving to or from shapes,
// lights or cameras empties the list. The same kind again, or a number outside the range, changes
// nothing and must not refresh. The cast turns -1 into the largest unsigned value, which is
// refused just as 12 is.
TEST_F(SelectionTest, KindTransitions)
{
  struct {
    int from, to, records, refreshes, kind;
  } cases[] = {
    {SEL_FACES, SEL_VERTICES, 1, 1, SEL_VERTICES},
    {SEL_OBJECTS, SEL_EDGES, 1, 1, SEL_EDGES},
    {SEL_SHAPES, SEL_OBJECTS, 0, 1, SEL_OBJECTS},
    {SEL_FACES, SEL_LIGHTS, 0, 1, SEL_LIGHTS},
    {SEL_LIGHTS, SEL_CAMERAS, 0, 1, SEL_CAMERAS},
    {SEL_FACES, SEL_FACES, 3, 0, SEL_FACES},
    {SEL_BLOB, SEL_BLOB, 3, 0, SEL_BLOB},
    {SEL_FACES, 12, 3, 0, SEL_FACES},
    {SEL_FACES, -1, 3, 0, SEL_FACES},
  };
  for (auto &c : cases) {
    // SetUp runs once per test, not per row, so each row rebuilds the document and its renderer
    // itself.
    modDocReset();
    modDoc.renderer = 32;
    // Zeroed before selectThree, so the rows expecting 0 also show that building the selection
    // causes no refresh.
    refreshes = 0;
    modObjDef *obj = selectThree();
    modDoc.selKind = c.from;
    setSelectionKind((unsigned)c.to);
    EXPECT_EQ(modDoc.selKind, c.kind) << c.from << " -> " << c.to;
    EXPECT_EQ(listCount(modDoc.selection), c.records) << c.from << " -> " << c.to;
    EXPECT_EQ(refreshes, c.refreshes) << c.from << " -> " << c.to;
    // The surviving record starts over at the mesh's first face and index 0, instead of keeping
    // face 2 and index 5.
    if (c.records == 1) {
      selectionDef *s = (selectionDef *)modDoc.selection->item;
      EXPECT_EQ(s->face, obj->mesh.faces);
      EXPECT_EQ(s->index, 0);
    }
  }
  modDocReset();
  refreshes = 0;
  modDoc.selKind = SEL_FACES;
  setSelectionKind(SEL_SHAPES);  // empty selection: only the kind
  EXPECT_EQ(modDoc.selKind, SEL_SHAPES);
  EXPECT_EQ(refreshes, 0);
}

// Resetting the document frees the records the editing modes left in it
// (the test's leak check sees any block left).
TEST_F(SelectionTest, ResetFreesTheEditedShapesCurveAndBlob)
{
  modDoc.shapeSet = shapeSetNew();
  shapeSetAdd(modDoc.shapeSet, shape2dNew());
  // Points at the set's own entry, so the reset has to free that shape once, not once through each
  // pointer.
  modDoc.selectedShape = modDoc.shapeSet->shapes[0];
  modDoc.curve3d = curve3dNew(3);
  modDoc.blob = blobNew(0.5f);
  modDoc.clipCurve = curve3dNew(2);
  modDocReset();
  EXPECT_EQ(nullptr, modDoc.shapeSet);
  EXPECT_EQ(nullptr, modDoc.curve3d);
  EXPECT_EQ(nullptr, modDoc.blob);
}

TEST_F(SelectionTest, CentreBoxAndSize)
{
  vec3dDef v;
  point3dDef box;
  vec3dDef fallback = {7, 8, 9};
  // With nothing selected the size is zero and the box takes the caller's fallback point.
  EXPECT_EQ(selectionSize(&v)->x, 0);
  selectionBox(&box, &fallback);
  EXPECT_EQ(box.y, 8);

  modObjDef *a = scenekitObject(meshkitBox(-1, -1, -1, 1, 1, 1), "a");
  selectionCenter(&v);
  EXPECT_FLOAT_EQ(v.x, 0);  // one object: undivided
  selectionSize(&v);
  EXPECT_FLOAT_EQ(v.x, 2);
  modObjDef *b = scenekitObject(meshkitBox(9, 0, 0, 11, 4, 2), "b");
  // Creating b replaced a in the selection, so a is added back. The centres (0, 0, 0) and (10, 2,
  // 1) then average to x 5 and y 1.
  listAdd(&modDoc.selection, selectionNew(a));
  selectionCenter(&v);
  EXPECT_FLOAT_EQ(v.x, 5);
  EXPECT_FLOAT_EQ(v.y, 1);
  selectionBox(&box, &fallback);
  EXPECT_FLOAT_EQ(box.x, 11);
  EXPECT_FLOAT_EQ(box.y, 4);
  EXPECT_FLOAT_EQ(box.z, 2);
  // Largest minus smallest coordinate over both boxes: 11 - -1 = 12, 4 - -1 = 5 and 2 - -1 = 3.
  selectionSize(&v);
  EXPECT_FLOAT_EQ(v.x, 12);
  EXPECT_FLOAT_EQ(v.y, 5);
  EXPECT_FLOAT_EQ(v.z, 3);

  // The two object records stay in the list, but under the face kind they give a zero centre and
  // the fallback box.
  modDoc.selKind = SEL_FACES;
  EXPECT_EQ(selectionCenter(&v)->x, 0);
  selectionBox(&box, &fallback);
  EXPECT_EQ(box.x, 7);
  (void)b;
}

TEST_F(SelectionTest, SymmetricObjectCentreLiesOnItsPlane)
{
  // The cube's plane x = 0 through vertices 0, 2, 4; centre (0.5, 0.5, 0.5).
  modObjDef *obj = scenekitObject(meshkitCube(), "s", CSG3D_SYMMETRICAL);
  // These three parameters hold the vertex indices that span the symmetry plane. The centre is
  // moved onto it, so x goes from 0.5 to 0 while y stays 0.5.
  obj->def.intParams[13] = 0;
  obj->def.intParams[14] = 2;
  obj->def.intParams[15] = 4;
  vec3dDef v;
  selectionCenter(&v);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_FLOAT_EQ(v.y, 0.5f);
  obj->def.intParams[15] = 99;  // plane not in the mesh: the plain centre
  selectionCenter(&v);
  EXPECT_FLOAT_EQ(v.x, 0.5f);
}

TEST_F(SelectionTest, RebaseFacesFollowsTheNewArray)
{
  modObjDef *obj = selectThree();  // faces 2, 3, 4
  modDoc.selKind = SEL_FACES;
  face3dDef *old = obj->mesh.faces;
  face3dDef *fresh = face3dArrayNew(8);
  // The mesh gets the new array before the rebase, while old stays allocated because the records
  // still point into it.
  obj->mesh.faces = fresh;
  obj->mesh.nbFaces = 8;
  selectionRebaseFaces(old, 2, 2);
  std::vector<long> at;
  for (listDef *l = modDoc.selection; l; l = l->next)
    at.push_back(((selectionDef *)l->item)->face - fresh);
  // Face 2 keeps its index; faces 3 and 4 move up by two, to 5 and 6.
  EXPECT_EQ(at, (std::vector<long>{2, 5, 6}));
  // The mesh no longer refers to the old array, so the test releases its six faces and then the
  // block.
  for (int i = 0; i < 6; i++)
    face3dRelease(&old[i]);
  memFree(old);
}

TEST_F(SelectionTest, ColoursMarkTheSelectedParts)
{
  modObjDef *other = scenekitObject(meshkitTetra(), "t");
  modObjDef *obj = selectThree();
  modDoc.selKind = SEL_FACES;
  // Three colours are told apart: 5 on an object without records, 215 on an unselected face of the
  // object that has them, 30 on a selected face.
  setVertexSelectionColors();
  EXPECT_EQ(other->mesh.faces[0].colorIndex, 5);
  EXPECT_EQ(obj->mesh.faces[0].colorIndex, 215);
  EXPECT_EQ(obj->mesh.faces[2].colorIndex, 30);
  EXPECT_EQ(obj->mesh.faces[4].colorIndex, 30);

  obj->displayMesh = modObjGetMesh(obj, 0);  // not a derived type: NULL
  obj->def.type = CSG3D_SDS;
  obj->displayMesh = modObjGetMesh(obj, 1);
  setVertexSelectionColors();
  int marked = 0;
  for (int i = 0; i < obj->displayMesh->nbFaces; i++)
    marked += obj->displayMesh->faces[i].colorIndex == 30;
  EXPECT_EQ(marked, 12);  // four quads from each of three selected faces

  // The first record moves to vertex 6 while the other two keep index 5, so vertices 5 and 6 are
  // marked and 4 is not.
  modDoc.selKind = SEL_VERTICES;
  ((selectionDef *)modDoc.selection->item)->index = 6;
  setVertexSelectionColors();
  EXPECT_EQ(obj->mesh.vertices[6].extra.bytes[2], 1);
  EXPECT_EQ(obj->mesh.vertices[5].extra.bytes[2], 1);
  EXPECT_EQ(obj->mesh.vertices[4].extra.bytes[2], 0);
}

TEST_F(SelectionTest, LightAimFollowsItsObject)
{
  modObjDef *obj = scenekitObject(meshkitBox(0, 0, 0, 2, 2, 2), "o");
  sceneLightDef *l = lightNew();
  EXPECT_EQ(l->intensity, 1.0f);
  EXPECT_EQ(l->blue, 255);
  l->pos.z = 10;
  l->pointedObject = obj;
  // With -1 the light aims at the object's centre plus the delta: (1, 1, 1) plus 1 in x gives (2,
  // 1, 1).
  l->pointedVertex = -1;
  l->pointedDelta.x = 1;
  updateLightAim(l);
  EXPECT_FLOAT_EQ(l->aim.x, 2);
  EXPECT_FLOAT_EQ(l->aim.z, 1);
  EXPECT_NEAR(vec3dLength(&l->spotDir), 1, 1e-6);
  l->pointedVertex = 7;  // (2, 2, 2) of the box
  updateLightAim(l);
  EXPECT_FLOAT_EQ(l->aim.y, 2);
  lightFree(l);
  // A null light must be accepted without a crash.
  updateLightAim(NULL);
}

// The view direction comes from position to aim, and up must end as a unit vector at right angles
// to it. That fails to follow directly when up is zero or parallel to the view, or when position
// equals aim. The checks ask only for unit length and a right angle, so they don't fix which
// substitute vector is chosen.
TEST_F(SelectionTest, CameraFrameIsOrthonormalInDegenerateCases)
{
  struct {
    const char *name;
    vec3dDef position, aim, up;
  } cases[] = {
    {"ordinary", {0, 0, 150}, {0, 0, 0}, {0, 1, 0}},
    {"up along the view", {0, 0, 150}, {0, 0, 0}, {0, 0, -3}},
    {"no up", {1, 2, 3}, {4, 5, 6}, {0, 0, 0}},
    {"at its target", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}},
    {"at its target, up along -z", {1, 1, 1}, {1, 1, 1}, {0, 0, 1}},
  };
  for (auto &c : cases) {
    cameraDef *cam = cameraNew();
    vec3dCopy(&cam->position, &c.position);
    vec3dCopy(&cam->aim, &c.aim);
    vec3dCopy(&cam->up, &c.up);
    updateCameraFrame(cam);
    EXPECT_TRUE(isfinite(cam->up.x) && isfinite(cam->up.y) && isfinite(cam->up.z)) << c.name;
    EXPECT_NEAR(vec3dLength(&cam->direction), 1, 1e-5) << c.name;
    EXPECT_NEAR(vec3dLength(&cam->up), 1, 1e-5) << c.name;
    EXPECT_NEAR(vec3dDot(&cam->up, &cam->direction), 0, 1e-5) << c.name;
    cameraFree(cam);
  }
  cameraDef *cam = cameraNew();
  cam->position.z = 150;
  cam->direction.z = -1;
  cam->up.y = 1;
  cam->aim.z = 150;  // standing on its aim: keeps looking along -z
  // Position and aim coincide, so there is no new direction to derive and the frame set above must
  // survive unchanged.
  updateCameraFrame(cam);
  EXPECT_FLOAT_EQ(cam->direction.z, -1);
  EXPECT_FLOAT_EQ(cam->up.y, 1);
  cameraFree(cam);
}

}  // namespace
