// The compiler's message list: every stage of a compile reports its errors
// and warnings here, each formatted at once into its final text with the
// source line.  The list keeps the newest message first.
#pragma once

struct listDef;

struct scriptErrorDef {
  int isError;  // 1 error, 0 warning
  int line;     // source line; builtin declaration lines are 0 or negative
  char *text;   // "Error(%d) : %s" or "Warning(%d) : %s", owned
};

// The list keeps this many messages; what comes later is counted but not
// kept, and one closing line "too many messages" says so.
enum { COMPILE_MESSAGE_CAP = 31 };

// Add a message formatted "Error(%d) : %s" / "Warning(%d) : %s".  Past the
// cap the message is dropped, but a dropped error still fails the compile
// (compileHasErrors) and the closing cap line reads "Error".
void compileErrorAdd(const char *message, int line);
void compileWarningAdd(const char *message, int line);

// Number of entries, the cap line included.
int compileErrorCount();
// Text of entry i counted from the newest (0); NULL out of range.
const char *compileErrorText(int i);
// 1 when an error was reported since the last clear, kept or dropped.
int compileHasErrors();
// Frees every entry; the list is empty and the error flag clear.
void compileErrorsClear();
// A new list of copies of the texts, oldest first; the compiler's list is
// emptied.  The caller owns the list and the texts (free with memFree).
listDef *compileErrorsTake();
