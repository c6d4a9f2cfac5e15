// Bone trees: copy, release, numbering and walks.
#include "skeleton.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "sceneint.h"

// A bone's own arrays and name, not its sons.
static void boneFreeOne(boneDef *b)
{
  // sceneForget gets the address while the record still exists, so the call has to stay ahead of
  // memFree.
  sceneForget(b, sizeof *b);
  sceneFree(b->name);
  sceneFree(b->vertexIndexes);
  sceneFree(b->weights);
  sceneFree(b->sons);
  memFree(b);
}

// Frees depth first: the sons go before the array that holds their pointers and before the bone
// itself. The father's sons array is not touched, so a subtree that is still linked would leave a
// dangling slot there.
void boneTreeFree(boneDef *root)
{
  if (!root)
    return;
  for (int i = 0; i < root->nbSons && root->sons; i++)
    boneTreeFree(root->sons[i]);
  boneFreeOne(root);
}

// Copies recursively and keeps son order and NULL slots, so each copied bone has the same
// pre-order place as its source; sequenceListRepoint relies on that to move joints to the copy.
// The id is not copied and stays 0 until boneTreeNumber runs, the matrix restarts as identity, and
// the top bone gets no father even when the source has one.
boneDef *boneTreeDup(const boneDef *root)
{
  if (!root)
    return NULL;
  boneDef *b = (boneDef *)memCalloc(1, sizeof(boneDef));
  if (!b)
    return NULL;
  int ok = 1;
  b->name = memStrdup(root->name);
  b->xAxis = root->xAxis;
  b->yAxis = root->yAxis;
  b->zAxis = root->zAxis;
  b->center = root->center;
  b->length = root->length;
  b->vertexIndexes = (int *)sceneCopyArray(root->vertexIndexes, root->nbVertices, sizeof(int), &ok);
  b->weights = (float *)sceneCopyArray(root->weights, root->nbVertices, sizeof(float), &ok);
  // The count is taken over only when both arrays exist, so a bone with just one of them ends up
  // with no weights instead of a count that overruns an array.
  b->nbVertices = b->vertexIndexes && b->weights ? root->nbVertices : 0;
  b->jointKind = root->jointKind;
  b->minTrans = root->minTrans;
  b->maxTrans = root->maxTrans;
  b->minXRot = root->minXRot;
  b->maxXRot = root->maxXRot;
  b->minYRot = root->minYRot;
  b->maxYRot = root->maxYRot;
  b->minZRot = root->minZRot;
  b->maxZRot = root->maxZRot;
  mat3dIdentity(&b->matrix);
  if (root->nbSons > 0 && root->sons) {
    b->sons = (boneDef **)memCalloc(root->nbSons, sizeof(boneDef *));
    ok &= b->sons != NULL;
    for (int i = 0; b->sons && i < root->nbSons; i++) {
      b->sons[i] = boneTreeDup(root->sons[i]);
      // A NULL copy is a failure only when the source slot held a bone; an empty slot is carried
      // over as empty.
      if (!b->sons[i] && root->sons[i]) {
        ok = 0;
        break;
      }
      if (b->sons[i])
        b->sons[i]->father = b;
      // The count grows with the sons actually copied, so boneTreeFree on the failure path walks
      // just the filled part of the array.
      b->nbSons = i + 1;
    }
  }
  if (!ok) {
    boneTreeFree(b);
    return NULL;
  }
  return b;
}

static void countBones(const boneDef *b, int *n)
{
  (*n)++;
  for (int i = 0; i < b->nbSons && b->sons; i++)
    if (b->sons[i])
      countBones(b->sons[i], n);
}

// Counts the root as well, so a lone bone gives 1; NULL gives 0 and empty son slots are not
// counted.
int boneTreeCount(const boneDef *root)
{
  int n = 0;
  if (root)
    countBones(root, &n);
  return n;
}

static void listBones(boneDef *b, listDef **head)
{
  listAdd(head, b);
  for (int i = 0; i < b->nbSons && b->sons; i++)
    if (b->sons[i])
      listBones(b->sons[i], head);
}

// The walk adds a father before its sons, and the finished list is reversed once at the end. The
// list refers to the tree's own bones, so freeing it with listFree must come before any bone in it
// is freed if the items are still to be used.
listDef *boneTreeList(boneDef *root)
{
  listDef *head = NULL;
  if (root)
    listBones(root, &head);
  listReverse(&head);
  return head;
}

static void numberBones(boneDef *b, int *next)
{
  b->id = (*next)++;
  for (int i = 0; i < b->nbSons && b->sons; i++)
    if (b->sons[i])
      numberBones(b->sons[i], next);
}

// Gives ids 0, 1, 2 ... in pre-order, the same numbers boneTreeNth and boneTreeIndexOf work with.
// Adding or removing a bone does not renumber: a bone from boneNewChild keeps id 0 until this is
// called again.
void boneTreeNumber(boneDef *root)
{
  int next = 0;
  if (root)
    numberBones(root, &next);
}

// Pre-order search: the bone at *index (counting down), or NULL.
static boneDef *nthBone(boneDef *b, int *index)
{
  // One counter is shared by the whole walk and drops by one per visited bone. With a root whose
  // sons are A (with son A1) and B, index 2 reads 2 at the root, 1 at A and 0 at A1, which is
  // returned. An index past the last bone runs out of bones first and gives NULL.
  if ((*index)-- == 0)
    return b;
  for (int i = 0; i < b->nbSons && b->sons; i++) {
    if (!b->sons[i])
      continue;
    boneDef *r = nthBone(b->sons[i], index);
    if (r)
      return r;
  }
  return NULL;
}

boneDef *boneTreeNth(boneDef *root, int index)
{
  if (!root || index < 0)
    return NULL;
  return nthBone(root, &index);
}

// Adds one to pos for every bone visited before the match, including whole subtrees of earlier
// sons, and stops counting as soon as the bone is found. The comparison is by address, not by id
// or name.
static int findBone(const boneDef *b, const boneDef *bone, int *pos)
{
  if (b == bone)
    return 1;
  (*pos)++;
  for (int i = 0; i < b->nbSons && b->sons; i++)
    if (b->sons[i] && findBone(b->sons[i], bone, pos))
      return 1;
  return 0;
}

// Inverse of boneTreeNth: the root gives 0. A NULL argument or a bone outside the tree gives -1,
// so callers must test before using the result as an index.
int boneTreeIndexOf(const boneDef *root, const boneDef *bone)
{
  int pos = 0;
  if (!root || !bone || !findBone(root, bone, &pos))
    return -1;
  return pos;
}

// ---- Building and editing ----------------------------------------------------

static void setLimits(boneDef *b)
{
  // Equal limits of 0 leave no room for translation, while the rotations get the full circle in
  // degrees.
  b->minTrans = b->maxTrans = 0;
  b->minXRot = b->minYRot = b->minZRot = -180;
  b->maxXRot = b->maxYRot = b->maxZRot = 180;
  mat3dIdentity(&b->matrix);
}

template <typename T>
static void setVec(T *p, float x, float y, float z)
{
  // The templates' targets may have members besides x, y and z; they are zeroed here, so anything
  // stored in them before the call is lost.
  memset(p, 0, sizeof *p);
  p->x = x;
  p->y = y;
  p->z = z;
}

// The root bone starts at the middle of the mesh's box on its largest z side and points down the z
// axis to the smallest z. For a mesh from z = -10 to z = 30 the center has z 30 and the length is
// 40, so the end lies at -10. Every vertex is attached with weight 1, which makes the whole mesh
// follow the root until other bones take vertices over.
boneDef *boneNewRoot(const obj3dDef *mesh)
{
  boneDef *b = (boneDef *)memCalloc(1, sizeof(boneDef));
  if (!b)
    return NULL;
  b->name = memStrdup("root");
  // The three axes form a right-handed frame: z cross x gives y, the same relation boneNewChild,
  // boneReframe and transformBone rebuild.
  setVec(&b->xAxis, -1, 0, 0);
  setVec(&b->yAxis, 0, 1, 0);
  setVec(&b->zAxis, 0, 0, -1);
  vec3dDef min, max;
  obj3dBoundingBox(mesh, &min, &max);
  setVec(&b->center, (min.x + max.x) / 2, (min.y + max.y) / 2, max.z);
  b->length = max.z - min.z;
  int n = mesh->nbVertices;
  if (n > 0) {
    b->vertexIndexes = (int *)memAlloc((int64_t)n * sizeof(int));
    b->weights = (float *)memAlloc((int64_t)n * sizeof(float));
    if (!b->vertexIndexes || !b->weights) {
      boneTreeFree(b);
      return NULL;
    }
    for (int i = 0; i < n; i++) {
      b->vertexIndexes[i] = i;
      b->weights[i] = 1.0f;
    }
    // Set only once both arrays are filled; a mesh without vertices keeps NULL arrays and a count
    // of 0.
    b->nbVertices = n;
  }
  setLimits(b);
  return b;
}

// Appends son to bone's sons; 0 when memory runs out.
static int appendSon(boneDef *bone, boneDef *son)
{
  // A new array is built and the old one freed only after the copy, so a failed allocation leaves
  // the father and its sons as they were and the caller still owns son.
  boneDef **a = (boneDef **)memAlloc((int64_t)(bone->nbSons + 1) * sizeof(boneDef *));
  if (!a)
    return 0;
  if (bone->nbSons > 0)
    memcpy(a, bone->sons, sizeof(boneDef *) * bone->nbSons);
  a[bone->nbSons] = son;
  sceneFree(bone->sons);
  bone->sons = a;
  bone->nbSons++;
  son->father = bone;
  return 1;
}

// The new bone runs from start to end, is appended as the father's last son and owns no vertices
// yet. When memory runs out the father is unchanged and NULL comes back.
boneDef *boneNewChild(boneDef *father, const point3dDef *start, const point3dDef *end, const char *name)
{
  boneDef *b = (boneDef *)memCalloc(1, sizeof(boneDef));
  if (!b)
    return NULL;
  b->name = memStrdup(name);
  setVec(&b->center, start->x, start->y, start->z);
  vec3dDef d;
  vec3dSub(&d, end, start);
  b->length = vec3dLength(&d);
  vec3dNormalize(&d);
  setVec(&b->zAxis, d.x, d.y, d.z);
  const point3dDef *ref = vec3dDot(&father->xAxis, &b->zAxis) >= 0.9f ? &father->yAxis : &father->xAxis;
  // Takes from ref its part along z, which leaves a vector perpendicular to the bone. With z = (0,
  // 0, 1) and ref = (0.6, 0, 0.8) the dot product is 0.8, the difference is (0.6, 0, 0), and
  // normalizing gives x = (1, 0, 0).
  vec3dDef x = b->zAxis;
  vec3dScale(&x, vec3dDot(ref, &b->zAxis));
  vec3dSub(&x, ref, &x);
  vec3dNormalize(&x);
  setVec(&b->xAxis, x.x, x.y, x.z);
  vec3dCross(&b->yAxis, &b->zAxis, &b->xAxis);
  setLimits(b);
  if (!appendSon(father, b)) {
    boneTreeFree(b);
    return NULL;
  }
  return b;
}

// Removes a single bone and hands its sons to the father, placed after the father's remaining
// sons: A, B, C without B, whose sons are D and E, becomes A, C, D, E. A root has no father and is
// left alone. The bone's weights go with it, and its record is freed, so joints naming it have to
// be dropped with sequenceListDropBone beforehand.
void boneRemove(boneDef *bone)
{
  boneDef *father = bone ? bone->father : NULL;
  if (!father)
    return;
  int n = father->nbSons - 1 + bone->nbSons;
  // Allocated before anything is relinked, so running out of memory leaves the tree whole with the
  // bone still in it. With no sons left to hold, the father gets a NULL array.
  boneDef **a = n > 0 ? (boneDef **)memAlloc((int64_t)n * sizeof(boneDef *)) : NULL;
  if (n > 0 && !a)
    return;
  int k = 0;
  for (int i = 0; i < father->nbSons; i++)
    if (father->sons[i] != bone)
      a[k++] = father->sons[i];
  for (int i = 0; i < bone->nbSons; i++) {
    a[k++] = bone->sons[i];
    bone->sons[i]->father = father;
  }
  sceneFree(father->sons);
  father->sons = a;
  father->nbSons = k;
  // Frees just this record; boneTreeFree would also destroy the sons that now belong to the
  // father.
  boneFreeOne(bone);
}

// The lower limit is applied last and therefore wins when the limits are crossed: 7 with lo 10 and
// hi 5 becomes 5, then 10. A NaN fails both comparisons and passes through unchanged.
float boneLimit(float v, float lo, float hi)
{
  if (v > hi)
    v = hi;
  if (v < lo)
    v = lo;
  return v;
}

// Moves a bone to run from start to end while keeping its x axis as near as possible to the old
// one, so its roll about z changes little. All work happens on a local copy, and the bone is
// written only after every check passes: 0 means it is untouched. Its sons are not moved.
int boneReframe(boneDef *bone, const vec3dDef *start, const vec3dDef *end)
{
  boneDef b = *bone;
  vec3dDef z;
  vec3dSub(&z, end, start);
  float length = vec3dLength(&z);
  b.center.x = start->x;
  b.center.y = start->y;
  b.center.z = start->z;
  b.length = length;
  // With start equal to end there is no direction to derive, so the old axes stay and only center
  // and length change.
  if (length != 0.0f) {
    vec3dNormalize(&z);
    vec3dDef x = b.xAxis, along = z;
    vec3dScale(&along, vec3dDot(&x, &z));
    vec3dSub(&x, &x, &along);
    vec3dNormalize(&x);
    vec3dDef y;
    vec3dCross(&y, &z, &x);
    b.zAxis.x = z.x, b.zAxis.y = z.y, b.zAxis.z = z.z;
    b.xAxis.x = x.x, b.xAxis.y = x.y, b.xAxis.z = x.z;
    b.yAxis.x = y.x, b.yAxis.y = y.y, b.yAxis.z = y.z;
  }
  // The end the frame gives, as the panels and the bone's mesh take it.
  const float reach[3] = {b.center.x + b.zAxis.x * b.length, b.center.y + b.zAxis.y * b.length,
                          b.center.z + b.zAxis.z * b.length};
  const float asked[3] = {end->x, end->y, end->z};
  // Checks each stored number by itself: an overflow, or a NaN from normalizing, in any of them
  // rejects the new frame.
  const float frame[13] = {b.center.x, b.center.y, b.center.z, b.xAxis.x, b.xAxis.y, b.xAxis.z, b.yAxis.x,
                           b.yAxis.y,  b.yAxis.z,  b.zAxis.x, b.zAxis.y, b.zAxis.z, b.length};
  for (float v : frame)
    if (!isfinite(v))
      return 0;
  // The end computed from the frame must meet the requested one on each coordinate within 1/256 of
  // the length, plus a few float rounding steps scaled to the coordinates. A length of 256 allows
  // a deviation of 1. The test is written as a negated <= so that a NaN, or a reach that
  // overflowed to infinity, is refused too.
  for (int k = 0; k < 3; k++)
    if (!(fabs((double)reach[k] - asked[k]) <=
          (double)length / 256 + 4 * FLT_EPSILON * (fabs((double)asked[k]) + fabs((double)vec3dGet(start, k)))))
      return 0;
  *bone = b;
  return 1;
}

// Appends without looking for the vertex among those present, so a repeated call adds a second
// entry of weight 1. Both arrays are replaced together; if either allocation fails the bone is
// returned unchanged, with nothing to tell the caller.
boneDef *boneAddVertex(boneDef *bone, int vertexIndex)
{
  int n = bone->nbVertices + 1;
  int *idx = (int *)memAlloc((int64_t)n * sizeof(int));
  float *w = (float *)memAlloc((int64_t)n * sizeof(float));
  if (!idx || !w) {
    sceneFree(idx);
    sceneFree(w);
    return bone;
  }
  if (bone->nbVertices > 0) {
    memcpy(idx, bone->vertexIndexes, sizeof(int) * bone->nbVertices);
    memcpy(w, bone->weights, sizeof(float) * bone->nbVertices);
  }
  idx[n - 1] = vertexIndex;
  w[n - 1] = 1.0f;
  sceneFree(bone->vertexIndexes);
  sceneFree(bone->weights);
  bone->vertexIndexes = idx;
  bone->weights = w;
  bone->nbVertices = n;
  return bone;
}

// Works in three passes over the tree under bone: drop zero weights and sum the rest per vertex,
// divide each weight by its vertex's sum, then give vertices with a sum of 0 to bone with weight
// 1. A vertex weighted 1 and 3 by two bones ends with 0.25 and 0.75. Only this subtree counts:
// weights held by bones outside it are not seen.
void boneAttachUnweighted(const obj3dDef *mesh, boneDef *bone)
{
  int nv = mesh->nbVertices;
  float *total = nv > 0 ? (float *)memCalloc(nv, sizeof(float)) : NULL;
  if (nv > 0 && !total)
    return;
  listDef *bones = boneTreeList(bone);
  for (listDef *l = bones; l; l = l->next) {
    boneDef *b = (boneDef *)l->item;
    int k = 0;
    for (int i = 0; i < b->nbVertices; i++) {
      if (b->weights[i] == 0)
        continue;
      // Compacts in place; k never passes i, so no entry is overwritten before it has been read.
      b->vertexIndexes[k] = b->vertexIndexes[i];
      b->weights[k] = b->weights[i];
      int v = b->vertexIndexes[k];
      // Entries naming vertices outside the mesh stay in the bone but are kept out of the sums, as
      // total has just nv elements.
      if (v >= 0 && v < nv)
        total[v] += b->weights[k];
      k++;
    }
    b->nbVertices = k;
  }
  // Needs a separate pass, because a vertex's sum is complete only after every bone has been read.
  for (listDef *l = bones; l; l = l->next) {
    boneDef *b = (boneDef *)l->item;
    for (int i = 0; i < b->nbVertices; i++) {
      int v = b->vertexIndexes[i];
      if (v >= 0 && v < nv && total[v] > 0)
        b->weights[i] /= total[v];
    }
  }
  listFree(&bones);
  for (int v = 0; v < nv; v++)
    if (total[v] == 0)
      boneAddVertex(bone, v);
  sceneFree(total);
}

static void transformBone(boneDef *b, const mat3dDef *m)
{
  // The far end is taken from the old axis, length and center, so it must be computed before those
  // are overwritten below.
  vec3dDef end = b->zAxis;
  vec3dScale(&end, b->length);
  vec3dAdd(&end, &end, &b->center);
  vec3dDef z, x;
  vec3dRotate(&z, &b->zAxis, m);
  vec3dNormalize(&z);
  vec3dRotate(&x, &b->xAxis, m);
  // The matrix may leave x and z no longer perpendicular, so x loses its part along z and y is
  // rebuilt from the two. The axes stay unit length and right-handed; scaling shows up in the
  // length alone.
  vec3dDef along = z;
  vec3dScale(&along, vec3dDot(&x, &z));
  vec3dSub(&x, &x, &along);
  vec3dNormalize(&x);
  setVec(&b->zAxis, z.x, z.y, z.z);
  setVec(&b->xAxis, x.x, x.y, x.z);
  vec3dCross(&b->yAxis, &b->zAxis, &b->xAxis);
  vec3dDef c;
  vec3dTransform(&c, &b->center, m);
  setVec(&b->center, c.x, c.y, c.z);
  // The length is the distance between the two transformed ends: a matrix that doubles all sizes
  // turns a bone of length 10 into one of 20.
  vec3dTransform(&end, &end, m);
  vec3dSub(&end, &end, &c);
  b->length = vec3dLength(&end);
  for (int i = 0; i < b->nbSons && b->sons; i++)
    if (b->sons[i])
      transformBone(b->sons[i], m);
}

void boneTreeTransform(boneDef *root, const mat3dDef *m)
{
  if (root)
    transformBone(root, m);
}

// Builds a closed eight-sided solid for showing a bone: vertex 0 at its start, vertices 1 to 4
// around it one fifth of the way along, vertex 5 at its end. For a length of 50 that ring lies 10
// from the start. Its half width is the length of the x and y axes and does not grow with the
// bone. The caller owns the mesh.
obj3dDef *boneMeshNew(const boneDef *bone)
{
  static const int faceVerts[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                      {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
  static const int yellow[8] = {0, 1, 0, 1, 0, 1, 1, 1};
  // Each row holds two vertices and then the two faces sharing that edge, as indexes into
  // faceVerts: {0, 1, 0, 3} is the edge between vertices 0 and 1, found in faces 0 and 3. Changing
  // the order of the faces means changing these rows too.
  static const int edges[12][4] = {{0, 1, 0, 3}, {0, 2, 0, 1}, {0, 3, 1, 2}, {0, 4, 2, 3},
                                   {1, 2, 0, 4}, {2, 3, 1, 5}, {3, 4, 2, 6}, {1, 4, 3, 7},
                                   {1, 5, 4, 7}, {2, 5, 4, 5}, {3, 5, 5, 6}, {4, 5, 6, 7}};
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  m->vertices = (vertex3dDef *)memCalloc(6, sizeof(vertex3dDef));
  m->faces = face3dArrayNew(8);
  m->edges = (segmentDef *)memCalloc(12, sizeof(segmentDef));
  if (!m->vertices || !m->faces || !m->edges) {
    obj3dFree(m);
    return NULL;
  }
  m->nbVertices = 6;
  m->nbFaces = 8;
  m->nbEdges = 12;
  vec3dDef p = bone->zAxis;
  vec3dScale(&p, bone->length / 5);
  vec3dAdd(&p, &p, &bone->center);
  vertex3dDef *v = m->vertices;
  setVec(&v[0], bone->center.x, bone->center.y, bone->center.z);
  vec3dAdd(&v[1], &p, &bone->xAxis);
  vec3dAdd(&v[2], &p, &bone->yAxis);
  vec3dSub(&v[3], &p, &bone->xAxis);
  vec3dSub(&v[4], &p, &bone->yAxis);
  vec3dDef end = bone->zAxis;
  vec3dScale(&end, bone->length);
  vec3dAdd(&v[5], &end, &bone->center);
  for (int i = 0; i < 8; i++) {
    face3dDef *f = &m->faces[i];
    f->vertexIndexes = (int *)memAlloc(3 * sizeof(int));
    if (!f->vertexIndexes) {
      obj3dFree(m);
      return NULL;
    }
    f->nbPoints = 3;
    memcpy(f->vertexIndexes, faceVerts[i], sizeof faceVerts[i]);
    f->red = 255;
    f->green = yellow[i] ? 255 : 0;
    f->blue = 0;
    f->colorIndex = yellow[i] ? 210 : 180;
    f->drawFunc = draw3dFaceEdge;
  }
  for (int i = 0; i < 12; i++) {
    segmentDef *e = &m->edges[i];
    e->vertex0 = edges[i][0];
    e->vertex1 = edges[i][1];
    e->face0 = edges[i][2];
    e->face1 = edges[i][3];
    e->attr[0] = 1;
    e->attr[1] = 215;
  }
  // Runs after the vertices and the faces' indexes are in place, since the planes derive from
  // both.
  obj3dComputeFacePlanes(m);
  obj3dComputeBoundSphere(m);
  return m;
}

static int indicesValid(const boneDef *b, int nbVertices)
{
  for (int i = 0; i < b->nbVertices; i++)
    if (b->vertexIndexes[i] < 0 || b->vertexIndexes[i] >= nbVertices)
      return 0;
  for (int i = 0; i < b->nbSons && b->sons; i++)
    if (b->sons[i] && !indicesValid(b->sons[i], nbVertices))
      return 0;
  return 1;
}

// True when every weight in the tree names a vertex in 0 .. nbVertices - 1; a NULL tree has no
// weights and passes.
int boneTreeIndicesValid(const boneDef *root, int nbVertices)
{
  return !root || indicesValid(root, nbVertices);
}

// Maps every vertex index through to, or just checks its range when to is NULL, and returns how
// many weights were dropped in the whole tree. With to = {0, -1, 1}, nbOld 3 and nbVertices 2, a
// bone holding 0, 1, 2 keeps 0 and 1 and reports 1 dropped. Remaining weights are not rescaled.
int boneTreeRenumber(boneDef *root, const int *to, int nbOld, int nbVertices)
{
  if (!root)
    return 0;
  int dropped = 0, kept = 0;
  for (int i = 0; i < root->nbVertices; i++) {
    int v = root->vertexIndexes[i];
    if (to)
      v = v >= 0 && v < nbOld ? to[v] : -1;
    if (v < 0 || v >= nbVertices) {
      dropped++;
      continue;
    }
    root->vertexIndexes[kept] = v;
    root->weights[kept++] = root->weights[i];
  }
  root->nbVertices = kept;
  for (int i = 0; i < root->nbSons && root->sons; i++)
    dropped += boneTreeRenumber(root->sons[i], to, nbOld, nbVertices);
  return dropped;
}

// The weights boneChunkWrite writes: those naming a vertex of the mesh.
static int writtenWeights(const boneDef *bone, int nbVertices)
{
  int n = 0;
  for (int i = 0; i < bone->nbVertices; i++)
    n += bone->vertexIndexes[i] >= 0 && bone->vertexIndexes[i] < nbVertices;
  return n;
}

// ---- "bone3d  " chunk --------------------------------------------------------

enum { BONE_FIXED_PAYLOAD = 16, BONE_VECTOR_CHUNK = 24 };

// The payload without the bone's own header. The 112 is the fixed 16 bytes plus eight sub-chunk
// headers of 12: name, four vectors, length, points and limits. A bone with two written weights
// and no sons takes the name's size + 96 + 4 + 20 + 32 + 112 = 264 plus the name. Each son adds
// its payload and a header of 12. It must change in step with boneChunkWrite.
int boneChunkSize(const boneDef *bone, int nbVertices)
{
  int size = stringChunkSize(bone->name) + 4 * BONE_VECTOR_CHUNK + 4 + (8 * writtenWeights(bone, nbVertices) + 4) +
             32 + 112;
  for (int i = 0; i < bone->nbSons && bone->sons; i++)
    if (bone->sons[i])
      size += boneChunkSize(bone->sons[i], nbVertices) + 12;
  return size;
}

// Writes the bone, then its sons nested inside its own chunk. Ids are written as they stand, so
// boneTreeNumber has to run first for them to be distinct, and joints are matched to bones by
// those ids on reading. The first failed write stops the rest and gives 0.
int boneChunkWrite(FILE *f, const boneDef *bone, int nbVertices)
{
  int weights = writtenWeights(bone, nbVertices);
  int sons = 0;
  // Counts the filled slots only, to agree with the sons written below.
  for (int i = 0; i < bone->nbSons && bone->sons; i++)
    sons += bone->sons[i] != NULL;
  int ok = chunkWriteHeader(f, "bone3d  ", boneChunkSize(bone, nbVertices)) && chunkWriteInt(f, bone->id) &&
           chunkWriteInt(f, bone->father ? bone->father->id : 0) && chunkWriteInt(f, bone->jointKind) &&
           chunkWriteInt(f, sons) && stringChunkWrite(f, bone->name) && sceneVectorWrite(f, "bonecntr", &bone->center) &&
           sceneVectorWrite(f, "bonexaxe", &bone->xAxis) && sceneVectorWrite(f, "boneyaxe", &bone->yAxis) &&
           sceneVectorWrite(f, "bonezaxe", &bone->zAxis) && chunkWriteHeader(f, "bonelen ", 4) &&
           chunkWriteFloat(f, bone->length) && chunkWriteHeader(f, "bonepts ", 8 * weights + 4) &&
           chunkWriteInt(f, weights);
  for (int i = 0; i < bone->nbVertices && ok; i++)
    if (bone->vertexIndexes[i] >= 0 && bone->vertexIndexes[i] < nbVertices)
      ok = chunkWriteInt(f, bone->vertexIndexes[i]) && chunkWriteFloat(f, bone->weights[i]);
  const float limits[8] = {bone->minTrans, bone->maxTrans, bone->minXRot, bone->maxXRot,
                           bone->minYRot,  bone->maxYRot,  bone->minZRot, bone->maxZRot};
  ok = ok && chunkWriteHeader(f, "boneparm", 32);
  for (int i = 0; i < 8 && ok; i++)
    ok = chunkWriteFloat(f, limits[i]);
  for (int i = 0; i < bone->nbSons && bone->sons && ok; i++)
    if (bone->sons[i])
      ok = boneChunkWrite(f, bone->sons[i], nbVertices);
  return ok;
}

static int pointsRead(FILE *f, chunkHeaderDef *h, boneDef *b)
{
  int32_t n;
  // The count must account for the payload exactly: 3 points need 4 + 3 * 8 = 28 bytes. The
  // product is formed in 64 bits, so a huge count cannot wrap round to a matching length.
  if (h->length < 4 || !chunkReadInt(f, &n) || n < 0 || (int64_t)n * 8 != (int64_t)h->length - 4)
    return 0;
  sceneFree(b->vertexIndexes);
  sceneFree(b->weights);
  b->vertexIndexes = NULL;
  b->weights = NULL;
  b->nbVertices = 0;
  if (n == 0)
    return 1;
  b->vertexIndexes = (int *)memAlloc((int64_t)n * sizeof(int));
  b->weights = (float *)memAlloc((int64_t)n * sizeof(float));
  if (!b->vertexIndexes || !b->weights)
    return 0;
  for (int i = 0; i < n; i++) {
    int32_t v;
    if (!chunkReadInt(f, &v) || !chunkReadFloat(f, &b->weights[i]))
      return 0;
    b->vertexIndexes[i] = v;
  }
  // Set last, so a read that breaks off leaves a count of 0; the arrays stay with the bone and
  // boneClear releases them.
  b->nbVertices = n;
  return 1;
}

static int boneRead(FILE *f, chunkHeaderDef *h, boneDef *b, int depth);

static int boneReadBody(FILE *f, chunkHeaderDef *h, boneDef *b, int depth)
{
  int32_t id, fatherId, kind, nbSons;
  if (h->length < BONE_FIXED_PAYLOAD || !chunkReadInt(f, &id) || !chunkReadInt(f, &fatherId) ||
      !chunkReadInt(f, &kind) || !chunkReadInt(f, &nbSons) || nbSons < 0)
    return 0;
  // The father's id is read to get past it but not used: the father link comes from the nesting of
  // the chunks.
  b->id = id;
  b->jointKind = kind;
  mat3dIdentity(&b->matrix);
  int64_t left = (int64_t)h->length - BONE_FIXED_PAYLOAD;
  // Every son needs at least a header and the fixed part.
  int64_t slots = nbSons < left / (12 + BONE_FIXED_PAYLOAD) ? nbSons : left / (12 + BONE_FIXED_PAYLOAD);
  if (slots > 0) {
    b->sons = (boneDef **)memCalloc(slots, sizeof(boneDef *));
    if (!b->sons)
      return 0;
  }
  chunkReaderDef kids = chunkReaderOf(f, left);
  chunkHeaderDef sub;
  int ok = 1;
  // Sub-chunks are accepted in any order. One that is absent leaves its fields zero, and a
  // repeated one replaces the earlier value.
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "string  ")) {
      char *name;
      ok = stringChunkRead(f, &sub, &name);
      if (ok) {
        sceneFree(b->name);
        b->name = name;
      }
    } else if (chunkIs(&sub, "bonecntr")) {
      ok = sceneVectorRead(f, &sub, &b->center);
    } else if (chunkIs(&sub, "bonexaxe")) {
      ok = sceneVectorRead(f, &sub, &b->xAxis);
    } else if (chunkIs(&sub, "boneyaxe")) {
      ok = sceneVectorRead(f, &sub, &b->yAxis);
    } else if (chunkIs(&sub, "bonezaxe")) {
      ok = sceneVectorRead(f, &sub, &b->zAxis);
    } else if (chunkIs(&sub, "bonelen ")) {
      ok = sub.length == 4 && chunkReadFloat(f, &b->length);
    } else if (chunkIs(&sub, "bonepts ")) {
      ok = pointsRead(f, &sub, b);
    } else if (chunkIs(&sub, "boneparm")) {
      float v[8];
      ok = sub.length == 32;
      for (int i = 0; i < 8 && ok; i++)
        ok = chunkReadFloat(f, &v[i]);
      if (ok) {
        b->minTrans = v[0];
        b->maxTrans = v[1];
        b->minXRot = v[2];
        b->maxXRot = v[3];
        b->minYRot = v[4];
        b->maxYRot = v[5];
        b->minZRot = v[6];
        b->maxZRot = v[7];
      }
    } else if (chunkIs(&sub, "bone3d  ") && b->nbSons < slots) {
      boneDef *son = (boneDef *)memCalloc(1, sizeof(boneDef));
      // The depth limit bounds the recursion, here and in the later walks over the tree; a deeper
      // son makes the whole read fail.
      ok = son && depth + 1 < BONE_MAX_DEPTH && boneRead(f, &sub, son, depth + 1);
      if (ok) {
        son->father = b;
        b->sons[b->nbSons++] = son;
      } else {
        // Freeing the record is enough: it is either still zeroed or was emptied by boneRead when
        // that failed.
        sceneFree(son);
      }
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  return ok && !kids.failed;
}

static int boneRead(FILE *f, chunkHeaderDef *h, boneDef *b, int depth)
{
  // The record is overwritten without releasing anything, so it must not own memory when it is
  // passed in.
  memset(b, 0, sizeof *b);
  if (boneReadBody(f, h, b, depth))
    return 1;
  boneClear(b);
  return 0;
}

int boneChunkRead(FILE *f, chunkHeaderDef *h, boneDef *bone)
{
  return boneRead(f, h, bone, 0);
}

// Releases what the bone owns but not the record itself, which suits one embedded in another
// structure or owned by the caller. The record ends zeroed, so clearing it again does no harm.
void boneClear(boneDef *bone)
{
  for (int i = 0; i < bone->nbSons && bone->sons; i++)
    boneTreeFree(bone->sons[i]);
  sceneFree(bone->name);
  sceneFree(bone->vertexIndexes);
  sceneFree(bone->weights);
  sceneFree(bone->sons);
  memset(bone, 0, sizeof *bone);
}

// Compares shape alone, son counts in order at every level; names, ids, axes and weights are
// ignored. Two NULL bones are alike, a NULL and a bone are not. Trees that are alike have matching
// bones at equal pre-order places.
int boneTreesAlike(const boneDef *a, const boneDef *b)
{
  if (!a || !b)
    return a == b;
  if (a->nbSons != b->nbSons)
    return 0;
  for (int i = 0; i < a->nbSons; i++)
    if (!boneTreesAlike(a->sons[i], b->sons[i]))
      return 0;
  return 1;
}
