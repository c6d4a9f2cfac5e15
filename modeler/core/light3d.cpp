// Lighting model: per-object set-up, per-normal levels, lit colours and texels.
#include "light3d.h"

#include <math.h>
#include <string.h>

#include "obj3d.h"

// Shades a mesh with one light, in stages that must run in order. Set-up leaves a unit light
// vector and, with fall-off active, a squared distance in the mesh. For a normal, these become
// integer diffuse and specular levels, while light colour and depth cue become fixed-point channel
// scales. The five variables here carry levels and scales from a terms call to the texel calls
// after it, so a new normal or mesh needs its terms set before its texels are lit.
int render3dLitDiffuse;
int render3dLitSpecular;
int render3dLitRed;
int render3dLitGreen;
int render3dLitBlue;

void render3dLightReset()
{
  render3dLitDiffuse = render3dLitSpecular = 0;
  render3dLitRed = render3dLitGreen = render3dLitBlue = 0;
}

void lightInit(lightDef *light, float x, float y, float z)
{
  memset(light, 0, sizeof *light);
  light->pos.x = x;
  light->pos.y = y;
  light->pos.z = z;
  light->intensity = 1.0f;
  light->red = light->green = light->blue = 255;
  // A negative start keeps fall-off inactive: set-up and level code both require fallBegin >= 0,
  // which the 0 left by memset would meet.
  light->fallBegin = -1.0f;
  light->spotCosInner = 1.0f;
  light->spotCosOuter = 1.0f;
}

void render3dLightSetup(obj3dDef *mesh, const lightDef *light, const vec3dDef *centre)
{
  vec3dDef l;
  vec3dSub(&l, &light->pos.eye, centre);
  // The squared length has to be taken before l is normalised. Without fall-off lightDist2 keeps
  // its old value, and render3dLightLevels skips it by the same test.
  if (light->fallBegin >= 0 && light->fallEnd > 0)
    mesh->lightDist2 = vec3dDot(&l, &l);
  vec3dNormalize(&l);
  mesh->lightVec.x = mesh->lightVec.eye.x = l.x;
  mesh->lightVec.y = mesh->lightVec.eye.y = l.y;
  mesh->lightVec.z = mesh->lightVec.eye.z = l.z;
}

// trunc(v x 255) saturated to 0..255; NaN gives 0.
static int levelOf(float v)
{
  float s = v * 255.0f;
  if (!(s > 0.0f))
    return 0;
  if (s >= 255.0f)
    return 255;
  return (int)s;
}

void render3dLightLevels(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh, int *diffuse,
                         int *specular)
{
  const lightDef *light = mesh->light;
  const vec3dDef *n = normal, *l = &mesh->lightVec.eye;
  *diffuse = *specular = 0;
  float e = vec3dDot(n, l);
  if (!light || e < 0)
    return;
  float in = light->intensity;
  // The fade is linear in squared distance. With fallBegin 10 and fallEnd 20, an object at 15 gets
  // (400 - 225) / (400 - 100) = 0.58 of the intensity. Testing the end first means equal limits do
  // not divide by zero.
  if (light->fallBegin >= 0 && light->fallEnd > 0 && mesh->lightDist2 > light->fallBegin2) {
    if (mesh->lightDist2 >= light->fallEnd2)
      in = 0;
    else
      in = light->intensity * (light->fallEnd2 - mesh->lightDist2) / (light->fallEnd2 - light->fallBegin2);
  }
  if (light->spot) {
    // spotDir points away from the light and l towards it, so the negated product is the cosine of
    // the angle off the axis. With inner 0.9 and outer 0.7, a w of 0.8 halves the intensity. l is
    // set per object, so the whole object shares one factor.
    float w = -vec3dDot(&light->spotDir.eye, l);
    if (light->spotCosOuter >= w)
      in = 0;
    else if (w < light->spotCosInner)
      in = in * (w - light->spotCosOuter) / (light->spotCosInner - light->spotCosOuter);
  }
  float t = in * e;
  *diffuse = levelOf(t);
  // With t = e the bracket is the z of the light vector mirrored about the normal; t brings the
  // intensity into it too.
  float s = in * l->z * (2 * n->z * t - l->z);
  // s / (n - n s + s) approximates s to the power n on 0..1; a light
  // brighter than 1 can push s past 1, where the quotient turns negative, so
  // the level saturates there as s^n does.
  if (s >= 1.0f)
    *specular = 255;
  else if (s > 0) {
    // Shininess 10 and s = 0.5 give 0.5 / 5.5 = 0.09, level 23; shininess 0 gives s / s, level
    // 255.
    float sh = (float)mat->shininess;
    *specular = levelOf(s / (sh - sh * s + s));
  }
}

// Colour scale of one channel at depth cue k.
static int scaleOf(int c, float k)
{
  if (c < 0)
    c = 0;
  if (c > 255)
    c = 255;
  // At full cue 255 gives 65280; a cue of 0.5 gives 255 * 0.5 * 255, cut to 32512. The ceiling of
  // 65535 comes into play for a cue above 1.
  if (k == 1.0f)
    return c * 256;
  float s = (float)c * k * 255.0f;
  if (!(s > 0.0f))
    return 0;
  if (s > 65535.0f)
    return 65535;
  return (int)s;
}

void render3dLightScales(const obj3dDef *mesh)
{
  const lightDef *light = mesh->light;
  float k = mesh->depthCue;
  render3dLitRed = scaleOf(light ? light->red : 255, k);
  render3dLitGreen = scaleOf(light ? light->green : 255, k);
  render3dLitBlue = scaleOf(light ? light->blue : 255, k);
}

// (a + ((d x c + s x p) >> 8)) x scale >> 16 saturated at 255.
static inline int litChannel(int a, int c, int p, int d, int s, int scale)
{
  // Both shifts truncate: diffuse 255 at level 255 and scale 65280 gives 65025 >> 8 = 254, then
  // 253.
  int v = ((a + ((d * c + s * p) >> 8)) * scale) >> 16;
  return v > 255 ? 255 : v;
}

void render3dLightColor(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh, int *red,
                        int *green, int *blue)
{
  // The levels go to locals, so the shared levels survive this call, but the shared colour scales
  // become this mesh's.
  int d, s;
  render3dLightLevels(mat, normal, mesh, &d, &s);
  render3dLightScales(mesh);
  *red = litChannel(mat->ambient[0], mat->diffuse[0], mat->specular[0], d, s, render3dLitRed);
  *green = litChannel(mat->ambient[1], mat->diffuse[1], mat->specular[1], d, s, render3dLitGreen);
  *blue = litChannel(mat->ambient[2], mat->diffuse[2], mat->specular[2], d, s, render3dLitBlue);
}

uint32_t render3dLightColorRgb(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh)
{
  int r, g, b;
  render3dLightColor(mat, normal, mesh, &r, &g, &b);
  return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

void render3dLightTermsOut(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh, int *diffuse,
                           int *specular)
{
  render3dLightLevels(mat, normal, mesh, &render3dLitDiffuse, &render3dLitSpecular);
  render3dLightScales(mesh);
  if (diffuse)
    *diffuse = render3dLitDiffuse;
  if (specular)
    *specular = render3dLitSpecular;
}

void render3dLightTerms(const rawMaterialDef *mat, const vec3dDef *normal, const obj3dDef *mesh)
{
  render3dLightTermsOut(mat, normal, mesh, NULL, NULL);
}

// A lit channel value before the shift: below 0x1000000 it is kept (>> 16),
// otherwise the channel saturates.
static inline uint32_t texelChannel(int v)
{
  return v < 0x1000000 ? (uint32_t)(v >> 16) : 255u;
}

uint32_t render3dTexelLitLevels(const rawMaterialDef *mat, uint32_t texel, int d, int s)
{
  int tr = texel >> 16 & 0xFF, tg = texel >> 8 & 0xFF, tb = texel & 0xFF;
  uint32_t r = texelChannel((mat->ambient[0] + ((tr * d + mat->specular[0] * s) >> 8)) * render3dLitRed);
  uint32_t g = texelChannel((mat->ambient[1] + ((tg * d + mat->specular[1] * s) >> 8)) * render3dLitGreen);
  uint32_t b = texelChannel((mat->ambient[2] + ((tb * d + mat->specular[2] * s) >> 8)) * render3dLitBlue);
  return r << 16 | g << 8 | b;
}

uint32_t render3dTexelLit(const rawMaterialDef *mat, uint32_t texel)
{
  return render3dTexelLitLevels(mat, texel, render3dLitDiffuse, render3dLitSpecular);
}

uint32_t render3dTexelLitGloss(const rawMaterialDef *mat, uint32_t texel, int gloss)
{
  // sg carries an extra factor of 256 that the inner shift removes. Level 200, gloss 128 and
  // material specular 255 give 25600 * 255 >> 8 = 25500, half of the 51000 without gloss.
  int d = render3dLitDiffuse, sg = render3dLitSpecular * gloss;
  int tr = texel >> 16 & 0xFF, tg = texel >> 8 & 0xFF, tb = texel & 0xFF;
  uint32_t r = texelChannel((mat->ambient[0] + ((tr * d + (sg * mat->specular[0] >> 8)) >> 8)) * render3dLitRed);
  uint32_t g = texelChannel((mat->ambient[1] + ((tg * d + (sg * mat->specular[1] >> 8)) >> 8)) * render3dLitGreen);
  uint32_t b = texelChannel((mat->ambient[2] + ((tb * d + (sg * mat->specular[2] >> 8)) >> 8)) * render3dLitBlue);
  return r << 16 | g << 8 | b;
}

uint32_t render3dCartoonColor(const rawMaterialDef *mat, uint32_t color, int diffuseFlag, int specularFlag)
{
  const int scale[3] = {render3dLitRed, render3dLitGreen, render3dLitBlue};
  uint32_t out = 0;
  for (int c = 0; c < 3; c++) {
    // 64 bits are needed: 255 * 65280 * 255 is about 4.2e9, beyond a signed 32-bit int.
    int64_t v;
    // The highlight wins when both flags are 255. Another value counts as off, so a diffuse flag
    // of 254 gives the ambient tone, which ignores color.
    if (specularFlag == 255)
      v = (255 * (int64_t)scale[c] * mat->specular[c]) >> 24;
    else if (diffuseFlag == 255)
      v = (255 * (int64_t)scale[c] * (color >> (16 - 8 * c) & 0xFF)) >> 24;
    else {
      v = (int64_t)mat->ambient[c] * scale[c];
      v = v < 0x1000000 ? v >> 16 : 255;
    }
    out = out << 8 | (uint32_t)(v > 255 ? 255 : v);
  }
  return out;
}
