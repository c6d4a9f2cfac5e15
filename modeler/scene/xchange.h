// Helpers the exchange-format readers and writers share: finding the files a
// model names (texture maps, material libraries) beside the model, and names
// made safe for each format's writers.
#pragma once

#include <string>
#include <vector>

// The file a model file names, looked for in the model's own folder:
// '\\' is read as '/', "." parts are dropped, ".." parts may climb inside the
// folder but never above it (refused), and an absolute name (or one found
// nowhere else) is looked for by its base name in the folder.  Components
// are matched case-insensitively when opened (fileOpen).  With imagesOnly the
// name must end in an image extension (.bmp .gif .jpg .jpeg .pcx .tga, any
// case).  1 with *out set to a path that opens as a regular file; 0 when
// there is none.
int xchResolveModelFile(const char *modelPath, const char *name, int imagesOnly, std::string *out);
// The folder part of a path, with its separator ("" when none).
std::string xchFolderOf(const char *path);
// The base name of a path ('/' or '\\').
std::string xchBaseName(const char *path);
// The name an imported object takes from its file when the file gives it
// none: the base name without its extension (from its last dot on), the
// whole base name when that would leave nothing.
std::string xchObjectName(const char *path);
// 1 when the name ends in one of the image extensions above.
int xchIsImageName(const char *name);

// Names written into files.  Each returns a new string:
//   xchNameUnderscores  blanks, control characters and bytes above 126 become
//                       '_' (group, layer and file-name parts); empty or NULL
//                       gives fallback.
//   xchNameVrml         a VRML 2.0 identifier: characters VRML reserves
//                       (blanks, controls, " # ' , . [ \ ] { } and bytes above
//                       126) become '_', a leading digit, '+' or '-' gets a
//                       '_' in front; empty or NULL gives fallback.
//   xchNameLine         one line of text for a name field (MTL material names):
//                       blanks are kept, controls (tabs too) and '#' become '_'; empty or
//                       NULL gives fallback.
std::string xchNameUnderscores(const char *name, const char *fallback);
std::string xchNameVrml(const char *name, const char *fallback);
std::string xchNameLine(const char *name, const char *fallback);

// Names made distinct in one file.  For each name in order, the later names
// that same(later, name) matches get numbered(name, 2), numbered(name, 3) ...;
// when any did, the name itself becomes numbered(name, 1), else alone(name).
// Renamed names are not compared again.  A number whose name is taken (by a
// name left alone or one numbered before) is passed over, so the names come
// out distinct whenever alone() keeps distinct the names same() tells apart;
// names that came out distinct without it are never renumbered.
typedef bool (*xchSameNameFn)(const std::string &later, const std::string &name);
typedef std::string (*xchNumberedNameFn)(const std::string &name, int n);
typedef std::string (*xchAloneNameFn)(const std::string &name);
void xchRenameRepeats(std::vector<std::string> *names, xchSameNameFn same, xchNumberedNameFn numbered,
                      xchAloneNameFn alone);
// Exact repeats numbered "%03d" from 1, the others kept (.x meshes and
// materials, OBJ objects).
void xchUniqueNames(std::vector<std::string> *names);
// base followed by n written with the printf format.
std::string xchWithNumber(const std::string &base, const char *format, int n);

struct listDef;
struct obj3dDef;
// Frees every distinct material the faces of the meshes (a list of obj3dDef)
// point to, the two built-in ones excepted, and points those faces at
// defaultMat: for imported meshes whose materials no scene took over.
void xchFreeFaceMaterials(listDef *meshes);
// The same for one mesh.
void xchFreeMeshMaterials(obj3dDef *mesh);

// How importers ask the user about files they cannot find: warn shows text in
// the warning dialog with the title and an "Ok" button; chooseFile opens the
// file selector for loading with the filter and returns a new string
// (memAlloc) or NULL when the user cancelled.  The defaults use the toolkit's
// dialogs; tests install their own.
struct xchUiDef {
  void (*warn)(const char *title, const char *text);
  char *(*chooseFile)(const char *filter);
};
extern xchUiDef xchUi;
void xchSetUi(const xchUiDef *ui);
// Tests: the default dialogs again.
void xchResetUi();
// The file selector's filter for a name: "*" and its extension from the last dot.
std::string xchFilterFor(const char *name);
// A texture position from a coordinate already scaled to texels (u times the
// size): truncated, except that a value within rounding of a whole texel is
// that texel.  Files carry positions as fractions of the size, written with a
// few digits or as floats, so that x / size read back and scaled may fall just
// short of x; truncating it alone would move the corner by one texel at each
// trip through the file.
int xchTexel(float scaled, int size);
// The end of an importer's mesh: with ok, face planes and bounding sphere
// computed (obj3dUpdateGeometry) and the mesh returned; without, the mesh and
// its texture pyramids freed and NULL.
obj3dDef *xchMeshDone(obj3dDef *mesh, int ok);
