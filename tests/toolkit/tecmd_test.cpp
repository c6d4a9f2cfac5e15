// Text editor commands: set text, loading and saving text files, find and
// replace (across the 1024-character steps of the buffer), go to line and
// indentation.
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "editkit.h"
#include "paths.h"
#include "tecmd.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

class teCmd : public editorTest {
 protected:
  // 8 columns and 5 rows.
  void open(const char *text) { editorTest::open(text, 87, 103); }
};

TEST_F(teCmd, setTextStartsAfresh)
{
  open("old text");
  te()->modified = 1;
  caretTo(4);
  select(1, 3);
  te()->firstLine = 1;
  textEditSetText(ed, "new\ntext\n");
  EXPECT_EQ(text(), "new\ntext\n");
  EXPECT_EQ(te()->nbLines, 3);
  EXPECT_EQ(caret(), 0);
  EXPECT_EQ(selected(), "<none>");
  EXPECT_EQ(te()->firstLine, 0);
  EXPECT_FALSE(te()->modified);
  EXPECT_TRUE(pixelsFresh());
  textEditSetText(ed, NULL);
  EXPECT_EQ(text(), "");
}

// ---- files ----

TEST_F(teCmd, loadTurnsCrLfIntoLfAndTabsIntoBlanks)
{
  std::string dir = testTempDir("teLoad");
  std::string path = dir + "/script.zvs";
  ASSERT_TRUE(testWriteFile(path, std::string("a\tb\r\n\tc\r\nd\re", 12) + std::string(1, '\0') + "f\r\n"));
  open("before");
  te()->modified = 1;
  ASSERT_EQ(textEditLoad(ed, path.c_str()), 1);
  EXPECT_EQ(text(), "a    b\n    c\ndef\n");
  EXPECT_FALSE(te()->modified);
  EXPECT_EQ(caret(), 0);
  EXPECT_EQ(selected(), "<none>");
  EXPECT_TRUE(pixelsFresh());
  // Tabs that widen a file past its buffer's capacity.
  std::string tabs(1000, '\t');
  ASSERT_TRUE(testWriteFile(path, tabs));
  ASSERT_EQ(textEditLoad(ed, path.c_str()), 1);
  EXPECT_EQ(text(), std::string(4000, ' '));
  // Nothing to read: the editor stays as it is.
  textEditSetText(ed, "kept");
  te()->modified = 1;
  EXPECT_EQ(textEditLoad(ed, (dir + "/missing.zvs").c_str()), 0);
  EXPECT_EQ(textEditLoad(ed, dir.c_str()), 0);
  EXPECT_EQ(text(), "kept");
  EXPECT_TRUE(te()->modified);
}

TEST_F(teCmd, saveWritesCrLfAndKeepsTheOldFileAsBackup)
{
  // A dotted folder name: the backup stays beside the file.
  std::string dir = testTempDir("teSave") + "/scripts.v2";
  mkdir(dir.c_str(), 0755);
  struct {
    const char *name, *bak;
  } cases[] = {{"/tool.zvs", "/tool.bak"}, {"/notes", "/notes.bak"}, {"/.hidden", "/.hidden.bak"}};
  open("");
  for (auto &c : cases) {
    std::string path = dir + c.name;
    ASSERT_TRUE(testWriteFile(path, "old\r\n"));
    textEditSetText(ed, "line 1\nline 2\n");
    te()->modified = 1;
    ASSERT_TRUE(textEditSave(ed, path.c_str())) << c.name;
    EXPECT_EQ(testReadFile(path), "line 1\r\nline 2\r\n");
    EXPECT_EQ(testReadFile(dir + c.bak), "old\r\n") << c.name;
    EXPECT_FALSE(te()->modified);
  }
  // A new file needs no backup; backslashes are separators.
  std::string fresh = dir + "\\fresh.txt";
  textEditSetText(ed, "x");
  ASSERT_TRUE(textEditSave(ed, fresh.c_str()));
  EXPECT_EQ(testReadFile(dir + "/fresh.txt"), "x");
  struct stat st;
  EXPECT_NE(stat((dir + "/fresh.bak").c_str(), &st), 0);
  // Saved again, the first version becomes the backup; the file loads back.
  textEditSetText(ed, "y\n");
  ASSERT_TRUE(textEditSave(ed, (dir + "/fresh.txt").c_str()));
  EXPECT_EQ(testReadFile(dir + "/fresh.bak"), "x");
  ASSERT_EQ(textEditLoad(ed, (dir + "/fresh.txt").c_str()), 1);
  EXPECT_EQ(text(), "y\n");
}

TEST_F(teCmd, failedSaveLeavesFilesAndModifiedAsTheyWere)
{
  std::string dir = testTempDir("teSaveFail");
  std::string folder = dir + "/work.zvs";
  mkdir(folder.c_str(), 0755);
  ASSERT_TRUE(testWriteFile(dir + "/work.bak", "older backup"));
  open("text");
  te()->modified = 1;
  EXPECT_FALSE(textEditSave(ed, (dir + "/missing/a.zvs").c_str()));
  EXPECT_FALSE(textEditSave(ed, folder.c_str()));  // a folder is not replaced
  EXPECT_FALSE(textEditSave(ed, (dir + "/").c_str()));
  EXPECT_FALSE(textEditSave(ed, ""));
  EXPECT_TRUE(te()->modified);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(testReadFile(dir + "/work.bak"), "older backup");
  // No temporary file is left behind.
  char **dirs = NULL, **files = NULL;
  std::string here = dir;
  char *cwd = getCurrentDir();
  ASSERT_EQ(setCurrentDir(here.c_str()), 0);
  listDirectory(&dirs, &files);
  setCurrentDir(cwd);
  memFree(cwd);
  int count = 0;
  for (char **f = files; f && *f; f++)
    count++;
  EXPECT_EQ(count, 1);  // work.bak
  if (files && files[0])
    memFree(files[0]);
  memFree(files);
  memFree(dirs[0]);
  memFree(dirs);
}

// ---- find and replace ----

TEST_F(teCmd, findInEachArea)
{
  open("cat bat cart\ncoat caat");
  struct {
    const char *pattern;
    int area, caret, selS, selE;  // selS < 0: no selection before
    int found, start, end;
  } cases[] = {
      {"at", TE_AREA_TEXT, 8, -1, 0, 1, 1, 3},
      {"at", TE_AREA_CARET, 5, -1, 0, 1, 5, 7},
      {"c?r", TE_AREA_CARET, 0, -1, 0, 1, 8, 11},
      {"ca+t", TE_AREA_CARET, 12, -1, 0, 1, 18, 22},
      {"ca+t", TE_AREA_CARET, 19, -1, 0, 0, 0, 0},      // no wrap-around
      {"at", TE_AREA_SELECTION, 0, -1, 0, 0, 0, 0},     // no selection
      {"at", TE_AREA_SEL_CARET, 0, -1, 0, 0, 0, 0},
      {"b?t", TE_AREA_SELECTION, 0, 2, 8, 1, 4, 7},
      {"cart", TE_AREA_SELECTION, 0, 2, 10, 0, 0, 0},   // ends beyond the selection
      {"at", TE_AREA_SEL_CARET, 3, 0, 8, 1, 5, 7},
      {"at", TE_AREA_SEL_CARET, 7, 0, 8, 0, 0, 0},
      {"", TE_AREA_TEXT, 0, -1, 0, 0, 0, 0},
      {"at", 5, 0, -1, 0, 0, 0, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " area " << c.area << " caret " << c.caret);
    te()->selStartCol = -1;
    if (c.selS >= 0)
      select(c.selS, c.selE);
    caretTo(c.caret);
    wildcardResultDef m = textEditFind(ed, c.pattern, c.area);
    ASSERT_EQ(m.found, c.found);
    if (!c.found) {
      EXPECT_EQ(caret(), c.caret);
      continue;
    }
    EXPECT_EQ(m.start - te()->text, c.start);
    EXPECT_EQ(m.end - te()->text, c.end);
    EXPECT_EQ(caret(), c.end);
    int limit = std::max(0, te()->nbLines - textEditVisibleLines());
    EXPECT_EQ(te()->firstLine, std::min(limit, std::max(0, te()->cursorLine - 1)));
    if (c.area <= TE_AREA_TEXT)
      EXPECT_EQ(selected(), text().substr((size_t)c.start, (size_t)(c.end - c.start)));
    else
      EXPECT_EQ(selected(), text().substr((size_t)c.selS, (size_t)(c.selE - c.selS)));
  }
}

TEST_F(teCmd, findAgainContinuesBehindTheMatch)
{
  open("ab ab ab");
  int starts[4];
  for (int i = 0; i < 4; i++) {
    wildcardResultDef m = textEditFind(ed, "ab", i ? TE_AREA_CARET : TE_AREA_TEXT);
    starts[i] = m.found ? (int)(m.start - te()->text) : -1;
  }
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], 3);
  EXPECT_EQ(starts[2], 6);
  EXPECT_EQ(starts[3], -1);
}

TEST_F(teCmd, replaceShorterEqualAndLonger)
{
  open("one two three");
  struct {
    const char *pattern, *replacement, *result;
  } cases[] = {
      {"two", "2", "one 2 three"},
      {"one", "ONE", "ONE 2 three"},
      {"three", "three and four", "ONE 2 three and four"},
      {" 2", NULL, "ONE three and four"},
  };
  for (auto &c : cases) {
    wildcardResultDef m = textEditFind(ed, c.pattern, TE_AREA_TEXT);
    ASSERT_TRUE(m.found) << c.pattern;
    te()->modified = 0;
    textEditReplace(ed, &m, c.replacement, TE_AREA_TEXT);
    EXPECT_EQ(text(), c.result);
    EXPECT_TRUE(te()->modified);
    const char *rep = c.replacement ? c.replacement : "";
    EXPECT_EQ(selected(), rep);
    EXPECT_EQ(caret(), (int)(m.start - te()->text) + (int)strlen(rep));
  }
  // A match that is not found, or that lies outside the text, changes nothing.
  wildcardResultDef none = textEditFind(ed, "zzz", TE_AREA_TEXT);
  textEditReplace(ed, &none, "x", TE_AREA_TEXT);
  char other[] = "elsewhere";
  wildcardResultDef foreign = {1, other, other + 4};
  textEditReplace(ed, &foreign, "x", TE_AREA_TEXT);
  EXPECT_EQ(text(), "ONE three and four");
  textEditDraw(ed);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(teCmd, replaceAcrossTheBufferSteps)
{
  // 1020 characters: a longer replacement no longer fits the buffer.
  std::string t = std::string(1010, '.') + "needle...";
  t += "x";
  ASSERT_EQ(t.size(), 1020u);
  open(t.c_str());
  char *before = te()->text;
  wildcardResultDef m = textEditFind(ed, "needle", TE_AREA_TEXT);
  ASSERT_TRUE(m.found);
  textEditReplace(ed, &m, "a much longer needle", TE_AREA_TEXT);
  EXPECT_NE(te()->text, before);
  std::string want = std::string(1010, '.') + "a much longer needle...x";
  EXPECT_EQ(text(), want);
  // A match that straddles offset 1024, replaced by a shorter text.
  m = textEditFind(ed, "longer needle", TE_AREA_TEXT);
  ASSERT_TRUE(m.found);
  EXPECT_LT(m.start - te()->text, 1024);
  EXPECT_GT(m.end - te()->text, 1024);
  textEditReplace(ed, &m, "!", TE_AREA_TEXT);
  EXPECT_EQ(text(), std::string(1010, '.') + "a much !...x");
  EXPECT_EQ(selected(), "!");
  textEditDraw(ed);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(teCmd, replaceAllLoopMatchesAPlainReplace)
{
  // Matches crossing 1024 and 2048; the text grows through both steps.
  std::string t;
  for (int i = 0; i < 300; i++)
    t += "ab" + std::string((size_t)(i % 7), 'c') + "\n";
  open(t.c_str());
  std::string want;
  for (size_t i = 0; i < t.size(); i++)
    want += t.compare(i, 2, "ab") == 0 ? (i++, std::string("ABAB")) : std::string(1, t[i]);
  int n = 0;
  for (wildcardResultDef m = textEditFind(ed, "ab", TE_AREA_TEXT); m.found; m = textEditFind(ed, "ab", TE_AREA_CARET)) {
    textEditReplace(ed, &m, "ABAB", TE_AREA_CARET);
    n++;
  }
  EXPECT_EQ(n, 300);
  EXPECT_EQ(text(), want);
  EXPECT_GT(textEditCapacity((int64_t)want.size()), 2048);
}

TEST_F(teCmd, replaceWithinTheSelectionKeepsIt)
{
  open("x aa aa aa x");
  select(2, 10);
  caretTo(2);
  int n = 0;
  for (wildcardResultDef m = textEditFind(ed, "aa", TE_AREA_SEL_CARET); m.found;
       m = textEditFind(ed, "aa", TE_AREA_SEL_CARET), n++)
    textEditReplace(ed, &m, "bbb", TE_AREA_SEL_CARET);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(text(), "x bbb bbb bbb x");
  EXPECT_EQ(selected(), "bbb bbb bbb");
}

// ---- go to line and indentation ----

TEST_F(teCmd, gotoLine)
{
  open("abcdefghijk\nl\nmn\n");  // display lines: abcdefgh, ijk, l, mn, ""
  ASSERT_EQ(te()->nbLines, 5);
  textEditGotoLine(ed, 1, 3);
  EXPECT_EQ(te()->cursorLine, 3);
  EXPECT_EQ(te()->cursorCol, 1);
  EXPECT_EQ(te()->firstLine, 0);  // 2, limited by the view of 5 lines
  EXPECT_EQ(editHooks.afterCount, 1);
  textEditGotoLine(ed, 9, 1);
  EXPECT_EQ(te()->cursorLine, 1);
  EXPECT_EQ(te()->cursorCol, 3);
  textEditGotoLine(ed, -4, 4);  // limited to the 3 line feeds
  EXPECT_EQ(te()->cursorLine, 3);
  EXPECT_EQ(te()->cursorCol, 0);
  for (int bad : {0, 5, -1, 99})
    textEditGotoLine(ed, 0, bad);
  EXPECT_EQ(editHooks.afterCount, 3);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(teCmd, indentAndUnindent)
{
  struct {
    const char *text;
    int s, e, n;
    const char *result, *sel;
  } cases[] = {
      // From column 0 of the first line: that line too.
      {"ab\ncd\nef", 0, 4, 2, "  ab\n  cd\nef", "  ab\n  c"},
      // From inside a line: only the lines starting in the selection.
      {"ab\ncd\nef", 1, 7, 1, "ab\n cd\n ef", "b\n cd\n e"},
      // A selection ending at the start of a line indents that line.
      {"ab\ncd\nef", 3, 6, 3, "ab\n   cd\n   ef", "   cd\n   "},
      // Inside one line, not at its start: nothing.
      {"ab\ncd", 1, 2, 2, "ab\ncd", "b"},
      // Unindent: at most -n blanks, nothing else; the line after the
      // selection is left alone, a line starting at its end is not.
      {"   a\n b\nc\n  d", 0, 9, -2, " a\nb\nc\n  d", " a\nb\nc"},
      {"   a\n b\nc\n  d", 0, 10, -2, " a\nb\nc\nd", " a\nb\nc\n"},
      {"\t a\n    b", 0, 9, -3, "\t a\n b", "\t a\n b"},
      {"  a\n  b", 2, 6, -2, "  a\nb", "a\n"},
  };
  open("");
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    textEditSetText(ed, c.text);
    select(c.s, c.e);
    textEditDraw(ed);
    textEditIndent(ed, c.n);
    EXPECT_EQ(text(), c.result);
    EXPECT_EQ(selected(), c.sel);
    if (text() != c.text) {
      EXPECT_EQ(caret(), textEditOffset(ed, te()->selEndCol, te()->selEndLine));
    }
    EXPECT_EQ(te()->modified, text() != c.text);
    EXPECT_TRUE(pixelsFresh());
  }
  textEditSetText(ed, "ab\ncd");
  textEditIndent(ed, 2);  // no selection
  select(0, 4);
  textEditIndent(ed, 0);
  EXPECT_EQ(text(), "ab\ncd");
  EXPECT_FALSE(te()->modified);
  // Indenting past the buffer's capacity.
  std::string lines;
  for (int i = 0; i < 400; i++)
    lines += "x\n";
  textEditSetText(ed, lines.c_str());
  select(0, (int)lines.size());
  textEditIndent(ed, 2);
  std::string want;
  for (int i = 0; i < 400; i++)
    want += "  x\n";
  EXPECT_EQ(text(), want + "  ");
  textEditIndent(ed, -2);
  EXPECT_EQ(text(), lines);
}

}  // namespace
