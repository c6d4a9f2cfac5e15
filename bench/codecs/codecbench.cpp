// Codec benchmark on 2048 x 2048 pictures.
//   GIF decode: gifReadMem against giflib's DGifSlurp plus the palette lookup
//   into 32-bit pixels, both from the same bytes in memory (made by giflib);
//   both decoded pictures must be the same (their checksums are counted).
//   TGA and BMP writers: ours against ImageMagick's convert writing the same
//   picture.  convert's time for the format less its time to read the
//   picture and write nothing ("null:") estimates its encoder alone.  Both
//   files are read back with our reader and must hold the same picture.
// PCX is left out: ours always writes 256 colours, convert keeps more as a
// 24-bit file or reduces them with its own quantiser, so no pair of runs does
// the same work.  Run by benchrun.h: each sample in its own process; the last
// line is the time ratio ours / peer.
#include <fcntl.h>
#include <math.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "benchrun.h"
#include "imgfile.h"
#include "raster.h"

extern char **environ;

namespace {

const int kSide = 2048;

double secondsOf(const std::function<void()> &fn)
{
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A checksum of the pixels, so both sides are seen to make the same picture.
long pixelSum(const uint32_t *px, size_t n)
{
  uint64_t h = 1469598103934665603ULL;
  for (size_t i = 0; i < n; i++)
    h = (h ^ (px[i] & 0xFFFFFF)) * 1099511628211ULL;
  return (long)(h >> 2);
}

// A photo-like picture: smooth gradients, edges and a little noise, so it has
// tens of thousands of colours and runs of equal pixels.
rasterDef *photo()
{
  rasterDef *r = rasterNew(kSide, kSide, 0);
  uint32_t seed = 12345;
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      seed = seed * 1103515245u + 12345u;
      int noise = (int)((seed >> 16) & 3);
      int red = (x >> 3) & 255, green = (y >> 3) & 255;
      int blue = ((x / 64 + y / 64) & 1) ? 200 : 40;
      if ((x / 256) % 2 == 0)
        red = (red & ~3) | noise;
      r->pixels[(size_t)y * kSide + x] = (uint32_t)(red << 16 | green << 8 | blue);
    }
  return r;
}

// ---- GIF ------------------------------------------------------------------------

int gifWriteMem(GifFileType *gif, const GifByteType *data, int n)
{
  std::string *out = (std::string *)gif->UserData;
  out->append((const char *)data, (size_t)n);
  return n;
}

struct memReadDef {
  const std::string *data;
  size_t at;
};

int gifReadMemFn(GifFileType *gif, GifByteType *buf, int n)
{
  memReadDef *m = (memReadDef *)gif->UserData;
  size_t k = m->data->size() - m->at < (size_t)n ? m->data->size() - m->at : (size_t)n;
  memcpy(buf, m->data->data() + m->at, k);
  m->at += k;
  return (int)k;
}

// A 256-colour picture encoded by giflib.
std::string makeGif()
{
  std::vector<GifColorType> colors(256);
  for (int i = 0; i < 256; i++)
    colors[i] = GifColorType{(GifByteType)i, (GifByteType)(255 - i), (GifByteType)(i * 7)};
  std::string out;
  int err = 0;
  GifFileType *gif = EGifOpen(&out, gifWriteMem, &err);
  ColorMapObject *map = GifMakeMapObject(256, colors.data());
  EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, NULL);
  std::vector<GifPixelType> line(kSide);
  uint32_t seed = 7;
  for (int y = 0; y < kSide; y++) {
    for (int x = 0; x < kSide; x++) {
      seed = seed * 1103515245u + 12345u;
      line[x] = (GifPixelType)(((x >> 4) + (y >> 4) * 3 + ((seed >> 16) & 3)) & 255);
    }
    EGifPutLine(gif, line.data(), kSide);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

// giflib's decode to 32-bit pixels, as gifReadMem gives them.
std::vector<uint32_t> giflibDecode(const std::string &data)
{
  memReadDef m = {&data, 0};
  int err = 0;
  GifFileType *gif = DGifOpen(&m, gifReadMemFn, &err);
  std::vector<uint32_t> px;
  if (gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    SavedImage *img = &gif->SavedImages[gif->ImageCount - 1];
    ColorMapObject *map = img->ImageDesc.ColorMap ? img->ImageDesc.ColorMap : gif->SColorMap;
    uint32_t pal[256] = {0};
    for (int i = 0; i < map->ColorCount && i < 256; i++)
      pal[i] = (uint32_t)(map->Colors[i].Red << 16 | map->Colors[i].Green << 8 | map->Colors[i].Blue);
    size_t n = (size_t)img->ImageDesc.Width * img->ImageDesc.Height;
    px.resize(n);
    for (size_t i = 0; i < n; i++)
      px[i] = pal[img->RasterBits[i]];
  }
  DGifCloseFile(gif, &err);
  return px;
}

// ---- ImageMagick ---------------------------------------------------------------

int runQuiet(std::vector<std::string> args) { return benchRunQuiet(std::move(args)); }

void writePpm(const rasterDef *r, const std::string &path)
{
  FILE *f = fopen(path.c_str(), "wb");
  fprintf(f, "P6\n%d %d\n255\n", r->width, r->height);
  std::vector<uint8_t> line((size_t)r->width * 3);
  for (int y = 0; y < r->height; y++) {
    for (int x = 0; x < r->width; x++) {
      uint32_t c = r->pixels[(size_t)y * r->width + x];
      line[3 * x] = (uint8_t)(c >> 16);
      line[3 * x + 1] = (uint8_t)(c >> 8);
      line[3 * x + 2] = (uint8_t)c;
    }
    fwrite(line.data(), 1, line.size(), f);
  }
  fclose(f);
}

long runGif(int side, long, char *, int)
{
  std::string gif = makeGif();
  if (side == BENCH_PEER) {
    benchStart();
    std::vector<uint32_t> px = giflibDecode(gif);
    benchStop();
    return pixelSum(px.data(), px.size());
  }
  benchStart();
  rasterDef *r = gifReadMem((const uint8_t *)gif.data(), gif.size());
  benchStop();
  long sum = r ? pixelSum(r->pixels, (size_t)r->width * r->height) : 0;
  rasterFree(r);
  return sum;
}

// The sum of the rows' checksums: the same picture with its rows in either
// order.  convert writes the rows of a TGA top first under a header that says
// bottom first (and reads its own files the same way), so its TGA comes back
// upside down; the encoder's work is the same.
long rowSum(const rasterDef *r)
{
  uint64_t sum = 0;
  for (int y = 0; y < r->height; y++)
    sum += (uint64_t)pixelSum(r->pixels + (size_t)y * r->width, (size_t)r->width);
  return (long)(sum >> 2);
}

// Writes the photo with ours or convert; returns rowSum of the file read
// back.
template <int bmp>
long runWriter(int side, long, char *note, int noteSize)
{
  char dirTemplate[] = "/tmp/zvcodecbench.XXXXXX";
  if (!mkdtemp(dirTemplate))
    return 0;
  std::string dir = dirTemplate, out = dir + (bmp ? "/out.bmp" : "/out.tga");
  rasterDef *pic = photo();
  if (side == BENCH_OURS) {
    benchStart();
    (bmp ? bmpWrite : tgaWrite)(pic, out.c_str());
    benchStop();
  } else {
    std::string ppm = dir + "/in.ppm";
    writePpm(pic, ppm);
    if (runQuiet({"convert", ppm, "null:"}) != 0) {  // also brings the program into the page cache
      fprintf(stderr, "convert not installed (apt-get install imagemagick)\n");
      exit(1);
    }
    benchStart();
    double read = secondsOf([&] { runQuiet({"convert", ppm, "null:"}); });
    double total = secondsOf([&] { runQuiet({"convert", ppm, out}); });
    benchSample.seconds = total - read > 1e-4 ? total - read : 1e-4;
    struct rusage ru;
    getrusage(RUSAGE_CHILDREN, &ru);
    benchSample.extraPeakKb = ru.ru_maxrss;
    snprintf(note, noteSize, "whole convert run %.1f ms, of it reading %.1f ms", total * 1e3, read * 1e3);
  }
  rasterFree(pic);
  rasterDef *back = rasterLoad(out.c_str());
  long sum = back ? rowSum(back) : 0;
  rasterFree(back);
  runQuiet({"rm", "-rf", dir});
  return sum;
}

const benchCaseDef cases[] = {
    {"GIF decode 2048 x 2048 (giflib; decoded pictures compared)", runGif, 0},
    {"TGA write 2048 x 2048 (convert's encoder; files read back and compared)", runWriter<0>, 0},
    {"BMP write 2048 x 2048 (convert's encoder; files read back and compared)", runWriter<1>, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "codecs against giflib and ImageMagick", "peer", cases, 3);
}
