// Containers: the scrolled panel (GO_SCROLL_PANEL), a framed vertical stack
// with its own scroll bar; the grid (GO_GRID), a table of cells laid out by
// columns and rows; the fold box (GO_BOX), a titled section that folds open
// and shut on a release over its header; the tab pages (GO_PAGES), up to
// GO_PAGES_MAX pages behind tabs; and the splitter (GO_SPLITTER), a thin
// draggable bar that reports its position to its owner.
//
// Each container passes events to its children, keeps its own focused and
// pressed child (the pressed child takes every event until a release) and
// clips its children to its rectangle while painting them.  Children of the
// panel, the fold box and the tab pages keep coordinates relative to their
// container, which shifts them by its own position for the length of each
// paint or event; grid cells are placed in window coordinates.  A child's
// owner sets the container's needsRedraw during an event to have the
// container repainted after it.
//
// Module state: the window position of the child that last took the focus
// in any panel (its keys are routed there), and the splitter drag.
#pragma once

#include "graphobj.h"

// Painters and handlers of the dispatch table (inside graphObjDraw's painting
// protocol).  Every container handler but the grid's answers 1: the
// children's results do not reach the router.
void scrollPanelPaint(graphObjDef *w);
int scrollPanelEvent(int kind, int x, int y, int key, graphObjDef *w);
void gridPaint(graphObjDef *w);
// The cell's result, 1 when no cell takes the event.
int gridEvent(int kind, int x, int y, int key, graphObjDef *w);
void boxPaint(graphObjDef *w);
int boxEvent(int kind, int x, int y, int key, graphObjDef *w);
void multiPagePaint(graphObjDef *w);
int multiPageEvent(int kind, int x, int y, int key, graphObjDef *w);
// Sets the bar's thickness (5) only; the owner paints the space.
void splitterPaint(graphObjDef *w);
int splitterEvent(int kind, int x, int y, int key, graphObjDef *w);

// ---- children ----

// Each sets the child's window to the container's and its parent to the
// container, appends it to the list and returns the number of children the
// list had; -1 for a NULL container or child, or when memory runs out.
int scrollPanelAddObj(graphObjDef *panel, graphObjDef *child);
// Also raises contentHeight to child top + height + 3 when that is larger.
int boxAddObj(graphObjDef *box, graphObjDef *child);
// -1 as well for a page outside 0..count - 1.
int multiPageAddObj(graphObjDef *tabs, int page, graphObjDef *child);
// Appends a page; returns its index, -1 when the widget already has
// GO_PAGES_MAX pages (nothing changes).
int multiPageAddPage(graphObjDef *tabs, const char *title, rasterDef *icon);

// Empty the list (the children stay); boxClear sets contentHeight to
// headerHeight + 6.
void scrollPanelClear(graphObjDef *panel);
void boxClear(graphObjDef *box);
void multiPageClear(graphObjDef *tabs, int page);
int scrollPanelCount(graphObjDef *panel);
int boxCount(graphObjDef *box);
// Unlink the n-th child and return it (NULL outside the list); the container
// forgets it as focused or pressed child.
graphObjDef *scrollPanelRemoveNth(graphObjDef *panel, int n);
graphObjDef *boxRemoveNth(graphObjDef *box, int n);
graphObjDef *multiPageRemoveNth(graphObjDef *tabs, int page, int n);

// m = max(6, the lowest child bottom); contentHeight = m + headerHeight;
// height = m + 2 x headerHeight when open, headerHeight when shut.
void boxFitHeight(graphObjDef *box);

// Column widths are the widest cell plus colGap, row heights the tallest
// plus rowGap; each cell gets the grid as parent and its position; the grid
// takes the sum of both as its size.  A cell that spans (gridCellSpans) does
// not widen its column: it covers the columns after it, and only when it is
// wider than all of them together does the last column grow.  A grid
// without cells or with columns or rows outside 1..128 lays out nothing and
// is 0 x 0.
void gridLayout(graphObjDef *grid);
// 1 when the cell at (column, row) holds a widget and every cell after it in
// its row is empty, short of the last column: a heading over a label and a
// field, or a field alone in its row, runs across the rest of the row.
int gridCellSpans(const graphObjDef *grid, int column, int row);
// Puts child in cell (column, row); 0 when the grid has no cell array or
// the cell lies outside it (or outside 128 x 128), else 1.
int gridSetCell(graphObjDef *grid, int column, int row, graphObjDef *child);
#define GRID_MAX 128

// Tests: forgets the panel focus position and any splitter drag.
void containReset();
