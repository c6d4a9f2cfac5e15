// Palette builtins, run from a loaded script: the script's own colour and
// grey-level palettes, their keys added, removed and moved, the handles on
// keys that moved, iterators that follow the keys, and palettes left to the
// context.
#include <gtest/gtest.h>

#include "monopalette.h"
#include "palette.h"
#include "zvmkit.h"
#include "zvmpalette.h"

namespace {

// Script side of the tests: nearly every function forwards to one builtin, so a test can drive it
// by name and compare the result with the host's own record. The key and level functions free
// their iterator before returning, so the handle they give back must outlive the iterator it came
// from.
const char paletteSource[] = R"(
funcdef zvmPalette newPal(rgbColor a, rgbColor b) { return zvmPaletteNew(a, b); }
funcdef void add(zvmPalette p, rgbColor c, int pos) { zvmPaletteAddColor(p, c, pos); }
funcdef void del(zvmPalette p, int i) { zvmPaletteDelColor(p, i); }
funcdef zvmPaletteColorIterator keys(zvmPalette p) { return zvmPaletteGetColors(p); }
funcdef int count(zvmPaletteColorIterator it) { return zvmPaletteColorIteratorGetNumElems(it); }
funcdef zvmPaletteColor key(zvmPalette p, int i)
{
  vardef zvmPaletteColorIterator it;
  vardef zvmPaletteColor k;
  it = zvmPaletteGetColors(p);
  k = zvmPaletteColorIteratorNthElem(it, i);
  zvmPaletteColorIteratorFree(it);
  return k;
}
funcdef void move(zvmPaletteColor k, int pos) { zvmPaletteColorSetPosition(k, pos); }
funcdef int position(zvmPaletteColor k) { return zvmPaletteColorGetPosition(k); }
funcdef rgbColor colorAt(zvmPalette p, float pos) { return zvmPaletteGetColor(p, pos); }
funcdef void freePal(zvmPalette p) { zvmPaletteFree(p); }
funcdef zvmMonoPalette newMono(int a, int b) { return zvmMonoPaletteNew(a, b); }
funcdef void addLevel(zvmMonoPalette p, int level, int pos) { zvmMonoPaletteAddLevel(p, level, pos); }
funcdef void delLevel(zvmMonoPalette p, int i) { zvmMonoPaletteDelLevel(p, i); }
funcdef zvmPaletteLevel level(zvmMonoPalette p, int i)
{
  vardef zvmPaletteLevelIterator it;
  vardef zvmPaletteLevel k;
  it = zvmPaletteGetLevels(p);
  k = zvmPaletteLevelIteratorNthElem(it, i);
  zvmPaletteLevelIteratorFree(it);
  return k;
}
funcdef void setLevel(zvmPaletteLevel k, int v) { zvmPaletteLevelSetLevel(k, v); }
funcdef void moveLevel(zvmPaletteLevel k, int pos) { zvmPaletteLevelSetPosition(k, pos); }
funcdef int levelAt(zvmMonoPalette p, float pos) { return zvmMonoPaletteGetLevel(p, pos); }
funcdef void freeMono(zvmMonoPalette p) { zvmMonoPaletteFree(p); }
)";

// Each test makes its palettes through the script, then turns the returned word into the host
// record, so that a call's effect is checked in the key array itself and not only through another
// builtin.
class zvmPaletteTest : public zvmSceneTest {
 protected:
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    load(paletteSource);
  }
  paletteDef *pal(int32_t w) { return (paletteDef *)vmHandlePeek(&ctx->vm, w, ZVM_KIND_PALETTE); }
  monoPaletteDef *mono(int32_t w) { return (monoPaletteDef *)vmHandlePeek(&ctx->vm, w, ZVM_KIND_MONO_PALETTE); }
  // Positions in array order, not sorted, so the result also shows where a key was inserted and
  // whether a move reordered the array.
  std::vector<int> positions(const paletteDef *p)
  {
    std::vector<int> r;
    for (int i = 0; i < p->count; i++)
      r.push_back(p->keys[i].position);
    return r;
  }
};

TEST_F(zvmPaletteTest, ColourKeys)
{
  int32_t w = call("newPal", {0xFF0000, 0x0000FF});
  paletteDef *p = pal(w);
  ASSERT_TRUE(p);
  ASSERT_EQ(2, p->count);
  EXPECT_EQ(0xFF0000, p->keys[0].colour);
  EXPECT_EQ(0x0000FF, p->keys[1].colour);
  // The builtin takes a float, while call pushes plain words, so the position goes through fw to
  // keep its bit pattern.
  EXPECT_EQ(0xFF0000, call("colorAt", {w, fw(0)}));
  EXPECT_EQ(0x0000FF, call("colorAt", {w, fw(255)}));

  // The end positions take no key; a key at a taken position goes after.
  int32_t it = call("keys", {w});
  // Taken before any key is added, so that it refers to the old array when it is used again below.
  int32_t first = call("key", {w, 0});
  call("add", {w, 0x00FF00, 0});
  call("add", {w, 0x00FF00, 255});
  EXPECT_EQ(2, p->count);
  call("add", {w, 0x111111, 100});
  call("add", {w, 0x222222, 100});
  ASSERT_EQ(4, p->count);
  EXPECT_EQ((std::vector<int>{0, 100, 100, 255}), positions(p));
  EXPECT_EQ(0x222222, p->keys[2].colour);
  // The iterator follows the new array; a key handle from before is stale.
  EXPECT_EQ(4, call("count", {it}));
  // Emptying the error list here ensures that the stale handle reported next comes from the
  // position call alone.
  EXPECT_EQ("", takeError());
  call("position", {first});
  EXPECT_EQ(0u, takeError().find("Stale Handle"));

  // The end keys stay where they are and in the palette.
  call("del", {w, 0});
  call("del", {w, 3});
  EXPECT_EQ(4, p->count);
  // The handle is fetched afresh for each move, since one from before the additions would be
  // stale; the inner call finishes before the outer one pushes its arguments.
  call("move", {call("key", {w, 0}), 50});
  call("move", {call("key", {w, 3}), 50});
  EXPECT_EQ((std::vector<int>{0, 100, 100, 255}), positions(p));
  // A middle key moves without re-sorting; out of range it stays.
  call("move", {call("key", {w, 1}), 200});
  call("move", {call("key", {w, 2}), 300});
  EXPECT_EQ((std::vector<int>{0, 200, 100, 255}), positions(p));
  // The selected index follows its key: deleting index 1 (position 200) shifts the key at 100 from
  // index 2 to 1, and selected goes from 2 to 1 with it.
  p->selected = 2;
  call("del", {w, 1});
  EXPECT_EQ((std::vector<int>{0, 100, 255}), positions(p));
  EXPECT_EQ(1, p->selected);
  EXPECT_EQ(3, call("count", {it}));
  EXPECT_EQ("", takeError());

  // Freed, the iterator is empty and the palette word stale.
  call("freePal", {w});
  EXPECT_EQ(0, call("count", {it}));
  EXPECT_EQ("", takeError());
  call("freePal", {w});
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

TEST_F(zvmPaletteTest, GreyLevelKeys)
{
  // A level keeps only its low byte: 300 - 256 = 44. It wraps, where a material's shininess is
  // clamped to 255.
  int32_t w = call("newMono", {10, 300});
  monoPaletteDef *m = mono(w);
  ASSERT_TRUE(m);
  EXPECT_EQ(10, m->keys[0].level);
  EXPECT_EQ(44, m->keys[1].level);
  // An end key refuses a new position but does accept a new level.
  call("setLevel", {call("level", {w, 0}), 300});
  EXPECT_EQ(44, m->keys[0].level);
  EXPECT_EQ(44, call("levelAt", {w, fw(0)}));
  // Position 255 belongs to the end key, so this adds nothing; only the key at 128 brings the
  // count to 3.
  call("addLevel", {w, 200, 255});
  call("addLevel", {w, 200, 128});
  ASSERT_EQ(3, m->count);
  EXPECT_EQ(200, call("levelAt", {w, fw(128)}));
  call("moveLevel", {call("level", {w, 0}), 5});
  EXPECT_EQ(0, m->keys[0].position);
  // Index 2 is the end key and must be refused while three keys exist. With the two deletions
  // swapped, index 2 would be past the end and the refusal would go untested.
  call("delLevel", {w, 2});
  call("delLevel", {w, 1});
  EXPECT_EQ(2, m->count);
  call("freeMono", {w});
  EXPECT_EQ("", takeError());
}

TEST_F(zvmPaletteTest, DebuggerTexts)
{
  int32_t p = call("newPal", {0x123456, 0xABCDEF}), m = call("newMono", {7, 200});
  // Added before the table below takes its key handles, which would otherwise be stale when
  // printed. The new key sits at index 1, so index 2 is the end key, 0xABCDEF at 255.
  call("add", {p, 1, 9});
  const struct {
    const char *type;
    int32_t value;
    const char *text;
  } cases[] = {
      {"zvmPalette", p, "p\n  #col = 3"},
      {"zvmPaletteColor", call("key", {p, 2}), "p\n  col= 0xabcdef\n  pos=255"},
      {"zvmMonoPalette", m, "p\n  #col = 2"},
      {"zvmPaletteLevel", call("level", {m, 0}), "p\n  col= 0x000007\n  pos=0"},
      {"zvmPaletteLevel", 0, "p = NULL"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.text, printed(zvmPalettesDeclare, c.type, "p", c.value)) << c.type;
  EXPECT_EQ("", takeError());
}

TEST_F(zvmPaletteTest, PalettesLeftToTheScriptGoWithIt)
{
  // The word is dropped on purpose: from here only the script's context can release this palette.
  ASSERT_TRUE(pal(call("newPal", {1, 2})));
  int32_t w = call("newMono", {1, 2});
  call("addLevel", {w, 7, 9});
  ASSERT_TRUE(mono(w));
  modelScriptReset();  // the leak check sees the rest
}

}  // namespace
