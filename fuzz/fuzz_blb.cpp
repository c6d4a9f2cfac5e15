// Imports the input as a .blb text file.  Besides the sanitizers: a refused
// file leaves the blob as it was, and every component read is a sphere.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include "blobfile.h"
#include "fuzzkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  char path[64];
  if (!fuzzTempFile(data, size, "fuzz_blb", path))
    return 0;
  int64_t before = memLiveBlocks();
  blobDef *blob = blobNew(3);
  int ok = blobReadText(blob, path);
  unlink(path);
  if (!ok && (blob->threshold != 3 || blob->count != 0))
    abort();
  for (int i = 0; i < blob->count; i++)
    if (blob->components[i]->kind != BLOB_SPHERE)
      abort();
  blobFree(blob);
  if (memLiveBlocks() != before)
    abort();  // the import left a block behind
  return 0;
}
