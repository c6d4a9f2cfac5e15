// Booleans of 2D shapes by a planar-graph trace (see shapebool.h).
#include "shapebool.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "geomint.h"
#include "mat23.h"

// ---- Segment crossing ----------------------------------------------------------------

// Distance within which a crossing of the segments' lines snaps to an end.
static const float SNAP_DISTANCE = 0.001f;

static float dist2(const float p[2], const float q[2])
{
  float dx = p[0] - q[0], dy = p[1] - q[1];
  return dx * dx + dy * dy;
}

static int near(const float p[2], const float q[2]) { return dist2(p, q) <= SNAP_DISTANCE * SNAP_DISTANCE; }

// 1 when p lies on the segment s0-s1, its ends included.  A segment of zero
// length holds no point.
static int segment2dHasPoint(const float p[2], const float s0[2], const float s1[2])
{
  if (s0[0] == s1[0] && s0[1] == s1[1])
    return 0;
  if ((p[0] == s0[0] && p[1] == s0[1]) || (p[0] == s1[0] && p[1] == s1[1]))
    return 1;
  return point2dOnSegment(p, s0, s1);
}

// Parameter of p along s0-s1 from their distances.
static float alongParam(const float p[2], const float s0[2], const float s1[2])
{
  float len2 = dist2(s1, s0);
  return len2 > 0.0f ? sqrtf(dist2(p, s0) / len2) : 0.0f;
}

static void addPoint(segmentCrossingDef *out, const float p[2], float t, float u)
{
  if (out->count == 0) {
    out->p1[0] = p[0];
    out->p1[1] = p[1];
    out->t1 = t;
    out->u1 = u;
  } else {
    out->p2[0] = p[0];
    out->p2[1] = p[1];
    out->t2 = t;
    out->u2 = u;
  }
  out->count++;
}

int segment2dIntersect(const float a0[2], const float a1[2], const float b0[2], const float b1[2],
                       segmentCrossingDef *out)
{
  memset(out, 0, sizeof *out);
  float da[2] = {a1[0] - a0[0], a1[1] - a0[1]}, db[2] = {b1[0] - b0[0], b1[1] - b0[1]};
  float den = db[1] * da[0] - db[0] * da[1];
  float num = (a0[0] - b0[0]) * db[1] - (a0[1] - b0[1]) * db[0];
  if (den != 0.0f) {
    float t = -num / den;
    float u = ((b0[0] - a0[0]) * da[1] - (b0[1] - a0[1]) * da[0]) / den;
    float p[2] = {a0[0] + t * da[0], a0[1] + t * da[1]};
    int tIn = t >= 0.0f && t <= 1.0f, uIn = u >= 0.0f && u <= 1.0f;
    if (tIn && uIn) {
      addPoint(out, p, t, u);
      return 1;
    }
    int nearB0 = near(p, b0), nearB = nearB0 || near(p, b1);
    int nearA0 = near(p, a0), nearA = nearA0 || near(p, a1);
    if (nearB && tIn)
      addPoint(out, p, t, nearB0 ? 0.0f : 1.0f);
    else if (nearA && uIn)
      addPoint(out, p, nearA0 ? 0.0f : 1.0f, u);
    else if (nearA && nearB)
      addPoint(out, p, nearA0 ? 0.0f : 1.0f, nearB0 ? 0.0f : 1.0f);
    return out->count > 0;
  }
  if (num != 0.0f)
    return 0;
  if (segment2dHasPoint(b0, a0, a1))
    addPoint(out, b0, alongParam(b0, a0, a1), 0.0f);
  if (segment2dHasPoint(b1, a0, a1))
    addPoint(out, b1, alongParam(b1, a0, a1), 1.0f);
  if (segment2dHasPoint(a0, b0, b1))
    addPoint(out, a0, 0.0f, alongParam(a0, b0, b1));
  if (segment2dHasPoint(a1, b0, b1))
    addPoint(out, a1, 1.0f, alongParam(a1, b0, b1));
  return out->count > 0;
}

// ---- Crossing insertion ----------------------------------------------------------------

// One crossing of two flattened curves, as one curve sees it.
struct crossingDef {
  float x, y;
  float param;  // polygon parameter (segment index + fraction), later the
                // curve parameter (span anchor index + fraction)
};

static int boxesMeet(float aMinX, float aMinY, float aMaxX, float aMaxY, float bMinX, float bMinY,
                     float bMaxX, float bMaxY)
{
  return !(aMinX > bMaxX || bMinX > aMaxX || aMinY > bMaxY || bMinY > aMaxY);
}

static int curvesMeet(const curve2dDef *a, const curve2dDef *b)
{
  return boxesMeet(a->minX, a->minY, a->maxX, a->maxY, b->minX, b->minY, b->maxX, b->maxY);
}

float boolSnap2(const shape2dDef *a, const shape2dDef *b)
{
  float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (const shape2dDef *s : {a, b})
    for (int i = 0; s && i < s->count; i++)
      for (int k = 0; k < s->curves[i]->count; k++) {
        const curve2dPointDef &q = s->curves[i]->points[k];
        lo[0] = fminf(lo[0], q.x);
        lo[1] = fminf(lo[1], q.y);
        hi[0] = fmaxf(hi[0], q.x);
        hi[1] = fmaxf(hi[1], q.y);
      }
  float snap = fmaxf(hi[0] - lo[0], hi[1] - lo[1]) * BOOL_SNAP_RELATIVE;
  // Shapes of no size (or no finite size) still get a distance that is no
  // distance at all.
  if (!(snap > BOOL_SNAP_FLOOR) || !isfinite(snap))
    snap = isfinite(snap) ? BOOL_SNAP_FLOOR : sqrtf(BOOL_SNAP2);
  return snap * snap;
}

// Points within a squared distance of each other, found by a grid of cells
// as wide as that distance: a point's neighbours lie in its cell's block of 3
// by 3, so each look-up costs the few points there, not a walk over all.
// The cells are an open-addressed table of chains through one point array:
// a handful of arrays, however many cells (a curve's every anchor goes in).
struct snapGridDef {
  float snap2;
  double cell;
  struct slotDef {
    uint64_t key;
    int head;  // the cell's last point, -1 for a free slot
  };
  std::vector<slotDef> slots;  // a power of two, at most half used
  std::vector<std::pair<float, float>> points;
  std::vector<int> next;       // the point added to the cell before, or -1
  int used = 0;

  explicit snapGridDef(float d2) : snap2(d2), cell(sqrt((double)d2)), slots(16, slotDef{0, -1}) {}

  static int64_t cellOf(double v)
  {
    // Far coordinates share the outermost cells; NaN has a cell of its own.
    if (!(v == v))
      return INT32_MIN;
    return (int64_t)floor(fmax(-1e15, fmin(1e15, v)));
  }
  static uint64_t key(int64_t i, int64_t j) { return ((uint64_t)i << 32) ^ (uint64_t)(uint32_t)j; }

  // The slot of the key: its own, or the free one it would take.
  size_t slotOf(uint64_t k) const
  {
    size_t mask = slots.size() - 1, at = (size_t)((k * 0x9E3779B97F4A7C15ull) >> 17) & mask;
    while (slots[at].head >= 0 && slots[at].key != k)
      at = (at + 1) & mask;
    return at;
  }

  int has(float x, float y) const
  {
    int64_t i = cellOf(x / cell), j = cellOf(y / cell);
    const float p[2] = {x, y};
    for (int64_t di = -1; di <= 1; di++)
      for (int64_t dj = -1; dj <= 1; dj++)
        for (int q = slots[slotOf(key(i + di, j + dj))].head; q >= 0; q = next[q]) {
          const float pq[2] = {points[q].first, points[q].second};
          if (dist2(p, pq) <= snap2)
            return 1;
        }
    return 0;
  }

  void add(float x, float y)
  {
    if (2 * (used + 1) > (int)slots.size()) {
      std::vector<slotDef> old(2 * slots.size(), slotDef{0, -1});
      old.swap(slots);
      for (const slotDef &s : old)
        if (s.head >= 0)
          slots[slotOf(s.key)] = s;
    }
    uint64_t k = key(cellOf(x / cell), cellOf(y / cell));
    slotDef &s = slots[slotOf(k)];
    if (s.head < 0) {
      s.key = k;
      used++;
    }
    points.push_back({x, y});
    next.push_back(s.head);
    s.head = (int)points.size() - 1;
  }
};

static int segmentCount(const curve2dDef *c, const poly2dDef *poly)
{
  return c->closed ? poly->count : poly->count - 1;
}

// The plain twin of the segment pair search (tests switch it on).
static int plainSearch;

void boolSetPlainSearch(int plain) { plainSearch = plain; }
void boolReset() { plainSearch = 0; }

struct segBoxDef {
  float minX, minY, maxX, maxY;
  int index;
};

static segBoxDef segBox(const poly2dDef *p, int i)
{
  const poly2dPointDef &u = p->points[i], &v = p->points[(i + 1) % p->count];
  return {fminf(u.x, v.x), fminf(u.y, v.y), fmaxf(u.x, v.x), fmaxf(u.y, v.y), i};
}

static int allFinite(const poly2dDef *p)
{
  for (int i = 0; i < p->count; i++)
    if (!isfinite(p->points[i].x) || !isfinite(p->points[i].y))
      return 0;
  return 1;
}

// Every pair (i, j) of segments of a and b whose boxes overlap or touch, in
// the order of a loop over i and then j.  Flattened segments are short: b's
// boxes sorted by their left side, only those starting within the widest
// box's width before a segment's left side can reach it.
static void meetingPairs(const poly2dDef *pa, int na, const poly2dDef *pb, int nb,
                         std::vector<std::pair<int, int>> &pairs)
{
  if (plainSearch || !allFinite(pa) || !allFinite(pb)) {
    for (int i = 0; i < na; i++) {
      segBoxDef x = segBox(pa, i);
      for (int j = 0; j < nb; j++) {
        segBoxDef y = segBox(pb, j);
        if (boxesMeet(x.minX, x.minY, x.maxX, x.maxY, y.minX, y.minY, y.maxX, y.maxY))
          pairs.push_back({i, j});
      }
    }
    return;
  }
  std::vector<segBoxDef> boxes;
  float widest = 0.0f;
  for (int j = 0; j < nb; j++) {
    boxes.push_back(segBox(pb, j));
    widest = fmaxf(widest, boxes.back().maxX - boxes.back().minX);
  }
  std::sort(boxes.begin(), boxes.end(), [](const segBoxDef &p, const segBoxDef &q) { return p.minX < q.minX; });
  for (int i = 0; i < na; i++) {
    segBoxDef x = segBox(pa, i);
    float from = x.minX - widest;
    auto k = std::lower_bound(boxes.begin(), boxes.end(), from,
                              [](const segBoxDef &p, float v) { return p.minX < v; });
    for (; k != boxes.end() && k->minX <= x.maxX; ++k)
      if (boxesMeet(x.minX, x.minY, x.maxX, x.maxY, k->minX, k->minY, k->maxX, k->maxY))
        pairs.push_back({i, k->index});
  }
  std::sort(pairs.begin(), pairs.end());
}

// One span of a curve as the flattening walks it: its first anchor and its
// handles (0, 1 or 2, as curve2dToPoly2d reads them).
struct spanDef {
  int anchor, handles;
};

static int spanHandles(const curve2dDef *c, int i)
{
  int n = c->count;
  if (c->points[(i + 1) % n].onCurve)
    return 0;
  return c->points[(i + 2) % n].onCurve ? 1 : 2;
}

// The spans in flattening order, and for every flattened point the span it
// starts a segment of.
static void curveSpans(const curve2dDef *c, std::vector<spanDef> &spans, std::vector<int> &segmentSpan)
{
  for (int i = 0; i < c->count; i++) {
    if (!c->points[i].onCurve)
      continue;
    int h = spanHandles(c, i);
    spans.push_back({i, h});
    segmentSpan.insert(segmentSpan.end(), h ? BOOL_STEPS : 1, (int)spans.size() - 1);
    i += h;
  }
}

// 1 when the span of a from point i and the span of b from point j run
// through the same stored points (b's backward when `backward` is set), each
// within the squared distance; both have `handles` handles.
static int sameRun(const curve2dDef *a, int i, const curve2dDef *b, int j, int handles, int backward, float snap2)
{
  int last = handles + 1;
  for (int k = 0; k <= last; k++) {
    const curve2dPointDef &p = a->points[(i + k) % a->count];
    const curve2dPointDef &q = b->points[(j + (backward ? last - k : k)) % b->count];
    const float pp[2] = {p.x, p.y}, pq[2] = {q.x, q.y};
    if (!(dist2(pp, pq) <= snap2))
      return 0;
  }
  return 1;
}

// For every span of a, the span of b that coincides with it (one run of
// outline both curves share), or -1.  Spans are found by their start anchors
// sorted along x, so the search costs n log n plus the candidates at a place.
static void coincidentSpans(const curve2dDef *a, const std::vector<spanDef> &sa, const curve2dDef *b,
                            const std::vector<spanDef> &sb, float snap2, std::vector<int> &twin)
{
  twin.assign(sa.size(), -1);
  std::vector<std::pair<float, int>> starts;
  for (size_t j = 0; j < sb.size(); j++)
    starts.push_back({b->points[sb[j].anchor].x, (int)j});
  std::sort(starts.begin(), starts.end());
  float reach = sqrtf(snap2);
  for (size_t i = 0; i < sa.size(); i++) {
    const spanDef &s = sa[i];
    // Forward the twin starts where this span starts; backward, where it ends.
    for (int backward = 0; backward < 2 && twin[i] < 0; backward++) {
      float x = a->points[(s.anchor + (backward ? s.handles + 1 : 0)) % a->count].x;
      auto k = std::lower_bound(starts.begin(), starts.end(), std::make_pair(x - reach, INT32_MIN));
      for (; k != starts.end() && k->first <= x + reach; ++k) {
        const spanDef &t = sb[k->second];
        if (t.handles == s.handles && sameRun(a, s.anchor, b, t.anchor, s.handles, backward, snap2)) {
          twin[i] = k->second;
          break;
        }
      }
    }
  }
}

// 1 when flattened point k of a curve starts a span: an anchor, not a point
// the flattening put inside a spline span.
static int startsSpan(const std::vector<int> &segmentSpan, int k)
{
  return k == 0 || segmentSpan[k] != segmentSpan[k - 1];
}

// Whether a point found on collinear segments a0-a1 (a's segment i) and
// b0-b1 (b's segment j), always one of their ends, is a place where the
// outlines part.  Where flattened spline spans lie along each other their
// inner points follow the flattening's steps, not the outlines: the steps
// of one inserted into the other would give it new steps to meet again,
// without end.  Anchors are real places.
static int partingPoint(const float p[2], const float *a0, const float *a1, const float *b0, const float *b1, int i,
                        int j, const std::vector<int> &segSpanA, const std::vector<int> &segSpanB)
{
  int na = (int)segSpanA.size(), nb = (int)segSpanB.size();
  auto is = [p](const float *q) { return p[0] == q[0] && p[1] == q[1]; };
  return (is(a0) && startsSpan(segSpanA, i)) || (is(a1) && startsSpan(segSpanA, (i + 1) % na)) ||
         (is(b0) && startsSpan(segSpanB, j)) || (is(b1) && startsSpan(segSpanB, (j + 1) % nb));
}

// Every crossing of the two flattenings, into the lists of a and b; segments
// of spans the curves share meet all along and cross nowhere.
static void findCrossings(const curve2dDef *a, const poly2dDef *pa, const curve2dDef *b, const poly2dDef *pb,
                          float snap2, std::vector<crossingDef> &listA, std::vector<crossingDef> &listB)
{
  std::vector<spanDef> spansA, spansB;
  std::vector<int> segSpanA, segSpanB, twin;
  curveSpans(a, spansA, segSpanA);
  curveSpans(b, spansB, segSpanB);
  if ((int)segSpanA.size() != pa->count || (int)segSpanB.size() != pb->count)
    return;
  coincidentSpans(a, spansA, b, spansB, snap2, twin);
  std::vector<std::pair<int, int>> pairs;
  meetingPairs(pa, segmentCount(a, pa), pb, segmentCount(b, pb), pairs);
  for (const auto &ij : pairs) {
    int i = ij.first, j = ij.second;
    if (twin[segSpanA[i]] == segSpanB[j])
      continue;
    const float *a0 = &pa->points[i].x, *a1 = &pa->points[(i + 1) % pa->count].x;
    const float *b0 = &pb->points[j].x, *b1 = &pb->points[(j + 1) % pb->count].x;
    segmentCrossingDef s;
    if (!segment2dIntersect(a0, a1, b0, b1, &s))
      continue;
    // The same test as segment2dIntersect's for segments on one line.
    int collinear = (b1[1] - b0[1]) * (a1[0] - a0[0]) - (b1[0] - b0[0]) * (a1[1] - a0[1]) == 0.0f;
    if (!collinear || partingPoint(s.p1, a0, a1, b0, b1, i, j, segSpanA, segSpanB)) {
      listA.push_back({s.p1[0], s.p1[1], (float)i + s.t1});
      listB.push_back({s.p1[0], s.p1[1], (float)j + s.u1});
    }
    if (s.count == 2 && (!collinear || partingPoint(s.p2, a0, a1, b0, b1, i, j, segSpanA, segSpanB))) {
      listA.push_back({s.p2[0], s.p2[1], (float)i + s.t2});
      listB.push_back({s.p2[0], s.p2[1], (float)j + s.u2});
    }
  }
}

// Inserts the listed crossings into c in one go, from the largest parameter
// down.  A crossing within the squared distance of an anchor adds nothing;
// the first crossing of each span is taken unless an anchor is there, every
// further one of a span also unless a crossing taken is there (a crossing at
// a flattened point is found by both segments there).  The crossings of one
// span split it from its end toward its start: the part before a split is
// the span the next one divides, at its parameter scaled to that part.
static void insertListed(curve2dDef *c, std::vector<crossingDef> &list, float snap2)
{
  if (list.empty())
    return;
  snapGridDef taken(snap2);
  for (int i = 0; i < c->count; i++)
    if (c->points[i].onCurve)
      taken.add(c->points[i].x, c->points[i].y);
  std::stable_sort(list.begin(), list.end(),
                   [](const crossingDef &p, const crossingDef &q) { return p.param > q.param; });
  std::vector<crossingDef> kept, later;
  for (const crossingDef &x : list) {
    if (taken.has(x.x, x.y))
      continue;
    crossingDef k = {x.x, x.y, curve2dParamFromPoly(c, BOOL_STEPS, x.param)};
    (kept.empty() || (int)kept.back().param != (int)k.param ? kept : later).push_back(k);
  }
  for (const crossingDef &k : kept)
    taken.add(k.x, k.y);
  for (const crossingDef &k : later)
    if (!taken.has(k.x, k.y)) {
      taken.add(k.x, k.y);
      kept.push_back(k);
    }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const crossingDef &p, const crossingDef &q) { return p.param > q.param; });
  // The curve parameters keep the polygon parameters' order; inserting from
  // the end leaves every lower span where it was.
  int lastSpan = -1;
  float splitAt = 1.0f;
  for (const crossingDef &x : kept) {
    int span = (int)x.param;
    float t = x.param - (float)span;
    if (span != lastSpan)
      splitAt = 1.0f;
    lastSpan = span;
    if (!(t > 0.0f && t < splitAt))
      continue;
    // An index of 0 means the span could not be split (a cubic whose last
    // point is a handle): point 0 is no new point and must not move.
    int at = curve2dInsertPoint(c, span, t / splitAt);
    if (at > 0) {
      c->points[at].x = x.x;
      c->points[at].y = x.y;
      splitAt = t;
    }
  }
}

// Inserts every crossing of a and b into both, crossings and anchors within
// snap2 of each other being one place.  One pass over the flattenings of the
// curves as given: inserting points does not move the outlines, so the
// crossings found there are all there are, and nothing is chased twice.
static void insertCrossings(curve2dDef *a, curve2dDef *b, float snap2)
{
  if (!a || !b || a == b || a->count <= 0 || b->count <= 0)
    return;
  poly2dDef *pa = curve2dToPoly2d(a, BOOL_STEPS), *pb = curve2dToPoly2d(b, BOOL_STEPS);
  std::vector<crossingDef> listA, listB;
  if (pa && pb)
    findCrossings(a, pa, b, pb, snap2, listA, listB);
  poly2dFree(pa);
  poly2dFree(pb);
  insertListed(a, listA, snap2);
  insertListed(b, listB, snap2);
  curve2dUpdateBounds(a);
  curve2dUpdateBounds(b);
}

static void insertShapeCrossings(shape2dDef *a, shape2dDef *b, float snap2)
{
  if (!a || !b || a == b)
    return;
  for (int i = 0; i < a->count; i++)
    for (int j = 0; j < b->count; j++)
      if (curvesMeet(a->curves[i], b->curves[j]))
        insertCrossings(a->curves[i], b->curves[j], snap2);
}

void curve2dInsertIntersections(curve2dDef *a, curve2dDef *b) { insertCrossings(a, b, BOOL_SNAP2); }

void shape2dInsertIntersections(shape2dDef *a, shape2dDef *b) { insertShapeCrossings(a, b, BOOL_SNAP2); }

// ---- Inside tests ------------------------------------------------------------------------

static int polysContain(poly2dDef *const *polys, int count, const float point[2])
{
  int inside = 0;
  for (int i = 0; i < count; i++)
    inside ^= poly2dContainsPoint(point, polys[i]);
  return inside;
}

int shape2dContainsPoint(const shape2dDef *shape, const float point[2])
{
  if (!shape)
    return 0;
  int inside = 0;
  for (int i = 0; i < shape->count; i++) {
    poly2dDef *poly = curve2dToPoly2d(shape->curves[i], BOOL_STEPS);
    inside ^= poly2dContainsPoint(point, poly);
    poly2dFree(poly);
  }
  return inside;
}

// ---- Graph records ---------------------------------------------------------------------

static boolCurveDef *boolCurveNew(shape2dDef *shape, int tag, int index)
{
  boolCurveDef *bc = (boolCurveDef *)memCalloc(1, sizeof(boolCurveDef));
  if (!bc)
    return NULL;
  curve2dDef *c = shape->curves[index];
  bc->shape = shape;
  bc->tag = tag;
  bc->curve = c;
  bc->index = index;
  bc->curveClass = BOOL_CURVE_UNDECIDED;
  if (c->count <= 0)
    return bc;
  // The records in one block, which the first pointer holds: a curve has
  // hundreds of points, and a block each cost as much as the work on them.
  bc->vertices = (boolVertexDef **)memCalloc(c->count, sizeof(boolVertexDef *));
  boolVertexDef *records = bc->vertices ? (boolVertexDef *)memCalloc(c->count, sizeof(boolVertexDef)) : NULL;
  if (!records)
    return bc;
  for (int i = 0; i < c->count; i++) {
    boolVertexDef *v = &records[i];
    v->shape = shape;
    v->tag = tag;
    v->curve = c;
    v->curveIndex = index;
    v->point = &c->points[i];
    v->index = i;
    v->node = -1;
    bc->vertices[bc->count++] = v;
  }
  return bc;
}

static void boolCurveFree(boolCurveDef *bc)
{
  if (!bc)
    return;
  if (bc->count > 0)
    memFree(bc->vertices[0]);
  geomFree(bc->vertices);
  memFree(bc);
}

static void boolOperandFree(boolOperandDef *op)
{
  if (!op)
    return;
  for (int i = 0; i < op->count; i++) {
    boolCurveFree(op->curves[i]);
    if (op->flat)
      poly2dFree(op->flat[i]);
  }
  geomFree(op->curves);
  geomFree(op->flat);
  memFree(op);
}

// The operand's records; NULL when memory runs out (nothing left behind).
static boolOperandDef *boolOperandNew(shape2dDef *shape, int tag)
{
  boolOperandDef *op = (boolOperandDef *)memCalloc(1, sizeof(boolOperandDef));
  if (!op)
    return NULL;
  op->shape = shape;
  op->tag = tag;
  int n = shape->count;
  if (n > 0) {
    op->curves = (boolCurveDef **)memCalloc(n, sizeof(boolCurveDef *));
    op->flat = (poly2dDef **)memCalloc(n, sizeof(poly2dDef *));
    if (!op->curves || !op->flat) {
      boolOperandFree(op);
      return NULL;
    }
  }
  for (int i = 0; i < n; i++) {
    boolCurveDef *bc = boolCurveNew(shape, tag, i);
    if (bc)
      op->curves[op->count++] = bc;
    if (!bc || bc->count != shape->curves[i]->count) {
      boolOperandFree(op);
      return NULL;
    }
    op->flat[i] = curve2dToPoly2d(shape->curves[i], BOOL_STEPS);
  }
  return op;
}

boolGraphDef *boolGraphNew(shape2dDef *a, shape2dDef *b, int op)
{
  if (!a || !b)
    return NULL;
  boolGraphDef *g = (boolGraphDef *)memCalloc(1, sizeof(boolGraphDef));
  if (!g)
    return NULL;
  g->op = op;
  g->snap2 = boolSnap2(a, b);
  g->operand1 = boolOperandNew(a, 1);
  g->operand2 = boolOperandNew(b, 2);
  g->result = shape2dNew();
  int64_t edges = (int64_t)shape2dPointCount(a) + shape2dPointCount(b);
  g->traceLimit = (int)edges + 1;
  g->trace = (boolVertexDef **)memCalloc(g->traceLimit, sizeof(boolVertexDef *));
  if (!g->operand1 || !g->operand2 || !g->result || !g->trace) {
    boolGraphFree(g);
    return NULL;
  }
  return g;
}

void boolGraphFree(boolGraphDef *g)
{
  if (!g)
    return;
  boolOperandFree(g->operand1);
  boolOperandFree(g->operand2);
  for (int i = 0; i < g->ringCount; i++)
    geomFree(g->rings[i]);
  geomFree(g->rings);
  shape2dFree(g->result);
  geomFree(g->resultWay);
  geomFree(g->trace);
  memFree(g);
}

static boolOperandDef *operandOf(const boolGraphDef *g, int tag)
{
  return g->operand1->tag == tag ? g->operand1 : g->operand2;
}

static boolCurveDef *curveOf(const boolGraphDef *g, const boolVertexDef *v)
{
  return operandOf(g, v->tag)->curves[v->curveIndex];
}

static boolVertexDef *stepVertex(const boolGraphDef *g, const boolVertexDef *v, int delta)
{
  const boolCurveDef *bc = curveOf(g, v);
  return bc->vertices[((v->index + delta) % bc->count + bc->count) % bc->count];
}

// ---- Crossing nodes --------------------------------------------------------------------

void boolNodeListFree(boolNodeListDef *list)
{
  if (!list)
    return;
  for (int i = 0; i < list->nextId; i++)
    if (list->nodes[i]) {
      geomFree(list->nodes[i]->entries);
      memFree(list->nodes[i]);
    }
  geomFree(list->nodes);
  memFree(list);
}

// Copies count elements of size bytes into a new block of count + extra
// (the rest zero) and frees the old one; 0 with nothing changed when memory
// runs out.
static int growArray(void **array, int count, int extra, size_t size)
{
  void *grown = memCalloc((int64_t)count + extra, (int64_t)size);
  if (!grown)
    return 0;
  if (count > 0)
    memcpy(grown, *array, (size_t)count * size);
  geomFree(*array);
  *array = grown;
  return 1;
}

static int nodeAdd(boolNodeDef *node, const boolVertexDef *v, int id)
{
  if (!growArray((void **)&node->entries, node->count, 1, sizeof(boolNodeEntryDef)))
    return 0;
  node->entries[node->count++] = {v->tag, v->curveIndex, v->index, id};
  return 1;
}

static boolVertexDef *entryVertex(const boolGraphDef *g, const boolNodeEntryDef *e)
{
  return operandOf(g, e->tag)->curves[e->curveIndex]->vertices[e->pointIndex];
}

// A new node of u and v; 0 when memory runs out.
static int boolNodeNew(boolNodeListDef *list, boolVertexDef *u, boolVertexDef *v)
{
  if (list->nextId == list->count) {
    int extra = list->count ? list->count : 16;
    if (!growArray((void **)&list->nodes, list->count, extra, sizeof(boolNodeDef *)))
      return 0;
    list->count += extra;
  }
  boolNodeDef *node = (boolNodeDef *)memCalloc(1, sizeof(boolNodeDef));
  if (!node)
    return 0;
  int id = list->nextId;
  if (!nodeAdd(node, u, id) || !nodeAdd(node, v, id)) {
    geomFree(node->entries);
    memFree(node);
    return 0;
  }
  list->nodes[list->nextId++] = node;
  u->node = v->node = id;
  return 1;
}

// Moves the entries of v's node into u's node; v's node leaves the list.
static int boolNodeMerge(const boolGraphDef *g, boolNodeListDef *list, int into, int from)
{
  boolNodeDef *dst = list->nodes[into], *src = list->nodes[from];
  for (int i = 0; i < src->count; i++) {
    boolVertexDef *w = entryVertex(g, &src->entries[i]);
    if (!nodeAdd(dst, w, into))
      return 0;
    w->node = into;
  }
  geomFree(src->entries);
  memFree(src);
  list->nodes[from] = NULL;
  return 1;
}

// One coincident pair.  Each vertex stays in one node, and a pair joins the
// node either already has (the three-curve and same-operand cases).
static int joinPair(const boolGraphDef *g, boolNodeListDef *list, boolVertexDef *u, boolVertexDef *v)
{
  if (u->node < 0 && v->node < 0)
    return boolNodeNew(list, u, v);
  if (u->node == v->node)
    return 1;
  if (v->node < 0) {
    v->node = u->node;
    return nodeAdd(list->nodes[u->node], v, u->node);
  }
  if (u->node < 0) {
    u->node = v->node;
    return nodeAdd(list->nodes[v->node], u, v->node);
  }
  return boolNodeMerge(g, list, u->node, v->node);
}

// A curve's anchors by x, for the coincidence search.  Only finite ones: a
// point with a coordinate that is not finite is within the snap distance of
// none (boolSnap2 is finite whenever such a point exists).
typedef std::vector<std::pair<float, int>> anchorOrderDef;

static void anchorOrder(const boolCurveDef *bc, anchorOrderDef &order)
{
  for (int j = 0; j < bc->count; j++) {
    const curve2dPointDef *q = bc->vertices[j]->point;
    if (q->onCurve && isfinite(q->x) && isfinite(q->y))
      order.push_back({q->x, j});
  }
  std::sort(order.begin(), order.end());
}

// Joins every anchor of p with every coincident anchor of q (q's anchors
// after the first's on the same curve), in the order of a loop over p's
// anchors and then q's, so that nodes and their entries come out the same
// as trying every pair.  q's anchors are found among those within the snap
// distance along x (qOrder): n log n, not n times m.
static int pairCurves(const boolGraphDef *g, boolNodeListDef *list, const boolCurveDef *p, const boolCurveDef *q,
                      const anchorOrderDef &qOrder)
{
  if (!curvesMeet(p->curve, q->curve))
    return 1;
  // A hair wider than the distance: the squared float difference that
  // passes the test may belong to a difference a rounding step above it.
  double reach = sqrt((double)g->snap2) * 1.001;
  std::vector<int> near;
  for (int i = 0; i < p->count; i++) {
    boolVertexDef *u = p->vertices[i];
    if (!u->point->onCurve)
      continue;
    const float pu[2] = {u->point->x, u->point->y};
    near.clear();
    if (plainSearch) {
      for (int j = p == q ? i + 1 : 0; j < q->count; j++) {
        const curve2dPointDef *v = q->vertices[j]->point;
        const float pv[2] = {v->x, v->y};
        if (v->onCurve && dist2(pu, pv) <= g->snap2)
          near.push_back(j);
      }
    } else if (isfinite(pu[0]) && isfinite(pu[1])) {
      double from = pu[0] - reach, to = pu[0] + reach;
      auto k = std::lower_bound(qOrder.begin(), qOrder.end(), from,
                                [](const std::pair<float, int> &e, double x) { return e.first < x; });
      for (; k != qOrder.end() && k->first <= to; ++k) {
        const curve2dPointDef *v = q->vertices[k->second]->point;
        const float pv[2] = {v->x, v->y};
        if ((p != q || k->second > i) && dist2(pu, pv) <= g->snap2)
          near.push_back(k->second);
      }
      std::sort(near.begin(), near.end());
    }
    for (int j : near)
      if (!joinPair(g, list, u, q->vertices[j]))
        return 0;
  }
  return 1;
}

boolNodeListDef *boolFindNodes(boolGraphDef *g)
{
  boolNodeListDef *list = (boolNodeListDef *)memCalloc(1, sizeof(boolNodeListDef));
  if (!list)
    return NULL;
  std::vector<anchorOrderDef> orders1(g->operand1->count), orders2(g->operand2->count);
  for (int c = 0; !plainSearch && c < g->operand1->count; c++)
    anchorOrder(g->operand1->curves[c], orders1[c]);
  for (int c = 0; !plainSearch && c < g->operand2->count; c++)
    anchorOrder(g->operand2->curves[c], orders2[c]);
  const boolOperandDef *passes[3][2] = {
      {g->operand1, g->operand1}, {g->operand2, g->operand2}, {g->operand1, g->operand2}};
  for (auto &pass : passes) {
    const boolOperandDef *p = pass[0], *q = pass[1];
    const std::vector<anchorOrderDef> &qOrders = q == g->operand1 ? orders1 : orders2;
    for (int i = 0; i < p->count; i++)
      for (int j = p == q ? i : 0; j < q->count; j++)
        if (!pairCurves(g, list, p->curves[i], q->curves[j], qOrders[j])) {
          boolNodeListFree(list);
          return NULL;
        }
  }
  return list;
}

// ---- Rings -------------------------------------------------------------------------------

// Angle of (this point - neighbour) for the neighbour on one side; neighbours
// at the very same place are stepped over (a zero-length edge has no
// direction).  0 when every point of the curve lies there.
static int entryAngle(const boolGraphDef *g, const boolVertexDef *v, int delta, float *angle)
{
  const boolCurveDef *bc = curveOf(g, v);
  const float here[2] = {v->point->x, v->point->y};
  const boolVertexDef *w = v;
  for (int k = 1; k < bc->count; k++) {
    w = stepVertex(g, w, delta);
    float d[2] = {here[0] - w->point->x, here[1] - w->point->y};
    if (d[0] != 0.0f || d[1] != 0.0f) {
      const float axis[2] = {1.0f, 0.0f};
      *angle = vec2dAngle(axis, d);
      return 1;
    }
  }
  return 0;
}

static void fillEntry(boolRingEntryDef *e, boolVertexDef *v, int side, float angle)
{
  e->shape = v->shape;
  e->tag = v->tag;
  e->curve = v->curve;
  e->curveIndex = v->curveIndex;
  e->pointIndex = v->index;
  e->side = side;
  e->angle = angle;
  e->vertex = v;
}

// The ring of one node joining both operands, or NULL for none.
static boolRingEntryDef *buildRing(const boolGraphDef *g, const boolNodeDef *node, int *size, int *ok)
{
  *size = 0;
  int tags = 0;
  for (int i = 0; i < node->count; i++)
    tags |= node->entries[i].tag;
  if (tags != 3)
    return NULL;
  boolRingEntryDef *ring = (boolRingEntryDef *)memCalloc(2 * (int64_t)node->count, sizeof(boolRingEntryDef));
  if (!ring) {
    *ok = 0;
    return NULL;
  }
  int n = 0;
  for (int i = 0; i < node->count; i++) {
    boolVertexDef *v = entryVertex(g, &node->entries[i]);
    float before, after;
    if (!entryAngle(g, v, -1, &before) || !entryAngle(g, v, 1, &after))
      continue;
    fillEntry(&ring[n++], v, 1, before);
    fillEntry(&ring[n++], v, 0, after);
  }
  if (n == 0) {
    memFree(ring);
    return NULL;
  }
  // Selection sort over the contents; the links stay with the slots.
  for (int i = 0; i < n; i++) {
    int m = i;
    for (int j = i + 1; j < n; j++)
      if (ring[j].angle < ring[m].angle)
        m = j;
    std::swap(ring[i], ring[m]);
  }
  for (int i = 0; i < n; i++) {
    ring[i].prev = &ring[(i + n - 1) % n];
    ring[i].next = &ring[(i + 1) % n];
    if (ring[i].side == 1)
      ring[i].vertex->prevEntry = &ring[i];
    else
      ring[i].vertex->nextEntry = &ring[i];
  }
  *size = n;
  return ring;
}

int boolBuildRings(boolGraphDef *g, const boolNodeListDef *nodes)
{
  if (!nodes || nodes->nextId == 0)
    return 1;
  g->rings = (boolRingEntryDef **)memCalloc(nodes->nextId, sizeof(boolRingEntryDef *));
  if (!g->rings)
    return 0;
  g->ringCount = nodes->nextId;
  int ok = 1;
  for (int i = 0; i < nodes->nextId && ok; i++) {
    if (!nodes->nodes[i])
      continue;
    int size;
    g->rings[i] = buildRing(g, nodes->nodes[i], &size, &ok);
    if (size > g->largestRing)
      g->largestRing = size;
  }
  return ok;
}

// ---- Classification -------------------------------------------------------------------

static int insideOf(const boolOperandDef *other, float x, float y)
{
  const float p[2] = {x, y};
  return polysContain(other->flat, other->count, p);
}

// The anchor that ends the span beginning at anchor v, walking forward
// (delta 1) or backward (-1), and the handles passed on the way.
static boolVertexDef *spanEnd(const boolGraphDef *g, const boolVertexDef *v, int delta, int *handles)
{
  const boolCurveDef *bc = curveOf(g, v);
  boolVertexDef *w = (boolVertexDef *)v;
  int k = 0;
  for (; k < bc->count; k++) {
    w = stepVertex(g, w, delta);
    if (w->point->onCurve)
      break;
  }
  *handles = k;
  return w;
}

// Gives the edges of the span from anchor v (its own and its handles') a class.
static void markSpan(const boolGraphDef *g, boolVertexDef *v, int handles, uint8_t edgeClass)
{
  for (int k = 0; k <= handles; k++, v = stepVertex(g, v, 1))
    v->edgeClass = edgeClass;
}

// The other operand's span that joins the same two nodes as the span from
// v to `end` over the same points (its first anchor), and whether it runs
// the other way.  Straight edges need only join the same nodes.
static boolVertexDef *sharedPartner(const boolGraphDef *g, const boolVertexDef *v, const boolVertexDef *end,
                                    int handles, int *opposed)
{
  boolRingEntryDef *first = v->nextEntry, *e = first;
  do {
    if (e->tag != v->tag) {
      int backward = e->side == 1, h;
      boolVertexDef *w = e->vertex, *m = spanEnd(g, w, backward ? -1 : 1, &h);
      boolVertexDef *start = backward ? m : w;
      if (m->node == end->node && m->prevEntry && h == handles &&
          (handles == 0 || sameRun(v->curve, v->index, start->curve, start->index, handles, backward, g->snap2))) {
        *opposed = backward;
        return start;
      }
    }
    e = e->next;
  } while (e != first);
  return NULL;
}

void boolMarkSharedEdges(boolGraphDef *g)
{
  const boolOperandDef *op = g->operand1;
  for (int c = 0; c < op->count; c++) {
    const boolCurveDef *bc = op->curves[c];
    for (int j = 0; j < bc->count; j++) {
      boolVertexDef *v = bc->vertices[j];
      if (!v->nextEntry)
        continue;
      int handles, opposed;
      boolVertexDef *end = spanEnd(g, v, 1, &handles);
      if (!end->prevEntry || end->node == v->node)
        continue;
      if (boolVertexDef *w = sharedPartner(g, v, end, handles, &opposed)) {
        uint8_t shared = opposed ? BOOL_EDGE_OPPOSED : BOOL_EDGE_SHARED;
        markSpan(g, v, handles, shared);
        markSpan(g, w, handles, shared);
      }
    }
  }
}

// Inside (1) or outside (0) the other operand, judged at the middle of the
// span from anchor v on the outline itself: a chord to a handle may leave
// the region its curve stays in, and where outlines touch it does.
static uint8_t spanClass(const boolGraphDef *g, const boolVertexDef *v, int handles, const boolOperandDef *other)
{
  const boolCurveDef *bc = curveOf(g, v);
  const curve2dPointDef *q[4];
  for (int k = 0; k <= handles + 1 && k < 4; k++)
    q[k] = bc->vertices[(v->index + k) % bc->count]->point;
  float x, y;
  if (handles == 1) {
    x = (q[0]->x + 2.0f * q[1]->x + q[2]->x) * 0.25f;
    y = (q[0]->y + 2.0f * q[1]->y + q[2]->y) * 0.25f;
  } else if (handles == 2) {
    x = (q[0]->x + 3.0f * (q[1]->x + q[2]->x) + q[3]->x) * 0.125f;
    y = (q[0]->y + 3.0f * (q[1]->y + q[2]->y) + q[3]->y) * 0.125f;
  } else {
    x = (q[0]->x + q[1]->x) * 0.5f;
    y = (q[0]->y + q[1]->y) * 0.5f;
  }
  return (uint8_t)insideOf(other, x, y);
}

static int firstAnchor(const boolCurveDef *bc)
{
  for (int j = 0; j < bc->count; j++)
    if (bc->vertices[j]->point->onCurve)
      return j;
  return -1;
}

// Classes of the spans of a curve that reaches a ring.  A span's class
// changes only where the outlines meet, so a span with no end on a ring
// keeps the one before it; shared spans have theirs.
static void classifySpans(const boolGraphDef *g, const boolCurveDef *bc, const boolOperandDef *other)
{
  int first = firstAnchor(bc);
  if (first < 0)
    return;
  uint8_t last = 0;
  boolVertexDef *v = bc->vertices[first];
  for (int walked = 0, tested = 0; walked < bc->count;) {
    int handles;
    boolVertexDef *end = spanEnd(g, v, 1, &handles);
    if (v->edgeClass < BOOL_EDGE_SHARED) {
      last = !tested || v->prevEntry || end->prevEntry ? spanClass(g, v, handles, other) : last;
      tested = 1;
      markSpan(g, v, handles, last);
    }
    walked += handles + 1;
    if (end->index == first)
      break;
    v = end;
  }
}

// Outlines that meet at a node without either changing sides there (both
// spans of every curve through it alike, none shared) only touch: the node
// loses its ring, and the trace passes it along each curve as if apart.
static void dropTouchRings(boolGraphDef *g)
{
  for (int r = 0; r < g->ringCount; r++) {
    boolRingEntryDef *ring = g->rings[r], *e = ring;
    if (!ring)
      continue;
    int touch = 1;
    do {
      uint8_t before = stepVertex(g, e->vertex, -1)->edgeClass, after = e->vertex->edgeClass;
      touch &= before == after && after < BOOL_EDGE_SHARED;
      e = e->next;
    } while (e != ring && touch);
    if (!touch)
      continue;
    do {
      e->vertex->prevEntry = e->vertex->nextEntry = NULL;
      e = e->next;
    } while (e != ring);
  }
}

static int reachesRing(const boolCurveDef *bc)
{
  for (int j = 0; j < bc->count; j++)
    if (bc->vertices[j]->prevEntry)
      return 1;
  return 0;
}

// A curve off every ring lies wholly on one side: its point 0 tells which,
// unless that point is a place where the outlines meet; then the middle of
// its first span does.
static void classifyCurves(const boolGraphDef *g, boolOperandDef *op, const boolOperandDef *other)
{
  for (int c = 0; c < op->count; c++) {
    boolCurveDef *bc = op->curves[c];
    if (reachesRing(bc)) {
      bc->curveClass = BOOL_CURVE_CROSSED;
      continue;
    }
    int first = firstAnchor(bc);
    const boolVertexDef *v0 = bc->count > 0 ? bc->vertices[0] : NULL;
    int inside = 0;
    if (v0 && (v0->node < 0 || first < 0)) {
      inside = insideOf(other, v0->point->x, v0->point->y);
    } else if (v0) {
      int handles;
      spanEnd(g, bc->vertices[first], 1, &handles);
      inside = spanClass(g, bc->vertices[first], handles, other);
    }
    bc->curveClass = inside ? BOOL_CURVE_INSIDE : BOOL_CURVE_OUTSIDE;
  }
}

void boolClassify(boolGraphDef *g)
{
  for (boolOperandDef *op : {g->operand1, g->operand2}) {
    const boolOperandDef *other = op == g->operand1 ? g->operand2 : g->operand1;
    for (int c = 0; c < op->count; c++)
      if (reachesRing(op->curves[c]))
        classifySpans(g, op->curves[c], other);
  }
  dropTouchRings(g);
  classifyCurves(g, g->operand1, g->operand2);
  classifyCurves(g, g->operand2, g->operand1);
}

boolGraphDef *boolGraphBuild(shape2dDef *a, shape2dDef *b, int op)
{
  boolGraphDef *g = boolGraphNew(a, b, op);
  if (!g)
    return NULL;
  boolNodeListDef *nodes = boolFindNodes(g);
  int ok = nodes && boolBuildRings(g, nodes);
  boolNodeListFree(nodes);
  if (!ok) {
    boolGraphFree(g);
    return NULL;
  }
  boolMarkSharedEdges(g);
  boolClassify(g);
  return g;
}

// ---- Tracing ---------------------------------------------------------------------------

int boolEdgeSelect(const boolGraphDef *g, const boolVertexDef *v, int *direction)
{
  int inside = v->edgeClass == BOOL_EDGE_INSIDE;
  *direction = 0;
  if (v->edgeClass == BOOL_EDGE_SHARED)
    return v->tag == 1 && (g->op == BOOL_UNION || g->op == BOOL_INTERSECTION);
  if (v->edgeClass == BOOL_EDGE_OPPOSED)
    return v->tag == 1 && g->op == BOOL_DIFFERENCE;
  switch (g->op) {
  case BOOL_UNION:
    return !inside;
  case BOOL_INTERSECTION:
    return inside;
  case BOOL_DIFFERENCE:
    if (v->tag == 1)
      return !inside;
    *direction = 1;
    return inside;
  case BOOL_PIECES:
    *direction = inside;
    return 1;
  }
  return 0;
}

static int keepsWhole(int op, int tag, int curveClass)
{
  switch (op) {
  case BOOL_UNION:
    return curveClass == BOOL_CURVE_OUTSIDE;
  case BOOL_INTERSECTION:
    return curveClass == BOOL_CURVE_INSIDE;
  case BOOL_DIFFERENCE:
    return curveClass == (tag == 1 ? BOOL_CURVE_OUTSIDE : BOOL_CURVE_INSIDE);
  case BOOL_PIECES:
    return 1;
  }
  return 0;
}

// Adds a curve to the result by the nesting rule, remembering which way
// its region needs it to run (see resultWay).
static void addResult(boolGraphDef *g, curve2dDef *c, int way)
{
  if (!c || !g->result)
    return curve2dFree(c);
  int at = g->result->count;
  if (!memGrow((void **)&g->resultWay, &g->resultWayCap, at + 1, 1, 16) || shape2dAddCurve(g->result, c))
    return curve2dFree(c);
  g->resultWay[at] = (uint8_t)way;
}

// A traced contour runs as its region needs: outlines counter-clockwise,
// holes clockwise.  The nesting rule decides by each curve's point 0, which
// for a contour that touches others at every anchor lies on their outlines,
// and so may a whole curve's where it touches another; so every curve gets
// back the direction its region gave it.
static void restoreTracedWays(boolGraphDef *g)
{
  for (int i = 0; g->result && i < g->result->count; i++) {
    curve2dDef *c = g->result->curves[i];
    int way = g->resultWay[i];
    float area = curve2dSignedArea(c);
    if ((way == 1 && area < 0.0f) || (way == 2 && area > 0.0f))
      curve2dReverse(c);
  }
}

// A whole curve keeps the side its region lies on, except where the result
// is the region's complement: operand 2 in a difference and an inside
// curve among the pieces turn outlines into holes and holes into islands.
void boolKeepWholeCurve(boolGraphDef *g, const boolCurveDef *bc)
{
  if (bc->count <= 0 || !keepsWhole(g->op, bc->tag, bc->curveClass))
    return;
  float area = curve2dSignedArea(bc->curve);
  int way = area > 0.0f ? 1 : area < 0.0f ? 2 : 0;
  int turned = (g->op == BOOL_DIFFERENCE && bc->tag == 2) || (g->op == BOOL_PIECES && bc->curveClass == BOOL_CURVE_INSIDE);
  addResult(g, curve2dCopy(bc->curve), turned && way ? 3 - way : way);
}

boolVertexDef *boolChooseAtNode(boolGraphDef *g, boolVertexDef *v, int *direction)
{
  boolRingEntryDef *e = *direction == 0 ? v->prevEntry : v->nextEntry;
  for (int k = 0; e && k < g->largestRing; k++) {
    e = e->prev;
    boolVertexDef *owner = e->side == 1 ? stepVertex(g, e->vertex, -1) : e->vertex;
    int d;
    if (!owner->visited && boolEdgeSelect(g, owner, &d) && d == e->side) {
      *direction = d;
      return e->vertex;
    }
  }
  *direction = 2;
  return v;
}

void boolTraceContour(boolGraphDef *g, boolVertexDef *start, int direction)
{
  g->traceCount = 0;
  boolVertexDef *cur = start;
  int bounded = 1;
  for (;;) {
    if (g->traceCount >= g->traceLimit) {
      bounded = 0;
      break;
    }
    g->trace[g->traceCount++] = cur;
    (direction == 0 ? cur : stepVertex(g, cur, -1))->visited = 1;
    cur = stepVertex(g, cur, direction == 0 ? 1 : -1);
    // Back at the node it started from, the contour is closed; going on
    // through the node would join the next contour that touches there.
    if (cur->prevEntry && start->node >= 0 && cur->node == start->node)
      break;
    if (cur->prevEntry)
      cur = boolChooseAtNode(g, cur, &direction);
    if (direction == 2 || (direction == 0 ? cur : stepVertex(g, cur, -1))->visited)
      break;
  }
  // A contour that stopped away from its start did not close: it is no outline.
  const float s[2] = {start->point->x, start->point->y}, e[2] = {cur->point->x, cur->point->y};
  int n = g->traceCount;
  g->traceCount = 0;
  if (!bounded || n <= 2 || dist2(s, e) > g->snap2)
    return;
  curve2dDef *c = curve2dNew(n);
  if (!c)
    return;
  int first = 0;
  while (first < n && (g->trace[first]->node >= 0 || !g->trace[first]->point->onCurve))
    first++;
  if (first == n)
    first = 0;
  for (int i = 0; i < n; i++)
    c->points[i] = *g->trace[(first + i) % n]->point;
  c->closed = 1;
  curve2dUpdateBounds(c);
  float area = curve2dSignedArea(c);
  addResult(g, c, area > 0.0f ? 1 : area < 0.0f ? 2 : 0);
}

void boolTraceCurve(boolGraphDef *g, int tag, int curveIndex)
{
  boolCurveDef *bc = operandOf(g, tag)->curves[curveIndex];
  if (bc->curveClass != BOOL_CURVE_CROSSED) {
    boolKeepWholeCurve(g, bc);
    return;
  }
  for (int j = 0; j < bc->count; j++) {
    boolVertexDef *v = bc->vertices[j];
    int direction;
    if (!v->visited && boolEdgeSelect(g, v, &direction))
      boolTraceContour(g, direction == 0 ? v : bc->vertices[(j + 1) % bc->count], direction);
  }
}

void boolClearVisited(boolGraphDef *g)
{
  for (const boolOperandDef *op : {g->operand1, g->operand2})
    for (int c = 0; c < op->count; c++)
      for (int j = 0; j < op->curves[c]->count; j++)
        op->curves[c]->vertices[j]->visited = 0;
}

void boolSwapOperands(boolGraphDef *g)
{
  std::swap(g->operand1, g->operand2);
  int tag = 1;
  for (boolOperandDef *op : {g->operand1, g->operand2}) {
    op->tag = tag;
    for (int c = 0; c < op->count; c++) {
      boolCurveDef *bc = op->curves[c];
      bc->tag = tag;
      for (int j = 0; j < bc->count; j++) {
        boolVertexDef *v = bc->vertices[j];
        v->tag = tag;
        if (v->prevEntry)
          v->prevEntry->tag = tag;
        if (v->nextEntry)
          v->nextEntry->tag = tag;
      }
    }
    tag++;
  }
}

// Traces every curve of operand 1, then of operand 2, into the result.
static void traceAll(boolGraphDef *g)
{
  for (const boolOperandDef *op : {g->operand1, g->operand2})
    for (int c = 0; c < op->count; c++)
      boolTraceCurve(g, op->tag, c);
}

// Hands the result over and gives the graph a fresh empty one.
static shape2dDef *takeResult(boolGraphDef *g)
{
  restoreTracedWays(g);
  shape2dDef *r = g->result;
  g->result = shape2dNew();
  shape2dBoundsFromCurves(r);
  return r;
}

// ---- Entry points ----------------------------------------------------------------------

static int hasCurves(const shape2dDef *s) { return s && s->count > 0; }

// Equal neighbouring anchors make an edge of no length and no direction:
// such points go before the graph is built.
static void dropZeroEdges(shape2dDef *s)
{
  for (int i = 0; i < s->count; i++) {
    curve2dDef *c = s->curves[i];
    int n = 0;
    for (int j = 0; j < c->count; j++) {
      const curve2dPointDef &p = c->points[j];
      if (n > 0 && p.onCurve && c->points[n - 1].onCurve && p.x == c->points[n - 1].x && p.y == c->points[n - 1].y)
        continue;
      c->points[n++] = p;
    }
    while (n > 1 && c->points[n - 1].onCurve && c->points[0].onCurve && c->points[n - 1].x == c->points[0].x &&
           c->points[n - 1].y == c->points[0].y)
      n--;
    if (n < c->count) {
      c->count = n;
      curve2dUpdateBounds(c);
    }
  }
}

// Copies of both shapes with their crossings inserted, or 0 (nothing left)
// when memory runs out.
static int preparedCopies(const shape2dDef *a, const shape2dDef *b, shape2dDef **ca, shape2dDef **cb)
{
  *ca = shape2dCopy(a);
  *cb = shape2dCopy(b);
  if (!*ca || !*cb) {
    shape2dFree(*ca);
    shape2dFree(*cb);
    return 0;
  }
  dropZeroEdges(*ca);
  dropZeroEdges(*cb);
  insertShapeCrossings(*ca, *cb, boolSnap2(*ca, *cb));
  return 1;
}

shape2dDef *shape2dBoolean(shape2dDef *a, shape2dDef *b, int op)
{
  if (!hasCurves(a) || !hasCurves(b) || op < BOOL_UNION || op > BOOL_INSERT)
    return NULL;
  if (op == BOOL_INSERT) {
    shape2dInsertIntersections(a, b);
    shape2dBoundsFromCurves(a);
    shape2dBoundsFromCurves(b);
    return NULL;
  }
  shape2dDef *ca, *cb;
  if (!preparedCopies(a, b, &ca, &cb))
    return NULL;
  shape2dDef *result = NULL;
  if (boolGraphDef *g = boolGraphBuild(ca, cb, op)) {
    traceAll(g);
    result = takeResult(g);
    boolGraphFree(g);
  }
  shape2dFree(ca);
  shape2dFree(cb);
  if (result && result->count == 0) {
    shape2dFree(result);
    result = NULL;
  }
  return result;
}

shapeSetDef *shape2dBooleanAll(const shape2dDef *a, const shape2dDef *b)
{
  if (!hasCurves(a) || !hasCurves(b))
    return NULL;
  shape2dDef *ca, *cb;
  if (!preparedCopies(a, b, &ca, &cb))
    return NULL;
  shapeSetDef *set = NULL;
  boolGraphDef *g = boolGraphBuild(ca, cb, BOOL_UNION);
  if (g)
    set = shapeSetNew();
  // Union, intersection, a - b; then b - a on swapped operands; then pieces.
  static const int ops[BOOL_RESULT_COUNT] = {BOOL_UNION, BOOL_INTERSECTION, BOOL_DIFFERENCE, BOOL_DIFFERENCE,
                                             BOOL_PIECES};
  for (int i = 0; set && i < BOOL_RESULT_COUNT; i++) {
    if (i == 3)
      boolSwapOperands(g);
    g->op = ops[i];
    traceAll(g);
    shape2dDef *r = takeResult(g);
    boolClearVisited(g);
    int before = set->count;
    shapeSetAdd(set, r);
    if (set->count == before || !g->result) {
      if (set->count == before)
        shape2dFree(r);
      shapeSetFree(set);
      set = NULL;
    }
  }
  boolGraphFree(g);
  shape2dFree(ca);
  shape2dFree(cb);
  return set;
}
