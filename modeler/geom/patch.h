// Bezier patch meshes: a shared array of control points, bicubic patches
// that each name 16 of them (10 for a triangular patch) and links that
// record, for every edge two patches share, the control points on the edge
// and next to it with the continuity kept across it.  Made from a polygon
// mesh, as one square patch or as a cube of six; shown as the control cage
// (one quad per 3 x 3 cell) and as the tessellated surface.
//
// Patches and links name one another by index into the mesh's own arrays,
// so a copy needs no re-basing.  A quad patch's controls are its 4 x 4 grid
// row by row (index 4 r + c); a triangular patch's first 10 are rows of 1, 2,
// 3 and 4 points, apex first.
//
// Continuity of a link: 0 no constraint; 1 the points on either side of the
// edge stay in line with the edge point between them; 2 they stay mirror
// images through it.  A link whose rows are not known (-1, as for the sides
// of triangular patches made from a mesh) stays at 0.
#pragma once

#include <stdint.h>

#include "obj3d.h"

struct patchDef {
  int32_t triangular;    // 0 bicubic quad patch, 1 triangular
  int32_t controls[16];  // point indices; a triangular patch uses the first 10
  int32_t links[4];      // link indices of its sides (3 for a triangle; -1 unused)
};

struct patchLinkDef {
  int32_t patchA, patchB;  // patch indices; the same patch on a border edge
  int32_t continuity;      // 0, 1 or 2
  int32_t edge[4];         // the control points on the edge, end to end
  int32_t rowA[4];         // patchA's points next to edge point j; -1 unknown
  int32_t rowB[4];         // the same for patchB
};

struct patchMeshDef {
  int pointCount;
  point3dDef *points;  // owned; x, y, z used
  int patchCount;
  patchDef *patches;   // owned
  int linkCount;
  patchLinkDef *links; // owned
};

// Frees the arrays and the record; NULL is ignored.
void patchMeshFree(patchMeshDef *mesh);
// Deep copy; NULL for NULL or when memory runs out.
patchMeshDef *patchMeshCopy(const patchMeshDef *mesh);

// Patches from a polygon mesh whose faces are first made quads (triangles
// closing odd counts): the vertices, two points on every edge at its thirds,
// then per face its centroid (triangle) or four inner points (quad); one
// patch per face and one link per edge, rows taken from the quad patches'
// grids.  The mesh is not changed.  NULL for NULL, a mesh without faces or
// with a face outside its vertices, or when memory runs out.
patchMeshDef *patchMeshFromMesh(const obj3dDef *mesh);
// One square patch of the given size centred on centre, at height centre.z +
// size / 2 (normal is not used), with four border links.
patchMeshDef *patchMeshNewPlane(float size, const float centre[3], const float normal[3]);
// A cube of six patches (56 points, 12 links) about centre.
patchMeshDef *patchMeshNewCube(float size, const float centre[3]);

// The control cage: the control points as vertices, 9 quads per quad patch
// and 9 triangles per triangular patch, with planes, bounding sphere and
// edges.  NULL for a mesh without patches, a control outside the points or
// when memory runs out.
obj3dDef *patchMeshToCage(const patchMeshDef *mesh);
// The surface, n x n quads and (n + 1)^2 points per patch: patch p's point
// (j, k) at (n + 1)^2 p + (n + 1) j + k.  NULL for n below 1, a mesh without
// patches, a control outside the points, a result too large for a mesh or
// when memory runs out.
obj3dDef *patchMeshTessellate(const patchMeshDef *mesh, int n);

// Sets control point index to position (the whole record) and moves, on
// every link joining two patches, the point across the edge from it as the
// link's continuity asks.  Nothing for an index outside the points.
void patchMeshMovePoint(patchMeshDef *mesh, int index, const point3dDef *position);
// Sets the continuity (0, 1 or 2) of the first link that joins two patches
// and has index on its edge, lining up (1) or mirroring (2) the points
// beside the edge when the continuity rises.  Nothing for an index outside
// the points, another continuity, no such link or one whose rows are unknown.
void patchMeshSetContinuity(patchMeshDef *mesh, int index, int continuity);
