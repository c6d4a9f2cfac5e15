// Listing of register machine code: one line of text per instruction, as the
// compiler's trace and the assembly window show it.
#pragma once

#include <stdio.h>

#include "vm.h"

// A row of the mnemonic table: the name is padded with blanks to 8
// characters, so operands start in column 9; operands is the count the
// listing gives the instruction.
struct vmMnemonicDef {
  int opcode;
  const char *name;
  int operands;
};

// The 50 rows in opcode-table order, then a row whose name is NULL.
extern const vmMnemonicDef vmMnemonics[];

// The text of the instruction at codeIndex, in a static buffer that the next
// call overwrites; *words gets its length in words (1 to 3).  Words past the
// end of the code area read as 0.
const char *vmInstrText(const vmStateDef *vm, int codeIndex, int *words);

// Writes "0x%08x   %s\n" (code index, text) for every instruction from word
// 0, stopping after the line of a bare END word (0x00ff0000) or at the end
// of the code area.
void vmListing(const vmStateDef *vm, FILE *out);
