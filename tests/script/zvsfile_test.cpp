// File builtins: text and binary reading and writing with byte order,
// checked byte for byte, and streams closed with the context.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scrctx.h"
#include "scriptkit.h"
#include "zvsfile.h"
#include "zvstring.h"

namespace {

// A context and a temporary folder, removed at the end.
struct fileCase : scriptKitContext {
  std::string dir;
  fileCase()
  {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zvsfileXXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~fileCase()
  {
    // This body runs before the base class is destroyed, so a stream left open by a failed test
    // loses its directory entry first and cannot bring the file back.
    std::string cmd = "rm -rf " + dir;
    if (system(cmd.c_str()) != 0)
      ADD_FAILURE() << "cannot remove " << dir;
  }
  // Turns C++ text into the word a builtin takes; going through c_str cuts it at the first zero
  // byte.
  int32_t str(const std::string &s) { return scriptStringValue(ctx, scriptStringNew(ctx, s.c_str())); }
  int32_t path(const char *name) { return str(dir + "/" + name); }
  std::string text(int32_t word)
  {
    scriptStringDef *s = scriptStringOf(ctx, word);
    // The marker keeps a NULL string apart from an empty one, which the end-of-file checks below
    // depend on.
    return s ? std::string(s->data, s->len) : "<null>";
  }
  void put(const char *name, const std::string &bytes)
  {
    FILE *f = fopen((dir + "/" + name).c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string get(const char *name)
  {
    FILE *f = fopen((dir + "/" + name).c_str(), "rb");
    if (!f)
      return "<missing>";
    std::string out;
    // An int, so that a 0xff byte stays distinct from EOF.
    int ch;
    while ((ch = fgetc(f)) != EOF)
      out += (char)ch;
    fclose(f);
    return out;
  }
};

TEST(ScriptFiles, ByteOrderOfBinaryNumbers)
{
  fileCase c;
  // The length is given because the text ends in zero bytes. The 12 bytes are two words, a dword
  // and a float, read in that order below.
  c.put("w", std::string("\x12\x34\xff\xff\xff\xff\xff\xff\x3f\x80\x00\x00", 12));
  struct order {
    int bigEndian;
    int32_t word, ffff, dword;
    // The same bytes in both orders: 12 34 read low byte first is 0x3412, or 13330, and 3f 80 00
    // 00 becomes 0x0000803f, a denormal of 32831 * 2^-149, about 4.6006e-41. The ff bytes read
    // alike either way; they show that a word is zero-extended to 65535 while a dword keeps its
    // sign.
    float f;
  } orders[] = {{1, 0x1234, 65535, -1, 1.0f}, {0, 13330, 65535, -1, 4.6006e-41f}};
  for (const order &o : orders) {
    int32_t f = c(readFileBinaryNew, {c.path("w"), o.bigEndian});
    ASSERT_NE(f, 0);
    EXPECT_EQ(c(readFileIsEof, {f}), 0);
    EXPECT_EQ(c(readFileGetWord, {f}), o.word);
    EXPECT_EQ(c(readFileGetWord, {f}), o.ffff);
    EXPECT_EQ(c(readFileGetDWord, {f}), o.dword);
    EXPECT_EQ(vmFloatFromWord(c(readFileGetFloat, {f})), o.f);
    EXPECT_EQ(c(readFileGetByte, {f}), 0);  // past the end
    EXPECT_EQ(c(readFileIsEof, {f}), 1);
    c(readFileClose, {f});
  }
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptFiles, WrittenBigEndianReadBackLittleEndian)
{
  fileCase c;
  int32_t w = c(writeFileBinaryNew, {c.path("b"), 1});
  c(writeFilePutWord, {w, 0x1234});
  c(writeFilePutDWord, {w, 0x01020304});
  c(writeFilePutFloat, {w, vmWordFromFloat(1.0f)});
  // Only the low byte is written: 321 is 0x141, so the file ends in 0x41.
  c(writeFilePutByte, {w, 321});
  c(readFileClose, {w});
  EXPECT_EQ(c.get("b"), std::string("\x12\x34\x01\x02\x03\x04\x3f\x80\x00\x00\x41", 11));
  int32_t r = c(readFileBinaryNew, {c.path("b"), 0});
  EXPECT_EQ(c(readFileGetWord, {r}), 13330);
  c(readFileClose, {r});

  int32_t le = c(writeFileBinaryNew, {c.path("l"), 0});
  c(writeFilePutWord, {le, 0x1234});
  c(writeFilePutDWord, {le, -2});  // writeFilePutInt is bound to it
  c(readFileClose, {le});
  EXPECT_EQ(c.get("l"), std::string("\x34\x12\xfe\xff\xff\xff", 6));
}

TEST(ScriptFiles, TextForms)
{
  fileCase c;
  int32_t w = c(writeFileTextNew, {c.path("t")});
  // A text word is reduced to 16 bits and printed in decimal: 70000 - 65536 = 4464. The byte after
  // it goes out as the character A, not as a number.
  c(writeFilePutWord, {w, 70000});
  c(writeFilePutByte, {w, 65});
  c(writeFilePutDWord, {w, -12});
  c(writeFilePutByte, {w, ' '});
  c(writeFilePutFloat, {w, vmWordFromFloat(2.5f)});
  c(writeFilePutLine, {w, c.str("\nend\n")});
  c(writeFilePutLine, {w, 0});  // NULL string: nothing
  // Must stay ahead of the close, which would flush the text anyway and prove nothing.
  EXPECT_EQ(c.get("t"), "4464A-12 2.5\nend\n");  // text puts are flushed at once
  c(readFileClose, {w});

  // Covers both line ends and a last line without one: CR LF comes back as a single newline, and
  // the unfinished line comes back without any.
  c.put("lines", "one\r\ntwo\nthree");
  int32_t r = c(readFileTextNew, {c.path("lines")});
  EXPECT_EQ(c(readFileIsEof, {r}), 0);
  EXPECT_EQ(c.text(c(readFileGetLine, {r})), "one\n");
  EXPECT_EQ(c.text(c(readFileGetLine, {r})), "two\n");
  EXPECT_EQ(c.text(c(readFileGetLine, {r})), "three");
  EXPECT_EQ(c(readFileIsEof, {r}), 1);
  EXPECT_EQ(c.text(c(readFileGetLine, {r})), "");
  c(readFileClose, {r});

  c.put("last", "a\n");
  r = c(readFileTextNew, {c.path("last")});
  EXPECT_EQ(c.text(c(readFileGetLine, {r})), "a\n");
  // Having read the last newline is not yet the end; it takes one more read that finds nothing. A
  // script looping on this test therefore sees one extra empty line, unlike the file above, where
  // reading the unfinished line already met the end.
  EXPECT_EQ(c(readFileIsEof, {r}), 0);
  c(readFileGetLine, {r});
  EXPECT_EQ(c(readFileIsEof, {r}), 1);
  c(readFileClose, {r});
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptFiles, NullNamesAndObjects)
{
  fileCase c;
  EXPECT_EQ(c(readFileTextNew, {c.str("")}), 0);
  EXPECT_EQ(c(readFileTextNew, {0}), 0);
  EXPECT_EQ(c(readFileBinaryNew, {c.path("missing"), 0}), 0);
  EXPECT_EQ(c(writeFileTextNew, {c.str(c.dir + "/no/such/folder/x")}), 0);
  // NULL counts as being at the end, so a read loop on a file that failed to open stops at once.
  EXPECT_EQ(c(readFileIsEof, {0}), 1);
  EXPECT_EQ(c(readFileGetLine, {0}), 0);
  EXPECT_EQ(c(readFileGetWord, {0}), 0);
  c(writeFilePutDWord, {0, 5});
  c(readFileClose, {0});
  EXPECT_TRUE(scriptErrors().empty());
  // A word that is no file: refused with a run-time error.
  int32_t s = c.str("not a file");
  EXPECT_EQ(c(readFileGetByte, {s}), 0);
  c(writeFilePutByte, {0x00123456, 1});
  // One error for each of the two calls; a NULL object, by contrast, is ignored silently.
  EXPECT_EQ(scriptErrors().size(), 2u);
}

int openDescriptors()
{
  // The count includes the two dot entries and the descriptor opendir itself uses. They are the
  // same in each call, so only differences between two counts mean anything.
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  while (d && readdir(d))
    n++;
  if (d)
    closedir(d);
  return n;
}

// A context freed without Close: the output is flushed and the streams are
// closed, so reloading a script leaks no descriptor.
TEST(ScriptFiles, ContextReleaseClosesStreams)
{
  fileCase c;
  c.put("in", "data");
  // Taken after the input file is written and closed, so the loop is all that can change it.
  int before = openDescriptors();
  for (int round = 0; round < 3; round++) {
    scriptContextDef *ctx = scriptContextNew(0);
    int32_t name = scriptStringValue(ctx, scriptStringNew(ctx, (c.dir + "/out").c_str()));
    int32_t inName = scriptStringValue(ctx, scriptStringNew(ctx, (c.dir + "/in").c_str()));
    int32_t args[7] = {name, 0, 0, 0, 0, 0, 0};
    int32_t w = writeFileBinaryNew(ctx, args);
    args[0] = inName;
    // The result is dropped on purpose: nothing but freeing the context can close this stream.
    readFileTextNew(ctx, args);
    args[0] = w;
    args[1] = 'z';
    writeFilePutByte(ctx, args);  // binary puts are buffered
    scriptContextFree(ctx);
    EXPECT_EQ(c.get("out"), "z");
  }
  // Two streams are opened per round, so leaking them would leave six more here.
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
