// Running model scripts from the shell and the host's slots.
#include "scriptrun.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actlog.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "multisel.h"
#include "scriptmenu.h"
#include "startup.h"
#include "toolbox.h"
#include "toolid.h"
#include "undo.h"
#include "wingraph.h"
#include "zvmem.h"

enum { SCRIPT_NAME_SIZE = 256 };
static char toolName[SCRIPT_NAME_SIZE];

const char *modelScriptToolName() { return toolName; }

// The log line and undo step of a tool run, then zvmInit and the script tool.
static void startScriptTool(modelScriptDef *s, const char *fmt, int undoKind)
{
  modelScriptBaseName(s->path, toolName, sizeof toolName);
  char text[SCRIPT_NAME_SIZE + 32];
  snprintf(text, sizeof text, fmt, toolName);
  logPrint(text);
  undoRecord(undoKind, text, 0);
  modelScriptRunEntry(s, ZVM_ENTRY_INIT);
  modDoc.paramScript = s;
  modDoc.toolId = TOOL_MODIFIER_SCRIPT;
  rebuildToolboxes();
}

void modelScriptRun(modelScriptDef *s)
{
  if (!s)
    return;
  switch (s->type) {
  case zvmExportScript: modelScriptRunMain(s); break;
  case zvmCommandScript:
    modelScriptRunMain(s);
    refreshAll();
    break;
  case zvmCreateObjScript: startScriptTool(s, "script Create Object %s", UNDO_ADDED); break;
  case zvmModifierScript:
    if (modDoc.selection)
      startScriptTool(s, "script modifier %s", UNDO_CHANGED);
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
  modelScriptRunMain(s);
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
  if (modDoc.paramScript != s)
    return;
  modelScriptRunEntry(s, ZVM_ENTRY_CLOSE);
  modDoc.paramScript = NULL;
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
}

modelScriptDef *modelScriptReload(modelScriptDef *old)
{
  if (!old || !modelScriptIsLoaded(old))
    return NULL;
  modelScriptDef *fresh = modelScriptLoad(old->path);
  if (!fresh)
    return NULL;
  endScriptToolOf(old);
  registerScriptMenuItem(fresh, old);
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

void scriptHostInstall()
{
  scriptHostHooks.kind = [](const modelScriptDef *s) { return s ? s->type : -1; };
  scriptHostHooks.path = [](const modelScriptDef *s) -> const char * { return s ? s->path : NULL; };
  scriptHostHooks.getRc = modelScriptGetRc;
  scriptHostHooks.run = modelScriptRun;
  scriptHostHooks.choose = modelScriptChoose;
  scriptHostHooks.reload = modelScriptReload;
  scriptHostHooks.load = modelScriptLoadAndAdd;
  scriptHostHooks.runMain = modelScriptRunChosen;
  scriptHostHooks.loadFolder = modelScriptsLoadInstalled;
  scriptHostHooks.count = modelScriptCount;
  scriptHostHooks.nth = modelScriptNth;
  startupHooks.freeScripts = modelScriptsFreeAll;
}
