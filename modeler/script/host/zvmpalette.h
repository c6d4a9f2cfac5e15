// Palettes of model scripts: zvmPalette names a colour palette
// (paletteDef), zvmMonoPalette a grey-level one (monoPaletteDef), and
// zvmPaletteColor / zvmPaletteLevel one of their keys.  A palette a script
// makes is its own (a record in its heap, the keys outside it): the matching
// Free releases it, and the context frees what the script leaves.  Adding a
// key reallocates the key array and removing one shifts the keys after it:
// the handles on the keys that moved go, while iterators over the keys
// follow the array and end with the palette.
#pragma once

#include "zvmparam.h"

// Handle kinds of the keys.
enum { ZVM_KIND_PALETTE_COLOR = ZVM_KIND_MONO_PALETTE + 1, ZVM_KIND_PALETTE_LEVEL };

struct scriptContextDef;

// Declares zvmPaletteColor, zvmPalette, zvmPaletteLevel and zvmMonoPalette,
// each with its families and builtins, under their documentation sections.
void zvmPalettesDeclare(scriptContextDef *ctx);
