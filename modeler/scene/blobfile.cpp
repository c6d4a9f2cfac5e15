// Blob files: the "blob3d  " chunk with its component chunks, and the .blb
// text import.
#include "blobfile.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "actlog.h"

#include "meshchunk.h"
#include "paths.h"
#include "poly3d.h"
#include "sceneint.h"

namespace {

int writeFloats(FILE *f, const float *v, int n)
{
  // Stops at the first value that fails, so nothing more is written after an error.
  int ok = 1;
  for (int i = 0; ok && i < n; i++)
    ok = chunkWriteFloat(f, v[i]);
  return ok;
}

// Refuses values that are not finite: bounds and cell counts grow from them.
int readFloats(FILE *f, float *v, int n)
{
  int ok = 1;
  // With n = 0 nothing is read and v is not touched, so floatArrayChunkRead can pass NULL for an
  // empty array.
  for (int i = 0; ok && i < n; i++)
    ok = chunkReadFloat(f, &v[i]) && isfinite(v[i]);
  return ok;
}

// A sub-chunk's share of its container: 12 + its payload, or -1.
int64_t part(int64_t payload)
{
  return payload < 0 ? -1 : 12 + payload;
}

// One unknown size (-1) makes the total -1, so an error deep in a component reaches the chunk that
// holds it. Adding in 64 bits lets a total beyond a 32-bit length be noticed instead of wrapping.
int64_t sum(std::initializer_list<int64_t> parts)
{
  int64_t s = 0;
  for (int64_t p : parts) {
    if (p < 0)
      return -1;
    s += p;
  }
  return s > INT32_MAX ? -1 : s;
}

// ---- Per kind -------------------------------------------------------------------------------

int blobSphereChunkSize(const blobSphereDef *) { return 20; }

int blobSphereChunkWrite(FILE *f, const blobSphereDef *s)
{
  // Five floats of 4 bytes make the 20 bytes of the header. The order must match
  // blobSphereChunkRead, and radius2 is left out because the reader derives it.
  const float v[5] = {s->centre.x, s->centre.y, s->centre.z, s->radius, s->strength};
  return chunkWriteHeader(f, "blobsphr", 20) && writeFloats(f, v, 5);
}

int blobSphereChunkRead(FILE *f, const chunkHeaderDef *h, blobSphereDef *s)
{
  float v[5];
  if (h->length < 20 || !readFloats(f, v, 5))
    return 0;
  s->centre.x = v[0];
  s->centre.y = v[1];
  s->centre.z = v[2];
  s->radius = v[3];
  s->radius2 = v[3] * v[3];
  s->strength = v[4];
  // A chunk longer than the known fields is accepted and its remaining bytes are passed over,
  // which leaves the file at the start of the next chunk.
  chunkHeaderDef rest = {"", h->length - 20};
  return chunkSkip(f, &rest);
}

int blobEllipseChunkSize(const blobEllipseDef *) { return 76; }

int blobEllipseChunkWrite(FILE *f, const blobEllipseDef *e)
{
  // Seven floats here and twelve in the axes make 19 * 4 = 76 bytes.
  const float v[7] = {e->centre.x, e->centre.y, e->centre.z, e->radii[0], e->radii[1], e->radii[2], e->strength};
  return chunkWriteHeader(f, "blobelli", 76) && writeFloats(f, v, 7) && writeFloats(f, e->axes.m, 12);
}

int blobEllipseChunkRead(FILE *f, const chunkHeaderDef *h, blobEllipseDef *e)
{
  float v[7];
  if (h->length < 76 || !readFloats(f, v, 7) || !readFloats(f, e->axes.m, 12))
    return 0;
  e->centre.x = v[0];
  e->centre.y = v[1];
  e->centre.z = v[2];
  for (int i = 0; i < 3; i++)
    e->radii[i] = v[3 + i];
  e->strength = v[6];
  // Comes after the radii and axes are filled in, since the chunk stores no inverses.
  blobEllipseUpdateInverses(e);
  chunkHeaderDef rest = {"", h->length - 76};
  return chunkSkip(f, &rest);
}

// The fixed part is radius, strength and twelve matrix floats, 14 * 4 = 56 bytes. A missing mesh
// or shape set adds nothing, and a negative size from either makes the result -1.
int blobFaceChunkSize(const blobFaceDef *fc)
{
  return (int)sum({56, fc->mesh ? part(obj3dChunkSize(fc->mesh, NULL)) : 0,
                   fc->shapes ? part(shapeSetChunkSize(fc->shapes)) : 0});
}

int blobFaceChunkWrite(FILE *f, const blobFaceDef *fc)
{
  const float v[2] = {fc->radius, fc->strength};
  int size = blobFaceChunkSize(fc);
  // The size is tested before the header goes out, so a face that cannot be measured writes
  // nothing.
  int ok = size >= 0 && chunkWriteHeader(f, "blobface", size) && writeFloats(f, v, 2) &&
           writeFloats(f, fc->matrix.m, 12);
  if (ok && fc->mesh)
    ok = obj3dChunkWrite(f, fc->mesh, NULL);
  if (ok && fc->shapes)
    ok = shapeSetChunkWrite(f, fc->shapes);
  return ok;
}

// A mesh read for its shape only: its materials and texture pyramids are let
// go (the faces take the default material), and its planes are computed.
obj3dDef *readFaceMesh(FILE *f, chunkHeaderDef *h)
{
  obj3dDef *m = obj3dNew();
  char **names = NULL;
  listDef *materials = NULL;
  if (!m || !obj3dChunkRead(f, h, m, &names, &materials)) {
    obj3dFree(m);
    return NULL;
  }
  // The faces are switched to defaultMat before the materials read with the mesh are freed.
  for (int i = 0; i < m->nbFaces; i++)
    face3dSetMaterial(&m->faces[i], &defaultMat);
  meshMaterialsFree(&materials);
  textureNamesFree(names);
  meshFreePyramids(m);
  obj3dComputeFacePlanes(m);
  return m;
}

// A return of 0 can leave fc partly filled; blobCompChunkRead then frees the whole component, with
// whatever mesh or shapes it already holds.
int blobFaceChunkRead(FILE *f, const chunkHeaderDef *h, blobFaceDef *fc)
{
  float v[2];
  if (h->length < 56 || !readFloats(f, v, 2) || !readFloats(f, fc->matrix.m, 12))
    return 0;
  fc->radius = v[0];
  fc->radius2 = v[0] * v[0];
  fc->strength = v[1];
  // Limits the sub-chunks to what is left after the 56 fixed bytes.
  chunkReaderDef kids = chunkReaderOf(f, h->length - 56);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    // The first mesh is kept; a second one falls through to the skip at the end, and the same goes
    // for shape sets.
    if (chunkIs(&sub, "object3d") && !fc->mesh) {
      if (!(fc->mesh = readFaceMesh(f, &sub)))
        return 0;
    } else if (chunkIs(&sub, "sha2dset") && !fc->shapes) {
      fc->shapes = shapeSetNew();
      if (!fc->shapes || !shapeSetChunkRead(f, &sub, fc->shapes))
        return 0;
    } else if (!chunkSkip(f, &sub)) {
      return 0;
    }
  }
  // chunkNext ending the loop does not by itself mean success, so the reader's failed flag
  // decides.
  return !kids.failed;
}

// The radius of every curve point's slot, written as "ffvalarr".
int splinePoints(const blobSplineDef *s)
{
  return s->curve ? s->curve->count : 0;
}

int blobSplineChunkSize(const blobSplineDef *s)
{
  // The radius array is sized by the curve's points, not by radiusCount. A curve of 5 points adds
  // 12 + 4 + 5 * 4 = 36 bytes for it; without points there is no such sub-chunk.
  int n = splinePoints(s);
  return (int)sum({8, s->curve ? part(curve3dChunkSize(s->curve)) : 0,
                   n > 0 ? part(floatArrayChunkSize(NULL, n)) : 0});
}

int blobSplineChunkWrite(FILE *f, const blobSplineDef *s)
{
  int size = blobSplineChunkSize(s);
  int ok = size >= 0 && chunkWriteHeader(f, "blobspli", size) && chunkWriteInt(f, s->radiusMode) &&
           chunkWriteFloat(f, s->strength);
  if (ok && s->curve)
    ok = curve3dChunkWrite(f, s->curve);
  int n = splinePoints(s);
  if (ok && n > 0) {
    // A temporary array of exactly n entries keeps the written data equal to the size already in
    // the header. With 3 radii and 5 points the 3 are copied and the other 2 stay as memCalloc
    // left them; surplus radii are dropped.
    float *r = (float *)memCalloc(n, sizeof(float));
    ok = r != NULL;
    if (ok) {
      if (s->radii && s->radiusCount > 0)
        memcpy(r, s->radii, (size_t)(s->radiusCount < n ? s->radiusCount : n) * sizeof(float));
      ok = floatArrayChunkWrite(f, r, n);
    }
    sceneFree(r);
  }
  return ok;
}

int blobSplineChunkRead(FILE *f, const chunkHeaderDef *h, blobSplineDef *s)
{
  int32_t mode;
  if (h->length < 8 || !chunkReadInt(f, &mode) || !readFloats(f, &s->strength, 1))
    return 0;
  s->radiusMode = mode;
  int gotCurve = 0, gotRadii = 0;
  chunkReaderDef kids = chunkReaderOf(f, h->length - 8);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "curve3d ") && !gotCurve) {
      // Read into a new curve first, so the spline's present curve is replaced only after the read
      // succeeded.
      curve3dDef *c = curve3dNew(0);
      if (!c || !curve3dChunkRead(f, &sub, c)) {
        curve3dFree(c);
        return 0;
      }
      curve3dFree(s->curve);
      s->curve = c;
      gotCurve = 1;
    } else if (chunkIs(&sub, "ffvalarr") && !gotRadii) {
      float *r;
      int n = floatArrayChunkRead(f, &sub, &r);
      if (n < 0)
        return 0;
      sceneFree(s->radii);
      s->radii = r;
      // Taken from the file as it is, so it may differ from the curve's number of points;
      // blobSplineChunkWrite evens that out.
      s->radiusCount = n;
      gotRadii = 1;
    } else if (!chunkSkip(f, &sub)) {
      return 0;
    }
  }
  return !kids.failed;
}

}  // namespace

// ---- Components -----------------------------------------------------------------------------

int blobCompChunkSize(const blobCompDef *c)
{
  // A null component is given kind -1, matches no case and ends in the -1 below.
  switch (c ? c->kind : -1) {
    case BLOB_SPHERE:
      return blobSphereChunkSize((const blobSphereDef *)c);
    case BLOB_ELLIPSE:
      return blobEllipseChunkSize((const blobEllipseDef *)c);
    case BLOB_FACE:
      return blobFaceChunkSize((const blobFaceDef *)c);
    case BLOB_SPLINE:
      return blobSplineChunkSize((const blobSplineDef *)c);
  }
  return -1;
}

int blobCompChunkWrite(FILE *f, const blobCompDef *c)
{
  // The kind chooses the cast, so it must name the structure that c really is. Null or an unlisted
  // kind writes nothing and returns 0.
  switch (c ? c->kind : -1) {
    case BLOB_SPHERE:
      return blobSphereChunkWrite(f, (const blobSphereDef *)c);
    case BLOB_ELLIPSE:
      return blobEllipseChunkWrite(f, (const blobEllipseDef *)c);
    case BLOB_FACE:
      return blobFaceChunkWrite(f, (const blobFaceDef *)c);
    case BLOB_SPLINE:
      return blobSplineChunkWrite(f, (const blobSplineDef *)c);
  }
  return 0;
}

// Returns 1 with a component the caller then owns, 0 for an unknown kind and -1 on failure. With 0
// nothing has been read from the file, so the caller still has to skip the chunk.
int blobCompChunkRead(FILE *f, const chunkHeaderDef *h, blobCompDef **out)
{
  *out = NULL;
  const point3dDef origin = {};
  blobCompDef *c = NULL;
  int ok = 0;
  if (chunkIs(h, "blobsphr")) {
    c = blobSphereNew(&origin, 0, 0);
    ok = c && blobSphereChunkRead(f, h, (blobSphereDef *)c);
  } else if (chunkIs(h, "blobelli")) {
    c = blobEllipseNew(&origin, 0, 0);
    ok = c && blobEllipseChunkRead(f, h, (blobEllipseDef *)c);
  } else if (chunkIs(h, "blobface")) {
    c = blobFaceNew(0, 0);
    ok = c && blobFaceChunkRead(f, h, (blobFaceDef *)c);
  } else if (chunkIs(h, "blobspli")) {
    c = blobSplineNew(0);
    ok = c && blobSplineChunkRead(f, h, (blobSplineDef *)c);
  } else {
    return 0;
  }
  if (!ok) {
    // Freed through the component's own function, which suits whichever kind was created above.
    if (c)
      c->free(c);
    return -1;
  }
  *out = c;
  return 1;
}

// ---- Blob -----------------------------------------------------------------------------------

int blobChunkSize(const blobDef *blob)
{
  if (!blob)
    return -1;
  // The threshold and the count take 4 bytes each. The running total is 64 bits wide and tested
  // after each addition, before it could pass for a smaller int.
  int64_t n = 8;
  for (int i = 0; i < blob->count; i++) {
    int64_t p = part(blobCompChunkSize(blob->components[i]));
    if (p < 0 || (n += p) > INT32_MAX)
      return -1;
  }
  return (int)n;
}

int blobChunkWrite(FILE *f, const blobDef *blob)
{
  int size = blobChunkSize(blob);
  int ok = size >= 0 && chunkWriteHeader(f, "blob3d  ", size) && chunkWriteFloat(f, blob->threshold) &&
           chunkWriteInt(f, blob->count);
  for (int i = 0; ok && i < blob->count; i++)
    ok = blobCompChunkWrite(f, blob->components[i]);
  return ok;
}

// The old components go before anything is read, so a failed read leaves the blob empty and not as
// it was.
int blobChunkRead(FILE *f, const chunkHeaderDef *h, blobDef *blob)
{
  if (!blob || !h)
    return 0;
  while (blob->count > 0)
    blobRemoveComponent(blob, blob->count - 1);
  int32_t count = 0;
  if (h->length < 8 || !readFloats(f, &blob->threshold, 1) || !chunkReadInt(f, &count) || count < 0)
    return 0;
  chunkReaderDef kids = chunkReaderOf(f, h->length - 8);
  chunkHeaderDef sub;
  int got = 0;
  while (got >= 0 && chunkNext(&kids, &sub)) {
    blobCompDef *c = NULL;
    got = blobCompChunkRead(f, &sub, &c);
    // An unknown kind of component is stepped over rather than refused; only a failing skip ends
    // the read.
    if (got == 0 && !chunkSkip(f, &sub))
      got = -1;
    // blobAddComponent takes over c when it succeeds; otherwise c still belongs to this loop and
    // is freed here. Fewer components than the stored count are accepted.
    if (got > 0 && (blob->count >= count || !blobAddComponent(blob, c)))
      c->free(c);  // past the stored count
  }
  if (got < 0 || kids.failed) {
    while (blob->count > 0)
      blobRemoveComponent(blob, blob->count - 1);
    return 0;
  }
  return 1;
}

// ---- Float arrays ---------------------------------------------------------------------------

int floatArrayChunkSize(const float *, int n)
{
  // The limit is tested before multiplying, so 4 + 4 * n cannot overflow. The values are not
  // looked at, which is why blobSplineChunkSize can pass NULL.
  return n < 0 || n > (INT32_MAX - 4) / 4 ? -1 : 4 + 4 * n;
}

int floatArrayChunkWrite(FILE *f, const float *values, int n)
{
  return floatArrayChunkSize(values, n) >= 0 && chunkWriteHeader(f, "ffvalarr", 4 + 4 * n) &&
         chunkWriteInt(f, n) && writeFloats(f, values, n);
}

// Returns the number of values, or -1 on failure. An empty array is a success with 0 and a NULL
// pointer; otherwise the caller owns the array.
int floatArrayChunkRead(FILE *f, const chunkHeaderDef *h, float **out)
{
  *out = NULL;
  int32_t n = 0;
  // The count is checked against the chunk's length before memory is asked for: a length of 24 has
  // room for (24 - 4) / 4 = 5 values, so a count of 6 is refused.
  if (h->length < 4 || !chunkReadInt(f, &n) || n < 0 || n > (h->length - 4) / 4)
    return -1;
  float *v = n > 0 ? (float *)memCalloc(n, sizeof(float)) : NULL;
  chunkHeaderDef rest = {"", h->length - 4 - 4 * n};
  if ((n > 0 && !v) || !readFloats(f, v, n) || !chunkSkip(f, &rest)) {
    sceneFree(v);
    return -1;
  }
  *out = v;
  return n;
}

// ---- Text import ------------------------------------------------------------------------------

int blobReadText(blobDef *blob, const char *path, int *firstSkipped)
{
  if (firstSkipped)
    *firstSkipped = 0;
  FILE *f = blob && path ? fileOpen(path, "rb") : NULL;
  if (!f)
    return 0;
  // Whole lines of any length; one longer than the format's 1022 characters
  // is no line of the format (read in pieces it would pass for two).
  std::string line;
  int lineNumber = 0;
  auto readLine = [&]() {
    line.clear();
    // An int, so that EOF stays distinct from a byte of value 255.
    int ch;
    while ((ch = fgetc(f)) != EOF && ch != '\n')
      line.push_back((char)ch);
    // A last line without a line break still counts; just an end of file with nothing before it
    // ends the reading.
    if (ch == EOF && line.empty())
      return false;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Comment and blank lines are counted too, so the number reported matches the line in the
    // file.
    lineNumber++;
    return true;
  };
  auto next = [&]() {
    while (readLine())
      if (line.empty() || line[0] != ';')
        return true;
    return false;
  };
  const size_t longest = 1022;
  // The first line that is not a comment must hold the threshold. Text without a number, a blank
  // line, an overlong line and a plain 0 all give 0 and end the import before the blob is changed.
  float threshold = next() && line.size() <= longest ? strtof(line.c_str(), NULL) : 0.0f;
  if (threshold == 0.0f) {
    fclose(f);
    return 0;
  }
  blob->threshold = threshold;
  // Done only after the threshold was accepted, so a file refused above leaves the old components
  // in place.
  while (blob->count > 0)
    blobRemoveComponent(blob, blob->count - 1);
  while (next()) {
    if (line.find_first_not_of(" \t") == std::string::npos)
      continue;
    float x, y, z, strength, radius;
    // The line holds strength before radius, while blobSphereNew takes the radius first. "0 0 0 1
    // 2.5" is a sphere at the origin with strength 1 and radius 2.5. Text after the fifth number
    // is ignored.
    if (line.size() > longest || sscanf(line.c_str(), "%g %g %g %g %g", &x, &y, &z, &strength, &radius) != 5) {
      logPrintInt("blob: import, skipped line %d", lineNumber);
      if (firstSkipped && !*firstSkipped)
        *firstSkipped = lineNumber;
      continue;
    }
    point3dDef c = {};
    c.x = x;
    c.y = y;
    c.z = z;
    blobCompDef *s = blobSphereNew(&c, radius, strength);
    // A sphere the blob did not take still belongs to this loop and is freed, and the import goes
    // on with the next line.
    if (s && !blobAddComponent(blob, s))
      s->free(s);
  }
  fclose(f);
  return 1;
}
