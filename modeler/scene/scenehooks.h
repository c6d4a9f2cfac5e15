// Services the scene model calls in libraries that sit above it (the script
// host, the animation and projector editors, the shell).  Each owning library
// installs its functions here at start-up; a NULL slot means "no such
// service", and the scene model then neither copies nor frees records of that
// kind (a record of a kind whose owner is absent can never have been made).
// Shapes, curves, blobs, height fields and equation surfaces belong to the
// geometry library below the scene, which calls them directly.
//
//   slot group        owner
//   scriptParams      model scripting host (modeler/script/host)
//   recordFreed, meshFreed  model scripting host
//   animNode          animation tracks (modeler/anim)
//   txtProj           texture projectors (modeler/render)
//   textureGenerator  procedural textures (modeler/render)
//   progress, refresh shell status line and refresh (modeler/app)
//   view colours      view drawing colours (view module)
//   toolDragEnded     the views (modeler/edit)
//   morphRest         morph editing (modeler/edit)
//   poseRest          bone sequences and poses (modeler/anim)
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "list.h"

struct obj3dDef;
struct modDocDef;
struct modObjDef;
struct vec3dDef;

struct scriptParamsDef;
struct animNodeDef;
struct txtProjDef;
struct textureGeneratorDef;

struct sceneHooksDef {
  scriptParamsDef *(*scriptParamsDup)(const scriptParamsDef *p);
  void (*scriptParamsFree)(scriptParamsDef *p);
  // Deep copy under a new name; NULL gives NULL.
  animNodeDef *(*animNodeCopy)(const animNodeDef *n, const char *name);
  void (*animNodeFree)(animNodeDef *n);
  txtProjDef *(*txtProjDup)(const txtProjDef *p);
  void (*txtProjFree)(txtProjDef *p);
  // Chunks of the records above, for the scene file: the size is the payload
  // length, the writer writes the whole chunk (1 when every byte was
  // written), the reader reads a payload whose header was read and gives a
  // new record, or NULL for a bad payload (nothing left allocated).
  int (*scriptParamsChunkSize)(const scriptParamsDef *p);
  int (*scriptParamsChunkWrite)(FILE *f, const scriptParamsDef *p);
  scriptParamsDef *(*scriptParamsChunkRead)(FILE *f, chunkHeaderDef *h);
  int (*txtProjChunkSize)(const txtProjDef *p);
  int (*txtProjChunkWrite)(FILE *f, const txtProjDef *p);
  txtProjDef *(*txtProjChunkRead)(FILE *f, chunkHeaderDef *h);
  // After a load: the projector's texture names become the textures of that
  // name in textures (a list of textureDef), and a UV projector without UV
  // points or seams gets them rebuilt from mesh.
  void (*txtProjRelink)(txtProjDef *p, listDef *textures, obj3dDef *mesh);
  textureGeneratorDef *(*textureGeneratorDup)(const textureGeneratorDef *g);
  void (*textureGeneratorFree)(textureGeneratorDef *g);
  // "txtgendp" chunk of a generator.  The reader consumes the payload and
  // gives *out NULL when the chunk holds no parameters (no name); 0 on a
  // malformed payload.  isSaved: 1 when the generator's parameters name an
  // owning script with an identifier or an author (only those are saved).
  int (*textureGeneratorChunkSize)(const textureGeneratorDef *g);
  int (*textureGeneratorChunkWrite)(FILE *f, const textureGeneratorDef *g);
  int (*textureGeneratorChunkRead)(FILE *f, chunkHeaderDef *h, textureGeneratorDef **out);
  int (*textureGeneratorIsSaved)(const textureGeneratorDef *g);
  // "Update edges :" progress of the shell while a new object's edges are built.
  void (*progressUpdateEdges)(int done, int total);
  // The shell's refreshAll (status line, derived meshes, panels, views).
  void (*refreshAll)();
  // The views' colour-cube indices for unselected faces and selected parts;
  // NULL: 5 and 30.
  const uint8_t *unselectedColor;
  const uint8_t *selectedPartColor;
  // The scene frees a record (an object, material, texture, texture image,
  // bone, joint, keyframe, sequence, light or camera) of bytes bytes at record, or a mesh's
  // arrays (meshFreed, before they go): the script host revokes every handle
  // its loaded scripts hold on them, so none reaches freed memory.
  void (*recordFreed)(const void *record, size_t bytes);
  void (*meshFreed)(const obj3dDef *mesh);
  // The change notice ended doc's live drag (modDocChanged): the views hand
  // its tool the cancel now, before the caller changes anything.
  void (*toolDragEnded)(modDocDef *doc);
  // While a mode shows in an object's vertices a shape the object does not
  // keep (a morph target, a keyframe's pose), the object's own positions,
  // one per vertex of its mesh; NULL while its vertices are its own.  The
  // scene file is written from these (sceneWithRestShapes).
  const vec3dDef *(*morphRest)(const modObjDef *obj);
  const vec3dDef *(*poseRest)(const modObjDef *obj);
};

// The one table; every slot NULL until its owner fills it.
extern sceneHooksDef sceneHooks;
// Tests: every slot back to NULL.
void sceneHooksReset();

// The callers of the slots, one a slot: the scene model calls through these,
// never through the table, and each gives the default named beside it while
// its slot is empty.  A NULL record reaches no slot.
inline scriptParamsDef *sceneScriptParamsDup(const scriptParamsDef *p)  // empty: NULL
{
  return p && sceneHooks.scriptParamsDup ? sceneHooks.scriptParamsDup(p) : NULL;
}
inline void sceneScriptParamsFree(scriptParamsDef *p)  // empty: nothing
{
  if (p && sceneHooks.scriptParamsFree)
    sceneHooks.scriptParamsFree(p);
}
inline animNodeDef *sceneAnimNodeCopy(const animNodeDef *n, const char *name)  // empty: NULL
{
  return n && sceneHooks.animNodeCopy ? sceneHooks.animNodeCopy(n, name) : NULL;
}
inline void sceneAnimNodeFree(animNodeDef *n)  // empty: nothing
{
  if (n && sceneHooks.animNodeFree)
    sceneHooks.animNodeFree(n);
}
inline txtProjDef *sceneTxtProjDup(const txtProjDef *p)  // empty: NULL
{
  return p && sceneHooks.txtProjDup ? sceneHooks.txtProjDup(p) : NULL;
}
inline void sceneTxtProjFree(txtProjDef *p)  // empty: nothing
{
  if (p && sceneHooks.txtProjFree)
    sceneHooks.txtProjFree(p);
}
// The chunks: the bytes a record's chunk takes, header included (empty: 0,
// no chunk is written); its writer (empty: 1, nothing written); its reader,
// which gives the record in *out (NULL on a damaged payload, 0 returned) and,
// empty, skips the payload and gives NULL.
// The readers' common part: the record a filled slot reads, else the skip.
template <class T>
inline int sceneChunkReadThrough(T *(*slot)(FILE *f, chunkHeaderDef *h), FILE *f, chunkHeaderDef *h, T **out)
{
  *out = NULL;
  if (!slot)
    return chunkSkip(f, h);
  *out = slot(f, h);
  return *out != NULL;
}
inline int sceneScriptParamsChunkBytes(const scriptParamsDef *p)
{
  return p && sceneHooks.scriptParamsChunkSize ? sceneHooks.scriptParamsChunkSize(p) + 12 : 0;
}
inline int sceneScriptParamsChunkWrite(FILE *f, const scriptParamsDef *p)
{
  return p && sceneHooks.scriptParamsChunkWrite ? sceneHooks.scriptParamsChunkWrite(f, p) : 1;
}
inline int sceneScriptParamsChunkRead(FILE *f, chunkHeaderDef *h, scriptParamsDef **out)
{
  return sceneChunkReadThrough(sceneHooks.scriptParamsChunkRead, f, h, out);
}
inline int sceneTxtProjChunkBytes(const txtProjDef *p)
{
  return p && sceneHooks.txtProjChunkSize ? sceneHooks.txtProjChunkSize(p) + 12 : 0;
}
inline int sceneTxtProjChunkWrite(FILE *f, const txtProjDef *p)
{
  return p && sceneHooks.txtProjChunkWrite ? sceneHooks.txtProjChunkWrite(f, p) : 1;
}
inline int sceneTxtProjChunkRead(FILE *f, chunkHeaderDef *h, txtProjDef **out)
{
  return sceneChunkReadThrough(sceneHooks.txtProjChunkRead, f, h, out);
}
inline void sceneTxtProjRelink(txtProjDef *p, listDef *textures, obj3dDef *mesh)  // empty: nothing
{
  if (p && sceneHooks.txtProjRelink)
    sceneHooks.txtProjRelink(p, textures, mesh);
}
inline textureGeneratorDef *sceneTextureGeneratorDup(const textureGeneratorDef *g)  // empty: NULL
{
  return g && sceneHooks.textureGeneratorDup ? sceneHooks.textureGeneratorDup(g) : NULL;
}
inline void sceneTextureGeneratorFree(textureGeneratorDef *g)  // empty: nothing
{
  if (g && sceneHooks.textureGeneratorFree)
    sceneHooks.textureGeneratorFree(g);
}
// As the chunks above; a generator's chunk is written only when it is saved.
inline int sceneTextureGeneratorChunkBytes(const textureGeneratorDef *g)
{
  return g && sceneHooks.textureGeneratorChunkSize ? sceneHooks.textureGeneratorChunkSize(g) + 12 : 0;
}
inline int sceneTextureGeneratorChunkWrite(FILE *f, const textureGeneratorDef *g)
{
  return g && sceneHooks.textureGeneratorChunkWrite ? sceneHooks.textureGeneratorChunkWrite(f, g) : 1;
}
inline int sceneTextureGeneratorChunkRead(FILE *f, chunkHeaderDef *h, textureGeneratorDef **out)
{
  *out = NULL;
  if (!sceneHooks.textureGeneratorChunkRead)
    return chunkSkip(f, h);
  return sceneHooks.textureGeneratorChunkRead(f, h, out);
}
inline int sceneTextureGeneratorIsSaved(const textureGeneratorDef *g)  // empty: 0
{
  return g && sceneHooks.textureGeneratorIsSaved ? sceneHooks.textureGeneratorIsSaved(g) : 0;
}
// The progress function handed to the edge builder; empty: NULL, no progress.
inline void (*sceneEdgesProgress())(int done, int total) { return sceneHooks.progressUpdateEdges; }
inline void sceneRefreshAll()  // empty: nothing
{
  if (sceneHooks.refreshAll)
    sceneHooks.refreshAll();
}
inline uint8_t sceneUnselectedColor()  // empty: 5
{
  return sceneHooks.unselectedColor ? *sceneHooks.unselectedColor : 5;
}
inline uint8_t sceneSelectedPartColor()  // empty: 30
{
  return sceneHooks.selectedPartColor ? *sceneHooks.selectedPartColor : 30;
}
inline void sceneNoteRecordFreed(const void *record, size_t bytes)  // empty: nothing
{
  if (record && sceneHooks.recordFreed)
    sceneHooks.recordFreed(record, bytes);
}
inline void sceneNoteMeshFreed(const obj3dDef *mesh)  // empty: nothing
{
  if (sceneHooks.meshFreed)
    sceneHooks.meshFreed(mesh);
}
inline void sceneToolDragEnded(modDocDef *doc)  // empty: nothing (the views' next event brings the cancel)
{
  if (sceneHooks.toolDragEnded)
    sceneHooks.toolDragEnded(doc);
}
// The object's own positions while a mode shows another shape in its
// vertices (morph editing first, then posing); empty: NULL, its vertices.
inline const vec3dDef *sceneRestPositions(const modObjDef *obj)
{
  const vec3dDef *p = obj && sceneHooks.morphRest ? sceneHooks.morphRest(obj) : NULL;
  return p ? p : obj && sceneHooks.poseRest ? sceneHooks.poseRest(obj) : NULL;
}
