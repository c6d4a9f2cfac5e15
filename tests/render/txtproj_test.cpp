// Texture projectors: records, chunk, link after a load, and UV maps.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chunk.h"
#include "meshkit.h"
#include "projkit.h"
#include "testkit.h"
#include "texture.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

// The file position after the write is the chunk's size, so the result is the whole chunk, header
// included.
std::vector<uint8_t> writeChunk(const txtProjDef *p)
{
  FILE *f = tmpfile();
  EXPECT_EQ(txtProjChunkWrite(f, p), 1);
  std::vector<uint8_t> bytes(ftell(f));
  rewind(f);
  EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  fclose(f);
  return bytes;
}

// The projector a chunk's bytes give (header included); NULL for a bad one.
txtProjDef *readChunk(const std::vector<uint8_t> &bytes)
{
  FILE *f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  chunkHeaderDef h;
  txtProjDef *p = NULL;
  if (chunkHeaderRead(f, &h, chunkFileRemaining(f)) && chunkIs(&h, "txtproj "))
    p = txtProjChunkRead(f, &h);
  fclose(f);
  return p;
}

// Looks for the eight bytes anywhere in the chunk, payloads included, without walking the
// sub-chunks. The tag must have eight characters, padded with spaces where it is shorter.
int hasTag(const std::vector<uint8_t> &bytes, const char *tag)
{
  return std::search(bytes.begin(), bytes.end(), tag, tag + 8) != bytes.end();
}

void setFaces(txtProjDef *p, std::vector<int> faces)
{
  p->faceCount = (int)faces.size();
  p->faces = (int *)memAlloc(std::max<size_t>(faces.size(), 1) * sizeof(int));
  std::copy(faces.begin(), faces.end(), p->faces);
}

class TxtProjTest : public testing::Test {
 protected:
  void TearDown() override { txtProjReset(); }
};

TEST_F(TxtProjTest, ChunkRoundTrips)
{
  // Each setup changes a new projector, and the tags tell which sub-chunks must or must not be
  // written. Places left unfilled in the tag arrays are NULL, which the checks below pass over. In
  // the last row names 1 and 3 are set, so the tags of names 0 and 2 must be absent.
  struct {
    const char *what;
    void (*setup)(txtProjDef *p);
    const char *present[3];
    const char *absent[3];
  } cases[] = {
      {"new plane projector", [](txtProjDef *) {}, {"matrix43", "vector3d", "string  "}, {"txtpjold", "txtpjlum", "txtpjfac"}},
      {"UV projector",
       [](txtProjDef *p) {
         p->kind = TXTPROJ_UV;
         p->oldKind = TXTPROJ_CYLINDER;
       },
       {"txtpjold"},
       {"txtpjfac"}},
      {"face list", [](txtProjDef *p) { setFaces(p, {5, 2, 9}); }, {"txtpjfac"}, {"txtpjold"}},
      {"everything",
       [](txtProjDef *p) {
         p->luminosity = 40;
         p->loops = 2.5f;
         p->center.x = 1.5f;
         p->matrix.m[3] = 7;
         p->textureNames[1] = memStrdup("gloss");
         p->textureNames[3] = memStrdup("alpha");
         setFaces(p, {});
       },
       {"txtpjlum", "txtpjgnm", "txtpjalf"},
       {"txtpjtnm", "txtpjbnm"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    txtProjDef *p = txtProjNew(NULL, "proj");
    c.setup(p);
    std::vector<uint8_t> bytes = writeChunk(p);
    // txtProjChunkSize leaves out the header, which is 8 bytes of tag and 4 of length.
    EXPECT_EQ((int)bytes.size(), txtProjChunkSize(p) + 12);
    for (const char *tag : c.present)
      EXPECT_TRUE(!tag || hasTag(bytes, tag)) << tag;
    for (const char *tag : c.absent)
      EXPECT_TRUE(!tag || !hasTag(bytes, tag)) << tag;
    txtProjDef *q = readChunk(bytes);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, p->kind);
    EXPECT_EQ(q->oldKind, p->oldKind);
    EXPECT_EQ(q->loops, p->loops);
    EXPECT_EQ(q->luminosity, p->luminosity);
    EXPECT_STREQ(q->name, "proj");
    EXPECT_EQ(memcmp(&q->matrix, &p->matrix, sizeof(mat3dDef)), 0);
    EXPECT_EQ(q->size.x, p->size.x);
    EXPECT_EQ(q->size.z, 10.0f);
    EXPECT_EQ(q->center.x, p->center.x);
    EXPECT_EQ(q->faceCount, p->faceCount);
    // An empty list must come back as a list: a count of 0 alone would not tell it from a missing
    // one.
    EXPECT_EQ(q->faces != NULL, p->faces != NULL);
    for (int i = 0; i < p->faceCount; i++)
      EXPECT_EQ(q->faces[i], p->faces[i]) << i;
    for (int i = 0; i < 4; i++)
      EXPECT_STREQ(q->textureNames[i], p->textureNames[i]) << i;
    // Write, read, write: the same bytes.
    EXPECT_EQ(writeChunk(q), bytes);
    txtProjFree(q);
    txtProjFree(p);
  }
  txtProjDef *p = txtProjNew(NULL, NULL);
  EXPECT_EQ(p->size.x, 10.0f);
  EXPECT_EQ(p->loops, 1.0f);
  EXPECT_EQ(p->kind, TXTPROJ_PLANE);
  EXPECT_FALSE(hasTag(writeChunk(p), "string  "));
  txtProjFree(p);
}

// Bytes of a hand-made "txtproj " chunk: kind 0, loops 1.0, then subs.
std::vector<uint8_t> chunkBytes(const std::vector<uint8_t> &subs, int lengthDelta = 0)
{
  std::vector<uint8_t> b = {'t', 'x', 't', 'p', 'r', 'o', 'j', ' '};
  // The length counts the 8 bytes of kind and loops plus the sub-chunks; lengthDelta makes it
  // disagree with the bytes that really follow. Numbers go out high byte first, so 0x3f, 0x80, 0,
  // 0 is the float 1.0.
  uint32_t len = 8 + subs.size() + lengthDelta;
  for (int s = 24; s >= 0; s -= 8)
    b.push_back(len >> s);
  for (uint8_t x : {0, 0, 0, 0, 0x3f, 0x80, 0, 0})
    b.push_back(x);
  b.insert(b.end(), subs.begin(), subs.end());
  return b;
}

// The length is written as given and not taken from the payload, so a test can make the two
// differ.
std::vector<uint8_t> sub(const char *tag, uint32_t len, std::vector<uint8_t> payload)
{
  std::vector<uint8_t> b(tag, tag + 8);
  for (int s = 24; s >= 0; s -= 8)
    b.push_back(len >> s);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

TEST_F(TxtProjTest, BadPayloadsGiveNull)
{
  std::vector<uint8_t> ints12 = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3};
  // Each row spoils a length, a count or an ending zero. The huge count is chosen for its product:
  // 0x40000001 faces of 4 bytes make 0x100000004, which wraps to 4 in 32 bits and would then seem
  // to fit in the 8 bytes that follow the count.
  struct {
    const char *what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short matrix", chunkBytes(sub("matrix43", 44, std::vector<uint8_t>(44)))},
      {"long point", chunkBytes(sub("point3d ", 16, std::vector<uint8_t>(16)))},
      {"short vector", chunkBytes(sub("vector3d", 8, std::vector<uint8_t>(8)))},
      {"face count past the payload", chunkBytes(sub("txtpjfac", 12, {0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2}))},
      {"huge face count", chunkBytes(sub("txtpjfac", 12, {0x40, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2}))},
      {"negative face count", chunkBytes(sub("txtpjfac", 4, {0xff, 0xff, 0xff, 0xff}))},
      {"face list without count", chunkBytes(sub("txtpjfac", 0, {}))},
      {"name without its zero", chunkBytes(sub("string  ", 3, {'a', 'b', 'c'}))},
      {"texture name without its zero", chunkBytes(sub("txtpjtnm", 2, {'a', 'b'}))},
      {"sub-chunk past its parent", chunkBytes(sub("point3d ", 12, ints12), -4)},
      {"payload past the file", chunkBytes(sub("point3d ", 12, ints12), 100)},
      {"payload shorter than kind and loops", chunkBytes({}, -4)},
      {"old kind of 2 bytes", chunkBytes(sub("txtpjold", 2, {0, 1}))},
      {"names then a bad face list",
       chunkBytes([] {
         // Both names are good, so the reader has passed them when the face list, which promises 2
         // faces and holds 1, makes it fail.
         std::vector<uint8_t> b = sub("string  ", 2, {'n', 0}), t = sub("txtpjalf", 2, {'a', 0}),
                              f = sub("txtpjfac", 8, {0, 0, 0, 2, 0, 0, 0, 1});
         b.insert(b.end(), t.begin(), t.end());
         b.insert(b.end(), f.begin(), f.end());
         return b;
       }())},
  };
  for (auto &c : cases)
    EXPECT_EQ(readChunk(c.bytes), nullptr) << c.what;
  // Unknown tags are skipped; no size leaves (1, 1, 1).
  txtProjDef *p = readChunk(chunkBytes(sub("unknown ", 3, {1, 2, 3})));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->size.x, 1.0f);
  EXPECT_EQ(p->loops, 1.0f);
  txtProjFree(p);
}

TEST_F(TxtProjTest, DuplicateSharesTexturesOwnsTheRest)
{
  // A local that both projectors point at, so freeing either of them must leave it alone.
  textureDef tex = {};
  txtProjDef *p = txtProjNew(&tex, "src");
  p->bumpTexture = &tex;
  setFaces(p, {3, 1});
  obj3dDef *m = meshkitCube();
  projkitTexturize(m);
  txtProjUvBuild(p, m);
  txtProjDef *d = txtProjDup(p);
  // The source is freed before the copy is looked at, so the copy has to stand on its own faces,
  // name and UV map.
  txtProjFree(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->texture, &tex);
  EXPECT_EQ(d->bumpTexture, &tex);
  EXPECT_STREQ(d->name, "src");
  ASSERT_EQ(d->faceCount, 2);
  // 3 + 1 = 4: the sum holds whatever order the copy keeps its faces in.
  EXPECT_EQ(d->faces[0] + d->faces[1], 4);
  EXPECT_EQ(d->uvCount, 6);
  EXPECT_EQ(d->seamCount, 7);
  EXPECT_EQ(txtProjUvRecompute(d, m), 1);
  EXPECT_EQ(d->seamCount, 7);
  EXPECT_EQ(txtProjDup(NULL), nullptr);
  txtProjFree(d);
  obj3dFree(m);
}

TEST_F(TxtProjTest, RelinkNamesFacesAndUvMap)
{
  textureDef wood = {}, stone = {};
  // The names are literals behind a cast, so they can be compared but must not be written or
  // freed.
  wood.name = (char *)"wood";
  stone.name = (char *)"stone";
  listDef *textures = NULL;
  listAdd(&textures, &wood);
  listAdd(&textures, &stone);
  obj3dDef *m = meshkitGrid(2, 1);
  projkitTexturize(m);
  txtProjDef *p = txtProjNew(NULL, NULL);
  p->kind = TXTPROJ_UV;
  p->textureNames[0] = memStrdup("stone");
  p->textureNames[2] = memStrdup("missing");
  // Faces 7 and -1 do not exist in a grid of two, so the relink drops them and keeps 1 and 0 in
  // their order.
  setFaces(p, {1, 7, -1, 0});
  txtProjRelink(p, textures, m);
  EXPECT_EQ(p->texture, &stone);
  EXPECT_EQ(p->bumpTexture, nullptr);
  // The names serve until the link is made, and all four are then cleared, even the one that
  // matches no texture and leaves bumpTexture NULL.
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(p->textureNames[i], nullptr);
  ASSERT_EQ(p->faceCount, 2);
  EXPECT_EQ(p->faces[0], 1);
  EXPECT_EQ(p->faces[1], 0);
  // The relink also builds the UV map of a TXTPROJ_UV projector. Two quads side by side have 8 - 2
  // = 6 distinct points and 4 + 4 - 1 = 7 edges, which are the two counts expected here.
  EXPECT_EQ(p->uvCount, 6);
  EXPECT_EQ(p->seamCount, 7);
  EXPECT_TRUE(txtProjUsesTexture(p, &stone));
  EXPECT_FALSE(txtProjUsesTexture(p, &wood));
  txtProjFree(p);
  listFree(&textures);
  obj3dFree(m);
}

}  // namespace
