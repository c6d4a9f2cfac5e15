// Scans the input as zvScript source.  Besides the sanitizers: every token
// is a known kind, names and literal texts are freed, and no allocator
// block outlives the scan.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "zvmem.h"
#include "zvsbuf.h"
#include "zvscan.h"
#include "zvsgram.hpp"
#include "zvssym.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0 || size > 1 << 20)
    return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f)
    return 0;
  int64_t before = memLiveBlocks();
  compileTraceEnable(0);
  compileTablesInit();
  sbufAppendFile(f);
  fclose(f);
  scanReadPos = sbufText();
  scanReset();
  yylineno = 1;
  size_t count = 0;
  for (int t; (t = yylex()) != 0;) {
    if (++count > size + 1)
      abort();  // every token uses up at least one byte
    if (t == IDENT || t == STRING_LIT)
      memFree(yylval.name);
    else if (t < 0 || (t > 255 && t < IDENT) || t > RELEASE_KW)
      abort();
  }
  scanReset();
  sbufFree();
  compileTablesFree();
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
