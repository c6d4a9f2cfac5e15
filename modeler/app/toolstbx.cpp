// The tools toolbox and its commands.
#include "toolstbx.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>

#include <functional>

#include "actlog.h"
#include "blob.h"
#include "csg3d.h"
#include "deformtbx.h"
#include "heightfield.h"
#include "hfedit.h"
#include "inputdlg.h"
#include "mainwin.h"
#include "miror.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "modprim.h"
#include "msgdlg.h"
#include "objcmd.h"
#include "objgen.h"
#include "objtools.h"
#include "planesel.h"
#include "planetbx.h"
#include "reqlimit.h"
#include "rfilter.h"
#include "shape2d.h"
#include "symmetry.h"
#include "toolbox.h"
#include "toolid.h"
#include "triangul.h"
#include "undo.h"
#include "view.h"

int toolSelect(graphObjDef *) { return viewSetTool(TOOL_TOOLS); }

int toolPivot(graphObjDef *)
{
  if (!modDoc.selection)
    return 1;
  listFreeWith(&modDoc.selection->next, selectionFreeItem);
  return viewSetTool(TOOL_OBJ_PIVOT);
}

// ---- the whole-object operations -----------------------------------------------------------------

// Runs op on every object the frame names (see toolstbx.h), between the log
// line and undo step and the refresh.
template <class Op>
static int eachSelected(const char *logLine, const char *undoText, Op op)
{
  if (modDoc.selection) {
    logPrint(logLine);
    undoRecord(UNDO_CHANGED, undoText, undoUserTool());
    for (listDef *n = modDoc.selection; n; n = n->next) {
      modObjDef *obj = ((selectionDef *)n->item)->object;
      if (obj)
        op(obj);
      if (modDoc.selKind != SEL_OBJECTS)
        break;
    }
    refreshViews();
  }
  return viewSetTool(TOOL_TOOLS);
}

// The centre of the symmetries and turns.
static vec3dDef operationCentre()
{
  vec3dDef c = {0.0f, 0.0f, 0.0f};
  if (listCount(modDoc.selection) > 1)
    selectionCenter(&c);
  else if (modObjDef *obj = selectionFirstObject(&modDoc))
    c = {obj->center.x, obj->center.y, obj->center.z};
  return c;
}

static int mirror(const char *logLine, const char *undoText, int axis)
{
  vec3dDef c = operationCentre();
  float at = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
  return eachSelected(logLine, undoText, [&](modObjDef *obj) { modObjMirror(obj, axis, at); });
}

int toolYZSym(graphObjDef *) { return mirror("tools: yz symetry", "yz symmetry", 0); }
int toolXZSym(graphObjDef *) { return mirror("tools: xz symetry", "xz symmetry", 1); }
int toolXYSym(graphObjDef *) { return mirror("tools: xy symetry", "xy symmetry", 2); }

static int turn(const char *logLine, const char *undoText, int a, int b, int c)
{
  vec3dDef centre = operationCentre();
  return eachSelected(logLine, undoText, [&](modObjDef *obj) { modObjRotate(obj, a, b, c, &centre); });
}

int toolZRot(graphObjDef *) { return turn("tools: 45 deg z rotation", "z rotation", 45, 0, 0); }
int toolXRot(graphObjDef *) { return turn("tools: 45 deg x rotation", "x rotation", 0, 45, 0); }
int toolYRot(graphObjDef *) { return turn("tools: 45 deg y rotation", "y rotation", 0, 0, 45); }

// The history step of a plain mesh edit.
static void historyStep(modObjDef *obj, int opId) { csg3dPush(CSG3D_MESH, opId, &obj->def); }

int toolRand(graphObjDef *)
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_TOOLS);
  const char *answer = inputDialog("Perturbation", "Maximum perturbation :", "1.0");
  float amplitude = 0.0f;
  // "nan" and "inf" read as numbers too: either would move every vertex
  // out of reach.  Refused with a warning naming the field.
  if (!reqTypedFloatOrWarn("Perturbation", "Maximum perturbation :", answer ? answer : "", &amplitude))
    return viewSetTool(TOOL_TOOLS);
  // A finite amplitude may still push a vertex past the float range: the
  // pushes are tried first, the generator then set back so that the run
  // draws the same numbers.
  uint32_t generator = rand15Current();
  bool finite = true;
  for (listDef *n = modDoc.selection; n && finite; n = modDoc.selKind == SEL_OBJECTS ? n->next : NULL)
    finite = modObjJitterIsFinite(((selectionDef *)n->item)->object, amplitude);
  rand15Seed(generator);
  if (!finite) {
    reqRefusalDef why;
    reqRefuseFloatResult(&why, "Maximum perturbation :", answer);
    reqWarn("Perturbation", &why);
    return viewSetTool(TOOL_TOOLS);
  }
  char line[64];
  snprintf(line, sizeof line, "tools: perturb %g", amplitude);
  return eachSelected(line, "perturbation", [&](modObjDef *obj) {
    modObjJitter(obj, amplitude);
    historyStep(obj, CSG3D_OP_EDIT);
  });
}

// Offers the two faces of every edge to the face merge; a merge changes the
// edge list, so the same index is tried again.
static void mergeCoplanarFaces(modObjDef *obj)
{
  obj3dDef *mesh = &obj->mesh;
  int i = 0;
  while (i < mesh->nbEdges) {
    const segmentDef &e = mesh->edges[i];
    long f0 = e.face0, f1 = e.face1;
    bool valid = f0 >= 0 && f1 >= 0 && f0 < mesh->nbFaces && f1 < mesh->nbFaces && f0 != f1;
    if (!valid || !obj3dJoinFaces(mesh, (int)f0, (int)f1))
      i++;
    progressMergeFaces(i, mesh->nbEdges);
  }
  modObjUpdateBounds(obj);
}

int toolSimplify(graphObjDef *)
{
  eachSelected("tools: simplify", "Simplify object", [](modObjDef *obj) {
    mergeCoplanarFaces(obj);
    historyStep(obj, CSG3D_OP_SIMPLIFY);
  });
  resetStatusProgress();
  return 1;
}

int toolTriangulate(graphObjDef *)
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_TOOLS);
  int choice = warningDialog("Triangulate", "Convert faces to :", "Triangles", "Triangles and Quandrangles", "Cancel");
  if (choice == 1)
    return eachSelected("tools: triangulate", "Triangulate object", [](modObjDef *obj) {
      modObjTriangulate(obj);
      csg3dPushMesh(CSG3D_MESH, CSG3D_OP_TRIANGULATE, obj);
    });
  if (choice == 2)
    return eachSelected("tools: triangle and quadrangle", "Tri & quandrangle faces", [](modObjDef *obj) {
      modObjMeshRebuild(obj);
      csg3dPushMesh(CSG3D_MESH, CSG3D_OP_TRIANGULATE, obj);
    });
  return viewSetTool(TOOL_TOOLS);
}

int toolSubdivide(graphObjDef *)
{
  return eachSelected("tools: smooth", "Smooth object", [](modObjDef *obj) {
    obj3dSubdivideSmooth(&obj->mesh);
    modObjUpdateBounds(obj);
    historyStep(obj, CSG3D_OP_EDIT);
  });
}

// ---- plane and mirror starts ------------------------------------------------------------------------

static int planeStart(const char *logLine, int code)
{
  if (!modDoc.selection)
    return viewSetTool(TOOL_TOOLS);
  logPrint(logLine);
  planeSelRequest(code);
  return 1;
}

int toolPlanCut(graphObjDef *) { return planeStart("tools: open plane cut", TOOL_PLANE_CUT); }
int toolPolyCut(graphObjDef *) { return planeStart("tools: open polycut", TOOL_POLY_CUT); }

int toolStick(graphObjDef *)
{
  if (listCount(modDoc.selection) < 2) {
    warningDialog("Merge", "This function require two selected objects.", "Ok", NULL, NULL);
    return 1;
  }
  planeSelRequest(TOOL_STICK_MESH);
  return 1;
}

int toolMiror(graphObjDef *) { return mirorStart(); }

int toolModifiers(graphObjDef *)
{
  deformersDialog();
  return 1;
}

// ---- edit by type --------------------------------------------------------------------------------

// The typed divisions of a primitive: each (below 1 counting as 1) within
// what the generator takes, and the faces they make within what one
// request may make, counted with the fields so far and the later ones at 1,
// so that the field named is the one that passes a limit.  0 after the
// warning under title.
static int divisionsAllowed(const char *title, const char *const *labels, const int *typed, int count, int max,
                            const std::function<int64_t(const int64_t *n)> &faces)
{
  int64_t n[3] = {1, 1, 1};
  reqRefusalDef why;
  for (int i = 0; i < count; i++) {
    n[i] = typed[i] < 1 ? 1 : typed[i];
    if (!reqCheckRange(&why, labels[i], n[i], 1, max) || !reqCheckFaces(&why, labels[i], typed[i], faces(n))) {
      reqWarn(title, &why);
      return 0;
    }
  }
  return 1;
}

// The size parameter k of the object as it was built, or 10, the size of a
// new one, where it holds none: a rebuild keeps the object's size.
static float builtSize(const modObjDef *obj, int k)
{
  float v = obj->def.floatParams[k];
  return isfinite(v) && v > 0.0f ? v : 10.0f;
}

static void editBox(modObjDef *obj)
{
  modDoc.toolId = TOOL_OBJ_SELECT;
  modDoc.editExisting = 0;
  inputFieldDef f[3] = {{"Number of subdivision on X :", "1"},
                        {"Number of subdivision on Y :", "1"},
                        {"Number of subdivision on Z :", "1"}};
  multiInputDialog("Add Cube", 3, f);
  int n[3] = {reqTypedInt(f[0].text), reqTypedInt(f[1].text), reqTypedInt(f[2].text)};
  float nb[3] = {(float)n[0], (float)n[1], (float)n[2]};
  logPrintVector("tools: edit cude : nb=", nb);
  const char *labels[3] = {f[0].label, f[1].label, f[2].label};
  if (!divisionsAllowed("Add Cube", labels, n, 3, OBJGEN_BOX_MAX_DIVISIONS,
                        [](const int64_t *d) { return 2 * (d[0] * d[1] + d[0] * d[2] + d[1] * d[2]); }))
    return;
  selectionClear(&modDoc);
  vec3dDef size = {builtSize(obj, 0), builtSize(obj, 1), builtSize(obj, 2)};
  int recorded = viewUndoBeforeBuild(obj, "Edit box");
  viewUndoAfterBuild(obj, recorded, modObjBox(&modDoc, &size, n[0], n[1], n[2], obj), NULL);
}

static void editCylinder(modObjDef *obj)
{
  modDoc.toolId = TOOL_OBJ_SELECT;
  modDoc.editExisting = 0;
  const char *label = "Nb Parts";
  int parts = reqTypedInt(inputDialog("Create Cylinder", label, "1"));
  logPrintInt("tools: edit cylinder, nbPart=%d", parts);
  int64_t sides = modDoc.splineRes < 3 ? 3 : modDoc.splineRes;
  if (!divisionsAllowed("Create Cylinder", &label, &parts, 1, OBJGEN_MAX_SIDES,
                        [sides](const int64_t *d) { return d[0] * sides + 2; }))
    return;
  selectionClear(&modDoc);
  int recorded = viewUndoBeforeBuild(obj, "Edit cylinder");
  modObjDef *made = modObjCylinder(&modDoc, builtSize(obj, 0), builtSize(obj, 1), parts, modDoc.splineRes, 1, 1, obj);
  viewUndoAfterBuild(obj, recorded, made, NULL);
}

static void editSphere(modObjDef *obj)
{
  modDoc.toolId = TOOL_OBJ_SELECT;
  modDoc.editExisting = 0;
  logPrint("tools: edit sphere");
  selectionClear(&modDoc);
  int recorded = viewUndoBeforeBuild(obj, "Edit sphere");
  modObjDef *made = modObjSphere(&modDoc, builtSize(obj, 0), modDoc.splineRes, modDoc.splineRes, obj);
  viewUndoAfterBuild(obj, recorded, made, NULL);
}

static void editGrid(modObjDef *obj)
{
  inputFieldDef f[2] = {{"Number of subdivision on X :", "1"}, {"Number of subdivision on Y :", "1"}};
  multiInputDialog("Add Grid", 2, f);
  int n[2] = {reqTypedInt(f[0].text), reqTypedInt(f[1].text)};
  float nb[3] = {(float)n[0], (float)n[1], 0.0f};
  logPrintVector("tools: edit grid : nb=", nb);
  // The grid takes points, one more than the cells on each side.
  const char *labels[2] = {f[0].label, f[1].label};
  if (!divisionsAllowed("Add Grid", labels, n, 2, OBJGEN_GRID_MAX_POINTS - 1,
                        [](const int64_t *d) { return d[0] * d[1]; }))
    return;
  selectionClear(&modDoc);
  int recorded = viewUndoBeforeBuild(obj, "Edit grid");
  viewUndoAfterBuild(obj, recorded, modObjGrid(&modDoc, 10.0f, 10.0f, n[0] + 1, n[1] + 1, 0, obj), NULL);
}

static void editHeightField(modObjDef *obj)
{
  heightFieldDef *field = heightFieldEdit(obj->def.heightField);
  if (field) {
    selectionClear(&modDoc);
    // The rebuild's colouring is a new scene texture, which its Undo takes too.
    undoSceneMarkDef mark;
    undoSceneMark(&mark);
    int recorded = viewUndoBeforeBuild(obj, "Edit height field");
    int step = recorded ? undoNewestStep() : 0;
    viewUndoAfterBuild(obj, recorded, modObjHeightField(&modDoc, field, 5.0f, obj), NULL);
    undoKeepMade(&mark, step, "Edit height field");
    heightFieldFree(field);
  }
  modDoc.toolId = TOOL_TOOLS;
}

// The editors rebuild obj on their Proceed.
static void openForEditing(modObjDef *obj)
{
  modDocCurveHooksClear(&modDoc);
  modDoc.editExisting = 1;
  modDoc.editObject = obj;
  selectionClear(&modDoc);
}

// The 2D-shape editor on a copy of obj's profile.
static void editShape(modObjDef *obj, const char *logLine, int buildKind, int toolId, int closed)
{
  logPrint(logLine);
  modDoc.buildKind = buildKind;
  modDoc.toolId = toolId;
  modDoc.shapeFromObject = closed;
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = shapeSetNew();
  modDoc.selectedShape = NULL;
  shape2dDef *copy = obj->def.shape ? shape2dCopy(obj->def.shape) : NULL;
  if (copy) {
    shapeSetAdd(modDoc.shapeSet, copy);
    // The axis lathe's profile is edited point by point.
    if (obj->def.type == CSG3D_LATHE_AXIS)
      modDoc.selectedShape = copy;
  }
  openForEditing(obj);
}

static void editBlob(modObjDef *obj)
{
  logPrint("tools: edit blob");
  modDoc.toolId = TOOL_BLOB_SELECT;
  // The copy starts with no current component: the blob editor keeps none yet.
  blobFree(modDoc.blob);
  modDoc.blob = obj->def.blob ? blobCopy(obj->def.blob) : NULL;
  openForEditing(obj);
}

int toolEdit(graphObjDef *)
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return viewSetTool(TOOL_TOOLS);
  switch (obj->def.type) {
    case CSG3D_BOX: editBox(obj); break;
    case CSG3D_CYLINDER: editCylinder(obj); break;
    case CSG3D_SPHERE: editSphere(obj); break;
    case CSG3D_GRID:
    case CSG3D_SINGLE_PATCH: editGrid(obj); break;
    case CSG3D_HEIGHT_FIELD: editHeightField(obj); break;
    case CSG3D_LATHE_AXIS:
      editShape(obj, "tools: edit torus lathe", BUILD_LATHE, TOOL_SHAPE2D_PT_SELECT, 0);
      break;
    case CSG3D_LATHE: editShape(obj, "tools: edit lathe", BUILD_LATHE, TOOL_SHAPE2D_SELECT, 1); break;
    case CSG3D_EXTRUDE: editShape(obj, "tools: edit extrude", BUILD_EXTRUDE, TOOL_SHAPE2D_SELECT, 1); break;
    case CSG3D_SKIN: editShape(obj, "tools: edit extrude", BUILD_SKIN, TOOL_SHAPE2D_SELECT, 1); break;
    case CSG3D_PYRAMID: editShape(obj, "tools: edit pyramid", BUILD_PYRAMID, TOOL_SHAPE2D_SELECT, 1); break;
    case CSG3D_PLANE_POLYGON:
      editShape(obj, "tools: edit poly3d", BUILD_POLYGON, TOOL_SHAPE2D_SELECT, 1);
      break;
    case CSG3D_BLOB: editBlob(obj); break;
    default: return 1;
  }
  return rebuildToolboxes();
}

// ---- the toolbox ---------------------------------------------------------------------------------

enum { TOOLS_ENTRIES = 18 };

// The rotation tips carry the section sign of cp1252 after "45".
#define DEG "\xA7"

// Icons come from the built-in pictures at initialisation.  ORDER TOOLSTBX
static toolboxEntryDef toolsToolbox[] = {
    {NULL, NULL, toolSelect, "Select object", "toolSelect"},
    {NULL, NULL, toolPivot, "Edit the object pivot", "toolPivot"},
    {NULL, NULL, toolXYSym, "(xy) Symmetry", "toolXYSym"},
    {NULL, NULL, toolYZSym, "(yz) Symmetry", "toolYZSym"},
    {NULL, NULL, toolXZSym, "(xz) Symmetry", "toolXZSym"},
    {NULL, NULL, toolSimplify, "Merge coplanar faces", "toolSimplify"},
    {NULL, NULL, toolTriangulate, "Triangulate", "toolTriangulate"},
    {NULL, NULL, toolZRot, "Rotate by 45" DEG " around the z axis", "toolZRot"},
    {NULL, NULL, toolXRot, "Rotate by 45" DEG " around the x axis", "toolXRot"},
    {NULL, NULL, toolYRot, "Rotate by 45" DEG " around the y axis", "toolYRot"},
    {NULL, NULL, toolRand, "Perturb randomly the selected objects", "toolRand"},
    {NULL, NULL, toolStick, "Move the second object", "toolStick"},
    {NULL, NULL, toolSubdivide, "Mesh subdivision", "toolSubdivide"},
    {NULL, NULL, toolPlanCut, "Cut the selected objects with a plane", "toolPlanCut"},
    {NULL, NULL, toolMiror, "Miror the last selected object", "toolMiror"},
    {NULL, NULL, toolModifiers, "Deform tool", "toolModifiers"},
    {NULL, NULL, toolPolyCut, "Cut with a polygon", "toolPolyCut"},
    {NULL, NULL, toolEdit, "Edit the last selected object", "toolEdit"},
};
static_assert(sizeof toolsToolbox / sizeof *toolsToolbox == TOOLS_ENTRIES, "eighteen tools entries");

// ORDER TOOLSTBX
static const char *const toolsIconFiles[TOOLS_ENTRIES] = {
    "objselect.tga", "toolpivot.tga", "toolxysym.tga",    "toolyzsym.tga", "toolxzsym.tga",   "toolsimplify.tga",
    "tooltriangle.tga", "toolzrot.tga", "toolxrot.tga",   "toolyrot.tga",  "toolrand.tga",    "stickface.tga",
    "toolsubdiv.tga", "planecut.tga",  "miror.tga",       "deform.tga",    "polycut.tga",     "tooledit.tga"};

int initToolsToolbox() { return toolboxHandOver(TBX_TOOLS, toolsToolbox, toolsIconFiles, TOOLS_ENTRIES); }

void toolsToolboxInstall()
{
  objToolHooks.toolPivot = toolPivot;
  objToolHooks.toolXYSym = toolXYSym;
  objToolHooks.toolXZSym = toolXZSym;
  objToolHooks.toolYZSym = toolYZSym;
  objToolHooks.toolXRot = toolXRot;
  objToolHooks.toolYRot = toolYRot;
  objToolHooks.toolZRot = toolZRot;
}
