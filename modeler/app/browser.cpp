// The scene browser (see browser.h).
#include "browser.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "blob.h"
#include "bonecmd.h"
#include "draw.h"
#include "iconart.h"
#include "inputdlg.h"
#include "mainwin.h"
#include "toolid.h"
#include "zvmem.h"
#include "menu.h"
#include "menus.h"
#include "moddoc.h"
#include "modobj.h"
#include "morph.h"
#include "projector.h"
#include "projrec.h"
#include "scroll.h"
#include "sequence.h"
#include "skeleton.h"
#include "statwin.h"
#include "toolbox.h"
#include "view.h"
#include "wingraph.h"

namespace {

// The kind tells which type a row's item points to, and rowColor, browserDraw and the event
// functions cast by it without further checks. A new kind therefore needs its own case in rowColor
// and a matching cast wherever its rows are clicked. Header, "no target" and blob element rows
// carry a NULL item.
enum {
  ROW_HEADER,
  ROW_OBJECT,
  ROW_LIGHT,
  ROW_CAMERA,
  ROW_SEQUENCE,
  ROW_KEYFRAME,
  ROW_BONE,
  ROW_NO_TARGET,
  ROW_MORPH,
  ROW_PROJECTOR,
  ROW_BLOB_ELEM
};

// One line of the current list. The item is borrowed from the document and not owned, so a row is
// good only until the document changes or buildRows runs again.
struct rowDef {
  int kind;
  // For bones this is the row number at the time of adding, since the tree has no flat list to
  // index.
  int index;      // within its own list
  void *item;
  int depth;      // bones
  std::string text;
};

}  // namespace

// The row cache shared by drawing, hit testing and the row queries. Each entry point that needs it
// calls buildRows first; rowAt, drawBoneLinks and the event handlers then rely on what that call
// left here.
static std::vector<rowDef> rows;
// A single scroll bar record serves whichever browser widget is handled. The lasting position is
// the scroll field of the widget's browserDef; placeScrollBar copies it in and browserEvent copies
// it back.
static graphObjDef scrollBar;
static popupMenuDef popup;
// The popup remembers the object's place in the list and the widget it was opened from, not a
// pointer to the object; popupTarget looks the object up again when a command runs.
static int popupObject = -1;
static graphObjDef *popupWidget;
static std::string textBuf;

static const int SCROLL_WIDTH = 15;

// The tool id is tested before the selection kind, so a bone, morph or projector tool shows its
// own list even while the selection kind is still SEL_BLOB. Whatever matches nothing falls back to
// the object list.
int browserListKind(const modDocDef *doc)
{
  int t = doc->toolId;
  if (t == TOOL_ANIM_SEQUENCES)
    return BROWSER_SEQUENCES;
  if (t == TOOL_ANIM_KEYFRAMES)
    return BROWSER_KEYFRAMES;
  if (t >= TOOL_BONE_SELECT && t <= TOOL_BONE_BLOCK_LAST)
    return BROWSER_BONES;
  if (t >= TOOL_MORPH_LIST && t <= TOOL_MORPH_PLAY)
    return BROWSER_MORPHS;
  if (t >= TOOL_PROJECTOR && t <= TOOL_UV_LAST)
    return BROWSER_PROJECTORS;
  if (doc->selKind == SEL_BLOB)
    return BROWSER_BLOB;
  return BROWSER_OBJECTS;
}

static void addRow(int kind, int index, void *item, const std::string &text, int depth = 0)
{
  rows.push_back(rowDef{kind, index, item, depth, text});
}

// The index is checked against the present number of sequences, so one left over from another
// object or a deleted sequence gives NULL instead of a read past the array.
static sequenceDef *currentSequence(modDocDef *doc)
{
  modObjDef *o = doc->animObject;
  if (!o || doc->animSequenceIndex < 0 || doc->animSequenceIndex >= o->sequences.nbSequences)
    return NULL;
  return o->sequences.sequences[doc->animSequenceIndex];
}

// Adds a bone and then its sons, depth first, so a bone's whole subtree follows it directly with
// greater depths. drawBoneLinks depends on this order. The depth limit ends the recursion on an
// overly deep tree.
static void addBones(boneDef *b, int depth)
{
  if (!b || depth > BONE_MAX_DEPTH)
    return;
  addRow(ROW_BONE, (int)rows.size(), b, b->name ? b->name : "", depth);
  for (int i = 0; i < b->nbSons; i++)
    addBones(b->sons[i], depth + 1);
}

static void buildRows(modDocDef *doc)
{
  rows.clear();
  char buf[128];
  switch (browserListKind(doc)) {
    case BROWSER_SEQUENCES: {
      addRow(ROW_HEADER, 0, NULL, "sequences :");
      modObjDef *o = doc->animObject;
      for (int i = 0; o && i < o->sequences.nbSequences; i++) {
        const char *n = o->sequences.sequences[i]->name;
        addRow(ROW_SEQUENCE, i, o->sequences.sequences[i], std::string("  ") + (n ? n : ""));
      }
      break;
    }
    case BROWSER_KEYFRAMES: {
      sequenceDef *s = currentSequence(doc);
      if (!s) {
        addRow(ROW_HEADER, 0, NULL, "no sequence :");
        break;
      }
      addRow(ROW_HEADER, 0, NULL, std::string(s->name ? s->name : "") + " :");
      for (int i = 0; i < s->nbKeyframes; i++) {
        // Times are kept in milliseconds and shown in seconds: a second keyframe at 1500 reads "
        // #1 -> 1.5 s".
        snprintf(buf, sizeof buf, "  #%d -> %g s", i, s->keyframes[i]->time / 1000.0);
        addRow(ROW_KEYFRAME, i, s->keyframes[i], buf);
      }
      break;
    }
    case BROWSER_BONES:
      if (doc->animObject)
        addBones(doc->animObject->skeleton, 0);
      break;
    case BROWSER_MORPHS: {
      addRow(ROW_HEADER, 0, NULL, "morphing targets :");
      addRow(ROW_NO_TARGET, 0, NULL, "  no target");
      modObjDef *o = doc->morphObject;
      for (int i = 0; o && i < o->morphCount; i++) {
        const char *n = o->morphs[i] ? o->morphs[i]->name : NULL;
        addRow(ROW_MORPH, i, o->morphs[i], std::string("  ") + (n ? n : ""));
      }
      break;
    }
    case BROWSER_PROJECTORS: {
      addRow(ROW_HEADER, 0, NULL, "projectors :");
      modObjDef *o = doc->projectorObject;
      for (int i = 0; o && i < o->projectorCount; i++) {
        const char *n = o->projectors[i] ? o->projectors[i]->name : NULL;
        addRow(ROW_PROJECTOR, i, o->projectors[i], std::string("  ") + (n ? n : ""));
      }
      break;
    }
    case BROWSER_BLOB: {
      addRow(ROW_HEADER, 0, NULL, "blob elems :");
      static const char *const names[] = {"  Sphere%02d", "  Obj%02d", "  Spline%02d", "  Ellipse%02d"};
      for (int i = 0; doc->blob && i < doc->blob->count; i++) {
        const blobCompDef *c = doc->blob->components[i];
        // The kind is also the index into names, so anything outside the range has to be skipped
        // before the snprintf. The number printed is the component's position in the blob, not the
        // row: if component 1 is skipped, the row after "Sphere00" can be "Obj02".
        if (!c || c->kind < BLOB_SPHERE || c->kind > BLOB_ELLIPSE)
          continue;
        snprintf(buf, sizeof buf, names[c->kind], i);
        addRow(ROW_BLOB_ELEM, i, NULL, buf);
      }
      break;
    }
    default: {
      int i = 0;
      for (listDef *l = doc->objects; l; l = l->next, i++) {
        modObjDef *o = (modObjDef *)l->item;
        addRow(ROW_OBJECT, i, o, o->def.name ? o->def.name : "");
      }
      i = 0;
      for (listDef *l = doc->lights; l; l = l->next, i++) {
        sceneLightDef *li = (sceneLightDef *)l->item;
        // Listing a light without a name stores one in the light itself, so building the rows can
        // write to the document. The fallback text in the next statement covers a failed
        // allocation.
        if (!li->name)
          li->name = memStrdup("light");
        addRow(ROW_LIGHT, i, li, li->name ? li->name : "light");
      }
      i = 0;
      for (listDef *l = doc->cameras; l; l = l->next, i++) {
        cameraDef *c = (cameraDef *)l->item;
        addRow(ROW_CAMERA, i, c, c->name ? c->name : "");
      }
    }
  }
}

int browserRowCount(modDocDef *doc)
{
  buildRows(doc);
  return (int)rows.size();
}

const char *browserRowText(modDocDef *doc, int k)
{
  buildRows(doc);
  // The text is copied into a static buffer, so the returned pointer stays good after the rows are
  // rebuilt, but only until the next call of this function or browserReset.
  textBuf = k >= 0 && k < (int)rows.size() ? rows[k].text : "";
  return textBuf.c_str();
}

// ---- geometry ----

static modDocDef *docOf(graphObjDef *w)
{
  browserDef *b = (browserDef *)w->app.userData;
  return b && b->doc ? b->doc : &modDoc;
}
static int rowHeight() { return lineHeight; }
// Three pixels of frame are left out above and below the list.
static int areaHeight(graphObjDef *w) { return w->height - 6; }

// Turns the scroll value into a pixel offset. Only the part that does not fit is scrolled: with
// 300 pixels of rows in an area of 200, a value at half of SCROLL_RANGE moves the first row up by
// 50, and the full range moves it up by 100, which puts the last row's bottom on the area's
// bottom. When everything fits, the stored scroll value is ignored.
static int firstTop(graphObjDef *w, int count)
{
  browserDef *b = (browserDef *)w->app.userData;
  int scroll = b ? b->scroll : 0;
  int content = count * rowHeight(), h = areaHeight(w);
  if (content > h)
    return (w->top + 3) - (content - h) * scroll / SCROLL_RANGE;
  return w->top + 3;
}

int browserFirstRowTop(graphObjDef *w)
{
  buildRows(docOf(w));
  return firstTop(w, (int)rows.size());
}

// Fits the shared bar to the right edge of this widget and loads the widget's own scroll value. It
// has to run before the bar is drawn, hit tested or sent an event, since the record may still
// describe an earlier size or list. The bar is disabled when all rows fit.
static void placeScrollBar(graphObjDef *w, int count)
{
  browserDef *b = (browserDef *)w->app.userData;
  scrollBar.type = GO_VSCROLL;
  scrollBar.window = w->window;
  scrollBar.parent = w->parent;
  scrollBar.left = w->left + w->width - SCROLL_WIDTH;
  scrollBar.top = w->top;
  scrollBar.width = SCROLL_WIDTH;
  scrollBar.height = w->height;
  if (!scrollBar.scrollBar.disabled || b)
    scrollBar.scrollBar.value = b ? b->scroll : 0;
  scrollBar.scrollBar.disabled = count * rowHeight() <= areaHeight(w);
}

// The row under y, or -1.
static int rowAt(graphObjDef *w, int y)
{
  // Uses the cached rows, so the caller must have built them for this widget's document. Both
  // bounds of the test are strict: with rows 16 high starting at 100, y from 101 to 115 is row 0,
  // 116 hits nothing and 117 is row 1.
  int top = firstTop(w, (int)rows.size()), r = rowHeight();
  for (int k = 0; k < (int)rows.size(); k++) {
    int rt = top + k * r;
    if (rt < y && y < rt + r)
      return k;
  }
  return -1;
}

// ---- drawing ----

static int selectedBone(modDocDef *doc, boneDef *bone)
{
  for (listDef *l = doc->selection; l; l = l->next)
    if (((selectionDef *)l->item)->bone == bone)
      return 1;
  return 0;
}

// The selection record naming element index (blob components).
static selectionDef *indexRecordOf(modDocDef *doc, int index)
{
  for (listDef *l = doc->selection; l; l = l->next)
    if (((selectionDef *)l->item)->index == index)
      return (selectionDef *)l->item;
  return NULL;
}

// Objects and blob elements are looked up in the whole selection, so several rows can be lit at
// once. Lights and cameras are compared with the first record only. Bones and headers use the
// selected part colour instead of the common pair.
static int rowColor(modDocDef *doc, const rowDef &row)
{
  selectionDef *first = selectionFirst(doc);
  int sel = 0;
  switch (row.kind) {
    case ROW_HEADER: return viewColors.selectedPartColor;
    case ROW_OBJECT: sel = selectionHasObject(doc->selection, (modObjDef *)row.item); break;
    case ROW_LIGHT: sel = first && first->light == row.item; break;
    case ROW_CAMERA: sel = first && first->camera == row.item; break;
    case ROW_SEQUENCE: sel = row.index == doc->animSequenceIndex; break;
    case ROW_KEYFRAME: sel = row.index == doc->animKeyframeIndex; break;
    case ROW_BONE: return selectedBone(doc, (boneDef *)row.item) ? viewColors.selectedPartColor : viewColors.unselectedColor;
    case ROW_NO_TARGET: sel = doc->morphTarget == NULL; break;
    case ROW_MORPH: sel = doc->morphTarget == row.item; break;
    case ROW_PROJECTOR: sel = doc->currentProjector == row.item; break;
    case ROW_BLOB_ELEM: sel = indexRecordOf(doc, row.index) != NULL; break;
  }
  return sel ? viewColors.selectedColor : viewColors.unselectedColor;
}

// The bone tree's links, in white, for the bone of row k at depth d.
static void drawBoneLinks(int k, int listLeft, int top)
{
  const rowDef &row = rows[k];
  boneDef *b = (boneDef *)row.item;
  int r = rowHeight(), x = listLeft + 12 * row.depth + 3;
  setColor(215);
  int lastMiddle = -1;
  // The loop ends at the first row that is not deeper, which is the end of this bone's subtree.
  // Deeper descendants are passed over here, because each draws the links to its own sons when its
  // row is painted.
  for (int j = k + 1; j < (int)rows.size() && rows[j].depth > row.depth; j++) {
    if (rows[j].depth != row.depth + 1 || ((boneDef *)rows[j].item)->father != b)
      continue;
    int middle = top + j * r + r / 2;
    drawLine(x, middle, x + 10, middle);
    lastMiddle = middle;
  }
  // The upright runs from the bottom of the bone's row to the middle of its last son; a bone
  // without sons leaves lastMiddle at -1 and gets none. For a bone at depth 1 with the list at 10,
  // the links start at x = 25 and end at 35, just before the son's text at 37.
  if (lastMiddle >= 0)
    drawLine(x, top + (k + 1) * r, x, lastMiddle);
}

int browserDraw(graphObjDef *w)
{
  modDocDef *doc = docOf(w);
  buildRows(doc);
  int count = (int)rows.size(), r = rowHeight();
  // The 21 pixels taken off the width are the scroll bar's 15 and the 3 of frame on each side.
  // objectsEvent uses the same figure for its hit area, so the two must change together.
  int left = w->left + 3, top = w->top + 3, width = w->width - 21, height = areaHeight(w);
  placeScrollBar(w, count);
  graphObjDraw(&scrollBar);
  graphObjPaintBegin(w);
  setClipRect(left, top, left + width - 1, top + height - 1);
  goFill(0, left, top, left + width - 1, top + height - 1);
  int first = firstTop(w, count);
  // Number of characters that fit, keeping one row height free at the right for the visibility dot
  // or icon. A widget 200 wide with rows of 16 and characters of 8 gives (200 - 21 - 16) / 8 = 20.
  // A very narrow widget would give a negative count, hence the clamp to 0.
  int cut = charWidth > 0 ? (w->width - 21 - r) / charWidth : 0;
  if (cut < 0)
    cut = 0;
  int listRight = left + width - 1;
  for (int k = 0; k < count; k++) {
    int rowTop = first + k * r, rowBottom = rowTop + r;
    // Rows wholly below the area end the loop and rows wholly above are skipped; a row partly
    // inside is still drawn and the clip rectangle trims it.
    if (rowTop >= top + height)
      break;
    if (rowBottom <= top)
      continue;
    const rowDef &row = rows[k];
    int x = left + 3;
    std::string text = row.text;
    if (row.kind == ROW_BONE) {
      x = left + 12 * row.depth + 3;
      drawBoneLinks(k, left, first);
    }
    int n = (int)text.size() < cut ? (int)text.size() : cut;
    setColor(rowColor(doc, row));
    goDrawTextN(text.c_str(), n, x, rowBottom);
    if (row.kind == ROW_OBJECT) {
      setColor(((modObjDef *)row.item)->visible ? 30 : 180);
      // The dot's radius follows the row height, 6 for rows of 16, and stays at least 1 for very
      // low rows.
      int rr = r / 2 - 2 > 0 ? r / 2 - 2 : 1;
      drawFillEllipse(listRight - r / 2 - 1, rowBottom - r / 2 - 1, rr, rr);
    } else if (row.kind == ROW_LIGHT) {
      goDrawRaster(iconArtBuiltin("light.tga"), listRight - 16 - 1, rowBottom - 16);
    } else if (row.kind == ROW_CAMERA) {
      goDrawRaster(iconArtBuiltin("camera.tga"), listRight - 16 - 1, rowBottom - 16);
    }
  }
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

// ---- selection helpers ----

static void selectOnly(modDocDef *doc, selectionDef *s)
{
  selectionClear(doc);
  if (s)
    listAdd(&doc->selection, s);
}

static selectionDef *recordOf(modDocDef *doc, modObjDef *o)
{
  for (listDef *l = doc->selection; l; l = l->next)
    if (((selectionDef *)l->item)->object == o)
      return (selectionDef *)l->item;
  return NULL;
}

// Shift-click and the popup's Select/Unselect: the object's first record
// goes, or a new one comes at the front.
static void toggleObject(modDocDef *doc, modObjDef *o)
{
  selectionDef *s = recordOf(doc, o);
  if (s) {
    // The record leaves the list before it is freed, so the selection never holds a freed pointer.
    listRemove(&doc->selection, s);
    selectionFree(s);
  } else if ((s = selectionNew(o)) != NULL) {
    listAdd(&doc->selection, s);
  }
}

static void selectAllObjects(modDocDef *doc)
{
  selectionClear(doc);
  for (listDef *l = doc->objects; l; l = l->next) {
    selectionDef *s = selectionNew((modObjDef *)l->item);
    if (s)
      listAdd(&doc->selection, s);
  }
}

static int shiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// ---- events ----

static int objectsEvent(int kind, int x, int y, int key, graphObjDef *w, modDocDef *doc)
{
  int sk = doc->selKind;
  if (!(sk == SEL_OBJECTS || sk == SEL_FACES || sk == SEL_VERTICES || sk == SEL_LIGHTS || sk == SEL_CAMERAS ||
        sk == SEL_EDGES))
    return 1;
  if (kind == 3) {
    // The select-all and select-none keys work in object mode only, because the records they make
    // or clear stand for whole objects.
    if (sk != SEL_OBJECTS)
      return 1;
    if (key == 'a' || key == 'A') {
      selectAllObjects(doc);
      refreshAll();
    } else if (key == 'n' || key == 'N') {
      selectionClear(doc);
      refreshAll();
    }
    return 1;
  }
  if (kind != 0 && kind != 4)
    return 1;
  int left = w->left + 3, top = w->top + 3;
  if (x < left || x >= left + w->width - 21 || y < top || y >= top + areaHeight(w))
    return 1;
  int k = rowAt(w, y);
  if (k < 0)
    return 1;
  // This refers into the row cache, which any redraw of the browser rebuilds. Read what is needed
  // from it before a call that may redraw, such as refreshAll or a dialog.
  const rowDef &row = rows[k];
  if (row.kind == ROW_OBJECT) {
    if (kind == 4) {
      browserObjectMenu(w, x, y, row.index);
    } else if (sk == SEL_OBJECTS) {
      modObjDef *o = (modObjDef *)row.item;
      if (shiftHeld())
        toggleObject(doc, o);
      else
        selectOnly(doc, selectionNew(o));
      refreshAll();
    }
  } else if ((row.kind == ROW_LIGHT && sk == SEL_LIGHTS) || (row.kind == ROW_CAMERA && sk == SEL_CAMERAS)) {
    // A light or camera record has no object; its light or camera field alone names what is
    // selected, and rowColor compares that field.
    selectionDef *s = selectionNew(NULL);
    if (s) {
      if (row.kind == ROW_LIGHT)
        s->light = (sceneLightDef *)row.item;
      else
        s->camera = (cameraDef *)row.item;
    }
    selectOnly(doc, s);
    refreshAll();
  }
  return 1;
}

// ---- deformation test of one bone ----

static jointDef *jointOf(keyframeDef *kf, boneDef *b)
{
  for (int i = 0; kf && i < kf->nbJoints; i++)
    if (kf->joints[i] && kf->joints[i]->bone == b)
      return kf->joints[i];
  return NULL;
}

int browserSetJointValues(modDocDef *doc, boneDef *b, const float *v)
{
  keyframeDef *kf = doc->animKeyframe;
  jointDef *j = jointOf(kf, b);
  if (!j)
    return 0;
  // The meaning of v depends on the bone: four values with the translation last for a bone with a
  // father, six with the translation first for the root. deformBone fills its array in the same
  // order.
  if (b->father) {
    j->xRot = boneLimit(v[0], b->minXRot, b->maxXRot);
    j->yRot = boneLimit(v[1], b->minYRot, b->maxYRot);
    j->zRot = boneLimit(v[2], b->minZRot, b->maxZRot);
    j->trans = boneLimit(v[3], b->minTrans, b->maxTrans);
  } else {
    // The root's translation lives in the last column of the keyframe's matrix, entries 3, 7 and
    // 11, not in its joint.
    kf->matrix.m[3] = v[0];
    kf->matrix.m[7] = v[1];
    kf->matrix.m[11] = v[2];
    j->xRot = v[3];
    j->yRot = v[4];
    j->zRot = v[5];
    mat3dDef rx, ry, rz, a, d;
    vec3dDef y1, z1;
    // The three turns build on each other: the y axis is first carried along by the x rotation,
    // and the z axis by the x and y rotations together, before each is turned about. Changing the
    // order gives another pose for the same three angles.
    mat3dFromAxisAngle(&b->xAxis, boneAngleDegrees(j->xRot), &rx);
    vec3dRotate(&y1, &b->yAxis, &rx);
    mat3dFromAxisAngle(&y1, boneAngleDegrees(j->yRot), &ry);
    mat3dMul3x3(&a, &rx, &ry);
    vec3dRotate(&z1, &b->zAxis, &a);
    mat3dFromAxisAngle(&z1, boneAngleDegrees(j->zRot), &rz);
    mat3dMul3x3(&d, &a, &rz);
    // Only the 3 by 3 part is copied, so the translation stored above in entries 3, 7 and 11
    // survives.
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++)
        kf->matrix.m[r * 4 + c] = d.m[r * 4 + c];
  }
  // Outside the sequence's tools the vertices are the object's own shape.
  if (doc->animObject && bonePoseShown()) {
    mat3dDef id;
    mat3dIdentity(&id);
    keyframePose(kf, &doc->animObject->mesh, &id);
  }
  return 1;
}

// The joint values of the bone in the working keyframe, typed by the user.
static void deformBone(modDocDef *doc, boneDef *b)
{
  // Checked before anything is shown, so a bone without a joint in the working keyframe opens no
  // dialog. It also guarantees that animKeyframe is not NULL when its matrix is read below.
  jointDef *j = jointOf(doc->animKeyframe, b);
  if (!j)
    return;
  static const char *childLabels[] = {"Rotation around x :", "Rotation around y :", "Rotation around z :",
                                      "Translation on z :"};
  static const char *rootLabels[] = {"Translation on x :", "Translation on y :", "Translation on z :",
                                     "Rotation around x :", "Rotation around y :", "Rotation around z :"};
  const mat3dDef &m = doc->animKeyframe->matrix;
  float now[6];
  int count = b->father ? 4 : 6;
  if (b->father) {
    float v[] = {j->xRot, j->yRot, j->zRot, j->trans};
    memcpy(now, v, sizeof v);
  } else {
    float v[] = {m.m[3], m.m[7], m.m[11], j->xRot, j->yRot, j->zRot};
    memcpy(now, v, sizeof v);
  }
  inputFieldDef fields[6];
  for (int i = 0; i < count; i++) {
    fields[i].label = b->father ? childLabels[i] : rootLabels[i];
    snprintf(fields[i].text, sizeof fields[i].text, "%g", now[i]);
  }
  char title[300];
  snprintf(title, sizeof title, "Bone : %s", b->name ? b->name : "");
  multiInputDialog(title, count, fields);
  // A field that holds no number, or no finite one, keeps its value: a NaN
  // angle or translation would spread into every posed vertex.
  for (int i = 0; i < count; i++) {
    char *end = NULL;
    float typed = strtof(fields[i].text, &end);
    if (end != fields[i].text && isfinite(typed))
      now[i] = typed;
  }
  if (browserSetJointValues(doc, b, now))
    refreshAll();
}

static int bonesEvent(int kind, int y, graphObjDef *w, modDocDef *doc)
{
  if (kind != 1 && kind != 5)
    return 1;
  int k = rowAt(w, y);
  if (k < 0)
    return 1;
  // The cast needs no test of the kind, since the bone list is made of ROW_BONE rows alone and has
  // no header.
  boneDef *b = (boneDef *)rows[k].item;
  if (kind == 5) {
    char *typed = inputDialog("Bone", "Bone Name :", b->name ? b->name : "");
    if (typed && *typed) {
      // The new name is copied before the old one is freed, so a failed allocation leaves the bone
      // with its old name. An empty entry changes nothing.
      char *copy = memStrdup(typed);
      if (copy) {
        memFree(b->name);
        b->name = copy;
      }
    }
    refreshAll();
    return 1;
  }
  int t = doc->toolId;
  if (t == TOOL_BONE_SELECT || t == TOOL_BONE_ATTACH || t == TOOL_BONE_WEIGHT) {
    // The record names both the animated object and the bone; selectedBone finds the bone through
    // it when the rows are coloured.
    selectionDef *s = selectionNew(doc->animObject);
    if (s)
      s->bone = b;
    selectOnly(doc, s);
    refreshAll();
  } else if (t == TOOL_BONE_POSE) {
    deformBone(doc, b);
  }
  return 1;
}

// Handles the sequence, keyframe, morph, projector and blob lists. A left release picks the row; a
// right release does something only on a keyframe, where it asks for a new time. Header rows fall
// to the default case and change nothing.
static int itemsEvent(int list, int kind, int y, graphObjDef *w, modDocDef *doc)
{
  if (kind != 1 && kind != 5)
    return 1;
  int k = rowAt(w, y);
  if (k < 0)
    return 1;
  const rowDef &row = rows[k];
  if (kind == 5) {
    if (list == BROWSER_KEYFRAMES && row.kind == ROW_KEYFRAME) {
      keyframeDef *kf = (keyframeDef *)row.item;
      char now[64];
      snprintf(now, sizeof now, "%g", kf->time / 1000.0);
      char *typed = inputDialog("Key frame", "Time :", now);
      if (typed && *typed) {
        char *end = NULL;
        double s = strtod(typed, &end);
        double ms = s * 1000.0;
        // The entry is in seconds, so "1.5" is stored as 1500. The range is checked on the double
        // because converting one that does not fit an int is undefined; a NaN fails both
        // comparisons and is dropped too. Fractions of a millisecond are cut off: 0.0019 becomes
        // 1.
        if (end != typed && ms > -2147483647.0 && ms < 2147483647.0)
          kf->time = (int)ms;  // the keyframe keeps its place in the sequence
      }
      refreshAll();
    }
    return 1;
  }
  switch (row.kind) {
    case ROW_SEQUENCE:
      doc->animSequenceIndex = row.index;
      break;
    case ROW_KEYFRAME: {
      doc->animKeyframeIndex = row.index;
      // Picking a keyframe also poses the mesh, but only while the pose is what the views show;
      // otherwise the vertices must stay the object's own shape.
      if (doc->animObject && bonePoseShown()) {
        mat3dDef id;
        mat3dIdentity(&id);
        keyframePose((keyframeDef *)row.item, &doc->animObject->mesh, &id);
      }
      break;
    }
    case ROW_NO_TARGET: doc->morphTarget = NULL; break;
    case ROW_MORPH: doc->morphTarget = (morphTargetDef *)row.item; break;
    case ROW_PROJECTOR:
      // Clicking the current projector again returns at once, which spares the costly redraw and
      // leaves the current tool alone.
      if (row.item == doc->currentProjector)
        return 1;
      // The views draw the new projector's texture from scratch.
      doc->currentProjector = (txtProjDef *)row.item;
      dropViewBitmaps();
      doc->toolId = TOOL_PROJECTOR;
      refreshTextureProjector();
      refreshAll();
      rebuildToolboxes();
      return 1;
    case ROW_BLOB_ELEM: {
      // With shift, a selected element is removed and an unselected one joins the others. Without
      // shift s stays NULL, so the selection is cleared and the element is added afresh even if it
      // was already selected.
      selectionDef *s = shiftHeld() ? indexRecordOf(doc, row.index) : NULL;
      if (s) {
        listRemove(&doc->selection, s);
        selectionFree(s);
      } else {
        if (!shiftHeld())
          selectionClear(doc);
        if ((s = selectionNew(NULL)) != NULL) {
          s->index = row.index;
          listAdd(&doc->selection, s);
        }
      }
      break;
    }
    default: return 1;
  }
  refreshAll();
  return 1;
}

int browserEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  browserDef *b = (browserDef *)w->app.userData;
  modDocDef *doc = docOf(w);
  buildRows(doc);
  placeScrollBar(w, (int)rows.size());
  // A press on the bar starts a drag, and from then on every event goes to the bar, even with the
  // pointer outside it. The release clears the flag but is still passed on below, so the bar sees
  // the end of the drag and no row is picked by it.
  if (b && (b->dragging || (kind == 0 && graphObjContains(&scrollBar, x, y)))) {
    if (kind == 0)
      b->dragging = 1;
    else if (kind == 1)
      b->dragging = 0;
    int before = scrollBar.scrollBar.value;
    graphObjEvent(kind, x, y, key, &scrollBar);
    // The list is repainted only when the value really changed, not for each event during a drag.
    if (scrollBar.scrollBar.value != before) {
      b->scroll = scrollBar.scrollBar.value;
      graphObjDraw(w);
    }
    return 1;
  }
  int list = browserListKind(doc);
  switch (list) {
    case BROWSER_OBJECTS: return objectsEvent(kind, x, y, key, w, doc);
    case BROWSER_BONES: return bonesEvent(kind, y, w, doc);
    default: return itemsEvent(list, kind, y, w, doc);
  }
}

// ---- popup menu of an object row ----

static modObjDef *popupTarget()
{
  modDocDef *doc = popupWidget ? docOf(popupWidget) : &modDoc;
  return popupObject >= 0 ? (modObjDef *)listNth(&doc->objects, popupObject) : NULL;
}
static modDocDef *popupDoc() { return popupWidget ? docOf(popupWidget) : &modDoc; }

static int popupHide(graphObjDef *)
{
  modObjDef *o = popupTarget();
  if (o)
    o->visible = !o->visible;
  refreshAll();
  return 1;
}
static int popupSelect(graphObjDef *)
{
  modObjDef *o = popupTarget();
  if (o)
    toggleObject(popupDoc(), o);
  refreshAll();
  return 1;
}
static int popupRename(graphObjDef *)
{
  modObjDef *o = popupTarget();
  if (o) {
    char *typed = inputDialog("Object Name", "Name :", o->def.name ? o->def.name : "");
    if (typed && *typed)
      objectRename(o, typed);
  }
  refreshAll();
  return 1;
}
static int popupStatistics(graphObjDef *)
{
  statisticsWindow(popupDoc()->objects);
  refreshAll();
  return 1;
}
static int popupSelectAll(graphObjDef *)
{
  selectAllObjects(popupDoc());
  refreshAll();
  return 1;
}
static int popupUnselectAll(graphObjDef *)
{
  selectionClear(popupDoc());
  refreshAll();
  return 1;
}
static void setAllVisible(int visible)
{
  for (listDef *l = popupDoc()->objects; l; l = l->next)
    ((modObjDef *)l->item)->visible = visible;
  refreshAll();
}
static int popupHideAll(graphObjDef *)
{
  setAllVisible(0);
  return 1;
}
static int popupUnhideAll(graphObjDef *)
{
  setAllVisible(1);
  return 1;
}

void browserObjectMenu(graphObjDef *w, int x, int y, int objectIndex)
{
  modDocDef *doc = docOf(w);
  modObjDef *o = (modObjDef *)listNth(&doc->objects, objectIndex);
  if (!o)
    return;
  popupObject = objectIndex;
  popupWidget = w;
  // The popup record is reused, so its former items must go first or they would pile up at each
  // opening. Building it anew also lets "Hide" or "Unhide" and "Select" or "Unselect" match the
  // object's present state.
  menuClearItems(&popup);
  popup.type = GO_MENU;
  popup.window = w->window;
  popup.menu.current = -1;  // nothing highlighted: the release of the opening click fires nothing
  popup.menu.openSub = -1;
  menuAddItem(&popup, o->visible ? "Hide" : "Unhide", MENU_PLAIN, popupHide);
  menuAddItem(&popup, selectionHasObject(doc->selection, o) ? "Unselect" : "Select", MENU_PLAIN, popupSelect);
  menuAddItem(&popup, NULL, MENU_PLAIN, noAction);
  menuAddItem(&popup, "Rename ...", MENU_PLAIN, popupRename);
  menuAddItem(&popup, "Statistics ...", MENU_PLAIN, popupStatistics);
  menuAddItem(&popup, NULL, MENU_PLAIN, noAction);
  menuAddItem(&popup, "Select all   <a>", MENU_PLAIN, popupSelectAll);
  menuAddItem(&popup, "Unselect all <n>", MENU_PLAIN, popupUnselectAll);
  menuAddItem(&popup, NULL, MENU_PLAIN, noAction);
  menuAddItem(&popup, "Hide all", MENU_PLAIN, popupHideAll);
  menuAddItem(&popup, "Unhide all", MENU_PLAIN, popupUnhideAll);
  // The dialog hands an open popup every event: without this the list is
  // painted but no click reaches its items.
  dialogDef *dlg = w->window ? dialogFind(*w->window) : NULL;
  if (dlg)
    dlg->popup = &popup;
  menuPopup(x, y, &popup);
}

graphObjDef *browserPopup() { return &popup; }

void browserReset()
{
  // An open popup is closed while its record is still whole; once the memset has cleared isOpen,
  // nothing here would show that it was open.
  if (popup.menu.isOpen)
    popupMenuClose(&popup);
  memset(&popup, 0, sizeof popup);
  memset(&scrollBar, 0, sizeof scrollBar);
  popupObject = -1;
  popupWidget = NULL;
  rows.clear();
  // Clearing a vector or string keeps its capacity, so shrink_to_fit follows to ask for the memory
  // back.
  rows.shrink_to_fit();
  textBuf.clear();
  textBuf.shrink_to_fit();
}
