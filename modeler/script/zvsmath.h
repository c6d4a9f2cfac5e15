// Maths builtins: thin host functions over the C library's mathematics.
// Float arguments arrive as their bits, are widened to double for the C
// function, and the result goes back rounded to single precision.
#pragma once

#include <stdint.h>

#include "scrctx.h"

// Declares the builtins (section "Math functions").
void mathsDeclare(scriptContextDef *ctx);

// The double result of ceil, floor or round as an int: NaN gives 0 and
// values beyond the int range give its nearest end.
int32_t mathIntFromDouble(double v);

// The builtins by name, for tests: the host function of a maths builtin,
// NULL for another name.
vmSyscallFn mathBuiltin(const char *name);
