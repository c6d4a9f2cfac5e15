// The deformers' toolboxes and the "Deformers" chooser.
//
// While a deformer is open the toolbox column shows its kind's table: the
// Free deformer's six entries (select handles 106, move handles 107, "nb",
// show or hide the lattice, OK, Cancel), and four for each of Stretch,
// Blend, Twist, Shear and Tube (the kind's title, a gap, OK, Cancel).  The
// chooser is the tools toolbox's "Deform tool": a row of seven buttons, one
// per kind and "Cancel", each running its opener (deformer.h).
#pragma once

#include "graphobj.h"

// Called by shapesInstall: hands the six tables over with their
// built-in icons; the rc overrides are read for every table but the Tube's
// (no entry has an rc key, so they change nothing).
void initDeformerToolboxes();

// Toolbox callbacks (1).  The title entries put the highlight back on the
// first entry; select and move switch to tool ids 106 and 107.
int deformerTitleButton(graphObjDef *w);
int deformerToolSelect(graphObjDef *w);
int deformerToolMove(graphObjDef *w);

// The modal chooser "Deformers": a button's opener runs and the dialog
// closes; "Cancel" returns to tool id 0.
void deformersDialog();
