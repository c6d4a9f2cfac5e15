// What the edge tools' modules share: edges checked against their mesh,
// handles, the edit frame of a mesh and the finishing of pending work.  The
// projection, pick box and the shell's services are the vertex tools'
// (vtxint.h).
#pragma once

#include <vector>

#include "csg3d.h"
#include "edgetool.h"
#include "vtxint.h"

// Edge e of the mesh when it exists and its ends are vertices of the mesh,
// else NULL.
const segmentDef *edgeOf(const obj3dDef *mesh, int e);
// The edge's handle: the midpoint of its ends.
vec3dDef edgeHandle(const obj3dDef *mesh, const segmentDef *s);
// An element edit of the object: its history node becomes a plain mesh.
void edgeMakeMesh(modObjDef *obj);
// After the listed vertices moved: the planes of the faces using them, then
// the bounding sphere and bounds.
void edgeVerticesMoved(modObjDef *obj, const std::vector<int> &vertices);
// Undo step of the kind "changed", returning to tool 256; 1 when recorded.
int edgeUndo(const char *message);
// logPrintVector of (a, b, c).
void edgeLogVector(const char *label, float a, float b, float c);
// The bevel percentage shown by the "Bevel" panel (or kept here without
// one), and a new one shown.
float edgeBevelPercentShown();
void edgeShowBevelPercent(float p);
