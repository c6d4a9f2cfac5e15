// The TrueType text window: a modal dialog "True Type Font" in which the
// user types a line of text, loads a `.ttf` font ("Load..."), sets the
// preview's flattening resolution and the scale, and watches the outlines
// in a preview strip.  Ok returns the text's shapes (ttfTextToShapes with
// the typed scale); Cancel, or Ok without a font, returns nothing.
//
// Widgets: "Text :" and its text field (every change redraws the preview);
// "TTF File :" and a read-only field with the loaded font's path, beside
// "Load..."; a "Font" frame with the "Bold", "Italic" and "Fixed" boxes,
// which only show the font's style (a click puts them back); "Resolution :"
// and "Scale :" fields, read when they are committed (Return or losing the
// focus) and written back as read; Ok and Cancel; and the preview strip at
// the top: on black, the outlines in colour 210, each glyph's polygons laid
// side by side by the advances (no kerning) a quarter of the strip's height
// above its bottom.  Keys typed with the pointer over the strip edit the
// text field.  A font that cannot be loaded is refused with the warning
// "Can't load ttf file", followed by the reader's reason when it has one
// (a font without a map for the system's characters).
//
// State: one window at a time; the preview and the fields live only while
// it is open.  The last font loaded stays, with its path, from one opening
// to the next until ttfTextWindowReset (at the program's end), so an
// opening starts with it and its preview.
#pragma once

#include "poly2d.h"
#include "shape2d.h"

// Opens the window with text in the text field, resolution and scale in
// their fields, and runs it until Ok or Cancel.  The new set of shapes (the
// caller owns it) after Ok with a font loaded and a text with outlines
// (possibly empty); NULL otherwise, or when the window is already open.  A
// resolution below 1 is taken as 1, one above TTF_MAX_RESOLUTION as that.
shapeSetDef *ttfTextWindow(const char *text, int resolution, float scale);

// The preview's flattening steps per arc at most: the strip is 400 pixels
// wide, so more steps show nothing more, and a typed million would make the
// window flatten and draw for minutes.
enum { TTF_MAX_RESOLUTION = 400 };

// Tests: the polygons the preview shows now (NULL when none), in font
// units, and the preview's drawing scale.
const poly2dSetDef *ttfTextWindowPreview();
float ttfTextWindowPreviewScale();
// Frees the kept font and what a failed test left open, and forgets the
// window: at the program's end and in tests.
void ttfTextWindowReset();
