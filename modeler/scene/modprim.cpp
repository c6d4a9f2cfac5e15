// Primitive object creators and the duplicate tools' guide shapes.
#include "modprim.h"

#include <stdio.h>

#include "blob.h"
#include "blobfile.h"
#include "facerepl.h"
#include "heightfield.h"
#include "midmap.h"
#include "modops.h"
#include "objgen.h"
#include "scenehooks.h"
#include "sceneint.h"
#include "shapegen.h"

namespace {

// Builds modelled objects from generated meshes. A creator packs its arguments into a paramsDef,
// has a generator build the mesh, and passes both to make, which rejects meshes with non-finite
// vertices; place then creates the object, or swaps the mesh inside an existing one, and stores
// the parameters, outline and path in its definition. On a rebuild, rebuilt then applies the
// placement matrix and selects the object alone. A shape or path given to a creator belongs to it
// from the call on: it ends up in the definition or is freed on failure. The guide shapes at the
// end bypass all this and use gizmoOf.
struct paramsDef {
  int ints[6];
  // Counts how many leading entries of ints are copied; on a rebuild the definition's later slots
  // keep their old values. It must match the initialiser list, as nFloats must for floats.
  int nInts;
  float floats[6];
  int nFloats;
};

// Creates or rebuilds with the generated mesh (NULL: nothing made; a given
// shape is freed then).  The shape, when given, goes to the definition.
modObjDef *place(modDocDef *doc, modObjDef *object, int type, const char *prefix, obj3dDef *mesh,
                 const paramsDef &p, shape2dDef *shape, curve3dDef *path)
{
  // Runs before object is touched, so a failed rebuild leaves the old mesh, parameters and shape
  // as they were.
  if (!mesh) {
    shape2dFree(shape);
    curve3dFree(path);
    return NULL;
  }
  if (!object) {
    char name[64];
    modDocNewObjectName(doc, prefix, name, sizeof name);
    object = modObjNew(doc, type, name, mesh);
    if (!object) {
      shape2dFree(shape);
      curve3dFree(path);
      return NULL;
    }
  } else {
    // Only the mesh contents are exchanged; the object's address, name and placement matrix
    // survive, so pointers to the object stay good.
    sceneMeshRelease(&object->mesh);
    sceneMeshMoveIn(&object->mesh, mesh);
    modObjUpdateBounds(object);
    // A textured mesh (a height field's colouring) gets new scene texture
    // entries; those of earlier builds stay in the list.
    modObjRegisterTextures(doc, &object->mesh, object->def.name);
  }
  for (int i = 0; i < p.nInts; i++)
    object->def.intParams[i] = p.ints[i];
  for (int i = 0; i < p.nFloats; i++)
    object->def.floatParams[i] = p.floats[i];
  // The old shape is freed before the new one is stored, so a rebuild must be given a shape other
  // than the one the definition already holds; the same goes for path below.
  if (shape) {
    shape2dFree(object->def.shape);
    object->def.shape = shape;
  }
  if (path) {
    curve3dFree(object->def.curve);
    object->def.curve = path;
  }
  return object;
}

// The rebuild's last steps: the placement applied, the object selected alone.
modObjDef *rebuilt(modDocDef *doc, modObjDef *object)
{
  // The generated mesh is in the primitive's own frame, while the kept matrix still holds the
  // object's placement; without this step a rebuilt object would jump back to where the generator
  // puts it.
  modObjApplyMatrix(object);
  selectionClear(doc);
  selectionDef *sel = selectionNew(object);
  if (sel)
    listAdd(&doc->selection, sel);
  // Set even when selectionNew fails; the selection is then empty but still of kind objects.
  doc->selKind = SEL_OBJECTS;
  return object;
}

// Set by make (see modPrimPastFloatRange).
int pastFloatRange;

// 1 when every vertex of mesh, placed by the matrix of the object it
// rebuilds (none for a new one), is finite.
bool meshFinite(const obj3dDef *mesh, const modObjDef *object)
{
  // A NULL mesh skips the loop and counts as finite, so a generator that made nothing isn't
  // reported as a range failure.
  for (int i = 0; mesh && i < mesh->nbVertices; i++) {
    // On a rebuild the transformed position is tested, because rebuilt applies the same matrix
    // later: a coordinate of 1e30 is finite, but under a scale of 1e10 it would be 1e40, beyond
    // the float maximum of about 3.4e38.
    vec3dDef p = mesh->vertices[i];
    if (object)
      vec3dTransform(&p, &mesh->vertices[i], &object->def.matrix);
    if (!vec3dIsFinite(&p))
      return false;
  }
  return true;
}

modObjDef *make(modDocDef *doc, modObjDef *object, int type, const char *prefix, obj3dDef *mesh,
                const paramsDef &p, shape2dDef *shape = NULL, curve3dDef *path = NULL)
{
  // Must come before place, which would release the old mesh of a rebuilt object; clearing mesh
  // here makes place take its failure path, freeing shape and path and leaving the object alone.
  pastFloatRange = !meshFinite(mesh, object);
  if (pastFloatRange) {
    // A generated mesh's pyramids (a height field's colouring) are new and
    // not the mesh's own.
    for (int i = 0; i < mesh->nbTextures; i++)
      midmapFree(mesh->textures[i]);
    obj3dFree(mesh);
    mesh = NULL;
  }
  modObjDef *obj = place(doc, object, type, prefix, mesh, p, shape, path);
  // Only a rebuild changes the selection; a new object is returned without being selected or
  // having a matrix applied.
  return obj && object ? rebuilt(doc, obj) : obj;
}

// The outer mesh with the inner one's faces turned round and merged in; the
// inner mesh is freed.  NULL (both freed) when either is missing.
obj3dDef *thick(obj3dDef *outer, obj3dDef *inner)
{
  // Either generator may have failed, so this relies on obj3dFree accepting NULL.
  if (!outer || !inner) {
    obj3dFree(outer);
    obj3dFree(inner);
    return NULL;
  }
  // Turned round, the inner faces look into the cavity, so the merged mesh bounds the wall between
  // both surfaces. This has to precede the merge, while the inner faces can still be told apart.
  for (int f = 0; f < inner->nbFaces; f++)
    face3dReverse(&inner->faces[f]);
  obj3dDef *m = obj3dMerge(outer, inner);
  obj3dFree(inner);
  if (!m)
    obj3dFree(outer);
  return m;
}

}  // namespace

// Tells why a creator returned NULL: 1 when the mesh left the float range, 0 when it failed
// otherwise. Only make writes the value, so a creator that returns before reaching make leaves the
// previous call's answer.
int modPrimPastFloatRange() { return pastFloatRange; }

modObjDef *modObjBox(modDocDef *doc, const vec3dDef *size, int nx, int ny, int nz, modObjDef *object)
{
  paramsDef p = {{nx, ny, nz}, 3, {size->x, size->y, size->z}, 3};
  return make(doc, object, CSG3D_BOX, "Box ", obj3dNewBox(size, nx, ny, nz), p);
}

modObjDef *modObjThickBox(modDocDef *doc, const vec3dDef *size, const vec3dDef *thickness, int nx, int ny, int nz,
                          modObjDef *object)
{
  vec3dDef in;
  // The thickness is subtracted once per axis, not once per side: size 10 with thickness 2 gives
  // an inner box of 8.
  vec3dSub(&in, size, thickness);
  paramsDef p = {{nx, ny, nz}, 3, {size->x, size->y, size->z, thickness->x, thickness->y, thickness->z}, 6};
  return make(doc, object, CSG3D_THICK_CUBE, "Box ", thick(obj3dNewBox(size, nx, ny, nz), obj3dNewBox(&in, nx, ny, nz)),
              p);
}

modObjDef *modObjGrid(modDocDef *doc, float sizeX, float sizeY, int nx, int ny, int twoSided, modObjDef *object)
{
  paramsDef p = {{nx, ny, twoSided}, 3, {sizeX, sizeY}, 2};
  return make(doc, object, CSG3D_GRID, "Grid ", obj3dNewGrid(sizeX, sizeY, nx, ny, twoSided), p);
}

modObjDef *modObjCylinder(modDocDef *doc, float radius, float height, int rings, int sides, int bottomCap,
                          int topCap, modObjDef *object)
{
  paramsDef p = {{rings, sides, bottomCap, topCap}, 4, {radius, height}, 2};
  // The generator takes the top cap's flag first.
  return make(doc, object, CSG3D_CYLINDER, "Cylinder ",
              obj3dNewCylinder(radius, height, rings, sides, topCap, bottomCap), p);
}

modObjDef *modObjThickCylinder(modDocDef *doc, float radius, float height, float radialThickness,
                               float heightThickness, int rings, int sides, int bottomCap, int topCap,
                               modObjDef *object)
{
  // The caps are stored bottom first, although both generator calls below take the top one first.
  paramsDef p = {{rings, sides, bottomCap, topCap}, 4, {radius, height, radialThickness, heightThickness}, 4};
  obj3dDef *m = thick(obj3dNewCylinder(radius, height, rings, sides, topCap, bottomCap),
                      obj3dNewCylinder(radius - radialThickness, height - heightThickness, rings, sides, topCap,
                                       bottomCap));
  return make(doc, object, CSG3D_THICK_CYLINDER, "Cylinder ", m, p);
}

modObjDef *modObjSphere(modDocDef *doc, float radius, int sides, int rings, modObjDef *object)
{
  paramsDef p = {{sides, rings}, 2, {radius}, 1};
  return make(doc, object, CSG3D_SPHERE, "Sphere ", obj3dNewSphere(radius, sides, rings), p);
}

modObjDef *modObjThickSphere(modDocDef *doc, float radius, float thickness, int sides, int rings, modObjDef *object)
{
  paramsDef p = {{sides, rings}, 2, {radius, thickness}, 2};
  // The radii differ by the full thickness: radius 5 with thickness 1 gives an inner sphere of 4.
  obj3dDef *m = thick(obj3dNewSphere(radius, sides, rings), obj3dNewSphere(radius - thickness, sides, rings));
  return make(doc, object, CSG3D_THICK_SPHERE, "Sphere ", m, p);
}

modObjDef *modObjFaceTwoSided(modDocDef *doc, modObjDef *object, shape2dDef *shape, int steps)
{
  if (!shape)
    return NULL;
  // The second integer tells the two face creators apart, as they share one object type: 0 is
  // two-sided, 1 is one-sided.
  paramsDef p = {{steps, 0}, 2, {0}, 0};
  return make(doc, object, CSG3D_PLANE_POLYGON, "Face ", obj3dNewFace2Sided(shape, steps), p, shape);
}

modObjDef *modObjFaceOneSided(modDocDef *doc, modObjDef *object, shape2dDef *shape, int steps)
{
  if (!shape)
    return NULL;
  paramsDef p = {{steps, 1}, 2, {0}, 0};
  return make(doc, object, CSG3D_PLANE_POLYGON, "Face ", obj3dNewFace(shape, steps), p, shape);
}

modObjDef *modObjCone(modDocDef *doc, float radius, float height, int sections, int endCap, modObjDef *object)
{
  paramsDef p = {{sections, endCap}, 2, {radius, height}, 2};
  return make(doc, object, CSG3D_CONE, "Cone ", obj3dNewCone(radius, height, sections, endCap), p);
}

modObjDef *modObjThickCone(modDocDef *doc, float radius, float height, float radialThickness, float baseThickness,
                           int sections, int endCap, modObjDef *object)
{
  paramsDef p = {{sections, endCap}, 2, {radius, height, radialThickness, baseThickness}, 4};
  // The base thickness comes off twice and the inner cone is then raised once by it: height 10
  // with thickness 1 gives an inner cone of height 8 moved up by 1.
  obj3dDef *inner = obj3dNewCone(radius - radialThickness, height - 2 * baseThickness, sections, endCap);
  if (inner) {
    mat3dDef up;
    mat3dIdentity(&up);
    // Element 11 is the z translation of the row-ordered matrix.
    up.m[11] = baseThickness;
    obj3dTransform(inner, &up);
  }
  obj3dDef *m = thick(obj3dNewCone(radius, height, sections, endCap), inner);
  return make(doc, object, CSG3D_THICK_CONE, "Cone ", m, p);
}

modObjDef *modObjTorus(modDocDef *doc, float ringRadius, float sectionRadius, int ringSteps, int sectionSteps,
                       modObjDef *object)
{
  paramsDef p = {{ringSteps, sectionSteps}, 2, {ringRadius, sectionRadius}, 2};
  return make(doc, object, CSG3D_TORUS, "Torus ", obj3dNewTorus(ringRadius, sectionRadius, ringSteps, sectionSteps),
              p);
}

modObjDef *modObjThickTorus(modDocDef *doc, float ringRadius, float sectionRadius, float thickness, int ringSteps,
                            int sectionSteps, modObjDef *object)
{
  paramsDef p = {{ringSteps, sectionSteps}, 2, {ringRadius, sectionRadius, thickness}, 3};
  // Both tori share the ring radius, so only the tube shrinks: section radius 3 with thickness 1
  // leaves a hollow of radius 2.
  obj3dDef *m = thick(obj3dNewTorus(ringRadius, sectionRadius, ringSteps, sectionSteps),
                      obj3dNewTorus(ringRadius, sectionRadius - thickness, ringSteps, sectionSteps));
  return make(doc, object, CSG3D_THICK_TORUS, "Torus ", m, p);
}

modObjDef *modObjPyramid(modDocDef *doc, modObjDef *object, shape2dDef *shape, int steps)
{
  if (!shape)
    return NULL;
  paramsDef p = {{steps}, 1, {0}, 0};
  // The 10.0f is fixed and isn't stored among the parameters, so it can't be read back from the
  // definition.
  return make(doc, object, CSG3D_PYRAMID, "Pyramid ", obj3dNewPyramid(shape, 10.0f, steps), p, shape);
}

modObjDef *modObjLathe(modDocDef *doc, modObjDef *object, shape2dDef *shape, int sections, int steps)
{
  if (!shape)
    return NULL;
  paramsDef p = {{sections, steps}, 2, {0}, 0};
  return make(doc, object, CSG3D_LATHE, "Lathe ", obj3dNewLathe(shape, sections, steps), p, shape);
}

modObjDef *modObjLatheAxis(modDocDef *doc, modObjDef *object, float axisX, float axisY, shape2dDef *shape,
                           int sections, int steps)
{
  if (!shape)
    return NULL;
  paramsDef p = {{sections, steps}, 2, {axisX, axisY}, 2};
  return make(doc, object, CSG3D_LATHE_AXIS, "Lathe ", obj3dNewLatheAxis(shape, sections, axisX, axisY, steps), p,
              shape);
}

modObjDef *modObjExtrude(modDocDef *doc, int convexEnds, modObjDef *object, shape2dDef *shape, int shapeSteps,
                         curve3dDef *path, int pathSteps)
{
  // Either one may be missing while the other still has to be freed. With a NULL mesh, place
  // returns before it uses the type or the empty prefix.
  if (!shape || !path)
    return place(doc, object, CSG3D_EXTRUDE, "", NULL, paramsDef{}, shape, path);  // frees what was given
  paramsDef p = {{shapeSteps, pathSteps, convexEnds}, 3, {0}, 0};
  return make(doc, object, CSG3D_EXTRUDE, "Extrude ", obj3dNewExtrude(shape, path, convexEnds, shapeSteps, pathSteps),
              p, shape, path);
}

modObjDef *modObjSkin(modDocDef *doc, int startCap, int endCap, modObjDef *object, shape2dDef *shape, int shapeSteps,
                      curve3dDef *path, int pathSteps)
{
  if (!shape || !path)
    return place(doc, object, CSG3D_SKIN, "", NULL, paramsDef{}, shape, path);  // frees what was given
  paramsDef p = {{shapeSteps, pathSteps, startCap, endCap}, 4, {0}, 0};
  return make(doc, object, CSG3D_SKIN, "Skin ",
              obj3dNewSkin(shape, path, shapeSteps, pathSteps, startCap, endCap), p, shape, path);
}

modObjDef *modObjHeightField(modDocDef *doc, const heightFieldDef *field, float spacing, modObjDef *object)
{
  // Copied before anything else, so field may be the very one object's definition holds, which is
  // freed further down.
  heightFieldDef *copy = heightFieldCopy(field);
  if (!copy)
    return NULL;
  // The empty parameters have zero counts, so the definition's number slots stay untouched and
  // spacing isn't recorded there.
  modObjDef *obj = make(doc, object, CSG3D_HEIGHT_FIELD, "HeighField ", heightFieldToObj3d(field, spacing), paramsDef{});
  if (!obj) {
    heightFieldFree(copy);
    return NULL;
  }
  heightFieldFree(obj->def.heightField);
  obj->def.heightField = copy;
  return obj;
}

modObjDef *modObjBlob(modDocDef *doc, const blobDef *blob, float step, modObjDef *object)
{
  if (!blob)
    return NULL;
  // The polygonisers refresh the components' cached boxes, so they work on
  // the copy the definition keeps.
  blobDef *copy = blobCopy(blob);
  obj3dDef *mesh = copy ? blobPolygonize(copy, step) : NULL;
  // An existing object does accept an empty mesh, so a rebuild whose surface vanishes keeps the
  // object and its new blob.
  if (mesh && mesh->nbVertices == 0 && !object) {
    obj3dFree(mesh);  // no surface: no new object
    mesh = NULL;
  }
  modObjDef *obj = make(doc, object, CSG3D_BLOB, "Blob ", mesh, paramsDef{});
  if (!obj) {
    blobFree(copy);
    return NULL;
  }
  // Freed only after make has succeeded, so a failed rebuild keeps its old blob; the caller's blob
  // may be this same one, since the work was done on the copy.
  blobFree(obj->def.blob);
  obj->def.blob = copy;
  return obj;
}

void modObjBeam(modDocDef *, const vec3dDef *, const vec3dDef *, float, int) {}

// ---- Guide shapes --------------------------------------------------------------------

namespace {

toolGizmoDef *gizmoOf(curve2dDef *outline, int steps, const point3dDef guides[3])
{
  shape2dDef *shape = shape2dNew();
  if (shape && shape2dAddCurve(shape, outline))
    curve2dFree(outline);
  obj3dDef *mesh = obj3dNewFace2Sided(shape, steps);
  toolGizmoDef *g = mesh ? toolGizmoNew(mesh, 3, guides) : NULL;
  if (g) {
    // Elements 0 and 5 scale x and y, so a unit outline is enlarged tenfold; z is left alone
    // because the outline is flat.
    g->matrix.m[0] *= 10.0f;
    g->matrix.m[5] *= 10.0f;
  }
  // The gizmo doesn't take over the mesh or the shape; both are released here whether or not it
  // was made.
  obj3dFree(mesh);
  shape2dFree(shape);
  return g;
}

}  // namespace

toolGizmoDef *toolGizmoCircle()
{
  // Zeroed first, so the guides are (0, 0, 0), (0.5, 0, 0) and (1, 1, 0).
  point3dDef guides[3] = {};
  guides[1].x = 0.5f;
  guides[2].x = guides[2].y = 1.0f;
  return gizmoOf(curve2dNewCircle(1.0f), 6, guides);
}

toolGizmoDef *toolGizmoRect()
{
  point3dDef guides[3] = {};
  guides[1].x = 0.5f;
  guides[2].x = guides[2].y = 0.5f;
  // Straight edges need no subdivision, hence 1 step where the circle uses 6.
  return gizmoOf(curve2dNewRect(1.0f, 1.0f), 1, guides);
}
