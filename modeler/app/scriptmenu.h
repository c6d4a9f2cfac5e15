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
// scriptrun.cpp, which the menus call (debugging and editing open the script
// tools of modeler/script; material generators are the host's texture
// generator scripts).  A script whose kind has no menu goes nowhere.
#pragma once

#include "graphobj.h"
#include "modscript.h"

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

// Installs the Script menu's commands in the command table and the script
// host's own wiring (scriptHostInstall).
void scriptCommandsInstall();
// Tests: the item labels forgotten.
void scriptMenuReset();
