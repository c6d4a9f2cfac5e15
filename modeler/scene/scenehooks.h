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
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "list.h"

struct obj3dDef;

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
};

// The one table; every slot NULL until its owner fills it.
extern sceneHooksDef sceneHooks;
// Tests: every slot back to NULL.
void sceneHooksReset();

// The callers of the slots the libraries call: each calls through its slot
// and does nothing while the slot is empty.
inline void sceneRefreshAll()
{
  if (sceneHooks.refreshAll)
    sceneHooks.refreshAll();
}
inline void sceneNoteMeshFreed(const obj3dDef *mesh)
{
  if (sceneHooks.meshFreed)
    sceneHooks.meshFreed(mesh);
}
inline void sceneTxtProjFree(txtProjDef *p)
{
  if (sceneHooks.txtProjFree)
    sceneHooks.txtProjFree(p);
}
inline void sceneTextureGeneratorFree(textureGeneratorDef *g)
{
  if (sceneHooks.textureGeneratorFree)
    sceneHooks.textureGeneratorFree(g);
}
