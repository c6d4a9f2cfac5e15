// The undo ring.
#include "undo.h"

#include <string.h>

#include "actlog.h"
#include "blob.h"
#include "curve3d.h"
#include "deformer.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "msgdlg.h"
#include "multisel.h"
#include "shape2d.h"
#include "toolbox.h"
#include "toolid.h"
#include "zvmem.h"

static int objectKind(int selKind)
{
  return selKind == SEL_OBJECTS || selKind == SEL_FACES || selKind == SEL_VERTICES || selKind == SEL_EDGES;
}

int undoKindUndoable(int selKind)
{
  return objectKind(selKind) || selKind == SEL_BLOB || selKind == SEL_CURVE3D || selKind == SEL_SHAPES ||
         selKind == SEL_SHAPE_POINTS;
}

// The newest step a panel edit recorded, which later edits of the same
// field on the same object share while it is still the newest.
static struct {
  const graphObjDef *field;
  const modObjDef *object;
  const char *message;  // the step's own copy: alive only while the step is
} panelStep;

void undoFreeEntry(int index)
{
  undoEntryDef *e = &modDoc.undoRing[undoRingSlot(index)];
  if (e->message && e->message == panelStep.message)
    panelStep = {};
  memFree(e->message);
  e->message = NULL;
  shapeSetFree(e->shapes);
  curve3dFree(e->curve);
  blobFree(e->blob);
  e->shapes = NULL;
  e->shape = NULL;
  e->curve = NULL;
  e->blob = NULL;
  for (int i = 0; i < e->nObjects; i++)
    modObjFree(e->objects[i].copy);
  memFree(e->objects);
  e->objects = NULL;
  e->nObjects = 0;
}

// The node of the scene object list holding obj, or NULL.
static listDef *sceneNodeOf(const modObjDef *obj)
{
  for (listDef *n = modDoc.objects; n; n = n->next)
    if (n->item == obj)
      return n;
  return NULL;
}

static listDef *sceneNodeWithId(int id)
{
  for (listDef *n = modDoc.objects; n; n = n->next)
    if (n->id == id)
      return n;
  return NULL;
}

// Copies of the selected objects as they stand (pivot and visibility with
// them) with their scene node ids.
static void recordObjects(undoEntryDef *e)
{
  int wanted = modDoc.selKind == SEL_OBJECTS ? listCount(modDoc.selection) : 1;
  if (wanted <= 0 || !modDoc.selection)
    return;
  e->objects = (undoObjectDef *)memCalloc(wanted, sizeof(undoObjectDef));
  if (!e->objects)
    return;
  for (listDef *n = modDoc.selection; n && e->nObjects < wanted; n = n->next) {
    selectionDef *sel = (selectionDef *)n->item;
    listDef *node = sel ? sceneNodeOf(sel->object) : NULL;
    modObjDef *copy = node ? modObjSnapshot(sel->object) : NULL;
    if (copy) {
      e->objects[e->nObjects].copy = copy;
      e->objects[e->nObjects].listId = node->id;
      e->nObjects++;
    }
    if (modDoc.selKind != SEL_OBJECTS)
      break;
  }
}

// The shape of copy at the position shape has in set; NULL when it has none.
static shape2dDef *sameShapeIn(const shapeSetDef *copy, const shapeSetDef *set, const shape2dDef *shape)
{
  for (int i = 0; i < set->count && i < copy->count; i++)
    if (set->shapes[i] == shape)
      return copy->shapes[i];
  return NULL;
}

int undoRecord(int kind, const char *message, int returnToolId)
{
  if (!undoKindUndoable(modDoc.selKind))
    return 0;
  int slot;
  if (modDoc.undoCount >= UNDO_RING_SIZE) {
    slot = undoRingSlot(modDoc.undoStart);
    undoFreeEntry(slot);
    modDoc.undoStart = undoRingSlot(modDoc.undoStart + 1);
    modDoc.undoCount = UNDO_RING_SIZE;
  } else {
    slot = undoRingSlot(modDoc.undoStart + modDoc.undoCount);
    undoFreeEntry(slot);
    modDoc.undoCount++;
  }
  undoEntryDef *e = &modDoc.undoRing[slot];
  memset(e, 0, sizeof *e);
  e->kind = kind;
  e->message = memStrdup(message ? message : "");
  e->returnToolId = returnToolId;
  e->savedToolId = modDoc.savedToolId;
  switch (modDoc.selKind) {
    case SEL_SHAPES:
    case SEL_SHAPE_POINTS:
      e->kind = UNDO_SHAPES;
      e->shapes = modDoc.shapeSet ? shapeSetCopy(modDoc.shapeSet) : NULL;
      if (e->shapes)
        e->shape = sameShapeIn(e->shapes, modDoc.shapeSet, modDoc.selectedShape);
      break;
    case SEL_CURVE3D:
      e->kind = UNDO_CURVE;
      e->curve = curve3dCopy(modDoc.curve3d);
      break;
    case SEL_BLOB:
      e->kind = UNDO_BLOB;
      if (modDoc.blob)
        e->blob = blobCopy(modDoc.blob);
      break;
    default:
      recordObjects(e);
      break;
  }
  return 1;
}

int undoRecordPanelEdit(const graphObjDef *field, const char *message)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  const undoEntryDef *newest =
      modDoc.undoCount > 0 ? &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)] : NULL;
  if (field && field == panelStep.field && o == panelStep.object && newest && newest->message &&
      newest->message == panelStep.message)
    return UNDO_PANEL_SHARED;
  if (!undoRecord(UNDO_CHANGED, message, 0))
    return 0;
  newest = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)];
  panelStep = {field, o, newest->message};
  return UNDO_PANEL_NEW;
}

void undoDropLast()
{
  if (modDoc.undoCount <= 0)
    return;
  undoFreeEntry(modDoc.undoStart + modDoc.undoCount - 1);
  modDoc.undoCount--;
}

void undoClear()
{
  for (int i = 0; i < modDoc.undoCount; i++)
    undoFreeEntry(modDoc.undoStart + i);
  modDoc.undoStart = 0;
  modDoc.undoCount = 0;
}

// ---- stepping back ---------------------------------------------------------------

// How an entry meets the selection kind.
enum { ENTRY_APPLIES, ENTRY_STOPS, ENTRY_DROPPED };

static int entryFit(const undoEntryDef *e, int selKind)
{
  if (selKind == SEL_SHAPES || selKind == SEL_SHAPE_POINTS)
    return e->kind == UNDO_SHAPES ? ENTRY_APPLIES : ENTRY_STOPS;
  if (selKind == SEL_CURVE3D)
    return e->kind == UNDO_CURVE ? ENTRY_APPLIES : ENTRY_STOPS;
  if (selKind == SEL_BLOB)
    return e->kind == UNDO_BLOB ? ENTRY_APPLIES : ENTRY_STOPS;
  return e->kind <= UNDO_DELETED ? ENTRY_APPLIES : ENTRY_DROPPED;
}

static void undoAdded(undoEntryDef *e)
{
  for (int i = 0; i < e->nObjects; i++) {
    listDef *node = sceneNodeWithId(e->objects[i].listId);
    if (!node)
      continue;
    modDocRemoveObject(&modDoc, (modObjDef *)node->item);
  }
}

static void undoChanged(undoEntryDef *e)
{
  for (int i = 0; i < e->nObjects; i++) {
    listDef *node = sceneNodeWithId(e->objects[i].listId);
    modObjDef *copy = e->objects[i].copy;
    if (!node || !copy)
      continue;
    modObjDef *old = (modObjDef *)node->item;
    node->item = copy;
    selectionFollowObject(old, copy);
    modDocObjectReplaced(&modDoc, old, copy);
    modObjFree(old);
    modObjDropMissingRefs(copy);
    e->objects[i].copy = NULL;
  }
}

static void undoDeleted(undoEntryDef *e)
{
  selectionClear(&modDoc);
  for (int i = 0; i < e->nObjects; i++) {
    modObjDef *copy = e->objects[i].copy;
    if (!copy)
      continue;
    modObjDropMissingRefs(copy);
    listAdd(&modDoc.objects, copy);
    selectionDef *sel = selectionNew(copy);
    if (sel)
      listAdd(&modDoc.selection, sel);
    e->objects[i].copy = NULL;
  }
}

static void undoShapes(undoEntryDef *e)
{
  selectionClear(&modDoc);
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = e->shapes;
  modDoc.selectedShape = e->shape;
  e->shapes = NULL;
  e->shape = NULL;
}

static void undoCurve(undoEntryDef *e)
{
  selectionClear(&modDoc);
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = e->curve;
  e->curve = NULL;
}

static void undoBlob(undoEntryDef *e)
{
  selectionClear(&modDoc);
  blobFree(modDoc.blob);
  modDoc.blob = e->blob;
  e->blob = NULL;
  if (modDoc.blobPreviewOn) {
    obj3dFree(modDoc.blobPreviewMesh);
    modDoc.blobPreviewMesh = NULL;
    if (modDoc.blob)
      modDoc.blobPreviewMesh = blobPolygonizePreview(modDoc.blob, modDoc.blobPreviewStep);
  }
}

// The tool id undo returns to in each undoable selection kind.
static int kindToolId(int selKind)
{
  switch (selKind) {
    case SEL_FACES: return TOOL_FACE_SELECT;
    case SEL_VERTICES: return TOOL_VTX_SELECT;
    case SEL_BLOB: return TOOL_BLOB_SELECT;
    case SEL_CURVE3D: return TOOL_CURVE3D_SELECT;
    case SEL_SHAPES: return TOOL_SHAPE2D_SELECT;
    case SEL_SHAPE_POINTS: return TOOL_SHAPE2D_PT_SELECT;
    case SEL_EDGES: return TOOL_EDGE_SELECT;
    default: return TOOL_OBJ_SELECT;
  }
}

void undoBack(int n)
{
  modDocChanged(&modDoc);
  // An open deformer binds into the meshes the steps would replace: undo
  // ends the deformation instead, as its Cancel does.
  if (deformerOpen()) {
    deformerCancel(NULL);
    refreshAll();
    return;
  }
  int selKind = modDoc.selKind;
  if (!undoKindUndoable(selKind))
    return;
  if (n > modDoc.undoCount)
    n = modDoc.undoCount;
  if (n < 1)
    return;
  modDoc.toolId = kindToolId(selKind);
  // The views are drawn once, when the steps are taken.
  rebuildToolboxesBeforeRefresh();
  logPrintInt("undo: %d back", n);
  int done = 0;
  while (done < n && modDoc.undoCount > 0) {
    int slot = undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1);
    undoEntryDef *e = &modDoc.undoRing[slot];
    int fit = entryFit(e, selKind);
    if (fit == ENTRY_STOPS) {
      refreshViews();
      return;
    }
    if (fit == ENTRY_APPLIES) {
      switch (e->kind) {
        case UNDO_ADDED: undoAdded(e); break;
        case UNDO_CHANGED: undoChanged(e); break;
        case UNDO_DELETED: undoDeleted(e); break;
        case UNDO_SHAPES: undoShapes(e); break;
        case UNDO_CURVE: undoCurve(e); break;
        case UNDO_BLOB: undoBlob(e); break;
      }
      modDoc.toolId = e->returnToolId;
      modDoc.savedToolId = e->savedToolId;
      done++;
    }
    undoFreeEntry(slot);
    modDoc.undoCount--;
  }
  rebuildToolboxesBeforeRefresh();
  refreshAll();
}

void undoDialog()
{
  int selKind = modDoc.selKind;
  if (!undoKindUndoable(selKind))
    return;
  if (modDoc.undoCount == 0) {
    warningDialog("Undo", "Nothing to Undo", "Ok", NULL, NULL);
    return;
  }
  // The steps in the order undoBack takes them, newest first, up to the
  // first entry that would stop it, so row k names the k-th step undone.
  listDef *labels = NULL;
  int listed = 0;
  listAdd(&labels, (void *)"undo all");
  for (int i = 0; i < modDoc.undoCount; i++) {
    const undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + i)];
    int fit = entryFit(e, selKind);
    if (fit == ENTRY_STOPS) {
      // An older stopper hides everything below it: start the list again.
      listFree(&labels);
      listAdd(&labels, (void *)"undo all");
      listed = 0;
      continue;
    }
    if (fit == ENTRY_APPLIES) {
      listAdd(&labels, e->message ? e->message : (char *)"");
      listed++;
    }
  }
  listAdd(&labels, (void *)"undo nothing");
  int k = selectionDialog("Undo", "Ok", "Cancel", labels);
  listFree(&labels);
  // "undo all" steps back over the listed steps only, so that older entries
  // of other modes are kept.
  if (k > 0)
    undoBack(k > listed ? listed : k);
}
