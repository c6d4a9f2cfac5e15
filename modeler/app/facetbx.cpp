// The new-face toolbox and the face tools' shell hooks.
#include "facetbx.h"

#include <stddef.h>

#include "facetool.h"
#include "iconart.h"
#include "paramarea.h"
#include "toolbox.h"

enum { NEW_FACE_ENTRIES = 4 };

// Icons come from the built-in pictures at initialisation.  ORDER NEWFACETBX
static toolboxEntryDef newFaceToolbox[] = {
    {NULL, NULL, noAction, "Select vertex of the new face", "faceNewSelect"},
    {NULL, NULL, noAction, "", NULL},
    {NULL, NULL, [](graphObjDef *) { return faceNewOk(); }, "Proceed", "faceNewOk"},
    {NULL, NULL, [](graphObjDef *) { return faceNewCancel(); }, "Cancel", "faceNewCancel"},
};
static_assert(sizeof newFaceToolbox / sizeof *newFaceToolbox == NEW_FACE_ENTRIES, "four new-face entries");

// The built-in picture of each entry (NULL: the gap).  ORDER NEWFACETBX
static const char *const newFaceIconFiles[NEW_FACE_ENTRIES] = {"selface.tga", NULL, "play.tga", "viewquit.tga"};

void initFaceToolboxes()
{
  for (int i = 0; i < NEW_FACE_ENTRIES; i++)
    newFaceToolbox[i].icon = newFaceIconFiles[i] ? iconArtBuiltin(newFaceIconFiles[i]) : NULL;
  toolboxSetTable(TBX_NEW_FACE, newFaceToolbox, NEW_FACE_ENTRIES);
  loadToolboxOverrides(NEW_FACE_ENTRIES, newFaceToolbox);
}

// The "Small Face" panel's float field, which starts at 50 when the panel
// is first made.
static graphObjDef *smallFaceField()
{
  static graphObjDef *seeded;
  graphObjDef *f = paramField(paramPanel(PP_SMALL_FACE), 0);
  if (!f || f->type != GO_FLOAT_SPIN)
    return NULL;
  if (f != seeded) {
    seeded = f;
    f->floatSpin.value = 50.0f;
    f->floatSpin.reformat = 1;
  }
  return f;
}

void faceShellHooksInstall()
{
  faceToolHooks.switchToolWithCancel = switchToolWithCancel;
  faceToolHooks.smallFaceValue = [] {
    graphObjDef *f = smallFaceField();
    return f ? f->floatSpin.value : 50.0f;
  };
  faceToolHooks.setSmallFaceValue = [](float v) {
    graphObjDef *f = smallFaceField();
    if (!f)
      return;
    f->floatSpin.value = v;
    f->floatSpin.reformat = 1;
    refreshParamArea();
  };
}
