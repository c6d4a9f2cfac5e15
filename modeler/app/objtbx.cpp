// The object toolbox and its commands.
#include "objtbx.h"

#include <stddef.h>

#include <vector>

#include "actlog.h"
#include "commands.h"
#include "csg3d.h"
#include "curve2d.h"
#include "curve3d.h"
#include "dupmodes.h"
#include "gizmotool.h"
#include "inputdlg.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "modprim.h"
#include "msgdlg.h"
#include "objcmd.h"
#include "patch.h"
#include "patchmode.h"
#include "planetbx.h"
#include "projector.h"
#include "projrec.h"
#include "shape2d.h"
#include "toolbox.h"
#include "toolid.h"
#include "undo.h"
#include "view.h"

// ---- tool choices ------------------------------------------------------------------------------

static int objSelect(graphObjDef *) { return viewSetTool(TOOL_OBJ_SELECT); }
// The toolbox table stores plain function pointers that receive only the widget, so each tool
// needs a small function of its own to supply its id.
static int objMove(graphObjDef *) { return viewSetTool(TOOL_OBJ_MOVE); }
static int objRotate(graphObjDef *) { return viewSetTool(TOOL_OBJ_ROTATE); }
static int objScale(graphObjDef *) { return viewSetTool(TOOL_OBJ_SCALE); }

// ---- duplicate, delete ---------------------------------------------------------------------------

int objDup(graphObjDef *)
{
  if (!modDoc.selection) {
    warningDialog("Error", "No Object Selected !", "Ok", NULL, NULL);
    return viewSetTool(TOOL_OBJ_SELECT);
  }
  // The first three choices set buildKind to BUILD_DUP, which tells the drawing mode what its
  // figure is for. Free duplication and the window leave buildKind alone.
  switch (chooseDuplicateMode()) {
    case 0:
      logPrint("object: open dup on ellipse");
      modDoc.buildKind = BUILD_DUP;
      modDoc.toolId = TOOL_GHOST_ELLIPSE;
      toolGizmoSet(toolGizmoCircle());
      break;
    case 1:
      logPrint("object: open dup on rectangle");
      modDoc.buildKind = BUILD_DUP;
      modDoc.toolId = TOOL_GHOST_RECT;
      toolGizmoSet(toolGizmoRect());
      break;
    case 2:
      logPrint("object: open dup on polygon");
      modDoc.buildKind = BUILD_DUP;
      modDocCurveHooksClear(&modDoc);
      modDoc.toolId = TOOL_CURVE3D_SELECT;
      // The previous curve is freed before its pointer is replaced. The new path starts as a
      // segment built with 10, so there is something to edit at once.
      curve3dFree(modDoc.curve3d);
      modDoc.curve3d = curve3dNewSegment(10.0f);
      // Only the first selected object is remembered here, however many are selected.
      modDoc.editObject = selectionFirstObject(&modDoc);
      break;
    case 3:
      logPrint("object: start free dup");
      modDoc.toolId = TOOL_OBJ_DUP;
      break;
    case 4:
      logPrint("object: win dup");
      openDuplicateObjectsWindow();
      break;
    // Any other answer leaves the tool as it was; the toolboxes are still rebuilt below.
    default: break;
  }
  return rebuildToolboxes();
}

int objDel(graphObjDef *)
{
  // This counts selection records, and it is logged even when the test below lets nothing be
  // deleted.
  logPrintInt("object: delete %d objects", listCount(modDoc.selection));
  // Outside the object kind nothing is deleted, so a step would only put
  // copies of the named objects back on undo.
  if (modDoc.selKind == SEL_OBJECTS && modDoc.selection) {
    // The step must come before the deletion, while the selection still names the objects it has
    // to keep.
    undoRecord(UNDO_DELETED, "Delete object(s)", TOOL_OBJ_SELECT);
    modObjDeleteSelected(&modDoc);
  }
  viewSetTool(TOOL_OBJ_SELECT);
  return refreshAll();
}

// ---- material --------------------------------------------------------------------------------

static int editProjectors()
{
  // Expects objMaterial to have set modDoc.projectorObject already, since the projector tool works
  // on that object.
  viewSetTool(TOOL_PROJECTOR);
  return refreshAll();
}

int objMaterial(graphObjDef *)
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj) {
    viewSetTool(TOOL_OBJ_SELECT);
    return refreshAll();
  }
  // The document owns the UV selection's nodes, not their items.  Opening
  // the mode changes nothing: a projector added records its own step.
  listFree(&modDoc.uvSelection);
  // Set ahead of all the branches below, because adding a projector and editing one both work on
  // this object.
  modDoc.projectorObject = obj;
  // With no projector to edit there is nothing to ask, so one is added straight away.
  if (obj->projectorCount <= 0 || !obj->projectors)
    return addTextureProjector();
  // The first projector that has no faces yet becomes the current one and is opened without a
  // question. With face counts 12, 0 and 5, the second is taken and the dialog below is not shown.
  for (int i = 0; i < obj->projectorCount; i++)
    if (obj->projectors[i] && obj->projectors[i]->faceCount == 0) {
      modDoc.currentProjector = obj->projectors[i];
      return editProjectors();
    }
  int answer = warningDialog("Texture Porjector",
                             "Create a texture porjector for the selected object or edit existing texture projectors",
                             "Create", "Edit", NULL);
  // Answer 1 is the first button, "Create"; any other answer goes to editing.
  return answer == 1 ? addTextureProjector() : editProjectors();
}

// ---- shape-based objects -------------------------------------------------------------------------

// The 2D-shape editor opened on a new empty set for buildKind; closed is the
// closed-path flag.
static void startShape(int buildKind, int toolId, int closed)
{
  // The old set is freed before the new one takes its place, and selectedShape is cleared with it,
  // since it may point at a shape of the freed set.
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = shapeSetNew();
  modDoc.selectedShape = NULL;
  modDoc.buildKind = buildKind;
  modDocCurveHooksClear(&modDoc);
  modDoc.toolId = toolId;
  modDoc.editExisting = 0;
  // The document carries the closed-path flag in this field: 1 from shapeCommand, and 0 or 1 from
  // objLathe according to the answer.
  modDoc.shapeFromObject = closed;
  selectionClear(&modDoc);
}

static int shapeCommand(const char *logLine, int buildKind)
{
  logPrint(logLine);
  // These shapes always start as closed paths with the shape-select tool. objLathe calls
  // startShape itself because it can also start an open path.
  startShape(buildKind, TOOL_SHAPE2D_SELECT, 1);
  return rebuildToolboxes();
}

// The four commands below differ only in their log line and build kind; the kind is what later
// tells the editor's result apart.
int objPolygon(graphObjDef *) { return shapeCommand("object: start add polygon", BUILD_POLYGON); }
int objPyramid(graphObjDef *) { return shapeCommand("object: start add pyramid", BUILD_PYRAMID); }
int objSkin(graphObjDef *) { return shapeCommand("object: start add Skin", BUILD_SKIN); }
int objTube(graphObjDef *) { return shapeCommand("object: start add Extrude", BUILD_EXTRUDE); }

int objLathe(graphObjDef *)
{
  int answer = warningDialog("Rotate", "The path can be :\n- closed => torus\n- open => cylinder.\nDo you want a path :",
                             "Closed", "Open", NULL);
  // Only answer 2, "Open", gives an open path. Answer 1 and any other value count as closed.
  int closed = answer != 2;
  startShape(BUILD_LATHE, closed ? TOOL_SHAPE2D_SELECT : TOOL_SHAPE2D_PT_SELECT, closed);
  if (!closed) {
    // An open path starts with a half circle built with 10, because the point-select tool chosen
    // above needs points to work on. A closed path starts from the empty set. If no profile could
    // be made, the set also stays empty and nothing is selected.
    shape2dDef *profile = shape2dNew();
    if (profile) {
      shape2dAddCurve(profile, curve2dNewHalfCircle(10.0f));
      shapeSetAdd(modDoc.shapeSet, profile);
      // A pointer to the same profile that was added to the set, not a copy, so edits to the
      // selected shape change the set.
      modDoc.selectedShape = profile;
    }
  }
  logPrintInt("object: start add lathe, closed = %d", closed);
  return rebuildToolboxes();
}

// ---- merge, unmerge --------------------------------------------------------------------------------

// The selection becomes one record of obj, kind objects.
static void selectOnly(modObjDef *obj)
{
  selectionClear(&modDoc);
  // A NULL object, as from an empty scene, leaves the selection empty, but the kind is still set
  // to objects below.
  selectionDef *s = obj ? selectionNew(obj) : NULL;
  if (s)
    listAdd(&modDoc.selection, s);
  modDoc.selKind = SEL_OBJECTS;
}

static int endMerge()
{
  viewSetTool(TOOL_OBJ_SELECT);
  return refreshAll();
}

// The distinct objects the selection names, in selection order.
static std::vector<modObjDef *> selectedObjects()
{
  // Several records can name one object, for instance when faces are selected. Records for A, B, A
  // give A, B, and records without an object are skipped. Without this the merge would take an
  // object twice and remove it twice.
  std::vector<modObjDef *> out;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    modObjDef *o = ((selectionDef *)n->item)->object;
    bool seen = false;
    for (modObjDef *p : out)
      seen |= p == o;
    if (o && !seen)
      out.push_back(o);
  }
  return out;
}

int objMerge(graphObjDef *)
{
  int count = listCount(modDoc.selection);
  if (count < 2) {
    warningDialog("Merge Objects", "You need at least 2 selected objects", "Ok", NULL, NULL);
    return endMerge();
  }
  logPrintInt("object: merge %d objects", count);
  const char *name = inputDialog("Merge Objects", "Group name :", "group");
  std::vector<modObjDef *> parts = selectedObjects();
  // Each part goes to the front: the merge takes them in reverse selection order.
  listDef *list = NULL;
  // Selection A, B, C becomes the list C, B, A.
  for (modObjDef *o : parts)
    listAdd(&list, o);
  // The merged object is made before the scene is touched, so a failure needs no repair. listFree
  // then releases only the temporary nodes; the parts still belong to the scene.
  modObjDef *merged = csg3dMerge(list, name);
  listFree(&list);
  // Nothing made (memory): the parts stay in the scene.
  if (!merged)
    return endMerge();
  // One step: undo takes the merged object out and gives the parts back
  // at their places in the list.
  int userTool = modDoc.toolId;
  // Recorded while the parts are still in the scene's list, since their places can no longer be
  // read once the loop below has removed them.
  undoRecordObjects(UNDO_DELETED, parts.data(), (int)parts.size(), "Merge objects", userTool);
  for (modObjDef *o : parts)
    modDocRemoveObject(&modDoc, o);
  listAdd(&modDoc.objects, merged);
  undoRecordObject(UNDO_ADDED, merged, "Merge objects", userTool);
  // Joins the "added" step to the "deleted" step before it, so that a single undo reverses both
  // halves of the merge.
  undoJoinLast();
  selectOnly(merged);
  return endMerge();
}

int objUnmerge(graphObjDef *)
{
  if (!modDoc.selection) {
    warningDialog("Unmerge Objects", "You need a merged object selected", "Ok", NULL, NULL);
    return endMerge();
  }
  logPrint("object: unmerge");
  // Every split is made first, so that one step taken before the scene
  // changes names the merged objects; undo takes the parts out and gives
  // those back at their places.
  std::vector<modObjDef *> split, made;
  // Runs parallel to split: partLists[i] holds the parts of split[i], so the two are always pushed
  // together.
  std::vector<listDef *> partLists;
  for (modObjDef *o : selectedObjects()) {
    listDef *parts = NULL;
    // A table that does not split the mesh leaves the object whole.
    if (!csg3dUnmerge(o, &parts) || !parts)
      continue;
    split.push_back(o);
    partLists.push_back(parts);
  }
  int userTool = modDoc.toolId;
  // When nothing could be split no step is recorded, and the scene's list stays as it is.
  if (!split.empty())
    undoRecordObjects(UNDO_DELETED, split.data(), (int)split.size(), "Unmerge objects", userTool);
  for (size_t i = 0; i < split.size(); i++) {
    // The parts are collected before listConcat, because afterwards the nodes belong to the
    // scene's list and a walk from this head could run on into other objects.
    for (listDef *n = partLists[i]; n; n = n->next)
      made.push_back((modObjDef *)n->item);
    listConcat(&modDoc.objects, partLists[i]);
    modDocRemoveObject(&modDoc, split[i]);
  }
  if (!split.empty()) {
    // One step covers the whole command: two merged objects of 3 and 2 parts give 2 objects
    // removed and 5 added, joined to be undone together.
    undoRecordObjects(UNDO_ADDED, made.data(), (int)made.size(), "Unmerge objects", userTool);
    undoJoinLast();
  }
  // The object at the head of the scene's list becomes the whole selection; an empty scene leaves
  // nothing selected.
  selectOnly(modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL);
  return endMerge();
}

// ---- Convert to patch ----------------------------------------------------------------------------

int objConvertToPatch(graphObjDef *)
{
  // Only the first selected object is converted. Without one, the command just returns to the
  // select tool.
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return viewSetTool(TOOL_OBJ_SELECT);
  logPrint("object: start add patch");
  modDoc.patchSteps = 8;
  modDoc.patchShow = 3;
  // The patch is built from the object's mesh and replaces the one being edited. The source object
  // is not removed from the scene here.
  patchModeReplace(patchMeshFromMesh(&obj->mesh));
  modDoc.editExisting = 0;
  refreshAll();
  return viewSetTool(TOOL_PATCH_FIRST);
}

// ---- the toolbox ---------------------------------------------------------------------------------

enum { OBJECT_ENTRIES = 18 };

// Icons come from the built-in pictures at initialisation.  ORDER OBJTBX
static toolboxEntryDef objectToolbox[] = {
    {NULL, NULL, objSelect, "Select objects", "objSelect"},
    {NULL, NULL, objMove, "Move selected objects", "objMove"},
    {NULL, NULL, objRotate, "Rotate selected objects", "objRotate"},
    {NULL, NULL, objScale, "Scale selected objects", "objScale"},
    {NULL, NULL, objDup, "Duplicate selected objects", "objDup"},
    {NULL, NULL, objDel, "Delete selected objects", "objDel"},
    {NULL, NULL, objMaterial, "Material edit", "objMaterial"},
    {NULL, NULL, objCube, "Add a cube", "objCube"},
    {NULL, NULL, objCylinder, "Add a cylinder", "objCylinder"},
    {NULL, NULL, objSphere, "Add a sphere", "objSphere"},
    {NULL, NULL, objPolygon, "Add a one face object", "objPolygon"},
    {NULL, NULL, objCone, "Add a cone object", "objCone"},
    {NULL, NULL, objSkin, "Add a skin object", "objSkin"},
    {NULL, NULL, objPyramid, "Add a pyramid", "objPyramid"},
    {NULL, NULL, objLathe, "Add a lathe object", "objLathe"},
    {NULL, NULL, objTube, "Add an extrude object", "objTube"},
    {NULL, NULL, objMerge, "Merge the selected objects", "objMerge"},
    {NULL, NULL, objUnmerge, "Unmerge", "objUnmerge"},
};
// Catches an entry added to or dropped from the table without changing the count. The icon array
// is not covered: too few names would compile and leave NULL at its end.
static_assert(sizeof objectToolbox / sizeof *objectToolbox == OBJECT_ENTRIES, "eighteen object entries");

// ORDER OBJTBX
static const char *const objectIconFiles[OBJECT_ENTRIES] = {
    "objselect.tga", "viewmove.tga", "rotate.tga",   "objscale.tga",    "objdup.tga",     "objdel.tga",
    "objmaterial.tga", "objects.tga", "objcylinder.tga", "objsphere.tga", "addpolyface.tga", "objcone.tga",
    "skin.tga",      "pyramid.tga",  "objlathe.tga", "extrude.tga",     "objmerge.tga",   "objunmerge.tga"};

int initObjectToolbox()
{
  // The two arrays are matched by position, so they must be changed together: index 4 pairs objDup
  // with "objdup.tga".
  return toolboxHandOver(TBX_OBJECT, objectToolbox, objectIconFiles, OBJECT_ENTRIES);
}

void objToolboxInstall()
{
  // These five functions also stand in the toolbox table, so a menu item and its toolbox button do
  // the same thing. Two go by other names there: CMD_objExtrude runs objTube and CMD_objFace runs
  // objPolygon.
  appSetCommand(CMD_objLathe, objLathe);
  appSetCommand(CMD_objExtrude, objTube);
  appSetCommand(CMD_objSkin, objSkin);
  appSetCommand(CMD_objFace, objPolygon);
  appSetCommand(CMD_objPyramid, objPyramid);
}
