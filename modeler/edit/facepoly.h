// Polygons drawn on a face: the face toolbox's "faceAddPoly" opens a drawing
// on the last selected face (tool ids 192-197, modDoc.facePoly).  In the
// views the user draws vertices and edges in the face's plane (192), removes
// drawn edges (193) and moves vertices (194); 195-197 take no mouse events.
// "Proceed" replaces the face by the convex cells that its border and the
// drawn edges close; "Cancel" drops the drawing.
//
// The drawing lives in the object's own mesh so the views show it as it is
// drawn; a copy taken at the start receives the split.  Leaving tools
// 192-197 by any route (another toolbox, a mode button, undo) runs the
// pending step facePolyLeave, which drops the drawing like "Cancel", so the
// object's mesh never keeps drawn vertices or edges and the copy never leaks.
#pragma once

#include "graphobj.h"
#include "list.h"
#include "moddoc.h"

// ---- the mode ----

// Opens a drawing on the first selection record's face (element index -1,
// the other records freed, selection kind vertices, tool 192).  Without a
// selection (or a face of the object) only tool 32.  1.
int faceAddPoly();
// The views' handler of tool ids 192-197.
int facePolyTool(int event, int x, int y, int key, graphObjDef *view);
// The toolbox entries: tool ids 192, 193, 194, 195, 197 and 196.  1.
int facePolyAddEdge();
int facePolyRmEdge();
int facePolyMoveVtx();
int facePolyRmVtx();
int facePolyRegular();
int facePolyRectangle();
// Proceed: an undo step holding the mesh without the drawing, the split
// (facePolyBuildFaces), the object's mesh becomes the copy, a plain mesh
// history node, tool 32.  1.
int facePolyOk();
// Cancel: the object's mesh becomes the copy (vertices inserted on the
// border stay), tool 32.  1.
int facePolyCancel();
// The pending step of tools 192-197: within them it stays pending; for any
// other tool, or when another tool takes the pending slot, it drops the
// drawing as Cancel does, without choosing a tool.
int facePolyLeave();
// The polygon-on-face markers: the drawn vertices and the face's outline.
void drawFacePolyOverlay(graphObjDef *view);

// ---- the split ----

// The drawing as a planar graph in the face's 2D frame: the face's corners,
// then the drawn vertices; the border's sides, then the drawn edges.
struct facePolyGraphDef {
  int nbPoints;
  float (*points)[2];         // owned
  int nbSegments;
  int (*segments)[2];         // owned: point indices
};
// A closed cell of the graph: point indices in walking order.
struct facePolyCycleDef {
  int count;
  int *points;                // owned
};

// Splits the chosen face of doc's drawing in the saved copy into the cells
// of the drawn graph and appends the drawn vertices to the copy.  A graph
// with fewer than 3 points or segments, or with no cell, leaves the copy's
// face as it was.
void facePolyBuildFaces(modDocDef *doc);
// The cell walked from segment from-to, always turning to orientation o's
// side (the sharpest turn; straight on when there is none): a new cycle
// to, ..., from, or NULL.  Segments of zero length are never walked.
facePolyCycleDef *facePolyTrace(const facePolyGraphDef *graph, float o, int from, int to);
// Pushes cycle on the list unless a cycle with the same points in the same
// cyclic order is there: 1 added (the list owns it), 0 duplicate (the
// caller still owns it).
int facePolyAddCycle(listDef **list, facePolyCycleDef *cycle);
// Removes (and frees) every cycle whose points all occur in another one of
// at most as many points, until none is left.
void facePolyDropSupersets(listDef **list);
void facePolyFreeCycle(facePolyCycleDef *cycle);

// Fills the views' handler of tools 192-197 and the markers' overlay.
void facePolyInstall();
// Tests: the tool state back to its start (an open drawing dropped).
void facePolyReset();
