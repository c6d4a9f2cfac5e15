// Running model scripts from the shell and the host's slots.
#include "scriptrun.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "actlog.h"
#include "backend.h"
#include "csg3d.h"
#include "dbgwin.h"
#include "iconart.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "multisel.h"
#include "paramarea.h"
#include "raster.h"
#include "resource.h"
#include "scenehooks.h"
#include "scrctx.h"
#include "scredit.h"
#include "scriptmenu.h"
#include "scrparam.h"
#include "startup.h"
#include "texscript.h"
#include "toolbox.h"
#include "toolid.h"
#include "undo.h"
#include "valchunk.h"
#include "wingraph.h"
#include "zvmem.h"
#include "zvmparam.h"

enum { SCRIPT_NAME_SIZE = 256 };
static char toolName[SCRIPT_NAME_SIZE];

const char *modelScriptToolName() { return toolName; }

// ---- the script tool ----

// The script's own icon on the mode selector, a copy (a reload frees the
// script's resources while the button may still show it), and its tip.
static rasterDef *indicatorIcon;
static char indicatorTip[512];

// Its toolbox: the kind's icon, a gap, Ok and Cancel.
static toolboxEntryDef scriptToolbox[4];
enum { SCRIPT_TOOLBOX_ENTRIES = 4 };

// The mode selector's button shows the script: the icon of its resources,
// else defaultArt; its help text as tip, else its name.
static void showScriptIndicator(modelScriptDef *s, const char *defaultArt)
{
  graphObjDef *selector = getModeSelectorToolbox();
  if (!selector || selector->toolBar.count < 1)
    return;
  rcEntryDef *icon = modelScriptGetRc(s, 1), *help = modelScriptGetRc(s, 2);
  toolButtonDef *b = &selector->toolBar.buttons[0];
  b->icon = NULL;
  rasterFree(indicatorIcon);
  indicatorIcon = icon && icon->kind == RC_IMAGE && icon->image ? rasterDup(icon->image) : NULL;
  snprintf(indicatorTip, sizeof indicatorTip, "%s", help && help->kind == RC_STRING ? help->value : toolName);
  b->icon = indicatorIcon ? indicatorIcon : iconArtBuiltin(defaultArt);
  b->tip = indicatorTip;
  redrawToolboxColumn();
}

// A create-object run's undo step, taken again once its main entry has made
// (and selected) its object: a step of kind "added" deletes the selection it
// recorded, which at the start is not yet the script's object.
static char pendingAddedStep[SCRIPT_NAME_SIZE + 32];
static int objectsAtStart;  // the scene's objects when that run started
static int stepTool;        // the tool the user was in when the script tool started

static void endScriptTool();

// The log line and undo step of a tool run, a modifier's history step on the
// first selected object, then zvmInit and the script tool.
static void startScriptTool(modelScriptDef *s, const char *fmt, int undoKind, const char *defaultArt)
{
  // A script tool already at work is left for this one: it ends first.
  if (modDoc.paramScript)
    endScriptTool();
  modelScriptBaseName(s->path, toolName, sizeof toolName);
  char text[SCRIPT_NAME_SIZE + 32];
  snprintf(text, sizeof text, fmt, toolName);
  logPrint(text);
  pendingAddedStep[0] = 0;
  stepTool = undoUserTool();
  if (undoKind == UNDO_ADDED) {
    // Recorded empty, the selection kept: undoing a run that made nothing
    // deletes nothing.
    listDef *selection = modDoc.selection;
    modDoc.selection = NULL;
    undoRecord(undoKind, text, stepTool);
    modDoc.selection = selection;
    snprintf(pendingAddedStep, sizeof pendingAddedStep, "%s", text);
    objectsAtStart = listCount(modDoc.objects);
  } else {
    undoRecord(undoKind, text, stepTool);
  }
  if (s->type == zvmModifierScript) {
    if (modObjDef *obj = selectionFirstObject(&modDoc))
      csg3dPush(CSG3D_MESH, CSG3D_OP_DEFORM, &obj->def);
  }
  // The tool's runs at each edit repeat its first one, which warns as any
  // run the user starts.
  modelScriptWarnAnew();
  modelScriptRunEntry(s, ZVM_ENTRY_INIT);
  modDoc.paramScript = s;
  modDoc.toolId = TOOL_MODIFIER_SCRIPT;
  scriptToolbox[0].icon = iconArtBuiltin(defaultArt);
  rebuildToolboxes();
  showScriptIndicator(s, defaultArt);
  // The first run at once: the user sees the object the script builds (or
  // the change it makes) as soon as the tool starts, not at the first edit.
  refreshParamArea();
  refreshViews();
}

void modelScriptToolLeft()
{
  if (!modDoc.paramScript || modDoc.toolId == TOOL_MODIFIER_SCRIPT)
    return;
  pendingAddedStep[0] = 0;
  scriptParamsClose();
  modDoc.paramScript = NULL;
}

// Ends the script tool: the object tools come back, and the rebuild of the
// column closes its panel (zvmClose runs).
static void endScriptTool()
{
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
}

int modifierScriptOk(graphObjDef *)
{
  endScriptTool();
  refreshAll();
  return 1;
}

int modifierScriptCancel(graphObjDef *)
{
  endScriptTool();
  return 1;
}

// Each refresh of the parameter area while the tool is current runs the
// script through its parameters.  The first run after which the scene has
// more objects (the new one selected, as zvmObjectNew leaves it) takes the
// run's undo step again, now naming that object.
int runParamScript()
{
  int ran = scriptParamsApply();
  if (pendingAddedStep[0] && modDoc.selection && listCount(modDoc.objects) > objectsAtStart) {
    undoDropLast();
    undoRecord(UNDO_ADDED, pendingAddedStep, stepTool);
    pendingAddedStep[0] = 0;
  }
  return ran;
}

static std::vector<modObjDef *> sceneObjects()
{
  std::vector<modObjDef *> out;
  for (listDef *n = modDoc.objects; n; n = n->next)
    out.push_back((modObjDef *)n->item);
  return out;
}

// A script's main entry may add, free or change any object, so its one
// step keeps the whole scene before the run and names the whole scene
// after it: Undo takes out what the run left and puts back what was there,
// with the objects' ids and places.
static void runMainRecorded(modelScriptDef *s)
{
  char text[SCRIPT_NAME_SIZE + 32];
  char name[SCRIPT_NAME_SIZE];
  modelScriptBaseName(s->path, name, sizeof name);
  snprintf(text, sizeof text, "script %s", name);
  int tool = undoUserTool();
  std::vector<modObjDef *> before = sceneObjects();
  undoSceneMarkDef mark;
  undoSceneMark(&mark);
  if (!before.empty())
    undoRecordObjects(UNDO_DELETED, before.data(), (int)before.size(), text, tool);
  modelScriptRunMain(s);
  std::vector<modObjDef *> after = sceneObjects();
  // A run that leaves no object still names what it made beside them.
  undoRecordObjects(UNDO_ADDED, after.data(), (int)after.size(), text, tool);
  if (!before.empty())
    undoJoinLast();
  int step = undoNewestStep();
  undoKeepMade(&mark, step, text);
  // A run that changed nothing has no step.
  undoDropIfUnchanged(step);
}

static int refusedWhileRunning(const modelScriptDef *s, const char *done);

void modelScriptRun(modelScriptDef *s)
{
  if (!s || refusedWhileRunning(s, "run again"))
    return;
  // A script may change or free what a tool's pending work holds.
  modDocEndPendingTool(&modDoc);
  switch (s->type) {
  case zvmExportScript: modelScriptRunMain(s); break;
  case zvmCommandScript:
    runMainRecorded(s);
    refreshAll();
    break;
  case zvmCreateObjScript: startScriptTool(s, "script Create Object %s", UNDO_ADDED, "scriptobj.tga"); break;
  case zvmModifierScript:
    if (modDoc.selection)
      startScriptTool(s, "script modifier %s", UNDO_CHANGED, "scriptmod.tga");
    break;
  default: break;
  }
}

void modelScriptRunChosen(modelScriptDef *s)
{
  if (!s)
    return;
  if (s->type == zvmMaterialScript) {
    char text[512];
    snprintf(text, sizeof text,
             "The script %s is a material script: it runs as a texture generator of a material.",
             modelScriptFileName(s->path));
    warningDialog("Zevora Script", text, "Ok", NULL, NULL);
    return;
  }
  if (refusedWhileRunning(s, "run again"))
    return;
  modDocEndPendingTool(&modDoc);
  // An export only reads the scene.
  if (s->type == zvmExportScript)
    modelScriptRunMain(s);
  else
    runMainRecorded(s);
  // What the script made or changed shows at once, as from its menu item.
  refreshAll();
}

modelScriptDef *modelScriptChoose()
{
  int n = modelScriptCount();
  if (n <= 0)
    return NULL;
  listDef *lines = NULL;
  for (int i = 0; i < n; i++) {
    modelScriptDef *s = modelScriptNth(i);
    char line[512];
    snprintf(line, sizeof line, "%s (%s)", modelScriptFileName(s->path), modelScriptKindName(s->type));
    listAppend(&lines, memStrdup(line));
  }
  int chosen = selectionDialog("Select a Script", "Ok", "Cancel", lines);
  listFreeWith(&lines, listFreeItem);
  return chosen >= 0 ? modelScriptNth(chosen) : NULL;
}

// The script tool of s ends (its zvmClose runs) before its record goes.
static void endScriptToolOf(modelScriptDef *s)
{
  if (modDoc.paramScript == s)
    endScriptTool();
}

// 1, after a warning, while a call of s waits in a builtin that lets window
// events run (the command came from there): its context must outlive that
// call and keep the state the call stands in.  done names what the user
// asked for ("reloaded").
static int refusedWhileRunning(const modelScriptDef *s, const char *done)
{
  if (!s->context || s->context->callDepth <= 0)
    return 0;
  char text[512];
  snprintf(text, sizeof text, "The script %s is running: it can be %s once it has ended.",
           modelScriptFileName(s->path), done);
  modelScriptWarn("Zevora Script", text);
  return 1;
}

modelScriptDef *modelScriptReload(modelScriptDef *old)
{
  if (!old || !modelScriptIsLoaded(old) || refusedWhileRunning(old, "reloaded"))
    return NULL;
  modelScriptDef *fresh = modelScriptLoad(old->path);
  if (!fresh)
    return NULL;
  endScriptToolOf(old);
  registerScriptMenuItem(fresh, old);
  scriptMenuItemsRetarget(old, fresh);
  modelScriptReplace(old, fresh);
  modelScriptFree(old);
  return fresh;
}

modelScriptDef *modelScriptLoadAndAdd(const char *path)
{
  modelScriptDef *s = modelScriptLoad(path);
  modelScriptAdd(s);
  return s;
}

static void showLoadProgress(const char *text)
{
  setStatusText(text);
  redrawStatusLine();
  eventLoop(0);
}

void modelScriptsLoadInstalled(const char *folder)
{
  const char *off = getenv("ZV_NO_SCRIPTS");
  if (off && off[0])
    return;
  modelScriptsLoadFolder(folder, showLoadProgress, modDoc.developer);
}

// At exit: the scripts, and the script icon the mode selector may still show.
void freeScriptsAtExit()
{
  graphObjDef *selector = getModeSelectorToolbox();
  if (indicatorIcon && selector && selector->toolBar.buttons[0].icon == indicatorIcon)
    selector->toolBar.buttons[0].icon = NULL;
  rasterFree(indicatorIcon);
  indicatorIcon = NULL;
  scriptParamsPanelFree();
  modelScriptsFreeAll();
}

void modelScriptDebug(modelScriptDef *s)
{
  // The debugger would run or step the VM from where the waiting call
  // stands, under that call.
  if (!refusedWhileRunning(s, "debugged"))
    openScriptDebugger(s->context, s->path);
}

void modelScriptEdit(modelScriptDef *s) { openScriptEditor(s, s->path, modelScriptReload); }

// The status line's text as the last run with errors left it; "" when
// no run has had any since start-up.
static char shownError[STATUS_TEXT_SIZE];

// The status line's text while a long run goes on; "" when not shown.
static char runningHint[STATUS_TEXT_SIZE];

static const char *fileNameOfContext(const scriptContextDef *ctx)
{
  for (int i = 0; i < modelScriptCount(); i++)
    if (modelScriptNth(i)->context == ctx)
      return modelScriptFileName(modelScriptNth(i)->path);
  return "";
}

// Between the step budgets of every script run: the windows answer (they
// repaint) and Escape held stops the run.  A run that lasts says on
// the status line how to stop it.
static int scriptRunPollEvents(scriptContextDef *ctx)
{
  if (!runningHint[0]) {
    snprintf(runningHint, sizeof runningHint, "Script %s is running : Escape stops it", fileNameOfContext(ctx));
    setStatusText(runningHint);
    redrawStatusLine();
  }
  // The windows repaint, but a click or key waits for the run's end: a
  // command run inside the script's call could free what it works on.
  inputHoldUp();
  eventLoop(0);
  inputHoldDown();
  return keyPressed(ZVK_ESCAPE) || platformLoopsAborted();
}

// The end of a script's run: a progress the run showed (the edges of the
// objects it made) gives the status line back to its text, and the run's
// first run-time error shows there.  A run without errors takes away an
// earlier run's error that the status line still shows, since it no longer
// holds; any other text stays.
static void scriptRunEnded(const modelScriptRunEndDef *end)
{
  resetStatusProgress();
  if (end->errorCount > 0) {
    setStatusText(end->errorText);
    snprintf(shownError, sizeof shownError, "%s", getStatusText());
  } else if ((shownError[0] && strcmp(getStatusText(), shownError) == 0) ||
             (runningHint[0] && strcmp(getStatusText(), runningHint) == 0)) {
    setStatusText(NULL);
  }
  runningHint[0] = 0;
  redrawStatusLine();
}

void scriptHostInstall()
{
  shownError[0] = 0;
  runningHint[0] = 0;
  modelScriptSetRunEnd(scriptRunEnded);
  scriptSetRunPoll(scriptRunPollEvents);
  sceneHooks.scriptParamsDup = scriptParamsDup;
  sceneHooks.scriptParamsFree = scriptParamsFree;
  sceneHooks.scriptParamsChunkSize = scriptParamsChunkSize;
  sceneHooks.scriptParamsChunkWrite = scriptParamsChunkWrite;
  sceneHooks.scriptParamsChunkRead = scriptParamsChunkReadNew;
  // The built-in pictures live from here to shutdown: every start sets them.
  scriptToolbox[0].icon = iconArtBuiltin("scriptobj.tga");
  scriptToolbox[2].icon = iconArtBuiltin("scriptok.tga");
  scriptToolbox[2].callback = modifierScriptOk;
  scriptToolbox[3].icon = iconArtBuiltin("viewquit.tga");
  scriptToolbox[3].callback = modifierScriptCancel;
  toolboxSetTable(TBX_MODIFIER_SCRIPT, scriptToolbox, SCRIPT_TOOLBOX_ENTRIES);
}
