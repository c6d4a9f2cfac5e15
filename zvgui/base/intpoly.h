// Polygons and polylines in integer pixel coordinates: copy, join, move,
// scale, bounds, length, profile lookup, even-odd inside test, a textured fill
// into an 8-bit canvas, the cubic profile interpolation of the raster effects
// and the "intpoly " chunk.
//
// A polygon is closed implicitly (the last point joins the first) for the
// inside test, the outline and the fill; it is an open polyline for the
// length, the profile lookup and the join.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct chunkHeaderDef;
struct canvasDef;

struct intPointDef {
  int32_t x;
  int32_t y;
};

struct intPolyDef {
  int32_t count;         // number of points, 0 or more
  intPointDef *points;   // count points, owned; NULL when count is 0
};

// New polygon of count points, all (0, 0); count 0 gives an empty polygon.
// NULL for a negative count or when memory runs out.  Free with intPolyFree.
intPolyDef *intPolyNew(int count, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Deep copy; NULL gives NULL (and so does running out of memory).
intPolyDef *intPolyDup(const intPolyDef *poly, const char *file = __builtin_FILE(),
                       int line = __builtin_LINE());

// Frees the points and the record; NULL is ignored.
void intPolyFree(intPolyDef *poly);

// Fills the caller's record `out` (its old contents are overwritten, not freed)
// with the points of `first` followed by those of `second`; a last point of
// `first` equal to the first point of `second` is kept once.  An empty side
// gives a copy of the other.  1 on success; 0 when memory runs out (`out` is
// then empty).
int intPolyJoin(const intPolyDef *first, const intPolyDef *second, intPolyDef *out);

// In place: adds (dx, dy) to every point.
void intPolyMove(intPolyDef *poly, int dx, int dy);

// In place: each coordinate becomes (factor * coordinate) >> 12, factor in
// 20.12 fixed point (rounds toward minus infinity).
void intPolyScale(intPolyDef *poly, int factor);

// In place: reverses the order of the points.
void intPolyReverse(intPolyDef *poly);

// The bounding box of the points; an empty polygon leaves both untouched.
void intPolyBounds(const intPolyDef *poly, intPointDef *minPt, intPointDef *maxPt);

// Fixed-point square root (20.12 in, 20.12 out) of v >= 0 that also takes
// values past 32 bits; fixedSqrt where that applies.  0 for v <= 0.
int64_t intFixedRoot(int64_t v);

// Length of the open polyline in whole pixels: the fixed-point segment
// lengths summed, then truncated.
int intPolyLength(const intPolyDef *poly);

// Index i (from 1) of the first segment (point i - 1 to point i) whose x range
// holds x, ends included; *out gets x and the segment's height there (integer
// division).  -1 when no segment spans x, *out unchanged.
int intPolyCrossX(const intPolyDef *poly, int x, intPointDef *out);

// 1 when (x, y) is inside the closed polygon by the even-odd rule, else 0.
int intPolyInside(const intPolyDef *poly, int x, int y);

// Fills the polygon into `target` with nearest-neighbour samples of `texture`;
// uv holds one texel position per point.  Polygon row y lands on target row
// y + yOffset.  The left edges are the upward ones in point order, so only a
// polygon listed clockwise on the screen (y downwards) fills anything.
// Nothing happens for fewer than 3 points or NULL arguments.
void intPolyFillTextured(const intPolyDef *poly, const intPointDef *uv, const canvasDef *texture,
                         int yOffset, canvasDef *target);

// Catmull-Rom interpolation through n points sorted by increasing x: writes
// out[x] for every x from the first point's x to the last point's, clamped to
// the points' y range.  Positions outside 0 .. outCount - 1 are skipped.
// Nothing for n below 3.
void intProfileInterpolate(int n, const intPointDef *points, int *out, int outCount);

// "intpoly " chunk: payload = count (4 bytes), then x and y of each point
// (4 bytes each), all big-endian and signed.
int intPolyChunkSize(const intPolyDef *poly);
// Writes the whole chunk; 1 on success, 0 on a write error.
int intPolyChunkWrite(FILE *f, const intPolyDef *poly);
// Reads a payload whose header was read into the caller's record (old
// contents overwritten, not freed).  1 on success; 0 when the count is
// negative, disagrees with the chunk length, or the file ends first: the
// record is then empty and the file position is undefined.
int intPolyChunkRead(FILE *f, const chunkHeaderDef *h, intPolyDef *out);
