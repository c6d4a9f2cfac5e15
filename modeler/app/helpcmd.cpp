// Help pages, tip of the day and the About box.
#include "helpcmd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "commands.h"
#include "dialog.h"
#include "helpbrow.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "raster.h"
#include "resource.h"
#include "services.h"
#include "stddlg.h"
#include "tipdlg.h"
#include "zvmem.h"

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

// The built-in picture: a shaded cube on a sky gradient.
static rasterDef *aboutImage()
{
  rasterDef *r = rasterNew(150, 150, 0);
  if (!r)
    return NULL;
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 150; x++) {
      uint32_t c = 0x203060 + ((uint32_t)(y * 120 / 150) << 8) + (uint32_t)(y * 150 / 150);
      // Front face, top face and side face of a cube seen from above right.
      if (x >= 35 && x < 100 && y >= 55 && y < 120)
        c = 0xC08040;
      else if (y >= 30 && y < 55 && x >= 35 + (55 - y) && x < 100 + (55 - y))
        c = 0xE0B070;
      else if (x >= 100 && x < 125 && y >= 55 - (x - 100) && y < 120 - (x - 100))
        c = 0x805020;
      r->pixels[y * 150 + x] = c;
    }
  return r;
}

static int aboutCloseClick(graphObjDef *)
{
  dialogClose(aboutDlg.windowKey);
  return 0;
}

int mnuHelpAbout(graphObjDef *)
{
  if (aboutDlg.isOpen)
    return 1;
  memset(&aboutDlg, 0, sizeof aboutDlg);
  rasterDef *image = aboutImage();
  char *text = aboutText();
  stdDialogWidget(&aboutPicture, GO_PICTURE, 5, 2, 150, 150);
  aboutPicture.picture.raster = image;
  stdDialogWidget(&aboutTextBlock, GO_TEXT_BLOCK, 170, 10, 540 - 180, 100);
  aboutTextBlock.textBlock.label = text;
  aboutTextBlock.textBlock.color = GO_BLACK;
  stdDialogButton(&aboutClose, "Close", aboutCloseClick, 180, 125, 70, 20);
  dialogAddObj(&aboutDlg, &aboutPicture);
  dialogAddObj(&aboutDlg, &aboutTextBlock);
  dialogAddObj(&aboutDlg, &aboutClose);
  aboutDlg.modal = 1;
  if (dialogOpen(&aboutDlg, 4, 4, "Zevora About", 540, 155))
    stdDialogModalLoop(&aboutDlg);
  dialogFreeObjs(&aboutDlg);
  aboutTextBlock.textBlock.label = NULL;
  aboutPicture.picture.raster = NULL;
  memFree(text);
  rasterFree(image);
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
  stdDialogForget(&aboutDlg);
  memset(&aboutDlg, 0, sizeof aboutDlg);
}
