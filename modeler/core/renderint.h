// Helpers shared by the renderer's own files (pipeline, clipper, face
// routines); not for other modules.
#pragma once

#include <stdint.h>
#include <time.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "midmap.h"
#include "obj3d.h"
#include "render3d.h"
#include "tables.h"

// fixedFromFloat under the renderer's name.
static inline int32_t r3dFixed(float x) { return fixedFromFloat(x); }

// 1 when an eye-space point, offset from the raster's centre, lies wholly
// inside a raster of those half sides and in front of the near plane: a
// polygon of such points needs no clip.
static inline int r3dInsideRaster(float x, float y, float z, float halfWidth, float halfHeight)
{
  return x + halfWidth > 0.5f && x - halfWidth < -0.5f && y + halfHeight > 0.5f && y - halfHeight < -0.5f &&
         z >= 1.0f;
}

// The face's frame record as the face routines read it: all zero (no light,
// cue 0, a zero normal) for a face the pipeline has not seen.
static inline const face3dFrameDef *r3dFrame(const face3dDef *face, const obj3dDef *mesh)
{
  static const face3dFrameDef none = {};
  const face3dFrameDef *r = face3dFrame(mesh, face);
  return r ? r : &none;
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

#ifdef __SSE2__
// fixedFromFloat of floats 0 and 1 of ab at once, the same operations in two
// lanes, into words 0 and 1 of the result.
static inline __m128i r3dFixedPair(__m128 ab)
{
  __m128d v = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(ab), _mm_set1_pd(4096.0)), _mm_set1_pd(0.5));
  __m128i t = _mm_cvttpd_epi32(v);  // truncated; 0x80000000 past the range or for NaN
  // One less where the truncation rose above the value (below zero): the floor.
  __m128i above = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(t), v)), 0x08);
  t = _mm_add_epi32(t, above);
  __m128i high = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(v, _mm_set1_pd(2147483647.0))), 0x08);
  __m128i low = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(v, _mm_set1_pd(-2147483648.0))), 0x08);
  __m128i nan = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpunord_pd(v, v)), 0x08);
  t = _mm_or_si128(_mm_andnot_si128(high, t), _mm_and_si128(high, _mm_set1_epi32(INT32_MAX)));
  t = _mm_or_si128(_mm_andnot_si128(low, t), _mm_and_si128(low, _mm_set1_epi32(INT32_MIN)));
  return _mm_andnot_si128(nan, t);
}
#endif

// Converts the clipped polygon: x, y, z and the first nattr attributes.
static inline void r3dToFixed(int nattr)
{
  const render3dVertexDef *in = render3dVertices;
  r3dFixedVertexDef *out = r3dFixedVertices;
#ifdef __SSE2__
  // The vertex records hold x, y, z and the attributes as the fixed records
  // hold x, y and the values: word k of one becomes word k of the other.
  static_assert(sizeof(render3dVertexDef) == 8 * sizeof(float) && sizeof(r3dFixedVertexDef) == 8 * sizeof(int32_t),
                "vertex records of eight words");
  // Two words at a time, stored four at a time (the walk reads them four at
  // a time, which a store of fewer could not hand on); the words past the
  // count are converted too, and no walk reads them.
  int words = 3 + nattr;
  for (int i = 0; i < render3dVertexCount; i++) {
    const float *f = (const float *)&in[i];
    int32_t *o = (int32_t *)&out[i];
    for (int k = 0; k < words; k += 4) {
      __m128i lo = r3dFixedPair(_mm_castpd_ps(_mm_load_sd((const double *)(f + k))));
      __m128i hi = r3dFixedPair(_mm_castpd_ps(_mm_load_sd((const double *)(f + k + 2))));
      _mm_storeu_si128((__m128i *)(o + k), _mm_unpacklo_epi64(lo, hi));
    }
  }
#else
  for (int i = 0; i < render3dVertexCount; i++) {
    out[i].x = r3dFixed(in[i].x);
    out[i].y = r3dFixed(in[i].y);
    out[i].v[0] = r3dFixed(in[i].z);
    for (int k = 0; k < nattr; k++)
      out[i].v[k + 1] = r3dFixed(in[i].a[k]);
  }
#endif
}

// The step from a to b over d rows or pixels, truncated toward zero.  The
// difference is taken in 64 bits, and the running value stays between a and
// b, so no sum overflows.
static inline int32_t r3dStep(int32_t a, int32_t b, int d)
{
  // The same quotient in 32 bits when the difference fits (almost always): a
  // 64-bit division costs several times as much, once per value and row.
  int64_t diff = (int64_t)b - a;
  if (diff == (int32_t)diff && d > 0)
    return (int32_t)diff / d;
  return (int32_t)(diff / d);
}

// r3dStep of four pairs at once, a[j] to b[j] over d > 0 into out[j].  One
// row or pixel apart the step is the difference, wrapped to 32 bits as
// r3dStep's truncation wraps it.  Over more the quotient Q = (b - a) / d is
// taken in doubles from the reciprocal of d, and exactly: with r = 1 / d
// rounded, p = (b - a) r rounded lies within |Q| 2^-52 < 2^-20 / d of Q
// (|b - a| < 2^32), and p moved away from zero by 2^-19 r, rounded again,
// lies strictly between Q and Q + 7 2^-21 / d on Q's side of it.  A quotient
// that is not whole lies at least 1 / d from the next whole number away from
// zero, so the truncation lands where Q's own does; below two it fits in 32
// bits.  Past 2^21 rows or pixels, one at a time.  The vector form takes
// 1 <= d < 2^21.
#ifdef __SSE2__
// 1 / d rounded, for 0 < d < R3D_RECIPROCALS (entry 0 unused).
enum { R3D_RECIPROCALS = 2048 };
extern const double *const r3dReciprocals;

static inline __m128i r3dStepFour(__m128i va, __m128i vb, int d)
{
  if (d == 1)
    return _mm_sub_epi32(vb, va);
  __m128d r = _mm_set1_pd(d < R3D_RECIPROCALS ? r3dReciprocals[d] : 1.0 / d);
  __m128d away = _mm_mul_pd(r, _mm_set1_pd(0x1p-19)), sign = _mm_set1_pd(-0.0);
  __m128d lo = _mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(vb), _mm_cvtepi32_pd(va)), r);
  __m128d hi = _mm_mul_pd(
      _mm_sub_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(vb, 0xEE)), _mm_cvtepi32_pd(_mm_shuffle_epi32(va, 0xEE))), r);
  lo = _mm_add_pd(lo, _mm_or_pd(away, _mm_and_pd(lo, sign)));
  hi = _mm_add_pd(hi, _mm_or_pd(away, _mm_and_pd(hi, sign)));
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
}
#endif

static inline void r3dStepFour(const int32_t *a, const int32_t *b, int d, int32_t *out)
{
#ifdef __SSE2__
  if (d >= 1 && d < (1 << 21)) {
    _mm_storeu_si128((__m128i *)out,
                     r3dStepFour(_mm_loadu_si128((const __m128i *)a), _mm_loadu_si128((const __m128i *)b), d));
    return;
  }
#endif
  for (int j = 0; j < 4; j++)
    out[j] = r3dStep(a[j], b[j], d);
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
    // The steps of x, y and the values, four words at a time (y's is not used).
    static_assert(sizeof(r3dFixedVertexDef) == 8 * sizeof(int32_t), "x, y and six values");
    const int32_t *nearW = (const int32_t *)nearV, *farW = (const int32_t *)farV;
#ifdef __SSE2__
    // Values and steps stay in registers: a store of four words read back
    // from another place than where it went waits for the store to land.
    __m128i n0 = _mm_loadu_si128((const __m128i *)nearW), s0, s1 = _mm_setzero_si128(), n1 = s1;
    if (NV > 2)
      n1 = _mm_loadu_si128((const __m128i *)(nearW + 4));
    if (d < (1 << 21)) {
      s0 = r3dStepFour(n0, _mm_loadu_si128((const __m128i *)farW), d);
      if (NV > 2)
        s1 = r3dStepFour(n1, _mm_loadu_si128((const __m128i *)(farW + 4)), d);
    } else {
      int32_t steps[8] = {};
      r3dStepFour(nearW, farW, d, steps);
      if (NV > 2)
        r3dStepFour(nearW + 4, farW + 4, d, steps + 4);
      s0 = _mm_loadu_si128((const __m128i *)steps);
      s1 = _mm_loadu_si128((const __m128i *)(steps + 4));
    }
    int32_t x = nearV->x, sx = _mm_cvtsi128_si32(s0);
    // Values 0..3 in one register, 4 and 5 in the low words of another.
    __m128i val = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(n0), _mm_castsi128_pd(n1), 1));
    __m128i step = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(s0), _mm_castsi128_pd(s1), 1));
    __m128i val2 = _mm_unpackhi_epi64(n1, n1), step2 = _mm_unpackhi_epi64(s1, s1);
    // d + 1 rows, both ends; the values step only between rows, so they
    // never pass the far end.
    for (int r = r0;; r++) {
      if ((unsigned)r < (unsigned)rows) {
        render3dEdgeDef *e = &table[r];
        e->word[0] = x >> 12;
        alignas(16) int32_t v[8];
        _mm_store_si128((__m128i *)v, val);
        if (NV > 4)
          _mm_store_si128((__m128i *)(v + 4), val2);
        for (int k = 0; k < NV; k++)
          e->word[words[k]] = v[k];
      }
      if (r == r0 + d)
        break;
      x += sx;
      val = _mm_add_epi32(val, step);
      if (NV > 4)
        val2 = _mm_add_epi32(val2, step2);
    }
#else
    int32_t steps[8];
    r3dStepFour(nearW, farW, d, steps);
    if (NV > 2)
      r3dStepFour(nearW + 4, farW + 4, d, steps + 4);
    int32_t x = nearV->x, sx = steps[0];
    int32_t val[NV > 0 ? NV : 1], step[NV > 0 ? NV : 1];
    for (int k = 0; k < NV; k++) {
      val[k] = nearV->v[k];
      step[k] = steps[2 + k];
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
#endif
    if (r0 < lo)
      lo = r0;
    if (r0 + d > hi)
      hi = r0 + d;
  }
  *minRow = lo < 0 ? 0 : lo;
  *maxRow = hi >= rows ? rows - 1 : hi;
}

// ---- Face set-up shared by both rows -------------------------------------------------------

// Copies the eye triples of the face's corners into render3dVertices; 0 when
// the face cannot be drawn (under 3 corners, more than the buffer holds, or a
// corner outside the mesh).
int r3dSetupCorners(const face3dDef *face, const obj3dDef *mesh);
// Writes each corner's texture position as attributes 0 and 1 (u, v).
void r3dSetupTexturePos(const face3dDef *face);
// A double-sided face seen from behind reaches the walk counter-clockwise on
// screen, which would fill no span: its clipped polygon is turned round.
// One-sided faces keep their order (the pipeline culls their back sides).
void r3dFacingOrder(const face3dDef *face);
// The eye-space normal of corner k, NULL when the face or mesh has none; an
// index below 0 gives normal 0, one past the normals normal 0 or, with
// outsideToLast, the last normal; a zero vector when the mesh has no
// eye-space normals.
const vec3dDef *r3dCornerNormal(const face3dDef *face, const obj3dDef *mesh, int k, int outsideToLast);
// The face's pyramid in the given form, or NULL when it has no usable one (no
// positions, an index outside the mesh's textures, no pyramid, another form
// or no level 0).
const midmapDef *r3dFacePyramid(const face3dDef *face, const obj3dDef *mesh, int kind);
// Mip level of the clipped polygon (u, v in attributes 0 and 1) for a
// pyramid of nbLevels: level 0 with the switch off; else the ratio of its
// screen box to its texture box: 1 or more gives level 0, zero or not a
// number the last level, otherwise one level per factor 4 the ratio lacks.
// sameExtents: level 0 whenever the texture box's u and v extents are equal.
int r3dChooseLevel(int nbLevels, int sameExtents);

// A 20.12 coordinate brought into [0, size4).
static inline int32_t r3dWrap(int32_t u, int32_t size4)
{
  if ((uint32_t)u < (uint32_t)size4)
    return u;
  int32_t m = u % size4;
  return m < 0 ? m + size4 : m;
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

// ---- Processor variants ----------------------------------------------------------------

// With on set, the raster spans run four pixels at a time even where the
// processor could run eight (tests compare the two); returns the earlier
// setting.  Without SSE2 both are one at a time.
int r3dForcePortableSpans(int on);

// ---- Drawing passes --------------------------------------------------------------------

// A drawer opens a pass before its faces and closes it after them; between the
// two the vertices, the normals, the meshes' lights and their depth cues stay
// as they are, so the face routines keep the colour each normal is lit to and
// each vertex's place on screen.
void r3dPassBegin();
void r3dPassEnd();
// Frees what the passes kept (with the shared buffers).
void r3dPassFree();

// ---- Painter's order --------------------------------------------------------------------

// One face of the painter's order.
struct render3dNodeDef {
  face3dDef *face;
  obj3dDef *mesh;
  draw3dFunc drawFunc;
  float depth;   // mean eye depth; NaN counts as nearest
  int order;     // position in which the face was taken
};

// Sorts nodes into drawing order: larger depths (farther) first and, of equal
// depths, the node taken later first, so the earlier one ends on top.  This
// is the order of an unbalanced tree that sends depths >= a node's to its
// right and is visited right, node, left, reached in O(n log n) with bounded
// stack depth whatever order the faces arrive in.
void r3dPainterSort(render3dNodeDef *nodes, int count);
// Comparisons the last r3dPainterSort made: its work, for tests that check
// it stays O(n log n) without timing it.
int64_t r3dPainterSortSteps();
