/*
 * Tests the XML reader, writer and tree calls of xml.h, mostly by flattening a tree into a
 * one-line string and comparing that with the expected one. Input text goes through a temporary
 * file into xmlRead, and output comes back from xmlWrite through a memory stream, so both ends
 * work on real FILE streams. A declared character set outlives the document that named it, which
 * is why the fixture resets the library around each test. A tree belongs to the test that reads or
 * builds it, and it is released there once its checks are done.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit.h"
#include "xml.h"
#include "zvmem.h"

// POSIX leaves this declaration to the program. runXmllint passes it on so that the child gets
// this process's environment.
extern char **environ;

namespace {

class XmlTest : public testing::Test {
 protected:
  // Without the reset, a set declared in one test would change how the next one lower-cases names.
  // After it, xmlGetCharset gives ISO-8859-1.
  void SetUp() override { xmlReset(); }
  void TearDown() override { xmlReset(); }
};

// Reads text through a real stream, as callers do.
xmlElementDef *readText(const std::string &text)
{
  FILE *f = tmpfile();
  if (!f)
    return NULL;
  // Written by length, not as a C string, so that a NUL inside the text reaches the stream, as the
  // last test needs.
  fwrite(text.data(), 1, text.size(), f);
  // The stream stands at its end after the write, so this relies on xmlRead going back to the
  // start of a stream that can seek.
  return xmlRead(f);  // closes f
}

std::string writeText(xmlElementDef *root, const char *charset = NULL)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  EXPECT_EQ(1, xmlWrite(root, charset, f));
  // open_memstream brings buf and len up to date only on a flush or close, so the string must be
  // built after this line. The buffer stays allocated after the close and has to be freed
  // separately.
  fclose(f);
  std::string out(buf, len);
  free(buf);
  return out;
}

// One line per tree: name ("#" when empty), [attr=value]..., "text", (children).
std::string dump(const xmlElementDef *e)
{
  // Turns a failed read into a plain string, so that tables can list failures beside trees.
  if (!e)
    return "NULL";
  std::string s = e->name && *e->name ? e->name : "#";
  // Names and values must not be null here, since appending a null pointer to a std::string is
  // undefined. TreeOperations, which adds an attribute made from nulls, builds its string with
  // null checks instead.
  for (int i = 0; i < e->nbAttrs; i++)
    s += std::string("[") + e->attrs[i]->name + "=" + e->attrs[i]->value + "]";
  if (e->text)
    s += "\"" + std::string(e->text) + "\"";
  if (e->nbChildren) {
    s += "(";
    for (int i = 0; i < e->nbChildren; i++)
      s += (i ? " " : "") + dump(e->children[i]);
    s += ")";
  }
  return s;
}

// The same, leaving out what the writer's line layout adds on a read back:
// text nodes of blanks only, and blanks around texts.
std::string dumpLoose(const xmlElementDef *e)
{
  // Trims blanks only, so a tab or line end at the edge still counts as a difference. For "  a b "
  // the first and last hits are 2 and 4, which gives the 3 characters "a b".
  auto trim = [](const char *t) {
    std::string s(t);
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  // Unlike dump, this takes no null tree, so callers assert that the read succeeded first.
  std::string s = e->name && *e->name ? e->name : "#";
  for (int i = 0; i < e->nbAttrs; i++)
    s += std::string("[") + e->attrs[i]->name + "=" + e->attrs[i]->value + "]";
  if (e->text && !trim(e->text).empty())
    s += "\"" + trim(e->text) + "\"";
  std::string kids;
  for (int i = 0; i < e->nbChildren; i++) {
    const xmlElementDef *c = e->children[i];
    // A child is dropped only when it has no name, no children and no text beyond blanks. An empty
    // named element such as br has to stay, because losing it would be a real change of the tree.
    if (!*c->name && c->nbChildren == 0 && (!c->text || trim(c->text).empty()))
      continue;
    // The separator depends on what has been collected, not on the index, as skipped children
    // would otherwise leave stray blanks.
    kids += (kids.empty() ? "" : " ") + dumpLoose(c);
  }
  if (!kids.empty())
    s += "(" + kids + ")";
  return s;
}

std::string dumpRead(const std::string &text)
{
  xmlElementDef *e = readText(text);
  std::string s = dump(e);
  // A failed read passes NULL here, which xmlElementFree accepts.
  xmlElementFree(e);
  return s;
}

// Exit status of "xmllint --noout file".
int runXmllint(const std::string &tool, const std::string &file)
{
  const char *argv[] = {tool.c_str(), "--noout", file.c_str(), NULL};
  pid_t pid;
  // posix_spawn returns an error number instead of setting errno, so any nonzero result means that
  // no child was started.
  if (posix_spawn(&pid, tool.c_str(), NULL, NULL, (char *const *)argv, environ) != 0)
    return -1;
  int status = 0;
  // A child killed by a signal has no exit status. It is reported as -1, which cannot be mistaken
  // for the 0 of a well-formed file.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// The rows also fix the shape of the result. One root alone is returned as itself, while two
// roots, a blank after the root or an empty file give a nameless wrapper, shown as "#". Text alone
// stays in its element, but beside other children it becomes nameless child nodes. In texts a
// three-digit code wraps, so 321 - 256 = 65 gives "A", whereas in values &#300; is kept as
// written.
TEST_F(XmlTest, ReaderCases)
{
  struct caseDef {
    const char *what;
    const char *input;
    const char *tree;  // dump, or "NULL" when the read fails
  } cases[] = {
      {"plain text stays the element's own", "<p>hello</p>", "p\"hello\""},
      {"mixed content gives three children", "<p>a <b>x</b> c</p>", "p(#\"a \" b\"x\" #\" c\")"},
      {"unclosed br fails", "<p>a<br>b</p>", "NULL"},
      {"self-closed br", "<br/>", "br"},
      {"self-closed br with a blank", "<BR />", "br"},
      {"doctype fails", "<!DOCTYPE html><html></html>", "NULL"},
      {"declaration first", "<?xml version='1.0'?><a></a>", "a"},
      {"declaration after content fails", " <?xml version='1.0'?><a></a>", "NULL"},
      {"closing tag in other case", "<P>x</p>", "p\"x\""},
      {"names lower-cased, values kept", "<A HREF=\"Foo.html\">x</A>", "a[href=Foo.html]\"x\""},
      {"br inside b is no nested b", "<b>x<br/>y</b>", "b(#\"x\" br #\"y\")"},
      {"attribute forms", "<td nowrap width=50 title=\"a = b\" alt=\"\">x</td>",
       "td[nowrap=true][width=50][title=a = b][alt=]\"x\""},
      {"entities", "<p>&#65;&#097;&foo;&amp;&lt;&gt;&quot;&nbsp;x&#00;</p>", "p\"Aa&foo;&<>\" x&#00;\""},
      {"three-digit codes wrap at 256", "<p>&#321;</p>", "p\"A\""},
      {"values decode the five entities", "<a t=\"&amp;&lt;&gt;&quot;&apos;&nbsp;\"></a>", "a[t=&<>\"'&nbsp;]"},
      {"values decode byte references, keep wider ones", "<a t=\"&#65;&#x42;&#10;&#300;&#0;&#;\"></a>",
       "a[t=AB\n&#300;&#0;&#;]"},
      {"a line end reads as a blank", "<p>one\r\ntwo</p>", "p\"one two\""},
      {"a line end between tags reads as a blank", "<p><b>a</b>\n<i>b</i></p>", "p(b\"a\" #\" \" i\"b\")"},
      {"a line end inside a tag is a blank", "<a\nhref=x>y</a>", "a[href=x]\"y\""},
      {"line ends around the document are dropped", "\r\n<?xml version='1.0'?>\n<a>x</a>\r\n", "a\"x\""},
      {"blank runs keep their last character", "<p>a \n  \tb</p>", "p\"a\tb\""},
      {"tabs in tags are blanks", "<a\thref=x>y</a>", "a[href=x]\"y\""},
      {"only blanks", "  \t \n ", "#\" \""},
      {"empty file", "", "#"},
      {"blank after the root keeps the wrapper", "<a></a>  ", "#(a #\" \")"},
      {"two roots", "<a></a><b/>", "#(a b)"},
      {"comment skipped", "<p><!-- c <b> -->hi</p>", "p\"hi\""},
      {"comment without end fails", "<p>hi<!-- c</p>", "NULL"},
      {"tag without tokens fails", "<p><>x</p>", "NULL"},
      {"unclosed element fails", "<p><b>x</p>", "NULL"},
      {"crossed elements fail", "<a><b></a></b>", "NULL"},
      {"same name nests", "<div><div>x</div></div>", "div(div\"x\")"},
      {"stray closing tag fails", "<p>x</b></p>", "NULL"},
      {"tag without end fails", "<p>x</p><a", "NULL"},
  };
  // dumpRead returns a std::string, so this compares characters and not pointers.
  for (const caseDef &c : cases)
    EXPECT_EQ(c.tree, dumpRead(c.input)) << c.what;
}

TEST_F(XmlTest, EncodingComesFromTheDeclarationOnly)
{
  // The reader prints the declared set to stdout. GoogleTest allows one stdout capture at a time,
  // so each must be collected before the next starts.
  testing::internal::CaptureStdout();
  xmlElementDef *e = readText("<?xml version=\"1.0\" encoding = 'ISO-8859-7' ?><a></a>");
  EXPECT_EQ("charset: ISO-8859-7\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ("a", dump(e));
  EXPECT_STREQ("ISO-8859-7", xmlGetCharset());
  xmlElementFree(e);

  // "encoding" in the content is text, not a declaration.
  xmlReset();
  e = readText("<?xml version='1.0'?><p>encoding = plain, encoding=\"KOI8-R\"</p>");
  EXPECT_EQ("p\"encoding = plain, encoding=\"KOI8-R\"\"", dump(e));
  EXPECT_STREQ("ISO-8859-1", xmlGetCharset());
  xmlElementFree(e);
  e = readText("<p>encoding=x</p>");
  EXPECT_EQ("p\"encoding=x\"", dump(e));
  xmlElementFree(e);

  // Malformed declarations fail the read.
  EXPECT_EQ("NULL", dumpRead("<?xml version='1.0' encoding=UTF-8?><a></a>"));
  // Here the quote is never closed. The next two inputs lack the value, then the end of the
  // declaration itself.
  EXPECT_EQ("NULL", dumpRead("<?xml version='1.0' encoding='UTF-8?><a></a>"));
  EXPECT_EQ("NULL", dumpRead("<?xml version='1.0' encoding?><a></a>"));
  EXPECT_EQ("NULL", dumpRead("<?xml version='1.0'"));

  // An unknown set is reported and kept; the read goes on.
  testing::internal::CaptureStdout();
  e = readText("<?xml version='1.0' encoding=\"KOI8-R\"?><a></a>");
  EXPECT_EQ("charset: KOI8-R\nUnsupported charset: KOI8-R\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ("a", dump(e));
  EXPECT_STREQ("KOI8-R", xmlGetCharset());
  xmlElementFree(e);
}

TEST_F(XmlTest, NamesLowerCaseByCharset)
{
  // Each row mixes letters that change with bytes that must not. In ISO-8859-1, C9 becomes E9 but
  // the multiplication sign D7 stays. ISO-8859-2 needs two distances, A1 to B1 and C0 to E0. With
  // UTF-8 only the ASCII letter changes. The second row also shows that the set's own name is
  // matched in any case.
  struct caseDef {
    const char *charset;
    const char *in;
    const char *out;
  } cases[] = {
      {"ISO-8859-1", "\xC9T\xC9\xD7", "\xE9t\xE9\xD7"},
      {"iso-8859-2", "\xA1\xA3\xAF\xC0\xDE\xA2", "\xB1\xB3\xBF\xE0\xFE\xA2"},
      {"ISO-8859-7", "\xB6\xBF\xC1\xD2\xD3\xDB\xC0", "\xDC\xFE\xE1\xD2\xF3\xFB\xC0"},
      {"UTF-8", "\xC3\x89X", "\xC3\x89x"},
  };
  for (const caseDef &c : cases) {
    xmlSetCharset(c.charset);
    xmlElementDef *e = xmlElementNew(c.in);
    xmlAttrDef *a = xmlAttrNew(c.in, c.in);
    EXPECT_STREQ(c.out, e->name) << c.charset;
    EXPECT_STREQ(c.out, a->name) << c.charset;
    xmlElementFree(e);
    xmlAttrFree(a);
  }
  // The declared set stays for later documents.
  testing::internal::CaptureStdout();
  // The tree is of no interest here; the read is done for the set it declares.
  xmlElementFree(readText("<?xml version='1.0' encoding='ISO-8859-7'?><a/>"));
  testing::internal::GetCapturedStdout();
  xmlElementDef *e = readText("<\xC1 x='1'/>");
  // Quotes and slash both end up in the value, yet the tag still counts as self-closed, since the
  // read succeeds without a closing tag.
  EXPECT_EQ("\xE1[x='1'/]", dump(e));  // single quotes do not group
  xmlElementFree(e);
}

TEST_F(XmlTest, TreeOperations)
{
  // The trailing slash of a self-closed tag is not part of the name.
  xmlElementDef *e = xmlElementNew("LI/");
  EXPECT_STREQ("li", e->name);
  xmlAttrDef *a = xmlAttrNew("HREF", "Page.html");
  EXPECT_STREQ("href", a->name);
  EXPECT_STREQ("Page.html", a->value);
  xmlElementAddAttr(e, a);
  xmlElementAddAttr(e, xmlAttrNew(NULL, NULL));
  xmlElementAddAttr(e, NULL);
  xmlElementAddAttr(NULL, NULL);
  // The attribute made from two nulls counts, while adding a null attribute, or adding to a null
  // element, changes nothing.
  EXPECT_EQ(2, e->nbAttrs);

  xmlElementDef *kids[5];
  for (int i = 0; i < 5; i++) {
    // The buffer is gone after each round, so this relies on xmlElementNew keeping its own copy of
    // the name.
    char name[8];
    snprintf(name, sizeof name, "K%d", i);
    kids[i] = xmlElementNew(name);
    xmlElementAddChild(e, kids[i]);
  }
  xmlElementAddChild(e, NULL);
  EXPECT_EQ("li[href=Page.html][=](k0 k1 k2 k3 k4)", [&] {
    std::string s = "li";
    for (int i = 0; i < e->nbAttrs; i++)
      s += std::string("[") + (e->attrs[i]->name ? e->attrs[i]->name : "") + "=" +
           (e->attrs[i]->value ? e->attrs[i]->value : "") + "]";
    s += "(";
    for (int i = 0; i < e->nbChildren; i++)
      s += (i ? " " : "") + std::string(e->children[i]->name);
    return s + ")";
  }());
  xmlElementRemoveChild(e, kids[0]);
  xmlElementRemoveChild(e, kids[3]);
  // The second removal finds no such child and must leave the list alone: 5 - 2 = 3 remain, in
  // their old order.
  xmlElementRemoveChild(e, kids[3]);
  ASSERT_EQ(3, e->nbChildren);
  EXPECT_EQ(kids[1], e->children[0]);
  EXPECT_EQ(kids[2], e->children[1]);
  EXPECT_EQ(kids[4], e->children[2]);
  // Removing a child only detaches it, so the caller has to free it.
  xmlElementFree(kids[0]);
  xmlElementFree(kids[3]);

  // Walk: pre-order, results summed.
  std::string order;
  kids[1]->text = memStrdup("t");
  xmlElementAddChild(kids[2], xmlElementNew("deep"));
  // The callback is a plain function pointer, so the lambda cannot capture and gets the string
  // through arg.
  int sum = xmlWalk(e, [](xmlElementDef *x, void *arg) {
    *(std::string *)arg += std::string(x->name) + " ";
    return 2;
  }, &order);
  EXPECT_EQ("li k1 k2 deep k4 ", order);
  // Five elements are left, and each returns 2.
  EXPECT_EQ(10, sum);
  // With no tree the null callback is not called, and the sum is 0.
  EXPECT_EQ(0, xmlWalk(NULL, NULL, NULL));
  xmlElementFree(e);
  xmlElementFree(NULL);
  xmlAttrFree(NULL);
}

TEST_F(XmlTest, UserDataGoesThroughTheCallbacks)
{
  // Lambdas passed as function pointers cannot capture, so the counters have to be static. They
  // are set to zero below because statics keep their values if the test is repeated in one
  // process.
  static int elemFrees, attrFrees, copies;
  elemFrees = attrFrees = copies = 0;
  auto freeElem = [](void *p) { elemFrees++, memFree(p); };
  auto freeAttr = [](void *p) { attrFrees++, memFree(p); };
  auto copy = [](void *p) -> void * { copies++; return memStrdup((const char *)p); };

  xmlElementDef *root = readText("<a x='1'><b y='2' z='3'>t</b><c/></a>");
  ASSERT_NE(nullptr, root);
  root->userData = memStrdup("root");
  root->children[0]->userData = memStrdup("b");
  root->children[0]->attrs[1]->userData = memStrdup("z");

  xmlElementDef *c = xmlElementCopy(root, copy, copy);
  EXPECT_EQ(dump(root), dump(c));
  // Only the root, b and z carry user data. The copy callback is not called for the elements and
  // attributes without any.
  EXPECT_EQ(3, copies);
  EXPECT_STREQ("z", (const char *)c->children[0]->attrs[1]->userData);
  EXPECT_NE(root->children[0]->userData, c->children[0]->userData);
  EXPECT_EQ(nullptr, c->children[1]->userData);

  // Without callbacks the copy carries no user data.
  xmlElementDef *bare = xmlElementCopy(root, NULL, NULL);
  EXPECT_EQ(nullptr, bare->userData);
  xmlElementFree(bare);
  EXPECT_EQ(nullptr, xmlElementCopy(NULL, copy, copy));
  EXPECT_EQ(nullptr, xmlAttrCopy(NULL, copy));

  xmlElementFreeWith(root, freeElem, freeAttr);
  xmlElementFreeWith(c, freeElem, freeAttr);
  // Two elements with user data in each of two trees make 4. The one attribute in each makes the 2
  // below.
  EXPECT_EQ(4, elemFrees);
  EXPECT_EQ(2, attrFrees);

  xmlAttrDef *a = xmlAttrNew("n", "v");
  a->userData = memStrdup("u");
  xmlAttrFreeWith(a, freeAttr);
  EXPECT_EQ(3, attrFrees);
}

TEST_F(XmlTest, NameCompare)
{
  struct caseDef {
    const char *a, *b;
    // n is the most characters compared. "body" and "bodyx" are equal over 4, but over 5 the
    // shorter sorts first. A null name sorts before any other and equals another null, and n = 0
    // makes all names equal.
    int n, sign;
  } cases[] = {
      {"Body", "bODY", 4, 0}, {"body", "bodyx", 4, 0}, {"body", "bodyx", 5, -1}, {"a", "a", 10, 0},
      {NULL, NULL, 3, 0},    {NULL, "a", 3, -1},      {"a", NULL, 3, 1},       {"abc", "abd", 3, -1},
      {"b", "A", 1, 1},      {"x", "y", 0, 0},
  };
  for (const caseDef &c : cases) {
    int r = xmlNameCompare(c.a, c.b, c.n);
    // Reduces the result to -1, 0 or 1, as only its sign matters: for r = 7 this gives 1 - 0 = 1.
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL") << " " << c.n;
  }
}

TEST_F(XmlTest, WriterLayout)
{
  xmlElementDef *root = readText(
      "<html><head><title>T</title></head><body bgcolor=\"white\" x=1>"
      "<p>This paragraph is long enough to go on a line of its own.</p>"
      "<p>a <b>b</b> c &amp; d</p><hr/></body></html>");
  ASSERT_NE(nullptr, root);
  // Each level indents by two blanks. Short text stays on the line of its tags, and long text gets
  // its own. In mixed content each node has a line and keeps its own blanks, so "a" ends in one
  // and "c" follows seven, six of indent and one of text.
  EXPECT_EQ(
      "<?xml version='1.0' encoding='UTF-8' ?>\n"
      "<html>\n"
      "  <head>\n"
      "    <title>T</title>\n"
      "  </head>\n"
      "  <body bgcolor=\"white\" x=\"1\">\n"
      "    <p>\n"
      "      This paragraph is long enough to go on a line of its own.\n"
      "    </p>\n"
      "    <p>\n"
      "      a \n"
      "      <b>b</b>\n"
      "       c &amp; d\n"
      "    </p>\n"
      "    <hr></hr>\n"
      "  </body>\n"
      "</html>\n",
      writeText(root, "UTF-8"));
  xmlElementFree(root);

  // A wrapper writes its children at its own indent; NULL charset is Latin-1.
  xmlElementDef *w = readText("<a></a> ");
  // The blank after the root is a text node of the wrapper, so it is written as a line of its own.
  EXPECT_EQ("<?xml version='1.0' encoding='ISO-8859-1' ?>\n<a></a>\n \n", writeText(w));
  xmlElementFree(w);
}

// Trees for the round-trip checks: the fixture page and built trees with text
// and values that need escaping.
std::vector<xmlElementDef *> roundTripTrees()
{
  std::vector<xmlElementDef *> trees;
  FILE *f = fopen(testDataPath("html/sample.xhtml").c_str(), "rb");
  // xmlRead closes the stream. If the file cannot be opened it gets NULL and returns NULL, so the
  // first entry may be null and callers have to check it.
  trees.push_back(xmlRead(f));

  xmlElementDef *doc = xmlElementNew("doc");
  xmlElementDef *p = xmlElementNew("p");
  // The &amp; and &#65; in this string are literal characters of the text. The writer must escape
  // their ampersands, or they would come back decoded.
  p->text = memStrdup("1 < 2 && 3 > 2, \"quoted\" & 'single', &amp; &#65; tab\there");
  xmlElementAddChild(doc, p);
  xmlElementDef *q = xmlElementNew("q");
  xmlElementAddAttr(q, xmlAttrNew("href", "a.html?x=1&amp;y=2&#65;&#x42;"));
  xmlElementAddAttr(q, xmlAttrNew("empty", ""));
  // An empty name makes a text node, the same form the reader gives to text in mixed content.
  xmlElementDef *t = xmlElementNew("");
  // A raw line end would be read back as a blank, so this survives only when written as a
  // character reference.
  t->text = memStrdup("line\nbreak");
  xmlElementAddChild(q, t);
  xmlElementAddChild(q, xmlElementNew("br"));
  xmlElementAddChild(doc, q);
  trees.push_back(doc);
  return trees;
}

// Values the reader never gives (it keeps references as written and deletes
// quotes): written escaped, so the document stays well-formed.
xmlElementDef *awkwardValues()
{
  xmlElementDef *e = xmlElementNew("e");
  xmlElementAddAttr(e, xmlAttrNew("href", "a.html?x=1&y=<2>"));
  xmlElementAddAttr(e, xmlAttrNew("n", "say \"hi\" &#1;&#xZZ;&copy;&#;&"));
  // A null value is written as an empty one, v="".
  xmlElementAddAttr(e, xmlAttrNew("v", NULL));
  xmlElementAddAttr(e, xmlAttrNew(NULL, "nameless is left out"));
  return e;
}

TEST_F(XmlTest, WriteThenReadKeepsTheTree)
{
  // Keeps the charset lines that the reader prints for each written declaration out of the test's
  // output.
  testing::internal::CaptureStdout();
  std::vector<xmlElementDef *> trees = roundTripTrees();
  ASSERT_NE(nullptr, trees[0]);
  EXPECT_EQ(
      "html(head(title\"Zevora & friends\") body[bgcolor=white](h1\"Getting started\" p(#\"The modeler keeps one "
      "scene. Objects are made from\" b\"primitives\" #\", imports and\" i\"scripts\" #\".\") ul(li(#\"Box\" br) "
      "li(a[href=prims.html#Box]\"Boxes <and> cubes\") li\"Value Aa &copy;\") table[border=1](tr(td[nowrap=true]\"one\" "
      "td[width=50]\"two\")) img[src=logo.png][alt=]))",
      dumpLoose(trees[0]));
  for (xmlElementDef *t0 : trees) {
    std::string w1 = writeText(t0);
    xmlElementDef *t1 = readText(w1);
    ASSERT_NE(nullptr, t1) << w1;
    // The loose form is needed for this first trip, because the line layout adds blanks that t0
    // never had.
    EXPECT_EQ(dumpLoose(t0), dumpLoose(t1)) << w1;
    // Once read back, the tree is a fixed point of write and read.
    xmlElementDef *t2 = readText(writeText(t1));
    // Here the exact form holds, since t1 already contains the layout's blanks and a second trip
    // must not add more.
    EXPECT_EQ(dump(t1), dump(t2));
    xmlElementFree(t1);
    xmlElementFree(t2);
    xmlElementFree(t0);
  }
  testing::internal::GetCapturedStdout();
}

// Values as a program sets them, with '&' and everything the reader decodes:
// written then read back, each is unchanged.
TEST_F(XmlTest, AttributeValuesSurviveWriteThenRead)
{
  // The mix covers references in decimal and hex, one too wide for a byte, broken ones, bare
  // ampersands, quotes and line ends. Anything the reader would decode must have its ampersand
  // escaped by the writer, so that decoding gives back the original characters.
  const char *values[] = {"a&b",        "x=1&amp;y=2", "&#65;&#x42;", "&#300;", "&",     "&&;",
                          "\"q\" <t> 'a'", "line\nend\r",  "&lt;&gt;",    "&apos;", "&#;&#x;", "50%"};
  xmlElementDef *e = xmlElementNew("e");
  for (size_t i = 0; i < sizeof values / sizeof values[0]; i++)
    xmlElementAddAttr(e, xmlAttrNew(("v" + std::to_string(i)).c_str(), values[i]));
  std::string text = writeText(e);
  xmlElementDef *back = readText(text);
  ASSERT_NE(nullptr, back) << text;
  // Asserted, because the loop below indexes back->attrs by the count of e.
  ASSERT_EQ(e->nbAttrs, back->nbAttrs) << text;
  for (int i = 0; i < e->nbAttrs; i++)
    EXPECT_STREQ(values[i], back->attrs[i]->value) << text;
  xmlElementFree(back);
  xmlElementFree(e);
}

TEST_F(XmlTest, WriterEscapes)
{
  xmlElementDef *e = awkwardValues();
  // Values escape the ampersand, "<" and the double quote but leave ">" as it is, and the
  // attribute without a name is missing from the output.
  EXPECT_EQ(
      "<?xml version='1.0' encoding='ISO-8859-1' ?>\n"
      "<e href=\"a.html?x=1&amp;y=&lt;2>\" n=\"say &quot;hi&quot; &amp;#1;&amp;#xZZ;&amp;copy;&amp;#;&amp;\" v=\"\"></e>\n",
      writeText(e));
  xmlElementFree(e);
  e = xmlElementNew("p");
  e->text = memStrdup("a<b & c>d\r\n");
  // Texts escape ">" as well. The carriage return and line feed become references, as raw ones
  // would be read as blanks.
  EXPECT_EQ("<?xml version='1.0' encoding='ISO-8859-1' ?>\n<p>a&lt;b &amp; c&gt;d&#13;&#10;</p>\n", writeText(e));
  xmlElementFree(e);
}

TEST_F(XmlTest, WrittenDocumentsPassXmllint)
{
  std::string tool = testFindTool("xmllint");
  if (tool.empty())
    GTEST_SKIP() << "xmllint not installed (Debian libxml2-utils); skipping the well-formedness check";
  std::string dir = testTempDir("xmllint");
  testing::internal::CaptureStdout();
  std::vector<xmlElementDef *> trees = roundTripTrees();
  trees.push_back(awkwardValues());
  const char *charsets[] = {NULL, "UTF-8", "ISO-8859-2", "ISO-8859-7"};
  // Counts on across trees and sets, so that no file is overwritten: 3 trees in 4 sets give doc0
  // to doc11.
  int n = 0;
  for (xmlElementDef *t : trees) {
    for (const char *cs : charsets) {
      std::string path = dir + "/doc" + std::to_string(n++) + ".xml";
      FILE *f = fopen(path.c_str(), "wb");
      ASSERT_NE(nullptr, f);
      EXPECT_EQ(1, xmlWrite(t, cs, f));
      // Must come before the tool runs, or the end of the document could still sit in the stream's
      // buffer.
      fclose(f);
      EXPECT_EQ(0, runXmllint(tool, path)) << testReadFile(path);
    }
    // Freed only after the last set, since writing leaves the tree intact.
    xmlElementFree(t);
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(XmlTest, ManySiblingsAndDeepNesting)
{
  std::string page = "<html><body>";
  for (int i = 0; i < 100000; i++)
    page += "<p class=x>item</p>";
  page += "</body></html>";
  xmlElementDef *e = readText(page);
  ASSERT_NE(nullptr, e);
  ASSERT_EQ(1, e->nbChildren);
  EXPECT_EQ(100000, e->children[0]->nbChildren);
  EXPECT_STREQ("item", e->children[0]->children[99999]->text);
  xmlElementFree(e);

  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; i++)
      s += "<div>";
    s += "x";
    for (int i = 0; i < depth; i++)
      s += "</div>";
    return s;
  };
  e = readText(nested(XML_MAX_DEPTH));
  ASSERT_NE(nullptr, e);
  int depth = 0;
  // Counts steps down, not elements: 3 nested elements take 2 steps, hence the limit minus one.
  for (xmlElementDef *x = e; x->nbChildren; x = x->children[0])
    depth++;
  EXPECT_EQ(XML_MAX_DEPTH - 1, depth);
  xmlElementFree(e);
  // One level past the limit makes the whole read fail, instead of giving a cut tree.
  EXPECT_EQ(nullptr, readText(nested(XML_MAX_DEPTH + 1)));
  EXPECT_EQ(nullptr, readText(nested(10000)));
  std::string selfClosed = nested(XML_MAX_DEPTH);
  // The tags contain no "x", so this finds the innermost text. The br placed there is one level
  // too deep, which shows that self-closed elements count towards the limit too.
  selfClosed.replace(selfClosed.find('x'), 1, "<br/>");
  EXPECT_EQ(nullptr, readText(selfClosed));
}

TEST_F(XmlTest, DeepBuiltTreesNeedNoStack)
{
  // Trees built by callers have no depth limit; every operation is iterative.
  xmlElementDef *root = xmlElementNew("a");
  xmlElementDef *x = root;
  for (int i = 0; i < 200000; i++) {
    xmlElementDef *c = xmlElementNew("a");
    xmlElementAddChild(x, c);
    x = c;
  }
  x->text = memStrdup("leaf");
  // The root plus the 200000 added below it.
  EXPECT_EQ(200001, xmlWalk(root, [](xmlElementDef *, void *) { return 1; }, NULL));
  xmlElementDef *copy = xmlElementCopy(root, NULL, NULL);
  ASSERT_NE(nullptr, copy);
  xmlElementFree(copy);
  // Written indents grow with depth, so the written tree is a shallower one.
  xmlElementDef *cut = root;
  // Leaves 20001 nested elements. At two blanks a level their opening and closing lines already
  // come to some 800 million blanks, and the full chain would need about a hundred times as many.
  for (int i = 0; i < 20000; i++)
    cut = cut->children[0];
  xmlElementDef *rest = cut->children[0];
  // Detached before it is freed, or the tree written and freed below would still point to it.
  xmlElementRemoveChild(cut, rest);
  xmlElementFree(rest);
  FILE *f = fopen("/dev/null", "wb");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, xmlWriteElement(root, 0, f));
  fclose(f);
  xmlElementFree(root);
}

TEST_F(XmlTest, ReaderClosesAndRejectsNull)
{
  EXPECT_EQ(nullptr, xmlRead(NULL));
  // A stream that cannot seek is read from where it stands.
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  const char doc[] = "<a>pipe</a>";
  // The few bytes fit in the pipe's buffer, so the write does not wait although nobody is reading
  // yet.
  ASSERT_EQ((ssize_t)strlen(doc), write(fds[1], doc, strlen(doc)));
  // The writing end must be closed before the read, or xmlRead would wait for an end of file that
  // never comes.
  close(fds[1]);
  // Closing the stream, which xmlRead does, also closes the descriptor under it.
  xmlElementDef *e = xmlRead(fdopen(fds[0], "rb"));
  EXPECT_EQ("a\"pipe\"", dump(e));
  xmlElementFree(e);
  // Bytes after a NUL are not read.
  EXPECT_EQ("a\"x\"", dumpRead(std::string("<a>x</a>\0<b>", 12)));
}

}  // namespace
