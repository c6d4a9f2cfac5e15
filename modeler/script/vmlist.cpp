// Instruction listing of the register machine.
#include "vmlist.h"

#include <stdarg.h>
#include <string.h>

// ORDER VMOP
const vmMnemonicDef vmMnemonics[] = {
    {VM_HALT, "HALT    ", 0},   {VM_MOV, "MOV     ", 2},    {VM_MOVC, "MOVC    ", 2},
    {VM_ADD, "ADD     ", 2},    {VM_ADDF, "ADDF    ", 2},   {VM_SUB, "SUB     ", 2},
    {VM_SUBF, "SUBF    ", 2},   {VM_MULT, "MULT    ", 2},   {VM_MULTF, "MULTF   ", 2},
    {VM_DIV, "DIV     ", 2},    {VM_DIVF, "DIVF    ", 2},   {VM_MOD, "MOD     ", 2},
    {VM_NEG, "NEG     ", 1},    {VM_NEGF, "NEGF    ", 1},   {VM_AND, "AND     ", 2},
    {VM_OR, "OR      ", 2},     {VM_XOR, "XOR     ", 2},    {VM_NOT, "NOT     ", 1},
    {VM_NOTB, "NOTB    ", 1},   {VM_DEC, "DEC     ", 1},    {VM_INC, "INC     ", 1},
    {VM_RSHIFT, "RSHIFT  ", 2}, {VM_LSHIFT, "LSHIFT  ", 2}, {VM_ISG, "ISG     ", 2},
    {VM_ISGF, "ISGF    ", 2},   {VM_ISGE, "ISGE    ", 2},   {VM_ISGEF, "ISGEF   ", 2},
    {VM_ISE, "ISE     ", 2},    {VM_ISEF, "ISEF    ", 2},   {VM_ISLE, "ISLE    ", 2},
    {VM_ISLEF, "ISLEF   ", 2},  {VM_ISL, "ISL     ", 2},    {VM_ISLF, "ISLF    ", 2},
    {VM_ISNE, "ISNE    ", 2},   {VM_ISNEF, "ISNEF   ", 2},  {VM_JMP, "JMP     ", 1},
    {VM_JT, "JT      ", 1},     {VM_JF, "JF      ", 1},     {VM_CALL, "CALL    ", 1},
    {VM_RET, "RET     ", 0},    {VM_NOP, "NOP     ", 0},    {VM_PUSH, "PUSH    ", 1},
    {VM_POP, "POP     ", 1},    {VM_FLAG, "FLAG    ", 1},   {VM_NEW, "NEW     ", 1},
    {VM_FREE, "FREE    ", 1},   {VM_SYSCALL, "SYSCALL ", 1}, {VM_MOVR, "MOVR    ", 1},
    {VM_STACK, "STACK   ", 1},  {VM_END, "END     ", 0},    {0, NULL, 0},
};
// Counts rows only. A row out of order still compiles, and vmInstrText still finds it because it
// searches by opcode instead of indexing.
static_assert(sizeof vmMnemonics / sizeof vmMnemonics[0] == 51, "50 mnemonics and the end row");

namespace {

// Shared by put, which appends to it, and vmInstrText, which empties it first and returns it. A
// caller that wants to keep a line must copy it before asking for the next.
char text[128];

// The index is 64-bit so that codeIndex + 1 and codeIndex + 2 cannot overflow an int. An index
// outside the code area, on either side, reads as 0, so a truncated last instruction can still be
// listed.
int32_t wordAt(const vmStateDef *vm, int64_t i)
{
  return i >= 0 && i < vm->codeWords ? vm->code[i] : 0;
}

// Appends printf output to the buffer.
__attribute__((format(printf, 1, 2))) void put(const char *fmt, ...)
{
  // Finds the end of the text by its terminator, so text must be a valid string on entry.
  // vsnprintf gets only the room left and truncates what does not fit.
  size_t used = strlen(text);
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text + used, sizeof text - used, fmt, ap);
  va_end(ap);
}

// One-operand instructions whose operand is in the destination field. PUSH is absent because its
// operand is in the source field, and it has its own branch in vmInstrText.
int isWriteOnly(int op)
{
  return op == VM_NEG || op == VM_NEGF || op == VM_NOT || op == VM_NOTB || op == VM_DEC || op == VM_INC ||
         op == VM_POP || op == VM_FREE;
}

}  // namespace

const char *vmInstrText(const vmStateDef *vm, int codeIndex, int *words)
{
  int32_t w = wordAt(vm, codeIndex);
  unsigned w1 = (unsigned)wordAt(vm, (int64_t)codeIndex + 1), w2 = (unsigned)wordAt(vm, (int64_t)codeIndex + 2);
  int op = vmInstrOpcode(w), dm = vmInstrDstMode(w), sm = vmInstrSrcMode(w);
  int rd = vmInstrDstReg(w), rs = vmInstrSrcReg(w);
  const vmMnemonicDef *row = vmMnemonics;
  // The name is tested before the opcode, so the end row stops the search and its opcode 0 is
  // never taken for a match.
  while (row->name && row->opcode != op)
    row++;
  text[0] = 0;
  int n = 1;
  if (!row->name) {
    // An unknown opcode counts as one word, so vmListing goes on with the very next word.
    put("unknow code : 0x%x", (unsigned)op);
    *words = 1;
    return text;
  }
  put("%s", row->name);
  if (row->operands == 0) {
    *words = 1;
    return text;
  }
  // Destination modes 5 and 6 have no text here; such a word falls through to the general branch
  // at the end, which prints no destination but still prints the source.
  if (isWriteOnly(op) && (dm <= 4 || dm == 7)) {
    switch (dm) {
      case 0: put("R%x", rd); break;
      case 1: put("[0x%04x]", w1), n = 2; break;
      case 2: put("[R%x]", rd); break;
      case 3: put("[R%x+0x%04x]", rd, w1), n = 2; break;
      case 4: put("[[R%x+0x%04x]]", rd, w1), n = 2; break;
      default: put("flag"); break;
    }
  } else if (op == VM_JMP || op == VM_JT || op == VM_JF || op == VM_CALL || op == VM_SYSCALL) {
    put("0x%04x", w1);
    n = 2;
  } else if (op == VM_PUSH && (sm <= 5 || sm == 7)) {
    switch (sm) {
      case 0: put("0x%04x", w1), n = 2; break;
      case 1: put("R%x", rs); break;
      case 2: put("[0x%04x]", w1), n = 2; break;
      case 3: put("[R%x]", rs); break;
      case 4: put("[R%x+0x%04x]", rs, w1), n = 2; break;
      case 5: put("[[R%x+0x%04x]]", rs, w1), n = 2; break;
      default: put("flag"); break;
    }
  } else if (op == VM_MOVR) {
    put("R%x R%x 0x%04x", rd, rs, w1);
    n = 2;
  } else {
    // General form, destination then source. The operand count of the row is tested only for zero,
    // so NEW, FLAG and STACK also come here and show both fields.
    switch (dm) {
      case 0: put("R%x ", rd); break;
      case 1: put("[0x%04x] ", w1), n++; break;
      case 2: put("[R%x] ", rd); break;
      case 3: put("[R%x+0x%04x] ", rd, w1), n++; break;
      case 4: put("[[R%x+0x%04x]] ", rd, w1), n++; break;
      case 7: put("flag "); break;
      default: break;
    }
    // Extra words follow in operand order: if the destination used the first one, the source takes
    // the second. A MOV with destination mode 1 and source mode 0 prints w1 in brackets, then w2,
    // and has length 3.
    unsigned sw = n > 1 ? w2 : w1;
    switch (sm) {
      case 0: put("0x%04x", sw), n++; break;
      case 1: put("R%x", rs); break;
      case 2: put("[0x%04x]", sw), n++; break;
      case 3: put("[R%x]", rs); break;
      case 4: put("[R%x+0x%04x]", rs, sw), n++; break;
      case 5: put("[[R%x+0x%04x]]", rs, sw), n++; break;
      case 7: put("flag"); break;
      default: break;
    }
  }
  *words = n;
  return text;
}

void vmListing(const vmStateDef *vm, FILE *out)
{
  int i = 0;
  while (i < vm->codeWords) {
    int words;
    int32_t w = vm->code[i];
    fprintf(out, "0x%08x   %s\n", (unsigned)i, vmInstrText(vm, i, &words));
    // Compares the whole word, so an END opcode with other bits set does not stop the listing. The
    // line has been written by then, so the END itself is shown.
    if (w == 0xff0000)
      break;
    // The length is at least 1, so the loop always advances. It may step past codeWords when the
    // last instruction is cut short, which ends the loop.
    i += words;
  }
}
