// Tree list: a scrolled tree built from a flat, sorted array of dotted
// paths.  An item "a.b.c" implies the nodes "a" and "a.b" and shows "c" as a
// leaf under them; an item of one component is a root item.  Nodes fold
// open and shut with plus and minus boxes; the selected item's ancestors
// always show open.
//
// The tree list is a free widget (GO_FREE) whose userData is a treeListDef
// and whose drawFn and eventFn are treeListDraw and treeListEvent.
//
// A path has at most TREE_MAX_LEVELS components of at most TREE_MAX_NAME
// characters each; a longer path is refused (it shows no row and cannot be
// selected by a click).  Module state: the component table treeListSplit
// fills.
#pragma once

#include <stdint.h>

#include "graphobj.h"

#define TREE_MAX_LEVELS 8
#define TREE_MAX_NAME 127

struct treeListDef {
  int32_t scroll;            // 0..1000
  int32_t scrollDrag;        // 1 while the tree's scroll bar is dragged
  const char **items;        // NULL-terminated paths, '.' between components; the
                             // caller's, kept sorted so that shared prefixes follow
                             // each other
  int32_t selected;          // index in items of the selected item
  int32_t openCount;         // entries in openNodes
  char **openNodes;          // paths of the nodes the user opened (whole components);
                             // owned, debug allocator: free with treeListFreeNodes
  void (*callback)(graphObjDef *w);  // told that selected changed; may be NULL
};

// Painter and handler of the free widget (drawFn, eventFn).  The handler
// answers 1 to everything.
int treeListDraw(graphObjDef *w);
int treeListEvent(int kind, int x, int y, int key, graphObjDef *w);

// Height of all visible rows: their count times lineHeight.
int treeListHeight(treeListDef *tree);
// Scrolls so that the selected row sits in the middle of the widget (0 when
// everything fits).  Owners call it after setting selected.
void treeListScrollToSelection(graphObjDef *w);
// Splits path at '.' into the shared component table and returns the number
// of components; 0 for NULL, and for a path of more than TREE_MAX_LEVELS
// components or with a component longer than TREE_MAX_NAME characters.
int treeListSplit(const char *path);
// Component i of the last split ("" outside it).
const char *treeListComponent(int i);
// Frees openNodes and every path in it; openCount 0.
void treeListFreeNodes(treeListDef *tree);
