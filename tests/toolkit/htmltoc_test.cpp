/*
 * Runs the HTML contents functions on small pages in a scratch folder and compares the files they
 * write byte for byte. The tests go from the string helpers up to the three writers: htmlInsertToc
 * rewrites a page in place, htmlWriteTocFile lists the headings of several pages, and
 * htmlWriteFrameset cuts one page into chapter files. Some results are also read back with
 * xmlRead, so the output has to stay well formed for that reader. The working directory is the
 * state the tests share, because the frameset writer puts its files there; the fixture saves and
 * restores it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "htmltoc.h"
#include "list.h"
#include "testkit.h"
#include "xml.h"

namespace {

// Gives each test its own folder and undoes what a test leaves in the process: the working
// directory and the state held by the htmltoc and xml modules.
class HtmlTocTest : public testing::Test {
 protected:
  std::string dir;
  // Working directory before the test. The frameset tests change into dir, so this is needed to
  // get back.
  std::string oldCwd;
  void SetUp() override
  {
    // The folder is requested under the name of the running test, which keeps the files of
    // different tests apart.
    dir = testTempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    char buf[4096];
    // If getcwd fails, "." makes the chdir in TearDown a step that stays where it is.
    oldCwd = getcwd(buf, sizeof buf) ? buf : ".";
  }
  void TearDown() override
  {
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    htmlTocReset();
    xmlReset();
  }
  // Works on a copy in dir because htmlInsertToc overwrites its page; the original under html/
  // must stay as it is for other tests. Returns the full path of the copy.
  std::string copyFixture(const char *name, const char *as)
  {
    std::string path = dir + "/" + as;
    testWriteFile(path, testReadFile(testDataPath(std::string("html/") + name)));
    return path;
  }
};

TEST_F(HtmlTocTest, FindNoCaseStripAndHeading)
{
  // The doubled "<" is a false start: a match attempt at offset 1 fails on the second "<", and the
  // search must still find the tag at offset 2. Case is ignored, and the result points into the
  // caller's text.
  const char *text = "x<<TiTlE>y";
  EXPECT_EQ(text + 2, htmlFindNoCase(text, "<title>"));
  // An empty or NULL pattern counts as not found, unlike strstr, which returns the text itself for
  // an empty pattern.
  EXPECT_EQ(nullptr, htmlFindNoCase(text, ""));
  EXPECT_EQ(nullptr, htmlFindNoCase(text, NULL));
  EXPECT_EQ(nullptr, htmlFindNoCase(NULL, "x"));
  EXPECT_EQ(nullptr, htmlFindNoCase("ab", "abc"));
  EXPECT_EQ(nullptr, htmlFindNoCase("", "a"));

  // Pairs of input and stripped text. A "<" without a closing ">" drops the rest of the string, so
  // "keep < cut" becomes "keep " with its trailing space.
  struct caseDef {
    const char *in, *out;
  } strips[] = {{"a<b>c</b>d", "acd"}, {"<x>", ""}, {"keep < cut", "keep "}, {"a<b", "a"}, {"plain", "plain"}};
  for (const caseDef &c : strips) {
    // Stripping happens in place, so each literal is first copied into a writable buffer.
    char buf[64];
    snprintf(buf, sizeof buf, "%s", c.in);
    htmlStripTags(buf);
    EXPECT_STREQ(c.out, buf) << c.in;
  }
  htmlStripTags(NULL);

  // Only "<h", one digit from 1 to 7 and ">" make a heading here. The tags before the match take 6
  // + 4 + 4 + 5 = 19 characters, so the result must point at "<h7>".
  const char *page = "<HEAD><H8><h0><H12><h7>x</h7>";
  EXPECT_EQ(page + 19, htmlFindHeading(page));
  // A heading tag with attributes is not recognised.
  EXPECT_EQ(nullptr, htmlFindHeading("<H1 class=x>"));
  EXPECT_EQ(nullptr, htmlFindHeading("<H"));
  EXPECT_EQ(nullptr, htmlFindHeading(NULL));

  // Each space turns into an underscore, the trailing one included; nothing is trimmed.
  EXPECT_STREQ("First_steps_", anchorName("First steps "));
  EXPECT_STREQ("x", anchorName("x"));
  EXPECT_EQ(nullptr, anchorName(NULL));
}

// A second run must replace the list between the markers instead of adding another, so the same
// expected file serves for both runs.
TEST_F(HtmlTocTest, InsertTocIsIdempotent)
{
  std::string page = copyFixture("manual.html", "manual.html");
  std::string expected = testReadFile(testDataPath("html/manual-toc.html"));
  ASSERT_EQ(1, htmlInsertToc(page.c_str()));
  EXPECT_EQ(expected, testReadFile(page));
  ASSERT_EQ(1, htmlInsertToc(page.c_str()));
  EXPECT_EQ(expected, testReadFile(page));
  struct stat st;
  // A stat that fails shows that tmpt.html, made beside the page, no longer exists under that
  // name.
  EXPECT_NE(0, stat((dir + "/tmpt.html").c_str(), &st)) << "temporary file renamed away";

  // The rewritten page is in the form the reader accepts.
  FILE *f = fopen(page.c_str(), "rb");
  xmlElementDef *tree = xmlRead(f);
  EXPECT_NE(nullptr, tree);
  xmlElementFree(tree);
}

// Compares whole files, so a lost, doubled or converted line end shows up. The font size is 7
// minus the heading level: 6 for H1, 5 for H2. An H2 with no H1 before it still opens two nested
// lists. List lines end in a plain line feed even in a CR LF page, while the page's own lines keep
// their ends. Headings before the marker, and a heading whose end tag is on another line, are not
// listed.
TEST_F(HtmlTocTest, InsertTocLineEnds)
{
  struct caseDef {
    const char *what, *in, *out;
  } cases[] = {
      {"last line kept once", "<TABLE_OF_CONTENT>\n</TABLE_OF_CONTENT>\n<H1>A</H1>\n",
       "<TABLE_OF_CONTENT>\n<UL>\n<LI/><FONT SIZE=\"6\">A</FONT>\n</UL>\n</TABLE_OF_CONTENT>\n<H1>A</H1>\n"},
      {"no final line feed", "<TABLE_OF_CONTENT>\n</TABLE_OF_CONTENT>\n<H2>B</H2>",
       "<TABLE_OF_CONTENT>\n<UL>\n<UL>\n<LI/><FONT SIZE=\"5\">B</FONT>\n</UL>\n</UL>\n</TABLE_OF_CONTENT>\n<H2>B</H2>"},
      {"CR LF kept", "<TABLE_OF_CONTENT>\r\n</TABLE_OF_CONTENT>\r\n<h1>C\r\n</h1><h1>D</h1>\r\n",
       "<TABLE_OF_CONTENT>\r\n<UL>\n<LI/><FONT SIZE=\"6\">D</FONT>\n</UL>\n</TABLE_OF_CONTENT>\r\n<h1>C\r\n</h1><h1>D</h1>\r\n"},
      {"no end marker", "<H1>Before</H1>\n<TABLE_OF_CONTENT>\n<H1>E</H1>",
       "<H1>Before</H1>\n<TABLE_OF_CONTENT>\n<UL>\n<LI/><FONT SIZE=\"6\">E</FONT>\n</UL>\n<H1>E</H1>"},
      {"no marker", "<H1>F</H1>\n", "<H1>F</H1>\n"},
      {"unclosed tag in a heading", "<TABLE_OF_CONTENT>\n</TABLE_OF_CONTENT>\n<H1><A NAME=\"x\" </H1>\n",
       "<TABLE_OF_CONTENT>\n</TABLE_OF_CONTENT>\n<H1><A NAME=\"x\" </H1>\n"},
      {"unterminated anchor", "<TABLE_OF_CONTENT>\n</TABLE_OF_CONTENT>\n<H1><A NAME=\"x>G</A></H1>\n",
       "<TABLE_OF_CONTENT>\n<UL>\n<LI/><FONT SIZE=\"6\">G</FONT>\n</UL>\n</TABLE_OF_CONTENT>\n<H1><A NAME=\"x>G</A></H1>\n"},
  };
  // The same file name is reused; testWriteFile puts the new input there before each run.
  for (const caseDef &c : cases) {
    std::string page = dir + "/p.html";
    testWriteFile(page, c.in);
    EXPECT_EQ(1, htmlInsertToc(page.c_str())) << c.what;
    EXPECT_EQ(c.out, testReadFile(page)) << c.what;
  }
}

TEST_F(HtmlTocTest, InsertTocLongLinesComeInPieces)
{
  // A heading past the first 1023 characters of its line is a piece of its own.
  std::string page = dir + "/long.html";
  // The length is exact: with one character less, the "<" of the heading would fall into the first
  // piece and the tag would be split.
  std::string filler(1023, 'x');
  testWriteFile(page, "<TABLE_OF_CONTENT>\n</TABLE_OF_CONTENT>\n" + filler + "<H1>Late</H1>\n");
  ASSERT_EQ(1, htmlInsertToc(page.c_str()));
  EXPECT_NE(std::string::npos, testReadFile(page).find("<LI/><FONT SIZE=\"6\">Late</FONT>\n"));
}

// A failed run must return 0 and leave the page with its old bytes, which works because the new
// text goes to a temporary file first.
TEST_F(HtmlTocTest, InsertTocLeavesThePageOnFailure)
{
  EXPECT_EQ(0, htmlInsertToc((dir + "/missing.html").c_str()));
  EXPECT_EQ(0, htmlInsertToc(NULL));

  std::string page = copyFixture("manual.html", "manual.html");
  std::string before = testReadFile(page);

  // The temporary file cannot be made (memory runs out for its name, or
  // anywhere else): the page stays.
  testEachAllocationFailing([&] { return htmlInsertToc(page.c_str()); },
                            [&](int n, int r) {
                              // Only runs that report failure are compared. A run that succeeds
                              // may have rewritten the page.
                              if (r == 0) {
                                EXPECT_EQ(before, testReadFile(page)) << "allocation " << n;
                              }
                              // Puts the page back after each run, so that the next failing
                              // allocation meets the same input.
                              testWriteFile(page, before);
                            });
  testWriteFile(page, before);

  // Writing the temporary file fails part-way (file size limit).
  EXPECT_EQ(0, testWithFileSizeLimit(100, [&] { return htmlInsertToc(page.c_str()); }));
  // The limit hits the temporary file, so the page still has its old content and no partial file
  // may remain in dir.
  EXPECT_EQ(before, testReadFile(page));
  EXPECT_TRUE(testTempLeftovers(dir).empty()) << "a failed temporary file is removed";
}

// Builds one contents file from several pages, with links to the pages themselves. The font size
// is 4 minus the heading level here, so H1 gives 3 and H3 gives 1.
TEST_F(HtmlTocTest, WriteTocFile)
{
  std::string a = copyFixture("manual.html", "a.html");
  std::string b = copyFixture("book.html", "b.html");
  listDef *pages = NULL;
  // The list takes untyped pointers into the strings' buffers, so a, missing and b must stay alive
  // and unchanged until listFree.
  listAppend(&pages, (void *)a.c_str());
  // A page that cannot be opened sits between two good ones: it adds no entry, the pages after it
  // are still listed, and the call still returns 1.
  std::string missing = dir + "/missing.html";
  listAppend(&pages, (void *)missing.c_str());
  listAppend(&pages, (void *)b.c_str());

  std::string out = dir + "/toc.html";
  ASSERT_EQ(1, htmlWriteTocFile(out.c_str(), "docFrame", pages));
  std::string t = " target=\"docFrame\">";
  // One list runs across both pages: nested lists close when the level drops, but the outer list
  // stays open from a.html to b.html. A heading left with no text still gets an entry, with an
  // empty link.
  EXPECT_EQ("<html>\n<head>\n  <title>Table Of Content</title>\n</head>\n<body>\n"
            "<ul>\n"
            "<li/><font size=\"3\"><a href=\"" + a + "\"" + t + "Zevora manual</a></font>\n"
            "<li/><font size=\"3\"><a href=\"" + a + "\"" + t + "Introduction</a></font>\n"
            "<ul>\n"
            "<li/><font size=\"2\"><a href=\"" + a + "\"" + t + "First </a></font>\n"
            "<li/><font size=\"2\"><a href=\"" + a + "\"" + t + "Plain heading</a></font>\n"
            "<ul>\n"
            "<li/><font size=\"1\"><a href=\"" + a + "\"" + t + "</a></font>\n"
            "</ul>\n"
            "</ul>\n"
            "<li/><font size=\"3\"><a href=\"" + a + "\"" + t + "Using it</a></font>\n"
            "<li/><font size=\"3\"><a href=\"" + b + "\"" + t + "Shapes</a></font>\n"
            "<ul>\n"
            "<li/><font size=\"2\"><a href=\"" + b + "\"" + t + "Boxes</a></font>\n"
            "<li/><font size=\"2\"><a href=\"" + b + "\"" + t + "Spheres </a></font>\n"
            "</ul>\n"
            "<li/><font size=\"3\"><a href=\"" + b + "\"" + t + "Light</a></font>\n"
            "</ul>\n"
            "</body>\n</html>\n\n",
            testReadFile(out));

  // Without a target, and read back by the reader.
  ASSERT_EQ(1, htmlWriteTocFile(out.c_str(), NULL, pages));
  std::string text = testReadFile(out);
  // With a NULL target the attribute is left out altogether, so ">" follows the closing quote of
  // href directly.
  EXPECT_NE(std::string::npos, text.find("<li/><font size=\"3\"><a href=\"" + b + "\">Light</a></font>\n"));
  xmlElementDef *tree = xmlRead(fopen(out.c_str(), "rb"));
  EXPECT_NE(nullptr, tree);
  xmlElementFree(tree);

  // An absent output name, an absent list and a folder that does not exist are each reported as 0.
  EXPECT_EQ(0, htmlWriteTocFile(NULL, NULL, pages));
  EXPECT_EQ(0, htmlWriteTocFile(out.c_str(), NULL, NULL));
  EXPECT_EQ(0, htmlWriteTocFile((dir + "/no/such/folder/toc.html").c_str(), NULL, pages));
  listFree(&pages);
}

// Chapter files are named after heading counters joined by underscores: the second H2 under the
// first H1 gives 1_2.html. A chapter runs from its heading up to the next heading of any level, so
// 1.html holds only the text before "Boxes".
TEST_F(HtmlTocTest, FramesetSplitsChapters)
{
  std::string page = copyFixture("book.html", "book.html");
  // The output files have bare names and land in the working directory, so the test must be inside
  // dir before the call.
  ASSERT_EQ(0, chdir(dir.c_str()));
  ASSERT_EQ(1, htmlWriteFrameset("book.html"));
  // Each output file repeats this head, with the title taken from the source page.
  std::string head = "<HTML>\n  <HEADER>\n    <TITLE>The Book</TITLE>\n  </HEADER>\n";
  std::string end = "</HTML>\n\n\n";
  EXPECT_EQ(head +
                "  <FRAMESET COLS=\"250, *\">\n    <FRAME SRC=\"toc.html\" NAME=\"tocFrame\">\n"
                "    <FRAME SRC=\"empty.html\" NAME=\"docFrame\">\n  </FRAMESET>\n  <NOFRAME>\n"
                "    This web page requires a web browser\n    that supports frames.<BR>\n    Thank You.\n"
                "  </NOFRAME>\n" + end,
            testReadFile("index.html"));
  EXPECT_EQ(head + "  <BODY>\n  </BODY>\n" + end, testReadFile("empty.html"));
  EXPECT_EQ(head + "  <BODY>\n<h1>Shapes</h1>\n<p>About shapes.</p>\n  </BODY>\n" + end, testReadFile("1.html"));
  EXPECT_EQ(head + "  <BODY>\n<H2>Boxes</H2>\n<p>Six faces.</p>\n  </BODY>\n" + end, testReadFile("1_1.html"));
  EXPECT_EQ(head + "  <BODY>\n<h2>Spheres <i>and</i> balls</h2>\n<p>Round.</p>\n  </BODY>\n" + end,
            testReadFile("1_2.html"));
  // The last chapter runs to the end of the source, so the source's own closing body and html tags
  // are copied in ahead of the generated ones.
  EXPECT_EQ(head + "  <BODY>\n<H1>Light</H1>\n<p>Bright.</p>\n</body>\n</HTML>\n  </BODY>\n" + end,
            testReadFile("2.html"));
  // The base target sends chapter links to docFrame, the name index.html gives its second frame.
  // The font size is 5 minus the level, and inner tags such as <i> are stripped from the link
  // text.
  EXPECT_EQ(head +
                "  <BODY>\n    <BASE TARGET=\"docFrame\">\n    <H1>The Book</H1>\n"
                "<UL>\n"
                "<LI/><FONT SIZE=\"4\"><A HREF=\"1.html\">Shapes</A></FONT>\n"
                "<UL>\n"
                "<LI/><FONT SIZE=\"3\"><A HREF=\"1_1.html\">Boxes</A></FONT>\n"
                "<LI/><FONT SIZE=\"3\"><A HREF=\"1_2.html\">Spheres and balls</A></FONT>\n"
                "</UL>\n"
                "<LI/><FONT SIZE=\"4\"><A HREF=\"2.html\">Light</A></FONT>\n"
                "</UL>\n"
                "  </BODY>\n" + end,
            testReadFile("toc.html"));
}

TEST_F(HtmlTocTest, FramesetEdgeCases)
{
  ASSERT_EQ(0, chdir(dir.c_str()));
  // No heading: the three fixed files, an empty list.  No title: empty.
  testWriteFile("plain.html", "<html><body><p>nothing</p></body></html>");
  ASSERT_EQ(1, htmlWriteFrameset("plain.html"));
  std::string head = "<HTML>\n  <HEADER>\n    <TITLE></TITLE>\n  </HEADER>\n";
  // Without headings not even an empty UL pair is written.
  EXPECT_EQ(head + "  <BODY>\n    <BASE TARGET=\"docFrame\">\n    <H1></H1>\n  </BODY>\n</HTML>\n\n\n",
            testReadFile("toc.html"));
  EXPECT_NE("", testReadFile("index.html"));
  EXPECT_NE("", testReadFile("empty.html"));

  // Chapters start after the contents marker; a closing title before the
  // opening one, a level-7 heading and an unclosed last heading stay bounded.
  testWriteFile("marked.html",
                "</title><title>T<h1>Skipped</h1></TABLE_OF_CONTENT><H3>Deep</H3><h7>Seven</h7>"
                "<h2>Open <b>end");
  ASSERT_EQ(1, htmlWriteFrameset("marked.html"));
  // Levels not yet seen count as 0, so an H3 coming first is 0_0_1 and the h7 after it
  // 0_0_1_0_0_0_1. The following h2 raises the second counter and drops the deeper ones, giving
  // 0_1.
  std::string toc = testReadFile("toc.html");
  EXPECT_NE(std::string::npos, toc.find("<TITLE></TITLE>"));
  EXPECT_EQ(std::string::npos, toc.find("Skipped"));
  EXPECT_NE(std::string::npos, toc.find("<A HREF=\"0_0_1.html\">Deep</A>"));
  // Taking level 7 from 5 would give -2; the size is held at 1.
  EXPECT_NE(std::string::npos, toc.find("<FONT SIZE=\"1\"><A HREF=\"0_0_1_0_0_0_1.html\">Seven</A>"));
  EXPECT_NE(std::string::npos, toc.find("<A HREF=\"0_1.html\">Open end</A>"));
  // The unclosed heading reaches the end of the page, and the closing BODY follows directly
  // because the source has no final line feed.
  EXPECT_NE(std::string::npos, testReadFile("0_1.html").find("<h2>Open <b>end  </BODY>"));

  // A fixed output that cannot be written fails; the page that cannot be read too.
  EXPECT_EQ(0, testWithFileSizeLimit(10, [] { return htmlWriteFrameset("plain.html"); }));
  EXPECT_EQ(0, htmlWriteFrameset("missing.html"));
  EXPECT_EQ(0, htmlWriteFrameset(NULL));
}

}  // namespace
