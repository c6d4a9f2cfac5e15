// The TrueType reader against FreeType on the Vera fonts, its outline and
// layout rules on small fonts made here, and malformed fonts refused.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <math.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <utility>

#include "cp1252.h"
#include "geomkit.h"
#include "testkit.h"
#include "ttf.h"
#include "ttfkit.h"
#include "zvmem.h"

namespace {

const char *const veraDir = "/usr/share/fonts/truetype/ttf-bitstream-vera/";

std::string veraPath(const char *name)
{
  return std::string(veraDir) + name;
}

#define NEED_VERA(name)                                                                        \
  if (access(veraPath(name).c_str(), R_OK) != 0)                                               \
  GTEST_SKIP() << "no " << veraPath(name) << " (Debian package ttf-bitstream-vera)"

ttfFontDef *fromBytes(const std::string &s)
{
  return ttfFontFromBytes((const uint8_t *)s.data(), (int64_t)s.size());
}

// A square of on-curve points from (x, y) of the given side.
std::vector<ttfkitPoint> ttfSquare(int x, int y, int side)
{
  return {{x, y, 1}, {x, y + side, 1}, {x + side, y + side, 1}, {x + side, y, 1}};
}

// Glyph 0 empty, then the glyphs given; code c maps to glyph map[c].
ttfkitSpec smallFont(std::vector<ttfkitGlyph> glyphs, std::vector<int> map = {})
{
  ttfkitSpec spec;
  spec.glyphs.push_back(ttfkitGlyph{});
  for (ttfkitGlyph &g : glyphs)
    spec.glyphs.push_back(g);
  spec.map = map;
  return spec;
}

// FreeType's outline expanded by the reader's rule: an on-curve point at
// the midpoint of every two control points in a row, the last and first
// included.
std::vector<std::vector<ttfPointDef>> expandedOutline(const FT_Outline &o)
{
  std::vector<std::vector<ttfPointDef>> out;
  int first = 0;
  for (int c = 0; c < o.n_contours; c++) {
    int last = o.contours[c], n = last - first + 1;
    std::vector<ttfPointDef> pts;
    for (int k = 0; k < n; k++) {
      int a = first + k, b = first + (k + 1) % n;
      int aOn = FT_CURVE_TAG(o.tags[a]) == FT_CURVE_TAG_ON, bOn = FT_CURVE_TAG(o.tags[b]) == FT_CURVE_TAG_ON;
      pts.push_back({(int16_t)o.points[a].x, (int16_t)o.points[a].y, (uint16_t)aOn});
      if (!aOn && !bOn)
        pts.push_back({(int16_t)((o.points[a].x + o.points[b].x) / 2), (int16_t)((o.points[a].y + o.points[b].y) / 2), 1});
    }
    out.push_back(pts);
    first = last + 1;
  }
  return out;
}

// Glyph g against FreeType loading it unscaled, unhinted and without
// following components: its advance, and its contours point by point, or no
// outline for a composite glyph (1 then, else 0).
int expectGlyphAsFreeType(const ttfFontDef *font, FT_Face face, int g)
{
  EXPECT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE), 0);
  const ttfGlyphDef &ours = font->glyphs[g];
  EXPECT_EQ(ours.advance, face->glyph->metrics.horiAdvance);
  if (face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE) {
    EXPECT_EQ(ours.count, 0);
    EXPECT_EQ(ttfGlyphToPolys(font, g, 2), nullptr);
    return 1;
  }
  auto expected = expandedOutline(face->glyph->outline);
  EXPECT_EQ(ours.count, (int)expected.size());
  for (int c = 0; c < ours.count && c < (int)expected.size(); c++) {
    EXPECT_EQ(ours.contours[c].count, (int)expected[c].size()) << "contour " << c;
    for (int k = 0; k < ours.contours[c].count && k < (int)expected[c].size(); k++) {
      const ttfPointDef &p = ours.contours[c].points[k], &q = expected[c][k];
      if (!(p.x == q.x && p.y == q.y && p.onCurve == q.onCurve)) {
        ADD_FAILURE() << "contour " << c << " point " << k;
        return 0;
      }
    }
  }
  return 0;
}

// Every glyph of the font against FreeType (expectGlyphAsFreeType); every
// kerning pair of the glyphs too.
void compareWithFreeType(const char *name)
{
  ttfFontDef *font = ttfFontLoad(veraPath(name).c_str());
  ASSERT_NE(font, nullptr) << name;
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, veraPath(name).c_str(), 0, &face), 0);
  ASSERT_EQ(font->glyphCount, face->num_glyphs);
  int composites = 0;
  for (int g = 0; g < font->glyphCount; g++) {
    SCOPED_TRACE(testing::Message() << name << " glyph " << g);
    composites += expectGlyphAsFreeType(font, face, g);
  }
  EXPECT_GT(composites, 0);
  std::map<std::pair<int, int>, int> pairs;
  for (int i = 0; font->kerning && i < font->kerning->count; i++)
    pairs.emplace(std::make_pair(font->kerning->pairs[i].left, font->kerning->pairs[i].right),
                  font->kerning->pairs[i].value);
  EXPECT_TRUE(FT_HAS_KERNING(face));
  EXPECT_GT(pairs.size(), 100u);
  for (int l = 0; l < font->glyphCount; l++)
    for (int r = 0; r < font->glyphCount; r++) {
      FT_Vector k;
      ASSERT_EQ(FT_Get_Kerning(face, l, r, FT_KERNING_UNSCALED, &k), 0);
      auto it = pairs.find({l, r});
      ASSERT_EQ(it == pairs.end() ? 0 : it->second, k.x) << name << " pair " << l << ", " << r;
    }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ttfFontFree(font);
}

class TtfTest : public GeomTest {};

TEST_F(TtfTest, VeraAgreesWithFreeType)
{
  NEED_VERA("Vera.ttf");
  NEED_VERA("VeraBd.ttf");
  compareWithFreeType("Vera.ttf");
  compareWithFreeType("VeraBd.ttf");
}

TEST_F(TtfTest, VeraSpotValues)
{
  NEED_VERA("Vera.ttf");
  NEED_VERA("VeraBd.ttf");
  ttfFontDef *vera = ttfFontLoad(veraPath("Vera.ttf").c_str());
  ttfFontDef *bold = ttfFontLoad(veraPath("VeraBd.ttf").c_str());
  ASSERT_TRUE(vera && bold);
  int a = ttfCharToGlyph(vera, 'A'), v = ttfCharToGlyph(vera, 'V');
  EXPECT_EQ(a, 36);
  ASSERT_EQ(vera->glyphs[a].count, 2);
  EXPECT_EQ(vera->glyphs[a].contours[0].count + vera->glyphs[a].contours[1].count, 11);
  EXPECT_EQ(ttfGlyphAdvance(vera, a), 1401.0f);
  int kern = 0;
  for (int i = 0; i < vera->kerning->count; i++)
    if (vera->kerning->pairs[i].left == a && vera->kerning->pairs[i].right == v)
      kern = vera->kerning->pairs[i].value;
  EXPECT_EQ(kern, -131);
  EXPECT_EQ(vera->bold, 0);
  EXPECT_EQ(bold->bold, 1);
  EXPECT_EQ(bold->italic, 0);
  EXPECT_EQ(bold->fixed, 0);
  EXPECT_EQ(ttfGlyphAdvance(bold, ttfCharToGlyph(bold, 'A')), 1585.0f);
  // Mac Roman 0xCB is A grave, a composite glyph: no outline.
  int grave = ttfCharToGlyph(vera, (char)0xCB);
  EXPECT_NE(grave, 0);
  EXPECT_EQ(vera->glyphs[grave].count, 0);
  EXPECT_EQ(ttfGlyphToPolys(vera, grave, 4), nullptr);
  EXPECT_EQ(ttfGlyphToShape(vera, grave), nullptr);
  ttfFontFree(vera);
  ttfFontFree(bold);
}

TEST_F(TtfTest, ContoursOfControlPointsAndImpliedMidpoints)
{
  ttfkitGlyph diamond;  // only control points
  diamond.contours = {{{0, 100, 0}, {100, 0, 0}, {0, -100, 0}, {-100, 0, 0}}};
  ttfkitGlyph offFirst;  // starts with a control point; odd sums truncate toward zero
  offFirst.contours = {{{-3, 5, 0}, {0, 0, 1}, {10, 0, 0}, {20, 7, 0}}};
  ttfkitGlyph lone;  // a contour of one control point follows itself
  lone.contours = {{{5, -7, 0}}, {{1, 1, 1}, {4, 1, 1}, {4, 4, 0}}};
  ttfFontDef *font = fromBytes(ttfkitBuild(smallFont({diamond, offFirst, lone})));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->glyphs[3].count, 2);
  const ttfContourDef &l = font->glyphs[3].contours[0];
  ASSERT_EQ(l.count, 2);
  EXPECT_TRUE(l.points[0].x == 5 && l.points[0].y == -7 && l.points[0].onCurve == 0);
  EXPECT_TRUE(l.points[1].x == 5 && l.points[1].y == -7 && l.points[1].onCurve == 1);
  EXPECT_EQ(font->glyphs[3].contours[1].count, 3);
  EXPECT_EQ(font->glyphs[3].contours[1].points[2].x, 4);
  const ttfContourDef &d = font->glyphs[1].contours[0];
  ASSERT_EQ(d.count, 8);
  for (int k = 0; k < 8; k++)
    EXPECT_EQ(d.points[k].onCurve, k % 2) << k;
  EXPECT_TRUE(d.points[1].x == 50 && d.points[1].y == 50);
  EXPECT_TRUE(d.points[7].x == -50 && d.points[7].y == 50);
  const ttfContourDef &o = font->glyphs[2].contours[0];
  ASSERT_EQ(o.count, 6);
  int want[6][3] = {{-3, 5, 0}, {0, 0, 1}, {10, 0, 0}, {15, 3, 1}, {20, 7, 0}, {8, 6, 1}};
  for (int k = 0; k < 6; k++)
    EXPECT_TRUE(o.points[k].x == want[k][0] && o.points[k].y == want[k][1] && o.points[k].onCurve == want[k][2])
        << k;
  // The polygon starts with the arc through the first control point, from
  // its midpoint t = 0.5 on; the curve starts with that control point.
  poly2dSetDef *polys = ttfGlyphToPolys(font, 2, 1);
  ASSERT_NE(polys, nullptr);
  ASSERT_EQ(polys->polygons[0].count, 6);  // three arcs, two points each
  float mx = 0.25f * 8 + 0.5f * -3 + 0.25f * 0, my = 0.25f * 6 + 0.5f * 5 + 0.25f * 0;
  EXPECT_FLOAT_EQ(polys->polygons[0].points[0].x, mx);
  EXPECT_FLOAT_EQ(polys->polygons[0].points[0].y, my);
  EXPECT_FLOAT_EQ(polys->polygons[0].points[1].x, 0.0f);
  EXPECT_FLOAT_EQ(polys->polygons[0].points[1].y, 0.0f);
  poly2dSetFree(polys);
  shape2dDef *shape = ttfGlyphToShape(font, 2);
  ASSERT_TRUE(shape && shape->count == 1 && shape->curves[0]->count == 6);
  EXPECT_EQ(shape->curves[0]->points[0].onCurve, 0);
  EXPECT_EQ(shape->curves[0]->points[0].x, -3.0f);
  EXPECT_EQ(shape->curves[0]->closed, 1);
  for (int k = 0; k < 6; k++)
    EXPECT_EQ(shape->curves[0]->points[k].selected, 1);
  shape2dFree(shape);
  ttfFontFree(font);
}

// A font whose outlines take megabytes (kept in 2 MB pages): every glyph's
// points, midpoints and advance as in a small font.
TEST_F(TtfTest, LargeFontKeepsEveryOutline)
{
  const int glyphs = 900, points = 200;
  std::vector<ttfkitGlyph> spec;
  for (int g = 0; g < glyphs; g++) {
    ttfkitGlyph glyph;
    for (int c = 0; c < 2; c++) {
      std::vector<ttfkitPoint> contour;
      for (int k = 0; k < points; k++)
        contour.push_back({(g * 7 + k * 13 + c) % 2000 - 1000, (k * k + g) % 1500 - 700, (g + k + c) % 3 == 0});
      glyph.contours.push_back(contour);
    }
    glyph.advance = 500 + g;
    spec.push_back(glyph);
  }
  ttfkitSpec font = smallFont(spec);
  font.longLoca = 1;
  ttfFontDef *f = fromBytes(ttfkitBuild(font));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->glyphCount, glyphs + 1);
  EXPECT_EQ(f->glyphs[0].count, 0);
  for (int g = 0; g < glyphs; g++) {
    const ttfGlyphDef &ours = f->glyphs[g + 1];
    ASSERT_EQ(ours.count, 2) << g;
    EXPECT_EQ(ours.advance, 500 + g);
    for (int c = 0; c < 2; c++) {
      const std::vector<ttfkitPoint> &in = spec[g].contours[c];
      std::vector<ttfPointDef> want;
      for (int k = 0; k < points; k++) {
        const ttfkitPoint &a = in[k], &b = in[(k + 1) % points];
        want.push_back({(int16_t)a.x, (int16_t)a.y, (uint16_t)a.on});
        if (!a.on && !b.on)
          want.push_back({(int16_t)((a.x + b.x) / 2), (int16_t)((a.y + b.y) / 2), 1});
      }
      const ttfContourDef &ct = ours.contours[c];
      ASSERT_EQ(ct.count, (int)want.size()) << g << " " << c;
      for (int k = 0; k < ct.count; k++)
        ASSERT_TRUE(ct.points[k].x == want[k].x && ct.points[k].y == want[k].y &&
                    ct.points[k].onCurve == want[k].onCurve)
            << g << " " << c << " " << k;
    }
  }
  ttfFontFree(f);
}

TEST_F(TtfTest, FlatteningStepsAndShapes)
{
  ttfkitGlyph arc;  // one straight span and one quadratic arc
  arc.contours = {{{0, 0, 1}, {100, 0, 1}, {50, 100, 0}}};
  ttfkitGlyph ring;  // outline and hole, both clockwise in the file
  ring.contours = {ttfSquare(0, 0, 100), ttfSquare(25, 25, 50)};
  ttfFontDef *font = fromBytes(ttfkitBuild(smallFont({arc, ring})));
  ASSERT_NE(font, nullptr);
  struct {
    int steps, points;
  } cases[] = {{1, 3}, {2, 5}, {4, 9}};
  for (const auto &c : cases) {
    poly2dSetDef *p = ttfGlyphToPolys(font, 1, c.steps);
    ASSERT_TRUE(p && p->count == 1);
    EXPECT_EQ(p->polygons[0].count, c.points) << c.steps;
    poly2dSetFree(p);
  }
  // steps 1: the arc gives its start (t = 0) and its middle (t = 0.5).
  poly2dSetDef *p = ttfGlyphToPolys(font, 1, 1);
  EXPECT_FLOAT_EQ(p->polygons[0].points[1].x, 100.0f);
  EXPECT_FLOAT_EQ(p->polygons[0].points[2].x, 0.25f * 100 + 0.5f * 50);
  EXPECT_FLOAT_EQ(p->polygons[0].points[2].y, 50.0f);
  poly2dSetFree(p);
  EXPECT_EQ(ttfGlyphToPolys(font, 1, 0), nullptr);
  EXPECT_EQ(ttfGlyphToPolys(font, 1, INT32_MAX), nullptr);  // more points than an int counts
  EXPECT_EQ(ttfGlyphToPolys(font, 0, 4), nullptr);   // empty glyph
  EXPECT_EQ(ttfGlyphToPolys(font, 3, 4), nullptr);   // no such glyph
  EXPECT_EQ(ttfGlyphToPolys(nullptr, 1, 4), nullptr);
  EXPECT_EQ(ttfGlyphToShape(font, -1), nullptr);
  shape2dDef *s = ttfGlyphToShape(font, 2);
  ASSERT_TRUE(s && s->count == 2);
  EXPECT_EQ(s->curves[0]->clockwise, 0);  // the outline runs counter-clockwise
  EXPECT_EQ(s->curves[1]->clockwise, 1);  // the hole clockwise
  EXPECT_TRUE(s->minX == 0 && s->minY == 0 && s->maxX == 100 && s->maxY == 100);
  shape2dFree(s);
  ttfFontFree(font);
}

TEST_F(TtfTest, CharacterMapAndAdvances)
{
  ttfkitGlyph a;
  a.contours = {ttfSquare(0, 0, 10)};
  a.advance = 700;
  ttfkitGlyph last;  // the last glyph: its length comes from the final entry
  last.contours = {ttfSquare(0, 0, 20), ttfSquare(5, 5, 5)};
  last.advance = 900;
  std::vector<int> map(256, 0);
  map[200] = 1;
  map[254] = 2;
  map[255] = 1;
  for (int longLoca = 0; longLoca < 2; longLoca++) {
    ttfkitSpec spec = smallFont({a, last}, map);
    spec.longLoca = longLoca;
    spec.hMetrics = 2;  // the last glyph takes the last advance given
    ttfFontDef *font = fromBytes(ttfkitBuild(spec));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(ttfCharToGlyph(font, (char)200), 1);
    EXPECT_EQ(ttfCharToGlyph(font, (char)254), 2);
    EXPECT_EQ(ttfCharToGlyph(font, (char)255), 0);  // beyond the 255 entries read
    EXPECT_EQ(ttfCharToGlyph(font, 'A'), 0);
    EXPECT_EQ(ttfCharToGlyph(nullptr, 'A'), 0);
    EXPECT_EQ(ttfGlyphAdvance(font, 1), 700.0f);
    EXPECT_EQ(ttfGlyphAdvance(font, 2), 700.0f);
    EXPECT_EQ(ttfGlyphAdvance(font, 3), 0.0f);
    EXPECT_EQ(ttfGlyphAdvance(nullptr, 1), 0.0f);
    ASSERT_EQ(font->glyphs[2].count, 2);
    EXPECT_EQ(font->glyphs[2].contours[1].points[3].x, 10);
    ttfFontFree(font);
  }
}

// Each cp1252 byte gives the glyph FreeType's Unicode map gives for its code
// point; with outlines, each glyph FreeType's outline too.
void expectMapAsFreeType(const ttfFontDef *font, FT_Face face, bool outlines)
{
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  for (int b = 0; b < 256; b++) {
    SCOPED_TRACE(testing::Message() << "byte " << b);
    int g = ttfCharToGlyph(font, (char)b);
    ASSERT_EQ(g, (int)FT_Get_Char_Index(face, cp1252ToUnicode((unsigned char)b)));
    if (outlines)
      expectGlyphAsFreeType(font, face, g);
  }
}

// Glyphs 1 "Z", 2 "o" and 3 the euro sign, reached through a Unicode map:
// Z by a delta, m..o through idRangeOffset (m's id 0 stays 0, n's 5 lies
// outside the glyphs), the euro sign by its code point (cp1252 0x80) and
// e acute (0xE9) through an id plus the delta.
ttfkitSpec unicodeFont()
{
  ttfkitGlyph z, o, euro;
  z.contours = {ttfSquare(0, 0, 10)};
  o.contours = {ttfSquare(0, 0, 20), ttfSquare(5, 5, 5)};
  euro.contours = {ttfSquare(0, 0, 30)};
  ttfkitSpec spec = smallFont({z, o, euro});
  spec.macMap = 0;
  spec.unicode = {{'Z', 'Z', 1 - 'Z', {}}, {'m', 'o', 0, {0, 5, 2}}, {0xE9, 0xE9, 2, {1}}, {0x20AC, 0x20AC, 3 - 0x20AC, {}}};
  return spec;
}

// The glyph of each of these bytes.
const char unicodeFontBytes[] = {'Z', 'o', (char)0x80, (char)0xE9, 'm', 'n', 'Y', (char)0x81, (char)0xFF};
const int unicodeFontGlyphs[] = {1, 2, 3, 3, 0, 0, 0, 0, 0};

// A font without the Macintosh Roman format-0 map reads its Windows Unicode
// BMP map for the cp1252 characters; with that map it reads as before.
TEST_F(TtfTest, UnicodeMapWhenTheFontHasNoMacintoshMap)
{
  const int n = sizeof unicodeFontBytes;
  static_assert(sizeof unicodeFontGlyphs / sizeof unicodeFontGlyphs[0] == n, "one glyph per byte");
  ttfkitSpec both = unicodeFont();
  both.macMap = 1;
  both.map = std::vector<int>(256, 0);
  both.map['Z'] = 2;
  both.map[0xE9] = 1;
  struct {
    const char *what;
    ttfkitSpec spec;
    std::function<void(std::string &)> change;
    std::vector<int> glyphs;
  } cases[] = {
      {"only a Unicode map", unicodeFont(), [](std::string &) {}, {1, 2, 3, 3, 0, 0, 0, 0, 0}},
      {"both maps: the Macintosh one", both, [](std::string &) {}, {2, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"a Macintosh map of format 6", both,
       [](std::string &f) { ttfkitPut16(f, ttfkitTable(f, "cmap") + 20, 6); }, {1, 2, 3, 3, 0, 0, 0, 0, 0}},
      {"a length past the table's end", unicodeFont(),
       [](std::string &f) { ttfkitPut16(f, ttfkitUnicodeMap(f) + 2, 0xFFF0); }, {1, 2, 3, 3, 0, 0, 0, 0, 0}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = ttfkitBuild(c.spec);
    c.change(bytes);
    const char *why = "unset";
    ttfFontDef *font = ttfFontFromBytes((const uint8_t *)bytes.data(), (int64_t)bytes.size(), &why);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(why, nullptr);
    for (int i = 0; i < n; i++)
      EXPECT_EQ(ttfCharToGlyph(font, unicodeFontBytes[i]), c.glyphs[i]) << "byte " << (int)(uint8_t)unicodeFontBytes[i];
    ttfFontFree(font);
  }
  // "Zo" gives the letters' outlines, and FreeType reads the map as the
  // reader does.
  std::string bytes = ttfkitBuild(unicodeFont());
  ttfFontDef *font = fromBytes(bytes);
  ASSERT_NE(font, nullptr);
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Memory_Face(lib, (const FT_Byte *)bytes.data(), (FT_Long)bytes.size(), 0, &face), 0);
  expectMapAsFreeType(font, face, false);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  shapeSetDef *zo = ttfTextToShapes(font, "Zo", 1.0f);
  ASSERT_TRUE(zo && zo->count == 2);
  EXPECT_EQ(zo->shapes[0]->count, 1);
  EXPECT_EQ(zo->shapes[1]->count, 2);
  shapeSetFree(zo);
  ttfFontFree(font);
}

// A font with neither map is refused with a sentence for the user; a
// Unicode map whose counts or offsets do not fit its subtable is refused
// as damage.  Nothing is left behind.
TEST_F(TtfTest, FontsWithoutAUsableMapAreRefused)
{
  const std::string good = ttfkitBuild(unicodeFont());
  const int segs = 5;  // the four segments and the final one
  auto sub = [](const std::string &f) { return ttfkitUnicodeMap(f); };
  ttfkitSpec none = unicodeFont();
  none.unicode.clear();
  struct {
    const char *what;
    std::string font;
    std::function<void(std::string &)> change;
    bool told;  // refused for want of a map, not as damage
  } cases[] = {
      {"no map at all", ttfkitBuild(none), [](std::string &) {}, true},
      {"a Windows symbol map", good, [](std::string &f) { ttfkitPut16(f, ttfkitTable(f, "cmap") + 6, 0); }, true},
      {"a Unicode map of format 6", good, [&](std::string &f) { ttfkitPut16(f, sub(f), 6); }, true},
      {"a length shorter than the header", good, [&](std::string &f) { ttfkitPut16(f, sub(f) + 2, 8); }, false},
      {"an odd segCountX2", good, [&](std::string &f) { ttfkitPut16(f, sub(f) + 6, 9); }, false},
      {"no segments", good, [&](std::string &f) { ttfkitPut16(f, sub(f) + 6, 0); }, false},
      {"segments past the length", good, [&](std::string &f) { ttfkitPut16(f, sub(f) + 6, 200); }, false},
      {"a length that cuts off the last id", good,
       [&](std::string &f) { ttfkitPut16(f, sub(f) + 2, 16 + 8 * segs + 6); }, false},
      {"an idRangeOffset past the subtable", good,
       [&](std::string &f) { ttfkitPut16(f, sub(f) + 16 + 6 * segs + 2, 0x7000); }, false},
      {"the subtable past the table", good,
       [&](std::string &f) { ttfkitPut16(f, ttfkitTable(f, "cmap") + 10, 0x4000); }, false},
  };
  int64_t before = memLiveBlocks();
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = c.font;
    c.change(bad);
    const char *why = "unset";
    ttfFontDef *f = ttfFontFromBytes((const uint8_t *)bad.data(), (int64_t)bad.size(), &why);
    EXPECT_EQ(f, nullptr);
    ttfFontFree(f);
    if (c.told)
      EXPECT_STREQ(why, "The font has no character map for this system's text\n"
                        "(neither a Macintosh Roman nor a Windows Unicode map).");
    else
      EXPECT_EQ(why, nullptr);
    EXPECT_EQ(memLiveBlocks(), before);
  }
}

// DejaVu Sans carries only Unicode maps: each cp1252 character gives the
// glyph FreeType gives for its code point, with FreeType's outline, and
// "Zo" gives the letters, not the .notdef box twice.
TEST_F(TtfTest, DejaVuSansReadsItsUnicodeMap)
{
  const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (access(path, R_OK) != 0)
    GTEST_SKIP() << "no " << path << " (Debian package fonts-dejavu-core)";
  ttfFontDef *font = ttfFontLoad(path);
  ASSERT_NE(font, nullptr);
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, path, 0, &face), 0);
  expectMapAsFreeType(font, face, true);
  int z = ttfCharToGlyph(font, 'Z'), o = ttfCharToGlyph(font, 'o');
  EXPECT_NE(z, 0);
  EXPECT_NE(o, 0);
  shapeSetDef *zo = ttfTextToShapes(font, "Zo", 0.05f);
  ASSERT_TRUE(zo && zo->count == 2);
  EXPECT_EQ(zo->shapes[0]->count, 1);  // Z
  EXPECT_EQ(zo->shapes[1]->count, 2);  // o and its hole
  EXPECT_NE(zo->shapes[0]->count, font->glyphs[0].count);
  shapeSetFree(zo);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ttfFontFree(font);
}

// Each case corrupts one thing of a well-formed font; all give NULL and
// leave no block behind.
TEST_F(TtfTest, MalformedFontsAreRefused)
{
  ttfkitGlyph g;
  g.contours = {ttfSquare(0, 0, 10), {{0, 0, 1}, {5, 5, 0}, {9, 0, 1}}};
  ttfkitGlyph comp;
  comp.raw = std::string("\xff\xff", 2) + std::string(8, '\0');
  ttfkitU16(comp.raw, 0x0021);  // words, more components
  comp.raw += std::string(6, '\0');
  ttfkitU16(comp.raw, 0x0000);  // last component: byte arguments
  comp.raw += std::string(4, '\0');
  ttfkitSpec spec = smallFont({g, comp}, {0, 1, 2});
  spec.kern = {{1, 2, -40}};
  const std::string good = ttfkitBuild(spec);
  ttfFontDef *ok = fromBytes(good);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->glyphs[2].count, 0);
  ttfFontFree(ok);

  int head = ttfkitTable(good, "head"), maxp = ttfkitTable(good, "maxp"), loca = ttfkitTable(good, "loca");
  int hhea = ttfkitTable(good, "hhea"), glyf = ttfkitTable(good, "glyf"), cmap = ttfkitTable(good, "cmap");
  int comp0 = glyf + ((uint8_t)good[loca + 4] << 8 | (uint8_t)good[loca + 5]) * 2;
  struct Case {
    const char *what;
    std::function<void(std::string &)> corrupt;
  } cases[] = {
      {"numTables past the file", [](std::string &f) { ttfkitPut16(f, 4, 200); }},
      {"a table past the file", [](std::string &f) { ttfkitPut16(f, 12 + 8, 0x7fff); }},
      {"a table longer than the file", [](std::string &f) { ttfkitPut16(f, 12 + 12, 0x7fff); }},
      {"no head", [](std::string &f) { f.replace(f.find("head"), 4, "xxxx"); }},
      {"head magic", [&](std::string &f) { f[head + 12] = 0; }},
      {"loca descending", [&](std::string &f) { ttfkitPut16(f, loca + 2, 0x40); }},
      {"loca past glyf", [&](std::string &f) { ttfkitPut16(f, loca + 6, 0x4000); }},
      {"loca entries missing", [&](std::string &f) { ttfkitPut16(f, maxp + 4, 300); }},
      {"points over maxp", [&](std::string &f) { ttfkitPut16(f, maxp + 6, 6); }},
      {"contours over maxp", [&](std::string &f) { ttfkitPut16(f, maxp + 8, 1); }},
      {"end points not increasing", [&](std::string &f) { ttfkitPut16(f, glyf + 12, 3); }},
      {"flag repeat past the points",
       [&](std::string &f) {
         f[glyf + 16] = 0x09;  // repeat the first flag ...
         f[glyf + 17] = 0x10;  // ... 16 more times
       }},
      {"instructions past the glyph", [&](std::string &f) { ttfkitPut16(f, glyf + 14, 0x100); }},
      {"coordinates past the glyph", [&](std::string &f) { ttfkitPut16(f, glyf + 14, 2); }},
      {"components past the glyph", [&](std::string &f) { ttfkitPut16(f, comp0 + 18, 0x0021); }},
      {"numberOfHMetrics 0", [&](std::string &f) { ttfkitPut16(f, hhea + 34, 0); }},
      {"hmtx too short", [&](std::string &f) { ttfkitPut16(f, hhea + 34, 100); }},
      {"cmap offset outside", [&](std::string &f) { ttfkitPut16(f, cmap + 10, 0x4000); }},
      {"cmap records past the table", [&](std::string &f) { ttfkitPut16(f, cmap + 2, 900); }},
      {"map bytes past the table", [](std::string &f) { ttfkitPut16(f, 12 + 14, 100); }},
  };
  int64_t before = memLiveBlocks();
  for (const Case &c : cases) {
    std::string bad = good;
    c.corrupt(bad);
    ttfFontDef *f = fromBytes(bad);
    EXPECT_EQ(f, nullptr) << c.what;
    ttfFontFree(f);
    EXPECT_EQ(memLiveBlocks(), before) << c.what;
  }
  // Every cut through the tables (the last is "name", 6 bytes).
  for (size_t n = 0; n < (size_t)ttfkitTable(good, "name") + 6; n++) {
    ttfFontDef *f = ttfFontFromBytes((const uint8_t *)good.data(), (int64_t)n);
    EXPECT_EQ(f, nullptr) << "cut at " << n;
    ttfFontFree(f);
  }
  EXPECT_EQ(memLiveBlocks(), before);
  EXPECT_EQ(ttfFontLoad("/nonexistent/font.ttf"), nullptr);
}

// Glyphs that claim far more points than their bytes hold are refused
// without memory taken for those points.
TEST_F(TtfTest, PointCountsBeyondTheGlyphBytes)
{
  ttfkitGlyph claim;
  claim.raw = std::string("\x00\x01", 2) + std::string(8, '\0');
  ttfkitU16(claim.raw, 65534);       // the last end point
  ttfkitU16(claim.raw, 0);           // no instructions
  claim.raw += "\x09\xff";          // one flag repeated: 256 points
  ttfkitSpec spec = smallFont(std::vector<ttfkitGlyph>(100, claim));
  std::string font = ttfkitBuild(spec);
  int maxp = ttfkitTable(font, "maxp");
  ttfkitPut16(font, maxp + 6, 65535);   // maxPoints
  ttfkitPut16(font, maxp + 8, 1);       // maxContours
  int64_t peak = memPeakAllocated();
  EXPECT_EQ(fromBytes(font), nullptr);
  EXPECT_LT(memPeakAllocated() - peak, (int64_t)1 << 20);
}

// A load that runs out of memory at any allocation gives NULL and leaves
// nothing behind, whether glyphs were read before it or not.
TEST_F(TtfTest, EachAllocationFailing)
{
  ttfkitGlyph ring, arcs;
  ring.contours = {ttfSquare(0, 0, 100), ttfSquare(20, 20, 60)};
  arcs.contours = {{{0, 100, 0}, {100, 0, 0}, {0, -100, 0}}, {{0, 0, 1}, {5, 9, 0}, {9, 0, 1}}};
  ttfkitSpec spec = smallFont({ring, arcs, ring}, std::vector<int>(80, 2));
  spec.kern = {{1, 2, -10}};
  std::string bytes = ttfkitBuild(spec);
  std::string unicode = ttfkitBuild(unicodeFont());
  testOomCases({{"ttfFontFromBytes", [&] {
                   ttfFontDef *f = fromBytes(bytes);
                   int ok = f && f->glyphs[3].count == 2 && f->glyphs[2].contours[0].count == 6;
                   ttfFontFree(f);
                   return ok;
                 }},
                {"ttfFontFromBytes, a Unicode map", [&] {
                   ttfFontDef *f = fromBytes(unicode);
                   int ok = f && ttfCharToGlyph(f, 'o') == 2;
                   ttfFontFree(f);
                   return ok;
                 }}});
}

// A pair count larger than its subtable is cut to the pairs it holds; a
// kerning table that cannot be used leaves the font without kerning.
TEST_F(TtfTest, KerningSubtables)
{
  ttfkitGlyph g;
  g.contours = {ttfSquare(0, 0, 10)};
  ttfkitSpec spec = smallFont({g, g}, {0, 1, 2});
  spec.kern = {{1, 2, -40}, {2, 1, 30}};
  std::string font = ttfkitBuild(spec);
  int kern = ttfkitTable(font, "kern");
  struct {
    const char *what;
    int offset, value, pairs;
  } cases[] = {
      {"as written", 0, -1, 2},
      {"count over the subtable", kern + 10, 9, 2},
      {"subtable shorter than its pairs", kern + 6, 14 + 6, 1},
      {"vertical", kern + 8, 0, 0},
      {"minimum values", kern + 8, 3, 0},
      {"format 2", kern + 8, 0x0201, 0},
      {"subtable length too short", kern + 6, 4, 0},
      {"subtables past the table", kern + 2, 5, 2},
  };
  for (const auto &c : cases) {
    std::string f = font;
    if (c.value >= 0)
      ttfkitPut16(f, c.offset, c.value);
    ttfFontDef *t = fromBytes(f);
    ASSERT_NE(t, nullptr) << c.what;
    EXPECT_EQ(t->kerning ? t->kerning->count : 0, c.pairs) << c.what;
    ttfFontFree(t);
  }
}

// Layout: glyph 1 a 100-unit square advancing 1000, glyph 2 a square of
// 200 advancing 1200, glyph 3 (space) empty advancing 500, glyph 4 the em
// square (M); kern (1, 2) = -100,
// (0, 2) = -300 (never applied), (3, 1) = 77.
class TtfLayoutTest : public TtfTest {
 protected:
  void SetUp() override
  {
    TtfTest::SetUp();
    ttfkitGlyph a, b, space;
    a.contours = {ttfSquare(0, 0, 100)};
    a.advance = 1000;
    b.contours = {ttfSquare(0, 0, 200)};
    b.advance = 1200;
    space.advance = 500;
    std::vector<int> map(128, 0);
    map['A'] = 1;
    map['V'] = 2;
    map[' '] = 3;
    map['M'] = 4;
    ttfkitGlyph em;  // a square of the em
    em.contours = {ttfSquare(0, 0, 2048)};
    ttfkitSpec spec = smallFont({a, b, space, em}, map);
    spec.kern = {{1, 2, -100}, {0, 2, -300}, {3, 1, 77}};
    font = fromBytes(ttfkitBuild(spec));
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override { ttfFontFree(font); }
  ttfFontDef *font = nullptr;
};

TEST_F(TtfLayoutTest, ShapesAlongTheLine)
{
  struct {
    const char *text;
    float scale;
    std::vector<float> minX;  // of each shape
  } cases[] = {
      {"A", 1.0f, {0}},
      {"A A", 1.0f, {0, 1000 + 500 + 77}},
      {" A", 1.0f, {0}},
      {"  AV", 1.0f, {0, 900}},
      {"AVA", 0.5f, {0, 450, 1050}},
      {"xV", 1.0f, {0}},        // unmapped x: glyph 0, no outline, dropped
      {"AxV", 1.0f, {0, 1500}}, // after glyph 0 (advance 500) no kerning
      {"M", 0.05f, {0}},
      {"   ", 1.0f, {}},
  };
  for (const auto &c : cases) {
    shapeSetDef *set = ttfTextToShapes(font, c.text, c.scale);
    ASSERT_NE(set, nullptr) << c.text;
    ASSERT_EQ(set->count, (int)c.minX.size()) << c.text;
    for (int i = 0; i < set->count; i++) {
      EXPECT_FLOAT_EQ(set->shapes[i]->minX, c.minX[i]) << c.text << " shape " << i;
      EXPECT_FLOAT_EQ(set->shapes[i]->minY, 0.0f) << c.text;
    }
    shapeSetFree(set);
  }
  // A scale of 0.05 turns the 2048-unit em into about 102 units.
  shapeSetDef *em = ttfTextToShapes(font, "M", 0.05f);
  EXPECT_NEAR(em->shapes[0]->maxY, 102.4f, 1e-3f);
  shapeSetFree(em);
  EXPECT_EQ(ttfTextToShapes(font, "", 1.0f), nullptr);
  EXPECT_EQ(ttfTextToShapes(font, nullptr, 1.0f), nullptr);
  EXPECT_EQ(ttfTextToShapes(nullptr, "A", 1.0f), nullptr);
}

TEST_F(TtfTest, VeraTextScale)
{
  NEED_VERA("Vera.ttf");
  ttfFontDef *vera = ttfFontLoad(veraPath("Vera.ttf").c_str());
  ASSERT_NE(vera, nullptr);
  shapeSetDef *av = ttfTextToShapes(vera, "AV", 0.05f);
  ASSERT_TRUE(av && av->count == 2);
  // The V starts one advance of A, kerned by -131, scaled by 0.05.
  shapeSetDef *v = ttfTextToShapes(vera, "V", 0.05f);
  EXPECT_NEAR(av->shapes[1]->minX - v->shapes[0]->minX, (1401 - 131) * 0.05f, 1e-3f);
  EXPECT_GT(av->shapes[0]->maxY, 60.0f);
  EXPECT_LT(av->shapes[0]->maxY, 102.4f);
  shapeSetFree(av);
  shapeSetFree(v);
  ttfFontFree(vera);
}

}  // namespace

#undef NEED_VERA
