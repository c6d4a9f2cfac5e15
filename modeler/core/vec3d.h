// The geometric vocabulary of the modeler: the 3-float vector vec3dDef, the
// mesh vertex record vertex3dDef, the point record point3dDef (a position and
// two working copies), the 3x4 affine matrix mat3dDef, their operations and
// their three tagged chunks.
//
// Every operation is safe when its output is one of its inputs: results are
// formed in locals first.  None allocates.  Angles are whole degrees 0..359
// looked up in the angle tables (trigInit must have run); nothing here reduces
// them.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "chunk.h"

struct vec3dDef {
  float x, y, z;
};

// The extra word of a point record.  The mesh core copies it with the record
// and gives it no meaning; its owners are:
//   bytes[1]  subdivision weight / mark of a vertex (subdivision conversions)
//   bytes[2]  selection byte of a vertex (vertex tools, view drawing)
//   scratch   per-vertex scratch float of the UV operations
// Scene files store the four bytes as they lie in memory, first byte first.
union point3dExtraDef {
  uint32_t word;
  uint8_t bytes[4];
  float scratch;
};

// The record of a mesh's vertices and vertex normals: only what is the
// vertex's own, the stored coordinates x, y, z (model space) and the owner's
// word (see point3dExtraDef).  The display pipeline's working copies of a
// mesh's vertices live beside the mesh (obj3dDef's eyes and worlds), the
// positions tools save to come back to likewise (its saved array).
struct vertex3dDef : vec3dDef {
  point3dExtraDef extra;
};

// The record of a single point with working copies: bounding-sphere centres,
// light positions, view and tool points.  It starts with x, y, z (it derives
// from vec3dDef), so every vector operation applies to a point and acts on
// those three floats.  Only x, y, z are stored in files.
//   x, y, z  the stored coordinates.
//   world    working triple, written by the point3d...World operations.
//   eye      working triple.  Written by the point3d...Eye operations and the
//            projections: eye-space, then projected x, y and the eye depth.
//   extra    owner's word, see point3dExtraDef.
struct point3dDef : vec3dDef {
  vec3dDef world;
  vec3dDef eye;
  point3dExtraDef extra;
};

// A point with a vertex's coordinates and word; working copies zero.
inline point3dDef point3dOfVertex(const vertex3dDef &v)
{
  point3dDef p = {};
  p.x = v.x;
  p.y = v.y;
  p.z = v.z;
  p.extra = v.extra;
  return p;
}
// A vertex with a point's coordinates and word.
inline vertex3dDef vertex3dOfPoint(const point3dDef &p)
{
  vertex3dDef v;
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.extra = p.extra;
  return v;
}

// Twelve floats, row by row: m[0..2] first row of the 3x3 part and m[3] the x
// translation; m[4..6], m[7]; m[8..10], m[11].  Acts on column vectors.
struct mat3dDef {
  float m[12];
};

static_assert(sizeof(vec3dDef) == 12, "three packed floats");
static_assert(sizeof(vertex3dDef) == 16, "four 32-bit words: a mesh holds millions");
static_assert(sizeof(point3dDef) == 40, "ten 32-bit words");
static_assert(sizeof(mat3dDef) == 48, "twelve floats");

// ---- Vectors ----------------------------------------------------------------
// The small ones are defined here: meshes call them per face and per vertex.

// Component 0 x, 1 y, 2 z; any other axis gives 0.
float vec3dGet(const vec3dDef *v, int axis);
// Address of a component: 1 y, 2 z, any other value x.
float *vec3dAt(vec3dDef *v, int axis);
inline vec3dDef *vec3dClear(vec3dDef *v)
{
  v->x = v->y = v->z = 0.0f;
  return v;
}
inline vec3dDef *vec3dCopy(vec3dDef *dst, const vec3dDef *src)
{
  vec3dDef t = {src->x, src->y, src->z};
  *dst = t;
  return dst;
}
// 1 when a and b hold the same x, y and z.
inline int vec3dEqual(const vec3dDef *a, const vec3dDef *b) { return a->x == b->x && a->y == b->y && a->z == b->z; }
void vec3dNeg(vec3dDef *v);
inline void vec3dScale(vec3dDef *v, float s)
{
  v->x *= s;
  v->y *= s;
  v->z *= s;
}
void vec3dScaleInt(vec3dDef *v, int n);
// Divides by n converted to float (averages); n == 0 gives infinities as IEEE says.
inline void vec3dDivInt(vec3dDef *v, int n)
{
  float d = (float)n;
  v->x /= d;
  v->y /= d;
  v->z /= d;
}
inline float vec3dLength(const vec3dDef *v)
{
  return sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);
}
// Divides by the length; a vector of length exactly 0 is left unchanged.
inline void vec3dNormalize(vec3dDef *v)
{
  float len = vec3dLength(v);
  if (len == 0.0f)
    return;
  v->x /= len;
  v->y /= len;
  v->z /= len;
}
// A vector perpendicular to v, not normalised: the component of smallest
// magnitude is zeroed and the other two swapped, one negated.
void vec3dPerpendicular(const vec3dDef *v, vec3dDef *out);
// Component-wise minimum / maximum; on equal components a's value is taken.
void vec3dMin(vec3dDef *out, const vec3dDef *a, const vec3dDef *b);
void vec3dMax(vec3dDef *out, const vec3dDef *a, const vec3dDef *b);
inline void vec3dAdd(vec3dDef *out, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef r = {a->x + b->x, a->y + b->y, a->z + b->z};
  *out = r;
}
inline void vec3dSub(vec3dDef *out, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef r = {a->x - b->x, a->y - b->y, a->z - b->z};
  *out = r;
}
// out = a x b.
void vec3dCross(vec3dDef *out, const vec3dDef *a, const vec3dDef *b);
// 1 when the three coordinates are finite.
inline int vec3dIsFinite(const vec3dDef *p) { return isfinite(p->x) && isfinite(p->y) && isfinite(p->z); }
inline float vec3dDot(const vec3dDef *a, const vec3dDef *b)
{
  return a->x * b->x + a->y * b->y + a->z * b->z;
}
// out = 3x3 part of m applied to the direction v.
void vec3dRotate(vec3dDef *out, const vec3dDef *v, const mat3dDef *m);
// out = m applied to the point p (with translation).  Inline: the projections
// run it for every vertex of a mesh.
inline void vec3dTransform(vec3dDef *out, const vec3dDef *p, const mat3dDef *m)
{
  const float *e = m->m;
  float x = p->x, y = p->y, z = p->z;
  out->x = e[0] * x + e[1] * y + e[2] * z + e[3];
  out->y = e[4] * x + e[5] * y + e[6] * z + e[7];
  out->z = e[8] * x + e[9] * y + e[10] * z + e[11];
}

// ---- Working copies of a point ------------------------------------------------

void point3dRotateWorld(point3dDef *pt, const mat3dDef *m);          // world = R (x, y, z)
void point3dTransformWorld(point3dDef *pt, const mat3dDef *m);       // world = M (x, y, z)
float point3dDotWorld(const point3dDef *a, const point3dDef *b);     // a.world . b.world
void point3dRotateEye(point3dDef *pt, const mat3dDef *m);            // eye = R (x, y, z)
void point3dTransformEye(point3dDef *pt, const mat3dDef *m);         // eye = M (x, y, z)
float point3dDotEye(const point3dDef *a, const point3dDef *b);       // a.eye . b.eye
void point3dRotateWorldToEye(point3dDef *pt, const mat3dDef *m);     // eye = R world
void point3dTransformWorldToEye(point3dDef *pt, const mat3dDef *m);  // eye = M world

// ---- Matrices -----------------------------------------------------------------

mat3dDef *mat3dIdentity(mat3dDef *m);
void mat3dCopy(mat3dDef *dst, const mat3dDef *src);
// 3x3 part of out = (3x3 of b) x (3x3 of a); translation of out set to 0.
void mat3dMul3x3(mat3dDef *out, const mat3dDef *a, const mat3dDef *b);
// out = b x a as affine maps: applying out is applying a, then b.
void mat3dMul(mat3dDef *out, const mat3dDef *a, const mat3dDef *b);
// In-place inverse of a rotation-plus-translation matrix: R' = R^T, t' = -R^T t.
mat3dDef *mat3dInvertRigid(mat3dDef *m);
// Row i of the 3x3 part times factor i; a factor that is exactly 1.0 leaves its
// row untouched.  The translation column is not changed.
void mat3dScale(mat3dDef *m, float sx, float sy, float sz);
// The 3x3 part from three whole-degree angles (a about z, turning by -a; b about
// x; c about y); the translation column is left as it was.
mat3dDef *mat3dFromEuler(mat3dDef *m, int a, int b, int c);
// Right-handed turn by degrees about the (not normalised here) axis;
// translation 0.
void mat3dFromAxisAngle(const vec3dDef *axis, int degrees, mat3dDef *out);
// The matrix that carries the point orgPos to endPos and the unit direction
// orgDir onto endDir.  out is left unchanged when no rotation axis can be found.
void mat3dFromMove(const vec3dDef *orgPos, const vec3dDef *orgDir, const vec3dDef *endPos,
                   const vec3dDef *endDir, mat3dDef *out);
// Re-orthonormalises the rows of the 3x3 part; translation untouched.
void mat3dOrthonormalize(mat3dDef *m);

// ---- Chunks ---------------------------------------------------------------------
//
//   tag         payload
//   "vector3d"  x, y, z                    12 bytes, big-endian IEEE floats
//   "point3d "  x, y, z                    12 bytes (working copies, extra not stored)
//   "matrix43"  m[0] .. m[11]              48 bytes
//
// Writers emit the header and payload and return 1 when every byte was
// written.  Readers are called after the container read the header; they
// return 1 when the payload has exactly the record's size and was read whole,
// otherwise 0 with the record unchanged (a short or over-long payload is
// refused, never read past).

int vec3dChunkSize(const vec3dDef *v = 0);
int vec3dChunkWrite(FILE *f, const vec3dDef *v);
int vec3dChunkRead(FILE *f, const chunkHeaderDef *h, vec3dDef *v);

int point3dChunkSize(const point3dDef *p = 0);
int point3dChunkWrite(FILE *f, const point3dDef *p);
int point3dChunkRead(FILE *f, const chunkHeaderDef *h, point3dDef *p);

int mat3dChunkSize(const mat3dDef *m = 0);
int mat3dChunkWrite(FILE *f, const mat3dDef *m);
int mat3dChunkRead(FILE *f, const chunkHeaderDef *h, mat3dDef *m);
