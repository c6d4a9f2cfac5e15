// Bone trees: copy, release, numbering and walks.
#include "skeleton.h"

#include <string.h>

#include "sceneint.h"

// A bone's own arrays and name, not its sons.
static void boneFreeOne(boneDef *b)
{
  sceneFree(b->name);
  sceneFree(b->vertexIndexes);
  sceneFree(b->weights);
  sceneFree(b->sons);
  memFree(b);
}

void boneTreeFree(boneDef *root)
{
  if (!root)
    return;
  for (int i = 0; i < root->nbSons && root->sons; i++)
    boneTreeFree(root->sons[i]);
  boneFreeOne(root);
}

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
      if (!b->sons[i] && root->sons[i]) {
        ok = 0;
        break;
      }
      if (b->sons[i])
        b->sons[i]->father = b;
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

void boneTreeNumber(boneDef *root)
{
  int next = 0;
  if (root)
    numberBones(root, &next);
}

// Pre-order search: the bone at *index (counting down), or NULL.
static boneDef *nthBone(boneDef *b, int *index)
{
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

int boneTreeIndexOf(const boneDef *root, const boneDef *bone)
{
  int pos = 0;
  if (!root || !bone || !findBone(root, bone, &pos))
    return -1;
  return pos;
}
