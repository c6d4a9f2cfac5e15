/*
 * Checks path arithmetic, in-place string edits, line reading, folder listing, file opening and
 * the replacement of files. The path cases are written once with backslashes and a drive, and
 * spell() derives the other two forms, so each rule is tried in all three. Path functions return
 * text that lasts until the next call of the same function, so most results are copied through
 * str() straight away. Tests that change the current folder use the Folders fixture, which puts it
 * back. The last tests cover writing a file under a temporary name and renaming it over its
 * target.
 */
#include <gtest/gtest.h>
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "intutil.h"
#include "paths.h"
#include "strutil.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Gives NULL a visible text, because building a std::string from a null pointer is undefined. A
// missing result then shows up as an ordinary mismatch.
std::string str(const char *s) { return s ? s : "(null)"; }

// The three spellings of one path case: as written with backslashes and a
// drive, with '/' separators, and as a Linux path without the drive.
std::string spell(std::string s, int form)
{
  // The forms build on each other: "C:\a\b" becomes "C:/a/b" in form 1, and form 2 then drops the
  // drive and leaves "/a/b".
  if (form >= 1)
    std::replace(s.begin(), s.end(), '\\', '/');
  if (form == 2) {
    size_t at;
    while ((at = s.find("C:")) != std::string::npos)
      s.erase(at, 2);
  }
  return s;
}

// One row for run(). Functions with a single argument leave b NULL, and maxUp matters only to
// "rel". The expected text is written like the arguments and is spelled the same way before
// comparing.
struct pathCaseDef {
  const char *what;  // function
  const char *a, *b; // arguments
  int maxUp;
  const char *expect;
};

// Calls the function named by the row and copies its result, so the next case cannot overwrite it.
std::string run(const pathCaseDef &c, int form)
{
  std::string a = spell(c.a, form), b = c.b ? spell(c.b, form) : "";
  std::string w = c.what;
  if (w == "ext") {
    // fileExtension takes text that may be written to, so it gets a copy. The result is turned
    // into a string before that copy goes away.
    std::string copy = a;
    return fileExtension(&copy[0]);
  }
  if (w == "noext")
    return str(fileNameNoExt(a.c_str()));
  if (w == "base")
    return str(fileBaseName(a.c_str()));
  if (w == "dir")
    return str(fileDirectory(a.c_str()));
  if (w == "rel")
    return str(pathRelative(a.c_str(), b.c_str(), c.maxUp));
  if (w == "abs")
    return str(pathAbsolute(a.c_str(), b.c_str()));
  // A misspelt name in the table ends here and fails the comparison.
  return "?";
}

TEST(Paths, CasesInEverySpelling)
{
  // maxUp limits how many ".." steps a relative path may use. From C:\a\b to C:\a\c\d.txt takes
  // one, so 1 gives "..\c\d.txt" and 0 gives the path back unchanged. Folders are compared by
  // whole names: C:\a\b and C:\a\bc share only C:\a.
  const pathCaseDef cases[] = {
      {"ext", "a.b\\c", NULL, 0, ".b\\c"},
      {"ext", "abc", NULL, 0, ""},
      {"noext", "scene.3de", NULL, 0, "scene"},
      {"noext", "scene", NULL, 0, "scene"},
      {"noext", "C:\\a.b\\scene", NULL, 0, "C:\\a"},
      {"base", "C:\\a\\b.txt", NULL, 0, "b.txt"},
      {"base", "b.txt", NULL, 0, "b.txt"},
      {"dir", "C:\\a\\b.txt", NULL, 0, "C:\\a\\"},
      {"dir", "b.txt", NULL, 0, ""},
      {"rel", "C:\\a\\b", "C:\\a\\c\\d.txt", 1, "..\\c\\d.txt"},
      {"rel", "C:\\a\\b", "C:\\a\\c\\d.txt", 0, "C:\\a\\c\\d.txt"},
      {"rel", "C:\\a", "C:\\a\\d.txt", 0, "d.txt"},
      {"rel", "C:\\a\\b\\c", "C:\\a\\x\\y\\z.txt", 2, "..\\..\\x\\y\\z.txt"},
      {"rel", "C:\\a\\b", "C:\\a\\bc\\d.txt", 1, "..\\bc\\d.txt"},
      {"rel", "C:\\a\\b", "d.txt", 5, "d.txt"},
      {"abs", "C:\\a", "b\\c.txt", 0, "C:\\a\\b\\c.txt"},
      {"abs", "C:\\a\\b", "..\\c.txt", 0, "C:\\a\\c.txt"},
      {"abs", "C:\\a\\b", "..\\..\\c.txt", 0, "C:\\c.txt"},
      {"abs", "C:\\a\\b", ".\\c.txt", 0, "C:\\a\\b\\c.txt"},
      {"abs", "C:\\a\\", "c.txt", 0, "C:\\a\\c.txt"},
      {"abs", "C:\\a", "\\x\\c.txt", 0, "\\x\\c.txt"},
  };
  for (const pathCaseDef &c : cases)
    for (int form = 0; form < 3; form++)
      EXPECT_EQ(spell(c.expect, form), run(c, form)) << c.what << " " << spell(c.a, form) << " form " << form;

  // Separate on purpose: the root of the form without a drive is "/".
  EXPECT_EQ("/", str(fileBaseName("/")));
  EXPECT_EQ("/b.txt", str(fileBaseName("/b.txt"))) << "a separator only at 0 is kept";
  EXPECT_EQ("", str(fileDirectory("/b.txt")));
  // The empty path: nothing is read past its end.
  std::string empty;
  EXPECT_EQ("", str(fileBaseName(empty.c_str())));
  EXPECT_EQ("", str(fileDirectory(empty.c_str())));
  EXPECT_EQ("C:\\x.txt", str(pathAbsolute("/home/a", "C:\\x.txt"))) << "a drive letter makes rel absolute";
  EXPECT_EQ("c:x", str(pathAbsolute("/home/a", "c:x")));
  EXPECT_EQ("/c.txt", str(pathAbsolute("/a", "../../c.txt"))) << "never above the root";
  EXPECT_EQ("c.txt", str(pathAbsolute("a", "../c.txt")));
  EXPECT_EQ("/a/c.txt", str(pathAbsolute("/a/b", "..//c.txt")));
  EXPECT_EQ("../b/x", str(pathRelative("/a", "/b/x", 1))) << "the root is a shared folder";
  EXPECT_EQ("x/y", str(pathRelative("/", "/x/y", 0)));
  // Two drives have no folder in common, so no number of steps up helps and the path comes back as
  // it was.
  EXPECT_EQ("D:\\b\\x", str(pathRelative("C:\\a", "D:\\b\\x", 9)));
}

TEST(Paths, NullArguments)
{
  EXPECT_EQ(nullptr, fileExtension(NULL));
  EXPECT_EQ(nullptr, fileNameNoExt(NULL));
  EXPECT_EQ(nullptr, fileBaseName(NULL));
  EXPECT_EQ(nullptr, fileDirectory(NULL));
  EXPECT_EQ(nullptr, pathRelative("/a", NULL, 1));
  const char *p = "/a/b";
  // These compare pointers, not text: with no base folder the very argument is returned.
  EXPECT_EQ(p, pathRelative(NULL, p, 1));
  EXPECT_EQ(p, pathAbsolute(NULL, p));
  EXPECT_EQ(nullptr, pathAbsolute("/a", NULL));
  EXPECT_EQ(nullptr, pathRebase("/a", "/b", NULL, 1));
}

TEST(Paths, RebaseAndResultLifetimes)
{
  // The path is read from the first folder and rewritten for the second: /p/a/x.txt, seen from
  // /p/b, is ../a/x.txt.
  EXPECT_EQ("../a/x.txt", str(pathRebase("/p/a", "/p/b", "x.txt", 1)));
  EXPECT_EQ("x.txt", str(pathRebase("C:\\p", "C:\\p", "x.txt", 0)));
  // A result lasts until the next call of the same function, whatever else runs.
  const char *dir = fileDirectory("/keep/this.txt");
  const char *abs = pathAbsolute("/q", "r");
  const char *rebased = pathRebase("/m", "/m", "n/o", 0);
  // Long arguments, so that a buffer shared between the functions would be overwritten or moved.
  // The results of fileDirectory and pathRebase have to outlive both calls.
  pathAbsolute("/zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "y");
  pathRelative("/zzzz", "/zzzz/yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", 0);
  EXPECT_STREQ("/keep/", dir);
  EXPECT_STREQ("n/o", rebased);
  // Its own previous result may be passed back in.
  abs = pathAbsolute("/q", "r");
  // The input lies in the function's own previous result, so it must be read before that is
  // replaced: /q/r, then /q/r/s, then /q/r/t.
  abs = pathAbsolute(abs, "s");
  abs = pathAbsolute(abs, "../t");
  EXPECT_STREQ("/q/r/t", abs);
  EXPECT_STREQ("/keep", fileNameNoExt(fileNameNoExt("/keep.a.b")));
  pathsReset();
}

TEST(Paths, LongPathsAreNeverCut)
{
  // The lengths go past common fixed buffer sizes, the last one also past the 4096 of PATH_MAX on
  // Linux.
  for (int length : {600, 1100, 5000}) {
    std::string base;
    for (int i = 0; (int)base.size() < length; i++)
      base += "/folder" + std::to_string(i);
    ASSERT_GT((int)base.size(), length - 1);
    std::string file = base + "/sub/name.ext";
    EXPECT_EQ(base + "/sub/", str(fileDirectory(file.c_str())));
    EXPECT_EQ("name.ext", str(fileBaseName(file.c_str())));
    EXPECT_EQ(base + "/sub/name", str(fileNameNoExt(file.c_str())));
    EXPECT_EQ("sub/name.ext", str(pathRelative(base.c_str(), file.c_str(), 0)));
    EXPECT_EQ(file, str(pathAbsolute(base.c_str(), "sub/name.ext")));
    // The expected parent is cut by hand at the last separator, because one ".." takes off exactly
    // one folder.
    std::string parent = base.substr(0, base.rfind('/'));
    EXPECT_EQ(parent + "/x", str(pathAbsolute(base.c_str(), "../x")));
    EXPECT_EQ("../sub/name.ext", str(pathRebase(base.c_str(), (base + "/other").c_str(), "sub/name.ext", 1)));
    EXPECT_EQ("../../b", str(pathRelative((base + "/x/y").c_str(), (base + "/b").c_str(), 2)));
  }
  pathsReset();
}

TEST(Strings, EditsInPlace)
{
  // The bytes 0xC9 and 0xE9 are letters in some encodings but must stay as they are, while the t
  // between them changes.
  char a[] = "MiXed 123 \xC9t\xE9";
  strToLower(a);
  EXPECT_STREQ("mixed 123 \xC9t\xE9", a) << "ASCII letters only";
  strToUpper(a);
  EXPECT_STREQ("MIXED 123 \xC9T\xE9", a);
  struct {
    const char *in, *out;
  } trims[] = {{" \t ab c \r\n", "ab c"}, {"", ""}, {" \r\n\t", ""}, {"x", "x"}, {"\nx y", "x y"}};
  for (auto &t : trims) {
    std::string s = t.in;
    // The trim moves the text inside the buffer and ends it earlier, but the string object keeps
    // its old size. Hence the comparison through c_str().
    strTrim(&s[0]);
    EXPECT_STREQ(t.out, s.c_str()) << "[" << t.in << "]";
  }
  strTrim(NULL);
  strToLower(NULL);
  EXPECT_EQ(2, clampInt(1, 2, 5));
  EXPECT_EQ(5, clampInt(9, 2, 5));
  EXPECT_EQ(3, clampInt(3, 2, 5));
  const int sorted[] = {-4, 0, 3, 8, 8, 20, 31};
  // Compares values and not positions, since 8 occurs twice and either place is a correct answer.
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(sorted[i], sorted[binarySearchInt(7, sorted, sorted[i])]);
  // -1 stands for not found: between two values, above the last, below the first, and in an array
  // of length 0.
  EXPECT_EQ(-1, binarySearchInt(7, sorted, 5));
  EXPECT_EQ(-1, binarySearchInt(7, sorted, 99));
  EXPECT_EQ(-1, binarySearchInt(7, sorted, -9));
  EXPECT_EQ(-1, binarySearchInt(0, sorted, 0));
}

// Start is the first matched character and end is one past the last, so "ab" in "aab" gives 1 and
// 3. The leftmost match counts: "xab" in "xaxab" fails at 0 on the third character and is found at
// 2. An empty pattern matches at 0 with no length.
TEST(Strings, WildcardMatch)
{
  struct {
    const char *text, *pattern;
    int found, start, end;
  } cases[] = {
      {"aab", "ab", 1, 1, 3},   {"axyz", "x?z", 1, 1, 4},  {"foo", "o+", 1, 1, 3},     {"abc", "", 1, 0, 0},
      {"abc", "d", 0, 0, 0},    {"", "a", 0, 0, 0},        {"xaaab", "a+b", 1, 1, 5},  {"abab", "b?b", 1, 1, 4}, {"abab", "b?a", 0, 0, 0},
      {"ab", "abc", 0, 0, 0},   {"xaxab", "xab", 1, 2, 5},
  };
  for (auto &c : cases) {
    wildcardResultDef r;
    ASSERT_EQ(&r, wildcardMatch(&r, c.text, c.pattern));
    EXPECT_EQ(c.found, r.found) << c.pattern << " in " << c.text;
    // Without a match, start and end are not looked at.
    if (c.found) {
      EXPECT_EQ(c.start, r.start - c.text) << c.pattern << " in " << c.text;
      EXPECT_EQ(c.end, r.end - c.text) << c.pattern << " in " << c.text;
    }
  }
  wildcardResultDef r;
  // A missing text is reported as not found in a result that is still returned. Only a missing
  // result struct gives null.
  EXPECT_EQ(0, wildcardMatch(&r, NULL, "a")->found);
  EXPECT_EQ(nullptr, wildcardMatch(NULL, "a", "a"));
}

// Writes by size and not as a C string, so bytes of zero reach the file. The file disappears when
// it is closed.
FILE *memFile(const std::string &bytes)
{
  FILE *f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

TEST(Files, ReadLineAndSize)
{
  FILE *f = memFile(std::string("a\r\nb\nc", 6));
  // The limit passed to fileReadLine counts characters without the final zero, so 15 fits these 16
  // bytes.
  char buf[16];
  std::vector<std::string> lines;
  while (fileReadLine(buf, 15, f))
    lines.push_back(buf);
  // "\r\n" ends a line and is dropped, while a "\n" on its own stays in the text.
  EXPECT_EQ((std::vector<std::string>{"a", "b\n", "c"}), lines);
  EXPECT_EQ(6, fileSize(f));
  fclose(f);

  // With a limit of 4, "abcdef" comes in two parts. A lone "\r" ends a line, the zero byte inside
  // "x\0y" is left out, and the closing "\r\n" gives one empty line.
  f = memFile(std::string("abcdef\rx\0y\r\r\n", 13));
  lines.clear();
  while (fileReadLine(buf, 4, f))
    lines.push_back(buf);
  EXPECT_EQ((std::vector<std::string>{"abcd", "ef", "xy", ""}), lines);
  fseek(f, 3, SEEK_SET);
  EXPECT_EQ(13, fileSize(f));
  EXPECT_EQ(3, ftell(f)) << "position restored";
  fclose(f);
  EXPECT_EQ(-1, fileSize(NULL));
}

// Tests that move the current folder put it back.
class Folders : public testing::Test {
 protected:
  // The folder to go back to, and this test's own temporary folder.
  std::string oldCwd, dir;
  void SetUp() override
  {
    char *cwd = getCurrentDir();
    ASSERT_NE(nullptr, cwd);
    oldCwd = cwd;
    // getCurrentDir returns a block that the caller owns.
    memFree(cwd);
    dir = testTempDir("paths");
  }
  // The current folder belongs to the whole process, so later tests would otherwise start in the
  // wrong place.
  void TearDown() override { EXPECT_EQ(0, setCurrentDir(oldCwd.c_str())); }

  // Goes down a chain of folders of 200-character names until the current
  // folder's path is longer than length; returns that path.
  std::string goDeep(int length)
  {
    // Starts from the test's folder each time and goes down one name at a time, because a path
    // longer than PATH_MAX cannot be given to mkdir or chdir in one piece. Each step adds 201
    // characters.
    EXPECT_EQ(0, setCurrentDir(dir.c_str()));
    std::string path = dir, name(200, 'd');
    while ((int)path.size() <= length) {
      // A folder that already exists is fine, since a second call in the same test goes down the
      // same chain again.
      EXPECT_TRUE(mkdir(name.c_str(), 0755) == 0 || errno == EEXIST);
      EXPECT_EQ(0, setCurrentDir(name.c_str()));
      path += "/" + name;
    }
    return path;
  }
};

TEST_F(Folders, CurrentFolderOfAnyLength)
{
  // A failed change leaves the current folder alone and returns -1, also for NULL.
  EXPECT_EQ(-1, setCurrentDir((dir + "/missing").c_str()));
  EXPECT_EQ(-1, setCurrentDir(NULL));
  for (int length : {300, 1100, 4500}) {
    std::string want = goDeep(length);
    char *cwd = getCurrentDir();
    ASSERT_NE(nullptr, cwd);
    EXPECT_EQ(want, std::string(cwd));
    memFree(cwd);
  }
}

// Copies the names up to the closing NULL, so they can be sorted without disturbing the array they
// came from.
std::vector<std::string> names(char **arr)
{
  std::vector<std::string> out;
  for (; arr && *arr; arr++)
    out.push_back(*arr);
  return out;
}

// Each list is made of two blocks, the text of all its names, which begins at the first one, and
// the array of pointers. The text goes first, while the array can still be read. Folders are never
// empty, as "/" is listed, but there may be no files, and then files[0] is NULL.
void freeListing(char **dirs, char **files)
{
  memFree(dirs[0]);
  memFree(dirs);
  if (files[0])
    memFree(files[0]);
  memFree(files);
}

TEST_F(Folders, ListDirectory)
{
  ASSERT_EQ(0, setCurrentDir(dir.c_str()));
  char **dirs = NULL, **files = NULL;
  listDirectory(&dirs, &files);
  std::vector<std::string> d = names(dirs);
  ASSERT_EQ(3u, d.size());
  // Looked at before sorting. The other names come in whatever order the system gives them, so
  // they are sorted for the comparison.
  EXPECT_EQ("/", d.back()) << "the one root comes last";
  std::sort(d.begin(), d.end());
  EXPECT_EQ((std::vector<std::string>{".", "..", "/"}), d);
  EXPECT_EQ(nullptr, files[0]);
  freeListing(dirs, files);

  ASSERT_EQ(0, mkdir("sub", 0755));
  ASSERT_TRUE(testWriteFile(dir + "/a.txt", "x"));
  ASSERT_TRUE(testWriteFile(dir + "/b.3de", "y"));
  // A link to a folder is expected among the folders, not among the files.
  ASSERT_EQ(0, symlink("sub", "linked"));
  listDirectory(&dirs, &files);
  d = names(dirs);
  std::sort(d.begin(), d.end());
  EXPECT_EQ((std::vector<std::string>{".", "..", "/", "linked", "sub"}), d);
  std::vector<std::string> f = names(files);
  std::sort(f.begin(), f.end());
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.3de"}), f);
  freeListing(dirs, files);

  // A deep folder lists the same way.
  goDeep(1100);
  // Written under its bare name, because goDeep has made the deep folder the current one.
  ASSERT_TRUE(testWriteFile("deep.txt", "z"));
  listDirectory(&dirs, &files);
  EXPECT_EQ((std::vector<std::string>{"deep.txt"}), names(files));
  freeListing(dirs, files);
}

TEST_F(Folders, FileOpenIgnoresCaseWhenReading)
{
  ASSERT_EQ(0, mkdir((dir + "/Data").c_str(), 0755));
  ASSERT_EQ(0, mkdir((dir + "/Data/Models").c_str(), 0755));
  ASSERT_TRUE(testWriteFile(dir + "/Data/Models/Scene.3DE", "scene"));
  ASSERT_EQ(0, setCurrentDir(dir.c_str()));
  // Wrong case in folders and in the file name, backslashes, "." and ".." steps, relative and full
  // paths: all must lead to the one file made above.
  const std::string spellings[] = {"data\\models\\scene.3de", "DATA/MODELS/SCENE.3de", "./data/../Data/models/Scene.3DE",
                                   dir + "/data/Models/scene.3de", dir + "\\DATA\\models\\SCENE.3DE"};
  for (const std::string &p : spellings) {
    FILE *f = fileOpen(p.c_str(), "rb");
    ASSERT_NE(nullptr, f) << p;
    // Zeroed and one byte longer than what is read, so the text is ended whatever fread returns.
    char buf[8] = {0};
    EXPECT_EQ(5u, fread(buf, 1, 7, f));
    EXPECT_STREQ("scene", buf);
    fclose(f);
  }
  EXPECT_EQ(nullptr, fileOpen("data/models/other.3de", "rb"));
  EXPECT_EQ(nullptr, fileOpen("data/nothing/scene.3de", "r"));
  // Writing goes where the name says: no folder "data" exists, so it fails.
  EXPECT_EQ(nullptr, fileOpen("data/models/new.3de", "wb"));
  // Backslashes are still turned into separators when writing, but the case has to match.
  FILE *w = fileOpen("Data\\Models\\new.3de", "wb");
  ASSERT_NE(nullptr, w);
  fclose(w);
  struct stat st;
  EXPECT_EQ(0, stat((dir + "/Data/Models/new.3de").c_str(), &st));

  // A long path with the case changed all the way down.
  std::string deep = goDeep(1100);
  ASSERT_TRUE(testWriteFile(deep + "/Long.TXT", "long"));
  // Only the part below the test's folder is changed, every "d" becoming "D". The file name is
  // asked for in lower case on top of that.
  std::string upper = deep.substr(dir.size());
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  std::string asked = dir + upper + "\\long.txt";
  FILE *f = fileOpen(asked.c_str(), "r");
  ASSERT_NE(nullptr, f);
  fclose(f);
}

}  // namespace

// A file written under a temporary name replaces its target only when every
// step worked; otherwise the temporary file goes and the target stays.
TEST(Paths, FileReplaceWithCommitsOnlyCompleteFiles)
{
  // Temporary file and target lie in the same folder, so the rename stays within one file system.
  std::string dir = testTempDir("replace");
  std::string target = dir + "/target.txt", tmp = dir + "/target.tmp";
  // One row for each way a replacement can end. A NULL in after marks the row whose target is a
  // folder, where the file inside is checked instead.
  struct caseDef {
    int ok;            // the caller's verdict on its writes
    int sync;
    int targetIsDir;   // the rename cannot succeed
    int expect;
    const char *after; // the target's contents afterwards
  } cases[] = {
      {1, 0, 0, 1, "new"},
      {1, 1, 0, 1, "new"},
      {0, 0, 0, 0, "old"},
      {0, 1, 0, 0, "old"},
      {1, 0, 1, 0, NULL},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(testing::Message() << "ok " << c.ok << " sync " << c.sync << " dir " << c.targetIsDir);
    std::string into = c.targetIsDir ? dir + "/folder" : target;
    if (c.targetIsDir) {
      // A plain file cannot be renamed over a folder, so this step fails even though every write
      // worked.
      mkdir(into.c_str(), 0700);
      ASSERT_TRUE(testWriteFile(into + "/inside", "x"));
    } else {
      // Written again for each row, so "new" from an earlier row cannot pass for this one's
      // result.
      ASSERT_TRUE(testWriteFile(target, "old"));
    }
    FILE *f = fopen(tmp.c_str(), "wb");
    ASSERT_TRUE(f != NULL);
    fputs("new", f);
    // The call takes over the open file and closes it in every case, which is why there is no
    // fclose here. The temporary name must be gone afterwards, whether it was renamed or removed.
    EXPECT_EQ(c.expect, fileReplaceWith(f, tmp.c_str(), into.c_str(), c.ok, c.sync));
    EXPECT_NE(0, access(tmp.c_str(), F_OK));
    if (c.after)
      EXPECT_EQ(c.after, testReadFile(target));
    else
      EXPECT_EQ("x", testReadFile(into + "/inside"));
  }
}

// The temporary file of a replacement: hidden beside its target, with the
// target's permission bits (a new target gets the default ones), never for a
// target that is no regular file.
TEST(Paths, FileCreateBesideKeepsTheModeAndRefusesFolders)
{
  std::string dir = testTempDir("beside");
  std::string target = dir + "/script.sh";
  ASSERT_TRUE(testWriteFile(target, "old"));
  // Neither the default mode for new files nor that of a private temporary file, so it can only
  // have come from the target.
  ASSERT_EQ(0, chmod(target.c_str(), 0750));
  char *tmp = NULL;
  FILE *f = fileCreateBeside(target.c_str(), &tmp);
  ASSERT_TRUE(f != NULL);
  ASSERT_TRUE(tmp != NULL);
  // The fixed part "/.script.sh." is 12 characters long. What follows it is not checked.
  EXPECT_EQ(0, strncmp(tmp, (dir + "/.script.sh.").c_str(), dir.size() + 12)) << tmp;
  fputs("new", f);
  EXPECT_EQ(1, fileReplaceWith(f, tmp, target.c_str(), 1, 0));
  memFree(tmp);
  struct stat st;
  ASSERT_EQ(0, stat(target.c_str(), &st));
  // The mask removes the file type bits and keeps the permissions.
  EXPECT_EQ(0750u, st.st_mode & 07777);
  EXPECT_EQ("new", testReadFile(target));

  // Fixes the mask so that the default mode is known, 0666 without 022 being 0644, and puts the
  // old one back afterwards.
  mode_t mask = umask(022);
  f = fileCreateBeside((dir + "\\fresh.txt").c_str(), &tmp);
  ASSERT_TRUE(f != NULL);
  EXPECT_EQ(1, fileReplaceWith(f, tmp, (dir + "/fresh.txt").c_str(), 1, 0));
  memFree(tmp);
  umask(mask);
  ASSERT_EQ(0, stat((dir + "/fresh.txt").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777);

  EXPECT_EQ(nullptr, fileCreateBeside(dir.c_str(), &tmp));
  // tmp still held the pointer freed above, so null here shows that a refusal clears it.
  EXPECT_EQ(nullptr, tmp);
  // A device, a folder that does not exist and an empty name are refused as well, and none of them
  // may leave a temporary file behind.
  EXPECT_EQ(nullptr, fileCreateBeside("/dev/null", &tmp));
  EXPECT_EQ(nullptr, fileCreateBeside((dir + "/missing/x").c_str(), &tmp));
  EXPECT_EQ(nullptr, fileCreateBeside("", &tmp));
  EXPECT_TRUE(testTempLeftovers(dir).empty());
}
