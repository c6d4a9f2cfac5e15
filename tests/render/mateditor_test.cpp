// The material editor driven through injected events: the enabled states of
// each kind of material, names that re-sort the list and block Ok while two
// are equal, New and Del (with the clones of a deleted material unlinked),
// clone links, the procedural texture and its flags, the POV text, and the
// close box.  The generator is a native one; the parameter window's host is
// a stand-in that answers Ok with a density or Cancel.
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "headless.h"
#include "material.h"
#include "mateditor.h"
#include "matfile.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "obj3d.h"
#include "preview.h"
#include "render3d.h"
#include "renderhooks.h"
#include "scenehooks.h"
#include "scenemat.h"
#include "selist.h"
#include "tables.h"
#include "testkit.h"
#include "texgen.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

// A checker of two colours, 1 unit squares on the face plane.
void checker(const vec3dDef *pos, const vec3dDef *, valueStructDef *, int *color, char *hasGloss, uint8_t *gloss,
             char *hasBump, uint8_t *bump, char *hasAlpha, uint8_t *alpha)
{
  int odd = ((int)floorf(pos->x) + (int)floorf(pos->y) + (int)floorf(pos->z)) & 1;
  *color = odd ? 0xC03020 : 0xF0E0A0;
  *hasGloss = *hasBump = *hasAlpha = 0;
  *gloss = *bump = *alpha = 0;
}

// The parameter window's answer: Ok with this density, 0 for Cancel.
float windowDensity;
int windowOpenings;
float windowOpenedWith;
int paramsSame;

int standInEdit(const char *, valueStructDef *, listDef *extra, void (*)(valueStructDef *))
{
  windowOpenings++;
  for (listDef *n = extra; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    if (w->type == GO_FLOAT_SPIN) {
      windowOpenedWith = w->floatSpin.value;
      w->floatSpin.value = windowDensity;
    }
  }
  return windowDensity != 0.0f;
}

class MatEditorTest : public uiTest {
 protected:
  dialogDef mainDlg;
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    rawMaterialResetDefaults();
    materialEditorReset();
    texGenReset();
    texGenInstall();
    modDoc.renderer = 32;
    listAppend(&modDoc.materials, &defaultMat);
    listAppend(&modDoc.materials, &defaultSmoothMat);
    texGenHooks.edit = standInEdit;
    texGenHooks.paramsEqual = [](const valueStructDef *, const valueStructDef *) { return paramsSame; };
    textureGeneratorDef *g = (textureGeneratorDef *)memCalloc(1, sizeof *g);
    g->name = memStrdup("Checker");
    g->generate = checker;
    textureGeneratorListAdd(&modDoc.textureGenerators, g);
    windowDensity = 0.0f;
    windowOpenings = 0;
    paramsSame = 1;
    memset(&mainDlg, 0, sizeof mainDlg);
    uikitOpen(&mainDlg, "main", 100, 100);
  }
  void TearDown() override
  {
    materialEditorReset();
    materialDialogsReset();
    textureGeneratorListFree(&modDoc.textureGenerators);
    modDocReset();
    rawMaterialResetDefaults();
    texGenReset();
    sceneHooksReset();
    render3dReset();
    dialogFreeObjs(&mainDlg);
    uiTest::TearDown();
  }
  rawMaterialDef *add(const char *name, int id, int smoothGroup = 0)
  {
    rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
    m->id = id;
    m->name = memStrdup(name);
    m->diffuse[0] = 200;
    m->smoothGroup = (int8_t)smoothGroup;
    listAdd(&modDoc.materials, m);
    return m;
  }
  // Runs the editor on mat with the steps; the last must end it.
  rawMaterialDef *edit(rawMaterialDef *mat, std::vector<std::function<void()>> steps)
  {
    uikitIdleSteps(steps);
    rawMaterialDef *out = materialEdit(mat);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    uikitIdleSteps({});
    return out;
  }
  static int key() { return materialEditor.dlg.windowKey; }
  static void click(graphObjDef *w) { uikitClickObj(w); }
  // The scene's names in list order.
  static std::string names()
  {
    std::string s;
    for (listDef *l = modDoc.materials; l; l = l->next)
      s += (l == modDoc.materials ? "" : ",") + std::string(((rawMaterialDef *)l->item)->name);
    return s;
  }
  // The list row of a name, by the list widget's items.
  static int rowOf(const char *name)
  {
    const char **items = materialEditor.list.selectList.items;
    for (int i = 0; items && items[i]; i++)
      if (!strcmp(items[i], name))
        return i;
    return -1;
  }
  // A click on the list row (the list is scrolled to its top).
  static void pickRow(const char *name)
  {
    graphObjDef *l = &materialEditor.list;
    int row = rowOf(name);
    ASSERT_GE(row, 0) << name;
    harnessClick(key(), l->left + 20, l->top + 4 + row * lineHeight + lineHeight / 2);
  }
  static std::function<void()> answer(const char *button, std::string *text = NULL)
  {
    return [button, text] {
      if (text)
        *text = stddlgText();
      stddlgClickButton(button);
    };
  }
};

struct stateSeen {
  int ambient, diffuse, specular, procedural, del, pov, rib, cloneButton;
  int name, shininess, transparency, reflexivity, smoothGroup, noShading, doubleSided;
};

stateSeen seeStates()
{
  materialEditorDef &e = materialEditor;
  return {!e.ambient.button.disabled,    !e.diffuse.button.disabled,   !e.specular.button.disabled,
          !e.procedural.button.disabled, !e.delButton.button.disabled, !e.pov.button.disabled,
          !e.rib.button.disabled,        !e.cloneButton.button.disabled, e.name.input.editable,
          e.shininess.intSpin.editable,  e.transparency.floatSpin.editable, e.reflexivity.floatSpin.editable,
          e.smoothGroup.intSpin.editable, !e.noShading.radio.disabled,  !e.doubleSided.radio.disabled};
}

TEST_F(MatEditorTest, EnabledStatesFollowTheKindOfMaterial)
{
  rawMaterialDef *wood = add("wood", 5);
  rawMaterialDef *copy = add("copy", 6);
  copy->ext = modMatNew();
  copy->ext->linkedMaterial = wood;
  stateSeen flat{}, normal{}, clone{};
  std::string idText, cloneOf;
  rawMaterialDef *out = edit(&defaultMat, {[&] {
                                             flat = seeStates();
                                             idText = materialEditor.id.input.text;
                                             pickRow("wood");
                                           },
                                           [&] {
                                             normal = seeStates();
                                             pickRow("copy");
                                           },
                                           [&] {
                                             clone = seeStates();
                                             cloneOf = materialEditor.clone.input.text;
                                             click(&materialEditor.ok);
                                           }});
  EXPECT_EQ(copy, out);
  EXPECT_EQ("00", idText);
  EXPECT_EQ("wood", cloneOf);
  for (const stateSeen *s : {&flat, &clone}) {
    EXPECT_EQ(0, s->ambient + s->diffuse + s->specular + s->procedural + s->del + s->pov + s->rib);
    EXPECT_EQ(0, s->shininess + s->transparency + s->reflexivity + s->noShading + s->doubleSided);
    EXPECT_EQ(1, s->smoothGroup);
    EXPECT_EQ(1, s->cloneButton);
  }
  EXPECT_EQ(0, flat.name);
  EXPECT_EQ(1, clone.name);
  EXPECT_EQ(7, normal.ambient + normal.diffuse + normal.specular + normal.procedural + normal.del + normal.pov +
                   normal.rib);
  EXPECT_EQ(5, normal.shininess + normal.transparency + normal.reflexivity + normal.noShading +
                   normal.doubleSided);
  EXPECT_EQ(1, normal.name);
}

// Each keystroke renames and re-sorts; equal names block Ok (and the close
// box) with a warning until they differ.
TEST_F(MatEditorTest, TypingANameResortsTheListAndEqualNamesOnlyWarn)
{
  rawMaterialDef *b = add("bbb", 5);
  add("ccc", 6);
  std::vector<std::string> orders;
  std::string warned, warnedAgain;
  rawMaterialDef *out =
      edit(b, {[&] {
                 graphObjDef *name = &materialEditor.name;
                 click(name);
                 uikitPress(key(), ZVK_END);
                 for (int i = 0; i < 3; i++)
                   uikitPress(key(), ZVK_BACK);
               },
               [&] {
                 orders.push_back(names());
                 harnessType(key(), "c");
               },
               [&] {
                 orders.push_back(names());
                 harnessType(key(), "cc");
               },
               [&] {
                 orders.push_back(names());
                 click(&materialEditor.ok);
               },
               answer("Ok", &warned),
               [&] { harnessUserClose(key()); },
               answer("Ok", &warnedAgain),
               [&] {
                 click(&materialEditor.name);
                 uikitPress(key(), ZVK_END);
                 uikitPress(key(), ZVK_BACK);
                 harnessType(key(), "x");
               },
               [&] {
                 orders.push_back(names());
                 click(&materialEditor.ok);
               }});
  EXPECT_EQ(b, out);
  EXPECT_EQ((std::vector<std::string>{",ccc,default.flat,default.smooth", "c,ccc,default.flat,default.smooth",
                                      "ccc,ccc,default.flat,default.smooth", "ccc,ccx,default.flat,default.smooth"}),
            orders);
  EXPECT_EQ("You can't define two materials with the same name", warned);
  EXPECT_EQ(warned, warnedAgain);
  EXPECT_STREQ("ccx", b->name);
}

TEST_F(MatEditorTest, NewCopiesTheCurrentMaterialUnderTheNextId)
{
  rawMaterialDef *seven = add("seven", 7);
  seven->ambient[1] = 77;
  add("three", 3);
  rawMaterialDef *out = edit(seven, {[&] { click(&materialEditor.newButton); },
                                     [&] { click(&materialEditor.ok); }});
  ASSERT_NE(seven, out);
  EXPECT_EQ(8, out->id);
  EXPECT_STREQ("material 009", out->name);
  EXPECT_EQ(77, out->ambient[1]);
  EXPECT_TRUE(listContains(&modDoc.materials, out));
}

// Deleting asks when faces use the material; they then take default.smooth
// (smooth group set) and the clones of the deleted material keep their
// values without a link to it.
TEST_F(MatEditorTest, DelAsksMovesFacesToTheBuiltInAndUnlinksClones)
{
  rawMaterialDef *grouped = add("grouped", 4, 3);
  grouped->ext = modMatNew();
  grouped->ext->povText = memStrdup("pigment { red 1 }");
  rawMaterialDef *flat = add("flat", 5, 0);
  rawMaterialDef *copy = add("copy", 6);
  copy->ext = modMatNew();
  copy->ext->linkedMaterial = grouped;
  modObjDef *obj = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
  for (int i = 0; i < obj->mesh.nbFaces; i++)
    face3dSetMaterial(&obj->mesh.faces[i], i < 2 ? grouped : &defaultMat);

  std::string asked;
  edit(grouped, {[&] { click(&materialEditor.delButton); }, answer("No", &asked),
                 [&] { click(&materialEditor.ok); }});
  EXPECT_EQ("Thsi material is in use. Delete anyway ?", asked);
  EXPECT_TRUE(listContains(&modDoc.materials, grouped));

  grouped->diffuse[2] = 99;
  rawMaterialDef *out = edit(grouped, {[&] { click(&materialEditor.delButton); }, answer("Yes"),
                                       [&] {
                                         EXPECT_STREQ("default.smooth", materialEditor.name.input.text);
                                         click(&materialEditor.ok);
                                       }});
  EXPECT_EQ(&defaultSmoothMat, out);
  EXPECT_EQ(&defaultSmoothMat, face3dMaterial(&obj->mesh.faces[0]));
  EXPECT_EQ(&defaultSmoothMat, face3dMaterial(&obj->mesh.faces[1]));
  EXPECT_EQ(&defaultMat, face3dMaterial(&obj->mesh.faces[2]));
  ASSERT_TRUE(copy->ext);
  EXPECT_EQ(nullptr, copy->ext->linkedMaterial);
  EXPECT_STREQ("pigment { red 1 }", copy->ext->povText);
  EXPECT_EQ(99, copy->diffuse[2]);

  // A material no face uses goes without a question, its faces' fallback
  // default.flat.
  out = edit(flat, {[&] { click(&materialEditor.delButton); }, [&] { click(&materialEditor.ok); }});
  EXPECT_EQ(&defaultMat, out);
  EXPECT_FALSE(listContains(&modDoc.materials, flat));
}

// The copies an undo step or the clipboard keeps of an object follow the
// scene's faces: Del gives their faces of the deleted material the same
// built-in, so that none comes back naming the freed record (or another one
// made later at its address).
TEST_F(MatEditorTest, DelReachesTheCopiesKeptAside)
{
  rawMaterialDef *grouped = add("grouped", 4, 3);
  modObjDef *obj = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
  for (int i = 0; i < obj->mesh.nbFaces; i++)
    face3dSetMaterial(&obj->mesh.faces[i], i < 2 ? grouped : &defaultMat);
  modObjDef *copies[2] = {modObjDup(obj), modObjDup(obj)};
  modDoc.clipObject = copies[0];
  undoEntryDef *e = &modDoc.undoRing[undoRingSlot(3)];
  modDoc.undoStart = 3;
  modDoc.undoCount = 1;
  e->objects = (undoObjectDef *)memCalloc(1, sizeof(undoObjectDef));
  e->objects[0].copy = copies[1];
  e->nObjects = 1;
  modDocRemoveObject(&modDoc, obj);

  edit(grouped, {[&] { click(&materialEditor.delButton); }, [&] { click(&materialEditor.ok); }});
  EXPECT_FALSE(listContains(&modDoc.materials, grouped));
  for (modObjDef *c : copies)
    for (int i = 0; i < c->mesh.nbFaces; i++)
      EXPECT_EQ(i < 2 ? &defaultSmoothMat : &defaultMat, face3dMaterial(&c->mesh.faces[i])) << i;
  modObjFree(copies[1]);
  memFree(e->objects);
  memset(e, 0, sizeof *e);
  modDoc.undoCount = 0;
}

// A clone made through the clone button shows its source's colours greyed
// and its name, follows the source's colour change at once and keeps its
// own smooth group; the empty entry drops the link.
TEST_F(MatEditorTest, ClonesFollowTheirSource)
{
  rawMaterialDef *source = add("source", 4, 1);
  source->ambient[0] = 10;
  rawMaterialDef *clone = add("clone", 5, 2);
  std::vector<std::string> offered;
  std::string cloneOf;
  int greyed = 0;
  uint32_t picked = colorIndexToRgb(5 * 6 + 1);
  edit(clone, {[&] { click(&materialEditor.cloneButton); },
               [&] {
                 dialogDef *top = stddlgTop();
                 graphObjDef *l = stddlgNth(top, GO_SELECT_LIST, 0);
                 for (int i = 0; l->selectList.items[i]; i++)
                   offered.push_back(l->selectList.items[i]);
                 int row = (int)(std::find(offered.begin(), offered.end(), "source") - offered.begin());
                 selectListAdd(l, row);
                 stddlgClickButton("Ok");
               },
               [&] {
                 cloneOf = materialEditor.clone.input.text;
                 greyed = materialEditor.ambient.button.disabled;
                 pickRow("source");
               },
               [&] { click(&materialEditor.ambient); },
               [&] {
                 graphObjDef *sw = stddlgNth(stddlgTop(), GO_FREE, 0);
                 harnessClick(stddlgTop()->windowKey, sw->left + 5 * 12 + 5, sw->top + 1 * 6 + 3);
               },
               [&] { stddlgClickButton("Ok"); }, [&] { click(&materialEditor.ok); }});
  EXPECT_EQ((std::vector<std::string>{"", "source", "default.smooth", "default.flat"}), offered);
  EXPECT_EQ("source", cloneOf);
  EXPECT_EQ(1, greyed);
  EXPECT_EQ(picked, (uint32_t)source->ambient[0] << 16 | source->ambient[1] << 8 | source->ambient[2]);
  EXPECT_EQ(0, memcmp(source->ambient, clone->ambient, 3)) << "the clone follows at once";
  EXPECT_EQ(200, clone->diffuse[0]);
  EXPECT_EQ(2, clone->smoothGroup);
  ASSERT_TRUE(clone->ext);
  EXPECT_EQ(source, clone->ext->linkedMaterial);

  edit(clone, {[&] { click(&materialEditor.cloneButton); }, [&] { stddlgClickButton("Ok"); },
               [&] { click(&materialEditor.ok); }});
  EXPECT_EQ(nullptr, clone->ext);
}

// Choosing a texture then cancelling its window changes nothing; Ok makes
// the extension with both flags set; a later edit of the density alone
// sets neither, a change of parameters both.
TEST_F(MatEditorTest, ProceduralTextureAndItsFlags)
{
  rawMaterialDef *m = add("stone", 4);
  auto choose = [&] {
    click(&materialEditor.procedural);
  };
  auto pickChecker = [] { stddlgClickButton("Ok"); };
  windowDensity = 0.0f;
  edit(m, {choose, pickChecker, [&] { click(&materialEditor.ok); }});
  EXPECT_EQ(1, windowOpenings);
  EXPECT_EQ(10.0f, windowOpenedWith);
  EXPECT_EQ(nullptr, m->ext);

  windowDensity = 12.0f;
  int iconTexture = 0;
  edit(m, {choose, pickChecker, [&] {
             iconTexture = materialEditor.procedural.button.label && !strcmp("T", materialEditor.procedural.button.label);
             click(&materialEditor.ok);
           }});
  ASSERT_TRUE(m->ext && m->ext->generator);
  EXPECT_STREQ("Checker", m->ext->generator->name);
  EXPECT_EQ(12.0f, m->ext->density);
  EXPECT_EQ(1, m->ext->retexture);
  EXPECT_EQ(0, m->ext->modified) << "the preview was textured";
  ASSERT_TRUE(m->ext->raster);
  EXPECT_EQ(32, m->ext->raster->width);
  EXPECT_EQ(1, iconTexture);

  windowDensity = 20.0f;
  paramsSame = 1;
  edit(m, {choose, [&] { click(&materialEditor.ok); }});
  EXPECT_EQ(12.0f, windowOpenedWith);
  EXPECT_EQ(20.0f, m->ext->density);
  EXPECT_EQ(0, m->ext->retexture);
  EXPECT_EQ(0, m->ext->modified);

  paramsSame = 0;
  edit(m, {choose, [&] { click(&materialEditor.ok); }});
  EXPECT_EQ(1, m->ext->retexture);

  // The diffuse button offers to remove it; the colour stays.
  edit(m, {[&] { click(&materialEditor.diffuse); }, answer("Yes"), [&] { click(&materialEditor.ok); }});
  EXPECT_EQ(nullptr, m->ext);
  EXPECT_EQ(200, m->diffuse[0]);
}

TEST_F(MatEditorTest, PovTextMakesAndDropsTheExtension)
{
  rawMaterialDef *m = add("glass", 4);
  std::string title, label;
  // The note dialog: a click at the end of the editor's first row, then
  // backspaces and the typed text, then Ok.
  auto note = [&](int backspaces, const char *text) {
    return std::vector<std::function<void()>>{
        [&] {
          title = headlessWindowTitle(stddlgTop()->windowKey);
          graphObjDef *e = stddlgNth(stddlgTop(), GO_TEXT_EDIT, 0);
          harnessClick(*e->window, e->left + 6 + 7 * 40, e->top + 12);
        },
        [backspaces, text] {
          for (int i = 0; i < backspaces; i++)
            uikitPress(0, ZVK_BACK);
          harnessType(0, text);
        },
        [] { stddlgClickButton("Ok"); }};
  };
  auto run = [&](std::vector<std::function<void()>> steps) {
    steps.insert(steps.begin(), [&] { click(&materialEditor.pov); });
    steps.push_back([&] {
      label = materialEditor.pov.button.label;
      click(&materialEditor.ok);
    });
    edit(m, steps);
  };
  run(note(0, ""));
  EXPECT_EQ("Add Material POV command", title);
  EXPECT_EQ(nullptr, m->ext);
  EXPECT_EQ("Add POV Cmd..", label);

  run(note(0, "rgb 1"));
  ASSERT_TRUE(m->ext);
  EXPECT_STREQ("rgb 1", m->ext->povText);
  EXPECT_EQ("Edit POV Cmd..", label);

  run(note(5, ""));
  EXPECT_EQ("Edit Material POV command", title);
  EXPECT_EQ(nullptr, m->ext);
}

// The sphere wears the current material's texture; the dialog at its
// opening size as a golden image.
TEST_F(MatEditorTest, GoldenTexturedMaterial)
{
  rawMaterialDef *m = add("checker", 4, 1);
  m->ext = modMatNew();
  m->ext->generator = textureGeneratorDup(modDoc.textureGenerators.generators[0]);
  m->ext->modified = 1;
  edit(m, {[&] {
             uikitExpectGolden(key(), "mateditor.ppm", 0, 0, 0, 0, "render");
             click(&materialEditor.ok);
           }});
}

// The close box returns the current material as Ok does.
TEST_F(MatEditorTest, CloseBoxReturnsTheCurrentMaterial)
{
  rawMaterialDef *m = add("metal", 4);
  EXPECT_EQ(m, edit(&defaultMat, {[&] { pickRow("metal"); }, [&] { harnessUserClose(key()); }}));
  EXPECT_EQ(&mainDlg, stddlgTop());
}

}  // namespace
