// Scene builtins, run from a loaded script over three cubes, lights and a
// camera: the selection as the script sees it for each selection kind, the
// scene's texts, and walks over the scene's lists while builtins add and
// free their elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "csg3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "scenelight.h"
#include "zvmkit.h"
#include "zvsiter.h"

namespace {

const char sceneSource[] = R"(
funcdef zvmSelectionType type(void) { return zvmGetSelectionType(); }
funcdef zvmObjectDArray objects(void) { return zvmGetSelectedObjects(); }
funcdef intDArray faces(void) { return zvmGetSelectedFaces(); }
funcdef intDArray edges(void) { return zvmGetSelectedEdges(); }
funcdef intDArray vertices(void) { return zvmGetSelectedVertices(); }
funcdef zvmLight light(void) { return zvmGetSelectedLight(); }
funcdef zvmCamera camera(void) { return zvmGetSelectedCamera(); }
funcdef int povLength(void)
{
  vardef string s;
  vardef int n;
  s = zvmSceneGetPovCmd();
  n = stringLen(s);
  stringFree(s);
  return n;
}
funcdef void setPov(int empty)
{
  if (empty != 0) {
    zvmSceneSetPovCmd("");
  } else {
    zvmSceneSetPovCmd("global_settings { }");
  }
}
/* Counts the lights, adding one while at the first. */
funcdef int walkLightsAdding(void)
{
  vardef zvmLightIterator it;
  vardef int n;
  n = 0;
  it = zvmGetLights();
  zvmLightIteratorMoveFirst(it);
  while (!zvmLightIteratorIsLast(it)) {
    if (n == 0) zvmLightNew();
    n += 1;
    zvmLightIteratorMoveNext(it);
  }
  zvmLightIteratorFree(it);
  return n;
}
/* Frees every object, the current one (mode 1) or the one just left. */
funcdef int walkObjectsFreeing(int current)
{
  vardef zvmObjectIterator it;
  vardef zvmObject o;
  vardef int n;
  n = 0;
  it = zvmGetObjects();
  zvmObjectIteratorMoveFirst(it);
  while (!zvmObjectIteratorIsLast(it)) {
    o = zvmObjectIteratorGetCurrentElem(it);
    if (current != 0) zvmObjectFree(o);
    zvmObjectIteratorMoveNext(it);
    if (current == 0) zvmObjectFree(o);
    n += 1;
  }
  zvmObjectIteratorFree(it);
  return n;
}
funcdef int counts(void)
{
  return zvmCameraIteratorGetNumElems(zvmGetCameras()) * 100 + zvmMaterialIteratorGetNumElems(zvmGetMaterials()) * 10
         + zvmTextureIteratorGetNumElems(zvmGetTextures());
}
)";

class zvmSceneBuiltinTest : public zvmSceneTest {
 protected:
  modObjDef *cubes[3] = {};
  sceneLightDef *lights[2] = {};
  cameraDef *cam = NULL;
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    const char *names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; i++) {
      cubes[i] = modObjNew(&modDoc, CSG3D_BOX, names[i], meshkitCube());
      ASSERT_TRUE(cubes[i]);
    }
    for (sceneLightDef *&l : lights) {
      l = lightNew();
      ASSERT_TRUE(l);
      listAppend(&modDoc.lights, l);
    }
    cam = cameraNew();
    ASSERT_TRUE(cam);
    listAppend(&modDoc.cameras, cam);
    load(sceneSource);
  }
  // The selection: one record per element, the last given most recent.
  void select(int kind, std::vector<selectionDef> records)
  {
    selectionClear(&modDoc);
    modDoc.selKind = kind;
    for (const selectionDef &r : records) {
      selectionDef *s = selectionNew(r.object);
      ASSERT_TRUE(s);
      *s = r;
      listAdd(&modDoc.selection, s);
    }
  }
  selectionDef face(modObjDef *o, int i)
  {
    selectionDef s = {};
    s.object = o;
    s.face = &o->mesh.faces[i];
    return s;
  }
  selectionDef element(modObjDef *o, int i)
  {
    selectionDef s = {};
    s.object = o;
    s.index = i;
    return s;
  }
  // The words of a dynamic array the script was given.
  std::vector<int32_t> items(int32_t w)
  {
    dArrayDef *a = (dArrayDef *)vmHandlePeek(&ctx->vm, w, VM_KIND_DARRAY);
    EXPECT_TRUE(a);
    return a ? std::vector<int32_t>(a->items, a->items + a->count) : std::vector<int32_t>{};
  }
  std::vector<void *> objects()
  {
    std::vector<void *> r;
    for (int32_t w : items(call("objects")))
      r.push_back(vmHandlePeek(&ctx->vm, w, ZVM_KIND_OBJECT));
    return r;
  }
  int edgeIndex(modObjDef *o, const segmentDef *e) { return (int)(e - o->mesh.edges); }
};

TEST_F(zvmSceneBuiltinTest, SelectionByKind)
{
  modObjDef *a = cubes[0], *b = cubes[1], *c = cubes[2];
  std::vector<int32_t> all6 = {0, 1, 2, 3, 4, 5};

  // Objects, most recent first; the faces of the most recent one.
  select(SEL_OBJECTS, {element(a, 0), element(b, 0), element(c, 0)});
  EXPECT_EQ(0, call("type"));
  EXPECT_EQ((std::vector<void *>{c, b, a}), objects());
  EXPECT_EQ(all6, items(call("faces")));
  EXPECT_EQ(c->mesh.nbEdges, (int)items(call("edges")).size());
  EXPECT_EQ(8u, items(call("vertices")).size());

  // Two faces sharing an edge: that edge once; their vertices once each,
  // the first met last.
  ASSERT_GT(b->mesh.nbEdges, 0);
  const segmentDef &shared = b->mesh.edges[0];
  int f0 = shared.face0, f1 = shared.face1;
  ASSERT_NE(f0, f1);
  select(SEL_FACES, {face(b, f0), face(b, f1)});
  EXPECT_EQ(1, call("type"));
  EXPECT_EQ((std::vector<void *>{b}), objects());
  EXPECT_EQ((std::vector<int32_t>{f1, f0}), items(call("faces")));
  std::vector<int32_t> edges = items(call("edges"));
  EXPECT_EQ(7u, edges.size());  // two quads on one edge
  EXPECT_EQ(1, std::count(edges.begin(), edges.end(), 0));
  std::vector<int32_t> verts = items(call("vertices"));
  EXPECT_EQ(6u, verts.size());
  EXPECT_EQ(b->mesh.faces[f1].vertexIndexes[0], verts.back());

  // Edges: their indexes in order; their ends once each.
  select(SEL_EDGES, {element(a, 0), element(a, 1)});
  EXPECT_EQ(2, call("type"));
  EXPECT_EQ((std::vector<int32_t>{1, 0}), items(call("edges")));
  EXPECT_TRUE(items(call("faces")).empty());
  std::vector<int32_t> ends = items(call("vertices"));
  EXPECT_GE(ends.size(), 3u);
  EXPECT_LE(ends.size(), 4u);
  EXPECT_EQ(std::min(a->mesh.edges[1].vertex0, a->mesh.edges[1].vertex1), ends.back());

  select(SEL_VERTICES, {element(a, 5), element(a, 2)});
  EXPECT_EQ(3, call("type"));
  EXPECT_EQ((std::vector<int32_t>{2, 5}), items(call("vertices")));
  EXPECT_EQ((std::vector<void *>{a}), objects());

  // Lights: no objects, the most recent light, no camera.
  selectionDef l0 = {}, l1 = {};
  l0.light = lights[0];
  l1.light = lights[1];
  select(SEL_LIGHTS, {l0, l1});
  EXPECT_EQ(4, call("type"));
  EXPECT_TRUE(objects().empty());
  EXPECT_EQ(lights[1], vmHandlePeek(&ctx->vm, call("light"), ZVM_KIND_LIGHT));
  EXPECT_EQ(0, call("camera"));
  EXPECT_TRUE(items(call("faces")).empty());

  selectionDef c0 = {};
  c0.camera = cam;
  select(SEL_CAMERAS, {c0});
  EXPECT_EQ(5, call("type"));
  EXPECT_EQ(cam, vmHandlePeek(&ctx->vm, call("camera"), ZVM_KIND_CAMERA));
  EXPECT_EQ(0, call("light"));
  select(SEL_SHAPES, {});
  EXPECT_EQ(6, call("type"));
  EXPECT_EQ("", takeError());
}

TEST_F(zvmSceneBuiltinTest, SceneTexts)
{
  EXPECT_EQ(0, call("povLength"));
  call("setPov", {0});
  EXPECT_STREQ("global_settings { }", modDoc.povText);
  call("setPov", {1});
  EXPECT_STREQ("global_settings { }", modDoc.povText);
  EXPECT_EQ(19, call("povLength"));
  EXPECT_EQ("", takeError());
}

TEST_F(zvmSceneBuiltinTest, WalksWhileTheListsChange)
{
  // A light added during the walk is met at the end.
  EXPECT_EQ(3, call("walkLightsAdding"));
  EXPECT_EQ(3, listCount(modDoc.lights));
  EXPECT_EQ(100 + listCount(modDoc.materials) * 10, call("counts"));
  EXPECT_EQ("", takeError());

  // Freeing the object just left walks them all; freeing the current one
  // ends the walk with an error.
  select(SEL_OBJECTS, {element(cubes[0], 0)});
  EXPECT_EQ(3, call("walkObjectsFreeing", {0}));
  EXPECT_EQ(NULL, modDoc.objects);
  EXPECT_EQ(NULL, modDoc.selection);
  EXPECT_EQ("", takeError());
  for (int i = 0; i < 2; i++)
    ASSERT_TRUE(modObjNew(&modDoc, CSG3D_BOX, "d", meshkitCube()));
  EXPECT_EQ(1, call("walkObjectsFreeing", {1}));
  EXPECT_EQ("Iterator over a released list", takeError());
  EXPECT_EQ(1, listCount(modDoc.objects));
}

}  // namespace
