// The parameter panels' kit, shared by the shell's parameter area and the
// editing modes' own panels: the panel ids and their owners, the table of
// every panel's title and plain cells, the builder of a panel from a cell
// table, and the slots where each mode installs its builders and fillers.
// The area that shows the panels (which panels a tool id and selection show,
// their layout and values) is the shell's (modeler/app/paramarea.h); the kit
// reaches its widget through viewParamArea.
#include "panelkit.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "contain.h"
#include "draw.h"
#include "input.h"
#include "raster.h"
#include "view.h"
#include "zvmem.h"

// Turns a compact text table into a panel of widgets. An id picks a row of the table of panels,
// paramPanelMakeFor hands that row to paramPanelMake, and this reads the cell string twice: once
// to count the widgets, once to create them and place them in the grid inside a box. Callers then
// find widgets by position with paramField and paramLabel, so both work only on a built panel
// whose grid is the box's first child. The spin helpers attach callbacks to those fields and
// compare their shown values. Label texts sit in one shared pool that outlasts each panel.
paramPanelSlotsDef paramPanelSlots;

// ---- the plain panel kit ----

// One cell of a table: its kind letter and, for "X:text", the text.
static const char *cellNext(const char *s, char *kind, const char **text, int *textLen)
{
  *kind = 0;
  *text = NULL;
  *textLen = 0;
  // An empty cell leaves kind 0, which cellType maps to -1, so it uses up a grid place without
  // making a widget.
  if (*s && *s != '|') {
    *kind = *s++;
    // Only the colon right after the kind letter separates; later ones belong to the text. "L:x:"
    // gives kind L and text "x:", while "B:" gives a text of length 0, which is not the same as no
    // text.
    if (*s == ':') {
      *text = ++s;
      while (*s && *s != '|')
        s++;
      *textLen = (int)(s - *text);
    }
  }
  // Skips whatever follows a kind letter without a colon, so that the next call starts at a cell
  // boundary.
  while (*s && *s != '|')
    s++;
  // Steps over one separator only, so "L:Size||L:x:" yields Size, an empty cell, then "x:". A
  // separator at the very end adds no cell, because the callers stop at the terminator.
  return *s == '|' ? s + 1 : s;
}

// Texts of the cells: the table's texts, cut at '|', copied once into a pool
// that lives for the run (like the panels pointing at them).
static const char *internText(const char *text, int len)
{
  static char pool[8192];
  static int used;
  // The pool holds the strings back to back, each with its terminator, so a step of length plus
  // one reaches the next. An equal text is shared rather than stored twice, which means no panel
  // may edit or free its labels.
  for (int at = 0; at < used; at += (int)strlen(pool + at) + 1)
    if ((int)strlen(pool + at) == len && !strncmp(pool + at, text, len))
      return pool + at;
  // When the pool is full the label becomes an empty string, not NULL, so measuring and drawing
  // still get a valid text.
  if (used + len + 1 > (int)sizeof pool)
    return "";
  char *s = pool + used;
  memcpy(s, text, len);
  s[len] = 0;
  used += len + 1;
  return s;
}

// Maps a kind letter to its widget type. Any other letter, and the 0 of an empty cell, gives -1;
// the counting and the building pass both use this test and so agree on what is a widget.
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

// Builds the panel in place and returns 1, or 0 when memory runs out. The box and the grid are
// members of p and get linked to each other, so p must not be moved once built. The title pointer
// is kept as it is, so the text must outlive the panel.
int paramPanelMake(paramPanelDef *p, const char *title, int columns, int rows, const char *table, int closed)
{
  // A repeated call keeps the existing widgets, and the values and callbacks set on them since.
  if (p->built)
    return 1;
  // The first pass sizes the widget array. The grid keeps pointers into that array, so it must
  // have its full size before any widget is placed and must never be reallocated.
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
  // On failure both arrays are released before p is touched, and built stays 0, so a later call
  // can try again.
  if (!slots || !cells) {
    memFree(slots);
    memFree(cells);
    return 0;
  }
  memset(&p->box, 0, sizeof p->box);
  memset(&p->grid, 0, sizeof p->grid);
  graphObjDef *params = viewParamArea();
  p->box.type = GO_BOX;
  p->box.left = 5;
  p->box.top = 10;
  // The width is taken from the area once, at build time.
  p->box.width = (params ? params->width : 0) - 25;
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
  // The slot advances for empty cells too, which keeps the columns aligned. In two columns,
  // "L:Center||L:x:|F" puts Center in slot 0, leaves slot 1 NULL, and puts "x:" and its spin field
  // in slots 2 and 3. Cells beyond columns times rows are dropped.
  for (const char *s = table; *s && slot < columns * rows; slot++) {
    s = cellNext(s, &kind, &text, &len);
    int type = cellType(kind);
    if (type < 0)
      continue;
    graphObjDef *c = &cells[made++];
    c->type = (uint8_t)type;
    const char *label = text ? internText(text, len) : NULL;
    int lw = 0;
    // The label is measured with the text drawing code, so that prompts, radios and buttons can be
    // sized from their text below.
    if (label) {
      stringExtent(label, &lw, NULL);
      lw += 4;
    }
    c->width = 60;
    c->height = 16;
    switch (type) {
      case GO_PROMPT: c->prompt.label = label; c->width = lw; break;
      // The input gets a do-nothing change callback, so it has a valid one until an owner sets its
      // own.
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
  // The grid must be in the box and laid out before the box is fitted to its content.
  boxAddObj(&p->box, &p->grid);
  gridLayout(&p->grid);
  boxFitHeight(&p->box);
  // Set last, so that the flag stands only on a complete panel.
  p->built = 1;
  return 1;
}

void paramPanelFree(paramPanelDef *p)
{
  // A panel without a widget array has nothing to release here. The array pointer is cleared at
  // the end, so a second call returns at this point.
  if (!p->built || !p->cells)
    return;
  // Combo items and button icons hang off the widgets, so they must go before the widget array
  // that holds their pointers.
  for (int i = 0; i < p->cellCount; i++)
    if (p->cells[i].type == GO_COMBO)
      memFree(p->cells[i].combo.items);
    else if (p->cells[i].type == GO_BUTTON)
      rasterFree(p->cells[i].button.icon);
  // The box is emptied while the grid it refers to is still whole. The box and grid records belong
  // to p and are not freed.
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
  // Nonzero makes the panel start folded; paramPanelMake stores the inverse in isOpen.
  int closed;
};

// Indexed by panel id, so the rows must stay in the order of the PP_ values. Titles repeat (Bevel,
// Sphere, Move), so tell panels apart by id or rcKey. When editing a table, keep columns times
// rows at least as large as its cell count, and remember that adding or moving a cell shifts the
// positions callers pass to paramField and paramLabel.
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

// Returns 0 for an id out of range and for a row without a table, as well as when memory runs out.
int paramPanelMakeFor(paramPanelDef *p, int id)
{
  if (id < 0 || id >= PP_COUNT || !panelSpecs[id].table)
    return 0;
  const panelSpecDef *s = &panelSpecs[id];
  return paramPanelMake(p, s->title, s->columns, s->rows, s->table, s->closed);
}

const char *paramPanelRcKey(int id) { return id >= 0 && id < PP_COUNT ? panelSpecs[id].rcKey : NULL; }

// Finds the nth widget, from 0, among the prompts or among everything else. In the Cylinder panel
// the fields are r, h, n, s, Bottom and Top, numbered 0 to 5, because radios count as fields;
// label 4 is Caps. A wrong frame, or an n past the end, gives NULL.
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
    // The count drops only on a widget of the wanted sort, since the test before it cuts the
    // expression short; empty slots do not count.
    if (c && (c->type == GO_PROMPT) == labels && n-- == 0)
      return c;
  }
  return NULL;
}

graphObjDef *paramField(graphObjDef *frame, int n) { return cellOf(frame, n, false); }
graphObjDef *paramLabel(graphObjDef *frame, int n) { return cellOf(frame, n, true); }

// Returns 1 if f is a spin field and was wired, 0 for NULL or another widget, so a paramField
// result can be passed unchecked. A NULL min leaves the bounds alone. For an integer field min is
// cut toward zero: 0.5 becomes 0.
int paramSpinWire(graphObjDef *f, graphObjCallbackFn fn, const float *min)
{
  if (f && f->type == GO_FLOAT_SPIN) {
    f->floatSpin.callback = fn;
    if (min) {
      f->floatSpin.bounds = 2;
      f->floatSpin.min = *min;
    }
    return 1;
  }
  if (f && f->type == GO_INT_SPIN) {
    f->intSpin.callback = fn;
    if (min) {
      f->intSpin.bounds = 2;
      f->intSpin.min = (int)*min;
    }
    return 1;
  }
  return 0;
}

// v as float spin field f shows it after a refresh.
static float shownFloat(graphObjDef *f, float v)
{
  // Works on a copy, so the question does not change the value in the real field.
  graphObjDef scratch = *f;
  scratch.floatSpin.value = v;
  return floatSpinnerSnap(&scratch);
}

// Tells whether the field already displays v. An integer field matches only a whole v: 3 matches
// 3.0 but not 3.5. NULL and other widgets give 0.
int paramSpinShows(graphObjDef *f, float v)
{
  if (f && f->type == GO_INT_SPIN)
    return (float)f->intSpin.value == v;
  if (!f || f->type != GO_FLOAT_SPIN)
    return 0;
  if (f->floatSpin.value == v)
    return 1;
  char now[32], shown[32];
  // Compares as text, so differences beyond the six significant digits of %g do not count:
  // 0.1234567 and 0.1234568 both read 0.123457.
  snprintf(now, sizeof now, "%g", f->floatSpin.value);
  snprintf(shown, sizeof shown, "%g", shownFloat(f, v));
  return !strcmp(now, shown);
}

int paramSpinShowsFinite(graphObjDef *f, float v)
{
  if (!isfinite(v))
    return 0;
  // For a float field the snapped value must be finite as well as v itself; for NULL or another
  // widget v alone decides.
  return !f || f->type != GO_FLOAT_SPIN || isfinite(shownFloat(f, v));
}

int paramPanelOwner(int id) { return id >= 0 && id < PP_COUNT ? panelSpecs[id].owner : -1; }
int paramPanelPlain(int id)
{
  // Material and 3de File count as plain although their rows have no table, so a true result does
  // not promise that paramPanelMakeFor can build the panel.
  return id == PP_MATERIAL || id == PP_3DE_FILE || (id >= 0 && id < PP_COUNT && panelSpecs[id].table);
}

void paramAreaScrollTop()
{
  // The area's scroll runs 0..1000; its top is kept at 1.
  if (graphObjDef *area = viewParamArea())
    area->scrollPanel.scroll = 1;
}
