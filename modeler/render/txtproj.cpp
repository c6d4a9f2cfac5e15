// Texture projectors: records, chunk and link to the scene's textures.
#include "txtproj.h"

#include <string.h>

#include "moddoc.h"
#include "modobj.h"
#include "obj3d.h"
#include "scenehooks.h"
#include "texture.h"
#include "zvmem.h"

// Creates, copies, frees, saves and reloads projector records, and ties their maps back to scene
// textures. A map is held in one of two forms: a pointer to a texture, or, between
// txtProjChunkRead and txtProjRelink, only a name in textureNames. Saving works in both states
// because textureName prefers the pointer and falls back on the held name. A record owns its
// strings and arrays but only borrows its textures. Index i of this tag table, of txtProjMap and
// of textureNames means the same map, so the three orders must stay in step.
static const char *const textureTags[4] = {"txtpjtnm", "txtpjgnm", "txtpjbnm", "txtpjalf"};

// The cast is there because txtProjMap hands out a writable slot; here the slot is only read.
static const textureDef *textureAt(const txtProjDef *p, int i)
{
  return *txtProjMap((txtProjDef *)p, i);
}

static void freeIf(void *q)
{
  if (q)
    memFree(q);
}

// Zeroed memory leaves faces NULL, which means no face list, and that differs from a list with no
// entries. A NULL name is accepted and simply stays unset.
txtProjDef *txtProjNew(textureDef *texture, const char *name)
{
  txtProjDef *p = (txtProjDef *)memCalloc(1, sizeof(txtProjDef));
  if (!p)
    return NULL;
  if (name && !(p->name = memStrdup(name))) {
    memFree(p);
    return NULL;
  }
  mat3dIdentity(&p->matrix);
  p->size.x = p->size.y = p->size.z = 10.0f;
  p->loops = 1.0f;
  p->texture = texture;
  p->kind = TXTPROJ_PLANE;
  return p;
}

void txtProjFree(txtProjDef *p)
{
  if (!p)
    return;
  freeIf(p->name);
  freeIf(p->faces);
  freeIf(p->uvPoints);
  freeIf(p->seams);
  for (int i = 0; i < 4; i++)
    freeIf(p->textureNames[i]);
  memFree(p);
}

// A copy of n elements of size bytes; *ok cleared when memory runs out.
static void *copyArray(const void *src, int n, int64_t size, int *ok)
{
  // Nothing to copy is not a failure, so ok stays as it was; only a refused allocation clears it.
  if (!src || n <= 0)
    return NULL;
  void *d = memAlloc(n * size);
  if (!d) {
    *ok = 0;
    return NULL;
  }
  memcpy(d, src, n * size);
  return d;
}

// The struct copy brings over the plain values and the shared texture pointers, but also p's owned
// pointers. Each of those must be replaced in d before txtProjFree(d) can run, or a failed copy
// would free p's memory.
txtProjDef *txtProjDup(const txtProjDef *p)
{
  if (!p)
    return NULL;
  txtProjDef *d = (txtProjDef *)memAlloc(sizeof(txtProjDef));
  if (!d)
    return NULL;
  *d = *p;
  d->name = NULL;
  d->faces = NULL;
  d->uvPoints = NULL;
  d->seams = NULL;
  int ok = 1;
  // The loop has no early exit even after a failure: all four slots must stop pointing at p's
  // strings before the cleanup below.
  for (int i = 0; i < 4; i++) {
    d->textureNames[i] = p->textureNames[i] ? memStrdup(p->textureNames[i]) : NULL;
    ok = ok && (d->textureNames[i] || !p->textureNames[i]);
  }
  if (p->name && !(d->name = memStrdup(p->name)))
    ok = 0;
  // An empty face list still covers no face, unlike no list.
  if (p->faces) {
    // Room for at least one int is asked for, so an empty list still gets a non-NULL pointer.
    d->faces = (int *)memAlloc((p->faceCount > 0 ? p->faceCount : 1) * (int64_t)sizeof(int));
    if (d->faces && p->faceCount > 0)
      memcpy(d->faces, p->faces, p->faceCount * sizeof(int));
    ok = ok && d->faces;
  }
  d->uvPoints = (int(*)[2])copyArray(p->uvPoints, p->uvCount, sizeof(int[2]), &ok);
  d->seams = (txtProjSeamDef *)copyArray(p->seams, p->seamCount, sizeof(txtProjSeamDef), &ok);
  if (!ok) {
    txtProjFree(d);
    return NULL;
  }
  return d;
}

// The name a texture map is saved under: its texture's, or the one still
// held from a file.
static const char *textureName(const txtProjDef *p, int i)
{
  const textureDef *t = textureAt(p, i);
  if (t)
    return t->name ? t->name : "";
  return p->textureNames[i];
}

// Must count exactly what txtProjChunkWrite emits, under the same conditions, since the result
// goes into the header before the payload is written.
int txtProjChunkSize(const txtProjDef *p)
{
  if (!p)
    return -1;
  // Kind and loops take 8 bytes; then come matrix, centre and size, each with a 12-byte sub-chunk
  // header: 8 + 60 + 24 + 24 = 116 bytes for a projector with nothing optional.
  int64_t size = 8 + 12 + 48 + 12 + 12 + 12 + 12;
  if (p->kind == TXTPROJ_UV)
    size += 16;
  if (p->luminosity != 0)
    size += 16;
  const char *strings[5] = {p->name, textureName(p, 0), textureName(p, 1), textureName(p, 2), textureName(p, 3)};
  for (const char *s : strings)
    if (s) {
      int n = stringChunkSize(s);
      if (n < 0)
        return -1;
      size += 12 + n;
    }
  // Header 12, count 4, then 4 per face: three faces add 28 bytes. The sum is kept in 64 bits so
  // that a long list cannot wrap before the limit test.
  if (p->faces)
    size += 16 + 4 * (int64_t)(p->faceCount > 0 ? p->faceCount : 0);
  // The 12 bytes held back are the chunk's own header, so payload plus header still fits a signed
  // 32-bit length.
  return size > 0x7fffffff - 12 ? -1 : (int)size;
}

static int writeString(FILE *f, const char *tag, const char *s)
{
  int n = stringChunkSize(s);
  return n >= 0 && chunkWriteHeader(f, tag, n) && chunkWriteBytes(f, s, n);
}

static int writeInt(FILE *f, const char *tag, int v) { return chunkWriteHeader(f, tag, 4) && chunkWriteInt(f, v); }

// The size is worked out first, so a name that is too long fails the call before any byte reaches
// the file. After that each step runs only while ok holds, and a failed write can leave a partial
// chunk behind.
int txtProjChunkWrite(FILE *f, const txtProjDef *p)
{
  int size = txtProjChunkSize(p);
  if (!f || size < 0)
    return 0;
  int ok = chunkWriteHeader(f, "txtproj ", size) && chunkWriteInt(f, p->kind) && chunkWriteFloat(f, p->loops);
  if (ok && p->kind == TXTPROJ_UV)
    ok = writeInt(f, "txtpjold", p->oldKind);
  if (ok && p->luminosity != 0)
    ok = writeInt(f, "txtpjlum", p->luminosity);
  if (ok && p->name)
    ok = writeString(f, "string  ", p->name);
  ok = ok && mat3dChunkWrite(f, &p->matrix) && point3dChunkWrite(f, &p->center) && vec3dChunkWrite(f, &p->size);
  for (int i = 0; ok && i < 4; i++)
    if (textureName(p, i))
      ok = writeString(f, textureTags[i], textureName(p, i));
  if (ok && p->faces) {
    int count = p->faceCount > 0 ? p->faceCount : 0;
    ok = chunkWriteHeader(f, "txtpjfac", 4 + 4 * count) && chunkWriteInt(f, count);
    for (int i = 0; ok && i < count; i++)
      ok = chunkWriteInt(f, p->faces[i]);
  }
  return ok;
}

// A string sub-chunk into *out, replacing what a repeated tag gave before.
static int readString(FILE *f, chunkHeaderDef *h, char **out)
{
  char *s = NULL;
  if (!stringChunkRead(f, h, &s))
    return 0;
  freeIf(*out);
  *out = s;
  return 1;
}

// The count must agree with the chunk length before anything is allocated: a length of 16 allows
// only a count of 3. The old list is replaced only once all indices are read, so on failure p
// keeps a valid list for txtProjFree.
static int readFaces(FILE *f, const chunkHeaderDef *h, txtProjDef *p)
{
  int32_t count = 0;
  if (h->length < 4 || !chunkReadInt(f, &count) || count < 0 || (int64_t)count * 4 != (int64_t)h->length - 4)
    return 0;
  int *faces = (int *)memAlloc((count > 0 ? count : 1) * (int64_t)sizeof(int));
  if (!faces)
    return 0;
  for (int i = 0; i < count; i++)
    if (!chunkReadInt(f, &faces[i])) {
      memFree(faces);
      return 0;
    }
  freeIf(p->faces);
  p->faces = faces;
  p->faceCount = count;
  return 1;
}

// Sub-chunks are recognised by tag, not by position, and an unknown tag is skipped, so its
// presence does not fail the load.
static int readSubChunk(FILE *f, chunkHeaderDef *h, txtProjDef *p)
{
  if (chunkIs(h, "string  "))
    return readString(f, h, &p->name);
  // Each reader takes exactly its length of floats.
  if (chunkIs(h, "matrix43"))
    return mat3dChunkRead(f, h, &p->matrix);
  if (chunkIs(h, "point3d "))
    return point3dChunkRead(f, h, &p->center);
  if (chunkIs(h, "vector3d"))
    return vec3dChunkRead(f, h, &p->size);
  for (int i = 0; i < 4; i++)
    if (chunkIs(h, textureTags[i]))
      return readString(f, h, &p->textureNames[i]);
  if (chunkIs(h, "txtpjfac"))
    return readFaces(f, h, p);
  if (chunkIs(h, "txtpjold"))
    return dwordChunkRead(f, h, &p->oldKind);
  if (chunkIs(h, "txtpjlum"))
    return dwordChunkRead(f, h, &p->luminosity);
  return chunkSkip(f, h);
}

// The first 8 bytes are the fixed kind and loops; the sub-chunk reader gets only the rest of the
// length. The zeroed record lets txtProjFree clean up after a failure at any point.
txtProjDef *txtProjChunkRead(FILE *f, chunkHeaderDef *h)
{
  if (!f || !h || h->length < 8 || h->length > chunkFileRemaining(f))
    return NULL;
  txtProjDef *p = (txtProjDef *)memCalloc(1, sizeof(txtProjDef));
  if (!p)
    return NULL;
  mat3dIdentity(&p->matrix);
  p->size.x = p->size.y = p->size.z = 1.0f;
  int32_t kind = 0;
  int ok = chunkReadInt(f, &kind) && chunkReadFloat(f, &p->loops);
  p->kind = kind;
  chunkReaderDef kids = chunkReaderOf(f, h->length - 8);
  chunkHeaderDef sub;
  while (ok && chunkNext(&kids, &sub))
    ok = readSubChunk(f, &sub, p);
  // The loop also ends when the reader itself fails, so its flag has to be checked apart from ok.
  ok = ok && !kids.failed;
  if (!ok) {
    txtProjFree(p);
    return NULL;
  }
  return p;
}

// A map without a held name is left alone, so calling this again does not disturb maps already
// linked.
void txtProjRelink(txtProjDef *p, listDef *textures, obj3dDef *mesh)
{
  if (!p)
    return;
  for (int i = 0; i < 4; i++) {
    if (!p->textureNames[i])
      continue;
    // The first texture in list order with the exact, case-sensitive name wins. Without a match
    // the map becomes NULL and the name is dropped too, so a later save no longer writes it.
    textureDef *found = NULL;
    for (listDef *n = textures; n && !found; n = n->next) {
      textureDef *t = (textureDef *)n->item;
      if (t && t->name && strcmp(t->name, p->textureNames[i]) == 0)
        found = t;
    }
    *txtProjMap(p, i) = found;
    memFree(p->textureNames[i]);
    p->textureNames[i] = NULL;
  }
  // The UV build and the baking index the mesh's faces with these.
  if (p->faces) {
    // Compacts in place, keeping the order: with 6 faces in the mesh, {2, 9, -1, 4} becomes {2,
    // 4}. Without a mesh every index goes, yet the array stays, so the projector covers no face
    // instead of turning into one without a list. This must precede the UV rebuild below, which
    // uses the indices.
    int kept = 0;
    for (int i = 0; i < p->faceCount; i++)
      if (mesh && p->faces[i] >= 0 && p->faces[i] < mesh->nbFaces)
        p->faces[kept++] = p->faces[i];
    p->faceCount = kept;
  }
  if (mesh && p->kind == TXTPROJ_UV && p->uvCount == 0 && p->seamCount == 0)
    txtProjUvRecompute(p, mesh);
}

// Compares pointers only, so a projector whose names are still waiting for txtProjRelink does not
// count as using the texture.
int txtProjUsesTexture(const txtProjDef *p, const textureDef *tex)
{
  if (!p || !tex)
    return 0;
  for (int i = 0; i < 4; i++)
    if (textureAt(p, i) == tex)
      return 1;
  return 0;
}

int txtProjKind(const txtProjDef *p) { return p ? p->kind : -1; }

// Either output may be NULL when the caller does not want it; a NULL projector reports 0 for both.
void txtProjUvCounts(const txtProjDef *p, int *points, int *seams)
{
  if (points)
    *points = p ? p->uvCount : 0;
  if (seams)
    *seams = p ? p->seamCount : 0;
}

// Only stores function pointers, so the scene code can reach projectors through sceneHooks;
// running it again stores the same values.
void txtProjInstall()
{
  sceneHooks.txtProjDup = txtProjDup;
  sceneHooks.txtProjFree = txtProjFree;
  sceneHooks.txtProjChunkSize = txtProjChunkSize;
  sceneHooks.txtProjChunkWrite = txtProjChunkWrite;
  sceneHooks.txtProjChunkRead = txtProjChunkRead;
  sceneHooks.txtProjRelink = txtProjRelink;
}
