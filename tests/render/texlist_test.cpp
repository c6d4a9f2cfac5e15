// The "Texture List" window driven through injected events on a document of
// a few textures.
#include <string.h>

#include "../toolkit/stddlgkit.h"
#include "csg3d.h"
#include "meshkit.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "renderhooks.h"
#include "scenehooks.h"
#include "texlist.h"
#include "texture.h"
#include "testkit.h"
#include "txtproj.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

// Fixture for a window whose call blocks: textureListWindow returns once a step closes the window,
// so a test queues its clicks with uikitIdleSteps first, makes the call and then checks the
// result. The steps run in turn while the window is open, which is when its fields and dialogs can
// be looked at. The document, the window's record and the hooks are globals, so they are reset
// around each test.
class TextureListTest : public uiTest {
 protected:
  dialogDef mainDlg;
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    textureListReset();
    renderHooksReset();
    // The window is never the last dialog: closing it must not end the run.
    memset(&mainDlg, 0, sizeof mainDlg);
    uikitOpen(&mainDlg, "main", 100, 100);
  }
  void TearDown() override
  {
    textureListReset();
    renderHooksReset();
    sceneHooksReset();
    modDocReset();
    uiTest::TearDown();
  }
  // A texture appended at the end of the list (the last row).
  textureDef *add(const char *name, int w, int h, uint32_t colour = 0x808080)
  {
    textureDef *t = textureNew(name, rasterNew(w, h, colour));
    listAppend(&modDoc.textures, t);
    return t;
  }
  // An object whose every face shows the texture.
  modObjDef *user(const char *name, textureDef *t)
  {
    obj3dDef *m = meshkitCube();
    // The texture array is the mesh's own, but the pyramid in it is the texture's: this shared
    // mipmap pointer is what makes the object a user of the texture.
    m->nbTextures = 1;
    m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
    m->textures[0] = t->mipmap;
    return modObjNew(&modDoc, CSG3D_GRID, name, m);
  }
  int rowOf() { return textureList.list.selectList.selection[0]; }
  int count() { return listCount(modDoc.textures); }
  static void click(graphObjDef *w) { uikitClickObj(w); }
};

// The window takes the pyramid in use and returns the one of the chosen row, or NULL. A pyramid
// from the list selects its row, so the third texture opens on row 2; an unknown one falls back to
// row 0, and Ok then returns the first texture.
TEST_F(TextureListTest, OpensOnTheCurrentTextureAndReturnsTheChosenOne)
{
  add("a", 16, 16);
  add("b", 16, 16);
  textureDef *third = add("c", 16, 16);
  struct {
    midmapDef *current;
    int row;
  } cases[] = {{third->mipmap, 2}, {NULL, 0}};
  // This pyramid belongs to no texture of the list, so the search for its row finds nothing. The
  // table is declared earlier, hence the address is filled in afterwards.
  midmapDef stranger;
  memset(&stranger, 0, sizeof stranger);
  cases[1].current = &stranger;
  for (auto &c : cases) {
    int row = -1;
    uikitIdleSteps({[&] {
      row = rowOf();
      click(&textureList.ok);
    }});
    midmapDef *got = textureListWindow(c.current);
    EXPECT_EQ(c.row, row);
    EXPECT_EQ(((textureDef *)listNth(&modDoc.textures, c.row))->mipmap, got);
  }
  // Cancel chooses nothing; neither does Ok on an empty list.
  uikitIdleSteps({[&] { click(&textureList.cancel); }});
  EXPECT_EQ(NULL, textureListWindow(third->mipmap));
  modDocReset();
  uikitIdleSteps({[&] { click(&textureList.ok); }});
  EXPECT_EQ(NULL, textureListWindow(NULL));
}

// The view is 315 x 375. Level 0 (1024) and level 1 (512) are too wide for it, and level 2 gives
// 1024 / 4 = 256, so the window opens on level 2 with the scale 1 / 4.
TEST_F(TextureListTest, ALargeTextureIsShownAtALevelThatFits)
{
  add("big", 1024, 1024);
  add("small", 64, 32);
  // The texts are copied while the first row is selected, because the same fields are refilled
  // when the second step moves down a row.
  std::string size, disp, scale;
  int level = -1;
  uikitIdleSteps({[&] {
                    EXPECT_EQ(315, textureList.view.width);
                    EXPECT_EQ(375, textureList.view.height);
                    size = textureList.sizeField.input.text;
                    disp = textureList.dispField.input.text;
                    scale = textureList.scaleField.input.text;
                    level = textureList.level.intSpin.value;
                    EXPECT_TRUE(uikitExpectGolden(textureList.dlg.windowKey, "texture_list.ppm", 0, 0, 0, 0, "preview"));
                  },
                  [&] {
                    EXPECT_EQ(2, level);
                    // The level field's value stays for the next texture.
                    click(&textureList.list);
                    harnessKey(textureList.dlg.windowKey, ZVK_DOWN);
                  },
                  [&] {
                    // The kept level 2 divides by 4, so 64 x 32 is shown as 16 x 8, though it
                    // would fit unreduced.
                    EXPECT_STREQ("64 x 32", textureList.sizeField.input.text);
                    EXPECT_STREQ("16 x 8", textureList.dispField.input.text);
                    click(&textureList.cancel);
                  }});
  textureListWindow(NULL);
  EXPECT_EQ("1024 x 1024", size);
  EXPECT_EQ("256 x 256", disp);
  EXPECT_EQ("1 / 4", scale);
}

// While two textures share a name, Ok, Cancel and the close box each bring up a warning and leave
// the window open. The steps alternate between an attempt and the answer to its warning, then
// rename the copy, after which Ok goes through.
TEST_F(TextureListTest, DuplicateNamesHoldOkCancelAndTheCloseBox)
{
  add("brick", 8, 8);
  std::string warning;
  int warnings = 0;
  auto warned = [&] {
    warning = stddlgText();
    warnings++;
    stddlgClickButton("Ok");
  };
  uikitIdleSteps({[&] { click(&textureList.dup); },
                  [&] {
                    EXPECT_EQ(2, count());
                    click(&textureList.ok);
                  },
                  warned,
                  [&] { click(&textureList.cancel); },
                  warned,
                  [&] { harnessUserClose(textureList.dlg.windowKey); },
                  warned,
                  [&] { click(&textureList.rename); },
                  [&] {
                    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
                    EXPECT_STREQ("brick", in->input.text);
                    strcpy(in->input.text, "brick2");
                    stddlgClickButton("Ok");
                  },
                  [&] { click(&textureList.ok); }});
  midmapDef *got = textureListWindow(NULL);
  EXPECT_EQ(3, warnings);
  EXPECT_EQ("Two textures have the same name brick.Please, Change one of the name.", warning);
  // The renamed copy is the first row and the choice.
  textureDef *copy = (textureDef *)modDoc.textures->item;
  EXPECT_STREQ("brick2", copy->name);
  EXPECT_EQ(copy->mipmap, got);
  EXPECT_EQ(8, copy->raster->width);
}

// A side of zero or less adds no texture, and a side above the limit is cut down: 100000 x 2 gives
// TEXTURE_NEW_MAX_SIDE x 2. The window stays open in both cases, so the last step can cancel it.
TEST_F(TextureListTest, NewTextureSizes)
{
  struct {
    const char *width, *height;
    int added, w, h;
  } cases[] = {{"0", "256", 0, 0, 0},
               {"256", "-3", 0, 0, 0},
               {"256", "256", 1, 256, 256},
               {"100000", "2", 1, TEXTURE_NEW_MAX_SIDE, 2}};
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    modDocReset();
    uikitIdleSteps({[&] { click(&textureList.create); },
                    [&] {
                      dialogDef *top = stddlgTop();
                      EXPECT_STREQ("texture", stddlgNth(top, GO_INPUT, 0)->input.text);
                      EXPECT_STREQ("256", stddlgNth(top, GO_INPUT, 1)->input.text);
                      // Input 0 is the name, 1 the width and 2 the height.
                      strcpy(stddlgNth(top, GO_INPUT, 1)->input.text, c.width);
                      strcpy(stddlgNth(top, GO_INPUT, 2)->input.text, c.height);
                      stddlgClickButton("Ok");
                    },
                    [&] { click(&textureList.cancel); }});
    textureListWindow(NULL);
    ASSERT_EQ(c.added, count());
    if (c.added) {
      textureDef *t = (textureDef *)modDoc.textures->item;
      EXPECT_STREQ("texture", t->name);
      EXPECT_EQ(c.w, t->raster->width);
      EXPECT_EQ(c.h, t->raster->height);
      EXPECT_EQ(0u, t->raster->pixels[0]);
      EXPECT_EQ(0u, t->raster->pixels[c.w * c.h - 1]);
    }
  }
}

// Delete refuses a texture that an object in the scene uses and names that object; Remove Unused
// passes over it. Of the three textures, 'loose' has no user and 'baked' loses its one, so 'used'
// alone is left.
TEST_F(TextureListTest, DeleteAndRemoveUnusedSpareTexturesInUse)
{
  textureDef *used = add("used", 8, 8);
  textureDef *baked = add("baked", 8, 8);
  baked->generated = 1;
  add("loose", 8, 8);
  user("box", used);
  modObjDef *gone = user("ball", baked);
  ASSERT_EQ(3, count());
  // The object of the generated texture leaves the scene.
  modDocRemoveObject(&modDoc, gone);
  std::string warning;
  uikitIdleSteps({[&] { click(&textureList.del); },
                  [&] {
                    warning = stddlgText();
                    stddlgClickButton("Ok");
                  },
                  [&] {
                    EXPECT_EQ(3, count());
                    click(&textureList.removeUnused);
                  },
                  [&] { click(&textureList.ok); }});
  // Passing the used pyramid selects its row, which makes it the texture that Delete acts on in
  // the first step.
  EXPECT_EQ(used->mipmap, textureListWindow(used->mipmap));
  EXPECT_EQ("The texture 'used' is used by the object 'box'.\nThe texture can't be removed.", warning);
  ASSERT_EQ(1, count());
  EXPECT_EQ(used, modDoc.textures->item);
}

// An object out of the scene (the copy an undo step keeps of a deleted
// object, the clipboard's object) does not hold its projector's texture, nor
// its faces' one, in use; when the window frees that texture, the projector
// must stop mapping it and the mesh's slot must let it go, or the object
// comes back pointing at freed memory (or at a later texture at its address).
TEST_F(TextureListTest, FreedTexturesLeaveTheProjectorsOfObjectsKeptAside)
{
  txtProjInstall();
  graphObjDef *buttons[] = {&textureList.del, &textureList.removeUnused};
  for (graphObjDef *button : buttons) {
    textureDef *t = add("mapped", 8, 8);
    obj3dDef *mesh = meshkitTagged();
    mesh->textures[0] = t->mipmap;
    modObjDef *holder = modObjNew(&modDoc, CSG3D_GRID, "holder", mesh);
    ASSERT_NE(holder, nullptr);
    // The array is attached by hand, so the count has to be set with it. Both copies below are
    // made after this, so each has a projector on the texture.
    holder->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
    holder->projectors[0] = txtProjNew(t, "p");
    holder->projectorCount = 1;
    // Copied to the clipboard, then deleted with an undo step.
    modDoc.clipObject = modObjDup(holder);
    // Builds by hand the state after a deletion: one entry in ring slot 5, where undoStart points,
    // holding the second copy. The object itself leaves the scene below, so the window can reach
    // this copy through the ring alone.
    undoObjectDef *kept = (undoObjectDef *)memCalloc(1, sizeof(undoObjectDef));
    kept->copy = modObjDup(holder);
    kept->listId = -1;
    modDoc.undoStart = 5;
    modDoc.undoCount = 1;
    modDoc.undoRing[5].kind = UNDO_DELETED;
    modDoc.undoRing[5].nObjects = 1;
    modDoc.undoRing[5].objects = kept;
    modDocRemoveObject(&modDoc, holder);
    uikitIdleSteps({[&] { click(button); }, [&] { click(&textureList.ok); }});
    textureListWindow(NULL);
    EXPECT_EQ(0, count()) << button->button.label;
    for (modObjDef *o : {modDoc.clipObject, kept->copy}) {
      ASSERT_EQ(1, o->projectorCount);
      EXPECT_EQ(nullptr, o->projectors[0]->texture) << button->button.label;
      EXPECT_EQ(nullptr, o->mesh.textures[0]) << button->button.label;
      // The face must drop its index along with the emptied slot, or it would still name an entry
      // that holds no texture.
      EXPECT_EQ(-1, face3dTextureIndex(&o->mesh.faces[0])) << button->button.label;
    }
    // The test frees this copy itself, so the ring entry is zeroed before modDocReset, which would
    // otherwise meet pointers to freed memory.
    modObjFree(kept->copy);
    memFree(kept);
    memset(&modDoc.undoRing[5], 0, sizeof(undoEntryDef));
    modDocReset();
  }
}

TEST_F(TextureListTest, FilterReplacesTheImageAndHelpOpensItsPage)
{
  textureDef *t = add("plain", 8, 8, 0x102030);
  midmapDef *pyramid = t->mipmap;
  // Static, because the hook is a lambda without captures and could not reach a local of the test.
  static std::string page;
  renderHooks.showHelpPage = [](const char *p) { page = p; };
  int invert = 0;
  // Finds the filter by part of its name, without the first letter, so that letter's case does not
  // matter. Filter k is entry k + 1 of the combo, which leaves 0 free to mean that none was found.
  for (int k = 0; k < RASTER_FILTER_COUNT; k++)
    if (strstr(rasterFilters[k].name, "nver"))
      invert = k + 1;
  ASSERT_GT(invert, 0);
  uikitIdleSteps({[&] {
                    textureList.filters.combo.selected = invert;
                    textureList.filters.combo.callback(&textureList.filters);
                    EXPECT_EQ(0, textureList.filters.combo.selected);
                    click(&textureList.help);
                  },
                  [&] { click(&textureList.ok); }});
  textureListWindow(NULL);
  // Each channel becomes 255 minus itself: 0x10, 0x20 and 0x30 give 0xEF, 0xDF and 0xCF.
  EXPECT_EQ(0xEFDFCFu, t->raster->pixels[0]);
  // The pyramid must keep its address through the filter, since meshes refer to the texture by
  // this pointer.
  EXPECT_EQ(pyramid, t->mipmap);
  EXPECT_EQ("texture_list.html", page);
}

}  // namespace
