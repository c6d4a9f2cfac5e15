// Plane selection, the mirror, the gizmo tool and the vertex toolbox and
// panels as the program wires them: the shell started on the staged
// installation, with no stand-in hooks, picks planes through the vertex
// toolbox's plane moves and the plane-cut and stick requests, mirrors
// objects, drags the guide of the gizmo tool and runs the vertex commands
// and panels.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "button.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "gizmotool.h"
#include "meshkit.h"
#include "miror.h"
#include "modobj.h"
#include "modprim.h"
#include "planesel.h"
#include "undo.h"
#include "vtxpanels.h"
#include "vtxtbx.h"
#include "vtxtools.h"

namespace {

// A tetrahedron on the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) with its apex
// above (0.4, 0.4): no two vertices share a pixel in the front view.
obj3dDef *tetra()
{
  return meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 0.4f, 0.4f, 1}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
}

class PlaneSelWiredTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  void start(const char *tag, float zoom = 60.0f)
  {
    ASSERT_EQ(1, startStaged(tag));
    viewDef *v = viewOf(view());
    viewSetStdOrientation(view(), 'z');
    v->orthographic = 1;
    v->zoom = zoom;
    v->drawMode = VIEW_WIRE_ALL;
  }
  modObjDef *add(obj3dDef *mesh, const char *name = "obj") { return modObjNew(&modDoc, CSG3D_MESH, name, mesh); }
  void pixel(const vec3dDef &p, int *x, int *y) { viewPixelOf(view(), &p, x, y); }
  void clickAt(const vec3dDef &p)
  {
    int x, y;
    pixel(p, &x, &y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    uikitDrag(key(), x0, y0, x1, y1);
    harnessDrain();
  }
  void entry(int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(getModeToolbox(), i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  void setTool(int id)
  {
    modDoc.toolId = id;
    rebuildToolboxes();
  }
  std::vector<int> indices()
  {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->index);
    return out;
  }
  void selectVertices(modObjDef *o, std::vector<int> newestFirst)
  {
    selectionClear(&modDoc);
    for (int i = (int)newestFirst.size() - 1; i >= 0; i--) {
      selectionDef *s = selectionNew(o);
      s->index = newestFirst[i];
      listAdd(&modDoc.selection, s);
    }
  }
  int vertexAt(const obj3dDef *m, vec3dDef p)
  {
    for (int i = 0; i < m->nbVertices; i++)
      if (fabsf(m->vertices[i].x - p.x) < 1e-4f && fabsf(m->vertices[i].y - p.y) < 1e-4f &&
          fabsf(m->vertices[i].z - p.z) < 1e-4f)
        return i;
    return -1;
  }
};

void expectVec(vec3dDef want, vec3dDef got, const char *what)
{
  EXPECT_NEAR(want.x, got.x, 1e-4f) << what;
  EXPECT_NEAR(want.y, got.y, 1e-4f) << what;
  EXPECT_NEAR(want.z, got.z, 1e-4f) << what;
}

// The planes of the picks: an axis plane at once, three vertices in pick
// order, a fourth pick dropping the oldest, 'n' wrapping, and each cancel
// back to its requester's tool with the selection from before.
TEST_F(PlaneSelWiredTest, PlanesFromPicksAxesAndCancels)
{
  start("planes");
  EXPECT_EQ(planePickFaceTool, viewToolHandlerOf(TOOL_PLANE_PICK_FACE));
  EXPECT_EQ(planePickVertexTool, viewToolHandlerOf(TOOL_PLANE_PICK_VERTEX));
  EXPECT_EQ(mirorTool, viewToolHandlerOf(TOOL_MIROR));
  EXPECT_EQ(drawMirrorPlaneVertices, viewOverlayOf(OVERLAY_MIRROR));
  EXPECT_EQ(drawToolGizmo, viewOverlayOf(OVERLAY_TOOL_GIZMO));
  modObjDef *o = add(tetra());
  setTool(TOOL_VTX_SELECT);
  ASSERT_EQ(SEL_VERTICES, modDoc.selKind);

  // "Move plane vertices" asks a plane; the xy plane needs no "Proceed".
  modDoc.plane.normal.x = 5;
  entry(9);
  ASSERT_EQ(TOOL_PLANE_PICK_FACE, modDoc.toolId);
  EXPECT_EQ(TOOL_VTX_PARALLEL, modDoc.savedToolId);
  EXPECT_EQ(1, listCount(modDoc.savedSelection));
  entry(2);
  EXPECT_EQ(TOOL_VTX_PLANE_MOVE, modDoc.toolId);
  EXPECT_EQ(SEL_VERTICES, modDoc.selKind);
  EXPECT_FALSE(modDoc.savedSelection);
  expectVec({0, 0, 1}, modDoc.plane.normal, "xy normal");
  EXPECT_EQ(0.0f, modDoc.plane.D);

  // Three vertices: vertex 0 counts from the start and is not taken twice.
  setTool(TOOL_VTX_SELECT);
  entry(10);
  entry(1);
  ASSERT_EQ(TOOL_PLANE_PICK_VERTEX, modDoc.toolId);
  EXPECT_EQ(std::vector<int>{0}, indices());
  clickAt({0, 0, 0});
  clickAt({1, 0, 0});
  clickAt({0, 1, 0});
  EXPECT_EQ((std::vector<int>{2, 1, 0}), indices()) << "P0 (0, 1, 0), P1 (1, 0, 0), P2 (0, 0, 0)";
  entry(6);
  EXPECT_EQ(TOOL_VTX_NORMAL_MOVE, modDoc.toolId);
  expectVec({0, 0, 1}, modDoc.plane.normal, "three picks");
  EXPECT_NEAR(0.0f, modDoc.plane.D, 1e-6f);
  expectVec({1 / 3.0f, 1 / 3.0f, 0}, modDoc.planeCentroid, "centroid");

  // A fourth pick drops the oldest; the cancel of a vertex move is tool 48.
  setTool(TOOL_VTX_SELECT);
  entry(10);
  entry(1);
  for (vec3dDef p : {vec3dDef{1, 0, 0}, vec3dDef{0, 1, 0}, vec3dDef{0.4f, 0.4f, 1}})
    clickAt(p);
  EXPECT_EQ((std::vector<int>{3, 2, 1}), indices());
  entry(7);
  EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
  EXPECT_EQ(std::vector<int>{0}, indices());

  // Too few vertices: the "Error" dialog, still picking.
  entry(10);
  entry(1);
  clickAt({1, 0, 0});
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  entry(6);
  EXPECT_EQ("Error", seen.title);
  EXPECT_EQ("You must select 3 vertices to define a plane", seen.text);
  EXPECT_EQ(TOOL_PLANE_PICK_VERTEX, modDoc.toolId);

  // 'n' on the last face wraps to face 0.
  entry(0);
  ASSERT_EQ(TOOL_PLANE_PICK_FACE, modDoc.toolId);
  selectionFirst(&modDoc)->face = &o->mesh.faces[3];
  planePickFaceTool(VIEW_EV_KEY, 0, 0, 'n', view());
  EXPECT_EQ(&o->mesh.faces[0], selectionFirst(&modDoc)->face);
  entry(7);

  // Cancelling a plane cut: tool 0 with the two objects selected before.
  modObjDef *b = add(meshkitCube(), "b");
  listAdd(&modDoc.selection, selectionNew(o));
  setTool(TOOL_OBJ_SELECT);
  ASSERT_EQ(2, listCount(modDoc.selection));
  ASSERT_EQ(1, planeSelRequest(TOOL_PLANE_CUT));
  EXPECT_EQ(1, listCount(modDoc.selection));
  entry(7);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_EQ(SEL_OBJECTS, modDoc.selKind);
  ASSERT_EQ(2, listCount(modDoc.selection));
  EXPECT_EQ(o, selectionFirstObject(&modDoc));
  EXPECT_EQ(b, ((selectionDef *)modDoc.selection->next->item)->object);
  appShutdown();
}

// Three vertices on one line span no plane: the "Error" dialog, no plane.
TEST_F(PlaneSelWiredTest, CollinearPicksAreRefused)
{
  start("collinear");
  add(meshkitGrid(2, 1));
  setTool(TOOL_VTX_SELECT);
  ASSERT_EQ(1, planeSelRequest(TOOL_VTX_ORTHO));
  planeSel3Vtx();
  clickAt({1, 0, 0});
  clickAt({2, 0, 0});
  ASSERT_EQ((std::vector<int>{2, 1, 0}), indices());
  modDoc.plane.normal.x = 7;
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  planeSelOk(0);
  EXPECT_EQ("Error", seen.title);
  EXPECT_EQ(TOOL_PLANE_PICK_VERTEX, modDoc.toolId);
  EXPECT_EQ(7.0f, modDoc.plane.normal.x);
  appShutdown();
}

// An undo while a plane is picked replaces the object the parked selection
// names: the parked record follows it.
TEST_F(PlaneSelWiredTest, UndoDuringAPickKeepsTheParkedSelectionValid)
{
  start("pickundo");
  add(meshkitCube());
  setTool(TOOL_OBJ_SELECT);
  ASSERT_EQ(1, undoRecord(UNDO_CHANGED, "Translate", TOOL_OBJ_SELECT));
  ASSERT_EQ(1, planeSelRequest(TOOL_PLANE_CUT));
  undoBack(1);
  modObjDef *now = (modObjDef *)modDoc.objects->item;
  ASSERT_EQ(1, listCount(modDoc.savedSelection));
  EXPECT_EQ(now, ((selectionDef *)modDoc.savedSelection->item)->object);
  EXPECT_EQ(now->mesh.faces, ((selectionDef *)modDoc.savedSelection->item)->face);
  appShutdown();
}

// The plane cut changes every selected object and one undo gives both back;
// the stick brings two opposite faces together and undo moves the cube back.
TEST_F(PlaneSelWiredTest, PlaneCutAndStickWithUndo)
{
  start("cut");
  modObjDef *a = add(meshkitBox(-1, -1, -1, 1, 1, 1), "a");
  modObjDef *b = add(meshkitBox(2, -1, -2, 4, 1, 2), "b");
  listAdd(&modDoc.selection, selectionNew(a));
  setTool(TOOL_OBJ_SELECT);
  std::vector<obj3dDef *> before = {obj3dCopy(&b->mesh), obj3dCopy(&a->mesh)};
  ASSERT_EQ(1, planeSelRequest(TOOL_PLANE_CUT));
  entry(2);  // the xy plane: the halves z >= 0 stay
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_EQ("Cut Object with a plane", appkitLastUndo());
  for (modObjDef *o : {a, b}) {
    EXPECT_NE(8, o->mesh.nbVertices == 8 && o->mesh.vertices[0].z < 0 ? 8 : 0) << o->def.name;
    for (int i = 0; i < o->mesh.nbVertices; i++)
      EXPECT_GE(o->mesh.vertices[i].z, -1e-5f) << o->def.name;
    EXPECT_TRUE(meshkitClosed(&o->mesh)) << o->def.name;
  }
  undoBack(1);
  ASSERT_EQ(2, listCount(modDoc.objects));
  int k = 0;
  for (listDef *l = modDoc.objects; l; l = l->next, k++) {
    const obj3dDef *m = &((modObjDef *)l->item)->mesh;
    ASSERT_EQ(before[k]->nbVertices, m->nbVertices);
    ASSERT_EQ(before[k]->nbFaces, m->nbFaces);
    for (int i = 0; i < m->nbVertices; i++)
      expectVec(before[k]->vertices[i], m->vertices[i], "restored");
    obj3dFree(before[k]);
  }

  // Stick: the top face of the newest cube onto the -x face of the other.
  selectionClear(&modDoc);
  modObjDef *fixed = add(meshkitBox(3, 0, 0, 4, 1, 1), "fixed");
  modObjDef *moved = add(meshkitCube(), "moved");
  listAdd(&modDoc.selection, selectionNew(fixed));
  listReverse(&modDoc.selection);
  ASSERT_EQ(moved, selectionFirstObject(&modDoc));
  auto faceFacing = [](const modObjDef *o, vec3dDef n) {
    for (int f = 0; f < o->mesh.nbFaces; f++)
      if (vec3dDot(&o->mesh.faces[f].norm, &n) > 0.99f)
        return f;
    return -1;
  };
  int top = faceFacing(moved, {0, 1, 0}), side = faceFacing(fixed, {-1, 0, 0});
  ASSERT_GE(top, 0);
  ASSERT_GE(side, 0);
  obj3dDef *movedBefore = obj3dCopy(&moved->mesh);
  ASSERT_EQ(1, planeSelRequest(TOOL_STICK_MESH));
  selectionFirst(&modDoc)->face = &moved->mesh.faces[top];
  planeSelOk(0);
  ASSERT_EQ(TOOL_STICK_MESH_2, modDoc.savedToolId);
  EXPECT_EQ(fixed, selectionFirstObject(&modDoc));
  selectionFirst(&modDoc)->face = &fixed->mesh.faces[side];
  planeSelOk(0);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_EQ("Stick meshes faces", appkitLastUndo());
  obj3dComputeFacePlanes(&moved->mesh);
  const face3dDef &f = moved->mesh.faces[top];
  expectVec({1, 0, 0}, f.norm, "opposite normals");
  vec3dDef c = {0, 0, 0};
  for (int i = 0; i < f.nbPoints; i++)
    vec3dAdd(&c, &c, &moved->mesh.vertices[f.vertexIndexes[i]]);
  vec3dScale(&c, 1.0f / f.nbPoints);
  expectVec({3, 0.5f, 0.5f}, c, "faces together");
  undoBack(1);
  modObjDef *back = (modObjDef *)modDoc.objects->item;
  ASSERT_STREQ("moved", back->def.name);
  for (int i = 0; i < movedBefore->nbVertices; i++)
    expectVec(movedBefore->vertices[i], back->mesh.vertices[i], "cube restored");
  obj3dFree(movedBefore);
  appShutdown();
}

// The gizmo tool: drags on the centre, the turn handle and the scale handle
// of the ellipse guide give the move, a whole-degree turn and the scale.
TEST_F(PlaneSelWiredTest, GizmoDragsMoveTurnAndScale)
{
  start("gizmo", 10.0f);
  add(meshkitCube());
  struct caseDef {
    const char *name;
    vec3dDef from, to;
    std::function<void(const mat3dDef &)> check;
  };
  auto guideOf = [](const mat3dDef &m, int i) {
    vec3dDef out;
    vec3dTransform(&out, &modDoc.toolGizmo->guides[i], &m);
    return out;
  };
  auto turnedBy = [&](int degrees) {
    return [=](const mat3dDef &m) {
      vec3dDef h = guideOf(m, 1);
      float want = degrees * 3.14159265f / 180.0f;
      expectVec({5 * cosf(want), 5 * sinf(want), 0}, h, "turn handle");
    };
  };
  const caseDef cases[] = {
      {"move", {0, 0, 0}, {3, -2, 0},
       [](const mat3dDef &m) {
         const float want[12] = {10, 0, 0, 3, 0, 10, 0, -2, 0, 0, 1, 0};
         for (int i = 0; i < 12; i++)
           EXPECT_NEAR(want[i], m.m[i], 1e-4f) << i;
       }},
      {"turn a quarter", {5, 0, 0}, {0, 5, 0}, turnedBy(90)},
      {"turn back", {5, 0, 0}, {0, -5, 0}, turnedBy(270)},
      {"turn to a whole degree", {5, 0, 0}, {5, 1.7f, 0}, turnedBy(19)},
      {"scale", {10, 10, 0}, {20, 5, 0},
       [](const mat3dDef &m) {
         const float want[12] = {20, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0};
         for (int i = 0; i < 12; i++)
           EXPECT_NEAR(want[i], m.m[i], 1e-4f) << i;
       }},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.name);
    toolGizmoSet(toolGizmoCircle());
    setTool(TOOL_GHOST_ELLIPSE);
    int x0, y0, x1, y1;
    pixel(c.from, &x0, &y0);
    pixel(c.to, &x1, &y1);
    drag(x0, y0, x1, y1);
    c.check(modDoc.toolGizmo->matrix);
  }
  // A plane pick starts with the slot cleared.
  ASSERT_TRUE(modDoc.toolGizmo);
  ASSERT_EQ(1, planeSelRequest(TOOL_PLANE_CUT));
  EXPECT_FALSE(modDoc.toolGizmo);
  planeSelCancel(0);
  appShutdown();
}

// The mirror: the picks' plane, the thickness drag, the markers of the
// vertices within the thickness, "No" baking a closed mesh with the plane's
// vertices shared, "Yes" making a live symmetric object whose plane
// vertices cannot be deleted.
TEST_F(PlaneSelWiredTest, MirrorPicksThicknessMarkersAndBothAnswers)
{
  start("miror");
  modObjDef *o = add(tetra());
  mirorStart();
  ASSERT_EQ(TOOL_MIROR, modDoc.toolId);
  EXPECT_FLOAT_EQ(0.1f, modDoc.mirorThickness);
  clickAt({0, 0, 0});
  EXPECT_EQ(std::vector<int>{0}, indices()) << "vertex 0 is named from the start";
  clickAt({1, 0, 0});
  clickAt({0, 1, 0});
  ASSERT_EQ((std::vector<int>{2, 1, 0}), indices());
  plane3dDef plane;
  point3dDef centroid;
  ASSERT_TRUE(planeFromVertices(&o->mesh, 2, 1, 0, &plane, &centroid));
  expectVec({0, 0, 1}, plane.normal, "the plane z = 0");

  // Thickness drags of 40 pixels from 0.1.
  entry(1);
  ASSERT_EQ(TOOL_MIROR_THICKNESS, modDoc.toolId);
  int cx, cy;
  uikitObjCentre(view(), &cx, &cy);
  drag(cx, cy, cx + 40, cy);
  EXPECT_NEAR(2.1f, modDoc.mirorThickness, 1e-5f);
  modDoc.mirorThickness = 0.1f;
  drag(cx, cy, cx - 40, cy);
  EXPECT_NEAR(1.9f, modDoc.mirorThickness, 1e-5f);
  graphObjDef *field = paramField(paramPanel(PP_MIROR), 0);
  ASSERT_TRUE(field);
  field->floatSpin.value = 0.1f;
  onMirorThickness(field);
  EXPECT_FLOAT_EQ(0.1f, modDoc.mirorThickness);

  // "No": the mirrored copy joins the mesh, the three plane vertices shared.
  uikitIdleSteps({[] { stddlgClickButton("No"); }});
  entry(2);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_EQ("Miror object", appkitLastUndo());
  EXPECT_EQ(5, o->mesh.nbVertices);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  EXPECT_TRUE(meshkitClosed(&o->mesh));
  EXPECT_GE(vertexAt(&o->mesh, {0.4f, 0.4f, -1}), 0);

  // "Yes": a symmetric object, its display mesh mirrored.
  modObjDef *s = add(tetra(), "sym");
  mirorStart();
  clickAt({1, 0, 0});
  clickAt({0, 1, 0});
  uikitIdleSteps({[] { stddlgClickButton("Yes"); }});
  mirorOk(0);
  EXPECT_EQ(CSG3D_SYMMETRICAL, s->def.type);
  EXPECT_EQ(2, s->def.intParams[CSG3D_SYM_A]);
  EXPECT_EQ(0, s->def.intParams[CSG3D_SYM_C]);
  refreshViews();
  ASSERT_TRUE(s->displayMesh);
  const obj3dDef *d = s->displayMesh;
  EXPECT_EQ(5, d->nbVertices);
  for (int i = 0; i < d->nbVertices; i++)
    EXPECT_GE(vertexAt(d, {d->vertices[i].x, d->vertices[i].y, -d->vertices[i].z}), 0) << i;

  // Its plane vertices stay.
  setTool(TOOL_VTX_SELECT);
  selectVertices(s, {1});
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  entry(7);
  EXPECT_EQ("Error", seen.title);
  EXPECT_EQ(4, s->mesh.nbVertices);
  appShutdown();
}

// The vertices within the thickness of the plane get markers; those on its
// border do not.
TEST_F(PlaneSelWiredTest, MirrorMarkersGolden)
{
  start("marks", 80.0f);
  add(meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 0.8f, 0.2f, 0.05f, 0.2f, 0.8f, 0.1f, 0.6f, 0.6f, -0.05f},
                   {{0, 2, 1}, {0, 1, 3}, {1, 2, 4}, {2, 0, 5}}));
  mirorStart();
  clickAt({1, 0, 0});
  clickAt({0, 1, 0});
  ASSERT_EQ(3, listCount(modDoc.selection));
  refreshViews();
  int x0, y0, x1, y1;
  pixel({-0.1f, -0.1f, 0}, &x0, &y0);
  pixel({1.1f, 1.1f, 0}, &x1, &y1);
  EXPECT_TRUE(uikitExpectGolden(key(), "mirormarkers.ppm", x0, y1, x1 - x0, y0 - y1, "app"));
  appShutdown();
}

// The vertex commands from the vertex toolbox: delete, merge, a new vertex
// and its undo, the bevel with its panel, the numeric move.
TEST_F(PlaneSelWiredTest, VertexCommandsAndPanels)
{
  start("vtxcmds");
  int count = 0;
  ASSERT_TRUE(toolboxTableOf(TBX_VERTEX, &count));
  EXPECT_EQ(14, count);
  ASSERT_TRUE(toolboxTableOf(TBX_VERTEX_NORMAL, &count));
  EXPECT_EQ(2, count);

  // Delete 2 and 5 (the second record the higher index): those go.
  modObjDef *o = add(meshkitCube());
  setTool(TOOL_VTX_SELECT);
  selectVertices(o, {2, 5});
  entry(7);
  EXPECT_EQ("Remove vertices", appkitLastUndo());
  EXPECT_EQ(6, o->mesh.nbVertices);
  EXPECT_LT(vertexAt(&o->mesh, {0, 1, 0}), 0);
  EXPECT_LT(vertexAt(&o->mesh, {1, 0, 1}), 0);
  EXPECT_EQ(std::vector<int>{0}, indices());

  // Merge 5, 1 and 7: one vertex, which the remaining record names.
  o = add(meshkitCube());
  setTool(TOOL_VTX_SELECT);
  selectVertices(o, {5, 1, 7});
  entry(8);
  EXPECT_EQ(6, o->mesh.nbVertices);
  ASSERT_EQ(1, listCount(modDoc.selection));
  int kept = selectionFirst(&modDoc)->index;
  ASSERT_GE(kept, 0);
  ASSERT_LT(kept, 6);
  // 5 goes into 1 along their edge, which then joins 7: 1 goes into 7.
  expectVec({1, 1, 1}, o->mesh.vertices[kept], "the merged vertex");
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));

  // A new vertex, then undo.
  o = add(meshkitCube(), "fresh");
  setTool(TOOL_VTX_SELECT);
  uikitIdleSteps({[] {
    dialogDef *top = stddlgTop();
    for (int i = 0; i < 3; i++)
      snprintf(stddlgNth(top, GO_INPUT, i)->input.text, GO_INPUT_CHARS, "%d", i + 1);
    stddlgClickButton("Ok");
  }});
  entry(13);
  ASSERT_EQ(9, o->mesh.nbVertices);
  expectVec({1, 2, 3}, o->mesh.vertices[8], "typed");
  EXPECT_EQ(std::vector<int>{8}, indices());
  undoBack(1);
  EXPECT_EQ(8, ((modObjDef *)modDoc.objects->item)->mesh.nbVertices);

  // Bevel: 50 % at first, the new points at the edge midpoints.
  o = (modObjDef *)modDoc.objects->item;
  setTool(TOOL_VTX_SELECT);
  selectVertices(o, {0});
  entry(12);
  ASSERT_EQ(TOOL_VTX_BEVEL, modDoc.toolId);
  graphObjDef *percent = paramField(paramPanel(PP_VTX_BEVEL), 0);
  ASSERT_TRUE(percent);
  EXPECT_FLOAT_EQ(50.0f, percent->floatSpin.value);
  for (vec3dDef p : {vec3dDef{0.5f, 0, 0}, vec3dDef{0, 0.5f, 0}, vec3dDef{0, 0, 0.5f}})
    EXPECT_GE(vertexAt(&o->mesh, p), 0) << p.x << " " << p.y << " " << p.z;
  // Typed 150 is taken as 100: the points reach the far ends.
  percent->floatSpin.value = 150.0f;
  onVtxBevelPercent(percent);
  EXPECT_FLOAT_EQ(100.0f, percent->floatSpin.value);
  EXPECT_FLOAT_EQ(100.0f, getVtxBevelPercent());
  // A second bevel while tool 61 runs: the percentage moves both.
  selectVertices(o, {vertexAt(&o->mesh, {1, 1, 1})});
  // (The entry of the current tool is down: the popup's item runs it.)
  vtxBevel();
  EXPECT_EQ(2, vtxBevelCount());
  percent->floatSpin.value = 20.0f;
  onVtxBevelPercent(percent);
  for (vec3dDef p : {vec3dDef{0.2f, 0, 0}, vec3dDef{0, 0, 0.2f}, vec3dDef{0.8f, 1, 1}, vec3dDef{1, 1, 0.8f}})
    EXPECT_GE(vertexAt(&o->mesh, p), 0) << p.x << " " << p.y << " " << p.z;
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  setTool(TOOL_VTX_SELECT);
  EXPECT_EQ(0, vtxBevelCount()) << "leaving the tool ends the bevel";

  // "Move Vertices" with three "0": no move and no step.
  setTool(TOOL_VTX_MOVE);
  graphObjDef *proceed = paramField(paramPanel(PP_MOVE_VERTICES), 3);
  ASSERT_TRUE(proceed);
  EXPECT_STREQ("0", paramField(paramPanel(PP_MOVE_VERTICES), 0)->input.text);
  int steps = modDoc.undoCount;
  ASSERT_EQ(onMoveVerticesProceed, proceed->button.callback);
  proceed->button.callback(proceed);
  EXPECT_EQ(steps, modDoc.undoCount);
  EXPECT_EQ("Bevel vertices", appkitLastUndo());
  // A typed move makes the box a plain mesh and moves its face planes.
  modObjDef *box = add(meshkitBox(0, 0, 0, 1, 1, 1));
  box->def.type = CSG3D_BOX;
  setTool(TOOL_VTX_MOVE);
  selectVertices(box, {0, 1, 2, 3});
  snprintf(paramField(paramPanel(PP_MOVE_VERTICES), 2)->input.text, GO_INPUT_CHARS, "-1");
  onMoveVerticesProceed(proceed);
  EXPECT_EQ(CSG3D_MESH, box->def.type);
  for (int f = 0; f < box->mesh.nbFaces; f++) {
    const face3dDef &face = box->mesh.faces[f];
    for (int k = 0; k < face.nbPoints; k++)
      EXPECT_NEAR(face.D, vec3dDot(&face.norm, &box->mesh.vertices[face.vertexIndexes[k]]), 1e-4f) << f;
  }
  // A number past the float range is refused, naming its field: nothing
  // moves and no step is recorded.
  snprintf(paramField(paramPanel(PP_MOVE_VERTICES), 1)->input.text, GO_INPUT_CHARS, "nan");
  vec3dDef at = box->mesh.vertices[0];
  steps = modDoc.undoCount;
  std::string warned;
  uikitIdleSteps({[&] {
    warned = stddlgText();
    stddlgClickButton("Ok");
  }});
  onMoveVerticesProceed(proceed);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("dy: nan is out of range (-3.40282e+38 to 3.40282e+38).", warned);
  EXPECT_EQ(steps, modDoc.undoCount);
  EXPECT_EQ(at.y, box->mesh.vertices[0].y);
  EXPECT_EQ(at.z, box->mesh.vertices[0].z);
  appShutdown();
}

// The vertex toolbox column with the "Sel. Vertices" and "Move Vertices"
// panels.
TEST_F(PlaneSelWiredTest, VertexToolboxGolden)
{
  start("vtxgolden");
  modObjDef *o = add(meshkitCube());
  setTool(TOOL_VTX_MOVE);
  selectVertices(o, {3});
  refreshAll();
  harnessDrain();
  graphObjDef *t = &mainWidgets.toolbox, *p = &mainWidgets.paramArea;
  EXPECT_TRUE(uikitExpectGolden(key(), "vertextoolbox.ppm", t->left, t->top, t->width, t->height, "app"));
  EXPECT_TRUE(uikitExpectGolden(key(), "vertexpanels.ppm", p->left, p->top, p->width, p->height, "app"));
  appShutdown();
}

}  // namespace
