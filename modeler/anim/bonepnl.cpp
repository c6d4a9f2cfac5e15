// The bone mode's parameter panels and key pose panels.
#include "bonepnl.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "bonecmd.h"
#include "contain.h"
#include "list.h"
#include "moddoc.h"
#include "modobj.h"
#include "panelkit.h"
#include "reqlimit.h"
#include "sequence.h"
#include "skeleton.h"
#include "view.h"
#include "zvmem.h"

// ---- the panels' tables ----

// ORDER BONEPANEL
static const struct {
  const char *title;
  int columns, rows;
  // Cells are separated by bars, row by row: L with its text is a label, T a text field, F a float
  // spin field, K a choice, and nothing at all a blank cell. Columns times rows must match the
  // cells: the position table's 16 cells fill 2 x 8.
  const char *table;
} panelSpecs[BONEPANEL_COUNT] = {
    {"Skeleton", 1, 6, "L:Object :|T|L:# vertices :|T|L:# bones :|T"},
    {"Bone", 1, 10, "L:Bone :|T|L:Father :|T|L:# childs :|T|L:# vertices :|T|L:Joint :|K"},
    {"Trans. Joint", 2, 3, "|L:Extrema :|L:min:|F|L:max:|F"},
    {"Rot. Joint", 2, 9, "|L:X Axe|L:min:|F|L:max:|F||L:Y Axe|L:min:|F|L:max:|F||L:Z Axe|L:min:|F|L:max:|F"},
    {"Bone", 2, 8, "|L:Start|L:x:|F|L:y:|F|L:z:|F||L:End|L:x:|F|L:y:|F|L:z:|F"},
};
// One record for each panel, kept between uses: its built flag stops a second build, and
// freeAnimPanels clears it.
static paramPanelDef panels[BONEPANEL_COUNT];

// Fields by position (every cell but labels, row order).
enum { SKEL_OBJECT, SKEL_VERTICES, SKEL_BONES };
enum { BONE_NAME, BONE_FATHER, BONE_SONS, BONE_VERTICES, BONE_JOINT };
// Neither labels nor blank cells are counted, so the start's x, y and z are fields 0 to 2 and the
// end's are 3 to 5.
enum { POS_START = 0, POS_END = 3 };

static graphObjDef *field(int which, int n) { return paramField(&panels[which].box, n); }

static void sized(graphObjDef *w, int width, int height)
{
  w->width = width;
  w->height = height;
}

// Spin fields 80 x 20 with the step and callback given.
static void spins(int which, int first, int count, float step, graphObjCallbackFn fn)
{
  for (int n = first; n < first + count; n++) {
    graphObjDef *s = field(which, n);
    s->floatSpin.step = step;
    s->floatSpin.callback = fn;
    sized(s, 80, 20);
  }
}

// 1 when the panel was made by this call.
static int makePanel(int which)
{
  paramPanelDef *p = &panels[which];
  // A failed build gives 0 as well, so the callers skip sizing and layout both for a panel that
  // already stands and for one that could not be made.
  if (p->built)
    return 0;
  return paramPanelMake(p, panelSpecs[which].title, panelSpecs[which].columns, panelSpecs[which].rows,
                        panelSpecs[which].table);
}

static void relayout(int which)
{
  // Needed after field sizes change: the grid places its cells first, then the box takes its
  // height from the result.
  gridLayout(&panels[which].grid);
  boxFitHeight(&panels[which].box);
}

void buildSkeletonPanel()
{
  if (!makePanel(BONEPANEL_SKELETON))
    return;
  sized(field(BONEPANEL_SKELETON, SKEL_OBJECT), 80, 20);
  relayout(BONEPANEL_SKELETON);
}

// The Joint choice's items for the selection: none (greyed) without one,
// "Root" (greyed) for the root, the three kinds for another bone.
static void setJointChoices()
{
  static const char *const kinds[] = {"Fixed", "Rotation", "Translation", ""};
  static const char *const root[] = {"Root", ""};
  graphObjDef *c = field(BONEPANEL_BONE, BONE_JOINT);
  if (!c)
    return;
  selectionDef *s = selectionFirst(&modDoc);
  const char *const *items = !s || !s->bone ? NULL : s->bone->father ? kinds : root;
  // The counts take in the last entry of each list. One more zeroed slot is allocated, so the copy
  // ends in NULL, and without a selected bone it holds nothing else.
  int count = items == kinds ? 4 : items == root ? 2 : 0;
  const char **copy = (const char **)memCalloc(count + 1, sizeof *copy);
  // The old items are still in place here, so running out of memory leaves the choice usable.
  if (!copy)
    return;
  for (int i = 0; i < count; i++)
    copy[i] = items[i];
  // Only the array of pointers is freed; the strings it points to are static.
  if (c->combo.items)
    memFree(c->combo.items);
  c->combo.items = copy;
  c->combo.disabled = items != kinds;
}

void buildBonePanel()
{
  // The choices depend on the selection, not on the panel, so they are renewed even when the panel
  // already exists.
  if (!makePanel(BONEPANEL_BONE)) {
    setJointChoices();
    return;
  }
  sized(field(BONEPANEL_BONE, BONE_NAME), 100, 20);
  graphObjDef *joint = field(BONEPANEL_BONE, BONE_JOINT);
  sized(joint, 100, 20);
  joint->combo.callback = onBoneJointKind;
  setJointChoices();
  relayout(BONEPANEL_BONE);
}

void buildTransJointPanel()
{
  if (!makePanel(BONEPANEL_TRANS_JOINT))
    return;
  // The step is the first grid step at the time the panel is made; fillTransJoint passes no step
  // and so leaves it alone.
  spins(BONEPANEL_TRANS_JOINT, 0, 2, modDoc.gridStep[0], onTransJointLimits);
  relayout(BONEPANEL_TRANS_JOINT);
}

void buildRotJointPanel()
{
  if (!makePanel(BONEPANEL_ROT_JOINT))
    return;
  spins(BONEPANEL_ROT_JOINT, 0, 6, 1.0f, onRotJointLimits);
  relayout(BONEPANEL_ROT_JOINT);
}

void buildBonePositionPanel()
{
  if (!makePanel(BONEPANEL_POSITION))
    return;
  // The step of 1 only lasts until fillBonePosition sets the grid step of each axis.
  spins(BONEPANEL_POSITION, POS_START, 3, 1.0f, onBoneStartEdit);
  spins(BONEPANEL_POSITION, POS_END, 3, 1.0f, onBoneEndEdit);
  relayout(BONEPANEL_POSITION);
}

// Indexed by panel number, so the order must follow the BONEPANEL values, as in panelSpecs.
static void (*const builders[BONEPANEL_COUNT])() = {buildSkeletonPanel, buildBonePanel, buildTransJointPanel,
                                                    buildRotJointPanel, buildBonePositionPanel};

graphObjDef *bonePanel(int which)
{
  if (which < 0 || which >= BONEPANEL_COUNT)
    return NULL;
  // Run on each request: it builds the panel the first time, and later does nothing, or for the
  // bone panel renews the joint choices.
  builders[which]();
  return panels[which].built && panels[which].cells ? &panels[which].box : NULL;
}

void freeAnimPanels()
{
  // The key pose panels are records of their own, outside the panels array. The loop below then
  // blanks each record, so the next bonePanel call builds it anew.
  freeKeyPosePanels();
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    p = paramPanelDef{};
  }
}

// ---- values ----

static void showText(graphObjDef *in, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void showText(graphObjDef *in, const char *fmt, ...)
{
  if (!in)
    return;
  va_list ap;
  va_start(ap, fmt);
  // A name longer than the field is cut to fit, with its terminator kept.
  vsnprintf(in->input.text, sizeof in->input.text, fmt, ap);
  va_end(ap);
}

static void showSpin(graphObjDef *s, float value, float step = 0)
{
  if (!s)
    return;
  s->floatSpin.value = value;
  // The default of 0 means that the field keeps the step it has.
  if (step > 0)
    s->floatSpin.step = step;
  s->floatSpin.reformat = 1;
}

static boneDef *selectedBone()
{
  // Only the first selection record counts; the result is NULL without a selection or when that
  // record names no bone.
  selectionDef *s = selectionFirst(&modDoc);
  return s ? s->bone : NULL;
}

static vec3dDef endOf(const boneDef *b)
{
  // The end is not stored but derived: a start of (1, 0, 0) with zAxis (0, 0, 1) and length 5
  // gives (1, 0, 5).
  return {b->center.x + b->zAxis.x * b->length, b->center.y + b->zAxis.y * b->length,
          b->center.z + b->zAxis.z * b->length};
}

static void fillSkeleton(graphObjDef *)
{
  modObjDef *obj = modDoc.animObject;
  showText(field(BONEPANEL_SKELETON, SKEL_OBJECT), "%s", obj && obj->def.name ? obj->def.name : "");
  showText(field(BONEPANEL_SKELETON, SKEL_VERTICES), "%d", obj ? obj->mesh.nbVertices : 0);
  showText(field(BONEPANEL_SKELETON, SKEL_BONES), "%d", obj ? boneTreeCount(obj->skeleton) : 0);
}

static void fillBone(graphObjDef *)
{
  // The list must fit the selected bone before an index into it is set below.
  setJointChoices();
  boneDef *b = selectedBone();
  if (!b)
    return;
  showText(field(BONEPANEL_BONE, BONE_NAME), "%s", b->name ? b->name : "");
  showText(field(BONEPANEL_BONE, BONE_FATHER), "%s", b->father && b->father->name ? b->father->name : "");
  showText(field(BONEPANEL_BONE, BONE_SONS), "%d", b->nbSons);
  showText(field(BONEPANEL_BONE, BONE_VERTICES), "%d", b->nbVertices);
  // The joint kind is used directly as the index into the list of kinds, so the two must keep the
  // same order. The root's list offers only entry 0.
  field(BONEPANEL_BONE, BONE_JOINT)->combo.selected = b->father ? b->jointKind : 0;
}

static void fillTransJoint(graphObjDef *)
{
  boneDef *b = selectedBone();
  if (!b)
    return;
  showSpin(field(BONEPANEL_TRANS_JOINT, 0), b->minTrans);
  showSpin(field(BONEPANEL_TRANS_JOINT, 1), b->maxTrans);
}

static void fillRotJoint(graphObjDef *)
{
  boneDef *b = selectedBone();
  if (!b)
    return;
  // Minimum then maximum for x, y and z: the order of the panel's fields, which onRotJointLimits
  // uses too when it writes back.
  const float limits[6] = {b->minXRot, b->maxXRot, b->minYRot, b->maxYRot, b->minZRot, b->maxZRot};
  for (int i = 0; i < 6; i++)
    showSpin(field(BONEPANEL_ROT_JOINT, i), limits[i]);
}

static void fillBonePosition(graphObjDef *)
{
  boneDef *b = selectedBone();
  if (!b)
    return;
  vec3dDef s = {b->center.x, b->center.y, b->center.z}, e = endOf(b);
  const float start[3] = {s.x, s.y, s.z}, end[3] = {e.x, e.y, e.z};
  for (int k = 0; k < 3; k++) {
    showSpin(field(BONEPANEL_POSITION, POS_START + k), start[k], modDoc.gridStep[k]);
    showSpin(field(BONEPANEL_POSITION, POS_END + k), end[k], modDoc.gridStep[k]);
  }
}

// ---- callbacks ----

static float spinValue(int which, int n) { return field(which, n)->floatSpin.value; }

int onBoneJointKind(graphObjDef *w)
{
  boneDef *b = selectedBone();
  // Only items 0 to 2 are joint kinds; any other index, and the root, which has no father to be
  // joined to, leave the bone unchanged.
  if (!b || !b->father || w->combo.selected < 0 || w->combo.selected > 2)
    return 1;
  b->jointKind = w->combo.selected;
  viewRebuildParamArea();
  // The area is fetched after the rebuild, so the flag goes to the one now in use.
  viewParamArea()->scrollPanel.needsRedraw = 1;
  viewRefreshViews();
  return 1;
}

int onTransJointLimits(graphObjDef *)
{
  boneDef *b = selectedBone();
  if (!b)
    return 1;
  // Both fields share this callback, so both are read whichever one was edited.
  b->minTrans = spinValue(BONEPANEL_TRANS_JOINT, 0);
  b->maxTrans = spinValue(BONEPANEL_TRANS_JOINT, 1);
  viewRefreshViews();
  return 1;
}

int onRotJointLimits(graphObjDef *)
{
  boneDef *b = selectedBone();
  if (!b)
    return 1;
  // Pointers in field order, so one loop stores all six limits whichever field was edited.
  float *limits[6] = {&b->minXRot, &b->maxXRot, &b->minYRot, &b->maxYRot, &b->minZRot, &b->maxZRot};
  for (int i = 0; i < 6; i++)
    *limits[i] = spinValue(BONEPANEL_ROT_JOINT, i);
  viewRefreshViews();
  return 1;
}

// A typed Start or End (fields first .. first + 2 of the position panel,
// the other end staying): the field that shows the bone as it stands keeps
// its coordinate, a commit of what the fields show does nothing, and a
// point whose frame would not be finite, or that a field would show as no
// finite number, leaves the bone as it was with the status line naming the
// field w (the fields then show the bone again).
static int typedBonePoint(graphObjDef *w, int first)
{
  static const char *const names[6] = {"Start x", "Start y", "Start z", "End x", "End y", "End z"};
  boneDef *b = selectedBone();
  if (!b)
    return 1;
  vec3dDef ends[2] = {{b->center.x, b->center.y, b->center.z}, endOf(b)};
  // The comparison serves as the index: POS_START picks ends[0] and POS_END picks ends[1].
  vec3dDef *moved = &ends[first == POS_END];
  int changed = 0, named = first;
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = field(BONEPANEL_POSITION, first + k);
    float was = vec3dGet(moved, k);
    // A field shows a rounded number. Reading back an untouched one would replace the bone's exact
    // coordinate with its rounded text, so only a field that differs from what the bone would show
    // is taken.
    if (f && !paramSpinShows(f, was)) {
      *vec3dAt(moved, k) = f->floatSpin.value;
      changed = 1;
    }
    // Remembers the edited field for the message: for the second End field, first is 3 and k is 1,
    // so the name is entry 4, "End y".
    named = f == w ? first + k : named;
  }
  if (!changed)
    return 1;
  // A copy of the whole bone, because boneReframe works on the bone itself and a refusal must put
  // all of it back.
  boneDef before = *b;
  int sound = boneReframe(b, &ends[0], &ends[1]);
  // The end is worked out again from the new axis and length, because that is the value the fields
  // will show, not the point as typed.
  vec3dDef reach = endOf(b);
  for (int k = 0; k < 3 && sound; k++)
    sound = paramSpinShowsFinite(field(BONEPANEL_POSITION, POS_START + k), vec3dGet(&ends[0], k)) &&
            paramSpinShowsFinite(field(BONEPANEL_POSITION, POS_END + k), vec3dGet(&reach, k));
  if (!sound) {
    *b = before;
    reqRefusalDef why;
    reqRefuseFloatResult(&why, names[named], w->floatSpin.text);
    viewStatusText(why.text);
    // The bone is back to its old values by now, so the refresh replaces the refused text.
    viewRefreshParamArea();
    return 1;
  }
  viewRefreshViews();
  return 1;
}

int onBoneStartEdit(graphObjDef *w) { return typedBonePoint(w, POS_START); }

int onBoneEndEdit(graphObjDef *w) { return typedBonePoint(w, POS_END); }

// ---- key pose panels ----

static listDef *entries;

// The list still belongs to this code: freeKeyPosePanels frees its entries and their panels, so a
// caller must not keep it past that call.
listDef *keyPoseEntries() { return entries; }

// A pose panel of a 2-column table: the frame of a new panel record whose
// title is the entry's copy of the bone's name.  NULL when memory runs out.
static graphObjDef *posePanel(const char *title, int columns, int rows, const char *table)
{
  // Each pose panel has its own allocated record. Callers only get the frame inside it, and
  // freePosePanel finds the record again from that frame.
  paramPanelDef *p = (paramPanelDef *)memCalloc(1, sizeof *p);
  if (!p)
    return NULL;
  if (!paramPanelMake(p, title, columns, rows, table)) {
    memFree(p);
    return NULL;
  }
  return &p->box;
}

// Spin fields of a pose panel: 80 x 20, step 1, bounded by the limits.
static void poseSpin(graphObjDef *s, float lo, float hi, float value)
{
  s->floatSpin.step = 1.0f;
  s->floatSpin.bounds = 3;
  s->floatSpin.min = lo;
  s->floatSpin.max = hi;
  s->floatSpin.callback = onKeyPoseValue;
  sized(s, 80, 20);
  showSpin(s, value);
}

static void limitsOf(const boneDef *b, int axis, float *lo, float *hi)
{
  // Axis 0, 1 and 2 are the x, y and z rotations and 3 is the translation. boneValue, jointValue
  // and axisOf use the same numbering and must change together with this table.
  const float l[4][2] = {{b->minXRot, b->maxXRot}, {b->minYRot, b->maxYRot}, {b->minZRot, b->maxZRot},
                         {b->minTrans, b->maxTrans}};
  *lo = l[axis][0];
  *hi = l[axis][1];
}

static float boneValue(const boneDef *b, int axis)
{
  // The value held by the bone, which fills a new panel; updateKeyPosePanels later shows the
  // joint's value from jointValue.
  return axis == 0 ? b->xRot : axis == 1 ? b->yRot : axis == 2 ? b->zRot : b->trans;
}

static float *jointValue(jointDef *j, int axis)
{
  return axis == 0 ? &j->xRot : axis == 1 ? &j->yRot : axis == 2 ? &j->zRot : &j->trans;
}

// The entry a panel is made for: its title and frame live with it.
static keyPoseEntryDef *newEntry(boneDef *bone)
{
  // Zeroed memory matters: a NULL joint or panel is how the rest of the code tells that the entry
  // has none.
  keyPoseEntryDef *e = (keyPoseEntryDef *)memCalloc(1, sizeof *e);
  if (e) {
    e->bone = bone;
    // The entry keeps its own copy of the name, cut to the title's size, so the panel's title does
    // not depend on the bone's string.
    snprintf(e->title, sizeof e->title, "%s", bone->name ? bone->name : "");
  }
  return e;
}

static keyPoseEntryDef *building;  // the entry the two builders make a panel for

graphObjDef *buildRotPosePanel(boneDef *bone)
{
  keyPoseEntryDef *e = building;
  char table[64] = "";
  int rows = 0;
  static const char *const cells[3] = {"L:x:|F|", "L:y:|F|", "L:z:|F|"};
  for (int axis = 0; axis < 3; axis++) {
    float lo, hi;
    limitsOf(bone, axis, &lo, &hi);
    // An axis whose limits are equal cannot move and gets no field. With x 0 to 0, y -45 to 45 and
    // z 0 to 90 the panel has two rows, and axes holds 1 and 2, so field 0 stands for y.
    if (lo != hi) {
      // Three rows take 21 characters at most, well within the table's 64.
      strcat(table, cells[axis]);
      if (e)
        e->axes[rows] = axis;
      rows++;
    }
  }
  graphObjDef *frame = posePanel(e ? e->title : "", 2, rows, table);
  for (int n = 0; frame && n < rows; n++) {
    int axis = e ? e->axes[n] : n;
    float lo, hi;
    limitsOf(bone, axis, &lo, &hi);
    poseSpin(paramField(frame, n), lo, hi, boneValue(bone, axis));
  }
  return frame;
}

graphObjDef *buildTransPosePanel(boneDef *bone)
{
  keyPoseEntryDef *e = building;
  graphObjDef *frame = posePanel(e ? e->title : "", 1, 2, "L:trans. :|F");
  if (frame)
    poseSpin(paramField(frame, 0), bone->minTrans, bone->maxTrans, bone->trans);
  return frame;
}

void buildKeyPosePanels()
{
  // Existing entries are kept as they are, which lets the refresh and show functions call this
  // each time.
  if (entries || !modDoc.animObject)
    return;
  keyframeDef *key = modDoc.animKeyframe;
  listDef *bones = boneTreeList(modDoc.animObject->skeleton);
  for (listDef *n = bones; n; n = n->next) {
    boneDef *b = (boneDef *)n->item;
    // A joint of another kind has no value to set and gets no panel.
    if (b->jointKind != BONE_JOINT_ROTATION && b->jointKind != BONE_JOINT_TRANSLATION)
      continue;
    keyPoseEntryDef *e = newEntry(b);
    if (!e)
      break;
    // Finds the first joint of the pose keyframe that names this bone. Without one the entry stays
    // jointless: its panel shows the bone's own values and edits to it change nothing.
    for (int j = 0; key && j < key->nbJoints && !e->joint; j++)
      if (key->joints[j] && key->joints[j]->bone == b)
        e->joint = key->joints[j];
    // The builders take only a bone, so the entry reaches them through this variable. It is
    // cleared right after, so that a builder called from elsewhere does not write into this entry.
    building = e;
    if (b->jointKind == BONE_JOINT_ROTATION)
      e->rotPanel = buildRotPosePanel(b);
    else
      e->transPanel = buildTransPosePanel(b);
    building = NULL;
    // No panel means that the entry was never listed, so it is freed here; the entries made before
    // it stay in use.
    if (!e->rotPanel && !e->transPanel) {
      memFree(e);
      break;
    }
    listAppend(&entries, e);
  }
  // Frees the list of bones, not the bones: the entries go on pointing to them.
  listFree(&bones);
}

void attachKeyPosePanels()
{
  graphObjDef *area = viewParamArea();
  for (listDef *n = entries; n; n = n->next) {
    keyPoseEntryDef *e = (keyPoseEntryDef *)n->item;
    if (e->transPanel)
      scrollPanelAddObj(area, e->transPanel);
    if (e->rotPanel)
      scrollPanelAddObj(area, e->rotPanel);
  }
}

// The number of spin fields of an entry's panel.
static int spinCount(const keyPoseEntryDef *e)
{
  if (e->transPanel)
    return 1;
  // A rotation panel has fields only for the axes that can move, so they are counted until
  // paramField finds none, up to 3.
  int n = 0;
  while (n < 3 && paramField(e->rotPanel, n))
    n++;
  return n;
}

// A translation panel has a single field, which stands for axis 3; for a rotation panel the field
// number goes through the axes noted when it was built.
static int axisOf(const keyPoseEntryDef *e, int n) { return e->transPanel ? 3 : e->axes[n]; }
static graphObjDef *panelOf(const keyPoseEntryDef *e) { return e->transPanel ? e->transPanel : e->rotPanel; }

void updateKeyPosePanels()
{
  for (listDef *n = entries; n; n = n->next) {
    keyPoseEntryDef *e = (keyPoseEntryDef *)n->item;
    // Nothing to read from, so the fields keep the values they were built with.
    if (!e->joint)
      continue;
    for (int k = 0; k < spinCount(e); k++)
      showSpin(paramField(panelOf(e), k), *jointValue(e->joint, axisOf(e, k)));
  }
}

int onKeyPoseValue(graphObjDef *w)
{
  for (listDef *n = entries; n; n = n->next) {
    keyPoseEntryDef *e = (keyPoseEntryDef *)n->item;
    for (int k = 0; k < spinCount(e); k++) {
      // The callback gets only the field, so the entry and axis are found by comparing it with
      // each field of each panel.
      if (paramField(panelOf(e), k) != w)
        continue;
      if (!e->joint)
        return 1;
      int axis = axisOf(e, k);
      float lo, hi;
      // The limits are read from the bone at each edit, so they may differ from the ones the field
      // got when its panel was built.
      limitsOf(e->bone, axis, &lo, &hi);
      *jointValue(e->joint, axis) = boneLimit(w->floatSpin.value, lo, hi);
      if (modDoc.animObject && modDoc.animKeyframe) {
        mat3dDef id;
        mat3dIdentity(&id);
        // The mesh follows the joint at once, posed with no placement of its own, since the matrix
        // is the identity.
        keyframePose(modDoc.animKeyframe, &modDoc.animObject->mesh, &id);
      }
      // The joint may hold another number than the one typed, since it went through boneLimit, so
      // the fields are filled again from the joints.
      updateKeyPosePanels();
      viewRefreshViews();
      return 1;
    }
  }
  return 1;
}

static void freePosePanel(graphObjDef *frame)
{
  if (!frame)
    return;
  // The frame is the first member of its panel record.
  paramPanelDef *p = (paramPanelDef *)frame;
  paramPanelFree(p);
  memFree(p);
}

void freeKeyPosePanels()
{
  if (!entries)
    return;
  // A freed panel must not stay in the area's list.
  graphObjDef *area = viewParamArea();
  for (listDef *n = entries; n; n = n->next) {
    keyPoseEntryDef *e = (keyPoseEntryDef *)n->item;
    for (graphObjDef *frame : {e->rotPanel, e->transPanel}) {
      int at = 0;
      // Counts the children ahead of the frame, since removal goes by position: the third child
      // gives 2. A frame that is not in the area makes the count equal to the list's length, and
      // the test below then removes nothing.
      for (listDef *c = area ? area->scrollPanel.children : NULL; c && c->item != frame; c = c->next)
        at++;
      if (frame && area && at < listCount(area->scrollPanel.children))
        scrollPanelRemoveNth(area, at);
    }
    // Comes after the removal above, so the area no longer points to a frame when it is freed.
    freePosePanel(e->rotPanel);
    freePosePanel(e->transPanel);
    memFree(e);
  }
  listFree(&entries);
}

// The entries name joints of the pose keyframe and bones of the animation
// object: when either went (the object left the scene, by a script or a
// morph target's delete), they go too before anything reads them.
static void dropOrphanKeyPoses()
{
  if (entries && (!modDoc.animObject || !modDoc.animKeyframe))
    freeKeyPosePanels();
}

void refreshKeyPosePanels()
{
  // Stale entries have to go first: buildKeyPosePanels does nothing while a list exists and would
  // leave them in place for the update to read.
  dropOrphanKeyPoses();
  buildKeyPosePanels();
  updateKeyPosePanels();
}

void showKeyPosePanels()
{
  dropOrphanKeyPoses();
  buildKeyPosePanels();
  // Built before they are attached, since only panels already in the list are added to the area.
  attachKeyPosePanels();
}

// ---- installation ----

template <int which>
static graphObjDef *buildHook()
{
  // The build slots hold functions without an argument, so the template makes one for each panel
  // with its number fixed in it.
  return bonePanel(which);
}

void bonePanelsInstall()
{
  // Each panel has both a build and a fill slot. The fill functions reach their fields through the
  // panels array, so a panel must be built before its fill runs.
  paramPanelSlots.build[PP_SKELETON] = buildHook<BONEPANEL_SKELETON>;
  paramPanelSlots.build[PP_BONE] = buildHook<BONEPANEL_BONE>;
  paramPanelSlots.build[PP_TRANS_JOINT] = buildHook<BONEPANEL_TRANS_JOINT>;
  paramPanelSlots.build[PP_ROT_JOINT] = buildHook<BONEPANEL_ROT_JOINT>;
  paramPanelSlots.build[PP_BONE_POSITION] = buildHook<BONEPANEL_POSITION>;
  paramPanelSlots.fill[PP_SKELETON] = fillSkeleton;
  paramPanelSlots.fill[PP_BONE] = fillBone;
  paramPanelSlots.fill[PP_TRANS_JOINT] = fillTransJoint;
  paramPanelSlots.fill[PP_ROT_JOINT] = fillRotJoint;
  paramPanelSlots.fill[PP_BONE_POSITION] = fillBonePosition;
  // One function serves the whole group: it frees the five parameter panels and the key pose
  // panels together.
  paramPanelSlots.freeOwner[PO_BONE] = freeAnimPanels;
}
