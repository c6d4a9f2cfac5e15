// Objects of model scripts: zvmObject names a scene object (modObjDef),
// either one of the scene's or one made by zvmObjectToMesh that belongs to
// no list.  The latter is the script's: zvmObjectFree frees it, and what the
// script leaves is freed with its context.  Scripts build objects from
// vertex and face arrays, replace their meshes, walk their vertices,
// normals, faces, edges, textures, bones and sequences through iterators
// that follow the arrays as they are reallocated and end with the object,
// and apply a few mesh operations.  Every vertex index a face brings into a
// mesh is checked against the mesh's vertices (a run-time error naming it).
#pragma once

struct face3dDef;
struct segmentDef;
struct obj3dDef;
struct scriptContextDef;

// Declares zvmObjectType, zvmObject with its families, builtins and
// documentation section.
void zvmObjectsDeclare(scriptContextDef *ctx);

// The mesh whose face array holds face: a scene object's or a detached
// one's; NULL for a free face.
obj3dDef *zvmMeshOfFace(const face3dDef *face);
// The mesh whose edge array holds edge, the same way.
obj3dDef *zvmMeshOfEdge(const segmentDef *edge);
// 1 when v is one of the mesh's vertices; else 0 after the run-time error
// "Vertex index %d outside the object's %d vertices".
int zvmCheckVertex(scriptContextDef *ctx, const obj3dDef *mesh, int v);
int zvmCheckVertexCount(scriptContextDef *ctx, int vertices, int v);

// Tests: the detached objects still alive (made by zvmObjectToMesh, not yet
// freed).
int zvmDetachedCount();
