// Shared by the image codecs only: a bounded byte cursor over a file read
// into memory, the size limits every reader applies, and a checked writer.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct rasterDef;

// Largest image a reader accepts: 8192 x 8192 pixels (256 MiB as a raster).
#define IMG_MAX_PIXELS ((int64_t)1 << 26)
// No format here packs more than this many pixels into one byte of input
// (GIF's full dictionary and TGA's run packets come nearest), so a header that
// claims more is a lie about a short file.  Small images are always allowed so
// truncated files still give their partly black raster.
#define IMG_MAX_PIXELS_PER_BYTE 4096
#define IMG_SMALL_PIXELS ((int64_t)1 << 20)
// Files longer than this are not read.
#define IMG_MAX_FILE_BYTES ((int64_t)1 << 30)

// Reading past the end yields zeros and sets `ended`; callers check it where
// the format makes a short file an error.
struct imgReaderDef {
  const uint8_t *data;
  int64_t size;
  int64_t pos;
  int ended;
};

void imgReaderInit(imgReaderDef *rd, const uint8_t *data, size_t size);
int imgGet8(imgReaderDef *rd);
int imgGetLe16(imgReaderDef *rd);
uint32_t imgGetLe32(imgReaderDef *rd);
// Copies n bytes (zeros past the end); 1 when all were there.
int imgGetBytes(imgReaderDef *rd, uint8_t *out, int64_t n);
void imgSkip(imgReaderDef *rd, int64_t n);
void imgSeek(imgReaderDef *rd, int64_t pos);
int64_t imgLeft(const imgReaderDef *rd);

// Reads the whole file at path into a new memAlloc'd block; 1 on success
// (*data may be NULL for an empty file), 0 when it cannot be opened or read
// or is longer than IMG_MAX_FILE_BYTES.  Free *data with memFree.
int imgLoadFile(const char *path, uint8_t **data, int64_t *size);

// Reads the file at path and decodes it with decode; NULL when the file
// cannot be read.
rasterDef *imgReadPath(const char *path, rasterDef *(*decode)(const uint8_t *data, size_t size));

// Packs width pixels into 3 bytes each: red, green, blue, or with bgr set
// blue, green, red.
void imgPackRow(const uint32_t *row, int width, uint8_t *out, int bgr);

// 1 when a width x height image may be allocated for an input of inputBytes.
int imgSizeOk(int64_t width, int64_t height, int64_t inputBytes);
// 1 when decoding units bytes (lines wider than the image, several planes)
// is in proportion to the input, by the same measure as imgSizeOk.
int imgWorkOk(int64_t units, int64_t inputBytes);

// Buffered writer that remembers the first failure.  A path naming an existing
// regular file is written to a temporary file beside it that replaces it only
// once everything was written (in place when the folder takes no new files);
// a new file that fails is removed.
struct imgWriterDef {
  FILE *f;
  char *path;       // the destination, '\\' turned into '/'
  char *tmpPath;    // the temporary file beside path (fileCreateBeside)
  int failed;
  int used;         // bytes waiting in buf
  uint8_t *buf;
};

// 1 when the file was opened; 0 (nothing left open) otherwise.
int imgWriterOpen(imgWriterDef *w, const char *path);
void imgPut8(imgWriterDef *w, int v);
void imgPutLe16(imgWriterDef *w, int v);
void imgPutLe32(imgWriterDef *w, uint32_t v);
void imgPutBytes(imgWriterDef *w, const void *p, int64_t n);
// Flushes and closes; 1 when every write and the close succeeded.  Always
// releases the writer.
int imgWriterClose(imgWriterDef *w);
// Closes and discards what was written (refused content found late).
void imgWriterAbort(imgWriterDef *w);
