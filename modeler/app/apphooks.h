// Slots of the shell for work of libraries not built yet: the texture
// projector editing and the POV-Ray and RIB export windows sit in libraries
// below the shell, which calls them plainly once they exist; until then the
// slot stays empty and does nothing.
#pragma once

#include "graphobj.h"

struct appHooksDef {
  // Texture projectors (projector editing): prepares the projector mode's
  // object when its tools are entered (UV projectors without data back to
  // plane projectors, a current projector chosen, the UV selection derived);
  // the current projector's kind 0..3 (-1 none); the four kind buttons.
  void (*projectorModeEnter)();
  int (*projectorKind)();
  graphObjCallbackFn projectorButtons[4];
  // POV-Ray and RIB exports (rendering): the modal export windows, each
  // doing its own export and rendering.
  void (*povExportWindow)();
  void (*ribExportWindow)();
};

// The one table; every slot NULL until its owner fills it.
extern appHooksDef appHooks;
// Tests: every slot back to NULL.
void appHooksReset();
