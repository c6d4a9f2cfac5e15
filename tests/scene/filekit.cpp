/*
 * Gives the file tests their scratch folders, child processes, mesh clean-up and a silent user
 * interface. Outside tools go through filekitRun, which catches a child's output in two files of a
 * folder of its own and reads them back once it has ended. filekitAssimpInfo takes its counts from
 * that text, and filekitCheckObjGroups sets them against the meshes it exported. The recorder
 * keeps its state in static members, shared by all its instances, because its callbacks carry no
 * object.
 */
#include "filekit.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "meshchunk.h"
#include "objfile.h"
#include "xchange.h"
#include "testkit.h"

extern char **environ;

filekitTempDir::filekitTempDir(const char *name) : path(testTempDir(name)) {}

// Deletes a file or an empty folder; a failure returns non-zero, which ends the nftw walk.
static int removeEntry(const char *p, const struct stat *, int, struct FTW *)
{
  return remove(p);
}

filekitTempDir::~filekitTempDir()
{
  // FTW_DEPTH visits the contents before their folder, which remove() could not delete while full.
  // FTW_PHYS keeps the walk from following symbolic links out of the folder.
  nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string filekitSample(const std::string &rel)
{
  std::string p = "/usr/share/assimp/models/" + rel;
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? p : std::string();
}

std::string filekitMissing(const std::string &what)
{
  return what + " is not installed (Debian packages assimp-testmodels, assimp-utils, dime, view3dscene)";
}

// Takes over fd and closes it. If the open failed and fd is -1, the read fails at once and the
// result is empty.
static std::string readAll(int fd)
{
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    s.append(buf, (size_t)n);
  close(fd);
  return s;
}

int filekitRun(const std::vector<std::string> &argv, std::string *out, std::string *err)
{
  std::string dir = testTempDir("run");
  std::string o = dir + "/out", e = dir + "/err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // Files, unlike pipes, cannot fill up and block the child while the parent waits for it to end.
  posix_spawn_file_actions_addopen(&fa, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char *> args;
  // The pointers refer to the strings in argv, which outlive the call; the list must end with
  // NULL.
  for (const std::string &a : argv)
    args.push_back((char *)a.c_str());
  args.push_back(NULL);
  pid_t pid;
  int status = -1;
  // posix_spawnp returns an error number, so 0 means started. An exit code of 3 is returned as 3,
  // while a child ended by a signal gives -1.
  if (posix_spawnp(&pid, args[0], &fa, NULL, args.data(), environ) == 0 && waitpid(pid, &status, 0) == pid)
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  else
    status = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (out)
    *out = readAll(open(o.c_str(), O_RDONLY));
  if (err)
    *err = readAll(open(e.c_str(), O_RDONLY));
  // rmdir only takes an empty folder, so both files go first.
  remove(o.c_str());
  remove(e.c_str());
  rmdir(dir.c_str());
  return status;
}

void filekitFreeRead(obj3dDef *mesh, listDef **materials)
{
  meshFreePyramids(mesh);
  obj3dFree(mesh);
  if (materials)
    meshMaterialsFree(materials);
}

void filekitFreeMesh(obj3dDef *mesh)
{
  if (!mesh)
    return;
  meshFreePyramids(mesh);
  // The materials are found through the faces, so this must come before obj3dFree.
  xchFreeMeshMaterials(mesh);
  obj3dFree(mesh);
}

std::vector<int> filekitCorners(const obj3dDef *m, int f)
{
  return std::vector<int>(m->faces[f].vertexIndexes, m->faces[f].vertexIndexes + m->faces[f].nbPoints);
}

std::string filekitBe(int32_t v)
{
  // The cast keeps the bit pattern, so -1 becomes four FF bytes.
  return testBe32((uint32_t)v);
}

std::string filekitInts(std::initializer_list<int32_t> v)
{
  std::string s;
  for (int32_t x : v)
    s += filekitBe(x);
  return s;
}

// The number after the first label in text, or -1 when the label is absent. Callers start the
// label with a newline so that it matches only at the start of a line; atoi skips the blanks that
// follow.
static int countAfter(const std::string &text, const char *label)
{
  size_t at = text.find(label);
  return at == std::string::npos ? -1 : atoi(text.c_str() + at + strlen(label));
}

int filekitAssimpInfo(const std::string &path, filekitAssimpDef *out, std::string *err, const char *flags)
{
  std::string tool = testFindTool("assimp"), text, e;
  if (tool.empty())
    return 0;
  int status = filekitRun({tool, "info", path, flags}, &text, &e);
  // Filled on success as well, but left untouched when the tool is not found.
  if (err)
    *err = e + text.substr(0, 2000);
  if (status != 0 || text.find("Importing file ...                   OK") == std::string::npos)
    return 0;
  out->meshes = countAfter(text, "\nMeshes:");
  out->faces = countAfter(text, "\nFaces:");
  out->vertices = countAfter(text, "\nVertices:");
  out->materials = countAfter(text, "\nMaterials:");
  return 1;
}

// The ASSERT macros need a void function and leave only this one, so a caller's test goes on after
// a failure here.
void filekitCheckObjGroups(const std::string &folder, listDef *meshes, listDef *names,
                           std::vector<std::string> *groups)
{
  std::string path = folder + "/groups.obj";
  ASSERT_TRUE(exportObjFile(path.c_str(), meshes, names));
  std::istringstream text(testReadFile(path));
  std::set<std::string> seen;
  for (std::string line; std::getline(text, line);)
    if (line.compare(0, 2, "g ") == 0) {
      groups->push_back(line.substr(2));
      // insert() reports false in second when the name is already in the set.
      EXPECT_TRUE(seen.insert(line.substr(2)).second) << "two groups " << line;
    }
  filekitAssimpDef info;
  std::string err;
  if (testFindTool("assimp").empty())
    return;
  ASSERT_TRUE(filekitAssimpInfo(path, &info, &err)) << err;
  EXPECT_EQ(listCount(meshes), info.meshes);
}

std::vector<std::string> filekitUiRecorder::warnings;
int filekitUiRecorder::chooserCalls;

void filekitUiRecorder::install()
{
  warnings.clear();
  chooserCalls = 0;
  xchUiDef ui = {[](const char *, const char *text) { warnings.push_back(text); },
                 [](const char *) -> char * {
                   chooserCalls++;
                   return NULL;
                 }};
  xchSetUi(&ui);
}

void filekitUiRecorder::remove()
{
  xchResetUi();
}
