// Integer polygons.  Coordinates may come from files, so every product and
// sum that could leave 32 bits is taken in 64 bits (128 for products of two
// coordinate differences).

#include "intpoly.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "canvas.h"
#include "chunk.h"
#include "tables.h"
#include "zvmem.h"

// Points a single allocation may hold: keeps count * 8 + 4 a valid chunk length.
static const int32_t intPolyMaxPoints = (INT_MAX - 4) / 8;

// Adds in unsigned arithmetic, where overflow is defined, so the result wraps modulo 2^32: INT_MAX
// plus 1 gives INT_MIN.
static int32_t wrapAdd(int32_t a, int64_t b)
{
  return (int32_t)(uint32_t)((uint64_t)(uint32_t)a + (uint64_t)b);
}

// Points start at (0, 0). A count of 0 is valid and gives a polygon whose points pointer is NULL;
// a negative or oversized count gives NULL.
intPolyDef *intPolyNew(int count, const char *file, int line)
{
  if (count < 0 || count > intPolyMaxPoints)
    return 0;
  intPolyDef *p = (intPolyDef *)memAlloc(sizeof(intPolyDef), file, line);
  if (!p)
    return 0;
  p->count = count;
  p->points = 0;
  if (count > 0) {
    p->points = (intPointDef *)memCalloc(count, sizeof(intPointDef), file, line);
    if (!p->points) {
      memFree(p, file, line);
      return 0;
    }
  }
  return p;
}

intPolyDef *intPolyDup(const intPolyDef *poly, const char *file, int line)
{
  if (!poly)
    return 0;
  intPolyDef *p = intPolyNew(poly->count, file, line);
  if (p && poly->count > 0)
    memcpy(p->points, poly->points, (size_t)poly->count * sizeof(intPointDef));
  return p;
}

void intPolyFree(intPolyDef *poly)
{
  if (!poly)
    return;
  memFree(poly->points);
  memFree(poly);
}

// Either input may be NULL or empty. out must be neither of them, since its fields are cleared
// before their points are copied, and it must not own points, which would be lost.
int intPolyJoin(const intPolyDef *first, const intPolyDef *second, intPolyDef *out)
{
  int n1 = first ? first->count : 0, n2 = second ? second->count : 0;
  out->count = 0;
  out->points = 0;
  // When first ends where second starts, the shared point is kept once: 3 and 2 points then join
  // into 4.
  int skip = n1 > 0 && n2 > 0 && first->points[n1 - 1].x == second->points[0].x &&
             first->points[n1 - 1].y == second->points[0].y;
  int64_t n = (int64_t)n1 + n2 - skip;
  if (n <= 0)
    return 1;
  if (n > intPolyMaxPoints)
    return 0;
  out->points = (intPointDef *)memAlloc(n * (int64_t)sizeof(intPointDef));
  if (!out->points)
    return 0;
  if (n1 > 0)
    memcpy(out->points, first->points, (size_t)n1 * sizeof(intPointDef));
  if (n2 - skip > 0)
    memcpy(out->points + n1, second->points + skip, (size_t)(n2 - skip) * sizeof(intPointDef));
  out->count = (int32_t)n;
  return 1;
}

void intPolyMove(intPolyDef *poly, int dx, int dy)
{
  if (!poly)
    return;
  for (int i = 0; i < poly->count; i++) {
    poly->points[i].x = wrapAdd(poly->points[i].x, dx);
    poly->points[i].y = wrapAdd(poly->points[i].y, dy);
  }
}

// factor is fixed point with 4096 as 1.0, so 6144 turns 10 into 15. The shift rounds down, not
// toward zero: 2048 turns -3 into -2.
void intPolyScale(intPolyDef *poly, int factor)
{
  if (!poly)
    return;
  for (int i = 0; i < poly->count; i++) {
    poly->points[i].x = (int32_t)(((int64_t)factor * poly->points[i].x) >> 12);
    poly->points[i].y = (int32_t)(((int64_t)factor * poly->points[i].y) >> 12);
  }
}

void intPolyReverse(intPolyDef *poly)
{
  if (!poly)
    return;
  for (int i = 0, j = poly->count - 1; i < j; i++, j--) {
    intPointDef t = poly->points[i];
    poly->points[i] = poly->points[j];
    poly->points[j] = t;
  }
}

void intPolyBounds(const intPolyDef *poly, intPointDef *minPt, intPointDef *maxPt)
{
  // Without points the outputs are left untouched, so the caller must set them beforehand if it
  // reads them regardless.
  if (!poly || poly->count <= 0)
    return;
  intPointDef lo = poly->points[0], hi = poly->points[0];
  for (int i = 1; i < poly->count; i++) {
    const intPointDef &p = poly->points[i];
    if (p.x < lo.x)
      lo.x = p.x;
    if (p.y < lo.y)
      lo.y = p.y;
    if (p.x > hi.x)
      hi.x = p.x;
    if (p.y > hi.y)
      hi.y = p.y;
  }
  *minPt = lo;
  *maxPt = hi;
}

// Both argument and result carry 12 fraction bits: 16384 (4.0) gives 8192 (2.0).
int64_t intFixedRoot(int64_t v)
{
  if (v <= 0)
    return 0;
  if (v <= INT_MAX)
    return fixedSqrt((int)v);
  // Beyond the 32-bit root the same truncated fixed-point value in doubles.
  return (int64_t)(sqrt((double)v / 4096.0) * 4096.0);
}

// Measures an open line; the edge from the last point back to the first is not counted.
int intPolyLength(const intPolyDef *poly)
{
  if (!poly)
    return 0;
  int64_t sum = 0;
  for (int i = 1; i < poly->count; i++) {
    int64_t dx = (int64_t)poly->points[i].x - poly->points[i - 1].x;
    int64_t dy = (int64_t)poly->points[i].y - poly->points[i - 1].y;
    // Below 2^24 the sum of squares stays under 2^49, so shifting it by 12 still fits 64 bits.
    // Longer edges are measured in doubles.
    if (llabs(dx) < (1 << 24) && llabs(dy) < (1 << 24))
      sum += intFixedRoot((dx * dx + dy * dy) << 12);
    else
      sum += (int64_t)(sqrt((double)dx * dx + (double)dy * dy) * 4096.0);
  }
  // Fractions are dropped only after summing: three edges of (1, 1) give 4, where truncating each
  // edge would give 3.
  sum >>= 12;
  return sum > INT_MAX ? INT_MAX : (int)sum;
}

// Returns the index of the end point of the first segment whose x range, both ends included, holds
// x, or -1 with out untouched. The closing edge is not tried.
int intPolyCrossX(const intPolyDef *poly, int x, intPointDef *out)
{
  if (!poly)
    return -1;
  for (int i = 1; i < poly->count; i++) {
    const intPointDef &a = poly->points[i - 1], &b = poly->points[i];
    int lo = a.x < b.x ? a.x : b.x, hi = a.x < b.x ? b.x : a.x;
    if (x < lo || x > hi)
      continue;
    // A vertical segment has no single answer and yields its end point's y. Otherwise y is
    // interpolated from b: for (0, 0) to (10, 20) and x = 5 it is 20 + 100 / -10 = 10.
    int64_t y = b.y;
    if (a.x != b.x)
      y = b.y + (int64_t)((__int128)((int64_t)a.y - b.y) * ((int64_t)x - b.x) / ((int64_t)a.x - b.x));
    out->x = x;
    out->y = (int32_t)y;
    return i;
  }
  return -1;
}

int intPolyInside(const intPolyDef *poly, int x, int y)
{
  if (!poly || poly->count <= 0)
    return 0;
  int inside = 0;
  // Starting from the last point brings in the closing edge.
  const intPointDef *prev = &poly->points[poly->count - 1];
  for (int i = 0; i < poly->count; i++) {
    const intPointDef *p = &poly->points[i];
    // Counts the edges crossed to the right of the point. Each edge owns its upper y but not its
    // lower one, so a corner between two edges is not counted twice. For the square 0..10, (0, 5)
    // is inside and (10, 5) is outside.
    if ((y >= p->y && y < prev->y) || (y >= prev->y && y < p->y)) {
      // prev->y != p->y here: y cannot lie in an empty range.
      __int128 cx = (__int128)((int64_t)prev->x - p->x) * ((int64_t)y - p->y) / ((int64_t)prev->y - p->y) + p->x;
      if (x < cx)
        inside = !inside;
    }
    prev = p;
  }
  return inside;
}

// ---- Textured fill ----------------------------------------------------------------

struct fillEdgeDef {
  int64_t x;      // whole pixels
  int64_t u, v;   // 20.12 fixed point
};

// Walks one edge from its upper end a to its lower end b into the table rows
// (a.y .. b.y) + yOffset that exist.
static void fillEdge(fillEdgeDef *table, int rows, int yOffset, intPointDef a, intPointDef ua, intPointDef b,
                     intPointDef ub)
{
  // The caller passes only edges with a.y < b.y, so dy is above 0 and the divisions below are
  // valid.
  int64_t dy = (int64_t)b.y - a.y;
  int64_t x = (int64_t)a.x * 4096, u = (int64_t)ua.x * 4096, v = (int64_t)ua.y * 4096;
  // Steps per row with 12 fraction bits: x from 0 to 10 over 4 rows steps by 10240, or 2.5 pixels,
  // so row 1 gets x = 2 and row 2 gets x = 5.
  int64_t sx = ((int64_t)b.x - a.x) * 4096 / dy;
  int64_t su = ((int64_t)ub.x - ua.x) * 4096 / dy;
  int64_t sv = ((int64_t)ub.y - ua.y) * 4096 / dy;
  int64_t first = (int64_t)a.y + yOffset, last = (int64_t)b.y + yOffset;
  int64_t start = first < 0 ? 0 : first, stop = last > rows - 1 ? rows - 1 : last;
  for (int64_t row = start; row <= stop; row++) {
    // k counts from the edge's real upper end even when that lies above the target, so clipping
    // does not shift x or the texture position.
    int64_t k = row - first;
    table[row].x = (x + k * sx) >> 12;
    table[row].u = u + k * su;
    table[row].v = v + k * sv;
  }
}

void intPolyFillTextured(const intPolyDef *poly, const intPointDef *uv, const canvasDef *texture, int yOffset,
                         canvasDef *target)
{
  if (!poly || !uv || !texture || !target || poly->count < 3 || target->height <= 0 || target->width <= 0)
    return;
  int n = poly->count, rows = target->height;
  int ymin = poly->points[0].y, ymax = ymin;
  for (int i = 1; i < n; i++) {
    if (poly->points[i].y < ymin)
      ymin = poly->points[i].y;
    if (poly->points[i].y > ymax)
      ymax = poly->points[i].y;
  }
  // One entry per target row; rows no edge reaches stay {0, 0, 0} and draw
  // nothing (left x equals right x).
  fillEdgeDef *left = (fillEdgeDef *)memCalloc(rows, sizeof(fillEdgeDef));
  fillEdgeDef *right = (fillEdgeDef *)memCalloc(rows, sizeof(fillEdgeDef));
  if (!left || !right) {
    memFree(left);
    memFree(right);
    return;
  }
  // Direction picks the side: edges running toward smaller y go left, the others right, and level
  // edges are skipped. Points in the order (0, 0), (10, 0), (10, 10), (0, 10) are drawn; the
  // reverse order swaps the sides and draws nothing. Each table has one entry per row, later edges
  // overwriting earlier ones, so a row gets a single span.
  for (int i = 0, prev = n - 1; i < n; prev = i, i++) {
    intPointDef p = poly->points[prev], q = poly->points[i];
    if (q.y < p.y)
      fillEdge(left, rows, yOffset, q, uv[i], p, uv[prev]);
    else if (q.y > p.y)
      fillEdge(right, rows, yOffset, p, uv[prev], q, uv[i]);
  }
  // Polygon rows ymin .. ymax - 1, as target rows, cut to the target.
  int64_t first = (int64_t)ymin + yOffset, stop = (int64_t)ymax + yOffset;
  // The tables have entries only for rows 0 to rows - 1, so both limits must be cut before
  // indexing.
  if (first < 0)
    first = 0;
  if (stop > rows)
    stop = rows;
  for (int64_t row = first; row < stop; row++) {
    const fillEdgeDef &l = left[row], &r = right[row];
    // Also keeps the divisions by span below from dividing by zero.
    if (r.x <= l.x)
      continue;
    int64_t span = r.x - l.x;
    int64_t du = (r.u - l.u) / span, dv = (r.v - l.v) / span;
    // Pixels left of the target are stepped over, not walked.
    int64_t x0 = l.x < 0 ? 0 : l.x, x1 = r.x < target->width ? r.x : target->width - 1;
    // The texture position moves along with the skipped pixels: with l.x = -3, drawing starts at x
    // = 0 with u already 3 * du further on.
    int64_t u = l.u + (x0 - l.x) * du, v = l.v + (x0 - l.x) * dv;
    uint8_t *dst = target->rows[row];
    for (int64_t x = x0; x <= x1; x++, u += du, v += dv) {
      // The shift rounds down, so a position just below 0 becomes -1 and is rejected. Target
      // pixels whose texel lies outside the texture keep their value.
      int64_t tx = u >> 12, ty = v >> 12;
      if (tx >= 0 && tx < texture->width && ty >= 0 && ty < texture->height)
        dst[x] = texture->rows[ty][tx];
    }
  }
  memFree(left);
  memFree(right);
}

// ---- Cubic profile --------------------------------------------------------------

void intProfileInterpolate(int n, const intPointDef *points, int *out, int outCount)
{
  if (n < 3 || !points || !out)
    return;
  int64_t ymin = points[0].y, ymax = ymin;
  for (int i = 1; i < n; i++) {
    if (points[i].y < ymin)
      ymin = points[i].y;
    if (points[i].y > ymax)
      ymax = points[i].y;
  }
  for (int j = 0; j + 1 < n; j++) {
    int64_t x1 = points[j].x, x2 = points[j + 1].x;
    // x must rise from point to point; a segment that does not is skipped. Columns that no segment
    // covers keep what out already held.
    if (x2 <= x1)
      continue;
    // At either end the missing neighbour is replaced by the segment's own end point.
    int64_t p0 = points[j > 0 ? j - 1 : j].y, p1 = points[j].y, p2 = points[j + 1].y;
    int64_t p3 = points[j + 2 < n ? j + 2 : j + 1].y;
    // Catmull-Rom coefficients, all doubled to stay whole numbers; the final shift by 1 halves the
    // result. The curve equals p1 at t = 0 and p2 at t = 1.
    int64_t a = 3 * p1 + p3 - p0 - 3 * p2, b = 2 * p0 + 4 * p2 - 5 * p1 - p3, c = p2 - p0;
    // t runs in 1/4096 units with a truncated step: a width of 10 gives 409, so t ends at 4090. A
    // following rising segment writes the shared column again with t = 0, which gives the point's
    // exact y.
    int64_t step = 4096 / (x2 - x1);
    // Only the part of the segment inside the output is evaluated.
    int64_t from = x1 < 0 ? 0 : x1, to = x2 > outCount - 1 ? outCount - 1 : x2;
    for (int64_t x = from; x <= to; x++) {
      int64_t t = (x - x1) * step;
      int64_t t2 = (t * t) >> 12, t3 = (t2 * t) >> 12;
      int64_t y = (2 * p1 + ((a * t3 + b * t2 + c * t) >> 12)) >> 1;
      // The cubic can swing past its points, so it is held within their lowest and highest y.
      out[x] = (int)(y < ymin ? ymin : y > ymax ? ymax : y);
    }
  }
}

// ---- "intpoly " chunk ---------------------------------------------------------------
//   offset  size       field
//   0       4          count, signed
//   4       8 * count  points: x then y, 4 bytes each, signed

int intPolyChunkSize(const intPolyDef *poly)
{
  // NULL counts as an empty polygon. Three points take 3 * 8 + 4 = 28 bytes.
  return poly ? poly->count * 8 + 4 : 4;
}

int intPolyChunkWrite(FILE *f, const intPolyDef *poly)
{
  int count = poly ? poly->count : 0;
  // The length in the header has to agree with count, because intPolyChunkRead refuses a chunk
  // where they differ.
  if (!chunkWriteHeader(f, "intpoly ", intPolyChunkSize(poly)) || !chunkWriteInt(f, count))
    return 0;
  for (int i = 0; i < count; i++)
    if (!chunkWriteInt(f, poly->points[i].x) || !chunkWriteInt(f, poly->points[i].y))
      return 0;
  return 1;
}

int intPolyChunkRead(FILE *f, const chunkHeaderDef *h, intPolyDef *out)
{
  // out is overwritten without freeing, so it must not own points on entry.
  out->count = 0;
  out->points = 0;
  int32_t count;
  if (h->length < 4 || !chunkReadInt(f, &count))
    return 0;
  // The count must match the chunk length exactly and its points must fit in the rest of the file.
  // Testing this before allocating keeps a false count from claiming a huge block.
  if (count < 0 || (int64_t)count * 8 + 4 != h->length || (int64_t)count * 8 > chunkFileRemaining(f))
    return 0;
  if (count == 0)
    return 1;
  intPointDef *pts = (intPointDef *)memAlloc((int64_t)count * (int64_t)sizeof(intPointDef));
  if (!pts)
    return 0;
  for (int i = 0; i < count; i++) {
    if (!chunkReadInt(f, &pts[i].x) || !chunkReadInt(f, &pts[i].y)) {
      memFree(pts);
      return 0;
    }
  }
  // out receives the block only once every point was read, so after a failure it is still empty
  // and there is nothing for the caller to free.
  out->points = pts;
  out->count = count;
  return 1;
}
