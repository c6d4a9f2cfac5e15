// Blobs: the blob and component records, the fields and boxes of the four
// kinds, their transformations, and the two polygonisers.
#include "blob.h"

#include <math.h>
#include <string.h>

#include <unordered_map>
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

float splineField(blobCompDef *c, const float p[3])
{
  blobSplineDef *s = asSpline(c);
  point3dDef *P = NULL;
  float *r = NULL;
  int n = s ? blobSplineSample(c, &P, &r) : 0;
  float field = 0;
  // A curve of one sample has no segment: it adds nothing.
  if (n >= 2) {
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
        field = s->strength * (1 - d * d / (rad * rad));
    }
  }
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

float blobField(const float p[3], const blobDef *blob)
{
  float sum = 0;
  for (int i = 0; blob && i < blob->count; i++) {
    blobCompDef *c = blob->components[i];
    if (c->boxMin.x <= p[0] && p[0] <= c->boxMax.x && c->boxMin.y <= p[1] && p[1] <= c->boxMax.y &&
        c->boxMin.z <= p[2] && p[2] <= c->boxMax.z)
      sum += c->field(c, p);
  }
  return sum;
}

// ---- Polygonisers ---------------------------------------------------------------------------

// The vertices of one polygonisation by their two corners.
struct blobVertexHashDef {
  std::unordered_map<uint64_t, blobVertexDef *> byCorners;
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

uint64_t cornerKey(int a, int b) { return (uint64_t)(uint32_t)a << 32 | (uint32_t)b; }

// blobVertexLookup through the cube's hash: the same records in the same
// list, numbered in the same order, found without walking the list.
int hashedLookup(blobCubeDef *cube, blobVertexDef *rec)
{
  auto &index = cube->vertexHash->byCorners;
  auto found = index.find(cornerKey(rec->cornerA, rec->cornerB));
  if (found != index.end()) {
    *rec = *found->second;
    return 0;
  }
  blobVertexDef *made = (blobVertexDef *)memAlloc(sizeof(blobVertexDef));
  if (!made)
    return -1;
  *made = *rec;
  made->index = vertexCounter;
  if (!listAdd(&cube->vertices, made)) {
    memFree(made);
    return -1;
  }
  index.emplace(cornerKey(rec->cornerA, rec->cornerB), made);
  rec->index = vertexCounter++;
  return 1;
}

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

// The iso points of the cube's one polygon in walk order, as mesh vertex
// numbers; empty when the field does not cross the threshold in it.  A
// corner is inside when its value is above the threshold and outside
// otherwise: a corner exactly at the threshold counts as outside, so every
// grid edge is a crossing or not whichever cube walks it, the walk always
// closes and neighbouring cubes agree (the surface stays closed).
std::vector<int> tracePolygon(blobCubeDef *cube, const blobDef *blob)
{
  const float T = blob->threshold;
  const float *v = cube->values;
  auto inside = [&](int corner) { return v[corner] > T; };
  auto crossing = [&](int e) { return inside(edgeCorners[e][0]) != inside(edgeCorners[e][1]); };
  std::vector<int> points;
  int e = 0;
  while (e < 12 && !crossing(e))
    e++;
  if (e == 12)
    return points;
  const int aInside = inside(edgeCorners[e][0]);
  int F = edgeFaces[e][aInside ? edgeStartSide[e] : 1 - edgeStartSide[e]];
  int c = edgeCorners[e][aInside ? 0 : 1];
  int E = e;
  const int startE = e, startF = F;
  do {
    int k = 0;
    while (k < 4 && faceEdges[F][k] != E)
      k++;
    if (k == 4 || (int)points.size() == maxPolygon)
      return {};
    const int nextEdge = faceEdges[F][(k + 1) % 4];
    const int dir = edgeCorners[nextEdge][0] == c || edgeCorners[nextEdge][1] == c ? 3 : 1;
    blobVertexDef rec;
    memset(&rec, 0, sizeof rec);
    rec.cornerA = cornerIndex(cube, edgeCorners[E][0]);
    rec.cornerB = cornerIndex(cube, edgeCorners[E][1]);
    int isNew = cube->vertexHash ? hashedLookup(cube, &rec) : blobVertexLookup(&cube->vertices, &rec);
    if (isNew < 0)
      return {};
    if (isNew) {
      float p1[3], p2[3], out[3];
      cornerPosition(cube, edgeCorners[E][0], p1);
      cornerPosition(cube, edgeCorners[E][1], p2);
      blobBisect(out, p1, p2, v[edgeCorners[E][0]], blob);
      setPos(&((blobVertexDef *)cube->vertices->item)->position, vecOf(out));
    }
    points.push_back(rec.index);
    c = edgeCorners[E][0] == c ? edgeCorners[E][1] : edgeCorners[E][0];
    for (int steps = 0; !inside(c); steps++) {
      if (steps == 4)
        return {};
      k = (k + dir) % 4;
      E = faceEdges[F][k];
      if (edgeCorners[E][0] == c)
        c = edgeCorners[E][1];
      else if (edgeCorners[E][1] == c)
        c = edgeCorners[E][0];
      else
        return {};
    }
    F = edgeFaces[E][0] == F ? edgeFaces[E][1] : edgeFaces[E][0];
    c = inside(edgeCorners[E][0]) ? edgeCorners[E][0] : edgeCorners[E][1];
  } while (E != startE && F != startF);
  return points;
}

// A new face record of the points (reversed when asked), pushed at the front.
face3dDef *pushFace(blobCubeDef *cube, const int *idx, int n, int withNormals)
{
  face3dDef *f = face3dArrayNew(1);
  if (!f)
    return NULL;
  if (!geomSetFace(f, idx, n) || (withNormals && !(f->normalIndexes = (int *)memAlloc((int64_t)n * 4))) ||
      !listAdd(&cube->faces, f)) {
    face3dRelease(f);
    memFree(f);
    return NULL;
  }
  if (withNormals)
    memcpy(f->normalIndexes, idx, (size_t)n * sizeof(int));
  return f;
}

obj3dDef *polygonize(blobDef *blob, float step, int preview)
{
  if (!blob)
    return NULL;
  blobPolygonizeReset();
  float min[3], max[3];
  blobBounds(blob, min, max);
  int n[3];
  int64_t total = 1;
  for (int i = 0; i < 3; i++) {
    // A step of 0 or below (or NaN) asks for no resolution: the coarsest grid.
    float want = step > 0.0f ? (max[i] - min[i]) / step + 1 : 5.0f;
    // Infinite or reversed bounds give no int count.
    if (!(want > -16777216.0f && want < 16777216.0f) || !(max[i] - min[i] >= 0.0f && max[i] - min[i] < INFINITY))
      return NULL;
    n[i] = (int)want < 5 ? 5 : (int)want;
    if (preview && n[i] > 25)
      n[i] = 25;
    total *= n[i];
  }
  if (total > 16777216)
    return NULL;
  std::vector<float> lines[3], values;
  float cell[3];
  for (int i = 0; i < 3; i++) {
    cell[i] = (max[i] - min[i]) / (float)(n[i] - 1);
    lines[i].resize((size_t)n[i]);
    for (int k = 0; k < n[i]; k++)
      lines[i][(size_t)k] = min[i] + (float)k * cell[i];
  }
  values.resize((size_t)total);
  for (int i = 0; i < n[0]; i++)
    for (int j = 0; j < n[1]; j++)
      for (int k = 0; k < n[2]; k++) {
        const float p[3] = {lines[0][(size_t)i], lines[1][(size_t)j], lines[2][(size_t)k]};
        values[((size_t)i * n[1] + j) * n[2] + k] = blobField(p, blob);
      }
  blobCubeDef cube;
  memset(&cube, 0, sizeof cube);
  memcpy(cube.cell, cell, sizeof cell);
  blobVertexHashDef hash;
  if (!linearLookup)
    cube.vertexHash = &hash;
  cube.nx = n[0];
  cube.ny = n[1];
  cube.nz = n[2];
  cube.nyz = n[1] * n[2];
  for (int i = 0; i + 1 < n[0]; i++)
    for (int j = 0; j + 1 < n[1]; j++)
      for (int k = 0; k + 1 < n[2]; k++) {
        const int b = (i * n[1] + j) * n[2] + k;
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
  // The mesh: vertex i the point numbered i, the newest face first.
  obj3dDef *m = obj3dNew();
  const int nv = vertexCounter, nf = listCount(cube.faces);
  int ok = m != NULL;
  if (m && nv > 0) {
    m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
    m->normals = preview ? NULL : (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
    ok = m->vertices && (preview || m->normals);
    m->nbVertices = m->vertices ? nv : 0;
    m->nbNormals = m->normals ? nv : 0;
  }
  if (ok && nf > 0) {
    m->faces = face3dArrayNew(nf);
    ok = m->faces != NULL;
  }
  for (listDef *l = cube.vertices; ok && l; l = l->next) {
    const blobVertexDef *r = (const blobVertexDef *)l->item;
    setPos(&m->vertices[r->index], r->position);
    if (!preview) {
      const float p[3] = {r->position.x, r->position.y, r->position.z};
      float nrm[3];
      blobNormal(nrm, p, blob, 0.01f);
      setPos(&m->normals[r->index], vecOf(nrm));
    }
  }
  int f = 0;
  for (listDef *l = cube.faces; l; l = l->next) {
    face3dDef *rec = (face3dDef *)l->item;
    if (ok)
      m->faces[f++] = *rec;  // the corner arrays move with the record
    else
      face3dRelease(rec);
    memFree(rec);
  }
  listFree(&cube.faces);
  listFreeWith(&cube.vertices, listFreeItem);
  if (!ok) {
    obj3dFree(m);
    return NULL;
  }
  m->nbFaces = nf;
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
  const float T = blob->threshold;
  // lo the outside end (not above the threshold), hi the inside one.
  float lo[3], hi[3];
  memcpy(f1 > T ? hi : lo, p1, sizeof lo);
  memcpy(f1 > T ? lo : hi, p2, sizeof lo);
  for (int evals = 0;; evals++) {
    for (int i = 0; i < 3; i++)
      out[i] = (lo[i] + hi[i]) / 2;
    if (evals == 10)
      return;
    float v = blobField(out, blob);
    if (v == T)
      return;
    memcpy(v > T ? hi : lo, out, sizeof lo);
  }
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
  const float f0 = blobField(p, blob);
  for (int i = 0; i < 3; i++) {
    float q[3] = {p[0], p[1], p[2]};
    q[i] += h;
    out[i] = f0 - blobField(q, blob);
  }
  vec3dDef v = vecOf(out);
  vec3dNormalize(&v);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void blobCubeTriangles(blobCubeDef *cube, const blobDef *blob)
{
  std::vector<int> pts = tracePolygon(cube, blob);
  for (size_t i = 1; i + 1 < pts.size(); i++) {
    const int t[3] = {pts[0], pts[i + 1], pts[i]};
    if (face3dDef *f = pushFace(cube, t, 3, 1))
      f->drawFunc = draw3dFacePhong;
  }
}

void blobCubePolygon(blobCubeDef *cube, const blobDef *blob)
{
  std::vector<int> pts = tracePolygon(cube, blob);
  if (pts.size() <= 2)
    return;
  std::vector<int> rev(pts.rbegin(), pts.rend());
  if (face3dDef *f = pushFace(cube, rev.data(), (int)rev.size(), 0))
    f->drawFunc = draw3dFaceFlat;
}

obj3dDef *blobPolygonize(blobDef *blob, float step)
{
  return polygonize(blob, step, 0);
}

obj3dDef *blobPolygonizePreview(blobDef *blob, float step)
{
  return polygonize(blob, step, 1);
}
