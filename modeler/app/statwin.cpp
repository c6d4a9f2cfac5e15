// The statistics window: counts, per-object details, rename and the
// construction-tree window of the chosen object.
#include "statwin.h"

#include <stdio.h>
#include <string.h>

#include "csg3d.h"
#include "dialog.h"
#include "draw.h"
#include "inputdlg.h"
#include "moddoc.h"
#include "modobj.h"
#include "obj3d.h"
#include "selist.h"
#include "stddlg.h"
#include "treewin.h"
#include "undo.h"
#include "wingraph.h"
#include "zvmem.h"

// Room for the details text with its terminator. statisticsInfo cuts at this size, so lines added
// to the format must still fit.
#define STAT_INFO_SIZE 1024

// One set of static widgets serves the window, so it can be open just once at a time. statObjects
// is the caller's list and is not freed here. statNames and statInfo are allocated per opening,
// but the strings in statNames belong to the objects.
static dialogDef statDlg;
static graphObjDef allFrame, objFrame, arrow, listLabel, infoBox, nameButton, csgButton, okButton, objList;
static graphObjDef labels[4], fields[4];
static listDef *statObjects;
static const char **statNames;
static char *statInfo;
static int statIndex;

// The counts are padded with zeros to six digits, so 12 faces read 000012. The extents are the
// corners obj3dBoundingBox finds for the mesh.
void statisticsInfo(const modObjDef *obj, char *buf, int size)
{
  vec3dDef lo, hi;
  const obj3dDef *m = &obj->mesh;
  obj3dBoundingBox(m, &lo, &hi);
  snprintf(buf, size,
           "num. Faces    : %06d\nnum. Edges    : %06d\nnum. Vertices : %06d\nnum. Textures : %06d\n"
           "Extention:\n  x = %g  -> %g\n  y = %g  -> %g\n  z = %g  -> %g",
           m->nbFaces, m->nbEdges, m->nbVertices, m->nbTextures, lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
}

static modObjDef *chosen()
{
  return statObjects ? (modObjDef *)listNth(&statObjects, statIndex) : NULL;
}

// Also called before the window opens, so that the box already has its text at the first drawing.
// statInfo must be allocated by then.
static void showInfo()
{
  modObjDef *obj = chosen();
  statInfo[0] = 0;
  if (obj)
    statisticsInfo(obj, statInfo, STAT_INFO_SIZE);
  if (!statDlg.isOpen)
    return;
  // The old text is wiped first, since a shorter new one would leave parts of it on screen.
  graphObjPaintBegin(&infoBox);
  goFill(GO_FACE, infoBox.left, infoBox.top, infoBox.left + infoBox.width, infoBox.top + infoBox.height);
  graphObjPaintEnd(&infoBox);
  graphObjDraw(&infoBox);
}

static int listChanged(graphObjDef *w)
{
  // With nothing selected the last index stays, and the box goes on showing that object.
  if (w->selectList.selCount > 0 && w->selectList.selection)
    statIndex = w->selectList.selection[0];
  showInfo();
  return 1;
}

const char *objectRename(modObjDef *obj, const char *name)
{
  // Copied before the old name is freed: a failed copy leaves the object untouched, and name may
  // even be the object's own string.
  char *copy = memStrdup(name);
  if (!copy)
    return NULL;
  // Recorded while the object still holds its old name, which is the state undo has to bring back.
  // A missing name counts as empty, so going from NULL to an empty name makes no step.
  if (strcmp(obj->def.name ? obj->def.name : "", copy) && listContains(&modDoc.objects, obj))
    undoRecordObject(UNDO_CHANGED, obj, "Rename", undoUserTool());
  memFree(obj->def.name);
  obj->def.name = copy;
  return copy;
}

static int nameClick(graphObjDef *)
{
  modObjDef *obj = chosen();
  if (!obj)
    return 1;
  char *answer = inputDialog("Object Name", "Name :", obj->def.name);
  const char *name = objectRename(obj, answer ? answer : "");
  if (!name)
    return 1;
  // objectRename freed the string this row pointed to, so the row must get the new one before the
  // list is drawn again.
  statNames[statIndex] = name;
  graphObjDraw(&objList);
  return 1;
}

static int csgClick(graphObjDef *)
{
  modObjDef *obj = chosen();
  if (!obj)
    return 1;
  treeDrawDef *tree = csg3dTreeView(&obj->def);
  treeWindow(tree);
  // The tree was built for this click alone and is released once treeWindow has returned.
  treeFree(tree);
  if (statDlg.isOpen)
    graphObjDraw(&objList);
  return 1;
}

static int okClick(graphObjDef *)
{
  // Closing ends the modal loop. The buffers are released afterwards in statisticsWindow, not
  // here, while the widgets still use them.
  dialogClose(statDlg.windowKey);
  return 0;
}

static void prompt(graphObjDef *w, const char *label, int left, int top)
{
  stdDialogWidget(w, GO_PROMPT, left, top, 20, 14);
  w->prompt.label = label;
}

void statisticsWindow(listDef *objects)
{
  if (statDlg.isOpen)
    return;
  int count = listCount(objects);
  statInfo = (char *)memCalloc(STAT_INFO_SIZE, 1);
  // The extra entry stays NULL and ends the array, which the list widget gets without a count.
  statNames = (const char **)memCalloc(count + 1, sizeof(char *));
  if (!statInfo || !statNames) {
    memFree(statInfo);
    memFree(statNames);
    statInfo = NULL;
    statNames = NULL;
    return;
  }
  memset(&statDlg, 0, sizeof statDlg);
  statObjects = objects;
  statIndex = 0;
  // In the order of titles, fields and the first four STAT_ values, so the same index serves all
  // of them.
  long sums[4] = {count, 0, 0, 0};
  int i = 0;
  for (listDef *l = objects; l; l = l->next, i++) {
    modObjDef *obj = (modObjDef *)l->item;
    sums[1] += obj->mesh.nbFaces;
    sums[2] += obj->mesh.nbEdges;
    sums[3] += obj->mesh.nbVertices;
    statNames[i] = obj->def.name;
  }
  static const char *const titles[4] = {"Nb. Objects :", "Nb. Faces :", "Nb. Segments :", "Nb. vertices :"};
  stdDialogWidget(&allFrame, GO_FRAME, 10, 10, 130, 250);
  allFrame.frame.title = "All scene";
  dialogAddObj(&statDlg, &allFrame);
  for (int k = 0; k < 4; k++) {
    // Each pair sits 55 below the last: for k = 3 the label is at 205 and the field at 220, ending
    // at 243 inside the frame's 260.
    prompt(&labels[k], titles[k], 20, 40 + 55 * k);
    stdDialogWidget(&fields[k], GO_INPUT, 20, 55 + 55 * k, 110, 23);
    snprintf(fields[k].input.text, GO_INPUT_CHARS, "%ld", sums[k]);
    dialogAddObj(&statDlg, &labels[k]);
    dialogAddObj(&statDlg, &fields[k]);
  }
  prompt(&listLabel, "Object list :", 160, 10);
  stdDialogWidget(&objList, GO_SELECT_LIST, 160, 30, 200, 190);
  objList.selectList.items = statNames;
  objList.selectList.selection = SELECT_LIST_INDEX(0);
  objList.selectList.callback = listChanged;
  prompt(&arrow, "->", 370, 135 - lineHeight / 2);
  stdDialogWidget(&objFrame, GO_FRAME, 400, 10, 290, 250);
  objFrame.frame.title = "Object";
  stdDialogWidget(&infoBox, GO_TEXT_BLOCK, 410, 20, 270, 230);
  infoBox.textBlock.label = statInfo;
  infoBox.textBlock.color = GO_BLACK;
  stdDialogButton(&nameButton, "Name...", nameClick, 160, 230, 70, 20);
  stdDialogButton(&csgButton, "csg...", csgClick, 240, 230, 70, 20);
  stdDialogButton(&okButton, "Ok", okClick, 10, 270, 70, 20);
  graphObjDef *rest[] = {&listLabel, &objList, &arrow, &objFrame, &infoBox, &nameButton, &csgButton, &okButton};
  for (graphObjDef *w : rest)
    dialogAddObj(&statDlg, w);
  showInfo();
  statDlg.modal = 1;
  if (dialogOpen(&statDlg, 4, 4, "3zurir Statistics", 700, 300))
    stdDialogModalLoop(&statDlg);
  // Reached as well when dialogOpen fails, so the buffers are released either way.
  statisticsWindowReset();
}

graphObjDef *statisticsWidget(int which)
{
  if (!statDlg.isOpen)
    return NULL;
  switch (which) {
  case STAT_OBJECTS:
  case STAT_FACES:
  case STAT_SEGMENTS:
  case STAT_VERTICES:
    return &fields[which - STAT_OBJECTS];
  case STAT_LIST:
    return &objList;
  case STAT_INFO:
    return &infoBox;
  case STAT_NAME:
    return &nameButton;
  case STAT_CSG:
    return &csgButton;
  case STAT_OK:
    return &okButton;
  default:
    return NULL;
  }
}

void statisticsWindowReset()
{
  // The widgets point into statNames and statInfo, so the dialog is let go before those two are
  // freed.
  selectListFreeSelection(&objList);
  stdDialogForget(&statDlg);
  memset(&statDlg, 0, sizeof statDlg);
  memFree(statNames);
  memFree(statInfo);
  statNames = NULL;
  statInfo = NULL;
  statObjects = NULL;
  statIndex = 0;
}
