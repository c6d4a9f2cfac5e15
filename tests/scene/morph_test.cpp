// Morph targets: building, applying and the "morph3d " chunk with its
// legacy forms.
#include <string.h>

#include "csg3d.h"
#include "meshkit.h"
#include "morph.h"
#include "scenekit.h"

namespace {

// Checks sparse vertex offsets from creation to their place in the document. A target holds
// parallel lists of vertex indices and deltas. Applying it writes the saved positions plus
// weighted deltas into the mesh, and resetting copies the saved positions back, so those must be
// filled first. The chunk tests feed hand-built bytes or a written target to the reader and
// inspect the struct it fills. The last test follows the document's pointers to the current target
// and to a face drawing while the object is replaced and removed.
class MorphTest : public SceneTest {};

std::string floats(std::initializer_list<float> v)
{
  // Each float goes out as its 32-bit pattern in big-endian order, so 1.0f becomes 3F 80 00 00;
  // memcpy reads the bits without a conversion to integer.
  std::string s;
  for (float f : v) {
    uint32_t u;
    memcpy(&u, &f, 4);
    s += testBe32(u);
  }
  return s;
}

TEST_F(MorphTest, BuildAddAndApply)
{
  listDef *idx = NULL;
  // The list carries the vertex numbers themselves, cast to pointers. It is freed before the
  // target is read, so the target must hold its own copy.
  listAppend(&idx, (void *)(intptr_t)3);
  listAppend(&idx, (void *)(intptr_t)9);
  morphTargetDef *t = morphTargetNew(idx, "smile");
  listFree(&idx);
  EXPECT_EQ(t->count, 2);
  EXPECT_EQ(t->indices[1], 9);
  EXPECT_EQ(t->deltas[1].x, 0);
  vec3dDef up = {0, 0, 1}, down = {0, 0, -1};
  morphTargetAddVertex(t, 5, &up);
  morphTargetAddVertex(t, 5, &down);  // listed: the first delta stays
  ASSERT_EQ(t->count, 3);
  EXPECT_EQ(t->deltas[2].z, 1);
  t->deltas[0].x = 2;

  obj3dDef *mesh = meshkitCube();
  ASSERT_TRUE(obj3dReserveSaved(mesh));
  for (int i = 0; i < 8; i++)
    mesh->saved[i] = mesh->vertices[i];
  // No unit normal has a component of 99, so a plane that was not recomputed would show.
  mesh->faces[0].norm.x = 99;
  morphApply(mesh, t, 0);  // weight 0: positions stay, planes recomputed
  EXPECT_EQ(mesh->vertices[3].x, 1);
  EXPECT_NE(mesh->faces[0].norm.x, 99);
  // Vertex 3 moves from x = 1 to 1 + 0.5 * 2 = 2, and vertex 5 from z = 1 to 1 + 0.5 * 1 = 1.5.
  // Both start from the saved positions, not from the last result.
  morphApply(mesh, t, 0.5f);  // index 9 lies outside the cube: skipped
  EXPECT_EQ(mesh->vertices[3].x, 2);
  EXPECT_EQ(mesh->vertices[5].z, 1.5f);
  morphReset(mesh);
  EXPECT_EQ(mesh->vertices[5].z, 1);
  // Saved positions of another vertex count are another mesh's: none is
  // taken.
  mesh->vertices[5].z = 3;
  mesh->nbSaved = 6;
  morphReset(mesh);
  EXPECT_EQ(mesh->vertices[5].z, 3);
  mesh->nbSaved = 8;
  morphTargetDef *empty = morphTargetNew(NULL, "none");
  EXPECT_EQ(empty->count, 0);
  morphTargetFree(empty);
  morphTargetFree(t);
  morphTargetFree(NULL);
  obj3dFree(mesh);
}

TEST_F(MorphTest, ChunkRoundTripsByteIdentical)
{
  morphTargetDef *t = morphTargetNew(NULL, "frown");
  vec3dDef d = {1, -2, 3};
  morphTargetAddVertex(t, 4, &d);
  morphTargetAddVertex(t, 1, &d);
  t->weight = 70;
  t->icon = rasterNew(2, 2, 0);  // kept, never written
  std::string once = scenekitWrite([&](FILE *f) { return morphTargetWrite(f, t); });
  // The size function counts the payload alone; the other 12 bytes are the chunk header.
  EXPECT_EQ(once.size(), 12u + morphTargetChunkSize(t));
  morphTargetDef back;
  ASSERT_TRUE(scenekitRead(once, [&](FILE *f, chunkHeaderDef *h) { return morphTargetRead(f, h, &back); }));
  EXPECT_STREQ(back.name, "frown");
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.indices[0], 4);
  EXPECT_EQ(back.deltas[1].y, -2);
  EXPECT_EQ(back.weight, 0);
  EXPECT_EQ(back.icon, nullptr);
  // The first write had weight 70 and an icon, this one weight 0 and none, so equal bytes show
  // that neither reaches the file.
  std::string twice = scenekitWrite([&](FILE *f) { return morphTargetWrite(f, &back); });
  EXPECT_EQ(once, twice);
  // The struct is on the stack, so its blocks are freed singly; morphTargetFree would release the
  // struct too.
  memFree(back.name);
  memFree(back.indices);
  memFree(back.deltas);
  morphTargetFree(t);
}

TEST_F(MorphTest, ChunkReaderCases)
{
  // The explicit length 2 keeps the terminating zero in the payload.
  std::string name = testChunk("string  ", std::string("m\0", 2));
  std::string idx2 = testChunk("morph3di", testBe32(2) + testBe32(0) + testBe32(1));
  struct {
    const char *name;
    std::string payload;
    int ok, count;
    // In the legacy case the delta is morph3do minus morph3dd, 4 - 1 = 3 for the first z; morph3dD
    // holds deltas directly, hence 6. The index list settles the count: a leading 5 with two
    // indices gives 2.
    float firstDz;
  } cases[] = {
    {"legacy old and new positions",
     testBe32(2) + name + testChunk("raster  ", testBe32(1) + testBe32(1) + testBe32(7)) +
         testChunk("morph3dd", testBe32(2) + floats({0, 0, 1, 0, 0, 0})) +
         testChunk("morph3do", testBe32(2) + floats({0, 0, 4, 1, 1, 1})) + idx2,
     1, 2, 3},
    {"index list shorter than the count",
     testBe32(5) + testChunk("morph3dD", testBe32(2) + floats({0, 0, 6, 0, 0, 0})) + idx2, 1, 2, 6},
    {"no lists", testBe32(3) + name, 1, 0, 0},
    {"list count past its payload", testBe32(1) + testChunk("morph3di", testBe32(100) + testBe32(0)), 0, 0, 0},
    {"negative count", testBe32(0xffffffff), 0, 0, 0},
    {"bad icon", testBe32(0) + testChunk("raster  ", testBe32(9) + testBe32(9)), 0, 0, 0},
  };
  for (auto &c : cases) {
    morphTargetDef t;
    int ok = scenekitRead(testChunk("morph3d ", c.payload),
                          [&](FILE *f, chunkHeaderDef *h) { return morphTargetRead(f, h, &t); });
    EXPECT_EQ(ok, c.ok) << c.name;
    // A refused chunk must also leave a count of 0 and pointers that can be freed, since the
    // cleanup below runs for every case.
    EXPECT_EQ(t.count, c.count) << c.name;
    if (t.count) {
      EXPECT_EQ(t.deltas[0].z, c.firstDz) << c.name;
    }
    if (!strcmp(c.name, "legacy old and new positions")) {
      ASSERT_NE(t.icon, nullptr);
      EXPECT_EQ(t.icon->pixels[0], 7u);
      EXPECT_EQ(t.deltas[1].x, 1);
    }
    morphTargetDef *copy = (morphTargetDef *)memAlloc(sizeof(morphTargetDef));
    *copy = t;
    morphTargetFree(copy);
  }
}

// The document's current target belongs to the morph object: when an undo
// puts a copy in its place the target follows by its place, and it goes
// with the object.  A face drawing on the object ends with it.
TEST_F(MorphTest, TheCurrentTargetFollowsItsObject)
{
  modObjDef *obj = modObjNew(&modDoc, CSG3D_MESH, "m", meshkitQuad());
  obj->morphs = (morphTargetDef **)memCalloc(2, sizeof(morphTargetDef *));
  obj->morphs[0] = morphTargetNew(NULL, "a");
  obj->morphs[1] = morphTargetNew(NULL, "b");
  obj->morphCount = 2;
  modDoc.morphObject = obj;
  // The second target is the current one, so a lookup that fell back to the first place would be
  // caught.
  modDoc.morphTarget = obj->morphs[1];
  modDoc.facePoly.object = obj;
  modDoc.facePoly.mesh = &obj->mesh;
  modDoc.facePoly.saved = obj3dCopy(&obj->mesh);
  modObjDef *copy = modObjDup(obj);
  modDocObjectReplaced(&modDoc, obj, copy);
  EXPECT_EQ(copy, modDoc.morphObject);
  EXPECT_EQ(copy->morphs[1], modDoc.morphTarget);
  EXPECT_FALSE(modDoc.facePoly.mesh);
  EXPECT_FALSE(modDoc.facePoly.saved);
  modObjFree(copy);
  // The document still refers to the freed copy, so both pointers are set back to the original
  // before the removal is tried.
  modDoc.morphObject = obj;
  modDoc.morphTarget = obj->morphs[0];
  modDocRemoveObject(&modDoc, obj);
  EXPECT_FALSE(modDoc.morphObject);
  EXPECT_FALSE(modDoc.morphTarget);
}

}  // namespace
