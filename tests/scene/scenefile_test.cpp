// The scene file: a rich scene through two saves and loads, failures that
// leave the document alone, keys, relinking, the lone-object and default
// camera rules, the icon preview, and the light and camera chunks.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "facedraw.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "morph.h"
#include "scenefile.h"
#include "scenekit.h"
#include "scenelight.h"
#include "scenemat.h"
#include "sequence.h"
#include "shape2d.h"
#include "skeleton.h"
#include "tables.h"
#include "texture.h"

namespace {

class SceneFileTest : public SceneTest {
 protected:
  std::string dir;
  void SetUp() override
  {
    SceneTest::SetUp();
    dir = testTempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override
  {
    for (const char *n : {"a.3de", "b.3de", "c.3de", "x.3de", "x.3de.tmp", "other"}) {
      std::string p = dir + "/" + n;
      unlink(p.c_str());
      rmdir(p.c_str());
    }
    SceneTest::TearDown();
  }
  std::string at(const char *name) { return dir + "/" + name; }
};

rawMaterialDef *sceneMaterial(const char *name, int id, int red)
{
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  memFree(m->name);
  m->name = memStrdup(name);
  m->id = id;
  m->diffuse[0] = (uint8_t)red;
  return m;
}

// A scene with history (merge, a source mesh, a shape), grey and colour
// textures, linked extended materials, a skeleton with sequences, morphs,
// lights and cameras aimed at objects, an icon and scene texts.
void buildRichScene()
{
  modDocDef *d = &modDoc;
  listAdd(&d->materials, &defaultMat);
  listAdd(&d->materials, &defaultSmoothMat);
  rawMaterialDef *base = sceneMaterial("base", 2, 200), *linked = sceneMaterial("linked", 3, 100);
  linked->ext = modMatNew();
  linked->ext->povText = memStrdup("pigment { Red }");
  linked->ext->linkedMaterial = base;
  listAdd(&d->materials, base);
  listAdd(&d->materials, linked);
  rasterDef *marks = testMarkedRaster(8, 8);
  listAdd(&d->textures, textureNewMono("bumpy", morasterFromRaster(marks)));
  rasterFree(marks);
  textureDef *wood = textureNew("wood", testMarkedRaster(8, 4));
  listAdd(&d->textures, wood);

  obj3dDef *cube = meshkitCube();
  cube->nbTextures = 1;
  cube->textures = (midmapDef **)memAlloc(sizeof(midmapDef *));
  cube->textures[0] = wood->mipmap;
  face3dSetTexture(&cube->faces[0], 0);
  face3dSetMaterial(&cube->faces[1], linked);
  modObjDef *a = scenekitObject(cube, "cube");
  a->def.intParams[0] = 3;
  a->def.floatParams[2] = 1.5f;
  a->def.shape = shape2dNew();
  a->povText = memStrdup("object pov");
  csg3dPushMesh(CSG3D_MESH, CSG3D_OP_EDIT, a);  // a source mesh with a texture
  a->skeleton = boneNewRoot(&a->mesh);
  point3dDef o = scenekitPoint(0, 0, 0), x = scenekitPoint(1, 0, 0);
  boneNewChild(a->skeleton, &o, &x, "arm")->jointKind = BONE_JOINT_ROTATION;
  boneTreeNumber(a->skeleton);
  sequenceDef *seq = sequenceNew("wave");
  keyframeDef *k = keyframeNew(a->skeleton);
  k->joints[1]->zRot = 45;
  sequenceAddKeyframe(seq, k);
  sequenceListAdd(&a->sequences, seq);
  a->morphCount = 1;
  a->morphs = (morphTargetDef **)memCalloc(1, sizeof(morphTargetDef *));
  a->morphs[0] = morphTargetNew(NULL, "smile");
  vec3dDef delta = {0, 0, 1};
  morphTargetAddVertex(a->morphs[0], 3, &delta);

  modObjDef *b = scenekitObject(meshkitTetra(), "tetra");
  modObjDef *c = scenekitObject(meshkitGrid(2, 1), "grid");
  listDef *two = NULL;
  listAdd(&two, c);
  listAdd(&two, b);
  modObjDef *m = csg3dMerge(two, "merged");
  // The merge takes the place of its parts, as the merge command does.
  for (listDef *l = two; l; l = l->next)
    listRemove(&d->objects, l->item);
  listFreeWith(&two, modObjFreeItem);
  selectionClear(d);
  listAdd(&d->objects, m);

  sceneLightDef *l = lightNew();
  l->name = memStrdup("Spot");
  l->pos.z = 10;
  l->spot = 1;
  l->spotInner = 20;
  l->spotOuter = 30;
  l->fallBegin = 1;
  l->fallEnd = 50;
  l->pointedObject = a;
  l->pointedVertex = 7;
  l->ribText = memStrdup("light rib");
  updateLightAim(l);  // a saved scene's aims are current
  listAdd(&d->lights, l);
  sceneLightDef *plain = lightNew();
  plain->name = memStrdup("Light00");
  plain->aim.x = 4;
  listAdd(&d->lights, plain);
  cameraDef *cam = cameraNew();
  cam->name = memStrdup("Cam");
  cam->position.z = 40;
  cam->fov = 66;
  cam->up.y = 1;
  cam->pointedObject = m;
  cam->pointedVertex = -1;
  cam->pointedDelta.x = 1;
  updateCameraFrame(cam);
  listAdd(&d->cameras, cam);
  d->icon = testMarkedRaster(16, 8);
  d->povText = memStrdup("scene pov");
  d->ribText = memStrdup("scene rib");
  d->viewCamera.position.z = 150;
  d->viewCamera.direction.z = -1;
  d->viewCamera.up.y = 1;
}

modObjDef *objectNamed(const char *name)
{
  for (listDef *l = modDoc.objects; l; l = l->next)
    if (!strcmp(((modObjDef *)l->item)->def.name, name))
      return (modObjDef *)l->item;
  return NULL;
}

TEST_F(SceneFileTest, RichSceneSurvivesTwoSavesAndLoads)
{
  buildRichScene();
  ASSERT_TRUE(sceneSave(&modDoc, at("a.3de").c_str()));
  ASSERT_TRUE(sceneLoad(&modDoc, at("a.3de").c_str()));
  ASSERT_TRUE(sceneSave(&modDoc, at("b.3de").c_str()));
  ASSERT_TRUE(sceneLoad(&modDoc, at("b.3de").c_str()));
  ASSERT_TRUE(sceneSave(&modDoc, at("c.3de").c_str()));
  std::string one = testReadFile(at("a.3de")), three = testReadFile(at("c.3de"));
  EXPECT_GT(one.size(), 1000u);
  size_t diff = 0;
  while (diff < one.size() && diff < three.size() && one[diff] == three[diff])
    diff++;
  EXPECT_TRUE(one == three) << "files 1 and 3 differ from byte " << diff << " ("
                            << one.substr(diff > 24 ? diff - 24 : 0, 48) << ")";
  // Every list keeps its order through a load: the second file is the first.
  EXPECT_TRUE(testReadFile(at("b.3de")) == one);
  // ZV_SCENE_SEED names a file to keep the saver's output in (the fuzz
  // target's seed corpus is made this way).
  if (getenv("ZV_SCENE_SEED"))
    testWriteFile(getenv("ZV_SCENE_SEED"), one);

  // Every pointer resolved.
  modObjDef *a = objectNamed("cube");
  ASSERT_TRUE(a && objectNamed("merged"));
  EXPECT_EQ(objectNamed("tetra"), nullptr);  // merged into "merged"
  modObjDef *merged = objectNamed("merged");
  EXPECT_EQ(merged->def.childCount, 2);
  ASSERT_NE(merged->def.merge, nullptr);
  EXPECT_EQ(merged->def.merge->count, 2);
  textureDef *wood = NULL;
  for (listDef *l = modDoc.textures; l; l = l->next)
    if (!strcmp(((textureDef *)l->item)->name, "wood"))
      wood = (textureDef *)l->item;
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(a->mesh.textures[0], wood->mipmap);
  ASSERT_NE(a->def.children[0]->mesh, nullptr);
  EXPECT_EQ(a->def.children[0]->mesh->textures[0], wood->mipmap);
  EXPECT_EQ(a->def.children[0]->textureNames, nullptr);
  EXPECT_NE(a->def.children[0]->shape, nullptr);
  EXPECT_EQ(a->def.children[0]->intParams[0], 3);
  ASSERT_NE(a->skeleton, nullptr);
  keyframeDef *k = a->sequences.sequences[0]->keyframes[0];
  EXPECT_EQ(k->root, a->skeleton);
  EXPECT_EQ(k->joints[1]->bone, a->skeleton->sons[0]);
  EXPECT_EQ(k->joints[1]->zRot, 45);
  EXPECT_STREQ(a->morphs[0]->name, "smile");
  rawMaterialDef *linked = face3dMaterial(&a->mesh.faces[1]);
  ASSERT_NE(linked->ext, nullptr);
  EXPECT_STREQ(linked->ext->linkedMaterial->name, "base");
  EXPECT_TRUE(listContains(&modDoc.materials, linked));
  sceneLightDef *spot = NULL;
  for (listDef *l = modDoc.lights; l; l = l->next)
    if (((sceneLightDef *)l->item)->spot)
      spot = (sceneLightDef *)l->item;
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->pointedObject, a);
  EXPECT_FLOAT_EQ(spot->aim.x, 1);  // vertex 7 of the cube
  EXPECT_FLOAT_EQ(spot->spotCosOuter, cosDeg(30));
  cameraDef *cam = (cameraDef *)modDoc.cameras->item;
  EXPECT_EQ(cam->pointedObject, merged);
  EXPECT_STREQ(modDoc.ribText, "scene rib");
  EXPECT_EQ(modDoc.icon->width, 16);
  // Materials: the file's, then the built-in two.
  listDef *last = modDoc.materials;
  while (last->next->next)
    last = last->next;
  EXPECT_EQ(last->item, &defaultSmoothMat);
  EXPECT_EQ(last->next->item, &defaultMat);
}

TEST_F(SceneFileTest, ObjectsKeepTheirOrderAndKeysPointAtTheReloadedObjects)
{
  modDocDef *d = &modDoc;
  for (const char *n : {"A", "B", "C"})
    scenekitObject(meshkitTetra(), n);  // list C, B, A
  sceneLightDef *l = lightNew();
  l->pointedObject = objectNamed("B");
  l->pointedVertex = 2;
  listAdd(&d->lights, l);
  listAdd(&d->lights, lightNew());  // key 0: no object
  ASSERT_TRUE(sceneSave(d, at("x.3de").c_str()));
  // Twice: the order survives every load, and the objects' bytes stay put.
  ASSERT_TRUE(sceneLoad(d, at("x.3de").c_str()));
  ASSERT_TRUE(sceneSave(d, at("y.3de").c_str()));
  ASSERT_TRUE(sceneLoad(d, at("y.3de").c_str()));
  std::vector<std::string> order;
  for (listDef *o = d->objects; o; o = o->next)
    order.push_back(((modObjDef *)o->item)->def.name);
  EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
  std::string x = testReadFile(at("x.3de")), y = testReadFile(at("y.3de"));
  size_t objects = x.find("edtobj3d"), lights = x.find("modlrli ");
  ASSERT_NE(objects, std::string::npos);
  EXPECT_EQ(x.substr(objects, lights - objects), y.substr(objects, lights - objects));
  EXPECT_EQ(listCount(d->selection), 0);  // three objects: nothing selected
  // The lights keep their order.
  sceneLightDef *first = (sceneLightDef *)listNth(&d->lights, 0), *second = (sceneLightDef *)listNth(&d->lights, 1);
  EXPECT_EQ(second->pointedObject, objectNamed("B"));
  EXPECT_FLOAT_EQ(second->aim.y, 1);  // the tetra's vertex 2 is (0, 1, 0)
  EXPECT_EQ(first->pointedObject, nullptr);
  // No camera in the file: "Camera00" at (0, 0, 150) looking at the origin.
  ASSERT_EQ(listCount(d->cameras), 1);
  cameraDef *c = (cameraDef *)d->cameras->item;
  EXPECT_STREQ(c->name, "Camera00");
  EXPECT_EQ(c->fov, 80);
  EXPECT_FLOAT_EQ(c->direction.z, -1);
  EXPECT_FLOAT_EQ(c->up.y, 1);
}

// Each face's drawing kind and colour index survive a save and load under
// either renderer (a raster routine used to be written as kind 0), and the
// second save writes the same bytes.
TEST_F(SceneFileTest, FacesKeepTheirDrawingKindAndColourIndex)
{
  const draw3dFunc given[6] = {draw3dFaceFlatRaster, draw3dFacePhongRaster, draw3dFaceTextureFlatRaster,
                               draw3dFaceNoShading, draw3dFaceBump, draw3dFaceTexturePhong};
  for (int renderer : {0, 32}) {
    SCOPED_TRACE(renderer);
    modDocReset();
    modDoc.renderer = renderer;
    modObjDef *obj = scenekitObject(meshkitCube(), "cube");
    ASSERT_EQ(obj->mesh.nbFaces, 6);
    listAdd(&modDoc.cameras, cameraNew());  // else the load adds one
    for (int i = 0; i < 6; i++)
      obj->mesh.faces[i].drawFunc = given[i];
    obj3dSetDrawRow(&obj->mesh, renderer / 8);  // what the renderer's faces hold
    int kinds[6], index[6];
    for (int i = 0; i < 6; i++) {
      face3dDef *fc = &obj->mesh.faces[i];
      fc->red = fc->green = fc->blue = (uint8_t)(150 + 17 * i);  // grey 150 once drifted from 86 to 129
      fc->colorIndex = (uint8_t)colorIndexNearest((uint32_t)(fc->red << 16 | fc->green << 8 | fc->blue));
      index[i] = fc->colorIndex;
      kinds[i] = draw3dFuncKind(obj->mesh.faces[i].drawFunc);
    }
    ASSERT_TRUE(sceneSave(&modDoc, at("a.3de").c_str()));
    ASSERT_TRUE(sceneLoad(&modDoc, at("a.3de").c_str()));
    modObjDef *back = objectNamed("cube");
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 6; i++) {
      draw3dFunc f = back->mesh.faces[i].drawFunc;
      EXPECT_EQ(draw3dFuncKind(f), kinds[i]) << i;
      EXPECT_EQ(f, draw3dFaceFuncs[renderer / 8 == 4][kinds[i]]) << i;  // the renderer's row
      EXPECT_EQ(back->mesh.faces[i].colorIndex, index[i]) << i;
    }
    ASSERT_TRUE(sceneSave(&modDoc, at("b.3de").c_str()));
    EXPECT_TRUE(testReadFile(at("a.3de")) == testReadFile(at("b.3de")));
  }
}

// The file names textures by name: entries of one name (a coloured height
// field's rebuilds, two objects "box" whose own images both come in as
// "box0", a texture the scene had) must come back apart, each object with its
// own image, and keep apart through the next save.
TEST_F(SceneFileTest, TexturesOfOneNameComeBackApart)
{
  listAdd(&modDoc.textures, textureNew("box0", rasterNew(2, 2, 0)));
  listAdd(&modDoc.textures, textureNew("box0002", rasterNew(3, 3, 0)));
  const int widths[] = {4, 8, 16};
  for (int w : widths) {
    obj3dDef *mesh = meshkitTagged();
    mesh->textures[0] = scenekitPyramid(w, w, 0);
    scenekitObject(mesh, "box");
  }
  auto names = [] {
    std::vector<std::string> all;
    for (listDef *l = modDoc.textures; l; l = l->next)
      all.push_back(((textureDef *)l->item)->name);
    std::sort(all.begin(), all.end());
    return all;
  };
  const std::vector<std::string> before = {"box0", "box0", "box0", "box0", "box0002"};
  ASSERT_EQ(names(), before);
  // Writing leaves the names in memory as they were.
  ASSERT_TRUE(sceneSave(&modDoc, at("b.3de").c_str()));
  EXPECT_EQ(names(), before);
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(sceneSave(&modDoc, at("a.3de").c_str()));
    ASSERT_TRUE(sceneLoad(&modDoc, at("a.3de").c_str()));
    ASSERT_EQ(listCount(modDoc.objects), 3);
    std::vector<int> seen;
    for (listDef *o = modDoc.objects; o; o = o->next) {
      const midmapDef *mip = ((modObjDef *)o->item)->mesh.textures[0];
      for (listDef *l = modDoc.textures; l; l = l->next)
        if (((textureDef *)l->item)->mipmap == mip)
          seen.push_back(((textureDef *)l->item)->raster->width);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, std::vector<int>(widths, widths + 3));
    EXPECT_EQ(names(), (std::vector<std::string>{"box0", "box0002", "box0003", "box0004", "box0005"}));
  }
}

TEST_F(SceneFileTest, LoneObjectIsSelectedOnce)
{
  scenekitObject(meshkitTetra(), "only");
  ASSERT_TRUE(sceneSave(&modDoc, at("x.3de").c_str()));
  ASSERT_TRUE(sceneLoad(&modDoc, at("x.3de").c_str()));
  ASSERT_EQ(listCount(modDoc.selection), 1);
  EXPECT_EQ(((selectionDef *)modDoc.selection->item)->object, modDoc.objects->item);
}

TEST_F(SceneFileTest, BadFilesLeaveTheSceneAsItWas)
{
  buildRichScene();
  ASSERT_TRUE(sceneSave(&modDoc, at("a.3de").c_str()));
  std::string good = testReadFile(at("a.3de"));
  listDef *objectsBefore = modDoc.objects;
  modObjDef *firstBefore = (modObjDef *)modDoc.objects->item;
  std::string lying = good;
  lying[11] = (char)(lying[11] + 40);  // "edit3d  " longer than the file
  std::string inner = good;
  size_t mat = inner.find("extmat  ");
  ASSERT_NE(mat, std::string::npos);
  inner.replace(mat + 8, 4, testBe32(0x7ffffff0));  // the first material's length
  struct {
    const char *name;
    std::string bytes;
    const char *message;
  } cases[] = {
    {"truncated in a chunk", good.substr(0, good.size() / 2), "Error in read chunks' sizes."},
    {"truncated by a byte", good.substr(0, good.size() - 1), "Error in read chunks' sizes."},
    {"truncated after the header", good.substr(0, 12), "Error in read chunks' sizes."},
    {"truncated in the header", good.substr(0, 10), "Error in read chunks' sizes."},
    {"a part of the tag", good.substr(0, 6), "Not a scene file."},
    {"a chunk longer than the file", lying, "Error in read chunks' sizes."},
    {"garbage", std::string(300, '\x5a'), "Not a scene file."},
    {"a .3do file", "3dObject1.2     " + std::string(40, '\0'), "Not a scene file."},
    {"a JPEG", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + std::string(100, '\0'), "Not a scene file."},
    {"empty", "", "Not a scene file."},
    {"a chunk length past its container", inner, "Error in read chunks' sizes."},
    {"a damaged chunk inside", good.substr(0, 12) + testChunk("texture ", testChunk("string  ", "abc")) +
                                  std::string(good.size() - 12 - 12 - 15, '\0'), "Bad chunk in scene file."},
  };
  for (auto &c : cases) {
    testWriteFile(at("x.3de"), c.bytes);
    EXPECT_FALSE(sceneLoad(&modDoc, at("x.3de").c_str())) << c.name;
    EXPECT_STREQ(sceneLoadMessage(), c.message) << c.name;
    EXPECT_EQ(modDoc.objects, objectsBefore) << c.name;
    EXPECT_EQ(modDoc.objects->item, firstBefore) << c.name;
  }
  EXPECT_FALSE(sceneLoad(&modDoc, at("none.3de").c_str()));
  EXPECT_STREQ(sceneLoadMessage(), "Cannot open file.");
}

// The first bone weight's vertex index in a saved scene of the rich scene's
// skeleton, set to v: the file a build wrote that kept bone weights after
// their vertex was deleted.
std::string withFirstBoneVertex(std::string bytes, int32_t v)
{
  size_t pts = bytes.find("bonepts ");
  EXPECT_NE(pts, std::string::npos);
  if (pts != std::string::npos)
    bytes.replace(pts + 12 + 4, 4, testBe32((uint32_t)v));
  return bytes;
}

// A bone weight naming a vertex outside its mesh is dropped with a warning
// that names the object, and the rest of the scene loads; the writer never
// writes such a weight.
TEST_F(SceneFileTest, BoneWeightsOutsideTheMeshAreDroppedNotTheScene)
{
  buildRichScene();
  ASSERT_TRUE(sceneSave(&modDoc, at("a.3de").c_str()));
  std::string good = testReadFile(at("a.3de"));
  int objects = listCount(modDoc.objects);
  int weights = objectNamed("cube")->skeleton->nbVertices;
  int nbVertices = objectNamed("cube")->mesh.nbVertices;
  for (int32_t v : {nbVertices, -4}) {
    SCOPED_TRACE(v);
    testWriteFile(at("x.3de"), withFirstBoneVertex(good, v));
    ASSERT_TRUE(sceneLoad(&modDoc, at("x.3de").c_str()));
    EXPECT_STREQ(sceneLoadMessage(), "Object cube: 1 bone weights outside its mesh were dropped.");
    EXPECT_EQ(listCount(modDoc.objects), objects);
    modObjDef *cube = objectNamed("cube");
    ASSERT_TRUE(cube && cube->skeleton);
    EXPECT_EQ(cube->skeleton->nbVertices, weights - 1);
    EXPECT_TRUE(boneTreeIndicesValid(cube->skeleton, cube->mesh.nbVertices));
    EXPECT_EQ(boneTreeCount(cube->skeleton), 2);
    // What is in memory is written without the index: the file reads clean.
    cube->skeleton->vertexIndexes[0] = v;
    ASSERT_TRUE(sceneSave(&modDoc, at("b.3de").c_str()));
    ASSERT_TRUE(sceneLoad(&modDoc, at("b.3de").c_str()));
    EXPECT_STREQ(sceneLoadMessage(), "");
    EXPECT_EQ(objectNamed("cube")->skeleton->nbVertices, weights - 2);
  }
}

std::vector<std::string> namesOf(listDef *list, const char *(*name)(void *item))
{
  std::vector<std::string> all;
  for (listDef *l = list; l; l = l->next)
    all.push_back(name(l->item));
  return all;
}

// Two lights, two cameras, two materials and two textures: a save, a load
// and a save again write the same bytes, and every list reads back in the
// order it was written.
TEST_F(SceneFileTest, ListsKeepTheirOrderThroughSaveAndLoad)
{
  modDocDef *d = &modDoc;
  listAdd(&d->materials, &defaultMat);
  listAdd(&d->materials, &defaultSmoothMat);
  for (const char *n : {"first", "second"}) {
    sceneLightDef *l = lightNew();
    l->name = memStrdup(n);
    listAppend(&d->lights, l);
    cameraDef *c = cameraNew();
    c->name = memStrdup(n);
    listAppend(&d->cameras, c);
    listAdd(&d->textures, textureNew(n, rasterNew(2, 2, 0)));
  }
  // The editor puts new materials in front of the built-in two.
  listAdd(&d->materials, sceneMaterial("older", 2, 10));
  listAdd(&d->materials, sceneMaterial("newer", 3, 20));
  auto lightName = [](void *i) -> const char * { return ((sceneLightDef *)i)->name; };
  auto cameraName = [](void *i) -> const char * { return ((cameraDef *)i)->name; };
  auto textureName = [](void *i) -> const char * { return ((textureDef *)i)->name; };
  auto materialName = [](void *i) -> const char * { return ((rawMaterialDef *)i)->name; };
  auto lists = [&] {
    return std::vector<std::vector<std::string>>{namesOf(d->lights, lightName), namesOf(d->cameras, cameraName),
                                                 namesOf(d->textures, textureName),
                                                 namesOf(d->materials, materialName)};
  };
  std::vector<std::vector<std::string>> before = lists();
  EXPECT_EQ(before[0], (std::vector<std::string>{"first", "second"}));
  ASSERT_TRUE(sceneSave(d, at("a.3de").c_str()));
  ASSERT_TRUE(sceneLoad(d, at("a.3de").c_str()));
  EXPECT_EQ(lists(), before);
  ASSERT_TRUE(sceneSave(d, at("b.3de").c_str()));
  EXPECT_TRUE(testReadFile(at("a.3de")) == testReadFile(at("b.3de")));
  // The views light the scene with the first light: still the same one.
  EXPECT_STREQ(((sceneLightDef *)d->lights->item)->name, "first");
}

// Every one of the ten face kinds survives a save and load under either
// renderer: under renderer 32 too the bump, point and edge faces come back
// as themselves, drawn from the renderer's row.
TEST_F(SceneFileTest, EveryFaceKindSurvivesEitherRenderer)
{
  for (int renderer : {0, 32}) {
    SCOPED_TRACE(renderer);
    modDocReset();
    modDoc.renderer = renderer;
    listAdd(&modDoc.cameras, cameraNew());
    obj3dDef *grid = meshkitGrid(5, 2);
    ASSERT_GE(grid->nbFaces, DRAW3D_ROW_SIZE);
    modObjDef *obj = scenekitObject(grid, "kinds");
    int row = renderer / 8 == 4;
    for (int k = 0; k < DRAW3D_ROW_SIZE; k++)
      obj->mesh.faces[k].drawFunc = draw3dFaceFuncs[row][k];
    ASSERT_TRUE(sceneSave(&modDoc, at("a.3de").c_str()));
    ASSERT_TRUE(sceneLoad(&modDoc, at("a.3de").c_str()));
    modObjDef *back = objectNamed("kinds");
    ASSERT_NE(back, nullptr);
    for (int k = 0; k < DRAW3D_ROW_SIZE; k++) {
      EXPECT_EQ(draw3dFuncKind(back->mesh.faces[k].drawFunc), k) << k;
      EXPECT_EQ(back->mesh.faces[k].drawFunc, draw3dFaceFuncs[row][k]) << k;
    }
    ASSERT_TRUE(sceneSave(&modDoc, at("b.3de").c_str()));
    EXPECT_TRUE(testReadFile(at("a.3de")) == testReadFile(at("b.3de")));
  }
}

TEST_F(SceneFileTest, FailedSaveKeepsTheOldFile)
{
  scenekitObject(meshkitTetra(), "t");
  testWriteFile(at("x.3de"), "old contents");
  EXPECT_FALSE(testWithFileSizeLimit(20, [&] { return sceneSave(&modDoc, at("x.3de").c_str()); }));
  EXPECT_EQ(testReadFile(at("x.3de")), "old contents");
  EXPECT_FALSE(sceneSave(&modDoc, (dir + "/no/such/folder.3de").c_str()));
  EXPECT_TRUE(testTempLeftovers(dir).empty());
}

// A save writes beside the file under a name of its own: a file the user
// keeps under the scene's name plus ".tmp" is left alone, and the scene
// keeps the permission bits it had.
TEST_F(SceneFileTest, SaveLeavesOtherFilesAndKeepsThePermissions)
{
  scenekitObject(meshkitTetra(), "t");
  testWriteFile(at("x.3de"), "old contents");
  testWriteFile(at("x.3de.tmp"), "the user's own");
  ASSERT_EQ(chmod(at("x.3de").c_str(), 0600), 0);
  ASSERT_TRUE(sceneSave(&modDoc, at("x.3de").c_str()));
  EXPECT_EQ(testReadFile(at("x.3de.tmp")), "the user's own");
  struct stat st;
  ASSERT_EQ(stat(at("x.3de").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(testReadFile(at("x.3de")), "old contents");
  EXPECT_TRUE(testTempLeftovers(dir).empty());
}

TEST_F(SceneFileTest, IconPreview)
{
  rasterDef *target = rasterNew(32, 32, 0x123456);
  modDoc.icon = rasterNew(64, 32, 0x00FF0000);
  ASSERT_TRUE(sceneSave(&modDoc, at("x.3de").c_str()));
  EXPECT_TRUE(sceneIconRead(at("x.3de").c_str(), target));
  EXPECT_EQ(target->pixels[7 * 32], 0x00CCCCCCu);   // above the icon
  EXPECT_EQ(target->pixels[8 * 32], 0x00FF0000u);   // its first row at y = 8
  EXPECT_EQ(target->pixels[23 * 32 + 31], 0x00FF0000u);
  EXPECT_EQ(target->pixels[24 * 32], 0x00CCCCCCu);
  rasterFree(modDoc.icon);
  modDoc.icon = NULL;
  ASSERT_TRUE(sceneSave(&modDoc, at("x.3de").c_str()));
  EXPECT_FALSE(sceneIconRead(at("x.3de").c_str(), target));
  EXPECT_EQ(target->pixels[8 * 32], 0u);
  // An icon chunk of no pixels is refused by the raster reader: black again.
  testWriteFile(at("x.3de"), testChunk("edit3d  ", testChunk("raster  ", testBe32(0) + testBe32(0))));
  EXPECT_FALSE(sceneIconRead(at("x.3de").c_str(), target));
  EXPECT_FALSE(sceneIconRead(at("x.3de").c_str(), NULL));
  rasterFree(target);
}

std::string writeLight(const sceneLightDef *l, int key)
{
  return scenekitWrite([&](FILE *f) { return modlrLightWrite(f, l, key); });
}

TEST_F(SceneFileTest, LightAndCameraChunks)
{
  struct {
    const char *name;
    float fallBegin, fallEnd;
    int spot, inner, outer, red;
    int wantFalloff, wantRed;
  } cases[] = {
    {"end 0: no fall-off", 1, 0, 0, 0, 0, 255, 0, 255},
    {"negative begin: no fall-off", -1, 9, 0, 0, 0, 255, 0, 255},
    {"fall-off", 2, 9, 0, 0, 0, 255, 1, 255},
    {"spot 20 / 30", 0, 0, 1, 20, 30, 255, 0, 255},
    {"colour 300", 0, 0, 0, 0, 0, 300, 0, 44},
    {"angles out of range", 0, 0, 1, 400, -30, 255, 0, 255},
  };
  for (auto &c : cases) {
    sceneLightDef *l = lightNew();
    l->fallBegin = c.fallBegin;
    l->fallEnd = c.fallEnd;
    l->spot = c.spot;
    l->spotInner = c.inner;
    l->spotOuter = c.outer;
    l->red = c.red;
    l->name = memStrdup(c.name);
    std::string bytes = writeLight(l, 0);
    EXPECT_EQ(bytes.size(), 12u + modlrLightChunkSize(l)) << c.name;
    sceneLightDef *back = lightNew();
    int key = -1;
    ASSERT_TRUE(scenekitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return modlrLightRead(f, h, back, &key); }));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(back->red, c.wantRed) << c.name;
    EXPECT_EQ(back->fallEnd > 0, c.wantFalloff) << c.name;
    EXPECT_EQ(back->spot, c.spot) << c.name;
    if (c.spot) {
      EXPECT_GE(back->spotInner, 0);
      EXPECT_LT(back->spotOuter, 360);
      EXPECT_FLOAT_EQ(back->spotCosInner, cosDeg(back->spotInner)) << c.name;
    }
    if (c.inner == 20) {
      EXPECT_FLOAT_EQ(back->spotCosOuter, cosDeg(30));
    }
    if (c.wantFalloff) {
      EXPECT_FLOAT_EQ(back->fallEnd2, 81);
    }
    EXPECT_STREQ(back->name, c.name);
    lightFree(l);
    lightFree(back);
  }
  // An older file's bare "light3d " inside "edit3d  ": a light with the
  // defaults of a new one for what the chunk does not carry.
  sceneLightDef *l = lightNew();
  l->pos.x = 3;
  std::string bare = scenekitWrite([&](FILE *f) { return light3dWrite(f, l); });
  lightFree(l);
  testWriteFile(at("x.3de"), testChunk("edit3d  ", bare));
  ASSERT_TRUE(sceneLoad(&modDoc, at("x.3de").c_str()));
  sceneLightDef *old = (sceneLightDef *)modDoc.lights->item;
  EXPECT_EQ(old->pos.x, 3);
  EXPECT_EQ(old->name, nullptr);
  EXPECT_EQ(old->pointedObject, nullptr);

  // A camera pointing at vertex 5 with an offset comes back pointing there.
  modObjDef *cube = scenekitObject(meshkitCube(), "cube");
  cameraDef *c = cameraNew();
  c->pointedObject = cube;
  c->pointedVertex = 5;
  c->pointedDelta.x = 1;
  c->fov = 66;
  listAdd(&modDoc.cameras, c);
  ASSERT_TRUE(sceneSave(&modDoc, at("x.3de").c_str()));
  ASSERT_TRUE(sceneLoad(&modDoc, at("x.3de").c_str()));
  cameraDef *back = NULL;
  for (listDef *k = modDoc.cameras; k; k = k->next)
    if (((cameraDef *)k->item)->pointedObject)
      back = (cameraDef *)k->item;
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->pointedObject->def.name, "cube");
  EXPECT_FLOAT_EQ(back->aim.x, 2);  // vertex 5 is (1, 0, 1)
  EXPECT_FLOAT_EQ(back->aim.z, 1);
  EXPECT_EQ(back->fov, 66);
}

// An "edtobj3d" whose mesh (and a history node's mesh) carry their images
// themselves, as older writers stored them.
std::string storedImagesObject(const std::string &tail)
{
  obj3dDef *mesh = meshkitCube();
  mesh->nbTextures = 1;
  mesh->textures = (midmapDef **)memAlloc(sizeof(midmapDef *));
  mesh->textures[0] = scenekitPyramid(4, 4, 0);
  std::string meshBytes = scenekitWrite([&](FILE *f) { return obj3dChunkWrite(f, mesh, NULL); });
  meshFreePyramids(mesh);
  obj3dFree(mesh);
  std::string node = testBe32(128) + testChunk("string  ", std::string("old\0", 4)) + meshBytes;
  std::string obj = testChunk("dword   ", testBe32(1)) + testChunk("csg3d   ", node) + meshBytes + tail;
  return testChunk("edit3d  ", testChunk("edtobj3d", obj));
}

TEST_F(SceneFileTest, ImagesStoredInMeshesBecomeSceneTexturesOrAreFreed)
{
  testWriteFile(at("x.3de"), storedImagesObject(""));
  ASSERT_TRUE(sceneLoad(&modDoc, at("x.3de").c_str()));
  modObjDef *obj = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(listCount(modDoc.textures), 2);  // the object's and the node's
  for (listDef *l = modDoc.textures; l; l = l->next) {
    textureDef *t = (textureDef *)l->item;
    EXPECT_TRUE(t->mipmap == obj->mesh.textures[0] || t->mipmap == obj->def.mesh->textures[0]);
  }
  // A file that breaks after them: nothing kept, nothing leaked.
  modDocReset();
  testWriteFile(at("x.3de"), storedImagesObject(testChunk("bone3d  ", testBe32(1))));
  EXPECT_FALSE(sceneLoad(&modDoc, at("x.3de").c_str()));
  EXPECT_EQ(modDoc.objects, nullptr);
}

TEST_F(SceneFileTest, HistoryNodesNestedTooDeepAreRefused)
{
  std::string node = testBe32(128) + testChunk("string  ", std::string("n\0", 2));
  for (int i = 0; i < CSG3D_MAX_DEPTH + 2; i++)
    node = testBe32(128) + testChunk("csg3d   ", node);
  std::string file = testChunk("edit3d  ", testChunk("edtobj3d", testChunk("csg3d   ", node)));
  testWriteFile(at("x.3de"), file);
  EXPECT_FALSE(sceneLoad(&modDoc, at("x.3de").c_str()));
  EXPECT_EQ(modDoc.objects, nullptr);
}

}  // namespace
