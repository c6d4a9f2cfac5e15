// The shape-set, 2D curve and 3D curve files as the commands load them: a
// file of another chunk, a cut or lying chunk and a missing file leave the
// document as it was and record no undo step; a 2D curve needs a curve of
// the edited shape to replace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "curve2d.h"
#include "curve3d.h"
#include "shape2d.h"
#include "shapemode.h"
#include "viewkit.h"

namespace {

std::vector<std::string> shapefileUndos;

class ShapeFileTest : public viewTest {
 protected:
  std::string dir;
  void SetUp() override
  {
    viewTest::SetUp();
    shapefileUndos.clear();
    viewHooks.undoRecord = [](int, const char *m, int) {
      shapefileUndos.push_back(m);
      return 1;
    };
    viewkitLogOpen();
    openViews();
    dir = testTempDir("shapefiles");
    // One shape of a rectangle and a circle, the edited one; a 3D segment.
    modDoc.shapeSet = shapeSetNew();
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, curve2dNewRect(4, 2));
    shape2dAddCurve(s, curve2dNewCircle(1));
    shapeSetAdd(modDoc.shapeSet, s);
    modDoc.selectedShape = s;
    modDoc.curve3d = curve3dNewSegment(6.0f);
  }
  void TearDown() override
  {
    selectionClear(&modDoc);
    shapeSetFree(modDoc.shapeSet);
    modDoc.shapeSet = NULL;
    curve3dFree(modDoc.curve3d);
    modDoc.curve3d = NULL;
    logClose();
    viewTest::TearDown();
  }
  void run(int (*cmd)(), const std::string &path)
  {
    uikitIdleSteps({[path] { stddlgChooseFile(path); }});
    cmd();
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
  // The document's shapes and curve as bytes: what must not change.
  std::string snapshot()
  {
    std::string out;
    for (int i = 0; i < modDoc.shapeSet->count; i++) {
      const shape2dDef *s = modDoc.shapeSet->shapes[i];
      out += "shape " + std::to_string((uintptr_t)s) + "\n";
      for (int k = 0; k < s->count; k++)
        out += std::string((const char *)s->curves[k]->points, sizeof(curve2dPointDef) * s->curves[k]->count);
    }
    out += std::to_string((uintptr_t)modDoc.curve3d);
    out += std::string((const char *)modDoc.curve3d->points, sizeof(curve3dPointDef) * modDoc.curve3d->count);
    return out;
  }
};

struct fileKindDef {
  const char *ext;
  int (*save)();
  int (*load)();
  const char *otherTag;
};

const fileKindDef kinds[] = {
    {".s2d", curve2dSave, curve2dLoad, "curve2d "},
    {".c2d", curve2dPtSave, curve2dPtLoad, "curve3d "},
    {".c3d", curve3dPtSave, curve3dPtLoad, "sha2dset"},
};

TEST_F(ShapeFileTest, ALoadThatCannotReadItsChunkChangesNothing)
{
  for (const fileKindDef &k : kinds) {
    SCOPED_TRACE(k.ext);
    modDoc.selectedShape = modDoc.shapeSet->shapes[0];  // a loaded set edits none
    std::string good = dir + "/good" + k.ext;
    run(k.save, good);
    std::string bytes = testReadFile(good);
    ASSERT_GT(bytes.size(), 24u);
    std::string wrongTag = std::string(k.otherTag) + bytes.substr(8);
    std::string cut = bytes.substr(0, bytes.size() - 5);
    std::string lying = bytes;
    lying[8] = 0x7f;  // a length far beyond the file
    std::string shorter = bytes;
    shorter.replace(8, 4, std::string("\0\0\0\x04", 4));  // its content longer than the chunk
    const struct {
      const char *what;
      std::string bytes;
    } files[] = {{"another chunk", wrongTag}, {"cut short", cut}, {"length beyond the file", lying},
                 {"a chunk shorter than its content", shorter}};
    for (const auto &f : files) {
      SCOPED_TRACE(f.what);
      std::string path = dir + "/bad" + k.ext;
      ASSERT_TRUE(testWriteFile(path, f.bytes));
      std::string before = snapshot();
      shapefileUndos.clear();
      run(k.load, path);
      EXPECT_EQ(before, snapshot());
      EXPECT_TRUE(shapefileUndos.empty());
    }
    std::string before = snapshot();
    run(k.load, dir + "/missing" + k.ext);
    EXPECT_EQ(before, snapshot()) << "a missing file";
    // The good file does load (into a new record), with its step.
    shapefileUndos.clear();
    run(k.load, good);
    EXPECT_EQ(1u, shapefileUndos.size());
  }
}

TEST_F(ShapeFileTest, ACurveLoadNeedsACurveToReplace)
{
  std::string path = dir + "/one.c2d";
  run(curve2dPtSave, path);
  shape2dDef *empty = shape2dNew();
  shapeSetAdd(modDoc.shapeSet, empty);
  modDoc.selectedShape = empty;
  shapefileUndos.clear();
  run(curve2dPtLoad, path);
  EXPECT_EQ(0, empty->count) << "a shape without curves is left so";
  EXPECT_TRUE(shapefileUndos.empty());
  modDoc.selectedShape = NULL;
  run(curve2dPtLoad, path);
  EXPECT_TRUE(shapefileUndos.empty());
}

TEST_F(ShapeFileTest, ASaveThatCannotWriteSaysSo)
{
  // A folder of the name: the new file cannot take its place.
  std::string folder = dir + "/taken.c3d";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  std::string seen;
  uikitIdleSteps({[folder] { stddlgChooseFile(folder); },
                  [&seen] {
                    seen = stddlgText();
                    stddlgClickButton("Ok");
                  }});
  curve3dPtSave();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Unable to open the file " + folder + ".", seen);
  struct stat st;
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
