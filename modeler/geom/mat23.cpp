// 2x3 affine matrices, 2D vectors and the "matrix23" chunk.
#include "mat23.h"

#include <math.h>

#include "tables.h"

// Builds 2D affine matrices, combines and applies them, and measures vectors and segments. The
// builders overwrite the whole matrix, so a compound transform starts with one of them and grows
// through mat23Mul, whose operand acts after what m already holds. The chunk functions store the
// six floats in the order of the struct's fields, and writing and reading must keep that same
// order.
mat23Def *mat23Identity(mat23Def *m)
{
  *m = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
  return m;
}

mat23Def *mat23Translate(mat23Def *m, float tx, float ty)
{
  *m = {1.0f, 0.0f, tx, 0.0f, 1.0f, ty};
  return m;
}

void mat23Scale(mat23Def *m, float sx, float sy)
{
  *m = {sx, 0.0f, 0.0f, 0.0f, sy, 0.0f};
}

mat23Def *mat23Rotate(mat23Def *m, int degrees)
{
  // The degree tables reduce any angle modulo 360 themselves.
  float c = cosDeg(degrees), s = sinDeg(degrees);
  *m = {c, -s, 0.0f, s, c, 0.0f};
  return m;
}

void mat23Mul(mat23Def *m, const mat23Def *n)
{
  // Copies come first because the results overwrite m while its old values are still needed, and n
  // may be m. A move by (5, 0) followed by a scale of 2 gives tx = 5 * 2 + 0 + 0 = 10.
  mat23Def o = *m, k = *n;
  m->a = o.a * k.a + o.c * k.b;
  m->b = o.b * k.a + o.d * k.b;
  m->tx = o.tx * k.a + o.ty * k.b + k.tx;
  m->c = o.a * k.c + o.c * k.d;
  m->d = o.b * k.c + o.d * k.d;
  m->ty = o.tx * k.c + o.ty * k.d + k.ty;
}

float *vec2dTransform(float p[2], const mat23Def *m)
{
  float x = p[0], y = p[1];
  p[0] = m->a * x + m->b * y + m->tx;
  p[1] = m->c * x + m->d * y + m->ty;
  return p;
}

float vec2dDot(const float u[2], const float v[2]) { return u[0] * v[0] + u[1] * v[1]; }

float vec2dCross(const float u[2], const float v[2]) { return u[0] * v[1] - u[1] * v[0]; }

void vec2dNormalize(float v[2])
{
  float len = sqrtf(v[0] * v[0] + v[1] * v[1]);
  if (len != 0.0f) {
    v[0] /= len;
    v[1] /= len;
  }
}

float segment2dClosestPoint(float out[2], const float p[2], const float a[2], const float b[2])
{
  float d[2] = {b[0] - a[0], b[1] - a[1]};
  // Projects p on the line through a and b, with t = 0 at a and 1 at b. For a (0, 0), b (4, 0), p
  // (1, 3), t is 4 / 16 = 0.25, out is (1, 0) and the result 9.
  float t = (vec2dDot(d, p) - vec2dDot(d, a)) / vec2dDot(d, d);
  if (t > 1.0f)
    t = 1.0f;
  if (!(t >= 0.0f))  // also NaN, from a segment of zero length
    t = 0.0f;
  out[0] = a[0] + t * d[0];
  out[1] = a[1] + t * d[1];
  float dx = out[0] - p[0], dy = out[1] - p[1];
  return dx * dx + dy * dy;
}

float vec2dAngle(const float u[2], const float v[2])
{
  float a[2] = {u[0], u[1]}, b[2] = {v[0], v[1]};
  vec2dNormalize(a);
  vec2dNormalize(b);
  float dot = vec2dDot(a, b);
  if (dot > 1.0f)
    dot = 1.0f;
  if (dot < -1.0f)
    dot = -1.0f;
  // The arc cosine covers only half a turn; the sign of the cross product picks the other half.
  // From (1, 0) to (0, -1) it gives 90, the cross product is -1, and the angle becomes 270.
  float angle = acosDeg(dot);
  if (angle != 0.0f && vec2dCross(a, b) < 0.0f)
    angle = 360.0f - angle;
  return angle < 360.0f ? angle : 0.0f;  // 360 - a tiny angle rounds to 360
}

// ---- Chunk ---------------------------------------------------------------------

int mat23ChunkSize(const mat23Def *) { return 24; }

int mat23ChunkWrite(FILE *f, const mat23Def *m)
{
  mat23Def id;
  // A NULL matrix is written as the identity, so the payload is still 24 bytes, as mat23ChunkSize
  // reports.
  if (!m)
    m = mat23Identity(&id);
  const float v[6] = {m->a, m->b, m->tx, m->c, m->d, m->ty};
  int ok = chunkWriteHeader(f, "matrix23", 24);
  for (int i = 0; ok && i < 6; i++)
    ok = chunkWriteFloat(f, v[i]);
  return ok;
}

int mat23ChunkRead(FILE *f, const chunkHeaderDef *h, mat23Def *m)
{
  if (!h || h->length != 24 || !m)
    return 0;
  // The values gather here first, so a short file leaves m untouched.
  float v[6];
  for (int i = 0; i < 6; i++)
    if (!chunkReadFloat(f, &v[i]))
      return 0;
  *m = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return 1;
}
