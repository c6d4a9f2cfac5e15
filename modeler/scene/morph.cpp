// Morph targets: copies, release and the "morph3d " chunk.
#include "morph.h"

#include <string.h>

#include "sceneint.h"

morphTargetDef *morphTargetDup(const morphTargetDef *target)
{
  if (!target)
    return NULL;
  morphTargetDef *r = (morphTargetDef *)memCalloc(1, sizeof(morphTargetDef));
  if (!r)
    return NULL;
  int ok = 1;
  r->name = memStrdup(target->name);
  r->icon = rasterDup(target->icon);
  r->indices = (int *)sceneCopyArray(target->indices, target->count, sizeof(int), &ok);
  r->deltas = (point3dDef *)sceneCopyArray(target->deltas, target->count, sizeof(point3dDef), &ok);
  r->count = r->indices && r->deltas ? target->count : 0;
  if (!ok || (target->name && !r->name) || (target->icon && !r->icon)) {
    morphTargetFree(r);
    return NULL;
  }
  return r;
}

void morphTargetFree(morphTargetDef *target)
{
  if (!target)
    return;
  sceneFree(target->name);
  rasterFree(target->icon);
  sceneFree(target->indices);
  sceneFree(target->deltas);
  memFree(target);
}
