// The parameter panels of the blob mode: the blob itself and the one
// selected component, by its kind.
//
//   "Blob"     threshold, preview grid step, component count
//   "Sphere"   centre, radius, strength
//   "Ellipse"  centre, the three radii, strength
//   "Spline"   the selected spline point and its radius (greyed without
//              one), strength, the radius mode ("Smooth", "Linear")
//   "Obj"      centre of the mesh's box (typing moves the mesh), radius,
//              strength; face, cube, cylinder and cone components
//
// The area shows "Blob" in the blob mode and, with exactly one component
// selected, the panel of its kind below (blobComponentKind, blobmode.h).
// Each panel is built on first need and kept until freeBlobPanels.  Every
// edit rebuilds the object view's preview and redraws the views.
#pragma once

#include "graphobj.h"

// Puts the five builders, their fillers and freeOwner[PO_BLOB] in
// paramPanelSlots.  Called by shapesInstall.
void blobPanelsInstall();

graphObjDef *buildBlobPanel();
graphObjDef *buildBlobSpherePanel();
graphObjDef *buildBlobEllipsePanel();
graphObjDef *buildBlobSplinePanel();
graphObjDef *buildBlobObjPanel();
// Frees the built panels and forgets them (at exit).
void freeBlobPanels();

// Field callbacks (1).  "Blob": a negative threshold becomes 0, a grid step
// of 0 or below is ignored.  The component panels change something only
// while exactly one component of their kind is selected.
int blobPanelChanged(graphObjDef *w);
int blobSpherePanelChanged(graphObjDef *w);
int blobEllipsePanelChanged(graphObjDef *w);
int blobSplinePanelChanged(graphObjDef *w);
int blobObjPanelChanged(graphObjDef *w);
