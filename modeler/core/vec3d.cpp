// Vector and point operations and the three geometry chunks.
#include "vec3d.h"

#include <math.h>

float vec3dGet(const vec3dDef *v, int axis)
{
  switch (axis) {
    case 0: return v->x;
    case 1: return v->y;
    case 2: return v->z;
    default: return 0.0f;
  }
}

// Unlike vec3dGet, an axis outside 0..2 is not neutral here: axis 3 reads as 0 there, but a write
// through this pointer changes x.
float *vec3dAt(vec3dDef *v, int axis)
{
  if (axis == 1)
    return &v->y;
  if (axis == 2)
    return &v->z;
  return &v->x;
}

void vec3dNeg(vec3dDef *v)
{
  v->x = -v->x;
  v->y = -v->y;
  v->z = -v->z;
}

void vec3dScaleInt(vec3dDef *v, int n)
{
  // A float holds integers exactly only up to 2^24, so 16777217 scales by 16777216.
  vec3dScale(v, (float)n);
}

void vec3dPerpendicular(const vec3dDef *v, vec3dDef *out)
{
  float x = v->x, y = v->y, z = v->z;
  float ax = fabsf(x), ay = fabsf(y), az = fabsf(z);
  vec3dDef r;
  // Ties go to x first, then z. For (1, 2, 3) x is smallest, giving (0, -3, 2), whose dot product
  // with v is -6 + 6 = 0. A zero vector gives a zero result, so callers needing a direction must
  // exclude it.
  if (ax <= ay && ax <= az)
    r = {0.0f, -z, y};
  else if (az > ay)
    r = {-z, 0.0f, x};
  else
    r = {-y, x, 0.0f};
  *out = r;
}

void vec3dMin(vec3dDef *out, const vec3dDef *a, const vec3dDef *b)
{
  // A comparison with NaN is false, so a NaN in b is passed over while one in a stays. vec3dMax
  // behaves the same way.
  vec3dDef r = {b->x < a->x ? b->x : a->x, b->y < a->y ? b->y : a->y, b->z < a->z ? b->z : a->z};
  *out = r;
}

void vec3dMax(vec3dDef *out, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef r = {b->x > a->x ? b->x : a->x, b->y > a->y ? b->y : a->y, b->z > a->z ? b->z : a->z};
  *out = r;
}

void vec3dCross(vec3dDef *out, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef r = {a->y * b->z - a->z * b->y, a->z * b->x - b->z * a->x, b->y * a->x - a->y * b->x};
  *out = r;
}

void vec3dRotate(vec3dDef *out, const vec3dDef *v, const mat3dDef *m)
{
  const float *e = m->m;
  float x = v->x, y = v->y, z = v->z;
  // e[3], e[7] and e[11] are skipped, which keeps a direction independent of the translation.
  out->x = e[0] * x + e[1] * y + e[2] * z;
  out->y = e[4] * x + e[5] * y + e[6] * z;
  out->z = e[8] * x + e[9] * y + e[10] * z;
}

// ---- Working copies ---------------------------------------------------------------
// The vector operations read their input into locals first, so a point may
// write its own triple from another of its triples.

void point3dRotateWorld(point3dDef *pt, const mat3dDef *m)
{
  vec3dRotate(&pt->world, pt, m);
}

void point3dTransformWorld(point3dDef *pt, const mat3dDef *m)
{
  vec3dTransform(&pt->world, pt, m);
}

float point3dDotWorld(const point3dDef *a, const point3dDef *b)
{
  return vec3dDot(&a->world, &b->world);
}

void point3dRotateEye(point3dDef *pt, const mat3dDef *m)
{
  vec3dRotate(&pt->eye, pt, m);
}

void point3dTransformEye(point3dDef *pt, const mat3dDef *m)
{
  vec3dTransform(&pt->eye, pt, m);
}

float point3dDotEye(const point3dDef *a, const point3dDef *b)
{
  return vec3dDot(&a->eye, &b->eye);
}

void point3dRotateWorldToEye(point3dDef *pt, const mat3dDef *m)
{
  // Reads world, not x, y, z, so world must already have been filled for the current position.
  vec3dRotate(&pt->eye, &pt->world, m);
}

void point3dTransformWorldToEye(point3dDef *pt, const mat3dDef *m)
{
  vec3dTransform(&pt->eye, &pt->world, m);
}

// ---- Chunks -----------------------------------------------------------------------

// One chunk of n big-endian floats.
static int floatsChunkWrite(FILE *f, const char *tag, const float *v, int n)
{
  // The header carries the payload length in bytes, 12 for three floats. When a later write fails,
  // what was already written stays in the file.
  if (!chunkWriteHeader(f, tag, 4 * n))
    return 0;
  for (int i = 0; i < n; i++)
    if (!chunkWriteFloat(f, v[i]))
      return 0;
  return 1;
}

// Reads a payload of exactly n floats into out; out is written only on success.
static int floatsChunkRead(FILE *f, const chunkHeaderDef *h, float *out, int n)
{
  float tmp[12];
  // The size is tested before any read, so a refused chunk leaves the file position at its
  // payload. The limit on n keeps the loop inside tmp.
  if (!h || n > 12 || h->length != 4 * n)
    return 0;
  for (int i = 0; i < n; i++)
    if (!chunkReadFloat(f, &tmp[i]))
      return 0;
  for (int i = 0; i < n; i++)
    out[i] = tmp[i];
  return 1;
}

int vec3dChunkSize(const vec3dDef *)
{
  return 12;
}

int vec3dChunkWrite(FILE *f, const vec3dDef *v)
{
  float a[3] = {v->x, v->y, v->z};
  return floatsChunkWrite(f, "vector3d", a, 3);
}

int vec3dChunkRead(FILE *f, const chunkHeaderDef *h, vec3dDef *v)
{
  float a[3];
  if (!floatsChunkRead(f, h, a, 3))
    return 0;
  v->x = a[0];
  v->y = a[1];
  v->z = a[2];
  return 1;
}

int point3dChunkSize(const point3dDef *)
{
  return 12;
}

int point3dChunkWrite(FILE *f, const point3dDef *p)
{
  float a[3] = {p->x, p->y, p->z};
  return floatsChunkWrite(f, "point3d ", a, 3);
}

int point3dChunkRead(FILE *f, const chunkHeaderDef *h, point3dDef *p)
{
  // The tag is not checked, and a vector payload has the same size, so the caller must pick the
  // reader by tag. world, eye and extra keep their old values.
  return vec3dChunkRead(f, h, p);
}

int mat3dChunkSize(const mat3dDef *)
{
  return 48;
}

int mat3dChunkWrite(FILE *f, const mat3dDef *m)
{
  return floatsChunkWrite(f, "matrix43", m->m, 12);
}

int mat3dChunkRead(FILE *f, const chunkHeaderDef *h, mat3dDef *m)
{
  // Can read straight into the matrix because floatsChunkRead fills it only after all twelve
  // floats arrived.
  return floatsChunkRead(f, h, m->m, 12);
}
