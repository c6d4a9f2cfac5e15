/*
 * Returns the toolkit's module-level state to its start-up values by calling the modules' own
 * reset functions in a fixed order: standard dialogs, the dialog list, widgets, help and HTML,
 * XML, and last the platform layer.
 */
#include "tkreset.h"

#include "celltab.h"
#include "colordlg.h"
#include "contain.h"
#include "dialog.h"
#include "filesel.h"
#include "helpbrow.h"
#include "htmllay.h"
#include "htmltoc.h"
#include "htmlview.h"
#include "input.h"
#include "inputdlg.h"
#include "menu.h"
#include "msgdlg.h"
#include "multisel.h"
#include "note.h"
#include "platreset.h"
#include "progdlg.h"
#include "scroll.h"
#include "selist.h"
#include "textedit.h"
#include "tipdlg.h"
#include "xml.h"

void toolkitResetAll()
{
  // The standard dialogs first: each frees its own record before the open
  // dialog list is emptied.
  warningDialogReset();
  // Forgets the dialog before freeing the tips table, because the shown text and icon point into
  // that table.
  tipDialogReset();
  progressDialogReset();
  cellTableDialogReset();
  colorDialogReset();
  multiSelectDialogReset();
  selectionDialogReset();
  inputDialogReset();
  multiInputDialogReset();
  fileSelectDialogReset();
  noteDialogReset();
  dialogReset();
  containReset();
  menuReset();
  scrollBarReset();
  inputReset();
  selectListReset();
  textEditReset();
  helpReset();
  htmlLayReset();
  htmlTocReset();
  htmlViewReset();
  // An encoding read from one document's declaration stays in force for later names; this puts
  // ISO-8859-1 back.
  xmlReset();
  platformResetAll();
}
