// The menus, the top bar and the widgets of the main window, as data tables.
#include "menus.h"

#include <string.h>

#include "browser.h"
#include "commands.h"
#include "editcmd.h"
#include "icons.h"
#include "mainwin.h"
#include "menu.h"
#include "moddoc.h"
#include "paths.h"
#include "resource.h"
#include "toolbox.h"
#include "view.h"
#include "zvmem.h"

// One trampoline per command, so that each item holds a function of its own.
#define APP_CMD_FN(name) \
  static int cmd_##name(graphObjDef *w) { return appCommandRun(CMD_##name, w); }
// Defines one static cmd_ function for each name in APP_COMMANDS. The tables below take these
// functions' addresses, so a cmd_ entry whose name is not in that list does not compile.
APP_COMMANDS(APP_CMD_FN)
#undef APP_CMD_FN

// Separators, submenu items and top-bar gaps do nothing.
static int separatorAction(graphObjDef *w) { return noAction(w); }


// ---- tables -----------------------------------------------------------------------------

enum {
  // Tested once, while fillMenu builds the menu: a developer flag changed later alters nothing
  // until the menus are built again.
  ITEM_DEV = 1,       // only with the developer flag
  ITEM_NOT_IN_HELP = 2  // itemData MENU_NOT_IN_HELP (the label may still come from rcKey)
};

// One row of a menu. The rows are constant; fillMenu turns them into items of a graphObjDef and
// leaves out those the current mode does not show.
struct menuEntryDef {
  const char *label;          // NULL: a separator
  // Looked up with label as the fallback text, and also kept as the item's itemData. NULL in rows
  // that have no key of their own.
  const char *rcKey;
  // Set in every row, also for separators and submenu parents, which use separatorAction.
  graphObjCallbackFn callback;
  // The "none" value is -1 because 0 is a valid index into popups.
  int submenu;                // POPUP_..., -1 none
  int flags;
};

// The -1 matters: with 0 in the submenu field, fillMenu would attach popups[0] to the separator.
#define SEP {NULL, NULL, separatorAction, -1, 0}
// Goes away together with the developer items it sets apart, so that a menu does not end in a
// stray line. Without the flag the Rendering menu ends at the Rib entry.
#define SEP_DEV {NULL, NULL, separatorAction, -1, ITEM_DEV}

// Indexed like menuTables. The menu bar is given the addresses of these elements, so they have to
// stay in place while the bar is in use.
static graphObjDef menus[MENU_COUNT];
// Indexed by the POPUP_ constants. Items with a submenu point straight at these elements.
static graphObjDef popups[POPUP_COUNT];

// Key names inside the labels, such as F3 or Ctrl-x, are display text only: no field of the row
// binds a key.
static const menuEntryDef fileItems[] = {
    {"New", "mnuFileNew", cmd_fileNew, -1, 0},
    {"Load...               F3", "mnuFileLoad", cmd_fileLoad, -1, 0},
    {"Save                  F2", "mnuFileSave", cmd_fileSave, -1, 0},
    {"Save as...", "mnuFileSaveAs", cmd_fileSaveAs, -1, 0},
    {"Save Incremental      F4", "mnuFileSaveIncr", cmd_fileSaveIncr, -1, 0},
    {"Add object from 3de file...", "mnuFileAdd", cmd_fileAdd, -1, 0},
    SEP,
    {"Export", "mnuFileExport", separatorAction, POPUP_EXPORT, 0},
    SEP,
    {"Import", "mnuFileImport", separatorAction, POPUP_IMPORT, 0},
    SEP,
    {"Quit", "mnuFileQuit", cmd_fileQuit, -1, 0},
};
static const menuEntryDef exportItems[] = {
    {"Export to 3ds", NULL, cmd_exportScene3ds, -1, 0},     {"Export to DirectX .x", NULL, cmd_exportSceneX, -1, 0},
    {"Export to 3do", NULL, cmd_exportObject3do, -1, 0},    {"Export to text", NULL, cmd_exportObjectText, -1, 0},
    {"Export to DXF", NULL, cmd_exportSceneDxf, -1, 0},     {"Export to OBJ", NULL, cmd_exportSceneObj, -1, 0},
};
static const menuEntryDef importItems[] = {
    {"Import from 3ds", NULL, cmd_import3ds, -1, 0},
    {"Import from 3do", NULL, cmd_import3do, -1, 0},
    {"Import from raw", NULL, cmd_importRaw, -1, 0},
    {"Import from Vrml 1.0", NULL, cmd_importVrml, -1, 0},
    {"Import from LightWave (lwo)", NULL, cmd_importLwo, -1, 0},
    {"Import from Quake 2 (md2)", NULL, cmd_importMd2, -1, 0},
    {"Import from AutoCAD (dxf)", NULL, cmd_importDxf, -1, 0},
    {"Import from WaveFront (obj)", NULL, cmd_importObj, -1, 0},
    {"Import from Half Life model (mdl)", NULL, cmd_importHlMdl, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
};
// Undo calls editUndoDialog directly instead of through a cmd_ function; the top bar's Undo button
// runs a different function, undoLastStep.
static const menuEntryDef editItems[] = {
    {"Undo", "mnuEditUndo", editUndoDialog, -1, 0},
    SEP,
    {"Move ...", "mnuEditMove", cmd_moveSelectionDialog, -1, 0},
    {"Rotate ...", "mnuEditRotate", cmd_rotateSelectionDialog, -1, 0},
    {"Scale x, y, z...", "mnuEditScale", cmd_scaleSelectionDialog, -1, 0},
    {"Scale ...", "mnuEditUniformScale", cmd_uniformScaleDialog, -1, 0},
    {"Center selected objects", "mnuEditCenter", cmd_centerSelection, -1, 0},
    SEP,
    {"Invert faces", "mnuEditInvertFaces", cmd_invertFaces, -1, 0},
    {"Fix normals", "mnuEditFixNormals", cmd_fixNormals, -1, 0},
    SEP,
    {"Cut      Ctrl-x", "mnuEditCut", cmd_editCut, -1, 0},
    {"Copy     Ctrl-c", "mnuEditCopy", cmd_editCopy, -1, 0},
    {"Paste    Ctrl-v", "mnuEditPaste", cmd_editPaste, -1, 0},
    {"Delete   Del", "mnuEditDelete", cmd_editDelete, -1, 0},
    SEP,
    {"Show All Faces", "mnuEditShowFaces", cmd_unhideFaces, -1, 0},
    SEP,
    {"Calculator ...    F12", "mnuEditCalc", cmd_calculator, -1, 0},
};
// These callbacks are the window functions of mainwin.h themselves, with no cmd_ function in
// between.
static const menuEntryDef viewsItems[] = {
    {"1 view", "mnu1View", viewsOne, -1, 0},
    {"2 vertical views", "mnu2VertViews", viewsTwoVertical, -1, 0},
    {"2 horizontal views", "mnu2HorizViews", viewsTwoHorizontal, -1, 0},
    {"3 views, vertical", "mnu3ViewsVert", viewsThreeVertical, -1, 0},
    {"3 views, horizontal", "mnu3ViewsHorz", viewsThreeHorizontal, -1, 0},
    {"4 views", "mnu4Views", viewsFour, -1, 0},
    {"4 Std. views", "mnu4StdViews", viewsFourStandard, -1, 0},
    SEP,
    {"Show/Hide Tools", "mnuViewsHideTools", toggleTools, -1, 0},
    {"Show/Hide Parameters area", "mnuViewsHideParams", toggleParams, -1, 0},
    {"Show/Hide Top Bar", "mnuViewsHideBar", toggleTopBar, -1, 0},
    {"Show/Hide Tools, Param. and Bar   [H]", "mnuViewsHideAll", toggleAllAreas, -1, 0},
};
static const menuEntryDef effectsItems[] = {
    {"Simplify", "mnuEffectSimplify", cmd_simplifyCommand, -1, 0},
    {"Reinit. objects", "mnuEffectReinit", cmd_reinitObjects, -1, 0},
    {"Recompute Normals", "mnuEffectNormal", cmd_recomputeNormals, -1, 0},
    {"Vertex to Grid", "mnuEffectToGrid", cmd_verticesToGrid, -1, 0},
    {"Add current version to History", "mnuEffectAddHistory", cmd_addToHistory, -1, 0},
    {"Clean History", "mnuEffectCleanHistory", cmd_cleanHistory, -1, 0},
    SEP,
    {"Modifiers", "mnuEffectModifiers", separatorAction, POPUP_MODIFIERS, 0},
    SEP,
    {"Decimation ...", "mnuEffectDecimation", cmd_decimateCommand, -1, 0},
    {"Merge Near Vertices ...", "mnuEffectMergeVertices", cmd_mergeNearVertices, -1, 0},
    SEP,
    {"Use selected object as a SDS control", "mnuEffectInitSds", cmd_initSds, -1, 0},
    {"Use SDS cage as a 3d object", "mnuEffectUnSds", cmd_unSds, -1, 0},
    {"Convert SDS object To object", "mnuEffectSdsToObject", cmd_sdsToObject, -1, 0},
    {"Convert object To SDS object", "mnuEffectObjectSds", cmd_objectToSds, -1, 0},
    SEP,
    {"No more symmetrical", "mnuEffectSymmetricalRemove", cmd_symmetricalRemove, -1, 0},
    {"Miror", "mnuEffectSymmetrical", cmd_symmetrical, -1, 0},
    SEP,
    {"Object Physical Properties ...", "mnuEffectPhysic", cmd_physicalProperties, -1, 0},
    SEP,
    {"Project the last selected object ...", "mnuEffectProject", cmd_projectOnObject, -1, 0},
    {"Convert to patch", NULL, cmd_objToPatch, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
};
static const menuEntryDef modifierItems[] = {
    {"Blend", NULL, cmd_deformBlend, -1, 0}, {"Twist", NULL, cmd_deformTwist, -1, 0},
    {"Stretch", NULL, cmd_deformStretch, -1, 0}, {"Shear", NULL, cmd_deformShear, -1, 0},
    {"Tube", NULL, cmd_deformTube, -1, 0},   {"Free", NULL, cmd_deformFree, -1, 0},
};
static const menuEntryDef objectsItems[] = {
    {"Base Objects", "mnuObjectsBase", separatorAction, POPUP_BASE_OBJECTS, 0},
    {"Thick Base Objects", "mnuThickObjectsBase", separatorAction, POPUP_THICK_OBJECTS, 0},
    {"Scripted Objects", "mnuObjectsScripted", separatorAction, POPUP_SCRIPTED_OBJECTS, 0},
    SEP,
    {"Lath ...", "mnuObjectsLath", cmd_objLathe, -1, 0},
    {"Extrude ...", "mnuObjectsExtrude", cmd_objExtrude, -1, 0},
    {"Skin ...", "mnuObjectsSkin", cmd_objSkin, -1, 0},
    {"Single Face ...", "mnuObjectsFace", cmd_objFace, -1, 0},
    {"Pyramid ...", "mnuObjectsPyramid", cmd_objPyramid, -1, 0},
    {"Blob ...", "mnuObjectsBlob", cmd_objBlob, -1, 0},
    {"Height field ...", "mnuObjectsHeightField", cmd_objHeightField, -1, 0},
    {"Mathematical surface ...", "mnuObjectsMathSurface", cmd_objMathSurface, -1, 0},
    {"Billboard Beam", "mnuObjectsBeam", cmd_objBeam, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
    {"Architectural Plan ...", "mnuObjectsBuildingPlan", cmd_objBuildingPlan, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
};
static const menuEntryDef baseItems[] = {
    {"Box", "mnuObjectsBaseBox", cmd_objCube, -1, 0},
    {"Cylinder", "mnuObjectsBaseCylinder", cmd_objCylinder, -1, 0},
    {"Sphere", "mnuObjectsBaseSphere", cmd_objSphere, -1, 0},
    {"Grid", "mnuObjectsBasePlane", cmd_objGrid, -1, 0},
    {"Cone", "mnuObjectsBaseCone", cmd_objCone, -1, 0},
    {"Torus", "mnuObjectsBaseTorus", cmd_objTorus, -1, 0},
};
static const menuEntryDef thickItems[] = {
    {"Box", "mnuObjectsThickBox", cmd_thickBox, -1, 0},
    {"Cylinder", "mnuObjectsThickCylinder", cmd_thickCylinder, -1, 0},
    {"Sphere", "mnuObjectsThickSphere", cmd_thickSphere, -1, 0},
    {"Cone", "mnuObjectsThickCone", cmd_thickCone, -1, 0},
    {"Torus", "mnuObjectsThickTorus", cmd_thickTorus, -1, 0},
};
static const menuEntryDef materialsItems[] = {
    {"Textures ...", "mnuMaterialTextures", cmd_texturesCommand, -1, 0},
    {"Materials ...", "mnuMaterialMaterials", cmd_materialsWindow, -1, 0},
    {"Edit projectors", "mnuMaterialProjectors", cmd_editProjectors, -1, 0},
    SEP,
    {"Regenerate procedural texture", "mnuMaterialProcedural", cmd_regenerateProcedural, -1, 0},
    {"Change all procedural texture density ...", "mnuMaterialDensity", cmd_proceduralDensity, -1, 0},
    {"Update uv projectors", NULL, cmd_updateUvProjectors, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
};
// Of the six rows three carry ITEM_DEV, the separator included, so without the developer flag the
// menu holds just the three bone and morph entries. The first row has ITEM_DEV alone and therefore
// keeps its rc key as itemData.
static const menuEntryDef animationItems[] = {
    {"Animation window ...", "mnuAnimationWindow", cmd_animationWindow, -1, ITEM_DEV},
    {"Bone Animation", "mnuAnimationBone", cmd_boneAnimation, -1, 0},
    {"Create Morphing Target", "mnuAnimationNewMorph", cmd_newMorphTarget, -1, 0},
    {"Set an object as morphing taget of the Selected object", "mnuAnimationSetAsMorph", cmd_setAsMorphTarget, -1,
     0},
    SEP_DEV,
    {"Import BVH file ...", NULL, cmd_importBvh, -1, ITEM_DEV},
};
static const menuEntryDef renderingItems[] = {
    {"Ray Tracing ...", "mnuRenderingRaytracing", cmd_raytraceWindow, -1, 0},
    {"POV ...", "mnuRenderingPov", cmd_renderPovCommand, -1, 0},
    {"Rib (BMRT) ...", "mnuRenderingRib", cmd_renderRibCommand, -1, 0},
    SEP_DEV,
    {"Test speed ...", NULL, cmd_speedTest, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
};
static const menuEntryDef scriptItems[] = {
    {"Scripts", "mnuScriptManage", separatorAction, POPUP_SCRIPTS, 0},
    SEP,
};
static const menuEntryDef scriptsItems[] = {
    {"Reload ...", "mnuScriptReload", cmd_scriptReload, -1, 0},
    {"Load ...", "mnuScriptLoad", cmd_scriptLoad, -1, 0},
    SEP,
    {"Run ...", "mnuScriptRun", cmd_scriptRun, -1, 0},
    {"Debug ...", "mnuScriptDebug", cmd_scriptDebug, -1, 0},
    SEP,
    {"Edit ...", "mnuScriptEdit", cmd_scriptEdit, -1, 0},
};
static const menuEntryDef optionsItems[] = {
    {"Statistics ...", "mnuOptionStatistics", cmd_statisticsCommand, -1, 0},
    {"mipmap on/off", "mnuOptionMidmap", cmd_mipmapToggle, -1, 0},
    {"Cfg ...", "mnuOptionCfg", cmd_configDialog, -1, 0},
    {"Change current icons ...", "mnuOptionIcon", cmd_iconEditor, -1, 0},
};
static const menuEntryDef helpItems[] = {
    {"Generate Help Files", NULL, cmd_generateHelpFiles, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
    {"Generate All Documentation ...", NULL, cmd_generateDocumentation, -1, ITEM_DEV | ITEM_NOT_IN_HELP},
    {"Help ...", "mnuHelpIndex", cmd_helpIndex, -1, 0},
    {"Tip of the day ...", "mnuHelpTip", cmd_tipOfTheDay, -1, 0},
    SEP,
    {"About ...", "mnuHelpAbout", cmd_about, -1, 0},
};

// Expands to two initialisers, the pointer and the element count; importItems, for example, gives
// a count of 9. The argument must be a real array: for a pointer the sizeof division would not
// give the number of rows.
#define ENTRIES(a) a, (int)(sizeof a / sizeof a[0])

// One menu of the bar: its title, the hook for its opening and its rows.
struct menuTableDef {
  const char *title;
  // Serves twice in buildMenus: as the key for the title text and as the menu's own rcKey.
  const char *titleKey;
  // Becomes the menu's openFn; NULL for menus that need no work on opening.
  graphObjCallbackFn openHook;
  const menuEntryDef *items;
  int count;
};
// A row's position is its menu's index in menus and also its place in the bar, because buildMenus
// adds the menus in this order. A new menu needs its row at the position of its MENU_ constant; a
// row left out at the end would be zeroed and have no title.
static const menuTableDef menuTables[MENU_COUNT] = {
    {"File", "mnuFile", cmd_fileMenuOpen, ENTRIES(fileItems)},
    {"Edit", "mnuEdit", cmd_editMenuOpen, ENTRIES(editItems)},
    {"Views", "mnuViews", NULL, ENTRIES(viewsItems)},
    {"Effects", "mnuEffect", cmd_effectsMenuOpen, ENTRIES(effectsItems)},
    {"Objects", "mnuObjects", cmd_objectsMenuOpen, ENTRIES(objectsItems)},
    {"Materials", "mnuMaterials", cmd_materialsMenuOpen, ENTRIES(materialsItems)},
    {"Animation", "mnuAnimation", NULL, ENTRIES(animationItems)},
    {"Rendering", "mnuRendering", NULL, ENTRIES(renderingItems)},
    {"Script", "mnuScript", NULL, ENTRIES(scriptItems)},
    {"Options", "mnuOptions", NULL, ENTRIES(optionsItems)},
    {"Help", "mnuHelp", NULL, ENTRIES(helpItems)},
};
// No title or hook here, since a popup is reached through the item that names it.
struct popupTableDef {
  const menuEntryDef *items;
  int count;
};
// The rows have to follow the order of the POPUP_ constants, because buildMenus pairs row and
// popup by index. The NULL, 0 row makes a popup that is set up like the others but gets no items
// from here.
static const popupTableDef popupTables[POPUP_COUNT] = {
    {ENTRIES(exportItems)}, {ENTRIES(importItems)}, {ENTRIES(modifierItems)}, {ENTRIES(baseItems)},
    {ENTRIES(thickItems)},  {NULL, 0},              {ENTRIES(scriptsItems)},
};

// ---- top bar ---------------------------------------------------------------------------

struct topBarEntryDef {
  const char *tip;             // NULL: a separator
  // For rows with a tip this is not the button's own callback: the button gets topBarPressed,
  // which finds this function through the row index.
  graphObjCallbackFn callback;
};
// Row index and button index are the same, separators included; topBarPressed depends on it. Icons
// are numbered over the rows with a tip only: Cut is row 5 but takes icon 4, Delete is row 9 but
// takes icon 7. Inserting a button therefore shifts the icon of every later one.
static const topBarEntryDef topBarEntries[] = {
    {"New", cmd_fileNew},
    {"Open", cmd_fileLoad},
    {"Save", cmd_fileSave},
    {"Save Incremental", cmd_fileSaveIncr},
    {NULL, separatorAction},
    {"Cut", cmd_editCut},
    {"Copy", cmd_editCopy},
    {"Paste", cmd_editPaste},
    {NULL, separatorAction},
    {"Delete", cmd_editDelete},
    {NULL, separatorAction},
    {"Undo", undoLastStep},
    {"Redo", cmd_redoButton},
    {NULL, separatorAction},
    {"Materials", cmd_materialsWindow},
    {"Textures", cmd_texturesCommand},
    {NULL, separatorAction},
    {"Show/Hide Tools", topBarToggleTools},
    {"Show/Hide Manipulators", topBarToggleManipulators},
};
// A reminder to whoever changes the table: setupWidgets makes one button for each row and numbers
// the icons along the way, so the number here has to be changed together with the rows.
static_assert(sizeof topBarEntries / sizeof topBarEntries[0] == 19, "19 top-bar entries");

// A press on a top-bar button runs its command, then the button comes up
// again: the tool bar ignores a press on its current button, so a command
// that left it down (a cancelled Open, a refused Paste) would take no second
// press.
static int topBarPressed(graphObjDef *bar)
{
  // Read before the command runs, because commands such as the area toggles clear the pressed
  // button themselves.
  int i = bar->toolBar.current;
  // With no button down, current is -1 and the range test yields 1 without running a command.
  int r = i >= 0 && i < (int)(sizeof topBarEntries / sizeof topBarEntries[0]) && topBarEntries[i].callback
              ? topBarEntries[i].callback(bar)
              : 1;
  // Comes after the command, so the button is up whatever the command did to the bar.
  bar->toolBar.current = -1;
  // The state is reset in either case, but nothing is painted while the main dialog is not open.
  if (mainDialog.isOpen)
    graphObjDraw(bar);
  // The command's own result; raising the button does not change it.
  return r;
}

// ---- building --------------------------------------------------------------------------

static int built;
// Owned here; the browser widget's userData is a second pointer to the same record.
// freeMainWindowRecords frees it and clears both.
static browserDef *browserRecord;

// An index out of range gives NULL. A valid one gives the menu even before buildMenus, when it is
// still all zero.
graphObjDef *mainMenu(int n) { return n >= 0 && n < MENU_COUNT ? &menus[n] : NULL; }
graphObjDef *mainPopup(int n) { return n >= 0 && n < POPUP_COUNT ? &popups[n] : NULL; }
// Turns 1 before buildMenus has finished: the first layout and the start orientation of the views
// run after it is set.
int menusBuilt() { return built; }

// Appends the rows to a menu in table order. Rows may be skipped, so an item's index in the menu
// can differ from its row index: without the developer flag, Bone Animation is row 1 of its table
// but item 0 of its menu.
static void fillMenu(graphObjDef *menu, const menuEntryDef *items, int count)
{
  for (int i = 0; i < count; i++) {
    const menuEntryDef &e = items[i];
    // Skipped rows leave no gap, as the item index comes from menuAddItem and not from i.
    if ((e.flags & ITEM_DEV) && !modDoc.developer)
      continue;
    // A separator keeps its NULL label and is not looked up.
    const char *label = e.label ? rcString(e.rcKey, e.label) : NULL;
    graphObjDef *sub = e.submenu >= 0 ? &popups[e.submenu] : NULL;
    int at = menuAddItem(menu, label, 1, e.callback, sub);
    // A negative index means the item was not added; there is nothing to attach itemData to, and
    // the remaining rows are still tried.
    if (at < 0)
      continue;
    // One pointer carries either the help mark or the rc key, and the mark wins: a row with
    // ITEM_NOT_IN_HELP loses its key here, though the key has already been used for the label.
    // Rows with neither get NULL.
    menu->menu.items[at].itemData =
        (e.flags & ITEM_NOT_IN_HELP) ? MENU_NOT_IN_HELP : (void *)e.rcKey;
  }
}

// The -1 values are needed because zeroed storage would name item 0 as the current one and as the
// open submenu. saveImage is cleared without releasing anything, so this is meant for a menu that
// holds no saved image.
static void resetMenuState(graphObjDef *m)
{
  m->menu.isOpen = 0;
  m->menu.current = -1;
  m->menu.openSub = -1;
  m->menu.saveImage = 0;
}

// position, min and max are offsets from the place the layout gives the splitter, not window
// coordinates, so 0 means not moved. position should start within min and max, as nothing here
// clamps it.
static void setupSplitter(graphObjDef *s, int vertical, int position, int min, int max, graphObjCallbackFn move,
                          graphObjCallbackFn release)
{
  s->type = GO_SPLITTER;
  s->splitter.vertical = vertical;
  s->splitter.position = position;
  s->splitter.min = min;
  s->splitter.max = max;
  s->splitter.moveFn = move;
  s->splitter.releaseFn = release;
}

// Sets what the three tool bars share. The current button and the buttons themselves are left to
// the caller. The gap is narrowed to 16 bits and must not be negative.
static void setupToolBar(graphObjDef *bar, int gap)
{
  bar->type = GO_TOOL_BAR;
  bar->toolBar.hGap = (uint16_t)gap;
  bar->toolBar.vGap = (uint16_t)gap;
  bar->toolBar.style = 0;
  bar->toolBar.hoverFn = onToolboxHover;
}

// Gives the widgets their types, callbacks and records, but for most of them no position: the
// layout places them later. It allocates the browser and view records, so a second run without
// freeMainWindowRecords in between would lose the first set.
static void setupWidgets()
{
  mainWidgetsDef *mw = &mainWidgets;
  setStatusText("");
  mw->status.type = GO_PROGRESS;
  // The label is the status text buffer itself, so a text copied in later by setStatusText shows
  // without setting the label again.
  mw->status.progress.label = getStatusText();
  mw->status.progress.barColor = GO_BLUE;
  mw->status.resize = GO_RESIZE_WIDTH | GO_RESIZE_TOP;

  setupToolBar(&mw->modeSelector, 2);
  setupToolBar(&mw->toolbox, 2);
  mw->modeSelector.toolBar.current = 0;
  mw->toolbox.toolBar.current = 0;

  mw->paramArea.type = GO_SCROLL_PANEL;
  mw->paramArea.scrollPanel.title = "Params";
  mw->paramArea.scrollPanel.gap = 10;
  mw->paramArea.resize = GO_RESIZE_HEIGHT;

  // Starts at its upper limit, so from here it can only move towards negative offsets.
  setupSplitter(&mw->splitColumn, 1, 0, -300, 0, onColumnSplitterMove, onColumnSplitterRelease);
  setupSplitter(&mw->splitBrowser, 0, -75, -400, 0, onColumnSplitterMove, onColumnSplitterRelease);
  // Both view splitters start in the middle of a symmetric range, with the views evenly split;
  // relayoutWindow returns them to this 0.
  setupSplitter(&mw->splitViewV, 1, 0, -200, 200, onViewSplitterMove, onViewSplitterRelease);
  setupSplitter(&mw->splitViewH, 0, 0, -200, 200, onViewSplitterMove, onViewSplitterRelease);

  mw->infoGroup.type = GO_FRAME;
  mw->infoGroup.frame.title = "Info :";
  mw->infoGroup.resize = GO_RESIZE_HEIGHT;
  mw->infoText.type = GO_TEXT_BLOCK;
  // Shares the info text buffer, in the same way as the status label above.
  mw->infoText.textBlock.label = getInfoText();
  mw->infoText.textBlock.color = GO_BLUE;
  mw->infoText.resize = GO_RESIZE_HEIGHT;

  setupToolBar(&mw->topBar, 3);
  // No button is down at the start. With 0, as on the two bars above, the first button would count
  // as current and its first press would be ignored.
  mw->topBar.toolBar.current = -1;
  // The 18 high buttons plus the gap of 3 above and below: 18 + 3 + 3 = 24. The layout reads this
  // height from the bar and does not compute it.
  mw->topBar.height = 24;
  // Two counters, because separators take a button but no icon.
  int icon = 0, n = 0;
  for (const topBarEntryDef &e : topBarEntries) {
    toolButtonDef *b = &mw->topBar.toolBar.buttons[n++];
    b->width = e.tip ? 18 : 2;
    b->height = 18;
    b->icon = e.tip ? topBarIcon(icon++) : NULL;
    b->tip = e.tip;
    // Separators do not go through topBarPressed; their separatorAction is the button's callback
    // directly.
    b->callback = e.tip ? topBarPressed : e.callback;
  }
  mw->topBar.toolBar.count = n;

  // If the allocation fails, the build goes on with NULL as the browser's userData.
  browserRecord = (browserDef *)memCalloc(1, sizeof(browserDef));
  if (browserRecord)
    browserRecord->doc = &modDoc;
  mw->browser.type = GO_FREE;
  mw->browser.app.userData = browserRecord;
  mw->browser.app.drawFn = browserDraw;
  mw->browser.app.eventFn = browserEvent;
  mw->browser.resize = GO_RESIZE_WIDTH | GO_RESIZE_HEIGHT | GO_RESIZE_TOP;

  for (graphObjDef &v : mw->views) {
    v.type = GO_FREE;
    // Each view has a record of its own, held only by the widget's userData until
    // freeMainWindowRecords frees it. All four show the same document.
    v.app.userData = viewNew(&modDoc);
    v.app.drawFn = viewDraw;
    v.app.eventFn = viewEvent;
    v.resize = GO_RESIZE_WIDTH | GO_RESIZE_HEIGHT | GO_RESIZE_TOP | GO_RESIZE_LEFT;
  }
}

// Start orientation of the views: front, side and (again) front wire views,
// and the perspective view from the diagonal camera.
static void startOrientation()
{
  // Read as three rows of four, the last column being the offset: m1 takes (x, y, z) to (x, y, z +
  // 150), m2 takes it to (z, x, y + 150). m2 only permutes the axes cyclically, so it turns the
  // scene without mirroring it.
  static const float m1[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 150.0f};
  static const float m2[12] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 150.0f};
  const float *rows[3] = {m1, m2, m1};
  for (int i = 0; i < 3; i++) {
    // NULL when the record could not be made; that view is skipped and the others are still set.
    viewDef *v = (viewDef *)mainWidgets.views[i].app.userData;
    if (!v)
      continue;
    // The size is taken from the array m1, because rows[i] is a pointer and its sizeof would be
    // the pointer's. Both matrices have the same 12 floats.
    memcpy(v->matrix.m, rows[i], sizeof m1);
    v->drawMode = VIEW_WIRE_ALL;
    v->lightFromView = 1;
    v->orthographic = 1;
  }
  // Has to come before view 4 is oriented, since that view looks from the camera placed here.
  viewCameraOnDiagonal();
  viewDef *v4 = (viewDef *)mainWidgets.views[3].app.userData;
  if (v4) {
    viewSetStdOrientation(&mainWidgets.views[3], 'c');
    // Set after viewSetStdOrientation, so that these three values stand whatever that call does to
    // the record.
    v4->drawMode = VIEW_SOLID;
    v4->lightFromView = 1;
    v4->orthographic = 0;
  }
}

// Builds the whole window once; later calls return at once until menusReset. The order matters:
// menus are filled before they join the bar, the widgets are set up before they enter the dialog,
// and the views must have their records before the layout and the start orientation use them.
void buildMenus()
{
  if (built)
    return;
  toolboxIconsLoad();

  // Every popup is set up, also the one with no rows, so that an item can point to it.
  for (int p = 0; p < POPUP_COUNT; p++) {
    popups[p].type = GO_MENU;
    resetMenuState(&popups[p]);
    fillMenu(&popups[p], popupTables[p].items, popupTables[p].count);
  }
  graphObjDef *bar = &mainWidgets.menuBar;
  bar->type = GO_MENU_BAR;
  bar->menuBar.gap = 5;
  // Where the layout puts it, so that the titles are placed along it.
  bar->left = 5;
  bar->top = 0;
  // The start width of 780 used for the first layout below, less a margin of 5 on each side.
  bar->width = 780 - 10;
  // Uses lineHeight, which must therefore have its value before the menus are built.
  bar->height = lineHeight + 9;
  for (int m = 0; m < MENU_COUNT; m++) {
    const menuTableDef &t = menuTables[m];
    graphObjDef *menu = &menus[m];
    menu->type = GO_MENU;
    menu->menu.title = rcString(t.titleKey, t.title);
    menu->menu.rcKey = t.titleKey;
    menu->menu.openFn = t.openHook;
    resetMenuState(menu);
    fillMenu(menu, t.items, t.count);
  }
  // Only now, when each menu has its title and the bar its position and width, from which the
  // titles are placed.
  for (graphObjDef &m : menus)
    menuBarAddMenu(bar, &m);

  setupWidgets();
  mainWidgetsDef *mw = &mainWidgets;
  // All seventeen widgets enter the dialog here, the four views and four splitters included;
  // hiding an area or showing fewer views takes some out again later. A new member of
  // mainWidgetsDef has to be added to this list to appear.
  graphObjDef *order[] = {&mw->menuBar,  &mw->modeSelector, &mw->toolbox,     &mw->paramArea,  &mw->infoGroup,
                          &mw->infoText, &mw->browser,      &mw->views[0],    &mw->views[1],   &mw->views[2],
                          &mw->views[3], &mw->status,       &mw->topBar,      &mw->splitColumn, &mw->splitBrowser,
                          &mw->splitViewV, &mw->splitViewH};
  for (graphObjDef *w : order)
    dialogAddObj(&mainDialog, w);

  built = 1;
  // Count and arrangement have to agree and be set before the layout call, which reads them.
  layoutState.viewCount = 4;
  layoutState.arrangement = VIEWS_FOUR;
  layoutMainWindow(780, 560);
  startOrientation();
}

// Frees what the build allocated but leaves the widgets in the dialog and built at 1, so
// buildMenus does nothing after this alone; menusReset is the way to a new build.
void freeMainWindowRecords()
{
  for (graphObjDef &v : mainWidgets.views) {
    viewFree((viewDef *)v.app.userData);
    // Cleared so that neither the widget nor a later call reaches the freed record.
    v.app.userData = NULL;
  }
  memFree(browserRecord);
  browserRecord = NULL;
  mainWidgets.browser.app.userData = NULL;
  // Drops the menus from the bar before menusReset zeroes them.
  menuBarClear(&mainWidgets.menuBar);
  toolboxFree();
  iconsFree();
}

// Must run before mainWinReset: that one zeroes the widgets, and with them the only pointers to
// the view records, which could then no longer be freed.
void menusReset()
{
  freeMainWindowRecords();
  for (graphObjDef &m : menus)
    memset(&m, 0, sizeof m);
  for (graphObjDef &p : popups)
    memset(&p, 0, sizeof p);
  // Lets buildMenus run in full again.
  built = 0;
}
