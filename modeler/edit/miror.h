// The mirror: the most recently selected object is made symmetric about the
// plane through three of its own vertices.  The user picks the vertices
// (tool 12; the selection's first three records, the first the newest), may
// set the thickness of the plane (tool 14, or the "Miror" panel), sees the
// vertices within that thickness marked, and confirms: "Yes" makes a live
// symmetric object (its display mesh derived from its mesh), "No" bakes the
// mirrored copy into the mesh, the vertices within the thickness shared.
//
// The operation starts from a command that sets modDoc.mirorThickness (0.1)
// and tool 12 (mirorStart); it ends with mirorOk or mirorCancel (tool 0).
#pragma once

#include "graphobj.h"

// Logs "tools: open miror", thickness 0.1, tool 12, the column rebuilt.  1.
int mirorStart();
// The view tool of tools 12 (pick) and 14 (thickness drag).
int mirorTool(int event, int x, int y, int key, graphObjDef *view);
// Overlay of tools 12 and 14: the vertices within the thickness of the
// plane of the three picks.
void drawMirrorPlaneVertices(graphObjDef *view);
// The toolbox's callbacks; each 1.
int mirorSelect();
int mirorPlaneThickness();
// With three picks spanning a plane asks "Yes" (symmetric object) or "No"
// (baked mesh); three picks on one line show the "Error" dialog and stay in
// tool 12.  Otherwise tool 0.
int mirorOk(int ignored);
int mirorCancel(int ignored);

// Fills the views' handlers of tools 12 and 14 and the mirror overlay.
void mirorInstall();
// Tests: the thickness drag forgotten.
void mirorReset();
