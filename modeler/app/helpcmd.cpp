// Help pages, tip of the day and the About box.
#include "helpcmd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "commands.h"
#include "dialog.h"
#include "helpbrow.h"
#include "draw.h"
#include "iconart.h"
#include "label.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "raster.h"
#include "resource.h"
#include "services.h"
#include "stddlg.h"
#include "tipdlg.h"
#include "wingraph.h"
#include "zvmem.h"

// Answers the three Help menu commands and builds the text of the About box. Settings are read as
// strings from the application's rc table, where an entry of another kind counts as absent, and
// the installation folder comes from readRegistry. The About box lives in static widgets that
// mnuHelpAbout, its Close callback and helpCommandsReset share, so only one can exist at a time.
// helpCommandsInstall puts the handlers in the command table.
static const char *rcText(const char *key)
{
  rcEntryDef *e = rcFindEntry(rcAppTable(), key);
  return e && e->kind == RC_STRING ? e->value : NULL;
}

void showHelpPage(const char *page)
{
  std::string folder;
  const char *helpFolder = rcText("helpFolder");
  if (helpFolder) {
    folder = helpFolder;
  } else {
    const char *dir = readRegistry("Zevora", "dir");
    if (!dir) {
      warningDialog("Zevora Help",
                    "The setting of the environment variable ZEVORA_DIR is not correct. No help available "
                    "within the application.\n Please, set the environment variable and relaunch the "
                    "application",
                    "Ok", NULL, NULL);
      return;
    }
    folder = std::string(dir) + "/helps";
  }
  std::string toc = folder + "/toc.html";
  if (page) {
    std::string pagePath = folder + "/" + page;
    helpShow("Zevora Help", toc.c_str(), pagePath.c_str());
  } else {
    helpShow("Zevora Help", toc.c_str(), NULL);
  }
}

int mnuHelpIndex(graphObjDef *)
{
  showHelpPage(NULL);
  return 1;
}

int mnuHelpTip(graphObjDef *)
{
  const char *dir = readRegistry("Zevora", "dir");
  if (!dir)
    return 1;
  std::string rcFolder = std::string(dir) + "/rc";
  const char *last = rcText("lastTipNum");
  int n = last ? atoi(last) : 0;
  if (n < 0)
    n = 0;
  int next = tipDialog("Zevora Tip", rcFolder.c_str(), n);
  char num[16];
  snprintf(num, sizeof num, "%d", next);
  if (!rcReplaceString(rcAppTable(), "lastTipNum", num))
    return 1;
  if (modDoc.rcPath)
    rcSave(modDoc.rcPath, rcAppTable());
  return 1;
}

// ---- About ----

// The box's least size, its text's left edge and right margin, and the
// button's top under a short text.
#define ABOUT_WIDTH 540
#define ABOUT_TEXT_LEFT 170
#define ABOUT_TEXT_RIGHT 10
#define ABOUT_CLOSE_TOP 125

static dialogDef aboutDlg;
static graphObjDef aboutPicture, aboutTextBlock, aboutClose;

char *aboutText()
{
  std::string s = "Zevora\n"
                  "An interactive 3D polygon modeler.\n"
                  "Distributed with its sources; see the README of the distribution.\n"
                  "compiled : " __DATE__ ", " __TIME__;
  if (modDoc.rcPath)
    s += std::string("\nrc file  : ") + modDoc.rcPath;
  else
    s += "\nNo rc file";
  return memStrdup(s.c_str());
}

static int aboutCloseClick(graphObjDef *)
{
  // Only the window is closed here; mnuHelpAbout releases the widgets and the text after its modal
  // loop has ended.
  dialogClose(aboutDlg.windowKey);
  return 0;
}

// The widest line of text in the current font, in pixels.
static int widestLine(const char *text)
{
  int widest = 0;
  // A text ending in a newline gets one more pass for the empty line after it, and NULL gives 0.
  while (text) {
    const char *end = strchr(text, '\n');
    std::string line = end ? std::string(text, end) : std::string(text);
    int w;
    stringExtent(line.c_str(), &w, NULL);
    widest = w > widest ? w : widest;
    text = end ? end + 1 : NULL;
  }
  return widest;
}

int mnuHelpAbout(graphObjDef *)
{
  // The widgets are static, so clearing and refilling them while the box is open would wipe the
  // state its loop is using.
  if (aboutDlg.isOpen)
    return 1;
  memset(&aboutDlg, 0, sizeof aboutDlg);
  // The built-in picture, the same as the installation's about.tga.
  rasterDef *image = iconArtBuiltin("about.tga");
  char *text = aboutText();
  // The box widens to the text's longest line as far as the screen lets it
  // (a long rc file path), and grows down to the lines it still wraps
  // into, the button below them.
  int width = ABOUT_TEXT_LEFT + widestLine(text) + ABOUT_TEXT_RIGHT;
  // The least width is applied last and so wins over the screen limit. On a 1024 pixel screen a
  // 300 pixel line asks for 480 and gets 540, while a 1200 pixel line asks for 1380 and gets 1016.
  int widest = screenWidth() - 8;
  width = width > widest ? widest : width;
  width = width < ABOUT_WIDTH ? ABOUT_WIDTH : width;
  stdDialogWidget(&aboutPicture, GO_PICTURE, 5, 2, 150, 150);
  aboutPicture.picture.raster = image;
  stdDialogWidget(&aboutTextBlock, GO_TEXT_BLOCK, ABOUT_TEXT_LEFT, 10, width - ABOUT_TEXT_LEFT - ABOUT_TEXT_RIGHT, 0);
  aboutTextBlock.textBlock.label = text;
  aboutTextBlock.textBlock.color = GO_BLACK;
  // The line count depends on the block's label and width, so the height, passed as 0 above, can
  // only be set now.
  aboutTextBlock.height = textBlockLineCount(&aboutTextBlock) * lineHeight + 4;
  // With a line height of 16, five lines make a block 84 high and closeTop 104, raised to 125;
  // eight lines make it 132 and closeTop 152, for a dialog 182 high.
  int closeTop = 10 + aboutTextBlock.height + 10;
  closeTop = closeTop < ABOUT_CLOSE_TOP ? ABOUT_CLOSE_TOP : closeTop;
  stdDialogButton(&aboutClose, "Close", aboutCloseClick, 180, closeTop, 70, 20);
  dialogAddObj(&aboutDlg, &aboutPicture);
  dialogAddObj(&aboutDlg, &aboutTextBlock);
  dialogAddObj(&aboutDlg, &aboutClose);
  aboutDlg.modal = 1;
  if (dialogOpen(&aboutDlg, 4, 4, "Zevora About", width, closeTop + 30))
    stdDialogModalLoop(&aboutDlg);
  dialogFreeObjs(&aboutDlg);
  // The static widgets must not keep pointers to the text freed next or to the picture.
  aboutTextBlock.textBlock.label = NULL;
  aboutPicture.picture.raster = NULL;
  memFree(text);
  return 1;
}

void helpCommandsInstall()
{
  appSetCommand(CMD_helpIndex, mnuHelpIndex);
  appSetCommand(CMD_tipOfTheDay, mnuHelpTip);
  appSetCommand(CMD_about, mnuHelpAbout);
}

void helpCommandsReset()
{
  // The box has to be closed before the memset, which erases the window key.
  stdDialogForget(&aboutDlg);
  memset(&aboutDlg, 0, sizeof aboutDlg);
}
