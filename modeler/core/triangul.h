// Whole-mesh conversions to triangles and to quads, and the edge-level edits:
// adding an edge across a face, removing an edge by joining its two faces,
// joining two coplanar faces, and cutting an edge into equal parts.
#pragma once

#include "obj3d.h"

// Replaces every face by the fan of triangles (0, l, l + 1) of its corners,
// in place; faces of fewer than 3 corners go.  Planes are renormalised, the
// edges rebuilt when the mesh had them.
void obj3dTriangulate(obj3dDef *mesh);
// A copy of mesh made triangles: what obj3dCopy then obj3dTriangulate give,
// made in one pass (the edges built once, when the mesh has them).  NULL for
// no mesh or no memory.
obj3dDef *obj3dCopyTriangles(const obj3dDef *mesh);
// A new mesh of the same vertices, normals and textures whose faces are fans
// of quads (0, c, c + 1, c + 2), closed by a triangle when needed; edges
// built when the source has them.  NULL for no mesh or no memory.
obj3dDef *obj3dCopyQuads(const obj3dDef *mesh);

// Splits the first face that holds vertices a and b (not as neighbours)
// into two along a-b.  Nothing when an edge already joins them.
void obj3dAddEdge(obj3dDef *mesh, int a, int b);
// Joins the two faces of the edge a-b when they draw alike (same routine,
// and for draw3dFaceTexture the same texture).  A border edge stays.
void obj3dRemoveEdge(obj3dDef *mesh, int a, int b);
// Merges two faces of mesh that share a run of vertices into the one of the
// lower index, without further tests; the other face is removed and the
// edges follow.  Nothing when they share only a corner or run the same way
// along the shared side.
void obj3dJoinFacesAtEdge(obj3dDef *mesh, face3dDef *a, face3dDef *b);
// 1 when two faces draw alike and may merge (same routine; flat: same colour
// and shading; Phong: the same; texture: same texture and the same texture
// positions at the vertices both hold).
int face3dCanJoin(const face3dDef *a, const face3dDef *b);
// Merges faces i and j when they may join, are coplanar, share a side and
// their union is convex; 1 when merged.  A refusal may leave the two faces'
// corners rotated (the same polygons).
int obj3dJoinFaces(obj3dDef *mesh, int i, int j);

// Cuts edge edgeIndex into parts equal pieces: parts - 1 vertices appended,
// inserted into both faces of the edge in each face's own direction, with
// interpolated texture positions and new normals where a face has normals;
// parts - 1 edges appended (flag bytes 0).  Nothing for parts < 2, an index
// outside the edges, or when the first face does not hold the edge.
void obj3dCutEdge(obj3dDef *mesh, int edgeIndex, int parts);
// Inserts the cut points of edge into face between its ends: vertices
// nbVertices + k - 1 (k = 1 .. parts - 1, from the edge's first end), normal
// indices normalBase + k - 1 when the face has normals, texture positions
// interpolated in integers and clamped into level 0 of the face's texture
// (only negatives are clamped when the mesh has no pyramid there).  1 when
// inserted, 0 when the face does not hold the edge's ends as neighbours.
int face3dInsertEdgePoints(obj3dDef *mesh, const segmentDef *edge, face3dDef *face, int parts, int normalBase);
