// The new-face toolbox and the face tools' shell hooks.
#include "facetbx.h"

#include <stddef.h>

#include "facepanels.h"
#include "facepoly.h"
#include "facetool.h"
#include "iconart.h"
#include "panelkit.h"
#include "tbxtable.h"
#include "view.h"

// Builds the face mode toolboxes at start-up and links the small-faces tool to its panel field.
// Each toolbox is a static table of callbacks and tips beside a list of picture names, and the two
// are matched by index, so an entry added, removed or moved in one must change in the other at the
// same place. initFaceToolboxes fills in the icons and hands the tables over; the callbacks then
// start the face commands. The panel functions below keep no value of their own: they read and
// write the field itself.
enum { FACE_ENTRIES = 18, NEW_FACE_ENTRIES = 4, SEL_FACE_ENTRIES = 4 };

// A toolbox callback running a face command.
#define FACE_CMD(fn) [](graphObjDef *) { return fn(); }

// Icons come from the built-in pictures at initialisation.  ORDER FACETBX
static toolboxEntryDef faceToolbox[] = {
    {NULL, NULL, FACE_CMD(faceSelect), "Select faces", "faceSelect"},
    {NULL, NULL, FACE_CMD(faceLasso), "Select faces by area", "faceLasso"},
    {NULL, NULL, FACE_CMD(faceMaterial), "Material edit of selected faces", "faceMaterial"},
    {NULL, NULL, FACE_CMD(faceDel), "Remove the selected faces", "faceDel"},
    {NULL, NULL, FACE_CMD(faceMid), "Add a vertex in the center and split the selected faces", "faceMid"},
    {NULL, NULL, FACE_CMD(faceSmall), "Add small faces inside the selected faces", "faceSmall"},
    {NULL, NULL, FACE_CMD(faceSplit), "Divide selected faces", "faceSplit"},
    {NULL, NULL, FACE_CMD(faceAddPoly), "Split the last selected face by drawing poygons on it", "faceAddPoly"},
    {NULL, NULL, FACE_CMD(faceFlip), "Flip the normal of the selected faces", "faceFlip"},
    {NULL, NULL, FACE_CMD(faceExtrude), "Extrude the selected faces", "faceExtrude"},
    {NULL, NULL, FACE_CMD(faceScale), "Scale the selected faces", "faceScale"},
    {NULL, NULL, FACE_CMD(faceRotate), "Rotate the selected faces", "faceRotate"},
    {NULL, NULL, FACE_CMD(faceConvex), "Convert the selected faces to planar convex faces", "faceConvex"},
    {NULL, NULL, FACE_CMD(faceToObj), "Create a new object with the selected faces", "faceToObj"},
    {NULL, NULL, FACE_CMD(faceVertices),
     "Select the vertices of the selected faces and activate the vertex Toolbox", "faceVertices"},
    {NULL, NULL, FACE_CMD(faceNew), "Create a new face", "faceNew"},
    {NULL, NULL, FACE_CMD(faceHide), "Hide selected face", "faceHide"},
    {NULL, NULL, FACE_CMD(faceUnhide), "Unhide all faces", "faceUnhide"},
};
// Checks the entry table only. The picture list takes its size from the same constant, so a name
// left out there compiles and becomes a NULL at the end.
static_assert(sizeof faceToolbox / sizeof *faceToolbox == FACE_ENTRIES, "eighteen face entries");

// The built-in picture of each entry.  ORDER FACETBX
static const char *const faceIconFiles[FACE_ENTRIES] = {
    "selface.tga", "facessel.tga", "projector.tga", "viewquit.tga", "pyramid.tga", "addpolyface.tga",
    "architecture.tga", "addpoly.tga", "selnormal.tga", "extrude.tga", "deform.tga", "rotate.tga",
    "polycut.tga", "objects.tga", "vertices.tga", "newface.tga", "view.tga", "faces.tga"};

// Icons come from the built-in pictures at initialisation.  ORDER NEWFACETBX
static toolboxEntryDef newFaceToolbox[] = {
    {NULL, NULL, noAction, "Select vertex of the new face", "faceNewSelect"},
    {NULL, NULL, noAction, "", NULL},
    {NULL, NULL, [](graphObjDef *) { return faceNewOk(); }, "Proceed", "faceNewOk"},
    {NULL, NULL, [](graphObjDef *) { return faceNewCancel(); }, "Cancel", "faceNewCancel"},
};
// The blank second entry counts too: it keeps Proceed and Cancel at indexes 2 and 3, where the
// picture list has their icons.
static_assert(sizeof newFaceToolbox / sizeof *newFaceToolbox == NEW_FACE_ENTRIES, "four new-face entries");

// The built-in picture of each entry (NULL: the gap).  ORDER NEWFACETBX
static const char *const newFaceIconFiles[NEW_FACE_ENTRIES] = {"selface.tga", NULL, "play.tga", "viewquit.tga"};

// Icons come from the built-in pictures at initialisation.  ORDER SELFACETBX
static toolboxEntryDef selFaceToolbox[] = {
    {NULL, NULL, FACE_CMD(selFaceSelect), "Select faces", "selFaceSelect"},
    {NULL, NULL, FACE_CMD(selFaceRectSel), "Select faces by rectangle", "selFaceRectSel"},
    {NULL, NULL, FACE_CMD(selFaceOk), "Ok", "selFaceOk"},
    {NULL, NULL, FACE_CMD(selFaceCancel), "Cancel", "selFaceCancel"},
};
static_assert(sizeof selFaceToolbox / sizeof *selFaceToolbox == SEL_FACE_ENTRIES, "four select-faces entries");

// ORDER SELFACETBX
static const char *const selFaceIconFiles[SEL_FACE_ENTRIES] = {"selface.tga", "facessel.tga", "play.tga",
                                                               "viewquit.tga"};

// Has to run after initFaceToolboxes if it is used: that function assigns the built-in icons and
// would overwrite any icon set here.
void initSelFaceToolbox() { loadToolboxOverrides(SEL_FACE_ENTRIES, selFaceToolbox); }

void initFaceToolboxes()
{
  // The select-faces entries keep their built-in icons and tips: their rc
  // overrides are initSelFaceToolbox's alone.
  for (int i = 0; i < SEL_FACE_ENTRIES; i++)
    selFaceToolbox[i].icon = iconArtBuiltin(selFaceIconFiles[i]);
  toolboxSetTable(TBX_SELECT_FACES, selFaceToolbox, SEL_FACE_ENTRIES);
  for (int i = 0; i < FACE_ENTRIES; i++)
    faceToolbox[i].icon = iconArtBuiltin(faceIconFiles[i]);
  toolboxSetTable(TBX_FACE, faceToolbox, FACE_ENTRIES);
  // Comes after the icon loop, which would otherwise put the built-in pictures back over the
  // overrides.
  loadToolboxOverrides(FACE_ENTRIES, faceToolbox);
  // The gap has no picture name, so it gets a NULL icon and iconArtBuiltin is not called for it.
  for (int i = 0; i < NEW_FACE_ENTRIES; i++)
    newFaceToolbox[i].icon = newFaceIconFiles[i] ? iconArtBuiltin(newFaceIconFiles[i]) : NULL;
  toolboxSetTable(TBX_NEW_FACE, newFaceToolbox, NEW_FACE_ENTRIES);
  loadToolboxOverrides(NEW_FACE_ENTRIES, newFaceToolbox);
}

// The "Small Face" panel's float field (50 when the panel is made).
static graphObjDef *smallFaceField()
{
  graphObjDef *f = paramField(buildSmallFacePanel(), 0);
  // The type is checked because both callers go straight to floatSpin; a missing field and one of
  // another kind both come back as NULL.
  return f && f->type == GO_FLOAT_SPIN ? f : NULL;
}

float smallFacePanelValue()
{
  graphObjDef *f = smallFaceField();
  // Without a field the answer is the panel's own starting value, so a drag still has a sensible
  // base to count from.
  return f ? f->floatSpin.value : 50.0f;
}

void smallFacePanelShow(float v)
{
  graphObjDef *f = smallFaceField();
  if (!f)
    return;
  // Value and reformat mark are both set before the refresh, so the redraw already finds them. The
  // small-faces tool comes here at each drag step and again when a drag is taken back.
  f->floatSpin.value = v;
  f->floatSpin.reformat = 1;
  viewRefreshParamArea();
}
