// Equation surfaces: a height field z = f(x, y) given as an expression text
// (expr.h) sampled over an x and a y range by fixed steps, its mesh, its
// chunk "surfac3d", and the modal "Surface Equation" window that asks for
// the expression and the ranges.
//
// The mesh has unit spacing whatever the ranges: sample (i, j) becomes vertex
// ((i - nx/2), (j - ny/2), the value truncated to a whole number), the
// heights then shifted so that their mid-range lies at 0, two triangles per
// grid cell (obj3dFromHeightRaster).
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "graphobj.h"
#include "obj3d.h"
#include "raster.h"

struct equaSurfaceDef {
  char *expression;  // owned; NULL reads as the empty text
  float xMin, xMax, xStep;
  float yMin, yMax, yStep;
};

// The largest number of samples (nx x ny) a surface is built with, and
// along one axis (the side of the height raster).
enum { EQUA_MAX_SAMPLES = 1 << 22, EQUA_MAX_SIDE = RASTER_MAX_SIDE };

// A record holding a copy of expression (NULL: none) and the six values;
// NULL when memory runs out.
equaSurfaceDef *equaSurfaceNew(const char *expression, float xMin, float xMax, float xStep, float yMin, float yMax,
                               float yStep);
// Frees the expression and the record; NULL is ignored.
void equaSurfaceFree(equaSurfaceDef *s);
// A copy with its own expression; NULL gives NULL.
equaSurfaceDef *equaSurfaceCopy(const equaSurfaceDef *s);

// The sample count of one axis's range: a negative step is made positive
// and a zero step becomes 1 (written back), then trunc((max - min) / step);
// 0 when a value is not finite or the count is below 2 or past
// EQUA_MAX_SIDE.
int equaSurfaceAxisSamples(float min, float max, float *step);
// The sample counts along x and y (equaSurfaceAxisSamples, the steps
// written back into the record).  0 when either axis has none or the
// samples would pass EQUA_MAX_SAMPLES; 1 otherwise.
int equaSurfaceSamples(equaSurfaceDef *s, int *nx, int *ny);
// The heights of the surface in a new nx x ny raster (pixel (i, j) the
// sample at x = xMin + i xStep, y = yMin + j yStep); NULL with *error 1 at
// the first point whose evaluation fails, NULL with *error 0 for ranges
// equaSurfaceSamples refuses or when memory runs out.
rasterDef *equaSurfaceRaster(equaSurfaceDef *s, int *error);
// The surface's mesh, owned by the caller.  The expression is evaluated at
// x = xMin + i xStep, y = yMin + j yStep (sums repeated in doubles) for i <
// nx and j < ny, so the maxima of ranges of whole steps are not sampled; a
// value truncates towards zero and saturates at the 32-bit limits (NaN
// gives 0).  An expression error shows the "Error !" box and gives NULL;
// ranges equaSurfaceSamples refuses give NULL without a box.
obj3dDef *equaSurfaceToObj3d(equaSurfaceDef *s);
// The variable callback of the evaluation: "x" the current x, "y" the
// current y, any other name 0.
double equaSurfaceVariable(const char *name);
// A height of the surface: value truncated towards zero, INT32_MAX and
// INT32_MIN past them, 0 for NaN.
int32_t equaSurfaceHeight(double value);

// ---- Chunk "surfac3d" ---------------------------------------------------------------
//
//   offset  size  field (big-endian)
//   0       4     xMin, float
//   4       4     xMax
//   8       4     xStep
//   12      4     yMin
//   16      4     yMax
//   20      4     yStep
//   24      rest  the "string  " chunk of the expression, NUL included
// Payload length stringChunkSize(expression) + 36.

int equaSurfaceChunkSize(const equaSurfaceDef *s);
// Writes the whole chunk; 1 when every byte was written.
int equaSurfaceChunkWrite(FILE *f, const equaSurfaceDef *s);
// Reads a payload whose header h was read: the six floats, then within the
// rest the "string  " sub-chunk (other tags stepped over; without one the
// expression stays NULL).  A new record, or NULL for a payload shorter than
// 24 bytes, a bad sub-chunk or a short file (nothing left allocated).
equaSurfaceDef *equaSurfaceChunkRead(FILE *f, chunkHeaderDef *h);

// ---- The "Surface Equation" window -------------------------------------------------

// Runs the modal window, its fields showing start's expression and values
// when start is given (what they last held otherwise): a new record on "Ok",
// NULL on "Cancel" or when the window cannot open.
equaSurfaceDef *equaSurfaceDialog(equaSurfaceDef *start);
// Builds the window's widgets, the first time only.
void buildEquaSurfaceDialog();
// The buttons: note the answer and close the window.  0.
int equaSurfaceDialogOk(graphObjDef *w);
int equaSurfaceDialogCancel(graphObjDef *w);
// Closes the window.
void equaSurfaceDialogClose();
// Tests: the window forgotten and its widgets to be built afresh.
void equaSurfaceDialogReset();
