// Vectors, points, 3x4 matrices, general matrices and their chunks.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "matrix.h"
#include "meshkit.h"
#include "testkit.h"
#include "vec3d.h"

namespace {

// Checks the vector, point and matrix routines against values worked out by hand, and their chunks
// against exact bytes. Each test builds its own operands, calls a routine and passes the result to
// a few shared helpers: expectVec compares within a tolerance, sameBits and memcmp compare bit
// patterns, and expectCarries checks where a transform takes a point and a direction. Matrices are
// twelve floats in three rows of four, with the translation at indexes 3, 7 and 11. The chunk
// tests go through temporary files, where a header has to be read before its payload.
class Vec3dTest : public MeshTest {};

// Takes ints so that bytes of 0x80 and above can stand in a braced list without a narrowing error;
// the cast then keeps the low eight bits.
std::string bytesOf(const std::vector<int> &v)
{
  std::string s;
  for (int b : v)
    s += (char)b;
  return s;
}

// == treats +0 and -0 as equal, so only the stored bytes can tell them apart.
bool sameBits(float a, float b)
{
  return memcmp(&a, &b, sizeof a) == 0;
}

// A tolerance of 0 asks for equal values, though -0 still passes for 0. A NaN fails at any
// tolerance.
void expectVec(const vec3dDef &v, float x, float y, float z, float tol = 1e-6f)
{
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

TEST_F(Vec3dTest, ComponentAccess)
{
  vec3dDef v = {1, 2, 3};
  EXPECT_EQ(vec3dGet(&v, 0), 1);
  EXPECT_EQ(vec3dGet(&v, 2), 3);
  // An index outside 0 to 2 reads as 0, while vec3dAt, which has to return an address, falls back
  // to x.
  EXPECT_EQ(vec3dGet(&v, 3), 0);
  EXPECT_EQ(vec3dGet(&v, -1), 0);
  EXPECT_EQ(vec3dAt(&v, 1), &v.y);
  EXPECT_EQ(vec3dAt(&v, 2), &v.z);
  EXPECT_EQ(vec3dAt(&v, 7), &v.x);
}

TEST_F(Vec3dTest, ArithmeticCases)
{
  vec3dDef a = {1, 2, 3}, b = {4, -5, 6}, r;
  vec3dAdd(&r, &a, &b);
  expectVec(r, 5, -3, 9);
  vec3dSub(&r, &a, &b);
  expectVec(r, -3, 7, -3);
  vec3dCross(&r, &a, &b);
  // With a = (1, 2, 3) and b = (4, -5, 6) this is (27, 6, -13); swapped operands would flip every
  // sign.
  expectVec(r, 2 * 6 - 3 * -5, 3 * 4 - 6 * 1, -5 * 1 - 2 * 4);
  EXPECT_EQ(vec3dDot(&a, &b), 4 - 10 + 18);
  r = a;
  vec3dScaleInt(&r, 3);
  expectVec(r, 3, 6, 9);
  // r still holds (3, 6, 9) from the scaling. Dividing 3 by 2 has to give 1.5, so the int divisor
  // must not lead to integer division.
  vec3dDivInt(&r, 2);
  expectVec(r, 1.5f, 3, 4.5f);
  vec3dNeg(&r);
  expectVec(r, -1.5f, -3, -4.5f);
  vec3dDef l = {3, 4, 12};
  EXPECT_FLOAT_EQ(vec3dLength(&l), 13);
  vec3dNormalize(&l);
  expectVec(l, 3 / 13.0f, 4 / 13.0f, 12 / 13.0f);
  // A zero vector has no direction. It has to stay zero, where a plain division by its length
  // would give NaNs.
  vec3dDef zero = {0, 0, 0};
  vec3dNormalize(&zero);
  expectVec(zero, 0, 0, 0, 0);
  EXPECT_EQ(vec3dClear(&r), &r);
  expectVec(r, 0, 0, 0, 0);
}

TEST_F(Vec3dTest, MinMaxTakeFirstOperandOnTies)
{
  // +0 and -0 compare equal; the sign bit shows whose value was taken.
  vec3dDef a = {0.0f, 1, -0.0f}, b = {-0.0f, 2, 0.0f}, r;
  vec3dMin(&r, &a, &b);
  // Both calls must return a's zeros, +0 in x and -0 in z. Swapping the operands of the comparison
  // inside either routine would show up here.
  EXPECT_TRUE(sameBits(r.x, 0.0f) && sameBits(r.z, -0.0f));
  EXPECT_EQ(r.y, 1);
  vec3dMax(&r, &a, &b);
  EXPECT_TRUE(sameBits(r.x, 0.0f) && sameBits(r.z, -0.0f));
  EXPECT_EQ(r.y, 2);
}

// The result zeroes one component, swaps the other two and negates one of them, so the dot product
// cancels. (3, 1, 2) drops y and becomes (-2, 0, 3): 3 * -2 + 2 * 3 = 0. The table covers the
// ties, where the order of the tests inside the routine decides which component goes.
TEST_F(Vec3dTest, PerpendicularRule)
{
  struct {
    vec3dDef in, out;
  } cases[] = {
      {{1, 1, 1}, {0, -1, 1}},  // ties: x is zeroed
      {{2, 1, 1}, {-1, 2, 0}},  // |z| == |y|: third rule
      {{1, 2, 3}, {0, -3, 2}},
      {{3, 1, 2}, {-2, 0, 3}},  // |z| > |y|
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (auto &c : cases) {
    vec3dDef r;
    vec3dPerpendicular(&c.in, &r);
    // Components are only moved and negated, so the comparison can be exact.
    expectVec(r, c.out.x, c.out.y, c.out.z, 0);
    EXPECT_EQ(vec3dDot(&r, &c.in), 0);
  }
}

// Every operation with an output gives the same result when the output is one
// of its inputs.
TEST_F(Vec3dTest, OutputMayAliasAnInput)
{
  typedef void (*binaryFn)(vec3dDef *, const vec3dDef *, const vec3dDef *);
  binaryFn ops[] = {vec3dAdd, vec3dSub, vec3dCross, vec3dMin, vec3dMax};
  const vec3dDef a = {1, -2, 3}, b = {-4, 5, 0.5f};
  for (binaryFn op : ops) {
    // want comes from a call whose output is separate from its inputs and serves as the reference.
    // x then aliases the first operand and y the second; a routine that stored r.x before reading
    // the old x would differ, most plainly in the cross product.
    vec3dDef want, x = a, y = b;
    op(&want, &a, &b);
    op(&x, &x, &b);
    op(&y, &a, &y);
    EXPECT_EQ(memcmp(&x, &want, sizeof want), 0);
    EXPECT_EQ(memcmp(&y, &want, sizeof want), 0);
  }
  mat3dDef m;
  mat3dFromEuler(mat3dIdentity(&m), 30, 40, 50);
  // A translation makes vec3dTransform differ from vec3dRotate, so the two checks below do not
  // test the same sum.
  m.m[3] = 7;
  vec3dDef want, v = a;
  vec3dRotate(&want, &a, &m);
  vec3dRotate(&v, &v, &m);
  EXPECT_EQ(memcmp(&v, &want, sizeof want), 0);
  v = a;
  vec3dTransform(&want, &a, &m);
  vec3dTransform(&v, &v, &m);
  EXPECT_EQ(memcmp(&v, &want, sizeof want), 0);
  v = a;
  vec3dPerpendicular(&a, &want);
  vec3dPerpendicular(&v, &v);
  EXPECT_EQ(memcmp(&v, &want, sizeof want), 0);

  // q starts as a copy of the left operand and r, further down, as a copy of the right one, so
  // each is overwritten while it is being read.
  mat3dDef p, q = m, r, w;
  mat3dFromAxisAngle(&b, 20, &p);
  p.m[7] = 2;
  r = p;
  mat3dMul(&w, &m, &p);
  mat3dMul(&q, &q, &p);
  mat3dMul(&r, &m, &r);
  EXPECT_EQ(memcmp(&q, &w, sizeof w), 0);
  EXPECT_EQ(memcmp(&r, &w, sizeof w), 0);
  q = m;
  mat3dMul3x3(&w, &m, &p);
  mat3dMul3x3(&q, &q, &p);
  EXPECT_EQ(memcmp(&q, &w, sizeof w), 0);
}

TEST_F(Vec3dTest, PointWorkingCopies)
{
  // The matrix scales by (2, 3, 4) and moves x by 10. Each transform and rotate pair below
  // therefore differs by exactly 10 in x.
  mat3dDef m;
  mat3dIdentity(&m);
  mat3dScale(&m, 2, 3, 4);
  m.m[3] = 10;
  point3dDef p;
  memset(&p, 0, sizeof p);
  p.x = 1, p.y = 1, p.z = 1;
  p.extra.word = 0xA1B2C3D4;
  point3dTransformWorld(&p, &m);
  expectVec(p.world, 12, 3, 4);
  point3dRotateWorld(&p, &m);
  expectVec(p.world, 2, 3, 4);
  // Starts from the world copy (2, 3, 4) left by the rotation above: 2 * 2 + 10 = 14, 3 * 3 = 9, 4
  // * 4 = 16. The order of these calls matters.
  point3dTransformWorldToEye(&p, &m);
  expectVec(p.eye, 14, 9, 16);
  point3dRotateWorldToEye(&p, &m);
  expectVec(p.eye, 4, 9, 16);
  // Goes back to the point's own x, y, z and ignores the world copy, hence 12 = 1 * 2 + 10 and not
  // 14.
  point3dTransformEye(&p, &m);
  expectVec(p.eye, 12, 3, 4);
  point3dRotateEye(&p, &m);
  expectVec(p.eye, 2, 3, 4);
  EXPECT_EQ(point3dDotWorld(&p, &p), 4 + 9 + 16);
  EXPECT_EQ(point3dDotEye(&p, &p), 4 + 9 + 16);
  // None of the calls above may write the source position or the extra word.
  expectVec(p, 1, 1, 1, 0);
  EXPECT_EQ(p.extra.word, 0xA1B2C3D4u);
  // A vector operation on a point acts on x, y, z only.
  vec3dScale(&p, 5);
  expectVec(p, 5, 5, 5, 0);
  expectVec(p.world, 2, 3, 4);
}

TEST_F(Vec3dTest, EulerAnglesTurnAboutTheirAxes)
{
  struct {
    int a, b, c;
    vec3dDef in, out;
  } cases[] = {
      {90, 0, 0, {1, 0, 0}, {0, -1, 0}},  // about z by -a
      {0, 90, 0, {0, 1, 0}, {0, 0, 1}},   // about x by +b: (x, y, z) -> (x, -z, y)
      {0, 90, 0, {0, 0, 1}, {0, -1, 0}},
      {0, 0, 90, {1, 0, 0}, {0, 0, -1}},  // about y by +c
      {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
  };
  for (auto &c : cases) {
    mat3dDef m;
    mat3dIdentity(&m);
    // mat3dFromEuler has to replace the rotation part only, so the translation is set beforehand
    // and must survive.
    m.m[3] = 5, m.m[7] = 6, m.m[11] = 7;
    EXPECT_EQ(mat3dFromEuler(&m, c.a, c.b, c.c), &m);
    EXPECT_EQ(m.m[3], 5);
    EXPECT_EQ(m.m[7], 6);
    EXPECT_EQ(m.m[11], 7);
    vec3dDef r;
    vec3dRotate(&r, &c.in, &m);
    expectVec(r, c.out.x, c.out.y, c.out.z);
  }
  // This matrix starts uninitialised, so the routine must write all nine rotation entries itself.
  // Zero angles have to give exact ones and zeros.
  mat3dDef m;
  mat3dFromEuler(&m, 0, 0, 0);
  for (int i : {0, 5, 10})
    EXPECT_EQ(m.m[i], 1);
  for (int i : {1, 2, 4, 6, 8, 9})
    EXPECT_EQ(m.m[i], 0);
}

TEST_F(Vec3dTest, AxisAngleMulAndInverse)
{
  vec3dDef z = {0, 0, 1}, x = {1, 0, 0}, r;
  mat3dDef rot, move, both;
  mat3dFromAxisAngle(&z, 90, &rot);
  vec3dRotate(&r, &x, &rot);
  // A positive angle about z takes x to y, the opposite sense to the first Euler angle, which
  // takes x to -y.
  expectVec(r, 0, 1, 0);
  EXPECT_EQ(rot.m[3], 0);

  // mat3dMul applies a first, then b.
  mat3dIdentity(&move);
  move.m[3] = 1;
  // The origin moves to (1, 0, 0) and is then turned to (0, 1, 0). Applied the other way round,
  // the turn would leave the origin in place and the result would be (1, 0, 0).
  mat3dMul(&both, &move, &rot);
  vec3dDef o = {0, 0, 0};
  vec3dTransform(&r, &o, &both);
  expectVec(r, 0, 1, 0);
  // The 3x3 product drops the translation of its operands and stores 0 there.
  mat3dMul3x3(&both, &move, &rot);
  EXPECT_EQ(both.m[3], 0);

  mat3dDef m, inv, id;
  vec3dDef axis = {2, 3, 6};
  // (2, 3, 6) has length 7, so the axis points along no coordinate axis and every rotation entry
  // is in play.
  vec3dNormalize(&axis);
  mat3dFromAxisAngle(&axis, 137, &m);
  m.m[3] = 1, m.m[7] = -2, m.m[11] = 3;
  inv = m;
  mat3dInvertRigid(&inv);
  // A rigid motion followed by its inverse is the identity, translation column included. Float
  // rounding in the products is why 1e-5 is allowed.
  mat3dMul(&id, &m, &inv);
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(id.m[i], (i == 0 || i == 5 || i == 10) ? 1 : 0, 1e-5);
  mat3dInvertRigid(&inv);
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(inv.m[i], m.m[i], 1e-5);
}

TEST_F(Vec3dTest, ScaleLeavesUnitRowsAlone)
{
  mat3dDef m;
  vec3dDef axis = {0.6f, 0.8f, 0};
  mat3dFromAxisAngle(&axis, 33, &m);
  m.m[3] = 9;
  mat3dDef before = m;
  // Each factor multiplies one row. 2 and 0.5 are powers of two, so the products are exact and can
  // be compared with ==; the row with factor 1 must keep its very bits, and the translation is not
  // scaled.
  mat3dScale(&m, 2, 1.0f, 0.5f);
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(m.m[c], before.m[c] * 2);
    EXPECT_TRUE(sameBits(m.m[4 + c], before.m[4 + c]));
    EXPECT_EQ(m.m[8 + c], before.m[8 + c] * 0.5f);
  }
  EXPECT_EQ(m.m[3], 9);
}

TEST_F(Vec3dTest, OrthonormalizeRows)
{
  mat3dDef m = {{1, 0.1f, 0, 4, 0.2f, 1, 0.1f, 5, 9, 9, 9, 6}};
  mat3dOrthonormalize(&m);
  vec3dDef r[3] = {{m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[8], m.m[9], m.m[10]}};
  // Compares every pair of rows: a row with itself gives 1 (unit length), two different rows give
  // 0 (right angle). The input rows are neither, and the fourth column must come through
  // untouched.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      EXPECT_NEAR(vec3dDot(&r[i], &r[j]), i == j ? 1 : 0, 1e-6);
  EXPECT_EQ(m.m[3], 4);
  EXPECT_EQ(m.m[7], 5);
  EXPECT_EQ(m.m[11], 6);
}

// Where m carries p and p + d.
void expectCarries(const mat3dDef &m, const vec3dDef &from, const vec3dDef &dir, const vec3dDef &to,
                   const vec3dDef &toDir)
{
  vec3dDef r, tip;
  vec3dTransform(&r, &from, &m);
  expectVec(r, to.x, to.y, to.z, 1e-4f);
  // A direction is checked through its tip: from + dir is transformed and the target point
  // subtracted, which removes the translation. An angle off by one degree moves the tip of a unit
  // direction by about 0.0175, within the 0.02 allowed; the start point itself has to land within
  // 1e-4.
  vec3dAdd(&tip, &from, &dir);
  vec3dTransform(&r, &tip, &m);
  vec3dSub(&r, &r, &to);
  expectVec(r, toDir.x, toDir.y, toDir.z, 0.02f);  // whole-degree angles
}

TEST_F(Vec3dTest, FromMove)
{
  vec3dDef a = {1, 2, 3}, b = {-4, 0, 2}, x = {1, 0, 0}, nx = {-1, 0, 0};
  mat3dDef m;
  // Equal directions need no turn, so the matrix is a pure move by b - a = (-5, -2, -1).
  mat3dFromMove(&a, &x, &b, &x, &m);
  for (int i : {0, 5, 10})
    EXPECT_EQ(m.m[i], 1);
  expectVec({m.m[3], m.m[7], m.m[11]}, -5, -2, -1);
  // Opposite directions have a zero cross product, which gives no axis, yet the result must still
  // be a half turn.
  mat3dFromMove(&a, &x, &b, &nx, &m);
  expectCarries(m, a, x, b, nx);

  // These directions are at right angles. Going both ways catches a turn with the wrong sign.
  vec3dDef d1 = {0, 0, 1}, d2 = {0.6f, 0.8f, 0};
  mat3dFromMove(&a, &d1, &b, &d2, &m);
  expectCarries(m, a, d1, b, d2);
  mat3dFromMove(&a, &d2, &b, &d1, &m);
  expectCarries(m, a, d2, b, d1);

  // Zero directions give no axis: the output stays as it was.
  vec3dDef zero = {0, 0, 0};
  mat3dDef keep = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  m = keep;
  mat3dFromMove(&a, &zero, &b, &zero, &m);
  EXPECT_EQ(memcmp(&m, &keep, sizeof m), 0);
}

// Unit directions whose dot product rounds beyond +-1 still give a turn of 0
// or 180 degrees, never a matrix of NaNs.
TEST_F(Vec3dTest, FromMoveBoundsTheDotProduct)
{
  vec3dDef over = {0, 0, 0};
  bool found = false;
  // Looks for a direction whose rounded unit vector has a dot product with itself just above 1.
  // The remainders vary the components, and the search stops at the first hit.
  for (int i = 1; i < 2000 && !found; i++) {
    vec3dDef d = {(float)i, (float)(i % 7 + 1), (float)(i % 13 + 2)};
    vec3dNormalize(&d);
    if (vec3dDot(&d, &d) > 1.0f) {
      over = d;
      found = true;
    }
  }
  // Without such a vector the rest would pass without testing the bound, so the test fails here
  // instead.
  ASSERT_TRUE(found) << "no unit vector with a dot product above 1 in the sample";
  vec3dDef p = {1, 1, 1}, q = {2, 2, 2}, back = over;
  // Negating every component negates the dot product exactly, which puts it below -1. acos of a
  // value outside -1 to 1 is NaN.
  vec3dNeg(&back);
  ASSERT_LT(vec3dDot(&over, &back), -1.0f);
  mat3dDef m;
  mat3dFromMove(&p, &over, &q, &over, &m);
  for (int i = 0; i < 12; i++)
    ASSERT_FALSE(isnan(m.m[i]));
  expectCarries(m, p, over, q, over);
  mat3dFromMove(&p, &over, &q, &back, &m);
  for (int i = 0; i < 12; i++)
    ASSERT_FALSE(isnan(m.m[i]));
  expectCarries(m, p, over, q, back);
}

TEST_F(Vec3dTest, GeneralMatrices)
{
  // Values are stored column by column, so (row, col) is at row + col * rows. A new matrix has
  // ones on its diagonal and zeros elsewhere.
  matrixDef *a = matrixNew(3, 2), *b = matrixNew(2, 3), *r = NULL;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->count, 6);
  EXPECT_EQ(a->values[0], 1);           // (0, 0)
  EXPECT_EQ(a->values[1 + 1 * 3], 1);   // (1, 1)
  EXPECT_EQ(a->values[2 + 1 * 3], 0);   // (2, 1)
  EXPECT_EQ(matrixAdd(&r, a, b), 0);
  EXPECT_EQ(r, nullptr);
  for (int i = 0; i < 6; i++)
    a->values[i] = (float)(i + 1);  // columns (1 2 3), (4 5 6)
  for (int i = 0; i < 6; i++)
    b->values[i] = (float)(i + 7);  // 2 x 3: columns (7 8), (9 10), (11 12)
  // Like mat3dMul, the first operand is the one applied first, so the product is b x a. Its first
  // column is (58, 64) and entry (0, 1) is 139.
  ASSERT_EQ(matrixMul(&r, a, b), 1);  // b x a: 2 x 2
  EXPECT_EQ(r->rows, 2);
  EXPECT_EQ(r->cols, 2);
  EXPECT_EQ(r->values[0], 7 * 1 + 9 * 2 + 11 * 3);   // (0, 0)
  EXPECT_EQ(r->values[1], 8 * 1 + 10 * 2 + 12 * 3);  // (1, 0)
  EXPECT_EQ(r->values[2], 7 * 4 + 9 * 5 + 11 * 6);   // (0, 1)
  matrixDef *c = matrixDup(a), *s = NULL;
  ASSERT_EQ(matrixAdd(&s, a, c), 1);
  EXPECT_EQ(s->values[5], 12);
  matrixFree(s);
  // A 3 x 2 matrix cannot multiply itself. s still holds the pointer freed above, so the failing
  // call has to store NULL in it.
  EXPECT_EQ(matrixMul(&s, a, a), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(matrixDup(NULL), nullptr);
  EXPECT_EQ(matrixNew(0, 3), nullptr);
  matrixFree(NULL);
  matrixFree(a);
  matrixFree(b);
  matrixFree(c);
  matrixFree(r);
}

// ---- Chunks -----------------------------------------------------------------------

TEST_F(Vec3dTest, ChunksAreByteExact)
{
  FILE *f = tmpfile();
  vec3dDef v = {1, -2, 0.5f};
  point3dDef p;
  // Fills the working copies and the extra word with a pattern that would show up in the file if
  // the writer stored more than x, y and z.
  memset(&p, 0x55, sizeof p);
  p.x = 1, p.y = -2, p.z = 0.5f;
  mat3dDef m;
  mat3dIdentity(&m);
  m.m[3] = 2;
  ASSERT_EQ(vec3dChunkWrite(f, &v), 1);
  ASSERT_EQ(point3dChunkWrite(f, &p), 1);
  ASSERT_EQ(mat3dChunkWrite(f, &m), 1);
  // Floats are stored as big-endian IEEE 754: 1 is 3F800000, -2 is C0000000, 0.5 is 3F000000 and 2
  // is 40000000.
  std::string one = bytesOf({0x3F, 0x80, 0, 0}), zero(4, '\0');
  std::string xyz = one + bytesOf({0xC0, 0, 0, 0, 0x3F, 0, 0, 0});
  std::string mat = one + zero + zero + bytesOf({0x40, 0, 0, 0}) + zero + one + zero + zero + zero + zero + one + zero;
  // Tags are eight characters long, so "point3d " needs its trailing space. The sizes below count
  // the payload only: 3 or 12 floats of 4 bytes.
  EXPECT_EQ(testFileBytes(f), testChunk("vector3d", xyz) + testChunk("point3d ", xyz) + testChunk("matrix43", mat));
  EXPECT_EQ(vec3dChunkSize(&v), 12);
  EXPECT_EQ(point3dChunkSize(&p), 12);
  EXPECT_EQ(mat3dChunkSize(&m), 48);
  fclose(f);
}

TEST_F(Vec3dTest, ChunksReadBack)
{
  FILE *f = tmpfile();
  point3dDef p;
  memset(&p, 0, sizeof p);
  p.x = 3, p.y = 4, p.z = -5;
  p.world = {1, 1, 1};
  p.eye = {2, 2, 2};
  p.extra.word = 77;
  mat3dDef m;
  mat3dFromEuler(mat3dIdentity(&m), 10, 20, 30);
  m.m[11] = -8;
  point3dChunkWrite(f, &p);
  mat3dChunkWrite(f, &m);
  // Switching a stream from writing to reading requires a reposition in between; this also returns
  // to the first header.
  rewind(f);
  chunkHeaderDef h;
  point3dDef q;
  memset(&q, 0, sizeof q);
  ASSERT_TRUE(chunkHeaderRead(f, &h, chunkFileRemaining(f)));
  ASSERT_TRUE(chunkIs(&h, "point3d "));
  ASSERT_EQ(point3dChunkRead(f, &h, &q), 1);
  expectVec(q, 3, 4, -5, 0);
  expectVec(q.world, 0, 0, 0, 0);  // working copies are not stored
  expectVec(q.eye, 0, 0, 0, 0);
  EXPECT_EQ(q.extra.word, 0u);
  mat3dDef n;
  // Finds the second header only if the point reader consumed exactly its own payload.
  ASSERT_TRUE(chunkHeaderRead(f, &h, chunkFileRemaining(f)));
  ASSERT_EQ(mat3dChunkRead(f, &h, &n), 1);
  EXPECT_EQ(memcmp(&n, &m, sizeof m), 0);
  fclose(f);
}

// A payload of another size than the record's is refused, not read past or
// half read; the record keeps its values.
TEST_F(Vec3dTest, ChunksRefuseWrongSizes)
{
  struct {
    const char *tag;
    int size;
  } kinds[] = {{"vector3d", 12}, {"point3d ", 12}, {"matrix43", 48}};
  // For a 12-byte record the lengths are 0, 8, 11, 13 and 16: empty, whole floats but too few, one
  // byte off on either side, and one float too many.
  for (auto &k : kinds)
    for (int len : {0, 8, k.size - 1, k.size + 1, k.size + 4}) {
      FILE *f = testFileOf(testChunk(k.tag, std::string(len, '\x41')));
      chunkHeaderDef h;
      ASSERT_TRUE(chunkHeaderRead(f, &h, chunkFileRemaining(f)));
      mat3dDef m;
      point3dDef p;
      memset(&m, 0x11, sizeof m);
      memset(&p, 0x11, sizeof p);
      mat3dDef m0 = m;
      point3dDef p0 = p;
      // The size picks the matrix reader and the tag's first letter separates the other two. The
      // vector reader is given the point, whose bytes are all compared afterwards.
      int r = k.size == 48 ? mat3dChunkRead(f, &h, &m)
                           : (k.tag[0] == 'v' ? vec3dChunkRead(f, &h, &p) : point3dChunkRead(f, &h, &p));
      EXPECT_EQ(r, 0) << k.tag << " length " << len;
      EXPECT_EQ(memcmp(&m, &m0, sizeof m), 0);
      EXPECT_EQ(memcmp(&p, &p0, sizeof p), 0);
      fclose(f);
    }
  // A header that promises more than the file holds.
  FILE *f = testFileOf(testBe32(0) + testBe32(0) + testBe32(12) + std::string(8, '\0'));
  // The header is made by hand and its size of 12 is right for a vector, so only the short read
  // can reveal that 8 bytes are left. Those would fill x and y, yet v must keep all its values.
  chunkHeaderDef h = {"vector3d", 12};
  fseek(f, 12, SEEK_SET);
  vec3dDef v = {9, 9, 9};
  EXPECT_EQ(vec3dChunkRead(f, &h, &v), 0);
  expectVec(v, 9, 9, 9, 0);
  fclose(f);
}

}  // namespace
