// The material editor: the modal "Material Properties" dialog over the
// document's material list.  The user picks a material in the sorted list,
// makes new ones, deletes, loads and saves them, and edits the current one's
// name, colours, shading values, flags, clone link, procedural texture and
// renderer commands while a textured sphere shows the result.
//
// There is no cancel: every change goes at once into the scene material
// (the core record and its modMatDef extension), is copied to the materials
// that are clones of it (sceneMaterialAssign) and shown on the preview.  No
// undo step is recorded.  Built-in materials (ids 0 and 1) and clones keep
// their shading: only their smooth group and their clone link can change.
//
// Module state: the dialog's widgets, the current material, the preview
// sphere and its previewDef, the list's name array and the three colour
// swatches, all living from the opening to the close of one materialEdit.
// The shell opens the editor (Materials > Materials with defaultMat, the
// Material panel's "Edit ..." with the material of the selection).
#pragma once

#include "dialog.h"
#include "graphobj.h"

struct rawMaterialDef;
struct obj3dDef;
struct previewDef;
struct rasterDef;

// Runs the dialog on mat (NULL: the first scene material) and returns the
// material current when it closes: after Ok, or after the window's close
// box, both refused while two scene materials share a name.  Clears every
// material's retexture flag first (the baking reads the flags the session
// sets).  Called while the editor is open, it returns mat at once.
rawMaterialDef *materialEdit(rawMaterialDef *mat);

// After every change of the current material: its clones take its values,
// a clone takes its source's, the preview sphere gets the material (and,
// when its `modified` flag is set or it has no extension, new textures:
// the generator's render of every face under the "Generating Preview"
// progress window) and is drawn again.
void materialEditApply();
// The list's selection callback and the reload after a command: the
// selected row's material becomes current and every field shows it, with
// the enabled states of its kind; then materialEditApply.
int materialEditShow(graphObjDef *list);
// The resize hook (also run at the opening size, 670 x 360): the list
// widens with the window, the button column and the fields follow it, the
// preview stays at the right.
void materialEditLayout(int width, int height);

// The dialog's state; valid while it runs (tests read it).
struct materialEditorDef {
  dialogDef dlg;
  graphObjDef listLabel, list;
  graphObjDef newButton, delButton, replaceButton, loadButton, saveButton;
  // One label per property row, top to bottom: id, name, clone, ambient,
  // diffuse, specular, shininess, transparency, reflexivity, smooth group.
  graphObjDef rowLabels[10];
  graphObjDef id, name, clone, cloneButton;
  graphObjDef ambient, diffuse, procedural, specular;
  graphObjDef shininess, transparency, reflexivity, smoothGroup;
  graphObjDef noShading, doubleSided, pov, rib;
  graphObjDef previewLabel, preview, ok, help;
  rawMaterialDef *current;    // the edited scene material; not owned
  obj3dDef *sphere;           // owned preview mesh with its own textures
  previewDef *view;           // owned state of the preview widget
  const char **names;         // owned array of the materials' own names, list order
  rasterDef *swatches[3];     // owned ambient, diffuse, specular button pictures
  rawMaterialDef *texturedFor;  // the material the sphere's textures show; not owned
};
extern materialEditorDef materialEditor;

// Tests: closes the dialog and frees what it held.
void materialEditorReset();
