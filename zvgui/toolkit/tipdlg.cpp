// Tip of the day.
#include "tipdlg.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "button.h"
#include "dialog.h"
#include "paths.h"
#include "raster.h"
#include "resource.h"
#include "stddlg.h"
#include "zvmem.h"

#define TIP_WIDTH 400
#define TIP_HEIGHT 250
#define TIP_BUCKETS 64
#define TIP_SEARCH 20  // tip numbers tried before starting again from tip 1

static dialogDef tipDlg;
static graphObjDef tipIcon, tipText, tipCheck, tipNext, tipOk;
static rcDef *tipTable;  // the tips file while the dialog is open; owns texts and icons
static int tipCurrent;   // the tip shown

static rcEntryDef *tipEntry(const char *format, long long n, int kind)
{
  char key[48];
  snprintf(key, sizeof key, format, n);
  rcEntryDef *e = rcFindEntry(tipTable, key);
  return e && e->kind == kind ? e : NULL;
}

// The first tip from `from` on, up to TIP_SEARCH numbers, else tip 1.
static bool tipFind(long long from, int *found)
{
  for (long long n = from; n < from + TIP_SEARCH; n++)
    if (n >= INT_MIN && n <= INT_MAX && tipEntry("tip%lld", n, RC_STRING)) {
      *found = (int)n;
      return true;
    }
  if (!tipEntry("tip%lld", 1, RC_STRING))
    return false;
  *found = 1;
  return true;
}

// An icon's colour that shows as background: the string entry named after
// the icon's key plus "Transp" (decimal or 0x... hexadecimal), turned into
// the transparent marker once the image is loaded.
static void tipApplyTransparency(rcEntryDef *icon)
{
  std::string key = std::string(icon->name) + "Transp";
  rcEntryDef *t = rcFindEntry(tipTable, key.c_str());
  if (!t || t->kind != RC_STRING || !t->value || !*t->value)
    return;
  char *end = NULL;
  unsigned long colour = strtoul(t->value, &end, 0);
  if (end && *end == '\0' && colour <= 0xFFFFFFul)
    rasterReplaceColor(icon->image, (uint32_t)colour, RASTER_TRANSPARENT);
}

// Text and icon of tip n: its own icon, else the default one, else none.
static void tipShow(int n)
{
  tipCurrent = n;
  tipText.textBlock.label = tipEntry("tip%lld", n, RC_STRING)->value;
  rcEntryDef *icon = tipEntry("tip%lldIcn", n, RC_IMAGE);
  if (!icon || !icon->image) {
    icon = rcFindEntry(tipTable, "defaultIcn");
    if (icon && icon->kind != RC_IMAGE)
      icon = NULL;
  }
  if (icon && icon->image)
    tipApplyTransparency(icon);
  tipIcon.picture.raster = icon ? icon->image : NULL;
}

static int tipNextClick(graphObjDef *)
{
  int n;
  if (tipFind((long long)tipCurrent + 1, &n))
    tipShow(n);
  dialogRedraw(tipDlg.windowKey, 1);
  return 1;
}

static int tipOkClick(graphObjDef *)
{
  dialogClose(tipDlg.windowKey);
  return 0;
}

static int tipKey(int key)
{
  if (key != ZVKEY_RETURN)
    return 0;
  dialogClose(tipDlg.windowKey);
  return -1;
}

// The buttons and the check box keep to the bottom right; the text widens.
static void tipLayout(int width, int height)
{
  tipOk.left = width - 70 - 10;
  tipOk.top = height - 20 - 10;
  tipNext.left = tipOk.left - 70 - 10;
  tipNext.top = tipOk.top;
  tipCheck.top = tipOk.top - 20 - 10;
  tipText.width = width - 60 - 5;
  tipText.height = 100;
}

static void tipBuild()
{
  memset(&tipDlg, 0, sizeof tipDlg);
  stdDialogWidget(&tipIcon, GO_PICTURE, 5, 5, 50, 100);
  stdDialogWidget(&tipText, GO_TEXT_BLOCK, 60, 5, 335, 100);
  tipText.textBlock.color = GO_BLUE;
  stdDialogWidget(&tipCheck, GO_RADIO, 5, 190, 180, 20);
  tipCheck.radio.label = "Show tips at startup";
  tipCheck.radio.checked = 1;
  stdDialogButton(&tipNext, "Next Tip", tipNextClick, 240, 220, 70, 20);
  stdDialogButton(&tipOk, "Ok", tipOkClick, 320, 220, 70, 20);
  tipLayout(TIP_WIDTH, TIP_HEIGHT);
  for (graphObjDef *w : {&tipIcon, &tipText, &tipCheck, &tipNext, &tipOk})
    dialogAddObj(&tipDlg, w);
  tipDlg.modal = 1;
  tipDlg.keyHook = tipKey;
  tipDlg.resizeHook = tipLayout;
}

static void tipRestoreDir(char *saved)
{
  if (saved)
    setCurrentDir(saved);
  memFree(saved);
}

int tipDialog(const char *title, const char *folder, int tipNumber)
{
  if (!folder || tipDlg.isOpen)
    return tipNumber;
  // The file is opened before the folder changes, so a folder named
  // relative to the current one is found.
  size_t size = strlen(folder) + sizeof "/tips.rc";
  char *path = (char *)memAlloc(size);
  if (!path)
    return tipNumber;
  snprintf(path, size, "%s/tips.rc", folder);
  FILE *f = fileOpen(path, "r");
  memFree(path);
  if (!f)
    return tipNumber;
  // Icon files load relative to the tips folder.
  char *saved = getCurrentDir();
  setCurrentDir(folder);
  tipTable = rcLoad(f, TIP_BUCKETS);
  fclose(f);
  if (!tipTable) {
    tipRestoreDir(saved);
    return tipNumber;
  }
  int n;
  if (!tipFind(tipNumber, &n)) {
    rcFree(tipTable);
    tipTable = NULL;
    tipRestoreDir(saved);
    // Numbering may start from tip 0.
    return tipNumber != 0 ? tipDialog(title, folder, 0) : 0;
  }
  tipBuild();
  tipShow(n);
  if (dialogOpen(&tipDlg, 1, 0, title, TIP_WIDTH, TIP_HEIGHT))
    stdDialogModalLoop(&tipDlg);
  dialogFreeObjs(&tipDlg);
  tipIcon.picture.raster = NULL;
  tipText.textBlock.label = NULL;
  rcFree(tipTable);
  tipTable = NULL;
  tipRestoreDir(saved);
  if (!tipCheck.radio.checked)
    return -1;
  return tipCurrent < INT_MAX ? tipCurrent + 1 : 1;
}

void tipDialogReset()
{
  stdDialogForget(&tipDlg);
  rcFree(tipTable);
  tipTable = NULL;
  tipCurrent = 0;
}
