// The note dialog.
#include "note.h"

#include <string.h>

#include "dialog.h"
#include "textedit.h"
#include "zvmem.h"

#define NOTE_WIDTH 730
#define NOTE_HEIGHT 200

static dialogDef noteDlg;
static graphObjDef noteOk, noteCancel;
static textEditDef *noteEditor;  // made for each call
static int noteAccepted;

static int noteAnswer(graphObjDef *button)
{
  noteAccepted = button == &noteOk;
  dialogClose(noteDlg.windowKey);
  return 0;
}

// The editor fills the window but for a 5-pixel margin and the button row,
// which stays 25 pixels above the bottom edge.
static void noteLayout(int width, int height)
{
  noteEditor->left = 5;
  noteEditor->top = 5;
  noteEditor->width = width - 10;
  noteEditor->height = height - 35;
  noteOk.left = 10;
  noteCancel.left = 90;
  noteOk.top = noteCancel.top = height - 25;
}

static void noteButton(graphObjDef *b, const char *label)
{
  memset(b, 0, sizeof *b);
  b->type = GO_BUTTON;
  b->width = 70;
  b->height = 20;
  b->button.label = label;
  b->button.callback = noteAnswer;
}

char *noteDialog(const char *title, const char *text)
{
  if (noteEditor)
    return memStrdup(text);
  noteAccepted = 0;
  memset(&noteDlg, 0, sizeof noteDlg);
  noteDlg.resizeHook = noteLayout;
  noteButton(&noteOk, "Ok");
  noteButton(&noteCancel, "Cancel");
  graphObjDef header;
  memset(&header, 0, sizeof header);
  if (!(noteEditor = textEditNew(&header, text)))
    return memStrdup(text);
  noteLayout(NOTE_WIDTH, NOTE_HEIGHT);
  dialogAddObj(&noteDlg, noteEditor);
  dialogAddObj(&noteDlg, &noteOk);
  dialogAddObj(&noteDlg, &noteCancel);
  if (dialogOpen(&noteDlg, 1, 0, title, NOTE_WIDTH, NOTE_HEIGHT)) {
    dialogSetFocus(&noteDlg, noteEditor);
    dialogModalLoop();
  }
  // A loop ended by the program's end leaves the window up: the editor must
  // leave the dialog before it goes.
  if (noteDlg.isOpen)
    dialogClose(noteDlg.windowKey);
  char *result = noteAccepted ? memStrdup(noteEditor->textEdit.text) : memStrdup(text);
  noteDialogReset();
  return result;
}

void noteDialogReset()
{
  dialogFreeObjs(&noteDlg);
  textEditFree(noteEditor);
  noteEditor = NULL;
}
