// The compiler's symbol tables: types, globals, functions and the pending
// lists that the grammar fills while a declaration is being read.  Every
// table is a list with the newest entry first.  The tables are process-wide
// and live from compileTablesInit to compileTablesFree; only the type table
// outlives a compile, detached into the script context.
//
// Also the compile trace stream "compile.dbg" that every phase writes.
#pragma once

#include <stdio.h>

struct listDef;

// The debugger's text for a value of a host type: label is the variable's
// display name, value its word.  The text may live in a static buffer.
typedef const char *(*scriptPrintFn)(const char *label, int value);

enum {
  TYPE_BOOL = 1,
  TYPE_CHAR = 2,
  TYPE_INT = 3,
  TYPE_FLOAT = 4,
  TYPE_ARRAY = 5,
  TYPE_STRUCT = 6,
  TYPE_UNION = 7,
  TYPE_ENUM = 8,
  TYPE_EXTERN = 9,
  TYPE_FUNCTION = 10
};

struct scriptTypeDef {
  char *name;                     // owned
  int kind;                       // TYPE_BOOL .. TYPE_FUNCTION
  int size;                       // bytes of one value
  int elemCount;                  // array: elements, -1 for an open array
  scriptTypeDef *elemType;        // array: element type (not owned)
  int memberCount;                // struct, union
  char **memberNames;             // owned array of owned names, source order
  scriptTypeDef **memberTypes;    // owned array (types not owned)
  int valueCount;                 // enum: value i has the number i
  char **valueNames;              // owned array of owned names
  scriptTypeDef *returnType;      // function type: NULL for void
  int paramCount;                 // function type
  scriptTypeDef **paramTypes;     // owned array, NULL when none
  int isSubtype;                  // host subtype
  scriptTypeDef *parentType;      // its parent host type
  scriptPrintFn printer;          // debugger printer of a host type, or NULL
};

enum { VAR_GLOBAL = 0, VAR_LOCAL = 1, VAR_PARAM = 2, VAR_TEMP = 3, VAR_RETURN = 4, VAR_RESULT = 5 };

struct scriptVarDef {
  char *name;           // owned
  scriptTypeDef *type;  // not owned
  int byRef;            // 1: the word holds the address of the value
  int kind;             // VAR_GLOBAL .. VAR_RESULT
  int isSet;            // code generator's set flag
  int line;             // declaration line; 0 for parameters
  int address;          // data address or frame offset (first use while optimising)
  int lastUse;          // last use (optimiser)
  int reg;              // register or -1 (emitter)
};

struct scriptFuncDef {
  char *name;             // owned
  scriptTypeDef *returnType;  // NULL for void
  int isExtern;           // 1 for a builtin
  int paramCount;
  scriptVarDef **params;  // owned, source order; NULL when none
  int paramWords;         // emitter
  int varCount;
  scriptVarDef **vars;    // owned; locals, then the generator's temporaries
  int localWords;         // emitter
  int entry;              // emitter
};

// ---- trace stream ----

// Where compileTablesInit creates "compile.dbg": NULL (the default) is the
// current folder.  With enabled 0 no trace is written at all.
void compileTraceSetFolder(const char *folder);
void compileTraceEnable(int enabled);
// The open trace stream, or NULL when none is open.
FILE *compileTrace();
// Closes the trace stream (the compile driver, at the end of a compile).
void compileTraceClose();
// Makes f the trace stream until the next compileTraceClose or redirect;
// the compiler never closes it.  NULL detaches it.  For tests and tools
// that want the trace in memory.
void compileTraceRedirect(FILE *f);

// ---- lifecycle ----

// Opens the trace, empties every table and makes bool, char, int, float.
void compileTablesInit();
// Empties every table, freeing the entries; closes nothing.
void compileTablesFree();
// The type table, which is left empty; the caller owns the list.
listDef *scriptTypesDetach();
// Tests: every table emptied, the trace closed, the trace settings back to
// their defaults.
void compileTablesReset();

// ---- records ----

scriptTypeDef *scriptTypeNew(const char *name, int kind, int size);
void scriptTypeFree(scriptTypeDef *t);
scriptVarDef *scriptVarNew(const char *name, scriptTypeDef *type, int kind, int line);
void scriptVarFree(scriptVarDef *v);
void scriptFuncFree(scriptFuncDef *f);

// ---- grammar actions (problems go to the message list at yylineno) ----

scriptTypeDef *declareExternType(const char *name);
scriptTypeDef *declareExternSubtype(const char *name, scriptTypeDef *parent);
scriptTypeDef *declareStructType(const char *name);
scriptTypeDef *declareUnionType(const char *name);
scriptTypeDef *declareEnumType(const char *name);
scriptTypeDef *declareArrayType(const char *name, scriptTypeDef *elemType, int count);
// The largest size of a type in bytes.  Larger arrays, structs and data
// layouts stop there: no data memory holds them, and the machine refuses
// their accesses at run time.
enum { SCRIPT_TYPE_SIZE_MAX = 0x7FFFFFF0, SCRIPT_TYPE_WORDS_MAX = SCRIPT_TYPE_SIZE_MAX / 4 };
// a + b for sizes, word counts and offsets (both at least 0), held at max.
int scriptSizeAdd(int a, int b, int max);
scriptTypeDef *declareFunctionType(const char *name, scriptTypeDef *returnType);
scriptTypeDef *arrayTypeGet(const char *name, scriptTypeDef *elemType, int count);
// The array type of a "vardef T x[n]" (count >= 0) or "x[]" (count -1),
// named "T[n]" or "T[]".
scriptTypeDef *arrayTypeFor(scriptTypeDef *elemType, int count);
void declPendingName(const char *name);
void declMembersAdd(scriptTypeDef *type);
void declPendingClear();
void globalVarsAdd(scriptTypeDef *type, int line);
void globalVarAdd(const char *name, scriptTypeDef *type, int line);
void localVarsAdd(scriptTypeDef *type, int line);
int localVarCheckDup(const char *name);
void localVarAdd(const char *name, scriptTypeDef *type, int line);
void paramAdd(scriptTypeDef *type, const char *name, int byRef);
scriptFuncDef *scriptFuncNew(const char *name, scriptTypeDef *returnType, int isExtern);

// ---- lookups ----

scriptTypeDef *scriptTypeFind(const char *name);
int scriptTypeCount();
scriptTypeDef *scriptTypeNth(int i);
int structMemberOffset(scriptTypeDef *type, const char *member);
scriptTypeDef *structMemberType(scriptTypeDef *type, const char *member);
scriptVarDef *globalVarFind(const char *name, int line);
scriptVarDef *localVarFind(scriptFuncDef *func, const char *name, int line);
int globalVarCount();
scriptVarDef *globalVarNth(int i);
// Functions, newest first.
int scriptFuncCount();
scriptFuncDef *scriptFuncNth(int i);
scriptFuncDef *scriptFuncFind(const char *name);
const char *typeKindName(int kind);

// ---- trace ----

// The tables' section of the trace.
void compileStateDump();
void scriptFuncDump(FILE *f, scriptFuncDef *func, int indent);
