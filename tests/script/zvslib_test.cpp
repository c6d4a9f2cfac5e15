// Declarations of the container families and the file library: the texts
// the compiler reads (they parse, and a script using them parses), the
// bindings to the builtins, the documentation sections, the printers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbgprint.h"
#include "frontkit.h"
#include "scrctx.h"
#include "zvsbind.h"
#include "zvsbuf.h"
#include "zvsdecl.h"
#include "zvsfile.h"
#include "zvsiter.h"
#include "zvmem.h"

namespace {

// Declares the iterator, list, array and file libraries into a script context and checks what each
// leaves behind: declaration lines in the shared text buffer, builtins found by name, and
// documentation text in the context. The declaration lines are then put in front of a small script
// to show that they parse together. Printers are checked last, since they turn a bare word back
// into an object through a separately set print context. Each test gets its own context, and the
// teardown also resets the documentation switch and the printers, which live outside it.
class libraryTest : public frontTest {
 protected:
  scriptContextDef *ctx = nullptr;
  void SetUp() override
  {
    frontTest::SetUp();
    ctx = scriptContextNew(1);
  }
  void TearDown() override
  {
    scriptContextFree(ctx);
    scriptDocOn(0);
    dbgPrintersReset();
    scriptContextReset();
    frontTest::TearDown();
  }
  // The declaration lines the libraries appended, one string each.
  std::vector<std::string> lines()
  {
    std::vector<std::string> out;
    std::string text = sbufText() ? sbufText() : "";
    // Only text closed by a newline is collected; an unfinished last line would be left out.
    size_t at = 0, nl;
    while ((nl = text.find('\n', at)) != std::string::npos) {
      out.push_back(text.substr(at, nl - at));
      at = nl + 1;
    }
    return out;
  }
};

TEST_F(libraryTest, BindingsOfEveryFamily)
{
  // The order matters for the indexes checked below: the iterators come first, so entry 0 is a
  // line of theirs.
  iteratorsDeclare(ctx);
  listsDeclare(ctx);
  dArraysDeclare(ctx);
  filesDeclare(ctx);
  struct row {
    const char *name;
    vmSyscallFn fn;
  } rows[] = {
      {"intDArrayNew", dArrayNewOp},          {"floatDArraySetNthElem", dArraySetNthElemOp},
      {"stringListElemPos", typedListElemPosOp}, {"boolListInvert", typedListInvertOp},
      {"intIteratorNthElem", iteratorNthElemOp}, {"stringIteratorFree", iteratorFreeOp},
      {"readFileGetDWord", readFileGetDWord}, {"writeFileClose", readFileClose},
      {"writeFilePutInt", writeFilePutDWord}, {"writeFilePutFloat", writeFilePutFloat},
  };
  for (const row &r : rows) {
    builtinDef *b = builtinFind(r.name);
    ASSERT_TRUE(b) << r.name;
    // The element type exists only in the script's names. One host function serves all four
    // variants of an operation, and writeFilePutInt shares the dword writer.
    EXPECT_EQ(b->host, r.fn) << r.name;
  }
  // Copied out before the front end is reset, because the parse below needs these lines again.
  std::vector<std::string> decls = lines();
  // 4 element types x (3 types + 7 + 10 + 13 functions), then 2 + 18 file lines.
  EXPECT_EQ(decls.size(), 4u * 33 + 20);
  EXPECT_EQ(decls[0], "extern typedef boolIterator;");
  EXPECT_EQ(decls[7], "extern funcdef bool boolIteratorNthElem(boolIterator iterator,           int elemNum);");
  EXPECT_STREQ(ctx->doc, "");  // documentation off

  // A script using them parses behind the declarations.
  frontReset();
  parseResultDef r = parseScript(
      "funcdef int main(void)\n"
      "{\n"
      "  vardef intDArray a;\n"
      "  vardef intList l;\n"
      "  vardef writeFile f;\n"
      "  a = intDArrayNew(10);\n"
      "  intDArraySetNthElem(a, 3, 7);\n"
      "  l = intListNew();\n"
      "  intListAddElem(l, intDArrayGetNthElem(a, 3));\n"
      "  f = writeFileBinaryNew(\"x.bin\", true);\n"
      "  writeFilePutWord(f, intListGetNthElem(l, 0));\n"
      "  writeFileClose(f);\n"
      "  return intDArrayGetNumElems(a);\n"
      "}\n",
      [&] {
        // The libraries use string as an element and result type but do not declare it, so its
        // typedef has to come first.
        std::vector<std::string> all = {"extern typedef string;"};
        all.insert(all.end(), decls.begin(), decls.end());
        return all;
      }());
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.messages.empty()) << (r.messages.empty() ? "" : r.messages[0]);
}

TEST_F(libraryTest, DocumentationSections)
{
  // Must be switched on before declaring; with it off the same call leaves the documentation
  // empty, as the test above checks.
  scriptDocOn(1);
  iteratorsDeclare(ctx);
  // A copy, because the context's own text is freed further down.
  std::string doc = ctx->doc;
  EXPECT_EQ(doc.find("<H1><A NAME=\"iterator\">Typed Iterartors</A>    </H1><BLOCKQUOTE>\n"), 0u);
  EXPECT_NE(doc.find("<B>void xxxIteratorFree(xxxIterator iterator);</B><BR/>    <BLOCKQUOTE>"
                     "Releases an Iterator on type xxx.</BLOCKQUOTE>"),
            std::string::npos);
  EXPECT_EQ(doc.find("intIterator"), std::string::npos);  // the families add no entries
  // The last closing tag must start 19 characters before the end: 13 for the tag, 1 for the
  // newline and 5 for the break.
  EXPECT_EQ(doc.rfind("</BLOCKQUOTE>\n"), doc.size() - std::string("</BLOCKQUOTE>\n<BR/>").size());

  scriptDocFree(ctx);
  // Starts again from an empty heap string, so the file section is expected at position 0 and not
  // behind the iterator text.
  ctx->doc = memStrdup("");
  filesDeclare(ctx);
  doc = ctx->doc;
  EXPECT_EQ(doc.find("<H1><A NAME=\"file\">File</A></H1><BLOCKQUOTE>"), 0u);
  size_t reading = doc.find("<H2><A NAME=\"file_read\">Reading</A></H2>");
  size_t writing = doc.find("<H2><A NAME=\"file_write\">Writing</A></H2>");
  size_t getLine = doc.find("string readFileGetLine(readFile file);");
  size_t putInt = doc.find("void writeFilePutInt(writeFile file, int d);");
  // npos is the largest size_t, so the chain of comparisons already fails if one of the first
  // three texts is absent; only the last needs its own check.
  EXPECT_TRUE(reading < getLine && getLine < writing && writing < putInt && putInt != std::string::npos);
  EXPECT_NE(doc.find("Defines a read file object"), std::string::npos);
}

TEST_F(libraryTest, PrintersResolveThroughThePrintContext)
{
  int32_t args[7] = {5, 0, 0, 0, 0, 0, 0};
  int32_t a = dArrayNewOp(ctx, args);
  // The word is valid, but without a print context there is no handle table to look it up in, so
  // it prints like NULL.
  EXPECT_STREQ(dArrayPrint("arr", a), "arr = NULL");  // no context being printed
  scriptSetPrintContext(ctx);
  EXPECT_STREQ(dArrayPrint("arr", a), "arr\n  #elems = 5\n  cur = 0");
  EXPECT_STREQ(dArrayPrint("arr", 0), "arr = NULL");
  // The word is live but names an array; the lookup also checks the kind, so a wrong printer shows
  // NULL and does not misread the record.
  EXPECT_STREQ(typedListPrint("l", a), "l = NULL");  // not a list
  int32_t l = typedListNewOp(ctx, args);
  EXPECT_STREQ(typedListPrint("l", l), "l\n  #elems = 0");
  EXPECT_STREQ(iteratorPrint("it", l), "it = NULL");
}

}  // namespace
