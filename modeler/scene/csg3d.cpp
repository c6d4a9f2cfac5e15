// Object definitions: the type and operation tables, the history steps, the
// construction-tree text and the merge table's chunks.
#include "csg3d.h"

#include <stdio.h>
#include <string.h>

#include "blob.h"
#include "curve3d.h"
#include "equa.h"
#include "heightfield.h"
#include "modobj.h"
#include "shape2d.h"
#include "sceneint.h"

// Scanned from the top by tableName until the NULL name, so new rows must go before the last one.
// Names are not unique: 4 and 13 are both "Lathe", so a name cannot be turned back into a type.
const csg3dTypeDef csg3dTypes[] = {
  {1, "Box"},
  {2, "Cylinder"},
  {3, "Sphere"},
  {4, "Lathe"},
  {5, "Extrude"},
  {6, "Pyramid"},
  {7, "Plane polygon"},
  {8, "Blob"},
  {9, "Grid"},
  {10, "Height Field"},
  {11, "Single Patch"},
  {12, "L-System"},
  {13, "Lathe"},
  {14, "Textured polygon"},
  {15, "Math. surface"},
  {16, "Skin"},
  {17, "Cone"},
  {18, "Torus"},
  {19, "Subdivision Surface"},
  {20, "Converted Subdivision Surface"},
  {32, "Union"},
  {33, "Intersection"},
  {34, "Difference"},
  {35, "Merge"},
  {64, "Symmetrical mesh"},
  {65, "Symmetrical subdivision surface"},
  {66, "Symmetrical Converted subdivision surface"},
  {128, "Mesh"},
  {21, "Thick Cube"},
  {22, "Thick Cylinder"},
  {23, "Thick Sphere"},
  {24, "Thick Cone"},
  {25, "Thick Torus"},
  {255, "Dummy Mesh"},
  {129, "Scripted Mesh"},
  {0, NULL},
};

// A node that no operation made has opId 0, which has no row here.
const csg3dTypeDef csg3dOps[] = {
  {1, "Edit"},
  {2, "Merge"},
  {3, "Mirror"},
  {4, "Symmetrical"},
  {5, "Sds"},
  {6, "Deform"},
  {7, "Simplify"},
  {8, "Triangulate"},
  {9, "Decimation"},
  {10, "Plane Cut"},
  {11, "Add to History"},
  {0, NULL},
};

static const char *tableName(const csg3dTypeDef *table, int id)
{
  // The name is tested before the id, so id 0 ends at the terminator and gives NULL instead of
  // matching it.
  for (; table->name; table++)
    if (table->id == id)
      return table->name;
  return NULL;
}

const char *csg3dTypeName(int type)
{
  return tableName(csg3dTypes, type);
}

const char *csg3dOpName(int opId)
{
  return tableName(csg3dOps, opId);
}

// ---- Records -----------------------------------------------------------------

void csg3dInit(csg3dDef *def, int type, const char *name)
{
  // The old pointers are overwritten, not released. pushLevel depends on this, since by then the
  // child owns what they point to. A new owned field needs a line here, in csg3dDup and in
  // csg3dFree.
  def->shape = NULL;
  def->curve = NULL;
  def->blob = NULL;
  def->mesh = NULL;
  def->heightField = NULL;
  def->ctrlPointCount = 0;
  def->ctrlPoints = NULL;
  def->surface = NULL;
  def->merge = NULL;
  def->scriptParams = NULL;
  def->opId = 0;
  def->childCount = 0;
  def->children = NULL;
  def->textureNames = NULL;
  def->type = type;
  // The copy lets a caller pass the name of another node, which keeps its own.
  def->name = memStrdup(name);
  mat3dIdentity(&def->matrix);
}

static csgMergeDef *mergeDup(const csgMergeDef *m)
{
  csgMergeDef *r = (csgMergeDef *)memCalloc(1, sizeof(csgMergeDef));
  if (!r)
    return NULL;
  int ok = 1;
  r->rows = (int(*)[CSGMERGE_COLS])sceneCopyArray(m->rows, m->count, sizeof *m->rows, &ok);
  // When the rows could not be copied the count becomes 0, so it never promises rows that are not
  // there.
  r->count = r->rows ? m->count : 0;
  return r;
}

void csgMergeFree(csgMergeDef *merge)
{
  if (!merge)
    return;
  sceneFree(merge->rows);
  memFree(merge);
}

csg3dDef *csg3dDup(const csg3dDef *def)
{
  if (!def)
    return NULL;
  csg3dDef *r = (csg3dDef *)memAlloc(sizeof(csg3dDef));
  if (!r)
    return NULL;
  *r = *def;
  // The record copy above brought over the parameters, type, opId and matrix, but also the
  // source's pointers. Each owned one must be replaced by a copy or NULL, or both nodes would free
  // the same memory.
  r->shape = def->shape ? shape2dCopy(def->shape) : NULL;
  r->curve = curve3dCopy(def->curve);
  r->blob = def->blob ? blobCopy(def->blob) : NULL;
  r->mesh = obj3dCopy(def->mesh);
  r->heightField = def->heightField ? heightFieldCopy(def->heightField) : NULL;
  r->ctrlPointCount = 0;
  r->ctrlPoints = NULL;
  r->surface = def->surface ? equaSurfaceCopy(def->surface) : NULL;
  r->merge = def->merge ? mergeDup(def->merge) : NULL;
  r->scriptParams = sceneScriptParamsDup(def->scriptParams);
  r->name = memStrdup(def->name);
  r->textureNames = NULL;
  r->children = NULL;
  // The count stays 0 until the array exists, so a failed allocation leaves a node without
  // children.
  r->childCount = 0;
  if (def->childCount > 0 && def->children) {
    r->children = (csg3dDef **)memCalloc(def->childCount, sizeof(csg3dDef *));
    if (r->children) {
      r->childCount = def->childCount;
      // A child that could not be copied is a NULL entry, which the tree walks and freeChildren
      // step over.
      for (int i = 0; i < def->childCount; i++)
        r->children[i] = csg3dDup(def->children[i]);
    }
  }
  return r;
}

// Works with csg3dFree in mutual recursion: that one empties a child, memFree here releases its
// record. The fields are reset at the end, so a second call does nothing.
static void freeChildren(csg3dDef *def)
{
  for (int i = 0; i < def->childCount && def->children; i++) {
    if (def->children[i]) {
      csg3dFree(def->children[i]);
      memFree(def->children[i]);
    }
  }
  sceneFree(def->children);
  def->children = NULL;
  def->childCount = 0;
}

// The record itself stays because it may be the head embedded in a modObjDef. Child records are
// released by freeChildren.
void csg3dFree(csg3dDef *def)
{
  if (!def)
    return;
  sceneFree(def->name);
  def->name = NULL;
  if (def->shape)
    shape2dFree(def->shape);
  def->shape = NULL;
  curve3dFree(def->curve);
  def->curve = NULL;
  if (def->blob)
    blobFree(def->blob);
  def->blob = NULL;
  obj3dFree(def->mesh);
  def->mesh = NULL;
  if (def->heightField)
    heightFieldFree(def->heightField);
  def->heightField = NULL;
  sceneFree(def->ctrlPoints);
  def->ctrlPoints = NULL;
  def->ctrlPointCount = 0;
  equaSurfaceFree(def->surface);
  def->surface = NULL;
  csgMergeFree(def->merge);
  def->merge = NULL;
  sceneScriptParamsFree(def->scriptParams);
  def->scriptParams = NULL;
  freeChildren(def);
  if (def->textureNames) {
    // The list has no count; its NULL entry ends it.
    for (char **n = def->textureNames; *n; n++)
      memFree(*n);
    memFree(def->textureNames);
    def->textureNames = NULL;
  }
}

void csg3dFlatten(csg3dDef *def)
{
  if (!def)
    return;
  // The range test needs the four types to stay consecutive, 32 to 35. Other types keep their
  // value: a Box stays a Box without history.
  if (def->type >= CSG3D_UNION && def->type <= CSG3D_MERGE)
    def->type = CSG3D_MESH;
  freeChildren(def);
}

// ---- History -----------------------------------------------------------------

// The node's contents move into a new only child; the node is made afresh.
static csg3dDef *pushLevel(int type, int opId, csg3dDef *def)
{
  // Both blocks are obtained before the node is touched, so a failure leaves the definition as it
  // was.
  csg3dDef *child = (csg3dDef *)memAlloc(sizeof(csg3dDef));
  csg3dDef **children = (csg3dDef **)memAlloc(sizeof(csg3dDef *));
  if (!child || !children) {
    sceneFree(child);
    sceneFree(children);
    return NULL;
  }
  *child = *def;
  // The child has taken over the old name and all owned data, so the node gets a copy of the name
  // and cleared pointers. The old placement goes down with the child and the node starts at the
  // identity; the parameter block ends up in both.
  csg3dInit(def, type, child->name);
  def->childCount = 1;
  children[0] = child;
  def->children = children;
  def->opId = opId;
  return child;
}

csg3dDef *csg3dPush(int type, int opId, csg3dDef *def)
{
  // Repeated steps of one type collapse: a second edit of a Mesh adds no level.
  if (!def || def->type == type)
    return def;
  // These types stay as they are when a step asks for Mesh. The converted forms, 20 and 66, are
  // not among them and do get a level.
  if (type == CSG3D_MESH &&
      (def->type == CSG3D_SDS || def->type == CSG3D_SYMMETRICAL || def->type == CSG3D_SYMMETRICAL_SDS))
    return def;
  // If the level cannot be made, def is unchanged and is still what the caller gets back.
  pushLevel(type, opId, def);
  return def;
}

void csg3dPushMesh(int type, int opId, modObjDef *obj)
{
  if (!obj)
    return;
  // There is no type test as in csg3dPush, so repeated calls stack up levels.
  csg3dDef *child = pushLevel(type, opId, &obj->def);
  if (!child)
    return;
  // The child inherited the mesh pointer of the old head. It is released before the object's
  // present geometry takes its place as the state to return to.
  obj3dFree(child->mesh);
  child->mesh = obj3dCopy(&obj->mesh);
}

void csg3dPop(int type, csg3dDef *def)
{
  // A Merge node of several objects fails this test and stays whole.
  if (!def || def->childCount != 1 || !def->children || !def->children[0])
    return;
  csg3dDef *child = def->children[0];
  // The node's own contents are kept aside, because the child's are about to overwrite them and
  // they still have to be freed.
  csg3dDef old = *def;
  *def = *child;
  // Only the mesh kept in the history goes; the object's working mesh is not touched here.
  obj3dFree(def->mesh);
  def->mesh = NULL;
  // Just the record is released, since its contents now live in def.
  memFree(child);
  memFree(old.children);
  // Without this, csg3dFree would go on to the child record released above.
  old.children = NULL;
  old.childCount = 0;
  csg3dFree(&old);
  // Set last, as the copy brought the child's type along. Name, matrix, parameters and opId remain
  // the child's.
  def->type = type;
}

// ---- Construction tree -------------------------------------------------------

static void countTree(const csg3dDef *def, int *nodes, int *links)
{
  (*nodes)++;
  // Must skip the same entries as walkTree, because these counts size the arrays it fills. A Merge
  // of three plain objects gives 4 nodes and 3 links.
  for (int i = 0; i < def->childCount && def->children; i++) {
    if (!def->children[i])
      continue;
    (*links)++;
    countTree(def->children[i], nodes, links);
  }
}

static char *nodeText(const csg3dDef *def)
{
  const char *type = csg3dTypeName(def->type);
  char buf[512];
  int n = snprintf(buf, sizeof buf, "Type: %s\nname: %s", type ? type : "UnknowId", def->name ? def->name : "");
  // snprintf returns the length it wanted, so a long name can give a value past the buffer. The
  // mesh lines are added only when the first part fitted, otherwise the size left would be wrong.
  if (def->mesh && n >= 0 && n < (int)sizeof buf)
    snprintf(buf + n, sizeof buf - n, "\nobj:\n  - vertices: %d\n  - edges   : %d\n  - faces   : %d\n  - textures: %d",
             def->mesh->nbVertices, def->mesh->nbEdges, def->mesh->nbFaces, def->mesh->nbTextures);
  return memStrdup(buf);
}

// Fills node *next and its subtree; returns the node's index.
static int walkTree(treeDrawDef *tree, const csg3dDef *def, int *nextNode, int *nextLink)
{
  // The index is taken before the children are visited, so the root is node 0 and a father
  // precedes his subtree.
  int index = (*nextNode)++;
  treeNodeDef *node = &tree->nodes[index];
  node->user = (void *)def;
  node->text = nodeText(def);
  node->shape = TREE_SHAPE_RECT;
  node->fillColor = 215;
  int sons = 0;
  for (int i = 0; i < def->childCount && def->children; i++)
    sons += def->children[i] != NULL;
  if (sons > 0)
    node->sons = (treeLinkDef **)memCalloc(sons, sizeof(treeLinkDef *));
  // Covers both a leaf and a failed allocation, in which case the node is drawn without sons. It
  // relies on treeNew handing out nodes whose sons are NULL.
  if (!node->sons)
    sons = 0;
  int k = 0;
  for (int i = 0; i < def->childCount && def->children && k < sons; i++) {
    if (!def->children[i])
      continue;
    // The link is claimed before the recursion, which takes the following ones for the subtree.
    treeLinkDef *link = &tree->links[(*nextLink)++];
    int childIndex = walkTree(tree, def->children[i], nextNode, nextLink);
    // The node array never moves, so pointers into it stay valid.
    link->from = &tree->nodes[index];
    link->to = &tree->nodes[childIndex];
    // The label comes from the father, as opId names the step that made him from his child. All
    // links under one node therefore read the same.
    const char *op = csg3dOpName(def->opId);
    if (op) {
      link->label = memStrdup(op);
    } else {
      char buf[32];
      snprintf(buf, sizeof buf, "%d: Unknow OpId", def->opId);
      link->label = memStrdup(buf);
    }
    link->style = TREE_LINK_PLAIN;
    tree->nodes[index].sons[k++] = link;
  }
  // Set from the links actually filled in.
  tree->nodes[index].nbSons = k;
  return index;
}

// Counts first, allocates once, then fills. The nodes keep pointers to the definitions in user, so
// those pointers hold only while the definition tree exists.
treeDrawDef *csg3dTreeView(const csg3dDef *def)
{
  if (!def)
    return NULL;
  int nodes = 0, links = 0;
  countTree(def, &nodes, &links);
  treeDrawDef *tree = treeNew(nodes, links);
  if (!tree)
    return NULL;
  int nextNode = 0, nextLink = 0;
  walkTree(tree, def, &nextNode, &nextLink);
  tree->gridSpacing = 10;
  tree->hScroll = 500;
  return tree;
}

// ---- "csgmerge" chunk --------------------------------------------------------

enum { MERGE_ROW_PAYLOAD = 4 * CSGMERGE_COLS, MERGE_ROW_CHUNK = MERGE_ROW_PAYLOAD + 12 };

int csgMergeChunkSize(const csgMergeDef *merge)
{
  // A NULL table counts as an empty one, 4 bytes. Three rows give 4 + 32 * 3 = 100.
  return 4 + MERGE_ROW_CHUNK * (merge ? merge->count : 0);
}

int csgMergeWrite(FILE *f, const csgMergeDef *merge)
{
  int count = merge ? merge->count : 0;
  // The length goes out before the rows, so csgMergeChunkSize has to match exactly what the loop
  // writes. The first failed write stops everything after it.
  int ok = chunkWriteHeader(f, "csgmerge", csgMergeChunkSize(merge)) && chunkWriteInt(f, count);
  for (int i = 0; i < count && ok; i++) {
    ok = chunkWriteHeader(f, "csgmrgob", MERGE_ROW_PAYLOAD);
    for (int c = 0; c < CSGMERGE_COLS && ok; c++)
      ok = chunkWriteInt(f, merge->rows[i][c]);
  }
  return ok;
}

int csgMergeRowRead(FILE *f, chunkHeaderDef *h, int row[CSGMERGE_COLS])
{
  if (h->length < MERGE_ROW_PAYLOAD)
    return 0;
  for (int c = 0; c < CSGMERGE_COLS; c++) {
    int32_t v;
    if (!chunkReadInt(f, &v))
      return 0;
    row[c] = v;
  }
  // A longer row is accepted: with a length of 24 the last 4 bytes are stepped over, leaving the
  // file at the next chunk.
  return chunkSkipAll(f, h->length - MERGE_ROW_PAYLOAD);
}

int csgMergeRead(FILE *f, chunkHeaderDef *h, csgMergeDef *merge)
{
  // Clears without freeing, so the record must own nothing on entry.
  memset(merge, 0, sizeof *merge);
  int32_t n;
  if (h->length < 4 || !chunkReadInt(f, &n) || n < 0)
    return 0;
  int64_t left = (int64_t)h->length - 4;
  // Every row needs a whole "csgmrgob" chunk, so the payload bounds the rows
  // that can be there whatever N says.
  int64_t slots = n < left / MERGE_ROW_CHUNK ? n : left / MERGE_ROW_CHUNK;
  if (slots > 0) {
    merge->rows = (int(*)[CSGMERGE_COLS])memCalloc(slots, sizeof *merge->rows);
    if (!merge->rows)
      return 0;
  }
  chunkReaderDef kids = chunkReaderOf(f, left);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    // Once the slots are full, further rows take the other branch and are skipped like unknown
    // tags.
    if (chunkIs(&sub, "csgmrgob") && merge->count < slots) {
      if (!csgMergeRowRead(f, &sub, merge->rows[merge->count]))
        goto fail;
      // Counted only after a whole row was read, so count covers filled rows only. Fewer rows than
      // stated is no error.
      merge->count++;
    } else if (!chunkSkip(f, &sub)) {
      goto fail;
    }
  }
  // chunkNext stops both at the end of the payload and on a bad chunk; failed tells the two apart.
  if (!kids.failed)
    return 1;
fail:
  sceneFree(merge->rows);
  // Rows and count go back to zero together, so freeing the record later finds nothing to release
  // twice.
  memset(merge, 0, sizeof *merge);
  return 0;
}
