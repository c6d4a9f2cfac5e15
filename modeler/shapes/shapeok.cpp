// Proceed and Cancel of the 2D shape and 3D curve modes (see shapemode.h).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "curve2d.h"
#include "curve3d.h"
#include "inputdlg.h"
#include "list.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "modprim.h"
#include "msgdlg.h"
#include "obj3d.h"
#include "poly3d.h"
#include "shape2d.h"
#include "shapeface.h"
#include "shapegen.h"
#include "shapeint.h"
#include "shapemode.h"
#include "toolid.h"
#include "view.h"

// A borrowing mode takes the button: the point hooks and the other
// button's hook are dropped first; the pressed button's hook, when set,
// runs alone, once.  True when it ran.
static bool hookTookIt(bool proceed)
{
  modDoc.curveHookPointAdded = NULL;
  modDoc.curveHookPointRemoved = NULL;
  void (**pressed)(void *) = proceed ? &modDoc.curveHookOk : &modDoc.curveHookCancel;
  if (proceed)
    modDoc.curveHookCancel = NULL;
  else
    modDoc.curveHookOk = NULL;
  void (*fn)(void *) = *pressed;
  if (!fn)
    return false;
  fn(modDoc.curveHookContext);
  *pressed = NULL;
  return true;
}

static bool inScene(const modObjDef *obj)
{
  for (listDef *n = modDoc.objects; obj && n; n = n->next)
    if (n->item == obj)
      return true;
  return false;
}

// The object Proceed rebuilds: editObject while it is still in the scene.
static modObjDef *target()
{
  return modDoc.editExisting && inScene(modDoc.editObject) ? modDoc.editObject : NULL;
}

// The builders' copy of the set's first shape.
static shape2dDef *firstShape()
{
  const shapeSetDef *set = modDoc.shapeSet;
  return set && set->count > 0 ? shape2dCopy(set->shapes[0]) : NULL;
}

static void dropShapes()
{
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = NULL;
  modDoc.selectedShape = NULL;
}

static void dropCurve()
{
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = NULL;
}

// The open profile's lathe: the axis asked for, x, y or from the first
// curve's end points to its start.
static void latheOpen(modObjDef *obj, int s)
{
  int answer = warningDialog("Lathe", "Choose the axis of rotation : ", "X", "Y", "Defined by the two end points");
  float ax = 1.0f, ay = 0.0f;
  const curve2dDef *c = modDoc.shapeSet->shapes[0]->count > 0 ? modDoc.shapeSet->shapes[0]->curves[0] : NULL;
  if (answer == 3 && c && c->count > 0) {
    ax = c->points[0].x - c->points[c->count - 1].x;
    ay = c->points[0].y - c->points[c->count - 1].y;
    logPrint("  end points axis");
  } else if (answer == 2) {
    ax = 0.0f;
    ay = 1.0f;
    logPrint("  y axis");
  } else {
    logPrint("  x axis");
  }
  modObjLatheAxis(&modDoc, obj, ax, ay, firstShape(), s, s);
}

// The shape step of extrude and skin hands over to the 3D curve editor on
// the object's path, or on a new 10 long segment along z.
static int openPath(const char *log, int pathKind)
{
  logPrint(log);
  modDoc.buildKind = pathKind;
  modObjDef *obj = target();
  curve3dDef *path = obj && obj->def.curve ? curve3dCopy(obj->def.curve) : curve3dNewSegment(10.0f);
  dropCurve();
  modDoc.curve3d = path;
  return viewSetTool(TOOL_CURVE3D_SELECT);
}

// Every shape as a slab 1 thick, all in one new mesh object "poly %02d";
// shapes that give no slab are left out.
static void buildSlabs(int s)
{
  obj3dDef *mesh = NULL;
  for (int i = 0; i < modDoc.shapeSet->count; i++) {
    obj3dDef *slab = shape2dToSlab(modDoc.shapeSet->shapes[i], s / 2, 1.0f);
    if (!slab)
      continue;
    if (!mesh) {
      mesh = slab;
      continue;
    }
    obj3dMerge(mesh, slab);
    obj3dFree(slab);
  }
  if (!mesh)
    return;
  char name[32];
  snprintf(name, sizeof name, "poly %02d", modDoc.objectCounter++);
  modObjNew(&modDoc, CSG3D_MESH, name, mesh);
}

// The object a build made: the builders select it, and the editors clear
// the selection first, so none when nothing was made.
static modObjDef *built() { return selectionFirstObject(&modDoc); }

int curve2dOk()
{
  if (hookTookIt(true))
    return 1;
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  if (!modDoc.shapeSet || modDoc.shapeSet->count == 0) {
    dropShapes();
    return viewSetTool(TOOL_OBJ_SELECT);
  }
  int s = modDoc.splineRes;
  modObjDef *obj = target();
  switch (modDoc.buildKind) {
    case BUILD_LATHE: {
      logPrint("shape2d: add lathe");
      int recorded = viewUndoBeforeBuild(obj, "Edit lathe");
      if (modDoc.shapeFromObject)
        modObjLathe(&modDoc, obj, firstShape(), s, s);
      else
        latheOpen(obj, s);
      viewUndoAfterBuild(obj, recorded, built(), "Add lath");
      break;
    }
    case BUILD_EXTRUDE: return openPath("curve2d: open extrude path", BUILD_EXTRUDE_PATH);
    case BUILD_SKIN: return openPath("curve2d: open skin path", BUILD_SKIN_PATH);
    case BUILD_POLYGON: {
      int answer = warningDialog("polygon", "Do you want an object with :", "2 sides", "1 side", NULL);
      logPrintInt("shape2d: add %d sided face", 3 - answer);
      int recorded = viewUndoBeforeBuild(obj, "Edit polygon");
      if (answer == 1)
        modObjFaceTwoSided(&modDoc, obj, firstShape(), s);
      else
        modObjFaceOneSided(&modDoc, obj, firstShape(), s);
      viewUndoAfterBuild(obj, recorded, built(), "Add polygon");
      break;
    }
    case BUILD_PYRAMID: {
      logPrint("shape2d: add pyramid");
      int recorded = viewUndoBeforeBuild(obj, "Edit pyramid");
      modObjPyramid(&modDoc, obj, firstShape(), s);
      viewUndoAfterBuild(obj, recorded, built(), "Add pyramid");
      break;
    }
    default:
      buildSlabs(s);
      viewUndoAfterBuild(NULL, 0, built(), "Add polygon");
      break;
  }
  dropShapes();
  modDoc.editObject = NULL;
  viewRefreshAll();
  return viewSetTool(TOOL_OBJ_SELECT);
}

int curve2dPtOk()
{
  if (!modDoc.shapeFromObject)
    return curve2dOk();
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

int curve2dCancel()
{
  if (hookTookIt(false))
    return 1;
  dropShapes();
  selectionClear(&modDoc);
  viewUndoDropEditorSteps(UNDO_ANY_EDITOR);
  return viewSetTool(TOOL_OBJ_SELECT);
}

int curve3dPtCancel()
{
  if (hookTookIt(false))
    return 1;
  // The path of an extrusion or a skin takes its shapes' steps with it.
  viewUndoDropEditorSteps(UNDO_ANY_EDITOR);
  return viewSetTool(TOOL_OBJ_SELECT);
}

// Copies of editObject along curve3d: n of them at equal arc lengths of its
// polyline, the first at its start and the last at its end; the object's
// point (centre x, centre y, centre z - max z) goes onto each.
static void duplicateAlong(int n)
{
  poly3dDef *poly = curve3dToPoly3d(modDoc.curve3d, 36);
  if (!poly)
    return;
  logPrintInt("curve3d: dup %d obj on 3d curve", n);
  const point3dDef *p = poly->points;
  float total = 0.0f;
  for (int j = 0; j + 1 < poly->count; j++)
    total += sqrtf((p[j + 1].x - p[j].x) * (p[j + 1].x - p[j].x) + (p[j + 1].y - p[j].y) * (p[j + 1].y - p[j].y) +
                   (p[j + 1].z - p[j].z) * (p[j + 1].z - p[j].z));
  const modObjDef *src = modDoc.editObject;
  vec3dDef from = {src->center.x, src->center.y, src->center.z - src->max.z};
  vec3dDef dir = {0.0f, 0.0f, 1.0f};
  modDocNamesBegin(&modDoc);
  for (int i = 0; i < n && poly->count > 0; i++) {
    float d = (float)i * total / (float)(n - 1);
    float start = 0.0f, len = 0.0f;
    int j = 0;
    for (; j + 1 < poly->count; j++) {
      len = sqrtf((p[j + 1].x - p[j].x) * (p[j + 1].x - p[j].x) + (p[j + 1].y - p[j].y) * (p[j + 1].y - p[j].y) +
                  (p[j + 1].z - p[j].z) * (p[j + 1].z - p[j].z));
      if (d <= start + len || j + 2 >= poly->count)
        break;
      start += len;
    }
    vec3dDef to = {p[j].x, p[j].y, p[j].z};
    if (j + 1 < poly->count) {
      float t = len > 0.0f ? (d - start) / len : 0.0f;
      to.x = (1.0f - t) * p[j].x + t * p[j + 1].x;
      to.y = (1.0f - t) * p[j].y + t * p[j + 1].y;
      to.z = (1.0f - t) * p[j].z + t * p[j + 1].z;
    }
    modObjDef *copy = modObjDupNamed(&modDoc, src);
    if (!copy)
      break;
    modObjAlign(copy, &from, &dir, &to, &dir);
    listAppend(&modDoc.objects, copy);
  }
  modDocNamesEnd();
  poly3dFree(poly);
}

static int duplicateOnCurve()
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_OBJ_DUP);
  int n = atoi(inputDialog("Duplicate", "Nb objects on Curve :", "3"));
  int before = listCount(modDoc.objects);
  if (n > 2 && inScene(modDoc.editObject))
    duplicateAlong(n);
  // The copies went to the end of the list: one step takes them all back.
  std::vector<modObjDef *> copies;
  for (listDef *node = modDoc.objects; node; node = node->next)
    if (before-- <= 0)
      copies.push_back((modObjDef *)node->item);
  if (!copies.empty())
    viewUndoRecordObjects(UNDO_ADDED, copies.data(), (int)copies.size(), "Duplicate on curve", TOOL_OBJ_DUP);
  dropCurve();
  viewSetTool(TOOL_OBJ_DUP);
  viewRefreshAll();
  return 1;
}

// The path step builds: the point records go, the new object is selected.
static void leavePoints()
{
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
}

int curve3dPtOk()
{
  if (hookTookIt(true))
    return 1;
  int s = modDoc.splineRes;
  switch (modDoc.buildKind) {
    case BUILD_EXTRUDE_PATH: {
      logPrint("curve3d: add extrude");
      leavePoints();
      int answer = warningDialog("Extrude", "Do you want to convert the end faces to convex faces ?", "Yes", "No", NULL);
      modObjDef *obj = target();
      int recorded = viewUndoBeforeBuild(obj, "Edit extrude");
      modObjExtrude(&modDoc, answer == 1, obj, firstShape(), s, curve3dCopy(modDoc.curve3d), s);
      dropShapes();
      dropCurve();
      modDoc.editObject = NULL;
      viewUndoAfterBuild(obj, recorded, built(), "Add extrude");
      break;
    }
    case BUILD_SKIN_PATH: {
      logPrint("curve3d: add skin");
      leavePoints();
      modObjDef *obj = target();
      int recorded = viewUndoBeforeBuild(obj, "Edit skin");
      modObjSkin(&modDoc, 1, 1, obj, firstShape(), s, curve3dCopy(modDoc.curve3d), s);
      dropShapes();
      dropCurve();
      modDoc.editObject = NULL;
      viewUndoAfterBuild(obj, recorded, built(), "Add skin");
      break;
    }
    case BUILD_DUP: return duplicateOnCurve();
    default: break;
  }
  // The new object shows in the views and the browser.
  viewRefreshAll();
  return viewSetTool(TOOL_OBJ_SELECT);
}
