// The lattice deformer's record, binding and interpolation, and the
// functions that place its points.
#include "lattice.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "curve3d.h"
#include "mat23.h"
#include "moddoc.h"
#include "modobj.h"
#include "poly2d.h"
#include "tables.h"
#include "zvmem.h"

// ---- record ----------------------------------------------------------------------

static void freeBlock(void *p)
{
  if (p)
    memFree(p);
}

// Zeroing the record sets vertexCount, pointCount and edgeCount to 0 together with the pointers,
// so deformerRestore and the reshaping functions find nothing to do afterwards. deformerSetup uses
// this both to start afresh and to back out when an allocation fails.
void deformerFree(deformerDef *d)
{
  if (!d)
    return;
  listFree(&d->objects);
  freeBlock(d->bindings);
  freeBlock(d->points);
  freeBlock(d->pointSelected);
  freeBlock(d->edges);
  memset(d, 0, sizeof *d);
}

// Writes positions only: the face planes are not recomputed as in deformerApply, and the lattice
// points keep their places, so a later deformerApply would deform the meshes again.
void deformerRestore(deformerDef *d)
{
  for (int i = 0; i < d->vertexCount; i++)
    vec3dCopy(d->bindings[i].vertex, &d->bindings[i].rest);
}

// Index 0 gives exactly lo. With lo = -2, hi = 4 and n = 3 the indices 0 to 3 give -2, 0, 2 and 4.
// n must be at least 1.
float latticeRest(float lo, float hi, int index, int n)
{
  return (hi - lo) * (float)index / (float)n + lo;
}

void latticeReset(deformerDef *d)
{
  // x runs fastest, then y, then z, so point (i, j, k) lies at i + j * (nx + 1) + k * (nx + 1) *
  // (ny + 1). buildEdges, bindVertex and the layer loops of the reshaping functions all depend on
  // this order.
  int p = 0;
  for (int k = 0; k <= d->nz; k++)
    for (int j = 0; j <= d->ny; j++)
      for (int i = 0; i <= d->nx; i++, p++) {
        point3dDef *pt = &d->points[p];
        // Clears the other fields of the point as well; pointSelected is an array of its own and
        // survives a reset.
        memset(pt, 0, sizeof *pt);
        pt->x = latticeRest(d->boxMin.x, d->boxMax.x, i, d->nx);
        pt->y = latticeRest(d->boxMin.y, d->boxMax.y, j, d->ny);
        pt->z = latticeRest(d->boxMin.z, d->boxMax.z, k, d->nz);
      }
}

// Lists the x and y edges layer by layer, then the z edges between the layers. No bound is checked
// here, so the number of entries must match the count deformerSetup allocates; one span per axis
// gives 4 + 4 + 4 = 12, the edges of a box.
static void buildEdges(deformerDef *d)
{
  int nx = d->nx, ny = d->ny, nz = d->nz, row = nx + 1, layer = (nx + 1) * (ny + 1);
  int e = 0;
  for (int k = 0; k <= nz; k++) {
    for (int j = 0; j <= ny; j++)
      for (int i = 0; i < nx; i++) {
        int p = i + j * row + k * layer;
        d->edges[e++] = {p, p + 1};
      }
    for (int i = 0; i <= nx; i++)
      for (int j = 0; j < ny; j++) {
        int p = i + j * row + k * layer;
        d->edges[e++] = {p, p + row};
      }
  }
  for (int k = 0; k < nz; k++)
    for (int j = 0; j <= ny; j++)
      for (int i = 0; i <= nx; i++) {
        int p = i + j * row + k * layer;
        d->edges[e++] = {p, p + layer};
      }
  d->edgeCount = e;
}

// ---- span functions --------------------------------------------------------------

float latticeSpanFirst(float t) { return (t + 2.0f * t * t - t * t * t) / 2.0f; }
// Seen from the cell, the four points stand at -1, 0, 1, 1 here, at 0, 0, 1, 2 in the first span
// and at 0, 0, 1, 1 in a single span. Putting these into the weights of crWeights gives the three
// cubics, so they must change together with crWeights and clampIndex.
float latticeSpanLast(float t) { return (2.0f * t + t * t - t * t * t) / 2.0f; }
float latticeSpanSingle(float t) { return (t + 3.0f * t * t - 2.0f * t * t * t) / 2.0f; }

// Bisection needs f to rise from 0 at t = 0 to 1 at t = 1, as the three span functions do. For u =
// 0.5 and latticeSpanSingle the first middle, 0.5, already matches and is returned.
float latticeSpanInvert(float u, float (*f)(float))
{
  if (u == 0.0f)
    return 0.0f;
  if (u >= 1.0f)
    return 1.0f;
  float lo = 0.0f, hi = 1.0f, mid = 0.5f;
  for (int step = 0; step < 20; step++) {
    mid = (lo + hi) / 2.0f;
    float v = f(mid);
    if (v == u || mid == lo || mid == hi)
      return mid;
    if (v < u)
      lo = mid;
    else
      hi = mid;
  }
  return mid;
}

// ---- set-up ------------------------------------------------------------------------

// Cell index and parameter of coordinate c on an axis of n spans from lo to
// hi.  An axis of zero extent (a flat grid) has cell size 0: every vertex
// then takes parameter 0 of the first cell.
static int bindAxis(float c, float lo, float hi, int n, float *param)
{
  // For lo = 0, hi = 10, n = 4 and c = 6 the cell is 2.5 wide and u = 2.4. The small shift makes
  // it 2.4001, so the cell index is 2 and the parameter about 0.4001; that is an inner cell, which
  // needs no inversion.
  float cell = (hi - lo) / (float)n;
  float u = cell > 0.0f ? (c - lo) / cell : 0.0f;
  if (!(u > 0.0f))
    u = 0.0f;  // also NaN and the rounding just below the minimum face
  // Shifts u up by a ten-thousandth of a cell, so that a coordinate on a grid plane that was
  // rounded to just below it still falls into the cell starting there. A vertex on the minimum
  // face stays at exactly 0.
  if (u != 0.0f)
    u += 0.0001f;
  // Comparing with n before the cast keeps a value too large for an int from being converted. At
  // or past the maximum face the vertex goes to the end of the last cell.
  int i = u < (float)n ? (int)u : n;
  if (i >= n) {
    i = n - 1;
    u = 1.0f;
  } else if (u == 1.0f) {
    i = i - 1;
  } else {
    u = u - (float)i;
  }
  // In a border cell the repeated end point makes the curve uneven in t, so using u directly would
  // move vertices even with the lattice at rest. The inverse of the matching span function gives
  // the t whose interpolated position is u; inner cells reproduce evenly spaced points without it.
  if (n == 1)
    u = latticeSpanInvert(u, latticeSpanSingle);
  else if (i == 0)
    u = latticeSpanInvert(u, latticeSpanFirst);
  else if (i == n - 1)
    u = latticeSpanInvert(u, latticeSpanLast);
  *param = u;
  return i;
}

// Repeats the border point where the neighbourhood reaches outside the grid: with n = 4, cell 0
// takes the indices 0, 0, 1, 2 and cell 3 takes 2, 3, 4, 4.
static int clampIndex(int i, int n) { return i < 0 ? 0 : i > n ? n : i; }

// Stores all that deformerApply needs, so it does not have to read the vertex's own coordinates
// again. The neighbours are pointers into d->points, which must be allocated before binding and
// must not move afterwards.
static void bindVertex(deformerDef *d, deformerVertexDef *b, vertex3dDef *v)
{
  b->vertex = v;
  vec3dCopy(&b->rest, v);
  int ci = bindAxis(v->x, d->boxMin.x, d->boxMax.x, d->nx, &b->u);
  int cj = bindAxis(v->y, d->boxMin.y, d->boxMax.y, d->ny, &b->v);
  int ck = bindAxis(v->z, d->boxMin.z, d->boxMax.z, d->nz, &b->w);
  int row = d->nx + 1, layer = (d->nx + 1) * (d->ny + 1), n = 0;
  for (int dz = -1; dz <= 2; dz++)
    for (int dy = -1; dy <= 2; dy++)
      for (int dx = -1; dx <= 2; dx++)
        b->neighbours[n++] = &d->points[clampIndex(ci + dx, d->nx) + clampIndex(cj + dy, d->ny) * row +
                                        clampIndex(ck + dz, d->nz) * layer];
}

static int clampSpans(int n)
{
  return n < 1 ? 1 : n > DEFORMER_MAX_SPANS ? DEFORMER_MAX_SPANS : n;
}

static int listHas(const listDef *l, const void *item)
{
  for (; l; l = l->next)
    if (l->item == item)
      return 1;
  return 0;
}

int deformerSetup(modDocDef *doc, int nx, int ny, int nz)
{
  deformerDef *d = &doc->deformer;
  deformerFree(d);
  d->nx = clampSpans(nx);
  d->ny = clampSpans(ny);
  d->nz = clampSpans(nz);
  int64_t points = (int64_t)(d->nx + 1) * (d->ny + 1) * (d->nz + 1);
  if (points > DEFORMER_MAX_POINTS) {
    // Too fine a lattice: the spans of the longest axes shrink until it fits.
    while (points > DEFORMER_MAX_POINTS) {
      // Halves the axis with the most spans, x before y before z on a tie. 100 spans on each axis
      // make 1030301 points against a limit of 262144; halving x and y leaves 51 * 51 * 101 =
      // 262701, still too many, and halving z as well ends at 132651.
      int *m = d->nx >= d->ny && d->nx >= d->nz ? &d->nx : d->ny >= d->nz ? &d->ny : &d->nz;
      *m /= 2;
      points = (int64_t)(d->nx + 1) * (d->ny + 1) * (d->nz + 1);
    }
  }
  d->pointCount = (int)points;
  d->latticeVisible = 1;
  int64_t vertices = 0;
  // Each object once, even when the selection names it in several records.
  for (listDef *l = doc->selection; l; l = l->next) {
    modObjDef *obj = ((selectionDef *)l->item)->object;
    // Listed twice, an object would get two bindings per vertex and count twice in vertexCount.
    if (!obj || listHas(d->objects, obj))
      continue;
    listAdd(&d->objects, obj);
    if (obj->mesh.nbVertices <= 0 || !obj->mesh.vertices)
      continue;
    vec3dDef lo, hi;
    obj3dBoundingBox(&obj->mesh, &lo, &hi);
    // The first mesh with vertices sets the box; merging it into the zeroed record instead would
    // stretch the box to the origin.
    if (vertices == 0) {
      vec3dCopy(&d->boxMin, &lo);
      vec3dCopy(&d->boxMax, &hi);
    } else {
      vec3dMin(&d->boxMin, &d->boxMin, &lo);
      vec3dMax(&d->boxMax, &d->boxMax, &hi);
    }
    vertices += obj->mesh.nbVertices;
  }
  if (!d->objects || vertices > INT32_MAX) {
    deformerFree(d);
    return 0;
  }
  d->vertexCount = (int)vertices;
  // Must equal the number of entries buildEdges writes. For 2, 1 and 1 spans: 2 * (2 * 2 + 1 * 3)
  // + 3 * 2 * 1 = 20.
  int64_t edges = (int64_t)(d->nz + 1) * (d->nx * (d->ny + 1) + d->ny * (d->nx + 1)) +
                  (int64_t)(d->nx + 1) * (d->ny + 1) * d->nz;
  d->pointSelected = (char *)memCalloc(d->pointCount, 1);
  d->points = (point3dDef *)memCalloc(d->pointCount, sizeof(point3dDef));
  d->edges = (deformerEdgeDef *)memCalloc(edges, sizeof(deformerEdgeDef));
  d->bindings = vertices ? (deformerVertexDef *)memCalloc(vertices, sizeof(deformerVertexDef)) : NULL;
  if (!d->pointSelected || !d->points || !d->edges || (vertices && !d->bindings)) {
    deformerFree(d);
    return 0;
  }
  latticeReset(d);
  buildEdges(d);
  // The objects list runs opposite to the selection: walk it from its end.
  int objectCount = 0;
  for (listDef *l = d->objects; l; l = l->next)
    objectCount++;
  int b = 0;
  for (int k = objectCount - 1; k >= 0; k--) {
    listDef *l = d->objects;
    for (int s = 0; s < k; s++)
      l = l->next;
    obj3dDef *mesh = &((modObjDef *)l->item)->mesh;
    for (int v = 0; v < mesh->nbVertices && mesh->vertices; v++)
      bindVertex(d, &d->bindings[b++], &mesh->vertices[v]);
  }
  // Reached on success alone, so a failed set-up leaves the selection as it was.
  selectionClear(doc);
  return 1;
}

// ---- evaluation ------------------------------------------------------------------

// Catmull-Rom weights of the four points at t.
static void crWeights(float t, float w[4])
{
  // The weights add up to 1, so moving all lattice points by one offset moves the vertex by the
  // same. t = 0 gives 0, 1, 0, 0 and t = 1 gives 0, 0, 1, 0, which makes neighbouring cells meet;
  // t = 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625.
  float t2 = t * t, t3 = t2 * t;
  w[0] = (-t3 + 2.0f * t2 - t) / 2.0f;
  w[1] = (3.0f * t3 - 5.0f * t2 + 2.0f) / 2.0f;
  w[2] = (-3.0f * t3 + 4.0f * t2 + t) / 2.0f;
  w[3] = (t3 - t2) / 2.0f;
}

// The result depends on the lattice points and the bound parameters, not on where the vertex
// stands now, so repeated calls do not add up their effect.
void deformerApply(deformerDef *d)
{
  for (int n = 0; n < d->vertexCount; n++) {
    deformerVertexDef *b = &d->bindings[n];
    float wu[4], wv[4], ww[4];
    crWeights(b->u, wu);
    crWeights(b->v, wv);
    crWeights(b->w, ww);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    point3dDef *const *p = b->neighbours;
    // Reduces the 64 points to 16 along x, those to 4 along y and those to one along z. p advances
    // by one x row of four pointers, in the order bindVertex stored them.
    for (int dz = 0; dz < 4; dz++) {
      float sx = 0.0f, sy = 0.0f, sz = 0.0f;
      for (int dy = 0; dy < 4; dy++, p += 4) {
        float rx = wu[0] * p[0]->x + wu[1] * p[1]->x + wu[2] * p[2]->x + wu[3] * p[3]->x;
        float ry = wu[0] * p[0]->y + wu[1] * p[1]->y + wu[2] * p[2]->y + wu[3] * p[3]->y;
        float rz = wu[0] * p[0]->z + wu[1] * p[1]->z + wu[2] * p[2]->z + wu[3] * p[3]->z;
        sx += wv[dy] * rx;
        sy += wv[dy] * ry;
        sz += wv[dy] * rz;
      }
      x += ww[dz] * sx;
      y += ww[dz] * sy;
      z += ww[dz] * sz;
    }
    b->vertex->x = x;
    b->vertex->y = y;
    b->vertex->z = z;
  }
  for (listDef *l = d->objects; l; l = l->next)
    obj3dComputeFacePlanes(&((modObjDef *)l->item)->mesh);
}

// ---- reshaping ---------------------------------------------------------------------

// degrees * k / nz truncated, in 0..359 (any int angle, no overflow).
static int layerAngle(int degrees, int k, int nz)
{
  // For -90 degrees, k = 1 and nz = 4 the quotient is -22; the remainder keeps the sign, and
  // degIndex turns it into 338.
  return degIndex((int)(((int64_t)degrees * k / nz) % 360));
}

static float centreX(const deformerDef *d) { return (d->boxMin.x + d->boxMax.x) / 2.0f; }
static float centreY(const deformerDef *d) { return (d->boxMin.y + d->boxMax.y) / 2.0f; }

void latticeTwist(deformerDef *d, int degrees)
{
  if (!d->points)
    return;
  latticeReset(d);
  float cx = centreX(d), cy = centreY(d);
  int perLayer = (d->nx + 1) * (d->ny + 1);
  for (int k = 0; k <= d->nz; k++) {
    int a = layerAngle(degrees, k, d->nz);
    float c = cosDeg(a), s = sinDeg(a);
    for (point3dDef *p = d->points + k * perLayer, *end = p + perLayer; p < end; p++) {
      // Both old coordinates are kept, since the new y needs the x from before the turn.
      float x0 = p->x, y0 = p->y;
      p->x = (x0 - cx) * c + cx - (y0 - cy) * s;
      p->y = (x0 - cx) * s + cy + (y0 - cy) * c;
    }
  }
  deformerApply(d);
}

void latticeBend(deformerDef *d, int degrees, float radius)
{
  if (!d->points)
    return;
  latticeReset(d);
  float py = (d->boxMax.y - d->boxMin.y) / 2.0f + radius, z0 = d->boxMin.z;
  int perLayer = (d->nx + 1) * (d->ny + 1);
  for (int k = 0; k <= d->nz; k++) {
    int a = layerAngle(degrees, k, d->nz);
    float c = cosDeg(a), s = sinDeg(a);
    for (point3dDef *p = d->points + k * perLayer, *end = p + perLayer; p < end; p++) {
      float y = p->y, z = p->z;
      p->y = (y - py) * c + py - (z - z0) * s;
      p->z = (y - py) * s + z0 + (z - z0) * c;
    }
  }
  deformerApply(d);
}

void latticeShear(deformerDef *d, float dx, float dy)
{
  if (!d->points)
    return;
  latticeReset(d);
  int perLayer = (d->nx + 1) * (d->ny + 1);
  for (int k = 0; k <= d->nz; k++) {
    // t runs from 0 at the bottom layer to 1 at the top, so the bottom stays in place and the top
    // moves by the full (dx, dy).
    float t = (float)k / (float)d->nz;
    for (point3dDef *p = d->points + k * perLayer, *end = p + perLayer; p < end; p++) {
      p->x += dx * t;
      p->y += dy * t;
    }
  }
  deformerApply(d);
}

float profileValueAt(const poly2dDef *profile, float y)
{
  if (!profile || profile->count < 2 || !profile->points)
    return 0.0f;
  const poly2dPointDef *p = profile->points;
  int count = profile->count;
  if (y <= p[0].y)
    return p[0].x;
  int i = 0;
  // Looks for a span whose y rises through the wanted height, so the points should be ordered by
  // rising y. When none matches, the last point's x is the answer.
  while (i < count - 1 && !(p[i].y <= y && y < p[i + 1].y))
    i++;
  if (i >= count - 1)
    return p[count - 1].x;
  // The end spans repeat their border point as the absent neighbour. The coefficients are twice
  // those of the Catmull-Rom cubic, which is why the sums below are halved.
  poly2dPointDef s = p[i > 0 ? i - 1 : 0], a = p[i], b = p[i + 1];
  poly2dPointDef e = i == count - 2 ? b : p[i + 2];
  float c3x = -s.x + 3 * a.x - 3 * b.x + e.x, c2x = 2 * s.x - 5 * a.x + 4 * b.x - e.x;
  float c1x = b.x - s.x, c0x = 2 * a.x;
  float c3y = -s.y + 3 * a.y - 3 * b.y + e.y, c2y = 2 * s.y - 5 * a.y + 4 * b.y - e.y;
  float c1y = b.y - s.y, c0y = 2 * a.y;
  // Takes the first sample whose y exceeds the wanted one, without interpolating back. For the
  // points (1, 0) and (2, 10) and y = 4, the samples at t = 0.4 and 0.45 have y of about 3.76 and
  // 4.38, so x is about 1.44.
  for (float t = 0.0f;; t += 0.05f) {
    float vy = (((c3y * t + c2y) * t + c1y) * t + c0y) / 2.0f;
    if (vy > y || t >= 1.0f)
      return (((c3x * t + c2x) * t + c1x) * t + c0x) / 2.0f;
  }
}

void latticeProfile(deformerDef *d, const poly2dDef *profile)
{
  if (!d->points)
    return;
  latticeReset(d);
  float cx = centreX(d), cy = centreY(d), first = 0.0f, last = 0.0f;
  if (profile && profile->count > 0 && profile->points) {
    first = profile->points[0].y;
    last = profile->points[profile->count - 1].y;
  }
  int perLayer = (d->nx + 1) * (d->ny + 1);
  for (int k = 0; k <= d->nz; k++) {
    // Spreads the layers evenly over the profile's y range, the bottom layer at its first point
    // and the top layer at its last.
    float h = first + ((float)k / (float)d->nz) * (last - first);
    float r = 5.0f * profileValueAt(profile, h);
    for (point3dDef *p = d->points + k * perLayer, *end = p + perLayer; p < end; p++) {
      float dir[2] = {p->x - cx, p->y - cy};
      vec2dNormalize(dir);
      p->x += r * dir[0];
      p->y += r * dir[1];
    }
  }
  deformerApply(d);
}

// 1 when the span starting at point i exists: i on-curve, followed by an
// on-curve point (straight) or by two handles and an end point (cubic).
static int spanKind(const curve3dDef *curve, int i)
{
  // Returns 1 for a straight span, 2 for a cubic one and 0 when there is none; a cubic span needs
  // point i + 3 to exist.
  if (!curve || !curve->points || i < 0 || i + 1 >= curve->count || !curve->points[i].onCurve)
    return 0;
  if (curve->points[i + 1].onCurve)
    return 1;
  return i + 3 < curve->count ? 2 : 0;
}

static vec3dDef curvePoint(const curve3dDef *curve, int i)
{
  const curve3dPointDef &p = curve->points[i];
  vec3dDef v = {p.x, p.y, p.z};
  return v;
}

// The Bezier span's polynomial coefficients: P = a t^3 + b t^2 + c t + p0.
static void bezierCoefficients(const curve3dDef *curve, int i, vec3dDef *a, vec3dDef *b, vec3dDef *c)
{
  vec3dDef p0 = curvePoint(curve, i), p1 = curvePoint(curve, i + 1);
  vec3dDef p2 = curvePoint(curve, i + 2), p3 = curvePoint(curve, i + 3);
  *a = {3 * p1.x - p0.x - 3 * p2.x + p3.x, 3 * p1.y - p0.y - 3 * p2.y + p3.y, 3 * p1.z - p0.z - 3 * p2.z + p3.z};
  *b = {3 * p0.x - 6 * p1.x + 3 * p2.x, 3 * p0.y - 6 * p1.y + 3 * p2.y, 3 * p0.z - 6 * p1.z + 3 * p2.z};
  *c = {-3 * p0.x + 3 * p1.x, -3 * p0.y + 3 * p1.y, -3 * p0.z + 3 * p1.z};
}

void curve3dSpanPoint(const curve3dDef *curve, int i, float t, vec3dDef *out)
{
  int kind = spanKind(curve, i);
  if (!kind) {
    vec3dClear(out);
    return;
  }
  vec3dDef p0 = curvePoint(curve, i);
  if (kind == 1) {
    vec3dDef p1 = curvePoint(curve, i + 1);
    *out = {p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y), p0.z + t * (p1.z - p0.z)};
    return;
  }
  vec3dDef a, b, c;
  bezierCoefficients(curve, i, &a, &b, &c);
  float t2 = t * t, t3 = t2 * t;
  *out = {p0.x + t3 * a.x + t2 * b.x + t * c.x, p0.y + t3 * a.y + t2 * b.y + t * c.y,
          p0.z + t3 * a.z + t2 * b.z + t * c.z};
}

void curve3dSpanTangent(const curve3dDef *curve, int i, float t, vec3dDef *out)
{
  int kind = spanKind(curve, i);
  if (!kind) {
    *out = {0.0f, 0.0f, 1.0f};
    return;
  }
  if (kind == 1) {
    vec3dDef p0 = curvePoint(curve, i), p1 = curvePoint(curve, i + 1);
    vec3dSub(out, &p1, &p0);
  } else {
    vec3dDef a, b, c;
    bezierCoefficients(curve, i, &a, &b, &c);
    // Derivative of the span polynomial: 3 a t^2 + 2 b t + c.
    float q = 3 * t * t, l = 2 * t;
    *out = {q * a.x + l * b.x + c.x, q * a.y + l * b.y + c.y, q * a.z + l * b.z + c.z};
  }
  vec3dNormalize(out);
}

static void translation(mat3dDef *m, float x, float y, float z)
{
  mat3dIdentity(m);
  m->m[3] = x;
  m->m[7] = y;
  m->m[11] = z;
}

void latticeAlongCurve(deformerDef *d, const curve3dDef *curve)
{
  if (!d->points)
    return;
  latticeReset(d);
  float cx = centreX(d), cy = centreY(d);
  const vec3dDef up = {0.0f, 0.0f, 1.0f};
  int perLayer = (d->nx + 1) * (d->ny + 1);
  for (int k = 0; k <= d->nz; k++) {
    float zk = latticeRest(d->boxMin.z, d->boxMax.z, k, d->nz);
    // Three layers share a curve span, and span starts lie three points apart: on 7 points forming
    // two cubic spans, nz = 6 puts layer 4 at s = 3, f = 1/3. nz has to fit the curve, because a
    // layer without a span at s gets the point (0, 0, 0).
    int s = 3 * (k / 3);
    float f = (float)(k % 3) / 3.0f;
    // The top layer is taken as the end of the preceding span, not as the start of one that need
    // not exist: layer 6 of 6 uses s = 3 and f = 1.
    if (k == d->nz && k > 0) {
      s = 3 * ((k - 1) / 3);
      f = 1.0f;
    }
    vec3dDef P, D;
    curve3dSpanPoint(curve, s, f, &P);
    curve3dSpanTangent(curve, s, f, &D);
    float dot = vec3dDot(&D, &up);
    point3dDef *p = d->points + k * perLayer, *end = p + perLayer;
    if (dot == 1.0f || (D.x == 0.0f && D.y == 0.0f && D.z == 0.0f)) {
      // Tangent straight up (or none): the layer only moves onto the curve.
      for (; p < end; p++) {
        p->x += P.x - cx;
        p->y += P.y - cy;
        p->z += P.z - zk;
      }
      continue;
    }
    vec3dDef axis;
    vec3dCross(&axis, &up, &D);
    if (vec3dLength(&axis) == 0.0f)
      axis = {1.0f, 0.0f, 0.0f};  // straight down: any horizontal axis turns it over
    vec3dNormalize(&axis);
    // Rounding can carry the dot product of unit vectors slightly past 1 or -1, where the arc
    // cosine has no value.
    float c = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
    int angle = (int)(acosDeg(c) + 0.5f);
    mat3dDef rot, toOrigin, onCurve, m1, m;
    mat3dFromAxisAngle(&axis, angle, &rot);
    // The layer's centre has to come to the origin before the turn and go to the curve point after
    // it; otherwise the layer would swing around the world origin.
    translation(&toOrigin, -cx, -cy, -zk);
    translation(&onCurve, P.x, P.y, P.z);
    mat3dMul(&m1, &toOrigin, &rot);
    mat3dMul(&m, &m1, &onCurve);
    for (; p < end; p++) {
      vec3dDef v = {p->x, p->y, p->z};
      vec3dTransform(&v, &v, &m);
      p->x = v.x;
      p->y = v.y;
      p->z = v.z;
    }
  }
  deformerApply(d);
}
