// Faces and edges of model scripts.  zvmFace names a face record: one of a
// mesh's faces (lent: the mesh owns it) or a free face the script made with
// zvmFaceNew, which lives in the script's heap until zvmFaceFree or the end
// of the context.  zvmEdge names one of a mesh's edges.  A vertex index given
// to a mesh's face is checked against the mesh's vertices; a free face is
// checked when it enters a mesh (zvmObjectNew, zvmObjectUpdate).
#pragma once

struct scriptContextDef;

// Declares zvmFace, then zvmEdge, with their families, builtins and
// documentation sections.
void zvmFacesDeclare(scriptContextDef *ctx);
