// The parameter area: the panels built for it, the choice of panels by tool
// id and selection kind, the layout pass and the release at exit.  The kit
// that makes the panels is panelkit.cpp.  The values are filled in paramvals.cpp.
#include "paramarea.h"

#include <string.h>

#include "blobmode.h"
#include "bonepnl.h"
#include "contain.h"
#include "csg3d.h"
#include "draw.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "raster.h"
#include "modobj.h"
#include "morphpnl.h"
#include "projector.h"
#include "projrec.h"
#include "scrparam.h"
#include "scenelight.h"
#include "shapemode.h"
#include "startup.h"
#include "skeleton.h"
#include "toolid.h"
#include "zvmem.h"

// Keeps the parameter column in step with the document. rebuildParamArea empties the column,
// chooses panels from the tool id and, for tools that do not claim the whole column, from the
// selection kind, then normally hands over to refreshParamArea for the values. Panels are reached
// through paramPanel, which makes one on the first request and gives out the same frame
// afterwards. The width pass runs only on the selection route. takeArea has to run before
// addPanel, which uses this pointer untested.
static graphObjDef *area;  // the main window's "Params" panel, once asked for

// Storage for panels made from the cell table. builtFrames then points at the box inside an
// element, so an element must stay valid as long as its frame can be shown.
static paramPanelDef plainPanels[PP_COUNT];
// Frame by panel id. NULL means not built yet or could not be built, so a failed build is tried
// again on the next request.
static graphObjDef *builtFrames[PP_COUNT];

// A builder installed by a mode goes first, then the two shell panels, then the plain panel. Once
// a frame is stored the builder slot is no longer looked at, so a mode has to install its builder
// before the first request for that id.
graphObjDef *paramPanel(int id)
{
  if (id < 0 || id >= PP_COUNT)
    return NULL;
  if (builtFrames[id])
    return builtFrames[id];
  graphObjDef *frame = NULL;
  if (paramPanelSlots.build[id]) {
    frame = paramPanelSlots.build[id]();
  } else if (id == PP_MATERIAL) {
    // This builder stores its frame through paramAreaSetFrame, so the slot is read back. Falling
    // through to the common end would overwrite it with the NULL still in frame.
    buildMaterialPanel();
    return builtFrames[id];
  } else if (id == PP_3DE_FILE) {
    build3deFilePanel();
    return builtFrames[id];
  } else if (paramPanelMakeFor(&plainPanels[id], id)) {
    frame = &plainPanels[id].box;
  }
  builtFrames[id] = frame;
  return frame;
}

// The shell's own panels register their frames here once built.
void paramAreaSetFrame(int id, graphObjDef *frame) { builtFrames[id] = frame; }

// ---- the choice of panels ----

static void addPanel(int id)
{
  // A frame may hang in the column only once, so asking twice for an id changes nothing, and an id
  // whose panel cannot be made is passed over.
  graphObjDef *frame = paramPanel(id);
  if (frame && !listContains(&area->scrollPanel.children, frame))
    scrollPanelAddObj(area, frame);
}

static graphObjDef *takeArea()
{
  if (!area)
    area = getParamArea();
  return area;
}


// The type panel of one selected object, its title set for the shared ones.
static void addTypePanel(modObjDef *obj)
{
  // A NULL title leaves the panel's own. PP_SUBDIV2 and PP_SUBDIV serve several types, so their
  // rows carry one.
  static const struct {
    int type, panel;
    const char *title;
  } types[] = {
      {CSG3D_BOX, PP_BOX, NULL},           {CSG3D_THICK_CUBE, PP_THICK_BOX, NULL},
      {CSG3D_CYLINDER, PP_CYLINDER, NULL}, {CSG3D_THICK_CYLINDER, PP_THICK_CYLINDER, NULL},
      {CSG3D_SPHERE, PP_SPHERE, NULL},     {CSG3D_THICK_SPHERE, PP_THICK_SPHERE, NULL},
      {CSG3D_GRID, PP_PLANE, NULL},        {CSG3D_CONE, PP_CONE, NULL},
      {CSG3D_THICK_CONE, PP_THICK_CONE, NULL}, {CSG3D_TORUS, PP_TORUS, NULL},
      {CSG3D_THICK_TORUS, PP_THICK_TORUS, NULL}, {CSG3D_LATHE_AXIS, PP_SUBDIV2, "Lathe"},
      {CSG3D_LATHE, PP_SUBDIV2, "Lathe"},  {CSG3D_EXTRUDE, PP_SUBDIV2, "Extrude"},
      {CSG3D_SKIN, PP_SUBDIV2, "Skin"},    {CSG3D_PYRAMID, PP_SUBDIV, "Pyramid"},
      {CSG3D_PLANE_POLYGON, PP_SUBDIV, "Face Object"},
  };
  int type = obj->def.type;
  // These two types need two panels each, which the one-panel table below cannot express.
  if (type == CSG3D_SDS || type == CSG3D_SYMMETRICAL_SDS) {
    addPanel(PP_SDS);
    addPanel(PP_SDS_MESH);
    return;
  }
  for (const auto &t : types)
    if (t.type == type) {
      // The shared frame keeps the title it got last, so it is set again on each use: a skin
      // chosen after an extrusion turns "Extrude" into "Skin".
      graphObjDef *frame = paramPanel(t.panel);
      if (frame && t.title)
        frame->box.title = t.title;
      addPanel(t.panel);
      return;
    }
}

static int firstToolOf(const int (*pairs)[2], int count, int toolId)
{
  for (int i = 0; i < count; i++)
    if (pairs[i][0] == toolId)
      return pairs[i][1];
  // -1 can stand for "no entry" because panel ids start at 0.
  return -1;
}

static void addByTool(const int (*pairs)[2], int count)
{
  int id = firstToolOf(pairs, count, modDoc.toolId);
  if (id >= 0)
    addPanel(id);
}

// The selection stage; false when the area is to be left as it is (no
// layout pass, no refresh).
static bool addSelectionPanels()
{
  int n = listCount(modDoc.selection);
  // first is read below only after a test that the selection is not empty.
  selectionDef *first = selectionFirst(&modDoc);
  int tool = modDoc.toolId;
  switch (modDoc.selKind) {
    case SEL_OBJECTS:
      if (n < 1)
        return false;
      addPanel(PP_SEL_OBJECTS);
      if (n == 1)
        addPanel(PP_PIVOT);
      addPanel(PP_MESH);
      // Type and material values are those of one object, so a multiple selection gets neither
      // panel.
      if (n == 1 && first->object) {
        addTypePanel(first->object);
        addPanel(PP_MATERIAL);
      }
      if (tool == TOOL_OBJ_SELECT) {
        if (n == 1)
          addPanel(PP_OBJ_RENDER);
        addPanel(PP_SCENE_RENDER);
      } else if (tool == TOOL_OBJ_MOVE) {
        addPanel(PP_OBJ_MOVE);
      } else if (tool == TOOL_OBJ_ROTATE) {
        addPanel(PP_OBJ_FREE_ROTATE);
      } else if (tool == TOOL_OBJ_SCALE) {
        addPanel(PP_OBJ_RESIZE);
        addPanel(PP_OBJ_UNIF_SCALE);
      }
      addPanel(PP_3DE_FILE);
      return true;
    case SEL_FACES: {
      if (n < 1)
        return false;
      addPanel(PP_MESH);
      addPanel(PP_SEL_FACES);
      addPanel(PP_MATERIAL);
      static const int pairs[][2] = {{TOOL_FACE_EXTRUDE, PP_FACE_EXTRUDE}, {TOOL_FACE_SCALE, PP_FACE_SCALE},
                                     {TOOL_FACE_ROTATE, PP_FACE_ROTATE}, {TOOL_FACE_SMALL, PP_SMALL_FACE}};
      // The 4 is the number of rows in pairs, which addByTool cannot work out from a pointer; a
      // new row needs a new count.
      addByTool(pairs, 4);
      return true;
    }
    case SEL_VERTICES: {
      if (n < 1)
        return false;
      addPanel(PP_MESH);
      addPanel(PP_SEL_VERTICES);
      static const int pairs[][2] = {{TOOL_VTX_MOVE, PP_MOVE_VERTICES}, {TOOL_VTX_GRAB, PP_VERTEX_GRAB},
                                     {TOOL_VTX_SCALE, PP_VTX_UNIF_SCALE}, {TOOL_VTX_ROTATE, PP_ROTATE_VERTICES},
                                     {TOOL_VTX_BEVEL, PP_VTX_BEVEL}};
      addByTool(pairs, 5);
      return true;
    }
    case SEL_EDGES: {
      if (n < 1)
        return false;
      addPanel(PP_MESH);
      addPanel(PP_SEL_EDGES);
      // The first selected edge's object decides for the whole selection.
      if (first->object && (first->object->def.type == CSG3D_SDS || first->object->def.type == CSG3D_SYMMETRICAL_SDS))
        addPanel(PP_SDS_WEIGHT);
      static const int pairs[][2] = {{TOOL_EDGE_MOVE, PP_MOVE_EDGES}, {TOOL_EDGE_BEVEL, PP_EDGE_BEVEL}};
      addByTool(pairs, 2);
      return true;
    }
    case SEL_BLOB:
      addPanel(PP_BLOB);
      if (n == 1) {
        static const int kinds[] = {PP_BLOB_SPHERE, PP_BLOB_OBJ, PP_BLOB_SPLINE, PP_BLOB_ELLIPSE};
        int k = blobComponentKind();
        // The kind is used as an index into kinds, so a value outside 0..3 adds no panel.
        if (k >= 0 && k < 4)
          addPanel(kinds[k]);
      }
      return true;
    case SEL_BONE_WEIGHT:
      if (tool == TOOL_BONE_SELECT || tool == TOOL_BONE_MOVE)
        addPanel(PP_BONE_POSITION);
      if (tool == TOOL_BONE_POSE || tool == TOOL_IK_TARGET) {
        showKeyPosePanels();
        return true;
      }
      addPanel(PP_SKELETON);
      if (n != 1)
        return false;
      addPanel(PP_BONE);
      if (first->bone) {
        int joint = first->bone->jointKind;
        if (joint == 2)
          addPanel(PP_TRANS_JOINT);
        else if (joint == 1)
          addPanel(PP_ROT_JOINT);
      }
      return true;
    case SEL_CURVE3D:
      addPanel(PP_CURVE3D);
      if (n == 1)
        addPanel(PP_CURVE3D_POINT);
      return true;
    case SEL_SHAPES: {
      // The set's counts apply before any shape is picked (a new Lathe or
      // Extrude opens on an empty selection): laid out and filled at once.
      addPanel(PP_SHAPE);
      if (n < 1)
        return true;
      addPanel(PP_SEL_SHAPES);
      static const int pairs[][2] = {{TOOL_SHAPE2D_MOVE, PP_SHAPE_MOVE}, {TOOL_SHAPE2D_FREE_SCALE, PP_SHAPE_FREE_SCALE},
                                     {TOOL_SHAPE2D_UNIF_SCALE, PP_SHAPE_UNIF_SCALE}, {TOOL_SHAPE2D_ROTATE, PP_SHAPE_ROTATE}};
      addByTool(pairs, 4);
      if (n == 1) {
        int k = shapeCurveKind();
        // Kinds 1..3 map to three consecutive panel ids: kind 1 gives PP_CIRCLE, kind 3 gives
        // PP_CIRCLE + 2. Reordering those ids breaks this.
        if (k >= 1 && k <= 3)
          addPanel(PP_CIRCLE + k - 1);
      }
      return true;
    }
    case SEL_SHAPE_POINTS:
      addPanel(PP_SHAPE);
      if (n == 1)
        addPanel(PP_SHAPE_POINT);
      return true;
    case SEL_LIGHTS:
      if (n == 1 && first->light) {
        addPanel(PP_LIGHT);
        addPanel(PP_LIGHT_FADEOUT);
        if (first->light->spot) {
          addPanel(PP_SPOT_LIGHT);
          if (first->light->pointedObject)
            addPanel(PP_LIGHT_AIM);
        }
        addPanel(PP_LIGHT_RENDER);
      }
      return true;
    case SEL_CAMERAS:
      if (n == 1 && first->camera) {
        addPanel(PP_CAMERA);
        if (first->camera->pointedObject)
          addPanel(PP_CAMERA_AIM);
        addPanel(PP_CAM_RENDER);
      }
      return true;
  }
  return true;
}

static bool stretchable(const graphObjDef *c)
{
  // Cells of other types, such as labels and pictures, keep their width and count as fixed in the
  // two-column case.
  return c->type == GO_COMBO || c->type == GO_BUTTON || c->type == GO_INPUT || c->type == GO_INT_SPIN ||
         c->type == GO_FLOAT_SPIN;
}

// Widths of one panel to the area's width: one-column grids stretch their
// fields across, two-column grids give each column's fields what the other
// column's widest fixed cell leaves, and a field alone in its row the whole
// width.
static void layoutPanel(graphObjDef *panel)
{
  // Margins are taken off twice: an area 225 wide gives a panel of 200 and a grid of 190.
  panel->width = area->width - 25;
  if (panel->type != GO_BOX || !panel->box.children)
    return;
  // Only a grid that is the box's first child is laid out; a panel of another shape just gets its
  // width.
  graphObjDef *grid = (graphObjDef *)panel->box.children->item;
  if (grid->type != GO_GRID || !grid->grid.cells)
    return;
  goGridDef *g = &grid->grid;
  grid->top = 5;
  grid->width = panel->width - 10;
  if (g->columns == 1) {
    for (int r = 0; r < g->rows; r++) {
      graphObjDef *c = g->cells[r];
      if (c && stretchable(c)) {
        c->width = grid->width;
        c->height = 16;
      }
    }
  } else if (g->columns == 2) {
    // A cell alone in its row (a heading, a field under its label) spans
    // both columns: it neither narrows the other column's fields nor is
    // narrowed by them.
    int fixed[2] = {0, 0};
    // Cells are stored row by row, so i % 2 is the column and i / 2 the row. The widest fixed
    // cells must be known before a field can be sized, hence two passes.
    for (int i = 0; i < 2 * g->rows; i++) {
      graphObjDef *c = g->cells[i];
      if (c && !stretchable(c) && !gridCellSpans(grid, i % 2, i / 2) && c->width > fixed[i % 2])
        fixed[i % 2] = c->width;
    }
    for (int i = 0; i < 2 * g->rows; i++) {
      graphObjDef *c = g->cells[i];
      if (c && stretchable(c)) {
        // In a grid of 190 with labels up to 70 wide in column 0 and a gap of 5, a field in column
        // 1 becomes 190 - 70 - 5 = 115 wide.
        c->width = gridCellSpans(grid, i % 2, i / 2) ? grid->width : grid->width - fixed[1 - i % 2] - g->colGap;
        c->height = 16;
      }
    }
  }
  // The cell sizes must be final before the grid is laid out, and the box is fitted to the grid
  // after that.
  gridLayout(grid);
  boxFitHeight(panel);
}

int rebuildParamArea()
{
  takeArea();
  // Tested before anything is cleared, so a hidden column keeps the panels it had.
  if (isParamAreaHidden())
    return 1;
  scrollPanelClear(area);
  int tool = modDoc.toolId;
  // Runs after the column was emptied, so the column holds no frame of the panels freed here. The
  // pose and IK tools keep them from one rebuild to the next.
  if (tool != TOOL_BONE_POSE && tool != TOOL_IK_TARGET)
    freeKeyPosePanels();
  bool layout = true;
  // Cases that return own the column whatever is selected, and skip the width pass. Cases that
  // break put their panel in first and let the selection panels follow.
  switch (tool) {
    case TOOL_MIROR:
    case TOOL_MIROR_THICKNESS:
      addPanel(PP_MIROR);
      return refreshParamArea();
    case TOOL_STRETCH: addPanel(PP_STRETCH); break;
    case TOOL_BLEND: addPanel(PP_BLEND); break;
    case TOOL_TWIST: addPanel(PP_TWIST); break;
    case TOOL_SHEAR: addPanel(PP_SHEAR); break;
    case TOOL_MORPH_LIST:
      addPanel(PP_MORPH);
      return refreshParamArea();
    case TOOL_MORPH_FACE:
    case TOOL_MORPH_VERTEX: addPanel(PP_MORPH); break;
    case TOOL_MORPH_PLAY:
      attachMorphPercentPanels();
      return refreshParamArea();
    case TOOL_MODIFIER_SCRIPT:
      // Draws and returns by itself; refreshParamArea would also call runParamScript for this
      // tool.
      scriptParamsPanel(modDoc.paramScript, getParamArea());
      graphObjDraw(area);
      return 1;
    default:
      if (tool >= TOOL_PROJECTOR && tool <= TOOL_UV_LAST) {
        // The code below reads modDoc.currentProjector on the strength of kind >= 0, so
        // projectorKind has to answer with a negative number when there is no current projector.
        int kind = projectorKind();
        if (kind >= 0) {
          addPanel(PP_PROJECTOR);
          if (modDoc.currentProjector->texture)
            addPanel(PP_LUMINOSITY);
          // Kind 3 trades the position and axis panels for the two UV panels. Kinds 0 and 1 add
          // one of their own, and kind 2 gets just position and axis.
          if (kind != 3)
            addPanel(PP_PROJ_POSITION);
          if (kind == 0)
            addPanel(PP_PLANE_PROJ);
          if (kind == 1)
            addPanel(PP_CYLINDER_PROJ);
          if (kind == 3) {
            addPanel(PP_UV_PROJ);
            addPanel(PP_UV_COORD);
          } else {
            addPanel(PP_AXIS_PROJ);
          }
        }
        return refreshParamArea();
      }
  }
  layout = addSelectionPanels();
  if (!layout) {
    // The area lost its old panels: what they showed must not stay on screen.
    graphObjDraw(area);
    return 1;
  }
  // Also covers panels the tool switch added before breaking out, since it walks the column and
  // not a list of ids.
  for (listDef *n = area->scrollPanel.children; n; n = n->next)
    layoutPanel((graphObjDef *)n->item);
  return refreshParamArea();
}

void freeParamPanels()
{
  // Goes owner by owner, the mode's own release first and then the plain panels of that owner. No
  // panel may be asked for afterwards, because builtFrames keeps its entries.
  for (int o = 0; o < PO_COUNT; o++) {
    if (paramPanelSlots.freeOwner[o])
      paramPanelSlots.freeOwner[o]();
    if (o == PO_MATERIAL)
      freeMaterialPanel();
    if (o == PO_3DE_FILE)
      free3deFilePanel();
    for (int id = 0; id < PP_COUNT; id++)
      if (paramPanelOwner(id) == o && id != PP_MATERIAL && id != PP_3DE_FILE)
        paramPanelFree(&plainPanels[id]);
  }
  if (takeArea())
    scrollPanelClear(area);
}


extern void paramValuesReset();

void paramAreaReset()
{
  // The column lets go of the frames before any of them is freed.
  if (area)
    scrollPanelClear(area);
  for (int id = 0; id < PP_COUNT; id++) {
    paramPanelFree(&plainPanels[id]);
    plainPanels[id].built = 0;
  }
  freeMaterialPanel();
  free3deFilePanel();
  // paramvals.cpp holds an area pointer of its own, which has to be dropped together with this
  // one.
  paramValuesReset();
  memset(builtFrames, 0, sizeof builtFrames);
  // Builders, fillers and release hooks are all gone after this, so modes must install them again
  // before their panels are asked for.
  memset(&paramPanelSlots, 0, sizeof paramPanelSlots);
  area = NULL;
}
