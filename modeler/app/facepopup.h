// The face popup that the face tools open at the pointer on the right
// button: the face tools and the face commands.  It shares its menu record
// with the new-face popup.
#pragma once

#include "graphobj.h"

// The view the face popup was last opened on (NULL before).
extern graphObjDef *facePopupView;

// Builds the face popup and shows it at (x, y); nothing when the view's
// window has no dialog.
void openFacePopup(graphObjDef *view, int x, int y);

// Adds the faces sharing an edge with a shown selected face, once each, at
// the front of the selection.  1.
int selectConnectedFaces();
// The same, repeated until every face reachable over shared edges through
// shown faces is selected.  1.
int selectAllConnectedFaces();
