// Face extrusion: the selected faces of one mesh object are duplicated as
// caps, joined to their old outline by side quadrilaterals and pushed out
// along their normals.  Connected selected faces move together as one group
// with no sides between them.
//
// faceExtrudeBegin changes the topology at once (distance 0) and records the
// undo step; faceExtrudeSet and faceExtrudeDrag move the caps;
// faceExtrudeFinish, run when the extrude tool is left, keeps the result or,
// at a total distance of exactly 0, puts the object back as it was, with no
// step.
#pragma once

#include "list.h"
#include "vec3d.h"

struct obj3dDef;
struct modObjDef;

// One vertex of an extruded group.
struct faceExtrudeVertexDef {
  int oldIndex;
  int newIndex;               // the cap's copy; -1 until made
  vec3dDef direction;         // sum of the distinct normals of its faces; not unit
  int faceCount;
  int *faces;                 // owned; the group's faces around the vertex
};

// One connected group of extruded faces.
struct faceExtrusionDef {
  obj3dDef *mesh;             // not owned
  int vertexCount;
  faceExtrudeVertexDef *vertices;  // owned
  int interiorCount;
  int (*interior)[2];         // owned; vertex pairs of the edges inside the group
  int faceCount;
  int *faces;                 // owned; caps and sides, whose planes follow the caps
};

// The object the face extrusion and the face scale work on (NULL at start).
extern modObjDef *faceEditedObject;

// Extrudes the selected faces of the first record's object at distance 0:
// undo step "Extrude faces", caps selected in place of the faces.  A build
// that fails leaves the mesh and the selection unchanged.  An extrusion still
// in progress is kept in the mesh as it stands.
void faceExtrudeBegin();
// Places the caps at distance d and makes d the total.
void faceExtrudeSet(float d);
// Places the caps at total + delta; the total stays.
void faceExtrudeDrag(float delta);
// Ends the extrusion: at a total other than 0 keeps it, at exactly 0 gives
// the object back its content from before the begin, selects the faces
// selected then and drops the begin's undo step while it is the newest.
// Nothing without an extrusion in progress.  1.
int faceExtrudeFinish();
float getFaceExtrudeAmount();
// 1 while an extrusion is in progress.
int faceExtrudeInProgress();

// The topology step on a mesh with built edges: faces (items (intptr_t)face
// index, newest selected first) are grouped, replaced by caps and sides, and
// renumbered in place so each still names its face (now its cap).  A list of
// faceExtrusionDef records in group order, NULL when the build fails (an
// index outside the faces).  Free with listFreeWith(&l, faceExtrusionFreeItem).
listDef *faceExtrusionBuild(obj3dDef *mesh, listDef *faces);
// Frees a record with its arrays; NULL is ignored.
void faceExtrusionFree(faceExtrusionDef *ext);
void faceExtrusionFreeItem(void *ext);

// Tests: any extrusion in progress dropped (its backup freed), state zeroed.
void faceExtrudeReset();
