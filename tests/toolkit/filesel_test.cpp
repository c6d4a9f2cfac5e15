// The file selector on a temporary folder: the filter rule through the
// listed files, the folder list's order and second-click rule (the shown
// folder kept for the next opening, the working folder never moved),
// choosing a file by a second
// click, "Ok" and "Cancel", paths longer than any fixed buffer, the layout
// and its resizing, and the image previews (scaled, centred, black for what
// cannot be read).
#include <sys/stat.h>
#include <unistd.h>

#include <string.h>

#include <string>
#include <vector>

#include "filesel.h"
#include "imgfile.h"
#include "paths.h"
#include "raster.h"
#include "stddlgkit.h"
#include "zvmem.h"

namespace {

// Every test runs in a fresh folder and goes back to the folder it started
// in, whatever the selector did.
class fileSelector : public stddlgTest {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    stddlgTest::SetUp();
    ASSERT_TRUE(testEnterTempDir("filesel", &dir, &oldCwd));
    dir = current();  // as the system names it
  }
  void TearDown() override
  {
    EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    stddlgTest::TearDown();
  }
  // The folder of the filter tests: six files, two folders.
  void makeFiles()
  {
    for (const char *name : {"a.tga", "B.TGA", "tga", "a.tga.bak", "notes.txt", "Zeta"})
      testWriteFile(name, "x");
    mkdir("sub", 0755);
    mkdir("Alpha", 0755);
  }
  static std::string current()
  {
    char *cwd = getCurrentDir();
    std::string s = cwd ? cwd : "";
    if (cwd)
      memFree(cwd);
    return s;
  }
};

graphObjDef *dirList() { return stddlgNth(stddlgTop(), GO_SELECT_LIST, 0); }
graphObjDef *fileList() { return stddlgNth(stddlgTop(), GO_SELECT_LIST, 1); }
graphObjDef *nameField() { return stddlgNth(stddlgTop(), GO_INPUT, 0); }
graphObjDef *currentField() { return stddlgNth(stddlgTop(), GO_INPUT, 1); }
graphObjDef *filterField() { return stddlgNth(stddlgTop(), GO_INPUT, 2); }

std::vector<std::string> itemsOf(const graphObjDef *list)
{
  std::vector<std::string> out;
  for (int i = 0; list->selectList.items && list->selectList.items[i]; i++)
    out.push_back(list->selectList.items[i]);
  return out;
}

// A click on row `row` of a list scrolled to the top.
void clickRow(const graphObjDef *list, int row)
{
  harnessClick(uikitKeyOf(list), list->left + 20, list->top + 3 + row * lineHeight + lineHeight / 2);
}

void clickFile(const char *name)
{
  std::vector<std::string> files = itemsOf(fileList());
  for (size_t i = 0; i < files.size(); i++)
    if (files[i] == name)
      return clickRow(fileList(), (int)i);
  ADD_FAILURE() << "no file " << name << " listed";
}

void clickFolder(const char *name)
{
  std::vector<std::string> dirs = itemsOf(dirList());
  for (size_t i = 0; i < dirs.size(); i++)
    if (dirs[i] == name)
      return clickRow(dirList(), (int)i);
  ADD_FAILURE() << "no folder " << name << " listed";
}

typedef std::vector<std::string> names;

TEST_F(fileSelector, filterNarrowsTheFilesAndNeverTheFolders)
{
  makeFiles();
  struct {
    const char *filter;
    names files;
  } cases[] = {
      {"*.tga", {"a.tga", "B.TGA"}},
      {".TGA", {"a.tga", "B.TGA"}},  // the extension, case folded
      {"tga", {}},
      {"*a*", {"a.tga", "a.tga.bak", "B.TGA", "tga", "Zeta"}},
      {"*", {"a.tga", "a.tga.bak", "B.TGA", "notes.txt", "tga", "Zeta"}},
      {"a*", {"a.tga", "a.tga.bak"}},
      {"", {"tga", "Zeta"}},  // names without an extension
      {"*.TGA.BAK", {"a.tga.bak"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.filter);
    names files, dirs;
    std::string title, filter;
    int width = 0, height = 0;
    uikitIdleSteps({[&] {
      files = itemsOf(fileList());
      dirs = itemsOf(dirList());
      filter = filterField()->input.text;
      title = headlessWindowTitle(stddlgTopKey());
      width = windowDefOf(stddlgTopKey())->width;
      height = windowDefOf(stddlgTopKey())->height;
      stddlgClickButton("Cancel");
    }});
    EXPECT_STREQ(fileSelectDialog(c.filter, 0), "");
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(dirs, (names{".", "..", "Alpha", "sub", "/"}));
    EXPECT_EQ(filter, c.filter);
    EXPECT_EQ(title, "Load...");
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 340);
  }
}

TEST_F(fileSelector, typingTheFilterListsAgainAndEntersASelectedFolder)
{
  makeFiles();
  testWriteFile("sub/inner.txt", "x");
  names typed, entered;
  std::string where;
  uikitIdleSteps({
      [&] {
        uikitClickObj(filterField());
        uikitPress(stddlgTopKey(), ZVK_BACK);
        uikitPress(stddlgTopKey(), ZVK_BACK);
        uikitPress(stddlgTopKey(), ZVK_BACK);
        harnessType(stddlgTopKey(), "txt");  // "*.txt"
      },
      [&] {
        typed = itemsOf(fileList());
        clickFolder("sub");  // selected once: not entered
      },
      [&] {
        EXPECT_EQ(current(), dir);
        uikitClickObj(filterField());
        uikitPress(stddlgTopKey(), ZVK_RETURN);  // as a second click on "sub"
      },
      [&] {
        entered = itemsOf(fileList());
        where = currentField()->input.text;
        stddlgClickButton("Cancel");
      },
  });
  EXPECT_STREQ(fileSelectDialog("*.tga", 1), "");
  EXPECT_EQ(typed, names{"notes.txt"});
  EXPECT_EQ(entered, names{"inner.txt"});
  EXPECT_EQ(where, dir + "/sub");
  EXPECT_EQ(current(), dir);
}

// Walking into a folder and choosing a file there moves the selector's own
// folder, never the program's working one: a file written afterwards by a
// relative name lands where the program was, and the next opening starts
// where the user ended.
TEST_F(fileSelector, theWorkingFolderNeverMoves)
{
  makeFiles();
  testWriteFile("sub/inner.txt", "x");
  std::string reopened;
  uikitIdleSteps({
      [&] {
        clickFolder("sub");
        clickFolder("sub");
      },
      [&] {
        clickFile("inner.txt");
        clickFile("inner.txt");
      },
  });
  EXPECT_EQ(std::string(fileSelectDialog("*", 0)), dir + "/sub/inner.txt");
  EXPECT_EQ(current(), dir);
  testWriteFile("written.txt", "x");
  EXPECT_EQ(0, access((dir + "/written.txt").c_str(), F_OK));
  uikitIdleSteps({[&] {
    reopened = currentField()->input.text;
    stddlgClickButton("Cancel");
  }});
  EXPECT_STREQ(imageFileSelectDialog("*", 1, NULL), "");
  EXPECT_EQ(reopened, dir + "/sub");
  EXPECT_EQ(current(), dir);
}

TEST_F(fileSelector, parentEntryClickedTwiceMovesUpAndTheFolderStays)
{
  mkdir("sub", 0755);
  testWriteFile("top.txt", "x");
  ASSERT_EQ(chdir("sub"), 0);
  std::string shownAtOpen, shownAfterOne, shownAfterTwo;
  names filesAfter;
  uikitIdleSteps({
      [&] {
        shownAtOpen = currentField()->input.text;
        clickRow(dirList(), 1);  // ".." once
        clickRow(dirList(), 0);  // then "." once: nothing entered
      },
      [&] {
        shownAfterOne = currentField()->input.text;
        clickRow(dirList(), 1);
        clickRow(dirList(), 1);
      },
      [&] {
        shownAfterTwo = currentField()->input.text;
        filesAfter = itemsOf(fileList());
        EXPECT_EQ(dirList()->selectList.selCount, 0);
        stddlgClickButton("Cancel");
      },
  });
  EXPECT_STREQ(fileSelectDialog("*", 0), "");
  EXPECT_EQ(shownAtOpen, dir + "/sub");
  EXPECT_EQ(shownAfterOne, dir + "/sub");
  EXPECT_EQ(shownAfterTwo, dir);
  EXPECT_EQ(filesAfter, names{"top.txt"});
  // The working folder stays where it was; the next opening shows the
  // folder the user ended in.
  EXPECT_EQ(current(), dir + "/sub");
  std::string reopened;
  uikitIdleSteps({[&] {
    reopened = currentField()->input.text;
    stddlgClickButton("Cancel");
  }});
  EXPECT_STREQ(fileSelectDialog("*", 0), "");
  EXPECT_EQ(reopened, dir);
}

TEST_F(fileSelector, aFolderThatCannotBeEnteredLeavesTheCurrentOne)
{
  mkdir("gone", 0755);
  names dirs;
  uikitIdleSteps({
      [&] {
        ASSERT_EQ(rmdir("gone"), 0);
        clickFolder("gone");
        clickFolder("gone");
      },
      [&] {
        dirs = itemsOf(dirList());
        stddlgClickButton("Cancel");
      },
  });
  EXPECT_STREQ(fileSelectDialog("*", 0), "");
  EXPECT_EQ(dirs, (names{".", "..", "/"}));
  EXPECT_EQ(current(), dir);
}

TEST_F(fileSelector, aSecondClickOnAFileOrOkChoosesItAndCancelChoosesNothing)
{
  makeFiles();
  std::string afterOne;
  uikitIdleSteps({
      [&] { clickFile("notes.txt"); },
      [&] {
        afterOne = nameField()->input.text;
        clickFile("notes.txt");
      },
  });
  EXPECT_EQ(std::string(fileSelectDialog("*", 0)), dir + "/notes.txt");
  EXPECT_EQ(afterOne, "notes.txt");

  // Enter on the selected file chooses it.
  uikitIdleSteps({[&] {
    clickFile("Zeta");
    uikitPress(stddlgTopKey(), ZVK_RETURN);
  }});
  EXPECT_EQ(std::string(fileSelectDialog("*", 0)), dir + "/Zeta");

  // Leaving the filter field for "Ok" keeps the name picked before.
  uikitIdleSteps({
      [&] {
        clickFile("tga");
        uikitClickObj(filterField());
      },
      [&] { stddlgClickButton("Ok"); },
  });
  EXPECT_EQ(std::string(fileSelectDialog("*", 0)), dir + "/tga");

  // Enter in the name field does nothing; "Ok" takes what was typed.
  uikitIdleSteps({
      [&] {
        uikitClickObj(nameField());
        harnessType(stddlgTopKey(), "new.3de");
        uikitPress(stddlgTopKey(), ZVK_RETURN);
      },
      [&] { stddlgClickButton("Ok"); },
  });
  EXPECT_EQ(std::string(fileSelectDialog("*.3de", 1)), dir + "/new.3de");

  // A name typed as a full path stands as it is.
  uikitIdleSteps({[&] {
    uikitClickObj(nameField());
    harnessType(stddlgTopKey(), "/elsewhere/x.tga");
    stddlgClickButton("Ok");
  }});
  EXPECT_STREQ(fileSelectDialog("*", 0), "/elsewhere/x.tga");

  // "Cancel" drops a picked name; "Ok" with no name answers "".
  uikitIdleSteps({[&] {
    clickFile("a.tga");
    stddlgClickButton("Cancel");
  }});
  EXPECT_STREQ(fileSelectDialog("*", 0), "");
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); }});
  EXPECT_STREQ(fileSelectDialog("*", 0), "");
}

TEST_F(fileSelector, longPathsAndNamesAreKeptWhole)
{
  // Six folders of 200 characters: a current folder past 1200 characters.
  std::string deep = dir;
  for (char c = 'a'; c < 'g'; c++) {
    std::string name(200, c);
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    deep += "/" + name;
  }
  std::string file = std::string(250, 'n') + ".tga";
  testWriteFile(file, "x");
  ASSERT_GT(deep.size(), (size_t)GO_INPUT_CHARS);
  std::string shown;
  uikitIdleSteps({
      [&] {
        shown = currentField()->input.text;
        clickFile(file.c_str());
      },
      [&] { clickFile(file.c_str()); },
  });
  std::string got = fileSelectDialog("*.tga", 0);
  EXPECT_EQ(got, deep + "/" + file);
  EXPECT_EQ(current(), deep);
  // The field shows the path's end.
  EXPECT_EQ(shown.size(), (size_t)GO_INPUT_CHARS - 1);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(deep.substr(deep.size() - (shown.size() - 3)), shown.substr(3));
}

TEST_F(fileSelector, layoutFollowsTheWindowSize)
{
  struct rectDef {
    int left, top, width, height;
    bool operator==(const rectDef &o) const
    {
      return left == o.left && top == o.top && width == o.width && height == o.height;
    }
  };
  auto rectOf = [](const graphObjDef *w) { return rectDef{w->left, w->top, w->width, w->height}; };
  std::vector<rectDef> plain, resized, image;
  // A folder path longer than any of the fields.
  std::string deep(60, 'd');
  ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  ASSERT_EQ(0, chdir(deep.c_str()));
  auto grab = [&](std::vector<rectDef> *into) {
    dialogDef *top = stddlgTop();
    into->push_back(rectOf(stddlgFind(top, GO_BUTTON, "Ok")));
    into->push_back(rectOf(stddlgFind(top, GO_BUTTON, "Cancel")));
    into->push_back(rectOf(nameField()));
    into->push_back(rectOf(currentField()));
    into->push_back(rectOf(dirList()));
    into->push_back(rectOf(fileList()));
    into->push_back(rectOf(filterField()));
    graphObjDef *files = stddlgFind(top, GO_PROMPT, "Files:"), *filter = stddlgFind(top, GO_PROMPT, "Filter:");
    into->push_back({files->left, files->top, 0, 0});
    into->push_back({filter->left, filter->top, 0, 0});
    if (graphObjDef *picture = stddlgNth(top, GO_PICTURE, 0))
      into->push_back(rectOf(picture));
    // The current folder's field shows the end of the path.
    graphObjDef *cur = currentField();
    int len = (int)strlen(cur->input.text), fits = (cur->width - 6) / charWidth;
    EXPECT_GT(len, fits);
    EXPECT_EQ(len - fits, cur->input.scroll) << cur->input.text;
  };
  uikitIdleSteps({
      [&] {
        grab(&plain);
        harnessUserResize(stddlgTopKey(), 450, 400);
      },
      [&] {
        grab(&resized);
        stddlgClickButton("Cancel");
      },
  });
  fileSelectDialog("*", 0);
  uikitIdleSteps({[&] {
    grab(&image);
    stddlgClickButton("Cancel");
  }});
  imageFileSelectDialog("*", 0, imagePreview);
  int line = textLineHeight();
  // 350 x 340: a = 167; the filter field 6 pixels after its label, the
  // preview below its frame's title.
  EXPECT_EQ(plain, (std::vector<rectDef>{{295, 25, 50, 20},
                                         {295, 55, 50, 20},
                                         {5, 25, 275, line},
                                         {5, 70, 275, line},
                                         {5, 125, 167, 183},
                                         {177, 125, 167, 183},
                                         {60, 313, 200, line},
                                         {177, 105, 0, 0},
                                         {5, 315, 0, 0}}));
  // 450 x 400: a = 217.
  EXPECT_EQ(resized, (std::vector<rectDef>{{395, 25, 50, 20},
                                           {395, 55, 50, 20},
                                           {5, 25, 375, line},
                                           {5, 70, 375, line},
                                           {5, 125, 217, 243},
                                           {227, 125, 217, 243},
                                           {60, 373, 200, line},
                                           {227, 105, 0, 0},
                                           {5, 375, 0, 0}}));
  // 500 x 340 with the preview: a = 242, c = 325.
  EXPECT_EQ(image, (std::vector<rectDef>{{445, 5, 50, 20},
                                         {445, 35, 50, 20},
                                         {5, 25, 305, line},
                                         {5, 70, 305, line},
                                         {5, 125, 242, 183},
                                         {252, 125, 242, 183},
                                         {60, 313, 200, line},
                                         {252, 105, 0, 0},
                                         {5, 315, 0, 0},
                                         {330, 18, 100, 100}}));
}

TEST_F(fileSelector, notEnteredAgainWhileOpen)
{
  int windows = 0;
  const char *again = NULL;
  uikitIdleSteps({[&] {
    windows = windowCount();
    again = imageFileSelectDialog("*", 0, NULL);
    EXPECT_EQ(windowCount(), windows);
    stddlgClickButton("Cancel");
  }});
  EXPECT_STREQ(fileSelectDialog("*", 0), "");
  EXPECT_STREQ(again, "");
}

// ---- previews ----

// Pixel (x, y) of the test images: a colour gradient, distinct for x < 64
// and y < 32.
uint32_t imagePixel(int x, int y) { return (uint32_t)(x * 4 % 256) << 16 | (uint32_t)(y * 8 % 256) << 8 | 0x40; }

// A w x h image of imagePixel written as a TGA file.
void writeImage(const char *name, int w, int h)
{
  rasterDef *r = rasterNew(w, h, 0);
  ASSERT_TRUE(r);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      r->pixels[y * w + x] = imagePixel(x, y);
  EXPECT_EQ(tgaWrite(r, name), 1);
  rasterFree(r);
}

TEST_F(fileSelector, imagePreviewScalesCentresAndBlackensWhatItCannotRead)
{
  writeImage("wide.tga", 64, 32);
  writeImage("thin.tga", 1, 300);
  writeImage("small.tga", 10, 10);
  testWriteFile("bad.tga", "not an image at all");
  rasterDef *p = rasterNew(100, 100, 0x123456);
  ASSERT_TRUE(p);

  // 2:1 scaled by 100 / 64 to 100 x 50, centred from row 25.
  EXPECT_EQ(imagePreview("wide.tga", p), 1);
  EXPECT_EQ(testPixel(p, 0, 24), 0xCCCCCCu);
  EXPECT_EQ(testPixel(p, 99, 75), 0xCCCCCCu);
  EXPECT_EQ(testPixel(p, 0, 25), imagePixel(0, 0));
  EXPECT_EQ(testPixel(p, 99, 74), imagePixel(63, 31));

  // A thin image keeps one column, centred.
  EXPECT_EQ(imagePreview("thin.tga", p), 1);
  EXPECT_EQ(testPixel(p, 49, 0), imagePixel(0, 0));
  EXPECT_EQ(testPixel(p, 48, 50), 0xCCCCCCu);
  EXPECT_EQ(testPixel(p, 50, 50), 0xCCCCCCu);

  // A small image grows to fill the box.
  EXPECT_EQ(imagePreview("small.tga", p), 1);
  EXPECT_EQ(testPixel(p, 0, 0), imagePixel(0, 0));
  EXPECT_EQ(testPixel(p, 99, 99), imagePixel(9, 9));

  for (const char *unreadable : {"bad.tga", "missing.tga", "", "notes.unknown"}) {
    SCOPED_TRACE(unreadable);
    rasterFill(p, 0x123456);
    EXPECT_EQ(imagePreview(unreadable, p), 0);
    EXPECT_EQ(testPixel(p, 0, 0), 0u);
    EXPECT_EQ(testPixel(p, 99, 99), 0u);
  }
  EXPECT_EQ(imagePreview(NULL, p), 0);
  EXPECT_EQ(imagePreview("wide.tga", NULL), 0);
  rasterFree(p);
}

TEST_F(fileSelector, imageSelectorPreviewsTheSelectedFile)
{
  writeImage("wide.tga", 64, 32);
  testWriteFile("bad.tga", "not an image at all");
  mkdir("empty", 0755);
  uint32_t wideCorner = 0, badCorner = 0, emptyCorner = 0;
  std::string plainResult;
  auto previewPixel = [](int x, int y) {
    graphObjDef *picture = stddlgNth(stddlgTop(), GO_PICTURE, 0);
    return uikitPixel(stddlgTopKey(), picture->left + x, picture->top + y);
  };
  // The plain entry's result stays while the image entry runs.
  uikitIdleSteps({[&] {
    clickFile("bad.tga");
    clickFile("bad.tga");
  }});
  char *plain = fileSelectDialog("*.tga", 0);
  plainResult = plain;
  uikitIdleSteps({
      [&] { clickFile("wide.tga"); },
      [&] {
        wideCorner = previewPixel(0, 25);
        stddlgExpectGolden(stddlgTopKey(), "imagefile-preview.ppm", 325, 0, 175, 125);
        stddlgExpectGolden(stddlgTopKey(), "imagefile-lists.ppm", 0, 100, 500, 240);
        clickFile("bad.tga");
      },
      [&] {
        badCorner = previewPixel(0, 25);
        clickFolder("empty");
        clickFolder("empty");
      },
      [&] {
        emptyCorner = previewPixel(50, 50);
        EXPECT_TRUE(itemsOf(fileList()).empty());
        clickFolder("..");
        clickFolder("..");
      },
      [&] {
        clickFile("wide.tga");
        clickFile("wide.tga");
      },
  });
  EXPECT_EQ(std::string(imageFileSelectDialog("*.tga", 0, imagePreview)), dir + "/wide.tga");
  EXPECT_EQ(wideCorner, imagePixel(0, 0));
  EXPECT_EQ(badCorner, 0u);
  EXPECT_EQ(emptyCorner, 0u);
  EXPECT_EQ(std::string(plain), dir + "/bad.tga");
  EXPECT_EQ(plainResult, dir + "/bad.tga");
}

TEST_F(fileSelector, golden)
{
  makeFiles();
  uikitIdleSteps({
      [&] { clickFile("B.TGA"); },
      [&] {
        // Below the current folder's field, whose text depends on the machine.
        stddlgExpectGolden(stddlgTopKey(), "filesel.ppm", 0, 95, 350, 245);
        stddlgClickButton("Ok");
      },
  });
  EXPECT_EQ(std::string(fileSelectDialog("*.tga", 1)), dir + "/B.TGA");
}

}  // namespace
