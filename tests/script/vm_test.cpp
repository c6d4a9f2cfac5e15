// Register machine: hand-assembled code for every opcode and mode, the error
// texts, the heap guards, SYSCALL, breakpoints and stack overflow.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "scrctx.h"
#include "scriptkit.h"
#include "vm.h"
#include "vmheap.h"

namespace {

// A machine of 64 code words and 64 data words with the error collector.
struct machine {
  vmStateDef vm;
  explicit machine(int codeWords = 64, int dataWords = 64)
  {
    vmInit(&vm, codeWords * 4, dataWords * 4);
    vm.errorCallback = scriptCollectError;
    scriptErrors().clear();
  }
  ~machine() { vmFree(&vm); }
  // Loads words from index at (word 0 stays HALT) and sets pc there.
  void load(const std::vector<int32_t> &words, int at = 1)
  {
    ASSERT_LE(at + words.size(), (size_t)vm.codeWords);
    for (size_t i = 0; i < words.size(); i++)
      vm.code[at + i] = words[i];
    vm.pc = at;
  }
};

int32_t fw(float f) { return vmWordFromFloat(f); }

TEST(Vm, FreshMachineHaltsAtWordZero)
{
  machine m;
  EXPECT_EQ(m.vm.reg[VM_SP], 63);
  EXPECT_EQ(vmStep(&m.vm), 0);
  EXPECT_EQ(m.vm.pc, 0);
  EXPECT_EQ(vmStep(&m.vm), 0);
  EXPECT_EQ(m.vm.pc, 0);
  EXPECT_TRUE(scriptErrors().empty());
}

// Every arithmetic, logic and compare opcode on a register and an immediate.
TEST(Vm, OpcodeResults)
{
  struct row {
    int op;
    int32_t d, s;
    int32_t want;      // the register afterwards
    int flag;          // -1: the flag is not written
    const char *error; // expected report, NULL for none
  } rows[] = {
      {VM_MOV, 1, 7, 7, -1, NULL},
      {VM_MOVC, 0, 5, 1, -1, NULL},
      {VM_MOVC, 9, 0, 0, -1, NULL},
      {VM_ADD, INT_MAX, 1, INT_MIN, -1, NULL},
      {VM_ADDF, fw(1.5f), fw(2.25f), fw(3.75f), -1, NULL},
      {VM_SUB, INT_MIN, 1, INT_MAX, -1, NULL},
      {VM_SUBF, fw(1.0f), fw(3.0f), fw(-2.0f), -1, NULL},
      {VM_MULT, 0x10000, 0x10001, 0x10000, -1, NULL},
      {VM_MULTF, fw(1.5f), fw(-4.0f), fw(-6.0f), -1, NULL},
      {VM_DIV, -7, 2, -3, -1, NULL},
      {VM_DIV, 7, 0, 7, -1, "Division by 0"},
      {VM_DIV, INT_MIN, -1, INT_MIN, -1, NULL},
      {VM_DIVF, fw(7.0f), fw(2.0f), fw(3.5f), -1, NULL},
      {VM_DIVF, fw(7.0f), fw(-0.0f), fw(7.0f), -1, "Division By 0"},
      {VM_MOD, -7, 2, -1, -1, NULL},
      {VM_MOD, 7, 0, 7, -1, "Division by 0"},
      {VM_MOD, INT_MIN, -1, 0, -1, NULL},
      {VM_AND, 0x0ff0, 0x00ff, 0x00f0, -1, NULL},
      {VM_OR, 0x0f00, 0x00f0, 0x0ff0, -1, NULL},
      {VM_XOR, 0x0ff0, 0x00ff, 0x0f0f, -1, NULL},
      {VM_RSHIFT, -8, 1, -4, -1, NULL},
      {VM_RSHIFT, 64, 33, 32, -1, NULL},
      {VM_LSHIFT, 1, 31, INT_MIN, -1, NULL},
      {VM_LSHIFT, 3, 33, 6, -1, NULL},
      {VM_ISG, 2, 1, 2, 1, NULL},
      {VM_ISG, -1, 1, -1, 0, NULL},
      {VM_ISGF, fw(2.0f), fw(1.0f), fw(2.0f), 1, NULL},
      {VM_ISGE, 1, 1, 1, 1, NULL},
      {VM_ISGEF, fw(0.5f), fw(1.0f), fw(0.5f), 0, NULL},
      {VM_ISE, 3, 3, 3, 1, NULL},
      {VM_ISEF, fw(0.0f), fw(-0.0f), fw(0.0f), 1, NULL},
      {VM_ISLE, 4, 3, 4, 0, NULL},
      {VM_ISLEF, fw(-1.0f), fw(1.0f), fw(-1.0f), 1, NULL},
      {VM_ISL, -2, -1, -2, 1, NULL},
      {VM_ISLF, fw(1.0f), fw(1.0f), fw(1.0f), 0, NULL},
      {VM_ISNE, 1, 2, 1, 1, NULL},
      {VM_ISNEF, fw(1.0f), fw(1.0f), fw(1.0f), 0, NULL},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.op);
    machine m;
    m.vm.reg[1] = r.d;
    m.vm.flag = 7;
    m.load({vmInstr(r.op, VM_DST_REG, VM_SRC_IMM, 1), r.s, vmInstr(VM_NOP)});
    EXPECT_EQ(vmStep(&m.vm), 1);
    EXPECT_EQ(m.vm.pc, 3);
    EXPECT_EQ(m.vm.reg[1], r.want);
    EXPECT_EQ(m.vm.flag, r.flag < 0 ? 7 : r.flag);
    EXPECT_EQ(scriptErrors().size(), r.error ? 1u : 0u);
    if (r.error && !scriptErrors().empty()) {
      EXPECT_EQ(scriptErrors()[0], r.error);
    }
  }
}

TEST(Vm, UnaryResults)
{
  struct row {
    int op;
    int32_t d, want;
  } rows[] = {
      {VM_NEG, 5, -5},           {VM_NEG, INT_MIN, INT_MIN},  {VM_NEGF, fw(2.5f), fw(-2.5f)},
      {VM_NOT, 0, -1},           {VM_NOTB, 1, 0},             {VM_NOTB, 0, 1},
      {VM_NOTB, 2, 1},           {VM_DEC, INT_MIN, INT_MAX},  {VM_INC, INT_MAX, INT_MIN},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.op);
    machine m;
    m.vm.reg[2] = r.d;
    m.load({vmInstr(r.op, VM_DST_REG, 0, 2)});
    EXPECT_EQ(vmStep(&m.vm), 1);
    EXPECT_EQ(m.vm.pc, 2);
    EXPECT_EQ(m.vm.reg[2], r.want);
    EXPECT_TRUE(scriptErrors().empty());
  }
}

// MOV through every destination mode from every source mode: the right place
// is written, the operand words are consumed in order.
TEST(Vm, EveryAddressingMode)
{
  struct dstMode {
    int mode;
    std::vector<int32_t> words;           // operand word, if any
    std::function<int32_t(vmStateDef *)> read;
  } dsts[] = {
      {VM_DST_REG, {}, [](vmStateDef *vm) { return vm->reg[1]; }},
      {VM_DST_ABS, {10}, [](vmStateDef *vm) { return vm->data[10]; }},
      {VM_DST_IND, {}, [](vmStateDef *vm) { return vm->data[11]; }},
      {VM_DST_IDX, {2}, [](vmStateDef *vm) { return vm->data[13]; }},
      {VM_DST_IIDX, {3}, [](vmStateDef *vm) { return vm->data[20]; }},
      {VM_DST_FLAG, {}, [](vmStateDef *vm) { return vm->flag; }},
  };
  struct srcMode {
    int mode;
    std::vector<int32_t> words;
    int32_t value;
  } srcs[] = {
      {VM_SRC_IMM, {77}, 77}, {VM_SRC_REG, {}, 77}, {VM_SRC_ABS, {30}, 77}, {VM_SRC_IND, {}, 77},
      {VM_SRC_IDX, {1}, 77},  {VM_SRC_IIDX, {2}, 77}, {VM_SRC_FLAG, {}, 1},
  };
  for (const dstMode &d : dsts)
    for (const srcMode &s : srcs) {
      SCOPED_TRACE(testing::Message() << "dst " << d.mode << " src " << s.mode);
      machine m;
      m.vm.reg[2] = 11;                 // destination register
      m.vm.data[14] = 20;               // pointer word of the indirect-indexed destination
      m.vm.reg[3] = 77;                 // source register
      m.vm.reg[4] = 31;
      m.vm.data[30] = m.vm.data[31] = m.vm.data[32] = 77;
      m.vm.data[33] = 34;
      m.vm.data[34] = 77;
      m.vm.flag = 1;
      std::vector<int32_t> code = {vmInstr(VM_MOV, d.mode, s.mode, d.mode == VM_DST_REG ? 1 : 2,
                                           s.mode == VM_SRC_REG ? 3 : 4)};
      code.insert(code.end(), d.words.begin(), d.words.end());
      code.insert(code.end(), s.words.begin(), s.words.end());
      code.push_back(vmInstr(VM_HALT));
      m.load(code);
      EXPECT_EQ(vmStep(&m.vm), 1);
      EXPECT_EQ(m.vm.pc, (int)code.size());
      EXPECT_EQ(d.read(&m.vm), s.value);
      EXPECT_TRUE(scriptErrors().empty());
    }
}

// Each failure reports its text, changes nothing it should not, and leaves
// pc past the whole instruction.
TEST(Vm, ErrorTexts)
{
  struct row {
    const char *text;
    std::vector<int32_t> code;
    std::function<void(vmStateDef *)> setup;
    int stepResult;
    int pcAfter;  // -1: not checked
  } rows[] = {
      {"Unknow instruction", {vmInstr(43)}, nullptr, 0, 2},
      {"Unknow instruction", {vmInstr(44)}, nullptr, 0, 2},
      {"Unknow instruction", {vmInstr(47)}, nullptr, 0, 2},
      {"Unknow instruction", {vmInstr(52)}, nullptr, 0, 2},
      {"Unknow instruction", {vmInstr(VM_END)}, nullptr, 0, 2},
      {"Unknow instruction", {(int32_t)0x80000000}, nullptr, 0, 2},
      {"ASM illegal dst mode", {vmInstr(VM_MOV, 5, VM_SRC_IMM), 3}, nullptr, 1, 3},
      {"ASM illegal dst mode", {vmInstr(VM_MOV, 6, VM_SRC_REG)}, nullptr, 1, 2},
      {"ASM illegal dst mode", {vmInstr(VM_INC, 15)}, nullptr, 1, 2},
      {"ASM illegal src mode", {vmInstr(VM_MOV, VM_DST_ABS, 6), 3}, nullptr, 1, 3},
      {"ASM illegal src mode", {vmInstr(VM_ADD, VM_DST_REG, 8)}, nullptr, 1, 2},
      {"Illegal Memory Write", {vmInstr(VM_MOV, VM_DST_ABS, VM_SRC_IMM), 64, 5}, nullptr, 1, 4},
      {"Illegal Memory Write", {vmInstr(VM_MOV, VM_DST_IND, VM_SRC_IMM, 1), 5},
       [](vmStateDef *vm) { vm->reg[1] = -1; }, 1, 3},
      {"Illegal Memory Write", {vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IMM, 1), 60, 5},
       [](vmStateDef *vm) { vm->reg[1] = 4; }, 1, 4},
      {"Illegal Memory Read", {vmInstr(VM_MOV, VM_DST_IIDX, VM_SRC_IMM, 1), 100, 5}, nullptr, 1, 4},
      {"Illegal Memory Write", {vmInstr(VM_MOV, VM_DST_IIDX, VM_SRC_IMM, 1), 5, 5},
       [](vmStateDef *vm) { vm->data[5] = 99; }, 1, 4},
      {"Illegal Memory Read", {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_ABS), 64}, nullptr, 1, 3},
      {"Illegal Memory Read", {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IND, 0, 2)},
       [](vmStateDef *vm) { vm->reg[2] = 1000; }, 1, 2},
      {"Illegal Memory Read", {vmInstr(VM_MOV, VM_DST_ABS, VM_SRC_IDX, 0, 2), 3, -1}, nullptr, 1, 4},
      {"Illegal Memory Read", {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IIDX, 0, 2), 70}, nullptr, 1, 3},
      {"Illegal Memory Read", {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IIDX, 0, 2), 7},
       [](vmStateDef *vm) { vm->data[7] = -5; }, 1, 3},
      {"JMP : Illegal Address", {vmInstr(VM_JMP), 64}, nullptr, 1, 3},
      {"JT : Illegal Address", {vmInstr(VM_JT), -1}, nullptr, 1, 3},
      {"JF : Illegal Address", {vmInstr(VM_JF), 99}, nullptr, 1, 3},
      {"CALL : Illegal Address", {vmInstr(VM_CALL), 64}, nullptr, 1, 3},
      {"RET : Illegal Address (0x1234)", {vmInstr(VM_RET)},
       [](vmStateDef *vm) { vm->data[vm->reg[VM_SP]--] = 0x1234; }, 1, 2},
      {"RET : Stack Underflow", {vmInstr(VM_RET)}, nullptr, 1, 2},
      {"POP : Stack Underflow", {vmInstr(VM_POP, VM_DST_ABS), 3}, nullptr, 1, 3},
      {"SYS_CALL : Illegal number of parameters", {vmInstr(VM_SYSCALL), 1},
       [](vmStateDef *vm) { vm->reg[0] = 8; }, 1, 3},
      {"SYS_CALL : Illegal number of parameters", {vmInstr(VM_SYSCALL), 1},
       [](vmStateDef *vm) { vm->reg[0] = -1; }, 1, 3},
      {"Free non allocated block", {vmInstr(VM_FREE, VM_DST_REG, 0, 3)}, nullptr, 1, 2},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.text);
    machine m;
    std::vector<int32_t> code = r.code;
    code.push_back(vmInstr(VM_HALT));
    m.load(code);
    if (r.setup)
      r.setup(&m.vm);
    int32_t dataBefore[64], regBefore[16];
    memcpy(dataBefore, m.vm.data, sizeof dataBefore);
    memcpy(regBefore, m.vm.reg, sizeof regBefore);
    EXPECT_EQ(vmStep(&m.vm), r.stepResult);
    ASSERT_EQ(scriptErrors().size(), 1u);
    EXPECT_EQ(scriptErrors()[0], r.text);
    EXPECT_EQ(m.vm.pc, r.pcAfter);
    EXPECT_EQ(memcmp(dataBefore, m.vm.data, sizeof dataBefore), 0);
    EXPECT_EQ(memcmp(regBefore, m.vm.reg, sizeof regBefore), 0);
  }
}

TEST(Vm, FailedDecodeNeverRunsOperandWordsAsCode)
{
  machine m;
  // The destination fails; its operand word and the source's (an INC word by
  // value) are skipped, so the INC after them runs once.
  m.load({vmInstr(VM_MOV, VM_DST_ABS, VM_SRC_IMM), 500, vmInstr(VM_INC, VM_DST_REG, 0, 1),
          vmInstr(VM_INC, VM_DST_REG, 0, 1), vmInstr(VM_HALT)});
  vmRun(&m.vm);
  EXPECT_EQ(m.vm.reg[1], 1);
  EXPECT_EQ(scriptErrors().size(), 1u);
}

TEST(Vm, JumpsCallsAndStack)
{
  machine m;
  // 1: MOV R1 #3; 3: JMP 7; 5: INC R9 (skipped); 6: NOP
  // 7: ISG R1 #0; 9: JF 15; 11: DEC R1; 12: JT 7 (flag still 1); 14: HALT
  // 15: CALL 20; 17: PUSH R1 ; 18: POP R5; 19: HALT
  // 20: PUSH #42; 22: POP R6; 23: FLAG R7; 24: STACK Rf #3; 26: ADD Rf #3; 28: RET
  m.load({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1), 3, vmInstr(VM_JMP), 7, vmInstr(VM_INC, 0, 0, 9),
          vmInstr(VM_NOP), vmInstr(VM_ISG, VM_DST_REG, VM_SRC_IMM, 1), 0, vmInstr(VM_JF), 15,
          vmInstr(VM_DEC, 0, 0, 1), vmInstr(VM_JT), 7, vmInstr(VM_HALT), vmInstr(VM_CALL), 20,
          vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, 1), vmInstr(VM_POP, VM_DST_REG, 0, 5), vmInstr(VM_HALT),
          vmInstr(VM_PUSH, 0, VM_SRC_IMM), 42, vmInstr(VM_POP, VM_DST_REG, 0, 6), vmInstr(VM_FLAG, 0, 0, 7),
          vmInstr(VM_STACK, 0, 0, 15), 3, vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 15), 3, vmInstr(VM_RET)});
  m.vm.data[60] = m.vm.data[61] = m.vm.data[62] = 9;
  vmRun(&m.vm);
  EXPECT_TRUE(scriptErrors().empty());
  EXPECT_EQ(m.vm.pc, 19);
  EXPECT_EQ(m.vm.reg[9], 0);
  EXPECT_EQ(m.vm.reg[1], 0);
  EXPECT_EQ(m.vm.reg[5], 0);
  EXPECT_EQ(m.vm.reg[6], 42);
  EXPECT_EQ(m.vm.reg[7], 0);
  EXPECT_EQ(m.vm.reg[VM_SP], 63);
  // STACK zeroed the three words under the return index.
  EXPECT_EQ(m.vm.data[60], 0);
  EXPECT_EQ(m.vm.data[61], 0);
  EXPECT_EQ(m.vm.data[62], 0);
  EXPECT_EQ(m.vm.data[63], 0);  // the return index's word, reused by PUSH R1
}

TEST(Vm, MovrCopiesRegisterBytesWithinTheFile)
{
  machine m;
  for (int i = 0; i < 16; i++)
    m.vm.reg[i] = 100 + i;
  m.load({vmInstr(VM_MOVR, 0, 0, 2, 10), 12, vmInstr(VM_MOVR, 0, 0, 12, 0), 64});
  vmStep(&m.vm);
  EXPECT_EQ(m.vm.reg[2], 110);
  EXPECT_EQ(m.vm.reg[4], 112);
  EXPECT_EQ(m.vm.reg[5], 105);
  vmStep(&m.vm);  // 64 bytes from R0 to R12: only R12..R15 exist
  EXPECT_EQ(m.vm.reg[12], 100);
  EXPECT_EQ(m.vm.reg[14], 110);
  EXPECT_EQ(m.vm.reg[15], 111);
  EXPECT_TRUE(scriptErrors().empty());
}

std::vector<std::vector<int32_t>> syscallArgs;
int32_t recordArgs(scriptContextDef *, const int32_t *args)
{
  syscallArgs.push_back(std::vector<int32_t>(args, args + VM_SYSCALL_MAX_ARGS));
  return 1234;
}

TEST(Vm, SyscallPassesZeroToSevenWords)
{
  int32_t f = vmSyscallIndex(recordArgs);
  ASSERT_GT(f, 0);
  EXPECT_EQ(vmSyscallIndex(recordArgs), f);
  EXPECT_EQ(vmSyscallFunc(f), recordArgs);
  for (int n = 0; n <= 7; n++) {
    SCOPED_TRACE(n);
    machine m;
    syscallArgs.clear();
    for (int i = n; i >= 1; i--)  // last argument first
      m.vm.data[m.vm.reg[VM_SP]--] = 10 * i;
    int32_t sp = m.vm.reg[VM_SP];
    m.load({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 0), n, vmInstr(VM_SYSCALL), f, vmInstr(VM_HALT)});
    vmRun(&m.vm);
    ASSERT_EQ(syscallArgs.size(), 1u);
    for (int i = 0; i < 7; i++)
      EXPECT_EQ(syscallArgs[0][i], i < n ? 10 * (i + 1) : 0);
    EXPECT_EQ(m.vm.reg[0], 1234);
    EXPECT_EQ(m.vm.reg[VM_SP], sp);
    EXPECT_TRUE(scriptErrors().empty());
  }
  machine m;
  m.load({vmInstr(VM_SYSCALL), 4000, vmInstr(VM_SYSCALL), 0});
  m.vm.reg[0] = 0;
  vmStep(&m.vm);
  vmStep(&m.vm);
  EXPECT_EQ(scriptErrors(), (std::vector<std::string>{"SYS_CALL : Illegal Address (0x0fa0)", "SYS_CALL : Illegal Address (0x0000)"}));
  EXPECT_EQ(m.vm.reg[0], 0);
}

TEST(Vm, SyscallArgumentsOutsideDataMemoryAreRefused)
{
  machine m;
  syscallArgs.clear();
  m.vm.reg[0] = 2;  // the stack is empty: R15 + 2 is past the data memory
  m.load({vmInstr(VM_SYSCALL), vmSyscallIndex(recordArgs)});
  vmStep(&m.vm);
  EXPECT_TRUE(syscallArgs.empty());
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Illegal Memory Read"});
}

TEST(Vm, SyscallRefusalsAreTheSameInARun)
{
  // The run's own SYSCALL leaves every refused call to the step's reports.
  struct row {
    const char *text;
    int32_t count, index;
  };
  const int32_t f = vmSyscallIndex(recordArgs);
  const row rows[] = {{"SYS_CALL : Illegal number of parameters", 8, f},
                      {"SYS_CALL : Illegal number of parameters", -1, f},
                      {"Illegal Memory Read", 2, f},
                      {"SYS_CALL : Illegal Address (0x0fa0)", 0, 4000}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.text);
    machine m;
    syscallArgs.clear();
    m.load({vmInstr(VM_SYSCALL), r.index, vmInstr(VM_HALT)});
    m.vm.reg[0] = r.count;
    vmRun(&m.vm);
    EXPECT_TRUE(syscallArgs.empty());
    EXPECT_EQ(scriptErrors(), std::vector<std::string>{r.text});
    EXPECT_EQ(m.vm.reg[0], r.count);
    EXPECT_EQ(m.vm.pc, 3);  // on the HALT after it
  }
}

TEST(Vm, BreakpointsStopAfterTheStep)
{
  machine m;
  m.load({vmInstr(VM_INC, 0, 0, 1), vmInstr(VM_INC, 0, 0, 1), vmInstr(VM_JMP), 1});
  vmBreakpointAdd(&m.vm, 2);
  vmBreakpointAdd(&m.vm, 2);
  vmRunToBreakpoint(&m.vm);
  EXPECT_EQ(m.vm.pc, 2);
  EXPECT_EQ(m.vm.reg[1], 1);
  // Started on the breakpoint: runs past it and stops on its next visit.
  vmRunToBreakpoint(&m.vm);
  EXPECT_EQ(m.vm.pc, 2);
  EXPECT_EQ(m.vm.reg[1], 3);
  EXPECT_EQ(vmBreakpointRemove(&m.vm, 2), 1);
  EXPECT_EQ(vmBreakpointRemove(&m.vm, 2), 1);
  EXPECT_EQ(vmBreakpointRemove(&m.vm, 2), 0);
  EXPECT_EQ(m.vm.breakpointCount, 0);
  // Without breakpoints the loop runs until the step budget is spent.
  EXPECT_EQ(vmRunSteps(&m.vm, 30), 30);
}

TEST(Vm, HeapGuards)
{
  machine m;
  char *a = (char *)vmHeapAlloc(&m.vm, 5);
  ASSERT_TRUE(a);
  EXPECT_EQ(vmHeapBlockSize(&m.vm, a), 8);
  EXPECT_EQ((uintptr_t)a % 8, 0u);  // host records with pointers live in blocks
  EXPECT_EQ(((uint32_t *)a)[-1], VM_HEAP_GUARD);
  EXPECT_EQ(((uint32_t *)a)[2], VM_HEAP_GUARD);
  EXPECT_TRUE(vmHeapIsBlock(&m.vm, a));
  EXPECT_FALSE(vmHeapIsBlock(&m.vm, a + 4));
  vmHeapFree(&m.vm, a);
  EXPECT_TRUE(scriptErrors().empty());
  EXPECT_FALSE(vmHeapIsBlock(&m.vm, a));
  vmHeapFree(&m.vm, a);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Free non allocated block"});

  scriptErrors().clear();
  uint32_t *b = (uint32_t *)vmHeapAlloc(&m.vm, 8);
  b[2] = 0;  // one word past the usable bytes
  vmHeapFree(&m.vm, b);
  uint32_t *c = (uint32_t *)vmHeapAlloc(&m.vm, 0);
  c[-1] = 1;
  c[0] = 2;
  vmHeapFree(&m.vm, c);
  EXPECT_EQ(scriptErrors(), (std::vector<std::string>{"Block overwrited at the end", "Block overwrited at the beginning",
                                              "Block overwrited at the end"}));
  EXPECT_EQ(vmHeapCount(&m.vm), 0);
  EXPECT_EQ(vmHeapAlloc(&m.vm, -1), nullptr);
  EXPECT_EQ(m.vm.heapBytes, 0);
  m.vm.heapLimit = 100;
  void *kept = vmHeapAlloc(&m.vm, 97);
  EXPECT_EQ(m.vm.heapBytes, 100);
  EXPECT_EQ(vmHeapAlloc(&m.vm, 1), nullptr);
  vmHeapFree(&m.vm, kept);
  m.vm.heapLimit = 0;
  // Blocks left alive are released with the machine.
  for (int i = 0; i < 300; i++)
    vmHeapAlloc(&m.vm, i);
  EXPECT_EQ(vmHeapCount(&m.vm), 300);
}

// A resized block keeps its bytes, guards, count and finalizer under its new
// address; a handle of an address the block left is stale.  The limit, a
// damaged guard or an unknown address leave the block as it was.
TEST(Vm, HeapResize)
{
  machine m;
  static int finalized;
  finalized = 0;
  char *a = (char *)vmHeapAlloc(&m.vm, 6);
  ASSERT_TRUE(a);
  memcpy(a, "hello", 6);
  vmHeapSetFinalizer(&m.vm, a, [](vmStateDef *, void *) { finalized++; });
  int32_t h = vmHandleFor(&m.vm, a, VM_KIND_BLOCK);
  bool stayed = true;
  for (int size : {64, 4096, 100000, 10}) {
    char *b = (char *)vmHeapResize(&m.vm, a, size);
    ASSERT_TRUE(b) << size;
    EXPECT_STREQ(b, "hello");
    EXPECT_EQ(vmHeapBlockSize(&m.vm, b), (size + 3) & ~3);
    EXPECT_EQ(m.vm.heapBytes, (size + 3) & ~3);
    EXPECT_EQ(((uint32_t *)b)[-1], VM_HEAP_GUARD);
    EXPECT_EQ(((uint32_t *)b)[((size + 3) & ~3) / 4], VM_HEAP_GUARD);
    EXPECT_EQ(vmHeapCount(&m.vm), 1);
    stayed = stayed && b == a;
    EXPECT_EQ(vmHandlePeek(&m.vm, h, VM_KIND_BLOCK), stayed ? b : nullptr) << size;
    if (b != a) {
      EXPECT_FALSE(vmHeapIsBlock(&m.vm, a));
    }
    a = b;
  }
  m.vm.heapLimit = 40;
  EXPECT_EQ(vmHeapResize(&m.vm, a, 44), nullptr);
  a = (char *)vmHeapResize(&m.vm, a, 40);
  ASSERT_TRUE(a);
  m.vm.heapLimit = 0;
  a = (char *)vmHeapResize(&m.vm, a, 12);
  ASSERT_TRUE(a);
  ((uint32_t *)a)[3] = 0;  // one word past the usable bytes
  EXPECT_EQ(vmHeapResize(&m.vm, a, 200), nullptr);
  EXPECT_EQ(vmHeapResize(&m.vm, a + 4, 200), nullptr);
  EXPECT_TRUE(scriptErrors().empty());
  EXPECT_EQ(finalized, 0);
  vmHeapFree(&m.vm, a);
  EXPECT_EQ(finalized, 1);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Block overwrited at the end"});
  EXPECT_EQ(vmHeapResize(&m.vm, a, 8), nullptr);
}

TEST(Vm, NewAndFreeInstructionsUseHandles)
{
  machine m;
  m.load({vmInstr(VM_NEW, VM_DST_REG, VM_SRC_IMM, 1), 10, vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 2, 1),
          vmInstr(VM_FREE, VM_DST_REG, 0, 1), vmInstr(VM_FREE, VM_DST_REG, 0, 2), vmInstr(VM_HALT)});
  vmStep(&m.vm);
  int32_t h = m.vm.reg[1];
  EXPECT_GT(h, 0);
  void *p = vmHandlePeek(&m.vm, h, VM_KIND_BLOCK);
  ASSERT_TRUE(p);
  EXPECT_EQ(vmHeapBlockSize(&m.vm, p), 12);
  vmRun(&m.vm);
  EXPECT_EQ(vmHeapCount(&m.vm), 0);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Stale Handle (0x" + [&] {
                      char buf[16];
                      snprintf(buf, sizeof buf, "%08x", (unsigned)h);
                      return std::string(buf);
                    }() + ")"});
}

// Deep recursion stops at the top of the globals instead of writing over
// them, and the host call is abandoned with its stack as it began.
TEST(Vm, StackOverflowStopsAtTheGlobals)
{
  machine m;
  m.vm.stackLimit = 10;
  for (int i = 0; i < 10; i++)
    m.vm.data[i] = 1000 + i;
  // 1: CALL 1 (recurses forever)
  m.load({vmInstr(VM_CALL), 1});
  m.vm.reg[VM_FP] = 5;
  m.vm.entrySp = m.vm.reg[VM_SP];
  m.vm.entryFp = 5;
  vmRun(&m.vm);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Stack Overflow"});
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(m.vm.data[i], 1000 + i);
  EXPECT_EQ(m.vm.pc, 0);
  EXPECT_EQ(m.vm.reg[VM_SP], 63);
  EXPECT_EQ(m.vm.reg[VM_FP], 5);

  // The same for PUSH and for STACK reaching into the globals.
  for (int32_t op : {VM_PUSH, VM_STACK}) {
    machine k;
    k.vm.stackLimit = 60;
    k.load({vmInstr(op, 0, VM_SRC_IMM, op == VM_STACK ? 15 : 0), op == VM_STACK ? 5 : 1, vmInstr(VM_JMP), 1});
    vmRun(&k.vm);
    EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Stack Overflow"});
    EXPECT_EQ(k.vm.data[59], 0);
    EXPECT_EQ(k.vm.reg[VM_SP], 63);
  }
  // Without globals the guard is word 0.
  machine z(8, 4);
  z.load({vmInstr(VM_PUSH, 0, VM_SRC_IMM), 7, vmInstr(VM_JMP), 1});
  vmRun(&z.vm);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Stack Overflow"});
  EXPECT_EQ(z.vm.data[0], 7);
}

}  // namespace

namespace {

// The host's fast run ends every program in the state stepping ends it in,
// errors included: each opcode in both of its fast forms and the forms that
// leave the fast path.
// The run keeps a decoded form beside the code: code loaded again over the
// same words runs as loaded, operands and instructions alike.
TEST(Vm, CodeWrittenAfterARunRunsAsWritten)
{
  machine m;
  m.load({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1), 5, vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 1), 2});
  vmRun(&m.vm);
  EXPECT_EQ(m.vm.reg[1], 7);
  m.load({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1), 6, vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 1), 3});
  vmRun(&m.vm);
  EXPECT_EQ(m.vm.reg[1], 9);
  m.load({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 2), 6, vmInstr(VM_SUB, VM_DST_ABS, VM_SRC_REG, 0, 2), 4});
  vmRun(&m.vm);
  EXPECT_EQ(m.vm.data[4], -6);
  EXPECT_EQ(m.vm.pc, 5);
  // code written past the words run so far, reached by a jump and by
  // running on, each instruction counted once
  m.load({vmInstr(VM_JMP), 40});
  m.vm.code[40] = vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 4);
  m.vm.code[41] = 7;
  m.vm.code[42] = vmInstr(VM_INC, VM_DST_REG, 0, 4);
  m.vm.pc = 1;
  EXPECT_EQ(vmRunSteps(&m.vm, 100), 4);
  EXPECT_EQ(m.vm.reg[4], 8);
  EXPECT_EQ(m.vm.pc, 43);
  m.vm.code[43] = vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 4);
  m.vm.code[44] = 2;
  m.vm.pc = 1;
  EXPECT_EQ(vmRunSteps(&m.vm, 100), 5);
  EXPECT_EQ(m.vm.reg[4], 10);
  EXPECT_EQ(m.vm.pc, 45);
  // a grown code area is decoded afresh
  ASSERT_TRUE(vmCodeGrow(&m.vm, 128));
  m.vm.code[100] = vmInstr(VM_INC, VM_DST_REG, 0, 3);
  m.vm.pc = 100;
  vmRun(&m.vm);
  EXPECT_EQ(m.vm.reg[3], 1);
  EXPECT_EQ(m.vm.pc, 101);
}

// Instructions the run takes in one handler: a move to a frame word and
// arithmetic on one, a comparison and its jump, and the instruction after
// arithmetic that takes its result (moved on, stored through, a jump back,
// a jump back with the loop's test of the result and its jump, its test
// right after it).
// The third program's loop goes through each with the values of a frame
// "t = a; t = t op b" and with values that make one of them fail.
std::vector<int32_t> carriedResultProgram()
{
  const int32_t F = VM_FP;
  std::vector<int32_t> p;
  auto at = [&] { return (int32_t)p.size() + 1; };  // the code index of the next word
  auto add = [&](std::initializer_list<int32_t> words) { p.insert(p.end(), words); };
  auto idx = [](int op, int srcMode) { return vmInstr(op, VM_DST_IDX, srcMode, VM_FP, VM_FP); };
  const int IMM = VM_SRC_IMM, FRM = VM_SRC_IDX;
  add({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, F), 8});
  int32_t loop = at();
  add({idx(VM_MOV, IMM), 1, 7, idx(VM_MULT, IMM), 1, 3, idx(VM_MOV, FRM), 2, 1});  // moved on
  add({idx(VM_ADD, FRM), 2, 1, idx(VM_MOV, FRM), 3, 2});
  add({idx(VM_MOV, IMM), 4, 0, idx(VM_ADD, FRM), 4, 3, vmInstr(VM_MOV, VM_DST_IIDX, IMM, F), 4, 5});  // stored through
  add({idx(VM_MOV, IMM), 5, 2, idx(VM_ADD, FRM), 5, 1, vmInstr(VM_MOV, VM_DST_IIDX, FRM, F, F), 5, 2});
  add({idx(VM_MOV, IMM), 6, 0, idx(VM_ADD, FRM), 6, 5, vmInstr(VM_MOV, VM_DST_IIDX, VM_SRC_IIDX, F, F), 6, 4});
  add({idx(VM_MOV, IMM), 7, 9, idx(VM_DIV, IMM), 7, 0});           // the second fails
  add({idx(VM_MOV, IMM), 7, 9, idx(VM_DIV, FRM), 7, 7});           // the second reads the first's word
  add({idx(VM_MOV, IMM), 4, 0, idx(VM_ADD, IMM), 4, 100, vmInstr(VM_MOV, VM_DST_IIDX, IMM, F), 4, 1});  // outside
  add({idx(VM_MOV, IMM), 11, 4, idx(VM_SUB, IMM), 11, 1, idx(VM_MOV, FRM), 60, 11});  // moved outside
  add({idx(VM_MOV, IMM), 12, (int32_t)0xfffb0001u, idx(VM_ADDF, IMM), 12, (int32_t)0xffff0701u});
  add({idx(VM_MOV, IMM), 9, 1, idx(VM_ADD, IMM), 10, 1});  // the second writes elsewhere
  add({vmInstr(VM_NOP), idx(VM_ADD, IMM), 13, 1});  // a jump back to a test of the result, a bad exit
  add({vmInstr(VM_JMP), at() + 2, idx(VM_ISGE, FRM), 13, 10, vmInstr(VM_JF), 500});
  add({vmInstr(VM_NOP), idx(VM_ADDF, IMM), 14, fw(0.5f)});  // a float test that jumps on either way
  add({vmInstr(VM_JMP), at() + 2, idx(VM_ISLF, IMM), 14, fw(1.0f), vmInstr(VM_JT), at() + 7});
  // the test of a result right after it: taken, read from another word, a bad target
  add({idx(VM_MOV, IMM), 15, 3, idx(VM_SUB, IMM), 15, 1, idx(VM_ISG, IMM), 15, 1, vmInstr(VM_JT), at() + 13,
       vmInstr(VM_INC, VM_DST_IDX, 0, F), 16});
  add({vmInstr(VM_NOP), idx(VM_ADD, IMM), 16, 1, idx(VM_ISE, IMM), 15, 2, vmInstr(VM_JT), at() + 9});
  add({vmInstr(VM_NOP), idx(VM_ADDF, IMM), 14, fw(0.25f), idx(VM_ISLEF, FRM), 14, 12, vmInstr(VM_JF), 500});
  // a test of the word the result points at, in the data and outside it
  add({idx(VM_MOV, IMM), 18, 2, idx(VM_ADD, FRM), 18, 16, vmInstr(VM_ISG, VM_DST_IIDX, FRM, F, F), 18, 15,
       vmInstr(VM_JF), at() + 11});
  add({vmInstr(VM_NOP), idx(VM_ADD, IMM), 18, 1000, vmInstr(VM_ISE, VM_DST_IIDX, IMM, F), 18, 0, vmInstr(VM_JT), at() + 9});
  add({idx(VM_MOV, FRM), 17, 10, idx(VM_ADD, IMM), 10, 1});  // a move, then the loop's step
  int32_t jumpAt = at();
  add({vmInstr(VM_JMP), jumpAt + 2, idx(VM_ISL, IMM), 10, 5, vmInstr(VM_JT), loop, vmInstr(VM_HALT)});
  return p;
}

// Calls through a function's start and end ("PUSH R14; MOV R14 R15; STACK n"
// and "ADD R15 n; POP R14; RET"), one of them returning to a bad index, with
// an argument pushed right before each CALL and a result stored right
// before the arguments are dropped.
std::vector<int32_t> callProgram()
{
  const int32_t F = VM_FP, S = VM_SP;
  std::vector<int32_t> p;
  auto at = [&] { return (int32_t)p.size() + 1; };
  auto add = [&](std::initializer_list<int32_t> words) { p.insert(p.end(), words); };
  auto start = [&](int32_t n) {
    add({vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, F), vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, F, S), vmInstr(VM_STACK, 0, 0, S), n});
  };
  auto end = [&](int32_t n) { add({vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, S), n, vmInstr(VM_POP, VM_DST_REG, 0, F), vmInstr(VM_RET)}); };
  add({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, F), 50, vmInstr(VM_PUSH, 0, VM_SRC_IMM), 5});
  int32_t callF = at();
  add({vmInstr(VM_CALL), 0, vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_REG, F, 0), 4,  // the result kept, the argument dropped
       vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, S), 1, vmInstr(VM_PUSH, 0, VM_SRC_IDX, 0, F), 4});
  int32_t callG = at();
  add({vmInstr(VM_CALL), 0, vmInstr(VM_HALT)});
  p[callF] = at();
  start(2);
  add({vmInstr(VM_ADD, VM_DST_IDX, VM_SRC_IMM, F), 3, 1, vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IDX, 0, F), 3});
  end(2);
  p[callG] = at();
  start(12);  // more words than the short clear takes
  add({vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IMM, F), 2, 999});  // the return index
  end(12);
  add({vmInstr(VM_PUSH, 0, VM_SRC_IMM), 7, vmInstr(VM_CALL), 5000, vmInstr(VM_HALT)});  // a bad target
  return p;
}

TEST(Vm, PairsRunLikeTwoSteps)
{
  const int32_t F = VM_FP;
  std::vector<std::vector<int32_t>> programs = {
      {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, F), 8, vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IMM, F), 1, 7,
       vmInstr(VM_MULT, VM_DST_IDX, VM_SRC_IDX, F, F), 1, 2, vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IDX, F, F), 2, 1,
       vmInstr(VM_DIV, VM_DST_IDX, VM_SRC_IMM, F), 2, 0,  // the second of a pair fails
       vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IMM, F), 3, 5, vmInstr(VM_ISL, VM_DST_IDX, VM_SRC_IMM, F), 3, 9,
       vmInstr(VM_JT), 1,  // back to the start while [R14 + 3] < 9: it never is not
       vmInstr(VM_HALT)},
      {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, F), 60, vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IMM, F), 1, 7,
       vmInstr(VM_ADD, VM_DST_IDX, VM_SRC_IMM, F), 9, 1,  // the second's word is outside the data
       vmInstr(VM_ISG, VM_DST_IDX, VM_SRC_IMM, F), 1, 0, vmInstr(VM_JF), 60,  // a bad target
       vmInstr(VM_ISG, VM_DST_IDX, VM_SRC_IMM, F), 1, 0, vmInstr(VM_JT), 1},
      carriedResultProgram(),
      callProgram(),
      // A function start whose push has a destination mode of its own: not a
      // function start, the push's error.
      {vmInstr(VM_PUSH, 8, VM_SRC_REG, 0, F), vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, F, VM_SP),
       vmInstr(VM_STACK, 0, 0, VM_SP), 2, vmInstr(VM_HALT)},
  };
  for (size_t p = 0; p < programs.size(); p++)
    for (int64_t budget = 1; budget <= (p == 2 ? 300 : 40); budget++) {
      machine stepped(256), run(256);
      stepped.load(programs[p]);
      int64_t steps = 0;
      while (steps < budget) {
        steps++;
        if (!vmStep(&stepped.vm))
          break;
      }
      std::vector<std::string> steppedErrors = scriptErrors();
      scriptErrors().clear();
      run.load(programs[p]);
      SCOPED_TRACE(testing::Message() << "program " << p << " budget " << budget);
      EXPECT_EQ(vmRunSteps(&run.vm, budget), steps);
      EXPECT_EQ(scriptErrors(), steppedErrors);
      EXPECT_EQ(run.vm.pc, stepped.vm.pc);
      EXPECT_EQ(run.vm.flag, stepped.vm.flag);
      EXPECT_EQ(memcmp(run.vm.reg, stepped.vm.reg, sizeof run.vm.reg), 0);
      EXPECT_EQ(memcmp(run.vm.data, stepped.vm.data, 64 * 4), 0);
    }
}

TEST(Vm, FastRunMatchesStepping)
{
  const int ops[] = {VM_MOV,  VM_ADD,   VM_SUB,  VM_MULT, VM_ADDF, VM_SUBF, VM_MULTF, VM_AND, VM_OR,
                     VM_XOR,  VM_ISG,   VM_ISGE, VM_ISE,  VM_ISLE, VM_ISL,  VM_ISNE,  VM_ISGF, VM_ISGEF,
                     VM_ISEF, VM_ISLEF, VM_ISLF, VM_ISNEF, VM_INC, VM_DEC,  VM_DIV,   VM_MOD, VM_NOTB};
  // Two NaNs of different bits: a float sum or product of both keeps the
  // destination's, in either run.
  const int32_t values[] = {0,  1, -1, INT_MIN, vmWordFromFloat(2.5f), vmWordFromFloat(-0.0f), (int32_t)0xfffb0001u,
                            (int32_t)0xffff0701u};
  for (int op : ops)
    for (int32_t a : values)
      for (int32_t b : values) {
        std::vector<int32_t> code = {
            vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1), a,
            vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 2), b,
            vmInstr(op, VM_DST_REG, VM_SRC_IMM, 1), b,
            vmInstr(VM_FLAG, 0, 0, 4),
            vmInstr(op, VM_DST_REG, VM_SRC_REG, 2, 1),
            vmInstr(op, VM_DST_ABS, VM_SRC_REG, 0, 2), 5,
            vmInstr(VM_JT), 18,
            vmInstr(VM_JF), 70,  // a bad target: reported, then on
            vmInstr(VM_JMP), 20,
            vmInstr(VM_INC, VM_DST_REG, 0, 5),  // 18: only when the flag was set
            vmInstr(VM_NOP),
            vmInstr(VM_DEC, VM_DST_ABS), 6,     // 20
            vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 7), 1,
            vmInstr(VM_ISL, VM_DST_REG, VM_SRC_IMM, 7), 3,
            vmInstr(VM_JT), 20,
            vmInstr(op, VM_DST_IDX, VM_SRC_IDX, 5, 5), 1, 2,  // frame words, in range
            vmInstr(op, VM_DST_IDX, VM_SRC_IMM, 5), -9, a,    // out of range: reported
            vmInstr(op, VM_DST_REG, VM_SRC_IDX, 6, 5), 40,
            vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 8),  // runs off the end of the code
        };
        // One instruction at a time, the reference; then the budgeted run
        // (with as many steps counted, also when the budget ends it early)
        // and the fast run.
        machine stepped(40, 16);
        stepped.load(code);
        int64_t steps = 0;
        while (steps < 1000) {
          steps++;
          if (!vmStep(&stepped.vm))
            break;
        }
        std::vector<std::string> steppedErrors = scriptErrors();
        SCOPED_TRACE(testing::Message() << "op " << op << " a " << a << " b " << b);
        for (int run = 0; run < 3; run++) {
          machine fast(40, 16), ref(40, 16);
          scriptErrors().clear();
          fast.load(code);
          if (run == 0) {
            EXPECT_EQ(vmRunSteps(&fast.vm, 1000), steps);
          } else if (run == 1) {
            vmRun(&fast.vm);
          } else {
            // a budget that ends the run part way: the state of as many steps
            EXPECT_EQ(vmRunSteps(&fast.vm, steps / 2), steps / 2);
            ref.load(code);
            for (int64_t i = 0; i < steps / 2; i++)
              vmStep(&ref.vm);
          }
          const machine &want = run == 2 ? ref : stepped;
          if (run < 2) {
            EXPECT_EQ(scriptErrors(), steppedErrors);
          }
          EXPECT_EQ(fast.vm.pc, want.vm.pc);
          EXPECT_EQ(fast.vm.flag, want.vm.flag);
          EXPECT_EQ(memcmp(fast.vm.reg, want.vm.reg, sizeof fast.vm.reg), 0);
          EXPECT_EQ(memcmp(fast.vm.data, want.vm.data, 16 * 4), 0);
        }
      }
  for (int op : {VM_ADDF, VM_MULTF}) {
    machine stepped, fast;
    std::vector<int32_t> code = {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1), (int32_t)0xfffb0001u,
                                 vmInstr(op, VM_DST_REG, VM_SRC_IMM, 1), (int32_t)0xffff0701u};
    stepped.load(code);
    while (vmStep(&stepped.vm)) {
    }
    fast.load(code);
    vmRun(&fast.vm);
    EXPECT_EQ(stepped.vm.reg[1], (int32_t)0xfffb0001u) << op;
    EXPECT_EQ(fast.vm.reg[1], (int32_t)0xfffb0001u) << op;
  }
}

}  // namespace
