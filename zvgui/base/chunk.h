// Tagged chunk files: {8-byte blank-padded tag, 32-bit big-endian payload
// length, payload}.  Containers hold child chunks; numbers are big-endian and
// floats their IEEE-754 bits.
//
//   offset  size    field
//   0       8       tag, ASCII, blank padded, no terminator
//   8       4       payload length, unsigned big-endian (header not counted)
//   12      length  payload
//
// Reading is bounded: every reader works through a chunkReaderDef cursor that
// knows how many bytes its container has left, so a length that runs past its
// container or the file, a short payload or an unterminated string is a
// failure, never an overrun.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct chunkHeaderDef {
  char tag[9];      // 8 characters and a terminating zero
  int length;       // payload length, native order
};

int byteChunkSize(const char *value = 0);
int wordChunkSize(const short *value = 0);
int dwordChunkSize(const int *value = 0);
int floatChunkSize(const float *value = 0);
// strlen + 1, or 1 for NULL; -1 for a string too long for a chunk.
int stringChunkSize(const char *s);

// Writers write the whole chunk (header and payload) and return 1 when every
// byte was written, 0 otherwise.  A NULL value writes 0 (strings: one zero byte).
int byteChunkWrite(FILE *f, const char *value);
int wordChunkWrite(FILE *f, const short *value);
int dwordChunkWrite(FILE *f, const int *value);
int floatChunkWrite(FILE *f, const float *value);
int stringChunkWrite(FILE *f, const char *s);

// Primitive readers, called after the header: they read exactly the payload.
// They return 1 on success, 0 when the payload is short, has the wrong length
// or (strings) lacks its terminating zero; the output is then left as read so
// far (strings: *out is NULL).
int byteChunkRead(FILE *f, chunkHeaderDef *h, char *out);
int wordChunkRead(FILE *f, chunkHeaderDef *h, short *out);
int dwordChunkRead(FILE *f, chunkHeaderDef *h, int *out);
int floatChunkRead(FILE *f, chunkHeaderDef *h, float *out);
int stringChunkRead(FILE *f, chunkHeaderDef *h, char **out, const char *file = __builtin_FILE(),
                    int line = __builtin_LINE());

short byteSwap16(short *p);
void byteSwap32(int *p);

// ---- Headers and the container loop ----------------------------------------

// Writes a chunk header: tag padded with blanks to 8 bytes, then length.
// Returns 1 on success.
int chunkWriteHeader(FILE *f, const char *tag, int length);

// Reads the next child header inside a container that has `remaining` payload
// bytes left (pass the file's remaining size for a top-level chunk).  Returns
// 1 when a whole header was read and 0 <= length <= remaining - 12 and the file
// still holds length bytes; 0 otherwise (truncated file, negative or huge
// length, child longer than its container).
int chunkHeaderRead(FILE *f, chunkHeaderDef *h, int64_t remaining);

// Skips a payload whose header was read: 1 on success, 0 when the file ends first.
int chunkSkip(FILE *f, const chunkHeaderDef *h);

// Bytes left in the file from the current position (0 on error).  The stream
// must be seekable (files, fmemopen); pipes give 0, so no chunk fits.
int64_t chunkFileRemaining(FILE *f);

// 1 when the header's tag equals the blank-padded 8-character tag.
int chunkIs(const chunkHeaderDef *h, const char *tag);

// ---- The container cursor --------------------------------------------------

// The children of a container, one header at a time.  Every container reader
// follows one loop:
//   chunkReaderDef kids = chunkReaderOf(f, header->length);
//   chunkHeaderDef h;
//   while (chunkNext(&kids, &h)) {
//     if (chunkIs(&h, "float   ")) { if (!floatChunkRead(f, &h, &v)) return 0; }
//     else if (!chunkSkip(f, &h)) return 0;
//   }
//   return !kids.failed;
// The body reads or skips each child's whole payload before the next call.
struct chunkReaderDef {
  FILE *f;
  int64_t left;  // container bytes after the last child handed out
  int failed;    // 1 once a child's header was short or did not fit in `left`
};

// A cursor over `length` bytes of children starting at f's position (the
// payload length of the container, less any fixed fields already read; the
// file's remaining size for top-level chunks).  A length of 0 or less holds
// no child.
chunkReaderDef chunkReaderOf(FILE *f, int64_t length);

// Reads the next child's header into *h (chunkHeaderRead bounded by what is
// left) and counts the whole child as used.  1 when a child follows; 0 at the
// end of the container, or when the header fails, which sets r->failed.
int chunkNext(chunkReaderDef *r, chunkHeaderDef *h);

// Skips every child in the next `length` bytes: 1 when they are whole chunks
// that fill it, 0 otherwise.
int chunkSkipAll(FILE *f, int64_t length);

// Big-endian fixed fields inside a payload: write returns 1 on success, read
// returns 1 when all bytes were there.
int chunkWriteInt(FILE *f, int32_t v);
int chunkWriteFloat(FILE *f, float v);
int chunkReadInt(FILE *f, int32_t *v);
int chunkReadFloat(FILE *f, float *v);
int chunkWriteBytes(FILE *f, const void *p, int64_t n);
int chunkReadBytes(FILE *f, void *p, int64_t n);
