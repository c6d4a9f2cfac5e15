// The "Extrude Edges" dialog (see edgextrudw.h).
#include "edgextrudw.h"

#include <string.h>

#include "stddlg.h"

// Builds a modal dialog afresh on each call, waits while it is open and hands the answers back
// through two pointers. The widgets and the dialog are module-wide records, so the button
// callbacks can reach the window key and the answers can be read after the loop ends.
extrudeEdgesWidgetsDef extrudeEdgesWidgets;
dialogDef extrudeEdgesDlg;

enum { DLG_WIDTH = 230, DLG_HEIGHT = 100 };

void buildExtrudeEdgesDialog()
{
  extrudeEdgesWidgetsDef *w = &extrudeEdgesWidgets;
  // Clearing both records drops the answers of an earlier call, which would otherwise carry over.
  memset((void *)&extrudeEdgesDlg, 0, sizeof extrudeEdgesDlg);
  memset((void *)w, 0, sizeof *w);
  stdDialogLabel(&w->label, "Sudivision :", 5, 7);
  stdDialogWidget(&w->subdivisions, GO_INT_SPIN, 100, 5, 70, 20);
  w->subdivisions.intSpin.value = 1;
  w->subdivisions.intSpin.bounds = 2;  // the lower bound only
  w->subdivisions.intSpin.min = 1;
  w->subdivisions.intSpin.editable = 1;
  w->subdivisions.intSpin.reformat = 1;
  stdDialogWidget(&w->duplicate, GO_RADIO, 5, 35, 165, 20);
  w->duplicate.radio.label = "Duplicate Faces";
  w->duplicate.radio.callback = noAction;
  stdDialogButton(&w->ok, "Ok", extrudeEdgesOk, 5, 70, 70, 20);
  stdDialogButton(&w->cancel, "Cancel", extrudeEdgesCancel, 100, 70, 70, 20);
  graphObjDef *all[] = {&w->label, &w->subdivisions, &w->duplicate, &w->ok, &w->cancel};
  for (graphObjDef *g : all)
    dialogAddObj(&extrudeEdgesDlg, g);
}

static int closeDialog()
{
  dialogClose(extrudeEdgesDlg.windowKey);
  return 0;
}

int extrudeEdgesOk(graphObjDef *) { return closeDialog(); }
int extrudeEdgesCancel(graphObjDef *) { return closeDialog(); }

void extrudeEdgesDialog(int *subdivisions, int *duplicateFaces)
{
  buildExtrudeEdgesDialog();
  if (dialogOpen(&extrudeEdgesDlg, 4, 4, "Extrude Edges", DLG_WIDTH, DLG_HEIGHT))
    stdDialogModalLoop(&extrudeEdgesDlg);
  dialogFreeObjs(&extrudeEdgesDlg);
  // When the dialog did not open, this is still the 1 set while building. Values below 1 are
  // raised, so 0 or -3 gives 1; no upper limit is applied here.
  int n = extrudeEdgesWidgets.subdivisions.intSpin.value;
  *subdivisions = n < 1 ? 1 : n;
  *duplicateFaces = extrudeEdgesWidgets.duplicate.radio.checked ? 1 : 0;
}
