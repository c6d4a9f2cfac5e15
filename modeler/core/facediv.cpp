// Face subdivision and inset.
#include "facediv.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "coreint.h"
#include "dblint.h"
#include "facerepl.h"
#include "topoint.h"

namespace {

// The centre values of a face: position, normal (mean, when the face has
// normal indices) and texture pair (integer mean, while textured).
struct centreDef {
  vertex3dDef pos;
  vertex3dDef normal;
  int pair[2];
  bool hasNormal;
};

void faceCentre(const obj3dDef *mesh, face3dDef *f, centreDef *c)
{
  memset(c, 0, sizeof *c);
  int n = f->nbPoints;
  int64_t sum[2] = {0, 0};
  c->hasNormal = f->normalIndexes != NULL;
  for (int k = 0; k < n; k++) {
    vec3dAdd(&c->pos, &c->pos, &mesh->vertices[f->vertexIndexes[k]]);
    if (c->hasNormal)
      vec3dAdd(&c->normal, &c->normal, &mesh->normals[f->normalIndexes[k]]);
    if (topoTextured(f)) {
      sum[0] += face3dTexturePos(f)[k][0];
      sum[1] += face3dTexturePos(f)[k][1];
    }
  }
  if (n > 0) {
    vec3dDivInt(&c->pos, n);
    if (c->hasNormal)
      vec3dDivInt(&c->normal, n);
    c->pair[0] = (int)(sum[0] / n);
    c->pair[1] = (int)(sum[1] / n);
  }
}

bool faceIn(const obj3dDef *mesh, int index)
{
  return mesh && index >= 0 && index < mesh->nbFaces && mesh->faces[index].nbPoints >= 3;
}

}  // namespace

void obj3dFaceSplitMiddle(obj3dDef *mesh, int index)
{
  if (!faceIn(mesh, index))
    return;
  face3dDef *f = &mesh->faces[index];
  centreDef c;
  faceCentre(mesh, f, &c);
  int n = f->nbPoints, nv = mesh->nbVertices, nn = mesh->nbNormals;
  std::vector<face3dDef> tris((size_t)n);
  for (int i = 0; i < n; i++) {
    if (!dblFaceShaped(&tris[i], f, 3)) {
      tris.resize((size_t)i);
      dblReleaseAll(tris);
      return;
    }
    dblNewCorner(&tris[i], 0, nv, nn, c.pair);
    dblCopyCorner(&tris[i], 1, f, i);
    dblCopyCorner(&tris[i], 2, f, (i + 1) % n);
  }
  obj3dReplaceFace(mesh, index, tris.data(), n, &c.pos, 1, c.hasNormal ? &c.normal : NULL, c.hasNormal ? 1 : 0);
}

// Midpoints of the pairs in order, as obj3dInsertVertexOnEdge (mesh, a, b,
// 0.5) called on each in turn would put them: the k-th valid pair's vertex
// is appended as vertex count + k; every face side joining the pair (the
// first time the pair comes) takes it, with one new normal per pair made at
// the first face with normal indices in face order, and an interpolated
// texture position; the first edge still joining the pair is split, its
// second half appended.  Done in one pass over faces and edges.  0 when
// memory runs out (the mesh is then unchanged).
static int insertMidpoints(obj3dDef *mesh, const std::vector<std::pair<int, int>> &pairs)
{
  const float s = 0.5f;
  int nv0 = mesh->nbVertices, nn0 = mesh->nbNormals;
  std::unordered_map<uint64_t, int> firstOf;  // unordered pair -> first valid pair index
  std::vector<int> vertexOf(pairs.size(), -1);
  std::vector<vertex3dDef> added;
  auto key = topoPairKey;
  for (size_t j = 0; j < pairs.size(); j++) {
    int a = pairs[j].first, b = pairs[j].second;
    if (a < 0 || a >= nv0 || b < 0 || b >= nv0)
      continue;
    vertex3dDef p;
    topoLerpPoint(&mesh->vertices[a], &mesh->vertices[b], s, &p);
    vertexOf[j] = nv0 + (int)added.size();
    added.push_back(p);
    if (a != b)
      firstOf.emplace(key(a, b), (int)j);
  }

  // The sides that take a midpoint, face by face; the normal of a pair comes
  // from its first face with normal indices.
  struct sideDef {
    int face, at, pair;
  };
  std::vector<sideDef> sides;
  std::vector<int> normalFace(pairs.size(), -1), normalAt(pairs.size(), -1);
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    for (int k = 0; k < f->nbPoints; k++) {
      auto it = firstOf.find(key(f->vertexIndexes[k], f->vertexIndexes[(k + 1) % f->nbPoints]));
      if (it == firstOf.end())
        continue;
      sides.push_back({i, k, it->second});
      if (f->normalIndexes && normalFace[it->second] < 0) {
        normalFace[it->second] = i;
        normalAt[it->second] = k;
      }
    }
  }
  std::vector<int> normalOf(pairs.size(), -1);
  std::vector<vertex3dDef> normals;
  for (size_t j = 0; j < pairs.size(); j++) {
    if (normalFace[j] < 0)
      continue;
    const face3dDef *f = &mesh->faces[normalFace[j]];
    int k = normalAt[j], k2 = (k + 1) % f->nbPoints;
    int ka = f->vertexIndexes[k] == pairs[j].first ? k : k2, kb = ka == k ? k2 : k;
    vertex3dDef nrm;
    topoLerpPoint(&mesh->normals[f->normalIndexes[ka]], &mesh->normals[f->normalIndexes[kb]], s, &nrm);
    normalOf[j] = nn0 + (int)normals.size();
    normals.push_back(nrm);
  }

  // The edges each pair splits, in pair order.
  std::vector<int> splits;
  int ne = mesh->nbEdges > 0 && mesh->edges ? mesh->nbEdges : 0;
  if (ne) {
    std::unordered_map<uint64_t, std::vector<int>> edgesOf;
    for (int e = ne - 1; e >= 0; e--)
      edgesOf[key(mesh->edges[e].vertex0, mesh->edges[e].vertex1)].push_back(e);
    for (size_t j = 0; j < pairs.size(); j++) {
      int a = pairs[j].first, b = pairs[j].second;
      if (vertexOf[j] < 0 || a == b)
        continue;
      auto it = edgesOf.find(key(a, b));
      if (it == edgesOf.end() || it->second.empty())
        continue;
      splits.push_back((int)j);
      splits.push_back(it->second.back());
      it->second.pop_back();
    }
  }

  // Everything allocated before anything changes.
  int nbSplits = (int)splits.size() / 2;
  segmentDef *edges = nbSplits ? (segmentDef *)memAlloc((int64_t)(ne + nbSplits) * sizeof(segmentDef)) : NULL;
  if (nbSplits && !edges)
    return 0;
  struct grownDef {
    int *vi, *ni;
    face3dTexDef *tb;
    int (*tp)[2];
  };
  std::vector<grownDef> grown;
  std::vector<int> grownFace;
  bool ok = true;
  for (size_t s0 = 0; s0 < sides.size() && ok;) {
    size_t s1 = s0;
    while (s1 < sides.size() && sides[s1].face == sides[s0].face)
      s1++;
    const face3dDef *f = &mesh->faces[sides[s0].face];
    int n = f->nbPoints + (int)(s1 - s0);
    grownDef g = {(int *)memAlloc((int64_t)n * sizeof(int)),
                  f->normalIndexes ? (int *)memAlloc((int64_t)n * sizeof(int)) : NULL, face3dTexNew(f, n, 1), NULL};
    g.tp = face3dTexels(g.tb);
    grown.push_back(g);
    grownFace.push_back((int)s0);
    ok = g.vi && (!f->normalIndexes || g.ni) && (!f->tex || g.tb);
    s0 = s1;
  }
  if (!ok || !topoAppendPoints(&mesh->vertices, &mesh->nbVertices, added.data(), (int)added.size())) {
    for (grownDef &g : grown) {
      coreFree(g.vi);
      coreFree(g.ni);
      coreFree(g.tb);
    }
    coreFree(edges);
    return 0;
  }

  // The faces: each side's midpoint after its first corner.
  for (size_t g = 0; g < grown.size(); g++) {
    size_t s0 = (size_t)grownFace[g];
    face3dDef *f = &mesh->faces[sides[s0].face];
    int n = f->nbPoints, at = 0;
    size_t next = s0;
    for (int k = 0; k < n; k++) {
      grown[g].vi[at] = f->vertexIndexes[k];
      if (grown[g].ni)
        grown[g].ni[at] = f->normalIndexes[k];
      if (grown[g].tp) {
        grown[g].tp[at][0] = face3dTexturePos(f)[k][0];
        grown[g].tp[at][1] = face3dTexturePos(f)[k][1];
      }
      at++;
      if (next >= sides.size() || sides[next].face != sides[s0].face || sides[next].at != k)
        continue;
      int j = sides[next++].pair, k2 = (k + 1) % n;
      int ka = f->vertexIndexes[k] == pairs[j].first ? k : k2, kb = ka == k ? k2 : k;
      grown[g].vi[at] = vertexOf[j];
      if (grown[g].ni)
        grown[g].ni[at] = normalOf[j];
      for (int c = 0; grown[g].tp && c < 2; c++)
        grown[g].tp[at][c] =
            (int)((1.0f - s) * (float)face3dTexturePos(f)[ka][c] + s * (float)face3dTexturePos(f)[kb][c]);
      at++;
    }
    coreFree(f->vertexIndexes);
    coreFree(f->normalIndexes);
    f->vertexIndexes = grown[g].vi;
    f->normalIndexes = grown[g].ni;
    face3dTexSet(f, grown[g].tb);
    f->nbPoints = at;
  }
  topoAppendPoints(&mesh->normals, &mesh->nbNormals, normals.data(), (int)normals.size());

  // The edges: (a, b) becomes (a, n) and (n, b) is appended; stored the
  // other way, (n, a) and (b, n).
  if (nbSplits) {
    memcpy(edges, mesh->edges, (size_t)ne * sizeof(segmentDef));
    for (int i = 0; i < nbSplits; i++) {
      int j = splits[2 * i], n = vertexOf[j];
      segmentDef *cut = &edges[splits[2 * i + 1]], *add = &edges[ne + i];
      *add = *cut;
      if (cut->vertex0 == pairs[j].first) {
        cut->vertex1 = n;
        add->vertex0 = n;
      } else {
        cut->vertex0 = n;
        add->vertex1 = n;
      }
    }
    memFree(mesh->edges);
    mesh->edges = edges;
    mesh->nbEdges = ne + nbSplits;
  }
  return 1;
}

// Sums over face indices below a bound (a Fenwick tree).
struct shiftTreeDef {
  std::vector<int> t;
  explicit shiftTreeDef(int n) : t((size_t)n + 1, 0) {}
  void add(int i, int v)
  {
    for (i++; i < (int)t.size(); i += i & -i)
      t[i] += v;
  }
  int below(int i) const  // the sum over indices 0 .. i - 1
  {
    int s = 0;
    for (i = std::min(i, (int)t.size() - 1); i > 0; i -= i & -i)
      s += t[i];
    return s;
  }
};

// Each listed face (its corners now alternating corner, midpoint) becomes
// quads around its centre.  Faces are replaced in one session with stable
// ids; where each index stands after all replacements follows from the
// sizes of the faces replaced before it, as the one-by-one replacements
// move them.
listDef *obj3dFacesDivide(obj3dDef *mesh, listDef *faces)
{
  if (!mesh || !faces)
    return NULL;
  if (mesh->nbEdges == 0 && mesh->nbFaces > 0)
    topoRebuildEdges(mesh);

  // 1. and 2. Every side of a listed face gets its midpoint, in the order of
  // a pair list built by pushing at the front.
  int nf = mesh->nbFaces;
  std::vector<uint8_t> listed((size_t)nf, 0);
  for (listDef *l = faces; l; l = l->next) {
    intptr_t f = (intptr_t)l->item;
    if (f >= 0 && f < nf)
      listed[f] = 1;
  }
  std::vector<std::pair<int, int>> pairs;
  for (int i = mesh->nbEdges - 1; i >= 0; i--) {
    const segmentDef *e = &mesh->edges[i];
    int f0 = obj3dFaceIndexOk(mesh, e->face0), f1 = obj3dFaceIndexOk(mesh, e->face1);
    if ((f0 >= 0 && listed[f0]) || (f1 >= 0 && listed[f1]))
      pairs.emplace_back(e->vertex0, e->vertex1);
  }
  if (!insertMidpoints(mesh, pairs))
    return NULL;

  // 3. Each listed face, by the face it was when the call began.  The
  // centres of all of them are appended first, in the order the faces come
  // (one append, not one per face).
  std::vector<int> order;                  // the faces divided, in list order
  std::vector<uint8_t> done((size_t)nf, 0);
  std::vector<vertex3dDef> centres, centreNormals;
  std::vector<int> centreNormal;           // per divided face: its normal, -1 none
  for (listDef *l = faces; l; l = l->next) {
    int o = (int)(intptr_t)l->item;
    if (o < 0 || o >= nf || done[o])
      continue;
    face3dDef *face = &mesh->faces[o];
    int n = face->nbPoints;
    if (n < 6 || n % 2)
      continue;
    done[o] = 1;
    order.push_back(o);
    centreDef c;
    memset(&c, 0, sizeof c);
    c.hasNormal = face->normalIndexes != NULL;
    for (int k = 0; k < n; k++) {
      vec3dAdd(&c.pos, &c.pos, &mesh->vertices[face->vertexIndexes[k]]);
      if (c.hasNormal)
        vec3dAdd(&c.normal, &c.normal, &mesh->normals[face->normalIndexes[k]]);
    }
    vec3dDivInt(&c.pos, n);
    vec3dNormalize(&c.normal);
    centres.push_back(c.pos);
    centreNormal.push_back(c.hasNormal ? mesh->nbNormals + (int)centreNormals.size() : -1);
    if (c.hasNormal)
      centreNormals.push_back(c.normal);
  }
  int firstCentre = mesh->nbVertices;
  if (!topoAppendPoints(&mesh->vertices, &mesh->nbVertices, centres.data(), (int)centres.size()) ||
      !topoAppendPoints(&mesh->normals, &mesh->nbNormals, centreNormals.data(), (int)centreNormals.size()))
    return NULL;

  faceEditDef *ed = faceEditBegin(mesh);
  if (!ed)
    return NULL;
  std::fill(done.begin(), done.end(), 0);
  std::vector<std::pair<int, int>> made;   // (face, quad) in the order made
  shiftTreeDef shifts(nf);
  size_t t = 0;
  for (listDef *l = faces; l; l = l->next) {
    int o = (int)(intptr_t)l->item;
    // The entry as the replacements before it have moved it.
    l->item = (void *)(intptr_t)(o < 0 ? o : o + shifts.below(o));
    if (t >= order.size() || o != order[t] || done[o])
      continue;
    face3dDef *face = faceEditFace(ed, o);
    int n = face->nbPoints, m = n / 2, cn = centreNormal[t];
    std::vector<face3dDef> quads((size_t)m);
    bool ok = true;
    for (int i = 0; i < m && ok; i++) {
      face3dDef *q = &quads[i];
      ok = dblFaceShaped(q, NULL, 4);
      // The work field says where a face came from to those who follow faces.
      q->spare = face->spare;
      if (ok && cn >= 0) {
        q->normalIndexes = (int *)memAlloc(4 * sizeof(int));
        ok = q->normalIndexes != NULL;
      }
      if (!ok)
        break;
      int e = 2 * i, at[3] = {(e + n - 1) % n, e, e + 1};
      for (int k = 0; k < 3; k++) {
        q->vertexIndexes[k] = face->vertexIndexes[at[k]];
        if (cn >= 0)
          q->normalIndexes[k] = face->normalIndexes[at[k]];
      }
      q->vertexIndexes[3] = firstCentre + (int)t;
      if (cn >= 0)
        q->normalIndexes[3] = cn;
    }
    if (!ok) {
      dblReleaseAll(quads);
      break;
    }
    faceEditReplace(ed, o, quads.data(), m, NULL, 0, NULL, 0);
    done[o] = 1;
    t++;
    shifts.add(o, m - 1);
    for (int i = 0; i < m; i++)
      made.emplace_back(o, i);
  }
  faceEditEnd(ed);

  // 4. The new faces where they stand now, the last made first.
  listDef *out = NULL;
  for (auto &q : made)
    listAdd(&out, (void *)(intptr_t)(q.first + shifts.below(q.first) + q.second));
  return out;
}

doubleEdgesDef *obj3dFaceInsertSmall(obj3dDef *mesh, int index, float percent)
{
  if (!faceIn(mesh, index))
    return NULL;
  face3dDef *face = &mesh->faces[index];
  centreDef c;
  faceCentre(mesh, face, &c);
  int n = face->nbPoints, nv = mesh->nbVertices, nn = mesh->nbNormals;
  doubleEdgesDef *rec = doubleEdgesNew(mesh, n);
  if (!rec)
    return NULL;
  float f = (100.0f - percent) / 100.0f;
  rec->distance = f;

  std::vector<vertex3dDef> inner((size_t)n), innerNormals(c.hasNormal ? (size_t)n : 0);
  std::vector<int> innerPairs(2 * (size_t)n, 0);
  for (int i = 0; i < n; i++) {
    const vertex3dDef *v = &mesh->vertices[face->vertexIndexes[i]];
    doubleEdgesEntryDef *en = &rec->entries[i];
    en->index = nv + i;
    en->base = *v;
    vec3dSub(&en->direction, &c.pos, v);
    inner[i] = *v;
    if (f != 0.0f) {
      inner[i].x += f * en->direction.x;
      inner[i].y += f * en->direction.y;
      inner[i].z += f * en->direction.z;
    } else {
      vec3dAdd(&inner[i], &inner[i], &face->norm);
    }
    if (c.hasNormal) {
      const vertex3dDef *m = &mesh->normals[face->normalIndexes[i]];
      innerNormals[i] = *m;
      innerNormals[i].x = m->x + f * (c.normal.x - m->x);
      innerNormals[i].y = m->y + f * (c.normal.y - m->y);
      innerNormals[i].z = m->z + f * (c.normal.z - m->z);
    }
    for (int a = 0; topoTextured(face) && a < 2; a++) {
      int p = face3dTexturePos(face)[i][a];
      innerPairs[2 * i + a] = f != 0.0f ? p + (int)(f * (float)(c.pair[a] - p)) : p;
    }
  }

  std::vector<face3dDef> faces((size_t)n + 1);
  for (int r = 0; r <= n; r++) {
    if (!dblFaceShaped(&faces[r], face, r == 0 ? n : 4)) {
      faces.resize((size_t)r);
      dblReleaseAll(faces);
      doubleEdgesFree(rec);
      return NULL;
    }
  }
  for (int i = 0; i < n; i++)
    dblNewCorner(&faces[0], i, nv + i, nn + i, &innerPairs[2 * i]);
  for (int r = 1; r <= n; r++) {
    int h = r % n;
    face3dDef *q = &faces[r];
    dblCopyCorner(q, 0, face, r - 1);
    dblCopyCorner(q, 1, face, h);
    dblNewCorner(q, 2, nv + h, nn + h, &innerPairs[2 * h]);
    dblNewCorner(q, 3, nv + r - 1, nn + r - 1, &innerPairs[2 * (r - 1)]);
  }
  obj3dReplaceFace(mesh, index, faces.data(), n + 1, inner.data(), n, c.hasNormal ? innerNormals.data() : NULL,
                   c.hasNormal ? n : 0);
  return rec;
}

void obj3dFaceInsertSmallOnce(obj3dDef *mesh, int index, float percent)
{
  doubleEdgesFree(obj3dFaceInsertSmall(mesh, index, percent));
}

void obj3dEdgeToFace(obj3dDef *mesh, int edge, int side)
{
  if (!mesh || !mesh->edges || edge < 0 || edge >= mesh->nbEdges)
    return;
  const segmentDef *e = &mesh->edges[edge];
  int index = obj3dFaceIndexOk(mesh, side == 1 ? e->face0 : e->face1);
  if (!faceIn(mesh, index))
    return;
  face3dDef *face = &mesh->faces[index];
  int n = face->nbPoints;
  int p = topoCornerOf(face, e->vertex0);
  if (p < 0)
    return;
  int q = (p + 1) % n;
  if (face->vertexIndexes[q] != e->vertex1) {
    p = (p + n - 1) % n;
    q = (p + 1) % n;
  }
  // The face must run along the edge at p, q.
  int a = face->vertexIndexes[p], b = face->vertexIndexes[q];
  if (!((a == e->vertex0 && b == e->vertex1) || (a == e->vertex1 && b == e->vertex0)))
    return;
  centreDef c;
  faceCentre(mesh, face, &c);
  int nv = mesh->nbVertices, nn = mesh->nbNormals;
  face3dDef two[2];
  if (!dblFaceShaped(&two[0], face, n + 1))
    return;
  if (!dblFaceShaped(&two[1], face, 3)) {
    face3dRelease(&two[0]);
    return;
  }
  // F with the centre between p and q.
  for (int k = 0, j = 0; k <= n; k++) {
    if (k == p + 1)
      dblNewCorner(&two[0], k, nv, nn, c.pair);
    else
      dblCopyCorner(&two[0], k, face, j++);
  }
  dblNewCorner(&two[1], 0, nv, nn, c.pair);
  dblCopyCorner(&two[1], 1, face, p);
  dblCopyCorner(&two[1], 2, face, q);
  obj3dReplaceFace(mesh, index, two, 2, &c.pos, 1, c.hasNormal ? &c.normal : NULL, c.hasNormal ? 1 : 0);
}
