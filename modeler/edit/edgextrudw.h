// The "Extrude Edges" dialog: the two settings of an edge extrusion, asked
// before the edge toolbox's extrude command grows strips of faces from the
// selected edges.
//
// A 230 x 100 modal window: the label "Sudivision :", an integer field with
// spin arrows (1 at each opening, never below 1), the check box "Duplicate
// Faces" (unticked at each opening), and the buttons "Ok" and "Cancel".
// Both buttons only close the dialog: what the widgets show then is the
// answer, "Cancel" included.  The widget records are static and filled anew
// at each opening.
#pragma once

#include "dialog.h"
#include "graphobj.h"

struct extrudeEdgesWidgetsDef {
  graphObjDef label;          // "Sudivision :"
  graphObjDef subdivisions;   // GO_INT_SPIN, lower bound 1
  graphObjDef duplicate;      // GO_RADIO check box "Duplicate Faces"
  graphObjDef ok, cancel;
};
extern extrudeEdgesWidgetsDef extrudeEdgesWidgets;
// The dialog record (tests find its window through it).
extern dialogDef extrudeEdgesDlg;

// Shows the dialog modally; on return *subdivisions holds the field's value
// (at least 1) and *duplicateFaces 1 when the box is ticked, else 0.
void extrudeEdgesDialog(int *subdivisions, int *duplicateFaces);
// Fills the widget records with their starting state and adds them to the
// dialog record.
void buildExtrudeEdgesDialog();
// "Ok" and "Cancel": close the dialog; 0 ends the modal loop.
int extrudeEdgesOk(graphObjDef *w);
int extrudeEdgesCancel(graphObjDef *w);
