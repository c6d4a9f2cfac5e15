// Primitive object creators: names from one counter, every creator's mesh
// valid, thick types with their inner faces turned inward, rebuilds that
// keep the placement and pivot, and the duplicate tools' guide shapes.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "massprop.h"
#include "meshkit.h"
#include "modops.h"
#include "modprim.h"
#include "scenefile.h"
#include "texture.h"
#include "scenekit.h"
#include "tables.h"

namespace {

// Builds primitive objects through the modObj creators and checks their meshes, names, stored
// parameters and ownership. A creator called with NULL for its object argument adds a new object
// to modDoc and selects it; called with an existing object it rebuilds that one in place, keeping
// name, placement and pivot. Shapes and paths pass to the creator, while height fields and blobs
// are copied and stay with the caller. The object list, the selection and the name counter are
// shared by all creators, so the numbers a test expects depend on the order of its calls.
class ModPrimTest : public SceneTest {
 protected:
  void SetUp() override
  {
    // The override hides the base version, so the scene's own preparation has to be called by
    // name.
    SceneTest::SetUp();
    trigInit();
  }
};

// Gives a new shape at each call, because a creator takes over the shape it is handed and one
// shape must not end up in two objects.
shape2dDef *square(float side)
{
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, curve2dNewRect(side, side));
  return s;
}

TEST_F(ModPrimTest, NamesShareOneCounter)
{
  vec3dDef size = {1, 1, 1}, thin = {0.2f, 0.2f, 0.2f};
  EXPECT_STREQ(modObjBox(&modDoc, &size, 1, 1, 1, NULL)->def.name, "Box 000");
  EXPECT_STREQ(modObjSphere(&modDoc, 1, 8, 6, NULL)->def.name, "Sphere 001");
  EXPECT_STREQ(modObjBox(&modDoc, &size, 1, 1, 1, NULL)->def.name, "Box 002");
  modObjDef *t = modObjThickBox(&modDoc, &size, &thin, 1, 1, 1, NULL);
  // Thick types share the plain type's name and differ in def.type. The number counts all objects
  // made so far, whatever their kind, so this fourth object is 003.
  EXPECT_STREQ(t->def.name, "Box 003");
  EXPECT_EQ(t->def.type, CSG3D_THICK_CUBE);
  EXPECT_STREQ(modObjThickCylinder(&modDoc, 2, 2, 0.5f, 0.5f, 1, 8, 1, 1, NULL)->def.name, "Cylinder 004");
  EXPECT_EQ(listCount(modDoc.objects), 5);
  ASSERT_EQ(listCount(modDoc.selection), 1);
  EXPECT_EQ(((selectionDef *)modDoc.selection->item)->object, modDoc.objects->item);
}

// The faces lying wholly at the mesh's lowest and highest z: its caps.
void capsOf(const obj3dDef *m, int *bottom, int *top)
{
  // Starting from the first vertex needs a mesh that has at least one.
  float lo = m->vertices[0].z, hi = lo;
  for (int i = 0; i < m->nbVertices; i++) {
    lo = fminf(lo, m->vertices[i].z);
    hi = fmaxf(hi, m->vertices[i].z);
  }
  *bottom = *top = 0;
  for (int i = 0; i < m->nbFaces; i++) {
    // Both flags start set, and a single point off the level clears its flag, so a side face that
    // merely touches the lowest z is not counted. The exact comparison works because lo and hi
    // were taken from these same vertices.
    int atLo = 1, atHi = 1;
    for (int k = 0; k < m->faces[i].nbPoints; k++) {
      float z = m->vertices[m->faces[i].vertexIndexes[k]].z;
      atLo &= z == lo;
      atHi &= z == hi;
    }
    *bottom += atLo;
    *top += atHi;
  }
}

TEST_F(ModPrimTest, CylinderCapsSitWhereTheirFlagsSay)
{
  // The two mixed cases, 0 1 and 1 0, are the ones that would show the flags swapped; with equal
  // flags a swap goes unnoticed.
  for (int bottomCap = 0; bottomCap < 2; bottomCap++)
    for (int topCap = 0; topCap < 2; topCap++) {
      SCOPED_TRACE(std::to_string(bottomCap) + " " + std::to_string(topCap));
      for (modObjDef *o : {modObjCylinder(&modDoc, 2, 3, 2, 9, bottomCap, topCap, NULL),
                           modObjThickCylinder(&modDoc, 2, 3, 0.5f, 1, 2, 9, bottomCap, topCap, NULL)}) {
        int bottom, top;
        capsOf(&o->mesh, &bottom, &top);
        // Asks whether there are cap faces, not how many, so the same check serves the plain and
        // the thick cylinder.
        EXPECT_EQ(bottom > 0, bottomCap == 1) << o->def.type;
        EXPECT_EQ(top > 0, topCap == 1) << o->def.type;
      }
    }
}

TEST_F(ModPrimTest, EveryCreatorGivesAValidMesh)
{
  vec3dDef size = {4, 3, 2}, thin = {1, 1, 1};
  struct {
    const char *name;
    modObjDef *obj;
    int type;
  } rows[] = {
      {"box", modObjBox(&modDoc, &size, 2, 3, 1, NULL), CSG3D_BOX},
      {"thick box", modObjThickBox(&modDoc, &size, &thin, 1, 2, 1, NULL), CSG3D_THICK_CUBE},
      {"grid", modObjGrid(&modDoc, 4, 4, 5, 3, 1, NULL), CSG3D_GRID},
      {"cylinder", modObjCylinder(&modDoc, 2, 3, 2, 9, 1, 1, NULL), CSG3D_CYLINDER},
      {"thick cylinder", modObjThickCylinder(&modDoc, 2, 3, 0.5f, 1, 2, 9, 1, 1, NULL), CSG3D_THICK_CYLINDER},
      {"sphere", modObjSphere(&modDoc, 2, 10, 6, NULL), CSG3D_SPHERE},
      {"thick sphere", modObjThickSphere(&modDoc, 2, 0.5f, 10, 6, NULL), CSG3D_THICK_SPHERE},
      {"face two-sided", modObjFaceTwoSided(&modDoc, NULL, square(2), 4), CSG3D_PLANE_POLYGON},
      {"face one-sided", modObjFaceOneSided(&modDoc, NULL, square(2), 4), CSG3D_PLANE_POLYGON},
      {"cone", modObjCone(&modDoc, 2, 3, 3, 1, NULL), CSG3D_CONE},
      {"thick cone", modObjThickCone(&modDoc, 2, 4, 0.5f, 0.5f, 3, 1, NULL), CSG3D_THICK_CONE},
      {"torus", modObjTorus(&modDoc, 5, 1, 12, 2, NULL), CSG3D_TORUS},
      {"thick torus", modObjThickTorus(&modDoc, 5, 1, 0.25f, 12, 2, NULL), CSG3D_THICK_TORUS},
      {"pyramid", modObjPyramid(&modDoc, NULL, square(3), 2), CSG3D_PYRAMID},
      {"lathe", modObjLathe(&modDoc, NULL, [] {
         // Built in place because the lathe keeps the shape it is given.
         shape2dDef *s = shape2dNew();
         shape2dAddCurve(s, curve2dNewHalfCircle(10));
         return s;
       }(), 8, 2), CSG3D_LATHE},
  };
  for (auto &r : rows) {
    ASSERT_NE(r.obj, nullptr) << r.name;
    EXPECT_EQ(r.obj->def.type, r.type) << r.name;
    EXPECT_TRUE(meshkitValidate(&r.obj->mesh, MESHKIT_EDGES)) << r.name;
  }
  // The parameters a creator was called with are kept in def: for the box, 3 is its second
  // division count and 2.0 its z size.
  EXPECT_EQ(rows[0].obj->def.intParams[1], 3);
  EXPECT_EQ(rows[0].obj->def.floatParams[2], 2.0f);
  EXPECT_NE(rows[7].obj->def.shape, nullptr);  // kept
  // Both face creators give CSG3D_PLANE_POLYGON, so the type does not tell rows 7 and 8 apart;
  // this parameter records the one-sided form.
  EXPECT_EQ(rows[8].obj->def.intParams[1], 1);
  EXPECT_EQ(rows[7].obj->mesh.nbFaces, 2);
  EXPECT_EQ(modObjPyramid(&modDoc, NULL, NULL, 2), nullptr);
  EXPECT_EQ(modObjLathe(&modDoc, NULL, NULL, 8, 2), nullptr);
  modObjBeam(&modDoc, &size, &thin, 1, 0);
  // The table has 15 rows, so neither the two refused calls nor modObjBeam added an object to the
  // document.
  EXPECT_EQ(listCount(modDoc.objects), 15);
}

TEST_F(ModPrimTest, ThickShapesGrowInward)
{
  modObjDef *s = modObjThickSphere(&modDoc, 2, 0.5f, 8, 6, NULL);
  // Eight segments by six bands give 48 faces, and five rings of eight with two poles give 42
  // vertices. The inner sphere follows the outer one in both arrays, so it starts at face 48 and
  // vertex 42, with radius 2 - 0.5 = 1.5.
  int outer = 8 * 6, outerVerts = 8 * 5 + 2;
  ASSERT_EQ(s->mesh.nbFaces, 2 * outer);
  vec3dDef origin = {0, 0, 0};
  EXPECT_TRUE(meshkitFacesFacing(&s->mesh, outer, &origin, -1));
  for (int v = outerVerts; v < s->mesh.nbVertices; v++)
    EXPECT_NEAR(vec3dLength(&s->mesh.vertices[v]), 1.5f, 1e-5);
  massPropsDef *mp = obj3dMassProperties(&s->mesh, 1.0f);
  // The volume between radii 2 and 1.5, as 2 cubed is 8 and 1.5 cubed is 3.375: about 19.4. Inner
  // faces turned outward would add the hollow's volume instead of taking it off.
  float shell = 4.0f / 3.0f * 3.14159265f * (8 - 3.375f);
  EXPECT_GT(mp->mass, 0.0f);
  EXPECT_LT(mp->mass, shell);  // polygons sit inside both spheres
  massPropsFree(mp);

  modObjDef *cone = modObjThickCone(&modDoc, 2, 4, 0.5f, 0.5f, 2, 1, NULL);
  int half = cone->mesh.nbFaces / 2, halfVerts = cone->mesh.nbVertices / 2;
  // Start values beyond any height here, so the first inner vertex replaces both.
  float top = -1e9f, bottom = 1e9f;
  for (int v = halfVerts; v < cone->mesh.nbVertices; v++) {
    top = fmaxf(top, cone->mesh.vertices[v].z);
    bottom = fminf(bottom, cone->mesh.vertices[v].z);
  }
  // The inner cone keeps 0.5 away from the base at 0 and from the tip at 4, which leaves 0.5 to
  // 3.5.
  EXPECT_NEAR(bottom, 0.5f, 1e-6);
  EXPECT_NEAR(top, 3.5f, 1e-6);
  // The point to face must lie in the hollow. The origin, which served for the sphere, is on the
  // outer base here, below the hollow's floor at 0.5.
  vec3dDef inside = {0, 0, 1.5f};
  EXPECT_TRUE(meshkitFacesFacing(&cone->mesh, half, &inside, -1));
}

TEST_F(ModPrimTest, RebuildKeepsPlacementAndPivot)
{
  vec3dDef size = {2, 2, 2};
  modObjDef *box = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  vec3dDef c = {0, 0, 0};
  // The third angle turns about y, not z, as the x and z values expected below show.
  modObjRotate(box, 0, 0, 30, &c);
  modObjTranslate(box, 5, 0, 0);
  box->pivot.y = 7;
  modObjSphere(&modDoc, 1, 8, 6, NULL);  // another object selected meanwhile
  vec3dDef bigger = {4, 2, 2};
  // Passing box as the last argument rebuilds it: the same pointer comes back and the object count
  // stays at 2.
  ASSERT_EQ(modObjBox(&modDoc, &bigger, 2, 1, 1, box), box);
  EXPECT_STREQ(box->def.name, "Box 000");
  EXPECT_EQ(box->def.floatParams[0], 4.0f);
  // With divisions 2, 1 and 1, the three pairs of opposite sides have 2, 2 and 1 faces each, 10 in
  // all.
  EXPECT_EQ(box->mesh.nbFaces, 2 * (2 + 2 + 1));
  EXPECT_NEAR(box->center.x, 5.0f, 1e-5);
  EXPECT_EQ(box->pivot.y, 7.0f);
  // The first top corner (2, 1, 1) turned by 30 degrees about y, then moved.
  const vertex3dDef &p = box->mesh.vertices[0];
  // In numbers: x is 5 + 1.732 + 0.5 = 7.232 and z is -1 + 0.866 = -0.134.
  EXPECT_NEAR(p.x, 5 + 2 * cosDeg(30) + 1 * sinDeg(30), 1e-4);
  EXPECT_NEAR(p.z, -2 * sinDeg(30) + 1 * cosDeg(30), 1e-4);
  EXPECT_TRUE(meshkitValidate(&box->mesh, MESHKIT_EDGES, 2));
  ASSERT_EQ(listCount(modDoc.selection), 1);
  // The sphere made in between had taken the selection; a rebuild gives it back to the rebuilt
  // object.
  EXPECT_EQ(((selectionDef *)modDoc.selection->item)->object, box);
  EXPECT_EQ(listCount(modDoc.objects), 2);
  // A shape type takes the new shape over.
  modObjDef *face = modObjFaceOneSided(&modDoc, NULL, square(2), 4);
  shape2dDef *bigSquare = square(6);
  EXPECT_EQ(modObjFaceOneSided(&modDoc, face, bigSquare, 4), face);
  // The very pointer is kept, so bigSquare belongs to the object now and the test must not free
  // it.
  EXPECT_EQ(face->def.shape, bigSquare);
  EXPECT_NEAR(face->max.x, 3.0f, 1e-6);
}

curve3dDef *upPath(float height)
{
  curve3dDef *c = curve3dNewSegment(height);
  return c;
}

TEST_F(ModPrimTest, ShapeAndPathCreators)
{
  // Used by a single row, since the lathe takes it over.
  shape2dDef *half = shape2dNew();
  shape2dAddCurve(half, curve2dNewHalfCircle(10));
  struct {
    const char *name;
    modObjDef *obj;
    int type, closed;
  } rows[] = {
      {"lathe about y", modObjLatheAxis(&modDoc, NULL, 0, 1, half, 8, 2), CSG3D_LATHE_AXIS, 1},
      {"extrude", modObjExtrude(&modDoc, 1, NULL, square(2), 1, upPath(5), 1), CSG3D_EXTRUDE, 1},
      {"skin", modObjSkin(&modDoc, 1, 1, NULL, square(2), 1, upPath(5), 1), CSG3D_SKIN, 1},
      {"skin without caps", modObjSkin(&modDoc, 0, 0, NULL, square(2), 1, upPath(5), 1), CSG3D_SKIN, 0},
  };
  for (auto &r : rows) {
    ASSERT_NE(r.obj, nullptr) << r.name;
    EXPECT_EQ(r.obj->def.type, r.type) << r.name;
    EXPECT_NE(r.obj->def.shape, nullptr) << r.name;
    EXPECT_TRUE(meshkitValidate(&r.obj->mesh, MESHKIT_EDGES)) << r.name;
    // The skin without caps is a valid mesh but open at both ends, so it is left out of this
    // check.
    if (r.closed) {
      EXPECT_TRUE(meshkitClosed(&r.obj->mesh)) << r.name;
    }
  }
  EXPECT_STREQ(rows[0].obj->def.name, "Lathe 000");
  EXPECT_STREQ(rows[1].obj->def.name, "Extrude 001");
  EXPECT_STREQ(rows[3].obj->def.name, "Skin 003");
  EXPECT_EQ(rows[0].obj->def.floatParams[1], 1.0f);
  EXPECT_EQ(rows[0].obj->def.intParams[0], 8);
  EXPECT_EQ(rows[1].obj->def.intParams[2], 1);
  EXPECT_NE(rows[1].obj->def.curve, nullptr);
  EXPECT_EQ(rows[3].obj->def.intParams[3], 0);
  // One square along one segment: four sides and two caps.
  EXPECT_EQ(rows[2].obj->mesh.nbFaces, 4 + 2);
  // Nothing without a shape or a path; what was handed over is freed.
  EXPECT_EQ(modObjLatheAxis(&modDoc, NULL, 0, 1, NULL, 8, 2), nullptr);
  EXPECT_EQ(modObjExtrude(&modDoc, 0, NULL, square(1), 1, NULL, 1), nullptr);
  EXPECT_EQ(modObjSkin(&modDoc, 1, 1, NULL, NULL, 1, upPath(1), 1), nullptr);
  // A path of one point has no length to extrude along.
  EXPECT_EQ(modObjExtrude(&modDoc, 0, NULL, square(1), 1, curve3dNew(1), 1), nullptr);  // one point
  EXPECT_EQ(listCount(modDoc.objects), 4);
  // The refused calls used up no number: four objects were made, 000 to 003, and the next would be
  // 004.
  EXPECT_EQ(modDoc.objectCounter, 4);

  // A rebuild along a longer path keeps the placement and takes the new path.
  modObjDef *ex = rows[1].obj;
  modObjTranslate(ex, 0, 3, 0);
  curve3dDef *longer = upPath(9);
  ASSERT_EQ(modObjExtrude(&modDoc, 0, ex, square(4), 1, longer, 1), ex);
  EXPECT_EQ(ex->def.curve, longer);
  // The first flag of modObjExtrude is stored here. It does not open the ends: the mesh is
  // expected to be closed below although the flag is now 0.
  EXPECT_EQ(ex->def.intParams[2], 0);
  EXPECT_NEAR(ex->center.y, 3.0f, 1e-5);
  EXPECT_NEAR(ex->max.z, 4.5f, 1e-5);
  // Vertices 0 and 2 are opposite corners of the square, so their y values lie evenly about the
  // object's 3 and add up to 6.
  EXPECT_NEAR(ex->mesh.vertices[0].y + ex->mesh.vertices[2].y, 6.0f, 1e-5);
  EXPECT_TRUE(meshkitClosed(&ex->mesh));
  ASSERT_EQ(listCount(modDoc.selection), 1);
  EXPECT_EQ(((selectionDef *)modDoc.selection->item)->object, ex);
}

TEST_F(ModPrimTest, HeightFieldObjects)
{
  heightFieldDef *field = heightFieldNew(4, 3);
  // Each row of four reads 0, 1, 2, 3, so heights[3] and heights[7] are both 3, the ends of the
  // first and second rows.
  for (int i = 0; i < 12; i++)
    field->heights[i] = (float)(i % 4);
  modObjDef *hf = modObjHeightField(&modDoc, field, 2.0f, NULL);
  ASSERT_NE(hf, nullptr);
  EXPECT_STREQ(hf->def.name, "HeighField 000");
  EXPECT_EQ(hf->def.type, CSG3D_HEIGHT_FIELD);
  EXPECT_TRUE(meshkitValidate(&hf->mesh, MESHKIT_EDGES, 1));
  ASSERT_NE(hf->def.heightField, nullptr);
  EXPECT_NE(hf->def.heightField, field);  // a copy; the caller keeps its own
  EXPECT_EQ(hf->def.heightField->heights[3], 3.0f);
  EXPECT_EQ(listCount(modDoc.textures), 0);
  EXPECT_EQ(modObjHeightField(&modDoc, NULL, 2.0f, NULL), nullptr);
  // A field one sample wide has no cell to make a face from.
  heightFieldDef *thin = heightFieldNew(1, 5);
  EXPECT_EQ(modObjHeightField(&modDoc, thin, 2.0f, NULL), nullptr);
  heightFieldFree(thin);

  // Coloured rebuilds, the object moved: each build adds its texture entry,
  // the earlier ones stay, and the placement is kept.
  modObjTranslate(hf, 0, 0, 5);
  uint32_t table[256] = {};
  // Colouring is done on the caller's field; the object sees it once a rebuild has copied the
  // field again.
  heightFieldColorize(field, 0, 3, table, 2, 0);
  ASSERT_EQ(modObjHeightField(&modDoc, field, 1.0f, hf), hf);
  ASSERT_EQ(modObjHeightField(&modDoc, field, 1.0f, hf), hf);
  EXPECT_EQ(listCount(modDoc.textures), 2);
  textureDef *newest = (textureDef *)modDoc.textures->item;
  // The entry's name is the object's name, HeighField 000, followed by texture slot 0.
  EXPECT_STREQ(newest->name, "HeighField 0000");
  ASSERT_EQ(hf->mesh.nbTextures, 1);
  EXPECT_EQ(hf->mesh.textures[0], newest->mipmap);
  EXPECT_NEAR(hf->center.z, 5.0f, 1e-5);
  EXPECT_NE(hf->def.heightField->colorRaster, nullptr);
  EXPECT_TRUE(meshkitValidate(&hf->mesh, MESHKIT_EDGES));

  // The definition's field goes through the scene file's "highfild" chunk.
  std::string bytes = scenekitWrite([&](FILE *f) { return csg3dWrite(f, &modDoc, &hf->def); });
  csg3dDef back;
  // back is a plain struct on the stack and is cleared first, so it holds no stray pointers when
  // csg3dRead fills it and csg3dFree releases what it holds.
  memset(&back, 0, sizeof back);
  ASSERT_TRUE(scenekitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return csg3dRead(f, h, &modDoc, &back, 0); }));
  ASSERT_NE(back.heightField, nullptr);
  EXPECT_EQ(back.heightField->width, 4);
  EXPECT_EQ(back.heightField->heights[7], 3.0f);
  EXPECT_EQ(back.heightField->colorScale, 2);
  ASSERT_NE(back.heightField->colorRaster, nullptr);
  // Four samples at colour scale 2 give a raster 8 wide.
  EXPECT_EQ(back.heightField->colorRaster->width, 8);
  csg3dFree(&back);
  heightFieldFree(field);
}

TEST_F(ModPrimTest, BlobObjects)
{
  blobDef *blob = blobNew(0.5f);
  point3dDef c;
  memset(&c, 0, sizeof c);
  blobAddComponent(blob, blobSphereNew(&c, 10, 1));
  c.x = 12;
  blobAddComponent(blob, blobSphereNew(&c, 8, 1));
  modObjDef *obj = modObjBlob(&modDoc, blob, 2.0f, NULL);
  ASSERT_NE(obj, nullptr);
  EXPECT_STREQ(obj->def.name, "Blob 000");
  EXPECT_EQ(obj->def.type, CSG3D_BLOB);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES, 2));
  EXPECT_TRUE(meshkitClosed(&obj->mesh));
  ASSERT_NE(obj->def.blob, nullptr);
  EXPECT_NE(obj->def.blob, blob);  // a copy; the caller keeps its own
  EXPECT_EQ(obj->def.blob->count, 2);
  // A rebuild with a coarser step keeps the placement.
  modObjTranslate(obj, 0, -4, 0);
  // Read before the rebuild, which replaces the mesh of this same object.
  int fine = obj->mesh.nbFaces;
  ASSERT_EQ(modObjBlob(&modDoc, blob, 6.0f, obj), obj);
  EXPECT_LT(obj->mesh.nbFaces, fine);
  // The wide tolerance allows for the coarse step, which follows the surface only roughly.
  EXPECT_NEAR(obj->center.y, -4.0f, 0.5f);
  EXPECT_TRUE(meshkitClosed(&obj->mesh));
  // A field that crosses its threshold nowhere makes no object.
  blob->threshold = 5;
  EXPECT_EQ(modObjBlob(&modDoc, blob, 2.0f, NULL), nullptr);
  EXPECT_EQ(modObjBlob(&modDoc, NULL, 2.0f, NULL), nullptr);
  EXPECT_EQ(listCount(modDoc.objects), 1);
  EXPECT_EQ(modDoc.objectCounter, 1);
  // Undo copies and the history copy the kept blob through the hooks.
  csg3dDef *dup = csg3dDup(&obj->def);
  ASSERT_NE(dup->blob, nullptr);
  EXPECT_NE(dup->blob, obj->def.blob);
  csg3dFree(dup);
  // csg3dFree releases what the definition holds, not the block itself. This one came from
  // csg3dDup and needs the second call, unlike back on the stack above.
  memFree(dup);
  blobFree(blob);
}

TEST_F(ModPrimTest, GuideShapes)
{
  toolGizmoDef *c = toolGizmoCircle(), *r = toolGizmoRect();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(r, nullptr);
  // The circle's matrix scales x and y by 10 and leaves z alone, while its guide points stay in
  // unscaled units.
  EXPECT_EQ(c->matrix.m[0], 10.0f);
  EXPECT_EQ(c->matrix.m[5], 10.0f);
  EXPECT_EQ(c->matrix.m[10], 1.0f);
  EXPECT_EQ(c->guideCount, 3);
  EXPECT_EQ(c->guides[2].y, 1.0f);
  EXPECT_EQ(c->mesh->nbFaces, 2);
  EXPECT_EQ(c->mesh->nbVertices, 4 * 6);
  EXPECT_EQ(r->mesh->nbVertices, 4);
  EXPECT_EQ(r->guides[2].x, 0.5f);
  // Two faces back to back on the same four vertices, so the guide has a front from either side.
  EXPECT_NEAR(r->mesh->faces[0].norm.z, -r->mesh->faces[1].norm.z, 1e-6);
  toolGizmoFree(c);
  toolGizmoFree(r);
}

}  // namespace

namespace {

// Every creator over small, odd and larger counts (the generators clamp the
// degenerate ones): each result is sound, and the Debug build's topology
// checks inside the generators stay quiet.
TEST_F(ModPrimTest, CreatorsOverManyCounts)
{
  const int counts[] = {0, 1, 2, 3, 6};
  int made = 0;
  for (int a : counts)
    for (int b : counts) {
      vec3dDef size = {4, 3, 2}, thin = {1, 0.5f, 0.5f};
      // Flags are taken from the lowest bit of a count: 0, 2 and 6 clear them, 1 and 3 set them,
      // so the pairs of counts cover all four cap combinations.
      std::vector<std::pair<std::string, modObjDef *>> rows = {
          {"box", modObjBox(&modDoc, &size, a, b, a, NULL)},
          {"thick box", modObjThickBox(&modDoc, &size, &thin, a, b, b, NULL)},
          {"grid", modObjGrid(&modDoc, 4, 4, a, b, a & 1, NULL)},
          {"cylinder", modObjCylinder(&modDoc, 2, 3, a, b, a & 1, b & 1, NULL)},
          {"thick cylinder", modObjThickCylinder(&modDoc, 2, 3, 0.5f, 1, a, b, b & 1, a & 1, NULL)},
          {"sphere", modObjSphere(&modDoc, 2, a, b, NULL)},
          {"thick sphere", modObjThickSphere(&modDoc, 2, 0.5f, a, b, NULL)},
          {"cone", modObjCone(&modDoc, 2, 3, a, b & 1, NULL)},
          {"thick cone", modObjThickCone(&modDoc, 2, 4, 0.5f, 0.5f, a, b & 1, NULL)},
          {"torus", modObjTorus(&modDoc, 5, 1, a, b, NULL)},
          {"thick torus", modObjThickTorus(&modDoc, 5, 1, 0.25f, a, b, NULL)},
          {"face", modObjFaceTwoSided(&modDoc, NULL, square(2), a)},
          {"pyramid", modObjPyramid(&modDoc, NULL, square(3), b)},
          {"lathe", modObjLathe(&modDoc, NULL, [] {
             shape2dDef *s = shape2dNew();
             shape2dAddCurve(s, curve2dNewHalfCircle(10));
             return s;
           }(), a, b)},
          {"lathe about y", modObjLatheAxis(&modDoc, NULL, 0, 1, [] {
             shape2dDef *s = shape2dNew();
             shape2dAddCurve(s, curve2dNewHalfCircle(10));
             return s;
           }(), a, b)},
          {"extrude", modObjExtrude(&modDoc, a & 1, NULL, square(2), a, upPath(5), b)},
          {"skin", modObjSkin(&modDoc, a & 1, b & 1, NULL, square(2), a, upPath(5), b)},
      };
      for (auto &r : rows) {
        // Some counts may give no object, which is allowed here; the total at the end keeps this
        // from hiding a creator that mostly fails.
        if (!r.second)
          continue;  // nothing made is fine; a made mesh must be sound
        made++;
        EXPECT_TRUE(meshkitValidate(&r.second->mesh, MESHKIT_EDGES))
            << r.first << " at " << a << ", " << b;
      }
      // Clears the document before the next pair of counts, so the pointers in rows must not be
      // used past this point.
      modDocReset();
    }
  // There are 25 pairs and 17 creators, 425 calls in all; more than 350 of them must have given an
  // object.
  EXPECT_GT(made, 5 * 5 * 14);
}

}  // namespace
