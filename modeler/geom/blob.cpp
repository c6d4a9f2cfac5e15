// Blobs: the blob and component records, the fields and boxes of the four
// kinds, their transformations, and the two polygonisers.
#include "blob.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "geomint.h"
#include "poly2d.h"
#include "poly3d.h"

namespace {

vec3dDef vecOf(const float p[3]) { return {p[0], p[1], p[2]}; }

float dist2(const vec3dDef &a, const vec3dDef &b)
{
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void setBox(float min[3], float max[3], const vec3dDef &c, const float half[3])
{
  const float v[3] = {c.x, c.y, c.z};
  for (int i = 0; i < 3; i++) {
    min[i] = v[i] - half[i];
    max[i] = v[i] + half[i];
  }
}

void clearBox(float min[3], float max[3])
{
  for (int i = 0; i < 3; i++)
    min[i] = max[i] = 0;
}

// m applied to the point p (rotation and translation).
vec3dDef transformed(const mat3dDef *m, const vec3dDef &p)
{
  vec3dDef out;
  vec3dTransform(&out, &p, m);
  return out;
}

void setPos(vec3dDef *d, const vec3dDef &v)
{
  d->x = v.x;
  d->y = v.y;
  d->z = v.z;
}

template <typename T>
T *compAlloc(int kind)
{
  T *c = (T *)memCalloc(1, sizeof(T), __FILE__, __LINE__);
  if (c)
    c->kind = kind;
  return c;
}

// ---- Sphere ---------------------------------------------------------------------------------

blobSphereDef *asSphere(const blobCompDef *c)
{
  return c && c->kind == BLOB_SPHERE ? (blobSphereDef *)c : NULL;
}

void sphereBounds(blobCompDef *c, float min[3], float max[3])
{
  blobSphereDef *s = asSphere(c);
  if (!s)
    return clearBox(min, max);
  const float half[3] = {s->radius, s->radius, s->radius};
  setBox(min, max, s->centre, half);
}

float sphereField(blobCompDef *c, const float p[3])
{
  blobSphereDef *s = asSphere(c);
  if (!s)
    return 0;
  float d2 = dist2(vecOf(p), s->centre);
  return d2 < s->radius2 ? s->strength * (1 - d2 / s->radius2) : 0;
}

void sphereSaveRef(blobCompDef *c)
{
  if (blobSphereDef *s = asSphere(c)) {
    s->refCentre = s->centre;
    s->refRadius = s->radius;
  }
}

void sphereRestoreRef(blobCompDef *c)
{
  if (blobSphereDef *s = asSphere(c)) {
    s->centre = s->refCentre;
    s->radius = s->refRadius;
    s->radius2 = s->radius * s->radius;
  }
}

void sphereTranslate(blobCompDef *c, const float o[3])
{
  if (blobSphereDef *s = asSphere(c))
    setPos(&s->centre, {s->refCentre.x + o[0], s->refCentre.y + o[1], s->refCentre.z + o[2]});
}

void sphereScale(blobCompDef *c, const mat3dDef *m)
{
  if (blobSphereDef *s = asSphere(c)) {
    float f = fmaxf(fabsf(m->m[0]), fmaxf(fabsf(m->m[5]), fabsf(m->m[10])));
    s->radius = s->refRadius * f;
    s->radius2 = s->radius * s->radius;
    setPos(&s->centre, transformed(m, s->refCentre));
  }
}

void sphereRotate(blobCompDef *c, const mat3dDef *m)
{
  if (blobSphereDef *s = asSphere(c))
    setPos(&s->centre, transformed(m, s->refCentre));
}

void plainFree(blobCompDef *c)
{
  geomFree(c);
}

blobCompDef *sphereCopy(const blobCompDef *c)
{
  blobSphereDef *s = asSphere(c), *d = s ? compAlloc<blobSphereDef>(BLOB_SPHERE) : NULL;
  if (d)
    *d = *s;
  return d;
}

// ---- Ellipse --------------------------------------------------------------------------------

blobEllipseDef *asEllipse(const blobCompDef *c)
{
  return c && c->kind == BLOB_ELLIPSE ? (blobEllipseDef *)c : NULL;
}

}  // namespace

void blobEllipseUpdateInverses(blobEllipseDef *e)
{
  for (int i = 0; i < 3; i++)
    e->invRadii[i] = e->radii[i] != 0.0f ? 1.0f / e->radii[i] : 0.0f;
  mat3dIdentity(&e->invAxes);
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++)
      e->invAxes.m[r * 4 + k] = e->axes.m[k * 4 + r];
}

namespace {

void ellipseBounds(blobCompDef *c, float min[3], float max[3])
{
  blobEllipseDef *e = asEllipse(c);
  if (!e)
    return clearBox(min, max);
  float half[3];
  for (int i = 0; i < 3; i++) {
    const float *a = &e->axes.m[i * 4];
    half[i] = sqrtf(a[0] * e->radii[0] * a[0] * e->radii[0] + a[1] * e->radii[1] * a[1] * e->radii[1] +
                    a[2] * e->radii[2] * a[2] * e->radii[2]);
  }
  setBox(min, max, e->centre, half);
}

float ellipseField(blobCompDef *c, const float p[3])
{
  blobEllipseDef *e = asEllipse(c);
  if (!e)
    return 0;
  vec3dDef d = {p[0] - e->centre.x, p[1] - e->centre.y, p[2] - e->centre.z}, q;
  vec3dRotate(&q, &d, &e->invAxes);
  q.x *= e->invRadii[0];
  q.y *= e->invRadii[1];
  q.z *= e->invRadii[2];
  float len = vec3dLength(&q);
  return len < 1 ? e->strength * (1 - len) : 0;
}

void ellipseSaveRef(blobCompDef *c)
{
  if (blobEllipseDef *e = asEllipse(c)) {
    e->refCentre = e->centre;
    memcpy(e->refRadii, e->radii, sizeof e->radii);
    e->refAxes = e->axes;
  }
}

void ellipseRestoreRef(blobCompDef *c)
{
  if (blobEllipseDef *e = asEllipse(c)) {
    e->centre = e->refCentre;
    memcpy(e->radii, e->refRadii, sizeof e->radii);
    e->axes = e->refAxes;
    blobEllipseUpdateInverses(e);
  }
}

void ellipseTranslate(blobCompDef *c, const float o[3])
{
  if (blobEllipseDef *e = asEllipse(c))
    setPos(&e->centre, {e->refCentre.x + o[0], e->refCentre.y + o[1], e->refCentre.z + o[2]});
}

void ellipseScale(blobCompDef *c, const mat3dDef *m)
{
  if (blobEllipseDef *e = asEllipse(c)) {
    vec3dDef diag = {m->m[0], m->m[5], m->m[10]}, s;
    vec3dRotate(&s, &diag, &e->invAxes);
    e->radii[0] = e->refRadii[0] * s.x;
    e->radii[1] = e->refRadii[1] * s.y;
    e->radii[2] = e->refRadii[2] * s.z;
    setPos(&e->centre, transformed(m, e->refCentre));
    blobEllipseUpdateInverses(e);
  }
}

void ellipseRotate(blobCompDef *c, const mat3dDef *m)
{
  if (blobEllipseDef *e = asEllipse(c)) {
    mat3dMul(&e->axes, &e->refAxes, m);
    e->axes.m[3] = e->axes.m[7] = e->axes.m[11] = 0;
    setPos(&e->centre, transformed(m, e->refCentre));
    blobEllipseUpdateInverses(e);
  }
}

blobCompDef *ellipseCopy(const blobCompDef *c)
{
  blobEllipseDef *e = asEllipse(c), *d = e ? compAlloc<blobEllipseDef>(BLOB_ELLIPSE) : NULL;
  if (d)
    *d = *e;
  return d;
}

// ---- Face -----------------------------------------------------------------------------------

blobFaceDef *asFace(const blobCompDef *c)
{
  return c && c->kind == BLOB_FACE ? (blobFaceDef *)c : NULL;
}

void faceBounds(blobCompDef *c, float min[3], float max[3])
{
  blobFaceDef *fc = asFace(c);
  clearBox(min, max);
  if (!fc || !fc->mesh || fc->mesh->nbFaces <= 0)
    return;
  const obj3dDef *m = fc->mesh;
  int first = 1;
  for (int f = 0; f < m->nbFaces; f++)
    for (int k = 0; k < m->faces[f].nbPoints; k++) {
      int v = m->faces[f].vertexIndexes[k];
      if (v < 0 || v >= m->nbVertices)
        continue;
      const float p[3] = {m->vertices[v].x, m->vertices[v].y, m->vertices[v].z};
      for (int i = 0; i < 3; i++) {
        min[i] = first || p[i] < min[i] ? p[i] : min[i];
        max[i] = first || p[i] > max[i] ? p[i] : max[i];
      }
      first = 0;
    }
  if (first)
    return;
  for (int i = 0; i < 3; i++) {
    min[i] -= fc->radius;
    max[i] += fc->radius;
  }
}

float faceField(blobCompDef *c, const float p[3])
{
  blobFaceDef *fc = asFace(c);
  if (!fc || !fc->mesh || fc->mesh->nbFaces <= 0)
    return 0;
  const obj3dDef *m = fc->mesh;
  const vec3dDef pt = vecOf(p);
  float best = -1;
  for (int f = 0; f < m->nbFaces; f++) {
    const face3dDef &face = m->faces[f];
    float l = face.D - vec3dDot(&face.norm, &pt);
    if (!fc->shapes && l > 0)
      continue;
    vec3dDef q = {pt.x + l * face.norm.x, pt.y + l * face.norm.y, pt.z + l * face.norm.z};
    float value;
    if (obj3dFaceContainsPoint(&q, m, f)) {
      value = l * l;
    } else {
      value = -1;
      for (int k = 0; k < face.nbPoints; k++) {
        int a = face.vertexIndexes[k], b = face.vertexIndexes[(k + 1) % face.nbPoints];
        if (a < 0 || b < 0 || a >= m->nbVertices || b >= m->nbVertices)
          continue;
        vec3dDef cp;
        segment3dClosestPoint(&cp, &pt, &m->vertices[a], &m->vertices[b]);
        float d = dist2(cp, pt);
        if (value < 0 || d < value)
          value = d;
      }
      if (value < 0)
        continue;
    }
    if (best < 0 || value < best)
      best = value;
  }
  if (best < 0)
    return fc->strength;
  return best < fc->radius2 ? fc->strength * (1 - best / fc->radius2) : 0;
}

void faceSaveRef(blobCompDef *c)
{
  blobFaceDef *fc = asFace(c);
  if (!fc)
    return;
  if (fc->mesh && obj3dReserveSaved(fc->mesh))
    for (int v = 0; v < fc->mesh->nbVertices; v++) {
      const vertex3dDef &p = fc->mesh->vertices[v];
      fc->mesh->saved[v] = {p.x, p.y, p.z};
    }
  fc->refMatrix = fc->matrix;
}

// 1 when every vertex of the component's mesh has its reference (the mesh's
// saved position); a mesh without one is left alone, as nothing was saved.
static int faceHasRef(const blobFaceDef *fc)
{
  const obj3dDef *m = fc->mesh;
  return !m || m->nbVertices <= 0 || (m->saved && m->nbSaved >= m->nbVertices);
}

void faceRestoreRef(blobCompDef *c)
{
  blobFaceDef *fc = asFace(c);
  if (!fc || !faceHasRef(fc))
    return;  // nothing saved yet
  for (int v = 0; fc->mesh && v < fc->mesh->nbVertices; v++)
    setPos(&fc->mesh->vertices[v], obj3dSavedPosition(fc->mesh, v));
  if (fc->mesh)
    obj3dComputeFacePlanes(fc->mesh);
  fc->matrix = fc->refMatrix;
}

// Every vertex from its reference under m; the placement becomes m x refMatrix.
void faceApply(blobFaceDef *fc, const mat3dDef *m)
{
  if (!faceHasRef(fc))
    return;  // nothing saved yet
  for (int v = 0; fc->mesh && v < fc->mesh->nbVertices; v++)
    setPos(&fc->mesh->vertices[v], transformed(m, obj3dSavedPosition(fc->mesh, v)));
  if (fc->mesh)
    obj3dComputeFacePlanes(fc->mesh);
  mat3dMul(&fc->matrix, &fc->refMatrix, m);
}

void faceTranslate(blobCompDef *c, const float o[3])
{
  if (blobFaceDef *fc = asFace(c)) {
    mat3dDef t;
    mat3dIdentity(&t);
    t.m[3] = o[0];
    t.m[7] = o[1];
    t.m[11] = o[2];
    faceApply(fc, &t);
  }
}

void faceScale(blobCompDef *c, const mat3dDef *m)
{
  if (blobFaceDef *fc = asFace(c))
    faceApply(fc, m);
}

void faceFree(blobCompDef *c)
{
  if (blobFaceDef *fc = asFace(c)) {
    obj3dFree(fc->mesh);
    shapeSetFree(fc->shapes);
  }
  geomFree(c);
}

blobCompDef *faceCopy(const blobCompDef *c)
{
  blobFaceDef *fc = asFace(c);
  if (!fc)
    return NULL;
  blobFaceDef *d = (blobFaceDef *)blobFaceNew(fc->radius, fc->strength);
  if (!d)
    return NULL;
  d->matrix = fc->matrix;
  d->mesh = fc->mesh ? obj3dCopy(fc->mesh) : NULL;
  d->shapes = fc->shapes ? shapeSetCopy(fc->shapes) : NULL;
  if ((fc->mesh && !d->mesh) || (fc->shapes && !d->shapes)) {
    faceFree(d);
    return NULL;
  }
  return d;
}

// ---- Spline ---------------------------------------------------------------------------------

blobSplineDef *asSpline(const blobCompDef *c)
{
  return c && c->kind == BLOB_SPLINE ? (blobSplineDef *)c : NULL;
}

// The radius of anchor j (0 past the stored ones).
float radiusAt(const blobSplineDef *s, int j)
{
  return j >= 0 && j < s->radiusCount && s->radii ? s->radii[j] : 0.0f;
}

void splineBounds(blobCompDef *c, float min[3], float max[3])
{
  clearBox(min, max);
  point3dDef *pts;
  float *r;
  int n = blobSplineSample(c, &pts, &r);
  for (int i = 0; i < n; i++) {
    const float p[3] = {pts[i].x, pts[i].y, pts[i].z};
    for (int k = 0; k < 3; k++) {
      min[k] = i == 0 ? p[k] - r[i] : fminf(min[k], p[k] - r[i]);
      max[k] = i == 0 ? p[k] + r[i] : fmaxf(max[k], p[k] + r[i]);
    }
  }
  geomFree(pts);
  geomFree(r);
}

// The field of a tube of strength around the n samples P with radii r.
float splineFieldOf(float strength, const point3dDef *P, const float *r, int n, const float p[3])
{
  // A curve of one sample has no segment: it adds nothing.
  if (n < 2)
    return 0;
  const vec3dDef pt = vecOf(p);
  vec3dDef C, cp;
  segment3dClosestPoint(&C, &pt, &P[0], &P[1]);
  float d = sqrtf(dist2(C, pt));
  int at = 0;
  for (int i = 1; i + 1 < n; i++) {
    segment3dClosestPoint(&cp, &pt, &P[i], &P[i + 1]);
    float di = sqrtf(dist2(cp, pt));
    if (di < d) {
      d = di;
      C = cp;
      at = i;
    }
  }
  if (d < r[at] || d < r[at + 1]) {
    float seg = sqrtf(dist2(P[at + 1], P[at]));
    float rad = seg > 0 ? r[at] + sqrtf(dist2(C, P[at])) * (r[at + 1] - r[at]) / seg : r[at];
    if (d < rad)
      return strength * (1 - d * d / (rad * rad));
  }
  return 0;
}

float splineField(blobCompDef *c, const float p[3])
{
  blobSplineDef *s = asSpline(c);
  point3dDef *P = NULL;
  float *r = NULL;
  int n = s ? blobSplineSample(c, &P, &r) : 0;
  float field = s ? splineFieldOf(s->strength, P, r, n, p) : 0;
  geomFree(P);
  geomFree(r);
  return field;
}

void splineSaveRef(blobCompDef *c)
{
  blobSplineDef *s = asSpline(c);
  if (!s || !s->curve)
    return;
  geomFree(s->refPoints);
  geomFree(s->refRadii);
  s->refPoints = NULL;
  s->refRadii = NULL;
  s->refCount = s->refRadiusCount = 0;
  int n = s->curve->count;
  if (n > 0 && (s->refPoints = (point3dDef *)memCalloc(n, sizeof(point3dDef))) != NULL) {
    for (int i = 0; i < n; i++)
      setPos(&s->refPoints[i], {s->curve->points[i].x, s->curve->points[i].y, s->curve->points[i].z});
    s->refCount = n;
  }
  if (s->radiusCount > 0 && (s->refRadii = (float *)memAlloc((int64_t)s->radiusCount * 4)) != NULL) {
    memcpy(s->refRadii, s->radii, (size_t)s->radiusCount * 4);
    s->refRadiusCount = s->radiusCount;
  }
}

// Curve points from the reference under m (NULL: moved by offset).
void splineApply(blobSplineDef *s, const mat3dDef *m, const float *offset)
{
  if (!s->curve || !s->refPoints)
    return;  // nothing saved yet
  for (int i = 0; i < s->curve->count && i < s->refCount; i++) {
    vec3dDef v = {s->refPoints[i].x, s->refPoints[i].y, s->refPoints[i].z};
    if (m)
      v = transformed(m, v);
    else
      v = {v.x + offset[0], v.y + offset[1], v.z + offset[2]};
    curve3dPointDef &q = s->curve->points[i];
    q.x = v.x;
    q.y = v.y;
    q.z = v.z;
  }
  curve3dUpdateBounds(s->curve);
}

void splineRestoreRef(blobCompDef *c)
{
  blobSplineDef *s = asSpline(c);
  if (!s)
    return;
  const float zero[3] = {0, 0, 0};
  splineApply(s, NULL, zero);
  if (s->refRadii)
    memcpy(s->radii, s->refRadii, (size_t)(s->refRadiusCount < s->radiusCount ? s->refRadiusCount : s->radiusCount) * 4);
}

void splineTranslate(blobCompDef *c, const float o[3])
{
  if (blobSplineDef *s = asSpline(c))
    splineApply(s, NULL, o);
}

void splineScale(blobCompDef *c, const mat3dDef *m)
{
  if (blobSplineDef *s = asSpline(c))
    splineApply(s, m, NULL);
}

void splineFree(blobCompDef *c)
{
  if (blobSplineDef *s = asSpline(c)) {
    geomFree(s->refPoints);
    geomFree(s->refRadii);
    curve3dFree(s->curve);
    geomFree(s->radii);
  }
  geomFree(c);
}

// A copy of n radii (at least one entry per curve point), zero past the source.
float *radiiCopy(const float *src, int have, int n)
{
  float *r = n > 0 ? (float *)memCalloc(n, sizeof(float)) : NULL;
  if (r && src)
    memcpy(r, src, (size_t)(have < n ? have : n) * sizeof(float));
  return r;
}

blobCompDef *splineCopy(const blobCompDef *c)
{
  blobSplineDef *s = asSpline(c);
  if (!s)
    return NULL;
  blobSplineDef *d = (blobSplineDef *)blobSplineNew(s->strength);
  if (!d)
    return NULL;
  curve3dFree(d->curve);
  geomFree(d->radii);
  d->curve = curve3dCopy(s->curve);
  int n = s->curve ? s->curve->count : 0;
  n = n > s->radiusCount ? n : s->radiusCount;
  d->radii = radiiCopy(s->radii, s->radiusCount, n);
  d->radiusCount = d->radii ? n : 0;
  d->radiusMode = s->radiusMode;
  if ((s->curve && !d->curve) || (n > 0 && !d->radii)) {
    splineFree(d);
    return NULL;
  }
  return d;
}

}  // namespace

// ---- Constructors ---------------------------------------------------------------------------

blobCompDef *blobSphereNew(const point3dDef *centre, float radius, float strength)
{
  blobSphereDef *s = compAlloc<blobSphereDef>(BLOB_SPHERE);
  if (!s)
    return NULL;
  s->bounds = sphereBounds;
  s->field = sphereField;
  s->saveRef = sphereSaveRef;
  s->restoreRef = sphereRestoreRef;
  s->translate = sphereTranslate;
  s->scale = sphereScale;
  s->rotate = sphereRotate;
  s->free = plainFree;
  s->copy = sphereCopy;
  if (centre)
    setPos(&s->centre, *centre);
  s->radius = radius;
  s->radius2 = radius * radius;
  s->strength = strength;
  return s;
}

blobCompDef *blobEllipseNew(const point3dDef *centre, float radius, float strength)
{
  blobEllipseDef *e = compAlloc<blobEllipseDef>(BLOB_ELLIPSE);
  if (!e)
    return NULL;
  e->bounds = ellipseBounds;
  e->field = ellipseField;
  e->saveRef = ellipseSaveRef;
  e->restoreRef = ellipseRestoreRef;
  e->translate = ellipseTranslate;
  e->scale = ellipseScale;
  e->rotate = ellipseRotate;
  e->free = plainFree;
  e->copy = ellipseCopy;
  if (centre)
    setPos(&e->centre, *centre);
  e->radii[0] = e->radii[1] = e->radii[2] = radius;
  mat3dIdentity(&e->axes);
  blobEllipseUpdateInverses(e);
  e->strength = strength;
  return e;
}

blobCompDef *blobFaceNew(float radius, float strength)
{
  blobFaceDef *f = compAlloc<blobFaceDef>(BLOB_FACE);
  if (!f)
    return NULL;
  f->bounds = faceBounds;
  f->field = faceField;
  f->saveRef = faceSaveRef;
  f->restoreRef = faceRestoreRef;
  f->translate = faceTranslate;
  f->scale = faceScale;
  f->rotate = faceScale;
  f->free = faceFree;
  f->copy = faceCopy;
  mat3dIdentity(&f->matrix);
  mat3dIdentity(&f->refMatrix);
  f->radius = radius;
  f->radius2 = radius * radius;
  f->strength = strength;
  return f;
}

blobCompDef *blobSplineNew(float strength)
{
  blobSplineDef *s = compAlloc<blobSplineDef>(BLOB_SPLINE);
  if (!s)
    return NULL;
  s->bounds = splineBounds;
  s->field = splineField;
  s->saveRef = splineSaveRef;
  s->restoreRef = splineRestoreRef;
  s->translate = splineTranslate;
  s->scale = splineScale;
  s->rotate = splineScale;
  s->free = splineFree;
  s->copy = splineCopy;
  s->curve = curve3dNewSegment(20.0f);
  s->radii = (float *)memAlloc(2 * sizeof(float));
  if (!s->curve || !s->radii) {
    splineFree(s);
    return NULL;
  }
  s->radii[0] = 10.0f;
  s->radii[1] = 20.0f;
  s->radiusCount = 2;
  s->radiusMode = 1;
  s->strength = strength;
  return s;
}

// ---- Spline helpers -------------------------------------------------------------------------

int blobSplineAnchorCount(const blobCompDef *comp)
{
  const blobSplineDef *s = asSpline(comp);
  int n = 0;
  for (int i = 0; s && s->curve && i < s->curve->count; i++)
    n += s->curve->points[i].onCurve != 0;
  return n;
}

int blobSplineFlaggedBefore(const blobCompDef *comp, int index)
{
  const blobSplineDef *s = asSpline(comp);
  if (!s || !s->curve || index < 0 || index >= s->curve->count)
    return -1;
  int n = 0;
  for (int i = 0; i < index; i++)
    n += s->curve->points[i].onCurve != 0;
  return n;
}

int blobSplineSample(const blobCompDef *comp, point3dDef **points, float **radii)
{
  *points = NULL;
  *radii = NULL;
  const blobSplineDef *s = asSpline(comp);
  poly3dDef *poly = s && s->curve ? curve3dToPoly3d(s->curve, 24) : NULL;
  if (!poly || poly->count <= 0) {
    poly3dFree(poly);
    return 0;
  }
  const curve3dDef *cv = s->curve;
  const int count = cv->count, anchors = blobSplineAnchorCount(comp);
  std::vector<float> r;
  for (int k = 0, j = 0; k < count; k++) {
    if (!cv->points[k].onCurve)
      continue;
    const int next = (k + 1) % count;
    if (cv->points[next].onCurve || (!cv->closed && k == count - 1)) {
      r.push_back(radiusAt(s, j));
    } else {
      // A Bezier span to the next anchor (the first one when it closes the curve).
      const int b = cv->closed ? (j + 1) % anchors : j + 1;
      if (s->radiusMode == 0) {
        int a, c;
        if (cv->closed) {
          a = (j + anchors - 1) % anchors;
          c = (j + 2) % anchors;
        } else {
          a = j == 0 ? 0 : j - 1;
          c = j == anchors - 2 ? j + 1 : j + 2;
        }
        const float P0 = radiusAt(s, a), P1 = radiusAt(s, j), P2 = radiusAt(s, b), P3 = radiusAt(s, c);
        float t = 0;
        for (int l = 0; l < 24; l++, t += 0.041666668f)
          r.push_back(P1 + t * (P2 - P0) / 2 + t * t * (2 * P0 - 5 * P1 + 4 * P2 - P3) / 2 +
                      t * t * t * (-P0 + 3 * P1 - 3 * P2 + P3) / 2);
      } else {
        const float r0 = radiusAt(s, j), r1 = radiusAt(s, b);
        for (int l = 0; l < 24; l++)
          r.push_back(r0 + (float)l * (r1 - r0) / 23);
      }
      while (k + 1 < count && !cv->points[k + 1].onCurve)
        k++;  // the span's handles
    }
    j++;
  }
  // Samples and radii pair up; a curve of other spans keeps the shorter run.
  int n = poly->count < (int)r.size() ? poly->count : (int)r.size();
  if (n > 0) {
    *points = (point3dDef *)memAlloc((int64_t)n * (int64_t)sizeof(point3dDef));
    *radii = (float *)memAlloc((int64_t)n * (int64_t)sizeof(float));
  }
  if (n <= 0 || !*points || !*radii) {
    geomFree(*points);
    geomFree(*radii);
    *points = NULL;
    *radii = NULL;
    n = 0;
  } else {
    memcpy(*points, poly->points, (size_t)n * sizeof(point3dDef));
    memcpy(*radii, r.data(), (size_t)n * sizeof(float));
  }
  poly3dFree(poly);
  return n;
}

// ---- Blob -----------------------------------------------------------------------------------

blobDef *blobNew(float threshold)
{
  blobDef *b = (blobDef *)memCalloc(1, sizeof(blobDef));
  if (b)
    b->threshold = threshold;
  return b;
}

void blobFree(blobDef *blob)
{
  if (!blob)
    return;
  for (int i = 0; i < blob->count; i++)
    if (blob->components[i])
      blob->components[i]->free(blob->components[i]);
  geomFree(blob->components);
  memFree(blob);
}

blobDef *blobCopy(const blobDef *blob)
{
  if (!blob)
    return NULL;
  blobDef *b = blobNew(blob->threshold);
  for (int i = 0; b && i < blob->count; i++) {
    const blobCompDef *c = blob->components[i];
    blobCompDef *d = c ? c->copy(c) : NULL;
    if (!d || !blobAddComponent(b, d)) {
      if (d)
        d->free(d);
      blobFree(b);
      return NULL;
    }
  }
  return b;
}

int blobAddComponent(blobDef *blob, blobCompDef *comp)
{
  if (!blob || !comp || blob->count >= INT32_MAX / (int)sizeof(blobCompDef *) - 1)
    return 0;
  blobCompDef **grown = (blobCompDef **)memAlloc((int64_t)(blob->count + 1) * (int64_t)sizeof(blobCompDef *));
  if (!grown)
    return 0;
  if (blob->count)
    memcpy(grown, blob->components, (size_t)blob->count * sizeof(blobCompDef *));
  grown[blob->count] = comp;
  geomFree(blob->components);
  blob->components = grown;
  blob->count++;
  return 1;
}

void blobRemoveComponent(blobDef *blob, int index)
{
  if (!blob || index < 0 || index >= blob->count)
    return;
  blobCompDef *c = blob->components[index];
  c->free(c);
  memmove(blob->components + index, blob->components + index + 1,
          (size_t)(blob->count - index - 1) * sizeof(blobCompDef *));
  blob->count--;
}

void blobBounds(blobDef *blob, float min[3], float max[3])
{
  clearBox(min, max);
  for (int i = 0; blob && i < blob->count; i++) {
    blobCompDef *c = blob->components[i];
    float lo[3], hi[3];
    c->bounds(c, lo, hi);
    setPos(&c->boxMin, vecOf(lo));
    setPos(&c->boxMax, vecOf(hi));
    for (int k = 0; k < 3; k++) {
      min[k] = i == 0 || lo[k] < min[k] ? lo[k] : min[k];
      max[k] = i == 0 || hi[k] > max[k] ? hi[k] : max[k];
    }
  }
}

namespace {

// 1 when the component's cached box holds p (ends included).
inline int boxHolds(const blobCompDef *c, const float p[3])
{
  return c->boxMin.x <= p[0] && p[0] <= c->boxMax.x && c->boxMin.y <= p[1] && p[1] <= c->boxMax.y &&
         c->boxMin.z <= p[2] && p[2] <= c->boxMax.z;
}

}  // namespace

float blobField(const float p[3], const blobDef *blob)
{
  float sum = 0;
  for (int i = 0; blob && i < blob->count; i++) {
    blobCompDef *c = blob->components[i];
    if (boxHolds(c, p))
      sum += c->field(c, p);
  }
  return sum;
}

// ---- Polygonisers ---------------------------------------------------------------------------

namespace {

// The components by region: the blob's box cut into cells, each listing in
// the blob's order the components whose cached box meets it.  A coordinate's
// cell never decreases as the coordinate grows, so a point's cell lies
// between the cells of the ends of every box holding it: summing the listed
// components that hold the point is blobField's sum, bit for bit.
// A spline's samples, taken once per polygonisation instead of at every
// evaluation of its field (the same samples, so the same values).
struct splineSamplesDef {
  point3dDef *points = NULL;  // owned
  float *radii = NULL;        // owned
  int count = 0;
};

struct fieldIndexDef {
  const blobDef *blob;
  float min[3], scale[3];  // cell along axis a: (x - min[a]) * scale[a], clamped
  int n[3];
  std::vector<int> first;  // cell c lists comps[first[c] .. first[c + 1])
  std::vector<int> comps;
  std::vector<splineSamplesDef> splines;  // per component; empty for other kinds
  ~fieldIndexDef()
  {
    for (splineSamplesDef &s : splines) {
      geomFree(s.points);
      geomFree(s.radii);
    }
  }
};

// Component i's field at p.
inline float componentField(const fieldIndexDef &ix, int i, const float p[3])
{
  blobCompDef *c = ix.blob->components[i];
  if (c->kind != BLOB_SPLINE)
    return c->field(c, p);
  const splineSamplesDef &s = ix.splines[(size_t)i];
  return splineFieldOf(((const blobSplineDef *)c)->strength, s.points, s.radii, s.count, p);
}

int indexCell(const fieldIndexDef &ix, int axis, float x)
{
  const float t = (x - ix.min[axis]) * ix.scale[axis];
  return t >= 1 ? (t < (float)ix.n[axis] ? (int)t : ix.n[axis] - 1) : 0;  // NaN: cell 0
}

// The cells of a box that holds some point (box ends in order, not NaN);
// 0 for a box that holds none.
int indexRange(const fieldIndexDef &ix, const blobCompDef *c, int from[3], int to[3])
{
  const float lo[3] = {c->boxMin.x, c->boxMin.y, c->boxMin.z}, hi[3] = {c->boxMax.x, c->boxMax.y, c->boxMax.z};
  for (int a = 0; a < 3; a++) {
    if (!(lo[a] <= hi[a]))
      return 0;
    from[a] = indexCell(ix, a, lo[a]);
    to[a] = indexCell(ix, a, hi[a]) + 1;
  }
  return 1;
}

void fieldIndexBuild(fieldIndexDef *ix, const blobDef *blob, const float min[3], const float max[3])
{
  ix->blob = blob;
  ix->splines.resize((size_t)blob->count);
  for (int i = 0; i < blob->count; i++)
    if (blob->components[i]->kind == BLOB_SPLINE) {
      splineSamplesDef &s = ix->splines[(size_t)i];
      s.count = blobSplineSample(blob->components[i], &s.points, &s.radii);
    }
  // About two cells per component's width when the components spread evenly.
  int per = 2 * (int)cbrtf((float)blob->count) + 1;
  per = per > 16 ? 16 : per;
  for (int a = 0; a < 3; a++) {
    const float extent = max[a] - min[a];
    ix->min[a] = min[a];
    ix->n[a] = extent > 0 ? per : 1;
    ix->scale[a] = extent > 0 ? (float)ix->n[a] / extent : 0.0f;
  }
  // Components spanning so many cells that the lists would grow past a few
  // dozen entries per component: one cell listing them all.
  int64_t entries = 0;
  for (int i = 0; i < blob->count; i++) {
    int from[3], to[3];
    if (indexRange(*ix, blob->components[i], from, to))
      entries += (int64_t)(to[0] - from[0]) * (to[1] - from[1]) * (to[2] - from[2]);
  }
  if (entries > 64 * (int64_t)blob->count + per * per * per) {
    for (int a = 0; a < 3; a++) {
      ix->n[a] = 1;
      ix->scale[a] = 0;
    }
  }
  const int cells = ix->n[0] * ix->n[1] * ix->n[2];
  ix->first.assign((size_t)cells + 1, 0);
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i < blob->count; i++) {
      int from[3], to[3];
      if (!indexRange(*ix, blob->components[i], from, to))
        continue;
      for (int x = from[0]; x < to[0]; x++)
        for (int y = from[1]; y < to[1]; y++)
          for (int z = from[2]; z < to[2]; z++) {
            const int cell = (x * ix->n[1] + y) * ix->n[2] + z;
            if (pass == 0)
              ix->first[(size_t)cell + 1]++;
            else
              ix->comps[(size_t)ix->first[(size_t)cell]++] = i;
          }
    }
    if (pass == 0) {
      for (int c = 0; c < cells; c++)
        ix->first[(size_t)c + 1] += ix->first[(size_t)c];
      ix->comps.resize((size_t)ix->first[(size_t)cells]);
    }
  }
  // The second pass moved every start to the next cell's.
  for (int c = cells; c > 0; c--)
    ix->first[(size_t)c] = ix->first[(size_t)c - 1];
  ix->first[0] = 0;
}

float indexedField(const fieldIndexDef &ix, const float p[3])
{
  const int cell = (indexCell(ix, 0, p[0]) * ix.n[1] + indexCell(ix, 1, p[1])) * ix.n[2] + indexCell(ix, 2, p[2]);
  float sum = 0;
  for (int at = ix.first[(size_t)cell], end = ix.first[(size_t)cell + 1]; at < end; at++) {
    const int i = ix.comps[(size_t)at];
    if (boxHolds(ix.blob->components[i], p))
      sum += componentField(ix, i, p);
  }
  return sum;
}

// Every component adds its field to the samples inside its box, in the
// blob's order: each sample gets blobField's sum (the components skipped
// there add nothing here), while each component reads only its own samples.
// lines[a] holds the sample coordinates along axis a, in increasing order.
void sampleField(float *values, const std::vector<float> lines[3], const int n[3], const fieldIndexDef &ix)
{
  const blobDef *blob = ix.blob;
  for (int c = 0; c < blob->count; c++) {
    blobCompDef *comp = blob->components[c];
    const float lo[3] = {comp->boxMin.x, comp->boxMin.y, comp->boxMin.z};
    const float hi[3] = {comp->boxMax.x, comp->boxMax.y, comp->boxMax.z};
    int from[3], to[3], empty = 0;
    for (int a = 0; a < 3; a++) {
      if (!(lo[a] <= hi[a])) {
        empty = 1;  // holds no point (NaN or reversed)
        break;
      }
      from[a] = (int)(std::lower_bound(lines[a].begin(), lines[a].end(), lo[a]) - lines[a].begin());
      to[a] = (int)(std::upper_bound(lines[a].begin(), lines[a].end(), hi[a]) - lines[a].begin());
      empty |= from[a] >= to[a];
    }
    if (empty)
      continue;
    for (int i = from[0]; i < to[0]; i++)
      for (int j = from[1]; j < to[1]; j++) {
        float *row = values + ((size_t)i * n[1] + j) * n[2];
        float p[3] = {lines[0][(size_t)i], lines[1][(size_t)j], 0};
        for (int k = from[2]; k < to[2]; k++) {
          p[2] = lines[2][(size_t)k];
          row[k] += componentField(ix, c, p);
        }
      }
  }
}

// blobBisect and blobNormal over a field function.
template <typename Field>
void bisectWith(float out[3], const float p1[3], const float p2[3], float f1, float T, const Field &field)
{
  // lo the outside end (not above the threshold), hi the inside one.
  float lo[3], hi[3];
  memcpy(f1 > T ? hi : lo, p1, sizeof lo);
  memcpy(f1 > T ? lo : hi, p2, sizeof lo);
  for (int evals = 0;; evals++) {
    for (int i = 0; i < 3; i++)
      out[i] = (lo[i] + hi[i]) / 2;
    if (evals == 10)
      return;
    float v = field(out);
    if (v == T)
      return;
    memcpy(v > T ? hi : lo, out, sizeof lo);
  }
}

template <typename Field>
void normalWith(float out[3], const float p[3], float h, const Field &field)
{
  const float f0 = field(p);
  for (int i = 0; i < 3; i++) {
    float q[3] = {p[0], p[1], p[2]};
    q[i] += h;
    out[i] = f0 - field(q);
  }
  vec3dDef v = vecOf(out);
  vec3dNormalize(&v);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

// The working store of one polygonisation: the numbers of the iso points on
// the grid edges leaving the samples of two neighbouring x slabs (a cube
// reads only its own slab and the next, and the cubes go slab by slab), the
// points' positions by number, and the faces made so far.
struct blobGridStoreDef {
  const fieldIndexDef *field;
  int linear;                        // 1: points found by blobVertexLookup in the cube's list
  std::vector<int> slots[2];         // per sample 3 numbers (edges along x, y, z), -1 none yet
  int slabX[2];                      // the x index of the samples each slab holds
  std::vector<vec3dDef> positions;
  std::vector<int> corners;          // the faces' corners, in the order made
  std::vector<unsigned char> sizes;  // the faces' corner counts
};

namespace {

// The cube's corners c = 4x + 2y + z; every edge runs from its lower to its
// higher corner, so the cubes sharing a grid edge name it alike.
const int edgeCorners[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 5}, {1, 3}, {5, 7},
                                {4, 5}, {4, 6}, {2, 3}, {3, 7}, {6, 7}, {2, 6}};
const int edgeFaces[12][2] = {{3, 5}, {0, 3}, {0, 5}, {2, 5}, {2, 3}, {1, 2},
                              {1, 5}, {0, 1}, {3, 4}, {2, 4}, {1, 4}, {0, 4}};
const int edgeStartSide[12] = {0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0};
const int faceEdges[6][4] = {{1, 2, 7, 11}, {7, 6, 5, 10}, {5, 3, 4, 9}, {4, 0, 1, 8}, {8, 11, 10, 9}, {2, 6, 3, 0}};

const int maxPolygon = 12;

int vertexCounter;  // numbers the iso points of the running polygonisation
int linearLookup;   // 1: the polygonisers search the vertex list (blobPolygonizeLinearLookup)

// The global sample index of corner c.
int cornerIndex(const blobCubeDef *cube, int c)
{
  return cube->base + (c >> 2) * cube->nyz + ((c >> 1) & 1) * cube->nz + (c & 1);
}

void cornerPosition(const blobCubeDef *cube, int c, float out[3])
{
  out[0] = cube->origin[0] + (float)(c >> 2) * cube->cell[0];
  out[1] = cube->origin[1] + (float)((c >> 1) & 1) * cube->cell[1];
  out[2] = cube->origin[2] + (float)(c & 1) * cube->cell[2];
}

// The store's number slot of the grid edge from corner a to corner b: keyed
// by the two corners as the linear search is (the lower corner's sample and
// the edge's axis name one grid edge).
int *gridSlot(blobGridStoreDef *st, const blobCubeDef *cube, int a, int b)
{
  const int at = cornerIndex(cube, a), x = at / cube->nyz, yz = at % cube->nyz, s = x & 1;
  if (st->slabX[s] != x) {
    std::fill(st->slots[s].begin(), st->slots[s].end(), -1);
    st->slabX[s] = x;
  }
  const int axis = b - a == 4 ? 0 : b - a == 2 ? 1 : 2;
  return &st->slots[s][(size_t)yz * 3 + (size_t)axis];
}

// The number of the iso point on the cube's edge E, found or made (and
// placed by bisection); -1 when memory runs out.
int edgePoint(blobCubeDef *cube, const blobDef *blob, int E)
{
  const int a = edgeCorners[E][0], b = edgeCorners[E][1];
  blobGridStoreDef *st = cube->store;
  int *slot = st && !st->linear ? gridSlot(st, cube, a, b) : NULL;
  int number;
  if (slot) {
    if (*slot >= 0)
      return *slot;
    number = *slot = vertexCounter++;
  } else {
    blobVertexDef rec;
    memset(&rec, 0, sizeof rec);
    rec.cornerA = cornerIndex(cube, a);
    rec.cornerB = cornerIndex(cube, b);
    int isNew = blobVertexLookup(&cube->vertices, &rec);
    if (isNew <= 0)
      return isNew < 0 ? -1 : rec.index;
    number = rec.index;
  }
  float p1[3], p2[3], out[3];
  cornerPosition(cube, a, p1);
  cornerPosition(cube, b, p2);
  if (st)
    bisectWith(out, p1, p2, cube->values[a], blob->threshold,
               [st](const float *q) { return indexedField(*st->field, q); });
  else
    blobBisect(out, p1, p2, cube->values[a], blob);
  if (!slot)
    setPos(&((blobVertexDef *)cube->vertices->item)->position, vecOf(out));
  if (st)
    st->positions.push_back(vecOf(out));
  return number;
}

// The iso points of the cube's one polygon in walk order, as mesh vertex
// numbers, into points; their count, 0 when the field does not cross the
// threshold in it.  A corner is inside when its value is above the threshold
// and outside otherwise: a corner exactly at the threshold counts as outside,
// so every grid edge is a crossing or not whichever cube walks it, the walk
// always closes and neighbouring cubes agree (the surface stays closed).
int tracePolygon(blobCubeDef *cube, const blobDef *blob, int points[maxPolygon])
{
  const float T = blob->threshold;
  const float *v = cube->values;
  auto inside = [&](int corner) { return v[corner] > T; };
  auto crossing = [&](int e) { return inside(edgeCorners[e][0]) != inside(edgeCorners[e][1]); };
  int e = 0;
  while (e < 12 && !crossing(e))
    e++;
  if (e == 12)
    return 0;
  const int aInside = inside(edgeCorners[e][0]);
  int F = edgeFaces[e][aInside ? edgeStartSide[e] : 1 - edgeStartSide[e]];
  int c = edgeCorners[e][aInside ? 0 : 1];
  int E = e, count = 0;
  const int startE = e, startF = F;
  do {
    int k = 0;
    while (k < 4 && faceEdges[F][k] != E)
      k++;
    if (k == 4 || count == maxPolygon)
      return 0;
    const int nextEdge = faceEdges[F][(k + 1) % 4];
    const int dir = edgeCorners[nextEdge][0] == c || edgeCorners[nextEdge][1] == c ? 3 : 1;
    const int number = edgePoint(cube, blob, E);
    if (number < 0)
      return 0;
    points[count++] = number;
    c = edgeCorners[E][0] == c ? edgeCorners[E][1] : edgeCorners[E][0];
    for (int steps = 0; !inside(c); steps++) {
      if (steps == 4)
        return 0;
      k = (k + dir) % 4;
      E = faceEdges[F][k];
      if (edgeCorners[E][0] == c)
        c = edgeCorners[E][1];
      else if (edgeCorners[E][1] == c)
        c = edgeCorners[E][0];
      else
        return 0;
    }
    F = edgeFaces[E][0] == F ? edgeFaces[E][1] : edgeFaces[E][0];
    c = inside(edgeCorners[E][0]) ? edgeCorners[E][0] : edgeCorners[E][1];
  } while (E != startE && F != startF);
  return count;
}

// A face of the points: into the store, or as a new face record pushed at
// the front of the cube's list (smooth with normal indices when full).
void addFace(blobCubeDef *cube, const int *idx, int n, int full)
{
  if (blobGridStoreDef *st = cube->store) {
    st->corners.insert(st->corners.end(), idx, idx + n);
    st->sizes.push_back((unsigned char)n);
    return;
  }
  face3dDef *f = face3dArrayNew(1);
  if (!f)
    return;
  if (!geomSetFace(f, idx, n) || (full && !(f->normalIndexes = (int *)memAlloc((int64_t)n * 4))) ||
      !listAdd(&cube->faces, f)) {
    face3dRelease(f);
    memFree(f);
    return;
  }
  if (full)
    memcpy(f->normalIndexes, idx, (size_t)n * sizeof(int));
  f->drawFunc = full ? draw3dFacePhong : draw3dFaceFlat;
}

// The store's faces into the mesh's face array, the newest first, their
// corner lists taken from pools (one per run of faces).
int meshFaces(obj3dDef *m, const blobGridStoreDef &st, int full)
{
  const int nf = (int)st.sizes.size(), RUN = 4096, lists = full ? 2 : 1;
  size_t at = st.corners.size();
  for (int first = 0; first < nf; first += RUN) {
    const int end = nf - first > RUN ? first + RUN : nf;
    int64_t corners = 0;
    for (int f = first; f < end; f++)
      corners += st.sizes[(size_t)(nf - 1 - f)];
    memPoolDef *pool = memPoolNew((int64_t)(end - first) * lists, corners * lists * (int64_t)sizeof(int));
    if (!pool)
      return 0;
    int ok = 1;
    for (int f = first; ok && f < end; f++) {
      const int n = st.sizes[(size_t)(nf - 1 - f)];
      at -= (size_t)n;
      face3dDef &d = m->faces[f];
      d.vertexIndexes = (int *)memPoolAlloc(pool, n * (int64_t)sizeof(int));
      d.normalIndexes = full ? (int *)memPoolAlloc(pool, n * (int64_t)sizeof(int)) : NULL;
      ok = d.vertexIndexes && (!full || d.normalIndexes);
      if (!ok)
        break;
      memcpy(d.vertexIndexes, &st.corners[at], (size_t)n * sizeof(int));
      if (full)
        memcpy(d.normalIndexes, &st.corners[at], (size_t)n * sizeof(int));
      d.nbPoints = n;
      d.drawFunc = full ? draw3dFacePhong : draw3dFaceFlat;
    }
    memPoolDone(pool);
    if (!ok)
      return 0;
  }
  return 1;
}

// The sampling grid over the blob's box: the box and the samples per axis;
// false for bounds without a finite size or a grid past 16M samples.
bool samplingGrid(blobDef *blob, float step, int preview, float min[3], float max[3], int n[3])
{
  blobBounds(blob, min, max);
  int64_t total = 1;
  for (int i = 0; i < 3; i++) {
    // A step of 0 or below (or NaN) asks for no resolution: the coarsest grid.
    float want = step > 0.0f ? (max[i] - min[i]) / step + 1 : 5.0f;
    // Infinite or reversed bounds give no int count.
    if (!(want > -16777216.0f && want < 16777216.0f) || !(max[i] - min[i] >= 0.0f && max[i] - min[i] < INFINITY))
      return false;
    n[i] = (int)want < 5 ? 5 : (int)want;
    if (preview && n[i] > 25)
      n[i] = 25;
    total *= n[i];
  }
  return total <= 16777216;
}

obj3dDef *polygonize(blobDef *blob, float step, int preview)
{
  if (!blob)
    return NULL;
  blobPolygonizeReset();
  float min[3], max[3];
  int n[3];
  if (!samplingGrid(blob, step, preview, min, max, n))
    return NULL;
  int64_t total = (int64_t)n[0] * n[1] * n[2];
  std::vector<float> lines[3], values;
  float cell[3];
  for (int i = 0; i < 3; i++) {
    cell[i] = (max[i] - min[i]) / (float)(n[i] - 1);
    lines[i].resize((size_t)n[i]);
    for (int k = 0; k < n[i]; k++)
      lines[i][(size_t)k] = min[i] + (float)k * cell[i];
  }
  fieldIndexDef index;
  fieldIndexBuild(&index, blob, min, max);
  values.assign((size_t)total, 0.0f);
  sampleField(values.data(), lines, n, index);
  blobGridStoreDef store;
  store.field = &index;
  store.linear = linearLookup;
  blobCubeDef cube;
  memset(&cube, 0, sizeof cube);
  memcpy(cube.cell, cell, sizeof cell);
  cube.store = &store;
  cube.nx = n[0];
  cube.ny = n[1];
  cube.nz = n[2];
  cube.nyz = n[1] * n[2];
  for (int s = 0; s < 2; s++) {
    store.slots[s].assign((size_t)cube.nyz * 3, -1);
    store.slabX[s] = -1;
  }
  // The cubes the surface crosses (not wholly inside or outside), in order;
  // the store is sized from their count.
  std::vector<int> crossed;
  const float T = blob->threshold;
  for (int i = 0; i + 1 < n[0]; i++)
    for (int j = 0; j + 1 < n[1]; j++)
      for (int k = 0; k + 1 < n[2]; k++) {
        const int b = (i * n[1] + j) * n[2] + k;
        const float *at = &values[(size_t)b];
        const int in = (at[0] > T) + (at[1] > T) + (at[n[2]] > T) + (at[n[2] + 1] > T) + (at[cube.nyz] > T) +
                       (at[cube.nyz + 1] > T) + (at[cube.nyz + n[2]] > T) + (at[cube.nyz + n[2] + 1] > T);
        if (in != 0 && in != 8)
          crossed.push_back(b);
      }
  store.positions.reserve(crossed.size() + 64);
  store.corners.reserve(crossed.size() * 6 + 64);
  store.sizes.reserve(crossed.size() * (preview ? 1 : 2) + 64);
  for (const int b : crossed) {
    const int i = b / cube.nyz, j = b % cube.nyz / n[2], k = b % n[2];
    cube.base = b;
    cube.origin[0] = lines[0][(size_t)i];
    cube.origin[1] = lines[1][(size_t)j];
    cube.origin[2] = lines[2][(size_t)k];
    for (int c = 0; c < 8; c++)
      cube.values[c] = values[(size_t)cornerIndex(&cube, c)];
    if (preview)
      blobCubePolygon(&cube, blob);
    else
      blobCubeTriangles(&cube, blob);
  }
  listFreeWith(&cube.vertices, listFreeItem);
  // The mesh: vertex i the point numbered i, the newest face first.
  obj3dDef *m = obj3dNew();
  const int nv = vertexCounter, nf = (int)store.sizes.size();
  int ok = m != NULL && (int)store.positions.size() == nv;
  if (ok && nv > 0) {
    m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
    m->normals = preview ? NULL : (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
    ok = m->vertices && (preview || m->normals);
    m->nbVertices = m->vertices ? nv : 0;
    m->nbNormals = m->normals ? nv : 0;
  }
  for (int v = 0; ok && v < nv; v++) {
    const vec3dDef &r = store.positions[(size_t)v];
    setPos(&m->vertices[v], r);
    if (!preview) {
      const float p[3] = {r.x, r.y, r.z};
      float nrm[3];
      normalWith(nrm, p, 0.01f, [&index](const float *q) { return indexedField(index, q); });
      setPos(&m->normals[v], vecOf(nrm));
    }
  }
  if (ok && nf > 0) {
    m->faces = face3dArrayNew(nf);
    ok = m->faces != NULL;
    m->nbFaces = m->faces ? nf : 0;
    ok = ok && meshFaces(m, store, !preview);
  }
  if (!ok) {
    obj3dFree(m);
    return NULL;
  }
  obj3dUpdateGeometry(m);
  if (nf > 0 && !obj3dBuildEdges(m, NULL)) {
    obj3dFree(m);
    return NULL;
  }
  return m;
}

}  // namespace

void blobPolygonizeReset()
{
  vertexCounter = 0;
}

void blobPolygonizeLinearLookup(int on)
{
  linearLookup = on;
}

void blobBisect(float out[3], const float p1[3], const float p2[3], float f1, const blobDef *blob)
{
  bisectWith(out, p1, p2, f1, blob->threshold, [blob](const float *q) { return blobField(q, blob); });
}

int blobVertexLookup(listDef **vertices, blobVertexDef *rec)
{
  for (listDef *l = *vertices; l; l = l->next) {
    const blobVertexDef *r = (const blobVertexDef *)l->item;
    if (r->cornerA == rec->cornerA && r->cornerB == rec->cornerB) {
      *rec = *r;
      return 0;
    }
  }
  blobVertexDef *made = (blobVertexDef *)memAlloc(sizeof(blobVertexDef));
  if (!made)
    return -1;
  *made = *rec;
  made->index = vertexCounter;
  if (!listAdd(vertices, made)) {
    memFree(made);
    return -1;
  }
  rec->index = vertexCounter++;
  return 1;
}

void blobNormal(float out[3], const float p[3], const blobDef *blob, float h)
{
  normalWith(out, p, h, [blob](const float *q) { return blobField(q, blob); });
}

void blobCubeTriangles(blobCubeDef *cube, const blobDef *blob)
{
  int pts[maxPolygon];
  const int n = tracePolygon(cube, blob, pts);
  for (int i = 1; i + 1 < n; i++) {
    const int t[3] = {pts[0], pts[i + 1], pts[i]};
    addFace(cube, t, 3, 1);
  }
}

void blobCubePolygon(blobCubeDef *cube, const blobDef *blob)
{
  int pts[maxPolygon];
  const int n = tracePolygon(cube, blob, pts);
  if (n <= 2)
    return;
  int rev[maxPolygon];
  for (int i = 0; i < n; i++)
    rev[i] = pts[n - 1 - i];
  addFace(cube, rev, n, 0);
}

obj3dDef *blobPolygonize(blobDef *blob, float step)
{
  return polygonize(blob, step, 0);
}

int blobPolygonizeFits(blobDef *blob, float step)
{
  float min[3], max[3];
  int n[3];
  return blob && samplingGrid(blob, step, 0, min, max, n);
}

obj3dDef *blobPolygonizePreview(blobDef *blob, float step)
{
  return polygonize(blob, step, 1);
}
