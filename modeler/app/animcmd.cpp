// Edit menu hook and calculator, Animation menu commands.
#include "animcmd.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "actlog.h"
#include "animwin.h"
#include "bvh.h"
#include "commands.h"
#include "expr.h"
#include "filesel.h"
#include "inputdlg.h"
#include "mainwin.h"
#include "menus.h"
#include "moddoc.h"
#include "modobj.h"
#include "modtarget.h"
#include "morph.h"
#include "msgdlg.h"
#include "toolbox.h"
#include "toolid.h"
#include "undo.h"
#include "wingraph.h"

// ---- Edit menu --------------------------------------------------------------------------

// Edit items (by rc key) that need a selection.
static const char *const selectionItems[] = {
    "mnuEditMove",  "mnuEditRotate", "mnuEditScale",  "mnuEditUniformScale", "mnuEditCenter",   "mnuEditInvertFaces",
    "mnuEditFixNormals", "mnuEditCut", "mnuEditCopy", "mnuEditDelete",       "mnuEditShowFaces",
};

static int isKey(const void *itemData, const char *key)
{
  // Items left out of the help carry a marker instead of their key.
  return itemData && itemData != MENU_NOT_IN_HELP && strcmp((const char *)itemData, key) == 0;
}

// 1 when the clipboard the current tool pastes from holds something.
static int pasteHasContent()
{
  int t = modDoc.toolId;
  if (t >= TOOL_SHAPE2D_SELECT && t <= TOOL_SHAPE2D_LAST)
    return modDoc.clipShapes != NULL;
  if (t >= TOOL_CURVE3D_SELECT && t <= TOOL_CURVE3D_BLOCK_LAST)
    return modDoc.clipCurve != NULL;
  return modDoc.clipObject != NULL;
}

int editMenuOpen(graphObjDef *menu)
{
  if (!menu)
    menu = mainMenu(MENU_EDIT);
  if (!menu || menu->type != GO_MENU)
    return 1;
  int selected = modDoc.selection != NULL;
  for (int i = 0; i < menu->menu.count; i++) {
    menuItemDef *item = &menu->menu.items[i];
    int enabled = -1;
    if (isKey(item->itemData, "mnuEditUndo"))
      enabled = modDoc.undoCount >= 1;
    else if (isKey(item->itemData, "mnuEditPaste"))
      enabled = pasteHasContent();
    else
      for (const char *key : selectionItems)
        if (isKey(item->itemData, key))
          enabled = selected;
    if (enabled >= 0)
      item->kind = enabled ? 1 : 2;
  }
  return 1;
}

int mnuEditCalc(graphObjDef *)
{
  logPrint("open calculator");
  // The dialog's buffer is overwritten by its next use: keep the text.
  std::string expression = inputDialog("Calculator", "Exp :", "");
  int error = 1;
  double value = exprEvaluate(expression.c_str(), &error, NULL);
  if (error) {
    warningDialog("Error", "Bad equation", "Ok", NULL, NULL);
    return 1;
  }
  std::string text = expression + "\nresult = ";
  char number[64];
  snprintf(number, sizeof number, "%g", value);
  text += number;
  warningDialog("Calculator", text.c_str(), "Ok", NULL, NULL);
  return 1;
}

// ---- Animation menu ---------------------------------------------------------------------

int mnuAnimationWindow(graphObjDef *)
{
  selectWindow(mainDialog.windowKey);
  openAnimControlWindow(windowWidth());
  return 1;
}

int mnuAnimationBone(graphObjDef *)
{
  modDoc.toolId = TOOL_BONE_SELECT;
  rebuildToolboxes();
  return 1;
}

int mnuAnimationNewMorph(graphObjDef *)
{
  int k = modDoc.selKind;
  // A selected light or camera goes on to the mode too, whose toolbox says
  // that an object must be selected, as the bone mode does.
  if (k != SEL_OBJECTS && k != SEL_FACES && k != SEL_VERTICES && k != SEL_EDGES && k != SEL_LIGHTS &&
      k != SEL_CAMERAS)
    return 1;
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (obj) {
    modDoc.morphObject = obj;
    // The targets measure their deltas from the present shape.
    if (obj3dReserveSaved(&obj->mesh))
      for (int i = 0; i < obj->mesh.nbVertices; i++) {
        const vertex3dDef *p = &obj->mesh.vertices[i];
        obj->mesh.saved[i] = {p->x, p->y, p->z};
      }
    modDoc.morphTarget = obj->morphCount > 0 && obj->morphs ? obj->morphs[0] : NULL;
  }
  modDoc.toolId = TOOL_MORPH_LIST;
  rebuildToolboxesBeforeRefresh();
  refreshAll();
  return 1;
}

int mnuAnimationSetAsMorph(graphObjDef *)
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (obj)
    targetSelectDialog(obj, 0, [](int kind, modObjDef *o) {
      undoRecordObject(kind, o, "Set as morph target", undoUserTool());
      // The target deleted after goes back with the new morph target.
      if (kind == UNDO_DELETED)
        undoJoinLast();
    });
  return 1;
}

int mnuAnimationImportBvh(graphObjDef *)
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  const char *path = fileSelectDialog("*.bvh", 0);
  if (!path || !path[0])
    return 1;
  switch (bvhImportToObject(obj, path)) {
    case BVH_IMPORT_BAD_FORMAT: warningDialog("Import BVH file", "Bad file Format.", "Ok", NULL, NULL); break;
    case BVH_IMPORT_HAS_SKELETON:
      warningDialog("Import BVH file",
                    "The selected object already has a skeleton: the motion was not added to it.", "Ok", NULL,
                    NULL);
      break;
    default: break;
  }
  return 1;
}

// ---- installation -----------------------------------------------------------------------

void animCommandsInstall()
{
  appSetCommand(CMD_editMenuOpen, editMenuOpen);
  appSetCommand(CMD_calculator, mnuEditCalc);
  appSetCommand(CMD_animationWindow, mnuAnimationWindow);
  appSetCommand(CMD_boneAnimation, mnuAnimationBone);
  appSetCommand(CMD_newMorphTarget, mnuAnimationNewMorph);
  appSetCommand(CMD_setAsMorphTarget, mnuAnimationSetAsMorph);
  appSetCommand(CMD_importBvh, mnuAnimationImportBvh);
}
