// The plane-selection and mirror toolboxes.
#include "planetbx.h"

#include <stddef.h>

#include "iconart.h"
#include "miror.h"
#include "planesel.h"
#include "tbxtable.h"

// These counts size the icon arrays and are passed to toolboxHandOver, so they must change
// together with the tables.
enum { PLANE_SEL_ENTRIES = 8, MIROR_ENTRIES = 4 };

// Wraps a call in a lambda without captures, which converts to a plain callback pointer. The call
// runs when the callback is invoked, not when the table is built, and the widget argument is
// ignored.
#define CMD(call) [](graphObjDef *) { return call; }

// Icons come from the built-in pictures at initialisation; entry 5 is a
// blank button that picks a face like entry 0.  ORDER PLANESELTBX
static toolboxEntryDef planeSelToolbox[] = {
    {NULL, NULL, CMD(planeSelSelect()), "Select a face to define a plane", "planeSelSelect"},
    {NULL, NULL, CMD(planeSel3Vtx()), "Select a plane define by 3 vertices", "planeSel3Vtx"},
    {NULL, NULL, CMD(planeSelXY()), "Select the (xy) plane", "planeSelXY"},
    {NULL, NULL, CMD(planeSelYZ()), "Select the (yz) plane", "planeSelYZ"},
    {NULL, NULL, CMD(planeSelXZ()), "Select the (xz) plane", "planeSelXZ"},
    {"", NULL, CMD(planeSelSelect()), "", NULL},
    {NULL, NULL, CMD(planeSelOk(0)), "Proceed", "planeSelOk"},
    {NULL, NULL, CMD(planeSelCancel(0)), "Cancel the plane selection", "planeSelCancel"},
};
// A row added or removed without changing the count stops the build here.
static_assert(sizeof planeSelToolbox / sizeof *planeSelToolbox == PLANE_SEL_ENTRIES, "eight entries");
// Names match the entries by position, so YZ comes before XZ as in the table, and the NULL keeps
// the place of the blank entry 5. A name left out at the end would silently become NULL.
static const char *const planeSelIconFiles[PLANE_SEL_ENTRIES] = {
    "selface.tga", "vertices.tga", "rectangle.tga", "viewrightleft.tga", "viewupdown.tga", NULL, "play.tga",
    "viewquit.tga"};

// ORDER MIRORTBX
static toolboxEntryDef mirorToolbox[] = {
    {NULL, NULL, CMD(mirorSelect()), "Select the 3 vertices that define the miror plane", "mirorSelect"},
    {NULL, NULL, CMD(mirorPlaneThickness()), "Change the thickness of the miror", "mirorPlaneThickness"},
    {NULL, NULL, CMD(mirorOk(0)), "Miror the object", "mirorOk"},
    {NULL, NULL, CMD(mirorCancel(0)), "Cancel the miror operation", "mirorCancel"},
};
static_assert(sizeof mirorToolbox / sizeof *mirorToolbox == MIROR_ENTRIES, "four entries");
// Same order as mirorToolbox; a moved row needs its icon name moved too.
static const char *const mirorIconFiles[MIROR_ENTRIES] = {"vertices.tga", "editpos.tga", "miror.tga",
                                                          "viewquit.tga"};

int initPlaneSelToolbox()
{
  return toolboxHandOver(TBX_PLANE_SEL, planeSelToolbox, planeSelIconFiles, PLANE_SEL_ENTRIES);
}

int initMirorToolbox() { return toolboxHandOver(TBX_MIROR, mirorToolbox, mirorIconFiles, MIROR_ENTRIES); }
