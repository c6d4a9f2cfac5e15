// Objects, Options and Materials menu commands.
#include "objcmd.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actlog.h"
#include "blob.h"
#include "commands.h"
#include "equa.h"
#include "heightfield.h"
#include "hfedit.h"
#include "inputdlg.h"
#include "label.h"
#include "mainwin.h"
#include "matbake.h"
#include "material.h"
#include "mateditor.h"
#include "menus.h"
#include "moddoc.h"
#include "modobj.h"
#include "modprim.h"
#include "modscript.h"
#include "msgdlg.h"
#include "paramarea.h"
#include "projrec.h"
#include "render3d.h"
#include "scenehooks.h"
#include "scenemat.h"
#include "toolbox.h"
#include "toolid.h"
#include "txtproj.h"
#include "undo.h"
#include "zvmem.h"

// ---- creators ---------------------------------------------------------------------------

// The steps every creator command shares.  make builds the object (NULL when
// nothing was made).  The undo step of kind "added" deletes the selection on
// undo, so it is recorded only when the new object is that selection.
static int addPrimitive(const char *logLine, modObjDef *(*make)(), const char *undoMessage)
{
  logPrint(logLine);
  // Read before make runs and before toolId is overwritten below, so the undo step carries a value
  // from before the command changed the document.
  int userTool = undoUserTool();
  modObjDef *made = make();
  modDoc.editExisting = 0;
  refreshAll();
  // toolId is set before the toolbox column is rebuilt, so the column is built with the select
  // tool already in place. This happens even when make returned NULL; only the undo step depends
  // on an object having been made.
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
  if (made)
    undoRecord(UNDO_ADDED, undoMessage, userTool);
  return 1;
}

static modObjDef *makeBox()
{
  // The three ones ask for a single division along each axis. The closing NULL, here and in the
  // other creators that take one, means there is no existing object to rebuild, so a new one is
  // made.
  vec3dDef size = {10.0f, 10.0f, 10.0f};
  return modObjBox(&modDoc, &size, 1, 1, 1, NULL);
}
static modObjDef *makeCylinder()
{
  // splineRes is read when the command runs, so a changed resolution shows in the next cylinder
  // added.
  return modObjCylinder(&modDoc, 10.0f, 10.0f, 1, modDoc.splineRes, 1, 1, NULL);
}
// The resolution is used for both sides and rings, so the mesh grows with about its square: a
// splineRes of 16 asks for 16 sides and 16 rings.
static modObjDef *makeSphere() { return modObjSphere(&modDoc, 10.0f, modDoc.splineRes, modDoc.splineRes, NULL); }
static modObjDef *makeCone() { return modObjCone(&modDoc, 10.0f, 10.0f, modDoc.splineRes, 1, NULL); }
static modObjDef *makeGrid() { return modObjGrid(&modDoc, 10.0f, 10.0f, 1, 1, 0, NULL); }
static modObjDef *makeTorus()
{
  return modObjTorus(&modDoc, 10.0f, 2.0f, modDoc.splineRes, modDoc.splineRes, NULL);
}
static modObjDef *makeThickBox()
{
  vec3dDef size = {10.0f, 10.0f, 10.0f}, thickness = {1.0f, 1.0f, 1.0f};
  return modObjThickBox(&modDoc, &size, &thickness, 1, 1, 1, NULL);
}
static modObjDef *makeThickCylinder()
{
  return modObjThickCylinder(&modDoc, 10.0f, 10.0f, 1.0f, 1.0f, 1, modDoc.splineRes, 1, 1, NULL);
}
static modObjDef *makeThickSphere()
{
  return modObjThickSphere(&modDoc, 10.0f, 1.0f, modDoc.splineRes, modDoc.splineRes, NULL);
}
static modObjDef *makeThickCone()
{
  return modObjThickCone(&modDoc, 10.0f, 10.0f, 2.0f, 1.0f, modDoc.splineRes, 1, NULL);
}
static modObjDef *makeThickTorus()
{
  return modObjThickTorus(&modDoc, 10.0f, 2.0f, 1.0f, modDoc.splineRes, modDoc.splineRes, NULL);
}
// The beam creator returns nothing: an object was made when the list's head
// changed.
static modObjDef *makeBeam()
{
  listDef *before = modDoc.objects;
  // The beam runs along the third axis and is centred on the origin: from -5 to 5, a length of 10
  // like the other primitives.
  vec3dDef start = {0.0f, 0.0f, -5.0f}, end = {0.0f, 0.0f, 5.0f};
  modObjBeam(&modDoc, &start, &end, 1.0f, 0);
  // An unchanged head gives NULL, and addPrimitive then records no undo step. The second test
  // keeps an empty list from being read through its head.
  return modDoc.objects != before && modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL;
}

// The widget argument is ignored, so the same function can be called from the Base Objects menu
// and from the object toolbox's table.
int objCube(graphObjDef *) { return addPrimitive("object: add cube", makeBox, "Add cube"); }
int objCylinder(graphObjDef *) { return addPrimitive("object: add cylinder", makeCylinder, "Add cylinder"); }
int objSphere(graphObjDef *) { return addPrimitive("object: add sphere", makeSphere, "Add sphere"); }
int objCone(graphObjDef *) { return addPrimitive("object: add cone", makeCone, "Add cone"); }
int mnuObjectsGrid(graphObjDef *) { return addPrimitive("object: add grid", makeGrid, "Add grid"); }
int mnuObjectsTorus(graphObjDef *) { return addPrimitive("object: add torus", makeTorus, "Add torus"); }
int mnuObjectsThickBox(graphObjDef *)
{
  return addPrimitive("object: add thick cube", makeThickBox, "Add thick cube");
}
int mnuObjectsThickCylinder(graphObjDef *)
{
  return addPrimitive("object: add thick cylinder", makeThickCylinder, "Add thick cylinder");
}
int mnuObjectsThickSphere(graphObjDef *)
{
  return addPrimitive("object: add thick sphere", makeThickSphere, "Add thick sphere");
}
int mnuObjectsThickCone(graphObjDef *)
{
  return addPrimitive("object: add thick cone", makeThickCone, "Add thick cone");
}
int mnuObjectsThickTorus(graphObjDef *)
{
  return addPrimitive("object: add thick torus", makeThickTorus, "Add thick torus");
}
int mnuObjectsBeam(graphObjDef *) { return addPrimitive("object: add beam", makeBeam, "Add Billboard Beam"); }

// ---- blob, height field, surface, plan ---------------------------------------------------

int mnuObjectsBlob(graphObjDef *)
{
  // The blob being edited belongs to the document: the old one goes.
  blobFree(modDoc.blob);
  modDoc.blob = blobNew(0.7f);
  // The preview mesh was made for the blob just freed, so it goes too. The pointer must be cleared
  // as well, or the next call would free the same mesh twice.
  obj3dFree(modDoc.blobPreviewMesh);
  modDoc.blobPreviewMesh = NULL;
  modDoc.blobPreviewStep = 15.0f;
  modDoc.blobPreviewOn = 0;
  modDoc.editExisting = 0;
  // The same call precedes the tool change wherever a command here or in the object toolbox enters
  // a drawing mode. No undo step is recorded, because the scene's object list has not changed yet.
  modDocCurveHooksClear(&modDoc);
  modDoc.toolId = TOOL_BLOB_SPHERE;
  rebuildToolboxes();
  return 1;
}

int mnuObjectsHeightField(graphObjDef *)
{
  logPrint("open heightfiled");
  // NULL means that no field came back, and the command then ends with the tool and the scene
  // untouched. Otherwise the field belongs to this function, which frees it below.
  heightFieldDef *field = heightFieldEdit(NULL);
  if (!field)
    return 1;
  int userTool = undoUserTool();
  // Its colouring becomes a scene texture, which the step's Undo takes too.
  undoSceneMarkDef mark;
  // The mark has to be taken before the object is made: what the creator adds to the scene after
  // it is what undoKeepMade can tie to the step.
  undoSceneMark(&mark);
  // The object keeps its own copy of the field.
  modObjDef *made = modObjHeightField(&modDoc, field, 5.0f, NULL);
  heightFieldFree(field);
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
  // Step 0 stands for no object made. undoKeepMade is called in that case too, so the mark is
  // handed on whichever way the creation went.
  int step = made ? undoRecordStep(UNDO_ADDED, "Add hieghfield", userTool) : 0;
  undoKeepMade(&mark, step, "Add hieghfield");
  return 1;
}

int mnuObjectsMathSurface(graphObjDef *)
{
  logPrint("open math surface");
  equaSurfaceDef *surface = equaSurfaceDialog(NULL);
  if (!surface)
    return 1;
  // The mesh is built while the surface record still exists, and the record is freed before the
  // mesh is tested, so the early return below leaves nothing allocated behind.
  obj3dDef *mesh = equaSurfaceToObj3d(surface);
  // The object keeps the mesh only.
  equaSurfaceFree(surface);
  if (!mesh)
    return 1;
  char name[64];
  // The document picks the number that follows the prefix, giving a name such as "Surface 001".
  modDocNewObjectName(&modDoc, "Surface ", name, sizeof name);
  modObjDef *made = modObjNew(&modDoc, CSG3D_MATH_SURFACE, name, mesh);
  // The new object is named to the undo step directly, so unlike addPrimitive this does not rely
  // on it being the selection. The user's tool is read here, before toolId changes below.
  if (made)
    undoRecordObject(UNDO_ADDED, made, "Add math surface", undoUserTool());
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxesBeforeRefresh();
  refreshAll();
  return 1;
}

int mnuObjectsBuildingPlan(graphObjDef *)
{
  if (modDoc.plan)
    memFree(modDoc.plan);
  // Zeroed memory is the empty plan; no separate initialisation follows. The old plan was freed
  // just above, so modDoc.plan holds one plan at a time.
  modDoc.plan = (buildingPlanDef *)memCalloc(1, sizeof(buildingPlanDef));
  modDoc.editExisting = 0;
  modDoc.toolId = TOOL_DRAW_PLAN;
  rebuildToolboxes();
  return 1;
}

// ---- open hooks -------------------------------------------------------------------------

static void setKinds(graphObjDef *menu, int kind)
{
  // The popup lookup can return NULL and a hook may be handed another kind of widget, so both are
  // passed over silently. Otherwise all items get the same kind, 1 for plain or 2 for greyed, and
  // a single item cannot be excepted.
  if (!menu || menu->type != GO_MENU)
    return;
  for (int i = 0; i < menu->menu.count; i++)
    menu->menu.items[i].kind = kind;
}

int objectsMenuOpen(graphObjDef *menu)
{
  int k = modDoc.selKind;
  int kind = (k == SEL_OBJECTS || k == SEL_FACES || k == SEL_VERTICES || k == SEL_LIGHTS || k == SEL_CAMERAS ||
              k == SEL_EDGES)
                 ? 1
                 : 2;
  // A hook called without a widget falls back on the menu of the bar. The popup is a menu record
  // of its own, so its items need a second call.
  setKinds(menu ? menu : mainMenu(MENU_OBJECTS), kind);
  setKinds(mainPopup(POPUP_BASE_OBJECTS), kind);
  return 1;
}

int materialsMenuOpen(graphObjDef *menu)
{
  int k = modDoc.selKind;
  // Narrower than the test in objectsMenuOpen: with SEL_LIGHTS or SEL_CAMERAS the Objects items
  // are plain (1) while the Materials items are greyed (2).
  int kind = (k == SEL_OBJECTS || k == SEL_FACES || k == SEL_VERTICES || k == SEL_EDGES) ? 1 : 2;
  setKinds(menu ? menu : mainMenu(MENU_MATERIALS), kind);
  return 1;
}

// ---- Options menu -----------------------------------------------------------------------

int mnuOptionMidmap(graphObjDef *)
{
  render3dMidmapOn = !render3dMidmapOn;
  logPrintInt("midmap set to : %d", render3dMidmapOn);
  setStatusText(render3dMidmapOn ? "midmap on" : "midmap off");
  // The view is drawn only while the main dialog is open and lists it; a widget outside the list
  // is not on screen in the current layout.
  if (mainDialog.isOpen) {
    graphObjDef *view = &mainWidgets.views[0];
    if (listContains(&mainDialog.objs, view))
      graphObjDraw(view);
  }
  redrawStatusLine();
  refreshAll();
  return 1;
}

// ---- Materials menu ---------------------------------------------------------------------

int mnuMaterialMaterials(graphObjDef *)
{
  graphObjDef *bar = &mainWidgets.topBar;
  // With -1 no button of the top bar is current. The bar is drawn now, since the material editor
  // opens next.
  bar->toolBar.current = -1;
  if (mainDialog.isOpen && listContains(&mainDialog.objs, bar))
    graphObjDraw(bar);
  materialEdit(&defaultMat);
  // This has to follow materialEdit, because it looks for the retexture flags that the editor
  // leaves on the materials.
  int baked = materialsRegenerateEdited();
  for (listDef *n = modDoc.objects; n; n = n->next)
    obj3dSmoothByGroup(&((modObjDef *)n->item)->mesh);
  refreshParamArea();
  if (baked)
    refreshViews();
  return 1;
}

int mnuMaterialProjectors(graphObjDef *)
{
  if (!modDoc.selection) {
    warningDialog("Texture Projector", "Please, select an Object.", "Ok", NULL, NULL);
    return 1;
  }
  modObjDef *obj = selectionFirstObject(&modDoc);
  // A selection need not yield an object, so NULL is tested together with the projector count and
  // gets the same message.
  if (!obj || obj->projectorCount <= 0) {
    warningDialog("Texture Projector", "There is no texture Projector associated with the selected object.", "Ok",
                  NULL, NULL);
    return 1;
  }
  // The object is stored before the tool changes, so the projector mode finds it when the
  // toolboxes and views are rebuilt.
  modDoc.projectorObject = obj;
  // The document owns the nodes of the UV selection (not their items).
  listFree(&modDoc.uvSelection);
  modDoc.toolId = TOOL_PROJECTOR;
  rebuildToolboxesBeforeRefresh();
  refreshAll();
  return 1;
}

// Looked up on the first progress call and kept until objCommandsReset.
static graphObjDef *progressBar;
// Borrowed from the document's material list, and set only while regenerateMaterials is baking.
static const rawMaterialDef *generating;
// Static because the progress widget keeps a pointer to it after proceduralProgress has returned;
// a local buffer would be gone by the next redraw.
static char progressText[160];

void proceduralProgress(int done, int total)
{
  if (!progressBar)
    progressBar = getProgressBar();
  goProgressDef *p = &progressBar->progress;
  p->done = done;
  p->total = total;
  // With no material being baked, or one without a name, the name is left empty. snprintf cuts a
  // long name to fit the 160 bytes.
  snprintf(progressText, sizeof progressText, "Generating material %s textures",
           generating && generating->name ? generating->name : "");
  p->valueText = progressText;
  if (mainDialog.isOpen && listContains(&mainDialog.objs, progressBar))
    progressBarDraw(progressBar);
}

void materialTexturesMade()
{
  resetStatusProgress();
  modelScriptReportRunErrors();
}

// Bakes every material with an extension again (onlyEdited: those whose
// texture the material editor changed): the count baked.
static int regenerateMaterials(int onlyEdited)
{
  int baked = 0;
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *mat = (rawMaterialDef *)n->item;
    // A full run takes each material that has an extension. An edited run also needs both the
    // retexture flag and a generator, so a flagged material without a generator is skipped there
    // but still baked by Regenerate.
    if (!mat || !mat->ext || (onlyEdited && !(mat->ext->retexture && mat->ext->generator)))
      continue;
    // Set before the bake, because proceduralProgress reads the name from it while the textures
    // are being made.
    generating = mat;
    materialGenerateTextures(mat, proceduralProgress);
    baked++;
  }
  // Cleared so that a later progress call cannot read a material that has since been freed.
  generating = NULL;
  // An edited run that baked nothing leaves the status line and the textures alone. A full run
  // finishes this way even with a count of 0. The purge waits for the end of the loop, when the
  // new bakes are in place.
  if (!onlyEdited || baked) {
    materialTexturesMade();
    generatedTexturesPurge();
  }
  return baked;
}

int materialsRegenerateEdited() { return regenerateMaterials(1); }

int mnuMaterialProcedural(graphObjDef *)
{
  regenerateMaterials(0);
  refreshAll();
  return 1;
}

int mnuMaterialDensity(graphObjDef *)
{
  const char *answer = inputDialog("Procedural Textures",
                                   "Enter the density you want to assign to each procedural textures:", "10");
  // A NULL answer is read as empty text, and atof gives 0 for that as for "abc", so both fall to
  // the test below. "0.5" is refused too, while "1" is the smallest density taken.
  float density = (float)atof(answer ? answer : "");
  // "nan" and "inf" read as numbers too; neither is a density.
  if (!isfinite(density) || density < 1.0f)
    return 1;
  // Only the number is stored. Nothing is baked here, so existing textures keep their look until
  // they are generated again.
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *mat = (rawMaterialDef *)n->item;
    if (mat && mat->ext)
      mat->ext->density = density;
  }
  return 1;
}

int mnuMaterialUpdateUv(graphObjDef *)
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  // Projectors of other kinds are passed over. Each UV projector gets its own message, so an
  // object with two of them shows two dialogs in turn.
  for (int i = 0; i < obj->projectorCount; i++) {
    txtProjDef *p = obj->projectors[i];
    if (!p || txtProjKind(p) != TXTPROJ_UV)
      continue;
    int points = 0, seams = 0, newPoints = 0, newSeams = 0;
    // The old counts must be read before the rebuild, which replaces the points and seams. Going
    // from 12 to 15 points shows as "0012 -> 0015".
    txtProjUvCounts(p, &points, &seams);
    txtProjUvRecompute(p, &obj->mesh);
    txtProjUvCounts(p, &newPoints, &newSeams);
    char text[128];
    snprintf(text, sizeof text, "Pt  : %04d -> %04d\nEdge:  %04d -> %04d", points, newPoints, seams, newSeams);
    warningDialog("Uv projector", text, "Ok", NULL, NULL);
  }
  return 1;
}

// ---- installation -----------------------------------------------------------------------

void objCommandsInstall()
{
  // The two open hooks sit in the same table as the ordinary commands and share their signature,
  // with the menu as the widget argument.
  appSetCommand(CMD_objCube, objCube);
  appSetCommand(CMD_objCylinder, objCylinder);
  appSetCommand(CMD_objSphere, objSphere);
  appSetCommand(CMD_objCone, objCone);
  appSetCommand(CMD_objGrid, mnuObjectsGrid);
  appSetCommand(CMD_objTorus, mnuObjectsTorus);
  appSetCommand(CMD_thickBox, mnuObjectsThickBox);
  appSetCommand(CMD_thickCylinder, mnuObjectsThickCylinder);
  appSetCommand(CMD_thickSphere, mnuObjectsThickSphere);
  appSetCommand(CMD_thickCone, mnuObjectsThickCone);
  appSetCommand(CMD_thickTorus, mnuObjectsThickTorus);
  appSetCommand(CMD_objBeam, mnuObjectsBeam);
  appSetCommand(CMD_objBlob, mnuObjectsBlob);
  appSetCommand(CMD_objHeightField, mnuObjectsHeightField);
  appSetCommand(CMD_objMathSurface, mnuObjectsMathSurface);
  appSetCommand(CMD_objBuildingPlan, mnuObjectsBuildingPlan);
  appSetCommand(CMD_objectsMenuOpen, objectsMenuOpen);
  appSetCommand(CMD_mipmapToggle, mnuOptionMidmap);
  appSetCommand(CMD_materialsWindow, mnuMaterialMaterials);
  appSetCommand(CMD_editProjectors, mnuMaterialProjectors);
  appSetCommand(CMD_regenerateProcedural, mnuMaterialProcedural);
  appSetCommand(CMD_proceduralDensity, mnuMaterialDensity);
  appSetCommand(CMD_updateUvProjectors, mnuMaterialUpdateUv);
  appSetCommand(CMD_materialsMenuOpen, materialsMenuOpen);
}

void objCommandsReset()
{
  // Forgetting the bar makes the next proceduralProgress call look it up again, which matters once
  // the main window's widgets have been set up anew.
  equaSurfaceDialogReset();
  progressBar = NULL;
  generating = NULL;
  progressText[0] = 0;
}
