// The duplicate modes: the "Duplicate Type" dialog, the placement of the
// numeric arrangements and the ends of the circle and rectangle modes.
#include "dupmodes.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "actlog.h"
#include "button.h"
#include "iconart.h"
#include "inputdlg.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "reqlimit.h"
#include "stddlg.h"
#include "tables.h"
#include "view.h"

dupHooksDef dupHooks;

// ---- the "Duplicate Type" dialog ------------------------------------------------------------------

dupTypeWidgetsDef dupTypeWidgets;
dialogDef dupTypeDlg;
static int dupTypeCode;

static int onDupTypeButton(graphObjDef *bar);

// One row per button, in the order shown.  ORDER DUPTYPE
static const struct {
  const char *icon;
  const char *tip;
  int code;
} dupTypeButtons[] = {
    {"ellipse.tga", "Duplicate around a circle seted with the mouse", DUP_MODE_CIRCLE},
    {"rectangle.tga", "Duplicate on a rectangle seted with the mouse", DUP_MODE_RECT},
    {"curve3d.tga", "Duplicate along a 3D spline", DUP_MODE_SPLINE},
    {"topcopy.tga", "Duplicate on a cube or a sphere with numerical values", DUP_MODE_WINDOW},
    {"viewmove.tga", "Duplicate with the mouse", DUP_MODE_MOUSE},
    {"viewquit.tga", "Cancel duplicate process", DUP_MODE_CANCEL},
};
enum { DUP_TYPE_BUTTONS = sizeof dupTypeButtons / sizeof *dupTypeButtons };
static_assert(DUP_TYPE_BUTTONS == 6, "six buttons");

// The tip of the button under the pointer replaces the line above the row.
static int onDupTypeHover(toolButtonDef *button)
{
  graphObjDef *tip = &dupTypeWidgets.tip;
  const char *text = button->tip ? button->tip : "";
  if (tip->prompt.label == text || !dupTypeDlg.isOpen)
    return 1;
  tip->prompt.label = text;
  // The prompt paints its text only: the old one is wiped first.
  graphObjPaintBegin(tip);
  goFill(GO_FACE, tip->left, tip->top, tip->left + tip->width - 1, tip->top + tip->height - 1);
  graphObjPaintEnd(tip);
  graphObjDraw(tip);
  return 1;
}

static int onDupTypeButton(graphObjDef *bar)
{
  int i = bar->toolBar.current;
  if (i < 0 || i >= DUP_TYPE_BUTTONS)
    return 1;
  dupTypeCode = dupTypeButtons[i].code;
  dialogClose(dupTypeDlg.windowKey);
  return 0;
}

static void buildDupTypeDialog()
{
  dupTypeWidgetsDef *d = &dupTypeWidgets;
  stdDialogWidget(&d->tip, GO_PROMPT, 10, 6, 360, 18);
  d->tip.prompt.label = "Choose the duplicate mode";
  stdDialogLabel(&d->label, "Duplicate with :", 10, 30);
  stdDialogWidget(&d->buttons, GO_TOOL_BAR, 10, 52, 360, 45);
  goToolBarDef *bar = &d->buttons.toolBar;
  bar->hGap = 5;
  bar->vGap = 5;
  bar->current = -1;
  bar->hoverFn = onDupTypeHover;
  for (int i = 0; i < DUP_TYPE_BUTTONS; i++) {
    toolButtonDef *b = &bar->buttons[i];
    b->width = 50;
    b->height = 35;
    b->icon = iconArtBuiltin(dupTypeButtons[i].icon);
    // Without the shell's pictures the button still shows what it does.
    b->text = b->icon ? NULL : "?";
    b->tip = dupTypeButtons[i].tip;
    b->callback = onDupTypeButton;
  }
  bar->count = DUP_TYPE_BUTTONS;
  memset(&dupTypeDlg, 0, sizeof dupTypeDlg);
  dupTypeDlg.modal = 1;
  for (graphObjDef *w : {&d->tip, &d->label, &d->buttons})
    dialogAddObj(&dupTypeDlg, w);
}

int chooseDuplicateMode()
{
  if (dupTypeDlg.isOpen)
    return DUP_MODE_CANCEL;
  dupTypeCode = DUP_MODE_CANCEL;
  buildDupTypeDialog();
  if (dialogOpen(&dupTypeDlg, 4, 4, "Duplicate Type", 380, 110))
    stdDialogModalLoop(&dupTypeDlg);
  dialogFreeObjs(&dupTypeDlg);
  return dupTypeCode;
}

// ---- placement ----------------------------------------------------------------------------------

// An axis of an arrangement: n values from `from` by `step`.
struct dupAxisDef {
  float from, step;
  int n;
  float at(int i) const { return from + (float)i * step; }
};

// Both ends reached: n - 1 steps (one step for a single value).
static dupAxisDef linearAxis(float from, float to, int n)
{
  dupAxisDef a;
  a.n = n <= 0 ? 1 : n;
  a.from = from;
  a.step = (to - from) / (float)(a.n >= 2 ? a.n - 1 : 1);
  return a;
}

// A turn divided in n: the end is the start again.
static dupAxisDef angularAxis(float from, float to, int n)
{
  dupAxisDef a;
  a.n = n <= 0 ? 1 : n;
  a.from = from;
  a.step = (to - from) / (float)a.n;
  return a;
}

// The positions of an arrangement, one call of visit each, until visit
// answers false.
struct dupPositionsDef {
  int kind;
  dupAxisDef a1, a2, a3;
  float jitter;

  // jitter x u, u in -1..1; no draw without jitter.
  float J() const
  {
    if (jitter == 0.0f)
      return 0.0f;
    float u = (float)(randomInt() % 20001 - 10000) / 10000.0f;
    return jitter * u;
  }
  template <class Visit>
  bool emit(float x, float y, float z, Visit &visit) const
  {
    vec3dDef p = {x, y, z};
    return visit(p);
  }
  // (R cos s + J, R sin s + J, z): the ring of radius R (z jittered by the
  // caller); a first radius of 0 makes one position.
  template <class Visit>
  bool ring(int radiusIndex, float R, bool jitterZ, float z, Visit &visit) const
  {
    for (int i = 0; i < a1.n; i++) {
      int s = degIndex(degWhole(a1.at(i)));
      float x = cosDeg(s) * R + J();
      float y = sinDeg(s) * R + J();
      float pz = jitterZ ? z + J() : z;
      if (!emit(x, y, pz, visit))
        return false;
      if (radiusIndex == 0 && R == 0.0f)
        break;
    }
    return true;
  }
  template <class Visit>
  void run(Visit visit) const
  {
    switch (kind) {
      case DUP_CUBE:
        for (int i = 0; i < a1.n; i++)
          for (int j = 0; j < a2.n; j++)
            for (int k = 0; k < a3.n; k++) {
              float x = a1.at(i) + J(), y = a2.at(j) + J();
              if (!emit(x, y, a3.at(k) + J(), visit))
                return;
            }
        return;
      case DUP_SPHERE:
        for (int k = 0; k < a3.n; k++) {
          float R = a3.at(k);
          if (k == 0 && R == 0.0f) {
            float x = J(), y = J();
            if (!emit(x, y, J(), visit))
              return;
            continue;
          }
          for (int j = 0; j < a2.n; j++) {
            int t = degIndex(degWhole(a2.at(j)));
            float ct = cosDeg(t), st = sinDeg(t);
            for (int i = 0; i < a1.n; i++) {
              int s = degIndex(degWhole(a1.at(i)));
              float x = ct * cosDeg(s) * R + J();
              float y = ct * sinDeg(s) * R + J();
              if (!emit(x, y, st * R + J(), visit))
                return;
              // A pole is one point whatever the longitude.
              if (t == 90 || t == 270)
                break;
            }
          }
        }
        return;
      case DUP_CYLINDER:
        for (int k = 0; k < a3.n; k++)
          for (int j = 0; j < a2.n; j++)
            if (!ring(j, a2.at(j), true, a3.at(k), visit))
              return;
        return;
      case DUP_RECTANGLE:
        for (int i = 0; i < a1.n; i++)
          for (int j = 0; j < a2.n; j++) {
            float x = a1.at(i) + J();
            if (!emit(x, a2.at(j) + J(), 0.0f, visit))
              return;
          }
        return;
      case DUP_CIRCLE:
        for (int j = 0; j < a2.n; j++)
          if (!ring(j, a2.at(j), false, 0.0f, visit))
            return;
        return;
      case DUP_LINE:
        for (int i = 0; i < a1.n; i++)
          if (!emit(a1.at(i) + J(), 0.0f, 0.0f, visit))
            return;
        return;
      default:
        return;
    }
  }
};

static dupPositionsDef positionsOf(int kind, const vec3dDef *start, const vec3dDef *end, int n1, int n2, int n3,
                                   float jitter)
{
  dupPositionsDef p;
  p.kind = kind;
  bool angular = kind == DUP_SPHERE || kind == DUP_CYLINDER || kind == DUP_CIRCLE;
  p.a1 = angular ? angularAxis(start->x, end->x, n1) : linearAxis(start->x, end->x, n1);
  // Rows an arrangement does not have count as one value.
  bool has2 = kind != DUP_LINE, has3 = kind == DUP_CUBE || kind == DUP_SPHERE || kind == DUP_CYLINDER;
  p.a2 = linearAxis(start->y, end->y, has2 ? n2 : 1);
  p.a3 = linearAxis(start->z, end->z, has3 ? n3 : 1);
  p.jitter = jitter;
  return p;
}

listDef *dupPlaceCopies(listDef *sources, int kind, const vec3dDef *start, const vec3dDef *end, int n1, int n2,
                        int n3, int *positionCount, float jitter, dupCopyFn copy, dupMoveFn move, int maxPositions)
{
  listDef *out = NULL;
  int count = 0;
  positionsOf(kind, start, end, n1, n2, n3, jitter).run([&](const vec3dDef &at) {
    count++;
    for (listDef *l = sources; l; l = l->next) {
      void *c = copy(l->item);
      if (!c)
        continue;
      move(c, &at);
      listAdd(&out, c);
    }
    return maxPositions <= 0 || count < maxPositions;
  });
  if (positionCount)
    *positionCount = count;
  return out;
}

int dupPositionCount(int kind, const vec3dDef *start, const vec3dDef *end, int n1, int n2, int n3, int limit)
{
  int count = 0;
  positionsOf(kind, start, end, n1, n2, n3, 0.0f).run([&](const vec3dDef &) {
    count++;
    return limit <= 0 || count < limit;
  });
  return count;
}

// ---- the circle and rectangle modes -------------------------------------------------------------

// The modes end in the free duplicate tool, where the duplicate command
// started them.
static int leaveGuide()
{
  modDoc.toolId = TOOL_OBJ_DUP;
  return viewRebuildToolboxes();
}

int dupCountOf(const char *text) { return reqTypedInt(text); }

int dupCopiesAllowed(const char *field, int value, int64_t positions, int64_t objectsEach, int64_t facesEach)
{
  reqRefusalDef why;
  if (reqCheckObjects(&why, field, value, reqMul(positions, objectsEach)) &&
      reqCheckFaces(&why, field, value, reqMul(positions, facesEach)))
    return 1;
  reqWarn("Duplicate", &why);
  return 0;
}

// The point of the object that goes onto the guide: its centre in x and y,
// the centre's z less the top of its box.
static vec3dDef alignPoint(const modObjDef *o) { return {o->center.x, o->center.y, o->center.z - o->max.z}; }

// A copy of o turned from +z onto dir with at on the guide point, at the
// front of the document's objects; noted in made.
static void addAlignedCopy(const modObjDef *o, const vec3dDef *at, const vec3dDef *dir, std::vector<modObjDef *> *made)
{
  modObjDef *copy = modObjDupNamed(&modDoc, o);
  if (!copy)
    return;
  vec3dDef from = alignPoint(o), up = {0, 0, 1};
  modObjAlign(copy, &from, &up, at, dir);
  if (!listAdd(&modDoc.objects, copy))
    modObjFree(copy);
  else
    made->push_back(copy);
}

// One step for the whole set of copies, which Undo takes back together,
// returning to the duplicate tool the guide ends in.
static void recordCopies(const std::vector<modObjDef *> &made)
{
  if (!made.empty())
    viewUndoRecordObjects(UNDO_ADDED, made.data(), (int)made.size(), "Duplicate", TOOL_OBJ_DUP);
}

int dupEllipseOk()
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (!modDoc.selection) {
    logPrint("ellipse: ok");
    return leaveGuide();
  }
  const char *field = "Nb objects on the ellipse :";
  int n = dupCountOf(inputDialog("Duplicate", field, "4"));
  const toolGizmoDef *g = modDoc.toolGizmo;
  if (n > 2 && o && g && dupCopiesAllowed(field, n, n, 1, o->mesh.nbFaces)) {
    logPrintInt("dup: dup %d objects on ellipse", n);
    std::vector<modObjDef *> made;
    modDocNamesBegin(&modDoc);
    for (int i = 0; i < n; i++) {
      int a = (int)((int64_t)i * 360 / n);
      vec3dDef onCircle = {cosDeg(a), sinDeg(a), 0}, at, dir;
      vec3dTransform(&at, &onCircle, &g->matrix);
      vec3dRotate(&dir, &onCircle, &g->matrix);
      vec3dNormalize(&dir);
      addAlignedCopy(o, &at, &dir, &made);
    }
    modDocNamesEnd();
    recordCopies(made);
  }
  leaveGuide();
  return viewRefreshAll();
}

// The place of copy i of n along one side of the guide square, which spans
// -0.5 .. 0.5 in the guide's own space: both ends for two or more, the
// middle for one.
static float rectStep(int i, int n) { return n > 1 ? (float)i / (float)(n - 1) - 0.5f : 0.0f; }

int dupRectOk()
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (!modDoc.selection) {
    logPrint("rectangle: cancel");
    return leaveGuide();
  }
  inputFieldDef fields[2] = {};
  fields[0].label = "Number of duplicated elements on X :";
  fields[1].label = "Number of duplicated elements on Y :";
  strcpy(fields[0].text, "1");
  strcpy(fields[1].text, "1");
  multiInputDialog("Duplicate", 2, fields);
  int nx = dupCountOf(fields[0].text), ny = dupCountOf(fields[1].text);
  float nb[3] = {(float)nx, (float)ny, 0};
  logPrintVector("rectangle: dup on rectangle, nb=", nb);
  const toolGizmoDef *g = modDoc.toolGizmo;
  // A count past the limit on its own is named, else the one that takes
  // the grid past it.
  if (nx > 0 && ny > 0 && o && g && dupCopiesAllowed(fields[0].label, nx, nx, 1, o->mesh.nbFaces) &&
      dupCopiesAllowed(fields[1].label, ny, reqMul(nx, ny), 1, o->mesh.nbFaces)) {
    vec3dDef up = {0, 0, 1}, dir;
    vec3dRotate(&dir, &up, &g->matrix);
    vec3dNormalize(&dir);
    std::vector<modObjDef *> made;
    modDocNamesBegin(&modDoc);
    for (int i = 0; i < nx; i++)
      for (int j = 0; j < ny; j++) {
        vec3dDef onRect = {rectStep(i, nx), rectStep(j, ny), 0}, at;
        vec3dTransform(&at, &onRect, &g->matrix);
        addAlignedCopy(o, &at, &dir, &made);
      }
    modDocNamesEnd();
    recordCopies(made);
  }
  leaveGuide();
  return viewRefreshAll();
}

int dupEllipseCancel()
{
  logPrint("ellipse: cancel");
  return leaveGuide();
}

int dupRectCancel()
{
  logPrint("rectangle: cancel");
  return leaveGuide();
}

// ---- the "Duplicate Objects" window --------------------------------------------------------------

void openDuplicateObjectsWindow()
{
  if (dupHooks.duplicateObjectsWindow)
    dupHooks.duplicateObjectsWindow();
}

void dupModesReset()
{
  if (dupTypeDlg.isOpen)
    dialogClose(dupTypeDlg.windowKey);
  dialogFreeObjs(&dupTypeDlg);
  memset(&dupTypeWidgets, 0, sizeof dupTypeWidgets);
  dupTypeCode = DUP_MODE_CANCEL;
  dupHooks = dupHooksDef();
}
