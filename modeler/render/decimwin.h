// The modal "Decimation" window: a mesh reduced to a typed vertex count,
// the input and the current result side by side in two previews.  The
// reduction is the mesh core's obj3dDecimate; a lower target continues from
// the current result, a higher one starts again from the input.  Exactly one
// result exists at any time; the input is never changed.
//
// While a decimation runs its progress callback lets pending window events
// run so the window stays painted; target changes, Ok, Cancel and the close
// box are ignored until it ends, so no second run can free the result the
// first is reading.
#pragma once

#include "dialog.h"
#include "graphobj.h"

struct obj3dDef;
struct previewDef;

// The window's state, static; valid while decimateMeshDialog runs (tests
// read it).
struct decimationWindowDef {
  dialogDef dlg;
  graphObjDef inputFrame, resultFrame, inputView, resultView, inVertexLabel, inVertices, inFaceLabel, inFaces,
      outVertexLabel, target, outFaceLabel, outFaces, ok, cancel, progress;
  obj3dDef *input;               // the mesh handed in; never changed
  obj3dDef *result;              // owned until returned
  previewDef *inputPreview;      // owned; shows the input
  previewDef *resultPreview;     // owned; shows the result
  int accepted;                  // 1 after Ok
  int running;                   // 1 while obj3dDecimate runs
  int lastShown;                 // done count the bar last showed
  int redraws;                   // bar redraws since the window opened
  char progressText[64];         // the bar's label while running
  int wanted;                    // the vertex count the result was made for
  int typingEnded;               // 1: Enter or the focus leaving, not yet answered
};
extern decimationWindowDef decimationWindow;

// Runs the window on mesh: a new mesh (the caller's) after Ok, mesh itself
// after Cancel, the close box, or when the window is already open.
obj3dDef *decimateMeshDialog(obj3dDef *mesh);
// The target field's change callback, at each key: while the field holds a
// whole number the result (and its preview and face count) follows it; the
// field keeps what the user types.  Keys that reach it while a run lasts
// are followed when the run ends.  1.
int onDecimationTarget(graphObjDef *w);
// Enter and the focus leaving the field: the result made for the typed
// count, and the count it reached written back into the field (after the
// run, when one lasts); text that is no whole number keeps the result and
// stays as typed.  1.
int onDecimationTargetEntered(graphObjDef *w);
// The progress callback handed to obj3dDecimate: the bar shows
// "Decimation running  (done / total) :" and is redrawn, and pending events
// handled once, only when the whole percentage changes (an empty bar for a
// total of 0).
void decimationProgress(int done, int total);
// Ok and Cancel: end the modal loop (0); nothing while a decimation runs (1).
// Ok first makes the result for the typed count, as Enter does; with no
// whole number in the field ("abc", empty, "-5") it warns "nb Vertices: type
// a whole number of vertices (0 or more)." and the window stays open (1).
int decimationOk(graphObjDef *w);
int decimationCancel(graphObjDef *w);
// Tests: closes and forgets the window, freeing a result it still holds.
void decimationWindowReset();
