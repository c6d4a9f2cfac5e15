// Abstract code: the program between the syntax tree and the register code,
// as singly linked lists of three-address instructions over named variables
// with explicit labels and jumps.  The generators (absgen.h) build one list
// per function, the compile driver joins them, the optimiser rewrites the
// list and the emitter turns it into machine words.
//
// Instructions live in pools that absCodeFree releases all at once; they are
// never freed one by one.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct listDef;
struct scriptContextDef;
struct scriptFuncDef;
struct scriptTypeDef;
struct scriptVarDef;
struct syntNodeDef;

// Opcodes.  ORDER ABSOP: absOpNames lists their names in this order.
enum {
  ABS_NOP = 0,          // nothing
  ABS_ID_ACCESS = 1,    // names the variable or constant a subexpression yields; no code
  ABS_MOV = 2,          // res := src1 or constant
  ABS_ADD = 3,          // res := src1 + src2 or constant
  ABS_SUB = 4,
  ABS_MULT = 5,
  ABS_DIV = 6,
  ABS_MOD = 7,
  ABS_NEG = 8,          // res := -src1
  ABS_AND = 9,
  ABS_OR = 10,
  ABS_XOR = 11,
  ABS_NOT = 12,         // res := complement of src1 (logical for bool)
  ABS_DEC = 13,         // res := res - 1
  ABS_INC = 14,         // res := res + 1
  ABS_RSHIFT = 15,
  ABS_LSHIFT = 16,
  ABS_IS_G = 17,        // flag := res > src1 or constant
  ABS_IS_GE = 18,
  ABS_IS_E = 19,
  ABS_IS_LE = 20,
  ABS_IS_L = 21,
  ABS_IS_NE = 22,
  ABS_JMP = 23,         // target
  ABS_JT = 24,          // target, when the flag is set
  ABS_JF = 25,          // target, when the flag is clear
  ABS_CALL = 26,        // target = callee's entry, res = result temporary or NULL
  ABS_RET = 27,
  ABS_HALT = 28,
  ABS_END = 29,
  ABS_PUSH = 30,        // res or constant
  ABS_POP = 31,         // res
  ABS_NEW = 32,         // res, src1 or int constant (bytes)
  ABS_FREE = 33,        // src1
  ABS_SYS_CALL = 34,    // target = builtin pseudo-target, res = result temporary or NULL
  ABS_SET_ADR = 35,     // res := address of src1 + constant words (+ src2)
  ABS_PUSH_ADR = 36,    // push the address of res (+ constant words)
  ABS_PUSH_FUNC_ADR = 37, // push the entry code index of target
  ABS_MOV_ADR = 38,     // res := address held in src1 + constant words (+ src2)
  ABS_JUMPTARGET = 39,  // label; referrers lists the jumps to it
  ABS_OP_COUNT = 40
};

// Kinds of the constant operand.
enum {
  ABS_CONST_NONE = 0,
  ABS_CONST_BOOL = 1,
  ABS_CONST_CHAR = 2,
  ABS_CONST_INT = 3,
  ABS_CONST_FLOAT = 4,
  ABS_CONST_FUNC = 6,   // target: the named function's entry
  ABS_CONST_NULL = 7
};

struct absInstrDef {
  int number;               // absNumber's sequence number
  int codeIndex;            // emitter: code index; builtin pseudo-target: host function index (vmSyscallIndex)
  int op;                   // ABS_*
  absInstrDef *target;      // jump target, callee entry, builtin pseudo-target, named function
  listDef *referrers;       // instructions whose target is this one
  int keep;                 // function entries: never removed
  absInstrDef *next;
  scriptVarDef *res;        // destination; left operand of comparisons; pushed variable
  scriptVarDef *src1, *src2;
  int constKind;            // ABS_CONST_*; stands in the place of a missing variable
  int boolValue;
  signed char charValue;
  int intValue;
  float floatValue;
  scriptTypeDef *resType, *src1Type, *src2Type;
  int line;                 // source line of the node
  char *comment;            // owned: "if", "while", ..., "function : %s"
  scriptFuncDef *func;      // function the instruction belongs to
  int funcStart;            // 1 on a function's entry target
};

extern const char *const absOpNames[ABS_OP_COUNT];

// Starts a compilation's code with one empty pool.
void absCodeInit();
// Frees every pool (with each instruction's referrers and comment) and the
// registries (absStateFree).
void absCodeFree();
// Loop stack, function entries and the named constants.
void absStateFree();
// Instructions allocated since absCodeInit (tests: pools of 512).
int absInstrCount();
int absPoolCount();

// A zeroed instruction of the function with op, the line of node (0 without).
absInstrDef *absInstrNew(scriptFuncDef *func, int op, syntNodeDef *node);
// list + tail (an instruction or a list); an empty list gives tail.
absInstrDef *absListAppend(absInstrDef *list, absInstrDef *tail);
// Links instr in front of list's last instruction; returns the instruction
// now before instr (instr itself when list held one, instr then heads it).
absInstrDef *absListInsertBeforeLast(absInstrDef *list, absInstrDef *instr);
absInstrDef *absListLast(absInstrDef *list);
// Appends part to *list whose last instruction is last (NULL while *list is
// empty) and gives the new last one: a list built part by part this way
// walks each instruction once, where absListAppend walks the whole list
// every time.
absInstrDef *absListAppendAt(absInstrDef **list, absInstrDef *last, absInstrDef *part);
// Instructions the list walks (absListLast, hence every append) have passed
// since the process began: the tests' measure of compile work.
int64_t absListSteps();
scriptVarDef *absListResultVar(absInstrDef *list);
scriptTypeDef *absListResultType(absInstrDef *list);
// Enters instr among target's referrers.
void absAddReferrer(absInstrDef *target, absInstrDef *instr);
// Replaces the instruction's comment.
void absSetComment(absInstrDef *instr, const char *text);

// Temporary "$%d" (the function's variable count) of the type, appended to
// the function's variables.
scriptVarDef *absTempNew(scriptFuncDef *func, scriptTypeDef *type);
// The function's "$return" variable, appended to its variables.
scriptVarDef *absReturnVarNew(scriptFuncDef *func, scriptTypeDef *type);

// For a FUNCTION node: its entry target (JUMPTARGET, funcStart, keep,
// comment "function : %s"), registered by name.  A name defined twice
// reports "function already defined %s" and gives NULL; other nodes NULL.
absInstrDef *absFunctionEntry(syntNodeDef *functionNode, scriptContextDef *context);
scriptFuncDef *absFunctionFind(const char *name);
absInstrDef *absEntryFind(const char *name);

// The stack of enclosing loops and switches: kinds 2 switch, 5 while, 6 do,
// 7 for.
struct absLoopDef {
  absInstrDef *continueTarget;
  absInstrDef *breakTarget;
  int kind;
};
void absLoopPush(absInstrDef *continueTarget, absInstrDef *breakTarget, int kind);
absLoopDef *absLoopTop();
void absLoopPop();

// Numbers the list from first (an ID_ACCESS takes the number the next
// instruction gets); forgets the cached basic types.
void absNumber(absInstrDef *list, int first);
// The listing: one line per instruction (ID_ACCESS only with a comment).
void absListing(FILE *out, absInstrDef *list);

// The basic type of that name ("bool", "char", "int", "float", "string"),
// looked up once per compilation; NULL when the table has none.
scriptTypeDef *absBasicType(const char *name);
