// Keyframes, sequences and sequence lists: records, copies and release.
#include "sequence.h"

#include <string.h>

#include "sceneint.h"
#include "skeleton.h"

void keyframeFree(keyframeDef *key)
{
  if (!key)
    return;
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    sceneFree(key->joints[i]);
  sceneFree(key->joints);
  memFree(key);
}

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
    for (int i = 0; i < seq->nbKeyframes; i++)
      r->keyframes[i] = keyframeDup(seq->keyframes[i]);
  }
  return r;
}

sequenceListDef *sequenceListNew()
{
  return (sequenceListDef *)memCalloc(1, sizeof(sequenceListDef));
}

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

void sequenceListRepoint(sequenceListDef *list, const boneDef *oldRoot, boneDef *newRoot)
{
  for (int s = 0; s < list->nbSequences && list->sequences; s++) {
    sequenceDef *seq = list->sequences[s];
    for (int k = 0; seq && k < seq->nbKeyframes && seq->keyframes; k++) {
      keyframeDef *key = seq->keyframes[k];
      if (!key)
        continue;
      key->root = newRoot;
      for (int j = 0; j < key->nbJoints && key->joints; j++) {
        jointDef *joint = key->joints[j];
        if (joint)
          joint->bone = boneTreeNth(newRoot, boneTreeIndexOf(oldRoot, joint->bone));
      }
    }
  }
}
