// The program's wiring: the shell started as `modeler` starts it, every slot
// of every hook table, the views' tool handlers and overlays, the toolbox
// tables and the parameter panels is walked.  A slot the program leaves empty must be on the
// list of slots waiting for a feature not built yet, and a slot on that list
// must be empty: the list only shrinks.  Every filled hook slot must hold a
// function of a library above its table's own (or beside it), found through
// the link map of this program.
#include <ctype.h>
#include <link.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "bonecmd.h"
#include "cmdkit.h"
#include "commands.h"
#include "dupmodes.h"
#include "editcmd.h"
#include "edgetool.h"
#include "facetool.h"
#include "filecmd.h"
#include "helpgen.h"
#include "modops.h"
#include "monopalette.h"
#include "objtools.h"
#include "objcmd.h"
#include "paramarea.h"
#include "palette.h"
#include "paths.h"
#include "projector.h"
#include "render3d.h"
#include "rendercmd.h"
#include "renderhooks.h"
#include "scenefile.h"
#include "startup.h"
#include "testkit.h"
#include "texgen.h"
#include "texture.h"
#include "toolid.h"
#include "txtproj.h"
#include "view.h"
#include "viewpopup.h"
#include "vtxtools.h"
#include "zvmem.h"

namespace {

// One slot or a row of slots of a hook table: its name, its place in the
// table and, for a row, its length and the names of its places.
struct slotRowDef {
  const char *name;
  size_t offset;
  int count;
  const char *const *names;  // count names, or NULL for a single slot
};

#define SLOT(type, field) {#field, offsetof(type, field), 1, NULL}
#define ROW(type, field, n, names) {#field, offsetof(type, field), n, names}

const char *const panelNames[] = {
    "PP_MIROR", "PP_STRETCH", "PP_BLEND", "PP_TWIST",
    "PP_SHEAR", "PP_MORPH", "PP_PROJECTOR", "PP_LUMINOSITY",
    "PP_PROJ_POSITION", "PP_PLANE_PROJ", "PP_CYLINDER_PROJ", "PP_UV_PROJ",
    "PP_UV_COORD", "PP_AXIS_PROJ", "PP_SEL_OBJECTS", "PP_PIVOT",
    "PP_MESH", "PP_BOX", "PP_THICK_BOX", "PP_CYLINDER",
    "PP_THICK_CYLINDER", "PP_SPHERE", "PP_THICK_SPHERE", "PP_PLANE",
    "PP_CONE", "PP_THICK_CONE", "PP_TORUS", "PP_THICK_TORUS",
    "PP_SDS", "PP_SDS_MESH", "PP_SUBDIV2", "PP_SUBDIV",
    "PP_MATERIAL", "PP_OBJ_RENDER", "PP_SCENE_RENDER", "PP_OBJ_MOVE",
    "PP_OBJ_FREE_ROTATE", "PP_OBJ_RESIZE", "PP_OBJ_UNIF_SCALE", "PP_3DE_FILE",
    "PP_SEL_FACES", "PP_FACE_EXTRUDE", "PP_FACE_SCALE", "PP_FACE_ROTATE",
    "PP_SMALL_FACE", "PP_SEL_VERTICES", "PP_MOVE_VERTICES", "PP_VERTEX_GRAB",
    "PP_VTX_UNIF_SCALE", "PP_ROTATE_VERTICES", "PP_VTX_BEVEL", "PP_SEL_EDGES",
    "PP_SDS_WEIGHT", "PP_MOVE_EDGES", "PP_EDGE_BEVEL", "PP_BLOB",
    "PP_BLOB_SPHERE", "PP_BLOB_ELLIPSE", "PP_BLOB_OBJ", "PP_BLOB_SPLINE",
    "PP_BONE_POSITION", "PP_SKELETON", "PP_BONE", "PP_TRANS_JOINT",
    "PP_ROT_JOINT", "PP_CURVE3D", "PP_CURVE3D_POINT", "PP_SHAPE",
    "PP_SEL_SHAPES", "PP_SHAPE_MOVE", "PP_SHAPE_FREE_SCALE", "PP_SHAPE_UNIF_SCALE",
    "PP_SHAPE_ROTATE", "PP_CIRCLE", "PP_RECTANGLE", "PP_POLYGON",
    "PP_SHAPE_POINT", "PP_LIGHT", "PP_LIGHT_FADEOUT", "PP_SPOT_LIGHT",
    "PP_LIGHT_AIM", "PP_LIGHT_RENDER", "PP_CAMERA", "PP_CAMERA_AIM",
    "PP_CAM_RENDER",
};
const char *const ownerNames[] = {
    "PO_DEFORMER", "PO_OBJECT", "PO_LIGHT", "PO_VERTEX",
    "PO_EDGE", "PO_FACE", "PO_CURVE", "PO_CAMERA",
    "PO_BLOB", "PO_MATERIAL", "PO_BONE", "PO_MORPH",
    "PO_PROJECTOR", "PO_MIROR", "PO_3DE_FILE",
};
const char *const toolboxNames[] = {
    "TBX_OBJECT", "TBX_TOOLS", "TBX_MIROR", "TBX_PLANE_SEL",
    "TBX_VIEW", "TBX_VERTEX", "TBX_VERTEX_NORMAL", "TBX_EDGE",
    "TBX_FACE", "TBX_POLY_ON_FACE", "TBX_NEW_FACE", "TBX_SELECT_FACES",
    "TBX_MORPH", "TBX_MORPH_FACE", "TBX_MORPH_VERTEX", "TBX_MORPH_PLAY",
    "TBX_BLOB", "TBX_SHAPE2D", "TBX_SHAPE_POINT_SHORT", "TBX_SHAPE_POINT_FULL",
    "TBX_CURVE3D", "TBX_FREE_DEFORMER", "TBX_STRETCH", "TBX_BLEND",
    "TBX_TWIST", "TBX_SHEAR", "TBX_TUBE", "TBX_GHOST_ELLIPSE",
    "TBX_GHOST_RECT", "TBX_DRAW_PLAN", "TBX_PATCH", "TBX_CAMERA",
    "TBX_LIGHT", "TBX_BONE", "TBX_BONE_WEIGHT", "TBX_SEQUENCE",
    "TBX_KEYFRAME", "TBX_POSE", "TBX_PLAY", "TBX_PROJECTOR",
    "TBX_UV", "TBX_MODIFIER_SCRIPT",
};
const char *const overlayNames[] = {
    "OVERLAY_SHAPE2D", "OVERLAY_CURVE3D", "OVERLAY_NEW_FACE", "OVERLAY_VTX_ROTATE",
    "OVERLAY_VTX_SCALE", "OVERLAY_MORPH", "OVERLAY_PROJECTOR", "OVERLAY_FACE_POLY", "OVERLAY_BONES",
    "OVERLAY_PATCH", "OVERLAY_TOOL_GIZMO", "OVERLAY_DEFORMER", "OVERLAY_MIRROR",
    "OVERLAY_BLOB", "OVERLAY_HEIGHT_FIELD", "OVERLAY_UV_VIEW",
};
const struct {
  int id;
  const char *name;
} toolNames[] = {
    {TOOL_OBJ_SELECT, "TOOL_OBJ_SELECT"},
    {TOOL_OBJ_MOVE, "TOOL_OBJ_MOVE"},
    {TOOL_OBJ_ROTATE, "TOOL_OBJ_ROTATE"},
    {TOOL_OBJ_SCALE, "TOOL_OBJ_SCALE"},
    {TOOL_OBJ_DUP, "TOOL_OBJ_DUP"},
    {TOOL_OBJ_LAST, "TOOL_OBJ_LAST"},
    {TOOL_OBJ_PIVOT, "TOOL_OBJ_PIVOT"},
    {TOOL_TOOLS, "TOOL_TOOLS"},
    {TOOL_PLANE_CUT, "TOOL_PLANE_CUT"},
    {TOOL_MIROR, "TOOL_MIROR"},
    {TOOL_MIROR_THICKNESS, "TOOL_MIROR_THICKNESS"},
    {TOOL_POLY_CUT, "TOOL_POLY_CUT"},
    {TOOL_FACE_SELECT, "TOOL_FACE_SELECT"},
    {TOOL_FACE_ALIAS_FIRST, "TOOL_FACE_ALIAS_FIRST"},
    {TOOL_FACE_ALIAS_LAST, "TOOL_FACE_ALIAS_LAST"},
    {TOOL_FACE_EXTRUDE, "TOOL_FACE_EXTRUDE"},
    {TOOL_FACE_SCALE, "TOOL_FACE_SCALE"},
    {TOOL_FACE_ROTATE, "TOOL_FACE_ROTATE"},
    {TOOL_FACE_LASSO, "TOOL_FACE_LASSO"},
    {TOOL_FACE_SMALL, "TOOL_FACE_SMALL"},
    {TOOL_FACE_NEW, "TOOL_FACE_NEW"},
    {TOOL_VTX_SELECT, "TOOL_VTX_SELECT"},
    {TOOL_VTX_MOVE, "TOOL_VTX_MOVE"},
    {TOOL_VTX_GRAB, "TOOL_VTX_GRAB"},
    {TOOL_VTX_ADD, "TOOL_VTX_ADD"},
    {TOOL_VTX_ENTRY7, "TOOL_VTX_ENTRY7"},
    {TOOL_VTX_PARALLEL, "TOOL_VTX_PARALLEL"},
    {TOOL_VTX_PLANE_MOVE, "TOOL_VTX_PLANE_MOVE"},
    {TOOL_VTX_ORTHO, "TOOL_VTX_ORTHO"},
    {TOOL_VTX_NORMAL_MOVE, "TOOL_VTX_NORMAL_MOVE"},
    {TOOL_VTX_EDIT_NORMAL, "TOOL_VTX_EDIT_NORMAL"},
    {TOOL_VTX_LASSO, "TOOL_VTX_LASSO"},
    {TOOL_VTX_SCALE, "TOOL_VTX_SCALE"},
    {TOOL_VTX_ROTATE, "TOOL_VTX_ROTATE"},
    {TOOL_VTX_BEVEL, "TOOL_VTX_BEVEL"},
    {TOOL_STICK_MESH, "TOOL_STICK_MESH"},
    {TOOL_STICK_MESH_2, "TOOL_STICK_MESH_2"},
    {TOOL_PLANE_PICK_FACE, "TOOL_PLANE_PICK_FACE"},
    {TOOL_PLANE_PICK_VERTEX, "TOOL_PLANE_PICK_VERTEX"},
    {TOOL_LIGHT_MOVE, "TOOL_LIGHT_MOVE"},
    {TOOL_LIGHT_ADD, "TOOL_LIGHT_ADD"},
    {TOOL_LIGHT_ENTRY4, "TOOL_LIGHT_ENTRY4"},
    {TOOL_LIGHT_ENTRY0, "TOOL_LIGHT_ENTRY0"},
    {TOOL_LIGHT_SELECT, "TOOL_LIGHT_SELECT"},
    {TOOL_LIGHT_SPOT, "TOOL_LIGHT_SPOT"},
    {TOOL_CAMERA_MOVE, "TOOL_CAMERA_MOVE"},
    {TOOL_CAMERA_SELECT, "TOOL_CAMERA_SELECT"},
    {TOOL_CAMERA_ADD, "TOOL_CAMERA_ADD"},
    {TOOL_FREE_DEFORM, "TOOL_FREE_DEFORM"},
    {TOOL_FREE_DEFORM_2, "TOOL_FREE_DEFORM_2"},
    {TOOL_DRAW_PLAN, "TOOL_DRAW_PLAN"},
    {TOOL_DRAW_PLAN_LAST, "TOOL_DRAW_PLAN_LAST"},
    {TOOL_GHOST_ELLIPSE, "TOOL_GHOST_ELLIPSE"},
    {TOOL_GHOST_RECT, "TOOL_GHOST_RECT"},
    {TOOL_PATCH_FIRST, "TOOL_PATCH_FIRST"},
    {TOOL_PATCH_2, "TOOL_PATCH_2"},
    {TOOL_PATCH_LAST, "TOOL_PATCH_LAST"},
    {TOOL_FACE_POLY_FIRST, "TOOL_FACE_POLY_FIRST"},
    {TOOL_FACE_POLY_LAST, "TOOL_FACE_POLY_LAST"},
    {TOOL_SHAPE2D_SELECT, "TOOL_SHAPE2D_SELECT"},
    {TOOL_SHAPE2D_PT_SELECT, "TOOL_SHAPE2D_PT_SELECT"},
    {TOOL_SHAPE2D_PT_MOVE, "TOOL_SHAPE2D_PT_MOVE"},
    {TOOL_SHAPE2D_PT_ADD, "TOOL_SHAPE2D_PT_ADD"},
    {TOOL_SHAPE2D_PT_LAST, "TOOL_SHAPE2D_PT_LAST"},
    {TOOL_SHAPE2D_DUP, "TOOL_SHAPE2D_DUP"},
    {TOOL_SHAPE2D_MOVE, "TOOL_SHAPE2D_MOVE"},
    {TOOL_SHAPE2D_FREE_SCALE, "TOOL_SHAPE2D_FREE_SCALE"},
    {TOOL_SHAPE2D_UNIF_SCALE, "TOOL_SHAPE2D_UNIF_SCALE"},
    {TOOL_SHAPE2D_ROTATE, "TOOL_SHAPE2D_ROTATE"},
    {TOOL_SHAPE2D_ENTRY8_FIRST, "TOOL_SHAPE2D_ENTRY8_FIRST"},
    {TOOL_SHAPE2D_ENTRY8_LAST, "TOOL_SHAPE2D_ENTRY8_LAST"},
    {TOOL_SHAPE2D_PARALLEL, "TOOL_SHAPE2D_PARALLEL"},
    {TOOL_SHAPE2D_LAST, "TOOL_SHAPE2D_LAST"},
    {TOOL_CURVE3D_SELECT, "TOOL_CURVE3D_SELECT"},
    {TOOL_CURVE3D_MOVE, "TOOL_CURVE3D_MOVE"},
    {TOOL_CURVE3D_ADD, "TOOL_CURVE3D_ADD"},
    {TOOL_CURVE3D_LAST, "TOOL_CURVE3D_LAST"},
    {TOOL_CURVE3D_BLOCK_LAST, "TOOL_CURVE3D_BLOCK_LAST"},
    {TOOL_STRETCH, "TOOL_STRETCH"},
    {TOOL_BLEND, "TOOL_BLEND"},
    {TOOL_TWIST, "TOOL_TWIST"},
    {TOOL_SHEAR, "TOOL_SHEAR"},
    {TOOL_TUBE, "TOOL_TUBE"},
    {TOOL_EDGE_SELECT, "TOOL_EDGE_SELECT"},
    {TOOL_EDGE_MOVE, "TOOL_EDGE_MOVE"},
    {TOOL_EDGE_ADD, "TOOL_EDGE_ADD"},
    {TOOL_EDGE_BEVEL, "TOOL_EDGE_BEVEL"},
    {TOOL_EDGE_LASSO, "TOOL_EDGE_LASSO"},
    {TOOL_EDGE_PATH_FIRST, "TOOL_EDGE_PATH_FIRST"},
    {TOOL_EDGE_PATH_LAST, "TOOL_EDGE_PATH_LAST"},
    {TOOL_BONE_SELECT, "TOOL_BONE_SELECT"},
    {TOOL_BONE_MOVE, "TOOL_BONE_MOVE"},
    {TOOL_BONE_ADD, "TOOL_BONE_ADD"},
    {TOOL_BONE_ENTRY3, "TOOL_BONE_ENTRY3"},
    {TOOL_BONE_ATTACH, "TOOL_BONE_ATTACH"},
    {TOOL_BONE_WEIGHT, "TOOL_BONE_WEIGHT"},
    {TOOL_BONE_POSE, "TOOL_BONE_POSE"},
    {TOOL_BONE_VERTEX_RECT, "TOOL_BONE_VERTEX_RECT"},
    {TOOL_IK_TARGET, "TOOL_IK_TARGET"},
    {TOOL_ANIM_KEYFRAMES, "TOOL_ANIM_KEYFRAMES"},
    {TOOL_ANIM_SEQUENCES, "TOOL_ANIM_SEQUENCES"},
    {TOOL_ANIM_PLAY, "TOOL_ANIM_PLAY"},
    {TOOL_BONE_BLOCK_LAST, "TOOL_BONE_BLOCK_LAST"},
    {TOOL_VIEW_ROTATE, "TOOL_VIEW_ROTATE"},
    {TOOL_VIEW_TURN, "TOOL_VIEW_TURN"},
    {TOOL_VIEW_TURN_UP_DOWN, "TOOL_VIEW_TURN_UP_DOWN"},
    {TOOL_VIEW_TURN_RIGHT_LEFT, "TOOL_VIEW_TURN_RIGHT_LEFT"},
    {TOOL_VIEW_ZOOM, "TOOL_VIEW_ZOOM"},
    {TOOL_VIEW_PAN, "TOOL_VIEW_PAN"},
    {TOOL_VIEW_MOVE, "TOOL_VIEW_MOVE"},
    {TOOL_MORPH_LIST, "TOOL_MORPH_LIST"},
    {TOOL_MORPH_FACE, "TOOL_MORPH_FACE"},
    {TOOL_MORPH_VERTEX, "TOOL_MORPH_VERTEX"},
    {TOOL_MORPH_PLAY, "TOOL_MORPH_PLAY"},
    {TOOL_BLOB_SELECT, "TOOL_BLOB_SELECT"},
    {TOOL_BLOB_MOVE, "TOOL_BLOB_MOVE"},
    {TOOL_BLOB_ROTATE, "TOOL_BLOB_ROTATE"},
    {TOOL_BLOB_SCALE, "TOOL_BLOB_SCALE"},
    {TOOL_BLOB_SPHERE, "TOOL_BLOB_SPHERE"},
    {TOOL_BLOB_ELLIPSE, "TOOL_BLOB_ELLIPSE"},
    {TOOL_BLOB_ENTRY6, "TOOL_BLOB_ENTRY6"},
    {TOOL_BLOB_ENTRY7, "TOOL_BLOB_ENTRY7"},
    {TOOL_BLOB_SELECT_2, "TOOL_BLOB_SELECT_2"},
    {TOOL_BLOB_DUP, "TOOL_BLOB_DUP"},
    {TOOL_SEL_FACES, "TOOL_SEL_FACES"},
    {TOOL_SEL_FACES_2, "TOOL_SEL_FACES_2"},
    {TOOL_PROJECTOR, "TOOL_PROJECTOR"},
    {TOOL_UV_FIRST, "TOOL_UV_FIRST"},
    {TOOL_UV_LAST, "TOOL_UV_LAST"},
    {TOOL_MODIFIER_SCRIPT, "TOOL_MODIFIER_SCRIPT"},
};

static_assert(sizeof panelNames / sizeof *panelNames == PP_COUNT, "a name for every panel");
static_assert(sizeof ownerNames / sizeof *ownerNames == PO_COUNT, "a name for every panel owner");
static_assert(sizeof toolboxNames / sizeof *toolboxNames == TBX_COUNT, "a name for every toolbox table");
static_assert(sizeof overlayNames / sizeof *overlayNames == OVERLAY_COUNT, "a name for every overlay");

constexpr slotRowDef sceneSlots[] = {
    SLOT(sceneHooksDef, scriptParamsDup),
    SLOT(sceneHooksDef, scriptParamsFree),
    SLOT(sceneHooksDef, animNodeCopy),
    SLOT(sceneHooksDef, animNodeFree),
    SLOT(sceneHooksDef, txtProjDup),
    SLOT(sceneHooksDef, txtProjFree),
    SLOT(sceneHooksDef, scriptParamsChunkSize),
    SLOT(sceneHooksDef, scriptParamsChunkWrite),
    SLOT(sceneHooksDef, scriptParamsChunkRead),
    SLOT(sceneHooksDef, txtProjChunkSize),
    SLOT(sceneHooksDef, txtProjChunkWrite),
    SLOT(sceneHooksDef, txtProjChunkRead),
    SLOT(sceneHooksDef, txtProjRelink),
    SLOT(sceneHooksDef, textureGeneratorDup),
    SLOT(sceneHooksDef, textureGeneratorFree),
    SLOT(sceneHooksDef, textureGeneratorChunkSize),
    SLOT(sceneHooksDef, textureGeneratorChunkWrite),
    SLOT(sceneHooksDef, textureGeneratorChunkRead),
    SLOT(sceneHooksDef, textureGeneratorIsSaved),
    SLOT(sceneHooksDef, progressUpdateEdges),
    SLOT(sceneHooksDef, refreshAll),
    SLOT(sceneHooksDef, unselectedColor),
    SLOT(sceneHooksDef, selectedPartColor),
    SLOT(sceneHooksDef, recordFreed),
    SLOT(sceneHooksDef, meshFreed),
    SLOT(sceneHooksDef, toolDragEnded),
    SLOT(sceneHooksDef, morphRest),
    SLOT(sceneHooksDef, poseRest),
};
constexpr slotRowDef viewSlots[] = {
    SLOT(viewHooksDef, refreshAll),      SLOT(viewHooksDef, hideAll),   SLOT(viewHooksDef, relayout),
    SLOT(viewHooksDef, configDialog),    SLOT(viewHooksDef, setCursor),
    SLOT(viewHooksDef, infoText),        SLOT(viewHooksDef, infoTextShown), SLOT(viewHooksDef, statusText),
    SLOT(viewHooksDef, saveName),
    SLOT(viewHooksDef, rebuildToolboxes), SLOT(viewHooksDef, undoRecord), SLOT(viewHooksDef, undoDropLast),
    SLOT(viewHooksDef, undoRecordObjects), SLOT(viewHooksDef, undoMarkStop), SLOT(viewHooksDef, undoDropEditorSteps),
    SLOT(viewHooksDef, undoDropIfUnchanged),
    SLOT(viewHooksDef, refreshViews),
    SLOT(viewHooksDef, rebuildParamArea), SLOT(viewHooksDef, refreshParamArea), SLOT(viewHooksDef, selBoxSize),
    SLOT(viewHooksDef, oneView),         SLOT(viewHooksDef, fourStdViews),
    SLOT(viewHooksDef, paramArea), SLOT(viewHooksDef, undoRecordPanelEdit), SLOT(viewHooksDef, resetToolboxSelection),
};
constexpr slotRowDef faceToolSlots[] = {
    SLOT(faceToolHooksDef, openFacePopup),        SLOT(faceToolHooksDef, addTextureProjector),
    SLOT(faceToolHooksDef, openSelFacePopup),
    SLOT(faceToolHooksDef, selFaceAccept),        SLOT(faceToolHooksDef, selFaceCancel),
};
constexpr slotRowDef dupSlots[] = {SLOT(dupHooksDef, duplicateObjectsWindow)};
constexpr slotRowDef objToolSlots[] = {
    SLOT(objToolHooksDef, moveDialog), SLOT(objToolHooksDef, rotateDialog), SLOT(objToolHooksDef, scaleDialog),
    SLOT(objToolHooksDef, objDel),     SLOT(objToolHooksDef, toolPivot),    SLOT(objToolHooksDef, toolXYSym),
    SLOT(objToolHooksDef, toolXZSym),  SLOT(objToolHooksDef, toolYZSym),    SLOT(objToolHooksDef, toolXRot),
    SLOT(objToolHooksDef, toolYRot),   SLOT(objToolHooksDef, toolZRot),
};
constexpr slotRowDef renderSlots[] = {SLOT(renderHooksDef, showHelpPage), SLOT(renderHooksDef, renderCommandRun),
                                      SLOT(renderHooksDef, reportScriptErrors)};
constexpr slotRowDef texGenSlots[] = {
    SLOT(texGenHooksDef, paramsDup),      SLOT(texGenHooksDef, paramsFree),
    SLOT(texGenHooksDef, paramsChunkSize), SLOT(texGenHooksDef, paramsChunkWrite),
    SLOT(texGenHooksDef, paramsChunkRead), SLOT(texGenHooksDef, ownerChunkSize),
    SLOT(texGenHooksDef, ownerChunkWrite), SLOT(texGenHooksDef, bindScript),
    SLOT(texGenHooksDef, ownerState),     SLOT(texGenHooksDef, edit),
    SLOT(texGenHooksDef, prepare),        SLOT(texGenHooksDef, paramsEqual),
};
constexpr slotRowDef boneShellSlots[] = {SLOT(boneShellHooksDef, firstView)};
constexpr slotRowDef projectorSlots[] = {
    SLOT(projectorHooksDef, txtProjNew),          SLOT(projectorHooksDef, txtProjUvBuild),
    SLOT(projectorHooksDef, txtProjUvToFaces),    SLOT(projectorHooksDef, textureListWindow),
    SLOT(projectorHooksDef, dropUvViewBitmaps),   SLOT(projectorHooksDef, txtProjUvSplitEdges),
    SLOT(projectorHooksDef, txtProjUvMergeVertices),
};
constexpr slotRowDef paramPanelRows[] = {
    ROW(paramPanelSlotsDef, build, PP_COUNT, panelNames),
    ROW(paramPanelSlotsDef, fill, PP_COUNT, panelNames),
    ROW(paramPanelSlotsDef, freeOwner, PO_COUNT, ownerNames),
};

// Every slot of a table is listed: the rows' places fill the whole record.
template <size_t n>
constexpr size_t listedSize(const slotRowDef (&rows)[n])
{
  size_t places = 0;
  for (size_t i = 0; i < n; i++)
    places += (size_t)rows[i].count;
  return places * sizeof(void *);
}
#define EVERY_SLOT_LISTED(type, rows) \
  static_assert(sizeof(type) == listedSize(rows), #type " has a slot the wiring check does not list")
EVERY_SLOT_LISTED(sceneHooksDef, sceneSlots);
EVERY_SLOT_LISTED(viewHooksDef, viewSlots);
EVERY_SLOT_LISTED(faceToolHooksDef, faceToolSlots);
EVERY_SLOT_LISTED(dupHooksDef, dupSlots);
EVERY_SLOT_LISTED(objToolHooksDef, objToolSlots);
EVERY_SLOT_LISTED(boneShellHooksDef, boneShellSlots);
EVERY_SLOT_LISTED(paramPanelSlotsDef, paramPanelRows);
EVERY_SLOT_LISTED(texGenHooksDef, texGenSlots);
EVERY_SLOT_LISTED(projectorHooksDef, projectorSlots);
EVERY_SLOT_LISTED(renderHooksDef, renderSlots);

// The tables of slots: name, record and rows.
struct hookTableDef {
  const char *name;
  const void *record;
  const slotRowDef *rows;
  size_t rowCount;
};
#define TABLE(var, rows) {#var, &var, rows, sizeof rows / sizeof *rows}
// The hook tables: calls up a layer.
const hookTableDef hookTables[] = {
    TABLE(sceneHooks, sceneSlots),
    TABLE(viewHooks, viewSlots),
    TABLE(faceToolHooks, faceToolSlots),
    TABLE(dupHooks, dupSlots),
    TABLE(objToolHooks, objToolSlots),
    TABLE(boneShellHooks, boneShellSlots),
    TABLE(renderHooks, renderSlots),
    TABLE(texGenHooks, texGenSlots),
    TABLE(projectorHooks, projectorSlots),
};
// The parameter panels the modes put in the shell's area, slots like the
// toolbox tables: walked at start-up, not held to the hook's direction.
const hookTableDef panelTable = TABLE(paramPanelSlots, paramPanelRows);

// Every slot of a table: its name ("table.slot", "table.row[NAME]") and
// what it holds.
std::vector<std::pair<std::string, const void *>> tableSlots(const hookTableDef &t)
{
  std::vector<std::pair<std::string, const void *>> out;
  for (size_t k = 0; k < t.rowCount; k++) {
    const slotRowDef &r = t.rows[k];
    for (int i = 0; i < r.count; i++) {
      const void *value;
      memcpy(&value, (const char *)t.record + r.offset + i * sizeof(void *), sizeof value);
      std::string name = std::string(t.name) + "." + r.name;
      if (r.names)
        name += std::string("[") + r.names[i] + "]";
      out.push_back({name, value});
    }
  }
  return out;
}

// The slots after start-up: name -> filled.
typedef std::map<std::string, bool> slotMapDef;

// A tool id's name: its own, else the nearest named id below plus the step.
std::string toolName(int id)
{
  const char *below = NULL;
  int base = 0;
  for (const auto &t : toolNames)
    if (t.id <= id && (!below || t.id >= base)) {
      below = t.name;
      base = t.id;
    }
  if (!below)
    return "tool id " + std::to_string(id);
  return id == base ? below : std::string(below) + "+" + std::to_string(id - base);
}

// The ids the views dispatch: those viewSetToolHandler accepts (set to a
// marker, then each put back).
std::vector<int> dispatchedIds()
{
  std::vector<int> ids;
  for (int id = 0; id < TOOL_ID_LIMIT; id++) {
    toolHandler was = viewToolHandlerOf(id);
    if (viewSetToolHandler(id, id, [](int, int, int, int, graphObjDef *) { return 1; }) == 1)
      ids.push_back(id);
    viewSetToolHandler(id, id, was);
  }
  return ids;
}

slotMapDef programSlots()
{
  slotMapDef slots;
  for (const hookTableDef &t : hookTables)
    for (const auto &slot : tableSlots(t))
      slots[slot.first] = slot.second != NULL;
  for (const auto &slot : tableSlots(panelTable))
    slots[slot.first] = slot.second != NULL;
  for (int id : dispatchedIds())
    slots["tool " + toolName(id)] = viewToolHandlerOf(id) != NULL;
  slots["view uvEvent"] = viewUvEventOf() != NULL;
  slots["view measureTool"] = viewMeasureToolOf() != NULL;
  slots["paletteEditHook"] = paletteEditHook != NULL;
  slots["monoPaletteEditHook"] = monoPaletteEditHook != NULL;
  for (int i = 0; i < OVERLAY_COUNT; i++)
    slots[std::string("overlay ") + overlayNames[i]] = viewOverlayOf(i) != NULL;
  for (int t = 0; t < TBX_COUNT; t++) {
    int count = 0;
    slots[std::string("toolboxTable ") + toolboxNames[t]] = toolboxTableOf(t, &count) && count > 0;
  }
  return slots;
}

// ---- the slots that wait, by the feature they wait for -----------------------------------------

// Tool ids (first, last) and the feature whose tools they are; none wait
// now.
struct toolFeatureDef {
  int first, last;
  const char *feature;
};
const std::vector<toolFeatureDef> toolFeatures = {};

// The feature of each toolbox table, NULL for a table the program fills;
// ORDER TBX.
const char *const toolboxFeatures[TBX_COUNT] = {
    NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL,
};

// The feature of each overlay, NULL for an overlay the program sets; ORDER
// OVERLAY.
const char *const overlayFeatures[OVERLAY_COUNT] = {
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL,
};

// The mode owning each group of panels, NULL for an owner whose panels the
// program builds; ORDER PO.
const char *const ownerFeatures[PO_COUNT] = {
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL,
};

// Single hook slots that wait, with their feature.
const std::map<std::string, std::string> waitingHooks = {
};

// Slots whose empty state is the program's own: a mode may fill them, the
// shell serves without.
bool optionalSlot(const std::string &name)
{
  // Tests name the file the view's 'p' key saves to; the program asks.
  if (name == "viewHooks.saveName")
    return true;
  // A panel the shell builds from its own table, values only its mode
  // computes, what a mode's panels hold at exit: overrides of the shell's.
  for (int id = 0; id < PP_COUNT; id++) {
    if (paramPanelPlain(id) && name == std::string("paramPanelSlots.build[") + panelNames[id] + "]")
      return true;
    if (name == std::string("paramPanelSlots.fill[") + panelNames[id] + "]")
      return true;
  }
  for (int o = 0; o < PO_COUNT; o++)
    if (name == std::string("paramPanelSlots.freeOwner[") + ownerNames[o] + "]")
      return true;
  return false;
}

// Every slot waiting for a feature not built yet: name -> feature.
std::map<std::string, std::string> waitingSlots()
{
  std::map<std::string, std::string> w = waitingHooks;
  for (int id : dispatchedIds())
    for (const auto &f : toolFeatures)
      if (id >= f.first && id <= f.last)
        w["tool " + toolName(id)] = f.feature;
  for (int t = 0; t < TBX_COUNT; t++)
    if (toolboxFeatures[t])
      w[std::string("toolboxTable ") + toolboxNames[t]] = toolboxFeatures[t];
  for (int i = 0; i < OVERLAY_COUNT; i++)
    if (overlayFeatures[i])
      w[std::string("overlay ") + overlayNames[i]] = overlayFeatures[i];
  for (int id = 0; id < PP_COUNT; id++)
    if (!paramPanelPlain(id) && ownerFeatures[paramPanelOwner(id)])
      w[std::string("paramPanelSlots.build[") + panelNames[id] + "]"] = ownerFeatures[paramPanelOwner(id)];
  return w;
}

class WiringTest : public shellStartTest {};

TEST_F(WiringTest, TheProgramFillsEverySlotButThoseWaitingForAFeature)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("wiring"));

  slotMapDef slots = programSlots();
  std::map<std::string, std::string> waiting = waitingSlots();
  int filled = 0;
  for (const auto &s : slots) {
    auto w = waiting.find(s.first);
    if (s.second && w != waiting.end())
      ADD_FAILURE() << s.first << " is filled: take it off the list of slots waiting for " << w->second;
    else if (!s.second && w == waiting.end() && !optionalSlot(s.first))
      ADD_FAILURE() << s.first << " is empty and waits for no named feature";
    filled += s.second;
  }
  for (const auto &w : waiting)
    EXPECT_TRUE(slots.count(w.first)) << "the waiting list names " << w.first << ", which is no slot";
  // What the shell itself fills.
  EXPECT_GE(filled, 8);
  EXPECT_TRUE(slots["viewHooks.refreshAll"]);
  EXPECT_TRUE(slots["sceneHooks.refreshAll"]);

  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

// ---- every filled slot carries a call up ----------------------------------------------------

// The libraries from the bottom up, as CMake links them.  Libraries of one
// rank sit beside each other: a hook may carry a call from one to another.
const struct {
  const char *name;
  int rank;
} libraryRanks[] = {
    {"zvgui_base", 0}, {"zvgui_platform", 1}, {"zvgui_toolkit", 2}, {"zv_core", 3},
    {"zv_script", 3},  {"zv_script_vm", 3},   {"zv_geom", 4},       {"zv_scene", 5},
    {"zv_edit", 6},    {"zv_shapes", 7},      {"zv_anim", 7},       {"zv_render", 7},
    {"zv_scripthost", 8}, {"zv_app", 9},
};

int libraryRank(const std::string &library)
{
  for (const auto &l : libraryRanks)
    if (library == l.name)
      return l.rank;
  return -1;
}

// Why a slot of a table defined in tableLibrary may not hold what
// targetLibrary defines; empty when it may (the target lies above, or
// beside).
std::string layerFault(const std::string &tableLibrary, const std::string &targetLibrary)
{
  int table = libraryRank(tableLibrary), target = libraryRank(targetLibrary);
  if (table < 0 || target < 0)
    return "code of no library of the program (" + targetLibrary + ")";
  if (targetLibrary == tableLibrary)
    return "a function of its own library " + targetLibrary + ": call it directly";
  if (target < table)
    return "a function of " + targetLibrary + ", below " + tableLibrary + ": call it directly";
  return "";
}

TEST(WiringLayers, AHookCarriesACallUpOrSidewaysOnly)
{
  const struct {
    const char *table, *target;
    bool allowed;
  } cases[] = {
      {"zv_scene", "zv_app", true},       {"zv_edit", "zv_anim", true},
      {"zv_anim", "zv_render", true},     {"zv_render", "zv_scripthost", true},
      {"zv_edit", "zv_edit", false},      {"zv_scene", "zv_geom", false},
      {"zv_app", "zv_render", false},     {"zv_render", "zv_edit", false},
      {"zv_anim", "zv_core", false},      {"zv_scene", "test_app", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.allowed, layerFault(c.table, c.target).empty()) << c.table << " <- " << c.target;
}

// The places in the program's sources that read a slot of table, other than
// its own header (where its callers live) and the statements that fill it:
// "file:line: text".  Comments are passed over.
std::vector<std::string> slotReadsOutsideCallers(const char *table, const char *header)
{
  namespace fs = std::filesystem;
  fs::path root = fs::path(ZV_TEST_DATA).parent_path().parent_path();
  std::string name = std::string(table) + ".";
  auto wordChar = [](char c) { return isalnum((unsigned char)c) || c == '_'; };
  std::vector<std::string> out;
  for (const char *dir : {"modeler", "zvgui"}) {
    for (const auto &e : fs::recursive_directory_iterator(root / dir)) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
        continue;
      std::string file = fs::relative(e.path(), root).generic_string();
      if (file == header)
        continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); n++) {
        std::string code = line.substr(0, line.find("//"));
        for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
          if (at > 0 && wordChar(code[at - 1]))
            continue;
          // table.slot = ... fills the slot; anything else reads it.
          size_t end = at + name.size();
          while (end < code.size() && wordChar(code[end]))
            end++;
          size_t next = code.find_first_not_of(" \t", end);
          bool fills = next != std::string::npos && code[next] == '=' && code.compare(next, 2, "==") != 0;
          if (!fills) {
            out.push_back(file + ":" + std::to_string(n) + ": " + line);
            break;
          }
        }
      }
    }
  }
  return out;
}

// A slot is called through the one caller its header gives it, which holds
// its default: a call site that tests the slot itself can forget to.
TEST(WiringSources, TheSceneAndTextureHooksAreCalledThroughTheirCallers)
{
  const struct {
    const char *table, *header;
  } tables[] = {{"sceneHooks", "modeler/scene/scenehooks.h"}, {"texGenHooks", "modeler/render/texgen.h"}};
  for (const auto &t : tables) {
    std::vector<std::string> reads = slotReadsOutsideCallers(t.table, t.header);
    std::string list;
    for (const std::string &r : reads)
      list += "\n  " + r;
    EXPECT_TRUE(reads.empty()) << t.table << " read outside " << t.header << ":" << list;
  }
}

// An address range of this program and the library that brought it in.
struct linkedRangeDef {
  uintptr_t start, end;
  std::string library;
};

// The code and data each library brought into this program, from the link
// map the build writes beside it ("<program>.map"); empty without one.
std::vector<linkedRangeDef> linkedRanges()
{
  std::vector<linkedRangeDef> out;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return out;
  exe[n] = 0;
  std::ifstream map(std::string(exe) + ".map");
  // The map gives link addresses; the program may be loaded elsewhere.
  uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        *(uintptr_t *)data = info->dlpi_addr;
        return 1;  // the first object is the program
      },
      &bias);
  std::string line;
  bool inMemoryMap = false;
  while (std::getline(map, line)) {
    // Before the memory map come the discarded sections, at no address.
    if (!inMemoryMap) {
      inMemoryMap = line.rfind("Linker script and memory map", 0) == 0;
      continue;
    }
    // " .text  0x<address>  0x<size>  [<folder>/]lib<name>.a(<object>)"; a
    // long section name stands on the line before.
    size_t member = line.find(".a(");
    size_t path = member == std::string::npos ? member : line.rfind(' ', member);
    if (path == std::string::npos)
      continue;
    size_t slash = line.rfind('/', member);
    size_t file = slash != std::string::npos && slash > path ? slash + 1 : path + 1;
    size_t hex = line.find("0x");
    unsigned long long start, size;
    if (line.compare(file, 3, "lib") != 0 || hex > path ||
        sscanf(line.c_str() + hex, "%llx %llx", &start, &size) != 2 || !start || !size)
      continue;
    out.push_back({bias + (uintptr_t)start, bias + (uintptr_t)(start + size), line.substr(file + 3, member - file - 3)});
  }
  return out;
}

// The library that defines what p points at ("test_app" for the test's own).
std::string libraryOf(const std::vector<linkedRangeDef> &ranges, const void *p)
{
  for (const linkedRangeDef &r : ranges)
    if ((uintptr_t)p >= r.start && (uintptr_t)p < r.end)
      return r.library;
  return "test_app";
}

// Every filled hook slot that holds a function (or datum) of its own
// table's library or of one below: "table.slot (library) holds ...".
std::vector<std::string> slotsNotGoingUp()
{
  std::vector<linkedRangeDef> ranges = linkedRanges();
  if (ranges.empty())
    return {"no link map beside the test program: the build writes it (tests/CMakeLists.txt)"};
  std::vector<std::string> faults;
  for (const hookTableDef &t : hookTables) {
    std::string tableLibrary = libraryOf(ranges, t.record);
    for (const auto &slot : tableSlots(t)) {
      std::string why = slot.second ? layerFault(tableLibrary, libraryOf(ranges, slot.second)) : "";
      if (!why.empty())
        faults.push_back(slot.first + " (" + tableLibrary + ") holds " + why);
    }
  }
  // The hooks that stand alone, outside any table.
  const struct {
    const char *name;
    const void *record, *value;
  } single[] = {{"paletteEditHook", (const void *)&paletteEditHook, (const void *)paletteEditHook},
                {"monoPaletteEditHook", (const void *)&monoPaletteEditHook, (const void *)monoPaletteEditHook}};
  for (const auto &h : single) {
    std::string library = libraryOf(ranges, h.record);
    std::string why = h.value ? layerFault(library, libraryOf(ranges, h.value)) : "";
    if (!why.empty())
      faults.push_back(std::string(h.name) + " (" + library + ") holds " + why);
  }
  return faults;
}

TEST_F(WiringTest, EveryFilledSlotCarriesACallUp)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("layers"));
  for (const std::string &fault : slotsNotGoingUp())
    ADD_FAILURE() << fault;
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

// The check sees a slot filled from its own library and one filled from below.
TEST_F(WiringTest, ASlotFilledFromItsOwnLibraryOrBelowIsFound)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("layers-faults"));
  void (*relayout)() = viewHooks.relayout;
  void (*refreshAll)() = sceneHooks.refreshAll;
  viewHooks.relayout = openViewToolbox;
  sceneHooks.refreshAll = render3dClose;
  std::vector<std::string> found = slotsNotGoingUp();
  viewHooks.relayout = relayout;
  sceneHooks.refreshAll = refreshAll;
  EXPECT_EQ((std::vector<std::string>{
                "sceneHooks.refreshAll (zv_scene) holds a function of zv_core, below zv_scene: call it directly",
                "viewHooks.relayout (zv_edit) holds a function of its own library zv_edit: call it directly"}),
            found);
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

// The chunk bytes of every projector of the document's objects.
std::vector<std::vector<uint8_t>> projectorChunks()
{
  std::vector<std::vector<uint8_t>> all;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    const modObjDef *obj = (const modObjDef *)n->item;
    for (int i = 0; i < obj->projectorCount; i++) {
      FILE *f = tmpfile();
      EXPECT_EQ(1, sceneHooks.txtProjChunkWrite(f, obj->projectors[i]));
      std::vector<uint8_t> bytes(ftell(f));
      rewind(f);
      EXPECT_EQ(bytes.size(), fread(bytes.data(), 1, bytes.size(), f));
      fclose(f);
      all.push_back(bytes);
    }
  }
  return all;
}

// A scene of a textured plane with a UV projector and a plane projector on
// one face, saved and loaded by the program keeps its projectors byte for
// byte, the UV projector's map rebuilt from the faces; Materials > Update uv
// projectors then shows its counts.
TEST_F(WiringTest, TheProgramKeepsProjectorsThroughASceneFile)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("projectors"));
  textureDef *wood = textureNew("wood", rasterNew(8, 8, 0x804020));
  listAdd(&modDoc.textures, wood);
  obj3dDef *mesh = obj3dNew();
  mesh->nbVertices = 6;
  mesh->vertices = (vertex3dDef *)memCalloc(6, sizeof(vertex3dDef));
  for (int v = 0; v < 6; v++)
    mesh->vertices[v].x = (float)(v % 3), mesh->vertices[v].y = (float)(v / 3);
  mesh->nbTextures = 1;
  mesh->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  mesh->textures[0] = wood->mipmap;
  mesh->nbFaces = 2;
  mesh->faces = face3dArrayNew(2);
  const int corners[2][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
  for (int f = 0; f < 2; f++) {
    face3dDef *face = &mesh->faces[f];
    face->nbPoints = 4;
    face->vertexIndexes = (int *)memAlloc(4 * sizeof(int));
    face3dSetTexture(face, 0);
    for (int c = 0; c < 4; c++) {
      int v = face->vertexIndexes[c] = corners[f][c];
      // The right face's texture is cut off the left one's.
      face3dTexturePos(face)[c][0] = (v % 3) * 4 + f * 2;
      face3dTexturePos(face)[c][1] = (v / 3) * 7;
    }
  }
  obj3dUpdateGeometry(mesh);
  modObjDef *obj = modObjNew(&modDoc, 128, "plane", mesh);
  ASSERT_NE(nullptr, obj);
  txtProjDef *uv = txtProjNew(wood, "uv");
  uv->glossTexture = wood;
  uv->kind = TXTPROJ_UV;
  uv->oldKind = TXTPROJ_CYLINDER;
  ASSERT_EQ(1, txtProjUvRecompute(uv, &obj->mesh));
  txtProjDef *plane = txtProjNew(wood, "plane");
  plane->faceCount = 1;
  plane->faces = (int *)memAlloc(sizeof(int));
  plane->faces[0] = 1;
  obj->projectors = (txtProjDef **)memCalloc(2, sizeof(txtProjDef *));
  obj->projectors[0] = uv;
  obj->projectors[1] = plane;
  obj->projectorCount = 2;
  int points = uv->uvCount, seams = uv->seamCount;
  EXPECT_EQ(8, points);
  EXPECT_EQ(8, seams);
  std::vector<std::vector<uint8_t>> before = projectorChunks();

  std::string path = testTempDir("projectors-scene") + "/projectors.3de";
  ASSERT_EQ(1, sceneSave(&modDoc, path.c_str()));
  ASSERT_EQ(1, sceneLoad(&modDoc, path.c_str()));
  EXPECT_EQ(before, projectorChunks());
  obj = (modObjDef *)modDoc.objects->item;
  ASSERT_EQ(2, obj->projectorCount);
  txtProjDef *loaded = obj->projectors[0];
  EXPECT_EQ(points, loaded->uvCount);
  EXPECT_EQ(seams, loaded->seamCount);
  EXPECT_STREQ("wood", loaded->texture->name);
  EXPECT_NE(nullptr, textureFindUser(loaded->glossTexture->mipmap));

  if (!selectionFirstObject(&modDoc))
    listAdd(&modDoc.selection, selectionNew(obj));
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  appCommandRun(CMD_updateUvProjectors, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft()) << "one box: the plane projector is no UV projector";
  EXPECT_EQ("Uv projector", seen.title);
  EXPECT_EQ("Pt  : 0008 -> 0008\nEdge:  0008 -> 0008", seen.text);

  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace

// Test files may be compiled one after another in one unit.
#undef SLOT
#undef ROW
#undef EVERY_SLOT_LISTED
#undef TABLE
