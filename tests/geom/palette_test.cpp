// RGB gradient palettes: the 256-entry table, the point lookup with its
// wrapping, copies and the "palobj  " chunk (round trip and refused payloads).
#include <string.h>

#include "geomkit.h"
#include "palette.h"
#include "zvmem.h"

namespace {

// Checks RGB palettes from key list through table and lookup to chunk bytes and back. paletteOf
// accepts keys in any order, which lets the table builder meet spans that run backwards, while the
// reader is fed raw payloads and must refuse such damage itself. The caller owns every table,
// palette and key array it receives and frees it with the matching call.
class PaletteTest : public GeomTest {};

paletteDef *paletteOf(std::initializer_list<paletteColorDef> keys)
{
  paletteDef *p = paletteNew();
  // The default keys go first, since the array is replaced by one of the size needed.
  memFree(p->keys);
  p->count = (int)keys.size();
  p->keys = (paletteColorDef *)memCalloc(p->count, sizeof(paletteColorDef));
  int i = 0;
  for (const paletteColorDef &k : keys)
    p->keys[i++] = k;
  return p;
}

TEST_F(PaletteTest, TableAndLookup)
{
  paletteDef *grey = paletteNew();
  ASSERT_EQ(grey->count, 2);
  EXPECT_EQ(grey->selected, 0);
  int *t = paletteToTable(grey);
  for (int j = 0; j < 256; j++)
    ASSERT_EQ(t[j], j * 0x010101) << j;
  EXPECT_EQ(t[128], 0x808080);
  memFree(t);
  // Fractions are dropped inside the range, so 128.5 reads 128. Anything above 255 already counts
  // as outside: 255.5 wraps to position 0 and gives black, not white. Below zero, -1 and -257 both
  // land on 255.
  struct {
    float position;
    int colour;
  } rows[] = {
      {128.5f, 0x808080}, {-1, 0xffffff}, {256, 0x000000}, {255.5f, 0x000000},
      {255, 0xffffff},    {0, 0x000000},  {-257, 0xffffff}, {1e30f, 0x000000},
  };
  for (auto &r : rows)
    EXPECT_EQ(paletteGetColor(grey, r.position), r.colour) << r.position;

  // Uneven steps end short of the next key, which is then exact.
  paletteDef *blue = paletteOf({{0x000000, 0}, {0x0000ff, 3}, {0xff0000, 255}});
  t = paletteToTable(blue);
  EXPECT_EQ(t[0], 0);
  // Blue climbs 255 over three positions, 85 at a time.
  EXPECT_EQ(t[1], 85);
  EXPECT_EQ(t[2], 170);
  EXPECT_EQ(t[3], 255);
  // Red climbs 255 over 252 positions, which is no whole step, yet the last entry must be the
  // key's own colour.
  EXPECT_EQ(t[255], 0xff0000);
  memFree(t);
  // Keys out of order (a damaged file): that span is skipped, nothing overruns.
  paletteDef *bad = paletteOf({{0x000000, 0}, {0x0000ff, 200}, {0x00ff00, 100}, {0xffffff, 255}});
  t = paletteToTable(bad);
  // Only the two ends are pinned down; what lies between depends on which spans were usable.
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 0xffffff);
  memFree(t);

  EXPECT_EQ(paletteToTable(NULL), nullptr);
  EXPECT_EQ(paletteGetColor(NULL, 3), 0);
  EXPECT_EQ(paletteDup(NULL), nullptr);
  paletteFree(NULL);
  paletteEdit(grey);  // no palette window installed: nothing
  paletteFree(grey);
  paletteFree(blue);
  paletteFree(bad);
}

std::string paletteWritten(const paletteDef *p)
{
  return geomkitWritten([&](FILE *f) { return paletteChunkWrite(f, p); });
}

TEST_F(PaletteTest, ChunkRoundTripAndRefused)
{
  paletteDef *p = paletteOf({{0x102030, 0}, {0x405060, 77}, {0xffffff, 255}});
  p->selected = 2;
  paletteDef *copy = paletteDup(p);
  EXPECT_EQ(copy->selected, 2);
  // Separate key arrays let both palettes be freed at the end without a double free.
  EXPECT_NE(copy->keys, p->keys);
  std::string bytes = paletteWritten(copy);
  // Eight bytes per key, colour then position, after a four-byte count. The 12-byte header is not
  // included, hence 28 here and 40 for the whole chunk below.
  EXPECT_EQ(paletteChunkSize(p), 3 * 8 + 4);
  EXPECT_EQ(bytes.size(), 12u + 3 * 8 + 4);
  EXPECT_EQ(bytes.substr(0, 8), "palobj  ");
  paletteDef back = {};
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *in, chunkHeaderDef *h) { return paletteChunkRead(in, h, &back); }));
  EXPECT_EQ(back.count, 3);
  // The selection of 2 was never written.
  EXPECT_EQ(back.selected, 0);
  EXPECT_EQ(back.keys[1].colour, 0x405060);
  EXPECT_EQ(back.keys[1].position, 77);
  // Writing the record again compares every stored field at once.
  EXPECT_EQ(paletteWritten(&back), bytes);
  memFree(back.keys);

  // Counts are checked against the payload; a position past a byte is
  // refused (it would not be written back as read).
  auto be = [](int v) { return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v}; };
  // The bad positions are chosen so that their low byte looks right: 0x1ff cut to a byte is 255
  // and 0x10000 is 0. The range therefore has to be checked before the value is narrowed. The
  // short count has 24 bytes after it where two keys need 16.
  struct {
    const char *name;
    std::string payload;
    int ok;
  } rows[] = {
      {"two keys", be(2) + be(0) + be(0) + be(0xffffff) + be(0xff), 1},
      {"position past a byte", be(2) + be(0) + be(0) + be(0xffffff) + be(0x1ff), 0},
      {"position wrapping to 0", be(2) + be(0) + be(0x10000) + be(0xffffff) + be(0xff), 0},
      {"negative position", be(2) + be(0) + be(-1) + be(0xffffff) + be(0xff), 0},
      {"one key", be(1) + be(0) + be(0), 0},
      {"count past the payload", be(3) + be(0) + be(0) + be(0xffffff) + be(255), 0},
      {"count short of the payload", be(2) + std::string(24, '\0'), 0},
      {"negative count", be(-2) + std::string(16, '\0'), 0},
      {"huge count", be(0x7fffffff) + std::string(16, '\0'), 0},
      {"empty", "", 0},
  };
  for (auto &r : rows) {
    paletteDef q = {};
    int ok = geomkitRead(geomkitChunk("palobj  ", r.payload),
                         [&](FILE *in, chunkHeaderDef *h) { return paletteChunkRead(in, h, &q); });
    EXPECT_EQ(ok, r.ok) << r.name;
    if (ok) {
      // The one accepted row has two keys, so index 1 is its last and must sit at 255.
      EXPECT_EQ(q.keys[1].position, 255) << r.name;
      memFree(q.keys);
    } else {
      // A refused chunk must leave no allocation, as nothing is freed on this path.
      EXPECT_EQ(q.keys, nullptr) << r.name;
      EXPECT_EQ(q.count, 0) << r.name;
    }
  }
  paletteFree(copy);
  paletteFree(p);
}

}  // namespace
