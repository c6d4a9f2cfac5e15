// The lattice deformer: a box-shaped grid of (nx+1)(ny+1)(nz+1) control
// points laid around the selected objects' common bounding box.  Every mesh
// vertex is bound once, at set-up, to the 4 x 4 x 4 lattice points around its
// cell; any change of the lattice points then re-evaluates every bound vertex
// by tricubic Catmull-Rom interpolation.  The reshaping functions place the
// lattice points from parameters (twist, bend, shear, radial profile, a 3D
// curve), always starting again from the rest grid, and end with
// deformerApply.
//
// Bindings point into the objects' vertex arrays: nothing may reallocate or
// free those meshes while the deformer is open.
#pragma once

#include "list.h"
#include "obj3d.h"
#include "vec3d.h"

struct modDocDef;
struct modObjDef;
struct poly2dDef;
struct curve3dDef;

// One bound vertex.
struct deformerVertexDef {
  vertex3dDef *vertex;        // the vertex in its object's mesh
  point3dDef *neighbours[64]; // 4 x 4 x 4 lattice points, dz outermost, then dy, dx
  float u, v, w;              // parameters within the cell along x, y, z, in [0, 1]
  vec3dDef rest;              // the vertex's position when it was bound
};

struct deformerEdgeDef {
  int a, b;                   // lattice point indices
};

// The document's one deformer; meaningful between an opener and OK or Cancel.
struct deformerDef {
  int nx, ny, nz;             // spans per axis, each at least 1
  point3dDef boxMin;          // component-wise bounds of every deformed vertex
  point3dDef boxMax;
  listDef *objects;           // modObjDef, not owned; pushed at the front
  int latticeVisible;         // 1: the views draw the lattice
  int vertexCount;
  deformerVertexDef *bindings;  // vertexCount
  int pointCount;             // (nx+1)(ny+1)(nz+1)
  point3dDef *points;         // lattice points; eye x, y receive the drawn pixel
  char *pointSelected;        // pointCount flags
  int edgeCount;
  deformerEdgeDef *edges;
};

// Spans per axis are capped here so the lattice and every index into it stay
// far inside the int range.
enum { DEFORMER_MAX_SPANS = 100, DEFORMER_MAX_POINTS = 1 << 18 };

// Builds the lattice around doc's selected objects and binds their vertices;
// empties the selection.  Counts below 1 count as 1, above DEFORMER_MAX_SPANS
// as that.  0 (nothing built, the record freed) without selected objects or
// when memory runs out, else 1.  Any earlier deformer of doc is freed first.
int deformerSetup(modDocDef *doc, int nx, int ny, int nz);
// Recomputes every bound vertex from the lattice points, then the face
// planes of every deformed mesh.
void deformerApply(deformerDef *d);
// Frees what the record holds (not the objects) and zeroes it.
void deformerFree(deformerDef *d);
// Puts every bound vertex back at its rest position.
void deformerRestore(deformerDef *d);
// Rest position of lattice point (i, j, k) on one axis.
float latticeRest(float lo, float hi, int index, int n);
// Every lattice point back at its rest position.
void latticeReset(deformerDef *d);

// Position within one span of a uniform Catmull-Rom curve whose end
// neighbours repeat the border point, in cell units: first span of two or
// more, last span, and the only span of an axis.
float latticeSpanFirst(float t);
float latticeSpanLast(float t);
float latticeSpanSingle(float t);
// t with f(t) = u by bisection (20 steps); 0 gives 0, 1 or more gives 1.
float latticeSpanInvert(float u, float (*f)(float));

// ---- reshaping (each ends with deformerApply) --------------------------------

// Layer k turned about the box's vertical centre line by degrees * k / nz.
void latticeTwist(deformerDef *d, int degrees);
// Layer k turned about an x-parallel axis at y = height / 2 + radius,
// z = boxMin.z by degrees * k / nz.
void latticeBend(deformerDef *d, int degrees, float radius);
// Layer k moved by (dx, dy) * k / nz.
void latticeShear(deformerDef *d, float dx, float dy);
// Each layer pushed radially by 5 times the profile's x at its height.
void latticeProfile(deformerDef *d, const poly2dDef *profile);
// The profile's x at height y: Catmull-Rom through the points, sampled in
// steps of 0.05; 0 without at least two points.
float profileValueAt(const poly2dDef *profile, float y);
// Layers placed along the curve, each turned to follow its tangent.
void latticeAlongCurve(deformerDef *d, const curve3dDef *curve);
// Point and unit tangent at t of the span starting at on-curve point i
// (straight when point i + 1 is on-curve, else cubic Bezier); (0, 0, 0) and
// (0, 0, 1) when i is not such a point.
void curve3dSpanPoint(const curve3dDef *curve, int i, float t, vec3dDef *out);
void curve3dSpanTangent(const curve3dDef *curve, int i, float t, vec3dDef *out);
