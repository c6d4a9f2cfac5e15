// RGB and 8-bit rasters, the 16-bit canvas, colour histograms with palette
// reduction, and the "raster  " / "moraster" chunks.
#include "raster.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <queue>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "chunk.h"
#include "rasterint.h"
#include "tables.h"
#include "zvmem.h"

int64_t rasterPixelCount(int width, int height)
{
  if (width < 1 || height < 1 || width > RASTER_MAX_SIDE || height > RASTER_MAX_SIDE)
    return -1;
  int64_t n = (int64_t)width * height;
  return n > RASTER_MAX_PIXELS ? -1 : n;
}

static int64_t rasterCount(const rasterDef *r)
{
  return imageCount(r);
}

static int64_t morasterCount(const morasterDef *m)
{
  return imageCount(m);
}

// ---- Creation, copy and release ------------------------------------------------

rasterDef *rasterNew(int width, int height, uint32_t fill, const char *file, int line)
{
  rasterDef *r = imageNew<rasterDef>(width, height, file, line);
  if (r && fill == 0)
    memset(r->pixels, 0, (size_t)width * (size_t)height * 4);
  else if (r)
    std::fill(r->pixels, r->pixels + (int64_t)width * height, fill);
  return r;
}

void rasterFree(rasterDef *r, const char *file, int line)
{
  imageFree(r, file, line);
}

rasterDef *rasterDup(const rasterDef *r, const char *file, int line)
{
  return imageDup(r, file, line);
}

void rasterFillWords(uint32_t *p, int64_t n, uint32_t v)
{
  int64_t i = 0;
#ifdef __SSE2__
  // Word by word up to a line boundary, then whole lines.
  for (; i < n && ((uintptr_t)(p + i) & 63) != 0; i++)
    p[i] = v;
  __m128i w = _mm_set1_epi32((int)v);
  for (; i + 16 <= n; i += 16) {
    __m128i *q = (__m128i *)(p + i);
    __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_load_si128(q), w),
                                               _mm_cmpeq_epi32(_mm_load_si128(q + 1), w)),
                                 _mm_and_si128(_mm_cmpeq_epi32(_mm_load_si128(q + 2), w),
                                               _mm_cmpeq_epi32(_mm_load_si128(q + 3), w)));
    if (_mm_movemask_epi8(same) != 0xFFFF) {
      _mm_store_si128(q, w);
      _mm_store_si128(q + 1, w);
      _mm_store_si128(q + 2, w);
      _mm_store_si128(q + 3, w);
    }
  }
#endif
  if (i < n)
    std::fill(p + i, p + n, v);
}

void rasterFill(rasterDef *r, uint32_t color)
{
  int64_t n = rasterCount(r);
  if (n)
    rasterFillWords(r->pixels, n, color);
}

rasterDef *rasterNewLike(const rasterDef *r)
{
  return r ? rasterNew(r->width, r->height, 0) : NULL;
}

morasterDef *morasterNew(int width, int height, int fill, const char *file, int line)
{
  morasterDef *m = imageNew<morasterDef>(width, height, file, line);
  if (m)
    memset(m->pixels, fill & 0xFF, (size_t)width * (size_t)height);
  return m;
}

void morasterFree(morasterDef *m, const char *file, int line)
{
  imageFree(m, file, line);
}

morasterDef *morasterDup(const morasterDef *m, const char *file, int line)
{
  return imageDup(m, file, line);
}

canvas16Def *canvas16New(int width, int height)
{
  canvas16Def *c = canvasAlloc<canvas16Def>(width, height, __FILE__, __LINE__);
  if (c)
    c->flags = 1;
  return c;
}

void canvas16Free(canvas16Def *c)
{
  canvasRelease(c, __FILE__, __LINE__);
}

canvas16Def *canvas16Dup(const canvas16Def *c)
{
  if (!c || !c->pixels)
    return NULL;
  canvas16Def *d = canvas16New(c->width, c->height);
  if (d)
    memcpy(d->pixels, c->pixels, (size_t)d->size * sizeof(int16_t));
  return d;
}

// ---- Conversions ---------------------------------------------------------------------

// A new image of the source's size whose pixels are f of the source's.
template <typename D, typename S, typename F>
static D *imageMap(const S *src, F f)
{
  int64_t n = imageCount(src);
  D *d = n ? imageNew<D>(src->width, src->height, __FILE__, __LINE__) : NULL;
  if (d)
    for (int64_t i = 0; i < n; i++)
      d->pixels[i] = f(src->pixels[i]);
  return d;
}

morasterDef *morasterFromRaster(const rasterDef *r)
{
  return imageMap<morasterDef>(r, [](uint32_t p) {
    return (uint8_t)((((p >> 16) & 0xFF) * 870 + ((p >> 8) & 0xFF) * 2930 + (p & 0xFF) * 295) >> 12);
  });
}

rasterDef *morasterToRaster(const morasterDef *m)
{
  return imageMap<rasterDef>(m, [](uint8_t g) { return g * 0x010101u; });
}

canvas16Def *canvas16NewLike(const rasterDef *r)
{
  return r ? canvas16New(r->width, r->height) : NULL;
}

rasterDef *canvas16ToRaster(const canvas16Def *c)
{
  return c ? rasterNew(c->width, c->height, 0) : NULL;
}

// ---- Block copies and geometry ----------------------------------------------------------

void rasterPut(rasterDef *dst, const rasterDef *src, int x, int y)
{
  blockClipDef b;
  if (rasterCount(dst) && rasterCount(src) && blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    blockCopy(dst->pixels, dst->width, src->pixels, src->width, b);
}

static inline uint32_t addChannel(uint32_t a, uint32_t b, int shift)
{
  uint32_t v = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
  return (v > 255 ? 255 : v) << shift;
}

void rasterAdd(rasterDef *dst, const rasterDef *src, int x, int y)
{
  blockClipDef b;
  if (!rasterCount(dst) || !rasterCount(src) || !blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    return;
  blockApply(dst->pixels, dst->width, src->pixels, src->width, b, [](uint32_t &d, uint32_t s) {
    d = addChannel(d, s, 16) | addChannel(d, s, 8) | addChannel(d, s, 0);
  });
}

void morasterAdd(morasterDef *dst, const morasterDef *src, int x, int y)
{
  blockClipDef b;
  if (!morasterCount(dst) || !morasterCount(src) ||
      !blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    return;
  blockApply(dst->pixels, dst->width, src->pixels, src->width, b, [](uint8_t &d, uint8_t s) {
    int v = d + s;
    d = (uint8_t)(v > 255 ? 255 : v);
  });
}

rasterDef *rasterSub(const rasterDef *r, int x, int y, int w, int h)
{
  if (!rasterCount(r) || x < 0 || y < 0 || x >= r->width || y >= r->height)
    return NULL;
  rasterDef *d = rasterNew(std::min(w, r->width - x), std::min(h, r->height - y), 0);
  if (d)
    rasterPut(d, r, -x, -y);
  return d;
}

rasterDef *rasterResize(const rasterDef *r, int w, int h)
{
  if (!rasterCount(r))
    return NULL;
  rasterDef *d = rasterNew(w, h, 0);
  if (d)
    scaleNearest(d->pixels, w, h, r->pixels, r->width, r->height);
  return d;
}

rasterDef *rasterFlipVertical(const rasterDef *r)
{
  rasterDef *d = rasterDup(r);
  if (!d)
    return NULL;
  for (int i = 0; i < r->height; i++)
    memcpy(d->pixels + (int64_t)i * r->width, r->pixels + (int64_t)(r->height - 1 - i) * r->width,
           (size_t)r->width * 4);
  return d;
}

rasterDef *rasterFlipHorizontal(const rasterDef *r)
{
  rasterDef *d = rasterDup(r);
  if (!d)
    return NULL;
  for (int i = 0; i < r->height; i++) {
    uint32_t *row = d->pixels + (int64_t)i * r->width;
    std::reverse(row, row + r->width);
  }
  return d;
}

void rasterReplaceColor(rasterDef *r, uint32_t from, uint32_t to)
{
  int64_t n = rasterCount(r);
  if (n)
    std::replace(r->pixels, r->pixels + n, from, to);
}

// Floyd-Steinberg diffusion onto the six cube levels, one channel at a time.
// below[c + 1] holds, in sixteenths, what the previous row left for column c;
// below[0] is the guard that swallows the share left of column 0.  The row
// being processed overwrites column x - 1 once it has been read, so one
// buffer per channel serves both rows.
void rasterDither(rasterDef *r)
{
  if (!rasterCount(r))
    return;
  int w = r->width;
  std::vector<int16_t> errors((size_t)3 * (w + 2), 0);
  for (int y = 0; y < r->height; y++) {
    uint32_t *row = r->pixels + (int64_t)y * w;
    for (int ch = 0; ch < 3; ch++) {
      int shift = 16 - 8 * ch;
      int16_t *below = errors.data() + (size_t)ch * (w + 2);
      int carry = 0;     // 7 x error of the previous pixel
      int pending = 0;   // 1 x err(x - 2) + 5 x err(x - 1) for column x - 1
      int lastErr = 0;   // err(x - 1), for the 1/16 share of column x
      for (int x = 0; x < w; x++) {
        int v = (int)((row[x] >> shift) & 0xFF);
        int a = ((carry + below[x + 1] + 8) >> 4) + v;
        a = a < 0 ? 0 : a > 255 ? 255 : a;
        int level = a - a % 51;
        int err = a - level;
        row[x] = (row[x] & ~(0xFFu << shift)) | ((uint32_t)level << shift);
        below[x] = (int16_t)(pending + 3 * err);
        pending = lastErr + 5 * err;
        lastErr = err;
        carry = 7 * err;
      }
      below[w] = (int16_t)pending;
    }
  }
}

// ---- Colour tables ------------------------------------------------------------------

int colorTableCompareUses(const void *a, const void *b)
{
  int ua = ((const colorTableEntryDef *)a)->uses, ub = ((const colorTableEntryDef *)b)->uses;
  return ua > ub ? -1 : ua < ub ? 1 : 0;
}

static bool usesBefore(const colorTableEntryDef &a, const colorTableEntryDef &b)
{
  return colorTableCompareUses(&a, &b) < 0;
}

static colorTableDef *colorTableFromEntries(std::vector<colorTableEntryDef> &entries)
{
  std::stable_sort(entries.begin(), entries.end(), usesBefore);
  colorTableDef *t = (colorTableDef *)memCalloc(1, sizeof(colorTableDef));
  if (!t)
    return NULL;
  t->entries = (colorTableEntryDef *)memAlloc((int64_t)entries.size() * sizeof(colorTableEntryDef));
  if (!t->entries) {
    memFree(t);
    return NULL;
  }
  t->count = (int32_t)entries.size();
  memcpy(t->entries, entries.data(), entries.size() * sizeof(colorTableEntryDef));
  return t;
}

static inline size_t slotOf(uint32_t p, size_t mask)
{
  return (size_t)(((uint64_t)p * 0x9E3779B97F4A7C15ull) >> 29) & mask;
}

// The histogram in first-appearance order, counted through an open-addressing
// table of entry indices (every word, 0xFFFFFFFF included, is a valid key).
static void colorHistogram(const rasterDef *r, std::vector<colorTableEntryDef> &entries)
{
  int64_t n = rasterCount(r);
  std::vector<int32_t> slots(64, -1);
  size_t mask = slots.size() - 1;
  for (int64_t i = 0; i < n; i++) {
    uint32_t p = r->pixels[i];
    size_t h = slotOf(p, mask);
    while (slots[h] >= 0 && entries[slots[h]].rgb != p)
      h = (h + 1) & mask;
    if (slots[h] >= 0) {
      entries[slots[h]].uses++;
      continue;
    }
    slots[h] = (int32_t)entries.size();
    entries.push_back({p, 1});
    if (entries.size() * 2 > slots.size()) {
      slots.assign(slots.size() * 2, -1);
      mask = slots.size() - 1;
      for (size_t e = 0; e < entries.size(); e++) {
        size_t k = slotOf(entries[e].rgb, mask);
        while (slots[k] >= 0)
          k = (k + 1) & mask;
        slots[k] = (int32_t)e;
      }
    }
  }
}

colorTableDef *rasterColorTable(const rasterDef *r)
{
  if (!rasterCount(r))
    return NULL;
  std::vector<colorTableEntryDef> entries;
  colorHistogram(r, entries);
  return colorTableFromEntries(entries);
}

static inline int colorDistance(uint32_t a, uint32_t b)
{
  int dr = (int)((a >> 16) & 0xFF) - (int)((b >> 16) & 0xFF);
  int dg = (int)((a >> 8) & 0xFF) - (int)((b >> 8) & 0xFF);
  int db = (int)(a & 0xFF) - (int)(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

namespace {

// A balanced k-d tree over the live colours of a histogram, for the nearest
// remaining colour of the reduction.  Position k holds the entry perm[k] and
// splits the range it is the middle of; live[k] counts the live entries of
// that range so dead subtrees are skipped, and the tree is rebuilt over the
// live entries whenever half of it has died.  The query returns the smallest
// (distance, table index) pair: the entry a scan in table order finds.
struct colorTreeDef {
  std::vector<uint8_t> rgb;    // 3 channels per entry
  std::vector<uint8_t> alive;  // per entry
  std::vector<int32_t> pos;    // tree position of each live entry
  std::vector<int32_t> perm;   // entry at each tree position
  std::vector<uint8_t> at;     // 3 channels per tree position
  std::vector<uint8_t> box;    // per position: lowest and highest channels of its range
  std::vector<int32_t> live;   // live entries in the range of each position
  int liveCount = 0;

  void init(const std::vector<colorTableEntryDef> &e)
  {
    int n = (int)e.size();
    rgb.resize((size_t)n * 3);
    for (int i = 0; i < n; i++) {
      rgb[i * 3] = (uint8_t)(e[i].rgb >> 16);
      rgb[i * 3 + 1] = (uint8_t)(e[i].rgb >> 8);
      rgb[i * 3 + 2] = (uint8_t)e[i].rgb;
    }
    alive.assign(n, 1);
    pos.assign(n, -1);
    rebuild();
  }

  void rebuild()
  {
    perm.clear();
    for (int i = 0; i < (int)alive.size(); i++)
      if (alive[i])
        perm.push_back(i);
    int m = (int)perm.size();
    box.assign((size_t)m * 6, 0);
    live.assign(m, 0);
    split(0, m);
    at.resize((size_t)m * 3);
    for (int k = 0; k < m; k++) {
      pos[perm[k]] = k;
      memcpy(&at[(size_t)k * 3], &rgb[(size_t)perm[k] * 3], 3);
    }
    liveCount = m;
  }

  void split(int lo, int hi)
  {
    if (lo >= hi)
      return;
    int mid = lo + (hi - lo) / 2;
    int lowest[3] = {255, 255, 255}, highest[3] = {0, 0, 0};
    for (int i = lo; i < hi; i++)
      for (int c = 0; c < 3; c++) {
        int v = rgb[perm[i] * 3 + c];
        lowest[c] = std::min(lowest[c], v);
        highest[c] = std::max(highest[c], v);
      }
    int a = 0;
    for (int c = 1; c < 3; c++)
      if (highest[c] - lowest[c] > highest[a] - lowest[a])
        a = c;
    std::nth_element(perm.begin() + lo, perm.begin() + mid, perm.begin() + hi,
                     [&](int32_t p, int32_t q) { return rgb[p * 3 + a] < rgb[q * 3 + a]; });
    for (int c = 0; c < 3; c++) {
      box[(size_t)mid * 6 + c] = (uint8_t)lowest[c];
      box[(size_t)mid * 6 + 3 + c] = (uint8_t)highest[c];
    }
    live[mid] = hi - lo;
    split(lo, mid);
    split(mid + 1, hi);
  }

  void remove(int entry)
  {
    alive[entry] = 0;
    int target = pos[entry], lo = 0, hi = (int)perm.size();
    for (;;) {
      int mid = lo + (hi - lo) / 2;
      live[mid]--;
      if (mid == target)
        break;
      if (target < mid)
        hi = mid;
      else
        lo = mid + 1;
    }
    if (--liveCount * 2 < (int)perm.size() && perm.size() > 64)
      rebuild();
  }

  // Squared distance from q to the box of the range [lo, hi), or a value
  // above any distance when the range holds no live entry.
  int reach(const uint8_t *q, int lo, int hi) const
  {
    int mid = lo + (hi - lo) / 2;
    if (lo >= hi || live[mid] == 0)
      return 1 << 30;
    const uint8_t *b = &box[(size_t)mid * 6];
    int d = 0;
    for (int c = 0; c < 3; c++) {
      int out = q[c] < b[c] ? b[c] - q[c] : q[c] > b[3 + c] ? q[c] - b[3 + c] : 0;
      d += out * out;
    }
    return d;
  }

  // Visits a range whose reach is at most best: a range further away can
  // neither beat nor tie the best entry found so far.
  void nearest(const uint8_t *q, int lo, int hi, int &best, int &bestEntry) const
  {
    int mid = lo + (hi - lo) / 2;
    int e = perm[mid];
    if (alive[e]) {
      const uint8_t *p = &at[(size_t)mid * 3];
      int dr = q[0] - p[0], dg = q[1] - p[1], db = q[2] - p[2];
      int d = dr * dr + dg * dg + db * db;
      if (d < best || (d == best && e < bestEntry)) {
        best = d;
        bestEntry = e;
      }
    }
    int dl = reach(q, lo, mid), dh = reach(q, mid + 1, hi);
    if (dl <= dh) {
      if (dl <= best)
        nearest(q, lo, mid, best, bestEntry);
      if (dh <= best)
        nearest(q, mid + 1, hi, best, bestEntry);
    } else {
      if (dh <= best)
        nearest(q, mid + 1, hi, best, bestEntry);
      if (dl <= best)
        nearest(q, lo, mid, best, bestEntry);
    }
  }

  // The live entry nearest to rgb (smallest distance, then smallest index);
  // -1 when none is live.
  int find(uint32_t rgb) const
  {
    uint8_t q[3] = {(uint8_t)(rgb >> 16), (uint8_t)(rgb >> 8), (uint8_t)rgb};
    int best = 195076, entry = -1;
    if (reach(q, 0, (int)perm.size()) <= best)
      nearest(q, 0, (int)perm.size(), best, entry);
    return entry;
  }
};

struct useKeyDef {
  int32_t uses, entry;
  bool operator>(const useKeyDef &o) const { return uses != o.uses ? uses > o.uses : entry > o.entry; }
};

}  // namespace

// Merges the least-used colour into its nearest remaining colour until n are
// left.  The least-used pick (smallest uses, then first in table order) comes
// from a heap with stale keys skipped; the nearest from the k-d tree.  Both
// give exactly the entries the plain scans over the table would.
static void reduceEntries(std::vector<colorTableEntryDef> &e, int n)
{
  colorTreeDef tree;
  tree.init(e);
  std::priority_queue<useKeyDef, std::vector<useKeyDef>, std::greater<useKeyDef>> heap;
  for (int i = 0; i < (int)e.size(); i++)
    heap.push({e[i].uses, i});
  for (int64_t merges = (int64_t)e.size() - n; merges > 0;) {
    useKeyDef k = heap.top();
    heap.pop();
    if (!tree.alive[k.entry] || e[k.entry].uses != k.uses)
      continue;  // a key from before the entry grew or merged away
    merges--;
    int least = k.entry;
    tree.remove(least);
    int nearest = tree.find(e[least].rgb);
    e[nearest].uses += e[least].uses;
    e[least].uses = 0;
    heap.push({e[nearest].uses, nearest});
  }
  std::vector<colorTableEntryDef> kept;
  kept.reserve(n);
  for (const colorTableEntryDef &x : e)
    if (x.uses > 0)
      kept.push_back(x);
  e.swap(kept);
}

colorTableDef *rasterReduceColors(const rasterDef *r, int n)
{
  if (n < 1 || !rasterCount(r))
    return NULL;
  std::vector<colorTableEntryDef> entries;
  colorHistogram(r, entries);
  std::stable_sort(entries.begin(), entries.end(), usesBefore);
  if ((int64_t)entries.size() > n)
    reduceEntries(entries, n);
  else
    entries.resize(n, colorTableEntryDef{0, 0});
  return colorTableFromEntries(entries);
}

colorTableEntryDef *colorTableFind(const colorTableDef *t, uint32_t rgb)
{
  int i = t ? colorTableIndex(t, rgb) : 0;
  return t && i < t->count && t->entries[i].rgb == rgb ? &t->entries[i] : NULL;
}

int colorTableIndex(const colorTableDef *t, uint32_t rgb)
{
  if (!t || !t->entries)
    return 0;
  for (int i = 0; i < t->count; i++)
    if (t->entries[i].rgb == rgb)
      return i;
  return 0;
}

int colorTableNearest(const colorTableDef *t, uint32_t rgb)
{
  if (!t || !t->entries)
    return 0;
  int best = 195076, index = 0;
  for (int i = 0; i < t->count; i++) {
    int d = colorDistance(t->entries[i].rgb, rgb);
    if (d == 0)
      return i;
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

uint8_t *rasterNearestIndices(const rasterDef *r, const colorTableDef *t)
{
  int64_t n = rasterCount(r);
  if (!n || !t || !t->entries || t->count < 1 || t->count > 256)
    return NULL;
  uint8_t *out = (uint8_t *)memAlloc(n);
  if (!out)
    return NULL;
  std::vector<colorTableEntryDef> entries(t->entries, t->entries + t->count);
  colorTreeDef tree;
  tree.init(entries);
  // A photograph repeats colours nearby: a small direct-mapped cache of the
  // colours met spares most tree queries.
  const int kCache = 4096;
  std::vector<uint32_t> key(kCache, 0xFFFFFFFFu);
  std::vector<uint8_t> value(kCache, 0);
  for (int64_t i = 0; i < n; i++) {
    uint32_t rgb = r->pixels[i] & 0xFFFFFF;
    uint32_t slot = (rgb * 2654435761u) >> 20;
    if (key[slot] != rgb) {
      key[slot] = rgb;
      value[slot] = (uint8_t)tree.find(rgb);
    }
    out[i] = value[slot];
  }
  return out;
}

void colorTableFree(colorTableDef *t)
{
  if (!t)
    return;
  if (t->entries)
    memFree(t->entries);
  memFree(t);
}

// ---- Chunks ------------------------------------------------------------------------

int rasterChunkSize(const rasterDef *r)
{
  return (int)(rasterCount(r) * 4 + 8);
}

int morasterChunkSize(const morasterDef *m)
{
  return (int)(morasterCount(m) + 8);
}

int rasterChunkWrite(FILE *f, const rasterDef *r)
{
  int64_t n = rasterCount(r);
  if (!n || !chunkWriteHeader(f, "raster  ", rasterChunkSize(r)) || !chunkWriteInt(f, r->width) ||
      !chunkWriteInt(f, r->height))
    return 0;
  uint8_t buf[4096 * 4];
  for (int64_t i = 0; i < n;) {
    int64_t k = std::min<int64_t>(4096, n - i);
    for (int64_t j = 0; j < k; j++) {
      uint32_t p = r->pixels[i + j];
      buf[j * 4] = (uint8_t)(p >> 24);
      buf[j * 4 + 1] = (uint8_t)(p >> 16);
      buf[j * 4 + 2] = (uint8_t)(p >> 8);
      buf[j * 4 + 3] = (uint8_t)p;
    }
    if (!chunkWriteBytes(f, buf, k * 4))
      return 0;
    i += k;
  }
  return (int)n;
}

int morasterChunkWrite(FILE *f, const morasterDef *m)
{
  int64_t n = morasterCount(m);
  if (!n || !chunkWriteHeader(f, "moraster", morasterChunkSize(m)) || !chunkWriteInt(f, m->width) ||
      !chunkWriteInt(f, m->height) || !chunkWriteBytes(f, m->pixels, n))
    return 0;
  return (int)n;
}

// Reads width and height and checks them against the limits and the chunk
// length; the pixel count, or -1.
static int64_t chunkSizeRead(FILE *f, const chunkHeaderDef *h, int bytesPerPixel, int32_t *w, int32_t *hh)
{
  if (!h || !chunkReadInt(f, w) || !chunkReadInt(f, hh))
    return -1;
  int64_t n = rasterPixelCount(*w, *hh);
  if (n < 0 || n * bytesPerPixel + 8 != (int64_t)h->length)
    return -1;
  return n;
}

int rasterChunkRead(FILE *f, chunkHeaderDef *h, rasterDef *out)
{
  out->width = out->height = 0;
  out->pixels = NULL;
  int32_t w, hh;
  int64_t n = chunkSizeRead(f, h, 4, &w, &hh);
  if (n < 0)
    return 0;
  uint32_t *pixels = (uint32_t *)memAlloc(n * 4);
  if (!pixels)
    return 0;
  if (!chunkReadBytes(f, pixels, n * 4)) {
    memFree(pixels);
    return 0;
  }
  const uint8_t *b = (const uint8_t *)pixels;
  for (int64_t i = 0; i < n; i++) {
    const uint8_t *q = b + i * 4;
    pixels[i] = (uint32_t)q[0] << 24 | (uint32_t)q[1] << 16 | (uint32_t)q[2] << 8 | q[3];
  }
  out->width = w;
  out->height = hh;
  out->pixels = pixels;
  return 1;
}

int morasterChunkRead(FILE *f, chunkHeaderDef *h, morasterDef *out)
{
  out->width = out->height = 0;
  out->pixels = NULL;
  int32_t w, hh;
  int64_t n = chunkSizeRead(f, h, 1, &w, &hh);
  if (n < 0)
    return 0;
  uint8_t *pixels = (uint8_t *)memAlloc(n);
  if (!pixels)
    return 0;
  if (!chunkReadBytes(f, pixels, n)) {
    memFree(pixels);
    return 0;
  }
  out->width = w;
  out->height = hh;
  out->pixels = pixels;
  return 1;
}
