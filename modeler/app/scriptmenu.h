// Model scripts in the user interface: each loaded script becomes, by its
// kind, an item of one of four menus (File > Export, Objects > Scripted
// Objects, Effects > Modifiers, Script) that holds the script record, or,
// for material scripts, a texture generator of the document; a reloaded
// script takes the old record's place.  Also the Script > Scripts commands
// (reload, load, run, debug, edit) and the start-up loading of the
// installation's scripts.
//
// The script records themselves, their loading, running, debugging and
// editing belong to the model scripting host (modeler/script/host) and to
// scriptrun.cpp: the menus reach them through scriptHostHooks, which
// scriptCommandsInstall fills (debugging and editing open the script tools
// of modeler/script; material generators are the host's texture generator
// scripts).  An empty slot does nothing (a script whose
// kind cannot be read has no destination).
#pragma once

#include "graphobj.h"
#include "modscript.h"

struct rcEntryDef;
struct textureGeneratorDef;

struct scriptHostHooksDef {
  // The script's kind (zvmScriptType) and its file path as the record keeps it.
  int (*kind)(const modelScriptDef *s);
  const char *(*path)(const modelScriptDef *s);
  // modelScriptGetRc: the rc entry named by the script's entry point for
  // kind 0 (menu string), 1 (icon) or 2 (help); NULL when there is none.
  rcEntryDef *(*getRc)(modelScriptDef *s, int kind);
  // materialScriptGenerator: a new generator whose generate function runs
  // the material script; NULL when it cannot be made.
  textureGeneratorDef *(*materialGenerator)(modelScriptDef *s);
  // The script whose parameter structure the generator holds, or NULL.
  modelScriptDef *(*generatorScript)(const textureGeneratorDef *g);
  // modelScriptRun: runs a script by its kind (from its menu item).
  void (*run)(modelScriptDef *s);
  // modelScriptChoose: the "Select a Script" chooser; NULL when cancelled or
  // when no script is loaded.
  modelScriptDef *(*choose)();
  // modelScriptReload: loads the script again from its path, calls
  // registerScriptMenuItem (new, old), frees old and puts the new record in
  // its place; NULL (old kept) when the file no longer loads.
  modelScriptDef *(*reload)(modelScriptDef *old);
  // Loads a script file and adds it at the front of the script list (no
  // menu item is made for it); NULL when it does not load.
  modelScriptDef *(*load)(const char *path);
  // Runs the script's main entry whatever its kind; opens the debugger or
  // the source editor on it.
  void (*runMain)(modelScriptDef *s);
  void (*debug)(modelScriptDef *s);
  void (*edit)(modelScriptDef *s);
  // modelScriptsLoadFolder, modelScriptCount, modelScriptNth: loads every
  // script of a folder; the loaded scripts in load order.
  void (*loadFolder)(const char *folder);
  int (*count)();
  modelScriptDef *(*nth)(int i);
};
extern scriptHostHooksDef scriptHostHooks;

// Makes script reachable by its kind: export (0), create-object (2),
// modifier (3) and command (9) scripts get an item (plain, labelled with the
// script's menu string, else its path) appended to File > Export, Objects >
// Scripted Objects, Effects > Modifiers and the Script menu; material
// scripts (8) add a generator to the document's texture generators; the
// other kinds go nowhere.  With replaced given (and of the same kind), the
// first item or generator holding replaced takes script instead: its label
// and place stay.  A menu that already holds 64 items leaves the script out.
// Nothing for a NULL script, a kind mismatch or a replaced script nowhere.
void registerScriptMenuItem(modelScriptDef *script, modelScriptDef *replaced);
// Every script item of the four script menus that holds old holds script
// instead, whatever their kinds: a reload whose file now declares another
// kind frees the old record all the same.
void scriptMenuItemsRetarget(modelScriptDef *old, modelScriptDef *script);
// Callbacks of script items: run the script of the item chosen in the popup
// (Export, Scripted Objects, Modifiers) or in the Script menu.  1.
int runScriptMenuItem(graphObjDef *popup);
int runCommandScriptItem(graphObjDef *menu);
// The script an item holds when it is a script item (its key slot holds the
// script record instead of an rc key); NULL for any other item.
modelScriptDef *menuItemScript(const menuItemDef *item);
// Start-up: loads the folder's scripts and registers each in load order.
void loadScriptFolder(const char *folder);

// Script > Scripts commands: "Reload ...", "Run ...", "Debug ..." and
// "Edit ..." choose a script and act on it; "Load ..." asks for a "*.zvs"
// file and loads it.  Each returns 1.
int scriptMenuReload(graphObjDef *w);
int scriptMenuLoad(graphObjDef *w);
int scriptMenuRun(graphObjDef *w);
int scriptMenuDebug(graphObjDef *w);
int scriptMenuEdit(graphObjDef *w);

// Installs the Script menu's commands in the command table, the host's
// slots of scriptHostHooks and the release of the scripts at shutdown.
void scriptCommandsInstall();
// Tests: every hook slot back to NULL, the item labels forgotten.
void scriptMenuReset();
