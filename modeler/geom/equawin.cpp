// The modal "Surface Equation" window: the expression and the six range
// values.  The widgets are built once and keep their texts between openings.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dialog.h"
#include "equa.h"
#include "reqlimit.h"
#include "stddlg.h"

namespace {

enum { FIELD_X_MIN, FIELD_X_MAX, FIELD_X_STEP, FIELD_Y_MIN, FIELD_Y_MAX, FIELD_Y_STEP, FIELD_COUNT };

dialogDef equaDlg;
graphObjDef zLabel, expressionField, labels[FIELD_COUNT], fields[FIELD_COUNT], okButton, cancelButton;
int built;     // 1 once the widgets are made
int accepted;  // 1 when "Ok" ended the window
float typed[FIELD_COUNT];  // the ranges "Ok" read (texts that are no numbers read 0)

const char *const labelTexts[FIELD_COUNT] = {"x min :", "x max :", "x step :", "y min :", "y max :", "y step :"};
const char *const initialTexts[FIELD_COUNT] = {"-10", "10", "1", "-10", "10", "1"};

void setText(graphObjDef *in, const char *text)
{
  snprintf(in->input.text, sizeof in->input.text, "%s", text ? text : "");
  in->input.cursor = (int)strlen(in->input.text);
  in->input.scroll = 0;
}

graphObjDef *widgets[] = {&zLabel,     &expressionField, &labels[0], &labels[1], &labels[2], &fields[0],
                          &fields[1],  &fields[2],       &labels[3], &labels[4], &labels[5], &fields[3],
                          &fields[4],  &fields[5],       &okButton,  &cancelButton};

// The field of one axis's range (FIELD_X_MIN or FIELD_Y_MIN first) that
// gives it too many samples: a step finer than 1, else the end farther
// from 0.
int culprit(int first, float step)
{
  if (step < 1.0f)
    return first + 2;
  return fabsf(typed[first]) > fabsf(typed[first + 1]) ? first : first + 1;
}

// "<label>: <text> <what>" for field i, the label without its " :"; 0.
int refuse(reqRefusalDef *why, int i, const char *what)
{
  snprintf(why->text, sizeof why->text, "%.*s: %.64s %s", (int)strlen(labelTexts[i]) - 2, labelTexts[i],
           fields[i].input.text, what);
  return 0;
}

// The ranges read at Ok as the surface will sample them: 1 when they make
// one, else 0 with why naming the field that refuses them.
int rangesFit(reqRefusalDef *why)
{
  static const char *const axes[2] = {"x", "y"};
  char what[128];
  int n[2];
  float step[2];
  for (int a = 0; a < 2; a++) {
    int first = a ? FIELD_Y_MIN : FIELD_X_MIN;
    step[a] = typed[first + 2];
    n[a] = equaSurfaceAxisSamples(typed[first], typed[first + 1], &step[a]);
    if (n[a])
      continue;
    if (((double)typed[first + 1] - typed[first]) / step[a] < 2.0) {
      snprintf(what, sizeof what, "would make fewer than 2 samples along %s.", axes[a]);
      return refuse(why, first + 1, what);
    }
    snprintf(what, sizeof what, "would make more than %d samples along %s, the limit of one request.", EQUA_MAX_SIDE,
             axes[a]);
    return refuse(why, culprit(first, step[a]), what);
  }
  if ((int64_t)n[0] * n[1] <= EQUA_MAX_SAMPLES)
    return 1;
  int a = n[1] > n[0];
  snprintf(what, sizeof what, "would make more than %d samples, the limit of one request.", EQUA_MAX_SAMPLES);
  return refuse(why, culprit(a ? FIELD_Y_MIN : FIELD_X_MIN, step[a]), what);
}

}  // namespace

void buildEquaSurfaceDialog()
{
  if (built)
    return;
  stdDialogWidget(&zLabel, GO_PROMPT, 10, 20, 20, 14);
  zLabel.prompt.label = "z =";
  stdDialogWidget(&expressionField, GO_INPUT, 50, 14, 400, 31);
  expressionField.input.editable = 1;
  for (int i = 0; i < FIELD_COUNT; i++) {
    int left = 30 + 140 * (i % 3), top = i < 3 ? 70 : 130;
    stdDialogWidget(&labels[i], GO_PROMPT, left, top, 20, 14);
    labels[i].prompt.label = labelTexts[i];
    stdDialogWidget(&fields[i], GO_INPUT, left, top + 20, 100, 27);
    fields[i].input.editable = 1;
    setText(&fields[i], initialTexts[i]);
  }
  stdDialogButton(&okButton, "Ok", equaSurfaceDialogOk, 20, 200, 70, 20);
  stdDialogButton(&cancelButton, "Cancel", equaSurfaceDialogCancel, 110, 200, 70, 20);
  built = 1;
}

int equaSurfaceDialogOk(graphObjDef *)
{
  // A range past the float range is refused, naming its field; the window
  // stays open.
  for (int i = 0; i < FIELD_COUNT; i++)
    if (!reqTypedFloatOrWarn("Surface Equation", labelTexts[i], fields[i].input.text, &typed[i]))
      return 1;
  // So are ranges that sample no surface (too few samples, or more than a
  // raster holds): the window would close on nothing made.
  reqRefusalDef why;
  if (!rangesFit(&why))
    return reqWarn("Surface Equation", &why);
  accepted = 1;
  equaSurfaceDialogClose();
  return 0;
}

int equaSurfaceDialogCancel(graphObjDef *)
{
  accepted = 0;
  equaSurfaceDialogClose();
  return 0;
}

void equaSurfaceDialogClose()
{
  if (equaDlg.isOpen)
    dialogClose(equaDlg.windowKey);
}

equaSurfaceDef *equaSurfaceDialog(equaSurfaceDef *start)
{
  if (equaDlg.isOpen)
    return NULL;
  buildEquaSurfaceDialog();
  if (start) {
    const float values[FIELD_COUNT] = {start->xMin, start->xMax, start->xStep, start->yMin, start->yMax, start->yStep};
    char text[64];
    for (int i = 0; i < FIELD_COUNT; i++) {
      snprintf(text, sizeof text, "%g", values[i]);
      setText(&fields[i], text);
    }
    setText(&expressionField, start->expression);
  }
  for (graphObjDef *w : widgets)
    dialogAddObj(&equaDlg, w);
  equaDlg.modal = 1;
  accepted = 0;
  if (dialogOpen(&equaDlg, 4, 4, "Surface Equation", 520, 230)) {
    dialogSetFocus(&equaDlg, &expressionField);
    stdDialogModalLoop(&equaDlg);
  } else {
    accepted = 0;
  }
  dialogFreeObjs(&equaDlg);
  if (!accepted)
    return NULL;
  const float *v = typed;
  return equaSurfaceNew(expressionField.input.text, v[0], v[1], v[2], v[3], v[4], v[5]);
}

void equaSurfaceDialogReset()
{
  stdDialogForget(&equaDlg);
  built = 0;
  accepted = 0;
}
