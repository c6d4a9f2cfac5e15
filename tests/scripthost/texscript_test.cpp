// Material scripts as texture generators: the outputs their generate
// function reads back, a texture of the shipped marble script against the
// same formula in C++, the "txtgendp" chunk with its script reference, and
// the noise builtins against the functions they call.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "marblefn.h"
#include "midmap.h"
#include "modscript.h"
#include "noise.h"
#include "obj3d.h"
#include "scenehooks.h"
#include "scrctx.h"
#include "tables.h"
#include "testkit.h"
#include "texgen.h"
#include "texscript.h"
#include "valstruct.h"
#include "zvgcolor.h"
#include "zvmem.h"
#include "zvmhost.h"
#include "zvscomp.h"

namespace {

// Runs material scripts as texture generators and compares what they produce with known texels,
// with the marble formula in C++ and with the noise functions called directly. A script is loaded
// and added to the list, a generator is made from it, and its generate function is called with the
// generator's parameters, either for one point or for each texel of a face. The chunk tests write
// a generator to memory and read it back, which finds the script again by its identity in the
// list. The noise is seeded in SetUp before anything is computed, since script and C++ must draw
// on the same state.
class TexScriptTest : public ::testing::Test {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    trigInit();
    noiseReset();
    perlinSetSeed(31337);
    modelHostInstall();
    // A warning during a load fails the test, so each script used with this fixture must load
    // without a message.
    modelScriptSetWarn([](const char *, const char *text) { ADD_FAILURE() << text; });
    ASSERT_TRUE(testEnterTempDir("texscript", &dir, &oldCwd));
  }
  void TearDown() override
  {
    modelScriptReset();
    texGenReset();
    sceneHooksReset();
    scriptCompileReset();
    noiseReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // A material script of that text, loaded and in the list.
  modelScriptDef *load(const std::string &name, const std::string &text)
  {
    // The file stays on disk under this path, which lets a test overwrite it and load it again
    // through the record's path.
    std::string path = dir + "/" + name;
    EXPECT_TRUE(testWriteFile(path, text));
    modelScriptDef *s = modelScriptLoad(path.c_str());
    // Only a loaded script goes into the list, which then owns it: the tests do not free it, and
    // modelScriptReset does. Callers get NULL on failure and must check.
    if (s)
      modelScriptAdd(s);
    return s;
  }
  modelScriptDef *loadShipped(const char *name)
  {
    // The script is copied into the temporary folder without its resource file, so the generator's
    // name falls back to the file name without its extension.
    return load(name, testReadFile(std::string(ZV_SCRIPTS_DIR) + "/" + name));
  }
};

// The starting values differ from what a generator writes: a flag still at 9 or a colour still at
// -1 was not touched.
struct texelDef {
  int color = -1;
  char hasGloss = 9, hasBump = 9, hasAlpha = 9;
  uint8_t gloss = 1, bump = 1, alpha = 1;
};

// Only x varies between calls. The normal's z is 1, which outputsScript turns into full alpha.
texelDef generate(textureGenerateFn fn, valueStructDef *params, float x)
{
  texelDef t;
  vec3dDef pos = {x, 0.5f, 0.25f}, normal = {0, 0, 1};
  fn(&pos, &normal, params, &t.color, &t.hasGloss, &t.gloss, &t.hasBump, &t.bump, &t.hasAlpha, &t.alpha);
  return t;
}

// The switches are set in zvmGetScriptType because they are read before zvmInit runs. Gloss and
// alpha are therefore bound and bump is not, although the script assigns a bump height.
const char outputsScript[] = R"(
funcdef zvmScriptType zvmGetScriptType(void)
{
  zvmGenerateGlossMap = true;
  zvmGenerateBumpMap = false;
  zvmGenerateAlphaMap = true;
  return zvmMaterialScript;
}
funcdef void zvmInit(void)
{
  zvmScriptIdentifier = "test.outputs";
  zvmScriptAuthor = "tests";
}
funcdef void zvmGenerateTexture(point3d pos, vector3d normal)
{
  zvmDiffuseColor = intToRgbColor(0x123456);
  zvmGlossIntensity = point3dGetX(pos);
  zvmBumpHeight = 0.9;
  zvmAlphaValue = vector3dGetZ(normal);
}
)";

TEST_F(TexScriptTest, OutputsComeFromTheGlobalsBoundAtLoad)
{
  modelScriptDef *s = load("outputs.zvs", outputsScript);
  ASSERT_TRUE(s);
  textureGeneratorDef *g = scriptTextureGeneratorNew(s);
  ASSERT_TRUE(g);
  EXPECT_STREQ("outputs", g->name);
  EXPECT_EQ(s, scriptTextureGeneratorScript(g));
  EXPECT_EQ(scriptTextureGenerate, g->generate);
  // Values are clamped to 0..1, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127,
  // 1.5 gives 255 and -0.2 gives 0.
  const struct {
    float x;
    int gloss;
  } cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}, {0.0f, 0}};
  for (const auto &c : cases) {
    texelDef t = generate(g->generate, g->params, c.x);
    EXPECT_EQ(0x123456, t.color);
    EXPECT_EQ(1, t.hasGloss);
    EXPECT_EQ(c.gloss, t.gloss) << c.x;
    // The 0.9 the script assigns would be 229. With the switch off the flag is 0 and the value
    // stays at the neutral 128.
    EXPECT_EQ(0, t.hasBump);
    EXPECT_EQ(128, t.bump);
    EXPECT_EQ(1, t.hasAlpha);
    EXPECT_EQ(255, t.alpha);
  }
  // No parameters, or parameters whose script is gone: the neutral texel,
  // flags untouched.
  texelDef none = generate(scriptTextureGenerate, NULL, 0.5f);
  EXPECT_EQ(0, none.color);
  EXPECT_EQ(255, none.gloss);
  EXPECT_EQ(128, none.bump);
  EXPECT_EQ(0, none.alpha);
  EXPECT_EQ(9, none.hasGloss);
  // Cuts the generator off from its script but leaves its parameters in place, so this takes a
  // different path from the NULL parameters above.
  scriptTextureGeneratorAttach(g, NULL);
  texelDef orphan = generate(g->generate, g->params, 0.5f);
  EXPECT_EQ(0, orphan.color);
  EXPECT_EQ(255, orphan.gloss);
  EXPECT_EQ(128, orphan.bump);
  EXPECT_EQ(0, orphan.alpha);
  // The generator does not own the script, which stays in the list until TearDown.
  textureGeneratorFree(g);
  EXPECT_EQ(nullptr, scriptTextureGeneratorNew(NULL));
}

// The file of a material script now declares another kind and is loaded
// again in the old record's place: its generator must not run that
// script's main entry for every texel.
TEST_F(TexScriptTest, AGeneratorWhoseScriptBecameAnotherKindGivesTheNeutralTexel)
{
  modelScriptDef *s = load("outputs.zvs", outputsScript);
  ASSERT_TRUE(s);
  textureGeneratorDef *g = scriptTextureGeneratorNew(s);
  ASSERT_TRUE(g);
  // The replacement's zvmMain creates this file, so its absence afterwards proves that the
  // function did not run.
  std::string ranFile = dir + "/ran.txt";
  ASSERT_TRUE(testWriteFile(dir + "/outputs.zvs",
                            "funcdef zvmScriptType zvmGetScriptType(void) { return zvmCommandScript; }\n"
                            "funcdef void zvmMain(void)\n{\n  vardef writeFile w;\n  w = writeFileTextNew(\"" +
                                ranFile + "\");\n  writeFileClose(w);\n}\n"));
  // The path belongs to s, so the new record must be loaded before s is freed.
  modelScriptDef *fresh = modelScriptLoad(s->path);
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(modelScriptReplace(s, fresh));
  // s is gone before the generator runs, so after the replace g must not reach the old record any
  // more.
  modelScriptFree(s);
  texelDef t = generate(g->generate, g->params, 0.5f);
  EXPECT_NE(0, access(ranFile.c_str(), F_OK));
  EXPECT_EQ(0, t.color);
  EXPECT_EQ(255, t.gloss);
  EXPECT_EQ(128, t.bump);
  EXPECT_EQ(0, t.alpha);
  textureGeneratorFree(g);
}

// Builds a mesh with one square face parallel to the xy plane. Its normal lies along z, so the
// marble formula takes its u from x and not from z.
obj3dDef *squareMesh(float side)
{
  obj3dDef *m = obj3dNew();
  // Zeroed memory, because only the coordinates of each vertex are set below.
  m->vertices = (vertex3dDef *)memCalloc(4, sizeof(vertex3dDef));
  m->nbVertices = 4;
  const float xy[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int i = 0; i < 4; i++) {
    m->vertices[i].x = xy[i][0] + 3.0f;
    m->vertices[i].y = xy[i][1] - 1.0f;
    m->vertices[i].z = 0.7f;
  }
  m->faces = face3dArrayNew(1);
  m->nbFaces = 1;
  m->faces[0].nbPoints = 4;
  m->faces[0].vertexIndexes = (int *)memAlloc(4 * sizeof(int));
  for (int i = 0; i < 4; i++)
    m->faces[0].vertexIndexes[i] = i;
  // Comes last, since the planes are computed from the vertices and the index list.
  obj3dComputeFacePlanes(m);
  return m;
}

// The textures are freed one by one first, while the mesh still holds the array that points to
// them.
void freeMesh(obj3dDef *m)
{
  for (int i = 0; i < m->nbTextures; i++)
    midmapFree(m->textures[i]);
  obj3dFree(m);
}

TEST_F(TexScriptTest, TheMarbleScriptsTextureEqualsItsFormulaInCpp)
{
  modelScriptDef *s = loadShipped("marble.zvs");
  ASSERT_TRUE(s);
  textureGeneratorDef *g = scriptTextureGeneratorNew(s);
  ASSERT_TRUE(g);
  // The C++ formula has the script's defaults built in, so the parameters must stay unchanged in
  // this test.
  EXPECT_EQ(5, g->params->count);
  texGenHooks.prepare(g->params);
  // Two equal meshes, so that each generator adds its textures to its own object and the results
  // can be compared.
  obj3dDef *byScript = squareMesh(5.5f), *byCpp = squareMesh(5.5f);
  faceTextureGenerate(byScript, 0, 10.0f, g->generate, g->params);
  faceTextureGenerate(byCpp, 0, 10.0f, marbleFormula, NULL);
  // Texture 0 is the colour and texture 1 the gloss map. Bump and alpha are off, so they add none.
  ASSERT_EQ(2, byScript->nbTextures);
  ASSERT_EQ(2, byCpp->nbTextures);
  rasterDef *a = midmapToRaster(byScript->textures[0]), *b = midmapToRaster(byCpp->textures[0]);
  // The side of 5.5 times 10.0 is 55, and the texture comes out at 64, the next power of two.
  ASSERT_EQ(64, a->width);
  ASSERT_EQ(64, a->height);
  // Counted rather than checked pixel by pixel, so a mismatch gives one failure with the number of
  // texels that differ.
  int differ = 0;
  for (int i = 0; i < 64 * 64; i++)
    differ += a->pixels[i] != b->pixels[i];
  EXPECT_EQ(0, differ);
  morasterDef *ga = midmapToGrey(byScript->textures[1]), *gb = midmapToGrey(byCpp->textures[1]);
  EXPECT_EQ(0, memcmp(ga->pixels, gb->pixels, 64 * 64));
  // Compares the first texel with the one in row 40, column 30. Two flat textures would be equal
  // too and would prove little.
  EXPECT_NE(a->pixels[0], a->pixels[40 * 64 + 30]);  // not one flat colour
  rasterFree(a);
  rasterFree(b);
  morasterFree(ga);
  morasterFree(gb);
  freeMesh(byScript);
  freeMesh(byCpp);
  textureGeneratorFree(g);
}

// The chunk of g as bytes.
std::string chunkBytes(const textureGeneratorDef *g)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  int ok = textureGeneratorChunkWrite(f, g);
  // The stream sets buf and len for good only when it is flushed or closed, so it must be closed
  // before they are read.
  fclose(f);
  std::string bytes(buf, len);
  // The buffer comes from the C library, so it is released with free.
  free(buf);
  EXPECT_TRUE(ok);
  // The chunk size leaves out the header, which takes 12 bytes: 8 for the tag and 4 for the
  // length.
  EXPECT_EQ((size_t)textureGeneratorChunkSize(g) + 12, bytes.size());
  return bytes;
}

// Reads one chunk from memory. The stream is opened for reading only, so the cast that drops const
// does not lead to a write.
int texReadBack(const std::string &bytes, textureGeneratorDef **out)
{
  FILE *f = fmemopen((void *)bytes.data(), bytes.size(), "rb");
  chunkHeaderDef h;
  int ok = chunkHeaderRead(f, &h, (int64_t)bytes.size()) && textureGeneratorChunkReadNew(f, &h, out);
  if (ok) {
    // A successful read must stop exactly at the end of the chunk, or whatever follows it in a
    // scene file would be misread.
    EXPECT_EQ((long)bytes.size(), ftell(f));
  }
  fclose(f);
  return ok;
}

TEST_F(TexScriptTest, TheChunkRoundTripsAndRebindsByIdentity)
{
  modelScriptDef *s = loadShipped("marble.zvs");
  ASSERT_TRUE(s);
  textureGeneratorDef *g = scriptTextureGeneratorNew(s);
  ASSERT_TRUE(g);
  EXPECT_STREQ("marble", g->name);  // no resource file beside the copy
  EXPECT_TRUE(textureGeneratorIsSaved(g));
  // Set on this generator only, so the 5.5 found in the copy has to come from the chunk.
  g->params->items[2].floatValue = 5.5f;
  std::string bytes = chunkBytes(g);
  EXPECT_EQ(0, bytes.compare(0, 8, "txtgendp"));

  textureGeneratorDef *back = NULL;
  ASSERT_TRUE(texReadBack(bytes, &back));
  ASSERT_TRUE(back);
  EXPECT_STREQ("marble", back->name);
  EXPECT_EQ(s, scriptTextureGeneratorScript(back));
  EXPECT_EQ(scriptTextureGenerate, back->generate);
  EXPECT_TRUE(valueStructEqual(g->params, back->params));
  EXPECT_EQ(5.5f, back->params->items[2].floatValue);
  textureGeneratorFree(back);

  // A script without identity is not saved; a stored generator whose script
  // is no longer loaded comes back as none.
  modelScriptDef *plain = load("plain.zvs", R"(
funcdef zvmScriptType zvmGetScriptType(void) { return zvmMaterialScript; }
funcdef void zvmGenerateTexture(point3d pos, vector3d normal) { zvmDiffuseColor = intToRgbColor(1); }
)");
  ASSERT_TRUE(plain);
  textureGeneratorDef *unsaved = scriptTextureGeneratorNew(plain);
  EXPECT_FALSE(textureGeneratorIsSaved(unsaved));
  textureGeneratorFree(unsaved);
  textureGeneratorFree(g);
  // Empties the list, so the identity stored in bytes no longer finds a script. g is freed before
  // this, and s and plain must not be used after it.
  modelScriptReset();
  // A value no allocation returns: finding NULL afterwards shows that the reader wrote the result
  // itself.
  back = (textureGeneratorDef *)1;
  // The read still succeeds, because a missing script is not damage: the chunk is consumed and the
  // rest of a file could be read on.
  EXPECT_TRUE(texReadBack(bytes, &back));
  EXPECT_EQ(nullptr, back);

  // Damage: a cut payload fails with nothing kept.
  std::string cut = bytes.substr(0, bytes.size() - 3);
  // The header's length is adjusted to the shorter data, so the failure must come from reading the
  // payload and not from a length that runs past the end.
  uint32_t length = (uint32_t)cut.size() - 12;
  // Stores the length with its high byte first, after the 8 bytes of the tag. A length of 300
  // would become 0, 0, 1, 44.
  for (int i = 0; i < 4; i++)
    cut[8 + i] = (char)(length >> (24 - 8 * i));
  back = (textureGeneratorDef *)1;
  EXPECT_FALSE(texReadBack(cut, &back));
  EXPECT_EQ(nullptr, back);
}

// One thin wrapper for each builtin, so the test can call them by name. The empty
// zvmGenerateTexture is there because a material script does not load without it.
const char builtinsScript[] = R"(
funcdef zvmScriptType zvmGetScriptType(void) { return zvmMaterialScript; }
funcdef void zvmGenerateTexture(point3d pos, vector3d normal) {}
funcdef float noise(point3d p) { return zvmPerlinNoise(p); }
funcdef float frequency(point3d p, float f) { return zvmPerlinFrequencyNoise(p, f); }
funcdef float turbulence(point3d p, float f) { return zvmPerlinTurbulence(p, f); }
funcdef float dots(point3d p, float f) { return zvmDotArray(p, f); }
funcdef rgbColor perturb(rgbColor c, float a, point3d p, float f) { return zvmPerlinPerturbColor(c, a, p, f); }
funcdef rgbColor lighter(rgbColor c, float a, point3d p, float f) { return zvmPerlinLighterColor(c, a, p, f); }
funcdef rgbColor darker(rgbColor c, float a, point3d p, float f) { return zvmPerlinDarkerColor(c, a, p, f); }
)";

TEST_F(TexScriptTest, TheBuiltinsCallTheNoise)
{
  modelScriptDef *s = load("builtins.zvs", builtinsScript);
  ASSERT_TRUE(s);
  scriptContextDef *ctx = s->context;
  // Static, because the script context is given its address and lives on until TearDown, after the
  // locals of this test are gone.
  static vec3dDef p = {1.25f, -3.5f, 7.75f};
  int32_t pw = zvmWord(ctx, &p, ZVM_KIND_PLAIN_VEC);
  auto call = [&](const char *name, std::vector<int32_t> args) {
    // Arguments are pushed from last to first. The test before the decrement ends the loop at 0
    // without the unsigned index wrapping round.
    for (size_t i = args.size(); i-- > 0;)
      scriptPushInt(ctx, args[i]);
    scriptCall(ctx, scriptFunctionEntry(ctx, name));
    scriptDropArgs(ctx, (int)args.size());
    return scriptResultInt(ctx);
  };
  // Runs the same call, drops its integer result and reads the result again as a float.
  auto callF = [&](const char *name, std::vector<int32_t> args) {
    call(name, args);
    return scriptResultFloat(ctx);
  };
  // Script arguments are 32-bit words, so a float is passed as its bit pattern and not converted
  // to an integer.
  int32_t f3 = vmWordFromFloat(3.0f), a = vmWordFromFloat(0.4f);
  // Compared exactly: both sides run the same function on the same input, so no tolerance is
  // needed.
  EXPECT_EQ(perlinNoise(&p), callF("noise", {pw}));
  EXPECT_EQ(perlinFrequencyNoise(&p, 3.0f), callF("frequency", {pw, f3}));
  EXPECT_EQ(perlinTurbulence(&p, 3.0f), callF("turbulence", {pw, f3}));
  EXPECT_EQ(dotArrayDistance(&p, 3.0f), callF("dots", {pw, f3}));
  // Scripts give the amplitude on a scale of 0 to 1 and the C++ functions on one of 0 to 255, so
  // the script's 0.4 corresponds to 102 here.
  float amplitude = 0.4f * 255.0f;
  EXPECT_EQ(perlinPerturbColor(0x808080, amplitude, &p, 3.0f), call("perturb", {0x808080, a, pw, f3}));
  EXPECT_EQ(perlinLighterColor(0x808080, amplitude, &p, 3.0f), call("lighter", {0x808080, a, pw, f3}));
  EXPECT_EQ(perlinDarkerColor(0x808080, amplitude, &p, 3.0f), call("darker", {0x808080, a, pw, f3}));
  // A null point: 0, the colour unchanged.
  EXPECT_EQ(0.0f, callF("noise", {0}));
  EXPECT_EQ(0x808080, call("darker", {0x808080, a, 0, f3}));
}

}  // namespace
