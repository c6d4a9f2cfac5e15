// The patch and building plan toolbox tables.
#include "patchtbx.h"

#include <stddef.h>

#include "moddoc.h"
#include "patchmode.h"
#include "tbxtable.h"
#include "toolid.h"
#include "view.h"

// Two fixed toolbox tables and their icon names are kept here and handed to the toolbox code in
// one call. A table and its icon array are matched by index alone, so entries must be added,
// removed or moved in both. The counts in this enum size the icon arrays and are checked against
// the tables at build time.
enum { PATCH_ENTRIES = 8, PLAN_ENTRIES = 4 };

// ORDER PATCHTBX
static toolboxEntryDef patchToolbox[] = {
    {NULL, NULL, patchSelectTool, NULL, NULL},
    {NULL, NULL, patchMoveTool, NULL, NULL},
    {NULL, NULL, patchShowCycle, NULL, NULL},
    {"Cx", NULL, patchContinuity, NULL, NULL},
    {NULL, NULL, patchNewFlat, NULL, NULL},
    {NULL, NULL, patchNewCube, NULL, NULL},
    {NULL, NULL, noAction, NULL, NULL},
    {NULL, NULL, patchLeave, NULL, NULL},
};
static const char *const patchIcons[PATCH_ENTRIES] = {
    "objselect.tga", "cursormove.tga", "view.tga",    NULL,
    "bezierpatch.tga", "objects.tga",  "tooledit.tga", "viewquit.tga"};

// Both last entries leave the tool.
static int planLeave(graphObjDef *)
{
  return viewSetTool(TOOL_OBJ_SELECT);
}

// ORDER PLANTBX
static toolboxEntryDef planToolbox[] = {
    {NULL, NULL, noAction, NULL, NULL},
    {"", NULL, [](graphObjDef *) { return viewResetToolboxSelection(); }, NULL, NULL},
    {NULL, NULL, planLeave, NULL, NULL},
    {NULL, NULL, planLeave, NULL, NULL},
};
static const char *const planIcons[PLAN_ENTRIES] = {"architecture.tga", NULL, "scriptok.tga", "viewquit.tga"};

// Works only on a true array in scope; on a pointer it would divide the pointer's size.
#define ENTRIES(t) (int)(sizeof t / sizeof *t)
static_assert(ENTRIES(patchToolbox) == PATCH_ENTRIES, "eight patch entries");
static_assert(ENTRIES(planToolbox) == PLAN_ENTRIES, "four plan entries");

void initPatchToolboxes()
{
  // The tables and icon arrays are static, so the addresses handed over stay valid for the whole
  // run.
  toolboxHandOver(TBX_PATCH, patchToolbox, patchIcons, PATCH_ENTRIES);
  toolboxHandOver(TBX_DRAW_PLAN, planToolbox, planIcons, PLAN_ENTRIES);
}
