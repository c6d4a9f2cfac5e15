// The zvsrun command's work, callable from tests: compiles a zvScript file
// with a few host builtins (print, printInt, printFloat, printBool,
// clockMs, and intIteratorOverArray / intIteratorOverList, which lend the
// script's own containers as iterators of every kind), finds the entry, pushes the arguments last first, calls it and
// prints the result.
//
//   zvsrun [--entry NAME] [--trace DIR|--no-trace] [--asm] [--doc FILE]
//          [--max-steps N] [--stats] [--zvg] file.zvs [args...]
//
// --zvg declares the user-interface library (colours, rasters, drawing,
// images, windows and widgets) and opens the platform first, so a script can
// draw, open windows and wait for their callbacks.
//
// Exit codes: 0 success, 1 compile error (or bad usage), 2 no entry,
// 3 run-time errors, 4 step budget spent.
#pragma once

#include <stdio.h>

int zvsRunMain(int argc, char **argv, FILE *out, FILE *err);
