// BVH motion import.
#include "bvh.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "modobj.h"
#include "paths.h"
#include "strutil.h"
#include "sceneint.h"

// Joint blocks nested deeper than this are refused.
enum { BVH_MAX_DEPTH = 256 };

// Tabs and line ends at either end are gone before the loop runs, so it only meets tabs between
// words. The parser relies on this: it compares whole lines such as "{" with strcmp and splits on
// blanks alone.
void bvhCleanLine(char *line)
{
  strTrim(line);
  for (char *p = line; *p; p++)
    if (*p == '\t')
      *p = ' ';
}

// Two passes: the first counts words and leaves text alone, the second writes the terminators and
// records the word starts. The words point into text, so text must outlive the array. "a  b "
// gives 2.
int splitWords(char *text, char separator, char ***out)
{
  *out = NULL;
  int n = 0;
  for (char *p = text; *p;) {
    while (*p == separator)
      p++;
    if (!*p)
      break;
    n++;
    while (*p && *p != separator)
      p++;
  }
  if (n == 0)
    return 0;
  char **words = (char **)memAlloc((int64_t)n * sizeof(char *));
  if (!words)
    return 0;
  int k = 0;
  for (char *p = text; *p;) {
    // Zeroing the separators ends the word before them, trailing ones included.
    while (*p == separator)
      *p++ = 0;
    if (!*p)
      break;
    words[k++] = p;
    while (*p && *p != separator)
      p++;
  }
  *out = words;
  return n;
}

// buf must hold BVH_LINE characters. 0 means there was no further line.
static int readLine(FILE *f, char *buf)
{
  if (!fileReadLine(buf, BVH_LINE - 1, f))
    return 0;
  bvhCleanLine(buf);
  return 1;
}

// Callers put the trailing blank in the prefix, so a bare "OFFSET" does not match.
static int startsWith(const char *s, const char *prefix)
{
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// "OFFSET x y z": exactly three numbers.
static int readOffset(const char *line, vec3dDef *v)
{
  if (!startsWith(line, "OFFSET "))
    return 0;
  // splitWords writes into its text, so it gets a copy and the caller's line stays whole.
  char *rest = memStrdup(line + 7);
  char **w = NULL;
  int n = rest ? splitWords(rest, ' ', &w) : 0;
  // v is written only when the word count is right.
  if (n == 3) {
    v->x = (float)atof(w[0]);
    v->y = (float)atof(w[1]);
    v->z = (float)atof(w[2]);
  }
  sceneFree(w);
  sceneFree(rest);
  return n == 3;
}

// The axes of a bone from its z axis (the rule of the importer).
static void axesFromZ(boneDef *b)
{
  vec3dDef z = b->zAxis, ref = {1, 0, 0};
  // A reference nearly parallel to z (within about 2.6 degrees) would make the cross product
  // vanish, so another axis is taken. For z = (0, 1, 0) the x reference stays, and the bone's x
  // axis comes out as (1, 0, 0).
  if (fabsf(vec3dDot(&ref, &z)) >= 0.999f) {
    ref = {0, 0, 1};
    if (fabsf(vec3dDot(&ref, &z)) >= 0.999f)
      ref = {0, 1, 0};
  }
  vec3dDef y, x;
  vec3dCross(&y, &z, &ref);
  // The cross product is as long as the sine of the angle, so y needs normalizing. x does not,
  // being the product of two perpendicular unit vectors.
  vec3dNormalize(&y);
  vec3dCross(&x, &y, &z);
  b->yAxis.x = y.x, b->yAxis.y = y.y, b->yAxis.z = y.z;
  b->xAxis.x = x.x, b->xAxis.y = x.y, b->xAxis.z = x.z;
}

// zAxis along d, length |d|, axes by the rule.
static void pointBone(boneDef *b, const vec3dDef *d)
{
  b->length = vec3dLength(d);
  vec3dDef z = *d;
  vec3dNormalize(&z);
  b->zAxis.x = z.x, b->zAxis.y = z.y, b->zAxis.z = z.z;
  axesFromZ(b);
}

// The code is the table index plus 1, so the names must stay in the order of BVH_XPOS .. BVH_ZROT:
// "Zposition" at index 2 gives 3. 0 marks an unknown name, which makes readChannels refuse the
// joint.
static int channelCode(const char *name)
{
  static const char *const names[] = {"Xposition", "Yposition", "Zposition", "Xrotation", "Yrotation", "Zrotation"};
  for (int i = 0; i < 6; i++)
    if (!strcmp(name, names[i]))
      return i + 1;
  return 0;
}

static int readChannels(const char *line, boneDef *bone, listDef **channels)
{
  if (!startsWith(line, "CHANNELS "))
    return 0;
  char *rest = memStrdup(line + 9);
  char **w = NULL;
  int n = rest ? splitWords(rest, ' ', &w) : 0;
  // The first word is the stated count; -1 stands for a line without words and fails the test
  // below. Words beyond the stated channels are ignored.
  int count = n > 0 ? atoi(w[0]) : -1;
  // More channels than the record holds would overrun it: the joint is refused.
  int ok = count >= 0 && count <= n - 1 && count <= BVH_MAX_CHANNELS;
  bvhChannelsDef *c = ok ? (bvhChannelsDef *)memCalloc(1, sizeof(bvhChannelsDef)) : NULL;
  ok = c != NULL;
  for (int i = 0; ok && i < count; i++)
    ok = (c->channels[i] = (uint8_t)channelCode(w[1 + i])) != 0;
  if (ok) {
    c->bone = bone;
    c->nbChannels = count;
    // Records are appended in file order, and importBvhFile hands out each frame's values in that
    // same order. Only a complete record gets here.
    listAppend(channels, c);
  } else {
    sceneFree(c);
  }
  sceneFree(w);
  sceneFree(rest);
  return ok;
}

// The caller has already read the "JOINT" or "ROOT" line. The block must open with "{", OFFSET and
// CHANNELS in that order; then sons, an end site and the closing brace are taken as they come.
int bvhReadJoint(FILE *f, boneDef *bone, const obj3dDef *mesh, listDef **channels, int depth)
{
  char line[BVH_LINE];
  vec3dDef off;
  if (depth >= BVH_MAX_DEPTH || !readLine(f, line) || strcmp(line, "{") != 0 || !readLine(f, line) ||
      !readOffset(line, &off))
    return 0;
  bone->center.x = off.x;
  bone->center.y = off.y;
  bone->center.z = off.z;
  // Offsets are relative to the father, whose centre is already absolute because his lines were
  // read first. A father at (0, 10, 0) and an offset (0, 5, 0) give (0, 15, 0).
  if (bone->father)
    vec3dAdd(&bone->center, &bone->center, &bone->father->center);
  if (!readLine(f, line) || !readChannels(line, bone, channels))
    return 0;
  int result = 1;
  for (;;) {
    if (!readLine(f, line))
      return 0;
    if (startsWith(line, "JOINT ")) {
      point3dDef zero;
      memset(&zero, 0, sizeof zero);
      // The zero points are placeholders: the recursive call sets the centre from the son's
      // OFFSET.
      boneDef *son = boneNewChild(bone, &zero, &zero, line + 6);
      if (!son)
        return 0;
      son->jointKind = BONE_JOINT_ROTATION;
      // A refused son clears result for good, though reading goes on to this block's end or to a
      // malformed line.
      result &= bvhReadJoint(f, son, mesh, channels, depth + 1);
      // Only the first son sets the bone's direction and length; later ones leave them alone. This
      // must follow the recursive call, which gives the son its centre.
      if (bone->nbSons == 1) {
        vec3dDef d;
        vec3dSub(&d, &son->center, &bone->center);
        pointBone(bone, &d);
      }
    } else if (!strcmp(line, "End Site")) {
      if (!readLine(f, line) || strcmp(line, "{") != 0 || !readLine(f, line) || !readOffset(line, &off) ||
          !readLine(f, line) || strcmp(line, "}") != 0)
        return 0;
      // An end site makes no bone. Its offset is already relative to this bone, so it serves
      // directly as direction and length.
      pointBone(bone, &off);
    } else if (!strcmp(line, "}")) {
      return result;
    } else {
      return 0;
    }
  }
}

// The bones named in the records belong to the skeleton and stay.
static void freeChannels(listDef **channels)
{
  listFreeWith(channels, listFreeItem);
}

// The root's matrix of one frame: T after Ry after Rx after Rz.
static void rootMatrix(const bvhChannelsDef *c, char **values, int *next, mat3dDef *out)
{
  mat3dDef t, rx, ry, rz;
  mat3dIdentity(&t);
  mat3dIdentity(&rx);
  mat3dIdentity(&ry);
  mat3dIdentity(&rz);
  static const vec3dDef axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mat3dDef *rot[3] = {&rx, &ry, &rz};
  // Values are taken in CHANNELS order, but the matrices are multiplied in a fixed order below. A
  // channel that is absent leaves its matrix the identity.
  for (int i = 0; i < c->nbChannels; i++) {
    float v = (float)atof(values[(*next)++]);
    int code = c->channels[i];
    // The translation sits in the fourth column of a row-by-row matrix: Yposition (2) goes to
    // m[7].
    if (code >= BVH_XPOS && code <= BVH_ZPOS)
      t.m[(code - BVH_XPOS) * 4 + 3] = v;
    else
      mat3dFromAxisAngle(&axes[code - BVH_XROT], boneAngleDegrees(v), rot[code - BVH_XROT]);
  }
  mat3dDef a, b;
  mat3dMul(&a, &rz, &rx);
  mat3dMul(&b, &a, &ry);
  mat3dMul(out, &b, &t);
}

// frames x frameTime in milliseconds; 0 when that is no number or does not
// fit an int.
static int bvhMilliseconds(int frames, float frameTime, int *ms)
{
  // In float, as the times have always been figured.
  float v = frames * frameTime * 1000;
  // Written as a negated range so that NaN fails too. The upper bound is exclusive because
  // 2147483647 has no exact float. 8 frames of 0.125 s give 1000 ms.
  if (!(v >= -2147483648.0f && v < 2147483648.0f))
    return 0;
  *ms = (int)v;
  return 1;
}

// ok carries the first failure past all later steps to the one cleanup at the end. The order is
// fixed: the hierarchy yields the channel list, the list gives the number of values per frame, and
// only then can frame lines be checked.
sequenceDef *importBvhFile(const char *path, const obj3dDef *mesh)
{
  FILE *f = path ? fileOpen(path, "rt") : NULL;
  if (!f)
    return NULL;
  char line[BVH_LINE];
  listDef *channels = NULL;
  boneDef *root = NULL;
  sequenceDef *seq = NULL;
  int total = 0, frames = 0;
  float frameTime = 0;
  int ok = fileReadLine(line, BVH_LINE - 1, f) != NULL;
  if (ok) {
    strTrim(line);
    ok = !strcmp(line, "HIERARCHY") && readLine(f, line) && startsWith(line, "ROOT ");
  }
  if (ok) {
    root = boneNewRoot(mesh);
    ok = root != NULL;
    if (ok) {
      sceneFree(root->name);
      root->name = memStrdup(line + 5);
    }
  }
  ok = ok && bvhReadJoint(f, root, mesh, &channels, 0);
  // The sum over all joints is the exact number of values a frame line must have.
  for (listDef *l = channels; ok && l; l = l->next)
    total += ((bvhChannelsDef *)l->item)->nbChannels;
  ok = ok && readLine(f, line) && !strcmp(line, "MOTION") && readLine(f, line) && startsWith(line, "Frames: ");
  if (ok) {
    frames = atoi(line + 8);
    ok = readLine(f, line) && startsWith(line, "Frame Time: ");
  }
  if (ok) {
    frameTime = (float)atof(line + 12);
    char name[BVH_LINE];
    snprintf(name, sizeof name, "%s", fileNameNoExt(fileBaseName(path)));
    seq = sequenceNew(name);
    ok = seq != NULL;
    // The duration follows the stated frame count, while keyframes are made from the lines
    // present.
    ok = ok && bvhMilliseconds(frames, frameTime, &seq->duration);
  }
  for (int k = 0; ok && readLine(f, line);) {
    char **values = NULL;
    int n = splitWords(line, ' ', &values);
    if (n == 0)
      continue;
    // A line with any other number of values refuses the whole file.
    keyframeDef *key = n == total ? keyframeNew(root) : NULL;
    // Times start at 0, and k grows only with a stored keyframe, so blank lines take no time.
    ok = key != NULL && bvhMilliseconds(k, frameTime, &key->time);
    // The key is not in the sequence yet, so freeing the sequence would not reach it.
    if (key && !ok)
      keyframeFree(key);
    if (ok) {
      int next = 0;
      for (listDef *l = channels; l; l = l->next) {
        const bvhChannelsDef *c = (const bvhChannelsDef *)l->item;
        // Only the root's channels reach the keyframe. The other joints' values are still counted
        // off, so that next stays in step.
        if (!c->bone->father)
          rootMatrix(c, values, &next, &key->matrix);
        else
          next += c->nbChannels;  // read and dropped
      }
      sequenceAddKeyframe(seq, key);
      k++;
    }
    sceneFree(values);
  }
  fclose(f);
  freeChannels(&channels);
  // Without keyframes nothing would lead back to the skeleton.
  if (!ok || !seq->nbKeyframes) {
    // The sequence does not own the skeleton, so each is freed by itself; either may still be NULL
    // here.
    sequenceFree(seq);
    boneTreeFree(root);
    return NULL;
  }
  return seq;
}

int bvhImportToObject(modObjDef *obj, const char *path)
{
  // The file is read in full before the skeleton test, so a bad file is reported as such even for
  // an object that has a skeleton.
  sequenceDef *seq = importBvhFile(path, &obj->mesh);
  if (!seq)
    return BVH_IMPORT_BAD_FORMAT;
  // importBvhFile returns no sequence without keyframes, so the first one exists.
  boneDef *root = seq->keyframes[0]->root;
  if (obj->skeleton) {
    sequenceFree(seq);
    boneTreeFree(root);
    return BVH_IMPORT_HAS_SKELETON;
  }
  obj->skeleton = root;
  sequenceListAdd(&obj->sequences, seq);
  return BVH_IMPORT_OK;
}
