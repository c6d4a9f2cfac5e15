// Material files, the replace dialog and the material chooser.
#include "matfile.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "chunk.h"
#include "filesel.h"
#include "material.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "obj3d.h"
#include "paths.h"
#include "scenemat.h"
#include "selist.h"
#include "stddlg.h"
#include "zvmem.h"

// Saves and loads the scene's materials as a run of chunks, and runs two modal dialogs: one swaps
// a material on chosen objects, the other picks a material. Loading goes from the path through the
// chunk reader to a merge that drops, renames or adds each material. The dialogs share one static
// state block whose button callbacks only record the outcome and close the window; the function
// that opened the dialog acts on it once the modal loop returns. List rows are positions in the
// document's lists, so those lists must keep their order while a dialog is up.
materialDialogsDef materialDialogs;

static materialDialogsDef &M = materialDialogs;

// ---- files ---------------------------------------------------------------------------------

int materialFileWriteStream(FILE *f, listDef *materials)
{
  // Materials with ids 0 and 1 are left out, so a scene holding only those writes nothing and
  // still succeeds. The first failed write ends the loop and leaves the stream partly written.
  for (listDef *l = materials; l; l = l->next) {
    const rawMaterialDef *m = (const rawMaterialDef *)l->item;
    if (m->id != 0 && m->id != 1 && !rawMaterialChunkWrite(f, m))
      return 0;
  }
  return 1;
}

// The fifteen shading bytes from ambient to doubleSided.
static_assert(offsetof(rawMaterialDef, doubleSided) - offsetof(rawMaterialDef, ambient) == 14,
              "the shading bytes lie together");
// The last shading byte lies 14 past the first, so 15 bytes are compared. Id and name take no
// part. A field added inside this run trips the assertion above, and the count here must then
// change with it.
static int sameShading(const rawMaterialDef *a, const rawMaterialDef *b)
{
  return memcmp(a->ambient, b->ambient, 15) == 0;
}

// A missing name equals an empty one, so two unnamed materials count as namesakes.
static int sameName(const char *a, const char *b)
{
  return strcmp(a ? a : "", b ? b : "") == 0;
}

// The loaded material into the list, or dropped when a material of its name
// has its shading.
static int mergeMaterial(listDef **materials, rawMaterialDef *m, int *nextId)
{
  // The search stops at the first namesake, and only that one's shading is compared. The function
  // owns m from here on: each path either puts it in the list or frees it.
  rawMaterialDef *twin = NULL;
  for (listDef *l = *materials; l && !twin; l = l->next)
    if (sameName(((rawMaterialDef *)l->item)->name, m->name))
      twin = (rawMaterialDef *)l->item;
  if (twin && sameShading(twin, m)) {
    // Dropping the duplicate counts as success and uses up no id.
    sceneMaterialFree(m);
    return 1;
  }
  m->id = (*nextId)++;
  if (twin) {
    // The 16 spare bytes hold the longest int in decimal, 11 characters with its sign, and the
    // terminator.
    char *name = (char *)memAlloc(strlen(m->name ? m->name : "") + 16);
    if (!name) {
      sceneMaterialFree(m);
      return 0;
    }
    // The new id serves as suffix: a second "Gold" with other shading that gets id 7 becomes
    // "Gold7".
    sprintf(name, "%s%d", m->name ? m->name : "", m->id);
    memFree(m->name);
    m->name = name;
  }
  if (!listAdd(materials, m)) {
    sceneMaterialFree(m);
    return 0;
  }
  return 1;
}

// Materials are merged one by one as they are read, so a failure halfway leaves the earlier ones
// in the list. The caller's nextId moves on with each one added.
int materialFileReadStream(FILE *f, listDef **materials, int *nextId)
{
  chunkReaderDef kids = chunkReaderOf(f, chunkFileRemaining(f));
  chunkHeaderDef h;
  while (chunkNext(&kids, &h)) {
    // The position just after the header plus the payload length gives the chunk's end, against
    // which the reader's final position is checked below.
    long end = ftell(f) + h.length;
    // Chunks of other kinds are stepped over, so a file may mix materials with other data.
    if (!chunkIs(&h, "rawmat3d")) {
      if (!chunkSkip(f, &h))
        return 0;
      continue;
    }
    rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
    if (!m)
      return 0;
    // A read that succeeds but stops short of the chunk's end, or runs past it, counts as damage
    // too, since the next header would be read from the wrong place.
    if (!rawMaterialChunkRead(f, &h, m) || ftell(f) != end) {
      sceneMaterialFree(m);
      return 0;
    }
    if (!mergeMaterial(materials, m, nextId))
      return 0;
  }
  // The loop ends both at the end of the data and on a bad header; the failed flag tells them
  // apart.
  return !kids.failed;
}

static void cannotOpen()
{
  warningDialog("Zevora", "Unable to open the file", "OK", NULL, NULL);
}

// The data goes to a temporary file beside the target, and the write result is handed to
// fileReplaceWith, which decides the final outcome. The temporary name is freed here either way.
int materialFileSaveTo(const char *path)
{
  char *tmp = NULL;
  FILE *f = fileCreateBeside(path, &tmp);
  if (!f) {
    cannotOpen();
    return 0;
  }
  int ok = materialFileWriteStream(f, modDoc.materials);
  ok = fileReplaceWith(f, tmp, path, ok, 0);
  memFree(tmp);
  if (!ok)
    warningDialog("Zevora", "Unable to write the file", "OK", NULL, NULL);
  return ok;
}

int materialFileLoadFrom(const char *path)
{
  int nextId = 0;
  // Numbering starts one above the highest id in use: with ids 0, 1 and 5 the first material added
  // gets 6.
  for (listDef *l = modDoc.materials; l; l = l->next) {
    int id = ((rawMaterialDef *)l->item)->id;
    if (id + 1 > nextId)
      nextId = id + 1;
  }
  FILE *f = fileOpen(path, "rb");
  if (!f) {
    cannotOpen();
    return 0;
  }
  int ok = materialFileReadStream(f, &modDoc.materials, &nextId);
  fclose(f);
  if (!ok)
    warningDialog("Zevora", "The material file is damaged: only the materials before the damage were loaded.",
                  "OK", NULL, NULL);
  return ok;
}

// An empty path from the file dialog means there is nothing to do. The return value is 1 whatever
// happened; failures are reported by warning boxes instead.
int materialFileSave()
{
  const char *path = fileSelectDialog("*.mat", 1);
  if (path[0])
    materialFileSaveTo(path);
  return 1;
}

int materialFileLoad()
{
  const char *path = fileSelectDialog("*.mat", 0);
  if (path[0])
    materialFileLoadFrom(path);
  return 1;
}

// ---- shared by the dialogs ---------------------------------------------------------------------

const char **materialNameArray()
{
  // Only the array belongs to the caller; the strings are still the materials' own, so it must not
  // be used after a material is renamed or freed. The extra zeroed entry leaves a NULL after the
  // last name.
  int n = listCount(modDoc.materials), i = 0;
  const char **names = (const char **)memCalloc(n + 1, sizeof(char *));
  if (names)
    for (listDef *l = modDoc.materials; l; l = l->next) {
      const char *name = ((rawMaterialDef *)l->item)->name;
      names[i++] = name ? name : "";
    }
  return names;
}

static void prompt(graphObjDef *w, const char *label, int left, int top)
{
  stdDialogWidget(w, GO_PROMPT, left, top, 150, 14);
  w->prompt.label = label;
}

// Gives the list row of the n-th selected entry, or -1 when there are not that many.
static int selectedAt(const graphObjDef *list, int n)
{
  const goSelectListDef &l = list->selectList;
  return n < l.selCount && l.selection ? l.selection[n] : -1;
}

// ---- replace ---------------------------------------------------------------------------------

static int replacePressed(graphObjDef *)
{
  M.replaced = 1;
  dialogClose(M.replaceDlg.windowKey);
  return 0;
}

static int replaceCancelled(graphObjDef *)
{
  M.replaced = 0;
  dialogClose(M.replaceDlg.windowKey);
  return 0;
}

// Reads the selections left in the three lists, so it must run before they are freed. Rows are
// turned back into materials and objects by position.
static void replaceOnObjects()
{
  rawMaterialDef *a = (rawMaterialDef *)listNth(&modDoc.materials, selectedAt(&M.replaceList, 0));
  rawMaterialDef *b = (rawMaterialDef *)listNth(&modDoc.materials, selectedAt(&M.withList, 0));
  if (!a || !b)
    return;
  for (int k = 0; k < M.objectsList.selectList.selCount; k++) {
    modObjDef *obj = (modObjDef *)listNth(&modDoc.objects, selectedAt(&M.objectsList, k));
    if (!obj)
      continue;
    obj3dDef *mesh = &obj->mesh;
    // Faces are matched by material id, not by pointer, and faces without a material are left
    // alone.
    for (int i = 0; i < mesh->nbFaces; i++)
      if (face3dMaterial(&mesh->faces[i]) && face3dMaterial(&mesh->faces[i])->id == a->id)
        face3dSetMaterial(&mesh->faces[i], b);
    // The smooth group belongs to the material, so smoothing is worked out again after the faces
    // change.
    obj3dSmoothByGroup(mesh);
  }
}

void materialReplaceDialog(int materialId)
{
  if (M.replaceDlg.isOpen)
    return;
  if (!modDoc.objects) {
    warningDialog("Zevora", "There is no Object in the current scene", "Ok", NULL, NULL);
    return;
  }
  // Each column is (471 - 20) / 3 = 150 wide, which puts the three at 5, 160 and 315.
  const int W = 471, H = 227, w3 = (W - 20) / 3;
  memset(&M.replaceDlg, 0, sizeof M.replaceDlg);
  // Cleared before the dialog runs, so closing it by any way other than Replace changes nothing.
  M.replaced = 0;
  M.materialNames = materialNameArray();
  int n = listCount(modDoc.objects), i = 0, row = 0;
  M.objectNames = (const char **)memCalloc(n + 1, sizeof(char *));
  if (M.materialNames && M.objectNames) {
    for (listDef *l = modDoc.objects; l; l = l->next) {
      const char *name = ((modObjDef *)l->item)->def.name;
      M.objectNames[i++] = name ? name : "";
    }
    i = 0;
    // Finds the row of the requested material; an unknown id leaves row 0.
    for (listDef *l = modDoc.materials; l; l = l->next, i++)
      if (((rawMaterialDef *)l->item)->id == materialId)
        row = i;
    prompt(&M.replaceLabel, "Replace Material :", 5, 5);
    prompt(&M.withLabel, "With Material :", w3 + 10, 5);
    prompt(&M.objectsLabel, "On Objects :", 2 * w3 + 15, 5);
    graphObjDef *lists[] = {&M.replaceList, &M.withList, &M.objectsList};
    for (int k = 0; k < 3; k++) {
      stdDialogWidget(lists[k], GO_SELECT_LIST, 5 + k * (w3 + 5), 30, w3, H - 70);
      lists[k]->selectList.maxSelected = 1;
      lists[k]->selectList.minSelected = 1;
      lists[k]->selectList.items = k < 2 ? M.materialNames : M.objectNames;
    }
    // Both material lists start on the same row, so the user has to pick another replacement for
    // the command to have an effect.
    selectListAdd(&M.replaceList, row);
    selectListAdd(&M.withList, row);
    // Any number of objects may be selected, even none, and all start selected.
    M.objectsList.selectList.maxSelected = n;
    M.objectsList.selectList.minSelected = 0;
    for (int k = 0; k < n; k++)
      selectListAdd(&M.objectsList, k);
    stdDialogButton(&M.replaceButton, "Replace", replacePressed, 5, H - 30, 70, 20);
    stdDialogButton(&M.replaceCancel, "Cancel", replaceCancelled, 90, H - 30, 70, 20);
    for (graphObjDef *w : {&M.replaceLabel, &M.withLabel, &M.objectsLabel, &M.replaceList, &M.withList,
                           &M.objectsList, &M.replaceButton, &M.replaceCancel})
      dialogAddObj(&M.replaceDlg, w);
    if (dialogOpen(&M.replaceDlg, 4, 4, "Replace Material On Objects", W, H))
      stdDialogModalLoop(&M.replaceDlg);
    dialogFreeObjs(&M.replaceDlg);
    if (M.replaced)
      replaceOnObjects();
  }
  for (graphObjDef *w : {&M.replaceList, &M.withList, &M.objectsList})
    selectListFreeSelection(w);
  memFree(M.materialNames);
  memFree(M.objectNames);
  M.materialNames = M.objectNames = NULL;
}

// ---- choose -----------------------------------------------------------------------------------

// Reversed, so that listSort's descending order is ascending by name.
int materialCompareNames(void *a, void *b)
{
  const char *na = ((rawMaterialDef *)a)->name, *nb = ((rawMaterialDef *)b)->name;
  return strcmp(nb ? nb : "", na ? na : "");
}

static int chooseSelected(graphObjDef *w)
{
  M.chosen = (rawMaterialDef *)listNth(&modDoc.materials, selectedAt(w, 0));
  return 1;
}

static int chooseOk(graphObjDef *)
{
  dialogClose(M.chooseDlg.windowKey);
  return 0;
}

static int chooseCancel(graphObjDef *)
{
  M.chosen = NULL;
  dialogClose(M.chooseDlg.windowKey);
  return 0;
}

// The close box chooses nothing.
static int chooseClosed(dialogDef *)
{
  M.chosen = NULL;
  return 1;
}

rawMaterialDef *materialChoose()
{
  if (M.chooseDlg.isOpen)
    return NULL;
  const int W = 400, H = 280;
  memset(&M.chooseDlg, 0, sizeof M.chooseDlg);
  // Sorts the document's own list, not a copy. It must come before the names are gathered, so that
  // a row number finds the same material in both.
  listSort(&modDoc.materials, materialCompareNames);
  // Matches the row 0 preselected below, so Ok without a click returns the first material, or NULL
  // when the list is empty.
  M.chosen = modDoc.materials ? (rawMaterialDef *)modDoc.materials->item : NULL;
  const char **names = materialNameArray();
  if (names) {
    prompt(&M.chooseLabel, "material List :", 5, 5);
    stdDialogWidget(&M.chooseList, GO_SELECT_LIST, 5, 25, W - 10, H - 65);
    M.chooseList.selectList.maxSelected = 1;
    M.chooseList.selectList.minSelected = 1;
    M.chooseList.selectList.items = names;
    M.chooseList.selectList.callback = chooseSelected;
    selectListAdd(&M.chooseList, 0);
    stdDialogButton(&M.chooseOk, "Ok", chooseOk, 10, H - 30, 70, 20);
    stdDialogButton(&M.chooseCancel, "Cancel", chooseCancel, 90, H - 30, 70, 20);
    for (graphObjDef *w : {&M.chooseLabel, &M.chooseList, &M.chooseOk, &M.chooseCancel})
      dialogAddObj(&M.chooseDlg, w);
    M.chooseDlg.closeHook = chooseClosed;
    if (!dialogOpen(&M.chooseDlg, 4, 4, "Material Properties", W, H))
      M.chosen = NULL;
    else
      stdDialogModalLoop(&M.chooseDlg);
    dialogFreeObjs(&M.chooseDlg);
  } else {
    M.chosen = NULL;
  }
  selectListFreeSelection(&M.chooseList);
  memFree(names);
  return M.chosen;
}

// Open windows are closed before their widgets are freed, and the final clearing comes last
// because the steps before it still need the pointers.
void materialDialogsReset()
{
  for (dialogDef *d : {&M.replaceDlg, &M.chooseDlg}) {
    if (d->isOpen)
      dialogClose(d->windowKey);
    dialogFreeObjs(d);
  }
  for (graphObjDef *w : {&M.replaceList, &M.withList, &M.objectsList, &M.chooseList})
    selectListFreeSelection(w);
  memFree(M.materialNames);
  memFree(M.objectNames);
  memset(&M, 0, sizeof M);
}
