// 2D shapes with the nesting-orientation rule, shape sets, and their chunks.
#include "shape2d.h"

#include <math.h>
#include <string.h>

#include "geomint.h"

// ---- Owned pointer arrays ------------------------------------------------------------

// Appends item to the array of *count pointers through a new array one
// larger; 0 (nothing changed) when memory runs out.
template <typename T>
static int arrayAppend(T ***array, int *count, T *item)
{
  if (*count < 0 || *count >= INT32_MAX / (int)sizeof(T *))
    return 0;
  T **grown = (T **)memAlloc(((int64_t)*count + 1) * (int64_t)sizeof(T *));
  if (!grown)
    return 0;
  if (*count > 0)
    memcpy(grown, *array, (size_t)*count * sizeof(T *));
  grown[*count] = item;
  // The old block goes only after its pointers are copied, so a failed allocation above leaves the
  // caller's array usable.
  geomFree(*array);
  *array = grown;
  (*count)++;
  return 1;
}

// Takes entry index out of the array (the array freed when it becomes empty)
// and returns it.
template <typename T>
static T *arrayTake(T ***array, int *count, int index)
{
  T *item = (*array)[index];
  // With 4 entries and index 1, the 4 - 1 - 1 = 2 pointers behind it move down one place.
  memmove(*array + index, *array + index + 1, (size_t)(*count - index - 1) * sizeof(T *));
  // An emptied array goes back to NULL, the same state as a new record, and the next arrayAppend
  // starts again from there.
  if (--*count == 0) {
    geomFree(*array);
    *array = NULL;
  }
  return item;
}

// ---- Shapes ---------------------------------------------------------------------------

shape2dDef *shape2dNew(const char *file, int line)
{
  return (shape2dDef *)memCalloc(1, sizeof(shape2dDef), file, line);
}

// Empties the shape but leaves its box as it was, so a caller that keeps the shape has to
// recompute the box afterwards.
static void freeCurves(shape2dDef *shape)
{
  for (int i = 0; i < shape->count; i++)
    curve2dFree(shape->curves[i]);
  geomFree(shape->curves);
  shape->curves = NULL;
  shape->count = 0;
}

void shape2dFree(shape2dDef *shape)
{
  if (!shape)
    return;
  freeCurves(shape);
  memFree(shape);
}

shape2dDef *shape2dCopy(const shape2dDef *shape)
{
  if (!shape)
    return NULL;
  shape2dDef *copy = shape2dNew();
  if (!copy)
    return NULL;
  // Curves are appended directly and not through shape2dAddCurve, so each keeps its direction and
  // the nesting rule is not run again.
  for (int i = 0; i < shape->count; i++) {
    curve2dDef *c = curve2dCopy(shape->curves[i]);
    if (!c || !arrayAppend(&copy->curves, &copy->count, c)) {
      // The curve is not yet in the copy here, so it is freed apart from it.
      curve2dFree(c);
      shape2dFree(copy);
      return NULL;
    }
  }
  copy->minX = shape->minX;
  copy->minY = shape->minY;
  copy->maxX = shape->maxX;
  copy->maxY = shape->maxY;
  return copy;
}

// 1 when curve's point 0 lies inside the polygon.
static int holdsStart(const poly2dDef *poly, const curve2dDef *curve)
{
  // A curve that could not be flattened counts as holding nothing, and a curve without points lies
  // in nothing.
  if (!poly || curve->count <= 0)
    return 0;
  const float p[2] = {curve->points[0].x, curve->points[0].y};
  return poly2dContainsPoint(p, poly);
}

int shape2dAddCurve(shape2dDef *shape, curve2dDef *curve)
{
  if (!shape || !curve)
    return 1;
  // Open curves skip the nesting rule and are only appended.
  if (curve->closed) {
    // An area of exactly zero counts as clockwise.
    curve->clockwise = curve2dSignedArea(curve) > 0.0f ? 0 : 1;
    int depth = 0;
    // The new curve is not in the array yet, so depth counts the curves around it without counting
    // itself.
    for (int i = 0; i < shape->count; i++) {
      poly2dDef *poly = curve2dToPoly2d(shape->curves[i], 12);
      depth += holdsStart(poly, curve);
      poly2dFree(poly);
    }
    poly2dDef *own = curve2dToPoly2d(curve, 12);
    // Each curve that starts inside the new one is now one level deeper, so its outline or hole
    // role flips and its direction must flip too.
    for (int i = 0; i < shape->count; i++)
      if (holdsStart(own, shape->curves[i]))
        curve2dReverse(shape->curves[i]);
    poly2dFree(own);
    // Reverses when direction and depth disagree. At depth 1 a counter-clockwise curve gives 1 ==
    // 1 and is turned into a hole; at depth 0 it gives 1 == 0 and stays; at depth 0 a clockwise
    // one gives 0 == 0 and is turned into an outline.
    if ((curve->clockwise == 0) == ((depth & 1) == 1))
      curve2dReverse(curve);
  }
  if (!arrayAppend(&shape->curves, &shape->count, curve))
    return 1;
  shape->minX = fminf(shape->minX, curve->minX);
  shape->minY = fminf(shape->minY, curve->minY);
  shape->maxX = fmaxf(shape->maxX, curve->maxX);
  shape->maxY = fmaxf(shape->maxY, curve->maxY);
  return 0;
}

void shape2dMerge(shape2dDef *shape, const shape2dDef *other)
{
  if (!shape || !other)
    return;
  for (int i = 0; i < other->count; i++) {
    curve2dDef *c = curve2dCopy(other->curves[i]);
    // shape2dAddCurve also refuses a NULL copy, so a curve that could not be copied or added is
    // dropped and the loop goes on with the next.
    if (shape2dAddCurve(shape, c))
      curve2dFree(c);
  }
}

int shape2dRemoveCurve(shape2dDef *shape, int index)
{
  if (!shape || index < 0 || index >= shape->count)
    return 1;
  curve2dFree(arrayTake(&shape->curves, &shape->count, index));
  // Only the box is renewed; the remaining curves keep the directions they had.
  shape2dBoundsFromCurves(shape);
  return 0;
}

shape2dDef *shape2dBoundsFromCurves(shape2dDef *shape)
{
  if (!shape)
    return NULL;
  shape->minX = shape->minY = shape->maxX = shape->maxY = 0.0f;
  for (int i = 0; i < shape->count; i++) {
    const curve2dDef *c = shape->curves[i];
    // The first curve sets the box instead of widening it, so the zeros above do not count: a
    // single curve from 10 to 20 gives 10 to 20, not 0 to 20.
    if (i == 0) {
      shape->minX = c->minX;
      shape->minY = c->minY;
      shape->maxX = c->maxX;
      shape->maxY = c->maxY;
      continue;
    }
    shape->minX = fminf(shape->minX, c->minX);
    shape->minY = fminf(shape->minY, c->minY);
    shape->maxX = fmaxf(shape->maxX, c->maxX);
    shape->maxY = fmaxf(shape->maxY, c->maxY);
  }
  return shape;
}

shape2dDef *shape2dUpdateBounds(shape2dDef *shape)
{
  if (!shape)
    return NULL;
  // The curves come first because shape2dBoundsFromCurves reads only their stored boxes.
  for (int i = 0; i < shape->count; i++)
    curve2dUpdateBounds(shape->curves[i]);
  return shape2dBoundsFromCurves(shape);
}

void shape2dSelectCorners(shape2dDef *shape)
{
  for (int i = 0; shape && i < shape->count; i++)
    curve2dSelectCorners(shape->curves[i]);
}

void shape2dSelectAll(shape2dDef *shape)
{
  for (int i = 0; shape && i < shape->count; i++)
    curve2dSelectAll(shape->curves[i]);
}

void shape2dDeselectAll(shape2dDef *shape)
{
  for (int i = 0; shape && i < shape->count; i++)
    curve2dDeselectAll(shape->curves[i]);
}

int shape2dPointCount(const shape2dDef *shape)
{
  int n = 0;
  for (int i = 0; shape && i < shape->count; i++)
    n += shape->curves[i]->count;
  return n;
}

shape2dDef *shape2dMove(shape2dDef *shape, float dx, float dy)
{
  if (!shape || shape->count == 0)
    return shape;
  for (int i = 0; i < shape->count; i++)
    curve2dTranslate(shape->curves[i], dx, dy);
  // A shift moves the box exactly, so it is carried along and not rebuilt from the curves.
  shape->minX += dx;
  shape->maxX += dx;
  shape->minY += dy;
  shape->maxY += dy;
  return shape;
}

void shape2dScale(shape2dDef *shape, float sx, float sy)
{
  if (!shape || shape->count == 0)
    return;
  for (int i = 0; i < shape->count; i++)
    curve2dResize(shape->curves[i], sx, sy);
  shape->minX *= sx;
  shape->maxX *= sx;
  shape->minY *= sy;
  shape->maxY *= sy;
}

// Builds one matrix for all the curves and leaves the tests for a NULL or empty shape to
// shape2dTransform.
void shape2dRotate(shape2dDef *shape, int degrees)
{
  mat23Def r;
  shape2dTransform(shape, mat23Rotate(&r, degrees));
}

shape2dDef *shape2dTransform(shape2dDef *shape, const mat23Def *m)
{
  if (!shape || shape->count == 0 || !m)
    return shape;
  for (int i = 0; i < shape->count; i++)
    curve2dTransform(shape->curves[i], m);
  // A turned box is in general not the box of the turned curves, so the union is taken afresh from
  // the boxes stored on the curves.
  return shape2dBoundsFromCurves(shape);
}

void shape2dParallel(shape2dDef *shape, float distance)
{
  if (!shape || shape->count == 0)
    return;
  for (int i = 0; i < shape->count; i++)
    curve2dParallel(shape->curves[i], distance);
  shape2dUpdateBounds(shape);
}

void shape2dCenter(const shape2dDef *shape, float out[2])
{
  if (!shape || shape->count == 0)
    return;
  float sx = 0.0f, sy = 0.0f;
  for (int i = 0; i < shape->count; i++) {
    float c[2];
    curve2dCenter(shape->curves[i], c);
    sx += c[0];
    sy += c[1];
  }
  // Centres (0, 0) and (10, 4) give (5, 2), however different the two curves are in size.
  out[0] = sx / (float)shape->count;
  out[1] = sy / (float)shape->count;
}

// ---- Sets --------------------------------------------------------------------------------

shapeSetDef *shapeSetNew(const char *file, int line)
{
  return (shapeSetDef *)memCalloc(1, sizeof(shapeSetDef), file, line);
}

static void freeShapes(shapeSetDef *set)
{
  for (int i = 0; i < set->count; i++)
    shape2dFree(set->shapes[i]);
  geomFree(set->shapes);
  set->shapes = NULL;
  set->count = 0;
}

void shapeSetFree(shapeSetDef *set)
{
  if (!set)
    return;
  freeShapes(set);
  memFree(set);
}

// Returns no result: when the append fails, count stays the same and the shape is still the
// caller's. shape2dBooleanAll compares count before and after for this reason.
void shapeSetAdd(shapeSetDef *set, shape2dDef *shape)
{
  if (set && shape)
    arrayAppend(&set->shapes, &set->count, shape);
}

// Appends copies of other's shapes; 0 when memory ran out on the way.
static int appendCopies(shapeSetDef *set, const shapeSetDef *other)
{
  for (int i = 0; i < other->count; i++) {
    shape2dDef *s = shape2dCopy(other->shapes[i]);
    if (!s || !arrayAppend(&set->shapes, &set->count, s)) {
      // Only the copy that did not get in is freed; those appended earlier stay in the set for the
      // caller to keep or discard.
      shape2dFree(s);
      return 0;
    }
  }
  return 1;
}

// When memory runs out the set keeps the copies made so far, whereas shapeSetCopy throws a partial
// result away.
void shapeSetAppend(shapeSetDef *set, const shapeSetDef *other)
{
  if (set && other)
    appendCopies(set, other);
}

shapeSetDef *shapeSetCopy(const shapeSetDef *set)
{
  if (!set)
    return NULL;
  shapeSetDef *copy = shapeSetNew();
  if (copy && !appendCopies(copy, set)) {
    shapeSetFree(copy);
    return NULL;
  }
  return copy;
}

void shapeSetRemoveAt(shapeSetDef *set, int index)
{
  if (set && index >= 0 && index < set->count)
    shape2dFree(arrayTake(&set->shapes, &set->count, index));
}

void shapeSetRemove(shapeSetDef *set, shape2dDef *shape)
{
  for (int i = 0; set && i < set->count; i++)
    if (set->shapes[i] == shape) {
      shapeSetRemoveAt(set, i);
      // Stops at the first match, since the removal has shifted the array and freed the shape that
      // the pointer names.
      return;
    }
}

// ---- Chunks ------------------------------------------------------------------------------

int shape2dChunkSize(const shape2dDef *shape)
{
  int n = 0;
  // Every child costs 12 bytes on top of its payload: curves with payloads of 100 and 40 give 112
  // + 52 = 164.
  for (int i = 0; shape && i < shape->count; i++)
    n += curve2dChunkSize(shape->curves[i]) + 12;
  return n;
}

int shape2dChunkWrite(FILE *f, const shape2dDef *shape)
{
  // The length is written before the children, so shape2dChunkSize must match what the curve
  // writers put out. A NULL shape gives a chunk with an empty payload.
  int ok = chunkWriteHeader(f, "shape2d ", shape2dChunkSize(shape));
  for (int i = 0; ok && shape && i < shape->count; i++)
    ok = curve2dChunkWrite(f, shape->curves[i]);
  return ok;
}

int shapeSetChunkSize(const shapeSetDef *set)
{
  int n = 0;
  for (int i = 0; set && i < set->count; i++)
    n += shape2dChunkSize(set->shapes[i]) + 12;
  return n;
}

int shapeSetChunkWrite(FILE *f, const shapeSetDef *set)
{
  int ok = chunkWriteHeader(f, "sha2dset", shapeSetChunkSize(set));
  for (int i = 0; ok && set && i < set->count; i++)
    ok = shape2dChunkWrite(f, set->shapes[i]);
  return ok;
}

// The container loop both readers share: each child of tag `tag` goes to
// readChild, every other child is skipped.  1 when the payload was read whole.
template <typename Read>
static int readChildren(FILE *f, const chunkHeaderDef *h, const char *tag, Read readChild)
{
  if (!h)
    return 0;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sh;
  while (chunkNext(&kids, &sh)) {
    // readChild has to consume the child's payload, as chunkSkip does for other tags, so that the
    // next header is read from the right place.
    if (!(chunkIs(&sh, tag) ? readChild(&sh) : chunkSkip(f, &sh)))
      return 0;
  }
  // The loop ends both at the end of the payload and on a bad header; the failed flag tells the
  // two apart.
  return !kids.failed;
}

shape2dDef *shape2dChunkRead(FILE *f, const chunkHeaderDef *h, shape2dDef *shape)
{
  if (!shape)
    return NULL;
  // The old box survives this call and shape2dAddCurve widens it during the read, which is why
  // success ends with shape2dUpdateBounds.
  freeCurves(shape);
  int ok = readChildren(f, h, "curve2d ", [&](const chunkHeaderDef *sh) {
    curve2dDef *c = curve2dNew(0);
    // Adding comes last in the test, so whenever one of the steps fails the curve is still owned
    // here and is freed here.
    if (!c || !curve2dChunkRead(f, sh, c) || shape2dAddCurve(shape, c)) {
      curve2dFree(c);
      return 0;
    }
    return 1;
  });
  if (!ok) {
    freeCurves(shape);
    shape2dBoundsFromCurves(shape);
    return NULL;
  }
  return shape2dUpdateBounds(shape);
}

int shapeSetChunkRead(FILE *f, const chunkHeaderDef *h, shapeSetDef *set)
{
  if (!set)
    return 0;
  freeShapes(set);
  int ok = readChildren(f, h, "shape2d ", [&](const chunkHeaderDef *sh) {
    shape2dDef *s = shape2dNew();
    // Calls arrayAppend and not shapeSetAdd because the result is needed to know who owns the
    // shape.
    if (!s || !shape2dChunkRead(f, sh, s) || !arrayAppend(&set->shapes, &set->count, s)) {
      shape2dFree(s);
      return 0;
    }
    return 1;
  });
  // One bad child empties the whole set, including the shapes read before it.
  if (!ok)
    freeShapes(set);
  return ok;
}
