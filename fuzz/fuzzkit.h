// The loop the chunk fuzz targets share: the input is read as a run of
// chunks, each header handed to the target's reader.  Checked here for every
// target: a read that succeeds ends exactly at its chunk's end, and whatever
// the reads do, no allocator block is left alive afterwards.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "chunk.h"
#include "raster.h"
#include "zvmem.h"

// Reads chunks from f until `left` bytes are used up, calling
// read(f, &h, at) for each header, `at` being the chunk's offset (header
// included) in the stream.  1 when the chunks fill `left` exactly; 0 at the
// first header or read that fails.
template <typename Read>
int fuzzReadChunks(FILE *f, int64_t left, Read read)
{
  chunkReaderDef kids = chunkReaderOf(f, left);
  chunkHeaderDef h;
  while (chunkNext(&kids, &h)) {
    int64_t at = (int64_t)ftello(f) - 12;
    if (!read(f, &h, at))
      return 0;
    if ((int64_t)ftello(f) != at + 12 + h.length)
      abort();  // a reader stopped short of, or ran past, its chunk
  }
  return !kids.failed && kids.left == 0;
}

// The whole input as one stream for readers of whole files: read(f, size)
// gets it through fmemopen; afterwards no allocator block may be left alive.
template <typename Read>
int fuzzStreamInput(const uint8_t *data, size_t size, Read read)
{
  if (size == 0)
    return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f)
    return 0;
  int64_t before = memLiveBlocks();
  read(f, size);
  fclose(f);
  if (memLiveBlocks() != before)
    abort();  // a read left a block behind
  return 0;
}

// The whole input as top-level chunks, read through fuzzReadChunks.
template <typename Read>
int fuzzChunkInput(const uint8_t *data, size_t size, Read read)
{
  return fuzzStreamInput(data, size, [&](FILE *f, size_t) { fuzzReadChunks(f, chunkFileRemaining(f), read); });
}

// Writes a record that was read back into memory through write(out), which
// returns nonzero when it wrote what it should; the bytes must equal the
// chunk the record came from, header included.
template <typename Write>
void fuzzCheckRewrite(Write write, const chunkHeaderDef *h, const uint8_t *chunk)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  if (!out)
    return;
  int ok = write(out);
  fclose(out);
  if (!ok || (int64_t)len != (int64_t)h->length + 12 || memcmp(buf, chunk, len) != 0)
    abort();
  free(buf);
}

// For the image file targets: a raster that comes back has a size within the
// readers' limits.  Frees it.
inline void fuzzCheckRaster(rasterDef *r)
{
  if (r && (r->width < 1 || r->height < 1 || (int64_t)r->width * r->height > ((int64_t)1 << 26)))
    abort();
  rasterFree(r);
}

// For the targets whose reader takes a path: writes the input to a new file
// under /tmp named from prefix and puts its path in path (at least 64
// bytes); 1 on success.  The caller unlinks it.
inline int fuzzTempFile(const uint8_t *data, size_t size, const char *prefix, char *path)
{
  snprintf(path, 64, "/tmp/%s_XXXXXX", prefix);
  int fd = mkstemp(path);
  if (fd < 0)
    return 0;
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(path);
    return 0;
  }
  size_t n = size ? fwrite(data, 1, size, f) : 0;  // an empty input may come as a null pointer
  if (fclose(f) != 0 || n != size) {
    unlink(path);
    return 0;
  }
  return 1;
}
