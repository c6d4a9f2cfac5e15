// Inside the projector editor: what its gizmo, mode and texture modules
// share.
#pragma once

#include <vector>

struct obj3dDef;
struct txtProjDef;

// The faces a projector covers in mesh: its face list without the indices
// outside the mesh, or every face.
std::vector<int> projectorFaces(const txtProjDef *p, const obj3dDef *mesh);
// Frees the document's gizmo and makes the current projector's (none for a
// UV projector).
void projectorRemakeGizmo();
// The shell's toolbox rebuild and refresh of everything.
void projectorRebuild();
void projectorRefreshAll();
