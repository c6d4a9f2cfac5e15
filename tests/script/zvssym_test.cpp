// Symbol tables: types and their sizes, variable orders, duplicate checks,
// the state dump; the message list; builtin bindings.
#include <string.h>
#include <string>
#include <vector>

#include "frontkit.h"
#include "testkit.h"
#include "list.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvserror.h"
#include "zvssym.h"

namespace {

// Checks the tables a compile fills (types, variables, functions, messages, builtins), mostly by
// parsing a small script and then asking the lookups, in some tests by calling the declaring
// functions directly. Position 0 is the newest entry for types, functions and messages, so
// expected lists run against the order of the source. Types are compared by pointer, since equal
// declarations share one record. Duplicate declarations leave a message but do not fail the parse.
class symTest : public frontTest {};

std::vector<std::string> typeNames()
{
  std::vector<std::string> out;
  for (int i = 0; i < scriptTypeCount(); i++)
    out.push_back(scriptTypeNth(i)->name);
  return out;
}

TEST_F(symTest, BasicTypesNewestFirst)
{
  compileTablesInit();
  EXPECT_EQ(typeNames(), (std::vector<std::string>{"float", "int", "char", "bool"}));
  EXPECT_EQ(scriptTypeFind("int")->size, 4);
  EXPECT_STREQ(typeKindName(TYPE_FUNCTION), "function");
  EXPECT_STREQ(typeKindName(11), "unknown type");
}

// The basic types take 4 bytes each, char too, so sizes are plain sums: V3 and P are 3 * 4 = 12,
// and S is 12 + 12 + 4 = 28 with k at 24. U stays at 4 with three members, as they share one
// place.
TEST_F(symTest, DeclaredTypes)
{
  parseResultDef r = parseScript(
      "typedef V3 float[3];\n"
      "typedef P struct { int a, b; float c; };\n"
      "typedef U union { int a, b; float c; };\n"
      "typedef S struct { P p; V3 v; char k; };\n"
      "typedef E enum = { A, B, C };\n"
      "typedef void cb(int a, float &b);\n"
      "typedef int gen(void);\n"
      "vardef float a[3]; vardef float b[3]; vardef int c[];\n"
      "vardef int x, y; vardef float z;\n");
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(r.messages.empty());
  scriptTypeDef *v3 = scriptTypeFind("V3");
  EXPECT_EQ(v3->kind, TYPE_ARRAY);
  EXPECT_EQ(v3->size, 12);
  scriptTypeDef *p = scriptTypeFind("P");
  EXPECT_EQ(p->size, 12);
  EXPECT_EQ(structMemberOffset(p, "a"), 0);
  EXPECT_EQ(structMemberOffset(p, "b"), 4);
  EXPECT_EQ(structMemberOffset(p, "c"), 8);
  EXPECT_EQ(structMemberOffset(p, "d"), -1);
  EXPECT_EQ(structMemberType(p, "c"), scriptTypeFind("float"));
  EXPECT_EQ(scriptTypeFind("U")->size, 4);
  // Offsets are kept for structs only: a is a member of U and still gives -1, the same answer as a
  // missing name.
  EXPECT_EQ(structMemberOffset(scriptTypeFind("U"), "a"), -1);
  scriptTypeDef *s = scriptTypeFind("S");
  EXPECT_EQ(s->size, 12 + 12 + 4);
  EXPECT_EQ(structMemberOffset(s, "k"), 24);
  scriptTypeDef *e = scriptTypeFind("E");
  ASSERT_EQ(e->valueCount, 3);
  EXPECT_STREQ(e->valueNames[0], "A");
  EXPECT_STREQ(e->valueNames[2], "C");
  scriptTypeDef *cb = scriptTypeFind("cb");
  EXPECT_EQ(cb->kind, TYPE_FUNCTION);
  EXPECT_EQ(cb->size, 0);
  EXPECT_EQ(cb->returnType, nullptr);
  ASSERT_EQ(cb->paramCount, 2);
  EXPECT_EQ(cb->paramTypes[0], scriptTypeFind("int"));
  // The & of float &b is not part of the parameter's type, which is the plain float.
  EXPECT_EQ(cb->paramTypes[1], scriptTypeFind("float"));
  EXPECT_EQ(scriptTypeFind("gen")->returnType, scriptTypeFind("int"));
  EXPECT_EQ(scriptTypeFind("gen")->paramCount, 0);
  // both float[3] variables share one type; an open array is a reference
  EXPECT_EQ(globalVarFind("a", 0)->type, globalVarFind("b", 0)->type);
  EXPECT_STREQ(globalVarFind("a", 0)->type->name, "float[3]");
  EXPECT_EQ(globalVarFind("c", 0)->type->size, 4);
  EXPECT_EQ(globalVarFind("c", 0)->type->elemCount, -1);
  // globals: declarations newest first, one declaration's names in order
  std::vector<std::string> globals;
  for (int i = 0; i < globalVarCount(); i++)
    globals.push_back(globalVarNth(i)->name);
  EXPECT_EQ(globals, (std::vector<std::string>{"z", "x", "y", "c", "b", "a"}));
}

TEST_F(symTest, StateDump)
{
  parseResultDef r = parseScript(
      "typedef E enum = { A, B };\n"
      "typedef P struct { int a; E e; };\n"
      "typedef void cb(int a);\n"
      "vardef int g[2];\n"
      "extern funcdef int ext(int a);\n"
      "funcdef int f(int a, int &b) { vardef int x, y; vardef float z; return a; }\n"
      "funcdef void h(void) { }\n");
  ASSERT_EQ(r.result, 0);
  // Compared as one text, so order counts throughout. int[2] heads the types because the vardef of
  // g created it after the typedefs. The extern ext is not among the functions, and their numbers
  // follow the printed order: h, declared last, is 0001.
  EXPECT_EQ(dumpState(),
            "#### State ###################################\n"
            "\n  #### Type\n"
            "  type : int[2] of int, nb elems=2\n"
            "    id : array\n"
            "    size : 8\n"
            "  type : cb\n"
            "    id : function\n"
            "    size : 0\n"
            "      params :\n"
            "        0 : int\n"
            "  type : P\n"
            "    id : struct\n"
            "    size : 8\n"
            "      field0 : a of type int\n"
            "      field1 : e of type E\n"
            "  type : E\n"
            "    id : enum\n"
            "    size : 4\n"
            "      values :\n"
            "        0 : A\n"
            "        1 : B\n"
            "  type : float\n    id : float\n    size : 4\n"
            "  type : int\n    id : int\n    size : 4\n"
            "  type : char\n    id : char\n    size : 4\n"
            "  type : bool\n    id : bool\n    size : 4\n"
            "\n  #### Global Variales\n"
            "  var : g of type int[2]\n"
            "\n  #### Functions\n"
            "0001:  script h(null) -> void\n"
            "0002:  script f(int, &int, ) -> int\n"
            "      var:y of type int, scope=[0, 0]\n"
            "      var:x of type int, scope=[0, 0]\n"
            "      var:z of type float, scope=[0, 0]\n");
}

TEST_F(symTest, DuplicateDeclarations)
{
  parseResultDef r = parseScript(
      "funcdef int f(int a);\n"
      "funcdef int f(int a, int a) { vardef int b, b; vardef int a; vardef int c[2]; vardef int c[2]; }\n");
  EXPECT_EQ(r.result, 0);
  // The message about f comes last because the function is checked for a duplicate only after its
  // parameters and body have been read.
  EXPECT_EQ(r.messages, (std::vector<std::string>{
                            "Error(2) : Parameter a is already defined.",
                            "Error(2) : Local variable b is already defined.",
                            "Error(2) : Local variable a is already defined as a parameter.",
                            "Error(2) : Function f is already defined.",
                        }));
  scriptFuncDef *f = scriptFuncNth(0);
  EXPECT_EQ(f->paramCount, 2);  // duplicate parameters are kept
  // The local a is not counted either, refused because a parameter has its name, which leaves b
  // and two entries for c.
  EXPECT_EQ(f->varCount, 3);    // b once; the bracket forms are not checked
  EXPECT_EQ(scriptFuncCount(), 2);
}

TEST_F(symTest, DuplicateTypeKeepsTheFirst)
{
  // the scanner makes a declared name a type name, so only a direct call
  // can declare it twice
  compileTablesInit();
  // A struct is built in three steps: declPendingName collects names, declMembersAdd turns the
  // waiting names into members of one type, and declareStructType takes the members gathered so
  // far. Each step uses up what the one before left, so the order matters.
  declPendingName("a");
  declMembersAdd(scriptTypeFind("int"));
  declareStructType("P");
  declPendingName("x");
  declPendingName("y");
  declMembersAdd(scriptTypeFind("float"));
  // The refused declaration must use up x and y as well, or they would turn up as members of Q
  // below.
  EXPECT_EQ(declareStructType("P"), scriptTypeFind("P"));
  EXPECT_EQ(scriptTypeFind("P")->memberCount, 1);
  declPendingName("q");
  declMembersAdd(scriptTypeFind("int"));
  scriptTypeDef *q = declareStructType("Q");
  ASSERT_EQ(q->memberCount, 1);  // nothing of the discarded declaration
  EXPECT_STREQ(q->memberNames[0], "q");
  ASSERT_EQ(compileErrorCount(), 1);
  EXPECT_STREQ(compileErrorText(0), "Warning(1) : Type P is already defined.");
  EXPECT_EQ(compileHasErrors(), 0);
}

TEST_F(symTest, LookupsWithoutName)
{
  parseResultDef r = parseScript("funcdef void f(int a) { vardef int b; }");
  ASSERT_EQ(r.result, 0);
  scriptFuncDef *f = scriptFuncFind("f");
  // localVarFind covers parameters as well as vardef locals. A null name gives a null result and a
  // message with the line passed in, while the two finds that succeed add none, hence the count of
  // 2 below.
  EXPECT_EQ(localVarFind(f, "a", 3), f->params[0]);
  EXPECT_EQ(localVarFind(f, "b", 3), f->vars[0]);
  EXPECT_EQ(localVarFind(f, NULL, 7), nullptr);
  EXPECT_EQ(globalVarFind(NULL, 8), nullptr);
  ASSERT_EQ(compileErrorCount(), 2);
  EXPECT_NE(std::string(compileErrorText(1)).find("getLocalVariable for func f with NULL name at line 7"),
            std::string::npos);
  EXPECT_NE(std::string(compileErrorText(0)).find("getGlobalVariable with NULL name at line 8"), std::string::npos);
}

TEST_F(symTest, MessageListCapAndOrder)
{
  compileWarningAdd("w", -3);
  EXPECT_STREQ(compileErrorText(0), "Warning(-3) : w");
  EXPECT_EQ(compileHasErrors(), 0);
  compileErrorsClear();
  // 40 errors: 31 kept, then one line saying more were dropped
  for (int i = 1; i <= 40; i++)
    compileErrorAdd(("e" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(compileErrorCount(), COMPILE_MESSAGE_CAP + 1);
  // The closing line carries the line number of the first message dropped, 32. It follows the 31
  // kept, so positions 0 to 31 are filled and 32 gives null.
  EXPECT_STREQ(compileErrorText(0), "Error(32) : too many messages");
  EXPECT_STREQ(compileErrorText(1), "Error(31) : e31");
  EXPECT_EQ(compileErrorText(32), nullptr);
  // Taking hands the list to the caller, who must free it and its texts. It runs oldest first, the
  // reverse of compileErrorText, and the compiler's own list is empty afterwards.
  listDef *taken = compileErrorsTake();
  EXPECT_STREQ((const char *)listNth(&taken, 0), "Error(1) : e1");
  EXPECT_STREQ((const char *)listNth(&taken, 31), "Error(32) : too many messages");
  listFreeWith(&taken, listFreeItem);
  EXPECT_EQ(compileErrorCount(), 0);
  // 31 warnings, then an error past the cap: still an error
  for (int i = 1; i <= 31; i++)
    compileWarningAdd("w", i);
  EXPECT_EQ(compileHasErrors(), 0);
  compileWarningAdd("w", 32);
  EXPECT_STREQ(compileErrorText(0), "Warning(32) : too many messages");
  EXPECT_EQ(compileHasErrors(), 0);
  compileErrorAdd("late", 40);
  EXPECT_EQ(compileHasErrors(), 1);
  EXPECT_EQ(compileErrorCount(), 32);
  EXPECT_STREQ(compileErrorText(0), "Error(32) : too many messages");
}

TEST_F(symTest, BuiltinDeclarations)
{
  const struct {
    const char *text;
    int accepted;
    const char *name;
  } cases[] = {
      {"extern funcdef int abs(int a);", 1, "abs"},
      {"  extern\tfuncdef\nvoid  show (zvgObj o);", 1, "show"},
      {"extern typedef foo;", 0, NULL},
      {"funcdef int f(int a);", 0, NULL},
      {"extern funcdef int;", 0, NULL},
      {"externfuncdef int f(void);", 0, NULL},
  };
  for (const auto &c : cases) {
    // Emptied for each row, so that a name found, or the null list after a refusal, is due to this
    // row alone.
    builtinsFree();
    EXPECT_EQ(builtinDeclare(c.text, NULL), c.accepted) << c.text;
    if (c.name)
      EXPECT_TRUE(builtinFind(c.name)) << c.text;
    else
      EXPECT_EQ(builtinList(), nullptr) << c.text;
  }
  builtinsFree();
  // These addresses are only stored and compared here, never called, so they need not point at
  // code.
  vmSyscallFn one = (vmSyscallFn)0x10, two = (vmSyscallFn)0x20;
  builtinDeclare("extern funcdef int abs(int a);", one);
  builtinDeclare("extern funcdef int abs(int a);", two);
  EXPECT_EQ(builtinFind("abs")->host, two);
  EXPECT_EQ(builtinFind("abs")->func, nullptr);
  namedConstString("S", "\"abc\"");
  // A lone quote is both the first and the last character, so stripping the quotes must end in an
  // empty string and not a negative length.
  namedConstString("T", "\"");
  EXPECT_STREQ(namedConstFind("S")->stringValue, "abc");
  EXPECT_STREQ(namedConstFind("T")->stringValue, "");
}

TEST_F(symTest, DeclarationsLeftHalfMadeByMemoryRunningOutAreDropped)
{
  builtinsFree();
  namedConstsFree();
  // Each case returns whether its work succeeded and empties its table first, so nothing is left
  // for what runs next. When memory runs out either outcome is right as long as result and table
  // agree: a refused builtin must not be found.
  testOomCases({{"builtin",
                 [] {
                   int r = builtinDeclare("extern funcdef int abs(int a);", NULL);
                   EXPECT_EQ(r != 0, builtinFind("abs") != nullptr);
                   builtinsFree();
                   return r;
                 }},
                {"text constant", [] {
                   namedConstString("S", "\"abc\"");
                   namedConstDef *c = namedConstFind("S");
                   // Tested step by step, so a constant entered without its full text gives 0 and
                   // then fails the comparison below.
                   int r = c && c->stringValue && strcmp(c->stringValue, "abc") == 0;
                   EXPECT_EQ(r, c != nullptr) << "a constant found has its text";
                   namedConstsFree();
                   return r;
                 }}});
}

}  // namespace
