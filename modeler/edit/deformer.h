// The deformers' openers and the commands that end a deformation: each
// opener builds the document's lattice (lattice.h) around the selected
// objects and switches to its kind's tool; OK keeps the deformed meshes with
// one undo step and one history step per object, Cancel puts every vertex
// back.  The Free and Tube openers ask for their sizes first.
#pragma once

#include "graphobj.h"

// Opening with nothing selected only switches to the tools toolbox (tool id
// 10).  A new opener gives up any open deformer (its bindings, and the Tube's
// curve).  No opener records an undo step.
void openFreeDeformer();
void openTwistDeformer();
void openStretchDeformer();
void openBlendDeformer();
void openShearDeformer();
void openTubeDeformer();

// Builds the Tube's curve for the open lattice: 3n - 2 points on the box's
// vertical centre line, one per layer, into the document's 3D curve (the
// earlier curve freed).
void deformerTubeCurve(int n);

// Toolbox callbacks, each returning 1.
int deformerOk(graphObjDef *w);
int deformerCancel(graphObjDef *w);
int deformerToggleLattice(graphObjDef *w);

// 1 while the document's deformer holds bindings into meshes.
int deformerOpen();
// 1 for the tool ids of an open deformer: 106, 107 and 240 to 244.
int deformerToolId(int toolId);
// Cancel without a tool change, for commands that would change or free the
// bound meshes: logs "deform : cancel", puts every vertex back, selects the
// deformed objects (kind 0) and frees the record.  Nothing when no deformer
// is open.
void deformerGiveUp();
