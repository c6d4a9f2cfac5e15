// The look-along camera rule.
#include "lookalong.h"

void lookAlongUp(const vec3dDef *D, vec3dDef *up)
{
  if (D->x != 0.0f || D->z != 0.0f) {
    vec3dDef y = {0, 1, 0}, t;
    vec3dCross(&t, &y, D);
    vec3dCross(up, D, &t);
    vec3dNormalize(up);
  } else {
    // Looking straight along y: the world z axis, so that the rows stay a
    // frame.
    *up = {0, 0, 1};
  }
}

void lookAlongRows(mat3dDef *m, const vec3dDef *right, const vec3dDef *up, const vec3dDef *direction,
                   const vec3dDef *eye)
{
  const vec3dDef *rows[3] = {right, up, direction};
  for (int i = 0; i < 3; i++) {
    m->m[i * 4 + 0] = rows[i]->x;
    m->m[i * 4 + 1] = rows[i]->y;
    m->m[i * 4 + 2] = rows[i]->z;
    m->m[i * 4 + 3] = -vec3dDot(eye, rows[i]);
  }
}

void lookAlongMatrix(mat3dDef *m, const vec3dDef *eye, const vec3dDef *direction)
{
  const vec3dDef E = *eye, D = *direction;
  vec3dDef U, R;
  lookAlongUp(&D, &U);
  vec3dCross(&R, &U, &D);
  lookAlongRows(m, &R, &U, &D, &E);
}
