// The abstract code optimiser: simplifies jumps and labels, computes how
// long every variable lives, warns about unused variables and lets
// temporaries with disjoint lifetimes share one variable.  It never changes
// what the program computes.  Each stage writes its listing to the trace.
#pragma once

#include "abscode.h"

void absOptimize(absInstrDef *list);

void absMergeLabels(absInstrDef *list);
void absThreadJumps(absInstrDef *list);
void absDropUselessJumps(absInstrDef *list);
void absInvertBranches(absInstrDef *list);
// First use in address, last use in lastUse (instruction numbers; -1 unused).
void absVarLifetimes(absInstrDef *list);
// Writes a result where it goes: "t := a op b; x := t" becomes "x := a op
// b" and "t := a op b; u := t op c" becomes "u := a op b; u := u op c",
// where t is a temporary whose value is not read afterwards and nothing
// between the two names t or u, jumps, calls or reads through an address.
// Variables keep their places (t may be left unused).  Run after
// absOptimize: the lifetimes it packed are not looked at again.
void absResultsInPlace(absInstrDef *list);
// Drops unused variables (warning for locals and parameters) and merges
// temporaries of the same size and by-reference flag whose lifetimes do not
// meet.
void absVarsPack(absInstrDef *list);
// Every res, src1 and src2 of func's instructions naming dropped names kept;
// kept's lifetime widens; dropped leaves the function and is freed.
void absVarReplace(scriptFuncDef *func, absInstrDef *list, scriptVarDef *dropped, scriptVarDef *kept);
void absVarRemove(scriptFuncDef *func, const char *name);
