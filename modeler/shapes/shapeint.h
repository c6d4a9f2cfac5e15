// What the shape and curve mode's own files share.
#pragma once

// Stores the tool id and rebuilds the toolbox column.  1.
int shapeSetTool(int toolId);
// Records an undo step through the shell (UNDO_... of moddoc.h).
void shapeUndo(int kind, const char *message, int returnToolId);

struct graphObjDef;
// Empties a popup's submenu for a new build in the view's window; returns m.
graphObjDef *shapeSubmenuStart(graphObjDef *m, graphObjDef *view);
// Closes a popup record, frees its items and zeroes it (the tests' resets).
void shapeMenuClear(graphObjDef *m);
