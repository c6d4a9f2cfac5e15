// The toolbox column: the mode selector on top and the mode toolbox below
// it.  Which buttons they show follows the document's tool id: a toolbox
// callback stores a tool id and calls rebuildToolboxes, which refills both
// widgets, sets the selection kind the tool needs, highlights the tool's
// button, writes its hint into the status line and rebuilds the parameter
// area.  A tool that needs clean-up when it is left registers a cancel
// callback through switchToolWithCancel.
#pragma once

struct graphObjDef;

// Refills the column for the current tool id.  1.
int rebuildToolboxes();
// Makes toolId the pending tool with its cancel callback, after running the
// cancel callback of the tool pending before (whose result is returned).
// When toolId is already the current tool id, returns it and does nothing.
int switchToolWithCancel(int toolId, int (*cancel)());
// A pending tool that is no longer the current one is cancelled and
// forgotten; called first by rebuildToolboxes and at shutdown.
void commitPendingTool();
