// The "Faces Statistics" dialog.
#include "facestats.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "dialog.h"
#include "moddoc.h"
#include "modobj.h"
#include "polysplit.h"
#include "stddlg.h"
#include "zvmem.h"

// Sorts the faces of one mesh by point count and by shape, shows both tallies in a modal dialog,
// then turns the ticked rows into a selection. facesStatisticsDialog drives it all: it counts,
// lays out the rows, runs the modal loop and reads the check boxes back. The button callbacks only
// leave their answer in the shared statResult and close the window, so the selection work happens
// after the loop returns. The widget records must therefore stay valid until the boxes have been
// read.
enum { SHAPE_NOT_PLANAR, SHAPE_CONCAVE, SHAPE_CONVEX, SHAPE_COUNT };

// ORDER SHAPE
static const char *const shapeLabels[SHAPE_COUNT] = {"Not planar faces :", "Concave faces    :",
                                                     "Convex faces     :"};
// The "Not planar" count sits one pixel right of the others.
static const int shapeFieldLeft[SHAPE_COUNT] = {141, 140, 140};

// One row: its label, its count and its check box.
struct statRowDef {
  graphObjDef label, count, check;
};

static dialogDef statDlg;
static statRowDef shapeRows[SHAPE_COUNT];
static graphObjDef selectButton, cancelButton;
static int statResult;

dialogDef *facesStatisticsDialogRecord() { return &statDlg; }

int facesStatisticsSelect()
{
  statResult = 1;
  dialogClose(statDlg.windowKey);
  return 0;
}

int facesStatisticsCancel()
{
  statResult = 0;
  dialogClose(statDlg.windowKey);
  return 0;
}

// Places a row at y: label, display-only count, check box not ticked.
static void placeRow(statRowDef *r, const char *label, int countLeft, int count, int y)
{
  stdDialogLabel(&r->label, label, 5, y + 2);
  stdDialogWidget(&r->count, GO_INPUT, countLeft, y, 60, 20);
  snprintf(r->count.input.text, sizeof r->count.input.text, "%d", count);
  stdDialogWidget(&r->check, GO_RADIO, 210, y, 20, 20);
}

static void addRow(statRowDef *r)
{
  dialogAddObj(&statDlg, &r->label);
  dialogAddObj(&statDlg, &r->count);
  dialogAddObj(&statDlg, &r->check);
}

void buildFacesStatisticsDialog()
{
  for (statRowDef &r : shapeRows)
    addRow(&r);
  dialogAddObj(&statDlg, &selectButton);
  dialogAddObj(&statDlg, &cancelButton);
}

// The shape kind of face i.
static int shapeOf(const obj3dDef *m, int i)
{
  // Planarity is tested first, so the convexity test only sees planar faces and each face falls
  // into exactly one shape.
  if (!obj3dFaceIsPlanar(m, i))
    return SHAPE_NOT_PLANAR;
  const face3dDef *f = &m->faces[i];
  return face3dIsConvex(f->nbPoints, f->vertexIndexes, m->vertices) ? SHAPE_CONVEX : SHAPE_CONCAVE;
}

int facesStatisticsDialog(modObjDef *obj)
{
  // The dialog record and the shape rows are static, so a second call while the dialog is open
  // must leave before it clears them.
  if (!obj || statDlg.isOpen)
    return 1;
  const obj3dDef *m = &obj->mesh;
  // Counting.
  int most = 0;
  int shapes[SHAPE_COUNT] = {0, 0, 0};
  std::vector<uint8_t> shapeOfFace(m->nbFaces);
  for (int i = 0; i < m->nbFaces; i++) {
    most = m->faces[i].nbPoints > most ? m->faces[i].nbPoints : most;
    // The shape is kept per face, so the selection step below reuses it without testing the
    // geometry again.
    shapes[shapeOfFace[i] = (uint8_t)shapeOf(m, i)]++;
  }
  std::vector<int> histogram(most + 1, 0);
  for (int i = 0; i < m->nbFaces; i++)
    if (m->faces[i].nbPoints >= 0)
      histogram[m->faces[i].nbPoints]++;

  // Layout: a row per point count held by a face, the shape rows, the buttons.
  memset(&statDlg, 0, sizeof statDlg);
  // Closing the window without a button leaves this 0, which counts as Cancel.
  statResult = 0;
  int y = 5;
  std::vector<int> counts;
  // Ascending point counts: faces with 3, 3 and 4 points give counts {3, 4}, with tallies 2 and 1.
  for (int n = 0; n <= most; n++)
    if (histogram[n] > 0)
      counts.push_back(n);
  statRowDef *rows = counts.empty() ? NULL : (statRowDef *)memCalloc(counts.size(), sizeof *rows);
  std::vector<std::vector<char>> labels(counts.size());
  if (!counts.empty() && !rows)
    return 1;
  for (size_t k = 0; k < counts.size(); k++) {
    labels[k].resize(32);
    snprintf(labels[k].data(), labels[k].size(), "%02d points faces  :", counts[k]);
    placeRow(&rows[k], labels[k].data(), 140, histogram[counts[k]], y);
    y += 25;
  }
  for (int s = 0; s < SHAPE_COUNT; s++) {
    placeRow(&shapeRows[s], shapeLabels[s], shapeFieldLeft[s], shapes[s], y);
    // With two point-count rows at 5 and 30, the shape rows sit at 55, 80 and 105, the buttons at
    // 140, and the height is 175.
    y += s == SHAPE_CONVEX ? 35 : 25;
  }
  stdDialogButton(&selectButton, "Select Checked", [](graphObjDef *) { return facesStatisticsSelect(); }, 5, y,
                  120, 20);
  stdDialogButton(&cancelButton, "Cancel", [](graphObjDef *) { return facesStatisticsCancel(); }, 140, y, 70, 20);
  for (size_t k = 0; k < counts.size(); k++)
    addRow(&rows[k]);
  buildFacesStatisticsDialog();
  statDlg.modal = 1;
  if (dialogOpen(&statDlg, 4, 4, "Faces Statistics", 382, y + 35))
    stdDialogModalLoop(&statDlg);

  if (statResult == 1) {
    std::vector<char> ticked(most + 1, 0);
    for (size_t k = 0; k < counts.size(); k++)
      ticked[counts[k]] = rows[k].check.radio.checked;
    listDef *fresh = NULL;
    for (int i = 0; i < m->nbFaces; i++) {
      face3dDef *f = &m->faces[i];
      // Either tick is enough, and a face matching both its shape row and its point-count row
      // still gets a single record.
      f->mark = shapeRows[shapeOfFace[i]].check.radio.checked || (f->nbPoints >= 0 && ticked[f->nbPoints]);
      if (!f->mark)
        continue;
      selectionDef *s = selectionNew(obj);
      if (!s)
        continue;
      s->face = f;
      listAdd(&fresh, s);
    }
    // The old selection is cleared only once a replacement exists.
    if (fresh) {
      selectionClear(&modDoc);
      modDoc.selection = fresh;
    }
  }
  dialogFreeObjs(&statDlg);
  // The point-count widgets live in this block, so it goes after the dialog's object list.
  if (rows)
    memFree(rows);
  return 1;
}
