// The scene file (.3de): one "edit3d  " chunk holding the whole document,
// its objects ("edtobj3d") with their history nodes ("csg3d   "), textures,
// materials, lights, cameras, view camera, icon and renderer texts; the save
// and load drivers, the object keys lights and cameras point through, the
// relinking of texture names after a load and the icon preview.
//
// "edit3d  " payload, in order: "raster  " icon (when there is one); one
// "extmat  " / "rawmat3d" per material but the two built-in ones;
// "matendls" (int 0); one "edtobj3d" per object; one "texture " per
// texture; one "modlrli " per light; one "modlrcam" per camera; "camera3d"
// (the view camera); "povtxt  ", "ribtxt  " when set.  Older files may hold
// "light3d " lights; other tags are skipped.
//
// "edtobj3d": "dword   " key; "csg3d   "; "object3d" (textures by name);
// "edobjcnt", "edobjpiv", "edobjmax" (a "vector3d" each); "bone3d  " and
// "sequencs" with a skeleton; "morph3d " and "txtproj " per target and
// projector; "povtxt  ", "ribtxt  ".
//
// "csg3d   ": int32 type; "string  " name; "matrix43"; then when present
// "highfild", "blob3d  ", "ctrlpts ", "surfac3d", "object3d", "csgmerge";
// the children's "csg3d   "; "csgparam" (16 ints, 32 floats); "curve3d ",
// "shape2d ", "zvsparam" when present.  Older "csgpol2d" / "csgpol3d"
// polygons are read into a shape and a curve.
//
// Object keys are the objects' 1-based places in the list when saved (never
// 0, never a pointer); lights and cameras store the key of the object they
// point at.
#pragma once

#include <stdint.h>

#include <stdio.h>

#include "chunk.h"
#include "csg3d.h"
#include "list.h"
#include "moddoc.h"
#include "raster.h"

// Nested "csg3d   " chunks deeper than this are refused.
enum { CSG3D_MAX_DEPTH = 256 };

// Writes the scene to path through a temporary file beside it, renamed over
// path only when every write and the close succeeded; otherwise 0 and any
// old file at path is kept.
int sceneSave(modDocDef *scene, const char *path);
// Replaces the scene's contents by the file's.  The file is read into a
// record of its own and moved in only when the whole file read cleanly, so
// a missing, foreign, truncated or damaged file leaves the scene as it was
// and gives 0 (sceneLoadMessage says why).  On success 1: a lone object is
// selected, and a scene without camera gets "Camera00".  Lights, cameras,
// materials and textures come back in the order they were written (the
// materials before the two built-in ones), so saving again writes the same
// bytes.
int sceneLoad(modDocDef *scene, const char *path);
// A 64-bit digest of the bytes sceneSave would write for the scene (never
// 0): two states of a document with the same digest save the same file.
uint64_t sceneFingerprint(modDocDef *scene);
// Runs write(ctx) with every object of the scene whose vertices a mode
// shows in another shape (sceneRestPositions, an open deformer's objects)
// holding its own positions and their face planes, then gives back the shown positions and planes exactly;
// write's result.  Every writer of the scene (and of an export) goes through
// it, so a file holds what the user made, whatever a mode shows.
int sceneWithRestShapes(modDocDef *scene, int (*write)(void *ctx), void *ctx);
// Why the last sceneLoad failed: "Cannot open file.", "Not a scene file.",
// "Error in read chunks' sizes." (also for a scene file cut short) or "Bad
// chunk in scene file."  After a success "", or what the reader dropped to
// load the rest: bone weights naming vertices outside their object's mesh
// ("Object <name>: <n> bone weights outside its mesh were dropped.").
const char *sceneLoadMessage();
// Draws the file's icon, scaled to fit and centred on grey 0x00CCCCCC, into
// target; 1 when drawn.  Without an icon (or with an empty one) the target
// is cleared to black and 0 returned.
int sceneIconRead(const char *path, rasterDef *target);

// ---- Chunks of the file --------------------------------------------------------
// names: one texture-name array (or NULL) per object, in object-list order.
int edit3dChunkSize(modDocDef *scene);
// Texture entries whose name an earlier entry has are written under the
// first free "%s%03d" of it, so that the file links every mesh and projector
// back to its own entry; the names in memory are left as they were (the
// size above is that of a scene whose names are already apart).
int edit3dWrite(FILE *f, modDocDef *scene);
// Reads into an empty scene record (every list empty); *names gets one array
// per object read, aligned with the object list.  0 on a bad payload (the
// scene then holds what was read; the caller discards it).
int edit3dRead(FILE *f, chunkHeaderDef *h, modDocDef *scene, listDef **names);
int edtObj3dChunkSize(modDocDef *scene, modObjDef *obj);
int edtObj3dWrite(FILE *f, modDocDef *scene, modObjDef *obj, int key);
int csg3dChunkSize(modDocDef *scene, const csg3dDef *node);
int csg3dWrite(FILE *f, modDocDef *scene, const csg3dDef *node);
// Fills a zeroed node and its subtree; materials of source meshes are merged
// into scene, their texture names kept in the node until relinking.
int csg3dRead(FILE *f, chunkHeaderDef *h, modDocDef *scene, csg3dDef *node, int depth);

// A new texture-name array for the mesh: per slot the name of the first
// scene texture holding its pyramid ("" when none), then NULL; NULL for a
// mesh without slots.  Free with textureNamesFree.
char **meshTextureNames(const modDocDef *scene, const obj3dDef *mesh);
// Slot i takes the pyramid of the first scene texture named names[i], or
// none.
void meshRelinkTextures(const modDocDef *scene, obj3dDef *mesh, char **names);
// Every linked material id (0 or more) of an extension becomes the first
// material of that id.
void sceneMaterialsLink(modDocDef *scene);
// Moves the scene part of src (lists, icon, texts, view camera) into dst,
// freeing dst's old scene first; src is left empty.
void sceneMoveInto(modDocDef *dst, modDocDef *src);
// Frees the scene part of a record (lists, icon, texts, selection) and
// clears those fields; the objects the editing modes work on (animation,
// morph and projector objects, the current target and projector) are
// forgotten with them.
void sceneClear(modDocDef *scene);
