// .3do object files, current and older, and .raw triangle files.
#include "obj3do.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <unordered_map>
#include <vector>

#include "chunk.h"
#include "meshchunk.h"
#include "paths.h"
#include "scnbytes.h"
#include "tables.h"
#include "zvmem.h"

namespace {

// Entry i pairs with legacyVersions[i]. The strings are 16 characters long with their trailing
// blanks, since legacyVersion compares all 16 bytes and not up to a terminator.
const char *const legacyHeaders[] = {"3dObject1.0     ", "3dObject1.1     ", "3dObject1.2     "};
const int legacyVersions[] = {10, 11, 12};

// Older files hold no texture data, only a slot count; more slots than this
// is a damaged count.
const int kMaxLegacySlots = 1 << 16;
// Older files are read whole into memory; longer ones are refused.
const int64_t kMaxLegacyBytes = (int64_t)1 << 31;

// The result stays 64-bit but fits an int, so the caller can cast it without loss. 4294967551
// gives 2147483647.
int64_t clampInt64(int64_t v)
{
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v;
}

// head must hold 16 readable bytes. 0 stands for no match, so it can't be used as a version
// number.
int legacyVersion(const uint8_t *head)
{
  for (int i = 0; i < 3; i++)
    if (memcmp(head, legacyHeaders[i], 16) == 0)
      return legacyVersions[i];
  return 0;
}

// A count that must leave at least minBytes per element in what remains.
int64_t takeCount(scnReaderDef *r, int64_t minBytes)
{
  // The count is held against the bytes left before anyone allocates by it: 1000 points of 12
  // bytes with 11999 bytes left give -1. The product is formed in 64 bits, so a large 32-bit count
  // can't wrap past the test.
  int64_t n = scnGetBe32(r);
  if (!r->ok || n < 0 || n * minBytes > scnLeft(r))
    return -1;
  return n;
}

// A count of 0 succeeds and leaves *count and *points as they were, which is why the record has to
// come in zeroed. Otherwise *count is set once the array exists.
int readFixedPoints(scnReaderDef *r, int *count, vertex3dDef **points)
{
  int64_t n = takeCount(r, 12);
  if (n < 0)
    return 0;
  if (n == 0)
    return 1;
  *points = (vertex3dDef *)memCalloc(n, sizeof(vertex3dDef));
  if (!*points)
    return 0;
  *count = (int)n;
  for (int64_t i = 0; i < n; i++) {
    (*points)[i].x = fixedToFloat(scnGetBe32(r));
    (*points)[i].y = fixedToFloat(scnGetBe32(r));
    (*points)[i].z = fixedToFloat(scnGetBe32(r));
  }
  return r->ok;
}

// The smallest face record of a version (a face of no points).
int64_t minFaceBytes(int version)
{
  // The sums follow the record order. Version 10 is 27 bytes: point count, plane, R G B and the
  // unused int. Version 11 is 68 with flag and texture index, three pairs, two shares and the kind
  // byte; version 12 is 48 with three shares and no pairs. Change them together with
  // readLegacyFace.
  return version == 10 ? 4 + 16 + 3 + 4 : version == 11 ? 4 + 8 + 24 + 16 + 8 + 8 : 4 + 8 + 16 + 12 + 8;
}

// Needs the mesh's vertex and normal counts already set, as indices are checked against them. On 0
// the arrays allocated so far stay with the face, and obj3doReadLegacyMem empties the whole mesh.
int readLegacyFace(scnReaderDef *r, int version, const obj3dDef *mesh, face3dDef *fc)
{
  // Kept in 64 bits so that 4 * n below can't overflow, whatever the file says.
  int64_t n = scnGetBe32(r);
  if (!r->ok || n < 0 || 4 * n > scnLeft(r))
    return 0;
  if (n > 0 && !(fc->vertexIndexes = (int *)memAlloc(n * (int64_t)sizeof(int))))
    return 0;
  fc->nbPoints = (int)n;
  for (int k = 0; k < n; k++)
    if ((fc->vertexIndexes[k] = scnGetBe32(r)) < 0 || fc->vertexIndexes[k] >= mesh->nbVertices)
      return 0;
  if (version >= 11) {
    // A flag other than 0 announces one normal index per corner. With 0 nothing is stored for them
    // and the next int is already the texture index.
    if (scnGetBe32(r) != 0) {
      if (4 * n > scnLeft(r) || (n > 0 && !(fc->normalIndexes = (int *)memAlloc(n * (int64_t)sizeof(int)))))
        return 0;
      for (int k = 0; k < n; k++)
        if ((fc->normalIndexes[k] = scnGetBe32(r)) < 0 || fc->normalIndexes[k] >= mesh->nbNormals)
          return 0;
    }
    // Anything below -1 also means untextured, so -5 becomes -1. The upper bound can't be tested
    // yet; readLegacy does so once it knows the slot count.
    int t = scnGetBe32(r);
    if (t < -1)
      t = -1;
    if (version == 11)
      scnSkip(r, 24);  // three pairs this version stored and never used
    if (t >= 0) {
      // Version 11 keeps no positions: its textured faces get zero ones, so a
      // textured face always owns its array.
      if ((version == 12 && 8 * n > scnLeft(r)) || !face3dSetTexture(fc, t))
        return 0;
      for (int k = 0; version == 12 && k < n; k++) {
        face3dTexturePos(fc)[k][0] = scnGetBe32(r);
        face3dTexturePos(fc)[k][1] = scnGetBe32(r);
      }
    }
  }
  fc->norm.x = fixedToFloat(scnGetBe32(r));
  fc->norm.y = fixedToFloat(scnGetBe32(r));
  fc->norm.z = fixedToFloat(scnGetBe32(r));
  fc->D = fixedToFloat(scnGetBe32(r));
  // Version 10 stores no shares and gets fixed ones, which add up to 255.
  if (version == 10) {
    face3dSetLevels(fc, 180, 70, 5);
  } else {
    // The shares are read in separate statements to fix their order in the file. In version 11
    // shares of 70 and 160 leave 255 - 70 - 160 = 25 as the third.
    int ambient = scnGetBe32(r);
    int diffuse = scnGetBe32(r);
    // Shares are bytes in practice; the sum is formed wide so no file overflows it.
    int specular = version == 11 ? (int)clampInt64(255 - (int64_t)ambient - diffuse) : scnGetBe32(r);
    face3dSetLevels(fc, ambient, diffuse, specular);
  }
  fc->red = scnGet8(r);
  fc->green = scnGet8(r);
  fc->blue = scnGet8(r);
  fc->colorIndex = colorIndexNearest((uint32_t)(fc->red << 16 | fc->green << 8 | fc->blue));
  // The value is dropped, but the read is needed to keep the reader in step with the kind byte or
  // the next face.
  scnGetBe32(r);
  fc->drawFunc = draw3dFaceFlat;
  if (version >= 11) {
    int kind = scnGet8(r);
    fc->drawFunc = kind == 2 ? draw3dFaceTexture : kind == 1 ? draw3dFacePhong : draw3dFaceFlat;
  }
  // The plane, share and colour reads above aren't checked one by one; a record cut short shows up
  // here.
  return r->ok;
}

// The sections have no offsets or tags, so they must be read in exactly this order. Vertices and
// normals come before the faces that index them, and faces before the edges that name them.
int readLegacy(scnReaderDef *r, int version, obj3dDef *mesh)
{
  if (!readFixedPoints(r, &mesh->nbVertices, &mesh->vertices))
    return 0;
  if (version >= 11 && !readFixedPoints(r, &mesh->nbNormals, &mesh->normals))
    return 0;
  int64_t nf = takeCount(r, minFaceBytes(version));
  if (nf < 0 || (nf > 0 && !(mesh->faces = face3dArrayNew((int)nf))))
    return 0;
  // Set before the faces are read, so that after a failure midway the count covers the whole array
  // when the mesh is emptied.
  mesh->nbFaces = (int)nf;
  for (int i = 0; i < nf; i++)
    if (!readLegacyFace(r, version, mesh, &mesh->faces[i]))
      return 0;
  int64_t ne = takeCount(r, 16);
  if (ne < 0 || (ne > 0 && !(mesh->edges = (segmentDef *)memCalloc(ne, sizeof(segmentDef)))))
    return 0;
  mesh->nbEdges = (int)ne;
  for (int i = 0; i < ne; i++) {
    segmentDef *e = &mesh->edges[i];
    // Declarators of one declaration are initialised from left to right, so the four reads follow
    // the file: vertex0, face0, vertex1, face1. As arguments of one call their order would be
    // open.
    int32_t v0 = scnGetBe32(r), f0 = scnGetBe32(r), v1 = scnGetBe32(r), f1 = scnGetBe32(r);
    if (v0 < 0 || v0 >= mesh->nbVertices || v1 < 0 || v1 >= mesh->nbVertices || f0 < 0 || f0 >= nf || f1 < 0 ||
        f1 >= nf)
      return 0;
    e->vertex0 = v0;
    e->vertex1 = v1;
    e->face0 = f0;
    e->face1 = f1;
  }
  int64_t ns = takeCount(r, 16);
  // More than three spheres count as damage, and this is tested before anything is stored in
  // boundCentres or boundRadii.
  if (ns < 0 || ns > 3)
    return 0;
  mesh->nbBoundSpheres = (int)ns;
  for (int i = 0; i < ns; i++) {
    mesh->boundCentres[i].x = fixedToFloat(scnGetBe32(r));
    mesh->boundCentres[i].y = fixedToFloat(scnGetBe32(r));
    mesh->boundCentres[i].z = fixedToFloat(scnGetBe32(r));
    mesh->boundRadii[i] = fixedToFloat(scnGetBe32(r));
  }
  if (version >= 11) {
    // takeCount can't bound this count, because no slot data follows it in the file;
    // kMaxLegacySlots limits the allocation instead.
    int64_t nt = scnGetBe32(r);
    if (!r->ok || nt < 0 || nt > kMaxLegacySlots)
      return 0;
    if (nt > 0 && !(mesh->textures = (midmapDef **)memCalloc(nt, sizeof(midmapDef *))))
      return 0;
    mesh->nbTextures = (int)nt;
  }
  if (!r->ok)
    return 0;
  // Texture map indices name slots, whose count comes last.
  for (int i = 0; i < mesh->nbFaces; i++)
    if (face3dTextureIndex(&mesh->faces[i]) >= mesh->nbTextures)
      return 0;
  return 1;
}

}  // namespace

// ---- .3do -------------------------------------------------------------------------

int obj3doSave(const char *path, const obj3dDef *mesh)
{
  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  int ok = obj3dChunkWrite(f, mesh, NULL);
  return scnCommit(f, tmp, path, ok);
}

// Both ways of reading an older file, by path and by stream, end here. An unknown or short header
// returns before the mesh is touched; a failure after it empties the mesh.
int obj3doReadLegacyMem(const void *data, int64_t size, obj3dDef *mesh)
{
  scnReaderDef r;
  scnReaderInit(&r, data, size);
  const uint8_t *head = scnTake(&r, 16);
  int version = head ? legacyVersion(head) : 0;
  if (!version)
    return 0;
  if (!readLegacy(&r, version, mesh)) {
    obj3dEmpty(mesh);
    return 0;
  }
  return 1;
}

int obj3doReadLegacy(const char *path, obj3dDef *mesh)
{
  std::vector<uint8_t> bytes;
  if (!scnLoadFile(path, &bytes, kMaxLegacyBytes))
    return 0;
  return obj3doReadLegacyMem(bytes.data(), (int64_t)bytes.size(), mesh);
}

// Tells the two kinds apart by the first 16 bytes. The older kind is read on from there without
// seeking, the current one after a rewind to offset 0.
int obj3doRead(FILE *f, obj3dDef *mesh, listDef **materials)
{
  *materials = NULL;
  uint8_t head[16];
  size_t got = fread(head, 1, 16, f);
  if (got == 16 && legacyVersion(head)) {
    // The header bytes are already consumed, so they are put back in front of the rest; the memory
    // reader expects the file from its first byte.
    std::vector<uint8_t> bytes(head, head + 16), rest;
    if (!scnLoadStream(f, &rest, kMaxLegacyBytes))
      return 0;
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return obj3doReadLegacyMem(bytes.data(), (int64_t)bytes.size(), mesh);
  }
  if (got < 12 || memcmp(head, "object3d", 8) != 0 || fseek(f, 0, SEEK_SET) != 0)
    return 0;
  chunkHeaderDef h;
  if (!chunkHeaderRead(f, &h, chunkFileRemaining(f)))
    return 0;
  char **names = NULL;
  if (!obj3dChunkRead(f, &h, mesh, &names, materials))
    return 0;
  textureNamesFree(names);  // this format carries images; names are not used
  return 1;
}

int obj3doLoad(const char *path, obj3dDef *mesh, listDef **materials)
{
  *materials = NULL;
  FILE *f = path ? fileOpen(path, "rb") : NULL;
  if (!f)
    return 0;
  int ok = obj3doRead(f, mesh, materials);
  fclose(f);
  return ok;
}

// ---- .raw -----------------------------------------------------------------------

namespace {

// Coordinates as integer keys from scnFloatKey, so that equality and hash work on the same bits.
// NaN points don't get a key at all.
struct pointKeyDef {
  uint32_t x, y, z;
  bool operator==(const pointKeyDef &o) const
  {
    return x == o.x && y == o.y && z == o.z;
  }
};

// The products wrap in 64 bits, which is well defined for unsigned values. The last shift folds
// the high bits into the low ones, which matter when the hash is cut down to a bucket.
struct pointHashDef {
  size_t operator()(const pointKeyDef &k) const
  {
    uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (k.y + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= (k.z + 0x165667B1ull) * 0x165667B19E3779F9ull;
    return (size_t)(h ^ (h >> 29));
  }
};

}  // namespace

// points holds the points in index order. index maps a key to its place there and leaves out NaN
// points, so it can be smaller than points.
struct rawPointsDef {
  std::vector<vec3dDef> points;
  std::unordered_map<pointKeyDef, int, pointHashDef> index;
};

// The record is constructed inside memAlloc memory, so it must go through rawPointsFree, which
// runs the destructor and then memFree; delete would not match.
rawPointsDef *rawPointsNew()
{
  void *p = memAlloc(sizeof(rawPointsDef));
  return p ? new (p) rawPointsDef() : NULL;
}

void rawPointsFree(rawPointsDef *points)
{
  if (!points)
    return;
  points->~rawPointsDef();
  memFree(points);
}

int rawPointIndex(rawPointsDef *points, const vec3dDef *p)
{
  int next = (int)points->points.size();
  if (next == INT32_MAX)
    return -1;
  if (isnan(p->x) || isnan(p->y) || isnan(p->z)) {
    points->points.push_back(*p);  // a NaN equals no point, itself included
    return next;
  }
  pointKeyDef key = {scnFloatKey(p->x), scnFloatKey(p->y), scnFloatKey(p->z)};
  // emplace inserts next if the key is new and otherwise returns the entry already there. The
  // point is appended just in the first case, which keeps the stored index equal to its position
  // in points.
  auto found = points->index.emplace(key, next);
  if (!found.second)
    return found.first->second;
  points->points.push_back(*p);
  return next;
}

const char *rawParseFloat(const char *text, float *value)
{
  char *end;
  // Without a number strtod leaves end at text, so the caller doesn't advance. In a line "1 2 x 4"
  // the third value and all later ones come out as 0.
  double v = strtod(text, &end);
  *value = end == text ? 0.0f : (float)v;
  return end;
}

static const char *skipBlanks(const char *s)
{
  while (*s == ' ' || *s == '\t')
    s++;
  return s;
}

// Collects all triangles first and builds the mesh afterwards, when the counts are known. Memory
// failures while building lead to the one exit below that empties the mesh.
int rawRead(FILE *f, long size, obj3dDef *mesh, obj3dProgressFn progress)
{
  rawPointsDef *points = rawPointsNew();
  if (!points)
    return 0;
  std::vector<int> tris;  // three point indices per triangle, file order
  char line[1024];
  int ok = 1;
  while (ok && fileReadLine(line, 1022, f)) {
    if (progress)
      progress((int)ftell(f), (int)size);
    const char *s = skipBlanks(line);
    if (!isdigit((unsigned char)*s) && *s != '-')
      continue;
    int corner[3];
    for (int c = 0; c < 3 && ok; c++) {
      vec3dDef p;
      s = skipBlanks(rawParseFloat(s, &p.x));
      s = skipBlanks(rawParseFloat(s, &p.y));
      s = skipBlanks(rawParseFloat(s, &p.z));
      corner[c] = rawPointIndex(points, &p);
      ok = corner[c] >= 0;
    }
    if (ok && tris.size() / 3 >= (size_t)INT32_MAX)
      ok = 0;
    if (ok) {
      tris.push_back(corner[2]);  // the triangle keeps its corners reversed
      tris.push_back(corner[1]);
      tris.push_back(corner[0]);
    }
  }
  int nv = (int)points->points.size(), nf = (int)(tris.size() / 3);
  if (ok && nv > 0 && !(mesh->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef))))
    ok = 0;
  if (ok && nf > 0 && !(mesh->faces = face3dArrayNew(nf)))
    ok = 0;
  if (ok) {
    mesh->nbVertices = nv;
    for (int i = 0; i < nv; i++) {
      mesh->vertices[i].x = points->points[i].x;
      mesh->vertices[i].y = points->points[i].y;
      mesh->vertices[i].z = points->points[i].z;
    }
    mesh->nbFaces = nf;
    // The faces come in the reverse of their order in the file.
    for (int i = 0; ok && i < nf; i++) {
      face3dDef *fc = &mesh->faces[i];
      // With three triangles in the file, face 0 takes triangle 2 and face 2 takes triangle 0.
      const int *t = &tris[3 * (size_t)(nf - 1 - i)];
      if (!(fc->vertexIndexes = (int *)memAlloc(3 * sizeof(int)))) {
        ok = 0;
        break;
      }
      fc->nbPoints = 3;
      memcpy(fc->vertexIndexes, t, 3 * sizeof(int));
    }
  }
  // Done before ok is tested, so success and failure both release the point table.
  rawPointsFree(points);
  if (!ok) {
    obj3dEmpty(mesh);
    return 0;
  }
  obj3dUpdateGeometry(mesh);
  return 1;
}

int rawLoad(const char *path, obj3dDef *mesh, obj3dProgressFn progress)
{
  FILE *f = path ? fileOpen(path, "r") : NULL;
  if (!f)
    return 0;
  long size = fileSize(f);
  int ok = rawRead(f, size, mesh, progress);
  fclose(f);
  return ok;
}

int rawSave(const char *path, const obj3dDef *mesh)
{
  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  int ok = 1;
  // Last face first: the reader reverses the order again.
  for (int i = mesh->nbFaces - 1; ok && i >= 0; i--) {
    const face3dDef *fc = &mesh->faces[i];
    // A face with corners 0 to 3 gives k = 1 and 2, written as 2 1 0 and 3 2 0. Faces of fewer
    // than three points write nothing.
    for (int k = 1; ok && k + 1 < fc->nbPoints; k++) {
      int c[3] = {fc->vertexIndexes[k + 1], fc->vertexIndexes[k], fc->vertexIndexes[0]};
      for (int j = 0; ok && j < 3; j++) {
        if (c[j] < 0 || c[j] >= mesh->nbVertices) {
          ok = 0;
          break;
        }
        const vertex3dDef *p = &mesh->vertices[c[j]];
        // Nine significant digits bring a float back exactly. The line ends after the third
        // corner, and a failed write goes into ok and so reaches scnCommit.
        ok = fprintf(f, j < 2 ? "%.9g %.9g %.9g " : "%.9g %.9g %.9g\n", p->x, p->y, p->z) > 0;
      }
    }
  }
  return scnCommit(f, tmp, path, ok);
}
