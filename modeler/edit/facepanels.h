// Face mode's parameter panels with their field callbacks, over the plain
// panels' cells (same cell order):
//   "Sel. Faces"    object name, face number (Enter selects that face) or
//                   face count, points, properties
//   "Face Extrude"  the extrusion distance (tool 38)
//   "Face Scale"    the scale factor (tool 39)
//   "Face Rotate"   the three angles, -180..180 (tool 40)
//   "Small Face"    the inner faces' size in percent, 0..100 (tool 42)
// Each field applies its value to the face operation in progress and redraws
// the views.
#pragma once

#include "graphobj.h"

// Puts the five builders, the fillers of the tool panels and freeFacePanels
// in paramPanelSlots.  A mode initialiser.
void facePanelsInstall();

// The panels' builders: the frame, made and wired on the first call; NULL
// when it cannot be made.
graphObjDef *buildSelFacesPanel();
graphObjDef *buildFaceExtrudePanel();
graphObjDef *buildFaceScalePanel();
graphObjDef *buildFaceRotatePanel();
graphObjDef *buildSmallFacePanel();
// At exit: every built panel's cells freed (built again at a later start).
void freeFacePanels();

// Field callbacks; each 1.
int onFaceNumberField(graphObjDef *w);
int onFaceExtrudeField(graphObjDef *w);
int onFaceScaleField(graphObjDef *w);
int onFaceRotateFields(graphObjDef *w);
int onSmallFaceField(graphObjDef *w);
