// Allocation and release of the drawable tree record.
#include "treedraw.h"

#include <string.h>

#include "zvmem.h"

// Allocates and releases a tree whose nodes and links sit in two arrays that point into each
// other, so treeFree releases a node's sons array but not the links it points to.
treeDrawDef *treeNew(int nbNodes, int nbLinks)
{
  treeDrawDef *tree = (treeDrawDef *)memCalloc(1, sizeof(treeDrawDef));
  if (!tree)
    return NULL;
  if (nbNodes > 0)
    tree->nodes = (treeNodeDef *)memCalloc(nbNodes, sizeof(treeNodeDef));
  if (nbLinks > 0)
    tree->links = (treeLinkDef *)memCalloc(nbLinks, sizeof(treeLinkDef));
  if ((nbNodes > 0 && !tree->nodes) || (nbLinks > 0 && !tree->links)) {
    treeFree(tree);
    return NULL;
  }
  // The counts are set last, so that treeFree above walks no array that failed to allocate.
  tree->nbNodes = nbNodes > 0 ? nbNodes : 0;
  tree->nbLinks = nbLinks > 0 ? nbLinks : 0;
  return tree;
}

void treeFree(treeDrawDef *tree)
{
  if (!tree)
    return;
  for (int i = 0; i < tree->nbNodes; i++) {
    memFree(tree->nodes[i].text);
    memFree(tree->nodes[i].sons);
  }
  for (int i = 0; i < tree->nbLinks; i++)
    memFree(tree->links[i].label);
  memFree(tree->nodes);
  memFree(tree->links);
  memFree(tree);
}
