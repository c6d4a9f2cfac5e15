// Morph-target editing through the views' dispatch with the library's own
// installation: the shape at percentages, the commands that start and end
// the steps, the vertex step's selection, the keys the steps refuse and
// target indices that name no vertex.
#include <gtest/gtest.h>

#include <vector>

#include "edittools.h"
#include "facetool.h"
#include "harness.h"
#include "meshkit.h"
#include "morph.h"
#include "morphtool.h"
#include "viewkit.h"
#include "vtxtools.h"
#include "wingraph.h"

namespace {

class MorphToolTest : public viewTest {
 protected:
  modObjDef *obj = NULL;
  std::vector<vec3dDef> rest;

  void SetUp() override
  {
    viewTest::SetUp();
    openViews();
    editToolsInstall();
    view(0)->zoom = 40.0f;
    // As "Create Morphing Target" leaves it: the rest shape in the saved array.
    obj = modObjNew(&modDoc, CSG3D_MESH, "m", meshkitGrid(2, 1));
    ASSERT_TRUE(obj && obj3dReserveSaved(&obj->mesh));
    for (int i = 0; i < obj->mesh.nbVertices; i++) {
      obj->mesh.saved[i] = obj->mesh.vertices[i];
      rest.push_back(obj->mesh.vertices[i]);
    }
    listAdd(&modDoc.selection, selectionNew(obj));
    modDoc.morphObject = obj;
    modDoc.toolId = TOOL_MORPH_LIST;
  }
  // A target on the listed vertices with these displacements.
  morphTargetDef *target(const char *name, std::vector<std::pair<int, vec3dDef>> moves)
  {
    morphTargetDef *t = morphTargetNew(NULL, name);
    for (auto &m : moves)
      morphTargetAddVertex(t, m.first, &m.second);
    morphTargetDef **grown = (morphTargetDef **)memCalloc(obj->morphCount + 1, sizeof(morphTargetDef *));
    for (int i = 0; i < obj->morphCount; i++)
      grown[i] = obj->morphs[i];
    grown[obj->morphCount++] = t;
    memFree(obj->morphs);
    obj->morphs = grown;
    return t;
  }
  vec3dDef at(int v) { return obj->mesh.vertices[v]; }
  void expectAt(int v, float x, float y, float z)
  {
    EXPECT_FLOAT_EQ(x, at(v).x) << v;
    EXPECT_FLOAT_EQ(y, at(v).y) << v;
    EXPECT_FLOAT_EQ(z, at(v).z) << v;
  }
  void expectRestShape()
  {
    for (int i = 0; i < obj->mesh.nbVertices; i++) {
      expectAt(i, rest[i].x, rest[i].y, rest[i].z);
      EXPECT_FLOAT_EQ(rest[i].x, obj->mesh.saved[i].x) << i;
      EXPECT_FLOAT_EQ(rest[i].y, obj->mesh.saved[i].y) << i;
    }
  }
  void click(int v)
  {
    int x, y;
    viewkitPixel(&views[0], rest[v].x, rest[v].y, 0.0f, &x, &y);
    harnessClick(win, x, y);
    harnessDrain();
  }
  std::vector<int> selected() { return viewkitSelectedIndices(); }
};

TEST_F(MorphToolTest, TheShapeIsTheRestShapePlusEveryTargetAtItsPercentage)
{
  morphTargetDef *a = target("a", {{0, {1, 0, 0}}, {1, {0, 2, 0}}});
  morphTargetDef *b = target("b", {{0, {0, 0, 4}}});
  morphTargetDef *e = target("e", {});
  const struct {
    int a, b, e;
    vec3dDef v0, v1;
  } cases[] = {
      {0, 0, 100, {0, 0, 0}, {1, 0, 0}},       // an empty target changes nothing
      {0, 0, -300, {0, 0, 0}, {1, 0, 0}},
      {100, 0, 0, {1, 0, 0}, {1, 2, 0}},
      {200, 0, 0, {2, 0, 0}, {1, 4, 0}},       // doubles
      {-100, 0, 0, {-1, 0, 0}, {1, -2, 0}},    // reverses
      {50, 50, 0, {0.5f, 0, 2}, {1, 1, 0}},    // rest + a / 2 + b / 2
  };
  for (const auto &c : cases) {
    a->weight = c.a, b->weight = c.b, e->weight = c.e;
    morphShowMix();
    expectAt(0, c.v0.x, c.v0.y, c.v0.z);
    expectAt(1, c.v1.x, c.v1.y, c.v1.z);
    expectAt(5, 2, 1, 0);
  }
  // morphOk shows the rest shape whatever the percentages.
  morphOk();
  expectRestShape();
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.morphObject);
  EXPECT_FALSE(modDoc.morphTarget);
}

TEST_F(MorphToolTest, AnEmptyTargetEditedStoresNothing)
{
  modDoc.morphTarget = target("e", {});
  morphEdit();
  ASSERT_EQ(TOOL_MORPH_VERTEX, modDoc.toolId);
  EXPECT_TRUE(morphVerticesSaved());
  modDoc.morphSelectKind = TOOL_VTX_SELECT;
  click(0);
  EXPECT_TRUE(selected().empty());  // nothing of the target to select
  morphEditOk();
  EXPECT_EQ(TOOL_MORPH_LIST, modDoc.toolId);
  EXPECT_EQ(0, modDoc.morphTarget->count);
  EXPECT_FALSE(morphVerticesSaved());
  expectRestShape();
}

TEST_F(MorphToolTest, TheVertexStepKeepsItsSelectionInsideTheTarget)
{
  modDoc.morphTarget = target("t", {{4, {0, 0, 0}}, {5, {0, 0, 0}}});
  morphEdit();
  morphVtxSelect();
  ASSERT_EQ(TOOL_VTX_SELECT, modDoc.morphSelectKind);
  modDoc.selKind = SEL_VERTICES;
  click(5);
  EXPECT_EQ(std::vector<int>{5}, selected());
  // Outside the target: deselected at once, and with nothing left the
  // target's first vertex comes.
  click(0);
  EXPECT_EQ(std::vector<int>{4}, selected());
  // Delete would change the vertex count under the target and the copy.
  viewToolHandlerOf(TOOL_MORPH_VERTEX)(VIEW_EV_KEY, 0, 0, ZVKEY_DELETE, &views[0]);
  modDoc.toolId = TOOL_MORPH_FACE;
  modDoc.morphSelectKind = TOOL_FACE_SELECT;
  viewToolHandlerOf(TOOL_MORPH_FACE)(VIEW_EV_KEY, 0, 0, ZVKEY_DELETE, &views[0]);
  EXPECT_EQ(6, obj->mesh.nbVertices);
  EXPECT_EQ(2, obj->mesh.nbFaces);
}

TEST_F(MorphToolTest, ScalingInTheVertexStepKeepsTheRestShape)
{
  morphTargetDef *t = target("t", {});
  modDoc.morphTarget = t;
  modDoc.selKind = SEL_FACES;
  selectionFirst(&modDoc)->face = &obj->mesh.faces[0];
  morphFaceOk();
  ASSERT_EQ(TOOL_MORPH_VERTEX, modDoc.toolId);
  ASSERT_EQ(4, t->count);
  modDoc.selKind = SEL_VERTICES;
  selectionFirst(&modDoc)->index = 0;
  selectionDef *s = selectionNew(obj);
  s->index = 1;
  listAdd(&modDoc.selection, s);
  // Moved first: the scale tool keeps these positions in the saved array.
  obj->mesh.vertices[0].y = obj->mesh.vertices[1].y = 1.0f;
  morphVtxScale();
  ASSERT_EQ(TOOL_VTX_SCALE, modDoc.morphSelectKind);
  EXPECT_FLOAT_EQ(1.0f, obj->mesh.saved[0].y);
  vtxScaleApply(&modDoc, 3.0f);
  vec3dDef edited0 = at(0), edited1 = at(1);
  EXPECT_LT(edited0.x, 0.0f);
  EXPECT_GT(edited1.x, 1.0f);
  morphEditOk();
  for (int i = 0; i < obj->mesh.nbVertices; i++) {
    EXPECT_FLOAT_EQ(rest[i].x, obj->mesh.saved[i].x) << i;
    EXPECT_FLOAT_EQ(rest[i].y, obj->mesh.saved[i].y) << i;
  }
  // The positions stay as edited.
  expectAt(0, edited0.x, edited0.y, edited0.z);
  expectAt(1, edited1.x, edited1.y, edited1.z);
  for (int i = 0; i < t->count; i++) {
    int v = t->indices[i];
    EXPECT_FLOAT_EQ(at(v).x - rest[v].x, t->deltas[i].x) << v;
    EXPECT_FLOAT_EQ(at(v).y - rest[v].y, t->deltas[i].y) << v;
  }
  // Shown again at 100 % the edit comes back from the displacements.
  morphOk();
  modDoc.morphObject = obj;
  t->weight = 100;
  morphShowMix();
  expectAt(0, edited0.x, edited0.y, edited0.z);
}

TEST_F(MorphToolTest, ADuplicateStartsAtZeroEditedWithEveryTargetMixedIn)
{
  morphTargetDef *a = target("a", {{0, {1, 0, 0}}});
  morphTargetDef *b = target("b", {{2, {0, 1, 0}}});
  a->weight = 50, b->weight = 100;
  modDoc.morphTarget = a;
  morphDup();
  ASSERT_EQ(3, obj->morphCount);
  morphTargetDef *c = obj->morphs[2];
  EXPECT_EQ(c, modDoc.morphTarget);
  EXPECT_EQ(0, c->weight);
  EXPECT_STREQ("a", c->name);
  EXPECT_EQ(TOOL_MORPH_VERTEX, modDoc.toolId);
  expectAt(0, 0.5f, 0, 0);
  expectAt(2, 2, 1, 0);
  morphEditOk();
  // The copy lists vertex 0 only: its displacement is the mix's there.
  ASSERT_EQ(1, c->count);
  EXPECT_FLOAT_EQ(0.5f, c->deltas[0].x);
}

// Target indices come from scene files: those that name no vertex are
// passed over by the selection, the end of the step and the drawing.
TEST_F(MorphToolTest, IndicesOutsideTheMeshAreIgnored)
{
  morphTargetDef *t = target("t", {{99, {1, 1, 1}}, {-3, {1, 1, 1}}, {3, {0, 0, 0}}});
  modDoc.morphTarget = t;
  morphEdit();
  modDoc.selKind = SEL_VERTICES;
  morphConfineSelection();
  EXPECT_EQ(std::vector<int>{3}, selected());
  modDoc.morphSelectKind = TOOL_VTX_ROTATE;
  drawAll();
  obj->mesh.vertices[3].z = 2.0f;
  morphEditOk();
  EXPECT_FLOAT_EQ(1.0f, t->deltas[0].x);
  EXPECT_FLOAT_EQ(1.0f, t->deltas[1].x);
  EXPECT_FLOAT_EQ(2.0f, t->deltas[2].z);
}

// A mesh whose vertex count changed under the step keeps its saved array:
// the copy no longer matches it and no displacement is written.
TEST_F(MorphToolTest, TheRestShapeComesBackOnlyOntoTheMeshItWasTakenFrom)
{
  morphTargetDef *t = target("t", {{0, {0, 0, 0}}});
  modDoc.morphTarget = t;
  morphEdit();
  obj->mesh.saved[0].x = 7.0f;  // as the scale tool leaves it
  obj->mesh.vertices[0].x = 5.0f;
  obj->mesh.nbVertices--;
  morphEditOk();
  obj->mesh.nbVertices++;
  EXPECT_FLOAT_EQ(0.0f, t->deltas[0].x);
  EXPECT_FALSE(morphVerticesSaved());
  EXPECT_EQ(TOOL_MORPH_LIST, modDoc.toolId);
}

TEST_F(MorphToolTest, TheVertexStepDrawsTheTargetAndTheRotateHandle)
{
  modDoc.morphTarget = target("t", {{1, {0, 0, 0}}, {4, {0, 0, 0}}, {5, {0, 0, 0}}});
  morphEdit();
  modDoc.selKind = SEL_VERTICES;
  selectionFirst(&modDoc)->index = 4;
  selectionDef *s = selectionNew(obj);
  s->index = 5;
  listAdd(&modDoc.selection, s);
  morphVtxRotate();
  ASSERT_EQ(TOOL_VTX_ROTATE, modDoc.morphSelectKind);
  drawAll();
  uikitExpectGolden(win, "morph.ppm", 0, 0, 200, 150, "views");
  morphEditOk();
}

}  // namespace
