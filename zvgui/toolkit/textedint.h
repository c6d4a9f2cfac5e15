// What the text editor's widget module (textedit.cpp) shares with its
// commands (tecmd.cpp): the capacity rule, buffer growth, the line table,
// text positions and the repaint entry points.  Nobody else includes it.
#pragma once

#include <stdint.h>

#include "graphobj.h"

// Texts past this length are refused by every operation that grows one, so
// offsets and line counts stay within int.
#define TE_MAX_TEXT (1 << 30)

// Memory of both files, named after the editor module.
void *textEditAlloc(int64_t size, int line = __builtin_LINE());
void textEditRelease(void *p, int line = __builtin_LINE());

// Characters the buffer holds for a text of length len, terminator not
// counted: (len / 1024 + 1) * 1024.
int64_t textEditCapacity(int64_t len);
// Length of the text (the terminator's entry of the line table).
int textEditLength(const textEditDef *ed);
// Makes room for a text of newLen characters: the same buffer while newLen
// is below the capacity of the current length, else a new buffer sized by
// the rule (the text and the line table move with it).  The buffer, NULL
// when memory runs out (nothing changed).
char *textEditGrow(textEditDef *ed, int64_t newLen);

// Lays the editor out from its header (rebuilding the line table when the
// wrap width changed) and limits firstLine.
void textEditLayout(textEditDef *ed);
// Rebuilds the line table at the current wrap width and lays out again.
void textEditRebuild(textEditDef *ed);
// Visible display lines of the last layout (at least 1).
int textEditVisibleLines();

// Display line k's length, its line feed not counted.
int textEditLineLength(const textEditDef *ed, int k);
// Offset of (col, line) in the text.
int textEditOffset(const textEditDef *ed, int col, int line);
// Line and column of a text offset: preferLine when that line holds it (so a
// position at a wrap keeps the side it had), else the last display line
// starting at or before it.
void textEditPlace(const textEditDef *ed, int offset, int preferLine, int32_t *col, int32_t *line);
// Brings caret and selection into range (owners may set them directly).
void textEditSanitize(textEditDef *ed);

// Calls the after-key hook (a NULL hook does nothing).
void textEditAfterKey(textEditDef *ed);
