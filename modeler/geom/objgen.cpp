// The primitive object generators.
#include "objgen.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "facerepl.h"
#include "geomint.h"
#include "shapeface.h"
#include "tables.h"
#include "triangul.h"

// ---- Building blocks ------------------------------------------------------------------

// A mesh of nv zeroed vertices and nf default faces (nothing else); NULL when
// memory runs out or a count is past what the arrays can hold.
obj3dDef *geomMeshNew(int64_t nv, int64_t nf, int withNormals)
{
  // The counts arrive as 64-bit values so that a caller's product can be compared before it is
  // narrowed to int. At least one face is required, while zero vertices are accepted and leave the
  // vertex and normal arrays NULL.
  if (nv < 0 || nf <= 0 || nv > INT32_MAX / (int)sizeof(point3dDef) || nf > INT32_MAX / (int)sizeof(face3dDef))
    return NULL;
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  m->vertices = nv > 0 ? (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef)) : NULL;
  m->normals = withNormals && nv > 0 ? (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef)) : NULL;
  m->faces = face3dArrayNew((int)nf);
  if ((nv > 0 && !m->vertices) || (withNormals && nv > 0 && !m->normals) || !m->faces) {
    obj3dFree(m);
    return NULL;
  }
  // The counts are stored only once every requested array exists, so the failure path above never
  // frees a record that claims elements it lacks.
  m->nbVertices = (int)nv;
  m->nbNormals = withNormals ? (int)nv : 0;
  m->nbFaces = (int)nf;
  return m;
}

static void setPoint(vertex3dDef *p, float x, float y, float z)
{
  p->x = x;
  p->y = y;
  p->z = z;
}

// Gives the face its corners; 0 when memory runs out.
int geomSetFace(face3dDef *f, const int *idx, int n)
{
  // The indexes are copied, so callers can reuse one local array for face after face. The face
  // must not own corners yet, because the old pointer is overwritten without being freed.
  f->vertexIndexes = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
  if (!f->vertexIndexes)
    return 0;
  memcpy(f->vertexIndexes, idx, (size_t)n * sizeof(int));
  // Set after the allocation has succeeded, so a failed face does not claim corners it has no
  // indexes for.
  f->nbPoints = n;
  return 1;
}

// A smooth face: normal index = vertex index, "default.smooth", Phong.
static int setSmoothFace(face3dDef *f, const int *idx, int n)
{
  if (!geomSetFace(f, idx, n))
    return 0;
  f->normalIndexes = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
  if (!f->normalIndexes)
    return 0;
  // Sharing the indexes works only in meshes whose normals array runs parallel to the vertices, as
  // geomMeshNew makes it when asked for normals.
  memcpy(f->normalIndexes, idx, (size_t)n * sizeof(int));
  face3dSetMaterial(f, &defaultSmoothMat);
  f->drawFunc = draw3dFacePhong;
  return 1;
}

// Planes, bounding sphere and edges of a freshly built mesh; NULL (the mesh
// freed) when some face could not be made or memory runs out.
obj3dDef *geomMeshFinish(obj3dDef *m, int ok)
{
  // A NULL mesh passes through, so generators can hand over the result of a failed geomMeshNew
  // unchecked. From here on the mesh belongs to this function: callers must use the returned
  // pointer, since any failure frees the mesh.
  if (!m)
    return NULL;
  // Faces with fewer than three corners have no plane, so one of them rejects the whole mesh even
  // when every allocation worked.
  for (int i = 0; ok && i < m->nbFaces; i++)
    ok = m->faces[i].nbPoints >= 3;
  m->nbBoundSpheres = 0;
  m->nbEdges = 0;
  if (ok) {
    obj3dUpdateGeometry(m);
    ok = obj3dBuildEdges(m, NULL);
  }
  if (!ok) {
    obj3dFree(m);
    return NULL;
  }
  return m;
}

obj3dDef *geomLatheFinish(obj3dDef *m, int ok, int sections)
{
  m = geomMeshFinish(m, ok);
  if (!m)
    return NULL;
  // Coplanar neighbours are joined; a join rebuilds the edges, so the same
  // position is tried again after one.
  for (int e = 0; e < m->nbEdges;) {
    int fa = m->edges[e].face0, fb = m->edges[e].face1;
    if (fa != fb && obj3dJoinFaces(m, fa, fb))
      continue;
    e++;
  }
  // This is 360 / sections rounded to the nearest degree, the turn between neighbouring sections:
  // 16 sections give (8 + 360) / 16 = 23 for 22.5. The count must not be 0; obj3dNewLathe passes
  // its clamped value, at least 3.
  obj3dSmoothByAngle(m, (sections / 2 + 360) / sections);
  return m;
}

// ---- Box --------------------------------------------------------------------------------

obj3dDef *obj3dNewBox(const vec3dDef *size, int nx, int ny, int nz)
{
  nx = nx < 1 ? 1 : nx;
  ny = ny < 1 ? 1 : ny;
  nz = nz < 1 ? 1 : nz;
  if (nx > OBJGEN_BOX_MAX_DIVISIONS || ny > OBJGEN_BOX_MAX_DIVISIONS || nz > OBJGEN_BOX_MAX_DIVISIONS)
    return NULL;
  float sx = size->x, sy = size->y, sz = size->z;
  float hx = sx / 2, hy = sy / 2, hz = sz / 2;
  int v = 2 * (nx + ny);
  // These are nz + 1 rings of v points plus (nx - 1)(ny - 1) inner points for each cap. With nx 2,
  // ny 3, nz 1 that is 2 * 10 + 2 * 2 = 24 vertices, and the faces are 10 on the sides and 12 on
  // the caps. The loops below must produce exactly these counts, as they fill the arrays without
  // checking.
  int64_t nv = (int64_t)(2 * nz - 2) * (nx + ny) + 2 * (int64_t)(nx + 1) * (ny + 1);
  int64_t nf = 2 * ((int64_t)nx * ny + (int64_t)nx * nz + (int64_t)ny * nz);
  obj3dDef *m = geomMeshNew(nv, nf, 0);
  if (!m)
    return NULL;
  vertex3dDef *p = m->vertices;
  // Each ring starts at (hx, hy) and runs counter-clockwise seen from +z. The later sides start at
  // k = 1 to avoid repeating a corner, and the last one stops before ny because the ring closes on
  // its first point. The index arithmetic of the side and cap faces depends on this order.
  for (int j = 0; j <= nz; j++) {
    float z = hz - j * sz / nz;
    for (int k = 0; k <= nx; k++)
      setPoint(p++, hx - k * sx / nx, hy, z);
    for (int k = 1; k <= ny; k++)
      setPoint(p++, -hx, hy - k * sy / ny, z);
    for (int k = 1; k <= nx; k++)
      setPoint(p++, k * sx / nx - hx, -hy, z);
    for (int k = 1; k < ny; k++)
      setPoint(p++, hx, k * sy / ny - hy, z);
  }
  // Inner cap points follow all the rings, the top cap's before the bottom's. There are none when
  // nx or ny is 1.
  const int innerTop = (nz + 1) * v, inner = (nx - 1) * (ny - 1);
  for (int cap = 0; cap < 2; cap++)
    for (int k = 1; k < ny; k++)
      for (int l = 1; l < nx; l++)
        setPoint(p++, hx - l * sx / nx, hy - k * sy / ny, cap ? -hz : hz);
  // Index of the cap point at column l, row m of the ring starting at ring
  // whose inner points start at first.
  auto capIndex = [&](int ring, int first, int l, int mm) {
    // Border points reuse ring vertices, so caps and sides meet in shared edges. This test must
    // precede the one for l == 0, since corner (0, 0) would otherwise give ring + v, one past the
    // ring.
    if (mm == 0)
      return ring + l;
    if (l == nx)
      return ring + nx + mm;
    // The ring passes this row against the direction of l, hence the minus. With nx 2 and ny 3,
    // column 1 is ring + 4 + 3 - 1 = ring + 6, the first point after the corner at ring + 5.
    if (mm == ny)
      return ring + 2 * nx + ny - l;
    if (l == 0)
      return ring + v - mm;
    return first + (mm - 1) * (nx - 1) + (l - 1);
  };
  int ok = 1, f = 0;
  for (int b = 0; b < nz; b++)
    for (int i = 0; i < v; i++) {
      // Goes down from ring b to the next one, then along it and back up, which turns the normal
      // outwards. The modulo joins the last column to the first.
      const int q[4] = {b * v + i, (b + 1) * v + i, (b + 1) * v + (i + 1) % v, b * v + (i + 1) % v};
      ok &= geomSetFace(&m->faces[f++], q, 4);
    }
  for (int l = 0; l < nx; l++)
    for (int mm = 0; mm < ny; mm++) {
      const int q[4] = {capIndex(0, innerTop, l, mm), capIndex(0, innerTop, l + 1, mm),
                        capIndex(0, innerTop, l + 1, mm + 1), capIndex(0, innerTop, l, mm + 1)};
      ok &= geomSetFace(&m->faces[f++], q, 4);
    }
  const int ringB = nz * v, innerB = innerTop + inner;
  for (int l = 0; l < nx; l++)
    for (int mm = 0; mm < ny; mm++) {
      // The corners run the opposite way from the top cap's, so these faces point to -z.
      const int q[4] = {capIndex(ringB, innerB, l, mm), capIndex(ringB, innerB, l, mm + 1),
                        capIndex(ringB, innerB, l + 1, mm + 1), capIndex(ringB, innerB, l + 1, mm)};
      ok &= geomSetFace(&m->faces[f++], q, 4);
    }
  return geomMeshFinish(m, ok);
}

// ---- Cylinder, sphere, grid ------------------------------------------------------------

obj3dDef *obj3dNewCylinder(float radius, float height, int rings, int sides, int topCap, int bottomCap)
{
  int r = rings < 1 ? 1 : rings, n = sides < 3 ? 3 : sides;
  if (r > OBJGEN_MAX_SIDES || n > OBJGEN_MAX_SIDES)
    return NULL;
  int64_t nv = (int64_t)n * (r + 1);
  int64_t nf = (int64_t)n * r + (topCap ? 1 : 0) + (bottomCap ? 1 : 0);
  obj3dDef *m = geomMeshNew(nv, nf, 1);
  if (!m)
    return NULL;
  for (int j = 0; j <= r; j++) {
    float z = height / 2 - height * j / r;
    for (int i = 0; i < n; i++) {
      // Integer division keeps the angle whole for the degree tables: with 7 sides the first
      // angles are 0, 51, 102 and 154, so the sides are not all equally wide.
      int a = i * 360 / n;
      setPoint(&m->vertices[j * n + i], radius * cosDeg(a), radius * sinDeg(a), z);
      // The normals are horizontal and serve the side quads only. The caps are made with
      // geomSetFace, which gives them no normal indexes, so they stay flat and the rim keeps a
      // hard edge.
      setPoint(&m->normals[j * n + i], cosDeg(a), sinDeg(a), 0);
    }
  }
  int ok = 1, f = 0;
  std::vector<int> cap(n);
  if (topCap) {
    for (int i = 0; i < n; i++)
      cap[i] = i;
    ok &= geomSetFace(&m->faces[f++], cap.data(), n);
  }
  if (bottomCap) {
    // Walks the last ring backwards to face -z: with 4 sides and one band the corners are 7, 6, 5,
    // 4.
    for (int i = 0; i < n; i++)
      cap[i] = (int)nv - 1 - i;
    ok &= geomSetFace(&m->faces[f++], cap.data(), n);
  }
  for (int j = 0; j < r; j++)
    for (int i = 0; i < n; i++) {
      const int q[4] = {j * n + (i + 1) % n, j * n + i, (j + 1) * n + i, (j + 1) * n + (i + 1) % n};
      ok &= setSmoothFace(&m->faces[f++], q, 4);
    }
  return geomMeshFinish(m, ok);
}

obj3dDef *obj3dNewSphere(float radius, int sides, int rings)
{
  int s = sides < 3 ? 3 : sides, g = rings < 3 ? 3 : rings;
  if (s > OBJGEN_MAX_SIDES || g > OBJGEN_MAX_SIDES)
    return NULL;
  // Two poles plus g - 1 rings of s points between them. For 4 sides and 3 rings that makes 10
  // vertices, and 4 + 4 + 4 = 12 faces from the north fan, the single band and the south fan.
  int64_t nv = (int64_t)s * (g - 1) + 2;
  obj3dDef *m = geomMeshNew(nv, (int64_t)s * g, 1);
  if (!m)
    return NULL;
  const int south = (int)nv - 1;
  setPoint(&m->vertices[0], 0, 0, radius);
  setPoint(&m->normals[0], 0, 0, 1);
  setPoint(&m->vertices[south], 0, 0, -radius);
  setPoint(&m->normals[south], 0, 0, -1);
  for (int i = 1; i < g; i++) {
    int e = i * 180 / g;
    for (int l = 0; l < s; l++) {
      int a = l * 360 / s, at = 1 + (i - 1) * s + l;
      float nx = sinDeg(e) * cosDeg(a), ny = sinDeg(e) * sinDeg(a), nz = cosDeg(e);
      setPoint(&m->normals[at], nx, ny, nz);
      // The sphere is centred on the origin, so a vertex is its unit normal scaled by the radius.
      setPoint(&m->vertices[at], radius * nx, radius * ny, radius * nz);
    }
  }
  // Index of point l on ring i, where i runs from 1 to g - 1 because vertex 0 is the pole. The
  // column wraps, so callers may pass l + 1 freely: with 4 sides R(2, 4) is 5, the same as R(2,
  // 0).
  auto R = [&](int i, int l) { return 1 + (i - 1) * s + (l % s); };
  int ok = 1, f = 0;
  for (int k = 0; k < s; k++) {
    const int t[3] = {0, 1 + k, 1 + (k + 1) % s};
    ok &= setSmoothFace(&m->faces[f++], t, 3);
  }
  for (int i = 1; i <= g - 2; i++)
    for (int l = 0; l < s; l++) {
      const int q[4] = {R(i, l + 1), R(i, l), R(i + 1, l), R(i + 1, l + 1)};
      ok &= setSmoothFace(&m->faces[f++], q, 4);
    }
  for (int k = 0; k < s; k++) {
    // The two ring points are swapped compared with the north fan, which keeps the winding outward
    // at the opposite pole.
    const int t[3] = {south, R(g - 1, k + 1), R(g - 1, k)};
    ok &= setSmoothFace(&m->faces[f++], t, 3);
  }
  return geomMeshFinish(m, ok);
}

obj3dDef *obj3dNewGrid(float sizeX, float sizeY, int nx, int ny, int twoSided)
{
  nx = nx < 2 ? 2 : nx;
  ny = ny < 2 ? 2 : ny;
  if (nx > OBJGEN_GRID_MAX_POINTS || ny > OBJGEN_GRID_MAX_POINTS)
    return NULL;
  int64_t cells = (int64_t)(nx - 1) * (ny - 1);
  obj3dDef *m = geomMeshNew((int64_t)nx * ny, twoSided ? 2 * cells : cells, 0);
  if (!m)
    return NULL;
  // The clamp to at least 2 points keeps both divisors above zero. Three points over a size of 4
  // lie at -2, 0 and 2.
  for (int j = 0; j < nx; j++)
    for (int k = 0; k < ny; k++)
      setPoint(&m->vertices[j * ny + k], j * sizeX / (nx - 1) - sizeX / 2, k * sizeY / (ny - 1) - sizeY / 2, 0);
  int ok = 1, f = 0;
  for (int side = 0; side < (twoSided ? 2 : 1); side++)
    for (int j = 0; j < nx - 1; j++)
      for (int k = 0; k < ny - 1; k++) {
        int a = j * ny + k, b = (j + 1) * ny + k;
        // Both sides use the same four vertices; only the direction round the cell differs, so a
        // two-sided grid doubles its faces but not its vertices.
        const int front[4] = {a, b, b + 1, a + 1}, back[4] = {a, a + 1, b + 1, b};
        ok &= geomSetFace(&m->faces[f++], side ? back : front, 4);
      }
  return geomMeshFinish(m, ok);
}

// ---- From shapes ------------------------------------------------------------------------

// Mean of the polygon's points (it has at least one).
static void polyMean(const poly2dDef *poly, float *mx, float *my)
{
  // Averages the points, not the area, so closely spaced points pull the result towards them. The
  // count must be positive because it divides the sums.
  float sx = 0, sy = 0;
  for (int i = 0; i < poly->count; i++) {
    sx += poly->points[i].x;
    sy += poly->points[i].y;
  }
  *mx = sx / poly->count;
  *my = sy / poly->count;
}

obj3dDef *obj3dFromPoly2d(const poly2dDef *poly)
{
  if (!poly || poly->count <= 0)
    return NULL;
  int n = poly->count;
  obj3dDef *m = geomMeshNew(n, 1, 0);
  if (!m)
    return NULL;
  float mx, my;
  polyMean(poly, &mx, &my);
  std::vector<int> idx(n);
  for (int i = 0; i < n; i++) {
    setPoint(&m->vertices[i], poly->points[i].x - mx, poly->points[i].y - my, 0);
    // Reverse order is the first guess; the vertices themselves keep the polygon's order either
    // way.
    idx[i] = n - 1 - i;
  }
  face3dDef *f = &m->faces[0];
  if (!geomSetFace(f, idx.data(), n)) {
    obj3dFree(m);
    return NULL;
  }
  face3dComputePlane(m, f);
  // The first guess faced -z, so the corners are rewritten in forward order and the plane computed
  // again. The negated test also sends a NaN normal this way.
  if (!(f->norm.z >= 0.0f)) {
    for (int i = 0; i < n; i++)
      f->vertexIndexes[i] = i;
    face3dComputePlane(m, f);
  }
  return m;
}

void obj3dAlign(obj3dDef *mesh, const vec3dDef *p, const vec3dDef *from, const vec3dDef *q, const vec3dDef *to)
{
  if (!mesh)
    return;
  // mat3dFromMove leaves the matrix as it was when no turning axis exists:
  // then the move alone places the mesh.
  mat3dDef m;
  mat3dIdentity(&m);
  // Elements 3, 7 and 11 hold the translation.
  m.m[3] = q->x - p->x;
  m.m[7] = q->y - p->y;
  m.m[11] = q->z - p->z;
  mat3dFromMove(p, from, q, to, &m);
  obj3dTransform(mesh, &m);
}

obj3dDef *obj3dNewPyramid(const shape2dDef *shape, float height, int steps)
{
  // The base and the polygons must be flattened with the same steps: the side triangles below find
  // base vertices by the points' position in the polygons.
  obj3dDef *base = shape2dToObj3d(shape, steps, 0.0f);
  poly2dSetDef *polys = shape2dToPolygons(shape, steps);
  obj3dDef *m = NULL;
  if (base && polys) {
    int sides = 0;
    for (int i = 0; i < polys->count; i++)
      sides += polys->polygons[i].count;
    m = geomMeshNew((int64_t)base->nbVertices + 1, (int64_t)sides + base->nbFaces, 0);
  }
  int ok = m != NULL;
  if (m) {
    int apex = base->nbVertices;
    for (int i = 0; i < apex; i++)
      setPoint(&m->vertices[i], base->vertices[i].x, base->vertices[i].y, 0);
    setPoint(&m->vertices[apex], 0, 0, height);
    int f = 0, o = 0;
    for (int i = 0; i < polys->count; i++) {
      int n = polys->polygons[i].count;
      for (int k = 0; k < n; k++) {
        // One triangle per polygon edge, where o is the polygon's first vertex and the modulo
        // closes the outline within it. For polygons of 4 and 3 points the apex is 7 and the last
        // triangle is 6, 4, 7.
        const int t[3] = {o + k, o + (k + 1) % n, apex};
        ok &= geomSetFace(&m->faces[f++], t, 3);
      }
      o += n;
    }
    // The base faces go in last, and obj3dNewCone relies on that when it removes the final face to
    // open the cone.
    for (int i = 0; i < base->nbFaces; i++)
      ok &= geomSetFace(&m->faces[f++], base->faces[i].vertexIndexes, base->faces[i].nbPoints);
  }
  obj3dFree(base);
  poly2dSetFree(polys);
  return geomMeshFinish(m, ok);
}

obj3dDef *obj3dNewCone(float radius, float height, int steps, int closed)
{
  shape2dDef *shape = shape2dNew();
  curve2dDef *circle = curve2dNewCircle(radius);
  // A nonzero result means the shape did not take the circle, so it is freed here; otherwise it
  // goes with the shape.
  if (shape2dAddCurve(shape, circle))
    curve2dFree(circle);
  obj3dDef *m = obj3dNewPyramid(shape, height, steps < 1 ? 1 : steps);
  shape2dFree(shape);
  // The face removal keeps the edges current: the rim edges keep one face.
  if (m && !closed)
    obj3dRemoveFace(m, m->nbFaces - 1);
  return m;
}

obj3dDef *obj3dNewLathe(const shape2dDef *shape, int sections, int steps)
{
  if (!shape || shape->count <= 0)
    return NULL;
  int S = sections < 3 ? 3 : sections;
  if (S > 1 << 16)
    return NULL;
  poly2dDef *poly = curve2dToPoly2d(shape->curves[0], steps < 1 ? 1 : steps);
  if (!poly || poly->count < 3) {
    poly2dFree(poly);
    return NULL;
  }
  int n = poly->count;
  float mx, my;
  polyMean(poly, &mx, &my);
  obj3dDef *profile = obj3dFromPoly2d(poly);
  // Each of the S sections brings n vertices, and each band to the next section n quads.
  obj3dDef *m = profile ? geomMeshNew((int64_t)S * n, (int64_t)S * n, 0) : NULL;
  int ok = m != NULL;
  if (m) {
    mat3dDef up;
    mat3dIdentity(&up);
    mat3dFromEuler(&up, 0, 90, 0);
    obj3dTransform(profile, &up);
    // Read after the quarter turn, because obj3dAlign must start from the direction in which the
    // upright section now faces.
    vec3dDef normal = profile->faces[0].norm, origin = {0, 0, 0};
    for (int k = 0; ok && k < S; k++) {
      int a = k * 360 / S;
      // The section's centre travels round the axis at distance mx, and the tangent is the
      // direction of that travel. At 90 degrees with mx 2 they are (0, 2, 0) and (-2, 0, 0), which
      // is then brought to unit length as obj3dAlign requires.
      vec3dDef at = {mx * cosDeg(a), mx * sinDeg(a), 0}, tangent = {-mx * sinDeg(a), mx * cosDeg(a), 0};
      vec3dNormalize(&tangent);
      // Every section starts from a fresh copy, since obj3dAlign changes its mesh in place and the
      // stored normal describes the unturned profile.
      obj3dDef *copy = obj3dCopy(profile);
      ok = copy != NULL;
      if (copy) {
        obj3dAlign(copy, &origin, &normal, &at, &tangent);
        for (int i = 0; i < n; i++)
          setPoint(&m->vertices[k * n + i], copy->vertices[i].x, copy->vertices[i].y, copy->vertices[i].z);
      }
      obj3dFree(copy);
    }
    for (int k = 0; k < S; k++) {
      int k2 = (k + 1) % S;
      for (int i = 0; i < n; i++) {
        // Joins edge i of this section to the same edge of the next, wrapping round both the
        // outline and the ring. With 3 sections of 4 points the last face is 11, 8, 0, 3.
        const int q[4] = {k * n + i, k * n + (i + 1) % n, k2 * n + (i + 1) % n, k2 * n + i};
        ok &= geomSetFace(&m->faces[k * n + i], q, 4);
      }
    }
  }
  obj3dFree(profile);
  poly2dFree(poly);
  return geomLatheFinish(m, ok, S);
}

obj3dDef *obj3dNewTorus(float radius, float sectionRadius, int sections, int steps)
{
  // A section of no size, or one that reaches the axis, lathes points onto
  // the axis or onto one circle: faces without area whose edges do not
  // pair up.
  if (!(sectionRadius > 0.0f) || !(radius > sectionRadius))
    return NULL;
  shape2dDef *shape = shape2dNew();
  curve2dDef *circle = curve2dNewCircle(sectionRadius);
  if (shape2dAddCurve(shape, circle))
    curve2dFree(circle);
  // Moves the circle off the axis before lathing, because obj3dNewLathe takes the ring's radius
  // from the mean x of the outline.
  shape2dMove(shape, radius, 0);
  obj3dDef *m = obj3dNewLathe(shape, sections, steps < 1 ? 1 : steps);
  shape2dFree(shape);
  return m;
}
