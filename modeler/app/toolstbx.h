// The tools toolbox (18 entries, shown with tools 6 and 10): whole-object
// operations on the selected objects, the starts of the operations that
// need a plane or a mirror plane, the deformer chooser and the re-opening of
// the construction of the last selected object.
//
// The whole-object operations (symmetries, 45-degree turns, perturbation,
// coplanar face merging, triangulation, subdivision) share one frame: an
// empty selection changes nothing; otherwise the log line, one undo step of
// kind changed (return tool 0), the operation on every selected object in
// selection-list order (only the first record's object outside the object
// kind), refreshViews, tool 10, the column rebuilt.  The symmetries and
// turns work about one centre taken before the loop: the mean of the
// selected objects' centres (selectionCenter) with several records, the
// object's own centre with one.
//
// Every command takes the widget that delivered the click, which it ignores,
// and returns 1.
#pragma once

#include "graphobj.h"

int toolSelect(graphObjDef *w);
// Keeps the first (most recent) selection record only; tool 6.  Nothing at
// all on an empty selection.
int toolPivot(graphObjDef *w);
// Mirror through z, x, y = the centre's coordinate (faces keep their outer
// side).
int toolXYSym(graphObjDef *w);
int toolYZSym(graphObjDef *w);
int toolXZSym(graphObjDef *w);
// 45-degree turns about z, x and y through the centre.
int toolZRot(graphObjDef *w);
int toolXRot(graphObjDef *w);
int toolYRot(graphObjDef *w);
// Asks the amplitude ("Perturbation", "1.0"); every face pushed along its
// normal by a random amount up to it.  An answer that is no finite number
// changes nothing.
int toolRand(graphObjDef *w);
// Merges neighbouring coplanar faces, the progress in the status line.
int toolSimplify(graphObjDef *w);
// "Triangles", "Triangles and Quandrangles" or "Cancel" (nothing recorded).
int toolTriangulate(graphObjDef *w);
// One smoothing subdivision of each mesh.
int toolSubdivide(graphObjDef *w);
// Plane selection for the plane cut, the polygon cut and the stick (two
// selected objects needed; else the "Merge" warning and nothing else).
int toolPlanCut(graphObjDef *w);
int toolPolyCut(graphObjDef *w);
int toolStick(graphObjDef *w);
// The mirror tool (12).
int toolMiror(graphObjDef *w);
// The deformer chooser (deformersDialog, deformtbx.h): the chosen kind's
// opener runs, "Cancel" returns to tool id 0.
int toolModifiers(graphObjDef *w);
// Re-opens the construction of the first selected object by its type: the
// primitives are rebuilt in place after their counts are asked (box, grid)
// or at once (cylinder asks its parts, sphere), a height field goes through
// its editor (heightFieldEdit), the shape objects open the
// 2D-shape editor on a copy of their profile (buildKind, editExisting 1,
// editObject) and a blob the blob editor on a copy of its blob.  Other
// types are left alone; no path records an undo step.
int toolEdit(graphObjDef *w);

// A mode initialiser (shellInstall): hands TBX_TOOLS over with its
// built-in icons, then the rc overrides.  Returns the entry count.
int initToolsToolbox();
// The object popup's entries served here (objToolHooks).
void toolsToolboxInstall();
