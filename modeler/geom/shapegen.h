// Generators from shapes, paths and height grids: the lathe about an axis,
// the skin and the extrusion of a 2D shape along a 3D path, the one- and
// two-sided face objects, the triangulated mesh of a grid of heights, and the
// merge of one mesh into another (used by the thick primitives).
//
// Each generator returns a new mesh the caller frees with obj3dFree (except
// obj3dMerge), with face planes, bounding sphere and edges built, flat faces
// of "default.flat" unless said.  The shape generators flatten the shape with
// shape2dToPolygons and shape2dToObj3d at the same steps: N below is the
// number of polygon points (the flat mesh's vertices, polygon after polygon)
// and F the number of its faces.  NULL when the shape gives no face or memory
// runs out.
#pragma once

#include "curve3d.h"
#include "obj3d.h"
#include "raster.h"
#include "shape2d.h"

// Surface of revolution of the shape's first curve (flattened with steps, at
// least 1) about the line along the axis (axisX, axisY) in the shape's plane
// (normalised; no direction means the y axis), in sections (at least 3).
// The profile is moved so that the end nearer the axis line through the
// origin (the first when both are as near) lies at the origin, and the axis
// runs through that point.  An end whose distance differs from the other
// end's by less than 0.001 in square stays a single vertex (both ends then),
// the nearer end too; every other point gives a ring of sections vertices.
// Band i (faces i sections ..) joins point i to point i + 1: quads between
// rings, a fan of triangles at a single vertex.  Coplanar neighbours that
// make a convex face are joined, then the faces are smoothed.  NULL for fewer
// than two points, or two points that are both single vertices.
obj3dDef *obj3dNewLatheAxis(const shape2dDef *shape, int sections, float axisX, float axisY, int steps);
// The skin: the shape's outline swept up the path (flattened with pathSteps,
// m points Q0 ..).  Every outline point P is moved, layer by layer, by the
// path's offsets from Q0 turned about the vertical through Q0 so that the
// path's x axis runs along the outline there (its whole-degree direction
// angle), and takes the path's z: N m vertices, layer o at o N.  Faces: the
// flat faces as the start cap (when asked), (m - 1) N side quads, the flat
// faces reversed on the last layer as the end cap (when asked).  NULL when a
// path or shape is missing or no face results.
obj3dDef *obj3dNewSkin(const shape2dDef *shape, const curve3dDef *path, int shapeSteps, int pathSteps,
                       int startCap, int endCap);
// The extrusion: a copy of the flat shape placed at every path point (at
// least two) with its +z turned onto the path's direction there (obj3dAlign;
// the end points use their one segment, inner points the chord of their
// neighbours); N m vertices, section k at k N.  Faces: the start caps, the
// (m - 1) N side quads, the end caps reversed; with convexCaps every cap face
// is then split into convex faces.
// NULL for a path of fewer than two points.
obj3dDef *obj3dNewExtrude(const shape2dDef *shape, const curve3dDef *path, int convexCaps, int shapeSteps,
                          int pathSteps);
// Sets out to the turn about z through the whole-degree angle between the
// unit directions from and to (counter-clockwise when from x to points up
// +z), followed by the move that carries p onto q.
void mat3dAlignZ(const vec3dDef *p, const vec3dDef *from, const vec3dDef *q, const vec3dDef *to, mat3dDef *out);
// The mesh of a W x H grid of heights (row j at j W; both at least 2): vertex
// j W + k at ((k - W/2) cell, (j - H/2) cell, height - the mid-range of all
// heights), integer halves; two triangles per cell, the first of cell (j, k)
// at 2 (j (W - 1) + k).  With a texture raster: one texture slot (a pyramid
// made from a copy of it), every triangle textured flat with texel positions
// from the raster's size.  The edges are written straight from the grid,
// (3 W - 3)(H - 1) + W + H - 2 of them.  NULL for a NULL grid, a side below 2
// or when memory runs out.
obj3dDef *obj3dFromHeightGrid(int width, int height, const float *heights, float cell, const rasterDef *texture);
// The same mesh from a raster whose 32-bit pixels hold signed integer heights.
obj3dDef *obj3dFromHeightRaster(const rasterDef *raster, float cell, const rasterDef *texture);

// The shape's flat faces in z = 0 (shape2dToObj3d) with planes, bounding
// sphere and edges.  NULL when the shape gives no face.
obj3dDef *obj3dNewFace(const shape2dDef *shape, int steps);
// The same faces followed, in the same order, by a copy of each with its
// corners reversed, so both sides show.  NULL when the shape gives no face.
obj3dDef *obj3dNewFace2Sided(const shape2dDef *shape, int steps);
// Appends b's vertices, normals, faces (indices shifted, arrays copied),
// texture slots and, when both have them, edges to a; a's faces keep their
// records.  b is left unchanged.  Returns a, or NULL (a unchanged) when either
// is NULL or memory runs out.
obj3dDef *obj3dMerge(obj3dDef *a, const obj3dDef *b);
