// Object mode's toolbox (18 entries, shown with tools 0..5) and the
// commands behind it: the four tool choices, duplicate, delete, the
// texture-projector edit of the selected object, the four primitives
// (objcmd.h), the shape-based starts that hand over to the 2D-shape editor,
// merge and unmerge, and the developer menu's "Convert to patch".
//
// The shape-based starts (Polygon, Pyramid, Skin, Extrude, Lathe; also the
// Objects menu's "Lath ...", "Extrude ...", "Skin ...", "Single Face ...",
// "Pyramid ...") make the editor's shape set a new empty set, set
// modDoc.buildKind, clear editExisting, set the closed-path flag
// (modDoc.shapeFromObject), free the selection and choose tool 208 (or 209
// for an open lathe profile); the editor's Proceed builds the object.  They
// record no undo step, nor do merge, unmerge and Convert to patch.
//
// Every command takes the widget that delivered the click, which it ignores,
// and returns 1.
#pragma once

#include "graphobj.h"

// Dialog "Duplicate Type": 0 guide ellipse (tool 144), 1 guide rectangle
// (145), 2 along a 3D curve (tool 224, editObject the first selected
// object), 3 the free duplicate tool (4), 4 the "Duplicate Objects" window;
// build kind BUILD_DUP for 0..2.  Nothing selected: the "No Object Selected
// !" warning and tool 0.  The column is rebuilt in every case.
int objDup(graphObjDef *w);
// Logs "object: delete %d objects"; in selection kind objects with a
// selection records "Delete object(s)" and deletes the selected objects.
// Tool 0, column, refreshAll.  Other kinds delete and record nothing.
int objDel(graphObjDef *w);
// Texture projectors of the first selected object: none, a new one
// (addTextureProjector, projector.h); else the first without faces becomes
// current with tool 1024; when every one has faces, "Create" or "Edit".
// A projector added records its own step.  Nothing selected: tool 0.
int objMaterial(graphObjDef *w);
int objPolygon(graphObjDef *w);
int objPyramid(graphObjDef *w);
int objSkin(graphObjDef *w);
int objTube(graphObjDef *w);
// Asks "Closed" or "Open": open starts point editing (209) on a half-circle
// profile of radius 10, closed starts drawing (208).
int objLathe(graphObjDef *w);
// Two or more selected objects become one Merge object named by the user
// ("group" preset), first in the object list and the only selection.
int objMerge(graphObjDef *w);
// Every selected Merge object is split; its parts go to the end of the
// object list and the list's first object becomes the only selection.
int objUnmerge(graphObjDef *w);
// The first selected object's mesh as a patch mesh for the patch editor
// (tool 176), tessellated at 8 steps, cage and preview shown.
int objConvertToPatch(graphObjDef *w);

// A mode initialiser (shellInstall): hands TBX_OBJECT over with its
// built-in icons, then the rc overrides.  Returns the entry count.
int initObjectToolbox();
// The five shape commands of the Objects menu.
void objToolboxInstall();
