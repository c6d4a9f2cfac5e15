// HTML page layout and drawing.
//
// htmlLayoutNew turns the element tree of a page (xml.h) into owned layout
// records once: boxes hold flows, a flow is a paragraph followed by a table,
// a paragraph holds lines of items (text runs and images), a table holds one
// box per cell.  htmlDrawBox places and draws them at a given width, wrapping
// words and sizing table columns as it goes, and records for every link the
// rectangles of what it drew of it.
//
// Understood: title (in head), body, table/tr/td, font (size 1..5, color red,
// blue, green), b, i, h1..h3, img, ul, ol, li, hr, br, p, blockquote, a; every
// other tag adds nothing of its own.  Text outside body is not shown.
//
// Every layout record but the page starts with two measures: minWidth, the
// widest unbreakable piece (a word or an image), and maxWidth, the width with
// no wrapping at all; both are -1 until something is added.
#pragma once

#include <stdint.h>

#include "list.h"

struct rasterDef;
struct xmlElementDef;
struct htmlBoxDef;

// Widest table the layout handles; a "table" with more columns (or more
// than HTML_MAX_CELLS cells) is laid out as ordinary content.
#define HTML_MAX_COLS 256
#define HTML_MAX_CELLS (1 << 16)
// Size of htmlError, terminator included.
#define HTML_ERROR_SIZE 512
// Elements nested deeper than this below the root add nothing: trees built
// by callers may be deeper than the reader allows, and drawing recurses once
// per nested table.
#define HTML_MAX_DEPTH 256

// The inherited text style.
struct htmlStyleDef {
  uint8_t color;   // cube index
  int size;        // setFont size code (0: 15 pixels, 1: 13, 2: 20, 3: 12, 4: 22)
  int bold;
  int italic;
  int underline;
  int face;        // setFont face code (1: the proportional face)
};

// A rectangle in content coordinates (relative to the origin given to
// htmlDrawBox).
struct htmlRectDef {
  int x, y, width, height;
};

// One link of a page.
struct htmlLinkDef {
  listDef *rects;  // htmlRectDef items (owned), newest first; rebuilt by every draw
  char *href;      // owned
};

// One run: a text in a style, or an image.
struct htmlItemDef {
  int minWidth, maxWidth;
  rasterDef *raster;   // image item: owned; NULL for a text item
  int image;           // off-screen image id made from raster at the first draw; 0 before
  htmlStyleDef style;  // text item: its style
  char *text;          // text item: owned; NULL for an image item
  htmlLinkDef *link;   // the page's link this run belongs to (not owned), or NULL
};

// One line of items.
struct htmlLineDef {
  int minWidth, maxWidth;  // largest of the items' minWidth; sum of their maxWidth
  int nbItems;
  htmlItemDef **items;     // owned
  int bullet;              // list level of a "ul" item (its picture is bullet % 3), 0 none
  int number;              // number of an "ol" item, 0 none
  int indent;              // pixels from the box's left edge
  int spaceBefore, spaceAfter;  // pixels
  int rule;                // 1: a horizontal rule; it carries no items
};

// The lines of a flow.
struct htmlParagraphDef {
  int minWidth, maxWidth;
  int nbTextLines;
  htmlLineDef **textLines;  // owned
};

// A grid of cell boxes.
struct htmlTableDef {
  int minWidth, maxWidth;  // of the widest row: sums of (6 + cell measure)
  int border;              // "border" attribute; above 0 draws the grid lines
  int nbRows, nbCols;      // nbCols <= HTML_MAX_COLS, nbRows * nbCols <= HTML_MAX_CELLS
  htmlBoxDef **cells;      // nbRows * nbCols, row by row; NULL where a row has fewer cells
};

// A block of a box: its paragraph, then its table.
struct htmlFlowDef {
  int minWidth, maxWidth;
  htmlParagraphDef *paragraph;  // owned or NULL
  htmlTableDef *table;          // owned or NULL
};

// A vertical sequence of flows: the page body and every table cell.
struct htmlBoxDef {
  int minWidth, maxWidth;
  int nbFlows;
  htmlFlowDef **flows;  // owned
};

struct htmlPageDef {
  char *title;          // owned: text of "title" in "head", or NULL
  char *name;           // owned copies of the page's file name and folder (may be NULL)
  char *dir;
  htmlBoxDef *body;     // owned; NULL when the page has no "body"
  int nbLinks;
  htmlLinkDef **links;  // owned, document order
  int height;           // content height of the last draw (the viewer sets it)
};

// Message of the last failed layout; cleared when a layout starts.
extern char htmlError[HTML_ERROR_SIZE];

// Lays the tree out.  NULL when root is NULL or the layout fails: then
// htmlError holds the message ("Tag 'img' without 'src' parameter.",
// "Unable to open image: %s.", or "Out of memory.") and nothing is kept.
// Images are read from dir joined with their "src" (htmlJoinPath).  The
// tree is only read.  Free with htmlPageFree.
htmlPageDef *htmlLayoutNew(const xmlElementDef *root, const char *name, const char *dir);

// Each frees its record and all it owns (images included); NULL accepted.
void htmlPageFree(htmlPageDef *page);
void htmlBoxFree(htmlBoxDef *box);
void htmlFlowFree(htmlFlowDef *flow);
void htmlParagraphFree(htmlParagraphDef *p);
void htmlLineFree(htmlLineDef *line);
void htmlItemFree(htmlItemDef *item);
void htmlTableFree(htmlTableDef *table);
void htmlLinkFree(htmlLinkDef *link);
// Empties the link's rectangle list.
void htmlLinkClearRects(htmlLinkDef *link);
// htmlLinkClearRects on every link of the page; NULL accepted.
void htmlPageClearRects(htmlPageDef *page);

// Draws the box with its top-left corner at (left, top) into the current
// window, wrapping at width, and returns the height used.  Link rectangles
// are recorded relative to (originX, originY), the window position of the
// content's top-left corner.  The caller selects the window, sets the clip
// and clears the rectangle lists first.  Leaves the font and colour changed.
// NULL draws nothing and returns 0.
int htmlDrawBox(htmlBoxDef *box, int top, int left, int width, int originX, int originY);

// The right edges of the table's columns at the given width (running sums
// of the column widths, padding included) into edges, one per column.
// Each column gets at least its widest word and at most its longest line,
// plus 6; the columns that neither bound decides share the rest equally.
void htmlTableEdges(const htmlTableDef *t, int width, int *edges);

// Joins a folder and a relative path from a page into out (size bytes):
// dir, a '/' unless dir is empty or ends with a separator, then rel up to any
// "#" (the fragment names a place in the page, not a file).  rel is outside
// input, so it must stay inside dir: 0 (out empty) when rel is absolute (a
// leading separator or a drive letter), when a ".." would climb above dir,
// when the file part is empty, or when the result does not fit.  1 on success.
int htmlJoinPath(char *out, int size, const char *dir, const char *rel);

// Tests: clears htmlError.
void htmlLayReset();
