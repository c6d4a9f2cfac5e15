// Whole-object operations: transforms that carry the mesh, bounding points,
// pivot, skeleton and placement matrix together; mirroring, face reversal,
// jitter, triangulation, re-alignment, deletion of the selected objects and
// the checks that keep meshes' texture slots in step with the scene's
// texture list.  Callers record the undo step, log and refresh themselves.
// Matrices are mat3dDef; "m x matrix" means m applied after matrix.
#pragma once

#include "moddoc.h"
#include "modobj.h"

// Reverses every face of every object of doc's selection list (corner,
// normal-index and texture-position order; plane normal and distance
// negated); vertex normals stay.  An object named by several entries (faces
// or vertices of one object) is reversed once.
void modObjReverseFaces(modDocDef *doc);
// Mirrors the object about the plane coordinate[axis] = c (axis 0 x, 1 y,
// 2 z): vertices and normals mirrored, every face's corner order reversed so
// the faces still wind counter-clockwise seen from outside, planes
// recomputed, center and max mirrored; pivot and placement kept.
void modObjMirror(modObjDef *obj, int axis, float c);
// Applies the definition's placement matrix to the mesh, max, center and
// skeleton (not the pivot); the matrix itself is kept.
void modObjApplyMatrix(modObjDef *obj);
// Transforms mesh, max, center, pivot and skeleton by m; the placement
// matrix becomes m x matrix.
void modObjTransform(modObjDef *obj, const mat3dDef *m);
// 1 when modObjTransform(obj, m) would leave finite every mesh vertex, the
// max, center and pivot and the placement matrix (a scale or a move whose
// result passes the float range gives 0); nothing changes.
int modObjTransformIsFinite(const modObjDef *obj, const mat3dDef *m);
// The first of the n matrices m (the parts of one transform, one a typed
// field) under which an object of doc's selection walk (every selected
// object in object selection, the first entry's otherwise) would leave the
// float range (modObjTransformIsFinite); -1 when none does.
int modObjSelectionPastFloatRange(const modDocDef *doc, const mat3dDef *m, int n);
// The shape of a set of points through a change made in floats: each point
// is added with its float image and the exact image of its linear part (the
// change in double without its move, which offsets between points do not
// see; a double cannot hold 1e30 + 8 apart from 1e30).  The shape is kept
// when every offset between float images is within SHAPE_KEPT_PART of the
// exact images' largest extent of the exact offset, and every image stays
// within half the float range, so that the measures taken of it (a centre,
// 2 centre - max, a size) stay finite.
struct shapeKeptDef {
  double lo[3], hi[3];   // the exact images' bounds
  double error;          // the largest offset error so far
  double first[3];       // the first point's exact image
  vec3dDef firstImage;   // and its float image
  int count;
  int outOfRange;        // an image past half the float range
};
const double SHAPE_KEPT_PART = 1.0 / 256;
void shapeKeptAdd(shapeKeptDef *s, const vec3dDef *image, const double exact[3]);
// 0 when the shape was lost to rounding, -1 when an image left half the
// float range, 1 when the shape is kept.
int shapeKeptVerdict(const shapeKeptDef *s);
// shapeKeptVerdict of modObjTransform(obj, m) over the vertices, the max,
// centre and pivot; nothing changes.
int modObjTransformKeepsShape(const modObjDef *obj, const mat3dDef *m);
// The first of the n matrices m (as modObjSelectionPastFloatRange) under
// which an object of the selection walk would not keep its shape, its
// verdict in *verdict; -1 when every one keeps it.
int modObjSelectionLosesShape(const modDocDef *doc, const mat3dDef *m, int n, int *verdict);
// Rotation by whole-degree angles (any value: each is reduced into 0..359)
// about z (ax), x (ay) and y (az) as mat3dFromEuler turns, about centre.
void modObjRotate(modObjDef *obj, int ax, int ay, int az, const vec3dDef *centre);
void modObjTranslate(modObjDef *obj, float dx, float dy, float dz);
// Scaling by sx, sy, sz about centre.
void modObjScale(modObjDef *obj, float sx, float sy, float sz, const vec3dDef *centre);
// The matrix modObjScale applies.
void modObjScaleMatrix(mat3dDef *out, float sx, float sy, float sz, const vec3dDef *centre);
// Moves every face's vertices along the face's plane normal by a random
// offset in -amplitude .. amplitude (the project's 15-bit generator,
// rand15, so a seeded run repeats), then splits faces that left their
// plane, recomputes planes, smooths normals at 45 degrees and the bounds.
void modObjJitter(modObjDef *obj, float amplitude);
// 1 when modObjJitter(obj, amplitude), with the generator as it stands,
// would leave every vertex finite; nothing changes but the generator, which
// advances as modObjJitter advances it.
int modObjJitterIsFinite(const modObjDef *obj, float amplitude);
// Every face of n corners becomes a fan of n - 2 triangles, in place.
void modObjTriangulate(modObjDef *obj);
// Replaces the mesh by a copy of quad fans (a triangle closing odd counts).
void modObjMeshRebuild(modObjDef *obj);
// Turns the unit direction srcDir onto dstDir by a whole-degree angle and
// moves srcPoint onto dstPoint; opposite directions turn by 180 degrees.
void modObjAlign(modObjDef *obj, const vec3dDef *srcPoint, const vec3dDef *srcDir, const vec3dDef *dstPoint,
                 const vec3dDef *dstDir);
// With objects selected (selection kind objects) removes each selected
// object from doc's objects and frees it, then empties the selection;
// nothing in any other selection kind.
void modObjDeleteSelected(modDocDef *doc);
// Name of the first object of the document (modDoc) whose mesh, or a mesh
// its history keeps, holds the pyramid in a texture slot or one of whose
// projectors maps its texture, in a buffer of its own (names past 1023
// characters cut) that the next call overwrites; NULL when none does.
const char *textureFindUser(const midmapDef *mip);
// 1 when a texture entry of the document (modDoc) holds the pyramid.
int textureIsRegistered(const midmapDef *mip);
// Cleans the mesh (obj3dCleanUp), then every face textured through a slot
// whose pyramid is not in the document's texture list loses its texture,
// gloss, bump and alpha indices and texture positions; the slot stays, empty
// (NULL): its pyramid was freed with the scene that held it.
void modObjDropMissingTextures(obj3dDef *mesh);
// Every face whose material is neither built in nor in the document's
// material list takes the built-in defaultMat.
void modObjDropMissingMaterials(obj3dDef *mesh);
// For an object that comes back into the document from a copy (undo, paste)
// made before New or Load freed the scene its mesh pointed into: the two
// rules above on its mesh, and on every mesh its history keeps (not cleaned);
// its projectors lose the maps whose texture the document does not hold.
void modObjDropMissingRefs(modObjDef *obj);
// The same rules without cleaning the mesh, for a copy the document kept
// aside (an undo step's): it comes back exactly as it was kept, unused
// vertices included.
void modObjDropMissingKept(modObjDef *obj);
// Right after a scene material or texture was freed, before anything new can
// be given its address: every object the document keeps aside (undo ring,
// clipboard) forgets the materials, texture slots and projector maps the
// document no longer holds, by the rules above but without cleaning its mesh.
// A later record at the freed address is then never taken for the freed one.
void modDocForgetFreedInKept();
