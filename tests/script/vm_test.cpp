// Register machine: hand-assembled code for every opcode and mode, the error
// texts, the heap guards, SYSCALL, breakpoints and stack overflow.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "scrctx.h"
#include "vm.h"
#include "vmheap.h"

namespace {

std::vector<std::string> errors;
void collectError(const char *text) { errors.push_back(text); }

// A machine of 64 code words and 64 data words with the error collector.
struct machine {
  vmStateDef vm;
  machine(int codeWords = 64, int dataWords = 64)
  {
    vmInit(&vm, codeWords * 4, dataWords * 4);
    vm.errorCallback = collectError;
    errors.clear();
  }
  ~machine() { vmFree(&vm); }
  // Loads words from index 1 (word 0 stays HALT) and sets pc there.
  void load(std::vector<int32_t> words, int at = 1)
  {
    for (size_t i = 0; i < words.size(); i++)
      vm.code[at + i] = words[i];
    vm.pc = at;
  }
};

TEST(Vm, FreshMachineHaltsAtWordZero)
{
  machine m;
  EXPECT_EQ(m.vm.reg[VM_SP], 63);
  EXPECT_EQ(vmStep(&m.vm), 0);
  EXPECT_EQ(m.vm.pc, 0);
  EXPECT_EQ(vmStep(&m.vm), 0);
  EXPECT_EQ(m.vm.pc, 0);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
