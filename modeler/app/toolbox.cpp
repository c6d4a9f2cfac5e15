// The toolbox column and mode selector.
#include "toolbox.h"

#include <stdio.h>
#include <string.h>

#include "apphooks.h"
#include "icons.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "raster.h"
#include "resource.h"
#include "rscale.h"
#include "scenelight.h"

// ---- tables -------------------------------------------------------------------------

struct toolboxTableDef {
  toolboxEntryDef *entries;
  int count;
};
static toolboxTableDef tables[TBX_COUNT];

void toolboxSetTable(int table, toolboxEntryDef *entries, int count)
{
  if (table < 0 || table >= TBX_COUNT)
    return;
  tables[table].entries = entries;
  tables[table].count = entries && count > 0 ? count : 0;
}

// The rc value of "<key>Tip", or NULL.
static const char *rcTipOf(const char *key)
{
  if (!key)
    return NULL;
  char name[128];
  snprintf(name, sizeof name, "%sTip", key);
  return rcString(name, NULL);
}

int loadToolboxOverrides(int count, toolboxEntryDef *table)
{
  for (int i = 0; table && i < count; i++) {
    toolboxEntryDef *e = &table[i];
    if (!e->rcKey)
      continue;
    char name[128], transp[128];
    snprintf(name, sizeof name, "%sBmp", e->rcKey);
    snprintf(transp, sizeof transp, "%sBmpTransp", e->rcKey);
    rasterDef *icon = rcIcon(name, transp);
    if (icon)
      e->icon = icon;
    const char *tip = rcTipOf(e->rcKey);
    if (tip)
      e->tip = tip;
  }
  return count;
}

// ---- the tool-id table -----------------------------------------------------------------

// How a tool id sets the selection kind.
enum {
  KIND_SET,        // setSelectionKind
  KIND_DIRECT,     // stored without freeing the selection
  KIND_FREE,       // selection freed, then stored
  KIND_UNCHANGED
};

// One row: the tool ids it covers (from..to, and when pairs are given only
// the ids they list), what the selector shows, the kind, the table and the
// highlighted entry (pairs of tool id and entry, or tool id - base).
struct toolRowDef {
  int from, to;
  int selector;           // mode button; -1 an indicator
  const char *indicator;  // default tip of the indicator
  int iconSlot;
  const char *rcKey;
  int kindMode, kind;
  int table;
  const int16_t *pairs;   // id, entry, ..., -1
  int base;               // when pairs is NULL: entry = tool id - base
  const char *hint;       // NULL leaves the status line as it was
};

static const int16_t facePairs[] = {32, 0, 33, 0, 34, 0, 35, 0, 36, 0, 41, 1, 42, 5, -1};
static const int16_t faceSelPairs[] = {38, 9, 39, 10, 40, 11, -1};
static const int16_t toolsPairs[] = {6, 1, 10, 0, -1};
static const int16_t mirorPairs[] = {12, 0, 14, 1, -1};
static const int16_t vertexPairs[] = {48, 0, 49, 2, 50, 3, 51, 6, 52, 7, 54, 9, 56, 10, 58, 1, 59, 5, 60, 4, 61, 12, -1};
static const int16_t planePairs[] = {74, 0, 75, 1, -1};
static const int16_t lightPairs[] = {80, 1, 81, 2, 82, 4, 85, 3, 83, 0, 84, 0, -1};
static const int16_t cameraPairs[] = {96, 1, 98, 2, 97, 0, -1};
static const int16_t freeDefPairs[] = {106, 0, 107, 1, -1};
static const int16_t patchPairs[] = {176, 0, 177, 1, -1};
static const int16_t shapePairs[] = {208, 0, 213, 7,  214, 4,  215, 5, 216, 5, 217, 6,
                                     218, 8, 219, 8,  220, 8,  221, 10, 223, 0, -1};
static const int16_t shapePtPairs[] = {209, 0, 210, 3, 211, 4, 212, 5, -1};
static const int16_t curvePairs[] = {224, 0, 225, 3, 226, 4, 227, 5, -1};
static const int16_t edgePairs[] = {256, 0, 257, 2, 258, 4, 259, 7, 260, 1, 261, 8, 262, 9, 263, 10, 264, 11, -1};
static const int16_t bonePairs[] = {512, 0, 513, 1, 514, 2, 515, 3, 516, 6, 517, 7, -1};
static const int16_t posePairs[] = {518, 0, 520, 1, -1};
static const int16_t viewPairs[] = {560, 0, 561, 1, 562, 3, 563, 2, 564, 4, 565, 5, 566, 6, -1};
static const int16_t blobPairs[] = {768, 0, 769, 1, 770, 2, 771, 3, 772, 4, 773, 5, 774, 6, 775, 7, 776, 9, 777, 10, -1};
static const int16_t selFacesPairs[] = {800, 0, 801, 1, -1};

#define MORPH_TIP "Morphing animation tool"

static const toolRowDef toolRows[] = {
    {0, 5, 3, NULL, 0, NULL, KIND_SET, 0, TBX_OBJECT, NULL, 0, NULL},
    {6, 10, 4, NULL, 0, NULL, KIND_SET, 0, TBX_TOOLS, toolsPairs, 0, NULL},
    {12, 14, -1, "Miror tool", 27, "tbxMirorBmp", KIND_SET, 2, TBX_MIROR, mirorPairs, 0, NULL},
    {32, 42, 2, NULL, 0, NULL, KIND_SET, 1, TBX_FACE, facePairs, 0, NULL},
    {38, 40, 2, NULL, 0, NULL, KIND_SET, 1, TBX_FACE, faceSelPairs, 0, NULL},
    {43, 43, -1, "Create a new face", 32, "tbxNewFaceBmp", KIND_SET, 2, TBX_NEW_FACE, NULL, 43, NULL},
    {48, 61, 0, NULL, 0, NULL, KIND_SET, 2, TBX_VERTEX, vertexPairs, 0, NULL},
    {57, 57, -1, "Edit vertices normals tool", 24, "tbxNormalBmp", KIND_UNCHANGED, 0, TBX_VERTEX_NORMAL, NULL, 57,
     NULL},
    // The indicator of 74 and 75 follows savedToolId (see planeIndicator).
    {74, 75, -1, "Select a plane", 37, "tbxSelPlaneBmp", KIND_SET, 1, TBX_PLANE_SEL, planePairs, 0, NULL},
    {80, 85, 7, NULL, 0, NULL, KIND_SET, 8, TBX_LIGHT, lightPairs, 0, NULL},
    {96, 98, 6, NULL, 0, NULL, KIND_SET, 9, TBX_CAMERA, cameraPairs, 0, NULL},
    {106, 107, -1, "Free Deformer tool", 26, "tbxDeformBmp", KIND_FREE, 2, TBX_FREE_DEFORMER, freeDefPairs, 0, NULL},
    {128, 128, -1, "Draw plan", 25, "tbxArchitectureBmp", KIND_UNCHANGED, 0, TBX_DRAW_PLAN, NULL, 128, NULL},
    {144, 144, -1, "Place ghost ellipse", 18, "tbxEllipseBmp", KIND_UNCHANGED, 0, TBX_GHOST_ELLIPSE, NULL, 144, NULL},
    {145, 145, -1, "Place ghost rectangle", 19, "tbxRectangleBmp", KIND_UNCHANGED, 0, TBX_GHOST_RECT, NULL, 145,
     NULL},
    {176, 177, -1, "Edit patch toolbox", 14, "tbxBezierPatchBmp", KIND_SET, 10, TBX_PATCH, patchPairs, 0, NULL},
    {192, 197, -1, "Draw polygons on a face toolbox", 15, "tbxAddPolyFaceBmp", KIND_UNCHANGED, 0, TBX_POLY_ON_FACE,
     NULL, 192, NULL},
    {208, 223, -1, "2D curve toolbox", 38, "tbx2dCurveBmp", KIND_SET, 6, TBX_SHAPE2D, shapePairs, 0, NULL},
    // The short or the full point toolbox (see rowFor).
    {209, 212, -1, "2D Curve Point Toolbox", 39, "tbx2dCurvePtBmp", KIND_SET, 7, TBX_SHAPE_POINT_FULL, shapePtPairs,
     0, NULL},
    {224, 227, -1, "3D Curve Toolbox", 40, "tbx3dCurveBmp", KIND_SET, 5, TBX_CURVE3D, curvePairs, 0, NULL},
    {240, 240, -1, "Stretch Deformer tool", 26, "tbxDeformBmp", KIND_FREE, 2, TBX_STRETCH, NULL, 239, NULL},
    {241, 241, -1, "Blend Deformer tool", 26, "tbxDeformBmp", KIND_FREE, 2, TBX_BLEND, NULL, 240, NULL},
    {242, 242, -1, "Twist Deformer tool", 26, "tbxDeformBmp", KIND_FREE, 2, TBX_TWIST, NULL, 241, NULL},
    {243, 243, -1, "Shear Deformer tool", 26, "tbxDeformBmp", KIND_FREE, 2, TBX_SHEAR, NULL, 242, NULL},
    {244, 244, -1, "Tube Deformer tool", 26, "tbxDeformBmp", KIND_SET, 5, TBX_TUBE, NULL, 244, NULL},
    {256, 264, 1, NULL, 0, NULL, KIND_SET, 11, TBX_EDGE, edgePairs, 0, NULL},
    {512, 517, 5, NULL, 0, NULL, KIND_UNCHANGED, 4, TBX_BONE, bonePairs, 0, NULL},
    {518, 520, -1, "Edit a keyframe", 21, "tbxEditPosBmp", KIND_UNCHANGED, 0, TBX_POSE, posePairs, 0, NULL},
    {519, 519, -1, "Bone animation tool", 30, "tbxAnimSelVtxBmp", KIND_SET, 2, TBX_BONE_WEIGHT, NULL, 519,
     "Select vertices"},
    {528, 528, -1, "Edit keyframes toolbox", 22, "tbxKeyframeBmp", KIND_UNCHANGED, 0, TBX_KEYFRAME, NULL, 528, NULL},
    {529, 529, -1, "Edit movement toolbox", 20, "tbxAnimBmp", KIND_UNCHANGED, 0, TBX_SEQUENCE, NULL, 529, NULL},
    {544, 544, -1, "Play a keyframes sequence", 23, "tbxPlayBmp", KIND_UNCHANGED, 0, TBX_PLAY, NULL, 544, NULL},
    {560, 566, -1, "view", 35, "tbxViewBmp", KIND_UNCHANGED, 0, TBX_VIEW, viewPairs, 0, NULL},
    {576, 576, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_SET, 0, TBX_MORPH, NULL, 576, "Define morphing targets"},
    {577, 577, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_SET, 1, TBX_MORPH_FACE, NULL, 577,
     "Select faces Defining a morphing targets"},
    {578, 578, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_SET, 2, TBX_MORPH_VERTEX, NULL, 578,
     "Define a morphing targets"},
    {579, 579, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_UNCHANGED, 0, TBX_MORPH_PLAY, NULL, 579,
     "Test the morphing targets"},
    {768, 777, -1, "Blob toolbox", 5, "tbxBlobBmp", KIND_SET, 3, TBX_BLOB, blobPairs, 0, NULL},
    {800, 801, -1, "Select Faces", 41, "tbxFacesSelBmp", KIND_SET, 1, TBX_SELECT_FACES, selFacesPairs, 0, ""},
    // Projector tools: four selector buttons (see projectorSelector).
    {1024, 1031, -1, NULL, 36, "tbxProjectorBmp", KIND_UNCHANGED, 0, TBX_UV, NULL, 1025,
     "Project texture on an object/faces"},
    {1280, 1280, -1, "Modifier script", 34, "tbxMorphBmp", KIND_UNCHANGED, 0, TBX_MODIFIER_SCRIPT, NULL, 1280, ""},
};

// Any other tool id.
static const toolRowDef otherRow = {0, 0, 3, NULL, 0, NULL, KIND_DIRECT, 0, TBX_OBJECT, NULL, 0x7FFFFFFF, NULL};

static int pairEntry(const int16_t *pairs, int toolId)
{
  for (const int16_t *p = pairs; *p >= 0; p += 2)
    if (p[0] == toolId)
      return p[1];
  return -1;
}

static const toolRowDef *rowFor(int toolId)
{
  for (const toolRowDef &r : toolRows)
    if (toolId >= r.from && toolId <= r.to && (!r.pairs || pairEntry(r.pairs, toolId) >= 0))
      return &r;
  return &otherRow;
}

// The indicator of the plane-selection tools, by the tool they serve.
static void planeIndicator(const char **tip, int *slot, const char **key)
{
  switch (modDoc.savedToolId) {
    case 11: *tip = "Plane cut tool", *slot = 28, *key = "tbxPlaneCutBmp"; break;
    case 53: *tip = "Select a face tool", *slot = 10, *key = "tbxSelFaceBmp"; break;
    case 15: *tip = "Select a polygon plane", *slot = 29, *key = "tbxPolyCutBmp"; break;
    case 55: *tip = "Select a plane", *slot = 11, *key = "tbxSelNormalBmp"; break;
    case 64:
    case 65: *tip = "Stick Mesh tool", *slot = 12, *key = "tbxStickFaceBmp"; break;
    default: *tip = "Select a plane", *slot = 37, *key = "tbxSelPlaneBmp"; break;
  }
}

// Entry highlighted in the morph selection toolboxes by morphSelectKind; an
// unknown kind is set to the toolbox's first.
static int morphHighlight(int toolId, int apply)
{
  static const int16_t facePairs577[] = {32, 0, 41, 1, -1};
  static const int16_t vertexPairs578[] = {48, 0, 58, 1, 49, 2, 50, 3, 54, 4, 56, 5, 59, 6, 60, 7, -1};
  const int16_t *pairs = toolId == 577 ? facePairs577 : vertexPairs578;
  int entry = pairEntry(pairs, modDoc.morphSelectKind);
  if (entry < 0) {
    if (apply)
      modDoc.morphSelectKind = toolId == 577 ? 32 : 48;
    entry = 0;
  }
  return entry;
}

void toolViewOf(int toolId, toolViewDef *view)
{
  const toolRowDef *r = rowFor(toolId);
  view->selector = r->selector;
  view->indicator = r->indicator;
  view->table = r->table;
  view->hint = r->hint;
  if (r->pairs)
    view->highlight = pairEntry(r->pairs, toolId);
  else if (r == &otherRow)
    view->highlight = 0;
  else
    view->highlight = toolId - r->base;
  if (toolId >= 74 && toolId <= 75) {
    int slot;
    const char *key;
    planeIndicator(&view->indicator, &slot, &key);
  } else if (toolId >= 209 && toolId <= 212) {
    view->table = modDoc.shapeFromObject ? TBX_SHAPE_POINT_SHORT : TBX_SHAPE_POINT_FULL;
  } else if (toolId == 577 || toolId == 578) {
    view->highlight = morphHighlight(toolId, 0);
  } else if (toolId == 1024) {
    view->table = TBX_PROJECTOR;
    view->highlight = 0;
  }
}

// ---- the two widgets -------------------------------------------------------------------

// The eight mode buttons.
struct modeButtonDef {
  const char *rcKey;
  int iconSlot;
  const char *tip;
  int toolId;
};
static const modeButtonDef modeButtons[8] = {
    {"tbxVerticesBmp", 0, "Vertex toolbox", 48},   {"tbxEdgesBmp", 33, "Edge toolbox", 256},
    {"tbxFacesBmp", 1, "Face toolbox", 32},        {"tbxObjectsBmp", 2, "Object toolbox", 0},
    {"tbxToolboxBmp", 9, "Tools toolbox", 10},     {"tbxAnimBmp", 20, "Animation toolbox", 512},
    {"tbxCamerasBmp", 3, "Camera toolbox", 97},    {"tbxLightsBmp", 4, "Light toolbox", 84},
};

static const char *const projectorTips[4] = {
    "Plane Texture Projector tools", "Cylinder Texture Projector tools", "Sphere Texture Projector tools",
    "UV Texture Projector tools"};

// Shortcut letters of the mode toolbox's buttons 0..17.
static const char shortcutLetters[] = "BDFGHIJKNOPQRTUWYZ";

// Selector icons scaled to the icon size, made once per slot and size.
static rasterDef *scaledIcons[TOOLBOX_ICON_SLOTS];
static int scaledSize;

static rasterDef *selectorIcon(int slot, int iconSize)
{
  rasterDef *icon = slot >= 0 && slot < TOOLBOX_ICON_SLOTS ? toolboxIcons[slot] : NULL;
  if (!icon)
    icon = toolboxBuiltinIcon(slot);
  if (!icon || iconSize >= 32)
    return icon;
  if (scaledSize != iconSize) {
    for (rasterDef *&r : scaledIcons) {
      rasterFree(r);
      r = NULL;
    }
    scaledSize = iconSize;
  }
  if (!scaledIcons[slot])
    scaledIcons[slot] = rasterScale(icon, iconSize, iconSize);
  return scaledIcons[slot];
}

static int iconSizeOfDoc() { return modDoc.iconSize > 0 ? modDoc.iconSize : 32; }

static void setButton(toolButtonDef *b, int size, const char *text, rasterDef *icon, const char *tip,
                      const char *rcKey, graphObjCallbackFn callback)
{
  b->width = (uint16_t)size;
  b->height = (uint16_t)size;
  b->text = text;
  b->icon = icon;
  b->tip = tip;
  b->rcKey = rcKey;
  b->callback = callback;
}

static int doNothing(graphObjDef *) { return 1; }

static void freeToolboxIcons()
{
  goToolBarDef *t = &mainWidgets.toolbox.toolBar;
  for (int i = 0; i < GO_TOOL_BUTTONS; i++) {
    rasterFree(t->buttons[i].icon);
    t->buttons[i].icon = NULL;
  }
  t->count = 0;
}

static void fillModeSelector(int size, int iconSize)
{
  goToolBarDef *t = &mainWidgets.modeSelector.toolBar;
  for (int i = 0; i < 8; i++) {
    const modeButtonDef &m = modeButtons[i];
    const char *tip = rcTipOf(m.rcKey);
    setButton(&t->buttons[i], size, NULL, selectorIcon(m.iconSlot, iconSize), tip ? tip : m.tip, m.rcKey,
              onModeSelector);
  }
  t->count = 8;
}

static void fillIndicator(int size, int iconSize, const char *tip, int slot, const char *rcKey)
{
  goToolBarDef *t = &mainWidgets.modeSelector.toolBar;
  const char *rcTip = rcTipOf(rcKey);
  setButton(&t->buttons[0], size, NULL, selectorIcon(slot, iconSize), rcTip ? rcTip : tip, rcKey, doNothing);
  t->count = 1;
  t->current = 0;
}

static void fillProjectorSelector(int size, int iconSize)
{
  goToolBarDef *t = &mainWidgets.modeSelector.toolBar;
  const char *rcTip = rcTipOf("tbxProjectorBmp");
  for (int i = 0; i < 4; i++) {
    graphObjCallbackFn cb = appHooks.projectorButtons[i] ? appHooks.projectorButtons[i] : doNothing;
    setButton(&t->buttons[i], size, NULL, selectorIcon(36, iconSize), rcTip ? rcTip : projectorTips[i],
              "tbxProjectorBmp", cb);
  }
  t->count = 4;
  int kind = appHooks.projectorKind ? appHooks.projectorKind() : -1;
  t->current = kind >= 0 && kind < 4 ? kind : 0;
}

// A copy of the entry's icon for a button of size x size.
static rasterDef *buttonIcon(const toolboxEntryDef *e, int size, int iconSize, int position)
{
  if (!e->icon)
    return NULL;
  rasterDef *copy = iconSize < 32 ? rasterScale(e->icon, size, size) : rasterDup(e->icon);
  if (copy && !modDoc.hideShortcut && position < (int)sizeof shortcutLetters - 1)
    drawShortcutLetter(copy, shortcutLetters[position]);
  return copy;
}

static void fillModeToolbox(const toolboxEntryDef *entries, int count, int size, int iconSize, int highlight)
{
  goToolBarDef *t = &mainWidgets.toolbox.toolBar;
  if (count > GO_TOOL_BUTTONS)
    count = GO_TOOL_BUTTONS;
  for (int i = 0; i < count; i++) {
    const toolboxEntryDef *e = &entries[i];
    setButton(&t->buttons[i], size, e->text, buttonIcon(e, size, iconSize, i), e->tip, e->rcKey,
              e->callback ? e->callback : doNothing);
  }
  t->count = count;
  t->current = highlight;
}

// A warning whose title, text and button come from the rc table or defaults.
static void selectObjectWarning(const char *titleKey, const char *title)
{
  modDoc.toolId = 0;
  rebuildToolboxes();
  refreshAll();
  warningDialog(rcString(titleKey, title), rcString("strSelectAnObject", "You must select an object"),
                rcString("strOk", "Ok"), NULL, NULL);
}

// Entering the bone tools: the first selected object becomes the animation
// object with a root bone.  0 when nothing is selected (the object tools
// came back instead).
static int enterBoneMode()
{
  if (modDoc.selKind == SEL_BONE_WEIGHT)
    return 1;
  if (!modDoc.selection) {
    selectObjectWarning("boneAnimationTitle", "Bone Animation");
    return 0;
  }
  modObjDef *obj = ((selectionDef *)modDoc.selection->item)->object;
  modDoc.animObject = obj;
  selectionClear(&modDoc);
  modDoc.selKind = SEL_BONE_WEIGHT;
  if (obj && appHooks.boneEnsureRoot)
    appHooks.boneEnsureRoot(obj);
  selectionDef *sel = selectionNew(obj);
  if (sel) {
    sel->bone = obj ? obj->skeleton : NULL;
    listAdd(&modDoc.selection, sel);
  }
  refreshAll();
  return 1;
}

static void applyKind(const toolRowDef *r, int kind)
{
  switch (r->kindMode) {
    case KIND_SET: setSelectionKind((unsigned)kind); break;
    case KIND_DIRECT: modDoc.selKind = kind; break;
    case KIND_FREE:
      selectionClear(&modDoc);
      modDoc.selKind = kind;
      break;
    default: break;
  }
}

void redrawToolboxColumn()
{
  if (!mainDialog.isOpen)
    return;
  selectWindow(mainDialog.windowKey);
  graphObjDef *bars[] = {&mainWidgets.modeSelector, &mainWidgets.toolbox};
  for (graphObjDef *w : bars) {
    goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
    graphObjDraw(w);
  }
}

int rebuildToolboxes()
{
  commitPendingTool();
  int iconSize = iconSizeOfDoc();
  int size = iconSize >= 32 ? 33 : iconSize + 1;
  fillModeSelector(size, iconSize);
  freeToolboxIcons();

  int toolId = modDoc.toolId;
  if (toolId >= 33 && toolId <= 36)
    modDoc.toolId = toolId = 32;
  const toolRowDef *r = rowFor(toolId);
  toolViewDef view;
  toolViewOf(toolId, &view);
  int kind = r->kind;
  if (toolId == 74 || toolId == 75)
    kind = toolId == 74 ? 1 : 2;

  if (toolId >= 512 && toolId <= 517) {
    if (!enterBoneMode())
      return 1;
  } else if (toolId == 576 && !modDoc.selection) {
    selectObjectWarning("morphingTitle", "Morphing Target");
    return 1;
  } else if (toolId == 577 || toolId == 578) {
    view.highlight = morphHighlight(toolId, 1);
  } else if (toolId >= 1024 && toolId <= 1031 && appHooks.projectorModeEnter) {
    appHooks.projectorModeEnter();
    toolId = modDoc.toolId;
    toolViewOf(toolId, &view);
  }
  applyKind(r, kind);

  if (r->selector >= 0) {
    mainWidgets.modeSelector.toolBar.current = r->selector;
  } else if (toolId >= 1024 && toolId <= 1031) {
    fillProjectorSelector(size, iconSize);
  } else {
    const char *tip = r->indicator;
    int slot = r->iconSlot;
    const char *key = r->rcKey;
    if (toolId == 74 || toolId == 75)
      planeIndicator(&tip, &slot, &key);
    fillIndicator(size, iconSize, tip, slot, key);
  }

  const toolboxTableDef &t = tables[view.table];
  if (view.table == TBX_UV && t.count > 18) {
    // 18 shown; slot 7 holds "Split UV" for 1031 and "Merge UV" otherwise.
    toolboxEntryDef shown[18];
    memcpy(shown, t.entries, sizeof shown);
    shown[7] = t.entries[toolId == 1031 ? 19 : 18];
    fillModeToolbox(shown, 18, size, iconSize, view.highlight);
  } else {
    fillModeToolbox(t.entries, t.count, size, iconSize, view.highlight);
  }
  if (view.hint)
    setStatusText(view.hint);

  if (layoutState.toolsHidden) {
    resetStatusProgress();
    redrawStatusLine();
    return 1;
  }
  if (!mainDialog.isOpen)
    return 1;
  resetStatusProgress();
  redrawStatusLine();
  for (graphObjDef &v : mainWidgets.views)
    if (listContains(&mainDialog.objs, &v))
      graphObjDraw(&v);
  redrawToolboxColumn();
  if (appHooks.rebuildParamArea)
    appHooks.rebuildParamArea();
  return 1;
}

int onModeSelector(graphObjDef *w)
{
  int pressed = w ? w->toolBar.current : -1;
  if (pressed < 0 || pressed >= 8)
    return 1;
  if (modDoc.iconEditMode == 1) {
    if (appHooks.iconEditFor)
      appHooks.iconEditFor(modeButtons[pressed].rcKey);
    return 1;
  }
  if (pressed == 6)
    for (listDef *n = modDoc.cameras; n; n = n->next)
      updateCameraFrame((cameraDef *)n->item);
  modDoc.toolId = modeButtons[pressed].toolId;
  rebuildToolboxes();
  return 1;
}

int switchToolWithCancel(int toolId, int (*cancel)())
{
  if (toolId == modDoc.toolId)
    return toolId;
  int result = 1;
  if (modDoc.pendingTool && modDoc.pendingCancel)
    result = modDoc.pendingCancel();
  modDoc.pendingTool = 1;
  modDoc.pendingToolId = toolId;
  modDoc.pendingCancel = cancel;
  return result;
}

void commitPendingTool()
{
  if (!modDoc.pendingTool || modDoc.toolId == modDoc.pendingToolId)
    return;
  int (*cancel)() = modDoc.pendingCancel;
  modDoc.pendingTool = 0;
  modDoc.pendingToolId = 0;
  modDoc.pendingCancel = NULL;
  if (cancel)
    cancel();
}

int resetToolboxSelection()
{
  mainWidgets.toolbox.toolBar.current = 0;
  if (mainDialog.isOpen)
    graphObjDraw(&mainWidgets.toolbox);
  return 1;
}

graphObjDef *getModeToolbox() { return &mainWidgets.toolbox; }
graphObjDef *getModeSelectorToolbox() { return &mainWidgets.modeSelector; }

void toolboxIconsReload()
{
  toolboxIconsLoad();
  // The scaled copies may still be shown: they are remade (and the old ones
  // freed) when the next rebuild refills the selector.
  scaledSize = 0;
  for (toolboxTableDef &t : tables)
    loadToolboxOverrides(t.count, t.entries);
}

void toolboxFree()
{
  freeToolboxIcons();
  for (rasterDef *&r : scaledIcons) {
    rasterFree(r);
    r = NULL;
  }
  scaledSize = 0;
  memset(tables, 0, sizeof tables);
}
