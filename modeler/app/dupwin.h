// The "Duplicate Objects" window and the guide toolboxes of the duplicate
// modes (the editing library's dupmodes.h holds the placement and the
// modes' callbacks).
//
// The window (585 x 310, modal, rebuilt at each opening): six pages
// "Cube", "Sphere", "Cylinder", "Rectangle", "Circle", "Line", each with a
// frame "Times" (one count per row, empty reads as 0) and a frame
// "From, To" (two values per row), every row introduced by its letter;
// "Random :" (the jitter, "0"); "Num. Objects :" (the positions of the last
// preview); "Preview :" over a 200 x 200 3D preview of 1 x 1 x 1 proxy
// boxes; "Ok" and "Cancel".  Every field's change recomputes the preview
// from the page shown; a preview of more than DUP_PREVIEW_MAX positions
// shows the first DUP_PREVIEW_MAX and its count reads "over" that.  Ok puts
// the copies of the selected objects at the front of the document's
// objects (no undo step, the selection unchanged); counts whose copies
// dupCopiesAllowed refuses, or copies memory cannot hold (none is then
// kept), are answered with a warning and the window stays open.
//
// The guide toolboxes (4 entries each, tools 144 and 145): the gizmo tool,
// a blank entry back to the first, "Proceed", "Cancel".
#pragma once

#include "dialog.h"
#include "graphobj.h"

struct previewDef;

enum { DUP_PREVIEW_MAX = 1000 };

// The rows of one page.
struct dupPageWidgetsDef {
  graphObjDef timesFrame, rangeFrame;
  graphObjDef timesLetter[3], count[3];
  graphObjDef rangeLetter[3], from[3], to[3];
};

// The window's state, static; valid while it runs (tests read it).
struct dupWindowDef {
  dialogDef dlg;
  graphObjDef pages;                    // GO_PAGES, one page per arrangement (DUP_CUBE ...)
  dupPageWidgetsDef page[6];
  graphObjDef randomLabel, random, countLabel, count, previewLabel, preview, ok, cancel;
  previewDef *previewRec;               // owned; its mesh list holds the proxy boxes (owned)
  int accepted;                         // 1 after Ok
};
extern dupWindowDef dupWindow;

// The window (dupHooks.duplicateObjectsWindow); nothing when it is open.
void duplicateObjectsWindow();
// Recomputes the preview from the page shown: the change callback of every
// field.
void dupPreviewUpdate();
// Ok makes the copies and Cancel leaves; both close the window and give 0
// (ends the modal loop), but an Ok answered with a warning gives 1.
int dupWindowOk();
int dupWindowCancel();

// Mode initialiser (shellInstall): the circle and rectangle guide
// toolboxes (TBX_GHOST_ELLIPSE, TBX_GHOST_RECT) with their built-in icons.
void initDuplicateToolboxes();
// Fills dupHooks (shellInstall).
void dupShellInstall();
// Tests: closes and forgets the window.
void dupWindowReset();
