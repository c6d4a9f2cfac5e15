// 2D shapes and shape sets.  A shape groups 2D curves into an outline with
// its holes: when a closed curve joins a shape, its direction is made to
// agree with its nesting, so a curve inside an even number of the shape's
// curves runs counter-clockwise (an outline) and one inside an odd number
// clockwise (a hole).  A shape set is the collection the 2D-shape editor
// edits and the builders take.  Stored as "shape2d " and "sha2dset".
//
// Shape operations other than shape2dAddCurve, shape2dMerge,
// shape2dRemoveCurve and the chunk functions do nothing for a NULL or empty
// shape.  Arrays grow by allocating a new array and copying the pointers.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "curve2d.h"
#include "mat23.h"

struct shape2dDef {
  int count;                  // number of curves
  curve2dDef **curves;        // owned array of owned curves; NULL when empty
  float minX, minY, maxX, maxY;  // the shape's box; all zero when new or empty
};

struct shapeSetDef {
  int count;                  // number of shapes
  shape2dDef **shapes;        // owned array of owned shapes; NULL when empty
};

// Empty shape, box zero; NULL when memory runs out.  Free with shape2dFree.
shape2dDef *shape2dNew(const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees every curve, the array and the record; NULL is ignored.
void shape2dFree(shape2dDef *shape);
// Deep copy (curves and box); NULL gives NULL.
shape2dDef *shape2dCopy(const shape2dDef *shape);
// Takes the curve into the shape (which then owns it).  A closed curve gets
// clockwise from its signed area; every curve of the shape whose point 0 lies
// inside it is reversed; then it is reversed itself when its direction
// disagrees with the number of the shape's curves that hold its point 0
// (flattened with 12 steps per span).  The box grows to take in the curve's
// box (an empty shape's box holds the origin until shape2dUpdateBounds).
// 0; 1 with nothing changed when either is NULL or memory runs out (the
// curve then stays the caller's).
int shape2dAddCurve(shape2dDef *shape, curve2dDef *curve);
// Adds a copy of each of other's curves in order with shape2dAddCurve.
void shape2dMerge(shape2dDef *shape, const shape2dDef *other);
// Frees curve index and closes the gap (the array freed when the shape
// becomes empty); box from the curves' boxes.  0; 1 for a NULL shape or an
// index out of range.
int shape2dRemoveCurve(shape2dDef *shape, int index);
// Box = union of the curves' stored boxes; all zero when empty.  Returns shape.
shape2dDef *shape2dBoundsFromCurves(shape2dDef *shape);
// Recomputes every curve's box, then shape2dBoundsFromCurves.  Returns shape.
shape2dDef *shape2dUpdateBounds(shape2dDef *shape);
void shape2dSelectCorners(shape2dDef *shape);
void shape2dSelectAll(shape2dDef *shape);
void shape2dDeselectAll(shape2dDef *shape);
// Total number of points (handles included); 0 for NULL.
int shape2dPointCount(const shape2dDef *shape);
// curve2dTranslate on every curve; the box is translated.  Returns shape.
shape2dDef *shape2dMove(shape2dDef *shape, float dx, float dy);
// curve2dResize on every curve; the four box values are multiplied.
void shape2dScale(shape2dDef *shape, float sx, float sy);
// curve2dRotate on every curve; box from the curves.
void shape2dRotate(shape2dDef *shape, int degrees);
// curve2dTransform on every curve; box from the curves.  Returns shape.
shape2dDef *shape2dTransform(shape2dDef *shape, const mat23Def *m);
// curve2dParallel on every curve, then every box recomputed.
void shape2dParallel(shape2dDef *shape, float distance);
// Mean of the curves' centres, each curve weighing the same; out untouched
// for an empty shape.
void shape2dCenter(const shape2dDef *shape, float out[2]);

// Empty set; free with shapeSetFree.
shapeSetDef *shapeSetNew(const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees every shape, the array and the record; NULL is ignored.
void shapeSetFree(shapeSetDef *set);
// Deep copy; NULL gives NULL.
shapeSetDef *shapeSetCopy(const shapeSetDef *set);
// Appends the shape, the set taking ownership; nothing when either is NULL.
void shapeSetAdd(shapeSetDef *set, shape2dDef *shape);
// Appends a copy of each of other's shapes.
void shapeSetAppend(shapeSetDef *set, const shapeSetDef *other);
// Frees the shape at index and closes the gap (the array freed when the set
// becomes empty); nothing for an index out of range.
void shapeSetRemoveAt(shapeSetDef *set, int index);
// shapeSetRemoveAt of the given shape (found by pointer); nothing when it is
// not in the set.
void shapeSetRemove(shapeSetDef *set, shape2dDef *shape);

// ---- Chunks ------------------------------------------------------------------------
//
//   "shape2d "  one "curve2d " chunk per curve, in the shape's order; payload
//               length the sum of (curve payload + 12); the box is not stored
//   "sha2dset"  one "shape2d " chunk per shape, in the set's order
//
// Sizes are payload lengths; writers write the whole chunk and return 1 when
// every byte was written.

int shape2dChunkSize(const shape2dDef *shape);
int shape2dChunkWrite(FILE *f, const shape2dDef *shape);
// Reads a "shape2d " payload whose header h the caller read, replacing the
// shape's curves: each "curve2d " is read into a new curve taken in with
// shape2dAddCurve (so the nesting rule applies again), other tags are
// skipped, the box is recomputed last.  Returns shape, or NULL for a bad
// payload with the shape left empty.
shape2dDef *shape2dChunkRead(FILE *f, const chunkHeaderDef *h, shape2dDef *shape);
int shapeSetChunkSize(const shapeSetDef *set);
int shapeSetChunkWrite(FILE *f, const shapeSetDef *set);
// Reads a "sha2dset" payload, replacing the set's shapes: each "shape2d "
// gives a new shape, other tags are skipped.  1 on success; 0 for a bad
// payload with the set left empty.
int shapeSetChunkRead(FILE *f, const chunkHeaderDef *h, shapeSetDef *set);
