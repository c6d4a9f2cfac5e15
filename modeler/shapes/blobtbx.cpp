// The blob mode's toolbox table.
#include "blobtbx.h"

#include <stddef.h>

#include "blobmode.h"
#include "tbxtable.h"

// A toolbox callback running a mode command.
#define BLOB_CMD(fn) [](graphObjDef *) { return fn(); }

// Defines the blob mode's toolbox as two parallel tables, one of entries and one of icon file
// names, and hands both to the toolbox code under TBX_BLOB. Each entry holds a callback that
// ignores its widget and runs one command from blobmode.h, returning that command's result.
// Entries and icons are matched by position, so a new command needs a row at the same index in
// both tables and a higher count here.
enum { BLOB_ENTRIES = 18 };

// ORDER BLOBTBX
static toolboxEntryDef blobToolbox[] = {
    {NULL, NULL, BLOB_CMD(blobSelect), "Select components", "blobSelect"},
    {NULL, NULL, BLOB_CMD(blobMove), "Move the selected components", "blobMove"},
    {NULL, NULL, BLOB_CMD(blobRotate), "Rotate selected components", "blobRotate"},
    {NULL, NULL, BLOB_CMD(blobScale), "Scale selected components", "blobScale"},
    {NULL, NULL, BLOB_CMD(blobSphere), "Add Sphere Component", "blobSphere"},
    {NULL, NULL, BLOB_CMD(blobEllipse), "Add Ellipse Component", "blobEllipse"},
    {NULL, NULL, BLOB_CMD(blobSpline), "Add Spline Component", "blobSpline"},
    {NULL, NULL, BLOB_CMD(blobFace), "Add Face Component", "blobFace"},
    {NULL, NULL, BLOB_CMD(blobCube), "Add Cube Component", "blobCube"},
    {NULL, NULL, BLOB_CMD(blobCylinder), "Add Cylinder Component", "blobCylinder"},
    {NULL, NULL, BLOB_CMD(blobCone), "Add Cone Component", "blobCone"},
    {NULL, NULL, BLOB_CMD(blobEdit), "Edit selected Component", "blobEdit"},
    {NULL, NULL, BLOB_CMD(blobDelete), "Delete selected blobs", "blobDelete"},
    {NULL, NULL, BLOB_CMD(blobDup), "Dupliacte the selected blobs", "blobDup"},
    {NULL, NULL, BLOB_CMD(blobView), "Switch between differents view modes", "blobView"},
    {NULL, NULL, BLOB_CMD(blobLoad), "Import a blob file", "blobLoad"},
    {NULL, NULL, BLOB_CMD(blobOk), "Compute the blob object", "blobOk"},
    {NULL, NULL, BLOB_CMD(blobCancel), "Cancel", "blobCancel"},
};
// In the order of blobToolbox: index 4, for example, is blobSphere there and objsphere.tga here. A
// name too many does not compile, but one too few leaves a NULL at the end without any message.
static const char *const blobIcons[BLOB_ENTRIES] = {
    "objselect.tga",   "cursormove.tga", "rotate.tga",  "cursorscale.tga", "objsphere.tga", "ellipse.tga",
    "addspline.tga",   "addpolyface.tga", "objects.tga", "objcylinder.tga", "objcone.tga",  "tooledit.tga",
    "topdelete.tga",   "objdup.tga",     "view.tga",    "topopen.tga",     "scriptok.tga",  "viewquit.tga"};

// blobToolbox takes its length from its rows, so this check ties it to the count that is handed
// over with it.
static_assert(sizeof blobToolbox / sizeof *blobToolbox == BLOB_ENTRIES, "eighteen blob entries");

void initBlobToolbox()
{
  toolboxHandOver(TBX_BLOB, blobToolbox, blobIcons, BLOB_ENTRIES);
}
