// Image codecs: committed fixtures against their reference decodes, our
// writers against our readers and the reference readers, refused and hostile
// input, and writers that cannot write.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <math.h>
#include <spawn.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imgfile.h"
#include "raster.h"
#include "testkit.h"

// Exercises the raster readers and writers end to end. Pictures come from stored image files, from
// generated rasters, or from byte strings built or altered in memory. Results are compared pixel
// by pixel through sameAsPnm, by exact file bytes, or by an error bound where colours are lost.
// Programs started through runTool give a second opinion, and checks that need them are skipped
// when they are not installed. Writers report 1 or 0, readers return a raster or null, and the
// test that receives a raster frees it. Tests that write files do so under a testTempDir name of
// their own.
extern char **environ;

namespace {

std::string fixture(const std::string &name) { return testDataPath("images/" + name); }

// A decoded P5/P6 file scaled to 8 bits per channel as 0x00RRGGBB words.
struct Pnm {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

bool readPnm(const std::string &bytes, Pnm *out)
{
  return testPpmDecode(bytes, &out->width, &out->height, &out->pixels);
}

// Compares a raster with a PNM; reports the first differing pixel.
::testing::AssertionResult sameAsPnm(const rasterDef *r, const Pnm &p)
{
  // A null raster becomes an ordinary failure, so callers can pass a loader's result straight in
  // without asserting on it first.
  if (!r)
    return ::testing::AssertionFailure() << "no raster";
  // The sizes must agree before the loop runs, because one index i walks both pixel arrays.
  if (r->width != p.width || r->height != p.height)
    return ::testing::AssertionFailure()
           << "size " << r->width << "x" << r->height << ", expected " << p.width << "x" << p.height;
  for (int i = 0; i < p.width * p.height; i++)
    if (r->pixels[i] != p.pixels[i]) {
      char msg[128];
      // The flat index is turned back into coordinates: with a width of 7, index 16 is reported as
      // pixel (2, 2).
      snprintf(msg, sizeof msg, "pixel (%d, %d) is %06x, expected %06x", i % p.width, i / p.width,
               r->pixels[i], p.pixels[i]);
      return ::testing::AssertionFailure() << msg;
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameRaster(const rasterDef *a, const rasterDef *b)
{
  if (!a || !b)
    return ::testing::AssertionFailure() << "missing raster";
  // Copies b into a Pnm so that both comparisons share one loop. b is therefore the expected side
  // in the failure message and a the actual one.
  Pnm p;
  p.width = b->width;
  p.height = b->height;
  p.pixels.assign(b->pixels, b->pixels + (size_t)b->width * b->height);
  return sameAsPnm(a, p);
}

// ---- Reference tools -----------------------------------------------------------

// Runs a tool with its standard output sent to outPath; its exit status, or -1.
int runTool(std::vector<std::string> args, const std::string &outPath)
{
  // argv holds pointers into the strings of args, which is taken by value so that they are
  // writable and stay alive until the spawn. The closing NULL marks the end of the list for the
  // new process.
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(&a[0]);
  argv.push_back(NULL);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Descriptor 1 is opened on outPath inside the child, so a tool that prints its result needs no
  // shell redirection. Error output is discarded.
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  // The p variant searches PATH, so callers pass bare tool names. It returns an error number
  // directly, with 0 for success.
  int rc = posix_spawnp(&pid, argv[0], &fa, NULL, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0)
    return -1;
  int status;
  // WEXITSTATUS only has meaning after a normal exit, so a tool killed by a signal is reported as
  // -1 and cannot pass for a status of 0.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test itself. The name must be a string literal, since it is joined to the neighbouring literals.
// Use it before allocating rasters, because the return skips the frees at the end of the test.
#define REQUIRE_TOOL(name)                                                      \
  if (!!testFindTool(name).empty())                                                          \
  GTEST_SKIP() << "reference tool " name " is not installed; install the "    \
                  "packages of tools/apt-test-packages.txt to run this check"

// A 7 x 5 picture with runs, 35 pixels of 21 colours, bits 24-31 clear.
rasterDef *testPicture()
{
  // Halving x gives pairs of equal pixels with a single one at the end of the row, and row 1 is
  // one run of seven. The largest sum is 3 * 0x402010 + 4 * 0x0F1E2D = 0xFCD8E4, so nothing
  // carries into bits 24-31.
  rasterDef *r = rasterNew(7, 5, 0);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++)
      r->pixels[y * 7 + x] = y == 1 ? 0x3366CCu : (uint32_t)((x / 2) * 0x402010 + y * 0x0F1E2D);
  return r;
}

// ---- Fixtures against the reference decodes ---------------------------------------

TEST(Codec, FixturesDecodeLikeTheReference)
{
  // Each pair is an encoded file and the decode it must match exactly, the JPEG files included.
  static const char *cases[][2] = {
      {"pcx8.pcx", "pcx8.expect.ppm"},           {"pcx24.pcx", "pcx24.expect.ppm"},
      {"tga8.tga", "tga8.expect.ppm"},           {"tga8rle.tga", "tga8rle.expect.ppm"},
      {"tga16.tga", "tga16.expect.ppm"},         {"tga16rle.tga", "tga16rle.expect.ppm"},
      {"tga24.tga", "tga24.expect.ppm"},         {"tga24top.tga", "tga24top.expect.ppm"},
      {"tga24rle.tga", "tga24rle.expect.ppm"},   {"tga32.tga", "tga32.expect.ppm"},
      {"tga32rle.tga", "tga32rle.expect.ppm"},   {"bmp8.bmp", "bmp8.expect.ppm"},
      {"bmp8v5.bmp", "bmp8v5.expect.ppm"},       {"bmp24.bmp", "bmp24.expect.ppm"},
      {"bmp24topdown.bmp", "bmp24topdown.expect.ppm"}, {"bmp32.bmp", "bmp32.expect.ppm"},
      {"gif.gif", "gif.expect.ppm"},             {"gifnoise.gif", "gifnoise.expect.ppm"},
      {"gifinterlaced.gif", "gifinterlaced.expect.ppm"},
      {"giflocal.gif", "giflocal.expect.ppm"},   {"gifmulti.gif", "gifmulti.expect.ppm"},
      {"jpgcolor.jpg", "jpgcolor.expect.pnm"},   {"jpggrey.jpg", "jpggrey.expect.pnm"},
      {"jpgprogressive.jpg", "jpgprogressive.expect.pnm"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c[0]);
    Pnm expect;
    ASSERT_TRUE(readPnm(testReadFile(fixture(c[1])), &expect));
    rasterDef *r = rasterLoad(fixture(c[0]).c_str());
    // An EXPECT rather than an ASSERT, so a mismatch still frees the raster and the remaining
    // fixtures are tried.
    EXPECT_TRUE(sameAsPnm(r, expect));
    rasterFree(r);
  }
}

TEST(Codec, UnsupportedContentGivesABlackRasterOfTheRightSize)
{
  // RLE-compressed BMP and a CMYK JPEG are read as black.
  for (const char *name : {"bmp8rle.bmp", "jpgcmyk.jpg"}) {
    SCOPED_TRACE(name);
    rasterDef *r = rasterLoad(fixture(name).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(7, r->width);
    EXPECT_EQ(5, r->height);
    for (int i = 0; i < 35; i++)
      EXPECT_EQ(0u, r->pixels[i]);
    rasterFree(r);
  }
}

TEST(Codec, BmpIndexedKeepsPaletteIndices)
{
  std::string bytes = testReadFile(fixture("bmp8v5.bmp"));
  // In this mode a pixel word holds a palette index instead of a colour.
  rasterDef *r = bmpReadIndexed(fixture("bmp8v5.bmp").c_str());
  ASSERT_TRUE(r);
  // The pixel rows start at the data offset; the bottom row comes first.
  uint32_t off = (uint8_t)bytes[10] | (uint8_t)bytes[11] << 8;
  // The first stored byte belongs to the bottom left pixel, which in a top-down 7 x 5 raster is
  // index 4 * 7 = 28. The casts to uint8_t keep bytes above 127 from turning negative.
  EXPECT_EQ((uint8_t)bytes[off], r->pixels[4 * 7]);
  // A colour word that slipped through would be far larger than this bound; even the dark grey
  // 0x010101 is 65793.
  for (int i = 0; i < 35; i++)
    EXPECT_LT(r->pixels[i], 25u);
  rasterFree(r);
}

// ---- Dispatch -------------------------------------------------------------------

TEST(Codec, ExtensionsChooseTheCodecInOneCaseOnly)
{
  std::string dir = testTempDir("ext");
  // Every name in the table gets the same valid JPEG bytes, so a refusal to load can only come
  // from the name.
  std::string jpg = testReadFile(fixture("jpgcolor.jpg"));
  rasterDef *pic = testPicture();
  struct {
    const char *name;
    bool loads, saves;
  } cases[] = {
      {"a.jpg", true, true},   {"a.JPG", true, true},   {"a.jpeg", true, false},
      {"a.JPEG", true, false}, {"a.Jpg", false, false}, {"a.jPEG", false, false},
      {"noext", false, false}, {"a.png", false, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = dir + "/" + c.name;
    ASSERT_TRUE(testWriteFile(p, jpg));
    // Loading comes before saving because rasterSave writes to the same path and may replace the
    // JPEG bytes under test.
    rasterDef *r = rasterLoad(p.c_str());
    EXPECT_EQ(c.loads, r != NULL);
    // Rows that must not load pass null here, so the test relies on rasterFree accepting it.
    rasterFree(r);
    EXPECT_EQ(c.saves, rasterSave(pic, p.c_str()) == 1);
  }
  // GIF is read only, TIFF written only.
  EXPECT_EQ(0, rasterSave(pic, (dir + "/a.gif").c_str()));
  for (const char *name : {"a.tif", "a.TIF", "a.tiff", "a.TIFF"}) {
    std::string p = dir + "/" + name;
    EXPECT_EQ(1, rasterSave(pic, p.c_str())) << name;
    // The file was written a line earlier, so null here means there is no reader for the
    // extension, not that the file is absent.
    EXPECT_EQ(NULL, rasterLoad(p.c_str())) << name;
  }
  rasterFree(pic);
}

// ---- Writers ------------------------------------------------------------------------

TEST(Codec, WrittenFilesReadBackIdentically)
{
  std::string dir = testTempDir("roundtrip");
  rasterDef *pic = testPicture();
  // PCX can be compared exactly even though it stores a palette: 35 pixels cannot have more than
  // 256 colours, so each colour gets an entry.
  for (const char *name : {"a.pcx", "a.tga", "a.bmp", "A.PCX"}) {
    SCOPED_TRACE(name);
    std::string p = dir + "/" + name;
    ASSERT_EQ(1, rasterSave(pic, p.c_str()));
    rasterDef *back = rasterLoad(p.c_str());
    EXPECT_TRUE(sameRaster(back, pic));
    rasterFree(back);
  }
  // JPEG is lossy: the same size comes back.
  std::string p = dir + "/a.jpg";
  ASSERT_EQ(1, jpegWrite(pic, p.c_str()));
  rasterDef *back = jpegRead(p.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(7, back->width);
  EXPECT_EQ(5, back->height);
  rasterFree(back);
  rasterFree(pic);
}

TEST(Codec, WrittenFilesReadByTheReferenceReaders)
{
  REQUIRE_TOOL("pcxtoppm");
  REQUIRE_TOOL("tgatoppm");
  REQUIRE_TOOL("bmptoppm");
  REQUIRE_TOOL("tifftopnm");
  std::string dir = testTempDir("reference");
  rasterDef *pic = testPicture();
  struct {
    const char *file, *tool;
  } cases[] = {{"a.pcx", "pcxtoppm"}, {"a.tga", "tgatoppm"}, {"a.bmp", "bmptoppm"}, {"a.tif", "tifftopnm"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::string p = dir + "/" + c.file, out = p + ".ppm";
    ASSERT_EQ(1, rasterSave(pic, p.c_str()));
    // The exit status is checked before the output is parsed, so a tool that rejects the file is
    // reported as such and not as a pixel mismatch.
    ASSERT_EQ(0, runTool({c.tool, p}, out));
    Pnm got;
    ASSERT_TRUE(readPnm(testReadFile(out), &got));
    EXPECT_TRUE(sameAsPnm(pic, got));
  }
  rasterFree(pic);
}

TEST(Codec, TiffMatchesTheFixedLayout)
{
  std::string dir = testTempDir("tiff");
  rasterDef *one = rasterNew(1, 1, 0x102030);
  std::string p = dir + "/one.tif";
  ASSERT_EQ(1, tiffWrite(one, p.c_str()));
  std::string b = testReadFile(p);
  // 8 header bytes, 3 pixel bytes, a pad byte, then the directory at 12.
  ASSERT_EQ(208u, b.size());
  // Little-endian mark, directory offset 12, the pixel in RGB order, the pad byte and the entry
  // count 0x0e. The explicit length is needed because the literal contains zero bytes, which would
  // otherwise end the string early.
  EXPECT_EQ(std::string("II*\0\x0c\0\0\0\x10\x20\x30\0\x0e\0", 14), b.substr(0, 14));
  rasterFree(one);

  // The skip comes after the byte checks and after the first raster is freed, so the layout is
  // tested on machines without libtiff tools too.
  if (testFindTool("tiffinfo").empty() || testFindTool("tiff2rgba").empty())
    GTEST_SKIP() << "libtiff tools (tiffinfo, tiff2rgba) are not installed";
  rasterDef *pic = testPicture();
  p = dir + "/pic.tif";
  ASSERT_EQ(1, tiffWrite(pic, p.c_str()));
  std::string info = dir + "/info.txt";
  ASSERT_EQ(0, runTool({"tiffinfo", p}, info));
  std::string text = testReadFile(info);
  EXPECT_NE(std::string::npos, text.find("Image Width: 7 Image Length: 5"));
  EXPECT_NE(std::string::npos, text.find("RGB color"));
  // tiff2rgba writes its image to the file named in its arguments, so its standard output is only
  // a log.
  EXPECT_EQ(0, runTool({"tiff2rgba", p, dir + "/rgba.tif"}, dir + "/rgba.log"));
  rasterFree(pic);
}

TEST(Codec, JpegWrittenIsDecodedByDjpegLikeOurReader)
{
  REQUIRE_TOOL("djpeg");
  std::string dir = testTempDir("djpeg");
  rasterDef *pic = testPicture();
  std::string p = dir + "/a.jpg";
  ASSERT_EQ(1, jpegWrite(pic, p.c_str()));
  // Without an output name djpeg prints the picture to standard output, which runTool stores
  // beside the JPEG.
  ASSERT_EQ(0, runTool({"djpeg", "-pnm", p}, p + ".ppm"));
  Pnm ref;
  ASSERT_TRUE(readPnm(testReadFile(p + ".ppm"), &ref));
  rasterDef *ours = jpegRead(p.c_str());
  // The comparison is exact although JPEG is lossy: both sides decode the same file, so only
  // differences between the decoders can show up.
  EXPECT_TRUE(sameAsPnm(ours, ref));
  rasterFree(ours);
  rasterFree(pic);
}

TEST(Codec, WritersFailOnAFullDeviceOrAnUnwritablePath)
{
  std::string dir = testTempDir("nowrite");
  rasterDef *pic = testPicture();
  // The alpha plane has the picture's size on purpose. tgaWriteRgba also returns 0 for planes of
  // different sizes, which would hide the failure meant here.
  morasterDef *alpha = morasterNew(7, 5, 128);
  // Three different failures: /dev/full can be opened but refuses the data, the second path lies
  // in a directory that does not exist, and the third is itself a directory. The first is caught
  // only by a writer that checks the outcome of its writes.
  std::vector<std::string> paths = {"/dev/full", dir + "/missing/dir/x", dir};
  for (const std::string &p : paths) {
    SCOPED_TRACE(p);
    EXPECT_EQ(0, pcxWrite(pic, p.c_str()));
    EXPECT_EQ(0, tgaWrite(pic, p.c_str()));
    EXPECT_EQ(0, tgaWriteRgba(pic, alpha, p.c_str()));
    EXPECT_EQ(0, bmpWrite(pic, p.c_str()));
    EXPECT_EQ(0, tiffWrite(pic, p.c_str()));
    EXPECT_EQ(0, jpegWrite(pic, p.c_str()));
  }
  morasterFree(alpha);
  rasterFree(pic);
}

TEST(Codec, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
  std::string dir = testTempDir("keep");
  std::string p = dir + "/keep.jpg";
  // The old content is a recognisable marker, so the checks below can tell an untouched file from
  // a replaced or emptied one.
  ASSERT_TRUE(testWriteFile(p, "old"));
  // libjpeg refuses widths over 65500: the error returns 0, the process lives.
  rasterDef *wide = rasterNew(65501, 1, 0);
  EXPECT_EQ(0, jpegWrite(wide, p.c_str()));
  rasterFree(wide);
  EXPECT_EQ("old", testReadFile(p));
  // A successful write replaces it.
  rasterDef *pic = testPicture();
  EXPECT_EQ(1, jpegWrite(pic, p.c_str()));
  EXPECT_NE("old", testReadFile(p));
  rasterFree(pic);
  // No temporary file is left beside it.
  int entries = 0;
  // Names starting with a dot are left out, among them the "." and ".." entries, so keep.jpg alone
  // gives a count of 1.
  DIR *d = opendir(dir.c_str());
  ASSERT_TRUE(d);
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.')
      entries++;
  closedir(d);
  EXPECT_EQ(1, entries);
}

TEST(Codec, WriterLayouts)
{
  std::string dir = testTempDir("layout");
  // BMP: 54-byte header, rows bottom first, each padded to 12 bytes.
  rasterDef *r = rasterNew(3, 2, 0);
  for (int i = 0; i < 3; i++) {
    // Row 0 is the top row and indices 3 to 5 are the bottom one, so the two colours show which
    // row is written first.
    r->pixels[i] = 0x010203;
    r->pixels[3 + i] = 0x0A0B0C;
  }
  std::string p = dir + "/a.bmp";
  ASSERT_EQ(1, bmpWrite(r, p.c_str()));
  std::string b = testReadFile(p);
  // Three pixels take 9 bytes and are padded to 12, so two rows after the header make 78 bytes.
  ASSERT_EQ(54u + 2 * 12, b.size());
  // The bottom row 0x0A0B0C comes first, with each pixel stored as blue, green, red, followed by
  // three zero pad bytes.
  EXPECT_EQ(std::string("\x0c\x0b\x0a\x0c\x0b\x0a\x0c\x0b\x0a\0\0\0", 12), b.substr(54, 12));
  rasterFree(r);

  // TGA: the transparent marker is written as white.
  r = rasterNew(2, 1, RASTER_TRANSPARENT);
  r->pixels[1] = 0x123456;
  p = dir + "/a.tga";
  ASSERT_EQ(1, tgaWrite(r, p.c_str()));
  rasterDef *back = tgaRead(p.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(0xFFFFFFu, back->pixels[0]);
  EXPECT_EQ(0x123456u, back->pixels[1]);
  // An 18-byte header and two 3-byte pixels: 24 bytes with nothing after them.
  EXPECT_EQ(18u + 6, testReadFile(p).size());
  rasterFree(back);
  rasterFree(r);

  // 32-bit TGA: colour then alpha, top row first.
  r = rasterNew(1, 1, 0x112233);
  morasterDef *a = morasterNew(1, 1, 0x44);
  ASSERT_EQ(1, tgaWriteRgba(r, a, p.c_str()));
  b = testReadFile(p);
  ASSERT_EQ(22u, b.size());
  // Byte 16 is the pixel depth. Bit 0x20 of byte 17 says that the top row is stored first.
  EXPECT_EQ(32, b[16]);
  EXPECT_EQ(0x20, b[17]);
  EXPECT_EQ(std::string("\x33\x22\x11\x44"), b.substr(18));
  // A 2 x 1 alpha plane does not fit a 1 x 1 picture. That and missing planes must be refused with
  // 0.
  morasterDef *other = morasterNew(2, 1, 0);
  EXPECT_EQ(0, tgaWriteRgba(r, other, p.c_str()));
  EXPECT_EQ(0, tgaWriteRgba(NULL, NULL, p.c_str()));
  morasterFree(other);
  morasterFree(a);
  rasterFree(r);
}

TEST(Codec, PcxRunsAndPalette)
{
  std::string dir = testTempDir("pcx");
  std::string p = dir + "/a.pcx";
  struct {
    int width;
    uint32_t left, rest;     // first pixel, then the others
    std::string row;         // the encoded row
  } cases[] = {
      // 70 equal bytes: a run of 63 and a run of 7.
      {70, 0x808080, 0x808080, std::string("\xff\0\xc7\0", 4)},
      // Index 0 is the most used colour; a lone index of 1 is below 192.
      {3, 0x123456, 0x654321, std::string("\x01\xc2\0", 3)},
  };
  for (auto &c : cases) {
    rasterDef *r = rasterNew(c.width, 1, c.rest);
    r->pixels[0] = c.left;
    ASSERT_EQ(1, pcxWrite(r, p.c_str()));
    std::string b = testReadFile(p);
    // After the 128-byte header and the row come 769 bytes: the marker 12 and 256 palette entries
    // of 3 bytes. The row of width 3 has no pad byte.
    ASSERT_EQ(128 + c.row.size() + 769, b.size());
    EXPECT_EQ(c.row, b.substr(128, c.row.size()));
    EXPECT_EQ(12, b[128 + c.row.size()]);
    rasterFree(r);
  }
  // Indices of 192 and more are written as runs of one.
  rasterDef *r = rasterNew(201, 1, 0);
  // 201 different greys use the indices 0 to 200. Written bare, index 200 (0xC8) would be read as
  // a run of 8, so it needs a count byte of its own in front.
  for (int i = 0; i < 201; i++)
    r->pixels[i] = (uint32_t)i * 0x010101u;
  ASSERT_EQ(1, pcxWrite(r, p.c_str()));
  rasterDef *back = pcxRead(p.c_str());
  EXPECT_TRUE(sameRaster(back, r));
  rasterFree(back);
  rasterFree(r);

  // Version 5 without the 12 marker: colours come from the header palette.
  std::string b(128, '\0');
  // The fields describe a run-length coded picture of 8 bits and one plane. The last column is 1
  // and the last row 0, so it is 2 x 1, with 2 bytes per line.
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[8] = 1, b[65] = 1, b[66] = 2;
  // The header palette starts at offset 16, so entry 1 lies at 19. Entry 2 stays zero, and the
  // pixel bytes 1 and 2 therefore decode to 0x112233 and black.
  b[16 + 3] = 0x11, b[16 + 4] = 0x22, b[16 + 5] = 0x33;
  b += std::string("\x01\x02\x07", 3);
  ASSERT_TRUE(testWriteFile(p, b));
  back = pcxRead(p.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(0x112233u, back->pixels[0]);
  EXPECT_EQ(0u, back->pixels[1]);
  rasterFree(back);
}

// A 2048 x 2048 picture like a photograph: smooth shading, a few shapes and
// sensor-like noise, hundreds of thousands of colours.
rasterDef *photoLike()
{
  const int n = 2048;
  rasterDef *r = rasterNew(n, n, 0);
  // A fixed seed gives the same picture on each run, so the error bounds do not vary. The
  // generator relies on unsigned arithmetic wrapping at 32 bits.
  uint32_t seed = 12345;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      seed = seed * 1103515245u + 12345u;
      // Bits from 16 up are used because the low bits of such a generator repeat after short
      // periods. The result lies between -4 and 4.
      int noise = (int)((seed >> 16) % 9) - 4;
      double fx = x / (double)n, fy = y / (double)n;
      double sky = fy < 0.4 ? 1 : 0, disc = (fx - 0.6) * (fx - 0.6) + (fy - 0.55) * (fy - 0.55) < 0.04 ? 1 : 0;
      int cr = (int)(40 + 150 * fx * (1 - sky) + 90 * sky + 100 * disc + 20 * sin(fy * 17));
      int cg = (int)(60 + 120 * fy * (1 - sky) + 150 * sky * (1 - fy) + 30 * disc + 15 * cos(fx * 11));
      int cb = (int)(50 + 60 * fx * fy + 190 * sky - 40 * disc + 25 * sin((fx + fy) * 9));
      // The same noise goes to all three channels of a pixel. Clamping to 0..255 keeps a channel
      // from spilling into its neighbour when the three are shifted together.
      auto ch = [&](int v) { return (uint32_t)std::min(255, std::max(0, v + noise)); };
      r->pixels[(int64_t)y * n + x] = ch(cr) << 16 | ch(cg) << 8 | ch(cb);
    }
  return r;
}

// Root mean square channel difference of two rasters of one size.
double rmsError(const uint32_t *a, const uint32_t *b, int64_t n)
{
  // The sum covers three channels per pixel, hence the division by 3n; bits 24-31 are ignored. One
  // pixel that is off by 3 in a single channel gives sqrt(9 / 3), about 1.73. n must not be 0.
  double sum = 0;
  for (int64_t i = 0; i < n; i++)
    for (int shift = 0; shift <= 16; shift += 8) {
      int d = (int)((a[i] >> shift) & 255) - (int)((b[i] >> shift) & 255);
      sum += d * d;
    }
  return sqrt(sum / (3.0 * n));
}

// Colours left out of the palette used to come back as entry 0: a photograph
// turned almost entirely into one colour.  Now each takes its nearest entry
// and the picture stays close to the original, in the range of what
// ImageMagick's own 256-colour reduction gives.
TEST(Codec, PcxOfAPhotographStaysCloseToIt)
{
  std::string dir = testTempDir("pcxphoto");
  rasterDef *r = photoLike();
  std::string p = dir + "/photo.pcx";
  ASSERT_EQ(1, pcxWrite(r, p.c_str()));
  rasterDef *back = pcxRead(p.c_str());
  ASSERT_TRUE(back);
  int64_t n = (int64_t)r->width * r->height;
  double ours = rmsError(r->pixels, back->pixels, n);
  EXPECT_LT(ours, 12.0) << "channel RMS error of the written picture";
  // No colour takes over the picture.
  colorTableDef *used = rasterColorTable(back);
  // Entry 0 is the most used colour. With 4194304 pixels it must stay below 209715 uses, a
  // twentieth of the picture.
  EXPECT_LT(used->entries[0].uses, n / 20);
  colorTableFree(used);
  if (testFindTool("convert").empty()) {
    printf("ImageMagick's convert is not installed: skipping the comparison with its 256-colour reduction\n");
  } else {
    std::string ppm = dir + "/photo.ppm", quant = dir + "/quant.ppm";
    std::string bytes = "P6\n2048 2048\n255\n";
    for (int64_t i = 0; i < n; i++) {
      // A P6 file stores red, green and blue as single bytes, so the word is written from its high
      // channel down.
      bytes += (char)(r->pixels[i] >> 16);
      bytes += (char)(r->pixels[i] >> 8);
      bytes += (char)r->pixels[i];
    }
    ASSERT_TRUE(testWriteFile(ppm, bytes));
    // The output name ppm:- sends the reduced picture to standard output, which runTool stores in
    // quant.
    ASSERT_EQ(0, runTool({"convert", ppm, "-colors", "256", "ppm:-"}, quant));
    Pnm ref;
    ASSERT_TRUE(readPnm(testReadFile(quant), &ref));
    double theirs = rmsError(r->pixels, ref.pixels.data(), n);
    printf("channel RMS error: ours %.2f, ImageMagick -colors 256 %.2f\n", ours, theirs);
    // The limit is relative to the other reduction: if that one has an error of 4, ours must stay
    // below 9. The added 1 keeps the limit usable when the other error is close to 0.
    EXPECT_LT(ours, theirs * 2 + 1);
  }
  rasterFree(back);
  rasterFree(r);
}

TEST(Codec, PcxWithMoreThan256ColoursDrawsEachWithItsNearestEntry)
{
  std::string dir = testTempDir("pcx300");
  rasterDef *r = rasterNew(300, 2, 0);
  // 300 colours once each on row 0; row 1 repeats colour 5, making it the most used.
  for (int x = 0; x < 300; x++) {
    // The multiples of 0x000103 are all different and reach 299 * 259 = 77441, well inside 24
    // bits. Colour 5 ends up with 301 uses and the others with one each.
    r->pixels[x] = (uint32_t)x * 0x000103;
    r->pixels[300 + x] = 5 * 0x000103;
  }
  std::string p = dir + "/a.pcx";
  ASSERT_EQ(1, pcxWrite(r, p.c_str()));
  rasterDef *back = pcxRead(p.c_str());
  ASSERT_TRUE(back);
  // The test rebuilds the palette with the same reduction to 256 colours and predicts each pixel
  // from it. It therefore holds only while pcxWrite picks its palette the same way.
  colorTableDef *pal = rasterReduceColors(r, 256);
  for (int i = 0; i < 600; i++) {
    int k = colorTableNearest(pal, r->pixels[i]);
    ASSERT_EQ(pal->entries[k].rgb, back->pixels[i]) << i;
  }
  EXPECT_EQ(5u * 0x000103, pal->entries[0].rgb);
  colorTableFree(pal);
  rasterFree(back);
  rasterFree(r);
}

// ---- Hostile input ------------------------------------------------------------------

void put16(std::string &b, size_t at, int v)
{
  // Overwrites two bytes in place, low byte first, so the string must already reach past at + 1.
  // Negative values keep their two's complement bits: -5 is stored as FB FF.
  b[at] = (char)(v & 255);
  b[at + 1] = (char)((v >> 8) & 255);
}

void put32(std::string &b, size_t at, uint32_t v)
{
  put16(b, at, (int)(v & 0xFFFF));
  put16(b, at + 2, (int)(v >> 16));
}

// An uncompressed GIF stream: each index a literal code, a clear code often
// enough that the code width never grows.
std::string gifFile(int width, int height, const std::vector<int> &indices, int codeSize,
                    bool globalTable)
{
  std::string b = "GIF89a";
  b += std::string(7, '\0');
  put16(b, 6, width);
  put16(b, 8, height);
  if (globalTable) {
    // The low three bits of this byte give the table size, and 0 means two entries. Entry 0 is red
    // and entry 1 is blue.
    b[10] = (char)0x80;  // two entries
    b += std::string("\xff\0\0\0\0\xff", 6);
  }
  b += ',';
  // The nine descriptor bytes after the comma are left, top, width, height and flags. Zero flags
  // mean no local table and no interlacing.
  std::string desc(9, '\0');
  put16(desc, 4, width);
  put16(desc, 6, height);
  b += desc;
  b += (char)codeSize;
  // For a code size of 2 the clear code is 4, the end code 5, and each code takes 3 bits.
  int clear = 1 << codeSize, bitsPerCode = codeSize + 1;
  std::string data;
  uint32_t acc = 0;
  int nbits = 0;
  auto emit = [&](int code) {
    // Codes are packed from the low bit up. With 3-bit codes, 4, 0, 4 gives 0x104 in 9 bits: the
    // byte 0x04 goes out and one bit waits for the next code.
    acc |= (uint32_t)code << nbits;
    nbits += bitsPerCode;
    while (nbits >= 8) {
      data += (char)(acc & 255);
      acc >>= 8;
      nbits -= 8;
    }
  };
  int sinceClear = 0;
  emit(clear);
  for (int v : indices) {
    // A decoder adds a table entry for nearly every literal and widens its codes once the table
    // fills the current width; the clear code resets that in time. codeSize must be at least 2,
    // since below that the bound is negative and is never met.
    if (sinceClear == clear - 3) {
      emit(clear);
      sinceClear = 0;
    }
    emit(v);
    sinceClear++;
  }
  emit(clear + 1);
  // Bits left after the end code go out in a last byte padded with zeros.
  if (nbits)
    data += (char)(acc & 255);
  // GIF data travels in blocks of at most 255 bytes, each led by its length. The zero byte after
  // the loop ends the chain and the semicolon closes the file.
  for (size_t at = 0; at < data.size(); at += 255) {
    std::string part = data.substr(at, 255);
    b += (char)part.size();
    b += part;
  }
  b += '\0';
  b += ';';
  return b;
}

rasterDef *gifFrom(const std::string &b)
{
  // Passes the length along with the pointer because the stream contains zero bytes. The caller
  // owns the raster that comes back.
  return gifReadMem((const uint8_t *)b.data(), b.size());
}

TEST(Codec, GifDecodesOnlyWholeImages)
{
  std::vector<int> idx(4 * 3);
  for (size_t i = 0; i < idx.size(); i++)
    idx[i] = (int)(i % 2);
  rasterDef *r = gifFrom(gifFile(4, 3, idx, 2, true));
  ASSERT_TRUE(r);
  EXPECT_EQ(0xFF0000u, r->pixels[0]);
  EXPECT_EQ(0x0000FFu, r->pixels[1]);
  rasterFree(r);
  // One index short, one too many, no colour table: no raster.
  std::vector<int> shortIdx(idx.begin(), idx.end() - 1), longIdx = idx;
  longIdx.push_back(0);
  EXPECT_EQ(NULL, gifFrom(gifFile(4, 3, shortIdx, 2, true)));
  EXPECT_EQ(NULL, gifFrom(gifFile(4, 3, longIdx, 2, true)));
  EXPECT_EQ(NULL, gifFrom(gifFile(4, 3, idx, 2, false)));
  // Code sizes above 11 would put the clear code past the 4096-entry table.
  EXPECT_EQ(NULL, gifFrom(gifFile(4, 3, idx, 12, true)));
  // Size 11 is the largest that works: clear code 2048, with codes of 12 bits.
  r = gifFrom(gifFile(4, 3, idx, 11, true));
  EXPECT_TRUE(r);
  rasterFree(r);
  // Dimensions far beyond what the data holds.
  EXPECT_EQ(NULL, gifFrom(gifFile(65535, 65535, idx, 2, true)));
}

// Offset of the first image descriptor, past the table and any extensions.
size_t gifImageAt(const std::string &b)
{
  // The header takes 13 bytes. A table flagged in byte 10 adds 3 times a power of two: flags 0x80
  // add 6 bytes and 0x87 add 768.
  size_t at = 13 + ((uint8_t)b[10] & 0x80 ? 3u << (((uint8_t)b[10] & 7) + 1) : 0);
  while (b[at] == 0x21) {
    // Steps over the 0x21 byte and the label, then over length-prefixed blocks up to the zero byte
    // that ends them. The file must be well formed, as nothing here checks the end of the string.
    at += 2;
    while (b[at])
      at += (uint8_t)b[at] + 1;
    at++;
  }
  return at;
}

// One altered file: a label for failure messages, the stored image to start from, whose extension
// also selects the reader, and the change to make. mutate is a plain function pointer, so its
// lambdas cannot capture anything.
struct HostileCase {
  const char *name;
  const char *fixture;
  void (*mutate)(std::string &b);
};

TEST(Codec, ReadersRefuseSizesTheFileCannotHold)
{
  static const HostileCase cases[] = {
      {"pcx negative width", "pcx8.pcx", [](std::string &b) { put16(b, 8, -5); }},
      {"pcx huge", "pcx24.pcx", [](std::string &b) { put16(b, 8, 32767); put16(b, 10, 32767); put16(b, 66, 32767); }},
      {"pcx short lines", "pcx8.pcx", [](std::string &b) { put16(b, 66, 3); }},
      {"pcx header cut", "pcx8.pcx", [](std::string &b) { b.resize(100); }},
      {"tga negative height", "tga24.tga", [](std::string &b) { put16(b, 14, 0x8000); }},
      {"tga zero width", "tga24.tga", [](std::string &b) { put16(b, 12, 0); }},
      {"tga huge", "tga24rle.tga", [](std::string &b) { put16(b, 12, 32767); put16(b, 14, 32767); }},
      {"tga type 3", "tga24.tga", [](std::string &b) { b[2] = 3; }},
      {"bmp negative width", "bmp24.bmp", [](std::string &b) { put32(b, 18, (uint32_t)-7); }},
      {"bmp height INT_MIN", "bmp24.bmp", [](std::string &b) { put32(b, 22, 0x80000000u); }},
      {"bmp huge", "bmp24.bmp", [](std::string &b) { put32(b, 18, 60000); put32(b, 22, 60000); }},
      {"bmp os2 header", "bmp24.bmp", [](std::string &b) { put32(b, 14, 12); }},
      {"bmp 4 bits", "bmp24.bmp", [](std::string &b) { put16(b, 28, 4); }},
      {"bmp planes", "bmp24.bmp", [](std::string &b) { put16(b, 26, 2); }},
      {"bmp no magic", "bmp24.bmp", [](std::string &b) { b[1] = 'X'; }},
      {"gif huge", "gif.gif", [](std::string &b) {
         // The descriptor starts with its comma, which puts width at +5 and height at +7. 60000 *
         // 60000 is 3.6 billion, more than a signed 32-bit product can hold.
         size_t at = gifImageAt(b);
         put16(b, at + 5, 60000);
         put16(b, at + 7, 60000);
       }},
      {"gif cut", "gif.gif", [](std::string &b) { b.resize(b.size() - 10); }},
      {"gif no trailer", "gif.gif", [](std::string &b) { b.resize(b.size() - 1); }},
      {"gif bad block", "gif.gif", [](std::string &b) { b[b.size() - 1] = 'x'; }},
      {"jpeg huge", "jpgcolor.jpg", [](std::string &b) {
         // FF C0 starts the frame header, where height and width are big-endian at +5 and +7.
         // 0xFDE8 is 65000, still under libjpeg's limit of 65500, so the refusal has to come from
         // weighing the size against the data.
         size_t at = b.find("\xff\xc0");
         b[at + 5] = (char)0xfd, b[at + 6] = (char)0xe8, b[at + 7] = (char)0xfd, b[at + 8] = (char)0xe8;
       }},
      {"jpeg cut", "jpgcolor.jpg", [](std::string &b) { b.resize(20); }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string b = testReadFile(fixture(c.fixture));
    // Without this check an unreadable fixture would leave the changes below writing into an empty
    // string.
    ASSERT_FALSE(b.empty());
    c.mutate(b);
    const uint8_t *d = (const uint8_t *)b.data();
    rasterDef *r = NULL;
    const char *ext = strrchr(c.fixture, '.');
    if (!strcmp(ext, ".pcx"))
      r = pcxReadMem(d, b.size());
    else if (!strcmp(ext, ".tga"))
      r = tgaReadMem(d, b.size());
    else if (!strcmp(ext, ".bmp"))
      r = bmpReadMem(d, b.size(), 0);
    else if (!strcmp(ext, ".gif"))
      r = gifReadMem(d, b.size());
    else
      r = jpegReadMem(d, b.size());
    EXPECT_EQ(NULL, r);
    rasterFree(r);
  }
}

TEST(Codec, TruncatedFilesKeepWhatWasRead)
{
  // TGA and BMP leave the missing pixels black; PCX repeats its last value.
  std::string tga = testReadFile(fixture("tga24top.tga"));
  // Keeps the header, the 21 bytes of row 0 and two bytes of pixel 7. That pixel is incomplete and
  // must stay black, while pixel 6 is the last whole one.
  tga.resize(18 + 3 * 7 + 2);
  rasterDef *r = tgaReadMem((const uint8_t *)tga.data(), tga.size());
  ASSERT_TRUE(r);
  EXPECT_NE(0u, r->pixels[6]);
  EXPECT_EQ(0u, r->pixels[7]);
  EXPECT_EQ(0u, r->pixels[34]);
  rasterFree(r);

  std::string bmp = testReadFile(fixture("bmp24.bmp"));
  // A row of 21 bytes is padded to 24, so 32 bytes hold the bottom row, indices 28 to 34, and part
  // of the row above. The top row is not reached.
  bmp.resize(54 + 32);
  r = bmpReadMem((const uint8_t *)bmp.data(), bmp.size(), 0);
  ASSERT_TRUE(r);
  EXPECT_NE(0u, r->pixels[28]);
  EXPECT_EQ(0u, r->pixels[0]);
  rasterFree(r);

  std::string pcx = testReadFile(fixture("pcx24.pcx"));
  // Only two data bytes remain after the 128-byte header, so the last pixel can match the first
  // only through the repeated value.
  pcx.resize(130);
  r = pcxReadMem((const uint8_t *)pcx.data(), pcx.size());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pixels[0], r->pixels[34]);
  rasterFree(r);
}

}  // namespace

#undef REQUIRE_TOOL
