// The "Decimation" window.
#include "decimwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "decimate.h"
#include "label.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "obj3d.h"
#include "preview.h"
#include "reqlimit.h"
#include "stddlg.h"
#include "wingraph.h"

decimationWindowDef decimationWindow;

static decimationWindowDef &D = decimationWindow;

static void setCount(graphObjDef *field, int n)
{
  snprintf(field->input.text, sizeof field->input.text, "%d", n);
  field->input.cursor = (int32_t)strlen(field->input.text);
  field->input.scroll = 0;
}

static void resetBar()
{
  D.progress.progress.label = NULL;
  D.progress.progress.valueText = NULL;
  D.progress.progress.total = 0;
  D.progress.progress.done = 0;
}

void decimationProgress(int done, int total)
{
  goProgressDef *bar = &D.progress.progress;
  snprintf(D.progressText, sizeof D.progressText, "Decimation running  (%d / %d) :", done, total);
  bar->label = D.progressText;
  bar->valueText = D.progressText;
  bar->total = total;
  bar->done = done > total ? total : done;
  // A total of 0 (a target of 0, or text that is no number) has no
  // percentage: the bar shows its label over an empty gauge.
  int percent = total > 0 ? (int)((int64_t)bar->done * 100 / total) : 0;
  int shown = D.lastShown < 0 ? -1 : total > 0 ? (int)((int64_t)D.lastShown * 100 / total) : 0;
  if (percent == shown)
    return;
  D.lastShown = bar->done;
  D.redraws++;
  if (D.dlg.isOpen)
    progressBarRedraw(&D.progress);
  eventLoop(0);
}

// The count the field holds: 1 for a whole number (digits alone, so an
// emptied field or a lone sign waits for the next key), else 0.
static int typedCount(const char *text, int *n)
{
  if (!text[0] || strspn(text, "0123456789") != strlen(text))
    return 0;
  *n = reqTypedInt(text);
  return 1;
}

// The result made for n vertices: from the result for a lower count, from
// the input for a higher one.  The field is left as the user typed it.  1
// when a result was made.
static int decimateTo(int n)
{
  obj3dDef *source = n < D.result->nbVertices ? D.result : D.input;
  D.running = 1;
  D.lastShown = -1;
  obj3dDef *made = obj3dDecimate(source, n, decimationProgress);
  D.running = 0;
  if (made) {
    obj3dFree(D.result);
    D.result = made;
    D.resultPreview->objects->item = made;
    D.wanted = n;
  }
  setCount(&D.outFaces, D.result->nbFaces);
  resetBar();
  if (D.dlg.isOpen)
    for (graphObjDef *w : {&D.resultView, &D.outFaces, &D.progress})
      graphObjDraw(w);
  return made != NULL;
}

// The result follows the field while it holds a whole number the result was
// not made for; keys typed during a run (they reach the field through its
// progress) are followed when it ends.  Once the typing has ended, the count
// reached is written back.
static void followField()
{
  if (D.running || !D.result)
    return;
  int n;
  while (typedCount(D.target.input.text, &n) && n != D.wanted && n != D.result->nbVertices && decimateTo(n)) {
  }
  // Text that is no whole number stays as typed: the counts it passed
  // through while being erased are not an answer, and Ok refuses it.
  if (D.typingEnded) {
    D.typingEnded = 0;
    if (!typedCount(D.target.input.text, &n))
      return;
    setCount(&D.target, D.result->nbVertices);
    if (D.dlg.isOpen)
      graphObjDraw(&D.target);
  }
}

int onDecimationTarget(graphObjDef *)
{
  followField();
  return 1;
}

int onDecimationTargetEntered(graphObjDef *)
{
  D.typingEnded = 1;
  followField();
  return 1;
}

static int finish(int accepted)
{
  if (D.running)
    return 1;
  D.accepted = accepted;
  dialogClose(D.dlg.windowKey);
  return 0;
}

int decimationOk(graphObjDef *)
{
  if (D.running)
    return 1;
  onDecimationTargetEntered(NULL);
  int n;
  if (!typedCount(D.target.input.text, &n)) {
    warningDialog("Decimation", "nb Vertices: type a whole number of vertices (0 or more).", "Ok", NULL, NULL);
    return 1;
  }
  return finish(1);
}
int decimationCancel(graphObjDef *) { return finish(0); }

// The close box: Cancel, unless a decimation runs.
static int onClose(dialogDef *)
{
  if (D.running)
    return 0;
  D.accepted = 0;
  return 1;
}

static void prompt(graphObjDef *w, const char *label, int top, int left)
{
  stdDialogWidget(w, GO_PROMPT, left, top, 100, 14);
  w->prompt.label = label;
}

static void field(graphObjDef *w, int top, int left, int editable)
{
  stdDialogWidget(w, GO_INPUT, left, top, 100, 20);
  w->input.editable = (uint8_t)editable;
}

static void buildDecimationDialog()
{
  stdDialogWidget(&D.inputFrame, GO_FRAME, 10, 10, 340, 280);
  D.inputFrame.frame.title = "Orginal model";
  stdDialogWidget(&D.resultFrame, GO_FRAME, 400, 10, 340, 280);
  D.resultFrame.frame.title = "Decimated model";
  previewWidget(&D.inputView, D.inputPreview, 20, 20, 320, 200);
  previewWidget(&D.resultView, D.resultPreview, 410, 20, 320, 200);
  prompt(&D.inVertexLabel, "nb Vertices :", 230, 20);
  field(&D.inVertices, 250, 20, 0);
  prompt(&D.inFaceLabel, "nb Faces :", 230, 160);
  field(&D.inFaces, 250, 160, 0);
  prompt(&D.outVertexLabel, "nb Vertices :", 230, 410);
  field(&D.target, 250, 410, 1);
  D.target.input.changeFn = onDecimationTarget;
  D.target.input.enterFn = onDecimationTargetEntered;
  prompt(&D.outFaceLabel, "nb Faces :", 230, 550);
  field(&D.outFaces, 250, 550, 0);
  stdDialogButton(&D.ok, "Ok", decimationOk, 20, 310, 70, 20);
  stdDialogButton(&D.cancel, "Cancel", decimationCancel, 110, 310, 70, 20);
  stdDialogWidget(&D.progress, GO_PROGRESS, 0, 340, 749, 30);
  D.progress.progress.barColor = GO_BLUE;
  for (graphObjDef *w : {&D.inputFrame, &D.resultFrame, &D.inputView, &D.resultView, &D.inVertexLabel,
                         &D.inVertices, &D.inFaceLabel, &D.inFaces, &D.outVertexLabel, &D.target, &D.outFaceLabel,
                         &D.outFaces, &D.ok, &D.cancel, &D.progress})
    dialogAddObj(&D.dlg, w);
  D.dlg.closeHook = onClose;
}

// A preview of the mesh seen from the document's perspective camera.
static previewDef *meshPreview(obj3dDef *mesh)
{
  previewDef *p = previewNew(320, 200);
  if (p && !listAdd(&p->objects, mesh)) {
    previewFree(p);
    return NULL;
  }
  if (p)
    previewSetCameraOf(p, &modDoc.viewCamera.position, &modDoc.viewCamera.direction);
  return p;
}

obj3dDef *decimateMeshDialog(obj3dDef *mesh)
{
  if (D.dlg.isOpen || !mesh)
    return mesh;
  memset(&D, 0, sizeof D);
  D.input = mesh;
  D.result = obj3dCopy(mesh);
  D.inputPreview = meshPreview(D.input);
  D.resultPreview = D.result ? meshPreview(D.result) : NULL;
  if (D.result && D.inputPreview && D.resultPreview) {
    buildDecimationDialog();
    setCount(&D.target, D.result->nbVertices);
    setCount(&D.outFaces, D.result->nbFaces);
    D.wanted = D.result->nbVertices;
    setCount(&D.inVertices, D.input->nbVertices);
    setCount(&D.inFaces, D.input->nbFaces);
    if (dialogOpen(&D.dlg, 4, 4, "Decimation", 750, 370))
      stdDialogModalLoop(&D.dlg);
    dialogFreeObjs(&D.dlg);
  }
  obj3dDef *out = mesh;
  if (D.accepted) {
    out = D.result;
    D.result = NULL;
  }
  decimationWindowReset();
  return out;
}

void decimationWindowReset()
{
  if (D.dlg.isOpen)
    dialogClose(D.dlg.windowKey);
  dialogFreeObjs(&D.dlg);
  previewFree(D.inputPreview);
  previewFree(D.resultPreview);
  obj3dFree(D.result);
  memset(&D, 0, sizeof D);
}
