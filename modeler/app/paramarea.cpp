// The parameter area: the plain panel kit, the panel table, the choice of
// panels by tool id and selection kind, the layout pass and the release at
// exit.  The values are filled in paramvals.cpp.
#include "paramarea.h"

#include <string.h>

#include "apphooks.h"
#include "contain.h"
#include "csg3d.h"
#include "draw.h"
#include "list.h"
#include "mainwin.h"
#include "moddoc.h"
#include "raster.h"
#include "modobj.h"
#include "scenelight.h"
#include "startup.h"
#include "skeleton.h"
#include "toolid.h"
#include "zvmem.h"

paramAreaHooksDef paramAreaHooks;

static graphObjDef *area;  // the main window's "Params" panel, once asked for

// ---- the plain panel kit ----

// One cell of a table: its kind letter and, for "X:text", the text.
static const char *cellNext(const char *s, char *kind, const char **text, int *textLen)
{
  *kind = 0;
  *text = NULL;
  *textLen = 0;
  if (*s && *s != '|') {
    *kind = *s++;
    if (*s == ':') {
      *text = ++s;
      while (*s && *s != '|')
        s++;
      *textLen = (int)(s - *text);
    }
  }
  while (*s && *s != '|')
    s++;
  return *s == '|' ? s + 1 : s;
}

// Texts of the cells: the table's texts, cut at '|', copied once into a pool
// that lives for the run (like the panels pointing at them).
static const char *internText(const char *text, int len)
{
  static char pool[8192];
  static int used;
  for (int at = 0; at < used; at += (int)strlen(pool + at) + 1)
    if ((int)strlen(pool + at) == len && !strncmp(pool + at, text, len))
      return pool + at;
  if (used + len + 1 > (int)sizeof pool)
    return "";
  char *s = pool + used;
  memcpy(s, text, len);
  s[len] = 0;
  used += len + 1;
  return s;
}

static int cellType(char kind)
{
  switch (kind) {
    case 'L': return GO_PROMPT;
    case 'T': return GO_INPUT;
    case 'F': return GO_FLOAT_SPIN;
    case 'I': return GO_INT_SPIN;
    case 'C': return GO_RADIO;
    case 'B': return GO_BUTTON;
    case 'P': return GO_PICTURE;
    case 'K': return GO_COMBO;
  }
  return -1;
}


int paramPanelMake(paramPanelDef *p, const char *title, int columns, int rows, const char *table, int closed)
{
  if (p->built)
    return 1;
  int count = 0;
  char kind;
  const char *text;
  int len;
  for (const char *s = table; *s;) {
    s = cellNext(s, &kind, &text, &len);
    count += cellType(kind) >= 0;
  }
  // A grid of no rows (a panel with nothing to show) still gets its array.
  int64_t places = (int64_t)columns * rows;
  graphObjDef **slots = (graphObjDef **)memCalloc(places > 0 ? places : 1, sizeof *slots);
  graphObjDef *cells = (graphObjDef *)memCalloc(count ? count : 1, sizeof *cells);
  if (!slots || !cells) {
    memFree(slots);
    memFree(cells);
    return 0;
  }
  memset(&p->box, 0, sizeof p->box);
  memset(&p->grid, 0, sizeof p->grid);
  graphObjDef *params = area ? area : getParamArea();
  p->box.type = GO_BOX;
  p->box.left = 5;
  p->box.top = 10;
  p->box.width = params->width - 25;
  p->box.height = 15;
  p->box.resize = GO_RESIZE_HEIGHT;
  p->box.box.title = title;
  p->box.box.isOpen = !closed;
  p->box.box.headerHeight = 16;
  p->box.box.contentHeight = 22;
  p->grid.type = GO_GRID;
  p->grid.left = p->grid.top = 5;
  p->grid.grid.columns = columns;
  p->grid.grid.rows = rows;
  p->grid.grid.colGap = p->grid.grid.rowGap = 3;
  p->grid.grid.cells = slots;
  int slot = 0, made = 0;
  for (const char *s = table; *s && slot < columns * rows; slot++) {
    s = cellNext(s, &kind, &text, &len);
    int type = cellType(kind);
    if (type < 0)
      continue;
    graphObjDef *c = &cells[made++];
    c->type = (uint8_t)type;
    const char *label = text ? internText(text, len) : NULL;
    int lw = 0;
    if (label) {
      stringExtent(label, &lw, NULL);
      lw += 4;
    }
    c->width = 60;
    c->height = 16;
    switch (type) {
      case GO_PROMPT: c->prompt.label = label; c->width = lw; break;
      case GO_INPUT: c->width = 80; c->input.changeFn = noAction; break;
      case GO_FLOAT_SPIN: c->floatSpin.step = 0.1f; c->floatSpin.editable = 1; break;
      case GO_INT_SPIN: c->intSpin.editable = 1; break;
      case GO_RADIO: c->radio.label = label; c->width = lw + 20; break;
      case GO_BUTTON: c->button.label = label; c->width = lw > 80 ? lw : 80; break;
      case GO_PICTURE: c->width = c->height = 16; break;
      case GO_COMBO: break;
    }
    slots[slot] = c;
  }
  p->cells = cells;
  p->cellCount = made;
  boxAddObj(&p->box, &p->grid);
  gridLayout(&p->grid);
  boxFitHeight(&p->box);
  p->built = 1;
  return 1;
}

void paramPanelFree(paramPanelDef *p)
{
  if (!p->built || !p->cells)
    return;
  for (int i = 0; i < p->cellCount; i++)
    if (p->cells[i].type == GO_COMBO)
      memFree(p->cells[i].combo.items);
    else if (p->cells[i].type == GO_BUTTON)
      rasterFree(p->cells[i].button.icon);
  boxClear(&p->box);
  memFree(p->grid.grid.cells);
  memFree(p->cells);
  p->grid.grid.cells = NULL;
  p->cells = NULL;
  p->cellCount = 0;
}

// ---- the panel table ----

struct panelSpecDef {
  const char *title;
  const char *rcKey;          // "<rcKey>Help" in help.rc describes the panel
  int owner;                  // PO_...
  int columns, rows;
  const char *table;          // NULL: the owner's builder alone makes it
  int closed;
};

static const panelSpecDef panelSpecs[PP_COUNT] = {
    {"Miror", "prmMiror", PO_MIROR, 1, 2, "L:thickness :|F", 0},
    {"Stretch", "prmStretch", PO_DEFORMER, 0, 0, NULL, 0},
    {"Blend", "prmBlend", PO_DEFORMER, 0, 0, NULL, 0},
    {"Twist", "prmTwist", PO_DEFORMER, 0, 0, NULL, 0},
    {"Shear", "prmShear", PO_DEFORMER, 0, 0, NULL, 0},
    {"Morph", "prmMorph", PO_MORPH, 1, 6, "L:objObjName :|T|L:name :|T|L:NumVertices :|T", 0},
    {"Projector", "prmProjector", PO_PROJECTOR, 0, 0, NULL, 0},
    {"Luminosity", "prmLuminosity", PO_PROJECTOR, 0, 0, NULL, 0},
    {"Position", "prmProjPosition", PO_PROJECTOR, 0, 0, NULL, 0},
    {"Plane proj.", "prmPlaneProj", PO_PROJECTOR, 0, 0, NULL, 0},
    {"Cylinder Proj.", "prmCylinderProj", PO_PROJECTOR, 0, 0, NULL, 0},
    {"UV Proj.", "prmUvProj", PO_PROJECTOR, 0, 0, NULL, 0},
    {"UV Coord.", "prmUvCoord", PO_PROJECTOR, 0, 0, NULL, 0},
    {"Axis proj.", "prmAxisProj", PO_PROJECTOR, 0, 0, NULL, 0},
    {"Sel. Objects", "prmSelObjects", PO_OBJECT, 2, 8,
     "L:Center||L:x:|F|L:y:|F|L:z:|F|L:Size:||L:x:|T|L:y:|T|L:z:|T", 0},
    {"Pivot", "prmPivot", PO_OBJECT, 2, 4, "L:Position :||L:x:|F|L:y:|F|L:z:|F", 0},
    {"Mesh", "prmMesh", PO_OBJECT, 1, 6, "L:# vertices :|T|L:# edges :|T|L:# faces :|T", 0},
    {"Box", "prmBox", PO_OBJECT, 2, 8, "L:Size||L:x:|F|L:y:|F|L:z:|F|L:Sub. Div.||L:x:|I|L:y:|I|L:z:|I", 0},
    {"Thick Box", "prmThickBox", PO_OBJECT, 2, 12,
     "L:Size||L:x:|T|L:y:|T|L:z:|T|L:Thickness:||L:x:|T|L:y:|T|L:z:|T|L:Sub. Div.||L:x:|I|L:y:|I|L:z:|I", 0},
    {"Cylinder", "prmCylinder", PO_OBJECT, 2, 7, "L:r:|F|L:h:|F|L:n:|I|L:s:|I|L:Caps||C:Bottom||C:Top|", 0},
    {"Thick Cylinder", "prmThickCylinder", PO_OBJECT, 2, 9,
     "L:r:|T|L:h:|T|L:rt:|T|L:ht:|T|L:n:|T|L:s:|T|L:Caps||C:Bottom||C:Top|", 0},
    {"Sphere", "prmSphere", PO_OBJECT, 2, 3, "L:r:|F|L:v:|I|L:z:|I", 0},
    {"Thick Sphere", "prmThickSphere", PO_OBJECT, 2, 4, "L:r:|T|L:t:|T|L:v:|T|L:z:|T", 0},
    {"Plane", "prmPlane", PO_OBJECT, 2, 7, "L:Size||L:x:|F|L:y:|F|L:Sub. Div.||L:x:|I|L:y:|I|C:2 sided|", 0},
    {"Cone", "prmCone", PO_OBJECT, 2, 4, "L:r:|F|L:h:|F|L:s:|I|C:End Cap|", 0},
    {"Thick Cone", "prmThickCone", PO_OBJECT, 2, 6, "L:r:|T|L:h:|T|L:rt:|T|L:ht:|T|L:s:|T|C:End Cap|", 0},
    {"Torus", "prmTorus", PO_OBJECT, 2, 6, "L:radius :||L:b:|F|L:s:|F|L:sub. div. :||L:b:|I|L:s:|I", 0},
    {"Thick Torus", "prmThickTorus", PO_OBJECT, 2, 8,
     "L:radius :||L:b:|T|L:s:|T|L:thickness :||T||L:sub. div. :||L:b:|T|L:s:|T", 0},
    {"SdS", "prmSds", PO_OBJECT, 1, 2, "L:Level :|I", 0},
    {"SdsMesh", "prmSdsMesh", PO_OBJECT, 1, 6, "L:# vertices :|T|L:# edges :|T|L:# faces :|T", 0},
    {"Lathe", "prmSubdiv2", PO_OBJECT, 1, 4, "L:sub. div.:|I|L:sub. div.:|I", 0},
    {"Pyramid", "prmSubdiv", PO_OBJECT, 1, 2, "L:sub. div.:|I", 0},
    {"Material", "prmMaterial", PO_MATERIAL, 0, 0, NULL, 0},
    {"Obj. Render", "prmObjRender", PO_OBJECT, 1, 2, "B:Add POV Cmd.|B:Add BMRT Cmd.", 1},
    {"Scene Render", "prmSceneRender", PO_OBJECT, 1, 2, "B:Add Scene POV Cmd.|B:Add Scene BMRT Cmd.", 1},
    {"Move", "prmObjMove", PO_OBJECT, 2, 5, "L:Move by :||L:dx:|F|L:dy:|F|L:dz:|F|B:Proceed|", 0},
    {"Free Rotate", "prmObjFreeRotate", PO_OBJECT, 2, 5, "L:Rotate by :||L:dx:|I|L:dy:|I|L:dz:|I|B:Proceed|", 0},
    {"Resize", "prmObjResize", PO_OBJECT, 2, 5, "L:To size :||L:x:|F|L:y:|F|L:z:|F|B:Proceed|", 0},
    {"Unif. Scale", "prmObjUnifScale", PO_OBJECT, 2, 3, "L:Scale by :||L:s:|F|B:Proceed|", 0},
    {"3de File", "prm3deFile", PO_3DE_FILE, 0, 0, NULL, 0},
    {"Sel. Faces", "prmSelFaces", PO_FACE, 1, 8, "L:obj. name :|T|L:Face nu. :|T|L:# Points :|T|L:Properties :|T", 0},
    {"Face Extrude", "prmFaceExtrude", PO_FACE, 1, 2, "L:Extrude by :|F", 0},
    {"Face Scale", "prmFaceScale", PO_FACE, 1, 2, "L:Scale by :|F", 0},
    {"Face Rotate", "prmFaceRotate", PO_FACE, 2, 4, "L:Rotate by :||L:u:|I|L:v:|I|L:w:|I", 0},
    {"Small Face", "prmSmallFace", PO_FACE, 1, 2, "L:Scale (%) :|F", 0},
    {"Sel. Vertices", "prmSelVertices", PO_VERTEX, 2, 10,
     "L:obj. name :||T||L:nb vertices :||T||L:Position :||L:x:|F|L:y:|F|L:z:|F|L:Color :||B:|", 0},
    {"Move Vertices", "prmMoveVertices", PO_VERTEX, 2, 5, "L:Move by :||L:dx:|T|L:dy:|T|L:dz:|T|B:Proceed|", 0},
    {"Vertex Grab", "prmVertexGrab", PO_VERTEX, 2, 2, "L:Grab radius :||L:r:|F", 0},
    {"Unif. Scale", "prmVtxUnifScale", PO_VERTEX, 2, 2, "L:Scale by :||L:s:|F", 0},
    {"Rotate Vertices", "prmRotateVertices", PO_VERTEX, 1, 6, "L:Axis :|C:x|C:y|C:z|L:Angle :|I", 0},
    {"Bevel", "prmVtxBevel", PO_VERTEX, 1, 2, "L:Scale (%) :|F", 0},
    {"Sel. Edges", "prmSelEdges", PO_EDGE, 2, 10,
     "L:obj. name :||T||L:nb edges :||T||L:Center :||L:x:|F|L:y:|F|L:z:|F|L:length:||T|", 0},
    {"SdS Weight", "prmSdsWeight", PO_EDGE, 1, 4, "L:Edge(s) type:|T|B:Set Sharp|B:Set Smooth", 0},
    {"Move Edges", "prmMoveEdges", PO_EDGE, 2, 5, "L:Move by :||L:dx:|T|L:dy:|T|L:dz:|T|B:Proceed|", 0},
    {"Bevel", "prmEdgeBevel", PO_EDGE, 1, 2, "L:Scale (%) :|F", 0},
    {"Blob", "prmBlob", PO_BLOB, 0, 0, NULL, 0},
    {"Sphere", "prmBlobSphere", PO_BLOB, 0, 0, NULL, 0},
    {"Ellipse", "prmBlobEllipse", PO_BLOB, 0, 0, NULL, 0},
    {"Obj", "prmBlobObj", PO_BLOB, 0, 0, NULL, 0},
    {"Spline", "prmBlobSpline", PO_BLOB, 0, 0, NULL, 0},
    {"Bone", "prmBonePosition", PO_BONE, 0, 0, NULL, 0},
    {"Skeleton", "prmSkeleton", PO_BONE, 0, 0, NULL, 0},
    {"Bone", "prmBone", PO_BONE, 0, 0, NULL, 0},
    {"Trans. Joint", "prmTransJoint", PO_BONE, 0, 0, NULL, 0},
    {"Rot. Joint", "prmRotJoint", PO_BONE, 0, 0, NULL, 0},
    {"3d Curve", "prmCurve3d", PO_CURVE, 0, 0, NULL, 0},
    {"Sel. Point", "prmCurve3dPoint", PO_CURVE, 0, 0, NULL, 0},
    {"Shape", "prmShape", PO_CURVE, 1, 6, "L:# shapes :|T|L:# curves :|T|L:# points :|T", 0},
    {"Sel. Shapes", "prmSelShapes", PO_CURVE, 0, 0, NULL, 0},
    {"Move", "prmShapeMove", PO_CURVE, 0, 0, NULL, 0},
    {"Free Scale", "prmShapeFreeScale", PO_CURVE, 0, 0, NULL, 0},
    {"Unif. Scale", "prmShapeUnifScale", PO_CURVE, 0, 0, NULL, 0},
    {"Rotate", "prmShapeRotate", PO_CURVE, 0, 0, NULL, 0},
    {"Circle", "prmCircle", PO_CURVE, 0, 0, NULL, 0},
    {"Rectangle", "prmRectangle", PO_CURVE, 0, 0, NULL, 0},
    {"Polygon", "prmPolygon", PO_CURVE, 0, 0, NULL, 0},
    {"Sel. Point", "prmShapePoint", PO_CURVE, 0, 0, NULL, 0},
    {"Light", "prmLight", PO_LIGHT, 0, 0, NULL, 0},
    {"Light Fadeout", "prmLightFadeout", PO_LIGHT, 0, 0, NULL, 0},
    {"Spot Light", "prmSpotLight", PO_LIGHT, 0, 0, NULL, 0},
    {"Light Aim", "prmLightAim", PO_LIGHT, 0, 0, NULL, 0},
    {"Light Render", "prmLightRender", PO_LIGHT, 1, 2, "B:Add POV Cmd.|B:Add RIB Cmd.", 1},
    {"Camera", "prmCamera", PO_CAMERA, 0, 0, NULL, 0},
    {"Camera Aim", "prmCameraAim", PO_CAMERA, 0, 0, NULL, 0},
    {"Cam. Render", "prmCamRender", PO_CAMERA, 1, 2, "B:Add POV Cmd.|B:Add RIB Cmd.", 1},
};

int paramPanelMakeFor(paramPanelDef *p, int id)
{
  if (id < 0 || id >= PP_COUNT || !panelSpecs[id].table)
    return 0;
  const panelSpecDef *s = &panelSpecs[id];
  return paramPanelMake(p, s->title, s->columns, s->rows, s->table, s->closed);
}

static paramPanelDef plainPanels[PP_COUNT];
static graphObjDef *builtFrames[PP_COUNT];

graphObjDef *paramPanel(int id)
{
  if (id < 0 || id >= PP_COUNT)
    return NULL;
  if (builtFrames[id])
    return builtFrames[id];
  graphObjDef *frame = NULL;
  if (paramAreaHooks.build[id]) {
    frame = paramAreaHooks.build[id]();
  } else if (id == PP_MATERIAL) {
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

const char *paramPanelRcKey(int id) { return id >= 0 && id < PP_COUNT ? panelSpecs[id].rcKey : NULL; }

// The shell's own panels register their frames here once built.
void paramAreaSetFrame(int id, graphObjDef *frame) { builtFrames[id] = frame; }

static graphObjDef *cellOf(graphObjDef *frame, int n, bool labels)
{
  if (!frame || frame->type != GO_BOX || !frame->box.children)
    return NULL;
  graphObjDef *grid = (graphObjDef *)frame->box.children->item;
  if (grid->type != GO_GRID || !grid->grid.cells)
    return NULL;
  int total = grid->grid.columns * grid->grid.rows;
  for (int i = 0; i < total; i++) {
    graphObjDef *c = grid->grid.cells[i];
    if (c && (c->type == GO_PROMPT) == labels && n-- == 0)
      return c;
  }
  return NULL;
}

graphObjDef *paramField(graphObjDef *frame, int n) { return cellOf(frame, n, false); }
graphObjDef *paramLabel(graphObjDef *frame, int n) { return cellOf(frame, n, true); }

// ---- the choice of panels ----

static void addPanel(int id)
{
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

void paramAreaScrollTop()
{
  // The area's scroll runs 0..1000; its top is kept at 1.
  if (takeArea())
    area->scrollPanel.scroll = 1;
}

// The type panel of one selected object, its title set for the shared ones.
static void addTypePanel(modObjDef *obj)
{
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
  if (type == CSG3D_SDS || type == CSG3D_SYMMETRICAL_SDS) {
    addPanel(PP_SDS);
    addPanel(PP_SDS_MESH);
    return;
  }
  for (const auto &t : types)
    if (t.type == type) {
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
      if (first->object && (first->object->def.type == CSG3D_SDS || first->object->def.type == CSG3D_SYMMETRICAL_SDS))
        addPanel(PP_SDS_WEIGHT);
      static const int pairs[][2] = {{TOOL_EDGE_MOVE, PP_MOVE_EDGES}, {TOOL_EDGE_BEVEL, PP_EDGE_BEVEL}};
      addByTool(pairs, 2);
      return true;
    }
    case SEL_BLOB:
      addPanel(PP_BLOB);
      if (n == 1 && paramAreaHooks.blobComponentKind) {
        static const int kinds[] = {PP_BLOB_SPHERE, PP_BLOB_OBJ, PP_BLOB_SPLINE, PP_BLOB_ELLIPSE};
        int k = paramAreaHooks.blobComponentKind();
        if (k >= 0 && k < 4)
          addPanel(kinds[k]);
      }
      return true;
    case SEL_BONE_WEIGHT:
      if (tool == TOOL_BONE_SELECT || tool == TOOL_BONE_MOVE)
        addPanel(PP_BONE_POSITION);
      if (tool == TOOL_BONE_POSE || tool == TOOL_IK_TARGET) {
        if (paramAreaHooks.attachKeyPosePanels)
          paramAreaHooks.attachKeyPosePanels();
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
      if (n == 1 && paramAreaHooks.shapeCurveKind) {
        int k = paramAreaHooks.shapeCurveKind();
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
  return c->type == GO_COMBO || c->type == GO_BUTTON || c->type == GO_INPUT || c->type == GO_INT_SPIN ||
         c->type == GO_FLOAT_SPIN;
}

// Widths of one panel to the area's width: one-column grids stretch their
// fields across, two-column grids give each column's fields what the other
// column's widest fixed cell leaves, and a field alone in its row the whole
// width.
static void layoutPanel(graphObjDef *panel)
{
  panel->width = area->width - 25;
  if (panel->type != GO_BOX || !panel->box.children)
    return;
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
    for (int i = 0; i < 2 * g->rows; i++) {
      graphObjDef *c = g->cells[i];
      if (c && !stretchable(c) && !gridCellSpans(grid, i % 2, i / 2) && c->width > fixed[i % 2])
        fixed[i % 2] = c->width;
    }
    for (int i = 0; i < 2 * g->rows; i++) {
      graphObjDef *c = g->cells[i];
      if (c && stretchable(c)) {
        c->width = gridCellSpans(grid, i % 2, i / 2) ? grid->width : grid->width - fixed[1 - i % 2] - g->colGap;
        c->height = 16;
      }
    }
  }
  gridLayout(grid);
  boxFitHeight(panel);
}

int rebuildParamArea()
{
  takeArea();
  if (isParamAreaHidden())
    return 1;
  scrollPanelClear(area);
  int tool = modDoc.toolId;
  if (tool != TOOL_BONE_POSE && tool != TOOL_IK_TARGET && paramAreaHooks.freeKeyPosePanels)
    paramAreaHooks.freeKeyPosePanels();
  bool layout = true;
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
      if (paramAreaHooks.attachMorphPercentPanels)
        paramAreaHooks.attachMorphPercentPanels();
      return refreshParamArea();
    case TOOL_MODIFIER_SCRIPT:
      if (paramAreaHooks.attachScriptParamsPanel)
        paramAreaHooks.attachScriptParamsPanel();
      graphObjDraw(area);
      return 1;
    default:
      if (tool >= TOOL_PROJECTOR && tool <= TOOL_UV_LAST) {
        int kind = paramAreaHooks.projectorKind ? paramAreaHooks.projectorKind() : -1;
        if (kind >= 0) {
          addPanel(PP_PROJECTOR);
          if (paramAreaHooks.projectorHasTexture && paramAreaHooks.projectorHasTexture())
            addPanel(PP_LUMINOSITY);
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
  for (listDef *n = area->scrollPanel.children; n; n = n->next)
    layoutPanel((graphObjDef *)n->item);
  return refreshParamArea();
}

void freeParamPanels()
{
  for (int o = 0; o < PO_COUNT; o++) {
    if (paramAreaHooks.freeOwner[o])
      paramAreaHooks.freeOwner[o]();
    if (o == PO_MATERIAL)
      freeMaterialPanel();
    if (o == PO_3DE_FILE)
      free3deFilePanel();
    for (int id = 0; id < PP_COUNT; id++)
      if (panelSpecs[id].owner == o && id != PP_MATERIAL && id != PP_3DE_FILE)
        paramPanelFree(&plainPanels[id]);
  }
  if (takeArea())
    scrollPanelClear(area);
}

int paramPanelOwner(int id) { return id >= 0 && id < PP_COUNT ? panelSpecs[id].owner : -1; }
int paramPanelPlain(int id)
{
  return id == PP_MATERIAL || id == PP_3DE_FILE || (id >= 0 && id < PP_COUNT && panelSpecs[id].table);
}

extern void paramValuesReset();

void paramAreaReset()
{
  if (area)
    scrollPanelClear(area);
  for (int id = 0; id < PP_COUNT; id++) {
    paramPanelFree(&plainPanels[id]);
    plainPanels[id].built = 0;
  }
  freeMaterialPanel();
  free3deFilePanel();
  paramValuesReset();
  memset(builtFrames, 0, sizeof builtFrames);
  memset(&paramAreaHooks, 0, sizeof paramAreaHooks);
  area = NULL;
}
