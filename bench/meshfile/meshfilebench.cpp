// Mesh file benchmark.
//   object3d: a 1000 x 1000 quad grid (a million faces, with edges) written
//   to and read from memory, in MB/s of chunk bytes, next to memcpy of the
//   same bytes; each time the best of several runs.
//   .raw: a UV sphere of 100k triangles written as text and loaded with the
//   distinct-point lookup.
// The last line gives the ratio of our read time to memcpy's.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "benchmesh.h"
#include "benchrun.h"
#include "chunk.h"
#include "meshchunk.h"
#include "obj3do.h"

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  obj3dDef *grid = benchObj(benchGrid(1000), true);
  std::vector<char> bytes((size_t)obj3dChunkSize(grid, NULL) + 12);
  double write = benchBestSeconds(3, [&] {
    FILE *f = fmemopen(bytes.data(), bytes.size(), "wb");
    if (!obj3dChunkWrite(f, grid, NULL))
      abort();
    fclose(f);
  });
  double read = benchBestSeconds(3, [&] {
    FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    chunkHeaderDef h;
    obj3dDef *m = obj3dNew();
    char **names = NULL;
    listDef *mats = NULL;
    if (!chunkHeaderRead(f, &h, (int64_t)bytes.size()) || !obj3dChunkRead(f, &h, m, &names, &mats) ||
        m->nbFaces != grid->nbFaces)
      abort();
    fclose(f);
    obj3dFree(m);
    meshMaterialsFree(&mats);
  });
  std::vector<char> copy(bytes.size());
  double mem = benchBestSeconds(5, [&] {
    memcpy(copy.data(), bytes.data(), bytes.size());
    if (copy[copy.size() / 2] != bytes[bytes.size() / 2])
      abort();
  });
  double mb = (double)bytes.size() / 1e6;
  printf("object3d, %d faces, %.1f MB\n", grid->nbFaces, mb);
  printf("  write  %8.1f MB/s\n  read   %8.1f MB/s\n  memcpy %8.1f MB/s\n", mb / write, mb / read, mb / mem);
  obj3dFree(grid);

  obj3dDef *sphere = benchObj(benchSphere(224, 224), false);
  char path[] = "/tmp/zvmeshfileXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return 1;
  close(fd);
  if (!rawSave(path, sphere))
    return 1;
  double raw = benchBestSeconds(3, [&] {
    obj3dDef *m = obj3dNew();
    if (!rawLoad(path, m, NULL) || m->nbFaces != sphere->nbFaces)
      abort();
    obj3dFree(m);
  });
  remove(path);
  printf(".raw, %d triangles, %d points: load %.3f s\n", sphere->nbFaces, sphere->nbVertices, raw);
  obj3dFree(sphere);
  printf("ratio (object3d read / memcpy): %.1f\n", read / mem);
  return 0;
}
