// The shell's services that the materials, textures and rendering library
// calls up to.  The shell fills them at start-up; a NULL slot leads to the
// default named beside it.
#pragma once

struct renderHooksDef {
  // The help browser on a page of the help folder.  NULL: no help shown.
  void (*showHelpPage)(const char *page);
};
extern renderHooksDef renderHooks;

// Tests: every slot back to NULL.
void renderHooksReset();
