// Reads the input as a Wavefront OBJ file and as an MTL file (from a
// temporary file; maps it names are looked for beside it and never asked
// for).  Besides the sanitizers: every index of the mesh is inside its
// tables, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "fuzzkit.h"
#include "meshchunk.h"
#include "midmap.h"
#include "objfile.h"
#include "xchange.h"

namespace {

void checkMesh(const obj3dDef *m)
{
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *fc = &m->faces[i];
    if (fc->nbPoints < 3 || face3dTextureIndex(fc) >= m->nbTextures)
      abort();
    for (int k = 0; k < fc->nbPoints; k++)
      if (fc->vertexIndexes[k] < 0 || fc->vertexIndexes[k] >= m->nbVertices ||
          (fc->normalIndexes && (fc->normalIndexes[k] < 0 || fc->normalIndexes[k] >= m->nbNormals)))
        abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  xchUiDef quiet = {[](const char *, const char *) {}, [](const char *) -> char * { return NULL; }};
  xchSetUi(&quiet);
  fuzzStreamInput(data, size, [&](FILE *f, size_t) {
    obj3dDef *m = importObjStream(f, NULL);
    if (m) {
      checkMesh(m);
      meshFreePyramids(m);
      xchFreeMeshMaterials(m);
      obj3dFree(m);
    }
    char path[] = "/tmp/zvfuzzmtlXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
      return;
    if (write(fd, data, size) == (ssize_t)size) {
      listDef *mats = NULL;
      int next = 0;
      importMtlFile(path, &mats, &next);
      for (listDef *l = mats; l; l = l->next) {
        objMaterialDef *rec = (objMaterialDef *)l->item;
        for (objMapDef *map : {&rec->diffuse, &rec->bump, &rec->unused, &rec->opacity})
          midmapFree(map->map);
        rawMaterialFree(rec->material);
        objMaterialFree(rec);
      }
      listFree(&mats);
    }
    close(fd);
    unlink(path);
  });
  return 0;
}
