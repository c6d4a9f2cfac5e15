// View drawing: markers, wireframes, every draw mode as golden images, the
// title.
#include <math.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "draw.h"
#include "meshkit.h"
#include "modops.h"
#include "modprim.h"
#include "symmetry.h"
#include "tables.h"
#include "viewkit.h"

class ViewDrawTest : public viewTest {
 protected:
  // A box and a sphere, a light and a camera.
  void buildScene()
  {
    vec3dDef size = {40, 30, 20};
    modObjDef *box = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
    ASSERT_NE(box, nullptr);
    modObjTranslate(box, -20, 0, 0);
    modObjDef *ball = modObjSphere(&modDoc, 18.0f, 12, 8, NULL);
    ASSERT_NE(ball, nullptr);
    modObjTranslate(ball, 25, 10, 5);
    selectionClear(&modDoc);
  }
};

TEST_F(ViewDrawTest, XorMarkersTwiceLeaveTheFramebuffer)
{
  openViews();
  drawAll();
  std::vector<uint32_t> before = uikitGrab(win, 0, 0, 400, 300);
  selectWindow(win);
  setColor(180);
  for (int h : {1, 3, 6}) {
    drawXorSquare(50, 60, h);
    drawXorStar(120, 40, h);
  }
  EXPECT_NE(uikitGrab(win, 0, 0, 400, 300), before);
  for (int h : {1, 3, 6}) {
    drawXorSquare(50, 60, h);
    drawXorStar(120, 40, h);
  }
  EXPECT_EQ(uikitGrab(win, 0, 0, 400, 300), before);
}

TEST_F(ViewDrawTest, SquareAndStarMarkers)
{
  openViews();
  selectWindow(win);
  setColor(215);
  drawSquareMarker(20, 20, 2);
  drawStarMarker(60, 20, 3);
  EXPECT_EQ(uikitPixel(win, 18, 18), 0xFFFFFFu);
  EXPECT_EQ(uikitPixel(win, 22, 22), 0xFFFFFFu);
  EXPECT_NE(uikitPixel(win, 20, 20), 0xFFFFFFu);  // hollow
  EXPECT_EQ(uikitPixel(win, 60, 20), 0xFFFFFFu);
  EXPECT_EQ(uikitPixel(win, 57, 17), 0xFFFFFFu);
  EXPECT_EQ(uikitPixel(win, 60, 23), 0xFFFFFFu);
}

TEST_F(ViewDrawTest, CubeWireframeInModesZeroAndOne)
{
  openViews(160, 120);
  modObjDef *o = modObjNew(&modDoc, 128, "Cube", meshkitBox(-20, -20, -20, 20, 20, 20));
  ASSERT_NE(o, nullptr);
  selectionClear(&modDoc);
  for (int i = 0; i < 4; i++)
    view(i)->drawMode = VIEW_WIRE_ALL;
  drawAll();
  uikitExpectGolden(win, "mode0.ppm", 0, 0, 0, 0, "views");
  for (int i = 0; i < 4; i++)
    view(i)->drawMode = VIEW_WIRE_VISIBLE;
  drawAll();
  uikitExpectGolden(win, "mode1.ppm", 0, 0, 0, 0, "views");
  // After a wire drawer the eye triples hold screen positions; projecting
  // again gives projected coordinates.
  int x, y;
  viewkitPixel(&views[3], o->mesh.vertices[0].x, o->mesh.vertices[0].y, o->mesh.vertices[0].z, &x, &y);
  EXPECT_EQ((int)obj3dVertexEye(&o->mesh, 0)->x, x);
  EXPECT_EQ((int)obj3dVertexEye(&o->mesh, 0)->y, y);
}

TEST_F(ViewDrawTest, BackFacingMeshInTheBackColourOrNotAtAll)
{
  openViews(160, 120);
  // A quad facing away from the front view (normal +z; the eye looks along +z).
  obj3dDef *q = meshkitBuild({-17, -17, 0, -17, 17, 0, 17, 17, 0, 17, -17, 0}, {{0, 3, 2, 1}});
  modObjDef *o = modObjNew(&modDoc, 128, "Quad", q);
  ASSERT_NE(o, nullptr);
  selectionClear(&modDoc);
  view(0)->showMarkers = 0;
  viewDraw(&views[0]);
  int x, y;
  viewkitPixel(&views[0], 5, -17, 0, &x, &y);  // off the grid lines
  EXPECT_EQ(uikitPixel(win, x, y), colorIndexToRgb(viewColors.unselectedBackColor));
  view(0)->drawMode = VIEW_WIRE_VISIBLE;
  viewDraw(&views[0]);
  EXPECT_EQ(uikitPixel(win, x, y), colorIndexToRgb(viewColors.wireBackColor));
}

TEST_F(ViewDrawTest, SceneInEveryDrawMode)
{
  openViews(160, 120);
  buildScene();
  for (int mode = 0; mode <= 6; mode++) {
    for (int i = 0; i < 4; i++)
      view(i)->drawMode = mode;
    drawAll();
    char name[32];
    snprintf(name, sizeof name, "scene%d.ppm", mode);
    uikitExpectGolden(win, name, 0, 0, 0, 0, "views");
  }
}

TEST_F(ViewDrawTest, PerspectiveOnlyModesTurnOrthographicViews)
{
  openViews(160, 120);
  view(0)->zoom = 2.0f;
  view(0)->drawMode = VIEW_SOLID;
  viewDraw(&views[0]);
  EXPECT_EQ(view(0)->orthographic, 1);
  EXPECT_EQ(view(0)->zoom, 2.0f);
  view(0)->drawMode = VIEW_FLAT;
  viewDraw(&views[0]);
  EXPECT_EQ(view(0)->orthographic, 0);
  EXPECT_EQ(view(0)->zoom, 1.0f);
}

TEST_F(ViewDrawTest, Titles)
{
  EXPECT_STREQ(viewModeTitle(0), "Wire All");
  EXPECT_STREQ(viewModeTitle(6), "Silhouette");
  EXPECT_STREQ(viewModeTitle(7), "");
  openViews(240, 120);
  view(0)->zoom = 0.25f;
  viewDraw(&views[0]);
  uikitExpectGolden(win, "title_quarter.ppm", 120, 0, 120, 20, "views");
}

TEST_F(ViewDrawTest, HeightFieldToolDrawsOnlyItsOverlay)
{
  openViews(160, 120);
  static int calls;
  calls = 0;
  viewSetOverlay(OVERLAY_HEIGHT_FIELD, [](graphObjDef *) { calls++; });
  modDoc.toolId = 130;
  std::vector<uint32_t> before = uikitGrab(win, 0, 0, 160, 120);
  viewDraw(&views[0]);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(uikitGrab(win, 0, 0, 160, 120), before);
}

TEST_F(ViewDrawTest, ManipulatorRadii)
{
  openViews(240, 240);
  point3dDef *m = modDoc.uvManipulator;
  m[0].x = 10.0f;
  m[0].y = 20.0f;
  m[1].x = 1.0f;  // direction along u
  view(0)->zoom = 2.0f;
  selectWindow(win);
  drawManipulators(&views[0], 7);
  struct {
    int slot;
    float u, v;
  } want[] = {{4, 10 + 25.0f, 20},  {7, 10, 20 + 25.0f},      {3, 10 + 32.5f, 20}, {6, 10, 20 + 32.5f},
              {5, 10 + 43.0f, 20},  {8, 10, 20 + 43.0f}};
  for (auto &w : want) {
    EXPECT_NEAR(m[w.slot].x, w.u, 1e-4) << w.slot;
    EXPECT_NEAR(m[w.slot].y, w.v, 1e-4) << w.slot;
  }
  // The diagonal handles: move at 65, scale at 86, uniform scale at 109 pixels.
  const float g = -0.70710678f;  // both components of the diagonal for D = (1, 0)
  EXPECT_NEAR(m[12].x, 10 + g * 65 / 2, 1e-3);
  EXPECT_NEAR(m[14].y, 20 + g * 86 / 2, 1e-3);
  EXPECT_NEAR(m[15].x, 10 + g * 109 / 2, 1e-3);
  uikitExpectGolden(win, "manipulators.ppm", 0, 0, 240, 240, "views");
  // Move alone: the diagonal handle sits on the origin.
  drawManipulators(&views[0], 2);
  EXPECT_EQ(m[12].x, 10.0f);
  EXPECT_EQ(m[12].y, 20.0f);
  EXPECT_NEAR(m[3].x, 10 + (50 + 11) / 2.0f, 1e-4);
}

TEST_F(ViewDrawTest, SelectionOverTheWireframes)
{
  openViews(160, 120);
  modObjDef *o = modObjNew(&modDoc, 128, "Cube", meshkitBox(-20, -20, -20, 20, 20, 20));
  ASSERT_NE(o, nullptr);
  // The perspective view draws in wire modes too.
  struct {
    int kind;
    std::vector<int> items;
  } cases[] = {{SEL_FACES, {0, 3}}, {SEL_VERTICES, {1, 6}}, {SEL_EDGES, {2}}};
  for (auto &c : cases) {
    selectionClear(&modDoc);
    modDoc.selKind = c.kind;
    for (int i : c.items) {
      selectionDef *s = selectionNew(o);
      if (c.kind == SEL_FACES)
        s->face = &o->mesh.faces[i];
      else
        s->index = i;
      listAdd(&modDoc.selection, s);
    }
    for (int mode : {0, 1}) {
      for (int i = 0; i < 4; i++)
        view(i)->drawMode = mode;
      drawAll();
      char name[40];
      snprintf(name, sizeof name, "select%d_mode%d.ppm", c.kind, mode);
      uikitExpectGolden(win, name, 0, 0, 0, 0, "views");
    }
  }
}

// A vertex typed out to the edge of the float range, or to no number, draws
// in the shaded modes without a depth past the buffer's range.
TEST_F(ViewDrawTest, MarkersOfVerticesAtTheEndsOfTheFloatRange)
{
  openViews(160, 120);
  modObjDef *o = modObjNew(&modDoc, 128, "Cube", meshkitBox(-20, -20, -20, 20, 20, 20));
  ASSERT_NE(o, nullptr);
  o->mesh.vertices[0].z = 3.0e38f;
  o->mesh.vertices[1].z = -3.0e38f;
  o->mesh.vertices[2].x = NAN;
  selectionClear(&modDoc);
  for (int kind : {SEL_VERTICES, SEL_EDGES}) {
    modDoc.selKind = kind;
    selectionDef *s = selectionNew(o);
    s->index = 0;
    listAdd(&modDoc.selection, s);
    for (int i = 0; i < 4; i++)
      view(i)->drawMode = 3;
    drawAll();
    selectionClear(&modDoc);
  }
}

TEST_F(ViewDrawTest, ShadedSubdivisionShowsItsControlMeshWithMarkersOnly)
{
  openViews(160, 120);
  modObjDef *o = modObjNew(&modDoc, 19, "Sds", meshkitBox(-20, -20, -20, 20, 20, 20));
  ASSERT_NE(o, nullptr);
  o->displayMesh = modObjGetMesh(o, 1);
  ASSERT_NE(o->displayMesh, nullptr);
  selectionClear(&modDoc);
  uint32_t part = colorIndexToRgb(viewColors.selectedPartColor);
  auto count = [&]() {
    int n = 0;
    for (uint32_t p : uikitGrab(win, views[3].left, views[3].top, 160, 120))
      n += p == part;
    return n;
  };
  viewDraw(&views[3]);
  EXPECT_GT(count(), 40);
  view(3)->showMarkers = 0;
  viewDraw(&views[3]);
  EXPECT_EQ(count(), 0);
}

// The views' working copies of a mesh (eye positions, face frames, shades)
// were made for the counts of its last draw: a mesh that gained vertices,
// normals and faces in place, or a copy that has none of them yet, draws in
// every mode exactly as a fresh object holding the same mesh.
TEST_F(ViewDrawTest, MeshGrownInPlaceOrCopiedDrawsAsAFreshObject)
{
  openViews(160, 120);
  modObjDef *o = modObjSphere(&modDoc, 18.0f, 8, 6, NULL);
  ASSERT_NE(o, nullptr);
  selectionClear(&modDoc);
  for (int mode = 0; mode <= 6; mode++) {  // working copies of every kind, old counts
    for (int i = 0; i < 4; i++)
      view(i)->drawMode = mode;
    drawAll();
  }
  int faces = o->mesh.nbFaces;
  ASSERT_TRUE(obj3dSubdivideSmooth(&o->mesh));
  ASSERT_GT(o->mesh.nbFaces, faces);
  modObjDef *fresh = modObjNew(&modDoc, 128, "Fresh", obj3dCopy(&o->mesh));
  ASSERT_NE(fresh, nullptr);
  selectionClear(&modDoc);
  for (int mode = 0; mode <= 6; mode++) {
    for (int i = 0; i < 4; i++)
      view(i)->drawMode = mode;
    fresh->visible = 0;
    drawAll();
    std::vector<uint32_t> grown = uikitGrab(win, 0, 0, 320, 240);
    o->visible = 0;
    drawAll();
    // Every mode shows the mesh, the silhouette on the default black too.
    EXPECT_NE(uikitGrab(win, 0, 0, 320, 240), grown) << "mode " << mode;
    fresh->visible = 1;
    drawAll();
    o->visible = 1;
    EXPECT_EQ(uikitGrab(win, 0, 0, 320, 240), grown) << "mode " << mode;
  }
}

// Out of memory at any allocation of a draw (the working copies of a mesh
// among them): the draw leaves out what it could not make, and the next draw
// with memory is the same as ever.
TEST_F(ViewDrawTest, DrawWithoutMemoryAtAnyStepThenWithMemory)
{
  openViews(160, 120);
  buildScene();
  // A subdivided object: its control mesh is drawn over its surface.
  modObjDef *sds = modObjNew(&modDoc, 19, "Sds", meshkitBox(-10, -30, -10, 0, -20, 0));
  ASSERT_NE(sds, nullptr);
  sds->displayMesh = modObjGetMesh(sds, 1);
  ASSERT_NE(sds->displayMesh, nullptr);
  selectionClear(&modDoc);
  for (int mode = 0; mode <= 6; mode++) {
    for (int i = 0; i < 4; i++)
      view(i)->drawMode = mode;
    drawAll();
    std::vector<uint32_t> whole = uikitGrab(win, 0, 0, 320, 240);
    for (int n = 1; n < 400; n++) {
      for (listDef *l = modDoc.objects; l; l = l->next) {  // each draw makes its copies again
        modObjDef *o = (modObjDef *)l->item;
        obj3dFreeWorkspace(&o->mesh);
        if (o->displayMesh)
          obj3dFreeWorkspace(o->displayMesh);
      }
      memFailNth(n);
      drawAll();
      int reached = memFailPending() == 0;
      memFailNth(0);
      drawAll();
      ASSERT_EQ(uikitGrab(win, 0, 0, 320, 240), whole) << "mode " << mode << ", allocation " << n;
      if (!reached)
        break;
    }
  }
}

// A grid step so small that adding it to the spacing no longer changes the
// spacing (or that would need ever so many additions to reach ten pixels)
// still draws: the lines at least ten pixels apart, in bounded time.
TEST_F(ViewDrawTest, GridOfATinyStepStillDrawsItsLinesApart)
{
  openViews(160, 120);
  struct {
    float step, zoom;
  } cases[] = {{1e-7f, 1.0f}, {1e-6f, 0.1f}, {1e-30f, 1.0f}, {1e-3f, 1e-4f}};
  const uint32_t grid = colorIndexToRgb(viewColors.gridColor);
  for (auto c : cases) {
    for (int i = 0; i < 3; i++)
      modDoc.gridStep[i] = c.step;
    view(0)->zoom = c.zoom;
    viewDraw(&views[0]);
    // Two rows (one might lie on a horizontal line): the vertical lines
    // cross the other one at most every ten pixels.
    int fewest = 1 << 30;
    for (int y : {40, 45}) {
      int n = 0;
      for (int x = views[0].left; x < views[0].left + views[0].width; x++)
        n += uikitPixel(win, x, views[0].top + y) == grid;
      fewest = std::min(fewest, n);
    }
    EXPECT_LE(fewest, views[0].width / 10 + 1) << c.step << " at zoom " << c.zoom;
  }
}
