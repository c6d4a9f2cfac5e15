// UV seam split: a mesh cut into pieces along its texture seams, so that
// inside a piece the faces meeting at an edge agree on its texture positions
// and each vertex of a piece can carry one texture position (the 3DS and .x
// writers need that).  Each piece is an independent mesh with its own
// vertices and normals, renumbered to those it uses, and at most one texture
// slot.
#pragma once

#include "list.h"
#include "obj3d.h"

// The pieces (new meshes, the caller frees them and the list), the piece
// holding the first face last.  A mesh without textures or without seams
// gives one copy of itself (edges included).  Pieces are grown face by face
// across edges that are not seams, and a face never joins a piece holding a
// face it meets at a seam.  A textured piece holds the texture of its first
// textured face in slot 0 (gloss, bump and alpha maps are not carried).  The
// mesh is not changed; its edges are built on the side when it has none.
// NULL when memory runs out.
listDef *obj3dSplitUvSeams(const obj3dDef *mesh);
// 1 when the edge between two faces is no seam: either face untextured, or
// the same texture and equal positions at the edge's two corners (corner
// positions of the lower and higher vertex in each face).
int uvEdgeIsContinuous(const face3dDef *first, const face3dDef *second, int firstLow, int firstHigh, int secondLow,
                       int secondHigh);
