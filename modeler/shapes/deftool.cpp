// The deformers' view tool, lattice drawing and Tube curve popup.
#include "deftool.h"

#include <initializer_list>
#include <vector>

#include "actlog.h"
#include "curve3d.h"
#include "curve3ddrag.h"
#include "deformer.h"
#include "draw.h"
#include "lattice.h"
#include "list.h"
#include "menu.h"
#include "moddoc.h"
#include "modobj.h"
#include "shapeint.h"
#include "shapemode.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

namespace {

// Turns pointer and key events in a view into changes of the open deformer's lattice or of the
// Tube's curve, and draws the lattice over the scene. Events enter through deformerTool, which
// goes by the current tool id to latticeTool or tubeTool. Both share the one drag record: a press
// that grabs stores an index and a snapshot, drag events move the geometry and evaluate the meshes
// again, and the release drops both. A cancel event instead writes the snapshot back. Picking and
// drawing project through pixelOf, so a marker sits where its point is picked.
struct dragDef {
  int grabbed;        // lattice point (107) or curve point (244); -1 none
  int pressX, pressY; // the press that grabbed (244)
  // What a drag the views end puts back: the lattice points, the bound
  // vertices and the Tube's curve (owned, or NULL) at the grabbing press.
  std::vector<vec3dDef> points, vertices;
  curve3dDef *curve;
};
dragDef drag = {-1, 0, 0, {}, {}, NULL};

// Drops the snapshot and gives its memory back, leaving drag.grabbed to the callers. Setting the
// curve to NULL lets it run twice in a row without freeing the same curve again.
void forgetPress()
{
  drag.points.clear();
  drag.points.shrink_to_fit();
  drag.vertices.clear();
  drag.vertices.shrink_to_fit();
  curve3dFree(drag.curve);
  drag.curve = NULL;
}

// A grabbing press keeps the lattice, the deformed vertices and the curve.
void keepPress(const curve3dDef *curve)
{
  // The loops below append, so an older snapshot must go first; otherwise the sizes would no
  // longer match the counts and cancelDrag would refuse to restore.
  forgetPress();
  const deformerDef *d = &modDoc.deformer;
  for (int i = 0; i < d->pointCount; i++)
    drag.points.push_back({d->points[i].x, d->points[i].y, d->points[i].z});
  for (int n = 0; n < d->vertexCount; n++)
    drag.vertices.push_back({d->bindings[n].vertex->x, d->bindings[n].vertex->y, d->bindings[n].vertex->z});
  drag.curve = curve3dCopy(curve);
}

// A drag the views ended: the lattice, the meshes and the curve as they were
// at the press.
void cancelDrag()
{
  deformerDef *d = &modDoc.deformer;
  // The event can arrive with no drag under way or after the deformer has closed, so both are
  // checked here. The sizes must match too, because the loops index the snapshot by the deformer's
  // present counts.
  if (drag.grabbed >= 0 && deformerOpen() && (int)drag.points.size() == d->pointCount &&
      (int)drag.vertices.size() == d->vertexCount) {
    for (int i = 0; i < d->pointCount; i++) {
      d->points[i].x = drag.points[i].x;
      d->points[i].y = drag.points[i].y;
      d->points[i].z = drag.points[i].z;
    }
    for (int n = 0; n < d->vertexCount; n++) {
      vertex3dDef *v = d->bindings[n].vertex;
      v->x = drag.vertices[n].x, v->y = drag.vertices[n].y, v->z = drag.vertices[n].z;
    }
    // The face planes derive from the vertex positions just put back, so they are computed again
    // for every deformed object.
    for (listDef *l = d->objects; l; l = l->next)
      obj3dComputeFacePlanes(&((modObjDef *)l->item)->mesh);
    if (drag.curve)
      curve3dAssign(modDoc.curve3d, drag.curve);
    viewRefreshAll();
  }
  // Done even when nothing was restored, so that later drag events find no grabbed point.
  drag.grabbed = -1;
  forgetPress();
}

graphObjDef curvePopup, pointTypeMenu, showMenu;

int shiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// The pixel of a world point in the view, with its eye triple in out.
void pixelOf(graphObjDef *view, float x, float y, float z, point3dDef *out, int *px, int *py)
{
  point3dDef q = {};
  q.x = x;
  q.y = y;
  q.z = z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewPointPixel(view, &q, px, py);
  if (out)
    *out = q;
}

// The snapped world point under (x, y) at p's eye depth, minus p.
vec3dDef offsetTo(graphObjDef *view, float px, float py, float pz, int x, int y)
{
  // Projecting the point first leaves its eye depth in q, which the unprojection needs, as a pixel
  // alone does not fix a depth. The offset then carries the point exactly onto the snapped
  // position: from x = 1.3 to a snapped 2 it is 0.7, and another selected point at 3.1 goes to
  // 3.8, keeping its distance but not necessarily landing on the grid.
  point3dDef q;
  int sx, sy;
  pixelOf(view, px, py, pz, &q, &sx, &sy);
  viewUnprojectAtDepth(view, x, y, &q);
  vec3dDef at = {q.x, q.y, q.z};
  viewSnapToGrid(view, &at);
  return vec3dDef{at.x - px, at.y - py, at.z - pz};
}

void marker(int x, int y, int color)
{
  setColor(color);
  drawSquareMarker(x, y, viewSelBoxSize());
}

// ---- lattice points (106, 107) -----------------------------------------------------------

// Strict pick: the pointer inside the open square of half size r.
int latticeHit(graphObjDef *view, const point3dDef *p, int x, int y, int *px, int *py)
{
  // The pixel is stored on a miss as well, since selectPoints marks points it did not hit. With r
  // = 4 and the point at 100, x from 97 to 103 hits while 96 and 104 miss.
  pixelOf(view, p->x, p->y, p->z, NULL, px, py);
  int r = viewSelBoxSize();
  return *px - r < x && x < *px + r && *py - r < y && y < *py + r;
}

void selectPoints(graphObjDef *view, int x, int y)
{
  deformerDef *d = &modDoc.deformer;
  logPrint("defor: select");
  int extend = shiftHeld(), count = 0;
  // The markers are drawn at once, from inside the loop, so the view's window has to be the
  // current one before it starts.
  if (view->window)
    selectWindow(*view->window);
  for (int i = 0; i < d->pointCount; i++) {
    int px, py;
    int hit = latticeHit(view, &d->points[i], x, y, &px, &py);
    char *sel = &d->pointSelected[i];
    // With A and B selected, a plain press on C leaves C alone, count 1; with Shift it gives all
    // three, count 3; Shift on A leaves B, count 1. Every point is tested, so lattice points that
    // overlap on the screen change together.
    if (hit && extend && *sel) {
      *sel = 0;
      marker(px, py, viewColors.selectedColor);
    } else if (hit) {
      *sel = 1;
      count++;
      marker(px, py, viewColors.selectedPartColor);
    } else if (*sel && extend) {
      count++;
    } else if (*sel) {
      *sel = 0;
      marker(px, py, viewColors.selectedColor);
    }
  }
  viewInfof(view, "# selected pt:\n%d", count);
  viewRefreshAll();
}

void grabLatticePoint(graphObjDef *view, int x, int y)
{
  deformerDef *d = &modDoc.deformer;
  // A press that hits nothing must leave -1, or the next drag would move the points by an old
  // index. The loop does not stop at a hit, so the highest index wins.
  drag.grabbed = -1;
  for (int i = 0; i < d->pointCount; i++) {
    int px, py;
    if (d->pointSelected[i] && latticeHit(view, &d->points[i], x, y, &px, &py))
      drag.grabbed = i;
  }
  if (drag.grabbed >= 0) {
    logPrintInt("defor: move, selected = %d", drag.grabbed);
    keepPress(NULL);
  }
}

void moveLatticePoints(graphObjDef *view, int x, int y)
{
  deformerDef *d = &modDoc.deformer;
  point3dDef *p = &d->points[drag.grabbed];
  // Taken before the loop, because the grabbed point is itself selected and moves with the others.
  // It is measured from the point's present position, not from the press, so successive drag
  // events do not add up. p still points into the lattice afterwards and gives the info text the
  // new position.
  vec3dDef delta = offsetTo(view, p->x, p->y, p->z, x, y);
  for (int i = 0; i < d->pointCount; i++)
    if (d->pointSelected[i]) {
      d->points[i].x += delta.x;
      d->points[i].y += delta.y;
      d->points[i].z += delta.z;
    }
  deformerApply(d);
  viewRefreshAll();
  viewInfof(view, "pos:\nx=%g\ny=%g\nz=%g", (double)p->x, (double)p->y, (double)p->z);
}

int latticeTool(int event, int x, int y, graphObjDef *view)
{
  int tool = modDoc.toolId;
  if (event == VIEW_EV_RIGHT_UP)
    openViewPopup(view, x, y);
  else if (event == VIEW_EV_LEFT_DOWN && tool == TOOL_FREE_DEFORM)
    selectPoints(view, x, y);
  else if (event == VIEW_EV_LEFT_DOWN)
    grabLatticePoint(view, x, y);
  else if (event == VIEW_EV_DRAG && tool == TOOL_FREE_DEFORM_2 && drag.grabbed >= 0 &&
           drag.grabbed < modDoc.deformer.pointCount)
    moveLatticePoints(view, x, y);
  else if (event == VIEW_EV_LEFT_UP && tool == TOOL_FREE_DEFORM_2) {
    drag.grabbed = -1;
    // Once the button is up the move stands, and the snapshot is no longer needed.
    forgetPress();
  }
  return 1;
}

// ---- the Tube's curve (244) --------------------------------------------------------------

int curveHit(graphObjDef *view, const curve3dPointDef *p, int x, int y)
{
  // The edges count here, unlike in latticeHit: with r = 4 and the point at 100, both 96 and 104
  // hit.
  int px, py, r = viewSelBoxSize();
  pixelOf(view, p->x, p->y, p->z, NULL, &px, &py);
  return px - r <= x && x <= px + r && py - r <= y && y <= py + r;
}

// The selected point or handle under the pointer, in the selection's order:
// each record's point, then, for a shown on-curve point, its previous and
// its next neighbour when they are handles.  -1 for none.
int selectedUnder(graphObjDef *view, const curve3dDef *c, int x, int y)
{
  int n = c->count;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = ((selectionDef *)l->item)->index;
    // A record whose index lies outside the curve is passed over rather than used to read the
    // points.
    if (i < 0 || i >= n)
      continue;
    if (curveHit(view, &c->points[i], x, y))
      return i;
    if (!c->points[i].selected || !c->points[i].onCurve)
      continue;
    // Neighbours wrap around the ends; adding n keeps the left operand from going negative. With n
    // = 6, point 0 has neighbours 5 and 1. With n = 1 both are the point itself, which is on the
    // curve and so is skipped.
    for (int j : {(i + n - 1) % n, (i + 1) % n})
      if (!c->points[j].onCurve && curveHit(view, &c->points[j], x, y))
        return j;
  }
  return -1;
}

void pickCurvePoint(graphObjDef *view, curve3dDef *c, int x, int y)
{
  viewSetCursor(VIEW_CURSOR_VIEW);
  for (int i = 0; i < c->count; i++) {
    const curve3dPointDef *p = &c->points[i];
    if (!p->selected || !p->onCurve || !curveHit(view, p, x, y))
      continue;
    // Made before the old selection is cleared, so a failure here leaves that selection as it was.
    selectionDef *s = selectionNew(NULL);
    if (!s)
      return;
    s->index = i;
    selectionClear(&modDoc);
    listAdd(&modDoc.selection, s);
    curve3dSelectCorners(c);
    viewRefreshAll();
    viewInfof(view, "vertex :\nx=%g\ny=%g\nz=%g", (double)p->x, (double)p->y, (double)p->z);
    return;
  }
}

// A click without a move unselects the grabbed point: the first record
// naming it goes.
void unselectGrabbed()
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->index == drag.grabbed) {
      listRemove(&modDoc.selection, s);
      selectionFree(s);
      // The walk must end here, as the record it stands on has just been removed and freed. A
      // grabbed handle without a record of its own matches nothing, and the selection stays.
      return;
    }
  }
}

int tubeTool(int event, int x, int y, int key, graphObjDef *view)
{
  deformerDef *d = &modDoc.deformer;
  curve3dDef *c = modDoc.curve3d;
  if (event == VIEW_EV_KEY && key == ' ') {
    if (c)
      latticeAlongCurve(d, c);
    return 1;
  }
  // Handled before the test for points, so the menu opens even when the document has no curve.
  if (event == VIEW_EV_RIGHT_UP) {
    deformerCurvePopup(view, x, y);
    return 1;
  }
  if (!c || c->count < 1)
    return 1;
  switch (event) {
    case VIEW_EV_HOVER:
      // The same search as for a press, so the move cursor shows exactly where a press would grab.
      viewSetCursor(selectedUnder(view, c, x, y) >= 0 ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      break;
    case VIEW_EV_LEFT_DOWN:
      drag.grabbed = selectedUnder(view, c, x, y);
      if (drag.grabbed >= 0) {
        drag.pressX = x;
        drag.pressY = y;
        keepPress(c);
      } else {
        // This only selects: drag.grabbed stays -1, so moving the point takes a second press.
        pickCurvePoint(view, c, x, y);
      }
      break;
    case VIEW_EV_DRAG:
      if (drag.grabbed >= 0 && drag.grabbed < c->count) {
        curve3dPointDef *p = &c->points[drag.grabbed];
        vec3dDef delta = offsetTo(view, p->x, p->y, p->z, x, y);
        // The curve changes first and the lattice is then laid along it; in the other order the
        // meshes would lag one event behind.
        curve3dDragPoint(c, drag.grabbed, &delta);
        latticeAlongCurve(d, c);
        viewRefreshAll();
        viewInfof(view, "vertex :\nx=%g\ny=%g\nz=%g", (double)p->x, (double)p->y, (double)p->z);
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.grabbed >= 0) {
        // Pressed and released at (120, 80) the point is unselected; released at (121, 80) it
        // stays selected. The grabbed index is cleared only afterwards because unselectGrabbed
        // reads it.
        if (x == drag.pressX && y == drag.pressY)
          unselectGrabbed();
        drag.grabbed = -1;
        forgetPress();
        viewSetCursor(VIEW_CURSOR_VIEW);
      }
      break;
    default: break;
  }
  return 1;
}

// Adapts a command without parameters to the menu callback form. The lambda captures nothing, so
// it converts to a plain function pointer, and the command's result is passed on.
#define CURVE_ITEM(fn) [](graphObjDef *) { return fn(); }

}  // namespace

int deformerTool(int event, int x, int y, int key, graphObjDef *view)
{
  // Comes before the tests for a view and an open deformer, so the drag state is cleared even when
  // either is missing.
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 1;
  }
  if (!view || !deformerOpen())
    return 1;
  int tool = modDoc.toolId;
  if (tool == TOOL_FREE_DEFORM || tool == TOOL_FREE_DEFORM_2)
    return latticeTool(event, x, y, view);
  if (tool == TOOL_TUBE)
    return tubeTool(event, x, y, key, view);
  // Tool ids that are neither the lattice tools nor the Tube's react to the right release alone.
  if (event == VIEW_EV_RIGHT_UP)
    openViewPopup(view, x, y);
  return 1;
}

void deformerDraw(graphObjDef *view)
{
  deformerDef *d = &modDoc.deformer;
  // The curve does not depend on latticeVisible: hiding the lattice leaves it on the screen.
  if (modDoc.toolId == TOOL_TUBE) {
    viewOverlayFn curve = viewOverlayOf(OVERLAY_CURVE3D);
    if (curve)
      curve(view);
  }
  if (!d->latticeVisible || !deformerOpen())
    return;
  int r = viewSelBoxSize();
  setColor(viewColors.selectedColor);
  // All pixels are worked out before any drawing, since an edge may join any two points by index;
  // each point is thus projected once, however many edges meet there. The pixels overwrite the eye
  // x and y, so code that needs true eye coordinates must project again, as pixelOf does on its
  // own copy.
  for (int i = 0; i < d->pointCount; i++) {
    point3dDef *p = &d->points[i];
    int px, py;
    pixelOf(view, p->x, p->y, p->z, NULL, &px, &py);
    p->eye.x = (float)px;
    p->eye.y = (float)py;
  }
  for (int i = 0; i < d->pointCount; i++) {
    const point3dDef *p = &d->points[i];
    if (d->pointSelected[i]) {
      setColor(viewColors.selectedPartColor);
      drawSquareMarker((int)p->eye.x, (int)p->eye.y, r);
      // Put back for the next marker and for the edges, which set no colour themselves.
      setColor(viewColors.selectedColor);
    } else {
      drawSquareMarker((int)p->eye.x, (int)p->eye.y, r);
    }
  }
  for (int e = 0; e < d->edgeCount; e++) {
    const point3dDef *a = &d->points[d->edges[e].a], *b = &d->points[d->edges[e].b];
    drawLine((int)a->eye.x, (int)a->eye.y, (int)b->eye.x, (int)b->eye.y);
  }
}

void deformerCurvePopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&curvePopup, view) : NULL;
  if (!m)
    return;
  // The submenus are filled again for each opening, before the items that lead to them are added,
  // and the greying of "Point Type" follows the selection at that moment.
  shapeSubmenuStart(&pointTypeMenu, view);
  menuAddItem(&pointTypeMenu, "Corner", MENU_PLAIN, CURVE_ITEM(curve3dPointsCorner));
  menuAddItem(&pointTypeMenu, "Continuous", MENU_PLAIN, CURVE_ITEM(curve3dPointsContinuous));
  menuAddItem(&pointTypeMenu, "Smooth", MENU_PLAIN, CURVE_ITEM(curve3dPointsSmooth));
  shapeSubmenuStart(&showMenu, view);
  menuAddItem(&showMenu, "On curve points", MENU_PLAIN, CURVE_ITEM(curve3dShowOnCurve));
  menuAddItem(&showMenu, "All points", MENU_PLAIN, CURVE_ITEM(curve3dShowAll));
  menuAddItem(&showMenu, "None", MENU_PLAIN, CURVE_ITEM(curve3dShowNone));
  menuAddItem(m, "Point Type", modDoc.selection ? MENU_PLAIN : MENU_GREYED, noAction, &pointTypeMenu);
  menuAddItem(m, "Show", MENU_PLAIN, noAction, &showMenu);
  modePopupOpen(m, view, x, y);
}

void deformerToolInstall()
{
  viewSetToolHandler(TOOL_FREE_DEFORM, TOOL_FREE_DEFORM_2, deformerTool);
  viewSetToolHandler(TOOL_STRETCH, TOOL_TUBE, deformerTool);
  viewSetOverlay(OVERLAY_DEFORMER, deformerDraw);
}

void deformerToolReset()
{
  // Only forgets the snapshot: points already moved by an unfinished drag stay where they are,
  // unlike in cancelDrag.
  forgetPress();
  drag.grabbed = -1;
  drag.pressX = drag.pressY = 0;
  for (graphObjDef *m : {&curvePopup, &pointTypeMenu, &showMenu})
    shapeMenuClear(m);
}

graphObjDef *deformerCurvePopupMenu() { return &curvePopup; }
