// The assembly window: a script context at the level of its register
// machine.  The listing of the whole code area with the current instruction
// marked, the sixteen registers and the flag (shown; typing into them
// changes nothing), the data memory word by word (hexadecimal, decimal and
// float columns), and a single step.  Opened modally from the debugger's
// File menu; "Run (F5)" and "Jump (F6)" are present and do nothing.
//
// Window "ASM", 805 x 560: File menu ("Close") at (5, 5); the listing at
// (5, 30), 450 x 480; the "Registers" group at (465, 30); the memory view
// at (605, 30); "Next (F7)", "Jump (F6)", "Run (F5)" along the bottom.
#pragma once

#include "dialog.h"

struct scriptContextDef;

// One listing line: the instruction's code word and its text.
struct asmLineDef {
  int codeIndex;
  char *text;  // owned: "0x%08x   %s"
};
struct asmListingDef {
  int lineCount;
  asmLineDef *lines;  // owned
  int current;        // index of the current line
  int scroll;         // 0..1000
};
struct asmMemoryViewDef {
  int wordCount;      // data words, taken at open
  int32_t *data;      // the context's data memory
  int scroll;         // 0..1000
};

// Opens the window on ctx (its error callback becomes the "Execution Error"
// dialog, and stays) and returns when "Close" ends it.
void openAsmWindow(scriptContextDef *ctx);
// Executes one instruction, makes current the first line at or after the
// pc, refreshes the registers and redraws.  1.
int asmStep(graphObjDef *w);
// F7 steps; F5 and F6 are taken and do nothing: 1 taken, 0 not.
int asmKeyHook(int key);

// The listing of ctx's code: every instruction from word 0 to the end of
// the code area or a bare END word (listed last).  Free with asmListingFree.
asmListingDef *asmListingBuild(scriptContextDef *ctx);
void asmListingFree(asmListingDef *l);
// The first line whose code word is at or after pc (the last line when none).
int asmLineAtOrAfter(const asmListingDef *l, int pc);
// One memory row: "0x%04x   0x%04x %06d %g" of word i.
void asmMemoryRow(const asmMemoryViewDef *m, int i, char *out, int size);

// The window's dialog and records while it is open (tests).
dialogDef *asmDialog();
asmListingDef *asmListing();
// Tests: forgets a window a failed test left open.
void asmWindowReset();
