// The input dialogs: one line of text, and several labelled values.
#include "inputdlg.h"

#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "label.h"
#include "stddlg.h"
#include "wingraph.h"
#include "zvmem.h"

#define INPUT_PROMPT_WIDTH 500
#define INPUT_FIELD_WIDTH 280
#define INPUT_MIN_WIDTH 300
#define MULTI_WIDTH 300
#define MULTI_MIN_FIELD 70  // an input keeps this width beside wide labels
#define MULTI_MARGIN 10     // between an input and the window's right edge
#define MULTI_ROW 30
#define OK_LEFT 125
#define OK_WIDTH 50
#define OK_HEIGHT 20
#define KEY_TAB 9

// Copies at most GO_INPUT_CHARS - 1 characters of src (NULL: none) into an
// input's buffer; returns the length kept.
static int inputSetText(graphObjDef *in, const char *src)
{
  size_t n = src ? strnlen(src, GO_INPUT_CHARS - 1) : 0;
  memcpy(in->input.text, src ? src : "", n);
  in->input.text[n] = 0;
  return (int)n;
}

// A one-line editable input at (left, top), one text line high, stretching
// with the window's width.
static void inputField(graphObjDef *in, int left, int top, int width)
{
  stdDialogWidget(in, GO_INPUT, left, top, width, textLineHeight());
  in->resize = GO_RESIZE_WIDTH;
  in->input.editable = 1;
}

static int closeDialogOf(dialogDef *dlg)
{
  dialogClose(dlg->windowKey);
  return 0;
}

// ---- one line ----

static dialogDef inDlg;
static graphObjDef inPrompt, inInput, inOk;
static char inBusy[1];  // what a call made while the dialog is open returns

static int inClose(graphObjDef *) { return closeDialogOf(&inDlg); }

// Every key goes to the input; Enter ends the dialog through it.
static int inKey(int key) { return graphObjEvent(ZVEV_KEY, 0, 0, key, &inInput) ? 1 : -1; }

char *inputDialog(const char *title, const char *prompt, const char *initial)
{
  if (inDlg.isOpen) {
    inBusy[0] = 0;
    return inBusy;
  }
  memset(&inDlg, 0, sizeof inDlg);
  stdDialogWidget(&inPrompt, GO_TEXT_BLOCK, 10, 10, INPUT_PROMPT_WIDTH, 0);
  inPrompt.textBlock.label = prompt;
  inPrompt.textBlock.color = GO_BLACK;
  int lines = textBlockLineCount(&inPrompt), chars = textBlockMaxChars(&inPrompt);
  // Text lines are lineHeight apart: the input goes below the last one.
  inPrompt.height = lines * lineHeight;
  int top = 10 + inPrompt.height + 10;

  inputField(&inInput, 10, top, INPUT_FIELD_WIDTH);
  int length = inputSetText(&inInput, initial);
  inInput.input.cursor = length;
  inInput.input.enterFn = inClose;
  stdDialogButton(&inOk, "Ok", inClose, OK_LEFT, top + 30, OK_WIDTH, OK_HEIGHT);

  int width = (chars > length ? chars : length) * charWidth + 20;
  width = width < INPUT_MIN_WIDTH ? INPUT_MIN_WIDTH : width;
  dialogAddObj(&inDlg, &inPrompt);
  dialogAddObj(&inDlg, &inInput);
  dialogAddObj(&inDlg, &inOk);
  inDlg.modal = 1;
  inDlg.keyHook = inKey;
  if (dialogOpen(&inDlg, 1, 0, title, width, top + 60)) {
    dialogSetFocus(&inDlg, &inInput);
    stdDialogModalLoop(&inDlg);
  }
  dialogFreeObjs(&inDlg);
  return inInput.input.text;
}

void inputDialogReset()
{
  stdDialogForget(&inDlg);
  inInput.input.text[0] = 0;
}

// ---- several values ----

static dialogDef multiDlg;
static graphObjDef multiOk, multiCancel;
static graphObjDef *multiPrompts, *multiInputs;  // count each, made for the call
static int multiCount;
static int multiAccepted;  // 1 once "Ok" ended the dialog

static int multiClose(graphObjDef *)
{
  multiAccepted = 1;
  return closeDialogOf(&multiDlg);
}

static int multiDismiss(graphObjDef *) { return closeDialogOf(&multiDlg); }

// Tab: the focus to the next input, from the last (or from none) to the first.
static int multiKey(int key)
{
  if (key != KEY_TAB || multiCount < 1)
    return 0;
  int next = 0;
  for (int i = 0; i < multiCount; i++)
    if (multiDlg.focusObj == &multiInputs[i])
      next = (i + 1) % multiCount;
  return dialogSetFocus(&multiDlg, &multiInputs[next]) ? 1 : -1;
}

// Removes and frees the widgets made for the call.
static void multiFreeFields()
{
  for (int i = 0; i < multiCount; i++) {
    dialogRemoveObj(&multiDlg, &multiPrompts[i]);
    dialogRemoveObj(&multiDlg, &multiInputs[i]);
  }
  if (multiPrompts)
    memFree(multiPrompts);
  if (multiInputs)
    memFree(multiInputs);
  multiPrompts = multiInputs = NULL;
  multiCount = 0;
}

// The dialog with "Ok" alone, or "Ok" and "Cancel" side by side; 1 when "Ok"
// ended it (or the program ended while it waited, without "Cancel").
static int multiInputRun(const char *title, int count, inputFieldDef *fields, int cancellable)
{
  if (count < 1 || !fields || multiDlg.isOpen)
    return 0;
  multiPrompts = (graphObjDef *)memCalloc(count, sizeof *multiPrompts);
  multiInputs = (graphObjDef *)memCalloc(count, sizeof *multiInputs);
  if (!multiPrompts || !multiInputs) {
    multiFreeFields();
    return 0;
  }
  multiCount = count;
  multiAccepted = !cancellable;
  memset(&multiDlg, 0, sizeof multiDlg);
  int widest = 0;
  for (int i = 0; i < count; i++) {
    int tw;
    stringExtent(fields[i].label, &tw, NULL);
    widest = tw > widest ? tw : widest;
  }
  // Labels wider than the window leaves room for widen it, so every input
  // keeps a usable width and a margin to the window's edge.
  int inputLeft = widest + 20;
  int width = inputLeft + MULTI_MIN_FIELD + MULTI_MARGIN;
  width = width > MULTI_WIDTH ? width : MULTI_WIDTH;
  for (int i = 0; i < count; i++) {
    int tw, th;
    stringExtent(fields[i].label, &tw, &th);
    stdDialogWidget(&multiPrompts[i], GO_PROMPT, 10, 10 + MULTI_ROW * i, tw, th);
    multiPrompts[i].prompt.label = fields[i].label;
    inputField(&multiInputs[i], inputLeft, 7 + MULTI_ROW * i, width - inputLeft - MULTI_MARGIN);
    inputSetText(&multiInputs[i], fields[i].text);
    dialogAddObj(&multiDlg, &multiPrompts[i]);
    dialogAddObj(&multiDlg, &multiInputs[i]);
  }
  int okTop = 17 + MULTI_ROW * count;
  if (cancellable) {
    // Both buttons as wide as the wider label needs, centred together.
    int okW, cancelW;
    stringExtent("Ok", &okW, NULL);
    stringExtent("Cancel", &cancelW, NULL);
    int bw = (okW > cancelW ? okW : cancelW) + 20;
    bw = bw > OK_WIDTH ? bw : OK_WIDTH;
    int left = (width - 2 * bw - 10) / 2;
    stdDialogButton(&multiOk, "Ok", multiClose, left, okTop, bw, OK_HEIGHT);
    stdDialogButton(&multiCancel, "Cancel", multiDismiss, left + bw + 10, okTop, bw, OK_HEIGHT);
  } else {
    stdDialogButton(&multiOk, "Ok", multiClose, OK_LEFT, okTop, OK_WIDTH, OK_HEIGHT);
  }
  dialogAddObj(&multiDlg, &multiOk);
  if (cancellable)
    dialogAddObj(&multiDlg, &multiCancel);
  multiDlg.modal = 1;
  multiDlg.keyHook = multiKey;
  if (dialogOpen(&multiDlg, 1, 0, title, width, okTop + 40)) {
    dialogSetFocus(&multiDlg, &multiInputs[0]);
    stdDialogModalLoop(&multiDlg);
  }
  int accepted = multiAccepted;
  if (accepted)
    for (int i = 0; i < count; i++)
      memcpy(fields[i].text, multiInputs[i].input.text, sizeof fields[i].text);
  multiFreeFields();
  dialogFreeObjs(&multiDlg);
  return accepted;
}

void multiInputDialog(const char *title, int count, inputFieldDef *fields)
{
  multiInputRun(title, count, fields, 0);
}

int multiInputCancelDialog(const char *title, int count, inputFieldDef *fields)
{
  return multiInputRun(title, count, fields, 1);
}

void multiInputDialogReset()
{
  multiFreeFields();
  stdDialogForget(&multiDlg);
}
