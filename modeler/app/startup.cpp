// Start-up, main loop and shutdown.
#include "startup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "actlog.h"
#include "animcmd.h"
#include "animinstall.h"
#include "animwin.h"
#include "browser.h"
#include "configdlg.h"
#include "dialog.h"
#include "dupwin.h"
#include "editcmd.h"
#include "edittools.h"
#include "effectcmd.h"
#include "exportwin.h"
#include "filecmd.h"
#include "helpcmd.h"
#include "helpgen.h"
#include "iconart.h"
#include "iconedit.h"
#include "impexpcmd.h"
#include "intutil.h"
#include "mainwin.h"
#include "menus.h"
#include "moddoc.h"
#include "modobj.h"
#include "modscript.h"
#include "modprim.h"
#include "msgdlg.h"
#include "objcmd.h"
#include "objtbx.h"
#include "paramarea.h"
#include "paths.h"
#include "projector.h"
#include "raytrace.h"
#include "render3d.h"
#include "rendercmd.h"
#include "renderlib.h"
#include "renderhooks.h"
#include "resource.h"
#include "scenefile.h"
#include "scenehooks.h"
#include "scenelight.h"
#include "scenemat.h"
#include "scriptmenu.h"
#include "scriptrun.h"
#include "zvmhost.h"
#include "services.h"
#include "bonecmd.h"
#include "shapesinstall.h"
#include "shortcuts.h"
#include "tables.h"
#include "texgen.h"
#include "texlist.h"
#include "texture.h"
#include "tipdlg.h"
#include "toolbox.h"
#include "toolid.h"
#include "toolstbx.h"
#include "txtproj.h"
#include "undo.h"
#include "wingraph.h"
#include "zvmem.h"

startSettingsDef startSettings;

// ORDER VIEWCOLOR
static const struct {
  const char *key;
  uint8_t index;
} viewColors[] = {
    {"unselectedColor", 5},        {"unselectedBackColor", 2},    {"selectedColor", 210},
    {"selectedBackColor", 84},     {"selectedPartColor", 30},     {"selectedPartBackColor", 12},
    {"cameraColor", 210},          {"unselectedCameraColor", 215}, {"lightColor", 210},
    {"unselectedLightColor", 215}, {"axes3dColor", 180},          {"unselectedAxes3dColor", 5},
    {"unselectedBoxColor", 35},    {"selectedBoxColor", 185},     {"wireBackColor", 0},
    {"shadedBackColor", 0},        {"gridColor", 172},
};
static_assert(sizeof viewColors / sizeof viewColors[0] == VC_COUNT, "one key per view colour");

const char *viewColorKey(int i) { return i >= 0 && i < VC_COUNT ? viewColors[i].key : NULL; }

// ---- settings ----

static const char *rcText(rcDef *rc, const char *key)
{
  rcEntryDef *e = rc ? rcFindEntry(rc, key) : NULL;
  return e && e->kind == RC_STRING ? e->value : NULL;
}

static void readInt(rcDef *rc, const char *key, int *v)
{
  if (const char *t = rcText(rc, key))
    *v = atoi(t);
}

static void readFloat(rcDef *rc, const char *key, float *v)
{
  if (const char *t = rcText(rc, key))
    *v = (float)atof(t);
}

static void readFlag(rcDef *rc, const char *key, int *v)
{
  if (const char *t = rcText(rc, key))
    *v = strcmp(t, "true") == 0 || strcmp(t, "TRUE") == 0;
}

void startupReadSettings(rcDef *rc, startSettingsDef *s)
{
  memset(s, 0, sizeof *s);
  s->nbViews = 4;
  s->width = 780;
  s->height = 560;
  s->iconSize = 32;
  s->grid3dStep = 1.0f;
  s->grid3dSize = 50.0f;
  s->splineRes = 12;
  s->selBoxSize = 3;
  s->gridStep[0] = s->gridStep[1] = s->gridStep[2] = 0.1f;
  s->lastTipNum = -1;

  readInt(rc, "startNbViews", &s->nbViews);
  if (s->nbViews < 1 || s->nbViews > 4)
    s->nbViews = 4;
  readInt(rc, "startWindowWidth", &s->width);
  readInt(rc, "startWindowHeight", &s->height);
  readInt(rc, "startIconSize", &s->iconSize);
  s->iconSize = clampInt(s->iconSize, 16, 32);
  readFlag(rc, "startHideShortcut", &s->hideShortcut);
  readFlag(rc, "start3dGrid", &s->show3dGrid);
  readFloat(rc, "grid3dStep", &s->grid3dStep);
  readFloat(rc, "grid3dSize", &s->grid3dSize);
  readInt(rc, "startSplineRes", &s->splineRes);
  readInt(rc, "selBoxSize", &s->selBoxSize);
  if (s->selBoxSize <= 0)
    s->selBoxSize = 1;
  readFloat(rc, "startXGridStep", &s->gridStep[0]);
  readFloat(rc, "startYGridStep", &s->gridStep[1]);
  readFloat(rc, "startZGridStep", &s->gridStep[2]);
  if (rcText(rc, "lastTipNum")) {
    s->hasLastTip = 1;
    readInt(rc, "lastTipNum", &s->lastTipNum);
  }
  for (int i = 0; i < VC_COUNT; i++) {
    const char *t = rcText(rc, viewColors[i].key);
    s->colors[i] = t ? colorIndexFromRgb((uint32_t)parseRcNumber(t)) : viewColors[i].index;
  }
}

// ---- cursors ----

enum { CUR_VIEW, CUR_MOVE, CUR_ROTATE, CUR_SCALE, CUR_DEFAULT, CUR_COUNT };
static const char *const cursorNames[CUR_COUNT] = {"View", "Move", "Rotate", "Scale", "Default"};
// Cursors made from the resource file; NULL where it gives none.
static cursorDef *cursors[CUR_COUNT];

static void loadCursors(rcDef *rc)
{
  for (int i = 0; i < CUR_COUNT; i++) {
    char key[64];
    snprintf(key, sizeof key, "cursor%sBmp", cursorNames[i]);
    rcEntryDef *e = rcFindEntry(rc, key);
    if (!e || e->kind != RC_IMAGE || !e->image)
      continue;
    cursors[i] = cursorFromRaster(e->image);
    if (!cursors[i])
      continue;
    snprintf(key, sizeof key, "cursor%sXSpot", cursorNames[i]);
    readInt(rc, key, &cursors[i]->hotX);
    snprintf(key, sizeof key, "cursor%sYSpot", cursorNames[i]);
    readInt(rc, key, &cursors[i]->hotY);
  }
  if (cursorDef *c = cursors[CUR_DEFAULT])
    setCursor(c->hotX, c->hotY, c->andMask, c->xorMask);
}

void shellSetCursor(int which)
{
  if (which >= 0 && which < CUR_COUNT && cursors[which])
    setCursor(cursors[which]->hotX, cursors[which]->hotY, cursors[which]->andMask, cursors[which]->xorMask);
}

static void freeCursors()
{
  for (cursorDef *&c : cursors) {
    if (c)
      memFree(c);
    c = NULL;
  }
}

// ---- start-up ----

static const char *const noRcText = "The setting of the environment variable ZEVORA_DIR is not correct.";

// Step 3: the resource file of the rc folder (or of the current folder when
// no installation folder is known).  Its images load relative to it.
static rcDef *openResourceFile(const char *installDir)
{
  std::string rcFolder;
  if (installDir) {
    rcFolder = std::string(installDir) + "/rc";
    setCurrentDir(rcFolder.c_str());
  }
  rcDef *rc = NULL;
  FILE *f = fopen("modeler.rc", "r");
  if (f) {
    char *cwd = getCurrentDir();
    std::string path = std::string(cwd ? cwd : ".") + "/modeler.rc";
    freeText(&cwd);
    modDoc.rcPath = memStrdup(path.c_str());
    rc = rcLoad(f, 512);
    fclose(f);
  }
  if (installDir)
    setCurrentDir(installDir);
  return rc ? rc : rcNew(512);
}

static void setStartDocument()
{
  const startSettingsDef *s = &startSettings;
  modDoc.iconSize = s->iconSize;
  modDoc.hideShortcut = (uint8_t)s->hideShortcut;
  modDoc.show3dGrid = (uint8_t)s->show3dGrid;
  modDoc.grid3dStep = s->grid3dStep;
  modDoc.grid3dSize = s->grid3dSize;

  // Camera, light, view camera and built-in materials as File > New makes
  // them; the start camera also gets its up vector and frame.
  fileDefaultScene();
  cameraDef *cam = modDoc.cameras ? (cameraDef *)modDoc.cameras->item : NULL;
  if (cam) {
    cam->up.x = 0;
    cam->up.y = 1.0f;
    cam->up.z = 0;
    updateCameraFrame(cam);
  }
  modDoc.objectCounter = 0;

  modDoc.splineRes = s->splineRes;
  for (int i = 0; i < 3; i++)
    modDoc.gridStep[i] = s->gridStep[i];
  sceneHooks.unselectedColor = &startSettings.colors[VC_UNSELECTED];
  sceneHooks.selectedPartColor = &startSettings.colors[VC_SELECTED_PART];

  modDoc.fileName = NULL;
  modDoc.renderer = 32;
  modDoc.toolId = TOOL_OBJ_SELECT;
  modDoc.selKind = SEL_OBJECTS;
  modDoc.pendingTool = 0;
  modDoc.undoStart = modDoc.undoCount = 0;
  modDoc.raytrace = raytraceNew(&modDoc.viewCamera);
}


// The shell's services the materials, textures and rendering library calls
// up to (its windows and commands the shell calls directly).
static void renderLibraryInstall()
{
  renderHooks.showHelpPage = showHelpPage;
  renderHooks.renderCommandRun = renderCommandRun;
  renderHooks.reportScriptErrors = modelScriptReportRunErrors;
}

// The animation library's ways into the shell (the first view, the UV
// views' cached images) and into its neighbour, the rendering library's
// projectors and texture list.
static void animServicesInstall()
{
  boneShellHooks.firstView = [] { return &mainWidgets.views[0]; };
  projectorHooks.dropUvViewBitmaps = dropUvViewBitmaps;
  projectorHooks.txtProjNew = txtProjNew;
  projectorHooks.txtProjUvBuild = txtProjUvBuild;
  projectorHooks.txtProjUvToFaces = txtProjUvToFaces;
  projectorHooks.textureListWindow = textureListWindow;
  projectorHooks.txtProjUvSplitEdges = txtProjUvSplitEdges;
  projectorHooks.txtProjUvMergeVertices = txtProjUvMergeVertices;
}

void shellInstall()
{
  // The toolboxes still in the shell hand their tables over first.
  initDuplicateToolboxes();
  initObjectToolbox();
  initToolsToolbox();
  fileCommandsInstall();
  importExportCommandsInstall();
  helpCommandsInstall();
  configCommandsInstall();
  effectCommandsInstall();
  scriptCommandsInstall();
  editCommandsInstall();
  helpGenCommandsInstall();
  iconEditCommandsInstall();
  objCommandsInstall();
  animCommandsInstall();
  renderCommandsInstall();
  shellInstallSceneHooks();
  shellInstallViewHooks();
  animServicesInstall();
  objToolboxInstall();
  toolsToolboxInstall();
  renderLibraryInstall();
  dupShellInstall();
}

// What the program is made of, in the order it is put together: each library
// hands over its modes' toolboxes and panels, installs its commands and fills
// the slots through which the libraries below it call up into it.
// appShutdown takes them down in the reverse order.
struct libraryDef {
  void (*install)();
  void (*shutdown)();  // NULL: nothing of its own to release
};
static const libraryDef libraries[] = {
    {iconArtInstall, NULL},           // the pictures of toolboxes and windows (freed with the main window)
    {editInstall, NULL},              // the views, the object and mesh-element modes
    {shapesInstall, shapesShutdown},  // shapes, curves, blobs, patches, deformers
    {shellInstall, NULL},             // the main window's menus, commands and toolboxes
    {renderInstall, NULL},            // materials, textures, the tracer and the exports
    {modelHostInstall, NULL},         // zvScript's access to the scene
    {animInstall, NULL},              // cameras, lights, bones, animation, projectors
};

// The argument's path as seen from the folder the program started in.
static std::string argumentPath(const char *arg, const char *startDir)
{
  if (arg[0] == '/' || !startDir)
    return arg;
  return std::string(startDir) + "/" + arg;
}

int appStart(int argc, char **argv)
{
  const char *dev = getenv("ZVDEV");
  modDoc.developer = dev && strcmp(dev, "TRUE") == 0;
  char *startDir = getCurrentDir();

  const char *reg = readRegistry("Zevora", "dir");
  std::string installDir = reg ? reg : "";
  rcDef *rc = openResourceFile(reg ? installDir.c_str() : NULL);
  rcSetAppTable(rc);
  // The shipped entries name their scenes inside the installation folder,
  // which is the current folder only until a file dialog moves it.
  recentFilesMakeAbsolute();
  startupReadSettings(rc, &startSettings);

  loadCursors(rc);
  setStartDocument();

  render3dInit(NULL);
  for (const libraryDef &lib : libraries)
    lib.install();
  // Splits and rebuilds of UV maps trace their work in the log folder.
  txtProjUvSetTraceFolder(reg ? (installDir + "/log").c_str() : NULL);
  buildMenus();
  if (startSettings.nbViews == 1)
    setViewArrangement(1, VIEWS_ONE);
  else
    setViewArrangement(4, VIEWS_FOUR);

  // The layout takes no window below its minimum: the start size is raised
  // to it here, so that the window opens laid out.
  int width = startSettings.width < MAIN_MIN_WIDTH ? MAIN_MIN_WIDTH : startSettings.width;
  int height = startSettings.height < MAIN_MIN_HEIGHT ? MAIN_MIN_HEIGHT : startSettings.height;
  layoutMainWindow(width, height);
  mainDialog.keyHook = onMainWindowKey;
  mainDialog.closeHook = fileMainWindowClose;
  mainDialog.resizeHook = [](int w, int h) { layoutMainWindow(w, h); };
  if (!dialogOpen(&mainDialog, 4, 4, "Zevora", width, height)) {
    fprintf(stderr, "cannot open the main window\n");
    freeText(&startDir);
    appShutdown();
    return 0;
  }
  if (!modDoc.rcPath)
    warningDialog("Zevora Warning", noRcText, "Ok", NULL, NULL);
  dialogSetFocus(&mainDialog, &mainWidgets.views[0]);

  modDoc.textureGenerators.count = 0;
  modDoc.textureGenerators.generators = NULL;
  if (reg)
    loadScriptFolder((installDir + "/scripts").c_str());

  if (startSettings.hasLastTip && startSettings.lastTipNum >= 0 && reg) {
    int next = tipDialog("Zevora Tip", (installDir + "/rc").c_str(), startSettings.lastTipNum);
    char num[16];
    snprintf(num, sizeof num, "%d", next);
    rcAddEntry(rc, rcEntryNew("lastTipNum", num));
    if (modDoc.rcPath)
      rcSave(modDoc.rcPath, rc);
  }

  rebuildToolboxes();
  logOpen();

  // The default scene holds nothing to lose.
  fileMarkSaved();
  if (argc > 1 && argv[1] && argv[1][0]) {
    std::string path = argumentPath(argv[1], startDir);
    FILE *f = fopen(path.c_str(), "rb");
    if (f) {
      fclose(f);
      fileLoadPath(path.c_str());
    }
  }
  freeText(&startDir);
  return 1;
}

void appShutdown()
{
  modDoc.toolId = TOOL_NONE;
  commitPendingTool();
  freeCursors();
  freeParamPanels();
  textureGeneratorListFree(&modDoc.textureGenerators);

  sceneClear(&modDoc);
  undoClear();
  clipboardFree();
  for (size_t i = sizeof libraries / sizeof libraries[0]; i-- > 0;)
    if (libraries[i].shutdown)
      libraries[i].shutdown();
  modDocFreeAnimKeyframes(&modDoc);
  freeText(&modDoc.fileName);
  freeText(&modDoc.rcPath);
  raytraceFree(modDoc.raytrace);
  modDoc.raytrace = NULL;
  if (modDoc.plan)
    memFree(modDoc.plan);
  modDoc.plan = NULL;

  // Menus, toolbox icon copies, view and browser records.
  freeMainWindowRecords();
  // The windows stay open: the platform closes them once appMain returns
  // (closing the main window here would end the program at once).
  dialogFreeObjs(&mainDialog);
  dialogFreeAll();
  render3dClose();
  closeAnimControlWindow();
  freeScriptsAtExit();
  logClose();
  rcFree(rcAppTable());
  rcSetAppTable(NULL);
}

int appRun(int argc, char **argv)
{
  if (!appStart(argc, argv))
    return 1;
  mainLoop();
  appShutdown();
  return 0;
}

void startupReset()
{
  freeCursors();
  memset(&startSettings, 0, sizeof startSettings);
}
