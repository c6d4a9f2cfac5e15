// Script items of the menus, script texture generators and the Script >
// Scripts commands.
#include "scriptmenu.h"

#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "filesel.h"
#include "menu.h"
#include "menus.h"
#include "moddoc.h"
#include "resource.h"
#include "scriptrun.h"
#include "scenehooks.h"
#include "startup.h"
#include "texgen.h"
#include "texscript.h"
#include "zvmem.h"

// The four menus that take script items.
enum { DEST_EXPORT, DEST_SCRIPTED_OBJECTS, DEST_MODIFIERS, DEST_SCRIPT_MENU, DEST_COUNT };

// The labels of script items, one slot per menu item.  A label is copied
// here when its item is made: the script's rc table and path go with the
// record, which a reload frees, while the item keeps its first label.
enum { SCRIPT_LABEL_SIZE = 256 };
static char itemLabels[DEST_COUNT][GO_MENU_ITEMS][SCRIPT_LABEL_SIZE];

static graphObjDef *destinationMenu(int dest)
{
  switch (dest) {
  case DEST_EXPORT: return mainPopup(POPUP_EXPORT);
  case DEST_SCRIPTED_OBJECTS: return mainPopup(POPUP_SCRIPTED_OBJECTS);
  case DEST_MODIFIERS: return mainPopup(POPUP_MODIFIERS);
  case DEST_SCRIPT_MENU: return mainMenu(MENU_SCRIPT);
  default: return NULL;
  }
}

// The menu a script kind goes to; -1 for none.
static int destinationOf(int kind)
{
  switch (kind) {
  case zvmExportScript: return DEST_EXPORT;
  case zvmCreateObjScript: return DEST_SCRIPTED_OBJECTS;
  case zvmModifierScript: return DEST_MODIFIERS;
  case zvmCommandScript: return DEST_SCRIPT_MENU;
  default: return -1;
  }
}

// The script's menu string when its rc entry exists, else its path.
static const char *scriptLabel(modelScriptDef *s)
{
  // The value is checked as well as the entry, and a missing path becomes an empty string, so the
  // caller's snprintf always gets a string to copy.
  rcEntryDef *e = modelScriptGetRc(s, 0);
  if (e && e->value)
    return e->value;
  return s->path ? s->path : "";
}

// Appends an item for the script to one of the four menus. A missing or full menu leaves the
// script without an item, and nothing is reported.
static void addMenuItem(int dest, modelScriptDef *script)
{
  graphObjDef *menu = destinationMenu(dest);
  if (!menu)
    return;
  // The count before the append serves as the label slot, so the first item of an empty menu uses
  // slot 0. The range check keeps the slot inside itemLabels.
  int at = menu->menu.count;
  if (at < 0 || at >= GO_MENU_ITEMS)
    return;
  char *label = itemLabels[dest][at];
  // Longer labels are cut: a path of 300 characters keeps its first 255, followed by the
  // terminator.
  snprintf(label, SCRIPT_LABEL_SIZE, "%s", scriptLabel(script));
  graphObjCallbackFn callback = dest == DEST_SCRIPT_MENU ? runCommandScriptItem : runScriptMenuItem;
  // From here on the index is the one menuAddItem returned. A negative one means no item was made,
  // so there is nothing to attach the script to.
  at = menuAddItem(menu, label, 1, callback);
  if (at >= 0)
    menu->menu.items[at].itemData = script;
}

// Finds the item by the old script's pointer and changes only its itemData, so position, label and
// callback stay. The search ends at the first match; without a match nothing changes.
static void replaceMenuItem(int dest, modelScriptDef *script, modelScriptDef *replaced)
{
  graphObjDef *menu = destinationMenu(dest);
  if (!menu)
    return;
  for (int i = 0; i < menu->menu.count; i++) {
    if (menu->menu.items[i].itemData == replaced) {
      menu->menu.items[i].itemData = script;
      return;
    }
  }
}

static void addGenerator(modelScriptDef *script)
{
  if (textureGeneratorDef *g = scriptTextureGeneratorNew(script))
    textureGeneratorListAdd(&modDoc.textureGenerators, g);
}

static void replaceGenerator(modelScriptDef *script, modelScriptDef *replaced)
{
  textureGeneratorListDef *list = &modDoc.textureGenerators;
  for (int i = 0; i < list->count; i++) {
    if (scriptTextureGeneratorScript(list->generators[i]) != replaced)
      continue;
    // The new generator is made before the old one is touched, so a failure leaves the list as it
    // was.
    textureGeneratorDef *g = scriptTextureGeneratorNew(script);
    if (!g)
      return;
    textureGeneratorDef *old = list->generators[i];
    // The new generator takes over the same slot, which keeps the list order, and is stored before
    // the old one is freed so that the list never holds a freed pointer.
    list->generators[i] = g;
    sceneTextureGeneratorFree(old);
    return;
  }
}

// Without a replaced script this adds an entry; with one it redirects the existing entry. The kind
// selects the menu or the generator list, so a replaced script of another kind makes the call do
// nothing.
void registerScriptMenuItem(modelScriptDef *script, modelScriptDef *replaced)
{
  if (!script)
    return;
  int kind = script->type;
  if (replaced && replaced->type != kind)
    return;
  // Material scripts have no menu: destinationOf would give -1 for them, so they are handled first
  // and go to the document's texture generators.
  if (kind == zvmMaterialScript) {
    if (replaced)
      replaceGenerator(script, replaced);
    else
      addGenerator(script);
    return;
  }
  int dest = destinationOf(kind);
  if (dest < 0)
    return;
  if (replaced)
    replaceMenuItem(dest, script, replaced);
  else
    addMenuItem(dest, script);
}

// Unlike replaceMenuItem, this searches all four menus and changes every match, whatever the
// script's kind. With a NULL script the items stay but choosing them does nothing. Texture
// generators are not touched.
void scriptMenuItemsRetarget(modelScriptDef *old, modelScriptDef *script)
{
  for (int dest = 0; dest < DEST_COUNT; dest++)
    if (graphObjDef *menu = destinationMenu(dest))
      for (int i = 0; i < menu->menu.count; i++)
        if (menuItemScript(&menu->menu.items[i]) == old)
          menu->menu.items[i].itemData = script;
}

// The callback is what marks a script item. It is tested before the cast because itemData of other
// items need not be a script.
modelScriptDef *menuItemScript(const menuItemDef *item)
{
  if (!item || (item->callback != runScriptMenuItem && item->callback != runCommandScriptItem))
    return NULL;
  return (modelScriptDef *)item->itemData;
}

// The script of the item chosen in the menu, NULL when there is none.
static modelScriptDef *chosenScript(graphObjDef *menu)
{
  if (!menu || menu->type != GO_MENU)
    return NULL;
  // The current index is checked against the count before it is used, so a menu with no valid
  // choice yields no script.
  int i = menu->menu.current;
  if (i < 0 || i >= menu->menu.count)
    return NULL;
  return menuItemScript(&menu->menu.items[i]);
}

static int runChosen(graphObjDef *menu)
{
  modelScriptDef *s = chosenScript(menu);
  if (s)
    modelScriptRun(s);
  return 1;
}

int runScriptMenuItem(graphObjDef *popup) { return runChosen(popup); }
int runCommandScriptItem(graphObjDef *menu) { return runChosen(menu); }

void loadScriptFolder(const char *folder)
{
  modelScriptsLoadInstalled(folder);
  // The count is read after the load so that the scripts just loaded are included.
  int n = modelScriptCount();
  for (int i = 0; i < n; i++)
    registerScriptMenuItem(modelScriptNth(i), NULL);
}

// ---- Script > Scripts -------------------------------------------------------

static int chooseThen(void (*action)(modelScriptDef *s))
{
  // When the chooser gives no script, the action is skipped and the command still returns 1.
  if (modelScriptDef *s = modelScriptChoose())
    action(s);
  return 1;
}

int scriptMenuReload(graphObjDef *)
{
  return chooseThen([](modelScriptDef *s) { modelScriptReload(s); });
}

int scriptMenuLoad(graphObjDef *)
{
  const char *path = fileSelectDialog("*.zvs", 0);
  if (path && path[0])
    modelScriptLoadAndAdd(path);
  return 1;
}

int scriptMenuRun(graphObjDef *) { return chooseThen(modelScriptRunChosen); }
int scriptMenuDebug(graphObjDef *) { return chooseThen(modelScriptDebug); }
int scriptMenuEdit(graphObjDef *) { return chooseThen(modelScriptEdit); }

void scriptCommandsInstall()
{
  appSetCommand(CMD_scriptReload, scriptMenuReload);
  appSetCommand(CMD_scriptLoad, scriptMenuLoad);
  appSetCommand(CMD_scriptRun, scriptMenuRun);
  appSetCommand(CMD_scriptDebug, scriptMenuDebug);
  appSetCommand(CMD_scriptEdit, scriptMenuEdit);
  scriptHostInstall();
}

// Blanks the label texts only; the menu items and texture generators are left as they are.
void scriptMenuReset()
{
  memset(itemLabels, 0, sizeof itemLabels);
}
