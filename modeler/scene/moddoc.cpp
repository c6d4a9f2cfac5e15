// The document record and the selection records.
#include "moddoc.h"

#include <assert.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <unordered_set>

#include "blob.h"
#include "curve3d.h"
#include "modobj.h"
#include "morph.h"
#include "patch.h"
#include "scenefile.h"
#include "scenehooks.h"
#include "scenemat.h"
#include "sceneint.h"
#include "sequence.h"
#include "shape2d.h"
#include "skeleton.h"
#include "texture.h"

modDocDef modDoc;

void modDocReset()
{
  modDocDef *d = &modDoc;
  sceneClear(d);
  sceneFree(d->fileName);
  sceneFree(d->rcPath);
  clipboardFree();
  shapeSetFree(d->shapeSet);
  curve3dFree(d->curve3d);
  blobFree(d->blob);
  obj3dFree(d->blobPreviewMesh);
  sceneFree(d->plan);
  listFree(&d->uvSelection);
  modDocFreeAnimKeyframes(d);
  toolGizmoFree(d->toolGizmo);
  deformerFree(&d->deformer);
  toolGizmoFree(d->projectorGizmo);
  obj3dFree(d->facePoly.saved);
  patchMeshFree(d->patchMesh);
  obj3dFree(d->patchPreview);
  obj3dFree(d->patchCage);
  modDocNamesEnd();
  memset(d, 0, sizeof *d);
}

int undoRingSlot(int i) { return ((i % UNDO_RING_SIZE) + UNDO_RING_SIZE) % UNDO_RING_SIZE; }

int undoNewestStep()
{
  if (modDoc.undoCount <= 0)
    return 0;
  return modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)].serial;
}

void modDocForEachKeptObject(modDocDef *doc, void (*fn)(modObjDef *obj, void *ctx), void *ctx)
{
  for (int i = 0; i < doc->undoCount && i < UNDO_RING_SIZE; i++) {
    const undoEntryDef *e = &doc->undoRing[undoRingSlot(doc->undoStart + i)];
    for (int k = 0; e->objects && k < e->nObjects; k++)
      if (e->objects[k].copy)
        fn(e->objects[k].copy, ctx);
  }
  if (doc->clipObject)
    fn(doc->clipObject, ctx);
}

void modDocFreeAnimKeyframes(modDocDef *doc)
{
  keyframeFree(doc->animKeyframe);
  keyframeFree(doc->animKeyClipboard);
  doc->animKeyframe = doc->animKeyClipboard = NULL;
}

void modDocObjectReplaced(modDocDef *doc, const modObjDef *old, modObjDef *now)
{
  for (listDef *n = doc->lights; n; n = n->next) {
    sceneLightDef *l = (sceneLightDef *)n->item;
    if (l->pointedObject == old)
      l->pointedObject = now;
  }
  for (listDef *n = doc->cameras; n; n = n->next) {
    cameraDef *c = (cameraDef *)n->item;
    if (c->pointedObject == old)
      c->pointedObject = now;
  }
  // The selection a plane pick set aside follows too (an undo during the
  // pick replaces objects).
  for (listDef *n = doc->savedSelection; n && now; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    if (s->object == old) {
      s->object = now;
      s->face = now->mesh.nbFaces > 0 ? now->mesh.faces : NULL;
    }
  }
  // The current projector belongs to the projector object: it becomes the
  // projector at the same place of the new object (none when it has fewer).
  if (doc->projectorObject == old && doc->currentProjector) {
    txtProjDef *follow = NULL;
    for (int i = 0; i < old->projectorCount && old->projectors; i++)
      if (old->projectors[i] == doc->currentProjector && now && i < now->projectorCount && now->projectors)
        follow = now->projectors[i];
    doc->currentProjector = follow;
  }
  // The current target is one of the morph object's: it follows by its place.
  if (doc->morphObject == old && old) {
    morphTargetDef *target = NULL;
    for (int i = 0; i < old->morphCount && old->morphs && doc->morphTarget; i++)
      if (old->morphs[i] == doc->morphTarget && now && i < now->morphCount && now->morphs)
        target = now->morphs[i];
    doc->morphTarget = target;
  }
  // The bone mode's pose keyframe and copied keyframe name bones of old's
  // skeleton: they move to the same bones of now's copy of it, or go with
  // old (also when now's skeleton is shaped otherwise, an older copy).
  for (keyframeDef **key : {&doc->animKeyframe, &doc->animKeyClipboard}) {
    if (!old || !old->skeleton || !*key || (*key)->root != old->skeleton)
      continue;
    if (now && now->skeleton && boneTreesAlike(old->skeleton, now->skeleton)) {
      keyframeRepoint(*key, old->skeleton, now->skeleton);
    } else {
      keyframeFree(*key);
      *key = NULL;
    }
  }
  // A drawing on a face of old ends: its pointers lead into old's mesh.
  if (doc->facePoly.object == old && old) {
    obj3dFree(doc->facePoly.saved);
    memset(&doc->facePoly, 0, sizeof doc->facePoly);
  }
  modObjDef **refs[] = {&doc->animObject, &doc->morphObject, &doc->projectorObject, &doc->editObject};
  for (modObjDef **r : refs)
    if (*r == old)
      *r = now;
}

void modDocChanged(modDocDef *doc)
{
  if (doc->toolDrag != TOOL_DRAG_LIVE)
    return;
  doc->toolDrag = TOOL_DRAG_ENDED;
  sceneToolDragEnded(doc);
}

void modDocEndPendingTool(modDocDef *doc)
{
  modDocChanged(doc);
  if (!doc->pendingTool)
    return;
  int (*finish)() = doc->pendingCancel;
  doc->pendingCancel = NULL;
  if (finish)
    finish();
  doc->pendingTool = 0;
}

void modDocReleaseObject(modDocDef *doc, const modObjDef *obj)
{
  modDocEndPendingTool(doc);
  deformerDef *d = &doc->deformer;
  if (d->points && listContains(&d->objects, (void *)obj)) {
    deformerRestore(d);
    deformerFree(d);
  }
}

int modDocRemoveObject(modDocDef *doc, modObjDef *obj)
{
  if (!obj || !listContains(&doc->objects, obj))
    return 0;
  modDocReleaseObject(doc, obj);
  if (!listRemove(&doc->objects, obj))
    return 0;
  for (listDef **list : {&doc->selection, &doc->savedSelection})
    for (listDef *n = *list; n;) {
      selectionDef *s = (selectionDef *)n->item;
      n = n->next;
      if (s->object == obj) {
        listRemove(list, s);
        selectionFree(s);
      }
    }
  modDocObjectReplaced(doc, obj, NULL);
  modObjFree(obj);
  return 1;
}

void modDocCurveHooksClear(modDocDef *doc)
{
  doc->curveHookContext = NULL;
  doc->curveHookPointAdded = NULL;
  doc->curveHookPointRemoved = NULL;
  doc->curveHookOk = NULL;
  doc->curveHookCancel = NULL;
}

void modDocNumberedName(char *out, size_t size, const char *prefix, const char *number)
{
  if (!size)
    return;
  size_t room = size - 1, digits = strlen(number), length = strlen(prefix);
  size_t keep = digits < room ? room - digits : 0;
  snprintf(out, size, "%.*s%s", (int)(length < keep ? length : keep), prefix, number);
}

// The names of a run (modDocNamesBegin): the document's object names at its
// start and every name handed out since.  runDoc is NULL outside a run.
static std::unordered_set<std::string> runNames;
static const modDocDef *runDoc;

static void addNames(std::unordered_set<std::string> *names, const modDocDef *doc)
{
  for (listDef *n = doc->objects; n; n = n->next) {
    const char *name = ((modObjDef *)n->item)->def.name;
    names->insert(name ? name : "");
  }
}

void modDocNamesBegin(modDocDef *doc)
{
  assert(!runDoc && "runs of new names do not nest");
  runNames.clear();
  addNames(&runNames, doc);
  runDoc = doc;
}

void modDocNamesEnd()
{
  std::unordered_set<std::string>().swap(runNames);
  runDoc = NULL;
}

static int hasName(const modDocDef *doc, const char *name)
{
  for (listDef *n = doc->objects; n; n = n->next) {
    const char *own = ((modObjDef *)n->item)->def.name;
    if (!strcmp(own ? own : "", name))
      return 1;
  }
  return 0;
}

void modDocNewObjectName(modDocDef *doc, const char *prefix, char *out, size_t size)
{
  std::unordered_set<std::string> own;
  std::unordered_set<std::string> *taken = runDoc == doc ? &runNames : NULL;
  // Each candidate ends in its whole number, so a name can stand for at
  // most one number of each width: the search ends past the names taken.
  for (;;) {
    char number[16];
    snprintf(number, sizeof number, "%03d", doc->objectCounter++);
    modDocNumberedName(out, size, prefix, number);
    if (taken ? taken->insert(out).second : !hasName(doc, out))
      return;
    // Outside a run the first candidate is one pass over the objects, as
    // most are free; past it the names are looked up once.
    if (!taken) {
      addNames(&own, doc);
      taken = &own;
    }
  }
}

selectionDef *selectionNew(modObjDef *object) { return selectionNewFrom(object, NULL); }

selectionDef *selectionNewFrom(modObjDef *object, memPoolDef *pool)
{
  selectionDef *s = (selectionDef *)memPoolAlloc8(pool, sizeof(selectionDef));
  if (!s)
    return NULL;
  memset(s, 0, sizeof *s);
  s->object = object;
  if (object)
    s->face = object->mesh.faces;
  return s;
}

void selectionFree(selectionDef *sel)
{
  sceneFree(sel);
}

void selectionFreeItem(void *sel)
{
  selectionFree((selectionDef *)sel);
}

selectionDef *selectionFirst(const modDocDef *doc)
{
  return doc->selection ? (selectionDef *)doc->selection->item : NULL;
}

modObjDef *selectionFirstObject(const modDocDef *doc)
{
  selectionDef *s = selectionFirst(doc);
  return s ? s->object : NULL;
}

void selectionClear(modDocDef *doc)
{
  listFreeWith(&doc->selection, selectionFreeItem);
}
