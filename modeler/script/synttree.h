// The syntax tree of one compile: a ROOT node whose children are the
// FUNCTION nodes of the script's function definitions, in source order.
// Nodes are never shared; each is owned by its parent, the root by the
// compile (syntRoot).
#pragma once

#include <stdio.h>

struct scriptTypeDef;
struct scriptFuncDef;

// Node kinds.  The values and the names of syntKindName are those the code
// generator and the trace format use.  /* ORDER SYNT */
enum {
  SYNT_IF = 0,
  SYNT_IF_ELSE = 1,
  SYNT_SWITCH = 2,
  SYNT_CASE = 3,
  SYNT_DEFAULT = 4,
  SYNT_WHILE = 5,
  SYNT_DO = 6,
  SYNT_FOR = 7,
  SYNT_CONTINUE = 8,
  SYNT_BREAK = 9,
  SYNT_RETURN = 10,
  SYNT_ASSIGN = 12,
  SYNT_ADD_ASIGN = 13,
  SYNT_SUB_ASSIGN = 14,
  SYNT_MUL_ASSIGN = 15,
  SYNT_DIV_ASSIGN = 16,
  SYNT_MOD_ASSIGN = 17,
  SYNT_AND_ASSIGN = 18,
  SYNT_XOR_ASSIGN = 19,
  SYNT_OR_ASSIGN = 20,
  SYNT_LEFT_ASSIGN = 21,
  SYNT_RIGHT_ASSIGN = 22,
  SYNT_BOOLEAN_OR = 23,
  SYNT_BOOLEAN_AND = 24,
  SYNT_OR = 25,
  SYNT_XOR = 26,
  SYNT_AND = 27,
  SYNT_EQUAL = 28,
  SYNT_NOT_EQUAL = 29,
  SYNT_GREATER = 30,
  SYNT_GREATER_OR_EQUAL = 31,
  SYNT_LOWER = 32,
  SYNT_LOWER_OR_EQUAL = 33,
  SYNT_RIGHT = 34,
  SYNT_LEFT = 35,
  SYNT_ADD = 36,
  SYNT_SUB = 37,
  SYNT_MUL = 38,
  SYNT_DIV = 39,
  SYNT_MOD = 40,
  SYNT_NEG = 41,
  SYNT_INC = 42,
  SYNT_DEC = 43,
  SYNT_NOT = 44,
  SYNT_IDENTIFIER = 48,
  SYNT_BOOL_CONST = 49,
  SYNT_CHAR_CONST = 50,
  SYNT_INT_CONST = 51,
  SYNT_FLOAT_CONST = 52,
  SYNT_STRING_CONST = 53,
  SYNT_EXP_LIST = 55,
  SYNT_EXP = 56,
  SYNT_CALL = 57,
  SYNT_FIELD_ACCESS = 58,
  SYNT_ARRAY_ACCESS = 59,
  SYNT_STATEMENT_LIST = 60,
  SYNT_NEW = 61,
  SYNT_NEW_ARRAY = 62,
  SYNT_FREE = 63,
  SYNT_BOOLEAN_NOT = 64,
  SYNT_FUNC_ADR = 65,
  SYNT_OBJ_CALL = 66,
  SYNT_NULL_CONST = 67,
  SYNT_FUNCTION = 128,
  SYNT_ROOT = 255
};

struct syntNodeDef {
  int kind;               // SYNT_*
  int line;               // yylineno when made; FUNCTION: its "funcdef" line
  scriptTypeDef *type;    // NEW, NEW_ARRAY: the allocated type (not owned)
  scriptFuncDef *func;    // FUNCTION: its function (not owned)
  char charValue;         // CHAR_CONST
  int intValue;           // BOOL_CONST, INT_CONST
  float floatValue;       // FLOAT_CONST
  char *text;             // owned: IDENTIFIER name, CALL/OBJ_CALL name, STRING_CONST characters
  int childCount;
  syntNodeDef **children; // owned, childCount entries; an entry may be NULL
  int childRoom;          // entries the children array has room for
};

// The ROOT node of the current compile, NULL outside a parse's result.
extern syntNodeDef *syntRoot;
// Line of the last "funcdef" keyword the scanner returned.
extern int funcdefLine;

// The name the trace writes for a kind, NULL for a kind without a name.
const char *syntKindName(int kind);

// Constructors: a zeroed node of the kind at line yylineno.  NULL only when
// memory runs out (the children passed in are then freed).
syntNodeDef *syntNodeNew(int kind);
syntNodeDef *syntNodeNew1(int kind, syntNodeDef *child);
syntNodeDef *syntNodeNew2(int kind, syntNodeDef *first, syntNodeDef *second);
syntNodeDef *syntIfElseNew(syntNodeDef *cond, syntNodeDef *thenStmt, syntNodeDef *elseStmt);
syntNodeDef *syntForNew(syntNodeDef *init, syntNodeDef *cond, syntNodeDef *step, syntNodeDef *body);
syntNodeDef *syntIdentifierNew(const char *name);
syntNodeDef *syntBoolNew(int v);
syntNodeDef *syntCharNew(char v);
syntNodeDef *syntIntNew(int v);
syntNodeDef *syntFloatNew(float v);
syntNodeDef *syntNullNew();
// STRING_CONST of the literal without its first and last character; the
// literal (a memAlloc block) is freed.
syntNodeDef *syntStringNew(char *literal);
syntNodeDef *syntCallNew(const char *name, syntNodeDef *args);
syntNodeDef *syntObjCallNew(syntNodeDef *object, const char *name, syntNodeDef *args);
syntNodeDef *syntFunctionNew(scriptFuncDef *func, syntNodeDef *body);
syntNodeDef *syntAllocNew(syntNodeDef *target, scriptTypeDef *type);
syntNodeDef *syntAllocArrayNew(syntNodeDef *target, syntNodeDef *size, scriptTypeDef *type);
// Appends a statement to a sequence: see synttree.cpp.
syntNodeDef *syntStatementAppend(syntNodeDef *list, syntNodeDef *stmt);
// Creates syntRoot when there is none; appends node unless it is NULL.
void syntRootAdd(syntNodeDef *node);

// Frees a node with its text and children; NULL accepted.
void syntTreeFree(syntNodeDef *node);
// Frees syntRoot and clears it (the end of every compile, and tests).
void syntRootFree();
// One line per node, depth first.
void syntTreeDump(FILE *f, syntNodeDef *node, int indent);
void dumpEscapedText(FILE *f, const char *text);
