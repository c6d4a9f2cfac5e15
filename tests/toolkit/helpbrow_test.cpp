// Help browser: a scripted browsing session (links, Back, Forward, a link
// from a subfolder page, Search, a result link, Index, a missing page, a
// search without hits, a resize, Close) and the edges of opening it.
#include <sys/stat.h>

#include <string.h>

#include <string>
#include <vector>

#include "helpbrow.h"
#include "htmllay.h"
#include "raster.h"
#include "testkit.h"
#include "uikit.h"
#include "xml.h"

namespace {

std::vector<std::string> messages;
const char *answer = "";

void recordMessage(const char *title, const char *text) { messages.push_back(std::string(title) + "|" + text); }
char *ask(const char *title, const char *prompt, const char *initial)
{
  EXPECT_STREQ("Help Search", title);
  EXPECT_STREQ("Search for:", prompt);
  EXPECT_STREQ("", initial);
  return (char *)answer;
}

class helpBrowser : public uiTest {
 protected:
  std::string help;  // the help folder, with its trailing '/'
  dialogDef mainDlg;
  void SetUp() override
  {
    uiTest::SetUp();
    messages.clear();
    answer = "";
    htmlSetMessageFn(recordMessage);
    helpSetAskFn(ask);
    help = testTempDir("help") + "/";
    mkdir((help + "sub").c_str(), 0755);
    write("toc.html",
          "<html><head><title>Help contents</title></head><body><h2>Contents</h2><ul>"
          "<li><a href=\"page1.html\">Page one</a></li><li><a href=\"page2.html\">Page two</a></li>"
          "<li><a href=\"sub/page3.html\">Page three</a></li><li><a href=\"missing.html\">Missing</a></li>"
          "<li><a href=\"../outside.html\">Outside</a></li></ul></body></html>");
    write("page1.html",
          "<html><head><title>One</title></head><body><p>First page with a needle.</p>"
          "<p><a href=\"page2.html#part\">To two</a></p></body></html>");
    write("page2.html", "<html><head><title>Two</title></head><body><p>Second page, needle and needle.</p></body></html>");
    write("sub/page3.html", "<html><body><p><a href=\"page1.html\">Back to one</a></p></body></html>");
    // A window underneath, as the application's main window is: closing the
    // browser must not close the last dialog.
    memset(&mainDlg, 0, sizeof mainDlg);
    uikitOpen(&mainDlg, "main", 100, 100);
  }
  void TearDown() override
  {
    helpReset();
    htmlViewReset();
    htmlLayReset();
    xmlReset();
    uiTest::TearDown();
  }
  void write(const char *name, const char *text) { testWriteFile(help + name, text); }
};

std::string str(const char *s) { return s ? s : "(null)"; }

// Clicks the middle of the first rectangle of link `index` of the page a
// viewer shows.
void clickLink(graphObjDef *view, int index)
{
  htmlDocDef *doc = (htmlDocDef *)view->app.userData;
  ASSERT_TRUE(doc && doc->page);
  ASSERT_LT(index, doc->page->nbLinks);
  listDef *n = doc->page->links[index]->rects;
  ASSERT_TRUE(n);
  while (n->next)
    n = n->next;
  const htmlRectDef *r = (const htmlRectDef *)n->item;
  int ax, top;
  htmlViewArea(view, &ax, NULL, NULL, NULL, &top);
  harnessClick(*view->window, ax + r->x + r->width / 2, top + r->y + r->height / 2);
}

// Which of Back, Forward, Index and Search are enabled, as "BFIS" with "-"
// for a disabled one.
std::string enabled(helpBrowserDef *b)
{
  std::string s;
  s += b->backButton.button.disabled ? '-' : 'B';
  s += b->forwardButton.button.disabled ? '-' : 'F';
  s += b->indexButton.button.disabled ? '-' : 'I';
  s += b->searchButton.button.disabled ? '-' : 'S';
  return s;
}

const char *titleOf(htmlDocDef *doc) { return doc && doc->page ? doc->page->title : NULL; }

TEST_F(helpBrowser, scriptedSession)
{
  helpBrowserDef *b = helpBrowserState();
  uikitIdleSteps({
      [&] {
        EXPECT_EQ(help + "page1.html", str(b->pagePath));
        EXPECT_EQ("---S", enabled(b));
        EXPECT_STREQ("Help contents", titleOf(b->contents));
        // A second browser is not opened while this one runs.
        helpShow("Other", (help + "page2.html").c_str(), NULL);
        EXPECT_EQ(help + "page1.html", str(b->pagePath));
        EXPECT_STREQ("Help contents", titleOf(b->contents));
        clickLink(&b->pageView, 0);  // "page2.html#part"
      },
      [&] {
        EXPECT_EQ(help + "page2.html", str(b->pagePath));
        EXPECT_STREQ("Two", titleOf(b->page));
        EXPECT_EQ("B--S", enabled(b));
        uikitClickObj(&b->backButton);
      },
      [&] {
        EXPECT_STREQ("One", titleOf(b->page));
        EXPECT_EQ("-F-S", enabled(b));
        uikitClickObj(&b->forwardButton);
      },
      [&] {
        EXPECT_STREQ("Two", titleOf(b->page));
        EXPECT_EQ("B--S", enabled(b));
        uikitClickObj(&b->backButton);
      },
      [&] {
        EXPECT_STREQ("One", titleOf(b->page));
        EXPECT_EQ("-F-S", enabled(b));
        clickLink(&b->contentsView, 2);  // "sub/page3.html": a new link empties the forward list
      },
      [&] {
        EXPECT_EQ(help + "sub/page3.html", str(b->pagePath));
        EXPECT_EQ("B--S", enabled(b));
        EXPECT_EQ(1, listCount(b->back));
        EXPECT_EQ(nullptr, b->forward);
        clickLink(&b->pageView, 0);  // "page1.html", resolved against the help folder
      },
      [&] {
        EXPECT_EQ(help + "page1.html", str(b->pagePath));
        EXPECT_STREQ("One", titleOf(b->page));
        EXPECT_TRUE(messages.empty());
        answer = "needle";
        uikitClickObj(&b->searchButton);
      },
      [&] {
        EXPECT_EQ(0, b->contentsFlag);
        EXPECT_EQ("B-IS", enabled(b));
        EXPECT_STREQ("Search 'needle'", titleOf(b->contents));
        ASSERT_EQ(2, b->contents->page->nbLinks);
        EXPECT_STREQ("page1.html", b->contents->page->links[0]->href);
        EXPECT_EQ(help, str(b->contents->dir));
        clickLink(&b->contentsView, 1);  // page2.html
      },
      [&] {
        EXPECT_EQ(help + "page2.html", str(b->pagePath));
        EXPECT_EQ("B-I-", enabled(b));  // from the results, Search waits for Index
        uikitClickObj(&b->indexButton);
      },
      [&] {
        EXPECT_EQ(1, b->contentsFlag);
        EXPECT_EQ("B--S", enabled(b));
        EXPECT_STREQ("Help contents", titleOf(b->contents));
        clickLink(&b->contentsView, 3);  // a page that does not exist
      },
      [&] {
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("HTML Viewer|Can't open file " + help + "missing.html.", messages[0]);
        EXPECT_EQ(help + "missing.html", str(b->pagePath));
        EXPECT_EQ(nullptr, b->page->page);
        clickLink(&b->contentsView, 4);  // "../outside.html" may not leave the folder
      },
      [&] {
        ASSERT_EQ(2u, messages.size());
        EXPECT_EQ("HTML Viewer|Can't open file ../outside.html.", messages[1]);
        EXPECT_EQ(help + "missing.html", str(b->pagePath));
        answer = "zzz";
        uikitClickObj(&b->searchButton);
      },
      [&] {
        ASSERT_TRUE(b->contents && b->contents->root);
        xmlElementDef *body = b->contents->root->children[1];
        EXPECT_STREQ("Search for 'zzz':", body->children[0]->text);
        EXPECT_STREQ("No result", body->children[1]->children[0]->text);
        answer = "";
        uikitClickObj(&b->searchButton);  // an empty answer changes nothing
      },
      [&] {
        EXPECT_EQ(0, b->contentsFlag);
        EXPECT_STREQ("Search 'zzz'", titleOf(b->contents));
        harnessUserResize(b->dlg.windowKey, 900, 600);
      },
      [&] {
        EXPECT_EQ(900 - 215, b->pageView.width);
        EXPECT_EQ(600 - 60, b->pageView.height);
        EXPECT_EQ(200, b->contentsView.width);
        EXPECT_EQ(600 - 25, b->closeButton.top);
        EXPECT_EQ(5, b->backButton.top);
        EXPECT_EQ(320, b->searchButton.left);
        uikitClickObj(&b->closeButton);
      },
  });
  helpShow("Help", (help + "toc.html").c_str(), (help + "page1.html").c_str());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, harnessStuckCount());
  EXPECT_EQ(0, harnessExitCount());
  EXPECT_EQ(nullptr, b->pagePath);
  EXPECT_EQ(nullptr, b->back);
  EXPECT_EQ(1, listCount(dialogOpenList()));
}

TEST_F(helpBrowser, openingEdges)
{
  helpBrowserDef *b = helpBrowserState();
  // Nothing to show: nothing happens.
  helpShow("Help", NULL, NULL);
  EXPECT_EQ(1, listCount(dialogOpenList()));

  // No contents: the page's folder is the help folder, the title the given
  // one or empty; the layout follows the window.
  uikitIdleSteps({
      [&] {
        EXPECT_EQ(nullptr, b->contents);
        EXPECT_EQ(nullptr, b->contentsView.app.userData);
        EXPECT_EQ(help, str(b->helpDir));
        EXPECT_EQ("", str(b->title));
        EXPECT_EQ(210, b->pageView.left);
        EXPECT_EQ(800 - 215, b->pageView.width);
        EXPECT_EQ(550 - 25, b->closeButton.top);
        EXPECT_EQ(110, b->forwardButton.left);
        EXPECT_EQ(215, b->indexButton.left);
        clickLink(&b->pageView, 0);
      },
      [&] {
        EXPECT_STREQ("Two", titleOf(b->page));
        uikitClickObj(&b->closeButton);
      },
  });
  helpShow(NULL, NULL, (help + "page1.html").c_str());
  EXPECT_EQ(0, uikitIdleStepsLeft());

  // Without a title the contents page's names the window; an unreadable
  // contents page is told and leaves the browser usable.
  write("bad.html", "<html><body><br></body></html>");
  uikitIdleSteps({
      [&] {
        EXPECT_EQ("", str(b->title));
        EXPECT_EQ(nullptr, b->pagePath);  // no contents, no first page
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("HTML Viewer|File " + help + "bad.html is not a valid XML file.", messages[0]);
        uikitClickObj(&b->indexButton);  // disabled: nothing
        uikitClickObj(&b->closeButton);
      },
  });
  helpShow(NULL, (help + "bad.html").c_str(), NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  // Without a page the contents' first link opens beside them, outside the
  // history.
  uikitIdleSteps({
      [&] {
        EXPECT_EQ("Help contents", str(b->title));
        EXPECT_EQ(help + "page1.html", str(b->pagePath));
        EXPECT_STREQ("One", titleOf(b->page));
        EXPECT_EQ("---S", enabled(b));
        harnessUserClose(b->dlg.windowKey);  // the close box ends the loop too
      },
  });
  helpShow(NULL, (help + "toc.html").c_str(), NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, harnessExitCount());
}

TEST_F(helpBrowser, buttonPicturesAreRoundAndTransparentOutside)
{
  helpBrowserDef *b = helpBrowserState();
  uikitIdleSteps({
      [&] {
        for (graphObjDef *w : {&b->closeButton, &b->backButton, &b->forwardButton, &b->indexButton, &b->searchButton}) {
          rasterDef *icon = w->button.icon;
          ASSERT_TRUE(icon);
          EXPECT_EQ(16, icon->width);
          EXPECT_EQ(16, icon->height);
          EXPECT_EQ(RASTER_TRANSPARENT, icon->pixels[0]);
          EXPECT_EQ(RASTER_TRANSPARENT, icon->pixels[15 * 16 + 15]);
          EXPECT_NE(RASTER_TRANSPARENT, icon->pixels[8 * 16 + 1]);
        }
        EXPECT_EQ(0xFFFFFFu, b->backButton.button.icon->pixels[7 * 16 + 6]);  // the arrow
        uikitClickObj(&b->closeButton);
      },
  });
  helpShow("Help", (help + "toc.html").c_str(), NULL);
}

}  // namespace
