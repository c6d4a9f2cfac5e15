// Helpers shared by the renderer's own files (pipeline, clipper, face
// routines); not for other modules.
#pragma once

#include <stdint.h>
#include <time.h>

#include "render3d.h"

// floor(x x 4096 + 0.5) with NaN as 0 and values past the int range clamped:
// fixedFromFloat, inlined for the per-vertex paths.
static inline int32_t r3dFixed(float x)
{
  double v = (double)x * 4096.0 + 0.5;
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return INT32_MAX;
  if (v <= -2147483648.0)
    return INT32_MIN;
  int64_t t = (int64_t)v;
  return (int32_t)(t > v ? t - 1 : t);
}

// ---- Sampled stage timing ----------------------------------------------------------

// 1 while the face being drawn is one of the timed sample.
extern int r3dTimedFace;

// Starts a face: decides whether it is timed and, if so, starts its clock.
static inline void r3dFaceBegin()
{
  if (++render3dTimes.sampleCounter >= RENDER3D_TIME_SAMPLE) {
    render3dTimes.sampleCounter = 0;
    r3dTimedFace = 1;
    render3dTimes.stageStart = render3dClock();
  } else {
    r3dTimedFace = 0;
  }
}

// Ends a stage of a timed face: its time less the clock's own, scaled to the
// sample, goes to the counter and the next stage starts now.
static inline void r3dStageEnd(int counter)
{
  if (!r3dTimedFace)
    return;
  int64_t now = render3dClock(), d = now - render3dTimes.stageStart - render3dTimes.clockCost;
  render3dTimes.value[counter] += (d > 0 ? d : 0) * RENDER3D_TIME_SAMPLE;
  render3dTimes.stageStart = now;
}

// ---- Fixed-point polygon and edge walk ------------------------------------------------

// A clipped vertex in 20.12: x, y, then up to six interpolated values (the
// depth first, then the routine's attributes).
struct r3dFixedVertexDef {
  int32_t x, y;
  int32_t v[6];
};
// Parallel to render3dVertices, render3dVertexCapacity entries.
extern r3dFixedVertexDef *r3dFixedVertices;

// Converts the clipped polygon: x, y, z and the first nattr attributes.
static inline void r3dToFixed(int nattr)
{
  const render3dVertexDef *in = render3dVertices;
  r3dFixedVertexDef *out = r3dFixedVertices;
  for (int i = 0; i < render3dVertexCount; i++) {
    out[i].x = r3dFixed(in[i].x);
    out[i].y = r3dFixed(in[i].y);
    out[i].v[0] = r3dFixed(in[i].z);
    for (int k = 0; k < nattr; k++)
      out[i].v[k + 1] = r3dFixed(in[i].a[k]);
  }
}

// The step from a to b over d rows or pixels, truncated toward zero.  The
// difference is taken in 64 bits, and the running value stays between a and
// b, so no sum overflows.
static inline int32_t r3dStep(int32_t a, int32_t b, int d)
{
  return (int32_t)(((int64_t)b - a) / d);
}

// Walks the polygon's edges into the two tables: descending edges (on screen)
// into the right table, ascending ones into the left, horizontal ones skipped.
// NV values v[0..NV-1] go into the words listed in words.  Rows are limited to
// the tables; *minRow and *maxRow receive the rows touched (min > max when
// none).
template <int NV>
static inline void r3dEdgeWalk(const int *words, int *minRow, int *maxRow)
{
  const r3dFixedVertexDef *fv = r3dFixedVertices;
  int n = render3dVertexCount, lo = 100000, hi = -1, rows = render3dEdgeRows;
  int p = n - 1;
  for (int c = 0; c < n; p = c, c++) {
    int rowP = fv[p].y >> 12, rowC = fv[c].y >> 12, d = rowC - rowP;
    if (d == 0)
      continue;
    const r3dFixedVertexDef *nearV, *farV;
    render3dEdgeDef *table;
    int r0;
    if (d > 0) {
      table = render3dRightEdges;
      nearV = &fv[p];
      farV = &fv[c];
      r0 = rowP;
    } else {
      table = render3dLeftEdges;
      nearV = &fv[c];
      farV = &fv[p];
      r0 = rowC;
      d = -d;
    }
    int32_t x = nearV->x, sx = r3dStep(nearV->x, farV->x, d);
    int32_t val[NV > 0 ? NV : 1], step[NV > 0 ? NV : 1];
    for (int k = 0; k < NV; k++) {
      val[k] = nearV->v[k];
      step[k] = r3dStep(nearV->v[k], farV->v[k], d);
    }
    // d + 1 rows, both ends; the values step only between rows, so they
    // never pass the far end.
    for (int r = r0;; r++) {
      if ((unsigned)r < (unsigned)rows) {
        render3dEdgeDef *e = &table[r];
        e->word[0] = x >> 12;
        for (int k = 0; k < NV; k++)
          e->word[words[k]] = val[k];
      }
      if (r == r0 + d)
        break;
      x += sx;
      for (int k = 0; k < NV; k++)
        val[k] += step[k];
    }
    if (r0 < lo)
      lo = r0;
    if (r0 + d > hi)
      hi = r0 + d;
  }
  *minRow = lo < 0 ? 0 : lo;
  *maxRow = hi >= rows ? rows - 1 : hi;
}

// render3dClip keeping polygons of at least keep vertices.
int r3dClipKeep(int attributes, float halfWidth, float halfHeight, int keep);

// The face's clipped polygon in the raster's rows and columns: the span loops
// never leave the raster, whichever target set the shared extents.
struct r3dTargetDef {
  uint32_t *pixels;
  int32_t *depth;
  int width, height;
};
// 1 and the target when the raster, its depth buffer and the shared buffers
// are all in place for it.
int r3dRasterTarget(r3dTargetDef *t);
