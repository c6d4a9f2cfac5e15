// HTML page layout and drawing: sample pages against golden images, the
// element rules, table column widths, wrapping, link rectangles, images and
// the paths a page may name.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw.h"
#include "font.h"
#include "htmllay.h"
#include "imgfile.h"
#include "paths.h"
#include "raster.h"
#include "testkit.h"
#include "uikit.h"
#include "xml.h"

namespace {

class htmlLay : public platformTest {
 protected:
  std::vector<htmlPageDef *> pages;
  std::vector<xmlElementDef *> trees;
  void TearDown() override
  {
    for (htmlPageDef *p : pages)
      htmlPageFree(p);
    for (xmlElementDef *t : trees)
      xmlElementFree(t);
    htmlLayReset();
    xmlReset();
    imagesReset();
    platformTest::TearDown();
  }
  // Reads a page from text (written to a file, as pages come) and lays it
  // out with dir as its folder; NULL when the layout fails.
  htmlPageDef *layout(const std::string &html, const char *dir = NULL)
  {
    std::string path = testTempDir("page") + "/page.html";
    testWriteFile(path, html);
    xmlElementDef *root = xmlRead(fopen(path.c_str(), "rb"));
    EXPECT_TRUE(root) << html;
    trees.push_back(root);
    htmlPageDef *page = htmlLayoutNew(root, "page.html", dir);
    if (page)
      pages.push_back(page);
    return page;
  }
  htmlPageDef *layoutFile(const char *name)
  {
    std::string path = testDataPath(std::string("htmlpages/") + name);
    xmlElementDef *root = xmlRead(fopen(path.c_str(), "rb"));
    EXPECT_TRUE(root) << name;
    trees.push_back(root);
    htmlPageDef *page = htmlLayoutNew(root, name, fileDirectory(path.c_str()));
    if (page)
      pages.push_back(page);
    return page;
  }
};

// A white window of the given size with the page's body drawn from (2, 2)
// at width - 4; returns its key.
int drawPage(htmlPageDef *page, int width, int height, int *used = NULL)
{
  int key = harnessOpenWindow("page", width, height);
  selectWindow(key);
  setColor(215);
  drawFillRectangle(0, 0, width - 1, height - 1);
  htmlPageClearRects(page);
  int h = htmlDrawBox(page->body, 2, 2, width - 4, 2, 2);
  if (used)
    *used = h;
  return key;
}

// The window against tests/data/htmlpages/<name> (binary PPM); on a
// mismatch the actual image goes to the test output folder as
// htmlpages-<name>.
void expectPageGolden(int key, const char *name)
{
  uikitExpectGolden(key, name, 0, 0, 0, 0, "htmlpages");
}

// Rectangles of a link in drawing order (the list keeps the newest first).
std::vector<htmlRectDef> rectsOf(const htmlLinkDef *link)
{
  std::vector<htmlRectDef> out;
  for (listDef *n = link->rects; n; n = n->next)
    out.insert(out.begin(), *(htmlRectDef *)n->item);
  return out;
}

const htmlLineDef *lineOf(const htmlBoxDef *box, int flow, int line)
{
  return box->flows[flow]->paragraph->textLines[line];
}

int textWidth(const char *s, int size, int face, int style) { return fontTextWidth(fontSelect(size, face, style), s); }

TEST_F(htmlLay, samplePagesMatchGoldenImages)
{
  struct caseDef {
    const char *page;
    int width, height;
    const char *golden;
  } cases[] = {
      {"text.html", 170, 230, "text.ppm"},     // heading spacing, styles, a wrapped underlined link, a rule
      {"lists.html", 110, 155, "lists.ppm"},   // bullets of three levels, numbers
      {"table.html", 150, 135, "table.ppm"},   // bordered tables, text after a table
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.page);
    htmlPageDef *page = layoutFile(c.page);
    ASSERT_TRUE(page);
    int used = 0;
    int key = drawPage(page, c.width, c.height, &used);
    EXPECT_LT(used, c.height - 4) << "the whole page fits its golden";
    expectPageGolden(key, c.golden);
  }
}

TEST_F(htmlLay, elementRulesBuildLinesWithTheirSpacing)
{
  htmlPageDef *page = layout(
      "<html><head><title>The title</title></head>"
      "<p>outside</p>"
      "<body><h1>Head</h1>After<p>Para</p><blockquote>Quoted</blockquote>End</body></html>");
  ASSERT_TRUE(page);
  EXPECT_STREQ("The title", page->title);
  const htmlBoxDef *body = page->body;
  ASSERT_EQ(1, body->nbFlows);
  const htmlParagraphDef *p = body->flows[0]->paragraph;
  // First line (made with the paragraph), h1 line, line after h1, p line,
  // line after p, blockquote line, line after it.
  ASSERT_EQ(7, p->nbTextLines);
  struct lineCase {
    int before, after, indent, items;
    const char *text;
  } want[] = {{0, 0, 0, 0, NULL},  {8, 0, 0, 1, "Head"},   {5, 0, 0, 1, "After"}, {2, 2, 0, 1, "Para"},
              {2, 0, 0, 0, NULL}, {2, 2, 10, 1, "Quoted"}, {2, 0, 0, 1, "End"}};
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    const htmlLineDef *l = p->textLines[i];
    EXPECT_EQ(want[i].before, l->spaceBefore);
    EXPECT_EQ(want[i].after, l->spaceAfter);
    EXPECT_EQ(want[i].indent, l->indent);
    ASSERT_EQ(want[i].items, l->nbItems);
    if (want[i].text) {
      EXPECT_STREQ(want[i].text, l->items[0]->text);
    }
  }
  // The heading's style: 22 pixels, bold, proportional.
  const htmlStyleDef &hs = p->textLines[1]->items[0]->style;
  EXPECT_EQ(4, hs.size);
  EXPECT_EQ(1, hs.bold);
  EXPECT_EQ(1, hs.face);
  // Measures: a text's widest word and whole width.
  const htmlItemDef *after = p->textLines[2]->items[0];
  EXPECT_EQ(textWidth("After", 0, 1, 0), after->minWidth);
  EXPECT_EQ(after->minWidth, after->maxWidth);
  EXPECT_EQ(textWidth("Quoted", 0, 1, 0), p->textLines[5]->maxWidth);
  EXPECT_GE(body->maxWidth, textWidth("Head", 4, 1, FONT_BOLD));

  // No body: nothing to draw; text outside body is not laid out.
  htmlPageDef *nobody = layout("<html><head><title>T</title></head><p>Text</p></html>");
  ASSERT_TRUE(nobody);
  EXPECT_EQ(nullptr, nobody->body);
  EXPECT_EQ(0, htmlDrawBox(nobody->body, 0, 0, 100, 0, 0));
}

TEST_F(htmlLay, listLevelsNumbersAndFontAttributes)
{
  htmlPageDef *page = layout(
      "<body><ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul>"
      "<ol><li>one</li><li>two<ol><li>inner</li></ol></li><li>three</li></ol>"
      "<font size=\"5\" color=\"Green\">big</font><font size=\"9\" color=\"pink\">plain</font></body>");
  ASSERT_TRUE(page);
  const htmlParagraphDef *p = page->body->flows[0]->paragraph;
  struct lineCase {
    int bullet, number, indent;
  } want[] = {{0, 0, 20}, {1, 0, 20}, {2, 0, 40}, {3, 0, 60}, {0, 1, 20}, {0, 2, 20}, {0, 1, 40}, {0, 3, 20}};
  ASSERT_EQ(8, p->nbTextLines);
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(want[i].bullet, p->textLines[i]->bullet);
    EXPECT_EQ(want[i].number, p->textLines[i]->number);
    EXPECT_EQ(want[i].indent, p->textLines[i]->indent);
  }
  // The fonts follow "three" on its line: size 5 is 22 pixels, green 30;
  // unknown values change nothing.
  const htmlLineDef *last = p->textLines[7];
  ASSERT_EQ(3, last->nbItems);
  EXPECT_EQ(4, last->items[1]->style.size);
  EXPECT_EQ(30, last->items[1]->style.color);
  EXPECT_EQ(0, last->items[2]->style.size);
  EXPECT_EQ(0, last->items[2]->style.color);
}

TEST_F(htmlLay, tableColumnWidths)
{
  // Two columns whose preferred widths fit get exactly those plus 6.
  htmlPageDef *page = layout("<body><table><tr><td>ab</td><td>abc def</td></tr></table></body>");
  ASSERT_TRUE(page);
  const htmlTableDef *t = page->body->flows[0]->table;
  ASSERT_TRUE(t);
  int w0 = textWidth("ab", 0, 1, 0), w1 = textWidth("abc def", 0, 1, 0);
  EXPECT_EQ(6 + w0 + 6 + w1, t->maxWidth);
  EXPECT_EQ(6 + w0 + 6 + textWidth("abc", 0, 1, 0), t->minWidth);
  int edges[HTML_MAX_COLS];
  htmlTableEdges(t, 400, edges);
  EXPECT_EQ(w0 + 6, edges[0]);
  EXPECT_EQ(w0 + 6 + w1 + 6, edges[1]);

  // A long column next to a short one: the short one is fixed, the long one
  // takes the rest of the width; too narrow a width still gives each column
  // its widest word plus 6.
  page = layout("<body><table><tr><td>x</td><td>many words that will not fit on one line</td></tr></table></body>");
  ASSERT_TRUE(page);
  t = page->body->flows[0]->table;
  int wx = textWidth("x", 0, 1, 0);
  htmlTableEdges(t, 150, edges);
  EXPECT_EQ(wx + 6, edges[0]);
  EXPECT_EQ(150, edges[1]);
  htmlTableEdges(t, 10, edges);
  EXPECT_EQ(wx + 6, edges[0]);
  EXPECT_EQ(wx + 6 + textWidth("words", 0, 1, 0) + 6, edges[1]);

  // Three open columns share equally.
  page = layout("<body><table><tr><td>aaaa aaaa aaaa aaaa aaaa aaaa</td><td>bbbb bbbb bbbb bbbb bbbb bbbb</td>"
                "<td>cccc cccc cccc cccc cccc cccc</td></tr></table></body>");
  ASSERT_TRUE(page);
  htmlTableEdges(page->body->flows[0]->table, 300, edges);
  EXPECT_EQ(100, edges[0]);
  EXPECT_EQ(200, edges[1]);
  EXPECT_EQ(300, edges[2]);
}

TEST_F(htmlLay, tablesFlowInDocumentOrderAndShortRowsLeaveEmptyCells)
{
  htmlPageDef *page = layout(
      "<body>before<table border=\"2\"> <tr><td>a</td><td>b</td></tr> <tr><td>c</td></tr></table>after"
      "<table><tr><td>solo</td></tr></table></body>");
  ASSERT_TRUE(page);
  const htmlBoxDef *b = page->body;
  // before | table | after | table | (empty flow for what would follow)
  ASSERT_EQ(5, b->nbFlows);
  EXPECT_STREQ("before", lineOf(b, 0, 0)->items[0]->text);
  const htmlTableDef *t = b->flows[1]->table;
  ASSERT_TRUE(t);
  EXPECT_EQ(nullptr, b->flows[1]->paragraph);
  EXPECT_EQ(2, t->border);
  EXPECT_EQ(2, t->nbRows);
  EXPECT_EQ(2, t->nbCols);
  EXPECT_TRUE(t->cells[2]);
  EXPECT_EQ(nullptr, t->cells[3]);
  EXPECT_STREQ("after", lineOf(b, 2, 0)->items[0]->text);
  ASSERT_TRUE(b->flows[3]->table);
  EXPECT_EQ(nullptr, b->flows[4]->paragraph);
  EXPECT_EQ(nullptr, b->flows[4]->table);
  drawPage(page, 200, 150);

  // Text after a table is drawn below it; a table opening the body goes
  // into its first flow.
  htmlPageDef *solo = layout("<body><table><tr><td>x</td></tr></table>below</body>");
  ASSERT_TRUE(solo);
  int h = htmlDrawBox(solo->body, 0, 0, 100, 0, 0);
  int th = fontCellHeight(fontSelect(0, 1, 0));
  // The row: 3 above, the cell's line (its height and 3 below it), 3 more;
  // then the line below.
  EXPECT_EQ((6 + th + 3) + (th + 3), h);
}

TEST_F(htmlLay, notATableIsLaidOutAsContent)
{
  // Other children, other cells, and more columns than the layout handles:
  // the children come as ordinary content, so no text is lost.
  std::string wide = "<body><table><tr>";
  for (int i = 0; i < HTML_MAX_COLS + 1; i++)
    wide += "<td>c</td>";
  wide += "</tr></table></body>";
  for (const std::string &html : {std::string("<body><table><tr><th>h</th><td>d</td></tr></table></body>"),
                                  std::string("<body><table><caption>c</caption><tr><td>d</td></tr></table></body>"),
                                  wide}) {
    SCOPED_TRACE(html.substr(0, 60));
    htmlPageDef *page = layout(html);
    ASSERT_TRUE(page);
    ASSERT_EQ(1, page->body->nbFlows);
    EXPECT_EQ(nullptr, page->body->flows[0]->table);
    ASSERT_TRUE(page->body->flows[0]->paragraph);
    EXPECT_GE(page->body->flows[0]->paragraph->textLines[0]->nbItems, 1);
  }
  // Exactly the widest table handled is a table, and draws.
  std::string edge = "<body><table border=\"1\"><tr>";
  for (int i = 0; i < HTML_MAX_COLS; i++)
    edge += "<td>c</td>";
  edge += "</tr></table></body>";
  htmlPageDef *page = layout(edge);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->body->flows[0]->table);
  EXPECT_EQ(HTML_MAX_COLS, page->body->flows[0]->table->nbCols);
  drawPage(page, 100, 60);
  // A grid without cells is dropped.
  page = layout("<body><table><tr></tr></table>x</body>");
  ASSERT_TRUE(page);
  EXPECT_EQ(nullptr, page->body->flows[0]->table);
}

TEST_F(htmlLay, deeplyNestedTablesLayOutAndDraw)
{
  // As deep as the reader goes: one table inside the cell of the next.
  std::string html = "<body>";
  int levels = (XML_MAX_DEPTH - 4) / 3;
  for (int i = 0; i < levels; i++)
    html += "<table border=\"1\"><tr><td>";
  html += "core";
  for (int i = 0; i < levels; i++)
    html += "</td></tr></table>";
  html += "</body>";
  htmlPageDef *page = layout(html);
  ASSERT_TRUE(page);
  int used = 0;
  drawPage(page, 200, 100, &used);
  EXPECT_GT(used, levels * 6);
}

TEST_F(htmlLay, wrappingRunsAndLongWords)
{
  // Two runs continue on one row without a gap; a long run wraps at the
  // last blank that fits.
  htmlPageDef *page = layout("<body><a href=\"l\">one two</a><b>three</b> four five six</body>");
  ASSERT_TRUE(page);
  int width = textWidth("one two", 0, 1, 0) + textWidth("three", 0, 1, FONT_BOLD) + textWidth(" four", 0, 1, 0);
  drawPage(page, width + 4, 100);
  std::vector<htmlRectDef> r = rectsOf(page->links[0]);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(0, r[0].x);
  EXPECT_EQ(0, r[0].y);
  EXPECT_EQ(textWidth("one two", 0, 1, 0), r[0].width);
  EXPECT_EQ(fontCellHeight(fontSelect(0, 1, 0)), r[0].height);

  // A word wider than the whole width goes one character per row until
  // the rest fits: the link's segments show it.
  page = layout("<body><a href=\"w\">abcdefgh xy</a></body>");
  ASSERT_TRUE(page);
  int rest = textWidth("defgh", 0, 1, 0);
  int key = harnessOpenWindow("narrow", 200, 200);
  selectWindow(key);
  htmlDrawBox(page->body, 0, 0, rest, 0, 0);
  r = rectsOf(page->links[0]);
  ASSERT_EQ(5u, r.size());
  const char *pieces[] = {"a", "b", "c", "defgh", "xy"};
  int th = fontCellHeight(fontSelect(0, 1, 0));
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, r[i].x);
    EXPECT_EQ(i * (th + 3), r[i].y);
    EXPECT_EQ(textWidth(pieces[i], 0, 1, 0), r[i].width);
  }
}

TEST_F(htmlLay, lineBreaksInTheSourceReadAsOneBlank)
{
  // Pages break their lines inside sentences and between tags; each break
  // reads as one blank, and a row never starts with one, so the broken page
  // draws exactly as the page written on one line.
  const char *broken =
      "<html>\n<body>\n<h2>Shapes</h2>\n<p>\n  Use the\ntool on <a href=\"x\">2D\r\nshapes</a>\nnow.\n</p>\n"
      "<ul>\n<li>\none</li>\n</ul>\n</body>\n</html>\n";
  const char *flat = "<html><body><h2>Shapes</h2><p>Use the tool on <a href=\"x\">2D shapes</a> now.</p>"
                     "<ul><li>one</li></ul></body></html>";
  htmlPageDef *pb = layout(broken);
  htmlPageDef *pf = layout(flat);
  ASSERT_TRUE(pb && pf);
  int usedB = 0, usedF = 0;
  int kb = drawPage(pb, 300, 120, &usedB);
  int kf = drawPage(pf, 300, 120, &usedF);
  EXPECT_EQ(usedF, usedB);
  std::vector<htmlRectDef> r = rectsOf(pb->links[0]);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(textWidth("Use the tool on ", 0, 1, 0), r[0].x);
  EXPECT_EQ(textWidth("2D shapes", 0, 1, 0), r[0].width);
  int differ = 0;
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 300; x++)
      differ += uikitPixel(kb, x, y) != uikitPixel(kf, x, y);
  EXPECT_EQ(0, differ) << "pixels where the broken page differs from the flat one";
}

TEST_F(htmlLay, linkRectanglesCoverEachDrawnSegmentAndImage)
{
  std::string dir = testTempDir("img");
  rasterDef *pic = rasterNew(12, 10, 0x00FF00);
  ASSERT_TRUE(rasterSave(pic, (dir + "/pic.bmp").c_str()));
  rasterFree(pic);
  htmlPageDef *page = layout("<body>Go <a href=\"x.html\">to the<img src=\"pic.bmp\"/>end</a> now</body>",
                             (dir + "/").c_str());
  ASSERT_TRUE(page);
  ASSERT_EQ(1, page->nbLinks);
  int go = textWidth("Go ", 0, 1, 0), to = textWidth("to the", 0, 1, 0);
  int width = go + to + 3 + 12 + textWidth("end", 0, 1, 0);
  int key = drawPage(page, width + 4, 80);
  std::vector<htmlRectDef> r = rectsOf(page->links[0]);
  ASSERT_EQ(3u, r.size());
  EXPECT_EQ(go, r[0].x);
  EXPECT_EQ(to, r[0].width);
  EXPECT_EQ(go + to, r[1].x);  // the image follows the text with no gap
  EXPECT_EQ(12, r[1].width);
  EXPECT_EQ(10, r[1].height);
  EXPECT_EQ(go + to + 15, r[2].x);  // 3 pixels after the image
  EXPECT_EQ(textWidth("end", 0, 1, 0), r[2].width);
  // The image is drawn, and made an off-screen image once.
  EXPECT_EQ(0x00FF00u, uikitPixel(key, 2 + go + to + 1, 3));
  int image = lineOf(page->body, 0, 0)->items[2]->image;
  EXPECT_NE(0, image);
  htmlDrawBox(page->body, 2, 2, width, 2, 2);
  EXPECT_EQ(image, lineOf(page->body, 0, 0)->items[2]->image);
}

TEST_F(htmlLay, imageFailuresNameTheirCause)
{
  std::string dir = testTempDir("imgerr") + "/";
  struct caseDef {
    const char *html;
    const char *error;
  } cases[] = {
      {"<body><img/></body>", "Tag 'img' without 'src' parameter."},
      {"<body><img src=\"none.bmp\"/></body>", "Unable to open image: none.bmp."},
      {"<body><img src=\"../../etc/x.bmp\"/></body>", "Unable to open image: ../../etc/x.bmp."},
      {"<body><img src=\"/etc/x.bmp\"/></body>", "Unable to open image: /etc/x.bmp."},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(nullptr, layout(c.html, dir.c_str()));
    EXPECT_STREQ(c.error, htmlError);
  }
  // Before the body an image has no effect, not even a failure.
  EXPECT_TRUE(layout("<html><head><img/></head><body>x</body></html>"));
  EXPECT_STREQ("", htmlError);
  EXPECT_EQ(nullptr, htmlLayoutNew(NULL, "a", "b"));
}

TEST_F(htmlLay, joinPathKeepsPagePathsInsideTheFolder)
{
  struct caseDef {
    const char *dir, *rel;
    int ok;
    const char *out;
  } cases[] = {
      {"/help/", "page.html", 1, "/help/page.html"},
      {"/help", "page.html#part", 1, "/help/page.html"},
      {"", "sub\\page.html", 1, "sub/page.html"},
      {"/help/", "sub/../page.html", 1, "/help/sub/../page.html"},
      {"/help/", "./a.html", 1, "/help/./a.html"},
      {"/help/", "../secret", 0, ""},
      {"/help/", "sub/../../x", 0, ""},
      {"/help/", "/etc/passwd", 0, ""},
      {"/help/", "\\etc", 0, ""},
      {"/help/", "c:x", 0, ""},
      {"/help/", "#only", 0, ""},
      {"/help/", "", 0, ""},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.rel);
    char out[64];
    EXPECT_EQ(c.ok, htmlJoinPath(out, sizeof out, c.dir, c.rel));
    EXPECT_STREQ(c.out, out);
  }
  // A result that does not fit is refused, not cut.
  char small[16];
  EXPECT_EQ(1, htmlJoinPath(small, sizeof small, "/h/", "abcdefghijkl"));
  EXPECT_EQ(0, htmlJoinPath(small, sizeof small, "/h/", "abcdefghijklm"));
  EXPECT_STREQ("", small);
}

}  // namespace
