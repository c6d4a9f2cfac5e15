// The ray tracer's acceleration structure: a bounding volume hierarchy over
// each mesh's faces, built once per trace, so that a ray tests the faces
// near its way instead of every face of every mesh it reaches.
//
// It only finds faces sooner: the tracer still decides a hit with
// rayFaceIntersect, and the answers are the ones the walk over every face
// gives, bit for bit.  A face's box holds every point rayFaceIntersect can
// accept on it (its corners widened by the edge tolerance, and its plane
// over that), padded against rounding; the nearest hit keeps the walk's rule
// for equal distances (the face met first in the mesh's order wins); faces
// whose box cannot be had (a corner or normal that is no finite number) are
// tested for every ray.
#pragma once

struct raytraceDef;
struct rayDef;
struct rayHitDef;
struct rtAccelDef;

// The hierarchy of every mesh of the job, for rays starting at the camera
// or inside the meshes' bounds.  NULL when memory runs out (the tracer then
// walks every face).
rtAccelDef *rtAccelBuild(const raytraceDef *job);
// NULL is ignored.
void rtAccelFree(rtAccelDef *accel);
// The nearest front-facing hit of the ray on mesh number m of the job: 1 with
// hit filled, else 0.
int rtAccelNearest(const rtAccelDef *accel, int m, const rayDef *ray, rayHitDef *hit);
// The faces of mesh m the ray hits closer than maxDistance, in the mesh's
// order: up to max hits into hits, their count; -1 when there are more (the
// caller walks the faces itself).
int rtAccelHitsBefore(const rtAccelDef *accel, int m, const rayDef *ray, float maxDistance, rayHitDef *hits,
                      int max);
