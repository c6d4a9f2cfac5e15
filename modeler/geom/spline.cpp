// Cubic Bezier and Catmull-Rom polylines by forward differencing.
#include "spline.h"

#include <vector>

// Stores `count` samples of A t^3 + B t^2 + C t + D at t = 0, 1/n, 2/n, ...
// into out[0 .. count-1]: the value starts at D with the differences
// d1 = A/n^3 + B/n^2 + C/n, d2 = 6A/n^3 + 2B/n^2, d3 = 6A/n^3 (n^2 and n^3
// taken as integers); each step stores the value, then value += d1,
// d1 += d2, d2 += d3.
static void forwardDiff(float A, float B, float C, float D, int n, int count, float *out)
{
  float n2 = (float)((int64_t)n * n), n3 = (float)((int64_t)n * n * n), fn = (float)n;
  float v = D;
  float d1 = A / n3 + B / n2 + C / fn;
  float d2 = 6.0f * A / n3 + 2.0f * B / n2;
  float d3 = 6.0f * A / n3;
  for (int k = 0; k < count; k++) {
    out[k] = v;
    v += d1;
    d1 += d2;
    d2 += d3;
  }
}

poly3dDef *bezier3dToPoly3d(const point3dDef controls[4], int steps)
{
  int n = steps < 1 ? 1 : steps;
  if (n > 1 << 20)
    return NULL;
  poly3dDef *poly = poly3dNew(n + 1);
  if (!poly)
    return NULL;
  std::vector<float> values(n + 1);
  for (int c = 0; c < 3; c++) {
    float p0 = vec3dGet(&controls[0], c), p1 = vec3dGet(&controls[1], c);
    float p2 = vec3dGet(&controls[2], c), p3 = vec3dGet(&controls[3], c);
    float A = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
    float B = 3.0f * p0 - 6.0f * p1 + 3.0f * p2;
    float C = -3.0f * p0 + 3.0f * p1;
    forwardDiff(A, B, C, p0, n, n + 1, values.data());
    for (int k = 0; k <= n; k++)
      *vec3dAt(&poly->points[k], c) = values[k];
  }
  return poly;
}

// The Catmull-Rom span from v[i1] to v[i2] with outer neighbours v[i0] and
// v[i3]: s points from v[i1] (t = 0) to t = (s - 1) / s, written at out.
static void span(const poly2dDef *poly, int i0, int i1, int i2, int i3, int s, poly2dPointDef *out)
{
  const poly2dPointDef *v = poly->points;
  std::vector<float> values(s);
  for (int c = 0; c < 2; c++) {
    float P0 = c ? v[i0].y : v[i0].x, P1 = c ? v[i1].y : v[i1].x;
    float P2 = c ? v[i2].y : v[i2].x, P3 = c ? v[i3].y : v[i3].x;
    float A = (3.0f * P1 - P0 - 3.0f * P2 + P3) / 2.0f;
    float B = (2.0f * P0 - 5.0f * P1 + 4.0f * P2 - P3) / 2.0f;
    float C = (P2 - P0) / 2.0f;
    forwardDiff(A, B, C, P1, s, s, values.data());
    for (int k = 0; k < s; k++)
      (c ? out[k].y : out[k].x) = values[k];
  }
}

poly2dDef *poly2dSpline(const poly2dDef *poly, int steps, int closed)
{
  if (closed)
    return poly2dSplineClosed(poly, steps);
  if (!poly || poly->count <= 0)
    return NULL;
  int m = poly->count, s = steps < 1 ? 1 : steps;
  int64_t total = (int64_t)s * (m - 1) + 1;
  if (total > 1 << 24)
    return NULL;
  poly2dDef *out = poly2dNew((int)total);
  if (!out)
    return NULL;
  for (int i = 0; i + 1 < m; i++)
    span(poly, i == 0 ? 0 : i - 1, i, i + 1, i + 2 >= m ? m - 1 : i + 2, s, &out->points[(int64_t)i * s]);
  out->points[total - 1] = poly->points[m - 1];
  return out;
}

poly2dDef *poly2dSplineClosed(const poly2dDef *poly, int steps)
{
  if (!poly || poly->count <= 0)
    return NULL;
  int m = poly->count, s = steps < 1 ? 1 : steps;
  int64_t total = (int64_t)s * m;
  if (total > 1 << 24)
    return NULL;
  poly2dDef *out = poly2dNew((int)total);
  if (!out)
    return NULL;
  for (int i = 0; i < m; i++)
    span(poly, (i - 1 + m) % m, i, (i + 1) % m, (i + 2) % m, s, &out->points[(int64_t)i * s]);
  return out;
}
