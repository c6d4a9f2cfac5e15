// The UV editor as the program wires it (the shell started on the staged
// installation, headless): the UV view's drawing and navigation, the UV
// selection and transform tools by injected events, picking in the 3D
// views, the UV popup and the projector panels.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "appkit.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"
#include "projector.h"
#include "projpnl.h"
#include "projrec.h"
#include "texture.h"
#include "toolbox.h"
#include "txtproj.h"
#include "uvint.h"
#include "uvpopup.h"
#include "uvtools.h"
#include "uvview.h"
#include "viewpopup.h"

namespace {

enum { TEX_W = 64, TEX_H = 32 };
// UV toolbox rows (0-based).
enum { ROW_VTX, ROW_LASSO, ROW_MOVE, ROW_ROTATE, ROW_SCALE, ROW_FACE, ROW_EDGE, ROW_MERGE_SPLIT };

std::string lastInfo;
void keepInfo(int, const char *text) { lastInfo = text ? text : ""; }

class UvEditorTest : public shellStartTest {
 protected:
  int started = 0;
  modObjDef *obj = NULL;
  textureDef *tex = NULL;
  txtProjDef *proj = NULL;
  void SetUp() override
  {
    shellStartTest::SetUp();
    started = startStaged("uveditor");
    ASSERT_EQ(1, started);
    lastInfo.clear();
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    animReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  graphObjDef *view(int i = 0) { return &mainWidgets.views[i]; }
  viewDef *rec(int i = 0) { return viewOf(view(i)); }
  // Quads in z = 0 from (-5, -5) to (5, 5) split at x = 0 (vertices 0..5),
  // and, with layers, the same two quads at z = 3 and z = -3.
  modObjDef *object(int layers = 1)
  {
    std::vector<float> xyz;
    std::vector<std::vector<int>> faces;
    const float zs[3] = {0, 3, -3};
    for (int l = 0; l < layers; l++) {
      for (float y : {-5.0f, 5.0f})
        for (float x : {-5.0f, 0.0f, 5.0f})
          xyz.insert(xyz.end(), {x, y, zs[l]});
      int b = l * 6;
      faces.push_back({b + 0, b + 1, b + 4, b + 3});
      faces.push_back({b + 1, b + 2, b + 5, b + 4});
    }
    return modObjNew(&modDoc, CSG3D_MESH, "quads", meshkitBuild(xyz, faces));
  }
  // A checker texture, so the mapping shows.
  textureDef *texture(int w = TEX_W, int h = TEX_H)
  {
    rasterDef *r = rasterNew(w, h, 0x806040);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if ((x / 8 + y / 8) % 2)
          r->pixels[y * w + x] = 0x204080;
    textureDef *t = textureNew("checker", r);
    listAppend(&modDoc.textures, t);
    return t;
  }
  // The object with a plane projector of the texture (on faces when given),
  // opened through Materials > "Edit projectors" and made a UV projector
  // with the header's UV button; view 0 shows the UV view at zoom 1.
  void open(int layers = 1, const std::vector<int> &faces = {})
  {
    obj = object(layers);
    tex = texture();
    proj = txtProjNew(tex, "uv");
    if (!faces.empty()) {
      proj->faces = (int *)memCalloc(faces.size(), sizeof(int));
      std::copy(faces.begin(), faces.end(), proj->faces);
      proj->faceCount = (int)faces.size();
    }
    // The kind buttons map the texture (the marked one does nothing); the
    // UV button takes the plane's layout.
    appkitOpenUvProjector(obj, proj);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(TXTPROJ_UV, proj->kind);
    ASSERT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
    uvView(0);
  }
  void uvView(int i)
  {
    viewDef *v = rec(i);
    v->drawMode = VIEW_UV;
    v->orthographic = 1;
    v->zoom = 1.0f;
    v->matrix.m[3] = v->matrix.m[7] = 0.0f;
    if (v->displayBitmap)
      freeImage(v->displayBitmap);
    v->displayBitmap = 0;
    v->infoText = keepInfo;
    viewDraw(view(i));
    harnessDrain();
  }
  // An orthographic front view of the scene in view 1, 10 pixels a unit.
  void frontView(float depth = 150.0f)
  {
    viewDef *v = rec(1);
    v->drawMode = VIEW_WIRE_ALL;
    v->orthographic = 1;
    viewSetStdOrientation(view(1), 'z');
    v->matrix.m[3] = v->matrix.m[7] = 0.0f;
    v->matrix.m[11] = depth;
    v->zoom = 10.0f;
    v->infoText = keepInfo;
  }
  void pixel3d(const vec3dDef &p, int *x, int *y) { viewPixelOf(view(1), &p, x, y); }
  void uvPixel(float u, float v, int *x, int *y, int i = 0) { uvToScreen(uvPlace(view(i)), u, v, x, y); }
  void click(int x, int y, bool shift = false)
  {
    if (shift)
      harnessKeyDown(key(), ZVK_SHIFT);
    harnessClick(key(), x, y);
    harnessDrain();
    if (shift)
      harnessKeyUp(key(), ZVK_SHIFT);
  }
  void clickUv(float u, float v, bool shift = false)
  {
    int x, y;
    uvPixel(u, v, &x, &y);
    click(x, y, shift);
  }
  // A key typed in view i, which a click in its bottom-right corner (clear
  // of the texture) gives the focus.
  void press(int k, int i = 0)
  {
    harnessClick(key(), view(i)->left + view(i)->width - 3, view(i)->top + view(i)->height - 3);
    if (k >= 0x20 && k < 0x7F) {
      char text[2] = {(char)k, 0};
      harnessType(key(), text);
    } else if (k == '\r') {
      harnessKey(key(), ZVK_RETURN);
    } else {
      // Keys without a character go through the views' dispatcher.
      viewEvent(VIEW_EV_KEY, view(i)->left + 3, view(i)->top + 3, k, view(i));
    }
    harnessDrain();
  }
  void row(int r) { appkitClickBar(getModeToolbox(), r); }
  // UV points at (u, v), in index order.
  std::vector<int> pointsAt(int u, int v)
  {
    std::vector<int> out;
    for (int i = 0; i < proj->uvCount; i++)
      if (proj->uvPoints[i][0] == u && proj->uvPoints[i][1] == v)
        out.push_back(i);
    return out;
  }
  int seamOf(int va, int vb)
  {
    for (int i = 0; i < proj->seamCount; i++) {
      const txtProjSeamDef &e = proj->seams[i];
      if ((e.vertexA == va && e.vertexB == vb) || (e.vertexA == vb && e.vertexB == va))
        return i;
    }
    return -1;
  }
  std::vector<int> uvSel() { return uvSelectionItems(); }
  // The map cut along the top border (UV edges 0-1 and 1-2): vertex 1 gets a
  // second UV point; both are put back on (32, 0), so the two sides of the
  // cut lie in one place.
  void splitTop()
  {
    row(ROW_EDGE);
    ASSERT_EQ(TOOL_UV_EDGE_SEL, modDoc.toolId);
    viewDraw(view());
    clickUv(16, 0);
    clickUv(48, 0, true);
    ASSERT_EQ(2u, uvSel().size());
    int before = proj->uvCount;
    row(ROW_MERGE_SPLIT);
    ASSERT_EQ(before + 1, proj->uvCount);
    // The cut moves both sides a texel apart.
    for (int i : {1, before}) {
      proj->uvPoints[i][0] = 32;
      proj->uvPoints[i][1] = 0;
    }
    txtProjUvToFaces(proj, &obj->mesh);
    ASSERT_EQ(2u, pointsAt(32, 0).size());
  }
  std::string warningOf(int (*cmd)())
  {
    std::string text;
    uikitIdleSteps({[&text] {
      text = stddlgText();
      stddlgClickButton("Ok");
    }});
    cmd();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return text;
  }
  graphObjDef *panelField(int id, int n) { return paramField(paramPanel(id), n); }
  void setInt(int id, int n, int value)
  {
    graphObjDef *f = panelField(id, n);
    f->intSpin.value = value;
    f->intSpin.callback(f);
  }
  void setFloat(int id, int n, float value)
  {
    graphObjDef *f = panelField(id, n);
    f->floatSpin.value = value;
    f->floatSpin.callback(f);
  }
  // The pixel of view i at texture pixel (u, v).
  uint32_t texel(int u, int v, int i = 0)
  {
    int x, y;
    uvPixel((float)u, (float)v, &x, &y, i);
    return uikitPixel(key(), x, y);
  }
};

// ---- the view -------------------------------------------------------------------------------------

TEST_F(UvEditorTest, TheViewZoomsFitsAndKeepsItsImageApartFromTheOtherViews)
{
  open();
  viewDef *v = rec();
  char title[64];
  v->zoom = 0.25f;
  uvViewTitle(v, title, sizeof title);
  EXPECT_STREQ("UV Projected - % 4", title);
  press('-');
  EXPECT_EQ(0.25f, v->zoom);
  v->zoom = 2.0f;
  uvViewTitle(v, title, sizeof title);
  EXPECT_STREQ("UV Projected - x 2", title);
  // F: the whole texture, aspect kept; a texture larger than the view gets a
  // zoom below 1, never 0.
  press('f');
  float fit = std::min((float)view()->width / TEX_W, (float)view()->height / TEX_H);
  EXPECT_FLOAT_EQ(fit, v->zoom);
  textureDef *big = texture(4000, 3000);
  proj->texture = big;
  press('F');
  EXPECT_FLOAT_EQ(std::min((float)view()->width / 4000, (float)view()->height / 3000), v->zoom);
  EXPECT_GT(v->zoom, 0.0f);
  proj->texture = tex;

  // Two UV views: a zoom key rebuilds only its own view's image.
  uvView(0);
  uvView(1);
  int other = rec(1)->displayBitmap, w = 0, h = 0;
  ASSERT_NE(0, other);
  press('+');
  EXPECT_EQ(1.25f, v->zoom);
  imageSize(v->displayBitmap, &w, &h);
  EXPECT_EQ(80, w);
  EXPECT_EQ(other, rec(1)->displayBitmap);
  imageSize(other, &w, &h);
  EXPECT_EQ(TEX_W, w);
  // The luminosity shows at once in both views; the texture stays.
  EXPECT_EQ(0x806040u, texel(1, 1, 1));
  setInt(PP_LUMINOSITY, 0, -50);
  harnessDrain();
  EXPECT_EQ(0x403020u, texel(1, 1, 0));
  EXPECT_EQ(0x403020u, texel(1, 1, 1));
  setInt(PP_LUMINOSITY, 0, -100);
  harnessDrain();
  EXPECT_EQ(0u, texel(1, 1, 0));
  EXPECT_EQ(0u, texel(1, 1, 1));
  EXPECT_EQ(0x806040u, tex->raster->pixels[TEX_W + 1]);
  // Pan keys and W.
  press(ZVKEY_RIGHT);
  press(ZVKEY_UP);
  EXPECT_EQ(10.0f, v->matrix.m[3]);
  EXPECT_EQ(10.0f, v->matrix.m[7]);
  press('w');
  EXPECT_EQ(0.0f, v->matrix.m[3]);
  // Leaving the mode: the view falls back to wire drawing.
  press('\r');
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  viewDraw(view());
  EXPECT_EQ(VIEW_WIRE_ALL, v->drawMode);
}

// The cached image is the whole texture at the zoom: a zoom typed in the
// view configuration or pressed with '+' is held where the image would pass
// UV_IMAGE_MAX_BYTES (a 512 x 512 texture at 8), never below 1.
TEST_F(UvEditorTest, TheZoomIsHeldWhereTheCachedImageWouldPassItsLimit)
{
  EXPECT_EQ(8.0f, uvZoomLimit(512, 512));
  EXPECT_EQ(90.5f, uvZoomLimit(TEX_W, TEX_H));
  EXPECT_EQ(1.0f, uvZoomLimit(8192, 8192));
  EXPECT_EQ(1.0f, uvZoomLimit(0, 0));
  open();
  viewDef *v = rec();
  const float most = uvZoomLimit(TEX_W, TEX_H);
  for (float typed : {2147483647.0f, most + 0.25f, most}) {
    SCOPED_TRACE(typed);
    v->zoom = typed;
    if (v->displayBitmap)
      freeImage(v->displayBitmap);
    v->displayBitmap = 0;
    viewDraw(view());
    harnessDrain();
    EXPECT_EQ(most, v->zoom);
    int w = 0, h = 0;
    imageSize(v->displayBitmap, &w, &h);
    EXPECT_EQ(5792, w);
    EXPECT_LE(4 * (int64_t)w * h, UV_IMAGE_MAX_BYTES);
  }
  press('+');
  EXPECT_EQ(most, v->zoom);
  char title[64];
  uvViewTitle(v, title, sizeof title);
  EXPECT_STREQ("UV Projected - x 90.5", title);
}

TEST_F(UvEditorTest, GoldenUvViewsWithManipulatorsAndAPlaneProjector)
{
  open();
  viewDef *v = rec();
  v->zoom = 2.0f;
  v->displayBitmap = (freeImage(v->displayBitmap), 0);
  row(ROW_LASSO);
  row(ROW_VTX);
  clickUv(0, 0);
  clickUv(32, 32, true);
  ASSERT_EQ(2u, uvSel().size());
  viewDraw(view());
  harnessDrain();
  graphObjDef *w = view();
  EXPECT_TRUE(uikitExpectGolden(key(), "uvview_points.ppm", w->left, w->top, w->width, w->height, "app"));
  row(ROW_FACE);
  clickUv(10, 10);
  viewDraw(view());
  harnessDrain();
  EXPECT_TRUE(uikitExpectGolden(key(), "uvview_faces.ppm", w->left, w->top, w->width, w->height, "app"));
  // A plane projector outlines only the faces with a colour texture index.
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_PLANE);
  ASSERT_EQ(TXTPROJ_PLANE, proj->kind);
  face3dSetTexture(&obj->mesh.faces[1], -1);
  v->drawMode = VIEW_UV;
  viewDraw(view());
  harnessDrain();
  EXPECT_TRUE(uikitExpectGolden(key(), "uvview_plane.ppm", w->left, w->top, w->width, w->height, "app"));
  EXPECT_NE(texel(48, 16), uikitPixel(key(), 0, 0));  // inside face 1: texture, no outline drawn over
}

// ---- selection ---------------------------------------------------------------------------------------

TEST_F(UvEditorTest, SelectionToolsInTheUvViewKeepBothSelectionsInStep)
{
  open();
  splitTop();
  std::vector<int> top = pointsAt(32, 0);
  // The vertex tool without the manipulators, whose centre would sit on the
  // two points: a click takes both sides of the seam.
  row(ROW_VTX);
  press(ZVKEY_HOME);
  ASSERT_EQ(0, rec()->showManipulators);
  viewDraw(view());
  clickUv(32, 0);
  EXPECT_EQ(top, uvSel());
  EXPECT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(1, selectionFirst(&modDoc)->index);
  // Shift-click while they are the whole selection drops the lower index.
  clickUv(32, 0, true);
  EXPECT_EQ(std::vector<int>{top[1]}, uvSel());
  // Shift-click on the only selected point keeps it.
  clickUv(0, 0);
  clickUv(0, 0, true);
  EXPECT_EQ(pointsAt(0, 0), uvSel());
  // A vertex with UV points on both sides of the seam selects all of them.
  selectionFirst(&modDoc)->index = 0;
  uvSelectFromMeshSelection();
  selectionFirst(&modDoc)->index = 1;
  uvSelectFromMeshSelection();
  EXPECT_EQ(top, uvSel());

  // The lasso without Shift: exactly the points inside; over nothing, the
  // old selection stays.
  row(ROW_LASSO);
  int x0, y0, x1, y1;
  uvPixel(-4, -4, &x0, &y0);
  uvPixel(36, 4, &x1, &y1);
  auto lasso = [&](int l, int t, int r, int b) {
    harnessMouseDown(key(), l, t);
    harnessMouseMove(key(), r, t);
    harnessMouseMove(key(), r, b);
    harnessMouseMove(key(), l, b);
    harnessMouseUp(key(), l, b);
    harnessDrain();
  };
  lasso(x0, y0, x1, y1);
  std::vector<int> inside = pointsAt(0, 0);
  inside.insert(inside.end(), top.begin(), top.end());
  std::sort(inside.begin(), inside.end());
  EXPECT_EQ(inside, uvSel());
  EXPECT_EQ("nb uvs :\n3", lastInfo);
  uvPixel(10, 10, &x0, &y0);
  uvPixel(20, 20, &x1, &y1);
  lasso(x0, y0, x1, y1);
  EXPECT_EQ(inside, uvSel());
  // A press on a selected point released where it was pressed is a click.
  row(ROW_VTX);
  viewDraw(view());
  clickUv(0, 0);
  EXPECT_EQ(pointsAt(0, 0), uvSel());
  EXPECT_EQ(0, proj->uvEdited);

  // The face tool: Shift-click on the only selected face removes it.
  row(ROW_FACE);
  clickUv(10, 10);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(&obj->mesh.faces[0], selectionFirst(&modDoc)->face);
  clickUv(10, 10, true);
  EXPECT_EQ(0, listCount(modDoc.selection));
  // The edge tool: Shift-click on the only selected edge keeps it.
  row(ROW_EDGE);
  viewDraw(view());
  clickUv(16, 32);
  int e = seamOf(3, 4);
  EXPECT_EQ(std::vector<int>{e}, uvSel());
  clickUv(16, 32, true);
  EXPECT_EQ(std::vector<int>{e}, uvSel());
  EXPECT_EQ(obj->mesh.nbEdges > 0 ? proj->seams[e].edge : -1, selectionFirst(&modDoc)->index);
  // A grabbed edge dragged moves both its points with it.
  int a = proj->seams[e].uvA, b = proj->seams[e].uvB;
  int ax = proj->uvPoints[a][0], bx = proj->uvPoints[b][0];
  int mx, my;
  uvPixel(16, 32, &mx, &my);
  appkitDrag(mx, my, mx + 6, my + 3);
  EXPECT_EQ(ax + 6, proj->uvPoints[a][0]);
  EXPECT_EQ(bx + 6, proj->uvPoints[b][0]);
  EXPECT_EQ(35, proj->uvPoints[b][1]);
  EXPECT_EQ(1, proj->uvEdited);
}

// Enter during a point drag closes the projector mode: the UV view's drag
// ends first, its point back where the press found it, and the rest of that
// drag reaches neither the UV tools nor the select tool the mode gives back.
TEST_F(UvEditorTest, EnterDuringADragEndsItAndTheRestGoesNowhere)
{
  open();
  row(ROW_VTX);
  uvSelectionSet({0});
  viewDraw(view());
  int x, y;
  uvPixel((float)proj->uvPoints[0][0], (float)proj->uvPoints[0][1], &x, &y);
  const int u0 = proj->uvPoints[0][0];
  harnessMouseDown(key(), x, y);
  harnessMouseMove(key(), x + 6, y);
  harnessDrain();
  EXPECT_EQ(u0 + 6, proj->uvPoints[0][0]) << "the press grabbed the point";
  EXPECT_EQ(TOOL_DRAG_LIVE, modDoc.toolDrag);
  static std::vector<int> heard;
  heard.clear();
  harnessKey(key(), ZVK_RETURN);
  harnessDrain();
  const int after = modDoc.toolId;
  ASSERT_TRUE(after == TOOL_OBJ_SELECT || after == TOOL_FACE_SELECT) << after;
  toolHandler own = viewToolHandlerOf(after);
  viewSetToolHandler(after, after, [](int ev, int, int, int, graphObjDef *) {
    heard.push_back(ev);
    return 1;
  });
  std::vector<vertex3dDef> at(obj->mesh.vertices, obj->mesh.vertices + obj->mesh.nbVertices);
  harnessMouseMove(key(), x + 30, y + 20);
  harnessMouseUp(key(), x + 30, y + 20);
  harnessDrain();
  viewSetToolHandler(after, after, own);
  EXPECT_EQ(std::vector<int>{}, heard);
  EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);
  EXPECT_EQ(u0, proj->uvPoints[0][0]);
  for (int i = 0; i < obj->mesh.nbVertices; i++)
    EXPECT_EQ(0, memcmp(&at[i], &obj->mesh.vertices[i], sizeof at[i])) << i;
}

// ---- transforms ---------------------------------------------------------------------------------------

TEST_F(UvEditorTest, TransformToolsTurnScaleAndMoveBySlotHandles)
{
  open();
  row(ROW_VTX);
  // The left quad's points, centre (16, 16).
  row(ROW_LASSO);
  int x0, y0, x1, y1;
  uvPixel(-3, -3, &x0, &y0);
  uvPixel(35, 35, &x1, &y1);
  harnessMouseDown(key(), x0, y0);
  harnessMouseMove(key(), x1, y0);
  harnessMouseMove(key(), x1, y1);
  harnessMouseMove(key(), x0, y1);
  harnessMouseUp(key(), x0, y1);
  harnessDrain();
  ASSERT_EQ(4u, uvSel().size());
  std::vector<std::array<int, 2>> start;
  for (int i : uvSel())
    start.push_back({proj->uvPoints[i][0], proj->uvPoints[i][1]});
  auto handle = [&](int slot, int *x, int *y) {
    viewDraw(view());
    uvPixel(modDoc.uvManipulator[slot].x, modDoc.uvManipulator[slot].y, x, y);
  };
  // Half a turn with the first arm: angle 180 about the centre.
  row(ROW_ROTATE);
  EXPECT_EQ(16.0f, modDoc.uvManipulator[0].x);
  int hx, hy, cx, cy;
  handle(4, &hx, &hy);
  uvPixel(16, 16, &cx, &cy);
  appkitDrag(hx, hy, 2 * cx - hx, 2 * cy - hy);
  EXPECT_EQ(0u, lastInfo.find("angle=180\n")) << lastInfo;
  std::vector<int> sel = uvSel();
  for (size_t k = 0; k < sel.size(); k++) {
    EXPECT_NEAR(32 - start[k][0], proj->uvPoints[sel[k]][0], 1);
    EXPECT_NEAR(32 - start[k][1], proj->uvPoints[sel[k]][1], 1);
  }
  EXPECT_EQ(1.0f, modDoc.uvManipulator[1].x);
  // Uniform scale: the larger ratio on both axes.
  row(ROW_SCALE);
  for (size_t k = 0; k < sel.size(); k++)
    start[k] = {proj->uvPoints[sel[k]][0], proj->uvPoints[sel[k]][1]};
  handle(15, &hx, &hy);
  const point3dDef c = modDoc.uvManipulator[0], h = modDoc.uvManipulator[15];
  float hu = h.x - c.x, hv = h.y - c.y;
  int tx, ty;
  uvPixel(c.x + 2 * hu, c.y + 1.5f * hv, &tx, &ty);
  appkitDrag(hx, hy, tx, ty);
  float s = std::max((float)(tx - cx) / (hx - cx), (float)(ty - cy) / (hy - cy));
  EXPECT_EQ(0u, lastInfo.find("s=")) << lastInfo;
  for (size_t k = 0; k < sel.size(); k++) {
    EXPECT_NEAR(c.x + (start[k][0] - c.x) * s, proj->uvPoints[sel[k]][0], 1.5);
    EXPECT_NEAR(c.y + (start[k][1] - c.y) * s, proj->uvPoints[sel[k]][1], 1.5);
  }
  // The first-arm scale handle at zoom 2 is drawn 25 texture pixels out, so
  // a one-pixel drag from it scales far from 1.
  rec()->zoom = 2.0f;
  rec()->displayBitmap = (freeImage(rec()->displayBitmap), 0);
  for (size_t k = 0; k < sel.size(); k++)
    start[k] = {proj->uvPoints[sel[k]][0], proj->uvPoints[sel[k]][1]};
  handle(5, &hx, &hy);
  appkitDrag(hx, hy, hx + 1, hy);
  float sx = 0;
  ASSERT_EQ(1, sscanf(lastInfo.c_str(), "sx=%f", &sx)) << lastInfo;
  EXPECT_LT(sx, 0.9f);
  EXPECT_NE(start[0][0], proj->uvPoints[sel[0]][0]);
  // The first-arm move handle changes only u.
  row(ROW_MOVE);
  for (size_t k = 0; k < sel.size(); k++)
    start[k] = {proj->uvPoints[sel[k]][0], proj->uvPoints[sel[k]][1]};
  handle(3, &hx, &hy);
  appkitDrag(hx, hy, hx + 20, hy + 20);
  for (size_t k = 0; k < sel.size(); k++) {
    EXPECT_EQ(start[k][0] + 10, proj->uvPoints[sel[k]][0]);
    EXPECT_EQ(start[k][1], proj->uvPoints[sel[k]][1]);
  }
  // Split and merge outside their tools.
  row(ROW_VTX);
  EXPECT_EQ("Please, Select edges!", warningOf(textureProjEdgeSplit));
  row(ROW_EDGE);
  EXPECT_EQ("Please, Select uv vertices!", warningOf(textureProjVtxMerge));
}

// ---- 3D views and the popup ---------------------------------------------------------------------------

TEST_F(UvEditorTest, PickingInA3DViewTakesTheNearestVertexInFront)
{
  open(3);
  // Vertices 0, 6 and 12 share a pixel at depths 150 -+ 3 and 150.
  row(ROW_VTX);
  int x, y;
  struct {
    float depth;
    int expect;
  } cases[] = {{150.0f, -1}, {2.0f, -1}};
  for (auto &k : cases) {
    frontView(k.depth);
    float d[3];
    for (int l = 0; l < 3; l++) {
      point3dDef q = {};
      q.x = -5, q.y = -5, q.z = l == 0 ? 0.0f : l == 1 ? 3.0f : -3.0f;
      viewProjectPoint(view(1), &q, viewDrawFocal(view(1)));
      d[l] = q.eye.z;
    }
    // The first hit, then a nearer one in front of the eye.
    int best = 0;
    for (int l = 1; l < 3; l++)
      if (d[l] > 0.0f && d[l] < d[best])
        best = l;
    k.expect = best * 6;
    pixel3d({-5, -5, 0}, &x, &y);
    click(x, y);
    EXPECT_EQ(k.expect, selectionFirst(&modDoc)->index) << k.depth;
  }
  EXPECT_NE(cases[0].expect, cases[1].expect);
  // Shift-click on the only selected vertex keeps it.
  click(x, y, true);
  EXPECT_EQ(1, listCount(modDoc.selection));
  // The edge tool: Shift-click on the only selected edge keeps it.
  row(ROW_EDGE);
  ASSERT_EQ(1, listCount(modDoc.selection));
  frontView();
  pixel3d({0, 0, 3}, &x, &y);
  click(x, y);
  ASSERT_EQ(1, listCount(modDoc.selection));
  const segmentDef &e = obj->mesh.edges[selectionFirst(&modDoc)->index];
  EXPECT_EQ(0.0f, obj->mesh.vertices[e.vertex0].x);
  click(x, y, true);
  EXPECT_EQ(1, listCount(modDoc.selection));
  // The face tool: Shift-click on the only selected face removes it.
  row(ROW_FACE);
  pixel3d({-2, 0, 0}, &x, &y);
  click(x, y);
  ASSERT_EQ(1, listCount(modDoc.selection));
  // The empty selection brings no warning at this release nor at the next
  // (with no idle step, a warning's loop would be stuck and fail the test).
  uikitIdleSteps({});
  click(x, y, true);
  EXPECT_EQ(0, listCount(modDoc.selection));
  row(ROW_MOVE);
  click(x, y);
  EXPECT_EQ(0, listCount(modDoc.selection));
}

TEST_F(UvEditorTest, AFaceListProjectorPicksOnlyItsVertices)
{
  // Only the right quad at z = 3 (face 3): its vertex 7 hides vertex 1.
  open(2, {3});
  row(ROW_VTX);
  frontView();
  int x, y;
  pixel3d({0, -5, 0}, &x, &y);
  click(x, y);
  EXPECT_EQ(7, selectionFirst(&modDoc)->index);
  pixel3d({-5, -5, 0}, &x, &y);
  click(x, y);
  EXPECT_EQ(7, selectionFirst(&modDoc)->index);
}

TEST_F(UvEditorTest, ThePopupGreysAndConvertsFacesToPoints)
{
  open();
  splitTop();
  auto item = [](const char *label, int nth = 0) -> menuItemDef * {
    graphObjDef *m = uvPopupMenu();
    for (int i = 0; i < m->menu.count; i++)
      if (m->menu.items[i].label && !strcmp(m->menu.items[i].label, label) && nth-- == 0)
        return &m->menu.items[i];
    return NULL;
  };
  auto openAt = [&](graphObjDef *w) {
    harnessClick(key(), w->left + 20, w->top + 40, RAW_BUTTON_RIGHT);
    harnessDrain();
    ASSERT_EQ(uvPopupMenu(), mainDialog.popup);
    EXPECT_EQ(14, uvPopupMenu()->menu.count);
  };
  const struct {
    int tool;
    int transforms, faces, edges;
  } cases[] = {{ROW_VTX, MENU_PLAIN, MENU_GREYED, MENU_GREYED},
               {ROW_FACE, MENU_GREYED, MENU_PLAIN, MENU_GREYED},
               {ROW_EDGE, MENU_GREYED, MENU_GREYED, MENU_PLAIN}};
  for (const auto &k : cases) {
    row(k.tool);
    frontView();
    openAt(k.tool == ROW_FACE ? view(1) : view(0));
    EXPECT_EQ(k.transforms, item("Rotate Selected Vertices tool")->kind) << k.tool;
    EXPECT_EQ(k.faces, item("Convert selection to vertices", 0)->kind) << k.tool;
    EXPECT_EQ(k.edges, item("Convert selection to vertices", 1)->kind) << k.tool;
    EXPECT_EQ(k.edges, item("Split Selected Edges tool")->kind) << k.tool;
    popupMenuClose(uvPopupMenu());
    harnessDrain();
  }
  // The face tool's conversion: every UV point on the face's edges, both
  // sides of the seam, in the vertex tool.
  row(ROW_FACE);
  clickUv(40, 10);
  ASSERT_EQ(&obj->mesh.faces[1], selectionFirst(&modDoc)->face);
  openAt(view(0));
  item("Convert selection to vertices", 0)->callback(uvPopupMenu());
  popupMenuClose(uvPopupMenu());
  harnessDrain();
  EXPECT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
  std::vector<int> sel = uvSel();
  for (int u : {32, 64})
    for (int v : {0, 32})
      EXPECT_NE(sel.end(), std::find(sel.begin(), sel.end(), pointsAt(u, v).back())) << u << " " << v;
  for (int i : sel)
    EXPECT_TRUE(proj->uvPoints[i][0] >= 32) << i;
  viewDraw(view());
  harnessDrain();
  graphObjDef *w = view();
  openAt(w);
  EXPECT_TRUE(uikitExpectGolden(key(), "uvview_popup.ppm", w->left, w->top, w->width, w->height, "app"));
  popupMenuClose(uvPopupMenu());
}

// ---- panels ----------------------------------------------------------------------------------------------

TEST_F(UvEditorTest, PanelsShowAndEditTheProjector)
{
  open();
  row(ROW_VTX);
  clickUv(0, 0);
  graphObjDef *label = paramLabel(paramPanel(PP_UV_PROJ), 1);
  EXPECT_STREQ("Sel. Num.:", label->prompt.label);
  EXPECT_STREQ("0", panelField(PP_UV_PROJ, 1)->input.text);
  clickUv(32, 32, true);
  EXPECT_STREQ("Num. Sel.:", label->prompt.label);
  EXPECT_STREQ("2", panelField(PP_UV_PROJ, 1)->input.text);
  EXPECT_STREQ("Point", panelField(PP_UV_PROJ, 0)->input.text);
  EXPECT_STREQ("UV", panelField(PP_PROJECTOR, 0)->input.text);
  // The centre as shown moves nothing; another centre moves the points.
  EXPECT_EQ(16, panelField(PP_UV_COORD, 0)->intSpin.value);
  setInt(PP_UV_COORD, 0, 16);
  EXPECT_EQ(0, proj->uvPoints[0][0]);
  setInt(PP_UV_COORD, 1, 20);
  EXPECT_EQ(4, proj->uvPoints[0][1]);
  EXPECT_EQ(36, proj->uvPoints[4][1]);
  EXPECT_EQ(0, proj->uvPoints[0][0]);

  // A plane projector: "Set" of z squares a turned projector, keeping its
  // centre and size.
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_PLANE);
  ASSERT_TRUE(modDoc.projectorGizmo);
  setFloat(PP_PROJ_POSITION, 0, 1.5f);
  EXPECT_EQ(1.5f, proj->center.x);
  setFloat(PP_PLANE_PROJ, 0, 20.0f);
  EXPECT_FLOAT_EQ(20.0f, proj->size.x);
  graphObjDef *setX = panelField(PP_AXIS_PROJ, 0);
  setX->button.callback(setX);
  EXPECT_EQ(-1.0f, proj->matrix.m[2]);
  graphObjDef *setZ = panelField(PP_AXIS_PROJ, 2);
  setZ->button.callback(setZ);
  EXPECT_EQ(1.0f, proj->matrix.m[0]);
  EXPECT_EQ(1.0f, proj->matrix.m[10]);
  EXPECT_EQ(1.5f, proj->center.x);
  EXPECT_FLOAT_EQ(20.0f, proj->size.x);
  // "# loops:" 2 on a cylinder wraps the texture twice.
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_CYLINDER);
  ASSERT_EQ(TXTPROJ_CYLINDER, proj->kind);
  setFloat(PP_CYLINDER_PROJ, 1, 1.0f);
  std::vector<int> once;
  for (int k = 0; k < 4; k++)
    once.push_back(face3dTexturePos(&obj->mesh.faces[0])[k][0]);
  setFloat(PP_CYLINDER_PROJ, 1, 2.0f);
  EXPECT_EQ(2.0f, proj->loops);
  for (int k = 0; k < 4; k++)
    EXPECT_NEAR((2 * once[k]) % TEX_W, face3dTexturePos(&obj->mesh.faces[0])[k][0] % TEX_W, 1) << k;
  // The name.
  graphObjDef *name = panelField(PP_PROJECTOR, 3);
  snprintf(name->input.text, sizeof name->input.text, "front");
  name->input.changeFn(name);
  EXPECT_STREQ("front", proj->name);
}

// ---- the program ---------------------------------------------------------------------------------------

TEST_F(UvEditorTest, TheProgramWiresTheUvEditor)
{
  EXPECT_EQ(uvViewEvent, viewUvEventOf());
  EXPECT_EQ(drawUvViewOverlay, viewOverlayOf(OVERLAY_UV_VIEW));
  for (int id = TOOL_UV_FIRST; id <= TOOL_UV_LAST; id++)
    EXPECT_EQ(uvTool, viewToolHandlerOf(id));
  EXPECT_EQ(freeProjectorPanels, paramPanelSlots.freeOwner[PO_PROJECTOR]);
  obj = object();
  tex = texture();
  proj = txtProjNew(tex, "uv");
  obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  obj->projectors[0] = proj;
  obj->projectorCount = 1;
  appkitPickMenu(MENU_MATERIALS, "Edit projectors");
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_CYLINDER);
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_PLANE);
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_UV);
  ASSERT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
  EXPECT_EQ(18, getModeToolbox()->toolBar.count);
  // The view turned "Uv projected" through the popup's View submenu.
  graphObjDef *w = view();
  harnessClick(key(), w->left + w->width / 2, w->top + w->height / 2, RAW_BUTTON_RIGHT);
  harnessDrain();
  ASSERT_EQ(uvPopupMenu(), mainDialog.popup);
  graphObjDef *vp = viewPopupMenu();
  int turned = 0;
  for (int i = 0; i < vp->menu.count; i++)
    if (vp->menu.items[i].label && !strcmp(vp->menu.items[i].label, "Uv projected"))
      turned = vp->menu.items[i].callback(vp);
  ASSERT_EQ(1, turned);
  popupMenuClose(uvPopupMenu());
  harnessDrain();
  ASSERT_EQ(VIEW_UV, rec()->drawMode);
  rec()->infoText = keepInfo;
  viewDraw(w);
  // Every tool from the toolbox, each acting on a click in the UV view.
  const int tools[7] = {TOOL_UV_VTX_SEL, TOOL_UV_VTX_RECT, TOOL_UV_VTX_MOVE, TOOL_UV_VTX_ROTATE,
                        TOOL_UV_VTX_SCALE, TOOL_UV_FACE_SEL, TOOL_UV_EDGE_SEL};
  for (int r = 0; r < 7; r++) {
    row(r);
    EXPECT_EQ(tools[r], modDoc.toolId);
    EXPECT_EQ(r, getModeToolbox()->toolBar.current);
  }
  EXPECT_STREQ("Split UV", getModeToolbox()->toolBar.buttons[ROW_MERGE_SPLIT].tip);
  clickUv(16, 0);
  EXPECT_EQ("edge :\nnum=" + std::to_string(seamOf(0, 1)), lastInfo);
  clickUv(48, 0, true);
  int points = proj->uvCount;
  row(ROW_MERGE_SPLIT);
  EXPECT_EQ(points + 1, proj->uvCount);
  row(ROW_VTX);
  EXPECT_STREQ("Merge UV", getModeToolbox()->toolBar.buttons[ROW_MERGE_SPLIT].tip);
  selectionFirst(&modDoc)->index = 1;
  uvSelectFromMeshSelection();
  EXPECT_EQ(2u, uvSel().size());
  row(ROW_MERGE_SPLIT);
  EXPECT_EQ(1u, uvSel().size());
  // Alt drags pan; Home hides the manipulators.
  int x, y;
  uvPixel(10, 10, &x, &y);
  harnessKeyDown(key(), ZVK_MENU);
  appkitDrag(x, y, x + 7, y - 5);
  harnessKeyUp(key(), ZVK_MENU);
  EXPECT_EQ(7.0f, rec()->matrix.m[3]);
  EXPECT_EQ(5.0f, rec()->matrix.m[7]);
  int shown = rec()->showManipulators;
  press(ZVKEY_HOME);
  EXPECT_EQ(!shown, rec()->showManipulators);
  // Each panel of the UV projector shows.
  for (int id : {PP_PROJECTOR, PP_LUMINOSITY, PP_UV_PROJ, PP_UV_COORD})
    EXPECT_TRUE(appkitShown(paramPanel(id)) || listContains(&getParamArea()->scrollPanel.children, paramPanel(id)))
        << id;
  // D leaves the UV view for Phong.
  press('D');
  EXPECT_EQ(VIEW_PHONG, rec()->drawMode);
  press('\r');
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

}  // namespace
