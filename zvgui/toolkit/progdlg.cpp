// The progress window.
#include "progdlg.h"

#include <string.h>

#include "celltab.h"
#include "dialog.h"
#include "draw.h"
#include "stddlg.h"
#include "wingraph.h"

#define PROGRESS_WIDTH 200
#define PROGRESS_HEIGHT 100

static dialogDef progressDlg;
static graphObjDef progressLabel;
static graphObjDef *progressGauge;  // owned while built
static int progressBuilt;           // the widgets exist and the window was opened
static int progressTotal, progressDone;

void progressDialogOpen(int total, uint8_t doneColour, uint8_t toDoColour, const char *title)
{
  int wasOpen = progressBuilt && progressDlg.isOpen;
  if (!progressBuilt) {
    memset(&progressDlg, 0, sizeof progressDlg);
    stdDialogWidget(&progressLabel, GO_PROMPT, 10, 10, 20, 14);
    graphObjDef place;
    stdDialogWidget(&place, GO_FREE, 10, 50, 180, 20);
    place.window = &progressDlg.windowKey;
    progressGauge = percentGaugeNew(&place, 0, toDoColour, doneColour);
    if (!progressGauge)
      return;
    dialogAddObj(&progressDlg, progressGauge);
    dialogAddObj(&progressDlg, &progressLabel);
    progressBuilt = 1;
  }
  progressTotal = total;
  progressDone = 0;
  progressLabel.prompt.label = title;
  int tw = 0;
  if (title)
    stringExtent(title, &tw, NULL);
  progressLabel.left = (PROGRESS_WIDTH - tw) / 2;
  progressDlg.modal = 1;
  dialogOpen(&progressDlg, 1, 0, "Process Data", PROGRESS_WIDTH, PROGRESS_HEIGHT);
  // A new label over the old one: paint the window again.
  if (wasOpen)
    dialogRedraw(progressDlg.windowKey, 1);
}

void progressDialogUpdate(int done)
{
  if (!progressBuilt)
    return;
  progressDone = done;
  // Work of no steps is done.
  int64_t value = 1000;
  if (progressTotal > 0)
    value = 1000 - ((int64_t)progressTotal - done) * 1000 / progressTotal;
  if (value < INT32_MIN || value > INT32_MAX)
    value = value < 0 ? INT32_MIN : INT32_MAX;
  percentGaugeOf(progressGauge)->value = (int32_t)value;
  graphObjDraw(progressGauge);
  eventLoop(0);
}

void progressDialogClose()
{
  if (!progressBuilt)
    return;
  // Work started from a modal dialog puts this window on top of it; that
  // dialog's loop goes on.
  stdDialogCloseAboveModal(progressDlg.windowKey);
  dialogFreeObjs(&progressDlg);
  percentGaugeFree(progressGauge);
  progressGauge = NULL;
  progressBuilt = 0;
}

int progressDialogValue() { return progressBuilt ? percentGaugeOf(progressGauge)->value : -1; }

void progressDialogReset()
{
  stdDialogForget(&progressDlg);
  percentGaugeFree(progressGauge);
  progressGauge = NULL;
  progressBuilt = 0;
  progressTotal = progressDone = 0;
}
