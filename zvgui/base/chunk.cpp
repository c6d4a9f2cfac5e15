// Tagged chunk primitives, byte order and the bounded container loop.
// Numbers are encoded and decoded byte by byte in big-endian order, so the
// code does not depend on the machine's own order.
#include "chunk.h"

#include <string.h>
#include <sys/stat.h>

#include "zvmem.h"

namespace {

const int kHeaderSize = 12;

// The tag as stored: up to 8 characters, blank padded.  0 when it is longer.
int padTag(const char *tag, char out[8])
{
  size_t n = tag ? strlen(tag) : 0;
  if (n > 8)
    return 0;
  memset(out, ' ', 8);
  memcpy(out, tag, n);
  return 1;
}

void putBe32(unsigned char *p, uint32_t v)
{
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

uint32_t getBe32(const unsigned char *p)
{
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

uint32_t floatBits(float v)
{
  uint32_t u;
  memcpy(&u, &v, 4);
  return u;
}

// A whole primitive chunk: header and payload in one write.
int writePrimitive(FILE *f, const char *tag, const void *payload, int n)
{
  return chunkWriteHeader(f, tag, n) && chunkWriteBytes(f, payload, n);
}

// Reads a primitive's payload of exactly n bytes.
int readPayload(FILE *f, const chunkHeaderDef *h, unsigned char *buf, int n)
{
  return f && h && h->length == n && chunkReadBytes(f, buf, n);
}

// A 4-byte big-endian primitive payload (dword, float bits).
int readPayload32(FILE *f, const chunkHeaderDef *h, uint32_t *v)
{
  unsigned char b[4];
  if (!readPayload(f, h, b, 4))
    return 0;
  *v = getBe32(b);
  return 1;
}

}  // namespace

int byteChunkSize(const char *) { return 1; }
int wordChunkSize(const short *) { return 2; }
int dwordChunkSize(const int *) { return 4; }
int floatChunkSize(const float *) { return 4; }

int stringChunkSize(const char *s)
{
  // A string longer than a chunk can hold has no valid size; writers refuse it.
  size_t n = s ? strlen(s) + 1 : 1;
  return n > INT32_MAX ? -1 : (int)n;
}

int byteChunkWrite(FILE *f, const char *value)
{
  unsigned char b = value ? (unsigned char)*value : 0;
  return writePrimitive(f, "byte", &b, 1);
}

int wordChunkWrite(FILE *f, const short *value)
{
  uint16_t v = value ? (uint16_t)*value : 0;
  unsigned char b[2] = {(unsigned char)(v >> 8), (unsigned char)v};
  return writePrimitive(f, "word", b, 2);
}

int dwordChunkWrite(FILE *f, const int *value)
{
  unsigned char b[4];
  putBe32(b, value ? (uint32_t)*value : 0);
  return writePrimitive(f, "dword", b, 4);
}

int floatChunkWrite(FILE *f, const float *value)
{
  unsigned char b[4];
  putBe32(b, value ? floatBits(*value) : 0);
  return writePrimitive(f, "float", b, 4);
}

int stringChunkWrite(FILE *f, const char *s)
{
  int n = stringChunkSize(s);
  if (n < 1)
    return 0;
  if (!s)
    return writePrimitive(f, "string", "", 1);
  return writePrimitive(f, "string", s, n);
}

int byteChunkRead(FILE *f, chunkHeaderDef *h, char *out)
{
  unsigned char b[1];
  if (!readPayload(f, h, b, 1))
    return 0;
  if (out)
    *out = (char)b[0];
  return 1;
}

int wordChunkRead(FILE *f, chunkHeaderDef *h, short *out)
{
  unsigned char b[2];
  if (!readPayload(f, h, b, 2))
    return 0;
  if (out)
    *out = (short)(uint16_t)(b[0] << 8 | b[1]);
  return 1;
}

int dwordChunkRead(FILE *f, chunkHeaderDef *h, int *out)
{
  uint32_t v;
  if (!readPayload32(f, h, &v))
    return 0;
  if (out)
    *out = (int)v;
  return 1;
}

int floatChunkRead(FILE *f, chunkHeaderDef *h, float *out)
{
  uint32_t v;
  if (!readPayload32(f, h, &v))
    return 0;
  if (out)
    memcpy(out, &v, 4);
  return 1;
}

int stringChunkRead(FILE *f, chunkHeaderDef *h, char **out, const char *file, int line)
{
  if (!out)
    return 0;
  *out = NULL;
  // The length is checked against the file before anything is allocated, so a
  // forged length cannot ask for gigabytes.
  if (!f || !h || h->length < 1 || h->length > chunkFileRemaining(f))
    return 0;
  char *s = (char *)memAlloc(h->length, file, line);
  if (!s)
    return 0;
  if (!chunkReadBytes(f, s, h->length) || s[h->length - 1] != 0) {
    memFree(s);
    return 0;
  }
  *out = s;
  return 1;
}

short byteSwap16(short *p)
{
  uint16_t v = (uint16_t)*p;
  *p = (short)(uint16_t)(v << 8 | v >> 8);
  return *p;
}

void byteSwap32(int *p)
{
  uint32_t v = (uint32_t)*p;
  *p = (int)(v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24);
}

// ---- Headers and the container loop ----------------------------------------

int chunkWriteHeader(FILE *f, const char *tag, int length)
{
  unsigned char b[kHeaderSize];
  if (!f || length < 0 || !padTag(tag, (char *)b))
    return 0;
  putBe32(b + 8, (uint32_t)length);
  return fwrite(b, 1, kHeaderSize, f) == (size_t)kHeaderSize;
}

int64_t chunkFileRemaining(FILE *f)
{
  if (!f)
    return 0;
  int64_t pos = (int64_t)ftello(f);
  if (pos < 0)
    return 0;
  // A regular file's size comes from fstat: seeking to the end would throw
  // away the stream's read buffer on every header.
  struct stat st;
  int fd = fileno(f);
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    return st.st_size > pos ? (int64_t)st.st_size - pos : 0;
  if (fseeko(f, 0, SEEK_END) != 0)
    return 0;
  int64_t end = (int64_t)ftello(f);
  if (fseeko(f, (off_t)pos, SEEK_SET) != 0 || end < pos)
    return 0;
  return end - pos;
}

int chunkHeaderRead(FILE *f, chunkHeaderDef *h, int64_t remaining)
{
  if (!h)
    return 0;
  h->tag[0] = 0;
  h->length = 0;
  unsigned char b[kHeaderSize];
  if (!f || remaining < kHeaderSize || !chunkReadBytes(f, b, kHeaderSize))
    return 0;
  memcpy(h->tag, b, 8);
  h->tag[8] = 0;
  uint32_t len = getBe32(b + 8);
  if (len > INT32_MAX || (int64_t)len > remaining - kHeaderSize || (int64_t)len > chunkFileRemaining(f))
    return 0;
  h->length = (int)len;
  return 1;
}

int chunkSkip(FILE *f, const chunkHeaderDef *h)
{
  if (!f || !h || h->length < 0)
    return 0;
  // fseek happily moves past the end of a file, so the length is checked first.
  if (h->length > chunkFileRemaining(f))
    return 0;
  return fseeko(f, (off_t)h->length, SEEK_CUR) == 0;
}

chunkReaderDef chunkReaderOf(FILE *f, int64_t length)
{
  chunkReaderDef r;
  r.f = f;
  r.left = length;
  r.failed = 0;
  return r;
}

int chunkNext(chunkReaderDef *r, chunkHeaderDef *h)
{
  if (r->failed || r->left <= 0)
    return 0;
  if (!chunkHeaderRead(r->f, h, r->left)) {
    r->failed = 1;
    return 0;
  }
  r->left -= (int64_t)h->length + kHeaderSize;
  return 1;
}

int chunkSkipAll(FILE *f, int64_t length)
{
  chunkReaderDef r = chunkReaderOf(f, length);
  chunkHeaderDef h;
  while (chunkNext(&r, &h)) {
    if (!chunkSkip(f, &h))
      return 0;
  }
  return !r.failed;
}

int chunkIs(const chunkHeaderDef *h, const char *tag)
{
  char padded[8];
  return h && padTag(tag, padded) && memcmp(h->tag, padded, 8) == 0;
}

int chunkWriteInt(FILE *f, int32_t v)
{
  unsigned char b[4];
  putBe32(b, (uint32_t)v);
  return chunkWriteBytes(f, b, 4);
}

int chunkWriteFloat(FILE *f, float v) { return chunkWriteInt(f, (int32_t)floatBits(v)); }

int chunkReadInt(FILE *f, int32_t *v)
{
  unsigned char b[4];
  if (!chunkReadBytes(f, b, 4))
    return 0;
  if (v)
    *v = (int32_t)getBe32(b);
  return 1;
}

int chunkReadFloat(FILE *f, float *v)
{
  int32_t bits;
  if (!chunkReadInt(f, &bits))
    return 0;
  if (v)
    memcpy(v, &bits, 4);
  return 1;
}

int chunkWriteBytes(FILE *f, const void *p, int64_t n)
{
  if (!f || n < 0 || (n > 0 && !p))
    return 0;
  return fwrite(p, 1, (size_t)n, f) == (size_t)n;
}

int chunkReadBytes(FILE *f, void *p, int64_t n)
{
  if (!f || n < 0 || (n > 0 && !p))
    return 0;
  return fread(p, 1, (size_t)n, f) == (size_t)n;
}
