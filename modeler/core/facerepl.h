// Record maintenance that every topology operation ends with: replacing one
// face by several while the edge list stays current, removing a face, the
// faces of a vertex, reversing a face, rotating per-corner arrays, and the
// clean-up pass that repairs indices and drops what no face uses.
//
// Rules every topology operation keeps: a face's vertex indices, normal
// indices (when present) and texture positions (while textured) run in
// parallel, corner k of each belonging to corner k of the face; new vertices
// and normals are appended at the end of their arrays; a face copied from
// another starts as a copy of its whole record with its own corner arrays; a
// face whose texture index is set but which has no texture positions is
// treated as untextured (a copy clears the index on source and copies).
#pragma once

#include "list.h"
#include "obj3d.h"

// Face indices (items (intptr_t)index), one node per occurrence of vertex in
// a face, highest face first; NULL when no face uses it.  The nodes are
// accounted to file and line.  Free with listFree.
listDef *obj3dFacesOfVertex(const obj3dDef *mesh, int vertex, const char *file = __builtin_FILE(),
                            int line = __builtin_LINE());

// Reverses the corner order with the normal indices and texture positions
// that exist, and turns the plane over (norm and D negated).  Returns face.
face3dDef *face3dReverse(face3dDef *face);

// Entry k takes entry k + 1 and the last takes the old first (Left), or entry
// k takes entry k - 1 and the first takes the old last (Right).
void intArrayRotateLeft(int *values, int n);
void intArrayRotateRight(int *values, int n);
void texPosRotateLeft(int (*pairs)[2], int n);
void texPosRotateRight(int (*pairs)[2], int n);

// Replaces face index by the count records of newFaces, after appending
// nbVertices records to the vertex array and nbNormals to the normal array.
// The records are taken over by value with their corner arrays; the caller
// frees only its array of records.  Each new face gets its plane computed.
// Edges stay current: the replaced face's sides pass to the new face that
// holds them, a side no new face holds stays a border edge of its other
// face (or goes with the face), and new sides are added; a mesh without
// edges ends with the new faces' edges only.  An index outside the faces
// changes nothing (and the records are not taken).
void obj3dReplaceFace(obj3dDef *mesh, int index, face3dDef *newFaces, int count, const vertex3dDef *newVertices,
                      int nbVertices, const vertex3dDef *newNormals, int nbNormals);
// A run of obj3dReplaceFace calls in one pass, for operations that replace
// many faces: the faces present at faceEditBegin keep their indices as ids
// during the run (new faces get the following ids), and the face and edge
// arrays are rebuilt once by faceEditEnd.  The result is that of the same
// replacements made one by one; new vertices and normals are appended at
// once.  faceEditBegin gives NULL when memory runs out.
struct faceEditDef;
faceEditDef *faceEditBegin(obj3dDef *obj);
// obj3dReplaceFace on the face of id (not replaced yet); the first new id,
// or -1 (the records not taken).
int faceEditReplace(faceEditDef *ed, int face, face3dDef *newFaces, int count, const vertex3dDef *newVertices,
                    int nbVertices, const vertex3dDef *newNormals, int nbNormals);
// The face of a live id (valid until the next replacement).
face3dDef *faceEditFace(faceEditDef *ed, int face);
// Installs the new face and edge arrays and frees the run.
void faceEditEnd(faceEditDef *ed);

// Deletes one face; its sides shared with another face become border edges
// of that face, its own border edges go.  Vertices stay.  An index outside
// the faces changes nothing.
void obj3dRemoveFace(obj3dDef *mesh, int index);

// Repairs and trims a mesh, in order: faces of fewer than 3 corners (and,
// in a mesh without vertices, every face) are dropped; faces without
// material get the default; vertex and normal indices out of range become 0;
// texture, gloss, bump and alpha indices beyond the texture table become -1
// and unused textures leave the table (the pyramids are not freed); vertices
// and normals that no face uses are removed and indices renumbered (a face
// with normal indices in a mesh without normals gets one zero normal first).
// The kept vertices' eye x becomes 1 (the mark; when the mesh has eye
// positions).  Edges stay current
// when faces are dropped and are rebuilt when a vertex index was repaired.
// Returns mesh.
obj3dDef *obj3dCleanUp(obj3dDef *mesh);
// The texture step of obj3dCleanUp alone: a texture index without positions
// or beyond the table becomes -1 (with every map index), the textures no face uses
// leave the table (not freed) and the used ones move down in their order,
// every face's four indices renumbered.
void obj3dCompactTextures(obj3dDef *mesh);

// ---- Following vertex numbers ---------------------------------------------------
// A caller that keeps vertex indices of its own (bones, morph targets,
// selections) starts a trace on a mesh before a topology operation and
// ends it after: meanwhile every removal of vertices from that mesh
// (deleting, merging, collapsing, the clean-up) is composed into the trace,
// so to[v] says where old vertex v went.  Vertices appended meanwhile are
// not in it.  Traces nest (an operation inside another's trace); each ends
// before the one begun before it.
struct obj3dVertexTraceDef {
  const obj3dDef *mesh;         // the mesh followed; NULL once ended
  int nbOld;                    // its vertex count when the trace began
  int *to;                      // owned: old index -> index now, -1 once removed
  obj3dVertexTraceDef *outer;   // the trace running when this one began
};
// Identity over the mesh's vertices.  0 when memory runs out: the trace then
// follows nothing and to is NULL.
int obj3dVertexTraceBegin(obj3dVertexTraceDef *trace, const obj3dDef *mesh);
// Stops following; to stays until obj3dVertexTraceFree.
void obj3dVertexTraceEnd(obj3dVertexTraceDef *trace);
void obj3dVertexTraceFree(obj3dVertexTraceDef *trace);
// Tests: forgets every running trace.
void obj3dVertexTraceReset();
