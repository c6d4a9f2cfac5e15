// The look-along camera rule: the frame of a camera at an eye looking along
// a direction that nobody turned about it.  The views (viewLookAlong, the
// perspective view on the document camera), the previews and the scene's
// cameras (updateCameraFrame) all take it, so one camera shows one picture,
// level, in each of them and in the renderers.
#pragma once

#include "vec3d.h"

// The up: the world's y axis made orthogonal to the direction (used as
// given): direction x (y x direction), normalised; the world's z axis for a
// direction along y.
void lookAlongUp(const vec3dDef *direction, vec3dDef *up);
// The matrix of a camera at eye: the rows right, up and direction (used as
// given), each with the translation -(eye . row).
void lookAlongRows(mat3dDef *m, const vec3dDef *right, const vec3dDef *up, const vec3dDef *direction,
                   const vec3dDef *eye);
// The camera at eye looking along direction (not normalised here) with the
// look-along up and right = up x direction.  eye and direction may lie in
// the matrix's owner.
void lookAlongMatrix(mat3dDef *m, const vec3dDef *eye, const vec3dDef *direction);
