// Vertex mode's toolboxes: the vertex toolbox (14 entries) and the
// vertex-normal toolbox (2, shown while tool 57 runs), and the vertex
// commands they run at once: delete, merge, a new free vertex, and the
// moves on or across a plane, which first ask for the plane (plane
// selection, codes 53 and 55).  Its bevel entry runs vtxBevel (vtxtools.h),
// which lives beside the edge bevel.
//
// Every command acts on the selection (kind vertices) of its first record's
// object, does nothing on an empty selection (the bevel logs and records its
// step still), and follows the order: log line, undo step, the history node
// made a plain mesh, the change, refresh; it ends by choosing the tool.
#pragma once

// Called by editInstall: hands both tables over
// (TBX_VERTEX, TBX_VERTEX_NORMAL) with their built-in icons, then the rc
// overrides.
void initVertexToolboxes();

// The commands; each 1.
int vtxDel();
int vtxMerge();
int vtxNew();
int vtxParallel();
int vtxOrtho();
int vtxOkNormal();
