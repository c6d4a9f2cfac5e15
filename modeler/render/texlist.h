// The modal "Texture List" window: the scene's texture list with a view of
// the selected texture at a mip-map level that fits, and buttons to load,
// create, rename, reload, duplicate, filter, save and delete textures and to
// remove those no object uses.  Every change acts on the document's texture
// list at once; nothing is undone by Cancel and no undo step is recorded.
// Ok and Cancel (and the close box, which counts as Cancel) refuse to end
// the window while two textures share a name.
#pragma once

#include "dialog.h"
#include "graphobj.h"
#include "rfilter.h"

struct midmapDef;

// The window's state, static; valid while textureListWindow runs (tests
// read it).  Widgets in the order they are added.
struct textureListDef {
  dialogDef dlg;
  graphObjDef frame, view, sizeLabel, sizeField, dispLabel, dispField, scaleLabel, scaleField, generated, levelLabel,
      level, listLabel, list, load, del, dup, create, save, reload, rename, filters, removeUnused, ok, cancel, help;
  const char **names;    // the list's items: pointers to the textures' names; owned array
  const char *filterItems[RASTER_FILTER_COUNT + 2];  // "" and the filter names
  midmapDef *shown;      // pyramid in the view, or NULL
  int shownLevel;        // its level shown
  int image;             // platform image of that level, 0 until drawn
  int accepted;          // 1 when Ok ended the window
};
extern textureListDef textureList;

// Largest side a "New ..." texture may have.
enum { TEXTURE_NEW_MAX_SIDE = 8192 };

// Runs the window on the document's textures with the row of the texture
// whose pyramid is current selected (the first row when none has it).  The
// pyramid of the texture selected when Ok ends the window; NULL after
// Cancel, without textures, or when the window is already open.
midmapDef *textureListWindow(midmapDef *current);
// Tests: closes and forgets the window.
void textureListReset();
