// Byte helpers the scene's file readers and writers share: a bounded cursor
// over bytes in memory (big- and little-endian numbers), a growing output
// buffer, and whole-file loading.  Nothing here trusts a length it is given:
// a read past the end yields zeros and clears `ok`, which the caller checks
// where the format makes a short input an error.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "intutil.h"

struct scnReaderDef {
  const uint8_t *data;
  int64_t size;
  int64_t pos;
  int ok;  // 0 once a read ran past the end
};

inline void scnReaderInit(scnReaderDef *r, const void *data, int64_t size)
{
  r->data = (const uint8_t *)data;
  r->size = size < 0 ? 0 : size;
  r->pos = 0;
  r->ok = 1;
}

inline int64_t scnLeft(const scnReaderDef *r)
{
  return r->size - r->pos;
}

// n bytes at the cursor, or NULL (ok cleared, cursor at the end) when fewer remain.
inline const uint8_t *scnTake(scnReaderDef *r, int64_t n)
{
  if (n < 0 || n > scnLeft(r)) {
    r->ok = 0;
    r->pos = r->size;
    return NULL;
  }
  const uint8_t *p = r->data + r->pos;
  r->pos += n;
  return p;
}

inline int scnSkip(scnReaderDef *r, int64_t n)
{
  return scnTake(r, n) != NULL;
}

inline int scnGet8(scnReaderDef *r)
{
  const uint8_t *p = scnTake(r, 1);
  return p ? p[0] : 0;
}

inline int scnGetBe16(scnReaderDef *r)
{
  const uint8_t *p = scnTake(r, 2);
  return p ? (p[0] << 8 | p[1]) : 0;
}

inline int32_t scnGetBe32(scnReaderDef *r)
{
  const uint8_t *p = scnTake(r, 4);
  return p ? (int32_t)((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]) : 0;
}

inline float scnGetBeFloat(scnReaderDef *r)
{
  uint32_t u = (uint32_t)scnGetBe32(r);
  float v;
  memcpy(&v, &u, 4);
  return v;
}

inline int scnGetLe16(scnReaderDef *r)
{
  const uint8_t *p = scnTake(r, 2);
  return p ? (p[0] | p[1] << 8) : 0;
}

inline int16_t scnGetLeS16(scnReaderDef *r)
{
  return (int16_t)(uint16_t)scnGetLe16(r);
}

inline uint32_t scnGetLe32(scnReaderDef *r)
{
  const uint8_t *p = scnTake(r, 4);
  return p ? ((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24) : 0;
}

inline float scnGetLeFloat(scnReaderDef *r)
{
  uint32_t u = scnGetLe32(r);
  float v;
  memcpy(&v, &u, 4);
  return v;
}

// The bits of a float as a key for exact equality, -0 taken as 0.
inline uint32_t scnFloatKey(float v)
{
  if (v == 0.0f)
    v = 0.0f;
  uint32_t u;
  memcpy(&u, &v, 4);
  return u;
}

// A growing output buffer; written to a file in one piece.
struct scnWriterDef {
  std::vector<uint8_t> bytes;
};

inline void scnPutBytes(scnWriterDef *w, const void *p, size_t n)
{
  size_t at = w->bytes.size();
  w->bytes.resize(at + n);
  memcpy(w->bytes.data() + at, p, n);
}

inline void scnPut8(scnWriterDef *w, int v)
{
  w->bytes.push_back((uint8_t)v);
}

inline void scnPutBe32(scnWriterDef *w, int32_t v)
{
  uint32_t u = (uint32_t)v;
  uint8_t b[4] = {(uint8_t)(u >> 24), (uint8_t)(u >> 16), (uint8_t)(u >> 8), (uint8_t)u};
  scnPutBytes(w, b, 4);
}

inline void scnPutBeFloat(scnWriterDef *w, float v)
{
  int32_t u;
  memcpy(&u, &v, 4);
  scnPutBe32(w, u);
}

inline void scnPutLe16(scnWriterDef *w, int v)
{
  uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
  scnPutBytes(w, b, 2);
}

inline void scnPutLe32(scnWriterDef *w, uint32_t v)
{
  uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  scnPutBytes(w, b, 4);
}

inline void scnPutLeFloat(scnWriterDef *w, float v)
{
  uint32_t u;
  memcpy(&u, &v, 4);
  scnPutLe32(w, u);
}

// A chunk header: the tag blank-padded to 8 bytes, then the big-endian length.
inline void scnPutChunkHeader(scnWriterDef *w, const char *tag, int32_t length)
{
  char t[8];
  memset(t, ' ', 8);
  memcpy(t, tag, strnlen(tag, 8));
  scnPutBytes(w, t, 8);
  scnPutBe32(w, length);
}

// 1 when every byte reached the file.
inline int scnFlush(scnWriterDef *w, FILE *f)
{
  int ok = w->bytes.empty() || fwrite(w->bytes.data(), 1, w->bytes.size(), f) == w->bytes.size();
  w->bytes.clear();
  return ok;
}

// The whole file into bytes; 0 when it cannot be opened or read or is longer
// than maxBytes.  The path goes through fileOpen ('\\' read as '/', names
// matched case-insensitively).
int scnLoadFile(const char *path, std::vector<uint8_t> *bytes, int64_t maxBytes);
// The same for an open file from its current position to its end.
int scnLoadStream(FILE *f, std::vector<uint8_t> *bytes, int64_t maxBytes);

// Saving: scnCreate opens a temporary file beside path ("wb"; *tmp receives
// its name) and scnCommit flushes and closes it and renames it over path when
// ok is set and every write succeeded, else removes it, so a failed save
// leaves an existing file untouched.  NULL / 0 on failure.
FILE *scnCreate(const char *path, std::string *tmp);
int scnCommit(FILE *f, const std::string &tmp, const char *path, int ok);
