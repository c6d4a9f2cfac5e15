// Animation nodes, tracks, curves and keys: sorted keys, spans at every
// level, copies and release, the owners' fixed channels.
#include <string.h>

#include <string>
#include <vector>

#include "animkit.h"
#include "zvmem.h"

namespace {

// Builds small animation trees by hand (node, tracks, curves, keys), changes them through the
// library's add, remove and copy calls, and checks the key order, the back pointers and the
// first/last times at each level. A span of -1/-1 stands for "no keys". Spans are read right after
// a key is added or removed, without an explicit refresh. The fixture installs the library around
// each test. Free-standing trees are freed by the test that made them, while nodes hung on
// document objects are left to the fixture's teardown.
class AnimTrackTest : public AnimTest {};

// Returns the key times in stored order, so comparing the result also checks the sorting. On the
// way it checks that each key points back to this curve.
std::vector<int> timesOf(const animCurveDef *c)
{
  std::vector<int> t;
  for (int i = 0; i < c->keyCount; i++) {
    t.push_back(c->keys[i]->time);
    EXPECT_EQ(c->keys[i]->curve, c);
  }
  return t;
}

// A node with two tracks of two curves each, keys on none.
animNodeDef *twoTrackNode()
{
  // The caller owns the returned node; freeing it releases the tracks and curves attached here.
  animNodeDef *n = animNodeNew("n", 0, 0);
  for (const char *name : {"A", "B"}) {
    animTrackDef *t = animTrackNew(name, 0, 0);
    animTrackAddCurve(t, animCurveNew("x", 180, 0));
    animTrackAddCurve(t, animCurveNew("y", 30, 0));
    animNodeAddTrack(n, t);
  }
  return n;
}

// The expected pair comes first, then the actual pair; what names the level in a failure message.
void expectSpan(int first, int last, int32_t f, int32_t l, const char *what)
{
  EXPECT_EQ(first, f) << what;
  EXPECT_EQ(last, l) << what;
}

TEST_F(AnimTrackTest, KeysStaySortedAndSpansFollowAtEveryLevel)
{
  animNodeDef *n = twoTrackNode();
  // The two curves sit in different tracks, so the node's span has to combine both tracks.
  animCurveDef *ax = n->tracks[0]->curves[0], *by = n->tracks[1]->curves[1];

  // An empty curve takes one key: its time on both ends, up to the node.
  animCurveKeyDef *k40 = animCurveKeyNew(40, 1, 2, 3, 4, 5);
  animCurveAddKey(ax, k40);
  EXPECT_EQ(timesOf(ax), std::vector<int>({40}));
  expectSpan(40, 40, ax->firstTime, ax->lastTime, "curve");
  expectSpan(40, 40, n->tracks[0]->firstTime, n->tracks[0]->lastTime, "track");
  expectSpan(-1, -1, n->tracks[1]->firstTime, n->tracks[1]->lastTime, "track without keys");
  expectSpan(40, 40, n->firstTime, n->lastTime, "node");

  // Any order comes out sorted; an equal time changes nothing.
  std::vector<animCurveKeyDef *> keys = {k40};
  // The pointers are kept in insertion order because removal below takes the key itself, not a
  // time.
  for (int t : {10, 90, 25, 60}) {
    keys.push_back(animCurveKeyNew(t, 0, 0, 0, 0, 0));
    animCurveAddKey(ax, keys.back());
  }
  // Time 25 is already taken, so the curve refuses this key: its curve pointer stays null and the
  // test still owns it and must free it.
  animCurveKeyDef *dup = animCurveKeyNew(25, 9, 9, 9, 9, 9);
  animCurveAddKey(ax, dup);
  EXPECT_EQ(timesOf(ax), std::vector<int>({10, 25, 40, 60, 90}));
  EXPECT_EQ(dup->curve, nullptr);
  animCurveKeyFree(dup);
  // Track A covers 10 to 90 and this key puts 100 in track B, so the node spans 10 to 100.
  animCurveAddKey(by, animCurveKeyNew(100, 0, 0, 0, 0, 0));
  expectSpan(10, 100, n->firstTime, n->lastTime, "node over two tracks");

  // Removing the first, a middle and the last key takes exactly that one.
  struct {
    int time;
    std::vector<int> left;
  } removals[] = {{10, {25, 40, 60, 90}}, {40, {25, 60, 90}}, {90, {25, 60}}};
  // The rows build on each other: each expected list assumes the removals of the rows before it.
  for (const auto &r : removals) {
    size_t i = 0;
    while (i < keys.size() && keys[i]->time != r.time)
      i++;
    // A fatal check, since the next line would otherwise index past the end.
    ASSERT_LT(i, keys.size());
    animCurveKeyDef *k = keys[i];
    keys.erase(keys.begin() + (long)i);
    // Removal detaches the key and hands it back without freeing it, so the caller frees it below.
    EXPECT_EQ(animCurveRemoveKey(ax, k), k);
    EXPECT_EQ(timesOf(ax), r.left) << r.time;
    animCurveKeyFree(k);
  }
  expectSpan(25, 60, ax->firstTime, ax->lastTime, "curve after removals");
  // A key not in the curve: null, nothing changes.
  animCurveKeyDef *stranger = animCurveKeyNew(25, 0, 0, 0, 0, 0);
  EXPECT_EQ(animCurveRemoveKey(ax, stranger), nullptr);
  EXPECT_EQ(timesOf(ax), std::vector<int>({25, 60}));
  animCurveKeyFree(stranger);

  // The last key of a curve gone: -1/-1 there, and the parents skip it.
  animCurveKeyDef *last = by->keys[0];
  EXPECT_EQ(animCurveRemoveKey(by, last), last);
  animCurveKeyFree(last);
  EXPECT_EQ(by->keys, nullptr);
  expectSpan(-1, -1, by->firstTime, by->lastTime, "emptied curve");
  expectSpan(-1, -1, n->tracks[1]->firstTime, n->tracks[1]->lastTime, "its track");
  // The emptied track's -1 must not count as a minimum: the node goes from 25..100 to 25..60, not
  // to -1..60.
  expectSpan(25, 60, n->firstTime, n->lastTime, "node skips it");
  animNodeFree(n);
}

TEST_F(AnimTrackTest, CurveOutsideATrackOrTrackOutsideANodeKeepsItsSpan)
{
  animCurveDef *lone = animCurveNew("x", 180, 0);
  // 7 differs from both the empty value -1 and the key's time 3, so an unchanged 7 proves that the
  // span was not recomputed.
  lone->firstTime = lone->lastTime = 7;
  animCurveAddKey(lone, animCurveKeyNew(3, 0, 0, 0, 0, 0));
  expectSpan(7, 7, lone->firstTime, lone->lastTime, "curve without track");
  EXPECT_EQ(animCurveRoot(lone), nullptr);
  animCurveFree(lone);

  animTrackDef *t = animTrackNew("T", 0, 0);
  animCurveDef *c = animCurveNew("x", 180, 0);
  animTrackAddCurve(t, c);
  animCurveAddKey(c, animCurveKeyNew(3, 0, 0, 0, 0, 0));
  // The key is stored, but with no node at the root neither the curve's nor the track's span is
  // updated.
  expectSpan(-1, -1, c->firstTime, c->lastTime, "curve of a track without node");
  expectSpan(-1, -1, t->firstTime, t->lastTime, "track without node");
  EXPECT_EQ(animTrackRoot(t), nullptr);
  animTrackFree(t);
}

TEST_F(AnimTrackTest, RootsFollowParents)
{
  animNodeDef *top = twoTrackNode();
  animNodeDef *child = twoTrackNode();
  animNodeAddChild(top, child);
  EXPECT_EQ(animNodeRoot(child), top);
  EXPECT_EQ(animCurveRoot(child->tracks[1]->curves[0]), top);
  EXPECT_EQ(animNodeRoot(NULL), nullptr);
  // A key below the child widens the top node's span.
  animCurveAddKey(child->tracks[1]->curves[0], animCurveKeyNew(12, 0, 0, 0, 0, 0));
  expectSpan(12, 12, top->firstTime, top->lastTime, "top over its child");
  // The child belongs to top once added, so it is not freed separately.
  animNodeFree(top);
}

// Every field of two trees equal, no record shared.
void expectEqualTrees(const animNodeDef *a, const animNodeDef *b)
{
  ASSERT_NE(a, b);
  EXPECT_EQ(a->colour, b->colour);
  EXPECT_EQ(a->user, b->user);
  EXPECT_EQ(a->firstTime, b->firstTime);
  EXPECT_EQ(a->lastTime, b->lastTime);
  // Counts are checked fatally before each loop, because the loops index both trees with one
  // counter.
  ASSERT_EQ(a->trackCount, b->trackCount);
  for (int i = 0; i < a->trackCount; i++) {
    const animTrackDef *ta = a->tracks[i], *tb = b->tracks[i];
    ASSERT_NE(ta, tb);
    // Back pointers must lead into the copy; one still leading to the source would dangle once the
    // source is freed.
    EXPECT_EQ(tb->node, b);
    EXPECT_EQ(ta->name, tb->name);
    EXPECT_EQ(ta->user, tb->user);
    EXPECT_EQ(ta->firstTime, tb->firstTime);
    ASSERT_EQ(ta->curveCount, tb->curveCount);
    for (int k = 0; k < ta->curveCount; k++) {
      const animCurveDef *ca = ta->curves[k], *cb = tb->curves[k];
      ASSERT_NE(ca, cb);
      EXPECT_EQ(cb->track, tb);
      EXPECT_EQ(ca->name, cb->name);
      EXPECT_EQ(ca->colour, cb->colour);
      EXPECT_EQ(ca->lastTime, cb->lastTime);
      ASSERT_EQ(ca->keyCount, cb->keyCount);
      for (int j = 0; j < ca->keyCount; j++) {
        const animCurveKeyDef *ka = ca->keys[j], *kb = cb->keys[j];
        ASSERT_NE(ka, kb);
        EXPECT_EQ(kb->curve, cb);
        EXPECT_EQ(std::vector<int>({ka->time, ka->a, ka->b, ka->c, ka->d, ka->e}),
                  std::vector<int>({kb->time, kb->a, kb->b, kb->c, kb->d, kb->e}));
      }
    }
  }
  ASSERT_EQ(a->childCount, b->childCount);
  for (int i = 0; i < a->childCount; i++) {
    EXPECT_EQ(b->children[i]->parent, b);
    // Names are compared for children only, as the root of a copy gets a new name from the caller.
    EXPECT_STREQ(a->children[i]->name, b->children[i]->name);
    expectEqualTrees(a->children[i], b->children[i]);
  }
}

TEST_F(AnimTrackTest, CopyIsEqualAndIndependent)
{
  animNodeDef *src = twoTrackNode();
  src->user = 77;
  src->colour = 9;
  animNodeDef *child = animNodeNew("child", 3, 4);
  animNodeAddTrack(child, animTrackNew("C", 0, 0));
  animTrackAddCurve(child->tracks[0], animCurveNew("z", 5, 0));
  animNodeAddChild(src, child);
  // A negative value, 200 and 123456 would show a copy that narrows the fields to a smaller type.
  animCurveAddKey(src->tracks[0]->curves[1], animCurveKeyNew(5, -1, 200, 3, 4, 123456));
  animCurveAddKey(src->tracks[0]->curves[1], animCurveKeyNew(50, 0, 0, 0, 0, 0));
  animCurveAddKey(child->tracks[0]->curves[0], animCurveKeyNew(70, 0, 0, 0, 0, 0));

  animNodeDef *copy = animNodeCopy(src, "copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->name, "copy");
  EXPECT_EQ(copy->parent, nullptr);
  expectEqualTrees(src, copy);
  // Keys added to the copy stay in the copy.
  animCurveAddKey(copy->tracks[1]->curves[0], animCurveKeyNew(200, 0, 0, 0, 0, 0));
  EXPECT_EQ(src->tracks[1]->curves[0]->keyCount, 0);
  // The latest source key is the child's at 70; a curve shared with the copy would have raised
  // this to 200.
  EXPECT_EQ(src->lastTime, 70);
  // The copy goes first, so the reads of the source below would touch freed memory if the two
  // shared records.
  animNodeFree(copy);
  // The source is whole (ASan would see a freed record here).
  EXPECT_EQ(timesOf(src->tracks[0]->curves[1]), std::vector<int>({5, 50}));
  EXPECT_STREQ(src->children[0]->name, "child");
  animNodeFree(src);

  EXPECT_EQ(animNodeCopy(NULL, "x"), nullptr);
  animNodeFree(NULL);
  animTrackFree(NULL);
  animCurveFree(NULL);
  animCurveKeyFree(NULL);
}

TEST_F(AnimTrackTest, OwnersGetTheirFixedChannels)
{
  const struct {
    const char *owner;
    std::vector<std::string> rows;  // track: curves (colour)
  } cases[] = {
      {"object",
       {"Position: x180 y30 z5", "Rotation: x180 y30 z5", "Scale: x180 y30 z5", "Visibilty: %180"}},
      {"light", {"Position: x180 y30 z5", "Color: red180 green30 blue5", "Intensity: i180"}},
      {"camera", {"Position: x180 y30 z5", "PointTo: x180 y30 z5", "Field Of View: degree180"}},
  };
  modObjDef *obj = animkitObject("Box");
  sceneLightDef *light = animkitLight("Lamp");
  cameraDef *cam = animkitCamera("Cam");
  // Nodes, names and cases are matched by index, so all three keep the order object, light,
  // camera.
  animNodeDef *nodes[] = {objectAnimNodeNew(obj), lightAnimNodeNew(light), cameraAnimNodeNew(cam)};
  const char *names[] = {"Box", "Lamp", "Cam"};
  for (int i = 0; i < 3; i++) {
    animNodeDef *n = nodes[i];
    EXPECT_STREQ(n->name, names[i]);
    EXPECT_EQ(n->colour, 0);
    EXPECT_EQ(n->firstTime, -1);
    std::vector<std::string> rows;
    for (int t = 0; t < n->trackCount; t++) {
      std::string row = std::string(n->tracks[t]->name) + ":";
      EXPECT_EQ(n->tracks[t]->colour, 0);
      EXPECT_EQ(n->tracks[t]->lastTime, -1);
      for (int c = 0; c < n->tracks[t]->curveCount; c++) {
        const animCurveDef *cv = n->tracks[t]->curves[c];
        // Each curve appends its name and colour, so Position becomes "Position: x180 y30 z5",
        // matched exactly against the table.
        row += std::string(" ") + cv->name + std::to_string(cv->colour);
        EXPECT_EQ(cv->keyCount, 0);
        EXPECT_EQ(cv->user, 0);
      }
      rows.push_back(row);
    }
    EXPECT_EQ(rows, cases[i].rows) << cases[i].owner;
  }
  // The owners free their nodes through the installed hook.
  obj->animNode = nodes[0];
  light->anim = nodes[1];
  cam->anim = nodes[2];
}

TEST_F(AnimTrackTest, ObjectCopyAndFreeCarryTheNode)
{
  modObjDef *obj = animkitObject("Box");
  obj->animNode = objectAnimNodeNew(obj);
  // Curve 1 of track 2 is the y curve of Scale, so the copy has a key to carry over.
  animCurveAddKey(obj->animNode->tracks[2]->curves[1], animCurveKeyNew(8, 0, 0, 0, 0, 0));
  modObjDef *copy = modObjDup(obj);
  ASSERT_NE(copy->animNode, nullptr);
  EXPECT_STREQ(copy->animNode->name, copy->def.name);
  expectEqualTrees(obj->animNode, copy->animNode);
  // Frees the copy's node as well; the source must still have its key afterwards.
  modObjFree(copy);
  EXPECT_EQ(obj->animNode->tracks[2]->curves[1]->keyCount, 1);
  // A rename frees the owner's string: the node's name is its own.
  memFree(obj->def.name);
  obj->def.name = memStrdup("Renamed");
  EXPECT_STREQ(obj->animNode->name, "Box");
}

}  // namespace
