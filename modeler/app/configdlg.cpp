// The configuration dialog.
#include "configdlg.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "colordlg.h"
#include "commands.h"
#include "contain.h"
#include "dialog.h"
#include "draw.h"
#include "intutil.h"
#include "mainwin.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "raster.h"
#include "rendercmd.h"
#include "resource.h"
#include "startup.h"
#include "stddlg.h"
#include "tables.h"
#include "toolbox.h"
#include "view.h"
#include "wingraph.h"

// Runs a modal, five-page settings dialog over one static set of widget records. configDialog
// builds the widgets, fills them from the document, the start settings and the rc table, waits in
// the modal loop, and only then applies the fields if the answer was Ok. The Ok and Cancel
// callbacks just record the answer and close the window. Colour picks and the window size take the
// other path: their callbacks write to the rc table at once, while the dialog is still open. The
// file-level variables carry the caller's views and window key to those callbacks, so they must be
// set before the loop starts.
configWidgetsDef configWidgets;

// Its isOpen flag guards against a second opening, and its windowKey is what the callbacks close
// or select again.
static dialogDef configDlg;
// What configDialog was given, for the callbacks.
static graphObjDef *configViews;
// fillFields reads only the first of these views; applyOk writes to each one that has a viewDef.
static int configViewCount;
// With 0 here "Save window size" does nothing.
static int configMainKey;
// 1 after "Ok", 0 after "Cancel" or the close box.
static int configAnswer;

// These numbers are used as page indices, so their order has to match pageTitles, from which the
// pages are added one after the other.
enum { PAGE_CURRENT, PAGE_START, PAGE_COLORS, PAGE_GENERAL, PAGE_COMMAND, PAGE_COUNT };
static const char *const pageTitles[PAGE_COUNT] = {"Current", "Start", "Colors", "General", "Command"};
// The position in the list is the value of combo.selected: applyOk tests for 1 as "OpenGL", so
// reordering the items changes what is stored.
static const char *drawingModes[] = {"Software", "OpenGL", NULL};
static const char *viewCounts[] = {"1 view", "4 views", NULL};
static const char *const axisLabels[3] = {"x step :", "y step :", "z step :"};
// Key i belongs to field startGrid[i], both when filling and when applying.
static const char *const startGridKeys[3] = {"startXGridStep", "startYGridStep", "startZGridStep"};

// The colour buttons' places on page "Colors" (top, left), ORDER VIEWCOLOR.
static const struct {
  // Top comes first here, while the widget functions take left first: {32, 130} puts the first
  // button at left 130, top 32.
  int top, left;
} colorPlaces[CONFIG_COLORS] = {
    {32, 130},  {32, 170},  {62, 130},  {62, 170},  {92, 130},  {92, 170},  {147, 130}, {147, 170}, {178, 130},
    {177, 170}, {208, 130}, {207, 170}, {177, 300}, {147, 300}, {32, 300},  {62, 300},  {92, 300},
};
// Owned here. The buttons only borrow these pointers, so an icon has to be replaced or cleared on
// the button whenever its raster is freed.
static rasterDef *colorIcons[CONFIG_COLORS];

static const struct {
  const char *title;
  int top, left, width, height;
} colorGroups[4] = {
    {"Objects", 10, 10, 200, 110},
    {"Background", 10, 220, 120, 110},
    {"Others", 130, 10, 200, 105},
    {"Handles", 130, 220, 120, 105},
};
static const struct {
  const char *text;
  int top, left;
} colorLabels[15] = {
    {"Front", 13, 120},           {"Back", 14, 168},           {"Not Selected  :", 35, 15},
    {"Selected      :", 65, 15},  {"Selected Part :", 95, 15}, {"Wire   :", 35, 225},
    {"Shaded :", 65, 225},        {"Grid   :", 95, 225},       {"Sel.", 130, 128},
    {"Not", 130, 170},            {"Cameras       :", 150, 15}, {"Lights        :", 180, 15},
    {"Axis          :", 210, 15}, {"Selected :", 150, 225},    {"Not Sel. :", 180, 225},
};

// ---- building ----

static void field(graphObjDef *w, int left, int top, int width)
{
  stdDialogWidget(w, GO_INPUT, left, top, width, 20);
  w->input.editable = 1;
}

static void checkBox(graphObjDef *w, const char *text, int left, int top, int width, int height)
{
  stdDialogWidget(w, GO_RADIO, left, top, width, height);
  w->radio.label = text;
  // A click needs no work of its own: the box's state is read once, in applyOk.
  w->radio.callback = noAction;
}

static void choice(graphObjDef *w, const char **items, int left, int top, int width)
{
  stdDialogWidget(w, GO_COMBO, left, top, width, 20);
  w->combo.items = items;
  w->combo.callback = noAction;
}

static void gridGroup(graphObjDef *group, graphObjDef *labels, graphObjDef *fields, int height)
{
  stdDialogWidget(group, GO_FRAME, 140, 10, 100, height);
  group->frame.title = "Grid";
  for (int i = 0; i < 3; i++) {
    // Rows are 40 apart: labels at 20, 60 and 100, fields at 35, 75 and 115. The last field ends
    // at 135, inside both frame heights in use (140 and 150, from top 10).
    stdDialogLabel(&labels[i], axisLabels[i], 150, 20 + 40 * i);
    field(&fields[i], 150, 35 + 40 * i, 80);
  }
}

// The colour button of view colour i (VC_...).
static int colorButtonClick(graphObjDef *w)
{
  // The colour number is the button's position in the array, so this callback works only for
  // elements of configWidgets.colors; the third button gives 2.
  int i = (int)(w - configWidgets.colors);
  if (i < 0 || i >= CONFIG_COLORS)
    return 1;
  // A key without a colour variable makes the click a no-op that keeps the dialog open.
  int *color = viewColorOfKey(viewColorKey(i));
  return color ? configPickColor(w, color, viewColorKey(i)) : 1;
}

static void addAll(int page, graphObjDef *first, int n)
{
  for (int i = 0; i < n; i++)
    multiPageAddObj(&configWidgets.pages, page, first + i);
}

void configDialogBuild()
{
  configWidgetsDef *c = &configWidgets;
  // Wipes whatever the last run left, typed text included. Everything below relies on starting
  // from zeroed records, and fillFields must therefore come after this call.
  memset(c, 0, sizeof *c);
  stdDialogWidget(&c->pages, GO_PAGES, 5, 5, 370, 270);
  // Pages have to exist before widgets are added to them by page number.
  for (const char *title : pageTitles)
    multiPageAddPage(&c->pages, title, NULL);
  stdDialogButton(&c->ok, "Ok", configOk, 10, 280, 70, 20);
  stdDialogButton(&c->cancel, "Cancel", configCancel, 90, 280, 70, 20);

  stdDialogLabel(&c->drawingModeLabel, "Drawing mode :", 10, 10);
  choice(&c->drawingMode, drawingModes, 10, 30, 100);
  checkBox(&c->boundSpheres, "Show Bounding Spheres", 10, 160, 180, 20);
  gridGroup(&c->gridGroup, c->gridLabels, c->grid, 140);
  stdDialogLabel(&c->splineResLabel, "Spline Res. :", 10, 90);
  field(&c->splineRes, 10, 112, 70);
  graphObjDef *current[] = {&c->drawingModeLabel, &c->drawingMode, &c->boundSpheres, &c->gridGroup,
                            &c->gridLabels[0],    &c->gridLabels[1], &c->gridLabels[2], &c->grid[0],
                            &c->grid[1],          &c->grid[2],       &c->splineResLabel, &c->splineRes};
  for (graphObjDef *w : current)
    multiPageAddObj(&c->pages, PAGE_CURRENT, w);

  choice(&c->startViews, viewCounts, 10, 10, 120);
  stdDialogButton(&c->saveWindowSize, "Save window size", configSaveWindowSize, 10, 40, 120, 20);
  gridGroup(&c->startGridGroup, c->startGridLabels, c->startGrid, 150);
  stdDialogLabel(&c->startSplineResLabel, "Spline Res. :", 10, 90);
  field(&c->startSplineRes, 10, 112, 70);
  graphObjDef *start[] = {&c->startViews,         &c->saveWindowSize,      &c->startGridGroup,
                          &c->startGridLabels[0], &c->startGridLabels[1], &c->startGridLabels[2],
                          &c->startGrid[0],       &c->startGrid[1],       &c->startGrid[2],
                          &c->startSplineResLabel, &c->startSplineRes};
  for (graphObjDef *w : start)
    multiPageAddObj(&c->pages, PAGE_START, w);

  for (int i = 0; i < 4; i++) {
    stdDialogWidget(&c->colorGroups[i], GO_FRAME, colorGroups[i].left, colorGroups[i].top, colorGroups[i].width,
                    colorGroups[i].height);
    c->colorGroups[i].frame.title = colorGroups[i].title;
  }
  for (int i = 0; i < 15; i++)
    stdDialogLabel(&c->colorLabels[i], colorLabels[i].text, colorLabels[i].left, colorLabels[i].top);
  // No label: the button's face is the colour icon that fillFields attaches.
  for (int i = 0; i < CONFIG_COLORS; i++)
    stdDialogButton(&c->colors[i], NULL, colorButtonClick, colorPlaces[i].left, colorPlaces[i].top, 20, 20);
  addAll(PAGE_COLORS, c->colorGroups, 4);
  addAll(PAGE_COLORS, c->colorLabels, 15);
  addAll(PAGE_COLORS, c->colors, CONFIG_COLORS);

  checkBox(&c->grid3d, "3D Grid", 10, 10, 120, 18);
  stdDialogLabel(&c->iconSizeLabel, "Icons' size :", 10, 40);
  field(&c->iconSize, 150, 40, 80);
  checkBox(&c->hideShortcut, "Hide shortcut", 10, 70, 120, 18);
  stdDialogLabel(&c->selBoxLabel, "Selection Boxe Size :", 10, 92);
  field(&c->selBoxSize, 170, 90, 80);
  graphObjDef *general[] = {&c->grid3d, &c->iconSizeLabel, &c->iconSize, &c->hideShortcut, &c->selBoxLabel,
                            &c->selBoxSize};
  for (graphObjDef *w : general)
    multiPageAddObj(&c->pages, PAGE_GENERAL, w);

  stdDialogLabel(&c->povLabel, "pov command :", 10, 20);
  field(&c->pov, 150, 18, 200);
  stdDialogLabel(&c->ribLabel, "bmrt command :", 10, 50);
  field(&c->rib, 150, 48, 200);
  graphObjDef *command[] = {&c->povLabel, &c->pov, &c->ribLabel, &c->rib};
  for (graphObjDef *w : command)
    multiPageAddObj(&c->pages, PAGE_COMMAND, w);

  // The dialog record is cleared as well, so this must not run while the dialog is open;
  // configDialog checks that first.
  memset(&configDlg, 0, sizeof configDlg);
  configDlg.modal = 1;
  dialogAddObj(&configDlg, &c->pages);
  dialogAddObj(&configDlg, &c->ok);
  dialogAddObj(&configDlg, &c->cancel);
}

// ---- filling and applying ----

static const char *rcValue(const char *key)
{
  // NULL for a missing key and also for an entry that is not a string, so callers need a default.
  // The text returned is the table entry's own, not a copy.
  rcEntryDef *e = rcFindEntry(rcAppTable(), key);
  return e && e->kind == RC_STRING ? e->value : NULL;
}

static void setText(graphObjDef *w, const char *text)
{
  // NULL shows as an empty field, and longer text is cut to the size of the input record.
  snprintf(w->input.text, sizeof w->input.text, "%s", text ? text : "");
}

static void setNumber(graphObjDef *w, const char *format, double v)
{
  // With "%g" a float step of 0.1 shows as "0.1" and not with the extra digits it has as a double.
  snprintf(w->input.text, sizeof w->input.text, format, v);
}

static void setInt(graphObjDef *w, int v) { snprintf(w->input.text, sizeof w->input.text, "%d", v); }

// The key gets "%d" of v when the table has it.
static void writeInt(const char *key, int v)
{
  // Room for the longest int, "-2147483648", with its terminator.
  char text[16];
  snprintf(text, sizeof text, "%d", v);
  rcReplaceString(rcAppTable(), key, text);
}

// The caller owns the raster and has to free it.
static rasterDef *colorIcon(int index) { return rasterNew(15, 15, colorIndexToRgb(index)); }

static void fillFields()
{
  configWidgetsDef *c = &configWidgets;
  setText(&c->pov, rcValue("povCommand"));
  setText(&c->rib, rcValue("ribCommand"));
  static const char *const gridDefaults[3] = {"0.1", "0.1", "0.1"};
  for (int i = 0; i < 3; i++) {
    // A missing key shows the default "0.1".
    const char *v = rcValue(startGridKeys[i]);
    setText(&c->startGrid[i], v ? v : gridDefaults[i]);
  }
  const char *res = rcValue("startSplineRes");
  setText(&c->startSplineRes, res ? res : "12");
  const char *views = rcValue("startNbViews");
  // Only a value that reads as 1 selects "1 view"; a missing key or any other number shows "4
  // views".
  c->startViews.combo.selected = views && atoi(views) == 1 ? 0 : 1;
  setInt(&c->selBoxSize, startSettings.selBoxSize);
  for (int i = 0; i < 3; i++)
    setNumber(&c->grid[i], "%g", modDoc.gridStep[i]);
  setInt(&c->splineRes, modDoc.splineRes);
  c->drawingMode.combo.selected = modDoc.renderer == 1 ? 1 : 0;

  for (int i = 0; i < CONFIG_COLORS; i++) {
    // A key without a variable shows the colour of index 0.
    int *color = viewColorOfKey(viewColorKey(i));
    colorIcons[i] = colorIcon(color ? *color : 0);
    c->colors[i].button.icon = colorIcons[i];
  }

  // The check box shows the first view's setting on behalf of all; without a view it starts
  // unchecked.
  viewDef *first = configViewCount > 0 && configViews ? viewOf(&configViews[0]) : NULL;
  c->boundSpheres.radio.checked = first ? (uint8_t)(first->showBoundSpheres & 0xFF) : 0;
  setInt(&c->iconSize, modDoc.iconSize);
  c->hideShortcut.radio.checked = modDoc.hideShortcut;
  c->grid3d.radio.checked = modDoc.show3dGrid;
}

// A command line typed on page "Command": kept when empty or a valid format;
// any other is refused with the reason, and the key keeps its value.
static void applyCommand(const char *key, const char *renderer, const char *text)
{
  // Filled by the check when it refuses the text; an empty text never reaches the check, so it is
  // stored without being judged.
  char why[256];
  if (!*text || renderCommandCheck(text, why, (int)sizeof why)) {
    rcReplaceString(rcAppTable(), key, text);
    return;
  }
  // Sized for a full input field plus the 255 characters of the reason and the fixed words around
  // them.
  char message[GO_INPUT_CHARS + 512];
  snprintf(message, sizeof message, "The %s command line\n%s\nis not used:\n%s", renderer, text, why);
  warningDialog("Config.", message, "Ok", NULL, NULL);
}

static void applyOk()
{
  configWidgetsDef *c = &configWidgets;
  rcDef *rc = rcAppTable();
  // Text that is no number reads as 0 and so becomes 16; "40" becomes 32. The clamped value, not
  // the typed one, goes to the table.
  modDoc.iconSize = clampInt(atoi(c->iconSize.input.text), 16, 32);
  writeInt("startIconSize", modDoc.iconSize);
  modDoc.hideShortcut = c->hideShortcut.radio.checked ? 1 : 0;
  rcReplaceString(rc, "startHideShortcut", modDoc.hideShortcut ? "true" : "false");
  modDoc.show3dGrid = c->grid3d.radio.checked ? 1 : 0;
  rcReplaceString(rc, "start3dGrid", modDoc.show3dGrid ? "true" : "false");
  rcReplaceString(rc, "startNbViews", c->startViews.combo.selected == 0 ? "1" : "4");
  // Here the key is tested first because a variable in memory changes too: without the key,
  // startSettings keeps its size.
  if (rcValue("selBoxSize")) {
    int size = atoi(c->selBoxSize.input.text);
    startSettings.selBoxSize = size < 1 ? 1 : size;
    writeInt("selBoxSize", startSettings.selBoxSize);
  }
  for (int i = 0; i < 3; i++) {
    char text[32];
    // The sign is dropped, so "-0.5" is stored as "0.5".
    snprintf(text, sizeof text, "%g", fabs(atof(c->startGrid[i].input.text)));
    rcReplaceString(rc, startGridKeys[i], text);
  }
  // A spline needs at least 3 here: "2" is stored as "3", and so is text that is no number.
  int res = atoi(c->startSplineRes.input.text);
  writeInt("startSplineRes", res < 3 ? 3 : res);
  applyCommand("povCommand", "POV", c->pov.input.text);
  applyCommand("ribCommand", "BMRT", c->rib.input.text);
  // Saved after the last key is written, so the file gets this page's values together with earlier
  // colour picks. Without a path the changes stay in memory.
  if (modDoc.rcPath)
    rcSave(modDoc.rcPath, rc);

  for (int i = 0; i < configViewCount && configViews; i++)
    if (viewDef *v = viewOf(&configViews[i]))
      v->showBoundSpheres = c->boundSpheres.radio.checked ? 1 : 0;
  // From here on only the running document changes; the "Current" page has no keys of its own in
  // the table.
  for (int i = 0; i < 3; i++)
    modDoc.gridStep[i] = (float)fabs(atof(c->grid[i].input.text));
  res = atoi(c->splineRes.input.text);
  modDoc.splineRes = res < 3 ? 3 : res;
  // "Software" stands for every renderer value but 1: an untouched choice
  // leaves the value as it was.
  int openGl = c->drawingMode.combo.selected == 1;
  if (openGl && modDoc.renderer != 1)
    modDoc.renderer = 1;
  else if (!openGl && modDoc.renderer == 1)
    modDoc.renderer = 0;
}

static void dropColorIcons()
{
  // The button loses its pointer before the raster goes, and the slot ends as NULL, so a second
  // call frees nothing twice.
  for (int i = 0; i < CONFIG_COLORS; i++) {
    configWidgets.colors[i].button.icon = NULL;
    rasterFree(colorIcons[i]);
    colorIcons[i] = NULL;
  }
}

void configDialog(graphObjDef *views, int count, int windowKey)
{
  // A second opening would clear the widget records the open dialog is using.
  if (configDlg.isOpen)
    return;
  configDialogBuild();
  configViews = views;
  configViewCount = count;
  configMainKey = windowKey;
  fillFields();
  // Set before the loop, so a close box or a failed open counts as "Cancel".
  configAnswer = 0;
  if (dialogOpen(&configDlg, 4, 4, "Config.", 380, 310))
    stdDialogModalLoop(&configDlg);
  dialogFreeObjs(&configDlg);
  // The widget records are static and outlast the window, so their text can still be read here. A
  // warning from applyCommand thus appears after the dialog has closed.
  if (configAnswer)
    applyOk();
  dropColorIcons();
  // Done before the next configDialogBuild, whose memset would otherwise overwrite the page lists.
  for (int i = 0; i < PAGE_COUNT; i++)
    multiPageClear(&configWidgets.pages, i);
  // Follows applyOk because the icon size and the shortcut setting may have changed.
  rebuildToolboxes();
  // The main window may be absent or already closed. It has to be selected before its size is read
  // and the background filled.
  if (windowKey && dialogFind(windowKey)) {
    selectWindow(windowKey);
    int w = windowWidth(), h = windowHeight();
    goFill(GO_FACE, 0, 0, w - 1, h - 1);
    layoutMainWindow(w, h);
    dialogRedraw(windowKey, 1);
  }
}

// ---- callbacks ----

int configPickColor(graphObjDef *button, int *colorIndex, const char *key)
{
  int rgb = colorDialog((int)colorIndexToRgb(*colorIndex));
  // The answer is rounded to a colour of the cube; the variable, the icon and the table all get
  // the rounded colour.
  int index = colorIndexFromRgb((uint32_t)rgb);
  *colorIndex = index;
  // Keeps the start settings in step with the view colour of the same key.
  for (int i = 0; i < VC_COUNT; i++)
    if (key && strcmp(viewColorKey(i), key) == 0)
      startSettings.colors[i] = (uint8_t)index;
  // The icons belong to the dialog's colour buttons.
  int slot = (int)(button - configWidgets.colors);
  // A button from outside the dialog gives a slot out of range, gets no icon and still has its
  // colour changed.
  rasterDef *icon = slot >= 0 && slot < CONFIG_COLORS ? colorIcon(index) : NULL;
  if (icon) {
    // The old icon is freed only once the new one exists, so when memory runs out the button keeps
    // the old one.
    rasterFree(colorIcons[slot]);
    colorIcons[slot] = icon;
    button->button.icon = icon;
    if (configDlg.isOpen)
      graphObjDraw(button);
  }
  char text[16];
  // Always six digits at least: the value 255 is written as "0x0000ff".
  snprintf(text, sizeof text, "0x%06x", (unsigned)colorIndexToRgb(index));
  rcReplaceString(rcAppTable(), key, text);
  return 1;
}

int configSaveWindowSize(graphObjDef *)
{
  if (!configMainKey || !dialogFind(configMainKey))
    return 1;
  // windowWidth and windowHeight measure the selected window, so the main window is selected for
  // the reading and the dialog's window again afterwards.
  selectWindow(configMainKey);
  int w = windowWidth(), h = windowHeight();
  writeInt("startWindowWidth", w);
  writeInt("startWindowHeight", h);
  if (configDlg.isOpen)
    selectWindow(configDlg.windowKey);
  return 1;
}

int configOk(graphObjDef *)
{
  // The answer is set before the close; configDialog looks at it when the modal loop has returned.
  configAnswer = 1;
  dialogClose(configDlg.windowKey);
  return 0;
}

int configCancel(graphObjDef *)
{
  configAnswer = 0;
  dialogClose(configDlg.windowKey);
  return 0;
}

// ---- installation ----

static int configCommand(graphObjDef *)
{
  configDialog(mainWidgets.views, 4, mainDialog.windowKey);
  return 1;
}

void configCommandsInstall()
{
  // This command is in the leavesMeshes list of commands.cpp, so an open deformer or the morph
  // mode carries on through it.
  appSetCommand(CMD_configDialog, configCommand);
}

void configDialogReset()
{
  // The dialog is forgotten while its record is still intact; clearing it first would lose what
  // there is to close.
  stdDialogForget(&configDlg);
  memset(&configDlg, 0, sizeof configDlg);
  dropColorIcons();
  memset(&configWidgets, 0, sizeof configWidgets);
  configViews = NULL;
  configViewCount = 0;
  configMainKey = 0;
  configAnswer = 0;
}
