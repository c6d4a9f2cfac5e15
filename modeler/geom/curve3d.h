// The 3D curve: on-curve points joined by straight spans or cubic Bezier
// spans, each Bezier span carrying two handle points.  The 3D-curve editor
// edits it point by point; scene objects keep one as their path, the blob
// spline component as its axis.  Stored as "curve3d " with its points in
// "curv3dpt".
//
// A well-formed curve starts with an on-curve point; between two on-curve
// points lie no handles (straight) or two (cubic); an open curve ends
// on-curve; the span that starts at a closed curve's last on-curve point ends
// at point 0.  The deletion rule also understands one handle (a quadratic
// span), which 2D curves use.
//
// Every operation but the flattening, the conversion from a polyline and the
// chunk functions accepts a NULL curve and then does nothing (or gives NULL,
// -1 or 0 as stated).  Refused edits change nothing and report only through
// their results.  For matrices, A x B means that B is applied first.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "poly3d.h"
#include "vec3d.h"

enum {
  CURVE_CORNER = 0,      // continuity byte values
  CURVE_CONTINUOUS = 1,
  CURVE_SMOOTH = 2,
};

// One point, 16 bytes as stored.
struct curve3dPointDef {
  float x, y, z;
  uint8_t onCurve;       // 1 the curve passes through it, 0 a handle
  uint8_t selected;      // 0 or 1, the editor's selection
  uint8_t continuity;    // CURVE_CORNER, CURVE_CONTINUOUS or CURVE_SMOOTH
  uint8_t spare;         // 0, stored unchanged
};
static_assert(sizeof(curve3dPointDef) == 16, "the stored point layout");

struct curve3dDef {
  int count;                  // number of points
  curve3dPointDef *points;    // owned; NULL when count is 0
  uint8_t closed;             // 1 when the last on-curve point joins the first
  uint8_t spare[3];           // zero when made, carried through the chunk
  int32_t spareWord1;         // zero when made, carried through the chunk
  int32_t spareWord2;
  mat3dDef matrix;            // accumulated move, scale and rotate; identity when made
  vec3dDef boundsMin;         // box of all points, handles included;
  vec3dDef boundsMax;         // all zero for an empty curve
};

// All fields zero, count zeroed points, identity matrix; NULL for a negative
// count or when memory runs out.  Free with curve3dFree.
curve3dDef *curve3dNew(int count, const char *file = __builtin_FILE(), int line = __builtin_LINE());
void curve3dFree(curve3dDef *curve);
// Copy of every field with its own points; NULL gives NULL.
curve3dDef *curve3dCopy(const curve3dDef *curve);
// Every field and point of from into curve, which keeps its own points
// array (a drag's start put back in place); 0, nothing changed, for NULL or
// another point count.
int curve3dAssign(curve3dDef *curve, const curve3dDef *from);
// Open curve of two on-curve, selected points (0, 0, -length/2) and
// (0, 0, length/2), bounds set.
curve3dDef *curve3dNewSegment(float length);
// Curve through the polyline's points: without smooth every point on-curve
// and selected; with smooth the Catmull-Rom spline through them written as
// cubic spans (3n points closed, 3n - 2 open).  NULL for a NULL polyline.
curve3dDef *curve3dFromPoly3d(const poly3dDef *poly, int closed, int smooth);
// Recomputes the bounds; returns the curve (NULL gives NULL).
curve3dDef *curve3dUpdateBounds(curve3dDef *curve);
// selected = onCurve / 1 / 0 on every point.
void curve3dSelectCorners(curve3dDef *curve);
void curve3dSelectAll(curve3dDef *curve);
void curve3dDeselectAll(curve3dDef *curve);
// Selects a point together with the handles that belong to it.
void curve3dSelectWithHandles(curve3dDef *curve, int index);
// The editors' drags, neighbours taken cyclically on open curves too.
// Moves point index by (dx, dy, dz), an on-curve point with the handles next
// to it.  Nothing for an index out of range.
void curve3dMovePointWithHandles(curve3dDef *curve, int index, float dx, float dy, float dz);
// Puts handle index at (x, y, z) and keeps its anchor's continuity: the
// anchor is the next point when on-curve (opposite handle index + 2), else
// the previous one (opposite index - 2), and an on-curve point there is no
// opposite handle.  Continuous: the opposite handle turns in line through the
// anchor at its own distance; Smooth: it mirrors the handle through the
// anchor; Corner: it stays.  Nothing for an index out of range.
void curve3dDragHandle(curve3dDef *curve, int index, float x, float y, float z);
// Reverses points 1 .. count-1; point 0 stays first.
void curve3dReverse(curve3dDef *curve);
// Flattened polyline with steps points per Bezier span (evaluated by forward
// differences, each span's end left out); NULL when it would be empty.
poly3dDef *curve3dToPoly3d(const curve3dDef *curve, int steps);
// Inserts an on-curve point where the curve (flattened with 24 steps per
// span) passes nearest to (x, y, z); *index gets the new point's index (as
// curve3dInsertPoint returns it), the result is the curve parameter used.
// -1 and -1 for a NULL or empty curve.
float curve3dAddPointNear(curve3dDef *curve, float x, float y, float z, int *index);
// Inserts an on-curve point at t (clamped to 0..1) of the span starting at
// index: a straight span gets the interpolated Corner point (index + 1); a
// cubic span is split by de Casteljau into five points around a Smooth point
// (index + 3).  -1 for an empty curve, an index out of range or a handle
// there; 0 when the span's fourth point is a handle.
int curve3dInsertPoint(curve3dDef *curve, int index, float t);
// Removes an on-curve point with the handles that must go with it; nothing
// for a handle or a curve of two or fewer on-curve points.
void curve3dDeletePoint(curve3dDef *curve, int index);
// Removes the handles between two neighbouring on-curve points; how many went.
int curve3dMakeStraight(curve3dDef *curve, int a, int b);
// Gives the straight span between two neighbouring on-curve points two
// handles; 2, or 0 when refused.
int curve3dMakeSpline(curve3dDef *curve, int a, int b);
// Translates points and bounds; matrix = translation x matrix.
void curve3dMove(curve3dDef *curve, float dx, float dy, float dz);
// Scales points and both bounds corners about the origin; matrix = scale x matrix.
void curve3dScale(curve3dDef *curve, float sx, float sy, float sz);
// Rotates every point about the axis through the origin (any whole-degree
// angle); bounds recomputed; matrix = rotation x matrix.
void curve3dRotate(curve3dDef *curve, int degrees, const vec3dDef *axis);
// Mean of all points, handles included; (0, 0, 0) for a NULL or empty curve.
void curve3dCenter(const curve3dDef *curve, vec3dDef *out);

// ---- Chunks ----------------------------------------------------------------------
//
//   "curve3d "  offset  size          field
//               0       1             closed
//               1       3             spare bytes
//               4       4             spare word 1
//               8       4             spare word 2
//               12      16 + 16 n     one "curv3dpt" sub-chunk
//   "curv3dpt"  0       4             count n
//               4       16 n          x, y, z floats, then onCurve, selected,
//                                     continuity, spare
// All big-endian; payload lengths 28 + 16 n and 4 + 16 n.  The matrix is not
// stored: a curve read back has the identity.

int curve3dChunkSize(const curve3dDef *curve);
int curve3dChunkWrite(FILE *f, const curve3dDef *curve);
// Reads a "curve3d " payload whose header h the caller read into curve,
// replacing its contents: "curv3dpt" fills the points, other sub-chunks are
// skipped, the bounds are computed last.  Returns curve, or NULL for a bad
// payload with curve left empty (as from curve3dNew(0)).
curve3dDef *curve3dChunkRead(FILE *f, const chunkHeaderDef *h, curve3dDef *curve);
int curve3dPointsChunkSize(const curve3dDef *curve);
int curve3dPointsChunkWrite(FILE *f, const curve3dDef *curve);
// Reads a "curv3dpt" payload, replacing the points; the count must fit the
// payload.  1 on success; 0 with no points otherwise.
int curve3dPointsChunkRead(FILE *f, const chunkHeaderDef *h, curve3dDef *curve);
