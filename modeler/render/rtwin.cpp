// The ray-tracing windows.
#include "rtwin.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "celltab.h"
#include "colordlg.h"
#include "dialog.h"
#include "draw.h"
#include "filesel.h"
#include "imgfile.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "raster.h"
#include "rscale.h"
#include "rtrace.h"
#include "scenelight.h"
#include "stddlg.h"
#include "wingraph.h"

// Builds and runs three windows around one ray-tracing job. The parameter window fills its widgets
// from the job, keeps colour, raster and answer in file statics while it is open, and paramsApply
// moves them into the job only after "Ok". The progress window is driven from the tracer:
// raytraceProgress draws, lets events run now and then, and passes a pressed "Stop" back as its
// return value. The raster window borrows a finished image for as long as its modal loop runs. The
// records are shared statics, so the opening functions turn away a second opening while their
// window is up.
raytraceParamsWidgetsDef raytraceParamsWidgets;
raytraceProgressWidgetsDef raytraceProgressWidgets;
rasterWindowWidgetsDef rasterWindowWidgets;

// Cube colours of the progress window.
enum { COLOR_GAUGE_DONE = 5, COLOR_GAUGE_LEFT = 172, COLOR_PROGRESS_LINE = 180 };

// Sizes the prompt to its measured text. The pointer itself is stored, so the text must outlive
// the widget; the callers here pass literals.
static void label(graphObjDef *w, const char *text, int top, int left)
{
  int tw = 0, th = 0;
  stringExtent(text, &tw, &th);
  stdDialogWidget(w, GO_PROMPT, left, top, tw, th);
  w->prompt.label = text;
}

static void field(graphObjDef *w, int top, int left)
{
  stdDialogWidget(w, GO_INPUT, left, top, 70, 23);
  w->input.editable = 1;
}

static void frame(graphObjDef *w, const char *title, int top, int left, int width, int height)
{
  stdDialogWidget(w, GO_FRAME, left, top, width, height);
  w->frame.title = title;
}

// ---- the parameter window ---------------------------------------------------------------

static dialogDef paramsDlg;
// The window's own background: a copy of the job's, or one loaded through
// "Cfg"; owned by the window until "Ok" hands it to the job.
static rasterDef *paramsBackground;
// Working colour, 24 bits. It reaches the job in paramsApply, so "Cancel" drops it.
static uint32_t paramsColor;
// Cleared before the window opens, so the close box or a failed opening counts as "Cancel".
static int paramsAnswer;
// Camera names for the choice list, NULL-terminated.
static std::vector<const char *> cameraNames;
// The job's camera: a copy of the chosen camera's frame, so that the job
// never points into the scene's camera list.
static viewCameraDef traceCamera;

static const char *backgroundKinds[] = {"Fixed color", "Raster"};
enum { BACKGROUND_FIXED = 0, BACKGROUND_RASTER = 1 };

static int paramsCfg(graphObjDef *)
{
  // "Cfg" configures whichever kind is selected at the moment of the click, not the kind the job
  // came with.
  if (raytraceParamsWidgets.backgroundKind.radioGroup.selected == BACKGROUND_RASTER) {
    const char *name = fileSelectDialog("*.tga", 0);
    if (name && *name) {
      // The earlier raster goes before the new one is loaded. If the load gives NULL, "Ok" refuses
      // the raster kind until another file is loaded.
      rasterFree(paramsBackground);
      paramsBackground = rasterLoad(name);
    }
  } else {
    paramsColor = (uint32_t)colorDialog((int)paramsColor) & 0xFFFFFF;
  }
  return 1;
}

static int paramsOk(graphObjDef *)
{
  // Keeps paramsApply from storing the raster kind with a NULL raster.
  if (raytraceParamsWidgets.backgroundKind.radioGroup.selected == BACKGROUND_RASTER && !paramsBackground) {
    warningDialog("Ray tracing", "background raster not defined", "Ok", NULL, NULL);
    return 1;
  }
  paramsAnswer = 1;
  dialogClose(paramsDlg.windowKey);
  return 0;
}

static int paramsCancel(graphObjDef *)
{
  paramsAnswer = 0;
  dialogClose(paramsDlg.windowKey);
  return 0;
}

// Tab moves the focus Width -> Height -> Recursion level -> Width.
static int paramsKey(int key)
{
  if (key != ZVKEY_TAB)
    return 0;
  raytraceParamsWidgetsDef *p = &raytraceParamsWidgets;
  // The last arm also catches focus on any other widget, so Tab from there starts again at Width.
  graphObjDef *next = paramsDlg.focusObj == &p->width ? &p->height
                      : paramsDlg.focusObj == &p->height ? &p->level
                                                         : &p->width;
  dialogSetFocus(&paramsDlg, next);
  return 1;
}

static void paramsBuild(const raytraceDef *job, const modDocDef *doc)
{
  raytraceParamsWidgetsDef *p = &raytraceParamsWidgets;
  memset(p, 0, sizeof *p);
  frame(&p->imageFrame, "Image", 10, 5, 100, 120);
  label(&p->widthLabel, "Width :", 20, 15);
  field(&p->width, 35, 15);
  label(&p->heightLabel, "Height :", 70, 15);
  field(&p->height, 85, 15);
  frame(&p->traceFrame, "Trace param.", 10, 140, 140, 120);
  label(&p->cameraLabel, "Camera :", 20, 150);
  stdDialogWidget(&p->camera, GO_COMBO, 150, 35, 110, 23);
  label(&p->levelLabel, "Recursion level :", 70, 150);
  field(&p->level, 85, 150);
  frame(&p->backgroundFrame, "Background param.", 10, 290, 140, 120);
  stdDialogWidget(&p->backgroundKind, GO_RADIO_GROUP, 300, 20, 120, 60);
  p->backgroundKind.radioGroup.count = 2;
  for (int i = 0; i < 2; i++)
    p->backgroundKind.radioGroup.labels[i] = backgroundKinds[i];
  stdDialogButton(&p->cfg, "Cfg", paramsCfg, 310, 90, 70, 20);
  stdDialogButton(&p->ok, "Ok", paramsOk, 10, 170, 70, 20);
  stdDialogButton(&p->cancel, "Cancel", paramsCancel, 90, 170, 70, 20);

  const rasterDef *r = job->result;
  // Offering the present size means an untouched "Ok" keeps the same raster. Without a raster the
  // numbers match the fallbacks paramsApply gives to sideOf.
  snprintf(p->width.input.text, sizeof p->width.input.text, "%d", r ? r->width : 320);
  snprintf(p->height.input.text, sizeof p->height.input.text, "%d", r ? r->height : 200);
  snprintf(p->level.input.text, sizeof p->level.input.text, "%d", job->depth);
  cameraNames.clear();
  for (listDef *n = doc->cameras; n; n = n->next) {
    const cameraDef *cam = (const cameraDef *)n->item;
    // An unnamed camera still gets an entry: a NULL would end the list early, and the positions
    // must match doc->cameras, where paramsApply looks up the selected index.
    cameraNames.push_back(cam->name ? cam->name : "");
  }
  cameraNames.push_back(NULL);
  // Taken only after the last push_back, since growing the vector can move its storage.
  p->camera.combo.items = cameraNames.data();
  p->camera.combo.selected = 0;
  p->camera.combo.callback = noAction;
  // Without a camera there is nothing to render from.
  p->ok.button.disabled = doc->cameras ? 0 : 1;
  p->backgroundKind.radioGroup.selected = job->backgroundKind == 1 ? BACKGROUND_RASTER : BACKGROUND_FIXED;
  paramsColor = job->backgroundColor & 0xFFFFFF;
  // The copy lets "Cfg" free or replace the raster without touching the job's. With the fixed
  // colour kind no copy is made, so "Ok" then drops a raster the job still held, unless a new one
  // was loaded.
  paramsBackground = job->backgroundKind == 1 && job->background ? rasterDup(job->background) : NULL;

  memset(&paramsDlg, 0, sizeof paramsDlg);
  paramsDlg.modal = 1;
  paramsDlg.keyHook = paramsKey;
  graphObjDef *all[] = {&p->widthLabel, &p->width, &p->heightLabel, &p->height, &p->cameraLabel,
                        &p->camera, &p->levelLabel, &p->level, &p->backgroundKind, &p->cfg,
                        &p->ok, &p->cancel, &p->imageFrame, &p->traceFrame, &p->backgroundFrame};
  // The newest widget is painted first: the frames, added last, lie behind.
  for (graphObjDef *w : all)
    dialogAddObj(&paramsDlg, w);
}

// atoi gives 0 for empty or non-numeric text, so that also takes the fallback. For a fallback of
// 320: "9" gives 320, "10" stays 10, "5000" becomes 4096.
static int sideOf(const char *text, int fallback)
{
  int v = atoi(text);
  if (v < 10)
    return fallback;
  return v > RAYTRACE_MAX_SIDE ? RAYTRACE_MAX_SIDE : v;
}

// The answer into the job; 0 when the image cannot be made (job unchanged).
static int paramsApply(raytraceDef *job, modDocDef *doc)
{
  raytraceParamsWidgetsDef *p = &raytraceParamsWidgets;
  int w = sideOf(p->width.input.text, 320), h = sideOf(p->height.input.text, 200);
  if (!job->result || job->result->width != w || job->result->height != h) {
    // Made before the old raster is freed and before any job field is written, so a failure here
    // leaves the job as it was.
    rasterDef *image = rasterNew(w, h, 0);
    if (!image) {
      warningDialog("Ray tracing", "not enough memory for the image", "Ok", NULL, NULL);
      return 0;
    }
    rasterFree(job->result);
    job->result = image;
  }
  // The combo index counts cameras in list order, as paramsBuild listed them; an index without a
  // camera falls back to the first one.
  cameraDef *cam = (cameraDef *)listNth(&doc->cameras, p->camera.combo.selected);
  if (!cam)
    cam = doc->cameras ? (cameraDef *)doc->cameras->item : NULL;
  if (cam) {
    // The frame must be brought up to date before it is copied, since traceCamera does not follow
    // later changes to the camera.
    updateCameraFrame(cam);
    traceCamera.position = cam->position;
    traceCamera.direction = cam->direction;
    traceCamera.up = cam->up;
    job->camera = &traceCamera;
    // Distance at which a segment of length 1 fills the field of view, which is in degrees. 90
    // degrees gives 1 / (2 tan 45) = 0.5; 60 degrees gives about 0.87, so a narrower view has a
    // longer focal.
    job->focal = 1.0f / (2.0f * tanf(cam->fov / 2.0f * (float)M_PI / 180.0f));
  }
  int level = atoi(p->level.input.text);
  job->depth = level < 0 ? 0 : level > RAYTRACE_MAX_DEPTH ? RAYTRACE_MAX_DEPTH : level;
  job->backgroundColor = paramsColor;
  job->backgroundKind = p->backgroundKind.radioGroup.selected == BACKGROUND_RASTER ? 1 : 0;
  // Ownership moves to the job. The window's raster is a copy or a fresh load, so the pointers are
  // equal only when both are NULL.
  if (job->background != paramsBackground) {
    rasterFree(job->background);
    job->background = paramsBackground;
  }
  // Without this the caller's rasterFree would free the raster the job now owns.
  paramsBackground = NULL;
  return 1;
}

int raytraceParamsDialog(raytraceDef *job, modDocDef *doc)
{
  if (!job || !doc || paramsDlg.isOpen)
    return 0;
  paramsBuild(job, doc);
  paramsAnswer = 0;
  if (dialogOpen(&paramsDlg, 4, 4, "Ray Tracing", 500, 200)) {
    dialogSetFocus(&paramsDlg, &raytraceParamsWidgets.width);
    stdDialogModalLoop(&paramsDlg);
  }
  dialogFreeObjs(&paramsDlg);
  // paramsApply reads the static widget records, which outlive the object list freed just above.
  int answer = paramsAnswer && paramsApply(job, doc);
  // Frees the working raster after "Cancel" or a failed paramsApply; after a successful one the
  // pointer is already NULL.
  rasterFree(paramsBackground);
  paramsBackground = NULL;
  return answer;
}

// ---- the progress window ----------------------------------------------------------------

static dialogDef progressDlg;
static raytraceDef *progressJob;
// progressOpen is set only once the window is really open. The other three are cleared by the next
// opening, not by closing, so the test functions can still read them after a render.
static int progressOpen, progressStopped, progressHidden, progressLastShown;

// Pending events, heard only by the progress window (see the header).
static void progressEvents()
{
  modalNestingUp();
  eventLoop(0);
  modalNestingDown();
}

static int progressImageDraw(graphObjDef *w)
{
  // A repaint draws the whole raster even while "Hide" is on; hiding only stops the row by row
  // drawing in raytraceProgress.
  if (progressJob && progressJob->result)
    goDrawRaster(progressJob->result, w->left, w->top);
  return 1;
}

static int progressStop(graphObjDef *)
{
  // Only raises a flag. The window stays up until raytraceProgressClose, and the tracer learns of
  // the stop from raytraceProgress's return value.
  progressStopped = 1;
  return 1;
}

static int progressHide(graphObjDef *)
{
  // Rows finished while hidden are not drawn when drawing resumes; they appear with the next full
  // repaint of the image.
  progressHidden = !progressHidden;
  return 1;
}

static int progressCloseBox(dialogDef *)
{
  progressStopped = 1;
  return 0;
}

void raytraceProgressOpen(raytraceDef *job)
{
  if (!job || !job->result || progressOpen)
    return;
  raytraceProgressWidgetsDef *p = &raytraceProgressWidgets;
  // Must come before the memset, which would lose the pointer to a gauge left from an earlier
  // window.
  percentGaugeFree(p->gauge);
  memset(p, 0, sizeof *p);
  int rw = job->result->width, rh = job->result->height;
  // A 320 x 200 raster gives 340 x 285; one 100 wide would give 120 and is widened to 170, leaving
  // room for both buttons.
  int W = rw + 20 < 170 ? 170 : rw + 20, H = rh + 85;
  stdDialogWidget(&p->image, GO_FREE, 10, 10, rw, rh);
  p->image.app.drawFn = progressImageDraw;
  p->image.app.eventFn = ignoreEvent;
  graphObjDef place;
  stdDialogWidget(&place, GO_FREE, 10, H - 65, W - 20, 20);
  p->gauge = percentGaugeNew(&place, 0, COLOR_GAUGE_LEFT, COLOR_GAUGE_DONE);
  // Equal gaps around two buttons 70 wide: W = 340 gives d = 66, "Stop" at 66, "Hide" at 202 and
  // 68 left over on the right.
  int d = (W - 140) / 3;
  stdDialogButton(&p->stop, "Stop", progressStop, d, H - 30, 70, 20);
  stdDialogButton(&p->hide, "Hide", progressHide, 70 + 2 * d, H - 30, 70, 20);

  memset(&progressDlg, 0, sizeof progressDlg);
  progressDlg.closeHook = progressCloseBox;
  dialogAddObj(&progressDlg, &p->image);
  if (p->gauge)
    dialogAddObj(&progressDlg, p->gauge);
  dialogAddObj(&progressDlg, &p->stop);
  dialogAddObj(&progressDlg, &p->hide);
  // Set before dialogOpen so that a paint during the opening already finds the raster.
  progressJob = job;
  progressStopped = progressHidden = progressLastShown = 0;
  // On failure everything built is undone and progressOpen stays 0. The render goes on without a
  // window, and each later callback tries to open it again.
  if (!dialogOpen(&progressDlg, 4, 4, "Ray Tracing", W, H)) {
    dialogFreeObjs(&progressDlg);
    percentGaugeFree(p->gauge);
    p->gauge = NULL;
    progressJob = NULL;
    return;
  }
  progressOpen = 1;
  progressEvents();
}

int raytraceProgress(raytraceDef *job)
{
  if (!progressOpen)
    raytraceProgressOpen(job);
  if (!progressOpen || !job->result)
    return progressStopped ? 0 : 1;
  const rasterDef *r = job->result;
  int64_t W = r->width, H = r->height;
  // At the start of row 100 of a 320 x 200 image this is 32000 * 1000 / 64000 = 500. The 64-bit
  // sides matter: 4096 x 4096 pixels times 1000 does not fit in 32 bits.
  int permille = W * H > 0 ? (int)((W * job->y + job->x) * 1000 / (W * H)) : 0;
  graphObjDef *image = &raytraceProgressWidgets.image;
  // The first pixel of row y is the sign that row y - 1 is complete, so one row is drawn per row
  // traced rather than one per pixel.
  if (job->x == 0 && job->y > 0 && !progressHidden) {
    rasterDef *row = rasterSub(r, 0, job->y - 1, r->width, 1);
    if (row) {
      selectWindow(progressDlg.windowKey);
      goDrawRaster(row, image->left, image->top + job->y - 1);
      rasterFree(row);
    }
  }
  // Selected again because the row branch above may have been skipped, and events run by an
  // earlier callback may have drawn elsewhere.
  selectWindow(progressDlg.windowKey);
  setColor(COLOR_PROGRESS_LINE);
  drawLine(image->left - 2, image->top, image->left - 2, image->top + job->y);
  // Keeps gauge and event work off most pixels: after 0 the next update comes at 11 or later, then
  // at least 11 further on. While the value is still 0 every callback updates, so the window
  // responds from the start.
  if (permille > progressLastShown + 10 || permille == 0) {
    if (graphObjDef *g = raytraceProgressWidgets.gauge) {
      percentGaugeOf(g)->value = permille;
      graphObjDraw(g);
    }
    progressLastShown = permille;
    // A "Stop" pressed during these events is returned by this same call.
    progressEvents();
  }
  return progressStopped ? 0 : 1;
}

void raytraceProgressClose(raytraceDef *)
{
  if (!progressOpen)
    return;
  // The window goes first, so no paint can reach the object list or gauge freed below.
  stdDialogCloseAboveModal(progressDlg.windowKey);
  progressJob = NULL;
  dialogFreeObjs(&progressDlg);
  progressOpen = 0;
  percentGaugeFree(raytraceProgressWidgets.gauge);
  // Cleared so that the next opening or raytraceWindowsReset does not free the gauge twice.
  raytraceProgressWidgets.gauge = NULL;
}

int raytraceProgressHidden() { return progressHidden; }
int raytraceProgressShown() { return progressLastShown; }

// ---- the raster window ------------------------------------------------------------------

enum { RASTER_MIN_HEIGHT = 100 };

static dialogDef rasterDlg;
static rasterDef *rasterShown;

void rasterIconSize(int w, int h, int *iconW, int *iconH)
{
  // 320 x 200 gives 100 x 62 (62.5 truncated) and 200 x 1000 gives 20 x 100. A 1000 x 5 strip
  // would truncate to height 0, which the checks below raise to 1.
  if (w >= h) {
    *iconW = 100;
    *iconH = (int)(100.0f * ((float)h / (float)w));
  } else {
    *iconW = (int)(100.0f * ((float)w / (float)h));
    *iconH = 100;
  }
  if (*iconW < 1)
    *iconW = 1;
  if (*iconH < 1)
    *iconH = 1;
}

static int rasterSaveClick(graphObjDef *)
{
  const char *name = fileSelectDialog("*.tga", 1);
  // No name, or an empty one, means nothing was chosen: nothing is saved and no warning appears.
  if (name && *name && !rasterSave(rasterShown, name))
    warningDialog("Save Raster", "Saving failed", "Ok", NULL, NULL);
  return 1;
}

static int rasterIconClick(graphObjDef *)
{
  int w, h;
  rasterIconSize(rasterShown->width, rasterShown->height, &w, &h);
  rasterDef *icon = rasterScale(rasterShown, w, h);
  // The old icon is freed only once the new one exists, so a failed scaling keeps it.
  if (icon) {
    rasterFree(modDoc.icon);
    modDoc.icon = icon;
  }
  return 1;
}

static int rasterOk(graphObjDef *)
{
  dialogClose(rasterDlg.windowKey);
  return 0;
}

// The raster stays the caller's and is not freed here. It must live until this returns, since the
// picture widget and both button handlers use it.
void rasterWindow(rasterDef *raster)
{
  if (!raster || rasterDlg.isOpen)
    return;
  rasterWindowWidgetsDef *p = &rasterWindowWidgets;
  memset(p, 0, sizeof *p);
  // High enough that "Ok" at the bottom stays clear of the two buttons above.
  int W = 130 + raster->width + 10, H = raster->height + 20 < RASTER_MIN_HEIGHT ? RASTER_MIN_HEIGHT : raster->height + 20;
  stdDialogWidget(&p->picture, GO_PICTURE, 130, 10, raster->width, raster->height);
  p->picture.picture.raster = raster;
  stdDialogButton(&p->save, "Save ...", rasterSaveClick, 5, 10, 120, 20);
  stdDialogButton(&p->icon, "Set scene icon", rasterIconClick, 5, 40, 120, 20);
  stdDialogButton(&p->ok, "Ok", rasterOk, 5, H - 30, 120, 20);
  memset(&rasterDlg, 0, sizeof rasterDlg);
  rasterDlg.modal = 1;
  for (graphObjDef *w : {&p->picture, &p->save, &p->icon, &p->ok})
    dialogAddObj(&rasterDlg, w);
  rasterShown = raster;
  if (dialogOpen(&rasterDlg, 4, 4, "Raster", W, H))
    stdDialogModalLoop(&rasterDlg);
  dialogFreeObjs(&rasterDlg);
  rasterShown = NULL;
}

// ---- tests ------------------------------------------------------------------------------

void raytraceWindowsReset()
{
  stdDialogForget(&paramsDlg);
  rasterFree(paramsBackground);
  paramsBackground = NULL;
  cameraNames.clear();
  cameraNames.shrink_to_fit();
  // progressOpen can outlast the window itself, so the key is looked up before closing.
  if (progressOpen && windowDefOf(progressDlg.windowKey))
    closeWindow(progressDlg.windowKey);
  stdDialogForget(&progressDlg);
  // The gauge is freed before the memset wipes the only pointer to it.
  percentGaugeFree(raytraceProgressWidgets.gauge);
  memset(&raytraceProgressWidgets, 0, sizeof raytraceProgressWidgets);
  progressJob = NULL;
  progressOpen = progressStopped = progressHidden = progressLastShown = 0;
  stdDialogForget(&rasterDlg);
  rasterShown = NULL;
  memset(&traceCamera, 0, sizeof traceCamera);
}
