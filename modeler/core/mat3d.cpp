// 3x4 affine matrices.
#include <string.h>

#include "tables.h"
#include "vec3d.h"

// Builds, combines and repairs matrices stored as three rows of four floats, with the translation
// in elements 3, 7 and 11, for column vectors. A product applies a first, then b, and the move
// between two positions and directions chains its steps by that order. Euler angles, scaling and
// orthonormalising leave the translation as it was, so a new matrix needs it set separately.
mat3dDef *mat3dIdentity(mat3dDef *m)
{
  memset(m->m, 0, sizeof m->m);
  m->m[0] = m->m[5] = m->m[10] = 1.0f;
  return m;
}

void mat3dCopy(mat3dDef *dst, const mat3dDef *src)
{
  memmove(dst->m, src->m, sizeof dst->m);
}

// 3x3 part of r = (3x3 of b) x (3x3 of a).
static void mul3x3(float *r, const float *a, const float *b)
{
  // r must not be a or b, because their elements are still read after the first is written; both
  // callers pass a local.
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++)
      r[row * 4 + col] = b[row * 4] * a[col] + b[row * 4 + 1] * a[4 + col] + b[row * 4 + 2] * a[8 + col];
}

void mat3dMul3x3(mat3dDef *out, const mat3dDef *a, const mat3dDef *b)
{
  mat3dDef r;
  mul3x3(r.m, a->m, b->m);
  r.m[3] = r.m[7] = r.m[11] = 0.0f;
  *out = r;
}

void mat3dMul(mat3dDef *out, const mat3dDef *a, const mat3dDef *b)
{
  const float *x = a->m, *y = b->m;
  mat3dDef r;
  mul3x3(r.m, x, y);
  // b turns a's translation before adding its own: a move of 1 along x followed by a 90 degree
  // turn about z leaves (0, 1, 0).
  for (int row = 0; row < 3; row++)
    r.m[row * 4 + 3] = y[row * 4] * x[3] + y[row * 4 + 1] * x[7] + y[row * 4 + 2] * x[11] + y[row * 4 + 3];
  *out = r;
}

// Holds for a rotation and translation without scale, where the transpose is the inverse. The
// swaps come first because the new translation is the old one turned by the transposed rows and
// negated.
mat3dDef *mat3dInvertRigid(mat3dDef *m)
{
  float *e = m->m;
  float t;
  t = e[1], e[1] = e[4], e[4] = t;
  t = e[2], e[2] = e[8], e[8] = t;
  t = e[6], e[6] = e[9], e[9] = t;
  float tx = e[3], ty = e[7], tz = e[11];
  e[3] = -(e[0] * tx + e[1] * ty + e[2] * tz);
  e[7] = -(e[4] * tx + e[5] * ty + e[6] * tz);
  e[11] = -(e[8] * tx + e[9] * ty + e[10] * tz);
  return m;
}

void mat3dScale(mat3dDef *m, float sx, float sy, float sz)
{
  float s[3] = {sx, sy, sz};
  for (int row = 0; row < 3; row++) {
    if (s[row] == 1.0f)
      continue;
    for (int col = 0; col < 3; col++)
      m->m[row * 4 + col] *= s[row];
  }
}

// Turns by c about y, then b about x, then a about z. The a turn runs opposite to
// mat3dFromAxisAngle: a = 90 takes +x to -y.
mat3dDef *mat3dFromEuler(mat3dDef *m, int a, int b, int c)
{
  float ca = cosDeg(a), sa = sinDeg(a);
  float cb = cosDeg(b), sb = sinDeg(b);
  float cc = cosDeg(c), sc = sinDeg(c);
  float sasb = sa * sb, casb = ca * sb;
  float *e = m->m;
  e[0] = sc * sasb + cc * ca;
  e[1] = sa * cb;
  e[2] = sc * ca - cc * sasb;
  e[4] = sc * casb - cc * sa;
  e[5] = ca * cb;
  e[6] = -cc * casb - sc * sa;
  e[8] = -sc * cb;
  e[9] = sb;
  e[10] = cc * cb;
  return m;
}

// The axis must have length 1, as it is not normalised here.
void mat3dFromAxisAngle(const vec3dDef *axis, int degrees, mat3dDef *out)
{
  float x = axis->x, y = axis->y, z = axis->z;
  float c = cosDeg(degrees), s = sinDeg(degrees);
  float t = 1.0f - c;
  float *e = out->m;
  e[0] = x * x + c * (1.0f - x * x);
  e[1] = x * y * t - z * s;
  e[2] = x * z * t + y * s;
  e[3] = 0.0f;
  e[4] = x * y * t + z * s;
  e[5] = y * y + c * (1.0f - y * y);
  e[6] = y * z * t - x * s;
  e[7] = 0.0f;
  e[8] = x * z * t - y * s;
  e[9] = y * z * t + x * s;
  e[10] = z * z + c * (1.0f - z * z);
  e[11] = 0.0f;
}

void mat3dFromMove(const vec3dDef *orgPos, const vec3dDef *orgDir, const vec3dDef *endPos,
                   const vec3dDef *endDir, mat3dDef *out)
{
  vec3dDef cross, axis;
  vec3dCross(&cross, orgDir, endDir);
  axis = cross;
  // For unit directions this length is the sine of the angle, so the test catches parallel and
  // opposite ones, where a perpendicular serves as the axis. If none is found, out is left
  // unwritten.
  if (vec3dLength(&axis) < 0.001f) {
    vec3dPerpendicular(orgDir, &axis);
    if (vec3dLength(&axis) < 0.001f) {
      vec3dPerpendicular(endDir, &axis);
      if (vec3dLength(&axis) < 0.001f)
        return;
    }
  }
  vec3dNormalize(&axis);

  // Unit directions can give a dot product just beyond +-1 by rounding, where
  // the arc cosine is not defined; bound it so the angle stays 0..180.
  float dot = vec3dDot(orgDir, endDir);
  if (dot > 1.0f)
    dot = 1.0f;
  else if (dot < -1.0f)
    dot = -1.0f;
  else if (dot != dot)
    dot = 1.0f;  // NaN directions: no turn
  // mat3dFromAxisAngle takes whole degrees, so 45.57 becomes 46 and endDir is met to within about
  // half a degree.
  int angle = (int)(acosDeg(dot) + 0.5f);
  if (angle != 0 && vec3dDot(&cross, &axis) < 0.0f)
    angle = 360 - angle;

  mat3dDef rot, t1, t2, m;
  mat3dFromAxisAngle(&axis, angle, &rot);
  mat3dIdentity(&t1);
  t1.m[3] = -orgPos->x;
  t1.m[7] = -orgPos->y;
  t1.m[11] = -orgPos->z;
  mat3dMul(&m, &t1, &rot);
  mat3dIdentity(&t2);
  t2.m[3] = endPos->x;
  t2.m[7] = endPos->y;
  t2.m[11] = endPos->z;
  mat3dMul(out, &m, &t2);
}

void mat3dOrthonormalize(mat3dDef *m)
{
  float *e = m->m;
  // Row 0 keeps its direction, row 1 loses its part along row 0, and row 2 is rebuilt from their
  // cross product, so a mirrored matrix comes out right-handed. Rows 0 and 1 must not be parallel.
  vec3dDef r0 = {e[0], e[1], e[2]}, r1 = {e[4], e[5], e[6]}, r2;
  vec3dNormalize(&r0);
  float d = vec3dDot(&r0, &r1);
  r1.x -= d * r0.x;
  r1.y -= d * r0.y;
  r1.z -= d * r0.z;
  vec3dNormalize(&r1);
  vec3dCross(&r2, &r0, &r1);
  e[0] = r0.x, e[1] = r0.y, e[2] = r0.z;
  e[4] = r1.x, e[5] = r1.y, e[6] = r1.z;
  e[8] = r2.x, e[9] = r2.y, e[10] = r2.z;
}
