// Parser: the language's shapes as tree dumps, declarations, syntax errors
// with their lines, recovery and the limits.
#include <string>
#include <vector>

#include "frontkit.h"
#include "synttree.h"
#include "zvsbind.h"
#include "zvssym.h"

namespace {

// Feeds short scripts to parseScript and compares the result code, the messages and the tree dump
// with literal expectations; some tests then look into syntRoot and the symbol tables the parse
// filled. The result tells whether the parse reached its end, not whether the script was right: an
// error recovered from still gives 0, so the messages have to be checked beside it. State outlives
// a parse, so a test that parses more than once calls frontReset in between.
class parseTest : public frontTest {};

// The dump of the first function's body (lines after the function's own
// line and its signature), without line numbers, one node per line.
std::string bodyShape(const std::string &tree)
{
  std::string out;
  size_t pos = 0;
  int n = 0;
  // Each pass takes the text up to the next newline and starts the following one just behind it,
  // so the dump's last line must end in a newline too.
  while (pos < tree.size()) {
    size_t end = tree.find('\n', pos);
    std::string line = tree.substr(pos, end - pos);
    pos = end + 1;
    // n counts every line, skipped or not. The first two go by position because they carry a line
    // number like any body node; signature and variable lines have blanks in its place, so three
    // leading spaces tell them apart.
    if (++n <= 2 || line.compare(0, 3, "   ") == 0)
      continue;  // ROOT, FUNCTION, signature and variable lines
    // Cuts the three-digit line number and keeps the indentation: "005    id=RETURN" becomes "
    // id=RETURN", so a top statement in the shapes starts four spaces in.
    out += line.substr(3) + "\n";
  }
  return out;
}

struct shapeCaseDef {
  const char *body;
  const char *shape;
};

// The rows fix how the grammar groups, also where it differs from C. Subtraction groups to the
// right: 10 - 4 - 3 is SUB(10, SUB(4, 3)), which is 9 and not 3. An else belongs to the nearest
// if, and parentheses leave an EXP node. Call arguments nest to the right, a, (b, c), while a
// comma statement nests to the left, (a, b), c.
TEST_F(parseTest, EdgeShapes)
{
  // FOR has four children, with null for each part left out, and obj.show() has null in place of
  // its arguments, so code walking the tree must expect null children. Empty statements and nested
  // braces add no node: "{ a; b; } c;" is a flat list of three. Case labels sharing a body nest,
  // the second CASE being the second child of the first.
  const shapeCaseDef cases[] = {
      {"x = 10 - 4 - 3;",
       "    id=ASSIGN, nb childs=2\n"
       "      id=IDENTIFIER, nb childs=0, name=x\n"
       "      id=SUB, nb childs=2\n"
       "        id=INT_CONST, nb childs=0, value=10\n"
       "        id=SUB, nb childs=2\n"
       "          id=INT_CONST, nb childs=0, value=4\n"
       "          id=INT_CONST, nb childs=0, value=3\n"},
      {"if (a) if (b) x = 1; else x = 2;",
       "    id=IF, nb childs=2\n"
       "      id=IDENTIFIER, nb childs=0, name=a\n"
       "      id=IF_ELSE, nb childs=3\n"
       "        id=IDENTIFIER, nb childs=0, name=b\n"
       "        id=ASSIGN, nb childs=2\n"
       "          id=IDENTIFIER, nb childs=0, name=x\n"
       "          id=INT_CONST, nb childs=0, value=1\n"
       "        id=ASSIGN, nb childs=2\n"
       "          id=IDENTIFIER, nb childs=0, name=x\n"
       "          id=INT_CONST, nb childs=0, value=2\n"},
      {"for (;;) ;",
       "    id=FOR, nb childs=4\n"
       "      null\n"
       "      null\n"
       "      null\n"
       "      null\n"},
      {"do x = x + 1; while (x < 3);",
       "    id=DO, nb childs=2\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=x\n"
       "        id=ADD, nb childs=2\n"
       "          id=IDENTIFIER, nb childs=0, name=x\n"
       "          id=INT_CONST, nb childs=0, value=1\n"
       "      id=LOWER, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=x\n"
       "        id=INT_CONST, nb childs=0, value=3\n"},
      {"x = f(a, b, c);",
       "    id=ASSIGN, nb childs=2\n"
       "      id=IDENTIFIER, nb childs=0, name=x\n"
       "      id=CALL, nb childs=1, funcName=f\n"
       "        id=EXP_LIST, nb childs=2\n"
       "          id=IDENTIFIER, nb childs=0, name=a\n"
       "          id=EXP_LIST, nb childs=2\n"
       "            id=IDENTIFIER, nb childs=0, name=b\n"
       "            id=IDENTIFIER, nb childs=0, name=c\n"},
      {"a, b, c;",
       "    id=EXP_LIST, nb childs=2\n"
       "      id=EXP_LIST, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=a\n"
       "        id=IDENTIFIER, nb childs=0, name=b\n"
       "      id=IDENTIFIER, nb childs=0, name=c\n"},
      {"obj.text = s;",
       "    id=ASSIGN, nb childs=2\n"
       "      id=FIELD_ACCESS, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=obj\n"
       "        id=IDENTIFIER, nb childs=0, name=text\n"
       "      id=IDENTIFIER, nb childs=0, name=s\n"},
      {"obj.show();",
       "    id=OBJ_CALL, nb childs=2, funcName=show\n"
       "      id=IDENTIFIER, nb childs=0, name=obj\n"
       "      null\n"},
      {"a = b = c;",
       "    id=ASSIGN, nb childs=2\n"
       "      id=IDENTIFIER, nb childs=0, name=a\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=b\n"
       "        id=IDENTIFIER, nb childs=0, name=c\n"},
      {"x = !(a) || -b[1] && ~c;",
       "    id=ASSIGN, nb childs=2\n"
       "      id=IDENTIFIER, nb childs=0, name=x\n"
       "      id=BOOLEAN_OR, nb childs=2\n"
       "        id=64, nb childs=1\n"
       "          id=EXP, nb childs=1\n"
       "            id=IDENTIFIER, nb childs=0, name=a\n"
       "        id=BOOLEAN_AND, nb childs=2\n"
       "          id=NEG, nb childs=1\n"
       "            id=ARRAY_ACCESS, nb childs=2\n"
       "              id=IDENTIFIER, nb childs=0, name=b\n"
       "              id=INT_CONST, nb childs=0, value=1\n"
       "          id=NOT, nb childs=1\n"
       "            id=IDENTIFIER, nb childs=0, name=c\n"},
      {"c++; c--;",
       "    id=STATEMENT_LIST, nb childs=2\n"
       "      id=INC, nb childs=1\n"
       "        id=IDENTIFIER, nb childs=0, name=c\n"
       "      id=DEC, nb childs=1\n"
       "        id=IDENTIFIER, nb childs=0, name=c\n"},
      {"s = \"a\\nb\"; c = 'q'; f = 2.5; p = NULL; g(&h, true);",
       "    id=STATEMENT_LIST, nb childs=5\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=s\n"
       "        id=STRING_CONST, nb childs=0, value=\"a\\nb\"\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=c\n"
       "        id=CHAR_CONST, nb childs=0, value='q'\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=f\n"
       "        id=FLOAT_CONST, nb childs=0, value=2.5\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=p\n"
       "        id=NULL_CONST, nb childs=0\n"
       "      id=CALL, nb childs=1, funcName=g\n"
       "        id=EXP_LIST, nb childs=2\n"
       "          id=FUNC_ADR, nb childs=1\n"
       "            id=IDENTIFIER, nb childs=0, name=h\n"
       "          id=BOOL_CONST, nb childs=0, value=1\n"},
      {"switch (k) { case 1: case X: x = 1; default: break; }",
       "    id=SWITCH, nb childs=2\n"
       "      id=IDENTIFIER, nb childs=0, name=k\n"
       "      id=STATEMENT_LIST, nb childs=2\n"
       "        id=CASE, nb childs=2\n"
       "          id=INT_CONST, nb childs=0, value=1\n"
       "          id=CASE, nb childs=2\n"
       "            id=IDENTIFIER, nb childs=0, name=X\n"
       "            id=ASSIGN, nb childs=2\n"
       "              id=IDENTIFIER, nb childs=0, name=x\n"
       "              id=INT_CONST, nb childs=0, value=1\n"
       "        id=DEFAULT, nb childs=1\n"
       "          id=BREAK, nb childs=0\n"},
      {"a = 1; ; b = 2;",
       "    id=STATEMENT_LIST, nb childs=2\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=a\n"
       "        id=INT_CONST, nb childs=0, value=1\n"
       "      id=ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=b\n"
       "        id=INT_CONST, nb childs=0, value=2\n"},
      {"{ a; b; } c;",
       "    id=STATEMENT_LIST, nb childs=3\n"
       "      id=IDENTIFIER, nb childs=0, name=a\n"
       "      id=IDENTIFIER, nb childs=0, name=b\n"
       "      id=IDENTIFIER, nb childs=0, name=c\n"},
      {"{ { } }", "    null\n"},
      {"while (i) { i -= 1; continue; } return;",
       "    id=STATEMENT_LIST, nb childs=2\n"
       "      id=WHILE, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=i\n"
       "        id=STATEMENT_LIST, nb childs=2\n"
       "          id=SUB_ASSIGN, nb childs=2\n"
       "            id=IDENTIFIER, nb childs=0, name=i\n"
       "            id=INT_CONST, nb childs=0, value=1\n"
       "          id=CONTINUE, nb childs=0\n"
       "      id=RETURN, nb childs=0\n"},
      {"for (; i < 3;) x <<= 1;",
       "    id=FOR, nb childs=4\n"
       "      null\n"
       "      id=LOWER, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=i\n"
       "        id=INT_CONST, nb childs=0, value=3\n"
       "      null\n"
       "      id=LEFT_ASSIGN, nb childs=2\n"
       "        id=IDENTIFIER, nb childs=0, name=x\n"
       "        id=INT_CONST, nb childs=0, value=1\n"},
  };
  for (const shapeCaseDef &c : cases) {
    // Each row defines f again, so without the reset the second row would report a duplicate
    // function and fail the check for no messages.
    frontReset();
    parseResultDef r = parseScript(std::string("funcdef void f(void) { ") + c.body + " }");
    EXPECT_EQ(r.result, 0) << c.body;
    EXPECT_TRUE(r.messages.empty()) << c.body << ": " << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(bodyShape(r.tree), c.shape) << c.body << "\n" << r.tree;
  }
}

// Covers the parts bodyShape drops as well. The number in front is the node's source line; ROOT
// has 6, the line of the closing brace. A reference parameter prints as &float, and a comma
// follows each parameter, the last one too. Names of one declaration come out in reverse, y before
// x, while the declarations keep their order, so z stays last.
TEST_F(parseTest, WholeDumpWithLinesAndSignature)
{
  parseResultDef r = parseScript(
      "funcdef int f(int a, float &b)\n"
      "{\n"
      "  vardef int x, y;\n"
      "  vardef float z;\n"
      "  return 1;\n"
      "}\n");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.tree,
            "006id=ROOT, nb childs=1\n"
            "001  id=FUNCTION, nb childs=1, name=f\n"
            "       script f(int, &float, ) -> int\n"
            "           var:y of type int, scope=[0, 0]\n"
            "           var:x of type int, scope=[0, 0]\n"
            "           var:z of type float, scope=[0, 0]\n"
            "005    id=RETURN, nb childs=1\n"
            "005      id=INT_CONST, nb childs=0, value=1\n");
}

struct errorCaseDef {
  const char *script;
  int result;
  std::vector<std::string> messages;
};

// Result 1 marks a parse that stopped at the error, with the parser's message alone; 0 beside
// messages marks one that recovered inside a function body, where "Parser: expression error"
// follows the first report. Whole lists are compared, so a surplus message fails a row too.
TEST_F(parseTest, SyntaxErrors)
{
  const errorCaseDef cases[] = {
      {"funcdef int f() { }", 1, {"Error(1) : parser error line 1\n"}},
      {"", 1, {"Error(1) : parser error line 1\n"}},
      {"#define MAX 10;", 1, {"Error(1) : parser error line 1\n"}},
      {"#define MAX 10\nfuncdef int f(void) { return MAX; }", 0, {}},
      {"funcdef void f(void) { x = - - 1; }", 0,
       {"Error(1) : parser error line 1\n", "Error(1) : Parser: expression error"}},
      {"funcdef void f(void) { x = 1 + 2 = 3; }", 0,
       {"Error(1) : parser error line 1\n", "Error(1) : Parser: expression error"}},
      {"funcdef void f(void) { x = a ? b : c; }", 0,
       {"Error(1) : parser error line 1\n", "Error(1) : Parser: expression error"}},
      {"funcdef void f(void) { x = sizeof(a); }", 0,
       {"Error(1) : parser error line 1\n", "Error(1) : Parser: expression error"}},
      // the error token becomes an operand of "++"; x then fails one token
      // after recovery began, which recovers again without a new report
      {"funcdef void f(void) { ++x; }", 0,
       {"Error(1) : parser error line 1\n", "Error(1) : Parser: expression error",
        "Error(1) : Parser: expression error"}},
      // a declaration after a statement: recovery skips it as a broken expression
      {"funcdef void f(void) { a = 1; vardef int b; }", 0,
       {"Error(1) : parser error line 1\n", "Error(1) : Parser: expression error"}},
      // outside a function nothing takes the error token: the parse stops
      {"vardef int a; typedef int; funcdef void f(void) { }", 1, {"Error(1) : parser error line 1\n"}},
      {"vardef int x\nvardef int y;", 1, {"Error(2) : parser error line 2\n"}},
  };
  for (const errorCaseDef &c : cases) {
    frontReset();
    parseResultDef r = parseScript(c.script, {});
    EXPECT_EQ(r.result, c.result) << c.script;
    EXPECT_EQ(r.messages, c.messages) << c.script;
  }
}

TEST_F(parseTest, RecoveryKeepsEarlierFunctions)
{
  parseResultDef r = parseScript(
      "funcdef int a(void) { return 1; }\n"
      "funcdef int b(void) { return 2; }\n"
      "funcdef int c(void)\n"
      "{\n"
      "  x = 1 + ;\n"
      "  return 3;\n"
      "}\n"
      "funcdef int d(void) { return 4; }\n");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(5) : parser error line 5\n",
                                                  "Error(5) : Parser: expression error"}));
  // Asserted, not just expected, because the lines below index into children and would read past
  // its end if recovery had lost a function.
  ASSERT_TRUE(syntRoot);
  ASSERT_EQ(syntRoot->childCount, 4);
  EXPECT_STREQ(syntRoot->children[2]->func->name, "c");
  EXPECT_EQ(syntRoot->children[2]->line, 3);
  EXPECT_EQ(syntRoot->children[3]->line, 8);
}

TEST_F(parseTest, LinesAfterDeclarationsAndLiterals)
{
  // three declaration lines: the script still starts at line 1
  parseResultDef r = parseScript("funcdef int f(void)\n{\n  return ;;\n  x = \"a\nb\";\n  y = + 1;\n}\n",
                                 {"extern typedef zvgObj;", "extern subtypedef zvgButton zvgObj;",
                                  "typedef bool zvgCallback(zvgObj obj);"});
  EXPECT_EQ(r.result, 0);
  // the string's embedded newline is counted: the error is on its true line
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(6) : parser error line 6\n",
                                                  "Error(6) : Parser: expression error"}));
  EXPECT_EQ(syntRoot->children[0]->line, 1);
}

TEST_F(parseTest, DeclarationLinesAreNotPositive)
{
  parseResultDef r = parseScript("", {"extern typedef A;", "extern typedef A B;"});
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(0) : parser error line 0\n"}));
}

TEST_F(parseTest, TypeNameFromTheNextToken)
{
  // P is a type from the token after its ';': a variable named P is then an error
  parseResultDef r = parseScript("typedef P struct { int a; }; vardef P p;\nvardef int P;");
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(2) : parser error line 2\n"}));
  scriptTypeDef *p = scriptTypeFind("P");
  ASSERT_TRUE(p);
  ASSERT_TRUE(globalVarFind("p", 0));
  // Compares pointers: the variable refers to the type's own record, not to a copy.
  EXPECT_EQ(globalVarFind("p", 0)->type, p);
}

TEST_F(parseTest, NamedConstantsAndBuiltins)
{
  // builtinDeclare registers the name, here with no host function. The link to a parsed function
  // appears when a declaration of the same name goes through the parser, which happens for abs
  // below and not for unread.
  ASSERT_EQ(builtinDeclare("extern funcdef int abs(int a);", NULL), 1);
  ASSERT_EQ(builtinDeclare("extern funcdef int unread(int a);", NULL), 1);
  parseResultDef r = parseScript("#define C 'x'\n#define I 0x10\n#define F 1.5\n#define S \"abc\"\n#define I 2",
                                 {"extern funcdef int abs(int a);"});
  EXPECT_EQ(r.result, 0);
  ASSERT_TRUE(namedConstFind("C"));
  EXPECT_EQ(namedConstFind("C")->kind, NAMED_CHAR);
  EXPECT_EQ(namedConstFind("C")->charValue, 'x');
  EXPECT_EQ(namedConstFind("I")->intValue, 2);  // the later one hides the first
  EXPECT_EQ(namedConstFind("F")->floatValue, 1.5f);
  EXPECT_STREQ(namedConstFind("S")->stringValue, "abc");
  ASSERT_TRUE(builtinFind("abs"));
  ASSERT_TRUE(builtinFind("abs")->func);
  EXPECT_TRUE(builtinFind("abs")->func->isExtern);
  EXPECT_EQ(builtinFind("unread")->func, nullptr);
}

// Each open parenthesis waits on the parser's stack for its partner, so 600 of them run past the
// limit. That must end as an ordinary parser error, with no recovery after it.
TEST_F(parseTest, DeepNestingStopsAtTheStackLimit)
{
  std::string deep = "funcdef int f(void) { return " + std::string(600, '(') + "1" + std::string(600, ')') + "; }";
  parseResultDef r = parseScript(deep);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(1) : parser error line 1\n"}));
  frontReset();
  // well inside the limit: accepted
  std::string fine = "funcdef int f(void) { return " + std::string(100, '(') + "1" + std::string(100, ')') + "; }";
  // The limit lies somewhere between 100 and 600 levels. The test does not pin it, so a change of
  // the stack size within that span still passes.
  EXPECT_EQ(parseScript(fine).result, 0);
}

}  // namespace
