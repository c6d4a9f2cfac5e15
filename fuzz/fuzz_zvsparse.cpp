// Parses the input as a zvScript file behind one builtin declaration.
// Besides the sanitizers: the parse ends (the grammar is bounded by its
// stack), the tree and the tables are released, and no allocator block
// outlives the compile.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "synttree.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvsbuf.h"
#include "zvserror.h"
#include "zvsparse.h"
#include "zvssym.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > 1 << 20)
    return 0;
  int64_t before = memLiveBlocks();
  compileTraceEnable(0);
  compileErrorsClear();
  builtinDeclare("extern funcdef int abs(int a);", NULL);
  sbufAppendLine("extern funcdef int abs(int a);");
  compileTablesInit();
  int base = 1 - sbufLineCount();
  if (size) {
    FILE *f = fmemopen((void *)data, size, "rb");
    if (f) {
      sbufAppendFile(f);
      fclose(f);
    }
  }
  int r = scriptParseSource(base);
  if (r != 0 && r != 1)
    abort();
  if (syntRoot && syntRoot->kind != SYNT_ROOT)
    abort();
  if (compileErrorCount() > COMPILE_MESSAGE_CAP + 1)
    abort();
  syntRootFree();
  compileTablesFree();
  builtinsFree();
  namedConstsFree();
  compileErrorsClear();
  sbufFree();
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
