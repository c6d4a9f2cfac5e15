// The projector mode: entering it, adding, ordering and removing
// projectors, their kind, the face-selection sub-mode, the outlines drawn
// into the texture, and leaving the mode.
#include "projector.h"

#include <stdint.h>

#include "actlog.h"
#include "facetool.h"
#include "inputdlg.h"
#include "midmap.h"
#include "modobj.h"
#include "msgdlg.h"
#include "projint.h"
#include "projrec.h"
#include "rdraw.h"
#include "scenehooks.h"
#include "texture.h"
#include "uvint.h"
#include "uvtools.h"
#include "view.h"
#include "zvmem.h"

// Colour of the outlines drawTexturesOnFaces draws.
#define OUTLINE_COLOR 0xFFFF00u

static const char *const title = "Texture Projector";

// Index of the current projector in the edited object's array, -1 when it
// is not there.
static int currentIndex()
{
  modObjDef *obj = modDoc.projectorObject;
  for (int i = 0; obj && obj->projectors && i < obj->projectorCount; i++)
    if (obj->projectors[i] == modDoc.currentProjector)
      return i;
  return -1;
}

// Without a current projector the commands only go back to tool 1024; 1
// when there is one.
static int needCurrent()
{
  if (modDoc.currentProjector && currentIndex() >= 0)
    return 1;
  modDoc.toolId = TOOL_PROJECTOR;
  projectorRebuild();
  return 0;
}

static void dropUvMap(txtProjDef *p)
{
  memFree(p->uvPoints);
  memFree(p->seams);
  p->uvPoints = NULL;
  p->seams = NULL;
  p->uvCount = p->seamCount = 0;
}

// ---- undo steps --------------------------------------------------------------------------

int projectorUndoStep(const char *message, int returnToolId)
{
  modObjDef *obj = modDoc.projectorObject;
  return obj ? viewUndoRecordObject(UNDO_CHANGED, obj, message, returnToolId) : 0;
}

// The newest step a panel edit recorded, which later edits of the same
// field on the same object share while it is still the newest.
static struct {
  const graphObjDef *field;
  const modObjDef *object;
  const char *message;  // the step's own copy, compared only
} panelStep;

static const char *newestMessage()
{
  if (modDoc.undoCount <= 0)
    return NULL;
  return modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)].message;
}

int projectorPanelStep(const graphObjDef *field, const char *message)
{
  const char *newest = newestMessage();
  if (field && field == panelStep.field && modDoc.projectorObject == panelStep.object && newest &&
      newest == panelStep.message)
    return UNDO_PANEL_SHARED;
  if (!projectorUndoStep(message, modDoc.toolId))
    return 0;
  panelStep = {field, modDoc.projectorObject, newestMessage()};
  return UNDO_PANEL_NEW;
}

int projectorPanelStepDropIfUnchanged()
{
  const char *newest = newestMessage();
  if (!newest || newest != panelStep.message || !viewUndoDropIfUnchanged(undoNewestStep()))
    return 0;
  panelStep = {};
  return 1;
}

// ---- entering ------------------------------------------------------------------------------

// After an undo step put a copy of the projector object in place, the
// current projector is the copy's at the same place: its gizmo is made
// again from it, and the UV selection keeps the points and edges the copy
// has, with the mesh selection and the manipulator following it.
static void followReplacedProjector(txtProjDef *p)
{
  projectorRemakeGizmo();
  if (!p || p->kind != TXTPROJ_UV || modDoc.toolId < TOOL_UV_FIRST || modDoc.toolId > TOOL_UV_LAST)
    return;
  std::vector<int> kept;
  for (int i : uvSelectionItems())
    if (modDoc.selKind == SEL_EDGES ? uvSeamValid(p, uvMesh(), i) : uvPointValid(p, i))
      kept.push_back(i);
  uvSelectionSet(kept);
  if (modDoc.selKind == SEL_VERTICES || modDoc.selKind == SEL_EDGES)
    meshSelectionFromUvSelection();
  uvManipulatorReset();
}

void projectorModeEnter()
{
  modObjDef *obj = modDoc.projectorObject;
  if (!obj)
    return;
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++)
    projectorRebuildLostMap(obj->projectors[i], &obj->mesh);
  if (currentIndex() < 0) {
    // A projector of another object or one that left is no current one.
    modDoc.currentProjector = obj->projectorCount > 0 && obj->projectors ? obj->projectors[0] : NULL;
    toolGizmoFree(modDoc.projectorGizmo);
    modDoc.projectorGizmo = NULL;
  }
  txtProjDef *p = modDoc.currentProjector;
  if (!projectorGizmoMadeFor(p))
    followReplacedProjector(p);
  else if (p && p->kind != TXTPROJ_UV && !modDoc.projectorGizmo)
    projectorRemakeGizmo();
  if (p && p->kind == TXTPROJ_UV && modDoc.toolId == TOOL_PROJECTOR) {
    modDoc.toolId = TOOL_UV_FIRST;
    if (modDoc.selKind != SEL_VERTICES) {
      selectionDef *first = selectionFirst(&modDoc);
      if (first) {
        first->index = p->faces && p->seamCount > 0 && p->seams ? p->seams[0].vertexA : 0;
        for (listDef *n = modDoc.selection->next; n; n = n->next)
          selectionFree((selectionDef *)n->item);
        listFree(&modDoc.selection->next);
      }
      modDoc.selKind = SEL_VERTICES;
      uvSelectFromMeshSelection();
    }
  }
}

int projectorKind() { return modDoc.currentProjector ? modDoc.currentProjector->kind : -1; }

// ---- adding and refreshing -------------------------------------------------------------

// The selected faces of obj by index, in selection order.
static std::vector<int> selectedFaces(modObjDef *obj)
{
  std::vector<int> out;
  if (modDoc.selKind != SEL_FACES)
    return out;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    if (s->object != obj || !s->face || !obj->mesh.faces)
      continue;
    int64_t i = s->face - obj->mesh.faces;
    if (i >= 0 && i < obj->mesh.nbFaces)
      out.push_back((int)i);
  }
  return out;
}

// The projector's face list becomes a copy of faces; 0 when memory ran out.
static int setFaceList(txtProjDef *p, const std::vector<int> &faces)
{
  int *list = (int *)memAlloc((int64_t)faces.size() * sizeof(int));
  if (!list)
    return 0;
  for (size_t i = 0; i < faces.size(); i++)
    list[i] = faces[i];
  memFree(p->faces);
  p->faces = list;
  p->faceCount = (int)faces.size();
  return 1;
}

int addTextureProjector()
{
  modObjDef *obj = modDoc.projectorObject;
  if (!obj || !projectorHooks.txtProjNew)
    return 1;
  const char *name = inputDialog(title, "Projector Name:", "projector");
  txtProjDef *p = projectorHooks.txtProjNew(NULL, name);
  if (!p)
    return 1;
  std::vector<int> faces = selectedFaces(obj);
  txtProjDef **grown = (txtProjDef **)memCalloc((int64_t)obj->projectorCount + 1, sizeof(txtProjDef *));
  if (!grown || (!faces.empty() && !setFaceList(p, faces))) {
    memFree(grown);
    sceneTxtProjFree(p);
    return 1;
  }
  // Undo takes the projector away and returns to the tool it was added from.
  projectorUndoStep("Add texture projector", modDoc.toolId);
  // Whole-object projectors go first, so that face projectors win over them.
  int at = p->faces ? obj->projectorCount : 0;
  for (int i = 0, k = 0; i <= obj->projectorCount; i++)
    grown[i] = i == at ? p : obj->projectors[k++];
  memFree(obj->projectors);
  obj->projectors = grown;
  obj->projectorCount++;
  modDoc.currentProjector = p;
  projectorRemakeGizmo();
  projectorApply(&modDoc, modDoc.projectorGizmo);
  modDoc.toolId = TOOL_PROJECTOR;
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

void refreshTextureProjector()
{
  projectorRemakeGizmo();
  projectorApply(&modDoc, modDoc.projectorGizmo);
}

// ---- kinds -------------------------------------------------------------------------------

static int setKind(int kind)
{
  if (!needCurrent())
    return 1;
  static const char *const texts[3] = {
      "The UV coordinates have been edited.\nThe plane projector will erase you modifications.",
      "The UV coordinates have been edited.\nThe cylinder projector will erase you modifications.",
      "The UV coordiantes have been edited.\nThe sphere projector will erase you modifications."};
  static const char *const buttons[3] = {"Plane Projector", "Cylinder Projector", "Sphere Projector"};
  txtProjDef *p = modDoc.currentProjector;
  int keep = p->kind == TXTPROJ_UV && p->uvEdited == 1 &&
             warningDialog(title, texts[kind], "UV Projector", buttons[kind], NULL) != 2;
  // The marked kind again changes nothing.
  if (!keep && p->kind != kind)
    projectorUndoStep("Texture projector kind", modDoc.toolId);
  if (!keep) {
    if (p->kind == TXTPROJ_UV) {
      dropUvMap(p);
      p->uvEdited = 0;
    }
    p->kind = kind;
    refreshTextureProjector();
    modDoc.toolId = TOOL_PROJECTOR;
  }
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

int setPlaneProjector() { return setKind(TXTPROJ_PLANE); }
int setCylinderProjector() { return setKind(TXTPROJ_CYLINDER); }
int setSphereProjector() { return setKind(TXTPROJ_SPHERE); }

int setUvProjector()
{
  if (!needCurrent())
    return 1;
  txtProjDef *p = modDoc.currentProjector;
  if (!p->texture) {
    warningDialog(title, "A texture must be selected first.", "Ok", NULL, NULL);
    projectorRebuild();
    projectorRefreshAll();
    return 1;
  }
  if (p->kind != TXTPROJ_UV)
    projectorUndoStep("UV texture projector", modDoc.toolId);
  projectorBuildUvMap(p, &modDoc.projectorObject->mesh);
  refreshTextureProjector();
  return textureProjVtxSel();
}

// ---- the UV selection ----------------------------------------------------------------------

static void uvSelectOnce(int item)
{
  if (!listContains(&modDoc.uvSelection, (void *)(intptr_t)item))
    listAppend(&modDoc.uvSelection, (void *)(intptr_t)item);
}

void uvSelectFromMeshSelection()
{
  listFree(&modDoc.uvSelection);
  txtProjDef *p = modDoc.currentProjector;
  if (!p || !p->seams)
    return;
  obj3dDef *mesh = modDoc.projectorObject ? &modDoc.projectorObject->mesh : NULL;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    for (int i = 0; i < p->seamCount; i++) {
      if (!uvSeamValid(p, mesh, i))
        continue;
      const txtProjSeamDef &e = p->seams[i];
      if (modDoc.selKind == SEL_VERTICES) {
        if (e.vertexA == s->index)
          uvSelectOnce(e.uvA);
        if (e.vertexB == s->index)
          uvSelectOnce(e.uvB);
      } else if (modDoc.selKind == SEL_EDGES && e.edge == s->index) {
        uvSelectOnce(i);
      }
    }
  }
}

// ---- removing and ordering ---------------------------------------------------------------

int textureProjRm()
{
  if (!needCurrent())
    return 1;
  modObjDef *obj = modDoc.projectorObject;
  txtProjDef *p = modDoc.currentProjector;
  int back = p->faces ? TOOL_FACE_SELECT : TOOL_OBJ_SELECT;
  logPrint("texture proj: Remove");
  // Undo brings the projector back in the tool the user removed it from.
  projectorUndoStep("Remove texture projector", modDoc.toolId);
  int at = currentIndex();
  if (at < 0)
    return 1;
  for (int i = at; i + 1 < obj->projectorCount; i++)
    obj->projectors[i] = obj->projectors[i + 1];
  if (--obj->projectorCount == 0) {
    memFree(obj->projectors);
    obj->projectors = NULL;
  }
  sceneTxtProjFree(p);
  if (obj->projectorCount > 0) {
    modDoc.currentProjector = obj->projectors[0];
    refreshTextureProjector();
  } else {
    modDoc.currentProjector = NULL;
    projectorRemakeGizmo();
    modDoc.toolId = back;
  }
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

// Moves the current projector step places in the array (-1 up, 1 down);
// nothing moves to or from the first place while a whole-object projector
// holds it.
static int moveCurrent(int step)
{
  if (!needCurrent())
    return 1;
  modObjDef *obj = modDoc.projectorObject;
  txtProjDef **a = obj->projectors;
  int i = currentIndex(), j = i + step;
  if (j >= 0 && j < obj->projectorCount && ((i < j ? i : j) > 0 || a[0]->faces)) {
    projectorUndoStep(step < 0 ? "Move up texture projector" : "Move down texture projector", modDoc.toolId);
    txtProjDef *t = a[i];
    a[i] = a[j];
    a[j] = t;
  }
  projectorRebuild();
  refreshTextureProjector();
  projectorRefreshAll();
  return 1;
}

int textureProjUp() { return moveCurrent(-1); }
int textureProjDown() { return moveCurrent(1); }

// ---- the face-selection sub-mode ------------------------------------------------------------

// The selection becomes the projector's faces, or the whole object (kind
// objects) for a whole-object projector.
static void selectProjector(modObjDef *obj, txtProjDef *p)
{
  if (p->faces) {
    selectFaceList(obj, p->faces, p->faceCount);
    return;
  }
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  if (selectionDef *s = selectionNew(obj))
    listAdd(&modDoc.selection, s);
}

int textureProjFace()
{
  if (!needCurrent())
    return 1;
  modObjDef *obj = modDoc.projectorObject;
  std::vector<int> faces = projectorFaces(modDoc.currentProjector, &obj->mesh);
  selectFaceList(obj, faces.data(), (int)faces.size());
  modDoc.savedToolId = modDoc.toolId;
  modDoc.toolId = TOOL_SEL_FACES;
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

// 1 when faces is p's face list as it stands.
static int sameFaces(const txtProjDef *p, const std::vector<int> &faces)
{
  if (!p->faces || p->faceCount != (int)faces.size())
    return 0;
  for (int i = 0; i < p->faceCount; i++)
    if (p->faces[i] != faces[i])
      return 0;
  return 1;
}

// 1 when the face-selection sub-mode was entered from the projector mode.
static int fromProjectorMode()
{
  return modDoc.savedToolId >= TOOL_PROJECTOR && modDoc.savedToolId <= TOOL_UV_LAST && currentIndex() >= 0;
}

void projectorFaceSelOk()
{
  if (!fromProjectorMode())
    return;
  modObjDef *obj = modDoc.projectorObject;
  txtProjDef *p = modDoc.currentProjector;
  std::vector<int> faces = selectedFaces(obj);
  // Every face confirmed for a whole-object projector keeps it whole.
  int whole = !p->faces && (int)faces.size() == obj->mesh.nbFaces;
  if (faces.empty() || whole || sameFaces(p, faces))
    return;
  // Undo returns to the projector tool the faces were chosen from.
  projectorUndoStep("Texture projector faces", modDoc.savedToolId);
  if (!setFaceList(p, faces))
    return;
  projectorApply(&modDoc, modDoc.projectorGizmo);
}

void projectorFaceSelCancel()
{
  if (fromProjectorMode())
    selectProjector(modDoc.projectorObject, modDoc.currentProjector);
}

// ---- outlines ---------------------------------------------------------------------------------

int drawFacesOnTexture(int *drawn)
{
  if (drawn)
    *drawn = 0;
  txtProjDef *p = modDoc.currentProjector;
  modObjDef *obj = modDoc.projectorObject;
  if (!p || !obj)
    return 0;
  if (!p->texture) {
    warningDialog(title, "No texture associated with the selected projector", "Ok", NULL, NULL);
    return 0;
  }
  rasterDef *r = p->texture->raster;
  if (!r)
    return 0;
  for (int i : projectorFaces(p, &obj->mesh)) {
    const face3dDef *f = &obj->mesh.faces[i];
    if (face3dTextureIndex(f) < 0 || !face3dTexturePos(f))
      continue;
    for (int k = 0; k < f->nbPoints; k++) {
      const int *a = face3dTexturePos(f)[k], *b = face3dTexturePos(f)[(k + 1) % f->nbPoints];
      rasterLineWrap(r, a[0], a[1], b[0], b[1], OUTLINE_COLOR);
      if (drawn)
        ++*drawn;
    }
  }
  textureUpdateMipmaps(p->texture);
  return 1;
}

int textureProjDraw()
{
  if (!needCurrent())
    return 1;
  // The outlines go into the texture's pixels, which no undo step holds:
  // undo stops here instead of taking back an older step in their place.
  int drawn = 0;
  if (drawFacesOnTexture(&drawn) && drawn > 0)
    viewUndoMarkStop("Draw the faces on the texture");
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

// ---- leaving ------------------------------------------------------------------------------------

int textureProjOk()
{
  listFree(&modDoc.uvSelection);
  modDoc.toolId = modDoc.selKind == SEL_FACES ? TOOL_FACE_SELECT : TOOL_OBJ_SELECT;
  modDoc.currentProjector = NULL;
  projectorRemakeGizmo();
  modObjApplyProjectors(modDoc.projectorObject);
  modDoc.projectorObject = NULL;
  logPrint("texture proj: Close");
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}
