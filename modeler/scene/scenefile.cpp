// The scene file: save and load drivers and the chunks of the document, its
// objects and their history nodes.
#include "scenefile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "actlog.h"
#include "blob.h"
#include "blobfile.h"
#include "curve2d.h"
#include "curve3d.h"
#include "equa.h"
#include "heightfield.h"
#include "lattice.h"
#include "meshchunk.h"
#include "modobj.h"
#include "modops.h"
#include "morph.h"
#include "msgdlg.h"
#include "paths.h"
#include "poly2d.h"
#include "poly3d.h"
#include "rscale.h"
#include "scenehooks.h"
#include "sceneint.h"
#include "scenelight.h"
#include "scenemat.h"
#include "sequence.h"
#include "shape2d.h"
#include "skeleton.h"
#include "texture.h"

// Points at a literal or, after a load that succeeded, into loadWarning's buffer. A caller has to
// use or copy the text before the next sceneLoad, which clears that string.
static const char *loadMessage = "";
// What the load in progress dropped; the message of a load that succeeded.
static std::string loadWarning;

// Empty before the first load and after one that dropped nothing. After a failure it holds the
// reason, and after a success the warnings joined into one line.
const char *sceneLoadMessage()
{
  return loadMessage;
}

// An object's bones named vertices its mesh does not have.
static void droppedWarning(const modObjDef *obj, int dropped)
{
  // The name is cut at 512 bytes by the format, so the fixed words, the name and a count of up to
  // 11 characters come to at most 576 characters and the end of the sentence is not lost.
  char text[600];
  snprintf(text, sizeof text, "Object %.512s: %d bone weights outside its mesh were dropped.",
           obj->def.name ? obj->def.name : "", dropped);
  logPrintStr("load warning : %s", text);
  // One load can warn about several objects, so the sentences are gathered with a space between
  // them, not replaced.
  if (!loadWarning.empty())
    loadWarning += " ";
  loadWarning += text;
}

// A scene file whose chunks do not fit in it (cut short, or a length that
// runs past its container).
static void sizesError(const modDocDef *scene, FILE *f)
{
  // Called with the stream where the reading stopped. What is left is capped at 8, so the count
  // fits the int that the log takes however long the file is.
  int64_t inFile = chunkFileRemaining(f);
  logPrintInt("####ERROR : load read %d instaed of 8", (int)(inFile < 8 ? inFile : 8));
  // The dialog is for developer documents alone. The load message is set in both cases, so the
  // caller can still tell the user.
  if (scene->developer)
    warningDialog("LOAD ERROR", "Error in read chunks' sizes.", "Ok", NULL, NULL);
  loadMessage = "Error in read chunks' sizes.";
}

// ---- Texture names -----------------------------------------------------------

char **meshTextureNames(const modDocDef *scene, const obj3dDef *mesh)
{
  // The names are found by comparing pyramid pointers, not by any name kept in the mesh. The array
  // has one entry more than the mesh has textures, and the zeroed extra entry marks its end for
  // code that walks it without a count. NULL stands for a mesh without textures and also for
  // memory running out. The caller frees the array with textureNamesFree.
  if (!mesh || mesh->nbTextures <= 0 || !mesh->textures)
    return NULL;
  char **names = (char **)memCalloc(mesh->nbTextures + 1, sizeof(char *));
  if (!names)
    return NULL;
  for (int i = 0; i < mesh->nbTextures; i++) {
    // A slot gets a name even when its pyramid is NULL or belongs to no scene texture, so names[i]
    // keeps going with textures[i].
    const char *name = "";
    for (listDef *l = scene->textures; l && mesh->textures[i]; l = l->next) {
      const textureDef *t = (const textureDef *)l->item;
      if (t->mipmap == mesh->textures[i]) {
        name = t->name ? t->name : "";
        break;
      }
    }
    names[i] = memStrdup(name);
    // The zeroed allocation leaves NULL at the entry that failed, so the half-filled array already
    // has its end mark when it is freed.
    if (!names[i]) {
      textureNamesFree(names);
      return NULL;
    }
  }
  return names;
}

// The inverse of meshTextureNames. Each slot takes the pyramid of the first scene texture with its
// name, and a name that is not found leaves the slot NULL. The old pointers are overwritten
// without being freed, so the mesh must not be the sole holder of an image here. A NULL array
// changes nothing.
void meshRelinkTextures(const modDocDef *scene, obj3dDef *mesh, char **names)
{
  for (int i = 0; i < mesh->nbTextures && names && names[i]; i++) {
    mesh->textures[i] = NULL;
    for (listDef *l = scene->textures; l; l = l->next) {
      const textureDef *t = (const textureDef *)l->item;
      if (t->name && !strcmp(t->name, names[i])) {
        mesh->textures[i] = t->mipmap;
        break;
      }
    }
  }
}

// Turns the ids read from the file into pointers. It has to run when the materials are all in the
// list, because a material may name one that stands after it. A negative id means no link, and an
// id that no material has leaves the pointer as it was.
void sceneMaterialsLink(modDocDef *scene)
{
  for (listDef *l = scene->materials; l; l = l->next) {
    rawMaterialDef *m = (rawMaterialDef *)l->item;
    if (!m || !m->ext || m->ext->linkedId < 0)
      continue;
    for (listDef *k = scene->materials; k; k = k->next)
      if (k->item && ((rawMaterialDef *)k->item)->id == m->ext->linkedId) {
        m->ext->linkedMaterial = (rawMaterialDef *)k->item;
        break;
      }
  }
}

// ---- Small chunks ------------------------------------------------------------

enum { CSG_PARAM_PAYLOAD = 16 * 4 + 32 * 4 };

// The payload has a fixed size of 16 * 4 + 32 * 4 = 192 bytes, the integers first. csg3dChunkSize
// counts the same constant, so a change to the fields written here must change the constant too.
static int csgParamWrite(FILE *f, const csg3dDef *node)
{
  int ok = chunkWriteHeader(f, "csgparam", CSG_PARAM_PAYLOAD);
  for (int i = 0; i < 16 && ok; i++)
    ok = chunkWriteInt(f, node->intParams[i]);
  for (int i = 0; i < 32 && ok; i++)
    ok = chunkWriteFloat(f, node->floatParams[i]);
  return ok;
}

// A chunk shorter than 192 bytes is refused, but a longer one is accepted and its tail skipped:
// with a length of 200 the last 8 bytes are passed over, which leaves the stream at the next
// chunk.
static int csgParamRead(FILE *f, chunkHeaderDef *h, csg3dDef *node)
{
  if (h->length < CSG_PARAM_PAYLOAD)
    return 0;
  for (int i = 0; i < 16; i++) {
    int32_t v;
    if (!chunkReadInt(f, &v))
      return 0;
    node->intParams[i] = v;
  }
  for (int i = 0; i < 32; i++)
    if (!chunkReadFloat(f, &node->floatParams[i]))
      return 0;
  return chunkSkipAll(f, (int64_t)h->length - CSG_PARAM_PAYLOAD);
}

// The length is 4 bytes for the count and 12 for each point, so 3 points give 40. csg3dWrite calls
// this only for a node that has points.
static int ctrlPointsWrite(FILE *f, const csg3dDef *node)
{
  int ok = chunkWriteHeader(f, "ctrlpts ", 4 + 12 * node->ctrlPointCount) && chunkWriteInt(f, node->ctrlPointCount);
  for (int i = 0; i < node->ctrlPointCount && ok; i++)
    ok = chunkWriteFloat(f, node->ctrlPoints[i].x) && chunkWriteFloat(f, node->ctrlPoints[i].y) &&
         chunkWriteFloat(f, node->ctrlPoints[i].z);
  return ok;
}

// The count has to agree exactly with the chunk length: 3 points are accepted only with a length
// of 40. The product is taken in 64 bits so that a huge count cannot wrap round to a matching
// length, and the check comes before the allocation, which keeps a bad count from asking for
// memory.
static int ctrlPointsRead(FILE *f, chunkHeaderDef *h, csg3dDef *node)
{
  int32_t n;
  if (h->length < 4 || !chunkReadInt(f, &n) || n < 0 || (int64_t)n * 12 != (int64_t)h->length - 4)
    return 0;
  // A repeated chunk replaces the earlier points. Pointer and count are reset together before
  // anything below can fail, so the node is never left with a count that has no array behind it.
  sceneFree(node->ctrlPoints);
  node->ctrlPoints = NULL;
  node->ctrlPointCount = 0;
  if (n == 0)
    return 1;
  point3dDef *p = (point3dDef *)memCalloc(n, sizeof(point3dDef));
  if (!p)
    return 0;
  for (int i = 0; i < n; i++)
    if (!chunkReadFloat(f, &p[i].x) || !chunkReadFloat(f, &p[i].y) || !chunkReadFloat(f, &p[i].z)) {
      memFree(p);
      return 0;
    }
  node->ctrlPoints = p;
  node->ctrlPointCount = n;
  return 1;
}

// "csgpol2d" / "csgpol3d": int32 smooth flag, then the polygon chunk.
static int legacyPolyRead(FILE *f, chunkHeaderDef *h, const char *tag, int *smooth, void **poly)
{
  int32_t flag;
  if (h->length < 4 || !chunkReadInt(f, &flag))
    return 0;
  *smooth = flag;
  // The first polygon with the wanted tag is kept and other chunks are skipped. A polygon already
  // stored in *poly stays there when a later chunk makes this return 0, and csg3dRead frees it on
  // both of its outcomes. A chunk without a polygon is no error and leaves *poly NULL.
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 4);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, tag) && !*poly) {
      if (!strcmp(tag, "poly2d  ")) {
        poly2dDef *p = poly2dNew(0);
        if (!p || !poly2dChunkRead(f, &sub, p)) {
          poly2dFree(p);
          return 0;
        }
        *poly = p;
      } else {
        poly3dDef *p = poly3dNew(0);
        if (!p || !poly3dChunkRead(f, &sub, p)) {
          poly3dFree(p);
          return 0;
        }
        *poly = p;
      }
    } else if (!chunkSkip(f, &sub)) {
      return 0;
    }
  }
  return !kids.failed;
}

// ---- History nodes -----------------------------------------------------------

int csg3dChunkSize(modDocDef *scene, const csg3dDef *node)
{
  // The 4 bytes are the node type, and each sub-chunk adds its payload plus 12 bytes of header, an
  // 8-byte tag and a 32-bit length. The conditions below must stay the same as those in
  // csg3dWrite, because the length goes into the file before the contents and a difference would
  // put the reader out of step with the chunks.
  int size = 4 + stringChunkSize(node->name) + 12 + mat3dChunkSize() + 12 + CSG_PARAM_PAYLOAD + 12;
  if (node->heightField)
    size += heightFieldChunkSize(node->heightField) + 12;
  if (node->blob)
    size += blobChunkSize(node->blob) + 12;
  if (node->ctrlPointCount > 0 && node->ctrlPoints)
    size += 4 + 12 * node->ctrlPointCount + 12;
  if (node->surface)
    size += equaSurfaceChunkSize(node->surface) + 12;
  if (node->mesh) {
    // The size of a mesh chunk depends on its texture names, so they are looked up here just as
    // csg3dWrite does. The names must not change between measuring and writing.
    char **names = meshTextureNames(scene, node->mesh);
    int n = obj3dChunkSize(node->mesh, names);
    textureNamesFree(names);
    if (n < 0)
      return -1;
    size += n + 12;
  }
  if (node->merge)
    size += csgMergeChunkSize(node->merge) + 12;
  for (int i = 0; i < node->childCount && node->children; i++) {
    if (!node->children[i])
      continue;
    int n = csg3dChunkSize(scene, node->children[i]);
    if (n < 0)
      return -1;
    size += n + 12;
  }
  if (node->curve)
    size += curve3dChunkSize(node->curve) + 12;
  if (node->shape)
    size += shape2dChunkSize(node->shape) + 12;
  // No 12 is added here because this function gives the bytes of the whole chunk, header included.
  size += sceneScriptParamsChunkBytes(node->scriptParams);
  return size;
}

int csg3dWrite(FILE *f, modDocDef *scene, const csg3dDef *node)
{
  // The whole subtree is measured before the first byte goes out, so a node that cannot be sized
  // writes nothing. Each child then measures its own subtree again when its turn comes. From here
  // on the first failure stops the rest through ok.
  int size = csg3dChunkSize(scene, node);
  int ok = size >= 0 && chunkWriteHeader(f, "csg3d   ", size) && chunkWriteInt(f, node->type) &&
           stringChunkWrite(f, node->name) && mat3dChunkWrite(f, &node->matrix);
  if (ok && node->heightField)
    ok = heightFieldChunkWrite(f, node->heightField);
  if (ok && node->blob)
    ok = blobChunkWrite(f, node->blob);
  if (ok && node->ctrlPointCount > 0 && node->ctrlPoints)
    ok = ctrlPointsWrite(f, node);
  if (ok && node->surface)
    ok = equaSurfaceChunkWrite(f, node->surface);
  if (ok && node->mesh) {
    char **names = meshTextureNames(scene, node->mesh);
    ok = obj3dChunkWrite(f, node->mesh, names);
    textureNamesFree(names);
  }
  if (ok && node->merge)
    ok = csgMergeWrite(f, node->merge);
  for (int i = 0; ok && i < node->childCount && node->children; i++)
    if (node->children[i])
      ok = csg3dWrite(f, scene, node->children[i]);
  ok = ok && csgParamWrite(f, node);
  if (ok && node->curve)
    ok = curve3dChunkWrite(f, node->curve);
  if (ok && node->shape)
    ok = shape2dChunkWrite(f, node->shape);
  if (ok)
    ok = sceneScriptParamsChunkWrite(f, node->scriptParams);
  return ok;
}

// Appends child to the node's children; 0 when memory runs out.
static int addChild(csg3dDef *node, csg3dDef *child)
{
  // The new array is complete before the old one is freed, so a failure leaves the node unchanged
  // and the child still belongs to the caller.
  csg3dDef **a = (csg3dDef **)memAlloc((int64_t)(node->childCount + 1) * sizeof(csg3dDef *));
  if (!a)
    return 0;
  if (node->childCount > 0)
    memcpy(a, node->children, sizeof(csg3dDef *) * node->childCount);
  a[node->childCount++] = child;
  sceneFree(node->children);
  node->children = a;
  return 1;
}

// A new height field or blob from its chunk's payload; NULL for a bad one.
static heightFieldDef *heightFieldRead(FILE *f, chunkHeaderDef *h)
{
  heightFieldDef *field = (heightFieldDef *)memCalloc(1, sizeof(heightFieldDef));
  if (field && !heightFieldChunkRead(f, h, field)) {
    memFree(field);
    return NULL;
  }
  return field;
}

// Unlike the height field, the blob exists before its chunk is read, so a failed read has to go
// through blobFree and not just release the record.
static blobDef *blobRead(FILE *f, chunkHeaderDef *h)
{
  blobDef *blob = blobNew(0);
  if (blob && !blobChunkRead(f, h, blob)) {
    blobFree(blob);
    return NULL;
  }
  return blob;
}

// An "object3d" read into a new mesh whose materials join the scene.
static obj3dDef *meshRead(FILE *f, chunkHeaderDef *h, modDocDef *scene, char ***names)
{
  obj3dDef *m = obj3dNew();
  listDef *mats = NULL;
  if (!m || !obj3dChunkRead(f, h, m, names, &mats)) {
    obj3dFree(m);
    return NULL;
  }
  modObjMergeMaterials(scene, m, mats);
  // listFree frees the list's cells but not its items; the merge just above has already dealt with
  // the materials themselves.
  listFree(&mats);
  return m;
}

// Reads one sub-chunk of a node; 0 on a bad one.
static int csg3dReadSub(FILE *f, chunkHeaderDef *sub, modDocDef *scene, csg3dDef *node, int depth, int *smooth2,
                        void **poly2, int *smooth3, void **poly3)
{
  if (chunkIs(sub, "string  "))
    return sceneReadString(f, sub, &node->name);
  if (chunkIs(sub, "matrix43"))
    return mat3dChunkRead(f, sub, &node->matrix);
  if (chunkIs(sub, "csgparam"))
    return csgParamRead(f, sub, node);
  if (chunkIs(sub, "ctrlpts "))
    return ctrlPointsRead(f, sub, node);
  if (chunkIs(sub, "csg3d   ")) {
    csg3dDef *child = (csg3dDef *)memCalloc(1, sizeof(csg3dDef));
    // The root is read at depth 0, so the deepest node allowed is at CSG3D_MAX_DEPTH - 1. The
    // limit keeps a file of endlessly nested nodes from using up the stack. A child whose own read
    // failed was already emptied by csg3dRead and is freed once more below, so csg3dFree must
    // leave a record that it can be called on again.
    if (!child || depth + 1 >= CSG3D_MAX_DEPTH || !csg3dRead(f, sub, scene, child, depth + 1) ||
        !addChild(node, child)) {
      if (child) {
        csg3dFree(child);
        memFree(child);
      }
      return 0;
    }
    return 1;
  }
  // Here and in the branches below that test their field, the first chunk of a kind wins. A second
  // one fails the condition, falls through to the end and is skipped, so nothing already read is
  // overwritten or leaked.
  if (chunkIs(sub, "object3d") && !node->mesh) {
    char **names = NULL;
    node->mesh = meshRead(f, sub, scene, &names);
    // The names wait in the node because the textures stand after the objects in a saved file, so
    // there is nothing to link to yet. NULL after a good read means that the mesh holds its images
    // itself, which is what freeStoredImages and csg3dRelinkTextures go by.
    node->textureNames = names;
    return node->mesh != NULL;
  }
  if (chunkIs(sub, "csgmerge") && !node->merge) {
    csgMergeDef *m = (csgMergeDef *)memCalloc(1, sizeof(csgMergeDef));
    if (!m || !csgMergeRead(f, sub, m)) {
      sceneFree(m);
      return 0;
    }
    node->merge = m;
    return 1;
  }
  if (chunkIs(sub, "curve3d ") && !node->curve) {
    curve3dDef *c = curve3dNew(0);
    if (!c || !curve3dChunkRead(f, sub, c)) {
      curve3dFree(c);
      return 0;
    }
    node->curve = c;
    return 1;
  }
  if (chunkIs(sub, "shape2d ") && !node->shape) {
    shape2dDef *s = shape2dNew();
    if (!s || !shape2dChunkRead(f, sub, s)) {
      if (s)
        shape2dFree(s);
      return 0;
    }
    node->shape = s;
    return 1;
  }
  if (chunkIs(sub, "highfild") && !node->heightField)
    return (node->heightField = heightFieldRead(f, sub)) != NULL;
  if (chunkIs(sub, "blob3d  ") && !node->blob)
    return (node->blob = blobRead(f, sub)) != NULL;
  if (chunkIs(sub, "surfac3d") && !node->surface)
    return (node->surface = equaSurfaceChunkRead(f, sub)) != NULL;
  if (chunkIs(sub, "zvsparam") && !node->scriptParams)
    return sceneScriptParamsChunkRead(f, sub, &node->scriptParams);
  if (chunkIs(sub, "csgpol2d") && !*poly2)
    return legacyPolyRead(f, sub, "poly2d  ", smooth2, poly2);
  if (chunkIs(sub, "csgpol3d") && !*poly3)
    return legacyPolyRead(f, sub, "poly3d  ", smooth3, poly3);
  // An unknown tag is no error: its payload is passed over, so a file with additional chunks still
  // loads.
  return chunkSkip(f, sub);
}

// Images stored in meshes without names belong to no texture until the
// relinking: a read that failed frees them with the meshes.
static void freeStoredImages(csg3dDef *node)
{
  if (node->mesh && !node->textureNames)
    meshFreePyramids(node->mesh);
  for (int i = 0; i < node->childCount && node->children; i++)
    if (node->children[i])
      freeStoredImages(node->children[i]);
}

int csg3dRead(FILE *f, chunkHeaderDef *h, modDocDef *scene, csg3dDef *node, int depth)
{
  // The record is overwritten without freeing what it held, so a caller that reuses a node must
  // empty it first, as edtObj3dReadSub does. The matrix starts as the identity in case the chunk
  // has none.
  memset(node, 0, sizeof *node);
  mat3dIdentity(&node->matrix);
  int32_t type;
  if (h->length < 4 || !chunkReadInt(f, &type))
    return 0;
  node->type = type;
  // Polygons are held aside until the sub-chunks are all read, because a shape or curve chunk may
  // still follow and takes precedence over them.
  int smooth2 = 0, smooth3 = 0;
  void *poly2 = NULL, *poly3 = NULL;
  int ok = 1;
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 4);
  chunkHeaderDef sub;
  while (ok && chunkNext(&kids, &sub))
    ok = csg3dReadSub(f, &sub, scene, node, depth, &smooth2, &poly2, &smooth3, &poly3);
  // chunkNext gives 0 at the regular end and also for a length that does not fit, so the reader's
  // own flag has to be looked at after the loop.
  ok = ok && !kids.failed;
  // Older files keep the outline and the path as polygons.
  if (ok && poly2 && !node->shape) {
    curve2dDef *c = curve2dFromPoly2d((poly2dDef *)poly2, type != CSG3D_LATHE_AXIS, smooth2 != 0);
    shape2dDef *s = c ? shape2dNew() : NULL;
    if (s) {
      shape2dAddCurve(s, c);
      node->shape = s;
    } else if (c) {
      // Once a shape has been made it takes the curve over, so the curve is freed here only when
      // there is no shape for it.
      curve2dFree(c);
    }
  }
  if (ok && poly3 && !node->curve)
    node->curve = curve3dFromPoly3d((poly3dDef *)poly3, 0, smooth3 != 0);
  poly2dFree((poly2dDef *)poly2);
  poly3dFree((poly3dDef *)poly3);
  if (!ok) {
    // The images have to go first: csg3dFree drops the meshes, and with them the only pointers to
    // pyramids that no texture owns yet.
    freeStoredImages(node);
    csg3dFree(node);
  }
  return ok;
}

// Drops the texture names the nodes kept, after giving their meshes the
// scene's pyramids of those names.
static void csg3dRelinkTextures(modDocDef *scene, csg3dDef *node)
{
  // A mesh with names takes the scene's pyramids. One without names but with textures brought its
  // own images, and these are registered as scene textures under the node's name. This must run
  // after the whole document is read and before the names are freed.
  if (node->mesh && node->textureNames)
    meshRelinkTextures(scene, node->mesh, node->textureNames);
  else if (node->mesh && node->mesh->nbTextures > 0)
    modObjRegisterTextures(scene, node->mesh, node->name);
  textureNamesFree(node->textureNames);
  node->textureNames = NULL;
  for (int i = 0; i < node->childCount && node->children; i++)
    if (node->children[i])
      csg3dRelinkTextures(scene, node->children[i]);
}

// ---- Objects -----------------------------------------------------------------

static int textSize(const char *text)
{
  // Gives the whole chunk with its header, or 0 for a text that is absent. A text that is present
  // but has no characters still counts, as it is still written.
  return text ? textChunkSize(text) + 12 : 0;
}

int edtObj3dChunkSize(modDocDef *scene, modObjDef *obj)
{
  int def = csg3dChunkSize(scene, &obj->def);
  char **names = meshTextureNames(scene, &obj->mesh);
  int mesh = obj3dChunkSize(&obj->mesh, names);
  textureNamesFree(names);
  if (def < 0 || mesh < 0)
    return -1;
  // The dword is the object's key. Each of the three vectors takes 24 bytes beyond its payload,
  // the room of two headers. The optional parts below follow the same conditions as edtObj3dWrite.
  int size = dwordChunkSize() + 12 + def + 12 + mesh + 12 + 3 * (vec3dChunkSize() + 24);
  if (obj->skeleton) {
    // Numbered here as edtObj3dWrite does, so the bones and sequences measured have the same
    // numbers as those written.
    boneTreeNumber(obj->skeleton);
    size += boneChunkSize(obj->skeleton, obj->mesh.nbVertices) + 12 + sequenceListChunkSize(&obj->sequences) + 12;
  }
  for (int i = 0; i < obj->morphCount && obj->morphs; i++)
    if (obj->morphs[i])
      size += morphTargetChunkSize(obj->morphs[i]) + 12;
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++)
    size += sceneTxtProjChunkBytes(obj->projectors[i]);
  return size + textSize(obj->povText) + textSize(obj->ribText);
}

int edtObj3dWrite(FILE *f, modDocDef *scene, modObjDef *obj, int key)
{
  int size = edtObj3dChunkSize(scene, obj);
  int ok = size >= 0 && chunkWriteHeader(f, "edtobj3d", size) && dwordChunkWrite(f, &key) &&
           csg3dWrite(f, scene, &obj->def);
  if (ok) {
    char **names = meshTextureNames(scene, &obj->mesh);
    ok = obj3dChunkWrite(f, &obj->mesh, names);
    textureNamesFree(names);
  }
  ok = ok && sceneVectorWrite(f, "edobjcnt", &obj->center) && sceneVectorWrite(f, "edobjpiv", &obj->pivot) &&
       sceneVectorWrite(f, "edobjmax", &obj->max);
  // The bones go before the sequences because the reader resolves the sequences against the
  // skeleton it already has, and a bone chunk clears any sequences read before it. An object
  // without a skeleton writes no sequences.
  if (ok && obj->skeleton) {
    // Keyframes name bones by their pre-order numbers.
    boneTreeNumber(obj->skeleton);
    ok = boneChunkWrite(f, obj->skeleton, obj->mesh.nbVertices) && sequenceListChunkWrite(f, &obj->sequences);
  }
  for (int i = 0; ok && i < obj->morphCount && obj->morphs; i++)
    if (obj->morphs[i])
      ok = morphTargetWrite(f, obj->morphs[i]);
  for (int i = 0; ok && i < obj->projectorCount && obj->projectors; i++)
    ok = sceneTxtProjChunkWrite(f, obj->projectors[i]);
  if (ok && obj->povText)
    ok = povTextChunkWrite(f, obj->povText);
  if (ok && obj->ribText)
    ok = ribTextChunkWrite(f, obj->ribText);
  return ok;
}

// Appends item to a pointer array of *count entries; 0 when memory runs out.
static int growArray(void ***array, int *count, void *item)
{
  // Works like addChild: the old array stays in place until the copy is ready, and on failure the
  // item remains the caller's to free.
  void **a = (void **)memAlloc((int64_t)(*count + 1) * sizeof(void *));
  if (!a)
    return 0;
  if (*count > 0)
    memcpy(a, *array, sizeof(void *) * *count);
  a[(*count)++] = item;
  sceneFree(*array);
  *array = a;
  return 1;
}

static int edtObj3dReadSub(FILE *f, chunkHeaderDef *sub, modDocDef *scene, modObjDef *obj, char ***names, int *key,
                           int *havePivot)
{
  if (chunkIs(sub, "dword   "))
    return dwordChunkRead(f, sub, key);
  if (chunkIs(sub, "csg3d   ")) {
    // A second node chunk replaces the first. csg3dRead clears the record without freeing it, so
    // the old contents go here, with the images stored in its meshes before the meshes themselves.
    freeStoredImages(&obj->def);
    csg3dFree(&obj->def);
    return csg3dRead(f, sub, scene, &obj->def, 0);
  }
  if (chunkIs(sub, "object3d")) {
    // A second mesh replaces the first, with any images stored in it.
    if (!*names)
      meshFreePyramids(&obj->mesh);
    obj3dEmpty(&obj->mesh);
    textureNamesFree(*names);
    *names = NULL;
    listDef *mats = NULL;
    if (!obj3dChunkRead(f, sub, &obj->mesh, names, &mats))
      return 0;
    modObjMergeMaterials(scene, &obj->mesh, mats);
    listFree(&mats);
    return 1;
  }
  if (chunkIs(sub, "edobjcnt")) {
    if (!sceneVectorRead(f, sub, &obj->center))
      return 0;
    // A file without a pivot chunk turns the object about its centre. The flag keeps this right in
    // both orders: a pivot that was read first is not overwritten by a centre that follows.
    if (!*havePivot)
      obj->pivot = obj->center;
    return 1;
  }
  if (chunkIs(sub, "edobjpiv")) {
    *havePivot = 1;
    return sceneVectorRead(f, sub, &obj->pivot);
  }
  if (chunkIs(sub, "edobjmax"))
    return sceneVectorRead(f, sub, &obj->max);
  if (chunkIs(sub, "bone3d  ")) {
    boneDef *b = (boneDef *)memAlloc(sizeof(boneDef));
    if (!b || !boneChunkRead(f, sub, b)) {
      sceneFree(b);
      return 0;
    }
    // The sequences refer to bones of the old skeleton, so they are cleared before that tree is
    // freed. Nothing old is touched until the new tree has been read in full.
    sequenceListClear(&obj->sequences);
    boneTreeFree(obj->skeleton);
    obj->skeleton = b;
    return 1;
  }
  if (chunkIs(sub, "sequencs")) {
    sequenceListClear(&obj->sequences);
    if (!sequenceListChunkRead(f, sub, &obj->sequences, obj->skeleton))
      return 0;
    if (obj->skeleton)
      sequenceListSyncBones(&obj->sequences, obj->skeleton);
    return 1;
  }
  if (chunkIs(sub, "morph3d ")) {
    morphTargetDef *t = (morphTargetDef *)memAlloc(sizeof(morphTargetDef));
    if (!t || !morphTargetRead(f, sub, t) || !growArray((void ***)&obj->morphs, &obj->morphCount, t)) {
      morphTargetFree(t);
      return 0;
    }
    return 1;
  }
  if (chunkIs(sub, "txtproj ")) {
    txtProjDef *p = NULL;
    if (!sceneTxtProjChunkRead(f, sub, &p))
      return 0;
    // Without the projector editor the chunk was skipped.
    if (p && !growArray((void ***)&obj->projectors, &obj->projectorCount, p)) {
      sceneTxtProjFree(p);
      return 0;
    }
    return 1;
  }
  if (chunkIs(sub, "povtxt  "))
    return sceneReadString(f, sub, &obj->povText);
  if (chunkIs(sub, "ribtxt  "))
    return sceneReadString(f, sub, &obj->ribText);
  return chunkSkip(f, sub);
}

// Reads an object; *names gets its mesh's texture-name array.
static int edtObj3dRead(FILE *f, chunkHeaderDef *h, modDocDef *scene, modObjDef *obj, char ***names, int *key)
{
  *names = NULL;
  *key = 0;
  // The object comes zeroed, and a chunk without a node would otherwise leave it with an all-zero
  // matrix.
  mat3dIdentity(&obj->def.matrix);
  int havePivot = 0;
  // Sub-chunks may come in any order, so the check of bone weights against the mesh waits until
  // after the loop, when the vertex count is final.
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (!edtObj3dReadSub(f, &sub, scene, obj, names, key, &havePivot))
      return 0;
  }
  if (kids.failed)
    return 0;
  // Bones may only name vertices of the object's own mesh; weights naming
  // others (files of a build that kept them after deleting vertices) are
  // dropped and the rest of the object loads.
  int dropped = boneTreeRenumber(obj->skeleton, NULL, 0, obj->mesh.nbVertices);
  if (dropped)
    droppedWarning(obj, dropped);
  return 1;
}

// ---- The document ------------------------------------------------------------

static int builtIn(const rawMaterialDef *m)
{
  // Compared by address, so a material of the user's that merely has the same values is still
  // saved. The two built-ins are left out of the file because edit3dRead puts them into the list
  // itself.
  return m == &defaultMat || m == &defaultSmoothMat;
}

// 1-based place of obj in the object list: its key in the file; 0 for none.
static int objectKey(const modDocDef *scene, const modObjDef *obj)
{
  if (!obj)
    return 0;
  // The third object in the list gets 3, the same number that edit3dWriteNamed counts up to when
  // it writes that object. An object that is no longer in the list gives 0, which is read back as
  // no object.
  int i = listIndexOf(scene->objects, (void *)obj);
  return i < 0 ? 0 : i + 1;
}

int edit3dChunkSize(modDocDef *scene)
{
  // Summed in 64 bits, since many chunks that each fit in 32 bits can together exceed them. The
  // limit at the end leaves 12 bytes below 0x7fffffff for this chunk's own header.
  int64_t size = 0;
  if (scene->icon)
    size += rasterChunkSize(scene->icon) + 12;
  for (listDef *l = scene->materials; l; l = l->next)
    if (l->item && !builtIn((rawMaterialDef *)l->item))
      size += sceneMaterialChunkSize((rawMaterialDef *)l->item) + 12;
  // The end mark of the materials is written even when there are none: a 4-byte value and its
  // header.
  size += 4 + 12;
  for (listDef *l = scene->objects; l; l = l->next) {
    int n = edtObj3dChunkSize(scene, (modObjDef *)l->item);
    if (n < 0)
      return -1;
    size += n + 12;
  }
  for (listDef *l = scene->textures; l; l = l->next)
    size += textureChunkSize((textureDef *)l->item) + 12;
  for (listDef *l = scene->lights; l; l = l->next)
    size += modlrLightChunkSize((sceneLightDef *)l->item) + 12;
  for (listDef *l = scene->cameras; l; l = l->next)
    size += modlrCameraChunkSize((cameraDef *)l->item) + 12;
  size += camera3dChunkSize() + 12 + textSize(scene->povText) + textSize(scene->ribText);
  // One chunk length is 32 bits: a larger scene cannot be stored.
  return size > 0x7fffffff - 12 ? -1 : (int)size;
}

// Meshes and projectors name their textures in the file by the entries'
// names, and a load links each name to the first entry that has it.  So
// while a scene is written, an entry whose name an earlier entry has goes
// under the first free "%s%03d" of it (the renamed entry reloads under that
// name); the names are put back after.  Scenes without such names write the
// same bytes as ever.
struct textureRenameDef {
  textureDef *tex;
  char *name;  // the entry's own name, put back after the write
};

static std::vector<textureRenameDef> texturesNamedApart(modDocDef *scene)
{
  std::vector<textureRenameDef> renamed;
  for (listDef *l = scene->textures; l; l = l->next) {
    textureDef *t = (textureDef *)l->item;
    int earlier = 0;
    // The search stops at the entry itself, so the first holder of a name keeps it and only later
    // ones are renamed. With three entries of one name the second and third are both renamed, and
    // differently, because the second's new name is already in the list when the third looks for a
    // free one.
    for (listDef *e = scene->textures; t && t->name && e != l && !earlier; e = e->next) {
      const textureDef *o = (const textureDef *)e->item;
      earlier = o && o->name && !strcmp(o->name, t->name);
    }
    char *fresh = earlier ? textureFreeName(scene->textures, t->name) : NULL;
    if (fresh) {
      // The record takes over the entry's own string while the list holds the fresh one.
      // edit3dWrite swaps them back, so the entries must not be freed in between.
      renamed.push_back({t, t->name});
      t->name = fresh;
    }
  }
  return renamed;
}

static int edit3dWriteNamed(FILE *f, modDocDef *scene);

// An object's shown shape, set aside while its own is written.
struct shownShapeDef {
  modObjDef *obj;
  std::vector<vec3dDef> positions;
  std::vector<vec3dDef> norms;
  std::vector<float> planes;  // each face's D
  point3dDef center, max;     // the object's bounds
  int nbBoundSpheres;
  point3dDef boundCentres[3];
  float boundRadii[3];
};

// Sets aside the object's shown positions and face planes (once).
static void setAside(std::vector<shownShapeDef> &shown, modObjDef *obj)
{
  // An object can be bound to the open deformer and have rest positions as well. Setting it aside
  // again after deformerRestore would save the restored shape in place of the shown one.
  for (const shownShapeDef &s : shown)
    if (s.obj == obj)
      return;
  obj3dDef *mesh = &obj->mesh;
  shown.push_back({obj, {}, {}, {}, obj->center, obj->max, mesh->nbBoundSpheres, {}, {}});
  shownShapeDef &s = shown.back();
  memcpy(s.boundCentres, mesh->boundCentres, sizeof s.boundCentres);
  memcpy(s.boundRadii, mesh->boundRadii, sizeof s.boundRadii);
  for (int v = 0; v < mesh->nbVertices; v++)
    s.positions.push_back({mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z});
  // The planes are copied, not computed again later, so that the object comes back with exactly
  // the values it had.
  for (int i = 0; i < mesh->nbFaces; i++) {
    s.norms.push_back(mesh->faces[i].norm);
    s.planes.push_back(mesh->faces[i].D);
  }
}

// Saves what is shown, puts the rest shape in, calls write and puts the shown shape back, whether
// or not the write succeeded. The callback must not add or remove vertices or faces, because the
// restoring loops index the saved arrays by the mesh's current counts. With a NULL scene it just
// calls write.
int sceneWithRestShapes(modDocDef *scene, int (*write)(void *ctx), void *ctx)
{
  std::vector<shownShapeDef> shown;
  // An open deformer shows its lattice's shape until its OK.
  deformerDef *d = scene ? &scene->deformer : NULL;
  if (d && d->bindings && d->vertexCount > 0) {
    // The bound objects are all set aside before the one call that restores them together.
    for (listDef *l = d->objects; l; l = l->next)
      setAside(shown, (modObjDef *)l->item);
    deformerRestore(d);
  }
  for (listDef *l = scene ? scene->objects : NULL; l; l = l->next) {
    modObjDef *obj = (modObjDef *)l->item;
    // NULL means that the object already shows its own shape, so its vertices are left alone.
    const vec3dDef *rest = sceneRestPositions(obj);
    if (!rest)
      continue;
    setAside(shown, obj);
    obj3dDef *mesh = &obj->mesh;
    for (int v = 0; v < mesh->nbVertices; v++) {
      mesh->vertices[v].x = rest[v].x;
      mesh->vertices[v].y = rest[v].y;
      mesh->vertices[v].z = rest[v].z;
    }
  }
  // The planes, bounds and spheres the file keeps are the rest shape's.
  for (const shownShapeDef &s : shown) {
    obj3dComputeFacePlanes(&s.obj->mesh);
    modObjUpdateBounds(s.obj);
    // A mesh that has no bound spheres is not given any, so a save does not add data to it.
    if (s.obj->mesh.nbBoundSpheres > 0)
      obj3dComputeBoundSphere(&s.obj->mesh);
  }
  int ok = write(ctx);
  for (shownShapeDef &s : shown) {
    obj3dDef *mesh = &s.obj->mesh;
    for (int v = 0; v < mesh->nbVertices; v++) {
      mesh->vertices[v].x = s.positions[v].x;
      mesh->vertices[v].y = s.positions[v].y;
      mesh->vertices[v].z = s.positions[v].z;
    }
    for (int i = 0; i < mesh->nbFaces; i++) {
      mesh->faces[i].norm = s.norms[i];
      mesh->faces[i].D = s.planes[i];
    }
    s.obj->center = s.center;
    s.obj->max = s.max;
    mesh->nbBoundSpheres = s.nbBoundSpheres;
    memcpy(mesh->boundCentres, s.boundCentres, sizeof s.boundCentres);
    memcpy(mesh->boundRadii, s.boundRadii, sizeof s.boundRadii);
  }
  return ok;
}

int edit3dWrite(FILE *f, modDocDef *scene)
{
  // The renaming encloses both the measuring and the writing, because a longer name makes its
  // chunks longer.
  std::vector<textureRenameDef> renamed = texturesNamedApart(scene);
  struct writeDef {
    FILE *f;
    modDocDef *scene;
  } job = {f, scene};
  int ok = sceneWithRestShapes(
      scene, [](void *ctx) { return edit3dWriteNamed(((writeDef *)ctx)->f, ((writeDef *)ctx)->scene); }, &job);
  for (const textureRenameDef &r : renamed) {
    // At this point the entry holds the fresh name made for the write. It is freed and the entry's
    // own string returns, after a failed write too.
    sceneFree(r.tex->name);
    r.tex->name = r.name;
  }
  return ok;
}

static int edit3dWriteNamed(FILE *f, modDocDef *scene)
{
  int size = edit3dChunkSize(scene);
  int ok = size >= 0 && chunkWriteHeader(f, "edit3d  ", size);
  // The icon must stay the first chunk in the document: sceneIconRead looks at the first one only,
  // so that it can show a preview without reading the scene.
  if (ok && scene->icon)
    ok = rasterChunkWrite(f, scene->icon) > 0;
  for (listDef *l = scene->materials; ok && l; l = l->next)
    if (l->item && !builtIn((rawMaterialDef *)l->item))
      ok = sceneMaterialWrite(f, (rawMaterialDef *)l->item);
  // The mark has to follow the last material, because the reader links materials to each other
  // when it meets it.
  ok = ok && chunkWriteHeader(f, "matendls", 4) && chunkWriteInt(f, 0);
  // Keys count from 1 in list order, which leaves 0 free to mean that a light or camera points at
  // nothing.
  int key = 1;
  for (listDef *l = scene->objects; ok && l; l = l->next)
    ok = edtObj3dWrite(f, scene, (modObjDef *)l->item, key++);
  for (listDef *l = scene->textures; ok && l; l = l->next)
    ok = textureWrite(f, (textureDef *)l->item);
  for (listDef *l = scene->lights; ok && l; l = l->next) {
    sceneLightDef *light = (sceneLightDef *)l->item;
    ok = modlrLightWrite(f, light, objectKey(scene, light->pointedObject));
  }
  for (listDef *l = scene->cameras; ok && l; l = l->next) {
    cameraDef *camera = (cameraDef *)l->item;
    ok = modlrCameraWrite(f, camera, objectKey(scene, camera->pointedObject));
  }
  const viewCameraDef *v = &scene->viewCamera;
  ok = ok && cameraFrameWrite(f, &v->position, &v->direction, &v->up);
  if (ok && scene->povText)
    ok = povTextChunkWrite(f, scene->povText);
  if (ok && scene->ribText)
    ok = ribTextChunkWrite(f, scene->ribText);
  return ok;
}

// A key read with a light or camera, resolved once every object is in.
struct pendingKeyDef {
  sceneLightDef *light;
  cameraDef *camera;
  int key;
};

static int addPending(listDef **pending, sceneLightDef *light, cameraDef *camera, int key)
{
  // A key of 0 has nothing to resolve. For others one of light and camera is set and the other
  // NULL, which is how edit3dRead tells them apart. The record does not own either of them.
  if (key == 0)
    return 1;
  pendingKeyDef *p = (pendingKeyDef *)memAlloc(sizeof(pendingKeyDef));
  if (!p)
    return 0;
  p->light = light;
  p->camera = camera;
  p->key = key;
  listAdd(pending, p);
  return 1;
}

// Every list keeps the order it was written in, so a load followed by a
// save writes the same file.  Materials go before the built-in two, which
// the document keeps at the end of its list.
static int materialAddRead(listDef **materials, rawMaterialDef *m)
{
  // Walks along the links themselves, so at ends as the pointer that leads to the first built-in,
  // and adding there inserts before it. A list of A and the two built-ins becomes A, B and the
  // built-ins when B is added.
  listDef **at = materials;
  while (*at && !builtIn((rawMaterialDef *)(*at)->item))
    at = &(*at)->next;
  return listAdd(at, m);
}

// Reads one chunk of the document; 0 on a bad one.
static int edit3dReadSub(FILE *f, chunkHeaderDef *sub, modDocDef *scene, listDef **names, listDef **keys,
                         listDef **pending)
{
  if (chunkIs(sub, "edtobj3d")) {
    modObjDef *obj = (modObjDef *)memCalloc(1, sizeof(modObjDef));
    char **objNames = NULL;
    int key = 0;
    if (!obj)
      return 0;
    // The object joins the scene first, so a failed read frees it with it;
    // at the end, so the objects keep the order they were written in.
    listAppend(&scene->objects, obj);
    int ok = edtObj3dRead(f, sub, scene, obj, &objNames, &key);
    // Names and key are appended even when the read failed or there are none. The three lists then
    // stay in step, and the clean-up after a failure can tell from a NULL entry that a mesh holds
    // its own images.
    listAppend(names, objNames);
    listAppend(keys, (void *)(intptr_t)key);
    return ok;
  }
  if (chunkIs(sub, "texture ")) {
    textureDef *t = (textureDef *)memAlloc(sizeof(textureDef));
    if (!t || !textureRead(f, sub, t)) {
      sceneFree(t);
      return 0;
    }
    listAppend(&scene->textures, t);
    return 1;
  }
  if (chunkIs(sub, "rawmat3d") || chunkIs(sub, "extmat  ")) {
    rawMaterialDef *m = (rawMaterialDef *)memAlloc(sizeof(rawMaterialDef));
    if (!m || !sceneMaterialRead(f, sub, m)) {
      sceneFree(m);
      return 0;
    }
    materialAddRead(&scene->materials, m);
    return 1;
  }
  // The value in the chunk is read but not used; the chunk serves as the signal that the materials
  // are in.
  if (chunkIs(sub, "matendls")) {
    int v;
    if (!dwordChunkRead(f, sub, &v))
      return 0;
    sceneMaterialsLink(scene);
    return 1;
  }
  if (chunkIs(sub, "light3d ")) {
    sceneLightDef *l = lightNew();
    if (!l || !light3dRead(f, sub, l)) {
      lightFree(l);
      return 0;
    }
    listAppend(&scene->lights, l);
    return 1;
  }
  if (chunkIs(sub, "modlrli ")) {
    sceneLightDef *l = lightNew();
    int key = 0;
    if (!l || !modlrLightRead(f, sub, l, &key)) {
      lightFree(l);
      return 0;
    }
    // The light joins the scene before its key is noted. If the note cannot be allocated the load
    // fails, and the light is then freed with the scene.
    listAppend(&scene->lights, l);
    return addPending(pending, l, NULL, key);
  }
  if (chunkIs(sub, "modlrcam")) {
    cameraDef *c = cameraNew();
    int key = 0;
    if (!c || !modlrCameraRead(f, sub, c, &key)) {
      cameraFree(c);
      return 0;
    }
    listAppend(&scene->cameras, c);
    return addPending(pending, NULL, c, key);
  }
  if (chunkIs(sub, "camera3d")) {
    viewCameraDef *v = &scene->viewCamera;
    return cameraFrameRead(f, sub, &v->position, &v->direction, &v->up);
  }
  if (chunkIs(sub, "raster  ")) {
    rasterDef *r = (rasterDef *)memCalloc(1, sizeof(rasterDef));
    if (!r || !rasterChunkRead(f, sub, r)) {
      sceneFree(r);
      return 0;
    }
    rasterFree(scene->icon);
    scene->icon = r;
    return 1;
  }
  if (chunkIs(sub, "povtxt  "))
    return sceneReadString(f, sub, &scene->povText);
  if (chunkIs(sub, "ribtxt  "))
    return sceneReadString(f, sub, &scene->ribText);
  return chunkSkip(f, sub);
}

// The object whose key (read in file order, listed like the objects) is
// key, or NULL.
static modObjDef *objectWithKey(const modDocDef *scene, listDef *keys, int key)
{
  // The two lists are walked side by side, since keys has one entry for each object in the same
  // order. A key that no object has gives NULL, and the light or camera then points at nothing.
  listDef *o = scene->objects;
  for (listDef *k = keys; k && o; k = k->next, o = o->next)
    if ((int)(intptr_t)k->item == key)
      return (modObjDef *)o->item;
  return NULL;
}

int edit3dRead(FILE *f, chunkHeaderDef *h, modDocDef *scene, listDef **names)
{
  *names = NULL;
  // The built-ins go in before any chunk is read, because materialAddRead uses them as the mark
  // before which it inserts.
  listAdd(&scene->materials, &defaultMat);
  listAdd(&scene->materials, &defaultSmoothMat);
  listDef *keys = NULL, *pending = NULL;
  int ok = 1;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  while (ok && chunkNext(&kids, &sub)) {
    ok = edit3dReadSub(f, &sub, scene, names, &keys, &pending);
    if (!ok)
      loadMessage = "Bad chunk in scene file.";
  }
  // Checked even after a chunk has failed, so a length that does not fit gives the more exact
  // message in place of the general one.
  if (kids.failed) {
    sizesError(scene, f);
    ok = 0;
  }
  for (listDef *l = pending; l; l = l->next) {
    pendingKeyDef *p = (pendingKeyDef *)l->item;
    modObjDef *obj = objectWithKey(scene, keys, p->key);
    if (p->light) {
      p->light->pointedObject = obj;
      updateLightAim(p->light);
    } else {
      p->camera->pointedObject = obj;
      updateCameraFrame(p->camera);
    }
  }
  // The file does not hold visibility, and objects start zeroed, so without this a loaded scene
  // would be hidden.
  for (listDef *l = scene->objects; l; l = l->next)
    ((modObjDef *)l->item)->visible = 1;
  // The pending records are freed with their list. The items of keys are numbers kept in pointers,
  // so only that list's cells may be freed.
  listFreeWith(&pending, listFreeItem);
  listFree(&keys);
  return ok;
}

// ---- Drivers -----------------------------------------------------------------

int sceneSave(modDocDef *scene, const char *path)
{
  if (!scene || !path)
    return 0;
  char *tmp = NULL;
  // The scene goes to a new file beside path, and ok tells fileReplaceWith whether that file is
  // fit to take path's place. The stream is handed over in that call and not used afterwards, but
  // the temporary name remains to be freed here.
  FILE *f = fileCreateBeside(path, &tmp);
  if (!f)
    return 0;
  int ok = edit3dWrite(f, scene);
  ok = fileReplaceWith(f, tmp, path, ok, 1);
  memFree(tmp);
  return ok;
}

// A write-only stream that keeps an FNV-1a digest of what passes through.
static ssize_t digestWrite(void *cookie, const char *buf, size_t size)
{
  // The state lives outside the call, so the digest does not depend on how the stream cuts its
  // output into pieces. The cast to uint8_t matters: a negative char would otherwise spread its
  // sign over the upper bits of the hash. The multiplication wraps modulo 2^64, as FNV expects.
  uint64_t *h = (uint64_t *)cookie;
  for (size_t i = 0; i < size; i++)
    *h = (*h ^ (uint8_t)buf[i]) * 0x100000001b3ULL;
  return (ssize_t)size;
}

uint64_t sceneFingerprint(modDocDef *scene)
{
  uint64_t h = 0xcbf29ce484222325ULL;
  // There is no seek function, so the scene has to be written strictly forward. This works because
  // each chunk's length is computed before its contents and not filled in afterwards.
  cookie_io_functions_t io = {NULL, digestWrite, NULL, NULL};
  FILE *f = scene ? fopencookie(&h, "w", io) : NULL;
  if (!f)
    return 1;
  // The scene is written in many small numbers; a 64 KiB buffer hands them to digestWrite in large
  // pieces.
  setvbuf(f, NULL, _IOFBF, 1 << 16);
  int ok = edit3dWrite(f, scene);
  // Closing flushes the last buffer through digestWrite, so h is complete only after this call.
  fclose(f);
  // A scene that cannot be written digests like no file.
  h = ok ? h : 0;
  // The result is never 0, so a caller can use 0 for no fingerprint. A digest that happens to be 0
  // and a failed write both give 1.
  return h ? h : 1;
}

static void freeNamesList(listDef **names)
{
  for (listDef *l = *names; l; l = l->next)
    textureNamesFree((char **)l->item);
  listFree(names);
}

void sceneClear(modDocDef *scene)
{
  // The selections refer to objects, so they go before them. The textures are freed last of the
  // lists because they own the pyramids that the meshes point at.
  listFreeWith(&scene->selection, selectionFreeItem);
  listFreeWith(&scene->savedSelection, selectionFreeItem);
  listFreeWith(&scene->objects, modObjFreeItem);
  listFreeWith(&scene->lights, lightFreeItem);
  listFreeWith(&scene->cameras, cameraFreeItem);
  listFreeWith(&scene->materials, sceneMaterialFreeItem);
  listFreeWith(&scene->textures, textureFreeItem);
  rasterFree(scene->icon);
  scene->icon = NULL;
  sceneFree(scene->povText);
  scene->povText = NULL;
  sceneFree(scene->ribText);
  scene->ribText = NULL;
  // Working state that named the freed objects would point at freed records.
  scene->animObject = scene->morphObject = scene->projectorObject = NULL;
  scene->morphTarget = NULL;
  scene->currentProjector = NULL;
  // The document's undo copies and clipboard object forget the freed
  // materials and textures before a new one can take an address of theirs.
  if (scene == &modDoc)
    modDocForgetFreedInKept();
}

// Moves the pointers without copying anything, after freeing what dst held. Fields not named here,
// such as the renderer and the developer flag, keep dst's values. The two must be different
// documents.
void sceneMoveInto(modDocDef *dst, modDocDef *src)
{
  sceneClear(dst);
  dst->objects = src->objects;
  dst->lights = src->lights;
  dst->cameras = src->cameras;
  dst->materials = src->materials;
  dst->textures = src->textures;
  dst->icon = src->icon;
  dst->povText = src->povText;
  dst->ribText = src->ribText;
  dst->selection = src->selection;
  dst->viewCamera = src->viewCamera;
  // Emptied so that src no longer reaches what dst now owns. The caller can then release the src
  // record alone.
  src->objects = src->lights = src->cameras = src->materials = src->textures = src->selection = NULL;
  src->icon = NULL;
  src->povText = src->ribText = NULL;
}

// Needed when a load fails before relinking: images stored in meshes are not yet in the texture
// list, so sceneClear would not reach them. It has to run while both the objects and the name
// lists still exist.
static void freeUnlinkedImages(modDocDef *scene, listDef *names)
{
  listDef *n = names;
  for (listDef *l = scene->objects; l; l = l->next, n = n ? n->next : NULL) {
    modObjDef *obj = (modObjDef *)l->item;
    if (!n || !n->item)
      meshFreePyramids(&obj->mesh);
    freeStoredImages(&obj->def);
  }
}

// After a read: texture names become pyramids again, projectors find their
// textures, embedded images become scene textures.
static void relinkAll(modDocDef *scene, listDef *names)
{
  listDef *n = names;
  for (listDef *l = scene->objects; l; l = l->next, n = n ? n->next : NULL) {
    modObjDef *obj = (modObjDef *)l->item;
    char **objNames = n ? (char **)n->item : NULL;
    if (objNames) {
      meshRelinkTextures(scene, &obj->mesh, objNames);
    } else if (obj->mesh.nbTextures > 0) {
      // Images stored in the mesh itself: they join the texture list, so
      // every pyramid has an owner.
      obj3dDropNormals(&obj->mesh);
      modObjRegisterTextures(scene, &obj->mesh, obj->def.name);
    }
    csg3dRelinkTextures(scene, &obj->def);
    // The projectors come last, when the texture list also holds the images that this object's
    // meshes brought along.
    for (int i = 0; i < obj->projectorCount && obj->projectors; i++)
      sceneTxtProjRelink(obj->projectors[i], scene->textures, &obj->mesh);
  }
}

int sceneLoad(modDocDef *scene, const char *path)
{
  // The message is redirected before the string is cleared, since it may still point into that
  // string from the previous load.
  loadMessage = "";
  loadWarning.clear();
  FILE *f = path ? fileOpen(path, "rb") : NULL;
  if (!f) {
    loadMessage = "Cannot open file.";
    return 0;
  }
  chunkHeaderDef h;
  if (!chunkHeaderRead(f, &h, chunkFileRemaining(f)) || !chunkIs(&h, "edit3d  ")) {
    // A file that starts as a scene but is shorter than its chunk says is
    // one of ours cut short, not a foreign file.
    char tag[8];
    if (fseeko(f, 0, SEEK_SET) == 0 && fread(tag, 1, 8, f) == 8 && !memcmp(tag, "edit3d  ", 8))
      sizesError(scene, f);
    else
      loadMessage = "Not a scene file.";
    fclose(f);
    return 0;
  }
  // The file is read into a document of its own, so a failure at any point leaves the caller's
  // scene as it was. The old contents are freed only in sceneMoveInto, after everything has
  // succeeded.
  modDocDef *fresh = (modDocDef *)memCalloc(1, sizeof(modDocDef));
  if (!fresh) {
    fclose(f);
    loadMessage = "Bad chunk in scene file.";
    return 0;
  }
  // The developer flag decides whether a bad length opens a dialog during the read. The view
  // camera is the fallback for a file that has no view chunk, because sceneMoveInto copies it back
  // in either case.
  fresh->developer = scene->developer;
  fresh->viewCamera = scene->viewCamera;
  listDef *names = NULL;
  int ok = edit3dRead(f, &h, fresh, &names);
  fclose(f);
  // Both branches need the names to tell linked meshes from those with stored images, so the list
  // is freed only after them.
  if (ok)
    relinkAll(fresh, names);
  else
    freeUnlinkedImages(fresh, names);
  freeNamesList(&names);
  if (!ok) {
    sceneClear(fresh);
    memFree(fresh);
    return 0;
  }
  sceneMoveInto(scene, fresh);
  memFree(fresh);
  loadMessage = loadWarning.c_str();
  // The file holds each face's kind; the renderer in use draws it from its row.
  for (listDef *l = scene->objects; l; l = l->next)
    obj3dSetDrawRow(&((modObjDef *)l->item)->mesh, scene->renderer / 8);
  // A scene of just one object comes up with that object selected.
  if (listCount(scene->objects) == 1) {
    selectionDef *s = selectionNew((modObjDef *)scene->objects->item);
    if (s)
      listAdd(&scene->selection, s);
  }
  // A scene is not left without a camera: the one added stands at z = 150, looks along negative z
  // with y up, and has its frame updated after these fields are set.
  if (!scene->cameras) {
    cameraDef *c = cameraNew();
    if (c) {
      c->name = memStrdup("Camera00");
      c->position.z = 150;
      c->direction.z = -1;
      c->up.y = 1;
      c->fov = 80;
      updateCameraFrame(c);
      listAdd(&scene->cameras, c);
    }
  }
  return 1;
}

// Draws the file's icon, centred, into a raster whose size and pixels the caller provides. A file
// that cannot be opened leaves the target untouched with 0, while one without a usable icon gives
// 0 and a black target. The scene itself is not loaded.
int sceneIconRead(const char *path, rasterDef *target)
{
  if (!target || !path)
    return 0;
  FILE *f = fileOpen(path, "rb");
  if (!f)
    return 0;
  rasterDef *icon = NULL;
  chunkHeaderDef h, sub;
  // The second header is read within the length of the first, and only that first inner chunk is
  // tried.
  if (chunkHeaderRead(f, &h, chunkFileRemaining(f)) && chunkIs(&h, "edit3d  ") && chunkHeaderRead(f, &sub, h.length) &&
      chunkIs(&sub, "raster  ")) {
    icon = (rasterDef *)memCalloc(1, sizeof(rasterDef));
    if (icon && !rasterChunkRead(f, &sub, icon)) {
      memFree(icon);
      icon = NULL;
    }
  }
  fclose(f);
  int64_t n = (int64_t)target->width * target->height;
  // An icon without pixels has nothing to scale: the target stays black.
  if (!icon || icon->width <= 0 || icon->height <= 0) {
    for (int64_t i = 0; i < n; i++)
      target->pixels[i] = 0;
    rasterFree(icon);
    return 0;
  }
  float sx = (float)target->width / icon->width, sy = (float)target->height / icon->height;
  // The smaller ratio keeps the proportions and fits both sides. An icon of 128 by 64 in a target
  // of 64 by 64 has ratios 0.5 and 1, so it becomes 64 by 32 and is placed 16 rows down.
  float scale = sx < sy ? sx : sy;
  int w = (int)(icon->width * scale), hgt = (int)(icon->height * scale);
  for (int64_t i = 0; i < n; i++)
    target->pixels[i] = 0x00CCCCCC;
  // A very flat icon can round to nothing: 1000 by 1 in a 64 by 64 target scales by 0.064 and gets
  // a height of 0. The plain background then stays and the result is still 1, as it is when the
  // resize fails.
  if (w > 0 && hgt > 0) {
    rasterDef *small = rasterResize(icon, w, hgt);
    if (small) {
      rasterPut(target, small, (target->width - w) / 2, (target->height - hgt) / 2);
      rasterFree(small);
    }
  }
  rasterFree(icon);
  return 1;
}
