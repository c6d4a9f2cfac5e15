// HTML viewer: opening pages with their messages, painting, the scroll bar,
// link clicks, the file search and mask matching.
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "draw.h"
#include "htmllay.h"
#include "htmlview.h"
#include "imgfile.h"
#include "paths.h"
#include "raster.h"
#include "scroll.h"
#include "stddlgkit.h"
#include "testkit.h"
#include "uikit.h"
#include "xml.h"
#include "zvmem.h"

namespace {

// The callbacks are plain functions without a user pointer, so what they receive is collected in
// these file-level vectors. SetUp empties them before each test.
std::vector<std::string> htmlMessages;
std::vector<std::string> clicked;

// Joins title and text with "|" so that one string comparison checks both.
void htmlRecordMessage(const char *title, const char *text) { htmlMessages.push_back(std::string(title) + "|" + text); }
void recordLink(const char *href) { clicked.push_back(href); }

// Holds a dialog with a single viewer object and the folder for its pages. A document put into
// view.app.userData belongs to the fixture, and TearDown frees it; a document a test keeps
// elsewhere must be freed by that test.
class htmlView : public uiTest {
 protected:
  dialogDef dlg;
  // The open dialog works on this very object, so a test can swap userData and redraw to show
  // another document.
  graphObjDef view;
  std::string dir;
  std::string oldCwd;
  void SetUp() override
  {
    uiTest::SetUp();
    // Zeroed structures mean an empty dialog and a viewer without a document, which TearDown
    // relies on when a test never opens the viewer.
    memset(&dlg, 0, sizeof dlg);
    memset(&view, 0, sizeof view);
    htmlMessages.clear();
    clicked.clear();
    // With a recorder set, a failed open adds a string instead of showing a dialog that waits for
    // a click.
    htmlSetMessageFn(htmlRecordMessage);
    dir = testTempDir("view");
    char buf[4096];
    oldCwd = getcwd(buf, sizeof buf) ? buf : ".";
  }
  // Frees the document and the dialog's objects before the modules are reset, and calls the base
  // class last, mirroring SetUp.
  void TearDown() override
  {
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    // Also runs with NULL when no document was attached, which htmlDocFree accepts.
    htmlDocFree((htmlDocDef *)view.app.userData);
    dialogFreeObjs(&dlg);
    htmlViewReset();
    scrollBarReset();
    htmlLayReset();
    xmlReset();
    uiTest::TearDown();
  }
  std::string write(const char *name, const std::string &text)
  {
    std::string path = dir + "/" + name;
    testWriteFile(path, text);
    return path;
  }
  // A dialog holding one viewer at (10, 10) showing doc; returns the key.
  int openViewer(htmlDocDef *doc, int width, int height)
  {
    view.type = GO_FREE;
    view.left = 10;
    view.top = 10;
    view.width = width;
    view.height = height;
    // From here on the fixture owns doc, so the test must not free it as well.
    view.app.userData = doc;
    view.app.drawFn = htmlViewDraw;
    view.app.eventFn = htmlViewEvent;
    dialogAddObj(&dlg, &view);
    // The extra 20 pixels leave a margin of 10 on each side of the viewer.
    return uikitOpen(&dlg, "viewer", width + 20, height + 20);
  }
  htmlDocDef *doc() { return (htmlDocDef *)view.app.userData; }
};

// htmlDocOpen returns a document even when the page cannot be used. How far it got shows in the
// fields: root is set once the file parses, page only once the layout succeeds too.
TEST_F(htmlView, openingTellsEachFailure)
{
  std::string good = write("good.html", "<html><head><title>T</title></head><body>Hi</body></html>");
  htmlDocDef *d = htmlDocOpen(NULL, good.c_str(), 1);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->root);
  ASSERT_TRUE(d->page);
  EXPECT_STREQ("T", d->page->title);
  EXPECT_STREQ("good.html", d->name);
  // The folder is kept with its trailing slash, so a relative name can be appended directly.
  EXPECT_EQ(dir + "/", d->dir);
  htmlDocFree(d);

  // The br is never closed, which HTML allows but the XML reader rejects.
  std::string bad = write("bad.html", "<html><body><br></body></html>");
  // Parses well but names a picture that does not exist, so the tree survives and only the layout
  // fails.
  std::string noImage = write("noimage.html", "<body><img src=\"gone.gif\"/></body>");
  std::string missing = dir + "/missing.html";
  // tree tells whether root must be set after the failure; message is the recorded "title|text".
  struct caseDef {
    std::string path;
    int tree;
    std::string message;
  } cases[] = {
      {missing, 0, "HTML Viewer|Can't open file " + missing + "."},
      {bad, 0, "HTML Viewer|File " + bad + " is not a valid XML file."},
      {noImage, 1, "HTML Viewer|Processing the file " + noImage + " returns the error:\nUnable to open image: gone.gif."},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.path);
    // Runs each failure silently and then with messages. The returned document must be the same,
    // and exactly one message may come in the second run.
    for (int show = 0; show <= 1; show++) {
      htmlMessages.clear();
      d = htmlDocOpen(NULL, c.path.c_str(), show);
      ASSERT_TRUE(d);
      EXPECT_EQ(c.tree, d->root != NULL);
      EXPECT_EQ(nullptr, d->page);
      if (show) {
        ASSERT_EQ(1u, htmlMessages.size());
        EXPECT_EQ(c.message, htmlMessages[0]);
      } else {
        EXPECT_TRUE(htmlMessages.empty());
      }
      htmlDocFree(d);
    }
  }

  // A tree is taken over; without a path there is no name or folder.
  xmlElementDef *root = xmlElementNew("body");
  // The text goes on the heap because it is released together with the tree.
  root->text = memStrdup("x");
  d = htmlDocOpen(root, NULL, 1);
  // The document keeps this very tree, so freeing the document ends the test's use of root and no
  // xmlElementFree follows.
  EXPECT_EQ(root, d->root);
  EXPECT_TRUE(d->page);
  EXPECT_EQ(nullptr, d->name);
  htmlDocFree(d);
  htmlDocFree(NULL);

  // By default a warning dialog with one "Ok" button tells it.
  htmlSetMessageFn(NULL);
  uikitOpen(&dlg, "main", 100, 100);
  std::string shown;
  // Has to be queued before the page is opened: the warning keeps that call waiting, and this step
  // reads the text and presses "Ok" while it is up.
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    ASSERT_TRUE(top && top != &dlg);
    graphObjDef *text = stddlgNth(top, GO_TEXT_BLOCK, 0);
    shown = text ? text->textBlock.label : "";
    // Index 1 would be a second button, so NULL proves there is no other choice than "Ok".
    EXPECT_EQ(nullptr, stddlgNth(top, GO_BUTTON, 1));
    stddlgClickButton("Ok");
  }});
  htmlDocFree(htmlDocOpen(NULL, missing.c_str(), 1));
  // Zero steps left proves that the dialog really came up and the step ran.
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Can't open file " + missing + ".", shown);
  EXPECT_EQ(&dlg, stddlgTop());
}

TEST_F(htmlView, paintsPageFrameAndScrollBar)
{
  // Without a document: a white area in a sunken frame, no scroll bar.
  int key = openViewer(NULL, 120, 60);
  EXPECT_EQ(0xFFFFFFu, uikitPixel(key, 14, 14));
  EXPECT_EQ(0x000000u, uikitPixel(key, 20, 10));  // the frame's dark top
  // x = 120 lies inside the strip where the bar would start at 10 + 120 - 18 = 112; background
  // grey there means that nothing was drawn.
  EXPECT_EQ(0xCCCCCCu, uikitPixel(key, 10 + 120 - 10, 30));  // no bar
  EXPECT_EQ(1, htmlViewEvent(ZVEV_LEFT_UP, 20, 20, 0, &view));

  // A short page: its text, a disabled bar (an engraved groove), presses
  // on the bar change nothing.
  htmlDocDef *d = htmlDocOpen(NULL, write("short.html", "<body><b>Hello</b></body>").c_str(), 1);
  view.app.userData = d;
  dialogRedraw(key, 1);
  int ax, ay, aw, ah, top;
  // The area lies 3 pixels inside the viewer at the left: 10 + 3 = 13. The width loses 24 for the
  // borders and the bar, 120 - 24 = 96, and the height loses 6, 60 - 6 = 54. The page is 18 high
  // and fits, so the bar is disabled and top equals ay.
  ASSERT_TRUE(htmlViewArea(&view, &ax, &ay, &aw, &ah, &top));
  EXPECT_EQ(13, ax);
  EXPECT_EQ(96, aw);
  EXPECT_EQ(54, ah);
  EXPECT_EQ(ay, top);
  EXPECT_EQ(18, d->page->height);
  int barX = 10 + 120 - 18;
  EXPECT_EQ(0xCCCCCCu, uikitPixel(key, barX + 3, 30));
  EXPECT_EQ(0x999999u, uikitPixel(key, barX + 7, 30));  // the groove's shadow line
  // Hits the lower part of the bar, where an enabled one would scroll down.
  harnessClick(key, barX + 7, 60);
  harnessDrain();
  EXPECT_EQ(0, d->scroll);
  EXPECT_EQ(0, d->scrolling);
  // Text is drawn in black somewhere in the first row.
  int dark = 0;
  // Counts pure black pixels in a 50 by 16 block. The low threshold proves that text is there
  // without depending on exact glyph shapes.
  for (uint32_t p : uikitGrab(key, ax, ay, 50, 16))
    dark += p == 0;
  EXPECT_GT(dark, 10);
}

// scroll runs from 0 to 1000 whatever the page height is, and htmlViewArea turns it into a pixel
// offset through top.
TEST_F(htmlView, scrollBarMovesLongPagesByWholeSteps)
{
  std::string html = "<body>";
  for (int i = 0; i < 30; i++)
    html += "<br/>line " + std::to_string(i);
  html += "</body>";
  htmlDocDef *d = htmlDocOpen(NULL, write("long.html", html).c_str(), 1);
  int key = openViewer(d, 150, 100);
  int ax, ay, aw, ah, top;
  htmlViewArea(&view, &ax, &ay, &aw, &ah, &top);
  // The number of pixels that do not fit. It has to be large enough for a step of 100 per mille to
  // move the page visibly.
  int over = d->page->height - ah;
  ASSERT_GT(over, 100);
  int barX = 10 + 150 - 18 + 7, barTop = 13;
  EXPECT_EQ(0x999999u, uikitPixel(key, barX - 5, ay + 60));  // enabled: the shadow-grey groove

  // A release below the thumb scrolls down by 100 per mille.
  harnessClick(key, barX, barTop + 80);
  harnessDrain();
  EXPECT_EQ(100, d->scroll);
  EXPECT_EQ(0, d->scrolling);
  htmlViewArea(&view, NULL, NULL, NULL, NULL, &top);
  // The division drops the fraction: with 455 pixels over, a scroll of 100 moves the page up by
  // 45500 / 1000 = 45.
  EXPECT_EQ(ay - 100 * over / 1000, top);
  // Above it, back up; the value stays within 0..1000.
  harnessClick(key, barX, barTop + 2);
  // The first click goes from 100 back to 0; this one would go below 0 and must be held there.
  harnessClick(key, barX, barTop + 2);
  harnessDrain();
  EXPECT_EQ(0, d->scroll);

  // Dragging the thumb to the bottom scrolls to the end.
  int thumb = barTop + 1 + 5;
  // The drag ends 40 pixels below the area, so the value has to be limited to 1000 instead of
  // following the mouse.
  uikitDrag(key, barX, thumb, barX, barTop + ah + 40);
  harnessDrain();
  EXPECT_EQ(1000, d->scroll);
  htmlViewArea(&view, NULL, NULL, NULL, NULL, &top);
  // At 1000 the page's last row meets the bottom of the area, since top + height equals ay + ah.
  EXPECT_EQ(ay - over, top);
}

TEST_F(htmlView, linkClicksHitOnlyDrawnSegments)
{
  rasterDef *pic = rasterNew(10, 10, 0x0000FF);
  // Saved next to the page, because the relative src is looked up in the document's folder.
  ASSERT_TRUE(rasterSave(pic, (dir + "/pic.bmp").c_str()));
  rasterFree(pic);
  htmlDocDef *d = htmlDocOpen(NULL,
                              write("links.html",
                                    "<body><a href=\"first.html\">alpha beta gamma delta</a> "
                                    "<a href=\"pic.html\"><img src=\"pic.bmp\"/></a></body>")
                                  .c_str(),
                              1);
  ASSERT_TRUE(d->page);
  d->linkFn = recordLink;
  // Subtracting the 24 pixels for borders and bar leaves 90 for text, narrow enough to wrap the
  // first link over several rows.
  int key = openViewer(d, 24 + 90, 100);
  int ax, ay, aw, ah, top;
  htmlViewArea(&view, &ax, &ay, &aw, &ah, &top);
  ASSERT_EQ(2, d->page->nbLinks);
  std::vector<htmlRectDef> text;
  for (listDef *n = d->page->links[0]->rects; n; n = n->next)
    text.insert(text.begin(), *(htmlRectDef *)n->item);
  ASSERT_GE(text.size(), 2u) << "the link wraps";
  ASSERT_EQ(1, listCount(d->page->links[1]->rects));
  htmlRectDef img = *(htmlRectDef *)d->page->links[1]->rects->item;
  EXPECT_EQ(10, img.width);

  // Inside the first segment, on the gap between its two rows, on the
  // segment's border column (strict test), on the image.
  harnessClick(key, ax + text[0].x + 2, top + text[0].y + 5);
  harnessClick(key, ax + text[0].x + 2, top + text[0].y + text[0].height + 1);
  harnessClick(key, ax + text[0].x, top + text[0].y + 5);
  harnessClick(key, ax + img.x + 5, top + img.y + 5);
  harnessDrain();
  // Of the four clicks only the first and the last may count; the gap and the border column must
  // report nothing.
  ASSERT_EQ(2u, clicked.size());
  EXPECT_EQ("first.html", clicked[0]);
  EXPECT_EQ("pic.html", clicked[1]);

  // Without a callback a click does nothing.
  d->linkFn = NULL;
  harnessClick(key, ax + text[0].x + 2, top + text[0].y + 5);
  harnessDrain();
  EXPECT_EQ(2u, clicked.size());
}

// A hit is an element whose text contains the word, however often. In a.html the p has it twice
// and the b once, which gives 2 and not 3.
TEST_F(htmlView, searchCountsElementsOncePerFile)
{
  write("a.html", "<html><body><p>word and word again</p><b>word</b></body></html>");
  write("B.HTML", "<html><head><title>Page B</title></head><body>one word</body></html>");
  write("c.txt", "<p>word</p>");
  write("d.html", "<html><body><br>word</body></html>");  // not valid: no hits
  write("e.html", "<html><body>nothing</body></html>");
  // The mask has no folder, so the search looks in the working directory.
  ASSERT_EQ(0, chdir(dir.c_str()));

  xmlElementDef *res = htmlSearchFiles("word", "*.html");
  ASSERT_TRUE(res);
  // html > head > title, body > h2, ul.
  ASSERT_EQ(2, res->nbChildren);
  EXPECT_STREQ("Search 'word'", res->children[0]->children[0]->text);
  xmlElementDef *body = res->children[1];
  // The number in the heading counts files with hits, not the hits themselves: a.html and B.HTML.
  EXPECT_STREQ("Search for 'word' returns 2 items:", body->children[0]->text);
  xmlElementDef *ul = body->children[1];
  ASSERT_EQ(2, ul->nbChildren);
  // Name order; the names keep their case.
  xmlElementDef *a0 = ul->children[0]->children[0], *a1 = ul->children[1]->children[0];
  // The order goes by character code, so the capital "B" comes before the small "a".
  EXPECT_STREQ("B.HTML", a0->attrs[0]->value);
  // A page with a title is shown by that title; a.html has none, so its entry says "file" and
  // gives the file name.
  EXPECT_STREQ("Found 1 times in 'Page B'", a0->text);
  EXPECT_STREQ("a.html", a1->attrs[0]->value);
  EXPECT_STREQ("Found 2 times in file 'a.html'", a1->text);
  // The result lays out as a page.
  htmlPageDef *page = htmlLayoutNew(res, NULL, NULL);
  ASSERT_TRUE(page);
  EXPECT_STREQ("Search 'word'", page->title);
  EXPECT_EQ(2, page->nbLinks);
  // The page and the tree it was laid out from are released separately, the page first.
  htmlPageFree(page);
  xmlElementFree(res);

  res = htmlSearchFiles("zzz", "*.html");
  ASSERT_TRUE(res);
  body = res->children[1];
  // Without hits the heading carries no count, and the list has one plain item instead of links.
  EXPECT_STREQ("Search for 'zzz':", body->children[0]->text);
  ASSERT_EQ(1, body->children[1]->nbChildren);
  EXPECT_STREQ("No result", body->children[1]->children[0]->text);
  xmlElementFree(res);
}

// A star stands for any run of characters, including none, so "**" matches "x". "read*" must match
// from the start of the name, which is why "me*" fails on Readme.txt. A mask without a star is
// compared with the end of the name: ".html" accepts a.b.HTML but not a.html.bak, and an empty
// mask accepts "noext". NULL on either side gives 0.
TEST_F(htmlView, maskMatchingIgnoresCaseAndChangesNothing)
{
  struct caseDef {
    const char *name, *mask;
    int match;
  } cases[] = {
      {"Index.HTML", "*.html", 1}, {"index.html", "*.HTML", 1}, {"page.htm", "*.html", 0},
      {"l", "*.html", 0},          {"any", "*", 1},             {"", "*", 1},
      {"MyPage.html", "*page*", 1}, {"MyPage.html", "*gap*", 0}, {"x", "**", 1},
      {"Readme.txt", "read*", 1},  {"Readme.txt", "me*", 0},    {"a.b.HTML", ".html", 1},
      {"a.html.bak", ".html", 0},  {"noext", "", 1},            {"noext", ".html", 0},
      {NULL, "*", 0},              {"a", NULL, 0},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + (c.mask ? c.mask : "(null)"));
    // Keeps a copy to prove that ignoring case does not lower the caller's string in place.
    std::string nameBefore = c.name ? c.name : "";
    EXPECT_EQ(c.match, fileMaskMatch(c.name, c.mask));
    if (c.name) {
      EXPECT_EQ(nameBefore, c.name);
    }
  }
}

}  // namespace
