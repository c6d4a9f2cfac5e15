// The text editor widget (type GO_TEXT_EDIT): a multi-line, soft-wrapping
// plain-text editor in the fixed-pitch font with a caret, a selection, a
// vertical scroll bar, clipboard keys and control-key commands.  Its record is
// the textEdit member of graphObjDef; owners read and may set its text, line
// table, caret, mode, modified flag and selection directly.  The commands an
// owner calls on it (set text, find, replace, go to line, indent, load, save)
// are in tecmd.h.
//
// Display lines: the text is split in one pass; a display line ends after a
// line feed or when it holds wrapCols characters (its line feed counted).
// `lines` holds nbLines + 1 pointers into `text`: the start of each display
// line, then the terminator.  An empty text has one empty display line; a
// text ending with a line feed has an empty last display line.  A text
// position belongs to the last display line starting at or before it.
//
// Layout, derived from the header before every drawing and event: text area
// (left + 3, top + 3, width - 24, height - 6); visibleLines = the smaller of
// nbLines and the rows the area holds; wrapCols = area width / charWidth - 1;
// both at least 1.  Column c of a row starts at area x + 3 + c * charWidth.
// The scroll bar is a type-6 bar at (left + width - 18, top + 3), 15 wide,
// height - 6 high.
//
// Capacity: for a text of length L the buffer holds at least
// (L / 1024 + 1) * 1024 characters plus the terminator; it grows in steps of
// 1024 and never shrinks.
#pragma once

#include "graphobj.h"

// A new editor: the caller's header copied (type 14, focus 0), a copy of text
// (NULL: empty), caret (0, 0), mode 1 (inactive until the first click), not
// modified, no selection, colours 215, 0, 173, default hooks, line table
// built.  Free with textEditFree after its dialog is closed.  NULL when
// memory runs out.
textEditDef *textEditNew(const graphObjDef *header, const char *text);
// Frees the text, the line table and the record; NULL is accepted.
void textEditFree(textEditDef *ed);

// Full redraw in the editor's window (nothing while it has no open window).
void textEditDraw(textEditDef *ed);
// The type-14 painter that graphObjDraw runs inside its painting protocol.
void textEditPaint(graphObjDef *w);
// The type-14 event handler: mouse (0 down, 1 up, 2 drag) and keys (3);
// every other kind is ignored.  Always 1: it never ends a loop.
int textEditEvent(int kind, int x, int y, int key, textEditDef *ed);

// The first selected character inside `text` (not a copy) and the
// selection's length in bytes; NULL and 0 without a selection.
char *textEditGetSelection(textEditDef *ed, int *len);
// Removes the selected text; the caret goes to where it started; no
// selection; modified; redrawn.  Nothing without a selection.
void textEditDeleteSelection(textEditDef *ed);
// Inserts text at the caret: with select nonzero the inserted text becomes
// the selection and the caret goes after it, otherwise there is no selection
// and the caret stays before it.  NULL or "" does nothing.
void textEditInsertText(textEditDef *ed, const char *text, int select);

// Tests: forgets the module's scratch (drag anchor, scroll bar state).
void textEditReset();
