// Helpers of the scene suite's file tests: a temporary folder removed with
// everything in it, the sample models of the assimp-testmodels package,
// outside tools, byte builders.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "list.h"
#include "obj3d.h"

// A fresh folder under the test output folder, removed with its contents when
// the record goes.
struct filekitTempDir {
  std::string path;
  explicit filekitTempDir(const char *name);
  ~filekitTempDir();
  std::string file(const std::string &name) const { return path + "/" + name; }
};

// The path of a sample of the assimp-testmodels package (relative to its
// models folder), or empty when it is not installed.
std::string filekitSample(const std::string &rel);
// The message for a test that skips because a sample or tool is missing.
std::string filekitMissing(const std::string &what);

// Runs argv (no shell) and collects its standard output and error; the exit
// status, or -1 when it could not be started.
int filekitRun(const std::vector<std::string> &argv, std::string *out, std::string *err);

// Byte builders for hand-made files: v as 4 big-endian bytes; a run of them.
std::string filekitBe(int32_t v);
std::string filekitInts(std::initializer_list<int32_t> v);

// Frees a mesh read from a file together with the pyramids and materials the
// reader handed over (either may be NULL).
void filekitFreeRead(obj3dDef *mesh, listDef **materials);
// Frees a mesh an importer made, with its pyramids and the materials its
// faces hold (NULL does nothing).
void filekitFreeMesh(obj3dDef *mesh);

// The vertex indexes of face f of m, in order.
std::vector<int> filekitCorners(const obj3dDef *m, int f);

// What `assimp info <path> <flags>` counts (raw by default; "-jiv" joins
// identical vertices): 1 with the counts when assimp ran and imported the
// file, 0 otherwise (err gets its messages).
struct filekitAssimpDef {
  int meshes, faces, vertices, materials;
};
int filekitAssimpInfo(const std::string &path, filekitAssimpDef *out, std::string *err, const char *flags = "-r");

// Writes the meshes with their names (lists as exportObjFile takes them) as
// an OBJ file in the folder, and checks what readers make of its groups:
// no two "g" lines give one name, and assimp (when installed) reads as many
// meshes as were written.  *groups receives the "g" names in file order.
void filekitCheckObjGroups(const std::string &folder, listDef *meshes, listDef *names,
                           std::vector<std::string> *groups);

// Test base part: installs an xchUi that records every warning text in
// warnings and chooses no file; the default dialogs come back afterwards.
struct filekitUiRecorder {
  static std::vector<std::string> warnings;
  static int chooserCalls;
  void install();
  void remove();
};
