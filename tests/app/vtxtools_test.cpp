// The vertex tools as the program wires them: the shell started on the
// staged installation enters vertex mode with the mode selector and, with
// no stand-in hooks, selects, moves, grabs, lassos, scales and rotates
// vertices with tools chosen from the vertex popup; then the scale and
// rotate gizmos as the views draw them.
#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "edgetool.h"
#include "facetool.h"
#include "meshkit.h"
#include "modobj.h"
#include "morph.h"
#include "scenefile.h"
#include "skeleton.h"
#include "txtproj.h"
#include "undo.h"
#include "viewkit.h"
#include "vtxtbx.h"
#include "vtxtools.h"

namespace {

class VtxWiredTest : public shellStartTest {
 protected:
  modObjDef *obj = nullptr;

  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  // Starts the program, puts the box -10..10 in the scene as a primitive and
  // enters vertex mode with the mode selector.
  void startInVertexMode()
  {
    ASSERT_EQ(1, startStaged("vtxtools"));
    obj = modObjNew(&modDoc, CSG3D_BOX, "Box", meshkitBox(-10, -10, -10, 10, 10, 10));
    ASSERT_TRUE(obj);
    viewDef *v = viewOf(view());
    viewSetStdOrientation(view(), 'z');
    v->orthographic = 1;
    v->zoom = 4.0f;
    v->drawMode = VIEW_WIRE_ALL;
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(getModeSelectorToolbox(), 0, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
    ASSERT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
    ASSERT_EQ(SEL_VERTICES, modDoc.selKind);
  }
  void pixel(const vec3dDef &p, int *x, int *y) { viewPixelOf(view(), &p, x, y); }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  // Opens the vertex popup with a right click and chooses item i.
  void popup(int item)
  {
    int cx, cy;
    uikitObjCentre(view(), &cx, &cy);
    harnessClick(key(), cx + 60, cy + 50, RAW_BUTTON_RIGHT);
    harnessDrain();
    graphObjDef *m = vertexPopupMenu();
    ASSERT_TRUE(m->menu.isOpen);
    int x = m->left + 20, y = m->top + 3 + item * lineHeight + lineHeight / 2;
    harnessMouseMove(key(), x, y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
  int selectedCount() { return listCount(modDoc.selection); }
};

// Items of the vertex popup.
enum { ITEM_SELECT = 2, ITEM_LASSO = 3, ITEM_MOVE = 8, ITEM_GRAB = 9, ITEM_SCALE = 12 };

TEST_F(VtxWiredTest, SelectMoveGrabLassoScaleAndRotateFromThePopup)
{
  startInVertexMode();
  obj3dDef *mesh = &obj->mesh;
  // Select the corner (10, 10, z) nearest the view.
  int x, y;
  pixel({10, 10, 10}, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  ASSERT_EQ(1, selectedCount());
  int v = selectionFirst(&modDoc)->index;
  EXPECT_EQ(10.0f, mesh->vertices[v].x);
  EXPECT_EQ(10.0f, mesh->vertices[v].y);

  // Move it 8 pixels (2 units) to the right.
  popup(ITEM_MOVE);
  ASSERT_EQ(TOOL_VTX_MOVE, modDoc.toolId);
  drag(x, y, x + 8, y);
  EXPECT_EQ(12.0f, mesh->vertices[v].x);
  EXPECT_EQ("Move vertices", appkitLastUndo());
  EXPECT_EQ(CSG3D_MESH, obj->def.type) << "an edited primitive becomes a mesh";

  // Grab it back: its neighbours within the grab radius follow.
  popup(ITEM_GRAB);
  ASSERT_EQ(TOOL_VTX_GRAB, modDoc.toolId);
  ASSERT_GT(modDoc.grabRadius, 0.0f);
  modDoc.grabRadius = 40.0f;
  vec3dDef before[8];
  for (int i = 0; i < 8; i++)
    before[i] = mesh->vertices[i];
  pixel(mesh->vertices[v], &x, &y);
  drag(x, y, x - 8, y);
  EXPECT_EQ(10.0f, mesh->vertices[v].x);
  int followed = 0;
  for (int i = 0; i < 8; i++)
    followed += i != v && mesh->vertices[i].x < before[i].x;
  EXPECT_EQ(7, followed) << "every corner lies within 40 of it";

  // Lasso the whole box.
  popup(ITEM_LASSO);
  ASSERT_EQ(TOOL_VTX_LASSO, modDoc.toolId);
  int x0, y0, x1, y1;
  pixel({-15, -15, 0}, &x0, &y0);
  pixel({15, 15, 0}, &x1, &y1);
  harnessMouseDown(key(), x0, y0);
  harnessMouseMove(key(), x1, y0);
  harnessMouseMove(key(), x1, y1);
  harnessMouseMove(key(), x0, y1);
  harnessMouseUp(key(), x0, y1);
  harnessDrain();
  EXPECT_EQ(8, selectedCount());

  // Scale: the handle dragged halfway to the centre halves the box.
  popup(ITEM_SCALE);
  ASSERT_EQ(TOOL_VTX_SCALE, modDoc.toolId);
  EXPECT_EQ("Scale vertices", appkitLastUndo());
  vec3dDef lo, hi;
  obj3dBoundingBox(mesh, &lo, &hi);
  vec3dDef centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  pixel(hi, &x, &y);
  int cx, cy;
  pixel(centre, &cx, &cy);
  drag(x, y, (x + cx) / 2, (y + cy) / 2);
  float f = getVtxScaleFactor();
  EXPECT_TRUE(f > 0.3f && f < 0.9f) << f;
  vec3dDef lo2, hi2;
  obj3dBoundingBox(mesh, &lo2, &hi2);
  EXPECT_NEAR((hi.x - lo.x) * f, hi2.x - lo2.x, 1e-3);

  // Rotate (the toolbox's entry; the popup has none): a quarter turn.
  vtxRotate();
  ASSERT_EQ(TOOL_VTX_ROTATE, modDoc.toolId);
  EXPECT_EQ("rotate vertices", appkitLastUndo());
  obj3dBoundingBox(mesh, &lo, &hi);
  vec3dDef c = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0};
  pixel(hi, &x, &y);
  pixel(c, &cx, &cy);
  drag(x, y, cx - (y - cy), cy + (x - cx));
  int a = getVtxRotateAngle();
  EXPECT_TRUE(abs(a - 90) <= 3 || abs(a - 270) <= 3) << a;

  // Back to the select tool from the popup.
  popup(ITEM_SELECT);
  EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
  appShutdown();
}

TEST_F(VtxWiredTest, GizmosInDrawModes0And3)
{
  startInVertexMode();
  // The front face's four corners.
  selectionClear(&modDoc);
  obj3dDef *mesh = &obj->mesh;
  for (int i = 0; i < mesh->nbVertices; i++)
    if (mesh->vertices[i].z < 0) {
      selectionDef *s = selectionNew(obj);
      s->index = i;
      listAdd(&modDoc.selection, s);
    }
  ASSERT_EQ(4, selectedCount());
  viewDef *v = viewOf(view());
  v->showMarkers = 1;
  const struct {
    int (*start)();
    int mode;
    const char *golden;
  } cases[] = {{vtxScale, VIEW_WIRE_ALL, "vtxscale0.ppm"},
               {vtxScale, VIEW_FLAT, "vtxscale3.ppm"},
               {vtxRotate, VIEW_WIRE_ALL, "vtxrotate0.ppm"},
               {vtxRotate, VIEW_FLAT, "vtxrotate3.ppm"}};
  for (const auto &c : cases) {
    c.start();
    v->drawMode = c.mode;
    v->orthographic = c.mode == VIEW_WIRE_ALL;
    v->zoom = 4.0f;
    viewDraw(view());
    // Around the handle (10, 10, -10) and the centre (0, 0, -10).
    int hx, hy, cx, cy;
    pixel({10, 10, -10}, &hx, &hy);
    pixel({0, 0, -10}, &cx, &cy);
    uikitExpectGolden(key(), c.golden, cx - 20, hy - 20, hx - cx + 40, cy - hy + 40, "app");
  }
  appShutdown();
}

// What names the box's vertices by number follows the vertex commands: a
// skinned box with a vertex deleted saves, loads and keeps its bones, each
// weight on the vertex it was on; morph entries follow (the deleted
// vertex's goes).
TEST_F(VtxWiredTest, DeletingAVertexKeepsBonesAndMorphsOnTheirVertices)
{
  startInVertexMode();
  obj3dDef *mesh = &obj->mesh;
  ASSERT_EQ(8, mesh->nbVertices);
  obj->skeleton = boneNewRoot(mesh);
  ASSERT_TRUE(obj->skeleton);
  ASSERT_EQ(8, obj->skeleton->nbVertices);
  float weightOf[8];
  for (int i = 0; i < 8; i++) {
    obj->skeleton->weights[i] = weightOf[obj->skeleton->vertexIndexes[i]] = 0.1f * (float)(i + 1);
  }
  morphTargetDef *morph = morphTargetNew(NULL, "lift");
  for (int v : {2, 6, 7}) {
    vec3dDef d = {0, 0, (float)v};
    morphTargetAddVertex(morph, v, &d);
  }
  obj->morphs = (morphTargetDef **)memCalloc(1, sizeof(morphTargetDef *));
  obj->morphs[0] = morph;
  obj->morphCount = 1;

  selectionClear(&modDoc);
  selectionDef *s = selectionNew(obj);
  s->index = 2;
  listAdd(&modDoc.selection, s);
  vtxDel();
  ASSERT_EQ(7, mesh->nbVertices);
  // Old vertex v > 2 is now v - 1.
  auto old = [](int v) { return v < 2 ? v : v + 1; };
  auto expectBones = [&](const modObjDef *o, const char *when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(o->skeleton);
    const boneDef *b = o->skeleton;
    ASSERT_EQ(7, b->nbVertices);
    for (int i = 0; i < b->nbVertices; i++) {
      int v = b->vertexIndexes[i];
      ASSERT_TRUE(v >= 0 && v < 7) << v;
      EXPECT_FLOAT_EQ(weightOf[old(v)], b->weights[i]) << v;
    }
    ASSERT_EQ(1, o->morphCount);
    const morphTargetDef *m = o->morphs[0];
    ASSERT_EQ(2, m->count);
    EXPECT_EQ(5, m->indices[0]);
    EXPECT_FLOAT_EQ(6, m->deltas[0].z);
    EXPECT_EQ(6, m->indices[1]);
    EXPECT_FLOAT_EQ(7, m->deltas[1].z);
  };
  expectBones(obj, "after the delete");

  std::string file = testTempDir("vtxdelbones") + "/skinned.3de";
  ASSERT_TRUE(sceneSave(&modDoc, file.c_str()));
  ASSERT_TRUE(sceneLoad(&modDoc, file.c_str()));
  EXPECT_STREQ("", sceneLoadMessage());  // nothing had to be dropped
  ASSERT_EQ(1, listCount(modDoc.objects));
  expectBones((modObjDef *)modDoc.objects->item, "after a save and load");
  appShutdown();
}

// The commands that renumber the mesh keep what names it by number where the
// user put it, through a save and a load: each weight stays with the corner
// it was on (a removed corner's goes), the morph entry with the corner it
// moves, a projector on the faces made from its faces (a deleted face leaves
// its list, a split face's pieces stay on it).
TEST_F(VtxWiredTest, RenumberingCommandsKeepBonesMorphsAndProjectors)
{
  struct caseDef {
    const char *name;
    int selKind, index;   // the one record: a vertex, an edge (from), a face
    int (*command)();
    int corners;          // corners of the box left
  } cases[] = {
      {"vertex bevel", SEL_VERTICES, 0, vtxBevel, 7},
      {"edge bevel", SEL_EDGES, 0, edgeBevel, 6},
      {"face delete", SEL_FACES, 2, faceDel, 8},
      {"face split middle", SEL_FACES, 2, faceMid, 8},
  };
  startInVertexMode();
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.name);
    modDocEndPendingTool(&modDoc);
    while (modDoc.objects)
      modDocRemoveObject(&modDoc, (modObjDef *)modDoc.objects->item);
    obj = modObjNew(&modDoc, CSG3D_MESH, "Box", meshkitBox(-10, -10, -10, 10, 10, 10));
    ASSERT_TRUE(obj);
    obj3dDef *mesh = &obj->mesh;
    ASSERT_EQ(8, mesh->nbVertices);
    ASSERT_EQ(6, mesh->nbFaces);
    // Each corner's weight and each face's tag, by where they are.
    auto key = [](const vertex3dDef &p) { return (int)(p.x > 0) + 2 * (p.y > 0) + 4 * (p.z > 0); };
    float weightAt[8];
    obj->skeleton = boneNewRoot(mesh);
    ASSERT_EQ(8, obj->skeleton->nbVertices);
    for (int i = 0; i < 8; i++)
      obj->skeleton->weights[i] = weightAt[key(mesh->vertices[obj->skeleton->vertexIndexes[i]])] = 0.1f * (i + 1);
    const int moved = 7;
    int movedAt = key(mesh->vertices[moved]);
    morphTargetDef *morph = morphTargetNew(NULL, "lift");
    vec3dDef d = {0, 0, 3};
    morphTargetAddVertex(morph, moved, &d);
    obj->morphs = (morphTargetDef **)memCalloc(1, sizeof(morphTargetDef *));
    obj->morphs[0] = morph;
    obj->morphCount = 1;
    for (int i = 0; i < 6; i++)
      mesh->faces[i].red = (uint8_t)(10 * (i + 1));
    txtProjDef *p = txtProjNew(NULL, "decal");
    p->faces = (int *)memAlloc(2 * sizeof(int));
    p->faces[0] = 2, p->faces[1] = 5;
    p->faceCount = 2;
    obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
    obj->projectors[0] = p;
    obj->projectorCount = 1;
    const uint8_t covered[] = {30, 60};
    int index = c.index;
    if (c.selKind == SEL_EDGES)  // the first edge away from the moved corner
      while (index < mesh->nbEdges && (mesh->edges[index].vertex0 == moved || mesh->edges[index].vertex1 == moved))
        index++;

    selectionClear(&modDoc);
    modDoc.selKind = c.selKind;
    selectionDef *s = selectionNew(obj);
    if (c.selKind == SEL_FACES)
      s->face = &mesh->faces[index];
    else
      s->index = index;
    listAdd(&modDoc.selection, s);
    c.command();
    modDocEndPendingTool(&modDoc);

    auto expectFollowed = [&](const modObjDef *o, const char *when) {
      SCOPED_TRACE(when);
      const obj3dDef *m = &o->mesh;
      int corners = 0;
      for (int v = 0; v < m->nbVertices; v++)
        corners += fabsf(m->vertices[v].x) == 10 && fabsf(m->vertices[v].y) == 10 && fabsf(m->vertices[v].z) == 10;
      EXPECT_EQ(c.corners, corners);
      ASSERT_TRUE(o->skeleton);
      EXPECT_EQ(c.corners, o->skeleton->nbVertices);
      for (int i = 0; i < o->skeleton->nbVertices; i++) {
        int v = o->skeleton->vertexIndexes[i];
        ASSERT_TRUE(v >= 0 && v < m->nbVertices) << v;
        EXPECT_FLOAT_EQ(weightAt[key(m->vertices[v])], o->skeleton->weights[i]) << "weight on vertex " << v;
      }
      ASSERT_EQ(1, o->morphCount);
      ASSERT_EQ(1, o->morphs[0]->count);
      int v = o->morphs[0]->indices[0];
      ASSERT_TRUE(v >= 0 && v < m->nbVertices) << v;
      EXPECT_EQ(movedAt, key(m->vertices[v]));
      EXPECT_EQ(10.0f, fabsf(m->vertices[v].x));
      // The projector covers exactly the faces tagged as faces 2 and 5 were
      // (the deleted face's tag is gone).
      ASSERT_EQ(1, o->projectorCount);
      const txtProjDef *q = o->projectors[0];
      std::vector<int> mine;
      for (int j = 0; j < m->nbFaces; j++)
        if (m->faces[j].red == covered[0] || m->faces[j].red == covered[1])
          mine.push_back(j);
      std::vector<int> listed(q->faces, q->faces + q->faceCount);
      EXPECT_EQ(mine, listed);
    };
    expectFollowed(obj, "after the command");
    if (c.selKind == SEL_VERTICES) {  // the record names a corner of the bevel
      ASSERT_EQ(1, listCount(modDoc.selection));
      int v = selectionFirst(&modDoc)->index;
      ASSERT_TRUE(v >= 0 && v < mesh->nbVertices) << v;
      const vertex3dDef &at = mesh->vertices[v];
      EXPECT_FALSE(fabsf(at.x) == 10 && fabsf(at.y) == 10 && fabsf(at.z) == 10) << "not a corner of the box";
    }
    if (c.command == faceDel) {
      EXPECT_EQ(1, obj->projectors[0]->faceCount) << "the deleted face leaves the list";
    }
    std::string file = testTempDir("renumber") + "/renumbered.3de";
    ASSERT_TRUE(sceneSave(&modDoc, file.c_str()));
    ASSERT_TRUE(sceneLoad(&modDoc, file.c_str()));
    EXPECT_STREQ("", sceneLoadMessage());
    ASSERT_EQ(1, listCount(modDoc.objects));
    obj = (modObjDef *)modDoc.objects->item;
    expectFollowed(obj, "after a save and load");
  }
  appShutdown();
}

// The vertex and edge bevels, each on the selection of one record.
const struct bevelCaseDef {
  const char *name;
  int selKind;
  int (*command)();
} bevelCases[] = {{"vertex bevel", SEL_VERTICES, vtxBevel}, {"edge bevel", SEL_EDGES, edgeBevel}};

// The scene becomes obj alone (type, mesh), no tool pending, and the
// selection its one record of kind naming index.
void onlyObjectSelected(modObjDef **obj, int type, obj3dDef *mesh, int kind, int index)
{
  modDocEndPendingTool(&modDoc);
  while (modDoc.objects)
    modDocRemoveObject(&modDoc, (modObjDef *)modDoc.objects->item);
  *obj = modObjNew(&modDoc, type, "Bevelled", mesh);
  ASSERT_TRUE(*obj);
  selectionClear(&modDoc);
  modDoc.selKind = kind;
  selectionDef *s = selectionNew(*obj);
  s->index = index;
  listAdd(&modDoc.selection, s);
}

// The bevels and Delete renumber the vertices: a symmetric box whose mirror
// lies on x = 10 keeps it there when a corner or an edge of its x = -10 side
// is bevelled, or that corner deleted, through a save and a load.
TEST_F(VtxWiredTest, BevelsAndDeleteKeepTheMirrorPlaneOnItsVertices)
{
  startInVertexMode();
  std::vector<bevelCaseDef> cases(std::begin(bevelCases), std::end(bevelCases));
  cases.push_back({"vertex delete", SEL_VERTICES, vtxDel});
  for (const bevelCaseDef &c : cases) {
    SCOPED_TRACE(c.name);
    obj3dDef *box = meshkitBox(-10, -10, -10, 10, 10, 10);
    // Corner 0, or the first edge of the x = -10 side.
    int index = 0;
    if (c.selKind == SEL_EDGES)
      while (index < box->nbEdges && (box->vertices[box->edges[index].vertex0].x != -10 ||
                                      box->vertices[box->edges[index].vertex1].x != -10))
        index++;
    ASSERT_TRUE(c.selKind == SEL_EDGES ? index < box->nbEdges : box->vertices[0].x == -10);
    onlyObjectSelected(&obj, CSG3D_SYMMETRICAL, box, c.selKind, index);
    const obj3dDef *mesh = &obj->mesh;
    // The plane on three corners at x = 10, after a corner at x = -10.
    std::vector<int> onPlane;
    for (int v = 0; v < mesh->nbVertices; v++)
      if (mesh->vertices[v].x == 10)
        onPlane.push_back(v);
    ASSERT_EQ(4u, onPlane.size());
    ASSERT_GT(onPlane[0], 0) << "a vertex before the plane's goes";
    for (int k = 0; k < 3; k++)
      obj->def.intParams[CSG3D_SYM_A + k] = onPlane[k];
    const std::string plane = appkitPlaneText(obj);
    c.command();
    modDocEndPendingTool(&modDoc);
    if (c.command == vtxDel)
      EXPECT_EQ(7, mesh->nbVertices) << "deleted";
    else
      EXPECT_GT(mesh->nbVertices, 8) << "bevelled";
    EXPECT_EQ(CSG3D_SYMMETRICAL, obj->def.type);
    EXPECT_EQ(plane, appkitPlaneText(obj)) << "after the command";

    std::string file = testTempDir("symbevel") + "/bevelled.3de";
    ASSERT_TRUE(sceneSave(&modDoc, file.c_str()));
    ASSERT_TRUE(sceneLoad(&modDoc, file.c_str()));
    ASSERT_EQ(1, listCount(modDoc.objects));
    obj = (modObjDef *)modDoc.objects->item;
    EXPECT_EQ(plane, appkitPlaneText(obj)) << "after a save and load";
  }
  appShutdown();
}

// A bevel takes its vertex (or its edge's ends) out of the mesh: of one of
// the three vertices that hold a symmetric object's mirror plane it is
// refused as Delete refuses that vertex, with the same message, no undo
// step and the object as it was (the plane would lean on the new vertices,
// which the bevel drag moves: it tilted, or, for the edge across the depth
// at 100 %, two of its vertices met).  A half box 2 deep in x, its mirror
// on x = 10.
TEST_F(VtxWiredTest, BevelsRefuseAVertexOfTheMirrorPlane)
{
  startInVertexMode();
  struct refusalDef {
    const char *name;
    int selKind;
    int (*command)();
  };
  const refusalDef commands[] = {{"delete", SEL_VERTICES, vtxDel}, {bevelCases[0].name, SEL_VERTICES, vtxBevel},
                                 {bevelCases[1].name, SEL_EDGES, edgeBevel}};
  std::string deleteSays;
  for (const refusalDef &c : commands) {
    SCOPED_TRACE(c.name);
    obj3dDef *box = meshkitBox(8, -10, -10, 10, 10, 10);
    std::vector<int> onPlane;
    for (int v = 0; v < box->nbVertices; v++)
      if (box->vertices[v].x == 10)
        onPlane.push_back(v);
    ASSERT_EQ(4u, onPlane.size());
    // The plane's first vertex, or the edge from it across the depth.
    int index = onPlane[0];
    if (c.selKind == SEL_EDGES) {
      index = 0;
      while (index < box->nbEdges && !(box->edges[index].vertex0 == onPlane[0] &&
                                       box->vertices[box->edges[index].vertex1].x == 8) &&
             !(box->edges[index].vertex1 == onPlane[0] && box->vertices[box->edges[index].vertex0].x == 8))
        index++;
      ASSERT_LT(index, box->nbEdges);
    }
    onlyObjectSelected(&obj, CSG3D_SYMMETRICAL, box, c.selKind, index);
    for (int k = 0; k < 3; k++)
      obj->def.intParams[CSG3D_SYM_A + k] = onPlane[k];
    const std::string plane = appkitPlaneText(obj);
    obj3dDef *before = obj3dCopy(&obj->mesh);
    undoClear();
    std::string said;
    uikitIdleSteps({[&] {
      said = stddlgText();
      stddlgClickButton("Ok");
    }});
    c.command();
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "a warning";
    if (c.command == vtxDel)
      deleteSays = said;
    EXPECT_EQ("The vertices that define the miror plane cannot be removed", said);
    EXPECT_EQ(deleteSays, said);
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_EQ(CSG3D_SYMMETRICAL, obj->def.type);
    EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
    EXPECT_EQ(plane, appkitPlaneText(obj));
    obj3dFree(before);
    modDocEndPendingTool(&modDoc);
  }
  appShutdown();
}

// A bevel begun again under its own tool after a script or a command ended
// the earlier one is pending work again: removing its object ends it, so no
// record is left pointing into the freed mesh.
TEST_F(VtxWiredTest, ABevelBegunAgainAfterItsWorkWasEndedEndsWithItsObject)
{
  startInVertexMode();
  for (const bevelCaseDef &c : bevelCases) {
    SCOPED_TRACE(c.name);
    int (*count)() = c.selKind == SEL_EDGES ? edgeBevelCount : vtxBevelCount;
    onlyObjectSelected(&obj, CSG3D_MESH, meshkitBox(-10, -10, -10, 10, 10, 10), c.selKind, 0);
    c.command();
    ASSERT_EQ(1, count());
    modDocEndPendingTool(&modDoc);
    ASSERT_EQ(0, count());
    selectionClear(&modDoc);
    modDoc.selKind = c.selKind;
    selectionDef *s = selectionNew(obj);
    s->index = 0;
    listAdd(&modDoc.selection, s);
    c.command();
    ASSERT_EQ(1, count());
    modDocRemoveObject(&modDoc, obj);
    obj = NULL;
    EXPECT_EQ(0, count()) << "the bevel's records outlive their mesh";
  }
  appShutdown();
}

// A bevel the mesh refuses (a corner of one face, a border edge) changes
// nothing: no undo step, and the primitive keeps its type and its mesh.
TEST_F(VtxWiredTest, RefusedBevelsLeaveNoStepAndKeepThePrimitive)
{
  startInVertexMode();
  for (const bevelCaseDef &c : bevelCases) {
    SCOPED_TRACE(c.name);
    onlyObjectSelected(&obj, CSG3D_GRID, meshkitGrid(1, 1), c.selKind, 0);  // corner 0, edge 0
    obj3dDef *before = obj3dCopy(&obj->mesh);
    undoClear();
    c.command();
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_EQ(CSG3D_GRID, obj->def.type);
    EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
    EXPECT_EQ(c.selKind == SEL_EDGES ? TOOL_EDGE_SELECT : TOOL_VTX_SELECT, modDoc.toolId);
    obj3dFree(before);
  }
  appShutdown();
}

}  // namespace
