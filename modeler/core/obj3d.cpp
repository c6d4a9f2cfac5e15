// Mesh records: creation, copy, release, planes, bounding sphere, transform.
#include "obj3d.h"

#include <math.h>
#include <string.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "coreint.h"

// Makes, copies, measures, moves and frees mesh records and their faces. A mesh owns its vertex,
// normal, face, edge and workspace arrays, and each face owns its index arrays and an optional
// texture block, while the pyramids in the texture list are merely pointed to. Shading levels that
// do not fit a byte live in one table shared by the whole process. Planes and the bounding sphere
// are derived from the vertices and go stale when these change. The release routines accept
// half-built records, so the copy routines can hand a failed copy straight to obj3dFree.
obj3dDef *obj3dNew()
{
  return (obj3dDef *)memCalloc(1, sizeof(obj3dDef));
}

// Gives NULL for a count of 0 or less as well as for lack of memory, so a caller that may ask for
// no faces has to tell the two apart. A new face has no corners: nbPoints must be set before a map
// is, as the texture block is sized by it.
face3dDef *face3dArrayNew(int count)
{
  if (count <= 0)
    return NULL;
  // One pass over the new records: each is a copy of a made face (a zeroed
  // block then the fields would write every page twice).
  face3dDef made;
  // Leaves the array pointers NULL and nbPoints 0, so face3dRelease can take a face that was never
  // filled in.
  memset(&made, 0, sizeof made);
  made.levels[0] = 180;
  made.levels[1] = 70;
  made.levels[2] = 0;
  made.red = made.green = made.blue = 255;
  made.colorIndex = 215;
  made.matHidden = (uint16_t)rawMaterialSlot(&defaultMat);  // sets the fixed slots first
  made.drawFunc = draw3dFaceFlat;
  face3dDef *faces = (face3dDef *)memAlloc((int64_t)count * (int64_t)sizeof(face3dDef));
  if (!faces)
    return NULL;
  for (int i = 0; i < count; i++)
    memcpy(&faces[i], &made, sizeof made);
  return faces;
}

// ---- Shading levels outside a byte -------------------------------------------------
// Triples are only ever added (a face anywhere may name one), in blocks that
// never move, so a face's id stays valid for the life of the process.

namespace {

enum { WIDE_BLOCK = 256, WIDE_BLOCKS = 256 };

struct wideLevelsDef {
  int32_t v[3];
};

// blocks and count have no initialiser. They start at zero because the one instance, in wideTable,
// is static.
struct wideTableDef {
  wideLevelsDef *blocks[WIDE_BLOCKS];  // id k is entry (k - 1) % 256 of block (k - 1) / 256
  int count;
  std::map<std::array<int32_t, 3>, uint16_t> ids;
  // The vector may move its pointers when it grows, but not the blocks they own, so the addresses
  // in blocks stay valid.
  std::vector<std::unique_ptr<wideLevelsDef[]>> owned;  // the blocks
};

// Process-wide and never freed: not a record of any mesh.
wideTableDef &wideTable()
{
  static wideTableDef t;
  return t;
}

// id must be one that wideIntern returned. Id 257 is entry 0 of block 1; id 0 would index in front
// of the first entry, so callers test for it first.
const wideLevelsDef &wideAt(int id)
{
  return wideTable().blocks[(id - 1) / WIDE_BLOCK][(id - 1) % WIDE_BLOCK];
}

// The id of the triple, added when new; 0 when the table is full.
int wideIntern(const int32_t v[3])
{
  wideTableDef &t = wideTable();
  std::array<int32_t, 3> key = {v[0], v[1], v[2]};
  auto found = t.ids.find(key);
  if (found != t.ids.end())
    return found->second;
  // Stops at 65535 triples, one short of the room in the blocks, because the highest id has to fit
  // in 16 bits.
  if (t.count >= WIDE_BLOCK * WIDE_BLOCKS - 1)
    return 0;
  int b = t.count / WIDE_BLOCK;
  if (!t.blocks[b]) {
    t.owned.emplace_back(new wideLevelsDef[WIDE_BLOCK]);
    t.blocks[b] = t.owned.back().get();
  }
  memcpy(t.blocks[b][t.count % WIDE_BLOCK].v, v, sizeof(wideLevelsDef));
  // Counts up before use, so ids start at 1 and 0 stays free to mean that a face has no table
  // entry.
  int id = ++t.count;
  t.ids[key] = (uint16_t)id;
  return id;
}

}  // namespace

// Puts the clamped bytes in levels, and adds a table id when clamping changed a value. (300, 70,
// -5) stores 255, 70, 0 and an id for the exact triple; (180, 70, 0) fits and gets id 0. When the
// table is full the id is 0 too, and face3dLevel then answers with the clamped bytes.
void face3dSetLevels(face3dDef *face, int ambient, int diffuse, int specular)
{
  int32_t v[3] = {ambient, diffuse, specular};
  int wide = 0;
  for (int k = 0; k < 3; k++) {
    face->levels[k] = (uint8_t)(v[k] < 0 ? 0 : v[k] > 255 ? 255 : v[k]);
    wide |= v[k] != face->levels[k];
  }
  face->wideLevels = (uint16_t)(wide ? wideIntern(v) : 0);
}

// which is 0 for ambient, 1 for diffuse and 2 for specular, the order in which face3dSetLevels
// stores them; it is not checked.
int face3dLevel(const face3dDef *face, int which)
{
  return face->wideLevels ? wideAt(face->wideLevels).v[which] : face->levels[which];
}

// ---- The texture group ----------------------------------------------------------

// A block for n texels with every map -1 and the texels zero; NULL when
// memory runs out.
static face3dTexDef *texBlockNew(int n)
{
  face3dTexDef *t = (face3dTexDef *)memCalloc(1, face3dTexBytes(n));
  // The -1 has to be written out, because a zeroed entry would name map 0, which is a valid index.
  if (t)
    for (int k = 0; k < FACE3D_MAPS; k++)
      t->maps[k] = -1;
  return t;
}

static int texBlockEmpty(const face3dTexDef *t)
{
  for (int k = 0; k < FACE3D_MAPS; k++)
    if (t->maps[k] >= 0)
      return 0;
  return 1;
}

// Keeps the rule that a face has a texture block only while at least one map is set: the first map
// creates it and clearing the last one frees it. Any negative index is stored as -1. Gives 0 only
// when the block cannot be allocated. which is not checked, and nbPoints must still be the count
// the block was made for.
int face3dSetMap(face3dDef *face, int which, int index)
{
  if (index < 0)
    index = -1;
  if (!face->tex) {
    if (index < 0)
      return 1;
    if (!(face->tex = texBlockNew(face->nbPoints)))
      return 0;
  }
  int *map = &face->tex->maps[which];
  // The texels follow the header in the same block. When a texture is set where there was none,
  // they may still hold values from an earlier texture, so they start again from zero; replacing
  // one texture by another keeps them.
  if (which == FACE3D_TEXTURE && *map < 0 && index >= 0 && face->nbPoints > 0)
    memset(face->tex + 1, 0, (size_t)(face3dTexBytes(face->nbPoints) - (int64_t)sizeof(face3dTexDef)));
  *map = index;
  // This may free the block, so neither map nor an earlier copy of face->tex can be used
  // afterwards.
  if (texBlockEmpty(face->tex))
    face3dClearMaps(face);
  return 1;
}

int face3dSetMaps(face3dDef *face, const int maps[FACE3D_MAPS])
{
  int none = 1;
  for (int k = 0; k < FACE3D_MAPS; k++)
    none &= maps[k] < 0;
  // Decided before anything is allocated, so that clearing all maps cannot fail.
  if (none) {
    face3dClearMaps(face);
    return 1;
  }
  if (!face->tex && !(face->tex = texBlockNew(face->nbPoints)))
    return 0;
  for (int k = 0; k < FACE3D_MAPS; k++)
    face3dSetMap(face, k, maps[k]);  // cannot fail: the block is there
  return 1;
}

void face3dClearMaps(face3dDef *face)
{
  coreFree(face->tex);
  face->tex = NULL;
}

// dst->tex is overwritten and not freed, so dst must not own a block on entry; a byte copy of src,
// which holds the pointer of src, is fine. dst->nbPoints has to be set already. On failure dst is
// left without maps.
int face3dCopyMaps(face3dDef *dst, const face3dDef *src)
{
  const face3dTexDef *s = src->tex;
  dst->tex = NULL;
  if (!s)
    return 1;
  face3dTexDef *t = texBlockNew(dst->nbPoints);
  if (!t)
    return 0;
  // Going from 3 corners to 4 copies the header and 3 corners' texels, and the fourth stays zero.
  // Going from 4 to 3 drops the last.
  int n = dst->nbPoints < src->nbPoints ? dst->nbPoints : src->nbPoints;
  memcpy(t, s, (size_t)face3dTexBytes(n));
  dst->tex = t;
  return 1;
}

// Makes a block for n corners with the maps of face but zero texels, which the caller fills in;
// face is not changed. NULL can mean that there is nothing to keep or that memory ran out, and
// face3dTexKept with the same arguments tells which.
face3dTexDef *face3dTexNew(const face3dDef *face, int n, int textured)
{
  if (!face3dTexKept(face, textured))
    return NULL;
  face3dTexDef *t = texBlockNew(n);
  if (t) {
    memcpy(t->maps, face->tex->maps, sizeof t->maps);
    if (!textured)
      t->maps[FACE3D_TEXTURE] = -1;
  }
  return t;
}

void face3dTexSet(face3dDef *face, face3dTexDef *t)
{
  // Setting the block that the face already has must not free it. Otherwise the face takes over t
  // and its old block goes.
  if (face->tex != t)
    coreFree(face->tex);
  face->tex = t;
}

// Frees what the face owns, not the face record, which lies inside the mesh's array. The cleared
// pointers make a second call harmless.
void face3dRelease(face3dDef *face)
{
  coreFree(face->vertexIndexes);
  coreFree(face->normalIndexes);
  face3dClearMaps(face);
  face->vertexIndexes = NULL;
  face->normalIndexes = NULL;
  face->nbPoints = 0;
}

// Makes *array hold at least count entries of size bytes, zeroed; entries
// already there are dropped (their owners write every entry before use).
// When memory runs out the old array goes too, so no stale entry is read.
static int reserveZeroed(void **array, int *have, int count, int64_t size)
{
  // An array that is large enough is kept with its old contents, so zeros are certain only after a
  // new allocation. The stored count is a capacity and may exceed what the mesh now needs.
  if ((*array && *have >= count) || count <= 0)
    return 1;
  void *a = memCalloc(count, size);
  coreFree(*array);
  *array = a;
  *have = a ? count : 0;
  return a != NULL;
}

int obj3dReserveFrames(obj3dDef *mesh)
{
  return reserveZeroed((void **)&mesh->frames, &mesh->nbFrames, mesh->nbFaces, sizeof(face3dFrameDef));
}

int obj3dReserveShades(obj3dDef *mesh)
{
  return reserveZeroed((void **)&mesh->shades, &mesh->nbShades, mesh->nbFaces, sizeof(int));
}

int obj3dReserveWorldNorms(obj3dDef *mesh)
{
  return reserveZeroed((void **)&mesh->worldNorms, &mesh->nbWorldNorms, mesh->nbFaces, sizeof(vec3dDef));
}

int obj3dReserveEyes(obj3dDef *mesh)
{
  return reserveZeroed((void **)&mesh->eyes, &mesh->nbEyes, mesh->nbVertices, sizeof(vec3dDef));
}

int obj3dReserveNormEyes(obj3dDef *mesh)
{
  // A mesh without normals asks for 0 entries, which succeeds without allocating, so a result of 1
  // does not promise that normEyes exists.
  return reserveZeroed((void **)&mesh->normEyes, &mesh->nbNormEyes, mesh->normals ? mesh->nbNormals : 0,
                       sizeof(vec3dDef));
}

int obj3dReserveWorlds(obj3dDef *mesh)
{
  return reserveZeroed((void **)&mesh->worlds, &mesh->nbWorlds, mesh->nbVertices, sizeof(vec3dDef));
}

int obj3dReserveNormWorlds(obj3dDef *mesh)
{
  return reserveZeroed((void **)&mesh->normWorlds, &mesh->nbNormWorlds, mesh->normals ? mesh->nbNormals : 0,
                       sizeof(vec3dDef));
}

// Frees the arrays that can be reserved again at any time. saved is left out, since its contents
// are kept from one reservation to the next.
void obj3dFreeWorkspace(obj3dDef *mesh)
{
  void **arrays[] = {(void **)&mesh->frames, (void **)&mesh->shades,   (void **)&mesh->worldNorms,
                     (void **)&mesh->eyes,   (void **)&mesh->normEyes, (void **)&mesh->worlds,
                     (void **)&mesh->normWorlds};
  for (void **a : arrays) {
    coreFree(*a);
    *a = NULL;
  }
  mesh->nbFrames = mesh->nbShades = mesh->nbWorldNorms = 0;
  mesh->nbEyes = mesh->nbNormEyes = mesh->nbWorlds = mesh->nbNormWorlds = 0;
}

// Unlike the workspace arrays this one keeps its entries when it grows: the old ones are copied
// over and the added ones are zero. When memory runs out the old array and its count stay as they
// were.
int obj3dReserveSaved(obj3dDef *mesh)
{
  int n = mesh->nbVertices;
  if ((mesh->saved && mesh->nbSaved >= n) || n <= 0)
    return 1;
  vec3dDef *a = (vec3dDef *)memCalloc(n, sizeof(vec3dDef));
  if (!a)
    return 0;
  if (mesh->saved)
    memcpy(a, mesh->saved, (size_t)mesh->nbSaved * sizeof(vec3dDef));
  coreFree(mesh->saved);
  mesh->saved = a;
  mesh->nbSaved = n;
  return 1;
}

void obj3dFree(obj3dDef *obj)
{
  if (!obj)
    return;
  // The faces' own arrays go first, while the face array that points to them still exists.
  for (int i = 0; i < obj->nbFaces && obj->faces; i++) {
    corePrefetchAhead(obj->faces, i, obj->nbFaces);
    face3dRelease(&obj->faces[i]);
  }
  coreFree(obj->vertices);
  coreFree(obj->normals);
  coreFree(obj->faces);
  coreFree(obj->edges);
  // Frees the list of pointers only; the pyramids themselves belong to the scene's texture list.
  coreFree(obj->textures);
  coreFree(obj->saved);
  obj3dFreeWorkspace(obj);
  memset(obj, 0, sizeof *obj);
  memFree(obj);
}

// A new copy of n elements of size bytes, from pool when one is given; NULL
// for none.  *ok becomes 0 when memory runs out.
static void *copyArray(const void *src, int64_t n, int64_t size, int *ok, memPoolDef *pool = NULL)
{
  // Nothing to copy is not a failure: ok keeps its value, so a caller has to look at ok and not at
  // the returned pointer.
  if (!src || n <= 0)
    return NULL;
  void *p = pool ? memPoolAlloc(pool, n * size) : memAlloc(n * size);
  if (!p) {
    *ok = 0;
    return NULL;
  }
  memcpy(p, src, n * size);
  return p;
}

// Copies everything but faces, edges and workspace, which stay empty. The texture list is a new
// array that names the same pyramids. obj must not be NULL. Failures are gathered in ok and
// checked once at the end, where obj3dFree takes whatever was made.
obj3dDef *obj3dCopyBare(const obj3dDef *obj)
{
  obj3dDef *r = obj3dNew();
  if (!r)
    return NULL;
  int ok = 1;
  r->nbVertices = obj->nbVertices;
  r->vertices = (vertex3dDef *)copyArray(obj->vertices, obj->nbVertices, sizeof(vertex3dDef), &ok);
  if (obj->nbNormals > 0) {
    r->nbNormals = obj->nbNormals;
    r->normals = (vertex3dDef *)copyArray(obj->normals, obj->nbNormals, sizeof(vertex3dDef), &ok);
  }
  if (obj->saved && obj->nbSaved > 0) {
    r->nbSaved = obj->nbSaved;
    r->saved = (vec3dDef *)copyArray(obj->saved, obj->nbSaved, sizeof(vec3dDef), &ok);
  }
  r->nbTextures = obj->nbTextures;
  r->textures = (midmapDef **)copyArray(obj->textures, obj->nbTextures, sizeof(midmapDef *), &ok);
  r->nbBoundSpheres = obj->nbBoundSpheres;
  memcpy(r->boundCentres, obj->boundCentres, sizeof r->boundCentres);
  memcpy(r->boundRadii, obj->boundRadii, sizeof r->boundRadii);
  if (!ok) {
    obj3dFree(r);
    return NULL;
  }
  return r;
}

obj3dDef *obj3dCopy(const obj3dDef *obj)
{
  if (!obj)
    return NULL;
  obj3dDef *r = obj3dCopyBare(obj);
  if (!r)
    return NULL;
  int ok = 1;

  // Each face comes over as a byte copy of its record, then gets its own
  // arrays, taken from pools (each still freed on its own, a pool with the
  // last of its blocks).  The faces go in runs small enough to stay in cache:
  // the run's arrays are counted for its pool, then its records are copied
  // and their arrays set, so each record is read from memory once.
  if (obj->faces && obj->nbFaces > 0) {
    // The records are not initialised here. nbFaces is set only once the array exists, and the
    // loop below then has to write every record, even after a failure, before obj3dFree may look
    // at them.
    r->faces = (face3dDef *)memAlloc((int64_t)obj->nbFaces * (int64_t)sizeof(face3dDef));
    if (r->faces)
      r->nbFaces = obj->nbFaces;
    else
      ok = 0;
  }
  const int RUN = 4096;
  for (int first = 0; first < r->nbFaces; first += RUN) {
    // With 10000 faces the runs are 0 to 4095, 4096 to 8191 and 8192 to 9999, each with a pool of
    // its own.
    int end = r->nbFaces - first > RUN ? first + RUN : r->nbFaces;
    int64_t blocks = 0, bytes = 0;
    for (int i = first; ok && i < end; i++) {
      corePrefetchAhead(obj->faces, i, end);
      const face3dDef *s = &obj->faces[i];
      if (s->nbPoints <= 0)
        continue;
      int64_t n = s->nbPoints;
      blocks += (s->vertexIndexes != NULL) + (s->normalIndexes != NULL);
      // A face of 4 corners with both index arrays and no texture block adds 2 blocks and 2 x 4 x
      // 4 = 32 bytes. The totals have to match what the second loop takes from the pool.
      bytes += ((s->vertexIndexes != NULL) + (s->normalIndexes != NULL)) * n * (int64_t)sizeof(int);
      if (s->tex) {
        blocks++;
        bytes += face3dTexBytes(s->nbPoints);
      }
    }
    memPoolDef *pool = ok && blocks > 0 ? memPoolNew(blocks, bytes) : NULL;
    if (blocks > 0 && !pool)
      ok = 0;
    for (int i = first; i < end; i++) {
      const face3dDef *s = &obj->faces[i];
      face3dDef *d = &r->faces[i];
      memcpy(d, s, sizeof *d);
      // The byte copy brought along the source's pointers. They are cleared at once, or obj3dFree
      // would free the source's arrays if a copy failed.
      d->vertexIndexes = NULL;
      d->normalIndexes = NULL;
      d->tex = NULL;
      if (!ok) {
        d->nbPoints = 0;  // nothing of its own to free
        continue;
      }
      int n = s->nbPoints;
      d->vertexIndexes = (int *)copyArray(s->vertexIndexes, n, sizeof(int), &ok, pool);
      d->normalIndexes = (int *)copyArray(s->normalIndexes, n, sizeof(int), &ok, pool);
      d->tex = (face3dTexDef *)copyArray(s->tex, 1, face3dTexBytes(n), &ok, pool);
    }
    memPoolDone(pool);
  }

  // The edges name the copy's faces: the same indices, the copy's faces being
  // in the same order (an index outside them becomes -1).
  if (ok && obj->nbEdges > 0 && obj->edges) {
    r->edges = (segmentDef *)memAlloc((int64_t)obj->nbEdges * (int64_t)sizeof(segmentDef));
    if (r->edges) {
      r->nbEdges = obj->nbEdges;
      for (int i = 0; i < r->nbEdges; i++) {
        const segmentDef *s = &obj->edges[i];
        segmentDef *e = &r->edges[i];
        e->vertex0 = s->vertex0;
        // r->faces must be complete by now, since the index is checked against the copy and not
        // against obj.
        e->face0 = obj3dFaceIndexOk(r, s->face0);
        e->vertex1 = s->vertex1;
        e->face1 = obj3dFaceIndexOk(r, s->face1);
        memcpy(e->attr, s->attr, sizeof e->attr);
      }
    } else {
      ok = 0;
    }
  }

  if (!ok) {
    obj3dFree(r);
    return NULL;
  }
  return r;
}

static int vertexValid(const obj3dDef *obj, int v)
{
  return v >= 0 && v < obj->nbVertices && obj->vertices;
}

// Writes one face as text for debugging. Corner and normal indexes that lie outside the mesh's
// arrays are left out silently, so fewer points than nbPoints in the output means bad indexes.
void face3dDump(FILE *f, int faceIndex, const obj3dDef *obj)
{
  if (faceIndex < 0 || faceIndex >= obj->nbFaces)
    return;
  const face3dDef *face = &obj->faces[faceIndex];
  fprintf(f, "face %d: nbPoints =%d\n  pt=", faceIndex, face->nbPoints);
  for (int k = 0; k < face->nbPoints; k++) {
    int v = face->vertexIndexes[k];
    if (vertexValid(obj, v))
      fprintf(f, "(%.4g, %.4g, %.4g)->", obj->vertices[v].x, obj->vertices[v].y, obj->vertices[v].z);
  }
  if (face->normalIndexes) {
    fprintf(f, "\n  norm=");
    for (int k = 0; k < face->nbPoints; k++) {
      int n = face->normalIndexes[k];
      if (n >= 0 && n < obj->nbNormals && obj->normals)
        fprintf(f, "(%.4g, %.4g, %.4g)->", obj->normals[n].x, obj->normals[n].y, obj->normals[n].z);
    }
  }
  fprintf(f, "\n  face.norm = (%.4g, %.4g, %.4g)\n", face->norm.x, face->norm.y, face->norm.z);
  fprintf(f, "  D=%.4g, norm * pt[i] = ", face->D);
  fprintf(f, "\n  segs :");
  for (int i = 0; i < obj->nbEdges && obj->edges; i++) {
    const segmentDef *e = &obj->edges[i];
    // An edge holds up to two face indexes, and the face may be on either side of it.
    if (e->face0 == faceIndex || e->face1 == faceIndex)
      fprintf(f, "(%d, %d) [%d, %d], ", e->vertex0, e->vertex1, e->face0, e->face1);
  }
  fprintf(f, "\n");
}

// ---- Planes ---------------------------------------------------------------------

// Sum of the face's corner positions; 0 when a corner is outside the vertices.
static int faceCornerSum(const obj3dDef *obj, const face3dDef *face, vec3dDef *sum)
{
  vec3dClear(sum);
  // A face with no corners passes with a zero sum, so callers have to rule out nbPoints 0 before
  // they divide by it.
  if (face->nbPoints > 0 && !face->vertexIndexes)
    return 0;
  for (int k = 0; k < face->nbPoints; k++) {
    int v = face->vertexIndexes[k];
    if (!vertexValid(obj, v))
      return 0;
    vec3dAdd(sum, sum, &obj->vertices[v]);
  }
  return 1;
}

// Sets norm to the unit normal and D so that a point p lies on the plane when the dot product of
// norm and p is D. A face with a bad index or no area gets a zero norm and keeps its old D, so
// norm has to be tested before D is used.
void face3dComputePlane(const obj3dDef *obj, face3dDef *face)
{
  vec3dDef sum;
  if (!faceCornerSum(obj, face, &sum)) {
    vec3dClear(&face->norm);
    return;
  }
  vec3dDef norm = {0.0f, 0.0f, 0.0f};
  int n = face->nbPoints;
  for (int k = 0; k < n; k++) {
    const vertex3dDef *p = &obj->vertices[face->vertexIndexes[k]];
    const vertex3dDef *q = &obj->vertices[face->vertexIndexes[k + 1 < n ? k + 1 : 0]];
    // Newell's method: every edge adds its share, so collinear corners or a slightly bent face
    // still give a usable normal. The square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0, 0,
    // 2), twice its area, pointing to the side from which the corners run counter-clockwise.
    norm.x += (p->y - q->y) * (p->z + q->z);
    norm.y += (p->z - q->z) * (p->x + q->x);
    norm.z += (p->x - q->x) * (p->y + q->y);
  }
  // Also catches a face with no corners, whose sums stay zero, before the normalisation and the
  // division by n.
  if (norm.x == 0.0f && norm.y == 0.0f && norm.z == 0.0f) {
    vec3dClear(&face->norm);
    return;
  }
  vec3dNormalize(&norm);
  vec3dCopy(&face->norm, &norm);
  // The mean over all corners, so for a face that is not quite flat the plane passes through their
  // centre and not through one chosen corner.
  face->D = vec3dDot(&sum, &norm) / (float)n;
}

void obj3dComputeFacePlanes(obj3dDef *obj)
{
  for (int i = 0; i < obj->nbFaces; i++)
    face3dComputePlane(obj, &obj->faces[i]);
}

// Keeps the direction of the stored normal, where face3dComputePlane derives it from the corners.
// A norm of (0, 0, 2) on a face at z = 3 becomes (0, 0, 1) with D = 3. A zero norm, a bad index or
// a face without corners leaves everything as it was.
void face3dNormalizePlane(const obj3dDef *obj, face3dDef *face)
{
  vec3dDef sum;
  if (!faceCornerSum(obj, face, &sum) || face->nbPoints <= 0)
    return;
  if (face->norm.x == 0.0f && face->norm.y == 0.0f && face->norm.z == 0.0f)
    return;
  vec3dNormalize(&face->norm);
  face->D = vec3dDot(&sum, &face->norm) / (float)face->nbPoints;
}

void obj3dNormalizeFacePlanes(obj3dDef *obj)
{
  for (int i = 0; i < obj->nbFaces; i++)
    face3dNormalizePlane(obj, &obj->faces[i]);
}

// ---- Bounding sphere ------------------------------------------------------------

static float dist2(const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef d;
  vec3dSub(&d, a, b);
  return vec3dDot(&d, &d);
}

// Starts with a sphere across the widest pair of extreme vertices, then grows it for each vertex
// outside. The result encloses the vertices up to rounding but need not be the smallest such
// sphere. A mesh without vertices gets radius 0 at the origin.
obj3dDef *obj3dComputeBoundSphere(obj3dDef *obj)
{
  vec3dDef c = {0.0f, 0.0f, 0.0f};
  float r = 0.0f;
  if (obj->nbVertices > 0 && obj->vertices) {
    const vertex3dDef *v = obj->vertices;
    int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int i = 1; i < obj->nbVertices; i++)
      for (int a = 0; a < 3; a++) {
        // lo and hi hold vertex indexes, not coordinates, as the whole points are needed to
        // measure each pair below.
        float x = vec3dGet(&v[i], a);
        if (x < vec3dGet(&v[lo[a]], a))
          lo[a] = i;
        if (x > vec3dGet(&v[hi[a]], a))
          hi[a] = i;
      }
    int pick = 0;
    float best = dist2(&v[lo[0]], &v[hi[0]]);
    for (int a = 1; a < 3; a++) {
      float d = dist2(&v[lo[a]], &v[hi[a]]);
      if (d > best) {
        best = d;
        pick = a;
      }
    }
    vec3dAdd(&c, &v[lo[pick]], &v[hi[pick]]);
    vec3dScale(&c, 0.5f);
    r = sqrtf(dist2(&c, &v[lo[pick]]));
    for (int i = 0; i < obj->nbVertices; i++) {
      float d2 = dist2(&v[i], &c);
      if (d2 > r * r) {
        float d = sqrtf(d2);
        // The new sphere spans from the far side of the old one to the vertex. With centre 0, r =
        // 1 and a vertex at x = 3, d is 3, nr is 2 and the centre becomes (0 x 2 + 3 x 1) / 3 = 1,
        // covering -1 to 3. Since d is greater than r, it is never 0 in the divisions.
        float nr = (r + d) / 2.0f;
        vec3dDef a = c, b = v[i];
        vec3dScale(&a, nr);
        vec3dScale(&b, d - nr);
        vec3dAdd(&c, &a, &b);
        c.x /= d;
        c.y /= d;
        c.z /= d;
        r = nr;
      }
    }
  }
  obj->nbBoundSpheres = 1;
  vec3dCopy(&obj->boundCentres[0], &c);
  obj->boundRadii[0] = r;
  return obj;
}

obj3dDef *obj3dUpdateGeometry(obj3dDef *obj)
{
  obj3dComputeFacePlanes(obj);
  obj3dComputeBoundSphere(obj);
  obj->nbEdges = 0;
  obj->edges = NULL;
  return obj;
}

void obj3dBoundingBox(const obj3dDef *obj, vec3dDef *min, vec3dDef *max)
{
  vec3dClear(min);
  vec3dClear(max);
  if (obj->nbVertices <= 0 || !obj->vertices)
    return;
  // Starts from the first vertex, because starting from zero would pull the origin into every box.
  // A mesh without vertices gives a box of zero size at the origin.
  vec3dCopy(min, &obj->vertices[0]);
  vec3dCopy(max, &obj->vertices[0]);
  for (int i = 1; i < obj->nbVertices; i++) {
    vec3dMin(min, min, &obj->vertices[i]);
    vec3dMax(max, max, &obj->vertices[i]);
  }
}

// The plain mean of the vertices, whether or not a face uses them, so densely divided parts weigh
// more. The origin when there are none.
void obj3dCentroid(const obj3dDef *obj, vec3dDef *out)
{
  vec3dDef s = {0.0f, 0.0f, 0.0f};
  if (obj->nbVertices > 0 && obj->vertices) {
    for (int i = 0; i < obj->nbVertices; i++)
      vec3dAdd(&s, &s, &obj->vertices[i]);
    vec3dDivInt(&s, obj->nbVertices);
  }
  *out = s;
}

// Changes the mesh in place. Normals are directions and go through vec3dRotate, then are brought
// back to unit length, as a scaling matrix would alter it.
void obj3dTransform(obj3dDef *obj, const mat3dDef *m)
{
  for (int i = 0; i < obj->nbVertices && obj->vertices; i++)
    vec3dTransform(&obj->vertices[i], &obj->vertices[i], m);
  for (int i = 0; i < obj->nbNormals && obj->normals; i++) {
    vec3dRotate(&obj->normals[i], &obj->normals[i], m);
    vec3dNormalize(&obj->normals[i]);
  }
  // Planes and sphere are worked out again from the moved vertices, so this has to come after the
  // vertex loop.
  obj3dComputeFacePlanes(obj);
  obj3dComputeBoundSphere(obj);
}

// The index arrays go together with the normals they point into, and each face returns to the flat
// routine that a new face has, since it no longer has corner normals to draw with.
void obj3dDropNormals(obj3dDef *obj)
{
  for (int i = 0; i < obj->nbFaces; i++) {
    face3dDef *face = &obj->faces[i];
    coreFree(face->normalIndexes);
    face->normalIndexes = NULL;
    face->drawFunc = draw3dFaceFlat;
  }
  coreFree(obj->normals);
  obj->normals = NULL;
  obj->nbNormals = 0;
}
