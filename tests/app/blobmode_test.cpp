// The blob mode as the program wires it: the shell started on the staged
// installation, Objects > Blob, the blob toolbox, the view tools driven by
// injected events in the front view, the panels through their own
// callbacks, the popup's file items, and Compute.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "blob.h"
#include "blobfile.h"
#include "blobmode.h"
#include "blobpnl.h"
#include "blobtool.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "mainwin.h"
#include "modobj.h"
#include "modprim.h"
#include "shape2d.h"
#include "undo.h"

namespace {

// Blob toolbox entries.  ORDER BLOBTBX
enum {
  B_SELECT, B_MOVE, B_ROTATE, B_SCALE, B_SPHERE, B_ELLIPSE, B_SPLINE, B_FACE, B_CUBE, B_CYLINDER, B_CONE, B_EDIT,
  B_DELETE, B_DUP, B_VIEW, B_LOAD, B_OK, B_CANCEL
};
// Sphere panel fields.
enum { SPHERE_X, SPHERE_Y, SPHERE_Z, SPHERE_RADIUS, SPHERE_STRENGTH };

class BlobModeTest : public shellStartTest {
 public:
  int started = 0;
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    started = 1;
    harnessDrain();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    ASSERT_TRUE(frontView());
    viewOf(frontView())->zoom = 2.0f;
  }
  // Objects > Blob, as the user starts the mode.
  void newBlob()
  {
    appkitPickMenu(MENU_OBJECTS, "Blob");
    ASSERT_EQ(TOOL_BLOB_SPHERE, modDoc.toolId);
    ASSERT_TRUE(modDoc.blob);
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    blobToolsReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  void entry(int i, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(getModeToolbox(), i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
  }
  int run(int (*cmd)(), std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    int r = cmd();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return r;
  }
  void tool(int id)
  {
    modDoc.toolId = id;
    rebuildToolboxes();
  }
  graphObjDef *frontView() { return appkitFrontView(); }
  void pixel(float x, float y, int *px, int *py)
  {
    vec3dDef p = {x, y, 0.0f};
    viewPixelOf(frontView(), &p, px, py);
  }
  void clickWorld(float x, float y)
  {
    int a, b;
    pixel(x, y, &a, &b);
    harnessClick(key(), a, b);
    harnessDrain();
  }
  // A left drag in the front view; between the moves `during` runs.
  void dragWorld(float x0, float y0, float x1, float y1, std::function<void()> during = {})
  {
    int a, b, c, d;
    pixel(x0, y0, &a, &b);
    pixel(x1, y1, &c, &d);
    harnessMouseDown(key(), a, b);
    harnessDrain();
    harnessMouseMove(key(), (a + c) / 2, (b + d) / 2);
    harnessDrain();
    if (during)
      during();
    harnessMouseMove(key(), c, d);
    harnessDrain();
    if (during)
      during();
    harnessMouseUp(key(), c, d);
    harnessDrain();
  }
  std::string lastUndo()
  {
    if (!modDoc.undoCount)
      return "";
    const char *m = modDoc.undoRing[(modDoc.undoStart + modDoc.undoCount - 1) % UNDO_RING_SIZE].message;
    return m ? m : "";
  }
  blobSphereDef *sphere(int i) { return (blobSphereDef *)modDoc.blob->components[i]; }
  void addSphere(float x, float y, float r)
  {
    point3dDef c = {};
    c.x = x;
    c.y = y;
    blobAddComponent(modDoc.blob, blobSphereNew(&c, r, 2.0f));
  }
  void select(std::vector<int> indices)
  {
    selectionClear(&modDoc);
    for (int i : indices)
      blobSelectAdd(i);
    rebuildParamArea();
  }
  std::vector<std::string> shownTitles()
  {
    std::vector<std::string> titles;
    for (listDef *n = getParamArea()->scrollPanel.children; n; n = n->next)
      titles.push_back(((graphObjDef *)n->item)->box.title);
    return titles;
  }
  void setFloat(int panel, int n, float v)
  {
    graphObjDef *f = paramField(paramPanel(panel), n);
    ASSERT_TRUE(f && f->type == GO_FLOAT_SPIN);
    f->floatSpin.value = v;
    f->floatSpin.callback(f);
  }
  // Opens the front view's popup by a right click and picks the item with
  // the dialog answers it asks for.
  void popupPick(const char *label, std::vector<std::function<void()>> answers = {})
  {
    graphObjDef *v = frontView();
    harnessClick(key(), v->left + 10, v->top + v->height - 10, RAW_BUTTON_RIGHT);
    harnessDrain();
    ASSERT_EQ(blobPopupMenu(), mainDialog.popup);
    uikitIdleSteps(answers);
    appkitPickPopup(label);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << label;
  }
  int objectCount() { return listCount(modDoc.objects); }
  std::vector<modObjDef *> objects()
  {
    std::vector<modObjDef *> all;
    for (listDef *l = modDoc.objects; l; l = l->next)
      all.push_back((modObjDef *)l->item);
    return all;
  }
  // The object that is not among before, or NULL.
  modObjDef *added(const std::vector<modObjDef *> &before)
  {
    for (modObjDef *o : objects())
      if (std::find(before.begin(), before.end(), o) == before.end())
        return o;
    return NULL;
  }
};

std::function<void()> choose(const std::string &path)
{
  return [path] { stddlgChooseFile(path); };
}

// The program's own wiring: two spheres dragged out after Objects > Blob,
// one edited in its panel, the object view, a .3db saved and loaded from
// the popup, and Compute.
TEST_F(BlobModeTest, TheProgramWiresTheBlobMode)
{
  start("blobwired");
  newBlob();
  int entries = 0;
  ASSERT_TRUE(toolboxTableOf(TBX_BLOB, &entries));
  EXPECT_EQ(18, entries);
  dragWorld(0, 0, 10, 0);
  dragWorld(30, 0, 30, 8);
  ASSERT_EQ(2, modDoc.blob->count);
  EXPECT_FLOAT_EQ(10.0f, sphere(0)->radius);
  EXPECT_FLOAT_EQ(8.0f, sphere(1)->radius);
  EXPECT_FLOAT_EQ(30.0f, sphere(1)->centre.x);
  EXPECT_EQ("Add Sphere", lastUndo());

  entry(B_SELECT);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
  clickWorld(0, 0);
  ASSERT_EQ(1, blobSelectionCount());
  EXPECT_TRUE(blobIsSelected(0));
  EXPECT_EQ((std::vector<std::string>{"Blob", "Sphere"}), shownTitles());
  graphObjDef *radius = paramField(paramPanel(PP_BLOB_SPHERE), SPHERE_RADIUS);
  ASSERT_TRUE(radius);
  EXPECT_FLOAT_EQ(10.0f, radius->floatSpin.value);
  appkitTypeInto(radius, "12");
  EXPECT_FLOAT_EQ(12.0f, sphere(0)->radius);
  EXPECT_FLOAT_EQ(144.0f, sphere(0)->radius2);

  entry(B_VIEW);
  EXPECT_EQ(1, modDoc.blobPreviewOn);
  ASSERT_TRUE(modDoc.blobPreviewMesh);
  EXPECT_GT(modDoc.blobPreviewMesh->nbFaces, 0);

  std::string dir = testTempDir("blobwired-out");
  popupPick("Save ...", {choose(dir + "/two.3db")});
  addSphere(60, 0, 3);
  popupPick("Load ...", {choose(dir + "/two.3db")});
  ASSERT_EQ(2, modDoc.blob->count);
  EXPECT_FLOAT_EQ(12.0f, sphere(0)->radius);
  EXPECT_EQ("Load", lastUndo());

  std::vector<modObjDef *> before = objects();
  entry(B_OK, {[] { stddlgAnswerNext("5"); }});
  EXPECT_EQ(before.size() + 1, objects().size());
  modObjDef *obj = added(before);
  ASSERT_TRUE(obj);
  EXPECT_EQ(CSG3D_BLOB, obj->def.type);
  EXPECT_GT(obj->mesh.nbFaces, 0);
  EXPECT_EQ(NULL, modDoc.blob);
  EXPECT_EQ(NULL, modDoc.blobPreviewMesh);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

// The mode's commands and panels, each on a fresh blob of four spheres.
TEST_F(BlobModeTest, ModeCommandsAndPanels)
{
  start("blobmode");
  const struct {
    const char *name;
    std::function<void(BlobModeTest *)> check;
  } cases[] = {
      {"a negative threshold becomes 0, a grid step of 0 is ignored",
       [](BlobModeTest *t) {
         t->select({});
         t->setFloat(PP_BLOB, 1, 0.0f);
         EXPECT_FLOAT_EQ(15.0f, modDoc.blobPreviewStep);
         t->setFloat(PP_BLOB, 0, -0.5f);
         EXPECT_EQ(0.0f, modDoc.blob->threshold);
         t->setFloat(PP_BLOB, 1, 4.0f);
         EXPECT_FLOAT_EQ(4.0f, modDoc.blobPreviewStep);
       }},
      {"two selected components show no component panel; its fields change nothing",
       [](BlobModeTest *t) {
         t->select({0});
         EXPECT_EQ((std::vector<std::string>{"Blob", "Sphere"}), t->shownTitles());
         t->select({0, 1});
         EXPECT_EQ((std::vector<std::string>{"Blob"}), t->shownTitles());
         t->setFloat(PP_BLOB_SPHERE, SPHERE_RADIUS, 99.0f);
         t->setFloat(PP_BLOB_SPHERE, SPHERE_X, 99.0f);
         for (int i = 0; i < 2; i++) {
           EXPECT_NE(99.0f, t->sphere(i)->radius);
           EXPECT_NE(99.0f, t->sphere(i)->centre.x);
         }
       }},
      {"deleting components selected in any order removes exactly those",
       [](BlobModeTest *t) {
         t->select({3, 0, 2});
         t->entry(B_DELETE);
         ASSERT_EQ(1, modDoc.blob->count);
         EXPECT_FLOAT_EQ(2.0f, t->sphere(0)->radius);  // the second one
         EXPECT_EQ("Delete", t->lastUndo());
         EXPECT_EQ(0, blobSelectionCount());
       }},
      {"the mesh components are added and selected",
       [](BlobModeTest *t) {
         t->entry(B_CUBE);
         t->entry(B_CYLINDER);
         t->entry(B_CONE);
         ASSERT_EQ(7, modDoc.blob->count);
         EXPECT_EQ(BLOB_FACE, blobComponentKind());
         EXPECT_EQ(6, blobSingleSelected());
         EXPECT_EQ("Add Cone", t->lastUndo());
         // Its panel moves the mesh's box centre to the typed one.
         EXPECT_EQ((std::vector<std::string>{"Blob", "Obj"}), t->shownTitles());
         t->setFloat(PP_BLOB_OBJ, 0, 40.0f);
         blobCompDef *c = modDoc.blob->components[6];
         float min[3], max[3];
         c->bounds(c, min, max);
         EXPECT_NEAR(40.0f, (min[0] + max[0]) / 2, 1e-3);
       }},
      {"Compute while re-editing rebuilds that object and adds none",
       [](BlobModeTest *t) {
         modObjDef *obj = modObjBlob(&modDoc, modDoc.blob, 5.0f, NULL);
         ASSERT_TRUE(obj);
         const int faces = obj->mesh.nbFaces;
         blobRemoveComponent(modDoc.blob, 3);
         modDoc.editExisting = 1;
         modDoc.editObject = obj;
         int before = t->objectCount();
         t->entry(B_OK, {[] { stddlgAnswerNext("5", "15"); }});
         EXPECT_EQ(before, t->objectCount());
         EXPECT_NE(faces, obj->mesh.nbFaces);
         EXPECT_EQ(0, modDoc.editExisting);
         EXPECT_EQ(NULL, modDoc.editObject);
       }},
      {"Compute answered abc or 0 samples the 5 x 5 x 5 grid",
       [](BlobModeTest *t) {
         for (const char *answer : {"abc", "0"}) {
           // One sphere, whose surface the coarsest grid still meets.
           blobFree(modDoc.blob);
           modDoc.blob = blobNew(0.7f);
           t->addSphere(0, 0, 10);
           t->tool(TOOL_BLOB_SELECT);
           obj3dDef *want = blobPolygonize(modDoc.blob, 1e6f);
           ASSERT_TRUE(want);
           std::vector<modObjDef *> before = t->objects();
           static std::string a;
           a = answer;
           t->entry(B_OK, {[] { stddlgAnswerNext(a.c_str()); }});
           modObjDef *obj = t->added(before);
           ASSERT_TRUE(obj) << answer;
           EXPECT_EQ(want->nbVertices, obj->mesh.nbVertices) << answer;
           EXPECT_EQ(want->nbFaces, obj->mesh.nbFaces) << answer;
           obj3dFree(want);
         }
       }},
      {"Cancel drops the blob and leaves the mode",
       [](BlobModeTest *t) {
         int before = t->objectCount();
         t->entry(B_CANCEL);
         EXPECT_EQ(NULL, modDoc.blob);
         EXPECT_EQ(before, t->objectCount());
         EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    newBlob();
    for (int i = 0; i < 4; i++)
      addSphere(30.0f * (float)i, 0, 1.0f + (float)i);
    tool(TOOL_BLOB_SELECT);
    c.check(this);
    if (modDoc.blob)
      run(blobCancel);
  }
}

TEST_F(BlobModeTest, ViewTools)
{
  start("blobtools");
  newBlob();
  addSphere(0, 0, 5);
  addSphere(40, 0, 5);

  // A click on a selected component: no undo step, unselected.
  tool(TOOL_BLOB_SELECT);
  select({0});
  int steps = modDoc.undoCount;
  clickWorld(0, 0);
  EXPECT_EQ(steps, modDoc.undoCount);
  EXPECT_EQ(0, blobSelectionCount());
  // With a drag it moves, one "Move" step.
  select({0});
  dragWorld(0, 0, 6, 3);
  EXPECT_EQ(steps + 1, modDoc.undoCount);
  EXPECT_EQ("Move", lastUndo());
  EXPECT_FLOAT_EQ(6.0f, sphere(0)->centre.x);
  EXPECT_FLOAT_EQ(3.0f, sphere(0)->centre.y);
  // Shift adds to the selection; 'a' selects all.
  tool(TOOL_BLOB_SELECT);
  clickWorld(20, 20);  // the view takes the keys
  harnessType(key(), "a");
  harnessDrain();
  EXPECT_EQ(2, blobSelectionCount());

  // A sphere added by a click: nothing left, no step; by a drag: its radius.
  tool(TOOL_BLOB_SPHERE);
  steps = modDoc.undoCount;
  clickWorld(20, 20);
  EXPECT_EQ(2, modDoc.blob->count);
  EXPECT_EQ(steps, modDoc.undoCount);
  dragWorld(20, 20, 26, 28);
  ASSERT_EQ(3, modDoc.blob->count);
  EXPECT_FLOAT_EQ(10.0f, sphere(2)->radius);
  EXPECT_EQ("Add Sphere", lastUndo());
  tool(TOOL_BLOB_ELLIPSE);
  dragWorld(-20, 20, -20, 23);
  ASSERT_EQ(4, modDoc.blob->count);
  EXPECT_FLOAT_EQ(3.0f, ((blobEllipseDef *)modDoc.blob->components[3])->radii[2]);

  // A duplicate press that misses the handle: the step, nothing added.
  tool(TOOL_BLOB_DUP);
  select({1});
  clickWorld(-30, -30);
  EXPECT_EQ("Duplicate", lastUndo());
  EXPECT_EQ(4, modDoc.blob->count);
  // On the handle: a copy dragged away.
  dragWorld(40, 0, 40, -20);
  ASSERT_EQ(5, modDoc.blob->count);
  EXPECT_FLOAT_EQ(40.0f, sphere(1)->centre.x);
  EXPECT_FLOAT_EQ(-20.0f, sphere(4)->centre.y);
  EXPECT_TRUE(blobIsSelected(4));

  // Scaling with the corner on the centre's plane along z: z unscaled.
  blobFree(modDoc.blob);
  modDoc.blob = blobNew(0.7f);
  addSphere(0, 0, 0);
  addSphere(10, 10, 0);
  select({0, 1});
  tool(TOOL_BLOB_SCALE);
  dragWorld(10, 10, 15, 20);
  EXPECT_EQ("Scale", lastUndo());
  EXPECT_FLOAT_EQ(15.0f, sphere(1)->centre.x);
  EXPECT_FLOAT_EQ(20.0f, sphere(1)->centre.y);
  EXPECT_EQ(0.0f, sphere(1)->centre.z);
  EXPECT_EQ(0.0f, sphere(1)->radius);

  // Move and rotate by their handles.
  addSphere(0, 0, 5);
  tool(TOOL_BLOB_MOVE);
  select({2});
  dragWorld(0, 0, 0, -10);
  EXPECT_FLOAT_EQ(-10.0f, sphere(2)->centre.y);
  EXPECT_EQ("Move", lastUndo());
  tool(TOOL_BLOB_ROTATE);
  select({0, 1});
  dragWorld(15, 20, -10, 15);  // the corner a quarter turn about (5, 5)
  EXPECT_EQ("Rotate", lastUndo());
  EXPECT_NEAR(-10.0f, sphere(1)->centre.x, 1e-3);
  EXPECT_NEAR(15.0f, sphere(1)->centre.y, 1e-3);

  // In the object view every drag rebuilds the preview.
  run(blobView);
  ASSERT_TRUE(modDoc.blobPreviewMesh);
  tool(TOOL_BLOB_SELECT);
  select({2});
  int checks = 0;
  dragWorld(0, -10, 8, -10, [&] {
    obj3dDef *want = blobPolygonizePreview(modDoc.blob, modDoc.blobPreviewStep);
    ASSERT_TRUE(want && modDoc.blobPreviewMesh);
    ASSERT_EQ(want->nbVertices, modDoc.blobPreviewMesh->nbVertices);
    for (int v = 0; v < want->nbVertices; v++)
      ASSERT_EQ(want->vertices[v].x, modDoc.blobPreviewMesh->vertices[v].x) << v;
    obj3dFree(want);
    checks++;
  });
  EXPECT_EQ(2, checks);
  EXPECT_FLOAT_EQ(8.0f, sphere(2)->centre.x);
}

// The sketch view and the object view of three spheres.
TEST_F(BlobModeTest, SketchAndObjectViewsGolden)
{
  start("blobgolden");
  newBlob();
  addSphere(-15, 0, 12);
  addSphere(8, 4, 10);
  addSphere(0, -14, 8);
  tool(TOOL_BLOB_SELECT);
  select({1});
  graphObjDef *v = frontView();
  viewOf(v)->zoom = 4.0f;
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 10.0f;
  modDoc.blobPreviewStep = 2.0f;
  refreshAll();
  harnessDrain();
  uikitExpectGolden(key(), "blobsketch.ppm", v->left, v->top, v->width, v->height, "app");
  run(blobView);
  refreshAll();
  harnessDrain();
  uikitExpectGolden(key(), "blobobject.ppm", v->left, v->top, v->width, v->height, "app");
}

TEST_F(BlobModeTest, BlobFiles)
{
  start("blobfiles");
  std::string dir = testTempDir("blobfiles-out");
  newBlob();
  addSphere(1, 2, 3);
  point3dDef c = {};
  c.z = 5;
  blobAddComponent(modDoc.blob, blobEllipseNew(&c, 4, 1.5f));
  modDoc.blob->threshold = 0.4f;
  run(blobFileSave, {choose(dir + "/a.3db")});
  blobDef *saved = blobCopy(modDoc.blob);

  // A load replaces the blob and can be undone to the one before.
  addSphere(50, 0, 1);
  modDoc.blob->threshold = 0.9f;
  tool(TOOL_BLOB_SELECT);
  int steps = modDoc.undoCount;
  run(blobFileLoad, {choose(dir + "/a.3db")});
  EXPECT_EQ(steps + 1, modDoc.undoCount);
  EXPECT_EQ("Load", lastUndo());
  ASSERT_EQ(saved->count, modDoc.blob->count);
  EXPECT_EQ(saved->threshold, modDoc.blob->threshold);
  EXPECT_EQ(blobChunkSize(saved), blobChunkSize(modDoc.blob));
  EXPECT_EQ(sphere(0)->centre.y, 2.0f);
  EXPECT_EQ(BLOB_ELLIPSE, modDoc.blob->components[1]->kind);
  blobFree(saved);
  undoBack(1);
  ASSERT_TRUE(modDoc.blob);
  EXPECT_EQ(3, modDoc.blob->count);
  EXPECT_EQ(0.9f, modDoc.blob->threshold);

  // Other files: the message, the blob and the undo ring unchanged.
  shapeSetDef *set = shapeSetNew();
  FILE *f = fopen((dir + "/s.s2d").c_str(), "wb");
  ASSERT_TRUE(f);
  shapeSetChunkWrite(f, set);
  fclose(f);
  shapeSetFree(set);
  f = fopen((dir + "/short.3db").c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite("blob3d  \0\0\0\x40\0\0", 1, 14, f);  // 64 bytes claimed, 2 there
  fclose(f);
  const struct {
    std::string path, message;
  } refused[] = {
      {"models/sample.3de", "Not a Zevora blob File !"},
      {dir + "/s.s2d", "Not a Zevora blob File !"},
      {dir + "/short.3db", "The blob file is damaged !"},
  };
  for (const auto &r : refused) {
    steps = modDoc.undoCount;
    cmdkitMessageDef seen;
    run(blobFileLoad, {choose(r.path), cmdkitAnswerWarning(&seen)});
    EXPECT_EQ("Error", seen.title) << r.path;
    EXPECT_EQ(r.message, seen.text) << r.path;
    EXPECT_EQ(3, modDoc.blob->count) << r.path;
    EXPECT_EQ(steps, modDoc.undoCount) << r.path;
  }

  // Import: the skipped sphere line named once.
  testWriteFile(dir + "/i.blb", "; spheres\n0.5\n0 0 0 1 10\n1 2\n5 5 5 1 3\nnone\n");
  cmdkitMessageDef seen;
  entry(B_LOAD, {choose(dir + "/i.blb"), cmdkitAnswerWarning(&seen)});
  EXPECT_EQ("Import", lastUndo());
  EXPECT_EQ(2, modDoc.blob->count);
  EXPECT_EQ(0.5f, modDoc.blob->threshold);
  EXPECT_NE(std::string::npos, seen.text.find("Line 4")) << seen.text;
}

}  // namespace
