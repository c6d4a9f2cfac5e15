// An object's definition and construction history.  csg3dDef is the head of
// every scene object (modObjDef embeds it first): the object type, the
// source geometry and parameters a primitive is rebuilt from, its name and
// placement matrix.  Each recorded modelling step turns the current
// definition into the only child of a new node naming the operation; a Merge
// node has one child per merged object and a merge table that lets the group
// be split again.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "list.h"
#include "obj3d.h"
#include "scenehooks.h"
#include "treedraw.h"

struct blobDef;
struct curve3dDef;
struct equaSurfaceDef;
struct heightFieldDef;
struct modObjDef;
struct shape2dDef;

// Object types (csg3dDef.type).
enum {
  CSG3D_BOX = 1,
  CSG3D_CYLINDER = 2,
  CSG3D_SPHERE = 3,
  CSG3D_LATHE_AXIS = 4,
  CSG3D_EXTRUDE = 5,
  CSG3D_PYRAMID = 6,
  CSG3D_PLANE_POLYGON = 7,
  CSG3D_BLOB = 8,
  CSG3D_GRID = 9,
  CSG3D_HEIGHT_FIELD = 10,
  CSG3D_SINGLE_PATCH = 11,
  CSG3D_LSYSTEM = 12,
  CSG3D_LATHE = 13,
  CSG3D_TEXTURED_POLYGON = 14,
  CSG3D_MATH_SURFACE = 15,
  CSG3D_SKIN = 16,
  CSG3D_CONE = 17,
  CSG3D_TORUS = 18,
  CSG3D_SDS = 19,
  CSG3D_CONVERTED_SDS = 20,
  CSG3D_THICK_CUBE = 21,
  CSG3D_THICK_CYLINDER = 22,
  CSG3D_THICK_SPHERE = 23,
  CSG3D_THICK_CONE = 24,
  CSG3D_THICK_TORUS = 25,
  CSG3D_UNION = 32,
  CSG3D_INTERSECTION = 33,
  CSG3D_DIFFERENCE = 34,
  CSG3D_MERGE = 35,
  CSG3D_SYMMETRICAL = 64,
  CSG3D_SYMMETRICAL_SDS = 65,
  CSG3D_SYMMETRICAL_CONVERTED_SDS = 66,
  CSG3D_MESH = 128,
  CSG3D_SCRIPTED = 129,
  CSG3D_DUMMY = 255,
};

// History operations (csg3dDef.opId).
enum {
  CSG3D_OP_EDIT = 1,
  CSG3D_OP_MERGE = 2,
  CSG3D_OP_MIRROR = 3,
  CSG3D_OP_SYMMETRICAL = 4,
  CSG3D_OP_SDS = 5,
  CSG3D_OP_DEFORM = 6,
  CSG3D_OP_SIMPLIFY = 7,
  CSG3D_OP_TRIANGULATE = 8,
  CSG3D_OP_DECIMATION = 9,
  CSG3D_OP_PLANE_CUT = 10,
  CSG3D_OP_ADD_TO_HISTORY = 11,
};

// Parameter slots of symmetric objects: the three mesh vertices that span
// the plane and the tolerance within which vertices on it are shared.
enum { CSG3D_SYM_A = 13, CSG3D_SYM_B = 14, CSG3D_SYM_C = 15, CSG3D_SYM_TOL = 15 };

struct csg3dTypeDef {
  int id;
  const char *name;
};
// In search order (1..20, 32..35, 64..66, 128, 21..25, 255, 129), ended by
// {0, NULL}.
extern const csg3dTypeDef csg3dTypes[];
// In id order 1..11, ended by {0, NULL}.
extern const csg3dTypeDef csg3dOps[];
// The type's name, or NULL for an id not in the table.
const char *csg3dTypeName(int type);
const char *csg3dOpName(int opId);

// Merge table: one row per merged object in merge order.
enum { CSGMERGE_VERTICES, CSGMERGE_NORMALS, CSGMERGE_FACES, CSGMERGE_TEXTURES, CSGMERGE_EDGES, CSGMERGE_COLS };
struct csgMergeDef {
  int count;                      // rows
  int (*rows)[CSGMERGE_COLS];     // owned; count rows
};

struct csg3dDef {
  int type;                       // object type (CSG3D_...)
  shape2dDef *shape;              // owned source outline, or NULL
  curve3dDef *curve;              // owned path of extrude and skin, or NULL
  blobDef *blob;                  // owned source blob, or NULL
  obj3dDef *mesh;                 // owned mesh kept at this history step, or NULL
  heightFieldDef *heightField;    // owned, or NULL
  int ctrlPointCount;
  point3dDef *ctrlPoints;         // owned; x, y, z stored in files
  equaSurfaceDef *surface;        // owned source of "Math. surface", or NULL
  csgMergeDef *merge;             // owned merge table of a Merge node, or NULL
  scriptParamsDef *scriptParams;  // owned, script-made objects only
  int intParams[16];              // i0 .. i15, by type
  float floatParams[32];          // f0 .. f31, by type
  char *name;                     // owned
  mat3dDef matrix;                // placement; identity at creation
  int opId;                       // operation that made this node from its child; 0 none
  int childCount;
  csg3dDef **children;            // owned array of owned nodes
  char **textureNames;            // NULL-terminated, owned; only while a scene
                                  // file is read or written, NULL otherwise
};

// Clears shape .. merge, scriptParams, opId, the children and textureNames
// (without freeing: the caller owns what was there), sets type, a copy of
// name and the identity matrix.  The parameter block keeps its values.
void csg3dInit(csg3dDef *def, int type, const char *name);
// Deep copy of the node and its subtree, without control points and texture
// names.  NULL gives NULL.  Free with csg3dFree then memFree.
csg3dDef *csg3dDup(const csg3dDef *def);
// Frees what the node owns, children recursively, not the node record; each
// freed pointer is cleared.  NULL is ignored.
void csg3dFree(csg3dDef *def);
// Drops the history below the node; Union, Intersection, Difference and
// Merge become Mesh.
void csg3dFlatten(csg3dDef *def);
// Records a history step: the node's contents move into a new only child and
// the node becomes a fresh node of the given type naming opId.  Nothing when
// the node already has that type, or when type is Mesh and the node is a
// subdivision or symmetric object.  Returns def.
csg3dDef *csg3dPush(int type, int opId, csg3dDef *def);
// The same on an object's head, always, the new child keeping a copy of the
// object's current mesh.  NULL is ignored.
void csg3dPushMesh(int type, int opId, modObjDef *obj);
// Undoes one push: with exactly one child, the node takes the child's
// contents (its kept mesh freed) and the given type.  Otherwise nothing.
void csg3dPop(int type, csg3dDef *def);
// The tree of the construction-tree window; the caller frees it with treeFree.
treeDrawDef *csg3dTreeView(const csg3dDef *def);

// A new Merge object (type 35, opId Merge) of the list's objects in list
// order: their definitions as children, their meshes concatenated, the merge
// table recording each one's counts.  Not added to any list; textures stay
// shared.  NULL for an empty list.
modObjDef *csg3dMerge(listDef *objects, const char *name);
// Splits a Merge object back into its objects, pushed at the front of
// *outList (which is emptied first; the caller owns the objects).  Nothing
// for other objects.  Every row is checked against the merged mesh first:
// when the rows do not partition it (counts summing past the mesh, a face
// naming a vertex, normal or texture slot outside its own part, an edge
// outside its part), nothing is made and 0 is returned; 1 otherwise.
int csg3dUnmerge(modObjDef *obj, listDef **outList);

// "csgmerge" payload: int32 N, then N "csgmrgob" chunks of five int32
// (vertex, normal, face, texture slot and edge counts).  Size 4 + 32 N.
int csgMergeChunkSize(const csgMergeDef *merge);
// Whole chunk; 1 when every byte was written.
int csgMergeWrite(FILE *f, const csgMergeDef *merge);
// Fills a zeroed record from a payload whose header was read.  N is checked
// against the payload (each row needs 32 bytes); rows past N are skipped, so
// is any other tag; count is the number of rows read.  0 on a malformed
// payload (the record then freed back to zero), 1 otherwise.
int csgMergeRead(FILE *f, chunkHeaderDef *h, csgMergeDef *merge);
// "csgmrgob": five int32, anything after them skipped chunk by chunk.
int csgMergeRowRead(FILE *f, chunkHeaderDef *h, int row[CSGMERGE_COLS]);
void csgMergeFree(csgMergeDef *merge);
