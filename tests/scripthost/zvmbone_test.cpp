// Bone, joint, keyframe and sequence builtins, run from a loaded script over
// a scene object with a skeleton of two bones and one sequence.
#include <gtest/gtest.h>

#include "csg3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "sequence.h"
#include "skeleton.h"
#include "zvmkit.h"

namespace {

// Each function wraps a few builtins so that a test can call them by name. pairCount returns -1 if
// indexes and weights differ in number. family packs its findings into decimal digits: 1 for a
// root without father, 10 for the leaf's father being the root, 100 for each son of the root, and
// 1000 for the leaf having an iterator that is empty but not null.
const char boneSource[] = R"(
funcdef void setTime(zvmKeyframe k, float t) { zvmKeyframeSetTime(k, t); }
funcdef float getTime(zvmKeyframe k) { return zvmKeyframeGetTime(k); }
funcdef int pairCount(zvmBone b)
{
  vardef intIterator v;
  vardef floatIterator w;
  vardef int n;
  v = zvmBoneGetVertexIndexes(b);
  w = zvmBoneGetWeights(b);
  n = intIteratorGetNumElems(v);
  if (floatIteratorGetNumElems(w) != n) n = -1;
  intIteratorFree(v);
  floatIteratorFree(w);
  return n;
}
funcdef int indexAt(zvmBone b, int i) { return intIteratorNthElem(zvmBoneGetVertexIndexes(b), i); }
funcdef float weightAt(zvmBone b, int i) { return floatIteratorNthElem(zvmBoneGetWeights(b), i); }
funcdef int family(zvmObject o)
{
  vardef zvmBone root, leaf;
  vardef zvmBoneIterator sons;
  vardef int r;
  root = zvmObjectGetRootBone(o);
  r = 0;
  if (zvmBoneGetFather(root) == NULL) r += 1;
  sons = zvmBoneGetSons(root);
  leaf = zvmBoneIteratorNthElem(sons, 0);
  if (zvmBoneGetFather(leaf) == root) r += 10;
  r += 100 * zvmBoneIteratorGetNumElems(sons);
  zvmBoneIteratorFree(sons);
  sons = zvmBoneGetSons(leaf);
  if (sons != NULL) r += 1000 * (1 + zvmBoneIteratorGetNumElems(sons));
  zvmBoneIteratorFree(sons);
  return r;
}
funcdef void names(zvmBone b)
{
  zvmBoneSetName(b, "");
  zvmBoneSetMinXRot(b, 50.0);
  zvmBoneSetMaxXRot(b, 10.0);
}
funcdef int keyJoints(zvmObject o)
{
  vardef zvmSequence s;
  vardef zvmKeyframe k;
  vardef zvmJoint j;
  s = zvmSequenceIteratorNthElem(zvmObjectGetSequences(o), 0);
  k = zvmKeyframeIteratorNthElem(zvmSequenceGetKeyframes(s), 1);
  j = zvmJointIteratorNthElem(zvmKeyframeGetJoints(k), 1);
  zvmJointSetXRot(j, 30.0);
  if (zvmJointGetBone(j) != zvmBoneIteratorNthElem(zvmBoneGetSons(zvmObjectGetRootBone(o)), 0)) return -1;
  return zvmJointIteratorGetNumElems(zvmKeyframeGetJoints(k));
}
funcdef string boneName(zvmBone b) { return zvmBoneGetName(b); }
)";

// Builds the scene natively and keeps the pointers, so that a test can change something through
// the script and check the record itself.
class zvmBoneTest : public zvmSceneTest {
 protected:
  modObjDef *obj = NULL;
  boneDef *root = NULL, *leaf = NULL;
  sequenceDef *seq = NULL;
  keyframeDef *keys[2] = {};
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    obj = modObjNew(&modDoc, CSG3D_BOX, "cube", meshkitCube());
    ASSERT_TRUE(obj);
    root = obj->skeleton = boneNewRoot(&obj->mesh);
    point3dDef start = {}, end = {};
    end.y = 1;
    // The leaf has to exist before the keyframes are made: the tests expect two joints in a
    // keyframe, with the leaf's at index 1.
    leaf = boneNewChild(root, &start, &end, "leaf");
    ASSERT_TRUE(leaf);
    seq = sequenceNew("walk");
    seq->duration = 1000;
    for (int i = 0; i < 2; i++) {
      keys[i] = keyframeNew(root);
      // The keyframes lie at 0 and 500 within a sequence of 1000.
      keys[i]->time = 500 * i;
      sequenceAddKeyframe(seq, keys[i]);
    }
    sequenceListAdd(&obj->sequences, seq);
    load(boneSource);
  }
};

TEST_F(zvmBoneTest, KeyframeTimesAreWholeMilliseconds)
{
  int32_t k = word(keys[0], ZVM_KIND_KEYFRAME);
  // The script works in seconds and the record in whole milliseconds, so 1.2345 is stored as 1234
  // and read back as 1.234. The negative time below is ignored and leaves 1234 in place.
  call("setTime", {k, fw(1.2345f)});
  EXPECT_EQ(1234, keys[0]->time);
  EXPECT_FLOAT_EQ(1.234f, callFloat("getTime", {k}));
  call("setTime", {k, fw(-1.0f)});
  EXPECT_EQ(1234, keys[0]->time);
  // Neither sorted again nor re-timed.
  EXPECT_EQ(keys[0], seq->keyframes[0]);
  EXPECT_EQ(1000, seq->duration);
  // The 2 is the joint count; a joint that belongs to another bone than the leaf would give -1.
  EXPECT_EQ(2, call("keyJoints", {word(obj, ZVM_KIND_OBJECT)}));
  EXPECT_EQ(30.0f, keys[1]->joints[1]->xRot);
  EXPECT_EQ("", takeError());
}

TEST_F(zvmBoneTest, TreeWeightsNamesAndLimits)
{
  int32_t r = word(root, ZVM_KIND_BONE);
  ASSERT_EQ(root->nbVertices, call("pairCount", {r}));
  // Guards the loop below, which would pass without checking anything if the bone had no vertices.
  ASSERT_GT(root->nbVertices, 2);
  for (int i = 0; i < root->nbVertices; i++) {
    EXPECT_EQ(root->vertexIndexes[i], call("indexAt", {r, i}));
    EXPECT_EQ(root->weights[i], callFloat("weightAt", {r, i}));
  }
  // The root has no father; the leaf is its one son and has none.
  EXPECT_EQ(1 + 10 + 100 + 1000, call("family", {word(obj, ZVM_KIND_OBJECT)}));
  int32_t l = word(leaf, ZVM_KIND_BONE);
  // The empty name is refused and "leaf" stays, while a minimum of 50 above a maximum of 10 is
  // stored as given, neither swapped nor clamped.
  call("names", {l});
  EXPECT_STREQ("leaf", leaf->name);
  EXPECT_EQ(50.0f, leaf->minXRot);
  EXPECT_EQ(10.0f, leaf->maxXRot);
  errors().clear();  // the iterators the one-line helpers leave are the script's
  // The object goes with its skeleton: the bone's handle is stale.
  modDocRemoveObject(&modDoc, obj);
  call("boneName", {l});
  // Finding the text at position 0 means that the error begins with it; an empty error would not
  // match.
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

}  // namespace
