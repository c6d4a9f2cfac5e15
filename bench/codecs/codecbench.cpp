// Codec benchmark on 2048 x 2048 pictures.
//   GIF decode: gifReadMem against giflib's DGifSlurp plus the palette lookup
//   into 32-bit pixels, both from the same bytes in memory (made by giflib);
//   both decoded pictures must be the same (their checksums are counted).
//   TGA and BMP writers: ours against stb_image_write in the same process,
//   both writing the same picture to a file as uncompressed 24-bit pixels;
//   stb takes the packed red, green, blue bytes it reads, made before the
//   timing as ours has its raster.  Both files must have the same size and
//   the same pixel bytes (the count is a checksum of the bytes after the
//   header: the headers differ only in fields the formats leave to the
//   writer, ours a top-first TGA and a BMP without its file size, stb a
//   bottom-first TGA written flipped and a BMP with it).
// PCX is left out: ours always writes 256 colours and stb writes no PCX.
// We read no TIFF, so there is no TIFF decoding to compare.  Run by
// benchrun.h: each sample in its own process; the last line is the time
// ratio ours / peer.
#include <fcntl.h>
#include <math.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gif_lib.h>
#include <stb_image_write.h>

#include "benchrun.h"
#include "imgfile.h"
#include "raster.h"

extern char **environ;

namespace {

const int kSide = 2048;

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

int runQuiet(std::vector<std::string> args) { return benchRunQuiet(std::move(args)); }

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

// ---- Writers ---------------------------------------------------------------------

// A checksum of a file's bytes after its first skip bytes, with its size.
long payloadSum(const std::string &path, long skip)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return 0;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    data.insert(data.end(), buf, buf + n);
  fclose(f);
  if ((long)data.size() <= skip)
    return 0;
  uint64_t h = 1469598103934665603ULL ^ data.size();
  for (size_t i = (size_t)skip; i < data.size(); i++)
    h = (h ^ data[i]) * 1099511628211ULL;
  return (long)(h >> 2);
}

// Writes the photo with ours or stb_image_write; returns payloadSum of the
// file.
template <int bmp>
long runWriter(int side, long, char *, int)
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
    std::vector<uint8_t> rgb((size_t)kSide * kSide * 3);
    for (size_t i = 0; i < (size_t)kSide * kSide; i++) {
      uint32_t c = pic->pixels[i];
      rgb[3 * i] = (uint8_t)(c >> 16);
      rgb[3 * i + 1] = (uint8_t)(c >> 8);
      rgb[3 * i + 2] = (uint8_t)c;
    }
    stbi_write_tga_with_rle = 0;
    // Ours writes a TGA's rows top first; stb bottom first unless flipped.
    stbi_flip_vertically_on_write(!bmp);
    benchStart();
    if (bmp)
      stbi_write_bmp(out.c_str(), kSide, kSide, 3, rgb.data());
    else
      stbi_write_tga(out.c_str(), kSide, kSide, 3, rgb.data());
    benchStop();
  }
  rasterFree(pic);
  long sum = payloadSum(out, bmp ? 54 : 18);
  runQuiet({"rm", "-rf", dir});
  return sum;
}

const benchCaseDef cases[] = {
    {"GIF decode 2048 x 2048 (giflib; decoded pictures compared)", runGif, 0},
    {"TGA write 2048 x 2048 (stb_image_write; pixel bytes compared)", runWriter<0>, 0},
    {"BMP write 2048 x 2048 (stb_image_write; pixel bytes compared)", runWriter<1>, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "codecs against giflib and stb_image_write", "peer", cases, 3);
}
