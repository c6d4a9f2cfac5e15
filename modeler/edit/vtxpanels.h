// Vertex mode's parameter panels with their actions, and the mirror's
// "Miror" panel:
//   "Sel. Vertices"    the object, the vertex number (one record: editable,
//                      picks another vertex) and the position (one vertex,
//                      or the barycentre of several: typing moves them)
//   "Vertex Grab"      the grab radius
//   "Unif. Scale"      the factor of the scale tool, from its saved positions
//   "Move Vertices"    a typed move and its "Proceed"
//   "Rotate Vertices"  one axis toggle and the angle (absolute) of the
//                      rotate tool, from its saved positions
//   "Bevel"            the percentage of the bevel points along their edges
//   "Miror"            the thickness of the mirror plane
// Each is the parameter area's plain panel of its id (same title and cells,
// so the refresh fills it by position), built once through the panel kit
// and then given its limits and callbacks.  Moves of vertices make the
// object a plain mesh and recompute the planes of the faces they touch.
#pragma once

#include "graphobj.h"

// Fills paramPanelSlots.build[] for PP_MIROR and PP_SEL_VERTICES ..
// PP_VTX_BEVEL, the fillers of "Unif. Scale" and "Bevel", and
// freeOwner[PO_VERTEX] and [PO_MIROR].  A mode initialiser.
void vertexPanelsInstall();
// Frees the built panels' cells and forgets them (at exit).
void freeVertexPanels();
void freeMirorPanels();

// Field callbacks (the widget; 1).
int onSelVertexNumber(graphObjDef *w);
int onSelVertexPosition(graphObjDef *w);
int onSelVertexColor(graphObjDef *w);
int onGrabRadius(graphObjDef *w);
int onVtxUnifScale(graphObjDef *w);
int onMoveVerticesProceed(graphObjDef *w);
int onRotateAxisToggle(graphObjDef *w);
int onRotateVerticesAngle(graphObjDef *w);
int onVtxBevelPercent(graphObjDef *w);
int onMirorThickness(graphObjDef *w);
