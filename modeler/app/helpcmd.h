// The Help menu's commands and the help browser every help button opens:
// the help pages, the tip of the day and the About box.
#pragma once

#include "graphobj.h"

// Opens the help browser (modal, titled "Zevora Help") on the table of
// contents of the help folder and, when page is not NULL, on that page (a
// file name inside the help folder).  The help folder is the rc key
// helpFolder when it is set, else the installation folder's "helps"; without
// either a warning says that no help is available.
void showHelpPage(const char *page);
// Help > Help ...: the contents only.  1.
int mnuHelpIndex(graphObjDef *w);
// Help > Tip of the day ...: the tip dialog from lastTipNum (0 when absent or
// negative); the next number is stored, and the rc file rewritten, only
// when the rc table has the key.  Nothing without an installation folder.
// 1.
int mnuHelpTip(graphObjDef *w);
// Help > About ...: the modal About box.  1.
int mnuHelpAbout(graphObjDef *w);
// The text of the About box (a new memAlloc'd text): the program's name, the
// distribution lines, the build date and the rc file's path or "No rc file".
char *aboutText();

// Installs the commands of this module in the command table.
void helpCommandsInstall();
// Tests: closes and forgets the About box.
void helpCommandsReset();
