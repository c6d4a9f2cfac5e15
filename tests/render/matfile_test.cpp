// Material files as a table of scenes and files, damaged files, and the
// replace dialog and the chooser driven through injected events.
#include <string.h>

#include <functional>

#include "../toolkit/stddlgkit.h"
#include "chunk.h"
#include "csg3d.h"
#include "material.h"
#include "matfile.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenemat.h"
#include "selist.h"
#include "testkit.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

// Saves and loads materials through real files in a temporary folder and drives the replace and
// choose dialogs, checking what they do to the material list and to object faces. The fixture
// clears the shared modDoc and puts the two built-in materials back; add places a material at the
// head of the list, and scene turns the list into one string to compare. A dialog runs inside the
// call that opens it, so the steps that answer it are queued with uikitIdleSteps before that call.
class MaterialFileTest : public uiTest {
 protected:
  dialogDef mainDlg;
  std::string dir;
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    // The two defaults are globals that enter the list by address, so a test's change to them
    // could otherwise reach the next test.
    rawMaterialResetDefaults();
    materialDialogsReset();
    listAppend(&modDoc.materials, &defaultMat);
    listAppend(&modDoc.materials, &defaultSmoothMat);
    memset(&mainDlg, 0, sizeof mainDlg);
    uikitOpen(&mainDlg, "main", 100, 100);
    dir = testTempDir("matfile");
  }
  void TearDown() override
  {
    materialDialogsReset();
    modDocReset();
    rawMaterialResetDefaults();
    uiTest::TearDown();
  }
  // A scene material at the head of the list.
  rawMaterialDef *add(const char *name, int id, uint8_t red = 200)
  {
    // Zeroed memory gives the fields not set here known values, and the name is a heap copy
    // because a test frees and replaces it. The caller picks a free id.
    rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
    m->id = id;
    m->name = memStrdup(name);
    m->diffuse[0] = red;
    m->smoothGroup = 1;
    listAdd(&modDoc.materials, m);
    return m;
  }
  // "name:id" of every scene material, list order.
  std::string scene()
  {
    std::string s;
    for (listDef *l = modDoc.materials; l; l = l->next) {
      const rawMaterialDef *m = (const rawMaterialDef *)l->item;
      s += (s.empty() ? "" : " ") + std::string(m->name ? m->name : "") + ":" + std::to_string(m->id);
    }
    return s;
  }
  // Loads path, answering a warning (its text kept in warning).
  int load(const std::string &path, std::string *warning = NULL)
  {
    uikitIdleSteps({[warning] {
      if (warning)
        *warning = stddlgText();
      stddlgClickButton("OK");
    }});
    int ok = materialFileLoadFrom(path.c_str());
    // Drops the step when no warning used it, as after a good load. Left queued, it could answer a
    // later dialog and write through a warning pointer that is no longer valid.
    uikitIdleSteps({});
    return ok;
  }
  std::string save(const char *name)
  {
    std::string path = dir + "/" + name;
    EXPECT_EQ(1, materialFileSaveTo(path.c_str()));
    return path;
  }
};

long sizeOf(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return -1;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fclose(f);
  return n;
}

TEST_F(MaterialFileTest, SaveAndLoadTable)
{
  // Only the built-in materials: an empty file, which adds nothing.
  std::string empty = save("empty.mat");
  EXPECT_EQ(0, sizeOf(empty));
  EXPECT_EQ(1, load(empty));
  EXPECT_EQ("default.flat:0 default.smooth:1", scene());

  add("wood", 5);
  add("steel", 7, 90);
  std::string two = save("two.mat");
  // Each case: the scene (wood and steel as saved, then a change, and a
  // material of id 11, so the next id is 12) loading that file.
  struct {
    const char *what;
    std::function<void(rawMaterialDef *wood)> change;
    // Steel merges in all four cases. A changed wood makes the saved one a new material with the
    // highest id plus one, 11 + 1 = 12; the name wood is taken, so it becomes wood12. Renaming the
    // scene's wood to oak frees the name, and the loaded one stays wood.
    std::string after;
  } cases[] = {
      {"equal materials merge", [](rawMaterialDef *) {},
       "marker:11 steel:7 wood:5 default.flat:0 default.smooth:1"},
      {"a colour byte differs", [](rawMaterialDef *w) { w->diffuse[1] = 1; },
       "wood12:12 marker:11 steel:7 wood:5 default.flat:0 default.smooth:1"},
      {"a shading byte differs", [](rawMaterialDef *w) { w->noShading = 1; },
       "wood12:12 marker:11 steel:7 wood:5 default.flat:0 default.smooth:1"},
      {"no such name", [](rawMaterialDef *w) { memFree(w->name); w->name = memStrdup("oak"); },
       "wood:12 marker:11 steel:7 oak:5 default.flat:0 default.smooth:1"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    modDocReset();
    listAppend(&modDoc.materials, &defaultMat);
    listAppend(&modDoc.materials, &defaultSmoothMat);
    rawMaterialDef *wood = add("wood", 5);
    add("steel", 7, 90);
    add("marker", 11);
    c.change(wood);
    EXPECT_EQ(1, load(two));
    EXPECT_EQ(c.after, scene());
  }
  // The same file a second time adds nothing.
  std::string once = scene();
  // The list is that of the last case, with oak:5 and wood:12. The saved wood merges with wood:12
  // although its id was 5, so ids take no part in the comparison.
  EXPECT_EQ(1, load(two));
  EXPECT_EQ(once, scene());
}

// A file of the chunks the writer gives, for damage and foreign chunks.
struct fileBytes {
  std::string path;
  FILE *f;
  explicit fileBytes(const std::string &p) : path(p), f(fopen(p.c_str(), "wb")) {}
  // The name is just lent for the write. Id 99 does not come back in the expected lists, because
  // loading gives out new ids.
  void material(const char *name, uint8_t red)
  {
    rawMaterialDef m;
    memset(&m, 0, sizeof m);
    m.id = 99;
    m.name = (char *)name;
    m.diffuse[0] = red;
    rawMaterialChunkWrite(f, &m);
  }
  void other()
  {
    chunkWriteHeader(f, "float   ", 4);
    chunkWriteFloat(f, 1.5f);
  }
  void raw(const void *p, size_t n) { fwrite(p, 1, n, f); }
  // Must run before the file is loaded, since stdio may still hold the last bytes in its buffer.
  void close() { fclose(f); }
};

TEST_F(MaterialFileTest, ForeignChunksAreSkippedAndDamageStopsTheReading)
{
  struct {
    const char *what;
    std::function<void(fileBytes &)> write;
    int ok;
    // The list starts empty, without the built-in materials, so ids begin at 0 and later materials
    // go in front: a then b reads as "b:1 a:0".
    std::string after;
  } cases[] = {
      {"other chunks between",
       [](fileBytes &b) { b.other(); b.material("a", 1); b.other(); b.material("b", 2); b.other(); }, 1,
       "b:1 a:0"},
      {"truncated header", [](fileBytes &b) { b.material("a", 1); b.raw("rawmat3d\0\0", 10); }, 0, "a:0"},
      {"length past the end",
       [](fileBytes &b) {
         b.material("a", 1);
         // A 12-byte header and three bytes of data: the length bytes 0, 0, 1, 0 announce 256,
         // high byte first, but the file ends after xyz.
         b.raw("rawmat3d\0\0\1\0xyz", 15);
       },
       0, "a:0"},
      {"name without its end",
       [](fileBytes &b) {
         b.material("a", 1);
         // A fixed part, then a "string  " sub-chunk whose name runs to the
         // chunk's end without a terminating zero.
         const char bytes[] = "rawmat3d\0\0\0\x1f"
                              "\0\0\0\x07" "ABCDEFGHIJK" "\x01"
                              "string  \0\0\0\x03" "abc";
         // The length 0x1f is 31: 4 + 11 + 1 bytes of fixed part, 8 + 4 of sub-chunk header and 3
         // of name. The literal's own final zero is left out, as it would end the name just past
         // the chunk. The literal is split after \x07 and \x03 because the A or a that follows
         // would be read as a hex digit.
         b.raw(bytes, sizeof bytes - 1);
         // An intact material that must not be loaded: reading does not pick up again after the
         // damage.
         b.material("c", 3);
       },
       0, "a:0"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    modDocReset();
    fileBytes b(dir + "/case.mat");
    c.write(b);
    b.close();
    std::string warning;
    EXPECT_EQ(c.ok, load(b.path, &warning));
    EXPECT_EQ(c.after, scene());
    EXPECT_EQ(c.ok ? "" : "The material file is damaged: only the materials before the damage were loaded.",
              warning);
  }
  // A file that cannot be opened leaves the list as it was.
  std::string warning;
  EXPECT_EQ(0, load(dir + "/missing.mat", &warning));
  EXPECT_EQ("Unable to open the file", warning);
}

class MaterialDialogTest : public MaterialFileTest {
 protected:
  modObjDef *box(const char *name, rawMaterialDef *m)
  {
    obj3dDef *mesh = meshkitCube();
    for (int i = 0; i < mesh->nbFaces; i++)
      face3dSetMaterial(&mesh->faces[i], m);
    return modObjNew(&modDoc, CSG3D_GRID, name, mesh);
  }
  // Compares addresses, so an equal copy of the material would not count.
  static int facesWith(modObjDef *o, const rawMaterialDef *m)
  {
    int n = 0;
    for (int i = 0; i < o->mesh.nbFaces; i++)
      n += face3dMaterial(&o->mesh.faces[i]) == m;
    return n;
  }
};

TEST_F(MaterialDialogTest, ReplaceOnTheChosenObjects)
{
  // Without objects only a warning.
  std::string warning;
  uikitIdleSteps({[&] {
    warning = stddlgText();
    stddlgClickButton("Ok");
  }});
  materialReplaceDialog(0);
  EXPECT_EQ("There is no Object in the current scene", warning);

  rawMaterialDef *red = add("red", 2), *blue = add("blue", 3);
  modObjDef *a = box("a", red), *b = box("b", red);
  // Materials list: blue red default.smooth default.flat; objects: b a.
  struct {
    // The rows share one scene, so the case that does replace faces comes last; those before it
    // must leave both boxes red.
    const char *what;
    int withRow;                 // row of the second list, -1 keeps it
    // Rows follow the list order b, a: clicking off row 0 leaves a alone selected, so its 6 faces
    // turn blue and b keeps red.
    std::vector<int> deselect;   // object rows clicked off
    const char *button;
    int aBlue, bBlue;            // faces turned blue afterwards
  } cases[] = {
      {"by itself", -1, {}, "Replace", 0, 0},
      {"no object selected", 0, {0, 1}, "Replace", 0, 0},
      {"cancelled", 0, {}, "Cancel", 0, 0},
      {"on one object", 0, {0}, "Replace", 6, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    uikitIdleSteps({[&] {
      EXPECT_EQ(1, materialDialogs.replaceList.selectList.selection[0]);
      EXPECT_EQ(2, materialDialogs.objectsList.selectList.selCount);
      if (c.withRow >= 0) {
        selectListAdd(&materialDialogs.withList, c.withRow);
      }
      for (int row : c.deselect) {
        graphObjDef *list = &materialDialogs.objectsList;
        harnessClick(materialDialogs.replaceDlg.windowKey, list->left + 20, list->top + 4 + row * textLineHeight() + 6);
      }
      // The injected clicks must be handled before the count is read and the button pressed.
      harnessDrain();
      EXPECT_EQ(2 - (int)c.deselect.size(), materialDialogs.objectsList.selectList.selCount);
      stddlgClickButton(c.button);
    }});
    materialReplaceDialog(red->id);
    EXPECT_EQ(c.aBlue, facesWith(a, blue));
    EXPECT_EQ(c.bBlue, facesWith(b, blue));
    EXPECT_EQ(6 - c.aBlue, facesWith(a, red));
  }
}

TEST_F(MaterialDialogTest, ChooserGivesTheFirstByNameOrNothing)
{
  add("zinc", 2);
  rawMaterialDef *brass = add("brass", 3);
  rawMaterialDef *copper = add("copper", 4);
  struct {
    const char *what;
    std::function<void()> act;
    // The very material in the scene, not a copy, or NULL when the dialog is left without a
    // choice. Untouched, Ok gives brass, although copper was added last and heads the list.
    rawMaterialDef *want;
  } cases[] = {
      {"Ok untouched", [] { stddlgClickButton("Ok"); }, brass},
      {"a row picked",
       [] {
         graphObjDef *list = &materialDialogs.chooseList;
         selectListAdd(list, 1);
         // The row was set from code, so the callback a user's pick would trigger is run by hand.
         list->selectList.callback(list);
         stddlgClickButton("Ok");
       },
       copper},
      {"Cancel", [] { stddlgClickButton("Cancel"); }, NULL},
      {"close box", [] { harnessUserClose(materialDialogs.chooseDlg.windowKey); }, NULL},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    uikitIdleSteps({c.act});
    EXPECT_EQ(c.want, materialChoose());
  }
  // The list began as copper, brass, zinc and the built-ins. Choosing leaves the document's own
  // list sorted by name, with the ids unchanged, and cancelling does not restore the old order.
  EXPECT_EQ("brass:3 copper:4 default.flat:0 default.smooth:1 zinc:2", scene());
}

}  // namespace
