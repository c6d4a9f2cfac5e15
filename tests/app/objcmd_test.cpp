// Objects, Options and Materials menu commands: the creators with their undo
// steps, the blob, height-field, surface and plan starters, the open hooks'
// enable rules, the options and the material commands.
#include <math.h>

#include <algorithm>

#include <string>
#include <vector>

#include "../render/projkit.h"
#include "cmdkit.h"
#include "blob.h"
#include "button.h"
#include "csg3d.h"
#include "heightfield.h"
#include "hfedit.h"
#include "material.h"
#include "mateditor.h"
#include "meshkit.h"
#include "modprim.h"
#include "modobj.h"
#include "objcmd.h"
#include "paramarea.h"
#include "render3d.h"
#include "scenemat.h"
#include "texgen.h"
#include "texture.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

// Fixture for the menu command tests. They work on the global modDoc and on other globals, so
// whatever a test changes outside the base fixture's care has to be put back here or in the test
// itself.
class ObjCmdTest : public cmdTest {
 protected:
  void SetUp() override
  {
    // The base fixture comes first, and the commands are installed on top of it. TearDown undoes
    // this in the reverse order, with the base last.
    cmdTest::SetUp();
    appkitPlainWidgets();
    objCommandsInstall();
    // A known resolution for the round shapes. Tests that check sides and rings set another value,
    // so that a match can't come from this one.
    modDoc.splineRes = 12;
  }
  void TearDown() override
  {
    objCommandsReset();
    // The midmap switch is a global of the renderer, not a field of modDoc, so a test that stops
    // halfway through its toggles would leave it on for the next one.
    render3dMidmapOn = 0;
    cmdTest::TearDown();
  }
};

// The head of the object list, which is the newest object because the creators put theirs in
// front. NULL when the scene is empty.
modObjDef *firstObject() { return modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL; }

// The newest step of the undo ring. Needs at least one recorded step, so callers check undoCount
// first.
const undoEntryDef &lastUndo()
{
  // The steps may wrap past the end of the array: with undoStart at UNDO_RING_SIZE - 1 and two
  // steps, the newest is in slot 0.
  return modDoc.undoRing[(modDoc.undoStart + modDoc.undoCount - 1) % UNDO_RING_SIZE];
}

TEST_F(ObjCmdTest, CreatorsAddTheirObjectWithAnUndoStepThatDeletesIt)
{
  // One row per creator. Every row starts from the same scene and must end in it, since its own
  // Undo takes the object out again; a row that fails to clean up makes the following ones fail
  // too.
  struct {
    graphObjCallbackFn command;
    int type;
    const char *log, *undo;
  } rows[] = {
      {objCube, CSG3D_BOX, "object: add cube", "Add cube"},
      {objCylinder, CSG3D_CYLINDER, "object: add cylinder", "Add cylinder"},
      {objSphere, CSG3D_SPHERE, "object: add sphere", "Add sphere"},
      {objCone, CSG3D_CONE, "object: add cone", "Add cone"},
      {mnuObjectsGrid, CSG3D_GRID, "object: add grid", "Add grid"},
      {mnuObjectsTorus, CSG3D_TORUS, "object: add torus", "Add torus"},
      {mnuObjectsThickBox, CSG3D_THICK_CUBE, "object: add thick cube", "Add thick cube"},
      {mnuObjectsThickCylinder, CSG3D_THICK_CYLINDER, "object: add thick cylinder", "Add thick cylinder"},
      {mnuObjectsThickSphere, CSG3D_THICK_SPHERE, "object: add thick sphere", "Add thick sphere"},
      {mnuObjectsThickCone, CSG3D_THICK_CONE, "object: add thick cone", "Add thick cone"},
      {mnuObjectsThickTorus, CSG3D_THICK_TORUS, "object: add thick torus", "Add thick torus"},
  };
  modDoc.splineRes = 4;
  // An object that must survive every row. It shows that Undo removes the new object alone, and it
  // is what firstObject() gives when a command adds nothing.
  modObjDef *before = cmdkitAddCube("before");
  for (auto &r : rows) {
    SCOPED_TRACE(r.undo);
    // Values other than 0, set again for each row, so that the zeros checked below can only come
    // from the command.
    modDoc.toolId = 3;
    modDoc.editExisting = 1;
    EXPECT_EQ(1, r.command(NULL));
    modObjDef *made = firstObject();
    ASSERT_NE(before, made);
    EXPECT_EQ(r.type, made->def.type);
    EXPECT_GT(made->mesh.nbFaces, 0);
    // The new object has to be the only one selected, because undoing an "added" step deletes the
    // selection. A leftover entry would be deleted with it.
    ASSERT_EQ(1, listCount(modDoc.selection));
    EXPECT_EQ(made, ((selectionDef *)modDoc.selection->item)->object);
    EXPECT_EQ(0, modDoc.toolId);
    EXPECT_EQ(0, modDoc.editExisting);
    // Exactly one: setting up the first cube recorded no step, and lastUndo() needs a step to
    // read.
    ASSERT_EQ(1, modDoc.undoCount);
    EXPECT_EQ(UNDO_ADDED, lastUndo().kind);
    EXPECT_STREQ(r.undo, lastUndo().message);
    EXPECT_TRUE(logHas(r.log));
    undoBack(1);
    EXPECT_EQ(0, modDoc.undoCount);
    ASSERT_EQ(1, listCount(modDoc.objects));
    EXPECT_EQ(before, firstObject());
  }
}

TEST_F(ObjCmdTest, BaseObjectItemsRunTheirCreators)
{
  // The menu items reach the commands through the command table.
  const int commands[] = {CMD_objCube, CMD_objCylinder, CMD_objSphere, CMD_objCone};
  // The table gives back the command's own result, so 1 here also shows that each id has a command
  // behind it.
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(1, appCommandRun(commands[i], NULL));
  EXPECT_EQ(4, listCount(modDoc.objects));
  EXPECT_EQ(4, modDoc.undoCount);
  // Sides and rings follow the spline resolution.
  modDoc.splineRes = 6;
  // Sets 6 in place of the fixture's 12, which shows that the resolution is read when the command
  // runs and not when the commands are installed.
  objSphere(NULL);
  EXPECT_EQ(6, firstObject()->def.intParams[0]);
  EXPECT_EQ(6, firstObject()->def.intParams[1]);
}

TEST_F(ObjCmdTest, TorusFollowsTheSplineResolution)
{
  modDoc.splineRes = 6;
  mnuObjectsTorus(NULL);
  modObjDef *t = firstObject();
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(6, t->def.intParams[0]);
  EXPECT_EQ(6, t->def.intParams[1]);
  EXPECT_FLOAT_EQ(10.0f, t->def.floatParams[0]);
  EXPECT_FLOAT_EQ(2.0f, t->def.floatParams[1]);
}

// The beam makes no object: no undo step may be recorded, since undoing an
// "added" step deletes whatever is selected.
TEST_F(ObjCmdTest, BeamWithoutObjectRecordsNoUndoStep)
{
  // Would be the victim of a wrongly recorded step, as there is no new object for Undo to delete.
  modObjDef *kept = cmdkitAddCube("kept");
  // The command still reports 1 and writes its log line, so neither tells a caller that an object
  // was made.
  EXPECT_EQ(1, mnuObjectsBeam(NULL));
  EXPECT_EQ(0, modDoc.undoCount);
  EXPECT_EQ(kept, firstObject());
  EXPECT_TRUE(logHas("object: add beam"));
}

// Selection kinds in which the Objects and Materials items are usable.
TEST_F(ObjCmdTest, OpenHooksEnableByTheSelectionKind)
{
  graphObjDef *objects = mainMenu(MENU_OBJECTS), *base = mainPopup(POPUP_BASE_OBJECTS);
  graphObjDef *thick = mainPopup(POPUP_THICK_OBJECTS), *materials = mainMenu(MENU_MATERIALS);
  //                     kind: 0  1  2  3  4  5  6  7  8  9 10 11
  const int objectsKind[12] = {1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 2, 1};
  // Differs from the Objects row only at kinds 8 and 9, where Objects has 1 and Materials 2. Both
  // tables are indexed by selKind and hold 12 entries, so a new selection kind needs a new column
  // in each.
  const int materialsKind[12] = {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1};
  for (int k = 0; k < SEL_KIND_COUNT; k++) {
    SCOPED_TRACE(k);
    modDoc.selKind = k;
    // 3 occurs in neither table, so a hook that writes to these items is noticed whichever value
    // it writes. Set again for each kind.
    for (int i = 0; i < thick->menu.count; i++)
      thick->menu.items[i].kind = 3;
    // Only the Objects menu is handed over, yet the Base Objects popup must follow as well: the
    // hook finds that one by itself.
    EXPECT_EQ(1, appCommandRun(CMD_objectsMenuOpen, objects));
    EXPECT_EQ(1, appCommandRun(CMD_materialsMenuOpen, materials));
    for (int i = 0; i < objects->menu.count; i++)
      EXPECT_EQ(objectsKind[k], objects->menu.items[i].kind) << "Objects item " << i;
    for (int i = 0; i < base->menu.count; i++)
      EXPECT_EQ(objectsKind[k], base->menu.items[i].kind) << "Base Objects item " << i;
    for (int i = 0; i < thick->menu.count; i++)
      EXPECT_EQ(3, thick->menu.items[i].kind) << "Thick Base Objects is left alone";
    for (int i = 0; i < materials->menu.count; i++)
      EXPECT_EQ(materialsKind[k], materials->menu.items[i].kind) << "Materials item " << i;
  }
}

// ---- blob, height field, surface, plan ----

TEST_F(ObjCmdTest, BlobStartsANewBlobInTheBlobTools)
{
  // The old blob is freed (a leak would fail the test).
  modDoc.blob = blobNew(0.1f);
  point3dDef centre = {};
  // A component and a threshold of 0.1 make the old blob differ from a fresh one, which has none
  // and 0.7.
  blobAddComponent(modDoc.blob, blobSphereNew(&centre, 1.0f, 1.0f));
  modDoc.blobPreviewMesh = meshkitCube();
  modDoc.blobPreviewOn = 1;
  modDoc.editExisting = 1;
  EXPECT_EQ(1, mnuObjectsBlob(NULL));
  ASSERT_NE(nullptr, modDoc.blob);
  EXPECT_FLOAT_EQ(0.7f, modDoc.blob->threshold);
  EXPECT_EQ(0, modDoc.blob->count);
  EXPECT_EQ(nullptr, modDoc.blobPreviewMesh);
  EXPECT_FLOAT_EQ(15.0f, modDoc.blobPreviewStep);
  EXPECT_EQ(0, modDoc.blobPreviewOn);
  EXPECT_EQ(0, modDoc.editExisting);
  EXPECT_EQ(772, modDoc.toolId);
  EXPECT_EQ(0, modDoc.undoCount);
  // The command leaves the new blob in modDoc. The test frees it and clears the pointer so that
  // nothing later reaches freed memory.
  blobFree(modDoc.blob);
  modDoc.blob = NULL;
}

// Idle step: presses an operation of the height-field editor.
void pressFieldOperation(int op)
{
  // Clicks the middle of the button: one at x 10 and 24 wide is hit at 22. The window key is taken
  // from the Ok button of the same editor. The function returns void because ASSERT_TRUE needs
  // that.
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&heightFieldEditWidgets.operations, op, &x, &y, &w, &h));
  harnessClick(uikitKeyOf(&heightFieldEditWidgets.ok), x + w / 2, y + h / 2);
}

TEST_F(ObjCmdTest, HeightFieldBecomesAnObjectWithAnUndoStep)
{
  // The steps are queued before the command is called, since it returns only when its window has
  // closed. A check for 0 steps left afterwards shows that every one of them ran.
  uikitIdleSteps({[] { uikitClickObj(&heightFieldEditWidgets.cancel); }});
  mnuObjectsHeightField(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, listCount(modDoc.objects));
  EXPECT_EQ(0, modDoc.undoCount);
  EXPECT_TRUE(logHas("open heightfiled"));

  // The edited field is freed (a leak would fail the test); the object
  // keeps its copy.
  modDoc.toolId = 5;
  // The order follows the windows: New opens the size dialog, its Ok goes back to the editor, and
  // the editor's Ok ends the command.
  uikitIdleSteps({[] { pressFieldOperation(HF_OP_NEW); },
                  [] { stddlgClickButton("Ok"); },  // 64 x 64
                  [] { uikitClickObj(&heightFieldEditWidgets.ok); }});
  mnuObjectsHeightField(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, listCount(modDoc.objects));
  modObjDef *made = firstObject();
  EXPECT_EQ(CSG3D_HEIGHT_FIELD, made->def.type);
  ASSERT_NE(nullptr, made->def.heightField);
  // Read after the editor has closed, so it is the object's own field that is looked at.
  EXPECT_EQ(64, made->def.heightField->width);
  EXPECT_EQ(0, modDoc.toolId);
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("Add hieghfield", lastUndo().message);
  undoBack(1);
  EXPECT_EQ(0, listCount(modDoc.objects));
  heightFieldEditReset();
}

// Idle step: the "Surface Equation" window gets the expression, then "Ok".
std::function<void()> answerSurface(const char *expression)
{
  // The closure keeps the pointer, not the text, so the expression must live until the step runs;
  // string literals do. The text is written straight into the input, cut to its size, without
  // passing through the key handling.
  return [expression] {
    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
    ASSERT_NE(nullptr, in);
    snprintf(in->input.text, sizeof in->input.text, "%s", expression);
    stddlgClickButton("Ok");
  };
}

TEST_F(ObjCmdTest, SurfacesAreNamedWithConsecutiveNumbers)
{
  cmdkitMessageDef error;
  // Five steps for four commands: the first two take one each, the bad expression takes two, its
  // own and the warning it raises, and the last command takes Cancel.
  uikitIdleSteps({answerSurface("x * x + y * y"), answerSurface("x"), answerSurface("x +"),
                  cmdkitAnswerWarning(&error), [] { stddlgClickButton("Cancel"); }});
  mnuObjectsMathSurface(NULL);
  mnuObjectsMathSurface(NULL);
  // A bad expression, or Cancel, makes nothing and uses no number.
  mnuObjectsMathSurface(NULL);
  mnuObjectsMathSurface(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Error !", error.text);
  ASSERT_EQ(2, listCount(modDoc.objects));
  EXPECT_STREQ("Surface 001", firstObject()->def.name);
  // New objects go in front, so the surface made first is the second item of the list.
  modObjDef *first = (modObjDef *)modDoc.objects->next->item;
  EXPECT_STREQ("Surface 000", first->def.name);
  EXPECT_EQ(722, first->mesh.nbFaces);
  EXPECT_EQ(CSG3D_MATH_SURFACE, firstObject()->def.type);
  // The counter holds the next number to try: 000 and 001 are used, and the two failed attempts
  // did not move it on.
  EXPECT_EQ(2, modDoc.objectCounter);
  // One step each: Undo takes the newest surface out.
  EXPECT_EQ(2, modDoc.undoCount);
  undoBack(1);
  ASSERT_EQ(1, listCount(modDoc.objects));
  EXPECT_STREQ("Surface 000", firstObject()->def.name);
  EXPECT_TRUE(logHas("open math surface"));
}

// A loaded scene may hold the names the counter gives next (a sample with
// "Box 001" loaded at start): a new object skips every name in use.
TEST_F(ObjCmdTest, NewNamesSkipTheNamesInUse)
{
  modObjNew(&modDoc, CSG3D_BOX, "Box 001", meshkitCube());
  modObjNew(&modDoc, CSG3D_BOX, "Box 002", meshkitCube());
  // The counter points at a name in use. The search tries 1 and 2, finds both taken and settles on
  // 3, which leaves the counter at 4.
  modDoc.objectCounter = 1;
  objCube(NULL);
  EXPECT_STREQ("Box 003", firstObject()->def.name);
  EXPECT_EQ(4, modDoc.objectCounter);
  // 4 is free, so this one takes the counter's number without skipping.
  objCube(NULL);
  EXPECT_STREQ("Box 004", firstObject()->def.name);
}

TEST_F(ObjCmdTest, ArchitecturalPlanStartsAnEmptyPlan)
{
  modDoc.editExisting = 1;
  mnuObjectsBuildingPlan(NULL);
  ASSERT_NE(nullptr, modDoc.plan);
  // Marks the plan as used by its count alone. The second command must then give an empty plan and
  // not keep the one it finds.
  modDoc.plan->nbPoints = 4;
  mnuObjectsBuildingPlan(NULL);
  EXPECT_EQ(0, modDoc.plan->nbPoints);
  EXPECT_EQ(128, modDoc.toolId);
  EXPECT_EQ(0, modDoc.editExisting);
}

// ---- Options ----

TEST_F(ObjCmdTest, MidmapTogglesAndSaysSo)
{
  mnuOptionMidmap(NULL);
  EXPECT_EQ(1, render3dMidmapOn);
  EXPECT_STREQ("midmap on", getStatusText());
  mnuOptionMidmap(NULL);
  EXPECT_EQ(0, render3dMidmapOn);
  EXPECT_STREQ("midmap off", getStatusText());
  std::vector<std::string> lines = logLines(), midmap;
  // rfind with position 0 matches only at the start of a line, so this keeps the lines that begin
  // with "midmap". Comparing the whole list also catches a line logged twice or in the wrong
  // order.
  for (const std::string &l : lines)
    if (l.rfind("midmap", 0) == 0)
      midmap.push_back(l);
  EXPECT_EQ((std::vector<std::string>{"midmap set to : 1", "midmap set to : 0"}), midmap);
}

// ---- Materials ----

TEST_F(ObjCmdTest, MaterialsEditsTheDefaultMaterialAndClearsTheTopBarButton)
{
  rawMaterialDef *edited = NULL;
  // Runs while the command is still inside the editor, so capturing the locals by reference is
  // fine. The current material has to be read before Ok closes the window.
  uikitIdleSteps({[&] {
    edited = materialEditor.current;
    uikitClickObj(&materialEditor.ok);
  }});
  // Any button index would do here: -1 stands for no button pressed, and the command must put it
  // back to that.
  mainWidgets.topBar.toolBar.current = 14;
  mnuMaterialMaterials(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(&defaultMat, edited);
  EXPECT_EQ(-1, mainWidgets.topBar.toolBar.current);
}

TEST_F(ObjCmdTest, EditProjectorsNeedsAnObjectWithProjectors)
{
  cmdkitMessageDef seen;
  modDoc.toolId = 0;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  mnuMaterialProjectors(NULL);
  EXPECT_EQ("Texture Projector", seen.title);
  EXPECT_EQ("Please, select an Object.", seen.text);

  modObjDef *obj = cmdkitAddCube("plain");
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  mnuMaterialProjectors(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("There is no texture Projector associated with the selected object.", seen.text);
  EXPECT_EQ(0, modDoc.toolId);

  sceneHooks.txtProjFree = txtProjFree;
  // The object's array has one slot, and projectorCount must agree with it, as it is the only
  // record of the length.
  obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  obj->projectors[0] = txtProjNew(NULL, "plane");
  obj->projectorCount = 1;
  int item = 7;
  // An entry in the UV selection, so that the null check at the end shows the command emptied the
  // list.
  listAdd(&modDoc.uvSelection, &item);
  // No answer is queued this time: with a projector present the command goes straight to its tool
  // without a dialog.
  mnuMaterialProjectors(NULL);
  EXPECT_EQ(1024, modDoc.toolId);
  EXPECT_EQ(obj, modDoc.projectorObject);
  EXPECT_EQ(nullptr, modDoc.uvSelection);
}

// A generator of one grey that notes what the status line's progress bar
// shows while it bakes: "<text> | <done>/<total>", each state once.
std::vector<std::string> barStates;
void greyNotingTheBar(const vec3dDef *, const vec3dDef *, valueStructDef *, int *color, char *hasGloss,
                      uint8_t *gloss, char *hasBump, uint8_t *bump, char *hasAlpha, uint8_t *alpha)
{
  *color = 0x808080;
  *hasGloss = *hasBump = *hasAlpha = 0;
  *gloss = *bump = *alpha = 0;
  // Read from inside the bake, the only time the bar is in use; after the command its total is
  // back to 0. valueText may be null, and a std::string can't be built from a null pointer.
  const goProgressDef &bar = getProgressBar()->progress;
  std::string state = std::string(bar.valueText ? bar.valueText : "") + " | " + std::to_string(bar.done) + "/" +
                      std::to_string(bar.total);
  // Only a repeat of the state just before is dropped: 0/3, 0/3, 1/3 is kept as 0/3, 1/3. Without
  // this there would be an entry for every call of the generator.
  if (barStates.empty() || barStates.back() != state)
    barStates.push_back(state);
}

// Adds a material to the document's list, which holds it from then on; the caller gets a pointer
// for its checks only. Without an extension, ext stays NULL and the material has neither generator
// nor density.
rawMaterialDef *addMaterial(const char *name, int withExtension)
{
  rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  // Taken before the append, so three materials added to an empty list get the ids 10, 11 and 12.
  m->id = 10 + listCount(modDoc.materials);
  m->name = memStrdup(name);
  m->ext = withExtension ? modMatNew() : NULL;
  listAppend(&modDoc.materials, m);
  return m;
}

// Each material with a generator is baked on the faces that use it, the
// status line's bar showing its name and progress; then the generated
// textures no face uses are purged.
TEST_F(ObjCmdTest, ProceduralTexturesAreRegeneratedWithProgressAndDensitySet)
{
  sceneHooks.textureGeneratorFree = textureGeneratorFree;
  rawMaterialDef *wood = addMaterial("wood", 1);
  rawMaterialDef *flat = addMaterial("flat", 0);
  rawMaterialDef *brick = addMaterial("brick", 1);
  for (rawMaterialDef *m : {wood, brick}) {
    // Each material gets a generator and a name copy of its own. Shared ones would be freed twice,
    // once for each material.
    m->ext->generator = (textureGeneratorDef *)memCalloc(1, sizeof(textureGeneratorDef));
    m->ext->generator->name = memStrdup("grey");
    m->ext->generator->generate = greyNotingTheBar;
  }
  // Three faces of wood, three of brick; the cube selected.
  modObjDef *cube = cmdkitAddCube("cube");
  for (int f = 0; f < cube->mesh.nbFaces; f++)
    face3dSetMaterial(&cube->mesh.faces[f], f < 3 ? wood : brick);
  listAppend(&modDoc.selection, selectionNew(cube));
  textureDef *unused = textureNew("unused", rasterNew(4, 4, 0));
  // Marks the texture as made by a generator. Together with being on no face, this is what makes
  // it fall to the purge.
  unused->generated = 1;
  listAppend(&modDoc.textures, unused);
  // The list is a global and would still hold the states of an earlier run.
  barStates.clear();
  mnuMaterialProcedural(NULL);
  // Baking a face after the first, the bar shows the material and the faces
  // done so far.
  for (const char *shown : {"Generating material wood textures | 1/", "Generating material brick textures | 1/"})
    EXPECT_NE(barStates.end(), std::find_if(barStates.begin(), barStates.end(),
                                            [&](const std::string &s) { return s.rfind(shown, 0) == 0; }))
        << shown;
  EXPECT_EQ(0, getProgressBar()->progress.total) << "the status text shows again";
  EXPECT_FALSE(listContains(&modDoc.textures, unused)) << "the unused generated texture is purged";
  EXPECT_TRUE(modDoc.textures) << "the baked ones stay";
  // -1 means no texture: the first face, made of wood, must have got one from the bake.
  EXPECT_NE(-1, face3dTextureIndex(&cube->mesh.faces[0]));

  // Refused answers keep 10. "nan" and "inf" need a refusal of their own, since both read as
  // floats: nan fails every comparison and inf passes any lower limit. "25" has to stay last,
  // because each round expects the dialog to open with "10".
  struct {
    const char *answer;
    float density;
  } answers[] = {{"0.5", 10.0f}, {"abc", 10.0f}, {"nan", 10.0f}, {"inf", 10.0f}, {"25", 25.0f}};
  wood->ext->density = brick->ext->density = 10.0f;
  for (auto &a : answers) {
    SCOPED_TRACE(a.answer);
    std::string initial;
    uikitIdleSteps({cmdkitAnswerInput(a.answer, &initial)});
    mnuMaterialDensity(NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ("10", initial);
    EXPECT_FLOAT_EQ(a.density, wood->ext->density);
    EXPECT_FLOAT_EQ(a.density, brick->ext->density);
  }
  // The material without an extension went through every density command and must come out still
  // without one.
  EXPECT_EQ(nullptr, flat->ext);
}

// The UV projectors of the first selected object get their points and seams
// again from the faces' UVs, each with its counts before and after shown;
// other projectors are left alone.
TEST_F(ObjCmdTest, UpdateUvProjectorsShowsTheCountsOfEachUvProjector)
{
  sceneHooks.txtProjFree = txtProjFree;
  modObjDef *obj = cmdkitAddCube("uv");
  // Gives the faces the UVs from which the projector's points and seams are rebuilt.
  projkitTexturize(&obj->mesh);
  obj->projectors = (txtProjDef **)memCalloc(2, sizeof(txtProjDef *));
  obj->projectorCount = 2;
  // The plane projector sits in front of the UV one, so a command that looks only at the first
  // slot, or treats all slots alike, fails here.
  obj->projectors[0] = txtProjNew(NULL, "plane");
  txtProjDef *uv = obj->projectors[1] = txtProjNew(NULL, "uv");
  uv->kind = TXTPROJ_UV;
  uv->oldKind = TXTPROJ_PLANE;
  listAppend(&modDoc.selection, selectionNew(obj));
  int points = 0, seams = 0;
  // Counts from before the command, needed for the left side of the expected text.
  txtProjUvCounts(uv, &points, &seams);
  EXPECT_EQ(0, points);
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  mnuMaterialUpdateUv(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft()) << "one dialog: the plane projector is skipped";
  int newPoints = 0, newSeams = 0;
  txtProjUvCounts(uv, &newPoints, &newSeams);
  EXPECT_GT(newPoints, 0);
  char text[128];
  // The counts are padded to four digits: going from 0 to 14 points would read "Pt  : 0000 ->
  // 0014".
  snprintf(text, sizeof text, "Pt  : %04d -> %04d\nEdge:  %04d -> %04d", points, newPoints, seams, newSeams);
  EXPECT_EQ("Uv projector", seen.title);
  EXPECT_EQ(text, seen.text);
  EXPECT_EQ(TXTPROJ_PLANE, txtProjKind(obj->projectors[0]));
}

}  // namespace
