// POV-Ray export: the scene as a POV-Ray scene description (.pov) with the
// textures of its textured meshes as TGA images beside it, and the modal
// "POV" window (exportwin.h) that asks for the file, camera, file type and
// subdivision level.
//
// Layout of the file: a comment line, the camera, the lights, one texture
// declaration per scene material, then each visible object in list order:
// boxes, cylinders, spheres, cones and tori of one untextured material as
// POV-Ray primitives under the object's placement matrix, everything else
// as "mesh" blocks of smooth triangles; last the scene's own POV text.
// Numbers are written with "%g".
//
// Identifiers: povName maps a user name to an identifier; within one export
// each material keeps one identifier, distinct from every other declared
// one (a clash gets "_2", "_3", ...).  Texture images are named by stems
// limited to [A-Za-z0-9_-], distinct per image, written only into the
// folder of the output file.  The module's per-export state lives from one
// povExport to the next; povExportReset forgets it.
#pragma once

#include <stdio.h>

#include "list.h"

struct cameraDef;
struct sceneLightDef;
struct rawMaterialDef;
struct midmapDef;
struct modObjDef;
struct mat3dDef;

// The two file types of the window: "POV 3.5" textured, "POV 3.1" plain.
enum { POV_PLAIN = 0, POV_TEXTURED = 1 };

// Writes the scene to path (through a temporary file renamed over it, so a
// failed export leaves an existing file as it was).  textured POV_TEXTURED
// writes textured meshes with their TGA images, POV_PLAIN plain meshes and
// no image.  camera may be NULL (no camera block: POV-Ray's default one).
// sdsLevel -1 .. 10: subdivision of subdivision and symmetric objects (the
// textured form takes each object's own level for -1).  Scene textures are
// looked up in modDoc's texture list.  1 when the file and every image were
// written; 0 otherwise, the reasons in exportFailures() (exportkit.h).  An
// image that cannot be written still lets the scene file be written.
int povExport(const char *path, int textured, cameraDef *camera, listDef *materials, listDef *lights,
              listDef *objects, const char *scenePovText, int sdsLevel);

// The blocks, each written at f's position.  dir is the output folder with
// its trailing separator ("" for the current folder).
void povWriteCamera(FILE *f, cameraDef *camera);
void povWriteLight(FILE *f, const sceneLightDef *light);
// One texture declaration; the four maps are texture pyramids or NULL.
// With a texture its images are written into dir.
void povWriteMaterial(FILE *f, const rawMaterialDef *mat, const char *dir, midmapDef *texture, midmapDef *alpha,
                      midmapDef *gloss, midmapDef *bump);
void povWriteMesh(FILE *f, modObjDef *obj, const char *name, int sdsLevel);
void povWriteTexturedMesh(FILE *f, modObjDef *obj, const char *name, const char *dir, int sdsLevel);
// The primitives (sizes from the object's construction record), or the mesh
// fallback when the object has more than one material or a texture.
void povWriteBox(FILE *f, modObjDef *obj, const char *name, float sx, float sy, float sz, const mat3dDef *m,
                 int textured, const char *dir, int sdsLevel);
void povWriteCylinder(FILE *f, modObjDef *obj, const char *name, float radius, float height, int firstCap,
                      int secondCap, const mat3dDef *m, int textured, const char *dir, int sdsLevel);
void povWriteSphere(FILE *f, modObjDef *obj, const char *name, float radius, const mat3dDef *m, int textured,
                    const char *dir, int sdsLevel);
void povWriteCone(FILE *f, modObjDef *obj, const char *name, float radius, float height, int cap,
                  const mat3dDef *m, int textured, const char *dir, int sdsLevel);
void povWriteTorus(FILE *f, modObjDef *obj, const char *name, float ringRadius, float sectionRadius,
                   const mat3dDef *m, int textured, const char *dir, int sdsLevel);

// The identifier of a name: blanks, tabs and '.' become '_'.  When that is
// no valid POV-Ray identifier (a byte other than letters, digits and '_', a
// leading digit, a reserved word, more than POV_NAME_MAX bytes), every other
// byte also becomes '_', a leading digit or reserved word gets the prefix
// "zv_" and the result is cut to POV_NAME_MAX.  NULL counts as "".  The
// result stays valid until the next call.
enum { POV_NAME_MAX = 64 };
const char *povName(const char *text);
// 1 when word is one of POV-Ray's reserved words.
int povReservedWord(const char *word);

// Tests: forgets the per-export state.
void povExportReset();
