// Decimation window test kit, for suites that link the render library.
// Header-only: only those suites include it.
#pragma once

#include <string.h>

#include "decimwin.h"
#include "harness.h"
#include "uikit.h"

// Types a vertex target of two digits or more into the open decimation
// window: all but the last put in the field, the last typed as a key, which
// runs the field's change callback (one decimation) once, then Enter, which
// ends the typing: the field shows the count the result reached.
inline void decimkitTypeTarget(const char *digits)
{
  graphObjDef *t = &decimationWindow.target;
  uikitClickObj(t);
  harnessDrain();
  size_t n = strlen(digits);
  memcpy(t->input.text, digits, n - 1);
  t->input.text[n - 1] = 0;
  t->input.cursor = (int32_t)(n - 1);
  char last[2] = {digits[n - 1], 0};
  harnessType(decimationWindow.dlg.windowKey, last);
  harnessKey(decimationWindow.dlg.windowKey, ZVK_RETURN);
  harnessDrain();
}
