// The 3D polyline: a plain list of points, what a 3D curve flattens to and
// what the skin, extrude and spline builders take as a path.  Stored as the
// chunk "poly3d  " (inside the legacy history node "csgpol3d").
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "vec3d.h"

struct poly3dDef {
  int count;              // number of points
  point3dDef *points;     // owned; only x, y, z have meaning (the working
                          // triples are zero when made); NULL when count is 0
};

// A polyline of count zeroed points; NULL for a negative count or when memory
// runs out.  Free with poly3dFree.
poly3dDef *poly3dNew(int count, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees the points and the record; NULL is ignored.
void poly3dFree(poly3dDef *poly);
// Deep copy; NULL gives NULL.
poly3dDef *poly3dCopy(const poly3dDef *poly);
// Every point's x, y, z becomes m applied to it (rotation and translation).
void poly3dTransform(poly3dDef *poly, const mat3dDef *m);

// ---- Chunk "poly3d  " -------------------------------------------------------------
//
//   offset  size        field
//   0       4           count, 32-bit signed
//   4       12 count    points: x, y, z as IEEE float bits
// All big-endian; payload length 4 + 12 count.

int poly3dChunkSize(const poly3dDef *poly);
// Writes the whole chunk; 1 when every byte was written.
int poly3dChunkWrite(FILE *f, const poly3dDef *poly);
// Reads a payload whose header h the caller read into an existing record,
// replacing its points; the count must fit the payload (bytes past the points
// are stepped over).  1 on success; 0 with the record left empty otherwise.
int poly3dChunkRead(FILE *f, const chunkHeaderDef *h, poly3dDef *poly);
