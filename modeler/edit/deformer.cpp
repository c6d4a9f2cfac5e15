// Deformer openers, OK, Cancel and the lattice toggle.
#include "deformer.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "actlog.h"
#include "csg3d.h"
#include "curve3d.h"
#include "inputdlg.h"
#include "lattice.h"
#include "moddoc.h"
#include "modobj.h"
#include "toolid.h"
#include "view.h"

// Runs a deformation of the selected objects from opening to its end, with all state in the
// document's single deformer record. An opener builds the lattice through setUp, logs, then
// switches to its tool; bindings tie each mesh vertex to its rest position. OK swaps the rest
// shape in while the undo step is recorded and swaps back, whereas Cancel restores the vertices.
// Both walk the record's object list to rebuild the selection, so the record is freed only after
// that.
int deformerOpen() { return modDoc.deformer.points != NULL; }

int deformerToolId(int toolId)
{
  // The range test relies on the tool ids from stretch to tube being consecutive; an id placed
  // between them would count as a deformer tool.
  return toolId == TOOL_FREE_DEFORM || toolId == TOOL_FREE_DEFORM_2 || (toolId >= TOOL_STRETCH && toolId <= TOOL_TUBE);
}

// A typed count as an int: leading blanks and a sign allowed, anything that
// is not a number 0, values past the int range clamped.
static int typedInt(const char *text)
{
  if (!text)
    return 0;
  // strtol stops at the first character that doesn't fit, so "12abc" reads 12 and "3.7" reads 3.
  long v = strtol(text, NULL, 10);
  if (v > INT_MAX)
    return INT_MAX;
  if (v < INT_MIN)
    return INT_MIN;
  return (int)v;
}

// Builds the lattice; without a selected object (or without the memory) only
// the tools toolbox comes back.
static int setUp(int nx, int ny, int nz)
{
  // The selection is tested first, so the lattice isn't built when nothing is selected.
  if (!modDoc.selection || !deformerSetup(&modDoc, nx, ny, nz)) {
    viewSetTool(TOOL_TOOLS);
    return 0;
  }
  return 1;
}

// The panel kinds: a 1 x 1 x nz lattice, hidden, and the kind's tool.
static void openPanelKind(int nz, const char *log, int tool)
{
  if (!setUp(1, 1, nz))
    return;
  modDoc.deformer.latticeVisible = 0;
  logPrint(log);
  viewSetTool(tool);
}

void openFreeDeformer()
{
  // Tested before the dialog, so no sizes are asked for when there is nothing to deform.
  if (!modDoc.selection) {
    viewSetTool(TOOL_TOOLS);
    return;
  }
  inputFieldDef fields[3] = {{"Number of subdivision on X :", "1"},
                             {"Number of subdivision on Y :", "1"},
                             {"Number of subdivision on Z :", "1"}};
  multiInputDialog("Deform cube", 3, fields);
  int n[3];
  for (int i = 0; i < 3; i++)
    n[i] = typedInt(fields[i].text);
  if (!setUp(n[0], n[1], n[2]))
    return;
  deformerDef *d = &modDoc.deformer;
  // The log takes the sizes from the built record, not from the typed text.
  float counts[3] = {(float)d->nx, (float)d->ny, (float)d->nz};
  logPrintVector("tools: open deform : ", counts);
  viewSetTool(TOOL_FREE_DEFORM);
}

void openTwistDeformer() { openPanelKind(10, "tools: open twist deformer", TOOL_TWIST); }
void openStretchDeformer() { openPanelKind(10, "tools: open stretch deformer", TOOL_STRETCH); }
void openBlendDeformer() { openPanelKind(10, "tools: open blend deformer", TOOL_BLEND); }
void openShearDeformer() { openPanelKind(1, "tools: open shear deformer", TOOL_SHEAR); }

// n must be at least 2, because the spacing divides by count - 1. For n = 3 there are 7 points a
// sixth of the box height apart; 0, 3 and 6 lie on the curve and the others are handles.
void deformerTubeCurve(int n)
{
  deformerDef *d = &modDoc.deformer;
  int count = 3 * n - 2;
  curve3dDef *c = curve3dNew(count);
  curve3dFree(modDoc.curve3d);
  // Stored before the null test, so a failed allocation leaves NULL in the document and not the
  // freed curve.
  modDoc.curve3d = c;
  if (!c)
    return;
  float x = (d->boxMin.x + d->boxMax.x) / 2.0f, y = (d->boxMin.y + d->boxMax.y) / 2.0f;
  for (int k = 0; k < count; k++) {
    curve3dPointDef *p = &c->points[k];
    p->x = x;
    p->y = y;
    p->z = d->boxMin.z + (float)k * (d->boxMax.z - d->boxMin.z) / (float)(count - 1);
    int onCurve = k % 3 == 0;
    p->onCurve = (uint8_t)onCurve;
    p->selected = (uint8_t)onCurve;
    // Only inner on-curve points are continuous; with 7 points that is point 3 alone.
    p->continuity = onCurve && k != 0 && k != count - 1 ? CURVE_CONTINUOUS : CURVE_CORNER;
  }
  curve3dUpdateBounds(c);
}

void openTubeDeformer()
{
  if (!modDoc.selection) {
    viewSetTool(TOOL_TOOLS);
    return;
  }
  int n = typedInt(inputDialog("Tube Deformer", "Nb Points : ", "3"));
  // The layers, 3n - 3, stay within the lattice's span limit.
  int most = (DEFORMER_MAX_SPANS + 3) / 3;
  // At least 2 points gives 3 layers; text without a number reads 0 and is raised to 2.
  n = n < 2 ? 2 : n > most ? most : n;
  if (!setUp(1, 1, 3 * n - 3))
    return;
  deformerTubeCurve(n);
  modDoc.deformer.latticeVisible = 0;
  logPrint("tools: open tube deformer");
  viewSetTool(TOOL_TUBE);
}

// The selection becomes the deformed objects, in the deformer's list order.
static void selectDeformed(deformerDef *d)
{
  selectionClear(&modDoc);
  for (listDef *l = d->objects; l; l = l->next)
    listAppend(&modDoc.selection, selectionNew((modObjDef *)l->item));
  modDoc.selKind = SEL_OBJECTS;
}

// Exchanges current and rest positions, so a second call undoes the first. This holds only while
// each vertex is bound once.
static void swapRest(deformerDef *d)
{
  for (int i = 0; i < d->vertexCount; i++) {
    deformerVertexDef *b = &d->bindings[i];
    vec3dDef now = *b->vertex;
    vec3dCopy(b->vertex, &b->rest);
    b->rest = now;
  }
}

int deformerOk(graphObjDef *)
{
  deformerDef *d = &modDoc.deformer;
  if (!deformerOpen()) {
    viewSetTool(TOOL_OBJ_SELECT);
    return 1;
  }
  selectionClear(&modDoc);
  // The undo step copies the objects as they were before the deformation.
  swapRest(d);
  selectDeformed(d);
  viewUndoRecord(UNDO_CHANGED, "Deform object", 0);
  swapRest(d);
  logPrint("deform : ok => set");
  selectionClear(&modDoc);
  for (listDef *l = d->objects; l; l = l->next) {
    modObjDef *obj = (modObjDef *)l->item;
    // Runs after the second swap, so the mesh holds its deformed shape here and for the bounds
    // below.
    csg3dPushMesh(CSG3D_MESH, CSG3D_OP_DEFORM, obj);
    modObjUpdateBounds(obj);
    obj3dComputeBoundSphere(&obj->mesh);
    listAppend(&modDoc.selection, selectionNew(obj));
  }
  modDoc.selKind = SEL_OBJECTS;
  deformerFree(d);
  viewSetTool(TOOL_OBJ_SELECT);
  return 1;
}

void deformerGiveUp()
{
  deformerDef *d = &modDoc.deformer;
  if (!deformerOpen())
    return;
  logPrint("deform : cancel");
  // Must precede deformerFree, which ends the bindings and the object list used here.
  deformerRestore(d);
  selectDeformed(d);
  deformerFree(d);
}

int deformerCancel(graphObjDef *)
{
  deformerGiveUp();
  viewSetTool(TOOL_OBJ_SELECT);
  return 1;
}

int deformerToggleLattice(graphObjDef *)
{
  deformerDef *d = &modDoc.deformer;
  d->latticeVisible = !d->latticeVisible;
  logPrintInt("deform : visible = %d", d->latticeVisible);
  viewSetTool(TOOL_FREE_DEFORM);
  viewRefreshAll();
  return 1;
}
