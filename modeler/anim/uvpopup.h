// The UV tools in the ordinary 3D views (picking the edited object's
// vertices, faces and edges into the mesh selection, the UV selection
// following) and the UV tools' popup, shared with the UV view.
#pragma once

#include "graphobj.h"

// Tools 1025..1031 in a 3D view: a press picks the vertex (1025; of
// the projector's UV edges when it has a face list), the face (1030) or the
// edge midpoint (1031) under the pointer, nearest in eye depth, Shift adding
// or removing; a right release opens the UV popup, Enter leaves the mode.
// Nothing with an empty mesh selection.  1.
int uvTool(int event, int x, int y, int key, graphObjDef *view);
// The UV popup (14 items: the View submenu, the tool choices, the two
// conversions and split, greyed outside their tools) at (x, y).
void openUvPopup(graphObjDef *view, int x, int y);
// "Convert selection to vertices": the UV points of the selected faces'
// UV edges, or the ends of the selected UV edges, become the selection in
// the vertex tool.  1.
int uvFacesToPoints();
int uvEdgesToPoints();
// The popup record (tests), and back to its start.
graphObjDef *uvPopupMenu();
void uvPopupReset();
