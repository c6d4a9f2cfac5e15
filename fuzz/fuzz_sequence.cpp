// Reads the input as animation chunks ("sequencs", "sequence", "keyframe",
// "joint3d ") against a fixed skeleton of four bones; anything else is
// skipped.  Besides the sanitizers: no keyframe holds more joints than the
// skeleton has bones, every joint's bone is one of them or NULL, and
// nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "sequence.h"
#include "skeleton.h"

namespace {

boneDef *root;

void checkKey(const keyframeDef *k)
{
  if (k->nbJoints > boneTreeCount(root))
    abort();
  for (int i = 0; i < k->nbJoints; i++)
    if (!k->joints[i] || (k->joints[i]->bone && boneTreeIndexOf(root, k->joints[i]->bone) < 0))
      abort();
}

void checkSeq(const sequenceDef *s)
{
  for (int i = 0; i < s->nbKeyframes; i++)
    checkKey(s->keyframes[i]);
}

int readOne(FILE *f, chunkHeaderDef *h)
{
  int ok;
  if (chunkIs(h, "sequencs")) {
    sequenceListDef l;
    ok = sequenceListChunkRead(f, h, &l, root);
    for (int i = 0; i < l.nbSequences; i++)
      checkSeq(l.sequences[i]);
    sequenceListClear(&l);
  } else if (chunkIs(h, "sequence")) {
    sequenceDef *s = (sequenceDef *)memAlloc(sizeof(sequenceDef));
    ok = sequenceChunkRead(f, h, s, root);
    checkSeq(s);
    sequenceFree(s);
  } else if (chunkIs(h, "keyframe")) {
    keyframeDef *k = (keyframeDef *)memAlloc(sizeof(keyframeDef));
    ok = keyframeChunkRead(f, h, k, root);
    checkKey(k);
    keyframeFree(k);
  } else if (chunkIs(h, "joint3d ")) {
    jointDef j;
    ok = jointChunkRead(f, h, &j, root);
  } else {
    ok = chunkSkip(f, h);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  obj3dDef *mesh = obj3dNew();
  root = boneNewRoot(mesh);
  point3dDef a, b;
  memset(&a, 0, sizeof a);
  b = a;
  b.x = 1;
  boneDef *son = boneNewChild(root, &a, &b, "a");
  boneNewChild(son, &a, &b, "b");
  boneNewChild(root, &a, &b, "c");
  boneTreeNumber(root);
  int64_t before = memLiveBlocks();
  fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
  if (memLiveBlocks() != before)
    abort();
  boneTreeFree(root);
  obj3dFree(mesh);
  return 0;
}
