// The parameter area: the scrolled column beside the views that shows the
// numbers behind the current tool and selection as a stack of panels.
//
// A panel is a titled fold box holding one grid of label and field cells,
// built once on first need and kept for the whole run.  Most panels belong to
// the editing modes (object editing, element editing, curves and blobs,
// animation, lights, cameras and projectors); each mode installs its builder
// in paramPanelSlots.build[] and, for values only it can compute, a filler in
// paramPanelSlots.fill[].  Until a mode installs its own, the area builds a
// plain panel (no callbacks) from the cell table of panelSpecs, so the
// numbers are shown from the start.  The shell owns two panels itself: the
// "Material" panel and the "3de File" panel.
//
// The panel ids, the panel kit and the modes' slots are in panelkit.h.
#pragma once

#include "graphobj.h"
#include "panelkit.h"

struct rawMaterialDef;

// Which panels the tool id and selection kind show, laid out to the area's
// width and filled.  1 when the area is hidden.
int rebuildParamArea();
// Fills the panels shown with the current values and redraws the area.  1
// when the area is hidden.
int refreshParamArea();
// Frees every panel (cell arrays, rasters, item arrays) at exit.
void freeParamPanels();

// The frame box of a panel, built when needed (NULL when it cannot be made).
graphObjDef *paramPanel(int id);

// ---- the shell's own panels ----

void build3deFilePanel();
void buildMaterialPanel();
void free3deFilePanel();
void freeMaterialPanel();
// Fills the "Material" panel from a material (nothing shown for NULL).
void materialPanelShow(rawMaterialDef *mat);
// "Edit ..." of the "Material" panel.
int materialPanelEdit(graphObjDef *w);
// Puts a scene material on the selection (the status line back to its text
// and the texture scripts' errors told once its textures are made) and
// smooths the first object again.
void materialPanelApply(rawMaterialDef *mat);

// Tests: every panel freed and forgotten, the hooks cleared.
void paramAreaReset();
