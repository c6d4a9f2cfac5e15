// Loading DejaVuSans: ttfFontLoad (every glyph decoded at load) against
// FreeType opening the face and loading every glyph's outline unscaled.
// Both count the contours of the simple glyphs, which must agree.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>

#include "benchrun.h"
#include "ttf.h"

namespace {

const char *const fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The returned contour count lets the two sides be compared. Ours is summed after the clock stops,
// since the loaded font holds all its glyphs at once.
long runLoad(int side, long, char *note, int noteSize)
{
  long contours = 0;
  if (side == BENCH_OURS) {
    benchStart();
    ttfFontDef *font = ttfFontLoad(fontPath);
    benchStop();
    if (!font) {
      fprintf(stderr, "cannot load %s (apt-get install fonts-dejavu-core)\n", fontPath);
      exit(1);
    }
    for (int g = 0; g < font->glyphCount; g++)
      contours += font->glyphs[g].count;
    snprintf(note, noteSize, "%d glyphs", font->glyphCount);
    ttfFontFree(font);
  } else {
    FT_Library lib;
    FT_Face face;
    benchStart();
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, fontPath, 0, &face) != 0) {
      fprintf(stderr, "FreeType cannot open %s\n", fontPath);
      exit(1);
    }
    // FT_LOAD_NO_RECURSE hands a composite glyph back as a list of parts, not an outline, so the
    // format test leaves it out of the count. face->glyph is one slot that the next load
    // overwrites, hence the sum inside the timed loop.
    for (long g = 0; g < face->num_glyphs; g++)
      if (FT_Load_Glyph(face, (FT_UInt)g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) == 0 &&
          face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        contours += face->glyph->outline.n_contours;
    benchStop();
    snprintf(note, noteSize, "%ld glyphs", face->num_glyphs);
    // The face goes before its library, because FT_Done_FreeType also frees the faces still open
    // in it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  return contours;
}

const benchCaseDef cases[] = {
    {"load DejaVuSans.ttf, every glyph's outline (FreeType: open, load each glyph unscaled)", runLoad, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "TrueType loading against FreeType", "FreeType", cases, 1);
}
