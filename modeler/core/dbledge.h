// Opening a mesh along edges (doubling, tripling, holes), growing a strip of
// quads from edges, and the record through which an editing tool drags the
// vertices these operations make.  The face inset and the bevels hand back
// the same record.
//
//   doubleEdgesDef *d = obj3dDoubleEdges(mesh, edges, DOUBLE_EDGES_BAND);
//   doubleEdgesSetDistance(d, 1.0f);   // while the user drags
//   doubleEdgesFree(d);                // when the tool ends
//
// Changing the mesh's vertex array between the operation and the last
// doubleEdgesSetDistance invalidates the record.
#pragma once

#include "list.h"
#include "obj3d.h"

// One moving vertex: at distance d it lies at base + d x direction.
struct doubleEdgesEntryDef {
  int index;             // the vertex in the mesh
  vertex3dDef direction;  // x, y, z used
  vertex3dDef base;       // copy of the vertex record it moves from
};

struct doubleEdgesDef {
  obj3dDef *mesh;                // the mesh the entries belong to; not owned
  int count;                     // entries
  doubleEdgesEntryDef *entries;  // owned; count entries
  float distance;                // the last distance applied; 0 when made
};

// Modes of obj3dDoubleEdges.
enum {
  DOUBLE_EDGES_BAND = 0,   // one band face per edge between the two copies
  DOUBLE_EDGES_TRIPLE = 1, // two band faces per edge, meeting along its old line
  DOUBLE_EDGES_HOLE = 2,   // no band faces: the mesh opens along the edges
};

// A record of count zeroed entries for mesh, distance 0; NULL for a negative
// count or when memory runs out.  Free with doubleEdgesFree.
doubleEdgesDef *doubleEdgesNew(obj3dDef *mesh, int count);
// Stores distance and puts every entry's vertex at base + distance x
// direction (x, y, z only).  Planes and bounding spheres are the caller's.
// Returns rec; NULL gives NULL.  Entries naming no vertex of the mesh are
// passed over.
doubleEdgesDef *doubleEdgesSetDistance(doubleEdgesDef *rec, float distance);
// Frees the entries and the record, not the mesh.  NULL is ignored.
void doubleEdgesFree(doubleEdgesDef *rec);

// Opens the mesh along the listed edges (items (intptr_t)edge index).  An
// edge takes part when two different faces hold it and another such listed
// edge shares an end with it; a vertex where two or more of them meet gets
// one copy per edge there, and the faces around it are shared out among the
// copies by the sectors the edges cut.  The copies start on their vertex; an
// entry moves each towards the centre of its sector (unit direction), so the
// tools apply distance 1.  Band faces close the opening (modes BAND and
// TRIPLE); the edges are rebuilt.  NULL for no mesh or list, or when no
// listed edge takes part (the mesh is then unchanged).
doubleEdgesDef *obj3dDoubleEdges(obj3dDef *mesh, listDef *edges, int mode);
// A strip of quads grown from the listed edges (items (intptr_t)edge index),
// segments rows high (below 1 counts as 1), along the mean plane normal of
// the faces at each end; both (non-zero) adds the back-facing quads.  The
// strip stands on copies of the edge vertices and is not joined to the
// mesh.  The entries hold every new vertex with its offset from its source
// vertex, so distance 1 keeps the strip as built.  The third argument has no
// effect.  NULL, the mesh unchanged, for no mesh or list, for a strip of
// more than REQ_MAX_FACES faces (reqlimit.h), or when memory runs out.
doubleEdgesDef *obj3dExtrudeEdges(obj3dDef *mesh, listDef *edges, float ignored, int segments, int both);
