// The function call dialog of the debugger.
#include "callfn.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dbgview.h"
#include "draw.h"
#include "msgdlg.h"
#include "scrctx.h"
#include "stddlg.h"
#include "zvmem.h"
#include "zvssym.h"

// Prepares a call of one script function by writing its arguments and entry point into the
// context's machine. Choosing a function in the combo refills the parameter rows and then repeats
// the layout, because the input widths depend on the new label texts. The Call button, or Enter in
// a parameter input, reaches functionCallRun, which converts the row texts, pushes them and closes
// the dialog. The static fc carries the widgets, texts and context between these callbacks, and
// freeDialog releases what openFunctionCallDialog allocated.
enum { CALL_WIDTH = 400, CALL_HEIGHT = 280 };

static struct {
  dialogDef dlg;
  graphObjDef funcLabel, combo, group, call, cancel;
  graphObjDef labels[CALL_ROWS], inputs[CALL_ROWS];
  char *labelTexts[CALL_ROWS];  // CALL_LABEL_SIZE bytes each
  const char **names;           // NULL-terminated function names (the context's)
  scriptContextDef *ctx;
  int width, height;            // the client size of the last layout
} fc;

// Longest row label in characters.
static int longestLabel()
{
  int l = 0;
  for (int i = 0; i < CALL_ROWS; i++) {
    int n = fc.labelTexts[i] ? (int)strlen(fc.labelTexts[i]) : 0;
    l = n > l ? n : l;
  }
  return l;
}

static void functionCallResize(int width, int height)
{
  fc.width = width;
  fc.height = height;
  // a is the width of each of the two columns and l the pixel width of the longest label. At 400 x
  // 280, a is 192 and the group starts at 202. With l = 77 the inputs start at 289 and are 100
  // wide, so they end at 389, five pixels inside the group's right edge at 394.
  int a = (width - 15) / 2, c = (height - 40) / 2 - 17, l = longestLabel() * charWidth;
  fc.funcLabel.left = 5;
  fc.funcLabel.top = c;
  fc.combo.left = 5;
  fc.combo.top = c + 15;
  fc.combo.width = a;
  fc.group.left = a + 10;
  fc.group.top = 5;
  fc.group.width = a;
  fc.group.height = height - 35;
  for (int i = 0; i < CALL_ROWS; i++) {
    fc.labels[i].left = fc.group.left + 5;
    fc.labels[i].top = 20 + 25 * i;
    fc.inputs[i].left = fc.group.left + l + 10;
    fc.inputs[i].top = 18 + 25 * i;
    fc.inputs[i].width = a - l - 15;
    fc.inputs[i].height = 20;
  }
  fc.call.left = 5;
  fc.call.top = height - 25;
  fc.cancel.left = fc.call.left + fc.call.width + 10;
  fc.cancel.top = height - 25;
  if (fc.dlg.isOpen)
    dialogRedraw(fc.dlg.windowKey, 1);
}

static const scriptFuncEntryDef *chosenFunction()
{
  // The result is NULL when the selection is out of range, as in a script without functions, so
  // callers must test it. A found entry still belongs to the context.
  int i = fc.combo.combo.selected;
  return fc.ctx && i >= 0 && i < fc.ctx->funcCount ? &fc.ctx->funcs[i] : NULL;
}

static void fillRows()
{
  const scriptFuncEntryDef *f = chosenFunction();
  for (int i = 0; i < CALL_ROWS; i++) {
    graphObjDef *label = &fc.labels[i], *input = &fc.inputs[i];
    if (f && i < f->paramCount) {
      const scriptVarEntryDef *p = &f->params[i];
      snprintf(fc.labelTexts[i], CALL_LABEL_SIZE, "%s (%s) :", p->name ? p->name : "",
               p->type && p->type->name ? p->type->name : "");
      label->prompt.disabled = 0;
      input->input.text[0] = 0;
      input->input.editable = 1;
    } else {
      snprintf(fc.labelTexts[i], CALL_LABEL_SIZE, "-");
      label->prompt.disabled = 1;
      snprintf(input->input.text, GO_INPUT_CHARS, "Unused");
      input->input.editable = 0;
    }
    // The text was just replaced, so a cursor or scroll offset from the previous, perhaps longer,
    // text must not survive.
    input->input.cursor = 0;
    input->input.scroll = 0;
    stringExtent(fc.labelTexts[i], &label->width, &label->height);
  }
}

static int functionCallSelect(graphObjDef *)
{
  fillRows();
  functionCallResize(fc.width, fc.height);
  return 1;
}

static int closeDialog()
{
  dialogClose(fc.dlg.windowKey);
  return 0;
}

static int standardType(const scriptTypeDef *t)
{
  return t && (t->kind == TYPE_BOOL || t->kind == TYPE_CHAR || t->kind == TYPE_INT || t->kind == TYPE_FLOAT);
}

static void pushArgument(const scriptTypeDef *t, const char *text)
{
  switch (t->kind) {
  // The comparison is exact, so "false" and an empty input both push 1. An empty char input pushes
  // 0, its terminator, and atoi and atof give 0 for text that does not start with a number. The
  // default branch can assume a float because functionCallRun admits only the four standard types.
  case TYPE_BOOL: scriptPushBool(fc.ctx, strcmp(text, "FALSE") != 0); break;
  case TYPE_CHAR: scriptPushChar(fc.ctx, (signed char)text[0]); break;
  case TYPE_INT: scriptPushInt(fc.ctx, atoi(text)); break;
  default: scriptPushFloat(fc.ctx, (float)atof(text)); break;
  }
}

static int functionCallRun(graphObjDef *)
{
  const scriptFuncEntryDef *f = chosenFunction();
  if (!f)
    return closeDialog();
  vmStateDef *vm = &fc.ctx->vm;
  vm->reg[VM_SP] = vm->dataWords - 1;
  // There are only CALL_ROWS inputs, so a larger count would index past the end of fc.inputs in
  // the push loop.
  if (f->paramCount > CALL_ROWS)
    return closeDialog();
  for (int i = 0; i < f->paramCount; i++) {
    // Every type is checked before the first push, so a refused parameter never leaves half an
    // argument list on the stack.
    if (standardType(f->params[i].type))
      continue;
    char text[1024];
    snprintf(text, sizeof text,
             "The function %s can not be call, because the parameter %s is not one of the standard type.", f->name,
             f->params[i].name);
    warningDialog("Call Error", text, "Ok", NULL, NULL);
    return closeDialog();
  }
  // The callee finds its first parameter nearest its frame: last pushed first.
  for (int i = f->paramCount; i-- > 0;)
    pushArgument(f->params[i].type, fc.inputs[i].input.text);
  // The return word goes on after the arguments: for parameters a and b the pushes are b, a, 0.
  scriptPushInt(fc.ctx, 0);
  vm->pc = f->entry;
  return closeDialog();
}

static int functionCallCancel(graphObjDef *) { return closeDialog(); }

// Enter in a parameter input calls (an input's own Enter callback would also
// fire when it merely loses the focus).
static int keyHook(int key)
{
  if (key != ZVKEY_RETURN || fc.call.button.disabled)
    return 0;
  // functionCallRun returns 0 once it has closed the dialog, and this becomes -1 so that it
  // differs from the 0 that means the key was not taken.
  for (graphObjDef &in : fc.inputs)
    if (fc.dlg.focusObj == &in)
      return functionCallRun(NULL) ? 1 : -1;
  return 0;
}

static void freeDialog()
{
  dialogFreeObjs(&fc.dlg);
  // Only the array is owned here; the strings in it are the context's names or literals.
  memFree(fc.names);
  fc.names = NULL;
  for (char *&t : fc.labelTexts) {
    memFree(t);
    t = NULL;
  }
}

void openFunctionCallDialog(scriptContextDef *ctx)
{
  if (!ctx || fc.dlg.isOpen)
    return;
  fc.ctx = ctx;
  dialogDef *d = &fc.dlg;
  dbgDialogStart(d, keyHook, functionCallResize);
  // The extra zeroed element is the NULL that ends the combo's item list.
  fc.names = (const char **)memCalloc(ctx->funcCount + 1, sizeof(char *));
  for (char *&t : fc.labelTexts)
    t = (char *)memCalloc(1, CALL_LABEL_SIZE);
  bool ok = fc.names != NULL;
  for (char *t : fc.labelTexts)
    ok = ok && t;
  if (!ok) {
    freeDialog();
    return;
  }
  for (int i = 0; i < ctx->funcCount; i++)
    fc.names[i] = ctx->funcs[i].name ? ctx->funcs[i].name : "";

  stdDialogLabel(&fc.funcLabel, "Function :", 0, 0);
  stdDialogWidget(&fc.combo, GO_COMBO, 0, 0, 10, 20);
  fc.combo.combo.items = fc.names;
  fc.combo.combo.callback = functionCallSelect;
  fc.combo.combo.disabled = ctx->funcCount == 0;
  stdDialogWidget(&fc.group, GO_FRAME, 0, 0, 10, 10);
  fc.group.frame.title = "Parameters";
  for (int i = 0; i < CALL_ROWS; i++) {
    stdDialogWidget(&fc.labels[i], GO_PROMPT, 0, 0, 10, 10);
    fc.labels[i].prompt.label = fc.labelTexts[i];
    stdDialogWidget(&fc.inputs[i], GO_INPUT, 0, 0, 10, 20);
  }
  stdDialogButton(&fc.call, "Call", functionCallRun, 0, 0, 70, 20);
  fc.call.button.disabled = ctx->funcCount == 0;
  stdDialogButton(&fc.cancel, "Cancel", functionCallCancel, 0, 0, 70, 20);
  // The rows must be filled before the layout, which measures their labels. The layout also
  // replaces the placeholder positions given to the widgets above, so it has to run before the
  // dialog opens.
  fillRows();
  functionCallResize(CALL_WIDTH, CALL_HEIGHT);

  dialogAddObj(d, &fc.funcLabel);
  dialogAddObj(d, &fc.combo);
  dialogAddObj(d, &fc.group);
  for (int i = 0; i < CALL_ROWS; i++) {
    dialogAddObj(d, &fc.labels[i]);
    dialogAddObj(d, &fc.inputs[i]);
  }
  dialogAddObj(d, &fc.call);
  dialogAddObj(d, &fc.cancel);
  if (dialogOpen(d, 1, 0, "Function Call", CALL_WIDTH, CALL_HEIGHT))
    stdDialogModalLoop(d);
  freeDialog();
  fc.ctx = NULL;
}

dialogDef *functionCallDialog() { return fc.dlg.isOpen ? &fc.dlg : NULL; }

void functionCallReset()
{
  freeDialog();
  memset(&fc.dlg, 0, sizeof fc.dlg);
  fc.ctx = NULL;
}
