// The animation tree and the time ruler of the Animation Control window.
#include "animtree.h"

#include <stdio.h>
#include <string.h>

#include <utility>
#include <vector>

#include "animint.h"
#include "animtrack.h"
#include "draw.h"
#include "font.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenelight.h"
#include "scroll.h"
#include "wingraph.h"
#include "zvmem.h"

// Shows the document's objects, lights and cameras as an expandable tree beside a time area, and
// draws and edits the current frame on a ruler. The rows are a disposable mirror of the scene:
// they point at owners and animation nodes without owning them, and animTreeSync rebuilds them
// when the document no longer matches. Expansion and selection pass from old rows to new ones
// through the kept keys. Drawing records each row's position and clicks are tested against it, so
// rebuilt rows must be drawn before a hit test. Both widgets reach the frame range through the
// time pointers in the two globals.
animTreeViewDef animTreeView;
animRulerDef animRuler;

// Used by both animTreeRowsBottom and drawRow; if they stepped differently, the scroll distance
// would not fit the rows drawn.
#define ROW_PITCH 12
#define EXPANDER 9
#define SCROLL_WIDTH 15

// What was expanded and selected when the rows were dropped, by (kind, data):
// only compared, never followed, so a freed record in it does no harm.
typedef std::pair<int, const void *> rowKeyDef;
static std::vector<rowKeyDef> keptExpanded;
static rowKeyDef keptSelected{-1, NULL};
// Set when dropRows has recorded a state, cleared once animTreeSync has applied it.
static bool keptValid;

// ---- rows ----

animTreeNodeDef *animTreeNodeNew(int kind)
{
  animTreeNodeDef *r = (animTreeNodeDef *)memAlloc(sizeof(animTreeNodeDef));
  memset(r, 0, sizeof *r);
  r->kind = kind;
  return r;
}

animTreeNodeDef *animTreeNodeAddChild(animTreeNodeDef *row, animTreeNodeDef *child)
{
  animArrayAppend(&row->children, &row->childCount, child);
  child->parent = row;
  return row;
}

// Frees the rows alone; the records that data and owner point at belong to the scene.
void animTreeNodeFree(animTreeNodeDef *row)
{
  if (!row)
    return;
  for (int i = 0; i < row->childCount; i++)
    animTreeNodeFree(row->children[i]);
  memFree(row->children);
  memFree(row);
}

static animTreeNodeDef *addRow(animTreeNodeDef *parent, int kind, void *data, const char *label, uint8_t colour)
{
  animTreeNodeDef *r = animTreeNodeNew(kind);
  r->data = data;
  // The pointer is kept, not copied. Owner rows pass NULL, because animTreeRowLabel asks the owner
  // for its name.
  r->label = label;
  r->colour = colour;
  animTreeNodeAddChild(parent, r);
  return r;
}

void animTreeAddTracks(animTreeNodeDef *row, animNodeDef *node)
{
  for (int i = 0; i < node->trackCount; i++) {
    animTrackDef *t = node->tracks[i];
    animTreeNodeDef *tr = addRow(row, ANIM_ROW_TRACK, t, t->name, t->colour);
    for (int k = 0; k < t->curveCount; k++) {
      animCurveDef *c = t->curves[k];
      addRow(tr, ANIM_ROW_CURVE, c, c->name, c->colour);
    }
  }
}

// One owner kind: its group row and how its node is found and made.
struct ownerKindDef {
  int groupKind, rowKind;
  const char *group;
  // Gives the address of the owner's node field, so animTreeBuild can test it and store a new node
  // in it.
  animNodeDef **(*nodeOf)(void *owner);
  animNodeDef *(*nodeNew)(void *owner);
  const char *(*nameOf)(const void *owner);
};

// The order must match the lists in animTreeBuild and rowsMatch, which pair a list with its entry
// by index.
static const ownerKindDef ownerKinds[] = {
    {ANIM_ROW_OBJECTS, ANIM_ROW_OBJECT, "Objects", [](void *o) { return &((modObjDef *)o)->animNode; },
     [](void *o) { return objectAnimNodeNew((modObjDef *)o); },
     [](const void *o) { return (const char *)((const modObjDef *)o)->def.name; }},
    {ANIM_ROW_LIGHTS, ANIM_ROW_LIGHT, "Lights", [](void *o) { return &((sceneLightDef *)o)->anim; },
     [](void *o) { return lightAnimNodeNew((sceneLightDef *)o); },
     [](const void *o) { return (const char *)((const sceneLightDef *)o)->name; }},
    {ANIM_ROW_CAMERAS, ANIM_ROW_CAMERA, "Cameras", [](void *o) { return &((cameraDef *)o)->anim; },
     [](void *o) { return cameraAnimNodeNew((cameraDef *)o); },
     [](const void *o) { return (const char *)((const cameraDef *)o)->name; }},
};

animTreeNodeDef *animTreeBuild(listDef *objects, listDef *lights, listDef *cameras)
{
  animTreeNodeDef *root = animTreeNodeNew(ANIM_ROW_SCENE);
  root->label = "Scene";
  root->expanded = 1;
  listDef *lists[3] = {objects, lights, cameras};
  for (int k = 0; k < 3; k++) {
    const ownerKindDef &ok = ownerKinds[k];
    animTreeNodeDef *group = addRow(root, ok.groupKind, NULL, ok.group, 0);
    for (listDef *l = lists[k]; l; l = l->next) {
      animNodeDef **node = ok.nodeOf(l->item);
      // An owner gets its node when its row is first built, so building rows also writes to the
      // scene's records.
      if (!*node)
        *node = ok.nodeNew(l->item);
      animTreeNodeDef *r = addRow(group, ok.rowKind, *node, NULL, (*node)->colour);
      r->owner = l->item;
      animTreeAddTracks(r, *node);
    }
  }
  return root;
}

const char *animTreeRowLabel(const animTreeNodeDef *row)
{
  // The name is read at each call, so a rename shows at the next draw without a rebuild.
  for (const ownerKindDef &ok : ownerKinds)
    if (row->kind == ok.rowKind)
      return row->owner ? ok.nameOf(row->owner) : NULL;
  return row->label;
}

// ---- keeping the rows true to the scene ----

static rowKeyDef keyOf(const animTreeNodeDef *r) { return {r->kind, r->kind <= ANIM_ROW_CAMERAS ? NULL : r->data}; }

static void collectExpanded(const animTreeNodeDef *r, std::vector<rowKeyDef> *out)
{
  if (r->expanded)
    out->push_back(keyOf(r));
  // Goes into collapsed rows too, so what was open inside them is remembered as well.
  for (int i = 0; i < r->childCount; i++)
    collectExpanded(r->children[i], out);
}

static void applyKept(animTreeNodeDef *r, animTreeViewDef *view)
{
  rowKeyDef k = keyOf(r);
  for (const rowKeyDef &e : keptExpanded)
    if (e == k)
      r->expanded = 1;
  // When the selected record is gone no row matches, and the selection stays NULL as dropRows left
  // it.
  if (k == keptSelected)
    view->selected = r;
  for (int i = 0; i < r->childCount; i++)
    applyKept(r->children[i], view);
}

// Frees the rows, remembering what was expanded and selected.
static void dropRows()
{
  animTreeViewDef *v = &animTreeView;
  // Returning here also protects the state kept by an earlier drop when several nodes are freed
  // before the next sync.
  if (!v->root)
    return;
  keptExpanded.clear();
  collectExpanded(v->root, &keptExpanded);
  keptSelected = v->selected ? keyOf(v->selected) : rowKeyDef{-1, NULL};
  keptValid = true;
  animTreeNodeFree(v->root);
  v->root = NULL;
  v->selected = NULL;
}

void animTreeForgetNode(const animNodeDef *node)
{
  animTreeNodeDef *root = animTreeView.root;
  if (!root || !node)
    return;
  // Only owner rows are compared, since the track and curve rows below them come from the same
  // node.
  for (int g = 0; g < root->childCount; g++) {
    animTreeNodeDef *group = root->children[g];
    for (int i = 0; i < group->childCount; i++)
      if (group->children[i]->data == node) {
        // This frees the very group being walked, so the loops must not go on.
        dropRows();
        return;
      }
  }
}

// 1 when the rows show exactly the document's owners, in list order, with
// the nodes they hold now.
static int rowsMatch(const animTreeNodeDef *root)
{
  listDef *lists[3] = {modDoc.objects, modDoc.lights, modDoc.cameras};
  if (root->childCount != 3)
    return 0;
  for (int k = 0; k < 3; k++) {
    const animTreeNodeDef *group = root->children[k];
    listDef *l = lists[k];
    int i = 0;
    for (; l && i < group->childCount; l = l->next, i++) {
      const animTreeNodeDef *r = group->children[i];
      // A replaced or absent node counts as a mismatch even under the same owner. Tracks and
      // curves are not compared, so a change inside an unchanged node does not cause a rebuild by
      // itself.
      if (r->owner != l->item || r->data != *ownerKinds[k].nodeOf(l->item))
        return 0;
    }
    // A leftover on either side means the list and the rows differ in length.
    if (l || i != group->childCount)
      return 0;
  }
  return 1;
}

int animTreeSync()
{
  animTreeViewDef *v = &animTreeView;
  if (v->root && rowsMatch(v->root))
    return 0;
  dropRows();
  v->root = animTreeBuild(modDoc.objects, modDoc.lights, modDoc.cameras);
  if (keptValid)
    applyKept(v->root, v);
  // The keys serve one rebuild only; later on their addresses could belong to other records.
  keptExpanded.clear();
  keptValid = false;
  return 1;
}

void animTreeClear()
{
  // Unlike dropRows this remembers nothing, so the next build opens only the "Scene" row.
  animTreeNodeFree(animTreeView.root);
  animTreeView.root = NULL;
  animTreeView.selected = NULL;
  animTreeView.scroll = 0;
  animTreeView.grabbed = 0;
  animTreeView.labelWidth = 200;
  keptExpanded.clear();
  keptValid = false;
}

// ---- drawing the tree ----

int animTreeRowsBottom(int y, const animTreeNodeDef *row)
{
  // Adds one pitch per visible row: from y 15, an open "Scene" row over three closed groups gives
  // 15 + 4 * 12 = 63.
  y += ROW_PITCH;
  if (row->expanded)
    for (int i = 0; i < row->childCount; i++)
      y = animTreeRowsBottom(y, row->children[i]);
  return y;
}

// The 9 x 9 plus or minus picture with its top-left corner at (x, top): the
// sign in a square, so a collapsed row's minus is not taken for a leaf's line.
static void drawExpander(int x, int top, int expanded)
{
  setColor(GO_BLACK);
  drawLine(x, top, x + 8, top);
  drawLine(x + 8, top, x + 8, top + 8);
  drawLine(x + 8, top + 8, x, top + 8);
  drawLine(x, top + 8, x, top);
  drawLine(x + 2, top + 4, x + 6, top + 4);
  // The upright stroke turns the minus into a plus, so a plus marks a collapsed row and a minus an
  // expanded one.
  if (!expanded)
    drawLine(x + 4, top + 2, x + 4, top + 6);
}

struct treeGeomDef {
  int x0;        // rows' left
  int width;     // the widget's width
  int bandEnd;   // right end of the selection band
};

// Paints the row and then its visible children depth first, 12 further right per level, and
// returns the y of the next row below. y is the row's middle line, not its top.
static int drawRow(const treeGeomDef &g, animTreeNodeDef *row, int x, int y)
{
  animTreeViewDef *v = &animTreeView;
  if (row == v->selected)
    goFill(GO_SHADOW, x, y - 6, g.bandEnd, y + 6);
  setColor(GO_BLACK);
  if (row->childCount == 0)
    drawLine(x, y, x + EXPANDER - 1, y);
  else
    drawExpander(x, y - 5, row->expanded);
  const char *label = animTreeRowLabel(row);
  if (label) {
    setColor(row->colour);
    drawString(label, x + 12, y + 6);
    setColor(GO_BLACK);
  }
  // Kept for animTreeHit. Rows under a collapsed parent keep old positions, but the hit test does
  // not enter them.
  row->x = x;
  row->y = y;
  int next = y + ROW_PITCH;
  if (!row->expanded)
    return next;
  int lastY = y;
  for (int i = 0; i < row->childCount; i++) {
    int ry = next;
    setColor(GO_BLACK);
    drawLine(x + 4, ry, x + 12, ry);
    drawLine(g.x0 + v->labelWidth, ry + 6, g.x0 + g.width - 6, ry + 6);
    lastY = ry;
    next = drawRow(g, row->children[i], x + 12, ry);
  }
  setColor(GO_BLACK);
  // lastY is the last direct child, so the line stops at that child's branch instead of running on
  // beside its subtree.
  if (row->childCount > 0)
    drawLine(x + 4, y + 5, x + 4, lastY);
  return next;
}

// Built afresh for each use; only the scroll value and the grab state live on in animTreeView.
static graphObjDef treeScrollBar(const graphObjDef *w)
{
  return scrollBarOf(w, w->left + animTreeView.labelWidth - SCROLL_WIDTH, w->top + 2, SCROLL_WIDTH, w->height - 4,
                     animTreeView.scroll);
}

int animTreeDraw(graphObjDef *w)
{
  animTreeViewDef *v = &animTreeView;
  // May replace the rows, so v->root must not be read before this call, which also ensures there
  // is a root.
  animTreeSync();
  int L = w->left, T = w->top, W = w->width, H = w->height;
  graphObjPaintBegin(w);
  goFill(GO_FACE, L, T, L + W, T + H);
  drawDownBox(L, T, W, H);
  setClipRect(L + 1, T + 1, L + W - 1, T + H - 1);
  graphObjDef bar = treeScrollBar(w);
  scrollBarDraw(&bar);
  int x0 = L + 3, y0 = T + 15;
  // Measured from the widget's top: rows that fit never scroll.
  int over = animTreeRowsBottom(y0 - T, v->root) - H;
  if (over < 0)
    over = 0;
  int scroll = v->scroll < 0 ? 0 : v->scroll > SCROLL_RANGE ? SCROLL_RANGE : v->scroll;
  treeGeomDef g = {x0, W, L + v->labelWidth - SCROLL_WIDTH - 3};
  // With H 200 and 20 visible rows, over is 15 + 240 - 200 = 55, so full scroll lifts the rows by
  // 55 and half scroll by 27.
  drawRow(g, v->root, x0, y0 - (int)((int64_t)over * scroll / SCROLL_RANGE));
  const animTimeDef *t = v->time;
  // The strict range test keeps the divisor below above zero; a current frame outside the range
  // draws no line.
  if (t && t->lastFrame > t->firstFrame && t->currentFrame >= t->firstFrame && t->currentFrame <= t->lastFrame) {
    // With W 506, labelWidth 200 and frames 0 to 100, frame 25 lies 300 * 25 / 100 = 75 into the
    // time area, at L + 278.
    int x = L + v->labelWidth +
            (int)((int64_t)(W - v->labelWidth - 6) * (t->currentFrame - t->firstFrame) / (t->lastFrame - t->firstFrame)) + 3;
    setColor(GO_BLACK);
    drawLine(x, T + 15, x, T + H - 3);
  }
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

int animTreeHit(int x, int y, animTreeNodeDef *row, animTreeViewDef *view)
{
  // Ten of a row's twelve pixels react, so two neighbouring rows cannot both claim a click.
  if (y >= row->y - 4 && y <= row->y + 5) {
    if (x >= row->x && x <= row->x + 10) {
      if (row->childCount == 0)
        return 0;
      row->expanded = !row->expanded;
      return 1;
    }
    // There is no right limit, so a click in the time area at a row's height selects that row too.
    if (x > row->x + 12) {
      view->selected = row;
      return 1;
    }
    return 0;
  }
  if (row->expanded)
    for (int i = 0; i < row->childCount; i++)
      if (animTreeHit(x, y, row->children[i], view))
        return 1;
  return 0;
}

int animTreeEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  animTreeViewDef *v = &animTreeView;
  // Row positions come from the last draw: rows made anew need one first.
  if (animTreeSync())
    animTreeDraw(w);
  graphObjDef bar = treeScrollBar(w);
  if (scrollBarRoute(&bar, &v->grabbed, kind, x, y, key)) {
    // bar is a local copy, so a new value is lost unless it is stored back before the redraw.
    if (bar.scrollBar.value != v->scroll) {
      v->scroll = bar.scrollBar.value;
      animTreeDraw(w);
    }
    return 1;
  }
  if (kind == ZVEV_LEFT_DOWN && animTreeHit(x, y, v->root, v))
    animTreeDraw(w);
  return 1;
}

// ---- the ruler ----

int animRulerHeight() { return currentFont()->cellHeight + 17; }

// The ruler's measures: base line, its ends and the marker's x.
struct rulerGeomDef {
  int base, xa, xb, c;
  int wF, wL;
};

// At least 1, so it can be a divisor even when the range is empty or reversed.
static int span(const animTimeDef *t) { return t->lastFrame > t->firstFrame ? t->lastFrame - t->firstFrame : 1; }

static rulerGeomDef rulerGeom(const graphObjDef *w, const animTimeDef *t)
{
  char first[16], last[16];
  snprintf(first, sizeof first, "%d", t->firstFrame);
  snprintf(last, sizeof last, "%d", t->lastFrame);
  rulerGeomDef g;
  int h = 0;
  stringExtent(first, &g.wF, &h);
  stringExtent(last, &g.wL, NULL);
  g.base = w->top + h + 10;
  // The ends are inset by half a label, so the numbers centred on them stay inside the widget.
  g.xa = w->left + g.wF / 2 + 1;
  g.xb = w->left + w->width - g.wL / 2 - 1;
  // With ends at 10 and 210 and frames 0 to 50, frame 10 gives 10 + 200 * 10 / 50 = 50.
  g.c = g.xa + (int)((int64_t)(g.xb - g.xa) * (t->currentFrame - t->firstFrame) / span(t));
  return g;
}

// v ("%d") centred on x with its bottom at y.
static void centredNumber(int v, int x, int y)
{
  char s[16];
  snprintf(s, sizeof s, "%d", v);
  int width = 0;
  stringExtent(s, &width, NULL);
  drawString(s, x - width / 2, y);
}

int animRulerDraw(graphObjDef *w)
{
  const animTimeDef *t = animRuler.time;
  if (!t)
    return 1;
  graphObjPaintBegin(w);
  goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
  drawDownBox(w->left, w->top, w->width, w->height);
  rulerGeomDef g = rulerGeom(w, t);
  int base = g.base;
  setColor(GO_BLACK);
  drawLine(g.xa, base, g.xb, base);
  drawLine(g.xa, base, g.xa, base - 6);
  drawLine(g.xb, base, g.xb, base - 6);
  int pitch = (g.wF + g.wL + 1) / 2 + 20;
  int n = (g.xb - g.xa) / pitch;
  int prev = g.xa;
  // Draws n - 1 labels and leaves the last frame to the call after the loop. It runs only for n of
  // 2 or more, so n - 1 is never a zero divisor. With ends at 10 and 210 and pitch 32, n is 6, and
  // frames 0 to 100 are labelled 0, 20, 40, 60 and 80.
  for (int i = 0; i + 1 < n; i++) {
    int v = t->firstFrame + (int)((int64_t)(t->lastFrame - t->firstFrame) * i / (n - 1));
    // Computed from the rounded frame, not from i, so the tick stands where the marker would for
    // that frame.
    int x = g.xa + (int)((int64_t)(g.xb - g.xa) * (v - t->firstFrame) / span(t));
    drawLine(x, base, x, base - 6);
    centredNumber(v, x, base - 8);
    if (i > 0)
      drawLine((x + prev) / 2, base, (x + prev) / 2, base - 4);
    prev = x;
  }
  centredNumber(t->lastFrame, g.xb, base - 8);
  // prev is the last labelled tick, or the left end when the loop drew none.
  drawLine((g.xb + prev) / 2, base, (g.xb + prev) / 2, base - 4);
  drawLine(g.c, base + 1, g.c + 3, base + 7);
  drawLine(g.c + 3, base + 7, g.c - 3, base + 7);
  setColor(GO_WHITE);
  drawLine(g.c - 3, base + 7, g.c, base + 1);
  setColor(GO_BLACK);
  graphObjPaintEnd(w);
  return 1;
}

// The frame changed on the ruler: repaint it and tell the window.
static void rulerChanged(graphObjDef *w)
{
  // Callers store currentFrame first, so both the repaint and the callback see the new frame.
  animRulerDraw(w);
  if (animRuler.frameChanged)
    animRuler.frameChanged();
}

int animRulerEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  animTimeDef *t = animRuler.time;
  if (!t)
    return 1;
  rulerGeomDef g = rulerGeom(w, t);
  switch (kind) {
  case ZVEV_LEFT_DOWN:
    // Takes x up to 5 either side of the marker, wider than the 3 drawn, and y from 1 to 7 below
    // the base line.
    if (x > g.c - 6 && x < g.c + 6 && y > g.base && y < g.base + 8)
      animRuler.grabbed = 1;
    break;
  case ZVEV_DRAG:
    if (animRuler.grabbed) {
      int range = g.xb > g.xa ? g.xb - g.xa : 1;
      // The inverse of the marker position in rulerGeom: with ends at 10 and 210 and frames 0 to
      // 50, x 50 gives 40 * 50 / 200 = 10.
      int f = t->firstFrame + (int)((int64_t)(x - g.xa) * (t->lastFrame - t->firstFrame) / range);
      t->currentFrame = f < t->firstFrame ? t->firstFrame : f > t->lastFrame ? t->lastFrame : f;
      rulerChanged(w);
    }
    break;
  case ZVEV_LEFT_UP:
    animRuler.grabbed = 0;
    break;
  case ZVEV_KEY:
    // An arrow key at the end of the range fails its test and reaches the final break, which
    // leaves the switch without a repaint or callback.
    if (key == ZVKEY_LEFT && t->currentFrame > t->firstFrame)
      t->currentFrame--;
    else if (key == ZVKEY_RIGHT && t->currentFrame < t->lastFrame)
      t->currentFrame++;
    else if (key == ZVKEY_HOME)
      t->currentFrame = t->firstFrame;
    else if (key == ZVKEY_END)
      t->currentFrame = t->lastFrame;
    else
      break;
    rulerChanged(w);
    break;
  default:
    break;
  }
  return 1;
}

void animTreeReset()
{
  // Must come before the memset, which would lose the pointer to the rows.
  animTreeClear();
  memset(&animTreeView, 0, sizeof animTreeView);
  memset(&animRuler, 0, sizeof animRuler);
  keptSelected = {-1, NULL};
}
