// Builtin declarations and their documentation.  Every builtin a script may
// use (a type, a function, a global) reaches the compiler as one line of
// zvScript declaration text appended to the compile source; every builtin
// function is also bound to its host function.  With the documentation flag
// on, declarations that carry a description add an entry to the context's
// HTML reference page ("zvScript Functions Lists").
#pragma once

#include <stdio.h>

#include "scrctx.h"
#include "zvssym.h"

// Appends declText; with doc and the flag on, the entry (shown from its
// first "typedef", struct and enum bodies broken into lines).  In a context
// with debugging information a printFn is registered for the type.  1.
int scriptDeclareType(scriptContextDef *ctx, const char *declText, const char *doc, scriptPrintFn printFn);
// Binds host to the name of an "extern funcdef <type> <name>(" text and
// appends it; with doc and the flag on, the entry shown from the return
// type on.  0 (nothing appended) for a text of another shape.
int scriptDeclareFunction(scriptContextDef *ctx, vmSyscallFn host, const char *declText, const char *doc);
// One builtin function of a library's table.
struct scriptFuncRowDef {
  vmSyscallFn host;
  const char *declText;
  const char *doc;
};
// scriptDeclareFunction for each of the n rows, in order.
void scriptDeclareFunctions(scriptContextDef *ctx, const scriptFuncRowDef *rows, int n);
// Appends a "vardef" text; with doc and the flag on, the entry shown from
// the type on.  1.
int scriptDeclareVar(scriptContextDef *ctx, const char *declText, const char *doc);
// Raw text, or the rest of an open file (0 for NULL), without documentation.
int scriptDeclareText(scriptContextDef *ctx, const char *text);
int scriptDeclareFile(scriptContextDef *ctx, FILE *file);

// The process-wide documentation flag (0 at start).
void scriptDocOn(int on);
int scriptDocIsOn();
// With the flag on: appends html and "<BR/>" to the context's doc.
void scriptDocAppend(scriptContextDef *ctx, const char *html);
// Writes the reference page with its table of contents and the frameset
// pages beside it.  0 when doc is NULL or the file cannot be created; 1 when
// doc is empty (nothing written) or the page was written.
int scriptDocWrite(scriptContextDef *ctx, const char *path);

// The shown form of a type declaration (struct and enum bodies one member a
// line), from its first "typedef" on.  Caller frees with memFree.
char *scriptDocTypeText(const char *declText);
