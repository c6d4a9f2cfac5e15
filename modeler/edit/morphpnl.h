// The morph mode's and the polygon-on-face mode's toolboxes and panels:
// their toolbox tables (the polygon-on-face toolbox, 8 entries; the morph, morph
// face, morph vertex and morph test toolboxes, 11, 3, 9 and 2), the "Morph"
// panel and the percentage panels of the test tool (579).  The tools and
// commands are the editing library's (facepoly.h, morphtool.h).
//
// The percentage panels, one per target of the morph object in target
// order, are built at the first refresh in tool 579 and freed when tool 579
// is left by any route (its pending step) or when they no longer match the
// morph object's targets (another object, an undo that replaced it, targets
// added); a panel's callback finds its target by place and does nothing
// when the panel has outlived it.
#pragma once

#include "graphobj.h"
#include "list.h"

// Called by editInstall: hand the tables over with their
// built-in icons and apply the rc overrides (TBX_POLY_ON_FACE; TBX_MORPH,
// TBX_MORPH_FACE, TBX_MORPH_VERTEX, TBX_MORPH_PLAY).
void initFacePolyToolbox();
void initMorphToolboxes();
// Puts the "Morph" panel's builder and the owner's free function in
// paramPanelSlots.
void morphPanelsInstall();

// The test tool: 579 with the percentage panels' freeing as its pending
// step; back to 576, the panels freed.  1.
int morphPlay();
int morphPlayOk();
// The toolbox highlight back to the first entry (no tool change).  1.
int morphResetToolboxHighlight();

// "Morph" (grid 1 x 6): object name, target name (editable while there is
// a current target), vertex count.  NULL when it cannot be made.
graphObjDef *buildMorphPanel();
// The panels when none are built (one per target of the morph object),
// else the ones built when they still match its targets; the list of their
// frames.
listDef *buildMorphPercentPanels();
// Adds every percentage panel (built when missing) to the parameter area
// and applies the percentages.
void attachMorphPercentPanels();
// Each panel's field shows its target's percentage; the shape becomes the
// rest shape plus every target at its percentage.  The number of targets
// (0, nothing done, without panels).
int applyMorphPercentages();
// Takes the percentage panels out of the area and frees them.
void freeMorphPercentPanels();
// Frees the "Morph" panel and the percentage panels (at exit).
void freeMorphPanels();
// Field callbacks: a percentage becomes its target's; the name field
// becomes the current target's name.  1.
int onMorphPercent(graphObjDef *w);
int onMorphTargetName(graphObjDef *w);
