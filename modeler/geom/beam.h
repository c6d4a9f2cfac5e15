// The camera-facing beam: a flat six-vertex strip between the first two
// vertices of a path mesh, turned towards a view.
#pragma once

#include "obj3d.h"

// With P0, P1 the path's vertices 0 and 1 and w the width: the frame's rows
// are R (the view's first row), N = unit(R x ((P0 - P1) x (T - P0))), T the
// view's translation column, and M = R x N; vertices T0(0, w, 0), T0(-w, 0,
// 0), T0(w, 0, 0), T1(-w, 0, 0), T1(w, 0, 0), T1(0, -w, 0) with Tk that frame
// placed at Pk; faces (0, 1, 2), (2, 1, 3, 4), (4, 3, 5) with planes, edges
// and no normals; the bounding spheres copied from the path.  NULL for no
// path, a path of fewer than 2 vertices, no view or when memory runs out.
obj3dDef *obj3dNewBeam(const obj3dDef *path, float width, const mat3dDef *view);
