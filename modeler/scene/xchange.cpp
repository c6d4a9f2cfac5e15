// Exchange-format helpers: model-relative file lookup and safe names.
#include "xchange.h"

#include <ctype.h>
#include <math.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <set>
#include <vector>

#include "list.h"
#include "material.h"
#include "meshchunk.h"
#include "obj3d.h"
#include "filesel.h"
#include "intutil.h"
#include "msgdlg.h"
#include "paths.h"
#include "zvmem.h"

// Helpers for model import and export: they split paths, find files a model refers to, make names
// fit a format and differ from each other, and free face materials. The name makers that replace
// characters share cleaned, and the renaming of repeats runs through xchRenameRepeats with
// callbacks for comparing and numbering. Warnings and file choices go through the global xchUi,
// which starts with the program's dialogs and can be replaced by xchSetUi.
std::string xchFolderOf(const char *path)
{
  std::string p = path ? path : "";
  size_t at = p.find_last_of("/\\");
  return at == std::string::npos ? std::string() : p.substr(0, at + 1);
}

std::string xchBaseName(const char *path)
{
  std::string p = path ? path : "";
  size_t at = p.find_last_of("/\\");
  return at == std::string::npos ? p : p.substr(at + 1);
}

// Cuts at the last dot only, so "a/b.old.wrl" gives "b.old". A name whose only dot comes first,
// such as ".scene", is kept whole.
std::string xchObjectName(const char *path)
{
  std::string base = xchBaseName(path);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

int xchIsImageName(const char *name)
{
  const char *dot = name ? strrchr(name, '.') : NULL;
  if (!dot)
    return 0;
  static const char *const exts[] = {".bmp", ".gif", ".jpg", ".jpeg", ".pcx", ".tga"};
  for (const char *e : exts)
    if (strcasecmp(dot, e) == 0)
      return 1;
  return 0;
}

// 1 when path opens (case-insensitively per component) as a regular file.
static int regularFile(const std::string &path)
{
  FILE *f = fileOpen(path.c_str(), "rb");
  if (!f)
    return 0;
  struct stat st;
  // Asked of the open stream, so the answer concerns the very file that was opened; a directory or
  // device is refused.
  int ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  fclose(f);
  return ok;
}

// Tries the name as a path below the model's folder, then its last component alone in that folder.
// *out is set only when 1 is returned.
int xchResolveModelFile(const char *modelPath, const char *name, int imagesOnly, std::string *out)
{
  if (!name)
    return 0;
  std::string n = name;
  for (char &c : n)
    if (c == '\\')
      c = '/';
  while (!n.empty() && (n.back() == ' ' || n.back() == '\t' || n.back() == '\r' || n.back() == '\n'))
    n.pop_back();
  size_t start = n.find_first_not_of(" \t");
  n = start == std::string::npos ? std::string() : n.substr(start);
  if (n.empty() || n.size() > 4096 || (imagesOnly && !xchIsImageName(n.c_str())))
    return 0;
  std::string folder = xchFolderOf(modelPath);
  if (folder.empty())
    folder = "./";
  // An absolute name such as "C:/maps/a.bmp" is not followed; only "a.bmp" in the model's folder
  // is tried.
  int absolute = n[0] == '/' || (n.size() > 1 && isalpha((unsigned char)n[0]) && n[1] == ':');
  std::string base = xchBaseName(n.c_str());
  if (!absolute) {
    // Dots are resolved in the text before any file is opened: "maps/../a.bmp" becomes "a.bmp",
    // while "a/../../b.bmp" climbs above the folder and ends the search at once.
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= n.size()) {
      size_t slash = n.find('/', at);
      std::string part = n.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
      if (part == "..") {
        if (parts.empty())
          return 0;  // above the model's folder
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      if (slash == std::string::npos)
        break;
      at = slash + 1;
    }
    std::string rel;
    for (const std::string &p : parts)
      rel += (rel.empty() ? "" : "/") + p;
    if (!rel.empty() && regularFile(folder + rel)) {
      *out = folder + rel;
      return 1;
    }
  }
  if (!base.empty() && base != "." && base != ".." && regularFile(folder + base)) {
    *out = folder + base;
    return 1;
  }
  return 0;
}

// Replaces bad characters one for one, so the length stays the same. The fallback serves only an
// empty or NULL name and is not itself cleaned.
static std::string cleaned(const char *name, const char *fallback, int (*bad)(unsigned char c))
{
  std::string s = name ? name : "";
  for (char &c : s)
    if (bad((unsigned char)c))
      c = '_';
  return s.empty() ? std::string(fallback ? fallback : "") : s;
}

std::string xchNameUnderscores(const char *name, const char *fallback)
{
  return cleaned(name, fallback, [](unsigned char c) { return (int)(c <= ' ' || c > 126); });
}

std::string xchNameVrml(const char *name, const char *fallback)
{
  std::string s = cleaned(name, fallback, [](unsigned char c) {
    return (int)(c <= ' ' || c > 126 || strchr("\"#',.[\\]{}", c) != NULL);
  });
  // A leading digit or sign could be read as a number, so "2door" becomes "_2door".
  if (!s.empty() && (isdigit((unsigned char)s[0]) || s[0] == '+' || s[0] == '-'))
    s.insert(s.begin(), '_');
  return s;
}

std::string xchNameLine(const char *name, const char *fallback)
{
  return cleaned(name, fallback, [](unsigned char c) { return (int)(c < ' ' || c == 127 || c == '#'); });
}

// same tells whether two names clash, numbered builds the n-th candidate from a base, and alone
// shapes a name that clashes with none. Every member of a clashing group is renamed, the first one
// too.
void xchRenameRepeats(std::vector<std::string> *names, xchSameNameFn same, xchNumberedNameFn numbered,
                      xchAloneNameFn alone)
{
  std::vector<std::string> &v = *names;
  // Each name's group: the first earlier name, not itself renamed, that it
  // repeats; its own index when none.
  std::vector<size_t> group(v.size());
  std::vector<char> repeated(v.size(), 0);
  for (size_t j = 0; j < v.size(); j++) {
    group[j] = j;
    for (size_t i = 0; i < j; i++)
      if (group[i] == i && same(v[j], v[i])) {
        group[j] = i;
        repeated[i] = 1;
        break;
      }
  }
  // Names without a clash are entered first so that numbered ones avoid them: under xchUniqueNames
  // "a", "a", "a001" become "a002", "a003", "a001".
  std::set<std::string> taken;
  for (size_t i = 0; i < v.size(); i++)
    if (group[i] == i && !repeated[i])
      taken.insert(v[i] = alone(v[i]));
  for (size_t i = 0; i < v.size(); i++) {
    if (group[i] != i || !repeated[i])
      continue;
    // A copy, because the first round of the inner loop overwrites v[i] while later members still
    // number from the original.
    const std::string base = v[i];
    int counter = 1;
    for (size_t j = i; j < v.size(); j++) {
      if (group[j] != i)
        continue;
      std::string name;
      do
        name = numbered(base, counter++);
      while (taken.count(name));
      taken.insert(v[j] = name);
    }
  }
}

std::string xchWithNumber(const std::string &base, const char *format, int n)
{
  char buf[16];
  snprintf(buf, sizeof buf, format, n);
  return base + buf;
}

void xchUniqueNames(std::vector<std::string> *names)
{
  xchRenameRepeats(
      names, [](const std::string &a, const std::string &b) { return a == b; },
      [](const std::string &b, int n) { return xchWithNumber(b, "%03d", n); }, [](const std::string &b) { return b; });
}

// Points every face at defaultMat, so none keeps a pointer to a material the caller then frees.
// Each material is collected once, and the two shared defaults are left out.
static void collectMaterials(obj3dDef *m, std::vector<rawMaterialDef *> *mats)
{
  for (int i = 0; i < m->nbFaces; i++) {
    rawMaterialDef *mat = face3dMaterial(&m->faces[i]);
    face3dSetMaterial(&m->faces[i], &defaultMat);
    if (!mat || mat == &defaultMat || mat == &defaultSmoothMat)
      continue;
    int seen = 0;
    for (rawMaterialDef *k : *mats)
      seen |= k == mat;
    if (!seen)
      mats->push_back(mat);
  }
}

// Collects over all meshes before freeing anything, since one material may serve faces of several
// meshes and must be freed once.
void xchFreeFaceMaterials(listDef *meshes)
{
  std::vector<rawMaterialDef *> mats;
  for (listDef *l = meshes; l; l = l->next)
    collectMaterials((obj3dDef *)l->item, &mats);
  for (rawMaterialDef *m : mats)
    rawMaterialFree(m);
}

void xchFreeMeshMaterials(obj3dDef *mesh)
{
  std::vector<rawMaterialDef *> mats;
  if (mesh)
    collectMaterials(mesh, &mats);
  for (rawMaterialDef *m : mats)
    rawMaterialFree(m);
}

static void defaultWarn(const char *title, const char *text)
{
  warningDialog(title, text, "Ok", NULL, NULL);
}

// Returns a copy made by memStrdup, or NULL when nothing was chosen.
static char *defaultChooseFile(const char *filter)
{
  const char *chosen = fileSelectDialog(filter, 0);
  return chosen && *chosen ? memStrdup(chosen) : NULL;
}

xchUiDef xchUi = {defaultWarn, defaultChooseFile};

void xchSetUi(const xchUiDef *ui)
{
  xchUi = *ui;
}

void xchResetUi()
{
  xchUi.warn = defaultWarn;
  xchUi.chooseFile = defaultChooseFile;
}

// "wood.bmp" gives "*.bmp"; a name without a dot gives "*".
std::string xchFilterFor(const char *name)
{
  const char *dot = name ? strrchr(name, '.') : NULL;
  return std::string("*") + (dot ? dot : "");
}

int xchTexel(float scaled, int size)
{
  // Six decimals of a fraction, or a float's 24 bits, scaled by the size.
  double tolerance = 1e-4 + 2e-6 * fabs((double)size);
  // Snaps to the nearest whole number when rounding in the file put the value just beside it. For
  // size 256 the tolerance is about 0.0006, so 127.9995 gives 128, while 127.9 goes on to
  // truncInt. The bound on whole keeps the cast within int range.
  double s = scaled, whole = floor(s + 0.5);
  if (fabs(s - whole) <= tolerance && fabs(whole) < 2147483520.0)
    return (int)whole;
  return truncInt(scaled);
}

// Takes over the mesh: when ok is 0 it is freed, pyramids first, and NULL returned. Otherwise use
// the returned pointer, which comes from obj3dUpdateGeometry.
obj3dDef *xchMeshDone(obj3dDef *mesh, int ok)
{
  if (!mesh)
    return NULL;
  if (!ok) {
    meshFreePyramids(mesh);
    obj3dFree(mesh);
    return NULL;
  }
  return obj3dUpdateGeometry(mesh);
}
