// Effects menu commands and the menu's open hook.
#include "effectcmd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "actlog.h"
#include "commands.h"
#include "csg3d.h"
#include "deformer.h"
#include "inputdlg.h"
#include "mainwin.h"
#include "massprop.h"
#include "menus.h"
#include "moddoc.h"
#include "modobj.h"
#include "modtarget.h"
#include "msgdlg.h"
#include "objtbx.h"
#include "reqlimit.h"
#include "sceneint.h"
#include "toolbox.h"
#include "toolid.h"
#include "undo.h"
#include "vertops.h"
#include "zvmem.h"

// History operation of the node "Miror" puts over a baked mirror; it has no
// name in the operation table, so the tree window prints the bare number.
enum { MIRROR_BAKED_OP = 13 };

// ---- selection --------------------------------------------------------------

static int selectionCount() { return listCount(modDoc.selection); }

// Calls fn once for every selected object, in selection order.  An object
// named by several entries (faces, vertices, edges of one object) is visited
// once, so a command never applies twice to the same mesh.
template <class Fn> static void forEachSelectedObject(Fn fn)
{
  std::unordered_set<modObjDef *> seen;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    if (s && s->object && seen.insert(s->object).second)
      fn(s->object);
  }
}

// After the object's face array was replaced, the selection records of the
// object point at its first face again instead of into the freed array.
static void selectionRepointFaces(modObjDef *obj)
{
  for (listDef *n = modDoc.selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    if (s && s->object == obj)
      s->face = obj->mesh.nbFaces > 0 ? obj->mesh.faces : NULL;
  }
}

static void dropDisplayMesh(modObjDef *obj)
{
  obj3dFree(obj->displayMesh);
  obj->displayMesh = NULL;
}

// Back to the object tools: tool id 0 and the toolbox column rebuilt.
static void toObjectTool()
{
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
}

// ---- mesh swaps -------------------------------------------------------------

// The object's mesh moves into a new record held by the definition's saved
// mesh slot (a mesh kept there before is freed); the object's mesh is left
// empty.  0 when memory runs out (nothing changed).
static int keepMeshInSavedSlot(modObjDef *obj)
{
  obj3dDef *saved = obj3dNew();
  if (!saved)
    return 0;
  *saved = obj->mesh;
  memset(&obj->mesh, 0, sizeof obj->mesh);
  obj3dFree(obj->def.mesh);
  obj->def.mesh = saved;
  return 1;
}

// The object's (empty) mesh takes over m; m's record is freed.
static void takeOverMesh(modObjDef *obj, obj3dDef *m)
{
  sceneMeshMoveIn(&obj->mesh, m);
  dropDisplayMesh(obj);
  selectionRepointFaces(obj);
}

// The undo step of a command about to change the selected objects, taken
// in the tool the user is in: the step (undoNewestStep), 0 when none.
static int recordChange(const char *message)
{
  return modDoc.selection ? undoRecordStep(UNDO_CHANGED, message, undoUserTool()) : 0;
}

// ---- simple commands --------------------------------------------------------

int mnuEffectNormal(graphObjDef *)
{
  int step = recordChange("Recompute normals");
  forEachSelectedObject([](modObjDef *o) { obj3dSmoothByGroup(&o->mesh); });
  undoDropIfUnchanged(step);
  refreshAll();
  return 1;
}

int mnuEffectAddHistory(graphObjDef *)
{
  logPrintInt("add to history %d 3d objects", selectionCount());
  recordChange("Add to history");
  forEachSelectedObject([](modObjDef *o) { csg3dPushMesh(CSG3D_MESH, CSG3D_OP_ADD_TO_HISTORY, o); });
  return 1;
}

int mnuEffectCleanHistory(graphObjDef *)
{
  int step = recordChange("Clean history");
  forEachSelectedObject([](modObjDef *o) { csg3dFlatten(&o->def); });
  undoDropIfUnchanged(step);
  return 1;
}

int mnuEffectMergeVertices(graphObjDef *)
{
  // A distance past the float range ("inf" would merge every vertex into
  // one) is refused before anything is recorded.
  char initial[64];
  snprintf(initial, sizeof initial, "%g", modDoc.gridStep[0]);
  const char *prompt = "Minimum distance between two vertices to be merged : ";
  float distance = 0.0f;
  if (modDoc.selection &&
      reqTypedFloatOrWarn("Merge Vertices", prompt, inputDialog("Merge Vertices", prompt, initial), &distance)) {
    int step = recordChange("merge near vertices");
    logPrintFloat("vertex: merge near vertex, dis = %g", distance);
    forEachSelectedObject([distance](modObjDef *o) {
      modObjPlaneMarkDef plane;
      modObjPlaneMark(o, &plane);
      modObjEditDef edit;
      modObjEditBegin(&edit, &modDoc, o);
      int merged = obj3dMergeShortEdges(&o->mesh, distance);
      modObjEditEnd(&edit);
      modObjPlaneFollow(o, &plane);
      selectionRepointFaces(o);
      // A primitive whose mesh stayed as it was stays the primitive.
      if (merged)
        csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &o->def);
    });
    // No edge was that short: nothing changed, no step.
    undoDropIfUnchanged(step);
  }
  toObjectTool();
  return 1;
}

int mnuEffectProject(graphObjDef *)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (o)
    targetSelectDialog(o, 1, [](int kind, modObjDef *obj) {
      undoRecordObject(kind, obj, "Project on object", undoUserTool());
      // The target deleted after goes back with the projection.
      if (kind == UNDO_DELETED)
        undoJoinLast();
    });
  return 1;
}

// ---- subdivision surfaces ---------------------------------------------------

// The frame of the conversions: nothing without a selection; else the log
// line with the number of entries, the undo step, convert on every selected object (each
// skips the types it does not take), the object tool and a refresh.
static int convertSelected(const char *logFormat, const char *undoText, void (*convert)(modObjDef *o))
{
  if (!modDoc.selection)
    return 1;
  logPrintInt(logFormat, selectionCount());
  int step = recordChange(undoText);
  forEachSelectedObject(convert);
  undoDropIfUnchanged(step);
  toObjectTool();
  refreshAll();
  return 1;
}

static int isSds(int t) { return t == CSG3D_SDS || t == CSG3D_SYMMETRICAL_SDS; }
static int isConvertedSds(int t) { return t == CSG3D_CONVERTED_SDS || t == CSG3D_SYMMETRICAL_CONVERTED_SDS; }
static int isSymmetrical(int t) { return t == CSG3D_SYMMETRICAL || t == CSG3D_SYMMETRICAL_SDS; }

int mnuEffectInitSds(graphObjDef *w)
{
  logPrintInt("sds %d 3d objects", selectionCount());
  modObjDef *o = selectionFirstObject(&modDoc);
  if (o) {
    int t = o->def.type;
    if (isSds(t))
      return 1;
    if (isConvertedSds(t))
      return mnuEffectObjectSds(w);
    recordChange("Convert to Subdivsion Surface");
    obj3dDef *m = &o->mesh;
    for (int i = 0; i < m->nbVertices; i++)
      m->vertices[i].extra.bytes[1] = 0;
    for (int i = 0; i < m->nbEdges; i++)
      m->edges[i].attr[2] = 0;
    csg3dPushMesh(t == CSG3D_SYMMETRICAL ? CSG3D_SYMMETRICAL_SDS : CSG3D_SDS, CSG3D_OP_SDS, o);
    o->def.intParams[0] = 1;
  }
  refreshAll();
  return 1;
}

int mnuEffectUnSds(graphObjDef *)
{
  logPrintInt("unsds %d 3d objects", selectionCount());
  modObjDef *o = selectionFirstObject(&modDoc);
  int t = o ? o->def.type : 0;
  if (isSds(t)) {
    recordChange("Use SDS cage as a 3d object");
    dropDisplayMesh(o);
    csg3dPop(t == CSG3D_SDS ? CSG3D_MESH : CSG3D_SYMMETRICAL, &o->def);
  }
  refreshAll();
  return 1;
}

int mnuEffectSdsToObject(graphObjDef *)
{
  return convertSelected("to sds %d 3d objects", "Convert SDS object to object", [](modObjDef *o) {
    int t = o->def.type;
    // Only subdivision objects have a level to bake; the level slot of any
    // other type holds that type's own parameter.
    if (!isSds(t))
      return;
    int level = o->def.intParams[0];
    // Mirrored first for 65, then at least one pass, one more per level.
    obj3dDef *s = modObjGetMesh(o, level < 1 ? 1 : level);
    if (!s || !keepMeshInSavedSlot(o)) {
      obj3dFree(s);
      return;
    }
    o->def.type = t == CSG3D_SYMMETRICAL_SDS ? CSG3D_SYMMETRICAL_CONVERTED_SDS : CSG3D_CONVERTED_SDS;
    takeOverMesh(o, s);
  });
}

int mnuEffectObjectSds(graphObjDef *)
{
  return convertSelected("from sds %d 3d objects", "Convert object to SDS object", [](modObjDef *o) {
    int t = o->def.type;
    if (!isConvertedSds(t))
      return;
    obj3dDef *saved = o->def.mesh;
    if (!saved) {
      o->def.type = CSG3D_MESH;
      dropDisplayMesh(o);
      return;
    }
    o->def.mesh = NULL;
    o->def.type = t == CSG3D_CONVERTED_SDS ? CSG3D_SDS : CSG3D_SYMMETRICAL_SDS;
    sceneMeshRelease(&o->mesh);
    takeOverMesh(o, saved);
  });
}

// ---- symmetry ---------------------------------------------------------------

int mnuEffectSymmetricalRemove(graphObjDef *)
{
  return convertSelected("remove symmetrical for %d 3d objects", "No more symmetrical", [](modObjDef *o) {
    if (!isSymmetrical(o->def.type))
      return;
    o->def.type = o->def.type == CSG3D_SYMMETRICAL_SDS ? CSG3D_SDS : CSG3D_MESH;
    dropDisplayMesh(o);
  });
}

// The definition becomes a new node of the type over a deep copy of itself
// (the saved mesh included), operation MIRROR_BAKED_OP.  0 when memory runs
// out (nothing changed).
static int pushDefinitionCopy(modObjDef *o, int type)
{
  csg3dDef *copy = csg3dDup(&o->def);
  csg3dDef **children = copy ? (csg3dDef **)memAlloc(sizeof(csg3dDef *)) : NULL;
  if (!children) {
    if (copy) {
      csg3dFree(copy);
      memFree(copy);
    }
    return 0;
  }
  csg3dFree(&o->def);
  csg3dInit(&o->def, type, copy->name);
  children[0] = copy;
  o->def.childCount = 1;
  o->def.children = children;
  o->def.opId = MIRROR_BAKED_OP;
  return 1;
}

int mnuEffectSymmetrical(graphObjDef *)
{
  return convertSelected("symmetrical to object for %d 3d objects", "Miror", [](modObjDef *o) {
    int t = o->def.type;
    if (!isSymmetrical(t))
      return;
    // Level 0: the mirrored mesh itself, no subdivision.
    obj3dDef *m = modObjGetMesh(o, 0);
    if (!m || !keepMeshInSavedSlot(o)) {
      obj3dFree(m);
      return;
    }
    takeOverMesh(o, m);
    pushDefinitionCopy(o, t == CSG3D_SYMMETRICAL_SDS ? CSG3D_SDS : CSG3D_MESH);
  });
}

// ---- physical properties ----------------------------------------------------

char *physicalPropertiesText(const char *name, const massPropsDef *p)
{
  // The name goes in apart: a long one must not push the numbers out of a
  // fixed buffer.
  char numbers[256];
  snprintf(numbers, sizeof numbers, "\nMass   : %.4g\nCenter : (%.4g, %.4g, %.4g)\n", p->mass, p->center.x,
           p->center.y, p->center.z);
  char cell[9][32];
  size_t width = 0;
  for (int i = 0; i < 9; i++) {
    snprintf(cell[i], sizeof cell[i], "%.4g", p->inertia[i]);
    if (strlen(cell[i]) > width)
      width = strlen(cell[i]);
  }
  std::string cols[9];
  for (int i = 0; i < 9; i++)
    cols[i] = std::string(width - strlen(cell[i]), ' ') + cell[i];
  static const char *const rowStart[3] = {"         |", "Tensor = |", "         |"};
  std::string text = std::string("Object : ") + (name ? name : "") + numbers;
  for (int r = 0; r < 3; r++)
    text += rowStart[r] + cols[3 * r] + " " + cols[3 * r + 1] + " " + cols[3 * r + 2] + "|\n";
  return memStrdup(text.c_str());
}

int mnuEffectPhysic(graphObjDef *)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  if (!o)
    return 1;
  logPrint("compute physical properties");
  massPropsDef *p = obj3dMassProperties(&o->mesh, 1.0f);
  if (!p)
    return 1;
  char *text = physicalPropertiesText(o->def.name, p);
  if (text)
    warningDialog("Object Properties", text, "Ok", NULL, NULL);
  memFree(text);
  massPropsFree(p);
  return 1;
}

// ---- deformers and patches ---------------------------------------------------

// A menu callback running a deformer's opener.
#define DEFORM_CMD(open) [](graphObjDef *) { return open(), 1; }

// ---- open hook --------------------------------------------------------------

// The item whose rc key is key; NULL when the menu has none.
static menuItemDef *itemByKey(goMenuDef *m, const char *key)
{
  for (int i = 0; i < m->count; i++) {
    const char *k = (const char *)m->items[i].itemData;
    if (k && k != (const char *)MENU_NOT_IN_HELP && strcmp(k, key) == 0)
      return &m->items[i];
  }
  return NULL;
}

static void enable(goMenuDef *m, const char *key)
{
  menuItemDef *item = itemByKey(m, key);
  if (item)
    item->kind = 1;
}

static void setAllKinds(goMenuDef *m, int kind)
{
  for (int i = 0; i < m->count; i++)
    m->items[i].kind = kind;
}

int effectsMenuOpen(graphObjDef *w)
{
  if (!w || w->type != GO_MENU)
    return 1;
  goMenuDef *m = &w->menu;
  menuItemDef *modifiers = itemByKey(m, "mnuEffectModifiers");
  graphObjDef *popup = modifiers ? modifiers->submenu : NULL;
  setAllKinds(m, 2);
  if (popup)
    setAllKinds(&popup->menu, 2);

  int n = selectionCount();
  if (modDoc.selKind != SEL_OBJECTS || n == 0)
    return 1;
  static const char *const anyCount[] = {"mnuEffectSimplify",      "mnuEffectReinit",       "mnuEffectNormal",
                                         "mnuEffectToGrid",        "mnuEffectCleanHistory", "mnuEffectModifiers",
                                         "mnuEffectMergeVertices", "mnuEffectProject"};
  for (const char *key : anyCount)
    enable(m, key);
  // The six deformers and the modifier scripts after them.
  if (popup)
    setAllKinds(&popup->menu, 1);
  // "Convert to patch" (developer builds only) is the item left out of help.
  for (int i = 0; i < m->count; i++)
    if (m->items[i].itemData == MENU_NOT_IN_HELP)
      m->items[i].kind = 1;
  if (n != 1)
    return 1;

  enable(m, "mnuEffectDecimation");
  enable(m, "mnuEffectPhysic");
  modObjDef *o = selectionFirstObject(&modDoc);
  int t = o ? o->def.type : 0;
  switch (t) {
  case CSG3D_SDS: case CSG3D_CONVERTED_SDS: case CSG3D_MERGE: case CSG3D_SYMMETRICAL:
  case CSG3D_SYMMETRICAL_SDS: case CSG3D_SYMMETRICAL_CONVERTED_SDS: case CSG3D_MESH:
    enable(m, "mnuEffectAddHistory");
    break;
  default: break;
  }
  if (isSds(t)) {
    enable(m, "mnuEffectUnSds");
    enable(m, "mnuEffectSdsToObject");
  } else if (isConvertedSds(t)) {
    enable(m, "mnuEffectObjectSds");
  } else {
    enable(m, "mnuEffectInitSds");
  }
  if (isSymmetrical(t)) {
    enable(m, "mnuEffectSymmetricalRemove");
    enable(m, "mnuEffectSymmetrical");
  }
  return 1;
}

// ---- installation -----------------------------------------------------------

void effectCommandsInstall()
{
  static const struct {
    int cmd;
    graphObjCallbackFn fn;
  } table[] = {
      {CMD_recomputeNormals, mnuEffectNormal},   {CMD_addToHistory, mnuEffectAddHistory},
      {CMD_cleanHistory, mnuEffectCleanHistory}, {CMD_mergeNearVertices, mnuEffectMergeVertices},
      {CMD_initSds, mnuEffectInitSds},           {CMD_unSds, mnuEffectUnSds},
      {CMD_sdsToObject, mnuEffectSdsToObject},   {CMD_objectToSds, mnuEffectObjectSds},
      {CMD_symmetricalRemove, mnuEffectSymmetricalRemove},
      {CMD_symmetrical, mnuEffectSymmetrical},   {CMD_physicalProperties, mnuEffectPhysic},
      {CMD_projectOnObject, mnuEffectProject},   {CMD_effectsMenuOpen, effectsMenuOpen},
      {CMD_deformBlend, DEFORM_CMD(openBlendDeformer)},
      {CMD_deformTwist, DEFORM_CMD(openTwistDeformer)},
      {CMD_deformStretch, DEFORM_CMD(openStretchDeformer)},
      {CMD_deformShear, DEFORM_CMD(openShearDeformer)},
      {CMD_deformTube, DEFORM_CMD(openTubeDeformer)},
      {CMD_deformFree, DEFORM_CMD(openFreeDeformer)},
      {CMD_objToPatch, objConvertToPatch},
  };
  for (const auto &e : table)
    appSetCommand(e.cmd, e.fn);
}
