// The Effects menu: its open hook's enable rules, the subdivision and
// symmetry conversions and their way back, merging near vertices, history
// steps, the physical properties box and the deformer entries.
#include <string.h>

#include <functional>
#include <set>
#include <string>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "deformer.h"
#include "editcmd.h"
#include "effectcmd.h"
#include "headless.h"
#include "massprop.h"
#include "meshkit.h"
#include "modobj.h"
#include "undo.h"
#include "zvmem.h"

namespace {

class EffectTest : public appTest {
 protected:
  void SetUp() override
  {
    appTest::SetUp();
    modDoc.developer = 1;
    appkitPlainWidgets();
    effectCommandsInstall();
  }
  void TearDown() override
  {
    undoClear();
    clipboardFree();
    appTest::TearDown();
  }
  // A new object of the type, the only selection.
  modObjDef *add(int type, const char *name = "obj", obj3dDef *mesh = NULL)
  {
    return modObjNew(&modDoc, type, name, mesh ? mesh : meshkitBox(-1, -1, -1, 1, 1, 1));
  }
  void selectAll()
  {
    selectionClear(&modDoc);
    for (listDef *n = modDoc.objects; n; n = n->next)
      listAppend(&modDoc.selection, selectionNew((modObjDef *)n->item));
  }
};

// Vertices and face corners of a mesh, for exact comparisons.
std::string meshText(const obj3dDef *m)
{
  std::string s;
  char buf[96];
  for (int i = 0; i < m->nbVertices; i++) {
    snprintf(buf, sizeof buf, "(%.9g %.9g %.9g)", m->vertices[i].x, m->vertices[i].y, m->vertices[i].z);
    s += buf;
  }
  for (int i = 0; i < m->nbFaces; i++) {
    s += " [";
    for (int k = 0; k < m->faces[i].nbPoints; k++)
      s += std::to_string(m->faces[i].vertexIndexes[k]) + " ";
    s += "]";
  }
  return s + " edges " + std::to_string(m->nbEdges);
}

// The keys of the plain items: the Effects menu's rc keys ("patch" for the
// developer item without one) and the Modifiers items by label.
std::set<std::string> enabledItems()
{
  std::set<std::string> on;
  graphObjDef *m = mainMenu(MENU_EFFECTS);
  for (int i = 0; i < m->menu.count; i++) {
    const menuItemDef &it = m->menu.items[i];
    if (it.kind != 1)
      continue;
    on.insert(it.itemData == MENU_NOT_IN_HELP ? std::string("patch") : std::string((const char *)it.itemData));
  }
  graphObjDef *p = mainPopup(POPUP_MODIFIERS);
  for (int i = 0; i < p->menu.count; i++)
    if (p->menu.items[i].kind == 1)
      on.insert(p->menu.items[i].label);
  return on;
}

std::set<std::string> keys(std::initializer_list<const char *> extra)
{
  // What any number of selected objects enables.
  std::set<std::string> s = {"mnuEffectSimplify",   "mnuEffectReinit",        "mnuEffectNormal",
                             "mnuEffectToGrid",     "mnuEffectCleanHistory",  "mnuEffectModifiers",
                             "mnuEffectMergeVertices", "mnuEffectProject",    "patch",
                             "Blend", "Twist", "Stretch", "Shear", "Tube", "Free"};
  for (const char *e : extra)
    s.insert(std::string("mnuEffect") + e);
  return s;
}

TEST_F(EffectTest, OpenHookEnablesBySelectionKindCountAndType)
{
  const std::set<std::string> none;
  struct {
    const char *name;
    int selKind;
    std::initializer_list<int> types;  // selected objects
    int undoSteps, clipboard;          // neither changes anything here
    std::set<std::string> expected;
  } cases[] = {
      {"nothing selected", SEL_OBJECTS, {}, 0, 0, none},
      {"nothing selected, undo and clipboard", SEL_OBJECTS, {}, 1, 1, none},
      {"face kind", SEL_FACES, {CSG3D_MESH}, 0, 0, none},
      {"vertex kind", SEL_VERTICES, {CSG3D_MESH}, 0, 0, none},
      {"two meshes", SEL_OBJECTS, {CSG3D_MESH, CSG3D_MESH}, 0, 0, keys({})},
      {"two SDS", SEL_OBJECTS, {CSG3D_SDS, CSG3D_SYMMETRICAL}, 0, 0, keys({})},
      {"mesh", SEL_OBJECTS, {CSG3D_MESH}, 0, 0, keys({"Decimation", "Physic", "AddHistory", "InitSds"})},
      {"mesh, undo and clipboard", SEL_OBJECTS, {CSG3D_MESH}, 1, 1,
       keys({"Decimation", "Physic", "AddHistory", "InitSds"})},
      {"grid", SEL_OBJECTS, {CSG3D_GRID}, 0, 0, keys({"Decimation", "Physic", "InitSds"})},
      {"merge", SEL_OBJECTS, {CSG3D_MERGE}, 0, 0, keys({"Decimation", "Physic", "AddHistory", "InitSds"})},
      {"SDS", SEL_OBJECTS, {CSG3D_SDS}, 0, 0,
       keys({"Decimation", "Physic", "AddHistory", "UnSds", "SdsToObject"})},
      {"converted SDS", SEL_OBJECTS, {CSG3D_CONVERTED_SDS}, 0, 0,
       keys({"Decimation", "Physic", "AddHistory", "ObjectSds"})},
      {"symmetrical", SEL_OBJECTS, {CSG3D_SYMMETRICAL}, 0, 0,
       keys({"Decimation", "Physic", "AddHistory", "InitSds", "SymmetricalRemove", "Symmetrical"})},
      {"symmetrical SDS", SEL_OBJECTS, {CSG3D_SYMMETRICAL_SDS}, 0, 0,
       keys({"Decimation", "Physic", "AddHistory", "UnSds", "SdsToObject", "SymmetricalRemove", "Symmetrical"})},
      {"symmetrical converted SDS", SEL_OBJECTS, {CSG3D_SYMMETRICAL_CONVERTED_SDS}, 0, 0,
       keys({"Decimation", "Physic", "AddHistory", "ObjectSds"})},
  };
  for (auto &c : cases) {
    for (int t : c.types)
      add(t);
    selectAll();
    modDoc.selKind = c.selKind;
    if (c.undoSteps)
      undoRecord(UNDO_CHANGED, "step", 0);
    if (c.clipboard)
      modDoc.clipObject = modObjDup((modObjDef *)(modDoc.objects ? modDoc.objects->item : NULL));
    // Stale states from the case before must not survive the hook.
    for (int i = 0; i < mainMenu(MENU_EFFECTS)->menu.count; i++)
      mainMenu(MENU_EFFECTS)->menu.items[i].kind = 1;
    EXPECT_EQ(1, appCommandRun(CMD_effectsMenuOpen, mainMenu(MENU_EFFECTS))) << c.name;
    EXPECT_EQ(c.expected, enabledItems()) << c.name;
    undoClear();
    clipboardFree();
    modDocReset();
    modDoc.developer = 1;
  }
}

TEST_F(EffectTest, SubdivisionConversionsRoundTripToTheCage)
{
  modObjDef *o = add(CSG3D_MESH, "cube");
  const std::string cage = meshText(&o->mesh);
  o->mesh.edges[0].attr[2] = 255;  // a sharp edge the conversion clears
  o->mesh.vertices[0].extra.bytes[1] = 7;

  appCommandRun(CMD_initSds, NULL);
  EXPECT_EQ(CSG3D_SDS, o->def.type);
  EXPECT_EQ(1, o->def.intParams[0]);
  ASSERT_EQ(1, o->def.childCount);
  EXPECT_EQ(CSG3D_OP_SDS, o->def.opId);
  EXPECT_EQ(CSG3D_MESH, o->def.children[0]->type);
  EXPECT_EQ(cage, meshText(o->def.children[0]->mesh));
  EXPECT_EQ(0, o->mesh.edges[0].attr[2]);
  EXPECT_EQ(0, o->mesh.vertices[0].extra.bytes[1]);
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("Convert to Subdivsion Surface", modDoc.undoRing[modDoc.undoStart].message);
  EXPECT_NE(nullptr, o->displayMesh);  // the refresh made the subdivided view

  // Again on an SDS: nothing changes.
  appCommandRun(CMD_initSds, NULL);
  EXPECT_EQ(1, o->def.childCount);
  EXPECT_EQ(1, modDoc.undoCount);

  // Baked at level 3: three Catmull-Clark passes, the cage kept.
  o->def.intParams[0] = 3;
  modDoc.toolId = 5;
  appCommandRun(CMD_sdsToObject, NULL);
  EXPECT_EQ(CSG3D_CONVERTED_SDS, o->def.type);
  EXPECT_EQ(6 * 64, o->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  ASSERT_NE(nullptr, o->def.mesh);
  EXPECT_EQ(cage, meshText(o->def.mesh));
  EXPECT_EQ(nullptr, o->displayMesh);
  EXPECT_EQ(0, modDoc.toolId);

  // Back: exactly the cage.
  appCommandRun(CMD_objectToSds, NULL);
  EXPECT_EQ(CSG3D_SDS, o->def.type);
  EXPECT_EQ(nullptr, o->def.mesh);
  EXPECT_EQ(cage, meshText(&o->mesh));

  // "Use selected object as a SDS control" on a converted one restores the cage too.
  appCommandRun(CMD_sdsToObject, NULL);
  appCommandRun(CMD_initSds, NULL);
  EXPECT_EQ(CSG3D_SDS, o->def.type);
  EXPECT_EQ(cage, meshText(&o->mesh));

  // The cage as an object again: the history step popped.
  appCommandRun(CMD_unSds, NULL);
  EXPECT_EQ(CSG3D_MESH, o->def.type);
  EXPECT_EQ(0, o->def.childCount);
  EXPECT_EQ(cage, meshText(&o->mesh));

  // Converted without a saved cage: a plain mesh keeping its mesh.
  o->def.type = CSG3D_CONVERTED_SDS;
  appCommandRun(CMD_objectToSds, NULL);
  EXPECT_EQ(CSG3D_MESH, o->def.type);
  EXPECT_EQ(cage, meshText(&o->mesh));
}

TEST_F(EffectTest, UndoOfTheSdsConversionBringsTheObjectBack)
{
  add(CSG3D_GRID, "grid", meshkitGrid(2, 2));
  const std::string before = meshText(&((modObjDef *)modDoc.objects->item)->mesh);
  appCommandRun(CMD_initSds, NULL);
  EXPECT_EQ(CSG3D_SDS, ((modObjDef *)modDoc.objects->item)->def.type);
  undoBack(1);
  modObjDef *o = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(CSG3D_GRID, o->def.type);
  EXPECT_EQ(0, o->def.childCount);
  EXPECT_EQ(before, meshText(&o->mesh));
}

TEST_F(EffectTest, ConvertingSkipsObjectsThatAreNoSds)
{
  // A grid's first parameter is its subdivision count, not an SDS level.
  modObjDef *grid = add(CSG3D_GRID, "grid", meshkitGrid(2, 2));
  grid->def.intParams[0] = 40;
  const std::string mesh = meshText(&grid->mesh);
  appCommandRun(CMD_sdsToObject, NULL);
  appCommandRun(CMD_symmetrical, NULL);
  appCommandRun(CMD_symmetricalRemove, NULL);
  EXPECT_EQ(CSG3D_GRID, grid->def.type);
  EXPECT_EQ(nullptr, grid->def.mesh);
  EXPECT_EQ(mesh, meshText(&grid->mesh));
}

// The half box x = 0..1 whose face on x = 0 is the mirror plane (vertices 0,
// 2 and 4 of the box lie on it).
modObjDef *halfBox(modObjDef *o)
{
  o->def.intParams[CSG3D_SYM_A] = 0;
  o->def.intParams[CSG3D_SYM_B] = 2;
  o->def.intParams[CSG3D_SYM_C] = 4;
  o->def.floatParams[CSG3D_SYM_TOL] = 0.001f;
  return o;
}

TEST_F(EffectTest, SymmetryConversionsRoundTripAndTheMirrorIsBaked)
{
  modObjDef *o = halfBox(add(CSG3D_SYMMETRICAL, "half", meshkitBox(0, -1, -1, 1, 1, 1)));
  const std::string cage = meshText(&o->mesh);

  // 64 -> 65 -> 66 -> 65: the symmetrical cage comes back exactly.
  appCommandRun(CMD_initSds, NULL);
  EXPECT_EQ(CSG3D_SYMMETRICAL_SDS, o->def.type);
  appCommandRun(CMD_sdsToObject, NULL);
  EXPECT_EQ(CSG3D_SYMMETRICAL_CONVERTED_SDS, o->def.type);
  // Mirrored (8 + 4 vertices, the face on the plane dropped: 10 faces),
  // then one pass: 40 quads.
  EXPECT_EQ(40, o->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  appCommandRun(CMD_objectToSds, NULL);
  EXPECT_EQ(CSG3D_SYMMETRICAL_SDS, o->def.type);
  EXPECT_EQ(cage, meshText(&o->mesh));
  // The cage back as a symmetrical mesh.
  appCommandRun(CMD_unSds, NULL);
  EXPECT_EQ(CSG3D_SYMMETRICAL, o->def.type);
  EXPECT_EQ(cage, meshText(&o->mesh));

  // "Miror": the mirror becomes geometry over a copy of the old definition.
  appCommandRun(CMD_symmetrical, NULL);
  EXPECT_EQ(CSG3D_MESH, o->def.type);
  EXPECT_EQ(12, o->mesh.nbVertices);
  EXPECT_EQ(10, o->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES, 2));
  EXPECT_EQ(13, o->def.opId);
  EXPECT_EQ(nullptr, o->def.mesh);
  ASSERT_EQ(1, o->def.childCount);
  csg3dDef *child = o->def.children[0];
  EXPECT_EQ(CSG3D_SYMMETRICAL, child->type);
  EXPECT_STREQ("half", o->def.name);
  ASSERT_NE(nullptr, child->mesh);
  EXPECT_EQ(cage, meshText(child->mesh));
  // One step each, the last giving the symmetrical cage back.
  EXPECT_EQ(5, modDoc.undoCount);
  undoBack(1);
  EXPECT_EQ(CSG3D_SYMMETRICAL, ((modObjDef *)modDoc.objects->item)->def.type);
  EXPECT_EQ(cage, meshText(&((modObjDef *)modDoc.objects->item)->mesh));

  // "No more symmetrical": the type only.
  modObjDef *s = halfBox(add(CSG3D_SYMMETRICAL_SDS, "s", meshkitBox(0, -1, -1, 1, 1, 1)));
  const std::string sMesh = meshText(&s->mesh);
  appCommandRun(CMD_symmetricalRemove, NULL);
  EXPECT_EQ(CSG3D_SDS, s->def.type);
  EXPECT_EQ(sMesh, meshText(&s->mesh));
}

TEST_F(EffectTest, MergeNearVerticesAsksTheDistanceAndAlwaysEndsInTheObjectTool)
{
  // Nothing selected: no question, no step, but the object tool.
  modDoc.toolId = 7;
  appCommandRun(CMD_mergeNearVertices, NULL);
  EXPECT_EQ(0, modDoc.toolId);
  EXPECT_EQ(0, modDoc.undoCount);

  modObjDef *o = add(CSG3D_GRID, "grid", meshkitGrid(2, 1));
  o->mesh.vertices[1].x = 0.05f;  // the edge 0-1 is now 0.05 long
  obj3dComputeFacePlanes(&o->mesh);
  modDoc.gridStep[0] = 0.25f;
  modDoc.toolId = 7;
  uikitOpen(&dlg, "main", 320, 240);
  // A distance past the float range ("inf" would merge every vertex into
  // one) is refused, naming the prompt: nothing merged, no step.
  std::string warned;
  uikitIdleSteps({[] {
                    strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, "inf");
                    stddlgClickButton("Ok");
                  },
                  [&] {
                    warned = stddlgText();
                    stddlgClickButton("Ok");
                  }});
  appCommandRun(CMD_mergeNearVertices, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Minimum distance between two vertices to be merged: inf is out of range (-3.40282e+38 to 3.40282e+38).",
            warned);
  EXPECT_EQ(6, o->mesh.nbVertices);
  EXPECT_EQ(0, modDoc.undoCount);
  EXPECT_EQ(0, modDoc.toolId);
  modDoc.toolId = 7;
  std::string title, initial;
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    title = headlessWindowTitle(top->windowKey);
    graphObjDef *in = stddlgNth(top, GO_INPUT, 0);
    initial = in->input.text;
    strcpy(in->input.text, "0.1");
    stddlgClickButton("Ok");
  }});
  appCommandRun(CMD_mergeNearVertices, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Merge Vertices", title);
  EXPECT_EQ("0.25", initial);
  EXPECT_EQ(5, o->mesh.nbVertices);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  EXPECT_EQ(CSG3D_MESH, o->def.type);
  ASSERT_EQ(1, o->def.childCount);
  EXPECT_EQ(CSG3D_OP_EDIT, o->def.opId);
  EXPECT_EQ(0, modDoc.toolId);
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("merge near vertices", modDoc.undoRing[modDoc.undoStart].message);
  // Undo gives the vertices back in the tool the user was in.
  EXPECT_EQ(7, modDoc.undoRing[modDoc.undoStart].returnToolId);
  EXPECT_EQ(o->mesh.faces, ((selectionDef *)modDoc.selection->item)->face);
}

// A half box x = 0..1 mirrored at x = 0 (vertices 4, 5 and 7 span the
// plane) whose x = 1 side has an edge 0.05 long (0-1); with loose, a vertex
// that no face uses comes first.  Merging that edge, or the clean-up that
// drops the loose vertex, renumbers the plane's vertices.
modObjDef *halfBoxPlaneLast(bool loose)
{
  std::vector<float> xyz = {1, -1, -1, 1, -0.95f, -1, 1, 1, 1, 1, -1, 1,
                            0, -1, -1, 0, 1,      -1, 0, 1, 1, 0, -1, 1};
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {7, 6, 5, 4}, {4, 5, 1, 0},
                                         {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 5, 6, 2}};
  if (loose) {
    xyz.insert(xyz.begin(), {5, 5, 5});
    for (auto &f : faces)
      for (int &i : f)
        i++;
  }
  modObjDef *o = modObjNew(&modDoc, CSG3D_SYMMETRICAL, "half", meshkitBuild(xyz, faces));
  int first = loose ? 1 : 0;
  o->def.intParams[CSG3D_SYM_A] = 4 + first;
  o->def.intParams[CSG3D_SYM_B] = 5 + first;
  o->def.intParams[CSG3D_SYM_C] = 7 + first;
  o->def.floatParams[CSG3D_SYM_TOL] = 0.001f;
  return o;
}

// The mirror of a symmetric object stays on the vertices that held it when a
// command renumbers the mesh's vertices.
TEST_F(EffectTest, TheMirrorPlaneFollowsItsVerticesWhenTheyAreRenumbered)
{
  uikitOpen(&dlg, "main", 320, 240);
  struct {
    const char *name;
    bool loose;
    std::function<void()> run;
    int vertices;  // left in the half
  } cases[] = {
      {"merge near vertices", false,
       [] {
         uikitIdleSteps({[] {
           strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, "0.1");
           stddlgClickButton("Ok");
         }});
         appCommandRun(CMD_mergeNearVertices, NULL);
       },
       7},
      {"reinit", true, [] { reinitObjects(NULL); }, 8},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    modObjDef *o = halfBoxPlaneLast(c.loose);
    const std::string plane = appkitPlaneText(o);
    selectAll();
    c.run();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(CSG3D_SYMMETRICAL, o->def.type);
    ASSERT_EQ(c.vertices, o->mesh.nbVertices);
    EXPECT_EQ(plane, appkitPlaneText(o));
    // Mirrored: every vertex but the four on the plane doubled.
    obj3dDef *m = modObjGetMesh(o, 0);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2 * c.vertices - 4, m->nbVertices);
    obj3dFree(m);
    undoClear();
    modDocReset();
  }
}

TEST_F(EffectTest, HistoryStepsAndNormals)
{
  modObjDef *a = add(CSG3D_MESH, "a");
  modObjDef *b = add(CSG3D_BOX, "b");
  selectAll();
  appCommandRun(CMD_addToHistory, NULL);
  for (modObjDef *o : {a, b}) {
    EXPECT_EQ(CSG3D_MESH, o->def.type);
    ASSERT_EQ(1, o->def.childCount);
    EXPECT_EQ(CSG3D_OP_ADD_TO_HISTORY, o->def.opId);
    ASSERT_NE(nullptr, o->def.children[0]->mesh);
    EXPECT_EQ(meshText(&o->mesh), meshText(o->def.children[0]->mesh));
  }
  EXPECT_EQ(CSG3D_BOX, b->def.children[0]->type);
  appCommandRun(CMD_cleanHistory, NULL);
  EXPECT_EQ(0, a->def.childCount);
  EXPECT_EQ(0, b->def.childCount);
  // Cleaning again changes nothing and records nothing.
  appCommandRun(CMD_cleanHistory, NULL);
  EXPECT_EQ(2, modDoc.undoCount);

  // Faces without a smoothing group are drawn flat through the raster routine.
  a->mesh.faces[0].drawFunc = draw3dFaceFlat;
  appCommandRun(CMD_recomputeNormals, NULL);
  EXPECT_EQ(draw3dFaceFlatRaster, a->mesh.faces[0].drawFunc);
  EXPECT_EQ(draw3dFaceFlatRaster, b->mesh.faces[0].drawFunc);
  // The normals come out as the file keeps them: their step is dropped.
  // One step each of the others, taken back newest first: the cleaning, the
  // history step.
  EXPECT_EQ(2, modDoc.undoCount);
  undoBack(1);
  for (listDef *n = modDoc.objects; n; n = n->next)
    EXPECT_EQ(1, ((modObjDef *)n->item)->def.childCount);
  undoBack(1);
  EXPECT_EQ(CSG3D_BOX, ((modObjDef *)modDoc.objects->item)->def.type);
  EXPECT_EQ(0, ((modObjDef *)modDoc.objects->item)->def.childCount);
}

TEST_F(EffectTest, PhysicalPropertiesOfACubeOfSideTwo)
{
  modObjDef *o = add(CSG3D_MESH, "cube");
  massPropsDef *p = obj3dMassProperties(&o->mesh, 1.0f);
  ASSERT_NE(nullptr, p);
  EXPECT_NEAR(8.0f, p->mass, 1e-5);
  // A solid cube of mass m and side a: m a^2 / 6 about each axis.
  EXPECT_NEAR(8.0f * 4 / 6, p->inertia[0], 1e-4);
  char *text = physicalPropertiesText(o->def.name, p);
  EXPECT_STREQ("Object : cube\nMass   : 8\nCenter : (0, 0, 0)\n"
               "         |5.333     0     0|\n"
               "Tensor = |    0 5.333     0|\n"
               "         |    0     0 5.333|\n",
               text);
  memFree(text);
  // However long the name, the numbers follow it.
  const std::string longName(600, 'n');
  text = physicalPropertiesText(longName.c_str(), p);
  EXPECT_EQ("Object : " + longName + "\nMass   : 8\nCenter : (0, 0, 0)\n", std::string(text).substr(0, 640));
  memFree(text);
  massPropsFree(p);

  uikitOpen(&dlg, "main", 320, 240);
  std::string title, shown;
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    title = headlessWindowTitle(top->windowKey);
    graphObjDef *t = stddlgNth(top, GO_TEXT_BLOCK, 0);
    shown = t && t->textBlock.label ? t->textBlock.label : "";
    stddlgClickButton("Ok");
  }});
  appCommandRun(CMD_physicalProperties, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Object Properties", title);
  EXPECT_NE(std::string::npos, shown.find("Mass   : 8\n"));
}

// A small cube projected onto a box around it takes the box's size: its
// bounds and bounding sphere follow the moved vertices.
TEST_F(EffectTest, ProjectedObjectTakesTheBoundsOfWhereItWent)
{
  add(CSG3D_MESH, "box");
  modObjDef *o = add(CSG3D_MESH, "small", meshkitBox(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
  selectionClear(&modDoc);
  listAppend(&modDoc.selection, selectionNew(o));
  uikitOpen(&dlg, "main", 320, 240);
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  appCommandRun(CMD_projectOnObject, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_NEAR(1.0f, o->mesh.vertices[7].x, 1e-5f);
  EXPECT_NEAR(1.0f, o->max.x, 1e-5f);
  EXPECT_NEAR(1.0f, o->max.z, 1e-5f);
  EXPECT_NEAR(0.0f, o->center.y, 1e-5f);
  ASSERT_LE(1, o->mesh.nbBoundSpheres);
  for (int i = 0; i < o->mesh.nbVertices; i++) {
    vec3dDef d;
    vec3dSub(&d, &o->mesh.vertices[i], &o->mesh.boundCentres[0]);
    EXPECT_LE(vec3dLength(&d), o->mesh.boundRadii[0] + 1e-4f) << i;
  }
}

TEST_F(EffectTest, ModifierAndPatchItemsReachTheirModesAndEmptySelectionsDoNothing)
{
  // Without a selection each modifier returns to the tools toolbox.
  graphObjDef *p = mainPopup(POPUP_MODIFIERS);
  for (int i = 0; i < 6; i++) {
    modDoc.toolId = TOOL_OBJ_SELECT;
    EXPECT_EQ(1, p->menu.items[i].callback(p));
    EXPECT_EQ(TOOL_TOOLS, modDoc.toolId) << "item " << i;
  }
  // With an object each opens its deformer (Tube and Free after their sizes).
  uikitOpen(&dlg, "main", 320, 240);
  add(CSG3D_MESH, "box");
  selectAll();
  const struct {
    int tool;
    std::function<void()> answer;
  } kinds[] = {
      {TOOL_BLEND, NULL},
      {TOOL_TWIST, NULL},
      {TOOL_STRETCH, NULL},
      {TOOL_SHEAR, NULL},
      {TOOL_TUBE, [] { stddlgClickButton("Ok"); }},
      {TOOL_FREE_DEFORM, [] { stddlgClickButton("Ok"); }},
  };
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    if (kinds[i].answer)
      uikitIdleSteps({kinds[i].answer});
    EXPECT_EQ(1, p->menu.items[i].callback(p));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(kinds[i].tool, modDoc.toolId);
    EXPECT_TRUE(deformerOpen());
    deformerGiveUp();
  }
  selectionClear(&modDoc);
  // "Convert to patch" without a selection: back to tool 0.
  graphObjDef *m = mainMenu(MENU_EFFECTS);
  modDoc.toolId = TOOL_TOOLS;
  EXPECT_EQ(1, m->menu.items[m->menu.count - 1].callback(m));
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  // Without a selection no dialog opens (a stuck modal loop would fail).
  for (int cmd : {CMD_physicalProperties, CMD_projectOnObject, CMD_unSds, CMD_initSds, CMD_sdsToObject,
                  CMD_objectToSds, CMD_symmetrical, CMD_symmetricalRemove, CMD_addToHistory})
    EXPECT_EQ(1, appCommandRun(cmd, NULL)) << appCommandName(cmd);
  EXPECT_EQ(0, modDoc.undoCount);
}

}  // namespace
