// The edge tools as the program wires them: the shell started on the staged
// installation enters edge mode with the mode selector and, with no stand-in
// hooks, picks and drags edges, runs every edge toolbox entry (each mesh
// change undone again), opens the edge popup with a right press and types
// into the edge panels.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "edgepnl.h"
#include "edgetool.h"
#include "edgextrudw.h"
#include "menu.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"
#include "toolbox.h"
#include "toolboxids.h"
#include "undo.h"
#include "viewkit.h"

namespace {

class EdgeToolsWiredTest : public shellStartTest {
 protected:
  modObjDef *obj = NULL;
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  // A grid of 3 x 2 quads of side 1 as the object, seen by view 0 from the
  // front at 40 pixels a unit.
  void start(const char *tag, int type = CSG3D_MESH)
  {
    ASSERT_EQ(1, startStaged(tag));
    obj = modObjNew(&modDoc, type, "grid", meshkitGrid(3, 2));
    ASSERT_TRUE(obj);
    viewDef *v = viewOf(view());
    v->drawMode = VIEW_WIRE_ALL;
    v->orthographic = 1;
    viewSetStdOrientation(view(), 'z');
    v->matrix.m[3] = -1.5f, v->matrix.m[7] = -1.0f, v->matrix.m[11] = 150.0f;
    v->zoom = 40.0f;
  }
  void clickToolbar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  int edge(int a, int b) { return viewkitEdge(&obj->mesh, a, b); }
  void handlePixel(int e, int *x, int *y) { viewkitEdgePixel(view(), &obj->mesh, e, x, y); }

  void select(std::vector<int> edges)
  {
    selectionClear(&modDoc);
    for (int e : edges) {
      selectionDef *s = selectionNew(obj);
      s->index = e;
      listAdd(&modDoc.selection, s);
    }
    rebuildParamArea();
  }
  std::vector<int> selected()
  {
    std::vector<int> out;
    for (listDef *n = modDoc.selection; n; n = n->next)
      out.push_back(((selectionDef *)n->item)->index);
    return out;
  }
  graphObjDef *cell(int panel, int n) { return paramField(paramPanel(panel), n); }
  bool shown(int panel) { return listContains(&getParamArea()->scrollPanel.children, paramPanel(panel)); }
  // Every face plane as recomputed from scratch.
  bool planesCurrent()
  {
    obj3dDef *copy = obj3dCopy(&obj->mesh);
    obj3dComputeFacePlanes(copy);
    bool same = true;
    for (int f = 0; f < copy->nbFaces; f++)
      same = same && copy->faces[f].D == obj->mesh.faces[f].D && copy->faces[f].norm.z == obj->mesh.faces[f].norm.z;
    obj3dFree(copy);
    return same;
  }
  modObjDef *objectNamed(const char *name)
  {
    for (listDef *l = modDoc.objects; l; l = l->next)
      if (!strcmp(((modObjDef *)l->item)->def.name, name))
        return (modObjDef *)l->item;
    return NULL;
  }
};

TEST_F(EdgeToolsWiredTest, TheProgramWiresTheEdgeMode)
{
  start("edgetools");
  EXPECT_EQ(edgeSelectTool, viewToolHandlerOf(TOOL_EDGE_SELECT));
  EXPECT_EQ(edgePathTool, viewToolHandlerOf(TOOL_EDGE_PATH_LAST));
  int count = 0;
  const toolboxEntryDef *table = toolboxTableOf(TBX_EDGE, &count);
  ASSERT_EQ(12, count);
  EXPECT_STREQ("Extrude faces of selected edges", table[11].tip);

  // Edge mode from the mode selector: edge 0 is selected.
  clickToolbar(getModeSelectorToolbox(), MODE_EDGES);
  ASSERT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
  ASSERT_EQ(SEL_EDGES, modDoc.selKind);
  EXPECT_EQ(std::vector<int>{0}, selected());
  EXPECT_TRUE(shown(PP_SEL_EDGES));

  // A click picks an edge by its handle, Shift adds one, a drag moves it.
  int inner = edge(1, 5), x, y;
  handlePixel(inner, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  EXPECT_EQ(std::vector<int>{inner}, selected());
  int other = edge(2, 6), ox, oy;
  handlePixel(other, &ox, &oy);
  harnessKeyDown(key(), ZVK_SHIFT);
  harnessClick(key(), ox, oy);
  harnessDrain();
  harnessKeyUp(key(), ZVK_SHIFT);
  EXPECT_EQ((std::vector<int>{other, inner}), selected());
  undoClear();
  harnessMouseDown(key(), x, y);
  harnessMouseMove(key(), x + 10, y);
  harnessMouseMove(key(), x + 20, y);
  harnessMouseUp(key(), x + 20, y);
  harnessDrain();
  EXPECT_FLOAT_EQ(1.5f, obj->mesh.vertices[1].x);
  EXPECT_FLOAT_EQ(1.5f, obj->mesh.vertices[5].x);
  EXPECT_TRUE(planesCurrent());
  EXPECT_EQ(1, modDoc.undoCount);
  undoBack(1);
  obj = objectNamed("grid");
  ASSERT_TRUE(obj);
  EXPECT_FLOAT_EQ(1.0f, obj->mesh.vertices[1].x);

  // The edge popup from a right press: connected edges.
  select({edge(1, 5)});
  harnessClick(key(), view()->left + view()->width / 2, view()->top + view()->height / 2, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *popup = edgePopupMenu();
  ASSERT_EQ(popup, mainDialog.popup);
  int found = 0;
  for (int i = 0; i < popup->menu.count; i++)
    if (popup->menu.items[i].label && !strcmp(popup->menu.items[i].label, "Select connected edges"))
      found = popup->menu.items[i].callback(popup);
  EXPECT_EQ(1, found);
  popupMenuClose(popup);
  harnessDrain();
  EXPECT_EQ(5, listCount(modDoc.selection));

  // The lasso and move entries choose their tools; the move tool shows its
  // panel.
  clickToolbar(getModeToolbox(), 1);
  EXPECT_EQ(TOOL_EDGE_LASSO, modDoc.toolId);
  clickToolbar(getModeToolbox(), 2);
  EXPECT_EQ(TOOL_EDGE_MOVE, modDoc.toolId);
  EXPECT_TRUE(shown(PP_MOVE_EDGES));
  clickToolbar(getModeToolbox(), 0);
  EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
  appShutdown();
}

// Every command entry of the edge toolbox on a fresh grid with the listed
// edges selected (the last one first), then undone.
TEST_F(EdgeToolsWiredTest, EdgeToolboxEntriesRunTheirCommandsAndUndo)
{
  start("edgecmds");
  clickToolbar(getModeSelectorToolbox(), MODE_EDGES);
  struct caseDef {
    const char *name;
    int entry;
    std::vector<std::pair<int, int>> edges;  // by their end vertices
    std::vector<std::function<void()>> answers;
    int tool, faces;  // after the entry
  };
  auto ok = [](const char *typed) {
    return [typed] {
      strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, typed);
      stddlgClickButton("Ok");
    };
  };
  const caseDef cases[] = {
      {"cut", 3, {{0, 1}, {1, 5}}, {ok("3")}, TOOL_EDGE_SELECT, 6},
      {"edge to face", 5, {{1, 5}}, {[] { stddlgClickButton("1"); }}, TOOL_EDGE_SELECT, 7},
      {"remove", 6, {{1, 5}}, {}, TOOL_EDGE_SELECT, 5},
      {"bevel", 7, {{5, 6}}, {}, TOOL_EDGE_BEVEL, 7},
      {"double", 8, {{5, 6}, {6, 7}}, {}, TOOL_EDGE_PATH_FIRST, 8},
      {"triple", 9, {{5, 6}, {6, 7}}, {}, TOOL_EDGE_PATH_FIRST + 1, 10},
      {"hole", 10, {{5, 6}, {6, 7}}, {}, TOOL_EDGE_PATH_FIRST + 2, 6},
      {"extrude", 11, {{0, 1}}, {[] {
         extrudeEdgesWidgets.subdivisions.intSpin.value = 2;
         stddlgClickButton("Ok");
       }},
       TOOL_EDGE_PATH_LAST, 8},
  };
  for (const caseDef &t : cases) {
    SCOPED_TRACE(t.name);
    modObjDef *o = modObjNew(&modDoc, CSG3D_BOX, t.name, meshkitGrid(3, 2));
    ASSERT_TRUE(o);
    obj = o;
    obj3dDef *before = obj3dCopy(&o->mesh);
    modDoc.toolId = TOOL_EDGE_SELECT;
    rebuildToolboxes();
    std::vector<int> edges;
    for (auto ab : t.edges)
      edges.push_back(edge(ab.first, ab.second));
    select(edges);
    undoClear();
    uikitIdleSteps(t.answers);
    clickToolbar(getModeToolbox(), t.entry);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(t.tool, modDoc.toolId);
    EXPECT_EQ(t.faces, o->mesh.nbFaces);
    EXPECT_EQ(CSG3D_MESH, o->def.type) << "an edit makes the primitive a mesh";
    // The drag tools move what the command made; leaving the tool commits.
    if (t.tool != TOOL_EDGE_SELECT) {
      int x = view()->left + view()->width / 2, y = view()->top + view()->height / 2;
      harnessMouseDown(key(), x, y);
      harnessMouseMove(key(), x - 6, y);
      harnessMouseUp(key(), x - 6, y);
      harnessDrain();
      clickToolbar(getModeToolbox(), 0);
      EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
      EXPECT_FALSE(edgeDoublingInProgress());
      EXPECT_EQ(0, edgeBevelCount());
    }
    EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
    EXPECT_EQ(1, modDoc.undoCount);
    undoBack(1);
    modObjDef *back = objectNamed(t.name);
    ASSERT_TRUE(back);
    EXPECT_TRUE(viewkitMeshEqual(before, &back->mesh));
    obj3dFree(before);
  }

  // Add: a far corner of the pressed vertex, then the select entry gives
  // the edge selection back.
  obj = objectNamed("cut");
  ASSERT_TRUE(obj);
  select({edge(1, 5), edge(2, 6)});
  std::vector<int> kept = selected();
  clickToolbar(getModeToolbox(), 4);
  ASSERT_EQ(TOOL_EDGE_ADD, modDoc.toolId);
  ASSERT_EQ(SEL_VERTICES, modDoc.selKind);
  int x0, y0, x5, y5;
  viewkitPixel(view(), 0, 0, 0, &x0, &y0);
  viewkitPixel(view(), 1, 1, 0, &x5, &y5);
  undoClear();
  harnessMouseDown(key(), x0, y0);
  harnessMouseMove(key(), (x0 + x5) / 2, (y0 + y5) / 2);
  harnessMouseMove(key(), x5, y5);
  harnessMouseUp(key(), x5, y5);
  harnessDrain();
  EXPECT_EQ(7, obj->mesh.nbFaces);
  EXPECT_EQ(1, modDoc.undoCount);
  clickToolbar(getModeToolbox(), 0);
  EXPECT_EQ(SEL_EDGES, modDoc.selKind);
  EXPECT_EQ(kept, selected());
  appShutdown();
}

// The subdivisions typed into "Extrude Edges": the field keeps to 1 and up;
// past the cut's limit the strip is refused with a warning naming the field
// and the limit, and the object stays as it was, with no undo step.
TEST_F(EdgeToolsWiredTest, ExtrudeEdgesRefusesSubdivisionsPastTheLimit)
{
  start("extrudelimit");
  clickToolbar(getModeSelectorToolbox(), MODE_EDGES);
  const struct {
    const char *typed;
    int strip;  // faces added; -1 refused
  } cases[] = {{"0", 1}, {"-1", 1}, {"100000", EDGE_CUT_MAX_PARTS}, {"100001", -1}, {"2147483647", -1}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.typed);
    modDoc.toolId = TOOL_EDGE_SELECT;
    rebuildToolboxes();
    select({edge(0, 1)});
    obj3dDef *before = obj3dCopy(&obj->mesh);
    int type = obj->def.type;
    std::string warning;
    uikitIdleSteps({[&] {
                      graphObjDef *n = &extrudeEdgesWidgets.subdivisions;
                      snprintf(n->intSpin.text, sizeof n->intSpin.text, "%s", t.typed);
                      n->focus = 1;
                      graphObjCommit(n);
                      stddlgClickButton("Ok");
                    },
                    [&] {
                      warning = stddlgText();
                      stddlgClickButton("Ok");
                    }});
    clickToolbar(getModeToolbox(), 11);
    if (t.strip < 0) {
      EXPECT_EQ(0, uikitIdleStepsLeft());
      EXPECT_EQ("Sudivision: " + std::string(t.typed) + " is out of range (1 to 100000).", warning);
      EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
      EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
      EXPECT_EQ(type, obj->def.type) << "no history step either";
      EXPECT_EQ(0, modDoc.undoCount);
    } else {
      EXPECT_EQ(1, uikitIdleStepsLeft()) << "no warning";
      uikitIdleSteps({});
      EXPECT_EQ(TOOL_EDGE_PATH_LAST, modDoc.toolId);
      EXPECT_EQ(before->nbFaces + t.strip, obj->mesh.nbFaces);
      clickToolbar(getModeToolbox(), 0);
      undoBack(1);
      obj = objectNamed("grid");
      ASSERT_TRUE(obj);
    }
    obj3dFree(before);
  }
  appShutdown();
}

TEST_F(EdgeToolsWiredTest, EdgePanelsTypeSelectMoveBevelAndCrease)
{
  start("edgepanels", CSG3D_SDS);
  clickToolbar(getModeSelectorToolbox(), MODE_EDGES);
  int inner = edge(1, 5);
  select({inner});
  ASSERT_TRUE(shown(PP_SEL_EDGES));
  ASSERT_TRUE(shown(PP_SDS_WEIGHT));

  // The edge number typed into its field selects that edge; the same
  // number or one out of range changes nothing.
  graphObjDef *number = cell(PP_SEL_EDGES, 1);
  ASSERT_TRUE(number && number->type == GO_INPUT && number->input.editable);
  obj3dDef *before = obj3dCopy(&obj->mesh);
  undoClear();
  // Typing: the field's text, then its change callback as each key runs it.
  auto typeNumber = [&](const char *text) {
    snprintf(number->input.text, GO_INPUT_CHARS, "%s", text);
    graphObjCall(number->input.changeFn, number);
  };
  const struct {
    const char *typed;
    int want;
  } typed[] = {{"4", 4}, {"4", 4}, {"999", 4}, {"-1", 4}, {"0", 0}};
  for (const auto &t : typed) {
    typeNumber(t.typed);
    EXPECT_EQ(std::vector<int>{t.want}, selected()) << t.typed;
  }
  EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh)) << "selecting by number moves nothing";
  EXPECT_EQ(0, modDoc.undoCount) << "nor records an undo step";
  obj3dFree(before);

  // A typed position moves the edge's midpoint there, in the mesh history,
  // the planes current.
  select({inner});
  graphObjDef *px = cell(PP_SEL_EDGES, 2);
  ASSERT_TRUE(px && px->type == GO_FLOAT_SPIN);
  EXPECT_FLOAT_EQ(1.0f, px->floatSpin.value);
  px->floatSpin.value = 1.25f;
  graphObjCall(px->floatSpin.callback, px);
  EXPECT_FLOAT_EQ(1.25f, obj->mesh.vertices[1].x);
  EXPECT_FLOAT_EQ(1.25f, obj->mesh.vertices[5].x);
  EXPECT_TRUE(planesCurrent());
  // One undo step for the moves of one field in a row.
  px->floatSpin.value = 1.5f;
  graphObjCall(px->floatSpin.callback, px);
  EXPECT_FLOAT_EQ(1.5f, obj->mesh.vertices[1].x);
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("Move edges", modDoc.undoRing[undoRingSlot(modDoc.undoStart)].message);

  // Two records make the fields display only.
  select({inner, edge(2, 6)});
  refreshParamArea();
  EXPECT_FALSE(cell(PP_SEL_EDGES, 1)->input.editable);
  for (int n = 2; n <= 4; n++)
    EXPECT_FALSE(cell(PP_SEL_EDGES, n)->floatSpin.editable) << n;

  // "Set Sharp" then "Set Smooth": the panel reads Sharp, then Smooth again.
  graphObjDef *kind = cell(PP_SDS_WEIGHT, 0);
  graphObjCall(cell(PP_SDS_WEIGHT, 1)->button.callback, cell(PP_SDS_WEIGHT, 1));
  EXPECT_STREQ("Sharp", kind->input.text);
  EXPECT_EQ(255, obj->mesh.edges[inner].attr[2]);
  graphObjCall(cell(PP_SDS_WEIGHT, 2)->button.callback, cell(PP_SDS_WEIGHT, 2));
  EXPECT_STREQ("Smooth", kind->input.text);

  // "Move Edges" moves every end once, with an undo step.
  clickToolbar(getModeToolbox(), 2);
  ASSERT_TRUE(shown(PP_MOVE_EDGES));
  float y1 = obj->mesh.vertices[1].y, y6 = obj->mesh.vertices[6].y;
  snprintf(cell(PP_MOVE_EDGES, 1)->input.text, GO_INPUT_CHARS, "0.5");
  snprintf(cell(PP_MOVE_EDGES, 2)->input.text, GO_INPUT_CHARS, "nan");
  undoClear();
  graphObjCall(cell(PP_MOVE_EDGES, 3)->button.callback, cell(PP_MOVE_EDGES, 3));
  EXPECT_FLOAT_EQ(y1 + 0.5f, obj->mesh.vertices[1].y);
  EXPECT_FLOAT_EQ(y6 + 0.5f, obj->mesh.vertices[6].y);
  EXPECT_FALSE(isnan(obj->mesh.vertices[1].z)) << "a typed nan reads as 0";
  EXPECT_TRUE(planesCurrent());
  EXPECT_EQ(1, modDoc.undoCount);

  // "Bevel": the command shows 50; a drag 30 pixels left shows 60; a typed
  // value moves the bevel.
  select({edge(5, 6)});
  clickToolbar(getModeToolbox(), 7);
  ASSERT_EQ(TOOL_EDGE_BEVEL, modDoc.toolId);
  ASSERT_TRUE(shown(PP_EDGE_BEVEL));
  graphObjDef *percent = cell(PP_EDGE_BEVEL, 0);
  EXPECT_FLOAT_EQ(50.0f, percent->floatSpin.value);
  int x = view()->left + view()->width / 2, y = view()->top + view()->height / 2;
  harnessMouseDown(key(), x, y);
  harnessMouseMove(key(), x - 30, y);
  harnessMouseUp(key(), x - 30, y);
  harnessDrain();
  EXPECT_FLOAT_EQ(60.0f, percent->floatSpin.value);
  obj3dDef *at60 = obj3dCopy(&obj->mesh);
  percent->floatSpin.value = 20.0f;
  graphObjCall(percent->floatSpin.callback, percent);
  EXPECT_FALSE(viewkitMeshEqual(at60, &obj->mesh));
  obj3dFree(at60);
  clickToolbar(getModeToolbox(), 0);
  EXPECT_EQ(0, edgeBevelCount());
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));

  // On a primitive the typed position and "Proceed" make it a plain mesh,
  // so that a rebuild of the primitive cannot drop the edit.
  obj = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitGrid(1, 1));
  ASSERT_TRUE(obj);
  select({edge(0, 1)});
  refreshParamArea();
  px->floatSpin.value = 0.75f;
  graphObjCall(px->floatSpin.callback, px);
  EXPECT_FLOAT_EQ(0.25f, obj->mesh.vertices[0].x);
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  obj = modObjNew(&modDoc, CSG3D_BOX, "box2", meshkitGrid(1, 1));
  ASSERT_TRUE(obj);
  select({edge(0, 1)});
  clickToolbar(getModeToolbox(), 2);
  graphObjCall(cell(PP_MOVE_EDGES, 3)->button.callback, cell(PP_MOVE_EDGES, 3));
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  EXPECT_TRUE(planesCurrent());
  appShutdown();
}

// An edge command run while the add tool is under way (its vertex record
// shown, the edge selection set aside) ends the add first: it works on the
// selected edge and leaves what it leaves with nothing pending.
TEST_F(EdgeToolsWiredTest, AnEdgeCommandRunWhileAnEdgeIsAddedWorksOnTheSelectedEdge)
{
  start("edgepending");
  clickToolbar(getModeSelectorToolbox(), MODE_EDGES);
  const struct {
    const char *name;
    int entry;
    std::function<void()> answer;  // NULL: the command asks nothing
  } cases[] = {
      {"cut", 3,
       [] {
         strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, "2");
         stddlgClickButton("Ok");
       }},
      {"edge to face", 5, [] { stddlgClickButton("1"); }},
      {"remove", 6, NULL},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.name);
    obj3dDef *result[2] = {NULL, NULL};
    for (int pending : {0, 1}) {
      SCOPED_TRACE(pending ? "adding an edge" : "nothing pending");
      obj = modObjNew(&modDoc, CSG3D_MESH, t.name, meshkitGrid(3, 2));
      ASSERT_TRUE(obj);
      modDoc.toolId = TOOL_EDGE_SELECT;
      rebuildToolboxes();
      select({edge(1, 5)});
      if (pending) {
        edgeAdd();
        ASSERT_EQ(TOOL_EDGE_ADD, modDoc.toolId);
        ASSERT_EQ(SEL_VERTICES, modDoc.selKind);
      }
      if (t.answer)
        uikitIdleSteps({t.answer});
      clickToolbar(getModeToolbox(), t.entry);
      EXPECT_EQ(0, uikitIdleStepsLeft());
      EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
      EXPECT_EQ(SEL_EDGES, modDoc.selKind);
      EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
      result[pending] = obj3dCopy(&obj->mesh);
      modDocRemoveObject(&modDoc, obj);
      obj = NULL;
    }
    ASSERT_TRUE(result[0] && result[1]);
    EXPECT_TRUE(viewkitMeshEqual(result[0], result[1]));
    obj3dFree(result[0]);
    obj3dFree(result[1]);
  }
  appShutdown();
}

}  // namespace
