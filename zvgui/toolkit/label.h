// The widgets that mostly show things: prompt (GO_PROMPT), text block
// (GO_TEXT_BLOCK, word-wrapped), group frame (GO_FRAME), picture
// (GO_PICTURE, reports presses), shape (GO_SHAPE), caption plate
// (GO_CAPTION) and progress bar (GO_PROGRESS).  All but the picture are
// passive: the dialog router looks past them.
//
// The painters run inside graphObjDraw's painting protocol; call graphObjDraw
// (or the redraw functions below), not them.
#pragma once

#include "graphobj.h"

void promptPaint(graphObjDef *w);
void textBlockPaint(graphObjDef *w);
void groupFramePaint(graphObjDef *w);
void picturePaint(graphObjDef *w);
// A left press returns the callback's result (1 without one); all else 1.
int pictureEvent(int kind, int x, int y, int key, graphObjDef *w);
void shapePaint(graphObjDef *w);
void captionPaint(graphObjDef *w);
void progressBarPaint(graphObjDef *w);

// An engraved frame around (x, y, w, h) with title in blue interrupting its
// top edge (group frames and titled radio groups); NULL: the frame alone.
void drawGroupFrame(int x, int y, int w, int h, const char *title);

// Lines the text block's painter makes of its label at its width in the
// current font (0 for a NULL label; a text ending in a newline counts an
// empty last line), and the most characters on one of them.  A word wider
// than the widget is cut where it stops fitting, keeping at least one
// character a line, so no character is lost.
int textBlockLineCount(graphObjDef *w);
int textBlockMaxChars(graphObjDef *w);

// The progress bar painted at once with the painting protocol; owners change
// done, total, label or valueText and call either.
void progressBarDraw(graphObjDef *w);
void progressBarRedraw(graphObjDef *w);
// Clears the text's extent (plus one pixel) to the face grey, then paints
// the prompt: for prompts whose text changed.
void promptRedraw(graphObjDef *w);
