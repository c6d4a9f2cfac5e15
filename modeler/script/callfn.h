// The function call dialog: the user picks a function of the debugged
// script, types its arguments (one labelled input per parameter, eight rows)
// and "Call" resets the stack, pushes the converted arguments (the last one
// first, as every call does), pushes the return word 0 and points the pc at
// the function's entry.  Nothing runs here: the debugger's Run or Next then
// executes the call, which ends when the pc returns to word 0.
//
// Window "Function Call", 400 x 280: "Function :" with the function combo,
// the "Parameters" group with eight rows, "Call" and "Cancel".  Enter in a
// parameter input calls like "Call".  A row past the function's parameters
// shows "-" greyed and "Unused", read-only.  Conversions: bool 0 only for
// "FALSE", else 1; char the first character; int atoi; float atof's bits.
// Another parameter type shows "Call Error" and nothing is pushed; a
// function of more than eight parameters is not called.  A script without
// functions has "Call" disabled.
#pragma once

#include "dialog.h"

struct scriptContextDef;

enum { CALL_ROWS = 8, CALL_LABEL_SIZE = 64 };

// Opens the dialog on ctx and returns when it closes.
void openFunctionCallDialog(scriptContextDef *ctx);
// The dialog while it is open (tests).
dialogDef *functionCallDialog();
// Tests: forgets a dialog a failed test left open.
void functionCallReset();
