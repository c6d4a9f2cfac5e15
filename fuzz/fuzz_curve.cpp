// Reads the input as a run of "curve3d " and "curve2d " chunks; anything else
// is skipped.  Besides the sanitizers: a curve read back writes a chunk that
// reads back to the same bytes again, flattens and edits without harm, a
// refused read leaves the record empty, and nothing leaks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "curve2d.h"
#include "curve3d.h"
#include "fuzzkit.h"
#include "tables.h"

namespace {

template <typename Write>
std::string bytesOf(Write write)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  if (!out)
    return std::string();
  write(out);
  fclose(out);
  std::string s(buf, len);
  free(buf);
  return s;
}

// Written once, read back, written again: the two writes agree.
template <typename T, typename Read, typename Write>
void checkStable(T *rec, T *again, Read read, Write write)
{
  std::string first = bytesOf([&](FILE *out) { return write(out, rec); });
  FILE *in = fmemopen((void *)first.data(), first.size(), "rb");
  chunkHeaderDef h;
  if (!in || !chunkHeaderRead(in, &h, (int64_t)first.size()) || !read(in, &h, again))
    abort();  // what we wrote must read back
  fclose(in);
  if (bytesOf([&](FILE *out) { return write(out, again); }) != first)
    abort();
}

int readChunk(FILE *f, chunkHeaderDef *h)
{
  if (chunkIs(h, "curve3d ")) {
    curve3dDef *c = curve3dNew(0), *again = curve3dNew(0);
    int ok = curve3dChunkRead(f, h, c) != NULL;
    if (!ok && (c->count || c->points))
      abort();
    if (ok && c->count <= 4096) {
      checkStable(c, again, curve3dChunkRead, curve3dChunkWrite);
      poly3dFree(curve3dToPoly3d(c, 3));
      int index;
      curve3dAddPointNear(c, 0.5f, 0.5f, 0.5f, &index);
      curve3dDeletePoint(c, c->count / 2);
      curve3dMakeSpline(c, 0, 1);
      curve3dMakeStraight(c, 0, c->count - 1);
    }
    curve3dFree(c);
    curve3dFree(again);
    return ok;
  }
  if (chunkIs(h, "curve2d ")) {
    curve2dDef *c = curve2dNew(0), *again = curve2dNew(0);
    int ok = curve2dChunkRead(f, h, c) != NULL;
    if (!ok && (c->count || c->points))
      abort();
    if (ok && c->count <= 4096) {
      checkStable(c, again, curve2dChunkRead, curve2dChunkWrite);
      curve2dSignedArea(c);
      curve2dAddPointNear(c, 0.5f, 0.5f);
      curve2dElevateSpan(c, 0);
      curve2dDeletePoint(c, c->count - 1);
      curve2dParallel(c, 1.0f);
      curve2dRotate(c, 1000);
    }
    curve2dFree(c);
    curve2dFree(again);
    return ok;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  trigInit();
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readChunk(f, h); });
}
