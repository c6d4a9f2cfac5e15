// The clickable widgets: push button (GO_BUTTON) and toggle button
// (GO_TOGGLE), which share one painter; radio button (GO_RADIO); radio group
// (GO_RADIO_GROUP), a column of radio buttons with one selected; tool bar
// (GO_TOOL_BAR), a flowing row of icon or text buttons with tool tips.
//
// The painters run inside graphObjDraw's painting protocol (window selected,
// parents clipped): call graphObjDraw, not them.  The handlers are what
// graphObjEvent calls for their types.
#pragma once

#include "graphobj.h"

// Size of the radio button pictures; the label starts 3 pixels right of them.
#define RADIO_PICTURE_SIZE 16

void buttonPaint(graphObjDef *w);
// Press: held down; release inside: the callback's result; release elsewhere:
// raised again, 1.  Disabled: 1 for everything.
int pushButtonEvent(int kind, int x, int y, int key, graphObjDef *w);
// Press: flips `pressed` and returns the callback's result.
int toggleButtonEvent(int kind, int x, int y, int key, graphObjDef *w);

void radioButtonPaint(graphObjDef *w);
// Release (wherever it happens): flips `checked`, returns the callback's result.
int radioButtonEvent(int kind, int x, int y, int key, graphObjDef *w);

// Items are painted as radio buttons built on the stack; a group whose count
// is 0 or less shows no item (and its frame when titled).
void radioGroupPaint(graphObjDef *w);
// A release on the square zone at the left of an item selects it.
int radioGroupEvent(int kind, int x, int y, int key, graphObjDef *w);

void toolBarPaint(graphObjDef *w);
// Right press: the tip of the button under the pointer; right release: the
// pixels under it back.  Press: that button becomes current.  Moves: hover
// highlight and hoverFn.
int toolBarEvent(int kind, int x, int y, int key, graphObjDef *w);
// The rectangle (x, y, width, height) of button `index` in the bar's layout;
// 0 for an index outside 0..count - 1.
int toolBarButtonRect(const graphObjDef *bar, int index, int *x, int *y, int *w, int *h);
