// The toolbox column's way into texture projector editing (the animation
// library): the projector mode's entry, its current kind and its four kind
// buttons, filled by projectorShellHooksInstall.  An empty slot does nothing.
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
};

// The one table; every slot NULL until its owner fills it.
extern appHooksDef appHooks;
// Tests: every slot back to NULL.
void appHooksReset();
