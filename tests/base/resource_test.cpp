// The resource file: line parsing, the table, and rewriting the file in place.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "imgfile.h"
#include "list.h"
#include "raster.h"
#include "resource.h"
#include "testkit.h"

namespace {

// Runs each test inside a fresh folder: image entries load relative to it.
class Rc : public testing::Test {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    ASSERT_TRUE(testEnterTempDir("rc", &dir, &oldCwd));
    rcReset();
  }
  void TearDown() override { EXPECT_EQ(0, chdir(oldCwd.c_str())); }

  // Parses text through an in-memory stream, as if it were a file. The stream is closed before
  // returning, so text need not outlive the call; the caller frees the table with rcFree.
  rcDef *load(const std::string &text)
  {
    FILE *f = fmemopen((void *)text.data(), text.size(), "r");
    rcDef *rc = rcLoad(f, 16);
    fclose(f);
    return rc;
  }
};

TEST_F(Rc, ParsesLines)
{
  // The character just before the first equals sign is the kind, and what precedes it, trimmed, is
  // the name. In "eq s= a = b" the second sign therefore stays in the value. A NULL name marks a
  // line that must be refused, such as one whose name is shorter than two characters.
  struct {
    const char *line, *name, *value;
  } cases[] = {
      {"startNbViews s= 4", "startNbViews", "4"},
      {"   startNbViews   s=   4   \n", "startNbViews", "4"},
      {"startNbViews s= 4\r\n", "startNbViews", "4"},
      {"abc=1", "ab", "1"},                     // the kind character is the c
      {"label s= two|nwords", "label", "two\nwords"},
      {"empty s=", "empty", ""},
      {"eq s= a = b", "eq", "a = b"},
      {"x s= 5", NULL, NULL},                   // a one-character name
      {"no equals sign", NULL, NULL},
      {"=value", NULL, NULL},
      {"   s= v", NULL, NULL},
      {"", NULL, NULL},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.line);
    rcEntryDef *e = rcEntryParse(c.line, 0);
    if (!c.name) {
      EXPECT_EQ(NULL, e);
      continue;
    }
    ASSERT_TRUE(e);
    EXPECT_STREQ(c.name, e->name);
    EXPECT_STREQ(c.value, e->value);
    EXPECT_EQ(RC_STRING, e->kind);
    rcEntryFree(e);
  }
}

TEST_F(Rc, ImageLinesLoadFromTheCurrentFolder)
{
  rasterDef *icon = rasterNew(3, 2, 0x102030);
  ASSERT_EQ(1, tgaWrite(icon, "view.tga"));
  rcDef *rc = load("cursorViewBmp i= view.tga\nmissing i= nothere.tga\n");
  rcEntryDef *e = rcFindEntry(rc, "cursorViewBmp");
  ASSERT_TRUE(e);
  EXPECT_EQ(RC_IMAGE, e->kind);
  EXPECT_STREQ("view.tga", e->value);
  ASSERT_TRUE(e->image);
  EXPECT_EQ(0x102030u, e->image->pixels[5]);
  // A missing image gives no entry at load time, an empty one on request.
  EXPECT_EQ(NULL, rcFindEntry(rc, "missing"));
  rcEntryDef *kept = rcEntryParse("missing i= nothere.tga", 1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(NULL, kept->image);
  EXPECT_EQ(NULL, rcEntryDup(kept));
  rcEntryFree(kept);
  rcEntryDef *dup = rcEntryDup(e);
  ASSERT_TRUE(dup);
  EXPECT_STREQ("view.tga", dup->value);
  // The copy has a raster of its own, so freeing it leaves the image in the table intact.
  EXPECT_NE(e->image, dup->image);
  rcEntryFree(dup);
  rcFree(rc);
  rasterFree(icon);
}

TEST_F(Rc, TableReplacesFindsAndWalks)
{
  rcDef *rc = load("alpha s= 1\nbeta s= 2\nalpha s= 3\n");
  EXPECT_STREQ("3", rcFindEntry(rc, "alpha")->value);
  EXPECT_EQ(NULL, rcFindEntry(rc, "Alpha"));
  EXPECT_EQ(NULL, rcFindEntry(NULL, "alpha"));
  EXPECT_STREQ("beta", rcFindEntryByValue(rc, "2")->name);
  // A name already present is replaced, not added twice, which is why the walk below counts 2
  // entries after four insertions.
  int id = rcAddEntry(rc, rcEntryNew("alpha", "4"));
  EXPECT_GT(id, 0);
  EXPECT_STREQ("4", rcFindEntry(rc, "alpha")->value);
  int count = 0;
  rcForEachEntry(rc, [](rcEntryDef *, void *n) { ++*(int *)n; }, &count);
  EXPECT_EQ(2, count);
  rcEntryDef *beta = rcFindEntry(rc, "beta");
  // Removal only unlinks the entry: it still exists for the second call, which reports 0, and the
  // test must free it because rcFree no longer reaches it.
  EXPECT_EQ(1, rcRemoveEntry(rc, beta));
  EXPECT_EQ(0, rcRemoveEntry(rc, beta));
  rcEntryFree(beta);
  EXPECT_EQ(0, rcAddEntry(NULL, NULL));
  // Characters count as signed bytes; a negative hash still finds its bucket.
  EXPECT_EQ(2 + 'a' + 'b', rcHash("ab"));
  // 0xe9 read as a signed byte is -23, so two of them add -46 to the length 2 and the hash is -44.
  // An unsigned reading would give 468.
  EXPECT_EQ(2 - 46, rcHash("\xe9\xe9"));
  rcAddEntry(rc, rcEntryNew("\xe9\xe9", "accent"));
  EXPECT_STREQ("accent", rcFindEntry(rc, "\xe9\xe9")->value);
  rcFree(rc);
  rcFree(NULL);
  rcDef *one = rcNew(0);
  EXPECT_EQ(1, one->nbBuckets);
  rcFree(one);
}

TEST_F(Rc, LongLinesAreReadInPieces)
{
  // The prefix is 9 characters, so the value ends at offset 1022, where the loader's first piece
  // ends too. The rest is parsed as a line of its own, which is why "second" becomes an entry with
  // no newline before it.
  std::string text = "first s= " + std::string(1013, 'a') + "second s= b\n";
  ASSERT_EQ(1022u, text.find("second"));
  rcDef *rc = load(text);
  ASSERT_TRUE(rcFindEntry(rc, "first"));
  EXPECT_EQ(1013u, strlen(rcFindEntry(rc, "first")->value));
  ASSERT_TRUE(rcFindEntry(rc, "second"));
  // Saving copies such a line whole.
  ASSERT_TRUE(testWriteFile(dir + "/long.rc", text));
  EXPECT_EQ(1, rcSave((dir + "/long.rc").c_str(), rc));
  EXPECT_EQ(text, testReadFile(dir + "/long.rc"));
  rcFree(rc);
}

TEST_F(Rc, SavingRewritesOnlyTheChangedLine)
{
  // Each line tests something a rewrite could lose: a line without an entry, CRLF endings, a blank
  // line, extra spaces around a value, and the |n form of a line break.
  const std::string old = "; remark line\r\n"
                          "startNbViews s= 4\r\n"
                          "\r\n"
                          "title   s=  Zevora \r\n"
                          "twoLines s= a|nb\r\n";
  std::string path = dir + "/modeler.rc";
  ASSERT_TRUE(testWriteFile(path, old));
  FILE *f = fopen(path.c_str(), "r");
  rcDef *rc = rcLoad(f, 512);
  fclose(f);
  ASSERT_STREQ("Zevora", rcFindEntry(rc, "title")->value);
  ASSERT_STREQ("a\nb", rcFindEntry(rc, "twoLines")->value);

  // Unchanged: the file stays byte for byte.
  ASSERT_EQ(1, rcSave(path.c_str(), rc));
  EXPECT_EQ(old, testReadFile(path));

  rcEntryDef *e = rcFindEntry(rc, "startNbViews");
  e->value[0] = '2';
  rcAddEntry(rc, rcEntryNew("newKey", "x"));
  ASSERT_EQ(1, rcSave(path.c_str(), rc));
  // Only startNbViews differs from the table, so the other lines keep their spacing. The key with
  // no line yet goes to the end and takes the CRLF ending of the file.
  EXPECT_EQ("; remark line\r\n"
            "startNbViews s= 2\r\n"
            "\r\n"
            "title   s=  Zevora \r\n"
            "twoLines s= a|nb\r\n"
            "newKey s= x\r\n",
            testReadFile(path));
  EXPECT_TRUE(testTempLeftovers(dir).empty());
  rcFree(rc);
}

TEST_F(Rc, AFailedSaveLeavesTheOldFile)
{
  const std::string old = "key s= old\n";
  std::string path = dir + "/modeler.rc";
  ASSERT_TRUE(testWriteFile(path, old));
  rcDef *rc = load("key s= new\nadded s= 1\n");

  // Writing the new file fails part-way.
  EXPECT_EQ(0, testWithFileSizeLimit(4, [&] { return rcSave(path.c_str(), rc); }));
  EXPECT_EQ(old, testReadFile(path));
  EXPECT_TRUE(testTempLeftovers(dir).empty());

  // Memory runs out at each allocation in turn (the temporary file's name
  // among them): a failed save leaves the old file, a whole one the new.
  ASSERT_EQ(1, rcSave(path.c_str(), rc));
  const std::string saved = testReadFile(path);
  ASSERT_TRUE(testWriteFile(path, old));
  int last = testEachAllocationFailing(
      [&] { return rcSave(path.c_str(), rc); },
      [&](int n, int r) {
        // r is the result of the save: nonzero demands the complete new content, 0 the untouched
        // old one. The file is reset afterwards, as the next run needs the same start.
        EXPECT_EQ(r ? saved : old, testReadFile(path)) << "allocation " << n;
        EXPECT_TRUE(testTempLeftovers(dir).empty()) << "allocation " << n;
        testWriteFile(path, old);
      });
  EXPECT_EQ(1, last);
  ASSERT_TRUE(testWriteFile(path, old));

  // An image that cannot be written beside the file.
  rasterDef *r = rasterNew(2, 2, 0);
  rcAddEntry(rc, rcEntryNewImage("blocked", r));
  // A folder already holds the name that the image file would get, so writing the image fails and
  // the whole save with it, including the changes to key and added.
  ASSERT_EQ(0, mkdir((dir + "/blocked.tga").c_str(), 0755));
  EXPECT_EQ(0, rcSave(path.c_str(), rc));
  EXPECT_EQ(old, testReadFile(path));
  EXPECT_TRUE(testTempLeftovers(dir).empty());
  EXPECT_EQ(NULL, rcFindEntry(rc, "blocked")->value);

  // No old file: nothing to rewrite.
  EXPECT_EQ(0, rcSave((dir + "/absent.rc").c_str(), rc));
  rasterFree(r);
  rcFree(rc);
}

TEST_F(Rc, ImagesMadeInMemoryAreSavedBesideTheFile)
{
  // The resource file is put outside the current folder, to show that images follow the file's
  // path and not the working directory.
  std::string sub = dir + "/rcdir";
  ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
  std::string path = sub + "/modeler.rc";
  ASSERT_TRUE(testWriteFile(path, ""));
  rcDef *rc = rcNew(512);
  rasterDef *r = rasterNew(2, 1, 0x00FF00);
  rcAddEntry(rc, rcEntryNewImage("my icon", r));
  rcAddEntry(rc, rcEntryNew("note", "one|ntwo"));
  ASSERT_EQ(1, rcSave(path.c_str(), rc));
  std::string text = testReadFile(path);
  // The space in the name becomes an underscore in the file name only; the key keeps it.
  EXPECT_NE(std::string::npos, text.find("my icon i= my_icon.tga\n"));
  // A line break is written back as the two characters that stand for it.
  EXPECT_NE(std::string::npos, text.find("note s= one|ntwo\n"));
  rasterDef *back = tgaRead((sub + "/my_icon.tga").c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(0x00FF00u, back->pixels[1]);
  rasterFree(back);
  rasterFree(r);
  rcFree(rc);
}

TEST_F(Rc, AppTableIsSetAndReset)
{
  EXPECT_EQ(NULL, rcAppTable());
  rcDef *rc = rcNew(4);
  rcSetAppTable(rc);
  EXPECT_EQ(rc, rcAppTable());
  // Resetting only forgets the table; it does not free it, so rc is still valid for the rcFree
  // below.
  rcReset();
  EXPECT_EQ(NULL, rcAppTable());
  rcFree(rc);
}

}  // namespace
