// The projector mode's parameter panels, about the current projector:
//   "Projector"       type, faces covered, texture name (shown), name (typed)
//   "Luminosity"      the colour texture's brightness in the UV views
//   "Position"        the centre (plane, cylinder and sphere projectors)
//   "Plane proj."     width and height
//   "Cylinder Proj."  height and loops
//   "UV Proj."        the UV tool's selection kind and its number or count
//   "UV Coord."       the UV selection's centre, typed to move it
//   "Axis proj."      "Set" buttons squaring the projector to x, y or z
// Plane, cylinder and sphere projectors are edited through their gizmo
// (sizes stored / 10), then projectorApply maps them again; each callback
// ends by refilling the area and refreshing everything.  Without a current
// projector (or gizmo, where it writes one) a callback does nothing.
#pragma once

#include "graphobj.h"

// Puts the panels' builders and fillers and the owner's free function in
// paramPanelSlots (called by animInstall).
void projectorPanelsInstall();

void buildProjectorPanel();
void buildLuminosityPanel();
void buildProjPositionPanel();
void buildPlaneProjPanel();
void buildCylinderProjPanel();
void buildUvProjPanel();
void buildUvCoordPanel();
void buildAxisProjPanel();
void freeProjectorPanels();

// Field callbacks; each 1.
int projectorNameEdited(graphObjDef *w);
int projectorCenterEdited(graphObjDef *w);
int planeProjSizeEdited(graphObjDef *w);
int cylinderProjEdited(graphObjDef *w);
int uvCoordEdited(graphObjDef *w);
int luminosityEdited(graphObjDef *w);
int setProjectorAxisX(graphObjDef *w);
int setProjectorAxisY(graphObjDef *w);
int setProjectorAxisZ(graphObjDef *w);
