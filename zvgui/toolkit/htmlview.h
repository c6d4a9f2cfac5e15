// HTML viewer widget, page opening and file search.
//
// The viewer is a free widget (GO_FREE) whose app.userData is an open
// htmlDocDef (or NULL for an empty view), with htmlViewDraw and
// htmlViewEvent as its callbacks.  It paints the laid-out page in a sunken
// area with a vertical scroll bar at its right and calls the document's
// linkFn with the href of a clicked link.
#pragma once

#include "graphobj.h"

struct xmlElementDef;
struct htmlPageDef;

// One open document.
struct htmlDocDef {
  int scroll;                    // 0..1000
  int scrolling;                 // 1 while the scroll bar holds the mouse
  xmlElementDef *root;           // owned or NULL: the page's tree
  char *name;                    // owned or NULL: the file name part of the path
  char *dir;                     // owned or NULL: the folder part, up to its last separator
  htmlPageDef *page;             // owned or NULL: the layout
  void (*linkFn)(const char *href);  // called with a clicked link's href (the page's
                                 // string: copy it before freeing the document); may be NULL
};

// Opens a document.  With root, the tree is taken over; otherwise, with a
// path, the file is read with xmlRead.  With a path, name and dir are copies
// of its parts.  The page is then laid out.  With showErrors, a failure is
// told in a warning titled "HTML Viewer": "Can't open file %s.", "File %s is
// not a valid XML file." (the document then has no tree and no page) or
// "Processing the file %s returns the error:\n%s" (no page).  Returns a new
// document whatever happens (NULL only when memory runs out); free it with
// htmlDocFree.
htmlDocDef *htmlDocOpen(xmlElementDef *root, const char *path, int showErrors);
// Frees the document with its tree and page; NULL accepted.
void htmlDocFree(htmlDocDef *doc);

// The viewer's callbacks (drawFn and eventFn of its free widget).
int htmlViewDraw(graphObjDef *w);
int htmlViewEvent(int kind, int x, int y, int key, graphObjDef *w);

// The content area of a viewer and the window y of its content's top
// (scroll applied); 0 when the viewer shows no page.  Any pointer may be
// NULL.
int htmlViewArea(const graphObjDef *w, int *x, int *y, int *width, int *height, int *contentTop);

// A page (html, head/title, body with an h2 and a ul) listing the files of
// the current folder whose names match mask and whose text holds pattern:
// one item per file, linked to the file's name, with the number of elements
// whose text holds it.  Files are taken in name order.  NULL when memory
// runs out; free with xmlElementFree.
xmlElementDef *htmlSearchFiles(const char *pattern, const char *mask);

// 1 when the name matches the mask, comparing without regard to the case of
// ASCII letters; neither string is changed.  "*" matches everything,
// "*text*" names holding text, "*text" names ending in it, "text*" names
// starting with it; any other mask must equal the name's extension (from its
// last "." on, "" without one).  NULL gives 0.
int fileMaskMatch(const char *name, const char *mask);

// Shows a message with one "Ok" button; the viewer and the help browser
// tell their failures through it.  The default is warningDialog; NULL
// restores it.
typedef void (*htmlMessageFn)(const char *title, const char *text);
void htmlSetMessageFn(htmlMessageFn fn);
void htmlMessage(const char *title, const char *text);

// Tests: the default message function again.
void htmlViewReset();
