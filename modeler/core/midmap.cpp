// Texture mip-map pyramids: building, converting, copying and their chunk.
#include "midmap.h"

#include <string.h>

#include "chunk.h"
#include "coreint.h"

// Largest level 0 a "midmap  " chunk may carry: 8192 x 8192.  Larger payloads
// are refused before anything is allocated.
static const int64_t midmapMaxPixels = (int64_t)1 << 26;

// Follows only the smaller side: 20 x 100 goes 20, 10, 5, 2 and gives 4 levels, the last one 2 x
// 12. Each halving starts from a side above 4, so no level that buildPyramid asks midmapHalve for
// has a side of 0.
int midmapLevelCount(int width, int height)
{
  int d = width < height ? width : height, n = 1;
  while (d > 4) {
    d /= 2;
    n++;
  }
  return n;
}

// An odd last row or column is dropped, as 5 x 5 gives 2 x 2 from the first four rows and columns.
// The source is left alone and the result belongs to the caller.
rasterDef *midmapHalve(const rasterDef *r)
{
  int w = r->width / 2, h = r->height / 2;
  rasterDef *out = rasterNew(w, h, 0);
  if (!out)
    return NULL;
  for (int y = 0; y < h; y++) {
    const uint32_t *a = r->pixels + (int64_t)(2 * y) * r->width, *b = a + r->width;
    uint32_t *o = out->pixels + (int64_t)y * w;
    for (int x = 0; x < w; x++) {
      uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x + 1], b[2 * x]};
      uint32_t v = 0;
      for (int s = 0; s <= 16; s += 8) {
        // Each channel is summed on its own, at most 4 x 255 = 1020, so nothing carries into its
        // neighbour. Values 10, 11, 11, 11 sum to 43 and give 10. Bits 24 to 31 of the result stay
        // 0.
        uint32_t sum = (p[0] >> s & 0xFF) + (p[1] >> s & 0xFF) + (p[2] >> s & 0xFF) + (p[3] >> s & 0xFF);
        v |= (sum >> 2) << s;
      }
      o[x] = v;
    }
  }
  return out;
}

// Frees the levels of the pyramid's kind and the level array (not the record).
static void freeLevels(midmapDef *m)
{
  // Goes by which arrays are set, not by kind, so it also serves a record whose allocLevels
  // failed. A pyramid that was abandoned part way still has NULL entries after its last finished
  // level.
  for (int i = 0; i < m->nbLevels; i++) {
    if (m->canvases)
      canvasFree(m->canvases[i]);
    if (m->canvases16)
      canvas16Free(m->canvases16[i]);
    if (m->rasters)
      rasterFree(m->rasters[i]);
    if (m->greys)
      morasterFree(m->greys[i]);
  }
  coreFree(m->canvases);
  coreFree(m->canvases16);
  coreFree(m->rasters);
  coreFree(m->greys);
  m->canvases = NULL;
  m->canvases16 = NULL;
  m->rasters = NULL;
  m->greys = NULL;
}

// file and line are passed on for the record alone; the levels and their array are freed without
// them. The levels have to go first, as the record holds the pointers to them.
void midmapFree(midmapDef *m, const char *file, int line)
{
  if (!m)
    return;
  freeLevels(m);
  memFree(m, file, line);
}

// The level array of kind, zero-filled, stored in m; 0 when memory runs out.
static int allocLevels(midmapDef *m, int kind)
{
  // nbLevels must be set before this call, since it sizes the array. One allocation serves all
  // four kinds because every entry is a pointer.
  void *a = memCalloc(m->nbLevels, sizeof(void *));
  if (!a)
    return 0;
  switch (kind) {
  case MIDMAP_CANVAS: m->canvases = (canvasDef **)a; break;
  case MIDMAP_CANVAS16: m->canvases16 = (canvas16Def **)a; break;
  case MIDMAP_RASTER: m->rasters = (rasterDef **)a; break;
  default: m->greys = (morasterDef **)a; break;
  }
  m->kind = kind;
  return 1;
}

// The grey level of a working image.  A pixel whose red, green and blue are
// equal (every pixel of a grey image and of its halvings) keeps that value:
// the grey weights sum to 4095, so converting it would darken the pyramid by
// one level at every save and load.  Other pixels take the grey weights.
morasterDef *midmapGreyLevels(const rasterDef *r)
{
  morasterDef *g = morasterFromRaster(r);
  if (!g)
    return NULL;
  // The weighted conversion has already filled every pixel; this pass puts the equal-channel ones
  // back. For 100, 100, 100 the weights give 409500 >> 12 = 99, and the loop restores 100.
  for (int64_t i = 0, n = (int64_t)r->width * r->height; i < n; i++) {
    uint32_t p = r->pixels[i];
    if ((p >> 16 & 0xFF) == (p & 0xFF) && (p >> 8 & 0xFF) == (p & 0xFF))
      g->pixels[i] = (uint8_t)(p & 0xFF);
  }
  return g;
}

// Level i of kind from the 32-bit image r (r is consumed or kept as the kind
// needs); 0 when memory runs out.
static int putLevel(midmapDef *m, int i, rasterDef *r)
{
  int ok = 1;
  switch (m->kind) {
  case MIDMAP_CANVAS:
    // Dithers r in place, which is why buildPyramid hands over a duplicate: the next level has to
    // be halved from the undithered image.
    rasterDither(r);
    ok = (m->canvases[i] = canvasFromRaster(r)) != NULL;
    rasterFree(r);
    break;
  case MIDMAP_CANVAS16:
    ok = (m->canvases16[i] = canvas16NewLike(r)) != NULL;
    rasterFree(r);
    break;
  case MIDMAP_RASTER:
    // The raster itself becomes the level, so unlike in the other cases it must not be freed here.
    m->rasters[i] = r;
    break;
  default:
    ok = (m->greys[i] = midmapGreyLevels(r)) != NULL;
    rasterFree(r);
    break;
  }
  return ok;
}

// Builds every level from the working image, which the call consumes.
static midmapDef *buildPyramid(rasterDef *work, int kind, const char *file, int line)
{
  // Takes NULL so that callers can pass the result of a duplication or conversion straight in
  // without testing it.
  if (!work)
    return NULL;
  // Zeroed, so midmapFree can take the record at whatever point the build stops.
  midmapDef *m = (midmapDef *)memCalloc(1, sizeof(midmapDef), file, line);
  if (!m) {
    rasterFree(work);
    return NULL;
  }
  m->width = work->width;
  m->height = work->height;
  m->nbLevels = midmapLevelCount(m->width, m->height);
  int ok = allocLevels(m, kind);
  for (int i = 0; ok && i < m->nbLevels; i++) {
    if (i > 0) {
      rasterDef *half = midmapHalve(work);
      // The larger image is released before the half is tested, so work is either the new half or
      // NULL and the release after the loop never sees a freed image.
      rasterFree(work);
      work = half;
      if (!work) {
        ok = 0;
        break;
      }
    }
    rasterDef *copy = rasterDup(work);
    ok = copy && putLevel(m, i, copy);
  }
  rasterFree(work);
  if (!ok) {
    midmapFree(m);
    return NULL;
  }
  return m;
}

// Grey is refused here although it is a valid kind: grey pyramids come from midmapNewGrey. The
// range test relies on MIDMAP_CANVAS to MIDMAP_RASTER being consecutive.
midmapDef *midmapNew(const rasterDef *raster, int kind, const char *file, int line)
{
  if (!raster || !raster->pixels || kind < MIDMAP_CANVAS || kind > MIDMAP_RASTER)
    return NULL;
  return buildPyramid(rasterDup(raster), kind, file, line);
}

// The grey image is spread to 32 bits so that one builder serves every kind. Equal channels stay
// equal when halved, and midmapGreyLevels then takes them back without weighting.
midmapDef *midmapNewGrey(const morasterDef *grey, const char *file, int line)
{
  if (!grey || !grey->pixels)
    return NULL;
  return buildPyramid(morasterToRaster(grey), MIDMAP_GREY, file, line);
}

midmapDef *midmapDup(const midmapDef *m)
{
  // The kind is checked up front because allocLevels and the switch below treat any other value as
  // grey.
  if (!m || m->kind < MIDMAP_CANVAS || m->kind > MIDMAP_GREY || m->nbLevels < 1)
    return NULL;
  midmapDef *d = (midmapDef *)memCalloc(1, sizeof(midmapDef));
  if (!d)
    return NULL;
  d->spare = m->spare;
  d->width = m->width;
  d->height = m->height;
  d->nbLevels = m->nbLevels;
  int ok = allocLevels(d, m->kind);
  for (int i = 0; ok && i < m->nbLevels; i++) {
    switch (m->kind) {
    case MIDMAP_CANVAS: ok = m->canvases[i] && (d->canvases[i] = canvasCopy(m->canvases[i])); break;
    case MIDMAP_CANVAS16: ok = m->canvases16[i] && (d->canvases16[i] = canvas16Dup(m->canvases16[i])); break;
    case MIDMAP_RASTER: ok = m->rasters[i] && (d->rasters[i] = rasterDup(m->rasters[i])); break;
    default: ok = m->greys[i] && (d->greys[i] = morasterDup(m->greys[i])); break;
    }
  }
  if (!ok) {
    midmapFree(d);
    return NULL;
  }
  return d;
}

// Level i as a new 32-bit raster; NULL when it is missing or memory runs out.
static rasterDef *levelToRaster(const midmapDef *m, int i)
{
  switch (m->kind) {
  case MIDMAP_CANVAS: return m->canvases && m->canvases[i] ? canvasToRaster(m->canvases[i]) : NULL;
  case MIDMAP_CANVAS16: return m->canvases16 && m->canvases16[i] ? canvas16ToRaster(m->canvases16[i]) : NULL;
  case MIDMAP_RASTER: return m->rasters && m->rasters[i] ? rasterDup(m->rasters[i]) : NULL;
  case MIDMAP_GREY: return m->greys && m->greys[i] ? morasterToRaster(m->greys[i]) : NULL;
  }
  return NULL;
}

// The new levels are built beside the old ones and swapped in at the end, so both sets are in
// memory for a while. A result of 1 does not mean that m now has the asked kind: a grey pyramid or
// an unknown kind also gives 1, with nothing changed.
int midmapSetKind(midmapDef *m, int kind)
{
  if (!m || m->kind == kind || m->kind == MIDMAP_GREY || kind < MIDMAP_CANVAS || kind > MIDMAP_RASTER)
    return 1;
  // Only a holder for the new arrays, on the stack. freeLevels can clean it up because it leaves
  // the record itself alone.
  midmapDef next;
  memset(&next, 0, sizeof next);
  next.nbLevels = m->nbLevels;
  int ok = allocLevels(&next, kind);
  for (int i = 0; ok && i < m->nbLevels; i++) {
    rasterDef *r = levelToRaster(m, i);
    if (!r) {
      ok = 0;
      break;
    }
    if (kind == MIDMAP_CANVAS) {
      // Conversions between kinds map to the cube without dithering.
      ok = (next.canvases[i] = canvasFromRaster(r)) != NULL;
      rasterFree(r);
    } else {
      ok = putLevel(&next, i, r);
    }
  }
  if (!ok) {
    freeLevels(&next);
    return 0;
  }
  // From here nothing can fail, so the old levels may go.
  freeLevels(m);
  m->canvases = next.canvases;
  m->canvases16 = next.canvases16;
  m->rasters = next.rasters;
  m->greys = next.greys;
  m->kind = kind;
  return 1;
}

int midmapIsGrey(const midmapDef *m)
{
  return m && m->kind == MIDMAP_GREY;
}

rasterDef *midmapToRaster(const midmapDef *m)
{
  return m && m->nbLevels > 0 ? levelToRaster(m, 0) : NULL;
}

morasterDef *midmapToGrey(const midmapDef *m)
{
  if (!m || m->nbLevels < 1)
    return NULL;
  if (m->kind == MIDMAP_GREY)
    return m->greys && m->greys[0] ? morasterDup(m->greys[0]) : NULL;
  rasterDef *r = levelToRaster(m, 0);
  // A colour pyramid gets the plain weighted conversion here, not midmapGreyLevels, so pixels with
  // equal channels are weighted like the others.
  morasterDef *g = r ? morasterFromRaster(r) : NULL;
  rasterFree(r);
  return g;
}

// The range -7..7 fits a signed 4-bit field, so two slopes share one byte.
static int clampSlope(int d)
{
  return d < -7 ? -7 : d > 7 ? 7 : d;
}

// The kind stays MIDMAP_CANVAS although the bytes are now slope codes and no longer colours, so a
// caller has to remember which pyramids went through here.
int midmapToBump(midmapDef *m)
{
  if (!m || m->kind != MIDMAP_CANVAS || !m->canvases)
    return 0;
  for (int i = 0; i < m->nbLevels; i++) {
    canvasDef *c = m->canvases[i];
    if (!c)
      continue;
    // The codes go to a second canvas because each pixel still needs the original values above it
    // and to its left.
    canvasDef *b = canvasNew(c->width, c->height);
    if (!b)
      return 0;
    for (int y = 0; y < c->height; y++)
      for (int x = 0; x < c->width; x++) {
        int v = c->rows[y][x];
        int a = y > 0 ? clampSlope(v - c->rows[y - 1][x]) : 0;
        int h = x > 0 ? clampSlope(v - c->rows[y][x - 1]) : 0;
        // With v = 10, 6 above and 12 to the left, a is 4 and h is -2; -2 & 15 is 14, so the byte
        // is 4 << 4 | 14 = 78. The first row and first column have no neighbour and get slope 0.
        b->rows[y][x] = (uint8_t)((a & 15) << 4 | (h & 15));
      }
    canvasFree(c);
    m->canvases[i] = b;
  }
  return 1;
}

// ---- Chunk ---------------------------------------------------------------------

// Payload size of the level-0 sub-chunk, or -1 when it cannot be stored.
static int64_t levelPayload(const midmapDef *m)
{
  if (!m || m->width < 1 || m->height < 1 || m->nbLevels < 1)
    return -1;
  int64_t n = rasterPixelCount(m->width, m->height);
  if (n < 0)
    return -1;
  // A grey pixel takes one byte, any other kind four: 256 x 256 gives 65544 or 262152.
  return (m->kind == MIDMAP_GREY ? n : 4 * n) + 8;
}

// Adds the 12 bytes of the sub-chunk's header. Just level 0 is stored; midmapChunkRead rebuilds
// the smaller levels from it.
int midmapChunkSize(const midmapDef *m)
{
  int64_t p = levelPayload(m);
  if (p < 0 || p + 12 > INT32_MAX)
    return -1;
  return (int)(p + 12);
}

int midmapChunkWrite(FILE *f, const midmapDef *m)
{
  int size = midmapChunkSize(m);
  if (size < 0)
    return 0;
  int ok;
  if (m->kind == MIDMAP_GREY) {
    morasterDef *g = midmapToGrey(m);
    // The size comes from the record, the image from level 0. They are compared before the header
    // goes out, because a header with a wrong length would mislead a reader about where the chunk
    // ends.
    ok = g && (int64_t)morasterChunkSize(g) + 12 == size && chunkWriteHeader(f, "midmap  ", size) &&
         morasterChunkWrite(f, g) > 0;
    morasterFree(g);
  } else {
    rasterDef *r = midmapToRaster(m);
    ok = r && (int64_t)rasterChunkSize(r) + 12 == size && chunkWriteHeader(f, "midmap  ", size) &&
         rasterChunkWrite(f, r) > 0;
    rasterFree(r);
  }
  return ok;
}

int midmapChunkRead(FILE *f, chunkHeaderDef *h, midmapDef **out)
{
  *out = NULL;
  // A non-NULL pixels pointer also marks the image as read, so a second sub-chunk with the same
  // tag is skipped.
  rasterDef raster = {0, 0, NULL};
  morasterDef grey = {0, 0, NULL};
  int ok = 1;
  chunkReaderDef kids = chunkReaderOf(f, h ? h->length : 0);
  chunkHeaderDef sh;
  while (ok && chunkNext(&kids, &sh)) {
    int isRaster = chunkIs(&sh, "raster  ") && !raster.pixels;
    int isGrey = chunkIs(&sh, "moraster") && !grey.pixels;
    if (isRaster && sh.length <= midmapMaxPixels * 4 + 8)
      ok = rasterChunkRead(f, &sh, &raster);
    else if (isGrey && sh.length <= midmapMaxPixels + 8)
      ok = morasterChunkRead(f, &sh, &grey);
    else if (isRaster || isGrey)
      ok = 0;  // an image past the texture limit: refused unread
    else
      ok = chunkSkip(f, &sh);
  }
  ok = ok && !kids.failed;
  // With both images present the raster wins. Both builders work from copies, so the pixels read
  // here are freed below in either case.
  if (ok && raster.pixels)
    *out = midmapNew(&raster, MIDMAP_RASTER);
  else if (ok && grey.pixels)
    *out = midmapNewGrey(&grey);
  coreFree(raster.pixels);
  coreFree(grey.pixels);
  return *out != NULL;
}
