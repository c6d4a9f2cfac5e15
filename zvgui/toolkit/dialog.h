// Dialog windows: a platform window whose client area belongs to a list of
// widgets.  The dialog layer opens and closes such windows, paints their
// widgets, routes the window's events to them (pressed-widget capture,
// keyboard focus, hover events 128 and 129, key and resize hooks, a popup
// menu) and runs modal loops.
//
// The usual life of a modal dialog: fill static widget records and a static
// dialogDef, dialogAddObj each widget, dialogOpen, optionally dialogSetFocus,
// dialogModalLoop, dialogFreeObjs, then read the answer a button callback
// stored.  A callback that ends the dialog stores its answer, calls
// dialogClose with the dialog's windowKey and returns 0.
//
// Module state: the open-dialog list (newest or raised first: the first is
// the top dialog) and the pressed and right-pressed widgets, shared by all
// dialogs.  While the platform's modal nesting counter is above 0 only the
// top dialog receives events.  Closing the last open dialog ends the program
// (CloseGraph).
#pragma once

#include <stdint.h>

#include "graphobj.h"
#include "list.h"

// One dialog window.  A plain record owned by its dialog's code (static, or
// zero-filled by a script); modules may keep fields of their own after it.
struct dialogDef {
  int32_t windowKey;         // the open window; every widget's `window` points here.
                             // First field: a pointer to it is a pointer to the record.
  int32_t listId;            // id of the node in the open-dialog list
  uint8_t isOpen;            // 1 while the window is open
  listDef *objs;             // widgets (graphObjDef*), newest first
  listDef *savedObjs;        // graphObjHeaderDef copies, node for node parallel to objs;
                             // owned (debug allocator)
  int32_t openWidth;         // client size asked for at open: the reference for rescaling
  int32_t openHeight;
  int32_t modal;             // nonzero: no system menu or close box
  popupMenuDef *popup;       // while open it takes every event and is painted last
  graphObjDef *focusObj;     // keyboard focus, or NULL
  graphObjDef *hoverObj;     // widget under the pointer, or NULL
  int (*keyHook)(int key);   // sees keys first: < 0 ends the loop, > 0 consumes, 0 passes
  void (*resizeHook)(int width, int height);  // replaces the automatic rescaling
  void (*destroyHook)(dialogDef *dlg);        // when the window goes
  int (*closeHook)(dialogDef *dlg);          // the user's close box: 0 keeps the dialog
                                             // open; NULL closes it
  int32_t addFailed;         // a dialogAddObj ran out of memory: dialogOpen refuses
                             // (a dialog missing widgets, its buttons perhaps, could
                             // not be closed) until dialogFreeObjs
};

// Puts w at the front of objs (setting its window to &dlg->windowKey) and a
// copy of its header, from the debug allocator with the caller's position,
// at the front of savedObjs.  Returns the new node's list id, 0 when memory
// runs out (nothing added; the dialog then refuses to open, see addFailed).
int dialogAddObj(dialogDef *dlg, graphObjDef *w, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Unlinks w and its saved copy (freed); a widget not in the dialog changes
// nothing.  The dialog forgets it as focus, hover or pressed widget.
void dialogRemoveObj(dialogDef *dlg, graphObjDef *w);
void dialogRemoveObjId(dialogDef *dlg, int id);
// The n-th saved header copy (0 first, parallel to objs), NULL outside.
graphObjHeaderDef *dialogSavedObjNth(dialogDef *dlg, int n);
// Empties objs (the widgets stay) and frees the saved copies.
void dialogFreeObjs(dialogDef *dlg);

// Opens the dialog's window (hPos 0 right, 2 left, else centred; vPos 1 top,
// 3 bottom, else centred) with the client size width x height and returns
// its key; the dialog becomes the top dialog, focusObj NULL.  An open dialog
// returns its key and nothing changes.  0 when no window could be opened
// or a widget could not be added (the dialog stays closed).
int dialogOpen(dialogDef *dlg, int hPos, int vPos, const char *title, int width, int height);
// Restores every widget's designed geometry, closes the window (running
// dialogDestroy) and lets the windows underneath repaint for 10 ms.  Unknown
// keys do nothing.
void dialogClose(int windowKey);
// The open dialog with that key, or NULL.
dialogDef *dialogFind(int windowKey);
// For a widget of the dialog: takes its current geometry as designed (for
// each resize bit of its saved copy) and scales it to the window's size.
void dialogRescaleObj(dialogDef *dlg, graphObjDef *w);
// Moves the keyboard focus to w (NULL: nobody), committing the old focus
// widget first; returns the commit's result (0 ends the loop), 1 when
// nothing was to commit.  Nothing changes when w already has the focus
// (containers excepted) or the dialog is not open.
int dialogSetFocus(dialogDef *dlg, graphObjDef *w);

// The window callbacks: paint (full 1 fills with the face grey first; code
// may call it to repaint a whole dialog), the event router, and destroy.
void dialogRedraw(int windowKey, int full);
int dialogEvent(int windowKey, int kind, int x, int y, int key);
void dialogDestroy(int windowKey);

// Runs a nested main loop with the modal nesting counter raised until a
// callback returns 0; returns the loop's result.
int dialogModalLoop();
// Makes the dialog the top one (when open) and pumps events for 10 ms with
// the nesting counter raised by one; the caller lowers it again with
// modalNestingDown when its own modal phase ends.
void dialogRaise(int windowKey);
// At program exit: dialogFreeObjs on every open dialog, then frees the
// open-dialog list.
void dialogFreeAll();

// The pressed (left button) and right-pressed widgets, NULL when none.
graphObjDef *dialogPressedObj();
graphObjDef *dialogRightPressedObj();
// Widgets that take the mouse themselves (combo lists) make themselves the
// pressed widget, and clear it when they let go (NULL).
void dialogSetPressedObj(graphObjDef *w);

// The open-dialog list, top first (tests).
listDef *dialogOpenList();
// Tests: dialogFreeAll and forgets the pressed widgets.
void dialogReset();
