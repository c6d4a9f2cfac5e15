// The 2D curve: on-curve points joined by straight, quadratic or cubic Bezier
// spans, closed or open, with the primitive it was made from and the
// transforms applied since.  2D curves are the outlines of 2D shapes.  From an
// on-curve point, the points up to the next on-curve point are its handles:
// none gives a straight span, one (Q) a quadratic span (1-t)^2 P0 + 2t(1-t) Q
// + t^2 P2, two a cubic span.  The invariants of the 3D curve hold otherwise.
//
// The editing operations follow the 3D curve's rules on 2D points; NULL
// curves are accepted as there (the flattening, the signed area, the
// constructors and the chunk functions excepted).  Rotations take any whole
// degree angle (the degree tables reduce it).  For matrices, A x B means B is
// applied first.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "curve3d.h"
#include "mat23.h"
#include "poly2d.h"

// One point, 12 bytes as stored.  The bytes mean what they mean for the 3D
// curve's points (onCurve, selected, continuity CURVE_CORNER ..., spare).
struct curve2dPointDef {
  float x, y;
  uint8_t onCurve;
  uint8_t selected;
  uint8_t continuity;
  uint8_t spare;
};
static_assert(sizeof(curve2dPointDef) == 12, "the stored point layout");

enum {
  CURVE2D_FREE = 0,       // primitive byte values
  CURVE2D_CIRCLE = 1,     // param1 radius
  CURVE2D_RECT = 2,       // param1 width, param2 height
  CURVE2D_POLYGON = 3,    // param1 number of points, param2 radius
};

struct curve2dDef {
  int count;                  // number of points
  curve2dPointDef *points;    // owned; NULL when count is 0
  uint8_t closed;             // 1 when the last on-curve point joins the first
  uint8_t clockwise;          // 0 when the signed area is positive, else 1;
                              // inside a shape a curve with 1 is a hole
  uint8_t primitive;          // CURVE2D_FREE ...; set by the shape editor
  uint8_t spare;              // 0, stored unchanged
  float param1, param2;       // the primitive's parameters, zero when made
  mat23Def matrix;            // accumulated transforms; identity when made
  float minX, minY, maxX, maxY;  // box of all points, handles included
};

// All fields zero, count zeroed points, identity matrix; NULL for a negative
// count or when memory runs out.  Free with curve2dFree.
curve2dDef *curve2dNew(int count, const char *file = __builtin_FILE(), int line = __builtin_LINE());
void curve2dFree(curve2dDef *curve);
// Copy of all fields with its own points; NULL gives NULL.
curve2dDef *curve2dCopy(const curve2dDef *curve);
// Every field and point of from into curve, which keeps its own points
// array (a drag's start put back in place); 0, nothing changed, for NULL or
// another point count.
int curve2dAssign(curve2dDef *curve, const curve2dDef *from);
// Recomputes the box (all zero without points).
void curve2dUpdateBounds(curve2dDef *curve);
void curve2dSelectCorners(curve2dDef *curve);
void curve2dSelectAll(curve2dDef *curve);
void curve2dDeselectAll(curve2dDef *curve);
void curve2dSelectWithHandles(curve2dDef *curve, int index);
// The 2D forms of curve3dMovePointWithHandles and curve3dDragHandle.
void curve2dMovePointWithHandles(curve2dDef *curve, int index, float dx, float dy);
void curve2dDragHandle(curve2dDef *curve, int index, float x, float y);
// Reverses points 1 .. count-1 and sets clockwise from the new signed area.
void curve2dReverse(curve2dDef *curve);
// Signed area of the curve flattened with 4 steps per span, positive for
// counter-clockwise order; 0 without on-curve points.
float curve2dSignedArea(const curve2dDef *curve);
// Flattened polygon, steps points per Bezier span (each span's end left out);
// NULL when it would be empty.
poly2dDef *curve2dToPoly2d(const curve2dDef *curve, int steps);
// Inserts an on-curve point at t (clamped to 0..1) of the span that starts at
// index: straight, index + 1 (Corner); quadratic, index + 2 (Continuous, the
// shape unchanged); cubic, index + 3 (Smooth) or 0 when the fourth point is a
// handle.  -1 for an empty curve, an index out of range or a handle there.
int curve2dInsertPoint(curve2dDef *curve, int index, float t);
// Inserts an on-curve point where the curve passes nearest to (x, y); its
// index as curve2dInsertPoint gives it, -1 for a NULL or empty curve.
int curve2dAddPointNear(curve2dDef *curve, float x, float y);
// The curve parameter (on-curve point index plus fraction) of a parameter u
// along the curve flattened with steps points per Bezier span; 0 when no
// span matches.
float curve2dParamFromPoly(const curve2dDef *curve, int steps, float u);
void curve2dDeletePoint(curve2dDef *curve, int index);
int curve2dMakeStraight(curve2dDef *curve, int a, int b);
int curve2dMakeSpline(curve2dDef *curve, int a, int b);
// Turns the quadratic span at index into the equal cubic span (one point
// more); nothing unless index is on-curve, index + 1 a handle and index + 2
// on-curve.
void curve2dElevateSpan(curve2dDef *curve, int index);

// Closed primitives centred on the origin, every point selected, box set.
// Four Corner points (w/2, h/2), (-w/2, h/2), (-w/2, -h/2), (w/2, -h/2).
curve2dDef *curve2dNewRect(float width, float height);
// Twelve points: four Smooth on-curve points from (r, 0) counter-clockwise,
// each cubic span's handles at k = r (sqrt 2 - 1) 4/3 along the tangents.
curve2dDef *curve2dNewCircle(float radius);
// count (at least 3) Corner points at whole-degree angles (i 360) / count.
curve2dDef *curve2dNewPolygon(float radius, int count);
// Open half circle of seven points from (0, -r) through (r, 0) to (0, r).
curve2dDef *curve2dNewHalfCircle(float radius);
// Curve through the polygon's points, as curve3dFromPoly3d; NULL for NULL.
curve2dDef *curve2dFromPoly2d(const poly2dDef *poly, int closed, int smooth);

// Translates points and box; matrix = translation x matrix.
void curve2dTranslate(curve2dDef *curve, float dx, float dy);
// Multiplies points and the four box values about the origin (a negative
// factor leaves min and max exchanged); matrix = scale x matrix.
void curve2dResize(curve2dDef *curve, float sx, float sy);
// Rotates points about the origin; box recomputed; matrix = rotation x matrix.
void curve2dRotate(curve2dDef *curve, int degrees);
// Applies m to every point; box recomputed; matrix = m x matrix.
void curve2dTransform(curve2dDef *curve, const mat23Def *m);
// Mean of all points, handles included; (0, 0) for a NULL or empty curve.
void curve2dCenter(const curve2dDef *curve, float out[2]);
// Moves every point sideways by distance along the right-hand normal of its
// direction (outward for a counter-clockwise curve); box and matrix kept.
void curve2dParallel(curve2dDef *curve, float distance);

// ---- Chunks ----------------------------------------------------------------------
//
//   "curve2d "  offset  size          field
//               0       1             closed
//               1       1             clockwise
//               2       1             primitive
//               3       1             spare
//               4       4             param1
//               8       4             param2
//               12      16 + 12 n     one "curv2dpt" sub-chunk
//               28+12n  36            one "matrix23" sub-chunk
//   "curv2dpt"  0       4             count n
//               4       12 n          x, y floats, then onCurve, selected,
//                                     continuity, spare
// All big-endian; payload lengths 64 + 12 n and 4 + 12 n.

int curve2dChunkSize(const curve2dDef *curve);
int curve2dChunkWrite(FILE *f, const curve2dDef *curve);
// Reads a "curve2d " payload whose header h the caller read into curve,
// replacing its contents: "curv2dpt" fills the points, "matrix23" the matrix
// (identity without one), other sub-chunks are skipped; the box is computed
// last.  Returns curve, or NULL for a bad payload with curve left empty (as
// from curve2dNew(0)).
curve2dDef *curve2dChunkRead(FILE *f, const chunkHeaderDef *h, curve2dDef *curve);
int curve2dPointsChunkSize(const curve2dDef *curve);
int curve2dPointsChunkWrite(FILE *f, const curve2dDef *curve);
// Reads a "curv2dpt" payload, replacing the points; the count must fit the
// payload.  1 on success; 0 with no points otherwise.
int curve2dPointsChunkRead(FILE *f, const chunkHeaderDef *h, curve2dDef *curve);
