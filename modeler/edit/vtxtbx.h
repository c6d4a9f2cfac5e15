// Vertex mode's side of the shell: the vertex toolbox (14 entries) and the
// vertex-normal toolbox (2, shown while tool 57 runs), and the vertex
// commands they run at once: delete, merge, bevel (with the bevel records
// the bevel tool then drags), a new free vertex, and the moves on or across
// a plane, which first ask for the plane (plane selection, codes 53 and 55).
//
// Every command acts on the selection (kind vertices) of its first record's
// object, does nothing on an empty selection (the bevel logs and records its
// step still), and follows the order: log line, undo step, the history node
// made a plain mesh, the change, refresh; it ends by choosing the tool.
#pragma once

// A mode initialiser (shellModesInit): hands both tables over
// (TBX_VERTEX, TBX_VERTEX_NORMAL) with their built-in icons, then the rc
// overrides.
void initVertexToolboxes();
// Fills vtxHooks (the vertex tools' ways into these commands).
void vtxShellHooksInstall();

// The commands; each 1.
int vtxDel();
int vtxMerge();
int vtxBevel();
int vtxNew();
int vtxParallel();
int vtxOrtho();
int vtxOkNormal();

// Every bevel record places its new points at percent / 100 along their
// edges, the planes of their meshes made again.
void vtxBevelSetPercent(float percent);
// Frees the bevel records (the geometry stays): the bevel tool's cancel
// step.  1.
int vtxBevelEnd();
// The number of bevel records alive (tests).
int vtxBevelCount();
