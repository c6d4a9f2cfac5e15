// Scene textures and materials: entries, pyramids, the "texture ",
// "extmat  " and "modmat  " chunks and material assignment.
#include <string.h>

#include "midmap.h"
#include "scenekit.h"
#include "scenemat.h"
#include "texture.h"

namespace {

// Sends textures and materials through their chunks and checks what survives, what is dropped and
// what happens to broken input. Textures carry an image and a pyramid built from it; materials may
// carry an extension with a generator, a raster, texts and a link to another material. Generators
// are reached only through the sceneHooks function pointers, so the material tests call
// installGenerators before they use one. The write helpers compare the written length with the
// size functions, and the read helpers return heap objects that the tests free.
class TextureTest : public SceneTest {};

// A stand-in generator: its name, stored as the "txtgendp" payload; saved
// when the name starts with 's'.
struct fakeGen {
  char *name;
};
int genSize(const textureGeneratorDef *g)
{
  // The terminating zero is counted, so "s" takes 2 bytes; genWrite must write exactly as many as
  // it announces in the header.
  return (int)strlen(((const fakeGen *)g)->name) + 1;
}
int genWrite(FILE *f, const textureGeneratorDef *g)
{
  const char *n = ((const fakeGen *)g)->name;
  return chunkWriteHeader(f, "txtgendp", genSize(g)) && chunkWriteBytes(f, n, strlen(n) + 1);
}
int genRead(FILE *f, chunkHeaderDef *h, textureGeneratorDef **out)
{
  char *s;
  *out = NULL;
  // The output is already NULL here, so a failed read leaves no generator behind.
  if (!stringChunkRead(f, h, &s))
    return 0;
  // A name without characters is a successful read that yields no generator, which is different
  // from a failure; the string has no owner then and is freed here.
  if (!*s) {
    memFree(s);
    return 1;
  }
  fakeGen *g = (fakeGen *)memAlloc(sizeof(fakeGen));
  // The generator takes over the string that was read, and genFree releases it later.
  g->name = s;
  *out = (textureGeneratorDef *)g;
  return 1;
}
int genSaved(const textureGeneratorDef *g)
{
  // Only the first letter decides: "script-wood" is saved, "anonymous" is not.
  return ((const fakeGen *)g)->name[0] == 's';
}
void genFree(textureGeneratorDef *g)
{
  memFree(((fakeGen *)g)->name);
  memFree(g);
}
textureGeneratorDef *genDup(const textureGeneratorDef *g)
{
  fakeGen *r = (fakeGen *)memAlloc(sizeof(fakeGen));
  // The name is copied too, so that original and duplicate can be freed independently.
  r->name = memStrdup(((const fakeGen *)g)->name);
  return (textureGeneratorDef *)r;
}
textureGeneratorDef *newGen(const char *name)
{
  fakeGen *g = (fakeGen *)memAlloc(sizeof(fakeGen));
  g->name = memStrdup(name);
  return (textureGeneratorDef *)g;
}

void installGenerators()
{
  sceneHooks.textureGeneratorChunkSize = genSize;
  sceneHooks.textureGeneratorChunkWrite = genWrite;
  sceneHooks.textureGeneratorChunkRead = genRead;
  sceneHooks.textureGeneratorIsSaved = genSaved;
  sceneHooks.textureGeneratorFree = genFree;
  sceneHooks.textureGeneratorDup = genDup;
}

std::string writeTexture(const textureDef *t)
{
  std::string bytes = scenekitWrite([&](FILE *f) { return textureWrite(f, t); });
  EXPECT_EQ(bytes.size(), 12u + textureChunkSize(t));
  return bytes;
}

textureDef *readTexture(const std::string &bytes)
{
  // The texture is zeroed and returned even if the read fails, since EXPECT_TRUE lets the test go
  // on.
  textureDef *t = (textureDef *)memCalloc(1, sizeof(textureDef));
  EXPECT_TRUE(scenekitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return textureRead(f, h, t); }));
  return t;
}

// A grey image with distinct levels 0..w*h-1 (times 9).
morasterDef *greyRamp(int w, int h)
{
  // Levels wrap at 256: the last pixel of an 8 by 8 image is 63 * 9 = 567, stored as 55. As 9 is
  // odd, no level repeats within the first 256 pixels.
  morasterDef *g = morasterNew(w, h, 0);
  for (int i = 0; i < w * h; i++)
    g->pixels[i] = (uint8_t)(i * 9);
  return g;
}

TEST_F(TextureTest, ColourAndGreyTexturesRoundTripByteIdentical)
{
  textureDef *colour = textureNew("wood", testMarkedRaster(8, 4));
  colour->generated = 1;
  // This value is not stored: it comes back as 0, and the second writing still yields the same
  // bytes.
  colour->data1 = 7;
  textureDef *grey = textureNewMono("bump", greyRamp(8, 8));
  for (textureDef *t : {colour, grey}) {
    std::string once = writeTexture(t);
    textureDef *back = readTexture(once);
    EXPECT_EQ(back->kind, t->kind);
    EXPECT_STREQ(back->name, t->name);
    EXPECT_EQ(back->generated, t->generated);
    EXPECT_EQ(back->data1, 0);
    ASSERT_NE(back->mipmap, nullptr);
    EXPECT_EQ(back->mipmap->kind, t->kind == TEXTURE_MONO ? MIDMAP_GREY : MIDMAP_RASTER);
    EXPECT_EQ(writeTexture(back), once);
    textureFree(back);
  }
  textureFree(colour);
  textureFree(grey);
}

TEST_F(TextureTest, GreyTextureKeepsItsLevelsThroughTenSaves)
{
  textureDef *t = textureNewMono("grey", greyRamp(8, 8));
  // The levels are taken out into an image of their own, because the first texture is freed in the
  // first cycle.
  morasterDef *first = midmapToGrey(t->mipmap);
  // Each cycle writes the result of the one before, so a rounding loss of even one level per save
  // would show up in the byte comparison.
  for (int cycle = 0; cycle < 10; cycle++) {
    textureDef *back = readTexture(writeTexture(t));
    textureFree(t);
    t = back;
  }
  morasterDef *last = midmapToGrey(t->mipmap);
  ASSERT_EQ(last->width, 8);
  EXPECT_EQ(memcmp(first->pixels, last->pixels, 64), 0);
  EXPECT_EQ(last->pixels[63], (uint8_t)(63 * 9));
  morasterFree(first);
  morasterFree(last);
  textureFree(t);
}

TEST_F(TextureTest, UpdateMipmapsKeepsThePyramidAddress)
{
  textureDef *t = textureNew("c", testMarkedRaster(8, 8));
  midmapDef *before = t->mipmap;
  // The texture owns its raster, so the old one is released before the pointer is replaced. The
  // pyramid is then rebuilt inside the same object, which keeps pointers to it valid even though
  // the size goes from 8 to 16.
  rasterFree(t->raster);
  t->raster = rasterNew(16, 16, 0x123456);
  EXPECT_TRUE(textureUpdateMipmaps(t));
  EXPECT_EQ(t->mipmap, before);
  EXPECT_EQ(t->mipmap->width, 16);
  EXPECT_EQ(t->mipmap->rasters[0]->pixels[0], 0x123456u);
  textureFree(t);
  EXPECT_EQ(textureFree(NULL), 0);
}

TEST_F(TextureTest, TextureChunkEdgeCases)
{
  // No image: a name and nothing else.
  textureDef *t = readTexture(testChunk("texture ", testChunk("string  ", std::string("x\0", 2))));
  EXPECT_STREQ(t->name, "x");
  EXPECT_EQ(t->raster, nullptr);
  EXPECT_EQ(t->mipmap, nullptr);
  textureFree(t);

  // A 4 by 4 raster needs 64 bytes of pixels but gets 16. The second raster has 0x10000 * 0x10000
  // = 2^32 pixels, which wraps to 0 in 32 bits, so a check on the wrapped product would let it
  // through. The other two lack the closing zero and the 40 bytes they announce.
  struct {
    const char *name;
    std::string payload;
  } bad[] = {
    {"raster size disagrees with its payload",
     testChunk("raster  ", testBe32(4) + testBe32(4) + std::string(16, 'p'))},
    {"raster overflowing", testChunk("raster  ", testBe32(0x10000) + testBe32(0x10000) + std::string(8, 'p'))},
    {"unterminated name", testChunk("string  ", "abc")},
    {"sub-chunk past the payload", testChunkHeader("byte    ", 40)},
  };
  for (auto &c : bad) {
    // The local starts out unset, so a failing reader has to clear the pointers itself after
    // releasing whatever it had read; the test frees nothing here.
    textureDef r;
    EXPECT_FALSE(scenekitRead(testChunk("texture ", c.payload),
                              [&](FILE *f, chunkHeaderDef *h) { return textureRead(f, h, &r); }))
        << c.name;
    EXPECT_EQ(r.raster, nullptr) << c.name;
    EXPECT_EQ(r.name, nullptr) << c.name;
  }
}

rawMaterialDef *newMaterial(const char *name, int id)
{
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  // The copy has a name of its own, which is freed before the new one takes its place.
  memFree(m->name);
  m->name = memStrdup(name);
  m->id = id;
  return m;
}

std::string writeMaterial(const rawMaterialDef *m)
{
  std::string bytes = scenekitWrite([&](FILE *f) { return sceneMaterialWrite(f, m); });
  EXPECT_EQ(bytes.size(), 12u + sceneMaterialChunkSize(m));
  return bytes;
}

rawMaterialDef *readMaterial(const std::string &bytes)
{
  rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  EXPECT_TRUE(scenekitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return sceneMaterialRead(f, h, m); }));
  return m;
}

TEST_F(TextureTest, MaterialsRoundTripWithTheirExtensions)
{
  installGenerators();
  rawMaterialDef *base = newMaterial("base", 3);
  rawMaterialDef *full = newMaterial("full", 4);
  full->ext = modMatNew();
  full->ext->generator = newGen("script-wood");
  full->ext->density = 2.5f;
  full->ext->raster = testMarkedRaster(4, 4);
  full->ext->povText = memStrdup("pigment { Red }");
  full->ext->ribText = memStrdup("Surface \"plastic\"");
  full->ext->linkedMaterial = base;
  rawMaterialDef *plain = newMaterial("plain", 5);
  for (rawMaterialDef *m : {full, plain}) {
    std::string once = writeMaterial(m);
    EXPECT_EQ(once.substr(0, 8), m->ext ? "extmat  " : "rawmat3d");
    rawMaterialDef *back = readMaterial(once);
    EXPECT_STREQ(back->name, m->name);
    if (m->ext) {
      ASSERT_NE(back->ext, nullptr);
      // Only the id of the linked material is stored. The reader can't turn it into a pointer by
      // itself, so the test sets the link before writing again.
      EXPECT_EQ(back->ext->linkedId, 3);
      EXPECT_EQ(back->ext->density, 2.5f);
      EXPECT_STREQ(((fakeGen *)back->ext->generator)->name, "script-wood");
      EXPECT_STREQ(back->ext->ribText, "Surface \"plastic\"");
      back->ext->linkedMaterial = base;  // the scene reader links it
    }
    EXPECT_EQ(writeMaterial(back), once);
    sceneMaterialFree(back);
  }
  // The linked material goes first, while full still points at it: the link is no ownership, and
  // freeing full must not follow it.
  sceneMaterialFree(base);
  sceneMaterialFree(full);
  sceneMaterialFree(plain);
}

TEST_F(TextureTest, ExtensionsWithoutDataAreDropped)
{
  installGenerators();
  // Only a density: written as "extmat  " with an empty "modmat  ", read back plain.
  rawMaterialDef *m = newMaterial("dense", 2);
  m->ext = modMatNew();
  // A density alone doesn't keep an extension alive: the value of 3 is lost on reading along with
  // the extension.
  m->ext->density = 3;
  std::string bytes = writeMaterial(m);
  EXPECT_EQ(bytes.substr(0, 8), "extmat  ");
  rawMaterialDef *back = readMaterial(bytes);
  EXPECT_EQ(back->ext, nullptr);
  sceneMaterialFree(back);

  // A generator whose script is not named is not saved, nor is its raster.
  m->ext->generator = newGen("anonymous");
  m->ext->raster = testMarkedRaster(2, 2);
  // The text gives the extension something to keep, so it survives the read and the missing
  // generator and raster can be checked.
  m->ext->povText = memStrdup("x");
  back = readMaterial(writeMaterial(m));
  ASSERT_NE(back->ext, nullptr);
  EXPECT_EQ(back->ext->generator, nullptr);
  EXPECT_EQ(back->ext->raster, nullptr);
  sceneMaterialFree(back);
  sceneMaterialFree(m);

  // A raster without generator is dropped on reading.
  std::string modmat = testChunk("modmat  ", testChunk("raster  ", testBe32(1) + testBe32(1) + testBe32(5)) +
                                                 testChunk("povtxt  ", std::string("p\0", 2)));
  // A link id of -1 stands for no linked material and has to be set by the reader when no link is
  // stored. Only the text is left to free, since the raster was dropped.
  modMatDef ext;
  ASSERT_TRUE(scenekitRead(modmat, [&](FILE *f, chunkHeaderDef *h) { return modMatRead(f, h, &ext); }));
  EXPECT_EQ(ext.raster, nullptr);
  EXPECT_STREQ(ext.povText, "p");
  EXPECT_EQ(ext.linkedId, -1);
  memFree(ext.povText);
}

TEST_F(TextureTest, AssignCopiesShadingAndLinksTheExtension)
{
  installGenerators();
  rawMaterialDef *src = newMaterial("src", 1);
  src->diffuse[1] = 99;
  src->smoothGroup = 3;
  src->ext = modMatNew();
  src->ext->generator = newGen("s");
  rawMaterialDef *dst = newMaterial("dst", 8);
  // Shading values are copied, while name, id and smooth group remain those of dst. The generator
  // is duplicated rather than shared, because both materials free their own.
  sceneMaterialAssign(dst, src);
  EXPECT_EQ(dst->diffuse[1], 99);
  EXPECT_EQ(dst->smoothGroup, 0);  // kept
  EXPECT_EQ(dst->id, 8);
  EXPECT_STREQ(dst->name, "dst");
  ASSERT_NE(dst->ext, nullptr);
  EXPECT_EQ(dst->ext->linkedMaterial, src);
  EXPECT_NE(dst->ext->generator, src->ext->generator);

  rawMaterialDef *bare = newMaterial("bare", 2);
  dst->ext->raster = testMarkedRaster(2, 2);
  dst->ext->povText = memStrdup("p");
  // Assigning a material without an extension empties dst's generator, raster and text but keeps
  // the extension itself, and with it the link to src.
  sceneMaterialAssign(dst, bare);
  EXPECT_EQ(dst->ext->generator, nullptr);
  EXPECT_EQ(dst->ext->raster, nullptr);
  EXPECT_EQ(dst->ext->povText, nullptr);
  EXPECT_EQ(dst->ext->linkedMaterial, src);  // the link stays
  sceneMaterialFree(src);
  sceneMaterialFree(dst);
  sceneMaterialFree(bare);
}

}  // namespace
