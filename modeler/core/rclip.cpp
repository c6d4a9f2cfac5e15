// The shared vertex buffers and edge tables, the face set-up both rows of
// face routines share, and the polygon clipper.
#include <string.h>

#include "coreint.h"
#include "obj3d.h"
#include "renderint.h"

// Holds the one polygon being worked on and prepares it for the face routines. The r3dSetup
// functions load a face's corners and texture positions here, r3dFacingOrder and r3dChooseLevel
// read them, and the clipper cuts the polygon with render3dClipVertices as its second buffer,
// leaving the result back in render3dVertices. All of it is global state, so each face overwrites
// the last. Buffers must be reserved before any set-up, and the later steps rely on
// r3dSetupCorners having returned 1.
render3dVertexDef *render3dVertices;
render3dVertexDef *render3dClipVertices;
int render3dVertexCount;
// One capacity covers render3dVertices, render3dClipVertices and r3dFixedVertices, which are
// always replaced together.
int render3dVertexCapacity;
render3dEdgeDef *render3dLeftEdges;
render3dEdgeDef *render3dRightEdges;
int render3dEdgeRows;
r3dFixedVertexDef *r3dFixedVertices;
int r3dTimedFace;

#ifdef __SSE2__
namespace {
struct reciprocalsDef {
  double r[R3D_RECIPROCALS];
};

// Rounded as the division at run time rounds it.
constexpr reciprocalsDef makeReciprocals()
{
  reciprocalsDef t{};
  // Starts at 1 to avoid dividing by zero; entry 0 stays 0.
  for (int d = 1; d < R3D_RECIPROCALS; d++)
    t.r[d] = 1.0 / d;
  return t;
}

constexpr reciprocalsDef reciprocals = makeReciprocals();
}  // namespace

const double *const r3dReciprocals = reciprocals.r;
#endif

// Grows only; a request of 0 leaves that group alone. Each group is swapped in after all its
// allocations succeed, so on failure the old buffers and capacity still match. Pointers into a
// group are stale once it has grown.
int render3dReserve(int vertices, int rows)
{
  if (vertices > render3dVertexCapacity) {
    render3dVertexDef *a = (render3dVertexDef *)memCalloc(vertices, sizeof(render3dVertexDef));
    render3dVertexDef *b = (render3dVertexDef *)memCalloc(vertices, sizeof(render3dVertexDef));
    r3dFixedVertexDef *f = (r3dFixedVertexDef *)memCalloc(vertices, sizeof(r3dFixedVertexDef));
    if (!a || !b || !f) {
      coreFree(a);
      coreFree(b);
      coreFree(f);
      return 0;
    }
    coreFree(render3dVertices);
    coreFree(render3dClipVertices);
    coreFree(r3dFixedVertices);
    render3dVertices = a;
    render3dClipVertices = b;
    r3dFixedVertices = f;
    render3dVertexCapacity = vertices;
    // The old corners are not copied, so no polygon is loaded any more.
    render3dVertexCount = 0;
  }
  if (rows > render3dEdgeRows) {
    render3dEdgeDef *l = (render3dEdgeDef *)memCalloc(rows, sizeof(render3dEdgeDef));
    render3dEdgeDef *r = (render3dEdgeDef *)memCalloc(rows, sizeof(render3dEdgeDef));
    if (!l || !r) {
      coreFree(l);
      coreFree(r);
      return 0;
    }
    coreFree(render3dLeftEdges);
    coreFree(render3dRightEdges);
    render3dLeftEdges = l;
    render3dRightEdges = r;
    render3dEdgeRows = rows;
  }
  return 1;
}

void r3dBuffersFree()
{
  r3dPassFree();
  coreFree(render3dVertices);
  coreFree(render3dClipVertices);
  coreFree(r3dFixedVertices);
  coreFree(render3dLeftEdges);
  coreFree(render3dRightEdges);
  render3dVertices = render3dClipVertices = NULL;
  r3dFixedVertices = NULL;
  render3dLeftEdges = render3dRightEdges = NULL;
  render3dVertexCount = render3dVertexCapacity = render3dEdgeRows = 0;
  r3dTimedFace = 0;
}

// ---- Face set-up ---------------------------------------------------------------

int r3dSetupCorners(const face3dDef *face, const obj3dDef *mesh)
{
  int n = face->nbPoints;
  if (n < 3 || n > render3dVertexCapacity || !face->vertexIndexes || !mesh->vertices)
    return 0;
  for (int k = 0; k < n; k++) {
    int vi = face->vertexIndexes[k];
    // The unsigned compare also catches negative indexes. nbEyes is checked separately because a
    // mesh without working storage has vertices but no eye positions.
    if ((unsigned)vi >= (unsigned)mesh->nbVertices || vi >= mesh->nbEyes)
      return 0;
    // After projection x and y are scaled but still relative to the screen centre, with y up; z is
    // the eye depth. The clipper makes the move to pixels.
    const vec3dDef &e = mesh->eyes[vi];
    render3dVertexDef *v = &render3dVertices[k];
    v->x = e.x;
    v->y = e.y;
    v->z = e.z;
  }
  // Set only once every corner is accepted; after a return of 0 the buffer may be partly
  // overwritten and must not be drawn.
  render3dVertexCount = n;
  return 1;
}

// Pairs texture positions with corners by face order, so it must run before r3dFacingOrder may
// reverse them. The face must have texture positions, as no check is made here.
void r3dSetupTexturePos(const face3dDef *face)
{
  for (int k = 0; k < face->nbPoints; k++) {
    render3dVertices[k].a[0] = (float)face3dTexturePos(face)[k][0];
    render3dVertices[k].a[1] = (float)face3dTexturePos(face)[k][1];
  }
}

// Gives double-sided faces, which pass the back-face test from either side, one winding. The sum
// is twice the signed area with y up: (0,0), (0,10), (10,0) gives -100 and is reversed. After the
// clipper has flipped y the sign would mean the opposite.
void r3dFacingOrder(const face3dDef *face)
{
  if (!face3dMaterial(face) || !face3dMaterial(face)->doubleSided)
    return;
  const render3dVertexDef *v = render3dVertices;
  int n = render3dVertexCount;
  double area = 0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    area += (double)v[j].x * v[i].y - (double)v[i].x * v[j].y;
  if (area < 0)
    for (int a = 0, b = n - 1; a < b; a++, b--) {
      // Whole records are swapped, so depth and attributes stay with their corner.
      render3dVertexDef t = render3dVertices[a];
      render3dVertices[a] = render3dVertices[b];
      render3dVertices[b] = t;
    }
}

const vec3dDef *r3dCornerNormal(const face3dDef *face, const obj3dDef *mesh, int k, int outsideToLast)
{
  static const vec3dDef none = {0, 0, 0};
  if (!face->normalIndexes || !mesh->normals || mesh->nbNormals <= 0)
    return NULL;
  // With 8 normals, index 12 becomes 7 when outsideToLast is set and 0 otherwise; negative indexes
  // become 0.
  int i = face->normalIndexes[k];
  if (i < 0)
    i = 0;
  else if (i >= mesh->nbNormals)
    i = outsideToLast ? mesh->nbNormals - 1 : 0;
  // A normal without an eye-space copy yields the zero vector, whereas NULL means the mesh or face
  // has no normals at all.
  return i < mesh->nbNormEyes ? &mesh->normEyes[i] : &none;
}

const midmapDef *r3dFacePyramid(const face3dDef *face, const obj3dDef *mesh, int kind)
{
  int i = face3dTextureIndex(face);
  if (i < 0 || i >= mesh->nbTextures || !mesh->textures || !face3dTexturePos(face))
    return NULL;
  const midmapDef *m = mesh->textures[i];
  // The kind must already match: render3dPrepareTextures converts pyramids before drawing, except
  // grey ones, which therefore give NULL here.
  if (!m || m->kind != kind || m->nbLevels < 1)
    return NULL;
  if (kind == MIDMAP_RASTER)
    return m->rasters && m->rasters[0] ? m : NULL;
  if (kind == MIDMAP_CANVAS)
    return m->canvases && m->canvases[0] ? m : NULL;
  return NULL;
}

// Compares the bounding box on screen with the one in the texture, so a[0] and a[1] must hold
// texture positions. 100 x 100 pixels over 400 x 400 texels gives 0.0625; two steps of 4 reach 1,
// so level 2 is chosen if it exists.
int r3dChooseLevel(int nbLevels, int sameExtents)
{
  if (!render3dMidmapOn || nbLevels <= 1)
    return 0;
  const render3dVertexDef *v = render3dVertices;
  float x0 = v[0].x, x1 = x0, y0 = v[0].y, y1 = y0, u0 = v[0].a[0], u1 = u0, w0 = v[0].a[1], w1 = w0;
  for (int i = 1; i < render3dVertexCount; i++) {
    x0 = v[i].x < x0 ? v[i].x : x0;
    x1 = v[i].x > x1 ? v[i].x : x1;
    y0 = v[i].y < y0 ? v[i].y : y0;
    y1 = v[i].y > y1 ? v[i].y : y1;
    u0 = v[i].a[0] < u0 ? v[i].a[0] : u0;
    u1 = v[i].a[0] > u1 ? v[i].a[0] : u1;
    w0 = v[i].a[1] < w0 ? v[i].a[1] : w0;
    w1 = v[i].a[1] > w1 ? v[i].a[1] : w1;
  }
  if (sameExtents && u1 - u0 == w1 - w0)
    return 0;
  float ratio = (x1 - x0) * (y1 - y0) / ((u1 - u0) * (w1 - w0));
  if (ratio >= 1.0f)
    return 0;
  // Written as a negation so that NaN, from a face with no area on screen or in the texture, also
  // takes the last level; the loop below would leave it at 0.
  if (!(ratio > 0.0f))
    return nbLevels - 1;
  int level = 0;
  while (ratio < 1.0f && level < nbLevels - 1) {
    ratio *= 4.0f;
    level++;
  }
  return level;
}

// ---- Clipper -------------------------------------------------------------------

// Attributes of an intersection: a + t (b - a) for the first n.
static inline void lerpAttributes(render3dVertexDef *out, const render3dVertexDef *a, const render3dVertexDef *b,
                                  float t, int n)
{
  for (int k = 0; k < n; k++)
    out->a[k] = a->a[k] + t * (b->a[k] - a->a[k]);
}

// Near plane z = 1, before conversion.  In perspective x z and y z are the
// unprojected coordinates, so the new vertex lies on the 3D edge at depth 1;
// an orthographic projection interpolates x and y as they are.
static int clipNear(const render3dVertexDef *in, int n, render3dVertexDef *out, int nattr, int ortho)
{
  int m = 0, cap = render3dVertexCapacity;
  // Starting from the last corner includes the closing edge.
  const render3dVertexDef *p = &in[n - 1];
  for (int i = 0; i < n; p = &in[i], i++) {
    const render3dVertexDef *c = &in[i];
    int pin = p->z >= 1.0f, cin = c->z >= 1.0f;
    if (pin != cin) {
      if (m >= cap)
        return 0;
      render3dVertexDef *o = &out[m++];
      // Measured from c towards p, hence the argument order of lerpAttributes below. The ends lie
      // on different sides of the plane, so their depths differ and the divisor is not 0.
      float t = (1.0f - c->z) / (p->z - c->z);
      if (ortho) {
        o->x = c->x + t * (p->x - c->x);
        o->y = c->y + t * (p->y - c->y);
      } else {
        // With c at x 10, z 0.5 and p at x 4, z 2, t is 1/3 and x is 5 + (8 - 5) / 3 = 6. At depth
        // 1 no division back is needed.
        o->x = c->x * c->z + t * (p->x * p->z - c->x * c->z);
        o->y = c->y * c->z + t * (p->y * p->z - c->y * c->z);
      }
      o->z = 1.0f;
      lerpAttributes(o, c, p, t, nattr);
    }
    // An entering edge emits the intersection and then the corner, a leaving edge only the
    // intersection, which keeps the corners in order.
    if (cin) {
      if (m >= cap)
        return 0;
      out[m++] = *c;
    }
  }
  return m;
}

// One screen border: axis 0 (X) or 1 (Y); keep >= border when low, <= when high.
static int clipBorder(const render3dVertexDef *in, int n, render3dVertexDef *out, int nattr, int axis, int low,
                      float border)
{
  int m = 0, cap = render3dVertexCapacity;
  const render3dVertexDef *p = &in[n - 1];
  for (int i = 0; i < n; p = &in[i], i++) {
    const render3dVertexDef *c = &in[i];
    float pv = axis ? p->y : p->x, cv = axis ? c->y : c->x;
    int pin = low ? pv >= border : pv <= border;
    int cin = low ? cv >= border : cv <= border;
    if (pin != cin) {
      // A polygon that outgrows the buffer is dropped whole rather than written past the end.
      if (m >= cap)
        return 0;
      render3dVertexDef *o = &out[m++];
      // Measured from p towards c here, the reverse of clipNear.
      float t = (border - pv) / (cv - pv);
      if (axis) {
        // The border is stored exactly, so rounding cannot leave the new corner outside it.
        o->y = border;
        o->x = p->x + t * (c->x - p->x);
      } else {
        o->x = border;
        o->y = p->y + t * (c->y - p->y);
      }
      o->z = p->z + t * (c->z - p->z);
      lerpAttributes(o, p, c, t, nattr);
    }
    if (cin) {
      if (m >= cap)
        return 0;
      out[m++] = *c;
    }
  }
  return m;
}

// The clipper with the smallest polygon kept: 3 for faces, 2 for the edge
// line (whose polygon is the degenerate A, B, A).
int r3dClipKeep(int attributes, float halfWidth, float halfHeight, int keep)
{
  // Every path returns 0; the outcome is in render3dVertexCount, which is below keep when there is
  // nothing to draw.
  if (!render3dVertices || render3dVertexCount < keep || render3dVertexCount > render3dVertexCapacity) {
    render3dVertexCount = 0;
    return 0;
  }
  if (attributes < 0)
    attributes = 0;
  if (attributes > 5)
    attributes = 5;
  render3dVertexDef *v = render3dVertices, *w = render3dClipVertices;
  int n = render3dVertexCount;
  float cx = render3dCenterX, cy = render3dCenterY;
  int inside = 1;
  for (int i = 0; i < n && inside; i++)
    inside = r3dInsideRaster(v[i].x, v[i].y, v[i].z, halfWidth, halfHeight);
  // On a 320 x 200 target, (-20, 30) becomes pixel position (140, 70).
  if (inside) {
    for (int i = 0; i < n; i++) {
      v[i].x = cx + v[i].x;
      v[i].y = cy - v[i].y;
    }
  } else {
    // Must precede the move to pixels, as its x z products hold only for coordinates relative to
    // the centre.
    n = clipNear(v, n, w, attributes, render3dOrtho);
    render3dVertexCount = n;
    if (n < keep)
      return 0;
    for (int i = 0; i < n; i++) {
      v[i] = w[i];
      v[i].x = cx + w[i].x;
      v[i].y = cy - w[i].y;
    }
    // Left, right, top, bottom; four passes end back in render3dVertices.
    n = clipBorder(v, n, w, attributes, 0, 1, 0.0f);
    // A pass that leaves too few corners stops the later ones, and its n becomes the final count.
    if (n >= keep)
      n = clipBorder(w, n, v, attributes, 0, 0, render3dMaxX);
    if (n >= keep)
      n = clipBorder(v, n, w, attributes, 1, 1, 0.0f);
    if (n >= keep)
      n = clipBorder(w, n, v, attributes, 1, 0, render3dMaxY);
    render3dVertexCount = n;
    if (n < keep)
      return 0;
  }
  r3dStageEnd(RENDER3D_T_CLIP);
  return 0;
}

int render3dClip(int attributes, float halfWidth, float halfHeight)
{
  return r3dClipKeep(attributes, halfWidth, halfHeight, 3);
}

int render3dClipRaster(int attributes)
{
  // Halved as integers, as setExtents does for the centre: a width of 321 gives 160 in both.
  rasterDef *r = render3dRaster;
  return render3dClip(attributes, r ? (float)(r->width >> 1) : 0.0f, r ? (float)(r->height >> 1) : 0.0f);
}

int render3dClipCanvas(int attributes)
{
  canvasDef *c = render3dCanvas;
  return render3dClip(attributes, c ? (float)(c->width >> 1) : 0.0f, c ? (float)(c->height >> 1) : 0.0f);
}
