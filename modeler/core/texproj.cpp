// Texture-coordinate projection: plane, cylinder and sphere projectors.
#include "texproj.h"

#include <math.h>
#include <stdint.h>

#include "coreint.h"
#include "midmap.h"
#include "obj3d.h"
#include "tables.h"

// Gives chosen faces of a mesh texel positions by projecting their corners onto a placed texture.
// Each public projector checks its input, fills a context with the placement and hands it to one
// shared loop, which finds the texture slot and visits the faces. For each face the loop first
// runs an optional per-face step and then a corner function for every corner. The round projectors
// depend on that order: the face step stores a reference corner in the context, and the corner
// functions measure angles from it.
int obj3dTextureSlot(obj3dDef *mesh, midmapDef *texture)
{
  for (int i = 0; i < mesh->nbTextures && mesh->textures; i++)
    if (mesh->textures[i] == texture)
      return i;
  midmapDef **a = (midmapDef **)memCalloc((int64_t)mesh->nbTextures + 1, sizeof(midmapDef *));
  if (!a)
    return -1;
  for (int i = 0; i < mesh->nbTextures && mesh->textures; i++)
    a[i] = mesh->textures[i];
  // The new entry goes at the old count, which is also the returned slot: with 3 textures the slot
  // is 3 and the count becomes 4. Old entries are copied before their array is freed, and a failed
  // allocation leaves the mesh as it was.
  a[mesh->nbTextures] = texture;
  coreFree(mesh->textures);
  mesh->textures = a;
  return mesh->nbTextures++;
}

// The projector of one corner: writes (u, v) for vertex p.
typedef void (*cornerFn)(const void *ctx, const face3dDef *face, int corner, const vec3dDef *p, int *u, int *v);
// Per face, before its corners (the reference corner of the round projectors).
typedef void (*faceFn)(void *ctx, const obj3dDef *mesh, const face3dDef *face);

// Gives one face new texel positions, the texture slot and the texture routine.
static int projectFace(obj3dDef *mesh, face3dDef *f, int slot, void *ctx, faceFn perFace, cornerFn corner)
{
  if (f->nbPoints < 1 || !f->vertexIndexes)
    return 1;
  // All corners are tested before the face is touched, so a face with a bad index is skipped whole
  // and counts as success; 0 is kept for failed allocation. The unsigned comparison rejects
  // negative indices as well.
  for (int k = 0; k < f->nbPoints; k++)
    if ((unsigned)f->vertexIndexes[k] >= (unsigned)mesh->nbVertices)
      return 1;
  if (!face3dSetTexture(f, slot))
    return 0;
  int(*pos)[2] = face3dTexturePos(f);
  f->drawFunc = draw3dFaceTexture;
  if (perFace)
    perFace(ctx, mesh, f);
  for (int k = 0; k < f->nbPoints; k++)
    corner(ctx, f, k, &mesh->vertices[f->vertexIndexes[k]], &pos[k][0], &pos[k][1]);
  return 1;
}

// The common frame of the three projectors: texture slot, then every chosen face.
static int projectFaces(obj3dDef *mesh, midmapDef *texture, listDef *faces, void *ctx, faceFn perFace,
                        cornerFn corner)
{
  // The slot is taken before any face is looked at, so the texture joins the mesh even when the
  // list selects no valid face.
  int slot = obj3dTextureSlot(mesh, texture);
  if (slot < 0)
    return 0;
  if (!faces) {
    for (int i = 0; i < mesh->nbFaces; i++)
      if (!projectFace(mesh, &mesh->faces[i], slot, ctx, perFace, corner))
        return 0;
    return 1;
  }
  for (listDef *n = faces; n; n = n->next) {
    // The item is the index itself and not an address, so a NULL item means face 0.
    intptr_t i = (intptr_t)n->item;
    if (i >= 0 && i < mesh->nbFaces && !projectFace(mesh, &mesh->faces[i], slot, ctx, perFace, corner))
      return 0;
  }
  return 1;
}

static int meshUsable(const obj3dDef *mesh, const midmapDef *texture)
{
  return mesh && texture && mesh->nbFaces > 0 && mesh->faces && mesh->nbVertices > 0 && mesh->vertices;
}

// ---- Plane ------------------------------------------------------------------------

struct planeCtxDef {
  vec3dDef n, u, v, o;
  float d, su, sv;
  int w2, h2;
};

static void planeCorner(const void *c, const face3dDef *, int, const vec3dDef *p, int *u, int *v)
{
  const planeCtxDef *x = (const planeCtxDef *)c;
  // q is the foot of p on the plane, p + (d - n . p) n, and its offset from o is measured along u
  // and v. With a width of 256 and suInv = 0.5, su is 128, so an offset of 0.5 along u gives 128 +
  // 64 = 192.
  vec3dDef q = x->n, d;
  vec3dScale(&q, x->d - vec3dDot(&x->n, p));
  vec3dAdd(&q, &q, p);
  vec3dSub(&d, &q, &x->o);
  *u = x->w2 + truncInt(vec3dDot(&x->u, &d) * x->su);
  *v = x->h2 + truncInt(vec3dDot(&x->v, &d) * x->sv);
}

int obj3dProjectTexturePlane(obj3dDef *mesh, midmapDef *texture, listDef *faces, point3dDef *normal, float d,
                             vec3dDef *uAxis, const vec3dDef *origin, float suInv, float svInv)
{
  if (!meshUsable(mesh, texture))
    return 0;
  // Both vectors must have unit length before the test below, which reads their dot product as the
  // cosine of the angle between them. Near 1 or -1 the cross product that makes the v axis would
  // have almost no length.
  vec3dNormalize(uAxis);
  vec3dNormalize(normal);
  if (fabsf(vec3dDot(normal, uAxis)) > 0.999f)
    return 0;
  planeCtxDef x;
  x.n = *normal;
  x.u = *uAxis;
  vec3dCross(&x.v, &x.n, &x.u);
  // The cross product is shorter than 1 unless the u axis is perpendicular to the normal, so it is
  // scaled back to keep the v texels in proportion.
  vec3dNormalize(&x.v);
  x.o = x.n;
  vec3dScale(&x.o, d - vec3dDot(&x.n, origin));
  vec3dAdd(&x.o, &x.o, origin);
  x.d = d;
  x.su = (float)texture->width * suInv;
  x.sv = (float)texture->height * svInv;
  x.w2 = texture->width / 2;
  x.h2 = texture->height / 2;
  return projectFaces(mesh, texture, faces, &x, NULL, planeCorner);
}

// ---- Cylinder and sphere ------------------------------------------------------------

struct roundCtxDef {
  vec3dDef a, r, c, origin;  // axis, reference, seam side, centre
  float hInv, wrap;
  int w, h;
  const obj3dDef *mesh;
  vec3dDef refRad;           // radial direction of the face's reference corner
  float seam;                // its angle from the reference direction
};

// Unit radial direction of p around the axis (zero on the axis).
static vec3dDef radial(const roundCtxDef *x, const vec3dDef *p)
{
  vec3dDef e, a = x->a;
  vec3dSub(&e, p, &x->origin);
  vec3dScale(&a, vec3dDot(&e, &x->a));
  vec3dSub(&e, &e, &a);
  vec3dNormalize(&e);
  return e;
}

// Angle of the radial direction r against ref in degrees, negative on the far
// side of the plane through the axis and ref.
static float signedAngle(const roundCtxDef *x, const vec3dDef *r, const vec3dDef *ref)
{
  // Rounding can push the product of two unit vectors just past 1 or -1, outside the range of the
  // arc cosine, so both ends are answered directly. A corner on the axis has a zero direction,
  // giving a product of 0 and an angle of 90.
  float g = vec3dDot(r, ref);
  if (g >= 1)
    return 0;
  if (g <= -1)
    return 180;
  float a = acosDeg(g);
  vec3dDef side;
  // This is the direction a quarter turn from ref around the axis. With the axis along z and ref
  // along x it points along y, so a corner at -y gets -90.
  vec3dCross(&side, &x->a, ref);
  vec3dNormalize(&side);
  if (a != 0 && vec3dDot(r, &side) < 0)
    a = -a;
  return a;
}

// Reference corner: the one of smallest signed angle from corner 0 (the
// first on ties); its seam angle from the reference direction.
static void roundFace(void *c, const obj3dDef *mesh, const face3dDef *f)
{
  roundCtxDef *x = (roundCtxDef *)c;
  vec3dDef r0 = radial(x, &mesh->vertices[f->vertexIndexes[0]]);
  int k = 0;
  float best = 0;
  for (int i = 1; i < f->nbPoints; i++) {
    vec3dDef ri = radial(x, &mesh->vertices[f->vertexIndexes[i]]);
    float a = signedAngle(x, &ri, &r0);
    if (a < best) {
      best = a;
      k = i;
    }
  }
  x->refRad = radial(x, &mesh->vertices[f->vertexIndexes[k]]);
  float g = vec3dDot(&x->refRad, &x->r), s;
  if (g >= 1)
    s = 0;
  else if (g <= -1)
    s = 180;
  else
    s = acosDeg(g);
  // The seam angle covers a full turn, unlike signedAngle: a reference corner on the side away
  // from c, 10 degrees short of the seam, gets 350.
  if (s != 0 && vec3dDot(&x->refRad, &x->c) < 0)
    s = 360 - s;
  x->seam = s;
}

static void cylinderCorner(const void *c, const face3dDef *, int, const vec3dDef *p, int *u, int *v)
{
  const roundCtxDef *x = (const roundCtxDef *)c;
  vec3dDef r = radial(x, p), e;
  // The sum with the seam angle may exceed 360. With w = 360 and wrap = 1, a corner at 370 degrees
  // gives u = 370, beyond the texture's width.
  float a = signedAngle(x, &r, &x->refRad);
  vec3dSub(&e, p, &x->origin);
  *u = truncInt(x->wrap * (a + x->seam) * (float)(x->w - 1) / 359.0f);
  *v = x->h / 2 + truncInt((float)x->h * x->hInv * vec3dDot(&e, &x->a));
}

static void sphereCorner(const void *c, const face3dDef *, int, const vec3dDef *p, int *u, int *v)
{
  const roundCtxDef *x = (const roundCtxDef *)c;
  vec3dDef e;
  vec3dSub(&e, p, &x->origin);
  // The centre has no direction to project, so it takes the texel (0, 0).
  if (vec3dLength(&e) == 0) {
    *u = *v = 0;
    return;
  }
  vec3dNormalize(&e);
  float z = vec3dDot(&e, &x->a), fu, fv;
  // At a pole the radial direction vanishes and no longitude exists, so u takes the middle of the
  // texture. The pole the axis points at gets the first row and the opposite one the last.
  // Elsewhere v follows the angle from the axis: 90 degrees gives 0.5.
  if (fabsf(z) >= 1) {
    fu = 0.5f;
    fv = z > 0 ? 0.0f : 1.0f;
  } else {
    vec3dDef r = radial(x, p);
    fv = acosDeg(z) / 180.0f;
    fu = (signedAngle(x, &r, &x->refRad) + x->seam) / 360.0f;
  }
  *u = truncInt((float)(x->w - 1) * fu);
  *v = truncInt((float)(x->h - 1) * fv);
}

// The round projectors' placement; C = A x R as given.
static roundCtxDef roundCtx(const midmapDef *texture, const vec3dDef *axis, const vec3dDef *ref,
                            const vec3dDef *origin, float hInv, float wrap)
{
  // refRad and seam are not set here; roundFace writes them for each face before its corners are
  // projected.
  roundCtxDef x;
  x.a = *axis;
  x.r = *ref;
  vec3dCross(&x.c, axis, ref);
  x.origin = *origin;
  x.hInv = hInv;
  x.wrap = wrap;
  x.w = texture->width;
  x.h = texture->height;
  return x;
}

int obj3dProjectTextureCylinder(obj3dDef *mesh, midmapDef *texture, listDef *faces, vec3dDef *axis, vec3dDef *ref,
                                const vec3dDef *origin, float hInv, float wrap)
{
  if (!meshUsable(mesh, texture))
    return 0;
  vec3dNormalize(ref);
  vec3dNormalize(axis);
  if (fabsf(vec3dDot(axis, ref)) > 0.999f)
    return 0;
  roundCtxDef x = roundCtx(texture, axis, ref, origin, hInv, wrap);
  // roundCtx crosses the axis and reference, so both are normalised and tested for being parallel
  // before it is called.
  vec3dNormalize(&x.c);
  return projectFaces(mesh, texture, faces, &x, roundFace, cylinderCorner);
}

int obj3dProjectTextureSphere(obj3dDef *mesh, midmapDef *texture, listDef *faces, const vec3dDef *axis,
                              const vec3dDef *ref, const vec3dDef *origin)
{
  if (!meshUsable(mesh, texture))
    return 0;
  // The height scale and wrap are placeholders, since sphereCorner reads neither. The axis and
  // reference are not normalised here, so the caller must pass unit vectors for the angles to come
  // out right.
  roundCtxDef x = roundCtx(texture, axis, ref, origin, 0, 1);
  return projectFaces(mesh, texture, faces, &x, roundFace, sphereCorner);
}
