// The register machine that runs compiled zvScript code.
//
// Sixteen word registers (R14 the frame pointer, R15 the stack pointer), a
// flag, a code area of 32-bit words and a word-addressed data memory with the
// globals at its bottom and the stack at its top (R15 names the next free
// word; a push writes at R15 then decrements it).  Builtins are reached through
// SYSCALL, whose operand word is an index into the process-wide table of host
// functions (vmSyscallIndex): a 32-bit word never holds a host address.  Every
// host value a script sees (heap blocks, strings, files, scene objects) is a
// handle into the machine's handle table (vmheap.h).
//
// Run-time errors are reported as one fixed text through errorCallback and
// never end the host: the faulty instruction has no effect and the run goes on.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct listDef;
struct scriptContextDef;
struct vmHeapDef;
struct vmHandleTableDef;
struct vmFastDef;

// Receives the text of a run-time error.  NULL in the state means silent.
typedef void (*vmErrorCallback)(const char *text);

// A builtin: receives the context (a script context's first member is its
// machine) and always seven argument words, the first argument first; the
// words past the count the call passed are 0.  Returns one word (a float as
// its bits, a host value as its handle).
typedef int32_t (*vmSyscallFn)(scriptContextDef *ctx, const int32_t *args);

enum { VM_REG_COUNT = 16, VM_FP = 14, VM_SP = 15, VM_SYSCALL_MAX_ARGS = 7 };

// The word both guards of a heap block hold.
enum : uint32_t { VM_HEAP_GUARD = 0x12345678u };

struct vmStateDef {
  int32_t pc;                      // index of the next code word to execute
  int32_t flag;                    // 1 or 0: written by the ISx compares, read by JT, JF, FLAG
  int32_t reg[VM_REG_COUNT];       // R0..R15; R0 = SYSCALL count and every result
  int32_t codeWords;               // words in code
  int32_t *code;                   // owned; word 0 holds HALT
  int32_t dataWords;               // words in data
  int32_t *data;                   // owned; globals from word 0, stack from the top
  vmErrorCallback errorCallback;   // NULL: errors are silent
  int breakpointCount;
  int32_t *breakpoints;            // owned; code indices, duplicates allowed
  vmHeapDef *heapBlocks;           // owned; live heap blocks keyed by address (vmheap.h)
  vmHandleTableDef *handles;       // owned; host values the script holds (vmheap.h)
  int32_t stackLimit;              // lowest word the stack may write: the words below are
                                   // globals (the code generator sets it to their count)
  int32_t entrySp;                 // R15 and R14 when the current host call began: a run
  int32_t entryFp;                 // abandoned on stack overflow goes back to them
  int64_t heapBytes;               // usable bytes of the live heap blocks
  int64_t heapLimit;               // heapBytes never grows past it; 0: no limit
  vmFastDef *fast;                 // owned: what the run keeps beside the code (vm.cpp)
};

// Instruction word: bits 16-31 opcode (arithmetic shift), 0-3 destination mode,
// 4-7 source mode, 8-11 destination register, 12-15 source register.  Then
// the destination's operand word (if its mode takes one), then the source's.
// Jumps, CALL, SYSCALL, STACK and MOVR take one operand word right after.
typedef int32_t vmInstrDef;

// Opcodes.  ORDER VMOP: the mnemonic table of vmlist.cpp lists them in this
// order (NOTB after NOT, MOVR after SYSCALL are where the table has them).
enum vmOpcode {
  VM_HALT = 0,    // stop; pc stays on the HALT word
  VM_MOV = 1,     // d := s
  VM_MOVC = 2,    // d := s != 0
  VM_ADD = 3,     // d := d + s (wraps)
  VM_ADDF = 4,    // d := d + s as floats
  VM_SUB = 5,     // d := d - s
  VM_SUBF = 6,    // d := d - s as floats
  VM_MULT = 7,    // d := d * s (low 32 bits)
  VM_MULTF = 8,   // d := d * s as floats
  VM_DIV = 9,     // d := d / s toward zero; s = 0 "Division by 0"
  VM_DIVF = 10,   // d := d / s as floats; s = 0.0 "Division By 0"
  VM_MOD = 11,    // d := d % s (sign of d); s = 0 "Division by 0"
  VM_NEG = 12,    // d := -d
  VM_NEGF = 13,   // d := -d as a float
  VM_AND = 14,    // d := d & s
  VM_OR = 15,     // d := d | s
  VM_XOR = 16,    // d := d ^ s
  VM_NOT = 17,    // d := ~d
  VM_DEC = 18,    // d := d - 1
  VM_INC = 19,    // d := d + 1
  VM_RSHIFT = 20, // d := d >> (s & 31), arithmetic
  VM_LSHIFT = 21, // d := d << (s & 31)
  VM_ISG = 22,    // flag := d > s
  VM_ISGF = 23,
  VM_ISGE = 24,   // flag := d >= s
  VM_ISGEF = 25,
  VM_ISE = 26,    // flag := d == s
  VM_ISEF = 27,
  VM_ISLE = 28,   // flag := d <= s
  VM_ISLEF = 29,
  VM_ISL = 30,    // flag := d < s
  VM_ISLF = 31,
  VM_ISNE = 32,   // flag := d != s
  VM_ISNEF = 33,
  VM_JMP = 34,    // t: pc := t
  VM_JT = 35,     // t: pc := t when flag
  VM_JF = 36,     // t: pc := t when not flag
  VM_CALL = 37,   // t: push the index after t, pc := t
  VM_RET = 38,    // pop pc
  VM_NOP = 39,
  VM_PUSH = 40,   // push s (destination fields decoded and ignored)
  VM_POP = 41,    // pop into d
  VM_FLAG = 42,   // Rd := flag != 0 (register field only)
  VM_MOVR = 45,   // n: copy n bytes of registers from Rs.. to Rd..
  VM_NOTB = 46,   // d := d == 1 ? 0 : 1
  VM_NEW = 48,    // d := handle of a new heap block of s bytes (0 when none)
  VM_FREE = 49,   // release the heap block whose handle d holds
  VM_SYSCALL = 50,// f: R0 := host function f (R0 words from R15 + 1)
  VM_STACK = 51,  // n: R15 -= n, the n words above the new R15 := 0
  VM_END = 255,   // end of code for the listing; executing it stops
};

// Destination modes.
enum {
  VM_DST_REG = 0,   // Rd
  VM_DST_ABS = 1,   // data[a]                 (operand a)
  VM_DST_IND = 2,   // data[Rd]
  VM_DST_IDX = 3,   // data[Rd + d]            (operand d)
  VM_DST_IIDX = 4,  // data[data[Rd + d]]      (operand d)
  VM_DST_FLAG = 7,  // the flag
};
// Source modes (shifted by one against the destination modes).
enum {
  VM_SRC_IMM = 0,   // the operand word itself
  VM_SRC_REG = 1,   // Rs
  VM_SRC_ABS = 2,   // data[a]
  VM_SRC_IND = 3,   // data[Rs]
  VM_SRC_IDX = 4,   // data[Rs + d]
  VM_SRC_IIDX = 5,  // data[data[Rs + d]]
  VM_SRC_FLAG = 7,  // the flag
};

inline vmInstrDef vmInstr(int op, int dstMode = 0, int srcMode = 0, int rd = 0, int rs = 0)
{
  return (vmInstrDef)(((uint32_t)op << 16) | ((uint32_t)(rs & 15) << 12) | ((uint32_t)(rd & 15) << 8) |
                      ((uint32_t)(srcMode & 15) << 4) | (uint32_t)(dstMode & 15));
}
inline int vmInstrOpcode(vmInstrDef w) { return w >> 16; }
inline int vmInstrDstMode(vmInstrDef w) { return w & 15; }
inline int vmInstrSrcMode(vmInstrDef w) { return (w >> 4) & 15; }
inline int vmInstrDstReg(vmInstrDef w) { return (w >> 8) & 15; }
inline int vmInstrSrcReg(vmInstrDef w) { return (w >> 12) & 15; }

// 1 when the mode takes an operand word (legal modes only).
inline int vmDstModeHasWord(int mode) { return mode == 1 || mode == 3 || mode == 4; }
inline int vmSrcModeHasWord(int mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 5; }

// Float words: the IEEE-754 single's bits, unchanged.
inline int32_t vmWordFromFloat(float f)
{
  int32_t w;
  __builtin_memcpy(&w, &f, 4);
  return w;
}
inline float vmFloatFromWord(int32_t w)
{
  float f;
  __builtin_memcpy(&f, &w, 4);
  return f;
}

// Zeroes every field, allocates (codeBytes + 3) / 4 code words and
// (dataBytes + 3) / 4 data words (both zeroed), pc = 0, R15 = dataWords - 1,
// the stack limit 0.  Returns vm.
vmStateDef *vmInit(vmStateDef *vm, int codeBytes, int dataBytes);

// Frees the heap blocks (no guard checks), the handle table, code, data and
// breakpoints; the record itself is the caller's.  Leaves the fields zero.
void vmFree(vmStateDef *vm);

// Grows the code area to at least words words; the new words are zero.
// 0 when memory runs out (the area is unchanged).
int vmCodeGrow(vmStateDef *vm, int words);
// Makes the code area exactly words words long (new words zero, words past
// it dropped).  0 when memory runs out (the area is unchanged).
int vmCodeResize(vmStateDef *vm, int words);

// Executes one instruction.  1: execution may go on (also after a reported
// error); 0: the machine stopped (HALT, an unknown opcode, a run abandoned on
// stack overflow).
int vmStep(vmStateDef *vm);

// Steps until vmStep returns 0 or, after a step, pc equals a breakpoint.
void vmRunToBreakpoint(vmStateDef *vm);

// Steps until vmStep returns 0, ignoring breakpoints: the host's own calls.
// Same results as stepping; the fast path.
void vmRun(vmStateDef *vm);

// At most maxSteps instructions of vmRun; the number executed.  Stops early
// when the machine stops (then the result is below maxSteps or pc rests on
// a stopping word).
int64_t vmRunSteps(vmStateDef *vm, int64_t maxSteps);

// Appends codeIndex to the breakpoints (no duplicate check).
void vmBreakpointAdd(vmStateDef *vm, int codeIndex);
// Removes the first equal entry: 1, or 0 when there is none.
int vmBreakpointRemove(vmStateDef *vm, int codeIndex);

// The operand decoders of vmStep.  They read the operand words at pc (and
// advance it), check every data index, and give the addressed words: a
// register, a data word, the flag or, for an immediate, the operand word.
// 0 after a reported error (pc then points past the whole instruction).
int vmDecodeOperands(vmStateDef *vm, vmInstrDef word, int32_t **dst, const int32_t **src);
int vmDecodeDst(vmStateDef *vm, vmInstrDef word, int32_t **dst);

// Reports text through the error callback (printf format, at most 255
// characters).  The one exit of run-time errors.
void vmError(vmStateDef *vm, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The process-wide host function table.  vmSyscallIndex gives the index of
// fn, adding it once (the same function keeps its index); the index is what
// the SYSCALL operand word holds.  0 for NULL or a full table.
int32_t vmSyscallIndex(vmSyscallFn fn);
// The function at index, NULL for an index that names none.
vmSyscallFn vmSyscallFunc(int32_t index);
// Tests: empties the table.
void vmSyscallReset();
