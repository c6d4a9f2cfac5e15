// The toolbox column: the mode selector on top and the mode toolbox below
// it.  Which buttons they show follows the document's tool id: a toolbox
// callback stores a tool id and calls rebuildToolboxes, which refills both
// widgets, sets the selection kind the tool needs, highlights the tool's
// button, writes its hint into the status line and rebuilds the parameter
// area.  A tool that needs clean-up when it is left registers a cancel
// callback through switchToolWithCancel.  Leaving an open deformer's tools
// for any but the view toolbox cancels the deformer (deformerGiveUp).
//
// The toolbox tables belong to the editing modes, which hand them over with
// toolboxSetTable (tbxtable.h); a table not handed over shows an empty
// toolbox.
#pragma once

#include "graphobj.h"
#include "tbxtable.h"

// What a tool id shows (the table of rebuildToolboxes), for tests and the
// documentation: the mode button highlighted (-1 when an indicator or the
// projector buttons replace the selector), the indicator's default tip, the
// toolbox table, the highlighted entry and the hint (NULL: left as it was).
struct toolViewDef {
  int selector;
  const char *indicator;
  int table;
  int highlight;
  const char *hint;
};
// Fills view for toolId as rebuildToolboxes would, without changing anything.
void toolViewOf(int toolId, toolViewDef *view);
// The selection kind the column sets for toolId (SEL_...), -1 for a tool
// that leaves the kind as it is.
int toolSelectionKind(int toolId);

// Refills the column for the current tool id; a tool's live drag ends
// (modDocChanged).  1.
int rebuildToolboxes();
// rebuildToolboxes without drawing the views, for a caller that redraws
// them next (refreshAll): a large scene is then drawn once, not twice.  1.
int rebuildToolboxesBeforeRefresh();
// Callback of the eight mode buttons.  1.
int onModeSelector(graphObjDef *w);
// Highlights the mode toolbox's first button and redraws it.  1.
int resetToolboxSelection();
graphObjDef *getModeToolbox();
graphObjDef *getModeSelectorToolbox();

// Reads the selector icons and the icons and tips of every table handed
// over from the rc table again (after the icon editor changed an entry); the
// next rebuildToolboxes shows them.
void toolboxIconsReload();
// Repaints the mode selector and the mode toolbox when the main dialog is open.
void redrawToolboxColumn();

// Frees the icon copies of the mode toolbox and the scaled selector icons
// (at exit); forgets the tables (tests).
void toolboxFree();
