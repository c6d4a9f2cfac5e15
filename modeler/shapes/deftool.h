// The deformers' view tool, lattice drawing and Tube curve popup.
//
// While a deformer is open (deformer.h, lattice.h) the views hand every
// event of tool ids 106, 107 and 240 to 244 to deformerTool and draw
// deformerDraw after the scene:
//   106  a left press selects the lattice points under the pointer (with
//        Shift it toggles them); the info text counts the selected points;
//   107  a left press grabs the last selected point under the pointer and a
//        drag moves every selected point by the grabbed one's offset to the
//        snapped grid point under the pointer, re-evaluating the meshes;
//   240-243  the panels shape the lattice: the views take no input;
//   244  the Tube's curve (the document's curve3d): a press grabs a selected
//        point or one of its handles, or else selects the shown on-curve
//        point under the pointer; a drag moves the grabbed point with its
//        handles (curve3ddrag.h) and lays the lattice along the curve; a
//        click without a move unselects; the space key lays the lattice
//        along the curve again.
// A right release opens the View popup (244: deformerCurvePopup).  Lattice
// picks are strict (|dx| < r and |dy| < r), the Tube's inclusive, r being
// the shell's pick box.  Nothing records an undo step: OK records one for
// the whole deformation.
//
// One drag at a time, for the whole program: the grabbed index (a lattice
// point in 107, a curve point in 244; -1 between drags) and the pixel of the
// press that grabbed, with the lattice, the deformed vertices and the curve
// at that press, which a drag the views end (view.h) puts back.
#pragma once

#include "graphobj.h"

// The view tool handler (the toolHandler form); always 1.
int deformerTool(int event, int x, int y, int key, graphObjDef *view);

// The overlay: with tool 244 the Tube's curve first (the 3D curve overlay);
// then, when the lattice is visible, a square marker on every lattice point
// (the selected ones in "selectedPartColor") and its edges in
// "selectedColor".  Each lattice point's pixel is left in its eye x and y.
void deformerDraw(graphObjDef *view);

// The Tube curve's right-button menu at (x, y): the View popup, then "Point
// Type" (greyed without a selection) and "Show", each running the 3D curve
// mode's command.  Nothing when the view's window has no dialog.
void deformerCurvePopup(graphObjDef *view, int x, int y);

// Registers deformerTool for 106, 107 and 240..244 and the OVERLAY_DEFORMER
// drawing (the library's install calls it).
void deformerToolInstall();
// Tests: the drag state and the popup back to their start.
void deformerToolReset();
// The popup record (tests).
graphObjDef *deformerCurvePopupMenu();
