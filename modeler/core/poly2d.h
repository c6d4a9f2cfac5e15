// The plain 2D polygon and sets of them, and the small geometric predicates
// that the editors and builders share: closest points on 3D lines and
// segments, 2D segment crossing and collinearity tests, point in a mesh face,
// point in a 2D polygon and the signed area.  A polygon is closed implicitly
// (the last point joins the first).  Faces are expressed in their own plane
// as one of these (obj3dFaceToPoly2d); 2D curves flatten to them.
//
// All comparisons are exact (no tolerance).  Sets have no constructor here:
// builders that produce sets allocate the record and its array themselves
// (zero-filled); this module appends to, moves and frees them.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "vec3d.h"

struct obj3dDef;

struct poly2dPointDef {
  float x, y;
};

struct poly2dDef {
  int count;                 // number of points
  poly2dPointDef *points;    // owned; count points, NULL when count is 0
};

struct poly2dSetDef {
  int count;                 // number of polygons
  poly2dDef *polygons;       // owned array of records held by value, each
                             // owning its points; NULL when count is 0
};

// A new polygon of count points whose contents are left for the caller to
// write; count 0 gives a record with no point array.  NULL for a negative
// count or when memory runs out.  Free with poly2dFree.
poly2dDef *poly2dNew(int count, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees the points and the record; NULL is ignored.
void poly2dFree(poly2dDef *poly);
// Deep copy; NULL gives NULL (also when memory runs out).
poly2dDef *poly2dCopy(const poly2dDef *poly);

// ---- Sets ----------------------------------------------------------------------

// Appends deep copies of every polygon of other to set (the records already in
// set keep their point arrays); other is left untouched and returned.  Nothing
// happens for a NULL set or other, or an empty other.
poly2dSetDef *poly2dSetAppend(poly2dSetDef *set, poly2dSetDef *other);
// Appends a deep copy of one polygon; nothing for a NULL set or polygon.
void poly2dSetAddPoly(poly2dSetDef *set, const poly2dDef *poly);
// Adds d[0] to every x and d[1] to every y; NULL is ignored.
void poly2dSetMove(poly2dSetDef *set, const float d[2]);
// Frees every polygon's points, the array and the record; NULL is ignored.
void poly2dSetFree(poly2dSetDef *set);

// ---- Predicates ----------------------------------------------------------------

// Foot of the perpendicular from p on the infinite line a + t dir; returns out.
vec3dDef *line3dClosestPoint(vec3dDef *out, const vec3dDef *p, const vec3dDef *a, const vec3dDef *dir);
// Closest point of the segment a-b to p in out; returns its parameter t in
// 0..1 (a segment of zero length gives a and 0).
float segment3dClosestPoint(vec3dDef *out, const vec3dDef *p, const vec3dDef *a, const vec3dDef *b);
// 1 when p lies exactly on the open segment a-b (the end points excluded).
int point2dOnSegment(const float p[2], const float a[2], const float b[2]);
// 1 when the segments p1-p2 and q1-q2 cross strictly inside both; parallel
// segments count only when collinear and q1 or q2 lies on the open segment
// p1-p2.  Segments meeting at an end point do not cross.
int segment2dCrosses(const float p1[2], const float p2[2], const float q1[2], const float q2[2]);
// 1 when p1-p2 crosses any edge of the polygon (closing edge included);
// NULL gives 0.
int poly2dSegmentCrosses(const float p1[2], const float p2[2], const poly2dDef *poly);
// The two coordinates (0 x, 1 y, 2 z) of the plane a face with normal n is
// projected on: XY when |n.z| is the largest, else XZ when |n.y| is, else YZ
// (ties prefer Z, then Y).
void face3dDominantAxes(const vec3dDef *n, int *ca, int *cb);
// 1 when the point, projected on the face's dominant plane (XY, then XZ, then
// YZ; ties prefer Z, then Y), lies inside the face outline.  Crossings are
// counted by the half-open rule (an edge counts when one end lies strictly
// above the ray and the other at or below it), so a ray through a vertex
// where the outline turns back counts it twice or not at all, never once.
// 0 for an index outside the faces.
int obj3dFaceContainsPoint(const vec3dDef *point, const obj3dDef *mesh, int faceIndex);
// out = (0, 0, signed area): positive for counter-clockwise order (x right,
// y up).  NULL gives (0, 0, 0).
void poly2dNormal(const poly2dDef *poly, vec3dDef *out);
// 1 inside, 0 outside, by crossing parity; NULL or no points gives 0.
int poly2dContainsPoint(const float point[2], const poly2dDef *poly);
// 1 when the edge a-b counts as crossing the ray from point to the right in
// that parity (an edge whose y range misses the point's y never does).
// Inline: the lasso tools run it for every point they test.
inline int poly2dEdgeCrossesRay(const float point[2], const poly2dPointDef *a, const poly2dPointDef *b)
{
  if ((a->y >= point[1]) == (b->y >= point[1]))
    return 0;
  int ar = a->x >= point[0], br = b->x >= point[0];
  if (ar == br)
    return ar;
  float x = b->x + (a->x - b->x) * (point[1] - b->y) / (a->y - b->y);
  return point[0] <= x;
}

// ---- Chunk "poly2d  " ----------------------------------------------------------
//
//   offset  size       field
//   0       4          count, 32-bit signed
//   4       8 count    points: x, y as IEEE float bits
// All big-endian; payload length 4 + 8 count.

// Payload length, 4 + 8 count (4 for NULL).
int poly2dChunkSize(const poly2dDef *poly);
// Writes the whole chunk; 1 when every byte was written.
int poly2dChunkWrite(FILE *f, const poly2dDef *poly);
// Reads a payload whose header h the caller read into an existing record,
// replacing its points.  The count must fit the payload (bytes past the points
// are stepped over).  1 on success; 0 for a count that is negative or does not
// fit, or a short payload, with the record left empty (count 0, no points).
int poly2dChunkRead(FILE *f, const chunkHeaderDef *h, poly2dDef *poly);
