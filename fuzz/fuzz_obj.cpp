// Reads the input as a Wavefront OBJ file and as an MTL file (from a file in
// a folder of its own; maps it names are looked for beside it and never asked
// for).  Besides the sanitizers: every index of the mesh is inside its
// tables, the object's name is the one objfile.h promises, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// The input's lines as the reader reads them: at most 511 characters each
// (the rest of a longer line is a line of its own), NUL bytes left out, CR
// LF, LF and a lone CR ending one; a last line without its end counts.
std::vector<std::string> linesOf(const uint8_t *data, size_t size)
{
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; i++) {
    uint8_t c = data[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
        i++;
      continue;
    }
    if (c)
      line += (char)c;
    if (line.size() == 511) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

// The name an "o" or "g" line gives: its words after the keyword, joined by
// single blanks.
std::string givenName(const std::string &line)
{
  std::string name, word;
  for (size_t i = 1; i <= line.size(); i++) {
    if (i == line.size() || line[i] == ' ') {
      if (!word.empty())
        name += (name.empty() ? "" : " ") + word;
      word.clear();
    } else {
      word += line[i];
    }
  }
  return name;
}

// The object's name objfile.h promises: the first name an "o" line gives,
// else the name all "g" lines give when they agree, else the file's own
// name less its extension.
std::string expectedName(const uint8_t *data, size_t size, const char *fileStem)
{
  std::string object, group;
  bool grouped = false, agree = true;
  for (const std::string &line : linesOf(data, size)) {
    if (line.compare(0, 2, "o ") == 0 && object.empty())
      object = givenName(line);
    else if (line.compare(0, 2, "g ") == 0) {
      std::string g = givenName(line);
      agree = agree && (!grouped || g == group);
      if (!grouped)
        group = g;
      grouped = true;
    }
  }
  if (!object.empty())
    return object;
  return agree && !group.empty() ? group : fileStem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  xchUiDef quiet = {[](const char *, const char *) {}, [](const char *) -> char * { return NULL; }};
  xchSetUi(&quiet);
  fuzzStreamInput(data, size, [&](FILE *, size_t) {
    char dir[] = "/tmp/zvfuzzobjXXXXXX";
    if (!mkdtemp(dir))
      return;
    std::string path = std::string(dir) + "/input.obj";
    FILE *f = fopen(path.c_str(), "wb");
    bool written = f && fwrite(data, 1, size, f) == size;
    if (f && fclose(f) != 0)
      written = false;
    if (written) {
      char *name = NULL;
      obj3dDef *m = importObjFile(path.c_str(), &name);
      // A mesh comes with its name, and no name without one.
      if (!m != !name)
        abort();
      if (m) {
        checkMesh(m);
        meshFreePyramids(m);
        xchFreeMeshMaterials(m);
        obj3dFree(m);
        if (expectedName(data, size, "input") != name)
          abort();
        memFree(name);
      }
      listDef *mats = NULL;
      int next = 0;
      importMtlFile(path.c_str(), &mats, &next);
      for (listDef *l = mats; l; l = l->next) {
        objMaterialDef *rec = (objMaterialDef *)l->item;
        for (objMapDef *map : {&rec->diffuse, &rec->bump, &rec->unused, &rec->opacity})
          midmapFree(map->map);
        rawMaterialFree(rec->material);
        objMaterialFree(rec);
      }
      listFree(&mats);
    }
    unlink(path.c_str());
    rmdir(dir);
  });
  return 0;
}
