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
#include "chunk.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "curve3d.h"
#include "mainwin.h"
#include "modobj.h"
#include "modprim.h"
#include "shape2d.h"
#include "shapemode.h"
#include "toolboxids.h"
#include "undo.h"
#include "zvmem.h"

namespace {

// Sphere panel fields.
enum { SPHERE_X, SPHERE_Y, SPHERE_Z, SPHERE_RADIUS, SPHERE_STRENGTH };

// A curve of (x, y, z, on-curve) points; anchors Smooth.
curve3dDef *curveOf(std::vector<std::vector<float>> pts, bool closed)
{
  curve3dDef *c = curve3dNew((int)pts.size());
  for (size_t i = 0; i < pts.size(); i++) {
    curve3dPointDef &p = c->points[i];
    p.x = pts[i][0];
    p.y = pts[i][1];
    p.z = pts[i][2];
    p.onCurve = (uint8_t)pts[i][3];
    p.continuity = p.onCurve ? CURVE_SMOOTH : CURVE_CORNER;
  }
  c->closed = closed;
  curve3dUpdateBounds(c);
  return c;
}

// The x of each on-curve point, in order.
std::vector<float> anchorXs(const curve3dDef *c)
{
  std::vector<float> xs;
  for (int i = 0; c && i < c->count; i++)
    if (c->points[i].onCurve)
      xs.push_back(c->points[i].x);
  return xs;
}

std::vector<float> radiiOf(const blobSplineDef *s, int n)
{
  std::vector<float> r;
  for (int i = 0; i < n && i < s->radiusCount; i++)
    r.push_back(s->radii[i]);
  return r;
}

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
  blobSphereDef *sphere(int i) { return (blobSphereDef *)modDoc.blob->components[i]; }
  blobSplineDef *spline(int i) { return (blobSplineDef *)modDoc.blob->components[i]; }
  blobFaceDef *face(int i) { return (blobFaceDef *)modDoc.blob->components[i]; }
  // A spline component on the curve whose anchors' x are their radii.
  void addSpline(curve3dDef *c)
  {
    blobSplineDef *s = (blobSplineDef *)blobSplineNew(2.0f);
    curve3dFree(s->curve);
    s->curve = c;
    std::vector<float> xs = anchorXs(c);
    memFree(s->radii);
    s->radii = (float *)memCalloc((int)xs.size(), sizeof(float));
    s->radiusCount = (int)xs.size();
    std::copy(xs.begin(), xs.end(), s->radii);
    blobAddComponent(modDoc.blob, s);
  }
  // The main window's orthographic view looking along the y axis.
  graphObjDef *topView()
  {
    for (graphObjDef &w : mainWidgets.views) {
      viewDef *v = w.app.userData ? viewOf(&w) : NULL;
      if (v && v->orthographic && fabsf(v->matrix.m[9]) > 0.99f)
        return &w;
    }
    return NULL;
  }
  void addSphere(float x, float y, float r, float z = 0.0f)
  {
    point3dDef c = {};
    c.x = x;
    c.y = y;
    c.z = z;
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
  EXPECT_EQ("Add Sphere", appkitLastUndo());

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
  EXPECT_EQ("Load", appkitLastUndo());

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
         EXPECT_EQ("Delete", appkitLastUndo());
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
         EXPECT_EQ("Add Cone", appkitLastUndo());
         // Its panel moves the mesh's box centre to the typed one: the
         // mesh's vertices move (its placement stays), a step of its own
         // that Undo takes back.
         EXPECT_EQ((std::vector<std::string>{"Blob", "Obj"}), t->shownTitles());
         t->setFloat(PP_BLOB_OBJ, 0, 40.0f);
         blobCompDef *c = modDoc.blob->components[6];
         float min[3], max[3];
         c->bounds(c, min, max);
         EXPECT_NEAR(40.0f, (min[0] + max[0]) / 2, 1e-3);
         EXPECT_EQ("Edit component", appkitLastUndo());
         undoBack(1);
         c = modDoc.blob->components[6];
         c->bounds(c, min, max);
         EXPECT_NEAR(0.0f, (min[0] + max[0]) / 2, 1e-3);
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
      {"Compute with a step too fine to sample says so and keeps the blob",
       [](BlobModeTest *t) {
         int before = t->objectCount(), count = modDoc.blob->count, tool = modDoc.toolId;
         cmdkitMessageDef seen;
         t->entry(B_OK, {cmdkitAnswerInput("0.001"), cmdkitAnswerWarning(&seen)});
         EXPECT_EQ("Blob", seen.title);
         EXPECT_EQ("A grid step of 0.001 gives too many samples for this blob:\nchoose a larger step.", seen.text);
         EXPECT_EQ(before, t->objectCount());
         ASSERT_TRUE(modDoc.blob);
         EXPECT_EQ(count, modDoc.blob->count);
         EXPECT_EQ(tool, modDoc.toolId);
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
      {"cancelling a new spline or face removes it",
       [](BlobModeTest *t) {
         const std::pair<int, int> adds[] = {{B_SPLINE, C3_CANCEL}, {B_FACE, S_CANCEL}};
         for (const auto &add : adds) {
           t->select({1});
           t->entry(add.first);
           ASSERT_EQ(5, modDoc.blob->count);
           t->entry(add.second);
           EXPECT_EQ(4, modDoc.blob->count);
           EXPECT_EQ(NULL, modDoc.curve3d);
           EXPECT_EQ(NULL, modDoc.shapeSet);
           EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
           EXPECT_EQ(0, blobSelectionCount());
         }
       }},
      {"cancelling an edited face restores it; shapes without a mesh give none",
       [](BlobModeTest *t) {
         // A face of a curve-less shape (no mesh) and a rectangle.
         t->entry(B_FACE);
         shapeSetAdd(modDoc.shapeSet, shape2dNew());
         t->entry(S_OK);
         ASSERT_EQ(5, modDoc.blob->count);
         EXPECT_EQ(NULL, t->face(4)->mesh);
         EXPECT_EQ(1, t->face(4)->shapes->count);
         t->entry(B_EDIT);
         ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
         EXPECT_EQ("Edit Face", appkitLastUndo());
         shape2dDef *rect = shape2dNew();
         shape2dAddCurve(rect, curve2dNewRect(10, 10));
         shapeSetAdd(modDoc.shapeSet, rect);
         t->entry(S_OK);
         ASSERT_TRUE(t->face(4)->mesh);
         const int faces = t->face(4)->mesh->nbFaces;
         EXPECT_GT(faces, 0);
         blobCompDef *kept = modDoc.blob->components[4];
         t->entry(B_EDIT);
         shapeSetAdd(modDoc.shapeSet, shape2dNew());
         t->entry(S_CANCEL);
         EXPECT_EQ(kept, modDoc.blob->components[4]);
         EXPECT_EQ(2, t->face(4)->shapes->count);
         EXPECT_EQ(faces, t->face(4)->mesh->nbFaces);
         // A moved face keeps its place when its shapes are edited.
         t->select({4});
         float o[3] = {100, 0, 0}, min[3], max[3];
         kept->saveRef(kept);
         kept->translate(kept, o);
         t->entry(B_EDIT);
         t->entry(S_OK);
         modDoc.blob->components[4]->bounds(modDoc.blob->components[4], min, max);
         EXPECT_NEAR(100.0f, (min[0] + max[0]) / 2, 1e-3);
       }},
      {"undo in the curve editor leaves the lent component whole",
       [](BlobModeTest *t) {
         t->addSpline(curveOf({{1, 0, 0, 1}, {2, 0, 10, 1}, {3, 0, 20, 1}}, false));
         t->select({4});
         t->entry(B_EDIT);
         ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
         const curve3dDef *own = t->spline(4)->curve;
         selectionDef *r = selectionNew(NULL);
         r->index = 1;
         listAdd(&modDoc.selection, r);
         t->run(curve3dPtDel);
         EXPECT_EQ("Remove Points", appkitLastUndo());
         EXPECT_EQ(2, t->spline(4)->radiusCount);
         undoBack(1);
         ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
         ASSERT_EQ(3, modDoc.curve3d->count);
         EXPECT_EQ(own, t->spline(4)->curve);
         EXPECT_EQ(3, own->count);
         t->entry(C3_OK);
         // The point the undo brought back has its own radius again.
         EXPECT_EQ(3, t->spline(4)->curve->count);
         EXPECT_EQ((std::vector<float>{1, 2, 3}), radiiOf(t->spline(4), 3));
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
  // Off the plane z = 0: the orthographic front view's drags keep each
  // component's depth.
  addSphere(0, 0, 5, -7);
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
  EXPECT_EQ("Move", appkitLastUndo());
  EXPECT_FLOAT_EQ(6.0f, sphere(0)->centre.x);
  EXPECT_FLOAT_EQ(3.0f, sphere(0)->centre.y);
  EXPECT_FLOAT_EQ(-7.0f, sphere(0)->centre.z);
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
  EXPECT_EQ("Add Sphere", appkitLastUndo());
  tool(TOOL_BLOB_ELLIPSE);
  dragWorld(-20, 20, -20, 23);
  ASSERT_EQ(4, modDoc.blob->count);
  EXPECT_FLOAT_EQ(3.0f, ((blobEllipseDef *)modDoc.blob->components[3])->radii[2]);

  // A duplicate press that misses the handle: no step, nothing added.
  tool(TOOL_BLOB_DUP);
  select({1});
  clickWorld(-30, -30);
  EXPECT_EQ("Add Ellipse", appkitLastUndo());
  EXPECT_EQ(4, modDoc.blob->count);
  // On the handle: a copy dragged away, its step.
  dragWorld(40, 0, 40, -20);
  EXPECT_EQ("Duplicate", appkitLastUndo());
  ASSERT_EQ(5, modDoc.blob->count);
  EXPECT_FLOAT_EQ(40.0f, sphere(1)->centre.x);
  EXPECT_FLOAT_EQ(-20.0f, sphere(4)->centre.y);
  EXPECT_FLOAT_EQ(0.0f, sphere(4)->centre.z);
  EXPECT_TRUE(blobIsSelected(4));

  // Scaling: the corner dragged at its own depth leaves z unscaled.
  blobFree(modDoc.blob);
  modDoc.blob = blobNew(0.7f);
  addSphere(0, 0, 0);
  addSphere(10, 10, 0, 4);
  select({0, 1});
  tool(TOOL_BLOB_SCALE);
  dragWorld(10, 10, 15, 20);
  EXPECT_EQ("Scale", appkitLastUndo());
  EXPECT_FLOAT_EQ(15.0f, sphere(1)->centre.x);
  EXPECT_FLOAT_EQ(20.0f, sphere(1)->centre.y);
  EXPECT_FLOAT_EQ(4.0f, sphere(1)->centre.z);
  EXPECT_EQ(0.0f, sphere(0)->centre.z);
  EXPECT_EQ(0.0f, sphere(1)->radius);

  // Move and rotate by their handles.
  addSphere(0, 0, 5, 3);
  tool(TOOL_BLOB_MOVE);
  select({2});
  dragWorld(0, 0, 0, -10);
  EXPECT_FLOAT_EQ(-10.0f, sphere(2)->centre.y);
  EXPECT_FLOAT_EQ(3.0f, sphere(2)->centre.z);
  EXPECT_EQ("Move", appkitLastUndo());
  tool(TOOL_BLOB_ROTATE);
  select({0, 1});
  dragWorld(15, 20, -10, 15);  // the corner a quarter turn about (5, 5)
  EXPECT_EQ("Rotate", appkitLastUndo());
  EXPECT_NEAR(-10.0f, sphere(1)->centre.x, 1e-3);
  EXPECT_NEAR(15.0f, sphere(1)->centre.y, 1e-3);
  EXPECT_NEAR(4.0f, sphere(1)->centre.z, 1e-3);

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
  EXPECT_EQ("Load", appkitLastUndo());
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

  // A save whose writes fail says so, as a failed open, and leaves the file
  // as it was.
  std::string kept = testReadFile(dir + "/a.3db");
  cmdkitMessageDef failed;
  testWithFileSizeLimit(20, [&] {
    run(blobFileSave, {choose(dir + "/a.3db"), cmdkitAnswerWarning(&failed)});
    return 1;
  });
  EXPECT_EQ("Error", failed.title);
  EXPECT_EQ("Unable to open the file !", failed.text);
  EXPECT_EQ(kept, testReadFile(dir + "/a.3db"));
  EXPECT_TRUE(testTempLeftovers(dir).empty());

  // Import: the skipped sphere line named once.
  testWriteFile(dir + "/i.blb", "; spheres\n0.5\n0 0 0 1 10\n1 2\n5 5 5 1 3\nnone\n");
  cmdkitMessageDef seen;
  entry(B_LOAD, {choose(dir + "/i.blb"), cmdkitAnswerWarning(&seen)});
  EXPECT_EQ("Import", appkitLastUndo());
  EXPECT_EQ(2, modDoc.blob->count);
  EXPECT_EQ(0.5f, modDoc.blob->threshold);
  EXPECT_NE(std::string::npos, seen.text.find("Line 4")) << seen.text;
}

// Spline and face components drawn in the curve and shape editors, as the
// user does it: the toolbox entries, points clicked, Proceed; Edit and
// Cancel give the component back as it was.
TEST_F(BlobModeTest, SplineAndFaceComponentsByTheEditors)
{
  start("blobspline");
  newBlob();
  entry(B_SPLINE);
  ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  EXPECT_EQ(14, getModeToolbox()->toolBar.count);
  EXPECT_EQ("Add Curve", appkitLastUndo());
  ASSERT_EQ(1, modDoc.blob->count);
  ASSERT_EQ(BLOB_SPLINE, modDoc.blob->components[0]->kind);
  ASSERT_TRUE(modDoc.curve3d);
  EXPECT_NE(spline(0)->curve, modDoc.curve3d);  // the editor's own copy

  // Two points clicked onto the curve (0, 0, -10) .. (0, 0, 10) in the top view.
  graphObjDef *top = topView();
  ASSERT_TRUE(top);
  entry(C3_ADD);
  for (float z : {5.0f, -5.0f}) {
    vec3dDef p = {0.0f, 0.0f, z};
    int px, py;
    viewPixelOf(top, &p, &px, &py);
    harnessClick(key(), px, py);
    harnessDrain();
  }
  ASSERT_EQ(4, modDoc.curve3d->count);
  entry(C3_OK);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
  EXPECT_EQ(NULL, modDoc.curve3d);
  EXPECT_EQ(NULL, modDoc.curveHookOk);
  const curve3dDef *c = spline(0)->curve;
  ASSERT_EQ(4, c->count);
  EXPECT_NEAR(-5.0f, c->points[1].z, 0.5f);
  EXPECT_NEAR(5.0f, c->points[2].z, 0.5f);
  // Each new point took the radius of the span it went into.
  EXPECT_EQ((std::vector<float>{10, 10, 10, 20}), radiiOf(spline(0), 4));
  EXPECT_EQ(0, blobSingleSelected());
  EXPECT_EQ((std::vector<std::string>{"Blob", "Spline"}), shownTitles());

  // Edit, a point moved, Cancel: the very component comes back unchanged.
  blobCompDef *before = modDoc.blob->components[0];
  entry(B_EDIT);
  ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  EXPECT_EQ("Edit Curve", appkitLastUndo());
  EXPECT_NE(before, modDoc.blob->components[0]);
  modDoc.curve3d->points[0].x = 50.0f;
  entry(C3_CANCEL);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
  ASSERT_EQ(1, modDoc.blob->count);
  EXPECT_EQ(before, modDoc.blob->components[0]);
  EXPECT_EQ(0.0f, spline(0)->curve->points[0].x);
  // Edit and Proceed: the component has the edited curve.
  select({0});
  entry(B_EDIT);
  modDoc.curve3d->points[0].x = 50.0f;
  entry(C3_OK);
  EXPECT_EQ(50.0f, spline(0)->curve->points[0].x);
  EXPECT_EQ(0, blobSingleSelected());

  // A face: a rectangle drawn in the shape editor, Proceed.
  entry(B_FACE);
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  EXPECT_EQ("Add Face", appkitLastUndo());
  entry(S_ADD, {[] { stddlgClickButton("Rectangle"); }});
  ASSERT_EQ(1, modDoc.shapeSet->count);
  entry(S_OK);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
  EXPECT_EQ(NULL, modDoc.shapeSet);
  ASSERT_EQ(2, modDoc.blob->count);
  ASSERT_EQ(BLOB_FACE, modDoc.blob->components[1]->kind);
  ASSERT_TRUE(face(1)->shapes);
  EXPECT_EQ(1, face(1)->shapes->count);
  ASSERT_TRUE(face(1)->mesh);
  EXPECT_GT(face(1)->mesh->nbFaces, 0);
  EXPECT_GT(face(1)->mesh->nbEdges, 0);
  EXPECT_EQ(1, blobSingleSelected());
  EXPECT_EQ((std::vector<std::string>{"Blob", "Obj"}), shownTitles());

  // The object from both.
  std::vector<modObjDef *> objs = objects();
  entry(B_OK, {[] { stddlgAnswerNext("2"); }});
  modObjDef *obj = added(objs);
  ASSERT_TRUE(obj);
  EXPECT_GT(obj->mesh.nbFaces, 0);
}

// "Save the curve" while a spline is lent writes the points' own spare
// bytes, not the tags by which the loan keeps the radii with their points.
TEST_F(BlobModeTest, ALentSplineIsSavedWithoutTheLoansTags)
{
  start("blobsavecurve");
  newBlob();
  entry(B_SPLINE);
  ASSERT_TRUE(modDoc.curve3d);
  ASSERT_EQ(2, modDoc.curve3d->count);
  std::string path = testTempDir("blobsavecurve") + "/lent.c3d";
  entry(C3_SAVE, {[path] { stddlgChooseFile(path); }});
  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  chunkHeaderDef h;
  curve3dDef *c = curve3dNew(0);
  ASSERT_TRUE(chunkHeaderRead(f, &h, chunkFileRemaining(f)) && curve3dChunkRead(f, &h, c));
  fclose(f);
  ASSERT_EQ(2, c->count);
  for (int i = 0; i < c->count; i++)
    EXPECT_EQ(0, c->points[i].spare) << "point " << i;
  curve3dFree(c);
  // The loan goes on with its tags: Proceed keeps both radii.
  ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  entry(C3_OK);
  EXPECT_EQ(2, spline(0)->radiusCount);
}

// Each on-curve point keeps its own radius through the editor's point
// additions and removals, control points and closed curves included.  The
// anchors' x are their radii, so radius k must equal the k-th anchor's x.
TEST_F(BlobModeTest, SplineRadiiStayWithTheirPoints)
{
  start("blobradii");
  newBlob();
  auto edit = [&](curve3dDef *c) {
    addSpline(c);
    select({modDoc.blob->count - 1});
    tool(TOOL_BLOB_SELECT);
    run(blobEdit);
    ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  };
  auto edited = [&] { return spline(modDoc.blob->count - 1); };
  auto holds = [&](const char *what) {
    std::vector<float> xs = anchorXs(modDoc.curve3d);
    EXPECT_EQ(xs, radiiOf(edited(), (int)xs.size())) << what;
  };
  auto removePoint = [&](int index) {
    selectionClear(&modDoc);
    selectionDef *r = selectionNew(NULL);
    r->index = index;
    listAdd(&modDoc.selection, r);
    run(curve3dPtDel);
  };
  // As the add tool does: the point goes in, the hook hears where.
  auto addNear = [&](float x, float y, float z) {
    int index = -1;
    float t = curve3dAddPointNear(modDoc.curve3d, x, y, z, &index);
    ASSERT_GT(index, 0);
    modDoc.curveHookPointAdded(t, modDoc.curveHookContext);
    // The new anchor's radius is its span start's; make it its x again.
    std::vector<float> xs = anchorXs(modDoc.curve3d);
    int ordinal = 0;
    for (int i = 0; i < index; i++)
      ordinal += modDoc.curve3d->points[i].onCurve != 0;
    ASSERT_LT(ordinal, edited()->radiusCount);
    EXPECT_EQ(edited()->radii[ordinal - 1], edited()->radii[ordinal]);
    edited()->radii[ordinal] = xs[(size_t)ordinal];
  };

  // Open, cubic spans: A0 h h A1 h h A2.
  edit(curveOf({{1, 0, 0, 1}, {1, 0, 3, 0}, {2, 0, 7, 0}, {2, 0, 10, 1}, {2, 0, 13, 0}, {3, 0, 17, 0}, {3, 0, 20, 1}},
               false));
  addNear(2.5f, 0, 15);
  holds("a point added in the second span");
  ASSERT_EQ(4u, anchorXs(modDoc.curve3d).size());
  removePoint(3);  // A1, after two handles
  holds("the second anchor removed");
  ASSERT_EQ(3u, anchorXs(modDoc.curve3d).size());
  removePoint(1);  // a handle: nothing goes
  holds("a handle");
  removePoint(0);
  holds("the first anchor removed");
  removePoint(0);  // two anchors left: refused
  holds("two anchors left");
  run(curve3dPtOk);
  EXPECT_EQ(anchorXs(edited()->curve), radiiOf(edited(), 2));

  // Closed: the first and the last point removed turn the points.
  edit(curveOf({{1, 0, 0, 1}, {2, 0, 10, 1}, {3, 10, 10, 1}, {4, 10, 0, 1}, {5, 5, -5, 1}}, true));
  removePoint(0);
  holds("a closed curve's first point");
  removePoint(modDoc.curve3d->count - 1);
  holds("a closed curve's last point");
  addNear(3.5f, 10, 5);
  holds("a point added to a closed curve");
  run(curve3dPtCancel);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5}), radiiOf(edited(), 5));

  // Closed, cubic: A0 h h A1 h h A2 h h.
  edit(curveOf({{1, 0, 0, 1}, {1, 0, 3, 0}, {2, 0, 7, 0}, {2, 0, 10, 1}, {2, 5, 13, 0}, {3, 5, 17, 0},
                {3, 5, 20, 1}, {3, 3, 10, 0}, {1, 3, 3, 0}},
               true));
  addNear(2.5f, 5, 15);
  removePoint(0);
  holds("a closed cubic curve's first point");
  run(curve3dPtOk);
  EXPECT_EQ(anchorXs(edited()->curve), radiiOf(edited(), 3));

  // The editor's undo puts points back with their own radii, later hooks
  // work on the curve the undo left, and the anchors' spare bytes come back.
  {
    curve3dDef *c = curveOf({{1, 0, 0, 1}, {2, 0, 10, 1}, {3, 10, 10, 1}, {4, 10, 0, 1}, {5, 5, -5, 1}}, true);
    c->points[1].spare = 200;
    edit(c);
  }
  removePoint(0);  // turns the closed curve
  removePoint(1);
  undoBack(1);
  addNear(3.5f, 10, 5);
  holds("a point added after an undo");
  undoBack(1);  // all five again
  ASSERT_EQ(5u, anchorXs(modDoc.curve3d).size());
  removePoint(2);
  holds("a point removed after an undo");
  undoBack(1);
  run(curve3dPtOk);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5}), anchorXs(edited()->curve));
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5}), radiiOf(edited(), 5));
  for (int i = 0; i < edited()->curve->count; i++)
    EXPECT_EQ(i == 1 ? 200 : 0, edited()->curve->points[i].spare) << i;

  // Hooks told of points that are not there change nothing.
  edit(curveOf({{1, 0, 0, 1}, {2, 0, 10, 1}, {3, 0, 20, 1}}, false));
  modDoc.curveHookPointAdded(-1.0f, modDoc.curveHookContext);
  modDoc.curveHookPointAdded(99.0f, modDoc.curveHookContext);
  modDoc.curveHookPointRemoved(-1, modDoc.curveHookContext);
  modDoc.curveHookPointRemoved(3, modDoc.curveHookContext);
  EXPECT_EQ(3, edited()->radiusCount);
  holds("hooks told of no point");
  run(curve3dPtCancel);
}

}  // namespace
