// Memory running out at each allocation in turn: every operation that
// allocates either succeeds or gives its documented failure (NULL or 0), and
// no block is left alive either way.
#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "chunk.h"
#include "imgfile.h"
#include "raster.h"
#include "rfilter.h"
#include "rscale.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Turns a raster into the 1 or 0 that a case returns and frees it at once, so that a successful
// run leaves no block behind. NULL stands for the failure.
int freed(rasterDef *r)
{
  int ok = r != NULL;
  rasterFree(r);
  return ok;
}

// A picture of 23 x 17 = 391 pixels, all of different colours. That is more than a 256-colour
// palette holds, so reducing it to 16 has real work to do.
rasterDef *picture()
{
  rasterDef *r = rasterNew(23, 17, 0);
  // The factor is odd, so the products stay different within 24 bits. From i = 254 on they grow
  // past 0xFFFFFF and the mask cuts the top.
  for (int i = 0; i < 23 * 17; i++)
    r->pixels[i] = (uint32_t)(i * 0x010307) & 0xFFFFFF;
  return r;
}

TEST(Oom, RastersAndFilters)
{
  // Made before the cases start, so an allocation that fails belongs to the operation being tried
  // and not to its input.
  rasterDef *src = picture();
  testOomCases({
      {"rasterNew", [] { return freed(rasterNew(9, 7, 5)); }},
      {"rasterDup", [&] { return freed(rasterDup(src)); }},
      {"rasterResize", [&] { return freed(rasterResize(src, 31, 5)); }},
      {"rasterSub", [&] { return freed(rasterSub(src, 2, 3, 10, 9)); }},
      {"rasterFlipVertical", [&] { return freed(rasterFlipVertical(src)); }},
      {"rasterScale", [&] { return freed(rasterScale(src, 40, 11)); }},
      {"rasterFilterApply", [&] { return freed(rasterFilterApply(1, src)); }},
      {"rasterInvert", [&] { return freed(rasterInvert(src)); }},
      {"moraster", [&] {
         // The second step runs only if the first gave a result, and the object between them is
         // freed whichever step failed.
         morasterDef *m = morasterFromRaster(src);
         rasterDef *back = m ? morasterToRaster(m) : NULL;
         morasterFree(m);
         return freed(back);
       }},
      {"canvas", [&] {
         canvasDef *c = canvasFromRaster(src);
         rasterDef *back = c ? canvasToRaster(c) : NULL;
         canvasFree(c);
         return freed(back);
       }},
      {"colour tables", [&] {
         colorTableDef *t = rasterReduceColors(src, 16);
         uint8_t *idx = t ? rasterNearestIndices(src, t) : NULL;
         int ok = idx != NULL;
         if (idx)
           memFree(idx);
         colorTableFree(t);
         return ok;
       }},
  });
  rasterFree(src);
}

TEST(Oom, CodecsReadAndWrite)
{
  std::string dir = testTempDir("oomcodec");
  rasterDef *src = picture();
  std::vector<testOomCaseDef> cases;
  const struct {
    const char *file;
    rasterDef *(*read)(const uint8_t *, size_t);
  } reads[] = {{"pcx8.pcx", pcxReadMem},   {"pcx24.pcx", pcxReadMem},    {"tga8rle.tga", tgaReadMem},
               {"tga32.tga", tgaReadMem},  {"gifinterlaced.gif", gifReadMem}, {"jpgcolor.jpg", jpegReadMem}};
  // Filled completely before any case is made, because the cases keep pointers to its strings and
  // a later push_back could move them.
  std::vector<std::string> bytes;
  for (const auto &r : reads)
    bytes.push_back(testReadFile(testDataPath(std::string("images/") + r.file)));
  for (size_t i = 0; i < bytes.size(); i++) {
    // Copied into a local so that the case holds the function itself. The cases run only after
    // this loop has ended.
    auto read = reads[i].read;
    const std::string *b = &bytes[i];
    ASSERT_FALSE(b->empty()) << reads[i].file;
    cases.push_back({reads[i].file, [=] { return freed(read((const uint8_t *)b->data(), b->size())); }});
  }
  // Has a case of its own because bmpReadMem takes a third argument and does not fit the table.
  cases.push_back({"bmp", [&] {
                     std::string b = testReadFile(testDataPath("images/bmp8rle.bmp"));
                     return freed(bmpReadMem((const uint8_t *)b.data(), b.size(), 0));
                   }});
  const struct {
    const char *name;
    int (*write)(rasterDef *, const char *);
  } writes[] = {{"a.pcx", pcxWrite}, {"a.tga", tgaWrite}, {"a.bmp", bmpWrite}, {"a.tif", tiffWrite},
                {"a.jpg", jpegWrite}};
  for (const auto &w : writes) {
    std::string path = dir + "/" + w.name;
    auto write = w.write;
    cases.push_back({w.name, [=] {
                       int ok = write(src, path.c_str());
                       // Removed after every run, so each one starts without a file and the
                       // leftover check below finds only what a writer dropped.
                       remove(path.c_str());
                       return ok;
                     }});
  }
  testOomCases(cases);
  EXPECT_TRUE(testTempLeftovers(dir).empty());
  rasterFree(src);
}

TEST(Oom, ChunkReaders)
{
  rasterDef *src = picture();
  char *buf = NULL;
  size_t len = 0;
  // buf and len are final only once the stream is closed, so the bytes are copied after fclose.
  // The copy takes len into account because chunk data may hold zero bytes, and the buffer comes
  // from the C library, hence free and not memFree.
  FILE *out = open_memstream(&buf, &len);
  ASSERT_TRUE(stringChunkWrite(out, "a string chunk"));
  ASSERT_TRUE(rasterChunkWrite(out, src));
  fclose(out);
  std::string bytes(buf, len);
  free(buf);
  testOomCases({
      {"stringChunkRead", [&] {
         FILE *f = testFileOf(bytes);
         chunkHeaderDef h;
         char *s = NULL;
         // The steps stop at the first failure. s then stays NULL and there is nothing to free.
         int ok = chunkHeaderRead(f, &h, (int64_t)bytes.size()) && stringChunkRead(f, &h, &s);
         if (s)
           memFree(s);
         fclose(f);
         return ok;
       }},
      {"rasterChunkRead", [&] {
         FILE *f = testFileOf(bytes);
         chunkHeaderDef h;
         // The string chunk comes first in the bytes and is skipped. The limit for the second
         // header is what remains of the file, not its full size.
         int ok = chunkHeaderRead(f, &h, (int64_t)bytes.size()) && chunkSkip(f, &h) &&
                  chunkHeaderRead(f, &h, chunkFileRemaining(f));
         // Cleared first, so that pixels is NULL when an earlier step failed and the reader was
         // never called.
         rasterDef r = {};
         ok = ok && rasterChunkRead(f, &h, &r);
         if (r.pixels)
           memFree(r.pixels);
         fclose(f);
         return ok;
       }},
  });
  rasterFree(src);
}

}  // namespace
