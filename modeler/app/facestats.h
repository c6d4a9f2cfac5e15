// The "Faces Statistics" dialog: the faces of one mesh object counted by
// their number of points and by shape (not planar, planar and concave,
// planar and convex), each count with a check box; "Select Checked" selects
// the faces of every ticked kind.
//
// A face is planar when it has fewer than 2 points or exactly 3, or when
// each of its vertices lies within 1/256 of its stored plane
// (obj3dFaceIsPlanar); convex as face3dIsConvex says.  The point-count rows
// are made while the dialog is open; the shape rows and the buttons are
// static records filled anew at each opening.
#pragma once

#include "graphobj.h"

struct modObjDef;

// Counts the faces of the object's mesh and shows the dialog modally.  On
// "Select Checked" every face of a ticked kind gets mark 1 (the others 0)
// and, when there is at least one, the selection becomes one record per
// marked face, pushed in face order; with none it stays.  "Cancel" or the
// close box change nothing.  Nonzero.
int facesStatisticsDialog(modObjDef *obj);
// Fills the fixed widget records and adds them to the dialog.
void buildFacesStatisticsDialog();
// The buttons: the result (1, 0), the dialog closed; 0 ends the modal loop.
int facesStatisticsSelect();
int facesStatisticsCancel();

// The dialog record while it is open (tests).
struct dialogDef *facesStatisticsDialogRecord();
