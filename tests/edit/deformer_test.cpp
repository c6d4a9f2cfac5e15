// The deformer openers, OK, Cancel and the lattice toggle: lattice sizes,
// tools and log lines of each kind, the undo step taken of the undeformed
// objects, the history step, the Tube's curve, and a second opener over an
// open one.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "csg3d.h"
#include "curve3d.h"
#include "deformer.h"
#include "lattice.h"
#include "meshkit.h"
#include "objgen.h"
#include "testkit.h"
#include "toolid.h"
#include "viewkit.h"

namespace {

// Opens each kind of deformer on box meshes in the test document, bends the lattice and closes it
// with OK or Cancel, then checks positions, tool, selection and log. The fixture replaces the undo
// hook with one that stores an undoSeen for each step, measured from the selected meshes at that
// moment. The openers that ask for numbers are answered by a queued idle step that fills in the
// dialog and presses Ok. The log is read last, since reading it closes it.
struct undoSeen {
  std::string message;
  int kind = -1, selected = 0;
  float topZ = 0;  // highest z of the selected objects when the step was taken
};
// Kept outside the fixture because the hook is a lambda without captures. It outlives each test,
// so SetUp empties it.
std::vector<undoSeen> undone;

class DeformerTest : public viewTest {
 protected:
  // Points at the document's own deformer, so the tests see what the openers and the closing calls
  // store there.
  deformerDef *d = &modDoc.deformer;
  void SetUp() override
  {
    viewTest::SetUp();
    openViews();
    undone.clear();
    viewHooks.undoRecord = [](int kind, const char *msg, int) {
      undoSeen u;
      u.message = msg;
      u.kind = kind;
      // Starts below any real height so that the first vertex replaces it; with nothing selected
      // it stays at -1e9.
      u.topZ = -1e9f;
      for (listDef *l = modDoc.selection; l; l = l->next, u.selected++) {
        const obj3dDef *m = &((selectionDef *)l->item)->object->mesh;
        for (int i = 0; i < m->nbVertices; i++)
          u.topZ = fmaxf(u.topZ, m->vertices[i].z);
      }
      undone.push_back(u);
      return 1;
    };
    viewkitLogOpen();
  }
  // A box of 2 x 2 x sz centred on (cx, 0, 0): box(1, 6) runs from 0 to 2 in x and from -3 to 3 in
  // z. The new object is selected by its creation.
  modObjDef *box(float cx, float sz = 4)
  {
    vec3dDef size = {2, 2, sz};
    obj3dDef *mesh = obj3dNewBox(&size, 2, 2, 4);
    for (int i = 0; i < mesh->nbVertices; i++)
      mesh->vertices[i].x += cx;
    return modObjNew(&modDoc, CSG3D_MESH, "box", mesh);
  }
  // Copies the positions, so later deformations of the mesh do not change the result.
  static std::vector<vec3dDef> positions(const modObjDef *obj)
  {
    return std::vector<vec3dDef>(obj->mesh.vertices, obj->mesh.vertices + obj->mesh.nbVertices);
  }
  // Compares vertex by vertex, so the mesh must still have the vertices, in the same order, that
  // it had when before was taken. A result of 0 means that no vertex moved at all.
  static float maxMove(const modObjDef *obj, const std::vector<vec3dDef> &before)
  {
    float worst = 0;
    for (int i = 0; i < obj->mesh.nbVertices; i++) {
      vec3dDef dv;
      vec3dSub(&dv, &obj->mesh.vertices[i], &before[i]);
      worst = fmaxf(worst, vec3dLength(&dv));
    }
    return worst;
  }
  // Closes the log before reading it so that everything written is in the file. Call it after the
  // last action whose line is to be checked.
  std::string endLog()
  {
    logClose();
    return testReadFile("modeler.log");
  }
};

TEST_F(DeformerTest, PanelKindsBuildTheirLatticeAndTool)
{
  const struct {
    void (*open)();
    int nz, tool;
    const char *log;
  } kinds[] = {
      {openTwistDeformer, 10, TOOL_TWIST, "tools: open twist deformer"},
      {openStretchDeformer, 10, TOOL_STRETCH, "tools: open stretch deformer"},
      {openBlendDeformer, 10, TOOL_BLEND, "tools: open blend deformer"},
      {openShearDeformer, 1, TOOL_SHEAR, "tools: open shear deformer"},
  };
  modObjDef *obj = box(0);
  for (auto &k : kinds) {
    SCOPED_TRACE(k.log);
    // An opener takes the objects out of the selection, as checked below, so each round has to
    // select the object again.
    listAppend(&modDoc.selection, selectionNew(obj));
    k.open();
    EXPECT_EQ(k.tool, modDoc.toolId);
    EXPECT_EQ(1, d->nx);
    EXPECT_EQ(k.nz, d->nz);
    EXPECT_EQ(0, d->latticeVisible);
    EXPECT_EQ(nullptr, modDoc.selection);
    EXPECT_TRUE(deformerOpen());
    deformerCancel(NULL);
    EXPECT_FALSE(deformerOpen());
    EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
    // Nothing selected: only the tools toolbox.
    selectionClear(&modDoc);
    k.open();
    EXPECT_EQ(TOOL_TOOLS, modDoc.toolId);
    EXPECT_FALSE(deformerOpen());
  }
  // Neither opening nor cancelling may record an undo step.
  EXPECT_TRUE(undone.empty());
  std::string log = endLog();
  for (auto &k : kinds)
    EXPECT_NE(std::string::npos, log.find(k.log)) << k.log;
  EXPECT_NE(std::string::npos, log.find("deform : cancel"));
}

TEST_F(DeformerTest, OkKeepsTheShapeWithOneUndoStepOfTheUndeformedObjects)
{
  modObjDef *a = box(-3), *b = box(3);
  // b is already selected by its creation; adding a makes the two objects that the undo step and
  // the final selection are expected to hold.
  listAppend(&modDoc.selection, selectionNew(a));
  openShearDeformer();
  latticeShear(d, 2.0f, 0.0f);
  // Taken before OK, so the check below proves that OK leaves the deformed positions exactly as
  // they were.
  std::vector<vec3dDef> shearedA = positions(a);
  deformerOk(NULL);
  ASSERT_EQ(1u, undone.size());
  EXPECT_EQ("Deform object", undone[0].message);
  EXPECT_EQ(UNDO_CHANGED, undone[0].kind);
  EXPECT_EQ(2, undone[0].selected);
  EXPECT_FLOAT_EQ(2.0f, undone[0].topZ);  // rest shape while the step was taken
  EXPECT_EQ(0.0f, maxMove(a, shearedA));
  EXPECT_FALSE(deformerOpen());
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_EQ(2, listCount(modDoc.selection));
  EXPECT_EQ(SEL_OBJECTS, modDoc.selKind);
  for (modObjDef *o : {a, b}) {
    EXPECT_EQ(CSG3D_MESH, o->def.type);
    EXPECT_EQ(CSG3D_OP_DEFORM, o->def.opId);
  }
  // At rest the box runs from -4 to -2 in x. The bottom stays and the top moves by 2, so it now
  // runs from -4 to 0 with its centre at -2.
  EXPECT_NEAR(-2.0f, a->center.x, 1e-3f);  // the box's top moved by the whole shear
}

TEST_F(DeformerTest, OkWithoutAMoveAndCancelOfTwoObjects)
{
  modObjDef *a = box(-3), *b = box(3);
  listAppend(&modDoc.selection, selectionNew(a));
  std::vector<vec3dDef> restA = positions(a), restB = positions(b);
  openTwistDeformer();
  latticeTwist(d, 90);
  // Makes sure that the twist moved something; otherwise the check after the cancel would prove
  // nothing.
  EXPECT_GT(maxMove(a, restA), 1.0f);
  deformerCancel(NULL);
  // Cancel has to give back the exact rest positions, not merely close ones.
  EXPECT_EQ(0.0f, maxMove(a, restA));
  EXPECT_EQ(0.0f, maxMove(b, restB));
  EXPECT_EQ(2, listCount(modDoc.selection));
  EXPECT_TRUE(undone.empty());
  // The cancel put both objects back into the selection, so this opener works on the same pair.
  openBlendDeformer();
  deformerOk(NULL);
  // OK records its step even though the lattice was not moved.
  EXPECT_EQ(1u, undone.size());
  EXPECT_LT(maxMove(a, restA), 1.3e-4f * 8);  // within 1e-4 of the box's extent
  EXPECT_LT(maxMove(b, restB), 1.3e-4f * 8);
  EXPECT_EQ(CSG3D_OP_DEFORM, a->def.opId);
}

TEST_F(DeformerTest, SecondOpenerBindsTheDeformedPositions)
{
  modObjDef *a = box(0);
  openShearDeformer();
  latticeShear(d, 3.0f, 0.0f);
  std::vector<vec3dDef> sheared = positions(a);
  // The first opener emptied the selection, so the object is selected again while that deformer is
  // still open.
  listAppend(&modDoc.selection, selectionNew(a));
  openTwistDeformer();
  EXPECT_LT(maxMove(a, sheared), 1e-3f);
  // The rest box ends at x = 1 and the shear moves its top by 3, hence 4.
  EXPECT_FLOAT_EQ(4.0f, d->boxMax.x);  // the box of the sheared shape
  deformerCancel(NULL);
  // Cancelling the second deformer returns to the sheared shape it was opened on, not to the box
  // from before the first.
  EXPECT_EQ(0.0f, maxMove(a, sheared));
}

TEST_F(DeformerTest, TubeAsksItsPointsAndLaysAStraightCurve)
{
  modObjDef *a = box(1, 6);
  // n typed points on the curve give 3n - 2 points in all, since two handles lie between
  // neighbours: 2 gives 4 and 3 gives 7. Less than 2 or unreadable text counts as 2, and a huge
  // number is cut to 34, which gives 100.
  const struct {
    const char *typed;
    int points;
  } cases[] = {{"2", 4}, {"3", 7}, {"0", 4}, {"nonsense", 4}, {"99999999999", 3 * 34 - 2}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.typed);
    // Static because the idle step below captures nothing and could not reach a local variable.
    static std::string typed;
    typed = c.typed;
    listAppend(&modDoc.selection, selectionNew(a));
    // Queued before the opener is called, because the dialog is answered while that call is
    // running. The count of steps left then shows that the dialog did appear.
    uikitIdleSteps({[] {
      dialogDef *top = stddlgTop();
      ASSERT_TRUE(top);
      snprintf(stddlgNth(top, GO_INPUT, 0)->input.text, GO_INPUT_CHARS, "%s", typed.c_str());
      stddlgClickButton("Ok");
    }});
    openTubeDeformer();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(TOOL_TUBE, modDoc.toolId);
    curve3dDef *curve = modDoc.curve3d;
    ASSERT_TRUE(curve);
    ASSERT_EQ(c.points, curve->count);
    EXPECT_EQ(c.points - 1, d->nz);
    for (int k = 0; k < curve->count; k++) {
      // Every third point lies on the curve and is selected; the others are handles. With 7
      // points, 0, 3 and 6 are on it and only 3, which is not an end, is continuous.
      int on = k % 3 == 0;
      EXPECT_EQ(on, curve->points[k].onCurve);
      EXPECT_EQ(on, curve->points[k].selected);
      EXPECT_EQ(on && k && k != curve->count - 1 ? CURVE_CONTINUOUS : CURVE_CORNER, curve->points[k].continuity);
      EXPECT_FLOAT_EQ(1.0f, curve->points[k].x);
      EXPECT_FLOAT_EQ(0.0f, curve->points[k].y);
    }
    // The curve runs straight up the middle of the box, from its bottom to its top.
    EXPECT_FLOAT_EQ(-3.0f, curve->points[0].z);
    EXPECT_FLOAT_EQ(3.0f, curve->points[curve->count - 1].z);
    EXPECT_FLOAT_EQ(3.0f, curve->boundsMax.z);
  }
  deformerCancel(NULL);
  EXPECT_NE(std::string::npos, endLog().find("tools: open tube deformer"));
}

TEST_F(DeformerTest, FreeAsksItsCountsAndTheToggleShowsTheLattice)
{
  modObjDef *a = box(0);
  // Each count is held between 1 and DEFORMER_MAX_SPANS. Zero, negative and unreadable entries
  // become 1, and 4000000000, which does not fit a 32-bit int, must end at the maximum and not
  // wrap to a negative number.
  const struct {
    const char *x, *y, *z;
    int nx, ny, nz;
  } cases[] = {{"2", "3", "4", 2, 3, 4}, {"0", "-7", "x", 1, 1, 1}, {"4000000000", "1", "1", DEFORMER_MAX_SPANS, 1, 1}};
  for (auto &c : cases) {
    static const char *typed[3];
    typed[0] = c.x;
    typed[1] = c.y;
    typed[2] = c.z;
    listAppend(&modDoc.selection, selectionNew(a));
    uikitIdleSteps({[] {
      dialogDef *top = stddlgTop();
      ASSERT_TRUE(top);
      // The inputs are found by position, so typed must hold the counts in x, y, z order.
      for (int i = 0; i < 3; i++)
        snprintf(stddlgNth(top, GO_INPUT, i)->input.text, GO_INPUT_CHARS, "%s", typed[i]);
      stddlgClickButton("Ok");
    }});
    openFreeDeformer();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(TOOL_FREE_DEFORM, modDoc.toolId);
    EXPECT_EQ(c.nx, d->nx);
    EXPECT_EQ(c.ny, d->ny);
    EXPECT_EQ(c.nz, d->nz);
    // Unlike the panel kinds, this one shows its lattice from the start.
    EXPECT_EQ(1, d->latticeVisible);
  }
  // Hiding the lattice must also leave the second free-deform tool, so that tool is set first to
  // make the change visible.
  modDoc.toolId = TOOL_FREE_DEFORM_2;
  deformerToggleLattice(NULL);
  EXPECT_EQ(0, d->latticeVisible);
  EXPECT_EQ(TOOL_FREE_DEFORM, modDoc.toolId);
  deformerToggleLattice(NULL);
  EXPECT_EQ(1, d->latticeVisible);
  deformerCancel(NULL);
  std::string log = endLog();
  EXPECT_NE(std::string::npos, log.find("tools: open deform :  (2, 3, 4)"));
  EXPECT_NE(std::string::npos, log.find("deform : visible = 0"));
}

}  // namespace
