// Object builtins, run from a loaded script over scene cubes, a subdivision
// object and objects the script builds.
#include <gtest/gtest.h>

#include "csg3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "polysplit.h"
#include "reqlimit.h"
#include "scenelight.h"
#include "subdiv.h"
#include "zvmkit.h"
#include "zvmobj.h"

namespace {

const char objSource[] = R"(
funcdef point3dDArray points(void)
{
  vardef point3dDArray v;
  vardef point3d p;
  v = point3dDArrayNew(3);
  p = point3dNew();
  point3dDArraySetNthElem(v, 0, p);
  p = point3dNew();
  point3dSetX(p, 2.0);
  point3dDArraySetNthElem(v, 1, p);
  p = point3dNew();
  point3dSetY(p, 2.0);
  point3dDArraySetNthElem(v, 2, p);
  return v;
}
/* A triangle on vertices 0, 1 and last, then a NULL face. */
funcdef zvmFaceDArray faces(int last)
{
  vardef zvmFaceDArray f;
  vardef zvmFace face;
  face = zvmFaceNew(3);
  zvmFaceSetNthVertexIndex(face, 1, 1);
  zvmFaceSetNthVertexIndex(face, 2, last);
  f = zvmFaceDArrayNew(2);
  zvmFaceDArraySetNthElem(f, 0, face);
  return f;
}
funcdef void release(point3dDArray v, zvmFaceDArray f)
{
  vardef int i;
  for (i = 0; i < 3; i += 1) point3dFree(point3dDArrayGetNthElem(v, i));
  zvmFaceFree(zvmFaceDArrayGetNthElem(f, 0));
  point3dDArrayFree(v);
  zvmFaceDArrayFree(f);
}
funcdef zvmObject build(int last)
{
  vardef point3dDArray v;
  vardef zvmFaceDArray f;
  vardef zvmObject o;
  v = points();
  f = faces(last);
  o = zvmObjectNew("tri", v, f);
  release(v, f);
  return o;
}
funcdef void update(zvmObject o)
{
  vardef point3dDArray v;
  vardef zvmFaceDArray f;
  v = points();
  f = faces(2);
  zvmObjectUpdate(o, v, f);
  release(v, f);
}
funcdef int kinds(zvmObject o)
{
  vardef int r;
  r = 0;
  if (zvmObjectGetType(o) == zvmMesh) r = 19;
  if (zvmObjectGetType(o) == zvmCube) r = 1;
  if (zvmObjectIsSds(o)) r += 100;
  if (zvmObjectIsConvertedSds(o)) r += 1000;
  if (zvmObjectIsSymetric(o)) r += 10000;
  return r;
}
funcdef void renameEmpty(zvmObject o) { zvmObjectSetName(o, ""); }
funcdef void moveCenter(zvmObject o)
{
  vardef point3d c;
  c = zvmObjectGetCenter(o);
  point3dSetX(c, 42.0);
  point3dFree(c);
}
funcdef int exported(zvmObject o, int level)
{
  vardef zvmObject m;
  vardef int r;
  m = zvmObjectToMesh(o, level);
  r = zvmFaceIteratorGetNumElems(zvmObjectGetFaces(m)) * 1000 + point3dIteratorGetNumElems(zvmObjectGetVertices(m));
  zvmObjectFree(m);
  return r;
}
funcdef int keepExport(zvmObject o)
{
  vardef zvmObject m;
  m = zvmObjectToMesh(o, 0);
  if (m == NULL) return 0;
  return 1;
}
funcdef zvmFaceIterator facesOf(zvmObject o) { return zvmObjectGetFaces(o); }
funcdef int count(zvmFaceIterator i) { return zvmFaceIteratorGetNumElems(i); }
funcdef void free(zvmObject o) { zvmObjectFree(o); }
)";

class zvmObjectTest : public zvmSceneTest {
 protected:
  modObjDef *cube = NULL, *sds = NULL;
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    sds = modObjNew(&modDoc, CSG3D_SDS, "sds", meshkitCube());
    cube = modObjNew(&modDoc, CSG3D_BOX, "cube", meshkitCube());
    ASSERT_TRUE(cube && sds);
    sds->def.intParams[0] = 1;
    load(objSource);
  }
  int32_t obj(modObjDef *o) { return word(o, ZVM_KIND_OBJECT); }
};

TEST_F(zvmObjectTest, TypesNamesCentresAndExports)
{
  EXPECT_EQ(19 + 100, call("kinds", {obj(sds)}));
  EXPECT_EQ(1, call("kinds", {obj(cube)}));
  call("renameEmpty", {obj(cube)});
  EXPECT_STREQ("cube", cube->def.name);
  EXPECT_EQ("", takeError());
  // The centre is the object's own: written at once, not freed.
  call("moveCenter", {obj(cube)});
  EXPECT_EQ(42.0f, cube->center.x);
  EXPECT_EQ("Free non allocated block", takeError());
  // Level -1 takes the object's own level (one step: 24 quads); a cube
  // gives its convex copy.
  obj3dDef *derived = modObjGetMesh(sds, 1);
  ASSERT_TRUE(derived);
  EXPECT_EQ(derived->nbFaces * 1000 + derived->nbVertices, call("exported", {obj(sds), -1}));
  obj3dFree(derived);
  EXPECT_EQ(6 * 1000 + 8, call("exported", {obj(cube), -1}));
  EXPECT_EQ("", takeError());
  // An export left to the context goes with it.
  EXPECT_EQ(1, call("keepExport", {obj(cube)}));
  EXPECT_EQ(1, zvmDetachedCount());
  modelScriptReset();
  EXPECT_EQ(0, zvmDetachedCount());
}

// The subdivision level of an export: a cube's 24 corners make 24 quads at
// level 1 and four times more each level, so 10 levels (6291456 faces) is
// the most one request may make; past it the builtin fails with the limit
// named and makes nothing.  The limit itself is counted, not built.
TEST_F(zvmObjectTest, ExportLevelsPastTheFaceLimitAreRefused)
{
  EXPECT_EQ(6291456, obj3dSubdivideFaces(&sds->mesh, 10));
  EXPECT_GT(obj3dSubdivideFaces(&sds->mesh, 11), REQ_MAX_FACES);
  EXPECT_EQ(INT64_MAX, obj3dSubdivideFaces(&sds->mesh, INT32_MAX));
  const struct {
    int level;
    int faces;  // -1 refused
  } cases[] = {{0, 6}, {-1, 24}, {2, 96}, {11, -1}, {INT32_MAX, -1}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.level);
    int detached = zvmDetachedCount();
    int32_t r = call("exported", {obj(sds), t.level});
    if (t.faces < 0) {
      EXPECT_EQ("sdsLevel: " + std::to_string(t.level) +
                    " would make more than 16777216 faces, the limit of one request.",
                takeError());
      EXPECT_EQ(detached, zvmDetachedCount());
    } else {
      EXPECT_EQ(t.faces, r / 1000);
      EXPECT_EQ("", takeError());
    }
  }
}

TEST_F(zvmObjectTest, BuildingAndUpdating)
{
  int32_t made = call("build", {2});
  modObjDef *tri = (modObjDef *)vmHandlePeek(&ctx->vm, made, ZVM_KIND_OBJECT);
  ASSERT_TRUE(tri);
  EXPECT_EQ(CSG3D_SCRIPTED, tri->def.type);
  ASSERT_EQ(2, tri->mesh.nbFaces);
  EXPECT_EQ(2.0f, tri->mesh.vertices[1].x);
  // The NULL element: a degenerate triangle on vertex 0.
  const face3dDef &degenerate = tri->mesh.faces[1];
  ASSERT_EQ(3, degenerate.nbPoints);
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(0, degenerate.vertexIndexes[k]);
  EXPECT_EQ("", takeError());

  // A face naming a vertex the arrays do not have: no object.
  int objects = listCount(modDoc.objects);
  EXPECT_EQ(0, call("build", {3}));
  EXPECT_EQ("Vertex index 3 outside the object's 3 vertices", takeError());
  EXPECT_EQ(objects, listCount(modDoc.objects));

  // Updating the unselected cube selects it alone; an iterator over its
  // faces follows the new array and ends with the object.
  int32_t faces = call("facesOf", {obj(cube)});
  EXPECT_EQ(6, call("count", {faces}));
  call("update", {obj(cube)});
  EXPECT_EQ(2, cube->mesh.nbFaces);
  EXPECT_GT(cube->mesh.nbEdges, 0);
  EXPECT_EQ(2, call("count", {faces}));
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(cube, selectionFirstObject(&modDoc));
  EXPECT_EQ(SEL_OBJECTS, modDoc.selKind);
  EXPECT_EQ("", takeError());

  // Freeing takes the object out of the scene, the selection and a light's
  // link; freeing it again is a stale handle.
  sceneLightDef *light = lightNew();
  ASSERT_TRUE(light);
  light->pointedObject = cube;
  listAdd(&modDoc.lights, light);
  int32_t c = obj(cube);
  call("free", {c});
  EXPECT_EQ(NULL, light->pointedObject);
  EXPECT_EQ(NULL, modDoc.selection);
  EXPECT_EQ(-1, listIndexOf(modDoc.objects, cube));
  EXPECT_EQ(0, call("count", {faces}));
  EXPECT_EQ("", takeError());
  call("free", {c});
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

}  // namespace
