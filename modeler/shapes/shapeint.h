// What the shape and curve mode's own files share.
#pragma once

// Stores the tool id and rebuilds the toolbox column.  1.
int shapeSetTool(int toolId);
// Records an undo step through the shell (UNDO_... of moddoc.h).
void shapeUndo(int kind, const char *message, int returnToolId);
