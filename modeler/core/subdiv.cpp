// Catmull-Clark subdivision, one level.
#include "subdiv.h"

#include <stddef.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "coreint.h"
#include "reqlimit.h"
#include "subdivint.h"

// ---- Helpers shared with the other subdivision modules -------------------------

void vertexRingFree(vertexRingDef *ring)
{
  coreFree(ring->first);
  coreFree(ring->items);
  ring->first = ring->items = NULL;
}

// Counting sort of (vertex, item) pairs into runs, each run filled from its
// end so that the pair added last comes first.  forEach(fn) calls fn(vertex,
// item) for every pair in the order of adding.  0 when memory runs out (both
// arrays NULL).
template <class Item, class ForEach>
static int ringFill(const obj3dDef *obj, ForEach forEach, int **firstOut, Item **itemsOut)
{
  int nv = obj->nbVertices > 0 ? obj->nbVertices : 0;
  int *first = *firstOut = (int *)memCalloc((int64_t)nv + 1, sizeof(int));
  *itemsOut = NULL;
  if (!first)
    return 0;
  forEach([first](int v, const Item &) { first[v + 1]++; });
  for (int i = 0; i < nv; i++)
    first[i + 1] += first[i];
  int64_t total = first[nv];
  int *fill = (int *)memAlloc(((int64_t)nv + 1) * (int64_t)sizeof(int));
  Item *items = total ? (Item *)memAlloc(total * (int64_t)sizeof(Item)) : NULL;
  if (!fill || (total && !items)) {
    coreFree(fill);
    coreFree(items);
    memFree(first);
    *firstOut = NULL;
    return 0;
  }
  memcpy(fill, first + 1, (size_t)nv * sizeof(int));
  forEach([fill, items](int v, const Item &item) { items[--fill[v]] = item; });
  memFree(fill);
  *itemsOut = items;
  return 1;
}

int vertexRingFaces(const obj3dDef *obj, vertexRingDef *ring)
{
  auto forEach = [obj](auto fn) {
    for (int i = 0; i < obj->nbFaces && obj->faces; i++)
      for (int k = 0; k < obj->faces[i].nbPoints; k++)
        fn(obj->faces[i].vertexIndexes[k], i);
  };
  return ringFill<int>(obj, forEach, &ring->first, &ring->items);
}

int subdivCornersValid(const obj3dDef *obj)
{
  for (int i = 0; i < obj->nbFaces; i++) {
    const face3dDef *f = &obj->faces[i];
    if (f->nbPoints > 0 && !f->vertexIndexes)
      return 0;
    for (int k = 0; k < f->nbPoints; k++)
      if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= obj->nbVertices)
        return 0;
  }
  return 1;
}

int subdivFaceIndex(const obj3dDef *obj, const face3dDef *f)
{
  if (!f || !obj->faces || f < obj->faces || f >= obj->faces + obj->nbFaces)
    return -1;
  return (int)(f - obj->faces);
}

// vec3dAdd, inlined for the per-vertex loops.
static inline void addVec(vec3dDef *out, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef r = {a->x + b->x, a->y + b->y, a->z + b->z};
  *out = r;
}

void subdivFacePoint(const obj3dDef *obj, const face3dDef *face, vec3dDef *out)
{
  vec3dClear(out);
  for (int k = 0; k < face->nbPoints; k++)
    addVec(out, out, &obj->vertices[face->vertexIndexes[k]]);
  if (face->nbPoints > 0)
    vec3dDivInt(out, face->nbPoints);
}

// ---- Catmull-Clark --------------------------------------------------------------

namespace {

enum { SHARP_BYTE = 2, SHARP = 255 };

// Items a loop fetches ahead of use, what each pass reads being scattered:
// faces or edges in the passes that make points and quads, corners or edges
// in those that only link indices.
const int kAhead = 32;
const int kAheadLinks = 64;

// What the vertex rule reads round a vertex, gathered while the face and
// edge points are made.  Each sum adds its terms in the order a walk round
// the vertex's rings would (faces and edges the last first), from zero.
struct ccVertexSumsDef {
  vec3dDef faceSum;    // face points of its corners' faces
  vec3dDef edgeSum;    // far ends of its edges
  int k;               // corners holding it
  uint16_t m, s;       // its border and sharp edges, up to 65535 (the rule
                       // only tells 0, 1, 2 and more apart)
};
static_assert(sizeof(ccVertexSumsDef) == 32, "two records per cache line");

// The same for the border and sharp edges, kept beside the others only when
// the mesh has such edges.
struct ccVertexEdgeSumsDef {
  vec3dDef borderSum;  // far ends of its border edges
  vec3dDef sharpSum;   // far ends of its sharp edges
};

// Per input corner, at firstQuad[f] + c for corner c of face f.
struct ccCornerDef {
  int vertex;    // its vertex, as the face names it
  int nextEdge;  // edge of side c -> c+1; -1 until found
};

// Per input edge.
struct ccEdgeLinkDef {
  int sideQuads[4];  // on face0 the quads holding vertex0 and vertex1, then
                     // the same on face1; -1 until found
  int face0, face1;  // face indices
  int vertex0;       // the edge's first vertex
};

// The working tables live in the output's own arrays, in memory the output
// takes anyway (fresh pages cost more than the work done in them):
//  - the edge links fill the end of the edges' array: input edge j writes at
//    most four edges, ending at or before link j + 1;
//  - the corner table fills the start of the edges' array while it fits in
//    front of the links (it is done with before the first edge is written),
//    else the end of the quads' array.  There quad i ends at or before the
//    entry of corner i + 1, as a quad is larger than an entry, so the quads
//    written in corner order never reach an entry not yet read (the last
//    quad covers its own entry: a quad's entries are read before it is
//    written);
//  - the vertex sums fill the start of the quads' array while they fit, and
//    are done with before the first quad is made.
static_assert(sizeof(ccCornerDef) <= sizeof(face3dDef), "a corner entry fits in a quad");
static_assert(sizeof(ccEdgeLinkDef) <= 4 * sizeof(segmentDef), "an edge link fits in four edges");

struct ccDef {
  obj3dDef *in;
  int V, E, F;
  int *firstQuad;          // F + 1: quads of face f are firstQuad[f] ..
  ccCornerDef *corners;    // per corner, at the start of out->edges or the
                           // end of out->faces (cornersInFaces)
  int cornersInFaces;
  ccEdgeLinkDef *links;    // per edge, at the end of out->edges
  ccVertexSumsDef *sums;   // V, at the start of out->faces or its own block,
  ccVertexEdgeSumsDef *edgeSums;  // V after them, with creased set
  int creased;             // some edge is a border or sharp
  int64_t texQuads;        // quads of faces with a texture group
  obj3dDef *out;
  memPoolDef *pool;  // the quads' corner lists and texture positions
  int stale;         // the edge list does not match the faces
  int grouped;       // some quad is in a smoothing group
  int streamQuads;   // the quads are written past the cache
};

int sumsOwned(const ccDef *cc)
{
  return cc->sums && (!cc->out || (void *)cc->sums != (void *)cc->out->faces);
}

void ccFree(ccDef *cc)
{
  if (sumsOwned(cc))
    memFree(cc->sums);
  coreFree(cc->firstQuad);
  obj3dFree(cc->out);
  memPoolDone(cc->pool);
}

int isBorder(const segmentDef *e)
{
  return e->face0 == e->face1;
}

int isSharp(const segmentDef *e)
{
  return e->attr[SHARP_BYTE] == SHARP;
}

int textured(const face3dDef *f)
{
  return face3dTexturePos(f) != NULL;
}

// Edge j's link: its faces' indices and first vertex, no side found yet.  0
// when it names a face not of the mesh or a vertex out of range.
int ccLinkEdge(ccDef *cc, int j)
{
  const segmentDef *e = &cc->in->edges[j];
  ccEdgeLinkDef *l = &cc->links[j];
  // Faces and ends in range, as unsigned compares (-1 wraps past the end;
  // F, V >= 0).
  if ((unsigned)e->face0 >= (unsigned)cc->F || (unsigned)e->face1 >= (unsigned)cc->F ||
      (unsigned)e->vertex0 >= (unsigned)cc->V || (unsigned)e->vertex1 >= (unsigned)cc->V)
    return 0;
  l->face0 = e->face0;
  l->face1 = e->face1;
  cc->creased |= isBorder(e) | isSharp(e);
  l->sideQuads[0] = l->sideQuads[2] = -1;
  l->vertex0 = e->vertex0;
  return 1;
}

#ifdef __SSE2__
// Bit k set when lane k of p and lane k of pNext are a and b, either way.
unsigned lanesJoining(__m128i p, __m128i pNext, int a, int b)
{
  __m128i va = _mm_set1_epi32(a), vb = _mm_set1_epi32(b);
  __m128i ab = _mm_and_si128(_mm_cmpeq_epi32(p, va), _mm_cmpeq_epi32(pNext, vb));
  __m128i ba = _mm_and_si128(_mm_cmpeq_epi32(p, vb), _mm_cmpeq_epi32(pNext, va));
  return (unsigned)_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(ab, ba)));
}
#endif

// Bit c set for each side c -> c+1 of the n corners at fc joining a and b.
unsigned sidesJoining(const ccCornerDef *fc, int n, int a, int b)
{
  unsigned bits = 0;
#ifdef __SSE2__
  // The vertices side by side, and the same turned by one: each side's two
  // ends.
  if (n == 4) {
    __m128 lo = _mm_loadu_ps((const float *)fc), hi = _mm_loadu_ps((const float *)(fc + 2));
    __m128i p = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    return lanesJoining(p, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 3, 2, 1)), a, b);
  }
  if (n == 3) {
    // A zero fourth lane, left out.
    __m128 lo = _mm_loadu_ps((const float *)fc), hi = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i *)(fc + 2)));
    __m128i p = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    return lanesJoining(p, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 0, 2, 1)), a, b) & 7u;
  }
#endif
  for (int c = 0; c < n && c < 32; c++) {
    int p = fc[c].vertex, pNext = fc[c + 1 < n ? c + 1 : 0].vertex;
    if ((p == a && pNext == b) || (p == b && pNext == a))
      bits |= 1u << c;
  }
  return bits;
}

// The sides of every edge from the corners' edges: for edge en and each of
// its faces, the first corner of the face whose side has edge en.  0 when a
// corner's side has no edge.
int ccSideQuadsByCorners(ccDef *cc)
{
  ccCornerDef *corners = cc->corners;
  ccEdgeLinkDef *links = cc->links;
  const int *firstQuad = cc->firstQuad;
  for (int j = 0; j < cc->E; j++)
    links[j].sideQuads[0] = links[j].sideQuads[2] = -1;
  for (int f = 0; f < cc->F; f++) {
    int first = firstQuad[f], n = firstQuad[f + 1] - first;
    for (int c = 0; c < n; c++) {
      int at = first + c;
      int en = corners[at].nextEdge;
      if (en < 0)
        return 0;
      ccEdgeLinkDef *l = &links[en];
      int fromV0 = corners[at].vertex == l->vertex0;
      int next = first + (c + 1 < n ? c + 1 : 0);
      for (int side = 0; side < 2; side++) {
        if ((side ? l->face1 : l->face0) != f || l->sideQuads[2 * side] >= 0)
          continue;
        l->sideQuads[2 * side] = fromV0 ? at : next;
        l->sideQuads[2 * side + 1] = fromV0 ? next : at;
      }
    }
  }
  return 1;
}

// The corners of a face into its entries of the corner table, no side's
// edge found yet.  0 when a corner names no vertex in range (as
// subdivCornersValid finds).
int ccReadCorners(const ccDef *cc, const face3dDef *face, ccCornerDef *entries)
{
  if (face->nbPoints > 0 && !face->vertexIndexes)
    return 0;
  for (int c = 0; c < face->nbPoints; c++) {
    int q = face->vertexIndexes[c];
    if (q < 0 || q >= cc->V)
      return 0;
    entries[c].vertex = q;
    entries[c].nextEdge = -1;
  }
  return 1;
}

// The edge links, and the side edges in the corner table.  0 with stale set
// when a face side has no edge naming its face, or an edge is no side of its
// faces (the edge list is not current).
int ccLinkCorners(ccDef *cc)
{
  const obj3dDef *in = cc->in;
  ccCornerDef *corners = cc->corners;
  ccEdgeLinkDef *links = cc->links;
  const int *firstQuad = cc->firstQuad;
  cc->stale = 1;
  int E = cc->E;
  // The edge of every face side: of the edges joining the side's ends and
  // naming the face, the last in edge order.  Each edge's link is made
  // kAhead edges before its faces' corners are searched, which are fetched
  // then.  The side of an edge on each face is the first corner found; that
  // holds while no corner's side has two edges (a corner taken twice), else
  // the sides are found again from the corners' final edges.
  const int ahead = kAheadLinks / 2;
  for (int j = 0; j < E && j < ahead; j++)
    if (!ccLinkEdge(cc, j))
      return 0;
  int64_t taken = 0;
  int takenTwice = 0, sideless = 0;
  for (int j = 0; j < E; j++) {
    if (j + ahead < E) {
      if (!ccLinkEdge(cc, j + ahead))
        return 0;
      __builtin_prefetch(&corners[firstQuad[links[j + ahead].face0]], 1);
      __builtin_prefetch(&corners[firstQuad[links[j + ahead].face1]], 1);
    }
    ccEdgeLinkDef *l = &links[j];
    int a = l->vertex0, b = in->edges[j].vertex1;
    for (int side = 0; side < 2; side++) {
      int f = side ? l->face1 : l->face0;
      if (side && f == l->face0) {
        l->sideQuads[2] = l->sideQuads[0];
        l->sideQuads[3] = l->sideQuads[1];
        break;
      }
      int first = firstQuad[f], n = firstQuad[f + 1] - first;
      ccCornerDef *fc = corners + first;
      unsigned bits = sidesJoining(fc, n, a, b);
      for (int c = 32; c < n; c++) {  // past 32 corners, one at a time
        int p = fc[c].vertex, pNext = fc[c + 1 < n ? c + 1 : 0].vertex;
        if ((p == a && pNext == b) || (p == b && pNext == a)) {
          takenTwice |= fc[c].nextEdge >= 0;
          taken += fc[c].nextEdge < 0;
          fc[c].nextEdge = j;
          if (l->sideQuads[2 * side] < 0 && !bits) {
            int next = first + (c + 1 < n ? c + 1 : 0), fromV0 = p == a;
            l->sideQuads[2 * side] = fromV0 ? first + c : next;
            l->sideQuads[2 * side + 1] = fromV0 ? next : first + c;
          }
        }
      }
      if (bits) {
        int c = __builtin_ctz(bits), next = first + (c + 1 < n ? c + 1 : 0), fromV0 = fc[c].vertex == a;
        l->sideQuads[2 * side] = fromV0 ? first + c : next;
        l->sideQuads[2 * side + 1] = fromV0 ? next : first + c;
        for (; bits; bits &= bits - 1) {
          ccCornerDef *corner = &fc[__builtin_ctz(bits)];
          takenTwice |= corner->nextEdge >= 0;
          taken += corner->nextEdge < 0;
          corner->nextEdge = j;
        }
      }
    }
    sideless |= l->sideQuads[0] < 0 || l->sideQuads[2] < 0;
  }
  if (takenTwice) {
    if (!ccSideQuadsByCorners(cc))
      return 0;
    sideless = 0;
    for (int j = 0; j < E; j++)
      sideless |= links[j].sideQuads[0] < 0 || links[j].sideQuads[2] < 0;
  } else if (taken < firstQuad[cc->F]) {
    return 0;  // a corner's side has no edge
  }
  if (sideless)
    return 0;  // an edge is no side of one of its faces
  cc->stale = 0;
  return 1;
}

// Edge j's terms in the sums of its ends.
void ccAddSpokes(ccDef *cc, int j)
{
  const segmentDef *e = &cc->in->edges[j];
  int border = isBorder(e), sharp = isSharp(e);
  for (int end = 0; end < 2; end++) {
    int v = end ? e->vertex0 : e->vertex1;
    ccVertexSumsDef *sum = &cc->sums[v];
    const vertex3dDef *o = &cc->in->vertices[end ? e->vertex1 : e->vertex0];
    addVec(&sum->edgeSum, &sum->edgeSum, o);
    if (border) {
      sum->m += sum->m < 0xFFFF;
      addVec(&cc->edgeSums[v].borderSum, &cc->edgeSums[v].borderSum, o);
    }
    if (sharp) {
      sum->s += sum->s < 0xFFFF;
      addVec(&cc->edgeSums[v].sharpSum, &cc->edgeSums[v].sharpSum, o);
    }
  }
}

void ccVertexPoint(ccDef *cc, int v)
{
  const obj3dDef *in = cc->in;
  vertex3dDef *out = &cc->out->vertices[v];
  *out = in->vertices[v];
  const ccVertexSumsDef *sum = &cc->sums[v];
  int k = sum->k, m = sum->m, s = sum->s;
  if (k == 0)
    return;
  vec3dDef edgeSum = sum->edgeSum;
  // A vertex where more than two border edges meet has no curve to follow:
  // the border rule's weights would not sum to one, so it stays like a corner.
  if (m > 2 || (m < 2 && s > 2))
    return;
  const vertex3dDef *p = &in->vertices[v];
  if (m == 2 || s == 2) {
    // Only a creased mesh has border or sharp edges.
    vec3dDef a = *p, b = m == 2 ? cc->edgeSums[v].borderSum : cc->edgeSums[v].sharpSum;
    vec3dScale(&a, 0.75f);
    vec3dScale(&b, 0.125f);
    vec3dAdd(out, &a, &b);
    return;
  }
  vec3dDef faceSum = sum->faceSum;
  float fk = (float)k;
  vec3dDef a = *p;
  vec3dScale(&a, 1.0f - 7.0f / (4.0f * fk));
  vec3dScale(&faceSum, 1.0f / (4.0f * fk * fk));
  vec3dScale(&edgeSum, 3.0f / (2.0f * fk * fk));
  addVec(&a, &a, &faceSum);
  addVec(out, &a, &edgeSum);
}

#ifdef __SSE2__
// A point's coordinates with a zero fourth word.
__m128 pointXYZ(const vertex3dDef *p)
{
  return _mm_and_ps(_mm_loadu_ps(&p->x), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}
#endif

void ccEdgePoint(ccDef *cc, int j)
{
  const segmentDef *e = &cc->in->edges[j];
  vertex3dDef *out = &cc->out->vertices[cc->V + j];
#ifdef __SSE2__
  // The same sums and products per coordinate; the word stays zero (the face
  // points' words are zero).
  __m128 p = _mm_add_ps(pointXYZ(&cc->in->vertices[e->vertex0]), pointXYZ(&cc->in->vertices[e->vertex1]));
  if (isBorder(e) || isSharp(e)) {
    p = _mm_mul_ps(p, _mm_set1_ps(0.5f));
  } else {
    const vertex3dDef *fp = cc->out->vertices + cc->V + cc->E;
    p = _mm_add_ps(p, _mm_loadu_ps(&fp[cc->links[j].face0].x));
    p = _mm_add_ps(p, _mm_loadu_ps(&fp[cc->links[j].face1].x));
    p = _mm_mul_ps(p, _mm_set1_ps(0.25f));
  }
  _mm_storeu_ps(&out->x, p);
#else
  out->extra.word = 0;
  addVec(out, &cc->in->vertices[e->vertex0], &cc->in->vertices[e->vertex1]);
  if (isBorder(e) || isSharp(e)) {
    vec3dScale(out, 0.5f);
    return;
  }
  const vertex3dDef *fp = cc->out->vertices + cc->V + cc->E;
  addVec(out, out, &fp[cc->links[j].face0]);
  addVec(out, out, &fp[cc->links[j].face1]);
  vec3dScale(out, 0.25f);
#endif
}

void midTex(int out[2], const int a[2], const int b[2])
{
  out[0] = (a[0] + b[0]) / 2;
  out[1] = (a[1] + b[1]) / 2;
}

#if defined(__SSE2__) && defined(__x86_64__)
#define CC_QUAD_WORDS 1
#endif

#ifdef CC_QUAD_WORDS
static_assert(offsetof(face3dDef, D) == offsetof(face3dDef, norm) + 12,
              "a quad's plane is one 16-byte word: norm, then D");

// face3dComputePlane of a quad from its four corner points, in range by
// construction: the same sums in the same order, without the lookups, the
// three components side by side, each lane doing the scalar operations of
// its component in the same order (the same bytes).  The result is the
// plane's word of the record: norm and D; a degenerate quad has a zero
// normal and keeps keepD.
__m128 quadPlaneWord(const vertex3dDef *const p[4], float keepD)
{
  // The points' fourth word (not a coordinate) is kept out of the sums.
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  __m128 sum = _mm_setzero_ps(), norm = _mm_setzero_ps(), yzx[4], zxy[4];
  for (int k = 0; k < 4; k++) {
    __m128 pt = _mm_and_ps(_mm_loadu_ps(&p[k]->x), xyz);
    sum = _mm_add_ps(sum, pt);
    yzx[k] = _mm_shuffle_ps(pt, pt, _MM_SHUFFLE(3, 0, 2, 1));
    zxy[k] = _mm_shuffle_ps(pt, pt, _MM_SHUFFLE(3, 1, 0, 2));
  }
  for (int k = 0; k < 4; k++)
    norm = _mm_add_ps(norm, _mm_mul_ps(_mm_sub_ps(yzx[k], yzx[(k + 1) & 3]), _mm_add_ps(zxy[k], zxy[(k + 1) & 3])));
  if ((_mm_movemask_ps(_mm_cmpeq_ps(norm, _mm_setzero_ps())) & 7) == 7)
    return _mm_setr_ps(0.0f, 0.0f, 0.0f, keepD);
  // vec3dNormalize and vec3dDot, their sums in their order.
  __m128 sq = _mm_mul_ps(norm, norm);
  float len = sqrtf(_mm_cvtss_f32(sq) + _mm_cvtss_f32(_mm_shuffle_ps(sq, sq, 1)) +
                    _mm_cvtss_f32(_mm_shuffle_ps(sq, sq, 2)));
  if (len != 0.0f)
    norm = _mm_div_ps(norm, _mm_set1_ps(len));
  __m128 dot = _mm_mul_ps(sum, norm);
  float d = (_mm_cvtss_f32(dot) + _mm_cvtss_f32(_mm_shuffle_ps(dot, dot, 1)) +
             _mm_cvtss_f32(_mm_shuffle_ps(dot, dot, 2))) /
            4.0f;
  // (x, y, z, d): z and d side by side first.
  __m128 zd = _mm_shuffle_ps(norm, _mm_set_ss(d), _MM_SHUFFLE(0, 0, 2, 2));
  return _mm_shuffle_ps(norm, zd, _MM_SHUFFLE(2, 0, 1, 0));
}

// quadPlaneWord of four quads at once, one quad per lane (p[q] the corners
// of quad q): each lane does the operations of quadPlaneWord's lane for that
// component, in the same order (the same bytes).
void quadPlaneWords4(const vertex3dDef *const p[4][4], float keepD, __m128 word[4])
{
  __m128 x[4], y[4], z[4];  // corner k of the four quads
  for (int k = 0; k < 4; k++) {
    __m128 r0 = _mm_loadu_ps(&p[0][k]->x), r1 = _mm_loadu_ps(&p[1][k]->x), r2 = _mm_loadu_ps(&p[2][k]->x),
           r3 = _mm_loadu_ps(&p[3][k]->x);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    x[k] = r0;
    y[k] = r1;
    z[k] = r2;
  }
  const __m128 zero = _mm_setzero_ps();
  __m128 sx = zero, sy = zero, sz = zero, nx = zero, ny = zero, nz = zero;
  for (int k = 0; k < 4; k++) {
    int b = (k + 1) & 3;
    sx = _mm_add_ps(sx, x[k]);
    sy = _mm_add_ps(sy, y[k]);
    sz = _mm_add_ps(sz, z[k]);
    nx = _mm_add_ps(nx, _mm_mul_ps(_mm_sub_ps(y[k], y[b]), _mm_add_ps(z[k], z[b])));
    ny = _mm_add_ps(ny, _mm_mul_ps(_mm_sub_ps(z[k], z[b]), _mm_add_ps(x[k], x[b])));
    nz = _mm_add_ps(nz, _mm_mul_ps(_mm_sub_ps(x[k], x[b]), _mm_add_ps(y[k], y[b])));
  }
  __m128 flat = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(nx, zero), _mm_cmpeq_ps(ny, zero)), _mm_cmpeq_ps(nz, zero));
  __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
  __m128 scale = _mm_cmpneq_ps(len, zero);  // a zero length leaves the normal as it is
  nx = _mm_or_ps(_mm_and_ps(scale, _mm_div_ps(nx, len)), _mm_andnot_ps(scale, nx));
  ny = _mm_or_ps(_mm_and_ps(scale, _mm_div_ps(ny, len)), _mm_andnot_ps(scale, ny));
  nz = _mm_or_ps(_mm_and_ps(scale, _mm_div_ps(nz, len)), _mm_andnot_ps(scale, nz));
  __m128 d = _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, nx), _mm_mul_ps(sy, ny)), _mm_mul_ps(sz, nz)),
                        _mm_set1_ps(4.0f));
  // A flat quad: a zero normal, its D kept.
  nx = _mm_andnot_ps(flat, nx);
  ny = _mm_andnot_ps(flat, ny);
  nz = _mm_andnot_ps(flat, nz);
  d = _mm_or_ps(_mm_andnot_ps(flat, d), _mm_and_ps(flat, _mm_set1_ps(keepD)));
  _MM_TRANSPOSE4_PS(nx, ny, nz, d);
  word[0] = nx;
  word[1] = ny;
  word[2] = nz;
  word[3] = d;
}

#else
// face3dComputePlane of a quad from its four corner points, in range by
// construction: the same sums in the same order, without the lookups.
void quadPlane(const vertex3dDef *const p[4], face3dDef *face)
{
  vec3dDef centre = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 4; k++)
    addVec(&centre, &centre, p[k]);
  vec3dDef unit = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 4; k++) {
    const vertex3dDef *a = p[k], *b = p[(k + 1) & 3];
    unit.x += (a->y - b->y) * (a->z + b->z);
    unit.y += (a->z - b->z) * (a->x + b->x);
    unit.z += (a->x - b->x) * (a->y + b->y);
  }
  if (unit.x == 0.0f && unit.y == 0.0f && unit.z == 0.0f) {
    vec3dClear(&face->norm);
    return;
  }
  vec3dNormalize(&unit);
  vec3dCopy(&face->norm, &unit);
  face->D = vec3dDot(&centre, &unit) / 4.0f;
}
#endif

// Quads and edges beyond what a cache holds go past it (see putQuad).
const int64_t kStreamBytes = (int64_t)64 << 20;

// A finished quad into the output; with stream set, past the cache: the
// quads are not read again while the level is made, and fresh lines written
// this way are not first read from memory.  ccRun fences after the last.
void putQuad(face3dDef *to, const face3dDef *quad, int stream)
{
#if defined(__SSE2__) && defined(__x86_64__)
  static_assert(sizeof(face3dDef) % 8 == 0, "a quad is whole 8-byte words");
  if (stream && ((uintptr_t)to & 7) == 0) {
    const char *from = (const char *)quad;
    long long *at = (long long *)to;
    for (size_t k = 0; k < sizeof(face3dDef) / 8; k++) {
      long long word;
      memcpy(&word, from + 8 * k, 8);
      _mm_stream_si64(at + k, word);
    }
    return;
  }
#else
  (void)stream;
#endif
  memcpy(to, quad, sizeof *to);
}

// The quads of face f.  0 when memory runs out.
int ccQuads(ccDef *cc, int f)
{
  const face3dDef *src = &cc->in->faces[f];
  int first = cc->firstQuad[f], n = cc->firstQuad[f + 1] - first, tex = textured(src);
  if (n > 0 && face3dMaterial(src) && face3dMaterial(src)->smoothGroup != 0)
    cc->grouped = 1;
  int centre[2] = {0, 0};
  if (tex && n > 0) {
    for (int c = 0; c < n; c++) {
      centre[0] += face3dTexturePos(src)[c][0];
      centre[1] += face3dTexturePos(src)[c][1];
    }
    centre[0] /= n;
    centre[1] /= n;
  }
  // What every quad takes from its face, byte for byte (padding too, as a
  // copy of the whole record would); a degenerate quad keeps its D.
  face3dDef made;
  memcpy(&made, src, sizeof made);
  made.nbPoints = 4;
  made.vertexIndexes = NULL;
  made.normalIndexes = NULL;
  made.tex = NULL;
  made.drawFunc = draw3dFaceFlatRaster;  // as smoothing leaves a face without a group
  // Each quad of a face with maps gets a group of its own: the face's maps
  // (its texture only while it has positions) and its texels.
  int blk = src->tex != NULL;
  const ccCornerDef *corners = cc->corners + first;
  const vertex3dDef *points = cc->out->vertices;
  int edgePoints = cc->V, facePoint = cc->V + cc->E + f;
  int prevEdge = n > 0 ? corners[n - 1].nextEdge : -1;
  // The face's corner lists, then its texture groups, each a run of blocks
  // from the pool (a block per quad as ever); when a run does not fit, a
  // block at a time.
  const int64_t viStride = memPoolStride(sizeof(int[4])), tpStride = memPoolStride(face3dTexBytes(4));
  char *viRun = n > 0 ? (char *)memPoolAllocRun(cc->pool, n, sizeof(int[4])) : NULL;
  char *tpRun = viRun && blk ? (char *)memPoolAllocRun(cc->pool, n, face3dTexBytes(4)) : NULL;
  if (viRun && blk && !tpRun) {
    for (int c = 0; c < n; c++)
      memFree(viRun + c * viStride);
    viRun = NULL;
  }
#ifdef CC_QUAD_WORDS
  // The record: the template's bytes with the corner list, the texture
  // positions and the plane in their places.
  auto putWords = [&](face3dDef *to, const int *vi, const void *tp, __m128 plane) {
    face3dDef quad;
    memcpy(&quad, &made, sizeof quad);
    quad.vertexIndexes = (int *)vi;
    if (tp)
      quad.tex = (face3dTexDef *)tp;
    _mm_storeu_ps((float *)((char *)&quad + offsetof(face3dDef, norm)), plane);
    putQuad(to, &quad, cc->streamQuads);
  };
  if (n == 4 && viRun && !blk) {
    // A quad's four quads: every corner entry read, then the planes made
    // side by side, then the records written.
    int *vi[4];
    const vertex3dDef *corner[4][4];
    for (int c = 0; c < 4; c++) {
      vi[c] = (int *)(viRun + c * viStride);
      vi[c][0] = corners[c].vertex;
      vi[c][1] = edgePoints + corners[c].nextEdge;
      vi[c][2] = facePoint;
      vi[c][3] = edgePoints + corners[(c + 3) & 3].nextEdge;
      for (int k = 0; k < 4; k++)
        corner[c][k] = &points[vi[c][k]];
    }
    __m128 plane[4];
    quadPlaneWords4(corner, made.D, plane);
    for (int c = 0; c < 4; c++)
      putWords(&cc->out->faces[first + c], vi[c], NULL, plane[c]);
    cc->out->nbFaces = first + n;
    return 1;
  }
#endif
  for (int c = 0; c < n; c++) {
    // The entry of this corner before the quad covers it (see ccDef).
    int vertex = corners[c].vertex, nextEdge = corners[c].nextEdge;
    int *vi = viRun ? (int *)(viRun + c * viStride) : (int *)memPoolAlloc(cc->pool, 4 * sizeof(int));
    face3dDef *to = &cc->out->faces[first + c];
    if (!vi) {
      // Owns nothing: freed with the mesh.
      putQuad(to, &made, cc->streamQuads);
      cc->out->nbFaces = first + c + 1;
      return 0;
    }
    vi[0] = vertex;
    vi[1] = edgePoints + nextEdge;
    vi[2] = facePoint;
    vi[3] = edgePoints + prevEdge;
    prevEdge = nextEdge;
    face3dTexDef *tb = NULL;
    if (blk) {
      tb = tpRun ? (face3dTexDef *)(tpRun + c * tpStride) : (face3dTexDef *)memPoolAlloc(cc->pool, face3dTexBytes(4));
      if (!tb) {
        face3dDef quad;
        memcpy(&quad, &made, sizeof quad);
        quad.vertexIndexes = vi;
        putQuad(to, &quad, cc->streamQuads);
        cc->out->nbFaces = first + c + 1;
        return 0;
      }
      memcpy(tb->maps, src->tex->maps, sizeof tb->maps);
      if (!tex)
        tb->maps[FACE3D_TEXTURE] = -1;
    }
    int(*tp)[2] = face3dTexels(tb);
    if (tp) {
      const int *uv = face3dTexturePos(src)[c];
      tp[0][0] = uv[0];
      tp[0][1] = uv[1];
      midTex(tp[1], uv, face3dTexturePos(src)[c + 1 < n ? c + 1 : 0]);
      tp[2][0] = centre[0];
      tp[2][1] = centre[1];
      midTex(tp[3], uv, face3dTexturePos(src)[c > 0 ? c - 1 : n - 1]);
    }
    const vertex3dDef *corner[4] = {&points[vi[0]], &points[vi[1]], &points[vi[2]], &points[vi[3]]};
#ifdef CC_QUAD_WORDS
    putWords(to, vi, tb, quadPlaneWord(corner, made.D));
#else
    face3dDef quad;
    memcpy(&quad, &made, sizeof quad);
    quad.vertexIndexes = vi;
    quad.tex = tb;
    quadPlane(corner, &quad);
    putQuad(to, &quad, cc->streamQuads);
#endif
  }
  cc->out->nbFaces = first + n;
  return 1;
}

// An edge of the output: its ends, its quads, the attributes of the edge it
// lies on.
void putEdge(segmentDef *to, int v0, int q0, int v1, int q1, const uint8_t attr[4])
{
  to->vertex0 = v0;
  to->face0 = q0;
  to->vertex1 = v1;
  to->face1 = q1;
  memcpy(to->attr, attr, sizeof to->attr);
}

// The three or four edges of input edge j, from out[0]: its two halves,
// then one to the face point of each face.
int ccEdges(ccDef *cc, int j, segmentDef *out)
{
  const segmentDef *e = &cc->in->edges[j];
  // The link of edge j before its edges cover it (see ccDef).
  const ccEdgeLinkDef *l = &cc->links[j];
  int s0 = l->sideQuads[0], s1 = l->sideQuads[1], s2 = l->sideQuads[2], s3 = l->sideQuads[3];
  int ep = cc->V + j, fp0 = cc->V + cc->E + l->face0, fp1 = cc->V + cc->E + l->face1;
  putEdge(&out[0], e->vertex0, s0, ep, s2, e->attr);
  putEdge(&out[1], ep, s1, e->vertex1, s3, e->attr);
  putEdge(&out[2], ep, s0 < s1 ? s0 : s1, fp0, s0 < s1 ? s1 : s0, e->attr);
  if (isBorder(e))
    return 3;
  putEdge(&out[3], ep, s2 < s3 ? s2 : s3, fp1, s2 < s3 ? s3 : s2, e->attr);
  return 4;
}

// count edges from a buffer in cache to their place past the cache (see
// putQuad): whole 16-byte words streamed, the part words at either end copied.
void streamEdges(segmentDef *to, const segmentDef *from, int64_t count)
{
  char *d = (char *)to;
  const char *s = (const char *)from;
  size_t bytes = (size_t)count * sizeof(segmentDef);
#ifdef __SSE2__
  size_t head = (16 - ((uintptr_t)d & 15)) & 15;
  if (head > bytes)
    head = bytes;
  memcpy(d, s, head);
  d += head;
  s += head;
  bytes -= head;
  for (; bytes >= 16; bytes -= 16, d += 16, s += 16)
    _mm_stream_si128((__m128i *)d, _mm_loadu_si128((const __m128i *)s));
#endif
  memcpy(d, s, bytes);
}

// The end of a block of blockBytes bytes taken by count records of type T.
template <class T>
T *tableAtEnd(void *block, int64_t blockBytes, int64_t count)
{
  return count ? (T *)((char *)block + blockBytes - count * (int64_t)sizeof(T)) : NULL;
}

obj3dDef *ccRun(ccDef *cc)
{
  obj3dDef *in = cc->in;
  cc->V = in->nbVertices;
  cc->E = in->edges ? in->nbEdges : 0;
  cc->F = in->faces ? in->nbFaces : 0;
  int V = cc->V, E = cc->E, F = cc->F;

  // Every quad and edge is written whole, so the arrays are not filled with
  // defaults first; out->nbFaces and out->nbEdges count those made.  Until
  // then they hold the working tables (see ccDef).
  obj3dDef *out = cc->out = obj3dNew();
  cc->firstQuad = (int *)memAlloc(((int64_t)F + 1) * (int64_t)sizeof(int));
  if (!out || !cc->firstQuad)
    return NULL;
  int64_t maxEdges = 4 * (int64_t)E, edgesBytes = maxEdges * (int64_t)sizeof(segmentDef);
  out->edges = maxEdges ? (segmentDef *)memAlloc(edgesBytes) : NULL;
  if (maxEdges && !out->edges)
    return NULL;
  memPopulate(out->edges, edgesBytes);
  cc->links = tableAtEnd<ccEdgeLinkDef>(out->edges, edgesBytes, E);

  // The quads of every face counted, the corners read in the same pass while
  // their table fits in front of the links.
  int64_t cornersRoom = (edgesBytes - (int64_t)E * (int64_t)sizeof(ccEdgeLinkDef)) / (int64_t)sizeof(ccCornerDef);
  cc->corners = (ccCornerDef *)out->edges;
  cc->firstQuad[0] = 0;
  for (int f = 0; f < F; f++) {
    const face3dDef *face = &in->faces[f];
    int at = cc->firstQuad[f], n = face->nbPoints > 0 ? face->nbPoints : 0;
    cc->firstQuad[f + 1] = at + n;
    if (face->tex)
      cc->texQuads += n;
    if (!cc->corners)
      continue;
    if (at + n > cornersRoom)
      cc->corners = NULL;  // read below, at the end of the quads
    else if (!ccReadCorners(cc, face, cc->corners + at))
      return NULL;
  }
  int64_t nq = cc->firstQuad[F];
  int64_t facesBytes = nq * (int64_t)sizeof(face3dDef);
  out->faces = nq ? (face3dDef *)memAlloc(facesBytes) : NULL;
  if (nq && !out->faces)
    return NULL;
  memPopulate(out->faces, facesBytes);
  if (!cc->corners) {
    cc->cornersInFaces = 1;
    cc->corners = tableAtEnd<ccCornerDef>(out->faces, facesBytes, nq);
    for (int f = 0; f < F; f++)
      if (!ccReadCorners(cc, &in->faces[f], cc->corners + cc->firstQuad[f]))
        return NULL;
  }
  if (!ccLinkCorners(cc))
    return NULL;

  int64_t nv = (int64_t)V + E + F;
  // Every point is written below, its word too: vertex, edge and face points.
  int64_t verticesBytes = nv * (int64_t)sizeof(vertex3dDef);
  out->vertices = nv ? (vertex3dDef *)memAlloc(verticesBytes) : NULL;
  if (nv && !out->vertices)
    return NULL;
  memPopulate(out->vertices, verticesBytes);
  out->nbVertices = (int)nv;
  int64_t sumBytes = (int64_t)sizeof(ccVertexSumsDef) + (cc->creased ? (int64_t)sizeof(ccVertexEdgeSumsDef) : 0);
  int64_t sumsBytes = (int64_t)V * sumBytes;
  if (sumsBytes <= facesBytes - (cc->cornersInFaces ? nq * (int64_t)sizeof(ccCornerDef) : 0))
    cc->sums = (ccVertexSumsDef *)out->faces;
  else
    cc->sums = (ccVertexSumsDef *)memAlloc(sumsBytes);
  if (V && !cc->sums)
    return NULL;
  if (V)
    memset(cc->sums, 0, (size_t)sumsBytes);
  cc->edgeSums = cc->creased && V ? (ccVertexEdgeSumsDef *)(cc->sums + V) : NULL;

  // Face points first: the edge and vertex points read them.
  // (subdivFacePoint over the corner table)  The points each loop reads are
  // scattered, so those of an item a few ahead are fetched early.  Faces and
  // edges are taken the last first, the order of the vertex rings.
  const ccCornerDef *corners = cc->corners;
  for (int f = F - 1; f >= 0; f--) {
    if (f - kAhead >= 0)
      for (int at = cc->firstQuad[f - kAhead]; at < cc->firstQuad[f - kAhead + 1]; at++) {
        __builtin_prefetch(&in->vertices[corners[at].vertex]);
        __builtin_prefetch(&cc->sums[corners[at].vertex]);
      }
    vertex3dDef *fp = &out->vertices[V + E + f];
#ifdef __SSE2__
    // The same sums and quotient per coordinate, the word zero.
    __m128 sum = _mm_setzero_ps();
    for (int at = cc->firstQuad[f]; at < cc->firstQuad[f + 1]; at++)
      sum = _mm_add_ps(sum, pointXYZ(&in->vertices[corners[at].vertex]));
    if (cc->firstQuad[f + 1] > cc->firstQuad[f])
      sum = _mm_div_ps(sum, _mm_set1_ps((float)(cc->firstQuad[f + 1] - cc->firstQuad[f])));
    _mm_storeu_ps(&fp->x, sum);
#else
    fp->extra.word = 0;
    vec3dClear(fp);
    for (int at = cc->firstQuad[f]; at < cc->firstQuad[f + 1]; at++)
      addVec(fp, fp, &in->vertices[corners[at].vertex]);
    if (cc->firstQuad[f + 1] > cc->firstQuad[f])
      vec3dDivInt(fp, cc->firstQuad[f + 1] - cc->firstQuad[f]);
#endif
    for (int at = cc->firstQuad[f]; at < cc->firstQuad[f + 1]; at++) {
      ccVertexSumsDef *sum = &cc->sums[corners[at].vertex];
      addVec(&sum->faceSum, &sum->faceSum, fp);
      sum->k++;
    }
  }
  for (int j = E - 1; j >= 0; j--) {
    if (j - kAhead >= 0) {
      const segmentDef *e = &in->edges[j - kAhead];
      __builtin_prefetch(&in->vertices[e->vertex0]);
      __builtin_prefetch(&in->vertices[e->vertex1]);
      __builtin_prefetch(&cc->sums[e->vertex0]);
      __builtin_prefetch(&cc->sums[e->vertex1]);
      __builtin_prefetch(&out->vertices[V + E + cc->links[j - kAhead].face0]);
      __builtin_prefetch(&out->vertices[V + E + cc->links[j - kAhead].face1]);
    }
    ccEdgePoint(cc, j);
    ccAddSpokes(cc, j);
  }
  for (int v = 0; v < V; v++)
    ccVertexPoint(cc, v);
  // The sums are done with: the quads, edges and corner pool below may take
  // their memory.
  if (sumsOwned(cc))
    memFree(cc->sums);
  cc->sums = NULL;
  cc->edgeSums = NULL;

  if (in->nbTextures > 0 && in->textures) {
    out->textures = (midmapDef **)memAlloc((int64_t)in->nbTextures * (int64_t)sizeof(midmapDef *));
    if (!out->textures)
      return NULL;
    memcpy(out->textures, in->textures, (size_t)in->nbTextures * sizeof(midmapDef *));
    out->nbTextures = in->nbTextures;
  }
  // One pool holds every quad's corners and texture positions.
  if (nq) {
    cc->pool = memPoolNew(nq + cc->texQuads, nq * (int64_t)sizeof(int[4]) + cc->texQuads * face3dTexBytes(4));
    if (!cc->pool)
      return NULL;
  }
  cc->streamQuads = facesBytes >= kStreamBytes;
  int quadsMade = 1;
  for (int f = 0; f < F && quadsMade; f++) {
    if (f + kAhead < F)
      for (int at = cc->firstQuad[f + kAhead]; at < cc->firstQuad[f + kAhead + 1]; at++) {
        __builtin_prefetch(&out->vertices[corners[at].vertex]);
        __builtin_prefetch(&out->vertices[V + corners[at].nextEdge]);
      }
    quadsMade = ccQuads(cc, f);
  }
#ifdef __SSE2__
  _mm_sfence();  // the quads written past the cache are in place
#endif
  if (!quadsMade)
    return NULL;
  memPoolDone(cc->pool);
  cc->pool = NULL;
  // Each input face's shade, when the input has them: its first quad.
  if (F && in->shades && in->nbShades >= F)
    memcpy(in->shades, cc->firstQuad, (size_t)F * sizeof(int));
  // The edges, past the cache like the quads when as many: made in runs in
  // a buffer, each run then streamed.
  int64_t edgesMade = 0;
  const int kRun = 144;
  segmentDef run[kRun];
  int streamEdgesMade = edgesBytes >= kStreamBytes, inRun = 0;
  for (int j = 0; j < E; j++) {
    inRun += ccEdges(cc, j, (streamEdgesMade ? run : out->edges + edgesMade) + inRun);
    if (inRun > kRun - 4 || j == E - 1) {
      if (streamEdgesMade)
        streamEdges(out->edges + edgesMade, run, inRun);
      edgesMade += inRun;
      inRun = 0;
    }
  }
#ifdef __SSE2__
  if (streamEdgesMade)
    _mm_sfence();
#endif
  out->nbEdges = (int)edgesMade;

  out->nbBoundSpheres = in->nbBoundSpheres;
  memcpy(out->boundCentres, in->boundCentres, sizeof out->boundCentres);
  memcpy(out->boundRadii, in->boundRadii, sizeof out->boundRadii);
  // Without a group smoothing would only mark every quad flat, as made.
  if (cc->grouped)
    obj3dSmoothByGroup(out);
  cc->out = NULL;
  return out;
}

// The subdivided mesh; *edgesStale tells a NULL that a fresh edge list would
// avoid.
obj3dDef *subdivideWith(obj3dDef *mesh, int *edgesStale)
{
  ccDef cc;
  memset(&cc, 0, sizeof cc);
  cc.in = mesh;
  obj3dDef *r = ccRun(&cc);
  *edgesStale = cc.stale;
  ccFree(&cc);
  return r;
}

}  // namespace

obj3dDef *obj3dSubdivideCatmullClark(obj3dDef *mesh)
{
  if (!mesh || mesh->nbVertices < 0 || mesh->nbFaces < 0 || (mesh->nbVertices && !mesh->vertices) ||
      (mesh->nbFaces && !mesh->faces))
    return NULL;
  // Corners out of range end the first pass with a NULL that is not stale.
  int stale = 0;
  obj3dDef *r = subdivideWith(mesh, &stale);
  if (r || !stale)
    return r;
  // The edge list does not match the faces: work over a fresh one.
  obj3dDef fresh = *mesh;
  fresh.edges = NULL;
  fresh.nbEdges = 0;
  if (!obj3dBuildEdges(&fresh, NULL))
    return NULL;
  r = subdivideWith(&fresh, &stale);
  coreFree(fresh.edges);
  return r;
}

int64_t obj3dSubdivideFaces(const obj3dDef *mesh, int levels)
{
  if (!mesh)
    return 0;
  if (levels < 1)
    return mesh->nbFaces;
  int64_t faces = 0;
  for (int i = 0; i < mesh->nbFaces; i++)
    faces += mesh->faces[i].nbPoints > 0 ? mesh->faces[i].nbPoints : 0;
  for (int level = 2; level <= levels && faces > 0 && faces < INT64_MAX; level++)
    faces = reqMul(faces, 4);
  return faces;
}
