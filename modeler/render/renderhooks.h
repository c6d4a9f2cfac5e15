// The shell's services that the materials, textures and rendering library
// calls up to.  The shell fills them at start-up; the library calls them
// through the functions below, which give the default named beside each slot
// when it is NULL.
#pragma once

struct renderHooksDef {
  // The help browser on a page of the help folder.  NULL: no help shown.
  void (*showHelpPage)(const char *page);
  // Starts a renderer: a command-line format of the rc keys povCommand or
  // ribCommand with the exported file for its "%s", without a shell and
  // without waiting; the process id or -1 (with showErrors, the failure
  // shown).  NULL: the export windows' "Render" only exports.
  int (*renderCommandRun)(const char *format, const char *path, int showErrors);
  // Tells the user the run-time errors the texture scripts met since the
  // last report (a script runs once per texel and keeps its errors until
  // the work that made the textures ends); their count.  NULL: none told.
  int (*reportScriptErrors)();
};
extern renderHooksDef renderHooks;

// The slots called, with their defaults when empty.
void renderShowHelpPage(const char *page);
int renderStartRenderer(const char *format, const char *path, int showErrors);  // -1 when empty
int renderReportScriptErrors();                                                  // 0 when empty

// Tests: every slot back to NULL.
void renderHooksReset();
