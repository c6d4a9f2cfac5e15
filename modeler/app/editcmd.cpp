// Edit menu commands and the shell commands that work on the selection as a whole.
#include "editcmd.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actlog.h"
#include "backend.h"
#include "canvas.h"
#include "commands.h"
#include "csg3d.h"
#include "curve3d.h"
#include "decimwin.h"
#include "draw.h"
#include "edgetool.h"
#include "faceorient.h"
#include "facetool.h"
#include "facerepl.h"
#include "inputdlg.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "msgdlg.h"
#include "objtbx.h"
#include "render3d.h"
#include "reqlimit.h"
#include "shape2d.h"
#include "shapemode.h"
#include "statwin.h"
#include "tables.h"
#include "texlist.h"
#include "timer.h"
#include "toolbox.h"
#include "toolid.h"
#include "toolstbx.h"
#include "undo.h"
#include "view.h"
#include "vtxtbx.h"
#include "wingraph.h"
#include "zvmem.h"

// ---- shared steps ---------------------------------------------------------------------

static void releaseTopBarButton() { mainWidgets.topBar.toolBar.current = -1; }

// The clipboard's domain of a tool id.
enum { DOMAIN_OBJECTS, DOMAIN_SHAPES, DOMAIN_CURVE };

static int toolDomain(int toolId)
{
  if (toolId >= TOOL_SHAPE2D_SELECT && toolId <= TOOL_SHAPE2D_LAST)
    return DOMAIN_SHAPES;
  if (toolId >= TOOL_CURVE3D_SELECT && toolId <= TOOL_CURVE3D_BLOCK_LAST)
    return DOMAIN_CURVE;
  return DOMAIN_OBJECTS;
}

// The selection kinds whose entries name scene objects the clipboard takes.
static int objectClipKind(int selKind)
{
  return selKind == SEL_OBJECTS || selKind == SEL_FACES || selKind == SEL_VERTICES || selKind == SEL_EDGES;
}

// Calls fn on the object of each entry of the selection walk.
template <class Fn>
static void selectionWalk(Fn fn)
{
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *sel = (selectionDef *)n->item;
    if (sel && sel->object)
      fn(sel->object);
    if (modDoc.selKind != SEL_OBJECTS)
      break;
  }
}

static void logVector(const char *label, float x, float y, float z)
{
  const float v[3] = {x, y, z};
  logPrintVector(label, v);
}

// ---- undo and redo --------------------------------------------------------------------

int undoLastStep(graphObjDef *)
{
  undoBack(1);
  releaseTopBarButton();
  return 1;
}

int redoButton(graphObjDef *)
{
  releaseTopBarButton();
  return 1;
}

int editUndoDialog(graphObjDef *)
{
  undoDialog();
  releaseTopBarButton();
  return 1;
}

// ---- transform dialogs ----------------------------------------------------------------

// The multi-input dialog with three fields of the labels, each starting as
// initial, and "Ok" and "Cancel"; 1 with the fields as "Ok" left them, 0
// when cancelled.
static int askThree(const char *title, const char *const labels[3], const char *initial, inputFieldDef fields[3])
{
  for (int i = 0; i < 3; i++) {
    fields[i].label = labels[i];
    snprintf(fields[i].text, sizeof fields[i].text, "%s", initial);
  }
  return multiInputCancelDialog(title, 3, fields);
}

// Logs the vector, records the undo step, applies fn by the selection walk
// and refreshes.  A transform that leaves every object where it is (moves)
// does nothing at all: a step of its own would only push real ones out of
// the ring.
template <class Fn>
static void transformSelection(bool moves, const char *logLabel, float x, float y, float z, const char *undoText,
                               Fn fn)
{
  if (!moves)
    return;
  logVector(logLabel, x, y, z);
  undoRecord(UNDO_CHANGED, undoText, undoUserTool());
  selectionWalk(fn);
  refreshAll();
}

// 1 when every object of the selection walk stays within the float range
// under the transform whose part for each of the n fields axisMatrix(k, &m)
// gives; otherwise 0 after the warning under title naming the first field
// whose part does not.
template <class Fn>
static int transformFits(const char *title, const inputFieldDef *fields, int n, Fn axisMatrix)
{
  mat3dDef m[3];
  for (int k = 0; k < n; k++)
    axisMatrix(k, &m[k]);
  int k = modObjSelectionPastFloatRange(&modDoc, m, n);
  if (k < 0)
    return 1;
  reqRefusalDef why;
  reqRefuseFloatResult(&why, fields[k].label, fields[k].text);
  reqWarn(title, &why);
  return 0;
}

// With nothing selected there is nothing to transform: no dialog, no step.
int moveSelectionDialog(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  static const char *const labels[3] = {"dx :", "dy :", "dz :"};
  inputFieldDef f[3];
  float d[3];
  if (!askThree("Translate parameters", labels, "0", f) || !reqTypedFloatFields("Translate parameters", f, 3, d) ||
      !transformFits("Translate parameters", f, 3, [&](int k, mat3dDef *m) {
        mat3dIdentity(m);
        m->m[4 * k + 3] = d[k];
      }))
    return 1;
  transformSelection(d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f, "menu translate :", d[0], d[1], d[2], "Translate",
                     [&](modObjDef *obj) { modObjTranslate(obj, d[0], d[1], d[2]); });
  return 1;
}

int rotateSelectionDialog(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  vec3dDef centre;
  selectionCenter(&centre);
  static const char *const labels[3] = {"around x :", "around y :", "around z :"};
  inputFieldDef f[3];
  float typed[3];
  if (!askThree("Rotate parameters", labels, "0", f) || !reqTypedFloatFields("Rotate parameters", f, 3, typed))
    return 1;
  // Whole degrees, as the turn takes them: any finite number turns by its
  // remainder of whole turns.
  int ax = degWhole(typed[0]), ay = degWhole(typed[1]), az = degWhole(typed[2]);
  // modObjRotate's angles turn about z (by the negated angle), x and y: each
  // field goes to its own axis, every turn right-handed.
  transformSelection(degIndex(ax) != 0 || degIndex(ay) != 0 || degIndex(az) != 0, "menu rotate :", (float)ax,
                     (float)ay, (float)az, "Rotate",
                     [&](modObjDef *obj) { modObjRotate(obj, -az, ax, ay, &centre); });
  return 1;
}

static void scaleSelection(float sx, float sy, float sz, const vec3dDef *centre)
{
  transformSelection(sx != 1.0f || sy != 1.0f || sz != 1.0f, "menu scale :", sx, sy, sz, "Scale",
                     [&](modObjDef *obj) { modObjScale(obj, sx, sy, sz, centre); });
}

int scaleSelectionDialog(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  vec3dDef centre;
  selectionCenter(&centre);
  static const char *const labels[3] = {"x :", "y :", "z :"};
  inputFieldDef f[3];
  float s[3];
  if (!askThree("Scale parameters", labels, "1", f) || !reqTypedFloatFields("Scale parameters", f, 3, s) ||
      !transformFits("Scale parameters", f, 3, [&](int k, mat3dDef *m) {
        float axis[3] = {1.0f, 1.0f, 1.0f};
        axis[k] = s[k];
        modObjScaleMatrix(m, axis[0], axis[1], axis[2], &centre);
      }))
    return 1;
  scaleSelection(s[0], s[1], s[2], &centre);
  return 1;
}

int uniformScaleDialog(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  vec3dDef centre;
  selectionCenter(&centre);
  float s = 1.0f;
  inputFieldDef f[1] = {{"Scale parameter", ""}};
  snprintf(f[0].text, sizeof f[0].text, "%s", inputDialog("Scale", f[0].label, "1"));
  if (!reqTypedFloatFields("Scale", f, 1, &s) || s == 1.0f ||
      !transformFits("Scale", f, 1, [&](int, mat3dDef *m) { modObjScaleMatrix(m, s, s, s, &centre); }))
    return 1;
  scaleSelection(s, s, s, &centre);
  return 1;
}

int centerSelection(graphObjDef *)
{
  vec3dDef c;
  selectionCenter(&c);
  transformSelection(c.x != 0.0f || c.y != 0.0f || c.z != 0.0f, "menu center :", c.x, c.y, c.z, "Center",
                     [&](modObjDef *obj) { modObjTranslate(obj, -c.x, -c.y, -c.z); });
  return 1;
}

// ---- face orientation -----------------------------------------------------------------

int invertFaces(graphObjDef *)
{
  logPrint("invert faces");
  undoRecord(UNDO_CHANGED, "Invert objects' faces", undoUserTool());
  modObjReverseFaces(&modDoc);
  refreshAll();
  return 1;
}

int fixNormals(graphObjDef *)
{
  logPrint("fix faces' normals");
  int step = undoRecordStep(UNDO_CHANGED, "Fix faces normals", undoUserTool());
  selectionWalk([](modObjDef *obj) {
    // The orientation passes along the edges: a mesh without them gets them first.
    if (!obj->mesh.edges && obj->mesh.nbFaces > 0)
      obj3dBuildEdges(&obj->mesh, NULL);
    obj3dFixOrientation(&obj->mesh);
  });
  undoDropIfUnchanged(step);
  refreshAll();
  return 1;
}

// ---- clipboard ------------------------------------------------------------------------

// 1 when an entry of the selection before node names shape: the selected
// points of one shape are entries of their own, and the shape is copied once.
static int shapeNamedBefore(const listDef *node, const shape2dDef *shape)
{
  for (const listDef *n = modDoc.selection; n != node; n = n->next)
    if (((selectionDef *)n->item)->shape == shape)
      return 1;
  return 0;
}

int editCopy(graphObjDef *)
{
  switch (toolDomain(modDoc.toolId)) {
    case DOMAIN_SHAPES:
      logPrint("menu copy of 2d shapes");
      clipboardFree();
      modDoc.clipShapes = shapeSetNew();
      for (listDef *n = modDoc.selection; n && modDoc.clipShapes; n = n->next) {
        selectionDef *sel = (selectionDef *)n->item;
        if (sel && sel->shape && !shapeNamedBefore(n, sel->shape))
          shapeSetAdd(modDoc.clipShapes, shape2dCopy(sel->shape));
      }
      break;
    case DOMAIN_CURVE:
      logPrint("menu copy of 3d curve");
      clipboardFree();
      modDoc.clipCurve = curve3dCopy(modDoc.curve3d);
      break;
    default:
      if (!objectClipKind(modDoc.selKind) || !modDoc.selection)
        break;
      logPrintInt("menu copy of %d 3d objects", listCount(modDoc.selection));
      clipboardFree();
      // The pivot goes with the copy, so that a paste places it as Duplicate does.
      modDoc.clipObject = modObjSnapshot(((selectionDef *)modDoc.selection->item)->object);
      break;
  }
  releaseTopBarButton();
  return 1;
}

// Adds a copy of the clipboard object beside the original as the only
// selection; 0 when there was nothing to paste.  The copy is made as the
// Duplicate tool makes one: a name of its own, the pivot moving with it.
static int pasteObject()
{
  if (modDoc.selKind != SEL_OBJECTS || !modDoc.clipObject)
    return 0;
  logPrint("menu past of 3d object");
  modObjDef *copy = modObjDupNamed(&modDoc, modDoc.clipObject);
  if (!copy)
    return 1;
  // The copy was taken from the scene as it was: New or Load may have freed
  // the materials and textures it points at since.
  modObjDropMissingRefs(copy);
  listAdd(&modDoc.objects, copy);
  modObjTranslate(copy, copy->max.x - copy->center.x, copy->max.y - copy->center.y, copy->max.z - copy->center.z);
  selectionClear(&modDoc);
  selectionDef *sel = selectionNew(copy);
  if (sel)
    listAdd(&modDoc.selection, sel);
  undoRecord(UNDO_ADDED, "Duplicate", undoUserTool());
  return 1;
}

int editPaste(graphObjDef *)
{
  int pasted = 0;
  switch (toolDomain(modDoc.toolId)) {
    // A paste is a step of the editor: Undo takes it back there, in the
    // tool it was made with.
    case DOMAIN_SHAPES:
      if (!modDoc.clipShapes || modDoc.clipShapes->count == 0)
        break;
      logPrint("menu past of 2d shapes");
      undoRecord(UNDO_SHAPES, "Paste", modDoc.toolId);
      if (!modDoc.shapeSet)
        modDoc.shapeSet = shapeSetNew();
      shapeSetAppend(modDoc.shapeSet, modDoc.clipShapes);
      pasted = 1;
      break;
    case DOMAIN_CURVE:
      if (!modDoc.clipCurve)
        break;
      logPrint("menu past of 3d curve");
      undoRecord(UNDO_CURVE, "Paste", modDoc.toolId);
      curve3dFree(modDoc.curve3d);
      modDoc.curve3d = curve3dCopy(modDoc.clipCurve);
      pasted = 1;
      break;
    default:
      pasted = pasteObject();
      break;
  }
  if (pasted)
    refreshAll();
  releaseTopBarButton();
  return 1;
}

// The delete of the selection kind's own toolbox.
static void deleteByKind()
{
  switch (modDoc.selKind) {
    case SEL_FACES: faceDel(); break;
    case SEL_VERTICES: vtxDel(); break;
    case SEL_EDGES: edgeRm(); break;
    default: objDel(&mainWidgets.toolbox); break;
  }
}

int editDelete(graphObjDef *)
{
  switch (toolDomain(modDoc.toolId)) {
    case DOMAIN_SHAPES:
      logPrint("menu del of 2d shapes");
      if (modDoc.toolId >= TOOL_SHAPE2D_PT_SELECT && modDoc.toolId <= TOOL_SHAPE2D_PT_LAST)
        curve2dPtDel();
      else
        curve2dDel();
      break;
    case DOMAIN_CURVE:
      logPrint("menu del of 3d curve");
      curve3dPtDel();
      break;
    default:
      if (!objectClipKind(modDoc.selKind) || !modDoc.selection)
        break;
      // The morph steps keep vertex indices and a copy of the vertices that
      // must go on matching the mesh.
      if (modDoc.toolId == TOOL_MORPH_FACE || modDoc.toolId == TOOL_MORPH_VERTEX)
        break;
      logPrintInt("menu del of %d 3d objects", listCount(modDoc.selection));
      deleteByKind();
      break;
  }
  releaseTopBarButton();
  return 1;
}

int editCut(graphObjDef *w)
{
  editCopy(w);
  editDelete(w);
  return 1;
}

// ---- faces, textures, statistics ------------------------------------------------------

int unhideFaces(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  int count = modDoc.selKind == SEL_OBJECTS ? listCount(modDoc.selection) : 1;
  logPrintInt("edit : unhide faces of %d selected objects", count);
  // With no face hidden there is nothing to show: no step.  (The scene file
  // does not keep the hidden faces, so only they tell.)
  int hidden = 0;
  selectionWalk([&](modObjDef *obj) {
    for (int i = 0; i < obj->mesh.nbFaces; i++)
      hidden = hidden || face3dHidden(&obj->mesh.faces[i]);
  });
  if (hidden)
    undoRecord(UNDO_CHANGED, "Show all faces", undoUserTool());
  selectionWalk([](modObjDef *obj) {
    for (int i = 0; i < obj->mesh.nbFaces; i++)
      face3dSetHidden(&obj->mesh.faces[i], 0);
  });
  refreshAll();
  return 1;
}

int texturesCommand(graphObjDef *)
{
  textureListWindow(NULL);
  releaseTopBarButton();
  return 1;
}

int statisticsCommand(graphObjDef *)
{
  statisticsWindow(modDoc.objects);
  refreshAll();
  return 1;
}

// ---- effects --------------------------------------------------------------------------

static void cleanUpDefinitionTree(csg3dDef *node)
{
  if (node->mesh)
    obj3dCleanUp(node->mesh);
  if (!node->name)
    node->name = memStrdup("");
  for (int i = 0; i < node->childCount; i++)
    if (node->children[i])
      cleanUpDefinitionTree(node->children[i]);
}

static int hasSharpEdge(const obj3dDef *mesh)
{
  for (int i = 0; i < mesh->nbEdges && mesh->edges; i++)
    if (mesh->edges[i].attr[2])
      return 1;
  return 0;
}

// Subdivision objects keep their sharp edges unless the user asks for new edges.
static int rebuildEdgesWanted(const modObjDef *obj)
{
  int type = obj->def.type;
  if ((type != CSG3D_SDS && type != CSG3D_SYMMETRICAL_SDS) || !hasSharpEdge(&obj->mesh))
    return 1;
  return warningDialog("Zevora Reinit", "There is some Sharp edges.\nDo you want to reinit edges or just faces ?",
                       "Edges", "Faces", NULL) == 1;
}

static void reinitObject(modObjDef *obj)
{
  cleanUpDefinitionTree(&obj->def);
  obj3dDef *mesh = &obj->mesh;
  modObjPlaneMarkDef plane;
  modObjPlaneMark(obj, &plane);
  modObjEditDef edit;
  modObjEditBegin(&edit, &modDoc, obj);
  obj3dCleanUp(mesh);
  modObjEditEnd(&edit);
  modObjPlaneFollow(obj, &plane);
  if (rebuildEdgesWanted(obj)) {
    memFree(mesh->edges);
    mesh->edges = NULL;
    mesh->nbEdges = 0;
    obj3dUpdateGeometry(mesh);
    obj3dBuildEdges(mesh, progressUpdateEdges);
  } else {
    // obj3dUpdateGeometry forgets the edges of a just-built mesh: these stay.
    int nbEdges = mesh->nbEdges;
    segmentDef *edges = mesh->edges;
    obj3dUpdateGeometry(mesh);
    mesh->nbEdges = nbEdges;
    mesh->edges = edges;
  }
  modObjUpdateBounds(obj);
}

int reinitObjects(graphObjDef *)
{
  logPrintInt("reinit of %d 3d objects", listCount(modDoc.selection));
  int step = modDoc.selection ? undoRecordStep(UNDO_CHANGED, "Reinit. objects", undoUserTool()) : 0;
  selectionWalk(reinitObject);
  undoDropIfUnchanged(step);
  resetStatusProgress();
  redrawStatusLine();
  if (mainDialog.isOpen && listContains(&mainDialog.objs, &mainWidgets.views[0]))
    graphObjDraw(&mainWidgets.views[0]);
  return 1;
}

int simplifyCommand(graphObjDef *)
{
  return toolSimplify(NULL);
}

int decimateCommand(graphObjDef *)
{
  logPrintInt("decimation of %d 3d objects", listCount(modDoc.selection));
  if (!modDoc.selection)
    return 1;
  modObjDef *obj = ((selectionDef *)modDoc.selection->item)->object;
  if (!obj)
    return 1;
  // The step keeps a copy of the object as it is now, before anything of it
  // changes or is freed, so that undo brings it back.
  int recorded = undoRecord(UNDO_CHANGED, "Decimation", undoUserTool());
  obj3dDef *result = decimateMeshDialog(&obj->mesh);
  if (!result || result == &obj->mesh) {
    // Cancelled: nothing changed, so nothing is recorded.
    if (recorded)
      undoDropLast();
    return 1;
  }
  csg3dPushMesh(CSG3D_MESH, CSG3D_OP_DECIMATION, obj);
  modObjReplaceMesh(&modDoc, obj, result);
  // Selected faces and vertices of the old mesh are gone.
  selectionFollowObject(obj, obj);
  refreshAll();
  return 1;
}

// The last view the main window shows; NULL before the views are built.
static graphObjDef *lastShownView()
{
  int n = layoutState.viewCount;
  if (n < 1 || n > 4)
    n = 1;
  graphObjDef *w = &mainWidgets.views[n - 1];
  return w->app.userData ? w : NULL;
}

int verticesToGrid(graphObjDef *)
{
  // Vertices already on the grid stay where they are: the step goes again below.
  int step = undoRecordStep(UNDO_CHANGED, "Vertices to grid", undoUserTool());
  graphObjDef *view = lastShownView();
  for (listDef *n = modDoc.selection; n && view; n = n->next) {
    selectionDef *sel = (selectionDef *)n->item;
    modObjDef *obj = sel ? sel->object : NULL;
    if (!obj)
      continue;
    for (int i = 0; i < obj->mesh.nbVertices; i++)
      viewSnapToGrid(view, &obj->mesh.vertices[i]);
    // Moved vertices move the faces' planes and the bounds with them.
    obj3dComputeFacePlanes(&obj->mesh);
    obj3dComputeBoundSphere(&obj->mesh);
    modObjUpdateBounds(obj);
  }
  undoDropIfUnchanged(step);
  refreshAll();
  return 1;
}

// ---- renderer speed test --------------------------------------------------------------

enum { SPEED_WIDTH = 320, SPEED_HEIGHT = 200 };

// Right presses the blit window received: a tap shorter than one look at
// the key state still counts.
static int speedRightPresses;

static int speedTestEvent(int, int kind, int, int, int code)
{
  if (kind == ZVEV_KEY && code == ZVKEY_RIGHT)
    speedRightPresses++;
  return 1;
}

// Single-stepping: lets window events run until Right was pressed, then
// until it is up again.  0 when the event loops were ended meanwhile (the
// program is closing).
static int waitForRightStep()
{
  int presses = speedRightPresses;
  while (speedRightPresses == presses && !keyPressed(ZVK_RIGHT)) {
    if (platformLoopsAborted())
      return 0;
    eventLoop(10);
  }
  while (keyPressed(ZVK_RIGHT)) {
    if (platformLoopsAborted())
      return 0;
    eventLoop(10);
  }
  return 1;
}

// Draws one frame of the scene seen from the camera turned by the three
// angles at distance, into the canvas (mode 8) or the raster, and shows it.
static void speedTestFrame(canvasDef *canvas, rasterDef *raster, int mode, int alpha, int beta, int gamma,
                           float distance)
{
  render3dSetCanvas(canvas);
  render3dSetRaster(raster);
  memset(canvas->pixels, viewColors.shadedBackColor, (size_t)canvas->size);
  rasterFill(raster, 0);
  mat3dDef camera;
  mat3dIdentity(&camera);
  mat3dFromEuler(&camera, alpha, beta, gamma);
  camera.m[3] = 0.0f;
  camera.m[7] = 0.0f;
  camera.m[11] = distance;
  render3dSetCamera(&camera);
  mat3dDef identity;
  mat3dIdentity(&identity);
  for (listDef *n = modDoc.objects; n; n = n->next)
    render3dAddObject(&((modObjDef *)n->item)->mesh, &identity);
  if (mode == 8) {
    render3dDrawShaded();
    blitCanvas(canvas);
  } else {
    render3dDrawShadedRaster();
    blitRaster(raster);
  }
}

int speedTest(graphObjDef *)
{
  int steps = atoi(inputDialog("3d Speed Test", "Number of step :", "18"));
  int mode = atoi(inputDialog("Drawing mode", "8 bits / 32 bits mode :", "32"));
  float distance = fabsf((float)atof(inputDialog("Camera", "Camera distance :", "150.0")));
  if (steps < 1)
    steps = 1;
  int delta = 360 / steps;
  if (delta < 1)
    delta = 1;
  logPrintInt("test speed, delta angle = %d", delta);

  canvasDef *canvas = canvasNew(SPEED_WIDTH, SPEED_HEIGHT);
  rasterDef *raster = rasterNew(SPEED_WIDTH, SPEED_HEIGHT, 0);
  if (!canvas || !raster || !render3dSetRaster(raster)) {
    canvasFree(canvas);
    rasterFree(raster);
    return 1;
  }
  openBlitWindow(4, 1, "3d Speed", SPEED_WIDTH, SPEED_HEIGHT, speedTestEvent);
  eventLoop(0);
  render3dSetCanvas(canvas);
  render3dClearObjects();
  render3dClearLights();
  if (modDoc.lights)
    render3dAddLight((lightDef *)modDoc.lights->item);
  render3dTimeReset();

  int start = clockMs(), frames = 0, complete = 1, stepping = 0, stop = 0;
  for (int alpha = 0; alpha < 180 && !stop; alpha += delta)
    for (int beta = 0; beta < 360 && !stop; beta += delta)
      for (int gamma = 0; gamma < 360 && !stop; gamma += delta) {
        eventLoop(0);
        speedTestFrame(canvas, raster, mode, alpha, beta, gamma, distance);
        frames++;
        if (keyPressed(ZVK_ESCAPE) || platformLoopsAborted()) {
          stop = 1;
          complete = 0;
          break;
        }
        if (keyPressed(ZVK_END)) {
          stepping = !stepping;
          complete = 0;
        }
        if (stepping && !waitForRightStep()) {
          stop = 1;
          break;
        }
      }
  int elapsed = clockMs() - start;

  // The renderer keeps pointing at its targets: it forgets them before they go.
  render3dClearObjects();
  render3dSetCanvas(NULL);
  render3dRaster = NULL;
  canvasFree(canvas);
  rasterFree(raster);
  closeBlitWindow();

  if (complete) {
    char caption[64];
    snprintf(caption, sizeof caption, "setp: %d deg., dis: %g", delta, distance);
    render3dTimeReport(caption);
  }
  char text[160];
  double rate = elapsed > 0 ? frames * 1000.0 / elapsed : 0.0;
  snprintf(text, sizeof text, "Nb Frame : %d\nTime : %g s\nNb/sec : %g\n", frames, elapsed / 1000.0, rate);
  warningDialog("Speed", text, "Ok", NULL, NULL);
  return 1;
}

void editCommandsReset()
{
  speedRightPresses = 0;
}

// ---- installation ---------------------------------------------------------------------

void editCommandsInstall()
{
  static const struct {
    int cmd;
    graphObjCallbackFn fn;
  } table[] = {
      {CMD_moveSelectionDialog, moveSelectionDialog},
      {CMD_rotateSelectionDialog, rotateSelectionDialog},
      {CMD_scaleSelectionDialog, scaleSelectionDialog},
      {CMD_uniformScaleDialog, uniformScaleDialog},
      {CMD_centerSelection, centerSelection},
      {CMD_invertFaces, invertFaces},
      {CMD_fixNormals, fixNormals},
      {CMD_editCut, editCut},
      {CMD_editCopy, editCopy},
      {CMD_editPaste, editPaste},
      {CMD_editDelete, editDelete},
      {CMD_unhideFaces, unhideFaces},
      {CMD_redoButton, redoButton},
      {CMD_simplifyCommand, simplifyCommand},
      {CMD_reinitObjects, reinitObjects},
      {CMD_verticesToGrid, verticesToGrid},
      {CMD_decimateCommand, decimateCommand},
      {CMD_texturesCommand, texturesCommand},
      {CMD_statisticsCommand, statisticsCommand},
      {CMD_speedTest, speedTest},
  };
  for (const auto &e : table)
    appSetCommand(e.cmd, e.fn);
}
