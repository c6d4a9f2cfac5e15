// Procedural texture generators: a named generate function steered by a
// value structure of parameters, the document's list of them, the render of
// one face's texture into per-face mip-maps with the texture positions that
// map the face onto them, the square sample of the parameter window, the
// modal parameter window itself, and the "txtgendp" chunk that stores a
// generator inside a material.
//
// The generators are made from material scripts: the parameters belong to
// the model scripting host (valstruct.h), which this library reaches through
// texGenHooks, filled by the host at start-up.  An empty slot leads to the
// default named beside it.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "list.h"
#include "vec3d.h"

struct obj3dDef;
struct rasterDef;
struct valueStructDef;
struct textureGeneratorListDef;

// One texel: position on the face plane (mesh coordinates), the face's
// stored plane normal and the parameters in; the colour 0x00RRGGBB and a
// flag (non-zero: the map is produced) and a byte for each of gloss, bump
// and alpha out.  Every call writes all seven outputs.
typedef void (*textureGenerateFn)(const vec3dDef *pos, const vec3dDef *normal, valueStructDef *params, int *color,
                                  char *hasGloss, uint8_t *gloss, char *hasBump, uint8_t *bump, char *hasAlpha,
                                  uint8_t *alpha);

struct textureGeneratorDef {
  char *name;                // owned; NULL after a load that found no script
  valueStructDef *params;    // owned; its owner is the script computing the texture
  textureGenerateFn generate;  // shared, never freed
};

// The script host's services on parameters and their owning script.
struct texGenHooksDef {
  // valueStructDup / valueStructFree.  NULL: the copy has no parameters, a
  // free leaves them (none can have been made).
  valueStructDef *(*paramsDup)(const valueStructDef *vs);
  void (*paramsFree)(valueStructDef *vs);
  // The "strucval" chunk: payload size, whole chunk (1 when written), and a
  // new structure from a payload whose header was read (NULL on damage).
  int (*paramsChunkSize)(const valueStructDef *vs);
  int (*paramsChunkWrite)(FILE *f, const valueStructDef *vs);
  valueStructDef *(*paramsChunkRead)(FILE *f, chunkHeaderDef *h);
  // The "moscript" chunk naming the owning script, and its reader, which
  // binds g to the loaded script it names (none when no script matches):
  // the owner of g's parameters, and the script generate function.  0 on a
  // damaged payload.
  int (*ownerChunkSize)(const valueStructDef *vs);
  int (*ownerChunkWrite)(FILE *f, const valueStructDef *vs);
  int (*bindScript)(FILE *f, chunkHeaderDef *h, textureGeneratorDef *g);
  // 0 without owner, 1 with an owner of neither identifier nor author, 2
  // with one that has either.  NULL: 0.
  int (*ownerState)(const valueStructDef *vs);
  // valueStructEdit.  NULL: 0, no window.
  int (*edit)(const char *title, valueStructDef *vs, listDef *extraWidgets, void (*changed)(valueStructDef *vs));
  // Before a generator samples: palette items get their colour tables, and
  // the values go into the owning script's params.  NULL: nothing.
  void (*prepare)(valueStructDef *vs);
  // valueStructEqual: 1 when both hold the same items and values.  NULL:
  // every pair differs.
  int (*paramsEqual)(const valueStructDef *a, const valueStructDef *b);
};
extern texGenHooksDef texGenHooks;

// The callers of the slots this library calls: each makes the call through
// its slot and, while the slot is empty, gives the default named above.  A
// NULL vs reaches no slot: no copy, nothing freed or prepared, owner state
// 0.
inline valueStructDef *texGenParamsDup(const valueStructDef *vs)
{
  return vs && texGenHooks.paramsDup ? texGenHooks.paramsDup(vs) : NULL;
}
inline void texGenParamsFree(valueStructDef *vs)
{
  if (vs && texGenHooks.paramsFree)
    texGenHooks.paramsFree(vs);
}
inline int texGenOwnerState(const valueStructDef *vs)
{
  return vs && texGenHooks.ownerState ? texGenHooks.ownerState(vs) : 0;
}
inline int texGenParamsEdit(const char *title, valueStructDef *vs, listDef *extraWidgets,
                            void (*changed)(valueStructDef *vs))
{
  return texGenHooks.edit ? texGenHooks.edit(title, vs, extraWidgets, changed) : 0;
}
inline void texGenPrepare(valueStructDef *vs)
{
  if (vs && texGenHooks.prepare)
    texGenHooks.prepare(vs);
}
inline int texGenParamsEqual(const valueStructDef *a, const valueStructDef *b)
{
  return texGenHooks.paramsEqual ? texGenHooks.paramsEqual(a, b) : 0;
}
// The "strucval" and "moscript" sub-chunks of a generator's "txtgendp".
// Without the host the "txtgendp" chunk has size 0 and is not written, and
// its sub-chunks are skipped when read.  Sizes: the payload, or -1 while the
// slot is empty; writers: 1 when the whole chunk was written, 0 while empty.
inline int texGenParamsChunkSize(const valueStructDef *vs)
{
  return texGenHooks.paramsChunkSize ? texGenHooks.paramsChunkSize(vs) : -1;
}
inline int texGenParamsChunkWrite(FILE *f, const valueStructDef *vs)
{
  return texGenHooks.paramsChunkWrite ? texGenHooks.paramsChunkWrite(f, vs) : 0;
}
inline int texGenOwnerChunkSize(const valueStructDef *vs)
{
  return texGenHooks.ownerChunkSize ? texGenHooks.ownerChunkSize(vs) : -1;
}
inline int texGenOwnerChunkWrite(FILE *f, const valueStructDef *vs)
{
  return texGenHooks.ownerChunkWrite ? texGenHooks.ownerChunkWrite(f, vs) : 0;
}
// The readers of a payload whose header was read: the values in *out (NULL
// and 0 on damage), and the owning script bound to g (0 on damage).  Empty:
// the payload skipped, *out NULL and g left as it was.
inline int texGenParamsChunkRead(FILE *f, chunkHeaderDef *h, valueStructDef **out)
{
  *out = NULL;
  if (!texGenHooks.paramsChunkRead)
    return chunkSkip(f, h);
  return (*out = texGenHooks.paramsChunkRead(f, h)) != NULL;
}
inline int texGenBindScript(FILE *f, chunkHeaderDef *h, textureGeneratorDef *g)
{
  return texGenHooks.bindScript ? texGenHooks.bindScript(f, h, g) : chunkSkip(f, h);
}

// Density: texels per mesh unit.
#define TEXGEN_DEFAULT_DENSITY 10.0f
// No face raster side exceeds this: a face that would need more gets a
// lower density of its own (reported in the action log).
enum { TEXGEN_MAX_SIDE = 4096 };

// Copy: name copied (NULL stays NULL), parameters deep-copied with the same
// owner, the same function.  NULL for NULL.
textureGeneratorDef *textureGeneratorDup(const textureGeneratorDef *g);
// Frees name, parameters and record; NULL ignored.
void textureGeneratorFree(textureGeneratorDef *g);
// Appends g (the list takes it) in a new array one entry longer; the list
// is returned.  When memory runs out g is freed and the list unchanged.
textureGeneratorListDef *textureGeneratorListAdd(textureGeneratorListDef *list, textureGeneratorDef *g);
// Frees every generator and the array, leaving the list empty; the record
// itself is the caller's (the document embeds it).  NULL ignored.
void textureGeneratorListFree(textureGeneratorListDef *list);

// Renders face faceIndex of mesh with generate: the mesh's texture array
// grows by a colour mip-map and a grey one for each gloss, bump and alpha
// map produced (by the last texel's flags), the face names them and gets new
// texture positions and the textured raster routine.  Nothing for a NULL
// mesh or function, a face outside the mesh, or a face whose edges all have
// length 0 or whose extent is not finite.  A density of 0 or less is 10.
void faceTextureGenerate(obj3dDef *mesh, int faceIndex, float density, textureGenerateFn generate,
                         valueStructDef *params);
// The generator on a square of side 100 / density (about 109 texels):
// a new raster the caller frees; NULL when nothing rendered.  A texture
// script's run-time errors met there are then told (renderReportScriptErrors).
rasterDef *textureGeneratorSample(float density, textureGenerateFn generate, valueStructDef *params);

// The modal parameter window: a sample preview, the density field and one
// row per parameter.  The chosen density on Ok; 0 on Cancel or for NULL.
// The caller edits a copy and keeps or frees it by the result.
float textureGeneratorEdit(textureGeneratorDef *g, float density);
// The window's refresh: colour tables, values to the script, a new sample.
void textureGeneratorEditRefresh(valueStructDef *params);

// "txtgendp": {"strucval" parameters, "moscript" owning script, "string  "
// name with its 0}.  Size is the payload's; the writer writes the whole
// chunk (1 when every byte was written).
int textureGeneratorChunkSize(const textureGeneratorDef *g);
int textureGeneratorChunkWrite(FILE *f, const textureGeneratorDef *g);
// Reads a payload whose header h was read into g (zeroed by the caller),
// sub-chunks bounded by it, unknown ones skipped.  Without parameters or an
// owning script afterwards, g's name is freed and NULL.  0 on damage (g then
// emptied); 1 otherwise.
int textureGeneratorChunkRead(FILE *f, chunkHeaderDef *h, textureGeneratorDef *g);
// The scene's form: a new generator in *out, or NULL when it came back
// without name.  0 on damage.
int textureGeneratorChunkReadNew(FILE *f, chunkHeaderDef *h, textureGeneratorDef **out);
// 1 when the owning script has an identifier or an author (only such
// generators are saved).
int textureGeneratorIsSaved(const textureGeneratorDef *g);

// The scene's generator slots.
void texGenInstall();
// Tests: texGenHooks emptied, the window forgotten.
void texGenReset();
