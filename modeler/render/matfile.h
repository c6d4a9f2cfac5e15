// Material files and the two material dialogs.
//
// A material file (.mat) is a plain run of tagged chunks without a header:
// one "rawmat3d" chunk per material (rawMaterialChunkWrite's layout: id,
// colours and shading bytes, smooth group, name, reflexivity, flags); chunks
// of other tags are skipped on reading.  The material's extension is not
// stored.  Saving writes every scene material but the built-in two; loading
// gives every material a new id above the scene's highest, drops one equal
// to a scene material of its name and renames one that differs ("%s%d" of
// its name and new id).
//
// "Replace Material On Objects" swaps one material for another on the faces
// of chosen objects; "Material Properties" is the small chooser of a scene
// material.  None of these records an undo step.
#pragma once

#include <stdio.h>

#include "dialog.h"
#include "graphobj.h"
#include "list.h"

struct rawMaterialDef;

// Writes the materials of the list (rawMaterialDef*) whose id is neither 0
// nor 1, in list order, to f.  1 when every byte was written.
int materialFileWriteStream(FILE *f, listDef *materials);
// Reads a material file's chunks from f until its end into the list: ids from
// *nextId on (advanced), merged by name as above, added at the head.  Every
// chunk length and name is checked against what remains: a damaged chunk
// ends the reading with the materials before it kept.  1 when the whole file
// was read; 0 for damage.
int materialFileReadStream(FILE *f, listDef **materials, int *nextId);

// The editor's "Save ..." and "Load ..." on the document's material list:
// a file chosen with the filter "*.mat"; nothing for no name.  A file that
// cannot be opened or written, or a damaged file, is reported by a warning
// (the list keeps what was read before the damage).  1.
int materialFileSave();
int materialFileLoad();
// The same on a named file (no file dialog); 1 on success, 0 after the
// warning.
int materialFileSaveTo(const char *path);
int materialFileLoadFrom(const char *path);

// The modal "Replace Material On Objects" dialog, preselecting the material
// of the given id in both material lists and every object; Replace gives
// every face of each selected object that has the first material the second
// and recomputes the object's normals by smooth group.  Without objects a
// warning says so.
void materialReplaceDialog(int materialId);
// The modal "Material Properties" chooser over the scene materials, which
// it sorts by name; the first is chosen until the user picks another.  The
// chosen material after Ok, NULL after Cancel or the close box.
rawMaterialDef *materialChoose();

// Sorting the material list by name with listSort gives ascending byte
// order (the comparator is reversed for listSort's descending order).
int materialCompareNames(void *a, void *b);
// A new NULL-terminated array (memFree it) of the document's materials'
// names in list order, "" for a material without name; the strings are the
// materials' own.  NULL when memory runs out.
const char **materialNameArray();

// The dialogs' state, static; valid while they run (tests read it).
struct materialDialogsDef {
  dialogDef replaceDlg;
  graphObjDef replaceLabel, withLabel, objectsLabel, replaceList, withList, objectsList, replaceButton,
      replaceCancel;
  const char **materialNames;  // owned array of the materials' names
  const char **objectNames;    // owned array of the objects' names
  int replaced;                // 1 after Replace
  dialogDef chooseDlg;
  graphObjDef chooseLabel, chooseList, chooseOk, chooseCancel;
  rawMaterialDef *chosen;
};
extern materialDialogsDef materialDialogs;
// Tests: closes and forgets both dialogs.
void materialDialogsReset();
