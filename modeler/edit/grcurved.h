// The curve graph: a small widget that shows an open 2D polyline on a
// scrollable, zoomable grid and lets the user drag, add and remove its points
// with the mouse; a change callback reports every edit.  Used for radial and
// height profiles: the Stretch deformer's profile and the curve edit window's
// plot are two configurations of it.
#pragma once

#include <stdint.h>

#include "graphobj.h"
#include "poly2d.h"

struct curveGraphDef {
  int hScroll;                // 0..1000, 500 when made
  int vScroll;
  int vDragging;              // 1 while the vertical scroll bar owns the mouse
  int hDragging;
  uint8_t curveColor;         // curve and point boxes, 210 when made
  uint8_t axesColor;          // axes and labels, 180
  uint8_t gridLineColor;      // grid lines, 172
  float zoom;                 // pixels per unit, 1.0 when made
  float gridStep;             // units, 0.1 when made; 0 or less: no grid
  int smooth;                 // 1: drawn as a Catmull-Rom spline through the points
  poly2dDef *points;          // owned
  int lockFirstX, lockFirstY, lockLastX, lockLastY;  // 1 keeps that coordinate
  float xMin, xMax, yMin, yMax;  // allowed point range, also the scroll range
  const char *xLabel;         // not owned
  const char *yLabel;
  graphObjCallbackFn onChange;  // after every point edit; may be NULL
  int scrollUnits;            // 1: the view offsets are 500 - hScroll and vScroll - 500
                              // units, whatever the range; 0 (when made): the scroll
                              // positions span the range
};

// A new application widget with the template's header, drawn and driven by
// the functions below, holding a new record with the values above; NULL for
// a NULL template or when memory runs out.
graphObjDef *curveGraphNew(const graphObjHeaderDef *header);
// Frees the points, the record and the widget; 0 for NULL, else 1.
int curveGraphFree(graphObjDef *w);
int curveGraphDraw(graphObjDef *w);
int curveGraphEvent(int kind, int x, int y, int key, graphObjDef *w);
// The record of a curve graph widget, or NULL.
curveGraphDef *curveGraphOf(graphObjDef *w);
// The pixel of a point and the point under a pixel.
void curveGraphPixel(graphObjDef *w, float x, float y, int *px, int *py);
void curveGraphWorld(graphObjDef *w, int px, int py, float *x, float *y);

// Square outline (x - half, y - half)..(x + half, y + half) in the current colour.
void drawPointBox(int x, int y, int half);
// Foot of the perpendicular from p on the line through a and b (a when they coincide).
void lineFootPoint(const poly2dPointDef *a, const poly2dPointDef *b, const poly2dPointDef *p, poly2dPointDef *out);
// The foot when it lies within the segment's box, else the end nearer to it.
void segmentClosestPoint(const poly2dPointDef *a, const poly2dPointDef *b, const poly2dPointDef *p,
                         poly2dPointDef *out);
// Tests: forgets the grabbed point.
void curveGraphReset();
