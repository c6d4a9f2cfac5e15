// Procedural textures in the running program: start-up on the staged
// installation makes a generator of each shipped material script, and a
// scene whose material holds the marble generator saves its "txtgendp" and
// loads back with the generator bound to the loaded script, its parameters
// kept; without the script it loads with neither generator nor sample.  A
// material given the marble in the material editor and put on a cube
// through the Material panel is baked into the scene's textures, and again
// by Materials > Regenerate procedural texture.
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "filecmd.h"
#include "matbake.h"
#include "mateditor.h"
#include "menus.h"
#include "meshkit.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "modscript.h"
#include "objcmd.h"
#include "scenefile.h"
#include "scenemat.h"
#include "selist.h"
#include "testkit.h"
#include "texgen.h"
#include "texscript.h"
#include "texture.h"
#include "valstruct.h"

namespace {

class ProcTexTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    modelScriptReset();
    shellStartTest::TearDown();
  }
};

textureGeneratorDef *generatorNamed(const char *name)
{
  for (int i = 0; i < modDoc.textureGenerators.count; i++)
    if (strcmp(modDoc.textureGenerators.generators[i]->name, name) == 0)
      return modDoc.textureGenerators.generators[i];
  return NULL;
}

rawMaterialDef *materialNamed(const char *name)
{
  for (listDef *l = modDoc.materials; l; l = l->next) {
    rawMaterialDef *m = (rawMaterialDef *)l->item;
    if (m->name && strcmp(m->name, name) == 0)
      return m;
  }
  return NULL;
}

// A scene material "stone" (id 7) holding a copy of the generator.
rawMaterialDef *addStone(const textureGeneratorDef *g)
{
  rawMaterialDef *mat = rawMaterialCopy(&defaultMat);
  mat->id = 7;
  memFree(mat->name);
  mat->name = memStrdup("stone");
  mat->ext = modMatNew();
  mat->ext->generator = textureGeneratorDup(g);
  listAppend(&modDoc.materials, mat);
  return mat;
}

std::vector<std::string> textureNames()
{
  std::vector<std::string> names;
  for (listDef *n = modDoc.textures; n; n = n->next)
    names.push_back(((textureDef *)n->item)->name);
  return names;
}

TEST_F(ProcTexTest, ShippedGeneratorsAndAMarbleSceneThatReloads)
{
  ASSERT_EQ(1, startStaged("proctex"));
  std::set<std::string> names;
  for (int i = 0; i < modDoc.textureGenerators.count; i++)
    names.insert(modDoc.textureGenerators.generators[i]->name);
  for (const char *n : {"Wood", "Marble", "Brick"})
    EXPECT_TRUE(names.count(n)) << n;
  textureGeneratorDef *marble = generatorNamed("Marble");
  ASSERT_TRUE(marble);
  modelScriptDef *script = scriptTextureGeneratorScript(marble);
  ASSERT_TRUE(script);
  EXPECT_STREQ("zevora.marble", script->identifier);
  // Its sample is the script's texture, not a flat colour.
  texGenHooks.prepare(marble->params);
  rasterDef *sample = textureGeneratorSample(10.0f, marble->generate, marble->params);
  ASSERT_TRUE(sample);
  EXPECT_NEAR(109, sample->width, 1);
  std::set<uint32_t> colours(sample->pixels, sample->pixels + sample->width * sample->height);
  EXPECT_GT(colours.size(), 20u);
  rasterFree(sample);

  rawMaterialDef *mat = addStone(marble);
  mat->ext->density = 12.0f;
  mat->ext->generator->params->items[3].floatValue = 4.5f;
  mat->ext->raster = rasterNew(4, 4, 0x808080);

  std::string dir = testTempDir("proctex-scene");
  std::string first = dir + "/marble.3de", second = dir + "/again.3de";
  ASSERT_TRUE(sceneSave(&modDoc, first.c_str()));
  EXPECT_NE(std::string::npos, testReadFile(first).find("txtgendp"));
  ASSERT_EQ(1, fileLoadPath(first.c_str()));
  rawMaterialDef *back = materialNamed("stone");
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->ext);
  ASSERT_TRUE(back->ext->generator);
  EXPECT_STREQ("Marble", back->ext->generator->name);
  EXPECT_EQ(script, scriptTextureGeneratorScript(back->ext->generator));
  EXPECT_EQ(scriptTextureGenerate, back->ext->generator->generate);
  EXPECT_EQ(4.5f, back->ext->generator->params->items[3].floatValue);
  EXPECT_EQ(12.0f, back->ext->density);

  // Saved again, the chunk is kept byte for byte.
  ASSERT_TRUE(sceneSave(&modDoc, second.c_str()));
  std::string a = testReadFile(first), b = testReadFile(second);
  size_t at = a.find("txtgendp"), bt = b.find("txtgendp");
  ASSERT_NE(std::string::npos, bt);
  EXPECT_EQ(a.substr(at, 200), b.substr(bt, 200));
  EXPECT_TRUE(back->ext->raster);

  // Once the script is gone, the material loads without generator and
  // without its sample.
  modelScriptReset();
  ASSERT_EQ(1, fileLoadPath(first.c_str()));
  back = materialNamed("stone");
  ASSERT_TRUE(back);
  EXPECT_TRUE(!back->ext || (!back->ext->generator && !back->ext->raster));
  appShutdown();
}

// The parameter window: the sample of the edited copy at 100 x 100, the
// density field; Ok gives the density, Cancel 0.
TEST_F(ProcTexTest, TheParameterWindowShowsTheSampleAndGivesTheDensity)
{
  ASSERT_EQ(1, startStaged("proctex-window"));
  textureGeneratorDef *g = textureGeneratorDup(generatorNamed("Marble"));
  ASSERT_TRUE(g);
  std::set<uint32_t> shown;
  float opened = 0.0f;
  auto look = [&](float density, const char *button) {
    return [&, density, button] {
      dialogDef *top = stddlgTop();
      ASSERT_TRUE(top);
      EXPECT_TRUE(stddlgFind(top, GO_PROMPT, "sample :"));
      EXPECT_TRUE(stddlgFind(top, GO_PROMPT, "Textures density :"));
      graphObjDef *image = stddlgNth(top, GO_PICTURE, 0);
      ASSERT_TRUE(image && image->picture.raster);
      EXPECT_EQ(100, image->picture.raster->width);
      EXPECT_EQ(100, image->picture.raster->height);
      rasterDef *r = image->picture.raster;
      shown.insert(r->pixels, r->pixels + r->width * r->height);
      graphObjDef *field = stddlgNth(top, GO_FLOAT_SPIN, 0);
      ASSERT_TRUE(field);
      opened = field->floatSpin.value;
      field->floatSpin.value = density;
      stddlgClickButton(button);
    };
  };
  uikitIdleSteps({look(20.0f, "Ok")});
  EXPECT_EQ(20.0f, textureGeneratorEdit(g, 12.0f));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(12.0f, opened);
  EXPECT_GT(shown.size(), 20u);
  uikitIdleSteps({look(30.0f, "Cancel")});
  EXPECT_EQ(0.0f, textureGeneratorEdit(g, -3.0f));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(10.0f, opened);
  textureGeneratorFree(g);
  appShutdown();
}

// The whole road: Materials > Materials makes a material and gives it the
// marble, the Material panel's "Edit ..." puts it on a face of a cube,
// which is baked, and Materials > Regenerate procedural texture bakes it
// again.
TEST_F(ProcTexTest, TheEditorsMarbleOnACubeIsBakedThroughThePanelAndRegenerate)
{
  ASSERT_EQ(1, startStaged("baking"));
  modObjDef *box = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  ASSERT_TRUE(box);

  rawMaterialDef *made = NULL;
  uikitIdleSteps({[&] { uikitClickObj(&materialEditor.newButton); },
                  [&] {
                    made = materialEditor.current;
                    uikitClickObj(&materialEditor.procedural);
                  },
                  [&] {
                    // "Procedural textures": the generators by name.
                    graphObjDef *l = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
                    ASSERT_TRUE(l);
                    int row = -1;
                    for (int i = 0; l->selectList.items[i]; i++)
                      if (!strcmp(l->selectList.items[i], "Marble"))
                        row = i;
                    ASSERT_GE(row, 0);
                    selectListAdd(l, row);
                    stddlgClickButton("Ok");
                  },
                  [&] { stddlgClickButton("Ok"); },  // its parameter window
                  [&] { uikitClickObj(&materialEditor.ok); }});
  appkitPickMenu(MENU_MATERIALS, "Materials ...");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(made && listContains(&modDoc.materials, made));
  ASSERT_TRUE(made->ext && made->ext->generator);
  EXPECT_STREQ("Marble", made->ext->generator->name);
  EXPECT_EQ(nullptr, modDoc.textures) << "the editor itself bakes nothing";

  // The cube's first face selected, in a window tall enough to show the
  // Material panel below the faces' panels.
  setSelectionKind(SEL_FACES);
  harnessUserResize(mainDialog.windowKey, 780, 1000);
  harnessDrain();
  refreshAll();
  harnessDrain();
  ASSERT_TRUE(listContains(&getParamArea()->scrollPanel.children, paramPanel(PP_MATERIAL)));
  graphObjDef *edit = paramField(paramPanel(PP_MATERIAL), 8);
  ASSERT_TRUE(edit);
  std::string opened;
  uikitIdleSteps({[&] {
                    opened = materialEditor.name.input.text;
                    const char **items = materialEditor.list.selectList.items;
                    int row = -1;
                    for (int i = 0; items && items[i]; i++)
                      if (!strcmp(items[i], made->name))
                        row = i;
                    ASSERT_GE(row, 0);
                    graphObjDef *l = &materialEditor.list;
                    harnessClick(materialEditor.dlg.windowKey, l->left + 20,
                                 l->top + 4 + row * lineHeight + lineHeight / 2);
                  },
                  [&] { uikitClickObj(&materialEditor.ok); }});
  uikitClickObj(edit);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("default.flat", opened);
  // The marble makes a gloss map too; only the selected face is baked.
  std::string name = std::string("box_") + made->name;
  EXPECT_EQ((std::vector<std::string>{name + "_gloss", name}), textureNames());
  ASSERT_TRUE(modDoc.textures && modDoc.textures->next);
  textureDef *first = (textureDef *)modDoc.textures->next->item;
  EXPECT_EQ(1, first->generated);
  ASSERT_EQ(2, box->mesh.nbTextures);
  EXPECT_EQ(first->mipmap, box->mesh.textures[0]);
  EXPECT_EQ(made, face3dMaterial(&box->mesh.faces[0]));
  EXPECT_EQ(0, face3dTextureIndex(&box->mesh.faces[0]));
  EXPECT_EQ(1, face3dGlossIndex(&box->mesh.faces[0]));
  for (int f = 1; f < box->mesh.nbFaces; f++)
    EXPECT_EQ(-1, face3dTextureIndex(&box->mesh.faces[f])) << f;

  appkitPickMenu(MENU_MATERIALS, "Regenerate procedural texture");
  EXPECT_EQ((std::vector<std::string>{name + "_gloss", name}), textureNames());
  textureDef *again = (textureDef *)listNth(&modDoc.textures, 1);
  EXPECT_NE(first, again) << "a fresh atlas, the earlier one purged";
  EXPECT_EQ(again->mipmap, box->mesh.textures[0]);
  appShutdown();
}

// A generated texture's pixels and size; empty when the scene has none of
// that name.
struct texelsDef {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const texelsDef &o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};
texelsDef texelsOf(const std::string &name)
{
  texelsDef out;
  for (listDef *n = modDoc.textures; n; n = n->next) {
    textureDef *t = (textureDef *)n->item;
    if (name != t->name)
      continue;
    rasterDef *r = midmapToRaster(t->mipmap);
    if (r) {
      out.width = r->width;
      out.height = r->height;
      out.pixels.assign(r->pixels, r->pixels + (size_t)r->width * r->height);
    }
    rasterFree(r);
  }
  return out;
}

// Every object wearing the edited marble gets the new bake, whatever is
// selected: Regenerate procedural texture with nothing selected (the save
// then holds the new bake and reads it back), and the material editor's Ok
// after a change of the texture (here its density).
TEST_F(ProcTexTest, EveryObjectOfTheEditedMaterialGetsTheNewBake)
{
  ASSERT_EQ(1, startStaged("regenerate-all"));
  modObjDef *a = modObjNew(&modDoc, CSG3D_MESH, "a", meshkitCube());
  modObjDef *b = modObjNew(&modDoc, CSG3D_MESH, "b", meshkitBox(-2, -2, -2, 2, 2, 2));
  ASSERT_TRUE(modObjNew(&modDoc, CSG3D_MESH, "c", meshkitCube()));
  ASSERT_TRUE(a && b);
  rawMaterialDef *stone = addStone(generatorNamed("Marble"));
  stone->ext->density = 2.0f;
  for (modObjDef *o : {a, b})
    for (int f = 0; f < o->mesh.nbFaces; f++)
      face3dSetMaterial(&o->mesh.faces[f], stone);
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAppend(&modDoc.selection, selectionNew(a));
  appkitPickMenu(MENU_MATERIALS, "Regenerate procedural texture");
  texelsDef greyA = texelsOf("a_stone"), greyB = texelsOf("b_stone");
  ASSERT_GT(greyA.width, 0);
  ASSERT_GT(greyB.width, 0);

  // The vein colour made yellow; nothing selected.
  valueItemDef *vein = &stone->ext->generator->params->items[1];
  ASSERT_STREQ("vein colour", vein->name);
  vein->color = 0xFFFF00;
  selectionClear(&modDoc);
  appkitPickMenu(MENU_MATERIALS, "Regenerate procedural texture");
  texelsDef yellowA = texelsOf("a_stone"), yellowB = texelsOf("b_stone");
  EXPECT_EQ(greyA.width, yellowA.width);
  EXPECT_FALSE(greyA == yellowA);
  EXPECT_FALSE(greyB == yellowB);
  EXPECT_TRUE(texelsOf("c_stone").pixels.empty());

  std::string path = testTempDir("regenerate-all-scene") + "/yellow.3de";
  ASSERT_TRUE(sceneSave(&modDoc, path.c_str()));
  ASSERT_EQ(1, fileLoadPath(path.c_str()));
  EXPECT_TRUE(texelsOf("a_stone") == yellowA);
  EXPECT_TRUE(texelsOf("b_stone") == yellowB);

  // The editor: the loaded stone chosen, its frequency changed in the
  // procedural texture's window, Ok.
  uikitIdleSteps({[&] {
                    const char **items = materialEditor.list.selectList.items;
                    int row = -1;
                    for (int i = 0; items && items[i]; i++)
                      if (!strcmp(items[i], "stone"))
                        row = i;
                    ASSERT_GE(row, 0);
                    graphObjDef *l = &materialEditor.list;
                    harnessClick(materialEditor.dlg.windowKey, l->left + 20,
                                 l->top + 4 + row * lineHeight + lineHeight / 2);
                  },
                  [&] { uikitClickObj(&materialEditor.procedural); },
                  [&] {
                    graphObjDef *frequency = NULL;
                    for (int i = 0; graphObjDef *f = stddlgNth(stddlgTop(), GO_FLOAT_SPIN, i); i++)
                      if (f->floatSpin.value == 0.5f)
                        frequency = f;
                    ASSERT_TRUE(frequency);
                    frequency->floatSpin.value = 1.5f;
                    frequency->floatSpin.callback(frequency);
                    stddlgClickButton("Ok");
                  },
                  [&] { uikitClickObj(&materialEditor.ok); }});
  appkitPickMenu(MENU_MATERIALS, "Materials ...");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(1.5f, materialNamed("stone")->ext->generator->params->items[4].floatValue);
  texelsDef nowA = texelsOf("a_stone"), nowB = texelsOf("b_stone");
  EXPECT_EQ(yellowA.width, nowA.width);
  EXPECT_FALSE(nowA == yellowA);
  EXPECT_FALSE(nowB == yellowB);
  appShutdown();
}

}  // namespace
