// Edge mode's toolbox and panels: the twelve-entry edge toolbox, the four
// edge panels with their actions, and the "Bevel" panel's field that the
// bevel tool drags.
//
// Panels (the parameter area's plain panels of their ids, so the refresh
// fills them by position; built once through the panel kit, then given
// their sizes, limits and callbacks):
//   "Sel. Edges"  object name, edge number (one edge: typing another number
//                 selects it), the midpoint (one edge: typing moves the edge
//                 there) or the barycentre, the length
//   "Move Edges"  dx, dy, dz and "Proceed", which moves the selected edges
//   "Bevel"       the bevel percentage, 0..100, which the bevel tool drags
//   "SdS Weight"  "Smooth", "Sharp" or "Mixed", and the two buttons that set
//                 the selected edges' crease
// Moves through the panels make the object a plain mesh and keep its face
// planes current.
#pragma once

#include "graphobj.h"

// Hands the edge toolbox over (TBX_EDGE) with its built-in icons, then the
// rc overrides.  Called by editInstall.
void initEdgeToolbox();
// Puts the four panels' builders and freeOwner[PO_EDGE] in paramPanelSlots.
// Called by editInstall.
void edgePanelsInstall();
// The "Bevel" panel's "Scale (%) :" field (the panel made on first need, at
// 50): its value within 0..100, and a new value shown (marked as changed).
float edgeBevelPanelPercent();
void edgeBevelPanelShow(float percent);

void buildSelEdgesPanel();
void buildMoveEdgesPanel();
void buildEdgeBevelPanel();
void buildSdsWeightPanel();
// Frees every built panel's cells and forgets the panels (at exit).
void freeEdgePanels();

// Widget callbacks (1).
int onSelEdgeField(graphObjDef *w);
int onMoveEdgesProceed(graphObjDef *w);
int onEdgeBevelPercent(graphObjDef *w);
