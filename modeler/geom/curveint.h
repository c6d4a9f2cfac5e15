// The point-editing rules the 2D and 3D curves share, written once over the
// point type.  A curve is an array of points, each on-curve (an anchor) or a
// handle; the handles between two anchors decide the span: none straight,
// one quadratic, two cubic.  Indices of a closed curve are taken modulo the
// count.  Only curve2d.cpp and curve3d.cpp include this.
//
// A point type P has the floats x, y (and z for 3D points) first and the bytes
// onCurve, selected, continuity, spare; cvGet / cvPut convert it to and from
// the 3-float working vector (2D points read z as 0 and ignore it), so the
// arithmetic is the same float operations in both.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "geomint.h"

struct cvVec {
  float x, y, z;
};

static inline cvVec cvAdd(cvVec a, cvVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static inline cvVec cvSub(cvVec a, cvVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static inline cvVec cvMul(cvVec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
static inline cvVec cvDiv(cvVec a, float s) { return {a.x / s, a.y / s, a.z / s}; }
static inline float cvDot(cvVec a, cvVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The array and flags one editing operation works on.
template <typename P>
struct cvCurve {
  P **points;
  int *count;
  int closed;
};

// An index taken modulo the count.  Most indices are in range already, and
// the flattening asks for two of them per point: no division for those.
template <typename P>
static inline int cvMod(const cvCurve<P> &c, int i)
{
  int n = *c.count;
  return (unsigned)i < (unsigned)n ? i : ((i % n) + n) % n;
}

template <typename P>
static inline int cvOn(const cvCurve<P> &c, int i)
{
  return (*c.points)[cvMod(c, i)].onCurve != 0;
}

// Replaces `removeN` points at `at` by the insertN points of `insert`, in a
// new array.  0 (nothing changed) when memory runs out.
template <typename P>
static int cvSplice(const cvCurve<P> &c, int at, int removeN, const P *insert, int insertN)
{
  int n = *c.count;
  int64_t total = (int64_t)n - removeN + insertN;
  if (at < 0 || removeN < 0 || at + removeN > n || total < 0 || total > INT32_MAX / (int)sizeof(P))
    return 0;
  P *grown = NULL;
  if (total > 0) {
    grown = (P *)memAlloc(total * (int64_t)sizeof(P));
    if (!grown)
      return 0;
    if (at > 0)
      memcpy(grown, *c.points, (size_t)at * sizeof(P));
    if (insertN > 0)
      memcpy(grown + at, insert, (size_t)insertN * sizeof(P));
    if (n - at - removeN > 0)
      memcpy(grown + at + insertN, *c.points + at + removeN, (size_t)(n - at - removeN) * sizeof(P));
  }
  geomFree(*c.points);
  *c.points = grown;
  *c.count = (int)total;
  return 1;
}

// Removes the points whose flag is set; the others close up in order.
template <typename P>
static int cvRemoveMarked(const cvCurve<P> &c, const std::vector<char> &gone)
{
  int n = *c.count, keep = 0;
  for (int i = 0; i < n; i++)
    keep += !gone[i];
  std::vector<P> rest;
  rest.reserve(keep);
  for (int i = 0; i < n; i++)
    if (!gone[i])
      rest.push_back((*c.points)[i]);
  return cvSplice(c, 0, n, rest.data(), keep);
}

// ---- Selection ------------------------------------------------------------------

template <typename P>
static void cvSelectSet(const cvCurve<P> &c, int mode)  // 0 none, 1 all, 2 corners
{
  for (int i = 0; i < *c.count; i++)
    (*c.points)[i].selected = mode == 2 ? ((*c.points)[i].onCurve != 0) : (uint8_t)mode;
}

template <typename P>
static void cvSelectWithHandles(const cvCurve<P> &c, int index)
{
  int n = *c.count;
  if (n <= 0 || index < 0 || index >= n)
    return;
  P *p = *c.points;
  p[index].selected = 1;
  if (c.closed) {
    int next = cvMod(c, index + 1), prev = cvMod(c, index - 1);
    if (p[index].onCurve) {
      if (!p[next].onCurve)
        p[next].selected = 1;
      if (!p[prev].onCurve)
        p[prev].selected = 1;
    } else if (p[next].onCurve) {
      p[next].selected = 1;
      int after = cvMod(c, index + 2);
      if (!p[after].onCurve)
        p[after].selected = 1;
    } else if (p[prev].onCurve) {
      p[prev].selected = 1;
      int before = cvMod(c, index - 2);
      if (!p[before].onCurve)
        p[before].selected = 1;
    }
    return;
  }
  if (index < n - 1 && !p[index + 1].onCurve)
    p[index + 1].selected = 1;
  if (index > 0 && !p[index - 1].onCurve)
    p[index - 1].selected = 1;
}

// ---- Dragging points and handles -------------------------------------------------
//
// The editors take the neighbours of a point cyclically, on open curves too.

// Point i moves by d; an on-curve point takes its neighbouring handles along,
// each once.
template <typename P>
static void cvMoveWithHandles(const cvCurve<P> &c, int i, cvVec d)
{
  int n = *c.count;
  if (n <= 0 || i < 0 || i >= n)
    return;
  P *p = *c.points;
  cvPut(&p[i], cvAdd(cvGet(p[i]), d));
  if (!p[i].onCurve)
    return;
  int next = cvMod(c, i + 1), prev = cvMod(c, i - 1);
  if (next != i && !p[next].onCurve)
    cvPut(&p[next], cvAdd(cvGet(p[next]), d));
  if (prev != i && prev != next && !p[prev].onCurve)
    cvPut(&p[prev], cvAdd(cvGet(p[prev]), d));
}

// Handle g goes to q.  Its anchor is the next point when that is on-curve
// (the opposite handle then g + 2), else the previous one (opposite g - 2);
// an on-curve point there is no opposite handle.  A Continuous anchor turns
// the opposite handle to stay in line at its own distance, a Smooth one
// mirrors g through the anchor, a Corner leaves it.
template <typename P>
static void cvDragHandle(const cvCurve<P> &c, int g, cvVec q)
{
  int n = *c.count;
  if (n <= 0 || g < 0 || g >= n)
    return;
  P *p = *c.points;
  int anchor = -1, opposite = -1;
  if (p[cvMod(c, g + 1)].onCurve) {
    anchor = cvMod(c, g + 1);
    opposite = cvMod(c, g + 2);
  } else if (p[cvMod(c, g - 1)].onCurve) {
    anchor = cvMod(c, g - 1);
    opposite = cvMod(c, g - 2);
  }
  if (opposite >= 0 && (p[opposite].onCurve || opposite == g))
    opposite = -1;
  cvPut(&p[g], q);
  if (anchor < 0 || opposite < 0)
    return;
  cvVec a = cvGet(p[anchor]), o = cvGet(p[opposite]), h = cvGet(p[g]);
  if (p[anchor].continuity == CURVE_CONTINUOUS) {
    cvVec off = cvSub(o, a), u = cvSub(a, h);
    float len = sqrtf(cvDot(off, off)), ulen = sqrtf(cvDot(u, u));
    if (ulen != 0.0f)
      u = cvDiv(u, ulen);
    cvPut(&p[opposite], cvAdd(a, cvMul(u, len)));
  } else if (p[anchor].continuity == CURVE_SMOOTH) {
    cvPut(&p[opposite], cvSub(cvMul(a, 2.0f), h));
  }
}

// Reverses points 1 .. count-1; point 0 stays first.
template <typename P>
static void cvReverse(const cvCurve<P> &c)
{
  P *p = *c.points;
  for (int i = 1, j = *c.count - 1; i < j; i++, j--) {
    P t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

// Mean of all points, handles included; (0, 0, 0) when there are none.
template <typename P>
static cvVec cvCenter(const cvCurve<P> &c)
{
  cvVec s = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < *c.count; i++)
    s = cvAdd(s, cvGet((*c.points)[i]));
  if (*c.count > 0)
    s = cvMul(s, 1.0f / (float)*c.count);
  return s;
}

// Box of all points; both corners zero when there are none.
template <typename P>
static void cvBounds(const cvCurve<P> &c, cvVec *lo, cvVec *hi)
{
  *lo = *hi = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < *c.count; i++) {
    cvVec v = cvGet((*c.points)[i]);
    if (i == 0) {
      *lo = *hi = v;
      continue;
    }
    lo->x = fminf(lo->x, v.x);
    lo->y = fminf(lo->y, v.y);
    lo->z = fminf(lo->z, v.z);
    hi->x = fmaxf(hi->x, v.x);
    hi->y = fmaxf(hi->y, v.y);
    hi->z = fmaxf(hi->z, v.z);
  }
}

// ---- Flattening -------------------------------------------------------------------

// Handles of the span that starts at on-curve point i: 0 straight, 1
// quadratic (only when `quadratic` is set, i.e. for 2D curves), else 2.
template <typename P>
static int cvSpanHandles(const cvCurve<P> &c, int i, int quadratic)
{
  if (cvOn(c, i + 1))
    return 0;
  if (quadratic && cvOn(c, i + 2))
    return 1;
  return 2;
}

// The points cvFlatten gives, with steps at least 1: 0 when the curve has
// no on-curve point or the count would pass the size limit.
template <typename P>
static int64_t cvFlatCount(const cvCurve<P> &c, int steps, int quadratic)
{
  int64_t total = 0;
  for (int i = 0; i < *c.count; i++) {
    if (!cvOn(c, i))
      continue;
    int h = cvSpanHandles(c, i, quadratic);
    total += h ? steps : 1;
    i += h;
  }
  return total > (1 << 24) ? 0 : total;
}

// Hands put every point of the flattening in order (steps at least 1; the
// caller has checked the count with cvFlatCount): one walk for whatever the
// caller does with the points, stored or summed.
template <typename P, typename F>
static void cvFlattenEach(const cvCurve<P> &c, int steps, int quadratic, F &&put)
{
  int n = *c.count;
  const P *p = *c.points;
  float h = 1.0f / (float)steps, h2 = h * h, h3 = h2 * h;
  for (int i = 0; i < n; i++) {
    if (!p[i].onCurve)
      continue;
    int hs = cvSpanHandles(c, i, quadratic);
    cvVec p0 = cvGet(p[i]);
    if (hs == 0) {
      put(p0);
    } else if (hs == 1) {
      cvVec q = cvGet(p[cvMod(c, i + 1)]), p2 = cvGet(p[cvMod(c, i + 2)]);
      cvVec a = cvAdd(cvSub(p0, cvMul(q, 2.0f)), p2);
      cvVec d1 = cvAdd(cvMul(a, h2), cvMul(cvSub(q, p0), 2.0f * h));
      cvVec d2 = cvMul(a, 2.0f * h2);
      cvVec pt = p0;
      for (int k = 0; k < steps; k++) {
        put(pt);
        pt = cvAdd(pt, d1);
        d1 = cvAdd(d1, d2);
      }
    } else {
      cvVec p1 = cvGet(p[cvMod(c, i + 1)]), p2 = cvGet(p[cvMod(c, i + 2)]), p3 = cvGet(p[cvMod(c, i + 3)]);
      cvVec a = cvAdd(cvSub(cvAdd(cvMul(p0, -1.0f), cvMul(p1, 3.0f)), cvMul(p2, 3.0f)), p3);
      cvVec b = cvAdd(cvSub(cvMul(p0, 3.0f), cvMul(p1, 6.0f)), cvMul(p2, 3.0f));
      cvVec cc = cvSub(cvMul(p1, 3.0f), cvMul(p0, 3.0f));
      cvVec d1 = cvAdd(cvAdd(cvMul(a, h3), cvMul(b, h2)), cvMul(cc, h));
      cvVec d2 = cvAdd(cvMul(a, 6.0f * h3), cvMul(b, 2.0f * h2));
      cvVec d3 = cvMul(a, 6.0f * h3);
      cvVec pt = p0;
      for (int k = 0; k < steps; k++) {
        put(pt);
        pt = cvAdd(pt, d1);
        d1 = cvAdd(d1, d2);
        d2 = cvAdd(d2, d3);
      }
    }
    i += hs;
  }
}

// The curve flattened with `steps` points per Bezier span (at least 1), each
// span's end left out; straight spans give their start point.  Empty when
// the curve has no on-curve point or the result would pass the size limit.
template <typename P>
static void cvFlatten(const cvCurve<P> &c, int steps, int quadratic, std::vector<cvVec> &out)
{
  out.clear();
  if (steps < 1)
    steps = 1;
  int64_t total = cvFlatCount(c, steps, quadratic);
  if (total == 0)
    return;
  out.reserve((size_t)total);
  cvFlattenEach(c, steps, quadratic, [&out](cvVec v) { out.push_back(v); });
}

// ---- Inserting ---------------------------------------------------------------------

// Replaces the span's handles by the 2 handles + 1 points of `made` (the
// halves' handles around the new on-curve point); the new point's index, -1
// when memory runs out.  A closed curve's closing span may have its handles
// wrap past the end to index 0: the points up to the end are replaced and
// grown, those at the front overwritten in place, so no index before the
// span moves.  An open curve has no such span.
template <typename P>
static int cvSplitSpan(const cvCurve<P> &c, int index, int handles, const P *made)
{
  int n = *c.count;
  if (index + handles < n)
    return cvSplice(c, index + 1, handles, made, 2 * handles + 1) ? index + handles + 1 : -1;
  if (!c.closed)
    return -1;
  int tail = n - 1 - index, front = handles - tail;
  if (!cvSplice(c, index + 1, tail, made, handles + 1 + tail))
    return -1;
  for (int k = 0; k < front; k++)
    (*c.points)[k] = made[handles + 1 + tail + k];
  return index + handles + 1;
}

// Inserts an on-curve point at t (clamped to 0..1) of the span that starts at
// `index`.  -1 for an empty curve, an index out of range or a handle there;
// 0 for a cubic span whose fourth point is a handle; else the new point's
// index.  Quadratic spans are split only when `quadratic` is set.
template <typename P>
static int cvInsertPoint(const cvCurve<P> &c, int index, float t, int quadratic)
{
  int n = *c.count;
  if (n <= 0 || index < 0 || index >= n || !(*c.points)[index].onCurve)
    return -1;
  if (!(t >= 0.0f))
    t = 0.0f;
  if (t > 1.0f)
    t = 1.0f;
  const P *p = *c.points;
  float s = 1.0f - t;
  cvVec p0 = cvGet(p[index]), p1 = cvGet(p[cvMod(c, index + 1)]);
  P made[5];
  memset(made, 0, sizeof made);
  if (cvOn(c, index + 1)) {
    cvPut(&made[0], cvAdd(p0, cvMul(cvSub(p1, p0), t)));
    made[0].onCurve = made[0].selected = 1;
    return cvSplice(c, index + 1, 0, made, 1) ? index + 1 : -1;
  }
  cvVec p2 = cvGet(p[cvMod(c, index + 2)]);
  if (quadratic && cvOn(c, index + 2)) {
    cvPut(&made[0], cvAdd(cvMul(p0, s), cvMul(p1, t)));
    cvPut(&made[1], cvAdd(cvAdd(cvMul(p0, s * s), cvMul(p1, 2.0f * t * s)), cvMul(p2, t * t)));
    made[1].onCurve = made[1].selected = 1;
    made[1].continuity = 1;
    cvPut(&made[2], cvAdd(cvMul(p1, s), cvMul(p2, t)));
    return cvSplitSpan(c, index, 1, made);
  }
  if (!cvOn(c, index + 3))
    return 0;
  cvVec p3 = cvGet(p[cvMod(c, index + 3)]);
  cvPut(&made[0], cvAdd(cvMul(p0, s), cvMul(p1, t)));
  cvPut(&made[1], cvAdd(cvAdd(cvMul(p0, s * s), cvMul(p1, 2.0f * t * s)), cvMul(p2, t * t)));
  cvVec pt = cvAdd(cvAdd(cvMul(p0, s * s * s), cvMul(p1, 3.0f * t * s * s)),
                   cvAdd(cvMul(p2, 3.0f * t * t * s), cvMul(p3, t * t * t)));
  cvPut(&made[2], pt);
  made[2].onCurve = made[2].selected = 1;
  made[2].continuity = 2;
  cvPut(&made[3], cvAdd(cvAdd(cvMul(p1, s * s), cvMul(p2, 2.0f * t * s)), cvMul(p3, t * t)));
  cvPut(&made[4], cvAdd(cvMul(p2, s), cvMul(p3, t)));
  return cvSplitSpan(c, index, 2, made);
}

// The parameter along the curve (on-curve point index plus fraction) of a
// parameter u along its flattening with `steps` points per Bezier span;
// 0 when no span matches.
template <typename P>
static float cvParamFromPoly(const cvCurve<P> &c, int steps, float u, int quadratic)
{
  if (!(u >= 0.0f) || u > 2147483520.0f)
    return 0.0f;
  int iu = (int)u, i = 0;
  for (int j = 0; j < *c.count; j++) {
    if (!cvOn(c, j))
      continue;
    int hs = cvSpanHandles(c, j, quadratic);
    if (hs == 0) {
      if (iu == i)
        return (float)j + (u - (float)iu);
      i += 1;
    } else {
      if (i <= iu && iu < i + steps)
        return (float)j + (u - (float)i) / (float)steps;
      i += steps;
      j += hs;
    }
  }
  return 0.0f;
}

// Where the curve flattened with 24 steps passes nearest to q: the curve
// parameter, and the new point's index in *index from cvInsertPoint.
// -1 and -1 for an empty curve.
template <typename P>
static float cvAddPointNear(const cvCurve<P> &c, cvVec q, int *index, int quadratic)
{
  *index = -1;
  if (*c.count <= 0)
    return -1.0f;
  std::vector<cvVec> poly;
  cvFlatten(c, 24, quadratic, poly);
  int m = (int)poly.size();
  int segs = c.closed ? m : m - 1;
  float bestD = 0.0f, bestU = 0.0f;
  for (int s = 0; s < segs; s++) {
    cvVec a = poly[s], b = poly[(s + 1) % m], d = cvSub(b, a);
    float len2 = cvDot(d, d);
    float t = (cvDot(d, q) - cvDot(d, a)) / len2;
    if (t > 1.0f)
      t = 1.0f;
    if (!(t >= 0.0f))
      t = 0.0f;
    cvVec cp = cvAdd(a, cvMul(d, t)), e = cvSub(q, cp);
    float dist = cvDot(e, e);
    if (s == 0 || dist < bestD) {
      bestD = dist;
      // A segment of zero length has no direction: its start is the spot.
      cvVec f = cvSub(cp, a);
      bestU = len2 > 0.0f ? (float)s + sqrtf(cvDot(f, f)) / sqrtf(len2) : (float)s;
    }
  }
  float param = cvParamFromPoly(c, 24, bestU, quadratic);
  int whole = (int)param;
  *index = cvInsertPoint(c, whole, param - (float)whole, quadratic);
  return param;
}

// ---- Deleting, straightening, splines ---------------------------------------------

// Removes an on-curve point with the handles that must go with it; nothing
// for an index out of range, a handle, or two or fewer on-curve points.
template <typename P>
static void cvDeletePoint(const cvCurve<P> &c, int index)
{
  int n = *c.count;
  if (n <= 0 || index < 0 || index >= n || !(*c.points)[index].onCurve)
    return;
  int corners = 0;
  for (int i = 0; i < n; i++)
    corners += (*c.points)[i].onCurve != 0;
  if (corners <= 2)
    return;
  if (!c.closed && index == 0) {
    int k = 1;
    while (k < n && !(*c.points)[k].onCurve)
      k++;
    if (k >= n - 1)
      return;
    cvSplice(c, 0, k, (const P *)NULL, 0);
    return;
  }
  if (!c.closed && index == n - 1) {
    int k = n - 2;
    while (k > 0 && !(*c.points)[k].onCurve)
      k--;
    if (k <= 0)
      return;
    cvSplice(c, k + 1, n - 1 - k, (const P *)NULL, 0);
    return;
  }
  if (c.closed && (index == 0 || index == n - 1)) {
    // Turn the points down until an on-curve point leads again; the index
    // follows its point.  There are at least three on-curve points, so this
    // ends within one turn of the whole array.
    P *p = *c.points;
    for (int turns = 0; turns < 2 || !p[0].onCurve; turns++) {
      P first = p[0];
      memmove(p, p + 1, (size_t)(n - 1) * sizeof(P));
      p[n - 1] = first;
      index = index == 0 ? n - 1 : index - 1;
    }
  }
  int key = (cvOn(c, index + 2) << 3) | (cvOn(c, index + 1) << 2) | (cvOn(c, index - 1) << 1) | cvOn(c, index - 2);
  // Points to remove before (B) and after (A) the point, by key.
  static const int8_t before[16] = {1, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0};
  static const int8_t after[16] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  std::vector<char> gone(n, 0);
  for (int k = -before[key]; k <= after[key]; k++)
    gone[cvMod(c, index + k)] = 1;
  cvRemoveMarked(c, gone);
}

// Removes the points of the forward run a -> b when none is on-curve; the
// number removed, or -1 when the run does not qualify.
template <typename P>
static int cvStraightRun(const cvCurve<P> &c, int a, int b)
{
  int n = *c.count;
  int m = b == 0 ? n - a : b - a;
  if (m <= 0)
    return -1;
  for (int k = 1; k < m; k++)
    if (cvOn(c, a + k))
      return -1;
  std::vector<char> gone(n, 0);
  for (int k = 1; k < m; k++)
    gone[cvMod(c, a + k)] = 1;
  return cvRemoveMarked(c, gone) ? m - 1 : 0;
}

template <typename P>
static int cvMakeStraight(const cvCurve<P> &c, int a, int b)
{
  int n = *c.count;
  if (a < 0 || b < 0 || a >= n || b >= n || a == b)
    return 0;
  if (!c.closed) {
    if (a > b) {
      int t = a;
      a = b;
      b = t;
    }
    for (int k = a + 1; k < b; k++)
      if ((*c.points)[k].onCurve)
        return 0;
    return cvSplice(c, a + 1, b - a - 1, (const P *)NULL, 0) ? b - a - 1 : 0;
  }
  int r = cvStraightRun(c, a, b);
  if (r < 0)
    r = cvStraightRun(c, b, a);
  return r < 0 ? 0 : r;
}

template <typename P>
static int cvMakeSpline(const cvCurve<P> &c, int a, int b)
{
  int n = *c.count;
  if (a < 0 || b < 0 || a >= n || b >= n || a == b)
    return 0;
  const P *p = *c.points;
  if (!p[a].onCurve || !p[b].onCurve)
    return 0;
  if (a > b) {
    int t = a;
    a = b;
    b = t;
  }
  int s, e, before, afterEnd, at;
  if (c.closed && a == 0 && b == n - 1) {
    s = b;
    e = 0;
    before = n - 2;
    afterEnd = 1;
    at = n;
  } else {
    if (b - a != 1)
      return 0;
    s = a;
    e = b;
    before = cvMod(c, a - 1);
    afterEnd = cvMod(c, b + 1);
    at = a + 1;
  }
  P made[2];
  memset(made, 0, sizeof made);
  cvPut(&made[0], cvSub(cvMul(cvGet(p[s]), 2.0f), cvGet(p[cvMod(c, before)])));
  cvPut(&made[1], cvSub(cvMul(cvGet(p[e]), 2.0f), cvGet(p[cvMod(c, afterEnd)])));
  return cvSplice(c, at, 0, made, 2) ? 2 : 0;
}

// Catmull-Rom handles through the polygon's n points, as cubic Bezier spans:
// each point on-curve and selected, followed (except after the last point of
// an open curve) by H1 = Pj + (Pc - Pb) / 6 and H2 = Pc - (Pd - Pj) / 6.
// Without smooth, the points alone.  Fills out with 3n (closed) or 3n - 2
// (open) points, or n.
template <typename P>
static void cvFromPolygon(const std::vector<cvVec> &v, int closed, int smooth, std::vector<P> &out)
{
  int n = (int)v.size();
  out.clear();
  for (int j = 0; j < n; j++) {
    P pt;
    memset(&pt, 0, sizeof pt);
    cvPut(&pt, v[j]);
    pt.onCurve = pt.selected = 1;
    out.push_back(pt);
    if (!smooth || (!closed && j == n - 1))
      continue;
    int b, cc, d;
    if (closed) {
      b = (j - 1 + n) % n;
      cc = (j + 1) % n;
      d = (j + 2) % n;
    } else {
      b = j == 0 ? 0 : j - 1;
      cc = j + 1;
      d = j >= n - 2 ? n - 1 : j + 2;
    }
    P h1, h2;
    memset(&h1, 0, sizeof h1);
    memset(&h2, 0, sizeof h2);
    cvPut(&h1, cvAdd(v[j], cvDiv(cvSub(v[cc], v[b]), 6.0f)));
    cvPut(&h2, cvSub(v[cc], cvDiv(cvSub(v[d], v[j]), 6.0f)));
    out.push_back(h1);
    out.push_back(h2);
  }
}

// ---- Point sub-chunks ---------------------------------------------------------------

// Writes the whole point sub-chunk: count, then per point D floats and the
// four bytes.  1 when every byte was written.
template <typename P, int D>
static int cvPointsWrite(FILE *f, const char *tag, const P *p, int n)
{
  int ok = chunkWriteHeader(f, tag, 4 + (4 * D + 4) * n) && chunkWriteInt(f, n);
  for (int i = 0; ok && i < n; i++) {
    cvVec v = cvGet(p[i]);
    const float xyz[3] = {v.x, v.y, v.z};
    for (int k = 0; ok && k < D; k++)
      ok = chunkWriteFloat(f, xyz[k]);
    const uint8_t bytes[4] = {p[i].onCurve, p[i].selected, p[i].continuity, p[i].spare};
    ok = ok && chunkWriteBytes(f, bytes, 4);
  }
  return ok;
}

// Reads a point sub-chunk's payload, replacing *points; the count must fit
// the payload (bytes past the points are stepped over).  1 on success; 0
// with no points otherwise.
template <typename P, int D>
static int cvPointsRead(FILE *f, const chunkHeaderDef *h, P **points, int *count)
{
  geomFree(*points);
  *points = NULL;
  *count = 0;
  const int size = 4 * D + 4;
  int32_t n = 0;
  if (!h || h->length < 4 || !chunkReadInt(f, &n) || n < 0 || n > (h->length - 4) / size)
    return 0;
  P *p = n > 0 ? (P *)memCalloc(n, sizeof(P)) : NULL;
  int ok = n == 0 || p != NULL;
  for (int i = 0; ok && i < n; i++) {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; ok && k < D; k++)
      ok = chunkReadFloat(f, &xyz[k]);
    uint8_t bytes[4];
    ok = ok && chunkReadBytes(f, bytes, 4);
    if (ok) {
      cvPut(&p[i], {xyz[0], xyz[1], xyz[2]});
      p[i].onCurve = bytes[0];
      p[i].selected = bytes[1];
      p[i].continuity = bytes[2];
      p[i].spare = bytes[3];
    }
  }
  ok = ok && geomSkipBytes(f, (int64_t)h->length - 4 - (int64_t)size * n);
  if (!ok) {
    geomFree(p);
    return 0;
  }
  *points = p;
  *count = n;
  return 1;
}
