// Grey-level palettes: the 256-byte table, the point lookup with its
// wrapping, copies and the "mpalobj " chunk; and the key order both palette
// readers insist on.
#include <math.h>
#include <string.h>

#include "geomkit.h"
#include "monopalette.h"
#include "palette.h"
#include "zvmem.h"

namespace {

// Checks grey palettes from key list to table, lookup and file bytes. greyOf builds a palette from
// literal keys without checking them, so damaged ones can be made too; the results are then
// compared with hand-computed levels or exact bytes. Tables, palettes and the keys a reader
// allocates belong to the test, which frees them. The last test turns one list of keys into both a
// grey and an RGB payload, so the two readers are held to the same rules.
class MonoPaletteTest : public GeomTest {};

// Each key is {level, position}. The caller releases the result with monoPaletteFree.
monoPaletteDef *greyOf(std::initializer_list<paletteLevelDef> keys)
{
  monoPaletteDef *p = monoPaletteNew();
  // A new palette already holds two keys, which would leak if the pointer were simply replaced.
  memFree(p->keys);
  p->count = (int)keys.size();
  p->keys = (paletteLevelDef *)memCalloc(p->count, sizeof(paletteLevelDef));
  int i = 0;
  for (const paletteLevelDef &k : keys)
    p->keys[i++] = k;
  return p;
}

// Big-endian bytes of a 32-bit value, as the chunks store it: 10 becomes 00 00 00 0a.
std::string be(int v)
{
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

TEST_F(MonoPaletteTest, TableAndLookup)
{
  monoPaletteDef *ramp = monoPaletteNew();
  ASSERT_EQ(ramp->count, 2);
  EXPECT_EQ(ramp->selected, 0);
  uint8_t *t = monoPaletteToTable(ramp);
  for (int j = 0; j < 256; j++)
    ASSERT_EQ(t[j], j) << j;
  memFree(t);

  monoPaletteDef *down = greyOf({{255, 0}, {0, 255}});
  monoPaletteDef *three = greyOf({{10, 0}, {20, 128}, {0, 255}});
  t = monoPaletteToTable(three);
  EXPECT_EQ(t[0], 10);
  // Halfway between 10 at 0 and 20 at 128: 10 + 10 * 64 / 128 = 15.
  EXPECT_EQ(t[64], 15);
  EXPECT_EQ(t[128], 20);
  EXPECT_EQ(t[255], 0);
  memFree(t);
  t = monoPaletteToTable(down);
  EXPECT_EQ(t[255], 0);
  memFree(t);

  // Fractions are cut toward zero, so -0.5 reads position 0 while -1 wraps to 255. NaN also reads
  // position 0, which is why the falling palette gives 255 for it. At 191.5 the position is 191
  // and the level 20 - 20 * 63 / 127, about 10.
  struct {
    const monoPaletteDef *palette;
    float position;
    int level;
  } rows[] = {
      {ramp, 100.7f, 100},  {ramp, 255, 255},    {ramp, -0.5f, 0},     {ramp, -1, 255},
      {ramp, 256, 0},       {ramp, -257, 255},   {ramp, 1e10f, 0},     {ramp, NAN, 0},
      {down, 255, 0},       {down, -0.5f, 255},  {down, NAN, 255},     {three, 64, 15},
      {three, 128, 20},     {three, 191.5f, 10}, {three, -1e10f, 10},
  };
  for (auto &r : rows)
    EXPECT_EQ(monoPaletteGetLevel(r.palette, r.position), r.level) << r.position;

  // Keys on one position or out of order (a damaged palette): those spans
  // are skipped, nothing divides by zero or overruns.
  monoPaletteDef *bad = greyOf({{0, 0}, {50, 100}, {90, 100}, {70, 40}, {255, 255}});
  t = monoPaletteToTable(bad);
  EXPECT_EQ(t[0], 0);
  // The first span alone would give 50 * 40 / 100 = 20 here.
  EXPECT_EQ(t[40], 70);  // the last span starts on its key
  EXPECT_EQ(t[255], 255);
  memFree(t);

  EXPECT_EQ(monoPaletteToTable(NULL), nullptr);
  EXPECT_EQ(monoPaletteGetLevel(NULL, 3), 0);
  EXPECT_EQ(monoPaletteDup(NULL), nullptr);
  monoPaletteFree(NULL);
  monoPaletteEdit(ramp);  // no palette window installed: nothing
  monoPaletteFree(ramp);
  monoPaletteFree(down);
  monoPaletteFree(three);
  monoPaletteFree(bad);
}

std::string monoWritten(const monoPaletteDef *p)
{
  return geomkitWritten([&](FILE *f) { return monoPaletteChunkWrite(f, p); });
}

TEST_F(MonoPaletteTest, ChunkRoundTrip)
{
  monoPaletteDef *p = greyOf({{12, 0}, {200, 77}, {31, 255}});
  // The selection follows a copy but is not part of the chunk, so it reads back as 0 below.
  p->selected = 2;
  monoPaletteDef *copy = monoPaletteDup(p);
  EXPECT_EQ(copy->selected, 2);
  EXPECT_NE(copy->keys, p->keys);
  monoPaletteFree(p);  // the copy owns its keys
  std::string bytes = monoWritten(copy);
  EXPECT_EQ(monoPaletteChunkSize(copy), 3 * 2 + 4);
  // Tag, payload size 10, key count 3, then a level and a position byte per key: 200 at 77 is c8
  // 4d. The explicit length 6 keeps the zero byte from ending the string early.
  EXPECT_EQ(bytes, std::string("mpalobj ", 8) + be(10) + be(3) + std::string("\x0c\x00\xc8\x4d\x1f\xff", 6));
  monoPaletteDef back = {};
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *in, chunkHeaderDef *h) { return monoPaletteChunkRead(in, h, &back); }));
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.selected, 0);
  EXPECT_EQ(back.keys[1].level, 200);
  EXPECT_EQ(back.keys[1].position, 77);
  EXPECT_EQ(monoWritten(&back), bytes);
  // The record itself is on the stack, so only its keys are freed.
  memFree(back.keys);
  monoPaletteFree(copy);
}

// One table over both readers: counts against the payload, and keys that
// do not increase from 0 to 255 are refused, leaving the record untouched.
TEST_F(MonoPaletteTest, BothReadersRefuseBadKeys)
{
  struct Key {
    int level, position;
  };
  // The delta makes the count disagree with the payload: two keys with -4 are written as -2. The
  // huge count also overflows 32 bits once multiplied by a key's size, so a check on the wrapped
  // product could let it through.
  struct {
    const char *name;
    std::vector<Key> keys;
    int countDelta;  // added to the count written, payload unchanged
    int ok;
  } rows[] = {
      {"two keys", {{0, 0}, {255, 255}}, 0, 1},
      {"three keys", {{0, 0}, {9, 8}, {255, 255}}, 0, 1},
      {"one key", {{0, 0}}, 0, 0},
      {"count past the payload", {{0, 0}, {255, 255}}, 1, 0},
      {"count short of the payload", {{0, 0}, {9, 8}, {255, 255}}, -1, 0},
      {"huge count", {{0, 0}, {255, 255}}, 0x7fffff00, 0},
      {"negative count", {{0, 0}, {255, 255}}, -4, 0},
      {"out of order", {{0, 0}, {9, 200}, {9, 100}, {255, 255}}, 0, 0},
      {"two on one position", {{0, 0}, {9, 100}, {9, 100}, {255, 255}}, 0, 0},
      {"not starting at 0", {{0, 1}, {255, 255}}, 0, 0},
      {"not ending at 255", {{0, 0}, {255, 254}}, 0, 0},
  };
  for (auto &r : rows) {
    std::string grey = be((int)r.keys.size() + r.countDelta), rgb = grey;
    for (const Key &k : r.keys) {
      grey += std::string{(char)k.level, (char)k.position};
      // The level is repeated in all three channels, 9 giving 0x090909, and colour and position
      // take four bytes each against one each in the grey chunk.
      rgb += be(k.level * 0x010101) + be(k.position);
    }
    monoPaletteDef m = {};
    int ok = geomkitRead(geomkitChunk("mpalobj ", grey),
                         [&](FILE *in, chunkHeaderDef *h) { return monoPaletteChunkRead(in, h, &m); });
    EXPECT_EQ(ok, r.ok) << "grey: " << r.name;
    // The record starts zeroed, so a non-null pointer after a refusal means the reader left an
    // allocation behind.
    EXPECT_EQ(m.keys != nullptr, ok == 1) << "grey: " << r.name;
    if (m.keys)
      memFree(m.keys);
    paletteDef c = {};
    ok = geomkitRead(geomkitChunk("palobj  ", rgb),
                     [&](FILE *in, chunkHeaderDef *h) { return paletteChunkRead(in, h, &c); });
    EXPECT_EQ(ok, r.ok) << "rgb: " << r.name;
    EXPECT_EQ(c.keys != nullptr, ok == 1) << "rgb: " << r.name;
    if (c.keys)
      memFree(c.keys);
  }
}

}  // namespace
