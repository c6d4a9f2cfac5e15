// The script user-interface library (zvg): the toolkit's standard dialogs,
// windows of a script's own with widgets and menus, and script functions
// called back when the user acts on them.
//
// Windows (dialogDef), widgets and menus (graphObjDef) and the bindings that
// lead back into the script (zvgBindingDef) are records of the script's heap,
// seen by the script as checked handles.  Every text a widget shows is a copy
// the widget owns, so a script string may change or die while the widget
// shows it; what a record owns goes when the record is freed, by any path.
// Before a context's heap goes, its windows are closed (scriptContextFree's
// release hook), so the toolkit never keeps a record of a freed script.
#pragma once

#include <stdint.h>

#include "scrctx.h"

struct graphObjDef;

// The binding of a widget or menu item to its script functions (code
// indices, 0 for none).
struct zvgBindingDef {
  scriptContextDef *ctx;
  int32_t callback;
  int32_t modifyCallback;
};

// The user data of a script-drawn widget (debug allocator).
struct zvgFreeObjBindingDef {
  scriptContextDef *ctx;
  int32_t drawCallback;
  int32_t eventCallback;
};

// Declares the whole library to a context: the colour, raster, drawing and
// image family, then the windows, widgets, menus and dialogs, each with its
// documentation.
void zvgDeclareBuiltins(scriptContextDef *ctx);

// The debugger's printer of every widget type: "%s = NULL" for a null
// widget, else its name, left, top, width and height.
const char *zvgObjPrint(const char *label, int value);

// The toolkit callbacks that run the bound script function.
int zvgObjCallback(graphObjDef *w);
int zvgObjModifyCallback(graphObjDef *w);
int zvgMenuItemCallback(graphObjDef *menu);
int zvgPopupItemCallback(graphObjDef *popup);
int zvgFreeObjDraw(graphObjDef *w);
int zvgFreeObjEvent(int kind, int x, int y, int key, graphObjDef *w);

// Closes every open window of the context (the release hook; also for a
// host that drops a script's windows early).
void zvgCloseContextWindows(scriptContextDef *ctx);

// Tests: forgets the windows of contexts a failed test left behind.
void zvgReset();
