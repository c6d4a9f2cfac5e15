// The debugger's value printers of host types.  Printers are handed over
// while the host declares its builtins, before the compiler has made any
// type record; this registry keeps them by type name until the compile has
// made the records, which then receive them.
#pragma once

#include "zvssym.h"

struct listDef;

struct dbgPrinterDef {
  char *typeName;         // own copy
  scriptPrintFn printFn;
};

// For a text holding both "extern" and "typedef": registers printFn for the
// word after "typedef" (blanks skipped, ending at a blank, ";" or the end).
// Any other text registers nothing.
void dbgPrinterAdd(const char *declText, scriptPrintFn printFn);
// Gives every type of the list whose name was registered its printer (the
// most recent registration of a name wins), then empties the registry.
void dbgPrintersAttach(listDef *types);
// Empties the registry (tests, and a compile that ends early).
void dbgPrintersReset();
