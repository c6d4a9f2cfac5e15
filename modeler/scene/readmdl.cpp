// Half-Life MDL import.
#include "readmdl.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "meshchunk.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "raster.h"
#include "scnbytes.h"
#include "skeleton.h"
#include "vec3d.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// The limit handed to scnLoadFile, 2^30 bytes.
const int64_t kMaxFile = (int64_t)1 << 30;
const int kMaxBones = 1024;
// With both sides limited, a texture has at most 8192 * 8192 = 67,108,864 pixels.
const int kMaxTextureSide = 8192;

// A view of the caller's bytes, which must outlive it. i32, f32, i16 and fixedName do not test
// their offset; the range must have been checked before, by inside or by the header size test in
// mdlReadMem.
struct mdlFileDef {
  const uint8_t *data;
  int64_t size;
};

int32_t i32(const mdlFileDef *f, int64_t at)
{
  scnReaderDef r;
  scnReaderInit(&r, f->data + at, 4);
  return (int32_t)scnGetLe32(&r);
}

float f32(const mdlFileDef *f, int64_t at)
{
  scnReaderDef r;
  scnReaderInit(&r, f->data + at, 4);
  return scnGetLeFloat(&r);
}

int16_t i16(const mdlFileDef *f, int64_t at)
{
  scnReaderDef r;
  scnReaderInit(&r, f->data + at, 2);
  return scnGetLeS16(&r);
}

// count records of size bytes at offset lie inside the file.
int inside(const mdlFileDef *f, int64_t offset, int64_t count, int64_t size)
{
  // The comparison with f->size comes first, so the subtraction cannot go negative. Negative
  // counts and offsets, which a damaged file can hold, are refused here too, so callers need no
  // test of their own for them.
  return offset >= 0 && count >= 0 && offset <= f->size && count * size <= f->size - offset;
}

std::string fixedName(const mdlFileDef *f, int64_t at, int64_t n)
{
  return std::string((const char *)f->data + at, strnlen((const char *)f->data + at, (size_t)n));
}

// The bone's turn from its three angles in radians: about x, then y, then z
// (R = Rz Ry Rx), fractions kept.  Whole degrees tilted every model by up to
// a degree, and the turns taken in another order misplaced bones turned
// about two axes.
void boneRotation(mat3dDef *m, float x, float y, float z)
{
  // Only the nine turning terms are written; the caller sets the matrix to identity first and
  // fills in the offsets m[3], m[7] and m[11] afterwards. A quarter turn about z alone gives e[0]
  // = 0, e[1] = -1, e[4] = 1 and e[5] = 0, within rounding.
  float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  float *e = m->m;
  e[0] = cz * cy;
  e[1] = cz * sy * sx - sz * cx;
  e[2] = cz * sy * cx + sz * sx;
  e[4] = sz * cy;
  e[5] = sz * sy * sx + cz * cx;
  e[6] = sz * sy * cx - cz * sx;
  e[8] = -sy;
  e[9] = cy * sx;
  e[10] = cy * cx;
}

void boneFree(boneDef *b)
{
  if (!b)
    return;
  boneClear(b);
  memFree(b);
}

// The bone table as a tree, fathers before sons (pre-order ids = table
// order); NULL when it is refused.  *table receives the bone of every index.
boneDef *readBones(const mdlFileDef *f, std::vector<boneDef *> *table)
{
  // The fixed header offsets lie within the 244 bytes that mdlReadMem has asked for. Each bone
  // record takes 112 bytes: the name at 0, the father's index at 32, the position at 64 and the
  // angles at 76.
  int32_t n = i32(f, 140), at = i32(f, 144);
  if (n < 1 || n > kMaxBones || !inside(f, at, n, 112))
    return NULL;
  boneDef *root = NULL;
  int ok = 1;
  for (int i = 0; i < n && ok; i++) {
    int64_t rec = at + 112 * (int64_t)i;
    int32_t parent = i32(f, rec + 32);
    boneDef *b = (boneDef *)memCalloc(1, sizeof(boneDef));
    if (!b || !(b->name = memStrdup(fixedName(f, rec, 32).c_str()))) {
      if (b)
        memFree(b);
      ok = 0;
      break;
    }
    // Entered before the checks below, so that the failure path can find and free this bone even
    // when it was never linked to a father.
    table->push_back(b);
    b->id = i;
    b->minXRot = b->minYRot = b->minZRot = -180;
    b->maxXRot = b->maxYRot = b->maxZRot = 180;
    b->xAxis.y = 1;
    b->yAxis.z = 1;
    b->zAxis.x = 1;
    b->length = 10;
    // A refused angle does not leave the loop at once: the bone is still linked if its father is
    // valid, and the loop condition then ends the reading.
    float ax = f32(f, rec + 76), ay = f32(f, rec + 80), az = f32(f, rec + 84);
    if (!isfinite(ax) || !isfinite(ay) || !isfinite(az))
      ok = 0;
    mat3dIdentity(&b->matrix);
    boneRotation(&b->matrix, ax, ay, az);
    b->matrix.m[3] = f32(f, rec + 64);
    b->matrix.m[7] = f32(f, rec + 68);
    b->matrix.m[11] = f32(f, rec + 72);
    // Bone 0 can only be the root, as no index lies before it. Since each father must have a lower
    // index than his son, the table entry exists when it is looked up and the links cannot form a
    // circle.
    if (parent == -1) {
      if (root)
        ok = 0;  // a second root
      else
        root = b;
    } else if (parent < 0 || parent >= i) {
      ok = 0;  // a father must come before his sons
    } else {
      boneDef *father = (*table)[parent];
      // The array of sons grows by one: the new one is filled before the old one is freed, so when
      // memory runs out the father still has his old list.
      boneDef **sons = (boneDef **)memAlloc((int64_t)(father->nbSons + 1) * sizeof(boneDef *));
      if (!sons) {
        ok = 0;
        break;
      }
      if (father->nbSons)
        memcpy(sons, father->sons, father->nbSons * sizeof(boneDef *));
      if (father->sons)
        memFree(father->sons);
      sons[father->nbSons++] = b;
      father->sons = sons;
      b->father = father;
      b->jointKind = BONE_JOINT_ROTATION;
    }
  }
  if (!ok || !root) {
    // Bones not yet in the tree are freed one by one, then the tree.
    for (boneDef *b : *table)
      if (b != root && !b->father)
        boneFree(b);
    boneTreeFree(root);
    table->clear();
    return NULL;
  }
  // Up to here each matrix is relative to the father. This call makes them absolute, which
  // readModel relies on when it places vertices and normals.
  mdlBoneTreePose(root);
  return root;
}

// The file's textures as rasters; 0 when one lies outside the file.
int readTextures(const mdlFileDef *f, std::vector<rasterDef *> *out)
{
  // Rasters already made stay in out when this fails; the caller frees them in either case. A
  // table offset of 0 counts as success with no textures, and the models are then built
  // untextured.
  int32_t n = i32(f, 180), at = i32(f, 184);
  if (at == 0)
    return 1;
  if (n < 0 || !inside(f, at, n, 80))
    return 0;
  for (int i = 0; i < n; i++) {
    int64_t rec = at + 80 * (int64_t)i;
    int32_t w = i32(f, rec + 68), h = i32(f, rec + 72), pix = i32(f, rec + 76);
    // The pixel data is one palette index per pixel, directly followed by 256 colours of 3 bytes,
    // which are the 768 added here.
    if (w < 1 || h < 1 || w > kMaxTextureSide || h > kMaxTextureSide || !inside(f, pix, (int64_t)w * h + 768, 1))
      return 0;
    rasterDef *r = rasterNew(w, h, 0);
    if (!r)
      return 0;
    out->push_back(r);
    const uint8_t *idx = f->data + pix, *pal = idx + (int64_t)w * h;
    for (int64_t k = 0; k < (int64_t)w * h; k++) {
      // Index 255 reads palette bytes 765 to 767, the last ones covered by the range check.
      const uint8_t *c = pal + 3 * idx[k];
      r->pixels[k] = (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
    }
  }
  return 1;
}

// One entry of a triangle command, four 16-bit values: vertex number, normal number and the two
// texture coordinates.
struct cornerDef {
  int v, n, s, t;
};

// One model as a mesh; NULL when the file's data for it is refused.
obj3dDef *readModel(const mdlFileDef *f, int64_t rec, const std::vector<boneDef *> &bones,
                    const std::vector<rasterDef *> &textures, std::vector<int> *vertexBone)
{
  // Reads the counts and offsets of the model record, checks every table, then fills vertices,
  // normals, textures and faces in that order. After obj3dNew a failure only clears ok, which
  // stops the later steps, and the mesh ends in xchMeshDone.
  int32_t nMesh = i32(f, rec + 72), oMesh = i32(f, rec + 76), nv = i32(f, rec + 80), oVb = i32(f, rec + 84),
          oV = i32(f, rec + 88), nn = i32(f, rec + 92), oNb = i32(f, rec + 96), oN = i32(f, rec + 100);
  int nb = (int)bones.size();
  if (!inside(f, oMesh, nMesh, 20) || !inside(f, oVb, nv, 1) || !inside(f, oV, nv, 12) || !inside(f, oNb, nn, 1) ||
      !inside(f, oN, nn, 12))
    return NULL;
  // The triangle counts of all mesh records are added up first, because the faces of all of them
  // share one array that is not enlarged later.
  int64_t total = 0;
  for (int i = 0; i < nMesh; i++) {
    int32_t t = i32(f, oMesh + 20 * (int64_t)i);
    if (t < 0)
      return NULL;
    total += t;
  }
  if (total > INT32_MAX / 2 || total * 12 > f->size)
    return NULL;  // every triangle needs at least a command entry in the file

  obj3dDef *m = obj3dNew();
  int ok = m != NULL;
  vertexBone->assign(nv, 0);
  if (ok && nv > 0)
    ok = (m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef))) != NULL;
  for (int v = 0; ok && v < nv; v++) {
    // One byte per vertex names its bone. It is kept in vertexBone, from which modelSkeleton later
    // attaches the vertex to the bone.
    int b = f->data[oVb + v];
    if (b >= nb) {
      ok = 0;
      break;
    }
    (*vertexBone)[v] = b;
    vec3dDef p = {f32(f, oV + 12 * (int64_t)v), f32(f, oV + 12 * (int64_t)v + 4), f32(f, oV + 12 * (int64_t)v + 8)};
    // Positions are stored relative to their bone, so they need the absolute matrix left by
    // mdlBoneTreePose.
    vec3dTransform(&m->vertices[v], &p, &bones[b]->matrix);
    m->nbVertices = v + 1;
  }
  if (ok && nn > 0)
    ok = (m->normals = (vertex3dDef *)memCalloc(nn, sizeof(vertex3dDef))) != NULL;
  for (int k = 0; ok && k < nn; k++) {
    int b = f->data[oNb + k];
    if (b >= nb) {
      ok = 0;
      break;
    }
    vec3dDef p = {f32(f, oN + 12 * (int64_t)k), f32(f, oN + 12 * (int64_t)k + 4), f32(f, oN + 12 * (int64_t)k + 8)};
    // A normal is a direction, so it is turned but not moved by the bone's offset.
    vec3dRotate(&m->normals[k], &p, &bones[b]->matrix);
    m->nbNormals = k + 1;
  }
  int nt = (int)textures.size();
  if (ok && nt > 0) {
    ok = (m->textures = (midmapDef **)memCalloc(nt, sizeof(midmapDef *))) != NULL;
    for (int i = 0; ok && i < nt; i++) {
      // Every model gets its own pyramids from the shared rasters, so that each mesh can be freed
      // without touching another.
      ok = (m->textures[i] = midmapNew(textures[i], MIDMAP_RASTER)) != NULL;
      m->nbTextures = i + 1;
    }
  }
  if (ok && total > 0)
    ok = (m->faces = face3dArrayNew((int)total)) != NULL;

  for (int i = 0; ok && i < nMesh; i++) {
    int64_t mr = oMesh + 20 * (int64_t)i;
    int64_t at = i32(f, mr + 4);
    int32_t skin = i32(f, mr + 8);
    // A skin number outside the texture table leaves the faces of this mesh untextured instead of
    // refusing the model.
    int tex = skin >= 0 && skin < nt ? skin : -1;
    for (;;) {
      if (!inside(f, at, 1, 2)) {
        ok = 0;
        break;
      }
      // The sign selects the form and 0 ends the list: 5 is a strip of 5 corners, giving 3
      // triangles, and -4 is a fan of 4 corners, giving 2. Each round moves at forward by at least
      // 2 bytes, so even a list without an end mark stops at the end of the file.
      int count = i16(f, at);
      at += 2;
      if (count == 0)
        break;
      int strip = count > 0, n = strip ? count : -count;
      if (!inside(f, at, n, 8)) {
        ok = 0;
        break;
      }
      std::vector<cornerDef> e(n);
      for (int k = 0; k < n; k++, at += 8) {
        e[k] = {i16(f, at), i16(f, at + 2), i16(f, at + 4), i16(f, at + 6)};
        // Normal numbers are tested only when the model has normals; otherwise they are not used.
        if (e[k].v < 0 || e[k].v >= nv || (nn > 0 && (e[k].n < 0 || e[k].n >= nn)))
          ok = 0;
      }
      // The array holds total faces, so triangles beyond the announced count are left out.
      for (int k = 2; ok && k < n && m->nbFaces < total; k++) {
        cornerDef c[3];
        // A fan gives corners (1, 0, 2), then (2, 0, 3). A strip gives (1, 0, 2), (1, 2, 3), (3,
        // 2, 4): its odd triangles swap the first two corners, without which every second face
        // would turn the other way.
        if (!strip) {
          c[0] = e[k - 1], c[1] = e[0], c[2] = e[k];
        } else if (k % 2 == 0) {
          c[0] = e[k - 1], c[1] = e[k - 2], c[2] = e[k];
        } else {
          c[0] = e[k - 2], c[1] = e[k - 1], c[2] = e[k];
        }
        face3dDef *fc = &m->faces[m->nbFaces];
        if (!(fc->vertexIndexes = (int *)memAlloc(3 * sizeof(int))) ||
            (nn > 0 && !(fc->normalIndexes = (int *)memAlloc(3 * sizeof(int))))) {
          // The first index array may exist although the second failed, so the face is counted to
          // keep it within the mesh that xchMeshDone receives.
          m->nbFaces++;
          ok = 0;
          break;
        }
        m->nbFaces++;
        fc->nbPoints = 3;
        for (int j = 0; j < 3; j++) {
          fc->vertexIndexes[j] = c[j].v;
          if (fc->normalIndexes)
            fc->normalIndexes[j] = c[j].n;
        }
        if (tex >= 0) {
          if (!face3dSetTexture(fc, tex)) {
            ok = 0;
            break;
          }
          for (int j = 0; j < 3; j++) {
            face3dTexturePos(fc)[j][0] = c[j].s;
            face3dTexturePos(fc)[j][1] = c[j].t;
          }
        }
        if (strip)
          fc->drawFunc = tex >= 0 ? draw3dFaceTexturePhong : fc->normalIndexes ? draw3dFacePhong : draw3dFaceFlat;
      }
      if (!ok)
        break;
    }
  }
  return xchMeshDone(m, ok);
}

// A copy of the tree for one model: its rest matrices and ids kept, each
// vertex weighted 1.0 on its bone.  NULL when memory runs out.
boneDef *modelSkeleton(boneDef *root, const std::vector<int> &vertexBone)
{
  // The copy has the same shape as the original, so the two lists run in step and pair each bone
  // with its duplicate. byIndex then leads from a bone's index in the file, kept as its id, to the
  // duplicate that takes the vertices.
  boneDef *copy = boneTreeDup(root);
  if (!copy)
    return NULL;
  listDef *from = boneTreeList(root), *to = boneTreeList(copy);
  std::vector<boneDef *> byIndex(boneTreeCount(root), NULL);
  for (listDef *a = from, *b = to; a && b; a = a->next, b = b->next) {
    boneDef *src = (boneDef *)a->item, *dst = (boneDef *)b->item;
    dst->matrix = src->matrix;
    dst->id = src->id;
    if (src->id >= 0 && src->id < (int)byIndex.size())
      byIndex[src->id] = dst;
  }
  listFree(&from);
  listFree(&to);
  for (int v = 0; v < (int)vertexBone.size(); v++)
    if (byIndex[vertexBone[v]])
      boneAddVertex(byIndex[vertexBone[v]], v);
  return copy;
}

}  // namespace

// Works from the root down, so the father's matrix is already absolute when a son is multiplied
// with it. It must run only once on a tree, as a second run would apply the fathers again. With
// unturned bones, a father at (10, 0, 0) and a son offset by (0, 5, 0) put the son's centre at
// (10, 5, 0).
void mdlBoneTreePose(boneDef *bone)
{
  if (!bone)
    return;
  if (bone->father)
    mat3dMul(&bone->matrix, &bone->matrix, &bone->father->matrix);
  // The axes are copied first because each result is written back to the field it is computed
  // from.
  point3dDef axes[3] = {bone->xAxis, bone->yAxis, bone->zAxis};
  vec3dRotate(&bone->xAxis, &axes[0], &bone->matrix);
  vec3dRotate(&bone->yAxis, &axes[1], &bone->matrix);
  vec3dRotate(&bone->zAxis, &axes[2], &bone->matrix);
  vec3dDef origin = {0, 0, 0};
  vec3dTransform(&bone->center, &origin, &bone->matrix);
  for (int i = 0; i < bone->nbSons; i++)
    mdlBoneTreePose(bone->sons[i]);
}

void mdlListsFree(listDef **meshes, listDef **names, listDef **skeletons)
{
  // The pyramids are reached through the mesh, so they have to go before it.
  for (listDef *l = *meshes; l; l = l->next) {
    meshFreePyramids((obj3dDef *)l->item);
    obj3dFree((obj3dDef *)l->item);
  }
  listFree(meshes);
  listFreeWith(names, listFreeItem);
  for (listDef *l = *skeletons; l; l = l->next)
    boneTreeFree((boneDef *)l->item);
  listFree(skeletons);
}

// Reads the bones first, then the textures, then each model of each body part with its own
// skeleton copy and name. The three lists stay parallel: entry i of each belongs to the same
// model. On failure all three are emptied, so the caller gets either every model or none.
int mdlReadMem(const void *data, int64_t size, listDef **meshes, listDef **names, listDef **skeletons)
{
  *meshes = *names = *skeletons = NULL;
  mdlFileDef f = {(const uint8_t *)data, size};
  // The size is tested before any byte is read; 244 bytes cover every header field used, the last
  // of them at offset 208.
  if (size < 244 || memcmp(data, "IDST", 4) != 0 || i32(&f, 4) != 10)
    return 0;
  int32_t nParts = i32(&f, 204), oParts = i32(&f, 208);
  if (nParts < 1 || !inside(&f, oParts, nParts, 76))
    return 0;  // texture-only files hold no models
  std::vector<boneDef *> bones;
  boneDef *root = readBones(&f, &bones);
  if (!root)
    return 0;
  std::vector<rasterDef *> textures;
  int ok = readTextures(&f, &textures);
  // Models appended in file order: the lists are built at the head, then turned.
  for (int p = 0; ok && p < nParts; p++) {
    int64_t part = oParts + 76 * (int64_t)p;
    int32_t nModels = i32(&f, part + 64), oModels = i32(&f, part + 72);
    if (!inside(&f, oModels, nModels, 112)) {
      ok = 0;
      break;
    }
    for (int i = 0; ok && i < nModels; i++) {
      int64_t rec = oModels + 112 * (int64_t)i;
      std::vector<int> vertexBone;
      obj3dDef *m = readModel(&f, rec, bones, textures, &vertexBone);
      boneDef *skeleton = m ? modelSkeleton(root, vertexBone) : NULL;
      char *name = m ? memStrdup(fixedName(&f, rec, 64).c_str()) : NULL;
      // When the mesh does not get into the list, nothing else owns these three, so they are freed
      // here. Models added earlier are freed through the lists below.
      if (!m || !skeleton || !name || listAdd(meshes, m) < 0) {
        if (m)
          meshFreePyramids(m);
        obj3dFree(m);
        boneTreeFree(skeleton);
        if (name)
          memFree(name);
        ok = 0;
        break;
      }
      listAdd(names, name);
      listAdd(skeletons, skeleton);
    }
  }
  // The rasters and the original bone tree served only as sources; the meshes hold their own
  // pyramids and the skeletons are copies.
  for (rasterDef *r : textures)
    rasterFree(r);
  boneTreeFree(root);
  // The last two listAdd calls are not tested where they are made; a failed one shows here as
  // lists of unequal length.
  if (!ok || listCount(*meshes) != listCount(*names) || listCount(*meshes) != listCount(*skeletons)) {
    mdlListsFree(meshes, names, skeletons);
    return 0;
  }
  // All three lists must be turned together, or names and skeletons would belong to the wrong
  // meshes.
  listReverse(meshes);
  listReverse(names);
  listReverse(skeletons);
  return 1;
}

// Makes one object in modDoc for each model and returns the last one created, or NULL when the
// file was refused or no object could be made.
modObjDef *importMdlFile(const char *path)
{
  std::vector<uint8_t> bytes;
  if (!scnLoadFile(path, &bytes, kMaxFile))
    return NULL;
  listDef *meshes, *names, *skeletons;
  if (!mdlReadMem(bytes.data(), (int64_t)bytes.size(), &meshes, &names, &skeletons))
    return NULL;
  modObjDef *last = NULL;
  listDef *n = names, *s = skeletons;
  for (listDef *l = meshes; l; l = l->next, n = n->next, s = s->next) {
    modObjDef *obj = modObjNew(&modDoc, 128, (const char *)n->item, (obj3dDef *)l->item);
    l->item = NULL;  // taken over (or released) by modObjNew
    // The skeleton changes hands only when there is an object to hold it. Otherwise it stays in
    // its list and is freed with the rest below, which is why a taken one is set to NULL there.
    if (obj) {
      obj->skeleton = (boneDef *)s->item;
      s->item = NULL;
      last = obj;
    }
  }
  listFree(&meshes);
  listFreeWith(&names, listFreeItem);
  for (listDef *l = skeletons; l; l = l->next)
    boneTreeFree((boneDef *)l->item);
  listFree(&skeletons);
  return last;
}
