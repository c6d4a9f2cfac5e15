// The projector mode's toolbox tables.
#include "projtbx.h"

#include <stddef.h>

#include "projector.h"
#include "tbxtable.h"
#include "uvtools.h"

// A toolbox callback running a projector command.
#define PROJ_CMD(fn) [](graphObjDef *) { return fn(); }

// Defines the rows of the projector and UV toolboxes, each tying a label, tip and command name to
// a function, with a parallel array of icon files. The UV table is incomplete as written: ten of
// its rows stay empty until initProjectorToolboxes copies them from the projector table. That
// function then changes one tip and hands both tables over with their icons, so the copy must come
// first.
enum { PROJECTOR_ENTRIES = 12, UV_ENTRIES = 20 };

// ORDER PROJTBX
static toolboxEntryDef projectorToolbox[] = {
    {NULL, NULL, noAction, "Set the texture projector", "textureProjSelect"},
    {NULL, NULL, noAction, NULL, NULL},
    {NULL, NULL, PROJ_CMD(textureProjImage), "Select the texture", "textureProjImage"},
    {"Gls", NULL, PROJ_CMD(textureProjGloss), "Select the Gloss texture", "textureProjGloss"},
    {"Bmp", NULL, PROJ_CMD(textureProjBump), "Select the Bump texture", "textureProjBump"},
    {"Alp", NULL, PROJ_CMD(textureProjAlpha), "Select the Alpha texture", "textureProjAlpha"},
    {NULL, NULL, PROJ_CMD(textureProjRm), "Delete the texture projector", "textureProjRm"},
    {NULL, NULL, PROJ_CMD(textureProjFace), "Add/Remove faces to the projector", "textureProjFace"},
    {"Up", NULL, PROJ_CMD(textureProjUp), "Move up the selected texture projector", "textureProjUp"},
    {"Dn", NULL, PROJ_CMD(textureProjDown), "Move down the selected texture projector", "textureProjDown"},
    {"Drw", NULL, PROJ_CMD(textureProjDraw), "Draw the faces on the texture", "textureProjDraw"},
    {NULL, NULL, PROJ_CMD(textureProjOk), "Returns to the object toolbox", "textureProjOk"},
};
// Matched to the rows by index. Rows with a text label such as "Gls" or "Up" have NULL here, as
// does the blank second row.
static const char *const projectorIcons[PROJECTOR_ENTRIES] = {
    "projector.tga", NULL, "toptextures.tga", NULL, NULL, NULL, "topdelete.tga", "selface.tga", NULL, NULL, NULL,
    "viewquit.tga"};

// ORDER UVTBX
static toolboxEntryDef uvToolbox[] = {
    {NULL, NULL, PROJ_CMD(textureProjVtxSel), "Select Vertices UV", "textureProjVtxSel"},
    {NULL, NULL, PROJ_CMD(textureProjVtxRectSel), "Select Vertices UV by Rectangle", "textureProjVtxRectSel"},
    {NULL, NULL, PROJ_CMD(textureProjVtxMove), "Move Selected UV vertices", "textureProjVtxMove"},
    {NULL, NULL, PROJ_CMD(textureProjVtxRot), "Rotate Selected UV vertices", "textureProjVtxRot"},
    {NULL, NULL, PROJ_CMD(textureProjVtxScale), "Scale Selected UV vertices", "textureProjVtxScale"},
    {NULL, NULL, PROJ_CMD(textureProjFaceSel), "Select Faces UV", "textureProjFaceSel"},
    {NULL, NULL, PROJ_CMD(textureProjEdgeSel), "Select Edges UV", "textureProjEdgeSel"},
    {NULL, NULL, NULL, NULL, NULL},  // row 8: a slot the column fills from rows 19 and 20
    // Rows 9-18: the projector toolbox's rows 3-12 (initProjectorToolboxes).
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {"Mrg", NULL, PROJ_CMD(textureProjVtxMerge), "Merge UV", "textureProjVtxMerge"},
    {"Spl", NULL, PROJ_CMD(textureProjEdgeSplit), "Split UV", "textureProjEdgeSplit"},
};
// Unlike the rows, the icons of the shared part aren't copied: entries 8 to 17 repeat
// projectorIcons 2 to 11 by hand, so a change there must be made here too.
static const char *const uvIcons[UV_ENTRIES] = {
    "animselvtx.tga", "rectangle.tga", "cursormove.tga", "rotate.tga", "cursorscale.tga", "selface.tga",
    "edges.tga", NULL, "toptextures.tga", NULL, NULL, NULL, "topdelete.tga", "selface.tga", NULL, NULL, NULL,
    "viewquit.tga", NULL, NULL};
// The UV toolbox's copy of the projector toolbox's rows, and the one tip
// that differs there.
enum { UV_SHARED_FIRST = 8, PROJECTOR_SHARED_FIRST = 2, SHARED_ROWS = 10, UV_GLOSS_ROW = 9 };

// Works on arrays only; given a pointer it would divide the wrong size.
#define ENTRIES(t) (int)(sizeof t / sizeof *t)
// The toolbox array takes its length from its rows, so adding or removing one without changing the
// constant stops the build.
static_assert(ENTRIES(projectorToolbox) == PROJECTOR_ENTRIES && ENTRIES(projectorIcons) == PROJECTOR_ENTRIES,
              "twelve projector entries");
// Only counts are checked. A row inserted ahead of the shared block also needs UV_SHARED_FIRST and
// UV_GLOSS_ROW moved.
static_assert(ENTRIES(uvToolbox) == UV_ENTRIES && ENTRIES(uvIcons) == UV_ENTRIES, "eighteen UV rows and two slots");

void initProjectorToolboxes()
{
  // Projector row index 2 goes to UV index 8, and so on up to 11 to 17; the slots at 18 and 19
  // aren't touched.
  for (int i = 0; i < SHARED_ROWS; i++)
    uvToolbox[UV_SHARED_FIRST + i] = projectorToolbox[PROJECTOR_SHARED_FIRST + i];
  // Has to follow the copy, which would overwrite it. Index 9 is the copy of projector index 3,
  // the gloss row; the projector's own entry keeps its tip.
  uvToolbox[UV_GLOSS_ROW].tip = "Select the gloss texture";
  toolboxHandOver(TBX_PROJECTOR, projectorToolbox, projectorIcons, PROJECTOR_ENTRIES);
  toolboxHandOver(TBX_UV, uvToolbox, uvIcons, UV_ENTRIES);
}
