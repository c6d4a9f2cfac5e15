// Scene file benchmark: a scene holding one 1000 x 1000 quad grid (a million
// faces, with edges) saved to and loaded from a temporary file, in MB/s of
// file bytes, next to memcpy of the same bytes; each time the best of
// several runs.  The last line gives the ratio of our load time to memcpy's.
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
#include "moddoc.h"
#include "modobj.h"
#include "scenefile.h"
#include "tables.h"

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  trigInit();
  char dir[] = "/tmp/bench_scene_XXXXXX";
  if (!mkdtemp(dir))
    return 1;
  std::string path = std::string(dir) + "/grid.3de";
  modDocDef doc = {};
  listAdd(&doc.materials, &defaultMat);
  listAdd(&doc.materials, &defaultSmoothMat);
  modObjNew(&doc, 128, "grid", benchObj(benchGrid(1000), true));
  double save = benchBestSeconds(3, [&] {
    if (!sceneSave(&doc, path.c_str()))
      abort();
  });
  FILE *f = fopen(path.c_str(), "rb");
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fclose(f);
  double load = benchBestSeconds(3, [&] {
    modDocDef other = {};
    if (!sceneLoad(&other, path.c_str()) || !other.objects)
      abort();
    sceneClear(&other);
  });
  std::vector<char> a((size_t)size, 1), b((size_t)size);
  double copy = benchBestSeconds(5, [&] { memcpy(b.data(), a.data(), a.size()); });
  double mb = size / 1e6;
  printf("scene file: %.1f MB, %d faces\n", mb, ((modObjDef *)doc.objects->item)->mesh.nbFaces);
  printf("save %.3f s (%.0f MB/s), load %.3f s (%.0f MB/s), memcpy %.4f s (%.0f MB/s)\n", save, mb / save, load,
         mb / load, copy, mb / copy);
  printf("ratio %.2f\n", load / copy);
  sceneClear(&doc);
  unlink(path.c_str());
  rmdir(dir);
  return 0;
}
