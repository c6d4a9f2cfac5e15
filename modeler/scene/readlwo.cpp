// LightWave LWOB import.
#include "readlwo.h"

#include <string.h>

#include <string>
#include <vector>

#include "material.h"
#include "scnbytes.h"
#include "tables.h"
#include "zvmem.h"

namespace {

// The limit handed to scnLoadFile, 2^30 = 1,073,741,824 bytes.
const int64_t kMaxFile = (int64_t)1 << 30;

// One surface: the name comes from SRFS, the values from the SURF chunk of the same name. A
// surface without a SURF chunk keeps these defaults, so its face colour is white while the diffuse
// colour of its material is black, because diff is 0. material is set by buildMesh and is not
// freed with this record.
struct lwoSurfaceDef {
  std::string name;
  int red = 255, green = 255, blue = 255;
  int diff = 0, spec = 0, refl = 0, tran = 0, glos = 0, flag = 0;
  rawMaterialDef *material = NULL;
};

// The point numbers stay as the file gives them; buildMesh tests them against the point table once
// all chunks are read, so POLS may come before PNTS.
struct lwoPolygonDef {
  std::vector<int> points;
  int surface;  // index into the surface table, or -1
};

struct lwoReaderDef {
  std::vector<vec3dDef> points;
  std::vector<lwoSurfaceDef> surfaces;
  std::vector<lwoPolygonDef> polygons;
};

// One name, zero-terminated and padded to an even length, within the cursor;
// at most 511 characters kept, the rest consumed.  The bytes consumed.
int64_t lwoReadName(scnReaderDef *c, std::string *name)
{
  // The byte count includes the terminator and the pad: "Red" takes 4 bytes, "Blue" takes 5 and a
  // pad byte, so 6. Characters past the 511th are still consumed, or the next name would start in
  // the middle of this one.
  name->clear();
  int64_t used = 0;
  while (scnLeft(c) > 0) {
    int ch = scnGet8(c);
    used++;
    if (ch == 0)
      break;
    if (name->size() < 511)
      *name += (char)ch;
  }
  if ((used & 1) && scnLeft(c) > 0) {
    scnGet8(c);
    used++;
  }
  return used;
}

void lwoReadPoints(lwoReaderDef *r, scnReaderDef *c)
{
  // A point is three 4-byte floats. The division drops an incomplete last one: 30 bytes give 2
  // points.
  int64_t n = scnLeft(c) / 12;
  r->points.clear();
  for (int64_t i = 0; i < n; i++) {
    vec3dDef p;
    p.x = scnGetBeFloat(c);
    p.y = scnGetBeFloat(c);
    p.z = scnGetBeFloat(c);
    r->points.push_back(p);
  }
}

void lwoReadSurfaceNames(lwoReaderDef *r, scnReaderDef *c)
{
  // The order of the names matters, as polygons refer to surfaces by their place in this table.
  // The loop ends because lwoReadName consumes at least one byte whenever any are left.
  while (scnLeft(c) > 0) {
    lwoSurfaceDef s;
    lwoReadName(c, &s.name);
    r->surfaces.push_back(s);
  }
}

// One polygon's count and indices; 0 when the chunk ends first.
int lwoReadOne(scnReaderDef *c, std::vector<int> *points, int *surface)
{
  // After the count come n point numbers and the surface number, two bytes each, so a triangle
  // needs 2 * 3 + 2 = 8 more bytes. Testing this first means a false count fills no list.
  int n = scnGetBe16(c);
  if (!c->ok || 2 * (int64_t)n + 2 > scnLeft(c))
    return 0;
  points->clear();
  for (int k = 0; k < n; k++)
    points->push_back(scnGetBe16(c));
  *surface = (int16_t)scnGetBe16(c);
  return c->ok;
}

void lwoReadPolygons(lwoReaderDef *r, scnReaderDef *c)
{
  while (scnLeft(c) > 0) {
    lwoPolygonDef p;
    int s;
    if (!lwoReadOne(c, &p.points, &s))
      return;
    // Surface numbers count from 1 in the file: 3 becomes index 2. A 0 becomes -1, and the face
    // then gets neither colour nor material.
    p.surface = s > 0 ? s - 1 : s < 0 ? 0 : -1;
    r->polygons.push_back(p);
    if (s < 0) {
      // Detail polygons follow; they are read and not kept.
      int details = scnGetBe16(c);
      // The detail polygons must be read through, as the next polygon starts right behind them. If
      // they are cut short the chunk ends here, but the polygon they belong to has already been
      // kept.
      std::vector<int> skip;
      for (int i = 0; i < details && c->ok; i++)
        if (!lwoReadOne(c, &skip, &s))
          return;
    }
  }
}

void lwoReadSurface(lwoReaderDef *r, scnReaderDef *c)
{
  std::string name;
  lwoReadName(c, &name);
  lwoSurfaceDef *s = NULL;
  // The first surface of that name takes the values. A SURF chunk ahead of the SRFS chunk finds no
  // match.
  for (lwoSurfaceDef &k : r->surfaces)
    if (k.name == name) {
      s = &k;
      break;
    }
  if (!s)
    return;  // a surface no SRFS names: skipped whole
  // A sub-chunk has a 6-byte header: a 4-byte tag and a 16-bit length. One that claims more than
  // is left ends the surface, and the values read before it stay.
  while (scnLeft(c) >= 6) {
    const uint8_t *tag = scnTake(c, 4);
    int len = scnGetBe16(c);
    if (len > scnLeft(c))
      return;
    // Each payload gets its own reader, so the outer cursor moves by exactly len, whatever the
    // field takes from it or when the tag is unknown.
    scnReaderDef sub;
    scnReaderInit(&sub, scnTake(c, len), len);
    if (memcmp(tag, "COLR", 4) == 0) {
      s->red = scnGet8(&sub);
      s->green = scnGet8(&sub);
      s->blue = scnGet8(&sub);
      continue;
    }
    int *field = memcmp(tag, "DIFF", 4) == 0   ? &s->diff
                 : memcmp(tag, "SPEC", 4) == 0 ? &s->spec
                 : memcmp(tag, "REFL", 4) == 0 ? &s->refl
                 : memcmp(tag, "TRAN", 4) == 0 ? &s->tran
                 : memcmp(tag, "GLOS", 4) == 0 ? &s->glos
                 : memcmp(tag, "FLAG", 4) == 0 ? &s->flag
                                               : NULL;
    if (field && len >= 2)
      *field = (int16_t)scnGetBe16(&sub);
  }
}

rawMaterialDef *surfaceMaterial(const lwoSurfaceDef &s)
{
  rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  if (!m || !(m->name = memStrdup(s.name.c_str()))) {
    if (m)
      memFree(m);
    return NULL;
  }
  m->id = 2;
  memset(m->ambient, 16, 3);
  int colour[3] = {s.red, s.green, s.blue};
  for (int i = 0; i < 3; i++) {
    // The levels count in 1/256: with s.red 255 and s.diff 128 the diffuse red is 255 * 128 / 256
    // = 127.
    m->diffuse[i] = (uint8_t)(colour[i] * s.diff / 256);
    m->specular[i] = (uint8_t)(colour[i] * s.spec / 256);
  }
  m->shininess = (uint8_t)(s.glos / 4);
  m->transparency = (uint8_t)s.tran;
  m->reflexivity = (uint8_t)s.refl;
  // Bit 2 of the flags (value 4) puts the faces into smooth group 1, so flags 5 give 1 and flags 3
  // give 0. lwoReadMem calls obj3dSmoothByGroup once the mesh is built.
  m->smoothGroup = (s.flag & 4) ? 1 : 0;
  return m;
}

// The mesh of what was read; 0 when memory ran out (mesh left empty).
int buildMesh(lwoReaderDef *r, obj3dDef *mesh)
{
  int np = (int)r->points.size();
  // These pointers refer into r->polygons, which must not change while the mesh is built. Point
  // numbers were read as unsigned 16-bit values, so only the upper bound needs a test.
  std::vector<const lwoPolygonDef *> kept;
  for (const lwoPolygonDef &p : r->polygons) {
    int ok = p.points.size() >= 3;
    for (int v : p.points)
      ok &= v < np;
    if (ok)
      kept.push_back(&p);
  }
  int ok = 1;
  for (lwoSurfaceDef &s : r->surfaces)
    if (!(s.material = surfaceMaterial(s)))
      ok = 0;
  int nf = (int)kept.size();
  if (ok && np > 0 && !(mesh->vertices = (vertex3dDef *)memCalloc(np, sizeof(vertex3dDef))))
    ok = 0;
  if (ok && nf > 0 && !(mesh->faces = face3dArrayNew(nf)))
    ok = 0;
  if (ok) {
    mesh->nbVertices = np;
    for (int i = 0; i < np; i++) {
      mesh->vertices[i].x = r->points[i].x;
      mesh->vertices[i].y = r->points[i].y;
      mesh->vertices[i].z = r->points[i].z;
    }
  }
  for (int i = 0; ok && i < nf; i++) {
    const lwoPolygonDef &p = *kept[i];
    face3dDef *fc = &mesh->faces[i];
    int n = (int)p.points.size();
    if (!(fc->vertexIndexes = (int *)memAlloc(n * (int64_t)sizeof(int)))) {
      ok = 0;
      break;
    }
    // Counted only once its index array exists, so that after a failure the release loop below
    // visits just the faces that were filled.
    mesh->nbFaces = i + 1;
    fc->nbPoints = n;
    memcpy(fc->vertexIndexes, p.points.data(), n * sizeof(int));
    if (p.surface >= 0 && p.surface < (int)r->surfaces.size()) {
      const lwoSurfaceDef &s = r->surfaces[p.surface];
      fc->red = s.red;
      fc->green = s.green;
      fc->blue = s.blue;
      fc->colorIndex = colorIndexNearest((uint32_t)(fc->red << 16 | fc->green << 8 | fc->blue));
      if (!face3dSetMaterial(fc, s.material)) {
        ok = 0;  // no slot left for another material
        break;
      }
    }
  }
  // Materials no face took are not handed on.
  for (lwoSurfaceDef &s : r->surfaces) {
    // After a failure used stays 0 for every surface, so all the materials are freed here.
    // Otherwise a material stays alive only when at least one face points to it.
    int used = 0;
    for (int i = 0; ok && i < mesh->nbFaces && !used; i++)
      used = face3dMaterial(&mesh->faces[i]) == s.material;
    if (!used)
      rawMaterialFree(s.material);
  }
  // This frees whatever the mesh holds, so the caller must pass it in zeroed. The material
  // pointers are cleared as well, since the loop above has freed them.
  if (!ok) {
    for (int i = 0; i < mesh->nbFaces; i++)
      face3dRelease(&mesh->faces[i]);
    if (mesh->faces)
      memFree(mesh->faces);
    if (mesh->vertices)
      memFree(mesh->vertices);
    mesh->faces = NULL;
    mesh->vertices = NULL;
    mesh->nbFaces = mesh->nbVertices = 0;
    for (lwoSurfaceDef &s : r->surfaces)
      s.material = NULL;
  }
  return ok;
}

}  // namespace

// Collects all chunks into lwoReaderDef first and builds the mesh only after the last one, because
// polygons, points and surfaces refer to each other by number. Unknown chunks are stepped over.
// Planes are computed and normalized before the smoothing runs.
int lwoReadMem(const void *data, int64_t size, obj3dDef *mesh, obj3dProgressFn progress)
{
  scnReaderDef c;
  scnReaderInit(&c, data, size);
  const uint8_t *form = scnTake(&c, 4);
  int64_t total = (uint32_t)scnGetBe32(&c);
  const uint8_t *type = scnTake(&c, 4);
  if (!c.ok || memcmp(form, "FORM", 4) != 0 || memcmp(type, "LWOB", 4) != 0)
    return 0;
  lwoReaderDef r;
  while (scnLeft(&c) >= 8) {
    const uint8_t *tag = scnTake(&c, 4);
    int64_t len = (uint32_t)scnGetBe32(&c);
    if (len > scnLeft(&c))
      len = scnLeft(&c);  // a chunk cut short: what the file holds
    scnReaderDef ch;
    scnReaderInit(&ch, scnTake(&c, len), len);
    if ((len & 1) && scnLeft(&c) > 0)
      scnSkip(&c, 1);  // IFF pads chunks to an even length
    if (memcmp(tag, "PNTS", 4) == 0)
      lwoReadPoints(&r, &ch);
    else if (memcmp(tag, "SRFS", 4) == 0)
      lwoReadSurfaceNames(&r, &ch);
    else if (memcmp(tag, "POLS", 4) == 0)
      lwoReadPolygons(&r, &ch);
    else if (memcmp(tag, "SURF", 4) == 0)
      lwoReadSurface(&r, &ch);
    // The FORM length leaves out the 8 bytes of tag and length, so they are taken off the position
    // too: at the end of a 1000-byte file both numbers are 992.
    if (progress)
      progress((int)(c.pos - 8), (int)total);
  }
  if (!buildMesh(&r, mesh))
    return 0;
  obj3dComputeFacePlanes(mesh);
  obj3dNormalizeFacePlanes(mesh);
  obj3dComputeBoundSphere(mesh);
  obj3dSmoothByGroup(mesh);
  return 1;
}

int lwoLoad(const char *path, obj3dDef *mesh, obj3dProgressFn progress)
{
  std::vector<uint8_t> bytes;
  if (!scnLoadFile(path, &bytes, kMaxFile))
    return 0;
  return lwoReadMem(bytes.data(), (int64_t)bytes.size(), mesh, progress);
}
