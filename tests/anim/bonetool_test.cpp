// The bone tools, the bone drawing, the weighting rectangle and table and
// the inverse-kinematics tool, the joint dialog, the bone, sequence,
// keyframe and pose commands and playback on the virtual clock, on four
// views of a 20 x 60 x 20 box whose skeleton is the root and a chain of
// three bones A, B, C along y.
#include <math.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "bonecmd.h"
#include "boneint.h"
#include "bonedraw.h"
#include "bonetool.h"
#include "boneweight.h"
#include "celltab.h"
#include "ik.h"
#include "jointdlg.h"
#include "animkit.h"
#include "meshkit.h"
#include "sequence.h"
#include "tables.h"
#include "viewkit.h"

namespace {

std::string info;
int refreshes;

class BoneTest : public viewTest {
 public:
  using viewTest::drawAll;
  modObjDef *obj = NULL;
  boneDef *root = NULL, *A = NULL, *B = NULL, *C = NULL;

  void SetUp() override
  {
    viewTest::SetUp();
    trigInit();
    animReset();
    animInstall();
    modDoc.renderer = 32;
    info.clear();
    refreshes = 0;
    viewHooks.infoText = [](int, const char *t) { info = t; };
    viewHooks.selBoxSize = [] { return 3; };
    viewHooks.refreshViews = [] { return ++refreshes; };
    openViews();
    for (int i = 0; i < 3; i++)
      view(i)->zoom = 2.0f;
    obj = modObjNew(&modDoc, 0, "body", meshkitBox(-10, -30, -10, 10, 30, 10));
    obj3dDef *mesh = &obj->mesh;
    obj3dReserveSaved(mesh);
    for (int i = 0; i < mesh->nbVertices; i++)
      mesh->saved[i] = {mesh->vertices[i].x, mesh->vertices[i].y, mesh->vertices[i].z};
    root = obj->skeleton = boneNewRoot(mesh);
    A = son(root, -30, -10, "A");
    B = son(A, -10, 10, "B");
    C = son(B, 10, 30, "C");
    boneTreeNumber(root);
    modDoc.animObject = obj;
    modDoc.selKind = SEL_BONE_WEIGHT;
  }
  void TearDown() override
  {
    modDocFreeAnimKeyframes(&modDoc);
    animReset();
    animkitUninstall();
    viewTest::TearDown();
  }
  static boneDef *son(boneDef *father, float y0, float y1, const char *name)
  {
    point3dDef s = {}, e = {};
    s.y = y0;
    e.y = y1;
    boneDef *b = boneNewChild(father, &s, &e, name);
    b->jointKind = BONE_JOINT_ROTATION;
    b->minXRot = -30, b->maxXRot = 30, b->minYRot = -45, b->maxYRot = 45;
    return b;
  }
  void select(std::vector<boneDef *> bones)
  {
    selectionClear(&modDoc);
    for (boneDef *b : bones) {
      selectionDef *s = selectionNew(obj);
      s->bone = b;
      listAppend(&modDoc.selection, s);
    }
  }
  std::vector<boneDef *> selected()
  {
    std::vector<boneDef *> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->bone);
    return out;
  }
  void pixel(const vec3dDef &p, int *x, int *y, int v = 0) { viewkitPixel(&views[v], p.x, p.y, p.z, x, y); }
  int ev(int event, int x, int y, int key = 0, int v = 0) { return viewEvent(event, x, y, key, &views[v]); }
  void dragFrom(const vec3dDef &p, int dx, int dy, int v = 0)
  {
    int x, y;
    pixel(p, &x, &y, v);
    ev(VIEW_EV_LEFT_DOWN, x, y, 0, v);
    ev(VIEW_EV_DRAG, x + dx / 2, y + dy / 2, 0, v);
    ev(VIEW_EV_DRAG, x + dx, y + dy, 0, v);
    ev(VIEW_EV_LEFT_UP, x + dx, y + dy, 0, v);
  }
  void clickAt(const vec3dDef &p, int v = 0) { dragFrom(p, 0, 0, v); }
  void shift(int down)
  {
    if (down)
      harnessKeyDown(win, ZVK_SHIFT);
    else
      harnessKeyUp(win, ZVK_SHIFT);
    harnessDrain();
  }
  // The next input dialog answers text.
  static void answer(const char *text) { stddlgAnswerNext(text); }
  static float weightOf(const boneDef *b, int v)
  {
    for (int k = 0; k < b->nbVertices; k++)
      if (b->vertexIndexes[k] == v)
        return b->weights[k];
    return -1;
  }
  keyframeDef *poseKeyframe()
  {
    modDoc.animKeyframe = keyframeNew(root);
    mat3dDef id;
    mat3dIdentity(&id);
    keyframePose(modDoc.animKeyframe, &obj->mesh, &id);
    return modDoc.animKeyframe;
  }
  jointDef *jointOf(keyframeDef *key, boneDef *b)
  {
    for (int i = 0; i < key->nbJoints; i++)
      if (key->joints[i]->bone == b)
        return key->joints[i];
    return NULL;
  }
};

bool near(const vec3dDef &a, const vec3dDef &b, float eps = 1e-4f)
{
  return fabsf(a.x - b.x) < eps && fabsf(a.y - b.y) < eps && fabsf(a.z - b.z) < eps;
}

TEST_F(BoneTest, ToolsEditPoseAndStepAsTheUserAsks)
{
  struct toolCase {
    const char *name;
    int tool;
    std::function<void(BoneTest *)> run;
  };
  const toolCase cases[] = {
      {"start handle: the end and the sons stay", TOOL_BONE_SELECT,
       [](BoneTest *t) {
         t->select({t->B});
         vec3dDef end = boneEnd(t->B), sonStart = t->C->center;
         t->dragFrom(t->B->center, 10, 0);
         EXPECT_TRUE(near(boneEnd(t->B), end));
         EXPECT_TRUE(near(t->C->center, sonStart));
         EXPECT_NEAR(fabsf(t->B->center.x), 5.0f, 1e-4f);
         EXPECT_NEAR(t->B->length, sqrtf(25 + 400), 1e-3f);
         EXPECT_NE(std::string::npos, info.find("bone :\nx="));
       }},
      {"an end dragged onto the start keeps the axes", TOOL_BONE_SELECT,
       [](BoneTest *t) {
         t->select({t->B});
         vec3dDef x = t->B->xAxis, start = t->B->center;
         int sx, sy, ex, ey;
         t->pixel(start, &sx, &sy);
         t->pixel(boneEnd(t->B), &ex, &ey);
         t->dragFrom(boneEnd(t->B), sx - ex, sy - ey);
         EXPECT_EQ(0.0f, t->B->length);
         EXPECT_TRUE(near(t->B->xAxis, x));
         EXPECT_TRUE(near(t->B->center, start));
       }},
      {"r typed 90 times turns the x axis a quarter turn", TOOL_BONE_MOVE,
       [](BoneTest *t) {
         t->select({t->B});
         vec3dDef y = t->B->yAxis, z = t->B->zAxis;
         for (int i = 0; i < 90; i++)
           t->ev(VIEW_EV_KEY, 0, 0, 'r');
         EXPECT_TRUE(near(t->B->xAxis, y, 1e-3f));
         EXPECT_TRUE(near(t->B->zAxis, z));
         EXPECT_NE(std::string::npos, info.find("bone x:\n"));
       }},
      {"the whole bone moves by its grab point", TOOL_BONE_MOVE,
       [](BoneTest *t) {
         t->select({t->B});
         vec3dDef start = t->B->center, z = t->B->zAxis;
         t->dragFrom(boneGrab(t->B), 0, 20);
         EXPECT_NEAR(fabsf(t->B->center.y - start.y), 10.0f, 1e-4f);
         EXPECT_TRUE(near(t->B->zAxis, z));
         EXPECT_EQ(20.0f, t->B->length);
       }},
      {"a son dragged out and named", TOOL_BONE_ADD,
       [](BoneTest *t) {
         t->select({t->B});
         answer("knee");
         t->dragFrom(t->C->center, 30, 0);
         ASSERT_EQ(2, t->B->nbSons);
         boneDef *knee = t->B->sons[1];
         EXPECT_STREQ("knee", knee->name);
         EXPECT_NEAR(15.0f, knee->length, 1e-4f);
         EXPECT_EQ(std::vector<boneDef *>{knee}, t->selected());
       }},
      {"a root vertex is shared, then given back", TOOL_BONE_ATTACH,
       [](BoneTest *t) {
         t->select({t->B});
         t->clickAt({10, 30, 10});
         ASSERT_EQ(1, t->B->nbVertices);
         int v = t->B->vertexIndexes[0];
         EXPECT_EQ(0.5f, t->B->weights[0]);
         EXPECT_EQ(0.5f, weightOf(t->root, v));
         EXPECT_EQ("bone :\nnb pts=1", info);
         t->clickAt({10, 30, 10});
         EXPECT_EQ(0, t->B->nbVertices);
         EXPECT_EQ(1.0f, weightOf(t->root, v));
       }},
      {"weights naming vertices outside the mesh are passed over", TOOL_BONE_ATTACH,
       [](BoneTest *t) {
         t->select({t->B});
         boneAddVertex(t->B, t->obj->mesh.nbVertices + 3);
         boneAddVertex(t->B, -1);
         t->drawAll();
         t->clickAt({10, 30, 10});
         EXPECT_EQ(0.5f, weightOf(t->root, t->B->vertexIndexes[t->B->nbVertices - 1]));
       }},
      {"a weight of 0 gives the vertex back to the root", TOOL_BONE_WEIGHT,
       [](BoneTest *t) {
         t->select({t->B});
         const vertex3dDef &p = t->obj->mesh.vertices[3];
         boneAddVertex(t->B, 3);
         t->root->weights[3] = 0;
         boneAttachUnweighted(&t->obj->mesh, t->root);
         ASSERT_EQ(-1.0f, weightOf(t->root, 3));
         answer("0");
         t->clickAt({p.x, p.y, p.z});
         EXPECT_EQ(0, t->B->nbVertices);
         EXPECT_EQ(1.0f, weightOf(t->root, 3));
       }},
      {"a weight that is no finite number counts as 0, as unreadable text does", TOOL_BONE_WEIGHT,
       [](BoneTest *t) {
         t->select({t->B});
         const vertex3dDef &p = t->obj->mesh.vertices[3];
         for (const char *typed : {"nan", "-inf", "1e39", "abc"}) {
           SCOPED_TRACE(typed);
           boneAddVertex(t->B, 3);
           answer(typed);
           t->clickAt({p.x, p.y, p.z});
           EXPECT_EQ(0, t->B->nbVertices);
           EXPECT_EQ(1.0f, weightOf(t->root, 3));
           EXPECT_EQ(t->obj->mesh.nbVertices, t->root->nbVertices);
         }
       }},
      {"a joint dragged far right stops at its limit", TOOL_BONE_POSE,
       [](BoneTest *t) {
         keyframeDef *key = t->poseKeyframe();
         t->dragFrom(bonePosedEnd(t->B), 400, 0);
         EXPECT_EQ(30.0f, t->jointOf(key, t->B)->xRot);
         EXPECT_EQ(0.0f, t->jointOf(key, t->B)->yRot);
         EXPECT_EQ("bone : B\n nb pts=0\nxRot=30\nyRot=0", info);
       }},
      {"the root's end moves the whole pose", TOOL_BONE_POSE,
       [](BoneTest *t) {
         keyframeDef *key = t->poseKeyframe();
         t->root->center.x = 20;  // its end apart from the others
         vec3dDef before = {t->obj->mesh.vertices[0].x, t->obj->mesh.vertices[0].y, t->obj->mesh.vertices[0].z};
         t->dragFrom(bonePosedEnd(t->root), 0, 20);
         EXPECT_NEAR(10.0f, fabsf(key->matrix.m[7]), 1e-4f);
         EXPECT_NEAR(10.0f, fabsf(t->obj->mesh.vertices[0].y - before.y), 1e-4f);
         EXPECT_EQ(0, info.find("pos :\n"));
       }},
      {"shift-click deselects a selected bone", TOOL_BONE_SELECT,
       [](BoneTest *t) {
         t->select({t->B, t->C});
         t->shift(1);
         t->clickAt(boneGrab(t->B));
         t->shift(0);
         EXPECT_EQ(std::vector<boneDef *>{t->C}, t->selected());
         t->clickAt(boneGrab(t->B));
         EXPECT_EQ(std::vector<boneDef *>{t->B}, t->selected());
       }},
  };
  for (const toolCase &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    modDoc.toolId = c.tool;
    c.run(this);
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
}

TEST_F(BoneTest, KeyframeKeysWrapAtTheEnds)
{
  sequenceDef *seq = sequenceNew("walk");
  for (int i = 0; i < 12; i++) {
    keyframeDef *k = keyframeNew(root);
    k->time = i * 100;
    sequenceAddKeyframe(seq, k);
  }
  sequenceListAdd(&obj->sequences, seq);
  modDoc.animSequenceIndex = 0;
  modDoc.toolId = TOOL_ANIM_KEYFRAMES;
  const struct {
    int from, key, to;
  } cases[] = {{11, 'n', 0}, {4, 'n', 5}, {3, 'P', 11}, {10, 'P', 0}, {1, 'N', 11}, {2, 'N', 0}};
  for (const auto &c : cases) {
    modDoc.animKeyframeIndex = c.from;
    ev(VIEW_EV_KEY, 0, 0, c.key);
    EXPECT_EQ(c.to, modDoc.animKeyframeIndex) << c.from << " " << (char)c.key;
  }
  // p is the view's (it saves the view as an image): the tool leaves it.
  boneTool(VIEW_EV_KEY, 0, 0, 'p', &views[0]);
  EXPECT_EQ(0, modDoc.animKeyframeIndex);
}

// Pixels of the bone colour in a square of half-size h around (x, y) of the
// window, as offsets from it.
std::vector<std::pair<int, int>> colourAround(int win, int x, int y, int h, int index)
{
  std::vector<std::pair<int, int>> out;
  uint32_t rgb = colorIndexToRgb(index);
  for (int dy = -h; dy <= h; dy++)
    for (int dx = -h; dx <= h; dx++)
      if (uikitPixel(win, x + dx, y + dy) == rgb)
        out.push_back({dx, dy});
  return out;
}

TEST_F(BoneTest, DrawingFollowsToolSelectionAndViewFlags)
{
  // Colours of the rest skeleton: the selected son, its father, the rest.
  modDoc.toolId = TOOL_BONE_SELECT;
  select({C});
  drawAll();
  struct {
    boneDef *bone;
    int colour;
  } colours[] = {{C, BONE_COLOR_SELECTED}, {B, BONE_COLOR_FATHER}, {A, BONE_COLOR_OTHER}};
  for (const auto &c : colours) {
    int x, y;
    vec3dDef mid = c.bone->center;
    mid.y += 2;  // between the start and the ring, apart from other bones
    pixel(mid, &x, &y, 1);
    EXPECT_FALSE(colourAround(win, x, y, 2, c.colour).empty()) << c.bone->name;
  }
  EXPECT_TRUE(uikitExpectGolden(win, "rest.ppm", 0, 0, 0, 0, "bones"));

  // Weighted vertices carry markers with the attach tool, not with select.
  boneAddVertex(C, 6);
  const vertex3dDef &p = obj->mesh.vertices[6];
  int vx, vy;
  pixel({p.x, p.y, p.z}, &vx, &vy, 3);
  for (int tool : {TOOL_BONE_SELECT, TOOL_BONE_ATTACH}) {
    modDoc.toolId = tool;
    drawAll();
    EXPECT_EQ(tool == TOOL_BONE_ATTACH, !colourAround(win, vx + 3, vy, 0, viewColors.selectedColor).empty());
  }

  // A bone of length 0 is a flat ring with both apexes at its start.
  point3dDef s = {}, e = {};
  s.x = 5;
  e.x = 5, e.z = 10;
  boneDef *flat = boneNewChild(root, &s, &e, "flat");
  boneReframe(flat, &s, &s);
  select({});
  view(0)->zoom = 8;
  drawAll();
  int fx, fy;
  pixel(s, &fx, &fy);
  auto ring = colourAround(win, fx, fy, 12, BONE_COLOR_OTHER);
  ASSERT_FALSE(ring.empty());
  for (auto d : ring)
    EXPECT_LE(abs(d.first) + abs(d.second), 9) << d.first << "," << d.second;
  for (auto corner : std::vector<std::pair<int, int>>{{8, 0}, {-8, 0}, {0, 8}, {0, -8}})
    EXPECT_NE(ring.end(), std::find(ring.begin(), ring.end(), corner));
  view(0)->zoom = 2;

  // Posed: each view follows its own flag.
  C->nbVertices = 0;
  poseKeyframe();
  jointOf(modDoc.animKeyframe, B)->xRot = 20;
  mat3dDef id;
  keyframePose(modDoc.animKeyframe, &obj->mesh, mat3dIdentity(&id));
  modDoc.toolId = TOOL_BONE_POSE;
  view(1)->showBones = 1;
  view(2)->showBones = 1;
  drawAll();
  std::vector<uint32_t> shown[2] = {uikitGrab(win, 0, 0, vw, vh), uikitGrab(win, vw, 0, vw, vh)};
  modDoc.animObject = NULL;
  drawAll();
  EXPECT_EQ(shown[0], uikitGrab(win, 0, 0, vw, vh));
  EXPECT_NE(shown[1], uikitGrab(win, vw, 0, vw, vh));
  modDoc.animObject = obj;
  drawAll();
  EXPECT_TRUE(uikitExpectGolden(win, "posed.ppm", 0, 0, 0, 0, "bones"));
}

// ---- weighting -------------------------------------------------------------------------------

class BoneWeightTest : public BoneTest {
 protected:
  void SetUp() override
  {
    BoneTest::SetUp();
    modDoc.toolId = TOOL_BONE_VERTEX_RECT;
    modDoc.selKind = SEL_VERTICES;
  }
  // A rectangle in view v around the world points p and q, padded by pad pixels.
  void rectangle(const vec3dDef &p, const vec3dDef &q, int v, int pad = 4)
  {
    int x0, y0, x1, y1;
    pixel(p, &x0, &y0, v);
    pixel(q, &x1, &y1, v);
    int lx = std::min(x0, x1) - pad, ty = std::min(y0, y1) - pad;
    int rx = std::max(x0, x1) + pad, by = std::max(y0, y1) + pad;
    ev(VIEW_EV_LEFT_DOWN, lx, ty, 0, v);
    ev(VIEW_EV_DRAG, rx, by, 0, v);
    ev(VIEW_EV_LEFT_UP, rx, by, 0, v);
  }
  std::vector<int> selectedVertices()
  {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->index);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Indices of the box's vertices at x, y (both z).
  std::vector<int> at(float x, float y)
  {
    std::vector<int> out;
    for (int i = 0; i < obj->mesh.nbVertices; i++)
      if (obj->mesh.vertices[i].x == x && obj->mesh.vertices[i].y == y)
        out.push_back(i);
    return out;
  }
  void selectVertices(std::vector<int> vs)
  {
    for (int v : vs) {
      selectionDef *s = selectionNew(obj);
      s->index = v;
      listAppend(&modDoc.selection, s);
    }
  }
  // The table's column 1 as shown, and the next table answers with texts by row.
  static std::vector<std::string> shown;
  void answerTable(std::vector<std::pair<int, const char *>> typed)
  {
    static std::vector<std::pair<int, const char *>> t;
    t = typed;
    shown.clear();
    uikitIdleSteps({[] {
      graphObjDef *w = stddlgNth(stddlgTop(), GO_FREE, 0);
      ASSERT_TRUE(w);
      cellTableDef *table = (cellTableDef *)w->app.userData;
      for (int r = 0; r < table->nbRows; r++)
        shown.push_back(cellTableCell(table, 1, r)->text);
      for (auto &c : t) {
        tableCellDef *cell = cellTableCell(table, 1, c.first);
        memFree(cell->text);
        cell->text = memStrdup(c.second);
      }
      stddlgClickButton("Ok");
    }});
  }
};
std::vector<std::string> BoneWeightTest::shown;

TEST_F(BoneWeightTest, RectanglesAddWithShiftAndSeeOnlyVisibleVerticesOutsideWireAll)
{
  // Front view, "Wire, all": both vertices behind each other are taken; the
  // first rectangle needs no earlier selection.
  rectangle({-10, 30, 0}, {-10, 30, 0}, 0);
  EXPECT_EQ(at(-10, 30), selectedVertices());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("nb vertices :\n2", info);
  shift(1);
  rectangle({10, 30, 0}, {10, 30, 0}, 0);
  shift(0);
  std::vector<int> both = at(-10, 30);
  for (int i : at(10, 30))
    both.push_back(i);
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, selectedVertices());
  rectangle({10, -30, 0}, {10, -30, 0}, 0);
  EXPECT_EQ(at(10, -30), selectedVertices());
  // A rectangle holding nothing leaves the selection.
  rectangle({5, 5, 0}, {5, 5, 0}, 0, 1);
  EXPECT_EQ(at(10, -30), selectedVertices());

  // The perspective view sees the box from its minimum corner: in "Wire,
  // all" every vertex is taken, shaded only the seven of the faces it sees.
  for (int mode : {VIEW_WIRE_ALL, VIEW_SOLID}) {
    view(3)->drawMode = mode;
    rectangle({-10, -30, -10}, {10, 30, 10}, 3, 30);
    EXPECT_EQ(mode == VIEW_WIRE_ALL ? 8u : 7u, selectedVertices().size()) << mode;
  }
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(BoneWeightTest, TableGivesTypedWeightsAndTheNextClickRenormalises)
{
  std::vector<int> vs = {0, 1};
  selectVertices(vs);
  root->weights[1] = 0.5f;
  // Rows in pre-order: root, A, B, C.  C holds none of them and gets 0.5.
  answerTable({{3, "0.5"}});
  boneWeightOk();
  EXPECT_EQ((std::vector<std::string>{"0.75", "0", "0", "0"}), shown);
  EXPECT_EQ(0.5f, weightOf(C, 0));
  EXPECT_EQ(0.5f, weightOf(C, 1));
  EXPECT_EQ(2, C->nbVertices);
  // The root's row stays at the mean shown, which it now gives both.
  EXPECT_EQ(0.75f, weightOf(root, 0));
  EXPECT_EQ(0.75f, weightOf(root, 1));
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  EXPECT_EQ(SEL_BONE_WEIGHT, modDoc.selKind);
  EXPECT_EQ(NULL, modDoc.selection);

  // The next attach click renormalises every vertex to a sum of 1.
  modDoc.toolId = TOOL_BONE_ATTACH;
  select({A});
  clickAt({10, 30, 10});
  listDef *bones = boneTreeList(root);
  for (int v = 0; v < obj->mesh.nbVertices; v++) {
    float sum = 0;
    for (listDef *l = bones; l; l = l->next) {
      float w = weightOf((boneDef *)l->item, v);
      sum += w > 0 ? w : 0;
    }
    EXPECT_NEAR(1.0f, sum, 1e-6f) << v;
  }
  listFree(&bones);

  // 0 for the root takes the selected vertices out of it; Cancel changes nothing.
  selectionClear(&modDoc);
  selectVertices(vs);
  answerTable({{0, "0"}});
  boneWeightOk();
  EXPECT_EQ(-1.0f, weightOf(root, 0));
  EXPECT_EQ(-1.0f, weightOf(root, 1));
  EXPECT_EQ(obj->mesh.nbVertices - 2, root->nbVertices);
  selectVertices(vs);
  uikitIdleSteps({[] { stddlgClickButton("Cancel"); }});
  boneWeightOk();
  EXPECT_EQ(2, listCount(modDoc.selection));
  EXPECT_EQ(-1.0f, weightOf(root, 0));
  EXPECT_EQ(0, uikitIdleStepsLeft());

  // A typed weight that is no finite number reads as 0, as text that is no
  // number does: the selected vertices leave the bone, no weight turns NaN.
  for (const char *typed : {"nan", "inf", "-1e39", "x"}) {
    SCOPED_TRACE(typed);
    selectVertices(vs);
    answerTable({{3, "1"}});
    boneWeightOk();
    ASSERT_EQ(1.0f, weightOf(C, 0));
    selectVertices(vs);
    answerTable({{3, typed}});
    boneWeightOk();
    EXPECT_EQ(-1.0f, weightOf(C, 0));
    EXPECT_EQ(-1.0f, weightOf(C, 1));
  }

  // A vertex record outside the mesh is passed over by the table.
  selectionClear(&modDoc);
  selectVertices({obj->mesh.nbVertices + 5});
  answerTable({{2, "1"}});
  boneWeightOk();
  EXPECT_EQ(0, B->nbVertices);
}

// ---- inverse kinematics ----------------------------------------------------------------------

class IkTest : public BoneTest {
 protected:
  keyframeDef *key = NULL;
  void SetUp() override
  {
    BoneTest::SetUp();
    modDoc.toolId = TOOL_IK_TARGET;
    C->minXRot = C->maxXRot = 0;
    key = poseKeyframe();
  }
  std::vector<float> rotations()
  {
    std::vector<float> out;
    for (int i = 0; i < key->nbJoints; i++)
      out.insert(out.end(), {key->joints[i]->xRot, key->joints[i]->yRot, key->joints[i]->zRot});
    return out;
  }
};

TEST_F(IkTest, DragTurnsFreeAxesWithinLimitsAndTheRootStays)
{
  // C's x axis is fixed: its y rotation and its fathers' turn.
  dragFrom(bonePosedEnd(C), 40, 0);
  EXPECT_EQ("target :", info.substr(0, 8));
  jointDef *c = jointOf(key, C), *b = jointOf(key, B), *r = jointOf(key, root);
  EXPECT_EQ(0.0f, c->xRot);
  EXPECT_NE(0.0f, c->yRot);
  EXPECT_NE(0.0f, b->yRot);
  EXPECT_EQ(0.0f, r->xRot + r->yRot + r->zRot);
  vec3dDef end = bonePosedEnd(C);
  EXPECT_GT(fabsf(end.x), 1.0f);

  // Far beyond reach: every joint within its limits.
  dragFrom(bonePosedEnd(C), 190, -70);
  for (boneDef *bone : {A, B, C}) {
    jointDef *j = jointOf(key, bone);
    EXPECT_LE(j->xRot, bone->maxXRot);
    EXPECT_GE(j->xRot, bone->minXRot);
    EXPECT_LE(j->yRot, bone->maxYRot);
    EXPECT_GE(j->yRot, bone->minYRot);
  }

  // The press names the bone; the root's end gives an empty chain.
  int x, y;
  pixel(bonePosedEnd(B), &x, &y);
  ev(VIEW_EV_LEFT_DOWN, x, y);
  EXPECT_EQ("selected :\nB", info);
  ev(VIEW_EV_LEFT_UP, x, y);
  root->center.x = 20;
  keyframePoseMatrices(key, mat3dIdentity(&key->matrix));
  std::vector<float> before = rotations();
  std::vector<vertex3dDef> mesh(obj->mesh.vertices, obj->mesh.vertices + obj->mesh.nbVertices);
  dragFrom(bonePosedEnd(root), 30, 30);
  EXPECT_EQ("selected :\nroot", info);
  EXPECT_EQ(before, rotations());
  for (int i = 0; i < obj->mesh.nbVertices; i++)
    EXPECT_EQ(0, memcmp(&mesh[i], &obj->mesh.vertices[i], sizeof(vertex3dDef))) << i;
}

TEST_F(IkTest, SkinningOnceAfterTheStepsEqualsSkinningEveryStep)
{
  // C's vertices move with it, so the skinned mesh depends on the pose.
  for (int v : {2, 3, 6, 7})
    boneAddVertex(C, v);
  boneAttachUnweighted(&obj->mesh, root);
  point3dDef target = {};
  target.x = 12, target.y = 20, target.z = 4;
  mat3dDef id;
  mat3dIdentity(&id);
  keyframeDef *every = keyframeDup(key);
  listDef *chain = ikChainOf(key, C);
  ASSERT_EQ(3, listCount(chain));
  ikFollow(chain, key, &obj->mesh, &target);
  std::vector<vertex3dDef> once(obj->mesh.vertices, obj->mesh.vertices + obj->mesh.nbVertices);
  listDef *chain2 = ikChainOf(every, C);
  keyframePose(every, &obj->mesh, &id);
  for (int i = 0; i < IK_STEPS; i++) {
    ikStep(chain2, &target, IK_STEP_SIZE);
    keyframePose(every, &obj->mesh, &id);
  }
  for (int i = 0; i < key->nbJoints; i++) {
    EXPECT_EQ(key->joints[i]->xRot, every->joints[i]->xRot) << i;
    EXPECT_EQ(key->joints[i]->yRot, every->joints[i]->yRot) << i;
  }
  for (int i = 0; i < obj->mesh.nbVertices; i++)
    EXPECT_EQ(0, memcmp(&once[i], &obj->mesh.vertices[i], sizeof(vertex3dDef))) << i;
  EXPECT_NE(0.0f, jointOf(key, C)->yRot);
  listFree(&chain);
  listFree(&chain2);
  keyframeFree(every);
}

// ---- joint dialog and commands ----

void clickWidget(graphObjDef *w)
{
  int x, y;
  uikitObjCentre(w, &x, &y);
  harnessClick(jointDialogKey(), x, y);
}

TEST_F(BoneTest, JointDialogShowsTheJointAndStoresWhatItHolds)
{
  A->minXRot = -45, A->maxXRot = 45;
  select({A});
  modDoc.toolId = TOOL_BONE_MOVE;
  uikitIdleSteps({[] {
                    EXPECT_EQ(0, jointDialogWidget(JOINT_W_NONE)->radio.checked);
                    EXPECT_EQ(1, jointDialogWidget(JOINT_W_ROTATION)->radio.checked);
                    EXPECT_EQ(0, jointDialogWidget(JOINT_W_TRANSLATION)->radio.checked);
                    EXPECT_STREQ("-45", jointDialogWidget(JOINT_W_X_MIN)->input.text);
                    EXPECT_STREQ("45", jointDialogWidget(JOINT_W_X_MAX)->input.text);
                    // An emptied field, typed limits, then Translation.
                    jointDialogWidget(JOINT_W_Y_MAX)->input.text[0] = 0;
                    snprintf(jointDialogWidget(JOINT_W_TRANS_MIN)->input.text, GO_INPUT_CHARS, "-5");
                    snprintf(jointDialogWidget(JOINT_W_TRANS_MAX)->input.text, GO_INPUT_CHARS, "abc");
                    // Limits that are no finite number read as 0 too.
                    snprintf(jointDialogWidget(JOINT_W_Z_MIN)->input.text, GO_INPUT_CHARS, "nan");
                    snprintf(jointDialogWidget(JOINT_W_Z_MAX)->input.text, GO_INPUT_CHARS, "inf");
                    clickWidget(jointDialogWidget(JOINT_W_TRANSLATION));
                  },
                  [] {
                    EXPECT_EQ(0, jointDialogWidget(JOINT_W_ROTATION)->radio.checked);
                    EXPECT_EQ(1, jointDialogWidget(JOINT_W_TRANSLATION)->radio.checked);
                    stddlgClickButton("Ok");
                  }});
  EXPECT_EQ(1, boneJoint());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  EXPECT_EQ(BONE_JOINT_TRANSLATION, A->jointKind);
  EXPECT_EQ(-45.0f, A->minXRot);
  EXPECT_EQ(45.0f, A->maxXRot);
  EXPECT_EQ(-45.0f, A->minYRot);
  EXPECT_EQ(0.0f, A->maxYRot);
  EXPECT_EQ(-5.0f, A->minTrans);
  EXPECT_EQ(0.0f, A->maxTrans);
  EXPECT_EQ(0.0f, A->minZRot);
  EXPECT_EQ(0.0f, A->maxZRot);

  // Without a selected bone only the tool changes.
  selectionClear(&modDoc);
  modDoc.toolId = TOOL_BONE_MOVE;
  EXPECT_EQ(1, boneJoint());
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
}

// The total weight of vertex v over the tree under b.
float totalWeight(const boneDef *b, int v)
{
  float w = 0;
  for (int k = 0; k < b->nbVertices; k++)
    if (b->vertexIndexes[k] == v)
      w += b->weights[k];
  for (int i = 0; i < b->nbSons; i++)
    w += totalWeight(b->sons[i], v);
  return w;
}

TEST_F(BoneTest, BoneDelKeepsTheSonsAndLeavesNoJointOrVertexOfTheBone)
{
  // Vertex 0 belongs to B alone.
  boneAddVertex(B, 0);
  root->weights[0] = 0;
  boneAttachUnweighted(&obj->mesh, root);
  ASSERT_EQ(-1, weightOf(root, 0));
  sequenceDef *seq = sequenceNew("walk");
  for (int k = 0; k < 2; k++) {
    keyframeDef *key = keyframeNew(root);
    key->time = 1000 * k;
    sequenceAddKeyframe(seq, key);
  }
  sequenceListAdd(&obj->sequences, seq);
  int bones = boneTreeCount(root);

  // The root stays.
  select({root});
  modDoc.toolId = TOOL_BONE_MOVE;
  boneDel();
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  EXPECT_EQ(bones, boneTreeCount(root));
  EXPECT_EQ(std::vector<boneDef *>{root}, selected());

  select({B});
  boneDel();
  EXPECT_EQ(bones - 1, boneTreeCount(root));
  ASSERT_EQ(1, A->nbSons);
  EXPECT_EQ(C, A->sons[0]);
  EXPECT_EQ(A, C->father);
  EXPECT_EQ(std::vector<boneDef *>{A}, selected());
  for (int k = 0; k < seq->nbKeyframes; k++) {
    EXPECT_EQ(bones - 1, seq->keyframes[k]->nbJoints);
    for (int j = 0; j < seq->keyframes[k]->nbJoints; j++)
      EXPECT_NE(nullptr, seq->keyframes[k]->joints[j]->bone);
    mat3dDef id;
    mat3dIdentity(&id);
    keyframePose(seq->keyframes[k], &obj->mesh, &id);
  }
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    EXPECT_NEAR(1.0f, totalWeight(root, v), 1e-5f) << v;
}

TEST_F(BoneTest, TestDeformationWithZeroJointsLeavesTheMeshAndLoadSaveNothing)
{
  std::vector<vec3dDef> before;
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    before.push_back({obj->mesh.vertices[v].x, obj->mesh.vertices[v].y, obj->mesh.vertices[v].z});
  boneDeform();
  EXPECT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.savedToolId);
  ASSERT_TRUE(modDoc.animKeyframe);
  EXPECT_EQ(boneTreeCount(root), modDoc.animKeyframe->nbJoints);
  for (int v = 0; v < obj->mesh.nbVertices; v++) {
    const vertex3dDef &p = obj->mesh.vertices[v];
    EXPECT_TRUE(near({p.x, p.y, p.z}, before[v])) << v;
  }
  // A posed joint moves the mesh; End puts the rest shape back.
  jointOf(modDoc.animKeyframe, A)->xRot = 30;
  bonePoseMesh(modDoc.animKeyframe);
  animPosOk();
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  for (int v = 0; v < obj->mesh.nbVertices; v++) {
    const vertex3dDef &p = obj->mesh.vertices[v];
    EXPECT_TRUE(near({p.x, p.y, p.z}, before[v])) << v;
  }
}

TEST_F(BoneTest, KeyframesGetTheirTimesAndPlacesThroughAddPasteEditAndCut)
{
  modDoc.toolId = TOOL_ANIM_SEQUENCES;
  stddlgAnswerNext("walk", "seq");
  animSeqNew();
  ASSERT_EQ(1, obj->sequences.nbSequences);
  sequenceDef *seq = obj->sequences.sequences[0];
  EXPECT_STREQ("walk", seq->name);
  EXPECT_EQ(0, modDoc.animSequenceIndex);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);

  // The first keyframe: time 0, no dialog (a dialog would wait for ever).
  animKeyAdd();
  EXPECT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.savedToolId);
  EXPECT_EQ(-1, modDoc.animKeyframeIndex);
  animPosOk();
  ASSERT_EQ(1, seq->nbKeyframes);
  EXPECT_EQ(0, seq->keyframes[0]->time);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);

  // The next ones ask, offering the last time in seconds.
  auto add = [&](const char *offered, const char *answer, float xRot) {
    animKeyAdd();
    jointOf(modDoc.animKeyframe, A)->xRot = xRot;
    stddlgAnswerNext(answer, offered);
    animPosOk();
    EXPECT_EQ(0, uikitIdleStepsLeft());
  };
  add("0", "1", 10);
  add("1", "2.5", 20);
  ASSERT_EQ(3, seq->nbKeyframes);
  EXPECT_EQ(1000, seq->keyframes[1]->time);
  EXPECT_EQ(2500, seq->keyframes[2]->time);
  EXPECT_EQ(2500, seq->duration);

  // Keyframe 0 pasted at 1 s goes after the keyframe already there.
  modDoc.animKeyframeIndex = 0;
  animKeyCopy();
  stddlgAnswerNext("1", "2.5");
  animKeyPaste();
  ASSERT_EQ(4, seq->nbKeyframes);
  EXPECT_EQ(1000, seq->keyframes[2]->time);
  EXPECT_EQ(0.0f, jointOf(seq->keyframes[2], A)->xRot);
  EXPECT_EQ(10.0f, jointOf(seq->keyframes[1], A)->xRot);

  // Editing keyframe 2 keeps its time and place.
  modDoc.animKeyframeIndex = 2;
  animKeyEdit();
  EXPECT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  jointOf(modDoc.animKeyframe, A)->xRot = -7;
  animPosOk();
  ASSERT_EQ(4, seq->nbKeyframes);
  EXPECT_EQ(1000, seq->keyframes[2]->time);
  EXPECT_EQ(-7.0f, jointOf(seq->keyframes[2], A)->xRot);
  EXPECT_EQ(10.0f, jointOf(seq->keyframes[1], A)->xRot);

  // Cut keeps what it cut: keyframe 1 leaves and comes back by Paste.
  modDoc.animKeyframeIndex = 1;
  animKeyCut();
  ASSERT_EQ(3, seq->nbKeyframes);
  ASSERT_TRUE(modDoc.animKeyClipboard);
  EXPECT_EQ(10.0f, jointOf(modDoc.animKeyClipboard, A)->xRot);
  stddlgAnswerNext("3", "2.5");
  animKeyPaste();
  ASSERT_EQ(4, seq->nbKeyframes);
  EXPECT_EQ(3000, seq->keyframes[3]->time);
  EXPECT_EQ(10.0f, jointOf(seq->keyframes[3], A)->xRot);
  // A time that is no finite number is 0 ms, as text that is no number is.
  stddlgAnswerNext("inf", "3");
  animKeyPaste();
  ASSERT_EQ(5, seq->nbKeyframes);
  EXPECT_EQ(0, seq->keyframes[1]->time);
  EXPECT_EQ(10.0f, jointOf(seq->keyframes[1], A)->xRot);

  // Delete empties the clipboard; an index past the end deletes nothing.
  modDoc.animKeyframeIndex = 9;
  animKeyDel();
  EXPECT_EQ(5, seq->nbKeyframes);
  EXPECT_FALSE(modDoc.animKeyClipboard);
  animKeyOk();
  EXPECT_EQ(TOOL_ANIM_SEQUENCES, modDoc.toolId);
  animSeqOk();
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
}

// The copied keyframe names bones by pointer: a paste keeps to the bones
// of the skeleton being edited, whatever happened since the copy.
TEST_F(BoneTest, PastedKeyframesPoseOnlyBonesOfTheEditedSkeleton)
{
  sequenceDef *seq = sequenceNew("walk");
  keyframeDef *key = keyframeNew(root);
  jointOf(key, C)->xRot = 12;
  sequenceAddKeyframe(seq, key);
  sequenceListAdd(&obj->sequences, seq);
  modDoc.animSequenceIndex = 0;
  modDoc.animKeyframeIndex = 0;
  animKeyCopy();
  ASSERT_TRUE(modDoc.animKeyClipboard);

  // B removed after the copy: the pasted keyframe holds a joint for every
  // bone left and none for B, and posing with it touches no freed bone.
  select({B});
  boneDel();
  stddlgAnswerNext("1", "0");
  animKeyPaste();
  ASSERT_EQ(2, seq->nbKeyframes);
  keyframeDef *pasted = seq->keyframes[1];
  EXPECT_EQ(1000, pasted->time);
  EXPECT_EQ(boneTreeCount(root), pasted->nbJoints);
  for (int j = 0; j < pasted->nbJoints; j++)
    EXPECT_LE(0, boneTreeIndexOf(root, pasted->joints[j]->bone)) << j;
  ASSERT_TRUE(jointOf(pasted, C));
  EXPECT_EQ(12.0f, jointOf(pasted, C)->xRot);
  bonePoseMesh(pasted);

  // A keyframe copied from another object's skeleton is not pasted here.
  modObjDef *other = modObjNew(&modDoc, 0, "other", meshkitTetra());
  other->skeleton = boneNewRoot(&other->mesh);
  keyframeFree(modDoc.animKeyClipboard);
  modDoc.animKeyClipboard = keyframeNew(other->skeleton);
  animKeyPaste();
  EXPECT_EQ(2, seq->nbKeyframes);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
}

// The pose keyframe and the copied keyframe name bones by pointer: when
// their object is replaced (an undo's copy) they name the copy's bones at
// the same places; when the copy's tree is shaped otherwise, or the object
// leaves the scene, they go.
TEST_F(BoneTest, PoseAndCopiedKeyframesFollowTheirObjectReplacedOrGone)
{
  const int atC = boneTreeIndexOf(root, C);
  auto keyframes = [&](boneDef *tree) {
    modDocFreeAnimKeyframes(&modDoc);
    modDoc.animKeyframe = keyframeNew(tree);
    modDoc.animKeyClipboard = keyframeNew(tree);
    jointOf(modDoc.animKeyframe, boneTreeNth(tree, atC))->xRot = 7;
    jointOf(modDoc.animKeyClipboard, boneTreeNth(tree, atC))->yRot = 3;
  };
  auto replace = [](modObjDef *old, modObjDef *now) {
    listDef *node = modDoc.objects;
    while (node && node->item != old)
      node = node->next;
    ASSERT_TRUE(node);
    node->item = now;
    modDocObjectReplaced(&modDoc, old, now);
    modObjFree(old);
  };
  keyframes(root);
  modObjDef *same = modObjDup(obj);
  ASSERT_TRUE(same && same->skeleton);
  replace(obj, same);
  obj = NULL;
  EXPECT_EQ(same, modDoc.animObject);
  for (keyframeDef *key : {modDoc.animKeyframe, modDoc.animKeyClipboard}) {
    ASSERT_TRUE(key);
    EXPECT_EQ(same->skeleton, key->root);
    EXPECT_EQ(boneTreeCount(same->skeleton), key->nbJoints);
    for (int j = 0; j < key->nbJoints; j++)
      EXPECT_EQ(j, boneTreeIndexOf(same->skeleton, key->joints[j]->bone)) << j;
  }
  boneDef *copyC = boneTreeNth(same->skeleton, atC);
  EXPECT_EQ(7.0f, jointOf(modDoc.animKeyframe, copyC)->xRot);
  EXPECT_EQ(3.0f, jointOf(modDoc.animKeyClipboard, copyC)->yRot);
  bonePoseMesh(modDoc.animKeyframe);

  // An older copy with a bone less in the object's place: both go.
  modObjDef *older = modObjDup(same);
  point3dDef s = {}, e = {};
  e.y = 5;
  ASSERT_TRUE(boneNewChild(copyC, &s, &e, "D"));
  keyframes(same->skeleton);
  replace(same, older);
  EXPECT_EQ(nullptr, modDoc.animKeyframe);
  EXPECT_EQ(nullptr, modDoc.animKeyClipboard);

  // The object leaving the scene takes both with it.
  keyframes(older->skeleton);
  ASSERT_EQ(1, modDocRemoveObject(&modDoc, older));
  EXPECT_EQ(nullptr, modDoc.animObject);
  EXPECT_EQ(nullptr, modDoc.animKeyframe);
  EXPECT_EQ(nullptr, modDoc.animKeyClipboard);
}

// ---- playback ----

class PlayTest : public BoneTest {
 public:
  sequenceDef *seq = NULL;
  void SetUp() override
  {
    BoneTest::SetUp();
    seq = sequenceNew("walk");
    sequenceListAdd(&obj->sequences, seq);
    modDoc.animSequenceIndex = 0;
    modDoc.toolId = TOOL_ANIM_KEYFRAMES;
  }
  void TearDown() override
  {
    harnessSetIdle({});
    BoneTest::TearDown();
  }
  int window() { return win; }
  void key(int time, float xRot)
  {
    keyframeDef *k = keyframeNew(root);
    k->time = time;
    jointOf(k, A)->xRot = xRot;
    sequenceAddKeyframe(seq, k);
  }
};

TEST_F(PlayTest, PlaybackShowsTheKeyframesAndTheirBlendOnTheVirtualClock)
{
  key(0, 0);
  key(1000, 20);
  struct frameCase {
    int at;                // ms since the start
    const char *info;
    float xRot;            // of A after the frame
  };
  static const frameCase frames[] = {
      {0, "t=0\n  key = 0", 0},
      {9, "t=0.009\n  key = 0", 0},
      {250, "t=0.25\n  key 1 = 1\n  key 2 = 0\n p = 0.75", 5},
      {500, "t=0.5\n  key 1 = 1\n  key 2 = 0\n p = 0.5", 10},
      {990, "t=0.99\n  key 1 = 1\n  key 2 = 0\n p = 0.01", 19.8f},
      {991, "t=0.991\n  key = 1", 20},
      {999, "t=0.999\n  key = 1", 20},
      {1004, "t=0.004\n  key = 0", 0},
      {1750, "t=0.75\n  key 1 = 1\n  key 2 = 0\n p = 0.25", 15},
  };
  static size_t next;
  static int t0, redrawn;
  static PlayTest *self;
  next = 0;
  self = this;
  // Each turn of the loop waits once: the frame it showed is checked (every
  // view redrawn through the shell, not only the first), then the clock
  // moves to the next case; Escape after the last.
  harnessSetIdle([] {
    if (stddlgAsking()) {
      t0 = harnessNow();
      redrawn = refreshes;
      stddlgClickButton("Ok");
      return 1;
    }
    if (next < sizeof frames / sizeof *frames) {
      EXPECT_EQ(frames[next].info, info) << frames[next].at;
      EXPECT_EQ(redrawn + 1, refreshes) << frames[next].at;
      redrawn = refreshes;
      EXPECT_NEAR(frames[next].xRot, self->A->xRot, 1e-4f) << frames[next].at;
      if (++next < sizeof frames / sizeof *frames)
        harnessAdvance(frames[next].at - (harnessNow() - t0));
      else
        harnessKeyDown(self->window(), ZVK_ESCAPE);
      return 1;
    }
    return 0;
  });
  animKeyPlay();
  harnessKeyUp(win, ZVK_ESCAPE);
  harnessDrain();
  EXPECT_EQ(sizeof frames / sizeof *frames, next);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  EXPECT_EQ(1000, seq->duration);
}

TEST_F(PlayTest, PlaybackEndsOnStopOrWhenItsObjectGoesAndNeverDividesByZero)
{
  // No keyframes, then one at 0: nothing to play over, back at once.
  animKeyPlay();
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  key(0, 12);
  animKeyPlay();
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  EXPECT_EQ(12.0f, A->xRot);
  // Without a current sequence as well.
  modDoc.animSequenceIndex = 3;
  animKeyPlay();
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  modDoc.animSequenceIndex = 0;

  // "Stop playing" at the first wait, then the played object removed at
  // the third: each ends the playback.
  key(1000, 20);
  struct stopCase {
    int turn;
    void (*act)();
  };
  static const stopCase stops[] = {
      {0, [] { animPlayOk(); }},
      {2, [] { modDocRemoveObject(&modDoc, modDoc.animObject); }},
  };
  static int turns;
  static const stopCase *now;
  for (const stopCase &c : stops) {
    turns = 0;
    now = &c;
    harnessSetIdle([] {
      if (stddlgAsking()) {
        stddlgClickButton("Ok");
        return 1;
      }
      // Counted from the first frame shown; each wait is a millisecond.
      harnessAdvance(1);
      if (!info.empty() && turns++ == now->turn)
        now->act();
      return 1;
    });
    info.clear();
    animKeyPlay();
    EXPECT_EQ(c.turn + 1, turns);
    EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  }
  EXPECT_FALSE(modDoc.animObject);
  obj = NULL;
}

}  // namespace
