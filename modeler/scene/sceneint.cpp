// Helpers shared by the scene model's files.
#include "sceneint.h"

#include <string.h>

void sceneMeshRelease(obj3dDef *mesh)
{
  obj3dDef *tmp = obj3dNew();
  if (!tmp) {
    // Without a record to hand over, free the arrays one by one.
    for (int i = 0; i < mesh->nbFaces && mesh->faces; i++)
      face3dRelease(&mesh->faces[i]);
    sceneFree(mesh->vertices);
    sceneFree(mesh->normals);
    sceneFree(mesh->faces);
    sceneFree(mesh->edges);
    sceneFree(mesh->textures);
  } else {
    *tmp = *mesh;
    obj3dFree(tmp);
  }
  memset(mesh, 0, sizeof *mesh);
}

void sceneMeshMoveIn(obj3dDef *dst, obj3dDef *src)
{
  if (!src) {
    memset(dst, 0, sizeof *dst);
    return;
  }
  *dst = *src;
  memset(src, 0, sizeof *src);
  memFree(src);
}

void *sceneCopyArray(const void *src, int64_t n, int64_t size, int *ok)
{
  if (!src || n <= 0)
    return NULL;
  void *p = memAlloc(n * size);
  if (!p) {
    *ok = 0;
    return NULL;
  }
  memcpy(p, src, (size_t)(n * size));
  return p;
}
