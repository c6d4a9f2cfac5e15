// The object tools and the object popup.
#include "objtools.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "actlog.h"
#include "dialog.h"
#include "menu.h"
#include "modops.h"
#include "tables.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"
#include "zvmem.h"

objToolHooksDef objToolHooks;

// The drag under way, shared by the four views.
static struct {
  modObjDef *dragged;   // select tool: the object whose centre was pressed
  modObjDef *picked;    // pivot tool
  point3dDef atPress;   // select tool: the dragged object's centre at the press; pivot tool: the pivot
  listDef *sources;     // dup: the selection the press duplicated (owned records), until the release
  int counterAtPress;   // dup: the document's name counter at the press
  point3dDef centre;    // move/dup: the selection centre; rotate: the turn's centre; scale: the fixed point
  point3dDef handle;    // rotate and scale: the corner handle
  vec3dDef axis;        // rotate: the view's depth axis
  vec3dDef start;       // rotate: unit direction from the centre to the handle
  point3dDef *backup;   // vertex positions at the press, selection order
  int count;            // vertices in backup; above 0 while a drag is active
  mat3dDef m;           // the transform of the drag
} drag;

static graphObjDef objPopup;

void objToolsReset()
{
  memFree(drag.backup);
  listFreeWith(&drag.sources, selectionFreeItem);
  memset(&drag, 0, sizeof drag);
  if (objPopup.menu.isOpen && objPopup.window)
    popupMenuClose(&objPopup);
  memset(&objPopup, 0, sizeof objPopup);
  memset(&objToolHooks, 0, sizeof objToolHooks);
}

graphObjDef *objectPopupMenu() { return &objPopup; }

// ---- services ----

static int undoStep(int kind, const char *message)
{
  return viewUndoRecord(kind, message, modDoc.toolId);
}

// The select and pivot drags: one step each, recorded at the press and
// kept at the release only when the pointer left the press pixel and the
// object is not as the press found it (a drag away and back may have
// snapped it to the grid; one that went back puts it back exactly).  1
// when the step is kept.
static int releaseStep(const point3dDef &now) { return viewKeepPressStep(!vec3dEqual(&now, &drag.atPress)); }

static void runHook(graphObjCallbackFn fn)
{
  if (fn)
    fn(NULL);
}

static void infoPoint(const char *head, const vec3dDef &p)
{
  viewInfof(NULL, "%sx=%g\ny=%g\nz=%g", head, p.x, p.y, p.z);
}

// ---- geometry ----

static point3dDef pointOf(const vec3dDef &v)
{
  point3dDef p = {};
  p.x = v.x;
  p.y = v.y;
  p.z = v.z;
  return p;
}

static point3dDef selectionCentrePoint()
{
  vec3dDef c;
  selectionCenter(&c);
  return pointOf(c);
}

static point3dDef selectionCorner()
{
  vec3dDef zero = {0, 0, 0};
  point3dDef b;
  selectionBox(&b, &zero);
  return pointOf(b);
}

// 1 when the pointer is within the pick box of p's pixel.
static int onHandle(graphObjDef *view, const vec3dDef &p, int x, int y)
{
  point3dDef q = pointOf(p);
  viewProjectPoint(view, &q, viewDrawFocal(view));
  int sx, sy;
  viewPointPixel(view, &q, &sx, &sy);
  int t = viewSelBoxSize();
  return sx - t <= x && x <= sx + t && sy - t <= y && y <= sy + t;
}

// The world point under the pointer at p's depth, snapped to the grid when asked.
static vec3dDef pointerAt(graphObjDef *view, const vec3dDef &p, int x, int y, int snap)
{
  point3dDef q = pointOf(p);
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewUnprojectAtDepth(view, x, y, &q);
  vec3dDef r = {q.x, q.y, q.z};
  if (snap)
    viewSnapToGrid(view, &r);
  return r;
}

static void translation(mat3dDef *m, float dx, float dy, float dz)
{
  mat3dIdentity(m);
  m->m[3] = dx;
  m->m[7] = dy;
  m->m[11] = dz;
}

// T(c) x a x T(-c): a about the point c.
static void aboutPoint(mat3dDef *out, const mat3dDef *a, const vec3dDef &c)
{
  mat3dDef to, back, t;
  translation(&to, -c.x, -c.y, -c.z);
  translation(&back, c.x, c.y, c.z);
  mat3dMul(&t, &to, a);
  mat3dMul(out, &t, &back);
}

static modObjDef *selectedObject(listDef *l) { return ((selectionDef *)l->item)->object; }

static int selectedVertexCount()
{
  int n = 0;
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (selectedObject(l))
      n += selectedObject(l)->mesh.nbVertices;
  return n;
}

static int selectedCount() { return listCount(modDoc.selection); }

// ---- the vertex backup ----

// Backs up the selected objects' vertices and starts the drag with M the
// identity; 0 (nothing started) when memory runs out.
static int backupStart(int n)
{
  memFree(drag.backup);
  drag.backup = (point3dDef *)memAlloc((int64_t)n * sizeof(point3dDef));
  drag.count = 0;
  if (!drag.backup)
    return 0;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *o = selectedObject(l);
    for (int i = 0; o && i < o->mesh.nbVertices; i++)
      drag.backup[drag.count++] = point3dOfVertex(o->mesh.vertices[i]);
  }
  mat3dIdentity(&drag.m);
  return 1;
}

// Every backed-up vertex through M into its live position (or the backup
// itself with M NULL).  The selection is the one of the press: nothing
// changes it during a drag.
static void backupApply(const mat3dDef *m)
{
  int k = 0;
  for (listDef *l = modDoc.selection; l && k < drag.count; l = l->next) {
    modObjDef *o = selectedObject(l);
    for (int i = 0; o && i < o->mesh.nbVertices && k < drag.count; i++, k++) {
      point3dDef p = drag.backup[k];
      vertex3dDef *v = &o->mesh.vertices[i];
      if (m) {
        point3dTransformWorld(&p, m);
        v->x = p.world.x, v->y = p.world.y, v->z = p.world.z;
      } else {
        v->x = p.x, v->y = p.y, v->z = p.z;
      }
    }
  }
}

// A press on a transform handle: the undo step and the backup when the
// selection has vertices (else no drag starts).
static void beginDrag(const char *message)
{
  int n = selectedVertexCount();
  if (n > 0) {
    undoStep(UNDO_CHANGED, message);
    backupStart(n);
  }
}

// Hover over a handle: cursor `on` when the pointer is on it.
static void hoverHandle(graphObjDef *view, const vec3dDef &p, int x, int y, int on)
{
  viewSetCursor(onHandle(view, p, x, y) ? on : VIEW_CURSOR_VIEW);
}

static void preview()
{
  backupApply(&drag.m);
  viewRefreshViews();
}

// The backup and the duplicated selection let go.
static void dropBackup()
{
  memFree(drag.backup);
  drag.backup = NULL;
  drag.count = 0;
  listFreeWith(&drag.sources, selectionFreeItem);
}

// The release: positions back from the backup, then the whole transform
// once on every selected object.  A press released where it was, or a drag
// that came back, left the objects as they were: its step goes.
static void commit()
{
  backupApply(NULL);
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (selectedObject(l))
      modObjTransform(selectedObject(l), &drag.m);
  dropBackup();
  viewDropPressStepIfUnchanged();
  viewRefreshAll();
}

// The duplicate tool's press taken back: the copies leave the scene, the
// objects they were made from are the selection again, and the name
// counter is where it was.
static void dropDuplicates()
{
  while (modDoc.selection && modDocRemoveObject(&modDoc, selectedObject(modDoc.selection)))
    ;
  selectionClear(&modDoc);
  modDoc.selection = drag.sources;
  drag.sources = NULL;
  modDoc.objectCounter = drag.counterAtPress;
}

// The cancel of a drag the views ended: what the drag changed goes back as
// the press found it (positions from the backup, duplicates taken away, a
// dragged object as its press's step holds it, a pivot to its place) and
// the press's undo step goes with it.
static void cancelDrag()
{
  if (drag.count > 0)
    backupApply(NULL);
  if (drag.sources)
    dropDuplicates();
  if (drag.dragged) {
    viewRevertPressStep();
  } else {
    if (drag.picked)
      drag.picked->pivot = drag.atPress;
    viewDropPressStep();
  }
  dropBackup();
  drag.dragged = drag.picked = NULL;
  viewRefreshAll();
}

// ---- the common frame ----

// The view made current; a right press opens the popup; the cancel of a
// drag the views ended takes the drag back.  1 when the caller goes on with
// the event.
static int frame(int event, int x, int y, graphObjDef *view)
{
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 0;
  }
  if (view->window)
    selectWindow(*view->window);
  if (event == VIEW_EV_RIGHT_DOWN) {
    openObjectPopup(view, x, y);
    return 0;
  }
  return 1;
}

// ---- select tool (0 and 10) ----

static selectionDef *entryOf(modObjDef *o)
{
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (selectedObject(l) == o)
      return (selectionDef *)l->item;
  return NULL;
}

static void deselect(modObjDef *o)
{
  selectionDef *s = entryOf(o);
  if (s) {
    listRemove(&modDoc.selection, s);
    selectionFree(s);
  }
}

static void selectNext()
{
  if (!modDoc.objects)
    return;
  logPrint("object: select next");
  if (selectedCount() == 1) {
    selectionDef *s = (selectionDef *)modDoc.selection->item;
    listDef *at = modDoc.objects;
    while (at && at->item != s->object)
      at = at->next;
    if (at && at->next) {
      selectionDef *fresh = selectionNew((modObjDef *)at->next->item);
      selectionClear(&modDoc);
      if (fresh)
        listAdd(&modDoc.selection, fresh);
    } else {
      selectionClear(&modDoc);
    }
  } else {
    selectionClear(&modDoc);
    selectionDef *fresh = selectionNew((modObjDef *)modDoc.objects->item);
    if (fresh)
      listAdd(&modDoc.selection, fresh);
  }
  viewRefreshAll();
}

// The first object of the list whose centre is under the pointer.
static modObjDef *objectUnder(graphObjDef *view, listDef *l, int selection, int x, int y)
{
  for (; l; l = l->next) {
    modObjDef *o = selection ? selectedObject(l) : (modObjDef *)l->item;
    if (o && onHandle(view, o->center, x, y))
      return o;
  }
  return NULL;
}

static void selectPress(graphObjDef *view, int x, int y)
{
  modObjDef *o = objectUnder(view, modDoc.selection, 1, x, y);
  if (o) {
    drag.dragged = o;
    drag.atPress = o->center;
    undoStep(UNDO_CHANGED, "Move object");
    return;
  }
  drag.dragged = NULL;
  viewSetCursor(VIEW_CURSOR_VIEW);
  o = objectUnder(view, modDoc.objects, 0, x, y);
  if (!o)
    return;
  if (keyPressed(ZVKEY_RSHIFT) || keyPressed(ZVKEY_SHIFT)) {
    if (entryOf(o)) {
      logPrint("object: remove from selection");
      deselect(o);
    } else {
      logPrint("object: add to selection");
      selectionDef *s = selectionNew(o);
      if (s)
        listAdd(&modDoc.selection, s);
    }
  } else {
    logPrint("object: select object");
    selectionClear(&modDoc);
    selectionDef *s = selectionNew(o);
    if (s)
      listAdd(&modDoc.selection, s);
  }
  viewRefreshAll();
  infoPoint("", selectionCentrePoint());
}

int objSelectTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!frame(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == 'n' || key == 'N')
        selectNext();
      else if (key == ZVKEY_DELETE)
        runHook(objToolHooks.objDel);
      break;
    case VIEW_EV_HOVER:
      if (objectUnder(view, modDoc.selection, 1, x, y)) {
        viewSetCursor(VIEW_CURSOR_MOVE);
      } else {
        viewSetCursor(VIEW_CURSOR_VIEW);
        drag.dragged = NULL;
      }
      break;
    case VIEW_EV_LEFT_DOWN: selectPress(view, x, y); break;
    case VIEW_EV_DRAG:
      if (drag.dragged) {
        modObjDef *o = drag.dragged;
        vec3dDef p = pointerAt(view, o->center, x, y, 1);
        mat3dDef m;
        translation(&m, p.x - o->center.x, p.y - o->center.y, p.z - o->center.z);
        modObjTransform(o, &m);
        viewRefreshAll();
        infoPoint("object :\n", o->center);
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.dragged) {
        // A press released without the pointer leaving its pixel is a
        // click, which deselects; a drag keeps the selection.
        if (!releaseStep(drag.dragged->center)) {
          if (!viewPressLeft())
            deselect(drag.dragged);
          viewRefreshAll();
        }
        drag.dragged = NULL;
        viewSetCursor(VIEW_CURSOR_VIEW);
      }
      break;
  }
  return 1;
}

// ---- pivot tool (6) ----

static modObjDef *pivotUnder(graphObjDef *view, int x, int y)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *o = selectedObject(l);
    if (o && onHandle(view, o->pivot, x, y))
      return o;
  }
  return NULL;
}

int objPivotTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!frame(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_HOVER:
      if (pivotUnder(view, x, y)) {
        viewSetCursor(VIEW_CURSOR_MOVE);
      } else {
        viewSetCursor(VIEW_CURSOR_VIEW);
        drag.picked = NULL;
      }
      break;
    case VIEW_EV_LEFT_DOWN:
      drag.picked = pivotUnder(view, x, y);
      if (!drag.picked) {
        viewSetCursor(VIEW_CURSOR_VIEW);
        break;
      }
      drag.atPress = drag.picked->pivot;
      undoStep(UNDO_CHANGED, "Move pivot");
      break;
    case VIEW_EV_DRAG:
      if (drag.picked) {
        modObjDef *o = drag.picked;
        vec3dDef p = pointerAt(view, o->pivot, x, y, 1);
        o->pivot = pointOf(p);
        viewRefreshAll();
        infoPoint("object :\n", o->pivot);
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.picked)
        releaseStep(drag.picked->pivot);
      drag.picked = NULL;
      viewSetCursor(VIEW_CURSOR_VIEW);
      break;
  }
  return 1;
}

// ---- move (1) and duplicate (4) ----

// A drag event of the move and duplicate tools: the selection centre of the
// press follows the pointer on the grid.
static void translateDrag(graphObjDef *view, int x, int y, int showPointer)
{
  vec3dDef c = drag.centre;
  vec3dDef p = pointerAt(view, c, x, y, 1);
  translation(&drag.m, p.x - c.x, p.y - c.y, p.z - c.z);
  preview();
  infoPoint("", showPointer ? p : c);
}

int objMoveTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!frame(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN)
        runHook(objToolHooks.moveDialog);
      break;
    case VIEW_EV_HOVER:
      hoverHandle(view, selectionCentrePoint(), x, y, VIEW_CURSOR_MOVE);
      break;
    case VIEW_EV_LEFT_DOWN: {
      point3dDef c = selectionCentrePoint();
      if (!onHandle(view, c, x, y))
        break;
      viewSetCursor(VIEW_CURSOR_MOVE);
      drag.centre = c;
      beginDrag("Translate");
      break;
    }
    case VIEW_EV_DRAG:
      if (drag.count > 0)
        translateDrag(view, x, y, 1);
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.count > 0) {
        viewSetCursor(VIEW_CURSOR_VIEW);
        logPrint("object: move object");
        commit();
      }
      break;
  }
  return 1;
}

static void duplicatePress()
{
  drag.counterAtPress = modDoc.objectCounter;
  listDef *fresh = NULL;
  modDocNamesBegin(&modDoc);
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *copy = selectedObject(l) ? modObjDupNamed(&modDoc, selectedObject(l)) : NULL;
    if (!copy)
      continue;
    listAdd(&modDoc.objects, copy);
    selectionDef *s = selectionNew(copy);
    if (s)
      listAdd(&fresh, s);
  }
  modDocNamesEnd();
  listFreeWith(&drag.sources, selectionFreeItem);
  drag.sources = modDoc.selection;
  modDoc.selection = fresh;
  int n = selectedVertexCount();
  if (n > 0) {
    undoStep(UNDO_ADDED, "Duplicate");
    backupStart(n);
  }
  viewRefreshAll();
}

int objDupTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!frame(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN)
        runHook(objToolHooks.moveDialog);
      break;
    case VIEW_EV_LEFT_DOWN:
      drag.centre = selectionCentrePoint();
      if (onHandle(view, drag.centre, x, y))
        duplicatePress();
      break;
    case VIEW_EV_DRAG:
      if (drag.count > 0)
        translateDrag(view, x, y, 0);
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.count > 0) {
        logPrint("object: hand dup object");
        commit();
      }
      dropBackup();
      break;
  }
  return 1;
}

// ---- rotate (2) and scale (3) ----

// The centre of a turn or scaling: the lone selected object's pivot, else
// the selection centre.
static point3dDef transformCentre()
{
  if (selectedCount() == 1 && selectedObject(modDoc.selection))
    return pointOf(selectedObject(modDoc.selection)->pivot);
  return selectionCentrePoint();
}

// v without its component along the unit axis n, normalised.
static vec3dDef across(const vec3dDef &v, const vec3dDef &n)
{
  float d = vec3dDot(&n, &v);
  vec3dDef r = {v.x - n.x * d, v.y - n.y * d, v.z - n.z * d};
  vec3dNormalize(&r);
  return r;
}

// Whole degrees from the start direction to the pointer's, turning about
// the view axis: 0..359.
static int rotateAngle(graphObjDef *view, int x, int y)
{
  vec3dDef p = pointerAt(view, drag.handle, x, y, 0), d;
  vec3dSub(&d, &p, &drag.centre);
  vec3dDef v = across(d, drag.axis);
  float a = acosDeg(vec3dDot(&v, &drag.start));
  int angle = a >= 0.0f ? (int)(a + 0.5f) : 0;
  vec3dDef cross;
  vec3dCross(&cross, &drag.start, &v);
  if (angle != 0 && vec3dDot(&cross, &drag.axis) < 0.0f)
    angle = 360 - angle;
  return angle;
}

int objRotateTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!frame(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN) {
        runHook(objToolHooks.rotateDialog);
        infoPoint("", selectionCentrePoint());
      }
      break;
    case VIEW_EV_HOVER:
      hoverHandle(view, selectionCorner(), x, y, VIEW_CURSOR_TURN);
      break;
    case VIEW_EV_LEFT_DOWN: {
      point3dDef h = selectionCorner();
      if (!onHandle(view, h, x, y))
        break;
      viewSetCursor(VIEW_CURSOR_TURN);
      const mat3dDef &vm = viewOf(view)->matrix;
      drag.axis = {vm.m[8], vm.m[9], vm.m[10]};
      drag.centre = transformCentre();
      drag.handle = h;
      vec3dDef d;
      vec3dSub(&d, &h, &drag.centre);
      drag.start = across(d, drag.axis);
      beginDrag("Rotate");
      break;
    }
    case VIEW_EV_DRAG:
      if (drag.count > 0) {
        int angle = rotateAngle(view, x, y);
        if (angle == 0) {
          mat3dIdentity(&drag.m);
        } else {
          mat3dDef r;
          mat3dFromAxisAngle(&drag.axis, angle, &r);
          aboutPoint(&drag.m, &r, drag.centre);
        }
        preview();
        const point3dDef &c = drag.centre;
        viewInfof(NULL, "cx=%g\ncy=%g\ncz=%g\nangle=%d", c.x, c.y, c.z, angle);
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.count > 0) {
        logPrint("object: scale rotate");
        commit();
        viewSetCursor(VIEW_CURSOR_VIEW);
        infoPoint("", drag.centre);
      }
      break;
  }
  return 1;
}

int objScaleTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!frame(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_RETURN)
        runHook(objToolHooks.scaleDialog);
      break;
    case VIEW_EV_HOVER:
      hoverHandle(view, selectionCorner(), x, y, VIEW_CURSOR_SCALE);
      break;
    case VIEW_EV_LEFT_DOWN: {
      point3dDef b = selectionCorner();
      if (!modDoc.selection || !onHandle(view, b, x, y))
        break;
      viewSetCursor(VIEW_CURSOR_SCALE);
      drag.centre = transformCentre();
      drag.handle = b;
      beginDrag("Scale");
      break;
    }
    case VIEW_EV_DRAG:
      if (drag.count > 0) {
        vec3dDef p = pointerAt(view, drag.handle, x, y, 0);
        float s[3];
        for (int k = 0; k < 3; k++) {
          float a = vec3dGet(&drag.centre, k), b = vec3dGet(&drag.handle, k);
          s[k] = b != a ? fabsf((vec3dGet(&p, k) - a) / (b - a)) : 1.0f;
        }
        mat3dDef scale;
        mat3dIdentity(&scale);
        scale.m[0] = s[0];
        scale.m[5] = s[1];
        scale.m[10] = s[2];
        aboutPoint(&drag.m, &scale, drag.centre);
        preview();
        viewInfof(NULL, "sx=%g\nsy=%g\nsz=%g", s[0], s[1], s[2]);
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.count > 0) {
        viewSetCursor(VIEW_CURSOR_VIEW);
        logPrint("object: scale object");
        commit();
        infoPoint("", drag.centre);
      }
      break;
  }
  return 1;
}

// ---- the object popup ----

int objPopupSelect(graphObjDef *) { return viewSetTool(TOOL_OBJ_SELECT); }
int objPopupMove(graphObjDef *) { return viewSetTool(TOOL_OBJ_MOVE); }
int objPopupRotate(graphObjDef *) { return viewSetTool(TOOL_OBJ_ROTATE); }
int objPopupScale(graphObjDef *) { return viewSetTool(TOOL_OBJ_SCALE); }
int objPopupDup(graphObjDef *) { return viewSetTool(TOOL_OBJ_DUP); }

// The popup entries that run a tools-toolbox command through its hook.
#define HOOK_ENTRY(slot) [](graphObjDef *w) { return objToolHooks.slot ? objToolHooks.slot(w) : 1; }

void openObjectPopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&objPopup, view) : NULL;
  if (!m)
    return;
  // After "View" and its separator:
  static const struct {
    const char *label;
    graphObjCallbackFn fn;
  } entries[] = {
      {"Select objects tool", objPopupSelect},
      {"Move objects tool", objPopupMove},
      {"Rotate objects tool", objPopupRotate},
      {"Scale objects tool", objPopupScale},
      {"Move the pivot point", HOOK_ENTRY(toolPivot)},
      {NULL, noAction},
      {"Dup objects tool", objPopupDup},
      {NULL, noAction},
      {"Symmetry (xy)", HOOK_ENTRY(toolXYSym)},
      {"Symmetry (xz)", HOOK_ENTRY(toolXZSym)},
      {"Symmetry (yz)", HOOK_ENTRY(toolYZSym)},
      {"Rotate 45 x", HOOK_ENTRY(toolXRot)},
      {"Rotate 45 y", HOOK_ENTRY(toolYRot)},
      {"Rotate 45 z", HOOK_ENTRY(toolZRot)},
  };
  static_assert(sizeof entries / sizeof *entries == 14, "the object popup has 16 entries: View, a separator and these");
  for (const auto &e : entries)
    menuAddItem(m, e.label, MENU_PLAIN, e.fn);
  modePopupOpen(m, view, x, y);
}
