// Edge mode's side of the shell: the twelve-entry edge toolbox, the four
// edge panels with their actions, and the shell's services the edge tools
// reach through their hooks (the pending tool, the "Bevel" panel's field).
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
// rc overrides.  A mode initialiser (shellModesInit).
void initEdgeToolbox();
// Puts the four panels' builders and freeOwner[PO_EDGE] in paramAreaHooks.
// A mode initialiser.
void edgePanelsInstall();
// Fills the edge tools' hooks that lead into the shell.
void edgeShellHooksInstall();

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
