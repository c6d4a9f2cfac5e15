// Texture baking: a material with a procedural generator is shown and
// rendered through ordinary image textures.  Every face of the material (or
// of a clone of it) gets its own rendered piece of the texture, the pieces of
// one object are packed into atlases (texpack.h), and the atlases enter the
// document's texture list as generated entries named after the object and
// the material.  Faces a texture projector covers keep the projector's
// texture and are never baked.
//
// The shell calls these after the material editor (the Material panel puts
// the returned material on the selection; the materials whose procedural
// texture the editor changed are baked again) and from Materials >
// Regenerate procedural texture.  Both passes overwrite every face's
// scratch mark.
// No undo step is recorded.
#pragma once

struct rawMaterialDef;

// Called as (done, total) after each baked face and once as (-1, -1) when a
// bake ends; the total counts the faces under projectors too.
typedef void (*materialBakeProgressFn)(int done, int total);

// Puts mat on the selection (selection kind objects: every face of the first
// selected object; faces: every selected face; other kinds: nothing) and
// brings the textures in line: without a generator every face of the scene
// that has mat loses its texture (unless a projector covers it); with one,
// the scene's faces of mat are baked again when some face was newly given
// mat (faces under projectors not counted) or the material's textures are
// marked dirty.  Then the selected objects' meshes (kind faces: the first
// entry's object) drop the textures no face uses, and unused generated
// textures are purged.  Nothing for a NULL material; nothing is assigned
// with an empty selection.
void materialApplyToSelection(rawMaterialDef *mat, materialBakeProgressFn progress);

// Bakes mat's generator on every face of the scene whose material is mat or
// a clone of it, object by object: per-face textures at the extension's
// density, packed into one atlas per map kind, the mesh's texture array
// compacted, and the atlases registered at the head of the texture list as
// generated entries "<object>_<material>" (colour) and
// "<object>_<material>_gloss", "_bump", "_alpha" (grey), dots made
// underscores.  The entries they replace lose their user in that mesh; the
// caller purges.  A face whose edges all have length 0 renders nothing and
// loses its texture.  When memory runs out an object keeps no half-made
// texture: the faces concerned lose theirs.  The selection plays no part:
// every face of the material is baked whatever is selected.  The material's
// retexture flag is cleared (its faces are up to date).  Nothing when mat
// has no extension or generator.
void materialGenerateTextures(rawMaterialDef *mat, materialBakeProgressFn progress);

// Removes from the texture list and frees every generated entry whose
// pyramid no object uses (textureFindUser: meshes and projectors).  Entries
// loaded from files (not generated) stay.
void generatedTexturesPurge();

// Replaces every '.' of name by '_', in place; NULL ignored.
void textureNameSanitize(char *name);
