// Texture baking on a document of unit cubes, with a native generator of
// stripes: putting materials on the selection, the atlases and their scene
// entries, projectors, the purge, running out of memory, and a baked cube
// through the renderer.
#include <math.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "csg3d.h"
#include "facerepl.h"
#include "light3d.h"
#include "material.h"
#include "matbake.h"
#include "meshkit.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "preview.h"
#include "projrec.h"
#include "render3d.h"
#include "scenehooks.h"
#include "scenemat.h"
#include "testkit.h"
#include "texgen.h"
#include "texture.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

// Bakes a striped procedural material onto cubes and checks what is left in the mesh, in the
// scene's texture list and in the progress calls. The fixture fills the global modDoc with
// materials, cubes and selections; a test then applies or regenerates a material and looks the
// atlases up by list position, by name or by pyramid pointer. The generator reads withGloss and
// the progress callback appends to calls, so both are globals that SetUp resets. Later checks in a
// test depend on the state its earlier steps left, so their order matters.
int withGloss;

// Bands across the three axes, a gloss map when withGloss is set.
void stripes(const vec3dDef *pos, const vec3dDef *, valueStructDef *, int *color, char *hasGloss, uint8_t *gloss,
             char *hasBump, uint8_t *bump, char *hasAlpha, uint8_t *alpha)
{
  // The parity of the band picks the colour. At (0.3, 0.5, 0.6) the floors are 1, 1 and 1, so band
  // is 3, the colour 0xD04020 and the gloss 120. The gloss is cut to a byte, so band 7 gives 280
  // and is stored as 24.
  int band = (int)floorf(pos->x * 4) + (int)floorf(pos->y * 3) + (int)floorf(pos->z * 2);
  *color = band & 1 ? 0xD04020 : 0x2080E0;
  *hasGloss = (char)withGloss;
  *gloss = (uint8_t)(band * 40);
  *hasBump = *hasAlpha = 0;
  *bump = 128;
  *alpha = 0;
}

std::vector<std::pair<int, int>> calls;
// Keeps each progress call in order, so a test can check the number of calls as well as their
// values. An empty list means that no progress was reported.
void record(int done, int total) { calls.push_back({done, total}); }

class MatBakeTest : public testing::Test {
 protected:
  void SetUp() override
  {
    // The document, the hooks and the renderer are global, so each test starts from an empty
    // document with the texture and projector hooks installed, and TearDown resets them again.
    modDocReset();
    texGenInstall();
    txtProjInstall();
    withGloss = 0;
    calls.clear();
  }
  void TearDown() override
  {
    modDocReset();
    sceneHooksReset();
    texGenReset();
    txtProjReset();
    render3dReset();
  }

  rawMaterialDef *material(const char *name, int id, bool procedural)
  {
    rawMaterialDef *m = rawMaterialCopy(&defaultMat);
    m->id = id;
    // The copy's own name is freed before the new one goes in, otherwise the block count in the
    // out-of-memory test would not balance.
    memFree(m->name);
    m->name = memStrdup(name);
    if (procedural) {
      m->ext = modMatNew();
      // The generator is zeroed, so the fields that are not set here stay null or 0.
      textureGeneratorDef *g = (textureGeneratorDef *)memCalloc(1, sizeof(textureGeneratorDef));
      g->name = memStrdup("Stripes");
      g->generate = stripes;
      m->ext->generator = g;
    }
    listAppend(&modDoc.materials, m);
    return m;
  }
  modObjDef *cube(const char *name) { return modObjNew(&modDoc, CSG3D_MESH, name, meshkitCube()); }
  void selectObject(modObjDef *obj)
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_OBJECTS;
    listAppend(&modDoc.selection, selectionNew(obj));
  }
  void selectFaces(modObjDef *obj, std::vector<int> faces)
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_FACES;
    for (int f : faces) {
      selectionDef *s = selectionNew(obj);
      // The entry points into the mesh's own face array, so the selection must not outlive that
      // array.
      s->face = &obj->mesh.faces[f];
      listAppend(&modDoc.selection, s);
    }
  }
  // A texture read from a file: not generated, registered at the list's end.
  textureDef *photo(const char *name)
  {
    textureDef *t = textureNew(name, rasterNew(8, 8, 0x30C030));
    listAppend(&modDoc.textures, t);
    return t;
  }
  std::vector<std::string> textureNames()
  {
    std::vector<std::string> names;
    for (listDef *n = modDoc.textures; n; n = n->next)
      names.push_back(((textureDef *)n->item)->name);
    return names;
  }
  textureDef *textureOf(const midmapDef *mip)
  {
    // A mesh slot holds just a pyramid, so the scene entry is found by comparing pointers. The
    // result is NULL when no entry has that pyramid.
    for (listDef *n = modDoc.textures; n; n = n->next)
      if (((textureDef *)n->item)->mipmap == mip)
        return (textureDef *)n->item;
    return NULL;
  }
};

// Every slot of the mesh is a scene texture's pyramid and every face index
// names a slot: nothing half made, nothing only the mesh holds.
testing::AssertionResult consistent(const obj3dDef *mesh)
{
  for (int t = 0; t < mesh->nbTextures; t++)
    if (!mesh->textures[t] || !textureIsRegistered(mesh->textures[t]))
      return testing::AssertionFailure() << "slot " << t << " is no scene texture";
  for (int f = 0; f < mesh->nbFaces; f++) {
    const face3dDef *face = &mesh->faces[f];
    // Only the upper bound is tested, because -1 is the valid index of a face without that map.
    for (int i : {face3dTextureIndex(face), face3dGlossIndex(face), face3dBumpIndex(face), face3dAlphaIndex(face)})
      if (i >= mesh->nbTextures)
        return testing::AssertionFailure() << "face " << f << " names slot " << i;
    // A face has texture positions exactly when it has a texture index. Either one without the
    // other is the mark of a bake that stopped halfway.
    if ((face3dTextureIndex(face) >= 0) != (face3dTexturePos(face) != NULL))
      return testing::AssertionFailure() << "face " << f << " texture and positions disagree";
  }
  return testing::AssertionSuccess();
}

TEST_F(MatBakeTest, APutMaterialIsBakedIntoOneAtlasPerMapKindUnderSanitisedNames)
{
  withGloss = 1;
  // Both the material and the object have a dot in their names, which must come out as underscores
  // in box_1_stone_v2. The file texture wall.png keeps its dot.
  rawMaterialDef *stone = material("stone.v2", 5, true);
  modObjDef *other = cube("other");
  modObjDef *box = cube("box.1");
  textureDef *file = photo("wall.png");
  selectObject(box);
  materialApplyToSelection(stone, record);

  // One face at a time, then the full bar.
  std::vector<std::pair<int, int>> expected;
  // Six faces give (1, 6) to (6, 6), and the closing call is (-1, -1).
  for (int i = 1; i <= 6; i++)
    expected.push_back({i, 6});
  expected.push_back({-1, -1});
  EXPECT_EQ(expected, calls);
  // The grey atlas goes to the head after the colour one.
  EXPECT_EQ((std::vector<std::string>{"box_1_stone_v2_gloss", "box_1_stone_v2", "wall.png"}), textureNames());
  textureDef *colour = (textureDef *)listNth(&modDoc.textures, 1);
  textureDef *gloss = (textureDef *)listNth(&modDoc.textures, 0);
  EXPECT_EQ(1, colour->generated);
  EXPECT_EQ(1, gloss->generated);
  EXPECT_EQ(0, file->generated);
  EXPECT_EQ(TEXTURE_MONO, gloss->kind);
  ASSERT_EQ(2, box->mesh.nbTextures);
  EXPECT_EQ(colour->mipmap, box->mesh.textures[0]);
  EXPECT_EQ(gloss->mipmap, box->mesh.textures[1]);
  // Six 19-texel faces on shelves; every face inside the atlas.
  EXPECT_GT(colour->raster->width, 19);
  // A face has one set of positions for its colour and gloss maps, so the two atlases must share
  // one layout and size.
  EXPECT_EQ(colour->raster->width, gloss->raster->width);
  for (int f = 0; f < 6; f++) {
    const face3dDef *face = &box->mesh.faces[f];
    EXPECT_EQ(stone, face3dMaterial(face));
    EXPECT_EQ(0, face3dTextureIndex(face));
    EXPECT_EQ(1, face3dGlossIndex(face));
    EXPECT_EQ(-1, face3dBumpIndex(face));
    for (int c = 0; c < face->nbPoints; c++) {
      // Positions are in texels of the atlas, not fractions from 0 to 1, so they are compared with
      // its width and height.
      EXPECT_LT(face3dTexturePos(face)[c][0], colour->raster->width);
      EXPECT_LT(face3dTexturePos(face)[c][1], colour->raster->height);
    }
  }
  EXPECT_TRUE(consistent(&box->mesh));
  // The cube that was not selected must come through untouched, with no slot and the default
  // material.
  EXPECT_EQ(0, other->mesh.nbTextures);
  EXPECT_EQ(&defaultMat, face3dMaterial(&other->mesh.faces[0]));
}

TEST_F(MatBakeTest, ABakeReplacesTheObjectsEarlierTexturesOnlyWhenSomethingChanged)
{
  rawMaterialDef *stone = material("stone", 5, true);
  modObjDef *box = cube("box");
  textureDef *unused = photo("unused.png");
  selectObject(box);
  materialApplyToSelection(stone, record);
  textureDef *first = textureOf(box->mesh.textures[0]);
  ASSERT_TRUE(first);

  // The same material again, its textures not marked dirty: nothing bakes.
  calls.clear();
  materialApplyToSelection(stone, record);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(first->mipmap, box->mesh.textures[0]);

  // Marked dirty by the editor: a new atlas, the earlier entry gone; the
  // file texture nobody uses stays.
  stone->ext->retexture = 1;
  materialApplyToSelection(stone, record);
  // Six faces and the closing call make seven.
  EXPECT_EQ(7u, calls.size());
  EXPECT_EQ((std::vector<std::string>{"box_stone", "unused.png"}), textureNames());
  EXPECT_NE(first, modDoc.textures->item);
  EXPECT_EQ(((textureDef *)modDoc.textures->item)->mipmap, box->mesh.textures[0]);
  EXPECT_EQ(unused, listNth(&modDoc.textures, 1));
  EXPECT_TRUE(consistent(&box->mesh));

  // Regenerating (every face of the material, its clones too): the clone's
  // faces of the other cube are baked under the source's name.
  rawMaterialDef *copy = material("copy", 6, false);
  // This makes copy a clone of stone. The twin's first three faces wear the clone, so regenerating
  // stone has 6 + 3 = 9 faces to bake.
  sceneMaterialAssign(copy, stone);
  modObjDef *twin = cube("twin");
  for (int f = 0; f < 3; f++)
    face3dSetMaterial(&twin->mesh.faces[f], copy);
  calls.clear();
  materialGenerateTextures(stone, record);
  EXPECT_EQ(9, calls.front().second);
  // The purge runs before the names are compared, so that atlases replaced by the regeneration do
  // not count.
  generatedTexturesPurge();
  EXPECT_EQ((std::vector<std::string>{"box_stone", "twin_stone", "unused.png"}), textureNames());
  EXPECT_EQ(1, twin->mesh.nbTextures);
  EXPECT_EQ(0, face3dTextureIndex(&twin->mesh.faces[2]));
  // Face 3 is the first one not given the clone, so it must stay without a texture.
  EXPECT_EQ(-1, face3dTextureIndex(&twin->mesh.faces[3]));
  EXPECT_TRUE(consistent(&twin->mesh));

  // Nothing selected: the regeneration bakes every face of the material
  // just the same.
  selectionClear(&modDoc);
  calls.clear();
  materialGenerateTextures(stone, record);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(9, calls.front().second);
}

TEST_F(MatBakeTest, APlainMaterialTakesTheBakedTexturesAway)
{
  rawMaterialDef *stone = material("stone", 5, true);
  rawMaterialDef *plain = material("plain", 6, false);
  modObjDef *box = cube("box");
  selectObject(box);
  materialApplyToSelection(stone, NULL);
  ASSERT_EQ(1, listCount(modDoc.textures));

  // Two faces change to the plain material while four still show the atlas, so the atlas has to
  // survive until the whole object is changed below.
  selectFaces(box, {1, 4});
  materialApplyToSelection(plain, record);
  EXPECT_TRUE(calls.empty());
  for (int f = 0; f < 6; f++) {
    SCOPED_TRACE(f);
    bool made = f == 1 || f == 4;
    EXPECT_EQ(made ? plain : stone, face3dMaterial(&box->mesh.faces[f]));
    EXPECT_EQ(made ? -1 : 0, face3dTextureIndex(&box->mesh.faces[f]));
    EXPECT_EQ(made, face3dTexturePos(&box->mesh.faces[f]) == NULL);
  }
  EXPECT_EQ(1, listCount(modDoc.textures)) << "the other faces still show the atlas";

  selectObject(box);
  materialApplyToSelection(plain, NULL);
  for (int f = 0; f < 6; f++)
    EXPECT_EQ(-1, face3dTextureIndex(&box->mesh.faces[f]));
  EXPECT_EQ(0, box->mesh.nbTextures);
  EXPECT_EQ(0, listCount(modDoc.textures)) << "the unused generated texture is purged";
}

TEST_F(MatBakeTest, FacesUnderAProjectorKeepItsTextureAndAreNotBaked)
{
  rawMaterialDef *stone = material("stone", 5, true);
  modObjDef *box = cube("box");
  textureDef *wall = photo("wall.png");
  txtProjDef *p = txtProjNew(wall, "front");
  // The projector is built by hand to cover face 2 alone, and the mesh gets the wall texture in
  // slot 0 as if it had been projected already.
  p->faces = (int *)memAlloc(sizeof(int));
  p->faces[0] = 2;
  p->faceCount = 1;
  box->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  box->projectors[0] = p;
  box->projectorCount = 1;
  obj3dDef *mesh = &box->mesh;
  mesh->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  mesh->textures[0] = wall->mipmap;
  mesh->nbTextures = 1;
  face3dDef *front = &mesh->faces[2];
  face3dSetTexture(front, 0);
  // The 7 is a marker: if the bake rewrote this face's positions, the check further down would no
  // longer find it.
  face3dTexturePos(front)[2][0] = 7;

  selectObject(box);
  materialApplyToSelection(stone, record);
  // The covered face counts in the total but is never baked.
  ASSERT_EQ(6u, calls.size());
  EXPECT_EQ(std::make_pair(5, 6), calls[4]);
  EXPECT_EQ(std::make_pair(-1, -1), calls[5]);
  EXPECT_EQ(stone, face3dMaterial(front));
  ASSERT_GE(face3dTextureIndex(front), 0);
  // The bake may renumber the slots, so the face's texture is checked through its index and not by
  // expecting slot 0.
  EXPECT_EQ(wall->mipmap, mesh->textures[face3dTextureIndex(front)]);
  EXPECT_EQ(7, face3dTexturePos(front)[2][0]);
  textureDef *atlas = textureOf(mesh->textures[face3dTextureIndex(&mesh->faces[0])]);
  ASSERT_TRUE(atlas);
  EXPECT_STREQ("box_stone", atlas->name);
  EXPECT_TRUE(consistent(mesh));

  // A projector over every face: nothing to bake, the atlas loses its last
  // user and goes; the projector's texture stays though no face shows it.
  p->faceCount = 0;
  memFree(p->faces);
  p->faces = NULL;
  calls.clear();
  stone->ext->retexture = 1;
  materialApplyToSelection(stone, record);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{-1, -1}}), calls);
  EXPECT_EQ((std::vector<std::string>{"box_stone", "wall.png"}), textureNames()) << "the faces still show the atlas";
  // The faces are detached by hand and the mesh's unused slots cleaned up, so that the atlas has
  // no user left when the purge runs.
  for (int f = 0; f < 6; f++) {
    face3dSetTexture(&mesh->faces[f], -1);
  }
  obj3dCleanUp(mesh);
  // Marking the wall texture as generated makes it a candidate for the purge. Its use by the
  // projector is then the one thing that can keep it.
  wall->generated = 1;
  generatedTexturesPurge();
  EXPECT_EQ((std::vector<std::string>{"wall.png"}), textureNames()) << "a projector's texture is in use";
}

TEST_F(MatBakeTest, TextureNamesLoseTheirDots)
{
  struct {
    const char *in, *out;
  } cases[] = {{"a.b.c", "a_b_c"}, {"plain", "plain"}, {".", "_"}, {"", ""}};
  for (auto &c : cases) {
    std::string s = c.in;
    // The name is changed in place, hence the writable copy. For the empty string this points at
    // the terminator, which must be left as it is.
    textureNameSanitize(&s[0]);
    EXPECT_EQ(c.out, s);
  }
  textureNameSanitize(NULL);
}

// Whichever allocation fails, every face keeps a texture the scene holds, or
// none, and nothing is left behind.
TEST_F(MatBakeTest, RunningOutOfMemoryLeavesNoHalfMadeTexture)
{
  withGloss = 1;
  // The count is taken before the runs, and each run empties the document again, so a block left
  // over after a failed allocation shows as a difference.
  int64_t live = memLiveBlocks();
  int runs = 0;
  int last = testEachAllocationFailing(
      [&] {
        modObjDef *box = NULL;
        rawMaterialDef *stone = NULL;
        // The scene is set up with failures switched off, so that the failing allocation always
        // falls inside materialGenerateTextures.
        testWithoutFailures([&] {
          stone = material("stone", 5, true);
          box = cube("box");
          for (int f = 0; f < box->mesh.nbFaces; f++)
            face3dSetMaterial(&box->mesh.faces[f], stone);
          selectObject(box);
        });
        materialGenerateTextures(stone, NULL);
        int ok = 1;
        testWithoutFailures([&] {
          generatedTexturesPurge();
          EXPECT_TRUE(consistent(&box->mesh));
          // A run counts as complete when both atlases, colour and gloss, are in the mesh and in
          // the scene. Partial results are allowed as long as they are consistent.
          ok = box->mesh.nbTextures == 2 && listCount(modDoc.textures) == 2;
          modDocReset();
          texGenInstall();
          txtProjInstall();
        });
        return ok;
      },
      [&](int n, int) {
        runs++;
        EXPECT_EQ(live, memLiveBlocks()) << "allocation " << n;
      });
  EXPECT_EQ(1, last);
  // Guards against a loop that ends early and so tries hardly any of the allocations.
  EXPECT_GT(runs, 20);
}

// The baked cube drawn by the depth-buffer renderer with its atlas.
TEST_F(MatBakeTest, ABakedCubeRendersWithItsAtlas)
{
  rawMaterialDef *stone = material("stone", 5, true);
  stone->ext->density = 24.0f;
  modObjDef *box = cube("box");
  selectObject(box);
  materialApplyToSelection(stone, NULL);
  ASSERT_EQ(1, box->mesh.nbTextures);

  previewDef *p = previewNew(96, 96);
  ASSERT_TRUE(p);
  const vec3dDef eye = {4.3f, 3.5f, -3.1f};
  // The view runs from the eye to the cube's centre at (0.5, 0.5, 0.5), which is (-3.8, -3.0, 3.6)
  // before it is normalised. Its three parts differ in size, so the three visible faces meet the
  // light at different angles.
  vec3dDef dir = {0.5f - eye.x, 0.5f - eye.y, 0.5f - eye.z};
  vec3dNormalize(&dir);
  previewSetCameraOf(p, &eye, &dir);
  rasterFill(p->raster, 0x303030);
  ASSERT_TRUE(render3dInit(NULL));
  ASSERT_TRUE(render3dSetRaster(p->raster));
  render3dSetCamera(&p->camera);
  render3dClearLights();
  lightDef light;
  // The light sits at the eye, so the faces the camera sees are lit.
  lightInit(&light, eye.x, eye.y, eye.z);
  render3dAddLight(&light);
  render3dClearObjects();
  mat3dDef id;
  mat3dIdentity(&id);
  render3dAddObject(&box->mesh, &id);
  render3dSetZoom(1.0f);
  // 48 is half the raster's side, which gives a focal length of about 272.7.
  render3dSetFocal(48 / 0.176f);
  render3dDrawShadedRaster();
  std::set<uint32_t> colours(p->raster->pixels, p->raster->pixels + 96 * 96);
  // Two stripe colours on three faces make six shades, and the background is the seventh. Blending
  // between texels or shading that varies across a face would add more.
  EXPECT_EQ(7u, colours.size()) << "two stripe colours on three faces lit apart, and the background";
  EXPECT_TRUE(testGolden("render/baked-cube.ppm", p->raster));
  previewFree(p);
}

}  // namespace
