// The undo ring.
#include "undo.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actlog.h"
#include "blob.h"
#include "curve3d.h"
#include "deformer.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "morphtool.h"
#include "msgdlg.h"
#include "multisel.h"
#include "scenefile.h"
#include "scenelight.h"
#include "shape2d.h"
#include "texture.h"
#include "toolbox.h"
#include "toolid.h"
#include "view.h"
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
  e->joined = 0;
  memFree(e->made);
  e->made = NULL;
  e->nMade = 0;
}

static listDef *sceneNodeWithId(int id)
{
  for (listDef *n = modDoc.objects; n; n = n->next)
    if (n->id == id)
      return n;
  return NULL;
}

// Adds to e a copy of obj as it stands (pivot and visibility with it) with
// the id and position of its scene list node; nothing for an object that is
// not in the scene or already in e.
static void addObject(undoEntryDef *e, modObjDef *obj)
{
  int index = 0;
  listDef *node = modDoc.objects;
  for (; node && node->item != obj; node = node->next)
    index++;
  if (!obj || !node)
    return;
  for (int i = 0; i < e->nObjects; i++)
    if (e->objects[i].listId == node->id)
      return;
  modObjDef *copy = modObjSnapshot(obj);
  if (!copy)
    return;
  e->objects[e->nObjects].copy = copy;
  e->objects[e->nObjects].listId = node->id;
  e->objects[e->nObjects].listIndex = index;
  e->nObjects++;
}

// Copies of the selected objects (only the first record's outside kind 0).
static void recordObjects(undoEntryDef *e)
{
  int wanted = modDoc.selKind == SEL_OBJECTS ? listCount(modDoc.selection) : 1;
  if (wanted <= 0 || !modDoc.selection)
    return;
  e->objects = (undoObjectDef *)memCalloc(wanted, sizeof(undoObjectDef));
  if (!e->objects)
    return;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *sel = (selectionDef *)n->item;
    if (sel)
      addObject(e, sel->object);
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

// Frees the oldest entry and the entries undone together with it.
static void dropOldest()
{
  do {
    undoFreeEntry(modDoc.undoStart);
    modDoc.undoStart = undoRingSlot(modDoc.undoStart + 1);
    modDoc.undoCount--;
  } while (modDoc.undoCount > 0 && modDoc.undoRing[modDoc.undoStart].joined);
}

// The number the next step gets (undoNewestStep).
static int nextSerial = 1;

// A cleared newest entry of kind, message, returnToolId and the current
// savedToolId; the oldest entries go when the ring is full.
static undoEntryDef *pushEntry(int kind, const char *message, int returnToolId)
{
  if (modDoc.undoCount >= UNDO_RING_SIZE)
    dropOldest();
  int slot = undoRingSlot(modDoc.undoStart + modDoc.undoCount);
  undoFreeEntry(slot);
  modDoc.undoCount++;
  undoEntryDef *e = &modDoc.undoRing[slot];
  memset(e, 0, sizeof *e);
  e->kind = kind;
  e->message = memStrdup(message ? message : "");
  e->returnToolId = returnToolId;
  e->savedToolId = modDoc.savedToolId;
  e->serial = nextSerial;
  nextSerial = nextSerial == INT_MAX ? 1 : nextSerial + 1;
  return e;
}

int undoRecord(int kind, const char *message, int returnToolId)
{
  if (!undoKindUndoable(modDoc.selKind))
    return 0;
  undoEntryDef *e = pushEntry(kind, message, returnToolId);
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

int undoRecordObjects(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId)
{
  if (kind != UNDO_ADDED && kind != UNDO_CHANGED && kind != UNDO_DELETED)
    return 0;
  undoEntryDef *e = pushEntry(kind, message, returnToolId);
  if (count > 0 && objects) {
    e->objects = (undoObjectDef *)memCalloc(count, sizeof(undoObjectDef));
    for (int i = 0; e->objects && i < count; i++)
      addObject(e, objects[i]);
  }
  return 1;
}

int undoRecordObject(int kind, modObjDef *object, const char *message, int returnToolId)
{
  return undoRecordObjects(kind, &object, 1, message, returnToolId);
}

int undoRecordAddedFront(int objectsBefore, const char *message, int returnToolId)
{
  std::vector<modObjDef *> added;
  int count = listCount(modDoc.objects);
  for (listDef *n = modDoc.objects; n && (int)added.size() < count - objectsBefore; n = n->next)
    added.push_back((modObjDef *)n->item);
  if (added.empty())
    return 0;
  return undoRecordObjects(UNDO_ADDED, added.data(), (int)added.size(), message, returnToolId);
}

int undoUserTool()
{
  int kind = toolSelectionKind(modDoc.toolId);
  if (modDoc.toolId == TOOL_MODIFIER_SCRIPT || !objectKind(kind < 0 ? modDoc.selKind : kind))
    return TOOL_OBJ_SELECT;
  return modDoc.toolId;
}

void undoMarkStop(const char *message)
{
  const undoEntryDef *newest =
      modDoc.undoCount > 0 ? &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)] : NULL;
  // One mark says it: a second one in a row would only push steps out.
  if (newest && newest->kind == UNDO_STOP)
    return;
  pushEntry(UNDO_STOP, message, modDoc.toolId);
}

// ---- what a step made beside its objects -----------------------------------------------

// The lists a command may add to beside the objects.
static listDef **madeLists[] = {&modDoc.lights, &modDoc.cameras, &modDoc.textures};

void undoSceneMark(undoSceneMarkDef *mark)
{
  mark->count = 0;
  for (listDef **list : madeLists)
    mark->count += listCount(*list);
  mark->items = mark->count > 0 ? (const void **)memCalloc(mark->count, sizeof(void *)) : NULL;
  // Out of memory the mark knows nothing: nothing will count as made.
  if (mark->count > 0 && !mark->items)
    mark->count = -1;
  int k = 0;
  for (listDef **list : madeLists)
    for (listDef *n = *list; n && mark->items; n = n->next)
      mark->items[k++] = n->item;
}

void undoKeepMade(undoSceneMarkDef *mark, int step, const char *message)
{
  std::vector<int> made;
  for (listDef **list : madeLists)
    for (listDef *n = *list; n && mark->count >= 0; n = n->next)
      if (!mark->items || std::find(mark->items, mark->items + mark->count, n->item) == mark->items + mark->count)
        made.push_back(n->id);
  memFree(mark->items);
  mark->items = NULL;
  mark->count = 0;
  if (made.empty())
    return;
  undoEntryDef *e =
      modDoc.undoCount > 0 ? &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)] : NULL;
  int *ids = e && step && e->serial == step ? (int *)memAlloc(made.size() * sizeof(int)) : NULL;
  if (!ids) {
    // The step cannot take them back: Undo must not pass it.
    undoMarkStop(message);
    return;
  }
  memcpy(ids, made.data(), made.size() * sizeof(int));
  memFree(e->made);
  e->made = ids;
  e->nMade = (int)made.size();
}

// Frees the selection records naming the light or the camera taken out.
static void selectionForget(const sceneLightDef *light, const cameraDef *camera)
{
  listDef *n = modDoc.selection;
  while (n) {
    selectionDef *sel = (selectionDef *)n->item;
    n = n->next;
    if (sel && ((light && sel->light == light) || (camera && sel->camera == camera))) {
      listRemove(&modDoc.selection, sel);
      selectionFreeItem(sel);
    }
  }
}

// Takes out of the scene what the entry made beside its objects, once its
// objects are undone: a texture only while no object uses it.
static void takeBackMade(const undoEntryDef *e)
{
  for (int i = 0; i < e->nMade; i++) {
    int id = e->made[i];
    if (listIndexOfId(modDoc.lights, id) >= 0) {
      sceneLightDef *light = (sceneLightDef *)listRemoveId(&modDoc.lights, id);
      selectionForget(light, NULL);
      lightFree(light);
    } else if (listIndexOfId(modDoc.cameras, id) >= 0) {
      cameraDef *camera = (cameraDef *)listRemoveId(&modDoc.cameras, id);
      selectionForget(NULL, camera);
      cameraFree(camera);
    } else if (listIndexOfId(modDoc.textures, id) >= 0) {
      textureDef *t = (textureDef *)listNth(&modDoc.textures, listIndexOfId(modDoc.textures, id));
      if (t && !textureFindUser(t->mipmap))
        textureFree((textureDef *)listRemoveId(&modDoc.textures, id));
    }
  }
}

void undoJoinLast()
{
  if (modDoc.undoCount >= 2)
    modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)].joined = 1;
}

int undoRecordPanelEdit(const graphObjDef *field, const char *message)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  const undoEntryDef *newest =
      modDoc.undoCount > 0 ? &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)] : NULL;
  if (field && field == panelStep.field && o == panelStep.object && newest && newest->message &&
      newest->message == panelStep.message)
    return UNDO_PANEL_SHARED;
  if (!undoRecord(UNDO_CHANGED, message, undoUserTool()))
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

static int editorEntry(int entryKind)
{
  return entryKind == UNDO_SHAPES || entryKind == UNDO_CURVE || entryKind == UNDO_BLOB;
}

static int newestKind()
{
  return modDoc.undoCount > 0 ? modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)].kind : -1;
}

void undoDropEditorSteps(int kind)
{
  while (modDoc.undoCount > 0 && (kind == UNDO_ANY_EDITOR ? editorEntry(newestKind()) : newestKind() == kind))
    undoDropLast();
  // The blob step that opened a component's editor holds the blob as its
  // Cancel gives it back: an Undo of it would change nothing.
  if (kind != UNDO_ANY_EDITOR && newestKind() == UNDO_BLOB)
    undoDropLast();
}

// The bytes the scene file keeps of obj; empty when it cannot be written.
static std::string savedBytes(modObjDef *obj)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  if (!f)
    return std::string();
  int ok = edtObj3dWrite(f, &modDoc, obj, 0);
  fclose(f);
  std::string bytes = ok && buf ? std::string(buf, len) : std::string();
  free(buf);
  return bytes;
}

// 1 when a and b show the same faces: the file keeps no hidden face, nor
// whether the object is shown.
static int sameShown(const modObjDef *a, const modObjDef *b)
{
  if (a->visible != b->visible || a->mesh.nbFaces != b->mesh.nbFaces)
    return 0;
  for (int i = 0; i < a->mesh.nbFaces; i++)
    if (face3dHidden(&a->mesh.faces[i]) != face3dHidden(&b->mesh.faces[i]))
      return 0;
  return 1;
}

// 1 when every object e holds is in the scene, as the scene file keeps it
// and with the same faces shown, exactly as e holds it (and, with places,
// at the place it had).
static int objectsAsHeld(const undoEntryDef *e, int places)
{
  for (int i = 0; i < e->nObjects; i++) {
    listDef *node = sceneNodeWithId(e->objects[i].listId);
    if (!node || !e->objects[i].copy || !sameShown(e->objects[i].copy, (modObjDef *)node->item))
      return 0;
    if (places && listIndexOfId(modDoc.objects, e->objects[i].listId) != e->objects[i].listIndex)
      return 0;
    std::string was = savedBytes(e->objects[i].copy);
    if (was.empty() || was != savedBytes((modObjDef *)node->item))
      return 0;
  }
  return 1;
}

int undoDropIfUnchanged(int step)
{
  if (modDoc.undoCount <= 0 || step == 0 || undoNewestStep() != step)
    return 0;
  const undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)];
  if (e->nMade > 0)
    return 0;
  // A changed step, or an added one that names nothing.
  if ((e->kind == UNDO_CHANGED && e->nObjects > 0) || (e->kind == UNDO_ADDED && e->nObjects == 0)) {
    if (e->joined || !objectsAsHeld(e, 0))
      return 0;
    undoDropLast();
    return 1;
  }
  // A whole-scene step: the scene's objects before (deleted) and after
  // (added), undone together.
  const undoEntryDef *before =
      modDoc.undoCount > 1 ? &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 2)] : NULL;
  if (e->kind != UNDO_ADDED || !e->joined || !before || before->kind != UNDO_DELETED || before->joined ||
      before->nMade > 0 || before->nObjects != e->nObjects || listCount(modDoc.objects) != e->nObjects)
    return 0;
  for (int i = 0; i < e->nObjects; i++)
    if (e->objects[i].listId != before->objects[i].listId)
      return 0;
  if (!objectsAsHeld(before, 1))
    return 0;
  undoDropLast();
  undoDropLast();
  return 1;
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
  if (e->kind == UNDO_STOP)
    return ENTRY_STOPS;
  // A morph target's vertex editing takes back its own steps only.
  if (modDoc.toolId == TOOL_MORPH_VERTEX && e->returnToolId != TOOL_MORPH_VERTEX)
    return ENTRY_STOPS;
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
    morphObjectReplaced(old, copy);
    modObjFree(old);
    modObjDropMissingKept(copy);
    e->objects[i].copy = NULL;
  }
}

// The copies go back into the scene list with the ids and at the places
// their nodes had, so that older steps naming them find them and the
// browser and the saved file keep their order; they become the selection,
// in the order they were recorded.
static void undoDeleted(undoEntryDef *e)
{
  selectionClear(&modDoc);
  std::vector<undoObjectDef *> back;
  for (int i = 0; i < e->nObjects; i++)
    if (e->objects[i].copy)
      back.push_back(&e->objects[i]);
  // By place, first the front: each then lands where it was.
  std::stable_sort(back.begin(), back.end(),
                   [](const undoObjectDef *a, const undoObjectDef *b) { return a->listIndex < b->listIndex; });
  for (undoObjectDef *p : back) {
    modObjDropMissingKept(p->copy);
    int id = sceneNodeWithId(p->listId) ? 0 : p->listId;
    if (listInsertWithId(&modDoc.objects, p->listIndex, p->copy, id))
      continue;
    modObjFree(p->copy);
    p->copy = NULL;
  }
  for (int i = 0; i < e->nObjects; i++) {
    modObjDef *copy = e->objects[i].copy;
    if (!copy)
      continue;
    selectionDef *sel = selectionNew(copy);
    if (sel)
      listAppend(&modDoc.selection, sel);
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

// The undoable kinds that edit one thing of their own: shapes (either kind),
// the 3D curve, the blob.  -1 for the object kinds.
static int editorKind(int selKind)
{
  switch (selKind) {
    case SEL_SHAPES:
    case SEL_SHAPE_POINTS: return SEL_SHAPES;
    case SEL_CURVE3D:
    case SEL_BLOB: return selKind;
    default: return -1;
  }
}

// The tool an undone entry returns to: its own, except that a mode left
// since is not opened again and a step taken in an editor never leaves it
// (a tool of another kind would end the editing and lose what it holds):
// the kind's first tool stands in.
static int returnTool(const undoEntryDef *e, int selKind)
{
  // The projector and UV tools work on the projector mode's object: once
  // the mode is left they would edit nothing.
  if (e->returnToolId >= TOOL_PROJECTOR && e->returnToolId <= TOOL_UV_LAST && !modDoc.projectorObject)
    return kindToolId(selKind);
  int editor = editorKind(selKind);
  if (editor < 0 || editorKind(toolSelectionKind(e->returnToolId)) == editor)
    return e->returnToolId;
  return kindToolId(selKind);
}

// Takes back one step: the newest entry and those undone with it.  0 when
// the newest entry stops the walk (nothing changed), else 1; entries that do
// not fit the kind are dropped on the way.
static int stepBack(int selKind, int *stopped)
{
  while (modDoc.undoCount > 0) {
    int slot = undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1);
    undoEntryDef *e = &modDoc.undoRing[slot];
    int fit = entryFit(e, selKind);
    if (fit == ENTRY_STOPS) {
      *stopped = 1;
      return 0;
    }
    int joined = e->joined;
    if (fit == ENTRY_APPLIES) {
      switch (e->kind) {
        case UNDO_ADDED: undoAdded(e); break;
        case UNDO_CHANGED: undoChanged(e); break;
        case UNDO_DELETED: undoDeleted(e); break;
        case UNDO_SHAPES: undoShapes(e); break;
        case UNDO_CURVE: undoCurve(e); break;
        case UNDO_BLOB: undoBlob(e); break;
      }
      takeBackMade(e);
      modDoc.toolId = returnTool(e, selKind);
      modDoc.savedToolId = e->savedToolId;
    }
    undoFreeEntry(slot);
    modDoc.undoCount--;
    if (fit == ENTRY_APPLIES && !joined)
      return 1;
  }
  return 0;
}

const char undoStoppedText[] = "Undo cannot go further";
const char undoNothingText[] = "Nothing to undo";

// Shows what an Undo found; NULL takes back an earlier one of these words
// and leaves any other text (a tool's hint) as it is.
static void sayOnStatusLine(const char *text)
{
  const char *now = getStatusText();
  if (!text && !(now && (!strcmp(now, undoStoppedText) || !strcmp(now, undoNothingText))))
    return;
  setStatusText(text);
  redrawStatusLine();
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
  if (!undoKindUndoable(selKind)) {
    // The bone tools keep no steps: the user hears so, as at a stop.
    if (selKind == SEL_BONE_WEIGHT)
      sayOnStatusLine(undoStoppedText);
    return;
  }
  if (n > modDoc.undoCount)
    n = modDoc.undoCount;
  if (n < 1) {
    sayOnStatusLine(undoNothingText);
    return;
  }
  int toolBefore = modDoc.toolId;
  // A morph target's vertex editing stays open (its steps return to it).
  if (toolBefore != TOOL_MORPH_VERTEX)
    modDoc.toolId = kindToolId(selKind);
  // The views are drawn once, when the steps are taken.
  rebuildToolboxesBeforeRefresh();
  int done = 0, stopped = 0;
  while (done < n && stepBack(selKind, &stopped))
    done++;
  // An Undo that gave nothing back leaves the user in the tool they were in.
  if (done == 0)
    modDoc.toolId = toolBefore;
  if (done > 0)
    logPrintInt("undo: %d back", done);
  rebuildToolboxesBeforeRefresh();
  // A walk that changed nothing draws the views only.
  if (done > 0)
    refreshAll();
  else
    refreshViews();
  sayOnStatusLine(stopped ? undoStoppedText : done == 0 ? undoNothingText : NULL);
}

void undoDialog()
{
  int selKind = modDoc.selKind;
  if (!undoKindUndoable(selKind))
    return;
  // The steps in the order undoBack takes them, newest first, up to the
  // first entry that would stop it, so row k names the k-th step undone.
  // Entries undone with the one before them share its row.
  listDef *labels = NULL;
  int listed = 0, stopped = 0;
  listAdd(&labels, (void *)"undo all");
  for (int i = 0; i < modDoc.undoCount; i++) {
    const undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + i)];
    int fit = entryFit(e, selKind);
    if (fit == ENTRY_STOPS) {
      // An older stopper hides everything below it: start the list again.
      listFree(&labels);
      listAdd(&labels, (void *)"undo all");
      listed = 0;
      stopped = 1;
      continue;
    }
    if (fit == ENTRY_APPLIES && !(e->joined && listed > 0)) {
      listAdd(&labels, e->message ? e->message : (char *)"");
      listed++;
    }
  }
  if (listed == 0) {
    listFree(&labels);
    warningDialog("Undo", stopped ? undoStoppedText : "Nothing to Undo", "Ok", NULL, NULL);
    return;
  }
  listAdd(&labels, (void *)"undo nothing");
  int k = selectionDialog("Undo", "Ok", "Cancel", labels);
  listFree(&labels);
  // "undo all" steps back over the listed steps only, so that older entries
  // of other modes are kept.
  if (k > 0)
    undoBack(k > listed ? listed : k);
}
