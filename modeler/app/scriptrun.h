// Running model scripts from the shell: by kind from their menu items, the
// main entry through Script > Scripts > Run, the "Select a Script" chooser,
// reloading and loading, and the loading of the installation's scripts with
// the progress bar.
#pragma once

#include "modscript.h"

struct graphObjDef;

// Export (0): the main entry.  Command (9): the main entry, then refreshAll.
// Create object (2) and modifier (3, with a selection only): the action log
// line "script Create Object %s" / "script modifier %s" with the script's
// name, that undo step, for a modifier a history step on the first selected
// object, zvmInit, then the script becomes the parameter script of the
// script tool (1280), whose mode button shows the script's icon and help
// (else a default icon and its name).  Other kinds: nothing.  Both are
// refused with a message while a call of s is running (the events a long
// run lets in may ask for it): "The script <file> is running: it can be run
// again once it has ended."
void modelScriptRun(modelScriptDef *s);
// "Run ...": the main entry whatever the kind; a material script's entry
// needs a point and a normal, so it is refused with a message instead.
void modelScriptRunChosen(modelScriptDef *s);
// One line "name (kind)" per loaded script in "Select a Script"; NULL when
// cancelled or nothing is loaded.
modelScriptDef *modelScriptChoose();
// Loads old's file again, registers the new record in old's menu item or
// generator, frees old and takes its place: the new record, or NULL (old
// kept) when the file no longer loads or old is not loaded.  A script that
// is the current parameter script ends its tool first.
modelScriptDef *modelScriptReload(modelScriptDef *old);
// "Load ...": loads the file and adds it at the front of the list.
modelScriptDef *modelScriptLoadAndAdd(const char *path);
// "Debug ..." and "Edit ...": the script debugger on the script (refused
// with a message while the script runs) and the source editor on its file,
// whose saves reload it.
void modelScriptDebug(modelScriptDef *s);
void modelScriptEdit(modelScriptDef *s);
// Start-up: the folder's scripts, with their progress in the progress bar;
// none when the environment variable ZV_NO_SCRIPTS is set (so that a faulty
// script can be taken out).
void modelScriptsLoadInstalled(const char *folder);
// The end rows of the script tool's toolbox: each ends the tool (the
// parameter panel closes and the script's zvmClose runs, the object tools
// come back); Ok also refreshes everything.  1.
int modifierScriptOk(graphObjDef *w);
int modifierScriptCancel(graphObjDef *w);
// The script tool ends when the tool id is no longer its own, whatever left
// it (its Ok and Cancel, File > New and Load, the mode selector, a toolbox):
// the parameter panel closes, the script's zvmClose runs and it is no longer
// the parameter script.  Called by every rebuild of the toolbox column;
// nothing while the script tool is current or none was started.
void modelScriptToolLeft();
// Each refresh of the parameter area while the script tool is current: the
// panel's values go into the parameters of modDoc.paramScript and its main
// entry runs.  The result of the run; 0 when nothing ran.
int runParamScript();
// Fills the run-end slot (a run's first error on the status line, taken
// away by a later run without errors), the scripts' run poll (between the
// step budgets of any script run the events waiting are handled and Escape
// held stops the run; the status line says "Script <file> is running :
// Escape stops it" until the run ends) and the sceneHooks of the script
// parameter records, and hands the script tool's toolbox over.
void scriptHostInstall();
// At exit: frees every loaded script, the script parameter panel and the
// script icon the mode selector may still show.
void freeScriptsAtExit();
// The name buffer: the last script started as a tool.
const char *modelScriptToolName();
