// Builtin bindings and named constants: the two registries that tie the
// declaration side of a compile to code generation.  Both are process-wide
// and live for one compile; new entries go to the front, so a search finds
// the most recent entry of a name first.
#pragma once

#include "vm.h"

struct listDef;
struct scriptFuncDef;

struct builtinDef {
  char *name;            // own copy
  vmSyscallFn host;      // the host function
  scriptFuncDef *func;   // the compiler's record, NULL until the parser binds it
};

enum { NAMED_CHAR = 2, NAMED_INT = 3, NAMED_FLOAT = 4, NAMED_STRING = 5 };

struct namedConstDef {
  char *name;         // own copy
  int kind;           // NAMED_CHAR .. NAMED_STRING
  signed char charValue;
  int intValue;
  float floatValue;
  char *stringValue;  // own copy, without the quotes
};

// Registers {name, host} from a text "extern funcdef <type> <name>(...": 1
// when the text has that shape, else 0 and nothing is registered.
int builtinDeclare(const char *declText, vmSyscallFn host);
// Attaches the parser's record of an "extern funcdef" to the binding of the
// same name; a name without a binding stays unbound.
void builtinBind(scriptFuncDef *func);
// The binding of that exact name, most recent first; NULL when none.
builtinDef *builtinFind(const char *name);
// Frees every binding; the registry is empty.
void builtinsFree();
// The bindings, newest first (the registry keeps ownership).
listDef *builtinList();

void namedConstChar(const char *name, char value);
void namedConstInt(const char *name, int value);
void namedConstFloat(const char *name, float value);
// quoted is the literal with its enclosing double quotes, which are dropped.
void namedConstString(const char *name, const char *quoted);
// The constant of that exact name, most recent first; NULL when none.
namedConstDef *namedConstFind(const char *name);
// Frees every constant; the registry is empty.
void namedConstsFree();
