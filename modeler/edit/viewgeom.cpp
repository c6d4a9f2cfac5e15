// View projection: the focal rule, projecting and unprojecting points, the
// grid snap, the standard orientations, framing the selection and turning.
#include <math.h>

#include "lookalong.h"
#include "modobj.h"
#include "tables.h"
#include "view.h"

// Converts points between world space, eye space and window pixels, and rebuilds the view matrix
// for standard views, framing and turns. Projection runs viewDrawFocal, viewProjectPoint, then
// viewPointPixel, which reads the eye coordinates the second step stored. The unproject functions
// go back through pixelToEye and an inverted copy of the matrix. The matrix is stored by rows:
// right, up and depth axes, with the translation in elements 3, 7 and 11. Drawing and picking
// agree only while both use the same focal rule, zoom and centre.
static void viewCentre(graphObjDef *w, int *cx, int *cy)
{
  *cx = w->left + w->width / 2;
  *cy = w->top + w->height / 2;
}

float viewFocal(graphObjDef *w)
{
  // A field of view of 1 would halve to 0 degrees and an infinite focal
  // length: the narrowest half angle is one degree.
  int half = degIndex(viewOf(w)->fov / 2);
  if (half == 0)
    half = 1;
  float c = cosDeg(half);
  float t = sinDeg(half) / c;
  // Half the width over the tangent of the half angle: a width of 640 and a half angle of 45
  // degrees give 320. The width is halved as an integer, matching viewCentre.
  return (float)(w->width / 2) / t;
}

float viewDrawFocal(graphObjDef *w) { return viewOf(w)->orthographic ? 1.0f : viewFocal(w); }

void viewProjectPoint(graphObjDef *w, point3dDef *p, float focal) { viewEyeOf(viewOf(w), p, focal, &p->eye); }

// The point must have been projected first, as only p->eye is read. Eye y points up and pixel y
// down, hence the minus: eye y 10 at zoom 2 lands 20 rows above the centre.
void viewPointPixel(graphObjDef *w, const point3dDef *p, int *x, int *y)
{
  int cx, cy;
  viewCentre(w, &cx, &cy);
  float zoom = viewOf(w)->zoom;
  *x = cx + viewTrunc(p->eye.x * zoom);
  *y = cy - viewTrunc(p->eye.y * zoom);
}

void viewPixelOf(graphObjDef *w, const vec3dDef *p, int *x, int *y)
{
  point3dDef q = {};
  q.x = p->x;
  q.y = p->y;
  q.z = p->z;
  viewProjectPoint(w, &q, viewDrawFocal(w));
  viewPointPixel(w, &q, x, y);
}

// Eye x and y of a pixel before the perspective division.
static void pixelToEye(graphObjDef *w, int x, int y, float *ex, float *ey)
{
  int cx, cy;
  viewCentre(w, &cx, &cy);
  // Undoes viewPointPixel, so zoom must not be zero: with the centre at 320 and zoom 2, pixel 420
  // gives eye x 50.
  float zoom = viewOf(w)->zoom;
  *ex = (float)(x - cx) / zoom;
  *ey = (float)(cy - y) / zoom;
}

// p->eye.z is an input, the depth to keep; only x, y and z are written, so p->eye still holds the
// old projection afterwards.
void viewUnprojectAtDepth(graphObjDef *w, int x, int y, point3dDef *p)
{
  viewDef *v = viewOf(w);
  float ex, ey, ez = p->eye.z;
  pixelToEye(w, x, y, &ex, &ey);
  // Multiplying by depth over focal undoes the perspective: with focal 320 and depth 640, k is 0.5
  // and 50 becomes 100. A depth of zero would make k infinite, so it skips this step.
  if (!v->orthographic && ez != 0.0f) {
    float k = viewFocal(w) / ez;
    ex /= k;
    ey /= k;
  }
  mat3dDef inv;
  mat3dCopy(&inv, &v->matrix);
  mat3dInvertRigid(&inv);
  vec3dDef e = {ex, ey, ez}, out;
  vec3dTransform(&out, &e, &inv);
  p->x = out.x;
  p->y = out.y;
  p->z = out.z;
}

// Casts a ray through the pixel and intersects it with the plane. Returns 0 and leaves out
// untouched when the two are almost parallel.
int viewUnprojectOnPlane(graphObjDef *w, int x, int y, const plane3dDef *plane, point3dDef *out)
{
  viewDef *v = viewOf(w);
  mat3dDef inv;
  mat3dCopy(&inv, &v->matrix);
  mat3dInvertRigid(&inv);
  float ex, ey;
  pixelToEye(w, x, y, &ex, &ey);
  vec3dDef o, d;
  if (v->orthographic) {
    vec3dDef e = {ex, ey, 0.0f};
    vec3dTransform(&o, &e, &inv);
    // Orthographic rays all run along the depth row of the matrix; only their starting points
    // differ.
    d = {v->matrix.m[8], v->matrix.m[9], v->matrix.m[10]};
  } else {
    // In perspective the ray starts at the eye, which is the origin of eye space, and passes
    // through the pixel placed at the focal depth.
    vec3dDef e = {ex, ey, viewFocal(w)}, zero = {0, 0, 0}, a;
    vec3dTransform(&a, &e, &inv);
    vec3dTransform(&o, &zero, &inv);
    vec3dSub(&d, &a, &o);
    vec3dNormalize(&d);
  }
  const vec3dDef *n = &plane->normal;
  float s = vec3dDot(n, &d);
  if (fabsf(s) < 0.001f)
    return 0;
  // The plane is the set of points whose dot product with the normal equals D. With normal
  // (0,0,1), D 5, an origin at z 15 and a direction of z -1, t is 10 and the hit is at z 5.
  float t = -(vec3dDot(n, &o) - plane->D) / s;
  out->x = o.x + t * d.x;
  out->y = o.y + t * d.y;
  out->z = o.z + t * d.z;
  return 1;
}

void viewSnapToGrid(graphObjDef *w, vec3dDef *p)
{
  const float *steps = viewOf(w)->doc->gridStep;
  float *c[3] = {&p->x, &p->y, &p->z};
  for (int i = 0; i < 3; i++) {
    // Rounds to the nearest multiple, halves away from zero: with step 10, 14 gives 10, 15 gives
    // 20 and -15 gives -20. A step of zero turns snapping off for that axis.
    float s = steps[i], v = *c[i];
    if (s == 0.0f)
      continue;
    // Truncated as a float: a step that is infinite or no number gives no
    // count and leaves the axis, and a count beyond any int (a tiny step)
    // is already whole.
    float q = v >= 0.0f ? (v + s / 2) / s : (v - s / 2) / s;
    if (!isfinite(q))
      continue;
    *c[i] = truncf(q) * s;
  }
}

void viewLookAlong(viewDef *v, const vec3dDef *P, const vec3dDef *D) { lookAlongMatrix(&v->matrix, P, D); }

static float minSide(graphObjDef *w) { return (float)(w->width < w->height ? w->width : w->height); }

void viewSetStdOrientation(graphObjDef *w, int key)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  float F = viewFocal(w);
  static const float rows[3][9] = {
      {0, 1, 0, 0, 0, 1, 1, 0, 0},  // x
      {0, 0, 1, 1, 0, 0, 0, 1, 0},  // y
      {1, 0, 0, 0, 1, 0, 0, 0, 1},  // z
  };
  int axis = -1;
  switch (key) {
    case 'x': case 'X': axis = 0; break;
    case 'y': case 'Y': axis = 1; break;
    case 'z': case 'Z': axis = 2; break;
    case 'f': case 'F': viewTurn(v, 1, 180, vec3dDef{0, 0, 0}); return;
    case 'c': case 'C':
      viewLookAlong(v, &doc->viewCamera.position, &doc->viewCamera.direction);
      return;
    default:
      return;
  }
  float Lc = vec3dLength(&doc->viewCamera.position);
  // The eye backs off in proportion to the camera's distance from the origin: length 100 with F
  // and the smaller side both 480 gives 200. With the other two translations zero, the world
  // origin falls at the window centre.
  float d = Lc + F * Lc / minSide(w);
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      v->matrix.m[i * 4 + j] = rows[axis][i * 3 + j];
    v->matrix.m[i * 4 + 3] = 0.0f;
  }
  v->matrix.m[11] = d;
}

// Picks an eye point E, a direction D and an up vector U for the kind of selection, then builds
// the matrix from them. A selection that fits no case leaves the view as it was.
void viewFrameSelection(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  float F = viewFocal(w);
  int m = w->width < w->height ? w->width : w->height;
  vec3dDef E, D, U;
  selectionDef *s = selectionFirst(doc);
  if (!s) {
    E = doc->viewCamera.position;
    D = doc->viewCamera.direction;
    lookAlongUp(&D, &U);
  } else if (doc->selKind == SEL_OBJECTS) {
    vec3dDef c;
    selectionCenter(&c);
    point3dDef b;
    selectionBox(&b, &c);
    vec3dDef bv = {b.x, b.y, b.z};
    float Lb = vec3dLength(&bv);
    float dist = Lb + F * Lb / (float)m;
    // The document camera's direction is kept; only the eye moves, back from the selection centre
    // by dist.
    D = doc->viewCamera.direction;
    E = {c.x - D.x * dist, c.y - D.y * dist, c.z - D.z * dist};
    lookAlongUp(&D, &U);
  } else if (doc->selKind == SEL_FACES && s->object && s->face && s->face->nbPoints > 1) {
    // Looks straight at the face against its normal from above its mean vertex. The first edge
    // becomes the up direction, which is why the face needs at least two points.
    obj3dDef *mesh = &s->object->mesh;
    face3dDef *f = s->face;
    vec3dDef g = {0, 0, 0};
    for (int i = 0; i < f->nbPoints; i++)
      vec3dAdd(&g, &g, &mesh->vertices[f->vertexIndexes[i]]);
    vec3dDivInt(&g, f->nbPoints);
    float r0 = mesh->nbBoundSpheres > 0 ? mesh->boundRadii[0] : 0.0f;
    float k = r0 * F / (float)m;
    const vec3dDef &n = f->norm;
    E = {g.x + n.x * k, g.y + n.y * k, g.z + n.z * k};
    D = {-n.x, -n.y, -n.z};
    vec3dSub(&U, &mesh->vertices[f->vertexIndexes[1]], &mesh->vertices[f->vertexIndexes[0]]);
    vec3dNormalize(&U);
  } else if (doc->selKind == SEL_VERTICES && s->object && s->index >= 0 && s->index < s->object->mesh.nbVertices) {
    obj3dDef *mesh = &s->object->mesh;
    const vec3dDef &p = mesh->vertices[s->index];
    vec3dDef c, wv;
    selectionCenter(&c);
    vec3dSub(&wv, &p, &c);
    vec3dNormalize(&wv);
    vec3dPerpendicular(&wv, &U);
    vec3dNormalize(&U);
    float r0 = mesh->nbBoundSpheres > 0 ? mesh->boundRadii[0] : 0.0f;
    // The added 1 keeps the eye off the vertex when the mesh has no bounding sphere and the radius
    // is 0.
    float k = r0 * F / (float)m + 1.0f;
    E = {p.x + wv.x * k, p.y + wv.y * k, p.z + wv.z * k};
    D = {-wv.x, -wv.y, -wv.z};
  } else {
    return;
  }
  vec3dDef R;
  // The order matters: up (0,1,0) and depth (0,0,1) give right (1,0,0), while swapping them would
  // mirror the view.
  vec3dCross(&R, &U, &D);
  lookAlongRows(&v->matrix, &R, &U, &D, &E);
}

void viewTurnMatrix(const vec3dDef *axis, int degrees, const vec3dDef *centre, mat3dDef *out)
{
  mat3dDef rot, toOrigin, back, tmp;
  mat3dFromAxisAngle(axis, degrees, &rot);
  mat3dIdentity(&toOrigin);
  toOrigin.m[3] = -centre->x;
  toOrigin.m[7] = -centre->y;
  toOrigin.m[11] = -centre->z;
  mat3dIdentity(&back);
  back.m[3] = centre->x;
  back.m[7] = centre->y;
  back.m[11] = centre->z;
  // The first operand is applied first. A half turn about z with centre (10,0,0) takes x 12 to 2,
  // then -2, then 8, so the centre itself stays put.
  mat3dMul(&tmp, &toOrigin, &rot);  // move to the origin, then turn
  mat3dMul(out, &tmp, &back);       // then move back
}

void viewTurn(viewDef *v, int row, int degrees, vec3dDef c)
{
  if (row < 0 || row > 2)
    return;
  // The axis is the view's own right, up or depth row, in world terms, but it passes through the
  // world point c.
  vec3dDef a = {v->matrix.m[row * 4], v->matrix.m[row * 4 + 1], v->matrix.m[row * 4 + 2]};
  mat3dDef M, out;
  viewTurnMatrix(&a, degIndex(degrees), &c, &M);
  mat3dMul(&out, &M, &v->matrix);   // M first, then the old view
  // Rounding builds up over repeated turns, and mat3dInvertRigid needs the rows to stay
  // perpendicular and of unit length.
  mat3dOrthonormalize(&out);
  v->matrix = out;
}
