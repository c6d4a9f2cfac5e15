// Morph targets: copies, release and the "morph3d " chunk.
#include "morph.h"

#include <string.h>

#include "sceneint.h"

// Filters and renumbers the target in place after the mesh's vertices change, returning how many
// entries were lost. With indices {0, 2, 5}, nbOld 6, nbVertices 4 and a map sending 0 to 0, 2 to
// -1 and 5 to 3, the indices become {0, 3} and the result is 1. Two old vertices mapped to one new
// vertex both stay, and morphApply then adds both deltas.
int morphTargetRenumber(morphTargetDef *target, const int *to, int nbOld, int nbVertices)
{
  if (!target)
    return 0;
  int kept = 0;
  for (int i = 0; i < target->count; i++) {
    int v = target->indices[i];
    // Without a map the numbers stay and only the range test below drops entries.
    if (to)
      v = v >= 0 && v < nbOld ? to[v] : -1;
    if (v < 0 || v >= nbVertices)
      continue;
    // kept never exceeds i, so this write cannot overwrite an entry still to be read. Index and
    // delta move together because they are paired by position.
    target->indices[kept] = v;
    target->deltas[kept++] = target->deltas[i];
  }
  int dropped = target->count - kept;
  target->count = kept;
  return dropped;
}

morphTargetDef *morphTargetDup(const morphTargetDef *target)
{
  if (!target)
    return NULL;
  morphTargetDef *r = (morphTargetDef *)memCalloc(1, sizeof(morphTargetDef));
  if (!r)
    return NULL;
  // The record starts zeroed, so a copy that fails halfway can go straight to morphTargetFree.
  int ok = 1;
  r->name = memStrdup(target->name);
  r->icon = rasterDup(target->icon);
  r->indices = (int *)sceneCopyArray(target->indices, target->count, sizeof(int), &ok);
  r->deltas = (point3dDef *)sceneCopyArray(target->deltas, target->count, sizeof(point3dDef), &ok);
  r->count = r->indices && r->deltas ? target->count : 0;
  // A missing name or icon in the source is not a failure; only one that exists and could not be
  // copied is.
  if (!ok || (target->name && !r->name) || (target->icon && !r->icon)) {
    morphTargetFree(r);
    return NULL;
  }
  return r;
}

void morphTargetFree(morphTargetDef *target)
{
  // NULL is accepted because morphTargetFromObject passes its record here even when that
  // allocation failed.
  if (!target)
    return;
  sceneFree(target->name);
  rasterFree(target->icon);
  sceneFree(target->indices);
  sceneFree(target->deltas);
  memFree(target);
}

// Starts a target over the listed vertices with zero deltas, so applying it moves nothing until
// they are filled in. An empty list gives a target with NULL arrays and count 0.
morphTargetDef *morphTargetNew(listDef *indices, const char *name)
{
  morphTargetDef *t = (morphTargetDef *)memCalloc(1, sizeof(morphTargetDef));
  if (!t)
    return NULL;
  t->name = memStrdup(name);
  int n = listCount(indices);
  if (n > 0) {
    t->indices = (int *)memAlloc((int64_t)n * sizeof(int));
    t->deltas = (point3dDef *)memCalloc(n, sizeof(point3dDef));
    if (!t->indices || !t->deltas) {
      morphTargetFree(t);
      return NULL;
    }
    int i = 0;
    // The list items are the vertex numbers themselves, stored in the pointer value, not pointers
    // to them.
    for (listDef *l = indices; l; l = l->next)
      t->indices[i++] = (int)(intptr_t)l->item;
    t->count = n;
  }
  return t;
}

void morphTargetAddVertex(morphTargetDef *target, int index, const vec3dDef *delta)
{
  // A vertex already in the target keeps its existing delta; the new one is ignored.
  for (int i = 0; i < target->count; i++)
    if (target->indices[i] == index)
      return;
  int n = target->count + 1;
  int *idx = (int *)memAlloc((int64_t)n * sizeof(int));
  point3dDef *d = (point3dDef *)memCalloc(n, sizeof(point3dDef));
  // Both new arrays must exist before the old ones are released, so running out of memory leaves
  // the target as it was.
  if (!idx || !d) {
    sceneFree(idx);
    sceneFree(d);
    return;
  }
  if (target->count > 0) {
    memcpy(idx, target->indices, sizeof(int) * target->count);
    memcpy(d, target->deltas, sizeof(point3dDef) * target->count);
  }
  idx[n - 1] = index;
  d[n - 1].x = delta->x;
  d[n - 1].y = delta->y;
  d[n - 1].z = delta->z;
  sceneFree(target->indices);
  sceneFree(target->deltas);
  target->indices = idx;
  target->deltas = d;
  target->count = n;
}

// Puts the vertices back at their saved positions so that weighted targets can be added afresh.
// The face planes are not recomputed here; morphApply does that after moving vertices.
void morphReset(obj3dDef *mesh)
{
  // A saved set of another size no longer matches the vertices by number, so the mesh is left
  // alone.
  if (mesh->saved && mesh->nbSaved > 0 && mesh->nbSaved != mesh->nbVertices)
    return;
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef s = obj3dSavedPosition(mesh, i);
    vertex3dDef *p = &mesh->vertices[i];
    p->x = s.x;
    p->y = s.y;
    p->z = s.z;
  }
}

// Adds to the current positions, so successive targets sum up, and repeating a call without
// morphReset moves the vertices again. A delta of 4 at weight 0.5 moves the coordinate by 2.
void morphApply(obj3dDef *mesh, const morphTargetDef *target, float weight)
{
  for (int i = 0; i < target->count; i++) {
    int v = target->indices[i];
    if (v < 0 || v >= mesh->nbVertices)
      continue;
    vertex3dDef *p = &mesh->vertices[v];
    p->x += weight * target->deltas[i].x;
    p->y += weight * target->deltas[i].y;
    p->z += weight * target->deltas[i].z;
  }
  obj3dComputeFacePlanes(mesh);
}

// ---- "morph3d " chunk --------------------------------------------------------

int morphTargetChunkSize(const morphTargetDef *target)
{
  return stringChunkSize(target->name) + 16 * target->count + 48;
}

int morphTargetWrite(FILE *f, const morphTargetDef *target)
{
  int n = target->count;
  // Each list's length covers its own count plus the items: 3 deltas take 12 * 3 + 4 = 40 bytes.
  // listRead accepts only an exact match.
  int ok = chunkWriteHeader(f, "morph3d ", morphTargetChunkSize(target)) && chunkWriteInt(f, n) &&
           stringChunkWrite(f, target->name) && chunkWriteHeader(f, "morph3dD", 12 * n + 4) && chunkWriteInt(f, n);
  for (int i = 0; i < n && ok; i++)
    ok = chunkWriteFloat(f, target->deltas[i].x) && chunkWriteFloat(f, target->deltas[i].y) &&
         chunkWriteFloat(f, target->deltas[i].z);
  ok = ok && chunkWriteHeader(f, "morph3di", 4 * n + 4) && chunkWriteInt(f, n);
  for (int i = 0; i < n && ok; i++)
    ok = chunkWriteInt(f, target->indices[i]);
  return ok;
}

// A list payload: int32 n then n items of itemSize bytes, n checked against
// the payload.  *count gets n; *out a new array (NULL for none).
static int listRead(FILE *f, const chunkHeaderDef *h, int itemSize, int *count, void **out)
{
  int32_t n;
  *out = NULL;
  *count = 0;
  // The product is taken in 64 bits so that a huge n cannot wrap round and match the length.
  if (h->length < 4 || !chunkReadInt(f, &n) || n < 0 || (int64_t)n * itemSize != (int64_t)h->length - 4)
    return 0;
  if (n == 0)
    return 1;
  // Size 4 means integers; any other size is read as three floats, so callers must pass 4 or 12.
  if (itemSize == 4) {
    int *a = (int *)memAlloc((int64_t)n * sizeof(int));
    if (!a)
      return 0;
    for (int i = 0; i < n; i++) {
      int32_t v;
      if (!chunkReadInt(f, &v)) {
        memFree(a);
        return 0;
      }
      a[i] = v;
    }
    *out = a;
  } else {
    point3dDef *a = (point3dDef *)memCalloc(n, sizeof(point3dDef));
    if (!a)
      return 0;
    for (int i = 0; i < n; i++)
      if (!chunkReadFloat(f, &a[i].x) || !chunkReadFloat(f, &a[i].y) || !chunkReadFloat(f, &a[i].z)) {
        memFree(a);
        return 0;
      }
    *out = a;
  }
  *count = n;
  return 1;
}

// Children may come in any order, and a repeated one replaces the earlier. Vertex numbers are not
// checked against a mesh here; morphApply skips those out of range.
int morphTargetRead(FILE *f, chunkHeaderDef *h, morphTargetDef *target)
{
  // Whatever target held is overwritten without being freed, so it must own nothing on entry.
  memset(target, 0, sizeof *target);
  int32_t count;
  if (h->length < 4 || !chunkReadInt(f, &count) || count < 0)
    return 0;
  int nIdx = 0, nDel = 0, nOld = 0, nNew = 0;
  point3dDef *oldPos = NULL, *newPos = NULL;
  int ok = 1;
  // The count just read takes 4 bytes of the payload; the rest is child chunks.
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 4);
  chunkHeaderDef sub;
  while (ok && chunkNext(&kids, &sub)) {
    void *arr = NULL;
    int n = 0;
    if (chunkIs(&sub, "string  ")) {
      char *name;
      ok = stringChunkRead(f, &sub, &name);
      if (ok) {
        sceneFree(target->name);
        target->name = name;
      }
    } else if (chunkIs(&sub, "raster  ")) {
      rasterDef *r = (rasterDef *)memCalloc(1, sizeof(rasterDef));
      ok = r && rasterChunkRead(f, &sub, r);
      if (ok) {
        rasterFree(target->icon);
        target->icon = r;
      } else {
        sceneFree(r);
      }
    } else if (chunkIs(&sub, "morph3dD")) {
      if ((ok = listRead(f, &sub, 12, &n, &arr))) {
        sceneFree(target->deltas);
        target->deltas = (point3dDef *)arr;
        nDel = n;
      }
    } else if (chunkIs(&sub, "morph3di")) {
      if ((ok = listRead(f, &sub, 4, &n, &arr))) {
        sceneFree(target->indices);
        target->indices = (int *)arr;
        nIdx = n;
      }
    } else if (chunkIs(&sub, "morph3dd")) {
      if ((ok = listRead(f, &sub, 12, &n, &arr))) {
        sceneFree(oldPos);
        oldPos = (point3dDef *)arr;
        nOld = n;
      }
    } else if (chunkIs(&sub, "morph3do")) {
      if ((ok = listRead(f, &sub, 12, &n, &arr))) {
        sceneFree(newPos);
        newPos = (point3dDef *)arr;
        nNew = n;
      }
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  ok = ok && !kids.failed;
  // Without stored deltas, they are derived from the two position lists: old (1, 0, 0) and new (1,
  // 2, 0) give (0, 2, 0).
  if (ok && !target->deltas && oldPos && newPos) {
    int n = count < nOld ? count : nOld;
    n = n < nNew ? n : nNew;
    if (n > 0) {
      target->deltas = (point3dDef *)memCalloc(n, sizeof(point3dDef));
      ok = target->deltas != NULL;
      for (int i = 0; ok && i < n; i++) {
        target->deltas[i].x = newPos[i].x - oldPos[i].x;
        target->deltas[i].y = newPos[i].y - oldPos[i].y;
        target->deltas[i].z = newPos[i].z - oldPos[i].z;
      }
      nDel = n;
    }
  }
  sceneFree(oldPos);
  sceneFree(newPos);
  // A failure releases everything read so far and leaves the record zeroed, with no dangling
  // pointers.
  if (!ok) {
    sceneFree(target->name);
    rasterFree(target->icon);
    sceneFree(target->indices);
    sceneFree(target->deltas);
    memset(target, 0, sizeof *target);
    return 0;
  }
  // Both lists are used up to the shorter of them and the stated count.
  int n = count < nIdx ? count : nIdx;
  // A stated count of 5 with 5 indices but 4 deltas gives 4, so every index used has its delta.
  n = n < nDel ? n : nDel;
  target->count = n;
  if (n == 0) {
    sceneFree(target->indices);
    sceneFree(target->deltas);
    target->indices = NULL;
    target->deltas = NULL;
  }
  return 1;
}
