// The ray tracer: renders the job's meshes, as seen from its camera, into
// its result raster.  A recursive tracer over the meshes' faces: one primary
// ray per pixel, the meshes' bounding spheres and a hierarchy of boxes over
// each mesh's faces (rtaccel.h, built once per render) as culling, lighting
// with hard shadows filtered by transparent faces, mirror reflection and
// transparency without refraction.  Single precision throughout; colours are
// float triples (red, green, blue) on a 0..255 scale until a pixel is packed.
//
// The job (raytraceDef, modeler/scene/raytrace.h) carries everything read
// here; the ray-tracing windows (rtwin.h) set it up and watch the render
// through its progress callback.  Nothing is allocated per ray.  Textured
// faces bring their texture pyramid to its 32-bit form (midmapSetKind) the
// first time they are shaded; the pyramid keeps that form.
#pragma once

#include <stdint.h>

#include "raytrace.h"
#include "vec3d.h"

struct obj3dDef;
struct face3dDef;

// Highest recursion level the tracer follows: a job's level is taken within
// 0..RAYTRACE_MAX_DEPTH, so a negative or huge level cannot recurse on.
enum { RAYTRACE_MAX_DEPTH = 32 };

// A ray: origin and unit direction.
struct rayDef {
  vec3dDef origin;
  vec3dDef direction;
};

// The nearest hit found for a ray.
struct rayHitDef {
  float distance;            // ray parameter t: point = origin + t direction
  vec3dDef point;
  obj3dDef *mesh;            // the hit mesh (one of the job's)
  face3dDef *face;           // the hit face, in mesh's faces
  int corner0, corner1, corner2;  // face corners of the fan triangle hit; corner0 is 0
  float weight1, weight2;    // barycentric weights of corner1 and corner2
};

// 1: renders walk every face of every mesh a ray reaches, without the
// hierarchy over the faces (rtaccel.h) that gives the same image sooner; 0
// (the start-up setting): renders use it.  For comparing the two.
void raytraceWalkEveryFace(int on);
// Renders every pixel, rows from the top, into job->result, calling
// job->progress after each pixel (0 stops at once; the pixels not reached
// keep what the raster held).  Kind 1 without a background raster turns the
// job to kind 0 first.  Nothing without a camera or result raster.
void raytraceRender(raytraceDef *job);
// Colour seen along a ray that carries weight of the final pixel, at
// recursion depth (0 for primary rays).
void raytraceTrace(raytraceDef *job, const rayDef *ray, float weight, int depth, float colour[3]);
// Nonzero when the ray's line meets the sphere in front of its origin (a ray
// starting inside always does).
int rayHitsSphere(const vec3dDef *centre, float radius, const rayDef *ray);
// 1 with hit filled when the ray meets the front of the face (faces are
// single-sided: seen from behind or edge-on they are never hit), else 0.
// Faces are tested as the fan of triangles from their corner 0, so a
// concave face is only right as far as that fan covers it.
int rayFaceIntersect(face3dDef *face, obj3dDef *mesh, const rayDef *ray, rayHitDef *hit);
// Colour of a ray that hits nothing: the fixed colour (kind 0); the
// background raster stretched over the image by pixel position for a
// primary ray (kind 1); black otherwise.
void raytraceBackground(raytraceDef *job, const rayDef *ray, int depth, float colour[3]);
// Colour of a hit: ambient, then per light diffuse and specular through the
// shadow test, then reflection and transparency rays while the depth is
// below the job's level and the weight at least 1/256.
void raytraceShade(raytraceDef *job, const rayDef *ray, const rayHitDef *hit, float weight, int depth,
                   float colour[3]);
// Shading normal: the plane normal of a flat face, else the corners' vertex
// normals blended by the hit weights and normalised (a zero sum stays zero).
void raytraceNormal(const rayHitDef *hit, vec3dDef *normal);
// dst's direction becomes d - 2 (d . n) n, d being src's direction; dst's
// origin is kept.  src and dst may be the same ray.
void reflectVector(const rayDef *src, const vec3dDef *normal, rayDef *dst);
// The light's way along ray up to maxDistance: 0.0 when a face of an opaque
// material blocks it; else 1.0 with colour the share left of each channel
// (0..255) after every transparent face met has taken its colour away.
float raytraceShadow(raytraceDef *job, const rayDef *ray, float maxDistance, float colour[3]);
// A colour as a pixel 0x00RRGGBB: when its largest channel exceeds 255 all
// three are scaled by 255 / largest (the hue kept), then truncated.  Negative
// channels (a light of negative intensity) and NaN give 0.
uint32_t raytracePackColour(const float colour[3]);
