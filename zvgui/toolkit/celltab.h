// Custom widgets built on the free widget (GO_FREE): the percent gauge, a
// bar that fills from left to right and prints its percentage, and the cell
// table, a small spreadsheet of text cells edited in place, with the modal
// dialog that shows one.
#pragma once

#include <stdint.h>

#include "graphobj.h"

// ---- percent gauge ----

// The user data of a gauge widget.
struct percentGaugeDef {
  int32_t value;            // per mille, 0..1000; drawn clamped, printed as stored
  uint8_t remainingColour;  // cube index of the part not yet done
  uint8_t doneColour;       // cube index of the done part
};

// A new free widget with place's window, top, left, width and height (every
// other header field zero) that draws the gauge and ignores events.  NULL
// for a NULL place or when memory runs out.  Free with percentGaugeFree.
graphObjDef *percentGaugeNew(const graphObjDef *place, int value, uint8_t remainingColour, uint8_t doneColour);
// Frees the widget and its gauge record; NULL is ignored.
void percentGaugeFree(graphObjDef *gauge);
// The gauge record of a gauge widget.
percentGaugeDef *percentGaugeOf(graphObjDef *gauge);
// The gauge's drawFn: black frame, done and remaining parts, "%d %%" of
// value / 10 in white; draws in the gauge's window.
int percentGaugeDraw(graphObjDef *gauge);

// ---- cell table ----

// Border bits of a cell: a set bit draws that side black, a clear one white.
enum { CELL_TOP = 1, CELL_RIGHT = 2, CELL_BOTTOM = 4, CELL_LEFT = 8 };
// Text alignment in a cell; any other value centres.
enum { CELL_ALIGN_RIGHT = 0, CELL_ALIGN_TOP = 1, CELL_ALIGN_LEFT = 2, CELL_ALIGN_BOTTOM = 3, CELL_ALIGN_CENTRE = 4 };
// Flags of a table.
enum { CELL_FIXED_ROW = 1, CELL_FIXED_COL = 2 };

// Called when the user clicks the current cell again.
typedef void (*tableCellFn)(graphObjDef *table, int col, int row);

struct tableCellDef {
  uint8_t textColour;   // cube index, default 0 (black)
  uint8_t backColour;   // cube index, default 215 (white)
  char *text;           // NULL for an empty cell; else a memAlloc string owned by the table
  int32_t editable;     // 1: typing and deleting change the text (default); 0: read-only
  int16_t borders;      // CELL_TOP | CELL_RIGHT | CELL_BOTTOM | CELL_LEFT (default all)
  uint8_t align;        // CELL_ALIGN_* (default centred)
  tableCellFn callback; // NULL: a click on the current cell does nothing
};

struct cellTableDef {
  int32_t nbCols, nbRows;
  int32_t vScroll, hScroll;        // per mille of the scroll bars; -1: no bar, not scrolled that way
  uint16_t cellWidth, cellHeight;  // pixels; a size of 0 shows no cells
  int32_t curCol, curRow;          // the current (edit) cell
  int32_t cursorPos;               // text cursor in the current cell; limited to its text when used
  int32_t flags;                   // CELL_FIXED_ROW, CELL_FIXED_COL
  tableCellDef *cells;             // nbCols x nbRows, row by row (row * nbCols + col); owned;
                                   // NULL when the table has no cells
};

// A table of nbRows x nbCols default cells (negative counts give none), both
// scroll positions 0, current cell (0, 0), cursor 0, flags 0.  NULL when the
// cells cannot be allocated.  Free with cellTableFree.
cellTableDef *cellTableNew(int nbRows, int nbCols, int cellWidth, int cellHeight);
// Frees every cell's text, the cells and the record; NULL is ignored.  Set
// borrowed texts to NULL first.
void cellTableFree(cellTableDef *table);
// The cell at (col, row), NULL outside the table.
tableCellDef *cellTableCell(cellTableDef *table, int col, int row);

// The table widget is a free widget whose userData is the cellTableDef:
// these are its drawFn and eventFn.  Keys edit the current cell and move
// between cells, a release on a cell makes it current (or calls its callback
// when it already is), and events on a shown scroll bar scroll the table.
int cellTableDraw(graphObjDef *w);
int cellTableEvent(int kind, int x, int y, int key, graphObjDef *w);

// Shows the table in a modal dialog with "Ok" and "Cancel"; the cells are
// edited in place whichever way it ends.  Callers pass tableWidth =
// cellWidth x nbCols + 10 and tableHeight = cellHeight x nbRows + 10.
// Returns 1 for "Ok", 0 for "Cancel" or the window's close box; 0 without
// showing anything for a NULL table or when the dialog is already open.
int cellTableDialog(const char *title, int tableWidth, int tableHeight, cellTableDef *table);

// Tests: frees the widget lists of a dialog a failed test left open and
// forgets it.
void cellTableDialogReset();
