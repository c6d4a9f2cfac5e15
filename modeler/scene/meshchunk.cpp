// The "object3d" mesh chunk tree.  Fixed-layout payloads are read into memory
// in one piece and parsed through a bounded cursor; faces are written through
// one buffer each, so a mesh of a million faces costs a million writes, not
// twenty.
#include "meshchunk.h"

#include <stdint.h>
#include <string.h>

#include <vector>

#include "material.h"
#include "midmap.h"
#include "scnbytes.h"
#include "tables.h"
#include "zvmem.h"

namespace {

// Upper limit on the bounding spheres of a mesh: boundChunkRead fails a chunk that claims more,
// before it fills boundCentres and boundRadii.
const int kMaxSpheres = 3;

void freeIf(void *p)
{
  if (p)
    memFree(p);
}

// The payload of h read whole; 0 when the file ends first.
int readPayload(FILE *f, const chunkHeaderDef *h, std::vector<uint8_t> *buf)
{
  // The same buffer may be handed in again, as faceListChunkRead does for its faces; resize then
  // sets the new payload size and reuses the storage where it is large enough.
  buf->resize((size_t)h->length);
  return h->length == 0 || fread(buf->data(), 1, (size_t)h->length, f) == (size_t)h->length;
}

// A payload of 4 + recordSize * count bytes starting with count: the count, or
// -1 when the size does not match it.
int64_t countedPayload(scnReaderDef *r, int64_t recordSize)
{
  // The size must match exactly, not just suffice: three 16-byte records need 4 + 48 bytes. After
  // this check the callers read their records without testing the cursor again, and the count
  // cannot ask for more records than the payload holds. The 64-bit product keeps a huge count from
  // wrapping round to a matching size.
  int64_t count = scnGetBe32(r);
  if (!r->ok || count < 0 || count * recordSize != scnLeft(r))
    return -1;
  return count;
}

// A sub-chunk header inside a memory payload; 0 when it does not fit.
int takeSubHeader(scnReaderDef *r, chunkHeaderDef *sh)
{
  const uint8_t *t = scnTake(r, 8);
  // Taken as unsigned, so a length with the top bit set becomes a large number that fails the
  // comparison with the bytes left, instead of a negative one that would pass it.
  int64_t len = (uint32_t)scnGetBe32(r);
  if (!t || !r->ok || len > scnLeft(r))
    return 0;
  memcpy(sh->tag, t, 8);
  sh->tag[8] = 0;
  sh->length = (int)len;
  return 1;
}

int writeBuffer(FILE *f, scnWriterDef *w)
{
  return scnFlush(w, f);
}

// ---- Face payload pieces ------------------------------------------------------------

const face3dDef *faceAt(const obj3dDef *mesh, int index)
{
  return &mesh->faces[index];
}

// Decides for putFace and face3dChunkSize alike whether texture positions and the gloss, bump and
// alpha indices belong to the face chunk.
int faceTextured(const face3dDef *fc)
{
  return face3dTextureIndex(fc) >= 0;
}

void putPlane(scnWriterDef *w, const face3dDef *fc)
{
  scnPutChunkHeader(w, "plane3d ", 16);
  scnPutBeFloat(w, fc->norm.x);
  scnPutBeFloat(w, fc->norm.y);
  scnPutBeFloat(w, fc->norm.z);
  scnPutBeFloat(w, fc->D);
}

// Stores the three levels and the colour. colorIndex is left out, since parseShade derives it
// again from the colour.
void putShade(scnWriterDef *w, const face3dDef *fc)
{
  scnPutChunkHeader(w, "material", 24);
  scnPutBe32(w, face3dAmbient(fc));
  scnPutBe32(w, face3dDiffuse(fc));
  scnPutBe32(w, face3dSpecular(fc));
  scnPutBe32(w, fc->red);
  scnPutBe32(w, fc->green);
  scnPutBe32(w, fc->blue);
}

void putNormIdx(scnWriterDef *w, const face3dDef *fc)
{
  scnPutChunkHeader(w, "normIdx ", 4 * fc->nbPoints);
  for (int i = 0; i < fc->nbPoints; i++)
    scnPutBe32(w, fc->normalIndexes[i]);
}

// A face without a position array still writes nbPoints pairs, filled with 0, so the payload keeps
// the size announced in its header.
void putUv(scnWriterDef *w, const face3dDef *fc)
{
  scnPutChunkHeader(w, "textuPos", 4 + 8 * fc->nbPoints);
  scnPutBe32(w, face3dTextureIndex(fc));
  for (int i = 0; i < fc->nbPoints; i++) {
    scnPutBe32(w, face3dTexturePos(fc) ? face3dTexturePos(fc)[i][0] : 0);
    scnPutBe32(w, face3dTexturePos(fc) ? face3dTexturePos(fc)[i][1] : 0);
  }
}

void putIndexChunk(scnWriterDef *w, const char *tag, int value)
{
  scnPutChunkHeader(w, tag, 4);
  scnPutBe32(w, value);
}

// Faces are tied to their materials by id, because a pointer means nothing in a file;
// linkMaterials turns the id back into a pointer.
int32_t faceMaterialId(const face3dDef *fc)
{
  return face3dMaterialOrDefault(fc)->id;
}

// The header carries the size face3dChunkSize works out beforehand, so a part added or left out
// here needs the same condition there. The vertex count and indices must precede the sub-chunks,
// whose own order does not matter to parseFace.
void putFace(scnWriterDef *w, const obj3dDef *mesh, int index)
{
  const face3dDef *fc = faceAt(mesh, index);
  scnPutChunkHeader(w, "face3d  ", face3dChunkSize(mesh, index));
  scnPutBe32(w, draw3dFuncToIndex(fc->drawFunc));
  scnPutBe32(w, fc->nbPoints);
  for (int i = 0; i < fc->nbPoints; i++)
    scnPutBe32(w, fc->vertexIndexes[i]);
  putPlane(w, fc);
  putShade(w, fc);
  if (fc->normalIndexes)
    putNormIdx(w, fc);
  if (faceTextured(fc)) {
    putUv(w, fc);
    if (face3dGlossIndex(fc) >= 0)
      putIndexChunk(w, "glossIdx", face3dGlossIndex(fc));
    if (face3dBumpIndex(fc) >= 0)
      putIndexChunk(w, "bumpIdx ", face3dBumpIndex(fc));
    if (face3dAlphaIndex(fc) >= 0)
      putIndexChunk(w, "alphaIdx", face3dAlphaIndex(fc));
  }
  putIndexChunk(w, "fcmatid ", faceMaterialId(fc));
}

// Parsers of the face sub-chunk payloads (the cursor holds exactly the
// payload); 0 for a payload of the wrong size.
int parsePlane(scnReaderDef *r, face3dDef *fc)
{
  if (scnLeft(r) != 16)
    return 0;
  fc->norm.x = scnGetBeFloat(r);
  fc->norm.y = scnGetBeFloat(r);
  fc->norm.z = scnGetBeFloat(r);
  fc->D = scnGetBeFloat(r);
  return 1;
}

int parseShade(scnReaderDef *r, face3dDef *fc)
{
  if (scnLeft(r) != 24)
    return 0;
  int ambient = scnGetBe32(r), diffuse = scnGetBe32(r), specular = scnGetBe32(r);
  face3dSetLevels(fc, ambient, diffuse, specular);
  // Keeps the low byte of each colour value; the shifts that build the colour for
  // colorIndexNearest rely on the range 0 to 255.
  fc->red = scnGetBe32(r) & 255;
  fc->green = scnGetBe32(r) & 255;
  fc->blue = scnGetBe32(r) & 255;
  fc->colorIndex = colorIndexNearest((uint32_t)(fc->red << 16 | fc->green << 8 | fc->blue));
  return 1;
}

int parseNormIdx(scnReaderDef *r, face3dDef *fc)
{
  // nbPoints comes from the start of the face payload, so the face must already have its vertex
  // indices. The new array is filled before it replaces the old one, so a repeated sub-chunk
  // simply leaves the last values. Whether the indices name existing normals is checked later by
  // facesInRange.
  if (scnLeft(r) != 4 * (int64_t)fc->nbPoints)
    return 0;
  int *idx = fc->nbPoints ? (int *)memAlloc((int64_t)fc->nbPoints * sizeof(int)) : NULL;
  if (fc->nbPoints && !idx)
    return 0;
  for (int i = 0; i < fc->nbPoints; i++)
    idx[i] = scnGetBe32(r);
  freeIf(fc->normalIndexes);
  fc->normalIndexes = idx;
  return 1;
}

int parseUv(scnReaderDef *r, face3dDef *fc)
{
  if (scnLeft(r) != 4 + 8 * (int64_t)fc->nbPoints)
    return 0;
  int t = scnGetBe32(r);
  if (t < 0)
    return 0;  // positions are owned only by a textured face
  // The texture has to be set before the positions can be fetched and filled. Whether t names a
  // slot of the mesh is left to facesInRange, as the slots may come later in the file.
  if (!face3dSetTexture(fc, t))
    return 0;
  int(*pos)[2] = face3dTexturePos(fc);
  for (int i = 0; i < fc->nbPoints; i++) {
    pos[i][0] = scnGetBe32(r);
    pos[i][1] = scnGetBe32(r);
  }
  return 1;
}

int parseIndex(scnReaderDef *r, int *out)
{
  if (scnLeft(r) != 4)
    return 0;
  // A negative value of any size becomes -1, the one value besides a slot number that mapOk
  // accepts.
  int v = scnGetBe32(r);
  *out = v < 0 ? -1 : v;
  return 1;
}

int parseMatId(scnReaderDef *r, face3dDef *fc)
{
  if (scnLeft(r) != 4)
    return 0;
  // mark holds the id until linkMaterials has looked it up; the cleared material is what tells
  // linkMaterials that the face is still open.
  fc->mark = scnGetBe32(r);
  face3dSetMaterial(fc, NULL);  // resolved against the material list later
  return 1;
}

typedef int (*faceParseFn)(scnReaderDef *r, face3dDef *fc);

// Map which of the face from a 4-byte index; 0 when memory runs out.
int parseMap(scnReaderDef *r, face3dDef *fc, int which)
{
  int v;
  // The order matters: parseIndex leaves v unset when the payload has the wrong size, and
  // face3dSetMap is then not reached.
  return parseIndex(r, &v) && face3dSetMap(fc, which, v);
}

int parseGloss(scnReaderDef *r, face3dDef *fc)
{
  return parseMap(r, fc, FACE3D_GLOSS);
}

int parseBump(scnReaderDef *r, face3dDef *fc)
{
  return parseMap(r, fc, FACE3D_BUMP);
}

int parseAlpha(scnReaderDef *r, face3dDef *fc)
{
  return parseMap(r, fc, FACE3D_ALPHA);
}

// One row of the table that sends a face sub-chunk to its parser. Tags are eight characters long,
// padded with blanks.
struct faceSubDef {
  const char *tag;
  faceParseFn parse;
};

// parseFace skips a tag that is not in this table. A new sub-chunk needs a row here, a writer in
// putFace and its bytes in face3dChunkSize.
const faceSubDef faceSubs[] = {
    {"plane3d ", parsePlane}, {"normIdx ", parseNormIdx}, {"textuPos", parseUv},  {"material", parseShade},
    {"fcmatid ", parseMatId}, {"glossIdx", parseGloss},   {"bumpIdx ", parseBump}, {"alphaIdx", parseAlpha},
};

// One face payload from memory into a face holding the defaults.
int parseFace(scnReaderDef *r, face3dDef *fc)
{
  int row = scnGetBe32(r);
  // Held in 64 bits so that 4 * n cannot overflow; comparing it with the bytes left refuses a
  // count the payload cannot hold before memory is asked for.
  int64_t n = scnGetBe32(r);
  if (!r->ok || n < 0 || 4 * n > scnLeft(r))
    return 0;
  fc->drawFunc = draw3dFuncFromIndex(row);
  if (n > 0) {
    fc->vertexIndexes = (int *)memAlloc(n * (int64_t)sizeof(int));
    if (!fc->vertexIndexes)
      return 0;
  }
  // Must be set before the sub-chunks are parsed, since parseNormIdx and parseUv check their
  // payload sizes against it.
  fc->nbPoints = (int)n;
  for (int i = 0; i < n; i++)
    fc->vertexIndexes[i] = scnGetBe32(r);
  while (scnLeft(r) > 0) {
    chunkHeaderDef sh;
    if (!takeSubHeader(r, &sh))
      return 0;
    scnReaderDef sub;
    // The inner cursor sees just this sub-chunk while the outer one moves past it, so an unknown
    // tag needs no skipping and a parser cannot read into the next sub-chunk.
    scnReaderInit(&sub, scnTake(r, sh.length), sh.length);
    for (const faceSubDef &s : faceSubs)
      if (chunkIs(&sh, s.tag)) {
        if (!s.parse(&sub, fc))
          return 0;
        break;
      }
  }
  return r->ok;
}

// A face payload read from the file and parsed by fn.
int readFacePart(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index, faceParseFn fn)
{
  // The parser works directly on the mesh's face, so when parseFace fails half-way the face keeps
  // the parts read so far.
  if (!mesh || index < 0 || index >= mesh->nbFaces)
    return 0;
  std::vector<uint8_t> buf;
  if (!readPayload(f, h, &buf))
    return 0;
  scnReaderDef r;
  scnReaderInit(&r, buf.data(), (int64_t)buf.size());
  return fn(&r, &mesh->faces[index]);
}

// ---- Whole-mesh checks ----------------------------------------------------------------

int inRange(int v, int count)
{
  return v >= 0 && v < count;
}

int mapOk(int v, int count)
{
  // -1 stands for a map the face does not have.
  return v == -1 || inRange(v, count);
}

// Every index of the faces names an element the mesh holds.
int facesInRange(const obj3dDef *mesh)
{
  // Runs after all chunks are read, because the file may hold the faces before the vertices,
  // normals or texture slots they refer to.
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *fc = &mesh->faces[i];
    for (int k = 0; k < fc->nbPoints; k++) {
      if (!inRange(fc->vertexIndexes[k], mesh->nbVertices))
        return 0;
      if (fc->normalIndexes && !inRange(fc->normalIndexes[k], mesh->nbNormals))
        return 0;
    }
    if (!mapOk(face3dTextureIndex(fc), mesh->nbTextures) || !mapOk(face3dGlossIndex(fc), mesh->nbTextures) ||
        !mapOk(face3dBumpIndex(fc), mesh->nbTextures) || !mapOk(face3dAlphaIndex(fc), mesh->nbTextures))
      return 0;
  }
  return 1;
}

// 0 when an edge's vertex or face number is out of range.
int linkEdges(obj3dDef *mesh)
{
  for (int i = 0; i < mesh->nbEdges; i++) {
    segmentDef *e = &mesh->edges[i];
    // Both faces have to exist: an edge that names -1 for one of them is refused as well.
    if (!inRange(e->vertex0, mesh->nbVertices) || !inRange(e->vertex1, mesh->nbVertices) ||
        !inRange(e->face0, mesh->nbFaces) || !inRange(e->face1, mesh->nbFaces))
      return 0;
  }
  return 1;
}

// 0 when a material found no slot (see rawMaterialSlot).
int linkMaterials(obj3dDef *mesh, listDef *materials)
{
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *fc = &mesh->faces[i];
    // parseMatId has cleared the material of the faces that carry an id; a face that has a
    // material at this point is left alone.
    if (face3dMaterial(fc))
      continue;
    // Set first, so a face whose id matches no record ends with the default material and the read
    // still succeeds. When records share an id, the first in the list wins.
    face3dSetMaterial(fc, &defaultMat);
    for (listDef *l = materials; l; l = l->next)
      if (((rawMaterialDef *)l->item)->id == fc->mark) {
        if (!face3dSetMaterial(fc, (rawMaterialDef *)l->item))
          return 0;
        break;
      }
    fc->mark = 0;
  }
  return 1;
}

// New zeroed arrays of count elements; NULL for 0.  *ok cleared when memory runs out.
void *newArray(int64_t count, int64_t size, int *ok)
{
  // A count of 0 gives NULL and leaves *ok alone, so callers tell an empty array from a failed
  // allocation by *ok. As the flag is cleared but not set here, several calls can share it.
  if (count <= 0)
    return NULL;
  void *p = memCalloc(count, size);
  if (!p)
    *ok = 0;
  return p;
}

}  // namespace

// ---- Records ------------------------------------------------------------------------

void textureNamesFree(char **names)
{
  if (!names)
    return;
  // The array ends at its first NULL, so the names have to fill it from the front without a gap,
  // which is how walkSlots hands out the slots.
  for (int i = 0; names[i]; i++)
    memFree(names[i]);
  memFree(names);
}

// Frees the images but keeps the slot array and its count, with the slots set to NULL. It has to
// run before that array is dropped, since neither obj3dEmpty nor midmapNamesChunkRead frees the
// images.
void meshFreePyramids(obj3dDef *mesh)
{
  for (int i = 0; mesh && mesh->textures && i < mesh->nbTextures; i++) {
    midmapFree(mesh->textures[i]);
    mesh->textures[i] = NULL;
  }
}

void meshMaterialsFree(listDef **materials)
{
  for (listDef *l = *materials; l; l = l->next)
    rawMaterialFree((rawMaterialDef *)l->item);
  listFree(materials);
}

void obj3dEmpty(obj3dDef *mesh)
{
  // Faces hold arrays of their own, so they are released while the face array still exists. The
  // counts go to 0 along with the pointers, so loops over the emptied mesh do nothing.
  for (int i = 0; i < mesh->nbFaces && mesh->faces; i++)
    face3dRelease(&mesh->faces[i]);
  freeIf(mesh->vertices);
  freeIf(mesh->normals);
  freeIf(mesh->faces);
  freeIf(mesh->edges);
  freeIf(mesh->textures);
  mesh->nbVertices = mesh->nbNormals = mesh->nbFaces = mesh->nbEdges = mesh->nbTextures = 0;
  mesh->vertices = mesh->normals = NULL;
  mesh->faces = NULL;
  mesh->edges = NULL;
  mesh->textures = NULL;
  mesh->nbBoundSpheres = 0;
  memset(mesh->boundCentres, 0, sizeof mesh->boundCentres);
  memset(mesh->boundRadii, 0, sizeof mesh->boundRadii);
}

listDef *meshMaterialList(const obj3dDef *mesh)
{
  listDef *list = NULL;
  // Compares ids, not pointers, because the id is all a face chunk stores: of two records sharing
  // an id, just the one met first is listed. The caller frees the list but not the materials in
  // it.
  std::vector<int32_t> seen;
  for (int i = 0; i < mesh->nbFaces; i++) {
    rawMaterialDef *m = face3dMaterialOrDefault(&mesh->faces[i]);
    int known = 0;
    for (int32_t id : seen)
      if (id == m->id) {
        known = 1;
        break;
      }
    if (!known) {
      seen.push_back(m->id);
      listAdd(&list, m);
    }
  }
  return list;
}

// ---- Vertices, normals, edges, spheres --------------------------------------------------

int vertListChunkSize(const obj3dDef *mesh)
{
  // The size functions return the payload alone; whoever nests the chunk adds 12 for its header.
  // Eight vertices give 4 + 8 * 16 = 132.
  return 4 + 16 * mesh->nbVertices;
}

int vertListChunkWrite(FILE *f, const obj3dDef *mesh)
{
  scnWriterDef w;
  scnPutChunkHeader(&w, "vertLst2", vertListChunkSize(mesh));
  scnPutBe32(&w, mesh->nbVertices);
  for (int i = 0; i < mesh->nbVertices; i++) {
    const vertex3dDef *p = &mesh->vertices[i];
    scnPutBeFloat(&w, p->x);
    scnPutBeFloat(&w, p->y);
    scnPutBeFloat(&w, p->z);
    scnPutBytes(&w, p->extra.bytes, 4);
  }
  return writeBuffer(f, &w);
}

// Points of recordSize bytes (12: x, y, z; 16: and the extra word) into a new array.
static int readPoints(FILE *f, chunkHeaderDef *h, int recordSize, int *count, vertex3dDef **points)
{
  std::vector<uint8_t> buf;
  if (!readPayload(f, h, &buf))
    return 0;
  scnReaderDef r;
  scnReaderInit(&r, buf.data(), (int64_t)buf.size());
  int64_t n = countedPayload(&r, recordSize);
  if (n < 0)
    return 0;
  int ok = 1;
  // The new array is filled completely before the old one is freed, so a failure leaves the mesh
  // with the points it had.
  vertex3dDef *p = (vertex3dDef *)newArray(n, sizeof(vertex3dDef), &ok);
  if (!ok)
    return 0;
  for (int64_t i = 0; i < n; i++) {
    p[i].x = scnGetBeFloat(&r);
    p[i].y = scnGetBeFloat(&r);
    p[i].z = scnGetBeFloat(&r);
    // The 12-byte form has no extra word, which then stays zero from the allocation. scnTake
    // cannot run short here, as countedPayload has matched the size to the count.
    if (recordSize == 16)
      memcpy(p[i].extra.bytes, scnTake(&r, 4), 4);
  }
  freeIf(*points);
  *points = p;
  *count = (int)n;
  return 1;
}

int vertListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  return readPoints(f, h, 16, &mesh->nbVertices, &mesh->vertices);
}

// Reads the form without the extra word, which obj3dChunkRead recognises by the tag "vertLst ";
// vertListChunkWrite does not produce it.
int vertListLegacyRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  return readPoints(f, h, 12, &mesh->nbVertices, &mesh->vertices);
}

int normListChunkSize(const obj3dDef *mesh)
{
  return 4 + 12 * mesh->nbNormals;
}

int normListChunkWrite(FILE *f, const obj3dDef *mesh)
{
  scnWriterDef w;
  scnPutChunkHeader(&w, "normLst ", normListChunkSize(mesh));
  scnPutBe32(&w, mesh->nbNormals);
  for (int i = 0; i < mesh->nbNormals; i++) {
    scnPutBeFloat(&w, mesh->normals[i].x);
    scnPutBeFloat(&w, mesh->normals[i].y);
    scnPutBeFloat(&w, mesh->normals[i].z);
  }
  return writeBuffer(f, &w);
}

int normListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  // Normals use the same record type as vertices; their extra word is not in the file and stays
  // zero.
  return readPoints(f, h, 12, &mesh->nbNormals, &mesh->normals);
}

int edgeListChunkSize(const obj3dDef *mesh)
{
  // 20 bytes per edge: two vertex and face pairs, which are four integers, and the 4 attribute
  // bytes.
  return 4 + 20 * mesh->nbEdges;
}

int edgeListChunkWrite(FILE *f, const obj3dDef *mesh)
{
  scnWriterDef w;
  scnPutChunkHeader(&w, "edgeLst2", edgeListChunkSize(mesh));
  scnPutBe32(&w, mesh->nbEdges);
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = &mesh->edges[i];
    scnPutBe32(&w, e->vertex0);
    scnPutBe32(&w, e->face0);
    scnPutBe32(&w, e->vertex1);
    scnPutBe32(&w, e->face1);
    scnPutBytes(&w, e->attr, 4);
  }
  return writeBuffer(f, &w);
}

static int readEdges(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int recordSize)
{
  std::vector<uint8_t> buf;
  if (!readPayload(f, h, &buf))
    return 0;
  scnReaderDef r;
  scnReaderInit(&r, buf.data(), (int64_t)buf.size());
  int64_t n = countedPayload(&r, recordSize);
  if (n < 0)
    return 0;
  int ok = 1;
  segmentDef *e = (segmentDef *)newArray(n, sizeof(segmentDef), &ok);
  if (!ok)
    return 0;
  for (int64_t i = 0; i < n; i++) {
    e[i].vertex0 = scnGetBe32(&r);
    e[i].face0 = scnGetBe32(&r);  // checked by linkEdges
    e[i].vertex1 = scnGetBe32(&r);
    e[i].face1 = scnGetBe32(&r);
    // The 16-byte form ends before the attributes, which then stay zero.
    if (recordSize == 20)
      memcpy(e[i].attr, scnTake(&r, 4), 4);
  }
  freeIf(mesh->edges);
  mesh->edges = e;
  mesh->nbEdges = (int)n;
  return 1;
}

int edgeListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  return readEdges(f, h, mesh, 20);
}

int edgeListLegacyRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  return readEdges(f, h, mesh, 16);
}

int boundChunkSize(const obj3dDef *mesh)
{
  return 4 + 16 * mesh->nbBoundSpheres;
}

int boundChunkWrite(FILE *f, const obj3dDef *mesh)
{
  scnWriterDef w;
  int n = mesh->nbBoundSpheres < 0 ? 0 : mesh->nbBoundSpheres > kMaxSpheres ? kMaxSpheres : mesh->nbBoundSpheres;
  scnPutChunkHeader(&w, "bound3d ", 4 + 16 * n);
  scnPutBe32(&w, n);
  for (int i = 0; i < n; i++) {
    scnPutBeFloat(&w, mesh->boundCentres[i].x);
    scnPutBeFloat(&w, mesh->boundCentres[i].y);
    scnPutBeFloat(&w, mesh->boundCentres[i].z);
    scnPutBeFloat(&w, mesh->boundRadii[i]);
  }
  return writeBuffer(f, &w);
}

int boundChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  std::vector<uint8_t> buf;
  if (!readPayload(f, h, &buf))
    return 0;
  scnReaderDef r;
  scnReaderInit(&r, buf.data(), (int64_t)buf.size());
  int64_t n = countedPayload(&r, 16);
  if (n < 0 || n > kMaxSpheres)
    return 0;
  mesh->nbBoundSpheres = (int)n;
  for (int i = 0; i < n; i++) {
    mesh->boundCentres[i].x = scnGetBeFloat(&r);
    mesh->boundCentres[i].y = scnGetBeFloat(&r);
    mesh->boundCentres[i].z = scnGetBeFloat(&r);
    mesh->boundRadii[i] = scnGetBeFloat(&r);
  }
  return 1;
}

// ---- Faces --------------------------------------------------------------------------

int face3dChunkSize(const obj3dDef *mesh, int index)
{
  const face3dDef *fc = faceAt(mesh, index);
  int n = fc->nbPoints;
  // 8 bytes for the draw index and the count, 4 per vertex index, then three sub-chunks with their
  // 12-byte headers: plane 28, shade 36, material id 16. A plain triangle takes 100 bytes; normal
  // indices add 24, a texture with its positions 40, and a gloss, bump or alpha index 16 apiece.
  int size = 8 + 4 * n + 28 + 36 + 16;
  if (fc->normalIndexes)
    size += 12 + 4 * n;
  if (faceTextured(fc)) {
    size += 12 + 4 + 8 * n;
    size += (face3dGlossIndex(fc) >= 0 ? 16 : 0) + (face3dBumpIndex(fc) >= 0 ? 16 : 0) + (face3dAlphaIndex(fc) >= 0 ? 16 : 0);
  }
  return size;
}

int face3dChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  scnWriterDef w;
  putFace(&w, mesh, index);
  return writeBuffer(f, &w);
}

// Expects a face that still holds its defaults, because parseFace stores a new vertex index array
// without releasing an earlier one.
int face3dChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseFace);
}

int facePlaneChunkSize(const obj3dDef *, int)
{
  return 16;
}

int facePlaneChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  scnWriterDef w;
  putPlane(&w, faceAt(mesh, index));
  return writeBuffer(f, &w);
}

int facePlaneChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parsePlane);
}

int faceShadeChunkSize(const obj3dDef *, int)
{
  return 24;
}

int faceShadeChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  scnWriterDef w;
  putShade(&w, faceAt(mesh, index));
  return writeBuffer(f, &w);
}

int faceShadeChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseShade);
}

int faceNormIdxChunkSize(const obj3dDef *mesh, int index)
{
  return 4 * faceAt(mesh, index)->nbPoints;
}

int faceNormIdxChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  // Nothing is written for a face without normal indices, so a result of 0 can mean an absent part
  // as well as a failed write.
  if (!faceAt(mesh, index)->normalIndexes)
    return 0;
  scnWriterDef w;
  putNormIdx(&w, faceAt(mesh, index));
  return writeBuffer(f, &w);
}

int faceNormIdxChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseNormIdx);
}

int faceUvChunkSize(const obj3dDef *mesh, int index)
{
  return 4 + 8 * faceAt(mesh, index)->nbPoints;
}

// Meant for a textured face: parseUv refuses a chunk with a negative texture index.
int faceUvChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  scnWriterDef w;
  putUv(&w, faceAt(mesh, index));
  return writeBuffer(f, &w);
}

int faceUvChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseUv);
}

static int writeIndexChunk(FILE *f, const char *tag, int value)
{
  scnWriterDef w;
  putIndexChunk(&w, tag, value);
  return writeBuffer(f, &w);
}

int faceGlossChunkSize(const obj3dDef *, int)
{
  return 4;
}

// A face without gloss map still gets a chunk here, holding the negative index that parseIndex
// reads back as -1, whereas putFace leaves the chunk out. The bump and alpha writers work the same
// way.
int faceGlossChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  return writeIndexChunk(f, "glossIdx", face3dGlossIndex(faceAt(mesh, index)));
}

int faceGlossChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseGloss);
}

int faceBumpChunkSize(const obj3dDef *, int)
{
  return 4;
}

int faceBumpChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  return writeIndexChunk(f, "bumpIdx ", face3dBumpIndex(faceAt(mesh, index)));
}

int faceBumpChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseBump);
}

int faceAlphaChunkSize(const obj3dDef *, int)
{
  return 4;
}

int faceAlphaChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  return writeIndexChunk(f, "alphaIdx", face3dAlphaIndex(faceAt(mesh, index)));
}

int faceAlphaChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseAlpha);
}

int faceMatIdChunkSize(const obj3dDef *, int)
{
  return 4;
}

int faceMatIdChunkWrite(FILE *f, const obj3dDef *mesh, int index)
{
  return writeIndexChunk(f, "fcmatid ", faceMaterialId(faceAt(mesh, index)));
}

// Leaves the face without a material and with the id in mark; linkMaterials, which runs at the end
// of obj3dChunkRead, is what resolves it.
int faceMatIdChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index)
{
  return readFacePart(f, h, mesh, index, parseMatId);
}

int faceListChunkSize(const obj3dDef *mesh)
{
  // Summed in 64 bits because the chunk length is a signed 32-bit number; -1 tells the callers
  // that the list does not fit. Two plain triangles give 4 + 2 * (12 + 100) = 228.
  int64_t size = 4;
  for (int i = 0; i < mesh->nbFaces; i++)
    size += 12 + face3dChunkSize(mesh, i);
  return size > INT32_MAX ? -1 : (int)size;
}

int faceListChunkWrite(FILE *f, const obj3dDef *mesh)
{
  int size = faceListChunkSize(mesh);
  if (size < 0)
    return 0;
  scnWriterDef w;
  scnPutChunkHeader(&w, "faceLst ", size);
  scnPutBe32(&w, mesh->nbFaces);
  int ok = 1;
  for (int i = 0; i < mesh->nbFaces; i++) {
    putFace(&w, mesh, i);
    // Writes out whenever more than 64 KB have gathered, so a large mesh is not held in memory a
    // second time. A failed write is remembered in ok while the loop goes on, and the final call
    // sends the rest.
    if (w.bytes.size() > 65536)
      ok &= writeBuffer(f, &w);
  }
  return writeBuffer(f, &w) && ok;
}

int faceListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  int32_t count;
  // The count is read straight from the file and the faces follow one chunk at a time, so the raw
  // bytes of the list are not all in memory together.
  if (h->length < 4 || !chunkReadInt(f, &count))
    return 0;
  int64_t left = (int64_t)h->length - 4;
  // Every face is a chunk of at least a header: a count the payload cannot
  // hold is a lie.
  if (count < 0 || (int64_t)count * 12 > left)
    return 0;
  // The faces are built in an array of their own; the mesh keeps its old ones until the whole list
  // has been read.
  face3dDef *faces = count ? face3dArrayNew(count) : NULL;
  if (count && !faces)
    return 0;
  int ok = 1;
  std::vector<uint8_t> buf;
  chunkReaderDef kids = chunkReaderOf(f, left);
  chunkHeaderDef sh;
  // i counts each child chunk, whatever its tag, so a face's number is its position among the
  // children. Children past count are skipped, and faces for which no child comes keep their
  // defaults.
  for (int i = 0; ok && chunkNext(&kids, &sh); i++) {
    if (i < count && chunkIs(&sh, "face3d  ")) {
      ok = readPayload(f, &sh, &buf);
      scnReaderDef r;
      scnReaderInit(&r, buf.data(), (int64_t)buf.size());
      ok = ok && parseFace(&r, &faces[i]);
    } else {
      ok = chunkSkip(f, &sh);  // that face keeps its defaults
    }
  }
  // The loop also ends when chunkNext fails; this flag tells that from the regular end of the
  // payload.
  ok = ok && !kids.failed;
  if (!ok) {
    for (int i = 0; i < count; i++)
      face3dRelease(&faces[i]);
    freeIf(faces);
    return 0;
  }
  for (int i = 0; i < mesh->nbFaces && mesh->faces; i++)
    face3dRelease(&mesh->faces[i]);
  freeIf(mesh->faces);
  mesh->faces = faces;
  mesh->nbFaces = count;
  return 1;
}

// ---- Texture slots ----------------------------------------------------------------------

int midmapNamesChunkSize(const obj3dDef *mesh, char **names)
{
  int64_t size = 4;
  for (int i = 0; i < mesh->nbTextures; i++) {
    int s = stringChunkSize(names[i]);
    if (s < 0)
      return -1;
    size += 12 + s;
  }
  return size > INT32_MAX ? -1 : (int)size;
}

int midmapNamesChunkWrite(FILE *f, const obj3dDef *mesh, char **names)
{
  int size = midmapNamesChunkSize(mesh, names);
  // The header goes out first with the full size, so a list that is too large or a name without a
  // valid size stops the write before its first byte.
  if (size < 0 || !chunkWriteHeader(f, "midmpStr", size) || !chunkWriteInt(f, mesh->nbTextures))
    return 0;
  for (int i = 0; i < mesh->nbTextures; i++)
    if (!stringChunkWrite(f, names[i]))
      return 0;
  return 1;
}

// Reads the count of a slot container and checks that its payload can hold
// that many chunks.  -1 when it cannot.
static int64_t slotCount(FILE *f, const chunkHeaderDef *h)
{
  int32_t count;
  // A slot chunk has at least its 12-byte header, so 5 slots need a length of 64 or more. This
  // bounds the arrays the callers allocate from the count.
  if (h->length < 4 || !chunkReadInt(f, &count) || count < 0 || (int64_t)count * 12 > (int64_t)h->length - 4)
    return -1;
  return count;
}

// Walks the sub-chunks of a slot container after its count: each chunk of
// the slot tag goes to readSlot(f, header, slot), slots filled in order and
// past the last slot the last one again; other chunks are skipped.
template <typename ReadSlot>
static int walkSlots(FILE *f, const chunkHeaderDef *h, int64_t count, const char *tag, ReadSlot readSlot)
{
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 4);
  chunkHeaderDef sh;
  int next = 0;
  while (chunkNext(&kids, &sh)) {
    // With a count of 0 there is no last slot to fall back on, so slot chunks are skipped like the
    // others.
    if (chunkIs(&sh, tag) && count > 0) {
      int at = next < count ? next++ : (int)count - 1;
      if (!readSlot(f, &sh, at))
        return 0;
    } else if (!chunkSkip(f, &sh)) {
      return 0;
    }
  }
  return !kids.failed;
}

int midmapNamesChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, char ***names)
{
  int64_t count = slotCount(f, h);
  if (count < 0)
    return 0;
  int ok = 1;
  // One entry more than there are slots, for the closing NULL that textureNamesFree looks for; the
  // list is therefore not NULL even for 0 slots. The image slots start empty, as this chunk
  // carries names alone.
  char **list = (char **)newArray(count + 1, sizeof(char *), &ok);
  midmapDef **slots = (midmapDef **)newArray(count, sizeof(midmapDef *), &ok);
  ok = ok && walkSlots(f, h, count, "string  ", [&](FILE *g, chunkHeaderDef *sh, int at) {
         char *s = NULL;
         if (!stringChunkRead(g, sh, &s))
           return 0;
         freeIf(list[at]);  // past the last slot a further name replaces the last one
         list[at] = s;
         return 1;
       });
  if (!ok) {
    textureNamesFree(list);
    freeIf(slots);
    return 0;
  }
  freeIf(mesh->textures);
  mesh->textures = slots;
  mesh->nbTextures = (int)count;
  textureNamesFree(*names);
  *names = list;
  return 1;
}

int midmapListChunkSize(const obj3dDef *mesh)
{
  int64_t size = 4;
  for (int i = 0; i < mesh->nbTextures; i++) {
    const midmapDef *m = mesh->textures ? mesh->textures[i] : NULL;
    // An empty slot still counts its 12 header bytes, matching the bare header that
    // midmapListChunkWrite puts out for it.
    int s = m ? midmapChunkSize(m) : 0;
    if (s < 0)
      return -1;
    size += 12 + s;
  }
  return size > INT32_MAX ? -1 : (int)size;
}

int midmapListChunkWrite(FILE *f, const obj3dDef *mesh)
{
  int size = midmapListChunkSize(mesh);
  if (size < 0 || !chunkWriteHeader(f, "midmpLst", size) || !chunkWriteInt(f, mesh->nbTextures))
    return 0;
  for (int i = 0; i < mesh->nbTextures; i++) {
    const midmapDef *m = mesh->textures ? mesh->textures[i] : NULL;
    // A slot without pyramid is kept as an empty image chunk, so the slot
    // numbering survives.
    if (!(m ? midmapChunkWrite(f, m) : chunkWriteHeader(f, "midmap  ", 0)))
      return 0;
  }
  return 1;
}

int midmapListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh)
{
  int64_t count = slotCount(f, h);
  if (count < 0)
    return 0;
  int ok = 1;
  midmapDef **slots = (midmapDef **)newArray(count, sizeof(midmapDef *), &ok);
  ok = ok && walkSlots(f, h, count, "midmap  ", [&](FILE *g, chunkHeaderDef *sh, int at) {
         // The end of the payload is noted before reading. When midmapChunkRead yields no image, a
         // file position exactly there means the payload was read through and merely held none;
         // any other position is an error.
         int64_t end = (int64_t)ftello(g) + sh->length;
         midmapDef *m = NULL;
         if (!midmapChunkRead(g, sh, &m))
           return (int)((int64_t)ftello(g) == end);  // a payload without image leaves the slot empty
         midmapFree(slots[at]);  // past the last slot an image replaces the last
         slots[at] = m;
         return 1;
       });
  if (!ok) {
    for (int i = 0; i < count; i++)
      midmapFree(slots[i]);
    freeIf(slots);
    return 0;
  }
  // The old images go before the array that leads to them, and both are kept until the new slots
  // are complete.
  meshFreePyramids(mesh);
  freeIf(mesh->textures);
  mesh->textures = slots;
  mesh->nbTextures = (int)count;
  return 1;
}

// ---- Materials --------------------------------------------------------------------------

int matListChunkSize(listDef *materials)
{
  // This chunk has no leading count: matListChunkRead takes materials until the payload ends, so
  // an empty list has 0 bytes.
  int64_t size = 0;
  for (listDef *l = materials; l; l = l->next)
    size += 12 + rawMaterialChunkSize((rawMaterialDef *)l->item);
  return size > INT32_MAX ? -1 : (int)size;
}

int matListChunkWrite(FILE *f, listDef *materials)
{
  int size = matListChunkSize(materials);
  if (size < 0 || !chunkWriteHeader(f, "matlst3d", size))
    return 0;
  for (listDef *l = materials; l; l = l->next)
    if (!rawMaterialChunkWrite(f, (rawMaterialDef *)l->item))
      return 0;
  return 1;
}

int matListChunkRead(FILE *f, chunkHeaderDef *h, listDef **materials)
{
  // Adds to whatever the list already holds, so a second chunk extends it. On failure the
  // materials read so far stay in the list for the caller to free, as obj3dChunkRead does.
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sh;
  while (chunkNext(&kids, &sh)) {
    if (chunkIs(&sh, "rawmat3d")) {
      rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
      if (!m || !rawMaterialChunkRead(f, &sh, m) || listAdd(materials, m) < 0) {
        freeIf(m);
        return 0;
      }
    } else if (!chunkSkip(f, &sh)) {
      return 0;
    }
  }
  return !kids.failed;
}

// ---- The whole mesh ---------------------------------------------------------------------

int obj3dChunkSize(const obj3dDef *mesh, char **names)
{
  // Vertex, face and material chunks are counted whatever the mesh holds, the others just when
  // they are not empty. obj3dChunkWrite repeats these conditions in its own code; the two must
  // change together, or the length in the header no longer matches the content.
  int64_t size = 12 + (int64_t)vertListChunkSize(mesh);
  int faces = faceListChunkSize(mesh);
  if (faces < 0)
    return -1;
  size += 12 + (int64_t)faces;
  if (mesh->nbNormals > 0)
    size += 12 + (int64_t)normListChunkSize(mesh);
  if (mesh->nbEdges > 0)
    size += 12 + (int64_t)edgeListChunkSize(mesh);
  if (mesh->nbTextures > 0) {
    // names selects the form of the texture slots: file names in a "midmpStr" chunk, or the images
    // themselves in "midmpLst".
    int s = names ? midmapNamesChunkSize(mesh, names) : midmapListChunkSize(mesh);
    if (s < 0)
      return -1;
    size += 12 + (int64_t)s;
  }
  if (mesh->nbBoundSpheres > 0)
    size += 12 + (int64_t)boundChunkSize(mesh);
  listDef *mats = meshMaterialList(mesh);
  int m = matListChunkSize(mats);
  listFree(&mats);
  if (m < 0)
    return -1;
  size += 12 + (int64_t)m;
  return size > INT32_MAX ? -1 : (int)size;
}

int obj3dChunkWrite(FILE *f, const obj3dDef *mesh, char **names)
{
  int size = obj3dChunkSize(mesh, names);
  if (size < 0 || !chunkWriteHeader(f, "object3d", size))
    return 0;
  int ok = vertListChunkWrite(f, mesh) && faceListChunkWrite(f, mesh);
  if (ok && mesh->nbNormals > 0)
    ok = normListChunkWrite(f, mesh);
  if (ok && mesh->nbEdges > 0)
    ok = edgeListChunkWrite(f, mesh);
  if (ok && mesh->nbTextures > 0)
    ok = names ? midmapNamesChunkWrite(f, mesh, names) : midmapListChunkWrite(f, mesh);
  if (ok && mesh->nbBoundSpheres > 0)
    ok = boundChunkWrite(f, mesh);
  if (ok) {
    listDef *mats = meshMaterialList(mesh);
    ok = matListChunkWrite(f, mats);
    listFree(&mats);
  }
  return ok;
}

int obj3dChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, char ***namesOut, listDef **materialsOut)
{
  *namesOut = NULL;
  *materialsOut = NULL;
  // The fields are overwritten without being freed, so the mesh must own nothing on entry. The
  // chunk readers free what they replace and need these NULLs to start from.
  mesh->nbVertices = mesh->nbNormals = mesh->nbFaces = mesh->nbEdges = mesh->nbTextures = 0;
  mesh->vertices = mesh->normals = NULL;
  mesh->faces = NULL;
  mesh->edges = NULL;
  mesh->textures = NULL;
  mesh->nbBoundSpheres = 0;

  int ok = 1;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sh;
  // Chunks may come in any order. A repeated one replaces the earlier data, except "matlst3d",
  // whose materials add up, and a chunk with an unknown tag is skipped.
  while (ok && chunkNext(&kids, &sh)) {
    if (chunkIs(&sh, "vertLst2"))
      ok = vertListChunkRead(f, &sh, mesh);
    else if (chunkIs(&sh, "vertLst "))
      ok = vertListLegacyRead(f, &sh, mesh);
    else if (chunkIs(&sh, "normLst "))
      ok = normListChunkRead(f, &sh, mesh);
    else if (chunkIs(&sh, "edgeLst2"))
      ok = edgeListChunkRead(f, &sh, mesh);
    else if (chunkIs(&sh, "edgeLst "))
      ok = edgeListLegacyRead(f, &sh, mesh);
    else if (chunkIs(&sh, "faceLst "))
      ok = faceListChunkRead(f, &sh, mesh);
    else if (chunkIs(&sh, "bound3d "))
      ok = boundChunkRead(f, &sh, mesh);
    else if (chunkIs(&sh, "midmpLst")) {
      textureNamesFree(*namesOut);  // the later slot chunk holds
      *namesOut = NULL;
      ok = midmapListChunkRead(f, &sh, mesh);
    } else if (chunkIs(&sh, "midmpStr")) {
      // Images from an earlier "midmpLst" have to go first, while the slot array still leads to
      // them: the names reader frees that array alone.
      meshFreePyramids(mesh);
      ok = midmapNamesChunkRead(f, &sh, mesh, namesOut);
    } else if (chunkIs(&sh, "matlst3d"))
      ok = matListChunkRead(f, &sh, materialsOut);
    else
      ok = chunkSkip(f, &sh);
  }
  // References between chunks can be checked only now that the last one is read. linkMaterials
  // comes at the end, as it alone changes the faces and needs the complete material list.
  ok = ok && !kids.failed && facesInRange(mesh) && linkEdges(mesh) && linkMaterials(mesh, *materialsOut);
  if (!ok) {
    // The images go first: obj3dEmpty frees the slot array and sets its count to 0, after which
    // they could no longer be reached.
    meshFreePyramids(mesh);
    obj3dEmpty(mesh);
    textureNamesFree(*namesOut);
    meshMaterialsFree(materialsOut);
    *namesOut = NULL;
    return 0;
  }
  // From here on the names and materials belong to the caller. The faces may point to these
  // materials, so freeing them while the mesh is in use would leave dangling pointers.
  return 1;
}
