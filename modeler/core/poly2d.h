// The plain 2D polygon: a point count and its points, closed implicitly (the
// last point joins the first).  Faces are expressed in their own plane as
// one of these (obj3dFaceToPoly2d).
#pragma once

struct poly2dPointDef {
  float x, y;
};

struct poly2dDef {
  int count;                 // number of points
  poly2dPointDef *points;    // owned; count points, NULL when count is 0
};

// A new polygon of count points whose contents are left for the caller to
// write; count 0 gives a record with no point array.  NULL for a negative
// count or when memory runs out.  Free with poly2dFree.
poly2dDef *poly2dNew(int count, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees the points and the record; NULL is ignored.
void poly2dFree(poly2dDef *poly);
