// Mesh decimation by edge collapse: the vertex whose removal costs least is
// moved onto a neighbour along one of its edges (which keeps its position),
// the two triangles of that edge go, and the neighbourhood is re-linked.  The
// cost (Melax) is the edge's length times how much the surface bends around
// the vertex, so flat regions lose vertices first.  A vertex with an edge on
// a border, or between faces that may not merge (face3dCanJoin: routine,
// colour, shading, texture mapping), is never removed.  The work is done on
// a triangulated copy, or on the input itself, only read, when it is made of
// triangles with an edge list whose joins need no texture test; the input is
// never changed.
//
// The working structure keeps every index stable while it runs: removed
// vertices, faces and edges are only marked, and one compaction at the end
// closes the gaps, keeping the survivors in their order.  The next vertex
// comes from a binary heap on the cost.
#pragma once

#include <stdint.h>

#include "obj3d.h"

// A run of ints in decimaDef's pool: pool[at .. at + count), room for size.
// The newest entry is the last, so walking from the end visits the run as
// a list built by adding at its front.
struct decimaRunDef {
  int at;
  int count;
  int size;
};

struct decimaVertDef {
  decimaRunDef faces;  // faces using the vertex, one entry per corner
  decimaRunDef edges;  // edges ending at the vertex
  float cost;          // -1: cannot be removed
  int bestEdge;        // edge along which the vertex would be collapsed
};

// A face's plane, its normal as the costs read it four lanes at a time.
struct decimaPlaneDef {
  vec3dDef norm;
  float D;
};

// Everything a collapse reads of a face but its join class (decimaDef's
// faceClass): 56 bytes, for the structure's largest array is this one.
struct decimaFaceDef {
  decimaPlaneDef plane;  // its plane
  int corners[3];        // its corners while there are at most three (the
                         // face record holds more)
  int neighbours[3];     // faces across its edges; itself across a border edge
  int edges[3];          // its edges
  uint8_t nbCorners;     // its corner count while at most three; more: 4
                         // (the face record counts them)
  uint8_t nbNeighbours;
  uint8_t nbEdges;
  uint8_t stale;         // 1 while the face record's corners and plane lag
                         // behind corners and the structure's plane
};
static_assert(sizeof(decimaFaceDef) == 56, "a face's record stays small");

// A face's join class: faces of one class may always merge.  The classes
// of the first few looks met are their numbers, from 0; DECIMA_CLASS_OWN a
// face of a further look (a class no other face shares: face3dCanJoin is
// asked); DECIMA_CLASS_ASK a face with texture mapping (face3dCanJoin is
// asked each time: its answer reads corners, which move).
enum {
  DECIMA_LOOKS = 8,
  DECIMA_CLASS_OWN = 254,
  DECIMA_CLASS_ASK = 255,
};

// An edge as the collapses see it: while they run, the mesh's edge records
// lag behind (decimaCompact and decimaFree bring them up to date).  Its
// length is worked out from its ends where a cost needs it, and whether it
// may collapse is kept beside it (decimaDef's edgeState), so that four
// records share a cache line.
struct decimaEdgeDef {
  int face0, face1;      // indices of the record's face0 and face1
  int vertex0, vertex1;  // the record's ends
};
static_assert(sizeof(decimaEdgeDef) == 16, "four edges per cache line");

// An edge's state byte: alive or not, and its join, collapseLength's test as
// its faces stand: 1 it may collapse, 0 not; 2 asks again each time (a face
// with texture mapping, whose answer reads corners).  A removed edge keeps
// its last join.
enum {
  DECIMA_JOIN_MASK = 3,   // the join
  DECIMA_EDGE_ALIVE = 4,  // 0 once removed
};

// The kept costs of vertices of many edges (decimate.cpp).
struct decimaHubsDef;

// A place in the heap: the vertex and the cost it was placed by.
struct decimaSlotDef {
  float cost;
  int vertex;
};

// The large arrays (verts, faces, edges, pool) are asked for as huge pages
// (coreHugeAlloc; the pool's as far as its first limit): verts and faces in
// one block, the others each in a block of its own, freed through the
// block.
struct decimaDef {
  decimaVertDef *verts;  // one per vertex of mesh
  void *vertsBlock;      // the block holding verts and faces
  decimaFaceDef *faces;  // one per face of mesh
  obj3dDef *mesh;        // the triangulated copy being reduced (not owned),
                         // or &view
  obj3dDef view;         // over a mesh that is only read (obj3dDecimate's
                         // input when it needs no triangulating): its
                         // vertices and faces (not owned), nbEdges the count
                         // of edges, no edge records; mesh then points here
  decimaSlotDef *order;  // order[0 .. nbOrder): binary min-heap on cost of the
                         // removable vertices; order[0].vertex goes next
  void *orderBlock;      // the block holding order
  int nbOrder;
  int *heapPos;          // per vertex: its place in order, -1 when absent
  uint8_t *vertAlive;    // per vertex and face: 0 once removed
  uint8_t *faceAlive;
  uint8_t *faceClass;    // per face: its join class (DECIMA_CLASS_...)
  uint8_t *edgeState;    // per edge: DECIMA_EDGE_ALIVE and its join
  decimaEdgeDef *edges;  // one per edge of mesh
  void *edgesBlock;      // the block holding edges
  int edgesLag;          // 1 while the mesh's edge records lag behind edges
  int nbStale;           // faces whose records lag behind
  int nbUnreleased;      // removed faces whose arrays are still held
  int nbLive;            // vertices not removed
  int *pool;             // storage of the vertices' runs
  void *poolBlock;       // the block holding pool
  int poolUsed, poolSize;  // entries given out (from the start) and held
  int poolLimit;         // entries given out past which the blocks in use
                         // are pushed together first (vertReserve)
  int freeRuns[31];      // per size class: the first free block, -1 for none
  int *stamp;            // per vertex: working marks of the collapse test,
                         // made when first needed
  int stampNow;
  int *work;             // working list of a collapse
  int workSize;
  int outOfMemory;       // 1 once a collapse was refused for want of memory
  decimaHubsDef *hubs;   // what the costs of vertices of many edges were
                         // worked out from, made when first needed
};

// A new mesh with at most targetVertices vertices where the cost rule allows
// (stopping early when no removable vertex is left); every face a triangle,
// every position one of the input's.  A target equal to the vertex count
// gives a plain copy (not triangulated).  progress, when given, receives
// (0, n) first, with n = vertex count - target, then (i, n) after the i-th
// collapse.  The collapses walk edge records: a mesh without them (or
// whose records no longer match its faces) is reduced over the edges the
// edge builder makes from its faces, and the result carries its edges
// either way.  NULL for a NULL mesh or when memory runs out.  The input is
// unchanged.  Free with obj3dFree.
obj3dDef *obj3dDecimate(obj3dDef *mesh, int targetVertices, void (*progress)(int step, int total));

// The structure over a triangulated mesh with current edges: per vertex its
// faces (per corner) and edges, per face its edges and neighbours, all in
// array order; order holds no vertex until decimaSortAll.  NULL when memory
// runs out.
decimaDef *decimaNew(obj3dDef *mesh);
// Frees the structure; the mesh stays, its face and edge records brought up
// to date and removed faces released (so it must still be there).
void decimaFree(decimaDef *d);
// Cost of collapsing the edge's vertex0 onto vertex1 (fromFirst 1) or
// vertex1 onto vertex0 (fromFirst 0); -1 for a border edge or faces that
// may not merge.
float decimaEdgeCost(decimaDef *d, int edge, int fromFirst);
// Stores and returns the vertex's cost and best edge: the cheapest of its
// edges in list order (the first met wins a tie), or -1 with that edge as
// soon as one edge may not be collapsed, or -1 and edge 0 without edges.
float decimaVertexCost(decimaDef *d, int vertex);

// The costs take eight lanes at a time where the processor has AVX and four
// elsewhere, with the same results.  1 makes every later cost take the
// four-lane code here too (so that code runs where the tests run); returns
// the setting it replaces.
int decimaForcePortableLanes(int on);
// decimaVertexCost of every vertex in index order, then the heap.
void decimaSortAll(decimaDef *d);
// Collapses the vertex along its best edge and returns 1; or, when it cannot
// (a neighbour face or edge of the two triangles is missing, or the collapse
// would fold the surface onto itself: u and w share a neighbour other than
// the triangles' third corners, or more faces than the two hold the edge),
// marks it not removable and returns 0 (so too when memory runs out, which
// also sets outOfMemory).  The heap's copies of the costs must be current,
// as decimaSortAll and decimaCollapse leave them (a cost stored by
// decimaVertexCost alone is not placed in the heap).
int decimaCollapse(decimaDef *d, int vertex);
// Mark one entry removed and drop it from the structure's runs: an edge from
// its ends' and faces' runs; a face from its corners' and neighbours' runs
// (its arrays released by decimaCompact or decimaFree, edges naming it then
// name their other face); a vertex from the heap.
void decimaRemoveEdge(decimaDef *d, int edge);
void decimaRemoveFace(decimaDef *d, int face);
void decimaRemoveVertex(decimaDef *d, int vertex);
// Closes the gaps of the removed entries in the mesh: survivors keep their
// order, indices and edge face pointers are renumbered.  0 when memory runs
// out (the mesh keeps its gaps, every array intact).  The structure is then
// spent: only decimaFree remains.
int decimaCompact(decimaDef *d);

// 1 when one of the face's corners is vertex, else 0.
int face3dHasVertex(const face3dDef *face, int vertex);
