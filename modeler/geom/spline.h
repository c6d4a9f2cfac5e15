// Bezier and spline tessellation by forward differencing: a cubic Bezier in
// 3D (the rows and columns of patch tessellation) and a Catmull-Rom spline
// through the points of a 2D polygon, open or closed.  Results are new
// polylines the caller frees (poly3dFree, poly2dFree).
#pragma once

#include "poly2d.h"
#include "poly3d.h"

// n + 1 points (n at least 1) of the cubic Bezier of the four control points
// at t = k / n, from the first control point to the last (up to rounding).
// Only x, y, z are set.  NULL when memory runs out.
poly3dDef *bezier3dToPoly3d(const point3dDef controls[4], int steps);
// Open (closed 0): s (m - 1) + 1 points through all m points, the end points
// doubled as their own outer neighbours so the ends ease in and out; one
// point gives itself.  Closed: poly2dSplineClosed.  Steps below 1 count as 1.
// NULL for a NULL or empty polygon.
poly2dDef *poly2dSpline(const poly2dDef *poly, int steps, int closed);
// s m points of the closed Catmull-Rom curve through all m points, the
// neighbours taken cyclically.  NULL for a NULL or empty polygon.
poly2dDef *poly2dSplineClosed(const poly2dDef *poly, int steps);
