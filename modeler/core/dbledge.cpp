// Edge doubling, tripling and opening, edge extrusion, the drag record, and
// the helpers the other users of that record share.
#include "dbledge.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "coreint.h"
#include "dblint.h"
#include "reqlimit.h"
#include "topoint.h"

// ---- Shared helpers ------------------------------------------------------------

int dblFaceIndex(const obj3dDef *mesh, const face3dDef *face)
{
  if (!face || !mesh->faces || face < mesh->faces || face >= mesh->faces + mesh->nbFaces)
    return -1;
  return (int)(face - mesh->faces);
}

int dblEdgeIndex(const obj3dDef *mesh, const segmentDef *edge)
{
  if (!edge || !mesh->edges || edge < mesh->edges || edge >= mesh->edges + mesh->nbEdges)
    return -1;
  return (int)(edge - mesh->edges);
}

int dblAppendFaces(obj3dDef *mesh, std::vector<face3dDef> &add)
{
  int old = mesh->faces ? mesh->nbFaces : 0, n = (int)add.size();
  if (n == 0)
    return 1;
  face3dDef *faces = face3dArrayNew(old + n);
  if (!faces) {
    for (face3dDef &f : add)
      face3dRelease(&f);
    add.clear();
    return 0;
  }
  if (old)
    memcpy(faces, mesh->faces, (size_t)old * sizeof(face3dDef));
  memcpy(faces + old, add.data(), (size_t)n * sizeof(face3dDef));
  add.clear();
  coreFree(mesh->faces);
  mesh->faces = faces;
  mesh->nbFaces = old + n;
  for (int i = old; i < old + n; i++)
    face3dComputePlane(mesh, &faces[i]);
  // The old edges point into the freed array: rebuild without reading them.
  topoRebuildEdges(mesh);
  return 1;
}

int dblFaceShaped(face3dDef *dst, face3dDef *src, int n)
{
  if (src) {
    *dst = *src;
  } else {
    face3dDef *def = face3dArrayNew(1);
    if (!def)
      return 0;
    *dst = *def;
    memFree(def);
  }
  dst->nbPoints = 0;
  dst->vertexIndexes = NULL;
  dst->normalIndexes = NULL;
  dst->tex = NULL;
  int wantNormals = src && src->normalIndexes;
  int *vi = (int *)memAlloc((int64_t)n * sizeof(int));
  int *ni = wantNormals ? (int *)memAlloc((int64_t)n * sizeof(int)) : NULL;
  face3dTexDef *tb = face3dTexNew(src, n, 1);
  if (!vi || (wantNormals && !ni) || (!tb && face3dTexKept(src, 1))) {
    coreFree(vi);
    coreFree(ni);
    coreFree(tb);
    return 0;
  }
  dst->nbPoints = n;
  dst->vertexIndexes = vi;
  dst->normalIndexes = ni;
  dst->tex = tb;
  return 1;
}

void dblCornerValues(const face3dDef *face, int from, int to, int alt, float s, int *normal, int pair[2])
{
  int k = topoCornerOf(face, from);
  if (k < 0)
    k = topoCornerOf(face, alt);
  if (k < 0)
    k = 0;
  *normal = face->normalIndexes ? face->normalIndexes[k] : 0;
  pair[0] = pair[1] = 0;
  if (!topoTextured(face))
    return;
  int t = topoCornerOf(face, to);
  for (int c = 0; c < 2; c++) {
    float p = (float)face3dTexturePos(face)[k][c];
    if (t >= 0)
      p += s * (float)(face3dTexturePos(face)[t][c] - face3dTexturePos(face)[k][c]);
    pair[c] = (int)p;
  }
}

void dblCopyCorner(face3dDef *dst, int k, const face3dDef *src, int j)
{
  int pair[2] = {0, 0};
  if (topoTextured(src)) {
    pair[0] = face3dTexturePos(src)[j][0];
    pair[1] = face3dTexturePos(src)[j][1];
  }
  dblNewCorner(dst, k, src->vertexIndexes[j], src->normalIndexes ? src->normalIndexes[j] : 0, pair);
}

void dblNewCorner(face3dDef *dst, int k, int vertex, int normal, const int pair[2])
{
  dst->vertexIndexes[k] = vertex;
  if (dst->normalIndexes)
    dst->normalIndexes[k] = normal;
  if (face3dTextureIndex(dst) >= 0 && face3dTexturePos(dst)) {
    face3dTexturePos(dst)[k][0] = pair[0];
    face3dTexturePos(dst)[k][1] = pair[1];
  }
}

void dblSetCorner(face3dDef *dst, int k, int vertex, const face3dDef *src, int from, int to, int alt, float s)
{
  int normal, pair[2];
  dblCornerValues(src, from, to, alt, s, &normal, pair);
  dblNewCorner(dst, k, vertex, normal, pair);
}

void dblReleaseAll(std::vector<face3dDef> &faces)
{
  for (face3dDef &f : faces)
    face3dRelease(&f);
}

// ---- The drag record ------------------------------------------------------------

doubleEdgesDef *doubleEdgesNew(obj3dDef *mesh, int count)
{
  if (count < 0)
    return NULL;
  doubleEdgesDef *rec = (doubleEdgesDef *)memCalloc(1, sizeof(doubleEdgesDef));
  if (!rec)
    return NULL;
  rec->mesh = mesh;
  if (count > 0) {
    rec->entries = (doubleEdgesEntryDef *)memCalloc(count, sizeof(doubleEdgesEntryDef));
    if (!rec->entries) {
      memFree(rec);
      return NULL;
    }
  }
  rec->count = count;
  return rec;
}

doubleEdgesDef *doubleEdgesSetDistance(doubleEdgesDef *rec, float distance)
{
  if (!rec)
    return NULL;
  rec->distance = distance;
  obj3dDef *mesh = rec->mesh;
  for (int i = 0; mesh && i < rec->count; i++) {
    const doubleEdgesEntryDef *e = &rec->entries[i];
    if (e->index < 0 || e->index >= mesh->nbVertices)
      continue;
    vertex3dDef *p = &mesh->vertices[e->index];
    p->x = e->base.x + distance * e->direction.x;
    p->y = e->base.y + distance * e->direction.y;
    p->z = e->base.z + distance * e->direction.z;
  }
  return rec;
}

void doubleEdgesFree(doubleEdgesDef *rec)
{
  if (!rec)
    return;
  coreFree(rec->entries);
  memFree(rec);
}

// ---- Doubling ----------------------------------------------------------------------

namespace {

struct splitCopyDef {
  int index;                // the new vertex
  vec3dDef target;          // mean of its sector's face centroids
  std::vector<int> sector;  // the faces that move to it
};

// A vertex where selected edges end.
struct splitVertexDef {
  int vertex;
  std::vector<int> edges;   // the selected edges ending here
  std::vector<int> faces;   // their faces
  std::vector<splitCopyDef> copies;
};

int posAfter(const face3dDef *f, int k)
{
  return k + 1 < f->nbPoints ? k + 1 : 0;
}

int posBefore(const face3dDef *f, int k)
{
  return k > 0 ? k - 1 : f->nbPoints - 1;
}

bool holds(const std::vector<int> &v, int x)
{
  return std::find(v.begin(), v.end(), x) != v.end();
}

// 1 when the side from v to w is one of the record's selected edges.
bool selectedSide(const obj3dDef *mesh, const splitVertexDef *rec, int w)
{
  for (int e : rec->edges) {
    const segmentDef *s = &mesh->edges[e];
    if ((s->vertex0 == rec->vertex && s->vertex1 == w) || (s->vertex1 == rec->vertex && s->vertex0 == w))
      return true;
  }
  return false;
}

// 1 when face f holds the side from v to w (w next to v in f's order).
bool holdsSide(const face3dDef *f, int v, int w)
{
  int k = topoCornerOf(f, v);
  if (k < 0)
    return false;
  return f->vertexIndexes[posAfter(f, k)] == w || f->vertexIndexes[posBefore(f, k)] == w;
}

void faceCentroid(const obj3dDef *mesh, const face3dDef *f, vec3dDef *out)
{
  vec3dClear(out);
  for (int k = 0; k < f->nbPoints; k++)
    vec3dAdd(out, out, &mesh->vertices[f->vertexIndexes[k]]);
  if (f->nbPoints > 0)
    vec3dDivInt(out, f->nbPoints);
}

}  // namespace

// Shares the faces left in list out among the copies from depth on: each
// copy takes the first face left and every face reachable from its sector
// across sides at the vertex that are not selected edges.
static void doubleEdgesGatherSector(splitVertexDef *rec, std::vector<int> &list, int depth, const obj3dDef *mesh)
{
  for (; depth < (int)rec->copies.size() && !list.empty(); depth++) {
    splitCopyDef *copy = &rec->copies[depth];
    copy->sector.push_back(list.front());
    list.erase(list.begin());
    bool moved = true;
    while (moved) {
      moved = false;
      for (size_t i = 0; i < list.size() && !moved; i++) {
        const face3dDef *f = &mesh->faces[list[i]];
        for (int g : copy->sector) {
          const face3dDef *gf = &mesh->faces[g];
          int k = topoCornerOf(gf, rec->vertex);
          int sides[2] = {gf->vertexIndexes[posAfter(gf, k)], gf->vertexIndexes[posBefore(gf, k)]};
          for (int w : sides)
            if (!selectedSide(mesh, rec, w) && holdsSide(f, rec->vertex, w)) {
              moved = true;
              break;
            }
          if (moved)
            break;
        }
        if (moved) {
          copy->sector.push_back(list[i]);
          list.erase(list.begin() + (long)i);
        }
      }
    }
    vec3dDef sum, c;
    vec3dClear(&sum);
    for (int g : copy->sector) {
      faceCentroid(mesh, &mesh->faces[g], &c);
      vec3dAdd(&sum, &sum, &c);
    }
    vec3dDivInt(&sum, (int)copy->sector.size());
    copy->target = sum;
  }
}

// The copy of rec whose sector holds face (the first one); -1 when none.
static int copyHolding(const splitVertexDef *rec, int face)
{
  for (const splitCopyDef &c : rec->copies)
    if (holds(c.sector, face))
      return c.index;
  return -1;
}

// Turns band so that it runs against the faces of its edge along the sides
// it shares with them; point 0 stays first.
static void orientBand(const obj3dDef *mesh, std::vector<int> &band, const int faces[2])
{
  int n = (int)band.size();
  for (int k = 0; k < n; k++) {
    int p = band[k], q = band[(k + 1) % n];
    for (int i = 0; i < 2; i++) {
      const face3dDef *f = &mesh->faces[faces[i]];
      int at = topoCornerOf(f, p);
      if (at < 0)
        continue;
      if (f->vertexIndexes[posAfter(f, at)] == q) {
        std::reverse(band.begin() + 1, band.end());
        return;
      }
      if (f->vertexIndexes[posBefore(f, at)] == q)
        return;
    }
  }
}

// A default face with the given corners; false when memory runs out.
static bool bandFace(std::vector<face3dDef> &out, const std::vector<int> &corners, int from, int count)
{
  face3dDef f;
  if (!dblFaceShaped(&f, NULL, count))
    return false;
  for (int k = 0; k < count; k++)
    f.vertexIndexes[k] = corners[(from + k) % corners.size()];
  out.push_back(f);
  return true;
}

doubleEdgesDef *obj3dDoubleEdges(obj3dDef *mesh, listDef *edges, int mode)
{
  if (!mesh || !edges || !mesh->edges)
    return NULL;
  int nbEdges = mesh->nbEdges;

  // 1. The edges that take part: two different faces, and a listed neighbour
  // of the same kind at one end.  A listed border edge cannot be opened, so
  // it does not make its neighbour take part either.
  std::vector<int> listed;
  std::vector<uint8_t> seen((size_t)nbEdges, 0);
  for (listDef *l = edges; l; l = l->next) {
    intptr_t e = (intptr_t)l->item;
    if (e < 0 || e >= nbEdges)
      continue;
    mesh->edges[e].attr[3] = 0;
    const segmentDef *s = &mesh->edges[e];
    if (seen[e] || s->face0 == s->face1 || obj3dFaceIndexOk(mesh, s->face0) < 0 || obj3dFaceIndexOk(mesh, s->face1) < 0)
      continue;
    seen[e] = 1;
    listed.push_back((int)e);
  }
  std::unordered_map<int, int> ends;  // vertex -> listed two-faced edges there
  for (int e : listed) {
    ends[mesh->edges[e].vertex0]++;
    if (mesh->edges[e].vertex1 != mesh->edges[e].vertex0)
      ends[mesh->edges[e].vertex1]++;
  }
  std::vector<int> marked;
  for (int e : listed) {
    segmentDef *s = &mesh->edges[e];
    if (ends[s->vertex0] > 1 || ends[s->vertex1] > 1) {
      s->attr[3] = 1;
      marked.push_back(e);
    }
  }
  if (marked.empty())
    return NULL;

  // 2. One record per end vertex, in order of creation; the list order of
  // the records is the reverse (each was pushed at the front).
  std::vector<splitVertexDef> recs;
  std::unordered_map<int, int> recOf;
  for (int e : marked) {
    const segmentDef *s = &mesh->edges[e];
    int faces[2] = {obj3dFaceIndexOk(mesh, s->face0), obj3dFaceIndexOk(mesh, s->face1)};
    int vs[2] = {s->vertex0, s->vertex1};
    for (int v : vs) {
      auto it = recOf.find(v);
      if (it == recOf.end()) {
        recOf.emplace(v, (int)recs.size());
        splitVertexDef r;
        r.vertex = v;
        recs.push_back(r);
        it = recOf.find(v);
      }
      splitVertexDef *r = &recs[it->second];
      if (holds(r->edges, e))
        continue;
      r->edges.push_back(e);
      for (int f : faces)
        if (!holds(r->faces, f))
          r->faces.push_back(f);
    }
  }

  // 3. Copies, numbered in record-list order, and the sectors.  The faces
  // of every vertex that gets copies, as obj3dFacesOfVertex lists them (one
  // entry per use, highest face first), come from one pass over the faces.
  std::unordered_map<int, std::vector<int>> facesOf;
  for (const splitVertexDef &r : recs)
    if (r.edges.size() >= 2)
      facesOf[r.vertex];
  for (int i = mesh->nbFaces - 1; i >= 0; i--) {
    const face3dDef *f = &mesh->faces[i];
    for (int k = f->nbPoints - 1; k >= 0; k--) {
      auto it = facesOf.find(f->vertexIndexes[k]);
      if (it != facesOf.end())
        it->second.push_back(i);
    }
  }
  int nbCopies = 0;
  for (int ri = (int)recs.size() - 1; ri >= 0; ri--) {
    splitVertexDef *r = &recs[ri];
    if (r->edges.size() < 2)
      continue;
    r->copies.resize(r->edges.size());
    for (splitCopyDef &c : r->copies) {
      c.index = mesh->nbVertices + nbCopies++;
      vec3dCopy(&c.target, &mesh->vertices[r->vertex]);  // a copy with no sector does not move
    }
    doubleEdgesGatherSector(r, facesOf[r->vertex], 0, mesh);
  }

  doubleEdgesDef *rec = doubleEdgesNew(mesh, nbCopies);
  if (!rec)
    return NULL;

  // 5. The copies join the vertex array and take over their sectors; 8. the
  // entries follow the same order.
  std::vector<vertex3dDef> added;
  added.reserve((size_t)nbCopies);
  for (int ri = (int)recs.size() - 1; ri >= 0; ri--) {
    const splitVertexDef *r = &recs[ri];
    const vertex3dDef *v = &mesh->vertices[r->vertex];
    for (const splitCopyDef &c : r->copies) {
      doubleEdgesEntryDef *en = &rec->entries[added.size()];
      en->index = c.index;
      en->base = *v;
      vec3dSub(&en->direction, &c.target, v);
      vec3dNormalize(&en->direction);
      added.push_back(*v);
      for (int f : c.sector) {
        face3dDef *face = &mesh->faces[f];
        int k = topoCornerOf(face, r->vertex);
        if (k >= 0)
          face->vertexIndexes[k] = c.index;
      }
    }
  }
  if (!topoAppendPoints(&mesh->vertices, &mesh->nbVertices, added.data(), nbCopies)) {
    doubleEdgesFree(rec);
    return NULL;
  }

  // 6. Bands: the edge's first vertex, the copies on the side of one face,
  // the second vertex, the copies on the side of the other.  Where no copy
  // serves a face (a fan open at a border keeps one sector on the vertex
  // itself), the vertex stands in and repeated corners merge.
  std::vector<face3dDef> bands;
  for (int e = 0; mode != DOUBLE_EDGES_HOLE && e < (int)marked.size(); e++) {
    const segmentDef *s = &mesh->edges[marked[e]];
    int v0 = s->vertex0, v1 = s->vertex1;
    int faces[2] = {obj3dFaceIndexOk(mesh, s->face0), obj3dFaceIndexOk(mesh, s->face1)};
    const splitVertexDef *r0 = &recs[recOf[v0]], *r1 = &recs[recOf[v1]];
    int F = -1;
    std::vector<int> band = {v0};
    auto pick = [&](const splitVertexDef *r, int self) {
      if (r->copies.empty())
        return;
      int c = -1;
      if (F >= 0) {
        c = copyHolding(r, F);
      } else {
        for (const splitCopyDef &cp : r->copies) {
          for (int f : faces)
            if (holds(cp.sector, f)) {
              F = f;
              c = cp.index;
              break;
            }
          if (c >= 0)
            break;
        }
      }
      band.push_back(c >= 0 ? c : self);
    };
    pick(r0, v0);
    pick(r1, v1);
    band.push_back(v1);
    int G = F == faces[0] ? faces[1] : faces[0];
    if (!r1->copies.empty()) {
      int c = copyHolding(r1, G);
      band.push_back(c >= 0 ? c : v1);
    }
    if (!r0->copies.empty()) {
      int c = copyHolding(r0, G);
      band.push_back(c >= 0 ? c : v0);
    }
    std::vector<int> corners;
    for (size_t k = 0; k < band.size(); k++)
      if (band[k] != band[(k + 1) % band.size()])
        corners.push_back(band[k]);
    if (corners.size() < 3)
      continue;
    orientBand(mesh, corners, faces);
    int n = (int)corners.size();
    int split = (int)(std::find(corners.begin(), corners.end(), v1) - corners.begin());
    bool ok;
    if (mode == DOUBLE_EDGES_TRIPLE && split >= 2 && n - split >= 2)
      ok = bandFace(bands, corners, 0, split + 1) && bandFace(bands, corners, split, n - split + 1);
    else
      ok = bandFace(bands, corners, 0, n);
    if (!ok)
      break;
  }

  // 7. The bands join the faces and the edges are built again.
  if (bands.empty() || !dblAppendFaces(mesh, bands))
    topoRebuildEdges(mesh);
  return rec;
}

// ---- Extrusion ------------------------------------------------------------------

doubleEdgesDef *obj3dExtrudeEdges(obj3dDef *mesh, listDef *edges, float ignored, int segments, int both)
{
  (void)ignored;
  if (!mesh || !edges)
    return NULL;
  if (segments < 1)
    segments = 1;
  int nbEdges = mesh->edges ? mesh->nbEdges : 0;

  // 1. The end vertices, each pushed at the front when first met.
  std::vector<int> listed, order;
  std::unordered_map<int, int> metAt;
  for (listDef *l = edges; l; l = l->next) {
    intptr_t e = (intptr_t)l->item;
    if (e < 0 || e >= nbEdges)
      continue;
    listed.push_back((int)e);
    int vs[2] = {mesh->edges[e].vertex0, mesh->edges[e].vertex1};
    for (int v : vs)
      if (metAt.emplace(v, (int)order.size()).second)
        order.push_back(v);
  }
  int nbCols = (int)order.size();
  // Counted in 64 bits before anything is made: a strip past what one
  // request may make is refused with the mesh unchanged (its vertices are
  // at most four per face, so the face count bounds them too).
  if (reqMul(reqMul((int64_t)listed.size(), segments), both ? 2 : 1) > REQ_MAX_FACES)
    return NULL;
  std::unordered_map<int, int> column;  // vertex -> position in the pushed-front list
  for (int i = 0; i < nbCols; i++)
    column[order[i]] = nbCols - 1 - i;

  // 2. One column of segments + 1 vertices per end vertex, along the mean
  // normal of the faces around it.
  std::vector<vec3dDef> normalSum((size_t)nbCols);
  for (vec3dDef &n : normalSum)
    vec3dClear(&n);
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    for (int k = 0; k < f->nbPoints; k++) {
      auto it = column.find(f->vertexIndexes[k]);
      if (it != column.end())
        vec3dAdd(&normalSum[it->second], &normalSum[it->second], &f->norm);
    }
  }
  int base = mesh->nbVertices, per = segments + 1;
  doubleEdgesDef *rec = doubleEdgesNew(mesh, nbCols * per);
  if (!rec)
    return NULL;
  std::vector<vertex3dDef> added((size_t)nbCols * per);
  for (int i = nbCols - 1; i >= 0; i--) {
    int v = order[i], col = column[v];
    vec3dDef d = normalSum[col];
    vec3dNormalize(&d);
    vec3dScale(&d, 1.0f / (float)segments);
    for (int k = 0; k < per; k++) {
      vertex3dDef p = mesh->vertices[v];
      p.x += (float)k * d.x;
      p.y += (float)k * d.y;
      p.z += (float)k * d.z;
      int at = col * per + k;
      added[at] = p;
      doubleEdgesEntryDef *en = &rec->entries[at];
      en->index = base + at;
      en->base = mesh->vertices[v];
      vec3dSub(&en->direction, &p, &mesh->vertices[v]);
    }
  }
  if (!topoAppendPoints(&mesh->vertices, &mesh->nbVertices, added.data(), (int)added.size())) {
    doubleEdgesFree(rec);
    return NULL;
  }

  // 3. Quads (c0 + k, c0 + k + 1, c1 + k + 1, c1 + k), then the reversed
  // quads when both sides are wanted.
  int old = mesh->nbFaces, nbNew = (int)listed.size() * segments * (both ? 2 : 1);
  if (nbNew == 0)
    return rec;
  face3dDef *faces = face3dArrayNew(old + nbNew);
  if (!faces) {
    // The new vertices go again: nothing of the strip stays.
    mesh->nbVertices = base;
    doubleEdgesFree(rec);
    return NULL;
  }
  int at = old;
  for (int pass = 0; pass < (both ? 2 : 1); pass++)
    for (int e : listed) {
      int c0 = base + column[mesh->edges[e].vertex0] * per, c1 = base + column[mesh->edges[e].vertex1] * per;
      for (int k = 0; k < segments; k++) {
        face3dDef *f = &faces[at++];
        f->nbPoints = 4;
        f->vertexIndexes = (int *)memAlloc(4 * sizeof(int));
        if (!f->vertexIndexes) {
          f->nbPoints = 0;
          continue;
        }
        int q[4] = {c0 + k, c0 + k + 1, c1 + k + 1, c1 + k};
        if (pass == 1)
          std::swap(q[1], q[3]);
        memcpy(f->vertexIndexes, q, sizeof q);
      }
    }
  if (old)
    memcpy(faces, mesh->faces, (size_t)old * sizeof(face3dDef));
  for (int i = old; i < old + nbNew; i++)
    face3dComputePlane(mesh, &faces[i]);

  // 4. The old edges move into the new array; the strip's own edges, front
  // and back quads alike, are appended so that the list stays the one a
  // full build gives.
  listDef *segs = segmentListBuild(faces + old, nbNew, NULL);
  int nbSegs = listCount(segs);
  segmentDef *all = (segmentDef *)memAlloc((int64_t)(nbEdges + nbSegs) * sizeof(segmentDef));
  if (!all) {
    listFreeWith(&segs, listFreeItem);
    for (int i = old; i < old + nbNew; i++)
      face3dRelease(&faces[i]);
    memFree(faces);
    mesh->nbVertices = base;
    doubleEdgesFree(rec);
    return NULL;
  }
  for (int i = 0; i < nbEdges; i++) {
    all[i] = mesh->edges[i];
    all[i].face0 = obj3dFaceIndexOk(mesh, all[i].face0);
    all[i].face1 = obj3dFaceIndexOk(mesh, all[i].face1);
  }
  int k = nbEdges;
  for (listDef *l = segs; l; l = l->next) {
    // The strip's edges name its faces from their own start.
    all[k] = *(const segmentDef *)l->item;
    all[k].face0 += old;
    all[k++].face1 += old;
  }
  listFreeWith(&segs, listFreeItem);
  coreFree(mesh->faces);
  coreFree(mesh->edges);
  mesh->faces = faces;
  mesh->nbFaces = old + nbNew;
  mesh->edges = all;
  mesh->nbEdges = nbEdges + nbSegs;
  return rec;
}
