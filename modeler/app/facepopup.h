// The face popup that the face tools open at the pointer on the right
// button: the face tools, the face commands and the selection commands; and
// the face-selection sub-mode's smaller popup.  Both share their menu record
// with the new-face popup.
//
// Each selection command works on the first record's object and does
// nothing on an empty selection.  Those that select by a criterion replace
// the selection by the matching faces, hidden ones too, pushed in face index
// order; with no match the selection stays and a warning says so.
#pragma once

#include "graphobj.h"

// The view the face popup was last opened on (NULL before).
extern graphObjDef *facePopupView;

// Builds the face popup (21 entries) and shows it at (x, y); nothing when the
// view's window has no dialog.
void openFacePopup(graphObjDef *view, int x, int y);
// The sub-mode's popup (8 entries) at (x, y); nothing likewise.
void openSelFacePopup(graphObjDef *view, int x, int y);

// Adds the faces sharing an edge with a shown selected face, once each, at
// the front of the selection.  1.
int selectConnectedFaces();
// The same, repeated until every face reachable over shared edges through
// shown faces is selected.  1.
int selectAllConnectedFaces();
// The faces of the material chosen in the material chooser.  1.
int selectFacesByMaterial();
// The faces of one smooth group, chosen in a list of the groups that have
// faces ("%d (%d faces)"); the empty first line or Cancel changes nothing.  1.
int selectFacesBySmoothGroup();
// The faces whose normal makes at most the typed angle (brought into
// 0..180) with the direction towards the viewer of facePopupView.  1.
int selectVisibleFaces();
// The faces the object's texture projectors list; indices outside the mesh
// are passed over.  1.
int selectProjectorFaces();
// The "Faces Statistics" dialog on the object.  1.
int openFacesStatistics();
