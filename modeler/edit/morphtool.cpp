// Morph-target editing: the mode's tools, commands, popup and overlay.
#include "morphtool.h"

#include <string.h>

#include <vector>

#include "actlog.h"
#include "facetool.h"
#include "inputdlg.h"
#include "menu.h"
#include "modobj.h"
#include "morph.h"
#include "planesel.h"
#include "scenehooks.h"
#include "view.h"
#include "viewpopup.h"
#include "vtxtools.h"
#include "wingraph.h"
#include "zvmem.h"

// The vertex step's copy of the morph object's vertices and saved positions.
static struct {
  // Identity of the mesh the copy belongs to, compared as a pointer only. storeEdit and
  // morphRestPositions ignore the copy when it differs from the object in hand.
  modObjDef *object = NULL;
  // Only the length is read back: storeEdit compares it with the mesh's present vertex count
  // before it restores anything.
  std::vector<vertex3dDef> vertices;
  std::vector<vec3dDef> saved;
  // Separate from the array sizes, because a mesh with no vertices still counts as copied.
  int kept = 0;
} stepCopy;

static graphObjDef popup;

// Both steps share the one morphSelectKind field. It is set before viewSetTool, so whatever the
// tool change triggers already sees the new sub-tool.
static int setSubTool(int toolId, int subTool)
{
  modDoc.morphSelectKind = subTool;
  return viewSetTool(toolId);
}

static obj3dDef *morphMesh() { return modDoc.morphObject ? &modDoc.morphObject->mesh : NULL; }

// ---- shape ----

void morphShowMix()
{
  modObjDef *obj = modDoc.morphObject;
  if (!obj)
    return;
  // The reset comes first because targets are added onto the current vertices; without it a second
  // call would pile the displacements up. A weight of 25 is then applied as 0.25.
  morphReset(&obj->mesh);
  for (int i = 0; i < obj->morphCount && obj->morphs; i++)
    if (obj->morphs[i])
      morphApply(&obj->mesh, obj->morphs[i], (float)obj->morphs[i]->weight / 100.0f);
}

void morphSaveVertices()
{
  obj3dDef *mesh = morphMesh();
  stepCopy.object = modDoc.morphObject;
  stepCopy.vertices.clear();
  stepCopy.saved.clear();
  // Without a morph object this stays 0 and both arrays stay empty, so storeEdit has nothing to
  // restore.
  stepCopy.kept = mesh != NULL;
  if (!mesh)
    return;
  if (mesh->vertices)
    stepCopy.vertices.assign(mesh->vertices, mesh->vertices + mesh->nbVertices);
  if (mesh->saved)
    stepCopy.saved.assign(mesh->saved, mesh->saved + mesh->nbSaved);
}

int morphVerticesSaved() { return stepCopy.kept; }

// The result points into the kept copy or into the mesh, not to memory of the caller's. Taking or
// dropping the copy ends the use of a pointer into it, so fetch it again after a step begins or
// ends.
const vec3dDef *morphRestPositions(const modObjDef *obj)
{
  if (!obj || obj != modDoc.morphObject)
    return NULL;
  const obj3dDef *mesh = &obj->mesh;
  // The vertex step's scale and rotate keep their start positions in the
  // saved array: its copy holds the rest shape then.
  if (stepCopy.kept && stepCopy.object == obj && (int)stepCopy.saved.size() == mesh->nbVertices)
    return stepCopy.saved.data();
  // The counts must agree, so that a caller can index the result with any vertex number of the
  // mesh.
  return mesh->saved && mesh->nbSaved == mesh->nbVertices ? mesh->saved : NULL;
}

static void dropCopy()
{
  stepCopy.object = NULL;
  stepCopy.vertices.clear();
  stepCopy.saved.clear();
  stepCopy.kept = 0;
}

// 1 when the current target lists vertex v.
static int targetLists(int v)
{
  const morphTargetDef *t = modDoc.morphTarget;
  for (int i = 0; t && t->indices && i < t->count; i++)
    if (t->indices[i] == v)
      return 1;
  return 0;
}

// Works in two passes: first it drops the records that don't fit, then it refills a selection left
// empty. Each record costs a linear search of the target's list.
int morphConfineSelection()
{
  modObjDef *obj = modDoc.morphObject;
  int changed = 0;
  for (listDef *n = modDoc.selection; n;) {
    selectionDef *s = (selectionDef *)n->item;
    // Step on before the removal below, which takes the current node out of the list.
    n = n->next;
    // The test of obj keeps a record without an object from matching when there is no morph object
    // either. The range test is needed besides the list test, as the list itself may hold an index
    // beyond the mesh.
    if (s->object == obj && obj && s->index >= 0 && s->index < obj->mesh.nbVertices && targetLists(s->index))
      continue;
    listRemove(&modDoc.selection, s);
    selectionFree(s);
    changed = 1;
  }
  const morphTargetDef *t = modDoc.morphTarget;
  if (!modDoc.selection && obj && t && t->indices) {
    // The first listed vertex that is in the mesh (lists come from files).
    for (int i = 0; i < t->count; i++) {
      // With 100 vertices and a list of 900, 4, 7, entry 900 is skipped and vertex 4 becomes the
      // selection.
      if (t->indices[i] < 0 || t->indices[i] >= obj->mesh.nbVertices)
        continue;
      if (selectionDef *s = selectionNew(obj)) {
        s->index = t->indices[i];
        listAdd(&modDoc.selection, s);
        changed = 1;
      }
      // Leaves after the first usable index even when no record could be made; the selection is
      // then still empty.
      break;
    }
  }
  return changed;
}

// ---- tools ----

int morphListTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_DOWN)
    openViewPopup(view, x, y);
  else if (event == VIEW_EV_KEY && key == ZVKEY_RETURN)
    morphOk();
  return 1;
}

// Unlike the target list, this tool ignores Return: the key parameter is not even named.
int morphPlayTool(int event, int x, int y, int, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_DOWN)
    openViewPopup(view, x, y);
  return 1;
}

// Keys that would change the mesh's vertex count stay out of the steps:
// the target's indices and the kept copy must keep matching the mesh.
static int blockedKey(int event, int key) { return event == VIEW_EV_KEY && key == ZVKEY_DELETE; }

// Right click, Return and Delete are taken here before the face tool can see them. A sub-tool kind
// left over from the vertex step matches neither branch, so the event does nothing.
int morphFaceTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_DOWN) {
    openViewPopup(view, x, y);
    return 1;
  }
  if (event == VIEW_EV_KEY && key == ZVKEY_RETURN)
    return morphFaceOk();
  if (blockedKey(event, key))
    return 1;
  if (modDoc.morphSelectKind == TOOL_FACE_SELECT)
    faceSelectTool(event, x, y, key, view);
  else if (modDoc.morphSelectKind == TOOL_FACE_LASSO)
    faceLassoTool(event, x, y, key, view);
  return 1;
}

int morphVertexTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_DOWN) {
    openMorphVertexPopup(view, x, y);
    return 1;
  }
  if (event == VIEW_EV_KEY && key == ZVKEY_RETURN)
    return morphEditOk();
  if (blockedKey(event, key))
    return 1;
  // A kind that belongs to the face step falls to the default case, and the event is swallowed.
  toolHandler fn = NULL;
  switch (modDoc.morphSelectKind) {
    case TOOL_VTX_SELECT: fn = vtxSelectTool; break;
    case TOOL_VTX_MOVE: fn = vtxMoveTool; break;
    case TOOL_VTX_GRAB: fn = vtxGrabTool; break;
    case TOOL_VTX_PLANE_MOVE: fn = vtxPlaneMoveTool; break;
    case TOOL_VTX_NORMAL_MOVE: fn = vtxNormalMoveTool; break;
    case TOOL_VTX_LASSO: fn = vtxLassoTool; break;
    case TOOL_VTX_SCALE: fn = vtxScaleTool; break;
    case TOOL_VTX_ROTATE: fn = vtxRotateTool; break;
    default: return 1;
  }
  fn(event, x, y, key, view);
  // Only the two picking sub-tools are followed by the confinement. The tool is tested again
  // because the handler just called may have left the vertex step, where the selection must not be
  // trimmed to the target.
  if ((modDoc.morphSelectKind == TOOL_VTX_SELECT || modDoc.morphSelectKind == TOOL_VTX_LASSO) &&
      modDoc.toolId == TOOL_MORPH_VERTEX && morphConfineSelection())
    viewRefreshAll();
  return 1;
}

void drawMorphOverlay(graphObjDef *view)
{
  if (modDoc.morphSelectKind == TOOL_VTX_ROTATE)
    drawVtxRotateGizmo(view);
}

// ---- the morph vertex popup ----

graphObjDef *morphVertexPopupMenu() { return &popup; }

void openMorphVertexPopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&popup, view) : NULL;
  if (!m)
    return;
  auto separator = [m] { menuAddItem(m, NULL, MENU_PLAIN, noAction); };
  // The same limit as in transformStep: with one vertex selected both entries are grey, with two
  // they can be chosen.
  int few = listCount(modDoc.selection) < 2;
  // The commands take no argument while a menu callback gets the item, hence the small wrappers.
  // They capture nothing, so they convert to plain function pointers.
  menuAddItem(m, "Select vertices tool", MENU_PLAIN, [](graphObjDef *) { return morphVtxSelect(); });
  menuAddItem(m, "Select vertices by rectangle tool", MENU_PLAIN, [](graphObjDef *) { return vtxRectSel(); });
  separator();
  menuAddItem(m, "Move vertices tool", MENU_PLAIN, [](graphObjDef *) { return morphVtxMove(); });
  menuAddItem(m, "Grab vertices tool", MENU_PLAIN, [](graphObjDef *) { return morphVtxGrab(); });
  menuAddItem(m, "Move plane vertices tool", MENU_PLAIN, [](graphObjDef *) { return morphVtxParallel(); });
  menuAddItem(m, "Move normal vertices tool", MENU_PLAIN, [](graphObjDef *) { return morphVtxOrtho(); });
  menuAddItem(m, "Scale vertices tool", few ? MENU_GREYED : MENU_PLAIN, [](graphObjDef *) { return morphVtxScale(); });
  menuAddItem(m, "Rotate vertices tool", few ? MENU_GREYED : MENU_PLAIN,
              [](graphObjDef *) { return morphVtxRotate(); });
  modePopupOpen(m, view, x, y);
}

// ---- target commands ----

// Appends t to the object's targets; 0 (t not taken) when memory runs out.
static int appendTarget(modObjDef *obj, morphTargetDef *t)
{
  // The count is widened before the 1 is added, so the sum and the byte size are worked out in 64
  // bits.
  morphTargetDef **grown =
      (morphTargetDef **)memAlloc(((int64_t)obj->morphCount + 1) * (int64_t)sizeof(morphTargetDef *));
  if (!grown)
    return 0;
  if (obj->morphCount > 0 && obj->morphs)
    memcpy(grown, obj->morphs, (size_t)obj->morphCount * sizeof *grown);
  grown[obj->morphCount] = t;
  // The old array goes only once the new one is filled, so a failed allocation leaves the object's
  // targets as they were. On success the object owns t.
  memFree(obj->morphs);
  obj->morphs = grown;
  obj->morphCount++;
  return 1;
}

static const char *askName() { return inputDialog("Morphing Target", "Morphing Target name :", ""); }

int morphAdd()
{
  modObjDef *obj = modDoc.morphObject;
  const char *name = askName();
  // A NULL name and an empty one both count as no name: nothing is created and the list tool
  // returns.
  if (!obj || !name || !*name)
    return viewSetTool(TOOL_MORPH_LIST);
  morphTargetDef *t = morphTargetNew(NULL, name);
  if (!t || !appendTarget(obj, t)) {
    morphTargetFree(t);
    return viewSetTool(TOOL_MORPH_LIST);
  }
  modDoc.morphTarget = t;
  morphReset(&obj->mesh);
  return viewSetTool(TOOL_MORPH_FACE);
}

int morphDup()
{
  modObjDef *obj = modDoc.morphObject;
  morphTargetDef *t = obj ? morphTargetDup(modDoc.morphTarget) : NULL;
  if (!t)
    return viewSetTool(TOOL_MORPH_LIST);
  if (!appendTarget(obj, t)) {
    morphTargetFree(t);
    return viewSetTool(TOOL_MORPH_LIST);
  }
  modDoc.morphTarget = t;
  // The copy adds nothing to this mix, being at 0 %. Ending the step stores shown minus rest for
  // its vertices, so it takes over the whole mix there: rest x 1 shown at 3 gives a displacement
  // of 2.
  morphShowMix();
  morphSaveVertices();
  return viewSetTool(TOOL_MORPH_VERTEX);
}

int morphRm() { return viewSetTool(TOOL_MORPH_FACE); }

int morphName()
{
  if (modDoc.morphTarget) {
    const char *name = askName();
    if (name && *name) {
      // The new name is duplicated before the old one is freed, so the target keeps its name if
      // memory runs out.
      char *copyName = memStrdup(name);
      if (copyName) {
        memFree(modDoc.morphTarget->name);
        modDoc.morphTarget->name = copyName;
      }
    }
  }
  return viewSetTool(TOOL_MORPH_LIST);
}

int morphEdit()
{
  modObjDef *obj = modDoc.morphObject;
  if (!obj || !modDoc.morphTarget)
    return viewSetTool(TOOL_MORPH_LIST);
  morphReset(&obj->mesh);
  morphApply(&obj->mesh, modDoc.morphTarget, 1.0f);
  // Must run before a sub-tool does: scaling and rotating overwrite the saved array, and this copy
  // is then the only holder of the rest shape.
  morphSaveVertices();
  return viewSetTool(TOOL_MORPH_VERTEX);
}

// The rest shape back in the morph object's vertices, with its planes and
// bounds (the vertex step's moves set them from the shown shape).
static void putRestShape(modObjDef *obj)
{
  // The order matters: planes and bounds are computed from the vertices, so these must be at rest
  // first.
  morphReset(&obj->mesh);
  obj3dComputeFacePlanes(&obj->mesh);
  modObjUpdateBounds(obj);
}

int morphOk()
{
  if (modDoc.morphObject)
    putRestShape(modDoc.morphObject);
  // Any edit not yet stored is lost here; callers that want to keep it end the vertex step first.
  dropCopy();
  modDoc.morphObject = NULL;
  modDoc.morphTarget = NULL;
  viewSetTool(TOOL_OBJ_SELECT);
  return viewRefreshAll();
}

int morphEditing()
{
  // Relies on the morph tool ids being consecutive from the list to the test.
  return modDoc.morphObject && modDoc.toolId >= TOOL_MORPH_LIST && modDoc.toolId <= TOOL_MORPH_PLAY;
}

void morphEndForCommand()
{
  if (!morphEditing())
    return;
  // Has to precede morphOk, which resets the vertices and clears the target: the edit could no
  // longer be measured after it. Faces picked in the face step are not added to the target.
  if (modDoc.toolId == TOOL_MORPH_VERTEX)
    morphEditOk();
  morphOk();
}

// ---- face step ----

int morphFaceSelect() { return setSubTool(TOOL_MORPH_FACE, TOOL_FACE_SELECT); }
int faceRectSel() { return setSubTool(TOOL_MORPH_FACE, TOOL_FACE_LASSO); }

int morphFaceOk()
{
  modObjDef *obj = modDoc.morphObject;
  vec3dDef zero = {0, 0, 0};
  for (listDef *n = modDoc.selection; n && obj && modDoc.morphTarget; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    // The face is looked up in the mesh before it is read, so a record whose face is no longer
    // there is passed over.
    if (s->object != obj || obj3dFaceIndex(&obj->mesh, s->face) < 0)
      continue;
    // Goes corner by corner, so a shared vertex is passed more than once: two quads with a common
    // edge make eight calls for six vertices.
    for (int c = 0; c < s->face->nbPoints; c++)
      morphTargetAddVertex(modDoc.morphTarget, s->face->vertexIndexes[c], &zero);
  }
  morphSaveVertices();
  return viewSetTool(TOOL_MORPH_VERTEX);
}

// ---- vertex step ----

int morphVtxSelect() { return setSubTool(TOOL_MORPH_VERTEX, TOOL_VTX_SELECT); }
int vtxRectSel() { return setSubTool(TOOL_MORPH_VERTEX, TOOL_VTX_LASSO); }
int morphVtxMove() { return setSubTool(TOOL_MORPH_VERTEX, TOOL_VTX_MOVE); }

int morphVtxGrab()
{
  // Written as a negation so that a NaN is replaced too. A radius of -2 or 0 becomes 10, while a
  // positive 3 stays 3.
  if (!(modDoc.grabRadius > 0.0f))
    modDoc.grabRadius = 10.0f;
  logPrintFloat("vertex: grab radius=%g", modDoc.grabRadius);
  return setSubTool(TOOL_MORPH_VERTEX, TOOL_VTX_GRAB);
}

// The plane pick returns to tool 578, whose sub-tool then moves on the plane.
static int planeMove(const char *logLine, int subTool)
{
  // With nothing selected neither the tool nor the sub-tool changes.
  if (!modDoc.selection)
    return 1;
  logPrint(logLine);
  // Stored before the pick starts, because the request carries only the tool to return to.
  modDoc.morphSelectKind = subTool;
  planeSelRequest(TOOL_MORPH_VERTEX);
  return 1;
}

int morphVtxParallel() { return planeMove("vertex : open move on face", TOOL_VTX_PLANE_MOVE); }
int morphVtxOrtho() { return planeMove("vertex : open move along face normal", TOOL_VTX_NORMAL_MOVE); }

static int transformStep(const char *message, void (*begin)(modDocDef *), int subTool)
{
  if (listCount(modDoc.selection) < 2)
    return setSubTool(TOOL_MORPH_VERTEX, TOOL_VTX_SELECT);
  // Recorded before begin runs, so the undo entry holds the state from before the transform is set
  // up.
  viewUndoRecord(UNDO_CHANGED, message, TOOL_MORPH_VERTEX);
  begin(&modDoc);
  return setSubTool(TOOL_MORPH_VERTEX, subTool);
}

int morphVtxScale() { return transformStep("Scale vertices", vtxScaleBegin, TOOL_VTX_SCALE); }
int morphVtxRotate() { return transformStep("Rotate vertices", vtxRotateBegin, TOOL_VTX_ROTATE); }

// The vertex step's edit stored as the target's displacements, the rest
// shape back in the saved array; the copy dropped.
static void storeEdit()
{
  modObjDef *obj = modDoc.morphObject;
  // The scale and rotate tools keep their own start positions in the saved
  // array: the rest shape comes back from the copy, and only onto the mesh
  // it was taken from.
  if (obj && stepCopy.kept && stepCopy.object == obj && (int)stepCopy.vertices.size() == obj->mesh.nbVertices &&
      (int)stepCopy.saved.size() == obj->mesh.nbVertices && obj3dReserveSaved(&obj->mesh)) {
    obj3dDef *mesh = &obj->mesh;
    // Comes before the loop, which subtracts these restored positions.
    memcpy(mesh->saved, stepCopy.saved.data(), stepCopy.saved.size() * sizeof(vec3dDef));
    morphTargetDef *t = modDoc.morphTarget;
    for (int i = 0; t && t->indices && t->deltas && i < t->count; i++) {
      int v = t->indices[i];
      // Vertex 7 at rest x 1.0 and edited to 1.5 stores 0.5. An index outside the mesh leaves its
      // displacement as it was, and a moved vertex that the target doesn't list is not stored.
      if (v >= 0 && v < mesh->nbVertices)
        vec3dSub(&t->deltas[i], &mesh->vertices[v], &mesh->saved[v]);
    }
  }
  dropCopy();
  // The step's undo entries hold the object with the target shown in its
  // vertices: undone after the step they would make it the mesh.
  while (modDoc.undoCount > 0 &&
         modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)].returnToolId == TOOL_MORPH_VERTEX)
    viewUndoDropLast();
}

void morphObjectReplaced(const modObjDef *old, modObjDef *now)
{
  // The test of old matters when no copy is kept: a NULL old would match the empty owner. Only
  // addresses are compared.
  if (stepCopy.object == old && old)
    stepCopy.object = now;
}

int morphEditOk()
{
  storeEdit();
  return viewSetTool(TOOL_MORPH_LIST);
}

void morphLeft()
{
  // Reads the tool now current, so this has to be called after the change. View tools and plane
  // picks are passing detours from which the step goes on, so they end nothing.
  int t = modDoc.toolId;
  if (!modDoc.morphObject || (t >= TOOL_MORPH_LIST && t <= TOOL_MORPH_PLAY) ||
      (t >= TOOL_VIEW_ROTATE && t <= TOOL_VIEW_MOVE) || t == TOOL_PLANE_PICK_FACE || t == TOOL_PLANE_PICK_VERTEX)
    return;
  // As the vertex step's Ok (the target keeps its edit), then the mode's.
  if (stepCopy.kept)
    storeEdit();
  // Follows storeEdit, which needs the edited vertices and puts the rest shape back into the saved
  // array that this reset reads.
  putRestShape(modDoc.morphObject);
  modDoc.morphObject = NULL;
  modDoc.morphTarget = NULL;
}

// ---- wiring ----

void morphToolsInstall()
{
  viewSetToolHandler(TOOL_MORPH_LIST, TOOL_MORPH_LIST, morphListTool);
  viewSetToolHandler(TOOL_MORPH_FACE, TOOL_MORPH_FACE, morphFaceTool);
  viewSetToolHandler(TOOL_MORPH_VERTEX, TOOL_MORPH_VERTEX, morphVertexTool);
  viewSetToolHandler(TOOL_MORPH_PLAY, TOOL_MORPH_PLAY, morphPlayTool);
  viewSetOverlay(OVERLAY_MORPH, drawMorphOverlay);
  sceneHooks.morphRest = morphRestPositions;
}

void morphToolsReset()
{
  dropCopy();
  // The window is closed and the items cleared before the memset, which wipes the fields both
  // calls work from.
  if (popup.menu.isOpen && popup.window)
    popupMenuClose(&popup);
  menuClearItems(&popup);
  memset(&popup, 0, sizeof popup);
}
