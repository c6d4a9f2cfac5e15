// Keyframes, sequences and sequence lists: records, copies and release.
#include "sequence.h"

#include <math.h>
#include <string.h>

#include "sceneint.h"
#include "skeleton.h"
#include "tables.h"

// Builds, copies, edits, poses and stores keyframe animation of a bone skeleton. A list owns its
// sequences, a sequence its keyframes and a keyframe its joints, while the bones they point to are
// not freed here. Copies therefore still point at the source's bones until a repoint call moves
// them to the matching skeleton, and a sync call adds joints for bones that have none. Posing
// writes joint values into the bones, computes matrices from the root down, then sums the weighted
// vertices. The chunk functions nest as the ownership does, size and write skipping the same empty
// slots.
void keyframeFree(keyframeDef *key)
{
  if (!key)
    return;
  sceneForget(key, sizeof *key);
  for (int i = 0; i < key->nbJoints && key->joints; i++) {
    sceneForget(key->joints[i], sizeof(jointDef));
    sceneFree(key->joints[i]);
  }
  sceneFree(key->joints);
  memFree(key);
}

// The joint records are new, but root and each joint's bone are the same pointers as in key. An
// empty joint slot stays empty, so joint indexes match those of the source.
keyframeDef *keyframeDup(const keyframeDef *key)
{
  if (!key)
    return NULL;
  keyframeDef *r = (keyframeDef *)memCalloc(1, sizeof(keyframeDef));
  if (!r)
    return NULL;
  r->time = key->time;
  r->matrix = key->matrix;
  r->root = key->root;
  if (key->nbJoints > 0 && key->joints) {
    r->joints = (jointDef **)memCalloc(key->nbJoints, sizeof(jointDef *));
    if (!r->joints) {
      keyframeFree(r);
      return NULL;
    }
    // The count is set once the array exists, so keyframeFree can walk the zeroed slots if a later
    // joint allocation fails.
    r->nbJoints = key->nbJoints;
    for (int i = 0; i < key->nbJoints; i++) {
      if (!key->joints[i])
        continue;
      r->joints[i] = (jointDef *)memAlloc(sizeof(jointDef));
      if (!r->joints[i]) {
        keyframeFree(r);
        return NULL;
      }
      *r->joints[i] = *key->joints[i];
    }
  }
  return r;
}

sequenceDef *sequenceNew(const char *name)
{
  sequenceDef *s = (sequenceDef *)memCalloc(1, sizeof(sequenceDef));
  if (s)
    s->name = memStrdup(name);
  return s;
}

void sequenceFree(sequenceDef *seq)
{
  if (!seq)
    return;
  sceneForget(seq, sizeof *seq);
  for (int i = 0; i < seq->nbKeyframes && seq->keyframes; i++)
    keyframeFree(seq->keyframes[i]);
  sceneFree(seq->keyframes);
  sceneFree(seq->name);
  memFree(seq);
}

sequenceDef *sequenceDup(const sequenceDef *seq)
{
  if (!seq)
    return NULL;
  sequenceDef *r = sequenceNew(seq->name);
  if (!r)
    return NULL;
  r->duration = seq->duration;
  if (seq->nbKeyframes > 0 && seq->keyframes) {
    r->keyframes = (keyframeDef **)memCalloc(seq->nbKeyframes, sizeof(keyframeDef *));
    if (!r->keyframes) {
      sequenceFree(r);
      return NULL;
    }
    r->nbKeyframes = seq->nbKeyframes;
    // A keyframe that cannot be copied leaves a NULL slot; the loops over keyframes allow for such
    // slots.
    for (int i = 0; i < seq->nbKeyframes; i++)
      r->keyframes[i] = keyframeDup(seq->keyframes[i]);
  }
  return r;
}

sequenceListDef *sequenceListNew()
{
  return (sequenceListDef *)memCalloc(1, sizeof(sequenceListDef));
}

// Empties the list but keeps its record, which can be filled again. sequenceListFree builds on it,
// and so does a failed read into a record the caller owns.
void sequenceListClear(sequenceListDef *list)
{
  if (!list)
    return;
  for (int i = 0; i < list->nbSequences && list->sequences; i++)
    sequenceFree(list->sequences[i]);
  sceneFree(list->sequences);
  list->sequences = NULL;
  list->nbSequences = 0;
}

void sequenceListFree(sequenceListDef *list)
{
  if (!list)
    return;
  sequenceListClear(list);
  memFree(list);
}

sequenceListDef *sequenceListDup(const sequenceListDef *list)
{
  if (!list)
    return NULL;
  sequenceListDef *r = sequenceListNew();
  if (!r)
    return NULL;
  if (list->nbSequences > 0 && list->sequences) {
    r->sequences = (sequenceDef **)memCalloc(list->nbSequences, sizeof(sequenceDef *));
    if (!r->sequences) {
      memFree(r);
      return NULL;
    }
    r->nbSequences = list->nbSequences;
    for (int i = 0; i < list->nbSequences; i++)
      r->sequences[i] = sequenceDup(list->sequences[i]);
  }
  return r;
}

// Puts seq at the end and makes the list its owner. The pointers go into a new array one slot
// longer, and the old array is released only after the copy.
sequenceListDef *sequenceListAdd(sequenceListDef *list, sequenceDef *seq)
{
  sequenceDef **a = (sequenceDef **)memAlloc((int64_t)(list->nbSequences + 1) * sizeof(sequenceDef *));
  if (!a)
    return list;
  if (list->nbSequences > 0)
    memcpy(a, list->sequences, sizeof(sequenceDef *) * list->nbSequences);
  a[list->nbSequences++] = seq;
  sceneFree(list->sequences);
  list->sequences = a;
  return list;
}

namespace {

// Two trees side by side in pre-order, so a joint's bone is found by its
// place once instead of by a walk of the tree per joint.
struct bonePairsDef {
  // from[i] and to[i] are the bones at place i of the old and the new tree; to[i] is NULL when the
  // new tree has no such place.
  boneDef **from, **to;
  int count;
  boneDef *newRoot;
};

bonePairsDef bonePairsOf(const boneDef *oldRoot, boneDef *newRoot)
{
  bonePairsDef p = {NULL, NULL, 0, newRoot};
  int n = boneTreeCount(oldRoot);
  p.from = n > 0 ? (boneDef **)memCalloc(n, sizeof(boneDef *)) : NULL;
  p.to = n > 0 ? (boneDef **)memCalloc(n, sizeof(boneDef *)) : NULL;
  // Without both arrays there are no pairs at all, and repointing then sets the joints' bones to
  // NULL.
  if (n > 0 && (!p.from || !p.to))
    n = 0;
  listDef *oldList = boneTreeList((boneDef *)oldRoot), *newList = boneTreeList(newRoot);
  // The old tree sets the length. When the new list ends first, b stays NULL and the remaining old
  // bones get no partner.
  for (listDef *a = oldList, *b = newList; a && p.count < n; a = a->next, b = b ? b->next : NULL, p.count++) {
    p.from[p.count] = (boneDef *)a->item;
    p.to[p.count] = b ? (boneDef *)b->item : NULL;
  }
  listFree(&oldList);
  listFree(&newList);
  return p;
}

void bonePairsFree(bonePairsDef *p)
{
  sceneFree(p->from);
  sceneFree(p->to);
}

// Moves the keyframe to the new root and each joint to the bone paired with its present one. A
// joint whose bone is not in the old tree ends with a NULL bone, but keeps its boneId.
void repointKeyframe(keyframeDef *key, const bonePairsDef &p)
{
  if (!key)
    return;
  key->root = p.newRoot;
  for (int j = 0; j < key->nbJoints && key->joints; j++) {
    jointDef *joint = key->joints[j];
    if (!joint)
      continue;
    boneDef *moved = NULL;
    for (int i = 0; i < p.count; i++)
      if (p.from[i] == joint->bone) {
        moved = p.to[i];
        break;
      }
    joint->bone = moved;
  }
}

}  // namespace

// The pairs are built once for the whole list. Both trees are walked here, so the old one must
// still exist when this is called.
void sequenceListRepoint(sequenceListDef *list, const boneDef *oldRoot, boneDef *newRoot)
{
  bonePairsDef p = bonePairsOf(oldRoot, newRoot);
  for (int s = 0; s < list->nbSequences && list->sequences; s++) {
    sequenceDef *seq = list->sequences[s];
    for (int f = 0; seq && f < seq->nbKeyframes && seq->keyframes; f++)
      repointKeyframe(seq->keyframes[f], p);
  }
  bonePairsFree(&p);
}

void keyframeRepoint(keyframeDef *key, const boneDef *oldRoot, boneDef *newRoot)
{
  bonePairsDef p = bonePairsOf(oldRoot, newRoot);
  repointKeyframe(key, p);
  bonePairsFree(&p);
}

// ---- Keyframes ---------------------------------------------------------------

static jointDef *jointNew(boneDef *bone)
{
  // boneId repeats the bone's id so that the joint can still be written with an id after its bone
  // pointer has become NULL.
  jointDef *j = (jointDef *)memCalloc(1, sizeof(jointDef));
  if (j) {
    j->bone = bone;
    j->boneId = bone ? bone->id : 0;
  }
  return j;
}

// Makes a rest keyframe: identity matrix, time 0 and one joint with zero values per bone, in the
// order of boneTreeList. A root without bones to count gives a keyframe with no joints array.
keyframeDef *keyframeNew(boneDef *root)
{
  keyframeDef *k = (keyframeDef *)memCalloc(1, sizeof(keyframeDef));
  if (!k)
    return NULL;
  mat3dIdentity(&k->matrix);
  k->root = root;
  int n = boneTreeCount(root);
  if (n > 0) {
    k->joints = (jointDef **)memCalloc(n, sizeof(jointDef *));
    if (!k->joints) {
      keyframeFree(k);
      return NULL;
    }
    k->nbJoints = n;
    listDef *bones = boneTreeList(root);
    int i = 0;
    for (listDef *l = bones; l; l = l->next, i++)
      k->joints[i] = jointNew((boneDef *)l->item);
    listFree(&bones);
  }
  return k;
}

// Crosses off the bones that already have a joint and appends a zero joint for each bone left
// over. Existing joints keep their values and order, even those without a bone. When no bone is
// left over the keyframe is not touched.
void keyframeSyncBones(keyframeDef *key, boneDef *root)
{
  listDef *bones = boneTreeList(root);
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    if (key->joints[i] && key->joints[i]->bone)
      listRemove(&bones, key->joints[i]->bone);
  if (!bones)
    return;
  int kept = 0;
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    kept += key->joints[i] != NULL;
  // Empty slots are dropped on the way: five slots with one empty and two new bones give 4 + 2 =
  // 6.
  int n = kept + listCount(bones);
  jointDef **a = (jointDef **)memCalloc(n, sizeof(jointDef *));
  if (!a) {
    listFree(&bones);
    return;
  }
  int k = 0;
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    if (key->joints[i])
      a[k++] = key->joints[i];
  for (listDef *l = bones; l; l = l->next)
    a[k++] = jointNew((boneDef *)l->item);
  listFree(&bones);
  // Just the old array goes; the joint records have moved to the new one.
  sceneFree(key->joints);
  key->joints = a;
  key->nbJoints = n;
}

void sequenceSyncBones(sequenceDef *seq, boneDef *root)
{
  for (int i = 0; i < seq->nbKeyframes && seq->keyframes; i++)
    if (seq->keyframes[i])
      keyframeSyncBones(seq->keyframes[i], root);
}

void sequenceListSyncBones(sequenceListDef *list, boneDef *root)
{
  for (int i = 0; i < list->nbSequences && list->sequences; i++)
    if (list->sequences[i])
      sequenceSyncBones(list->sequences[i], root);
}

// Drops the fraction towards zero and brings the angle into 0..359: 725.9 gives 5, and -90.7 gives
// -90 and then 270.
int boneAngleDegrees(float angle)
{
  // fmod keeps huge and odd values from looping or overflowing an int.
  float r = fmodf(truncf(angle), 360.0f);
  if (!(r == r))
    return 0;  // NaN or infinite
  int d = (int)r;
  return d < 0 ? d + 360 : d;
}

static void translation(mat3dDef *m, const vec3dDef *v)
{
  mat3dIdentity(m);
  // Places 3, 7 and 11 end the three rows of four; keyframePose adds them as the offsets of x, y
  // and z.
  m->m[3] = v->x;
  m->m[7] = v->y;
  m->m[11] = v->z;
}

// Computes the bone's matrix from its joint values and the parent's matrix, then does the same for
// the sons, which need this bone's matrix finished first. A joint kind that is neither translation
// nor rotation adds no motion of its own.
void boneComputeMatrix(boneDef *bone, const mat3dDef *parent)
{
  mat3dDef local;
  mat3dIdentity(&local);
  if (bone->jointKind == BONE_JOINT_TRANSLATION) {
    vec3dDef t = bone->zAxis;
    vec3dScale(&t, bone->trans);
    translation(&local, &t);
  } else if (bone->jointKind == BONE_JOINT_ROTATION) {
    mat3dDef r, tmp;
    // The turn is about the bone's centre: shift the centre to the origin, turn about the x, y and
    // z axes in that order, shift back. local and tmp take turns as the result so that no product
    // overwrites its own operand.
    vec3dDef back = bone->center;
    vec3dNeg(&back);
    translation(&local, &back);
    mat3dFromAxisAngle(&bone->xAxis, boneAngleDegrees(bone->xRot), &r);
    mat3dMul(&tmp, &local, &r);
    mat3dFromAxisAngle(&bone->yAxis, boneAngleDegrees(bone->yRot), &r);
    mat3dMul(&local, &tmp, &r);
    mat3dFromAxisAngle(&bone->zAxis, boneAngleDegrees(bone->zRot), &r);
    mat3dMul(&tmp, &local, &r);
    translation(&r, &bone->center);
    mat3dMul(&local, &tmp, &r);
  }
  mat3dMul(&bone->matrix, &local, parent);
  for (int i = 0; i < bone->nbSons && bone->sons; i++)
    if (bone->sons[i])
      boneComputeMatrix(bone->sons[i], &bone->matrix);
}

// Copies the joint values into the bones, so posing changes the skeleton itself, which other
// keyframes may share. A bone without a joint here keeps the values it had from before.
void keyframePoseMatrices(keyframeDef *key, const mat3dDef *m)
{
  for (int j = 0; j < key->nbJoints && key->joints; j++) {
    jointDef *joint = key->joints[j];
    if (!joint || !joint->bone)
      continue;
    joint->bone->trans = joint->trans;
    joint->bone->xRot = joint->xRot;
    joint->bone->yRot = joint->yRot;
    joint->bone->zRot = joint->zRot;
  }
  boneDef *root = key->root;
  if (root) {
    // The root's matrix comes from m and the keyframe's matrix; its own joint values play no part.
    // The recursion therefore starts at its sons.
    mat3dMul(&root->matrix, m, &key->matrix);
    for (int i = 0; i < root->nbSons && root->sons; i++)
      if (root->sons[i])
        boneComputeMatrix(root->sons[i], &root->matrix);
  }
}

// Each vertex becomes the sum, over the bones that hold it, of weight times its saved position
// moved by the bone's matrix. If two bones move x to 4 and 8 with weights 0.25 and 0.75, the
// result is 1 + 6 = 7. Weights are used as they are, not scaled to a sum of 1.
void keyframePose(keyframeDef *key, obj3dDef *mesh, const mat3dDef *m)
{
  int nv = mesh->nbVertices;
  // The coordinates serve as running sums and must start at zero. A vertex that no bone holds
  // therefore ends at the origin.
  for (int i = 0; i < nv; i++)
    mesh->vertices[i].x = mesh->vertices[i].y = mesh->vertices[i].z = 0;
  keyframePoseMatrices(key, m);
  for (int j = 0; j < key->nbJoints && key->joints; j++) {
    jointDef *joint = key->joints[j];
    if (!joint || !joint->bone)
      continue;
    const boneDef *b = joint->bone;
    const float *M = b->matrix.m;
    for (int k = 0; k < b->nbVertices; k++) {
      int v = b->vertexIndexes[k];
      // Weights read from a file may name vertices the mesh no longer has.
      if (v < 0 || v >= nv)
        continue;
      vertex3dDef *p = &mesh->vertices[v];
      // The source is the saved position, since the vertex's own coordinates are already being
      // summed into.
      const vec3dDef r0 = obj3dSavedPosition(mesh, v), *r = &r0;
      float w = b->weights[k];
      p->x += w * (M[0] * r->x + M[1] * r->y + M[2] * r->z + M[3]);
      p->y += w * (M[4] * r->x + M[5] * r->y + M[6] * r->z + M[7]);
      p->z += w * (M[8] * r->x + M[9] * r->y + M[10] * r->z + M[11]);
    }
  }
  obj3dComputeFacePlanes(mesh);
}

// t is the weight of a, so 1 gives a and 0 gives b: values 10 in a and 2 in b at t = 0.25 blend to
// 2.5 + 1.5 = 4. The result is a new keyframe with a's time. When b is NULL, or the roots or joint
// counts differ, it is a plain copy of a.
keyframeDef *keyframeInterpolate(const keyframeDef *a, const keyframeDef *b, float t)
{
  keyframeDef *r = keyframeDup(a);
  if (!r || !b || a->root != b->root || a->nbJoints != b->nbJoints)
    return r;
  float s = 1 - t;
  for (int row = 0; row < 3; row++)
    r->matrix.m[row * 4 + 3] = t * a->matrix.m[row * 4 + 3] + s * b->matrix.m[row * 4 + 3];
  // The rotation turns from b's towards a's by whole degrees about the axis
  // of the row that moved most.
  vec3dDef axis = {0, 0, 0};
  // The cross product of a row in b and the same row in a is longest for the row taken as having
  // moved most. If all are zero, best stays 0 and a's rotation is kept.
  float best = 0, dot = 1;
  for (int row = 0; row < 3; row++) {
    const float *u = &a->matrix.m[row * 4], *v = &b->matrix.m[row * 4];
    vec3dDef uu = {u[0], u[1], u[2]}, vv = {v[0], v[1], v[2]}, c;
    vec3dCross(&c, &vv, &uu);
    float len = vec3dLength(&c);
    if (len > best) {
      best = len;
      axis = c;
      dot = vec3dDot(&uu, &vv);
    }
  }
  // At t = 1 the result is a's own rotation: whole-degree steps would land
  // next to it, and a keyframe must come back exactly.
  if (best > 0 && t != 1) {
    // Rounding can push the dot product slightly outside -1..1, where the arc cosine is not
    // defined.
    dot = dot < -1 ? -1 : dot > 1 ? 1 : dot;
    // Adding 0.5 before the cast rounds to the nearest degree: 80 degrees at t = 0.33 is 26.4 and
    // gives 26.
    int degrees = (int)(acosDeg(dot) * t + 0.5f);
    vec3dNormalize(&axis);
    // b's rows turned towards a's by t of the angle (t = 1 lands on a's up
    // to the whole-degree step, t = 0 on b's): B R^T turns every row of B by
    // R, and R^T is the turn about the opposite axis.
    vec3dNeg(&axis);
    mat3dDef rot, bRot = b->matrix, out;
    bRot.m[3] = bRot.m[7] = bRot.m[11] = 0;
    mat3dFromAxisAngle(&axis, boneAngleDegrees((float)degrees), &rot);
    mat3dMul3x3(&out, &rot, &bRot);
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++)
        r->matrix.m[row * 4 + col] = out.m[row * 4 + col];
  }
  for (int i = 0; i < r->nbJoints; i++) {
    // The result began as a copy of a, so the joint's own values stand for a's side of the blend.
    jointDef *j = r->joints[i];
    const jointDef *bj = b->joints ? b->joints[i] : NULL;
    if (!j || !bj || !j->bone)
      continue;
    if (j->bone->jointKind == BONE_JOINT_TRANSLATION) {
      j->trans = t * j->trans + s * bj->trans;
    } else if (j->bone->jointKind == BONE_JOINT_ROTATION) {
      j->xRot = t * j->xRot + s * bj->xRot;
      j->yRot = t * j->yRot + s * bj->yRot;
      j->zRot = t * j->zRot + s * bj->zRot;
    }
  }
  return r;
}

// Keeps the keyframes in order of time. The new one goes before the first with a later time, so
// after those of equal time: adding 10 to 0, 10, 10, 20 puts it at index 3. The sequence takes
// over key, which is freed if the array cannot grow.
sequenceDef *sequenceAddKeyframe(sequenceDef *seq, keyframeDef *key)
{
  int n = seq->nbKeyframes;
  keyframeDef **a = (keyframeDef **)memAlloc((int64_t)(n + 1) * sizeof(keyframeDef *));
  if (!a) {
    keyframeFree(key);
    return seq;
  }
  int at = n;
  for (int i = 0; i < n; i++)
    if (seq->keyframes[i] && seq->keyframes[i]->time > key->time) {
      at = i;
      break;
    }
  for (int i = 0; i < at; i++)
    a[i] = seq->keyframes[i];
  a[at] = key;
  for (int i = at; i < n; i++)
    a[i + 1] = seq->keyframes[i];
  sceneFree(seq->keyframes);
  seq->keyframes = a;
  seq->nbKeyframes = n + 1;
  return seq;
}

sequenceDef *sequenceRemoveKeyframe(sequenceDef *seq, int index)
{
  if (index < 0 || index >= seq->nbKeyframes)
    return seq;
  keyframeFree(seq->keyframes[index]);
  // The later keyframes close the gap in place. The array keeps its size until the last keyframe
  // goes, when it is released.
  for (int i = index; i + 1 < seq->nbKeyframes; i++)
    seq->keyframes[i] = seq->keyframes[i + 1];
  seq->nbKeyframes--;
  if (seq->nbKeyframes == 0) {
    sceneFree(seq->keyframes);
    seq->keyframes = NULL;
  }
  return seq;
}

// Frees the joints of this one bone in every keyframe; joints of its sons stay unless the call is
// made for them too.
void sequenceListDropBone(sequenceListDef *list, const boneDef *bone)
{
  for (int s = 0; s < list->nbSequences && list->sequences; s++) {
    sequenceDef *seq = list->sequences[s];
    for (int k = 0; seq && k < seq->nbKeyframes && seq->keyframes; k++) {
      keyframeDef *key = seq->keyframes[k];
      if (!key)
        continue;
      int n = 0;
      // Closes up the array as it goes: n never passes j, so no joint is overwritten before it is
      // read. Empty slots disappear as well.
      for (int j = 0; j < key->nbJoints && key->joints; j++) {
        jointDef *joint = key->joints[j];
        if (joint && joint->bone == bone)
          memFree(joint);
        else if (joint)
          key->joints[n++] = joint;
      }
      key->nbJoints = n;
    }
  }
}

// ---- Chunks ------------------------------------------------------------------

enum { JOINT_PAYLOAD = 20, KEYFRAME_FIXED = 4, SEQUENCE_FIXED = 8, LIST_FIXED = 4 };

// The same for any joint: the bone id, trans and three angles at 4 bytes each make 20. The 12-byte
// header is not part of it, and callers add that.
int jointChunkSize(const jointDef *)
{
  return JOINT_PAYLOAD;
}

int jointChunkWrite(FILE *f, const jointDef *joint)
{
  // The id is taken from the bone while there is one, as it may have changed since boneId was
  // stored; boneId serves joints without a bone.
  return chunkWriteHeader(f, "joint3d ", JOINT_PAYLOAD) && chunkWriteInt(f, joint->bone ? joint->bone->id : joint->boneId) &&
         chunkWriteFloat(f, joint->trans) && chunkWriteFloat(f, joint->xRot) && chunkWriteFloat(f, joint->yRot) &&
         chunkWriteFloat(f, joint->zRot);
}

// The bone of id in pre-order under b, or NULL.
static boneDef *boneWithId(boneDef *b, int id)
{
  if (!b)
    return NULL;
  if (b->id == id)
    return b;
  for (int i = 0; i < b->nbSons && b->sons; i++) {
    boneDef *r = boneWithId(b->sons[i], id);
    if (r)
      return r;
  }
  return NULL;
}

// The payload must be exactly 20 bytes. An id that no bone under root has is not an error: bone is
// then NULL and the id is kept in boneId.
int jointChunkRead(FILE *f, chunkHeaderDef *h, jointDef *joint, boneDef *root)
{
  memset(joint, 0, sizeof *joint);
  int32_t id;
  if (h->length != JOINT_PAYLOAD || !chunkReadInt(f, &id) || !chunkReadFloat(f, &joint->trans) ||
      !chunkReadFloat(f, &joint->xRot) || !chunkReadFloat(f, &joint->yRot) || !chunkReadFloat(f, &joint->zRot))
    return 0;
  joint->boneId = id;
  joint->bone = boneWithId(root, id);
  return 1;
}

static int jointCount(const keyframeDef *key)
{
  int n = 0;
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    n += key->joints[i] != NULL;
  return n;
}

int keyframeChunkSize(const keyframeDef *key)
{
  // The time, the matrix chunk with its header, and 32 bytes per joint (12 + 20), so two joints
  // add 64. Only filled slots count, which must match what keyframeChunkWrite puts out.
  return KEYFRAME_FIXED + 12 + mat3dChunkSize() + (12 + JOINT_PAYLOAD) * jointCount(key);
}

int keyframeChunkWrite(FILE *f, const keyframeDef *key)
{
  int ok = chunkWriteHeader(f, "keyframe", keyframeChunkSize(key)) && chunkWriteInt(f, key->time) &&
           mat3dChunkWrite(f, &key->matrix);
  for (int i = 0; i < key->nbJoints && key->joints && ok; i++)
    if (key->joints[i])
      ok = jointChunkWrite(f, key->joints[i]);
  return ok;
}

// Frees what a keyframe owns and zeroes it, leaving the record.
static void keyframeClear(keyframeDef *key)
{
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    sceneFree(key->joints[i]);
  sceneFree(key->joints);
  memset(key, 0, sizeof *key);
}

// Fills a record whose old content is ignored. The bones under root must be in place first, since
// they give both the number of joint slots and the targets for the ids. On failure the record owns
// nothing and the caller has just the record to free.
int keyframeChunkRead(FILE *f, chunkHeaderDef *h, keyframeDef *key, boneDef *root)
{
  memset(key, 0, sizeof *key);
  int32_t time;
  if (h->length < KEYFRAME_FIXED || !chunkReadInt(f, &time))
    return 0;
  key->time = time;
  mat3dIdentity(&key->matrix);
  key->root = root;
  int slots = boneTreeCount(root);
  if (slots > 0 && !(key->joints = (jointDef **)memCalloc(slots, sizeof(jointDef *))))
    return 0;
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - KEYFRAME_FIXED);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "joint3d ") && key->nbJoints < slots) {
      jointDef *j = (jointDef *)memAlloc(sizeof(jointDef));
      ok = j && jointChunkRead(f, &sub, j, root);
      // Counted only after a complete read, so the cleanup below meets finished joints alone; the
      // failed one is freed here.
      if (ok)
        key->joints[key->nbJoints++] = j;
      else
        sceneFree(j);
    } else if (chunkIs(&sub, "matrix43")) {
      ok = mat3dChunkRead(f, &sub, &key->matrix);
    } else {
      // Joints past one per bone have no slot: skipped.
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    keyframeClear(key);
    return 0;
  }
  if (key->nbJoints == 0) {
    sceneFree(key->joints);
    key->joints = NULL;
  }
  return 1;
}

static int keyframeCount(const sequenceDef *seq)
{
  int n = 0;
  for (int i = 0; i < seq->nbKeyframes && seq->keyframes; i++)
    n += seq->keyframes[i] != NULL;
  return n;
}

int sequenceChunkSize(const sequenceDef *seq)
{
  // The 20 is the name chunk's 12-byte header plus the 8 bytes of duration and keyframe count.
  int size = stringChunkSize(seq->name) + 20;
  for (int i = 0; i < seq->nbKeyframes && seq->keyframes; i++)
    if (seq->keyframes[i])
      size += keyframeChunkSize(seq->keyframes[i]) + 12;
  return size;
}

int sequenceChunkWrite(FILE *f, const sequenceDef *seq)
{
  int ok = chunkWriteHeader(f, "sequence", sequenceChunkSize(seq)) && chunkWriteInt(f, seq->duration) &&
           chunkWriteInt(f, keyframeCount(seq)) && stringChunkWrite(f, seq->name);
  for (int i = 0; i < seq->nbKeyframes && seq->keyframes && ok; i++)
    if (seq->keyframes[i])
      ok = keyframeChunkWrite(f, seq->keyframes[i]);
  return ok;
}

static void sequenceClear(sequenceDef *seq)
{
  for (int i = 0; i < seq->nbKeyframes && seq->keyframes; i++)
    keyframeFree(seq->keyframes[i]);
  sceneFree(seq->keyframes);
  sceneFree(seq->name);
  memset(seq, 0, sizeof *seq);
}

// Reads duration and count, then the name and keyframes in whatever order they come. Keyframes
// beyond the slots are skipped, not treated as an error.
int sequenceChunkRead(FILE *f, chunkHeaderDef *h, sequenceDef *seq, boneDef *root)
{
  memset(seq, 0, sizeof *seq);
  int32_t duration, n;
  if (h->length < SEQUENCE_FIXED || !chunkReadInt(f, &duration) || !chunkReadInt(f, &n) || n < 0)
    return 0;
  seq->duration = duration;
  // The bytes left limit the array, whatever count the file states: 100 bytes hold at most 100 /
  // 16 = 6 keyframes.
  int64_t left = (int64_t)h->length - SEQUENCE_FIXED;
  // A keyframe chunk takes at least a header and its time.
  int64_t slots = n < left / (12 + KEYFRAME_FIXED) ? n : left / (12 + KEYFRAME_FIXED);
  if (slots > 0 && !(seq->keyframes = (keyframeDef **)memCalloc(slots, sizeof(keyframeDef *))))
    return 0;
  chunkReaderDef kids = chunkReaderOf(f, left);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "string  ")) {
      char *name;
      ok = stringChunkRead(f, &sub, &name);
      if (ok) {
        // A second name chunk replaces the first, whose text must be released.
        sceneFree(seq->name);
        seq->name = name;
      }
    } else if (chunkIs(&sub, "keyframe") && seq->nbKeyframes < slots) {
      // The record needs no zeroing, as the read clears it first. A failed read leaves it owning
      // nothing, so freeing the bare record is enough.
      keyframeDef *k = (keyframeDef *)memAlloc(sizeof(keyframeDef));
      ok = k && keyframeChunkRead(f, &sub, k, root);
      if (ok)
        seq->keyframes[seq->nbKeyframes++] = k;
      else
        sceneFree(k);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    sequenceClear(seq);
    return 0;
  }
  if (seq->nbKeyframes == 0) {
    sceneFree(seq->keyframes);
    seq->keyframes = NULL;
  }
  return 1;
}

int sequenceListChunkSize(const sequenceListDef *list)
{
  // Each sequence adds its payload and a 12-byte header: one with a payload of 60 gives 4 + 60 +
  // 12 = 76.
  int size = LIST_FIXED;
  for (int i = 0; i < list->nbSequences && list->sequences; i++)
    if (list->sequences[i])
      size += sequenceChunkSize(list->sequences[i]) + 12;
  return size;
}

int sequenceListChunkWrite(FILE *f, const sequenceListDef *list)
{
  // The count comes before the sequences in the chunk, so the filled slots are counted first.
  int n = 0;
  for (int i = 0; i < list->nbSequences && list->sequences; i++)
    n += list->sequences[i] != NULL;
  int ok = chunkWriteHeader(f, "sequencs", sequenceListChunkSize(list)) && chunkWriteInt(f, n);
  for (int i = 0; i < list->nbSequences && list->sequences && ok; i++)
    if (list->sequences[i])
      ok = sequenceChunkWrite(f, list->sequences[i]);
  return ok;
}

int sequenceListChunkRead(FILE *f, chunkHeaderDef *h, sequenceListDef *list, boneDef *root)
{
  memset(list, 0, sizeof *list);
  int32_t n;
  if (h->length < LIST_FIXED || !chunkReadInt(f, &n) || n < 0)
    return 0;
  int64_t left = (int64_t)h->length - LIST_FIXED;
  // The smallest sequence chunk is 12 + 8 = 20 bytes, so 50 bytes left allow two slots at most.
  int64_t slots = n < left / (12 + SEQUENCE_FIXED) ? n : left / (12 + SEQUENCE_FIXED);
  if (slots > 0 && !(list->sequences = (sequenceDef **)memCalloc(slots, sizeof(sequenceDef *))))
    return 0;
  chunkReaderDef kids = chunkReaderOf(f, left);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "sequence") && list->nbSequences < slots) {
      sequenceDef *s = (sequenceDef *)memAlloc(sizeof(sequenceDef));
      ok = s && sequenceChunkRead(f, &sub, s, root);
      if (ok)
        list->sequences[list->nbSequences++] = s;
      else
        sceneFree(s);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    // Frees the sequences read so far and leaves an empty list in the caller's record.
    sequenceListClear(list);
    return 0;
  }
  if (list->nbSequences == 0) {
    sceneFree(list->sequences);
    list->sequences = NULL;
  }
  return 1;
}
