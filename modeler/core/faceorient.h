// Whole-mesh operations on face sets: moving or copying faces into a new
// mesh, and making the running direction of faces consistent across shared
// edges.  Both keep their marks to themselves: the faces' records and working
// storage stay as they were, but for what each operation changes.
#pragma once

#include "list.h"
#include "obj3d.h"

// A new mesh with copies of the listed faces (items (intptr_t)face index;
// indices outside the faces are passed over) and the vertices and normals
// they use, renumbered in order.  The copies keep their planes, lose every
// texture and map index, and draw with draw3dFacePhongRaster when they have
// normal indices, draw3dFaceFlatRaster otherwise.  With remove 1 the listed
// faces leave the source, and so do the vertices and normals that no
// remaining face uses; any other value leaves the source's faces as they
// were.  The edges of both meshes are built again and their bounding spheres
// recomputed.  NULL for no mesh or list, or when memory runs out.
obj3dDef *obj3dSeparateFaces(obj3dDef *mesh, listDef *faces, int remove);
// Reverses faces so that neighbouring faces run opposite ways along every
// shared edge.  Each group of faces linked by edges keeps the direction of
// its lowest-index face; the direction passes on through the lowest-index
// edge between a face already set and one not yet set, as a walk restarted
// from the first edge after every change would pass it, in time near linear
// in the edges.  Border edges pass nothing.  Needs a current edge list.
void obj3dFixOrientation(obj3dDef *mesh);
