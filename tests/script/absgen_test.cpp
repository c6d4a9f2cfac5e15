// Abstract code and its generation: listings of small functions, the type
// rules' messages, folding, calls and their arguments.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "absgen.h"
#include "frontkit.h"
#include "list.h"
#include "scrctx.h"
#include "synttree.h"
#include "zvsbind.h"
#include "zvserror.h"
#include "zvssym.h"
#include "zvstring.h"

namespace {

// Turns small scripts into abstract code and compares the printed listing and the error messages
// with expected text; the generated program itself is not run, so one stub can stand in for the
// host functions. The fixture's generate does the work for the script tests: it resets the front
// end, declares the host side, parses, enters the functions, generates their bodies, numbers the
// joined list and prints it. The parser, the generator and the error list share global state such
// as syntRoot, which is why each run starts by clearing what the last one left. The last test
// skips all that and works on the instruction pools and list functions directly.
int32_t hostStub(scriptContextDef *, const int32_t *) { return 0; }

// What one run of generate leaves behind. Both parts can be filled at once, because many errors
// are reported while generation carries on.
struct genResultDef {
  // Stays empty if parsing gives no tree or a function entry is refused.
  std::string listing;
  // The parser's messages stand in front of the generator's.
  std::vector<std::string> messages;  // oldest first
};

class absTest : public frontTest {
 protected:
  // One context serves every generate call of a test. The entry and generating steps both receive
  // it.
  scriptContextDef *ctx = nullptr;
  void SetUp() override
  {
    // The base fixture is set up first and, in TearDown, taken down last, so the front end is
    // there for as long as the context and the code are.
    frontTest::SetUp();
    ctx = scriptContextNew(0);
  }
  void TearDown() override
  {
    // Code and generator state go before the context they were generated with. This also runs
    // after a test that stopped early or made no code, so absCodeFree has to cope with having
    // nothing to free.
    absCodeFree();
    absGenReset();
    scriptContextFree(ctx);
    frontTest::TearDown();
  }
  // Parses script behind the declarations, generates every function and
  // lists the program as the compile trace shows it.
  genResultDef generate(const std::string &script, const std::vector<std::string> &decls = {})
  {
    // A test may call generate many times. Without this clearing, functions and types of the
    // previous script would still be known, and a second script defining f would be refused as a
    // duplicate. On the first call there is no code yet to free.
    absCodeFree();
    frontReset();
    // The declarations are registered here and also passed to parseScript below. Typedefs go the
    // same way as functions and get the stub too.
    for (const std::string &d : decls)
      builtinDeclare(d.c_str(), hostStub);
    parseResultDef p = parseScript(script, decls);
    genResultDef r;
    // Taken over before the tree is checked, so that a script which fails to parse still reports
    // why.
    r.messages = p.messages;
    if (!syntRoot)
      return r;
    // Sets up the pools that instructions are taken from, so it has to precede the generating
    // calls.
    absCodeInit();
    // Entering the functions is a pass of its own, finished before the first body is generated, so
    // that a body can refer to a function wherever it stands in the script. A refused entry ends
    // the run with an empty listing: two definitions of f give two messages and no code.
    for (int i = 0; i < syntRoot->childCount; i++)
      if (!absFunctionEntry(syntRoot->children[i], ctx))
        return takeMessages(r);  // the compile stops here
    absInstrDef *program = NULL;
    // Joins the bodies in script order. The list starts as NULL, so the first append returns the
    // first function's code as the head.
    for (int i = 0; i < syntRoot->childCount; i++)
      program = absListAppend(program, absGen(syntRoot->children[i]->func, syntRoot->children[i], ctx));
    // Numbering waits until the functions are joined, because jumps and calls print the number of
    // their target in the whole program. With g at 0001 to 0005, f starts at 0006 and its call
    // reads CALL 0001. Remark lines such as "; if" take no number.
    absNumber(program, 1);
    char *buf = NULL;
    size_t len = 0;
    FILE *f = open_memstream(&buf, &len);
    absListing(f, program);
    // open_memstream sets buf and len to their final values on the close, so they are read after
    // it. The buffer then belongs to the caller, who frees it once the text is copied.
    fclose(f);
    r.listing.assign(buf, len);
    free(buf);
    return takeMessages(r);
  }
  // Adds the pending generator messages behind those already in r and returns a copy of it. Used
  // on both the early and the normal way out, so that no message is left over for the next run.
  static genResultDef takeMessages(genResultDef &r)
  {
    listDef *msgs = compileErrorsTake();
    for (listDef *l = msgs; l; l = l->next)
      r.messages.push_back((const char *)l->item);
    // The strings above are copies, so the list can go along with its items.
    listFreeWith(&msgs, listFreeItem);
    return r;
  }
};

// Shows where a constant operand may stand. On the right it goes straight into the instruction, as
// in x - 1. Addition can swap its operands, so 1 + x becomes ADD x #1. Subtraction cannot, so 1 -
// x first moves the 1 into a temporary.
TEST_F(absTest, SubtractionAndAdditionShapes)
{
  genResultDef r = generate(
      "funcdef int f(int x)\n"
      "{\n"
      "  vardef int a, b, c;\n"
      "  a = x - 1;\n"
      "  b = 1 - x;\n"
      "  c = 1 + x;\n"
      "  return 2 + 3 * 4;\n"
      "}\n");
  // The message is streamed only when the check fails, so messages[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_EQ(r.listing,
            "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
            "0002  SUB (int) $4 (int) x (int) #1; codeLine: 4\n"
            "0003  MOV (int) a (int) $4 ; codeLine: 4\n"
            "0004  MOV (int) $6 (int) #1; codeLine: 5\n"
            "0005  SUB (int) $5 (int) $6 (int) x ; codeLine: 5\n"
            "0006  MOV (int) b (int) $5 ; codeLine: 5\n"
            "0007  ADD (int) $7 (int) x (int) #1; codeLine: 6\n"
            "0008  MOV (int) c (int) $7 ; codeLine: 6\n"
            "0009  MOV (int) $return (int) #14; codeLine: 7\n"
            "0010  JMP 0011 ; codeLine: 7\n"
            "0011  JUMPTARGET (1); codeLine: 1\n"
            "0012  RET ; codeLine: 1\n");
}

// A script with the exact listing and messages it must give. The messages begin with the script
// line in brackets, counted from 1.
struct absCaseDef {
  const char *script;
  // Compared as a whole, so a change in temporaries, numbering or spacing shows up too. For a
  // script with errors it holds the code that is still made: x = zz leaves messages and no
  // instruction, and the statements around it are unaffected.
  const char *listing;
  std::vector<std::string> messages;
};

// One of each statement kind, conditions, calls, host properties and
// methods, field and element addresses, and the type rules' messages.
// Reviewed by hand against the language's rules.
const absCaseDef absCases[] = {
    {"funcdef void f(int x, bool b)\n{\n  vardef int i;\n  i = 0;\n  if (x < 3) i = 1;\n  if (b) i = 2; else i = 3;\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "0002  MOV (int) i (int) #0; codeLine: 4\n"
     "; if\n"
     "0003  IS_L (int) x (int) #3; codeLine: 5\n"
     "0004  JT 0006 ; codeLine: 5\n"
     "0005  JMP 0008 ; codeLine: 5\n"
     "0006  JUMPTARGET (1); codeLine: 6\n"
     "0007  MOV (int) i (int) #1; codeLine: 5\n"
     "0008  JUMPTARGET (1); codeLine: 6\n"
     "; if_else\n"
     "0009  IS_E (bool) b (bool) #true; codeLine: 6\n"
     "0010  JT 0012 ; codeLine: 6\n"
     "0011  JMP 0015 ; codeLine: 6\n"
     "0012  JUMPTARGET (1); codeLine: 6\n"
     "0013  MOV (int) i (int) #2; codeLine: 6\n"
     "0014  JMP 0017 ; codeLine: 6\n"
     "0015  JUMPTARGET (1); codeLine: 6\n"
     "0016  MOV (int) i (int) #3; codeLine: 6\n"
     "0017  JUMPTARGET (1); codeLine: 6\n"
     "0018  JUMPTARGET (0); codeLine: 1\n"
     "0019  RET ; codeLine: 1\n",
     {}},
    {"funcdef void f(int x)\n{\n  vardef int i;\n  for (i = 0; i < 3; i += 1) { if (i == x) continue; }\n  while (x > 0) x -= 1;\n  do x += 1; while (x < 2);\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "; for\n"
     "0002  MOV (int) i (int) #0; codeLine: 4\n"
     "0003  JUMPTARGET (1); codeLine: 4\n"
     "0004  IS_L (int) i (int) #3; codeLine: 4\n"
     "0005  JT 0007 ; codeLine: 4\n"
     "0006  JMP 0017 ; codeLine: 4\n"
     "0007  JUMPTARGET (1); codeLine: 4\n"
     "; if\n"
     "0008  IS_E (int) i (int) x ; codeLine: 4\n"
     "0009  JT 0011 ; codeLine: 4\n"
     "0010  JMP 0013 ; codeLine: 4\n"
     "0011  JUMPTARGET (1); codeLine: 4\n"
     "0012  JMP 0014 ; codeLine: 4\n"
     "0013  JUMPTARGET (1); codeLine: 4\n"
     "0014  JUMPTARGET (1); codeLine: 4\n"
     "0015  ADD (int) i (int) i (int) #1; codeLine: 4\n"
     "0016  JMP 0003 ; codeLine: 4\n"
     "0017  JUMPTARGET (1); codeLine: 4\n"
     "0018  JUMPTARGET (1); codeLine: 5; while\n"
     "0019  IS_G (int) x (int) #0; codeLine: 5\n"
     "0020  JT 0022 ; codeLine: 5\n"
     "0021  JMP 0025 ; codeLine: 5\n"
     "0022  JUMPTARGET (1); codeLine: 5\n"
     "0023  SUB (int) x (int) x (int) #1; codeLine: 5\n"
     "0024  JMP 0018 ; codeLine: 5\n"
     "0025  JUMPTARGET (1); codeLine: 5\n"
     "0026  JUMPTARGET (1); codeLine: 6; do\n"
     "0027  ADD (int) x (int) x (int) #1; codeLine: 6\n"
     "0028  IS_L (int) x (int) #2; codeLine: 6\n"
     "0029  JT 0026 ; codeLine: 6\n"
     "0030  JMP 0031 ; codeLine: 6\n"
     "0031  JUMPTARGET (1); codeLine: 6\n"
     "0032  JUMPTARGET (0); codeLine: 1\n"
     "0033  RET ; codeLine: 1\n",
     {}},
    {"funcdef void f(int x)\n{\n  switch (x) { case 1: x = 2; break; case 2: x = 3; default: x = 4; }\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "0002  JUMPTARGET (0); codeLine: 3; switch\n"
     "0003  IS_E (int) x (int) #1; codeLine: 3\n"
     "0004  JT 0008 ; codeLine: 3\n"
     "0005  IS_E (int) x (int) #2; codeLine: 3\n"
     "0006  JT 0011 ; codeLine: 3\n"
     "0007  JMP 0013 ; codeLine: 3\n"
     "0008  JUMPTARGET (1); codeLine: 3\n"
     "; case\n"
     "0009  MOV (int) x (int) #2; codeLine: 3\n"
     "0010  JMP 0015 ; codeLine: 3\n"
     "0011  JUMPTARGET (1); codeLine: 3\n"
     "; case\n"
     "0012  MOV (int) x (int) #3; codeLine: 3\n"
     "0013  JUMPTARGET (1); codeLine: 3\n"
     "; default\n"
     "0014  MOV (int) x (int) #4; codeLine: 3\n"
     "0015  JUMPTARGET (1); codeLine: 3\n"
     "0016  JUMPTARGET (0); codeLine: 1\n"
     "0017  RET ; codeLine: 1\n",
     {}},
    {"funcdef int g(int a, int b, int c) { return a; }\nfuncdef int f(void)\n{\n  return g(1, 2, 3);\n}\n",
     "0001  JUMPTARGET (1); codeLine: 1; function : g\n"
     "0002  MOV (int) $return (int) a ; codeLine: 1\n"
     "0003  JMP 0004 ; codeLine: 1\n"
     "0004  JUMPTARGET (1); codeLine: 1\n"
     "0005  RET ; codeLine: 1\n"
     "0006  JUMPTARGET (0); codeLine: 2; function : f\n"
     "0007  PUSH (int) #3; codeLine: 4\n"
     "0008  PUSH (int) #2; codeLine: 4\n"
     "0009  PUSH (int) #1; codeLine: 4\n"
     "0010  CALL 0001 (int) $1 ; codeLine: 4\n"
     "0011  MOV (int) $return (int) $1 ; codeLine: 4\n"
     "0012  JMP 0013 ; codeLine: 4\n"
     "0013  JUMPTARGET (1); codeLine: 2\n"
     "0014  RET ; codeLine: 2\n",
     {}},
    {"funcdef void f(bool a, bool b, int x)\n{\n  if (a || x > 3) x = 1;\n  if (!a && (b)) x = 2;\n  if (0 < x) x = 3;\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "; if\n"
     "0002  IS_E (bool) a (bool) #true; codeLine: 3\n"
     "0003  JT 0009 ; codeLine: 3\n"
     "0004  JMP 0005 ; codeLine: 3\n"
     "0005  JUMPTARGET (1); codeLine: 3\n"
     "0006  IS_G (int) x (int) #3; codeLine: 3\n"
     "0007  JT 0009 ; codeLine: 3\n"
     "0008  JMP 0011 ; codeLine: 3\n"
     "0009  JUMPTARGET (2); codeLine: 4\n"
     "0010  MOV (int) x (int) #1; codeLine: 3\n"
     "0011  JUMPTARGET (1); codeLine: 4\n"
     "; if\n"
     "0012  IS_E (bool) a (bool) #true; codeLine: 4\n"
     "0013  JT 0021 ; codeLine: 4\n"
     "0014  JMP 0015 ; codeLine: 4\n"
     "0015  JUMPTARGET (1); codeLine: 4\n"
     "0016  IS_E (bool) b (bool) #true; codeLine: 4\n"
     "0017  JT 0019 ; codeLine: 4\n"
     "0018  JMP 0021 ; codeLine: 4\n"
     "0019  JUMPTARGET (1); codeLine: 5\n"
     "0020  MOV (int) x (int) #2; codeLine: 4\n"
     "0021  JUMPTARGET (2); codeLine: 5\n"
     "; if\n"
     "0022  MOV (int) $0 (int) #0; codeLine: 5\n"
     "0023  IS_L (int) $0 (int) x ; codeLine: 5\n"
     "0024  JT 0026 ; codeLine: 5\n"
     "0025  JMP 0028 ; codeLine: 5\n"
     "0026  JUMPTARGET (1); codeLine: 6\n"
     "0027  MOV (int) x (int) #3; codeLine: 5\n"
     "0028  JUMPTARGET (1); codeLine: 6\n"
     "0029  JUMPTARGET (0); codeLine: 1\n"
     "0030  RET ; codeLine: 1\n",
     {}},
    {"funcdef void f(void)\n{\n  vardef int x;\n  vardef float g;\n  vardef bool b;\n  x = 7 / 0;\n  g = 7.0 / 0.0;\n  g = g + 1;\n  g += 1;\n  x = x + g;\n  g = g % g;\n  b = b >> b;\n  x = NULL;\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "0002  MOV (int) x (int) #0; codeLine: 6\n"
     "0003  MOV (float) g (float) #0; codeLine: 7\n"
     "0004  ADD (float) $3 (float) g (float) #1; codeLine: 8\n"
     "0005  MOV (float) g (float) $3 ; codeLine: 8\n"
     "0006  ADD (float) g (float) g (float) #1; codeLine: 9\n"
     "0007  ADD (int) $4 (int) x (float) g ; codeLine: 10\n"
     "0008  MOV (int) x (int) $4 ; codeLine: 10\n"
     "0009  MOD (float) $5 (float) g (float) g ; codeLine: 11\n"
     "0010  MOV (float) g (float) $5 ; codeLine: 11\n"
     "0011  RSHIFT (bool) $6 (bool) b (bool) b ; codeLine: 12\n"
     "0012  MOV (bool) b (bool) $6 ; codeLine: 12\n"
     "0013  MOV (int) x (int) #0; codeLine: 13\n"
     "0014  JUMPTARGET (0); codeLine: 1\n"
     "0015  RET ; codeLine: 1\n",
     {"Error(6) : division by 0", "Error(7) : division by 0", "Error(9) : Operation with two different types : float and int", "Error(10) : Arithmetic with two different types : int and float", "Error(11) : modulo Operation  with type : float", "Error(12) : variable b is used before being setted", "Error(12) : shift Operation  with type : bool", "Error(13) : assign with two different types : int & int"}},
    {"funcdef void f(void)\n{\n  vardef int x, y;\n  y = x + x;\n  y = x;\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "0002  ADD (int) $2 (int) x (int) x ; codeLine: 4\n"
     "0003  MOV (int) y (int) $2 ; codeLine: 4\n"
     "0004  MOV (int) y (int) x ; codeLine: 5\n"
     "0005  JUMPTARGET (0); codeLine: 1\n"
     "0006  RET ; codeLine: 1\n",
     {"Error(4) : variable x is used before being setted"}},
    {"funcdef void f(E e, T t, P p)\n{\n  e++;\n  t = NULL;\n  t.size = 3;\n  p.size = t.size;\n  t.move(2);\n  t.size += 1;\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "0002  INC (E) e ; codeLine: 3\n"
     "0003  MOD (E) e (E) e (int) #3; codeLine: 3\n"
     "0004  MOV (T) t (int) #0; codeLine: 4\n"
     "0005  PUSH (int) #3; codeLine: 5\n"
     "0006  PUSH (T) t ; codeLine: 5\n"
     "0007  SYS_CALL 0000 ; codeLine: 5\n"
     "0008  PUSH (T) t ; codeLine: 6\n"
     "0009  SYS_CALL 0000 (int) $0 ; codeLine: 6\n"
     "0010  PUSH (int) $0 ; codeLine: 6\n"
     "0011  PUSH (P) p ; codeLine: 6\n"
     "0012  SYS_CALL 0000 ; codeLine: 6\n"
     "0013  PUSH (int) #2; codeLine: 7\n"
     "0014  PUSH (T) t ; codeLine: 7\n"
     "0015  SYS_CALL 0000 (int) $1 ; codeLine: 7\n"
     "0016  JUMPTARGET (0); codeLine: 1\n"
     "0017  RET ; codeLine: 1\n",
     {"Error(8) : object t can be read or write but not read and write (+=, ++...)", "Error(8) : Compilator error : empty node"}},
    {"funcdef float f(int x)\n{\n  vardef R r;\n  vardef int a[4];\n  r.b[2] = 1.5;\n  a[x] = r.a;\n  break;\n  switch (x) { case 1: continue; }\n  return 1;\n}\n",
     "0001  JUMPTARGET (0); codeLine: 1; function : f\n"
     "0002  SET_ADR (float) *$3 (R) r (int) #3; codeLine: 5\n"
     "0003  MOV (float) *$3 (float) #1.5; codeLine: 5\n"
     "0004  SET_ADR (int) *$4 (R) r (int) #0; codeLine: 6\n"
     "0005  SET_ADR (int) *$5 (int[4]) a (int) x (int) #0; codeLine: 6\n"
     "0006  MOV (int) *$5 (int) *$4 ; codeLine: 6\n"
     "0007  JUMPTARGET (0); codeLine: 8; switch\n"
     "0008  IS_E (int) x (int) #1; codeLine: 8\n"
     "0009  JT 0011 ; codeLine: 8\n"
     "0010  JMP 0012 ; codeLine: 8\n"
     "0011  JUMPTARGET (1); codeLine: 8\n"
     "0012  JUMPTARGET (1); codeLine: 8\n"
     "0013  MOV (float) $return (int) #1; codeLine: 9\n"
     "0014  JMP 0015 ; codeLine: 9\n"
     "0015  JUMPTARGET (1); codeLine: 1\n"
     "0016  RET ; codeLine: 1\n",
     {"Error(7) : break outside for, while, switch or do block", "Error(8) : continue outside for, while or do block", "Error(9) : return with type int in the function f"}},
    {"funcdef int h(int a) { return a; }\nfuncdef int k(float a) { return 1; }\nfuncdef void f(int x)\n{\n  x = h();\n  x = apply(&h, 1);\n  x = apply(&k, 1);\n  x = a < b;\n  x = nothing(1);\n  x = zz;\n  if (x) x = 1;\n  return 1;\n}\n",
     "0001  JUMPTARGET (3); codeLine: 1; function : h\n"
     "0002  MOV (int) $return (int) a ; codeLine: 1\n"
     "0003  JMP 0004 ; codeLine: 1\n"
     "0004  JUMPTARGET (1); codeLine: 1\n"
     "0005  RET ; codeLine: 1\n"
     "0006  JUMPTARGET (2); codeLine: 2; function : k\n"
     "0007  MOV (int) $return (int) #1; codeLine: 2\n"
     "0008  JMP 0009 ; codeLine: 2\n"
     "0009  JUMPTARGET (1); codeLine: 2\n"
     "0010  RET ; codeLine: 2\n"
     "0011  JUMPTARGET (0); codeLine: 3; function : f\n"
     "0012  CALL 0001 (int) $0 ; codeLine: 5\n"
     "0013  MOV (int) x (int) $0 ; codeLine: 5\n"
     "0014  PUSH (int) #1; codeLine: 6\n"
     "0015  PUSH_FUNC_ADR 0001 ; codeLine: 6\n"
     "0016  SYS_CALL 0000 (int) $1 ; codeLine: 6\n"
     "0017  MOV (int) x (int) $1 ; codeLine: 6\n"
     "0018  PUSH (int) #1; codeLine: 7\n"
     "0019  PUSH_FUNC_ADR 0006 ; codeLine: 7\n"
     "0020  SYS_CALL 0000 (int) $2 ; codeLine: 7\n"
     "0021  MOV (int) x (int) $2 ; codeLine: 7\n"
     "0022  JUMPTARGET (1); codeLine: 3\n"
     "0023  RET ; codeLine: 3\n",
     {"Error(5) : function h requires 1 parameter, not 0", "Error(7) : apply call : parameter 0 has wrong type float -> int. should be int -> int", "Error(8) : Compilator error : empty node", "Error(9) : unknown function name : nothing", "Error(9) : Compilator error : empty node", "Error(10) : unknown identifier : zz", "Error(10) : Compilator error : empty node", "Error(11) : condition is of type int. must be of type bool.", "Error(12) : returned value in the void function f"}},
    {"funcdef void f(void) { }\nfuncdef void f(void) { }\n",
     "",
     {"Error(2) : Function f is already defined.", "Error(2) : function already defined f"}},
};

TEST_F(absTest, ListingsAndMessages)
{
  // Host side for the cases, each type declared before its first use. The size property of P is
  // reached through PGetSize and PSetSize, and the move method of T through TMove. T is a subtype
  // of P, so t.size works without accessors of its own. E has three values, which is why e++ is
  // followed by MOD #3: after 2 comes 0. In R the field a takes slot 0 and b starts at slot 1, so
  // r.b[2] is addressed at 1 + 2 = 3.
  std::vector<std::string> decls = {"extern typedef string;", "extern typedef P;", "extern subtypedef T P;",
                                    "extern funcdef int PGetSize(P p);", "extern funcdef void PSetSize(P p, int s);",
                                    "extern funcdef int TMove(T t, int d);", "typedef E enum = { A, B, C };",
                                    "typedef F3 float[3];", "typedef R struct { int a; F3 b; };",
                                    "typedef int cb(int a);", "extern funcdef int apply(cb f, int v);"};
  for (const absCaseDef &c : absCases) {
    // Every case gets the same declarations and a fresh run, so the cases do not depend on their
    // order.
    genResultDef r = generate(c.script, decls);
    // Arguments are pushed last to first: g(1, 2, 3) pushes 3, 2, 1, and t.size = 3 pushes the
    // value before the object. Conditions become jumps: in a || x > 3 a true a goes straight to
    // the body at 0009 and x is not compared. SYS_CALL prints 0000 in these listings, so the
    // pushes and the result have to tell which host function is meant.
    EXPECT_EQ(r.listing, c.listing) << c.script;
    // Some rules are narrow. With a float g, g + 1 passes and g += 1 is reported, though both give
    // an ADD. Division by 0 is reported and folded to 0. A variable read before it is set is
    // reported once: x + x gives one message and the later y = x none.
    EXPECT_EQ(r.messages, c.messages) << c.script;
  }
}

TEST_F(absTest, StringsAndConstants)
{
  genResultDef r = generate(
      "#define NAME \"zv\"\n#define K 'k'\nfuncdef void f(void)\n{\n  vardef string s;\n  vardef char c;\n  s = \"lit\";\n  s = NAME;\n  c = K;\n  s = B;\n}\n",
      {"extern typedef string;", "typedef E enum = { A, B };"});
  // The literal, the string macro and the char macro pass without a message; the enum value alone
  // is refused.
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(10) : assign with two different types : string & E"}));
  // The search text stops at the #, so the number that stands for the string is left open.
  EXPECT_NE(r.listing.find("MOV (string) $2 (int) #"), std::string::npos) << r.listing;
  EXPECT_NE(r.listing.find("MOV (char) c (char) #k"), std::string::npos) << r.listing;
  // without a string type a literal cannot be made
  r = generate("funcdef void f(void) { \"x\"; }");
  // No declarations are passed this time, so the string type of the first run must be gone by now,
  // which the reset at the start of generate sees to.
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error(1) : type string not found"}));
}

TEST_F(absTest, PoolsAndLists)
{
  // Called here because this test does not go through generate. TearDown frees the pools, so the
  // instructions made below are not freed one by one.
  absCodeInit();
  // The first pool exists before an instruction is asked for.
  EXPECT_EQ(absPoolCount(), 1);
  absInstrDef *list = NULL;
  // Enough instructions to run past the first pool, and few enough that one more pool takes the
  // rest.
  for (int i = 0; i < 513; i++)
    list = absListAppend(list, absInstrNew(NULL, ABS_NOP, NULL));
  EXPECT_EQ(absPoolCount(), 2);
  // Appending nothing leaves the list as it was, and appending to nothing, tested next, returns
  // the new instruction. Code that builds a list from NULL, as generate does, depends on the
  // second.
  EXPECT_EQ(absListAppend(list, NULL), list);
  absInstrDef *one = absInstrNew(NULL, ABS_NOP, NULL);
  EXPECT_EQ(absListAppend(NULL, one), one);
  absInstrDef *head = absInstrNew(NULL, ABS_MOV, NULL);
  // The head changes in this case, so a caller has to keep the returned pointer and not the one it
  // passed in.
  EXPECT_EQ(absListInsertBeforeLast(one, head), head);  // one instruction: head goes first
  EXPECT_EQ(head->next, one);
  absInstrDef *mid = absInstrNew(NULL, ABS_ADD, NULL);
  // With two instructions the head stays and the new one goes between them, giving head, mid, one.
  // The instruction that was last remains last.
  EXPECT_EQ(absListInsertBeforeLast(head, mid), head);
  EXPECT_EQ(head->next, mid);
  EXPECT_EQ(mid->next, one);
}

}  // namespace
