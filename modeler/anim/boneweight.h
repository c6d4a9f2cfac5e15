// Vertex weighting: vertices of the animation object are selected with a
// rectangle in any view (TOOL_BONE_VERTEX_RECT), then the "bone weighting"
// table lists every bone with the mean weight of the selected vertices in
// it; the weights typed there are given to the selected vertices.  They are
// not renormalised here: the next attach or weight click does that.
//
// State (one set for all views): the rectangle's press and last positions
// while a drag lasts.
#pragma once

#include "graphobj.h"

// The toolHandler of TOOL_BONE_VERTEX_RECT: a left drag selects the
// vertices inside the rectangle (in draw modes other than "Wire, all" only
// those of faces turned to the view), replacing the selection unless Shift
// is held; 1.
int boneVertexRectTool(int event, int x, int y, int key, graphObjDef *view);
// Tool id TOOL_BONE_VERTEX_RECT, the toolbox column rebuilt; 1.
int boneVertex();
int boneWeightSelect();
// The "bone weighting" table on the selected vertices; on Ok the typed
// weights are applied (0 takes the vertices out of that bone) and the
// selection emptied; then back to TOOL_BONE_SELECT with the bone selection
// kind.  1.
int boneWeightOk();
// Back to TOOL_BONE_SELECT with the bone selection kind, the vertex records
// left in the selection; 1.
int boneWeightCancel();

// Tests: the rectangle's state back to its start.
void boneWeightReset();
