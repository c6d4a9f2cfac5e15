// RIB export: the scene as one frame of a RenderMan Interface Bytestream
// file (.rib, text form), the textures of its meshes as TIFF images beside
// it, and the modal "RIB export" window (exportwin.h) that fills the
// settings.
//
// Layout of the file: a comment, the declarations of the light shaders'
// parameters (conefull, coneoff, fadebegin, fadeend), the display, format
// and camera, then inside WorldBegin / WorldEnd one LightSource per light
// (the shaders zvSpotlight and zvPointlight, not part of this program) and
// one AttributeBegin block per visible object: spheres, cylinders, cones
// and tori of one material as quadrics under the placement matrix,
// everything else (boxes too) as polygons in scene coordinates.  Numbers
// are written with "%g"; names inside strings are escaped (exportkit.h),
// image names made of [A-Za-z0-9_-] only and written into the output
// file's folder.
#pragma once

#include <stdio.h>

#include "list.h"

struct cameraDef;
struct sceneLightDef;
struct rawMaterialDef;
struct modObjDef;
struct mat3dDef;

// The settings, one set for the run, filled from the window before each
// export.
struct ribSettingsDef {
  int width, height;      // image size in pixels
  int alpha;              // 1: an alpha channel in the image
  double lensDiameter;    // 0: no depth of field
  double focalDistance;
};
extern ribSettingsDef ribSettings;

// Roughness written for a shininess of 0 (1 / shininess would be infinite).
#define RIB_ROUGHNESS_DULL 1e6

// Writes the scene to path (through a temporary file renamed over it, so a
// failed export leaves an existing file as it was) with the settings above.
// camera may be NULL (no camera statements).  1 when the file and every
// image were written; 0 otherwise, the reasons in exportFailures().
int ribExport(const char *path, cameraDef *camera, listDef *lights, listDef *objects);

// The statement groups, each written at f's position.
void ribWriteCamera(FILE *f, cameraDef *camera);
void ribWriteLight(FILE *f, const sceneLightDef *light, int number);
// The surface of a face or quadric; texturePath NULL for none.  Ka, Kd and
// Ks are the colour lengths over their sum (0 for an all-black material).
void ribWriteSurface(FILE *f, const rawMaterialDef *mat, const char *texturePath);
// Polygons of the object's mesh (its own subdivision level for subdivision
// and symmetric objects); textured faces name TIFF images made in dir, one
// per material and texture, written once.
void ribWriteMesh(FILE *f, modObjDef *obj, const char *name, const char *dir);
// The quadrics, or polygons when the object's faces have several materials.
void ribWriteSphere(FILE *f, modObjDef *obj, const char *name, float radius, const mat3dDef *m, const char *dir);
void ribWriteCylinder(FILE *f, modObjDef *obj, const char *name, float radius, float height, int firstCap,
                      int secondCap, const mat3dDef *m, const char *dir);
void ribWriteCone(FILE *f, modObjDef *obj, const char *name, float radius, float height, int cap,
                  const mat3dDef *m, const char *dir);
void ribWriteTorus(FILE *f, modObjDef *obj, const char *name, float ringRadius, float sectionRadius,
                   const mat3dDef *m, const char *dir);

// The identifier of a name: blanks and tabs become '_'.  NULL counts as "".
// Valid until the next call.
const char *ribName(const char *text);

// Tests: the settings back to their first values (320 x 240, no alpha, lens
// 0, focal distance 60).
void ribExportReset();
