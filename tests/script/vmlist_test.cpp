// Instruction listing: the texts and lengths of the generated code's
// instructions, odd words, and where a listing stops.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "vm.h"
#include "vmlist.h"

namespace {

// Each row pairs the code words of one instruction with the text and length expected for them. The
// first test writes a row into a fresh machine's code area and decodes it on its own. The later
// tests check operands beyond the end of the code, then whole listings captured through a memory
// stream.
struct listed {
  std::vector<int32_t> words;
  const char *text;
  // Counted in code words, the instruction word included: a MOV with an indexed destination and an
  // immediate source takes 1 + 1 + 1 = 3.
  int length;
};

TEST(VmList, InstructionTexts)
{
  // Operand words follow the instruction word, destination first: in the MOV with 3 and 5, 3 is
  // the offset from Re and 5 the immediate. Numbers print with at least four hex digits, so -1
  // fills eight.
  const listed rows[] = {
      {{vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, 14)}, "PUSH    Re", 1},
      {{vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 14, 15)}, "MOV     Re Rf", 1},
      {{vmInstr(VM_STACK, 0, VM_SRC_IMM, 15), 2}, "STACK   Rf 0x0002", 2},
      {{vmInstr(VM_MOV, VM_DST_IDX, VM_SRC_IMM, 14), 3, 5}, "MOV     [Re+0x0003] 0x0005", 3},
      {{vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IDX, 0, 14), -1}, "MOV     R0 [Re+0xffffffff]", 2},
      {{vmInstr(VM_CALL), 18}, "CALL    0x0012", 2},
      {{vmInstr(VM_RET)}, "RET     ", 1},
      {{vmInstr(43)}, "unknow code : 0x2b", 1},
      {{vmInstr(VM_MOV, VM_DST_FLAG, VM_SRC_IMM), 5}, "MOV     flag 0x0005", 2},
      {{vmInstr(VM_ADD, VM_DST_ABS, VM_SRC_ABS), 16, 17}, "ADD     [0x0010] [0x0011]", 3},
      {{vmInstr(VM_ISG, VM_DST_IIDX, VM_SRC_IIDX, 1, 2), 4, 5}, "ISG     [[R1+0x0004]] [[R2+0x0005]]", 3},
      {{vmInstr(VM_SUB, VM_DST_IND, VM_SRC_IND, 3, 10)}, "SUB     [R3] [Ra]", 1},
      {{vmInstr(VM_MOV, 5, 6)}, "MOV     ", 1},
      {{vmInstr(VM_MOV, VM_DST_REG, VM_SRC_FLAG, 2)}, "MOV     R2 flag", 1},
      {{vmInstr(VM_INC, VM_DST_IDX, 0, 14), 0xfffe}, "INC     [Re+0xfffe]", 2},
      {{vmInstr(VM_NEG, VM_DST_IIDX, 0, 1), 2}, "NEG     [[R1+0x0002]]", 2},
      {{vmInstr(VM_POP, VM_DST_REG, 0, 14)}, "POP     Re", 1},
      {{vmInstr(VM_FREE, VM_DST_ABS), 9}, "FREE    [0x0009]", 2},
      {{vmInstr(VM_NOT, VM_DST_FLAG)}, "NOT     flag", 1},
      {{vmInstr(VM_NOTB, 6, 0)}, "NOTB    0x0000", 2},  // an illegal mode falls to the general form
      {{vmInstr(VM_PUSH, 0, VM_SRC_IMM), 7}, "PUSH    0x0007", 2},
      {{vmInstr(VM_PUSH, 0, VM_SRC_IIDX, 0, 14), 3}, "PUSH    [[Re+0x0003]]", 2},
      {{vmInstr(VM_PUSH, 0, VM_SRC_FLAG)}, "PUSH    flag", 1},
      {{vmInstr(VM_SYSCALL), 0x1f}, "SYSCALL 0x001f", 2},
      {{vmInstr(VM_JF), 300}, "JF      0x012c", 2},
      {{vmInstr(VM_MOVR, 0, 0, 2, 11), 8}, "MOVR    R2 Rb 0x0008", 2},
      {{vmInstr(VM_NEW, VM_DST_REG, VM_SRC_IMM, 1), 12}, "NEW     R1 0x000c", 2},
      {{vmInstr(VM_FLAG, 0, VM_SRC_REG, 3)}, "FLAG    R3 R0", 1},
      {{vmInstr(VM_END)}, "END     ", 1},
      {{vmInstr(VM_HALT)}, "HALT    ", 1},
  };
  for (const listed &r : rows) {
    SCOPED_TRACE(r.text);
    vmStateDef vm;
    vmInit(&vm, 64, 16);
    // Starting at word 3 rather than 0 tells a length from an end position: a one-word instruction
    // must report 1, not 4.
    for (size_t i = 0; i < r.words.size(); i++)
      vm.code[3 + i] = r.words[i];
    int words = 0;
    EXPECT_STREQ(vmInstrText(&vm, 3, &words), r.text);
    EXPECT_EQ(words, r.length);
    vmFree(&vm);
  }
}

TEST(VmList, OperandWordsPastTheCodeReadAsZero)
{
  vmStateDef vm;
  vmInit(&vm, 8, 16);
  // This instruction sits in the last word of the code area, so both of its operands lie outside.
  // The length still counts them.
  vm.code[1] = vmInstr(VM_MOV, VM_DST_ABS, VM_SRC_IMM);
  int words;
  EXPECT_STREQ(vmInstrText(&vm, 1, &words), "MOV     [0x0000] 0x0000");
  EXPECT_EQ(words, 3);
  vmFree(&vm);
}

std::string listing(const vmStateDef *vm)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  vmListing(vm, out);
  // Closing flushes the stream and makes buf and len final, so it must come before the copy. The
  // buffer then belongs to the caller, who frees it.
  fclose(out);
  std::string s(buf, len);
  free(buf);
  return s;
}

TEST(VmList, ListingStopsAtTheFirstEnd)
{
  vmStateDef vm;
  vmInit(&vm, 64, 16);
  int32_t code[] = {0, vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, 14), vmInstr(VM_STACK, 0, VM_SRC_IMM, 15), 2,
                    vmInstr(VM_END), vmInstr(VM_NOP)};
  memcpy(vm.code, code, sizeof code);
  // The address goes from 2 to 4 because STACK takes two words. The zero word lists as HALT
  // without stopping the listing, while END is printed and hides the NOP at word 5.
  EXPECT_EQ(listing(&vm), "0x00000000   HALT    \n"
                          "0x00000001   PUSH    Re\n"
                          "0x00000002   STACK   Rf 0x0002\n"
                          "0x00000004   END     \n");
  vmFree(&vm);
  // Without an END the listing runs to the end of the code area.
  vmInit(&vm, 8, 16);
  vm.code[1] = vmInstr(VM_JMP);
  EXPECT_EQ(listing(&vm), "0x00000000   HALT    \n0x00000001   JMP     0x0000\n");
  vmFree(&vm);
}

}  // namespace
