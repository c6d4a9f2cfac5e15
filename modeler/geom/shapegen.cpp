// Generators from shapes, paths and height grids, and the merge of two meshes.
#include "shapegen.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "curve2d.h"
#include "geomint.h"
#include "mat23.h"
#include "midmap.h"
#include "objgen.h"
#include "polysplit.h"
#include "shapeface.h"
#include "tables.h"

// Planes, bounding sphere and a fresh edge list; NULL (mesh freed) when the
// edges cannot be built.
static obj3dDef *withEdges(obj3dDef *m)
{
  // The old edge pointer is dropped, not freed, so the mesh must arrive without an edge array, as
  // the flat meshes of shape2dToObj3d do.
  m->nbEdges = 0;
  m->edges = NULL;
  m->nbBoundSpheres = 0;
  obj3dUpdateGeometry(m);
  if (!obj3dBuildEdges(m, NULL)) {
    obj3dFree(m);
    return NULL;
  }
  return m;
}

obj3dDef *obj3dNewFace(const shape2dDef *shape, int steps)
{
  obj3dDef *m = shape2dToObj3d(shape, steps, 0.0f);
  return m ? withEdges(m) : NULL;
}

obj3dDef *obj3dNewFace2Sided(const shape2dDef *shape, int steps)
{
  obj3dDef *m = shape2dToObj3d(shape, steps, 0.0f);
  if (!m)
    return NULL;
  int n = m->nbFaces;
  face3dDef *faces = face3dArrayNew(2 * n);
  if (!faces) {
    obj3dFree(m);
    return NULL;
  }
  // A shallow copy: the front records go on using the index lists they had, which is why only the
  // old record array is freed further down, not what its records point to.
  memcpy(faces, m->faces, (size_t)n * sizeof(face3dDef));
  int ok = 1;
  for (int i = 0; i < n; i++) {
    face3dDef *back = &faces[n + i];
    *back = faces[i];
    // The record copy made back share the front's list, so it gets one of its own at once. If that
    // fails it is left NULL with zero points, and the mesh can still be freed without meeting the
    // front's list twice.
    back->vertexIndexes = (int *)memAlloc((int64_t)back->nbPoints * (int64_t)sizeof(int));
    if (!back->vertexIndexes) {
      back->nbPoints = 0;
      ok = 0;
      continue;
    }
    for (int k = 0; k < back->nbPoints; k++)
      back->vertexIndexes[k] = faces[i].vertexIndexes[back->nbPoints - 1 - k];
  }
  // The new array is hung into the mesh before ok is looked at, so that on failure obj3dFree
  // releases the copied lists together with the rest. The reversed copies still carry the front's
  // plane here; withEdges computes the planes anew.
  memFree(m->faces);
  m->faces = faces;
  m->nbFaces = 2 * n;
  if (!ok) {
    obj3dFree(m);
    return NULL;
  }
  return withEdges(m);
}

obj3dDef *obj3dMerge(obj3dDef *a, const obj3dDef *b)
{
  if (!a || !b)
    return NULL;
  const int na = a->nbVertices, nn = a->nbNormals, nf = a->nbFaces, nt = a->nbTextures;
  // One mesh with normals is enough for the result to have them, but edges need both: if just one
  // side has edges, e is 0 and a ends up without an edge list.
  const int withNormals = a->nbNormals > 0 || b->nbNormals > 0;
  const int withEdges = a->nbEdges > 0 && b->nbEdges > 0;
  // The sums are taken in 64 bits so that they cannot wrap before the size test. Past that test v,
  // f and no fit the int counts stored at the end.
  int64_t v = (int64_t)na + b->nbVertices, f = (int64_t)nf + b->nbFaces, t = (int64_t)nt + b->nbTextures;
  int64_t no = withNormals ? (int64_t)nn + b->nbNormals : 0, e = withEdges ? (int64_t)a->nbEdges + b->nbEdges : 0;
  if (v > INT32_MAX / (int)sizeof(point3dDef) || f > INT32_MAX / (int)sizeof(face3dDef) || no > INT32_MAX / 40)
    return NULL;
  vertex3dDef *verts = v ? (vertex3dDef *)memAlloc(v * (int64_t)sizeof(vertex3dDef)) : NULL;
  vertex3dDef *norms = no ? (vertex3dDef *)memAlloc(no * (int64_t)sizeof(vertex3dDef)) : NULL;
  face3dDef *faces = f ? face3dArrayNew((int)f) : NULL;
  midmapDef **texs = t ? (midmapDef **)memAlloc(t * (int64_t)sizeof(midmapDef *)) : NULL;
  segmentDef *edges = e ? (segmentDef *)memAlloc(e * (int64_t)sizeof(segmentDef)) : NULL;
  // Memory ran out: what was made goes, and a stays as it was.
  auto fail = [&]() -> obj3dDef * {
    geomFree(verts);
    geomFree(norms);
    geomFree(faces);
    geomFree(texs);
    geomFree(edges);
    return NULL;
  };
  // A count of zero leaves its pointer NULL on purpose, so NULL means a failed allocation only
  // where the count is not zero.
  if ((v && !verts) || (no && !norms) || (f && !faces) || (t && !texs) || (e && !edges))
    return fail();
  if (na)
    memcpy(verts, a->vertices, (size_t)na * sizeof(vertex3dDef));
  if (b->nbVertices)
    memcpy(verts + na, b->vertices, (size_t)b->nbVertices * sizeof(vertex3dDef));
  if (no) {
    if (nn)
      memcpy(norms, a->normals, (size_t)nn * sizeof(vertex3dDef));
    if (b->nbNormals)
      memcpy(norms + nn, b->normals, (size_t)b->nbNormals * sizeof(vertex3dDef));
  }
  if (nt)
    memcpy(texs, a->textures, (size_t)nt * sizeof(midmapDef *));
  // Only pointers are appended, so after the merge both meshes refer to the same pyramids of b.
  if (b->nbTextures)
    memcpy(texs + nt, b->textures, (size_t)b->nbTextures * sizeof(midmapDef *));
  // a's records are copied with their list pointers while a still uses them. Until the old arrays
  // are swapped out, a failure may therefore free the new record array but not release these first
  // nf records.
  if (nf)
    memcpy(faces, a->faces, (size_t)nf * sizeof(face3dDef));
  for (int i = 0; i < b->nbFaces; i++) {
    const face3dDef *s = &b->faces[i];
    face3dDef *d = &faces[nf + i];
    *d = *s;
    int np = s->nbPoints;
    // d took over b's pointers with the record copy. Both lists are replaced, by a new array or
    // NULL, before anything can release d, or b would lose its own lists.
    d->vertexIndexes = np > 0 ? (int *)memAlloc((int64_t)np * (int64_t)sizeof(int)) : NULL;
    d->normalIndexes = s->normalIndexes && np > 0 ? (int *)memAlloc((int64_t)np * (int64_t)sizeof(int)) : NULL;
    int ok = (np <= 0 || d->vertexIndexes) && (!s->normalIndexes || np <= 0 || d->normalIndexes);
    // The call stands left of && so that it runs even when a list could not be allocated; d would
    // otherwise reach face3dRelease still holding the map pointers of b's record.
    ok = face3dCopyMaps(d, s) && ok;
    if (!ok) {
      // A face that cannot be copied whole fails the merge, with the lists
      // and maps of the faces copied so far.
      for (int j = 0; j <= i; j++)
        face3dRelease(&faces[nf + j]);
      return fail();
    }
    // b's vertices now start at na and its normals at nn, so with na = 8 corner 3 becomes 11. The
    // texture slots its maps name move up by nt in the same way.
    for (int k = 0; k < np; k++)
      d->vertexIndexes[k] = s->vertexIndexes[k] + na;
    for (int k = 0; d->normalIndexes && k < np; k++)
      d->normalIndexes[k] = s->normalIndexes[k] + nn;
    face3dShiftMaps(d, nt);
  }
  for (int64_t i = 0; i < e; i++) {
    int fromA = i < a->nbEdges;
    const segmentDef *s = fromA ? &a->edges[i] : &b->edges[i - a->nbEdges];
    // Edges from a keep their numbers. With 8 vertices and 12 faces in a, an edge of b from 0 to 1
    // between faces 2 and 5 becomes 8 to 9 between 14 and 17.
    int shift = fromA ? 0 : nf, vshift = fromA ? 0 : na;
    segmentDef *d = &edges[i];
    *d = *s;
    d->vertex0 = s->vertex0 + vshift;
    d->vertex1 = s->vertex1 + vshift;
    d->face0 = shift + s->face0;
    d->face1 = shift + s->face1;
  }
  // Nothing of a has been changed before this point, and all the arrays above exist by now; this
  // order is what leaves a whole when the merge fails.
  geomFree(a->vertices);
  geomFree(a->normals);
  geomFree(a->faces);  // the records moved; their arrays stay in use
  geomFree(a->textures);
  geomFree(a->edges);
  a->vertices = verts;
  a->normals = norms;
  a->faces = faces;
  a->textures = texs;
  a->edges = edges;
  a->nbVertices = (int)v;
  a->nbNormals = (int)no;
  a->nbFaces = (int)f;
  a->nbTextures = (int)t;
  a->nbEdges = (int)e;
  return obj3dComputeBoundSphere(a);
}

// ---- Lathe about an axis --------------------------------------------------------------

obj3dDef *obj3dNewLatheAxis(const shape2dDef *shape, int sections, float axisX, float axisY, int steps)
{
  if (!shape || shape->count <= 0)
    return NULL;
  const int S = sections < 3 ? 3 : sections;
  if (S > 1 << 16)
    return NULL;
  poly2dDef *poly = curve2dToPoly2d(shape->curves[0], steps < 1 ? 1 : steps);
  if (!poly || poly->count < 2) {
    poly2dFree(poly);
    return NULL;
  }
  const int n = poly->count;
  float ax[2] = {axisX, axisY};
  vec2dNormalize(ax);
  const poly2dPointDef *P = poly->points;
  // Squared distance from the line through the origin along ax: the part of p along ax is taken
  // off and the rest measured. For axis (0, 1) and p = (3, 5), g is 5 and the result 9.
  auto dist2 = [&](const poly2dPointDef &p) {
    float g = ax[0] * p.x + ax[1] * p.y, dx = p.x - ax[0] * g, dy = p.y - ax[1] * g;
    return dx * dx + dy * dy;
  };
  const float d0 = dist2(P[0]), dL = dist2(P[n - 1]);
  const int unequal = fabsf(d0 - dL) >= 0.001f;
  // The nearer end sits on the axis; with equal ends both count as on it.
  const int firstRing = unequal && dL <= d0, lastRing = unequal && dL >= d0;
  // The origin lies on the axis, so turning this point does not move it and one vertex will do.
  // With squared distances 4 and 9 the first end becomes the origin and a single vertex, and the
  // last end a ring.
  const poly2dPointDef origin = unequal && d0 >= dL ? P[n - 1] : P[0];
  std::vector<int> start(n);  // first vertex of each point's ring (or its vertex)
  int64_t nv = 0;
  for (int i = 0; i < n; i++) {
    // A running sum, since the ends may take one vertex where other points take S. Four points
    // with S = 8, the first single and the last a ring, start at 0, 1, 9 and 17, and nv ends at
    // 25.
    start[i] = (int)nv;
    nv += (i == 0 && !firstRing) || (i == n - 1 && !lastRing) ? 1 : S;
  }
  auto isRing = [&](int i) { return i == 0 ? firstRing : i == n - 1 ? lastRing : 1; };
  // Two single vertices span no surface, so no mesh is made. The NULL then passes by the building
  // block with ok = 0, and the polygon is still freed below.
  obj3dDef *m = n == 2 && !firstRing && !lastRing ? NULL : geomMeshNew(nv, (int64_t)S * (n - 1), 0);
  int ok = m != NULL;
  if (m) {
    vec3dDef axis = {ax[0], ax[1], 0};
    if (vec3dLength(&axis) == 0.0f)
      axis.y = 1.0f;  // no direction given: the y axis
    for (int i = 0; i < n; i++) {
      vec3dDef p = {P[i].x - origin.x, P[i].y - origin.y, 0};
      for (int R = 0; R < (isRing(i) ? S : 1); R++) {
        mat3dDef rot;
        // Integer division makes the angle a whole degree: 7 sections stand at 0, 51, 102, 154,
        // 205, 257 and 308. Above 360 sections some neighbours in a ring get the same angle and
        // coincide.
        mat3dFromAxisAngle(&axis, R * 360 / S, &rot);
        vec3dDef q;
        vec3dRotate(&q, &p, &rot);
        vertex3dDef *v = &m->vertices[start[i] + R];
        v->x = q.x;
        v->y = q.y;
        v->z = q.z;
      }
    }
    // Band i joins point i to point i + 1; a single vertex closes its band
    // as a fan of triangles.
    for (int i = 0; i + 1 < n; i++) {
      int a = start[i], b = start[i + 1];
      for (int R = 0; R < S; R++) {
        // The wrap to 0 after the last section closes the ring. All three face forms below run
        // from R1 to R on the ring of point i and from R to R1 on that of point i + 1, so
        // neighbouring faces wind the same way.
        int R1 = (R + 1) % S;
        face3dDef *f = &m->faces[S * i + R];
        if (!isRing(i)) {
          const int t[3] = {a, b + R, b + R1};
          ok &= geomSetFace(f, t, 3);
        } else if (!isRing(i + 1)) {
          const int t[3] = {b, a + R1, a + R};
          ok &= geomSetFace(f, t, 3);
        } else {
          const int q[4] = {a + R1, a + R, b + R, b + R1};
          ok &= geomSetFace(f, q, 4);
        }
      }
    }
  }
  poly2dFree(poly);
  return geomLatheFinish(m, ok, S);
}

// ---- Skin and extrusion ------------------------------------------------------------------

void mat3dAlignZ(const vec3dDef *p, const vec3dDef *from, const vec3dDef *q, const vec3dDef *to, mat3dDef *out)
{
  float dot = vec3dDot(from, to);
  // Rounding can push the product of two unit vectors just past 1, where the arc cosine does not
  // exist, so it is clamped. A NaN fails dot == dot and counts as 1, which means no turn.
  dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot == dot ? dot : 1.0f;
  int angle = (int)(acosDeg(dot) + 0.5f);
  vec3dDef cross;
  vec3dCross(&cross, from, to);
  // The arc cosine does not tell left from right; the sign of cross.z does. From (1, 0, 0) to (0,
  // -1, 0) the angle is 90 and cross.z is -1, which gives 270.
  if (angle != 0 && cross.z < 0.0f)
    angle = 360 - angle;
  angle = degIndex(angle);
  const vec3dDef z = {0, 0, 1};
  mat3dFromAxisAngle(&z, angle, out);
  vec3dDef rp;
  vec3dRotate(&rp, p, out);
  // The move is what is missing after the turn. If p = (1, 0, 0) turns by 90 degrees to (0, 1, 0)
  // and q is (5, 5, 0), it is (5, 4, 0).
  out->m[3] = q->x - rp.x;
  out->m[7] = q->y - rp.y;
  out->m[11] = q->z - rp.z;
}

namespace {

// The flat faces of the shape, its polygons and the flattened path, which the
// skin and the extrusion share; ok() when all three exist and agree.
struct sweepDef {
  // Keep this order of members: C++ initialises them as declared, and polys tests base while path
  // tests polys. A step that fails leaves those after it NULL.
  obj3dDef *base;
  poly2dSetDef *polys;
  poly3dDef *path;
  sweepDef(const shape2dDef *shape, int shapeSteps, const curve3dDef *curve, int pathSteps)
      : base(shape && curve ? shape2dToObj3d(shape, shapeSteps, 0.0f) : NULL),
        polys(base ? shape2dToPolygons(shape, shapeSteps) : NULL),
        path(polys ? curve3dToPoly3d(curve, pathSteps < 1 ? 1 : pathSteps) : NULL)
  {
  }
  ~sweepDef()
  {
    obj3dFree(base);
    poly2dSetFree(polys);
    poly3dFree(path);
  }
  bool ok() const
  {
    // A path that is not NULL implies the other two. The point total is compared because sides()
    // uses polygon positions directly as vertex numbers of the base.
    if (!path || path->count < 1)
      return false;
    int64_t total = 0;
    for (int i = 0; i < polys->count; i++)
      total += polys->polygons[i].count;
    return total == base->nbVertices;
  }
  // The side quads between the m layers of N points, layer after layer and
  // polygon after polygon: corners t, t + 1 on one layer and t + 1, t on the
  // next, the cycle begun at corner `first`.  Returns the face after them.
  face3dDef *sides(face3dDef *f, int m, int first, int *ok) const
  {
    const int N = base->nbVertices;
    for (int o = 0; *ok && o + 1 < m; o++) {
      int s = 0;
      for (int pi = 0; pi < polys->count; pi++) {
        // The wrap stays inside the polygon: with s = 4 and n = 3 the last side runs from 6 back
        // to 4. An empty polygon skips the loop, so % n does not divide by zero.
        const int n = polys->polygons[pi].count;
        for (int k = 0; k < n; k++) {
          const int q[4] = {s + k + o * N, s + (k + 1) % n + o * N, s + (k + 1) % n + (o + 1) * N,
                            s + k + (o + 1) * N};
          // Rotating the corners changes where the face begins, not how it winds. For N = n = 4
          // and k = 3 on the first layer, q is 3, 0, 4, 7, and first = 1 gives 0, 4, 7, 3.
          const int r[4] = {q[first % 4], q[(first + 1) % 4], q[(first + 2) % 4], q[(first + 3) % 4]};
          *ok &= geomSetFace(f++, r, 4);
        }
        s += n;
      }
    }
    // After a failure f need not be at the end of the sides, so callers test ok before they use it
    // for a cap.
    return f;
  }
  // Cap faces: the base faces (reversed and raised by shift for the far end).
  int cap(face3dDef *faces, int shift, int reversed) const
  {
    int ok = 1;
    for (int i = 0; i < base->nbFaces; i++) {
      const face3dDef *b = &base->faces[i];
      std::vector<int> idx(b->nbPoints);
      // With N = 4 and three layers the far cap has shift 8, and a base face 0 1 2 3 becomes 11 10
      // 9 8. The reversal turns it away from the near cap, so the two face opposite ways.
      for (int k = 0; k < b->nbPoints; k++)
        idx[k] = b->vertexIndexes[reversed ? b->nbPoints - 1 - k : k] + shift;
      ok &= geomSetFace(&faces[i], idx.data(), b->nbPoints);
    }
    return ok;
  }
};

// A unit copy of v (unchanged when of length 0).
vec3dDef unit(vec3dDef v)
{
  vec3dNormalize(&v);
  return v;
}

}  // namespace

obj3dDef *obj3dNewSkin(const shape2dDef *shape, const curve3dDef *path, int shapeSteps, int pathSteps,
                       int startCap, int endCap)
{
  sweepDef sw(shape, shapeSteps, path, pathSteps);
  if (!sw.ok())
    return NULL;
  const int N = sw.base->nbVertices, F = sw.base->nbFaces, m = sw.path->count;
  const int64_t sides = (int64_t)(m - 1) * N;
  obj3dDef *mesh = geomMeshNew((int64_t)N * m, sides + (startCap ? F : 0) + (endCap ? F : 0), 0);
  int ok = mesh != NULL;
  if (!mesh)
    return NULL;
  const point3dDef *Q = sw.path->points;
  const vec3dDef q0 = {Q[0].x, Q[0].y, Q[0].z}, xAxis = {1, 0, 0};
  // t counts on across the polygons and so matches the vertex order that the caps and sides()
  // index.
  int t = 0;
  for (int pi = 0; ok && pi < sw.polys->count; pi++) {
    const poly2dDef *poly = &sw.polys->polygons[pi];
    const int n = poly->count;
    for (int k = 0; ok && k < n; k++, t++) {
      const poly2dPointDef &p = poly->points[k], &next = poly->points[(k + 1) % n],
                           &prev = poly->points[(k + n - 1) % n];
      // a and b both point backwards along the outline, so u is the direction midway between the
      // two sides at p. For prev (0, 0), p (1, 0), next (1, 1) it points down and left, a turn of
      // 225 degrees. Where prev and next coincide they cancel, u stays zero and the turn is 90.
      vec3dDef a = unit({p.x - next.x, p.y - next.y, 0}), b = unit({prev.x - p.x, prev.y - p.y, 0}), u;
      vec3dAdd(&u, &a, &b);
      u = unit(u);
      mat3dDef turn;
      mat3dAlignZ(&q0, &xAxis, &q0, &u, &turn);
      // A fresh copy for each outline point, so that its turn starts from the path as given and
      // not from the previous point's turn.
      poly3dDef *c = poly3dCopy(sw.path);
      ok = c != NULL;
      if (!c)
        break;
      poly3dTransform(c, &turn);
      for (int o = 0; o < m; o++) {
        vertex3dDef *v = &mesh->vertices[(int64_t)o * N + t];
        // Subtracting the turned path's own first point puts layer 0 exactly on the outline in x
        // and y. The height is not relative: z comes straight from the path.
        v->x = p.x + c->points[o].x - c->points[0].x;
        v->y = p.y + c->points[o].y - c->points[0].y;
        v->z = c->points[o].z;
      }
      poly3dFree(c);
    }
  }
  face3dDef *f = mesh->faces;
  if (ok && startCap) {
    ok = sw.cap(f, 0, 0);
    f += F;
  }
  // The face order is fixed by f: it has moved on by F only if there is a start cap. A path of one
  // point adds no sides here, just the caps asked for.
  f = sw.sides(f, m, 0, &ok);
  if (ok && endCap)
    ok = sw.cap(f, N * (m - 1), 1);
  return geomMeshFinish(mesh, ok);
}

obj3dDef *obj3dNewExtrude(const shape2dDef *shape, const curve3dDef *path, int convexCaps, int shapeSteps,
                          int pathSteps)
{
  sweepDef sw(shape, shapeSteps, path, pathSteps);
  // A path of one point gives no direction to extrude along.
  if (!sw.ok() || sw.path->count < 2)
    return NULL;
  const int N = sw.base->nbVertices, F = sw.base->nbFaces, m = sw.path->count;
  obj3dDef *mesh = geomMeshNew((int64_t)N * m, (int64_t)(m - 1) * N + 2 * (int64_t)F, 0);
  if (!mesh)
    return NULL;
  int ok = 1;
  const point3dDef *Q = sw.path->points;
  const vec3dDef origin = {0, 0, 0}, z = {0, 0, 1};
  for (int k = 0; ok && k < m; k++) {
    // Neighbours are clamped at the ends, so an end uses its single segment. On the path (0, 0,
    // 0), (0, 0, 4), (4, 0, 4) the middle section faces along (4, 0, 4), halfway round the bend.
    const point3dDef &a = Q[k == 0 ? 0 : k - 1], &b = Q[k == m - 1 ? m - 1 : k + 1];
    vec3dDef d = unit({b.x - a.x, b.y - a.y, b.z - a.z}), at = {Q[k].x, Q[k].y, Q[k].z};
    // Each section starts from the untouched flat shape, so the turns do not add up along the
    // path.
    obj3dDef *copy = obj3dCopy(sw.base);
    ok = copy != NULL;
    if (!copy)
      break;
    obj3dAlign(copy, &origin, &z, &at, &d);
    for (int i = 0; i < N; i++) {
      vertex3dDef *v = &mesh->vertices[(int64_t)k * N + i];
      v->x = copy->vertices[i].x;
      v->y = copy->vertices[i].y;
      v->z = copy->vertices[i].z;
    }
    obj3dFree(copy);
  }
  face3dDef *f = mesh->faces;
  ok = ok && sw.cap(f, 0, 0);
  f += F;
  f = sw.sides(f, m, 1, &ok);
  ok = ok && sw.cap(f, N * (m - 1), 1);
  mesh = geomMeshFinish(mesh, ok);
  if (mesh && convexCaps) {
    // Splitting a face keeps its first part in its place and adds the others
    // after it: walked from the last cap down, the caps still to split keep
    // their indices.
    const int endFirst = (m - 1) * N + F;
    // For N = 4, m = 2 and F = 1 the end cap is face 5, after one start cap and four sides. The
    // end caps go first because splitting a start cap would move them.
    for (int i = F - 1; i >= 0; i--)
      obj3dFaceToConvex(mesh, endFirst + i);
    for (int i = F - 1; i >= 0; i--)
      obj3dFaceToConvex(mesh, i);
  }
  return mesh;
}

// ---- Height grids ----------------------------------------------------------------------

obj3dDef *obj3dFromHeightGrid(int W, int H, const float *heights, float cell, const rasterDef *texture)
{
  if (!heights || W < 2 || H < 2 || (int64_t)W * H > INT32_MAX / (int)sizeof(point3dDef) / 2)
    return NULL;
  // For a 3 x 3 grid this gives 8 triangles and 16 edges: 6 along the rows, 6 along the columns
  // and 4 diagonals.
  const int64_t nf = 2 * (int64_t)(W - 1) * (H - 1), ne = (int64_t)(3 * W - 3) * (H - 1) + W + H - 2;
  obj3dDef *m = geomMeshNew((int64_t)W * H, nf, 0);
  if (!m)
    return NULL;
  float lo = heights[0], hi = heights[0];
  for (int64_t i = 0; i < (int64_t)W * H; i++) {
    lo = fminf(lo, heights[i]);
    hi = fmaxf(hi, heights[i]);
  }
  // Halved first: two heights past half the float range would overflow
  // their sum (the same value otherwise, halving being exact).
  const float mid = hi / 2 + lo / 2;
  for (int j = 0; j < H; j++)
    for (int k = 0; k < W; k++) {
      vertex3dDef *v = &m->vertices[j * W + k];
      // With integer halves an odd side is centred (W = 5 runs from -2 to 2 cells) and an even one
      // is not (W = 4 runs from -2 to 1).
      v->x = (float)(k - W / 2) * cell;
      v->y = (float)(j - H / 2) * cell;
      v->z = heights[j * W + k] - mid;
    }
  int ok = 1;
  if (texture) {
    // nbTextures is raised only once the pyramid exists, so the clean-up below can take it as the
    // sign that there is one to free.
    m->textures = (midmapDef **)memAlloc(sizeof(midmapDef *));
    if (m->textures && (m->textures[0] = midmapNew(texture, 0)) != NULL)
      m->nbTextures = 1;
    else
      ok = 0;
  }
  // Texels per grid step. A raster 256 wide on W = 4 gives 64, so the columns fall on texels 0,
  // 64, 128 and 192, all inside the raster.
  const float sx = texture ? (float)texture->width / (float)W : 0, sy = texture ? (float)texture->height / (float)H : 0;
  for (int j = 0; ok && j + 1 < H; j++)
    for (int k = 0; ok && k + 1 < W; k++) {
      face3dDef *f = &m->faces[2 * (j * (W - 1) + k)];
      // Both triangles share the diagonal from the right corner of row j to the left corner of row
      // j + 1. For W = 3 the first cell gives 0 1 3 and 3 1 4; pos below lists its texels in this
      // same corner order.
      const int t1[3] = {j * W + k, j * W + k + 1, (j + 1) * W + k};
      const int t2[3] = {(j + 1) * W + k, j * W + k + 1, (j + 1) * W + k + 1};
      ok = geomSetFace(&f[0], t1, 3) && geomSetFace(&f[1], t2, 3);
      if (!ok || !texture)
        continue;
      const int A = (int)((float)k * sx), D = (int)((float)(k + 1) * sx), C = (int)((float)j * sy),
                E = (int)((float)(j + 1) * sy);
      const int pos[2][3][2] = {{{A, C}, {D, C}, {A, E}}, {{A, E}, {D, C}, {D, E}}};
      for (int t = 0; ok && t < 2; t++) {
        ok = face3dSetTexture(&f[t], 0);
        if (ok)
          memcpy(face3dTexturePos(&f[t]), pos[t], sizeof pos[t]);
        f[t].drawFunc = draw3dFaceTextureFlat;
      }
    }
  obj3dUpdateGeometry(m);
  // An earlier failure also leaves edges NULL, so one exit serves for both.
  m->edges = ok ? (segmentDef *)memCalloc(ne, sizeof(segmentDef)) : NULL;
  if (!m->edges) {
    if (m->nbTextures)
      midmapFree(m->textures[0]);  // the mesh does not own its pyramids
    obj3dFree(m);
    return NULL;
  }
  // The edges follow from the grid; each is written with its low vertex first.
  int e = 0;
  auto edge = [&](int v0, int v1, int f0, int f1) {
    segmentDef *s = &m->edges[e++];
    s->vertex0 = v0;
    s->vertex1 = v1;
    s->face0 = f0;
    s->face1 = f1;
    s->attr[0] = 1;
    s->attr[1] = 215;
  };
  for (int j = 0; j + 1 < H; j++)
    for (int k = 0; k + 1 < W; k++) {
      const int f1 = 2 * (j * (W - 1) + k), f2 = f1 + 1;
      // A border edge names its one face twice. Each cell writes its row j side, diagonal and
      // right side, and the left and last-row borders are added where they occur, so no edge is
      // written twice.
      if (k == 0)
        edge(j * W, (j + 1) * W, f1, f1);
      // The face across is the second triangle of the same cell one row back. For W = 3, j = 1, k
      // = 0, f1 is 4 and that neighbour is 1.
      edge(j * W + k, j * W + k + 1, f1, j > 0 ? 2 * ((j - 1) * (W - 1) + k) + 1 : f1);
      edge(j * W + k + 1, (j + 1) * W + k, f1, f2);
      // The next cell's first triangle is f1 + 2, and it has this edge as its left side; the last
      // column has no next cell.
      edge(j * W + k + 1, (j + 1) * W + k + 1, f2, k < W - 2 ? f1 + 2 : f2);
      if (j == H - 2)
        edge((j + 1) * W + k, (j + 1) * W + k + 1, f2, f2);
    }
  // Three edges per cell plus H - 1 on the left and W - 1 on the last row add up to ne, so the
  // array is filled exactly.
  m->nbEdges = e;
  return m;
}

obj3dDef *obj3dFromHeightRaster(const rasterDef *raster, float cell, const rasterDef *texture)
{
  if (!raster || !raster->pixels || raster->width < 2 || raster->height < 2)
    return NULL;
  int64_t n = (int64_t)raster->width * raster->height;
  std::vector<float> z((size_t)n);
  // The cast to int32_t keeps the sign, so a pixel of 0xFFFFFFFF is the height -1. Heights beyond
  // 2^24 in size may be rounded, as a float cannot hold every integer there.
  for (int64_t i = 0; i < n; i++)
    z[(size_t)i] = (float)(int32_t)raster->pixels[i];
  return obj3dFromHeightGrid(raster->width, raster->height, z.data(), cell, texture);
}
