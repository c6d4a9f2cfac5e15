// The object tools driven through the views' dispatch by injected presses,
// drags and releases in orthographic views of known size (1 pixel per unit),
// with the shell's undo ring behind them.
#include <math.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "appkit.h"
#include "editcmd.h"
#include "edittools.h"
#include "mainwin.h"
#include "menus.h"
#include "meshkit.h"
#include "modprim.h"
#include "objpanels.h"
#include "objtools.h"
#include "paramarea.h"
#include "undo.h"
#include "viewkit.h"

namespace {

std::string infoSeen;
int refreshes;

class ObjToolsTest : public viewTest {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    viewTest::SetUp();
    ASSERT_TRUE(testEnterTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name(), &dir, &oldCwd));
    logOpen();
    editToolsInstall();
    infoSeen.clear();
    refreshes = 0;
    viewHooks.infoText = [](int, const char *text) { infoSeen = text ? text : ""; };
    viewHooks.refreshAll = [] { return ++refreshes; };
    viewHooks.refreshViews = [] { return 1; };
    viewHooks.undoRecord = undoRecord;
    viewHooks.undoDropLast = undoDropLast;
    viewHooks.undoDropIfUnchanged = undoDropIfUnchanged;
    viewHooks.selBoxSize = [] { return 3; };
    openViews();
    for (float &s : modDoc.gridStep)
      s = 5.0f;
  }
  void TearDown() override
  {
    logReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    undoClear();
    freeParamPanels();
    paramAreaReset();
    menusReset();  // the toolbox icons an undo step rebuilt
    mainWinReset();
    refreshReset();
    viewTest::TearDown();
  }
  modObjDef *box(const char *name, float x0, float y0, float z0, float x1, float y1, float z1)
  {
    return modObjNew(&modDoc, CSG3D_GRID, name, meshkitBox(x0, y0, z0, x1, y1, z1));
  }
  void pixel(const vec3dDef &p, int *x, int *y) { viewkitPixel(&views[0], p.x, p.y, p.z, x, y); }
  void press(const vec3dDef &p)
  {
    int x, y;
    pixel(p, &x, &y);
    harnessMouseDown(win, x, y);
  }
  void moveTo(const vec3dDef &p)
  {
    int x, y;
    pixel(p, &x, &y);
    harnessMouseMove(win, x, y);
  }
  void release(const vec3dDef &p)
  {
    int x, y;
    pixel(p, &x, &y);
    harnessMouseUp(win, x, y);
    harnessDrain();
  }
  void click(const vec3dDef &p)
  {
    press(p);
    release(p);
  }
  // A drag of the tool from p by (dx, dy).
  void dragWith(int tool, const vec3dDef &p, float dx, float dy)
  {
    modDoc.toolId = tool;
    press(p);
    moveTo({p.x + dx, p.y + dy, p.z});
    release({p.x + dx, p.y + dy, p.z});
  }
  bool selected(modObjDef *o) { return selectionHasObject(modDoc.selection, o); }
  void select(std::initializer_list<modObjDef *> objs)
  {
    selectionClear(&modDoc);
    for (modObjDef *o : objs)
      listAppend(&modDoc.selection, selectionNew(o));
  }
  bool logHas(const std::string &line)
  {
    for (const std::string &l : viewkitLogLines())
      if (l == line)
        return true;
    return false;
  }
};

vec3dDef centreOfSelection()
{
  vec3dDef c;
  selectionCenter(&c);
  return c;
}

vec3dDef cornerOfSelection()
{
  vec3dDef zero = {0, 0, 0};
  point3dDef b;
  selectionBox(&b, &zero);
  return {b.x, b.y, b.z};
}

// The vertices of a mesh mapped by f equal those of another mesh.
testing::AssertionResult mapped(const obj3dDef *before, const obj3dDef *after, std::function<vec3dDef(vec3dDef)> f)
{
  if (before->nbVertices != after->nbVertices)
    return testing::AssertionFailure() << "vertex counts differ";
  for (int i = 0; i < before->nbVertices; i++) {
    const vertex3dDef &b = before->vertices[i], &a = after->vertices[i];
    vec3dDef e = f({b.x, b.y, b.z});
    if (fabsf(e.x - a.x) > 1e-3f || fabsf(e.y - a.y) > 1e-3f || fabsf(e.z - a.z) > 1e-3f)
      return testing::AssertionFailure() << "vertex " << i << " is (" << a.x << ", " << a.y << ", " << a.z
                                         << "), expected (" << e.x << ", " << e.y << ", " << e.z << ")";
  }
  return testing::AssertionSuccess();
}

// A quarter turn about z through c.
std::function<vec3dDef(vec3dDef)> quarterTurn(vec3dDef c)
{
  return [c](vec3dDef p) { return vec3dDef{c.x - (p.y - c.y), c.y + (p.x - c.x), p.z}; };
}

TEST_F(ObjToolsTest, DragsTransformTheSelectionAndUndoRestoresIt)
{
  enum { ON_CENTRE, ON_CORNER };
  struct caseDef {
    const char *name;
    int tool;
    int objects;            // 1: box a alone, 2: boxes a and b
    int handle;
    // The pointer's end point from the handle and the centre of the turn
    // or scaling; the map every vertex of a should follow.
    std::function<vec3dDef(vec3dDef handle, vec3dDef centre)> target;
    std::function<std::function<vec3dDef(vec3dDef)>(vec3dDef centre)> expect;
    const char *undo, *log;  // undo NULL: the objects came out as they were, no step
  };
  auto identity = [](vec3dDef) { return [](vec3dDef p) { return p; }; };
  auto stay = [](vec3dDef h, vec3dDef) { return h; };
  const caseDef cases[] = {
      // The centre (0, 0, 0) dragged to (12, 7) lands on the grid point (10, 5).
      {"move", TOOL_OBJ_MOVE, 1, ON_CENTRE, [](vec3dDef, vec3dDef) { return vec3dDef{12, 7, 0}; },
       [](vec3dDef) { return [](vec3dDef p) { return vec3dDef{p.x + 10, p.y + 5, p.z}; }; }, "Translate",
       "object: move object"},
      // The handle turned a quarter about the lone object's pivot.
      {"rotate one", TOOL_OBJ_ROTATE, 1, ON_CORNER, [](vec3dDef h, vec3dDef c) { return quarterTurn(c)(h); },
       quarterTurn, "Rotate", "object: scale rotate"},
      // Two objects turn about the mean of their centres.
      {"rotate two", TOOL_OBJ_ROTATE, 2, ON_CORNER, [](vec3dDef h, vec3dDef c) { return quarterTurn(c)(h); },
       quarterTurn, "Rotate", "object: scale rotate"},
      // Out and back to the handle: angle 0, the identity, no step.
      {"rotate back", TOOL_OBJ_ROTATE, 2, ON_CORNER, stay, identity, NULL, "object: scale rotate"},
      // The centre on the grid, out and back to it: no step either.
      {"move returned", TOOL_OBJ_MOVE, 1, ON_CENTRE, stay, identity, NULL, "object: move object"},
      // The pointer keeps the handle's y (and depth): only x scales.
      {"scale x", TOOL_OBJ_SCALE, 1, ON_CORNER,
       [](vec3dDef h, vec3dDef c) { return vec3dDef{c.x + 2 * (h.x - c.x), h.y, h.z}; },
       [](vec3dDef c) { return [c](vec3dDef p) { return vec3dDef{c.x + 2 * (p.x - c.x), p.y, p.z}; }; }, "Scale",
       "object: scale object"},
      // Press and release on each handle: nothing moves, no step.
      {"move click", TOOL_OBJ_MOVE, 2, ON_CENTRE, stay, identity, NULL, "object: move object"},
      {"rotate click", TOOL_OBJ_ROTATE, 1, ON_CORNER, stay, identity, NULL, "object: scale rotate"},
      {"scale click", TOOL_OBJ_SCALE, 2, ON_CORNER, stay, identity, NULL, "object: scale object"},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.name);
    modDocReset();
    for (float &s : modDoc.gridStep)
      s = 5.0f;
    modObjDef *b = box("b", 30, -40, -5, 50, -20, 5);
    modObjDef *a = box("a", -20, -10, -5, 20, 10, 5);
    a->pivot.x = -10, a->pivot.y = 0;  // the lone object's turns and scalings are about its pivot
    select(c.objects == 1 ? std::initializer_list<modObjDef *>{a} : std::initializer_list<modObjDef *>{a, b});
    obj3dDef *before = obj3dCopy(&a->mesh), *beforeB = obj3dCopy(&b->mesh);
    vec3dDef centre = c.objects == 1 && c.tool != TOOL_OBJ_MOVE ? vec3dDef{a->pivot.x, a->pivot.y, a->pivot.z}
                                                                 : centreOfSelection();
    vec3dDef handle = c.handle == ON_CENTRE ? centreOfSelection() : cornerOfSelection();
    vec3dDef target = c.target(handle, centre);
    modDoc.toolId = c.tool;
    press(handle);
    if (strstr(c.name, "click") == NULL) {
      moveTo({handle.x + 13, handle.y - 17, handle.z});
      moveTo(target);
      harnessDrain();
    }
    if (strstr(c.name, "back")) {
      EXPECT_EQ("cx=20\ncy=-15\ncz=0\nangle=0", infoSeen);
    }
    release(target);
    EXPECT_TRUE(mapped(before, &a->mesh, c.expect(centre)));
    if (c.objects == 1) {
      EXPECT_TRUE(viewkitMeshEqual(beforeB, &b->mesh)) << "an unselected object moved";
    }
    EXPECT_TRUE(logHas(c.log));
    if (!c.undo) {
      EXPECT_EQ(0, modDoc.undoCount);
      EXPECT_TRUE(viewkitMeshEqual(beforeB, &b->mesh));
      obj3dFree(before);
      obj3dFree(beforeB);
      undoClear();
      continue;
    }
    EXPECT_EQ(std::vector<std::string>{c.undo}, viewkitUndoMessages(&modDoc));
    undoBack(1);
    ASSERT_EQ(2, listCount(modDoc.objects));
    EXPECT_TRUE(viewkitMeshEqual(before, &((modObjDef *)modDoc.objects->item)->mesh));
    EXPECT_TRUE(viewkitMeshEqual(beforeB, &((modObjDef *)modDoc.objects->next->item)->mesh));
    obj3dFree(before);
    obj3dFree(beforeB);
    undoClear();
  }
}

TEST_F(ObjToolsTest, ScaleFactorIsOneWhereHandleAndFixedPointShareACoordinate)
{
  modObjDef *a = box("a", 0, 0, -5, 20, 10, 5);
  a->pivot.x = 0, a->pivot.y = 10;  // on the handle's y
  select({a});
  modDoc.toolId = TOOL_OBJ_SCALE;
  obj3dDef *before = obj3dCopy(&a->mesh);
  vec3dDef h = cornerOfSelection();
  press(h);
  moveTo({40, 35, h.z});
  release({40, 35, h.z});
  EXPECT_EQ("x=0\ny=10\nz=0", infoSeen);
  EXPECT_TRUE(mapped(before, &a->mesh, [](vec3dDef p) { return vec3dDef{2 * p.x, p.y, p.z}; }));
  obj3dFree(before);
}

TEST_F(ObjToolsTest, DuplicateCopiesTheSelectionAndDragsTheCopies)
{
  modObjDef *b = box("b 001", 30, -40, -5, 50, -20, 5);
  modObjDef *a = box("a", -20, -10, -5, 20, 10, 5);
  a->pivot.x = 1, a->pivot.y = 2, a->pivot.z = 3;
  b->pivot.x = 40, b->pivot.y = -30, b->pivot.z = 0;
  select({a, b});
  modDoc.toolId = TOOL_OBJ_DUP;
  vec3dDef c = centreOfSelection();
  click(c);
  // The copies exist where their sources are, with their pivots and names
  // of their own, and are the selection.
  ASSERT_EQ(4, listCount(modDoc.objects));
  EXPECT_FALSE(selected(a) || selected(b));
  EXPECT_EQ(2, listCount(modDoc.selection));
  std::set<std::string> names;
  for (listDef *l = modDoc.objects; l; l = l->next)
    names.insert(((modObjDef *)l->item)->def.name);
  EXPECT_EQ(4u, names.size());
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *copy = ((selectionDef *)l->item)->object;
    modObjDef *source = copy->def.name[0] == 'a' ? a : b;
    EXPECT_NE(source, copy);
    EXPECT_TRUE(viewkitMeshEqual(&source->mesh, &copy->mesh));
    // "b 001" goes on as "b " and a number of its own.
    EXPECT_EQ(source == a ? "a" : "b ", std::string(copy->def.name).substr(0, source == a ? 1 : 2));
    EXPECT_EQ(0, memcmp(&source->pivot, &copy->pivot, sizeof copy->pivot));
  }
  EXPECT_EQ(std::vector<std::string>{"Duplicate"}, viewkitUndoMessages(&modDoc));
  // A drag moves the new copies on the grid, not the sources.
  obj3dDef *beforeA = obj3dCopy(&a->mesh);
  press(c);
  moveTo({c.x + 11, c.y - 9, c.z});
  release({c.x + 11, c.y - 9, c.z});
  EXPECT_EQ(6, listCount(modDoc.objects));
  EXPECT_TRUE(viewkitMeshEqual(beforeA, &a->mesh));
  vec3dDef now = centreOfSelection();
  EXPECT_FLOAT_EQ(c.x + 10, now.x);
  EXPECT_FLOAT_EQ(c.y - 10, now.y);
  // The pivots went with the copies.
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *copy = ((selectionDef *)l->item)->object;
    modObjDef *source = copy->def.name[0] == 'a' ? a : b;
    EXPECT_FLOAT_EQ(source->pivot.x + 10, copy->pivot.x);
    EXPECT_FLOAT_EQ(source->pivot.y - 10, copy->pivot.y);
    EXPECT_FLOAT_EQ(source->pivot.z, copy->pivot.z);
  }
  EXPECT_TRUE(logHas("object: hand dup object"));
  // Undo takes the last copies away again.
  undoBack(1);
  EXPECT_EQ(4, listCount(modDoc.objects));
  obj3dFree(beforeA);
}

// A name too long for its number (an OBJ "o" line may give any length):
// every Paste and the Duplicate tool give names of their own that keep their
// whole number within the 255 characters a new name has.
TEST_F(ObjToolsTest, CopiesOfALongNameGetNamesOfTheirOwn)
{
  const std::string names[] = {std::string(300, 'n'), std::string(254, 'n'), std::string(250, 'n') + "7"};
  for (const std::string &name : names) {
    SCOPED_TRACE(name.size());
    while (modDoc.objects)
      modDocRemoveObject(&modDoc, (modObjDef *)modDoc.objects->item);
    modObjDef *o = box(name.c_str(), -20, -10, -5, 20, 10, 5);
    select({o});
    modDoc.selKind = SEL_OBJECTS;
    editCopy(NULL);
    for (int i = 0; i < 3; i++)
      editPaste(NULL);
    std::vector<modObjDef *> all;
    for (listDef *l = modDoc.objects; l; l = l->next)
      all.push_back((modObjDef *)l->item);
    ASSERT_EQ(4u, all.size());
    selectionClear(&modDoc);
    for (modObjDef *x : all)
      listAppend(&modDoc.selection, selectionNew(x));
    modDoc.toolId = TOOL_OBJ_DUP;
    click(centreOfSelection());
    ASSERT_EQ(8, listCount(modDoc.objects));
    std::set<std::string> seen;
    for (listDef *l = modDoc.objects; l; l = l->next) {
      std::string got = ((modObjDef *)l->item)->def.name;
      EXPECT_TRUE(seen.insert(got).second) << got << " twice";
      if (got == name)
        continue;
      EXPECT_LE(got.size(), 255u);
      // The source's letters, cut where need be, then the whole number.
      size_t letters = got.find_first_of("0123456789");
      ASSERT_NE(std::string::npos, letters) << got;
      EXPECT_EQ(name.substr(0, letters), got.substr(0, letters));
      char whole[16];
      snprintf(whole, sizeof whole, "%03d", atoi(got.c_str() + letters));
      EXPECT_EQ(whole, got.substr(letters));
    }
    undoClear();
  }
}

// Each drag is one undo step, recorded at its press; a press released where
// it was (the select tool's deselecting click) leaves none.  Neither writes
// a log line.
TEST_F(ObjToolsTest, SelectAndPivotDragsRecordOneUndoStepEach)
{
  modObjDef *a = box("a", -20, -10, -5, 20, 10, 5);
  select({a});
  modDoc.toolId = TOOL_OBJ_SELECT;
  press({0, 0, 0});
  moveTo({12, 7, 0});
  release({12, 7, 0});
  EXPECT_FLOAT_EQ(10.0f, a->center.x);
  EXPECT_FLOAT_EQ(5.0f, a->center.y);
  EXPECT_EQ("object :\nx=10\ny=5\nz=0", infoSeen);
  EXPECT_TRUE(selected(a)) << "a drag keeps the selection";
  EXPECT_EQ(std::vector<std::string>{"Move object"}, viewkitUndoMessages(&modDoc));
  modDoc.toolId = TOOL_OBJ_PIVOT;
  vec3dDef p = {a->pivot.x, a->pivot.y, a->pivot.z};
  press(p);
  moveTo({p.x - 14, p.y + 21, p.z});
  release({p.x - 14, p.y + 21, p.z});
  EXPECT_FLOAT_EQ(p.x - 15, a->pivot.x);
  EXPECT_FLOAT_EQ(p.y + 20, a->pivot.y);
  EXPECT_EQ((std::vector<std::string>{"Move object", "Move pivot"}), viewkitUndoMessages(&modDoc));
  // Pressed and released in place: nothing moved, no step.
  click({a->pivot.x, a->pivot.y, a->pivot.z});
  modDoc.toolId = TOOL_OBJ_SELECT;
  click({a->center.x, a->center.y, a->center.z});
  EXPECT_FALSE(selected(a)) << "the click deselects";
  EXPECT_EQ(2, modDoc.undoCount);
  EXPECT_FALSE(logHas("object: move object"));
}

// A press whose pointer leaves its pixel is a drag, never a click; the
// object judges whether it records a step.  Off the grid (centre x 20.5,
// pivot 21.5 after the centre's move), the way away snapped it to the grid:
// a move, with its step and the selection kept.  On the grid it comes back
// exactly as it was: no step, not one vertex changed, and still selected.
TEST_F(ObjToolsTest, ADragAwayAndBackIsJudgedByTheObject)
{
  modObjDef *a = box("a", 10.5f, -10, -5, 30.5f, 10, 5);
  a->pivot.x = 22;
  select({a});
  auto awayAndBack = [&](int tool, const vec3dDef &p) {
    modDoc.toolId = tool;
    press(p);
    moveTo({45, 25, 0});
    moveTo(p);
    release(p);
  };
  awayAndBack(TOOL_OBJ_SELECT, {20.5f, 0, 0});
  EXPECT_FLOAT_EQ(20.0f, a->center.x);
  EXPECT_FLOAT_EQ(21.5f, a->pivot.x);
  EXPECT_TRUE(selected(a)) << "a drag keeps the selection";
  EXPECT_EQ(std::vector<std::string>{"Move object"}, viewkitUndoMessages(&modDoc));
  awayAndBack(TOOL_OBJ_PIVOT, {21.5f, 0, 0});
  EXPECT_FLOAT_EQ(20.0f, a->pivot.x);
  EXPECT_EQ((std::vector<std::string>{"Move object", "Move pivot"}), viewkitUndoMessages(&modDoc));

  obj3dDef *before = obj3dCopy(&a->mesh);
  awayAndBack(TOOL_OBJ_SELECT, {20, 0, 0});
  EXPECT_TRUE(selected(a)) << "a drag away and back is no click";
  EXPECT_EQ(2, modDoc.undoCount);
  EXPECT_FLOAT_EQ(20.0f, a->center.x);
  for (int i = 0; i < before->nbVertices; i++) {
    const vertex3dDef &p = before->vertices[i], &q = a->mesh.vertices[i];
    EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "vertex " << i;
  }
  obj3dFree(before);
}

// A press on one of two selected objects that jiggles less than half a
// grid step (3 pixels at zoom 2, grid 5) is a drag that moved nothing: both
// stay selected, no step; the pivot's jiggle records none either.
TEST_F(ObjToolsTest, AJiggleIsNoClick)
{
  viewOf(&views[0])->zoom = 2.0f;
  modObjDef *a = box("a", -10, -10, -5, 10, 10, 5), *b = box("b", 30, -10, -5, 50, 10, 5);
  for (int tool : {TOOL_OBJ_SELECT, TOOL_OBJ_PIVOT}) {
    SCOPED_TRACE(tool);
    select({a, b});
    modDoc.toolId = tool;
    int x, y;
    pixel({0, 0, 0}, &x, &y);
    harnessMouseDown(win, x, y);
    harnessMouseMove(win, x + 3, y);
    harnessMouseUp(win, x + 3, y);
    harnessDrain();
    EXPECT_TRUE(selected(a) && selected(b));
    EXPECT_FLOAT_EQ(0.0f, a->center.x);
    EXPECT_FLOAT_EQ(0.0f, a->pivot.x);
    EXPECT_EQ(0, modDoc.undoCount);
  }
}

// What one Undo gives back after a recorded Move of a box: the object as
// it was, pivot and visibility with it; and when an edit that records its
// own step came after the Move, only that edit is taken back (a second
// Undo takes the Move).
TEST_F(ObjToolsTest, UndoGivesBackExactlyWhatTheStepHeld)
{
  struct stateDef {
    vec3dDef centre, pivot;
    int visible;
    std::string pov;
  };
  auto stateOf = [](const modObjDef *o) {
    return stateDef{{o->center.x, o->center.y, o->center.z},
                    {o->pivot.x, o->pivot.y, o->pivot.z},
                    o->visible,
                    o->povText ? o->povText : ""};
  };
  auto expectState = [](const stateDef &want, const modObjDef *o, const char *when) {
    EXPECT_FLOAT_EQ(want.centre.x, o->center.x) << when;
    EXPECT_FLOAT_EQ(want.centre.y, o->center.y) << when;
    EXPECT_FLOAT_EQ(want.pivot.x, o->pivot.x) << when;
    EXPECT_FLOAT_EQ(want.pivot.y, o->pivot.y) << when;
    EXPECT_FLOAT_EQ(want.pivot.z, o->pivot.z) << when;
    EXPECT_EQ(want.visible, o->visible) << when;
    EXPECT_EQ(want.pov, o->povText ? o->povText : "") << when;
  };
  graphObjDef povButton = {};
  const struct {
    const char *name;
    std::function<void(modObjDef *)> before;  // before the Move
    std::function<void(modObjDef *)> after;   // after it: an edit of its own step, or nothing
    const char *step;                         // that edit's step
  } cases[] = {
      {"off-centre pivot", [](modObjDef *o) { o->pivot = {}, o->pivot.x = 30, o->pivot.y = 10; }, nullptr, NULL},
      {"hidden object", [](modObjDef *o) { o->visible = 0; }, nullptr, NULL},
      {"POV text", nullptr,
       [&](modObjDef *) {
         uikitIdleSteps({[] {
           dialogDef *top = stddlgTop();
           graphObjDef *editor = top ? stddlgNth(top, GO_TEXT_EDIT, 0) : NULL;
           ASSERT_TRUE(editor);
           uikitClickObj(editor);
           harnessType(0, "pov");
           harnessDrain();
           stddlgClickButton("Ok");
         }});
         onObjPovCommand(&povButton);
         EXPECT_EQ(0, uikitIdleStepsLeft());
       },
       "Obj POV command"},
      {"select drag", nullptr,
       [&](modObjDef *o) { dragWith(TOOL_OBJ_SELECT, {o->center.x, o->center.y, o->center.z}, -20, 10); },
       "Move object"},
      {"pivot drag", nullptr,
       [&](modObjDef *o) { dragWith(TOOL_OBJ_PIVOT, {o->pivot.x, o->pivot.y, o->pivot.z}, -20, 10); }, "Move pivot"},
  };
  viewHooks.undoRecordPanelEdit = undoRecordPanelEdit;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    undoClear();
    modDocReset();
    for (float &s : modDoc.gridStep)
      s = 5.0f;
    modObjDef *a = box("Box 001", 15, -5, -5, 26, 6, 5);  // centre x 20.5
    select({a});
    if (c.before)
      c.before(a);
    stateDef first = stateOf(a);
    dragWith(TOOL_OBJ_MOVE, centreOfSelection(), 10, 10);
    ASSERT_EQ(std::vector<std::string>{"Translate"}, viewkitUndoMessages(&modDoc));
    stateDef moved = stateOf(a);
    ASSERT_NE(first.centre.x, moved.centre.x);
    if (c.after) {
      c.after(a);
      EXPECT_EQ((std::vector<std::string>{"Translate", c.step}), viewkitUndoMessages(&modDoc));
      undoBack(1);
      ASSERT_EQ(1, listCount(modDoc.objects));
      expectState(moved, (modObjDef *)modDoc.objects->item, "after the first Undo");
    }
    undoBack(1);
    ASSERT_EQ(1, listCount(modDoc.objects));
    expectState(first, (modObjDef *)modDoc.objects->item, "after the Move's Undo");
    EXPECT_EQ(0, modDoc.undoCount);
  }
}

TEST_F(ObjToolsTest, SelectionClicksShiftAndNext)
{
  // d and e are created last, so they are first in the scene list; their
  // centres are 2 pixels apart: the earlier of the two in the list wins.
  modObjDef *a = box("a", -80, -10, -5, -60, 10, 5);    // centre (-70, 0)
  modObjDef *b = box("b", -40, -10, -5, -20, 10, 5);    // centre (-30, 0)
  modObjDef *d = box("d", 30, 20, -5, 50, 40, 5);       // centre (40, 30)
  modObjDef *e = box("e", 32, 20, -5, 52, 40, 5);       // centre (42, 30)
  selectionClear(&modDoc);
  modDoc.toolId = TOOL_OBJ_SELECT;
  click({41, 30, 0});
  EXPECT_TRUE(selected(e) && !selected(d)) << "e is earlier in the scene list";
  EXPECT_TRUE(logHas("object: select object"));
  EXPECT_EQ("x=42\ny=30\nz=0", infoSeen);
  click({-70, 0, 0});
  EXPECT_TRUE(selected(a));
  EXPECT_EQ(1, listCount(modDoc.selection)) << "a click makes the only selection";
  click({-70, 0, 0});
  EXPECT_EQ(0, listCount(modDoc.selection)) << "a click on a selected centre deselects";
  click({-90, 60, 0});
  EXPECT_EQ(0, listCount(modDoc.selection));

  harnessKeyDown(win, ZVK_SHIFT);
  click({-70, 0, 0});
  click({-30, 0, 0});
  EXPECT_TRUE(selected(a) && selected(b));
  harnessKeyUp(win, ZVK_SHIFT);
  // On a selected centre a press grabs it and the release without motion
  // deselects it, Shift or not.
  harnessKeyDown(win, ZVK_SHIFT);
  click({-30, 0, 0});
  harnessKeyUp(win, ZVK_SHIFT);
  EXPECT_TRUE(selected(a) && !selected(b));

  // 'n': the next object of the scene list; past the last, none; then the first.
  select({b});
  harnessType(win, "n");
  harnessDrain();
  EXPECT_TRUE(selected(a));
  EXPECT_TRUE(logHas("object: select next"));
  harnessType(win, "n");
  harnessDrain();
  EXPECT_EQ(0, listCount(modDoc.selection)) << "a is the last object";
  harnessType(win, "n");
  harnessDrain();
  EXPECT_TRUE(selected(e));
  EXPECT_EQ(1, listCount(modDoc.selection));
}

// A Shift press on an unselected centre adds it to the selection, in the
// tools toolbox's tool too.
TEST_F(ObjToolsTest, ShiftTogglesByTheSceneList)
{
  modObjDef *a = box("a", -20, -10, -5, 20, 10, 5);
  modObjDef *b = box("b", 30, -10, -5, 50, 10, 5);
  select({a});
  modDoc.toolId = TOOL_TOOLS;  // the tools toolbox selects like tool 0
  harnessKeyDown(win, ZVK_SHIFT);
  click({40, 0, 0});
  harnessKeyUp(win, ZVK_SHIFT);
  EXPECT_TRUE(selected(a) && selected(b));
  EXPECT_TRUE(logHas("object: add to selection"));
  EXPECT_EQ("x=20\ny=0\nz=0", infoSeen);
}

TEST_F(ObjToolsTest, RightPressOpensTheObjectPopupWhoseEntriesChooseTools)
{
  box("a", -20, -10, -5, 20, 10, 5);
  modDoc.toolId = TOOL_OBJ_SELECT;
  int rebuilt = 0;
  static int *rebuiltAt;
  rebuiltAt = &rebuilt;
  viewHooks.rebuildToolboxes = [] { return ++*rebuiltAt; };
  harnessMouseDown(win, 50, 50, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *m = objectPopupMenu();
  ASSERT_TRUE(m->menu.isOpen);
  ASSERT_EQ(16, m->menu.count);
  EXPECT_STREQ("View", m->menu.items[0].label);
  EXPECT_NE(nullptr, m->menu.items[0].submenu);
  EXPECT_STREQ("Rotate 45 z", m->menu.items[15].label);
  const struct {
    int item, tool;
  } tools[] = {{2, TOOL_OBJ_SELECT}, {3, TOOL_OBJ_MOVE}, {4, TOOL_OBJ_ROTATE}, {5, TOOL_OBJ_SCALE}, {8, TOOL_OBJ_DUP}};
  for (const auto &t : tools) {
    modDoc.toolId = TOOL_VIEW_ROTATE;
    m->menu.items[t.item].callback(m);
    EXPECT_EQ(t.tool, modDoc.toolId);
  }
  EXPECT_EQ(5, rebuilt);
  harnessMouseUp(win, 50, 50, RAW_BUTTON_RIGHT);
  harnessDrain();
}

}  // namespace

// ---- the program's own wiring ----

namespace {

class ObjToolsWiredTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  void pixel(const vec3dDef &p, int *x, int *y) { viewPixelOf(view(), &p, x, y); }
  void click(const vec3dDef &p, int button = RAW_BUTTON_LEFT)
  {
    int x, y;
    pixel(p, &x, &y);
    harnessClick(key(), x, y, button);
    harnessDrain();
  }
  void drag(const vec3dDef &from, const vec3dDef &to)
  {
    int x0, y0, x1, y1;
    pixel(from, &x0, &y0);
    pixel(to, &x1, &y1);
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  // Types a number into a field of the parameter area as the user does:
  // a click into it, the old text erased, the number and Enter.
  void typeInto(graphObjDef *f, const char *text)
  {
    ASSERT_TRUE(f);
    uikitClickObj(f);
    harnessKey(key(), ZVK_END);
    for (int i = 0; i < 12; i++)
      harnessKey(key(), ZVK_BACK);
    harnessType(key(), text);
    harnessKey(key(), ZVK_RETURN);
    harnessDrain();
  }
  // Chooses entry `item` of the object popup opened by a right click at p.
  void popupEntry(const vec3dDef &p, int item)
  {
    click(p, RAW_BUTTON_RIGHT);
    graphObjDef *m = objectPopupMenu();
    ASSERT_TRUE(m->menu.isOpen);
    int x = m->left + 20, y = m->top + 3 + item * lineHeight + lineHeight / 2;
    harnessMouseMove(key(), x, y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
};

TEST_F(ObjToolsWiredTest, TheProgramSelectsAndDragsObjectsWithToolsFromThePopup)
{
  ASSERT_EQ(1, startStaged("objtools"));
  viewDef *v = viewOf(view());
  v->orthographic = 1;
  v->zoom = 1.0f;
  viewSetStdOrientation(view(), 'z');
  for (float &s : modDoc.gridStep)
    s = 1.0f;
  modObjDef *b = modObjNew(&modDoc, CSG3D_GRID, "b", meshkitBox(40, -10, -5, 80, 10, 5));
  modObjDef *a = modObjNew(&modDoc, CSG3D_GRID, "a", meshkitBox(-60, -10, -5, -20, 10, 5));
  selectionClear(&modDoc);
  refreshAll();

  // Clicks select: a alone, then b added with Shift.
  click({-40, 0, 0});
  EXPECT_TRUE(selectionHasObject(modDoc.selection, a));
  harnessKeyDown(key(), ZVK_SHIFT);
  click({60, 0, 0});
  harnessKeyUp(key(), ZVK_SHIFT);
  EXPECT_EQ(2, listCount(modDoc.selection));

  // Move (entry 3): the selection centre (10, 0) to (30, 20).
  popupEntry({-100, 60, 0}, 3);
  ASSERT_EQ(TOOL_OBJ_MOVE, modDoc.toolId);
  drag({10, 0, 0}, {30, 20, 0});
  EXPECT_FLOAT_EQ(-20.0f, a->center.x);
  EXPECT_FLOAT_EQ(20.0f, b->center.y);
  // Rotate (entry 4): the corner (100, 30) a half turn about (30, 20).
  popupEntry({-100, 60, 0}, 4);
  ASSERT_EQ(TOOL_OBJ_ROTATE, modDoc.toolId);
  drag({100, 30, 0}, {-40, 10, 0});
  EXPECT_NEAR(80.0f, a->center.x, 1e-3f);
  EXPECT_NEAR(20.0f, a->center.y, 1e-3f);
  // Scale (entry 5): the corner 70 further from the centre (30, 20) on x.
  popupEntry({-100, 60, 0}, 5);
  ASSERT_EQ(TOOL_OBJ_SCALE, modDoc.toolId);
  vec3dDef zero = {0, 0, 0};
  point3dDef corner;
  selectionBox(&corner, &zero);
  drag({corner.x, corner.y, 0}, {corner.x + 70, corner.y, 0});
  float s = (corner.x + 70 - 30) / (corner.x - 30);
  EXPECT_NEAR(30 + s * 50, a->center.x, 1e-3f);
  EXPECT_NEAR(30 - s * 50, b->center.x, 1e-3f);
  // Duplicate (entry 8): copies dragged away from the centre.
  popupEntry({-100, 60, 0}, 8);
  ASSERT_EQ(TOOL_OBJ_DUP, modDoc.toolId);
  drag({30, 20, 0}, {30, -40, 0});
  EXPECT_EQ(4, listCount(modDoc.objects));
  vec3dDef c;
  EXPECT_FLOAT_EQ(-40.0f, selectionCenter(&c)->y);
  EXPECT_EQ(4, modDoc.undoCount);

  // The panels: a typed centre moves the selection, a typed size rebuilds a
  // box, the Move panel moves by what was typed (in a window tall enough
  // to show the box's panel).
  harnessUserResize(key(), 780, 1000);
  harnessDrain();
  popupEntry({-100, 60, 0}, 2);
  ASSERT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_TRUE(listContains(&getParamArea()->scrollPanel.children, paramPanel(PP_SEL_OBJECTS)));
  typeInto(paramField(paramPanel(PP_SEL_OBJECTS), 0), "-25");
  EXPECT_FLOAT_EQ(-25.0f, selectionCenter(&c)->x);
  EXPECT_EQ(5, modDoc.undoCount);
  vec3dDef size = {4, 4, 4};
  modObjDef *cube = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  ASSERT_TRUE(cube);
  refreshAll();
  ASSERT_TRUE(listContains(&getParamArea()->scrollPanel.children, paramPanel(PP_BOX)));
  typeInto(paramField(paramPanel(PP_BOX), 0), "8");
  EXPECT_FLOAT_EQ(8.0f, cube->def.floatParams[0]);
  EXPECT_FLOAT_EQ(8.0f, cube->max.x - cube->center.x + cube->max.x - cube->center.x);
  // Two objects: no pivot, type and material panels above "Move".
  listAppend(&modDoc.selection, selectionNew(a));
  popupEntry({-100, 60, 0}, 3);
  ASSERT_TRUE(listContains(&getParamArea()->scrollPanel.children, paramPanel(PP_OBJ_MOVE)));
  float x = cube->center.x;
  typeInto(paramField(paramPanel(PP_OBJ_MOVE), 0), "3");
  uikitClickObj(paramField(paramPanel(PP_OBJ_MOVE), 3));
  harnessDrain();
  EXPECT_FLOAT_EQ(x + 3, cube->center.x);
  appShutdown();
}

}  // namespace
