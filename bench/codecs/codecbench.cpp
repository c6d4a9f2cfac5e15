// Codec benchmark on 2048 x 2048 pictures.
//   GIF decode: gifReadMem against giflib's DGifSlurp plus the palette lookup
//   into 32-bit pixels, both from the same bytes in memory (made by giflib).
//   PCX, TGA and BMP writers: ours against ImageMagick's convert writing the
//   same picture.  convert's time for the format less its time to read the
//   picture and write nothing ("null:") estimates its encoder alone.
// Each time is the best of several runs.  The last line gives the ratios.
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

#include "imgfile.h"
#include "raster.h"

extern char **environ;

namespace {

const int kSide = 2048;

double bestMs(int runs, const std::function<void()> &fn)
{
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best)
      best = ms;
  }
  return best;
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

int runQuiet(std::vector<std::string> args)
{
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(&a[0]);
  argv.push_back(NULL);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, NULL, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

}  // namespace

int main()
{
  char dirTemplate[] = "/tmp/zvcodecbench.XXXXXX";
  if (!mkdtemp(dirTemplate))
    return 1;
  std::string dir = dirTemplate;
  std::string ratios;
  double logSum = 0;
  int nRatios = 0;
  auto addRatio = [&](const char *name, double ours, double peer) {
    char buf[64];
    snprintf(buf, sizeof buf, " %s %.2f", name, ours / peer);
    ratios += buf;
    logSum += log(ours / peer);
    nRatios++;
  };

  std::string gif = makeGif();
  std::vector<uint32_t> ref = giflibDecode(gif);
  rasterDef *mine = gifReadMem((const uint8_t *)gif.data(), gif.size());
  if (!mine || ref.size() != (size_t)kSide * kSide || memcmp(ref.data(), mine->pixels, ref.size() * 4) != 0) {
    fprintf(stderr, "GIF decoders disagree\n");
    return 1;
  }
  rasterFree(mine);
  double oursGif = bestMs(5, [&] { rasterFree(gifReadMem((const uint8_t *)gif.data(), gif.size())); });
  double peerGif = bestMs(5, [&] { giflibDecode(gif); });
  printf("GIF decode %dx%d (%zu bytes): ours %.1f ms, giflib %.1f ms, ratio %.2f\n", kSide, kSide,
         gif.size(), oursGif, peerGif, oursGif / peerGif);
  addRatio("gif/giflib", oursGif, peerGif);

  rasterDef *pic = photo();
  colorTableDef *all = rasterColorTable(pic);
  printf("writers: %dx%d picture of %d colours\n", kSide, kSide, all ? all->count : 0);
  colorTableFree(all);
  std::string ppm = dir + "/in.ppm";
  writePpm(pic, ppm);
  bool haveConvert = runQuiet({"convert", "-version"}) == 0;
  double convertRead = haveConvert ? bestMs(3, [&] { runQuiet({"convert", ppm, "null:"}); }) : 0;
  if (haveConvert)
    printf("convert reading the picture and writing nothing: %.1f ms\n", convertRead);
  struct {
    const char *ext;
    int (*write)(rasterDef *, const char *);
  } writers[] = {{"pcx", pcxWrite}, {"tga", tgaWrite}, {"bmp", bmpWrite}};
  for (auto &w : writers) {
    std::string ours = dir + "/ours." + w.ext, peer = dir + "/im." + w.ext;
    double oursMs = bestMs(3, [&] { w.write(pic, ours.c_str()); });
    if (!haveConvert) {
      printf("%s write: ours %.1f ms; convert not installed\n", w.ext, oursMs);
      continue;
    }
    double total = bestMs(3, [&] { runQuiet({"convert", ppm, peer}); });
    double encode = total - convertRead > 1 ? total - convertRead : 1;
    printf("%s write: ours %.1f ms, convert %.1f ms (encoder about %.1f ms), ratio %.2f (%.2f of the whole run)\n",
           w.ext, oursMs, total, encode, oursMs / encode, oursMs / total);
    char name[32];
    snprintf(name, sizeof name, "%s/convert", w.ext);
    addRatio(name, oursMs, encode);
  }
  if (haveConvert) {
    // convert keeps more than 256 colours as a 24-bit PCX; reduced to 256
    // colours, as ours always is, it writes an 8-bit one.
    std::string ours = dir + "/ours.pcx", peer = dir + "/im8.pcx";
    double oursMs = bestMs(3, [&] { pcxWrite(pic, ours.c_str()); });
    double total = bestMs(3, [&] { runQuiet({"convert", ppm, "+dither", "-colors", "256", peer}); });
    double encode = total - convertRead > 1 ? total - convertRead : 1;
    printf("pcx write at 256 colours: ours %.1f ms, convert -colors 256 %.1f ms (about %.1f ms), ratio %.2f\n",
           oursMs, total, encode, oursMs / encode);
    addRatio("pcx256/convert", oursMs, encode);
  }
  rasterFree(pic);
  runQuiet({"rm", "-rf", dir});
  printf("ratio (ours / peer):%s; geometric mean %.2f\n", ratios.c_str(), exp(logSum / nRatios));
  return 0;
}
