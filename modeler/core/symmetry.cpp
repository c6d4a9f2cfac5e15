// Symmetric object and smoothing subdivision.
#include "symmetry.h"

#include <math.h>
#include <string.h>

#include <unordered_map>
#include <vector>

#include "coreint.h"
#include "subdivint.h"

// Builds two kinds of new geometry from an indexed mesh: a copy joined to its mirror image, and a
// finer mesh of quads. Both number their output first (kept faces by rank, mirrored vertices by
// map, edge and face points by fixed offsets) and then fill arrays through those numbers, so face
// and edge indices agree without any search. The mirror path returns a separate mesh and frees it
// whole on failure. The subdivision builds its arrays beside the mesh and swaps them in only after
// the last step that can fail. Curve points come back in one static vector, so each caller uses
// the result before asking for another.
const vec3dDef *vec3dQuadratic(const vec3dDef *p0, const vec3dDef *p1, const vec3dDef *p2, float t)
{
  static vec3dDef out;
  float s = 1.0f - t;
  float a = s * s, b = 2.0f * t * s, c = t * t;
  vec3dDef r = {a * p0->x + b * p1->x + c * p2->x, a * p0->y + b * p1->y + c * p2->y,
                a * p0->z + b * p1->z + c * p2->z};
  out = r;
  return &out;
}

// p - 2 (N . p - D) N in x, y, z; the rest of the record zero.
static vertex3dDef mirrorPoint(const vec3dDef *p, const plane3dDef *plane, float D)
{
  vertex3dDef r;
  memset(&r, 0, sizeof r);
  float k = 2.0f * (vec3dDot(&plane->normal, p) - D);
  r.x = p->x - k * plane->normal.x;
  r.y = p->y - k * plane->normal.y;
  r.z = p->z - k * plane->normal.z;
  return r;
}

static int faceTextured(const face3dDef *f)
{
  return face3dTexturePos(f) != NULL;
}

// dst becomes a copy of src's record with its own corner arrays, in reverse
// order when mirror is set (vertices through map, normal indices plus
// normalShift).  0 when memory runs out (dst owns nothing).
static int copyFace(face3dDef *dst, const face3dDef *src, int mirror, const int *map, int normalShift)
{
  int n = src->nbPoints;
  *dst = *src;
  // The record copy left dst pointing at src's arrays. They are cleared before any failure path,
  // so that releasing dst cannot free what src still owns.
  dst->vertexIndexes = NULL;
  dst->normalIndexes = NULL;
  int tex = faceTextured(src);
  dst->tex = face3dTexNew(src, n, tex);
  dst->nbPoints = 0;
  // A missing texture group is a failure only when src has something to keep in one; otherwise
  // NULL is the proper result and the copy goes on.
  if (!dst->tex && face3dTexKept(src, tex))
    return 0;
  if (n <= 0)
    return 1;
  dst->vertexIndexes = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
  if (src->normalIndexes)
    dst->normalIndexes = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
  if (!dst->vertexIndexes || (src->normalIndexes && !dst->normalIndexes) || (tex && !face3dTexturePos(dst))) {
    face3dRelease(dst);
    return 0;
  }
  dst->nbPoints = n;
  for (int k = 0; k < n; k++) {
    // Vertices, normal indices and texture positions all read the same source corner s, so they
    // stay matched when reversed. In a mirrored quad, corner 0 takes source corner 3 and corner 3
    // takes source corner 0.
    int s = mirror ? n - 1 - k : k;
    int v = src->vertexIndexes[s];
    dst->vertexIndexes[k] = mirror ? map[v] : v;
    if (dst->normalIndexes)
      dst->normalIndexes[k] = src->normalIndexes[s] + (mirror ? normalShift : 0);
    if (tex) {
      face3dTexturePos(dst)[k][0] = face3dTexturePos(src)[s][0];
      face3dTexturePos(dst)[k][1] = face3dTexturePos(src)[s][1];
    }
  }
  return 1;
}

// 1 when every edge names vertices in range and faces of the mesh.
static int edgesInRange(const obj3dDef *obj)
{
  for (int j = 0; j < obj->nbEdges; j++) {
    const segmentDef *e = &obj->edges[j];
    if (e->vertex0 < 0 || e->vertex0 >= obj->nbVertices || e->vertex1 < 0 || e->vertex1 >= obj->nbVertices ||
        obj3dFaceIndexOk(obj, e->face0) < 0 || obj3dFaceIndexOk(obj, e->face1) < 0)
      return 0;
  }
  return 1;
}

// The result's edges from the input's: one per input edge with both ends on
// the plane, two otherwise, for edges with a kept face.
static int mirrorEdges(const obj3dDef *in, obj3dDef *out, const std::vector<int> &rank, const int *map,
                       const std::vector<char> &onPlane)
{
  // Two records per input edge is the upper limit; on-plane edges and edges without a kept face
  // use fewer, and nbEdges counts those really written.
  out->edges = in->nbEdges ? (segmentDef *)memAlloc(2 * (int64_t)in->nbEdges * (int64_t)sizeof(segmentDef)) : NULL;
  if (in->nbEdges && !out->edges)
    return 0;
  for (int j = 0; j < in->nbEdges; j++) {
    const segmentDef *e = &in->edges[j];
    int fa = obj3dFaceIndexOk(in, e->face0), fb = obj3dFaceIndexOk(in, e->face1);
    if (rank[fa] < 0 && rank[fb] < 0)
      continue;
    // A dropped face lies wholly on the plane; its place goes to the other.
    if (rank[fa] < 0)
      fa = fb;
    if (rank[fb] < 0)
      fb = fa;
    // A kept face of rank r has its copy at 2r and its mirror at 2r + 1, the same layout
    // obj3dSymmetrize fills.
    int copyA = 2 * rank[fa], copyB = 2 * rank[fb];
    segmentDef *o = &out->edges[out->nbEdges++];
    *o = *e;
    if (onPlane[e->vertex0] && onPlane[e->vertex1]) {
      // Copies and mirrors of both faces hold it: the first and the last.
      int lo = copyA < copyB ? copyA : copyB, hi = (copyA < copyB ? copyB : copyA) + 1;
      o->face0 = lo;
      o->face1 = hi;
      continue;
    }
    o->face0 = copyA;
    o->face1 = copyB;
    o = &out->edges[out->nbEdges++];
    *o = *e;
    o->vertex0 = map[e->vertex0];
    o->vertex1 = map[e->vertex1];
    o->face0 = copyA + 1;
    o->face1 = copyB + 1;
  }
  return 1;
}

obj3dDef *obj3dSymmetrize(obj3dDef *mesh, const plane3dDef *plane, float tolerance)
{
  if (!mesh || !plane || mesh->nbVertices < 0 || mesh->nbFaces < 0 || (mesh->nbVertices && !mesh->vertices) ||
      (mesh->nbFaces && !mesh->faces) || !subdivCornersValid(mesh))
    return NULL;
  int V = mesh->nbVertices, F = mesh->nbFaces, N = mesh->normals ? mesh->nbNormals : 0;
  float D = plane->D;

  std::vector<char> onPlane(V);
  std::vector<int> map(V > 0 ? V : 1);
  int q = 0;
  for (int v = 0; v < V; v++) {
    // The negated test puts a distance equal to the tolerance off the plane, so a tolerance of 0
    // shares no vertex that has a finite position. A distance that is not a number counts as on
    // the plane.
    onPlane[v] = !(fabsf(vec3dDot(&plane->normal, &mesh->vertices[v]) - D) >= tolerance);
    if (vec3dDef *e = obj3dVertexEye(mesh, v))
      e->z = onPlane[v] ? 1.0f : 0.0f;
    q += onPlane[v];
  }
  // Shared vertices map to themselves and the others get consecutive numbers from V on. With V = 4
  // and vertices 1 and 2 on the plane, map is 4, 1, 2, 5 and the result has 2 * 4 - 2 = 6
  // vertices.
  for (int v = 0, next = V; v < V; v++)
    map[v] = onPlane[v] ? v : next++;
  std::vector<int> rank(F > 0 ? F : 1, -1);
  int K = 0;
  int *shades = mesh->nbShades >= F ? mesh->shades : NULL;
  for (int f = 0; f < F; f++) {
    face3dDef *face = &mesh->faces[f];
    // A face without corners keeps allOn at 1 and is dropped like a face lying on the plane. Kept
    // faces are ranked in input order, and -1 marks a dropped one.
    int allOn = 1;
    for (int k = 0; k < face->nbPoints && allOn; k++)
      allOn = onPlane[face->vertexIndexes[k]];
    if (shades)
      shades[f] = !allOn;
    if (!allOn)
      rank[f] = K++;
  }

  obj3dDef *r = obj3dNew();
  if (!r)
    return NULL;
  int64_t nv = 2 * (int64_t)V - q;
  r->vertices = nv ? (vertex3dDef *)memAlloc(nv * (int64_t)sizeof(vertex3dDef)) : NULL;
  r->faces = K ? face3dArrayNew(2 * K) : NULL;
  r->normals = N ? (vertex3dDef *)memAlloc(2 * (int64_t)N * (int64_t)sizeof(vertex3dDef)) : NULL;
  if (mesh->nbTextures > 0 && mesh->textures)
    r->textures = (midmapDef **)memAlloc((int64_t)mesh->nbTextures * (int64_t)sizeof(midmapDef *));
  if ((nv && !r->vertices) || (K && !r->faces) || (N && !r->normals) ||
      (mesh->nbTextures > 0 && mesh->textures && !r->textures)) {
    obj3dFree(r);
    return NULL;
  }
  if (r->textures) {
    // Only the pointers are copied, into a table of the result's own; the textures themselves are
    // shared by both meshes.
    memcpy(r->textures, mesh->textures, (size_t)mesh->nbTextures * sizeof(midmapDef *));
    r->nbTextures = mesh->nbTextures;
  }
  r->nbVertices = (int)nv;
  if (V)
    memcpy(r->vertices, mesh->vertices, (size_t)V * sizeof(vertex3dDef));
  // On-plane vertices keep their exact input position and are not moved onto the plane. Mirrored
  // vertices carry a position alone, the rest of their record being zero.
  for (int v = 0; v < V; v++)
    if (!onPlane[v])
      r->vertices[map[v]] = mirrorPoint(&mesh->vertices[v], plane, D);
  if (N) {
    r->nbNormals = 2 * N;
    memcpy(r->normals, mesh->normals, (size_t)N * sizeof(vertex3dDef));
    for (int i = 0; i < N; i++) {
      vertex3dDef *m = &r->normals[N + i];
      *m = mirrorPoint(&mesh->normals[i], plane, 0.0f);
      vec3dNormalize(m);
    }
  }
  for (int f = 0; f < F; f++) {
    if (rank[f] < 0)
      continue;
    const face3dDef *src = &mesh->faces[f];
    // The count takes in this pair before it is copied, so that the cleanup below also reaches the
    // arrays of the first copy when the second one fails.
    r->nbFaces = 2 * rank[f] + 2;
    if (!copyFace(&r->faces[2 * rank[f]], src, 0, map.data(), N) ||
        !copyFace(&r->faces[2 * rank[f] + 1], src, 1, map.data(), N)) {
      obj3dFree(r);
      return NULL;
    }
  }
  r->nbFaces = 2 * K;

  obj3dUpdateGeometry(r);
  // Deriving the edges from the input carries each edge's whole record over to the copies. A fresh
  // build from the faces is the fallback when the input has no edges or any of them is out of
  // range.
  int ok = mesh->nbEdges > 0 && mesh->edges && edgesInRange(mesh)
               ? mirrorEdges(mesh, r, rank, map.data(), onPlane)
               : obj3dBuildEdges(r, NULL);
  if (!ok) {
    obj3dFree(r);
    return NULL;
  }
  return r;
}

// ---- Smoothing subdivision ---------------------------------------------------------

static uint64_t pairKey(int a, int b)
{
  int lo = a < b ? a : b, hi = a < b ? b : a;
  return ((uint64_t)(uint32_t)lo << 32) | (uint32_t)hi;
}

static float dist(const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef d;
  vec3dSub(&d, a, b);
  return vec3dLength(&d);
}

// The vertex point of v: the mean of the curves from one face point through
// v to another, over every ordered pair of the vertex's face entries whose
// faces differ.
static void smoothVertexPoint(const obj3dDef *mesh, const vertexRingDef *ring, const vertex3dDef *fp, int v,
                              vertex3dDef *out)
{
  const vertex3dDef *p = &mesh->vertices[v];
  *out = *p;
  vec3dDef sum = {0, 0, 0};
  int pairs = 0;
  for (int i = ring->first[v]; i < ring->first[v + 1]; i++)
    for (int j = ring->first[v]; j < ring->first[v + 1]; j++) {
      int fa = ring->items[i], fb = ring->items[j];
      // A face that names the vertex at two corners appears twice in the ring, so the face numbers
      // are compared and not the positions i and j.
      if (fa == fb)
        continue;
      float da = dist(p, &fp[fa]), db = dist(p, &fp[fb]);
      // Both face points on the vertex: every point of the curve is the vertex.
      float t = da + db > 0.0f ? da / (da + db) : 0.5f;
      vec3dAdd(&sum, &sum, vec3dQuadratic(&fp[fa], p, &fp[fb], t));
      pairs++;
    }
  // Fewer than two distinct faces give no curve: the vertex stays.
  if (pairs > 0) {
    vec3dDivInt(&sum, pairs);
    vec3dCopy(out, &sum);
  }
}

int obj3dSubdivideSmooth(obj3dDef *mesh)
{
  if (!mesh || mesh->nbVertices < 0 || mesh->nbFaces < 0 || mesh->nbEdges < 0 ||
      (mesh->nbVertices && !mesh->vertices) || (mesh->nbFaces && !mesh->faces) ||
      (mesh->nbEdges && !mesh->edges) || !subdivCornersValid(mesh) || !edgesInRange(mesh))
    return 0;
  int V = mesh->nbVertices, E = mesh->nbEdges, F = mesh->nbFaces;

  // The first edge of each vertex pair, and each corner's two sides.
  std::unordered_map<uint64_t, int> firstEdge;
  firstEdge.reserve((size_t)E);
  // emplace ignores a key already present, so of several edges joining the same two vertices the
  // lowest index serves all face sides. The edge points of the others are still made, but no quad
  // uses them.
  for (int j = 0; j < E; j++)
    firstEdge.emplace(pairKey(mesh->edges[j].vertex0, mesh->edges[j].vertex1), j);
  int64_t nq = 0;
  for (int f = 0; f < F; f++)
    nq += mesh->faces[f].nbPoints > 0 ? mesh->faces[f].nbPoints : 0;
  std::vector<int> nextEdge(nq), prevEdge(nq);
  for (int f = 0, at = 0; f < F; f++) {
    const face3dDef *face = &mesh->faces[f];
    int n = face->nbPoints;
    for (int c = 0; c < n; c++, at++) {
      int v = face->vertexIndexes[c];
      // Both lookups wrap round the face: the last corner's next side ends at corner 0, and corner
      // 0's previous side starts at the last corner. A side without an edge ends the call here,
      // before anything is allocated for the result or changed in the mesh.
      auto en = firstEdge.find(pairKey(v, face->vertexIndexes[c + 1 < n ? c + 1 : 0]));
      auto ep = firstEdge.find(pairKey(v, face->vertexIndexes[c > 0 ? c - 1 : n - 1]));
      if (en == firstEdge.end() || ep == firstEdge.end())
        return 0;
      nextEdge[at] = en->second;
      prevEdge[at] = ep->second;
    }
  }

  int64_t nv = (int64_t)V + E + F;
  vertex3dDef *verts = nv ? (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef)) : NULL;
  face3dDef *quads = nq ? face3dArrayNew((int)nq) : NULL;
  vertexRingDef ring = {NULL, NULL};
  if ((nv && !verts) || (nq && !quads) || !vertexRingFaces(mesh, &ring)) {
    coreFree(verts);
    coreFree(quads);
    vertexRingFree(&ring);
    return 0;
  }
  // Face points are written first, at the tail of the new vertex array, because the vertex points
  // and edge points below are both computed from them.
  vertex3dDef *fp = verts + V + E;
  for (int f = 0; f < F; f++)
    subdivFacePoint(mesh, &mesh->faces[f], &fp[f]);
  for (int v = 0; v < V; v++)
    smoothVertexPoint(mesh, &ring, fp, v, &verts[v]);
  vertexRingFree(&ring);
  for (int j = 0; j < E; j++) {
    const segmentDef *e = &mesh->edges[j];
    vec3dDef mid;
    vec3dAdd(&mid, &mesh->vertices[e->vertex0], &mesh->vertices[e->vertex1]);
    vec3dScale(&mid, 0.5f);
    // At t = 0.5 the weights are 1/4, 1/2 and 1/4. When both sides name the same face, the point
    // falls halfway between the edge's midpoint and that face's point.
    vec3dCopy(&verts[V + j], vec3dQuadratic(&fp[obj3dFaceIndexOk(mesh, e->face0)], &mid,
                                            &fp[obj3dFaceIndexOk(mesh, e->face1)], 0.5f));
  }

  int made = 0;
  for (int f = 0, at = 0; f < F; f++) {
    const face3dDef *face = &mesh->faces[f];
    for (int c = 0; c < face->nbPoints; c++, at++) {
      face3dDef *q = &quads[at];
      *q = *face;
      q->normalIndexes = NULL;
      q->drawFunc = draw3dFaceFlat;
      q->nbPoints = 0;
      q->vertexIndexes = (int *)memAlloc(4 * sizeof(int));
      q->tex = face3dTexNew(face, 4, 0);  // the other maps stay, the texture goes
      // The count includes the current quad before its allocations are tested, so a half-made quad
      // is released too. Its borrowed normal pointer was already cleared and its other arrays
      // replaced, so the release leaves the input face alone.
      made = at + 1;
      if (!q->vertexIndexes || (!q->tex && face3dTexKept(face, 0))) {
        for (int i = 0; i < made; i++)
          face3dRelease(&quads[i]);
        memFree(quads);
        memFree(verts);
        return 0;
      }
      q->nbPoints = 4;
      // Corner, next side, centre, previous side keeps the turning direction of the input face.
      // For a cube with V = 8, E = 12 and F = 6, edge points are 8 to 19, face points 20 to 25,
      // and 24 quads result.
      q->vertexIndexes[0] = face->vertexIndexes[c];
      q->vertexIndexes[1] = V + nextEdge[at];
      q->vertexIndexes[2] = V + E + f;
      q->vertexIndexes[3] = V + prevEdge[at];
    }
  }

  // From here on no path returns 0. The old faces' own arrays must be released before the face
  // array that holds the pointers to them.
  for (int f = 0; f < F; f++)
    face3dRelease(&mesh->faces[f]);
  coreFree(mesh->faces);
  coreFree(mesh->vertices);
  coreFree(mesh->edges);
  mesh->faces = quads;
  mesh->nbFaces = (int)nq;
  mesh->vertices = verts;
  mesh->nbVertices = (int)nv;
  obj3dUpdateGeometry(mesh);
  obj3dBuildEdges(mesh, NULL);
  return 1;
}
