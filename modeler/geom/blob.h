// Blobs: implicit surfaces made of components whose scalar fields add up;
// the surface is where the sum equals the blob's threshold, the inside where
// it is above.  Four kinds of component: a sphere, an ellipse (an ellipsoid
// with its own axes), a face component (the neighbourhood of a polygon mesh)
// and a spline (a tube of varying radius around a 3D curve).  Each component
// carries the table of nine operations the blob editor drives.
//
// Transformations: saveRef on every selected component when a gesture
// starts, then translate, scale or rotate with the whole gesture so far (each
// recomputes the current geometry from the reference, so calls do not
// accumulate); restoreRef puts the reference back.  A spline or face
// component with nothing saved stays as it is.  After any change
// blobBounds must run before blobField, which reads the cached boxes.
//
// The polygonisers sample the field on a regular grid over the blob's box
// and trace, cube by cube, the polygon where the field crosses the threshold,
// sharing each iso point between the cubes that meet at its grid edge.
#pragma once

#include <stdint.h>

#include "curve3d.h"
#include "list.h"
#include "obj3d.h"
#include "shape2d.h"

enum {
  BLOB_SPHERE = 0,
  BLOB_FACE = 1,
  BLOB_SPLINE = 2,
  BLOB_ELLIPSE = 3,
};

// The header every component starts with; the kinds below follow it.
struct blobCompDef {
  int kind;  // BLOB_SPHERE .. BLOB_ELLIPSE
  // The box outside which the component's field is zero.
  void (*bounds)(blobCompDef *c, float min[3], float max[3]);
  // The component's contribution at p (0 for a component of another kind).
  float (*field)(blobCompDef *c, const float p[3]);
  // Current geometry into the reference fields, and back.
  void (*saveRef)(blobCompDef *c);
  void (*restoreRef)(blobCompDef *c);
  // Current geometry = reference moved by offset, or under m (with the
  // kind's radius rule for scale).
  void (*translate)(blobCompDef *c, const float offset[3]);
  void (*scale)(blobCompDef *c, const mat3dDef *m);
  void (*rotate)(blobCompDef *c, const mat3dDef *m);
  // Frees the component and everything it owns.
  void (*free)(blobCompDef *c);
  // Deep copy; NULL for NULL or a component of another kind.
  blobCompDef *(*copy)(const blobCompDef *c);
  point3dDef boxMin, boxMax;  // the box blobBounds last computed (x, y, z)
};

// Field strength (1 - d2 / radius2) inside the radius.
struct blobSphereDef : blobCompDef {
  point3dDef centre, refCentre;
  float radius, refRadius, radius2, strength;
};

// Field strength (1 - d), d the distance in the ellipse's own unit axes.
struct blobEllipseDef : blobCompDef {
  point3dDef centre, refCentre;
  float radii[3];     // half axes along the ellipse's own x, y, z
  float refRadii[3];
  float invRadii[3];  // 1 / radius, 0 for a radius of 0
  mat3dDef axes;      // rotation carrying the own axes to world directions; no translation
  mat3dDef refAxes;
  mat3dDef invAxes;   // transpose of the rotation of axes, no translation
  float strength;
};

// The neighbourhood of a mesh within radius; a mesh made by a generator
// (shapes NULL) is solid, one made from 2D shapes counts its faces from both
// sides.  The mesh's saved positions hold the reference positions.
struct blobFaceDef : blobCompDef {
  obj3dDef *mesh;       // owned; NULL until a mesh is given
  shapeSetDef *shapes;  // owned; the 2D shapes the mesh was made from, or NULL
  mat3dDef matrix;      // accumulated placement; identity when made
  mat3dDef refMatrix;
  float radius, radius2, strength;
};

// A tube around a 3D curve, its radius given at every anchor and
// interpolated linearly or smoothly between them.
struct blobSplineDef : blobCompDef {
  curve3dDef *curve;       // owned: the axis
  point3dDef *refPoints;   // owned, refCount entries; NULL before the first saveRef
  int refCount;            // curve points when the reference was saved
  float *radii;            // owned; entry j the radius at the j-th anchor
  int radiusCount;         // entries of radii (one per curve point when made)
  float *refRadii;         // owned, radiusCount entries when saved; or NULL
  int refRadiusCount;
  int radiusMode;          // 0 "Smooth", 1 "Linear"
  float strength;
};

struct blobDef {
  int count;                 // components
  blobCompDef **components;  // owned; grows by one entry per add
  float threshold;           // iso value of the surface
};

blobDef *blobNew(float threshold);
// Frees every component, the array and the record; NULL ignored.
void blobFree(blobDef *blob);
// Same threshold and a copy of each component in order; NULL gives NULL.
blobDef *blobCopy(const blobDef *blob);
// Appends the component (taken over); 0 (nothing changed) when memory runs out.
int blobAddComponent(blobDef *blob, blobCompDef *comp);
// Frees the component at index and moves the later ones down; an index
// outside 0 .. count - 1 is ignored.
void blobRemoveComponent(blobDef *blob, int index);
// Every component's box into its cache, and their union (all zero for an
// empty blob).
void blobBounds(blobDef *blob, float min[3], float max[3]);
// The sum of the fields of the components whose cached box holds p (ends
// included).
float blobField(const float p[3], const blobDef *blob);

blobCompDef *blobSphereNew(const point3dDef *centre, float radius, float strength);
// All three radii = radius, axes identity.
blobCompDef *blobEllipseNew(const point3dDef *centre, float radius, float strength);
// invRadii and invAxes from the radii and axes.
void blobEllipseUpdateInverses(blobEllipseDef *e);
// No mesh, no shapes, identity matrix.
blobCompDef *blobFaceNew(float radius, float strength);
// The open curve (0, 0, -10) .. (0, 0, 10), radii 10 and 20, Linear.
blobCompDef *blobSplineNew(float strength);

// On-curve points of the spline's curve; 0 for NULL, another kind or no curve.
int blobSplineAnchorCount(const blobCompDef *comp);
// Anchors before point index (the radii index of the anchor there); -1 for
// NULL, no curve or an index outside the points.
int blobSplineFlaggedBefore(const blobCompDef *comp, int index);
// The curve flattened with 24 steps per Bezier span and a radius per sample;
// the sample count (0 with both NULL when there is none).  The caller frees
// both arrays with memFree.
int blobSplineSample(const blobCompDef *comp, point3dDef **points, float **radii);

// ---- Polygonisers --------------------------------------------------------------------

// One iso point: the grid edge's two corners (global sample indices, in
// edge-table order), its number in the mesh and its position.
struct blobVertexDef {
  int cornerA, cornerB;
  int index;
  point3dDef position;
};

// The working store of one polygonisation (owned by the polygoniser).
struct blobGridStoreDef;

// The working record of one polygonisation, refilled for every cube.
struct blobCubeDef {
  int base;             // global index of corner 0
  float origin[3];      // position of corner 0
  float values[8];      // sampled values of corners 0 .. 7 (corner = 4x + 2y + z)
  float cell[3];        // dx, dy, dz
  listDef *vertices;    // blobVertexDef, newest first: the iso points found by blobVertexLookup
  listDef *faces;       // face3dDef records made so far, newest first (without a store)
  int nx, ny, nz, nyz;
  // The polygoniser's store: it numbers the iso points by their grid edges
  // (or, in linear-lookup mode, through the vertex list) and keeps their
  // positions and the faces.  NULL: the cube searches and fills the lists.
  blobGridStoreDef *store;
};

// The mesh of a Blob object: triangles with one normal per vertex from the
// field's gradient, Phong shaded; samples every step (at least 5 per axis).
// Faces most recently made first.  An empty blob, or one whose field never
// crosses the threshold, gives a mesh without vertices and faces.  A step of
// 0 or below, or NaN, gives the coarsest grid (5 samples per axis).  NULL for
// a grid past 16M samples, bounds without a finite size, or when memory runs
// out.  Vertices are found by their two corners (one slot per grid edge),
// numbered as the linear search of blobVertexLookup numbers them.  Each
// component's field is sampled only over its box, and a point's field sums
// only the components boxed near it: the values blobField gives, bit for bit.
obj3dDef *blobPolygonize(blobDef *blob, float step);
// 1 when blobPolygonize at step has a grid to sample: the blob's bounds have
// a finite size and the grid stays within 16M samples (a blob whose field
// never crosses the threshold fits).  0 for a NULL blob.
int blobPolygonizeFits(blobDef *blob, float step);
// The editor's preview: at most 25 samples per axis, one flat polygon per
// cube, no normals.
obj3dDef *blobPolygonizePreview(blobDef *blob, float step);
// Sets the vertex counter that numbers the iso points back to 0 (each
// polygonisation starts with it; tests that trace cubes by hand call it).
void blobPolygonizeReset();
// 1: the polygonisers find vertices with the linear search instead of the
// hash (tests and the benchmark compare the two); 0 restores the hash.
void blobPolygonizeLinearLookup(int on);
// The iso point between p1 and p2 (f1 the field at p1) by bisection between
// the end above the threshold and the other: at most 10 field evaluations,
// the last midpoint when none hits the threshold.
void blobBisect(float out[3], const float p1[3], const float p2[3], float f1, const blobDef *blob);
// Finds the record with the same corners (copied into rec, 0) or adds a new
// one at the front numbered by the vertex counter (rec's index set, 1; the
// caller then fills the new record's position); -1 when memory runs out.
int blobVertexLookup(listDef **vertices, blobVertexDef *rec);
// Unit normal at p from the field's gradient (steps of h along the axes),
// pointing toward decreasing field; zero when flat.
void blobNormal(float out[3], const float p[3], const blobDef *blob, float h);
// Traces one cube and adds its faces to the cube's face list: a fan of
// triangles with normal indices (full), or one polygon (preview).
void blobCubeTriangles(blobCubeDef *cube, const blobDef *blob);
void blobCubePolygon(blobCubeDef *cube, const blobDef *blob);
