// UV maps of UV projectors: the build from a shape projector, the copy into
// the faces, the split along a chain of seams, the merge of points and the
// rebuild from the faces.  Splits and rebuilds trace their work to
// "uvsplit.dbg" in the trace folder.
#include <math.h>
#include <stdarg.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "obj3d.h"
#include "txtproj.h"
#include "zvmem.h"

// Holds a UV map as two arrays, points and seams, where a seam names its two points, a mesh edge
// and the face corners on both sides. Building fills them from the mesh, txtProjUvToFaces writes
// the points back through the seams, and txtProjUvRecompute drops both arrays and derives them
// again from the faces. Positions changed in the map must therefore reach the faces before a
// recompute, which is the order txtProjUvMergeVertices follows. A split works on the arrays alone:
// it doubles the points along a chain, gives both sides of the cut their own seam and leaves the
// faces as they were.
static std::string traceFolder;

// A null or empty folder turns tracing off, because traceOpen then returns no file.
void txtProjUvSetTraceFolder(const char *folder) { traceFolder = folder ? folder : ""; }

void txtProjReset() { traceFolder.clear(); }

static FILE *traceOpen()
{
  if (traceFolder.empty())
    return NULL;
  // Mode "w" empties the file, so it holds the latest split or rebuild alone. A failed open
  // returns NULL, which trace and traceClose accept, so callers need no check.
  return fopen((traceFolder + "/uvsplit.dbg").c_str(), "w");
}

// The attribute lets the compiler check the arguments against the format: parameter 2 is the
// format and the values start at 3.
static void trace(FILE *t, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void trace(FILE *t, const char *format, ...)
{
  if (!t)
    return;
  va_list ap;
  va_start(ap, format);
  vfprintf(t, format, ap);
  va_end(ap);
}

static void traceClose(FILE *t)
{
  if (t)
    fclose(t);
}

static void freeIf(void *q)
{
  if (q)
    memFree(q);
}

// Pointers and counts are cleared together, so a dropped map reads as an empty one and can be
// dropped again without a double free.
static void dropMap(txtProjDef *p)
{
  freeIf(p->uvPoints);
  freeIf(p->seams);
  p->uvPoints = NULL;
  p->seams = NULL;
  p->uvCount = p->seamCount = 0;
}

// Position of vertex v in the face's outline, or -1.
static int cornerOf(const face3dDef *f, int v)
{
  // The null test sits in the loop condition, so fillSeam can pass a missing face and gets -1 for
  // its corners.
  for (int c = 0; f && c < f->nbPoints; c++)
    if (f->vertexIndexes[c] == v)
      return c;
  return -1;
}

static int hasPositions(const face3dDef *f) { return face3dTextureIndex(f) >= 0 && face3dTexturePos(f); }

// The face's texture position at a corner; (0, 0) where it has none.
static void positionAt(const face3dDef *f, int c, int uv[2])
{
  uv[0] = uv[1] = 0;
  if (hasPositions(f) && c >= 0 && c < f->nbPoints) {
    uv[0] = face3dTexturePos(f)[c][0];
    uv[1] = face3dTexturePos(f)[c][1];
  }
}

// A corner of -1 or a face without positions is ignored, so callers can pass a seam's corners
// unchecked.
static void setPosition(face3dDef *f, int c, const int uv[2])
{
  if (hasPositions(f) && c >= 0 && c < f->nbPoints) {
    face3dTexturePos(f)[c][0] = uv[0];
    face3dTexturePos(f)[c][1] = uv[1];
  }
}

// Leaves the counts to the caller. Zero points or seams give a NULL array and still count as
// success; if one of two wanted arrays fails, dropMap releases the other.
static int allocMap(txtProjDef *p, int points, int seams)
{
  p->uvPoints = points > 0 ? (int(*)[2])memCalloc(points, sizeof(int[2])) : NULL;
  p->seams = seams > 0 ? (txtProjSeamDef *)memCalloc(seams, sizeof(txtProjSeamDef)) : NULL;
  if ((points > 0 && !p->uvPoints) || (seams > 0 && !p->seams)) {
    dropMap(p);
    return 0;
  }
  return 1;
}

// Seam of the edge (a, b) between faces f1 and f2 (mesh indices); UV points
// ua and ub take f1's positions.
static void fillSeam(txtProjDef *p, const obj3dDef *mesh, txtProjSeamDef *s, int ua, int ub, int a, int b, int edge,
                     int f1, int f2)
{
  s->uvA = ua;
  s->uvB = ub;
  s->vertexA = a;
  s->vertexB = b;
  s->edge = edge;
  s->face1 = f1;
  s->face2 = f2;
  const face3dDef *face1 = f1 >= 0 ? &mesh->faces[f1] : NULL;
  const face3dDef *face2 = f2 >= 0 ? &mesh->faces[f2] : NULL;
  s->corner1A = cornerOf(face1, a);
  s->corner1B = cornerOf(face1, b);
  s->corner2A = cornerOf(face2, a);
  s->corner2B = cornerOf(face2, b);
  // Positions come from face1 alone. A point shared by several seams is rewritten by each of them,
  // so the last seam filled with a valid face1 decides where it lies. The tests against uvCount
  // mean the caller must set the counts before filling seams.
  if (face1) {
    if (ua >= 0 && ua < p->uvCount)
      positionAt(face1, s->corner1A, p->uvPoints[ua]);
    if (ub >= 0 && ub < p->uvCount)
      positionAt(face1, s->corner1B, p->uvPoints[ub]);
  }
}

// Hands back p in every case; the change of kind to TXTPROJ_UV shows that the build went through.
// A projector that already is a UV projector keeps its map.
txtProjDef *txtProjUvBuild(txtProjDef *p, obj3dDef *mesh)
{
  if (!p || !mesh || p->kind == TXTPROJ_UV)
    return p;
  p->uvEdited = 0;
  dropMap(p);
  // Without a face list the map mirrors the mesh: UV point i belongs to vertex i and seam i to
  // edge i, so edge ends serve directly as point indexes.
  if (!p->faces) {
    if (!allocMap(p, mesh->nbVertices, mesh->nbEdges))
      return p;
    p->uvCount = mesh->nbVertices;
    p->seamCount = mesh->nbEdges;
    for (int i = 0; i < mesh->nbEdges; i++) {
      const segmentDef *e = &mesh->edges[i];
      fillSeam(p, mesh, &p->seams[i], e->vertex0, e->vertex1, e->vertex0, e->vertex1, i, obj3dFaceIndexOk(mesh, e->face0),
               obj3dFaceIndexOk(mesh, e->face1));
    }
  } else {
    // Maps a mesh vertex to its UV point. It starts at -1, turns 0 once a listed face uses the
    // vertex, and is then numbered in vertex order: with vertices 2, 5 and 7 in use they become
    // points 0, 1 and 2.
    std::vector<int> number(mesh->nbVertices, -1);
    std::vector<face3dDef> copies;
    // Runs parallel to copies: copies[k] is mesh face meshFace[k]. It turns the face numbers of
    // the built edge list back into mesh indexes.
    std::vector<int> meshFace;
    for (int i = 0; i < p->faceCount; i++) {
      int fi = p->faces[i];
      if (fi < 0 || fi >= mesh->nbFaces)
        continue;
      copies.push_back(mesh->faces[fi]);
      meshFace.push_back(fi);
      for (int c = 0; c < mesh->faces[fi].nbPoints; c++) {
        int v = mesh->faces[fi].vertexIndexes[c];
        if (v >= 0 && v < mesh->nbVertices)
          number[v] = 0;
      }
    }
    int used = 0;
    for (int &n : number)
      if (n == 0)
        n = used++;
    listDef *built = copies.empty() ? NULL : segmentListBuild(copies.data(), (int)copies.size(), NULL);
    int count = listCount(built);
    std::unordered_map<int64_t, int> meshEdge;
    // Keys pack vertex0 in the high and vertex1 in the low 32 bits. Going from the last edge to
    // the first lets the lowest index win when two edges have the same ends.
    for (int i = mesh->nbEdges - 1; i >= 0; i--)
      meshEdge[(int64_t)mesh->edges[i].vertex0 << 32 | (uint32_t)mesh->edges[i].vertex1] = i;
    if (allocMap(p, used, count)) {
      p->uvCount = used;
      p->seamCount = count;
      int k = 0;
      for (listDef *n = built; n; n = n->next, k++) {
        const segmentDef *e = (const segmentDef *)n->item;
        int a = e->vertex0, b = e->vertex1, edge = 0;
        auto same = meshEdge.find((int64_t)a << 32 | (uint32_t)b);
        auto reversed = meshEdge.find((int64_t)b << 32 | (uint32_t)a);
        if (same != meshEdge.end()) {
          edge = same->second;
        } else if (reversed != meshEdge.end()) {
          // The mesh holds this edge the other way round, so the ends are swapped and the seam
          // runs in the mesh edge's direction.
          edge = reversed->second;
          a = e->vertex1;
          b = e->vertex0;
        }
        long f1 = e->face0, f2 = e->face1;  // into copies
        int ua = a >= 0 && a < mesh->nbVertices ? number[a] : -1;
        int ub = b >= 0 && b < mesh->nbVertices ? number[b] : -1;
        fillSeam(p, mesh, &p->seams[k], ua, ub, a, b, edge, meshFace[f1], meshFace[f2]);
      }
    }
    listFreeWith(&built, listFreeItem);
  }
  // Keeps the earlier kind, which the next line overwrites.
  p->oldKind = p->kind;
  p->kind = TXTPROJ_UV;
  return p;
}

// The face and corner of one end of a seam, when they are in range.
static face3dDef *seamFace(obj3dDef *mesh, int face)
{
  return face >= 0 && face < mesh->nbFaces ? &mesh->faces[face] : NULL;
}

void txtProjUvToFaces(txtProjDef *p, obj3dDef *mesh)
{
  if (!p || !mesh)
    return;
  for (int i = 0; i < p->seamCount; i++) {
    const txtProjSeamDef *s = &p->seams[i];
    // A seam with either point out of range is skipped whole, so neither of its ends is written.
    if (s->uvA < 0 || s->uvA >= p->uvCount || s->uvB < 0 || s->uvB >= p->uvCount)
      continue;
    // Both faces take the same two points through their own corners. On a cut seam face1 and face2
    // are the same face, so the second write repeats the first, and the twin seam gives the other
    // face its own positions.
    if (face3dDef *f = seamFace(mesh, s->face1)) {
      setPosition(f, s->corner1A, p->uvPoints[s->uvA]);
      setPosition(f, s->corner1B, p->uvPoints[s->uvB]);
    }
    if (face3dDef *f = seamFace(mesh, s->face2)) {
      setPosition(f, s->corner2A, p->uvPoints[s->uvA]);
      setPosition(f, s->corner2B, p->uvPoints[s->uvB]);
    }
  }
}

// ---- Split ---------------------------------------------------------------

namespace {
// One stop of the chain being split: a UV point with the seams that lead to it and away from it,
// as indexes into the map's seams. An open end holds -1; in a closed chain the first before and
// the last after both name the closing seam.
struct chainEntryDef {
  int uv;
  int before;
  int after;
};
}  // namespace

static void traceChain(FILE *t, const std::vector<chainEntryDef> &chain, size_t remaining)
{
  trace(t, "#computed vertex List:\n");
  for (size_t i = 0; i < chain.size(); i++)
    trace(t, "  -%d: uv=%d, edge1=%d, edge2=%d\n", (int)i, chain[i].uv, chain[i].before, chain[i].after);
  trace(t, "#nb edges remaining: %d\n", (int)remaining);
}

static int chainFind(const std::vector<chainEntryDef> &chain, int uv)
{
  for (size_t i = 0; i < chain.size(); i++)
    if (chain[i].uv == uv)
      return (int)i;
  return -1;
}

// The first seam of work with an end at uv (its position in work), and its
// other end; -1 when none.
static int nextSeam(const txtProjDef *p, const std::vector<int> &work, int uv, int *other)
{
  // Returns the place in work and not the seam index, because the caller erases by that place.
  for (size_t i = 0; i < work.size(); i++) {
    const txtProjSeamDef *s = &p->seams[work[i]];
    if (s->uvA == uv || s->uvB == uv) {
      *other = s->uvA == uv ? s->uvB : s->uvA;
      return (int)i;
    }
  }
  return -1;
}

// Grows the chain at its end (forward) or its start by seams of work, each
// leaving work as it joins.  A seam reaching the far end closes the chain
// going forward and only ends the walk going backward.
static void extendChain(FILE *t, const txtProjDef *p, std::vector<int> &work, std::vector<chainEntryDef> &chain,
                        int forward)
{
  for (;;) {
    int v = 0, w = nextSeam(p, work, forward ? chain.back().uv : chain[0].uv, &v);
    if (w < 0)
      return;
    int e = work[w];
    // The seam leads back to a point the chain already holds. At the far end that makes a ring:
    // its seam is recorded at both ends and the rest of work is dropped. At an inner point the
    // walk stops and the seam stays in work.
    if (v == (forward ? chain[0].uv : chain.back().uv) || chainFind(chain, v) >= 0) {
      if (v == (forward ? chain[0].uv : chain.back().uv)) {
        if (forward)
          chain[0].before = chain.back().after = e;
        work.clear();
      }
      trace(t, "##already find vertex: %d\n", v);
      return;
    }
    if (forward) {
      trace(t, "add vertex at end: %d\n", v);
      // The old end learns its outgoing seam before push_back adds the new end, which has the same
      // seam as its incoming one.
      chain.back().after = e;
      chain.push_back({v, e, -1});
    } else {
      trace(t, "add vertex at beginning: %d\n", v);
      chain[0].before = e;
      chain.insert(chain.begin(), {v, -1, e});
    }
    work.erase(work.begin() + w);
  }
}

// Rounds alike on both sides of zero: 1.5 gives 2 and -1.5 gives -2, where floor(x + 0.5) alone
// would give -1. Opposite directions thus get mirrored steps.
static int roundHalfAway(double x) { return (int)(x < 0 ? -floor(-x + 0.5) : floor(x + 0.5)); }

static void traceSeam(FILE *t, const char *prefix, const txtProjSeamDef *s)
{
  trace(t, "%s(%d -> %d) [%d, %d]\n", prefix, s->uvA, s->uvB, s->face1, s->face2);
}

// Returns 1 once the map is cut and 0 when nothing was changed. The new arrays are allocated
// before the old ones are released, so a failed allocation leaves the map intact.
int txtProjUvSplitEdges(txtProjDef *p, const int *seams, int count, obj3dDef *mesh)
{
  (void)mesh;
  FILE *t = traceOpen();
  std::vector<int> selected;
  for (int i = 0; p && seams && i < count; i++)
    if (seams[i] >= 0 && seams[i] < p->seamCount)
      selected.push_back(seams[i]);
  trace(t, "#edge List:\n");
  for (size_t i = 0; i < selected.size(); i++) {
    const txtProjSeamDef *s = &p->seams[selected[i]];
    trace(t, "  - %d: %d = (%d -> %d), [%d, %d]\n", (int)i, selected[i], s->uvA, s->uvB, s->face1, s->face2);
  }
  // Pushes the selection out to the file before the work begins, so it can be read even if the
  // split does not finish.
  if (t)
    fflush(t);
  if (!p || p->seamCount <= 0 || selected.size() < 2) {
    traceClose(t);
    return 0;
  }

  int e0 = selected[0];
  // Starts with both ends of the first selected seam, then grows forward and backward, so the
  // order of selection need not follow the line. Seams 5 (1 -> 2), 7 (2 -> 3) and 4 (0 -> 1) give
  // 1, 2, 3 going forward, then 0 in front: 0, 1, 2, 3.
  std::vector<chainEntryDef> chain = {{p->seams[e0].uvA, -1, e0}, {p->seams[e0].uvB, e0, -1}};
  std::vector<int> work(selected.begin() + 1, selected.end());
  extendChain(t, p, work, chain, 1);
  traceChain(t, chain, work.size());
  extendChain(t, p, work, chain, 0);
  traceChain(t, chain, work.size());

  int n = (int)chain.size();
  // An open chain of two points has no inner point to double, so there is nothing to pull apart.
  if (n < 3) {
    trace(t, "#Only %d vertices => abort\n", n);
    traceClose(t);
    return 0;
  }
  int closed = chain[0].before >= 0;
  // The ends of an open chain stay shared by both sides, so just the inner points are doubled.
  // Four points in an open chain give 2 new points and 3 new seams; four in a ring give 4 and 4.
  int newPoints = closed ? n : n - 2, newSeams = closed ? n : n - 1;
  trace(t, "#numNewVertices: %d, numNewEdges=%d\n", newPoints, newSeams);
  int uvCount = p->uvCount, seamCount = p->seamCount;
  int(*points)[2] = (int(*)[2])memCalloc(uvCount + newPoints, sizeof(int[2]));
  txtProjSeamDef *grown = (txtProjSeamDef *)memCalloc(seamCount + newSeams, sizeof(txtProjSeamDef));
  if (!points || !grown) {
    freeIf(points);
    freeIf(grown);
    traceClose(t);
    return 0;
  }
  if (uvCount > 0)
    memcpy(points, p->uvPoints, uvCount * sizeof(int[2]));
  memcpy(grown, p->seams, seamCount * sizeof(txtProjSeamDef));
  freeIf(p->uvPoints);
  memFree(p->seams);
  p->uvPoints = points;
  p->seams = grown;
  // Chain points name UV points of the map: out-of-range ones read as (0, 0).
  auto point = [&](int uv) -> int * {
    static int none[2];
    // Cleared again on every call, so what the loop below writes to an out-of-range point does not
    // carry over to the next lookup.
    none[0] = none[1] = 0;
    return uv >= 0 && uv < uvCount + newPoints ? points[uv] : none;
  };

  for (int k = 0; k < newPoints; k++) {
    int j = closed ? k : k + 1;
    int *h = point(chain[j].uv);
    trace(t, "#new uv %d (->%d): old (%d, %d)\n", k, uvCount + k, h[0], h[1]);
    // The line from the previous to the next chain point gives the direction of the cut here. From
    // the second new point on, the previous point has already been moved by its own step.
    const int *l = point(chain[(j + 1) % n].uv), *m = point(chain[(j + n - 1) % n].uv);
    int64_t du = (int64_t)l[0] - m[0], dv = (int64_t)l[1] - m[1];
    int64_t len = du * du + dv * dv;
    trace(t, " -> len=%lld, duv=(%lld, %lld) -> ", (long long)len, (long long)du, (long long)dv);
    // Dividing by the root of half the squared length makes the larger part at least about 1, so
    // the step survives rounding to whole texels. For a line of (10, 0) s is about 7.07 and 10 / s
    // rounds to 1; for (10, 10) s is 10 and both parts are 1.
    double s = sqrt((double)(len / 2));
    // Neighbours 0 or 1 texel apart give no direction to step along.
    int su = s > 0 ? roundHalfAway(du / s) : 0, sv = s > 0 ? roundHalfAway(dv / s) : 0;
    int *q = points[uvCount + k];
    // The two copies move in opposite directions across the line. With a step of (1, 0) the new
    // point goes to v - 1 and the old one to v + 1, which opens a gap of 2 texels.
    q[0] = h[0] + sv;
    q[1] = h[1] - su;
    h[0] -= sv;
    h[1] += su;
    trace(t, "(%d, %d) & (%d, %d)", h[0], h[1], q[0], q[1]);
    trace(t, "  duv=(%d, %d)\n", su, sv);
  }

  // Turns a chain position into the index of its new point. An open chain is shifted by one
  // because its first point has no twin.
  auto newIndex = [&](int j) { return closed ? uvCount + j : uvCount + j - 1; };
  const txtProjSeamDef *first = &grown[chain[0].after];
  // The faces on the two sides of the cut, carried from point to point. Side 1 keeps the old
  // points and side 2 takes the new ones.
  int side1 = first->face1, side2 = first->face2;
  // A step handles chain point j and the seam leading to it, starting at point 1. In a ring the
  // last step wraps to point 0 and so handles the closing seam.
  for (int step = 1; step <= (closed ? n : n - 1); step++) {
    int j = step % n;
    const chainEntryDef &entry = chain[j];
    int mine = newIndex(j);
    trace(t, "#uv %d: face1=%d, face2=%d\n", entry.uv, side1, side2);
    trace(t, "  edge2Idx=%d\n", entry.after);
    // The other seams meeting at this point, without the two that belong to the chain. They have
    // to be shared out between the sides of the cut.
    std::vector<int> fan;
    for (int i = 0; i < seamCount; i++)
      if ((grown[i].uvA == entry.uv || grown[i].uvB == entry.uv) && i != entry.before && i != entry.after)
        fan.push_back(i);
    trace(t, "  - num Edges = %d\n", (int)fan.size());
    // The walk below moves side1 on, but the incoming seam must be compared with the face that
    // side 1 had at that seam.
    int startSide1 = side1;
    // The last point of an open chain is not doubled, so its fan keeps the old point.
    if (closed || j != n - 1) {
      // Walks around the point from both sides of the incoming seam. A seam bordering side1 keeps
      // the old point and side1 steps across it to the next face; one bordering side2 is moved to
      // the new point and side2 steps on. A pass takes one seam and then starts again, since the
      // current face has changed. What remains at the end is the pair of faces for the next chain
      // seam.
      for (int matched = 1; matched;) {
        matched = 0;
        for (size_t i = 0; i < fan.size() && !matched; i++) {
          txtProjSeamDef *s = &grown[fan[i]];
          trace(t, "  - edge %d: (%d -> %d) [%d, %d]\n", fan[i], s->uvA, s->uvB, s->face1, s->face2);
          if (s->face1 == side1 || s->face2 == side1) {
            trace(t, "    - add face1=%d", side1);
            side1 = s->face1 == side1 ? s->face2 : s->face1;
            trace(t, "  -> %d\n", side1);
            matched = 1;
          } else if (s->face1 == side2 || s->face2 == side2) {
            trace(t, "    - add face2=%d", side2);
            if (s->uvA == entry.uv)
              s->uvA = mine;
            else
              s->uvB = mine;
            side2 = s->face1 == side2 ? s->face2 : s->face1;
            trace(t, "  -> %d\n", side2);
            trace(t, "    - new edge %d: (%d -> %d) [%d, %d]\n", fan[i], s->uvA, s->uvB, s->face1, s->face2);
            matched = 1;
          }
          if (matched)
            fan.erase(fan.begin() + i);
        }
      }
    }
    // The seam leading to point j gets copy j - 1, and for j = 0 in a ring copy n - 1. The sum
    // with n keeps the remainder from going negative.
    int copyIndex = seamCount + (j + n - 1) % n;
    txtProjSeamDef *cs = &grown[entry.before], *copy = &grown[copyIndex];
    *copy = *cs;
    // Divides the seam in two. The original keeps side 1's face on both sides and the copy gets
    // the other face on both, so equal face1 and face2 mark an edge where the map ends. Faces and
    // corners move together, as the corners belong to the face.
    if (cs->face1 == startSide1) {
      cs->face2 = cs->face1, cs->corner2A = cs->corner1A, cs->corner2B = cs->corner1B;
      copy->face1 = copy->face2, copy->corner1A = copy->corner2A, copy->corner1B = copy->corner2B;
    } else {
      cs->face1 = cs->face2, cs->corner1A = cs->corner2A, cs->corner1B = cs->corner2B;
      copy->face2 = copy->face1, copy->corner2A = copy->corner1A, copy->corner2B = copy->corner1B;
    }
    int here = closed || j != n - 1 ? mine : entry.uv;
    // The copy starts where the previous copy ended. With 10 points and an open chain of 4, the
    // three copies run from the chain's first point to 10, from 10 to 11, and from 11 to the
    // chain's last point.
    int previous = closed ? (j + n - 1) % n + uvCount : j < 2 ? chain[0].uv : uvCount + j - 2;
    // Keeps the copy's direction equal to the original's, so uvA still goes with vertexA and its
    // corners.
    if (copy->uvA == entry.uv) {
      copy->uvA = here;
      copy->uvB = previous;
    } else {
      copy->uvB = here;
      copy->uvA = previous;
    }
    traceSeam(t, " => edge: ", cs);
    trace(t, " => +edge (%d): ", copyIndex);
    traceSeam(t, "", copy);
  }
  p->uvCount = uvCount + newPoints;
  p->seamCount = seamCount + newSeams;
  traceClose(t);
  return 1;
}

// ---- Merge and rebuild ---------------------------------------------------

int txtProjUvMergeVertices(txtProjDef *p, const int *points, int count, obj3dDef *mesh)
{
  if (p && mesh && points) {
    std::vector<std::vector<int>> groups(mesh->nbVertices);
    for (int i = 0; i < count; i++) {
      int q = points[i];
      if (q < 0 || q >= p->uvCount)
        continue;
      for (int k = 0; k < p->seamCount; k++) {
        const txtProjSeamDef *s = &p->seams[k];
        // A point joins its vertex's group once for each seam ending there, so it weighs that much
        // in the average. A point at u = 10 with two seams and one at u = 40 with one seam meet at
        // (10 + 10 + 40) / 3 = 20.
        if (s->uvA == q && s->vertexA >= 0 && s->vertexA < mesh->nbVertices)
          groups[s->vertexA].push_back(q);
        if (s->uvB == q && s->vertexB >= 0 && s->vertexB < mesh->nbVertices)
          groups[s->vertexB].push_back(q);
      }
    }
    for (const std::vector<int> &g : groups) {
      if (g.empty())
        continue;
      // The 64-bit sums are complete before any point of the group is written, so repeated entries
      // cannot shift the average.
      int64_t u = 0, v = 0;
      for (int q : g)
        u += p->uvPoints[q][0], v += p->uvPoints[q][1];
      for (int q : g) {
        p->uvPoints[q][0] = (int)(u / (int64_t)g.size());
        p->uvPoints[q][1] = (int)(v / (int64_t)g.size());
      }
    }
  }
  // The faces need the averaged positions first, because the recompute reads them from there.
  // Points of one vertex that now lie at the same place then become a single point.
  txtProjUvToFaces(p, mesh);
  return txtProjUvRecompute(p, mesh);
}

namespace {
// A UV point of a vertex as seen from one corner of a face.
struct uvRefDef {
  int point;
  int vertex;
  int face;
  int corner;
};
}  // namespace

// Needs the faces to hold the wanted positions, since the old map is dropped before the new one is
// gathered. Returns 0 for a missing argument, another kind of projector or a map that cannot be
// allocated.
int txtProjUvRecompute(txtProjDef *p, obj3dDef *mesh)
{
  FILE *t = traceOpen();
  trace(t, "#uv recompute:\n");
  if (!p || !mesh) {
    trace(t, "### NULL parameter => abort\n");
    traceClose(t);
    return 0;
  }
  if (p->kind != TXTPROJ_UV) {
    trace(t, "### Not uv projector => abort\n");
    traceClose(t);
    return 0;
  }
  dropMap(p);
  // Without a face list the whole mesh is covered; otherwise just the listed faces that are in
  // range.
  std::vector<char> covered(mesh->nbFaces, p->faces ? 0 : 1);
  for (int i = 0; p->faces && i < p->faceCount; i++)
    if (p->faces[i] >= 0 && p->faces[i] < mesh->nbFaces)
      covered[p->faces[i]] = 1;
  // Upper limit for points and seams alike, used as the size of both arrays. reference and addSeam
  // stop adding when it is reached.
  int64_t corners = 0;
  for (int f = 0; f < mesh->nbFaces; f++)
    if (covered[f])
      corners += mesh->faces[f].nbPoints;
  // The division keeps the seam array's size in bytes within an int before corners is narrowed to
  // one.
  if (corners > 0x7fffffff / (int64_t)sizeof(txtProjSeamDef) || !allocMap(p, (int)corners, (int)corners)) {
    traceClose(t);
    return 0;
  }
  std::vector<std::vector<uvRefDef>> refs(mesh->nbVertices);
  int points = 0, seams = 0;
  // The reference of vertex a in face fi; point -1 when a is not a corner of
  // it or the map is full.
  auto reference = [&](int a, int fi) -> uvRefDef {
    const face3dDef *f = &mesh->faces[fi];
    int c = cornerOf(f, a);
    uvRefDef r = {-1, a, fi, c};
    if (c < 0 || a < 0 || a >= mesh->nbVertices)
      return r;
    int uv[2];
    positionAt(f, c, uv);
    // Faces that put vertex a at the same place share a point; another place makes a new one. If
    // two faces have it at (10, 20) and a third at (50, 20), the vertex gets two points.
    for (const uvRefDef &o : refs[a])
      if (p->uvPoints[o.point][0] == uv[0] && p->uvPoints[o.point][1] == uv[1]) {
        r.point = o.point;
        break;
      }
    if (r.point < 0 && points < corners) {
      r.point = points++;
      p->uvPoints[r.point][0] = uv[0];
      p->uvPoints[r.point][1] = uv[1];
    }
    if (r.point >= 0)
      refs[a].push_back(r);
    return r;
  };
  auto traceRef = [&](const char *which, const uvRefDef &r) {
    const int *uv = r.point >= 0 ? p->uvPoints[r.point] : NULL;
    trace(t, "  - %s: %d,  idx:%d -> pt %d, uv=(%d, %d)\n", which, r.face, r.corner, r.point, uv ? uv[0] : 0,
          uv ? uv[1] : 0);
  };
  // Without sa and sb both sides name the same face, the form that a split also gives to a cut
  // edge. A reference without a point adds no seam.
  auto addSeam = [&](const uvRefDef &ra, const uvRefDef &rb, int edge, const uvRefDef *sa, const uvRefDef *sb) {
    if (seams >= corners || ra.point < 0 || rb.point < 0)
      return;
    txtProjSeamDef *s = &p->seams[seams++];
    *s = {ra.point, rb.point, ra.vertex, rb.vertex, edge, ra.face, ra.corner, rb.corner, ra.face, ra.corner, rb.corner};
    if (sa) {
      s->face2 = sa->face;
      s->corner2A = sa->corner;
      s->corner2B = sb->corner;
    }
    trace(t, "  ===> (%d, %d) [%d, %d]\n", s->uvA, s->uvB, s->face1, s->face2);
  };
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = &mesh->edges[i];
    int a = e->vertex0, b = e->vertex1;
    int f1 = obj3dFaceIndexOk(mesh, e->face0), f2 = obj3dFaceIndexOk(mesh, e->face1);
    // c2 stays 0 when both sides of the edge are the same face, so that face is not entered twice.
    int c1 = f1 >= 0 && covered[f1], c2 = f2 >= 0 && f2 != f1 && covered[f2];
    if (!c1 && !(f2 >= 0 && covered[f2]))
      continue;
    uvRefDef r11 = {}, r12 = {}, r21 = {}, r22 = {};
    if (c1) {
      r11 = reference(a, f1);
      r12 = reference(b, f1);
    }
    if (c2) {
      r21 = reference(a, f2);
      r22 = reference(b, f2);
    }
    trace(t, "add edge %03d: %d -> %d\n", i, a, b);
    if (c1) {
      traceRef("face11", r11);
      traceRef("face12", r12);
    }
    if (c2) {
      traceRef("face21", r21);
      traceRef("face22", r22);
    }
    if (!c1) {
      if (c2)
        addSeam(r21, r22, i, NULL, NULL);
      continue;
    }
    // The faces join in one seam only if they agree on both ends. If one end differs the edge is
    // torn in the map, and each face gets a seam of its own.
    int same = c2 && r21.point == r11.point && r22.point == r12.point;
    addSeam(r11, r12, i, same ? &r21 : NULL, same ? &r22 : NULL);
    if (c2 && !same)
      addSeam(r21, r22, i, NULL, NULL);
  }
  // The arrays were sized for the upper limit, so the counts, not the allocation, tell how much is
  // in use.
  p->uvCount = points;
  p->seamCount = seams;
  traceClose(t);
  return 1;
}
