// The find and replace dialogs.
#include "finddlg.h"

#include <string.h>

#include "dbgview.h"
#include "dialog.h"
#include "stddlg.h"
#include "zvmem.h"

// Both dialogs are built from this one static record, so a single one runs at a time and the texts
// handed back point into its input widgets. runDialog lays out the widgets, runs the modal loop
// and tells whether the window opened; the button handlers just close it, Cancel after emptying
// the pattern. findDialog and replaceDialog then judge the outcome by the input texts alone.
static struct {
  dialogDef dlg;
  graphObjDef patternLabel, pattern, replaceLabel, replacement, areaLabel, area, ok, cancel;
  const char **areaItems;  // made at open, freed at close
  int replacing;
} fd;

static int okPressed(graphObjDef *)
{
  dialogClose(fd.dlg.windowKey);
  return 0;
}

static int cancelPressed(graphObjDef *)
{
  // An empty pattern is how a cancel reaches the callers, which look at the text once the modal
  // loop has ended.
  fd.pattern.input.text[0] = 0;
  dialogClose(fd.dlg.windowKey);
  return 0;
}

static int replaceKeyHook(int key)
{
  if (key == ZVKEY_TAB) {
    dialogSetFocus(&fd.dlg, fd.dlg.focusObj == &fd.pattern ? &fd.replacement : &fd.pattern);
    return 1;
  }
  // okPressed answers 0 after closing the window, so Enter gives -1 here, unlike the 1 of a
  // handled Tab.
  if (key == ZVKEY_RETURN && fd.dlg.focusObj == &fd.replacement)
    return okPressed(NULL) ? 1 : -1;
  return 0;
}

static void input(graphObjDef *w, int left, int top)
{
  stdDialogWidget(w, GO_INPUT, left, top, 200, 25);
  w->input.editable = 1;
}

// Builds and runs the dialog; the area chosen, 0 when it could not open.
static int runDialog(textEditDef *editor, int replacing, int *area)
{
  // Building again would overwrite the widgets of the running dialog; *area is left untouched.
  if (fd.dlg.isOpen)
    return 0;
  dialogDef *d = &fd.dlg;
  dbgDialogStart(d, NULL, NULL);
  fd.replacing = replacing;
  fd.areaItems = (const char **)memCalloc(4, sizeof(char *));
  if (!fd.areaItems)
    return 0;
  fd.areaItems[0] = "From cursor";
  fd.areaItems[1] = "All file";
  fd.areaItems[2] = "Selected Area";
  int areaTop = replacing ? 130 : 80, areaLeft = replacing ? 30 : 20, buttonsTop = replacing ? 200 : 150;
  stdDialogLabel(&fd.patternLabel, "Find String :", 10, 10);
  input(&fd.pattern, 10, 30);
  stdDialogLabel(&fd.areaLabel, "Find Area :", areaLeft, areaTop);
  stdDialogWidget(&fd.area, GO_COMBO, areaLeft, areaTop + 20, 140, 20);
  fd.area.combo.items = fd.areaItems;
  // The index is 0-based and the codes start at 1: with a selection, 2 is chosen here and *area
  // becomes 3 if the user leaves it.
  fd.area.combo.selected = editor && editor->textEdit.selStartCol >= 0 ? 2 : 0;
  stdDialogButton(&fd.ok, "Ok", okPressed, 30, buttonsTop, 70, 20);
  stdDialogButton(&fd.cancel, "Cancel", cancelPressed, 140, buttonsTop, 70, 20);
  dialogAddObj(d, &fd.patternLabel);
  dialogAddObj(d, &fd.pattern);
  if (replacing) {
    stdDialogLabel(&fd.replaceLabel, "Replace with :", 10, 65);
    input(&fd.replacement, 10, 85);
    dialogAddObj(d, &fd.replaceLabel);
    dialogAddObj(d, &fd.replacement);
    d->keyHook = replaceKeyHook;
  }
  dialogAddObj(d, &fd.areaLabel);
  dialogAddObj(d, &fd.area);
  dialogAddObj(d, &fd.ok);
  dialogAddObj(d, &fd.cancel);
  int opened = dialogOpen(d, 1, 0, replacing ? "Find & Replace" : "Find", replacing ? 240 : 235, replacing ? 230 : 180);
  if (opened) {
    dialogSetFocus(d, &fd.pattern);
    stdDialogModalLoop(d);
  }
  *area = fd.area.combo.selected + 1;
  // The combo points at this array, so it can go only after the loop has ended and the selection
  // was read.
  memFree(fd.areaItems);
  fd.areaItems = NULL;
  dialogFreeObjs(d);
  return opened;
}

const char *findDialog(textEditDef *editor, int *area)
{
  if (!runDialog(editor, 0, area))
    return NULL;
  return fd.pattern.input.text[0] ? fd.pattern.input.text : NULL;
}

void replaceDialog(textEditDef *editor, int *area, const char **pattern, const char **replacement)
{
  // An empty replacement also yields NULL for both, so these dialogs cannot ask for a deletion of
  // the pattern.
  int both = runDialog(editor, 1, area) && fd.pattern.input.text[0] && fd.replacement.input.text[0];
  *pattern = both ? fd.pattern.input.text : NULL;
  *replacement = both ? fd.replacement.input.text : NULL;
}

dialogDef *findDialogOpen() { return fd.dlg.isOpen ? &fd.dlg : NULL; }

void findDialogReset()
{
  dialogFreeObjs(&fd.dlg);
  memFree(fd.areaItems);
  fd.areaItems = NULL;
  memset(&fd, 0, sizeof fd);
}
