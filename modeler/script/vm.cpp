// The register machine: state, decoding, the step, runs and breakpoints.
//
// One step reads the instruction word at pc, dispatches on the opcode through
// a switch (a jump table) and decodes the operands through switches on the
// modes, from scratch every time; nothing is pre-decoded and nothing is
// allocated on the step path (NEW aside).  vmStep and the run loops share
// one inlined step, so a run gives exactly the results of stepping.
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

// The host's run.  The instructions the generated code spends its time in
// (moves, arithmetic, compares and jumps between registers, immediates and
// frame words R + d)
// are done here with pc in a local and without the general decoders, each
// handler dispatching the next instruction itself (threaded: every handler's
// own indirect jump learns what follows it).  Everything else, and every
// instruction that could fail or read past the code area, goes through
// stepOne.  The results are those of stepping, word for word.
void vmRun(vmStateDef *vm)
{
  // ORDER VMOP: one entry per opcode 0..51.
  static void *const fast[52] = {
      &&slow, &&op_MOV, &&slow, &&op_ADD,
      &&op_ADDF, &&op_SUB, &&op_SUBF, &&op_MULT,
      &&op_MULTF, &&slow, &&slow, &&slow,
      &&slow, &&slow, &&op_AND, &&op_OR,
      &&op_XOR, &&slow, &&op_DEC, &&op_INC,
      &&slow, &&slow, &&op_ISG, &&op_ISGF,
      &&op_ISGE, &&op_ISGEF, &&op_ISE, &&op_ISEF,
      &&op_ISLE, &&op_ISLEF, &&op_ISL, &&op_ISLF,
      &&op_ISNE, &&op_ISNEF, &&op_JMP, &&op_JT,
      &&op_JF, &&slow, &&slow, &&op_NOP,
      &&slow, &&slow, &&slow, &&slow,
      &&slow, &&slow, &&slow, &&slow,
      &&slow, &&slow, &&slow, &&slow,
  };
  int32_t *code = vm->code;
  int32_t *R = vm->reg;
  int32_t pc = vm->pc;
  uint32_t fastEnd = vm->codeWords >= 2 ? (uint32_t)vm->codeWords - 2 : 0;  // 3 words at pc in the code
  vmInstrDef w;

#define DISPATCH()                                                  \
  do {                                                              \
    if (__builtin_expect((uint32_t)pc >= fastEnd, 0))               \
      goto slow;                                                    \
    w = code[pc];                                                   \
    if (__builtin_expect((uint32_t)w > (51u << 16 | 0xffffu), 0))   \
      goto slow;                                                    \
    goto *fast[w >> 16];                                            \
  } while (0)

#define FAST_BINARY(expr)                                   \
  do {                                                      \
    int32_t *d;                                             \
    int32_t sv, npc = pc + 1, at;                           \
    switch (w & 15) {                                       \
      case VM_DST_REG:                                      \
        d = &R[(w >> 8) & 15];                              \
        break;                                              \
      case VM_DST_IDX:                                      \
        at = wrapAdd(R[(w >> 8) & 15], code[npc++]);        \
        if ((uint32_t)at >= (uint32_t)vm->dataWords)        \
          goto slow;                                        \
        d = &vm->data[at];                                  \
        break;                                              \
      default:                                              \
        goto slow;                                          \
    }                                                       \
    switch ((w >> 4) & 15) {                                \
      case VM_SRC_IMM:                                      \
        sv = code[npc++];                                   \
        break;                                              \
      case VM_SRC_REG:                                      \
        sv = R[(w >> 12) & 15];                             \
        break;                                              \
      case VM_SRC_IDX:                                      \
        at = wrapAdd(R[(w >> 12) & 15], code[npc++]);       \
        if ((uint32_t)at >= (uint32_t)vm->dataWords)        \
          goto slow;                                        \
        sv = vm->data[at];                                  \
        break;                                              \
      default:                                              \
        goto slow;                                          \
    }                                                       \
    expr;                                                   \
    pc = npc;                                               \
    DISPATCH();                                             \
  } while (0)

  DISPATCH();
  op_MOV:
    FAST_BINARY(*d = sv);
  op_ADD:
    FAST_BINARY(*d = wrapAdd(*d, sv));
  op_SUB:
    FAST_BINARY(*d = (int32_t)((uint32_t)*d - (uint32_t)sv));
  op_MULT:
    FAST_BINARY(*d = (int32_t)((uint32_t)*d * (uint32_t)sv));
  op_ADDF:
    FAST_BINARY(*d = W(fAdd(F(*d), F(sv))));
  op_SUBF:
    FAST_BINARY(*d = W(F(*d) - F(sv)));
  op_MULTF:
    FAST_BINARY(*d = W(fMul(F(*d), F(sv))));
  op_AND:
    FAST_BINARY(*d &= sv);
  op_OR:
    FAST_BINARY(*d |= sv);
  op_XOR:
    FAST_BINARY(*d ^= sv);
  op_ISG:
    FAST_BINARY(vm->flag = *d > sv);
  op_ISGE:
    FAST_BINARY(vm->flag = *d >= sv);
  op_ISE:
    FAST_BINARY(vm->flag = *d == sv);
  op_ISLE:
    FAST_BINARY(vm->flag = *d <= sv);
  op_ISL:
    FAST_BINARY(vm->flag = *d < sv);
  op_ISNE:
    FAST_BINARY(vm->flag = *d != sv);
  op_ISGF:
    FAST_BINARY(vm->flag = F(*d) > F(sv));
  op_ISGEF:
    FAST_BINARY(vm->flag = F(*d) >= F(sv));
  op_ISEF:
    FAST_BINARY(vm->flag = F(*d) == F(sv));
  op_ISLEF:
    FAST_BINARY(vm->flag = F(*d) <= F(sv));
  op_ISLF:
    FAST_BINARY(vm->flag = F(*d) < F(sv));
  op_ISNEF:
    FAST_BINARY(vm->flag = F(*d) != F(sv));
  op_INC:
    if ((w & 15) != VM_DST_REG)
      goto slow;
    R[(w >> 8) & 15] = (int32_t)((uint32_t)R[(w >> 8) & 15] + 1u);
    pc += 1;
    DISPATCH();
  op_DEC:
    if ((w & 15) != VM_DST_REG)
      goto slow;
    R[(w >> 8) & 15] = (int32_t)((uint32_t)R[(w >> 8) & 15] - 1u);
    pc += 1;
    DISPATCH();
  op_JMP:
    if ((uint32_t)code[pc + 1] >= (uint32_t)vm->codeWords)
      goto slow;
    pc = code[pc + 1];
    DISPATCH();
  op_JT:
    if ((uint32_t)code[pc + 1] >= (uint32_t)vm->codeWords)
      goto slow;
    pc = vm->flag ? code[pc + 1] : pc + 2;
    DISPATCH();
  op_JF:
    if ((uint32_t)code[pc + 1] >= (uint32_t)vm->codeWords)
      goto slow;
    pc = vm->flag ? pc + 2 : code[pc + 1];
    DISPATCH();
  op_NOP:
    pc += 1;
    DISPATCH();
  slow:
    // The general step, then the local state is reloaded (a builtin may have
    // grown the code area or moved pc).
    vm->pc = pc;
    if (!stepOne(vm))
      return;
    code = vm->code;
    pc = vm->pc;
    fastEnd = vm->codeWords >= 2 ? (uint32_t)vm->codeWords - 2 : 0;
    DISPATCH();
#undef DISPATCH
#undef FAST_BINARY
}

int64_t vmRunSteps(vmStateDef *vm, int64_t maxSteps)
{
  int64_t n = 0;
  while (n < maxSteps) {
    n++;
    if (!stepOne(vm))
      break;
  }
  return n;
}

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
