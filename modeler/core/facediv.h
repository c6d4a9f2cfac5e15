// Subdividing chosen faces: a fan of triangles around the centre, quads
// through the side midpoints and the centre, an inset copy with a ring of
// quads, and a triangle on an edge reaching to a face's centre.  New points
// go to the end of their arrays; the edge list stays current.
//
// Centre values of a face of n corners: the mean of its vertex positions,
// the mean of its normals (when it has normal indices; not normalised unless
// said), and the integer mean of its texture positions (sums divided by n,
// truncating; a texture index without positions makes the face untextured).
#pragma once

#include "dbledge.h"
#include "list.h"
#include "obj3d.h"

// Replaces the face by nbPoints triangles (centre, corner i, corner i + 1),
// copies of its record, around a new centre vertex (and a new centre normal
// when it has normal indices).  An index outside the faces, or a face of
// fewer than 3 corners, changes nothing.
void obj3dFaceSplitMiddle(obj3dDef *mesh, int index);
// Divides the listed faces (items (intptr_t)face index) into quads: every
// side of a listed face gets its midpoint (neighbouring faces gain it too),
// then each listed face becomes quads (midpoint, corner, midpoint, centre)
// around a new centre vertex, made as default faces without
// texture that keep the face's spare.  The entries of faces that follow a processed face are updated in
// place as faces move; an entry naming a face already divided is passed
// over.  Returns the indices of the new faces (a new list, the last made
// first; free with listFree), NULL when none.  Builds the edge list first
// when the mesh has none.
listDef *obj3dFacesDivide(obj3dDef *mesh, listDef *faces);
// Replaces the face by a smaller copy of itself with a ring of quads, all
// copies of its record.  Inner corner i lies at corner i + f x (centre -
// corner i), f = (100 - percent) / 100 (percent 50 halves the face about its
// centre); when f is 0 it lies one unit off the face along its plane normal.
// Inner normals and texture positions are interpolated by the same f.
// Returns a record whose entries move the inner corners from the outer ones
// towards the centre (its distance holds f), or NULL for no mesh, an index
// outside the faces or a face of fewer than 3 corners.  Free with
// doubleEdgesFree.
doubleEdgesDef *obj3dFaceInsertSmall(obj3dDef *mesh, int index, float percent);
// The same, freeing the record at once.
void obj3dFaceInsertSmallOnce(obj3dDef *mesh, int index, float percent);
// Puts a new vertex at the centre of a face of the edge (side 1: its first
// face, any other value: its second) and splits off the triangle (centre,
// edge end, edge end): the face then reaches in to its centre along the
// edge.  No mesh, no edges or an edge index outside them: nothing happens.
void obj3dEdgeToFace(obj3dDef *mesh, int edge, int side);
