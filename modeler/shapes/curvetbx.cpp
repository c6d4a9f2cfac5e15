// The shape and curve modes' toolbox tables and shell slots.
#include "curvetbx.h"

#include <stddef.h>

#include "shapemode.h"
#include "tbxtable.h"

// A toolbox callback running a mode command.
#define SHAPE_CMD(fn) [](graphObjDef *) { return fn(); }

// Each count is used three times: as the size of an icon array, in the assertion on its row table,
// and as the length given to toolboxHandOver. A new row therefore needs its count raised and an
// icon slot put in at the same position.
enum { SHAPE_ENTRIES = 18, POINT_SHORT_ENTRIES = 10, POINT_FULL_ENTRIES = 14, CURVE3D_ENTRIES = 14 };

// ORDER SHAPETBX
static toolboxEntryDef shapeToolbox[] = {
    {NULL, NULL, SHAPE_CMD(curve2dSel), "Select curves", "curve2dSel"},
    {NULL, NULL, SHAPE_CMD(curve2dPoints), "Edit last selected sahpes", "curve2dPoints"},
    {NULL, NULL, SHAPE_CMD(curve2dAdd), "Add new curve (smooth, poly, text)", "curve2dAdd"},
    {NULL, NULL, SHAPE_CMD(curve2dDel), "Remove selected curves", "curve2dDel"},
    {NULL, NULL, SHAPE_CMD(curve2dMove), "Move selected curves", "curve2dMove"},
    {NULL, NULL, SHAPE_CMD(curve2dScale), "Scale selected curves", "curve2dScale"},
    {NULL, NULL, SHAPE_CMD(curve2dRot), "Rotate selected curves", "curve2dRot"},
    {NULL, NULL, SHAPE_CMD(curve2dDup), "Duplicate selected curves", "curve2dDup"},
    {"Bo", NULL, SHAPE_CMD(curve2dBool), "Boolean operation between curves", "curve2dBool"},
    {"Int", NULL, SHAPE_CMD(curve2dIntersec), "Adds points at intersections of the two last selected shapes",
     "curve2dIntersec"},
    {"//", NULL, SHAPE_CMD(curve2dParalel), "Paralell selected curves", "curve2dParalel"},
    {NULL, NULL, SHAPE_CMD(curve2dSel), NULL, NULL},
    {NULL, NULL, SHAPE_CMD(curve2dGroup), "Group selected curves", "curve2dGroup"},
    {NULL, NULL, SHAPE_CMD(curve2dUngroup), "Ungroup selected curves", "curve2dUngroup"},
    {NULL, NULL, SHAPE_CMD(curve2dLoad), "Load curves", "curve2dLoad"},
    {NULL, NULL, SHAPE_CMD(curve2dSave), "save curves", "curve2dSave"},
    {NULL, NULL, SHAPE_CMD(curve2dOk), "Proceed", "curve2dOk"},
    {NULL, NULL, SHAPE_CMD(curve2dCancel), "Cancel", "curve2dCancel"},
};
// Slot i is the picture of row i in shapeToolbox. The four NULLs are slots 8 to 11: rows 8, 9 and
// 10 carry the texts "Bo", "Int" and "//" instead, and row 11 has neither text nor tip. Taking a
// NULL out would shift each later picture onto the row before its own.
static const char *const shapeIcons[SHAPE_ENTRIES] = {
    "curve.tga",    "curvept.tga",    "addspline.tga", "topdelete.tga", "cursormove.tga", "cursorscale.tga",
    "rotate.tga",   "objdup.tga",     NULL,            NULL,            NULL,             NULL,
    "objmerge.tga", "objunmerge.tga", "topopen.tga",   "topsave.tga",   "scriptok.tga",   "viewquit.tga"};

// Rows 0-8 of both point toolboxes.  ORDER POINTTBX
#define POINT_ROWS                                                                                          \
  {NULL, NULL, SHAPE_CMD(curve2dPtSel), "Select points", "curve2dPtSel"},                          \
      {"Typ", NULL, SHAPE_CMD(curve2dPtType), NULL, "curve2dPtType"},                                       \
      {"Vw", NULL, SHAPE_CMD(curve2dPtView), "View mode", "curve2dPtView"},                                 \
      {NULL, NULL, SHAPE_CMD(curve2dPtMove), "Move selected points", "curve2dPtMove"},                 \
      {NULL, NULL, SHAPE_CMD(curve2dPtAdd), "Add points", "curve2dPtAdd"},                             \
      {NULL, NULL, SHAPE_CMD(curve2dPtDel), "Remove selected points", "curve2dPtDel"},                      \
      {"Ln", NULL, SHAPE_CMD(curve2dPtStraight), "line between the two last selected points", "curve2dPtStraight"}, \
      {NULL, NULL, SHAPE_CMD(curve2dPtSpline), "spline between the two last selected points", "curve2dPtSpline"}, \
      {"Bv", NULL, noAction, "Bevel selected points", "curve2dPtBevel"}
// Nine slots, one for each row of POINT_ROWS and in the same order. The NULLs at 1, 2, 6 and 8
// fall on the rows with the texts "Typ", "Vw", "Ln" and "Bv". Both point icon lists begin with
// this macro, so a change to the shared rows has to be made here too.
#define POINT_ICONS "curvept.tga", NULL, NULL, "cursormove.tga", "addpoly.tga", "topdelete.tga", NULL, "addspline.tga", NULL

// The shared rows are expanded into this array and again into pointFullToolbox, so each toolbox
// has its own copies and a write to an entry of one does not show in the other.
static toolboxEntryDef pointShortToolbox[] = {
    POINT_ROWS,
    {NULL, NULL, SHAPE_CMD(curve2dPtOk), "Return to Curve edit toolbox", "curve2dPtEnd"},
};
// Nine shared slots and one more make 10, so "viewquit.tga" lands on the closing row, index 9.
static const char *const pointShortIcons[POINT_SHORT_ENTRIES] = {POINT_ICONS, "viewquit.tga"};

// Adds five rows to the shared nine. Row 9 has no text, tip or name and runs noAction. "Proceed"
// runs the same curve2dPtOk as the last row of the short toolbox, while "Cancel" runs
// curve2dCancel, the command that the 2D curve toolbox uses as well.
static toolboxEntryDef pointFullToolbox[] = {
    POINT_ROWS,
    {NULL, NULL, noAction, NULL, NULL},
    {NULL, NULL, SHAPE_CMD(curve2dPtLoad), "Load curve", "curve2dPtLoad"},
    {NULL, NULL, SHAPE_CMD(curve2dPtSave), "save curve", "curve2dPtSave"},
    {NULL, NULL, SHAPE_CMD(curve2dPtOk), "Proceed", "curve2dPtOk"},
    {NULL, NULL, SHAPE_CMD(curve2dCancel), "Cancel", "curve2dPtCancel"},
};
// The NULL after the shared slots belongs to the blank row 9 and keeps "topopen.tga" on the load
// row, index 10.
static const char *const pointFullIcons[POINT_FULL_ENTRIES] = {POINT_ICONS, NULL, "topopen.tga", "topsave.tga",
                                                               "scriptok.tga", "viewquit.tga"};

// ORDER CURVE3DTBX
static toolboxEntryDef curve3dToolbox[] = {
    {NULL, NULL, SHAPE_CMD(curve3dPtSel), "Select points", "curve3dPtSel"},
    {"Typ", NULL, SHAPE_CMD(curve3dPtType), NULL, "curve3dPtType"},
    {"Vw", NULL, SHAPE_CMD(curve3dPtView), "View mode", "curve3dPtView"},
    {NULL, NULL, SHAPE_CMD(curve3dPtMove), "Move selected points", "curve3dPtMove"},
    {NULL, NULL, SHAPE_CMD(curve3dPtAdd), "Add points", "curve3dPtAdd"},
    {NULL, NULL, SHAPE_CMD(curve3dPtDel), "Remove selected points", "curve3dPtDel"},
    {"Ln", NULL, SHAPE_CMD(curve3dPtStraight), "line between the two last selected points", "curve3dPtStraight"},
    {NULL, NULL, SHAPE_CMD(curve3dPtSpline), "spline between the two last selected points", "curve3dPtSpline"},
    {"Bv", NULL, noAction, "Bevel the selected points", "curve3dPtBevel"},
    {NULL, NULL, SHAPE_CMD(curve3dPtSel), NULL, NULL},
    {NULL, NULL, SHAPE_CMD(curve3dPtSave), "Save the curve", "curve3dPtSave"},
    {NULL, NULL, SHAPE_CMD(curve3dPtLoad), "Load a curve", "curve3dPtLoad"},
    {NULL, NULL, SHAPE_CMD(curve3dPtOk), "Proceed", "curve3dPtOk"},
    {NULL, NULL, SHAPE_CMD(curve3dPtCancel), "Cancel", "curve3dPtCancel"},
};
// Saving comes before loading here, at rows 10 and 11, the reverse of the full point toolbox, so
// the tails of the two icon lists cannot be exchanged.
static const char *const curve3dIcons[CURVE3D_ENTRIES] = {
    "curve3d.tga", NULL, NULL, "cursormove.tga", "addpoly.tga", "topdelete.tga", NULL, "addspline.tga", NULL, NULL,
    "topsave.tga", "topopen.tga", "scriptok.tga", "viewquit.tga"};

// Works only on a real array: given a pointer, sizeof would measure the pointer and not the table.
#define ENTRIES(t) (int)(sizeof t / sizeof *t)
// The row tables take their length from their initialisers, so these checks stop the build when a
// row is added or removed without its count. The icon arrays are sized by the counts themselves: a
// list that is too long does not compile, but one that is too short is filled up with NULL and
// passes unnoticed.
static_assert(ENTRIES(shapeToolbox) == SHAPE_ENTRIES, "eighteen 2D curve entries");
static_assert(ENTRIES(pointShortToolbox) == POINT_SHORT_ENTRIES, "ten point entries");
static_assert(ENTRIES(pointFullToolbox) == POINT_FULL_ENTRIES, "fourteen point entries");
static_assert(ENTRIES(curve3dToolbox) == CURVE3D_ENTRIES, "fourteen 3D curve entries");

void initCurveToolboxes()
{
  // Each call pairs a table with its own icons under a single count. The full point toolbox and
  // the 3D curve toolbox both have 14 entries, so mixing up their arguments would still compile.
  toolboxHandOver(TBX_SHAPE2D, shapeToolbox, shapeIcons, SHAPE_ENTRIES);
  toolboxHandOver(TBX_SHAPE_POINT_SHORT, pointShortToolbox, pointShortIcons, POINT_SHORT_ENTRIES);
  toolboxHandOver(TBX_SHAPE_POINT_FULL, pointFullToolbox, pointFullIcons, POINT_FULL_ENTRIES);
  toolboxHandOver(TBX_CURVE3D, curve3dToolbox, curve3dIcons, CURVE3D_ENTRIES);
}
