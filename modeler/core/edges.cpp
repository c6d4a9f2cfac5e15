// The edge builder.
//
// The defined result is a chained hash of nbFaces / 5 + 1 buckets on
// vertex0 + vertex1: a pair seen again updates face1, a new pair goes to the
// front of its bucket, and the edges come out bucket by bucket, each bucket
// newest first.  Walking such chains is quadratic when many pairs share a
// bucket (one face of many corners, or sums that collide), so the pairs are
// found another way and the defined order is recovered afterwards by a
// counting sort on the bucket (stable, newest first).  The result is
// identical; the work is linear in the corners.
//
// A pair is looked up among the pairs of its lower vertex: each vertex heads
// a short list of its pairs, newest first.  A mesh's faces name vertices near
// one another, so these lists stay in cache where a hash on the pair would
// miss it at every corner.  A vertex with many pairs (the apex of a fan) and
// indices outside the mesh's vertices go to an open-addressing table on the
// pair instead, so no list is ever walked far.
#include <string.h>

#include <algorithm>

#include "coreint.h"
#include "decimate.h"
#include "obj3d.h"

void segmentBuiltAttr(segmentDef *edge)
{
  edge->attr[0] = 1;
  edge->attr[1] = 215;
  edge->attr[2] = 0;
  edge->attr[3] = 0;
}

namespace {

struct edgeRecDef {
  int low, high;
  int face0, face1;
  int next;  // place + 1 of the previous pair of the same low vertex; 0 none
};

// Pairs a vertex's list holds before the vertex moves to the pair table.
const int LIST_LIMIT = 12;

// head[] value of a vertex whose pairs are in the pair table.
const int IN_TABLE = -1;

// Records come in chunks, so the faces are read once, with no count first.
const int CHUNK_BITS = 16;
const int CHUNK_MASK = (1 << CHUNK_BITS) - 1;
// Records in a chunk before its further pages are mapped ahead of them.
const int POPULATE_FROM = 1 << 14;
// Faces of a mesh whose first chunk may be allocated to its measure.
const int SMALL_FACES = 4096;
// The buckets are taken in parts of about PART_BYTES of edges, so that the
// placement writes one part of the edge array at a time, which stays in
// cache.  A part's records lie in runs of RUN_RECS places of the chunks, in
// order of creation: the placement reads them part by part, in order.
const int64_t PART_BYTES = 256 << 10;
const int RUN_BITS = 10;
const int RUN_RECS = 1 << RUN_BITS;
// Records from which the placed ones go back to the system as it goes.
const int64_t RELEASE_FROM = (int64_t)32 << 20;

struct edgeScanDef {
  edgeRecDef **chunks;  // the records' places, 2^CHUNK_BITS a chunk
  int64_t nbChunks, capChunks;
  int nbRecs;
  int nbPlaces;         // places given out, whole runs
  int *head;            // per vertex below range: newest record's place + 1, 0 none, or IN_TABLE
  int range;
  int *slots;           // pair table: record's place + 1, 0 empty; cap a power of two
  int64_t cap;
  int64_t used;
  edgeBucketerDef bk;
  int *start;           // nbBuckets + 1: the pairs of bucket b counted at b + 1
  int shift;            // a part holds 2^shift buckets
  int nbParts;
  int *partRun;         // per part: the place of its newest run, -1 none
  int *partFill;        // per part: the records in its newest run
  int *runPrev;         // per run (place >> RUN_BITS): its part's run before, -1 none
  int64_t capRuns;
  edgeRecDef *room;     // the caller's room for records, or NULL: the first
  int64_t roomRecs;     // roomChunks chunks lie there
  int64_t roomChunks;
  int firstRecs;        // above 0: the records the first chunk holds, when it is
                        // allocated smaller than a chunk for a small mesh
  decimaVertDef *verts;  // for decimation: each vertex's runs counted here; or NULL
};

edgeRecDef *recAt(const edgeScanDef *scan, int r)
{
  return &scan->chunks[r >> CHUNK_BITS][r & CHUNK_MASK];
}

uint64_t mixKey(int low, int high)
{
  uint64_t k = ((uint64_t)(uint32_t)low << 32) | (uint32_t)high;
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb3f97ae53a31ULL;
  k ^= k >> 33;
  return k;
}

void scanFree(edgeScanDef *scan)
{
  for (int64_t c = scan->roomChunks; c < scan->nbChunks; c++)
    memFree(scan->chunks[c]);
  coreFree(scan->chunks);
  coreFree(scan->head);
  coreFree(scan->slots);
  coreFree(scan->start);
  coreFree(scan->partRun);
  coreFree(scan->runPrev);
  memset(scan, 0, sizeof *scan);
}

// Progress of the face phase: obj3dBuildEdges reports every 20 faces with
// (face, first-phase total); segmentListBuild reports every face.
struct progressDef {
  obj3dProgressFn fn;
  int everyFace;
  int total;
  int counter;
};

// Puts record r into the pair table, at twice the size first when it would be
// more than half full.  0 when memory runs out.
int tablePut(edgeScanDef *scan, int r)
{
  if (2 * (scan->used + 1) > scan->cap) {
    int64_t ncap = scan->cap ? 2 * scan->cap : 1024;
    int *grown = (int *)memCalloc(ncap, sizeof(int));
    if (!grown)
      return 0;
    uint64_t mask = (uint64_t)ncap - 1;
    for (int64_t i = 0; i < scan->cap; i++) {
      int s = scan->slots[i];
      if (!s)
        continue;
      uint64_t h = mixKey(recAt(scan, s - 1)->low, recAt(scan, s - 1)->high) & mask;
      while (grown[h])
        h = (h + 1) & mask;
      grown[h] = s;
    }
    coreFree(scan->slots);
    scan->slots = grown;
    scan->cap = ncap;
  }
  uint64_t mask = (uint64_t)scan->cap - 1;
  uint64_t h = mixKey(recAt(scan, r)->low, recAt(scan, r)->high) & mask;
  while (scan->slots[h])
    h = (h + 1) & mask;
  scan->slots[h] = r + 1;
  scan->used++;
  return 1;
}

// The record of the pair in the table; -1 when absent.
int tableFind(const edgeScanDef *scan, int low, int high)
{
  if (!scan->cap)
    return -1;
  uint64_t mask = (uint64_t)scan->cap - 1;
  for (uint64_t h = mixKey(low, high) & mask;; h = (h + 1) & mask) {
    int s = scan->slots[h];
    if (!s)
      return -1;
    const edgeRecDef *e = recAt(scan, s - 1);
    if (e->low == low && e->high == high)
      return s - 1;
  }
}

// Room for record at of the last chunk, a multiple of POPULATE_FROM: a new
// chunk when at is 0, in the caller's room while a whole chunk fits there
// (0 when memory runs out); at a power of two the pages of a chunk of its
// own for as many records more are mapped in one call (a small mesh leaves
// the rest of its chunk untouched).
__attribute__((noinline)) int chunkRoom(edgeScanDef *scan, int at)
{
  if (!at) {
    int64_t c = scan->nbChunks;
    int inRoom = c == scan->roomChunks && (c + 1) << CHUNK_BITS <= scan->roomRecs;
    int64_t recs = !c && scan->firstRecs > 0 ? scan->firstRecs : (int64_t)1 << CHUNK_BITS;
    edgeRecDef *chunk = inRoom ? scan->room + (c << CHUNK_BITS) : (edgeRecDef *)memAlloc((int64_t)sizeof(edgeRecDef) * recs);
    if (!chunk || !memGrow((void **)&scan->chunks, &scan->capChunks, c + 1, sizeof(edgeRecDef *), 16)) {
      if (!inRoom)
        coreFree(chunk);
      return 0;
    }
    scan->chunks[scan->nbChunks++] = chunk;
    scan->roomChunks += inRoom;
  } else if (!(at & (at - 1)) && scan->nbChunks > scan->roomChunks) {
    memPopulate(&scan->chunks[scan->nbChunks - 1][at], (int64_t)at * (int64_t)sizeof(edgeRecDef));
  }
  return 1;
}

// A new run of places for part p.  0 when memory runs out.
__attribute__((noinline)) int runNew(edgeScanDef *scan, int p)
{
  int at = scan->nbPlaces & CHUNK_MASK;
  if (scan->nbPlaces > INT32_MAX - RUN_RECS || (!(at & (POPULATE_FROM - 1)) && !chunkRoom(scan, at)) ||
      !memGrow((void **)&scan->runPrev, &scan->capRuns, (scan->nbPlaces >> RUN_BITS) + 1, sizeof(int), 64))
    return 0;
  scan->runPrev[scan->nbPlaces >> RUN_BITS] = scan->partRun[p];
  scan->partRun[p] = scan->nbPlaces;
  scan->partFill[p] = 0;
  scan->nbPlaces += RUN_RECS;
  return 1;
}

// A new record for the pair, first seen on face i, at *place; NULL when
// memory runs out.
inline edgeRecDef *recNew(edgeScanDef *scan, int low, int high, int i, int *place)
{
  int b = edgeBucketOf(&scan->bk, low, high), p = b >> scan->shift;
  if (scan->partFill[p] == RUN_RECS && !runNew(scan, p))
    return NULL;
  scan->start[b + 1]++;
  *place = scan->partRun[p] + scan->partFill[p]++;
  edgeRecDef *e = recAt(scan, *place);
  scan->nbRecs++;
  e->low = low;
  e->high = high;
  e->face0 = e->face1 = i;
  e->next = 0;
  if (scan->verts) {
    scan->verts[low].edges.size++;
    scan->verts[high].edges.size++;
  }
  return e;
}

// Records the pair (low, high) of face i.  0 when memory runs out.
int pairSeen(edgeScanDef *scan, int low, int high, int i)
{
  int *head = low >= 0 && low < scan->range ? &scan->head[low] : NULL;
  if (head && *head != IN_TABLE) {
    int length = 0;
    for (int r = *head; r; length++) {
      edgeRecDef *e = recAt(scan, r - 1);
      if (e->high == high) {
        e->face1 = i;
        return 1;
      }
      r = e->next;
    }
    if (length < LIST_LIMIT) {
      int place;
      edgeRecDef *e = recNew(scan, low, high, i, &place);
      if (!e)
        return 0;
      e->next = *head;
      *head = place + 1;
      return 1;
    }
    // Too many pairs on this vertex: they all move to the table.
    for (int r = *head; r; r = recAt(scan, r - 1)->next)
      if (!tablePut(scan, r - 1))
        return 0;
    *head = IN_TABLE;
  } else {
    int r = tableFind(scan, low, high);
    if (r >= 0) {
      recAt(scan, r)->face1 = i;
      return 1;
    }
  }
  int place;
  return recNew(scan, low, high, i, &place) && tablePut(scan, place);
}

// Scans the faces into scan, counting the pairs of each of nbBuckets
// buckets; vertices from 0 to range - 1 get lists; the records in room
// (roomBytes) as far as they fit, when it is given; with verts, each
// vertex's runs counted there: faces.size per corner, edges.size per pair.
// 0 when memory runs out (scan empty).
int edgeScan(const face3dDef *faces, int count, int range, int nbBuckets, progressDef *pg, edgeScanDef *scan,
             void *room = NULL, int64_t roomBytes = 0, decimaVertDef *verts = NULL)
{
  memset(scan, 0, sizeof *scan);
  scan->verts = verts;
  scan->room = (edgeRecDef *)room;
  scan->roomRecs = room ? roomBytes / (int64_t)sizeof(edgeRecDef) : 0;
  scan->bk = edgeBucketerOf(nbBuckets);
  scan->start = (int *)memCalloc((int64_t)nbBuckets + 1, sizeof(int));
  scan->range = range > 0 ? range : 0;
  scan->head = range > 0 ? (int *)memCalloc(range, sizeof(int)) : NULL;
  // The parts sized for about one and a half edges a face (a mesh of
  // triangles) of the larger record placed.
  int64_t bytes = (int64_t)count * 3 / 2 * (int64_t)sizeof(segmentDef);
  while ((1 << scan->shift) < nbBuckets && (bytes << (scan->shift + 1)) / nbBuckets <= PART_BYTES)
    scan->shift++;
  scan->nbParts = ((nbBuckets - 1) >> scan->shift) + 1;
  scan->partRun = (int *)memAlloc(2 * (int64_t)scan->nbParts * (int64_t)sizeof(int));
  if (!scan->start || (range > 0 && !scan->head) || !scan->partRun) {
    scanFree(scan);
    return 0;
  }
  scan->partFill = scan->partRun + scan->nbParts;
  for (int p = 0; p < scan->nbParts; p++) {
    scan->partRun[p] = -1;
    scan->partFill[p] = RUN_RECS;
  }
  // A small mesh takes no whole chunk: the pairs are at most the corners, and
  // each part wastes less than a run, so the first chunk is allocated for
  // that many places when they are fewer than a chunk's first pages (no
  // mapping ahead ever reaches past them).  Allocating and freeing a whole
  // chunk would cost more than the scan of such a mesh.
  if (!room && count <= SMALL_FACES) {
    int64_t corners = 0;
    for (int i = 0; i < count; i++)
      corners += faces[i].vertexIndexes && faces[i].nbPoints > 0 ? faces[i].nbPoints : 0;
    int64_t places = (corners + RUN_RECS - 1) / RUN_RECS * RUN_RECS + (int64_t)scan->nbParts * RUN_RECS;
    if (places <= POPULATE_FROM)
      scan->firstRecs = (int)places;
  }
  for (int i = 0; i < count; i++) {
    if (pg->fn) {
      if (pg->everyFace) {
        pg->fn(i, count - 1);
      } else {
        if (pg->counter >= 20) {
          pg->fn(i, pg->total);
          pg->counter = 0;
        }
        pg->counter++;
      }
    }
    corePrefetchAhead(faces, i, count);
    const face3dDef *f = &faces[i];
    const int *v = f->vertexIndexes;
    int n = v ? f->nbPoints : 0;
    for (int k = 0, b = n > 0 ? v[n - 1] : 0; k < n; b = v[k++]) {
      int a = v[k];
      if (verts)
        verts[a].faces.size++;
      if (!pairSeen(scan, a < b ? a : b, a < b ? b : a, i)) {
        scanFree(scan);
        return 0;
      }
    }
  }
  coreFree(scan->head);
  coreFree(scan->slots);
  scan->head = NULL;
  scan->slots = NULL;
  return 1;
}

// runPrev[] of a run whose records are placed, and of one whose pages are
// given back.
const int RUN_PLACED = -2;
const int RUN_GONE = -3;

// Gives back the pages of the placed runs in the chunks the scan allocated,
// runs side by side in one call, and marks them gone.
void runsRelease(edgeScanDef *scan)
{
  const int64_t perChunk = (int64_t)1 << (CHUNK_BITS - RUN_BITS), nbRuns = scan->nbPlaces >> RUN_BITS;
  for (int64_t r = scan->roomChunks * perChunk; r < nbRuns; r++) {
    if (scan->runPrev[r] != RUN_PLACED)
      continue;
    int64_t from = r;
    // A span stays within its chunk (each chunk a block of its own).
    while (r + 1 < nbRuns && scan->runPrev[r + 1] == RUN_PLACED && (r + 1) % perChunk)
      r++;
    for (int64_t k = from; k <= r; k++)
      scan->runPrev[k] = RUN_GONE;
    memRelease(recAt(scan, (int)(from << RUN_BITS)), (r + 1 - from) * RUN_RECS * (int64_t)sizeof(edgeRecDef));
  }
}

// The scanned pairs as edges in the defined order: by bucket, each bucket
// newest first, each written to its record of a new array of Out (extra more
// records left unwritten after them) by put(record, pair); with block, the
// array made by coreHugeAlloc, *block the block to free.  NULL when memory
// runs out or there are none.
template <typename Out, typename Put>
Out *edgesPlaced(edgeScanDef *scan, int extra, Put put, void **block = NULL)
{
  int n = scan->nbRecs;
  if (!n)
    return NULL;
  int64_t bytes = ((int64_t)n + extra) * (int64_t)sizeof(Out);
  Out *edges = (Out *)(block ? coreHugeAlloc(bytes, block) : memAlloc(bytes));
  if (!edges)
    return NULL;
  int nbBuckets = (int)scan->bk.nbBuckets, *start = scan->start;
  for (int b = 0; b < nbBuckets; b++)
    start[b + 1] += start[b];
  // The edges and the records are not held whole at once: the pages of the
  // edges are mapped a window ahead of the part being placed (every placed
  // edge is written), and the records placed go back to the system in
  // batches of about an eighth of them (few calls: the runs of consecutive
  // parts mostly lie side by side).
  const int64_t window = ((int64_t)1 << 20) / (int64_t)sizeof(Out);
  // Records of fewer than RELEASE_FROM bytes are kept to the end: giving
  // their pages back costs more time (the calls, and the edges' pages
  // faulted in fresh instead) than the memory is worth.
  int64_t mapped = 0, placed = 0, batch = std::max((int64_t)n / 8, (int64_t)RUN_RECS * 16);
  if ((int64_t)n * (int64_t)sizeof(edgeRecDef) < RELEASE_FROM)
    batch = INT64_MAX;
  // Part by part, its runs and the records of each newest first: each
  // bucket's pairs come newest first.
  for (int p = 0; p < scan->nbParts; p++) {
    int64_t end = start[std::min((int64_t)(p + 1) << scan->shift, (int64_t)nbBuckets)];
    if (end > mapped) {
      int64_t to = std::min(std::max(end, mapped + window), (int64_t)n);
      memPopulate(edges + mapped, (to - mapped) * (int64_t)sizeof(Out));
      mapped = to;
    }
    for (int run = scan->partRun[p], fill = scan->partFill[p]; run >= 0; fill = RUN_RECS) {
      for (int k = fill - 1; k >= 0; k--) {
        const edgeRecDef *e = recAt(scan, run + k);
        put(&edges[start[edgeBucketOf(&scan->bk, e->low, e->high)]++], *e);
      }
      int prev = scan->runPrev[run >> RUN_BITS];
      scan->runPrev[run >> RUN_BITS] = RUN_PLACED;
      placed += fill;
      run = prev;
    }
    if (placed >= batch) {
      runsRelease(scan);
      placed = 0;
    }
  }
  return edges;
}

// edgesPlaced as segment records on faces.
segmentDef *segmentsPlaced(edgeScanDef *scan)
{
  return edgesPlaced<segmentDef>(scan, 0, [](segmentDef *s, const edgeRecDef &e) {
    s->vertex0 = e.low;
    s->face0 = e.face0;
    s->vertex1 = e.high;
    s->face1 = e.face1;
    segmentBuiltAttr(s);
  });
}

// The scan of obj's faces the edges of obj3dBuildEdges come from.
int meshScan(const obj3dDef *obj, int nbFaces, progressDef *pg, edgeScanDef *scan, void *room = NULL,
             int64_t roomBytes = 0, decimaVertDef *verts = NULL)
{
  return edgeScan(obj->faces, nbFaces, obj->nbVertices, edgeBucketCount(nbFaces), pg, scan, room, roomBytes, verts);
}

}  // namespace

int obj3dBuildEdges(obj3dDef *obj, obj3dProgressFn progress)
{
  obj->nbEdges = 0;
  obj->edges = NULL;
  int nbFaces = obj->faces ? obj->nbFaces : 0;
  if (nbFaces <= 0)
    return 1;
  int total = (int)(((int64_t)4 * nbFaces - 4) / 3);
  progressDef pg = {progress, 0, total > 1 ? total : 1, 0};
  edgeScanDef scan;
  if (!meshScan(obj, nbFaces, &pg, &scan))
    return 0;
  int n = scan.nbRecs;
  segmentDef *edges = segmentsPlaced(&scan);
  scanFree(&scan);
  if (n && !edges)
    return 0;
  if (progress)
    for (int i = 0; i < n; i++)
      if (++pg.counter >= 20) {
        progress(i + 3 * n + 1, 4 * n);
        pg.counter = 0;
      }
  obj->edges = edges;
  obj->nbEdges = n;
  return 1;
}

decimaEdgeDef *decimaEdgesOf(const obj3dDef *mesh, void *room, int64_t roomBytes, decimaVertDef *verts, int *count,
                             void **block)
{
  *count = 0;
  *block = NULL;
  int nbFaces = mesh->faces ? mesh->nbFaces : 0;
  progressDef pg = {NULL, 0, 1, 0};
  edgeScanDef scan;
  if (nbFaces <= 0 || !meshScan(mesh, nbFaces, &pg, &scan, room, roomBytes, verts))
    return NULL;
  decimaEdgeDef *edges = edgesPlaced<decimaEdgeDef>(&scan, 1, [](decimaEdgeDef *de, const edgeRecDef &e) {
    de->face0 = e.face0;
    de->face1 = e.face1;
    de->vertex0 = e.low;
    de->vertex1 = e.high;
  }, block);
  if (edges)
    *count = scan.nbRecs;
  scanFree(&scan);
  return edges;
}

listDef *segmentListBuild(face3dDef *faces, int count, obj3dProgressFn progress)
{
  if (!faces || count <= 0)
    return NULL;
  // Lists for the vertices from 0 to the largest the faces name, as far as
  // twice their corners (a larger index goes to the pair table).
  int64_t corners = 0;
  int top = -1;
  for (int i = 0; i < count; i++)
    for (int k = 0; faces[i].vertexIndexes && k < faces[i].nbPoints; k++, corners++)
      top = faces[i].vertexIndexes[k] > top ? faces[i].vertexIndexes[k] : top;
  int range = (int)(top < 2 * corners + 64 ? top + 1 : 2 * corners + 64);
  progressDef pg = {progress, 1, count - 1, 0};
  edgeScanDef scan;
  if (!edgeScan(faces, count, range, edgeBucketCount(count), &pg, &scan))
    return NULL;
  int n = scan.nbRecs;
  segmentDef *edges = segmentsPlaced(&scan);
  scanFree(&scan);
  listDef *list = NULL;
  for (int i = n - 1; edges && i >= 0; i--) {
    segmentDef *s = (segmentDef *)memAlloc(sizeof(segmentDef));
    if (!s || !listAdd(&list, s)) {
      coreFree(s);
      listFreeWith(&list, listFreeItem);
      break;
    }
    *s = edges[i];
  }
  coreFree(edges);
  return list;
}
