// The palette windows: "Palette Edit" on an RGB gradient palette and its grey
// twin on a grey-level palette, and the "Level" dialog the grey window asks a
// key's level with.  Both windows show the gradient as a strip with one
// swatch per key linked to its place; keys are selected (click, Tab),
// recoloured (second click on the selected swatch), moved (the handle ticks
// of inner keys, or the position field), added and deleted; presets replace
// the keys; Save/Load write and read one palette chunk.  They edit a copy:
// Ok moves it into the palette, Cancel (or the close box) drops it.
// paletteWindowsInstall plugs them into paletteEdit and monoPaletteEdit.
#pragma once

#include "graphobj.h"

struct paletteDef;
struct monoPaletteDef;

// The modal windows.  A NULL palette, or a window already open, does nothing.
void paletteEditWindow(paletteDef *palette);
void monoPaletteEditWindow(monoPaletteDef *palette);
// The modal "Level" dialog: the chosen level 0..255, or `level` when
// cancelled.
int levelDialog(int level);

// The working copy of the open window: keys as (value, position), value the
// colour 0x00RRGGBB or the grey level.
struct paletteWindowKeyDef {
  int value;
  int position;
};
struct paletteWindowStateDef {
  int isOpen;
  int mono;        // 1: the grey window
  int count;       // at most 256 (positions are distinct bytes)
  int selected;
  paletteWindowKeyDef keys[256];
  int dragKey;     // the inner key whose handle is dragged, or -1
};
extern paletteWindowStateDef paletteWindowState;

// Both windows' widgets (one window at a time).  fields: red, green, blue,
// position in the RGB window; level, position in the grey one (the rest
// unused).  presets: four in the RGB window, two in the grey one.
struct paletteWindowWidgetsDef {
  graphObjDef view, referenceFrame, add, del, valuesFrame, labels[4], fields[4], presetFrame, presets[4], ok,
      cancel, save, load;
};
extern paletteWindowWidgetsDef paletteWindowWidgets;

struct levelDialogWidgetsDef {
  graphObjDef label, text, swatch, slider, ok, cancel;
};
extern levelDialogWidgetsDef levelDialogWidgets;

// The strip's geometry inside the view: left L, top T, inner width W and
// height H; the x of key i's swatch.
void paletteWindowGeometry(int *l, int *t, int *w, int *h);
int paletteWindowSwatchX(int key);

// Fills paletteEditHook and monoPaletteEditHook.
void paletteWindowsInstall();
// Tests: closes nothing, forgets the windows' state and frees what they hold.
void paletteWindowsReset();
