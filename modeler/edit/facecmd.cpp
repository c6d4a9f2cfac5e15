// The face commands that start the face tools, the small-faces operation and
// the new face's Ok and Cancel.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "dbledge.h"
#include "facediv.h"
#include "faceextr.h"
#include "facetool.h"
#include "moddoc.h"
#include "modobj.h"
#include "view.h"
#include "zvmem.h"

extern modObjDef *faceNewObject;

// The inset records of the small-faces command, kept until tool 42 is left.
static listDef *insets;

void faceCommandsReset() { faceSmallFinish(); }

static int chooseTool(int toolId)
{
  modDoc.toolId = toolId;
  if (viewHooks.rebuildToolboxes)
    viewHooks.rebuildToolboxes();
  return 1;
}

static int refreshViews() { return viewHooks.refreshViews ? viewHooks.refreshViews() : 1; }

static void pendingFinish(int toolId, int (*finish)())
{
  if (faceToolHooks.switchToolWithCancel)
    faceToolHooks.switchToolWithCancel(toolId, finish);
}

int faceSelect() { return chooseTool(TOOL_FACE_SELECT); }
int faceLasso() { return chooseTool(TOOL_FACE_LASSO); }

int faceExtrude()
{
  if (!modDoc.selection)
    return chooseTool(TOOL_FACE_SELECT);
  faceExtrudeBegin();
  pendingFinish(TOOL_FACE_EXTRUDE, faceExtrudeFinish);
  return chooseTool(TOOL_FACE_EXTRUDE);
}

int faceScale()
{
  if (!modDoc.selection)
    return chooseTool(TOOL_FACE_SELECT);
  faceScaleBegin();
  pendingFinish(TOOL_FACE_SCALE, faceScaleFinish);
  return chooseTool(TOOL_FACE_SCALE);
}

int faceRotate()
{
  faceRotateBegin();
  pendingFinish(TOOL_FACE_ROTATE, faceRotateFinish);
  return chooseTool(TOOL_FACE_ROTATE);
}

// ---- small faces ----

int faceSmall()
{
  int count = listCount(modDoc.selection);
  logPrintInt("face : small %d selected faces", count);
  if (viewHooks.undoRecord)
    viewHooks.undoRecord(UNDO_CHANGED, "Faces insert small", TOOL_FACE_SELECT);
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
    doubleEdgesDef *rec = obj3dFaceInsertSmall(mesh, i, 50.0f);
    if (!rec)
      continue;
    listAdd(&insets, rec);
    selectionRebaseFaces(old, n, i);
  }
  if (last)
    obj3dComputeFacePlanes(&last->object->mesh);
  pendingFinish(TOOL_FACE_SMALL, faceSmallFinish);
  chooseTool(TOOL_FACE_SMALL);
  return refreshViews();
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
  selectionDef *first = selectionFirst(&modDoc);
  if (!first)
    return chooseTool(TOOL_FACE_SELECT);
  faceNewObject = first->object;
  listFreeWith(&modDoc.selection->next, selectionFreeItem);
  return chooseTool(TOOL_FACE_NEW);
}

// The selection becomes one record naming face i of the new-face object (its
// first face for -1), kind faces; then tool 32.
static int leaveNewFace(int i)
{
  modObjDef *obj = faceNewObject ? faceNewObject : selectionFirstObject(&modDoc);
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
  chooseTool(TOOL_FACE_SELECT);
  return refreshViews();
}

int faceNewCancel() { return leaveNewFace(-1); }

int faceNewOk()
{
  modObjDef *obj = faceNewObject ? faceNewObject : selectionFirstObject(&modDoc);
  if (listCount(modDoc.selection) < 3 || !obj)
    return faceNewCancel();
  if (viewHooks.undoRecord)
    viewHooks.undoRecord(UNDO_CHANGED, "Add face", TOOL_FACE_SELECT);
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
