// The drawable tree record: boxed multi-line nodes and labelled links.  The
// construction history builds it (csg3dTreeView); the shell's "Tree Draw"
// window (modeler/app) lays it out, shows it and frees it with treeFree.
#pragma once

#include <stdint.h>

struct treeLinkDef;

enum {
  TREE_SHAPE_TEXT = 16,
  TREE_SHAPE_ELLIPSE = 17,
  TREE_SHAPE_RECT = 18,
  TREE_SHAPE_DIAMOND = 19,
  TREE_SHAPE_BUTTON = 20,
};
enum { TREE_LINK_PLAIN = 32, TREE_LINK_ARROW = 33 };

struct treeNodeDef {
  int x, y;               // centre in tree coordinates (layout, dragging)
  int nbLines;            // text lines (layout)
  int maxChars;           // longest line in characters (layout)
  void *user;             // the client's object, not owned
  char *text;             // owned label, lines separated by '\n'; or NULL
  int shape;              // TREE_SHAPE_...
  uint8_t fillColor;      // colour-cube index
  uint8_t lineColor;      // colour-cube index of outline and text
  int highlighted;        // non-zero: fill drawn in colour 180
  int nbSons;
  treeLinkDef **sons;     // owned array of pointers into the tree's links
};

struct treeLinkDef {
  treeNodeDef *from;      // parent node, into the tree's nodes
  treeNodeDef *to;        // child node
  char *label;            // owned, or NULL
  int style;              // TREE_LINK_...
  int color;              // colour-cube index of line and label
  int highlighted;        // non-zero: line drawn in colour 180
};

struct treeDrawDef {
  int nbNodes;
  treeNodeDef *nodes;     // owned; node 0 is the root
  int nbLinks;
  treeLinkDef *links;     // owned
  treeNodeDef *dragged;   // node being dragged, or NULL
  int gridSpacing;        // background grid and minimum node size, pixels
  int hScroll;            // 0..1000, 500 the middle
  int hDrag;
  int vScroll;            // 0..1000, 0 the top
  int vDrag;
  int width, height;      // laid-out extent
  void (*nodeClick)(treeNodeDef *node, int index);
};

// A zeroed record with room for the given nodes and links (arrays zeroed);
// NULL when memory runs out.
treeDrawDef *treeNew(int nbNodes, int nbLinks);
// Frees texts, labels, son arrays, both arrays and the record; NULL ignored.
void treeFree(treeDrawDef *tree);
