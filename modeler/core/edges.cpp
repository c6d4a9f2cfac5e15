// The edge builder.
//
// The defined result is a chained hash of nbFaces / 5 + 1 buckets on
// vertex0 + vertex1: a pair seen again updates face1, a new pair goes to the
// front of its bucket, and the edges come out bucket by bucket, each bucket
// newest first.  Walking such chains is quadratic when many pairs share a
// bucket (one face of many corners, or sums that collide), so pairs are found
// through an open-addressing table on the pair itself, and the defined order
// is recovered afterwards by a counting sort on the bucket (stable, newest
// first).  The result is identical; the work is linear in the corners.
#include <string.h>

#include "coreint.h"
#include "obj3d.h"

namespace {

struct edgeRecDef {
  int low, high;
  int face0, face1;
};

struct edgeScanDef {
  edgeRecDef *recs;  // in order of creation
  int nbRecs;
  int *order;        // record indices in output order
};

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

int bucketOf(const edgeRecDef *e, int nbBuckets)
{
  int64_t s = ((int64_t)e->low + e->high) % nbBuckets;
  return (int)(s < 0 ? s + nbBuckets : s);
}

void scanFree(edgeScanDef *scan)
{
  coreFree(scan->recs);
  coreFree(scan->order);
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

// The pair table at twice the size, its records placed again; 0 when memory
// runs out (the table freed).
int slotsGrow(int **slots, int64_t *cap, const edgeScanDef *scan)
{
  int64_t ncap = 2 * *cap;
  int *grown = (int *)memCalloc(ncap, sizeof(int));
  memFree(*slots);
  *slots = grown;
  if (!grown)
    return 0;
  *cap = ncap;
  uint64_t mask = (uint64_t)ncap - 1;
  for (int r = 0; r < scan->nbRecs; r++) {
    uint64_t h = mixKey(scan->recs[r].low, scan->recs[r].high) & mask;
    while (grown[h])
      h = (h + 1) & mask;
    grown[h] = r + 1;
  }
  return 1;
}

// Scans the faces into scan.  0 when memory runs out (scan empty).
int edgeScan(const face3dDef *faces, int count, int nbBuckets, progressDef *pg, edgeScanDef *scan)
{
  memset(scan, 0, sizeof *scan);
  int64_t corners = 0;
  for (int i = 0; i < count; i++)
    if (faces[i].nbPoints > 0 && faces[i].vertexIndexes)
      corners += faces[i].nbPoints;
  // A closed mesh has about half as many edges as corners: the table starts
  // at twice that and doubles whenever it is half full.
  int64_t cap = 16;
  while (cap < corners)
    cap *= 2;
  int *slots = (int *)memCalloc(cap, sizeof(int));  // record index + 1, 0 empty
  scan->recs = corners ? (edgeRecDef *)memAlloc(corners * (int64_t)sizeof(edgeRecDef)) : NULL;
  if (!slots || (corners && !scan->recs)) {
    coreFree(slots);
    scanFree(scan);
    return 0;
  }
  uint64_t mask = (uint64_t)cap - 1;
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
    const face3dDef *f = &faces[i];
    int n = f->vertexIndexes ? f->nbPoints : 0;
    for (int k = 0; k < n; k++) {
      int a = f->vertexIndexes[k], b = f->vertexIndexes[k ? k - 1 : n - 1];
      int low = a < b ? a : b, high = a < b ? b : a;
      uint64_t h = mixKey(low, high) & mask;
      for (;;) {
        int s = slots[h];
        if (!s) {
          edgeRecDef *e = &scan->recs[scan->nbRecs];
          e->low = low;
          e->high = high;
          e->face0 = e->face1 = i;
          slots[h] = ++scan->nbRecs;
          if (2 * (int64_t)scan->nbRecs > cap && !slotsGrow(&slots, &cap, scan)) {
            scanFree(scan);
            return 0;
          }
          mask = (uint64_t)cap - 1;
          break;
        }
        edgeRecDef *e = &scan->recs[s - 1];
        if (e->low == low && e->high == high) {
          e->face1 = i;
          break;
        }
        h = (h + 1) & mask;
      }
    }
  }
  memFree(slots);

  // Bucket order, each bucket newest first.
  int *start = (int *)memCalloc((int64_t)nbBuckets + 1, sizeof(int));
  scan->order = scan->nbRecs ? (int *)memAlloc((int64_t)scan->nbRecs * sizeof(int)) : NULL;
  if (!start || (scan->nbRecs && !scan->order)) {
    coreFree(start);
    scanFree(scan);
    return 0;
  }
  for (int e = 0; e < scan->nbRecs; e++)
    start[bucketOf(&scan->recs[e], nbBuckets) + 1]++;
  for (int b = 0; b < nbBuckets; b++)
    start[b + 1] += start[b];
  for (int e = scan->nbRecs - 1; e >= 0; e--)
    scan->order[start[bucketOf(&scan->recs[e], nbBuckets)]++] = e;
  memFree(start);
  return 1;
}

void fillSegment(segmentDef *s, const edgeRecDef *e, face3dDef *faces)
{
  s->vertex0 = e->low;
  s->face0 = &faces[e->face0];
  s->vertex1 = e->high;
  s->face1 = &faces[e->face1];
  s->attr[0] = 1;
  s->attr[1] = 215;
  s->attr[2] = 0;
  s->attr[3] = 0;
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
  if (!edgeScan(obj->faces, nbFaces, nbFaces / 5 + 1, &pg, &scan))
    return 0;
  int n = scan.nbRecs;
  segmentDef *edges = n ? (segmentDef *)memAlloc((int64_t)n * sizeof(segmentDef)) : NULL;
  if (n && !edges) {
    scanFree(&scan);
    return 0;
  }
  for (int i = 0; i < n; i++) {
    fillSegment(&edges[i], &scan.recs[scan.order[i]], obj->faces);
    if (progress && ++pg.counter >= 20) {
      progress(i + 3 * n + 1, 4 * n);
      pg.counter = 0;
    }
  }
  scanFree(&scan);
  obj->edges = edges;
  obj->nbEdges = n;
  return 1;
}

listDef *segmentListBuild(face3dDef *faces, int count, obj3dProgressFn progress)
{
  if (!faces || count <= 0)
    return NULL;
  progressDef pg = {progress, 1, count - 1, 0};
  edgeScanDef scan;
  if (!edgeScan(faces, count, count / 5 + 1, &pg, &scan))
    return NULL;
  listDef *list = NULL;
  for (int i = scan.nbRecs - 1; i >= 0; i--) {
    segmentDef *s = (segmentDef *)memAlloc(sizeof(segmentDef));
    if (!s || !listAdd(&list, s)) {
      coreFree(s);
      listFreeWith(&list, listFreeItem);
      break;
    }
    fillSegment(s, &scan.recs[scan.order[i]], faces);
  }
  scanFree(&scan);
  return list;
}
