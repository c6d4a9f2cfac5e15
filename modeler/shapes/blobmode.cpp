// The blob mode's commands and files (see blobmode.h).
#include "blobmode.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actlog.h"
#include "blob.h"
#include "blobfile.h"
#include "chunk.h"
#include "filesel.h"
#include "inputdlg.h"
#include "list.h"
#include "moddoc.h"
#include "modprim.h"
#include "msgdlg.h"
#include "objgen.h"
#include "paths.h"
#include "toolid.h"
#include "view.h"
#include "zvmem.h"

int blobSetTool(int toolId)
{
  modDoc.toolId = toolId;
  return viewHooks.rebuildToolboxes ? viewHooks.rebuildToolboxes() : 1;
}

void blobUndo(const char *message)
{
  if (viewHooks.undoRecord)
    viewHooks.undoRecord(UNDO_BLOB, message, TOOL_BLOB_SELECT);
}

static void refreshAll()
{
  if (viewHooks.refreshAll)
    viewHooks.refreshAll();
}

static void freePreview()
{
  obj3dFree(modDoc.blobPreviewMesh);
  modDoc.blobPreviewMesh = NULL;
}

void blobPreviewRefresh()
{
  if (!modDoc.blobPreviewOn)
    return;
  freePreview();
  if (modDoc.blob)
    modDoc.blobPreviewMesh = blobPolygonizePreview(modDoc.blob, modDoc.blobPreviewStep);
}

// ---- selection -------------------------------------------------------------------------------------

blobCompDef *blobComponentAt(int index)
{
  const blobDef *b = modDoc.blob;
  return b && index >= 0 && index < b->count ? b->components[index] : NULL;
}

int blobSelectionCount()
{
  return listCount(modDoc.selection);
}

int blobIsSelected(int index)
{
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (((const selectionDef *)l->item)->index == index)
      return 1;
  return 0;
}

void blobSelectAdd(int index)
{
  selectionDef *s = selectionNew(NULL);
  if (!s)
    return;
  s->index = index;
  if (!listAppend(&modDoc.selection, s))
    selectionFree(s);
}

void blobSelectOnly(int index)
{
  selectionClear(&modDoc);
  blobSelectAdd(index);
}

int blobSingleSelected()
{
  if (listCount(modDoc.selection) != 1)
    return -1;
  int index = ((const selectionDef *)modDoc.selection->item)->index;
  return blobComponentAt(index) ? index : -1;
}

int blobComponentKind()
{
  const blobCompDef *c = blobComponentAt(blobSingleSelected());
  return c ? c->kind : -1;
}

// ---- tool choices ----------------------------------------------------------------------------------

int blobSelect() { return blobSetTool(TOOL_BLOB_SELECT); }
int blobMove() { return blobSetTool(TOOL_BLOB_MOVE); }
int blobRotate() { return blobSetTool(TOOL_BLOB_ROTATE); }
int blobScale() { return blobSetTool(TOOL_BLOB_SCALE); }
int blobSphere() { return blobSetTool(TOOL_BLOB_SPHERE); }
int blobEllipse() { return blobSetTool(TOOL_BLOB_ELLIPSE); }
int blobDup() { return blobSetTool(TOOL_BLOB_DUP); }

// ---- commands --------------------------------------------------------------------------------------

int blobSpline() { return blobSetTool(TOOL_BLOB_SELECT); }
int blobFace() { return blobSetTool(TOOL_BLOB_SELECT); }

// A face component around mesh, appended and selected alone.
static int addMeshComponent(const char *message, obj3dDef *mesh)
{
  if (!modDoc.blob || !mesh) {
    obj3dFree(mesh);
    return blobSetTool(TOOL_BLOB_SELECT);
  }
  blobUndo(message);
  blobFaceDef *face = (blobFaceDef *)blobFaceNew(10.0f, 2.0f);
  if (face) {
    face->mesh = mesh;
    if (blobAddComponent(modDoc.blob, face))
      blobSelectOnly(modDoc.blob->count - 1);
    else
      face->free(face);
  } else {
    obj3dFree(mesh);
  }
  blobPreviewRefresh();
  refreshAll();
  return blobSetTool(TOOL_BLOB_SELECT);
}

int blobCube()
{
  const vec3dDef size = {20.0f, 20.0f, 20.0f};
  return addMeshComponent("Add Cube", obj3dNewBox(&size, 1, 1, 1));
}

int blobCylinder()
{
  return addMeshComponent("Add Cylinder", obj3dNewCylinder(20.0f, 30.0f, 1, modDoc.splineRes, 1, 1));
}

int blobCone()
{
  return addMeshComponent("Add Cone", obj3dNewCone(20.0f, 20.0f, modDoc.splineRes, 1));
}

int blobEdit() { return blobSetTool(TOOL_BLOB_SELECT); }

int blobDelete()
{
  blobUndo("Delete");
  logPrintInt("blob: delete %d components", listCount(modDoc.selection));
  // Each removal moves the later components down one place: the records
  // still to come follow them.
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const int gone = ((const selectionDef *)l->item)->index;
    if (!blobComponentAt(gone))
      continue;
    blobRemoveComponent(modDoc.blob, gone);
    for (listDef *k = l->next; k; k = k->next) {
      selectionDef *s = (selectionDef *)k->item;
      if (s->index > gone)
        s->index--;
      else if (s->index == gone)
        s->index = -1;  // the same component twice: already gone
    }
  }
  selectionClear(&modDoc);
  blobPreviewRefresh();
  return blobSetTool(TOOL_BLOB_SELECT);
}

int blobView()
{
  if (modDoc.blobPreviewOn) {
    modDoc.blobPreviewOn = 0;
    freePreview();
  } else {
    logPrintFloat("blob: 3d view, step = %g", modDoc.blobPreviewStep);
    modDoc.blobPreviewOn = 1;
    blobPreviewRefresh();
  }
  blobSetTool(TOOL_BLOB_SELECT);
  if (viewHooks.refreshViews)
    viewHooks.refreshViews();
  return 1;
}

int blobLoad()
{
  char *path = fileSelectDialog("*.blb", 0);
  if (!path || !path[0] || !modDoc.blob)
    return 1;
  logPrintStr("blob: import file %s", path);
  blobUndo("Import");
  int skipped = 0;
  if (blobReadText(modDoc.blob, path, &skipped))
    selectionClear(&modDoc);  // the records named the replaced components
  if (skipped) {
    char text[160];
    snprintf(text, sizeof text, "Line %d of the file is no sphere line: it was skipped, as any other such line.",
             skipped);
    warningDialog("Import", text, "Ok", NULL, NULL);
  }
  return blobSetTool(TOOL_BLOB_SELECT);
}

static bool inScene(const modObjDef *obj)
{
  for (listDef *n = modDoc.objects; obj && n; n = n->next)
    if (n->item == obj)
      return true;
  return false;
}

int blobOk()
{
  char initial[32];
  snprintf(initial, sizeof initial, "%g", modDoc.blobPreviewStep);
  const char *answer = inputDialog("Blob", "Evaluation grid step :", initial);
  float step = answer ? strtof(answer, NULL) : 0.0f;
  logPrintFloat("blob: create object, step = %g", step);
  modObjDef *target = modDoc.editExisting && inScene(modDoc.editObject) ? modDoc.editObject : NULL;
  if (modDoc.blob)
    modObjBlob(&modDoc, modDoc.blob, step, target);
  modDoc.editExisting = 0;
  modDoc.editObject = NULL;
  freePreview();
  blobFree(modDoc.blob);
  modDoc.blob = NULL;
  blobSetTool(TOOL_OBJ_SELECT);
  refreshAll();
  return 1;
}

int blobCancel()
{
  freePreview();
  blobFree(modDoc.blob);
  modDoc.blob = NULL;
  logPrint("blob: cancel");
  blobSetTool(TOOL_OBJ_SELECT);
  refreshAll();
  return 1;
}

// ---- files -----------------------------------------------------------------------------------------

int blobFileSave()
{
  char *path = fileSelectDialog("*.3db", 1);
  if (!path || !path[0])
    return 1;
  char *tmp = NULL;
  FILE *f = fileCreateBeside(path, &tmp);
  if (!f) {
    warningDialog("Error", "Unable to open the file !", "Ok", NULL, NULL);
    return 1;
  }
  int ok = modDoc.blob ? blobChunkWrite(f, modDoc.blob) : 0;
  fileReplaceWith(f, tmp, path, ok, 0);
  memFree(tmp);
  return 1;
}

int blobFileLoad()
{
  char *path = fileSelectDialog("*.3db", 0);
  if (!path || !path[0])
    return 1;
  FILE *f = fileOpen(path, "rb");
  if (!f) {
    warningDialog("Error", "Unable to open the file !", "Ok", NULL, NULL);
    return 1;
  }
  char tag[8];
  if (fread(tag, 1, sizeof tag, f) != sizeof tag || memcmp(tag, "blob3d  ", sizeof tag) != 0) {
    fclose(f);
    warningDialog("Error", "Not a Zevora blob File !", "Ok", NULL, NULL);
    return 1;
  }
  // Read into a fresh blob: a damaged chunk leaves the edited one whole.
  rewind(f);
  chunkHeaderDef h;
  blobDef *read = blobNew(0.0f);
  int ok = read && chunkHeaderRead(f, &h, chunkFileRemaining(f)) && blobChunkRead(f, &h, read);
  fclose(f);
  if (!ok) {
    blobFree(read);
    warningDialog("Error", "The blob file is damaged !", "Ok", NULL, NULL);
    return 1;
  }
  blobUndo("Load");
  selectionClear(&modDoc);
  blobFree(modDoc.blob);
  modDoc.blob = read;
  return 1;
}
