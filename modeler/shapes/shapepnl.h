// The parameter panels of the 2D shape and 3D curve modes: counts, the box
// of the selected shapes, typed moves, turns and scales of the selected
// shapes, the parameters of a generated circle, rectangle or polygon, and
// the coordinates and continuity of one selected point.
//
//   "Shape"        shape count; curves and points of the selected shapes
//   "Sel. Shapes"  centre (typing moves the shapes) and half extent
//   "Move", "Rotate", "Free Scale", "Unif. Scale"
//                  typed values and "Proceed"; turns and scales act about
//                  the mean of the selected shapes' centres
//   "Circle", "Rectangle", "Polygon"
//                  the generated curve of the one selected shape; an edit
//                  makes the curve again and puts it back where the old
//                  one's matrix had taken it
//   "Sel. Point"   x, y and the continuity of the one selected 2D point
//   "3d Curve"     point count of the 3D curve
//   "Sel. Point"   x, y, z and the continuity of the one selected 3D point
//
// Each panel is built on first need and kept until freeCurvePanels.  Float
// fields step by the document's grid step of their axis.
#pragma once

#include "graphobj.h"

// Puts the twelve builders, their fillers and freeOwner[PO_CURVE] in
// paramPanelSlots.  Called by shapesInstall.
void shapePanelsInstall();

graphObjDef *buildShapePanel();
graphObjDef *buildSelShapesPanel();
graphObjDef *buildShapeMovePanel();
graphObjDef *buildShapeRotatePanel();
graphObjDef *buildShapeFreeScalePanel();
graphObjDef *buildShapeUnifScalePanel();
graphObjDef *buildCirclePanel();
graphObjDef *buildRectanglePanel();
graphObjDef *buildPolygonPanel();
graphObjDef *buildShapePointPanel();
graphObjDef *buildCurve3dPanel();
graphObjDef *buildCurve3dPointPanel();
// Frees the built panels and forgets them (at exit).
void freeCurvePanels();

// Widget callbacks (1).  Without a selected shape or point they do nothing.
int selShapesCenterXChanged(graphObjDef *w);
int selShapesCenterYChanged(graphObjDef *w);
int shapeMoveProceed(graphObjDef *w);
int shapeRotateProceed(graphObjDef *w);
int shapeFreeScaleProceed(graphObjDef *w);
int shapeUnifScaleProceed(graphObjDef *w);
int circlePanelChanged(graphObjDef *w);
int rectanglePanelChanged(graphObjDef *w);
int polygonPanelChanged(graphObjDef *w);
int shapePointPanelChanged(graphObjDef *w);
int curve3dPointPanelChanged(graphObjDef *w);
