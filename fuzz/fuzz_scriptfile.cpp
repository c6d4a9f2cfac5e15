// The script file readers on arbitrary files: the first byte picks text or
// binary and the byte order and seeds the order of the reads, the rest is
// the file.  Every read stays in bounds, the reads end at the end of the
// file, and the context's release leaves no block and no stream behind.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "scrctx.h"
#include "zvmem.h"
#include "zvsfile.h"
#include "zvstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1)
    return 0;
  int fd = memfd_create("zvsfile", 0);
  if (fd < 0)
    return 0;
  if (size > 1 && write(fd, data + 1, size - 1) != (ssize_t)(size - 1)) {
    close(fd);
    return 0;
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int64_t before = memLiveBlocks();
  scriptContextDef *ctx = scriptContextNew(0);
  int32_t args[7] = {scriptStringValue(ctx, scriptStringNew(ctx, path)), (data[0] >> 1) & 1, 0, 0, 0, 0, 0};
  int32_t f = (data[0] & 1) ? readFileBinaryNew(ctx, args) : readFileTextNew(ctx, args);
  if (!f)
    abort();
  args[0] = f;
  vmSyscallFn reads[] = {readFileGetLine, readFileGetByte, readFileGetWord, readFileGetDWord, readFileGetFloat};
  unsigned pick = data[0] >> 2;
  size_t calls = 0;
  while (!readFileIsEof(ctx, args)) {
    reads[pick % 5](ctx, args);
    pick = pick * 5 + 3;
    if (++calls > size + 8)
      abort();  // every read moves on
  }
  if (data[0] & 0x80)
    readFileClose(ctx, args);  // else the context's release closes it
  scriptContextFree(ctx);
  if (memLiveBlocks() != before)
    abort();
  close(fd);
  return 0;
}
