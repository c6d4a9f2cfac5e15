// Builtin libraries: strings, maths, declarations with their documentation,
// and the debugger printer registry.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "dbgprint.h"
#include "frontkit.h"
#include "list.h"
#include "scrctx.h"
#include "testkit.h"
#include "zvsbind.h"
#include "zvsbuf.h"
#include "zvsdecl.h"
#include "zvmem.h"
#include "zvsmath.h"
#include "zvstring.h"

namespace {

// Calls the builtins' host functions directly with argument words and checks the words, strings,
// declarations and pages that come back. Each test works on a new context: str turns C text into a
// handle word, call passes words to a builtin, and text reads a string handle back. Run-time
// errors reach the errors list through the context's callback, so a test can also check that there
// were none or which one it got. The declaration and printer tests also use state that no context
// argument selects, so the fixture puts the documentation switch and the printer registry back
// after each test.
class builtinTest : public frontTest {
 protected:
  scriptContextDef *ctx = nullptr;
  std::vector<std::string> errors;
  // The error callback receives only the text, so this static pointer is its way back to the
  // running test's errors list.
  static builtinTest *current;
  static void onError(const char *text) { current->errors.push_back(text); }
  void SetUp() override
  {
    frontTest::SetUp();
    ctx = scriptContextNew(0);
    // Set before the callback is installed, since onError dereferences it on the first error.
    current = this;
    scriptSetErrorCallback(ctx, onError);
  }
  void TearDown() override
  {
    scriptContextFree(ctx);
    // This switch and the printer registry take no context, so freeing ctx would not undo them and
    // they would carry over into the next test.
    scriptDocOn(0);
    dbgPrintersReset();
    frontTest::TearDown();
  }
  int32_t str(const char *text) { return scriptStringValue(ctx, scriptStringNew(ctx, text)); }
  // Copies by the stored length instead of stopping at a terminator, so a wrong len shows up in
  // the comparison. A word that gives no string reads as "(null)", which keeps NULL apart from an
  // empty string.
  std::string text(int32_t v)
  {
    scriptStringDef *s = scriptStringOf(ctx, v);
    return s ? std::string(s->data, s->len) : "(null)";
  }
  // Arguments a test leaves out are passed as 0, which a builtin expecting a string takes as NULL.
  int32_t call(vmSyscallFn fn, int32_t a = 0, int32_t b = 0, int32_t c = 0)
  {
    int32_t args[7] = {a, b, c, 0, 0, 0, 0};
    return fn(ctx, args);
  }
};
builtinTest *builtinTest::current = nullptr;

TEST_F(builtinTest, StringBuffers)
{
  // One byte beyond the text has to fit: 63 characters fill a capacity of 64 exactly, while 64
  // characters need the next size, 128.
  EXPECT_EQ(scriptStringNew(ctx, std::string(63, 'a').c_str())->capacity, 64);
  EXPECT_EQ(scriptStringNew(ctx, std::string(64, 'a').c_str())->capacity, 128);
  EXPECT_EQ(scriptStringNew(ctx, NULL), nullptr);
  int32_t a = str(std::string(40, 'a').c_str()), b = str(std::string(40, 'b').c_str());
  call(zvsStringCat, a, b);
  // 40 + 40 = 80 characters no longer fit in 64, so the append had to grow the buffer behind the
  // same handle.
  EXPECT_EQ(scriptStringOf(ctx, a)->capacity, 128);
  EXPECT_EQ(text(a), std::string(40, 'a') + std::string(40, 'b'));
  // The append must grow the very buffer it is reading from, so a source pointer taken before the
  // growth could go stale.
  call(zvsStringCat, b, b);  // into itself
  EXPECT_EQ(text(b), std::string(80, 'b'));
  scriptStringDef *s = scriptStringNew(ctx, "x");
  scriptStringSet(ctx, s, std::string(100, 'y').c_str());
  EXPECT_EQ(s->len, 100);
  EXPECT_EQ(s->capacity, 128);
  EXPECT_EQ(scriptStringOf(ctx, call(zvsStringNew))->capacity, 64);
  int32_t d = call(zvsStringDup, a);
  EXPECT_EQ(text(d), text(a));
  EXPECT_EQ(scriptStringOf(ctx, d)->capacity, 128);
  EXPECT_EQ(call(zvsStringDup, 0), 0);
}

// A string appended to in a loop keeps the size rule's capacity at every
// step, and its buffer grows where it lies: a new block per step (two
// allocations with its record) made a long string's appends quadratic.
TEST_F(builtinTest, StringAppendedInALoopGrowsInPlace)
{
  int32_t s = call(zvsStringNew), piece = str(std::string(64, 'x').c_str()), self = str("ab");
  // Counted after the three strings exist, so that only the appends are measured. Two allocations
  // per step would make 400 over the loop, far above the limit of 20.
  int64_t before = memAllocationCount();
  for (int i = 1; i <= 200; i++) {
    call(zvsStringCat, s, piece);
    ASSERT_EQ(scriptStringOf(ctx, s)->capacity, scriptStringCapacity(64 * i));
  }
  EXPECT_LT(memAllocationCount() - before, 20);
  EXPECT_EQ(text(s), std::string(64 * 200, 'x'));
  for (int i = 0; i < 8; i++)
    call(zvsStringCat, self, self);  // into itself, past several growths
  std::string doubled = "ab";
  // Eight doublings of 2 characters give 2 * 256 = 512, the length used for the expected capacity
  // below.
  for (int i = 0; i < 8; i++)
    doubled += doubled;
  EXPECT_EQ(text(self), doubled);
  EXPECT_EQ(scriptStringOf(ctx, self)->capacity, scriptStringCapacity(512));
  EXPECT_TRUE(errors.empty());
}

TEST_F(builtinTest, StringTable)
{
  int32_t hello = str("hello"), abcab = str("abcab"), ab = str("ab");
  // The end index of a sub is inclusive: 1..3 of "hello" is "ell". Bounds outside the text are cut
  // to it, so 1..10 gives "ello" and -2..1 gives "he". A range with nothing in it gives an empty
  // string, and only a NULL source gives NULL.
  struct rowDef {
    const char *what;
    std::string got, want;
  } rows[] = {
      {"trim blanks and tabs", (call(zvsStringTrim, str(" \tab \t")), ""), ""},
      {"sub 1..3", text(call(zvsStringSub, hello, 1, 3)), "ell"},
      {"sub 1..10", text(call(zvsStringSub, hello, 1, 10)), "ello"},
      {"sub -2..1", text(call(zvsStringSub, hello, -2, 1)), "he"},
      {"sub end before start", text(call(zvsStringSub, hello, 3, 0)), ""},
      {"sub start past end", text(call(zvsStringSub, hello, 9, 12)), ""},
      {"sub of NULL", text(call(zvsStringSub, 0, 0, 1)), "(null)"},
      {"fromBool 1", text(call(zvsStringFromBool, 1)), "TRUE"},
      {"fromBool 0", text(call(zvsStringFromBool, 0)), "FALSE"},
      {"fromChar", text(call(zvsStringFromChar, 'q')), "q"},
      {"fromInt", text(call(zvsStringFromInt, -42)), "-42"},
      {"fromFloat", text(call(zvsStringFromFloat, vmWordFromFloat(2.5f))), "2.5"},
  };
  for (const rowDef &r : rows)
    EXPECT_EQ(r.got, r.want) << r.what;
  // Trim changes the string it is given, so the handle is kept here and read after the call.
  int32_t t = str(" \tab \t");
  call(zvsStringTrim, t);
  EXPECT_EQ(text(t), "ab");
  EXPECT_EQ(scriptStringOf(ctx, t)->len, 2);
  int32_t blanks = str("   ");
  call(zvsStringTrim, blanks);
  EXPECT_EQ(text(blanks), "");
  // Comparison answers 1 for equal and 0 for different, unlike strcmp, and two NULLs count as
  // equal. Find returns an index into the whole string, not one relative to the start position:
  // "ab" in "abcab" from 1 is found at 3. A character index outside the text reads as 0.
  struct intRowDef {
    const char *what;
    int32_t got, want;
  } ints[] = {
      {"find ab from 1", call(zvsStringFind, abcab, ab, 1), 3},
      {"find ab from 0", call(zvsStringFind, abcab, ab, 0), 0},
      {"find from a negative position", call(zvsStringFind, abcab, ab, -5), 0},
      {"find longer pattern", call(zvsStringFind, ab, abcab, 0), -1},
      {"find in NULL", call(zvsStringFind, 0, ab, 0), -1},
      {"len", call(zvsStringLen, hello), 5},
      {"len NULL", call(zvsStringLen, 0), -1},
      {"nthChar 1", call(zvsStringGetNthChar, hello, 1), 'e'},
      {"nthChar len", call(zvsStringGetNthChar, hello, 5), 0},
      {"nthChar -1", call(zvsStringGetNthChar, hello, -1), 0},
      {"cmp NULL NULL", call(zvsStringCmp, 0, 0), 1},
      {"cmp NULL s", call(zvsStringCmp, 0, hello), 0},
      {"cmp equal", call(zvsStringCmp, hello, str("hello")), 1},
      {"cmp prefix", call(zvsStringCmp, hello, str("hell")), 0},
      {"intFromString", call(zvsIntFromString, str("  -12abc")), -12},
      {"intFromString none", call(zvsIntFromString, str("x1")), 0},
      {"intFromString NULL", call(zvsIntFromString, 0), 0},
  };
  for (const intRowDef &r : ints)
    EXPECT_EQ(r.got, r.want) << r.what;
  EXPECT_EQ(vmFloatFromWord(call(zvsFloatFromString, str("1.5e2"))), 150.0f);
  // Index 5 is the length of "hello", one past its last character, so this write is ignored and
  // the string does not grow. Both writes change hello in place and therefore come after the
  // tables that read it.
  call(zvsStringSetNthChar, hello, 5, 'x');
  call(zvsStringSetNthChar, hello, 0, 'j');
  EXPECT_EQ(text(hello), "jello");
  int32_t copy = str("");
  call(zvsStringCpy, copy, hello);
  EXPECT_EQ(text(copy), "jello");
  EXPECT_TRUE(errors.empty());
}

TEST_F(builtinTest, StringFreeAndHandles)
{
  int32_t s = str("abc");
  int blocks = vmHeapCount(&ctx->vm);
  call(zvsStringFree, s);
  // A string takes two heap blocks, its record and its buffer, and freeing must release both.
  EXPECT_EQ(vmHeapCount(&ctx->vm), blocks - 2);
  // the freed handle is stale: a run-time error, not a read of freed memory
  EXPECT_EQ(call(zvsStringLen, s), -1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Stale Handle"), std::string::npos);
  call(zvsStringFree, 0);  // NULL ignored
  // a literal is pinned: freeing it leaves it usable
  int32_t lit = scriptStringLiteral(ctx, "lit");
  call(zvsStringFree, lit);
  EXPECT_EQ(text(lit), "lit");
  // a forged word is refused
  EXPECT_EQ(call(zvsStringLen, 12345), -1);
  // Only the forged word added an error to the stale one: freeing NULL and freeing the literal
  // reported nothing.
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(builtinTest, MathsTable)
{
  // f returns the raw result word, for builtins that give an int; ff below reads the same word as
  // a float.
  auto f = [&](const char *name, float a, float b = 0) {
    return call(mathBuiltin(name), vmWordFromFloat(a), vmWordFromFloat(b));
  };
  auto ff = [&](const char *name, float a, float b = 0) { return vmFloatFromWord(f(name, a, b)); };
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Results beyond the int range stop
  // at its ends and NaN gives 0. The abs of INT32_MIN stays as it is because its positive value
  // has no 32-bit form. The abs and toFloat rows use call directly, since f would pack their
  // integer arguments as floats.
  struct rowDef {
    const char *what;
    int32_t got, want;
  } rows[] = {
      {"round 2.5", f("round", 2.5f), 3},     {"round -2.5", f("round", -2.5f), -3},
      {"round 1.2", f("round", 1.2f), 1},     {"round -1.2", f("round", -1.2f), -1},
      {"round 1.0", f("round", 1.0f), 1},     {"ceil 1.8", f("ceil", 1.8f), 2},
      {"floor 1.8", f("floor", 1.8f), 1},     {"floor -1.2", f("floor", -1.2f), -2},
      {"ceil NaN", f("ceil", NAN), 0},        {"floor huge", f("floor", 1e20f), INT32_MAX},
      {"round -huge", f("round", -1e20f), INT32_MIN},
      {"round inf", f("round", INFINITY), INT32_MAX},
      {"pi", call(mathBuiltin("pi")), 0x40490FDB},
      {"abs -5", call(mathBuiltin("abs"), -5), 5},
      {"abs INT_MIN", call(mathBuiltin("abs"), INT32_MIN), INT32_MIN},
      {"toFloat", call(mathBuiltin("toFloat"), 3), vmWordFromFloat(3.0f)},
  };
  for (const rowDef &r : rows)
    EXPECT_EQ(r.got, r.want) << r.what;
  EXPECT_EQ(ff("atan2", 1.0f, 0.0f), (float)(M_PI / 2));
  EXPECT_EQ(ff("sqrt", 9.0f), 3.0f);
  EXPECT_EQ(ff("pow", 2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(ff("fabs", -2.5f), 2.5f);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(ff("sqrt", -1.0f)));
  EXPECT_EQ(ff("log10", 1000.0f), 3.0f);
  EXPECT_EQ(mathBuiltin("nothing"), nullptr);
}

TEST_F(builtinTest, DeclarationsWithoutDocumentation)
{
  EXPECT_EQ(scriptDeclareFunction(ctx, zvsStringNew, "extern funcdef string stringNew(void);", "doc"), 1);
  EXPECT_EQ(scriptDeclareFunction(ctx, zvsStringNew, "funcdef string stringNew(void);", "doc"), 0);
  EXPECT_EQ(scriptDeclareType(ctx, "extern typedef string;", "doc", NULL), 1);
  EXPECT_EQ(scriptDeclareVar(ctx, "vardef string id;", "doc"), 1);
  // The function declaration without "extern" was refused and left no text, while the variable is
  // accepted without that word. Accepted texts are joined in order, one per line.
  EXPECT_STREQ(sbufText(), "extern funcdef string stringNew(void);\nextern typedef string;\nvardef string id;\n");
  EXPECT_STREQ(ctx->doc, "");
  EXPECT_TRUE(builtinFind("stringNew"));
}

TEST_F(builtinTest, DocumentationEntries)
{
  // Has to be on before the declarations, which add their entries as they run; with it off,
  // ctx->doc stays empty.
  scriptDocOn(1);
  scriptDeclareFunction(ctx, zvsStringNew, "extern funcdef string stringNew(void);", "Creates");
  scriptDeclareType(ctx, "typedef E enum = { a, b };", "An enum", NULL);
  scriptDeclareType(ctx, "extern subtypedef zvgButton zvgObj;", "A button", NULL);
  scriptDeclareType(ctx, "typedef P struct { int a; float b; };", "A record", NULL);
  scriptDeclareType(ctx, "extern typedef quiet;", NULL, NULL);
  scriptDeclareVar(ctx, "vardef string zvmScriptIdentifier;", "The id");
  scriptDocAppend(ctx, "<H2>x</H2>");
  // Entries drop "extern", "funcdef" and "vardef" and show "subtypedef" as "typedef". Enum bodies
  // break after each comma and struct bodies after each semicolon, so a struct ends with an
  // indented empty line before its brace. The type declared with NULL documentation has no entry,
  // and appended text goes in without the bold and quote markup.
  EXPECT_STREQ(ctx->doc,
               "<B>string stringNew(void);</B><BR/><BLOCKQUOTE>Creates</BLOCKQUOTE>\n"
               "<B>typedef E enum = {<BR/>&nbsp;&nbsp; a,<BR/>&nbsp;&nbsp; b <BR/>};</B><BR/>"
               "<BLOCKQUOTE>An enum</BLOCKQUOTE>\n"
               "<B>typedef zvgButton zvgObj;</B><BR/><BLOCKQUOTE>A button</BLOCKQUOTE>\n"
               "<B>typedef P struct {<BR/>&nbsp;&nbsp; int a;<BR/>&nbsp;&nbsp; float b;<BR/>&nbsp;&nbsp; <BR/>};</B>"
               "<BR/><BLOCKQUOTE>A record</BLOCKQUOTE>\n"
               "<B>string zvmScriptIdentifier;</B><BR/><BLOCKQUOTE>The id</BLOCKQUOTE>\n"
               "<H2>x</H2><BR/>");
}

TEST_F(builtinTest, DocumentationPage)
{
  std::string dir, old;
  ASSERT_TRUE(testEnterTempDir("zvsdoc", &dir, &old));
  EXPECT_EQ(scriptDocWrite(ctx, "empty.html"), 1);  // empty doc: nothing written
  EXPECT_EQ(testReadFile("empty.html"), "");
  scriptDocOn(1);
  // Fills ctx->doc with the string library's entries, which the page written next must contain.
  stringsDeclare(ctx);
  EXPECT_EQ(scriptDocWrite(ctx, "ref.html"), 1);
  std::string page = testReadFile("ref.html");
  EXPECT_EQ(page.find("<html><HEAD><TITLE>zvScript Functions Lists</TITLE></HEAD>\n<BODY>\n"), 0u);
  EXPECT_NE(page.find("<A NAME=\"strings\">Strings</A>"), std::string::npos);
  EXPECT_NE(page.find("int stringFind(string s, string p, int pos);"), std::string::npos);
  EXPECT_EQ(scriptDocWrite(ctx, "no/such/dir/x.html"), 0);
  // The working directory belongs to the whole process, so later tests would run in the temporary
  // one without this.
  EXPECT_EQ(chdir(old.c_str()), 0);
}

const char *printA(const char *, int) { return "A"; }
const char *printB(const char *, int) { return "B"; }

TEST_F(builtinTest, PrinterRegistry)
{
  // Made with debug information on, unlike the fixture's ctx, so that printers given to its type
  // declarations are registered.
  scriptContextDef *dbg = scriptContextNew(1);
  scriptDeclareType(ctx, "extern typedef skipped;", NULL, printA);  // no debug information
  scriptDeclareType(dbg, "extern typedef T;", NULL, printA);
  // The extra blanks do not make another name: this is T again, and the later printer replaces
  // printA.
  scriptDeclareType(dbg, "extern  typedef  T ;", NULL, printB);
  // No compiled type has this name, so attaching must cope with a printer that matches nothing.
  scriptDeclareType(dbg, "extern typedef Unused;", NULL, printA);
  dbgPrinterAdd("typedef X enum = { a };", printA);  // no "extern": nothing
  // Freed before the printers are attached, which shows that the registry does not depend on the
  // declaring context.
  scriptContextFree(dbg);
  sbufFree();  // the declared texts: the compile below names its own
  parseResultDef r = parseScript("extern typedef skipped; extern typedef X;", {"extern typedef T;"});
  EXPECT_EQ(r.result, 0);
  // The test now owns the list and its types, and frees both at the end.
  listDef *types = scriptTypesDetach();
  dbgPrintersAttach(types);
  for (listDef *l = types; l; l = l->next) {
    scriptTypeDef *t = (scriptTypeDef *)l->item;
    if (std::string(t->name) == "T")
      EXPECT_EQ(t->printer, printB);
    else
      EXPECT_EQ(t->printer, nullptr) << t->name;
  }
  listFreeWith(&types, [](void *t) { scriptTypeFree((scriptTypeDef *)t); });
}

}  // namespace
