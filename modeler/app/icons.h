// The built-in pictures of the shell: the 42-slot toolbox icon table with its
// resource-file keys, the 16 x 16 top-bar icons, the letter strip of the
// shortcut letters drawn on toolbox icons.  The
// built-in images are drawn in code the first time they are asked for and
// kept for the run.  Pixels 0xFFFFFFFF are transparent.
#pragma once

#include <stdint.h>

struct rasterDef;

#define TOOLBOX_ICON_SLOTS 42
#define TOOLBOX_ICON_SIZE 32
#define TOPBAR_ICON_SIZE 16
#define TOPBAR_ICONS 14
#define TRANSPARENT_PIXEL 0xFFFFFFFFu

// The rc key of each slot (NULL for slot 8) and the image each slot shows:
// the rc table's image of that key when it loaded (transparent colour
// applied), else the built-in one.  Filled by toolboxIconsLoad.
extern const char *toolboxIconKeys[TOOLBOX_ICON_SLOTS];
extern rasterDef *toolboxIcons[TOOLBOX_ICON_SLOTS];

// Fills both tables from the application's rc table (step 2 of buildMenus).
void toolboxIconsLoad();
// The built-in image of a slot; NULL for slot 8 and outside 0..41.
rasterDef *toolboxBuiltinIcon(int slot);
// The built-in 16 x 16 top-bar icon n (0..13, the buttons in order without
// the separators), drawn from the same description as the installation's
// file of it (data/rc/icons/top*.tga); NULL outside.
rasterDef *topBarIcon(int n);
// The 157 x 8 strip of the letters A..Z, one every 6 pixels, 7 x 8 each;
// ink pixels are 0, the rest 0xFFFFFF.
rasterDef *shortcutLetterStrip();
// Draws letter (A..Z) into the icon's bottom-right 7 x 8 block, whose bottom
// row is the icon's second row from the bottom: ink becomes 0x3F0000, other
// pixels of the block that are not transparent are lightened.  Icons smaller
// than 7 x 9 and other letters are left alone.
void drawShortcutLetter(rasterDef *icon, char letter);

// Frees the built-in images (at exit and in tests).
void iconsFree();
