// Value structures: their life cycle, their chunks (byte layouts and damaged
// input) and the bridge to a script's zvmParam records.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chunk.h"
#include "modscript.h"
#include "monopalette.h"
#include "palette.h"
#include "scrctx.h"
#include "scrparam.h"
#include "testkit.h"
#include "valkit.h"
#include "valchunk.h"
#include "valstruct.h"
#include "zvmem.h"
#include "zvmparam.h"
#include "zvscomp.h"
#include "zvstring.h"

namespace {

// ---- building structures ----

paletteDef *threeKeyPalette()
{
  // The palette gets keys at positions 0, 100 and 255. Because the middle key sits exactly on 100,
  // a table built from this palette holds plain 0xFF0000 at index 100, which the duplicate test
  // relies on.
  paletteDef *p = paletteNew();
  // The key array that paletteNew made is released first, since the assignment below would
  // otherwise lose the only pointer to it.
  memFree(p->keys);
  p->count = 3;
  p->keys = (paletteColorDef *)memCalloc(3, sizeof(paletteColorDef));
  p->keys[0] = {0x102030, 0};
  p->keys[1] = {0xFF0000, 100};
  p->keys[2] = {0x00FF00, 255};
  return p;
}

// int, string, palette and a three-option choice.
valueStructDef *sample()
{
  // Each valkitAddItem call moves the items to a new array and frees the old one, so a returned
  // pointer is good only until the next add to the same structure. That is why every item is
  // filled in completely before the following one is appended.
  valueStructDef *vs = valueStructNew("gear");
  valkitAddItem(vs, VALUE_INT, "sides")->intValue = 12;
  valkitAddItem(vs, VALUE_STRING, "label")->stringValue = memStrdup("cog wheel");
  valueItemDef *p = valkitAddItem(vs, VALUE_PALETTE, "colours");
  p->palette = threeKeyPalette();
  // The table is derived from the keys and is not kept in step with them; whoever edits a key
  // later has to rebuild it.
  p->paletteTable = paletteToTable(p->palette);
  valueItemDef *c = valkitAddItem(vs, VALUE_CHOICE, "profile");
  c->choices = valkitChoices({"flat", "round", "pointed"});
  // For a choice, intValue is the zero-based index into choices, so 2 selects "pointed".
  c->intValue = 2;
  return vs;
}

// Compares addresses to prove that nothing is shared and contents to prove that nothing is lost,
// then frees the duplicate first and reads the original again. A shallow copy would fail the
// address checks before the second free could release the same memory twice.
TEST(valueStruct, DuplicatesOwnTheirChoicesAndPalettes)
{
  valueStructDef *a = sample();
  valueStructDef *b = valueStructDup(a);
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(4, b->count);
  EXPECT_STREQ("gear", b->name);
  // These references point into the item arrays, so no item may be added to either structure while
  // they are in use.
  valueItemDef &ca = a->items[3], &cb = b->items[3];
  ASSERT_EQ(3, valueChoiceCount(cb.choices));
  EXPECT_NE(ca.choices, cb.choices);
  EXPECT_NE(ca.choices[1], cb.choices[1]);
  EXPECT_STREQ("round", cb.choices[1]);
  valueItemDef &pa = a->items[2], &pb = b->items[2];
  EXPECT_NE(pa.palette, pb.palette);
  EXPECT_NE(pa.palette->keys, pb.palette->keys);
  ASSERT_NE(nullptr, pb.paletteTable);
  EXPECT_NE(pa.paletteTable, pb.paletteTable);
  EXPECT_EQ(0, memcmp(pa.paletteTable, pb.paletteTable, 256 * sizeof(int)));
  EXPECT_EQ(0xFF0000, pb.paletteTable[100]);
  EXPECT_NE(a->items[1].stringValue, b->items[1].stringValue);
  EXPECT_EQ(1, valueStructFree(b));
  // The first structure's texts are intact.
  EXPECT_STREQ("pointed", a->items[3].choices[2]);
  EXPECT_STREQ("cog wheel", a->items[1].stringValue);
  EXPECT_EQ(1, valueStructFree(a));
  EXPECT_EQ(0, valueStructFree(NULL));
  EXPECT_EQ(nullptr, valueStructDup(NULL));
}

// The owner decides how strict the comparison is: the same pair with 12 against 99 is equal while
// both owners are null and different once both have one. The steps build on each other, so their
// order matters.
TEST(valueStruct, EqualityFollowsTheOwnerRule)
{
  valueStructDef *a = sample(), *b = valueStructDup(a);
  modelScriptDef owner = {};
  // Without owners: equal whatever they hold.
  b->items[0].intValue = 99;
  EXPECT_EQ(1, valueStructEqual(a, b));
  EXPECT_EQ(1, valueStructEqual(NULL, NULL));
  EXPECT_EQ(0, valueStructEqual(NULL, a));
  // With owners a changed int differs, a changed vector does not.
  valueStructSetOwner(a, &owner);
  valueStructSetOwner(b, &owner);
  EXPECT_EQ(0, valueStructEqual(a, b));
  // Putting 12 back removes the only difference, so the checks that follow each test one new
  // change alone.
  b->items[0].intValue = 12;
  EXPECT_EQ(1, valueStructEqual(a, b));
  // The two items live in different structures, so the second add does not move the array va
  // points into. Earlier item pointers into a or b would be stale here.
  valueItemDef *va = valkitAddItem(a, VALUE_VECTOR, "axis"), *vb = valkitAddItem(b, VALUE_VECTOR, "axis");
  va->vector.x = 1;
  vb->vector.x = 2;
  EXPECT_EQ(1, valueStructEqual(a, b));
  // Only the key moves, from 100 to 101; paletteTable is left as it was. The 0 below therefore has
  // to come from comparing the keys and not the tables.
  b->items[2].palette->keys[1].position = 101;
  EXPECT_EQ(0, valueStructEqual(a, b));
  valueStructFree(a);
  valueStructFree(b);
}

// valueStructsReplaceOwner finds structures by their current owner and returns how many it
// changed. The counts 2, 1 and 0 show that a duplicate is found like its source, that a freed
// structure is no longer visited, and that nothing still names an owner once it was replaced by
// null.
TEST(valueStruct, OwnersFollowAReplacedScriptAndLeaveAFreedOne)
{
  // These two scripts are never loaded; only their addresses serve, as owner identities.
  modelScriptDef old = {}, fresh = {};
  valueStructDef *a = valueStructNew("a");
  valueStructSetOwner(a, &old);
  valueStructDef *copy = valueStructDup(a);
  EXPECT_EQ(&old, copy->owner);
  EXPECT_EQ(2, valueStructsReplaceOwner(&old, &fresh));
  EXPECT_EQ(&fresh, a->owner);
  EXPECT_EQ(&fresh, copy->owner);
  valueStructFree(copy);
  EXPECT_EQ(1, valueStructsReplaceOwner(&fresh, NULL));
  EXPECT_EQ(nullptr, a->owner);
  EXPECT_EQ(0, valueStructsReplaceOwner(&fresh, &old));
  valueStructFree(a);
}

// ---- chunks ----

struct memFile {
  FILE *f = tmpfile();
  ~memFile() { fclose(f); }
  // Returns everything from the start of the file up to the current position, so it must be called
  // straight after writing, while the position is still at the end. Reading the bytes back leaves
  // the position there again.
  std::vector<uint8_t> bytes()
  {
    fflush(f);
    long n = ftell(f);
    std::vector<uint8_t> b((size_t)n);
    rewind(f);
    EXPECT_EQ((size_t)n, fread(b.data(), 1, b.size(), f));
    return b;
  }
  // Replaces the whole content and leaves the position at 0, ready for a reader. One memFile can
  // thus be fed many inputs in turn.
  void put(const std::vector<uint8_t> &b)
  {
    rewind(f);
    // The truncation acts on the descriptor, below the stream's buffer, so the rewind before it
    // has to write out pending output first. Without the truncation, a shorter input would keep
    // the tail of a longer earlier one.
    EXPECT_EQ(0, ftruncate(fileno(f), 0));
    if (!b.empty())
      fwrite(b.data(), 1, b.size(), f);
    fflush(f);
    rewind(f);
  }
};

// Reads a big-endian word; bytes 00 00 00 1E give 30. The bytes are widened to unsigned before
// shifting because a first byte of 0x80 or more would not fit a signed int. The caller makes sure
// that at + 4 is within b.
int32_t beWord(const std::vector<uint8_t> &b, size_t at)
{
  return (int32_t)((uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3]);
}

std::string tagAt(const std::vector<uint8_t> &b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 8); }

// Reads the first chunk's header of the bytes and hands it to read.
template <typename Read>
int readBack(memFile &m, const std::vector<uint8_t> &bytes, Read read)
{
  // The bytes left in the file are the limit for the header's length, so a chunk that claims more
  // than the file holds is refused here and read is not called.
  m.put(bytes);
  chunkHeaderDef h;
  if (!chunkHeaderRead(m.f, &h, chunkFileRemaining(m.f)))
    return 0;
  return read(m.f, &h);
}

// Covers one item of each of the four kinds in sample(). The 12 added to the chunk size is the
// header, 8 tag bytes and a 4-byte length, which valueStructChunkSize leaves out.
TEST(valueChunk, StructureRoundTripsNamesTypesAndValues)
{
  memFile m;
  valueStructDef *vs = sample();
  ASSERT_TRUE(valueStructChunkWrite(m.f, vs));
  std::vector<uint8_t> bytes = m.bytes();
  ASSERT_EQ((size_t)valueStructChunkSize(vs) + 12, bytes.size());
  valueStructDef back = {};
  ASSERT_TRUE(readBack(m, bytes, [&](FILE *f, chunkHeaderDef *h) { return valueStructChunkRead(f, h, &back); }));
  // The reader has to stop exactly on the chunk's last byte, or a following sibling would be read
  // from the wrong place.
  EXPECT_EQ(0L, ftell(m.f) - (long)bytes.size());
  EXPECT_STREQ("gear", back.name);
  ASSERT_EQ(4, back.count);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(vs->items[i].type, back.items[i].type);
    EXPECT_STREQ(vs->items[i].name, back.items[i].name);
  }
  EXPECT_EQ(12, back.items[0].intValue);
  EXPECT_STREQ("cog wheel", back.items[1].stringValue);
  ASSERT_NE(nullptr, back.items[2].palette);
  ASSERT_EQ(3, back.items[2].palette->count);
  EXPECT_EQ(0xFF0000, back.items[2].palette->keys[1].colour);
  EXPECT_EQ(100, back.items[2].palette->keys[1].position);
  ASSERT_EQ(3, valueChoiceCount(back.items[3].choices));
  EXPECT_STREQ("pointed", back.items[3].choices[2]);
  EXPECT_EQ(2, back.items[3].intValue);
  EXPECT_EQ(nullptr, back.owner);
  valueStructDef *copy = valueStructDup(&back);  // a heap record to free
  // The record itself is on the stack, so valueStructFree cannot be given it; its items, choices,
  // array and name are released one by one instead. The duplicate had to be taken before this.
  for (int i = 0; i < back.count; i++) {
    valueItemFree(&back.items[i]);
    valueChoicesFree(back.items[i].choices);
  }
  memFree(back.items);
  memFree(back.name);
  valueStructFree(copy);
  valueStructFree(vs);
}

TEST(valueChunk, ByteLayouts)
{
  memFile m;
  // "valint  ": 16 in the length field and 4 payload bytes.
  valueItemDef item = {};
  item.type = VALUE_INT;
  // The name is a literal, so this item must not be passed to valueItemFree.
  item.name = (char *)"n";
  item.intValue = 7;
  ASSERT_TRUE(valueChunkWrite(m.f, &item));
  std::vector<uint8_t> b = m.bytes();
  // The 42 bytes are the parent's 12-byte header, a name child of 12 + 2 ("n" and its terminator)
  // and an int child of 12 + 4. This puts the int child's tag at 12 + 14 = 26, its length at 34
  // and its value at 38.
  ASSERT_EQ(12u + 2 + 12 + 16, b.size());
  EXPECT_EQ("value   ", tagAt(b, 0));
  EXPECT_EQ(2 + 12 + 16, beWord(b, 8));
  EXPECT_EQ("valint  ", tagAt(b, 26));
  EXPECT_EQ(16, beWord(b, 34));
  EXPECT_EQ(7, beWord(b, 38));

  // A parameter record without identifier: "scriptid" of length 1, one 0.
  memFile z;
  scriptParamsDef p = {};
  p.author = (char *)"ab";
  p.version = 1.0f;
  ASSERT_TRUE(scriptParamsChunkWrite(z.f, &p));
  b = z.bytes();
  EXPECT_EQ("zvsparam", tagAt(b, 0));
  // The children take 12 + 1 for the empty identifier, 12 + 3 for "ab" with its terminator and 12
  // + 4 for the version, 44 in all. The null values pointer adds no child.
  EXPECT_EQ(1 + 12 + 3 + 12 + 16, beWord(b, 8));
  EXPECT_EQ("scriptid", tagAt(b, 12));
  EXPECT_EQ(1, beWord(b, 20));
  EXPECT_EQ(0, b[24]);
  EXPECT_EQ("scriauth", tagAt(b, 25));

  // A reference with a 4-character identifier and a 2-character author.
  memFile r;
  modelScriptDef ref = {};
  ref.identifier = (char *)"gear";
  ref.author = (char *)"zv";
  ref.version = 1.0f;
  EXPECT_EQ(48, scriptRefChunkSize(&ref));
  ASSERT_TRUE(scriptRefWrite(r.f, &ref));
  b = r.bytes();
  // The identifier child takes 12 + 5, the author 12 + 3 and the version 12 + 4, which makes 48,
  // plus the outer header. The version's tag is at 12 + 17 + 15 = 44 and its payload at 56, where
  // 1.0f is the big-endian word 3F800000.
  ASSERT_EQ(60u, b.size());
  EXPECT_EQ("moscript", tagAt(b, 0));
  EXPECT_EQ(48, beWord(b, 8));
  EXPECT_EQ("scriver ", tagAt(b, 44));
  EXPECT_EQ(std::vector<uint8_t>({0x3F, 0x80, 0, 0}), std::vector<uint8_t>(b.begin() + 56, b.end()));
  modelScriptDef back = {};
  ASSERT_TRUE(readBack(r, b, [&](FILE *f, chunkHeaderDef *h) { return scriptRefRead(f, h, &back); }));
  EXPECT_STREQ("gear", back.identifier);
  EXPECT_STREQ("zv", back.author);
  EXPECT_EQ(1.0f, back.version);
  memFree(back.identifier);
  memFree(back.author);
}

// Appends a chunk (tag and payload) to bytes.
void putChunk(std::vector<uint8_t> &b, const char *tag, const std::vector<uint8_t> &payload)
{
  // Exactly eight characters are taken without a terminator, so a shorter tag has to be padded
  // with blanks by the caller.
  b.insert(b.end(), tag, tag + 8);
  uint32_t n = (uint32_t)payload.size();
  for (int s = 24; s >= 0; s -= 8)
    b.push_back((uint8_t)(n >> s));
  b.insert(b.end(), payload.begin(), payload.end());
}

TEST(valueChunk, UnknownChildrenAreSkippedAndTheParentEndsOnItsEnd)
{
  memFile m;
  scriptParamsDef p = {};
  p.scriptId = (char *)"gear";
  p.values = sample();
  ASSERT_TRUE(scriptParamsChunkWrite(m.f, &p));
  std::vector<uint8_t> b = m.bytes();
  // An unlisted child inside "strucval", its lengths grown to hold it.
  size_t strucval = 12 + 5 + 12 + 1 + 12 + 16;
  // Offset 58 comes from the outer header (12), the identifier child (12 + 5), the empty author
  // (12 + 1) and the version (12 + 4). The assertion guards the hand-made edits below against a
  // changed layout.
  ASSERT_EQ("strucval", tagAt(b, strucval));
  std::vector<uint8_t> extra;
  putChunk(extra, "later   ", {1, 2, 3});
  // The new child goes in at 58 + 12 + 17 = 87, behind the structure's header and its name child
  // "gear". Both enclosing length words lie before that point, so their offsets stay valid, and
  // each grows by the 15 bytes inserted.
  b.insert(b.begin() + strucval + 12 + 5 + 12, extra.begin(), extra.end());
  for (size_t at : {(size_t)8, strucval + 8}) {
    int32_t n = beWord(b, at) + (int32_t)extra.size();
    for (int k = 0; k < 4; k++)
      b[at + k] = (uint8_t)(n >> (24 - 8 * k));
  }
  // A sibling after "zvsparam" must load.
  putChunk(b, "next    ", {9});
  m.put(b);
  chunkHeaderDef h;
  ASSERT_TRUE(chunkHeaderRead(m.f, &h, chunkFileRemaining(m.f)));
  scriptParamsDef *back = scriptParamsChunkReadNew(m.f, &h);
  ASSERT_NE(nullptr, back);
  EXPECT_STREQ("gear", back->scriptId);
  ASSERT_NE(nullptr, back->values);
  EXPECT_EQ(4, back->values->count);
  // This succeeds only if the first reader left the file on its parent's end despite the child it
  // did not know.
  ASSERT_TRUE(chunkHeaderRead(m.f, &h, chunkFileRemaining(m.f)));
  EXPECT_TRUE(chunkIs(&h, "next    "));
  scriptParamsFree(back);
  // The identifier in p is a literal and p is on the stack, so only its values are freed here.
  valueStructFree(p.values);
}

TEST(valueChunk, DamagedInputFailsWithNothingKept)
{
  memFile m;
  scriptParamsDef p = {};
  p.scriptId = (char *)"gear";
  p.author = (char *)"zv";
  p.values = sample();
  ASSERT_TRUE(scriptParamsChunkWrite(m.f, &p));
  const std::vector<uint8_t> good = m.bytes();
  // Loads one byte string and tells whether a record came back. The record is freed at once, and
  // scriptParamsFree gets null when the load failed.
  auto readsWhole = [&](const std::vector<uint8_t> &bytes) {
    m.put(bytes);
    chunkHeaderDef h;
    if (!chunkHeaderRead(m.f, &h, (int64_t)bytes.size()))
      return false;
    scriptParamsDef *back = scriptParamsChunkReadNew(m.f, &h);
    scriptParamsFree(back);
    return back != nullptr;
  };
  // The undamaged bytes must load, otherwise the failures expected below would prove nothing.
  EXPECT_TRUE(readsWhole(good));
  // Every truncation fails (the header's length no longer fits).
  for (size_t n = 0; n < good.size(); n++)
    EXPECT_FALSE(readsWhole(std::vector<uint8_t>(good.begin(), good.begin() + n))) << n;
  // Every length word of the tree raised or lowered.
  for (size_t at = 8; at + 4 <= good.size(); at++) {
    std::vector<uint8_t> bad = good;
    // A length word is recognised by the eight bytes before it looking like a tag. Payload text
    // can match too, such as "cog whee" in "cog wheel"; the bytes after it are then altered as
    // well, which is just one more damaged input.
    std::string tag = tagAt(good, at - 8);
    bool isTag = true;
    for (char c : tag)
      isTag = isTag && ((c >= 'a' && c <= 'z') || c == ' ' || (c >= '0' && c <= '9'));
    if (!isTag || at == 8)
      continue;
    for (int delta : {-1, 1, 1 << 20}) {
      // Starting from the good bytes again keeps one change from adding to the one before.
      bad = good;
      int32_t n = beWord(good, at) + delta;
      for (int k = 0; k < 4; k++)
        bad[at + k] = (uint8_t)(n >> (24 - 8 * k));
      readsWhole(bad);  // must not crash or leak; the verdict depends on the chunk
    }
  }
  // A choice index outside its options.
  std::vector<uint8_t> bad = good;
  // 0 can stand for "not found" because the outer "zvsparam" tag occupies that offset.
  size_t choic = 0;
  for (size_t at = 0; at + 8 <= bad.size(); at++)
    if (tagAt(bad, at) == "valchoic")
      choic = at;
  ASSERT_NE(0u, choic);
  // The index is a big-endian word right after the 12-byte header, so +15 is its low byte. With
  // three options the valid indexes are 0 to 2, and 3 is the first one outside.
  bad[choic + 15] = 3;
  EXPECT_FALSE(readsWhole(bad));
  // Setting the top byte to 0x80 makes the index negative, which tests the lower bound.
  bad[choic + 12] = 0x80;
  EXPECT_FALSE(readsWhole(bad));
  valueStructFree(p.values);
}

// ---- the bridge to zvmParam records ----

const char paramScript[] = R"(
vardef zvmParam params[4];
vardef int runs;
funcdef zvmScriptType zvmGetScriptType(void) { return zvmCreateObjScript; }
funcdef void zvmInit(void)
{
  zvmScriptIdentifier = "gear";
  zvmScriptAuthor = "zv";
  params[0].type = zvmParamIntType;
  params[0].name = "sides";
  params[0].intValue = 12;
  params[1].type = zvmParamChoiceType;
  params[1].name = "profile";
  params[1].selectOptions = "flat\nround\npointed";
  params[1].selectedValue = 1;
  params[2].type = zvmParamStringType;
  params[2].stringValue = "cog";
  params[3].type = zvmParamFloatType;
  params[3].name = "radius";
  params[3].floatValue = 2.5;
}
funcdef void zvmMain(void) { runs += 1; }
)";

// Every test gets its own temporary directory and a freshly loaded gear.zvs whose init entry has
// already run, so the four params records are filled before the test body starts. Any warning from
// the script module fails the test.
class paramBridgeTest : public ::testing::Test {
 protected:
  std::string dir, oldCwd;
  modelScriptDef *s = NULL;
  void SetUp() override
  {
    ASSERT_TRUE(testEnterTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name(), &dir, &oldCwd));
    ASSERT_TRUE(testWriteFile(dir + "/gear.zvs", paramScript));
    modelScriptSetWarn([](const char *, const char *text) { ADD_FAILURE() << text; });
    s = modelScriptLoad((dir + "/gear.zvs").c_str());
    ASSERT_NE(nullptr, s);
    modelScriptRunEntry(s, ZVM_ENTRY_INIT);
  }
  void TearDown() override
  {
    // A test that frees the script itself has to set s to null, or it would be freed a second time
    // here.
    modelScriptFree(s);
    modelScriptReset();
    scriptCompileReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // Record i starts i * ZVM_PARAM_WORDS words into the script's array; the ZVM_PARAM_ constants
  // then index its fields. The script declares four records, so i runs from 0 to 3.
  int32_t *rec(int i) { return scriptParamsArray(s) + i * ZVM_PARAM_WORDS; }
};

TEST_F(paramBridgeTest, ChoiceLines)
{
  // A newline separates choices and does not end them, so "a\n" gives two: "a" and an empty one.
  char three[] = "a\nb\nc", two[] = "a\n";
  char **c = choiceListFromText(three);
  ASSERT_EQ(3, valueChoiceCount(c));
  EXPECT_STREQ("c", c[2]);
  valueChoicesFree(c);
  c = choiceListFromText(two);
  ASSERT_EQ(2, valueChoiceCount(c));
  EXPECT_STREQ("a", c[0]);
  EXPECT_STREQ("", c[1]);
  valueChoicesFree(c);
  EXPECT_EQ(nullptr, choiceListFromText(NULL));
  // The panel's form: pointers into the text, cut in place.
  char text[] = "a\nb\n";
  // The lines point into text, so only the array is freed, and text has to be writable and outlive
  // it.
  char **lines = splitLines(text);
  ASSERT_TRUE(lines);
  EXPECT_EQ(text, lines[0]);
  EXPECT_STREQ("b", lines[1]);
  EXPECT_STREQ("", lines[2]);
  EXPECT_EQ(nullptr, lines[3]);
  memFree(lines);
  EXPECT_EQ(nullptr, splitLines(NULL));
}

TEST_F(paramBridgeTest, StructureFromTheScriptAndBack)
{
  ASSERT_EQ(4, scriptParamsCount(s));
  valueStructDef *vs = valueStructFromScript(s);
  ASSERT_NE(nullptr, vs);
  EXPECT_STREQ("gear", vs->name);
  EXPECT_EQ(s, vs->owner);
  ASSERT_EQ(4, vs->count);
  EXPECT_EQ(12, vs->items[0].intValue);
  ASSERT_EQ(3, valueChoiceCount(vs->items[1].choices));
  EXPECT_EQ(1, vs->items[1].intValue);
  // The script gives its third record no name, and the structure supplies this one.
  EXPECT_STREQ("Unnamed", vs->items[2].name);
  EXPECT_STREQ("cog", vs->items[2].stringValue);
  EXPECT_EQ(2.5f, vs->items[3].floatValue);
  // Back into the records: a longer string grows its script string.
  vs->items[0].intValue = 30;
  // The item owns its string, so the old one is released before the new one is stored.
  vs->items[2].stringValue = (memFree(vs->items[2].stringValue), memStrdup("a much longer name for the gear"));
  EXPECT_EQ(1, valueStructToParams(vs));
  EXPECT_EQ(30, rec(0)[ZVM_PARAM_INT]);
  // The record holds a reference to a script string and not a C pointer, so the text has to be
  // looked up through the context.
  EXPECT_STREQ("a much longer name for the gear", scriptStringOf(s->context, rec(2)[ZVM_PARAM_STRING])->data);
  // The third record changed type: the first two are updated, then 0.
  vs->items[0].intValue = 31;
  vs->items[1].intValue = 2;
  // Items are copied in order up to the first type that does not match, and nothing is rolled
  // back: 31 and 2 stay in the records although the call returns 0.
  rec(2)[ZVM_PARAM_TYPE] = VALUE_INT;
  EXPECT_EQ(0, valueStructToParams(vs));
  EXPECT_EQ(31, rec(0)[ZVM_PARAM_INT]);
  EXPECT_EQ(2, rec(1)[ZVM_PARAM_SELECTED]);
  EXPECT_EQ(0, valueStructToParamArray(vs, s->context, rec(0), 3));  // count differs
  valueStructFree(vs);
}

TEST_F(paramBridgeTest, ParameterRecordsAreIndependentCopies)
{
  scriptParamsDef *p = scriptParamsNew(s);
  ASSERT_NE(nullptr, p);
  EXPECT_STREQ("gear", p->scriptId);
  EXPECT_STREQ("zv", p->author);
  scriptParamsDef *q = scriptParamsDup(p);
  ASSERT_NE(nullptr, q);
  EXPECT_NE(p->scriptId, q->scriptId);
  EXPECT_NE(p->values, q->values);
  q->values->items[0].intValue = 5;
  q->scriptId[0] = 'G';
  EXPECT_EQ(12, p->values->items[0].intValue);
  EXPECT_STREQ("gear", p->scriptId);
  // Reading q after p is gone shows that the copy does not lean on its source.
  scriptParamsFree(p);
  EXPECT_STREQ("Gear", q->scriptId);
  // A freed script leaves no structure pointing at it.
  EXPECT_EQ(s, q->values->owner);
  modelScriptFree(s);
  s = NULL;
  EXPECT_EQ(nullptr, q->values->owner);
  scriptParamsFree(q);
  EXPECT_EQ(nullptr, scriptParamsDup(NULL));
  scriptParamsFree(NULL);
}

}  // namespace
