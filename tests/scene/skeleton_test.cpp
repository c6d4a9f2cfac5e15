// Bone trees: building, removal, weights, transforms, the display mesh and
// the "bone3d  " chunk.
#include <math.h>
#include <string.h>

#include "meshkit.h"
#include "scenekit.h"
#include "skeleton.h"

namespace {

// Builds bone trees over small meshes and checks their axes, their order, the moving of sons and
// weights, the effect of a matrix, the mesh drawn for a bone, and the stored form. The tests start
// from boneNewRoot, which takes on the whole mesh, and hang sons on it with boneNewChild; the
// father's axes decide the son's. Ids come only from numbering the tree, so that step precedes the
// checks on ids and the round trip. Trees made on the heap go to boneTreeFree, while bones read
// into locals are emptied with boneClear.
class SkeletonTest : public SceneTest {};

void expectVec(const vec3dDef &v, float x, float y, float z, const char *what)
{
  EXPECT_NEAR(v.x, x, 1e-5) << what;
  EXPECT_NEAR(v.y, y, 1e-5) << what;
  EXPECT_NEAR(v.z, z, 1e-5) << what;
}

TEST_F(SkeletonTest, RootCoversTheMeshFromTopToBottom)
{
  // A flat grid of 2 by 2 cells has 9 vertices and no height, so the root gets length 0 but still
  // needs a usable downward z axis.
  obj3dDef *flat = meshkitGrid(2, 2);
  boneDef *root = boneNewRoot(flat);
  EXPECT_STREQ(root->name, "root");
  EXPECT_EQ(root->length, 0);
  expectVec(root->xAxis, -1, 0, 0, "x");
  expectVec(root->zAxis, 0, 0, -1, "z");
  EXPECT_EQ(root->nbVertices, 9);
  EXPECT_EQ(root->vertexIndexes[8], 8);
  EXPECT_EQ(root->weights[8], 1.0f);
  EXPECT_EQ(root->maxXRot, 180);
  boneTreeFree(root);
  obj3dFree(flat);

  obj3dDef *box = meshkitBox(0, 0, 0, 2, 4, 6);
  // The root sits in the middle of the box's x and y range at its top, z = 6, and points down, so
  // its length is the height of 6.
  root = boneNewRoot(box);
  expectVec(root->center, 1, 2, 6, "centre");
  EXPECT_EQ(root->length, 6);
  boneTreeFree(root);
  obj3dFree(box);
}

TEST_F(SkeletonTest, ChildTakesItsReferenceAxisByTheSignedDot)
{
  obj3dDef *box = meshkitCube();
  boneDef *root = boneNewRoot(box);  // x axis (-1, 0, 0)
  // The son's direction is compared with the father's x axis (-1, 0, 0), keeping the sign. Dots of
  // 1 and 0.9 switch to the y axis as reference; -1 and 0 stay with the x axis. The square root in
  // the second case keeps the direction at unit length.
  struct {
    const char *name;
    vec3dDef dir;
    int fromY;
  } cases[] = {
    {"along the father's x axis", {-1, 0, 0}, 1},
    {"dot exactly 0.9", {-0.9f, 0, sqrtf(1 - 0.81f)}, 1},
    {"opposite the x axis", {1, 0, 0}, 0},
    {"across", {0, 1, 0}, 0},
  };
  for (auto &c : cases) {
    point3dDef s = scenekitPoint(0, 0, 0), e = scenekitPoint(c.dir.x * 2, c.dir.y * 2, c.dir.z * 2);
    boneDef *b = boneNewChild(root, &s, &e, c.name);
    EXPECT_NEAR(b->length, 2, 1e-5) << c.name;
    EXPECT_NEAR(vec3dDot(&b->xAxis, &b->zAxis), 0, 1e-5) << c.name;
    // The three axes must form a right-handed set, y = z cross x, and this also has to hold when x
    // has shrunk to nothing.
    vec3dDef y;
    vec3dCross(&y, &b->zAxis, &b->xAxis);
    expectVec(b->yAxis, y.x, y.y, y.z, c.name);
    // The reference used shows in x: y reference gives x in the y-z plane.
    // The father's y axis as reference leaves x along y; the father's x
    // axis, parallel to the bone, projects to nothing.
    if (c.fromY) {
      expectVec(b->xAxis, 0, 1, 0, c.name);
    } else if (c.dir.y == 0) {
      // The father's x axis lies wholly along this bone, so removing the part along the bone
      // leaves exactly zero, and there is nothing to normalise.
      EXPECT_EQ(vec3dLength(&b->xAxis), 0) << c.name;
    }
    EXPECT_EQ(b->father, root);
  }
  EXPECT_EQ(root->nbSons, 4);
  point3dDef s = scenekitPoint(1, 1, 1);
  // Start and end coincide, so there is no direction to derive axes from; the call must still
  // return a bone.
  boneDef *zero = boneNewChild(root, &s, &s, "zero");
  EXPECT_EQ(zero->length, 0);
  boneTreeFree(root);
  obj3dFree(box);
}

// root with sons A (son A1) and B.
boneDef *smallTree(obj3dDef *mesh)
{
  // The root takes all the mesh's vertices with weight 1 and the sons start with none. The tree is
  // not numbered here, so callers that need ids call boneTreeNumber first.
  boneDef *root = boneNewRoot(mesh);
  point3dDef o = scenekitPoint(0, 0, 0), x = scenekitPoint(1, 0, 0), y = scenekitPoint(0, 1, 0);
  boneDef *a = boneNewChild(root, &o, &x, "A");
  boneNewChild(a, &x, &y, "A1");
  boneNewChild(root, &o, &y, "B");
  return root;
}

TEST_F(SkeletonTest, NumberingListAndCountFollowPreOrder)
{
  obj3dDef *mesh = meshkitCube();
  boneDef *root = smallTree(mesh);
  boneTreeNumber(root);
  EXPECT_EQ(boneTreeCount(root), 4);
  // The list only refers to the bones: listFree releases its nodes and the tree still owns the
  // items.
  listDef *l = boneTreeList(root);
  const char *names[] = {"root", "A", "A1", "B"};
  int i = 0;
  for (listDef *n = l; n; n = n->next, i++) {
    EXPECT_STREQ(((boneDef *)n->item)->name, names[i]);
    EXPECT_EQ(((boneDef *)n->item)->id, i);
  }
  listFree(&l);
  // The name pointers themselves are compared, which shows that index 2 leads to the very bone A1
  // and not to one with an equal name.
  EXPECT_EQ(boneTreeNth(root, 2)->name, root->sons[0]->sons[0]->name);
  EXPECT_EQ(boneTreeIndexOf(root, root->sons[1]), 3);
  boneTreeFree(root);
  obj3dFree(mesh);
}

TEST_F(SkeletonTest, RemovingABoneMovesItsSonsToItsFather)
{
  obj3dDef *mesh = meshkitCube();
  boneDef *root = boneNewRoot(mesh);
  point3dDef o = scenekitPoint(0, 0, 0), x = scenekitPoint(1, 0, 0);
  boneDef *other = boneNewChild(root, &o, &x, "other");
  boneDef *gone = boneNewChild(root, &o, &x, "gone");
  boneNewChild(root, &o, &x, "last");
  for (const char *n : {"s1", "s2", "s3"})
    boneNewChild(gone, &o, &x, n);
  // The sons go from other, gone, last to other, last, s1, s2, s3: the gap closes first and the
  // orphans follow at the end in their own order, with their father pointer set to the root.
  boneRemove(gone);
  ASSERT_EQ(root->nbSons, 5);
  const char *order[] = {"other", "last", "s1", "s2", "s3"};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(root->sons[i]->name, order[i]);
    EXPECT_EQ(root->sons[i]->father, root);
  }
  // The count stays at 6, the root and its five sons.
  boneRemove(root);  // the root stays
  EXPECT_EQ(boneTreeCount(root), 6);
  (void)other;
  boneTreeFree(root);
  obj3dFree(mesh);
}

TEST_F(SkeletonTest, AttachUnweightedNormalisesAndAdoptsStrays)
{
  obj3dDef *mesh = meshkitCube();  // 8 vertices
  boneDef *root = smallTree(mesh);
  // Take the root's own weights away, then weight some vertices by hand.
  root->nbVertices = 0;
  boneDef *a = root->sons[0], *b = root->sons[1];
  // The weights index is the entry's place in the bone, not the vertex number. Vertex 0 is entry 0
  // of both bones, and vertex 1 becomes entry 1 of a.
  boneAddVertex(a, 0)->weights[0] = 0.2f;
  boneAddVertex(b, 0)->weights[0] = 0.6f;
  boneAddVertex(a, 1)->weights[1] = 0;  // zero weight, nowhere else
  // Vertex 0 has weights 0.2 and 0.6, which sum to 0.8 and are divided by it to give 0.25 and
  // 0.75. Vertex 1 sums to 0, so there is nothing to divide by; its entry is removed and the root
  // adopts it like the vertices without a bone.
  boneAttachUnweighted(mesh, root);
  EXPECT_FLOAT_EQ(a->weights[0], 0.25f);
  EXPECT_FLOAT_EQ(b->weights[0], 0.75f);
  EXPECT_EQ(a->nbVertices, 1);  // the zero entry is gone
  // Vertices 1..7 went to the root with 1.0, in index order.
  ASSERT_EQ(root->nbVertices, 7);
  EXPECT_EQ(root->vertexIndexes[0], 1);
  EXPECT_EQ(root->vertexIndexes[6], 7);
  EXPECT_EQ(root->weights[3], 1.0f);
  boneTreeFree(root);
  obj3dFree(mesh);
}

TEST_F(SkeletonTest, TransformMovesCentresAxesAndLengths)
{
  obj3dDef *mesh = meshkitCube();
  boneDef *root = smallTree(mesh);
  mat3dDef m;
  mat3dIdentity(&m);
  mat3dScale(&m, 2, 2, 2);
  // The matrix doubles and then shifts by 10 in x. Centres take the shift, but axes are directions
  // and must ignore it: B's z axis stays (0, 1, 0) at unit length, and the doubling shows only in
  // its length, from 1 to 2.
  m.m[3] = 10;
  boneTreeTransform(root, &m);
  boneDef *b = root->sons[1];
  expectVec(b->center, 10, 0, 0, "centre");
  EXPECT_NEAR(b->length, 2, 1e-5);
  expectVec(b->zAxis, 0, 1, 0, "z");
  EXPECT_NEAR(vec3dLength(&b->xAxis), 1, 1e-5);
  EXPECT_NEAR(vec3dDot(&b->xAxis, &b->zAxis), 0, 1e-5);
  boneTreeFree(root);
  obj3dFree(mesh);
}

TEST_F(SkeletonTest, BoneMeshHasItsSixPointsAndTwelveEdges)
{
  obj3dDef *mesh = meshkitCube();
  boneDef *root = boneNewRoot(mesh);
  obj3dDef *m = boneMeshNew(root);
  // Six points, eight triangles and twelve edges form a closed octahedron, as 6 - 12 + 8 = 2.
  EXPECT_EQ(m->nbVertices, 6);
  EXPECT_EQ(m->nbFaces, 8);
  EXPECT_EQ(m->nbEdges, 12);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  EXPECT_EQ(m->faces[1].colorIndex, 210);
  EXPECT_EQ(m->faces[4].colorIndex, 180);
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceEdge);
  // The last point is the bone's far end: the cube's root starts at (0.5, 0.5, 1) and runs down by
  // 1.
  expectVec(m->vertices[5], 0.5f, 0.5f, 0, "end");
  obj3dFree(m);
  boneTreeFree(root);
  obj3dFree(mesh);
}

// The mesh's vertex count goes to both the writer and the size function; given different counts,
// the stated length could disagree with the bytes.
std::string writeBone(const boneDef *b, int nbVertices)
{
  std::string bytes = scenekitWrite([&](FILE *f) { return boneChunkWrite(f, b, nbVertices); });
  EXPECT_EQ(bytes.size(), 12u + boneChunkSize(b, nbVertices));
  return bytes;
}

TEST_F(SkeletonTest, ChunkRoundTripsByteIdentical)
{
  obj3dDef *mesh = meshkitCube();
  boneDef *root = smallTree(mesh);
  root->sons[0]->jointKind = BONE_JOINT_ROTATION;
  root->sons[0]->minYRot = -45;
  root->sons[0]->xRot = 30;
  boneAddVertex(root->sons[1], 3)->weights[0] = 0.5f;
  boneTreeNumber(root);
  std::string once = writeBone(root, mesh->nbVertices);
  // The reader fills a local bone, so boneClear releases its sons and arrays but not the bone
  // itself.
  boneDef back;
  ASSERT_TRUE(scenekitRead(once, [&](FILE *f, chunkHeaderDef *h) { return boneChunkRead(f, h, &back); }));
  EXPECT_EQ(boneTreeCount(&back), 4);
  EXPECT_STREQ(back.sons[0]->sons[0]->name, "A1");
  EXPECT_EQ(back.sons[0]->sons[0]->father, back.sons[0]);
  EXPECT_EQ(back.sons[0]->jointKind, BONE_JOINT_ROTATION);
  EXPECT_EQ(back.sons[0]->minYRot, -45);
  EXPECT_EQ(back.sons[0]->xRot, 0);  // joint values are not stored
  EXPECT_EQ(back.sons[0]->matrix.m[0], 1);
  EXPECT_EQ(back.sons[1]->id, 3);
  EXPECT_EQ(back.sons[1]->weights[0], 0.5f);
  // The bytes agree although xRot went from 30 to 0 on the way, which confirms that joint values
  // don't reach the chunk.
  EXPECT_EQ(writeBone(&back, mesh->nbVertices), once);
  boneClear(&back);
  boneTreeFree(root);
  obj3dFree(mesh);
}

// The son count is the fourth word and is given separately from the sub-chunks, so that a case can
// state a number that its content doesn't match.
std::string bonePayload(int nbSons, const std::string &subs)
{
  return testBe32(1) + testBe32(0) + testBe32(1) + testBe32(nbSons) + subs;
}

TEST_F(SkeletonTest, ChunkReaderCases)
{
  std::string name = testChunk("string  ", std::string("b\0", 2));
  // One entry: vertex 7 with the bits of 1.0f as its weight.
  std::string pts1 = testChunk("bonepts ", testBe32(1) + testBe32(7) + testBe32(0x3f800000));
  // A son count is an upper limit: fewer sons are accepted, extra ones are passed over, and a huge
  // count must not lead to a huge allocation. A negative count fails, as does a point count of
  // 1000 backed by a single word. One broken son fails the whole bone and leaves it with no sons.
  struct {
    const char *name;
    std::string payload;
    int ok, sons, points;
  } cases[] = {
    {"unknown tag between length and points",
     bonePayload(0, name + testChunk("bonelen ", testBe32(0x40000000)) + testChunk("whatever", "xyz") + pts1), 1, 0, 1},
    {"fewer sons than stated", bonePayload(3, name + testChunk("bone3d  ", bonePayload(0, ""))), 1, 1, 0},
    {"more sons than stated",
     bonePayload(1, testChunk("bone3d  ", bonePayload(0, "")) + testChunk("bone3d  ", bonePayload(0, ""))), 1, 1, 0},
    {"huge son count", bonePayload(0x7fffffff, testChunk("bone3d  ", bonePayload(0, ""))), 1, 1, 0},
    {"negative son count", bonePayload(-1, ""), 0, 0, 0},
    {"point count past its payload", bonePayload(0, testChunk("bonepts ", testBe32(1000) + testBe32(1))), 0, 0, 0},
    {"negative point count", bonePayload(0, testChunk("bonepts ", testBe32(0xffffffff))), 0, 0, 0},
    {"short fixed part", testBe32(1), 0, 0, 0},
    {"short limits", bonePayload(0, testChunk("boneparm", testBe32(0))), 0, 0, 0},
    {"bad son", bonePayload(1, name + testChunk("bone3d  ", testBe32(1))), 0, 0, 0},
  };
  for (auto &c : cases) {
    // The counts are checked and boneClear is called after failures too, so the reader has to
    // leave the bone in a consistent, empty state on those paths.
    boneDef b;
    int ok = scenekitRead(testChunk("bone3d  ", c.payload),
                          [&](FILE *f, chunkHeaderDef *h) { return boneChunkRead(f, h, &b); });
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(b.nbSons, c.sons) << c.name;
    EXPECT_EQ(b.nbVertices, c.points) << c.name;
    if (ok) {
      EXPECT_EQ(boneTreeCount(&b), 1 + c.sons) << c.name;
    }
    boneClear(&b);
  }
  // A tree nested past the depth cap is refused, not followed.
  std::string deep = bonePayload(0, "");
  // The loop wraps the innermost bone BONE_MAX_DEPTH + 2 times, giving BONE_MAX_DEPTH + 3 nested
  // bones, clearly over the cap. The refusal must also release the levels already read, leaving no
  // sons behind.
  for (int i = 0; i < BONE_MAX_DEPTH + 2; i++)
    deep = bonePayload(1, testChunk("bone3d  ", deep));
  boneDef b;
  EXPECT_FALSE(scenekitRead(testChunk("bone3d  ", deep),
                            [&](FILE *f, chunkHeaderDef *h) { return boneChunkRead(f, h, &b); }));
  EXPECT_EQ(b.sons, nullptr);
}

}  // namespace
