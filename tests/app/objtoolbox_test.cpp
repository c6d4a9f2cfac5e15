// The object toolbox and the tools toolbox as the program wires them: the
// shell started on the staged installation, with no stand-in hooks for what
// the two toolboxes build, reaches every entry of both columns, Edit >
// Delete, Effects > Simplify, the Objects menu's shape commands and Convert
// to patch, and the commands act as their users expect.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "blob.h"
#include "button.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "dupmodes.h"
#include "dupwin.h"
#include "editcmd.h"
#include "gizmotool.h"
#include "curve2d.h"
#include "curve3d.h"
#include "heightfield.h"
#include "hfedit.h"
#include "helpgen.h"
#include "meshkit.h"
#include "menu.h"
#include "modobj.h"
#include "modops.h"
#include "modprim.h"
#include "objcmd.h"
#include "objtbx.h"
#include "patch.h"
#include "planesel.h"
#include "shape2d.h"
#include "toolboxids.h"
#include "toolid.h"
#include "toolstbx.h"
#include "txtproj.h"
#include "undo.h"

namespace {

class ObjToolboxTest : public shellStartTest {
 protected:
  int started = 0;
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    started = 1;
    harnessDrain();
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    heightFieldEditReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  void clickBar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  void mode(int m) { clickBar(getModeSelectorToolbox(), m); }
  // The column of toolId, whatever shows now (the selector may be hidden).
  void show(int toolId)
  {
    modDoc.toolId = toolId;
    rebuildToolboxes();
    harnessDrain();
  }
  void entry(int i) { clickBar(getModeToolbox(), i); }
  // Clicks entry i with the dialog answers it asks for; every answer used.
  void entryAnswered(int i, std::vector<std::function<void()>> answers)
  {
    uikitIdleSteps(answers);
    entry(i);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
  }
  void pickMenu(int m, const char *label, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    appkitPickMenu(m, label);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << label;
  }
  modObjDef *box(const char *name, float x0, float y0, float z0, float x1, float y1, float z1)
  {
    return modObjNew(&modDoc, CSG3D_MESH, name, meshkitBox(x0, y0, z0, x1, y1, z1));
  }
  // The selection: one record per object, the first given the newest.
  void select(std::vector<modObjDef *> newestFirst, int kind = SEL_OBJECTS)
  {
    selectionClear(&modDoc);
    for (modObjDef *o : newestFirst)
      listAppend(&modDoc.selection, selectionNew(o));
    modDoc.selKind = kind;
  }
  std::vector<std::string> names()
  {
    std::vector<std::string> out;
    for (listDef *n = modDoc.objects; n; n = n->next)
      out.push_back(((modObjDef *)n->item)->def.name);
    return out;
  }
  void clearScene()
  {
    undoClear();
    selectionClear(&modDoc);
    while (modDoc.objects)
      modDocRemoveObject(&modDoc, (modObjDef *)modDoc.objects->item);
  }
};

// Idle step: the top dialog's inputs take the texts in order, then "Ok".
std::function<void()> inputs(std::vector<std::string> texts)
{
  return [texts] {
    dialogDef *top = stddlgTop();
    for (size_t i = 0; i < texts.size(); i++) {
      graphObjDef *in = top ? stddlgNth(top, GO_INPUT, (int)i) : NULL;
      if (!in) {
        ADD_FAILURE() << "no input " << i;
        return;
      }
      snprintf(in->input.text, sizeof in->input.text, "%s", texts[i].c_str());
    }
    stddlgClickButton("Ok");
  };
}

template <class P>
void expectNear(const P &want, const vertex3dDef &got, const char *what)
{
  EXPECT_NEAR(want.x, got.x, 1e-4f) << what;
  EXPECT_NEAR(want.y, got.y, 1e-4f) << what;
  EXPECT_NEAR(want.z, got.z, 1e-4f) << what;
}

// ---- the object toolbox ----------------------------------------------------------------------------

// The column shows the 18 entries; the tool choices highlight their entry;
// the primitives, delete (one undo step only when objects go), the shape
// starts and merge and unmerge act from their buttons.
TEST_F(ObjToolboxTest, TheProgramReachesEveryObjectEntry)
{
  start("objtbx");
  mode(MODE_OBJECTS);
  ASSERT_EQ(18, getModeToolbox()->toolBar.count);
  for (int i = OBJ_SELECT; i <= OBJ_SCALE; i++) {
    entry(i);
    EXPECT_EQ(i, modDoc.toolId);
    EXPECT_EQ(i, getModeToolbox()->toolBar.current);
  }

  // Duplicate: nothing selected warns and returns to tool 0; a cancelled
  // choice changes nothing.
  cmdkitMessageDef seen;
  modDoc.toolId = TOOL_OBJ_SCALE;
  entryAnswered(OBJ_DUP, {cmdkitAnswer("Ok", &seen)});
  EXPECT_EQ("Error", seen.title);
  EXPECT_EQ("No Object Selected !", seen.text);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  // The primitives: four objects, each its own step.
  const struct {
    int entry;
    int type;
    const char *step;
  } primitives[] = {{OBJ_CUBE, CSG3D_BOX, "Add cube"},
                    {OBJ_CYLINDER, CSG3D_CYLINDER, "Add cylinder"},
                    {OBJ_SPHERE, CSG3D_SPHERE, "Add sphere"},
                    {OBJ_CONE, CSG3D_CONE, "Add cone"}};
  for (const auto &p : primitives) {
    entry(p.entry);
    ASSERT_TRUE(modDoc.objects);
    EXPECT_EQ(p.type, ((modObjDef *)modDoc.objects->item)->def.type) << p.step;
    EXPECT_EQ(p.step, appkitLastUndo());
  }
  EXPECT_EQ(4, listCount(modDoc.objects));
  EXPECT_EQ(4, modDoc.undoCount);

  // Delete: with nothing selected no step; with the cone selected one step,
  // which undo takes back.
  selectionClear(&modDoc);
  entry(OBJ_DEL);
  EXPECT_EQ(4, modDoc.undoCount);
  EXPECT_EQ(4, listCount(modDoc.objects));
  select({(modObjDef *)modDoc.objects->item});
  entry(OBJ_DEL);
  EXPECT_EQ(3, listCount(modDoc.objects));
  EXPECT_EQ("Delete object(s)", appkitLastUndo());
  undoLastStep(NULL);
  EXPECT_EQ(4, listCount(modDoc.objects));

  // Duplicate: each choice of the "Duplicate Type" dialog; the window's Ok
  // with the Cube page's defaults adds one copy.
  const struct {
    int button, code, tool, objects;
    bool guide, curve;
  } dups[] = {
      {5, DUP_MODE_CANCEL, TOOL_OBJ_SELECT, 4, false, false},
      {3, DUP_MODE_WINDOW, TOOL_OBJ_SELECT, 5, false, false},
      {0, DUP_MODE_CIRCLE, TOOL_GHOST_ELLIPSE, 5, true, false},
      {1, DUP_MODE_RECT, TOOL_GHOST_RECT, 5, true, false},
      {2, DUP_MODE_SPLINE, TOOL_CURVE3D_SELECT, 5, false, true},
      {4, DUP_MODE_MOUSE, TOOL_OBJ_DUP, 5, false, false},
  };
  for (const auto &d : dups) {
    SCOPED_TRACE(d.code);
    show(TOOL_OBJ_SELECT);
    toolGizmoClear();
    modDoc.buildKind = 0;
    modDoc.editObject = NULL;
    modObjDef *first = (modObjDef *)modDoc.objects->item;
    select({first});
    std::vector<std::function<void()>> steps = {[d] {
      int x, y, w, h;
      ASSERT_TRUE(toolBarButtonRect(&dupTypeWidgets.buttons, d.button, &x, &y, &w, &h));
      harnessMouseMove(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
      harnessClick(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
    }};
    if (d.code == DUP_MODE_WINDOW)
      steps.push_back([] {
        int x, y;
        uikitObjCentre(&dupWindow.ok, &x, &y);
        harnessClick(dupWindow.dlg.windowKey, x, y);
      });
    entryAnswered(OBJ_DUP, steps);
    EXPECT_EQ(d.tool, modDoc.toolId);
    EXPECT_EQ(d.objects, listCount(modDoc.objects));
    EXPECT_EQ(d.guide, modDoc.toolGizmo != NULL);
    EXPECT_EQ(d.guide || d.curve ? BUILD_DUP : 0, modDoc.buildKind);
    EXPECT_EQ(d.curve ? first : NULL, modDoc.editObject);
    if (d.curve) {
      EXPECT_TRUE(modDoc.curve3d);
    }
  }
  toolGizmoClear();
  // The copy goes again.
  select({(modObjDef *)modDoc.objects->item});
  show(TOOL_OBJ_SELECT);
  entry(OBJ_DEL);
  undoClear();
  ASSERT_EQ(4, listCount(modDoc.objects));
  show(TOOL_OBJ_SELECT);

  // Merge: fewer than two objects warn; three keep the typed name.
  select({(modObjDef *)modDoc.objects->item});
  entryAnswered(OBJ_MERGE, {cmdkitAnswer("Ok", &seen)});
  EXPECT_EQ("You need at least 2 selected objects", seen.text);
  EXPECT_EQ(4, listCount(modDoc.objects));
  modObjDef *a = (modObjDef *)listNth(&modDoc.objects, 0), *b = (modObjDef *)listNth(&modDoc.objects, 1),
            *c = (modObjDef *)listNth(&modDoc.objects, 2);
  int faces = a->mesh.nbFaces + b->mesh.nbFaces + c->mesh.nbFaces;
  select({a, b, c});
  std::string preset;
  uikitIdleSteps({cmdkitAnswerInput("parts", &preset)});
  entry(OBJ_MERGE);
  EXPECT_EQ("group", preset);
  ASSERT_EQ(2, listCount(modDoc.objects));
  modObjDef *merged = (modObjDef *)modDoc.objects->item;
  EXPECT_STREQ("parts", merged->def.name);
  EXPECT_EQ(CSG3D_MERGE, merged->def.type);
  EXPECT_EQ(faces, merged->mesh.nbFaces);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(merged, selectionFirstObject(&modDoc));
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  // Unmerge: the three parts at the end of the list, the first object of
  // the list selected.
  std::string last = names().back();
  entry(OBJ_UNMERGE);
  std::vector<std::string> after = names();
  ASSERT_EQ(4u, after.size());
  EXPECT_EQ(last, after[0]);
  EXPECT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(modDoc.objects->item, selectionFirstObject(&modDoc));
  selectionClear(&modDoc);
  entryAnswered(OBJ_UNMERGE, {cmdkitAnswer("Ok", &seen)});
  EXPECT_EQ("You need a merged object selected", seen.text);

  // The shape starts: a new empty set, the build kind, the closed-path
  // flag, no selection, tool 208; the lathe asks.
  const struct {
    int entry;
    int kind;
    const char *lathe;  // the answer, or NULL
    int tool, closed, shapes;
  } starts[] = {
      {OBJ_POLYGON, BUILD_POLYGON, NULL, TOOL_SHAPE2D_SELECT, 1, 0},
      {OBJ_SKIN, BUILD_SKIN, NULL, TOOL_SHAPE2D_SELECT, 1, 0},
      {OBJ_PYRAMID, BUILD_PYRAMID, NULL, TOOL_SHAPE2D_SELECT, 1, 0},
      {OBJ_TUBE, BUILD_EXTRUDE, NULL, TOOL_SHAPE2D_SELECT, 1, 0},
      {OBJ_LATHE, BUILD_LATHE, "Open", TOOL_SHAPE2D_PT_SELECT, 0, 1},
      {OBJ_LATHE, BUILD_LATHE, "Closed", TOOL_SHAPE2D_SELECT, 1, 0},
  };
  for (const auto &s : starts) {
    SCOPED_TRACE(s.entry);
    show(TOOL_OBJ_SELECT);
    select({(modObjDef *)modDoc.objects->item});
    modDoc.editExisting = 1;
    // A blob's loan of the editors left open does not take this build.
    int loan = 0;
    modDoc.curveHookContext = &loan;
    modDoc.curveHookOk = modDoc.curveHookCancel = [](void *) {};
    int steps = modDoc.undoCount;
    if (s.lathe)
      entryAnswered(s.entry, {cmdkitAnswer(s.lathe, &seen)});
    else
      entry(s.entry);
    if (s.lathe) {
      EXPECT_EQ("Rotate", seen.title);
    }
    EXPECT_EQ(s.tool, modDoc.toolId);
    EXPECT_EQ(s.kind, modDoc.buildKind);
    EXPECT_EQ(s.closed, modDoc.shapeFromObject);
    EXPECT_EQ(0, modDoc.editExisting);
    EXPECT_EQ(nullptr, modDoc.selection);
    EXPECT_EQ(steps, modDoc.undoCount);
    EXPECT_EQ(nullptr, modDoc.curveHookOk);
    EXPECT_EQ(nullptr, modDoc.curveHookCancel);
    EXPECT_EQ(nullptr, modDoc.curveHookContext);
    ASSERT_TRUE(modDoc.shapeSet);
    ASSERT_EQ(s.shapes, modDoc.shapeSet->count);
    if (s.shapes) {
      // The open profile: a half circle of radius 10.
      EXPECT_EQ(modDoc.shapeSet->shapes[0], modDoc.selectedShape);
      ASSERT_EQ(1, modDoc.selectedShape->count);
    }
  }
}

// "Material edit": nothing selected returns to tool 0; an object without
// projectors gets one at once; the first projector without faces becomes
// current; with faces on every projector the user chooses.  A projector
// made is an undo step, opening one to edit is none.
TEST_F(ObjToolboxTest, MaterialEditFindsOrMakesTheProjector)
{
  start("objmaterial");
  mode(MODE_OBJECTS);
  modDoc.toolId = TOOL_OBJ_MOVE;
  entry(OBJ_MATERIAL);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  // The projector mode asks the new projector's name.
  modObjDef *o = box("o", 0, 0, 0, 1, 1, 1);
  select({o});
  entryAnswered(OBJ_MATERIAL, {inputs({"first"})});
  ASSERT_EQ(1, o->projectorCount);
  EXPECT_STREQ("first", o->projectors[0]->name);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  EXPECT_EQ(o, modDoc.projectorObject);
  EXPECT_EQ("Add texture projector", appkitLastUndo());

  txtProjDef **two = (txtProjDef **)memCalloc(2, sizeof(txtProjDef *));
  two[0] = o->projectors[0];
  two[1] = txtProjNew(NULL, "p");
  memFree(o->projectors);
  o->projectors = two;
  o->projectorCount = 2;
  for (int i = 0; i < 2; i++) {
    memFree(o->projectors[i]->faces);
    o->projectors[i]->faces = (int *)memCalloc(1, sizeof(int));
    o->projectors[i]->faceCount = 1;
  }
  const struct {
    int bareOne;          // projector without faces, -1 none
    const char *choice;   // the answer when asked
    int made, tool;
    txtProjDef *current;  // expected current projector (NULL: left to the projector mode)
  } cases[] = {
      {1, NULL, 0, TOOL_PROJECTOR, o->projectors[1]},
      {-1, "Edit", 0, TOOL_PROJECTOR, NULL},
      {-1, "Create", 1, TOOL_PROJECTOR, NULL},
  };
  for (const auto &c : cases) {
    int before = o->projectorCount, steps = modDoc.undoCount;
    show(TOOL_OBJ_SELECT);
    select({o});
    modDoc.currentProjector = NULL;
    for (int i = 0; i < 2; i++)
      o->projectors[i]->faceCount = i == c.bareOne ? 0 : 1;
    cmdkitMessageDef seen;
    if (c.choice && c.made)
      entryAnswered(OBJ_MATERIAL, {cmdkitAnswer(c.choice, &seen), inputs({"made"})});
    else if (c.choice)
      entryAnswered(OBJ_MATERIAL, {cmdkitAnswer(c.choice, &seen)});
    else
      entry(OBJ_MATERIAL);
    if (c.choice) {
      EXPECT_EQ("Texture Porjector", seen.title);
    }
    EXPECT_EQ(c.made, o->projectorCount - before);
    // Only a projector made is a step.
    EXPECT_EQ(c.made, modDoc.undoCount - steps);
    EXPECT_EQ(c.tool, modDoc.toolId);
    if (c.current) {
      EXPECT_EQ(c.current, modDoc.currentProjector);
    }
  }
}

// Objects > "Extrude ..." and the other shape commands, Edit > Delete in
// each selection kind, and the developer's "Convert to patch".
TEST_F(ObjToolboxTest, MenusReachTheCommands)
{
  start("objmenus");
  const struct {
    const char *label;
    int kind;
  } shapes[] = {{"Extrude ...", BUILD_EXTRUDE},
                {"Skin ...", BUILD_SKIN},
                {"Single Face ...", BUILD_POLYGON},
                {"Pyramid ...", BUILD_PYRAMID}};
  for (const auto &s : shapes) {
    modDoc.toolId = TOOL_OBJ_SELECT;
    rebuildToolboxes();
    pickMenu(MENU_OBJECTS, s.label);
    EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId) << s.label;
    EXPECT_EQ(s.kind, modDoc.buildKind) << s.label;
  }
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
  pickMenu(MENU_OBJECTS, "Lath ...", {cmdkitAnswer("Open")});
  EXPECT_EQ(TOOL_SHAPE2D_PT_SELECT, modDoc.toolId);

  // Edit > Delete: the kind's own delete, its step the only one.
  const struct {
    int kind;
    const char *step;
    int objects;
  } deletes[] = {{SEL_FACES, "Remove faces", 1},
                 {SEL_VERTICES, "Remove vertices", 1},
                 {SEL_EDGES, "Remove edge", 1},
                 {SEL_OBJECTS, "Delete object(s)", 0}};
  for (const auto &d : deletes) {
    SCOPED_TRACE(d.step);
    clearScene();
    modDoc.toolId = TOOL_OBJ_SELECT;
    modObjDef *o = box("o", 0, 0, 0, 1, 1, 1);
    select({o}, d.kind);
    pickMenu(MENU_EDIT, "Delete   Del");
    EXPECT_EQ(d.objects, listCount(modDoc.objects));
    EXPECT_EQ(1, modDoc.undoCount);
    EXPECT_EQ(d.step, appkitLastUndo());
  }

  // Convert to patch: the patch editor on the first selected object.
  clearScene();
  modObjDef *o = box("o", 0, 0, 0, 1, 1, 1);
  select({o});
  appCommandRun(CMD_objToPatch, NULL);
  EXPECT_EQ(TOOL_PATCH_FIRST, modDoc.toolId);
  ASSERT_TRUE(modDoc.patchMesh);
  EXPECT_EQ(6, modDoc.patchMesh->patchCount);
  EXPECT_EQ(8, modDoc.patchSteps);
  EXPECT_EQ(3, modDoc.patchShow);
  EXPECT_TRUE(modDoc.patchPreview && modDoc.patchCage);
  EXPECT_EQ(0, modDoc.undoCount);
  selectionClear(&modDoc);
  appCommandRun(CMD_objToPatch, NULL);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

// ---- the tools toolbox -----------------------------------------------------------------------------

// Every entry from the column: the whole-object operations with their undo
// steps, the starts of the plane and mirror tools, the stick's warning and
// the pivot's single selection.
TEST_F(ObjToolboxTest, TheProgramReachesEveryToolsEntry)
{
  start("toolstbx");
  mode(MODE_TOOLS);
  ASSERT_EQ(TOOL_TOOLS, modDoc.toolId);
  ASSERT_EQ(18, getModeToolbox()->toolBar.count);
  modObjDef *a = box("a", -1, -1, -1, 1, 1, 1), *b = box("b", 9, -1, -1, 11, 1, 1);

  // (yz) Symmetry of two objects: through x = 5, faces still outward.
  select({a, b});
  entry(T_YZSYM);
  EXPECT_NEAR(10.0f, a->center.x, 1e-4f);
  EXPECT_NEAR(0.0f, b->center.x, 1e-4f);
  EXPECT_TRUE(meshkitFacesFacing(&a->mesh));
  EXPECT_TRUE(meshkitFacesFacing(&b->mesh));
  EXPECT_EQ("yz symmetry", appkitLastUndo());
  EXPECT_EQ(TOOL_TOOLS, modDoc.toolId);

  // The z turn of one object about its centre.
  clearScene();
  obj3dDef *octa = meshkitBuild({1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1},
                                {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "octa", octa);
  modObjTranslate(o, 3, 4, 5);
  select({o});
  entry(T_ZROT);
  expectNear(vec3dDef{3.7071f, 3.2929f, 5.0f}, o->mesh.vertices[0], "z turn");
  EXPECT_EQ("z rotation", appkitLastUndo());

  // Perturbation 0: nothing moves, the undo and history steps are there.
  clearScene();
  vec3dDef size = {10, 10, 10};
  o = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  std::vector<vertex3dDef> before(o->mesh.vertices, o->mesh.vertices + o->mesh.nbVertices);
  mode(MODE_TOOLS);
  select({o});
  std::string preset;
  uikitIdleSteps({cmdkitAnswerInput("0", &preset)});
  entry(T_RAND);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("1.0", preset);
  for (int v = 0; v < o->mesh.nbVertices; v++)
    expectNear(before[v], o->mesh.vertices[v], "perturbation 0");
  EXPECT_EQ("perturbation", appkitLastUndo());
  EXPECT_EQ(CSG3D_MESH, o->def.type);
  ASSERT_EQ(1, o->def.childCount);
  EXPECT_EQ(CSG3D_BOX, o->def.children[0]->type);
  // "inf", or 1e38 whose pushes pass the float range, is refused with a
  // warning naming the field: no move, no step.
  const struct {
    const char *typed, *warning;
  } refusals[] = {
      {"inf", "Maximum perturbation: inf is out of range (-3.40282e+38 to 3.40282e+38)."},
      {"1e38", "Maximum perturbation: 1e38 would give a result past the float range (-3.40282e+38 to 3.40282e+38)."},
  };
  for (const auto &r : refusals) {
    int stepsBefore = modDoc.undoCount;
    std::string warned;
    uikitIdleSteps({cmdkitAnswerInput(r.typed, &preset), [&] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    }});
    entry(T_RAND);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(r.warning, warned);
    EXPECT_EQ(stepsBefore, modDoc.undoCount);
    for (int v = 0; v < o->mesh.nbVertices; v++)
      expectNear(before[v], o->mesh.vertices[v], r.typed);
  }

  // Triangulation: Cancel records nothing, Triangles make triangles.
  int steps = modDoc.undoCount, faces = o->mesh.nbFaces;
  entryAnswered(T_TRIANGULATE, {cmdkitAnswer("Cancel")});
  EXPECT_EQ(steps, modDoc.undoCount);
  EXPECT_EQ(faces, o->mesh.nbFaces);
  EXPECT_EQ(TOOL_TOOLS, modDoc.toolId);
  entryAnswered(T_TRIANGULATE, {cmdkitAnswer("Triangles")});
  EXPECT_EQ("Triangulate object", appkitLastUndo());
  EXPECT_EQ(2 * faces, o->mesh.nbFaces);

  // Simplify merges the triangles back into six faces.
  entry(T_SIMPLIFY);
  EXPECT_EQ("Simplify object", appkitLastUndo());
  EXPECT_EQ(faces, o->mesh.nbFaces);

  // Subdivision: every quad becomes four.
  entry(T_SUBDIVIDE);
  EXPECT_EQ("Smooth object", appkitLastUndo());
  EXPECT_EQ(4 * faces, o->mesh.nbFaces);

  // The stick with one object: the warning, the tool kept.
  cmdkitMessageDef seen;
  entryAnswered(T_STICK, {cmdkitAnswer("Ok", &seen)});
  EXPECT_EQ("Merge", seen.title);
  EXPECT_EQ("This function require two selected objects.", seen.text);
  EXPECT_EQ(TOOL_TOOLS, modDoc.toolId);

  // The pivot with three selected objects keeps the most recent.
  modObjDef *p = box("p", 0, 0, 0, 1, 1, 1), *q = box("q", 0, 0, 0, 1, 1, 1);
  select({q, p, o});
  entry(T_PIVOT);
  EXPECT_EQ(TOOL_OBJ_PIVOT, modDoc.toolId);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(q, selectionFirstObject(&modDoc));
  EXPECT_EQ(T_PIVOT, getModeToolbox()->toolBar.current);

  // The plane starts and the mirror.
  const struct {
    int entry, savedTool;
  } planes[] = {{T_PLANCUT, TOOL_PLANE_CUT}, {T_POLYCUT, TOOL_POLY_CUT}, {T_STICK, TOOL_STICK_MESH}};
  for (const auto &pl : planes) {
    show(TOOL_TOOLS);
    select({q, p});
    entry(pl.entry);
    EXPECT_EQ(TOOL_PLANE_PICK_FACE, modDoc.toolId);
    EXPECT_EQ(pl.savedTool, modDoc.savedToolId);
    EXPECT_EQ(2, listCount(modDoc.savedSelection));
    planeSelCancel(0);
  }
  show(TOOL_TOOLS);
  entry(T_MIROR);
  EXPECT_EQ(TOOL_MIROR, modDoc.toolId);
  EXPECT_FLOAT_EQ(0.1f, modDoc.mirorThickness);

  // The deformer chooser, cancelled: back to the object tools.
  show(TOOL_TOOLS);
  entryAnswered(T_MODIFIERS, {[] { stddlgClickButton("Cancel"); }});
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  // The other symmetries and turns, the select entry, and Effects > Simplify.
  for (int e : {T_XYSYM, T_XZSYM, T_XROT, T_YROT, T_SELECT}) {
    select({q});
    show(TOOL_OBJ_PIVOT);
    entry(e);
    EXPECT_EQ(TOOL_TOOLS, modDoc.toolId) << e;
  }
  select({o});
  steps = modDoc.undoCount;
  pickMenu(MENU_EFFECTS, "Simplify");
  EXPECT_EQ(steps + 1, modDoc.undoCount);
  EXPECT_EQ("Simplify object", appkitLastUndo());
}

// The last entry per object type: rebuilt primitives, or the editors opened
// on the object with its build kind and closed-path flag.
TEST_F(ObjToolboxTest, EditReopensEachTypeOfObject)
{
  start("tooledit");
  auto halfCircle = [] {
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, curve2dNewHalfCircle(5));
    return s;
  };
  auto square = [] {
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, curve2dNewRect(4, 4));
    return s;
  };
  vec3dDef size = {4, 4, 4};
  point3dDef centre = {};
  int res = modDoc.splineRes;
  ASSERT_NE(5, res);
  const struct {
    const char *name;
    std::function<modObjDef *()> make;
    std::vector<std::string> answers;  // the dialog's inputs, none: no dialog
    int tool, kind, closed;
    bool opened;                       // editExisting 1 and editObject
    std::vector<int> params;           // the rebuilt object's first int parameters; none: not rebuilt
  } rows[] = {
      {"box", [&] { return modObjBox(&modDoc, &size, 1, 1, 1, NULL); }, {"2", "1", "1"}, TOOL_OBJ_SELECT, -1, -1,
       false, {2, 1, 1}},
      {"cylinder", [&] { return modObjCylinder(&modDoc, 2, 2, 1, 5, 1, 1, NULL); }, {"3"}, TOOL_OBJ_SELECT, -1, -1,
       false, {3, res, 1, 1}},
      {"sphere", [&] { return modObjSphere(&modDoc, 2, 5, 5, NULL); }, {}, TOOL_OBJ_SELECT, -1, -1, false,
       {res, res}},
      {"grid", [&] { return modObjGrid(&modDoc, 4, 4, 2, 2, 0, NULL); }, {"2", "3"}, TOOL_TOOLS, -1, -1, false,
       {3, 4, 0}},
      {"axis lathe", [&] { return modObjLatheAxis(&modDoc, NULL, 0, 0, halfCircle(), 8, 2); }, {},
       TOOL_SHAPE2D_PT_SELECT, BUILD_LATHE, 0, true, {}},
      {"lathe", [&] { return modObjLathe(&modDoc, NULL, halfCircle(), 8, 2); }, {}, TOOL_SHAPE2D_SELECT, BUILD_LATHE,
       1, true, {}},
      {"extrude",
       [&] { return modObjExtrude(&modDoc, 0, NULL, square(), 1, curve3dNewSegment(10), 1); }, {},
       TOOL_SHAPE2D_SELECT, BUILD_EXTRUDE, 1, true, {}},
      {"skin", [&] { return modObjSkin(&modDoc, 1, 1, NULL, square(), 1, curve3dNewSegment(10), 1); }, {},
       TOOL_SHAPE2D_SELECT, BUILD_SKIN, 1, true, {}},
      {"pyramid", [&] { return modObjPyramid(&modDoc, NULL, square(), 1); }, {}, TOOL_SHAPE2D_SELECT, BUILD_PYRAMID, 1,
       true, {}},
      {"face", [&] { return modObjFaceOneSided(&modDoc, NULL, square(), 1); }, {}, TOOL_SHAPE2D_SELECT,
       BUILD_POLYGON, 1, true, {}},
      {"blob",
       [&] {
         blobDef *blob = blobNew(0.7f);
         blobAddComponent(blob, blobSphereNew(&centre, 5, 2));
         modObjDef *made = modObjBlob(&modDoc, blob, 2, NULL);
         blobFree(blob);
         return made;
       },
       {}, TOOL_BLOB_SELECT, -1, -1, true, {}},
      {"mesh", [&] { return box("m", 0, 0, 0, 1, 1, 1); }, {}, TOOL_TOOLS, -1, -1, false, {}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    clearScene();
    modObjDef *o = r.make();
    ASSERT_TRUE(o);
    show(TOOL_TOOLS);
    select({o});
    modDoc.buildKind = -1;
    modDoc.shapeFromObject = -1;
    modDoc.editExisting = 0;
    modDoc.editObject = NULL;
    int loan = 0;
    modDoc.curveHookContext = &loan;
    modDoc.curveHookOk = [](void *) {};
    int faces = o->mesh.nbFaces;
    if (r.answers.empty())
      entry(T_EDIT);
    else
      entryAnswered(T_EDIT, {inputs(r.answers)});
    EXPECT_EQ(r.tool, modDoc.toolId);
    EXPECT_EQ(r.kind, modDoc.buildKind);
    EXPECT_EQ(r.closed, modDoc.shapeFromObject);
    EXPECT_EQ(r.opened ? 1 : 0, modDoc.editExisting);
    EXPECT_EQ(r.opened ? o : NULL, modDoc.editObject);
    if (r.opened) {
      EXPECT_EQ(nullptr, modDoc.curveHookOk);
      EXPECT_EQ(nullptr, modDoc.curveHookContext);
    }
    modDocCurveHooksClear(&modDoc);
    EXPECT_EQ(o, modDoc.objects->item);
    for (size_t i = 0; i < r.params.size(); i++)
      EXPECT_EQ(r.params[i], o->def.intParams[i]) << "i" << i;
    if (r.params.empty()) {
      EXPECT_EQ(faces, o->mesh.nbFaces);
    }
    // A rebuild in place is one step of the object as it was; opening an
    // editor changes nothing yet.
    EXPECT_EQ(r.params.empty() ? 0 : 1, modDoc.undoCount);
    if (!r.params.empty()) {
      ASSERT_EQ(1, modDoc.undoRing[modDoc.undoStart].nObjects);
      EXPECT_EQ(UNDO_CHANGED, modDoc.undoRing[modDoc.undoStart].kind);
      EXPECT_EQ(TOOL_TOOLS, modDoc.undoRing[modDoc.undoStart].returnToolId);
    }
    if (r.kind >= 0) {
      ASSERT_TRUE(modDoc.shapeSet);
      ASSERT_EQ(1, modDoc.shapeSet->count);
      EXPECT_NE(o->def.shape, modDoc.shapeSet->shapes[0]);
      EXPECT_EQ(r.closed ? NULL : modDoc.shapeSet->shapes[0], modDoc.selectedShape);
    }
    if (r.tool == TOOL_BLOB_SELECT) {
      ASSERT_TRUE(modDoc.blob);
      EXPECT_NE(o->def.blob, modDoc.blob);
      EXPECT_EQ(1, modDoc.blob->count);
    }
    // An opened object leaves no selection; a rebuilt one is selected alone.
    EXPECT_EQ(r.opened ? 0 : 1, listCount(modDoc.selection));
    if (!r.opened) {
      EXPECT_EQ(o, selectionFirstObject(&modDoc));
    }
  }

  // A height field goes through the program's editor: Cancel there leaves
  // the object as it was and tool 10 (the editor's own wiring test
  // rebuilds one through Ok).
  clearScene();
  heightFieldDef *small = heightFieldNew(2, 2);
  modObjDef *field = modObjHeightField(&modDoc, small, 5, NULL);
  heightFieldFree(small);
  ASSERT_TRUE(field);
  int faces = field->mesh.nbFaces;
  show(TOOL_OBJ_PIVOT);
  select({field});
  uikitIdleSteps({[] { uikitClickObj(&heightFieldEditWidgets.cancel); }});
  entry(T_EDIT);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(TOOL_TOOLS, modDoc.toolId);
  EXPECT_EQ(field, modDoc.objects->item);
  EXPECT_EQ(faces, field->mesh.nbFaces);
}

// The tools column with the tip of the z turn: the section sign after "45".
// The divisions Edit asks for a box, a cylinder and a grid, each field with
// the same values: below 1 counts as 1, the generator's largest count is
// built, one more or the largest int is refused with a warning naming the
// field and the limit, and the object stays as it was.  A box of 4096 x
// 4096 divisions passes the faces one request may make.
TEST_F(ObjToolboxTest, EditRefusesDivisionsPastTheLimits)
{
  start("editlimits");
  modDoc.splineRes = 3;
  vec3dDef size = {4, 4, 4};
  enum { BOX, CYLINDER, GRID };
  const struct {
    int kind;
    int field;          // the input typed into; the others keep their "1"
    const char *label;  // as the warning names it
    int limit;
    int64_t facesAt1, facesAtLimit;
  } fields[] = {
      {BOX, 0, "Number of subdivision on X", 4096, 6, 2 * (4096 + 4096 + 1)},
      {BOX, 2, "Number of subdivision on Z", 4096, 6, 2 * (1 + 4096 + 4096)},
      {CYLINDER, 0, "Nb Parts", 65536, 5, 65536 * 3 + 2},
      {GRID, 1, "Number of subdivision on Y", 32767, 1, 32767},
  };
  const struct {
    const char *typed;
    int at;  // 1: one division, 2: the limit, 0: refused
  } values[] = {{"0", 1}, {"-1", 1}, {"limit", 2}, {"limit+1", 0}, {"2147483647", 0}};
  for (const auto &f : fields)
    for (const auto &v : values) {
      char typed[32];
      snprintf(typed, sizeof typed, "%s", v.typed);
      if (!strcmp(v.typed, "limit"))
        snprintf(typed, sizeof typed, "%d", f.limit);
      if (!strcmp(v.typed, "limit+1"))
        snprintf(typed, sizeof typed, "%d", f.limit + 1);
      SCOPED_TRACE(std::string(f.label) + " " + typed);
      clearScene();
      modObjDef *o = f.kind == BOX        ? modObjBox(&modDoc, &size, 2, 2, 2, NULL)
                     : f.kind == CYLINDER ? modObjCylinder(&modDoc, 2, 2, 2, 3, 1, 1, NULL)
                                          : modObjGrid(&modDoc, 4, 4, 3, 3, 0, NULL);
      ASSERT_TRUE(o);
      int before = o->mesh.nbFaces;
      show(TOOL_TOOLS);
      select({o});
      std::vector<std::string> texts(f.kind == BOX ? 3 : f.kind == GRID ? 2 : 1, "1");
      texts[f.field] = typed;
      cmdkitMessageDef seen;
      uikitIdleSteps({inputs(texts), cmdkitAnswer("Ok", &seen)});
      entry(T_EDIT);
      if (v.at == 0) {
        EXPECT_EQ(0, uikitIdleStepsLeft());
        EXPECT_EQ(f.label + std::string(": ") + typed + " is out of range (1 to " + std::to_string(f.limit) + ").",
                  seen.text);
        EXPECT_EQ(before, o->mesh.nbFaces);
      } else {
        EXPECT_EQ(1, uikitIdleStepsLeft()) << "no warning";
        uikitIdleSteps({});
        EXPECT_EQ(v.at == 1 ? f.facesAt1 : f.facesAtLimit, o->mesh.nbFaces);
      }
    }

  // Both counts within their range, the product past the faces of one
  // request: the field that takes it past is named.
  clearScene();
  modObjDef *o = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  show(TOOL_TOOLS);
  select({o});
  cmdkitMessageDef seen;
  uikitIdleSteps({inputs({"4096", "4096", "1"}), cmdkitAnswer("Ok", &seen)});
  entry(T_EDIT);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Add Cube", seen.title);
  EXPECT_EQ("Number of subdivision on Y: 4096 would make more than 16777216 faces, the limit of one request.",
            seen.text);
  EXPECT_EQ(6, o->mesh.nbFaces);
}

TEST_F(ObjToolboxTest, ToolsColumnAndRotationTip)
{
  start("toolsgolden");
  mode(MODE_TOOLS);
  EXPECT_STREQ("Rotate by 45\xA7 around the z axis", getModeToolbox()->toolBar.buttons[T_ZROT].tip);
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(getModeToolbox(), T_ZROT, &x, &y, &w, &h));
  harnessMouseDown(key(), x + w / 2, y + h / 2, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *tbx = getModeToolbox();
  uikitExpectGolden(key(), "toolstoolbox.ppm", tbx->left, tbx->top, tbx->width + 260, tbx->height, "app");
  harnessMouseUp(key(), x + w / 2, y + h / 2, RAW_BUTTON_RIGHT);
  harnessDrain();
}

}  // namespace
