// The register machine: state, decoding, the step, runs and breakpoints.
//
// One step reads the instruction word at pc, dispatches on the opcode through
// a switch and decodes the operands through switches on the modes, from
// scratch every time: the debugger's single step and the reference for
// everything else.  The runs (vmRun, vmRunSteps) share one engine that keeps
// the choice of handler per code word beside the code and falls back on the
// step for every instruction it does not take itself, so a run gives exactly
// the results of stepping.
#include "vm.h"

#include <limits.h>
#include <stdarg.h>
#include <string.h>

#include "vmheap.h"
#include "zvmem.h"

#define VM_INLINE inline __attribute__((always_inline))

namespace {

// A run that hits the stack overflow guard stops (the step gives 0) after
// going back to the registers of the host call that began it.
const int STEP_ABANDON = 0;

VM_INLINE int32_t codeAt(const vmStateDef *vm, int32_t i)
{
  // Words past the end of the code area read as 0.
  return (uint32_t)i < (uint32_t)vm->codeWords ? vm->code[i] : 0;
}

VM_INLINE int dataOk(const vmStateDef *vm, int32_t i) { return (uint32_t)i < (uint32_t)vm->dataWords; }

VM_INLINE int32_t wrapAdd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// Operand words of an instruction's destination and source modes (illegal
// modes take none); the length a failed decode skips.
VM_INLINE int operandWords(vmInstrDef w, int withSrc)
{
  int n = vmDstModeHasWord(w & 15);
  if (withSrc)
    n += vmSrcModeHasWord((w >> 4) & 15);
  return n;
}

const int32_t zeroWord = 0;

VM_INLINE int decodeDst(vmStateDef *vm, vmInstrDef w, int32_t **dst)
{
  int rd = (w >> 8) & 15;
  int32_t a;
  switch (w & 15) {
    case VM_DST_REG:
      *dst = &vm->reg[rd];
      return 1;
    case VM_DST_ABS:
      a = codeAt(vm, vm->pc++);
      break;
    case VM_DST_IND:
      a = vm->reg[rd];
      break;
    case VM_DST_IDX:
      a = wrapAdd(vm->reg[rd], codeAt(vm, vm->pc++));
      break;
    case VM_DST_IIDX: {
      int32_t at = wrapAdd(vm->reg[rd], codeAt(vm, vm->pc++));
      if (!dataOk(vm, at)) {
        vmError(vm, "Illegal Memory Read");
        return 0;
      }
      a = vm->data[at];
      break;
    }
    case VM_DST_FLAG:
      *dst = &vm->flag;
      return 1;
    default:
      vmError(vm, "ASM illegal dst mode");
      return 0;
  }
  if (!dataOk(vm, a)) {
    vmError(vm, "Illegal Memory Write");
    return 0;
  }
  *dst = &vm->data[a];
  return 1;
}

VM_INLINE int decodeSrc(vmStateDef *vm, vmInstrDef w, const int32_t **src)
{
  int rs = (w >> 12) & 15;
  int32_t a;
  switch ((w >> 4) & 15) {
    case VM_SRC_IMM: {
      int32_t at = vm->pc++;
      *src = (uint32_t)at < (uint32_t)vm->codeWords ? &vm->code[at] : &zeroWord;
      return 1;
    }
    case VM_SRC_REG:
      *src = &vm->reg[rs];
      return 1;
    case VM_SRC_ABS:
      a = codeAt(vm, vm->pc++);
      break;
    case VM_SRC_IND:
      a = vm->reg[rs];
      break;
    case VM_SRC_IDX:
      a = wrapAdd(vm->reg[rs], codeAt(vm, vm->pc++));
      break;
    case VM_SRC_IIDX: {
      int32_t at = wrapAdd(vm->reg[rs], codeAt(vm, vm->pc++));
      if (!dataOk(vm, at)) {
        vmError(vm, "Illegal Memory Read");
        return 0;
      }
      a = vm->data[at];
      break;
    }
    case VM_SRC_FLAG:
      *src = &vm->flag;
      return 1;
    default:
      vmError(vm, "ASM illegal src mode");
      return 0;
  }
  if (!dataOk(vm, a)) {
    vmError(vm, "Illegal Memory Read");
    return 0;
  }
  *src = &vm->data[a];
  return 1;
}

VM_INLINE int decodeBoth(vmStateDef *vm, vmInstrDef w, int32_t **dst, const int32_t **src)
{
  int32_t end = vm->pc + operandWords(w, 1);
  if (decodeDst(vm, w, dst) && decodeSrc(vm, w, src))
    return 1;
  vm->pc = end;
  return 0;
}

VM_INLINE int decodeOne(vmStateDef *vm, vmInstrDef w, int32_t **dst)
{
  int32_t end = vm->pc + operandWords(w, 0);
  if (decodeDst(vm, w, dst))
    return 1;
  vm->pc = end;
  return 0;
}

// Back to the state the current host call began with: the frame chain of the
// abandoned call is dropped, its return index too, and pc rests on HALT.
int abandonRun(vmStateDef *vm)
{
  vmError(vm, "Stack Overflow");
  vm->reg[VM_FP] = vm->entryFp;
  vm->reg[VM_SP] = vm->entrySp;
  vm->reg[0] = 0;
  vm->pc = 0;
  return STEP_ABANDON;
}

// Pushes v: 1 done, 0 the run was abandoned (overflow), -1 reported and
// skipped (R15 above the data memory).
VM_INLINE int pushWord(vmStateDef *vm, int32_t v)
{
  int32_t sp = vm->reg[VM_SP];
  if (sp < vm->stackLimit || sp < 0)
    return abandonRun(vm);
  if (sp >= vm->dataWords) {
    vmError(vm, "Illegal Memory Write");
    return -1;
  }
  vm->data[sp] = v;
  vm->reg[VM_SP] = sp - 1;
  return 1;
}

VM_INLINE int stackHasWord(const vmStateDef *vm)
{
  int32_t sp = vm->reg[VM_SP];
  return sp >= 0 && sp < vm->dataWords - 1;
}

VM_INLINE int jumpTarget(vmStateDef *vm, int32_t *t)
{
  *t = codeAt(vm, vm->pc++);
  return (uint32_t)*t < (uint32_t)vm->codeWords;
}

VM_INLINE float F(int32_t w) { return vmFloatFromWord(w); }
VM_INLINE int32_t W(float f) { return vmWordFromFloat(f); }

// Float words read and written where they lie, as floats: the run's float
// arithmetic takes its operands from memory to the float unit and back
// without a detour through the integer registers.
typedef float aliasedFloat __attribute__((may_alias));
VM_INLINE float loadF(const int32_t *p) { return *(const aliasedFloat *)p; }
VM_INLINE float loadF(const float *p) { return *p; }
VM_INLINE void storeF(int32_t *p, float f) { *(aliasedFloat *)p = f; }
VM_INLINE void storeF(float *p, float f) { *p = f; }
// The value a handler keeps between two instructions: an int for the
// integer arithmetic, a float for the float arithmetic.
VM_INLINE void accLoad(int32_t *a, const int32_t *p) { *a = *p; }
VM_INLINE void accLoad(float *a, const int32_t *p) { *a = loadF(p); }
VM_INLINE void accStore(int32_t *p, int32_t a) { *p = a; }
VM_INLINE void accStore(int32_t *p, float a) { storeF(p, a); }
VM_INLINE int32_t accWord(int32_t a) { return a; }
VM_INLINE int32_t accWord(float a) { return W(a); }

// Float sum and product with the destination as the first operand, always.
// Written plainly, the compiler may swap the operands of either (they
// commute), and differently where the step and the fast run inline them:
// with two NaNs the result keeps the first operand's bits, so the two runs
// would end with different words.
VM_INLINE float fAdd(float a, float b)
{
#if defined(__x86_64__)
  __asm__("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
#else
  return a + b;
#endif
}
VM_INLINE float fMul(float a, float b)
{
#if defined(__x86_64__)
  __asm__("mulss %1, %0" : "+x"(a) : "x"(b));
  return a;
#else
  return a * b;
#endif
}

int doSyscall(vmStateDef *vm)
{
  int32_t f = codeAt(vm, vm->pc++);
  int32_t n = vm->reg[0];
  if (n < 0 || n > VM_SYSCALL_MAX_ARGS) {
    vmError(vm, "SYS_CALL : Illegal number of parameters");
    return 1;
  }
  int32_t sp = vm->reg[VM_SP];
  int32_t args[VM_SYSCALL_MAX_ARGS] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < n; i++) {
    int32_t at = wrapAdd(sp, i + 1);
    if (!dataOk(vm, at)) {
      vmError(vm, "Illegal Memory Read");
      return 1;
    }
    args[i] = vm->data[at];
  }
  vmSyscallFn fn = vmSyscallFunc(f);
  if (!fn) {
    vmError(vm, "SYS_CALL : Illegal Address (0x%04x)", f);
    return 1;
  }
  // The words were copied first: a builtin that runs a nested host call
  // may reuse the stack under them.
  vm->reg[0] = fn((scriptContextDef *)vm, args);
  return 1;
}

int doStack(vmStateDef *vm)
{
  int32_t n = codeAt(vm, vm->pc++);
  int32_t sp = vm->reg[VM_SP];
  int64_t newSp = (int64_t)sp - n;
  if (sp >= vm->dataWords || newSp > vm->dataWords - 1) {
    vmError(vm, "Illegal Memory Write");
    return 1;
  }
  if (n > 0) {
    if (newSp + 1 < vm->stackLimit || newSp < -1)
      return abandonRun(vm);
    memset(&vm->data[newSp + 1], 0, (size_t)n * sizeof(int32_t));
  }
  vm->reg[VM_SP] = (int32_t)newSp;
  return 1;
}

int doMovr(vmStateDef *vm, vmInstrDef w)
{
  int32_t n = codeAt(vm, vm->pc++);
  int rd = (w >> 8) & 15, rs = (w >> 12) & 15;
  int64_t room = (int64_t)(VM_REG_COUNT - (rd > rs ? rd : rs)) * 4;
  if (n <= 0)
    return 1;
  memmove((char *)&vm->reg[rd], (const char *)&vm->reg[rs], (size_t)(n < room ? n : room));
  return 1;
}

int doNew(vmStateDef *vm, vmInstrDef w)
{
  int32_t *d;
  const int32_t *s;
  if (!decodeBoth(vm, w, &d, &s))
    return 1;
  void *p = vmHeapAlloc(vm, *s);
  int32_t h = p ? vmHandleFor(vm, p, VM_KIND_BLOCK) : 0;
  if (p && !h)
    vmHeapFree(vm, p);
  *d = h;
  return 1;
}

int doFree(vmStateDef *vm, vmInstrDef w)
{
  int32_t *d;
  if (!decodeOne(vm, w, &d))
    return 1;
  if (*d == 0) {
    vmHeapFree(vm, NULL);
    return 1;
  }
  void *p = vmHandleGet(vm, *d, VM_KIND_ANY);
  if (p)
    vmHeapFree(vm, p);
  return 1;
}

#define BINARY(expr)                \
  do {                              \
    int32_t *d;                     \
    const int32_t *s;               \
    if (decodeBoth(vm, w, &d, &s)) { \
      expr;                         \
    }                               \
    return 1;                       \
  } while (0)

#define UNARY(expr)              \
  do {                           \
    int32_t *d;                  \
    if (decodeOne(vm, w, &d)) {  \
      expr;                      \
    }                            \
    return 1;                    \
  } while (0)

VM_INLINE int stepOne(vmStateDef *vm)
{
  int32_t at = vm->pc;
  if ((uint32_t)at >= (uint32_t)vm->codeWords) {
    // Only a run off the end of the code gets here: nothing to execute.
    vmError(vm, "Unknow instruction");
    return 0;
  }
  vmInstrDef w = vm->code[at];
  vm->pc = at + 1;
  switch (w >> 16) {
    case VM_HALT:
      vm->pc = at;
      return 0;
    case VM_MOV: BINARY(*d = *s);
    case VM_MOVC: BINARY(*d = *s != 0);
    case VM_ADD: BINARY(*d = wrapAdd(*d, *s));
    case VM_ADDF: BINARY(*d = W(fAdd(F(*d), F(*s))));
    case VM_SUB: BINARY(*d = (int32_t)((uint32_t)*d - (uint32_t)*s));
    case VM_SUBF: BINARY(*d = W(F(*d) - F(*s)));
    case VM_MULT: BINARY(*d = (int32_t)((uint32_t)*d * (uint32_t)*s));
    case VM_MULTF: BINARY(*d = W(fMul(F(*d), F(*s))));
    case VM_DIV:
      BINARY(if (*s == 0) vmError(vm, "Division by 0");
             else if (*s == -1) *d = (int32_t)(0u - (uint32_t)*d);  // INT_MIN / -1 wraps to INT_MIN
             else *d = *d / *s);
    case VM_DIVF:
      BINARY(if (F(*s) == 0.0f) vmError(vm, "Division By 0"); else *d = W(F(*d) / F(*s)));
    case VM_MOD:
      BINARY(if (*s == 0) vmError(vm, "Division by 0"); else if (*s == -1) *d = 0; else *d = *d % *s);
    case VM_NEG: UNARY(*d = (int32_t)(0u - (uint32_t)*d));
    case VM_NEGF: UNARY(*d = W(-F(*d)));
    case VM_AND: BINARY(*d &= *s);
    case VM_OR: BINARY(*d |= *s);
    case VM_XOR: BINARY(*d ^= *s);
    case VM_NOT: UNARY(*d = ~*d);
    case VM_NOTB: UNARY(*d = *d == 1 ? 0 : 1);
    case VM_DEC: UNARY(*d = (int32_t)((uint32_t)*d - 1u));
    case VM_INC: UNARY(*d = (int32_t)((uint32_t)*d + 1u));
    case VM_RSHIFT: BINARY(*d = *d >> (*s & 31));
    case VM_LSHIFT: BINARY(*d = (int32_t)((uint32_t)*d << (*s & 31)));
    case VM_ISG: BINARY(vm->flag = *d > *s);
    case VM_ISGF: BINARY(vm->flag = F(*d) > F(*s));
    case VM_ISGE: BINARY(vm->flag = *d >= *s);
    case VM_ISGEF: BINARY(vm->flag = F(*d) >= F(*s));
    case VM_ISE: BINARY(vm->flag = *d == *s);
    case VM_ISEF: BINARY(vm->flag = F(*d) == F(*s));
    case VM_ISLE: BINARY(vm->flag = *d <= *s);
    case VM_ISLEF: BINARY(vm->flag = F(*d) <= F(*s));
    case VM_ISL: BINARY(vm->flag = *d < *s);
    case VM_ISLF: BINARY(vm->flag = F(*d) < F(*s));
    case VM_ISNE: BINARY(vm->flag = *d != *s);
    case VM_ISNEF: BINARY(vm->flag = F(*d) != F(*s));
    case VM_JMP: {
      int32_t t;
      if (jumpTarget(vm, &t))
        vm->pc = t;
      else
        vmError(vm, "JMP : Illegal Address");
      return 1;
    }
    case VM_JT: {
      int32_t t;
      if (!jumpTarget(vm, &t))
        vmError(vm, "JT : Illegal Address");
      else if (vm->flag)
        vm->pc = t;
      return 1;
    }
    case VM_JF: {
      int32_t t;
      if (!jumpTarget(vm, &t))
        vmError(vm, "JF : Illegal Address");
      else if (!vm->flag)
        vm->pc = t;
      return 1;
    }
    case VM_CALL: {
      int32_t t;
      if (!jumpTarget(vm, &t)) {
        vmError(vm, "CALL : Illegal Address");
        return 1;
      }
      int r = pushWord(vm, vm->pc);
      if (r == 0)
        return 0;
      if (r > 0)
        vm->pc = t;
      return 1;
    }
    case VM_RET: {
      if (!stackHasWord(vm)) {
        vmError(vm, "RET : Stack Underflow");
        return 1;
      }
      int32_t t = vm->data[vm->reg[VM_SP] + 1];
      if ((uint32_t)t >= (uint32_t)vm->codeWords) {
        vmError(vm, "RET : Illegal Address (0x%04x)", t);
        return 1;
      }
      vm->reg[VM_SP]++;
      vm->pc = t;
      return 1;
    }
    case VM_NOP:
      return 1;
    case VM_PUSH: {
      int32_t *d;
      const int32_t *s;
      if (!decodeBoth(vm, w, &d, &s))
        return 1;
      return pushWord(vm, *s) != 0;
    }
    case VM_POP: {
      if (!stackHasWord(vm)) {
        vm->pc += operandWords(w, 0);
        vmError(vm, "POP : Stack Underflow");
        return 1;
      }
      int32_t *d;
      if (decodeOne(vm, w, &d)) {
        vm->reg[VM_SP]++;
        *d = vm->data[vm->reg[VM_SP]];
      }
      return 1;
    }
    case VM_FLAG:
      vm->reg[(w >> 8) & 15] = vm->flag != 0;
      return 1;
    case VM_NEW:
      return doNew(vm, w);
    case VM_FREE:
      return doFree(vm, w);
    case VM_SYSCALL:
      return doSyscall(vm);
    case VM_MOVR:
      return doMovr(vm, w);
    case VM_STACK:
      return doStack(vm);
    default:
      vmError(vm, "Unknow instruction");
      return 0;
  }
}

#undef BINARY
#undef UNARY

// Host functions by SYSCALL index; index 0 names none.
const int SYSCALL_MAX = 4096;
vmSyscallFn syscalls[SYSCALL_MAX];
int syscallCount = 1;

}  // namespace

void vmError(vmStateDef *vm, const char *fmt, ...)
{
  if (!vm->errorCallback)
    return;
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  vm->errorCallback(text);
}

vmStateDef *vmInit(vmStateDef *vm, int codeBytes, int dataBytes)
{
  memset(vm, 0, sizeof *vm);
  int codeWords = codeBytes > 0 ? (codeBytes + 3) / 4 : 0;
  int dataWords = dataBytes > 0 ? (dataBytes + 3) / 4 : 0;
  vm->code = codeWords ? (int32_t *)memCalloc(codeWords, sizeof(int32_t)) : NULL;
  vm->data = dataWords ? (int32_t *)memCalloc(dataWords, sizeof(int32_t)) : NULL;
  vm->codeWords = vm->code ? codeWords : 0;
  vm->dataWords = vm->data ? dataWords : 0;
  vm->reg[VM_SP] = vm->dataWords - 1;
  vm->entrySp = vm->dataWords - 1;
  return vm;
}

void vmFree(vmStateDef *vm)
{
  if (!vm)
    return;
  vmHeapRelease(vm);
  if (vm->code)
    memFree(vm->code);
  if (vm->data)
    memFree(vm->data);
  if (vm->breakpoints)
    memFree(vm->breakpoints);
  if (vm->fast)
    memFree(vm->fast);
  memset(vm, 0, sizeof *vm);
}

int vmCodeGrow(vmStateDef *vm, int words)
{
  return words <= vm->codeWords || vmCodeResize(vm, words);
}

int vmCodeResize(vmStateDef *vm, int words)
{
  if (words < 0)
    return 0;
  if (words == vm->codeWords)
    return 1;
  int32_t *code = words ? (int32_t *)memCalloc(words, sizeof(int32_t)) : NULL;
  if (words && !code)
    return 0;
  if (vm->code) {
    int keep = words < vm->codeWords ? words : vm->codeWords;
    if (keep)
      memcpy(code, vm->code, (size_t)keep * sizeof(int32_t));
    memFree(vm->code);
  }
  vm->code = code;
  vm->codeWords = words;
  if (vm->pc > words)
    vm->pc = 0;
  return 1;
}

int vmStep(vmStateDef *vm) { return stepOne(vm); }

namespace {

// The step as the run's way out for whatever its handlers leave: called,
// not inlined, so the step's whole switch (twice) stays out of the run's
// function and the handlers lie closer together.
__attribute__((noinline, cold)) int stepGeneral(vmStateDef *vm) { return stepOne(vm); }

}  // namespace

// ---- The run --------------------------------------------------------------
//
// vmRun and vmRunSteps share one engine.  Beside the code it keeps a slot per
// code word: the handler for the instruction that starts there, chosen once
// from the opcode, the two modes and (for frame words) the register, so the
// common instructions run without decoding.  A slot remembers the instruction
// word it was chosen for and every handler first checks it against the code:
// code written after a run (tests and tools load code by hand) is decoded
// again where it changed.  Operand words are read from the code itself.
//
// Handlers take only the path without errors; anything that could fail (an
// address outside the data memory, a division by zero, a bad jump target,
// stack overflow) and every rare instruction goes to the general step, which
// executes that one instruction.  The results are those of stepping, word for
// word, and every instruction counts one against the step budget either way.

struct vmSlotDef {
  void *run;     // handler; the decoder's until the slot is decoded
  int32_t word;  // the instruction word the handler was chosen for
  int32_t next;  // the word of the instruction after it that the handler runs too
  int32_t last;  // the word of the instruction the tail runs
  int32_t jump;  // a loop tail's: the word of the JT or JF after the comparison
  void *tail;    // NULL, or the handler of one more instruction that takes the
                 // result of the first ones from the handler (see TAIL)
};

struct vmFastDef {
  const int32_t *code;  // the code area the slots describe
  int32_t words;        // its size
  int32_t extent;       // the words with slots: up to the last word that is not
                        // 0 (HALT) when the slots were made; the slot past them
                        // is the general step's
  vmSlotDef slot[1];
};

namespace {

// Address modes of the handlers: a register (R14 apart, whose copy the run
// keeps), R14, a frame word [R14 + d], a global [a], a word through a frame
// word [[R14 + d]]; sources also the immediate.  Anything else is general.
enum { M_REG, M_RFP, M_FRM, M_ABS, M_FRI, M_NONE };
enum { S_IMM, S_REG, S_FRM, S_ABS, S_FRI, S_NONE };

int dstClass(vmInstrDef w)
{
  int rd = (w >> 8) & 15;
  switch (w & 15) {
    case VM_DST_REG: return rd == VM_FP ? M_RFP : M_REG;
    case VM_DST_ABS: return M_ABS;
    case VM_DST_IDX: return rd == VM_FP ? M_FRM : M_NONE;
    case VM_DST_IIDX: return rd == VM_FP ? M_FRI : M_NONE;
    default: return M_NONE;
  }
}

int srcClass(vmInstrDef w)
{
  int rs = (w >> 12) & 15;
  switch ((w >> 4) & 15) {
    case VM_SRC_IMM: return S_IMM;
    case VM_SRC_REG: return S_REG;
    case VM_SRC_ABS: return S_ABS;
    case VM_SRC_IDX: return rs == VM_FP ? S_FRM : S_NONE;
    case VM_SRC_IIDX: return rs == VM_FP ? S_FRI : S_NONE;
    default: return S_NONE;
  }
}

// The words of the code up to its last word that is not 0: the loaded
// program, where the code area holds more (the rest is HALT).
int32_t codeExtent(const vmStateDef *vm)
{
  int32_t n = vm->codeWords;
  while (n > 0 && vm->code[n - 1] == 0)
    n--;
  return n;
}

// The slots for the machine's code, made (all undecoded) when the code area
// is not the one they describe.  Only the program's words get slots: a run
// that reaches a word past them takes it to the general step, which makes
// the slots again when code was written there since.  NULL when memory runs
// out.
vmFastDef *fastSlots(vmStateDef *vm, void *undecoded, void *general)
{
  vmFastDef *f = vm->fast;
  if (f && f->code == vm->code && f->words == vm->codeWords)
    return f;
  if (f)
    memFree(f);
  vm->fast = NULL;
  int32_t n = codeExtent(vm);
  f = (vmFastDef *)memAlloc((int64_t)sizeof(vmFastDef) + (int64_t)n * (int64_t)sizeof(vmSlotDef));
  if (!f)
    return NULL;
  f->code = vm->code;
  f->words = vm->codeWords;
  f->extent = n;
  for (int32_t i = 0; i < n; i++)
    f->slot[i] = {undecoded, 0, 0, 0, 0, NULL};
  f->slot[n] = {general, 0, 0, 0, 0, NULL};  // past the program
  vm->fast = f;
  return f;
}

// At most maxSteps instructions; the number executed (the one that stopped
// the machine included).
int64_t runFast(vmStateDef *vm, int64_t maxSteps)
{
  if (maxSteps <= 0)
    return 0;
  int64_t left = maxSteps;

// One binary opcode: its handlers for every destination and source class.
#define BIN_HANDLERS(N, EXPR)                                                             \
  BIN(N, REG, 0, IMM, 1, EXPR) BIN(N, REG, 0, REG, 0, EXPR) BIN(N, REG, 0, FRM, 1, EXPR)  \
  BIN(N, REG, 0, ABS, 1, EXPR) BIN(N, REG, 0, FRI, 1, EXPR) BIN(N, RFP, 0, IMM, 1, EXPR)  \
  BIN(N, RFP, 0, REG, 0, EXPR) BIN(N, RFP, 0, FRM, 1, EXPR) BIN(N, RFP, 0, ABS, 1, EXPR)  \
  BIN(N, RFP, 0, FRI, 1, EXPR) BIN(N, FRM, 1, IMM, 1, EXPR) BIN(N, FRM, 1, REG, 0, EXPR)  \
  BIN(N, FRM, 1, FRM, 1, EXPR) BIN(N, FRM, 1, ABS, 1, EXPR) BIN(N, FRM, 1, FRI, 1, EXPR)  \
  BIN(N, ABS, 1, IMM, 1, EXPR) BIN(N, ABS, 1, REG, 0, EXPR) BIN(N, ABS, 1, FRM, 1, EXPR)  \
  BIN(N, ABS, 1, ABS, 1, EXPR) BIN(N, ABS, 1, FRI, 1, EXPR) BIN(N, FRI, 1, IMM, 1, EXPR)  \
  BIN(N, FRI, 1, REG, 0, EXPR) BIN(N, FRI, 1, FRM, 1, EXPR) BIN(N, FRI, 1, ABS, 1, EXPR)  \
  BIN(N, FRI, 1, FRI, 1, EXPR)
#define BIN_ROW(N)                                                                                      \
  {{&&N##_REG_IMM, &&N##_REG_REG, &&N##_REG_FRM, &&N##_REG_ABS, &&N##_REG_FRI},                         \
   {&&N##_RFP_IMM, &&N##_RFP_REG, &&N##_RFP_FRM, &&N##_RFP_ABS, &&N##_RFP_FRI},                         \
   {&&N##_FRM_IMM, &&N##_FRM_REG, &&N##_FRM_FRM, &&N##_FRM_ABS, &&N##_FRM_FRI},                         \
   {&&N##_ABS_IMM, &&N##_ABS_REG, &&N##_ABS_FRM, &&N##_ABS_ABS, &&N##_ABS_FRI},                         \
   {&&N##_FRI_IMM, &&N##_FRI_REG, &&N##_FRI_FRM, &&N##_FRI_ABS, &&N##_FRI_FRI}}
#define UN_HANDLERS(N, EXPR) UN(N, REG, 0, EXPR) UN(N, RFP, 0, EXPR) UN(N, FRM, 1, EXPR) UN(N, ABS, 1, EXPR) UN(N, FRI, 1, EXPR)
#define UN_ROW(N) {&&N##_REG, &&N##_RFP, &&N##_FRM, &&N##_ABS, &&N##_FRI}

  // ORDER: the binary opcodes with handlers, rows of bin.
  static const signed char binRow[VM_STACK + 1] = {
      -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, -1, -1, 11, 12, 13, -1, -1, -1, 14, 15, 16, 17, 18, 19, 20, 21,
      22, 23, 24, 25, 26, 27, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static void *const bin[28][5][5] = {
      BIN_ROW(MOV),   BIN_ROW(MOVC),  BIN_ROW(ADD),  BIN_ROW(ADDF),  BIN_ROW(SUB),   BIN_ROW(SUBF),  BIN_ROW(MULT),
      BIN_ROW(MULTF), BIN_ROW(DIV),   BIN_ROW(DIVF), BIN_ROW(MOD),   BIN_ROW(AND),   BIN_ROW(OR),    BIN_ROW(XOR),
      BIN_ROW(RSH),   BIN_ROW(LSH),   BIN_ROW(ISG),  BIN_ROW(ISGF),  BIN_ROW(ISGE),  BIN_ROW(ISGEF), BIN_ROW(ISE),
      BIN_ROW(ISEF),  BIN_ROW(ISLE),  BIN_ROW(ISLEF), BIN_ROW(ISL),  BIN_ROW(ISLF),  BIN_ROW(ISNE),  BIN_ROW(ISNEF)};
// The comparisons, in opcode order: the rows of cmpJump and loopTail.
#define CMPS(X)                                                                                      \
  X(ISG, *dp > sv) X(ISGF, loadF(dp) > loadF(sq_)) X(ISGE, *dp >= sv) X(ISGEF, loadF(dp) >= loadF(sq_))      \
  X(ISE, *dp == sv) X(ISEF, loadF(dp) == loadF(sq_)) X(ISLE, *dp <= sv) X(ISLEF, loadF(dp) <= loadF(sq_))    \
  X(ISL, *dp < sv) X(ISLF, loadF(dp) < loadF(sq_)) X(ISNE, *dp != sv) X(ISNEF, loadF(dp) != loadF(sq_))
  // A loop's step, its jump back and the comparison and JT or JF there: the
  // tail of arithmetic on a frame word whose result the comparison reads.
#define LOOP_ROW(N, EXPR) {&&L##N##_IMM, &&L##N##_FRM},
  static void *const loopTail[12][2] = {CMPS(LOOP_ROW)};
#undef LOOP_ROW
  // The test of a result right after it, "ISx [R14 + t] s" and its JT or JF:
  // the tail of arithmetic on a frame word when the comparison reads it.
#define TEST_ROW(N, EXPR) {&&X##N##_IMM, &&X##N##_FRM},
  static void *const testTail[12][2] = {CMPS(TEST_ROW)};
#undef TEST_ROW
  // The same test of the word the result points at, "ISx [[R14 + t]] s".
#define TEST_ROW(N, EXPR) {&&XI##N##_IMM, &&XI##N##_FRM},
  static void *const testThrough[12][2] = {CMPS(TEST_ROW)};
#undef TEST_ROW
  // A comparison followed by JT or JF: both in one handler.
  static void *const cmpJump[12][5][5] = {
      BIN_ROW(JISG), BIN_ROW(JISGF), BIN_ROW(JISGE), BIN_ROW(JISGEF), BIN_ROW(JISE), BIN_ROW(JISEF),
      BIN_ROW(JISLE), BIN_ROW(JISLEF), BIN_ROW(JISL), BIN_ROW(JISLF), BIN_ROW(JISNE), BIN_ROW(JISNEF)};
  // MOV to a frame word followed by arithmetic on a frame word: the pair the
  // generated code spends its time in ("t = a; t = t op b"), in one handler.
#define PAIR_ROW(N)                                                                                        \
  {{&&P##N##_IMM_IMM, &&P##N##_IMM_FRM}, {&&P##N##_REG_IMM, &&P##N##_REG_FRM},                             \
   {&&P##N##_FRM_IMM, &&P##N##_FRM_FRM}, {&&P##N##_ABS_IMM, &&P##N##_ABS_FRM},                             \
   {&&P##N##_FRI_IMM, &&P##N##_FRI_FRM}}
  static const signed char pairRow[VM_STACK + 1] = {
      -1, -1, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  -1, -1, 9,  10, 11, -1, -1, -1, 12, 13, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static void *const pairMov[14][5][2] = {PAIR_ROW(ADD),  PAIR_ROW(ADDF), PAIR_ROW(SUB), PAIR_ROW(SUBF),
                                          PAIR_ROW(MULT), PAIR_ROW(MULTF), PAIR_ROW(DIV), PAIR_ROW(DIVF),
                                          PAIR_ROW(MOD),  PAIR_ROW(AND),  PAIR_ROW(OR),  PAIR_ROW(XOR),
                                          PAIR_ROW(RSH),  PAIR_ROW(LSH)};
  // The same pair when the arithmetic's destination is the MOV's: the value
  // stays in the handler between the two (no store and load between them).
#define CPAIR_ROW(N)                                                                                       \
  {{&&C##N##_IMM_IMM, &&C##N##_IMM_FRM}, {&&C##N##_REG_IMM, &&C##N##_REG_FRM},                             \
   {&&C##N##_FRM_IMM, &&C##N##_FRM_FRM}, {&&C##N##_ABS_IMM, &&C##N##_ABS_FRM},                             \
   {&&C##N##_FRI_IMM, &&C##N##_FRI_FRM}}
  static void *const carryPair[14][5][2] = {CPAIR_ROW(ADD),  CPAIR_ROW(ADDF), CPAIR_ROW(SUB), CPAIR_ROW(SUBF),
                                            CPAIR_ROW(MULT), CPAIR_ROW(MULTF), CPAIR_ROW(DIV), CPAIR_ROW(DIVF),
                                            CPAIR_ROW(MOD),  CPAIR_ROW(AND),  CPAIR_ROW(OR),  CPAIR_ROW(XOR),
                                            CPAIR_ROW(RSH),  CPAIR_ROW(LSH)};
  // Arithmetic on a frame word that hands its result to a tail.
#define TOP_ROW(N) {&&T##N##_IMM, &&T##N##_FRM}
  static void *const tailOp[14][2] = {TOP_ROW(ADD), TOP_ROW(ADDF), TOP_ROW(SUB), TOP_ROW(SUBF), TOP_ROW(MULT),
                                      TOP_ROW(MULTF), TOP_ROW(DIV), TOP_ROW(DIVF), TOP_ROW(MOD), TOP_ROW(AND),
                                      TOP_ROW(OR), TOP_ROW(XOR), TOP_ROW(RSH), TOP_ROW(LSH)};
#undef CPAIR_ROW
#undef TOP_ROW
#undef PAIR_ROW
  static void *const unary[7][5] = {UN_ROW(NEG), UN_ROW(NEGF), UN_ROW(NOT), UN_ROW(DEC),
                                          UN_ROW(INC), UN_ROW(NOTB), UN_ROW(POP)};
  static void *const push[5] = {&&PUSH_IMM, &&PUSH_REG, &&PUSH_FRM, &&PUSH_ABS, &&PUSH_FRI};
  static void *const pushCall[5] = {&&PC_IMM, &&PC_REG, &&PC_FRM, &&PC_ABS, &&PC_FRI};
  static void *const storeDrop[5] = {&&SD_IMM, &&SD_REG, &&SD_FRM, &&SD_ABS, &&SD_FRI};

  int32_t *const R = vm->reg;
  int32_t *code, *D;
  int32_t cw, dw, fp;
  vmFastDef *fast;
  vmSlotDef *slots, *s;
  intptr_t pc = vm->pc;  // as wide as an address: no widening at each use
  int32_t cv = 0;   // the result a tail takes and
  uint32_t ca = 0;  // the data word it was written to

#define RELOAD()                                                   \
  do {                                                             \
    fast = vm->fast;                                               \
    if (!fast || fast->code != vm->code || fast->words != vm->codeWords) \
      fast = fastSlots(vm, &&decode, &&general);                   \
    if (!fast)                                                     \
      goto unslotted;                                              \
    slots = fast->slot;                                            \
    code = vm->code;                                               \
    cw = fast->extent;                                             \
    D = vm->data;                                                  \
    dw = vm->dataWords;                                            \
    fp = R[VM_FP];                                                 \
  } while (0)
// A comparison's jump, its word checked to be JT or JF, is taken when the
// flag is the low bit of its opcode: f ^ (word >> 16) has a low bit of 0.
static_assert((VM_JT & 1) == 1 && (VM_JF & 1) == 0, "JT odd, JF even");
// A handler runs at most FUSED_MAX instructions from one dispatch (the
// dispatched one and up to three more it takes on, each counted): with
// fewer than that left in the budget the last ones go one at a time through
// the general step, so no handler needs to test the budget itself.
#define FUSED_MAX 4
#define DISPATCH()                                  \
  do {                                              \
    if (__builtin_expect(left < FUSED_MAX, 0))      \
      goto lastSteps;                               \
    left--;                                         \
    s = &slots[pc];                                 \
    goto *s->run;                                   \
  } while (0)
// pc from outside the handlers may lie anywhere: past the end of the code
// only the general step knows what to do.
#define DISPATCH_ANY()                              \
  do {                                              \
    if ((uint32_t)pc > (uint32_t)cw) {              \
      if (left == 0)                                \
        goto spent;                                 \
      left--;                                       \
      goto general;                                 \
    }                                               \
    DISPATCH();                                     \
  } while (0)
// The slot was chosen for the word at pc, or it is chosen again.
#define CHECK()                                          \
  do {                                                   \
    if (__builtin_expect(code[pc] != s->word, 0))        \
      goto decode;                                       \
  } while (0)
#define IN_DATA(a) ((uint32_t)(a) < (uint32_t)dw)
#define D_REG(K) int32_t *dp = &R[(s->word >> 8) & 15];
#define D_RFP(K) int32_t *dp = &R[VM_FP];
#define D_FRM(K)                                     \
  uint32_t da_ = (uint32_t)fp + (uint32_t)code[pc + K]; \
  if (!IN_DATA(da_))                                 \
    goto general;                                    \
  int32_t *dp = &D[da_];
#define D_ABS(K)                        \
  uint32_t da_ = (uint32_t)code[pc + K]; \
  if (!IN_DATA(da_))                    \
    goto general;                       \
  int32_t *dp = &D[da_];
#define D_FRI(K)                                     \
  uint32_t dt_ = (uint32_t)fp + (uint32_t)code[pc + K]; \
  if (!IN_DATA(dt_))                                 \
    goto general;                                    \
  uint32_t da_ = (uint32_t)D[dt_];                   \
  if (!IN_DATA(da_))                                 \
    goto general;                                    \
  int32_t *dp = &D[da_];
#define S_IMM(K) const int32_t *sq_ = &code[pc + K]; int32_t sv = *sq_; (void)sv;
#define S_REG(K) const int32_t *sq_ = &R[(s->word >> 12) & 15]; int32_t sv = *sq_; (void)sv;
#define S_FRM(K)                                     \
  uint32_t sa_ = (uint32_t)fp + (uint32_t)code[pc + K]; \
  if (!IN_DATA(sa_))                                 \
    goto general;                                    \
  const int32_t *sq_ = &D[sa_];                      \
  int32_t sv = *sq_;                                 \
  (void)sv;
#define S_ABS(K)                        \
  uint32_t sa_ = (uint32_t)code[pc + K]; \
  if (!IN_DATA(sa_))                    \
    goto general;                       \
  const int32_t *sq_ = &D[sa_];         \
  int32_t sv = *sq_;                    \
  (void)sv;
#define S_FRI(K)                                     \
  uint32_t st_ = (uint32_t)fp + (uint32_t)code[pc + K]; \
  if (!IN_DATA(st_))                                 \
    goto general;                                    \
  uint32_t sa_ = (uint32_t)D[st_];                   \
  if (!IN_DATA(sa_))                                 \
    goto general;                                    \
  const int32_t *sq_ = &D[sa_];                      \
  int32_t sv = *sq_;                                 \
  (void)sv;
// After a write to R14 the run's copy follows it.
#define AFTER_REG
#define AFTER_RFP fp = R[VM_FP];
#define AFTER_FRM
#define AFTER_ABS
#define AFTER_FRI
#define BIN(N, DM, DW, SM, SW, EXPR) \
  N##_##DM##_##SM : {                \
    CHECK();                         \
    D_##DM(1) S_##SM(1 + DW) EXPR;   \
    AFTER_##DM pc += 1 + DW + SW;    \
    DISPATCH();                      \
  }
#define UN(N, DM, DW, EXPR)        \
  N##_##DM : {                     \
    CHECK();                       \
    D_##DM(1) EXPR;                \
    AFTER_##DM pc += 1 + DW;       \
    DISPATCH();                    \
  }
// The push itself, shared by PUSH and the push before a call.
#define PUSH_BODY(SM, SW)                          \
  CHECK();                                         \
  S_##SM(1) int32_t sp = R[VM_SP];                 \
  if (sp < vm->stackLimit || sp < 0 || sp >= dw)   \
    goto general;                                  \
  D[sp] = sv;                                      \
  R[VM_SP] = sp - 1;                               \
  pc += 1 + SW;
#define PUSH(SM, SW)       \
  PUSH_##SM : {            \
    PUSH_BODY(SM, SW)      \
    DISPATCH();            \
  }

  RELOAD();
  DISPATCH_ANY();

// The arithmetic with a result: the rows of pairMov, carryPair and tailOp,
// in their order; the type of the value a handler keeps between two of them.
#define ACC_ADD int32_t
#define ACC_ADDF float
#define ACC_SUB int32_t
#define ACC_SUBF float
#define ACC_MULT int32_t
#define ACC_MULTF float
#define ACC_DIV int32_t
#define ACC_DIVF float
#define ACC_MOD int32_t
#define ACC_AND int32_t
#define ACC_OR int32_t
#define ACC_XOR int32_t
#define ACC_RSH int32_t
#define ACC_LSH int32_t
#define ARITH(X)                                                                               \
  X(ADD, *dp = wrapAdd(*dp, sv))                                                               \
  X(ADDF, storeF(dp, fAdd(loadF(dp), loadF(sq_))))                                             \
  X(SUB, *dp = (int32_t)((uint32_t)*dp - (uint32_t)sv))                                        \
  X(SUBF, storeF(dp, loadF(dp) - loadF(sq_)))                                                  \
  X(MULT, *dp = (int32_t)((uint32_t)*dp * (uint32_t)sv))                                       \
  X(MULTF, storeF(dp, fMul(loadF(dp), loadF(sq_))))                                            \
  X(DIV, if (sv == 0) goto general; *dp = sv == -1 ? (int32_t)(0u - (uint32_t)*dp) : *dp / sv) \
  X(DIVF, if (loadF(sq_) == 0.0f) goto general; storeF(dp, loadF(dp) / loadF(sq_)))           \
  X(MOD, if (sv == 0) goto general; *dp = sv == -1 ? 0 : *dp % sv)                             \
  X(AND, *dp &= sv)                                                                            \
  X(OR, *dp |= sv)                                                                             \
  X(XOR, *dp ^= sv)                                                                            \
  X(RSH, *dp = *dp >> (sv & 31))                                                               \
  X(LSH, *dp = (int32_t)((uint32_t)*dp << (sv & 31)))
  BIN_HANDLERS(MOV, *dp = sv)
  BIN_HANDLERS(MOVC, *dp = sv != 0)
  ARITH(BIN_HANDLERS)
  BIN_HANDLERS(ISG, vm->flag = *dp > sv)
  BIN_HANDLERS(ISGF, vm->flag = loadF(dp) > loadF(sq_))
  BIN_HANDLERS(ISGE, vm->flag = *dp >= sv)
  BIN_HANDLERS(ISGEF, vm->flag = loadF(dp) >= loadF(sq_))
  BIN_HANDLERS(ISE, vm->flag = *dp == sv)
  BIN_HANDLERS(ISEF, vm->flag = loadF(dp) == loadF(sq_))
  BIN_HANDLERS(ISLE, vm->flag = *dp <= sv)
  BIN_HANDLERS(ISLEF, vm->flag = loadF(dp) <= loadF(sq_))
  BIN_HANDLERS(ISL, vm->flag = *dp < sv)
  BIN_HANDLERS(ISLF, vm->flag = loadF(dp) < loadF(sq_))
  BIN_HANDLERS(ISNE, vm->flag = *dp != sv)
  BIN_HANDLERS(ISNEF, vm->flag = loadF(dp) != loadF(sq_))
#undef BIN
// The comparison, then the jump after it when the slot still describes it
// (the word the decoder saw is kept in the slot), counted as its own step
// and left to its own handler whenever its word or its target says so.
#define BIN(N, DM, DW, SM, SW, EXPR)                                          \
  N##_##DM##_##SM : {                                                         \
    CHECK();                                                                  \
    D_##DM(1) S_##SM(1 + DW) int32_t f_ = (EXPR);                             \
    vm->flag = f_;                                                            \
    pc += 1 + DW + SW;                                                        \
    if (__builtin_expect(code[pc] != s->next, 0))                             \
      DISPATCH();                                                             \
    int32_t t_ = code[pc + 1];                                                \
    if (__builtin_expect((uint32_t)t_ >= (uint32_t)cw, 0))                    \
      DISPATCH();                                                             \
    left--;                                                                   \
    pc = ((f_ ^ (s->next >> 16)) & 1) ? pc + 2 : t_;                          \
    DISPATCH();                                                               \
  }
#define JBIN(N, EXPR) BIN_HANDLERS(J##N, EXPR)
  CMPS(JBIN)
#undef JBIN
// The MOV, then the second instruction when the slot still describes it,
// counted as its own step; the second's register fields are never read (its
// source is an immediate or a frame word).
#define PAIR(N, SM, SW, SM2, SW2, EXPR)                             \
  P##N##_##SM##_##SM2 : {                                           \
    CHECK();                                                        \
    {                                                               \
      D_FRM(1) S_##SM(2) *dp = sv;                                  \
    }                                                               \
    pc += 2 + SW;                                                   \
    if (__builtin_expect(code[pc] != s->next, 0))                   \
      DISPATCH();                                                   \
    left--;                                                         \
    {                                                               \
      D_FRM(1) S_##SM2(2) EXPR;                                     \
    }                                                               \
    pc += 2 + SW2;                                                  \
    DISPATCH();                                                     \
  }
#define PAIRS(N, EXPR)                                                                    \
  PAIR(N, IMM, 1, IMM, 1, EXPR) PAIR(N, IMM, 1, FRM, 1, EXPR) PAIR(N, REG, 0, IMM, 1, EXPR) \
  PAIR(N, REG, 0, FRM, 1, EXPR) PAIR(N, FRM, 1, IMM, 1, EXPR) PAIR(N, FRM, 1, FRM, 1, EXPR) \
  PAIR(N, ABS, 1, IMM, 1, EXPR) PAIR(N, ABS, 1, FRM, 1, EXPR) PAIR(N, FRI, 1, IMM, 1, EXPR) \
  PAIR(N, FRI, 1, FRM, 1, EXPR)
  ARITH(PAIRS)
// The pair "t = a; t = t op b": the MOV's value is the arithmetic's
// destination, kept in the handler.  A second that writes elsewhere runs
// from its own slot, one that reads t itself as the general step.
#define S2_IMM(K) const int32_t *sq_ = &code[pc + K]; int32_t sv = *sq_; (void)sv;
#define S2_FRM(K)                                        \
  uint32_t sa_ = (uint32_t)fp + (uint32_t)code[pc + K];   \
  if (__builtin_expect(!IN_DATA(sa_) || sa_ == a1, 0)) { \
    accStore(&D[a1], acc);                               \
    goto general;                                        \
  }                                                      \
  const int32_t *sq_ = &D[sa_];                          \
  int32_t sv = *sq_;                                     \
  (void)sv;
#define CPAIR(N, SM, SW, SM2, SW2, EXPR)                                               \
  C##N##_##SM##_##SM2 : {                                                              \
    CHECK();                                                                           \
    int32_t o1 = code[pc + 1];                                                         \
    uint32_t a1 = (uint32_t)fp + (uint32_t)o1;                                         \
    if (!IN_DATA(a1))                                                                  \
      goto general;                                                                    \
    ACC_##N acc;                                                                       \
    {                                                                                  \
      S_##SM(2) accLoad(&acc, sq_);                                                    \
    }                                                                                  \
    pc += 2 + SW;                                                                      \
    if (__builtin_expect(code[pc] != s->next || code[pc + 1] != o1, 0)) {              \
      accStore(&D[a1], acc);                                                           \
      DISPATCH();                                                                      \
    }                                                                                  \
    left--;                                                                            \
    {                                                                                  \
      S2_##SM2(2) accStore(&D[a1], acc);                                               \
      ACC_##N *dp = &acc;                                                              \
      EXPR;                                                                            \
    }                                                                                  \
    accStore(&D[a1], acc);                                                             \
    pc += 2 + SW2;                                                                     \
    TAIL(accWord(acc), a1);                                                            \
  }
// After the handler's own instructions: the tail, given the last result and
// the data word it went to, or the next slot.
// The move on is written out here: a value handed to a shared tail goes
// through the stack (the run's registers are all taken), and the move's
// result is what the next instruction reads.  The jump back needs no value.
// A slot run by TOP always has a tail (TAIL_SET); a pair's may have none.
#define TAIL(V, A)        \
  do {                    \
    if (!s->tail)         \
      DISPATCH();         \
    TAIL_SET(V, A);       \
  } while (0)
#define TAIL_SET(V, A)                                                                     \
  do {                                                                                     \
    if (s->tail == &&TAIL_MOVE) {                                                          \
      uint32_t ma_ = (uint32_t)fp + (uint32_t)code[pc + 1];                                \
      if (__builtin_expect(code[pc] != s->last || !IN_DATA(ma_) ||                         \
                               (uint32_t)fp + (uint32_t)code[pc + 2] != (A), 0))           \
        DISPATCH();                                                                        \
      left--;                                                                              \
      D[ma_] = (V);                                                                        \
      pc += 3;                                                                             \
      DISPATCH();                                                                          \
    }                                                                                      \
    if (s->tail == &&TAIL_JMP)                                                             \
      goto TAIL_JMP;                                                                       \
    cv = (V);                                                                              \
    ca = (A);                                                                              \
    goto *s->tail;                                                                         \
  } while (0)
#define CPAIRS(N, EXPR)                                                                       \
  CPAIR(N, IMM, 1, IMM, 1, EXPR) CPAIR(N, IMM, 1, FRM, 1, EXPR) CPAIR(N, REG, 0, IMM, 1, EXPR) \
  CPAIR(N, REG, 0, FRM, 1, EXPR) CPAIR(N, FRM, 1, IMM, 1, EXPR) CPAIR(N, FRM, 1, FRM, 1, EXPR) \
  CPAIR(N, ABS, 1, IMM, 1, EXPR) CPAIR(N, ABS, 1, FRM, 1, EXPR) CPAIR(N, FRI, 1, IMM, 1, EXPR) \
  CPAIR(N, FRI, 1, FRM, 1, EXPR)
// Arithmetic on a frame word whose slot has a tail.
#define TOP(N, SM, SW, EXPR)                  \
  T##N##_##SM : {                             \
    CHECK();                                  \
    uint32_t a1 = (uint32_t)fp + (uint32_t)code[pc + 1]; \
    if (!IN_DATA(a1))                         \
      goto general;                           \
    ACC_##N acc;                              \
    accLoad(&acc, &D[a1]);                    \
    {                                         \
      S_##SM(2) ACC_##N *dp = &acc;           \
      EXPR;                                   \
    }                                         \
    accStore(&D[a1], acc);                    \
    pc += 2 + SW;                             \
    TAIL_SET(accWord(acc), a1);               \
  }
#define CARRIED(N, EXPR) CPAIRS(N, EXPR) TOP(N, IMM, 1, EXPR) TOP(N, FRM, 1, EXPR)
  ARITH(CARRIED)

  // The tails: one more instruction after the handler's, counted as its own
  // step, that takes the result just written (cv, at data word ca) without
  // reading it back.  Whatever does not match what the decoder saw (the word,
  // the operand naming the result, a jump target) is left to the
  // instruction's own slot, before it is counted.
#define TAIL_START()                             \
  if (__builtin_expect(code[pc] != s->last, 0))  \
    DISPATCH();
  // MOV [R14 + x] [R14 + t], the result copied on: written out in TAIL, the
  // label only names the kind.
  TAIL_MOVE : DISPATCH();
  // MOV [[R14 + t]] s: a store through the result.
  TAIL_STORE_IMM : {
    TAIL_START();
    if ((uint32_t)fp + (uint32_t)code[pc + 1] != ca || !IN_DATA(cv))
      DISPATCH();
    left--;
    D[cv] = code[pc + 2];
    pc += 3;
    DISPATCH();
  }
  TAIL_STORE_FRM : {
    TAIL_START();
    uint32_t sa = (uint32_t)fp + (uint32_t)code[pc + 2];
    if ((uint32_t)fp + (uint32_t)code[pc + 1] != ca || !IN_DATA(cv) || !IN_DATA(sa))
      DISPATCH();
    left--;
    D[cv] = D[sa];
    pc += 3;
    DISPATCH();
  }
  TAIL_STORE_FRI : {
    TAIL_START();
    uint32_t st = (uint32_t)fp + (uint32_t)code[pc + 2];
    if ((uint32_t)fp + (uint32_t)code[pc + 1] != ca || !IN_DATA(cv) || !IN_DATA(st) || !IN_DATA(D[st]))
      DISPATCH();
    left--;
    D[cv] = D[D[st]];
    pc += 3;
    DISPATCH();
  }
  // JMP t: a loop's step and its jump back.
  TAIL_JMP : {
    TAIL_START();
    int32_t t = code[pc + 1];
    if ((uint32_t)t >= (uint32_t)cw)
      DISPATCH();
    left--;
    pc = t;
    DISPATCH();
  }
  // JMP t, then at t the loop's test of the result just written (cv at ca)
  // and its JT or JF, each counted as its own step.  A comparison that is
  // not the one the decoder saw, or reads another word, runs from its slot.
#define LOOP(N, SM, EXPR)                                                                        \
  L##N##_##SM : {                                                                                \
    TAIL_START();                                                                                \
    int32_t t = code[pc + 1];                                                                    \
    if ((uint32_t)t >= (uint32_t)cw)                                                             \
      DISPATCH();                                                                                \
    left--;                                                                                      \
    pc = t;                                                                                      \
    if (__builtin_expect(cw - t < 5 || code[t] != s->next ||                                     \
                             (uint32_t)fp + (uint32_t)code[t + 1] != ca, 0))                     \
      DISPATCH();                                                                                \
    left--;                                                                                      \
    int32_t f_;                                                                                  \
    {                                                                                            \
      S_##SM(2) const int32_t *dp = &cv;                                                         \
      f_ = (EXPR);                                                                               \
    }                                                                                            \
    vm->flag = f_;                                                                               \
    pc = t + 3;                                                                                  \
    int32_t t2 = code[pc + 1];                                                                   \
    if (__builtin_expect(code[pc] != s->jump || (uint32_t)t2 >= (uint32_t)cw, 0))                \
      DISPATCH();                                                                                \
    left--;                                                                                      \
    pc = ((f_ ^ (s->jump >> 16)) & 1) ? pc + 2 : t2;                                             \
    DISPATCH();                                                                                  \
  }
#define LOOPS(N, EXPR) LOOP(N, IMM, EXPR) LOOP(N, FRM, EXPR)
  CMPS(LOOPS)
  // ISx [R14 + t] s on the result just written (cv at ca), or ISx [[R14 + t]] s
  // on the word it points at, and its JT or JF, each counted as its own step,
  // as the loop's test above without the jump back before it.
#define TEST(L, SM, EXPR, NOTHERE, AT)                                                           \
  L##_##SM : {                                                                                   \
    TAIL_START();                                                                                \
    if ((uint32_t)fp + (uint32_t)code[pc + 1] != ca || NOTHERE)                                  \
      DISPATCH();                                                                                \
    left--;                                                                                      \
    int32_t f_;                                                                                  \
    {                                                                                            \
      S_##SM(2) const int32_t *dp = AT;                                                          \
      f_ = (EXPR);                                                                               \
    }                                                                                            \
    vm->flag = f_;                                                                               \
    pc += 3;                                                                                     \
    int32_t t2 = code[pc + 1];                                                                   \
    if (__builtin_expect(code[pc] != s->jump || (uint32_t)t2 >= (uint32_t)cw, 0))                \
      DISPATCH();                                                                                \
    left--;                                                                                      \
    pc = ((f_ ^ (s->jump >> 16)) & 1) ? pc + 2 : t2;                                             \
    DISPATCH();                                                                                  \
  }
#define TESTS(N, EXPR)                                                                         \
  TEST(X##N, IMM, EXPR, 0, &cv) TEST(X##N, FRM, EXPR, 0, &cv) TEST(XI##N, IMM, EXPR, !IN_DATA(cv), &D[cv]) \
  TEST(XI##N, FRM, EXPR, !IN_DATA(cv), &D[cv])
  CMPS(TESTS)
  UN_HANDLERS(NEG, *dp = (int32_t)(0u - (uint32_t)*dp))
  UN_HANDLERS(NEGF, *dp = W(-F(*dp)))
  UN_HANDLERS(NOT, *dp = ~*dp)
  UN_HANDLERS(DEC, *dp = (int32_t)((uint32_t)*dp - 1u))
  UN_HANDLERS(INC, *dp = (int32_t)((uint32_t)*dp + 1u))
  UN_HANDLERS(NOTB, *dp = *dp == 1 ? 0 : 1)
  // POP: the word above R15 into the destination, decoded before R15 moves.
  UN_HANDLERS(POP, int32_t sp = R[VM_SP]; if (sp < 0 || sp >= dw - 1) goto general; R[VM_SP] = sp + 1;
              *dp = D[sp + 1])
  PUSH(IMM, 1) PUSH(REG, 0) PUSH(FRM, 1) PUSH(ABS, 1) PUSH(FRI, 1)
  // An argument's push and the CALL after it ("PUSH s; CALL t"), the CALL
  // counted as its own step and left to its own slot when its word differs
  // from what the decoder saw.
#define PUSH_CALL(SM, SW)                                                  \
  PC_##SM : {                                                              \
    PUSH_BODY(SM, SW)                                                      \
    if (__builtin_expect(code[pc] != s->next, 0))                          \
      DISPATCH();                                                          \
    left--;                                                                \
    goto CALL_RUN;                                                         \
  }
  PUSH_CALL(IMM, 1) PUSH_CALL(REG, 0) PUSH_CALL(FRM, 1) PUSH_CALL(ABS, 1) PUSH_CALL(FRI, 1)
#undef PUSH_CALL
  // A result's store and the drop of the arguments after it ("MOV [R14 + x]
  // s; ADD R15 n", after a call), the ADD counted as its own step.
#define STORE_DROP(SM, SW)                                                 \
  SD_##SM : {                                                              \
    CHECK();                                                               \
    {                                                                      \
      D_FRM(1) S_##SM(2) *dp = sv;                                         \
    }                                                                      \
    pc += 2 + SW;                                                          \
    if (__builtin_expect(code[pc] != s->next, 0))                          \
      DISPATCH();                                                          \
    left--;                                                                \
    R[VM_SP] = wrapAdd(R[VM_SP], code[pc + 1]);                            \
    pc += 2;                                                               \
    DISPATCH();                                                            \
  }
  STORE_DROP(IMM, 1) STORE_DROP(REG, 0) STORE_DROP(FRM, 1) STORE_DROP(ABS, 1) STORE_DROP(FRI, 1)
#undef STORE_DROP

  MOV_FLAG_IMM : {
    CHECK();
    vm->flag = code[pc + 1];
    pc += 2;
    DISPATCH();
  }
  FLAG : {
    CHECK();
    R[(s->word >> 8) & 15] = vm->flag != 0;
    fp = R[VM_FP];
    pc += 1;
    DISPATCH();
  }
  NOP : {
    CHECK();
    pc += 1;
    DISPATCH();
  }
  JMP : {
    CHECK();
    int32_t t = code[pc + 1];
    if ((uint32_t)t >= (uint32_t)cw)
      goto general;
    pc = t;
    DISPATCH();
  }
  JT : {
    CHECK();
    int32_t t = code[pc + 1];
    if ((uint32_t)t >= (uint32_t)cw)
      goto general;
    pc = vm->flag ? t : pc + 2;
    DISPATCH();
  }
  JF : {
    CHECK();
    int32_t t = code[pc + 1];
    if ((uint32_t)t >= (uint32_t)cw)
      goto general;
    pc = vm->flag ? pc + 2 : t;
    DISPATCH();
  }
  CALL : {
    CHECK();
  CALL_RUN:
    int32_t t = code[pc + 1];
    int32_t sp = R[VM_SP];
    if ((uint32_t)t >= (uint32_t)cw || sp < vm->stackLimit || sp < 0 || sp >= dw)
      goto general;
    D[sp] = pc + 2;
    R[VM_SP] = sp - 1;
    pc = t;
    DISPATCH();
  }
  RET : {
    CHECK();
  RET_RUN:
    int32_t sp = R[VM_SP];
    if (sp < 0 || sp >= dw - 1 || (uint32_t)D[sp + 1] >= (uint32_t)cw)
      goto general;
    R[VM_SP] = sp + 1;
    pc = D[sp + 1];
    DISPATCH();
  }
  // A function's end, "ADD R15 n; POP R14; RET": each counted as its own
  // step, the second and third left to their own slots when their words
  // differ from what the decoder saw.
  LEAVE : {
    CHECK();
    int32_t sp = (int32_t)((uint32_t)R[VM_SP] + (uint32_t)code[pc + 1]);
    R[VM_SP] = sp;
    pc += 2;
    if (__builtin_expect(code[pc] != s->next, 0))
      DISPATCH();
    left--;
    if (sp < 0 || sp >= dw - 1)
      goto general;
    R[VM_SP] = sp + 1;
    fp = R[VM_FP] = D[sp + 1];
    pc += 1;
    if (__builtin_expect(code[pc] != s->last, 0))
      DISPATCH();
    left--;
    goto RET_RUN;
  }
  // A function's start, "PUSH R14; MOV R14 R15; STACK n", counted alike.
  ENTER : {
    CHECK();
    int32_t sp = R[VM_SP];
    if (sp < vm->stackLimit || sp < 0 || sp >= dw)
      goto general;
    D[sp] = R[VM_FP];
    R[VM_SP] = sp - 1;
    pc += 1;
    if (__builtin_expect(code[pc] != s->next, 0))
      DISPATCH();
    left--;
    fp = R[VM_FP] = sp - 1;
    pc += 1;
    if (__builtin_expect(code[pc] != s->last, 0))
      DISPATCH();
    left--;
    goto STACK_RUN;
  }
  STACK : {
    // Lowers R15 by n and clears the n words (a frame's locals start 0).
    CHECK();
  STACK_RUN:
    int32_t n = code[pc + 1];
    int32_t sp = R[VM_SP];
    int64_t newSp = (int64_t)sp - n;
    // A large frame is cleared by the general step: the run itself calls
    // nothing between two dispatches but builtins.
    if (n <= 0 || n > 8 || sp >= dw || newSp > dw - 1 || newSp + 1 < vm->stackLimit || newSp < -1)
      goto general;
    int32_t *w = &D[newSp + 1];
    for (int32_t i = 0; i < n; i++)
      w[i] = 0;
    R[VM_SP] = (int32_t)newSp;
    pc += 2;
    DISPATCH();
  }

  // The count of a builtin's arguments and the call, "MOV R0 n; SYSCALL
  // f", the SYSCALL counted as its own step and left to its own slot when
  // its word differs from what the decoder saw.
  SYSN : {
    CHECK();
    R[0] = code[pc + 1];
    pc += 2;
    if (__builtin_expect(code[pc] != s->next, 0))
      DISPATCH();
    left--;
    goto SYSCALL_RUN;
  }
  SYSCALL : {
    // A builtin with the R0 words above R15, then the run's copies taken
    // again as after the general step (the builtin may have grown the code,
    // run a nested call or replaced the data memory).
    CHECK();
  SYSCALL_RUN:
    int32_t n = R[0];
    int64_t sp = R[VM_SP];
    vmSyscallFn fn = vmSyscallFunc(code[pc + 1]);
    if ((uint32_t)n > VM_SYSCALL_MAX_ARGS || !fn || (n > 0 && (sp + 1 < 0 || sp + n >= dw)))
      goto general;
    int32_t args[VM_SYSCALL_MAX_ARGS] = {0, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < n; i++)
      args[i] = D[sp + 1 + i];
    vm->pc = (int32_t)pc + 2;
    R[0] = fn((scriptContextDef *)vm, args);
    pc = vm->pc;
    RELOAD();
    DISPATCH_ANY();
  }

decode : {
  // pc < cw here: the slot past the end is general from the start.
  vmInstrDef w = code[pc];
  int op = w >> 16, dm = dstClass(w), sm = srcClass(w);
  int dWords = vmDstModeHasWord(w & 15), sWords = vmSrcModeHasWord((w >> 4) & 15);
  void *run = &&general, *tailRun = NULL;
  int32_t tailAt = -1;  // where an instruction a tail could run starts
  s->tail = NULL;
  if (op >= 0 && op <= VM_STACK) {
    int room = cw - pc;  // words from pc to the end of the code
    if (binRow[op] >= 0 && dm != M_NONE && sm != S_NONE && 1 + dWords + sWords <= room)
    {
      run = bin[(int)binRow[op]][dm][sm];
      int len = 1 + dWords + sWords, jop = len + 2 <= room ? code[pc + len] >> 16 : -1;
      if (op >= VM_ISG && op <= VM_ISNEF && (jop == VM_JT || jop == VM_JF)) {
        run = cmpJump[op - VM_ISG][dm][sm];
        s->next = code[pc + len];
      }
      if (op == VM_MOV && dm == M_FRM && len < room) {
        vmInstrDef w2 = code[pc + len];
        int op2 = w2 >> 16, sm2 = srcClass(w2);
        int len2 = 1 + vmDstModeHasWord(w2 & 15) + vmSrcModeHasWord((w2 >> 4) & 15);
        int carry = len + 1 < room && code[pc + len + 1] == code[pc + 1];
        // Arithmetic followed by a jump back is better left to its own
        // slot, which takes the jump (and the loop's test) as its tail.
        int jumpsOn = len + len2 + 2 <= room && code[pc + len + len2] >> 16 == VM_JMP;
        if (op2 >= 0 && op2 <= VM_STACK && pairRow[op2] >= 0 && dstClass(w2) == M_FRM &&
            (sm2 == S_IMM || sm2 == S_FRM) && len + len2 <= room && (carry || !jumpsOn)) {
          run = pairMov[(int)pairRow[op2]][sm][sm2 == S_FRM];
          s->next = w2;
          if (carry) {
            run = carryPair[(int)pairRow[op2]][sm][sm2 == S_FRM];
            tailAt = pc + len + len2;
          }
        }
        else if (w2 == vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, VM_SP) && len + 2 <= room) {
          run = storeDrop[sm];
          s->next = w2;
        }
      }
      else if (pairRow[op] >= 0 && dm == M_FRM && (sm == S_IMM || sm == S_FRM)) {
        tailAt = pc + len;
        tailRun = tailOp[(int)pairRow[op]][sm == S_FRM];
      }
      else if (op == VM_ADD && dm == M_REG && ((w >> 8) & 15) == VM_SP && sm == S_IMM && room >= 4) {
        vmInstrDef w2 = code[pc + 2];
        if (w2 >> 16 == VM_POP && (w2 & 15) == VM_DST_REG && ((w2 >> 8) & 15) == VM_FP && code[pc + 3] >> 16 == VM_RET) {
          run = &&LEAVE;
          s->next = w2;
          s->last = code[pc + 3];
        }
      }
      else if (op == VM_MOV && dm == M_REG && ((w >> 8) & 15) == 0 && sm == S_IMM && room >= 4 &&
               code[pc + 2] >> 16 == VM_SYSCALL) {
        run = &&SYSN;
        s->next = code[pc + 2];
      }
    }
    else if (op == VM_MOV && (w & 15) == VM_DST_FLAG && sm == S_IMM && room >= 2)
      run = &&MOV_FLAG_IMM;
    else if (dm != M_NONE && 1 + dWords <= room) {
      static const signed char unRow[VM_STACK + 1] = {
          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,  1,  -1, -1, -1, 2,  3,  4,  -1, -1, -1, -1, -1, -1,
          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 6,  -1, -1, -1, -1, 5,  -1, -1, -1, -1, -1};
      if (unRow[op] >= 0)
        run = unary[(int)unRow[op]][dm];
    }
    if (run == &&general) {
      switch (op) {
        case VM_PUSH:
          if ((w & 15) == VM_DST_REG && sm != S_NONE && 1 + sWords <= room) {
            run = push[sm];
            if (1 + sWords + 2 <= room && code[pc + 1 + sWords] >> 16 == VM_CALL) {
              run = pushCall[sm];
              s->next = code[pc + 1 + sWords];
            }
          }
          // Like push[sm], only a plain push is fused: any other destination
          // mode is the general path's error.
          if ((w & 15) == VM_DST_REG && sm == S_REG && ((w >> 12) & 15) == VM_FP && room >= 4 &&
              code[pc + 1] == vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, VM_FP, VM_SP) && code[pc + 2] >> 16 == VM_STACK) {
            run = &&ENTER;
            s->next = code[pc + 1];
            s->last = code[pc + 2];
          }
          break;
        case VM_FLAG: run = &&FLAG; break;
        case VM_NOP: run = &&NOP; break;
        case VM_RET: run = &&RET; break;
        case VM_JMP: run = room >= 2 ? &&JMP : run; break;
        case VM_JT: run = room >= 2 ? &&JT : run; break;
        case VM_JF: run = room >= 2 ? &&JF : run; break;
        case VM_CALL: run = room >= 2 ? &&CALL : run; break;
        case VM_STACK: run = room >= 2 ? &&STACK : run; break;
        case VM_SYSCALL: run = room >= 2 ? &&SYSCALL : run; break;
        default: break;
      }
    }
  }
  if (tailAt >= 0 && tailAt < cw) {
    // The instruction after a result kept in the handler: its move on, a
    // store through it, or the jump back of a loop.
    vmInstrDef w3 = code[tailAt];
    int op3 = w3 >> 16, room3 = cw - tailAt;
    int32_t t = code[pc + 1];  // the result's frame word
    void *tail = NULL;
    if (op3 == VM_JMP && room3 >= 2) {
      tail = &&TAIL_JMP;
      // The loop's test at the target, when it reads the result.
      int32_t lt = code[tailAt + 1];
      if (tailRun && (uint32_t)lt < (uint32_t)cw && cw - lt >= 5) {
        vmInstrDef wc = code[lt];
        int opc = wc >> 16, smc = srcClass(wc), jop = code[lt + 3] >> 16;
        if (opc >= VM_ISG && opc <= VM_ISNEF && dstClass(wc) == M_FRM && code[lt + 1] == t &&
            (smc == S_IMM || smc == S_FRM) && (jop == VM_JT || jop == VM_JF)) {
          tail = loopTail[opc - VM_ISG][smc == S_FRM];
          s->next = wc;
          s->jump = code[lt + 3];
        }
      }
    }
    else if (op3 >= VM_ISG && op3 <= VM_ISNEF && room3 >= 5 && (dstClass(w3) == M_FRM || dstClass(w3) == M_FRI) &&
             code[tailAt + 1] == t && (srcClass(w3) == S_IMM || srcClass(w3) == S_FRM) &&
             (code[tailAt + 3] >> 16 == VM_JT || code[tailAt + 3] >> 16 == VM_JF)) {
      tail = (dstClass(w3) == M_FRM ? testTail : testThrough)[op3 - VM_ISG][srcClass(w3) == S_FRM];
      s->jump = code[tailAt + 3];
    }
    else if (op3 == VM_MOV && room3 >= 3 && dstClass(w3) == M_FRM && srcClass(w3) == S_FRM && code[tailAt + 2] == t)
      tail = &&TAIL_MOVE;
    else if (op3 == VM_MOV && room3 >= 3 && dstClass(w3) == M_FRI && code[tailAt + 1] == t) {
      int sm3 = srcClass(w3);
      tail = sm3 == S_IMM ? &&TAIL_STORE_IMM : sm3 == S_FRM ? &&TAIL_STORE_FRM : sm3 == S_FRI ? &&TAIL_STORE_FRI : NULL;
    }
    if (tail) {
      s->tail = tail;
      s->last = w3;
      if (tailRun)
        run = tailRun;
    }
  }
  s->run = run;
  s->word = w;
  goto *run;
}

general:
  if (__builtin_expect((uint32_t)pc >= (uint32_t)cw, 0) && pc < vm->codeWords && codeExtent(vm) > cw) {
    // Code was written past the words with slots: slots for it too, and
    // this instruction dispatched again (its step is not spent yet).
    memFree(vm->fast);
    vm->fast = NULL;
    left++;
    RELOAD();
    DISPATCH_ANY();
  }
  // The general step for this one instruction, then the run's copies are
  // taken again (a builtin may have grown the code, moved pc, run a nested
  // call that rebuilt the slots, or replaced the data memory).
  vm->pc = pc;
  if (!stepGeneral(vm))
    return maxSteps - left;
  pc = vm->pc;
  RELOAD();
  DISPATCH_ANY();

lastSteps:
  // Fewer steps left than a handler may take: one instruction, generally.
  if (left == 0)
    goto spent;
  left--;
  goto general;

spent:
  vm->pc = pc;
  return maxSteps;

unslotted:
  // No memory for the slots: the general step for every instruction.
  vm->pc = pc;
  while (left > 0) {
    left--;
    if (!stepGeneral(vm))
      break;
  }
  return maxSteps - left;

#undef BIN_HANDLERS
#undef BIN_ROW
#undef UN_HANDLERS
#undef UN_ROW
#undef RELOAD
#undef DISPATCH
#undef FUSED_MAX
#undef DISPATCH_ANY
#undef CHECK
#undef IN_DATA
#undef D_REG
#undef D_RFP
#undef D_FRM
#undef D_ABS
#undef D_FRI
#undef S_IMM
#undef S_REG
#undef S_FRM
#undef S_ABS
#undef S_FRI
#undef AFTER_REG
#undef AFTER_RFP
#undef AFTER_FRM
#undef AFTER_ABS
#undef AFTER_FRI
#undef BIN
#undef UN
#undef PUSH
#undef PUSH_BODY
#undef PAIR
#undef PAIRS
#undef S2_IMM
#undef S2_FRM
#undef CPAIR
#undef CPAIRS
#undef TAIL
#undef TAIL_SET
#undef TOP
#undef CARRIED
#undef TAIL_START
#undef LOOP
#undef LOOPS
#undef TEST
#undef TESTS
#undef CMPS
#undef ARITH
#undef ACC_ADD
#undef ACC_ADDF
#undef ACC_SUB
#undef ACC_SUBF
#undef ACC_MULT
#undef ACC_MULTF
#undef ACC_DIV
#undef ACC_DIVF
#undef ACC_MOD
#undef ACC_AND
#undef ACC_OR
#undef ACC_XOR
#undef ACC_RSH
#undef ACC_LSH
}

}  // namespace

void vmRun(vmStateDef *vm) { runFast(vm, INT64_MAX); }

int64_t vmRunSteps(vmStateDef *vm, int64_t maxSteps) { return runFast(vm, maxSteps); }

void vmRunToBreakpoint(vmStateDef *vm)
{
  while (stepOne(vm)) {
    for (int i = 0; i < vm->breakpointCount; i++)
      if (vm->breakpoints[i] == vm->pc)
        return;
  }
}

void vmBreakpointAdd(vmStateDef *vm, int codeIndex)
{
  int32_t *grown = (int32_t *)memAlloc((int64_t)(vm->breakpointCount + 1) * sizeof(int32_t));
  if (!grown)
    return;
  if (vm->breakpointCount)
    memcpy(grown, vm->breakpoints, (size_t)vm->breakpointCount * sizeof(int32_t));
  if (vm->breakpoints)
    memFree(vm->breakpoints);
  grown[vm->breakpointCount++] = codeIndex;
  vm->breakpoints = grown;
}

int vmBreakpointRemove(vmStateDef *vm, int codeIndex)
{
  for (int i = 0; i < vm->breakpointCount; i++) {
    if (vm->breakpoints[i] != codeIndex)
      continue;
    memmove(&vm->breakpoints[i], &vm->breakpoints[i + 1],
            (size_t)(vm->breakpointCount - i - 1) * sizeof(int32_t));
    vm->breakpointCount--;
    return 1;
  }
  return 0;
}

int vmDecodeOperands(vmStateDef *vm, vmInstrDef word, int32_t **dst, const int32_t **src)
{
  return decodeBoth(vm, word, dst, src);
}

int vmDecodeDst(vmStateDef *vm, vmInstrDef word, int32_t **dst) { return decodeOne(vm, word, dst); }

int32_t vmSyscallIndex(vmSyscallFn fn)
{
  if (!fn)
    return 0;
  for (int i = 1; i < syscallCount; i++)
    if (syscalls[i] == fn)
      return i;
  if (syscallCount >= SYSCALL_MAX)
    return 0;
  syscalls[syscallCount] = fn;
  return syscallCount++;
}

vmSyscallFn vmSyscallFunc(int32_t index)
{
  return index > 0 && index < syscallCount ? syscalls[index] : NULL;
}

void vmSyscallReset()
{
  memset(syscalls, 0, sizeof syscalls);
  syscallCount = 1;
}
