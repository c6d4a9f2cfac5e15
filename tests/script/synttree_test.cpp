// Syntax tree details the parser tests do not reach, and the source buffer.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "frontkit.h"
#include "synttree.h"
#include "testkit.h"
#include "zvsbuf.h"

namespace {

// Tests syntax tree helpers on hand-built nodes and one parsed script, then takes the shared
// source buffer from empty through appends to freed, each length building on the last.
class treeTest : public frontTest {};

std::string escaped(const char *text)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  dumpEscapedText(f, text);
  // The stream sets buf and len only on a flush or close, so closing must precede the copy.
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

TEST_F(treeTest, EscapedText)
{
  // The final lone backslash comes out unchanged, unlike quotes and control characters.
  EXPECT_EQ(escaped("a\nb\r\t'\"c\\"), "a\\nb\\r\\t\\'\\\"c\\");
  EXPECT_EQ(escaped(NULL), "(NULL)");
}

TEST_F(treeTest, StatementAppend)
{
  syntNodeDef *a = syntIdentifierNew("a");
  EXPECT_EQ(syntStatementAppend(NULL, a), a);
  EXPECT_EQ(syntStatementAppend(a, NULL), a);
  // Two plain nodes get a new list around them; appending to a list extends it in place.
  syntNodeDef *list = syntStatementAppend(a, syntIdentifierNew("b"));
  ASSERT_EQ(list->kind, SYNT_STATEMENT_LIST);
  EXPECT_EQ(syntStatementAppend(list, syntIdentifierNew("c")), list);
  EXPECT_EQ(list->childCount, 3);
  syntTreeFree(list);
  syntTreeFree(NULL);
}

TEST_F(treeTest, StringConstantDropsTheQuotes)
{
  parseResultDef r = parseScript("funcdef void f(void) { s = \"\"; t = \"a\\\"b\"; }");
  ASSERT_EQ(r.result, 0);
  syntNodeDef *list = syntRoot->children[0]->children[0];
  EXPECT_STREQ(list->children[0]->children[1]->text, "");
  EXPECT_STREQ(list->children[1]->children[1]->text, "a\"b");
}

TEST_F(treeTest, SourceBuffer)
{
  EXPECT_EQ(sbufText(), nullptr);
  sbufAppendLine("abc");
  EXPECT_EQ(sbufLength(), 4);
  EXPECT_STREQ(sbufText(), "abc\n");
  std::string big(3000, 'x');
  sbufAppendLine(big.c_str());
  EXPECT_EQ(sbufLength(), 3005);
  EXPECT_EQ(sbufLineCount(), 2);
  // The explicit length 5 keeps the embedded NUL, which would otherwise end the string at 3 bytes.
  FILE *f = testFileOf(std::string("y\nz\0\n", 5));
  EXPECT_EQ(sbufAppendFile(f), 1);
  fclose(f);
  // All five bytes count, 3005 + 5, even those from the NUL on.
  EXPECT_EQ(sbufLength(), 3010);
  EXPECT_EQ(sbufLineCount(), 3);  // stops at the NUL
  sbufFree();
  EXPECT_EQ(sbufText(), nullptr);
  EXPECT_EQ(sbufLength(), 0);
}

}  // namespace
