// The Edit menu's open hook and its calculator (also the F12 key), and the
// Animation menu: the animation control window, the bone and morph-target
// modes, the choice of a morph target and the BVH motion import.
#pragma once

#include "graphobj.h"

// The Edit menu's open hook: "Undo" plain with at least one undo step; the
// selection commands plain with a selection; "Paste" plain when the
// clipboard of the current tool (2D shapes for tool ids 208..223, the 3D
// curve for 224..239, else the object) holds something; the calculator left
// as it is.  1.
int editMenuOpen(graphObjDef *menu);
// Asks an expression, evaluates it without variables (exprEvaluate) and
// shows "<expression>\nresult = <value>", or "Bad equation".  1.
int mnuEditCalc(graphObjDef *w);

// The animation control window over the main window's width.  1.
int mnuAnimationWindow(graphObjDef *w);
// Tool id 512 (bones).  1.
int mnuAnimationBone(graphObjDef *w);
// In the object kinds: the first selected object becomes the morph object
// (its present shape the rest positions, its first target current); then
// tool id 576 (morph targets), also without a selection or with a light or a
// camera selected, where the toolbox warns "You must select an object" and
// the object tools come back.  Other kinds change nothing.  1.
int mnuAnimationNewMorph(graphObjDef *w);
// The target dialog choosing the first selected object's morph target.  1.
int mnuAnimationSetAsMorph(graphObjDef *w);
// Asks a "*.bvh" file and imports it onto the first selected object: a bad
// file gives "Bad file Format."; an object that already has a skeleton is
// left as it is, with a warning.  No undo step.  1.
int mnuAnimationImportBvh(graphObjDef *w);

// Installs the commands of this module in the command table.
void animCommandsInstall();
