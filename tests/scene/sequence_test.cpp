// Keyframes and sequences: ordering, sync, posing, interpolation, bone
// removal and the chunk family.
#include <math.h>
#include <string.h>

#include "meshkit.h"
#include "scenekit.h"
#include "sequence.h"
#include "skeleton.h"

namespace {

// Builds a three-bone rig on a cube and drives keyframes through it: adding them to sequences,
// posing the mesh, blending two keyframes, following changes to the bone tree, and writing and
// reading chunks. A keyframe holds one joint per bone and points at the bones directly, while its
// stored form names them by number, so the tree has to be numbered before anything is written or
// read back. Posing writes the mesh's vertices and the tests compare them with the saved rest
// positions. The tests release sequences and keyframes themselves, then the rig with freeRig.
class SequenceTest : public SceneTest {};

// The cube with rest positions filled, a root and a rotation bone "arm"
// from (0, 0, 0) to (1, 0, 0) with the root's y axis as its x axis, and a
// translation bone "slide" along (0, 0, 1).  Vertex 1 belongs to the arm,
// vertex 2 to the slide.
struct rigDef {
  obj3dDef *mesh;
  boneDef *root, *arm, *slide;
};

rigDef rig()
{
  rigDef r;
  r.mesh = meshkitCube();
  // Room for the rest positions has to exist before the loop below copies the vertices into it;
  // the pose tests compare against this copy.
  obj3dReserveSaved(r.mesh);
  for (int i = 0; i < r.mesh->nbVertices; i++)
    r.mesh->saved[i] = r.mesh->vertices[i];
  r.root = boneNewRoot(r.mesh);
  point3dDef o = scenekitPoint(0, 0, 0), x = scenekitPoint(1, 0, 0), z = scenekitPoint(0, 0, 1);
  r.arm = boneNewChild(r.root, &o, &x, "arm");
  r.arm->jointKind = BONE_JOINT_ROTATION;
  r.slide = boneNewChild(r.root, &o, &z, "slide");
  r.slide->jointKind = BONE_JOINT_TRANSLATION;
  // Move vertices 1 and 2 from the root to their bones.
  r.root->weights[1] = r.root->weights[2] = 0;
  // The root keeps its entries for vertices 1 and 2 at weight 0, so after these two calls only the
  // new bone moves each of them. Without the zeroing, root and bone would both pull on the vertex.
  boneAddVertex(r.arm, 1);
  boneAddVertex(r.slide, 2);
  // Gives root, arm and slide the ids 0, 1 and 2, which the hand-built joint chunks in
  // KeyframeReaderCases rely on.
  boneTreeNumber(r.root);
  return r;
}

void freeRig(rigDef &r)
{
  boneTreeFree(r.root);
  obj3dFree(r.mesh);
}

// Once a keyframe is added to a sequence the tests no longer free it themselves; sequenceFree or
// sequenceListClear ends its life.
keyframeDef *timed(boneDef *root, int time)
{
  keyframeDef *k = keyframeNew(root);
  k->time = time;
  return k;
}

TEST_F(SequenceTest, KeyframesKeepTimeOrderAndAddingOrder)
{
  rigDef r = rig();
  sequenceDef *seq = sequenceNew("s");
  // Two keyframes share time 500 and are added around the one at 0, so comparing pointers shows
  // whether equal times keep the order of adding: 500a, 0, 500b, 250 must become 0, 250, 500a,
  // 500b.
  keyframeDef *k500a = timed(r.root, 500), *k500b = timed(r.root, 500);
  sequenceAddKeyframe(seq, k500a);
  sequenceAddKeyframe(seq, timed(r.root, 0));
  sequenceAddKeyframe(seq, k500b);
  sequenceAddKeyframe(seq, timed(r.root, 250));
  ASSERT_EQ(seq->nbKeyframes, 4);
  EXPECT_EQ(seq->keyframes[0]->time, 0);
  EXPECT_EQ(seq->keyframes[1]->time, 250);
  EXPECT_EQ(seq->keyframes[2], k500a);
  EXPECT_EQ(seq->keyframes[3], k500b);
  // With four keyframes the valid indexes are 0 to 3; -1 and 4 lie just outside and must change
  // nothing.
  sequenceRemoveKeyframe(seq, -1);
  sequenceRemoveKeyframe(seq, 4);
  EXPECT_EQ(seq->nbKeyframes, 4);
  // Index 1 is the keyframe at 250, so k500a moves down from slot 2 to slot 1.
  sequenceRemoveKeyframe(seq, 1);
  EXPECT_EQ(seq->nbKeyframes, 3);
  EXPECT_EQ(seq->keyframes[1], k500a);
  EXPECT_EQ(seq->keyframes[0]->nbJoints, 3);
  EXPECT_EQ(seq->keyframes[0]->joints[1]->bone, r.arm);
  sequenceFree(seq);
  freeRig(r);
}

TEST_F(SequenceTest, PoseRebuildsVerticesFromBones)
{
  rigDef r = rig();
  keyframeDef *k = keyframeNew(r.root);
  mat3dDef id;
  mat3dIdentity(&id);
  // The loop below compares bytes, not values within a tolerance, so a pose without movement must
  // reproduce the rest positions exactly; even -0 in place of 0 would fail.
  keyframePose(k, r.mesh, &id);  // all zero: the rest shape
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(memcmp(&r.mesh->vertices[i], &r.mesh->saved[i], sizeof(vec3dDef)), 0) << i;

  k->joints[1]->zRot = 90;  // the arm turns 90 degrees about its own axis (1, 0, 0)
  k->joints[2]->trans = 2;  // the slide moves 2 along (0, 0, 1)
  k->matrix.m[7] = 5;       // the root moves everything by y + 5
  keyframePose(k, r.mesh, &id);
  const vertex3dDef &v1 = r.mesh->vertices[1], &v2 = r.mesh->vertices[2], &v3 = r.mesh->vertices[3];
  EXPECT_NEAR(v1.x, 1, 1e-5);  // (1, 0, 0) lies on the arm's axis
  EXPECT_NEAR(v1.y, 5, 1e-5);
  EXPECT_NEAR(v2.y, 6, 1e-5);  // (0, 1, 0) slid to (0, 1, 2), then moved
  EXPECT_NEAR(v2.z, 2, 1e-5);
  EXPECT_NEAR(v3.y, 6, 1e-5);  // a root vertex only moves with the root

  // A weight naming a vertex outside the mesh is passed over, and so is a
  // joint that lost its bone or an empty slot.
  r.arm->vertexIndexes[0] = 1000;
  k->joints[2]->bone = NULL;
  // The joint is released by hand because clearing its slot drops the last pointer to it;
  // keyframeFree later has to cope with the empty slot.
  memFree(k->joints[0]);
  k->joints[0] = NULL;
  keyframePose(k, r.mesh, &id);
  // Vertex 1 now has only the root's weight of 0 left, so its weighted sum is 0 and x drops from 1
  // to 0.
  EXPECT_EQ(r.mesh->vertices[1].x, 0);
  keyframeFree(k);
  freeRig(r);
}

TEST_F(SequenceTest, AnglesAreWholeDegreesInRange)
{
  // The fraction is cut toward zero before the wrap: -30.7 becomes -30 and then 330, where
  // rounding down would give 329. For -1e9 the remainder after whole turns is -280, which wraps to
  // 80. NaN counts as 0.
  struct {
    float in;
    int out;
  } cases[] = {{-30.7f, 330}, {725, 5}, {360, 0}, {-90.5f, 270}, {0.99f, 0}, {NAN, 0}, {-1e9f, 80}};
  for (auto &c : cases)
    EXPECT_EQ(boneAngleDegrees(c.in), c.out) << c.in;
  // These values don't fit an int, so only the range 0 to 359 is required, not a particular angle.
  for (float huge : {1e30f, -1e30f, INFINITY}) {
    int d = boneAngleDegrees(huge);
    EXPECT_TRUE(d >= 0 && d < 360) << huge;
  }
}

TEST_F(SequenceTest, InterpolationEndsOnItsKeyframes)
{
  // The factor t is the share of a: t = 1 gives a, t = 0 gives b. At 0.5 the matrix entry 3 is 4 *
  // 0.5 - 2 * 0.5 = 1 and the arm's xRot is (30 + 10) / 2 = 20.
  rigDef r = rig();
  keyframeDef *a = keyframeNew(r.root), *b = keyframeNew(r.root);
  mat3dFromEuler(&a->matrix, 0, 0, 90);
  a->matrix.m[3] = 4;
  b->matrix.m[3] = -2;
  a->joints[1]->xRot = 30;
  b->joints[1]->xRot = 10;
  a->joints[2]->trans = 1;
  b->joints[2]->trans = 3;
  a->joints[0]->xRot = 7;  // the root's kind is 0: a's value stays
  for (float t : {1.0f, 0.0f, 0.5f}) {
    keyframeDef *k = keyframeInterpolate(a, b, t);
    const keyframeDef *want = t == 1 ? a : b;
    if (t != 0.5f) {
      for (int i = 0; i < 12; i++)
        EXPECT_NEAR(k->matrix.m[i], want->matrix.m[i], 1e-5) << "t " << t << " entry " << i;
      EXPECT_EQ(k->joints[1]->xRot, want->joints[1]->xRot);
      EXPECT_EQ(k->joints[2]->trans, want->joints[2]->trans);
    } else {
      EXPECT_FLOAT_EQ(k->matrix.m[3], 1);
      EXPECT_FLOAT_EQ(k->joints[1]->xRot, 20);
      // Halfway: some row lies 45 degrees from both a's and b's.
      int halfway = 0;
      // A 90 degree turn leaves the row along its axis alone, so only some row can show the
      // halfway angle, whose cosine is 0.7071. Averaging entries would turn (1, 0, 0) and (0, 1,
      // 0) into (0.5, 0.5, 0) with squared length 0.5, which the unit length check rejects.
      for (int row = 0; row < 3; row++) {
        const float *km = &k->matrix.m[row * 4], *am = &a->matrix.m[row * 4], *bm = &b->matrix.m[row * 4];
        float da = km[0] * am[0] + km[1] * am[1] + km[2] * am[2];
        float db = km[0] * bm[0] + km[1] * bm[1] + km[2] * bm[2];
        halfway |= fabsf(da - 0.7071f) < 0.01f && fabsf(db - 0.7071f) < 0.01f;
        EXPECT_NEAR(km[0] * km[0] + km[1] * km[1] + km[2] * km[2], 1, 1e-4);
      }
      EXPECT_TRUE(halfway);
    }
    EXPECT_EQ(k->joints[0]->xRot, 7);
    keyframeFree(k);
  }
  // A turn that is no whole number of degrees still comes back exactly at
  // both ends.
  vec3dDef axis = {0.3f, 0.5f, 0.8f};
  vec3dNormalize(&axis);
  mat3dFromAxisAngle(&axis, 37, &b->matrix);
  // The nudge makes the matrix slightly different from a pure rotation. A result rebuilt from an
  // axis and an angle would lose it, so the byte comparison below passes only if the ends are
  // taken over as they are.
  b->matrix.m[0] += 1e-3f;
  for (float t : {1.0f, 0.0f}) {
    keyframeDef *k = keyframeInterpolate(a, b, t);
    EXPECT_EQ(memcmp(&k->matrix, t == 1 ? &a->matrix : &b->matrix, sizeof(mat3dDef)), 0) << t;
    keyframeFree(k);
  }
  // Two equal rotations leave no axis to turn about, so this case must not divide by a zero
  // length. Entries 3, 7 and 11 are the translation and are left out of the check.
  keyframeDef *same = keyframeInterpolate(a, a, 0.3f);  // identical rotation parts
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    EXPECT_EQ(same->matrix.m[i], a->matrix.m[i]);
  keyframeFree(same);
  keyframeFree(a);
  keyframeFree(b);
  freeRig(r);
}

TEST_F(SequenceTest, SyncAddsJointsForNewBonesOnce)
{
  rigDef r = rig();
  sequenceListDef list = {0, NULL};
  sequenceDef *seq = sequenceNew("s");
  sequenceAddKeyframe(seq, keyframeNew(r.root));
  sequenceListAdd(&list, seq);
  point3dDef o = scenekitPoint(0, 0, 0), y = scenekitPoint(0, 1, 0);
  // The bone joins the tree after the keyframe was made, so the keyframe has no joint for it until
  // the sync. In tree order it comes before the slide, yet its joint lands in slot 3: new joints
  // go to the end, and joint order need not match tree order.
  boneDef *late = boneNewChild(r.arm, &o, &y, "late");
  sequenceListSyncBones(&list, r.root);
  keyframeDef *k = seq->keyframes[0];
  ASSERT_EQ(k->nbJoints, 4);
  EXPECT_EQ(k->joints[3]->bone, late);
  EXPECT_EQ(k->joints[3]->zRot, 0);
  sequenceListSyncBones(&list, r.root);
  EXPECT_EQ(k->nbJoints, 4);

  // Removing a bone drops its joints everywhere.
  modObjDef *obj = scenekitObject(meshkitCube(), "o");
  obj->skeleton = r.root;
  // This copies the list's struct, so both lists now share one array of sequences. Only obj's copy
  // is cleared at the end; clearing both would free the sequences twice.
  obj->sequences = list;
  modObjRemoveBone(obj, r.arm);
  EXPECT_EQ(k->nbJoints, 3);
  for (int i = 0; i < k->nbJoints; i++)
    EXPECT_NE(k->joints[i]->bone, r.arm);
  EXPECT_EQ(late->father, r.root);
  mat3dDef id;
  mat3dIdentity(&id);
  keyframePose(k, r.mesh, &id);
  // The object only borrows the tree, which freeRig releases below, so it has to let go of it
  // first.
  obj->skeleton = NULL;
  sequenceListClear(&obj->sequences);
  freeRig(r);
}

// The 12 bytes are the chunk header, an 8-character tag and a 4-byte length; the rest must match
// the size function.
std::string writeList(const sequenceListDef *l)
{
  std::string bytes = scenekitWrite([&](FILE *f) { return sequenceListChunkWrite(f, l); });
  EXPECT_EQ(bytes.size(), 12u + sequenceListChunkSize(l));
  return bytes;
}

TEST_F(SequenceTest, ChunksRoundTripByteIdentical)
{
  rigDef r = rig();
  sequenceListDef list = {0, NULL};
  for (const char *name : {"walk", "run"}) {
    sequenceDef *seq = sequenceNew(name);
    seq->duration = 1500;
    for (int t : {0, 700, 1500}) {
      keyframeDef *k = timed(r.root, t);
      k->joints[1]->zRot = t / 10.0f;
      k->matrix.m[11] = t;
      sequenceAddKeyframe(seq, k);
    }
    sequenceListAdd(&list, seq);
  }
  std::string once = writeList(&list);
  // Left unset on purpose of the call below: the reader has to fill in both the count and the
  // array. It is given the root so that stored joint ids can be turned back into bones.
  sequenceListDef back;
  ASSERT_TRUE(scenekitRead(once, [&](FILE *f, chunkHeaderDef *h) { return sequenceListChunkRead(f, h, &back, r.root); }));
  ASSERT_EQ(back.nbSequences, 2);
  EXPECT_STREQ(back.sequences[1]->name, "run");
  keyframeDef *k = back.sequences[0]->keyframes[1];
  EXPECT_EQ(k->time, 700);
  EXPECT_EQ(k->root, r.root);
  EXPECT_EQ(k->joints[1]->bone, r.arm);
  EXPECT_EQ(k->joints[1]->zRot, 70);
  EXPECT_EQ(writeList(&back), once);
  sequenceListClear(&back);
  sequenceListClear(&list);

  sequenceListDef empty = {0, NULL};
  // An empty list is the 12-byte header followed by a 4-byte count.
  EXPECT_EQ(writeList(&empty).size(), 16u);
  freeRig(r);
}

std::string joint(int id, float z)
{
  // The float's bit pattern is copied into an integer so that it can be stored big-endian; 9.0f
  // becomes 0x41100000.
  uint32_t u;
  memcpy(&u, &z, 4);
  return testChunk("joint3d ", testBe32(id) + testBe32(0) + testBe32(0) + testBe32(0) + testBe32(u));
}

TEST_F(SequenceTest, KeyframeReaderCases)
{
  rigDef r = rig();  // three bones
  std::string m43 = testChunk("matrix43", std::string(48, '\0'));
  // An unknown id keeps its joint, with no bone. Joints beyond the number of bones are passed
  // over, so four in a tree of three leave three. A joint cut off after its id, or a missing time,
  // fails the read.
  struct {
    const char *name;
    std::string payload;
    int ok, joints;
  } cases[] = {
    {"matrix after the joints", testBe32(5) + joint(2, 9) + m43, 1, 1},
    {"joint of an unknown bone", testBe32(5) + joint(77, 9), 1, 1},
    {"more joints than bones", testBe32(5) + joint(0, 1) + joint(1, 1) + joint(2, 1) + joint(2, 2), 1, 3},
    {"short joint", testBe32(5) + testChunk("joint3d ", testBe32(1)), 0, 0},
    {"no time", "", 0, 0},
  };
  for (auto &c : cases) {
    // The count is checked even after a failed read, so the reader must set it on failure too. As
    // the keyframe is a local, its joints and their array are released piece by piece below.
    keyframeDef k;
    int ok = scenekitRead(testChunk("keyframe", c.payload),
                          [&](FILE *f, chunkHeaderDef *h) { return keyframeChunkRead(f, h, &k, r.root); });
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(k.nbJoints, c.joints) << c.name;
    if (!strcmp(c.name, "matrix after the joints")) {
      EXPECT_EQ(k.joints[0]->bone, r.slide);
      EXPECT_EQ(k.matrix.m[0], 0);  // the zero matrix came after
    }
    if (!strcmp(c.name, "joint of an unknown bone")) {
      EXPECT_EQ(k.joints[0]->bone, nullptr);
    }
    for (int i = 0; i < k.nbJoints; i++)
      memFree(k.joints[i]);
    if (k.joints)
      memFree(k.joints);
  }
  // A sequence announcing more keyframes than it holds keeps those it holds.
  std::string key = testChunk("keyframe", testBe32(3) + joint(1, 1));
  // The payload states duration 9 and 1000 keyframes but carries two, so the count must end at 2.
  sequenceDef s;
  ASSERT_TRUE(scenekitRead(testChunk("sequence", testBe32(9) + testBe32(1000) + key + key),
                           [&](FILE *f, chunkHeaderDef *h) { return sequenceChunkRead(f, h, &s, r.root); }));
  EXPECT_EQ(s.nbKeyframes, 2);
  EXPECT_EQ(s.duration, 9);
  for (int i = 0; i < s.nbKeyframes; i++)
    keyframeFree(s.keyframes[i]);
  memFree(s.keyframes);
  freeRig(r);
}

}  // namespace
