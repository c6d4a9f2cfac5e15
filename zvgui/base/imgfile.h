// Image files: rasters read from and written to PCX, TGA, BMP, GIF (read),
// TIFF (write) and JPEG.  Every codec opens and closes its own file, shows no
// message, and returns NULL (readers) or 0 (writers) when it cannot open the
// file, refuses the content or (writers) any write or the close fails.
// Readers check every size, count and offset against the input: a header that
// claims more than the file can hold, or an image over 8192 x 8192 pixels,
// gives NULL.  Rasters returned are new; free them with rasterFree.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct rasterDef;
struct morasterDef;

// Chooses the codec by the extension after the last '.', spelt all in lower
// case or all in upper case: .pcx .gif .bmp .tga .jpg .jpeg (load) and
// .pcx .bmp .tga .jpg .tif .tiff (save).  Anything else gives NULL / 0.
rasterDef *rasterLoad(const char *path);
int rasterSave(rasterDef *r, const char *path);

rasterDef *pcxRead(const char *path);
// 256-colour run-length PCX; more colours are merged to the 256 most used.
// Refuses images wider than 32767 or taller than 32768 pixels.
int pcxWrite(rasterDef *r, const char *path);

rasterDef *tgaRead(const char *path);
// 24-bit top-first TGA; refuses images over 32767 pixels on a side.
int tgaWrite(rasterDef *r, const char *path);
// 32-bit TGA: colour from rgb (black without it), alpha from alpha (0 without
// it).  Refuses both NULL, different sizes, or sides over 32767.
int tgaWriteRgba(rasterDef *rgb, morasterDef *alpha, const char *path);

rasterDef *bmpRead(const char *path);
// As bmpRead, but 8-bit pixels keep their palette index as the pixel value.
rasterDef *bmpReadIndexed(const char *path);
// 24-bit uncompressed BMP, bottom row first.
int bmpWrite(rasterDef *r, const char *path);

// The last image of the file, at its own size.
rasterDef *gifRead(const char *path);
// Uncompressed 8-bit RGB TIFF; refuses sides over 65535 pixels.
int tiffWrite(rasterDef *r, const char *path);
rasterDef *jpegRead(const char *path);
// Baseline JPEG at the library's default quality.
int jpegWrite(rasterDef *r, const char *path);

// The same readers over bytes in memory (fuzz targets, embedded images).
rasterDef *pcxReadMem(const uint8_t *data, size_t size);
rasterDef *tgaReadMem(const uint8_t *data, size_t size);
rasterDef *bmpReadMem(const uint8_t *data, size_t size, int indexed);
rasterDef *gifReadMem(const uint8_t *data, size_t size);
rasterDef *jpegReadMem(const uint8_t *data, size_t size);
