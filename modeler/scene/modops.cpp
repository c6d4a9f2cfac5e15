// Whole-object operations.
#include "modops.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "facerepl.h"
#include "polysplit.h"
#include "projrec.h"
#include "rfilter.h"
#include "sceneint.h"
#include "skeleton.h"
#include "tables.h"
#include "texture.h"
#include "triangul.h"

namespace {

void transformPoint(point3dDef *p, const mat3dDef *m)
{
  vec3dDef out;
  vec3dTransform(&out, p, m);
  vec3dCopy(p, &out);
}

// The mesh, max, center, the pivot when asked and the skeleton moved by m.
void transformParts(modObjDef *obj, const mat3dDef *m, int withPivot)
{
  obj3dTransform(&obj->mesh, m);
  transformPoint(&obj->max, m);
  transformPoint(&obj->center, m);
  if (withPivot)
    transformPoint(&obj->pivot, m);
  boneTreeTransform(obj->skeleton, m);
}

// T(centre) x a x T(-centre).
void aboutCentre(mat3dDef *out, const mat3dDef *a, const vec3dDef *centre)
{
  // mat3dMul applies its first operand first, so a point is moved to the origin, changed by a and
  // moved back. A scale of 2 about x = 10 takes x = 12 to 2, then 4, then 14, while x = 10 stays
  // put.
  mat3dDef to, back, tmp;
  mat3dIdentity(&to);
  mat3dIdentity(&back);
  to.m[3] = -centre->x;
  to.m[7] = -centre->y;
  to.m[11] = -centre->z;
  back.m[3] = centre->x;
  back.m[7] = centre->y;
  back.m[11] = centre->z;
  mat3dMul(&tmp, &to, a);
  mat3dMul(out, &tmp, &back);
}

}  // namespace

void modObjReverseFaces(modDocDef *doc)
{
  for (listDef *n = doc ? doc->selection : NULL; n; n = n->next) {
    modObjDef *obj = ((selectionDef *)n->item)->object;
    // A second entry of the same object would turn its faces back.
    int seen = 0;
    for (listDef *e = doc->selection; e != n && !seen; e = e->next)
      seen = ((selectionDef *)e->item)->object == obj;
    for (int f = 0; obj && !seen && f < obj->mesh.nbFaces; f++)
      face3dReverse(&obj->mesh.faces[f]);
  }
}

// Reflects in the plane where the axis coordinate equals c: with c = 3, a coordinate of 5 becomes
// 1. Normals are directions, so their component only changes sign. Pivot, skeleton and placement
// matrix keep their values.
void modObjMirror(modObjDef *obj, int axis, float c)
{
  if (!obj || axis < 0 || axis > 2)
    return;
  obj3dDef *m = &obj->mesh;
  for (int i = 0; i < m->nbVertices; i++)
    *vec3dAt(&m->vertices[i], axis) = 2 * c - vec3dGet(&m->vertices[i], axis);
  for (int i = 0; i < m->nbNormals; i++)
    *vec3dAt(&m->normals[i], axis) = -vec3dGet(&m->normals[i], axis);
  for (int f = 0; f < m->nbFaces; f++) {
    face3dDef *face = &m->faces[f];
    // A reflection swaps the winding, so the face is reversed. Its normal is saved first and
    // written back mirrored, which makes the result independent of what face3dReverse does to the
    // normal.
    vec3dDef n = face->norm;
    face3dReverse(face);
    *vec3dAt(&n, axis) = -vec3dGet(&n, axis);
    vec3dCopy(&face->norm, &n);
  }
  obj3dNormalizeFacePlanes(m);
  *vec3dAt(&obj->center, axis) = 2 * c - vec3dGet(&obj->center, axis);
  *vec3dAt(&obj->max, axis) = 2 * c - vec3dGet(&obj->max, axis);
}

// Moves the geometry by the placement matrix but leaves that matrix and the pivot as they are, so
// a second call would move everything again.
void modObjApplyMatrix(modObjDef *obj)
{
  if (obj)
    transformParts(obj, &obj->def.matrix, 0);
}

void modObjTransform(modObjDef *obj, const mat3dDef *m)
{
  if (!obj || !m)
    return;
  transformParts(obj, m, 1);
  mat3dDef placed;
  // m takes effect after the placement so far. The product goes through a local because def.matrix
  // is also an operand.
  mat3dMul(&placed, &obj->def.matrix, m);
  obj->def.matrix = placed;
}

void modObjRotate(modObjDef *obj, int ax, int ay, int az, const vec3dDef *centre)
{
  mat3dDef r, m;
  mat3dIdentity(&r);
  mat3dFromEuler(&r, degIndex(ax), degIndex(ay), degIndex(az));
  // Leaves a pure turn about the origin; the only shift in the final matrix is then the one
  // aboutCentre works out.
  r.m[3] = r.m[7] = r.m[11] = 0.0f;
  aboutCentre(&m, &r, centre);
  modObjTransform(obj, &m);
}

void modObjTranslate(modObjDef *obj, float dx, float dy, float dz)
{
  mat3dDef t;
  mat3dIdentity(&t);
  t.m[3] = dx;
  t.m[7] = dy;
  t.m[11] = dz;
  modObjTransform(obj, &t);
}

// A dry run of modObjTransform that changes nothing, so it has to come before the move. A NULL
// argument counts as finite, matching modObjTransform, which then does nothing.
int modObjTransformIsFinite(const modObjDef *obj, const mat3dDef *m)
{
  if (!obj || !m)
    return 1;
  auto stays = [m](const vec3dDef *q) {
    vec3dDef p;
    vec3dTransform(&p, q, m);
    return vec3dIsFinite(&p);
  };
  for (int i = 0; i < obj->mesh.nbVertices && obj->mesh.vertices; i++)
    if (!stays(&obj->mesh.vertices[i]))
      return 0;
  if (!stays(&obj->max) || !stays(&obj->center) || !stays(&obj->pivot))
    return 0;
  // The accumulated placement can overflow while the points stay finite: an entry of 1e30 scaled
  // by 1e10 gives 1e40, past the float limit of about 3.4e38, though a coordinate of 1e-5 only
  // becomes 1e5.
  mat3dDef placed;
  mat3dMul(&placed, &obj->def.matrix, m);
  for (float v : placed.m)
    if (!isfinite(v))
      return 0;
  return 1;
}

// Returns the index of the first matrix that fails, or -1. Each matrix is tried alone on the
// present geometry, not after the ones before it. Unless objects are selected, only the first
// selection entry is looked at.
int modObjSelectionPastFloatRange(const modDocDef *doc, const mat3dDef *m, int n)
{
  for (int k = 0; k < n; k++)
    for (const listDef *l = doc->selection; l; l = doc->selKind == SEL_OBJECTS ? l->next : NULL) {
      const selectionDef *sel = (const selectionDef *)l->item;
      if (sel && !modObjTransformIsFinite(sel->object, &m[k]))
        return k;
    }
  return -1;
}

// Measures how far float rounding bends the shape by comparing offsets from the first point, so a
// common shift cancels out. Points at 0 and 1 moved by 1e8 both land on 1e8, since floats there
// are 8 apart: the offset is 0 where 1 was exact, an error of 1.
void shapeKeptAdd(shapeKeptDef *s, const vec3dDef *image, const double exact[3])
{
  const float at[3] = {image->x, image->y, image->z};
  // A zero count starts the record afresh, so count is the one field that must be set before the
  // first call.
  if (s->count == 0) {
    s->firstImage = *image;
    for (int k = 0; k < 3; k++)
      s->first[k] = s->lo[k] = s->hi[k] = exact[k];
    s->error = 0;
    s->outOfRange = 0;
  }
  const float first[3] = {s->firstImage.x, s->firstImage.y, s->firstImage.z};
  for (int k = 0; k < 3; k++) {
    // Two coordinates within half the float range can still be subtracted without overflow. The
    // negated test also catches NaN, which fails every comparison.
    if (!(fabsf(at[k]) <= FLT_MAX / 2))
      s->outOfRange = 1;
    s->lo[k] = exact[k] < s->lo[k] ? exact[k] : s->lo[k];
    s->hi[k] = exact[k] > s->hi[k] ? exact[k] : s->hi[k];
    double e = fabs(((double)at[k] - first[k]) - (exact[k] - s->first[k]));
    if (!(e <= s->error))
      s->error = e;
  }
  s->count++;
}

// Gives 1 when the shape is kept within range, 0 when it is lost and -1 when only the range is
// exceeded; a lost shape wins over the range. The error is judged against the largest side of the
// exact box, so a single point, with error 0 and extent 0, passes.
int shapeKeptVerdict(const shapeKeptDef *s)
{
  double extent = 0;
  for (int k = 0; k < 3 && s->count > 0; k++)
    extent = s->hi[k] - s->lo[k] > extent ? s->hi[k] - s->lo[k] : extent;
  if (s->count > 0 && !(s->error <= extent * SHAPE_KEPT_PART))
    return 0;
  return s->outOfRange ? -1 : 1;
}

int modObjTransformKeepsShape(const modObjDef *obj, const mat3dDef *m)
{
  if (!obj || !m)
    return 1;
  shapeKeptDef s = {};
  auto add = [&](const vec3dDef *q) {
    vec3dDef p;
    vec3dTransform(&p, q, m);
    double exact[3];
    // Done in double and without the shift in m[3], m[7] and m[11], which would cancel in the
    // offsets anyway and, when large, would cost them digits.
    for (int k = 0; k < 3; k++)
      exact[k] = (double)m->m[4 * k] * q->x + (double)m->m[4 * k + 1] * q->y + (double)m->m[4 * k + 2] * q->z;
    shapeKeptAdd(&s, &p, exact);
  };
  // The vertices must go before the measures: the first shapeKeptAdd clears outOfRange and would
  // wipe out a flag the measures had set.
  for (int i = 0; i < obj->mesh.nbVertices && obj->mesh.vertices; i++)
    add(&obj->mesh.vertices[i]);
  // The measures stay within range too, but are no part of the shape.
  for (const vec3dDef *q : {(const vec3dDef *)&obj->max, (const vec3dDef *)&obj->center, (const vec3dDef *)&obj->pivot}) {
    vec3dDef p;
    vec3dTransform(&p, q, m);
    if (!(fabsf(p.x) <= FLT_MAX / 2 && fabsf(p.y) <= FLT_MAX / 2 && fabsf(p.z) <= FLT_MAX / 2))
      s.outOfRange = 1;
  }
  return shapeKeptVerdict(&s);
}

// verdict is written only when a matrix fails, with 0 or -1 from shapeKeptVerdict; on a return of
// -1 it keeps the caller's value.
int modObjSelectionLosesShape(const modDocDef *doc, const mat3dDef *m, int n, int *verdict)
{
  for (int k = 0; k < n; k++)
    for (const listDef *l = doc->selection; l; l = doc->selKind == SEL_OBJECTS ? l->next : NULL) {
      const selectionDef *sel = (const selectionDef *)l->item;
      int v = sel ? modObjTransformKeepsShape(sel->object, &m[k]) : 1;
      if (v != 1) {
        *verdict = v;
        return k;
      }
    }
  return -1;
}

void modObjScaleMatrix(mat3dDef *out, float sx, float sy, float sz, const vec3dDef *centre)
{
  mat3dDef s;
  mat3dIdentity(&s);
  s.m[0] = sx;
  s.m[5] = sy;
  s.m[10] = sz;
  aboutCentre(out, &s, centre);
}

void modObjScale(modObjDef *obj, float sx, float sy, float sz, const vec3dDef *centre)
{
  mat3dDef m;
  modObjScaleMatrix(&m, sx, sy, sz, centre);
  modObjTransform(obj, &m);
}

namespace {

// The jitter's pushes: each face, in order, takes the next random offset
// along its plane normal, moving the vertices of out (the mesh's own or a
// copy of them).
void jitterPush(const obj3dDef *m, float amplitude, vertex3dDef *out)
{
  for (int f = 0; f < m->nbFaces; f++) {
    // k runs from 0 to 999, so the offset runs from -amplitude to just under +amplitude. For
    // amplitude 5, k = 0 gives -5, k = 500 about -0.005 and k = 999 about 4.98.
    int k = (rand15() >> 4) % 1000;
    float offset = 2.0f * k * amplitude / 1001.0f - amplitude;
    const face3dDef *face = &m->faces[f];
    for (int c = 0; c < face->nbPoints; c++) {
      int v = face->vertexIndexes[c];
      if (v < 0 || v >= m->nbVertices)
        continue;
      // The pushes add up: a cube corner shared by three faces is moved once along each of their
      // normals. The normals stay those from before the jitter throughout the walk.
      out[v].x += offset * face->norm.x;
      out[v].y += offset * face->norm.y;
      out[v].z += offset * face->norm.z;
    }
  }
}

}  // namespace

// Tries the pushes on a copy of the vertices. It draws from rand15 as modObjJitter does, so it
// foretells that call exactly only if both start from the same generator state.
int modObjJitterIsFinite(const modObjDef *obj, float amplitude)
{
  if (!obj)
    return 1;
  const obj3dDef *m = &obj->mesh;
  std::vector<vertex3dDef> moved(m->vertices, m->vertices + (m->vertices ? m->nbVertices : 0));
  jitterPush(m, amplitude, moved.data());
  for (const vertex3dDef &v : moved)
    if (!vec3dIsFinite(&v))
      return 0;
  return 1;
}

void modObjJitter(modObjDef *obj, float amplitude)
{
  if (!obj)
    return;
  obj3dDef *m = &obj->mesh;
  jitterPush(m, amplitude, m->vertices);
  // The split's new faces land behind the walk, which reaches them too.
  for (int f = 0; f < m->nbFaces; f++)
    obj3dSplitNonPlanarFace(m, f);
  // Has to follow the split, so that the new faces get planes as well, and the push, which left
  // the old normals in place. Smoothing and bounds then work on the final geometry.
  obj3dComputeFacePlanes(m);
  obj3dSmoothByAngle(m, 45);
  modObjUpdateBounds(obj);
}

void modObjTriangulate(modObjDef *obj)
{
  if (obj)
    obj3dTriangulate(&obj->mesh);
}

void modObjMeshRebuild(modObjDef *obj)
{
  if (!obj)
    return;
  // The copy is made before the old mesh is released, so a failure leaves the object unchanged.
  obj3dDef *quads = obj3dCopyQuads(&obj->mesh);
  if (!quads)
    return;
  sceneMeshRelease(&obj->mesh);
  sceneMeshMoveIn(&obj->mesh, quads);
}

void modObjAlign(modObjDef *obj, const vec3dDef *srcPoint, const vec3dDef *srcDir, const vec3dDef *dstPoint,
                 const vec3dDef *dstDir)
{
  if (!obj)
    return;
  // The turn about the whole-degree angle that carries srcPoint onto
  // dstPoint; without a turning axis the matrix stays the identity.
  mat3dDef m;
  mat3dIdentity(&m);
  mat3dFromMove(srcPoint, srcDir, dstPoint, dstDir, &m);
  modObjTransform(obj, &m);
}

void modObjDeleteSelected(modDocDef *doc)
{
  if (!doc || doc->selKind != SEL_OBJECTS)
    return;
  // Each removal frees the records naming its object.
  while (doc->selection) {
    selectionDef *s = (selectionDef *)doc->selection->item;
    // When the removal is refused, the record is taken out here; otherwise the list would never
    // become empty and the loop would not end.
    if (!modDocRemoveObject(doc, s->object)) {
      listRemove(&doc->selection, s);
      selectionFree(s);
    }
  }
}

static int meshUses(const obj3dDef *mesh, const midmapDef *mip)
{
  // A filled slot counts as use even when no face refers to it.
  for (int i = 0; mesh && mesh->textures && i < mesh->nbTextures; i++)
    if (mesh->textures[i] == mip)
      return 1;
  return 0;
}

// The meshes an object's history keeps come back as its mesh (from sds,
// undoing a conversion), so their textures are in use as well.
static int historyUses(const csg3dDef *node, const midmapDef *mip)
{
  if (meshUses(node->mesh, mip))
    return 1;
  for (int i = 0; i < node->childCount && node->children; i++)
    if (node->children[i] && historyUses(node->children[i], mip))
      return 1;
  return 0;
}

const char *textureFindUser(const midmapDef *mip)
{
  // The result lives in this buffer until the next call and is not the caller's to free. Names are
  // cut at 1023 characters, and an unnamed user gives an empty string, so only NULL means unused.
  static char found[1024];
  for (listDef *n = modDoc.objects; n; n = n->next) {
    const modObjDef *obj = (const modObjDef *)n->item;
    int used = meshUses(&obj->mesh, mip) || historyUses(&obj->def, mip);
    // Projectors point at scene textures too: a texture one of them maps is
    // in use even when no face shows it.
    for (int i = 0; i < obj->projectorCount && obj->projectors && !used; i++) {
      const txtProjDef *p = obj->projectors[i];
      const textureDef *maps[4] = {p ? p->texture : NULL, p ? p->glossTexture : NULL, p ? p->bumpTexture : NULL,
                                   p ? p->alphaTexture : NULL};
      for (const textureDef *t : maps)
        used = used || (t && t->mipmap == mip);
    }
    if (used) {
      snprintf(found, sizeof found, "%s", obj->def.name ? obj->def.name : "");
      return found;
    }
  }
  return NULL;
}

int textureIsRegistered(const midmapDef *mip)
{
  for (listDef *n = modDoc.textures; n; n = n->next)
    if (((const textureDef *)n->item)->mipmap == mip)
      return 1;
  return 0;
}

// Faces textured through a slot whose pyramid the document does not hold
// lose their maps, and the slot is emptied: its pyramid went with its scene.
static void dropMissingSlots(obj3dDef *mesh)
{
  for (int slot = 0; slot < mesh->nbTextures; slot++) {
    if (textureIsRegistered(mesh->textures[slot]))
      continue;
    // The slot is emptied rather than removed, so the slot numbers held by other faces stay valid.
    // The pyramid is not freed here.
    mesh->textures[slot] = NULL;
    for (int f = 0; f < mesh->nbFaces; f++) {
      face3dDef *face = &mesh->faces[f];
      if (face3dTextureIndex(face) != slot)
        continue;
      face3dClearMaps(face);
    }
  }
}

void modObjDropMissingTextures(obj3dDef *mesh)
{
  if (!mesh)
    return;
  // No modObjEditBegin and modObjEditEnd surround this clean-up, so an object's bone weights,
  // morphs and projectors would not follow it; modObjDropMissingRefs does that for a whole object.
  obj3dCleanUp(mesh);
  dropMissingSlots(mesh);
}

void modObjDropMissingMaterials(obj3dDef *mesh)
{
  if (!mesh)
    return;
  // The default materials are added by hand so that faces using them keep them. Membership goes by
  // address, so the lookup does not read a material that may already be gone.
  std::unordered_set<const rawMaterialDef *> held = {&defaultMat, &defaultSmoothMat};
  for (listDef *n = modDoc.materials; n; n = n->next)
    held.insert((const rawMaterialDef *)n->item);
  for (int f = 0; f < mesh->nbFaces; f++)
    if (!held.count(face3dMaterial(&mesh->faces[f])))
      face3dSetMaterial(&mesh->faces[f], &defaultMat);
}

// The meshes kept in the history below node.
static void dropMissingInHistory(csg3dDef *node)
{
  if (node->mesh) {
    dropMissingSlots(node->mesh);
    modObjDropMissingMaterials(node->mesh);
  }
  for (int i = 0; i < node->childCount; i++)
    if (node->children[i])
      dropMissingInHistory(node->children[i]);
}

// Projector maps whose texture the document does not hold: no map.
static void dropMissingProjectorMaps(modObjDef *obj)
{
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++) {
    txtProjDef *p = obj->projectors[i];
    if (!p)
      continue;
    for (int k = 0; k < 4; k++) {
      textureDef **map = txtProjMap(p, k);
      // Only the pointer is cleared: the projector stays, along with its other maps.
      if (*map && !listContains(&modDoc.textures, *map))
        *map = NULL;
    }
  }
}

// The rules of modObjDropMissingRefs past cleaning the mesh.
static void dropMissing(modObjDef *obj, void * = NULL)
{
  // Nothing here renumbers vertices or faces, so no edit trace is needed. The ignored second
  // parameter lets the function serve as the callback of modDocForEachKeptObject.
  dropMissingSlots(&obj->mesh);
  modObjDropMissingMaterials(&obj->mesh);
  dropMissingInHistory(&obj->def);
  dropMissingProjectorMaps(obj);
}

void modObjDropMissingRefs(modObjDef *obj)
{
  if (!obj)
    return;
  modObjEditDef edit;
  // With a NULL document, bone weights, morph targets and projector faces follow the clean-up, but
  // vertex selection records are not updated.
  modObjEditBegin(&edit, NULL, obj);
  obj3dCleanUp(&obj->mesh);
  modObjEditEnd(&edit);
  dropMissing(obj);
}

// Leaves out the clean-up because it could change the vertex, normal and face counts, which
// modObjRestorable compares before a kept copy may be put back.
void modObjDropMissingKept(modObjDef *obj)
{
  if (obj)
    dropMissing(obj);
}

void modDocForgetFreedInKept() { modDocForEachKeptObject(&modDoc, dropMissing, NULL); }
