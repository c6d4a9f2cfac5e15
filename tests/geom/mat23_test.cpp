// 2x3 matrices and 2D vectors: the defined cases, angles outside 0..359 and
// dot products that rounding pushes past 1.
#include <math.h>

#include "geomkit.h"
#include "mat23.h"

namespace {

// Checks 2D affine transforms and vector helpers against results worked out by hand. The matrix
// builders fill a caller's matrix and return a matrix pointer, so one call can feed the next, and
// mat23Mul folds its second matrix into the first. The chunk test writes a matrix to bytes, reads
// it back and writes it again.
class Mat23Test : public GeomTest {};

TEST_F(Mat23Test, RotateScaleTranslateCompose)
{
  mat23Def m, n;
  float p[2] = {1, 0};
  vec2dTransform(p, mat23Rotate(&m, 90));
  EXPECT_NEAR(p[0], 0.0f, 1e-6);
  EXPECT_NEAR(p[1], 1.0f, 1e-6);
  // Translation by (1, 0) after a scale by 2.
  mat23Scale(&m, 2, 2);
  // The second matrix acts after the first: (1, 1) scales to (2, 2), then moves to (3, 2). The
  // other order would give (4, 2).
  mat23Mul(&m, mat23Translate(&n, 1, 0));
  float q[2] = {1, 1};
  vec2dTransform(q, &m);
  EXPECT_EQ(q[0], 3.0f);
  EXPECT_EQ(q[1], 2.0f);
  // A matrix composed with itself.
  mat23Translate(&m, 1, 2);
  // Both arguments are the same matrix, so the product must not read entries it has already
  // overwritten.
  mat23Mul(&m, &m);
  EXPECT_EQ(m.tx, 2.0f);
  EXPECT_EQ(m.ty, 4.0f);
}

TEST_F(Mat23Test, AnglesOutsideTheTableAreReduced)
{
  // Whole turns drop out, as in 1000 - 720 = 280, and the entries must then match exactly.
  struct {
    int given, same;
  } rows[] = {{-90, 270}, {450, 90}, {360, 0}, {-720, 0}, {1000, 280}};
  for (auto &r : rows) {
    mat23Def a, b;
    mat23Rotate(&a, r.given);
    mat23Rotate(&b, r.same);
    EXPECT_EQ(a.a, b.a) << r.given;
    EXPECT_EQ(a.c, b.c) << r.given;
  }
}

TEST_F(Mat23Test, AnglesAndClosestPoints)
{
  const float x[2] = {1, 0}, down[2] = {0, -1}, up[2] = {0, 1}, back[2] = {-3, 0};
  // Angles run counter-clockwise from the first vector to the second, so down is 270, not 90.
  EXPECT_NEAR(vec2dAngle(x, down), 270.0f, 1e-4);
  EXPECT_NEAR(vec2dAngle(x, up), 90.0f, 1e-4);
  EXPECT_NEAR(vec2dAngle(x, back), 180.0f, 1e-4);
  EXPECT_EQ(vec2dAngle(x, x), 0.0f);
  // Parallel vectors whose normalised dot product rounds past 1.
  for (float k = 0.01f; k < 100.0f; k *= 1.37f) {
    const float u[2] = {0.1f * k, 0.3f * k}, v[2] = {0.7f, 2.1f}, w[2] = {-0.7f, -2.1f};
    float a = vec2dAngle(u, v), b = vec2dAngle(u, w);
    // A NaN from an arc cosine past 1 fails these comparisons too.
    EXPECT_TRUE(a >= 0.0f && a < 0.1f) << k << " " << a;
    EXPECT_NEAR(b, 180.0f, 0.1f) << k;
  }
  float out[2];
  const float a[2] = {1, 1}, p[2] = {4, 5};
  // The result is a squared distance, 3 * 3 + 4 * 4, and the segment here has no length to divide
  // by.
  EXPECT_EQ(segment2dClosestPoint(out, p, a, a), 25.0f);
  const float b[2] = {3, 1}, q[2] = {2, 4};
  EXPECT_EQ(segment2dClosestPoint(out, q, a, b), 9.0f);
  EXPECT_EQ(out[0], 2.0f);
  float z[2] = {0, 0};
  vec2dNormalize(z);
  EXPECT_EQ(z[0], 0.0f);
  EXPECT_EQ(z[1], 0.0f);
}

TEST_F(Mat23Test, ChunkRoundTrip)
{
  mat23Def m = {1.5f, -2, 3, 0.25f, 5, -6}, r;
  std::string bytes = geomkitWritten([&](FILE *f) { return mat23ChunkWrite(f, &m); });
  // 12 header bytes plus six 4-byte floats.
  ASSERT_EQ(bytes.size(), 36u);
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return mat23ChunkRead(f, h, &r); }));
  EXPECT_EQ(geomkitWritten([&](FILE *f) { return mat23ChunkWrite(f, &r); }), bytes);
  // Five floats of the six, wrapped in a new header.
  std::string shortOne = geomkitChunk("matrix23", bytes.substr(12, 20));
  EXPECT_FALSE(geomkitRead(shortOne, [&](FILE *f, chunkHeaderDef *h) { return mat23ChunkRead(f, h, &r); }));
}

}  // namespace
