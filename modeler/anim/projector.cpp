// Texture projectors: the gizmo, the mapping of projectors onto faces, the
// gizmo's drawing and the projector tool.
#include "projector.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actlog.h"
#include "draw.h"
#include "iconart.h"
#include "list.h"
#include "midmap.h"
#include "modobj.h"
#include "projint.h"
#include "projrec.h"
#include "render3d.h"
#include "tables.h"
#include "texproj.h"
#include "texture.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"
#include "zvmem.h"

// Maps textures onto a mesh's faces from projectors and lets the user move, turn and scale the
// current one through a wire gizmo. The gizmo keeps centre, scale and orientation apart in point1,
// point2 and matrix2; placeGizmo joins them into matrix, which drawing and picking use. A press
// records the starting state in drag, each drag event changes the gizmo, and projectorApply copies
// it into the projector and maps the faces again. Gizmo, projector and object are all reached
// through modDoc, so they have to belong together.
projectorHooksDef projectorHooks;

// These numbers index the gizmo's guides, the icons, the cursors and the log and undo texts, so a
// change of order has to be made in all of them.
enum { HANDLE_MOVE, HANDLE_ROTATE, HANDLE_SCALE, HANDLE_COUNT };
// Negative because 0 is HANDLE_MOVE.
enum { DRAG_NONE = -1 };
// Pick tolerance of the handles in pixels, limits included.
enum { HANDLE_PICK = 5 };
// Colour-cube indices of the gizmo's wire and its borders.
enum { GIZMO_WHITE = 215, GIZMO_BLACK = 0 };
// Points of a gizmo ring and its radius in gizmo units.
enum { RING_POINTS = 24 };
#define GIZMO_RADIUS 5.0f

static const char *const infoName = "txtProj";

static struct {
  int mode;            // DRAG_NONE or HANDLE_...
  mat3dDef placement;  // the gizmo's placement at the press
  mat3dDef rotation;   // its rotation (rotate) or identity
  point3dDef scale;    // its scale at the press (scale)
  // What a drag the views end puts back: the gizmo's centre, size and
  // orientation and the projector's at the press.
  point3dDef centre, size;
  mat3dDef orientation;
  point3dDef projCentre, projSize;
  mat3dDef projMatrix;
} drag = {DRAG_NONE, {}, {}, {}, {}, {}, {}, {}, {}, {}};

// ---- helpers ----------------------------------------------------------------------------

std::vector<int> projectorFaces(const txtProjDef *p, const obj3dDef *mesh)
{
  std::vector<int> out;
  if (!p || !mesh)
    return out;
  // A missing list means all faces of the mesh, while a list with a faceCount of 0 covers none.
  if (!p->faces) {
    for (int i = 0; i < mesh->nbFaces; i++)
      out.push_back(i);
    return out;
  }
  // Numbers outside the mesh are dropped, so callers can index mesh->faces with the result. Order
  // and duplicates are kept.
  for (int k = 0; k < p->faceCount; k++)
    if (p->faces[k] >= 0 && p->faces[k] < mesh->nbFaces)
      out.push_back(p->faces[k]);
  return out;
}

void projectorRebuild()
{
  viewRebuildToolboxes();
}

void projectorRefreshAll() { viewRefreshAll(); }

// The projector the gizmo was last made for; compared, never followed.
static const txtProjDef *gizmoOwner;

void projectorRemakeGizmo()
{
  // The owner is recorded even when no gizmo results, as for a TXTPROJ_UV projector, so
  // projectorGizmoMadeFor still answers for it.
  toolGizmoFree(modDoc.projectorGizmo);
  modDoc.projectorGizmo = projectorGizmoNew(modDoc.currentProjector);
  gizmoOwner = modDoc.currentProjector;
}

int projectorGizmoMadeFor(const txtProjDef *p) { return p == gizmoOwner; }

// v kept at least min from 0, its sign kept (0 counts as positive).
static float awayFromZero(float v, float min)
{
  // With min 0.01, -0.001 becomes -0.01 and 0.5 is returned as it is. A NaN fails the comparison
  // and also ends as min or -min.
  if (fabsf(v) >= min)
    return v;
  return signbit(v) ? -min : min;
}

// The matrix is stored in rows of four, so column 2 is m[2], m[6], m[10]; for an orientation
// matrix that is the direction of its own z axis.
static vec3dDef column(const mat3dDef *m, int i) { return vec3dDef{m->m[i], m->m[4 + i], m->m[8 + i]}; }

// ---- the gizmo ------------------------------------------------------------------------

// Ring point k of a ring about c in the yz (0), xz (1) or xy (2) plane.
static vec3dDef ringPoint(int plane, int k, const vec3dDef &c)
{
  // With 24 points the step is a whole 15 degrees. A count that does not divide 360 would be
  // rounded down to uneven steps.
  int a = k * 360 / RING_POINTS;
  float r = GIZMO_RADIUS, cs = cosDeg(a), sn = sinDeg(a);
  switch (plane) {
    case 0: return vec3dDef{c.x, c.y + r * cs, c.z + r * sn};
    case 1: return vec3dDef{c.x + r * sn, c.y, c.z + r * cs};
    default: return vec3dDef{c.x + r * cs, c.y + r * sn, c.z};
  }
}

// A wire mesh of vertices and edges only; NULL when memory runs out.
static obj3dDef *wireMesh(const std::vector<vec3dDef> &points, const std::vector<int> &ends)
{
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  // ends holds two point numbers per edge.
  int nv = (int)points.size(), ne = (int)ends.size() / 2;
  m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
  m->edges = (segmentDef *)memCalloc(ne, sizeof(segmentDef));
  if (!m->vertices || !m->edges) {
    obj3dFree(m);
    return NULL;
  }
  m->nbVertices = nv;
  for (int i = 0; i < nv; i++) {
    m->vertices[i].x = points[i].x;
    m->vertices[i].y = points[i].y;
    m->vertices[i].z = points[i].z;
  }
  m->nbEdges = ne;
  for (int i = 0; i < ne; i++) {
    m->edges[i].vertex0 = ends[2 * i];
    m->edges[i].vertex1 = ends[2 * i + 1];
    m->edges[i].attr[0] = 1;
    m->edges[i].attr[1] = 215;
  }
  return m;
}

// Closes the ring of RING_POINTS points starting at first.
static void ringEdges(std::vector<int> &ends, int first)
{
  // The modulo joins the last point to the first: for a ring starting at 24 the last edge runs
  // from 47 back to 24.
  for (int k = 0; k < RING_POINTS; k++) {
    ends.push_back(first + k);
    ends.push_back(first + (k + 1) % RING_POINTS);
  }
}

// Scales the columns of matrix2, so the scale acts along the gizmo's own axes before the turn, and
// puts the centre in the translation. Call it after changing point1, point2 or matrix2, or drawing
// and picking go on using the old placement.
static void placeGizmo(toolGizmoDef *g)
{
  const point3dDef &s = g->point2;
  mat3dDef &m = g->matrix;
  const float scale[3] = {s.x, s.y, s.z};
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++)
      m.m[row * 4 + col] = g->matrix2.m[row * 4 + col] * scale[col];
  m.m[3] = g->point1.x;
  m.m[7] = g->point1.y;
  m.m[11] = g->point1.z;
}

toolGizmoDef *projectorGizmoNew(const txtProjDef *p)
{
  if (!p || p->kind == TXTPROJ_UV)
    return NULL;
  std::vector<vec3dDef> points;
  std::vector<int> ends;
  float r = GIZMO_RADIUS;
  // The plane's gizmo is flat, so its rotate and scale handles sit on its corners at z = 0; the
  // other kinds put them at z = -5 and z = 5.
  float depth = p->kind == TXTPROJ_PLANE ? 0.0f : r;
  switch (p->kind) {
    case TXTPROJ_PLANE:
      points = {{-r, r, 0}, {r, r, 0}, {r, -r, 0}, {-r, -r, 0}};
      ends = {0, 1, 1, 2, 2, 3, 3, 0};
      break;
    case TXTPROJ_CYLINDER:
      // Points 0..23 form the ring at z = 5 and 24..47 the one at z = -5; 48 and 49 are the ends
      // of the axis line. The edges below count on this order.
      for (float z : {r, -r})
        for (int k = 0; k < RING_POINTS; k++)
          points.push_back(ringPoint(2, k, vec3dDef{0, 0, z}));
      points.push_back(vec3dDef{0, 0, r});
      points.push_back(vec3dDef{0, 0, -r});
      ringEdges(ends, 0);
      ringEdges(ends, RING_POINTS);
      ends.push_back(2 * RING_POINTS);
      ends.push_back(2 * RING_POINTS + 1);
      break;
    default:
      // Three rings, one in each coordinate plane, stand for the sphere: 72 points, with ring
      // number plane starting at plane * 24.
      for (int plane = 0; plane < 3; plane++) {
        for (int k = 0; k < RING_POINTS; k++)
          points.push_back(ringPoint(plane, k, vec3dDef{0, 0, 0}));
        ringEdges(ends, plane * RING_POINTS);
      }
      break;
  }
  // The move handle keeps its zeros and so sits at the gizmo's centre.
  point3dDef handles[HANDLE_COUNT] = {};
  handles[HANDLE_ROTATE].x = handles[HANDLE_ROTATE].y = -r;
  handles[HANDLE_ROTATE].z = -depth;
  handles[HANDLE_SCALE].x = handles[HANDLE_SCALE].y = r;
  handles[HANDLE_SCALE].z = depth;
  obj3dDef *mesh = wireMesh(points, ends);
  toolGizmoDef *g = mesh ? toolGizmoNew(NULL, HANDLE_COUNT, handles) : NULL;
  if (!g) {
    obj3dFree(mesh);
    return NULL;
  }
  g->mesh = mesh;
  g->matrix2 = p->matrix;
  // The centre lives in point1, so matrix2 holds orientation alone and turning it in dragRotate
  // cannot shift the gizmo.
  g->matrix2.m[3] = g->matrix2.m[7] = g->matrix2.m[11] = 0.0f;
  g->point1.x = p->center.x, g->point1.y = p->center.y, g->point1.z = p->center.z;
  // The gizmo is 10 units across, so a tenth of the size makes it as large as the projector: size
  // 40 gives scale 4, and the radius of 5 becomes 20.
  g->point2.x = p->size.x * 0.1f, g->point2.y = p->size.y * 0.1f, g->point2.z = p->size.z * 0.1f;
  placeGizmo(g);
  return g;
}

// ---- mapping ----------------------------------------------------------------------------

// The covered faces' map index (0 colour, 1 gloss, 2 bump, 3 alpha) set to
// the texture's slot.  A face that gets a colour slot without texture
// positions gets zeroed ones, so that its slot never lacks them.
static void setMapSlot(obj3dDef *mesh, const txtProjDef *p, textureDef *tex, int map)
{
  if (!tex || !tex->mipmap)
    return;
  int slot = obj3dTextureSlot(mesh, tex->mipmap);
  if (slot < 0)
    return;
  for (int i : projectorFaces(p, mesh)) {
    face3dDef *f = &mesh->faces[i];
    // Map numbers are the face's own map order.
    int had = face3dTextureIndex(f) >= 0;
    if (!face3dSetMap(f, map, slot))
      continue;
    // A face's first colour texture also switches it to textured drawing; a face that had one
    // keeps its draw function. That is why had is read before face3dSetMap runs.
    if (map == FACE3D_TEXTURE && !had)
      f->drawFunc = draw3dFaceTexture;
  }
}

// The projector's colour texture onto its faces by its kind, with A its z
// axis and B its x axis.
static void mapColour(obj3dDef *mesh, txtProjDef *p)
{
  if (!p->texture || !p->texture->mipmap)
    return;
  midmapDef *tex = p->texture->mipmap;
  // The slot comes first because setting it can zero a face's texture positions; the stored UV
  // positions are written after that.
  if (p->kind == TXTPROJ_UV) {
    setMapSlot(mesh, p, p->texture, 0);
    projectorUvToFaces(p, mesh);
    return;
  }
  // The items are face numbers cast to pointers and must not be followed. The list stays NULL both
  // for a missing and for an empty face list, which is why p->faces is tested again below.
  listDef *faces = NULL;
  for (int k = 0; p->faces && k < p->faceCount; k++)
    listAppend(&faces, (void *)(intptr_t)p->faces[k]);
  vec3dDef a = column(&p->matrix, 2), b = column(&p->matrix, 0);
  vec3dDef origin = {p->center.x, p->center.y, p->center.z};
  // The sizes become divisors, so a size of 0 is replaced by the smallest allowed one, and a
  // negative size keeps its sign.
  float sx = awayFromZero(p->size.x, PROJECTOR_MIN_SIZE), sy = awayFromZero(p->size.y, PROJECTOR_MIN_SIZE);
  float sz = awayFromZero(p->size.z, PROJECTOR_MIN_SIZE);
  // An empty face list is a list that covers nothing, not every face.
  if (!p->faces || faces) {
    switch (p->kind) {
      case TXTPROJ_PLANE: {
        point3dDef normal = {};
        normal.x = a.x, normal.y = a.y, normal.z = a.z;
        // The plane's offset is the centre's distance along the normal: normal (0, 0, 1) and
        // centre (3, 4, 5) give 5.
        obj3dProjectTexturePlane(mesh, tex, faces, &normal, vec3dDot(&a, &origin), &b, &origin, 1.0f / sx,
                                 1.0f / sy);
        break;
      }
      // The cylinder uses the z size alone and the sphere no size at all, so scaling the other
      // axes changes the gizmo but not their mapping.
      case TXTPROJ_CYLINDER:
        obj3dProjectTextureCylinder(mesh, tex, faces, &a, &b, &origin, 1.0f / sz, p->loops);
        break;
      default: obj3dProjectTextureSphere(mesh, tex, faces, &a, &b, &origin); break;
    }
  }
  listFree(&faces);
}

// The projector's textures onto the object's faces.
static void mapOnto(modObjDef *obj, txtProjDef *p)
{
  // Without a colour texture the gloss map is not applied either. Bump and alpha maps are left to
  // modObjApplyProjectors.
  if (!p->texture)
    return;
  mapColour(&obj->mesh, p);
  setMapSlot(&obj->mesh, p, p->glossTexture, 1);
}

void projectorApply(modDocDef *doc, toolGizmoDef *gizmo)
{
  if (gizmo) {
    // The scale is corrected before anything reads it, even with no projector to update. The limit
    // is a tenth of PROJECTOR_MIN_SIZE because the scale is a tenth of the size.
    point3dDef &s = gizmo->point2;
    s.x = awayFromZero(s.x, PROJECTOR_MIN_SIZE / 10);
    s.y = awayFromZero(s.y, PROJECTOR_MIN_SIZE / 10);
    s.z = awayFromZero(s.z, PROJECTOR_MIN_SIZE / 10);
    placeGizmo(gizmo);
  }
  modObjDef *obj = doc->projectorObject;
  txtProjDef *p = doc->currentProjector;
  if (!obj || !p)
    return;
  if (gizmo) {
    p->center.x = gizmo->point1.x, p->center.y = gizmo->point1.y, p->center.z = gizmo->point1.z;
    p->matrix = gizmo->matrix2;
    p->size.x = gizmo->point2.x * 10.0f;
    p->size.y = gizmo->point2.y * 10.0f;
    p->size.z = gizmo->point2.z * 10.0f;
  } else if (p->kind != TXTPROJ_UV) {
    // A TXTPROJ_UV projector has no gizmo and is still mapped; the other kinds take their
    // placement from one, so without it nothing is done.
    return;
  }
  mapOnto(obj, p);
}

void projectorRebuildLostMap(txtProjDef *p, obj3dDef *mesh)
{
  if (p && p->kind == TXTPROJ_UV && p->uvCount == 0 && p->seamCount == 0 && projectorHooks.txtProjUvBuild) {
    // The kind is changed before the hook runs, so the hook builds from a plane projector. With no
    // hook set, the projector stays as it is.
    p->kind = TXTPROJ_PLANE;
    projectorHooks.txtProjUvBuild(p, mesh);
  }
}

void modObjApplyProjectors(modObjDef *obj)
{
  if (!obj)
    return;
  // Projectors are applied in array order, so where two cover the same face the later one's
  // texture slot replaces the earlier one's.
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++) {
    txtProjDef *p = obj->projectors[i];
    if (!p)
      continue;
    projectorRebuildLostMap(p, &obj->mesh);
    mapColour(&obj->mesh, p);
    setMapSlot(&obj->mesh, p, p->glossTexture, 1);
    setMapSlot(&obj->mesh, p, p->bumpTexture, 2);
    setMapSlot(&obj->mesh, p, p->alphaTexture, 3);
  }
}

// ---- drawing ----------------------------------------------------------------------------

// Pixel and eye depth of a gizmo point carried by m.
static void handlePixel(graphObjDef *view, const point3dDef &h, const mat3dDef *m, int *x, int *y, float *depth)
{
  vec3dDef w;
  vec3dTransform(&w, &h, m);
  point3dDef q = {};
  q.x = w.x, q.y = w.y, q.z = w.z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewPointPixel(view, &q, x, y);
  if (depth)
    *depth = q.eye.z;
}

static const char *const handleIcons[HANDLE_COUNT] = {"projmove.tga", "projrotate.tga", "projscale.tga"};

void drawProjector(graphObjDef *view)
{
  toolGizmoDef *g = modDoc.projectorGizmo;
  if (!g)
    return;
  viewDef *v = viewOf(view);
  if (g->mesh) {
    mat3dDef m;
    // Joins the gizmo's placement with the view's matrix, so the mesh goes from gizmo units to eye
    // space in one step.
    mat3dMul(&m, &g->matrix, &v->matrix);
    viewProjectMesh(view, g->mesh, &m, viewLight(&modDoc));
    float cx = (float)(view->left + view->width / 2), cy = (float)(view->top + view->height / 2);
    for (int i = 0; i < g->mesh->nbEdges; i++) {
      const vec3dDef *a = obj3dVertexEye(g->mesh, g->mesh->edges[i].vertex0);
      const vec3dDef *b = obj3dVertexEye(g->mesh, g->mesh->edges[i].vertex1);
      if (!a || !b)
        continue;
      // The y term is subtracted because pixel rows count downwards while eye y points up.
      int x0 = viewTrunc(cx + a->x * v->zoom), y0 = viewTrunc(cy - a->y * v->zoom);
      int x1 = viewTrunc(cx + b->x * v->zoom), y1 = viewTrunc(cy - b->y * v->zoom);
      setColor(GIZMO_WHITE);
      drawLine(x0, y0, x1, y1);
      setColor(GIZMO_BLACK);
      // The black borders lie across the line's main direction. From (0, 0) to (10, 3) the line is
      // rather flat, so dx = 0 and dy = 1 put them above and below; a steep or exactly diagonal
      // line gets them left and right.
      int dx = abs(y1 - y0) < abs(x1 - x0) ? 0 : 1, dy = 1 - dx;
      drawLine(x0 - dx, y0 - dy, x1 - dx, y1 - dy);
      drawLine(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
    }
  }
  for (int i = 0; i < HANDLE_COUNT && i < g->guideCount; i++) {
    rasterDef *r = iconArtBuiltin(handleIcons[i]);
    if (!r)
      continue;
    int x, y;
    handlePixel(view, g->guides[i], &g->matrix, &x, &y, NULL);
    int id = imageFromRaster(r);
    if (!id)
      continue;
    // Centres the icon on the handle's pixel, the same point handleUnder tests.
    putImage(id, x - r->width / 2, y - r->height / 2);
    freeImage(id);
  }
}

// ---- the tool ------------------------------------------------------------------------------

// The handle under (x, y): of several, the nearer in eye depth (the first
// hit unless a later one is strictly nearer); -1 for none.
static int handleUnder(graphObjDef *view, const toolGizmoDef *g, int x, int y)
{
  int found = -1;
  float best = 0.0f;
  for (int i = 0; i < HANDLE_COUNT && i < g->guideCount; i++) {
    int hx, hy;
    float depth;
    handlePixel(view, g->guides[i], &g->matrix, &hx, &hy, &depth);
    // The catch area is a square: a handle at x = 100 is hit from 95 to 105.
    if (abs(hx - x) > HANDLE_PICK || abs(hy - y) > HANDLE_PICK)
      continue;
    if (found < 0 || depth < best) {
      found = i;
      best = depth;
    }
  }
  return found;
}

static void info(const char *format, float x, float y, float z)
{
  char text[256];
  // format must take one string, then three numbers.
  snprintf(text, sizeof text, format, infoName, x, y, z);
  viewShowInfo(text);
}

// The world point under (x, y) at the eye depth of p.
static vec3dDef pointerAt(graphObjDef *view, const vec3dDef &p, int x, int y)
{
  point3dDef q = {};
  q.x = p.x, q.y = p.y, q.z = p.z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewUnprojectAtDepth(view, x, y, &q);
  return vec3dDef{q.x, q.y, q.z};
}

// Uses the placement saved at the press, not the current one, so the changes a drag makes do not
// move its own reference points.
static vec3dDef atPress(const toolGizmoDef *g, int handle)
{
  vec3dDef out = {0, 0, 0};
  if (handle < g->guideCount)
    vec3dTransform(&out, &g->guides[handle], &drag.placement);
  return out;
}

// d with its part along the unit vector n taken away, normalised.
static vec3dDef across(vec3dDef d, const vec3dDef &n)
{
  // For d = (3, 0, 4) and n = (0, 0, 1) the part along n is (0, 0, 4), which leaves (3, 0, 0) and,
  // normalised, (1, 0, 0).
  vec3dDef along = n;
  vec3dScale(&along, vec3dDot(&d, &n));
  vec3dSub(&d, &d, &along);
  vec3dNormalize(&d);
  return d;
}

static void dragMove(graphObjDef *view, toolGizmoDef *g, int x, int y)
{
  vec3dDef c = {g->point1.x, g->point1.y, g->point1.z};
  vec3dDef q = pointerAt(view, c, x, y);
  // The snap comes before the centre is stored, so gizmo, projector and info text all show the
  // snapped point.
  viewSnapToGrid(view, &q);
  g->point1.x = q.x, g->point1.y = q.y, g->point1.z = q.z;
  projectorApply(&modDoc, g);
  projectorRefreshAll();
  info("%s center :\nx=%g\ny=%g\nz=%g", g->point1.x, g->point1.y, g->point1.z);
}

static void dragRotate(graphObjDef *view, toolGizmoDef *g, int x, int y)
{
  vec3dDef c = atPress(g, HANDLE_MOVE), h = atPress(g, HANDLE_ROTATE);
  const float *m = viewOf(view)->matrix.m;
  // The third row of the view matrix is the view's depth axis in world coordinates, so the gizmo
  // turns about the line of sight.
  vec3dDef axis = {m[8], m[9], m[10]};
  vec3dNormalize(&axis);
  vec3dDef a, b, p = pointerAt(view, h, x, y);
  vec3dSub(&a, &h, &c);
  vec3dSub(&b, &p, &c);
  // With their depth parts removed, both arms lie in the screen's plane, and the angle between
  // them is the one seen on screen.
  a = across(a, axis);
  b = across(b, axis);
  // Rounding can carry the dot product of two unit vectors past 1.
  float dot = vec3dDot(&a, &b);
  dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
  // Rounded to whole degrees, so the gizmo turns in steps of one degree.
  int angle = (int)floorf(acosDeg(dot) + 0.5f);
  vec3dDef side;
  vec3dCross(&side, &a, &b);
  // The arc cosine gives only 0..180. The side of the cross product tells the direction, so a
  // quarter turn the other way becomes 270.
  if (angle != 0 && vec3dDot(&side, &axis) < 0.0f)
    angle = 360 - angle;
  angle %= 360;
  mat3dDef turn;
  mat3dFromAxisAngle(&axis, angle, &turn);
  // Starts from the rotation at the press each time, so the angle is the total since then and
  // rounding does not build up over many events.
  mat3dMul(&g->matrix2, &drag.rotation, &turn);
  projectorApply(&modDoc, g);
  projectorRefreshAll();
  char text[64];
  snprintf(text, sizeof text, "%s rotation :\nangle=%d", infoName, angle);
  viewShowInfo(text);
}

static void dragScale(graphObjDef *view, toolGizmoDef *g, int x, int y)
{
  vec3dDef c = atPress(g, HANDLE_MOVE), s = atPress(g, HANDLE_SCALE);
  vec3dDef d, p = pointerAt(view, s, x, y);
  vec3dSub(&d, &p, &c);
  float k[3];
  for (int i = 0; i < 3; i++) {
    vec3dDef axis = column(&g->matrix2, i);
    // The scale handle stands 5 units out along its axes, so a pointer offset of 10 along one of
    // them gives scale 2, a projector size of 20. Past the centre the value turns negative.
    k[i] = vec3dDot(&d, &axis) / GIZMO_RADIUS;
  }
  g->point2.x = k[0], g->point2.y = k[1], g->point2.z = k[2];
  projectorApply(&modDoc, g);
  projectorRefreshAll();
  // Shown after projectorApply, so the numbers include its correction of sizes too close to 0.
  info("%s size :\nx=%g\ny=%g\nz=%g", g->point2.x * 10.0f, g->point2.y * 10.0f, g->point2.z * 10.0f);
}

// A drag the views ended: the gizmo and the projector as they were at the
// press, mapped again.
static void cancelDrag()
{
  toolGizmoDef *g = modDoc.projectorGizmo;
  txtProjDef *p = modDoc.currentProjector;
  if (drag.mode != DRAG_NONE && g) {
    g->point1 = drag.centre;
    g->point2 = drag.size;
    g->matrix2 = drag.orientation;
    // The saved matrix already fits the three values above, so placeGizmo is not needed.
    g->matrix = drag.placement;
    if (p && modDoc.projectorObject) {
      p->center = drag.projCentre;
      p->size = drag.projSize;
      p->matrix = drag.projMatrix;
      // The drag has overwritten the faces' mapping, so restoring the projector's fields is not
      // enough; the textures are mapped again.
      mapOnto(modDoc.projectorObject, p);
    }
    projectorRefreshAll();
  }
  drag.mode = DRAG_NONE;
  viewDropPressStep();
}

// 1 when the gizmo stands as the press found it.
static int gizmoAsPressed(const toolGizmoDef *g)
{
  // A comparison of bytes, so the slightest change of a float counts as a moved gizmo.
  return !memcmp(&g->point1, &drag.centre, sizeof drag.centre) && !memcmp(&g->point2, &drag.size, sizeof drag.size) &&
         !memcmp(&g->matrix2, &drag.orientation, sizeof drag.orientation);
}

int projectorTool(int event, int x, int y, int key, graphObjDef *view)
{
  // Cancel, the popup and Return come before the test for a gizmo, so they also work for a
  // projector that has none.
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 1;
  }
  if (event == VIEW_EV_RIGHT_UP) {
    openViewPopup(view, x, y);
    return 1;
  }
  if (event == VIEW_EV_KEY && key == ZVKEY_RETURN) {
    textureProjOk();
    return 1;
  }
  toolGizmoDef *g = modDoc.projectorGizmo;
  if (!g)
    return 1;
  if (view->window)
    selectWindow(*view->window);
  switch (event) {
    case VIEW_EV_HOVER: {
      static const int cursors[HANDLE_COUNT] = {VIEW_CURSOR_MOVE, VIEW_CURSOR_TURN, VIEW_CURSOR_SCALE};
      int on = handleUnder(view, g, x, y);
      viewSetCursor(on < 0 ? VIEW_CURSOR_VIEW : cursors[on]);
      return 1;
    }
    case VIEW_EV_LEFT_DOWN: {
      static const char *const lines[HANDLE_COUNT] = {"tmpObject: move", "tmpObject: rotate", "tmpObject: scale"};
      static const char *const steps[HANDLE_COUNT] = {"Move texture projector", "Rotate texture projector",
                                                      "Scale texture projector"};
      int on = handleUnder(view, g, x, y);
      if (on < 0)
        return 1;
      logPrint(lines[on]);
      // The undo step is taken before the drag changes anything; a cancel, or a release with the
      // gizmo unchanged, drops it again.
      projectorUndoStep(steps[on], modDoc.toolId);
      drag.mode = on;
      drag.placement = g->matrix;
      drag.centre = g->point1;
      drag.size = g->point2;
      drag.orientation = g->matrix2;
      // Saved apart from the gizmo's values, because projectorApply may correct the scale and the
      // projector should get back exactly what it held.
      if (const txtProjDef *p = modDoc.currentProjector) {
        drag.projCentre = p->center;
        drag.projSize = p->size;
        drag.projMatrix = p->matrix;
      }
      mat3dIdentity(&drag.rotation);
      if (on == HANDLE_ROTATE)
        drag.rotation = g->matrix2;
      if (on == HANDLE_SCALE)
        drag.scale = g->point2;
      viewDraw(view);
      if (on == HANDLE_MOVE)
        info("%s center :\nx=%g\ny=%g\nz=%g", drag.placement.m[3], drag.placement.m[7], drag.placement.m[11]);
      return 1;
    }
    case VIEW_EV_DRAG:
      // A press that missed the handles left the mode at DRAG_NONE, so none of the branches runs.
      if (drag.mode == HANDLE_MOVE)
        dragMove(view, g, x, y);
      else if (drag.mode == HANDLE_ROTATE)
        dragRotate(view, g, x, y);
      else if (drag.mode == HANDLE_SCALE)
        dragScale(view, g, x, y);
      return 1;
    case VIEW_EV_LEFT_UP:
      // A release where the press left the gizmo keeps no step.
      if (drag.mode != DRAG_NONE && gizmoAsPressed(g))
        viewDropPressStep();
      drag.mode = DRAG_NONE;
      return 1;
    default:
      return 1;
  }
}

void projectorReset()
{
  // Clears the hooks as well, so they have to be set again before projectorRebuildLostMap can
  // rebuild a map.
  drag = {DRAG_NONE, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  projectorHooks = {};
  gizmoOwner = NULL;
}
