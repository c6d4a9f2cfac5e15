// Decimation: the structure's building, compaction and result.
#include <string.h>

#include "decimaint.h"
#include "facedraw.h"

// ---- The structure ---------------------------------------------------------------------

namespace {

int sameLook(const face3dDef *a, const face3dDef *b)
{
  return a->drawFunc == b->drawFunc && a->red == b->red && a->green == b->green && a->blue == b->blue &&
         face3dSameLevels(a, b);
}

// The looks met so far while the faces are classified in index order.
struct looksDef {
  int first[DECIMA_LOOKS];  // the first face of each look
  int nbLooks;
  int texture;              // draw3dFuncKind of the texture routine
};

// Join class of face f, the faces before it classified: faces of one
// routine without texture mapping and of one look share a class (their
// look's number); DECIMA_CLASS_ASK for the others.  A few looks are
// tracked; a face of a further look gets a class of its own, which only
// sends its edges to the full test.
void classifyFace(decimaDef *d, int f, looksDef *looks)
{
  const face3dDef *faces = d->mesh->faces;
  int i = 0;
  while (i < looks->nbLooks && !sameLook(&faces[looks->first[i]], &faces[f]))
    i++;
  if (i < looks->nbLooks) {
    d->faceClass[f] = d->faceClass[looks->first[i]];
    return;
  }
  int ask = draw3dFuncKind(faces[f].drawFunc) == looks->texture;
  d->faceClass[f] = (uint8_t)(ask ? DECIMA_CLASS_ASK : i < DECIMA_LOOKS ? i : DECIMA_CLASS_OWN);
  if (looks->nbLooks < DECIMA_LOOKS)
    looks->first[looks->nbLooks++] = f;
}

// Releases the arrays of the removed faces, in index order: their records
// and the allocator's entries for their arrays are then read in sequence
// rather than one cold record per removal.
void releaseRemoved(decimaDef *d)
{
  for (int face = 0; d->nbUnreleased > 0 && face < d->mesh->nbFaces; face++)
    if (!d->faceAlive[face]) {
      face3dRelease(&d->mesh->faces[face]);
      d->nbUnreleased--;
    }
}

// Brings every lagging face record up to date (a removed face never lags:
// only live faces are looked at).
void syncFaces(decimaDef *d)
{
  for (int face = 0; d->nbStale > 0 && face < d->mesh->nbFaces; face++) {
    decimaFaceDef *df = &d->faces[face];
    if (!d->faceAlive[face] || !df->stale)
      continue;
    face3dDef *f = &d->mesh->faces[face];
    memcpy(f->vertexIndexes, df->corners, (size_t)df->nbCorners * sizeof(int));
    planeOut(df, f);
    df->stale = 0;
    d->nbStale--;
  }
}

// Brings the mesh's edge records up to date.
void syncEdges(decimaDef *d)
{
  if (!d->edgesLag)
    return;
  obj3dDef *mesh = d->mesh;
  for (int j = 0; j < mesh->nbEdges; j++) {
    segmentDef *e = &mesh->edges[j];
    const decimaEdgeDef *de = &d->edges[j];
    e->vertex0 = de->vertex0;
    e->vertex1 = de->vertex1;
    e->face0 = de->face0;
    e->face1 = de->face1;
  }
  d->edgesLag = 0;
}

// A structure over mesh with its vertex and face arrays (no edges yet).
// NULL when memory runs out.
decimaDef *structureNew(obj3dDef *mesh)
{
  decimaDef *d = (decimaDef *)memCalloc(1, sizeof(decimaDef));
  if (!d)
    return NULL;
  d->mesh = mesh;
  int V = mesh->nbVertices, F = mesh->nbFaces;
  // The vertex and face records share one block, the faces from the first
  // cache line after the vertices: the end of the vertices' array is no page
  // of its own, so the two take fewer pages, and fewer of those small ones.
  int64_t vertBytes = (((int64_t)V + 1) * (int64_t)sizeof(decimaVertDef) + 63) & ~(int64_t)63;
  d->verts = (decimaVertDef *)coreHugeAlloc(vertBytes + ((int64_t)F + 1) * (int64_t)sizeof(decimaFaceDef),
                                            &d->vertsBlock);
  d->faces = d->verts ? (decimaFaceDef *)((char *)d->verts + vertBytes) : NULL;
  // A slot's two children lie in one cache line, its four grandchildren
  // too: slot 0 one slot past a line boundary.
  d->orderBlock = memAlloc(((int64_t)V + 10) * (int64_t)sizeof(decimaSlotDef));
  d->order = d->orderBlock ? (decimaSlotDef *)(((uintptr_t)d->orderBlock + 63) & ~(uintptr_t)63) + 1 : NULL;
  d->heapPos = (int *)memAlloc(((int64_t)V + 1) * (int64_t)sizeof(int));
  d->vertAlive = (uint8_t *)memAlloc(V + 1);
  d->faceAlive = (uint8_t *)memAlloc(F + 1);
  d->faceClass = (uint8_t *)memAlloc(F + 1);
  if (!d->vertsBlock || !d->orderBlock || !d->heapPos || !d->vertAlive ||
      !d->faceAlive || !d->faceClass) {
    decimaFree(d);
    return NULL;
  }
  // Every byte of these is written below (a face record whole in the face
  // walk, the heap in decimaSortAll): their pages are mapped in one call
  // each rather than a fault per page.
  memPopulate(d->verts, ((int64_t)V + 1) * (int64_t)sizeof(decimaVertDef));
  memset(d->verts, 0, ((size_t)V + 1) * sizeof(decimaVertDef));
  memPopulate(d->faces, ((int64_t)F + 1) * (int64_t)sizeof(decimaFaceDef));
  memPopulate(d->orderBlock, ((int64_t)V + 10) * (int64_t)sizeof(decimaSlotDef));
  memset(d->vertAlive, 1, V + 1);
  memset(d->faceAlive, 1, F + 1);
  d->nbLive = V;
  return d;
}

// 1 when face is a triangle with its corner list.
int listedTriangle(const face3dDef *face)
{
  return face->nbPoints == 3 && face->vertexIndexes;
}

// 1 when face is a triangle with its corner list whose routine is not of
// the texture kind (its join class is not -1).
int plainTriangle(const face3dDef *face)
{
  return listedTriangle(face) && draw3dFuncKind(face->drawFunc) != draw3dFuncKind(draw3dFaceTexture);
}

// One walk over the face records: planes, packed corners, join classes, and
// each corner's entry in its vertex's face run: counted (the room the run
// needs), or with fromInput put in place (the runs laid out from counts
// made before).  With fromInput, mesh is only read and the planes are made
// what the triangulated copy's would be (normalised over the corners); the
// walk then stops at a face that is not a triangle with its corner list or
// whose join class is -1, and gives 0; or at a corner whose vertex's face
// run is full already (its room counted wrongly), and gives -1.
int facesWalk(decimaDef *d, int fromInput)
{
  const obj3dDef *mesh = d->mesh;
  int F = mesh->nbFaces;
  looksDef looks;
  looks.nbLooks = 0;
  looks.texture = draw3dFuncKind(draw3dFaceTexture);
  d->faces[F] = decimaFaceDef{};
  for (int f = 0; f < F; f++) {
    corePrefetchAhead(mesh->faces, f, F);
    const face3dDef *face = &mesh->faces[f];
    decimaFaceDef *df = &d->faces[f];
    *df = decimaFaceDef{};
    if (fromInput) {
      if (!listedTriangle(face))
        return 0;
      face3dDef t;
      t.nbPoints = 3;
      t.vertexIndexes = face->vertexIndexes;
      t.norm = face->norm;
      t.D = face->D;
      face3dNormalizePlane(mesh, &t);
      planeIn(&t, df);
    } else {
      planeIn(face, df);
    }
    df->nbCorners = (uint8_t)(face->nbPoints > 3 ? 4 : face->nbPoints);
    if (face->nbPoints == 3) {
      const int *vi = face->vertexIndexes;
      df->corners[0] = vi[0];
      df->corners[1] = vi[1];
      df->corners[2] = vi[2];
    } else if (face->nbPoints < 3) {
      memcpy(df->corners, face->vertexIndexes, (size_t)face->nbPoints * sizeof(int));
    }
    classifyFace(d, f, &looks);
    if (fromInput && d->faceClass[f] == DECIMA_CLASS_ASK)
      return 0;
    const int *vi = face->nbPoints <= 3 ? df->corners : face->vertexIndexes;
    for (int k = 0; k < face->nbPoints; k++) {
      decimaVertDef *v = &d->verts[vi[k]];
      if (!fromInput)
        v->faces.size++;
      else if (v->faces.count < v->faces.size)
        runAdd(d, &v->faces, f);
      else
        return -1;
    }
  }
  return 1;
}

// The edge arrays for E edges: edges when given (written already; the
// structure's from here, freed with it), else new records to be written.
// 0 when memory runs out.
int edgesAdopt(decimaDef *d, decimaEdgeDef *edges, void *block, int E)
{
  d->edgesBlock = block;
  d->edges = edges ? edges : (decimaEdgeDef *)coreHugeAlloc(((int64_t)E + 1) * (int64_t)sizeof(decimaEdgeDef),
                                                            &d->edgesBlock);
  d->edgeState = (uint8_t *)memAlloc(E + 1);
  if (!d->edges || !d->edgeState)
    return 0;
  if (!edges)
    memPopulate(d->edges, ((int64_t)E + 1) * (int64_t)sizeof(decimaEdgeDef));
  // Each join is settled once the faces are walked (edgeRunsFill).
  memset(d->edgeState, DECIMA_EDGE_ALIVE, E + 1);
  return 1;
}

// The pool, with each vertex's runs laid out in it vertex by vertex, each
// with exactly the room counted in its size, then as much room again for
// the runs that grow (only the part used is ever touched).  0 when memory
// runs out.
int runsLayout(decimaDef *d)
{
  int V = d->mesh->nbVertices;
  int64_t used = 0;
  for (int v = 0; v < V; v++) {
    decimaVertDef *dv = &d->verts[v];
    dv->faces.at = (int)used;
    used += dv->faces.size;
    dv->edges.at = (int)used;
    used += dv->edges.size;
    d->heapPos[v] = -1;
  }
  // Huge pages only as far as the limit (vertReserve): the room after it is
  // taken a little at a time, maybe never.
  int64_t pool = 2 * (used + 1), limit = used + used / 16 + 1;
  d->pool = pool <= INT32_MAX ? (int *)coreHugeAlloc(pool * (int64_t)sizeof(int), &d->poolBlock,
                                                     limit * (int64_t)sizeof(int))
                              : NULL;
  if (!d->pool)
    return 0;
  d->poolSize = (int)pool;
  d->poolUsed = (int)used;
  d->poolLimit = (int)limit;
  poolMap(d, 0, used);
  for (int k = 0; k < 31; k++)
    d->freeRuns[k] = -1;
  return 1;
}

// The face runs filled from the packed corners (and the records of faces
// of more).
void faceRunsFill(decimaDef *d)
{
  const obj3dDef *mesh = d->mesh;
  for (int f = 0; f < mesh->nbFaces; f++) {
    const decimaFaceDef *df = &d->faces[f];
    const int *vi = df->nbCorners <= 3 ? df->corners : mesh->faces[f].vertexIndexes;
    for (int k = 0, n = cornerCount(d, f); k < n; k++)
      runAdd(d, &d->verts[vi[k]].faces, f);
  }
}

// Which pair of triangle df's corners c is the edge from low to high, low
// below high (0: c2 c0, 1: c0 c1, 2: c1 c2, the order the edge builder meets
// them in), picked by which corners are ends, with no branch on them; -1 for
// none.  (A triangle with a corner twice never has three pairs named: its
// pair of a corner with itself is no edge inputEdges takes.)
inline int pairIn(const decimaFaceDef *df, int low, int high)
{
  const int *c = df->corners;
  int ends = ((c[0] == low) | (c[0] == high)) | ((c[1] == low) | (c[1] == high)) << 1 |
             ((c[2] == low) | (c[2] == high)) << 2;
  // Ends c0 c1: pair 1; c0 c2: pair 0; c1 c2: pair 2.
  return (int)((0x03102000u >> (4 * ends)) & 0xf) - 1;
}

// A bucket of the builder's order longer than this is not checked: the
// edges are built instead (checking a bucket takes its length squared).
const int kBucketCheck = 64;

// The edge runs of the vertices and the faces' edges and neighbours, in
// edge order, and each edge's join, once the faces are walked.  kCheck:
// the edges are the mesh's own (inputEdges), whose runs were counted from
// them, and are checked to be the ones the edge builder makes from the
// faces, pair for pair in its order; 0 when they are not (the structure is
// then of no use).  They are when every face, a triangle of three corners,
// is named by exactly three edges, each a different pair of its corners;
// no two edges are one pair; their buckets come in order, and in a bucket
// the pairs newest first, a pair made when the builder met it on its first
// face.  Meanwhile a face's stale byte holds a bit per pair named.
template <bool kCheck>
int edgeRunsFill(decimaDef *d, int E)
{
  edgeBucketerDef bk = edgeBucketerOf(edgeBucketCount(d->mesh->nbFaces));
  int bucket = -1, first = 0, complete = 0;
  int64_t made = 0;
  // A face named once more: 0 when that is not one more pair of its own.
  auto name = [&complete](decimaFaceDef *df, int pair) {
    if (pair < 0 || df->nbEdges == 3 || (df->stale >> pair & 1))
      return 0;
    int bit = 1 << pair;
    df->stale = (uint8_t)(df->stale | bit);
    complete += df->stale == 7;
    df->stale = df->stale == 7 ? 0 : df->stale;
    return 1;
  };
  for (int j = 0; j < E; j++) {
    const decimaEdgeDef *e = &d->edges[j];
    int f0 = e->face0, f1 = e->face1;
    decimaFaceDef *a = &d->faces[f0], *b = &d->faces[f1];
    if (kCheck) {
      int low = e->vertex0, high = e->vertex1, at = edgeBucketOf(&bk, low, high), pair = pairIn(a, low, high);
      if (at != bucket) {
        if (at < bucket)
          return 0;
        bucket = at, first = j, made = INT64_MAX;
      }
      if (j - first >= kBucketCheck)
        return 0;
      for (int i = first; i < j; i++)
        if (d->edges[i].vertex0 == low && d->edges[i].vertex1 == high)
          return 0;
      int64_t when = 3 * (int64_t)f0 + pair;
      if (when >= made || !name(a, pair) || (f1 != f0 && !name(b, pairIn(b, low, high))))
        return 0;
      made = when;
    }
    runAdd(d, &d->verts[e->vertex0].edges, j);
    runAdd(d, &d->verts[e->vertex1].edges, j);
    if (a->nbEdges < 3) {
      a->edges[a->nbEdges++] = j;
      a->neighbours[a->nbNeighbours++] = f1;
    }
    if (f1 != f0 && b->nbEdges < 3) {
      b->edges[b->nbEdges++] = j;
      b->neighbours[b->nbNeighbours++] = f0;
    }
    settleJoin(d, j);
  }
  return !kCheck || complete == d->mesh->nbFaces;
}

// The mesh's own edge records as the structure's, when they may be the ones
// the edge builder makes from its faces (edgeRunsFill<true> checks the
// rest): their ends in order and among the vertices, their faces in order
// and among the faces.  Each vertex's runs are counted in the structure's
// records as decimaEdgesOf counts them: faces.size as half the faces its
// edges name (a triangle's corner ends two of its edges), edges.size one
// per edge.  The array, of E + 1 records made by coreHugeAlloc (*block the
// block), mapped; NULL when they may not be the builder's (*other set) or
// memory runs out.
decimaEdgeDef *inputEdges(decimaDef *d, const obj3dDef *mesh, void **block, int *other)
{
  int E = mesh->nbEdges, V = mesh->nbVertices, F = mesh->nbFaces;
  *other = 1;
  *block = NULL;
  // A first record out of order is turned down before anything is
  // allocated.
  const segmentDef *s = mesh->edges;
  if (s[0].vertex0 > s[0].vertex1 || s[0].face0 > s[0].face1)
    return NULL;
  *other = 0;
  decimaEdgeDef *edges = (decimaEdgeDef *)coreHugeAlloc(((int64_t)E + 1) * (int64_t)sizeof(decimaEdgeDef), block);
  if (!edges)
    return NULL;
  memPopulate(edges, ((int64_t)E + 1) * (int64_t)sizeof(decimaEdgeDef));
  decimaVertDef *verts = d->verts;
  int ok = 1;
  for (int j = 0; j < E && ok; j++) {
    int v0 = s[j].vertex0, v1 = s[j].vertex1, f0 = s[j].face0, f1 = s[j].face1;
    ok = (0 <= v0) & (v0 < v1) & (v1 < V) & (0 <= f0) & (f0 <= f1) & (f1 < F);
    if (!ok)
      break;
    edges[j] = {f0, f1, v0, v1};
    int named = 1 + (f1 != f0);
    verts[v0].edges.size++;
    verts[v1].edges.size++;
    verts[v0].faces.size += named;
    verts[v1].faces.size += named;
  }
  for (int v = 0; v < V && ok; v++) {
    ok = !(verts[v].faces.size & 1);
    verts[v].faces.size /= 2;
  }
  if (!ok) {
    coreFree(*block);
    *block = NULL;
    *other = 1;
    return NULL;
  }
  return edges;
}

// 1 when d reads a mesh it never writes (decimaOver's).
int overInput(const decimaDef *d)
{
  return d->mesh == &d->view;
}

// decimaOver's structure, the edges the mesh's own (ownEdges: inputEdges)
// or built.  NULL when memory runs out, with *unsuitable set when mesh is not
// such a mesh, or with *other set when its own edges are not the builder's.
decimaDef *overBuild(const obj3dDef *mesh, int ownEdges, int *unsuitable, int *other)
{
  *unsuitable = *other = 0;
  obj3dDef view;
  memset(&view, 0, sizeof view);
  view.nbVertices = mesh->nbVertices;
  view.vertices = mesh->vertices;
  view.nbFaces = mesh->nbFaces;
  view.faces = mesh->faces;
  decimaDef *d = structureNew(&view);
  if (!d)
    return NULL;
  d->view = view;
  d->mesh = &d->view;
  // The edges first: their walk counts the vertices' runs, so that the face
  // walk puts each corner in place.  The builder's working records take the
  // room of the face records (mapped already, written next), not memory of
  // their own.
  int E = mesh->nbEdges;
  void *block;
  decimaEdgeDef *edges =
      ownEdges ? inputEdges(d, mesh, &block, other)
               : decimaEdgesOf(mesh, d->faces, ((int64_t)mesh->nbFaces + 1) * (int64_t)sizeof(decimaFaceDef), d->verts,
                               &E, &block);
  if (!edges || !edgesAdopt(d, edges, block, E) || !runsLayout(d)) {
    decimaFree(d);
    return NULL;
  }
  d->view.nbEdges = E;
  int walk = facesWalk(d, 1);
  if (walk > 0 && (ownEdges ? edgeRunsFill<true>(d, E) : edgeRunsFill<false>(d, E)))
    return d;
  *unsuitable = walk == 0;
  *other = walk != 0;
  decimaFree(d);
  return NULL;
}

// The structure over mesh, a mesh of triangles with edges whose faces all
// have join classes of their own, left as it is: what decimaNew makes over
// obj3dCopyTriangles(mesh), without the copy.  The structure's mesh is a
// view of mesh's vertices and faces with edges of its own, as the copy's
// would be built; nothing writes mesh (the collapses keep every corner and
// plane in the structure, and face3dCanJoin reads only what never changes);
// decimaResult makes the reduced mesh.  NULL when memory runs out, or with
// *unsuitable set when mesh is not such a mesh.
decimaDef *decimaOver(const obj3dDef *mesh, int *unsuitable)
{
  *unsuitable = 1;
  // A mesh whose first face does not fit is left at once.
  if (!mesh->faces || mesh->nbFaces <= 0 || !plainTriangle(&mesh->faces[0]))
    return NULL;
  // The mesh's own edges are the builder's unless its faces changed after
  // they were built: checking them costs less than building them again.  A
  // mesh without edge records gets the builder's at once.
  int other = 1;
  decimaDef *d = mesh->edges && mesh->nbEdges > 0 ? overBuild(mesh, 1, unsuitable, &other) : NULL;
  if (!d && other)
    d = overBuild(mesh, 0, unsuitable, &other);
  return d;
}

}  // namespace

decimaDef *decimaNew(obj3dDef *mesh)
{
  decimaDef *d = structureNew(mesh);
  int E = mesh->edges ? mesh->nbEdges : 0;
  if (!d || !edgesAdopt(d, NULL, NULL, E)) {
    decimaFree(d);
    return NULL;
  }
  for (int j = 0; j < E; j++) {
    const segmentDef *e = &mesh->edges[j];
    decimaEdgeDef *de = &d->edges[j];
    de->vertex0 = e->vertex0;
    de->vertex1 = e->vertex1;
    de->face0 = e->face0;
    de->face1 = e->face1;
    d->verts[e->vertex0].edges.size++;
    d->verts[e->vertex1].edges.size++;
  }
  d->edgesLag = E > 0;
  facesWalk(d, 0);
  if (!runsLayout(d)) {
    decimaFree(d);
    return NULL;
  }
  faceRunsFill(d);
  edgeRunsFill<false>(d, E);
  return d;
}

void decimaFree(decimaDef *d)
{
  if (!d)
    return;
  if (!overInput(d)) {
    syncFaces(d);
    syncEdges(d);
    releaseRemoved(d);
  }
  coreFree(d->vertsBlock);
  coreFree(d->orderBlock);
  coreFree(d->heapPos);
  coreFree(d->stamp);
  coreFree(d->vertAlive);
  coreFree(d->faceAlive);
  coreFree(d->faceClass);
  coreFree(d->edgeState);
  coreFree(d->edgesBlock);
  coreFree(d->poolBlock);
  coreFree(d->work);
  decimaHubsFree(d);
  memFree(d);
}

// ---- Compaction and result ---------------------------------------------------------------

namespace {

// The edge records of the structure's mesh: those of the mesh, or of the
// structure alone over a mesh only read.
int edgeCount(const decimaDef *d)
{
  return d->mesh->edges || overInput(d) ? d->mesh->nbEdges : 0;
}

// What a compaction makes: the survivors' new indices and their arrays.
struct compactDef {
  int *maps;         // the block holding vmap and fmap: the vertices' records
                     // or one of its own
  int *vmap, *fmap;  // per vertex and face: its new index, -1 once removed
  int nv, nf, ne;
  vertex3dDef *verts;
  face3dDef *faces;
  segmentDef *edges;
};

// Gives up a compaction begun: its arrays are freed (the faces' own lists
// are the caller's).
void compactAbandon(decimaDef *d, compactDef *c)
{
  if (c->maps != (int *)d->verts)
    coreFree(c->maps);
  coreFree(c->verts);
  coreFree(c->faces);
  coreFree(c->edges);
}

// Frees what no compaction reads: the vertices' runs and marks, the working
// list and the kept costs, so that the new arrays may take their pages.
void structureSpend(decimaDef *d)
{
  coreFree(d->poolBlock);
  coreFree(d->stamp);
  coreFree(d->work);
  d->poolBlock = NULL;
  d->pool = d->stamp = d->work = NULL;
  d->poolSize = d->poolUsed = d->workSize = 0;
  decimaHubsFree(d);
}

// The survivors' new indices and arrays of their exact sizes, mapped (every
// byte is written); an edge that would name a removed face is dropped.  The
// structure is spent from here: the vertices' records take the new indices
// when they have room for them, and the runs go before the arrays are made.
// 0 when memory runs out (nothing kept).
int compactBegin(decimaDef *d, compactDef *c)
{
  const obj3dDef *mesh = d->mesh;
  int V = mesh->nbVertices, F = mesh->nbFaces, E = edgeCount(d);
  int64_t mapBytes = ((int64_t)V + F + 2) * (int64_t)sizeof(int);
  int *maps = mapBytes <= ((int64_t)V + 1) * (int64_t)sizeof(decimaVertDef) ? (int *)d->verts
                                                                          : (int *)memAlloc(mapBytes);
  *c = compactDef{};
  c->maps = maps;
  if (!maps)
    return 0;
  int *vmap = maps, *fmap = maps + V + 1;
  int nv = 0, nf = 0, ne = 0;
  // Without a branch on each flag (a flag is 0 or 1): live ones lie scattered.
  for (int v = 0; v < V; v++) {
    int alive = d->vertAlive[v];
    vmap[v] = (nv & -alive) | (alive - 1);
    nv += alive;
  }
  for (int f = 0; f < F; f++) {
    int alive = d->faceAlive[f];
    fmap[f] = (nf & -alive) | (alive - 1);
    nf += alive;
  }
  // An edge always names live faces; one that would not is dropped.
  for (int j = 0; j < E; j++) {
    const decimaEdgeDef *e = &d->edges[j];
    if (edgeAlive(d, j) && (fmap[e->face0] < 0 || fmap[e->face1] < 0))
      d->edgeState[j] &= ~DECIMA_EDGE_ALIVE;
    ne += edgeAlive(d, j);
  }
  structureSpend(d);
  vertex3dDef *verts = nv ? (vertex3dDef *)memAlloc((int64_t)nv * (int64_t)sizeof(vertex3dDef)) : NULL;
  face3dDef *faces = nf ? (face3dDef *)memAlloc((int64_t)nf * (int64_t)sizeof(face3dDef)) : NULL;
  segmentDef *edges = ne ? (segmentDef *)memAlloc((int64_t)ne * (int64_t)sizeof(segmentDef)) : NULL;
  *c = {maps, vmap, fmap, nv, nf, ne, verts, faces, edges};
  if ((nv && !verts) || (nf && !faces) || (ne && !edges)) {
    compactAbandon(d, c);
    return 0;
  }
  memPopulate(verts, (int64_t)nv * (int64_t)sizeof(vertex3dDef));
  memPopulate(faces, (int64_t)nf * (int64_t)sizeof(face3dDef));
  memPopulate(edges, (int64_t)ne * (int64_t)sizeof(segmentDef));
  return 1;
}

// The survivors' vertices and edges once their faces are in place (each
// edge with the flag bytes of the mesh's record, or the builder's over a
// mesh only read); then into's vertex, face and edge arrays are freed and
// the new ones take their place.
void compactFinish(decimaDef *d, compactDef *c, obj3dDef *into)
{
  const obj3dDef *mesh = d->mesh;
  int V = mesh->nbVertices, E = edgeCount(d);
  const int *vmap = c->vmap, *fmap = c->fmap;
  for (int v = 0; v < V; v++)
    if (vmap[v] >= 0)
      c->verts[vmap[v]] = mesh->vertices[v];
  int ne = 0;
  for (int j = 0; j < E; j++) {
    if (!edgeAlive(d, j))
      continue;
    segmentDef *e = &c->edges[ne++];
    const decimaEdgeDef *de = &d->edges[j];
    if (mesh->edges)
      *e = mesh->edges[j];
    else
      segmentBuiltAttr(e);
    e->vertex0 = vmap[de->vertex0];
    e->vertex1 = vmap[de->vertex1];
    e->face0 = fmap[de->face0];
    e->face1 = fmap[de->face1];
  }
  if (c->maps != (int *)d->verts)
    memFree(c->maps);
  coreFree(into->vertices);
  coreFree(into->faces);
  coreFree(into->edges);
  into->vertices = c->verts;
  into->nbVertices = c->nv;
  into->faces = c->faces;
  into->nbFaces = c->nf;
  into->edges = c->edges;
  into->nbEdges = c->ne;
}

// The reduced mesh from decimaOver's structure over mesh, as decimaCompact
// leaves obj3dCopyTriangles(mesh) reduced alike: the surviving vertices;
// each surviving face a fan piece of its input face (its own lists) with
// the structure's corners and plane; the surviving edges.  The structure is
// spent.  NULL when memory runs out.
obj3dDef *decimaResult(decimaDef *d, const obj3dDef *mesh)
{
  // The bare copy of the input's header without its vertices takes its
  // normals, saved positions, textures and bounding spheres.
  obj3dDef head = *mesh;
  head.nbVertices = 0;
  head.vertices = NULL;
  obj3dDef *r = obj3dCopyBare(&head);
  // The heap is not read from here: its room may take the new arrays.
  coreFree(d->orderBlock);
  coreFree(d->heapPos);
  d->orderBlock = NULL;
  d->order = NULL;
  d->heapPos = NULL;
  d->nbOrder = 0;
  compactDef c;
  if (!r || !compactBegin(d, &c)) {
    obj3dFree(r);
    return NULL;
  }
  // The survivors' input records lie scattered: they are listed first, so
  // that each can be asked for a few survivors ahead of its turn.
  int F = mesh->nbFaces, nf = c.nf;
  // Each face is written at the next place, which only a survivor takes:
  // no branch on the survivors, which lie scattered.
  int *kept = (int *)memAlloc(((int64_t)nf + 1) * (int64_t)sizeof(int));
  int made = 0, ok = kept != NULL;
  for (int f = 0, k = 0; f < F && ok; f++) {
    kept[k] = f;
    k += c.fmap[f] >= 0;
  }
  const int AHEAD = 8;
  int64_t blocks = 0, bytes = 0;
  for (int k = 0; k < nf && ok; k++) {
    if (k + AHEAD < nf)
      __builtin_prefetch(&mesh->faces[kept[k + AHEAD]]);
    face3dFanRoom(&mesh->faces[kept[k]], &blocks, &bytes);
  }
  memPoolDef *pool = ok && blocks > 0 ? memPoolNew(blocks, bytes) : NULL;
  ok = ok && (blocks == 0 || pool);
  for (int k = 0; k < nf && ok; k++) {
    if (k + AHEAD < nf) {
      const face3dDef *next = &mesh->faces[kept[k + AHEAD]];
      __builtin_prefetch(next->vertexIndexes);
      __builtin_prefetch(next->normalIndexes);
      __builtin_prefetch(&d->faces[kept[k + AHEAD]]);
    }
    face3dDef *face = &c.faces[made++];
    ok = face3dFanPiece(&mesh->faces[kept[k]], 1, pool, face);
    const decimaFaceDef *df = &d->faces[kept[k]];
    for (int j = 0; ok && j < 3; j++)
      face->vertexIndexes[j] = c.vmap[df->corners[j]];
    planeOut(df, face);
  }
  memPoolDone(pool);
  coreFree(kept);
  if (!ok) {
    for (int k = 0; k < made; k++)
      face3dRelease(&c.faces[k]);
    compactAbandon(d, &c);
    obj3dFree(r);
    return NULL;
  }
  compactFinish(d, &c, r);
  return r;
}

}  // namespace

int decimaCompact(decimaDef *d)
{
  obj3dDef *mesh = d->mesh;
  compactDef c;
  if (!compactBegin(d, &c))
    return 0;
  // One walk over the faces: a removed face's arrays are released, a live
  // one moves to its new place, brought up to date where it lags.
  for (int f = 0; f < mesh->nbFaces; f++) {
    if (c.fmap[f] < 0) {
      face3dRelease(&mesh->faces[f]);
      continue;
    }
    face3dDef *face = &c.faces[c.fmap[f]];
    *face = mesh->faces[f];
    decimaFaceDef *df = &d->faces[f];
    const int *corners = df->stale ? df->corners : face->vertexIndexes;
    for (int k = 0; k < face->nbPoints; k++)
      face->vertexIndexes[k] = c.vmap[corners[k]];
    if (df->stale) {
      planeOut(df, face);
      df->stale = 0;
    }
  }
  d->nbStale = 0;
  d->nbUnreleased = 0;
  compactFinish(d, &c, mesh);
  d->edgesLag = 0;
  return 1;
}

obj3dDef *obj3dDecimate(obj3dDef *mesh, int targetVertices, void (*progress)(int step, int total))
{
  if (!mesh)
    return NULL;
  int n = mesh->nbVertices - targetVertices;
  if (n == 0)
    return obj3dCopy(mesh);
  if (progress)
    progress(0, n);
  // A mesh that needs no triangulating is read as it is; any other is
  // reduced as a triangulated copy.
  int unsuitable;
  obj3dDef *copy = NULL;
  decimaDef *d = decimaOver(mesh, &unsuitable);
  if (!d && unsuitable) {
    // The collapses walk the edges: a copy of a mesh without edge records
    // gets them built.
    copy = obj3dCopyTriangles(mesh);
    int edged = copy && ((copy->edges && copy->nbEdges > 0) || copy->nbFaces <= 0 || obj3dBuildEdges(copy, NULL));
    d = edged ? decimaNew(copy) : NULL;
  }
  if (!d) {
    obj3dFree(copy);
    return NULL;
  }
  decimaSortAll(d);
  int step = 0;
  // A collapse refused for want of memory would leave a mesh reduced
  // otherwise than asked: no mesh then.
  while (d->nbLive > targetVertices && d->nbOrder > 0 && !d->outOfMemory)
    if (decimaCollapse(d, d->order[0].vertex) && progress)
      progress(++step, n);
  obj3dDef *result = NULL;
  if (!d->outOfMemory)
    result = !copy ? decimaResult(d, mesh) : decimaCompact(d) ? copy : NULL;
  decimaFree(d);
  if (result != copy)
    obj3dFree(copy);
  return result;
}
