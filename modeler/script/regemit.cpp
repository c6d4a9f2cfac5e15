// Register code emitter.
#include "regemit.h"

#include <string.h>

#include <vector>

#include "absgen.h"
#include "vmlist.h"
#include "zvmem.h"
#include "zvssym.h"

namespace {

// Turns the list of abstract instructions into code words of the VM and fills the context's tables
// along the way. regCodeEmit drives it: globals and stack frames get their addresses first,
// because operands are built from them, then one walk over the list translates the instructions
// and notes the code index of each. Jump and call operands are written as 0 and kept as fixups,
// since a target may lie further on; they are patched after the walk. emitDef carries the write
// position, the pending fixups, the current function and the table capacities between the helpers.
struct fixupDef {
  int at;                // code index of the word to patch
  absInstrDef *target;
};

struct emitDef {
  scriptContextDef *ctx;
  vmStateDef *vm;
  int index;                       // next code word
  std::vector<fixupDef> fixups;
  int64_t lineCap;
  FILE *trace;
  scriptFuncDef *func;             // function being emitted
  int area;                        // words the code area has by its steps of 256
  int64_t funcCap;                 // entries ctx->funcs has room for
};

// The code area grows in steps of 256 words as the code needs them, and ends
// that size.  Underneath it doubles, so a long program is not copied once per
// step; the finished area is cut back to the stepped size.
int reserve(emitDef *e)
{
  vmStateDef *vm = e->vm;
  int want = e->area + 256;
  // Starting from 256 words, the first call allocates 512, the second allocates 1024 but sets the
  // area to 768, and the third reaches 1024 without allocating. If the doubled size is refused,
  // the exact size is tried before giving up.
  if (want > vm->codeWords && !vmCodeGrow(vm, want > vm->codeWords * 2 ? want : vm->codeWords * 2) &&
      !vmCodeGrow(vm, want))
    return 0;
  e->area = want;
  return 1;
}

// An operand: its mode fields, register and operand word.
struct operandDef {
  int mode;
  int reg;
  int32_t word;
  int hasWord;
};

// When the area cannot grow the word is dropped and index stays put, so nothing is written past
// the allocation.
void put(emitDef *e, int32_t w)
{
  if (e->index >= e->area && !reserve(e))
    return;
  e->vm->code[e->index++] = w;
}

// Rounds a byte size up to whole words, with one word as the minimum: 5 bytes take 2 words, while
// an empty or missing type takes 1.
int words(scriptTypeDef *t)
{
  int w = t ? (t->size + 3) / 4 : 1;
  return w > 0 ? w : 1;
}

int isRegister(const scriptVarDef *v) { return v->reg >= 0; }

// Operand rules: register, absolute (globals), indexed on R14, indirect
// indexed for a variable that holds the address of its value.
operandDef dst(const scriptVarDef *v)
{
  if (isRegister(v))
    return {VM_DST_REG, v->reg, 0, 0};
  if (v->kind == VAR_GLOBAL)
    return {VM_DST_ABS, 0, v->address, 1};
  return {v->byRef ? VM_DST_IIDX : VM_DST_IDX, VM_FP, v->address, 1};
}

// Must choose modes the same way as dst, or a variable would be written in one place and read from
// another.
operandDef src(const scriptVarDef *v)
{
  if (isRegister(v))
    return {VM_SRC_REG, v->reg, 0, 0};
  if (v->kind == VAR_GLOBAL)
    return {VM_SRC_ABS, 0, v->address, 1};
  return {v->byRef ? VM_SRC_IIDX : VM_SRC_IDX, VM_FP, v->address, 1};
}

// The slot itself, never through the address it holds.
operandDef slotDst(const scriptVarDef *v)
{
  // Needed to store a new address in a byRef variable; the plain dst would write to the place the
  // old address points at.
  operandDef o = dst(v);
  if (o.mode == VM_DST_IIDX)
    o.mode = VM_DST_IDX;
  return o;
}

operandDef slotSrc(const scriptVarDef *v)
{
  // Fetches the address a byRef variable holds, where src would fetch the value behind it.
  operandDef o = src(v);
  if (o.mode == VM_SRC_IIDX)
    o.mode = VM_SRC_IDX;
  return o;
}

int32_t constWord(const absInstrDef *in)
{
  switch (in->constKind) {
    case ABS_CONST_BOOL: return in->boolValue ? 1 : 0;
    case ABS_CONST_CHAR: return in->charValue;
    case ABS_CONST_FLOAT: return vmWordFromFloat(in->floatValue);
    default: return in->intValue;
  }
}

operandDef imm(int32_t v) { return {VM_SRC_IMM, 0, v, 1}; }
operandDef reg(int r, int isDst) { return {isDst ? (int)VM_DST_REG : (int)VM_SRC_REG, r, 0, 0}; }

// Fixes the word order of an instruction: the opcode word, then the destination's operand word,
// then the source's, the last two only when the mode needs them.
void emit2(emitDef *e, int op, operandDef d, operandDef s)
{
  put(e, vmInstr(op, d.mode, s.mode, d.reg, s.reg));
  if (d.hasWord)
    put(e, d.word);
  if (s.hasWord)
    put(e, s.word);
}

void emit1(emitDef *e, int op, operandDef d) { emit2(e, op, d, operandDef{0, 0, 0, 0}); }

// The source of an instruction: src1 or its constant.
int sourceOf(const absInstrDef *in, const scriptVarDef *v, operandDef *o)
{
  // A variable wins over a constant. With neither, the operand is left unset, so callers must test
  // the result before using it.
  if (v) {
    *o = src(v);
    return 1;
  }
  if (in->constKind) {
    *o = imm(constWord(in));
    return 1;
  }
  return 0;
}

void traceInstr(emitDef *e, const absInstrDef *in, const char *tag)
{
  if (!e->trace)
    return;
  fprintf(e->trace, " %s : (%s) %s ", e->func ? e->func->name : "", tag, absOpNames[in->op]);
  const scriptVarDef *vs[3] = {in->res, in->src1, in->src2};
  const char *names[3] = {"res", "v1", "v2"};
  for (int i = 0; i < 3; i++)
    if (vs[i])
      fprintf(e->trace, vs[i]->byRef ? "%s:*%s(%x) " : "%s:%s(%x) ", names[i], vs[i]->name, vs[i]->reg);
  switch (in->constKind) {
    case ABS_CONST_BOOL: fputs(in->boolValue ? "#TRUE" : "#FALSE", e->trace); break;
    case ABS_CONST_CHAR: fprintf(e->trace, "#%c", in->charValue); break;
    case ABS_CONST_INT: fprintf(e->trace, "#%d", in->intValue); break;
    case ABS_CONST_FLOAT: fprintf(e->trace, "#%g", (double)in->floatValue); break;
    default: break;
  }
  fputc('\n', e->trace);
}

void traceMissing(emitDef *e, const char *text)
{
  if (e->trace)
    fputs(text, e->trace);
}

// A result written to R0, where calls leave theirs.
int isResultRegister(const scriptVarDef *v) { return v->reg == 0; }

int isFloat(scriptTypeDef *t) { return t && t->kind == TYPE_FLOAT; }

// Like the other emitters here, writes no code for an instruction that lacks an operand and only
// leaves a note in the trace.
void emitMov(emitDef *e, absInstrDef *in)
{
  traceInstr(e, in, "mov");
  operandDef s;
  if (!in->res)
    return traceMissing(e, "#### MOVE INSTR with NULL result\n");
  if (!sourceOf(in, in->src1, &s))
    return traceMissing(e, "#### MOVE INSTR with NULL var1 and no const\n");
  emit2(e, VM_MOV, dst(in->res), s);
}

void emitTernary(emitDef *e, absInstrDef *in, int op)
{
  traceInstr(e, in, "tri");
  if (!in->res)
    return traceMissing(e, "#### ternary INSTR with NULL result\n");
  if (!in->src1)
    return traceMissing(e, "#### ternary INSTR with NULL var1\n");
  operandDef s;
  if (!sourceOf(in, in->src2, &s))
    return traceMissing(e, "#### Ternary INSTR with NULL var2 and no const\n");
  // The machine has two-operand arithmetic, so a = b - c becomes MOV a,b and SUB a,c. For a = a -
  // c the move would copy a variable onto itself and is left out.
  if (in->res != in->src1)
    emit2(e, VM_MOV, dst(in->res), src(in->src1));
  emit2(e, op, dst(in->res), s);
}

// The flag as a destination.
const operandDef flagDst = {VM_DST_FLAG, 0, 0, 0};

// The left side of the comparison sits in res and goes in the destination operand; the right side
// is src1 or the constant.
void emitCompare(emitDef *e, absInstrDef *in, int op)
{
  traceInstr(e, in, "bin");
  operandDef s;
  if (!in->res && !in->src1 && in->constKind && in->op == ABS_IS_E) {
    // A constant standing alone as a condition ("while (true)"): the test is
    // whether it holds, known now.  The flag must still be set here, or the
    // jump after it would test whatever an earlier instruction left.
    emit2(e, VM_MOV, flagDst, imm(constWord(in) != 0));
    return;
  }
  if (!in->res)
    return traceMissing(e, "#### binary INSTR with NULL result\n");
  if (!sourceOf(in, in->src1, &s))
    return traceMissing(e, "#### MOVE INSTR with NULL var1 and no const\n");
  emit2(e, op, dst(in->res), s);
}

void emitNeg(emitDef *e, absInstrDef *in, int op)
{
  traceInstr(e, in, "neg");
  if (!in->res)
    return traceMissing(e, "#### NEG INSTR with NULL result\n");
  operandDef s;
  if (!sourceOf(in, in->src1, &s))
    return traceMissing(e, "#### NEG INSTR with NULL var1\n");
  // The operation works in place, so the operand is copied to res first. A constant operand takes
  // this path too: negating 5 gives MOV res,#5 and NEG res.
  if (in->res != in->src1)
    emit2(e, VM_MOV, dst(in->res), s);
  emit1(e, op, dst(in->res));
}

void emitUnary(emitDef *e, absInstrDef *in)
{
  traceInstr(e, in, "una");
  if (!in->res)
    return traceMissing(e, "#### unary INSTR with NULL result\n");
  // The integer INC and DEC would step the bit pattern of a float, so a float adds or subtracts
  // 1.0 instead.
  if (isFloat(in->resType)) {
    emit2(e, in->op == ABS_INC ? VM_ADDF : VM_SUBF, dst(in->res), imm(vmWordFromFloat(1.0f)));
    return;
  }
  emit1(e, in->op == ABS_INC ? VM_INC : VM_DEC, dst(in->res));
}

// The value to push is in res, not src1, with the instruction's constant as the fallback.
void emitPush(emitDef *e, absInstrDef *in)
{
  traceInstr(e, in, "pus");
  operandDef s;
  if (!sourceOf(in, in->res, &s))
    return traceMissing(e, "#### PUSH INSTR with NULL result and no const\n");
  emit2(e, VM_PUSH, operandDef{0, 0, 0, 0}, s);
}

// Computes the address of src1 plus a constant and an optional index in src2, and stores it in the
// slot of res itself. A frame variable at offset -2 with constant 3 gives MOV d,R14 and ADD d,#1;
// a global at 10 with constant 4 gives the single MOV d,#14.
void emitSetAdr(emitDef *e, absInstrDef *in)
{
  traceInstr(e, in, "set");
  if (!in->res)
    return traceMissing(e, "#### SET INSTR with NULL result\n");
  if (!in->src1)
    return traceMissing(e, "#### SET INSTR with NULL var1\n");
  operandDef d = slotDst(in->res);
  const scriptVarDef *b = in->src1;
  int32_t k = in->constKind ? constWord(in) : 0;
  // A base in a register has no address of its own, so the register's content is taken as the
  // address.
  if (isRegister(b)) {
    emit2(e, VM_MOV, d, reg(b->reg, 0));
    if (k)
      emit2(e, VM_ADD, d, imm(k));
  } else if (b->kind == VAR_GLOBAL) {
    emit2(e, VM_MOV, d, imm(b->address + k));
  } else {
    emit2(e, VM_MOV, d, reg(VM_FP, 0));
    if (k + b->address)
      emit2(e, VM_ADD, d, imm(k + b->address));
  }
  if (in->src2)
    emit2(e, VM_ADD, d, src(in->src2));
}

// Differs from emitSetAdr in the base: for a variable that is not a global, the content of its
// slot is the address to start from, not the place of the slot in the frame.
void emitMovAdr(emitDef *e, absInstrDef *in)
{
  traceInstr(e, in, "set");
  if (!in->res)
    return traceMissing(e, "#### MOV_ADR INSTR with NULL result\n");
  if (!in->src1)
    return traceMissing(e, "#### MOV_ADR INSTR with NULL var1\n");
  operandDef d = slotDst(in->res);
  const scriptVarDef *b = in->src1;
  int32_t k = in->constKind ? constWord(in) : 0;
  if (b->kind == VAR_GLOBAL) {
    emit2(e, VM_MOV, d, imm(b->address + k));
  } else {
    emit2(e, VM_MOV, d, slotSrc(b));
    if (k)
      emit2(e, VM_ADD, d, imm(k));
  }
  if (in->src2)
    emit2(e, VM_ADD, d, src(in->src2));
}

void emitPushAdr(emitDef *e, absInstrDef *in)
{
  traceInstr(e, in, "pus");
  const scriptVarDef *v = in->res;
  if (!v)
    return traceMissing(e, "#### PUSH_ADR INSTR with NULL result\n");
  int32_t k = in->constKind ? constWord(in) : 0;
  operandDef none = {0, 0, 0, 0};
  if (v->byRef) {
    // it holds an address already: pass that one on
    emit2(e, VM_PUSH, none, slotSrc(v));
  } else if (isRegister(v)) {
    emit2(e, VM_PUSH, none, reg(v->reg, 0));
  } else if (v->kind == VAR_GLOBAL) {
    emit2(e, VM_PUSH, none, imm(v->address + k));
  } else if (v->address + k == 0) {
    emit2(e, VM_PUSH, none, reg(VM_FP, 0));
  } else {
    // PUSH has no form for a frame address plus an offset, so the sum is built in R0. Whatever R0
    // held is lost, so a call result must have been moved out before this point.
    emit2(e, VM_MOV, reg(0, 1), reg(VM_FP, 0));
    emit2(e, VM_ADD, reg(0, 1), imm(v->address + k));
    emit2(e, VM_PUSH, none, reg(0, 0));
  }
}

void jump(emitDef *e, int op, absInstrDef *target)
{
  // The opcode goes out first so that the fixup records the index of the operand word after it.
  put(e, vmInstr(op));
  e->fixups.push_back({e->index, target});
  put(e, 0);
}

// Appends a line entry that starts at the current code index. If the table cannot grow, the entry
// is skipped and code emission goes on.
void addLine(emitDef *e, int line, int func)
{
  scriptContextDef *ctx = e->ctx;
  void *a = ctx->lines;
  if (!memGrow(&a, &e->lineCap, ctx->lineCount + 1, sizeof(scriptLineDef), 1024))
    return;
  ctx->lines = (scriptLineDef *)a;
  ctx->lines[ctx->lineCount++] = {line, e->index, func};
}

void varEntry(scriptVarEntryDef *out, const scriptVarDef *v)
{
  // The table owns its copy of the name, which is freed with the context. The type is only pointed
  // to and must live as long as the entry.
  out->name = memStrdup(v->name);
  out->offset = v->address;
  out->reg = v->reg;
  out->byRef = v->byRef;
  out->type = v->type;
}

void funcEntry(emitDef *e, scriptFuncDef *f)
{
  scriptContextDef *ctx = e->ctx;
  // doubling: a script of n functions is tabled in time linear in n
  void *a = ctx->funcs;
  if (!memGrow(&a, &e->funcCap, ctx->funcCount + 1, sizeof(scriptFuncEntryDef), 16))
    return;
  ctx->funcs = (scriptFuncEntryDef *)a;
  scriptFuncEntryDef *fe = &ctx->funcs[ctx->funcCount++];
  fe->name = memStrdup(f->name);
  // Taken before the prologue is written, so a call to this index runs the prologue too.
  fe->entry = e->index;
  fe->returnType = f->returnType;
  fe->paramCount = f->paramCount;
  if (f->paramCount) {
    fe->params = (scriptVarEntryDef *)memCalloc(f->paramCount, sizeof(scriptVarEntryDef));
    for (int i = 0; fe->params && i < f->paramCount; i++)
      varEntry(&fe->params[i], f->params[i]);
  }
  fe->varCount = f->varCount;
  if (f->varCount) {
    fe->vars = (scriptVarEntryDef *)memCalloc(f->varCount, sizeof(scriptVarEntryDef));
    for (int i = 0; fe->vars && i < f->varCount; i++)
      varEntry(&fe->vars[i], f->vars[i]);
  }
  f->entry = e->index;
}

int paramWordsOf(scriptFuncDef *f) { return f ? f->paramWords : 0; }

// A label right before its function's RET (other labels apart).
int returnsAt(const absInstrDef *label)
{
  const absInstrDef *in = label;
  // Passes over instructions that produce no code. Stopping at a function start keeps the search
  // from finding the RET of the next function.
  while (in && !in->funcStart && (in->op == ABS_JUMPTARGET || in->op == ABS_ID_ACCESS))
    in = in->next;
  return in && in->op == ABS_RET;
}

// The function's end: locals and the frame dropped, RET.  Also written in
// place of a jump to it, which saves the jump.
void emitReturn(emitDef *e)
{
  // The stack grows downwards, so adding to R15 releases the locals. That must come before the
  // POP, which expects the saved R14 on top.
  if (e->func && e->func->localWords)
    emit2(e, VM_ADD, reg(VM_SP, 1), imm(e->func->localWords));
  emit1(e, VM_POP, reg(VM_FP, 1));
  put(e, vmInstr(VM_RET));
}

void translate(emitDef *e, absInstrDef *in)
{
  operandDef none = {0, 0, 0, 0};
  switch (in->op) {
    case ABS_NOP: put(e, vmInstr(VM_NOP)); break;
    case ABS_MOV: emitMov(e, in); break;
    case ABS_ADD:
    case ABS_SUB:
    case ABS_DIV:
    case ABS_MULT: {
      // Without a type there is no way to choose between the integer and float opcode, so nothing
      // is emitted.
      if (!in->src1Type)
        break;
      int fl = isFloat(in->src1Type);
      int op = in->op == ABS_ADD ? (fl ? VM_ADDF : VM_ADD)
               : in->op == ABS_SUB ? (fl ? VM_SUBF : VM_SUB)
               : in->op == ABS_DIV ? (fl ? VM_DIVF : VM_DIV)
                                   : (fl ? VM_MULTF : VM_MULT);
      emitTernary(e, in, op);
      break;
    }
    case ABS_MOD: emitTernary(e, in, VM_MOD); break;
    case ABS_AND: emitTernary(e, in, VM_AND); break;
    case ABS_OR: emitTernary(e, in, VM_OR); break;
    case ABS_XOR: emitTernary(e, in, VM_XOR); break;
    case ABS_RSHIFT: emitTernary(e, in, VM_RSHIFT); break;
    case ABS_LSHIFT: emitTernary(e, in, VM_LSHIFT); break;
    case ABS_NEG:
      if (in->resType)
        emitNeg(e, in, isFloat(in->resType) ? VM_NEGF : VM_NEG);
      break;
    case ABS_NOT: emitNeg(e, in, in->resType && in->resType->kind == TYPE_BOOL ? VM_NOTB : VM_NOT); break;
    case ABS_INC:
    case ABS_DEC: emitUnary(e, in); break;
    case ABS_IS_G:
    case ABS_IS_GE:
    case ABS_IS_E:
    case ABS_IS_LE:
    case ABS_IS_L:
    case ABS_IS_NE: {
      if (!in->resType)
        break;
      static const int ops[] = {VM_ISG, VM_ISGE, VM_ISE, VM_ISLE, VM_ISL, VM_ISNE};
      // Relies on the order of two enums: the abstract comparisons must be consecutive in the
      // order of this table, and each float opcode must directly follow its integer one. ABS_IS_LE
      // is entry 3, VM_ISLE, and a float operand adds 1 to it.
      int op = ops[in->op - ABS_IS_G] + (isFloat(in->resType) ? 1 : 0);
      emitCompare(e, in, op);
      break;
    }
    case ABS_JMP:
      // Only an unconditional jump can be replaced by the return sequence; ABS_JT and ABS_JF still
      // need a place to jump to.
      if (in->target && returnsAt(in->target))
        emitReturn(e);
      else
        jump(e, VM_JMP, in->target);
      break;
    case ABS_JT: jump(e, VM_JT, in->target); break;
    case ABS_JF: jump(e, VM_JF, in->target); break;
    case ABS_CALL: {
      jump(e, VM_CALL, in->target);
      // The result is taken from R0 right away, because later code may use R0 as scratch.
      if (in->res && !isResultRegister(in->res))
        emit2(e, VM_MOV, dst(in->res), reg(0, 0));
      scriptFuncDef *callee = in->target ? in->target->func : NULL;
      // The callee's RET leaves the arguments on the stack, so the caller drops them, counted in
      // words: a parameter passed by value may take several.
      if (paramWordsOf(callee))
        emit2(e, VM_ADD, reg(VM_SP, 1), imm(paramWordsOf(callee)));
      break;
    }
    case ABS_SYS_CALL: {
      scriptFuncDef *b = in->target ? in->target->func : NULL;
      int n = b ? b->paramCount : 0;
      // The host call finds its argument count in R0, so this move has to come directly before it.
      emit2(e, VM_MOV, reg(0, 1), imm(n));
      put(e, vmInstr(VM_SYSCALL));
      // Written at once and not through a fixup, so the builtin's codeIndex must be set before
      // emission starts.
      put(e, in->target ? in->target->codeIndex : 0);
      if (in->res && !isResultRegister(in->res))
        emit2(e, VM_MOV, dst(in->res), reg(0, 0));
      // Here one word is dropped per parameter, whatever its type, unlike the word count used for
      // script functions.
      if (n)
        emit2(e, VM_ADD, reg(VM_SP, 1), imm(n));
      break;
    }
    case ABS_RET: emitReturn(e); break;
    case ABS_HALT: put(e, vmInstr(VM_HALT)); break;
    case ABS_END: put(e, vmInstr(VM_END)); break;
    case ABS_PUSH: emitPush(e, in); break;
    case ABS_POP:
      if (in->res)
        emit1(e, VM_POP, dst(in->res));
      break;
    case ABS_SET_ADR: emitSetAdr(e, in); break;
    case ABS_MOV_ADR: emitMovAdr(e, in); break;
    case ABS_PUSH_ADR: emitPushAdr(e, in); break;
    case ABS_PUSH_FUNC_ADR:
      // The pushed constant is the function's code index, patched after the walk like a jump
      // operand.
      put(e, vmInstr(VM_PUSH, 0, VM_SRC_IMM));
      e->fixups.push_back({e->index, in->target});
      put(e, 0);
      break;
    default: (void)none; break;  // ID_ACCESS, NEW, FREE, JUMPTARGET: nothing
  }
}

}  // namespace

int regGlobalsLayout(scriptContextDef *ctx)
{
  FILE *t = compileTrace();
  int n = globalVarCount();
  int at = 0;
  if (n) {
    ctx->globals = (scriptVarEntryDef *)memCalloc(n, sizeof(scriptVarEntryDef));
    if (!ctx->globals)
      return 0;
  }
  // the table is newest first: declaration order walks it backwards
  for (int i = n - 1; i >= 0; i--) {
    scriptVarDef *v = globalVarNth(i);
    v->address = at;
    v->reg = -1;
    // Each global starts where the one before it ends: a 4-byte and then a 12-byte global get
    // addresses 0 and 1, and 4 words are returned.
    at = scriptSizeAdd(at, words(v->type), SCRIPT_TYPE_WORDS_MAX);
    varEntry(&ctx->globals[ctx->globalCount++], v);
    if (t) {
      fprintf(t, "set var : %s\n  adr = 0x%04x\n  type : %s\n", v->name, v->address, absTypeName(v->type));
      if (v->byRef)
        fputs("  pointer\n", t);
    }
  }
  return at;
}

// Gives the variables of a function their offsets from R14. Offset 0 is the first free word after
// the prologue has saved the old R14, so locals and temporaries go down from 0 and parameters go
// up from 3. The sums are kept in localWords and paramWords, which the prologue, emitReturn and
// the call code use to move R15.
static void frameLayout(FILE *t, scriptFuncDef *f)
{
  int s = 0;
  for (int i = 0; i < f->varCount; i++) {
    scriptVarDef *v = f->vars[i];
    const char *tag = NULL;
    v->reg = -1;
    switch (v->kind) {
      case VAR_LOCAL: {
        int w = words(v->type);
        // The address is the lowest word of the variable, so its words run upwards inside a frame
        // that grows downwards. A first local of 3 words gets -2 and covers -2 to 0; a one-word
        // local after it gets -3.
        v->address = 1 - s - w;
        s = scriptSizeAdd(s, w, SCRIPT_TYPE_WORDS_MAX);
        tag = "LOCAL_VAR";
        break;
      }
      case VAR_TEMP:
        v->address = -s;
        s = scriptSizeAdd(s, v->byRef ? 1 : words(v->type), SCRIPT_TYPE_WORDS_MAX);
        tag = "TMP_VAR";
        break;
      case VAR_RESULT: tag = "RESULT_VAR"; break;
      case VAR_RETURN:
        // The only kind placed in a register: R0, where the caller looks for the result.
        v->reg = 0;
        tag = "RETURN_VAR";
        break;
      default: continue;
    }
    if (t)
      fprintf(t, "%s %s var : %s\n  adr = 0x%04x\n  type : %s\n", tag, f->name, v->name, v->address,
              absTypeName(v->type));
  }
  f->localWords = s;
  int p = 0;
  for (int i = 0; i < f->paramCount; i++) {
    scriptVarDef *v = f->params[i];
    // Offset 1 holds the saved R14 and offset 2 the return index, so the first parameter is at 3.
    // Parameters of 1, 3 and 1 words get 3, 4 and 7. A byRef one takes a single word for its
    // address.
    v->address = p + 3;
    v->reg = -1;
    p = scriptSizeAdd(p, v->byRef ? 1 : words(v->type), SCRIPT_TYPE_WORDS_MAX);
    if (t) {
      fprintf(t, "PARAM_VAR %s par : %s\n  adr = 0x%04x\n  type : %s\n", f->name, v->name, v->address,
              absTypeName(v->type));
      if (v->byRef)
        fputs("  pointer\n", t);
    }
  }
  f->paramWords = p;
}

void regFramesLayout(scriptContextDef *, absInstrDef *list)
{
  FILE *t = compileTrace();
  if (t)
    fputs("##setLocalVariables\n", t);
  for (absInstrDef *in = list; in; in = in->next)
    if (in->funcStart && in->func)
      frameLayout(t, in->func);
}

void regCodeEmit(absInstrDef *list, scriptContextDef *ctx)
{
  emitDef e;
  e.ctx = ctx;
  e.vm = &ctx->vm;
  e.index = 0;
  e.lineCap = 0;
  e.trace = compileTrace();
  e.func = NULL;
  e.area = ctx->vm.codeWords;
  e.funcCap = ctx->funcCount;
  if (e.trace)
    fputs("\n\n#### CODING #######\n", e.trace);
  int globalWords = regGlobalsLayout(ctx);
  // The globals fill the bottom of data memory and the stack comes down towards them, so a push
  // below this index counts as an overflow.
  ctx->vm.stackLimit = globalWords;
  regFramesLayout(ctx, list);
  // Word 0 must be a HALT and no function may start there: scriptCall pushes 0 as the return
  // index, and a pc of 0 is how the run loop knows that a call has returned.
  put(&e, vmInstr(VM_HALT));
  addLine(&e, 0, -1);
  // The HALT is already written, so addLine recorded index 1; the first entry has to cover word 0
  // as well.
  ctx->lines[0].codeIndex = 0;
  for (absInstrDef *in = list; in; in = in->next) {
    // Makes room ahead of time, so that a refused growth ends the walk between two instructions
    // and not in the middle of one.
    if (e.area - e.index < 64 && !reserve(&e))
      break;
    in->codeIndex = e.index;
    // One entry covers a run of instructions from the same line, so a line whose code is split up
    // appears several times.
    if (ctx->lineCount && in->line != ctx->lines[ctx->lineCount - 1].line)
      addLine(&e, in->line, -1);
    if (in->funcStart && in->func) {
      e.func = in->func;
      funcEntry(&e, in->func);
      // The prologue saves the caller's R14, points R14 at the next free word and reserves the
      // locals. frameLayout's offsets and emitReturn both depend on exactly this shape.
      put(&e, vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, VM_FP));
      put(&e, vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, VM_FP, VM_SP));
      put(&e, vmInstr(VM_STACK, 0, VM_SRC_IMM, VM_SP));
      put(&e, in->func->localWords);
    }
    // Set after funcEntry, so that the entry opened for a function's first line gets that
    // function's index. Before the first function the value is -1.
    if (ctx->lineCount)
      ctx->lines[ctx->lineCount - 1].func = ctx->funcCount - 1;
    translate(&e, in);
  }
  put(&e, vmInstr(VM_END));
  if (e.vm->codeWords > e.area)
    vmCodeResize(e.vm, e.area);
  // A fixup can lie beyond the area if growth failed and its word was dropped, hence the bounds
  // test. An operand without a target stays 0.
  for (const fixupDef &f : e.fixups)
    if (f.target && f.at < e.vm->codeWords)
      e.vm->code[f.at] = f.target->codeIndex;
  if (e.trace) {
    // Listed after patching, so the trace shows the final jump targets.
    fputs("\n\n#### ASM #######\n", e.trace);
    vmListing(e.vm, e.trace);
    fprintf(e.trace, "\n\n#### DEBUG (%d) #######\n", ctx->lineCount);
    for (int i = 0; i < ctx->lineCount; i++)
      fprintf(e.trace, "dbg: 0x%04x  %03d\n", ctx->lines[i].codeIndex, ctx->lines[i].line);
    fflush(e.trace);
  }
}
