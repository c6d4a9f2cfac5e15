// Helpers shared by the decimation modules (decimate: the collapses;
// decimabuild: the structure's building, compaction and result); not for
// other modules.
#pragma once

#include <math.h>

#include "coreint.h"
#include "decimate.h"
#include "triangul.h"

// Settles the edge's join (collapseLength's test) as its faces stand; called
// wherever they change.  Faces of join classes are settled for good (their
// routine and look never change); with texture mapping the answer reads the
// corners, which move.
inline void settleJoin(decimaDef *d, int edge)
{
  const decimaEdgeDef *e = &d->edges[edge];
  int a = e->face0, b = e->face1, ca = d->faceClass[a], cb = d->faceClass[b];
  int join = a == b                                         ? 0
             : ca == DECIMA_CLASS_ASK || cb == DECIMA_CLASS_ASK ? 2
             : ca == cb && ca != DECIMA_CLASS_OWN           ? 1
                                                            : face3dCanJoin(&d->mesh->faces[a], &d->mesh->faces[b]);
  d->edgeState[edge] = (uint8_t)((d->edgeState[edge] & DECIMA_EDGE_ALIVE) | join);
}

inline int edgeAlive(const decimaDef *d, int edge)
{
  return (d->edgeState[edge] & DECIMA_EDGE_ALIVE) != 0;
}

// The face's corner count.
inline int cornerCount(const decimaDef *d, int face)
{
  int n = d->faces[face].nbCorners;
  return n > 3 ? d->mesh->faces[face].nbPoints : n;
}

inline int *runItems(decimaDef *d, const decimaRunDef *r)
{
  return d->pool + r->at;
}

// Adds item at the run's front (its end); the room must be reserved.
inline void runAdd(decimaDef *d, decimaRunDef *r, int item)
{
  runItems(d, r)[r->count++] = item;
}

// The distance between the edge's ends.
inline float lengthOf(const obj3dDef *mesh, const decimaEdgeDef *e)
{
  const vertex3dDef *p = &mesh->vertices[e->vertex0], *q = &mesh->vertices[e->vertex1];
  float dx = p->x - q->x, dy = p->y - q->y, dz = p->z - q->z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// The plane of face record face into the structure's record df.
inline void planeIn(const face3dDef *face, decimaFaceDef *df)
{
  df->plane.norm = face->norm;
  df->plane.D = face->D;
}

// The structure's plane of face df into face record face.
inline void planeOut(const decimaFaceDef *df, face3dDef *face)
{
  face->norm = df->plane.norm;
  face->D = df->plane.D;
}

// The pool's pages are mapped a window of kPoolWindow entries at a time, in
// one call each, rather than one fault per page as the runs move to its end.
const int64_t kPoolWindow = (int64_t)1 << 14;

// Maps the windows of the pool that entries [from, to) reach into and the
// entries before from do not.
inline void poolMap(decimaDef *d, int64_t from, int64_t to)
{
  int64_t a = (from + kPoolWindow - 1) & ~(kPoolWindow - 1), b = (to + kPoolWindow - 1) & ~(kPoolWindow - 1);
  b = b < d->poolSize ? b : d->poolSize;
  if (b > a)
    memPopulate(d->pool + a, (b - a) * (int64_t)sizeof(int));
}

// Frees the kept costs of vertices of many edges.
void decimaHubsFree(decimaDef *d);
