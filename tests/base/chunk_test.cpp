/*
 * Checks the reading and writing of tagged chunks: an 8-byte tag padded with blanks, a 4-byte
 * length with the high byte first, then the payload. Writers run against a memory stream and their
 * bytes are compared in hex or fed back to the readers. The reading tests run on both a real file
 * and a memory stream, through one parameterised fixture. A reader takes a header first, giving
 * the number of bytes it may use, and then reads or skips the payload; containers are walked with
 * a cursor that keeps count of what is left. Much of the work goes into damaged lengths and
 * truncated data, which must be refused without reading too far.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "chunk.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// The bytes are taken as unsigned so that 0xE9 prints as E9 and is not sign-extended. The buffer
// holds a blank, two digits and the terminator.
std::string hexOf(const std::string &bytes)
{
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
    out += b;
  }
  return out;
}

// Runs a writer against an in-memory stream and returns the bytes written.
template <class Fn>
std::string written(Fn fn)
{
  char *buf = NULL;
  size_t size = 0;
  FILE *f = open_memstream(&buf, &size);
  EXPECT_TRUE(fn(f));
  // buf and size are settled by the close, so the string is built after it. The buffer comes from
  // the C library and goes back with free, not memFree.
  fclose(f);
  std::string out(buf, size);
  free(buf);
  return out;
}

// The two kinds of stream readers meet: a real file (sized by fstat) and a
// memory stream (sized by seeking).
enum streamKind { kFile, kMemory };

// A memory stream reads straight out of bytes, so the string must stay unchanged and in place
// until f is closed.
struct streamDef {
  FILE *f;
  std::string bytes;  // the memory stream reads from here
};

void streamOpen(streamDef *s, streamKind kind, const std::string &bytes)
{
  s->bytes = bytes;
  if (kind == kFile) {
    s->f = testFileOf(bytes);
  } else {
    // fmemopen refuses a zero size; one spare byte beyond the data is never read
    // because the size passed is the data's.
    s->bytes.push_back('\0');
    s->f = fmemopen(&s->bytes[0], bytes.size() ? bytes.size() : 1, "rb");
    // With no data the stream is opened on the one spare byte, and reading that byte away leaves
    // it at its end, like an empty file.
    if (bytes.empty())
      fgetc(s->f);
  }
}

TEST(Chunk, PrimitiveLayoutsAreExact)
{
  int one = 1;
  float fone = 1.0f;
  char c = 'A';
  short w = -2;
  EXPECT_EQ("64 77 6F 72 64 20 20 20 00 00 00 04 00 00 00 01",
            hexOf(written([&](FILE *f) { return dwordChunkWrite(f, &one); })));
  EXPECT_EQ("66 6C 6F 61 74 20 20 20 00 00 00 04 3F 80 00 00",
            hexOf(written([&](FILE *f) { return floatChunkWrite(f, &fone); })));
  // A NULL string is stored as an empty one: length 1 and just the terminator. The length of a
  // string chunk counts the terminator, so "ab" has 3.
  EXPECT_EQ("73 74 72 69 6E 67 20 20 00 00 00 01 00",
            hexOf(written([&](FILE *f) { return stringChunkWrite(f, NULL); })));
  EXPECT_EQ("73 74 72 69 6E 67 20 20 00 00 00 03 61 62 00",
            hexOf(written([&](FILE *f) { return stringChunkWrite(f, "ab"); })));
  EXPECT_EQ("62 79 74 65 20 20 20 20 00 00 00 01 41",
            hexOf(written([&](FILE *f) { return byteChunkWrite(f, &c); })));
  EXPECT_EQ("77 6F 72 64 20 20 20 20 00 00 00 02 FF FE",
            hexOf(written([&](FILE *f) { return wordChunkWrite(f, &w); })));
  // 258 is 0x0102, so a length written in the wrong byte order would show. The header writer takes
  // the length on trust: here 8 payload bytes follow, not 258.
  EXPECT_EQ("72 61 73 74 65 72 20 20 00 00 01 02 12 34 56 78 BF C0 00 00",
            hexOf(written([&](FILE *f) {
              return chunkWriteHeader(f, "raster", 258) && chunkWriteInt(f, 0x12345678) && chunkWriteFloat(f, -1.5f);
            })));
  // The sizes are those of the payload alone, without the 12 bytes of the header.
  EXPECT_EQ(1, byteChunkSize());
  EXPECT_EQ(2, wordChunkSize());
  EXPECT_EQ(4, dwordChunkSize(&one));
  EXPECT_EQ(4, floatChunkSize());
  EXPECT_EQ(3, stringChunkSize("ab"));
  EXPECT_EQ(1, stringChunkSize(NULL));

  FILE *f = tmpfile();
  // Ten characters do not fit the 8-byte tag, and a negative length is refused as well.
  EXPECT_FALSE(chunkWriteHeader(f, "toolongtag", 0));
  EXPECT_FALSE(chunkWriteHeader(f, "dword", -1));
  fclose(f);
}

TEST(Chunk, ByteSwaps)
{
  short s = 0x1234;
  EXPECT_EQ(0x3412, byteSwap16(&s));
  EXPECT_EQ(0x3412, s);
  int v = 0x11223344;
  byteSwap32(&v);
  EXPECT_EQ(0x44332211, v);
  // With the top bit set, a swap that shifts a signed value right would smear ones into the
  // result.
  v = (int)0x80000001u;
  byteSwap32(&v);
  EXPECT_EQ(0x01000080, v);
}

class ChunkStream : public testing::TestWithParam<streamKind> {
 protected:
  // Starts with a null f, so TearDown is harmless for a test that fails before it opens anything.
  streamDef s{};
  // Does not close a stream opened earlier: a test that opens several closes each one first and
  // sets f to NULL, or TearDown would close it a second time.
  void open(const std::string &bytes) { streamOpen(&s, GetParam(), bytes); }
  void TearDown() override
  {
    if (s.f)
      fclose(s.f);
  }
};

TEST_P(ChunkStream, PrimitivesRoundTrip)
{
  char c = (char)0xE9;
  short w = -12345;
  int d = -123456789;
  // Negative zero compares equal to zero, so the sign bit is checked separately below; together
  // they show that the bits survive.
  float fl = -0.0f;
  open(written([&](FILE *f) {
    return byteChunkWrite(f, &c) && wordChunkWrite(f, &w) && dwordChunkWrite(f, &d) && floatChunkWrite(f, &fl) &&
           stringChunkWrite(f, NULL) && stringChunkWrite(f, "h\xE9llo");
  }));
  chunkHeaderDef h;
  char c2 = 0;
  short w2 = 0;
  int d2 = 0;
  float f2 = 1;
  char *s1 = NULL, *s2 = NULL;
  ASSERT_TRUE(chunkHeaderRead(s.f, &h, chunkFileRemaining(s.f)));
  // The tag is kept with its padding, whereas chunkIs accepts a name with or without the blanks.
  EXPECT_STREQ("byte    ", h.tag);
  EXPECT_TRUE(byteChunkRead(s.f, &h, &c2));
  ASSERT_TRUE(chunkHeaderRead(s.f, &h, chunkFileRemaining(s.f)));
  EXPECT_TRUE(chunkIs(&h, "word"));
  EXPECT_TRUE(wordChunkRead(s.f, &h, &w2));
  ASSERT_TRUE(chunkHeaderRead(s.f, &h, chunkFileRemaining(s.f)));
  EXPECT_TRUE(chunkIs(&h, "dword   "));
  EXPECT_TRUE(dwordChunkRead(s.f, &h, &d2));
  ASSERT_TRUE(chunkHeaderRead(s.f, &h, chunkFileRemaining(s.f)));
  EXPECT_TRUE(floatChunkRead(s.f, &h, &f2));
  ASSERT_TRUE(chunkHeaderRead(s.f, &h, chunkFileRemaining(s.f)));
  EXPECT_TRUE(stringChunkRead(s.f, &h, &s1));
  ASSERT_TRUE(chunkHeaderRead(s.f, &h, chunkFileRemaining(s.f)));
  EXPECT_TRUE(stringChunkRead(s.f, &h, &s2));
  EXPECT_EQ(0, chunkFileRemaining(s.f));
  // The limit of 100 would allow a header, so the refusal has to come from the failed read itself.
  EXPECT_FALSE(chunkHeaderRead(s.f, &h, 100)) << "end of file";

  EXPECT_EQ(c, c2);
  EXPECT_EQ(w, w2);
  EXPECT_EQ(d, d2);
  EXPECT_TRUE(signbit(f2) && f2 == 0.0f);
  ASSERT_NE(nullptr, s1);
  EXPECT_STREQ("", s1) << "a stored NULL comes back empty";
  EXPECT_STREQ("h\xE9llo", s2);
  // stringChunkRead hands over an allocated string, which the caller releases with memFree.
  memFree(s1);
  memFree(s2);
}

// A container of three children: an unknown 5-byte chunk, a dword, a string.
TEST_P(ChunkStream, ContainerLoopSkipsUnknownTags)
{
  // The children take 17, 16 and 15 bytes with their headers, 48 in all. Strings holding zero
  // bytes are built with an explicit count, as the literal would otherwise end at the first zero.
  std::string body = testChunkHeader("mystery ", 5) + "12345" + testChunkHeader("dword   ", 4) + std::string("\0\0\1\0", 4) +
                     testChunkHeader("string  ", 3) + std::string("hi\0", 3);
  open(testChunkHeader("group   ", (uint32_t)body.size()) + body);
  chunkHeaderDef top, h;
  ASSERT_TRUE(chunkHeaderRead(s.f, &top, chunkFileRemaining(s.f)));
  ASSERT_TRUE(chunkIs(&top, "group"));
  chunkReaderDef kids = chunkReaderOf(s.f, top.length);
  int value = 0, seen = 0;
  char *text = NULL;
  while (chunkNext(&kids, &h)) {
    if (seen++ == 0) {
      // chunkNext deducts header and payload when it hands out the header: 48 - 17 = 31 before the
      // payload is touched. The loop body must still consume exactly that payload, or the next
      // header is read from the wrong place.
      EXPECT_EQ(top.length - 17, kids.left) << "the whole child counts as used";
    }
    if (chunkIs(&h, "dword"))
      ASSERT_TRUE(dwordChunkRead(s.f, &h, &value));
    else if (chunkIs(&h, "string"))
      ASSERT_TRUE(stringChunkRead(s.f, &h, &text));
    else
      ASSERT_TRUE(chunkSkip(s.f, &h));
  }
  // The loop ends in the same way at the container's end and at a bad header; failed tells the two
  // apart.
  EXPECT_FALSE(kids.failed);
  EXPECT_EQ(0, kids.left);
  EXPECT_EQ(3, seen);
  EXPECT_EQ(256, value);
  EXPECT_STREQ("hi", text);
  memFree(text);
}

struct badCaseDef {
  const char *name;
  std::string bytes;
  int64_t remaining;  // -1: what the file holds
  int ok;             // expected result of reading one chunk
};

// Reads one chunk: header, then its payload by tag (unknown tags skipped).
int readOne(FILE *f, int64_t remaining)
{
  // Gives nonzero when both header and payload are accepted. The values read are dropped, since
  // the malformed cases ask just for acceptance or refusal.
  chunkHeaderDef h;
  if (!chunkHeaderRead(f, &h, remaining < 0 ? chunkFileRemaining(f) : remaining))
    return 0;
  char c;
  short w;
  int d;
  float x;
  if (chunkIs(&h, "byte"))
    return byteChunkRead(f, &h, &c);
  if (chunkIs(&h, "word"))
    return wordChunkRead(f, &h, &w);
  if (chunkIs(&h, "dword"))
    return dwordChunkRead(f, &h, &d);
  if (chunkIs(&h, "float"))
    return floatChunkRead(f, &h, &x);
  if (chunkIs(&h, "string")) {
    char *s = NULL;
    int ok = stringChunkRead(f, &h, &s);
    // A string is handed out exactly when the read succeeds; after a failure the pointer is NULL
    // and memFree is still called on it.
    EXPECT_EQ(ok != 0, s != NULL);
    memFree(s);
    return ok;
  }
  return chunkSkip(f, &h);
}

TEST_P(ChunkStream, MalformedInputIsRefused)
{
  const std::string four("\0\0\0\7", 4);
  // As signed 32-bit numbers 0xFFFFFFFF is -1 and 0x80000000 the lowest value, so both lengths are
  // negative. The limits 15 and 11 are one byte short of a whole dword chunk (12 + 4) and of a
  // header. The truncated payload is given a limit of 16, which lets the header pass and leaves
  // the payload reader to find the end of the file.
  const badCaseDef cases[] = {
      {"valid dword", testChunkHeader("dword   ", 4) + four, -1, 1},
      {"valid empty marker", testChunkHeader("marker  ", 0), -1, 1},
      {"valid unknown skipped", testChunkHeader("mystery ", 3) + "abc", -1, 1},
      {"negative length", testChunkHeader("mystery ", 0xFFFFFFFF) + four, -1, 0},
      {"length just above 2^31", testChunkHeader("mystery ", 0x80000000) + four, -1, 0},
      {"huge length", testChunkHeader("string  ", 0x7FFFFFFF) + std::string("a\0", 2), -1, 0},
      {"length beyond the file", testChunkHeader("mystery ", 10) + "abcde", -1, 0},
      {"length beyond the container", testChunkHeader("dword   ", 4) + four, 15, 0},
      {"container smaller than a header", testChunkHeader("marker  ", 0), 11, 0},
      {"short primitive payload", testChunkHeader("dword   ", 2) + std::string("\0\7", 2), -1, 0},
      {"primitive payload too long", testChunkHeader("word    ", 4) + four, -1, 0},
      {"byte of length 0", testChunkHeader("byte    ", 0), -1, 0},
      {"float of length 8", testChunkHeader("float   ", 8) + four + four, -1, 0},
      {"string without terminator", testChunkHeader("string  ", 2) + "ab", -1, 0},
      {"empty string payload", testChunkHeader("string  ", 0), -1, 0},
      {"truncated in the tag", std::string("dwor"), -1, 0},
      {"truncated in the length", std::string("dword   \0\0", 10), -1, 0},
      {"truncated payload", testChunkHeader("dword   ", 4) + std::string("\0\0", 2), 16, 0},
      {"empty file", std::string(), -1, 0},
  };
  for (const badCaseDef &c : cases) {
    open(c.bytes);
    EXPECT_EQ(c.ok, readOne(s.f, c.remaining)) << c.name;
    fclose(s.f);
    s.f = NULL;
  }
}

TEST_P(ChunkStream, PayloadReadersCheckWhatIsThere)
{
  // Headers a caller made up: the readers still never read past the file.
  open(std::string("\0\7", 2));
  chunkHeaderDef h;
  // Nine bytes take in the terminator after the 8-character tag.
  memcpy(h.tag, "dword   ", 9);
  h.length = 4;
  int d = 99;
  EXPECT_FALSE(dwordChunkRead(s.f, &h, &d));
  // The failed read may have consumed the two bytes, so the stream goes back to the start for the
  // next reader.
  rewind(s.f);
  memcpy(h.tag, "string  ", 9);
  h.length = 0x7FFFFFFF;
  // Starts out non-null so that the check below shows the reader clearing it on failure. The block
  // count shows that nothing stays allocated after the huge length is refused.
  char *str = (char *)"x";
  int64_t blocks = memLiveBlocks();
  EXPECT_FALSE(stringChunkRead(s.f, &h, &str));
  EXPECT_EQ(nullptr, str);
  EXPECT_EQ(blocks, memLiveBlocks());
  h.length = -3;
  EXPECT_FALSE(chunkSkip(s.f, &h));
  // Nothing rewinds the stream after the string read, so the skip of 2 further down succeeds just
  // because the refused calls left both bytes unread.
  h.length = 3;
  EXPECT_FALSE(chunkSkip(s.f, &h)) << "a skip never moves past the end";
  h.length = 2;
  EXPECT_TRUE(chunkSkip(s.f, &h));
  int32_t v;
  EXPECT_FALSE(chunkReadInt(s.f, &v));
}

// A child that fits in the file but not in its parent is refused, so a reader
// never runs into its parent's next sibling.
TEST_P(ChunkStream, ChildLongerThanItsContainer)
{
  // The child needs 16 bytes and the group claims 10, while the file has 28 after the group's
  // header. A limit taken from the file would let the child through.
  std::string child = testChunkHeader("dword   ", 4) + std::string("\0\0\0\5", 4);
  open(testChunkHeader("group   ", 10) + child + testChunkHeader("marker  ", 0));
  chunkHeaderDef top, h;
  ASSERT_TRUE(chunkHeaderRead(s.f, &top, chunkFileRemaining(s.f)));
  EXPECT_FALSE(chunkHeaderRead(s.f, &h, top.length));
}

// The cursor over a container's children: how many it hands out, whether it
// ends on a failure, and chunkSkipAll's verdict on the same bytes.
TEST_P(ChunkStream, CursorEndsAtTheContainerOrAtABadHeader)
{
  // The marker takes 12 bytes and the word 14, so both fill 26. A limit of 14 ends cleanly after
  // the word; 20 leaves 6 bytes, too few for a header, which is a failure; 13 is one short of the
  // word itself. In the last case the length promises 26 bytes but the file holds 20.
  const std::string marker = testChunkHeader("marker  ", 0), word = testChunkHeader("word    ", 2) + "ab";
  struct {
    const char *name;
    std::string bytes;
    int64_t length;  // the container's bytes handed to the cursor
    int children;    // headers handed out
    int failed;
  } cases[] = {
      {"no bytes", "", 0, 0, 0},
      {"negative length", marker, -4, 0, 0},
      {"two children filling it", word + marker, 26, 2, 0},
      {"bytes after the container are not read", word + marker, 14, 1, 0},
      {"a short header after a child", word + marker, 20, 1, 1},
      {"a child longer than what is left", word + marker, 13, 0, 1},
      {"the file ends in a header", word + "marker", 26, 1, 1},
  };
  for (const auto &c : cases) {
    // Each case runs twice on a freshly opened stream, once through the cursor and once through
    // chunkSkipAll, which must succeed exactly where the cursor ends without failure.
    for (int skipAll = 0; skipAll < 2; skipAll++) {
      open(c.bytes);
      if (skipAll) {
        EXPECT_EQ(!c.failed, chunkSkipAll(s.f, c.length)) << c.name;
      } else {
        chunkReaderDef kids = chunkReaderOf(s.f, c.length);
        chunkHeaderDef h;
        int n = 0;
        while (chunkNext(&kids, &h)) {
          n++;
          ASSERT_TRUE(chunkSkip(s.f, &h)) << c.name;
        }
        EXPECT_EQ(c.children, n) << c.name;
        EXPECT_EQ(c.failed, kids.failed) << c.name;
        // Holds after a clean end and after a failure alike, so a caller may ask again without
        // reading into what follows the container.
        EXPECT_FALSE(chunkNext(&kids, &h)) << c.name << ": an ended cursor stays ended";
      }
      fclose(s.f);
      s.f = NULL;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, ChunkStream, testing::Values(kFile, kMemory),
                         [](const testing::TestParamInfo<streamKind> &i) {
                           // Names the two runs File and Memory in the test output in place of the
                           // default index numbers.
                           return std::string(i.param == kFile ? "File" : "Memory");
                         });

}  // namespace
