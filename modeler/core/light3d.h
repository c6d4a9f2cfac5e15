// The lighting model of the display pipeline: the light record the renderer
// copies, the per-object light set-up done during projection, and the lighting
// functions the raster face routines call per face, per vertex or per texel.
//
// One light lights a frame (the first of the renderer's light list).  The
// "current light terms" below are shared between a per-face or per-vertex call
// and the per-texel calls that follow it: single-threaded use only.
#pragma once

#include <stdint.h>

#include "material.h"
#include "vec3d.h"

struct obj3dDef;

// The renderer's light record.  A scene light record starts with these fields
// in this order, so the pipeline can copy its leading part.
struct lightDef {
  point3dDef pos;          // world position; eye = eye-space copy, per frame
  float intensity;         // 1.0 for a new light
  int red, green, blue;    // light colour 0..255 (255 for a new light)
  float fallBegin;         // fall-off distances: active only when
  float fallEnd;           //   fallBegin >= 0 and fallEnd > 0
  float fallBegin2;        // their squares, kept in step by the light's owner
  float fallEnd2;
  int spot;                // 1 = spot light
  point3dDef spotDir;      // spot axis, away from the light; eye = rotated copy
  int spotInner;           // whole degrees: full intensity inside
  int spotOuter;           //   none outside
  float spotCosInner;      // cosines of the two angles, kept by the owner
  float spotCosOuter;
};

// A white light of intensity 1 at pos, no fall-off, not a spot.
void lightInit(lightDef *light, float x, float y, float z);

// Current light terms: diffuse and specular levels 0..255 and the light
// colour scale per channel (256 x colour at depth cue 1.0, else
// trunc(colour x cue x 255)).
extern int render3dLitDiffuse;
extern int render3dLitSpecular;
extern int render3dLitRed;
extern int render3dLitGreen;
extern int render3dLitBlue;
// Tests: the five terms back to 0.
void render3dLightReset();

// Per-object set-up during projection: lightVec (unit vector from centre
// towards the light's eye position, in x, y, z and eye) and, when fall-off is
// active, lightDist2.  centre is the eye-space centre of the object.
void render3dLightSetup(obj3dDef *mesh, const lightDef *light, const vec3dDef *centre);

// Diffuse and specular levels of the mesh's light for an eye-space normal.
// Levels saturate at 255, so a light brighter than 1 never comes out darker.
void render3dLightLevels(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh, int *diffuse,
                         int *specular);
// Lit colour bytes for one normal.
void render3dLightColor(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh, int *red,
                        int *green, int *blue);
// The same packed 0x00RRGGBB.
uint32_t render3dLightColorRgb(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh);
// Sets the five current light terms for one normal.
void render3dLightTerms(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh);
// The same, also returning the two levels.
void render3dLightTermsOut(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh, int *diffuse,
                           int *specular);
// Only the colour scales of the current terms (levels untouched).
void render3dLightScales(const obj3dDef *mesh);

// A texel 0x00RRGGBB lit with the current terms (it takes the place of the
// material's diffuse colour); each channel saturates at 255.
uint32_t render3dTexelLit(const rawMaterialDef *mat, uint32_t texel);
// The specular share scaled by gloss / 256.
uint32_t render3dTexelLitGloss(const rawMaterialDef *mat, uint32_t texel, int gloss);
// With the given levels and the current light colour.
uint32_t render3dTexelLitLevels(const rawMaterialDef *mat, uint32_t texel, int diffuse, int specular);
// Highlight (specular flag 255), lit (diffuse flag 255) or shadow tone.
uint32_t render3dCartoonColor(const rawMaterialDef *mat, uint32_t color, int diffuseFlag, int specularFlag);
