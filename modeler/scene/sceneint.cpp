// Helpers shared by the scene model's files.
#include "sceneint.h"

#include <string.h>

#include "scenehooks.h"

// Handles ownership and small chunk payloads for scene records. Arrays are released, moved or
// copied so that one holder owns them, and a string read from a file replaces the old one only
// after a good read. Notices about a record or mesh go out before its memory is freed.
void sceneForget(const void *record, size_t bytes)
{
  sceneNoteRecordFreed(record, bytes);
}

void sceneMeshRelease(obj3dDef *mesh)
{
  sceneNoteMeshFreed(mesh);
  // obj3dFree wants a heap record of its own, so a temporary one takes over the arrays of the
  // embedded mesh.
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
    sceneFree(mesh->saved);
    obj3dFreeWorkspace(mesh);
  } else {
    *tmp = *mesh;
    obj3dFree(tmp);
  }
  memset(mesh, 0, sizeof *mesh);
}

// Whatever dst held is overwritten, not freed: release it first.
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
  // An empty source is no failure, so *ok stays as the caller set it.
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

int sceneReadString(FILE *f, chunkHeaderDef *h, char **slot)
{
  char *s;
  if (!stringChunkRead(f, h, &s))
    return 0;
  sceneFree(*slot);
  *slot = s;
  return 1;
}

int sceneVectorWrite(FILE *f, const char *tag, const vec3dDef *v)
{
  return chunkWriteHeader(f, tag, vec3dChunkSize() + 12) && vec3dChunkWrite(f, v);
}

int sceneVectorRead(FILE *f, chunkHeaderDef *h, point3dDef *p)
{
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "vector3d")) {
      vec3dDef v;
      if (!vec3dChunkRead(f, &sub, &v))
        return 0;
      p->x = v.x;
      p->y = v.y;
      p->z = v.z;
    } else if (!chunkSkip(f, &sub)) {
      return 0;
    }
  }
  // chunkNext also stops on a damaged chunk; failed tells that from a normal end.
  return !kids.failed;
}
