// The face commands that start the face tools, the small-faces operation and
// the new face's Ok and Cancel.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "dbledge.h"
#include "facediv.h"
#include "faceextr.h"
#include "faceorient.h"
#include "facerepl.h"
#include "facetool.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "polysplit.h"
#include "tbxtable.h"
#include "view.h"
#include "zvmem.h"

extern modObjDef *faceNewObject;

// The inset records of the small-faces command, kept until tool 42 is left.
static listDef *insets;

void faceCommandsReset() { faceSmallFinish(); }

// The commands that change the mesh or the selection end a tool's pending
// work first: its finishing step would otherwise run when the command
// chooses its next tool, over the command's own change.
static void endPendingWork() { modDocEndPendingTool(&modDoc); }

int faceSelect() { return viewSetTool(TOOL_FACE_SELECT); }
int faceLasso() { return viewSetTool(TOOL_FACE_LASSO); }

// The extrude, scale, rotate and small-faces commands leave work pending:
// each hands the pending slot over (switchToolWithCancel) before it reads
// the selection or the mesh, so the work of another tool still pending (an
// extrusion left at 0 restores its backup) ends first and the new work
// starts on the mesh it will keep.  Run again while its own tool is
// current, the slot stays as it is.

int faceExtrude()
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_FACE_SELECT);
  switchToolWithCancel(TOOL_FACE_EXTRUDE, faceExtrudeFinish);
  faceExtrudeBegin();
  return viewSetTool(TOOL_FACE_EXTRUDE);
}

int faceScale()
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_FACE_SELECT);
  switchToolWithCancel(TOOL_FACE_SCALE, faceScaleFinish);
  faceScaleBegin();
  return viewSetTool(TOOL_FACE_SCALE);
}

int faceRotate()
{
  switchToolWithCancel(TOOL_FACE_ROTATE, faceRotateFinish);
  faceRotateBegin();
  return viewSetTool(TOOL_FACE_ROTATE);
}

// ---- small faces ----

int faceSmall()
{
  switchToolWithCancel(TOOL_FACE_SMALL, faceSmallFinish);
  int count = listCount(modDoc.selection);
  logPrintInt("face : small %d selected faces", count);
  viewUndoRecord(UNDO_CHANGED, "Faces insert small", TOOL_FACE_SELECT);
  selectionDef *last = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s->object)
      continue;
    last = s;
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &s->object->def);
    obj3dDef *mesh = &s->object->mesh;
    int i = obj3dFaceIndex(mesh, s->face);
    if (i < 0)
      continue;
    int n = s->face->nbPoints;
    face3dDef *old = mesh->faces;
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, s->object);
    doubleEdgesDef *rec = obj3dFaceInsertSmall(mesh, i, 50.0f);
    modObjEditEnd(&edit);
    if (!rec)
      continue;
    listAdd(&insets, rec);
    selectionRebaseFaces(old, n, i);
  }
  if (last)
    obj3dComputeFacePlanes(&last->object->mesh);
  viewSetTool(TOOL_FACE_SMALL);
  return viewRefreshViews();
}

void faceSmallSet(float percent)
{
  for (listDef *l = insets; l; l = l->next)
    doubleEdgesSetDistance((doubleEdgesDef *)l->item, percent / 100.0f);
}

int faceSmallFinish()
{
  listFreeWith(&insets, [](void *rec) { doubleEdgesFree((doubleEdgesDef *)rec); });
  return 1;
}

// ---- new face ----

int faceNew()
{
  endPendingWork();
  selectionDef *first = selectionFirst(&modDoc);
  if (!first)
    return viewSetTool(TOOL_FACE_SELECT);
  faceNewObject = first->object;
  listFreeWith(&modDoc.selection->next, selectionFreeItem);
  return viewSetTool(TOOL_FACE_NEW);
}

// The selection becomes one record naming face i of the new-face object (its
// first face for -1), kind faces; then tool 32.
static int leaveNewFace(int i)
{
  modObjDef *obj = faceNewTarget();
  if (!obj)
    obj = selectionFirstObject(&modDoc);
  selectionClear(&modDoc);
  modDoc.selKind = SEL_FACES;
  if (obj) {
    selectionDef *s = selectionNew(obj);
    if (s) {
      if (i >= 0 && i < obj->mesh.nbFaces)
        s->face = &obj->mesh.faces[i];
      listAdd(&modDoc.selection, s);
    }
  }
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceNewCancel() { return leaveNewFace(-1); }

int faceNewOk()
{
  modObjDef *obj = faceNewTarget();
  if (!obj)
    obj = selectionFirstObject(&modDoc);
  if (listCount(modDoc.selection) < 3 || !obj)
    return faceNewCancel();
  viewUndoRecord(UNDO_CHANGED, "Add face", TOOL_FACE_SELECT);
  listReverse(&modDoc.selection);
  std::vector<int> corners;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
    // A vertex that left the mesh since it was clicked is no corner.
    if (s->index >= 0 && s->index < obj->mesh.nbVertices)
      corners.push_back(s->index);
  }
  if (corners.size() < 3)
    return faceNewCancel();
  obj3dDef *mesh = &obj->mesh;
  face3dDef *faces = face3dArrayNew(mesh->nbFaces + 1);
  int *indices = (int *)memAlloc(corners.size() * sizeof(int));
  if (!faces || !indices) {
    if (faces)
      memFree(faces);
    if (indices)
      memFree(indices);
    return faceNewCancel();
  }
  if (mesh->nbFaces > 0)
    memcpy((void *)faces, (const void *)mesh->faces, mesh->nbFaces * sizeof(face3dDef));
  if (mesh->faces)
    memFree(mesh->faces);
  mesh->faces = faces;
  face3dDef *f = &faces[mesh->nbFaces];
  memcpy(indices, corners.data(), corners.size() * sizeof(int));
  f->nbPoints = (int)corners.size();
  f->vertexIndexes = indices;
  mesh->nbFaces++;
  face3dComputePlane(mesh, f);
  if (mesh->edges)
    memFree(mesh->edges);
  mesh->edges = NULL;
  mesh->nbEdges = 0;
  obj3dBuildEdges(mesh, NULL);
  return leaveNewFace(mesh->nbFaces - 1);
}

// ---- commands on the selected faces ----

static void undoStep(const char *message)
{
  viewUndoRecord(UNDO_CHANGED, message, TOOL_FACE_SELECT);
}

// The record's face index in its object's mesh, -1 when it names none.
static int recordFace(const selectionDef *s)
{
  return s && s->object ? obj3dFaceIndex(&s->object->mesh, s->face) : -1;
}

// The selection becomes one record on obj naming face i (its first face when
// i is outside the mesh).
static void selectOnly(modObjDef *obj, int i)
{
  selectionClear(&modDoc);
  if (!obj)
    return;
  selectionDef *s = selectionNew(obj);
  if (!s)
    return;
  if (i >= 0 && i < obj->mesh.nbFaces)
    s->face = &obj->mesh.faces[i];
  listAdd(&modDoc.selection, s);
}

int faceDel()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  logPrintInt("face : delete %d selected faces", listCount(modDoc.selection));
  undoStep("Remove faces");
  modObjDef *obj = NULL;
  int last = -1;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s->object)
      continue;
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &s->object->def);
    obj3dDef *mesh = &s->object->mesh;
    int i = recordFace(s);
    if (i < 0)
      continue;
    face3dDef *old = mesh->faces;
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, s->object);
    obj3dRemoveFace(mesh, i);
    modObjEditEnd(&edit);
    // Later records move down past the removed face.
    selectionRebaseFaces(old, -1, i);
    obj = s->object;
    last = i;
  }
  if (obj)
    selectOnly(obj, last > 0 ? last - 1 : 0);
  viewRefreshAll();
  return viewSetTool(TOOL_FACE_SELECT);
}

int faceMid()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  logPrintInt("face : split middle %d selected faces", listCount(modDoc.selection));
  undoStep("Faces split middle");
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    int i = recordFace(s);
    if (i < 0)
      continue;
    obj3dDef *mesh = &s->object->mesh;
    int n = s->face->nbPoints;
    if (n < 3)
      continue;
    face3dDef *old = mesh->faces;
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, s->object);
    obj3dFaceSplitMiddle(mesh, i);
    modObjEditEnd(&edit);
    selectionRebaseFaces(old, n - 1, i);
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &s->object->def);
  }
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceSplit()
{
  endPendingWork();
  if (!modDoc.selection)
    return viewSetTool(TOOL_FACE_SELECT);
  logPrintInt("face : divide %d selected faces", listCount(modDoc.selection));
  undoStep("Faces divide");
  modObjDef *obj = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->object)
      obj = s->object;
  }
  // One mesh is divided: the faces of other objects cannot be named in it.
  listDef *indices = NULL;
  for (listDef *l = modDoc.selection; l && obj; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->object != obj)
      continue;
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
    int i = recordFace(s);
    if (i >= 0)
      listAdd(&indices, (void *)(intptr_t)i);
  }
  listDef *made = NULL;
  if (obj && indices) {
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, obj);
    made = obj3dFacesDivide(&obj->mesh, indices);
    modObjEditEnd(&edit);
  }
  listFree(&indices);
  selectionClear(&modDoc);
  for (listDef *l = made; l; l = l->next) {
    int i = (int)(intptr_t)l->item;
    selectionDef *s = i >= 0 && i < obj->mesh.nbFaces ? selectionNew(obj) : NULL;
    if (!s)
      continue;
    s->face = &obj->mesh.faces[i];
    listAdd(&modDoc.selection, s);
  }
  listFree(&made);
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceFlip()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  logPrintInt("face : invert %d selected faces", listCount(modDoc.selection));
  undoStep("Faces invert");
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (recordFace(s) < 0)
      continue;
    // Without the history step a primitive's next rebuild would undo the flip.
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &s->object->def);
    face3dReverse(s->face);
  }
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceConvex()
{
  endPendingWork();
  logPrintInt("face : to convex %d selected faces", listCount(modDoc.selection));
  // No face, no change: no step.  Faces already convex and flat may leave
  // their object as it was (its history already held the edit): then the
  // step goes again below.
  int step = 0;
  if (modDoc.selection && viewUndoRecord(UNDO_CHANGED, "Faces to convex faces", TOOL_FACE_SELECT))
    step = undoNewestStep();
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    int i = recordFace(s);
    if (i < 0)
      continue;
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &s->object->def);
    obj3dDef *mesh = &s->object->mesh;
    face3dDef *old = mesh->faces;
    modObjEditDef edit;
    modObjEditBegin(&edit, &modDoc, s->object);
    int k = obj3dFaceToConvex(mesh, i);
    if (k > 0)
      selectionRebaseFaces(old, k, i);
    old = mesh->faces;
    k = obj3dSplitNonPlanarFace(mesh, i);
    if (k > 0)
      selectionRebaseFaces(old, k, i);
    modObjEditEnd(&edit);
  }
  viewUndoDropIfUnchanged(step);
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceHide()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  logPrintInt("face : hide %d selected faces", listCount(modDoc.selection));
  // The step holds each object with a face still shown among the selected.
  std::vector<modObjDef *> changed;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (recordFace(s) >= 0 && !face3dHidden(s->face) &&
        std::find(changed.begin(), changed.end(), s->object) == changed.end())
      changed.push_back(s->object);
  }
  if (!changed.empty())
    viewUndoRecordObjects(UNDO_CHANGED, changed.data(), (int)changed.size(), "Hide faces", TOOL_FACE_SELECT);
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (recordFace((selectionDef *)l->item) >= 0)
      face3dSetHidden(((selectionDef *)l->item)->face, 1);
  selectionDef *first = selectionFirst(&modDoc);
  listFreeWith(&modDoc.selection->next, selectionFreeItem);
  if (first && first->object) {
    obj3dDef *mesh = &first->object->mesh;
    for (int i = 0; i < mesh->nbFaces; i++)
      if (!face3dHidden(&mesh->faces[i])) {
        first->face = &mesh->faces[i];
        break;
      }
  }
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceUnhide()
{
  endPendingWork();
  if (!modDoc.selection)
    return 1;
  logPrintInt("face : unhide %d selected faces", listCount(modDoc.selection));
  modObjDef *obj = selectionFirstObject(&modDoc);
  for (int i = 0; obj && i < obj->mesh.nbFaces; i++)
    if (face3dHidden(&obj->mesh.faces[i])) {
      viewUndoRecordObject(UNDO_CHANGED, obj, "Unhide faces", TOOL_FACE_SELECT);
      break;
    }
  for (int i = 0; obj && i < obj->mesh.nbFaces; i++)
    face3dSetHidden(&obj->mesh.faces[i], 0);
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceVertices()
{
  endPendingWork();
  if (!modDoc.selection)
    return viewSetTool(TOOL_FACE_SELECT);
  logPrintInt("face : select vertex of %d selected faces", listCount(modDoc.selection));
  // Each vertex once, in the order the faces and their corners name it.
  std::unordered_set<long long> seen;
  listDef *vertices = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    if (recordFace(s) < 0)
      continue;
    for (int k = 0; k < s->face->nbPoints; k++) {
      int v = s->face->vertexIndexes[k];
      if (!seen.insert(v).second)
        continue;
      selectionDef *r = selectionNew(s->object);
      if (!r)
        continue;
      r->face = NULL;
      r->index = v;
      listAdd(&vertices, r);
    }
  }
  selectionClear(&modDoc);
  modDoc.selection = vertices;
  modDoc.selKind = SEL_VERTICES;
  viewSetTool(TOOL_VTX_MOVE);
  return viewRefreshViews();
}

int faceToObj()
{
  endPendingWork();
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!modDoc.selection || !obj)
    return 1;
  logPrintInt("face : separate %d selected faces", listCount(modDoc.selection));
  undoStep("Separate faces");
  std::vector<int> picked;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    int i = s->object == obj ? recordFace(s) : -1;
    if (i >= 0)
      picked.push_back(i);
  }
  listDef *indices = NULL;
  for (auto i = picked.rbegin(); i != picked.rend(); ++i)
    listAdd(&indices, (void *)(intptr_t)*i);
  csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
  std::string name = std::string(obj->def.name ? obj->def.name : "") + "'";
  int answer = warningDialog("Zevora", "Do you want to remove the selected faces from the object", "Yes", "No", NULL);
  obj3dDef *mesh = obj3dSeparateFaces(&obj->mesh, indices, answer == 1);
  listFree(&indices);
  modObjDef *made = mesh ? modObjNew(&modDoc, CSG3D_MESH, name.c_str(), mesh) : NULL;
  if (made) {
    // modObjNew left one record on the new object in object kind.
    modDoc.selKind = SEL_FACES;
    selectionDef *first = selectionFirst(&modDoc);
    if (first)
      first->face = made->mesh.nbFaces > 0 ? made->mesh.faces : NULL;
  }
  viewSetTool(TOOL_FACE_SELECT);
  return viewRefreshViews();
}

int faceMaterial()
{
  endPendingWork();
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!modDoc.selection || !obj) {
    viewSetTool(TOOL_FACE_SELECT);
    return viewRefreshAll();
  }
  logPrint("face : add texture projector");
  // The projector added records its own step, returning to this tool.
  modDoc.projectorObject = obj;
  // The document owns the nodes of the UV selection, not their items.
  listFree(&modDoc.uvSelection);
  return faceAddTextureProjector();
}

// ---- the face-selection sub-mode's commands ----

int selFaceSelect() { return viewSetTool(TOOL_SEL_FACES); }
int selFaceRectSel() { return viewSetTool(TOOL_SEL_FACES_2); }

int selFaceOk()
{
  faceSubModeAccept();
  return viewSetTool(modDoc.savedToolId);
}

int selFaceCancel()
{
  faceSubModeCancel();
  return viewSetTool(modDoc.savedToolId);
}

void selectFaceList(modObjDef *obj, const int *faces, int count)
{
  selectionClear(&modDoc);
  modDoc.selKind = SEL_FACES;
  if (!obj)
    return;
  for (int k = 0; k < count; k++) {
    int i = faces ? faces[k] : -1;
    if (i < 0 || i >= obj->mesh.nbFaces)
      continue;
    selectionDef *s = selectionNew(obj);
    if (!s)
      continue;
    s->face = &obj->mesh.faces[i];
    listAdd(&modDoc.selection, s);
  }
}
