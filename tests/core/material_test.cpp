// Materials: built-in defaults, copy, free and the "rawmat3d" chunk.
#include <string.h>

#include <string>
#include <vector>

#include "material.h"
#include "meshkit.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Checks the built-in materials, the ownership rules of copies, and the trip of a material through
// its chunk. Chunk payloads are 16 fixed bytes from fixedPart followed by optional sub-chunks for
// the name, the reflexivity and the two shading flags. Reading goes through readMaterial, which
// parses the outer header before it calls the reader. After a success the test owns the name and
// frees it; after a refusal the record must be all zero.
class MaterialTest : public MeshTest {};

// id, 11 colour bytes and the smooth group.
std::string fixedPart(int id, int group)
{
  std::string s = testBe32(id);
  for (int i = 0; i < 11; i++)
    s += (char)(10 + i);
  s += (char)group;
  return s;
}

// Reads one top-level "rawmat3d" chunk from bytes into mat; the reader's result.
int readMaterial(const std::string &bytes, rawMaterialDef *mat)
{
  FILE *f = testFileOf(bytes);
  chunkHeaderDef h;
  // Stays -1 when the header is refused or has another tag, so a reader that was never reached is
  // told apart from one that returned 0.
  int r = -1;
  if (chunkHeaderRead(f, &h, chunkFileRemaining(f)) && chunkIs(&h, "rawmat3d"))
    r = rawMaterialChunkRead(f, &h, mat);
  fclose(f);
  return r;
}

TEST_F(MaterialTest, BuiltInDefaults)
{
  struct {
    rawMaterialDef *mat;
    int id;
    const char *name;
    int group;
  } rows[] = {{&defaultMat, 0, "default.flat", 0}, {&defaultSmoothMat, 1, "default.smooth", 1}};
  for (auto &r : rows) {
    EXPECT_EQ(r.mat->id, r.id);
    EXPECT_STREQ(r.mat->name, r.name);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(r.mat->ambient[i], 15);
      EXPECT_EQ(r.mat->diffuse[i], 204);
      EXPECT_EQ(r.mat->specular[i], 255);
    }
    EXPECT_EQ(r.mat->shininess, 100);
    EXPECT_EQ(r.mat->smoothGroup, r.group);
    EXPECT_EQ(r.mat->transparency + r.mat->reflexivity + r.mat->noShading + r.mat->doubleSided, 0);
    EXPECT_EQ(r.mat->ext, nullptr);
    rawMaterialFree(r.mat);  // ignored
    EXPECT_STREQ(r.mat->name, r.name);
  }
  rawMaterialFree(NULL);
}

TEST_F(MaterialTest, CopyOwnsItsNameAndDropsTheExtension)
{
  rawMaterialDef src = defaultSmoothMat;
  src.id = 42;
  src.data1 = 7;
  // The pointer leads back to the material itself and not to a real extension, so a copy has to
  // drop it without following it.
  src.ext = (modMatDef *)&src;  // any non-NULL extension
  rawMaterialDef *c = rawMaterialCopy(&src);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->name, src.name);
  EXPECT_STREQ(c->name, "default.smooth");
  EXPECT_EQ(c->ext, nullptr);
  EXPECT_EQ(c->id, 42);
  EXPECT_EQ(c->data1, 7);
  // Compares ambient and the bytes stored right after it in one go, which relies on those fields
  // lying side by side in the record.
  EXPECT_EQ(memcmp(c->ambient, src.ambient, 15), 0);
  rawMaterialFree(c);
  src.name = NULL;
  c = rawMaterialCopy(&src);
  EXPECT_EQ(c->name, nullptr);
  rawMaterialFree(c);
  EXPECT_EQ(rawMaterialCopy(NULL), nullptr);
}

TEST_F(MaterialTest, ChunkIsByteExact)
{
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = 0x01020304;
  m.name = (char *)"ab";
  for (int i = 0; i < 3; i++)
    m.ambient[i] = 10 + i, m.diffuse[i] = 13 + i, m.specular[i] = 16 + i;
  m.shininess = 19;
  m.transparency = 20;
  m.smoothGroup = -1;
  m.noShading = 1;
  m.doubleSided = 2;
  m.data1 = m.data2 = 99;  // not stored
  std::string fixed = testBe32(0x01020304);
  for (int i = 0; i < 11; i++)
    fixed += (char)(10 + i);
  fixed += '\xFF';
  // The explicit lengths keep the terminating zero, so the name "ab" is stored as 3 bytes. The two
  // mat3dex bytes are noShading 1 and doubleSided 2.
  std::string name = testChunk("string  ", std::string("ab", 3)), ex = testChunk("mat3dex ", std::string("\1\2", 2));

  FILE *f = tmpfile();
  ASSERT_EQ(rawMaterialChunkWrite(f, &m), 1);
  EXPECT_EQ(testFileBytes(f), testChunk("rawmat3d", fixed + name + ex));
  // The size leaves out the chunk's own 12-byte header: 16 fixed bytes, 12 + 3 for the name and 12
  // + 2 for mat3dex make 45.
  EXPECT_EQ(rawMaterialChunkSize(&m), 16 + 15 + 14);
  fclose(f);

  // A reflexivity other than zero adds a sub-chunk of 12 + 1 bytes between the name and mat3dex;
  // the first write, with zero, had none.
  m.reflexivity = 0x80;
  f = tmpfile();
  ASSERT_EQ(rawMaterialChunkWrite(f, &m), 1);
  EXPECT_EQ(testFileBytes(f), testChunk("rawmat3d", fixed + name + testChunk("byte    ", "\x80") + ex));
  EXPECT_EQ(rawMaterialChunkSize(&m), 16 + 15 + 13 + 14);
  fclose(f);

  m.name = NULL;  // one zero byte
  EXPECT_EQ(rawMaterialChunkSize(&m), 16 + 13 + 13 + 14);
  EXPECT_EQ(rawMaterialExChunkSize(&m), 2);
}

TEST_F(MaterialTest, RoundTrip)
{
  // With 0 the file holds no reflexivity at all, so the reader has to supply the zero; 200 takes
  // the path through the "byte    " sub-chunk.
  for (int refl : {0, 200}) {
    rawMaterialDef m = defaultMat;
    m.id = 12;
    m.name = (char *)"brass";
    m.reflexivity = (uint8_t)refl;
    m.transparency = 33;
    m.smoothGroup = -1;
    m.doubleSided = 1;
    m.data2 = 5;
    FILE *f = tmpfile();
    rawMaterialChunkWrite(f, &m);
    std::string bytes = testFileBytes(f);
    fclose(f);
    rawMaterialDef r;
    // The fill makes a field the reader leaves unset show up as 0x5A instead of passing by luck as
    // zero.
    memset(&r, 0x5A, sizeof r);
    ASSERT_EQ(readMaterial(bytes, &r), 1);
    EXPECT_EQ(r.id, 12);
    EXPECT_STREQ(r.name, "brass");
    EXPECT_EQ(memcmp(r.ambient, m.ambient, 11), 0);
    EXPECT_EQ(r.reflexivity, refl);
    EXPECT_EQ(r.smoothGroup, -1);
    EXPECT_EQ(r.noShading, 0);
    EXPECT_EQ(r.doubleSided, 1);
    EXPECT_EQ(r.data2, 0);
    EXPECT_EQ(r.ext, nullptr);
    memFree(r.name);
  }
}

// Every read stays inside the payload: each row is a payload after the fixed
// part and the reader's verdict.
TEST_F(MaterialTest, ReaderIsBoundedByThePayload)
{
  std::string name = testChunk("string  ", std::string("oak", 4));
  std::string ex = testChunk("mat3dex ", std::string("\1\0", 2));
  struct {
    const char *fault;
    std::string tail;
    int ok;
    const char *name;
  } rows[] = {
      {"unknown sub-chunk skipped", name + testChunk("extra   ", "12345") + ex, 1, "oak"},
      {"no sub-chunks", "", 1, NULL},
      {"NULL name as one zero byte", testChunk("string  ", std::string(1, '\0')) + ex, 1, ""},
      {"repeated name replaces the first", name + testChunk("string  ", std::string("elm", 4)), 1, "elm"},
      {"unterminated name", testChunk("string  ", "oak") + ex, 0, NULL},
      {"sub-chunk longer than the payload", name + std::string("mat3dex ", 8) + testBe32(40) + "\1\0", 0, NULL},
      {"truncated sub-chunk header", name + "mat3d", 0, NULL},
      {"mat3dex too short", name + testChunk("mat3dex ", "\1"), 0, NULL},
      {"mat3dex too long", name + testChunk("mat3dex ", "\1\1\1"), 0, NULL},
      {"byte too long", name + testChunk("byte    ", "\1\1"), 0, NULL},
      {"byte empty", name + testChunk("byte    ", ""), 0, NULL},
  };
  for (auto &row : rows) {
    rawMaterialDef r;
    memset(&r, 0x5A, sizeof r);
    // testChunk writes the true payload length into the outer header, so each fault lies inside
    // it: one mat3dex header claims 40 bytes where 2 are left.
    std::string payload = fixedPart(9, 3) + row.tail;
    ASSERT_EQ(readMaterial(testChunk("rawmat3d", payload), &r), row.ok) << row.fault;
    if (row.ok) {
      EXPECT_EQ(r.id, 9) << row.fault;
      EXPECT_EQ(r.smoothGroup, 3) << row.fault;
      // A missing name sub-chunk gives NULL while a stored zero byte gives an empty string, so the
      // two cases are checked apart.
      if (row.name)
        EXPECT_STREQ(r.name, row.name) << row.fault;
      else
        EXPECT_EQ(r.name, nullptr) << row.fault;
      if (r.name)
        memFree(r.name);
    } else {
      // Refused: a cleared record, nothing half built.
      rawMaterialDef zero;
      memset(&zero, 0, sizeof zero);
      // The comparison takes in padding as well, which the fill set to 0x5A, so a refusal has to
      // clear the record as one block.
      EXPECT_EQ(memcmp(&r, &zero, sizeof r), 0) << row.fault;
    }
  }
}

TEST_F(MaterialTest, ShortFixedPartIsRefused)
{
  // The lengths stand for nothing at all, the id alone, and one byte less than the 16 needed.
  for (int len : {0, 4, 15}) {
    rawMaterialDef r;
    std::string payload = fixedPart(1, 0).substr(0, len);
    EXPECT_EQ(readMaterial(testChunk("rawmat3d", payload), &r), 0) << len;
    EXPECT_EQ(r.name, nullptr);
  }
}

}  // namespace
