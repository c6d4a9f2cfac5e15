// Equation surfaces: record, sampling into a height raster, chunk.
#include "equa.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "expr.h"
#include "geomint.h"
#include "msgdlg.h"
#include "raster.h"
#include "shapegen.h"

// The point being sampled, read by the variable callback.
static double currentX, currentY;

equaSurfaceDef *equaSurfaceNew(const char *expression, float xMin, float xMax, float xStep, float yMin, float yMax,
                               float yStep)
{
  equaSurfaceDef *s = (equaSurfaceDef *)memCalloc(1, sizeof(equaSurfaceDef));
  if (!s)
    return NULL;
  // The record keeps its own copy of the text. A NULL expression stays NULL, and equaSurfaceRaster
  // then compiles it as an empty string.
  if (expression && !(s->expression = memStrdup(expression))) {
    memFree(s);
    return NULL;
  }
  s->xMin = xMin;
  s->xMax = xMax;
  s->xStep = xStep;
  s->yMin = yMin;
  s->yMax = yMax;
  s->yStep = yStep;
  return s;
}

void equaSurfaceFree(equaSurfaceDef *s)
{
  if (!s)
    return;
  geomFree(s->expression);
  memFree(s);
}

equaSurfaceDef *equaSurfaceCopy(const equaSurfaceDef *s)
{
  if (!s)
    return NULL;
  return equaSurfaceNew(s->expression, s->xMin, s->xMax, s->xStep, s->yMin, s->yMax, s->yStep);
}

double equaSurfaceVariable(const char *name)
{
  if (name && name[0] && !name[1]) {
    if (name[0] == 'x' || name[0] == 'X')
      return currentX;
    if (name[0] == 'y' || name[0] == 'Y')
      return currentY;
  }
  return 0.0;
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN gives 0 and values beyond the int32
// range stick at its ends, because converting those directly would be undefined.
int32_t equaSurfaceHeight(double value)
{
  if (value != value)
    return 0;
  if (value >= 2147483647.0)
    return INT32_MAX;
  if (value <= -2147483648.0)
    return INT32_MIN;
  return (int32_t)value;
}

// Makes *step positive in place (0 becomes 1) and returns the sample count, or 0 for an unusable
// axis. For min 0, max 10, step -2.5 the step becomes 2.5 and the count 4: samples fall at 0, 2.5,
// 5 and 7.5, so max itself is left out.
int equaSurfaceAxisSamples(float min, float max, float *step)
{
  if (*step < 0)
    *step = -*step;
  else if (*step == 0)
    *step = 1.0f;
  if (!isfinite(min) || !isfinite(max) || !isfinite(*step))
    return 0;
  // A side past the limit has no raster to hold it.
  float q = (max - min) / *step;
  // Written as a negation so that a NaN quotient fails too; a reversed range gives a negative q
  // and is refused here as well.
  if (!(q >= 2.0f) || q >= (float)EQUA_MAX_SIDE + 1.0f)
    return 0;
  return (int)q;
}

// Both axes are worked out before the test, so both steps in the record are normalised even when
// the result is 0. The product is taken in 64 bits to keep it from overflowing.
int equaSurfaceSamples(equaSurfaceDef *s, int *nx, int *ny)
{
  int x = equaSurfaceAxisSamples(s->xMin, s->xMax, &s->xStep);
  int y = equaSurfaceAxisSamples(s->yMin, s->yMax, &s->yStep);
  *nx = x;
  *ny = y;
  return x && y && (int64_t)x * y <= EQUA_MAX_SAMPLES;
}

// The caller frees the raster. On NULL, *error is nonzero only if evaluating a sample failed; a
// bad range, a failed compile or lack of memory leaves it 0.
rasterDef *equaSurfaceRaster(equaSurfaceDef *s, int *error)
{
  *error = 0;
  int nx, ny;
  if (!s || !equaSurfaceSamples(s, &nx, &ny))
    return NULL;
  // The text is compiled once; x and y are bound to their slots, any other
  // name reads 0 as the variable callback gives it.
  exprProgramDef *prog = exprCompile(s->expression ? s->expression : "");
  rasterDef *r = prog ? rasterNew(nx, ny, 0) : NULL;
  if (!r) {
    exprProgramFree(prog);
    return NULL;
  }
  int count = exprVariableCount(prog);
  // The extra slot keeps data() pointing at a real element when the expression has no variables.
  std::vector<double> slots((size_t)count + 1, 0.0);
  std::vector<int> xSlots, ySlots;
  for (int k = 0; k < count; k++) {
    const char *name = exprVariableName(prog, k);
    if (strcmp(name, "x") == 0)
      xSlots.push_back(k);
    else if (strcmp(name, "y") == 0)
      ySlots.push_back(k);
  }
  double y = s->yMin;
  for (int j = 0; j < ny; j++) {
    double x = s->xMin;
    for (int k : ySlots)
      slots[k] = y;
    uint32_t *row = r->pixels + (int64_t)j * nx;
    for (int i = 0; i < nx; i++) {
      for (int k : xSlots)
        slots[k] = x;
      double v = exprRunSlots(prog, slots.data(), error);
      if (*error) {
        exprProgramFree(prog);
        rasterFree(r);
        return NULL;
      }
      // Negative heights are stored as their two's complement bits, so -1 becomes 0xFFFFFFFF.
      row[i] = (uint32_t)equaSurfaceHeight(v);
      x += s->xStep;
    }
    y += s->yStep;
  }
  exprProgramFree(prog);
  return r;
}

obj3dDef *equaSurfaceToObj3d(equaSurfaceDef *s)
{
  int error;
  rasterDef *r = equaSurfaceRaster(s, &error);
  if (!r) {
    // Only a failed evaluation is reported to the user; the other failures return NULL silently.
    if (error)
      warningDialog("Evalaute expression", "Error !", "Ok", NULL, NULL);
    return NULL;
  }
  obj3dDef *mesh = obj3dFromHeightRaster(r, 1.0f, NULL);
  rasterFree(r);
  return mesh;
}

// ---- Chunk ------------------------------------------------------------------------------

int equaSurfaceChunkSize(const equaSurfaceDef *s)
{
  // Six floats take 24 of the 36 bytes. The -1 for an oversized text makes equaSurfaceChunkWrite
  // stop before it writes anything.
  int n = stringChunkSize(s->expression);
  return n < 0 || n > INT32_MAX - 36 ? -1 : n + 36;
}

int equaSurfaceChunkWrite(FILE *f, const equaSurfaceDef *s)
{
  int size = equaSurfaceChunkSize(s);
  return size >= 0 && chunkWriteHeader(f, "surfac3d", size) && chunkWriteFloat(f, s->xMin) &&
         chunkWriteFloat(f, s->xMax) && chunkWriteFloat(f, s->xStep) && chunkWriteFloat(f, s->yMin) &&
         chunkWriteFloat(f, s->yMax) && chunkWriteFloat(f, s->yStep) && stringChunkWrite(f, s->expression);
}

equaSurfaceDef *equaSurfaceChunkRead(FILE *f, chunkHeaderDef *h)
{
  if (!h || h->length < 24)
    return NULL;
  equaSurfaceDef *s = equaSurfaceNew(NULL, 0, 0, 0, 0, 0, 0);
  if (!s)
    return NULL;
  // This order must match the order equaSurfaceChunkWrite uses.
  float *fields[6] = {&s->xMin, &s->xMax, &s->xStep, &s->yMin, &s->yMax, &s->yStep};
  int ok = 1;
  for (float *v : fields)
    ok = ok && chunkReadFloat(f, v);
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 24);
  chunkHeaderDef sub;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "string  ")) {
      char *text = NULL;
      ok = stringChunkRead(f, &sub, &text);
      if (ok) {
        // A later string chunk replaces an earlier one, and the record takes over the text.
        geomFree(s->expression);
        s->expression = text;
      }
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  // The loop also ends when chunkNext fails, so the flag tells a broken chunk from a normal end.
  ok = ok && !kids.failed;
  if (!ok) {
    equaSurfaceFree(s);
    return NULL;
  }
  return s;
}
