// The face panels, the face popup's selection commands, the "Faces
// Statistics" dialog and the face-selection sub-mode as the program wires
// them: the shell started on the staged installation, no stand-in for what
// they build (the projector editor's steps of the sub-mode are stand-ins
// until that editor is built).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "button.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "dialog.h"
#include "faceextr.h"
#include "facepanels.h"
#include "facepopup.h"
#include "facestats.h"
#include "facetool.h"
#include "menu.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"
#include "projrec.h"
#include "selist.h"
#include "toolbox.h"
#include "txtproj.h"
#include "viewpopup.h"
#include "zvmem.h"

namespace {

class FacePanelsWiredTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  // An object in the first view, seen from +z in wireframe, 40 pixels a unit.
  modObjDef *place(const char *name, obj3dDef *mesh)
  {
    modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, name, mesh);
    viewDef *v = viewOf(view());
    v->drawMode = VIEW_WIRE_ALL;
    v->orthographic = 1;
    viewSetStdOrientation(view(), 'z');
    v->matrix.m[3] = -1.5f, v->matrix.m[7] = -1.0f, v->matrix.m[11] = 150.0f;
    v->zoom = 40.0f;
    return o;
  }
  // Face mode on o with the listed faces selected, in tool id.
  void selectFaces(modObjDef *o, std::vector<int> faces, int tool = TOOL_FACE_SELECT)
  {
    selectionClear(&modDoc);
    for (int f : faces) {
      selectionDef *s = selectionNew(o);
      s->face = &o->mesh.faces[f];
      listAppend(&modDoc.selection, s);
    }
    modDoc.selKind = SEL_FACES;
    modDoc.toolId = tool;
    rebuildToolboxes();
  }
  void centre(modObjDef *o, int f, int *x, int *y)
  {
    const face3dDef *face = &o->mesh.faces[f];
    vec3dDef c = {0, 0, 0};
    for (int k = 0; k < face->nbPoints; k++) {
      const vec3dDef &p = o->mesh.vertices[face->vertexIndexes[k]];
      c.x += p.x / face->nbPoints, c.y += p.y / face->nbPoints, c.z += p.z / face->nbPoints;
    }
    viewPixelOf(view(), &c, x, y);
  }
  void clickFace(modObjDef *o, int f)
  {
    int x, y;
    centre(o, f, &x, &y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
  void clickToolbar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  // Types into a field of the parameter area, scrolled to its top or its
  // end (the tool's panel comes last) first as the user would.
  void typeInto(graphObjDef *f, const char *text, int scroll = 1000) { appkitTypeInto(f, text, scroll); }
  void rightPress()
  {
    harnessClick(key(), view()->left + view()->width / 2, view()->top + view()->height / 2, RAW_BUTTON_RIGHT);
    harnessDrain();
  }
  // The faces the selection names, in list order.
  std::vector<int> selected()
  {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      out.push_back(s->object ? obj3dFaceIndex(&s->object->mesh, s->face) : -1);
    }
    return out;
  }
  std::vector<std::string> popupLabels()
  {
    std::vector<std::string> out;
    graphObjDef *p = newFacePopupMenu();
    for (int i = 0; i < p->menu.count; i++)
      out.push_back(p->menu.items[i].label ? p->menu.items[i].label : "");
    return out;
  }
  // Clicks the open popup's entry with that label.
  void popupEntry(const char *label)
  {
    graphObjDef *p = newFacePopupMenu();
    for (int i = 0; i < p->menu.count; i++)
      if (p->menu.items[i].label && !strcmp(p->menu.items[i].label, label)) {
        int x = p->left + 20, y = p->top + 3 + i * lineHeight + lineHeight / 2;
        harnessMouseMove(key(), x, y);
        harnessClick(key(), x, y);
        harnessDrain();
        return;
      }
    ADD_FAILURE() << label;
  }
  // The distance of a face's first corner from the centre of its corners.
  float radius(modObjDef *o, const face3dDef *f)
  {
    vec3dDef c = {0, 0, 0};
    for (int k = 0; k < f->nbPoints; k++) {
      const vec3dDef &p = o->mesh.vertices[f->vertexIndexes[k]];
      c.x += p.x / f->nbPoints, c.y += p.y / f->nbPoints, c.z += p.z / f->nbPoints;
    }
    const vec3dDef &p = o->mesh.vertices[f->vertexIndexes[0]];
    return sqrtf((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z));
  }
};

TEST_F(FacePanelsWiredTest, TheProgramWiresThePanelsThePopupAndTheSubMode)
{
  ASSERT_EQ(1, startStaged("facepanels"));
  EXPECT_EQ(buildSelFacesPanel, paramPanelSlots.build[PP_SEL_FACES]);
  EXPECT_EQ(buildSmallFacePanel, paramPanelSlots.build[PP_SMALL_FACE]);
  EXPECT_EQ(freeFacePanels, paramPanelSlots.freeOwner[PO_FACE]);
  EXPECT_EQ(selFaceTool, viewToolHandlerOf(TOOL_SEL_FACES));
  EXPECT_EQ(selFaceRectTool, viewToolHandlerOf(TOOL_SEL_FACES_2));
  EXPECT_EQ(selFacePopupTool, viewToolHandlerOf(TOOL_MODIFIER_SCRIPT));
  int count = 0;
  const toolboxEntryDef *table = toolboxTableOf(TBX_SELECT_FACES, &count);
  ASSERT_EQ(4, count);
  EXPECT_STREQ("Select faces by rectangle", table[1].tip);

  modObjDef *o = place("grid", meshkitGrid(3, 2));
  ASSERT_TRUE(o);
  clickToolbar(getModeSelectorToolbox(), 2);
  ASSERT_EQ(SEL_FACES, modDoc.selKind);

  // "Face nu. :" selects the face typed.
  typeInto(paramField(paramPanel(PP_SEL_FACES), 1), "4", 0);
  EXPECT_EQ(std::vector<int>{4}, selected());
  typeInto(paramField(paramPanel(PP_SEL_FACES), 1), "40", 0);
  EXPECT_EQ(std::vector<int>{4}, selected());

  // Extrude, scale, rotate and small faces from their entries, set from
  // their panels.
  clickToolbar(getModeToolbox(), 9);
  ASSERT_EQ(TOOL_FACE_EXTRUDE, modDoc.toolId);
  typeInto(paramField(paramPanel(PP_FACE_EXTRUDE), 0), "0.5");
  EXPECT_FLOAT_EQ(0.5f, getFaceExtrudeAmount());
  const face3dDef *cap = selectionFirst(&modDoc)->face;
  EXPECT_FLOAT_EQ(0.5f, fabsf(o->mesh.vertices[cap->vertexIndexes[0]].z));
  clickToolbar(getModeToolbox(), 10);
  ASSERT_EQ(TOOL_FACE_SCALE, modDoc.toolId);
  typeInto(paramField(paramPanel(PP_FACE_SCALE), 0), "2");
  EXPECT_FLOAT_EQ(2.0f, getFaceScaleFactor());
  clickToolbar(getModeToolbox(), 11);
  ASSERT_EQ(TOOL_FACE_ROTATE, modDoc.toolId);
  typeInto(paramField(paramPanel(PP_FACE_ROTATE), 0), "30");
  int u, v, w;
  getFaceRotateAngles(&u, &v, &w);
  EXPECT_EQ(30, u);
  clickToolbar(getModeToolbox(), 5);
  ASSERT_EQ(TOOL_FACE_SMALL, modDoc.toolId);
  const face3dDef *inner = selectionFirst(&modDoc)->face;
  float half = radius(o, inner);
  typeInto(paramField(paramPanel(PP_SMALL_FACE), 0), "80");
  EXPECT_NEAR(1.6f, radius(o, inner) / half, 1e-4f);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));

  // The face popup of a right press in tool 32, and the statistics from it.
  clickToolbar(getModeToolbox(), 0);
  rightPress();
  ASSERT_TRUE(newFacePopupMenu()->menu.isOpen);
  EXPECT_EQ(view(), facePopupView);
  const std::vector<std::string> facePopup = {
      "View", "", "Select faces tool", "Select faces by area tool", "Select connected faces",
      "Select all connected faces", "Select faces by material ...", "Select faces by smooth group ...",
      "Select visible faces ...", "Select faces associated with a projector", "Faces statistics ...", "",
      "Extrude faces tool", "Rotate faces tool", "Scale faces tool", "", "Split middle", "Small middle", "Flip", "",
      "Select vertices"};
  EXPECT_EQ(facePopup, popupLabels());
  std::string title;
  uikitIdleSteps({[&] {
    dialogDef *d = facesStatisticsDialogRecord();
    title = d->isOpen ? headlessWindowTitle(d->windowKey) : "";
    stddlgClickButton("Cancel");
  }});
  popupEntry("Faces statistics ...");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Faces Statistics", title);

  // The sub-mode as the projector editor enters it: a click toggles a face.
  o = place("fresh grid", meshkitGrid(3, 2));
  selectFaces(o, {0, 2});
  modDoc.savedToolId = modDoc.toolId;
  modDoc.toolId = TOOL_SEL_FACES;
  rebuildToolboxes();
  EXPECT_EQ(4, getModeToolbox()->toolBar.count);
  clickFace(o, 1);
  EXPECT_EQ((std::vector<int>{1, 0, 2}), selected());
  clickFace(o, 1);
  EXPECT_EQ((std::vector<int>{0, 2}), selected());
  rightPress();
  ASSERT_TRUE(newFacePopupMenu()->menu.isOpen);
  EXPECT_EQ((std::vector<std::string>{"View", "", "Select faces tool", "Select faces by rectangle tool",
                                      "Select connected faces", "Select all connected faces",
                                      "Select faces by material ...", "Select visible faces ..."}),
            popupLabels());
  popupEntry("Select faces by rectangle tool");
  EXPECT_EQ(TOOL_SEL_FACES_2, modDoc.toolId);
  ASSERT_EQ(4, getModeToolbox()->toolBar.count);
  EXPECT_STREQ("selFaceOk", getModeToolbox()->toolBar.buttons[2].rcKey);
  clickToolbar(getModeToolbox(), 2);
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  EXPECT_EQ((std::vector<int>{0, 2}), selected());

  // Tool 1280 as the script host chooses it: only the View popup, on the
  // release.
  modDoc.toolId = TOOL_MODIFIER_SCRIPT;
  int cx = view()->left + view()->width / 2, cy = view()->top + view()->height / 2;
  harnessMouseDown(key(), cx, cy, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_FALSE(viewPopupMenu()->menu.isOpen);
  harnessMouseUp(key(), cx, cy, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_TRUE(viewPopupMenu()->menu.isOpen);
  harnessKey(key(), ZVK_ESCAPE);
  harnessDrain();
  modDoc.toolId = TOOL_FACE_SELECT;
  appShutdown();
}

// ---- statistics ----

// A row of the open dialog: its count's text and its check box.
struct statRowDef {
  std::string count;
  graphObjDef *check;
};

// The rows of the open dialog by label.
std::map<std::string, statRowDef> statRows()
{
  std::map<std::string, statRowDef> rows;
  dialogDef *d = facesStatisticsDialogRecord();
  for (listDef *l = d->objs; l; l = l->next) {
    graphObjDef *label = (graphObjDef *)l->item;
    if (label->type != GO_PROMPT)
      continue;
    statRowDef row = {"", NULL};
    for (listDef *m = d->objs; m; m = m->next) {
      graphObjDef *w = (graphObjDef *)m->item;
      if (w->top == label->top - 2 && w->type == GO_INPUT)
        row.count = w->input.text;
      if (w->top == label->top - 2 && w->type == GO_RADIO)
        row.check = w;
    }
    rows[label->prompt.label] = row;
  }
  return rows;
}

// A triangle, a face of one point, a flat convex quad, a quad with a corner
// 0.004 off its stored plane, one with a corner 0.0039 off, a flat concave
// quad.
obj3dDef *mixedMesh()
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0,            // 0-2
                              2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0,   // 3-6
                              4, 0, 0, 5, 0, 0, 5, 1, 0, 4, 1, 0,   // 7-10
                              6, 0, 0, 7, 0, 0, 7, 1, 0, 6, 1, 0,   // 11-14
                              8, 0, 0, 10, 1, 0, 8, 2, 0, 8.7f, 1, 0},
                             {{0, 1, 2}, {0}, {3, 4, 5, 6}, {7, 8, 9, 10}, {11, 12, 13, 14}, {15, 16, 17, 18}});
  m->vertices[9].z = 0.004f;
  m->vertices[13].z = 0.0039f;
  return m;
}

TEST_F(FacePanelsWiredTest, FacesStatisticsCountAndSelectTheTickedKinds)
{
  ASSERT_EQ(1, startStaged("facestats"));
  modObjDef *cube = place("cube", meshkitCube());
  modObjDef *mixed = place("mixed", mixedMesh());
  ASSERT_TRUE(cube && mixed);

  struct caseDef {
    const char *name;
    modObjDef *obj;
    std::map<std::string, std::string> counts;
    std::vector<const char *> ticks;
    std::vector<int> selection;  // afterwards, list order
    const char *golden;
  };
  const caseDef cases[] = {
      {"cube", cube,
       {{"04 points faces  :", "6"}, {"Not planar faces :", "0"}, {"Concave faces    :", "0"},
        {"Convex faces     :", "6"}},
       {}, {3}, NULL},
      {"mixed", mixed,
       {{"01 points faces  :", "1"}, {"03 points faces  :", "1"}, {"04 points faces  :", "4"},
        {"Not planar faces :", "1"}, {"Concave faces    :", "1"}, {"Convex faces     :", "4"}},
       {}, {3}, "facestats.ppm"},
      {"a point count and a shape", mixed, {}, {"03 points faces  :", "Not planar faces :"}, {3, 0}, NULL},
      {"overlapping kinds once", mixed, {}, {"04 points faces  :", "Convex faces     :"}, {5, 4, 3, 2, 1, 0}, NULL},
  };
  for (const caseDef &t : cases) {
    SCOPED_TRACE(t.name);
    selectFaces(t.obj, {3});
    std::map<std::string, statRowDef> seen;
    uikitIdleSteps({[&] {
      seen = statRows();
      for (const char *tick : t.ticks)
        if (seen.count(tick))
          uikitClickObj(seen[tick].check);
      harnessDrain();
      if (t.golden)
        uikitExpectGolden(facesStatisticsDialogRecord()->windowKey, t.golden, 0, 0, 0, 0, "app");
      stddlgClickButton("Select Checked");
    }});
    EXPECT_EQ(1, openFacesStatistics());
    EXPECT_EQ(0, uikitIdleStepsLeft());
    for (const auto &c : t.counts) {
      ASSERT_TRUE(seen.count(c.first)) << c.first;
      EXPECT_EQ(c.second, seen[c.first].count) << c.first;
    }
    if (!t.counts.empty()) {
      EXPECT_EQ(t.counts.size(), seen.size());
    }
    EXPECT_EQ(t.selection, selected());
    EXPECT_EQ(t.obj, selectionFirstObject(&modDoc));
  }
  appShutdown();
}

// ---- the popup's selection commands ----

TEST_F(FacePanelsWiredTest, PopupSelectionsByAngleSmoothGroupMaterialAndProjector)
{
  ASSERT_EQ(1, startStaged("faceselect"));
  modObjDef *cube = place("cube", meshkitCube());
  ASSERT_TRUE(cube);
  selectFaces(cube, {0});
  rightPress();
  ASSERT_EQ(view(), facePopupView);
  harnessKey(key(), ZVK_ESCAPE);
  harnessDrain();

  // The view looks along -z: the faces turned toward it or across it.
  const struct {
    const char *angle;
    size_t faces;
  } angles[] = {{"0", 1}, {"90", 5}, {"30", 1}, {"-30", 5}, {"150", 5}, {"270", 5}, {"180", 6}, {"x", 1},
                {"360", 6}, {"720", 6}, {"450", 5}, {"-180", 1}, {"-360", 1}, {"181", 1}};
  for (const auto &a : angles) {
    SCOPED_TRACE(a.angle);
    selectFaces(cube, {0});
    std::string initial;
    uikitIdleSteps({cmdkitAnswerInput(a.angle, &initial)});
    EXPECT_EQ(1, selectVisibleFaces());
    EXPECT_EQ("90", initial);
    EXPECT_EQ(a.faces, selected().size());
  }

  // One material: one smooth-group line, which selects every face.
  std::vector<std::string> lines;
  uikitIdleSteps({[&] {
    graphObjDef *list = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
    ASSERT_TRUE(list);
    for (int i = 0; list->selectList.items[i]; i++)
      lines.push_back(list->selectList.items[i]);
    selectListFreeSelection(list);
    selectListAdd(list, 1);
    stddlgClickButton("Ok");
  }});
  selectFaces(cube, {0});
  EXPECT_EQ(1, selectFacesBySmoothGroup());
  EXPECT_EQ((std::vector<std::string>{"", "0 (6 faces)"}), lines);
  EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1, 0}), selected());

  // The material chosen (the chooser starts on its first): the faces that
  // have it, in index order.
  selectFaces(cube, {0});
  uikitIdleSteps({[&] {
    rawMaterialDef *first = (rawMaterialDef *)modDoc.materials->item;
    for (int f = 0; f < cube->mesh.nbFaces; f++)
      face3dSetMaterial(&cube->mesh.faces[f], (rawMaterialDef *)modDoc.materials->next->item);
    face3dSetMaterial(&cube->mesh.faces[1], first);
    face3dSetMaterial(&cube->mesh.faces[3], first);
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(1, selectFacesByMaterial());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ((std::vector<int>{3, 1}), selected());

  // Without a projector the selection stays with the warning; a projector's
  // list read from a file may name faces the mesh does not have.
  cmdkitMessageDef warned;
  uikitIdleSteps({cmdkitAnswerWarning(&warned)});
  selectFaces(cube, {2});
  EXPECT_EQ(1, selectProjectorFaces());
  EXPECT_EQ("Zevora - Select Faces", warned.title);
  EXPECT_EQ("No faces are associated with a projector. The selection was not changed.", warned.text);
  EXPECT_EQ(std::vector<int>{2}, selected());
  txtProjDef *proj = txtProjNew(NULL, "plane");
  proj->faceCount = 4;
  proj->faces = (int *)memAlloc(4 * sizeof(int));
  const int listed[] = {4, 99, -3, 1};
  memcpy(proj->faces, listed, sizeof listed);
  cube->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  cube->projectors[0] = proj;
  cube->projectorCount = 1;
  EXPECT_EQ(1, selectProjectorFaces());
  EXPECT_EQ((std::vector<int>{4, 1}), selected());
  appShutdown();
}

// ---- the sub-mode with the projector editor's steps ----

// The projector editor's steps, stand-ins until that editor is built: its
// cancel puts back the current projector's faces (its object in kind 0 when
// the projector lists none); its accept keeps the chosen faces.
void projectorCancelStandIn()
{
  txtProjDef *p = modDoc.currentProjector;
  modObjDef *obj = modDoc.projectorObject;
  if (!p || !obj)
    return;
  if (p->faceCount > 0 && p->faces) {
    selectFaceList(obj, p->faces, p->faceCount);
    return;
  }
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAdd(&modDoc.selection, selectionNew(obj));
}

TEST_F(FacePanelsWiredTest, SubModeTogglesFacesAndReturnsToTheEditor)
{
  ASSERT_EQ(1, startStaged("selfaces"));
  modObjDef *o = place("grid", meshkitGrid(3, 2));
  ASSERT_TRUE(o);
  txtProjDef *proj = txtProjNew(NULL, "plane");
  proj->faceCount = 3;
  proj->faces = (int *)memAlloc(3 * sizeof(int));
  const int listed[] = {0, 77, 2};  // 77: read from a file, past the mesh
  memcpy(proj->faces, listed, sizeof listed);
  o->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  o->projectors[0] = proj;
  o->projectorCount = 1;
  modDoc.projectorObject = o;
  modDoc.currentProjector = proj;
  faceToolHooks.selFaceCancel = projectorCancelStandIn;
  auto enter = [&] {
    std::vector<int> every;
    for (int i = 0; i < o->mesh.nbFaces; i++)
      every.push_back(i);
    if (proj->faceCount > 0)
      selectFaceList(o, proj->faces, proj->faceCount);
    else
      selectFaceList(o, every.data(), (int)every.size());
    modDoc.savedToolId = TOOL_PROJECTOR;
    modDoc.toolId = TOOL_SEL_FACES;
    rebuildToolboxes();
  };

  enter();
  EXPECT_EQ((std::vector<int>{2, 0}), selected());
  EXPECT_EQ(SEL_FACES, modDoc.selKind);
  // Every face toggled away: the selection is empty and clicks do nothing
  // (the views warn of the empty selection at each release).
  cmdkitMessageDef warned;
  uikitIdleSteps({cmdkitAnswerWarning(&warned), cmdkitAnswerWarning(&warned)});
  clickFace(o, 0);
  clickFace(o, 2);
  EXPECT_TRUE(selected().empty());
  clickFace(o, 1);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Select a mesh first...", warned.text);
  clickToolbar(getModeToolbox(), 3);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  EXPECT_EQ((std::vector<int>{2, 0}), selected());

  // Ok keeps the faces chosen.
  enter();
  clickFace(o, 5);
  clickFace(o, 0);
  clickToolbar(getModeToolbox(), 2);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  EXPECT_EQ((std::vector<int>{5, 2}), selected());

  // A projector that lists no face: the whole object, in object kind.
  memFree(proj->faces);
  proj->faces = NULL;
  proj->faceCount = 0;
  enter();
  EXPECT_EQ(6u, selected().size());
  clickFace(o, 3);
  clickToolbar(getModeToolbox(), 3);
  EXPECT_EQ(SEL_OBJECTS, modDoc.selKind);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(o, selectionFirstObject(&modDoc));
  modDoc.currentProjector = NULL;
  modDoc.projectorObject = NULL;
  appShutdown();
}

}  // namespace
