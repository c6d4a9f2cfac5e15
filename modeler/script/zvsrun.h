// The zvsrun command's work, callable from tests: compiles a zvScript file
// with a few host builtins (print, printInt, printFloat, printBool,
// clockMs, and intIteratorOverArray / intIteratorOverList, which lend the
// script's own containers as iterators of every kind), finds the entry, pushes the arguments last first, calls it and
// prints the result.
//
//   zvsrun [--entry NAME] [--trace DIR|--no-trace] [--asm] [--doc FILE]
//          [--max-steps N] [--stats] [--zvg] [--model-decls] file.zvs [args...]
//
// --zvg declares the user-interface library (colours, rasters, drawing,
// images, windows and widgets) and opens the platform first, so a script can
// draw, open windows and wait for their callbacks.
// --model-decls declares what a model script is compiled with (the
// user-interface library and the model interface) and only compiles the
// script, unless --entry names a function to run (then as with --zvg).
//
// Exit codes: 0 success, 1 compile error (or bad usage), 2 no entry,
// 3 run-time errors, 4 step budget spent.
#pragma once

#include <stdio.h>

int zvsRunMain(int argc, char **argv, FILE *out, FILE *err);

struct scriptContextDef;
// The model declarations --model-decls adds; the zvsrun program sets them
// (the script library does not know the model interface).  Without them
// the switch is refused as unknown.
void zvsRunSetModelDecls(void (*declare)(scriptContextDef *ctx));
