// Target selection and projection: a sphere onto a surrounding box, lines
// that meet nothing, grazing hits, faces of many points, morph targets, and
// the dialog's candidates, warning and "Del. object after".
#include <math.h>
#include <string.h>

#include "../toolkit/stddlgkit.h"
#include "meshkit.h"
#include "modprim.h"
#include "modtarget.h"
#include "morph.h"
#include "objgen.h"
#include "rfilter.h"
#include "tables.h"

namespace {

class ModTargetTest : public testing::Test {
 protected:
  void SetUp() override
  {
    modDocReset();
    trigInit();
  }
  void TearDown() override { modDocReset(); }
};

// The dialog tests need the platform and a main dialog under the one tested.
class ModTargetDialogTest : public stddlgTest {
 protected:
  void SetUp() override
  {
    stddlgTest::SetUp();
    modDocReset();
    trigInit();
  }
  void TearDown() override
  {
    targetSelectDialogReset();
    modDocReset();
    stddlgTest::TearDown();
  }
};

TEST_F(ModTargetTest, SphereOntoASurroundingBox)
{
  obj3dDef *sphere = obj3dNewSphere(1, 12, 8);
  vec3dDef size = {6, 4, 8};
  obj3dDef *box = obj3dNewBox(&size, 2, 3, 2);
  ASSERT_EQ(projectOntoTarget(sphere, box), 1);
  for (int v = 0; v < sphere->nbVertices; v++) {
    const vertex3dDef &p = sphere->vertices[v];
    float on = fmaxf(fmaxf(fabsf(p.x) / 3, fabsf(p.y) / 2), fabsf(p.z) / 4);
    EXPECT_NEAR(on, 1.0f, 1e-5) << v;
    EXPECT_TRUE(fabsf(p.x) <= 3 + 1e-5f && fabsf(p.y) <= 2 + 1e-5f && fabsf(p.z) <= 4 + 1e-5f) << v;
  }
  obj3dFree(sphere);
  obj3dFree(box);
}

TEST_F(ModTargetTest, LinesThatMeetNothingAndGrazingHits)
{
  // Two quads at x = -10 and x = 10: the line from their centroid (the
  // origin) through a vertex on the y axis runs parallel to both.
  obj3dDef *quad = meshkitBuild({10, -1, -1, 10, 1, -1, 10, 1, 1, 10, -1, 1, -10, -1, -1, -10, -1, 1, -10, 1, 1,
                                 -10, 1, -1},
                                {{0, 1, 2, 3}, {4, 5, 6, 7}});
  obj3dDef *tri = meshkitBuild({5, 0.1f, 0, 0, 5, 0, -5, 0, 0.1f}, {{0, 1, 2}});
  EXPECT_EQ(projectOntoTarget(tri, quad), 0);
  EXPECT_NEAR(tri->vertices[0].x, 10.0f, 1e-6);
  EXPECT_NEAR(tri->vertices[0].y, 0.2f, 1e-6);
  EXPECT_EQ(tri->vertices[1].y, 5.0f);  // stays
  EXPECT_NEAR(tri->vertices[2].x, -10.0f, 1e-6);
  obj3dFree(tri);
  // A line just outside an edge, within 0.001, still hits.
  vec3dDef o = {0, 1.0005f, 0}, d = {1, 0, 0};
  lineHitDef hit;
  EXPECT_EQ(rayHitsFace(&quad->faces[0], quad, &o, &d, &hit), 1);
  EXPECT_NEAR(hit.t, 10.0f, 1e-5);
  vec3dDef far = {0, 1.01f, 0};
  EXPECT_EQ(rayHitsFace(&quad->faces[0], quad, &far, &d, &hit), 0);
  // Behind the vertex counts as well: the line runs both ways.
  vec3dDef behind = {20, 0, 0};
  EXPECT_EQ(projectVertexOnMesh(&behind, &d, quad), 1);
  EXPECT_EQ(behind.x, 10.0f);
  obj3dFree(quad);
}

TEST_F(ModTargetTest, FacesOfManyPoints)
{
  // One face of 700 points (a disc in z = 0).
  std::vector<float> xyz;
  std::vector<int> ring;
  for (int i = 0; i < 700; i++) {
    double a = 2 * M_PI * i / 700;
    xyz.insert(xyz.end(), {(float)(5 * cos(a)), (float)(5 * sin(a)), 0});
    ring.push_back(i);
  }
  obj3dDef *disc = meshkitBuild(xyz, {ring});
  vec3dDef p = {1, 2, 3}, down = {0, 0, -1};
  EXPECT_EQ(projectVertexOnMesh(&p, &down, disc), 1);
  EXPECT_EQ(p.z, 0.0f);
  vec3dDef outside = {1, 6, 3};
  EXPECT_EQ(projectVertexOnMesh(&outside, &down, disc), 0);
  obj3dFree(disc);
}

// The indexed projection against the all-pairs walk: the same vertices bit
// for bit and the same verdict, over targets that are closed, open, not
// convex or jittered, and points inside, outside, on the centroid and far.
TEST_F(ModTargetTest, IndexedProjectionIsTheAllPairsWalk)
{
  vec3dDef size = {3, 2, 4};
  std::vector<obj3dDef *> targets = {obj3dNewSphere(2, 14, 9), obj3dNewBox(&size, 3, 2, 4), obj3dNewTorus(3, 1, 12, 2),
                                     obj3dNewCone(2, 3, 3, 0), obj3dNewGrid(5, 5, 6, 6, 0)};
  obj3dDef *bumpy = obj3dNewSphere(2, 20, 12);
  rand15Seed(77);
  for (int v = 0; v < bumpy->nbVertices; v++)
    bumpy->vertices[v].x += (rand15() % 100) * 0.004f;
  obj3dComputeFacePlanes(bumpy);
  targets.push_back(bumpy);
  for (size_t t = 0; t < targets.size(); t++)
    for (float scale : {0.25f, 1.0f, 7.0f}) {
      obj3dDef *a = obj3dNewSphere(scale, 11, 7);
      a->vertices[1].x = a->vertices[1].y = a->vertices[1].z = 0;  // at the centroid of most targets
      a->vertices[2].x = 1e4f;
      obj3dDef *b = obj3dCopy(a);
      int ra = projectOntoTarget(a, targets[t]), rb = projectOntoTargetAllPairs(b, targets[t]);
      EXPECT_EQ(ra, rb) << t << " " << scale;
      for (int v = 0; v < a->nbVertices; v++)
        ASSERT_EQ(memcmp(&a->vertices[v], &b->vertices[v], 12), 0) << t << " " << scale << " vertex " << v;
      obj3dFree(a);
      obj3dFree(b);
    }
  for (obj3dDef *m : targets)
    obj3dFree(m);
}

TEST_F(ModTargetDialogTest, NoCandidateWarns)
{
  vec3dDef size = {1, 1, 1};
  modObjDef *box = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  std::string text;
  uikitIdleSteps({[&] {
    text = stddlgTop() ? stddlgNth(stddlgTop(), GO_TEXT_BLOCK, 0)->textBlock.label : "";
    stddlgClickButton("Ok");
  }});
  targetSelectDialog(box, 1);
  EXPECT_EQ(text, "There is no object with the same number of vertices");
  // Kind 0 lists only objects of the same vertex count.
  modObjSphere(&modDoc, 1, 8, 6, NULL);
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); }});
  targetSelectDialog(box, 0);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ(box->morphCount, 0);
  targetSelectDialog(box, 2);  // any other kind: nothing
}

TEST_F(ModTargetDialogTest, ProjectAndDeleteTheTarget)
{
  vec3dDef size = {6, 6, 6};
  modObjDef *box = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  modObjDef *other = modObjSphere(&modDoc, 9, 8, 6, NULL);
  modObjDef *sphere = modObjSphere(&modDoc, 1, 8, 6, NULL);
  std::vector<std::string> names;
  uikitIdleSteps({[&] {
                    dialogDef *top = stddlgTop();
                    graphObjDef *choice = stddlgNth(top, GO_COMBO, 0);
                    for (const char **n = choice->combo.items; *n; n++)
                      names.push_back(*n);
                    choice->combo.selected = 0;  // the box: the list runs against the scene order
                    uikitClickObj(stddlgFind(top, GO_RADIO, "Del. object after"));
                  },
                  [&] { stddlgClickButton("Ok"); }});
  targetSelectDialog(sphere, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Box 000", "Sphere 001"}));
  EXPECT_EQ(listCount(modDoc.objects), 2);
  EXPECT_FALSE(listContains(&modDoc.objects, box));
  EXPECT_NEAR(fabsf(sphere->mesh.vertices[0].z), 3.0f, 1e-5);
  (void)other;
}

TEST_F(ModTargetDialogTest, FailedProjectionWarnsAndKeepsTheTarget)
{
  // The poles' lines run along the torus's axis, through its hole.
  modObjDef *torus = modObjTorus(&modDoc, 5, 1, 12, 6, NULL);
  modObjDef *sphere = modObjSphere(&modDoc, 1, 8, 6, NULL);
  std::string text;
  uikitIdleSteps({[&] { uikitClickObj(stddlgFind(stddlgTop(), GO_RADIO, "Del. object after")); },
                  [&] { stddlgClickButton("Ok"); },
                  [&] {
                    text = stddlgTop() ? stddlgNth(stddlgTop(), GO_TEXT_BLOCK, 0)->textBlock.label : "";
                    stddlgClickButton("Ok");
                  }});
  targetSelectDialog(sphere, 1);
  EXPECT_EQ(text, "Errors while projecting the object.");
  EXPECT_TRUE(listContains(&modDoc.objects, torus));  // a failed projection deletes nothing
}

TEST_F(ModTargetDialogTest, MorphTargetFromAnObject)
{
  modObjDef *a = modObjSphere(&modDoc, 1, 8, 6, NULL);
  modObjDef *b = modObjSphere(&modDoc, 2, 8, 6, NULL);
  // An empty name adds nothing, and nothing is deleted.
  uikitIdleSteps({[&] { uikitClickObj(stddlgFind(stddlgTop(), GO_RADIO, "Del. object after")); },
                  [&] { stddlgClickButton("Ok"); }, [&] { stddlgClickButton("Ok"); }});
  targetSelectDialog(b, 0);
  EXPECT_EQ(b->morphCount, 0);
  EXPECT_EQ(listCount(modDoc.objects), 2);
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); },
                  [&] {
                    harnessType(stddlgTop()->windowKey, "grow");
                    stddlgClickButton("Ok");
                  }});
  targetSelectDialog(b, 0);
  ASSERT_EQ(b->morphCount, 1);
  EXPECT_STREQ(b->morphs[0]->name, "grow");
  EXPECT_EQ(b->morphs[0]->count, a->mesh.nbVertices);
  EXPECT_NEAR(b->morphs[0]->deltas[0].z, -1.0f, 1e-6);  // north poles 1 - 2
}

}  // namespace
