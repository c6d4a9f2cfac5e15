// Tools that hold what a press grabbed while the button stays down, as the
// program wires them: a key or a command that changes the document under
// the drag ends it before it acts, what the drag did goes back, and the rest
// of the drag moves nothing (the grabbed shape may be freed, a grabbed index
// may now name another point).
#include <math.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "blob.h"
#include "blobmode.h"
#include "bonecmd.h"
#include "boneint.h"
#include "curve3d.h"
#include "deformer.h"
#include "lattice.h"
#include "editcmd.h"
#include "edgetool.h"
#include "facepoly.h"
#include "facetool.h"
#include "gizmotool.h"
#include "mainwin.h"
#include "meshkit.h"
#include "modobj.h"
#include "modprim.h"
#include "objgen.h"
#include "panelkit.h"
#include "paramarea.h"
#include "patch.h"
#include "projector.h"
#include "projrec.h"
#include "scenelight.h"
#include "sequence.h"
#include "shape2d.h"
#include "skeleton.h"
#include "texture.h"
#include "toolboxids.h"
#include "txtproj.h"
#include "uvint.h"
#include "vtxtools.h"

namespace {

class HeldGrabTest : public shellStartTest {
 protected:
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    started = 1;
    harnessDrain();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    ASSERT_TRUE(appkitFrontView());
    viewOf(appkitFrontView())->zoom = 4.0f;
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    shellStartTest::TearDown();
  }
  int started = 0;
  int key() { return mainDialog.windowKey; }
  void tool(int id)
  {
    modDoc.toolId = id;
    rebuildToolboxes();
  }
  // A press at pixel (x, y), then `during` with the button held, then two
  // moves away and the release.
  void heldDrag(int x, int y, std::function<void()> during)
  {
    harnessMouseDown(key(), x, y);
    harnessDrain();
    during();
    harnessDrain();
    harnessMouseMove(key(), x + 20, y - 12);
    harnessMouseMove(key(), x + 40, y - 24);
    harnessMouseUp(key(), x + 40, y - 24);
    harnessDrain();
    EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);
  }
  void pressDelete()
  {
    harnessKey(key(), ZVK_DELETE);
    harnessDrain();
  }
  void pixel(float x, float y, int *px, int *py) { appkitFrontPixel(x, y, px, py); }
};

// The 2D shape select tool holds the shape whose handle was pressed; Delete
// frees it.
TEST_F(HeldGrabTest, ShapesDeletedUnderTheirHandleDrag)
{
  start("heldgrabshape");
  appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
  appkitClickBar(getModeToolbox(), OBJ_POLYGON);
  uikitIdleSteps({[] { stddlgClickButton("Rectangle"); }});
  appkitClickBar(getModeToolbox(), S_ADD);
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, modDoc.shapeSet->count);
  ASSERT_EQ(1, listCount(modDoc.selection));
  tool(TOOL_SHAPE2D_SELECT);
  // The handle sits at the point's own x and y at the view's zoom.
  graphObjDef *v = appkitFrontView();
  const curve2dPointDef p0 = modDoc.shapeSet->shapes[0]->curves[0]->points[0];
  int x = v->left + v->width / 2 + (int)(p0.x * viewOf(v)->zoom);
  int y = v->top + v->height / 2 - (int)(p0.y * viewOf(v)->zoom);
  heldDrag(x, y, [&] { pressDelete(); });
  EXPECT_EQ(0, modDoc.shapeSet->count);

  // A second rectangle: the same drag without a key still moves it.
  uikitIdleSteps({[] { stddlgClickButton("Rectangle"); }});
  appkitClickBar(getModeToolbox(), S_ADD);
  ASSERT_EQ(1, modDoc.shapeSet->count);
  tool(TOOL_SHAPE2D_SELECT);
  curve2dDef *c = modDoc.shapeSet->shapes[0]->curves[0];
  const float before = c->points[0].x;
  x = v->left + v->width / 2 + (int)(before * viewOf(v)->zoom);
  y = v->top + v->height / 2 - (int)(c->points[0].y * viewOf(v)->zoom);
  heldDrag(x, y, [] {});
  EXPECT_NE(before, c->points[0].x) << "an undisturbed drag moves the shape";
}

// The 3D curve select tool holds the pressed point's index; Delete takes
// the selected points out and the others move down.
TEST_F(HeldGrabTest, CurvePointsRenumberedUnderTheirDrag)
{
  start("heldgrabcurve");
  curve3dDef *c = curve3dNew(5);
  for (int i = 0; i < 5; i++)
    c->points[i] = {(float)(10 * i), 0.0f, 0.0f, 1, 1, CURVE_CORNER, 0};
  modDoc.curve3d = curve3dUpdateBounds(c);
  modDoc.selKind = SEL_CURVE3D;
  tool(TOOL_CURVE3D_SELECT);
  for (int i : {0, 1}) {
    selectionDef *r = selectionNew(NULL);
    r->index = i;
    listAdd(&modDoc.selection, r);
  }
  int x, y;
  pixel(10, 0, &x, &y);
  heldDrag(x, y, [&] { pressDelete(); });
  c = modDoc.curve3d;
  ASSERT_EQ(3, c->count);
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(10.0f * (i + 2), c->points[i].x) << "point " << i << " stays";
    EXPECT_FLOAT_EQ(0.0f, c->points[i].y) << "point " << i << " stays";
  }

  // Undo from the Edit menu while a point is held: the drag ends first and
  // its press's step goes with it, then the undo takes back the Delete (the
  // curve record made anew); the rest of the drag moves nothing.
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(NULL);
  r->index = 0;
  listAdd(&modDoc.selection, r);
  pixel(20, 0, &x, &y);
  heldDrag(x, y, [] { undoLastStep(NULL); });
  c = modDoc.curve3d;
  ASSERT_EQ(5, c->count);
  for (int i = 0; i < 5; i++) {
    EXPECT_FLOAT_EQ(10.0f * i, c->points[i].x) << "point " << i << " as the undo left it";
    EXPECT_FLOAT_EQ(0.0f, c->points[i].y) << "point " << i << " as the undo left it";
  }
}

// The blob select tool holds the pressed component's index; Delete takes the
// selected sphere out and the other one takes its place.
// Objects > Blob with two spheres of radius 3 at (0, 0) and (20, 0).
void twoSpheres()
{
  appkitPickMenu(MENU_OBJECTS, "Blob");
  ASSERT_TRUE(modDoc.blob);
  for (float cx : {0.0f, 20.0f}) {
    point3dDef p = {};
    p.x = cx;
    blobAddComponent(modDoc.blob, blobSphereNew(&p, 3, 2.0f));
  }
}

TEST_F(HeldGrabTest, BlobComponentsRenumberedUnderTheirDrag)
{
  start("heldgrabblob");
  twoSpheres();
  tool(TOOL_BLOB_SELECT);
  selectionClear(&modDoc);
  blobSelectAdd(0);
  int x, y;
  pixel(0, 0, &x, &y);
  heldDrag(x, y, [&] { pressDelete(); });
  ASSERT_EQ(1, modDoc.blob->count);
  const blobSphereDef *s = (const blobSphereDef *)modDoc.blob->components[0];
  EXPECT_FLOAT_EQ(20.0f, s->centre.x);
  EXPECT_FLOAT_EQ(0.0f, s->centre.y);
  EXPECT_FLOAT_EQ(0.0f, s->centre.z);

  // The move tool's drag ended by a key: the next press, which misses the
  // handle, starts nothing, and the other sphere stays where it is.
  point3dDef p = {};
  p.x = -20;
  blobAddComponent(modDoc.blob, blobSphereNew(&p, 3, 2.0f));
  tool(TOOL_BLOB_MOVE);
  selectionClear(&modDoc);
  blobSelectAdd(0);
  pixel(20, 0, &x, &y);
  heldDrag(x, y, [&] {
    harnessKey(key(), ZVK_ESCAPE);
    harnessDrain();
  });
  EXPECT_FLOAT_EQ(20.0f, s->centre.x) << "the ended drag moved nothing";
  selectionClear(&modDoc);
  blobSelectAdd(1);
  pixel(-35, -35, &x, &y);
  heldDrag(x, y, [] {});
  const blobSphereDef *t = (const blobSphereDef *)modDoc.blob->components[1];
  EXPECT_FLOAT_EQ(-20.0f, t->centre.x);
  EXPECT_FLOAT_EQ(0.0f, t->centre.y);
}

// ---- a drag the views end is cancelled -----------------------------------------------------

class EndedDragTest;

// A tool of the table: its scene built once; before each way of ending its
// drag, the tool and its selection set again, with the pixel of a handle
// whose press grabs and of a place whose press grabs nothing (at most picks
// something else; x -1: every press of the tool drags); all it could move.
struct endedDragCase {
  const char *name;
  int developer;  // 1: the developer's commands are on (ZVDEV)
  void (*build)(EndedDragTest *t);
  void (*arm)(EndedDragTest *t, int *gx, int *gy, int *ex, int *ey);
  std::vector<float> (*positions)();
};

void PrintTo(const endedDragCase &c, std::ostream *os) { *os << c.name; }

// How the views end a live drag: a key, a command, a right-button press.
enum { END_KEY, END_COMMAND, END_RIGHT_PRESS, END_COUNT };
const char *const enderNames[END_COUNT] = {"a key", "a command", "a right-button press"};

class EndedDragTest : public HeldGrabTest, public testing::WithParamInterface<endedDragCase> {
 public:
  using HeldGrabTest::key;
  using HeldGrabTest::tool;
  void TearDown() override
  {
    unsetenv("ZVDEV");
    HeldGrabTest::TearDown();
  }
  void frontPixel(const vec3dDef &p, int *x, int *y) { viewPixelOf(appkitFrontView(), &p, x, y); }
  void closePopup()
  {
    harnessDrain();
    if (mainDialog.popup && mainDialog.popup->menu.isOpen)
      popupMenuClose(mainDialog.popup);
    harnessDrain();
  }
  // A left drag from the handle, ended by `ender` after one move: all it
  // moved is back as before the press, with the press's undo step gone and
  // the info area's text as the press found it; then
  // the rest of that drag, a right-button drag from the handle and a left
  // drag from the empty place: none of them moves anything.
  void endedDrag(const endedDragCase &c, int ender)
  {
    SCOPED_TRACE(enderNames[ender]);
    int gx, gy, ex, ey;
    c.arm(this, &gx, &gy, &ex, &ey);
    harnessDrain();
    const std::vector<float> before = c.positions();
    const int steps = modDoc.undoCount;
    const std::string infoBefore = getInfoText();
    harnessMouseDown(key(), gx, gy);
    harnessMouseMove(key(), gx + 12, gy - 8);
    harnessDrain();
    ASSERT_NE(before, c.positions()) << "the drag moves its grab";
    if (ender == END_KEY) {
      harnessType(key(), "q");
    } else if (ender == END_COMMAND) {
      appCommandRun(CMD_redoButton, NULL);
    } else {
      harnessMouseDown(key(), gx + 12, gy - 8, RAW_BUTTON_RIGHT);
      harnessMouseUp(key(), gx + 12, gy - 8, RAW_BUTTON_RIGHT);
      closePopup();
    }
    harnessDrain();
    EXPECT_EQ(before, c.positions()) << "the ended drag is put back";
    EXPECT_EQ(steps, modDoc.undoCount) << "with its press's step";
    EXPECT_EQ(infoBefore, getInfoText()) << "the info area shows no value the cancel took back";
    harnessMouseMove(key(), gx + 24, gy - 16);
    harnessMouseUp(key(), gx + 24, gy - 16);
    harnessDrain();
    EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);
    EXPECT_EQ(before, c.positions()) << "the rest of the ended drag";
    harnessMouseDown(key(), gx, gy, RAW_BUTTON_RIGHT);
    harnessMouseMove(key(), gx + 25, gy - 15);
    harnessMouseMove(key(), gx + 35, gy - 20);
    harnessMouseUp(key(), gx + 35, gy - 20, RAW_BUTTON_RIGHT);
    closePopup();
    EXPECT_EQ(before, c.positions()) << "a right-button drag from the handle";
    if (ex < 0)
      return;
    harnessMouseDown(key(), ex, ey);
    harnessMouseMove(key(), ex + 25, ey - 15);
    harnessMouseMove(key(), ex + 35, ey - 20);
    harnessMouseUp(key(), ex + 35, ey - 20);
    harnessDrain();
    EXPECT_EQ(before, c.positions()) << "a left drag whose press grabbed nothing";
  }
};

TEST_P(EndedDragTest, NothingMovesAfterTheViewsEndedTheDrag)
{
  const endedDragCase &c = GetParam();
  if (c.developer)
    setenv("ZVDEV", "TRUE", 1);
  start("endeddrag");
  c.build(this);
  for (int ender = 0; ender < END_COUNT; ender++)
    endedDrag(c, ender);
}

void pushVec(std::vector<float> &out, const vec3dDef &v) { out.insert(out.end(), {v.x, v.y, v.z}); }

void blobScene(EndedDragTest *) { twoSpheres(); }
void blobArm(EndedDragTest *t, int tool, int *gx, int *gy, int *ex, int *ey)
{
  t->tool(tool);
  selectionClear(&modDoc);
  blobSelectAdd(0);
  t->frontPixel(((blobSphereDef *)modDoc.blob->components[0])->centre, gx, gy);
  t->frontPixel({-30, -30, 0}, ex, ey);
}
std::vector<float> blobPositions()
{
  std::vector<float> out;
  for (int i = 0; modDoc.blob && i < modDoc.blob->count; i++) {
    blobCompDef *c = modDoc.blob->components[i];
    float lo[3], hi[3];
    c->bounds(c, lo, hi);
    out.insert(out.end(), {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]});
  }
  return out;
}

// A sphere or ellipse add the views cut short takes its component away with
// its step, as a release at radius 0 does: at once, or after the drag gave
// it a radius.
TEST_F(HeldGrabTest, BlobAddCutShortLeavesNoComponent)
{
  start("heldgrabblobadd");
  twoSpheres();
  int x, y;
  pixel(-20, 10, &x, &y);
  for (int t : {TOOL_BLOB_SPHERE, TOOL_BLOB_ELLIPSE})
    for (int moved : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "tool " << t << (moved ? ", moved" : ", not moved"));
      tool(t);
      selectionClear(&modDoc);
      blobSelectAdd(1);
      const int steps = modDoc.undoCount;
      const std::vector<float> before = blobPositions();
      harnessMouseDown(key(), x, y);
      if (moved)
        harnessMouseMove(key(), x + 12, y - 8);
      harnessDrain();
      ASSERT_EQ(3, modDoc.blob->count) << "the press added a component";
      ASSERT_EQ(steps + 1, modDoc.undoCount) << "with its step";
      harnessKey(key(), ZVK_ESCAPE);
      harnessDrain();
      EXPECT_EQ(2, modDoc.blob->count);
      EXPECT_EQ(steps, modDoc.undoCount);
      harnessMouseMove(key(), x + 24, y - 16);
      harnessMouseUp(key(), x + 24, y - 16);
      harnessDrain();
      EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);
      EXPECT_EQ(before, blobPositions());
      EXPECT_EQ(steps, modDoc.undoCount);
    }
}

// A box's skeleton: its root bone and a son off to the right, the root
// selected.
void boneScene(EndedDragTest *)
{
  viewOf(appkitFrontView())->zoom = 2.0f;
  modObjDef *body = modObjNew(&modDoc, CSG3D_BOX, "Body", meshkitBox(-20, -40, -20, 20, 40, 20));
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAdd(&modDoc.selection, selectionNew(body));
  appkitPickMenu(MENU_ANIMATION, "Bone Animation");
  ASSERT_TRUE(body->skeleton);
  point3dDef s = {}, e = {};
  s.x = e.x = 60;
  e.y = 40;
  ASSERT_TRUE(boneNewChild(body->skeleton, &s, &e, "arm"));
}
void boneArm(EndedDragTest *t, int tool)
{
  t->tool(tool);
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(modDoc.animObject);
  r->bone = modDoc.animObject->skeleton;
  listAppend(&modDoc.selection, r);
}
void pushBones(std::vector<float> &out, const boneDef *b)
{
  pushVec(out, boneStart(b));
  pushVec(out, boneEnd(b));
  pushVec(out, b->xAxis);
  pushVec(out, b->yAxis);
  for (int i = 0; i < b->nbSons; i++)
    pushBones(out, b->sons[i]);
}
std::vector<float> bonePositions()
{
  std::vector<float> out;
  if (modDoc.animObject && modDoc.animObject->skeleton)
    pushBones(out, modDoc.animObject->skeleton);
  return out;
}

// The projector of a quad with a texture, its gizmo in the front view.
void projectorScene(EndedDragTest *)
{
  viewOf(appkitFrontView())->zoom = 10.0f;
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "quad", meshkitBuild({-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0}, {{0, 1, 2, 3}}));
  modDoc.projectorObject = o;
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAdd(&modDoc.selection, selectionNew(o));
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  addTextureProjector();
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(modDoc.currentProjector && modDoc.projectorGizmo);
  // A texture, so that the projector maps texels onto the quad.
  textureDef *tex = textureNew("grey", rasterNew(64, 32, 0x808080));
  listAppend(&modDoc.textures, tex);
  modDoc.currentProjector->texture = tex;
  projectorApply(&modDoc, modDoc.projectorGizmo);
  ASSERT_TRUE(face3dTexturePos(&o->mesh.faces[0]));
}
// The texture positions of the projector object's faces.
void pushTexturePositions(std::vector<float> &out)
{
  const obj3dDef *mesh = modDoc.projectorObject ? &modDoc.projectorObject->mesh : NULL;
  for (int f = 0; mesh && f < mesh->nbFaces; f++) {
    int(*texels)[2] = face3dTexturePos(&mesh->faces[f]);
    for (int k = 0; texels && k < mesh->faces[f].nbPoints; k++)
      out.insert(out.end(), {(float)texels[k][0], (float)texels[k][1]});
  }
}
std::vector<float> projectorPositions()
{
  std::vector<float> out;
  const txtProjDef *p = modDoc.currentProjector;
  pushVec(out, p->center);
  pushVec(out, p->size);
  out.insert(out.end(), p->matrix.m, p->matrix.m + 12);
  out.insert(out.end(), modDoc.projectorGizmo->matrix.m, modDoc.projectorGizmo->matrix.m + 12);
  pushTexturePositions(out);
  return out;
}

// A box in a 2 x 2 x 2 lattice whose corner points at (1, 1) are selected.
void deformerScene(EndedDragTest *)
{
  viewOf(appkitFrontView())->zoom = 10.0f;
  vec3dDef size = {2, 2, 4};
  modObjDef *box = modObjNew(&modDoc, CSG3D_MESH, "box", obj3dNewBox(&size, 2, 2, 4));
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAppend(&modDoc.selection, selectionNew(box));
  uikitIdleSteps({[] {
    for (int i = 0; i < 3; i++)
      strcpy(stddlgNth(stddlgTop(), GO_INPUT, i)->input.text, "1");
    stddlgClickButton("Ok");
  }});
  openFreeDeformer();
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(deformerOpen());
}
// The lattice points and the deformed vertices.
std::vector<float> deformerPositions()
{
  std::vector<float> out;
  const deformerDef *d = &modDoc.deformer;
  for (int i = 0; i < d->pointCount; i++)
    pushVec(out, d->points[i]);
  for (int n = 0; n < d->vertexCount; n++)
    out.insert(out.end(), {d->bindings[n].vertex->x, d->bindings[n].vertex->y, d->bindings[n].vertex->z});
  return out;
}

// A cube converted to patches (a developer's command).
void patchScene(EndedDragTest *)
{
  viewOf(appkitFrontView())->zoom = 8.0f;
  appkitClickBar(getModeToolbox(), 7);
  ASSERT_TRUE(selectionFirstObject(&modDoc));
  appkitPickMenu(MENU_EFFECTS, "Convert to patch");
  ASSERT_TRUE(modDoc.patchMesh);
}
std::vector<float> patchPositions()
{
  std::vector<float> out;
  for (int i = 0; modDoc.patchMesh && i < modDoc.patchMesh->pointCount; i++)
    pushVec(out, modDoc.patchMesh->points[i]);
  return out;
}

// A box selected for the mirror tool.
void mirrorScene(EndedDragTest *)
{
  modObjDef *box = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitBox(-10, -10, -10, 10, 10, 10));
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAdd(&modDoc.selection, selectionNew(box));
}

// ---- the edit library's tools -----------------------------------------------------------

// A box primitive of side 20 about the origin, its pivot off its centre.
modObjDef *editBox()
{
  return (modObjDef *)(modDoc.objects ? modDoc.objects->item : NULL);
}
void editScene(EndedDragTest *)
{
  modObjDef *box = modObjNew(&modDoc, CSG3D_BOX, "Box", meshkitBox(-10, -10, -10, 10, 10, 10));
  ASSERT_TRUE(box);
  box->pivot.x = 2, box->pivot.y = 3;
}
// The box made anew, its tool left first: a bevel, path, extrusion or small
// faces the arming begins changes the mesh of the one before.
void freshBox(EndedDragTest *t)
{
  t->tool(TOOL_OBJ_SELECT);
  while (modDoc.objects)
    modDocRemoveObject(&modDoc, editBox());
  editScene(t);
}
// The box's vertex at (x, y, z), -1 for none.
int boxVertex(float x, float y, float z)
{
  const obj3dDef &m = editBox()->mesh;
  for (int i = 0; i < m.nbVertices; i++)
    if (m.vertices[i].x == x && m.vertices[i].y == y && m.vertices[i].z == z)
      return i;
  return -1;
}
// The box's edge between two vertices, -1 for none.
int boxEdge(int a, int b)
{
  const obj3dDef &m = editBox()->mesh;
  for (int e = 0; e < m.nbEdges; e++)
    if ((m.edges[e].vertex0 == a && m.edges[e].vertex1 == b) || (m.edges[e].vertex0 == b && m.edges[e].vertex1 == a))
      return e;
  return -1;
}
// The box's face facing +z, the front view's.
int boxFrontFace()
{
  const obj3dDef &m = editBox()->mesh;
  for (int f = 0; f < m.nbFaces; f++)
    if (m.faces[f].norm.z > 0.9f)
      return f;
  return -1;
}
// The tool with the box (objects) or some of its elements selected.
void editArm(EndedDragTest *t, int tool, int kind, std::vector<int> elements)
{
  selectionClear(&modDoc);
  modDoc.selKind = kind;
  if (kind == SEL_OBJECTS)
    listAdd(&modDoc.selection, selectionNew(editBox()));
  for (auto i = elements.rbegin(); i != elements.rend(); ++i) {
    selectionDef *r = selectionNew(editBox());
    if (kind == SEL_FACES)
      r->face = &editBox()->mesh.faces[*i];
    else
      r->index = *i;
    listAdd(&modDoc.selection, r);
  }
  if (tool >= 0)
    t->tool(tool);
}
// The front vertices (-10, -10), (10, -10) and (10, 10) at z = 10, the
// front top corner alone, the front face, the front top edge, and that edge
// with the front right one.
std::vector<int> frontThree() { return {boxVertex(-10, -10, 10), boxVertex(10, -10, 10), boxVertex(10, 10, 10)}; }
std::vector<int> topCorner() { return {boxVertex(10, 10, 10)}; }
std::vector<int> frontFace() { return {boxFrontFace()}; }
std::vector<int> topEdge() { return {boxEdge(boxVertex(-10, 10, 10), boxVertex(10, 10, 10))}; }
std::vector<int> frontCorner()
{
  return {boxEdge(boxVertex(-10, 10, 10), boxVertex(10, 10, 10)), boxEdge(boxVertex(10, 10, 10), boxVertex(10, -10, 10))};
}
// The tool (none: -1) with the box or those elements selected, the handle
// at h and the empty place at (-20, -20).
void handleArm(EndedDragTest *t, int tool, int kind, std::vector<int> elements, vec3dDef h, int *gx, int *gy,
               int *ex, int *ey)
{
  editArm(t, tool, kind, elements);
  t->frontPixel(h, gx, gy);
  t->frontPixel({-20, -20, 0}, ex, ey);
}
// The tool a command begins on elements of a box made anew; every press
// of it drags.
void beginArm(EndedDragTest *t, int kind, std::vector<int> (*elements)(), int (*begin)(), int *gx, int *gy, int *ex)
{
  freshBox(t);
  editArm(t, -1, kind, elements());
  begin();
  t->frontPixel({20, 20, 0}, gx, gy);
  *ex = -1;
}
// Everything the edit library's tools may change: the object count; per
// object its type, vertices, normals, face planes, centre, box, pivot and
// matrix; the selection's records and, of objects, its centre and corner
// handles.
std::vector<float> editPositions()
{
  std::vector<float> out = {(float)listCount(modDoc.objects)};
  for (listDef *l = modDoc.objects; l; l = l->next) {
    const modObjDef *o = (const modObjDef *)l->item;
    const obj3dDef &m = o->mesh;
    out.push_back((float)o->def.type);
    for (int i = 0; i < m.nbVertices; i++)
      pushVec(out, m.vertices[i]);
    for (int i = 0; i < m.nbNormals; i++)
      pushVec(out, m.normals[i]);
    for (int f = 0; f < m.nbFaces; f++) {
      pushVec(out, m.faces[f].norm);
      out.push_back(m.faces[f].D);
    }
    for (const point3dDef *p : {&o->center, &o->max, &o->pivot})
      pushVec(out, *p);
    out.insert(out.end(), o->def.matrix.m, o->def.matrix.m + 12);
  }
  out.push_back((float)listCount(modDoc.selection));
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    out.push_back(s->object ? (float)listIndexOf(modDoc.objects, s->object) : -1.0f);
    out.push_back((float)(s->face && s->object ? obj3dFaceIndex(&s->object->mesh, s->face) : s->index));
  }
  if (modDoc.selKind == SEL_OBJECTS) {
    vec3dDef c, zero = {0, 0, 0};
    point3dDef corner;
    pushVec(out, *selectionCenter(&c));
    pushVec(out, *selectionBox(&corner, &zero));
  }
  return out;
}
// A polygon drawn on the box's front face: one edge from (-5, -5) to
// (5, 5) drawn with the add tool (once), then the drawn vertex's move tool.
void drawnEdgeArm(EndedDragTest *t, int *gx, int *gy, int *ex, int *ey)
{
  if (!modDoc.facePoly.mesh) {
    editArm(t, -1, SEL_FACES, {boxFrontFace()});
    faceAddPoly();
    ASSERT_TRUE(modDoc.facePoly.mesh);
    int x0, y0, x1, y1;
    t->frontPixel({-5, -5, 10}, &x0, &y0);
    t->frontPixel({5, 5, 10}, &x1, &y1);
    harnessMouseDown(t->key(), x0, y0);
    harnessMouseMove(t->key(), x1, y1);
    harnessMouseUp(t->key(), x1, y1);
    harnessDrain();
  }
  t->tool(TOOL_FACE_POLY_FIRST + 2);
  const obj3dDef &m = editBox()->mesh;
  t->frontPixel(m.vertices[m.nbVertices - 1], gx, gy);
  t->frontPixel({-20, -20, 0}, ex, ey);
}
std::vector<float> gizmoPositions()
{
  const toolGizmoDef *g = modDoc.toolGizmo;
  return g ? std::vector<float>(g->matrix.m, g->matrix.m + 12) : std::vector<float>{};
}

// Two quads with a UV projector of a texture, edited in view 0's UV view.
void uvScene(EndedDragTest *)
{
  modObjDef *obj = modObjNew(&modDoc, CSG3D_MESH, "quads",
                             meshkitBuild({-5, -5, 0, 0, -5, 0, 5, -5, 0, -5, 5, 0, 0, 5, 0, 5, 5, 0},
                                          {{0, 1, 4, 3}, {1, 2, 5, 4}}));
  textureDef *tex = textureNew("grey", rasterNew(64, 32, 0x808080));
  listAppend(&modDoc.textures, tex);
  appkitOpenUvProjector(obj, txtProjNew(tex, "uv"));
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
  viewDef *v = viewOf(&mainWidgets.views[0]);
  v->drawMode = VIEW_UV;
  v->orthographic = 1;
  v->zoom = 1.0f;
  v->matrix.m[3] = v->matrix.m[7] = 0.0f;
  viewDraw(&mainWidgets.views[0]);
  harnessDrain();
}
std::vector<float> uvPositions()
{
  std::vector<float> out;
  const txtProjDef *p = modDoc.currentProjector;
  for (int i = 0; p && i < p->uvCount; i++)
    out.insert(out.end(), {(float)p->uvPoints[i][0], (float)p->uvPoints[i][1]});
  pushTexturePositions(out);
  return out;
}

// The scene's first camera at (20, 10, 40) looking at the origin, in the
// camera mode.
cameraDef *firstCamera() { return modDoc.cameras ? (cameraDef *)modDoc.cameras->item : NULL; }
void cameraScene(EndedDragTest *)
{
  appkitClickBar(getModeSelectorToolbox(), MODE_CAMERAS);
  cameraDef *c = firstCamera();
  ASSERT_TRUE(c);
  c->position.x = 20, c->position.y = 10, c->position.z = 40;
  c->aim.x = c->aim.y = c->aim.z = 0;
  updateCameraFrame(c);
}
// The camera selected for the tool, grabbed by its position or its aim.
void cameraArm(EndedDragTest *t, int tool, bool aim, int *gx, int *gy, int *ex, int *ey)
{
  t->tool(tool);
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(NULL);
  r->camera = firstCamera();
  listAdd(&modDoc.selection, r);
  t->frontPixel(aim ? r->camera->aim : r->camera->position, gx, gy);
  t->frontPixel({-30, -30, 0}, ex, ey);
}
std::vector<float> cameraPositions()
{
  std::vector<float> out;
  for (listDef *l = modDoc.cameras; l; l = l->next) {
    const cameraDef *c = (const cameraDef *)l->item;
    for (const point3dDef *p : {&c->position, &c->direction, &c->up, &c->aim})
      pushVec(out, *p);
  }
  return out;
}

// The scene's first light made a spot at (20, 10, 40) aimed at the origin,
// in the light mode.
sceneLightDef *firstLight() { return modDoc.lights ? (sceneLightDef *)modDoc.lights->item : NULL; }
void lightScene(EndedDragTest *)
{
  appkitClickBar(getModeSelectorToolbox(), MODE_LIGHTS);
  sceneLightDef *l = firstLight();
  ASSERT_TRUE(l);
  l->pos.x = 20, l->pos.y = 10, l->pos.z = 40;
  l->aim.x = l->aim.y = l->aim.z = 0;
  l->spot = 1;
  updateLightAim(l);
}
// The light selected for the tool, grabbed by its position or its aim.
void lightArm(EndedDragTest *t, int tool, bool aim, int *gx, int *gy, int *ex, int *ey)
{
  t->tool(tool);
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(NULL);
  r->light = firstLight();
  listAdd(&modDoc.selection, r);
  t->frontPixel(aim ? r->light->aim : r->light->pos, gx, gy);
  t->frontPixel({-30, -30, 0}, ex, ey);
}
std::vector<float> lightPositions()
{
  std::vector<float> out;
  for (listDef *l = modDoc.lights; l; l = l->next) {
    const sceneLightDef *light = (const sceneLightDef *)l->item;
    for (const point3dDef *p : {&light->pos, &light->aim, &light->spotDir})
      pushVec(out, *p);
  }
  return out;
}

// A rectangle of the Polygon dialog in the shape mode.
void shapeScene(EndedDragTest *)
{
  appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
  appkitClickBar(getModeToolbox(), OBJ_POLYGON);
  uikitIdleSteps({[] { stddlgClickButton("Rectangle"); }});
  appkitClickBar(getModeToolbox(), S_ADD);
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, modDoc.shapeSet->count);
}
// The rectangle selected whole (kind 6) or by its first point (kind 7),
// with the pixel of that point.
void shapeArm(EndedDragTest *t, int tool, int *gx, int *gy, int *ex, int *ey)
{
  t->tool(tool);
  shape2dDef *s = modDoc.shapeSet->shapes[0];
  curve2dDef *c = s->curves[0];
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(NULL);
  r->curve = c;
  r->index = 0;
  if (tool == TOOL_SHAPE2D_PT_SELECT) {
    modDoc.selKind = SEL_SHAPE_POINTS;
    modDoc.selectedShape = s;
  } else {
    modDoc.selKind = SEL_SHAPES;
    r->shape = s;
  }
  listAdd(&modDoc.selection, r);
  t->frontPixel({c->points[0].x, c->points[0].y, 0}, gx, gy);
  t->frontPixel({-30, -30, 0}, ex, ey);
}
std::vector<float> shapePositions()
{
  std::vector<float> out;
  const shapeSetDef *set = modDoc.shapeSet;
  for (int i = 0; set && i < set->count; i++) {
    const shape2dDef *s = set->shapes[i];
    out.insert(out.end(), {s->minX, s->minY, s->maxX, s->maxY});
    for (int k = 0; k < s->count; k++) {
      const curve2dDef *c = s->curves[k];
      out.push_back((float)c->primitive);
      for (int j = 0; j < c->count; j++)
        out.insert(out.end(), {c->points[j].x, c->points[j].y});
    }
  }
  return out;
}

// The 3D curve of five points along x, its point 1 selected.
void curveScene(EndedDragTest *)
{
  curve3dDef *c = curve3dNew(5);
  for (int i = 0; i < 5; i++)
    c->points[i] = {(float)(10 * i), 0.0f, 0.0f, 1, 1, CURVE_CORNER, 0};
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = curve3dUpdateBounds(c);
  modDoc.selKind = SEL_CURVE3D;
}
void curveArm(EndedDragTest *t, int tool, int *gx, int *gy, int *ex, int *ey)
{
  t->tool(tool);
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(NULL);
  r->index = 1;
  listAdd(&modDoc.selection, r);
  const curve3dPointDef &p = modDoc.curve3d->points[1];
  t->frontPixel({p.x, p.y, p.z}, gx, gy);
  t->frontPixel({-30, -30, 0}, ex, ey);
}
std::vector<float> curvePositions()
{
  std::vector<float> out;
  for (int i = 0; modDoc.curve3d && i < modDoc.curve3d->count; i++) {
    const curve3dPointDef &p = modDoc.curve3d->points[i];
    out.insert(out.end(), {p.x, p.y, p.z});
  }
  return out;
}

// The bone scene posed by a keyframe of every joint; the son turns freely.
void poseScene(EndedDragTest *t)
{
  boneScene(t);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  boneDef *root = modDoc.animObject->skeleton, *arm = root->sons[0];
  arm->minXRot = arm->minYRot = -90;
  arm->maxXRot = arm->maxYRot = 90;
  boneSaveRest();
  boneSetPoseKeyframe(keyframeNew(root));
  bonePoseMesh(modDoc.animKeyframe);
}
std::vector<float> posePositions()
{
  std::vector<float> out;
  const keyframeDef *key = modDoc.animKeyframe;
  out.insert(out.end(), key->matrix.m, key->matrix.m + 12);
  for (int i = 0; i < key->nbJoints; i++)
    if (const jointDef *j = key->joints[i])
      out.insert(out.end(), {j->trans, j->xRot, j->yRot, j->zRot});
  const obj3dDef *mesh = &modDoc.animObject->mesh;
  for (int v = 0; v < mesh->nbVertices; v++)
    out.insert(out.end(), {mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z});
  return out;
}

// The deformer box's Tube (two anchors along its z axis), its first point
// selected.
void tubeScene(EndedDragTest *)
{
  viewOf(appkitFrontView())->zoom = 10.0f;
  vec3dDef size = {2, 2, 4};
  modObjDef *box = modObjNew(&modDoc, CSG3D_MESH, "box", obj3dNewBox(&size, 2, 2, 4));
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAppend(&modDoc.selection, selectionNew(box));
  stddlgAnswerNext("2");
  openTubeDeformer();
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(deformerOpen());
  ASSERT_EQ(TOOL_TUBE, modDoc.toolId);
}
std::vector<float> tubePositions()
{
  std::vector<float> out = deformerPositions();
  const std::vector<float> curve = curvePositions();
  out.insert(out.end(), curve.begin(), curve.end());
  return out;
}

// After a cancel the info area and the panels show the restored scene: a
// box clicked (its centre in the info area) and its centre dragged, then a
// key: the info shows the centre it is back at; the vertex scale tool's
// factor after a committed drag, then a cancelled one: the panel's s is the
// committed factor again.
TEST_F(HeldGrabTest, ACancelShowsTheRestoredValues)
{
  start("cancelinfo");
  modObjDef *box = modObjNew(&modDoc, CSG3D_BOX, "Box", meshkitBox(-35, -10, -10, -15, 10, 10));
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  tool(TOOL_OBJ_SELECT);
  int x, y;
  pixel(-25, 0, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  ASSERT_TRUE(selectionHasObject(modDoc.selection, box));
  EXPECT_STREQ("x=-25\ny=0\nz=0", getInfoText());
  harnessMouseDown(key(), x, y);
  harnessMouseMove(key(), x + 27, y);
  harnessDrain();
  ASSERT_NE(-25.0f, box->center.x);
  ASSERT_STRNE("x=-25\ny=0\nz=0", getInfoText()) << "the drag shows its own values";
  harnessType(key(), "q");
  harnessDrain();
  EXPECT_FLOAT_EQ(-25.0f, box->center.x);
  EXPECT_STREQ("x=-25\ny=0\nz=0", getInfoText());
  harnessMouseUp(key(), x + 27, y);
  harnessDrain();

  selectionClear(&modDoc);
  modDoc.selKind = SEL_VERTICES;
  for (int i = 0; i < 3; i++) {
    selectionDef *r = selectionNew(box);
    r->index = i;
    listAdd(&modDoc.selection, r);
  }
  vtxScale();
  harnessDrain();
  ASSERT_EQ(TOOL_VTX_SCALE, modDoc.toolId);
  auto shownFactor = [] {
    graphObjDef *f = paramPanel(PP_VTX_UNIF_SCALE) ? paramField(paramPanel(PP_VTX_UNIF_SCALE), 0) : NULL;
    return f ? f->floatSpin.value : -1.0f;
  };
  vec3dDef corner = {-15, 10, 10};
  viewPixelOf(appkitFrontView(), &corner, &x, &y);
  harnessMouseDown(key(), x, y);
  harnessMouseMove(key(), x + 12, y - 8);
  harnessMouseUp(key(), x + 12, y - 8);
  harnessDrain();
  const float committed = getVtxScaleFactor();
  ASSERT_NE(0.0f, committed);
  EXPECT_FLOAT_EQ(committed, shownFactor());
  const std::string info = getInfoText();
  harnessMouseDown(key(), x + 12, y - 8);
  harnessMouseMove(key(), x + 30, y - 20);
  harnessDrain();
  ASSERT_NE(committed, shownFactor());
  harnessType(key(), "q");
  harnessDrain();
  EXPECT_FLOAT_EQ(committed, shownFactor());
  EXPECT_EQ(info, getInfoText());
  harnessMouseUp(key(), x + 30, y - 20);
  harnessDrain();
}

const endedDragCase endedDragCases[] = {
    {"BlobSelect", 0, blobScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { blobArm(t, TOOL_BLOB_SELECT, gx, gy, ex, ey); },
     blobPositions},
    {"BlobMove", 0, blobScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { blobArm(t, TOOL_BLOB_MOVE, gx, gy, ex, ey); },
     blobPositions},
    {"BlobDuplicate", 0, blobScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { blobArm(t, TOOL_BLOB_DUP, gx, gy, ex, ey); },
     blobPositions},
    {"CameraMove", 0, cameraScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       cameraArm(t, TOOL_CAMERA_MOVE, false, gx, gy, ex, ey);
     },
     cameraPositions},
    {"CameraSelectAim", 0, cameraScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       cameraArm(t, TOOL_CAMERA_SELECT, true, gx, gy, ex, ey);
     },
     cameraPositions},
    {"LightMove", 0, lightScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { lightArm(t, TOOL_LIGHT_MOVE, false, gx, gy, ex, ey); },
     lightPositions},
    {"LightSelectAim", 0, lightScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { lightArm(t, TOOL_LIGHT_SELECT, true, gx, gy, ex, ey); },
     lightPositions},
    // The shape's handle is its first point at the view's zoom, without
    // the view's matrix: the front view's own pixel of that point.
    {"ShapeSelectHandle", 0, shapeScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { shapeArm(t, TOOL_SHAPE2D_SELECT, gx, gy, ex, ey); },
     shapePositions},
    {"ShapeDuplicate", 0, shapeScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { shapeArm(t, TOOL_SHAPE2D_DUP, gx, gy, ex, ey); },
     shapePositions},
    {"ShapeRotate", 0, shapeScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { shapeArm(t, TOOL_SHAPE2D_ROTATE, gx, gy, ex, ey); },
     shapePositions},
    {"ShapePoint", 0, shapeScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { shapeArm(t, TOOL_SHAPE2D_PT_SELECT, gx, gy, ex, ey); },
     shapePositions},
    {"CurveSelect", 0, curveScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { curveArm(t, TOOL_CURVE3D_SELECT, gx, gy, ex, ey); },
     curvePositions},
    {"CurveMove", 0, curveScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) { curveArm(t, TOOL_CURVE3D_MOVE, gx, gy, ex, ey); },
     curvePositions},
    // The empty press picks the son: the select tool's end handle drag must
    // not carry over to it.
    {"BoneSelectEndHandle", 0, boneScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       boneArm(t, TOOL_BONE_SELECT);
       const boneDef *root = modDoc.animObject->skeleton;
       t->frontPixel(boneEnd(root), gx, gy);
       t->frontPixel(boneGrab(root->sons[0]), ex, ey);
     },
     bonePositions},
    {"BoneMove", 0, boneScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       boneArm(t, TOOL_BONE_MOVE);
       t->frontPixel(boneGrab(modDoc.animObject->skeleton), gx, gy);
       t->frontPixel({-60, -60, 0}, ex, ey);
     },
     bonePositions},
    // The root's posed end moves the keyframe; the son's turns its joint.
    {"BonePoseRoot", 0, poseScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       boneArm(t, TOOL_BONE_POSE);
       t->frontPixel(bonePosedEnd(modDoc.animObject->skeleton), gx, gy);
       t->frontPixel({-60, -60, 0}, ex, ey);
     },
     posePositions},
    {"IkTarget", 0, poseScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       boneArm(t, TOOL_IK_TARGET);
       t->frontPixel(bonePosedEnd(modDoc.animObject->skeleton->sons[0]), gx, gy);
       t->frontPixel({-60, -60, 0}, ex, ey);
     },
     posePositions},
    {"ProjectorGizmo", 0, projectorScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       t->tool(TOOL_PROJECTOR);
       const toolGizmoDef *g = modDoc.projectorGizmo;
       vec3dDef c;
       vec3dTransform(&c, &g->guides[0], &g->matrix);
       t->frontPixel(c, gx, gy);
       *ex = *gx - 30;
       *ey = *gy + 40;
     },
     projectorPositions},
    {"DeformerLattice", 0, deformerScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       t->tool(TOOL_FREE_DEFORM_2);
       deformerDef *d = &modDoc.deformer;
       for (int i = 0; i < d->pointCount; i++)
         d->pointSelected[i] = i == 3 || i == 7;
       t->frontPixel(d->points[3], gx, gy);
       t->frontPixel({-3, -3, 0}, ex, ey);
     },
     deformerPositions},
    {"DeformerTube", 0, tubeScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       t->tool(TOOL_TUBE);
       selectionClear(&modDoc);
       selectionDef *r = selectionNew(NULL);
       r->index = 0;
       listAdd(&modDoc.selection, r);
       const curve3dPointDef &p = modDoc.curve3d->points[0];
       t->frontPixel({p.x, p.y, p.z}, gx, gy);
       t->frontPixel({-3, -3, 0}, ex, ey);
     },
     tubePositions},
    {"PatchMove", 1, patchScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       t->tool(TOOL_PATCH_2);
       selectionClear(&modDoc);
       selectionDef *r = selectionNew(NULL);
       r->index = 0;
       listAdd(&modDoc.selection, r);
       t->frontPixel(modDoc.patchMesh->points[0], gx, gy);
       t->frontPixel({-9, -9, 0}, ex, ey);
     },
     patchPositions},
    {"MirrorThickness", 0, mirrorScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) {
       t->tool(TOOL_MIROR_THICKNESS);
       t->frontPixel({0, 0, 0}, gx, gy);
       *ex = -1;
     },
     [] { return std::vector<float>{modDoc.mirorThickness}; }},
    {"UvPoint", 0, uvScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       t->tool(TOOL_UV_VTX_SEL);
       uvSelectionSet({0});
       graphObjDef *v = &mainWidgets.views[0];
       const int *uv = modDoc.currentProjector->uvPoints[0];
       uvToScreen(uvPlace(v), (float)uv[0], (float)uv[1], gx, gy);
       uvToScreen(uvPlace(v), -40.0f, -40.0f, ex, ey);
     },
     uvPositions},
    // The edit library's tools.
    {"ObjectMove", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_OBJ_MOVE, SEL_OBJECTS, {}, {0, 0, 0}, gx, gy, ex, ey);
     },
     editPositions},
    {"ObjectRotate", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_OBJ_ROTATE, SEL_OBJECTS, {}, {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"ObjectScale", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_OBJ_SCALE, SEL_OBJECTS, {}, {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"ObjectDuplicate", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_OBJ_DUP, SEL_OBJECTS, {}, {0, 0, 0}, gx, gy, ex, ey);
     },
     editPositions},
    {"ObjectSelectCentre", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_OBJ_SELECT, SEL_OBJECTS, {}, {0, 0, 0}, gx, gy, ex, ey);
     },
     editPositions},
    {"ObjectPivot", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_OBJ_PIVOT, SEL_OBJECTS, {}, {2, 3, 0}, gx, gy, ex, ey);
     },
     editPositions},
    {"VertexSelect", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_VTX_SELECT, SEL_VERTICES, {boxVertex(10, 10, 10)}, {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"VertexMove", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_VTX_MOVE, SEL_VERTICES, frontThree(), {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"VertexGrab", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       modDoc.grabRadius = 30.0f;
       handleArm(t, TOOL_VTX_GRAB, SEL_VERTICES, {boxVertex(10, 10, 10)}, {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"VertexPlaneMove", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       modDoc.plane.normal = point3dDef{};
       modDoc.plane.normal.z = 1;
       handleArm(t, TOOL_VTX_PLANE_MOVE, SEL_VERTICES, frontThree(), {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"VertexNormalMove", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       modDoc.plane.normal = point3dDef{};
       modDoc.plane.normal.y = 1;
       handleArm(t, TOOL_VTX_NORMAL_MOVE, SEL_VERTICES, frontThree(), {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"VertexScaleHandle", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, -1, SEL_VERTICES, frontThree(), {10, 10, 10}, gx, gy, ex, ey);
       vtxScale();
     },
     editPositions},
    {"VertexRotateHandle", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, -1, SEL_VERTICES, frontThree(), {10, 10, 10}, gx, gy, ex, ey);
       vtxRotate();
     },
     editPositions},
    {"VertexBevel", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_VERTICES, topCorner, vtxBevel, gx, gy, ex); },
     editPositions},
    {"EdgeSelect", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_EDGE_SELECT, SEL_EDGES, topEdge(), {0, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"EdgeMove", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_EDGE_MOVE, SEL_EDGES, topEdge(), {0, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"EdgeAdd", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_EDGE_ADD, SEL_EDGES, topEdge(), {10, 10, 10}, gx, gy, ex, ey);
     },
     editPositions},
    {"EdgeBevel", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_EDGES, topEdge, edgeBevel, gx, gy, ex); },
     editPositions},
    {"EdgePath", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_EDGES, frontCorner, edgeDouble, gx, gy, ex); },
     editPositions},
    {"FaceScale", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_FACES, frontFace, faceScale, gx, gy, ex); },
     editPositions},
    {"FaceRotate", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_FACES, frontFace, faceRotate, gx, gy, ex); },
     editPositions},
    {"FaceExtrude", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_FACES, frontFace, faceExtrude, gx, gy, ex); },
     editPositions},
    {"FaceSmall", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *) { beginArm(t, SEL_FACES, frontFace, faceSmall, gx, gy, ex); },
     editPositions},
    {"FacePolyMoveVertex", 0, editScene, drawnEdgeArm, editPositions},
    {"GhostRect", 0, editScene,
     [](EndedDragTest *t, int *gx, int *gy, int *ex, int *ey) {
       handleArm(t, TOOL_GHOST_RECT, SEL_OBJECTS, {}, {0, 0, 0}, gx, gy, ex, ey);
       toolGizmoSet(toolGizmoRect());
     },
     gizmoPositions},
};

INSTANTIATE_TEST_SUITE_P(Tools, EndedDragTest, testing::ValuesIn(endedDragCases),
                         [](const testing::TestParamInfo<endedDragCase> &i) { return std::string(i.param.name); });

}  // namespace
