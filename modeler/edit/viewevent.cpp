// Event dispatch of a view widget: the keys and navigation every view has,
// then the handler of the document's current tool id.
#include <string.h>

#include <string>
#include <vector>

#include "deformer.h"
#include "draw.h"
#include "edgetool.h"
#include "facepoly.h"
#include "facetool.h"
#include "morphtool.h"
#include "filesel.h"
#include "imgfile.h"
#include "modobj.h"
#include "msgdlg.h"
#include "objtools.h"
#include "raster.h"
#include "services.h"
#include "view.h"
#include "viewnav.h"
#include "viewpopup.h"
#include "vtxtools.h"
#include "wingraph.h"
#include "actlog.h"

static toolHandler handlers[TOOL_ID_LIMIT];
static toolHandler uvEvent;
static toolHandler measureHandler;
static int navState = -1;

// The handler a live drag's press went to, until it hears the release or the
// cancel (NULL: none), the view and the last position it was handed.
static struct {
  toolHandler tool;
  graphObjDef *view;
  int x, y;
  int busy;  // 1 while the handler takes one of the drag's own events
} grab;

// The pixel of the left press a tool was handed last, and whether the
// pointer has left it since (a drag event or the release elsewhere).
static struct {
  int x, y;
  int left;
} press;
// The info area's text as that press found it, which its drag's cancel
// shows again (none while the shell gives no text).
static std::string infoAtPress;
static bool infoKept;

// The undo ring as it stands: where it starts, its count and its newest
// step's message (a step of its own), which a step recorded or dropped
// changes.
struct undoRingMarkDef {
  int start, count;
  const char *message;
  bool operator==(const undoRingMarkDef &o) const { return start == o.start && count == o.count && message == o.message; }
};

// The steps recorded through viewUndoRecord are numbered; the newest one's
// number while none was dropped since (0: unknown).
static int undoSerial, newestSerial;

// The undo step the live drag's press recorded (serial 0: none) and the
// ring as it stood after the press; kept until the drag's release or cancel
// has been handled.
static struct {
  int serial;
  int inRing;  // the press's step went into the ring (the shell's undo)
  undoRingMarkDef ring;
} pressStep;

extern void (*viewOverlays[OVERLAY_COUNT])(graphObjDef *view);

// The tool ids that have a handler, as ranges.
static const int toolRanges[][2] = {
    {TOOL_OBJ_SELECT, TOOL_OBJ_DUP},
    {TOOL_OBJ_PIVOT, TOOL_OBJ_PIVOT},
    {TOOL_TOOLS, TOOL_TOOLS},
    {TOOL_MIROR, TOOL_MIROR},
    {TOOL_MIROR_THICKNESS, TOOL_MIROR_THICKNESS},
    {TOOL_FACE_SELECT, TOOL_FACE_SELECT},
    {TOOL_FACE_EXTRUDE, TOOL_FACE_NEW},
    {TOOL_VTX_SELECT, TOOL_VTX_ADD},
    {TOOL_VTX_PLANE_MOVE, TOOL_VTX_PLANE_MOVE},
    {TOOL_VTX_NORMAL_MOVE, TOOL_VTX_BEVEL},
    {TOOL_PLANE_PICK_FACE, TOOL_PLANE_PICK_VERTEX},
    {TOOL_LIGHT_MOVE, TOOL_LIGHT_SPOT},
    {TOOL_CAMERA_MOVE, TOOL_CAMERA_ADD},
    {TOOL_FREE_DEFORM, TOOL_FREE_DEFORM_2},
    {TOOL_DRAW_PLAN, TOOL_DRAW_PLAN},
    {TOOL_GHOST_ELLIPSE, TOOL_GHOST_RECT},
    {TOOL_PATCH_FIRST, TOOL_PATCH_2},
    {TOOL_PATCH_LAST, TOOL_PATCH_LAST},
    {TOOL_FACE_POLY_FIRST, TOOL_FACE_POLY_LAST},
    {TOOL_SHAPE2D_SELECT, TOOL_SHAPE2D_PARALLEL},
    {TOOL_SHAPE2D_LAST, TOOL_SHAPE2D_LAST},
    {TOOL_CURVE3D_SELECT, TOOL_CURVE3D_LAST},
    {TOOL_STRETCH, TOOL_TUBE},
    {TOOL_EDGE_SELECT, TOOL_EDGE_PATH_LAST},
    {TOOL_BONE_SELECT, TOOL_IK_TARGET},
    {TOOL_ANIM_KEYFRAMES, TOOL_ANIM_SEQUENCES},
    {TOOL_VIEW_ROTATE, TOOL_VIEW_MOVE},
    {TOOL_MORPH_LIST, TOOL_MORPH_PLAY},
    {TOOL_BLOB_SELECT, TOOL_BLOB_ELLIPSE},
    {TOOL_BLOB_SELECT_2, TOOL_BLOB_DUP},
    {TOOL_SEL_FACES, TOOL_SEL_FACES_2},
    {TOOL_PROJECTOR, TOOL_UV_LAST},
    {TOOL_MODIFIER_SCRIPT, TOOL_MODIFIER_SCRIPT},
};

static int toolListed(int id)
{
  for (const auto &r : toolRanges)
    if (id >= r[0] && id <= r[1])
      return 1;
  return 0;
}

int viewSetToolHandler(int first, int last, toolHandler fn)
{
  int n = 0;
  for (int id = first; id <= last; id++)
    if (id >= 0 && id < TOOL_ID_LIMIT && toolListed(id)) {
      handlers[id] = fn;
      n++;
    }
  return n;
}

toolHandler viewToolHandlerOf(int id) { return id >= 0 && id < TOOL_ID_LIMIT ? handlers[id] : NULL; }

void viewSetUvEvent(toolHandler fn) { uvEvent = fn; }
void viewSetMeasureTool(toolHandler fn) { measureHandler = fn; }
toolHandler viewUvEventOf() { return uvEvent; }
toolHandler viewMeasureToolOf() { return measureHandler; }

int viewNavigationState() { return navState; }

void viewReset()
{
  viewColors = viewDefaultColors;
  memset(&viewHooks, 0, sizeof viewHooks);
  memset(handlers, 0, sizeof handlers);
  memset(viewOverlays, 0, sizeof(void *) * OVERLAY_COUNT);
  uvEvent = NULL;
  measureHandler = NULL;
  navState = -1;
  grab = {};
  press = {};
  infoAtPress.clear();
  infoKept = false;
  pressStep = {};
  undoSerial = newestSerial = 0;
  viewNavReset();
  objToolsReset();
  viewPopupReset();
  faceToolsReset();
  vtxToolsReset();
  edgeToolsReset();
  facePolyReset();
  morphToolsReset();
  viewFree(NULL);
}

// The Ctrl drag's cursor: a curved arrow around a filled area, rows of AND
// and XOR masks, most significant bit leftmost.
static const uint16_t rotateMasks[16][2] = {
    {0xFF3F, 0x0000}, {0xFE3F, 0x0080}, {0xFC0F, 0x0000}, {0xF807, 0x03B0}, {0xF003, 0x07C8}, {0xE001, 0x0FE4},
    {0x0001, 0x1FF4}, {0x0001, 0x5FF4}, {0x0001, 0x59F0}, {0x000F, 0x4AE0}, {0x801F, 0x2340}, {0xC03F, 0x1F80},
    {0xE07F, 0x0300}, {0xF8FF, 0x0200}, {0xF9FF, 0x0000}, {0xFFFF, 0x0000},
};

static void cursor(int which)
{
  if (which == VIEW_CURSOR_ROTATE) {
    uint8_t andMask[32], xorMask[32];
    for (int r = 0; r < 16; r++) {
      andMask[2 * r] = (uint8_t)(rotateMasks[r][0] >> 8);
      andMask[2 * r + 1] = (uint8_t)rotateMasks[r][0];
      xorMask[2 * r] = (uint8_t)(rotateMasks[r][1] >> 8);
      xorMask[2 * r + 1] = (uint8_t)rotateMasks[r][1];
    }
    setCursor(7, 7, andMask, xorMask);
    return;
  }
  viewSetCursor(which);
}

static int refresh()
{
  viewRefreshAll();
  return 1;
}

static int shiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

static int uvCondition(modDocDef *doc) { return doc->currentProjector && doc->toolId >= TOOL_PROJECTOR && doc->toolId <= TOOL_UV_LAST; }

static int elementKind(int kind) { return kind == SEL_FACES || kind == SEL_VERTICES || kind == SEL_EDGES; }

// Count of the elements of a kind in a mesh.
static int elementCount(const obj3dDef *m, int kind)
{
  return kind == SEL_FACES ? m->nbFaces : kind == SEL_VERTICES ? m->nbVertices : m->nbEdges;
}

static selectionDef *elementRecord(modObjDef *o, int kind, int i)
{
  selectionDef *s = selectionNew(o);
  if (!s)
    return NULL;
  if (kind == SEL_FACES)
    s->face = &o->mesh.faces[i];
  else
    s->index = i;
  return s;
}

static void push(listDef **l, selectionDef *s)
{
  if (s)
    listAdd(l, s);
}

static void replaceSelection(modDocDef *doc, listDef *fresh)
{
  selectionClear(doc);
  doc->selection = fresh;
}

static void invertSelection(modDocDef *doc)
{
  if (!doc->selection)
    return;
  listDef *fresh = NULL;
  if (doc->selKind == SEL_OBJECTS) {
    for (listDef *l = doc->objects; l; l = l->next)
      if (!selectionHasObject(doc->selection, (modObjDef *)l->item))
        push(&fresh, selectionNew((modObjDef *)l->item));
  } else {
    modObjDef *o = selectionFirstObject(doc);
    int n = o ? elementCount(&o->mesh, doc->selKind) : 0;
    // What the records name, marked in one pass: a scan of the records per
    // element would be quadratic.
    std::vector<char> named(n, 0);
    for (listDef *l = doc->selection; l && n > 0; l = l->next) {
      const selectionDef *s = (const selectionDef *)l->item;
      if (s->object != o)
        continue;
      int i = doc->selKind == SEL_FACES ? obj3dFaceIndex(&o->mesh, s->face) : s->index;
      if (i >= 0 && i < n)
        named[i] = 1;
    }
    for (int i = 0; i < n; i++)
      if (!named[i])
        push(&fresh, elementRecord(o, doc->selKind, i));
  }
  replaceSelection(doc, fresh);
  refresh();
}

static void selectAll(modDocDef *doc)
{
  listDef *fresh = NULL;
  if (doc->selKind == SEL_OBJECTS) {
    for (listDef *l = doc->objects; l; l = l->next)
      push(&fresh, selectionNew((modObjDef *)l->item));
  } else {
    if (!doc->selection)
      return;
    modObjDef *o = selectionFirstObject(doc);
    int n = o ? elementCount(&o->mesh, doc->selKind) : 0;
    for (int i = 0; i < n; i++)
      push(&fresh, elementRecord(o, doc->selKind, i));
  }
  replaceSelection(doc, fresh);
  refresh();
}

// 'p': 1 when the key is consumed, 0 when it goes on to the tool.
static int saveView(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  if (v->drawMode < VIEW_SOLID || v->drawMode > VIEW_SILHOUETTE) {
    warningDialog("Zevora view", "Can't save view as image in this drawing mode.", "Ok", NULL, NULL);
    return 1;
  }
  viewDraw(w);
  rasterDef *copy = rasterDup(v->renderRaster);
  const char *name = viewHooks.saveName ? viewHooks.saveName() : fileSelectDialog("*.jpg", 0);
  int saved = name && name[0];
  if (saved && copy)
    rasterSave(copy, name);
  rasterFree(copy);
  return saved ? 0 : 1;
}

static int nextMode(int m, int uv)
{
  static const int next[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  return m == 4 && uv ? 7 : next[m];
}

static int previousMode(int m, int uv)
{
  static const int prev[8] = {4, 0, 1, 2, 3, 4, 4, 4};
  return m == 0 && uv ? 7 : prev[m];
}

// Keys of the view table that a tool takes for itself: the bone move
// tool turns the bone with r and R, the keyframe tool steps back with P.
static int toolTakesKey(int toolId, int key)
{
  static const struct {
    int toolId;
    const char *keys;
  } taken[] = {{TOOL_BONE_MOVE, "rR"}, {TOOL_ANIM_KEYFRAMES, "P"}};
  for (const auto &t : taken)
    if (t.toolId == toolId && key > 0 && key < 256 && strchr(t.keys, key))
      return 1;
  return 0;
}

// The key table; 1 when the key is consumed, 0 when it goes on.
static int viewKey(graphObjDef *w, int key)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  int shift = shiftHeld();
  vec3dDef centre;
  switch (key) {
    case 'h': case 'H':
      viewHideAll();
      return 1;
    case 'x': case 'X': case 'y': case 'Y': case 'z': case 'Z': case 'c': case 'C': case 'f': case 'F':
      viewSetStdOrientation(w, key);
      break;
    case 'w': case 'W':
      v->matrix.m[3] = v->matrix.m[7] = 0.0f;
      break;
    case 'v': case 'V':
      if (doc->selKind >= SEL_BLOB)
        return 1;
      viewFrameSelection(w);
      break;
    case 'e': case 'E':
      viewRelayout();
      return 1;
    case 'o': case 'O':
      logPrint("draw: change config");
      viewOpenConfig(w);
      return 1;
    case '*':
      if (v->orthographic)
        return 1;
      if (shift ? v->fov > 5 : v->fov > 1)
        v->fov -= shift ? 5 : 1;
      break;
    case '/':
      if (v->orthographic)
        return 1;
      if (shift ? v->fov < 174 : v->fov < 179)
        v->fov += shift ? 5 : 1;
      break;
    case '+':
    case '-': {
      int in = key == '+';
      if (v->orthographic) {
        float step = shift ? 1.0f : 0.25f;
        if (in)
          v->zoom += step;
        else if (v->zoom > step)
          v->zoom -= step;
      } else {
        v->matrix.m[11] += (in ? -1.0f : 1.0f) * (shift ? 10.0f : 1.0f);
      }
      if (v->drawMode == VIEW_UV && v->displayBitmap) {
        freeImage(v->displayBitmap);
        v->displayBitmap = 0;
      }
      break;
    }
    case '=':
      if (v->drawMode > VIEW_SOLID)
        return 1;
      v->orthographic = !v->orthographic;
      break;
    case ZVKEY_UP: case ZVKEY_DOWN: case ZVKEY_LEFT: case ZVKEY_RIGHT: case ZVKEY_PAGE_UP: case ZVKEY_PAGE_DOWN:
    case 'r': case 'R': {
      int row = key == ZVKEY_UP || key == ZVKEY_DOWN ? 0 : key == ZVKEY_LEFT || key == ZVKEY_RIGHT ? 1 : 2;
      int deg = key == ZVKEY_UP || key == ZVKEY_LEFT || key == ZVKEY_PAGE_DOWN ? 5
                : key == 'r' ? 270 : key == 'R' ? 90 : 355;
      selectionCenter(&centre);
      viewTurn(v, row, deg, centre);
      break;
    }
    case ' ':
      v->showMarkers = v->showMarkers == 1 ? 0 : 1;
      viewDraw(w);
      return 0;
    case ZVKEY_HOME:
      v->showManipulators = v->showManipulators == 1 ? 0 : 1;
      viewDraw(w);
      return 0;
    case 'd':
    case 'D':
      if (v->drawMode < 0 || v->drawMode > 7)
        return 0;
      v->drawMode = key == 'd' ? nextMode(v->drawMode, uvCondition(doc)) : previousMode(v->drawMode, uvCondition(doc));
      break;
    case '0': case '1': case '2': {
      if (!doc->selection)
        return 1;
      if (doc->selKind != SEL_OBJECTS && !elementKind(doc->selKind))
        return 0;
      modObjDef *o = selectionFirstObject(doc);
      if (o && (o->def.type == CSG3D_SDS || o->def.type == CSG3D_SYMMETRICAL_SDS)) {
        o->def.intParams[0] = key - '0';
        refresh();
      }
      return 1;
    }
    case 'i': case 'I':
      if (doc->selKind != SEL_OBJECTS && !elementKind(doc->selKind))
        return 0;
      invertSelection(doc);
      return 1;
    case 'a': case 'A':
      if (doc->selKind != SEL_OBJECTS && !elementKind(doc->selKind))
        return 0;
      selectAll(doc);
      return 1;
    case 'p': case 'P':
      return saveView(w);
    default:
      return 0;
  }
  viewDraw(w);
  return 1;
}

static int inBox(int x, int y, int l, int t, int r, int b) { return x > l && x < r && y > t && y < b; }

// ---- the drag's end --------------------------------------------------------------------------

static undoRingMarkDef ringMark()
{
  const undoEntryDef *e =
      modDoc.undoCount > 0 ? &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)] : NULL;
  return {modDoc.undoStart, modDoc.undoCount, e ? e->message : NULL};
}

int viewUndoRecord(int kind, const char *message, int returnToolId)
{
  int r = viewHooks.undoRecord ? viewHooks.undoRecord(kind, message, returnToolId) : 0;
  if (r)
    newestSerial = ++undoSerial;
  return r;
}

int viewUndoRecordObjects(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId)
{
  int r = viewHooks.undoRecordObjects ? viewHooks.undoRecordObjects(kind, objects, count, message, returnToolId) : 0;
  if (r)
    newestSerial = ++undoSerial;
  return r;
}

void viewUndoDropEditorSteps(int kind)
{
  if (!viewHooks.undoDropEditorSteps)
    return;
  viewHooks.undoDropEditorSteps(kind);
  newestSerial = 0;
}

void viewUndoDropLast()
{
  if (!viewHooks.undoDropLast)
    return;
  viewHooks.undoDropLast();
  newestSerial = 0;
}

// 1 while the step the press recorded is the newest: none recorded or
// dropped through the views since, the ring as the press left it.
static int pressStepNewest()
{
  return pressStep.serial && pressStep.serial == newestSerial && ringMark() == pressStep.ring;
}

int viewDropPressStep()
{
  if (!pressStepNewest())
    return 0;
  pressStep = {};
  viewUndoDropLast();
  return 1;
}

int viewRevertPressStep()
{
  if (!pressStepNewest() || !pressStep.inRing)
    return 0;
  undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount - 1)];
  if (e->kind != UNDO_CHANGED)
    return 0;
  // Every object first checked, so that a refusal leaves all as they are
  // and the step to take them back.
  std::vector<modObjDef *> live(e->nObjects, NULL);
  for (int i = 0; i < e->nObjects; i++) {
    for (listDef *n = modDoc.objects; n && !live[i]; n = n->next)
      if (n->id == e->objects[i].listId)
        live[i] = (modObjDef *)n->item;
    if (!live[i] || !modObjRestorable(live[i], e->objects[i].copy))
      return 0;
  }
  for (int i = 0; i < e->nObjects; i++)
    if (!modObjRestoreGeometry(live[i], e->objects[i].copy))
      return 0;
  return viewDropPressStep();
}

int viewPressLeft() { return press.left; }

int viewKeepPressStep(int changed)
{
  if (press.left && changed)
    return 1;
  if (!viewRevertPressStep())
    viewDropPressStep();
  return 0;
}

int viewDropPressStepIfUnchanged()
{
  if (!pressStepNewest() || !pressStep.inRing || !viewUndoDropIfUnchanged(undoNewestStep()))
    return 0;
  pressStep = {};
  newestSerial = 0;
  return 1;
}

// The tool still holding a press's grab whose drag is no longer live (the
// change notice ended it, or a press comes first) hears the cancel, once;
// while it takes one of the drag's own events, when that returns.
static void cancelGrab(modDocDef *doc, int pressing)
{
  if (!grab.tool || grab.busy || (doc->toolDrag == TOOL_DRAG_LIVE && !pressing))
    return;
  toolHandler h = grab.tool;
  grab.tool = NULL;
  h(VIEW_EV_CANCEL, grab.x, grab.y, 0, grab.view);
  pressStep = {};
  // What the drag showed is taken back with it: the info area as the press
  // found it, the panels filled again from the restored scene.
  if (infoKept)
    viewShowInfo(infoAtPress.c_str());
  viewRefreshParamArea();
}

void viewDragEnded(modDocDef *doc) { cancelGrab(doc, 0); }

// Hands an event to a tool's handler under the change notice's rule: drags
// reach it only while the drag its own left press started is live (a right
// button drag, or the rest of a drag that ended unreleased, goes nowhere:
// what the press grabbed may be gone), nor does such a drag's release; a
// press handed over makes a live drag, and the views note the undo step it
// recorded.
static int toolEvent(modDocDef *doc, toolHandler h, int event, int x, int y, int key, graphObjDef *w)
{
  if (event == VIEW_EV_DRAG && doc->toolDrag != TOOL_DRAG_LIVE)
    return 1;
  if (doc->toolDrag == TOOL_DRAG_ENDED && event == VIEW_EV_LEFT_UP) {
    // The release still shows what the drag's end left, as a tool's own
    // release would.
    doc->toolDrag = TOOL_DRAG_NONE;
    viewRefreshAll();
    return 1;
  }
  if (event == VIEW_EV_LEFT_DOWN)
    cancelGrab(doc, 1);
  if (event == VIEW_EV_LEFT_DOWN) {
    press = {x, y, 0};
    const char *shown = viewHooks.infoTextShown ? viewHooks.infoTextShown() : NULL;
    infoKept = shown != NULL;
    infoAtPress = shown ? shown : "";
  }
  else if ((event == VIEW_EV_DRAG || event == VIEW_EV_LEFT_UP) && (x != press.x || y != press.y))
    press.left = 1;
  if (event == VIEW_EV_LEFT_UP) {
    // The release ends the drag before the tool commits: what its work
    // changes is no longer the drag's to cancel.  The press's step stays
    // known to the release (a release that finds nothing moved drops it).
    doc->toolDrag = TOOL_DRAG_NONE;
    grab.tool = NULL;
  }
  int serialBefore = undoSerial;
  undoRingMarkDef ringBefore = ringMark();
  int busy = grab.busy;
  grab.busy = grab.tool != NULL;
  int r = h ? h(event, x, y, key, w) : 1;
  grab.busy = busy;
  if (event == VIEW_EV_LEFT_DOWN) {
    doc->toolDrag = TOOL_DRAG_LIVE;
    grab = {h, w, x, y, 0};
    pressStep = {};
    if (newestSerial && newestSerial != serialBefore)
      pressStep = {newestSerial, !(ringMark() == ringBefore), ringMark()};
  } else if (event == VIEW_EV_DRAG) {
    grab.x = x;
    grab.y = y;
  } else if (event == VIEW_EV_LEFT_UP) {
    pressStep = {};
  }
  // The handler's own work may have ended the drag.
  cancelGrab(doc, 0);
  return r;
}

// Held alone, a modifier changes nothing (tools read it while they drag).
static int modifierKey(int key)
{
  return key == ZVKEY_SHIFT || key == ZVKEY_RSHIFT || key == ZVKEY_CTRL || key == ZVKEY_RCTRL ||
         key == ZVKEY_ALT || key == ZVKEY_RALT;
}

static int viewDispatch(int event, int x, int y, int key, graphObjDef *w);

int viewEvent(int event, int x, int y, int key, graphObjDef *w)
{
  viewDef *v = viewOf(w);
  if (!v || !v->doc)
    return 1;
  // A key (Delete, a view key that selects or hides) or the right button's
  // popup may change the document under a drag: the drag ends, and its
  // tool puts back what it did, before they act.
  if ((event == VIEW_EV_KEY && !modifierKey(key)) || event == VIEW_EV_RIGHT_DOWN || event == VIEW_EV_RIGHT_UP)
    modDocChanged(v->doc);
  // Without the views' hook the cancel of a drag ended since comes here.
  cancelGrab(v->doc, 0);
  return viewDispatch(event, x, y, key, w);
}

static int viewDispatch(int event, int x, int y, int key, graphObjDef *w)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  if (doc->iconEditMode == 1)
    return 1;
  if (event == VIEW_EV_LEAVE) {
    cursor(VIEW_CURSOR_DEFAULT);
    return 1;
  }
  if (event == VIEW_EV_ENTER) {
    cursor(VIEW_CURSOR_VIEW);
    return 1;
  }
  if (w->window)
    selectWindow(*w->window);
  if (v->drawMode == VIEW_UV) {
    // The UV view takes every event itself, under the tools' drag rule.
    if (uvCondition(doc) && uvEvent)
      return toolEvent(doc, uvEvent, event, x, y, key, w);
    v->drawMode = VIEW_WIRE_ALL;
  }
  if (event == VIEW_EV_LEFT_DOWN && keyPressed('L'))
    v->measuring = 1;
  if (v->measuring) {
    int r = measureHandler ? measureHandler(event, x, y, key, w) : 1;
    if (event == VIEW_EV_LEFT_UP)
      v->measuring = 0;
    return r;
  }
  // The wheel zooms as + and - do, without ending a drag.
  if (event == VIEW_EV_WHEEL_AWAY)
    return viewDispatch(VIEW_EV_KEY, x, y, '+', w);
  if (event == VIEW_EV_WHEEL_TOWARD)
    return viewDispatch(VIEW_EV_KEY, x, y, '-', w);
  if (event == VIEW_EV_KEY && !toolTakesKey(doc->toolId, key) && viewKey(w, key))
    return 1;
  if (event == VIEW_EV_LEFT_DOWN) {
    doc->toolDrag = TOOL_DRAG_NONE;
    int L = w->left, T = w->top;
    if (inBox(x, y, L + 1, T + 1, L + 15 + 1, T + 15 + 1)) {
      logPrint("draw: change config");
      viewOpenConfig(w);
      return 1;
    }
    if (inBox(x, y, L + 1, T + 15 + 2, L + 15 + 1, T + 15 + 2 + 15)) {
      logPrint("draw: open view toolbox");
      openViewToolbox();
      return 1;
    }
    if (keyPressed(ZVKEY_CTRL) || keyPressed(ZVKEY_RCTRL)) {
      cursor(VIEW_CURSOR_ROTATE);
      navState = 0;
    } else if (keyPressed(ZVKEY_ALT) || keyPressed(ZVKEY_RALT)) {
      navState = 1;
    }
  }
  if (navState >= 0) {
    toolHandler nav = handlers[navState == 0 ? TOOL_VIEW_ROTATE : TOOL_VIEW_MOVE];
    if (nav)
      nav(event, x, y, key, w);
    if (event == VIEW_EV_LEFT_UP) {
      if (navState == 0)
        cursor(VIEW_CURSOR_VIEW);
      navState = -1;
    }
    return 1;
  }
  // The bone weighting rectangle starts from an empty vertex selection; an
  // open deformer's tools pick lattice points, which are no selection records;
  // the projector and UV tools keep their own UV selection and empty the
  // element one at will.
  bool ownSelection = doc->toolId == TOOL_BONE_VERTEX_RECT ||
                      (doc->toolId >= TOOL_PROJECTOR && doc->toolId <= TOOL_UV_LAST) || deformerOpen();
  if (event == VIEW_EV_LEFT_UP && !doc->selection && elementKind(doc->selKind) && !ownSelection &&
      doc->toolDrag != TOOL_DRAG_ENDED)
    warningDialog("Zevora", "Select a mesh first...", "Ok", NULL, NULL);
  return toolEvent(doc, viewToolHandlerOf(doc->toolId), event, x, y, key, w);
}
