// The toolbox column and mode selector.  The modes' tables are tbxtable.cpp's.
#include "toolbox.h"

#include <stdio.h>
#include <string.h>

#include "bonecmd.h"
#include "deformer.h"
#include "iconart.h"
#include "iconedit.h"
#include "icons.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "morphtool.h"
#include "msgdlg.h"
#include "paramarea.h"
#include "projector.h"
#include "raster.h"
#include "resource.h"
#include "rscale.h"
#include "scenelight.h"
#include "scriptrun.h"
#include "skeleton.h"
#include "toolid.h"


// ---- the tool-id table -----------------------------------------------------------------

// How a tool id sets the selection kind.
enum {
  KIND_SET,        // setSelectionKind
  KIND_DIRECT,     // stored without freeing the selection
  KIND_FREE,       // selection freed, then stored
  // toolSelectionKind answers -1 for these rows and applyKind does nothing, so a kind written in
  // such a row has no effect there.
  KIND_UNCHANGED
};

// One row: the tool ids it covers (from..to, and when pairs are given only
// the ids they list), what the selector shows, the kind, the table and the
// highlighted entry (pairs of tool id and entry, or tool id - base).
struct toolRowDef {
  // Both ends are included. An id inside the range that the pairs don't list is passed on to the
  // later rows and in the end to otherRow.
  int from, to;
  // Index into modeButtons. Zero or more highlights that button; -1 replaces the eight buttons by
  // a single indicator, or by four buttons for the projector tools.
  int selector;           // mode button; -1 an indicator
  // A tip from the rc table under rcKey takes precedence when the button is filled.
  const char *indicator;  // default tip of the indicator
  int iconSlot;
  const char *rcKey;
  int kindMode, kind;
  int table;
  // Tool ids in here must not be negative, as the first negative one ends the scan.
  const int16_t *pairs;   // id, entry, ..., -1
  // A tool with a row of its own uses its own id as base and so highlights entry 0.
  int base;               // when pairs is NULL: entry = tool id - base
  const char *hint;       // NULL leaves the status line as it was
};

// The alias ids all highlight entry 0. rebuildColumn turns them into TOOL_FACE_SELECT, but
// toolViewOf and toolSelectionKind can still be asked about them directly.
static const int16_t facePairs[] = {TOOL_FACE_SELECT, 0,          TOOL_FACE_ALIAS_FIRST, 0,
                                    TOOL_FACE_ALIAS_FIRST + 1, 0, TOOL_FACE_ALIAS_FIRST + 2, 0,
                                    TOOL_FACE_ALIAS_LAST, 0,      TOOL_FACE_LASSO, 1,
                                    TOOL_FACE_SMALL, 5,           -1};
// A second id range of the same face toolbox, whose highlights continue at entries 9 to 11.
static const int16_t faceSelPairs[] = {TOOL_FACE_EXTRUDE, 9, TOOL_FACE_SCALE, 10, TOOL_FACE_ROTATE, 11, -1};
static const int16_t toolsPairs[] = {TOOL_OBJ_PIVOT, 1, TOOL_TOOLS, 0, -1};
static const int16_t mirorPairs[] = {TOOL_MIROR, 0, TOOL_MIROR_THICKNESS, 1, -1};
static const int16_t vertexPairs[] = {TOOL_VTX_SELECT, 0,       TOOL_VTX_MOVE, 2,        TOOL_VTX_GRAB, 3,
                                      TOOL_VTX_ADD, 6,          TOOL_VTX_ENTRY7, 7,      TOOL_VTX_PLANE_MOVE, 9,
                                      TOOL_VTX_NORMAL_MOVE, 10, TOOL_VTX_LASSO, 1,       TOOL_VTX_SCALE, 5,
                                      TOOL_VTX_ROTATE, 4,       TOOL_VTX_BEVEL, 12,      -1};
static const int16_t planePairs[] = {TOOL_PLANE_PICK_FACE, 0, TOOL_PLANE_PICK_VERTEX, 1, -1};
static const int16_t lightPairs[] = {TOOL_LIGHT_MOVE, 1,   TOOL_LIGHT_ADD, 2,    TOOL_LIGHT_ENTRY4, 4,
                                     TOOL_LIGHT_SPOT, 3,   TOOL_LIGHT_ENTRY0, 0, TOOL_LIGHT_SELECT, 0, -1};
static const int16_t cameraPairs[] = {TOOL_CAMERA_MOVE, 1, TOOL_CAMERA_ADD, 2, TOOL_CAMERA_SELECT, 0, -1};
static const int16_t freeDefPairs[] = {TOOL_FREE_DEFORM, 0, TOOL_FREE_DEFORM_2, 1, -1};
static const int16_t patchPairs[] = {TOOL_PATCH_FIRST, 0, TOOL_PATCH_2, 1, -1};
// Several ids may share an entry: both scale tools highlight 5, and the three ENTRY8 ids highlight
// 8.
static const int16_t shapePairs[] = {TOOL_SHAPE2D_SELECT, 0,     TOOL_SHAPE2D_DUP, 7,        TOOL_SHAPE2D_MOVE, 4,
                                     TOOL_SHAPE2D_FREE_SCALE, 5, TOOL_SHAPE2D_UNIF_SCALE, 5, TOOL_SHAPE2D_ROTATE, 6,
                                     TOOL_SHAPE2D_ENTRY8_FIRST, 8, TOOL_SHAPE2D_ENTRY8_FIRST + 1, 8, TOOL_SHAPE2D_ENTRY8_LAST, 8,
                                     TOOL_SHAPE2D_PARALLEL, 10,  TOOL_SHAPE2D_LAST, 0,
                                     -1};
static const int16_t shapePtPairs[] = {TOOL_SHAPE2D_PT_SELECT, 0, TOOL_SHAPE2D_PT_MOVE, 3, TOOL_SHAPE2D_PT_ADD, 4,
                                       TOOL_SHAPE2D_PT_LAST, 5, -1};
static const int16_t curvePairs[] = {TOOL_CURVE3D_SELECT, 0, TOOL_CURVE3D_MOVE, 3, TOOL_CURVE3D_ADD, 4,
                                     TOOL_CURVE3D_LAST, 5, -1};
static const int16_t edgePairs[] = {TOOL_EDGE_SELECT, 0, TOOL_EDGE_MOVE, 2,  TOOL_EDGE_ADD, 4, TOOL_EDGE_BEVEL, 7,
                                    TOOL_EDGE_LASSO, 1,  TOOL_EDGE_PATH_FIRST, 8, TOOL_EDGE_PATH_FIRST + 1, 9,
                                    TOOL_EDGE_PATH_FIRST + 2, 10, TOOL_EDGE_PATH_LAST, 11, -1};
static const int16_t bonePairs[] = {TOOL_BONE_SELECT, 0, TOOL_BONE_MOVE, 1,   TOOL_BONE_ADD, 2,
                                    TOOL_BONE_ENTRY3, 3, TOOL_BONE_ATTACH, 6, TOOL_BONE_WEIGHT, 7, -1};
static const int16_t posePairs[] = {TOOL_BONE_POSE, 0, TOOL_IK_TARGET, 1, -1};
static const int16_t viewPairs[] = {TOOL_VIEW_ROTATE, 0,          TOOL_VIEW_TURN, 1, TOOL_VIEW_TURN_UP_DOWN, 3,
                                    TOOL_VIEW_TURN_RIGHT_LEFT, 2, TOOL_VIEW_ZOOM, 4, TOOL_VIEW_PAN, 5,
                                    TOOL_VIEW_MOVE, 6,            -1};
static const int16_t blobPairs[] = {TOOL_BLOB_SELECT, 0,  TOOL_BLOB_MOVE, 1,    TOOL_BLOB_ROTATE, 2,
                                    TOOL_BLOB_SCALE, 3,   TOOL_BLOB_SPHERE, 4,  TOOL_BLOB_ELLIPSE, 5,
                                    TOOL_BLOB_ENTRY6, 6,  TOOL_BLOB_ENTRY7, 7,  TOOL_BLOB_SELECT_2, 9,
                                    TOOL_BLOB_DUP, 10,    -1};
static const int16_t selFacesPairs[] = {TOOL_SEL_FACES, 0, TOOL_SEL_FACES_2, 1, -1};

#define MORPH_TIP "Morphing animation tool"

// rowFor takes the first row that matches, so where ranges overlap the order of the rows decides.
// The selector numbers must agree with the order of modeButtons, and each entry number with the
// order of the toolbox table it refers to.
static const toolRowDef toolRows[] = {
    {TOOL_OBJ_SELECT, TOOL_OBJ_LAST, 3, NULL, 0, NULL, KIND_SET, SEL_OBJECTS, TBX_OBJECT, NULL, 0, NULL},
    {TOOL_OBJ_PIVOT, TOOL_TOOLS, 4, NULL, 0, NULL, KIND_SET, SEL_OBJECTS, TBX_TOOLS, toolsPairs, 0, NULL},
    {TOOL_MIROR, TOOL_MIROR_THICKNESS, -1, "Miror tool", 27, "tbxMirorBmp", KIND_SET, SEL_VERTICES, TBX_MIROR,
     mirorPairs, 0, NULL},
    {TOOL_FACE_SELECT, TOOL_FACE_SMALL, 2, NULL, 0, NULL, KIND_SET, SEL_FACES, TBX_FACE, facePairs, 0, NULL},
    {TOOL_FACE_EXTRUDE, TOOL_FACE_ROTATE, 2, NULL, 0, NULL, KIND_SET, SEL_FACES, TBX_FACE, faceSelPairs, 0, NULL},
    {TOOL_FACE_NEW, TOOL_FACE_NEW, -1, "Create a new face", 32, "tbxNewFaceBmp", KIND_SET, SEL_VERTICES,
     TBX_NEW_FACE, NULL, TOOL_FACE_NEW, NULL},
    {TOOL_VTX_SELECT, TOOL_VTX_BEVEL, 0, NULL, 0, NULL, KIND_SET, SEL_VERTICES, TBX_VERTEX, vertexPairs, 0, NULL},
    {TOOL_VTX_EDIT_NORMAL, TOOL_VTX_EDIT_NORMAL, -1, "Edit vertices normals tool", 24, "tbxNormalBmp",
     KIND_UNCHANGED, 0, TBX_VERTEX_NORMAL, NULL, TOOL_VTX_EDIT_NORMAL, NULL},
    // The indicator of the plane picks follows savedToolId (see planeIndicator).
    {TOOL_PLANE_PICK_FACE, TOOL_PLANE_PICK_VERTEX, -1, "Select a plane", 37, "tbxSelPlaneBmp", KIND_SET, SEL_FACES,
     TBX_PLANE_SEL, planePairs, 0, NULL},
    {TOOL_LIGHT_MOVE, TOOL_LIGHT_SPOT, 7, NULL, 0, NULL, KIND_SET, SEL_LIGHTS, TBX_LIGHT, lightPairs, 0, NULL},
    {TOOL_CAMERA_MOVE, TOOL_CAMERA_ADD, 6, NULL, 0, NULL, KIND_SET, SEL_CAMERAS, TBX_CAMERA, cameraPairs, 0, NULL},
    {TOOL_FREE_DEFORM, TOOL_FREE_DEFORM_2, -1, "Free Deformer tool", 26, "tbxDeformBmp", KIND_FREE, SEL_VERTICES,
     TBX_FREE_DEFORMER, freeDefPairs, 0, NULL},
    {TOOL_DRAW_PLAN, TOOL_DRAW_PLAN, -1, "Draw plan", 25, "tbxArchitectureBmp", KIND_UNCHANGED, 0, TBX_DRAW_PLAN,
     NULL, TOOL_DRAW_PLAN, NULL},
    {TOOL_GHOST_ELLIPSE, TOOL_GHOST_ELLIPSE, -1, "Place ghost ellipse", 18, "tbxEllipseBmp", KIND_UNCHANGED, 0,
     TBX_GHOST_ELLIPSE, NULL, TOOL_GHOST_ELLIPSE, NULL},
    {TOOL_GHOST_RECT, TOOL_GHOST_RECT, -1, "Place ghost rectangle", 19, "tbxRectangleBmp", KIND_UNCHANGED, 0,
     TBX_GHOST_RECT, NULL, TOOL_GHOST_RECT, NULL},
    {TOOL_PATCH_FIRST, TOOL_PATCH_2, -1, "Edit patch toolbox", 14, "tbxBezierPatchBmp", KIND_SET, SEL_PATCH,
     TBX_PATCH, patchPairs, 0, NULL},
    {TOOL_FACE_POLY_FIRST, TOOL_FACE_POLY_LAST, -1, "Draw polygons on a face toolbox", 15, "tbxAddPolyFaceBmp",
     KIND_UNCHANGED, 0, TBX_POLY_ON_FACE, NULL, TOOL_FACE_POLY_FIRST, NULL},
    {TOOL_SHAPE2D_SELECT, TOOL_SHAPE2D_LAST, -1, "2D curve toolbox", 38, "tbx2dCurveBmp", KIND_SET, SEL_SHAPES,
     TBX_SHAPE2D, shapePairs, 0, NULL},
    // The short or the full point toolbox (see rowFor).
    {TOOL_SHAPE2D_PT_SELECT, TOOL_SHAPE2D_PT_LAST, -1, "2D Curve Point Toolbox", 39, "tbx2dCurvePtBmp", KIND_SET,
     SEL_SHAPE_POINTS, TBX_SHAPE_POINT_FULL, shapePtPairs, 0, NULL},
    {TOOL_CURVE3D_SELECT, TOOL_CURVE3D_LAST, -1, "3D Curve Toolbox", 40, "tbx3dCurveBmp", KIND_SET, SEL_CURVE3D,
     TBX_CURVE3D, curvePairs, 0, NULL},
    // The axis deformers highlight their toolbox's entry 1.
    {TOOL_STRETCH, TOOL_STRETCH, -1, "Stretch Deformer tool", 26, "tbxDeformBmp", KIND_FREE, SEL_VERTICES,
     TBX_STRETCH, NULL, TOOL_STRETCH - 1, NULL},
    {TOOL_BLEND, TOOL_BLEND, -1, "Blend Deformer tool", 26, "tbxDeformBmp", KIND_FREE, SEL_VERTICES, TBX_BLEND,
     NULL, TOOL_BLEND - 1, NULL},
    {TOOL_TWIST, TOOL_TWIST, -1, "Twist Deformer tool", 26, "tbxDeformBmp", KIND_FREE, SEL_VERTICES, TBX_TWIST,
     NULL, TOOL_TWIST - 1, NULL},
    {TOOL_SHEAR, TOOL_SHEAR, -1, "Shear Deformer tool", 26, "tbxDeformBmp", KIND_FREE, SEL_VERTICES, TBX_SHEAR,
     NULL, TOOL_SHEAR - 1, NULL},
    {TOOL_TUBE, TOOL_TUBE, -1, "Tube Deformer tool", 26, "tbxDeformBmp", KIND_SET, SEL_CURVE3D, TBX_TUBE, NULL,
     TOOL_TUBE, NULL},
    {TOOL_EDGE_SELECT, TOOL_EDGE_PATH_LAST, 1, NULL, 0, NULL, KIND_SET, SEL_EDGES, TBX_EDGE, edgePairs, 0, NULL},
    {TOOL_BONE_SELECT, TOOL_BONE_WEIGHT, 5, NULL, 0, NULL, KIND_UNCHANGED, SEL_BONE_WEIGHT, TBX_BONE, bonePairs, 0,
     NULL},
    {TOOL_BONE_POSE, TOOL_IK_TARGET, -1, "Edit a keyframe", 21, "tbxEditPosBmp", KIND_UNCHANGED, 0, TBX_POSE,
     posePairs, 0, NULL},
    {TOOL_BONE_VERTEX_RECT, TOOL_BONE_VERTEX_RECT, -1, "Bone animation tool", 30, "tbxAnimSelVtxBmp", KIND_SET,
     SEL_VERTICES, TBX_BONE_WEIGHT, NULL, TOOL_BONE_VERTEX_RECT, "Select vertices"},
    {TOOL_ANIM_KEYFRAMES, TOOL_ANIM_KEYFRAMES, -1, "Edit keyframes toolbox", 22, "tbxKeyframeBmp", KIND_UNCHANGED,
     0, TBX_KEYFRAME, NULL, TOOL_ANIM_KEYFRAMES, NULL},
    {TOOL_ANIM_SEQUENCES, TOOL_ANIM_SEQUENCES, -1, "Edit movement toolbox", 20, "tbxAnimBmp", KIND_UNCHANGED, 0,
     TBX_SEQUENCE, NULL, TOOL_ANIM_SEQUENCES, NULL},
    {TOOL_ANIM_PLAY, TOOL_ANIM_PLAY, -1, "Play a keyframes sequence", 23, "tbxPlayBmp", KIND_UNCHANGED, 0, TBX_PLAY,
     NULL, TOOL_ANIM_PLAY, NULL},
    {TOOL_VIEW_ROTATE, TOOL_VIEW_MOVE, -1, "view", 35, "tbxViewBmp", KIND_UNCHANGED, 0, TBX_VIEW, viewPairs, 0,
     NULL},
    {TOOL_MORPH_LIST, TOOL_MORPH_LIST, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_SET, SEL_OBJECTS, TBX_MORPH, NULL,
     TOOL_MORPH_LIST, "Define morphing targets"},
    {TOOL_MORPH_FACE, TOOL_MORPH_FACE, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_SET, SEL_FACES, TBX_MORPH_FACE, NULL,
     TOOL_MORPH_FACE, "Select faces Defining a morphing targets"},
    {TOOL_MORPH_VERTEX, TOOL_MORPH_VERTEX, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_SET, SEL_VERTICES,
     TBX_MORPH_VERTEX, NULL, TOOL_MORPH_VERTEX, "Define a morphing targets"},
    {TOOL_MORPH_PLAY, TOOL_MORPH_PLAY, -1, MORPH_TIP, 34, "tbxMorphBmp", KIND_UNCHANGED, 0, TBX_MORPH_PLAY, NULL,
     TOOL_MORPH_PLAY, "Test the morphing targets"},
    {TOOL_BLOB_SELECT, TOOL_BLOB_DUP, -1, "Blob toolbox", 5, "tbxBlobBmp", KIND_SET, SEL_BLOB, TBX_BLOB, blobPairs,
     0, NULL},
    {TOOL_SEL_FACES, TOOL_SEL_FACES_2, -1, "Select Faces", 41, "tbxFacesSelBmp", KIND_SET, SEL_FACES,
     TBX_SELECT_FACES, selFacesPairs, 0, ""},
    // Projector tools: four selector buttons (see projectorSelector).
    {TOOL_PROJECTOR, TOOL_UV_LAST, -1, NULL, 36, "tbxProjectorBmp", KIND_UNCHANGED, 0, TBX_UV, NULL, TOOL_UV_FIRST,
     "Project texture on an object/faces"},
    {TOOL_MODIFIER_SCRIPT, TOOL_MODIFIER_SCRIPT, -1, "Modifier script", 34, "tbxMorphBmp", KIND_UNCHANGED, 0,
     TBX_MODIFIER_SCRIPT, NULL, TOOL_MODIFIER_SCRIPT, ""},
};

// Any other tool id.
static const toolRowDef otherRow = {0, 0, 3, NULL, 0, NULL, KIND_DIRECT, SEL_OBJECTS, TBX_OBJECT, NULL, 0x7FFFFFFF, NULL};

// Steps over id and entry together, so an entry number is never mistaken for an id. For viewPairs
// and TOOL_VIEW_TURN_UP_DOWN it gives 3. Entries are zero or more, which leaves -1 free to mean
// that the id is not listed.
static int pairEntry(const int16_t *pairs, int toolId)
{
  for (const int16_t *p = pairs; *p >= 0; p += 2)
    if (p[0] == toolId)
      return p[1];
  return -1;
}

// Never NULL: an id no row claims gets otherRow, which shows the object toolbox.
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
  // Every branch sets all three outputs, so callers may pass a slot and key they have not
  // initialised.
  switch (modDoc.savedToolId) {
    case TOOL_PLANE_CUT: *tip = "Plane cut tool", *slot = 28, *key = "tbxPlaneCutBmp"; break;
    case TOOL_VTX_PARALLEL: *tip = "Select a face tool", *slot = 10, *key = "tbxSelFaceBmp"; break;
    case TOOL_POLY_CUT: *tip = "Select a polygon plane", *slot = 29, *key = "tbxPolyCutBmp"; break;
    case TOOL_VTX_ORTHO: *tip = "Select a plane", *slot = 11, *key = "tbxSelNormalBmp"; break;
    case TOOL_STICK_MESH:
    case TOOL_STICK_MESH_2: *tip = "Stick Mesh tool", *slot = 12, *key = "tbxStickFaceBmp"; break;
    default: *tip = "Select a plane", *slot = 37, *key = "tbxSelPlaneBmp"; break;
  }
}

// Entry highlighted in the morph selection toolboxes by morphSelectKind; an
// unknown kind is set to the toolbox's first.
static int morphHighlight(int toolId, int apply)
{
  // These hide the file's tables of the same names on purpose of numbering: the morph toolboxes
  // order their entries differently. TOOL_VTX_SCALE, for instance, is entry 6 here and 5 in the
  // vertex toolbox.
  static const int16_t facePairs[] = {TOOL_FACE_SELECT, 0, TOOL_FACE_LASSO, 1, -1};
  static const int16_t vertexPairs[] = {TOOL_VTX_SELECT, 0,     TOOL_VTX_LASSO, 1,       TOOL_VTX_MOVE, 2,
                                        TOOL_VTX_GRAB, 3,       TOOL_VTX_PLANE_MOVE, 4,  TOOL_VTX_NORMAL_MOVE, 5,
                                        TOOL_VTX_SCALE, 6,      TOOL_VTX_ROTATE, 7,      -1};
  const int16_t *pairs = toolId == TOOL_MORPH_FACE ? facePairs : vertexPairs;
  int entry = pairEntry(pairs, modDoc.morphSelectKind);
  if (entry < 0) {
    // Just rebuildColumn passes apply. toolViewOf asks with 0, so looking up a view leaves the
    // document unchanged.
    if (apply)
      modDoc.morphSelectKind = toolId == TOOL_MORPH_FACE ? TOOL_FACE_SELECT : TOOL_VTX_SELECT;
    entry = 0;
  }
  return entry;
}

// Works out what a tool shows without changing anything. The answer depends on the document as
// well as on the id, through savedToolId, shapeFromObject and morphSelectKind, so it should not be
// kept across changes to these.
void toolViewOf(int toolId, toolViewDef *view)
{
  const toolRowDef *r = rowFor(toolId);
  view->selector = r->selector;
  view->indicator = r->indicator;
  view->table = r->table;
  view->hint = r->hint;
  // Pairs come first, since their rows have base 0 and a subtraction would return the raw tool id.
  // otherRow is caught separately because its huge base would give a negative entry.
  if (r->pairs)
    view->highlight = pairEntry(r->pairs, toolId);
  else if (r == &otherRow)
    view->highlight = 0;
  else
    view->highlight = toolId - r->base;
  if (toolId == TOOL_PLANE_PICK_FACE || toolId == TOOL_PLANE_PICK_VERTEX) {
    // Needed for the call only; the view carries the tip but neither slot nor key.
    int slot;
    const char *key;
    planeIndicator(&view->indicator, &slot, &key);
  } else if (toolId >= TOOL_SHAPE2D_PT_SELECT && toolId <= TOOL_SHAPE2D_PT_LAST) {
    view->table = modDoc.shapeFromObject ? TBX_SHAPE_POINT_SHORT : TBX_SHAPE_POINT_FULL;
  } else if (toolId == TOOL_MORPH_FACE || toolId == TOOL_MORPH_VERTEX) {
    view->highlight = morphHighlight(toolId, 0);
  } else if (toolId == TOOL_PROJECTOR) {
    // TOOL_PROJECTOR shares the row of the UV tools, whose table and base are meant for the UV
    // ids, so both results are replaced.
    view->table = TBX_PROJECTOR;
    view->highlight = 0;
  }
}

// -1 means the tool leaves the kind as it is. The bone tools answer -1 too, as enterBoneMode
// stores their kind itself.
int toolSelectionKind(int toolId)
{
  const toolRowDef *r = rowFor(toolId);
  return r->kindMode == KIND_UNCHANGED ? -1 : r->kind;
}

// ---- the two widgets -------------------------------------------------------------------

// The eight mode buttons.
struct modeButtonDef {
  // Serves twice: it looks up the tip, and in icon edit mode it names the icon to edit.
  const char *rcKey;
  int iconSlot;
  const char *tip;
  // The tool that becomes current when the button is pressed.
  int toolId;
};
// The position of a button is the selector number used in toolRows (0 vertices, 3 objects, 7
// lights). Moving a button means renumbering those rows, or the wrong mode lights up.
static const modeButtonDef modeButtons[8] = {
    {"tbxVerticesBmp", 0, "Vertex toolbox", TOOL_VTX_SELECT},
    {"tbxEdgesBmp", 33, "Edge toolbox", TOOL_EDGE_SELECT},
    {"tbxFacesBmp", 1, "Face toolbox", TOOL_FACE_SELECT},
    {"tbxObjectsBmp", 2, "Object toolbox", TOOL_OBJ_SELECT},
    {"tbxToolboxBmp", 9, "Tools toolbox", TOOL_TOOLS},
    {"tbxAnimBmp", 20, "Animation toolbox", TOOL_BONE_SELECT},
    {"tbxCamerasBmp", 3, "Camera toolbox", TOOL_CAMERA_SELECT},
    {"tbxLightsBmp", 4, "Light toolbox", TOOL_LIGHT_SELECT},
};

// Indexed by the value of projectorKind, which also picks the highlighted button, so tips and
// callbacks must stay in this order.
static const char *const projectorTips[4] = {
    "Plane Texture Projector tools", "Cylinder Texture Projector tools", "Sphere Texture Projector tools",
    "UV Texture Projector tools"};
// The projector buttons' kinds, in the order of their tips.
static const graphObjCallbackFn projectorButtons[4] = {
    [](graphObjDef *) { return setPlaneProjector(); }, [](graphObjDef *) { return setCylinderProjector(); },
    [](graphObjDef *) { return setSphereProjector(); }, [](graphObjDef *) { return setUvProjector(); }};

// Shortcut letters of the mode toolbox's buttons 0..17.
static const char shortcutLetters[] = "BDFGHIJKNOPQRTUWYZ";

// Selector icons scaled to the icon size, made once per slot and size.
static rasterDef *scaledIcons[TOOLBOX_ICON_SLOTS];
// The size the cached copies were made for; 0 makes the next scaled request discard them.
static int scaledSize;

// The loaded icon of the slot is preferred and the built-in one steps in when there is none. The
// result stays owned by the icon tables or by scaledIcons, so a button showing it must not free
// it. From 32 upwards the icon is returned unscaled.
static rasterDef *selectorIcon(int slot, int iconSize)
{
  rasterDef *icon = slot >= 0 && slot < TOOLBOX_ICON_SLOTS ? toolboxIcons[slot] : NULL;
  if (!icon)
    icon = toolboxBuiltinIcon(slot);
  if (!icon || iconSize >= 32)
    return icon;
  // All copies share one size. Going from 24 to 16 frees every 24-pixel copy at once, and each
  // slot is scaled again when next asked for.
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

// Zero or a negative size in the document stands for the standard 32.
static int iconSizeOfDoc() { return modDoc.iconSize > 0 ? modDoc.iconSize : 32; }

static void setButton(toolButtonDef *b, int size, const char *text, rasterDef *icon, const char *tip,
                      const char *rcKey, graphObjCallbackFn callback)
{
  // Buttons are square. The strings and the icon are stored as plain pointers, so they must live
  // as long as the button shows them.
  b->width = (uint16_t)size;
  b->height = (uint16_t)size;
  b->text = text;
  b->icon = icon;
  b->tip = tip;
  b->rcKey = rcKey;
  b->callback = callback;
}

// Stands in for a missing callback, so that each button filled here has a function to call.
static int doNothing(graphObjDef *) { return 1; }

// The toolbox's buttons own their icons, which buttonIcon made for them; the mode selector's are
// borrowed and must not be freed this way. All slots are visited, not just the first count, and
// set to NULL so that a second call frees nothing twice.
static void freeToolboxIcons()
{
  goToolBarDef *t = &mainWidgets.toolbox.toolBar;
  for (int i = 0; i < GO_TOOL_BUTTONS; i++) {
    rasterFree(t->buttons[i].icon);
    t->buttons[i].icon = NULL;
  }
  t->count = 0;
}

// Leaves current alone: rebuildColumn sets it from the row once it knows which mode is shown.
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

// Takes over the first button of the selector bar and cuts its count to one. The next rebuild
// brings the eight mode buttons back through fillModeSelector.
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
  // One rc tip serves all four buttons. Without it each shows its own default.
  const char *rcTip = rcTipOf("tbxProjectorBmp");
  for (int i = 0; i < 4; i++) {
    setButton(&t->buttons[i], size, NULL, selectorIcon(36, iconSize), rcTip ? rcTip : projectorTips[i],
              "tbxProjectorBmp", projectorButtons[i]);
  }
  t->count = 4;
  int kind = projectorKind();
  // A kind outside 0..3 highlights the first button.
  t->current = kind >= 0 && kind < 4 ? kind : 0;
}

// A copy of the entry's icon for a button of size x size.
static rasterDef *buttonIcon(const toolboxEntryDef *e, int size, int iconSize, int position)
{
  if (!e->icon)
    return NULL;
  // A copy is needed even without scaling, because the shortcut letter is drawn into it and
  // freeToolboxIcons later frees it. A small icon is stretched to the full button, so icon size 24
  // gives a 25-pixel picture.
  rasterDef *copy = iconSize < 32 ? rasterScale(e->icon, size, size) : rasterDup(e->icon);
  // sizeof counts the terminator, hence the minus one: positions 0 to 17 get a letter, position 2
  // for example an F, and later buttons get none.
  if (copy && !modDoc.hideShortcut && position < (int)sizeof shortcutLetters - 1)
    drawShortcutLetter(copy, shortcutLetters[position]);
  return copy;
}

// Expects freeToolboxIcons to have run, since setButton overwrites the icon pointers without
// freeing them.
static void fillModeToolbox(const toolboxEntryDef *entries, int count, int size, int iconSize, int highlight)
{
  goToolBarDef *t = &mainWidgets.toolbox.toolBar;
  // Entries beyond the bar's fixed number of buttons are dropped.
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
  // The object tool must be set before the rebuild, which reads it from the document. This runs
  // inside rebuildColumn and calls it again; the object tool does not lead back here, so the
  // nesting ends after one level.
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxesBeforeRefresh();
  // Draws the views, which the rebuild before it left out. The screen thus shows the object tools
  // by the time the dialog appears.
  refreshAll();
  warningDialog(rcString(titleKey, title), rcString("strSelectAnObject", "You must select an object"),
                rcString("strOk", "Ok"), NULL, NULL);
}

// Entering the bone tools: the first selected object becomes the animation
// object with a root bone.  0 when no object is selected (nothing, or a
// light or camera, whose records hold none): the object tools came back
// instead.
static int enterBoneMode()
{
  // Already among the bone tools: the selection is kept, so changing from one bone tool to another
  // does not lose the chosen bone.
  if (modDoc.selKind == SEL_BONE_WEIGHT)
    return 1;
  // Fetched before selectionClear below, which empties the selection it comes from.
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj) {
    selectObjectWarning("boneAnimationTitle", "Bone Animation");
    return 0;
  }
  modDoc.animObject = obj;
  selectionClear(&modDoc);
  modDoc.selKind = SEL_BONE_WEIGHT;
  // A skeleton the object already has is kept; a new root is made just for an object without one.
  if (obj && obj->skeleton == NULL)
    obj->skeleton = boneNewRoot(&obj->mesh);
  if (obj && obj->skeleton)
    boneAttachUnweighted(&obj->mesh, obj->skeleton);
  // The old selection is replaced by one record that holds the object and its root bone. If no
  // record can be made, the mode is still entered with nothing selected.
  selectionDef *sel = selectionNew(obj);
  if (sel) {
    sel->bone = obj ? obj->skeleton : NULL;
    listAdd(&modDoc.selection, sel);
  }
  refreshAll();
  return 1;
}

// The kind is passed separately from the row because the two plane picks share a row but select
// different things.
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
    // The bar's whole area is wiped first, as the new toolbox may have fewer buttons than the one
    // it replaces.
    goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
    graphObjDraw(w);
  }
}

// The column rebuilt; with drawViews, the views drawn too.
static int rebuildColumn(int drawViews)
{
  // Another tool would hear the rest of a drag it never pressed.
  modDocChanged(&modDoc);
  // The pending tool is finished before anything below reads or changes the mode, while its own
  // state is still in place.
  commitPendingTool();
  modelScriptToolLeft();
  // Another mode's tools would edit the meshes an open deformer binds into:
  // leaving its tools cancels it (the view toolbox only looks around).
  if (deformerOpen() && !deformerToolId(modDoc.toolId) &&
      !(modDoc.toolId >= TOOL_VIEW_ROTATE && modDoc.toolId <= TOOL_VIEW_MOVE))
    deformerGiveUp();
  // Modes that show a shape the object does not keep put its own back when
  // their tools are left.
  morphLeft();
  bonePoseLeft();
  int iconSize = iconSizeOfDoc();
  // A button is one pixel larger than its icon, at most 33: icon size 24 gives 25, and 32 or more
  // gives 33.
  int size = iconSize >= 32 ? 33 : iconSize + 1;
  // The eight mode buttons are filled in every time. Tools with an indicator or the projector
  // buttons overwrite the first ones further down.
  fillModeSelector(size, iconSize);
  freeToolboxIcons();

  // Read after the calls that leave the old tools, so a change they make to the tool id is picked
  // up.
  int toolId = modDoc.toolId;
  if (toolId >= TOOL_FACE_ALIAS_FIRST && toolId <= TOOL_FACE_ALIAS_LAST)
    modDoc.toolId = toolId = TOOL_FACE_SELECT;
  const toolRowDef *r = rowFor(toolId);
  toolViewDef view;
  toolViewOf(toolId, &view);
  int kind = r->kind;
  // The shared row says faces for both plane picks; picking by vertices needs the vertex kind
  // instead.
  if (toolId == TOOL_PLANE_PICK_FACE || toolId == TOOL_PLANE_PICK_VERTEX)
    kind = toolId == TOOL_PLANE_PICK_FACE ? SEL_FACES : SEL_VERTICES;

  if (toolId >= TOOL_BONE_SELECT && toolId <= TOOL_BONE_WEIGHT) {
    // On failure the nested rebuild in selectObjectWarning has already filled the column with the
    // object tools. Going on would cover them with the bone toolbox, so this call stops here.
    if (!enterBoneMode())
      return 1;
  } else if (toolId == TOOL_MORPH_LIST && !selectionFirstObject(&modDoc)) {
    // Nothing selected, or a light or a camera, whose records hold no object.
    selectObjectWarning("morphingTitle", "Morphing Target");
    // As with the bone tools, the column is already rebuilt for the object tool.
    return 1;
  } else if (toolId == TOOL_MORPH_FACE || toolId == TOOL_MORPH_VERTEX) {
    // Looked up again with apply set, so an unknown morphSelectKind is now corrected in the
    // document and agrees with the highlight.
    view.highlight = morphHighlight(toolId, 1);
  } else if (toolId >= TOOL_PROJECTOR && toolId <= TOOL_UV_LAST) {
    projectorModeEnter();
    // Entering the projector mode may choose another tool of the group, so the id is read again
    // and the view worked out anew.
    toolId = modDoc.toolId;
    toolViewOf(toolId, &view);
  }
  // Runs after the mode entries above, which return early when the mode cannot be entered; the
  // selection kind is then the one the nested rebuild set.
  applyKind(r, kind);

  // A row with a mode button highlights it among the eight. The others swap the bar's content, for
  // the four projector kinds or for one indicator that does nothing when pressed.
  if (r->selector >= 0) {
    mainWidgets.modeSelector.toolBar.current = r->selector;
  } else if (toolId >= TOOL_PROJECTOR && toolId <= TOOL_UV_LAST) {
    fillProjectorSelector(size, iconSize);
  } else {
    const char *tip = r->indicator;
    int slot = r->iconSlot;
    const char *key = r->rcKey;
    if (toolId == TOOL_PLANE_PICK_FACE || toolId == TOOL_PLANE_PICK_VERTEX)
      planeIndicator(&tip, &slot, &key);
    fillIndicator(size, iconSize, tip, slot, key);
  }

  int count;
  const toolboxEntryDef *entries = toolboxTableOf(view.table, &count);
  if (view.table == TBX_UV && count > 18) {
    // 18 shown; slot 7 holds "Split UV" for the last UV tool and "Merge UV" otherwise.
    toolboxEntryDef shown[18];
    memcpy(shown, entries, sizeof shown);
    shown[7] = entries[toolId == TOOL_UV_LAST ? 19 : 18];
    // The local array may go out of scope afterwards: the buttons keep the entries' strings and
    // callbacks and their own icon copies, not the entries.
    fillModeToolbox(shown, 18, size, iconSize, view.highlight);
  } else {
    fillModeToolbox(entries, count, size, iconSize, view.highlight);
  }
  if (view.hint)
    setStatusText(view.hint);

  // The bars are filled even while hidden, so they are right when shown again. Drawing the column
  // and rebuilding the parameter area are skipped.
  if (layoutState.toolsHidden) {
    resetStatusProgress();
    redrawStatusLine();
    return 1;
  }
  // Before the main window is open the work ends with the filled bars, and nothing is drawn.
  if (!mainDialog.isOpen)
    return 1;
  resetStatusProgress();
  redrawStatusLine();
  // Views that are not in the dialog's list at the moment are not on screen and must not be drawn.
  for (graphObjDef &v : mainWidgets.views)
    if (drawViews && listContains(&mainDialog.objs, &v))
      graphObjDraw(&v);
  redrawToolboxColumn();
  rebuildParamArea();
  return 1;
}

int rebuildToolboxes() { return rebuildColumn(1); }

// For callers that refresh the views themselves right after, as selectObjectWarning does; it saves
// drawing them twice.
int rebuildToolboxesBeforeRefresh() { return rebuildColumn(0); }

int onModeSelector(graphObjDef *w)
{
  // Without a widget this gives -1, which the range check below turns away. The check also
  // protects the index into modeButtons.
  int pressed = w ? w->toolBar.current : -1;
  if (pressed < 0 || pressed >= 8)
    return 1;
  // In icon edit mode a press opens the button's icon for editing and leaves the mode as it is.
  if (modDoc.iconEditMode == 1) {
    iconEditFor(modeButtons[pressed].rcKey);
    return 1;
  }
  // The frames of all cameras are brought up to date before the camera tools show them.
  if (modeButtons[pressed].toolId == TOOL_CAMERA_SELECT)
    for (listDef *n = modDoc.cameras; n; n = n->next)
      updateCameraFrame((cameraDef *)n->item);
  // Set before the rebuild, which takes the tool to show from the document.
  modDoc.toolId = modeButtons[pressed].toolId;
  rebuildToolboxes();
  return 1;
}


// Moves just the highlight to the first entry; the current tool in the document stays the same.
int resetToolboxSelection()
{
  mainWidgets.toolbox.toolBar.current = 0;
  if (mainDialog.isOpen)
    graphObjDraw(&mainWidgets.toolbox);
  return 1;
}

graphObjDef *getModeToolbox() { return &mainWidgets.toolbox; }
graphObjDef *getModeSelectorToolbox() { return &mainWidgets.modeSelector; }

// The toolbox's buttons hold copies of the old pictures, so the new ones appear there after the
// next rebuild.
void toolboxIconsReload()
{
  toolboxIconsLoad();
  // The scaled copies may still be shown: they are remade (and the old ones
  // freed) when the next rebuild refills the selector.
  scaledSize = 0;
  toolboxTablesReload();
}

// Releases the button copies, then the scaled selector icons, then the tables. The pointers are
// set to NULL and the size to 0, so a later rebuild starts with an empty cache.
void toolboxFree()
{
  freeToolboxIcons();
  for (rasterDef *&r : scaledIcons) {
    rasterFree(r);
    r = NULL;
  }
  scaledSize = 0;
  toolboxTablesReset();
}
