// The parameter panels of the panel-driven deformers, shown while their
// tool is current (the lattice itself: lattice.h; the openers: deformer.h):
//
//   "Twist"    Angle (int)                      latticeTwist
//   "Shear"    x, y (floats, the grid steps)     latticeShear
//   "Blend"    Angle (int), Radius (>= 0)        latticeBend
//   "Stretch"  the radial profile in a curve graph (grcurved.h), its
//              height running over the lattice   latticeProfile
//
// Each panel is built on its first display and keeps its values from one
// deformer to the next: a new deformer starts at rest while the panel still
// shows the last values, and the first change applies them all anew.  Every
// change reshapes the open lattice from its rest grid and redraws the views;
// without an open deformer a change does nothing.
#pragma once

#include "graphobj.h"

// Puts the four builders and freeOwner[PO_DEFORMER] in paramPanelSlots.  Called
// by shapesInstall.
void deformerPanelsInstall();

graphObjDef *buildTwistPanel();
graphObjDef *buildShearPanel();
graphObjDef *buildBlendPanel();
graphObjDef *buildStretchPanel();
// Frees the built panels and the Stretch panel's graph, and forgets them
// (at exit).
void freeDeformerPanels();

// Field callbacks (1).
int twistPanelChanged(graphObjDef *w);
int shearPanelChanged(graphObjDef *w);
int blendPanelChanged(graphObjDef *w);
int stretchPanelChanged(graphObjDef *w);

// The Stretch panel's curve graph widget, NULL before the panel is built.
graphObjDef *stretchPanelGraph();
