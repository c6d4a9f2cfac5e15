// The 2x3 affine matrix of 2D geometry and the small 2D vector operations
// that curves, shapes and their tools share.  Points are pairs of floats
// (x, y) with y pointing up, so positive angles turn counter-clockwise.
// For matrices, A x B means that B is applied first.
#pragma once

#include <stdio.h>

#include "chunk.h"

// Stored a, b, tx, c, d, ty: x' = a x + b y + tx, y' = c x + d y + ty.
struct mat23Def {
  float a, b, tx;
  float c, d, ty;
};
static_assert(sizeof(mat23Def) == 24, "six packed floats, as stored");

// {1, 0, 0, 0, 1, 0}; returns m.
mat23Def *mat23Identity(mat23Def *m);
// {1, 0, tx, 0, 1, ty}; returns m.
mat23Def *mat23Translate(mat23Def *m, float tx, float ty);
// {sx, 0, 0, 0, sy, 0}: a scale about the origin.
void mat23Scale(mat23Def *m, float sx, float sy);
// {cos, -sin, 0, sin, cos, 0} from the whole-degree tables; any angle is
// reduced modulo 360.  Returns m.
mat23Def *mat23Rotate(mat23Def *m, int degrees);
// m becomes n x m: m applied first, then n.  n may be m.
void mat23Mul(mat23Def *m, const mat23Def *n);

// p = m applied to p; returns p.
float *vec2dTransform(float p[2], const mat23Def *m);
float vec2dDot(const float u[2], const float v[2]);
// u.x v.y - u.y v.x: positive when v lies counter-clockwise of u.
float vec2dCross(const float u[2], const float v[2]);
// Divides by the length unless it is 0, which leaves v unchanged.
void vec2dNormalize(float v[2]);
// Closest point of the segment a-b to p in out (a for a segment of zero
// length); returns the squared distance from p to out.
float segment2dClosestPoint(float out[2], const float p[2], const float a[2], const float b[2]);
// Angle from u to v counter-clockwise in degrees, 0 <= angle < 360.  A dot
// product that rounding pushes past +-1 is clamped, so parallel vectors give
// 0 or 180, never NaN.
float vec2dAngle(const float u[2], const float v[2]);

// ---- Chunk "matrix23" -----------------------------------------------------------
//
//   offset  size  field
//   0       24    a, b, tx, c, d, ty as big-endian IEEE float bits
//
// Payload length, 24.
int mat23ChunkSize(const mat23Def *m = 0);
// Writes the whole chunk; 1 when every byte was written.
int mat23ChunkWrite(FILE *f, const mat23Def *m);
// Reads a payload whose header h the caller read: 1 when it is exactly 24
// bytes and was read whole, otherwise 0 with m unchanged.
int mat23ChunkRead(FILE *f, const chunkHeaderDef *h, mat23Def *m);
