// The scene object: one polygon mesh of the scene with everything that
// belongs to it (definition and construction history, skeleton and
// sequences, morph targets, texture projectors, animation tracks, renderer
// texts), its creation from a finished mesh, deep copy and release, the
// derived display mesh of symmetric and subdivision objects, the merge of a
// loaded mesh's materials into the scene list, and the guide shapes some view
// tools draw.
#pragma once

#include "csg3d.h"
#include "facerepl.h"
#include "list.h"
#include "obj3d.h"
#include "plane.h"
#include "sequence.h"

struct modDocDef;
struct boneDef;
struct morphTargetDef;
struct txtProjDef;
struct animNodeDef;

struct modObjDef {
  csg3dDef def;                   // first member: an object is its definition's head;
                                  // def.name is the object's name, def.type its type
  boneDef *skeleton;              // owned root of the bone tree, or NULL
  sequenceListDef sequences;      // owned animation sequences
  obj3dDef mesh;                  // the current mesh, arrays owned; texture slots
                                  // point at pyramids owned by scene textures
  point3dDef center;              // bounding-box centre (x, y, z)
  point3dDef max;                 // bounding-box maximum corner
  point3dDef pivot;               // rotation and scaling centre of a lone selection
  int visible;                    // 1 shown
  int morphCount;
  morphTargetDef **morphs;        // owned array of owned targets, or NULL
  int projectorCount;
  txtProjDef **projectors;        // owned array of owned projectors, or NULL
  animNodeDef *animNode;          // owned animation tracks, or NULL
  obj3dDef *displayMesh;          // owned derived mesh drawn instead of mesh; never copied
  char *povText;                  // owned user text for POV-Ray exports, or NULL
  char *ribText;                  // owned user text for RIB exports, or NULL
};

// A new object of the given type and name made from a finished mesh, pushed
// at the front of doc's objects and made the only selection (kind objects).
// Takes over mesh: its contents move in and the record is released, so the
// caller's pointer is dead afterwards.  Texture slots holding pyramids the
// document does not know yet are registered as new scene textures named
// "<name><slot>".  NULL (mesh released) when memory runs out.
modObjDef *modObjNew(modDocDef *doc, int type, const char *name, obj3dDef *mesh);
// Puts mesh in place of the object's own mesh, which is freed: the object
// keeps its record, list place, name, history and selection.  Takes over mesh
// as modObjNew does (edges built when it has none, unknown pyramids
// registered, drawing routines for doc's renderer); centre and max follow.
// Nothing for a NULL argument (the mesh then stays the caller's).  A tool's
// pending work ends first (modDocEndPendingTool): it may hold the old mesh.
void modObjReplaceMesh(modDocDef *doc, modObjDef *obj, obj3dDef *mesh);
// Gives every pyramid of the mesh's slots that no texture of doc holds a new
// scene texture named name + slot number (the pyramid is replaced by the
// entry's own and freed).
void modObjRegisterTextures(modDocDef *doc, obj3dDef *mesh, const char *name);
// Deep copy, not added anywhere: own history, mesh (textures shared), bones,
// sequences re-pointed at the copied bones, morphs, projectors, animation and
// texts; visible 1, pivot (0, 0, 0), no display mesh.  NULL for NULL.
modObjDef *modObjDup(const modObjDef *obj);
// A duplicate for the scene (the duplicate tools and window): modObjDup
// with a name of its own from doc's counter (modDocNewObjectName, prefix the
// source's name less its trailing digits), so exports keep the copies apart,
// and the source's pivot, which then moves with the copy.  Not added to doc.
modObjDef *modObjDupNamed(modDocDef *doc, const modObjDef *obj);
// A copy that stands for the object itself, to be put back in its place
// later (the undo ring, the clipboard, a tool's backup): modObjDup keeping
// the source's pivot and visible flag, so that putting it back gives
// exactly what was there.  Not added to doc.  NULL for NULL.
modObjDef *modObjSnapshot(const modObjDef *obj);
// 1 when modObjRestoreGeometry can put obj back as from (a snapshot of
// obj) shows it: the same vertex, normal and face counts, saved positions
// of obj's count or none, a bone tree of the same shape, and from's type,
// or the one level above it that an edit making obj a mesh pushed.
int modObjRestorable(const modObjDef *obj, const modObjDef *from);
// Puts back in place, from such a snapshot, what moving vertices or
// transforming the object changes: vertex positions, normals, face planes,
// saved positions, bounding spheres, centre, box, pivot, placement matrix,
// the bones' axes, starts and lengths, and the type (the level an edit
// pushed taken off).
// The record, its mesh arrays and whatever points into them stay where they
// are (a drag's cancel keeps the selection).  0, nothing done, when
// modObjRestorable refuses.
int modObjRestoreGeometry(modObjDef *obj, const modObjDef *from);
// Frees the object and everything it owns; 0 for NULL, else 1.
int modObjFree(modObjDef *obj);
// The list deleter form of modObjFree.
void modObjFreeItem(void *obj);
// The display mesh of a symmetric (64), symmetric subdivision (65) or
// subdivision (19) object at sdsLevel subdivision levels, every face carrying
// the index of the face of obj's mesh it came from in its spare field; NULL
// for other types or when memory runs out.  A symmetric object whose plane
// vertices (i13..i15) are not in its mesh, or span no plane, gives a plain
// copy of the mesh instead of a mirrored one.  The caller owns the result.
obj3dDef *modObjGetMesh(modObjDef *obj, int sdsLevel);
// ---- Following an edit of the mesh ----
// What points into an object's mesh by index follows every command that
// removes, merges or renumbers its vertices or faces, through these two
// calls around the edit of obj->mesh:
//   modObjEditDef e;
//   modObjEditBegin(&e, doc, obj);  ... the topology operations ...
//   modObjEditEnd(&e);
// Bone weights and morph target entries of a removed vertex go, the others
// name the vertex's new number; a projector that covers a list of faces
// covers the faces made from them; the document's vertex selection records
// of the object name their vertex's new number (-1 for a removed one).
// Meanwhile each face's spare holds where it came from; the end puts the
// values back.  Edits nest.  Without memory for the maps the edit goes on
// and modObjEditEnd drops only what lies outside the mesh.
struct modObjEditDef {
  modDocDef *doc;
  modObjDef *obj;
  obj3dVertexTraceDef vertices;   // the mesh's vertices through the edit
  int nbFaces;                    // faces at the start
  int *spares;                    // owned: their spare values at the start, or NULL
};
void modObjEditBegin(modObjEditDef *edit, modDocDef *doc, modObjDef *obj);
void modObjEditEnd(modObjEditDef *edit);
// After the mesh was replaced by one whose numbering says nothing of the
// old one's: bone weights, morph entries and projector faces that lie
// outside the mesh are dropped, so the object saves a file that reads back.
void modObjDropOutsideMesh(modObjDef *obj);

// Removes a bone of the object's skeleton (not its root): first the joints
// that name it in every keyframe of the object's sequences, so none is left
// pointing at the freed bone.
void modObjRemoveBone(modObjDef *obj, boneDef *bone);
// Bounding box of the object's mesh into center and max.
void modObjUpdateBounds(modObjDef *obj);
// The plane of a symmetric object through its vertices i13, i14, i15, normal
// (B - A) x (B - C) normalised.  0 when an index is outside the mesh or the
// three points span no plane.
int modObjSymmetryPlane(const modObjDef *obj, plane3dDef *plane);
// Where a symmetric object's three plane vertices are, taken before an
// operation that renumbers the mesh's vertices (merging near vertices, the
// clean-up of a reinit) and handed to modObjPlaneFollow after it, so that the
// mirror stays where it was instead of moving to whatever vertices now hold
// the old indices.
struct modObjPlaneMarkDef {
  int kept;          // 1: a symmetric object (64, 65) whose three indices were in its mesh
  vec3dDef at[3];    // the positions of the vertices i13, i14, i15
};
void modObjPlaneMark(const modObjDef *obj, modObjPlaneMarkDef *mark);
// Points i13..i15 at the vertex nearest each kept position (the same vertex
// when it survived; the one it was merged into when it did not).  Nothing
// when the mark kept nothing or the mesh has no vertex left.
void modObjPlaneFollow(modObjDef *obj, const modObjPlaneMarkDef *mark);
// Merges the materials (list items, NULL items skipped) that a freshly read
// mesh uses into doc's material list: a material equal by name and colour
// block to one in the list is replaced on the mesh's faces by that one and
// freed (its item set NULL); any other gets the next free id and joins the
// list at the front.  The caller frees the nodes of materials.
void modObjMergeMaterials(modDocDef *doc, obj3dDef *mesh, listDef *materials);

// A guide shape of the duplicate and projector tools.
struct toolGizmoDef {
  obj3dDef *mesh;                 // owned
  mat3dDef matrix;                // placement when drawn and picked
  mat3dDef matrix2;               // projector tools: the projector's placement
  point3dDef point1, point2;      // projector tools: centre and size x 0.1
  int guideCount;
  point3dDef *guides;             // owned handles the tool drags
};

// A copy of mesh, identity matrix, copies of the count points.  NULL when
// memory runs out.
toolGizmoDef *toolGizmoNew(const obj3dDef *mesh, int count, const point3dDef *points);
// Frees guides, mesh and record; 0 for NULL, else 1.
int toolGizmoFree(toolGizmoDef *gizmo);
