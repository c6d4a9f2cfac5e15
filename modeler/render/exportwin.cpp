// The POV and RIB export windows.
#include "exportwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "actlog.h"
#include "dialog.h"
#include "exportkit.h"
#include "filesel.h"
#include "iconart.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "paths.h"
#include "povexport.h"
#include "renderhooks.h"
#include "resource.h"
#include "ribexport.h"
#include "scenelight.h"
#include "stddlg.h"

// The widgets are static and wiped by the build functions at each opening, so nothing in them
// lasts from one opening to the next. What must last is copied into the pov and rib variables
// further down by povRemember and ribRemember, and the next build fills the widgets from those.
povExportWidgetsDef povExportWidgets;
ribExportWidgetsDef ribExportWidgets;

// ---- shared pieces ----------------------------------------------------------------------

static void field(graphObjDef *w, int left, int top, int width, const char *text)
{
  stdDialogWidget(w, GO_INPUT, left, top, width, 20);
  w->input.editable = 1;
  snprintf(w->input.text, sizeof w->input.text, "%s", text);
}

static void frame(graphObjDef *w, const char *title, int left, int top, int width, int height)
{
  stdDialogWidget(w, GO_FRAME, left, top, width, height);
  w->frame.title = title;
}

// The browse button: the installation's folder icon, "..." without it.
static void browseButton(graphObjDef *w, graphObjCallbackFn fn, int left, int top)
{
  stdDialogButton(w, NULL, fn, left, top, 20, 20);
  w->button.icon = iconArtBuiltin("topopen.tga");
  if (!w->button.icon)
    w->button.label = "...";
}

// The scene's camera names for a choice list, NULL-terminated; the list
// lives until the next call.
static const char **cameraNames(std::vector<const char *> *names)
{
  // The array holds the cameras' own name strings, not copies, and the combo keeps a pointer to
  // the vector's storage. The vector must therefore outlive the window, which is why each window
  // has a static one.
  names->clear();
  for (listDef *n = modDoc.cameras; n; n = n->next) {
    const cameraDef *cam = (const cameraDef *)n->item;
    names->push_back(cam->name ? cam->name : "");
  }
  names->push_back(NULL);
  return names->data();
}

// The chosen camera, the first one when the choice is out of range.
static cameraDef *chosenCamera(int index)
{
  cameraDef *cam = (cameraDef *)listNth(&modDoc.cameras, index);
  // NULL only when the scene has no camera; Ok and Render are disabled in that case, so the
  // exports are not started with it from here.
  return cam ? cam : modDoc.cameras ? (cameraDef *)modDoc.cameras->item : NULL;
}

// The value of a string rc key; NULL when it is missing or empty.
static const char *commandOf(const char *key)
{
  // The text stays the table's. An empty command counts as none, so both the Render button and
  // runRenderer treat it like a missing key.
  rcDef *rc = rcAppTable();
  rcEntryDef *e = rc ? rcFindEntry(rc, key) : NULL;
  return e && e->kind == RC_STRING && e->value && e->value[0] ? e->value : NULL;
}

// A file selector's choice with its extension replaced by ext, into field.
static void browseInto(graphObjDef *field, const char *filter, const char *ext)
{
  const char *name = fileSelectDialog(filter, 1);
  if (!name || !*name)
    return;
  // Choosing "room.txt" with ext ".pov" gives "room.pov". A cancelled selector has already
  // returned above, leaving the field as it was.
  std::string chosen = std::string(fileNameNoExt(name)) + ext;
  snprintf(field->input.text, sizeof field->input.text, "%s", chosen.c_str());
  field->input.cursor = -1;
}

// The failures of the export just made, in a warning.
static void reportFailure(const char *title)
{
  // Must run before another export starts, since exportBegin clears the collected failures.
  std::string text = "The export failed:\n" + exportFailures();
  warningDialog(title, text.c_str(), "Ok", NULL, NULL);
}

static void runRenderer(const char *key, const char *path)
{
  // Looked up again at the moment of use; without a command the exported file is simply left on
  // disk and nothing is started.
  const char *format = commandOf(key);
  if (format)
    renderStartRenderer(format, path, 1);
}

// ---- POV --------------------------------------------------------------------------------

static dialogDef povDlg;
// Remembered between openings.
static int povSds = 2, povCamera = 0, povType = 0;
static std::string povFile;
static const char *povTypes[] = {"POV 3.5", "POV 3.1", NULL};
static std::vector<const char *> povCameras;

// Copies the widgets' values into the static variables. The export reads those variables, not the
// widgets, so this has to run before povExport; Cancel calls it too, so edits survive a cancelled
// window.
static void povRemember()
{
  povExportWidgetsDef *p = &povExportWidgets;
  int level = atoi(p->sds.intSpin.text);
  // The level comes from the typed text, not the spin's value, so the range is applied again here:
  // "25" becomes 10, "-4" becomes -1, and text that is no number becomes 0 through atoi.
  povSds = level < -1 ? -1 : level > 10 ? 10 : level;
  // An index, not the camera itself: if the scene's camera list changes between openings, the same
  // position may name another camera.
  povCamera = p->camera.combo.selected;
  povType = p->type.combo.selected;
  povFile = p->file.input.text;
}

// Exports with the window's values; 1 when all was written.
static int povDoExport()
{
  povRemember();
  logPrintStr("POV export %s", povFile.c_str());
  // The type is the position in povTypes: 0, "POV 3.5", exports textured and 1, "POV 3.1", plain.
  // Reordering that list changes what is written.
  int ok = povExport(povFile.c_str(), povType == 0 ? POV_TEXTURED : POV_PLAIN, chosenCamera(povCamera),
                     modDoc.materials, modDoc.lights, modDoc.objects, modDoc.povText, povSds);
  if (!ok)
    reportFailure("POV");
  return ok;
}

static int povOk(graphObjDef *)
{
  // With an empty file name Ok exports nothing and just closes, where the RIB window warns
  // instead. A failed export returns 1, so the window stays open for another try.
  if (povExportWidgets.file.input.text[0] && !povDoExport())
    return 1;
  // Needed for the empty name, where povDoExport, which also remembers the values, was not called.
  povRemember();
  dialogClose(povDlg.windowKey);
  return 0;
}

static int povCancel(graphObjDef *)
{
  povRemember();
  dialogClose(povDlg.windowKey);
  return 0;
}

static int povRender(graphObjDef *)
{
  if (!povExportWidgets.file.input.text[0]) {
    warningDialog("Launch POV", "No output File defined", "Ok", NULL, NULL);
    return 1;
  }
  // The renderer reads the file just written, so it starts only after an export without failures;
  // otherwise the window stays open.
  if (!povDoExport())
    return 1;
  runRenderer("povCommand", povFile.c_str());
  dialogClose(povDlg.windowKey);
  return 0;
}

static int povBrowse(graphObjDef *)
{
  browseInto(&povExportWidgets.file, "*.pov", ".pov");
  return 1;
}

// A width that follows the window, or w's own while the window is too narrow
// for it.
static int widthOr(int width, const graphObjDef *w) { return width > 0 ? width : w->width; }

// The elements laid out for a W x H window.
static void povLayout(int W, int H)
{
  povExportWidgetsDef *p = &povExportWidgets;
  // Chosen so that the opening size gives the places povBuild uses: for 300 x 210, fw is 285 / 2 =
  // 142, right is 152 and buttons is 180. The labels left out, "SDS Level :" and "Save To :", stay
  // where they were built.
  int fw = (W - 15) / 2, right = fw + 10, buttons = H - 30;
  graphObjPlace(&p->paramFrame, 5, 5, widthOr(fw, &p->paramFrame), p->paramFrame.height);
  graphObjPlace(&p->sds, 10, 37, widthOr(fw - 15, &p->sds), p->sds.height);
  graphObjMoveTo(&p->cameraLabel, right, 10);
  graphObjPlace(&p->camera, right, 27, widthOr(fw, &p->camera), p->camera.height);
  graphObjMoveTo(&p->typeLabel, right, 52);
  graphObjPlace(&p->type, right, 69, widthOr(fw, &p->type), p->type.height);
  // For W = 300 the field is 265 wide and ends at 270, leaving 5 units before the browse button at
  // 275. At W = 35 or less widthOr keeps the current width, so no zero or negative width is ever
  // placed.
  graphObjPlace(&p->file, 5, 132, widthOr(W - 35, &p->file), p->file.height);
  graphObjMoveTo(&p->browse, W - 25, 132);
  graphObjMoveTo(&p->ok, 5, buttons);
  graphObjMoveTo(&p->cancel, 85, buttons);
  graphObjMoveTo(&p->render, 165, buttons);
}

static void povBuild()
{
  // Must not run while the window is open: it wipes the widgets and the dialog record in use.
  // povExportWindow checks isOpen first for that reason.
  povExportWidgetsDef *p = &povExportWidgets;
  memset(p, 0, sizeof *p);
  frame(&p->paramFrame, "Param", 5, 5, 142, 100);
  stdDialogLabel(&p->sdsLabel, "SDS Level :", 10, 20);
  stdDialogWidget(&p->sds, GO_INT_SPIN, 10, 37, 127, 20);
  p->sds.intSpin.editable = 1;
  p->sds.intSpin.bounds = 3;
  p->sds.intSpin.min = -1;
  p->sds.intSpin.max = 10;
  p->sds.intSpin.value = povSds;
  snprintf(p->sds.intSpin.text, sizeof p->sds.intSpin.text, "%d", povSds);
  stdDialogLabel(&p->cameraLabel, "Camera :", 152, 10);
  stdDialogWidget(&p->camera, GO_COMBO, 152, 27, 142, 20);
  p->camera.combo.items = cameraNames(&povCameras);
  // Cameras may have been removed since the last opening; a remembered index past the end falls
  // back to the first one.
  p->camera.combo.selected = povCamera < listCount(modDoc.cameras) ? povCamera : 0;
  p->camera.combo.callback = noAction;
  stdDialogLabel(&p->typeLabel, "File Type :", 152, 52);
  stdDialogWidget(&p->type, GO_COMBO, 152, 69, 142, 20);
  p->type.combo.items = povTypes;
  p->type.combo.selected = povType;
  p->type.combo.callback = noAction;
  stdDialogLabel(&p->saveLabel, "Save To :", 5, 115);
  field(&p->file, 5, 132, 265, povFile.c_str());
  browseButton(&p->browse, povBrowse, 275, 132);
  stdDialogButton(&p->ok, "Ok", povOk, 5, 180, 70, 20);
  stdDialogButton(&p->cancel, "Cancel", povCancel, 85, 180, 70, 20);
  // Built even when no command is configured and it is not added to the dialog, because povLayout
  // places it and the next statement sets its disabled flag in either case.
  stdDialogButton(&p->render, "Render", povRender, 165, 180, 70, 20);
  // Without a camera there is nothing to export from.
  p->ok.button.disabled = p->render.button.disabled = modDoc.cameras ? 0 : 1;

  memset(&povDlg, 0, sizeof povDlg);
  povDlg.modal = 1;
  povDlg.resizeHook = povLayout;
  std::vector<graphObjDef *> all = {&p->sdsLabel, &p->sds,       &p->cameraLabel, &p->camera, &p->typeLabel,
                                    &p->type,     &p->saveLabel, &p->file,        &p->browse, &p->ok,
                                    &p->cancel};
  if (commandOf("povCommand"))
    all.push_back(&p->render);
  // The newest widget is painted first: the frame, added last, lies behind.
  all.push_back(&p->paramFrame);
  for (graphObjDef *w : all)
    dialogAddObj(&povDlg, w);
}

void povExportWindow()
{
  // The modal loop below handles events while this function is still running, so a second request
  // can arrive here; it is ignored.
  if (povDlg.isOpen)
    return;
  logPrint("open POV export");
  povBuild();
  if (dialogOpen(&povDlg, 4, 4, "POV", 300, 210)) {
    dialogSetFocus(&povDlg, &povExportWidgets.file);
    stdDialogModalLoop(&povDlg);
  }
  // Also reached when dialogOpen fails, since povBuild has already added the widgets. The typed
  // values were copied out by the buttons' callbacks before this point.
  dialogFreeObjs(&povDlg);
}

// ---- RIB --------------------------------------------------------------------------------

static dialogDef ribDlg;
// The fields' texts, kept for the whole run; empty until the first opening.
static std::string ribWidth, ribHeight, ribLens, ribFocal, ribFile;
// ribFirst marks that the defaults have not been set yet. A flag is used rather than a test for
// empty texts, so a field the user emptied stays empty at the next opening.
static int ribAlpha = 0, ribCamera = 0, ribFirst = 1;
static std::vector<const char *> ribCameras;

static void ribRemember()
{
  ribExportWidgetsDef *r = &ribExportWidgets;
  ribWidth = r->width.input.text;
  ribHeight = r->height.input.text;
  ribLens = r->lens.input.text;
  ribFocal = r->focal.input.text;
  ribFile = r->file.input.text;
  ribAlpha = r->alpha.radio.checked;
  ribCamera = r->camera.combo.selected;
}

// Ok and Render: 1 when the file was exported.  An empty name warns.
static int ribDoExport()
{
  // Tested before ribRemember, so a refused Ok or Render stores nothing; the window stays open
  // with the texts still in its fields.
  if (!ribExportWidgets.file.input.text[0]) {
    warningDialog("Error", "Please, select an export file name before.", "Ok", NULL, NULL);
    return 0;
  }
  ribRemember();
  // The fields are free text and get no range check here: "12.5" gives a width of 12 and text that
  // is no number gives 0, for the sizes as for the lens values below.
  ribSettings.width = atoi(ribWidth.c_str());
  ribSettings.height = atoi(ribHeight.c_str());
  ribSettings.alpha = ribAlpha ? 1 : 0;
  ribSettings.lensDiameter = atof(ribLens.c_str());
  ribSettings.focalDistance = atof(ribFocal.c_str());
  logPrintStr("RIB export %s", ribFile.c_str());
  // The sizes, alpha and lens values travel through the shared ribSettings rather than as
  // arguments, so they must be set before this call.
  if (ribExport(ribFile.c_str(), chosenCamera(ribCamera), modDoc.lights, modDoc.objects))
    return 1;
  reportFailure("RIB export");
  return 0;
}

static int ribOk(graphObjDef *)
{
  if (!ribDoExport())
    return 1;
  dialogClose(ribDlg.windowKey);
  return 0;
}

static int ribCancel(graphObjDef *)
{
  // Cancel drops the export, not the edits: the next opening shows the texts, alpha and camera as
  // they were left.
  ribRemember();
  dialogClose(ribDlg.windowKey);
  return 0;
}

static int ribRender(graphObjDef *)
{
  if (!ribDoExport())
    return 1;
  // Uses the remembered name, which ribDoExport has just copied from the field, so the renderer
  // gets the path that was exported.
  runRenderer("ribCommand", ribFile.c_str());
  dialogClose(ribDlg.windowKey);
  return 0;
}

static int ribBrowse(graphObjDef *)
{
  browseInto(&ribExportWidgets.file, "*.rib", ".rib");
  return 1;
}

static void ribBuild()
{
  // Only the four numeric texts have defaults; the file name starts empty, so Ok warns until one
  // is typed or browsed.
  if (ribFirst) {
    ribWidth = "320";
    ribHeight = "240";
    ribLens = "0";
    ribFocal = "60";
    ribFirst = 0;
  }
  ribExportWidgetsDef *r = &ribExportWidgets;
  memset(r, 0, sizeof *r);
  frame(&r->imageFrame, "Image", 10, 10, 100, 120);
  stdDialogLabel(&r->widthLabel, "Width :", 20, 20);
  field(&r->width, 20, 37, 70, ribWidth.c_str());
  stdDialogLabel(&r->heightLabel, "Height :", 20, 62);
  field(&r->height, 20, 79, 70, ribHeight.c_str());
  stdDialogWidget(&r->alpha, GO_RADIO, 20, 104, 80, 20);
  r->alpha.radio.label = "Alpha";
  r->alpha.radio.checked = (uint8_t)ribAlpha;
  stdDialogLabel(&r->cameraLabel, "Camera :", 120, 10);
  stdDialogWidget(&r->camera, GO_COMBO, 120, 30, 150, 20);
  r->camera.combo.items = cameraNames(&ribCameras);
  r->camera.combo.selected = ribCamera < listCount(modDoc.cameras) ? ribCamera : 0;
  r->camera.combo.callback = noAction;
  stdDialogLabel(&r->lensLabel, "Lens diameter :", 120, 55);
  field(&r->lens, 120, 72, 80, ribLens.c_str());
  stdDialogLabel(&r->focalLabel, "Focal distance :", 120, 97);
  field(&r->focal, 120, 114, 80, ribFocal.c_str());
  stdDialogLabel(&r->saveLabel, "Save To :", 10, 150);
  field(&r->file, 10, 167, 240, ribFile.c_str());
  browseButton(&r->browse, ribBrowse, 260, 167);
  stdDialogButton(&r->ok, "Ok", ribOk, 10, 220, 70, 20);
  stdDialogButton(&r->cancel, "Cancel", ribCancel, 100, 220, 70, 20);
  stdDialogButton(&r->render, "Render", ribRender, 190, 220, 70, 20);
  r->ok.button.disabled = r->render.button.disabled = modDoc.cameras ? 0 : 1;

  memset(&ribDlg, 0, sizeof ribDlg);
  ribDlg.modal = 1;
  std::vector<graphObjDef *> all = {&r->widthLabel, &r->width,     &r->heightLabel, &r->height, &r->alpha,
                                    &r->cameraLabel, &r->camera,    &r->lensLabel,   &r->lens,   &r->focalLabel,
                                    &r->focal,       &r->saveLabel, &r->file,        &r->browse, &r->ok,
                                    &r->cancel};
  // Without a configured command the button is left out of the dialog, and the window then offers
  // only Ok and Cancel.
  if (commandOf("ribCommand"))
    all.push_back(&r->render);
  all.push_back(&r->imageFrame);
  for (graphObjDef *w : all)
    dialogAddObj(&ribDlg, w);
}

void ribExportWindow()
{
  if (ribDlg.isOpen)
    return;
  logPrint("open RIB export");
  ribBuild();
  if (dialogOpen(&ribDlg, 4, 4, "RIB export", 290, 250)) {
    dialogSetFocus(&ribDlg, &ribExportWidgets.file);
    stdDialogModalLoop(&ribDlg);
  }
  dialogFreeObjs(&ribDlg);
}

void exportWindowsReset()
{
  // Both dialogs are forgotten before the remembered values are cleared, and no remember function
  // is called, so open fields cannot bring old values back.
  stdDialogForget(&povDlg);
  stdDialogForget(&ribDlg);
  povSds = 2;
  povCamera = povType = 0;
  povFile.clear();
  ribWidth.clear();
  ribHeight.clear();
  ribLens.clear();
  ribFocal.clear();
  ribFile.clear();
  ribAlpha = ribCamera = 0;
  // Makes the next RIB opening fill in 320, 240, 0 and 60 again; without it the texts cleared
  // above would be shown empty.
  ribFirst = 1;
  ribExportReset();
  povExportReset();
  exportFailuresClear();
}
