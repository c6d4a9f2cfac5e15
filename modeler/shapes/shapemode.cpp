// The commands of the 2D shape and 3D curve modes (see shapemode.h).
#include "shapemode.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "actlog.h"
#include "blob.h"
#include "blobmode.h"
#include "booldlg.h"
#include "curve2d.h"
#include "curve3d.h"
#include "deformer.h"
#include "dialog.h"
#include "list.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "obj3d.h"
#include "shape2d.h"
#include "shapebool.h"
#include "shapeint.h"
#include "stddlg.h"
#include "tbxtable.h"
#include "toolid.h"
#include "ttfwin.h"
#include "view.h"
#include "wingraph.h"

// ---- shared by the commands ------------------------------------------------------------------------

int shapeBoxSize()
{
  int b = viewSelBoxSize();
  // A setting of 0 or less would make points almost impossible to hit; at 1 the box still covers
  // three by three pixels.
  return b < 1 ? 1 : b;
}

// The box is a square with its edges included: a half size of 4 accepts offsets from -4 to 4,
// which is nine pixels on each axis.
bool shapeHitPixel(int sx, int sy, int x, int y)
{
  int b = shapeBoxSize();
  return abs(sx - x) <= b && abs(sy - y) <= b;
}

int shapeShiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// The record is unlinked before it is freed, so the list never holds a freed item. A caller
// walking the selection must not go on from this record's node afterwards.
void shapeRemoveRecord(selectionDef *s)
{
  listRemove(&modDoc.selection, s);
  selectionFree(s);
}

// ---- undo steps of the editors ----

static bool matSame(const mat23Def &a, const mat23Def &b)
{
  // Values are compared exactly, with no tolerance: a drag that comes back with a different
  // rounding still counts as a change and keeps its undo step.
  return a.a == b.a && a.b == b.b && a.tx == b.tx && a.c == b.c && a.d == b.d && a.ty == b.ty;
}

static bool matSame(const mat3dDef &a, const mat3dDef &b)
{
  for (int i = 0; i < 12; i++)
    if (a.m[i] != b.m[i])
      return false;
  return true;
}

// The generator and its parameters count as well as the points. A command that only turns a
// generated curve into a free one is therefore a change, even when no point has moved. The counts
// are compared first, so the loop stays within both arrays.
static bool curve2dSame(const curve2dDef *a, const curve2dDef *b)
{
  if (a->count != b->count || a->closed != b->closed || a->primitive != b->primitive || a->param1 != b->param1 ||
      a->param2 != b->param2 || !matSame(a->matrix, b->matrix))
    return false;
  for (int i = 0; i < a->count; i++) {
    const curve2dPointDef &p = a->points[i], &q = b->points[i];
    if (p.x != q.x || p.y != q.y || p.onCurve != q.onCurve || p.continuity != q.continuity)
      return false;
  }
  return true;
}

bool shapeSetSame(const shapeSetDef *a, const shapeSetDef *b)
{
  // Two absent sets are the same, while an absent set and an empty one differ.
  if (!a || !b)
    return a == b;
  if (a->count != b->count)
    return false;
  // Shapes and curves are compared by position, so the same shapes in another order count as a
  // change.
  for (int i = 0; i < a->count; i++) {
    const shape2dDef *s = a->shapes[i], *t = b->shapes[i];
    if (s->count != t->count)
      return false;
    for (int k = 0; k < s->count; k++)
      if (!curve2dSame(s->curves[k], t->curves[k]))
        return false;
  }
  return true;
}

bool curve3dSame(const curve3dDef *a, const curve3dDef *b)
{
  if (!a || !b)
    return a == b;
  if (a->count != b->count || a->closed != b->closed || !matSame(a->matrix, b->matrix))
    return false;
  for (int i = 0; i < a->count; i++) {
    const curve3dPointDef &p = a->points[i], &q = b->points[i];
    if (p.x != q.x || p.y != q.y || p.z != q.z || p.onCurve != q.onCurve || p.continuity != q.continuity)
      return false;
  }
  return true;
}

// The placement a face component's mesh holds: its positions and outlines.
static bool meshSame(const obj3dDef *a, const obj3dDef *b)
{
  if (!a || !b)
    return a == b;
  if (a->nbVertices != b->nbVertices || a->nbFaces != b->nbFaces)
    return false;
  for (int i = 0; i < a->nbVertices; i++) {
    const vertex3dDef &p = a->vertices[i], &q = b->vertices[i];
    if (p.x != q.x || p.y != q.y || p.z != q.z)
      return false;
  }
  // A face must list the same vertex indexes from the same start: 0 1 2 and 1 2 0 are different
  // here, though they outline the same triangle.
  for (int i = 0; i < a->nbFaces; i++) {
    const face3dDef &f = a->faces[i], &g = b->faces[i];
    if (f.nbPoints != g.nbPoints)
      return false;
    for (int k = 0; k < f.nbPoints; k++)
      if (f.vertexIndexes[k] != g.vertexIndexes[k])
        return false;
  }
  return true;
}

// A component's own geometry and strength; the references a gesture saved
// and the cached box are the tools' working state.
static bool blobCompSame(const blobCompDef *a, const blobCompDef *b)
{
  if (!a || !b)
    return a == b;
  // The kinds must match before the switch, because the kind alone tells which full record stands
  // behind the two pointers, and both are cast to it.
  if (a->kind != b->kind)
    return false;
  switch (a->kind) {
    case BLOB_SPHERE: {
      const blobSphereDef &s = *(const blobSphereDef *)a, &t = *(const blobSphereDef *)b;
      return s.centre.x == t.centre.x && s.centre.y == t.centre.y && s.centre.z == t.centre.z &&
             s.radius == t.radius && s.strength == t.strength;
    }
    case BLOB_ELLIPSE: {
      const blobEllipseDef &s = *(const blobEllipseDef *)a, &t = *(const blobEllipseDef *)b;
      return s.centre.x == t.centre.x && s.centre.y == t.centre.y && s.centre.z == t.centre.z &&
             s.radii[0] == t.radii[0] && s.radii[1] == t.radii[1] && s.radii[2] == t.radii[2] &&
             matSame(s.axes, t.axes) && s.strength == t.strength;
    }
    case BLOB_FACE: {
      const blobFaceDef &s = *(const blobFaceDef *)a, &t = *(const blobFaceDef *)b;
      return meshSame(s.mesh, t.mesh) && shapeSetSame(s.shapes, t.shapes) && matSame(s.matrix, t.matrix) &&
             s.radius == t.radius && s.strength == t.strength;
    }
    case BLOB_SPLINE: {
      const blobSplineDef &s = *(const blobSplineDef *)a, &t = *(const blobSplineDef *)b;
      // The radius counts are compared before the radii are read, so the loop below stays inside
      // both arrays.
      if (!curve3dSame(s.curve, t.curve) || s.radiusCount != t.radiusCount || s.radiusMode != t.radiusMode ||
          s.strength != t.strength)
        return false;
      for (int i = 0; i < s.radiusCount; i++)
        if (s.radii[i] != t.radii[i])
          return false;
      return true;
    }
  }
  // A kind without a case above is reported as different, which makes a caller keep its undo step
  // rather than drop one that may matter.
  return false;
}

bool blobSame(const blobDef *a, const blobDef *b)
{
  if (!a || !b)
    return a == b;
  if (a->count != b->count || a->threshold != b->threshold)
    return false;
  // Components are compared pairwise in list order, and the first difference ends the search.
  for (int i = 0; i < a->count; i++)
    if (!blobCompSame(a->components[i], b->components[i]))
      return false;
  return true;
}

void shapeDropStepIfSame(const shapeSetDef *atPress)
{
  // Without a copy from the press there is nothing to compare with, so the step stays.
  if (atPress && shapeSetSame(atPress, modDoc.shapeSet))
    viewDropPressStep();
}

void curve3dDropStepIfSame(const curve3dDef *atPress)
{
  if (atPress && curve3dSame(atPress, modDoc.curve3d))
    viewDropPressStep();
}

void shapeEscape(bool holdsWork, const char *what, int (*cancel)())
{
  // The key ended the drag the button still holds (view.h): that is all
  // it does.
  if (modDoc.toolDrag == TOOL_DRAG_ENDED)
    return;
  char text[160];
  snprintf(text, sizeof text, "Leave the editor and throw away the %s being edited ?", what);
  // Answer 1 is the first button, "Yes"; any other answer leaves the editor open. When there is no
  // work to lose the dialog is not reached and cancel runs at once.
  if (holdsWork && warningDialog("Escape", text, "Yes", "No", NULL) != 1)
    return;
  cancel();
}

// Returns 1 when the entry is an editor's Cancel, whatever the user then answers, and 0 when the
// caller has to treat the key itself. The question text and the cancel function are picked by
// table.
int shapesCancelKey(int table, int entry)
{
  // Every editor's Cancel is the last entry of its tables.
  int count = 0;
  // Entries count from 0, so in a table of 8 only entry 7 passes. A new last entry in one of these
  // tables would take over the Escape handling.
  if (!toolboxTableOf(table, &count) || entry != count - 1)
    return 0;
  switch (table) {
    case TBX_SHAPE2D:
    case TBX_SHAPE_POINT_FULL:
      shapeEscape(modDoc.shapeSet && modDoc.shapeSet->count > 0, "shapes", curve2dCancel);
      return 1;
    case TBX_CURVE3D: shapeEscape(modDoc.curve3d != NULL, "curve", curve3dPtCancel); return 1;
    case TBX_BLOB: shapeEscape(modDoc.blob && modDoc.blob->count > 0, "blob", blobCancel); return 1;
    case TBX_FREE_DEFORMER:
    case TBX_STRETCH:
    case TBX_BLEND:
    case TBX_TWIST:
    case TBX_SHEAR:
    // The lambda captures nothing, so it converts to the plain function pointer shapeEscape takes;
    // it is needed because deformerCancel expects an argument.
    case TBX_TUBE: shapeEscape(deformerOpen(), "deformation", [] { return deformerCancel(NULL); }); return 1;
    default: return 0;
  }
}

static void redrawViews()
{
  viewRefreshViews();
}

// Finds the shape by address without reading through the pointer, so a selection record's pointer
// can be tested before it is used. The result is -1 for NULL, for no set and for a shape that is
// not in it.
static int shapeIndex(const shape2dDef *shape)
{
  const shapeSetDef *set = modDoc.shapeSet;
  for (int i = 0; set && shape && i < set->count; i++)
    if (set->shapes[i] == shape)
      return i;
  return -1;
}

// The shapes of the selection records, newest first, each once and only
// those still in the set.
static std::vector<shape2dDef *> selectedShapes()
{
  // The commands work on this list rather than on the records, since they free shapes and rebuild
  // the selection while they run. A shape picked through several records appears once, at the
  // place of its newest record.
  std::vector<shape2dDef *> out;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    shape2dDef *s = ((selectionDef *)n->item)->shape;
    if (shapeIndex(s) >= 0 && std::find(out.begin(), out.end(), s) == out.end())
      out.push_back(s);
  }
  return out;
}

// Adds a shape record (the shape with its first curve) at the selection's front.
static void selectShape(shape2dDef *shape)
{
  // NULL is accepted and selects nothing, which curve2dUngroup relies on when no part could be
  // made.
  selectionDef *s = shape ? selectionNew(NULL) : NULL;
  if (!s)
    return;
  s->shape = shape;
  s->curve = shape->count > 0 ? shape->curves[0] : NULL;
  listAdd(&modDoc.selection, s);
}

// Frees the shape from the set; the edited shape is forgotten with it.
static void removeShape(shape2dDef *shape)
{
  // Compared before the shape is freed, so that modDoc.selectedShape is not left pointing at it.
  if (modDoc.selectedShape == shape)
    modDoc.selectedShape = NULL;
  shapeSetRemove(modDoc.shapeSet, shape);
}

static shapeSetDef *workingSet()
{
  // The set is made at the first add, so until then the other commands meet a NULL set and have to
  // allow for it.
  if (!modDoc.shapeSet)
    modDoc.shapeSet = shapeSetNew();
  return modDoc.shapeSet;
}

// ---- 2D curve toolbox ------------------------------------------------------------------------------

int curve2dPoints()
{
  std::vector<shape2dDef *> sel = selectedShapes();
  if (sel.empty())
    return viewSetTool(TOOL_SHAPE2D_SELECT);
  // With several shapes selected the newest one is edited. The selection is then reduced to a
  // single record of that shape.
  shape2dDef *shape = sel[0];
  modDoc.selectedShape = shape;
  selectionClear(&modDoc);
  selectShape(shape);
  logPrint("shape edit shape");
  return viewSetTool(TOOL_SHAPE2D_PT_SELECT);
}

// The dialog and its widgets are static and shared by every call, so only one can be open at a
// time.
static dialogDef addDlg;
static graphObjDef addLabel, addButtons[5];
static int addAnswer;

int addShapeDialog()
{
  static const char *const labels[5] = {"Rectangle", "Circle", "Polygon", "Text", "Nothing"};
  static const int answers[5] = {1, 2, 3, 4, -1};
  // Clears what an earlier opening left behind before the widgets are added again.
  memset(&addDlg, 0, sizeof addDlg);
  stdDialogLabel(&addLabel, "What shape do you want to add :", 10, 10);
  dialogAddObj(&addDlg, &addLabel);
  // Buttons start at 10, 100, 190, 280 and 370 and are 80 wide, so the last ends at 450 in a
  // window 460 wide. A sixth would need a wider window.
  for (int i = 0; i < 5; i++) {
    stdDialogButton(&addButtons[i], labels[i],
                    [](graphObjDef *w) {
                      // The button's place in the array selects its answer: the third button is
                      // index 2 and gives answers[2] = 3, the polygon.
                      addAnswer = answers[w - addButtons];
                      dialogClose(addDlg.windowKey);
                      return 0;
                    },
                    10 + 90 * i, 40, 80, 20);
    dialogAddObj(&addDlg, &addButtons[i]);
  }
  // Set before opening, so a dialog that fails to open or is closed without a button counts as
  // "Nothing".
  addAnswer = -1;
  if (dialogOpen(&addDlg, -1, -1, "Add Shape", 460, 75))
    stdDialogModalLoop(&addDlg);
  dialogFreeObjs(&addDlg);
  return addAnswer;
}

int curve2dAdd()
{
  // The answer numbers are those of the dialog's answers table, so both places have to change
  // together.
  switch (addShapeDialog()) {
    case 1: return shapeAddRectangle();
    case 2: return shapeAddCircle();
    case 3: return shapeAddPolygon();
    case 4: return shapeAddText();
    default: return viewSetTool(TOOL_SHAPE2D_MOVE);
  }
}

// Appends a new shape of the one generated curve, selects it, logs the
// shape count and chooses the move tool.
static int addGenerated(const char *undo, curve2dDef *curve, int kind, float p1, float p2, const char *log)
{
  shape2dDef *shape = shape2dNew();
  if (curve) {
    // These fields remember how the curve was generated. The point commands set the generator to
    // CURVE2D_FREE once they touch the curve.
    curve->primitive = (uint8_t)kind;
    curve->param1 = p1;
    curve->param2 = p2;
  }
  // The shape owns the curve only after a return of 0. On failure the empty shape is freed here
  // and the curve just below, so nothing leaks and nothing is freed twice.
  if (shape && shape2dAddCurve(shape, curve) != 0) {
    shape2dFree(shape);
    shape = NULL;
  }
  if (!shape)
    curve2dFree(curve);
  selectionClear(&modDoc);
  if (shape) {
    // The step only for a shape that is added.
    viewUndoRecord(UNDO_SHAPES, undo, TOOL_SHAPE2D_SELECT);
    // Comes after the undo step, which has to hold the shapes as they were, including the case
    // where no set existed yet.
    shapeSetAdd(workingSet(), shape);
    selectShape(shape);
  }
  logPrintInt(log, modDoc.shapeSet ? modDoc.shapeSet->count : 0);
  return viewSetTool(TOOL_SHAPE2D_MOVE);
}

int shapeAddRectangle()
{
  return addGenerated("Add Rectangle", curve2dNewRect(10.0f, 10.0f), CURVE2D_RECT, 10.0f, 10.0f,
                      "shape: add rectangle curve, nb=%d");
}

int shapeAddCircle()
{
  return addGenerated("Add Circle", curve2dNewCircle(10.0f), CURVE2D_CIRCLE, 10.0f, 0.0f,
                      "point: add smooth curve, nb=%d");
}

int shapeAddPolygon()
{
  // The stored parameters run in the opposite order to the constructor's arguments: 5 first, then
  // 10.
  return addGenerated("Add Polygon", curve2dNewPolygon(10.0f, 5), CURVE2D_POLYGON, 5.0f, 10.0f,
                      "point: add poly curve, nb=%d");
}

int shapeAddText()
{
  shapeSetDef *text = ttfTextWindow("ttf", 4, 0.05f);
  // A cancelled dialog (or a text of no outline) adds nothing: no step.
  if (text && text->count > 0)
    viewUndoRecord(UNDO_SHAPES, "Add Text", TOOL_SHAPE2D_SELECT);
  shapeSetDef *set = workingSet();
  // The count before the append is the index of the first new shape: with three shapes present,
  // selection starts at index 3.
  int first = set ? set->count : 0;
  if (text) {
    // The text is one shape holding every glyph's outlines and holes: the
    // builders make their object of the first shape alone.
    for (int i = 1; i < text->count; i++)
      shape2dMerge(text->shapes[0], text->shapes[i]);
    // Removing from the end leaves the merged shape at index 0 in place.
    while (text->count > 1)
      shapeSetRemoveAt(text, text->count - 1);
    shapeSetAppend(set, text);
    shapeSetFree(text);
  }
  selectionClear(&modDoc);
  for (int i = first; set && i < set->count; i++)
    selectShape(set->shapes[i]);
  logPrintInt("point: add ttf curve, nb=%d", set ? set->count : 0);
  return viewSetTool(TOOL_SHAPE2D_MOVE);
}

int curve2dDel()
{
  std::vector<shape2dDef *> sel = selectedShapes();
  shapeTypedChange("Delete", TOOL_SHAPE2D_SELECT, [&sel] {
    // If no selected shape was in the set this loop does nothing, the comparison finds no change
    // and the step is dropped again.
    for (shape2dDef *s : sel)
      removeShape(s);
  });
  logPrintInt("shape: remove %d shapes", (int)sel.size());
  // The records still name the shapes just freed, so they have to go before the views use the
  // selection again.
  selectionClear(&modDoc);
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

int curve2dScale()
{
  int answer = warningDialog("Shape Scale", "Do you want to perform :", "Uniform scaling", "Non-uniform scaling", NULL);
  return viewSetTool(answer == 1 ? TOOL_SHAPE2D_UNIF_SCALE : TOOL_SHAPE2D_FREE_SCALE);
}

int curve2dGroup()
{
  std::vector<shape2dDef *> sel = selectedShapes();
  // One shape is a group already: nothing changes, no step.
  if (sel.size() > 1) {
    viewUndoRecord(UNDO_SHAPES, "Group", TOOL_SHAPE2D_SELECT);
    // The newest selected shape survives and takes in the others. With A, B and C picked in that
    // order, C receives B and then A.
    shape2dDef *first = sel[0];
    for (size_t i = 1; i < sel.size(); i++) {
      shape2dMerge(first, sel[i]);
      removeShape(sel[i]);
    }
    // Must follow the removals closely, since the old records still point at the shapes that were
    // merged away.
    selectionClear(&modDoc);
    selectShape(first);
    logPrintInt("shape: merge %d shapes", (int)sel.size());
  }
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

int curve2dUngroup()
{
  std::vector<shape2dDef *> sel = selectedShapes();
  // Shapes of one curve each have nothing to part: no step.
  bool parts = false;
  for (shape2dDef *s : sel)
    parts = parts || s->count > 1;
  if (parts) {
    viewUndoRecord(UNDO_SHAPES, "Ungroup", TOOL_SHAPE2D_SELECT);
    // Stands for the one shape to be selected at the end: the newest selected one, or its last
    // part if it is split.
    shape2dDef *keep = sel[0];
    for (shape2dDef *s : sel) {
      if (s->count <= 1)
        continue;
      shape2dDef *last = NULL;
      for (int c = 0; c < s->count; c++) {
        shape2dDef *part = shape2dNew();
        // Each part gets a copy, because removing the original below frees its curves. A shape of
        // three curves thus becomes three shapes at the end of the set.
        if (part && shape2dAddCurve(part, curve2dCopy(s->curves[c])) == 0) {
          shapeSetAdd(modDoc.shapeSet, part);
          last = part;
        } else {
          shape2dFree(part);
        }
      }
      // The replacement is noted before the original is freed, so that keep never names a freed
      // shape.
      if (s == keep)
        keep = last;
      removeShape(s);
    }
    selectionClear(&modDoc);
    selectShape(keep);
    logPrintInt("shape: unmerge %d shapes", (int)sel.size());
  }
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

// The first two selected shapes A and B, or the warning.
static bool twoShapes(const char *title, shape2dDef **a, shape2dDef **b)
{
  // The list runs newest first, so A is the shape selected last and B the one before it. The order
  // matters where an operation treats its two shapes differently.
  std::vector<shape2dDef *> sel = selectedShapes();
  if (sel.size() < 2) {
    warningDialog(title, "You must select two shapes", "Ok", NULL, NULL);
    return false;
  }
  *a = sel[0];
  *b = sel[1];
  return true;
}

int curve2dBool()
{
  shape2dDef *a, *b;
  if (twoShapes("Boolean operation", &a, &b)) {
    int keep = 1;
    shape2dDef *result = shapeBooleanDialog(a, b, &keep);
    if (result && result->count > 0) {
      // Recorded only when there is a result to add, and before the set changes, so a cancelled or
      // empty operation leaves no step.
      viewUndoRecord(UNDO_SHAPES, "Boolean operation", TOOL_SHAPE2D_SELECT);
      shapeSetAdd(modDoc.shapeSet, result);
      selectionClear(&modDoc);
      selectShape(result);
      logPrintInt("point: add csg curve, nb=%d", modDoc.shapeSet->count);
      // The operands go last, when the selection already names the result. With two shapes in the
      // set the log line says 3, and one remains if they are not kept.
      if (!keep) {
        removeShape(a);
        removeShape(b);
      }
    } else {
      shape2dFree(result);
    }
  }
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

int curve2dIntersec()
{
  shape2dDef *a, *b;
  if (twoShapes("Point of Intersection", &a, &b)) {
    // When no point is inserted the shapes compare equal and the step is dropped.
    shapeTypedChange("Point of intersection", TOOL_SHAPE2D_SELECT, [a, b] { shape2dInsertIntersections(a, b); });
  }
  return viewSetTool(TOOL_SHAPE2D_SELECT);
}

int curve2dSel() { return viewSetTool(TOOL_SHAPE2D_SELECT); }
int curve2dMove() { return viewSetTool(TOOL_SHAPE2D_MOVE); }
int curve2dRot() { return viewSetTool(TOOL_SHAPE2D_ROTATE); }
int curve2dDup() { return viewSetTool(TOOL_SHAPE2D_DUP); }
int curve2dParalel() { return viewSetTool(TOOL_SHAPE2D_PARALLEL); }
int curve2dPtSel() { return viewSetTool(TOOL_SHAPE2D_PT_SELECT); }
int curve2dPtMove() { return viewSetTool(TOOL_SHAPE2D_PT_MOVE); }
int curve2dPtAdd() { return viewSetTool(TOOL_SHAPE2D_PT_ADD); }
int curve3dPtSel() { return viewSetTool(TOOL_CURVE3D_SELECT); }
int curve3dPtMove() { return viewSetTool(TOOL_CURVE3D_MOVE); }
int curve3dPtAdd() { return viewSetTool(TOOL_CURVE3D_ADD); }
int shapeToolFreeScale() { return viewSetTool(TOOL_SHAPE2D_FREE_SCALE); }
int shapeToolUnifScale() { return viewSetTool(TOOL_SHAPE2D_UNIF_SCALE); }

int shapeCurveKind()
{
  selectionDef *s = selectionFirst(&modDoc);
  // The shape is looked up in the set before its count is read. A grouped shape has no single
  // generator and gives -1, as does an empty selection.
  if (!s || shapeIndex(s->shape) < 0 || s->shape->count != 1)
    return -1;
  return s->shape->curves[0]->primitive;
}

// ---- points ------------------------------------------------------------------------------------------

// A curve of the shape set (a selection record may outlive it).
static bool curveInSet(const curve2dDef *curve)
{
  // Like shapeIndex this compares addresses only, so the curve's own fields are read just after it
  // was found in the set.
  const shapeSetDef *set = modDoc.shapeSet;
  for (int i = 0; curve && set && i < set->count; i++)
    for (int c = 0; c < set->shapes[i]->count; c++)
      if (set->shapes[i]->curves[c] == curve)
        return true;
  return false;
}

// The selected 2D points that exist, in selection order.
struct pointRefDef {
  curve2dDef *curve;  // NULL for a point of curve3d
  int index;
};

static std::vector<pointRefDef> selectedPoints(bool curve3d)
{
  std::vector<pointRefDef> out;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    if (curve3d) {
      // There is a single 3D curve, so a record needs only a valid index; its curve field is
      // ignored and stored as NULL.
      if (modDoc.curve3d && s->index >= 0 && s->index < modDoc.curve3d->count)
        out.push_back({NULL, s->index});
    } else if (curveInSet(s->curve) && s->index >= 0 && s->index < s->curve->count) {
      out.push_back({s->curve, s->index});
    }
  }
  return out;
}

static void setContinuity(bool curve3d, int continuity)
{
  for (const pointRefDef &p : selectedPoints(curve3d)) {
    if (curve3d) {
      modDoc.curve3d->points[p.index].continuity = (uint8_t)continuity;
    } else {
      p.curve->points[p.index].continuity = (uint8_t)continuity;
      // The curve counts as edited by hand from here on, so shapeCurveKind no longer reports it as
      // the rectangle, circle or polygon it came from.
      p.curve->primitive = CURVE2D_FREE;
    }
  }
}

static const char *const typeUndo[3] = {"Corner", "Coutinuous", "Smooth"};

// A point command's step, kept only when the command changed the shapes
// (the curve): undone in the point tools.
template <typename F> static void pointStep(bool curve3d, const char *message, F change)
{
  // The tool passed on is the one undoing returns to, so it follows the kind of curve edited.
  if (curve3d)
    curve3dTypedChange(message, TOOL_CURVE3D_SELECT, change);
  else
    shapeTypedChange(message, TOOL_SHAPE2D_PT_SELECT, change);
}

static int askPointType(bool curve3d)
{
  int answer = warningDialog("Point Type", "Convert the selected Point to :", "Corner", "Continuous", "Smooth");
  // Buttons count from 1 and continuity from 0: "Continuous" is answer 2 and sets continuity 1.
  // Any other answer changes nothing, though the select tool is still chosen.
  if (answer >= 1 && answer <= 3 && modDoc.selection)
    pointStep(curve3d, typeUndo[answer - 1], [&] { setContinuity(curve3d, answer - 1); });
  return viewSetTool(curve3d ? TOOL_CURVE3D_SELECT : TOOL_SHAPE2D_PT_SELECT);
}

int curve2dPtType() { return askPointType(false); }
int curve3dPtType() { return askPointType(true); }

static int popupType2d(int continuity)
{
  static const char *const undo[3] = {"Corner", "Continuous", "Smooth"};
  // No check for a selection is needed: with no points the loop is empty and the step is dropped
  // as unchanged.
  pointStep(false, undo[continuity], [continuity] { setContinuity(false, continuity); });
  return viewSetTool(TOOL_SHAPE2D_PT_MOVE);
}

int shapePointsCorner() { return popupType2d(CURVE_CORNER); }
int shapePointsContinuous() { return popupType2d(CURVE_CONTINUOUS); }
int shapePointsSmooth() { return popupType2d(CURVE_SMOOTH); }

static int popupType3d(int continuity)
{
  // The popup's own undo messages, as its users know them.
  static const char *const undo[3] = {"Remove points", "Corner", "Smooth"};
  if (modDoc.selection)
    pointStep(true, undo[continuity], [continuity] { setContinuity(true, continuity); });
  // The 3D popup keeps the current tool and only redraws, while the 2D one switches to the move
  // tool.
  redrawViews();
  return 1;
}

int curve3dPointsCorner() { return popupType3d(CURVE_CORNER); }
int curve3dPointsContinuous() { return popupType3d(CURVE_CONTINUOUS); }
int curve3dPointsSmooth() { return popupType3d(CURVE_SMOOTH); }

// The order is also the cycle of the View commands, since nextShown counts through these values
// from 0.
enum { SHOW_ON_CURVE, SHOW_NONE, SHOW_ALL };

// One chooser serves both curve kinds, which differ only in the functions passed in. A value other
// than the on-curve and all cases falls to the function that hides the points.
template <class T>
static void showPoints(T *target, int which, void (*corners)(T *), void (*all)(T *), void (*none)(T *))
{
  (which == SHOW_ON_CURVE ? corners : which == SHOW_ALL ? all : none)(target);
}

static void show2d(int which)
{
  showPoints(modDoc.selectedShape, which, shape2dSelectCorners, shape2dSelectAll, shape2dDeselectAll);
}

static void show3d(int which)
{
  showPoints(modDoc.curve3d, which, curve3dSelectCorners, curve3dSelectAll, curve3dDeselectAll);
}

// The comma runs the change first and then returns the tool call's result, so the views are
// updated with the new flags in place.
int shapeShowOnCurve() { return show2d(SHOW_ON_CURVE), viewSetTool(TOOL_SHAPE2D_PT_SELECT); }
int shapeShowAll() { return show2d(SHOW_ALL), viewSetTool(TOOL_SHAPE2D_PT_SELECT); }
int shapeShowNone() { return show2d(SHOW_NONE), viewSetTool(TOOL_SHAPE2D_PT_SELECT); }
int curve3dShowOnCurve() { return show3d(SHOW_ON_CURVE), redrawViews(), 1; }
int curve3dShowAll() { return show3d(SHOW_ALL), redrawViews(), 1; }
int curve3dShowNone() { return show3d(SHOW_NONE), redrawViews(), 1; }

// The View mode counters: on-curve points, then none, then all.
static int viewCounter2d, viewCounter3d;

static int nextShown(int *counter)
{
  // The value before the step is returned, so calls give 0, 1, 2 and 0 again. The 2D and 3D
  // commands have separate counters and do not disturb each other.
  int which = *counter;
  *counter = (which + 1) % 3;
  return which;
}

int curve2dPtView()
{
  show2d(nextShown(&viewCounter2d));
  // Choosing the current tool again keeps the user in it, whereas the 3D command always goes to
  // its select tool.
  return viewSetTool(modDoc.toolId);
}

int curve3dPtView()
{
  show3d(nextShown(&viewCounter3d));
  return viewSetTool(TOOL_CURVE3D_SELECT);
}

// Whether curve3dDeletePoint removes point index: an on-curve point while
// more than two are left.
static bool curve3dPointGoes(const curve3dDef *c, int index)
{
  // This repeats the rule curve3dDeletePoint applies, and the two have to stay in step: otherwise
  // the hook would hear of a point that stays, or miss one that goes. With three on-curve points
  // one may go; with two, none.
  if (!c || index < 0 || index >= c->count || !c->points[index].onCurve)
    return false;
  int anchors = 0;
  for (int i = 0; i < c->count; i++)
    anchors += c->points[i].onCurve != 0;
  return anchors > 2;
}

// Removes each selected point at the index it was selected with.  A
// removal shifts the later points down, so each curve is worked from its
// highest index down, each index once.
static void removeSelectedPoints(bool curve3d)
{
  std::vector<pointRefDef> pts = selectedPoints(curve3d);
  // Duplicates must be neighbours for the unique pass that follows. Indexes 2, 5, 2 of one curve
  // sort to 5, 2, 2 and shrink to 5, 2; removing 5 first leaves index 2 valid. In 3D every curve
  // is NULL, so the index alone decides.
  std::stable_sort(pts.begin(), pts.end(), [](const pointRefDef &a, const pointRefDef &b) {
    return a.curve != b.curve ? a.curve < b.curve : a.index > b.index;
  });
  pts.erase(std::unique(pts.begin(), pts.end(),
                        [](const pointRefDef &a, const pointRefDef &b) {
                          return a.curve == b.curve && a.index == b.index;
                        }),
            pts.end());
  for (const pointRefDef &p : pts) {
    if (curve3d) {
      // A borrowing mode keeps data per on-curve point: it hears of a point
      // that goes while the point is still there to be told apart.
      if (modDoc.curveHookPointRemoved && curve3dPointGoes(modDoc.curve3d, p.index))
        modDoc.curveHookPointRemoved(p.index, modDoc.curveHookContext);
      curve3dDeletePoint(modDoc.curve3d, p.index);
    } else {
      curve2dDeletePoint(p.curve, p.index);
      p.curve->primitive = CURVE2D_FREE;
    }
  }
}

int curve2dPtDel()
{
  if (modDoc.selection)
    pointStep(false, "Remove points", [] { removeSelectedPoints(false); });
  // The indexes in the records no longer fit the shortened curves, so none is kept.
  selectionClear(&modDoc);
  return viewSetTool(TOOL_SHAPE2D_PT_LAST);
}

int curve3dPtDel()
{
  if (modDoc.selection)
    pointStep(true, "Remove Points", [] { removeSelectedPoints(true); });
  selectionClear(&modDoc);
  return viewSetTool(TOOL_CURVE3D_SELECT);
}

// Straight (spline 0) or Spline between the first selected point and the
// next selected point of the same curve; the records of that curve past
// the lower index follow the points removed or added.
static void straightOrSpline(bool curve3d, int spline)
{
  std::vector<pointRefDef> pts = selectedPoints(curve3d);
  if (pts.size() < 2)
    return;
  // Looks for the next point on the same curve as the first, passing over points of other curves.
  // In 3D all curves are NULL, so this is simply the second point.
  size_t second = 1;
  while (second < pts.size() && pts[second].curve != pts[0].curve)
    second++;
  if (second == pts.size())
    return;
  int a = pts[0].index, b = pts[second].index;
  const char *msg = spline ? "Spline" : "Straight";
  curve2dDef *curve = pts[0].curve;
  int shift = 0;
  // The lambda writes shift by reference and has run by the time pointStep returns, so the value
  // is ready for the records below.
  pointStep(curve3d, msg, [&] {
    if (curve3d) {
      // Added points count up and removed points count down, hence the minus sign for the straight
      // case.
      shift = spline ? curve3dMakeSpline(modDoc.curve3d, a, b) : -curve3dMakeStraight(modDoc.curve3d, a, b);
    } else {
      shift = spline ? curve2dMakeSpline(curve, a, b) : -curve2dMakeStraight(curve, a, b);
      curve->primitive = CURVE2D_FREE;
    }
  });
  int low = a < b ? a : b;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    // If points 1 and 4 are joined straight and the two between them go, shift is -2: the record
    // at 4 moves to 2 and the one at 1 stays. Records of other 2D curves are left alone.
    if ((curve3d || s->curve == curve) && s->index > low)
      s->index += shift;
  }
}

int curve2dPtStraight() { return straightOrSpline(false, 0), viewSetTool(TOOL_SHAPE2D_PT_SELECT); }
int curve2dPtSpline() { return straightOrSpline(false, 1), viewSetTool(TOOL_SHAPE2D_PT_SELECT); }
int curve3dPtStraight() { return straightOrSpline(true, 0), viewSetTool(TOOL_CURVE3D_SELECT); }
int curve3dPtSpline() { return straightOrSpline(true, 1), viewSetTool(TOOL_CURVE3D_SELECT); }

void shapeModeReset()
{
  // Both View cycles start again at the on-curve points.
  viewCounter2d = viewCounter3d = 0;
  stdDialogForget(&addDlg);
}
