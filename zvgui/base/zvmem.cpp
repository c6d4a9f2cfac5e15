// Debug allocator.
//
// One malloc per block, laid out so the caller's pointer stays 16-byte aligned
// (blocks hold doubles and pointers on a 64-bit machine):
//
//   offset  size  meaning
//   0       28    tracking node (see memNodeDef)
//   28      4     front guard 35 69 AC 35 ("raw" points here, rawOf(node))
//   32      size  the caller's bytes
//   32+size 4     back guard 35 69 AC 35, right after the caller's bytes
//
// The node is kept this small because a mesh holds millions of small blocks:
// the allocation site (file and line) is a 32-bit index into a table of the
// sites seen, which only grows (sites are places in the program's code).
//
// Pools (memPoolNew) hold many small blocks in one such block, each with its
// guards and its own live bit, freed by memFree like any block (see below).
//
// Nodes are found through a hash of raw addresses, never by reading in front of
// a pointer the caller hands us, so freeing an unknown pointer is safe.  The
// bucket table starts at 16384 heads and doubles when blocks outnumber buckets
// two to one, so millions of live blocks keep short chains.
#include "zvmem.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

namespace {

struct memNodeDef {
  int64_t serial;       // allocation counter value when made (64-bit: never wraps)
  int64_t size;         // caller's size
  memNodeDef *next;     // next node in the same bucket
  uint32_t site;        // allocation site: index into the site table
  unsigned char guard[4];  // the front guard
};
static_assert(sizeof(memNodeDef) == 32, "node and front guard fill the header");

const int kHeader = 32;   // bytes before the caller's area
const int kGuardAt = 28;  // front guard offset in the malloc block
const unsigned char kGuard[4] = {0x35, 0x69, 0xAC, 0x35};
const int kInitialBuckets = 16384;
const int64_t kHugeLeast = (int64_t)2 << 20;  // smaller blocks hold no whole 2 MB page

// The front guard sits at a fixed offset from the node that starts its block.
unsigned char *rawOf(memNodeDef *n) { return (unsigned char *)n + kGuardAt; }

struct memStateDef {
  memNodeDef **buckets;
  int64_t nbBuckets;
  int64_t nbLive;
  int64_t current;
  int64_t peak;
  int boxSwitch;
  int initialised;
  FILE *dbg;
  int64_t counter;
  int64_t failIn;  // test switch: the failIn-th allocation from now fails; 0 = off
  memBoxHook box;
  int atexitDone;
  int64_t faults;  // faults found in blocks handed out since memReset
  memFaultHook faultHook;
};

memStateDef st;

// ---- Allocation sites ---------------------------------------------------------
// Every (file, line) pair seen, in order of first use; found again through an
// open-addressing table of index + 1 (0 empty), at most half full.

struct memSiteDef {
  const char *file;  // the caller's string constant
  int line;
};

struct memSitesDef {
  memSiteDef *sites;
  uint32_t nbSites, capSites;
  uint32_t *slots;
  uint32_t nbSlots;  // a power of two
  const char *lastFile;  // the site asked for last, asked again in loops
  int lastLine;
  uint32_t lastSite;
};

memSitesDef sites;

uint32_t siteSlot(const char *file, int line, uint32_t nbSlots)
{
  uint64_t k = (uint64_t)(uintptr_t)file * 0x9E3779B97F4A7C15ULL ^ (uint64_t)(uint32_t)line * 0xC2B2AE3D27D4EB4FULL;
  return (uint32_t)(k >> 32) & (nbSlots - 1);
}

void sitesOutOfMemory()
{
  fputs("memory: cannot allocate the tracking table\n", stderr);
  exit(2);
}

void sitesRehash(uint32_t nbSlots)
{
  uint32_t *slots = (uint32_t *)calloc(nbSlots, sizeof(uint32_t));
  if (!slots)
    sitesOutOfMemory();
  for (uint32_t i = 0; i < sites.nbSites; i++) {
    uint32_t h = siteSlot(sites.sites[i].file, sites.sites[i].line, nbSlots);
    while (slots[h])
      h = (h + 1) & (nbSlots - 1);
    slots[h] = i + 1;
  }
  free(sites.slots);
  sites.slots = slots;
  sites.nbSlots = nbSlots;
}

uint32_t siteOf(const char *file, int line)
{
  if (file == sites.lastFile && line == sites.lastLine && sites.sites)
    return sites.lastSite;
  if (!sites.slots)
    sitesRehash(1024);
  uint32_t h = siteSlot(file, line, sites.nbSlots);
  for (;; h = (h + 1) & (sites.nbSlots - 1)) {
    uint32_t s = sites.slots[h];
    if (!s)
      break;
    if (sites.sites[s - 1].file == file && sites.sites[s - 1].line == line) {
      sites.lastFile = file;
      sites.lastLine = line;
      sites.lastSite = s - 1;
      return s - 1;
    }
  }
  if (sites.nbSites == sites.capSites) {
    uint32_t cap = sites.capSites ? sites.capSites * 2 : 256;
    memSiteDef *grown = (memSiteDef *)realloc(sites.sites, (size_t)cap * sizeof(memSiteDef));
    if (!grown)
      sitesOutOfMemory();
    sites.sites = grown;
    sites.capSites = cap;
  }
  uint32_t id = sites.nbSites++;
  sites.sites[id].file = file;
  sites.sites[id].line = line;
  if (2 * sites.nbSites > sites.nbSlots) {
    sitesRehash(sites.nbSlots * 2);
  } else {
    sites.slots[h] = id + 1;
  }
  sites.lastFile = file;
  sites.lastLine = line;
  sites.lastSite = id;
  return id;
}

const char *siteFile(const memNodeDef *n) { return sites.sites[n->site].file; }
int siteLine(const memNodeDef *n) { return sites.sites[n->site].line; }

int64_t bucketOf(const unsigned char *raw, int64_t nb)
{
  // Small blocks take 32 to 80 bytes of the heap: one bucket per 64 bytes
  // spreads them evenly and keeps blocks made or freed one after another in
  // neighbouring buckets.
  return (int64_t)(((uintptr_t)raw >> 6) & (uintptr_t)(nb - 1));
}

void ensureTable()
{
  if (st.buckets)
    return;
  st.nbBuckets = kInitialBuckets;
  st.buckets = (memNodeDef **)calloc((size_t)st.nbBuckets, sizeof(memNodeDef *));
  if (!st.buckets) {
    fputs("memory: cannot allocate the tracking table\n", stderr);
    exit(2);
  }
}

void growTable()
{
  int64_t nb = st.nbBuckets * 2;
  memNodeDef **nbk = (memNodeDef **)calloc((size_t)nb, sizeof(memNodeDef *));
  if (!nbk)
    return;  // keep the old table: longer chains, still correct
  for (int64_t i = 0; i < st.nbBuckets; i++) {
    memNodeDef *n = st.buckets[i];
    while (n) {
      memNodeDef *next = n->next;
      int64_t b = bucketOf(rawOf(n), nb);
      n->next = nbk[b];
      nbk[b] = n;
      n = next;
    }
  }
  free(st.buckets);
  st.buckets = nbk;
  st.nbBuckets = nb;
}

void dbgPrintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void dbgPrintf(const char *fmt, ...)
{
  if (!st.dbg)
    return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(st.dbg, fmt, ap);
  va_end(ap);
  fflush(st.dbg);
}

// A fault in a block handed out (not an allocation failure): counted, written
// to "mem.dbg" and handed to the fault hook.
void fault(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void fault(const char *fmt, ...)
{
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  st.faults++;
  dbgPrintf("%s", text);
  if (st.faultHook)
    st.faultHook(text);
}

void showBox(const char *text)
{
  if (!st.boxSwitch)
    return;
  st.boxSwitch = 0;
  if (st.box)
    st.box(text);
}

memNodeDef *findNode(const unsigned char *raw, memNodeDef ***link)
{
  if (!st.buckets)
    return NULL;
  memNodeDef **l = &st.buckets[bucketOf(raw, st.nbBuckets)];
  while (*l && rawOf(*l) != raw)
    l = &(*l)->next;
  if (link)
    *link = l;
  return *l;
}

const char *safeName(const char *file) { return file ? file : "?"; }

// ---- Pools --------------------------------------------------------------------
// One tracked block: the record, two bitmaps of one bit per 4-byte unit of the
// data area (a small block starts here; that block is live), then the data
// area.  Small blocks are laid out guard, block, guard, block, ..., guard: the
// guard after a block is the one before the next, and the last one sits at
// unit `used`.  A block's size is the distance to the next start (less its
// guard) or to `used`.  Live pools are kept sorted by address so memFree finds
// the pool a pointer lies in.

struct poolListDef {
  memPoolDef **items;
  int64_t count, cap;
  memPoolDef *last;  // the pool found last: frees of one mesh come in a row
};

poolListDef pools;

}  // namespace

struct memPoolDef {
  int64_t cap;          // units of the data area, the last guard not counted
  int64_t used;         // units handed out, guards included
  int64_t live;         // live small blocks, plus 1 until memPoolDone
  uint64_t *starts;     // bit per unit: a small block starts here
  uint64_t *alive;      // bit per unit: the block starting here is live
  unsigned char *data;  // cap + 1 units
};

namespace {

int bitAt(const uint64_t *bits, int64_t i) { return (int)((bits[i >> 6] >> (i & 63)) & 1u); }
void bitSet(uint64_t *bits, int64_t i) { bits[i >> 6] |= (uint64_t)1 << (i & 63); }
void bitClear(uint64_t *bits, int64_t i) { bits[i >> 6] &= ~((uint64_t)1 << (i & 63)); }

// The first set bit at or after from and before end; end when none.
int64_t nextBit(const uint64_t *bits, int64_t from, int64_t end)
{
  while (from < end) {
    uint64_t w = bits[from >> 6] >> (from & 63);
    if (w)
      return from + __builtin_ctzll(w) < end ? from + __builtin_ctzll(w) : end;
    from = (from | 63) + 1;
  }
  return end;
}

// Index of the first pool whose data starts above p.
int64_t poolUpper(const unsigned char *p)
{
  int64_t lo = 0, hi = pools.count;
  while (lo < hi) {
    int64_t mid = (lo + hi) / 2;
    if (pools.items[mid]->data <= p)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int poolHolds(const memPoolDef *pool, const unsigned char *p)
{
  return p >= pool->data && p < pool->data + pool->used * 4;
}

memPoolDef *poolOf(const void *ptr)
{
  const unsigned char *p = (const unsigned char *)ptr;
  if (pools.last && poolHolds(pools.last, p))
    return pools.last;
  int64_t i = poolUpper(p);
  if (i == 0 || !poolHolds(pools.items[i - 1], p))
    return NULL;
  pools.last = pools.items[i - 1];
  return pools.last;
}

void poolListAdd(memPoolDef *pool)
{
  if (pools.count == pools.cap) {
    int64_t cap = pools.cap ? pools.cap * 2 : 64;
    memPoolDef **grown = (memPoolDef **)realloc(pools.items, (size_t)cap * sizeof(memPoolDef *));
    if (!grown) {
      fputs("memory: cannot allocate the tracking table\n", stderr);
      exit(2);
    }
    pools.items = grown;
    pools.cap = cap;
  }
  int64_t i = poolUpper(pool->data);
  memmove(&pools.items[i + 1], &pools.items[i], (size_t)(pools.count - i) * sizeof(memPoolDef *));
  pools.items[i] = pool;
  pools.count++;
}

void poolDelete(memPoolDef *pool)
{
  int64_t i = poolUpper(pool->data) - 1;
  memmove(&pools.items[i], &pools.items[i + 1], (size_t)(pools.count - i - 1) * sizeof(memPoolDef *));
  pools.count--;
  if (pools.last == pool)
    pools.last = NULL;
  memFree(pool);
}

// Frees a small block of pool; 0 (reported, nothing freed) when ptr starts no
// live block or the block's guards are damaged.
void poolFree(memPoolDef *pool, void *ptr, const char *file, int line);

// memFree's common case, found with few loads: a live block of the pool
// found last, whose next block starts in the same word of the bitmap, with
// both guards intact, and not the pool's last block.  1 when it was freed; 0,
// nothing done, for any other pointer (memFree then checks it in full).
inline int poolFreeQuick(void *ptr);

}  // namespace

void memInit()
{
  if (st.initialised)
    return;
  ensureTable();
  st.initialised = 1;
  st.boxSwitch = 0;
  const char *dev = getenv("ZVDEV");
  if (dev && strcmp(dev, "TRUE") == 0) {
    st.boxSwitch = 1;
    st.dbg = fopen("mem.dbg", "w");
  }
  if (!st.atexitDone) {
    st.atexitDone = 1;
    atexit(memReport);
  }
}

void *memAlloc(int64_t size, const char *file, int line)
{
  if (size <= 0)
    return NULL;
  ensureTable();
  if (size > INT64_MAX / 2 - kHeader - 8) {
    dbgPrintf("#block allocation failed. file: %s, line %d; size %lld\n", safeName(file), line, (long long)size);
    showBox("MEMORY: Allocation Failed");
    return NULL;
  }
  unsigned char *m = NULL;
  if (st.failIn == 0 || --st.failIn > 0)
    m = (unsigned char *)malloc((size_t)(kHeader + size + 4));
  if (!m) {
    dbgPrintf("#block allocation failed. file: %s, line %d; size %lld\n", safeName(file), line, (long long)size);
    showBox("MEMORY: Allocation Failed");
    return NULL;
  }
  memNodeDef *n = (memNodeDef *)m;
  unsigned char *raw = rawOf(n);
  // A large block's whole 2 MB pages are mapped in one step each when first
  // written, before anything is written to them: a fresh 4 KB page costs a
  // fault and a first touch of its own, which for a mesh of millions of faces
  // is most of the time spent making it.
  if (size >= kHugeLeast)
    memAdviseHugePages(raw + 4, size);
  n->size = size;
  n->site = siteOf(file, line);
  n->serial = st.counter++;
  memcpy(raw, kGuard, 4);
  memcpy(raw + 4 + size, kGuard, 4);
  if (st.nbLive >= st.nbBuckets * 2)
    growTable();
  int64_t b = bucketOf(raw, st.nbBuckets);
  n->next = st.buckets[b];
  st.buckets[b] = n;
  st.nbLive++;
  st.current += size;
  if (st.current > st.peak)
    st.peak = st.current;
  return raw + 4;
}

namespace {

// memFree past its common case.
__attribute__((noinline)) void memFreeChecked(void *ptr, const char *file, int line)
{
  if (!ptr) {
    dbgPrintf("#free NULL pointer. file: %s, line %d;\n", safeName(file), line);
    return;
  }
  // A pointer into a pool is never a block's own: the pool's small blocks go
  // first (a mesh frees its corner lists one after another, most often from
  // the pool found last).
  memPoolDef *pool = pools.last;
  if (!pool || !poolHolds(pool, (const unsigned char *)ptr))
    pool = poolOf(ptr);
  if (pool) {
    poolFree(pool, ptr, file, line);
    return;
  }
  unsigned char *raw = (unsigned char *)ptr - 4;
  memNodeDef **link = NULL;
  memNodeDef *n = findNode(raw, &link);
  if (!n) {
    fault("#free unknow pointer %p, file: %s, line %d\n", ptr, safeName(file), line);
    showBox("MEMORY: Free unknow pointer");
    return;
  }
  if (memcmp(raw, kGuard, 4) != 0) {
    fault("#block header change. file: %s, line %d; size %lld\n", safeName(siteFile(n)), siteLine(n), (long long)n->size);
    showBox("MEMORY: Block header change");
    return;
  }
  if (memcmp(raw + 4 + n->size, kGuard, 4) != 0) {
    fault("#block footer change. file: %s, line %d; size %lld\n", safeName(siteFile(n)), siteLine(n), (long long)n->size);
    showBox("MEMORY: Block footer change");
    return;
  }
  st.current -= n->size;
  st.nbLive--;
  *link = n->next;
  free(n);  // the node is the start of the malloc block
}

}  // namespace

void memFree(void *ptr, const char *file, int line)
{
  if (!poolFreeQuick(ptr))
    memFreeChecked(ptr, file, line);
}

char *memStrdup(const char *s, const char *file, int line)
{
  if (!s)
    return NULL;
  size_t len = strlen(s);
  char *d = (char *)memAlloc((int64_t)len + 1, file, line);
  if (d)
    memcpy(d, s, len + 1);
  return d;
}

void *memRealloc(void *ptr, int64_t size, const char *file, int line)
{
  if (ptr)
    memFree(ptr, file, line);
  return memAlloc(size, file, line);
}

void *memResize(void *ptr, int64_t size, const char *file, int line)
{
  if (!ptr || size <= 0 || size > INT64_MAX / 2 - kHeader - 8)
    return NULL;
  unsigned char *raw = (unsigned char *)ptr - 4;
  memNodeDef **link = NULL;
  memNodeDef *n = findNode(raw, &link);
  if (!n || memcmp(raw, kGuard, 4) != 0 || memcmp(raw + 4 + n->size, kGuard, 4) != 0)
    return NULL;
  memNodeDef *m = NULL;
  uintptr_t was = (uintptr_t)n;
  if (st.failIn == 0 || --st.failIn > 0) {
    // The node moves with its block: out of its bucket first, into the
    // bucket of its new address after.
    *link = n->next;
    m = (memNodeDef *)realloc(n, (size_t)(kHeader + size + 4));
    if (!m)
      *link = n;
  }
  if (!m) {
    dbgPrintf("#block allocation failed. file: %s, line %d; size %lld\n", safeName(file), line, (long long)size);
    showBox("MEMORY: Allocation Failed");
    return NULL;
  }
  unsigned char *mraw = rawOf(m);
  // Advised as memAlloc does when the block moved; grown in place, its pages
  // stay as they were mapped.
  if ((uintptr_t)m != was && size >= kHugeLeast)
    memAdviseHugePages(mraw + 4, size);
  st.current += size - m->size;
  if (st.current > st.peak)
    st.peak = st.current;
  m->size = size;
  m->site = siteOf(file, line);
  memcpy(mraw + 4 + size, kGuard, 4);
  int64_t b = bucketOf(mraw, st.nbBuckets);
  m->next = st.buckets[b];
  st.buckets[b] = m;
  return mraw + 4;
}

void *memCalloc(int64_t n, int64_t size, const char *file, int line)
{
  if (n <= 0 || size <= 0 || n > INT64_MAX / 4 / size)
    return NULL;
  void *p = memAlloc(n * size, file, line);
  if (p)
    memset(p, 0, (size_t)(n * size));
  return p;
}

int memGrow(void **ptr, int64_t *cap, int64_t need, int64_t size, int64_t first, int64_t max, const char *file,
            int line)
{
  if (need <= *cap)
    return 1;
  if (max > 0 && need > max)
    return 0;
  int64_t ncap = *cap > 0 ? *cap : first > 0 ? first : 1;
  while (ncap < need && ncap <= INT64_MAX / 2)
    ncap *= 2;
  if (max > 0 && ncap > max)
    ncap = max;
  if (ncap < need)
    return 0;
  void *p = memCalloc(ncap, size, file, line);
  if (!p)
    return 0;
  if (*ptr) {
    if (*cap > 0)
      memcpy(p, *ptr, (size_t)(*cap * size));
    memFree(*ptr, file, line);
  }
  *ptr = p;
  *cap = ncap;
  return 1;
}

void memLog(const char *msg)
{
  if (st.dbg && msg) {
    fputs(msg, st.dbg);
    fputc('\n', st.dbg);
    fflush(st.dbg);
  }
}

void memLogf(const char *fmt, ...)
{
  if (!st.dbg)
    return;
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  memLog(buf);
}

void memReport()
{
  if (!st.dbg)
    return;
  fprintf(st.dbg, "\n\n###### End, not free memory block #######\n");
  fprintf(st.dbg, "max allocated : %lld bytes\n", (long long)st.peak);
  int listed = 0;
  for (int64_t b = 0; st.buckets && b < st.nbBuckets; b++)
    for (memNodeDef *n = st.buckets[b]; n; n = n->next) {
      listed++;
      fprintf(st.dbg, "%03d; block %lld; file: %s; line %d; size %lld\n", listed, (long long)n->serial,
              safeName(siteFile(n)), siteLine(n), (long long)n->size);
    }
  if (listed > 0)
    showBox("MEMORY: there is some unfreed memory blocks");
  fprintf(st.dbg, "=> %d blocks\n", listed);
  fprintf(st.dbg, "num allocations = %lld\n", (long long)st.counter);
  fclose(st.dbg);
  st.dbg = NULL;
  st.initialised = 0;
}

void *sysAlloc(int64_t size)
{
  if (size <= 0)
    return NULL;
  void *p = malloc((size_t)size);
  if (!p)
    exit(2);
  return p;
}

void *sysRealloc(void *p, int64_t size)
{
  if (size <= 0)
    return NULL;
  void *q = realloc(p, (size_t)size);
  if (!q)
    exit(2);
  return q;
}

void sysFree(void *p) { free(p); }

char *sysStrdup(const char *s)
{
  if (!s)
    return NULL;
  size_t len = strlen(s) + 1;
  char *d = (char *)sysAlloc((int64_t)len);
  memcpy(d, s, len);
  return d;
}

int64_t memBytesAllocated() { return st.current; }
int64_t memPeakAllocated() { return st.peak; }
int64_t memLiveBlocks() { return st.nbLive; }
int64_t memAllocationCount() { return st.counter; }
int64_t memFaultCount() { return st.faults; }
memFaultHook memSetFaultHook(memFaultHook hook)
{
  memFaultHook old = st.faultHook;
  st.faultHook = hook;
  return old;
}

void memSetNextSerialForTests(int64_t next) { st.counter = next; }

void memFailNth(int64_t n) { st.failIn = n > 0 ? n : 0; }
int64_t memFailPending() { return st.failIn; }

int memIsLive(const void *ptr)
{
  if (!ptr)
    return 0;
  if (findNode((const unsigned char *)ptr - 4, NULL))
    return 1;
  memPoolDef *pool = poolOf(ptr);
  if (!pool)
    return 0;
  int64_t off = (const unsigned char *)ptr - pool->data;
  return off % 4 == 0 && bitAt(pool->alive, off / 4);
}

void memForEachLive(memVisitFn fn, void *ctx)
{
  for (int64_t b = 0; st.buckets && b < st.nbBuckets; b++)
    for (memNodeDef *n = st.buckets[b]; n; n = n->next)
      fn(rawOf(n) + 4, n->size, siteFile(n), siteLine(n), n->serial, ctx);
}

void memSetBoxHook(memBoxHook hook) { st.box = hook; }

void memReset()
{
  if (st.dbg)
    fclose(st.dbg);
  st.dbg = NULL;
  st.initialised = 0;
  st.boxSwitch = 0;
  st.failIn = 0;
  st.faults = 0;
}

// ---- Pools ----------------------------------------------------------------------

memPoolDef *memPoolNew(int64_t blocks, int64_t bytes, const char *file, int line)
{
  if (blocks <= 0 || bytes < 0 || blocks > INT64_MAX / 64 || bytes > INT64_MAX / 64)
    return NULL;
  // Each block takes its front guard and its size rounded up to whole units.
  int64_t cap = blocks + (bytes + 3 * blocks) / 4;
  int64_t words = cap / 64 + 1;
  int64_t head = (int64_t)sizeof(memPoolDef) + 2 * words * 8;
  memPoolDef *pool = (memPoolDef *)memAlloc(head + (cap + 1) * 4, file, line);
  if (!pool)
    return NULL;
  // Sized for its blocks: every page is written as they are taken, up to the
  // room blocks of whole units take (the room left for rounding sizes up is
  // mapped only if it is used).
  memPopulate(pool, head + (blocks + bytes / 4 + 1) * 4);
  pool->cap = cap;
  pool->used = 0;
  pool->live = 1;
  pool->starts = (uint64_t *)(pool + 1);
  pool->alive = pool->starts + words;
  pool->data = (unsigned char *)(pool->alive + words);
  memset(pool->starts, 0, (size_t)(2 * words * 8));
  memcpy(pool->data, kGuard, 4);
  poolListAdd(pool);
  return pool;
}

namespace {

// A small block of size bytes from the pool, starting at a multiple of align
// (4 or 8) bytes; a block of its own when the pool is NULL or full.
void *poolTake(memPoolDef *pool, int64_t size, int align, const char *file, int line)
{
  if (size <= 0)
    return NULL;
  int64_t units = size / 4 + (size % 4 != 0);
  // The guard in front is in place: the pool's first, or the last block's back
  // one.  A block moved one unit on for its alignment gets a guard of its own
  // in front; the unit it skips is the end of the block before (or no block's).
  int64_t at = pool ? pool->used + 1 : 0;
  int skip = pool && (uintptr_t)(pool->data + at * 4) % align != 0;
  if (!pool || size > INT64_MAX / 8 || at + skip + units > pool->cap)
    return memAlloc(size, file, line);
  at += skip;
  if (skip)
    memcpy(pool->data + (at - 1) * 4, kGuard, 4);
  bitSet(pool->starts, at);
  bitSet(pool->alive, at);
  pool->used = at + units;
  memcpy(pool->data + pool->used * 4, kGuard, 4);
  pool->live++;
  return pool->data + at * 4;
}

}  // namespace

void *memPoolAlloc(memPoolDef *pool, int64_t size, const char *file, int line)
{
  return poolTake(pool, size, 4, file, line);
}

void *memPoolAlloc8(memPoolDef *pool, int64_t size, const char *file, int line)
{
  return poolTake(pool, size, 8, file, line);
}

void *memPoolAllocRun(memPoolDef *pool, int64_t count, int64_t size)
{
  if (!pool || count <= 0 || size <= 0 || size > INT64_MAX / 8)
    return NULL;
  // Each block is its units and the guard behind it, as memPoolAlloc lays
  // them: the stride callers step by.
  int64_t step = memPoolStride(size) / 4, units = step - 1, need;
  if (__builtin_mul_overflow(count, step, &need) || need > pool->cap - pool->used)
    return NULL;
  int64_t first = pool->used + 1;
  // In locals: the guards' bytes may alias the pool's fields.
  uint64_t *starts = pool->starts, *alive = pool->alive;
  unsigned char *data = pool->data;
  for (int64_t k = 0, at = first; k < count; k++, at += step) {
    uint64_t bit = (uint64_t)1 << (at & 63);
    starts[at >> 6] |= bit;
    alive[at >> 6] |= bit;
    memcpy(data + (at + units) * 4, kGuard, 4);
  }
  pool->used += need;
  pool->live += count;
  return pool->data + first * 4;
}

void memPoolDone(memPoolDef *pool)
{
  if (pool && --pool->live == 0)
    poolDelete(pool);
}

int64_t memLivePools() { return pools.count; }

namespace {

inline int poolFreeQuick(void *ptr)
{
  memPoolDef *pool = pools.last;
  const unsigned char *p = (const unsigned char *)ptr;
  if (!pool || !poolHolds(pool, p) || pool->live <= 1)
    return 0;
  uint64_t off = (uint64_t)(p - pool->data), at = off / 4;
  uint64_t bit = (uint64_t)1 << (at & 63), *alive = &pool->alive[at >> 6];
  if ((off & 3) || !(*alive & bit))
    return 0;
  // A live block starts at unit 1 or later and has a unit at least: at + 1 <= used.
  uint64_t next = pool->starts[(at + 1) >> 6] >> ((at + 1) & 63);
  if (!next || memcmp(p - 4, kGuard, 4) != 0 || memcmp(p + 4 * __builtin_ctzll(next), kGuard, 4) != 0)
    return 0;
  *alive &= ~bit;
  pool->live--;
  return 1;
}

void poolFree(memPoolDef *pool, void *ptr, const char *file, int line)
{
  // In the pool's data (poolOf): off >= 0.
  uint64_t off = (uint64_t)((unsigned char *)ptr - pool->data);
  int64_t at = (int64_t)(off / 4);
  if (off % 4 != 0 || !bitAt(pool->alive, at)) {
    fault("#free unknow pointer %p, file: %s, line %d\n", ptr, safeName(file), line);
    showBox("MEMORY: Free unknow pointer");
    return;
  }
  // The back guard: the next block's front guard, or the last one.  The
  // next start is most often in the same word (a block has a unit at least:
  // at + 1 <= used).
  uint64_t w = pool->starts[(at + 1) >> 6] >> ((at + 1) & 63);
  int64_t end = w ? at + __builtin_ctzll(w) : nextBit(pool->starts, ((at + 1) | 63) + 1, pool->used + 1) - 1;
  int front = memcmp(pool->data + (at - 1) * 4, kGuard, 4) != 0;
  if (front || memcmp(pool->data + end * 4, kGuard, 4) != 0) {
    memNodeDef *n = findNode((unsigned char *)pool - 4, NULL);
    fault("#block %s change. file: %s, line %d; size %lld\n", front ? "header" : "footer", safeName(siteFile(n)),
              siteLine(n), (long long)(end - at) * 4);
    showBox(front ? "MEMORY: Block header change" : "MEMORY: Block footer change");
    return;
  }
  bitClear(pool->alive, at);
  if (--pool->live == 0)
    poolDelete(pool);
}

}  // namespace

namespace {

// madvise over the whole pages of the given size inside [ptr, ptr + size);
// nothing when there are none.
void adviseWholePages(void *ptr, int64_t size, uintptr_t page, int advice)
{
  if (!ptr || size < (int64_t)page)
    return;
  uintptr_t a = ((uintptr_t)ptr + page - 1) & ~(page - 1), b = ((uintptr_t)ptr + (uintptr_t)size) & ~(page - 1);
  if (b > a)
    madvise((void *)a, b - a, advice);
}

}  // namespace

void memAdviseHugePages(void *ptr, int64_t size)
{
#ifdef MADV_HUGEPAGE
  adviseWholePages(ptr, size, (uintptr_t)2 << 20, MADV_HUGEPAGE);
#else
  (void)ptr, (void)size;
#endif
}

void memAdviseSmallPages(void *ptr, int64_t size)
{
#ifdef MADV_NOHUGEPAGE
  adviseWholePages(ptr, size, 4096, MADV_NOHUGEPAGE);
#else
  (void)ptr, (void)size;
#endif
}

void memPopulate(void *ptr, int64_t size)
{
  // Below this a block mostly lies in pages already mapped.
  const int64_t kLeast = (int64_t)256 << 10;
  if (!ptr || size < kLeast)
    return;
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = 4096;
  uintptr_t a = (uintptr_t)ptr & ~(page - 1), b = ((uintptr_t)ptr + (uintptr_t)size + page - 1) & ~(page - 1);
  madvise((void *)a, b - a, MADV_POPULATE_WRITE);
#endif
}

void memRelease(void *ptr, int64_t size)
{
  adviseWholePages(ptr, size, 4096, MADV_DONTNEED);
}
