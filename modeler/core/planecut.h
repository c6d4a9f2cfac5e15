// Cutting a mesh with a plane: a new mesh of the part on the positive side
// of the plane, the faces that cross it cut back to that side and the
// openings along the plane closed by cap faces; a cut that splits only
// listed edges; and the edges reachable from seed vertices through vertices
// on or below a plane.
//
// A vertex's signed value s = position . normal is kept by the cut (a lone
// point's in its eye x, planeCutClassify).  With the tolerance 0.01 it is above the plane (class 1) when s - D > 0.01,
// below (class 0) when D - s > 0.01 and on it (class 2) otherwise.
//
// The steps share one working record: one cut runs at a time, and a cut
// must not start from within another.
#pragma once

#include <stdint.h>

#include "list.h"
#include "obj3d.h"
#include "plane.h"

enum {
  PLANE_CUT_BELOW = 0,
  PLANE_CUT_ABOVE = 1,
  PLANE_CUT_ON = 2,
};

// Kinds of a planeCutSegDef.
enum {
  PLANE_CUT_WHOLE = 1,    // an edge kept whole, or a border segment on the plane
  PLANE_CUT_CROSSED = 3,  // an edge cut by the plane: one end kept, the other the crossing
};

// An edge record (a source edge as it appears in the new mesh) or a border
// record (a segment on the plane bounding the kept part of a face, edge
// NULL).  first and second are new vertex indices.
struct planeCutSegDef {
  int kind;
  int first;
  int second;
  segmentDef *edge;  // the source edge; NULL for a border record
};

struct planeCutIndexDef;  // lookups by vertex pair, private to the cut

// The working record.
struct planeCutDef {
  listDef *edges;           // planeCutSegDef edge records, newest first
  listDef *borders;         // planeCutSegDef border records, newest first
  int nbVertices;           // new vertices
  vertex3dDef *vertices;    // the new vertex array
  int *map;                 // per source vertex: its new index, -1 when not kept
  uint8_t *classes;         // per source vertex: PLANE_CUT_BELOW, _ABOVE or _ON
  int nbFaces;              // new faces, caps included
  listDef *faces;           // face3dDef records (one allocation each), newest first
  float tolerance;          // 0.01, set by each cut
  planeCutIndexDef *index;  // pair lookups and the vertex array's capacity
};

// The arguments of obj3dCutEdgesByPlane.
struct planeCutEdgesDef {
  obj3dDef *mesh;
  listDef *edges;     // items segmentDef *, edges of mesh
  plane3dDef plane;
};

// The working record (for tests and for callers running the steps).
planeCutDef *planeCutWork();
// Frees everything the working record holds and empties it.
void planeCutReset();
// Step one of a cut: tolerance 0.01, every vertex's signed value worked out
// (kept by the cut), the working record reset, the map at -1 and the classes filled.  0 when
// memory runs out.
int planeCutStart(obj3dDef *mesh, const plane3dDef *plane);

// The class of a point whose signed value is already in its eye x.
int planeCutClassify(const point3dDef *point, const plane3dDef *plane);
// Keeps the part of the edge on the positive side: its kept ends join the
// new vertices, a crossing point is added where it crosses the plane, and
// its edge record goes to the front of the list (none when it lies on or
// below the plane).
void planeCutEdge(obj3dDef *mesh, segmentDef *edge, const plane3dDef *plane);
// Keeps the edge whole whatever the classes: both ends join the new
// vertices when not yet there, and the record {1, ends, edge} is added.
void planeCutKeepEdge(obj3dDef *mesh, segmentDef *edge);
// The kept part of one face as a new face record at the front of the face
// list, with the border segments it has on the plane.  The new face has the
// source face's plane, shading values and colours, the default material,
// draw3dFaceFlat, no normals and no texture.  1 when a face was made; 0 when
// the face keeps fewer than 3 points, has no point above the plane, or a
// side it crosses has no edge record.
int planeCutFace(obj3dDef *mesh, int index, const plane3dDef *plane);
// The newest edge record whose source edge joins source vertices a and b
// (either order); NULL when none.
planeCutSegDef *planeCutFindEdge(int a, int b);
// The border record joining new vertices a and b (either order); NULL when
// none.
planeCutSegDef *planeCutFindBorder(int a, int b);
// Chains the border records into closed outlines, each a cap face at the
// front of the face list (plane, shading values and colours of the source's
// face 0); a chain that does not close is dropped and the others still make
// their caps.  Returns the number of caps.
int planeCutCaps(obj3dDef *mesh, listDef *borders);
// Frees one item of the working lists (the record only).
void planeCutItemFree(void *item);

// The part of mesh on the positive side of plane as a new mesh (no normals,
// no textures, flat faces with the default material), closed by caps that
// face away from the kept side and are split into convex faces; caps come
// first, then the cut faces in reverse face order.  The source is
// unchanged.  NULL for no mesh or plane, or when
// memory runs out.  Free with obj3dFree.
obj3dDef *obj3dCutByPlane(obj3dDef *mesh, const plane3dDef *plane);
// As obj3dCutByPlane, but only the listed edges are cut; every other edge
// is kept whole with both its ends.
obj3dDef *obj3dCutEdgesByPlane(const planeCutEdgesDef *request);
// The edges (items segmentDef *, of mesh) reachable from the seed vertices
// (items (intptr_t)vertex) through vertices on or below the plane, the last
// found first; each edge's far end gets its signed value and class.  NULL
// when an argument is NULL or nothing is found.  Free with listFree.
listDef *obj3dEdgesBehindPlane(obj3dDef *mesh, const plane3dDef *plane, listDef *seeds);
