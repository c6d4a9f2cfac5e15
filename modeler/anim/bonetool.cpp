// The bone tools, the bone popup and its commands.
#include "bonetool.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "animint.h"
#include "boneint.h"
#include "dialog.h"
#include "draw.h"
#include "inputdlg.h"
#include "menu.h"
#include "modobj.h"
#include "sequence.h"
#include "viewpopup.h"
#include "wingraph.h"

// Turns the views' mouse and key events into edits of bones, vertex weights and poses. boneTool
// receives each event, handles a cancelled drag first, and then dispatches on modDoc.toolId to one
// tool function. A press records its starting state in drag, and for poses also in poseAtPress;
// drag events work from that state, a release ends it, and a cancel puts the kept values back. The
// editing tools act on boneCurrent, the first selected bone or else the root, while the pose tool
// picks a joint of modDoc.animKeyframe. Handles are hit by projecting their points to pixels, and
// a dragged point keeps its eye depth.
enum { DRAG_NONE, DRAG_BONE, DRAG_START, DRAG_END };

// What a press started, kept until its release.
static struct {
  int dragMode;             // DRAG_...
  int adding;               // 1 between the press and the release of TOOL_BONE_ADD
  point3dDef newStart;      // the new son's start, with its eye depth
  int bandX, bandY;         // the rubber band's screen end
  int pickedJoint;          // joint of the pose keyframe being posed, -1 none
  int pressX, pressY;
  float xRot, yRot, trans;  // the joint's values at the press
  boneDef *framed;          // the bone a handle press grabbed, NULL outside a drag
  point3dDef xAxis, yAxis, zAxis, center;  // its frame at that press
  float length;
} drag = {DRAG_NONE, 0, {}, 0, 0, -1, 0, 0, 0, 0, 0, NULL, {}, {}, {}, {}, 0};

// The pose a pose or inverse-kinematics press found, which a drag the views
// end puts back (bonePoseKeep).
struct poseBoneDef {
  boneDef *bone;
  float trans, xRot, yRot, zRot;
  mat3dDef matrix;
};
// key and the bone pointers are borrowed, so they must still be live when bonePoseCancel runs; the
// values are copies. Joints and vertices are stored by index and are put back only if their counts
// still match.
static struct {
  keyframeDef *key;                  // NULL: nothing kept
  mat3dDef matrix;                   // its root matrix
  std::vector<jointDef> joints;      // its joints' values (a NULL slot kept as a joint without bone)
  std::vector<poseBoneDef> bones;    // every bone of its root's tree, pre-order
  std::vector<vec3dDef> vertices;    // the animation object's posed mesh
} poseAtPress;

// One popup serves all views, and openBonePopup fills it anew for each opening.
static graphObjDef bonePopup;

void boneToolReset()
{
  drag = {};
  // Zeroing the struct would leave 0 here, which is a valid joint index, so "none" has to be set
  // again.
  drag.pickedJoint = -1;
  bonePoseForget();
  // An open popup is closed before the memset, which would otherwise wipe the state needed to
  // close it.
  if (bonePopup.menu.isOpen && bonePopup.window)
    popupMenuClose(&bonePopup);
  memset(&bonePopup, 0, sizeof bonePopup);
}

graphObjDef *bonePopupMenu() { return &bonePopup; }

// ---- shared helpers ------------------------------------------------------------------------

static vec3dDef along(const boneDef *b, float k)
{
  // zAxis runs from the bone's start to its end, so a point on the bone is the center plus k times
  // that axis.
  vec3dDef p = b->zAxis;
  vec3dScale(&p, k);
  vec3dAdd(&p, &p, &b->center);
  return p;
}

vec3dDef boneStart(const boneDef *b) { return b->center; }
vec3dDef boneEnd(const boneDef *b) { return along(b, b->length); }
// The grab handle sits a fifth of the way from start to end, apart from both end handles. With
// center (0,0,0), zAxis (0,0,1) and length 10, it is at (0,0,2) and the end at (0,0,10).
vec3dDef boneGrab(const boneDef *b) { return along(b, b->length / 5); }

// The end is computed in the unposed frame and then moved by the bone's matrix, so the result is
// only as current as the last posing of the skeleton.
vec3dDef bonePosedEnd(const boneDef *b)
{
  vec3dDef e = boneEnd(b), out;
  vec3dTransform(&out, &e, &b->matrix);
  return out;
}

// Besides the pixel, out receives the eye-space point; boneHitPoint reads its depth and boneUnder
// uses it to go back from a pixel to space.
void boneProject(graphObjDef *view, const vec3dDef *p, point3dDef *out, int *x, int *y)
{
  *out = {};
  out->x = p->x;
  out->y = p->y;
  out->z = p->z;
  viewProjectPoint(view, out, viewDrawFocal(view));
  viewPointPixel(view, out, x, y);
}

int bonePickSize() { return viewSelBoxSize(); }

// Accepts a square around the projected point, borders included: with a size of 4 and a point at
// pixel 100, x from 96 to 104 hits.
int boneHit(int px, int py, int x, int y)
{
  int s = bonePickSize();
  return abs(x - px) <= s && abs(y - py) <= s;
}

// The depth is written on a miss too, so callers must look at the return value before using it.
int boneHitPoint(graphObjDef *view, const vec3dDef *p, int x, int y, float *depth)
{
  point3dDef q;
  int px, py;
  boneProject(view, p, &q, &px, &py);
  if (depth)
    *depth = q.eye.z;
  return boneHit(px, py, x, y);
}

// A pixel alone fixes only a ray. The reference point p supplies the missing depth: the result
// lies under the pixel at p's distance from the eye, then moves to the grid if snap is set.
vec3dDef boneUnder(graphObjDef *view, int x, int y, const vec3dDef *p, int snap)
{
  point3dDef q;
  int px, py;
  boneProject(view, p, &q, &px, &py);
  viewUnprojectAtDepth(view, x, y, &q);
  vec3dDef r = {q.x, q.y, q.z};
  if (snap)
    viewSnapToGrid(view, &r);
  return r;
}

boneDef *boneRoot() { return modDoc.animObject ? modDoc.animObject->skeleton : NULL; }

// Falling back to the root lets most tools work with nothing selected. The result is NULL when the
// selection names no bone and there is no skeleton.
boneDef *boneCurrent()
{
  selectionDef *s = selectionFirst(&modDoc);
  return s && s->bone ? s->bone : boneRoot();
}

void boneRefreshViews()
{
  viewRefreshViews();
}

void boneRefreshAll() { viewRefreshAll(); }

void boneCursor(int which)
{
  viewSetCursor(which);
}

int boneShiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// The index returned is valid for both vertexIndexes and weights, which run in parallel.
int boneWeightIndex(const boneDef *bone, int vertex)
{
  for (int k = 0; k < bone->nbVertices; k++)
    if (bone->vertexIndexes[k] == vertex)
      return k;
  return -1;
}

// With a bone only its attached vertices are candidates; with NULL the whole mesh is. The result
// is a mesh index in both cases, or -1.
int boneVertexUnder(graphObjDef *view, const obj3dDef *mesh, const boneDef *bone, int x, int y)
{
  int n = bone ? bone->nbVertices : mesh->nbVertices, best = -1;
  float bestDepth = 0;
  for (int k = 0; k < n; k++) {
    int i = bone ? bone->vertexIndexes[k] : k;
    // A bone may list an index outside this mesh; it is skipped before the vertex array is read.
    if (i < 0 || i >= mesh->nbVertices)
      continue;
    const vertex3dDef &v = mesh->vertices[i];
    vec3dDef p = {v.x, v.y, v.z};
    float depth;
    // Among overlapping vertices the smallest depth wins: hits at depths 12 and 7 give the one at
    // 7. On a tie the first found stays.
    if (boneHitPoint(view, &p, x, y, &depth) && (best < 0 || depth < bestDepth)) {
      best = i;
      bestDepth = depth;
    }
  }
  return best;
}

// Returns the first joint hit in list order, not the nearest. Slots without a joint or bone are
// passed over, so an index returned here can be followed to its bone at once.
int boneJointUnder(graphObjDef *view, keyframeDef *key, int x, int y, float *depth)
{
  for (int i = 0; key && i < key->nbJoints; i++) {
    jointDef *j = key->joints[i];
    if (!j || !j->bone)
      continue;
    vec3dDef e = bonePosedEnd(j->bone);
    if (boneHitPoint(view, &e, x, y, depth))
      return i;
  }
  return -1;
}

static void infoPoint(graphObjDef *view, const char *title, const vec3dDef &p)
{
  viewInfof(view, "%s\nx=%g\ny=%g\nz=%g", title, p.x, p.y, p.z);
}

// ---- what a drag the views end puts back -------------------------------------------------

// A handle press grabbed the bone: its frame is kept.
static void keepFrame(boneDef *b)
{
  drag.framed = b;
  drag.xAxis = b->xAxis, drag.yAxis = b->yAxis, drag.zAxis = b->zAxis;
  drag.center = b->center;
  drag.length = b->length;
}

// framed is cleared before anything else, so a second call finds nothing to restore.
static void putBackFrame()
{
  boneDef *b = drag.framed;
  drag.framed = NULL;
  if (!b)
    return;
  b->xAxis = drag.xAxis, b->yAxis = drag.yAxis, b->zAxis = drag.zAxis;
  b->center = drag.center;
  b->length = drag.length;
  boneRefreshViews();
}

static void keepBones(boneDef *b)
{
  if (!b)
    return;
  poseAtPress.bones.push_back({b, b->trans, b->xRot, b->yRot, b->zRot, b->matrix});
  for (int i = 0; i < b->nbSons && b->sons; i++)
    keepBones(b->sons[i]);
}

void bonePoseKeep(keyframeDef *key)
{
  bonePoseForget();
  if (!key)
    return;
  poseAtPress.key = key;
  poseAtPress.matrix = key->matrix;
  // An empty slot still adds an entry, which keeps index i the same in both lists and lets the
  // sizes be compared on restore.
  for (int i = 0; i < key->nbJoints && key->joints; i++)
    poseAtPress.joints.push_back(key->joints[i] ? *key->joints[i] : jointDef{});
  keepBones(key->root);
  if (modDoc.animObject) {
    const obj3dDef *mesh = &modDoc.animObject->mesh;
    for (int v = 0; v < mesh->nbVertices; v++)
      poseAtPress.vertices.push_back({mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z});
  }
}

void bonePoseCancel()
{
  keyframeDef *key = poseAtPress.key;
  // A keyframe whose joint count changed since the press is left alone, because the saved values
  // could no longer be matched by index.
  if (key && key->nbJoints == (int)poseAtPress.joints.size()) {
    key->matrix = poseAtPress.matrix;
    for (int i = 0; i < key->nbJoints && key->joints; i++)
      if (jointDef *j = key->joints[i]) {
        const jointDef &was = poseAtPress.joints[i];
        // Only the values go back; the joint's bone pointer stays as it is now.
        j->trans = was.trans, j->xRot = was.xRot, j->yRot = was.yRot, j->zRot = was.zRot;
      }
    // Bones carry their own joint values and matrix apart from the keyframe's, and boneJointUnder
    // picks through that matrix, so they are restored as well.
    for (const poseBoneDef &was : poseAtPress.bones) {
      boneDef *b = was.bone;
      b->trans = was.trans, b->xRot = was.xRot, b->yRot = was.yRot, b->zRot = was.zRot;
      b->matrix = was.matrix;
    }
    obj3dDef *mesh = modDoc.animObject ? &modDoc.animObject->mesh : NULL;
    if (mesh && mesh->nbVertices == (int)poseAtPress.vertices.size()) {
      for (int v = 0; v < mesh->nbVertices; v++) {
        mesh->vertices[v].x = poseAtPress.vertices[v].x;
        mesh->vertices[v].y = poseAtPress.vertices[v].y;
        mesh->vertices[v].z = poseAtPress.vertices[v].z;
      }
      // Face planes depend on vertex positions and have to follow the restored ones.
      obj3dComputeFacePlanes(mesh);
    }
    boneRefreshViews();
  }
  bonePoseForget();
}

// clear alone keeps the vectors' capacity; shrink_to_fit asks for the memory of a large mesh copy
// to be given back between drags.
void bonePoseForget()
{
  poseAtPress.key = NULL;
  poseAtPress.joints.clear();
  poseAtPress.joints.shrink_to_fit();
  poseAtPress.bones.clear();
  poseAtPress.bones.shrink_to_fit();
  poseAtPress.vertices.clear();
  poseAtPress.vertices.shrink_to_fit();
}

// ---- commands -----------------------------------------------------------------------------

int boneSelect() { return viewSetTool(TOOL_BONE_SELECT); }
int boneMove() { return viewSetTool(TOOL_BONE_MOVE); }
int boneAdd() { return viewSetTool(TOOL_BONE_ADD); }
int boneAttach() { return viewSetTool(TOOL_BONE_ATTACH); }
int boneWeight() { return viewSetTool(TOOL_BONE_WEIGHT); }

int boneDel()
{
  selectionDef *s = selectionFirst(&modDoc);
  modObjDef *obj = modDoc.animObject;
  if (s && s->bone && obj) {
    boneDef *b = s->bone;
    // A bone without a father is the root and is not removed, so the skeleton keeps its root.
    if (b->father) {
      // The selection record moves to the father before the removal, so the tools have a remaining
      // bone to act on afterwards.
      s->bone = b->father;
      // The pose keyframe and the copied keyframe are no keyframes of a
      // sequence: their joints on the bone are let go here.
      for (keyframeDef *key : {modDoc.animKeyframe, modDoc.animKeyClipboard})
        for (int j = 0; key && j < key->nbJoints; j++)
          if (key->joints[j] && key->joints[j]->bone == b)
            key->joints[j]->bone = NULL;
      modObjRemoveBone(obj, b);
      // The removed bone's vertices go back to the bones left.
      boneAttachUnweighted(&obj->mesh, obj->skeleton);
    }
    boneRefreshAll();
  }
  return viewSetTool(TOOL_BONE_SELECT);
}

// ---- popup -------------------------------------------------------------------------------

void openBonePopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&bonePopup, view) : NULL;
  if (!m)
    return;
  // Editing and removing need a selection, so these two items are greyed without one; the select
  // and add items stay available.
  int onSelection = modDoc.selection ? MENU_PLAIN : MENU_GREYED;
  menuAddItem(m, "Select Bone", MENU_PLAIN, [](graphObjDef *) { return boneSelect(); });
  menuAddItem(m, "Edit selected bone", onSelection, [](graphObjDef *) { return boneMove(); });
  menuAddItem(m, "Add Bone tool", MENU_PLAIN, [](graphObjDef *) { return boneAdd(); });
  menuAddItem(m, "Remove selected Bones", onSelection, [](graphObjDef *) { return boneDel(); });
  modePopupOpen(m, view, x, y);
}

// ---- picking -----------------------------------------------------------------------------

int pickBone(int x, int y, graphObjDef *view, boneDef *bone)
{
  // The search is depth-first and stops at the first grab point hit. A father is tested before its
  // sons, so where their handles overlap the father is taken.
  if (!bone)
    return 0;
  vec3dDef g = boneGrab(bone);
  if (!boneHitPoint(view, &g, x, y)) {
    for (int i = 0; i < bone->nbSons; i++)
      if (pickBone(x, y, view, bone->sons[i]))
        return 1;
    return 0;
  }
  selectionDef *named = NULL;
  for (listDef *l = modDoc.selection; l && !named; l = l->next)
    if (((selectionDef *)l->item)->bone == bone)
      named = (selectionDef *)l->item;
  // With A and B selected, a shift press on B leaves A, and one on C gives A, B, C; a plain press
  // on C leaves C alone. boneCurrent reads the first record, so adding with shift to a selection
  // keeps the current bone.
  if (boneShiftHeld() && named) {
    listRemove(&modDoc.selection, named);
    selectionFree(named);
  } else {
    // The new record is made before the old selection is cleared, so a failed allocation leaves
    // the selection unchanged.
    selectionDef *s = selectionNew(modDoc.animObject);
    if (s) {
      s->bone = bone;
      if (!boneShiftHeld())
        selectionClear(&modDoc);
      listAppend(&modDoc.selection, s);
    }
  }
  infoPoint(view, "bone :", bone->center);
  boneRefreshViews();
  boneRefreshAll();
  return 1;
}

// ---- the tools ---------------------------------------------------------------------------

// Drags of the start or end handle: the other end stays, the bone is
// re-framed.  1 when the drag mode was one of them.
static int dragHandle(graphObjDef *view, boneDef *b, int x, int y)
{
  if (drag.dragMode != DRAG_START && drag.dragMode != DRAG_END)
    return 0;
  // Both ends are read from the bone's present frame at each drag event; one is replaced by the
  // point under the mouse, and boneReframe derives the frame from the pair.
  vec3dDef s = boneStart(b), e = boneEnd(b);
  vec3dDef *moved = drag.dragMode == DRAG_START ? &s : &e;
  *moved = boneUnder(view, x, y, moved, 1);
  boneReframe(b, &s, &e);
  boneRefreshViews();
  infoPoint(view, "bone :", *moved);
  return 1;
}

static int selectTool(int event, int x, int y, graphObjDef *view)
{
  boneDef *b = boneCurrent();
  // Handled before the test for a bone, so the popup opens even without a skeleton.
  if (event == VIEW_EV_RIGHT_UP) {
    openBonePopup(view, x, y);
    return 1;
  }
  if (!b)
    return 1;
  vec3dDef s = boneStart(b), e = boneEnd(b);
  switch (event) {
    case VIEW_EV_HOVER:
      boneCursor(boneHitPoint(view, &s, x, y) || boneHitPoint(view, &e, x, y) ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      break;
    case VIEW_EV_LEFT_DOWN:
      // Handles of the current bone are tried before other bones are picked, so grabbing one
      // leaves the selection as it is. If both ends project to the same place, the start is taken.
      if (boneHitPoint(view, &s, x, y))
        drag.dragMode = DRAG_START;
      else if (boneHitPoint(view, &e, x, y))
        drag.dragMode = DRAG_END;
      else
        pickBone(x, y, view, boneRoot());
      if (drag.dragMode != DRAG_NONE)
        keepFrame(b);
      break;
    case VIEW_EV_DRAG: dragHandle(view, b, x, y); break;
    case VIEW_EV_LEFT_UP:
      drag.dragMode = DRAG_NONE;
      drag.framed = NULL;
      break;
    default: break;
  }
  return 1;
}

// The x axis turned by one degree about the bone's axis.
static void turnBone(boneDef *b)
{
  // Only the x and y axes change; zAxis, center and length stay, so both ends keep their place.
  mat3dDef r;
  mat3dFromAxisAngle(&b->zAxis, 1, &r);
  vec3dDef x;
  vec3dRotate(&x, &b->xAxis, &r);
  // Normalising keeps rounding from building up over many key presses.
  vec3dNormalize(&x);
  vec3dDef y;
  // y is rebuilt as z cross x, which keeps the frame right-handed: z (0,0,1) and x (1,0,0) give y
  // (0,1,0).
  vec3dCross(&y, &b->zAxis, &x);
  b->xAxis.x = x.x, b->xAxis.y = x.y, b->xAxis.z = x.z;
  b->yAxis.x = y.x, b->yAxis.y = y.y, b->yAxis.z = y.z;
}

static int moveTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_UP) {
    openBonePopup(view, x, y);
    return 1;
  }
  boneDef *b = boneCurrent();
  // Unlike the select tool, this one wants a real selection and does not act on boneCurrent's
  // fallback to the root.
  if (!modDoc.selection || !b)
    return 1;
  vec3dDef g = boneGrab(b), s = boneStart(b), e = boneEnd(b);
  switch (event) {
    case VIEW_EV_KEY:
      if (key == 'r' || key == 'R') {
        turnBone(b);
        boneRefreshViews();
        infoPoint(view, "bone x:", b->xAxis);
      }
      break;
    case VIEW_EV_HOVER:
      boneCursor(boneHitPoint(view, &g, x, y) || boneHitPoint(view, &s, x, y) || boneHitPoint(view, &e, x, y)
                     ? VIEW_CURSOR_MOVE
                     : VIEW_CURSOR_VIEW);
      break;
    case VIEW_EV_LEFT_DOWN:
      // The grab point is tested first, so on a bone so short on screen that its handles overlap,
      // a press moves the whole bone.
      drag.dragMode = boneHitPoint(view, &g, x, y)   ? DRAG_BONE
                      : boneHitPoint(view, &s, x, y) ? DRAG_START
                      : boneHitPoint(view, &e, x, y) ? DRAG_END
                                                     : DRAG_NONE;
      boneCursor(drag.dragMode != DRAG_NONE ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      if (drag.dragMode != DRAG_NONE)
        keepFrame(b);
      break;
    case VIEW_EV_DRAG:
      if (drag.dragMode == DRAG_BONE) {
        // The grab point follows the mouse and the center takes the same offset: from (0,0,2) to
        // (3,0,2) the center moves by (3,0,0). Axes and length are untouched, so the bone shifts
        // without turning.
        vec3dDef p = boneUnder(view, x, y, &g, 1), d;
        vec3dSub(&d, &p, &g);
        b->center.x += d.x, b->center.y += d.y, b->center.z += d.z;
        boneRefreshViews();
        infoPoint(view, "bone :", b->center);
      } else {
        dragHandle(view, b, x, y);
      }
      break;
    case VIEW_EV_LEFT_UP:
      if (drag.dragMode != DRAG_NONE) {
        boneCursor(VIEW_CURSOR_VIEW);
        drag.dragMode = DRAG_NONE;
      }
      drag.framed = NULL;
      break;
    default: break;
  }
  return 1;
}

// Drawing in XOR mode means a second call with the same ends erases the line. The start is
// projected again at each call, and only the far end is kept in pixels.
static void bandLine(graphObjDef *view)
{
  point3dDef q;
  int sx, sy;
  vec3dDef s = {drag.newStart.x, drag.newStart.y, drag.newStart.z};
  boneProject(view, &s, &q, &sx, &sy);
  drawXorLine(sx, sy, drag.bandX, drag.bandY);
}

static int addTool(int event, int x, int y, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_UP) {
    openBonePopup(view, x, y);
    return 1;
  }
  setColor(viewColors.selectedPartColor);
  boneDef *b = boneCurrent();
  if (!b)
    return 1;
  vec3dDef start = {drag.newStart.x, drag.newStart.y, drag.newStart.z};
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      vec3dDef s = boneStart(b);
      vec3dDef p = boneUnder(view, x, y, &s, 1);
      // This stores the start with its depth and sets the band's end to the same pixel, so the
      // band begins with no length.
      boneProject(view, &p, &drag.newStart, &drag.bandX, &drag.bandY);
      drag.adding = 1;
      break;
    }
    case VIEW_EV_DRAG: {
      if (!drag.adding)
        break;
      vec3dDef p = boneUnder(view, x, y, &start, 1);
      point3dDef q;
      int px, py;
      boneProject(view, &p, &q, &px, &py);
      // The old band is drawn once more to erase it before its end moves; changing bandX or bandY
      // first would leave the old line on screen.
      bandLine(view);
      drag.bandX = px;
      drag.bandY = py;
      bandLine(view);
      infoPoint(view, "bone :", p);
      break;
    }
    case VIEW_EV_LEFT_UP: {
      if (!drag.adding)
        break;
      drag.adding = 0;
      // The end comes from the band's last pixel, not from the release position, so the bone ends
      // where the band was last drawn.
      vec3dDef e = boneUnder(view, drag.bandX, drag.bandY, &start, 1);
      const char *name = inputDialog("New Bone", "Bone name :", "bone");
      point3dDef ps = {}, pe = {};
      ps.x = start.x, ps.y = start.y, ps.z = start.z;
      pe.x = e.x, pe.y = e.y, pe.z = e.z;
      boneDef *son = boneNewChild(b, &ps, &pe, name);
      if (son) {
        // The selection changes only once the son exists; if none was made, the old one stays.
        selectionClear(&modDoc);
        selectionDef *s = selectionNew(modDoc.animObject);
        if (s) {
          s->bone = son;
          listAppend(&modDoc.selection, s);
        }
      }
      boneRefreshViews();
      infoPoint(view, "bone :", e);
      break;
    }
    default: break;
  }
  return 1;
}

// Tools 516 and 517: a press on a vertex attaches, detaches or weights it,
// then every weight is renormalised.
static int vertexTool(int event, int x, int y, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_UP) {
    openBonePopup(view, x, y);
    return 1;
  }
  boneDef *b = boneCurrent();
  if (event != VIEW_EV_LEFT_DOWN || !b || !modDoc.animObject)
    return 1;
  obj3dDef *mesh = &modDoc.animObject->mesh;
  // The current bone's own vertices come first, so an attached vertex is preferred to an
  // unattached one lying in front of it.
  int v = boneVertexUnder(view, mesh, b, x, y);
  if (modDoc.toolId == TOOL_BONE_ATTACH) {
    if (v < 0)
      v = boneVertexUnder(view, mesh, NULL, x, y);
    if (v < 0)
      return 1;
    int k = boneWeightIndex(b, v);
    // A vertex not yet attached is added; for one already attached the weight is set to 0, so a
    // second press undoes the first.
    if (k < 0)
      boneAddVertex(b, v);
    else
      b->weights[k] = 0.0f;
  } else {
    if (v < 0)
      return 1;
    // The vertex was found among this bone's own, so the index is valid here.
    int k = boneWeightIndex(b, v);
    char w[32];
    snprintf(w, sizeof w, "%g", b->weights[k]);
    const char *answer = inputDialog("Bone", "weight of the link bone-vertex :", w);
    b->weights[k] = animTextFloat(answer);
  }
  // Runs over the whole skeleton, because changing one bone's weight affects the shares of other
  // bones on the same vertex.
  boneAttachUnweighted(mesh, boneRoot());
  boneRefreshViews();
  viewInfof(view, "bone :\nnb pts=%d", b->nbVertices);
  return 1;
}

// Posing writes into the animation object's own mesh, which is why bonePoseKeep copies the
// vertices before a drag.
void bonePoseMesh(keyframeDef *key)
{
  if (!modDoc.animObject)
    return;
  mat3dDef id;
  mat3dIdentity(&id);
  keyframePose(key, &modDoc.animObject->mesh, &id);
}

static void poseDrag(graphObjDef *view, keyframeDef *key, jointDef *j, int x, int y)
{
  boneDef *b = j->bone;
  // The root has no father to turn or slide against, so dragging it moves the whole pose through
  // the keyframe's root matrix.
  if (!b->father) {
    vec3dDef p = bonePosedEnd(b);
    vec3dDef q = boneUnder(view, x, y, &p, 1);
    // Elements 3, 7 and 11 hold the translation. The offset is added to them at each event, since
    // the posed end is measured again each time.
    key->matrix.m[3] += q.x - p.x;
    key->matrix.m[7] += q.y - p.y;
    key->matrix.m[11] += q.z - p.z;
    bonePoseMesh(key);
    boneRefreshViews();
    viewInfof(view, "pos :\nx=%g\ny=%g\nz=%g", key->matrix.m[3], key->matrix.m[7], key->matrix.m[11]);
    return;
  }
  const char *name = b->name ? b->name : "";
  if (b->jointKind == BONE_JOINT_ROTATION) {
    // Values are computed from the press, not the last event, so returning the mouse brings back
    // the starting angle. Two pixels make one unit, by integer division: pressed at x 100 with
    // xRot 10, a mouse at 131 gives 31 / 2 = 15, so 25 before the limits.
    j->xRot = boneLimit((float)((x - drag.pressX) / 2) + drag.xRot, b->minXRot, b->maxXRot);
    // Pixel rows grow downwards, so the difference is reversed and moving the mouse up raises the
    // angle.
    j->yRot = boneLimit((float)((drag.pressY - y) / 2) + drag.yRot, b->minYRot, b->maxYRot);
    bonePoseMesh(key);
    boneRefreshViews();
    viewInfof(view, "bone : %s\n nb pts=%d\nxRot=%g\nyRot=%g", name, b->nbVertices, j->xRot, j->yRot);
  } else if (b->jointKind == BONE_JOINT_TRANSLATION) {
    j->trans = boneLimit((float)((x - drag.pressX) / 2) + drag.trans, b->minTrans, b->maxTrans);
    bonePoseMesh(key);
    boneRefreshViews();
    viewInfof(view, "bone : %s\n nb pts=%d\ntrans=%g", name, b->nbVertices, j->trans);
  } else {
    // A bone with no joint kind only shows its data; the pose is left alone.
    viewInfof(view, "bone : %s\n nb pts=%d\no joint", name, b->nbVertices);
  }
}

static int poseTool(int event, int x, int y, graphObjDef *view)
{
  keyframeDef *key = modDoc.animKeyframe;
  switch (event) {
    case VIEW_EV_RIGHT_UP: openViewPopup(view, x, y); break;
    case VIEW_EV_LEFT_DOWN:
      drag.pickedJoint = boneJointUnder(view, key, x, y, NULL);
      if (drag.pickedJoint >= 0) {
        jointDef *j = key->joints[drag.pickedJoint];
        drag.pressX = x;
        drag.pressY = y;
        drag.xRot = j->xRot;
        drag.yRot = j->yRot;
        drag.trans = j->trans;
        // The pose is saved at the press, before a drag event can alter it, so a cancel has the
        // starting values.
        bonePoseKeep(key);
        viewInfof(view, "bone : %s\n nb pts=%d", j->bone->name ? j->bone->name : "", j->bone->nbVertices);
      }
      break;
    case VIEW_EV_DRAG:
      // The keyframe is read afresh at each event, so the index picked at the press is checked
      // again before use.
      if (key && drag.pickedJoint >= 0 && drag.pickedJoint < key->nbJoints && key->joints[drag.pickedJoint] &&
          key->joints[drag.pickedJoint]->bone)
        poseDrag(view, key, key->joints[drag.pickedJoint], x, y);
      break;
    case VIEW_EV_LEFT_UP:
      drag.pickedJoint = -1;
      bonePoseForget();
      break;
    default: break;
  }
  return 1;
}

// Gives NULL without an animation object or when the stored index lies outside the list, so
// callers need no range check of their own.
sequenceDef *boneCurrentSequence()
{
  modObjDef *obj = modDoc.animObject;
  int i = modDoc.animSequenceIndex;
  if (!obj || i < 0 || i >= obj->sequences.nbSequences)
    return NULL;
  return obj->sequences.sequences[i];
}

static int keyframeTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (event == VIEW_EV_RIGHT_UP) {
    openViewPopup(view, x, y);
    return 1;
  }
  sequenceDef *seq = boneCurrentSequence();
  if (event != VIEW_EV_KEY || !seq || seq->nbKeyframes <= 0)
    return 1;
  int n = seq->nbKeyframes, k = modDoc.animKeyframeIndex;
  switch (key) {
    // Steps past either end wrap. With 25 keyframes, 'n' goes from 24 to 0, 'N' from 14 to 24 but
    // from 15 to 0, and 'P' from 10 to 0 but from 9 to 24.
    case 'n': k = k + 1 < n ? k + 1 : 0; break;
    case 'N': k = k < n - 10 ? k + 10 : 0; break;
    case 'P': k = k >= 10 ? k - 10 : n - 1; break;
    default: return 1;
  }
  // An index a removed keyframe left past the end starts again at 0.
  if (k < 0 || k >= n)
    k = 0;
  modDoc.animKeyframeIndex = k;
  // An empty slot still becomes the current keyframe, but the mesh keeps its previous pose.
  if (seq->keyframes[k])
    bonePoseMesh(seq->keyframes[k]);
  boneRefreshViews();
  return 1;
}

int boneTool(int event, int x, int y, int key, graphObjDef *view)
{
  // A drag the views ended: what it changed goes back to the press, and
  // what its press started is dropped (a new bone's rubber band with the
  // redraw).
  if (event == VIEW_EV_CANCEL) {
    // Both calls do nothing when their press kept nothing, so the cancel need not know which tool
    // was active.
    putBackFrame();
    bonePoseCancel();
    if (drag.adding)
      boneRefreshViews();
    drag.dragMode = DRAG_NONE;
    drag.adding = 0;
    drag.pickedJoint = -1;
    return 1;
  }
  // A new press drops whatever an earlier one kept, so a later cancel cannot bring back a frame or
  // pose from a finished edit.
  if (event == VIEW_EV_LEFT_DOWN) {
    drag.framed = NULL;
    bonePoseForget();
  }
  // The view's window is made current before the tools run, as addTool sets the colour and draws
  // its band straight into it.
  if (view->window)
    selectWindow(*view->window);
  switch (modDoc.toolId) {
    case TOOL_BONE_SELECT: return selectTool(event, x, y, view);
    case TOOL_BONE_MOVE: return moveTool(event, x, y, key, view);
    case TOOL_BONE_ADD: return addTool(event, x, y, view);
    case TOOL_BONE_ATTACH:
    case TOOL_BONE_WEIGHT: return vertexTool(event, x, y, view);
    case TOOL_BONE_POSE: return poseTool(event, x, y, view);
    case TOOL_ANIM_KEYFRAMES: return keyframeTool(event, x, y, key, view);
    // This tool has no press or drag action of its own; it opens the bone popup, where the tools
    // in the default case open the general view popup.
    case TOOL_BONE_ENTRY3:
      if (event == VIEW_EV_RIGHT_UP)
        openBonePopup(view, x, y);
      return 1;
    default:
      if (event == VIEW_EV_RIGHT_UP)
        openViewPopup(view, x, y);
      return 1;
  }
}
