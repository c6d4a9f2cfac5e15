// The toolbox icon editor: Options > "Change current icons ..." starts an
// icon pick, and the next click on a mode-selector or toolbox button opens
// the editor on that button's image entry of the rc table ("<key>Bmp", with
// its transparent colour under "<key>BmpTransp").  The editor loads a picture
// as the new 32 x 32 icon, writes it into the rc folder, lets the user pick
// the transparent colour from it and, with "Ok", saves the rc file.
#pragma once

#include <stdint.h>

#include "graphobj.h"

struct rasterDef;
struct rcEntryDef;

// Options > "Change current icons ...": starts the pick when the document
// has an rc file, else warns that the icons cannot be changed.  1.
int mnuOptionIcon(graphObjDef *w);
// Sets the pick flag, shows the pick cursor and hands every button of the
// mode selector and of the mode toolbox to the pick callbacks (their
// highlighted buttons and callbacks are kept to be given back).
void iconPickStart();
// Ends the pick (highlights and callbacks back, flag 0, default cursor),
// makes a 32 x 32 black image entry for the key when the rc table has none,
// runs the editor on the entry, rereads the toolbox icons from the rc table
// (the next rebuild of the toolboxes shows the new icon) and refreshes.
// A NULL key only ends the pick.
void iconEditFor(const char *iconKey);
// The modal editor on an image entry; 1 when it closed with "Ok" (the rc
// file is then saved to the document's rcPath), 0 otherwise.  "Load ..."
// and the colour pick change the entries at once either way.
int iconEditor(rcEntryDef *entry);

// The pick record of the editor's preview.
struct iconPickDef {
  rasterDef *icon;   // the icon shown; owned; NULL for none
  int armed;         // 1 after "Set Transp. Color" until the next pick
  uint32_t color;    // the colour picked last, 0x00RRGGBB
  void (*picked)(iconPickDef *pick);  // after a pick
};

// The colour swatch for a colour: w x h filled with it, a one-pixel border
// white when its red + green + blue is below 382, else black.  NULL for a
// bad size.
rasterDef *iconSwatch(uint32_t color, int w, int h);

// Installs Options > "Change current icons ..." and the mode selector's pick
// hook.
void iconEditCommandsInstall();
// Tests: the pick and the editor forgotten.
void iconEditReset();
