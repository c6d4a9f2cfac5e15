// Reads the input as a TrueType font file.  Besides the sanitizers: a font
// that loads has its glyphs' contours alternate no two control points in a
// row, every glyph it outlines flattens and becomes a shape, a line of text
// lays out, and nothing leaks whether it loads or not.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include "fuzzkit.h"
#include "tables.h"
#include "ttf.h"

namespace {

void checkFont(const ttfFontDef *font)
{
  int64_t budget = 20000;  // points outlined per input: shape nesting is quadratic
  for (int g = 0; g < font->glyphCount; g++) {
    const ttfGlyphDef *glyph = &font->glyphs[g];
    if (glyph->count < 0 || (glyph->count > 0) != (glyph->contours != NULL))
      abort();
    int points = 0;
    for (int c = 0; c < glyph->count; c++) {
      const ttfContourDef *ct = &glyph->contours[c];
      if (ct->count < 1)
        abort();
      for (int k = 0; k < ct->count; k++)
        if (!ct->points[k].onCurve && !ct->points[(k + 1) % ct->count].onCurve)
          abort();
      points += ct->count;
    }
    if (glyph->count == 0 || points > budget)
      continue;
    budget -= points;
    poly2dSetDef *polys = ttfGlyphToPolys(font, g, 2);
    shape2dDef *shape = ttfGlyphToShape(font, g);
    if (!polys || polys->count != glyph->count || !shape || shape->count != glyph->count)
      abort();
    poly2dSetFree(polys);
    shape2dFree(shape);
  }
  shapeSetDef *set = budget > 0 ? ttfTextToShapes(font, "Ab \xcb\xff", 0.05f) : NULL;
  shapeSetFree(set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  trigInit();
  char path[64];
  if (!fuzzTempFile(data, size, "fuzz_ttf", path))
    return 0;
  int64_t before = memLiveBlocks();
  ttfFontDef *font = ttfFontLoad(path);
  unlink(path);
  if (font)
    checkFont(font);
  ttfFontFree(font);
  if (memLiveBlocks() != before)
    abort();  // the load left a block behind
  return 0;
}
