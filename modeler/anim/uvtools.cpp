// The UV editor's selection and transform tools in the UV view, the two
// selections kept in step, and split and merge.
#include "uvtools.h"

#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <functional>

#include "actlog.h"
#include "draw.h"
#include "list.h"
#include "mat23.h"
#include "modobj.h"
#include "msgdlg.h"
#include "poly2d.h"
#include "projector.h"
#include "projint.h"
#include "projrec.h"
#include "uvint.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

// The manipulators' arm length in screen pixels at zoom 1.
static const float ARM = 50.0f;

// ---- shared helpers --------------------------------------------------------------------------

obj3dDef *uvMesh() { return modDoc.projectorObject ? &modDoc.projectorObject->mesh : NULL; }

// A NULL projector or a missing point array makes every index invalid, so callers may pass the
// current projector untested. This check has to precede any indexing of uvPoints by a stored
// number.
int uvPointValid(const txtProjDef *p, int i) { return p && p->uvPoints && i >= 0 && i < p->uvCount; }

// The tests run from the outside in: the record itself, its UV points, then its vertices, edge,
// faces and corners. Each index is proven before anything is read through it.
int uvSeamValid(const txtProjDef *p, const obj3dDef *mesh, int i)
{
  if (!p || !p->seams || i < 0 || i >= p->seamCount)
    return 0;
  const txtProjSeamDef &e = p->seams[i];
  if (!uvPointValid(p, e.uvA) || !uvPointValid(p, e.uvB))
    return 0;
  // Without a mesh only the projector's own side can be checked.
  if (!mesh)
    return 1;
  // This reads the face's corner count, so it may run only after the face index has passed its
  // range test; the order of the && chain below guarantees that.
  auto corner = [&](int face, int c) { return c >= 0 && c < mesh->faces[face].nbPoints; };
  return e.vertexA >= 0 && e.vertexA < mesh->nbVertices && e.vertexB >= 0 && e.vertexB < mesh->nbVertices &&
         e.edge >= 0 && e.edge < mesh->nbEdges && mesh->faces && e.face1 >= 0 && e.face1 < mesh->nbFaces &&
         e.face2 >= 0 && e.face2 < mesh->nbFaces && corner(e.face1, e.corner1A) && corner(e.face1, e.corner1B) &&
         corner(e.face2, e.corner2A) && corner(e.face2, e.corner2B);
}

// The list keeps plain integers in its pointer field. The result is a copy, so a caller can
// rewrite the selection while walking it.
std::vector<int> uvSelectionItems()
{
  std::vector<int> out;
  for (listDef *n = modDoc.uvSelection; n; n = n->next)
    out.push_back((int)(intptr_t)n->item);
  return out;
}

// The old list goes first and the items are appended as given, duplicates included; callers that
// need unique items pass them already filtered.
void uvSelectionSet(const std::vector<int> &items)
{
  listFree(&modDoc.uvSelection);
  for (int i : items)
    listAppend(&modDoc.uvSelection, (void *)(intptr_t)i);
}

// What an item means depends on the selection kind: a UV point index for vertices, a UV edge index
// for edges.
int uvSelectionHas(int item) { return listContains(&modDoc.uvSelection, (void *)(intptr_t)item); }

// Keeps the list free of duplicates, which the count of two or more used by the click and
// manipulator code relies on.
static void uvSelectionAdd(int item)
{
  if (!uvSelectionHas(item))
    listAppend(&modDoc.uvSelection, (void *)(intptr_t)item);
}

static void addOnce(std::vector<int> &v, int i)
{
  // A linear search that preserves first-come order: adding 4 to {4, 7} leaves it as it is.
  if (std::find(v.begin(), v.end(), i) == v.end())
    v.push_back(i);
}

// The order is stable while the selection is unchanged. Rotation and scaling depend on this,
// pairing the k-th point with its k-th saved start.
std::vector<int> uvSelectedPoints()
{
  std::vector<int> out;
  for (int i : uvSelectionItems())
    if (uvPointValid(modDoc.currentProjector, i))
      addOnce(out, i);
  return out;
}

// The faces hold their own texture positions, which face picking and the centre of a face
// selection read, so they are brought up to date before the redraw.
void uvPointsChanged()
{
  if (modDoc.currentProjector && uvMesh())
    projectorUvToFaces(modDoc.currentProjector, uvMesh());
  projectorRefreshAll();
}

void uvCursor(int which)
{
  viewSetCursor(which);
}

int uvShiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// The pick area is a square: from (100, 100), the point (105, 95) is near and (106, 100) is not.
int uvNear(int x, int y, int px, int py) { return abs(x - px) <= UV_PICK && abs(y - py) <= UV_PICK; }

// ---- the two selections ----------------------------------------------------------------------

int meshSelectionHas(int element)
{
  for (listDef *n = modDoc.selection; n; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    // Face records are compared by their position in their own object's face array; the other
    // kinds compare the stored index directly.
    if (modDoc.selKind == SEL_FACES) {
      if (s->object && s->face && s->face - s->object->mesh.faces == element)
        return 1;
    } else if (s->index == element) {
      return 1;
    }
  }
  return 0;
}

// When no record can be made the selection simply stays as it was. The new record always belongs
// to the edited object.
void uvAddRecord(int index, face3dDef *face)
{
  selectionDef *s = selectionNew(modDoc.projectorObject);
  if (!s)
    return;
  s->index = index;
  if (face)
    s->face = face;
  listAppend(&modDoc.selection, s);
}

// Rebuilds the mesh selection from the UV one through the projector's UV edges, which link each UV
// point to a mesh vertex. The selection kind must be set beforehand: only vertices and edges are
// translated, and with faces the mesh selection is left empty.
void meshSelectionFromUvSelection()
{
  selectionClear(&modDoc);
  txtProjDef *p = modDoc.currentProjector;
  obj3dDef *mesh = uvMesh();
  if (!p || !mesh)
    return;
  for (int item : uvSelectionItems()) {
    for (int i = 0; i < p->seamCount; i++) {
      if (!uvSeamValid(p, mesh, i))
        continue;
      const txtProjSeamDef &e = p->seams[i];
      if (modDoc.selKind == SEL_VERTICES) {
        // Several UV points can stand for one mesh vertex, and one point can end several UV edges,
        // hence the test that keeps a single record for each vertex.
        if (e.uvA == item && !meshSelectionHas(e.vertexA))
          uvAddRecord(e.vertexA, NULL);
        if (e.uvB == item && !meshSelectionHas(e.vertexB))
          uvAddRecord(e.vertexB, NULL);
      } else if (modDoc.selKind == SEL_EDGES && i == item && !meshSelectionHas(e.edge)) {
        // The item is the UV edge's index, while the record stores the mesh edge it lies on.
        uvAddRecord(e.edge, NULL);
      }
    }
  }
}

// The faces of the mesh selection, by index in the edited mesh.
static std::vector<int> selectedFaceIndices()
{
  std::vector<int> out;
  obj3dDef *mesh = uvMesh();
  for (listDef *n = modDoc.selection; n && mesh; n = n->next) {
    const selectionDef *s = (const selectionDef *)n->item;
    // The subtraction below is meaningful only for a pointer into this mesh's face array, so
    // records of other objects are passed over.
    if (s->face && s->object == modDoc.projectorObject) {
      int64_t i = s->face - mesh->faces;
      if (i >= 0 && i < mesh->nbFaces)
        out.push_back((int)i);
    }
  }
  return out;
}

// Averages the selection in whole texture pixels, by kind; an empty or wholly stale selection
// gives (0, 0). Every division truncates.
void uvSelectionCenter(int out[2])
{
  out[0] = out[1] = 0;
  txtProjDef *p = modDoc.currentProjector;
  obj3dDef *mesh = uvMesh();
  if (!p || !mesh)
    return;
  int su = 0, sv = 0, n = 0;
  if (modDoc.selKind == SEL_FACES) {
    for (int i : selectedFaceIndices()) {
      const face3dDef *f = &mesh->faces[i];
      // A face without texture positions has nothing to average, and one without corners would
      // divide by zero.
      if (!face3dTexturePos(f) || f->nbPoints < 1)
        continue;
      int fu = 0, fv = 0;
      for (int k = 0; k < f->nbPoints; k++)
        fu += face3dTexturePos(f)[k][0], fv += face3dTexturePos(f)[k][1];
      // Each face counts once whatever its number of corners: faces averaging u 10 and 21 give 31
      // / 2 = 15.
      su += fu / f->nbPoints, sv += fv / f->nbPoints, n++;
    }
  } else if (modDoc.selKind == SEL_VERTICES) {
    for (int i : uvSelectedPoints())
      su += p->uvPoints[i][0], sv += p->uvPoints[i][1], n++;
  } else if (modDoc.selKind == SEL_EDGES) {
    for (int i : uvSelectionItems()) {
      if (!uvSeamValid(p, mesh, i))
        continue;
      const int *a = p->uvPoints[p->seams[i].uvA], *b = p->uvPoints[p->seams[i].uvB];
      // The edge counts by its midpoint: ends at 3 and 6 give 4.
      su += (a[0] + b[0]) / 2, sv += (a[1] + b[1]) / 2, n++;
    }
  }
  if (n > 0)
    out[0] = su / n, out[1] = sv / n;
}

// Slot 0 holds the centre and slot 1 the direction of the frame's axis. Call it after the
// selection and its kind are final, since the centre comes from both.
void uvManipulatorReset()
{
  int c[2];
  uvSelectionCenter(c);
  modDoc.uvManipulator[0].x = (float)c[0];
  modDoc.uvManipulator[0].y = (float)c[1];
  modDoc.uvManipulator[1].x = 1.0f;
  modDoc.uvManipulator[1].y = 0.0f;
}

// Even-odd test: counts the outline's edges that cross the point's row to its right, an odd count
// meaning inside. In the square (0,0), (10,0), (10,10), (0,10), the point (4,5) has one such
// crossing, at u 10, and is inside.
int uvFaceContainsPoint(const face3dDef *f, const int uv[2])
{
  if (!f || !face3dTexturePos(f) || f->nbPoints < 3)
    return 0;
  int crossings = 0, n = f->nbPoints;
  for (int i = 0; i < n; i++) {
    // The modulo joins the last corner to the first, closing the outline.
    const int *pi = face3dTexturePos(f)[i], *pa = face3dTexturePos(f)[(i + 1) % n];
    if ((uv[1] >= pi[1] && uv[1] < pa[1]) || (pi[1] >= uv[1] && pa[1] < uv[1])) {
      if (pi[1] == pa[1])
        continue;
      // The right side is the edge's u at the point's row, in integer arithmetic.
      if (uv[0] < (pi[0] - pa[0]) * (uv[1] - pa[1]) / (pi[1] - pa[1]) + pa[0])
        crossings++;
    }
  }
  return crossings & 1;
}

// The UV points the selection moves: the points of the faces' seams (kind
// faces), the selected points, or the ends of the selected UV edges.
static std::vector<int> pointsOfSelection()
{
  std::vector<int> out;
  txtProjDef *p = modDoc.currentProjector;
  obj3dDef *mesh = uvMesh();
  if (!p || !mesh)
    return out;
  if (modDoc.selKind == SEL_FACES) {
    std::vector<int> faces = selectedFaceIndices();
    for (int i = 0; i < p->seamCount; i++) {
      if (!uvSeamValid(p, mesh, i))
        continue;
      const txtProjSeamDef &e = p->seams[i];
      if (std::find(faces.begin(), faces.end(), e.face1) != faces.end() ||
          std::find(faces.begin(), faces.end(), e.face2) != faces.end()) {
        // Neighbouring UV edges share points. Listing each point once matters because the
        // translation adds its delta for each entry.
        addOnce(out, e.uvA);
        addOnce(out, e.uvB);
      }
    }
  } else if (modDoc.selKind == SEL_VERTICES) {
    out = uvSelectedPoints();
  } else if (modDoc.selKind == SEL_EDGES) {
    for (int i : uvSelectionItems())
      if (uvSeamValid(p, mesh, i)) {
        addOnce(out, p->seams[i].uvA);
        addOnce(out, p->seams[i].uvB);
      }
  }
  return out;
}

// Returns 1 only when points were moved. A zero delta or an empty selection gives 0 and leaves
// everything alone. The faces are updated but no redraw is requested, so that remains for the
// caller.
int uvSelectionTranslate(const int delta[2])
{
  if (delta[0] == 0 && delta[1] == 0)
    return 0;
  std::vector<int> points = pointsOfSelection();
  if (points.empty())
    return 0;
  for (int i : points) {
    modDoc.currentProjector->uvPoints[i][0] += delta[0];
    modDoc.currentProjector->uvPoints[i][1] += delta[1];
  }
  projectorUvToFaces(modDoc.currentProjector, uvMesh());
  return 1;
}

// ---- choosing the tools ------------------------------------------------------------------------

// Keeps the first record of the mesh selection, naming index (and face when
// given), and frees the others.
static void keepFirstRecord(int index, face3dDef *face)
{
  // The surviving record keeps its object and is only given a new element; with an empty selection
  // nothing happens.
  selectionDef *first = selectionFirst(&modDoc);
  if (!first)
    return;
  first->index = index;
  if (face)
    first->face = face;
  // The records are freed before the nodes that point to them. Freeing the list from the second
  // node on then leaves the first as the whole selection.
  for (listDef *n = modDoc.selection->next; n; n = n->next)
    selectionFree((selectionDef *)n->item);
  listFree(&modDoc.selection->next);
}

// The first UV edge of a projector with a face list, for the tools that
// start on it; NULL otherwise.
static const txtProjSeamDef *firstSeam(const txtProjDef *p)
{
  return p && p->faces && p->seamCount > 0 && p->seams ? &p->seams[0] : NULL;
}

// The tool is stored before the rebuild so that whatever the rebuild consults is already the new
// tool. With refresh 0 no redraw is requested here.
static int chooseTool(int tool, int refresh)
{
  modDoc.toolId = tool;
  projectorRebuild();
  if (refresh)
    projectorRefreshAll();
  return 1;
}

// Arriving from another kind, the stored indices would name the wrong elements, so the selection
// shrinks to one vertex: the first UV edge's, or vertex 0. Within the vertex tools the selection
// is kept whole.
static int chooseVertexTool(int tool, int refresh)
{
  if (modDoc.selKind != SEL_VERTICES) {
    const txtProjSeamDef *e = firstSeam(modDoc.currentProjector);
    keepFirstRecord(e ? e->vertexA : 0, NULL);
    modDoc.selKind = SEL_VERTICES;
  }
  // This runs after the kind is set and the records rewritten, so the UV selection follows the new
  // elements.
  uvSelectFromMeshSelection();
  return chooseTool(tool, refresh);
}

int textureProjVtxSel() { return chooseVertexTool(TOOL_UV_VTX_SEL, 1); }
int textureProjVtxRectSel() { return chooseVertexTool(TOOL_UV_VTX_RECT, 0); }

int textureProjFaceSel()
{
  if (modDoc.selKind != SEL_FACES) {
    txtProjDef *p = modDoc.currentProjector;
    obj3dDef *mesh = uvMesh();
    std::vector<int> faces = projectorFaces(p, mesh);
    // With no candidate face the pointer is NULL, and keepFirstRecord then leaves the first
    // record's face unchanged.
    face3dDef *face = mesh && !faces.empty() ? &mesh->faces[faces[0]] : NULL;
    keepFirstRecord(0, face);
    modDoc.selKind = SEL_FACES;
  }
  uvSelectFromMeshSelection();
  return chooseTool(TOOL_UV_FACE_SEL, 1);
}

int textureProjEdgeSel()
{
  if (modDoc.selKind != SEL_EDGES) {
    const txtProjSeamDef *e = firstSeam(modDoc.currentProjector);
    // The record names a mesh edge; the UV edges that lie on it are found when the UV selection is
    // derived below.
    keepFirstRecord(e ? e->edge : 0, NULL);
    modDoc.selKind = SEL_EDGES;
  }
  uvSelectFromMeshSelection();
  return chooseTool(TOOL_UV_EDGE_SEL, 1);
}

// The selection and its kind are kept; only the frame is centred on it before the tool changes.
static int chooseTransform(int tool)
{
  uvManipulatorReset();
  return chooseTool(tool, 0);
}

int textureProjVtxMove() { return chooseTransform(TOOL_UV_VTX_MOVE); }
int textureProjVtxRot() { return chooseTransform(TOOL_UV_VTX_ROTATE); }
int textureProjVtxScale() { return chooseTransform(TOOL_UV_VTX_SCALE); }

// The selected items that name existing UV edges or points.
static std::vector<int> validItems(int edges)
{
  std::vector<int> out;
  // Items can outlive the UV points or edges they name, so each is checked in the way its kind
  // requires.
  for (int i : uvSelectionItems())
    if (edges ? uvSeamValid(modDoc.currentProjector, uvMesh(), i) : uvPointValid(modDoc.currentProjector, i))
      addOnce(out, i);
  return out;
}

// The current projector's UV points and seams, flat.
static std::vector<int> layoutOf(const txtProjDef *p)
{
  // The counts lead, so layouts with different numbers of points and edges cannot compare equal by
  // chance. Two points and one edge, both arrays present, give 2 + 4 + 11 = 17 integers.
  std::vector<int> out = {p->uvCount, p->seamCount};
  for (int i = 0; p->uvPoints && i < p->uvCount; i++)
    out.insert(out.end(), {p->uvPoints[i][0], p->uvPoints[i][1]});
  for (int i = 0; p->seams && i < p->seamCount; i++) {
    const txtProjSeamDef &e = p->seams[i];
    out.insert(out.end(), {e.uvA, e.uvB, e.vertexA, e.vertexB, e.edge, e.face1, e.corner1A, e.corner1B, e.face2,
                           e.corner2A, e.corner2B});
  }
  return out;
}

// Runs a command on the UV layout under its own undo step, which is
// dropped when the layout comes out as it was.
static void layoutStep(const char *message, const std::function<void()> &edit)
{
  // The copy and the undo step are both taken before the edit, the only moment the old layout is
  // still there.
  std::vector<int> before = layoutOf(modDoc.currentProjector);
  int recorded = projectorUndoStep(message, modDoc.toolId);
  edit();
  // Without a step recorded here, dropping the last one would remove an earlier command's step.
  if (recorded && layoutOf(modDoc.currentProjector) == before)
    viewUndoDropLast();
}

int textureProjEdgeSplit()
{
  if (modDoc.toolId == TOOL_UV_EDGE_SEL && modDoc.selKind == SEL_EDGES) {
    // The undo step is taken only when at least one selected UV edge still exists, so a stale
    // selection leaves no trace.
    std::vector<int> seams = validItems(1);
    if (!seams.empty() && uvMesh())
      layoutStep("Split UV", [&] {
        projectorSplitUvSeams(modDoc.currentProjector, seams.data(), (int)seams.size(), uvMesh());
      });
  } else {
    warningDialog("Split UV", "Please, Select edges!", "Ok", NULL, NULL);
  }
  // The rebuild and redraw run after the warning as well as after a split.
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

int textureProjVtxMerge()
{
  // The lasso tool is accepted too, as it also selects UV points.
  if ((modDoc.toolId == TOOL_UV_VTX_SEL || modDoc.toolId == TOOL_UV_VTX_RECT) && modDoc.selKind == SEL_VERTICES) {
    std::vector<int> points = validItems(0);
    if (!points.empty() && uvMesh())
      layoutStep("Merge UV", [&] {
        projectorMergeUvPoints(modDoc.currentProjector, points.data(), (int)points.size(), uvMesh());
      });
    // The merge renumbers the UV points: the selection follows the vertices.
    uvSelectFromMeshSelection();
    // The centre is recomputed from the renewed selection, since the old indices no longer name
    // the same points.
    uvManipulatorReset();
    modDoc.toolId = TOOL_UV_VTX_SEL;
  } else {
    warningDialog("Merge UV", "Please, Select uv vertices!", "Ok", NULL, NULL);
  }
  projectorRebuild();
  projectorRefreshAll();
  return 1;
}

// ---- the tools' shared state ---------------------------------------------------------------------

static struct {
  int grabbed;                  // point, edge or manipulator state; -1 none
  int pressX, pressY;           // screen point of the press
  int manip;                    // the vertex tool's manipulator state
  int lastX, lastY;             // the lasso's last screen point
  int lassoOn;                  // 1 while a lasso is drawn
  std::vector<std::array<int, 2>> lasso;   // texture points
  std::vector<std::array<float, 2>> saved; // selected points at a rotation's or scaling's start
  std::array<int, 2> edgeStart[2];         // a grabbed UV edge's points at the press
  int edgePressUv[2];                      // texture point of that press
  // What a drag the views end puts back: the projector pressed on (NULL
  // outside a drag), its UV points, edited mark and the manipulator as the
  // press left them.
  txtProjDef *pressed;
  std::vector<std::array<int, 2>> pointsAtPress;
  int editedAtPress;
  point3dDef manipulatorAtPress[16];
} st = {-1, 0, 0, -1, 0, 0, 0, {}, {}, {}, {0, 0}, NULL, {}, 0, {}};

// The manipulator is copied and compared as one block of bytes, so both arrays must have the same
// size.
static_assert(sizeof st.manipulatorAtPress == sizeof modDoc.uvManipulator, "the manipulator's slots");

// A NULL projector marks that no drag is under way, so a later cancel restores nothing. Shrinking
// gives back the memory of a large layout, which clearing alone would keep.
static void forgetPress()
{
  st.pressed = NULL;
  st.pointsAtPress.clear();
  st.pointsAtPress.shrink_to_fit();
}

// Runs after the press has been handled, so the snapshot includes any frame reset made by a click
// selection. It needs a current projector, which uvViewTool has already checked.
static void keepPress()
{
  forgetPress();
  txtProjDef *p = modDoc.currentProjector;
  st.pressed = p;
  for (int i = 0; p->uvPoints && i < p->uvCount; i++)
    st.pointsAtPress.push_back({p->uvPoints[i][0], p->uvPoints[i][1]});
  st.editedAtPress = p->uvEdited;
  memcpy(st.manipulatorAtPress, modDoc.uvManipulator, sizeof st.manipulatorAtPress);
}

// 1 while the projector pressed on has its UV points and edited mark as the
// press left them.
static int asPressed()
{
  txtProjDef *p = modDoc.currentProjector;
  // The count is compared before the loop because the saved points are indexed by the current
  // count. The manipulator is left out: dragging only its centre still counts as an unchanged
  // layout.
  if (!p || p != st.pressed || p->uvEdited != st.editedAtPress || p->uvCount != (int)st.pointsAtPress.size())
    return 0;
  for (int i = 0; p->uvPoints && i < p->uvCount; i++)
    if (p->uvPoints[i][0] != st.pointsAtPress[i][0] || p->uvPoints[i][1] != st.pointsAtPress[i][1])
      return 0;
  return 1;
}

void uvToolsCancel()
{
  txtProjDef *p = modDoc.currentProjector;
  // The points are put back only into the same projector with the same number of points; otherwise
  // the saved positions would land on unrelated ones.
  if (p && p == st.pressed && p->uvPoints && p->uvCount == (int)st.pointsAtPress.size()) {
    // A frame that moved alone also needs the redraw, so the comparison starts with it.
    bool moved = memcmp(modDoc.uvManipulator, st.manipulatorAtPress, sizeof st.manipulatorAtPress) != 0;
    for (int i = 0; i < p->uvCount; i++) {
      moved = moved || p->uvPoints[i][0] != st.pointsAtPress[i][0] || p->uvPoints[i][1] != st.pointsAtPress[i][1];
      p->uvPoints[i][0] = st.pointsAtPress[i][0];
      p->uvPoints[i][1] = st.pointsAtPress[i][1];
    }
    // The frame is restored before the refresh, so the redraw shows it where the press found it.
    memcpy(modDoc.uvManipulator, st.manipulatorAtPress, sizeof st.manipulatorAtPress);
    if (moved)
      uvPointsChanged();
  }
  // The press and its step are dropped even when nothing could be restored.
  forgetPress();
  viewDropPressStep();
}

// Forgets a drag without undoing it: points already moved stay moved, so uvToolsCancel has to come
// first if they should go back. The grabbed edge's starting values are not cleared because each
// grab writes them anew.
void uvToolsReset()
{
  forgetPress();
  st.grabbed = st.manip = -1;
  st.pressX = st.pressY = st.lastX = st.lastY = 0;
  st.lassoOn = 0;
  st.lasso.clear();
  st.lasso.shrink_to_fit();
  st.saved.clear();
  st.saved.shrink_to_fit();
}

// ---- manipulators ---------------------------------------------------------------------------------

static int handleUnder(const uvPlaceDef &pl, int slot, int x, int y)
{
  int sx, sy;
  // Handles are stored in texture coordinates and converted at each test, which keeps the pick box
  // the same size on screen at any zoom.
  const point3dDef &h = modDoc.uvManipulator[slot];
  uvToScreen(pl, h.x, h.y, &sx, &sy);
  return uvNear(x, y, sx, sy);
}

// Positions are stored in the order of uvSelectedPoints, so the selection must not change between
// this call and the last drag.
static void saveStart()
{
  st.saved.clear();
  for (int i : uvSelectedPoints())
    st.saved.push_back({(float)modDoc.currentProjector->uvPoints[i][0], (float)modDoc.currentProjector->uvPoints[i][1]});
}

// The selected points become m applied to their saved starts, truncated.
static void applyToSaved(const mat23Def &m)
{
  std::vector<int> points = uvSelectedPoints();
  // Each drag starts again from the saved positions, so truncation does not build up. Scaling 5 by
  // 0.5 gives 2, and returning to factor 1 gives 5 again, where working from the moved point would
  // give 2.
  for (size_t k = 0; k < points.size() && k < st.saved.size(); k++) {
    float q[2] = {st.saved[k][0], st.saved[k][1]};
    vec2dTransform(q, &m);
    modDoc.currentProjector->uvPoints[points[k]][0] = viewTrunc(q[0]);
    modDoc.currentProjector->uvPoints[points[k]][1] = viewTrunc(q[1]);
  }
  projectorUvToFaces(modDoc.currentProjector, uvMesh());
  projectorRefreshAll();
}

// T(c) x inner x T(-c).
static mat23Def aboutCentre(const mat23Def &inner)
{
  const point3dDef &c = modDoc.uvManipulator[0];
  mat23Def m, t;
  // The centre is brought to the origin first and taken back last, so it stays fixed. With centre
  // (10, 10) and scale 2, the point (12, 10) becomes (2, 0), then (4, 0), then (14, 10).
  mat23Translate(&m, -c.x, -c.y);
  mat23Mul(&m, &inner);
  mat23Mul(&m, mat23Translate(&t, c.x, c.y));
  return m;
}

static void centreInfo(graphObjDef *view, const char *head, float value)
{
  // A NULL head shows the centre alone and ignores value.
  const point3dDef &c = modDoc.uvManipulator[0];
  if (head)
    viewInfof(view, "%s=%g\ncenter :\nu=%d\nv=%d", head, value, viewTrunc(c.x), viewTrunc(c.y));
  else
    viewInfof(view, "center :\nu=%d\nv=%d", viewTrunc(c.x), viewTrunc(c.y));
}

// Only the pivot moves, to a whole texture pixel; the UV points stay, and the next rotation or
// scaling works about the new place.
static void dragCentre(graphObjDef *view, const uvPlaceDef &pl, int x, int y)
{
  int t[2];
  uvFromScreen(pl, x, y, t);
  modDoc.uvManipulator[0].x = (float)t[0];
  modDoc.uvManipulator[0].y = (float)t[1];
  projectorRefreshAll();
  centreInfo(view, NULL, 0.0f);
}

// Returns 1 when the event was used; on 0 the caller offers it to another tool or drops its grab.
// State 5 moves along both axes, 2 along u only and 3 along v only.
int uvMoveManipulator(int event, int x, int y, int *state, int *pressX, int *pressY, graphObjDef *view)
{
  uvPlaceDef pl = uvPlace(view);
  static const int slots[3] = {12, 3, 6}, states[3] = {5, 2, 3};
  if (event == VIEW_EV_HOVER || event == VIEW_EV_LEFT_DOWN) {
    // Where handles overlap, the first in the table wins, which is the one for both axes.
    for (int i = 0; i < 3; i++)
      if (handleUnder(pl, slots[i], x, y)) {
        if (event == VIEW_EV_HOVER) {
          uvCursor(VIEW_CURSOR_MOVE);
        } else {
          *state = states[i];
          *pressX = x, *pressY = y;
        }
        return 1;
      }
    return 0;
  }
  // Drags and releases are taken only in this manipulator's own states. The vertex tool shares one
  // state among all three manipulators, so foreign ones must pass through.
  if ((event != VIEW_EV_DRAG && event != VIEW_EV_LEFT_UP) || (*state != 5 && *state != 2 && *state != 3))
    return 0;
  if (event == VIEW_EV_LEFT_UP) {
    *state = -1;
    uvCursor(VIEW_CURSOR_VIEW);
    return 1;
  }
  float p[2];
  uvFromScreenF(pl, x, y, p);
  const point3dDef &h = modDoc.uvManipulator[*state == 5 ? 12 : *state == 2 ? 3 : 6];
  // The step is measured from the handle's present position, not from the press: a pointer at u
  // 37.8 with the handle at 30 gives 7. The locked axis gets 0.
  int du = *state != 3 ? viewTrunc(p[0] - h.x) : 0;
  int dv = *state != 2 ? viewTrunc(p[1] - h.y) : 0;
  for (int i : uvSelectedPoints()) {
    modDoc.currentProjector->uvPoints[i][0] += du;
    modDoc.currentProjector->uvPoints[i][1] += dv;
  }
  // The centre moves by the same whole amounts as the points, so the two stay together.
  modDoc.uvManipulator[0].x += (float)du;
  modDoc.uvManipulator[0].y += (float)dv;
  uvPointsChanged();
  viewInfof(view, "vertex :\nu=%d\nv=%d", viewTrunc(modDoc.uvManipulator[0].x), viewTrunc(modDoc.uvManipulator[0].y));
  return 1;
}

// The release shared by rotation and scaling.
static void endTransform(int *state)
{
  // The state returns to -1 so that the next release is not taken for the end of another
  // transform.
  st.saved.clear();
  *state = -1;
  uvCursor(VIEW_CURSOR_VIEW);
}

// State 1 drags the centre, 6 turns by the handle on the axis and 7 by the one a quarter turn
// away. The current angle is always relative to the press.
int uvRotateManipulator(int event, int x, int y, int *state, int *pressX, int *pressY, graphObjDef *view)
{
  uvPlaceDef pl = uvPlace(view);
  point3dDef *m = modDoc.uvManipulator;
  if (event == VIEW_EV_HOVER || event == VIEW_EV_LEFT_DOWN) {
    // The centre is tested first and so wins over a turning handle lying under the same pixel.
    int hit = handleUnder(pl, 0, x, y) ? 1 : handleUnder(pl, 4, x, y) ? 6 : handleUnder(pl, 7, x, y) ? 7 : -1;
    if (hit < 0)
      return 0;
    if (event == VIEW_EV_HOVER) {
      uvCursor(hit == 1 ? VIEW_CURSOR_MOVE : VIEW_CURSOR_TURN);
      return 1;
    }
    *state = hit;
    *pressX = x, *pressY = y;
    // Dragging the centre leaves the points alone, so their starts are needed only for a turn.
    if (hit != 1)
      saveStart();
    return 1;
  }
  // Any state from 0 up ends here. In the vertex tool, where this is asked before scaling, it also
  // closes a scaling, whose release does the same shared work.
  if (event == VIEW_EV_LEFT_UP && *state >= 0) {
    endTransform(state);
    // The turn is now contained in the points, so the axis goes back to u and the next turn starts
    // at angle 0.
    m[1].x = 1.0f, m[1].y = 0.0f;
    projectorRefreshAll();
    return 1;
  }
  if (event != VIEW_EV_DRAG)
    return 0;
  if (*state == 1) {
    dragCentre(view, pl, x, y);
    return 1;
  }
  if (*state != 6 && *state != 7)
    return 0;
  float p[2], d[2];
  uvFromScreenF(pl, x, y, p);
  // State 6 uses the direction from the centre to the pointer. State 7 turns that direction back a
  // quarter first, so a pointer 20 pixels along v gives (20, 0), angle 0, and both handles share
  // the code below.
  if (*state == 6)
    d[0] = p[0] - m[0].x, d[1] = p[1] - m[0].y;
  else
    d[0] = p[1] - m[0].y, d[1] = m[0].x - p[0];
  vec2dNormalize(d);
  m[1].x = d[0], m[1].y = d[1];
  // Rounding can leave the normalized value slightly beyond 1, where acosf has no result, hence
  // the clamp. acosf covers only 0 to 180 degrees; the sign of the other component selects the
  // remaining half.
  int a = (int)lroundf(acosf(std::max(-1.0f, std::min(1.0f, d[0]))) * 180.0f / (float)M_PI);
  if (a != 0 && (*state == 6 ? d[1] > 0.0f : d[1] < 0.0f))
    a = 360 - a;
  mat23Def r;
  // The two states measure in opposite senses, so state 6 is inverted here. A pointer straight
  // along +v gives a = 90, then 270, and a rotation of 90.
  mat23Rotate(&r, *state == 6 ? 360 - a : a);
  // State 6 would otherwise ask for 360 degrees; the identity keeps the saved positions exact, so
  // truncation cannot shift a point by one pixel.
  if (a == 0)
    mat23Identity(&r);
  applyToSaved(aboutCentre(r));
  viewInfof(view, "angle=%d\ncenter :\nu=%d\nv=%d", a, viewTrunc(m[0].x), viewTrunc(m[0].y));
  return 1;
}

// State 1 drags the centre, 10 scales along u, 11 along v, 13 along both independently and 14
// along both by one factor. Factors apply to the positions saved at the press.
int uvScaleManipulator(int event, int x, int y, int *state, int *pressX, int *pressY, graphObjDef *view)
{
  uvPlaceDef pl = uvPlace(view);
  point3dDef *m = modDoc.uvManipulator;
  static const int slots[5] = {0, 5, 8, 14, 15}, states[5] = {1, 10, 11, 13, 14};
  if (event == VIEW_EV_HOVER || event == VIEW_EV_LEFT_DOWN) {
    for (int i = 0; i < 5; i++) {
      if (!handleUnder(pl, slots[i], x, y))
        continue;
      if (event == VIEW_EV_HOVER) {
        uvCursor(i == 0 ? VIEW_CURSOR_MOVE : VIEW_CURSOR_SCALE);
      } else {
        *state = states[i];
        *pressX = x, *pressY = y;
        // Entry 0 is the centre, whose drag needs no saved points.
        if (i > 0)
          saveStart();
      }
      return 1;
    }
    return 0;
  }
  if (event == VIEW_EV_LEFT_UP && *state >= 0) {
    endTransform(state);
    return 1;
  }
  if (event != VIEW_EV_DRAG)
    return 0;
  if (*state == 1) {
    dragCentre(view, pl, x, y);
    return 1;
  }
  float p[2];
  uvFromScreenF(pl, x, y, p);
  const point3dDef &c = m[0];
  // A ratio over a handle that sits on the centre's line stays 1.
  auto ratio = [](float num, float den) { return den != 0.0f ? num / den : 1.0f; };
  // An axis that the active handle does not control keeps the factor 1.
  float sx = 1.0f, sy = 1.0f;
  switch (*state) {
    // The distance from the centre is compared with the arm's length: 75 texture pixels give 1.5,
    // and a pointer on the other side of the centre gives a negative factor, which mirrors the
    // points.
    case 10: sx = (p[0] - c.x) / ARM; break;
    case 11: sy = (p[1] - c.y) / ARM; break;
    case 13:
    case 14: {
      const point3dDef &h = m[*state == 13 ? 14 : 15];
      // With the handle 40 pixels from the centre on both axes and the pointer at 60 and 20, the
      // factors are 1.5 and 0.5; state 14 then uses the larger, 1.5, for both.
      sx = ratio(p[0] - c.x, h.x - c.x);
      sy = ratio(p[1] - c.y, h.y - c.y);
      if (*state == 14)
        sx = sy = std::max(sx, sy);
      break;
    }
    // Reached with no handle held or in another manipulator's state, before any point is touched.
    default: return 0;
  }
  mat23Def s;
  mat23Scale(&s, sx, sy);
  applyToSaved(aboutCentre(s));
  if (*state == 10)
    centreInfo(view, "sx", sx);
  else if (*state == 11)
    centreInfo(view, "sy", sy);
  else if (*state == 13)
    viewInfof(view, "sx=%g\nsy=%g", sx, sy);
  else
    centreInfo(view, "s", sx);
  return 1;
}

// ---- tool 1025: points -----------------------------------------------------------------------------

static int pointUnder(const uvPlaceDef &pl, int i, int x, int y)
{
  // The index is not checked here: callers take it from uvSelectedPoints or from a loop below the
  // point count.
  const int *q = modDoc.currentProjector->uvPoints[i];
  int sx, sy;
  uvToScreen(pl, (float)q[0], (float)q[1], &sx, &sy);
  return uvNear(x, y, sx, sy);
}

// When several selected points lie under the pointer, the one selected earliest is returned.
static int selectedPointUnder(const uvPlaceDef &pl, int x, int y)
{
  for (int i : uvSelectedPoints())
    if (pointUnder(pl, i, x, y))
      return i;
  return -1;
}

// The log lines of a click selection.
struct clickLogsDef {
  // Each is a format with a single integer, the item's index.
  const char *add, *remove, *select;
};

// A click on the items under the pointer, in index order: with Shift each
// is added, or removed while at least two are selected; without, the first
// empties the selection and each is added.  The last item, -1 for none.
static int clickSelect(int count, const std::function<int(int)> &under, const clickLogsDef &logs, int manipulator)
{
  // Coincident items are all handled in one click. Without Shift, items 3 and 8 under the pointer
  // leave both selected and return 8.
  int last = -1, first = 1;
  char line[80];
  for (int i = 0; i < count; i++) {
    if (!under(i))
      continue;
    if (uvShiftHeld()) {
      if (!uvSelectionHas(i)) {
        uvSelectionAdd(i);
        logPrintInt(logs.add, i);
      } else if (listCount(modDoc.uvSelection) >= 2) {
        // Removal requires a second selected item, so Shift-clicking cannot empty the selection.
        listRemove(&modDoc.uvSelection, (void *)(intptr_t)i);
        logPrintInt(logs.remove, i);
      }
    } else {
      snprintf(line, sizeof line, logs.select, i);
      logPrint(line);
      // The old selection is dropped only at the first hit, so a click on empty space leaves it
      // intact.
      if (first)
        listFree(&modDoc.uvSelection);
      first = 0;
      uvSelectionAdd(i);
    }
    if (manipulator)
      uvManipulatorReset();
    last = i;
  }
  // The mesh selection is rebuilt once, after all items under the pointer have been settled.
  if (last >= 0) {
    meshSelectionFromUvSelection();
    projectorRefreshAll();
  }
  return last;
}

// The frame of the point and edge tools: over a selected item (under, -1
// for none) the move cursor shows; a press on one grabs it (grabbed then
// notes where it started) and drags move it (drag); a press elsewhere, or a
// release where the grab's press was, selects by click (select); a release
// after motion marks the projection edited.
static int grabTool(int event, int x, int y, const std::function<int()> &under, const std::function<void()> &grabbed,
                    const std::function<void()> &drag, const std::function<void()> &select)
{
  switch (event) {
    case VIEW_EV_HOVER:
      if (under() >= 0) {
        uvCursor(VIEW_CURSOR_MOVE);
      } else {
        // Hovering away from the selected items clears any grab left over.
        st.grabbed = -1;
        uvCursor(VIEW_CURSOR_VIEW);
      }
      break;
    case VIEW_EV_LEFT_DOWN:
      // A press on a selected item does not select yet, because it may begin a drag; the release
      // decides. A press elsewhere grabs nothing and selects at once.
      st.grabbed = under();
      if (st.grabbed >= 0) {
        st.pressX = x, st.pressY = y;
        grabbed();
        break;
      }
      uvCursor(VIEW_CURSOR_VIEW);
      select();
      break;
    case VIEW_EV_DRAG: drag(); break;
    case VIEW_EV_LEFT_UP:
      // Without a grab the press has already selected, and selecting again would undo a Shift
      // toggle.
      if (st.grabbed < 0)
        break;
      st.grabbed = -1;
      uvCursor(VIEW_CURSOR_VIEW);
      // Only the end points are compared, so a drag that returns to the pixel of the press counts
      // as a click.
      if (x != st.pressX || y != st.pressY)
        modDoc.currentProjector->uvEdited = 1;
      else
        select();
      break;
    default: break;
  }
  return 1;
}

static void selectPoints(graphObjDef *view, const uvPlaceDef &pl, int x, int y)
{
  txtProjDef *p = modDoc.currentProjector;
  static const clickLogsDef logs = {"uv: add point # %d to seleted", "uv: remove point # %d from selected",
                                    "uv: select point %d"};
  // A missing point array is treated as zero points, so the hit test never runs on it.
  int last = clickSelect(p->uvPoints ? p->uvCount : 0, [&](int i) { return pointUnder(pl, i, x, y); }, logs, 1);
  if (last >= 0)
    viewInfof(view, "uv :\nu=%d\nv=%d", p->uvPoints[last][0], p->uvPoints[last][1]);
}

static int pointTool(int event, int x, int y, graphObjDef *view)
{
  uvPlaceDef pl = uvPlace(view);
  // The manipulators get the event first, and only with two or more items selected. Moving comes
  // before rotation and rotation before scaling, so a press on the centre handle goes to rotation.
  if (viewOf(view)->showManipulators && listCount(modDoc.uvSelection) >= 2) {
    if (uvMoveManipulator(event, x, y, &st.manip, &st.pressX, &st.pressY, view) ||
        uvRotateManipulator(event, x, y, &st.manip, &st.pressX, &st.pressY, view) ||
        uvScaleManipulator(event, x, y, &st.manip, &st.pressX, &st.pressY, view))
      return 1;
  }
  // No manipulator took the event, so the point under the pointer can be grabbed instead.
  st.manip = -1;
  txtProjDef *p = modDoc.currentProjector;
  return grabTool(
      event, x, y, [&] { return selectedPointUnder(pl, x, y); }, [] {},
      [&] {
        // The index was noted at the press and is checked again before writing through it.
        if (st.grabbed >= 0 && uvPointValid(p, st.grabbed)) {
          // The point jumps to the texture pixel under the pointer, so nothing had to be saved at
          // the grab.
          uvFromScreen(pl, x, y, p->uvPoints[st.grabbed]);
          uvPointsChanged();
          viewInfof(view, "vertex :\nu=%d\nv=%d", p->uvPoints[st.grabbed][0], p->uvPoints[st.grabbed][1]);
        }
      },
      [&] { selectPoints(view, pl, x, y); });
}

// ---- tool 1026: lasso ---------------------------------------------------------------------------------

static int lassoTool(int event, int x, int y, graphObjDef *view)
{
  uvPlaceDef pl = uvPlace(view);
  int t[2];
  // The outline is kept in texture coordinates, the same space as the UV points it is tested
  // against.
  uvFromScreen(pl, x, y, t);
  txtProjDef *p = modDoc.currentProjector;
  if (event == VIEW_EV_LEFT_DOWN) {
    st.lastX = x, st.lastY = y;
    st.lasso.assign(1, {t[0], t[1]});
    st.lassoOn = 1;
    projectorRefreshAll();
    viewInfof(view, "uv :\nu=%d\nv=%d", t[0], t[1]);
  } else if (event == VIEW_EV_DRAG && st.lassoOn) {
    setColor(215);
    // Only the newest segment is drawn; the earlier ones are already on the screen.
    drawLine(st.lastX, st.lastY, x, y);
    st.lastX = x, st.lastY = y;
    st.lasso.push_back({t[0], t[1]});
    viewInfof(view, "uv :\nu=%d\nv=%d", t[0], t[1]);
  } else if (event == VIEW_EV_LEFT_UP && st.lassoOn) {
    st.lassoOn = 0;
    poly2dDef *poly = poly2dNew((int)st.lasso.size());
    // Shift starts from the present selection, so the lasso adds to it; otherwise only enclosed
    // points are chosen.
    std::vector<int> chosen = uvShiftHeld() ? uvSelectionItems() : std::vector<int>();
    if (poly) {
      for (size_t i = 0; i < st.lasso.size(); i++)
        poly->points[i] = {(float)st.lasso[i][0], (float)st.lasso[i][1]};
      for (int i = 0; i < p->uvCount && p->uvPoints; i++) {
        float q[2] = {(float)p->uvPoints[i][0], (float)p->uvPoints[i][1]};
        if (poly2dContainsPoint(q, poly))
          addOnce(chosen, i);
      }
    }
    st.lasso.clear();
    poly2dFree(poly);
    // A lasso that catches nothing leaves the old selection in place.
    if (!chosen.empty()) {
      // The UV selection is written first because both the frame's centre and the mesh selection
      // are derived from it.
      uvSelectionSet(chosen);
      uvManipulatorReset();
      meshSelectionFromUvSelection();
      projectorRefreshAll();
      viewInfof(view, "nb uvs :\n%d", (int)chosen.size());
    }
  }
  return 1;
}

// ---- tool 1030: faces -----------------------------------------------------------------------------------

static int faceTool(int event, int x, int y, graphObjDef *view)
{
  if (event != VIEW_EV_LEFT_DOWN)
    return 1;
  obj3dDef *mesh = uvMesh();
  int t[2];
  uvFromScreen(uvPlace(view), x, y, t);
  int hit = 0;
  // Faces can overlap in the texture, and the loop visits every one under the pointer. Shift
  // toggles each; without it each hit replaces the previous, so the last one remains.
  for (int i : projectorFaces(modDoc.currentProjector, mesh)) {
    face3dDef *f = &mesh->faces[i];
    if (face3dHidden(f) || !uvFaceContainsPoint(f, t))
      continue;
    hit = 1;
    if (uvShiftHeld()) {
      listDef *named = NULL;
      for (listDef *n = modDoc.selection; n && !named; n = n->next)
        if (((selectionDef *)n->item)->face == f)
          named = n;
      if (named) {
        logPrintInt("uv: remove face # %d from selection", i);
        // The record is taken from the node before the node is removed, then freed separately.
        selectionDef *s = (selectionDef *)named->item;
        listRemoveId(&modDoc.selection, named->id);
        selectionFree(s);
      } else {
        uvAddRecord(0, f);
        logPrintInt("uv: add face # %d to selection", i);
      }
    } else {
      logPrintInt("uv: select face nu %d", i);
      selectionClear(&modDoc);
      uvAddRecord(0, f);
    }
  }
  if (hit) {
    // Faces were picked in the mesh selection, so the UV selection follows it here, once for all
    // hits.
    uvSelectFromMeshSelection();
    uvPointsChanged();
  }
  return 1;
}

// ---- tool 1031: UV edges -----------------------------------------------------------------------------

static int edgeUnder(const uvPlaceDef &pl, int i, int x, int y)
{
  // The UV edge must already have passed uvSeamValid, as its point indices are used unchecked.
  const txtProjDef *p = modDoc.currentProjector;
  const int *a = p->uvPoints[p->seams[i].uvA], *b = p->uvPoints[p->seams[i].uvB];
  // The sum is scaled before it is halved, which keeps half pixels: ends at 3 and 4 at zoom 2 give
  // 7, while halving in integers first would give 6.
  int mx = pl.ox + viewTrunc((float)(a[0] + b[0]) * pl.zoom / 2.0f);
  int my = pl.oy + viewTrunc((float)(a[1] + b[1]) * pl.zoom / 2.0f);
  return uvNear(x, y, mx, my);
}

static int selectedEdgeUnder(const uvPlaceDef &pl, int x, int y)
{
  // Selected items are validated before their geometry is read, since an item may name an edge
  // that no longer exists.
  for (int i : uvSelectionItems())
    if (uvSeamValid(modDoc.currentProjector, uvMesh(), i) && edgeUnder(pl, i, x, y))
      return i;
  return -1;
}

static void selectEdges(graphObjDef *view, const uvPlaceDef &pl, int x, int y)
{
  txtProjDef *p = modDoc.currentProjector;
  static const clickLogsDef logs = {"uv: add uv edge # %d to seleted list", "uv: remove uv edge # %d from sel list",
                                    "uv: select uv edge %d"};
  // The manipulator flag is 0, so selecting UV edges does not recentre the frame.
  int last = clickSelect(
      p->seamCount, [&](int i) { return uvSeamValid(p, uvMesh(), i) && edgeUnder(pl, i, x, y); }, logs, 0);
  if (last >= 0)
    viewInfof(view, "edge :\nnum=%d", last);
}

static int edgeTool(int event, int x, int y, graphObjDef *view)
{
  uvPlaceDef pl = uvPlace(view);
  txtProjDef *p = modDoc.currentProjector;
  return grabTool(
      event, x, y, [&] { return selectedEdgeUnder(pl, x, y); },
      [&] {
        const txtProjSeamDef &e = p->seams[st.grabbed];
        // Both ends and the pointer's texture pixel are noted together, so each drag can be
        // computed from the press.
        st.edgeStart[0] = {p->uvPoints[e.uvA][0], p->uvPoints[e.uvA][1]};
        st.edgeStart[1] = {p->uvPoints[e.uvB][0], p->uvPoints[e.uvB][1]};
        uvFromScreen(pl, x, y, st.edgePressUv);
      },
      [&] {
        // The grabbed edge's two points follow the pointer from where they were.
        if (st.grabbed < 0 || !uvSeamValid(p, uvMesh(), st.grabbed))
          return;
        int t[2];
        uvFromScreen(pl, x, y, t);
        // Each coordinate is its start plus the pointer's whole travel: start 10, press at 12 and
        // pointer at 20 give 18. The edge keeps its length and direction because both ends receive
        // the same travel.
        const txtProjSeamDef &e = p->seams[st.grabbed];
        int ends[2] = {e.uvA, e.uvB};
        for (int k = 0; k < 2; k++)
          for (int a = 0; a < 2; a++)
            p->uvPoints[ends[k]][a] = st.edgeStart[k][a] + t[a] - st.edgePressUv[a];
        uvPointsChanged();
        const int *ua = p->uvPoints[e.uvA], *ub = p->uvPoints[e.uvB];
        viewInfof(view, "vertex :\nu=%d\nv=%d", (ua[0] + ub[0]) / 2, (ua[1] + ub[1]) / 2);
      },
      [&] { selectEdges(view, pl, x, y); });
}

// ---- dispatch --------------------------------------------------------------------------------------------

static int toolEvent(int event, int x, int y, graphObjDef *view)
{
  // The three transform tools share one signature and keep their state in st.grabbed, whereas the
  // vertex tool gives the same functions st.manip.
  int (*manipulator)(int, int, int, int *, int *, int *, graphObjDef *) = NULL;
  switch (modDoc.toolId) {
    case TOOL_UV_VTX_SEL: return pointTool(event, x, y, view);
    case TOOL_UV_VTX_RECT: return lassoTool(event, x, y, view);
    case TOOL_UV_FACE_SEL: return faceTool(event, x, y, view);
    case TOOL_UV_EDGE_SEL: return edgeTool(event, x, y, view);
    case TOOL_UV_VTX_MOVE: manipulator = uvMoveManipulator; break;
    case TOOL_UV_VTX_ROTATE: manipulator = uvRotateManipulator; break;
    case TOOL_UV_VTX_SCALE: manipulator = uvScaleManipulator; break;
    default: return 1;
  }
  // An event the manipulator declines, such as a press or hover away from its handles, also ends
  // any grab.
  if (!manipulator(event, x, y, &st.grabbed, &st.pressX, &st.pressY, view)) {
    st.grabbed = -1;
    uvCursor(VIEW_CURSOR_VIEW);
  }
  return 1;
}

// The step of a press that grabbed a UV point or edge or a manipulator's
// handle, whose drag moves UV points; NULL for a press that only selects.
static const char *pressStepMessage()
{
  switch (modDoc.toolId) {
    case TOOL_UV_VTX_SEL:
      // This tool can hold either a single point or a manipulator handle, so both states are
      // looked at.
      return st.grabbed >= 0 || st.manip >= 0 ? "Move UV points" : NULL;
    case TOOL_UV_EDGE_SEL: return st.grabbed >= 0 ? "Move UV edge" : NULL;
    case TOOL_UV_VTX_MOVE: return st.grabbed >= 0 ? "Move UV points" : NULL;
    case TOOL_UV_VTX_ROTATE: return st.grabbed >= 0 ? "Rotate UV points" : NULL;
    case TOOL_UV_VTX_SCALE: return st.grabbed >= 0 ? "Scale UV points" : NULL;
    default: return NULL;
  }
}

int uvViewTool(int event, int x, int y, int, graphObjDef *view)
{
  // The tools below use the projector and mesh without testing them, so this check must stay ahead
  // of the dispatch.
  if (!modDoc.currentProjector || !uvMesh())
    return 1;
  int r = toolEvent(event, x, y, view);
  // The press has selected what it picks; its drag starts from here.  Its
  // step is taken before the drag moves anything and dropped by a release
  // that leaves the layout as the press found it.
  if (event == VIEW_EV_LEFT_DOWN) {
    keepPress();
    // The step depends on what the press grabbed, which is known only after toolEvent has run.
    if (const char *step = pressStepMessage())
      projectorUndoStep(step, modDoc.toolId);
  } else if (event == VIEW_EV_LEFT_UP) {
    // The comparison needs the snapshot, so it precedes forgetPress. A plain click, or a drag of
    // the centre alone, leaves no undo step.
    if (asPressed())
      viewDropPressStep();
    forgetPress();
  }
  return r;
}
