// GIF reader: the last image of the file, LZW decoded with one 4096-entry
// dictionary of prefix links.
//
//   "GIF" + 3-byte version
//   screen descriptor: width 2, height 2, packed 1 (0x80 global table, size
//     2^((packed & 7) + 1)), background 1, aspect 1; then the global table
//   blocks: 0x21 extension (label, sub-blocks), 0x2C image, 0x3B trailer
//   image descriptor: left 2, top 2, width 2, height 2, packed 1 (0x80 local
//     table, 0x40 interlaced); table; code size 1; data sub-blocks
//   sub-block: length byte (0 ends the chain), then that many bytes
#include <string.h>

#include "imgfile.h"
#include "imgint.h"
#include "raster.h"
#include "zvmem.h"

#define GIF_TABLE 4096
#define GIF_NONE 0xFFFF

struct gifEntryDef {
  uint16_t prefix;   // GIF_NONE for the single bytes
  uint16_t length;   // bytes in the entry's string
  uint8_t first;     // first byte of the string
  uint8_t last;      // last byte of the string
};

struct gifDef {
  imgReaderDef rd;
  int globalFlag;
  uint8_t global[256 * 3];
  int globalSize;              // entries
  uint32_t palette[256];
  int width, height;           // the current image
  uint8_t *indices;            // width * height decoded indices
  int64_t count;               // indices produced, stored or not
  // LZW state
  int codeSize, codeWidth, mask, clear, end, next, prev;
  gifEntryDef *dict;
  // Data sub-block reading
  int blockLeft;               // bytes left in the current sub-block
  int blocksDone;              // the terminator (or the end of input) was met
  uint32_t bits;
  int bitCount;
};

static int gifCheckSignature(gifDef *g)
{
  uint8_t sig[6];
  return imgGetBytes(&g->rd, sig, 6) && memcmp(sig, "GIF", 3) == 0;
}

static int gifReadScreen(gifDef *g)
{
  imgGetLe16(&g->rd);
  imgGetLe16(&g->rd);
  int packed = imgGet8(&g->rd);
  imgGet8(&g->rd);
  imgGet8(&g->rd);
  g->globalFlag = (packed & 0x80) != 0;
  if (g->globalFlag) {
    g->globalSize = 1 << ((packed & 7) + 1);
    imgGetBytes(&g->rd, g->global, g->globalSize * 3);
  }
  return !g->rd.ended;
}

// Sub-blocks until a length of 0; 0 when the input ends first.
static int gifSkipSubBlocks(gifDef *g)
{
  for (;;) {
    if (imgLeft(&g->rd) < 1)
      return 0;
    int n = imgGet8(&g->rd);
    if (n == 0)
      return 1;
    if (imgLeft(&g->rd) < n)
      return 0;
    imgSkip(&g->rd, n);
  }
}

static int gifSkipExtension(gifDef *g)
{
  if (imgLeft(&g->rd) < 1)
    return 0;
  imgGet8(&g->rd);
  return gifSkipSubBlocks(g);
}

static void gifSetPalette(gifDef *g, const uint8_t *table, int entries)
{
  memset(g->palette, 0, sizeof g->palette);
  for (int i = 0; i < entries; i++)
    g->palette[i] = (uint32_t)(table[3 * i] << 16 | table[3 * i + 1] << 8 | table[3 * i + 2]);
}

// Next data byte; -1 when the sub-blocks (or the input) end.
static int gifNextByte(gifDef *g)
{
  while (g->blockLeft == 0) {
    if (g->blocksDone || imgLeft(&g->rd) < 1) {
      g->blocksDone = 1;
      return -1;
    }
    g->blockLeft = imgGet8(&g->rd);
    if (g->blockLeft == 0) {
      g->blocksDone = 1;
      return -1;
    }
  }
  if (imgLeft(&g->rd) < 1) {
    g->blocksDone = 1;
    return -1;
  }
  g->blockLeft--;
  return imgGet8(&g->rd);
}

// Writes the string of entry k, first byte to last, following the prefix
// links from its end.
static void gifOutputString(gifDef *g, int k)
{
  int64_t total = (int64_t)g->width * g->height;
  int len = g->dict[k].length;
  int64_t at = g->count;
  g->count += len;
  for (int i = len - 1; i >= 0; i--, k = g->dict[k].prefix)
    if (at + i < total)
      g->indices[at + i] = g->dict[k].last;
}

static void gifClear(gifDef *g)
{
  g->codeWidth = g->codeSize + 1;
  g->mask = (1 << g->codeWidth) - 1;
  g->next = g->clear + 2;
  g->prev = GIF_NONE;
}

static void gifAddEntry(gifDef *g, int prefix, int last)
{
  if (g->next >= GIF_TABLE)
    return;
  gifEntryDef *e = &g->dict[g->next];
  e->prefix = (uint16_t)prefix;
  e->first = g->dict[prefix].first;
  e->last = (uint8_t)last;
  e->length = (uint16_t)(g->dict[prefix].length + 1);
  g->next++;
  if ((g->next & g->mask) == 0 && g->next < GIF_TABLE) {
    g->codeWidth++;
    g->mask = 2 * g->mask + 1;
  }
}

static void gifDecodeCode(gifDef *g, int k)
{
  if (k == g->clear) {
    gifClear(g);
    return;
  }
  if (k < g->next) {
    gifOutputString(g, k);
    if (g->prev != GIF_NONE)
      gifAddEntry(g, g->prev, g->dict[k].first);
  } else if (k == g->next && g->prev != GIF_NONE) {
    int at = g->next;
    gifAddEntry(g, g->prev, g->dict[g->prev].first);
    // With a full dictionary nothing was added: there is no string to write.
    if (g->next == at)
      return;
    gifOutputString(g, k);
  } else {
    return;
  }
  g->prev = k;
}

// The LZW data of one image; 1 when it gave exactly width * height indices.
// The data's sub-blocks are consumed up to their terminator in every case.
static int gifDecode(gifDef *g)
{
  if (imgLeft(&g->rd) < 1)
    return 0;
  g->codeSize = imgGet8(&g->rd);
  g->blockLeft = 0;
  g->blocksDone = 0;
  g->bits = 0;
  g->bitCount = 0;
  g->count = 0;
  // Larger code sizes would put the clear code beyond the dictionary.
  if (g->codeSize < 1 || g->codeSize > 11) {
    gifSkipSubBlocks(g);
    return 0;
  }
  g->dict = (gifEntryDef *)memCalloc(GIF_TABLE, sizeof(gifEntryDef));
  if (!g->dict)
    return 0;
  g->clear = 1 << g->codeSize;
  g->end = g->clear + 1;
  for (int i = 0; i < g->clear; i++) {
    g->dict[i].prefix = GIF_NONE;
    g->dict[i].length = 1;
    g->dict[i].first = g->dict[i].last = (uint8_t)i;
  }
  gifClear(g);
  int64_t total = (int64_t)g->width * g->height;
  for (;;) {
    while (g->bitCount < g->codeWidth) {
      int b = gifNextByte(g);
      if (b < 0)
        break;
      g->bits |= (uint32_t)b << g->bitCount;
      g->bitCount += 8;
    }
    if (g->bitCount < g->codeWidth)
      break;
    int k = (int)(g->bits & (uint32_t)g->mask);
    g->bits >>= g->codeWidth;
    g->bitCount -= g->codeWidth;
    if (k == g->end)
      break;
    gifDecodeCode(g, k);
    // Past the image the result is decided; only the position still matters.
    if (g->count > total)
      break;
  }
  memFree(g->dict);
  g->dict = NULL;
  if (!g->blocksDone) {
    // Finish the current sub-block, then the rest of the chain.
    imgSkip(&g->rd, g->blockLeft);
    if (!gifSkipSubBlocks(g))
      return 0;
  }
  return g->count == total;
}

static void gifCopyLine(gifDef *g, const uint8_t *line, uint32_t *row)
{
  for (int x = 0; x < g->width; x++)
    row[x] = g->palette[line[x]];
}

// NULL when the image has no colour table or its data does not decode to
// exactly width * height indices; *fatal is set when the input ends inside it.
static rasterDef *gifReadImage(gifDef *g, int *fatal)
{
  imgGetLe16(&g->rd);
  imgGetLe16(&g->rd);
  g->width = imgGetLe16(&g->rd);
  g->height = imgGetLe16(&g->rd);
  int packed = imgGet8(&g->rd);
  if (packed & 0x80) {
    uint8_t local[256 * 3];
    int n = 1 << ((packed & 7) + 1);
    imgGetBytes(&g->rd, local, n * 3);
    gifSetPalette(g, local, n);
  } else if (g->globalFlag) {
    gifSetPalette(g, g->global, g->globalSize);
  }
  if (g->rd.ended) {
    *fatal = 1;
    return NULL;
  }
  int hasTable = (packed & 0x80) || g->globalFlag;
  if (!hasTable || !imgSizeOk(g->width, g->height, g->rd.size)) {
    // Step over the data so a later image can still be read.
    imgGet8(&g->rd);
    if (!gifSkipSubBlocks(g))
      *fatal = 1;
    return NULL;
  }
  int64_t total = (int64_t)g->width * g->height;
  g->indices = (uint8_t *)memAlloc(total);
  if (!g->indices) {
    *fatal = 1;
    return NULL;
  }
  int ok = gifDecode(g);
  if (g->rd.ended)
    *fatal = 1;
  rasterDef *r = ok ? rasterNew(g->width, g->height, 0) : NULL;
  if (r) {
    if (packed & 0x40) {
      // The four interlace passes: rows 0, 8, ..; 4, 12, ..; 2, 6, ..; 1, 3, ..
      static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      int line = 0;
      for (int pass = 0; pass < 4; pass++)
        for (int y = start[pass]; y < g->height; y += step[pass])
          gifCopyLine(g, g->indices + (int64_t)line++ * g->width, r->pixels + (int64_t)y * g->width);
    } else {
      for (int y = 0; y < g->height; y++)
        gifCopyLine(g, g->indices + (int64_t)y * g->width, r->pixels + (int64_t)y * g->width);
    }
  }
  memFree(g->indices);
  g->indices = NULL;
  return r;
}

rasterDef *gifReadMem(const uint8_t *data, size_t size)
{
  gifDef *g = (gifDef *)memCalloc(1, sizeof(gifDef));
  if (!g)
    return NULL;
  imgReaderInit(&g->rd, data, size);
  rasterDef *result = NULL;
  int ok = gifCheckSignature(g) && gifReadScreen(g);
  while (ok) {
    if (imgLeft(&g->rd) < 1) {
      ok = 0;
      break;
    }
    int b = imgGet8(&g->rd);
    if (b == 0)
      continue;
    if (b == 0x3B)
      break;
    if (b == 0x21) {
      ok = gifSkipExtension(g);
    } else if (b == 0x2C) {
      int fatal = 0;
      rasterDef *r = gifReadImage(g, &fatal);
      rasterFree(result);
      result = r;
      ok = !fatal;
    } else {
      ok = 0;
    }
  }
  if (!ok) {
    rasterFree(result);
    result = NULL;
  }
  memFree(g);
  return result;
}

rasterDef *gifRead(const char *path) { return imgReadPath(path, gifReadMem); }
