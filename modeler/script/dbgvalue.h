// The debugger's text of a script variable: one line per value, each ending
// in a line feed, by the kind of its compiled type (arrays one entry per
// element, structs a title line and their members indented two blanks more,
// host types through their printer).  Values are read from the context's
// data memory; "in memory" means the value's word lies inside it.
#pragma once

#include <stdint.h>

struct scriptContextDef;
struct scriptTypeDef;

// A bounded text: characters past limit are dropped, so a long value is cut,
// never written past the buffer.
struct dbgTextDef {
  char *text;  // limit + 1 bytes, the caller's; always NUL-terminated
  int len;
  int limit;
};
void dbgTextInit(dbgTextDef *t, char *buffer, int limit);
void dbgTextAdd(dbgTextDef *t, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Where a value lies: a data word, or a register's word (no memory check).
struct dbgValueAtDef {
  int64_t address;
  int inRegister;
  int32_t regValue;
};
dbgValueAtDef dbgAtMemory(int64_t address);
dbgValueAtDef dbgAtRegister(int32_t value);

// Appends the lines of the value named name (cut to 255 characters) of type
// at `at`; with byRef the word there holds the data word index of the value.
// A NULL type adds nothing.
void dbgValueFormat(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *type,
                    dbgValueAtDef at, int byRef);
