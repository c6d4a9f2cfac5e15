// The widgets that take typed values: the one-line text input (GO_INPUT), the
// integer and float spinners (GO_INT_SPIN, GO_FLOAT_SPIN: one-line inputs
// with an up and a down button and optional bounds) and the slider
// (GO_SLIDER, a ruler with a draggable pointer over a float range).
//
// The three typed inputs share one editing model: a character buffer, a
// cursor and a horizontal scroll, both counted in characters of the
// fixed-width font; the widget shows width / charWidth of them.  A buffer
// never overflows: a character typed into a full one is refused.  They
// commit their value when they lose the keyboard focus (graphObjCommit);
// Enter in a spinner commits the same way and keeps the focus.
//
// Module state, shared by all widgets of a kind: the spinner drag (the
// pointer y of the press on a button, -1 for none, and the value then) and
// the slider drag flag.
//
// The painters run inside graphObjDraw's painting protocol; the handlers are
// what graphObjEvent calls for their types.
#pragma once

#include "graphobj.h"

// Width of the spinner's button column, frames included.
#define SPIN_BUTTONS_WIDTH 11

void inputPaint(graphObjDef *w);
// Press: places the cursor.  Keys: editing, Enter (enterFn's result), paste
// (the clipboard typed one character after the other).  changeFn follows
// every change of the text; results other than Enter's are 1.  A read-only
// input answers 1 to everything.
int inputEvent(int kind, int x, int y, int key, graphObjDef *w);

// Both spinner kinds.  A set `reformat` makes the paint bring the value into
// range and print it into the text.
void spinnerPaint(graphObjDef *w);
// Buttons and the up, down, page up and page down keys step the value and
// return the callback's result; a drag from a button changes it by the
// distance moved upwards; the other keys edit the text, which only the
// characters of a decimal number enter (digits, signs, '.', 'e' and 'E').
int spinnerEvent(int kind, int x, int y, int key, graphObjDef *w);
// The float spinner's value at the nearest multiple of its step (halves away
// from zero), within the bounds that apply.  A step of 0 or less (or not a
// number) becomes 0.1 first, in the record too.  Does not store the value.
float floatSpinnerSnap(graphObjDef *w);

// The ruler with ticks every 20 pixels or so, labels that fit, and the
// pointer.  A slider narrower than one interval has no inner ticks; with an
// empty range (max equal to min) or no span the pointer stays at the left.
void sliderPaint(graphObjDef *w);
// A press on the pointer starts a drag; each drag step sets the value under
// the pointer, in whole steps from min, and returns the callback's result.
int sliderEvent(int kind, int x, int y, int key, graphObjDef *w);
// Window x of the slider's pointer.
int sliderPointerX(const graphObjDef *w);

// Tests: forgets any spinner or slider drag.
void inputReset();
