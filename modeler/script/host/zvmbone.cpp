// Bone, joint, keyframe and sequence builtins.
#include "zvmbone.h"

#include <limits.h>
#include <stdio.h>

#include "scrctx.h"
#include "sequence.h"
#include "skeleton.h"
#include "zvmhost.h"
#include "zvsiter.h"

namespace {

// Gives scripts access to the skeleton and animation records by turning a script word into a
// record pointer and then reading or writing the record's fields. A word is resolved together with
// the kind it should have, and where the pointer comes back null the builtins here answer 0 or
// change nothing. Arrays inside a record are not copied into a script value but handed out as
// iterators tied to the owning record. The row tables near the end pair each function with its
// script declaration and its documentation, and zvmBonesDeclare registers them family by family
// along with a print function for the debugger.
boneDef *boneOf(scriptContextDef *ctx, int32_t w) { return (boneDef *)zvmRecord(ctx, w, ZVM_KIND_BONE); }
jointDef *jointOf(scriptContextDef *ctx, int32_t w) { return (jointDef *)zvmRecord(ctx, w, ZVM_KIND_JOINT); }
keyframeDef *keyOf(scriptContextDef *ctx, int32_t w) { return (keyframeDef *)zvmRecord(ctx, w, ZVM_KIND_KEYFRAME); }
sequenceDef *seqOf(scriptContextDef *ctx, int32_t w) { return (sequenceDef *)zvmRecord(ctx, w, ZVM_KIND_SEQUENCE); }

// Expands to a getter and a setter that share one pointer to member, so the two cannot drift apart
// on which boneDef field they touch. The script's float is stored by zvmSetFloat alone; use this
// only for fields that need no further work after a change.
#define BONE_FLOAT(get, set, field)                                                                        \
  int32_t get(scriptContextDef *ctx, const int32_t *a) { return zvmGetFloat(ctx, a, ZVM_KIND_BONE, &boneDef::field); } \
  int32_t set(scriptContextDef *ctx, const int32_t *a) { return zvmSetFloat(ctx, a, ZVM_KIND_BONE, &boneDef::field); }
// The same pair for jointDef. It is a separate macro because the kind constant and the class of
// the member pointer have to agree: the kind decides which records a word may name, the member
// pointer how the record is then read.
#define JOINT_FLOAT(get, set, field)                                                                         \
  int32_t get(scriptContextDef *ctx, const int32_t *a) { return zvmGetFloat(ctx, a, ZVM_KIND_JOINT, &jointDef::field); } \
  int32_t set(scriptContextDef *ctx, const int32_t *a) { return zvmSetFloat(ctx, a, ZVM_KIND_JOINT, &jointDef::field); }

// Milliseconds as seconds.
int32_t seconds(int ms) { return zvmFloatWord(ms / 1000.0f); }

// ---- bones ----

int32_t bGetName(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, ZVM_KIND_BONE, &boneDef::name); }
int32_t bSetName(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, ZVM_KIND_BONE, &boneDef::name); }
int32_t bGetCenter(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, ZVM_KIND_BONE, &boneDef::center); }
int32_t bSetCenter(scriptContextDef *ctx, const int32_t *a) { return zvmSetPoint(ctx, a, ZVM_KIND_BONE, &boneDef::center); }
BONE_FLOAT(bGetLength, bSetLength, length)
int32_t bGetFather(scriptContextDef *ctx, const int32_t *a)
{
  boneDef *b = boneOf(ctx, a[0]);
  // The father goes out as a word of the bone kind, so a script can pass it straight back to the
  // other bone builtins and climb the skeleton.
  return b ? zvmWord(ctx, b->father, ZVM_KIND_BONE) : 0;
}
int32_t bVertexIndexes(scriptContextDef *ctx, const int32_t *a)
{
  boneDef *b = boneOf(ctx, a[0]);
  if (!b)
    return 0;
  // The iterator is given the address of the count, not its value, and reads the bone's own index
  // array.
  iteratorDef *it = iteratorNewIntArray(ctx, &b->nbVertices, 0, b->vertexIndexes);
  // Ties the iterator to its source: it receives the address of the array pointer, not just the
  // array, plus the bone that owns it and that bone's kind. A new iterator over a record's array
  // needs the same owner information.
  return iteratorWord(ctx, iteratorFollow(ctx, it, (void **)&b->vertexIndexes, b, ZVM_KIND_BONE));
}
// The weights are 32-bit floats: the words a floatIterator hands out.
int32_t bWeights(scriptContextDef *ctx, const int32_t *a)
{
  boneDef *b = boneOf(ctx, a[0]);
  if (!b)
    return 0;
  // The cast below lets an int iterator step over floats, which works only while both types have
  // the same size. On a platform where they differ, item 1 would no longer start where the second
  // weight starts, so the build stops here instead.
  static_assert(sizeof(float) == sizeof(int), "a weight is one word");
  // Bits are passed on unconverted: a weight of 1.0 travels as the word 0x3F800000, not as the
  // integer 1. The row for this function must therefore declare a floatIterator. The count is the
  // same nbVertices that bVertexIndexes uses, so both iterators run to the same length.
  iteratorDef *it = iteratorNewIntArray(ctx, &b->nbVertices, 0, (int *)b->weights);
  return iteratorWord(ctx, iteratorFollow(ctx, it, (void **)&b->weights, b, ZVM_KIND_BONE));
}
// Each limit is an independent field: setting a minimum leaves the matching maximum as it was.
BONE_FLOAT(bGetMinTrans, bSetMinTrans, minTrans)
BONE_FLOAT(bGetMaxTrans, bSetMaxTrans, maxTrans)
BONE_FLOAT(bGetMinXRot, bSetMinXRot, minXRot)
BONE_FLOAT(bGetMaxXRot, bSetMaxXRot, maxXRot)
BONE_FLOAT(bGetMinYRot, bSetMinYRot, minYRot)
BONE_FLOAT(bGetMaxYRot, bSetMaxYRot, maxYRot)
BONE_FLOAT(bGetMinZRot, bSetMinZRot, minZRot)
BONE_FLOAT(bGetMaxZRot, bSetMaxZRot, maxZRot)
int32_t bSons(scriptContextDef *ctx, const int32_t *a)
{
  boneDef *b = boneOf(ctx, a[0]);
  // The first kind is that of the items, the last that of the owner b. Both are bones here, so the
  // two are easy to confuse when copying this line; kJoints shows them with different values.
  return b ? zvmPointerIterator(ctx, &b->nbSons, (void **)&b->sons, ZVM_KIND_BONE, b, ZVM_KIND_BONE) : 0;
}

// Returns string literals, so the result stays valid and must not be freed. The default case gives
// a printable name to any kind without a case of its own.
const char *jointKindName(int kind)
{
  switch (kind) {
  case BONE_JOINT_NONE: return "Fixed";
  case BONE_JOINT_ROTATION: return "Rotation";
  case BONE_JOINT_TRANSLATION: return "Translation";
  default: return "Undefined";
  }
}

const char *printBone(const char *label, int value)
{
  // Static, so the text is still there after the function returns. The next printBone overwrites
  // it, while the other print functions have buffers of their own.
  static char text[512];
  boneDef *b = (boneDef *)zvmPrintRecord(value, ZVM_KIND_BONE);
  // The arguments are evaluated before zvmPrintf can look at b, so each one has to cope with a
  // null bone by itself. A bone without a name prints an empty one, since a null pointer must not
  // reach %s.
  return zvmPrintf(text, sizeof text, label, b, "\n  name = %s\n  joint = %s\n  #vert. = %d",
                   b && b->name ? b->name : "", jointKindName(b ? b->jointKind : -1), b ? b->nbVertices : 0);
}

// ---- joints ----

int32_t jGetBone(scriptContextDef *ctx, const int32_t *a)
{
  jointDef *j = jointOf(ctx, a[0]);
  // The joint holds only the values for one bone; this link is how a script gets from those values
  // to the limits and the name stored on the bone.
  return j ? zvmWord(ctx, j->bone, ZVM_KIND_BONE) : 0;
}
JOINT_FLOAT(jGetTrans, jSetTrans, trans)
JOINT_FLOAT(jGetXRot, jSetXRot, xRot)
JOINT_FLOAT(jGetYRot, jSetYRot, yRot)
JOINT_FLOAT(jGetZRot, jSetZRot, zRot)

const char *printJoint(const char *label, int value)
{
  static char text[512];
  jointDef *j = (jointDef *)zvmPrintRecord(value, ZVM_KIND_JOINT);
  // Three pointers can be null here: the joint, its bone and the bone's name. The tests run left
  // to right, so none is followed before it has been checked.
  const char *bone = j && j->bone && j->bone->name ? j->bone->name : "";
  // The kind is read from the bone, because the joint record stores rotation and translation side
  // by side and does not say which of them applies.
  int kind = j && j->bone ? j->bone->jointKind : -1;
  // The null test must come first, since the branches after it read j. A rotation prints three
  // angles and a translation one value; other kinds, BONE_JOINT_NONE among them, print "undef."
  // with the bone's name.
  if (!j)
    snprintf(text, sizeof text, "%s = NULL", label);
  else if (kind == BONE_JOINT_ROTATION)
    snprintf(text, sizeof text, "%s\n  bone = %s\n  rx = %g\n  ry = %g\n  rz = %g", label, bone, (double)j->xRot,
             (double)j->yRot, (double)j->zRot);
  else if (kind == BONE_JOINT_TRANSLATION)
    snprintf(text, sizeof text, "%s\n  bone = %s\n  t = %g", label, bone, (double)j->trans);
  else
    snprintf(text, sizeof text, "%s\n  bone = %s\n  undef.", label, bone);
  // Points at the static buffer, which the next printJoint reuses. snprintf ends the text within
  // 512 bytes, so a very long name is cut rather than written past the end.
  return text;
}

// ---- keyframes ----

int32_t kGetTime(scriptContextDef *ctx, const int32_t *a)
{
  keyframeDef *k = keyOf(ctx, a[0]);
  // A stored time of 1500 is returned as 1.5. A word that names no keyframe gives 0, the same
  // answer as a keyframe at the very start.
  return seconds(k ? k->time : 0);
}
// The sequence is neither sorted again nor re-timed: the script keeps the
// order it gives.
int32_t kSetTime(scriptContextDef *ctx, const int32_t *a)
{
  keyframeDef *k = keyOf(ctx, a[0]);
  float t = zvmFloatArg(a, 1);
  // A negative time is ignored, and so is NaN, which fails the comparison. The product is tested
  // against INT_MAX before the cast because converting a float that is out of int range is
  // undefined: 1.25 is stored as 1250, while 3000000 seconds would be 3000000000 ms and is stored
  // as INT_MAX. The cast drops any fraction of a millisecond.
  if (k && t >= 0)
    k->time = t * 1000.0f >= (float)INT_MAX ? INT_MAX : (int)(t * 1000.0f);
  return 0;
}
int32_t kJoints(scriptContextDef *ctx, const int32_t *a)
{
  keyframeDef *k = keyOf(ctx, a[0]);
  // Walks the keyframe's joint pointers, so the items are the records themselves and a change made
  // through one of them shows in the keyframe.
  return k ? zvmPointerIterator(ctx, &k->nbJoints, (void **)&k->joints, ZVM_KIND_JOINT, k, ZVM_KIND_KEYFRAME) : 0;
}

const char *printKeyframe(const char *label, int value)
{
  static char text[512];
  keyframeDef *k = (keyframeDef *)zvmPrintRecord(value, ZVM_KIND_KEYFRAME);
  // Divides by a double, as %g expects one, so 2500 ms prints as 2.5; the guards on k are needed
  // because both arguments are evaluated even for a null record.
  return zvmPrintf(text, sizeof text, label, k, "\n  t = %g\n  #joints = %d", k ? k->time / 1000.0 : 0.0,
                   k ? k->nbJoints : 0);
}

// ---- sequences ----

int32_t sGetName(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetString(ctx, a, ZVM_KIND_SEQUENCE, &sequenceDef::name);
}
int32_t sSetName(scriptContextDef *ctx, const int32_t *a)
{
  return zvmSetString(ctx, a, ZVM_KIND_SEQUENCE, &sequenceDef::name);
}
int32_t sGetDuration(scriptContextDef *ctx, const int32_t *a)
{
  sequenceDef *s = seqOf(ctx, a[0]);
  // Converted like a keyframe time, so 4000 reads as 4.0. The sequence table has no setter for it,
  // and kSetTime leaves it alone, so moving a keyframe does not lengthen the sequence.
  return seconds(s ? s->duration : 0);
}
int32_t sKeyframes(scriptContextDef *ctx, const int32_t *a)
{
  sequenceDef *s = seqOf(ctx, a[0]);
  // Yields the keyframes in the order of the sequence's array, which need not be the order of
  // their times once a script has used kSetTime.
  return s ? zvmPointerIterator(ctx, &s->nbKeyframes, (void **)&s->keyframes, ZVM_KIND_KEYFRAME, s, ZVM_KIND_SEQUENCE) : 0;
}

const char *printSequence(const char *label, int value)
{
  static char text[512];
  sequenceDef *s = (sequenceDef *)zvmPrintRecord(value, ZVM_KIND_SEQUENCE);
  // Name, duration and count each fall back to an empty or zero value, so a null sequence can be
  // passed through to zvmPrintf, which is given s itself as well.
  return zvmPrintf(text, sizeof text, label, s, "\n  name = %s\n  dt = %g\n  #keys = %d",
                   s && s->name ? s->name : "", s ? s->duration / 1000.0 : 0.0, s ? s->nbKeyframes : 0);
}

// ---- declarations ----

const scriptFuncRowDef boneRows[] = {
    {bGetName, "extern funcdef string zvmBoneGetName(zvmBone bone);", "Returns the bone's name."},
    {bSetName, "extern funcdef void zvmBoneSetName(zvmBone bone, string name);", "Sets the bone's name."},
    {bGetCenter, "extern funcdef point3d zvmBoneGetCenter(zvmBone bone);", "Returns the bone's center."},
    {bSetCenter, "extern funcdef void zvmBoneSetCenter(zvmBone bone, point3d center);", "Sets the bone's center."},
    {bGetLength, "extern funcdef float zvmBoneGetLength(zvmBone bone);", "Returns the bone's length."},
    {bSetLength, "extern funcdef void zvmBoneSetLength(zvmBone bone, float length);", "Sets the bone's length."},
    {bGetFather, "extern funcdef zvmBone zvmBoneGetFather(zvmBone bone);", "Returns the bone's father."},
    {bVertexIndexes, "extern funcdef intIterator zvmBoneGetVertexIndexes(zvmBone bone);",
     "Returns the vertex indexes attached to the bone."},
    {bWeights, "extern funcdef floatIterator zvmBoneGetWeights(zvmBone bone);",
     "Returns the weights of the vertices attached to the bone."},
    {bGetMinTrans, "extern funcdef float zvmBoneGetMinTrans(zvmBone bone);",
     "Returns the bone's minimum translation for translation join."},
    {bSetMinTrans, "extern funcdef void zvmBoneSetMinTrans(zvmBone bone, float minTrans);",
     "Sets the bone's join minimum translation."},
    {bGetMaxTrans, "extern funcdef float zvmBoneGetMaxTrans(zvmBone bone);",
     "Returns the bone's maximum translation for translation join."},
    {bSetMaxTrans, "extern funcdef void zvmBoneSetMaxTrans(zvmBone bone, float maxTrans);",
     "Sets the bone's join maximum translation."},
    {bGetMinXRot, "extern funcdef float zvmBoneGetMinXRot(zvmBone bone);",
     "Returns the bone's minimum angle of rotation around         the x axis of the bone (for rotation join)."},
    {bSetMinXRot, "extern funcdef void zvmBoneSetMinXRot(zvmBone bone, float minAngle);",
     "Sets the bone's join minimum angle of rotation around         the bone's x axis."},
    {bGetMaxXRot, "extern funcdef float zvmBoneGetMaxXRot(zvmBone bone);",
     "Returns the bone's maximum angle of rotation around         the x axis of the bone (for rotation join)."},
    {bSetMaxXRot, "extern funcdef void zvmBoneSetMaxXRot(zvmBone bone, float maxAngle);",
     "Sets the bone's join maximum angle of rotation around         the bone's x axis."},
    {bGetMinYRot, "extern funcdef float zvmBoneGetMinYRot(zvmBone bone);",
     "Returns the bone's minimum angle of rotation around         the y axis of the bone (for rotation join)."},
    {bSetMinYRot, "extern funcdef void zvmBoneSetMinYRot(zvmBone bone, float minAngle);",
     "Sets the bone's join minimum angle of rotation around         the bone's y axis."},
    {bGetMaxYRot, "extern funcdef float zvmBoneGetMaxYRot(zvmBone bone);",
     "Returns the bone's maximum angle of rotation around         the y axis of the bone (for rotation join)."},
    {bSetMaxYRot, "extern funcdef void zvmBoneSetMaxYRot(zvmBone bone, float maxAngle);",
     "Sets the bone's join maximum angle of rotation around         the bone's y axis."},
    {bGetMinZRot, "extern funcdef float zvmBoneGetMinZRot(zvmBone bone);",
     "Returns the bone's minimum angle of rotation around         the z axis of the bone (for rotation join)."},
    {bSetMinZRot, "extern funcdef void zvmBoneSetMinZRot(zvmBone bone, float minAngle);",
     "Sets the bone's join minimum angle of rotation around         the bone's z axis."},
    {bGetMaxZRot, "extern funcdef float zvmBoneGetMaxZRot(zvmBone bone);",
     "Returns the bone's maximum angle of rotation around         the z axis of the bone (for rotation join)."},
    {bSetMaxZRot, "extern funcdef void zvmBoneSetMaxZRot(zvmBone bone, float maxAngle);",
     "Sets the bone's join maximum angle of rotation around         the bone's z axis."},
    {bSons, "extern funcdef zvmBoneIterator zvmBoneGetSons(zvmBone bone);", "Returns the bone' sons."},
};

// The parameter order in a declaration has to match the argument indexes its function reads: the
// joint is a[0] and a new value is argument 1. Changing one without the other makes a builtin read
// the wrong word.
const scriptFuncRowDef jointRows[] = {
    {jGetBone, "extern funcdef zvmBone zvmJointGetBone(zvmJoint joint);", "Returns the joint's bone."},
    {jGetTrans, "extern funcdef float zvmJointGetTrans(zvmJoint joint);", "Returns the joint's translation."},
    {jSetTrans, "extern funcdef void zvmJointSetTrans(zvmJoint joint, float trans);", "Sets the joint's translation."},
    {jGetXRot, "extern funcdef float zvmJointGetXRot(zvmJoint joint);",
     "Returns the joint's rotation angle around the x axis of         the associated bone."},
    {jSetXRot, "extern funcdef void zvmJointSetXRot(zvmJoint joint, float angle);",
     "Sets the joint's rotation angle around the x axis         of the associated bone."},
    {jGetYRot, "extern funcdef float zvmJointGetYRot(zvmJoint joint);",
     "Returns the joint's rotation angle around the y axis of         the associated bone."},
    {jSetYRot, "extern funcdef void zvmJointSetYRot(zvmJoint joint, float angle);",
     "Sets the joint's rotation angle around the y axis         of the associated bone."},
    {jGetZRot, "extern funcdef float zvmJointGetZRot(zvmJoint joint);",
     "Returns the joint's rotation angle around the z axis of         the associated bone."},
    {jSetZRot, "extern funcdef void zvmJointSetZRot(zvmJoint joint, float angle);",
     "Sets the joint's rotation angle around the z axis         of the associated bone."},
};

// Times are declared as float because kGetTime and kSetTime convert between seconds and the stored
// milliseconds. An iterator's item kind must also agree with its declared type, as ZVM_KIND_JOINT
// does with zvmJointIterator.
const scriptFuncRowDef keyframeRows[] = {
    {kGetTime, "extern funcdef float zvmKeyframeGetTime(zvmKeyframe keyframe);",
     "Returns the keyframe time in second."},
    {kSetTime, "extern funcdef void zvmKeyframeSetTime(zvmKeyframe keyframe, float time);",
     "Sets the keyframe's time (in second)."},
    {kJoints, "extern funcdef zvmJointIterator zvmKeyframeGetJoints(zvmKeyframe joint);",
     "Returns the keyframe's joints."},
};

const scriptFuncRowDef sequenceRows[] = {
    {sGetName, "extern funcdef string zvmSequenceGetName(zvmSequence sequence);", "Returns the sequence's name."},
    {sSetName, "extern funcdef void zvmSequenceSetName(zvmSequence sequence, string name);",
     "Sets the sequence's name."},
    {sGetDuration, "extern funcdef float zvmSequenceGetDuration(zvmSequence sequence);",
     "Returns the sequence's duartion in seconds."},
    {sKeyframes, "extern funcdef zvmKeyframeIterator zvmSequenceGetKeyframes(zvmSequence sequence);",
     "Returns the sequence's keyframes."},
};

}  // namespace

// The order of the families follows their references: joint rows mention zvmBone, keyframe rows
// zvmJointIterator and sequence rows zvmKeyframeIterator. Each family therefore names only its own
// types and those of families ahead of it, besides the basic ones. Keep this in mind when adding a
// row that returns another kind.
void zvmBonesDeclare(scriptContextDef *ctx)
{
  // One entry holds all that differs between the families. ZVM_ROWS supplies the last two members,
  // the table and its row count, so the count follows the table when rows are added.
  const struct {
    const char *heading, *type, *doc;
    scriptPrintFn print;
    const scriptFuncRowDef *rows;
    int n;
  } families[] = {
      {"<H3><A NAME=\"zvmBone\"> Bones</A></H3><BLOCKQUOTE>\n", "zvmBone", "Defines Bones", printBone,
       ZVM_ROWS(boneRows)},
      {"<H3><A NAME=\"zvmJoint\"> Joints</A></H3><BLOCKQUOTE>\n", "zvmJoint", "Defines Joints", printJoint,
       ZVM_ROWS(jointRows)},
      {"<H3><A NAME=\"zvmKeyframe\"> Keyframes</A></H3><BLOCKQUOTE>\n", "zvmKeyframe", "Defines keyframes",
       printKeyframe, ZVM_ROWS(keyframeRows)},
      {"<H3><A NAME=\"zvmSequence\"> Sequences</A></H3><BLOCKQUOTE>\n", "zvmSequence", "Defines Sequences",
       printSequence, ZVM_ROWS(sequenceRows)},
  };
  for (const auto &f : families) {
    // The heading opens a BLOCKQUOTE that the append after the declaration closes, so the three
    // calls have to stay in this order for the family's documentation to land inside its section.
    scriptDocAppend(ctx, f.heading);
    zvmDeclareFamily(ctx, f.type, f.doc, f.print, f.rows, f.n);
    scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
  }
}
