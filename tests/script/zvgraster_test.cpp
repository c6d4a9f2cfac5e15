// Colours, rasters and images through zvsrun --zvg programs; the files a
// script saves read back by outside decoders; handles that name nothing.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw.h"
#include "raster.h"
#include "zvgcolor.h"
#include "zvgraster.h"
#include "zvstring.h"
#include "zvgkit.h"
#include "zvsiter.h"

namespace {

class zvgRasterTest : public zvgTest {};

TEST_F(zvgRasterTest, ColourBuiltinsAndStringExtents)
{
  scriptRunResultDef r = zvgRun("colors.zvs");
  EXPECT_EQ(r.code, 0) << r.err;
  // SetRed 300 / -5 / on transparent, SetGreenFloat 0.5 truncated, SetBlueFloat
  // above 1, float setter on transparent, SetGreen keeps the others.
  EXPECT_EQ(r.out,
            "16725078 13398 0 32512 1057023 0 1212502 \n"
            // SetAlpha 200 -> transparent, (-1, 0) -> 0xFFFFFF, float 0.75 / 0.25;
            // GetAlphaFloat 255.0 only for transparent.
            "-1 16777215 -1 16777215 255 0 255 0\n"
            // Blend 0.25 = 0x3F00BF; 2.0 limited per channel.
            "4128959 16711680 0 11259375 \n"
            "18 52 86 0 1 0\n"
            // stringWidth / stringHeight of NULL are 0; "abc" in the default font.
            "0 0 21 15\n"
            "0\n");
}

// Reads a file through an outside decoder to PNM and decodes it; the test
// is skipped without the tool.
std::vector<uint32_t> decoded(const char *tool, const std::string &path, int *w, int *h)
{
  std::vector<uint32_t> px;
  std::string out = path + ".pnm";
  std::string cmd = std::string(tool) + (strcmp(tool, "djpeg") == 0 ? " -pnm " : " ") + "'" + path + "' > '" +
                    out + "' 2>/dev/null";
  if (system(cmd.c_str()) != 0 || !testPpmDecode(testReadFile(out), w, h, &px))
    px.clear();
  return px;
}

TEST_F(zvgRasterTest, RasterBuiltinsAndFiles)
{
  std::string dir;
  scriptRunResultDef r = zvgRun("rasters.zvs", {}, {}, &dir);
  // The last line reads a freed raster: its word is stale, a run-time error.
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("run-time error: Stale Handle (0x"), std::string::npos) << r.err;
  EXPECT_EQ(r.out,
            // (1, 2) set; (4, 0) and (-1, 0) outside: 0, nothing set.
            "16711680 0 1056816 0\n"
            // Width and height of NULL are 0.
            "000 43\n"
            // Sub cut at the right and bottom edges; Scale by nearest neighbour.
            "32 16711680\n"
            "86 16711680\n"
            // Dup is a copy.
            "16711680\n"
            // NULL and unreadable give NULL; NULL raster or name and an
            // unknown extension give false.
            "0000falsefalsefalse\n"
            "truetruetrue\n"
            // The saved BMP read back.
            "16711680 1056816\n"
            // The list and array of rasters.
            "288\n"
            // The freed raster's width, and main's result.
            "0\n"
            "0\n");
  // Outside decoders read the saved files with the pixels the script set.
  std::vector<uint32_t> want(12, 0x102030);
  want[1 + 2 * 4] = 0xFF0000;
  for (const char *tool : {"tgatoppm", "bmptoppm"}) {
    SCOPED_TRACE(tool);
    if (testFindTool(tool).empty()) {
      GTEST_SKIP() << tool << " (netpbm) is not installed";
    }
    int w = 0, h = 0;
    std::vector<uint32_t> px = decoded(tool, dir + (tool[0] == 't' ? "/r.tga" : "/r.bmp"), &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(px, want);
  }
  if (testFindTool("djpeg").empty())
    GTEST_SKIP() << "djpeg is not installed";
  int w = 0, h = 0;
  std::vector<uint32_t> px = decoded("djpeg", dir + "/j.jpg", &w, &h);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 16);
  // A flat colour survives JPEG within a few levels per channel.
  for (uint32_t p : px)
    for (int s = 0; s <= 16; s += 8)
      EXPECT_NEAR((int)((p >> s) & 0xFF), (int)((0x336699u >> s) & 0xFF), 4) << std::hex << p;
}

// The reference files ImageMagick made (tests/data/images) read through
// zvgRasterLoad, pixel for pixel as their netpbm decodings.
TEST_F(zvgRasterTest, LoadReadsReferenceFiles)
{
  scriptKitContext k;
  colorDrawDeclare(k.ctx);
  vmSyscallFn load = builtinFind("zvgRasterLoad")->host, freeR = builtinFind("zvgRasterFree")->host;
  for (const char *name : {"bmp24", "tga24rle", "pcx24"}) {
    SCOPED_TRACE(name);
    std::string base = testDataPath(std::string("images/") + name);
    std::string ext = name[0] == 'b' ? ".bmp" : name[0] == 't' ? ".tga" : ".pcx";
    int32_t path = scriptStringValue(k.ctx, scriptStringNew(k.ctx, (base + ext).c_str()));
    int32_t word = k(load, {path});
    rasterDef *got = zvgRasterOf(k.ctx, word);
    rasterDef *want = testPpmRead(base + ".expect.ppm");
    ASSERT_TRUE(got && want);
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    EXPECT_EQ(memcmp(got->pixels, want->pixels, (size_t)got->width * got->height * 4), 0);
    rasterFree(want);
    k(freeR, {word});
  }
  EXPECT_TRUE(scriptErrors().empty());
}

// Builtins called with words a script cannot write: a forged handle, a
// stale one, one of another kind.  Each is a run-time error and reads as
// nothing; none is dereferenced.
TEST_F(zvgRasterTest, ForgedStaleAndWrongKindWords)
{
  scriptKitContext k;
  colorDrawDeclare(k.ctx);
  auto fn = [](const char *name) {
    builtinDef *b = builtinFind(name);
    return b ? b->host : NULL;
  };
  vmSyscallFn width = fn("zvgRasterGetWidth"), freeR = fn("zvgRasterFree"), setPx = fn("zvgRasterSetPixel"),
              imgW = fn("zvgImageWidth"), imgFree = fn("zvgImageFree"), fromImg = fn("zvgRasterFromImage"),
              toImg = fn("zvgImageFromRaster");
  ASSERT_TRUE(width && freeR && setPx && imgW && imgFree && fromImg && toImg);
  int32_t r = k(fn("zvgRasterNew"), {5, 2, 0x123456});
  ASSERT_NE(r, 0);
  int32_t img = k(toImg, {r});
  ASSERT_NE(img, 0);
  EXPECT_EQ(k(imgW, {img}), 5);
  int32_t back = k(fromImg, {img});
  EXPECT_EQ(k(width, {back}), 5);
  EXPECT_TRUE(scriptErrors().empty());
  struct {
    vmSyscallFn fn;
    int32_t word;
    const char *error;
  } cases[] = {
      {width, 0x00ABCDEF, "Illegal Handle"},
      {width, img, "Wrong Handle Kind"},
      {imgW, r, "Wrong Handle Kind"},
      {setPx, 0x7F000001, "Illegal Handle"},
  };
  for (const auto &c : cases) {
    scriptErrors().clear();
    EXPECT_EQ(k(c.fn, {c.word, 0, 0, 0}), 0);
    ASSERT_EQ(scriptErrors().size(), 1u);
    EXPECT_NE(scriptErrors()[0].find(c.error), std::string::npos) << scriptErrors()[0];
  }
  k(freeR, {r});
  k(freeR, {back});
  k(imgFree, {img});
  scriptErrors().clear();
  EXPECT_EQ(k(width, {r}), 0);
  EXPECT_EQ(k(imgW, {img}), 0);
  ASSERT_EQ(scriptErrors().size(), 2u);
  EXPECT_NE(scriptErrors()[0].find("Stale Handle"), std::string::npos);
  EXPECT_EQ(findImage(1), nullptr);
}

}  // namespace
