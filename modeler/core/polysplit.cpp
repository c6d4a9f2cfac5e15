// Polygon tests and splitting.
#include "polysplit.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "coreint.h"
#include "facerepl.h"
#include "topoint.h"

namespace {

// Tests single faces for planarity and convexity and cuts them into smaller faces, then applies
// the cuts to meshes. For the convex split, chooseDiagonal finds a reflex corner and a diagonal
// accepted by face3dDiagonalInside, face3dSplitDiagonal cuts there, and face3dConvexParts repeats
// this on both halves. Splits leave the input face alone and return a new array of face records;
// the mesh entries hand those records over and then free just the array. A return of 0 from a
// split means the face stays as it is. Corner positions within a face and vertex indices into the
// mesh are different numbers, and the functions differ in which they take.
struct xyDef {
  float x, y;
};

const vec3dDef &vtx(const vertex3dDef *vertices, const face3dDef *f, int k)
{
  int n = f->nbPoints;
  // The position wraps both ways, so neighbours can be asked for as k - 1 and k + 1: with 5
  // corners, -1 gives 4 and 5 gives 0.
  return vertices[f->vertexIndexes[((k % n) + n) % n]];
}

float planeDistance(const face3dDef *f, const vec3dDef *p)
{
  // This is a true distance only while norm has unit length.
  return fabsf(vec3dDot(&f->norm, p) - f->D);
}

int onPlane(const face3dDef *f, const vertex3dDef *vertices)
{
  for (int k = 0; k < f->nbPoints; k++)
    if (planeDistance(f, &vertices[f->vertexIndexes[k]]) > TOPO_PLANE_TOL)
      return 0;
  return 1;
}

// The two coordinates kept by the dominant-axis projection of normal n.
xyDef project(const vec3dDef *n, const vec3dDef *p)
{
  // The axis choice and its ties must match face3dDominantAxes. Dropping the largest component
  // keeps a flat face from collapsing to a line.
  float ax = fabsf(n->x), ay = fabsf(n->y), az = fabsf(n->z);
  if (az >= ax && az >= ay)
    return {p->x, p->y};
  if (ay >= ax && ay >= az)
    return {p->x, p->z};
  return {p->y, p->z};
}

// (a - b) x (b - c): the turn at b.
void cornerNormal(const vec3dDef &a, const vec3dDef &b, const vec3dDef &c, vec3dDef *out)
{
  vec3dDef u, v;
  // For (0,0,0), (1,0,0), (1,1,0) the result is (0,0,1), so a counter-clockwise turn points
  // towards the viewer. Collinear corners give a zero vector.
  vec3dSub(&u, &a, &b);
  vec3dSub(&v, &b, &c);
  vec3dCross(out, &u, &v);
}

bool strictlyBetween(float lo, float x, float hi)
{
  return lo < x && x < hi;
}

}  // namespace

// ---- Diagonal candidates -------------------------------------------------------

diagonalCandidateDef *diagonalCandidateNew(int position, float key)
{
  diagonalCandidateDef *c = (diagonalCandidateDef *)memAlloc(sizeof(diagonalCandidateDef));
  if (c) {
    c->position = position;
    c->key = key;
  }
  return c;
}

int diagonalCandidateCompare(void *a, void *b)
{
  float ka = ((diagonalCandidateDef *)a)->key, kb = ((diagonalCandidateDef *)b)->key;
  return ka > kb ? -1 : ka < kb ? 1 : 0;
}

void diagonalCandidateFree(diagonalCandidateDef *c)
{
  coreFree(c);
}

// ---- Tests ------------------------------------------------------------------------

int face3dCoplanar(const face3dDef *a, const face3dDef *b, const vertex3dDef *vertices)
{
  for (int k = 0; k < a->nbPoints; k++)
    if (planeDistance(b, &vertices[a->vertexIndexes[k]]) > TOPO_PLANE_TOL)
      return 0;
  // Both directions are needed: a small face can lie within tolerance of a large face's plane
  // while the large one tilts well away from the small one's.
  for (int k = 0; k < b->nbPoints; k++)
    if (planeDistance(a, &vertices[b->vertexIndexes[k]]) > TOPO_PLANE_TOL)
      return 0;
  return 1;
}

int face3dIsConvex(int count, const int *vertexIndexes, const vertex3dDef *vertices)
{
  if (count < 3)
    return 1;
  std::vector<vec3dDef> c((size_t)count);
  for (int k = 0; k < count; k++)
    cornerNormal(vertices[vertexIndexes[k]], vertices[vertexIndexes[(k + 1) % count]],
                 vertices[vertexIndexes[(k + 2) % count]], &c[k]);
  // c[k] belongs to corner k + 1. Opposed neighbours mean that the outline turns one way and then
  // the other.
  for (int k = 0; k + 1 < count; k++)
    if (vec3dDot(&c[k], &c[k + 1]) < 0.0f)
      return 0;
  return 1;
}

int face3dDiagonalInside(const face3dDef *face, const vertex3dDef *vertices, int a, int b)
{
  if (!face || !vertices || !face->vertexIndexes)
    return -1;
  // a and b are vertex indices, not corner positions.
  if (planeDistance(face, &vertices[a]) > TOPO_PLANE_TOL || planeDistance(face, &vertices[b]) > TOPO_PLANE_TOL)
    return -1;
  int n = face->nbPoints;
  std::vector<xyDef> pt((size_t)n);
  for (int k = 0; k < n; k++)
    pt[k] = project(&face->norm, &vertices[face->vertexIndexes[k]]);
  xyDef P = project(&face->norm, &vertices[a]), Q = project(&face->norm, &vertices[b]);
  xyDef d = {Q.x - P.x, Q.y - P.y};
  float xmin = std::min(P.x, Q.x), xmax = std::max(P.x, Q.x);
  float ymin = std::min(P.y, Q.y), ymax = std::max(P.y, Q.y);
  for (int k = 0; k < n; k++) {
    int k1 = (k + 1) % n;
    xyDef K = pt[k], K1 = pt[k1];
    xyDef e = {K1.x - K.x, K1.y - K.y};
    float den = d.x * e.y - e.x * d.y;
    if (den == 0.0f) {
      // A side is parallel to itself, so the diagonal can match one only in this branch; the
      // indices are compared in both directions.
      int va = face->vertexIndexes[k], vb = face->vertexIndexes[k1];
      if ((va == a && vb == b) || (va == b && vb == a))
        return 0;
      bool hit;
      if (d.x == 0.0f)
        hit = strictlyBetween(ymin, K.y, ymax) || strictlyBetween(ymin, K1.y, ymax);
      else if (d.y == 0.0f)
        hit = strictlyBetween(xmin, K.x, xmax) || strictlyBetween(xmin, K1.x, xmax);
      else
        hit = (strictlyBetween(xmin, K.x, xmax) && strictlyBetween(ymin, K.y, ymax)) ||
              (strictlyBetween(xmin, K1.x, xmax) && strictlyBetween(ymin, K1.y, ymax));
      if (hit)
        return 0;
      continue;
    }
    // s runs along the diagonal and u along the side. Both ranges are open, so the sides that meet
    // the diagonal at its own ends, where s is 0 or 1, do not reject it.
    float s = ((P.y - K.y) * e.x - (P.x - K.x) * e.y) / den;
    float u = ((K.y - P.y) * d.x - (K.x - P.x) * d.y) / -den;
    if (strictlyBetween(0.0f, s, 1.0f) && strictlyBetween(0.0f, u, 1.0f))
      return 0;
  }
  // Crossing parity of the midpoint.
  xyDef M = {(P.x + Q.x) / 2.0f, (P.y + Q.y) / 2.0f};
  // Counts the sides above the midpoint. The half-open x range counts a shared corner once and
  // leaves out vertical sides, and the multiplied form avoids a division. In a square from (0,0)
  // to (4,4) with M = (2,1), the top side gives -12 < 0 and counts, the bottom gives 4 < 0 and
  // does not, so the result is inside.
  int crossings = 0;
  xyDef prev = pt[n - 1];
  for (int k = 0; k < n; k++) {
    xyDef cur = pt[k];
    xyDef lo = cur.x <= prev.x ? cur : prev, hi = cur.x <= prev.x ? prev : cur;
    if (lo.x < M.x && M.x <= hi.x && (hi.x - lo.x) * (M.y - lo.y) < (M.x - lo.x) * (hi.y - lo.y))
      crossings++;
    prev = cur;
  }
  return crossings & 1 ? 1 : 2;
}

// ---- Splits --------------------------------------------------------------------------

int face3dSplitDiagonal(face3dDef *face, int i, int j, face3dDef **out)
{
  *out = NULL;
  // With 6 corners, i = 4 and j = 1, the parts are 0, 1, 4, 5 and 1, 2, 3, 4. Both hold the two
  // ends of the cut and keep the corner order, hence the facing. Neighbouring positions would
  // leave a part of 2 corners.
  int n = face->nbPoints, lo = std::min(i, j), hi = std::max(i, j);
  std::vector<int> first, second;
  for (int k = 0; k <= lo; k++)
    first.push_back(k);
  for (int k = hi; k < n; k++)
    first.push_back(k);
  for (int k = lo; k <= hi; k++)
    second.push_back(k);
  face3dDef *two = face3dArrayNew(2);
  if (!two)
    return 0;
  if (!topoFaceFromCorners(&two[0], face, first.data(), (int)first.size(), __FILE__, __LINE__) ||
      !topoFaceFromCorners(&two[1], face, second.data(), (int)second.size(), __FILE__, __LINE__)) {
    face3dRelease(&two[0]);
    face3dRelease(&two[1]);
    memFree(two);
    return 0;
  }
  *out = two;
  return 2;
}

// The reflex corner's best inside diagonal: its far end's position, or -1.
static int chooseDiagonal(const face3dDef *face, const vertex3dDef *vertices, int *reflex)
{
  int n = face->nbPoints;
  const vec3dDef &p0 = vtx(vertices, face, 0);
  // The corner farthest from corner 0 is an extreme point of the outline, so it cannot be reflex
  // and its corner normal can serve as the reference.
  int r = 0;
  float best = -1.0f;
  for (int k = 1; k < n; k++) {
    vec3dDef d;
    vec3dSub(&d, &vtx(vertices, face, k), &p0);
    float len = vec3dDot(&d, &d);
    if (len > best) {
      best = len;
      r = k;
    }
  }
  vec3dDef N, C;
  cornerNormal(vtx(vertices, face, r - 1), vtx(vertices, face, r), vtx(vertices, face, r + 1), &N);
  int s = -1;
  // The loop stops as soon as s is set, so C still holds the normal of corner s when it is used
  // below.
  for (int k = 0; k < n && s < 0; k++) {
    if (k == r)
      continue;
    cornerNormal(vtx(vertices, face, k - 1), vtx(vertices, face, k), vtx(vertices, face, k + 1), &C);
    if (vec3dDot(&C, &N) < 0.0f)
      s = k;
  }
  *reflex = s;
  if (s < 0)
    return -1;
  vec3dDef chord, w;
  vec3dSub(&chord, &vtx(vertices, face, s + 1), &vtx(vertices, face, s - 1));
  // w points from the reflex corner away from its neighbours, into the face. For (0,0), (4,0),
  // (4,4), (2,1), (0,4), s is 3, the chord is (-4,0,0) and C is (0,0,-12), which gives w =
  // (0,-1,0).
  vec3dCross(&w, &chord, &C);
  vec3dNormalize(&w);
  const vec3dDef &vs = vtx(vertices, face, s);
  float h = vec3dDot(&w, &vs);

  std::vector<diagonalCandidateDef *> cands;
  for (int k = 0; k < n; k++) {
    if (k == s)
      continue;
    const vec3dDef &vk = vtx(vertices, face, k);
    float c = vec3dDot(&vk, &w) - h;
    // Keeps corners strictly ahead of s along w. In that example corners 0 and 1 have c = 1, while
    // 2 and 4 have c = -3 and drop out.
    if (!(c > 0.0f))
      continue;
    // The key is the squared distance from the corner to the line through s along w, so a small
    // key means a diagonal running nearly straight ahead. Corners 0 and 1 of the example both get
    // 4.
    vec3dDef foot = w, off;
    vec3dScale(&foot, c);
    vec3dAdd(&foot, &foot, &vs);
    vec3dSub(&off, &foot, &vk);
    diagonalCandidateDef *cand = diagonalCandidateNew(k, vec3dDot(&off, &off));
    if (cand)
      cands.push_back(cand);
  }
  // The comparison is positive when a has the smaller key, so this sorts by increasing key; the
  // stable sort leaves equal keys in corner order.
  std::stable_sort(cands.begin(), cands.end(), [](diagonalCandidateDef *a, diagonalCandidateDef *b) {
    return diagonalCandidateCompare(a, b) > 0;
  });
  int chosen = -1;
  for (diagonalCandidateDef *cand : cands)
    if (chosen < 0 &&
        face3dDiagonalInside(face, vertices, face->vertexIndexes[s], face->vertexIndexes[cand->position]) == 1)
      chosen = cand->position;
  for (diagonalCandidateDef *cand : cands)
    diagonalCandidateFree(cand);
  return chosen;
}

int face3dConvexParts(face3dDef *face, const vertex3dDef *vertices, face3dDef **out)
{
  *out = NULL;
  if (face->nbPoints <= 3)
    return 0;
  int s, k = chooseDiagonal(face, vertices, &s);
  face3dDef *two;
  // A k below 0 covers both a convex face and one with no usable diagonal. An accepted diagonal is
  // never a side, so both parts have fewer corners than face and the recursion ends.
  if (k < 0 || !face3dSplitDiagonal(face, s, k, &two))
    return 0;
  // Each part splits again; one that splits is released and gives way to its
  // own parts, the first part's before the second's.
  std::vector<face3dDef> parts;
  for (int h = 0; h < 2; h++) {
    face3dDef *sub;
    int c = face3dConvexParts(&two[h], vertices, &sub);
    if (c > 0) {
      face3dRelease(&two[h]);
      // The records are copied with their corner pointers, so sub's array is freed without
      // releasing its faces.
      parts.insert(parts.end(), sub, sub + c);
      memFree(sub);
    } else {
      parts.push_back(two[h]);
    }
  }
  memFree(two);
  face3dDef *all = face3dArrayNew((int)parts.size());
  if (!all) {
    // The gathered parts have no other owner at this point, so they must be released here.
    for (face3dDef &p : parts)
      face3dRelease(&p);
    return 0;
  }
  std::copy(parts.begin(), parts.end(), all);
  *out = all;
  return (int)parts.size();
}

int face3dFan(const vertex3dDef *vertices, face3dDef *face, int vertex, face3dDef **out, const char *file, int line)
{
  *out = NULL;
  int n = face->nbPoints;
  if (n < 3)
    return 0;
  int c = vertex >= 0 ? topoCornerOf(face, vertex) : -1;
  if (c < 0) {
    float best = -1.0f;
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) {
        vec3dDef d;
        vec3dSub(&d, &vertices[face->vertexIndexes[j]], &vertices[face->vertexIndexes[i]]);
        float len = vec3dDot(&d, &d);
        // The strict comparison keeps the first of equally long pairs, and starting at -1 lets
        // even coincident corners yield a centre.
        if (len > best) {
          best = len;
          c = i;
        }
      }
  }
  face3dDef *tris = face3dArrayNew(n - 2);
  if (!tris)
    return 0;
  int t = 0;
  for (int r = 0; r < n; r++) {
    int r1 = (r + 1) % n;
    // The two sides that touch the centre would give degenerate triangles. With 5 corners and c =
    // 1, the rest are (1,2,3), (1,3,4) and (1,4,0), which is n - 2.
    if (r == c || r1 == c)
      continue;
    const int pos[3] = {c, r, r1};
    // t is raised before the result is known, so the clean-up loop also covers the record that
    // failed.
    if (!topoFaceFromCorners(&tris[t++], face, pos, 3, file, line)) {
      for (int k = 0; k < t; k++)
        face3dRelease(&tris[k]);
      memFree(tris);
      return 0;
    }
  }
  *out = tris;
  return n - 2;
}

// ---- Mesh entries -----------------------------------------------------------------------

// The convex parts of a face as obj3dFaceToConvex takes them.
static int convexPartsOf(face3dDef *face, const vertex3dDef *vertices, face3dDef **parts)
{
  *parts = NULL;
  if (face->nbPoints < 2 || face->nbPoints == 3)
    return 0;
  return face3dConvexParts(face, vertices, parts);
}

int obj3dFaceToConvex(obj3dDef *mesh, int index)
{
  topoCheckDef check(mesh, "obj3dFaceToConvex");
  if (!mesh || index < 0 || index >= mesh->nbFaces)
    return 0;
  face3dDef *parts;
  int c = convexPartsOf(&mesh->faces[index], mesh->vertices, &parts);
  if (c <= 0)
    return 0;
  obj3dReplaceFace(mesh, index, parts, c, NULL, 0, NULL, 0);
  memFree(parts);
  // One face gave way to c parts, so the mesh gained c - 1.
  return c - 1;
}

obj3dDef *obj3dConvexCopy(const obj3dDef *mesh)
{
  obj3dDef *copy = obj3dCopy(mesh);
  if (!copy)
    return NULL;
  // obj3dFaceToConvex on each index in turn: a face that splits leaves its
  // first part in its place and the walk goes on with its second part.
  faceEditDef *ed = faceEditBegin(copy);
  std::vector<int> todo;
  // Pushed from last to first, so that face 0 is popped first.
  for (int i = copy->nbFaces - 1; i >= 0; i--)
    todo.push_back(i);
  while (!todo.empty()) {
    int id = todo.back();
    todo.pop_back();
    face3dDef *parts;
    int c = convexPartsOf(faceEditFace(ed, id), copy->vertices, &parts);
    if (c <= 0)
      continue;
    int first = faceEditReplace(ed, id, parts, c, NULL, 0, NULL, 0);
    memFree(parts);
    // Pushed in reverse, so part 1 is handled next and its own parts come before part 2. With c =
    // 3, first + 2 goes on the stack and then first + 1.
    for (int k = c - 1; k >= 1; k--)
      todo.push_back(first + k);
  }
  faceEditEnd(ed);
  return copy;
}

int obj3dSplitNonPlanarFace(obj3dDef *mesh, int index)
{
  topoCheckDef check(mesh, "obj3dSplitNonPlanarFace");
  if (!mesh || index < 0 || index >= mesh->nbFaces)
    return 0;
  face3dDef *face = &mesh->faces[index];
  // A face of 2 corners has no fan: it stays.
  if (face->nbPoints < 4 || onPlane(face, mesh->vertices))
    return 0;
  face3dDef *tris;
  int c = face3dFan(mesh->vertices, face, -1, &tris);
  if (c <= 0)
    return 0;
  obj3dReplaceFace(mesh, index, tris, c, NULL, 0, NULL, 0);
  memFree(tris);
  return c - 1;
}

int obj3dFaceIsPlanar(const obj3dDef *mesh, int index)
{
  if (!mesh || index < 0 || index >= mesh->nbFaces)
    return 1;
  const face3dDef *face = &mesh->faces[index];
  // Three corners fix a plane by themselves, so no distance is measured for them.
  if (face->nbPoints < 2 || face->nbPoints == 3)
    return 1;
  return onPlane(face, mesh->vertices);
}

poly2dDef *obj3dFaceToPoly2d(obj3dDef *mesh, int index)
{
  if (!mesh || index < 0 || index >= mesh->nbFaces)
    return NULL;
  const face3dDef *face = &mesh->faces[index];
  int n = face->nbPoints;
  poly2dDef *poly = poly2dNew(n);
  if (!poly)
    return NULL;
  vec3dDef a, b;
  // The normal need not follow an axis here, so the face is measured in a frame of its own instead
  // of being projected. X runs along b and Y along a; b x a points along the normal, so corners
  // counter-clockwise about the normal stay so in 2D.
  vec3dPerpendicular(&face->norm, &a);
  vec3dNormalize(&a);
  vec3dCross(&b, &a, &face->norm);
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::vector<float> xy(2 * (size_t)n);
  for (int k = 0; k < n; k++) {
    const vertex3dDef *p = &mesh->vertices[face->vertexIndexes[k]];
    float X = vec3dDot(&b, p), Y = vec3dDot(&a, p);
    xy[2 * k] = X;
    xy[2 * k + 1] = Y;
    // The first corner seeds the limits; starting from 0 would stretch the box to the origin.
    xmin = k ? std::min(xmin, X) : X;
    xmax = k ? std::max(xmax, X) : X;
    ymin = k ? std::min(ymin, Y) : Y;
    ymax = k ? std::max(ymax, Y) : Y;
  }
  // One scale for both axes keeps the proportions: a face 8 wide and 2 high fills x from 0 to 1
  // and y from 0 to 0.25.
  float E = std::max(xmax - xmin, ymax - ymin);
  for (int k = 0; k < n; k++) {
    poly->points[k].x = E > 0.0f ? (xy[2 * k] - xmin) / E : 0.0f;
    poly->points[k].y = E > 0.0f ? (xy[2 * k + 1] - ymin) / E : 0.0f;
  }
  return poly;
}
