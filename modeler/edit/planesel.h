// Plane selection: the sub-step through which a command gets a plane before
// it acts (the plane cut, the polygon cut, the stick of two meshes, the
// vertex moves on or across a plane, their morph twins).
//
// The requesting command calls planeSelRequest with its code: the selection
// moves into modDoc.savedSelection, one record of its first object takes its
// place, the code goes into modDoc.savedToolId and tool 74 (pick a face)
// becomes current.  The user picks a face (74) or three vertices (75) of that
// object, or takes an axis plane; "Proceed" (planeSelOk) stores the plane in
// modDoc.plane / modDoc.planeCentroid and planeSelApply runs the request by
// its code, giving the saved selection back; planeSelCancel gives it back
// and returns to the requester's tool.
//
// Codes (modDoc.savedToolId): TOOL_PLANE_CUT cuts every selected object;
// TOOL_POLY_CUT only gives the selection back (tool 0); TOOL_VTX_PARALLEL /
// TOOL_VTX_ORTHO continue with tools 54 / 56; TOOL_STICK_MESH asks a second
// plane on the second object (code TOOL_STICK_MESH_2), which then sticks the
// first object onto it; any other code becomes the current tool.
#pragma once

#include "graphobj.h"
#include "moddoc.h"
#include "plane.h"

// The requester protocol: the gizmo slot cleared, the selection parked, one
// record of its first object, selection kind faces, savedToolId = code,
// tool 74, the toolbox column rebuilt.  0 (nothing done) on an empty
// selection.
int planeSelRequest(int code);

// The pick tools (toolHandler form).
int planePickFaceTool(int event, int x, int y, int key, graphObjDef *view);    // 74
int planePickVertexTool(int event, int x, int y, int key, graphObjDef *view);  // 75

// The plane-selection toolbox's callbacks; each 1.
int planeSelSelect();
int planeSel3Vtx();
int planeSelXY();
int planeSelXZ();
int planeSelYZ();
// "Proceed": the plane from the picks, then planeSelApply.  A pick that
// spans no plane (fewer than three vertices, three on one line, a face with
// no normal) shows the "Error" dialog and stays in the pick tool.
int planeSelOk(int ignored);
int planeSelCancel(int ignored);
// Runs the request of modDoc.savedToolId with the document's plane.
void planeSelApply();

// The plane through vertices i0, i1, i2 of mesh: normal normalise((P1 - P0) x
// (P1 - P2)), D = normal . P1, centroid (P0 + P1 + P2) / 3.  0, plane and
// centroid untouched, when an index is outside the mesh or the three points
// are (nearly) on one line.
int planeFromVertices(const obj3dDef *mesh, int i0, int i1, int i2, plane3dDef *plane, point3dDef *centroid);
// The element indices of the selection's first three records into idx (as
// many as there are); returns that count (0..3).
int planeSelFirstThree(int idx[3]);
// The vertex of mesh under (x, y): strictly within the pick box on both
// axes, the first such, replaced by a later one in front (depth above 0)
// that is nearer.  -1 for none.
int planePickVertex(graphObjDef *view, int x, int y, const obj3dDef *mesh);
// The "Error" dialog of a pick that spans no plane.
void planeSelError(const char *text);

// Bevels the vertex the first record names (no caller in the program).  1.
int bevelSelectedVertex();

// Fills the views' handlers of tools 74 and 75.
void planeSelInstall();
// Tests: the stick's first plane forgotten.
void planeSelReset();
