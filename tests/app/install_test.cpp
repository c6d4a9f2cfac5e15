// The installation folder's content (data/): the resource file holds every
// key the shell reads, the icon baker reproduces the committed icons, every
// icon loads and the toolbox column shows them, every help page opens and
// the tips load.
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "appkit.h"
#include "helpbrow.h"
#include "htmllay.h"
#include "htmlview.h"
#include "helpcmd.h"
#include "iconart.h"
#include "icons.h"
#include "imgfile.h"
#include "raster.h"
#include "testkit.h"
#include "xml.h"

extern char **environ;

namespace {

std::string repoPath(const std::string &rel) { return testDataPath("../../" + rel); }

// The names of the entries of a resource file, whatever their kind.
std::set<std::string> rcNames(const std::string &path)
{
  std::set<std::string> names;
  std::string text = testReadFile(path);
  std::regex entry("^\\s*([A-Za-z0-9_]+)\\s+[si]=", std::regex::multiline);
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
    names.insert((*it)[1]);
  return names;
}

std::vector<std::string> filesIn(const std::string &dir)
{
  std::vector<std::string> out;
  for (auto &e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file())
      out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Keys the shell reads: the menus' and icon table's keys, the literals its
// readers look up, and the keys the resource file initialiser rewrites.
TEST(Installation, EveryKeyTheCodeReadsIsInTheResourceFile)
{
  std::set<std::string> have = rcNames(repoPath("data/rc/modeler.rc"));
  ASSERT_GT(have.size(), 200u);
  std::set<std::string> read;
  std::regex tableKey("\"((?:mnu|tbx)[A-Za-z0-9]+)\"");
  std::regex lookup("(?:rcString|selectObjectWarning|rcFindEntry\\(rc\\(\\)|rcFindEntry\\(rcAppTable\\(\\))\\s*[(,]\\s*\"([A-Za-z0-9]+)\"");
  std::regex initKey("\\{\"([A-Za-z0-9]+)\", \"(?:log|models/)");
  std::regex colorKey("\\{\"([A-Za-z0-9]+Color)\", ");
  // Start-up's readers and the configuration dialog's.
  std::regex settingKey("(?:readInt|readFloat|readFlag|rcText|rcReplaceString)\\(rc, \"([A-Za-z0-9]+)\"|"
                        "(?:rcValue|writeInt|applyCommand|rcText)\\(\"([A-Za-z0-9]+)\"");
  // The help command's, the action log's and the views' readers too.
  for (const char *file : {"modeler/app/menus.cpp", "modeler/app/icons.cpp", "modeler/app/toolbox.cpp",
                           "modeler/app/mainwin.cpp", "firstcfg/firstcfg.cpp", "modeler/app/startup.cpp",
                           "modeler/app/configdlg.cpp", "modeler/app/helpcmd.cpp", "modeler/app/viewhooks.cpp",
                           "zvgui/base/actlog.cpp"}) {
    std::string text = testReadFile(repoPath(file));
    ASSERT_FALSE(text.empty()) << file;
    for (const std::regex *re : {&tableKey, &lookup, &initKey, &settingKey, &colorKey}) {
      for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it)
        read.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
  }
  ASSERT_GT(read.size(), 150u);
  // Keys whose absence is their default are described in a remark: an entry
  // would change what the program does.
  const std::set<std::string> remarked = {"helpFolder"};
  std::string file = testReadFile(repoPath("data/rc/modeler.rc"));
  for (const std::string &key : read) {
    if (remarked.count(key)) {
      EXPECT_FALSE(have.count(key)) << key;
      EXPECT_NE(std::string::npos, file.find("; " + key + " ")) << key << " is not described";
      continue;
    }
    EXPECT_TRUE(have.count(key)) << key << " is read but not in modeler.rc";
    // Every toolbox icon names its transparent colour.
    if (key.compare(0, 3, "tbx") == 0) {
      EXPECT_TRUE(have.count(key + "Transp")) << key;
    }
  }
  for (const char *k : {"strSelectAnObject", "strOk", "boneAnimationTitle", "morphingTitle", "mnuFileQuit",
                        "tbxFacesSelBmp", "logFile", "lastLoadedFile4", "startSplineRes", "povCommand",
                        "startWindowHeight", "startHideShortcut", "lastTipNum", "helpFolder", "gridColor"})
    EXPECT_TRUE(read.count(k)) << k << " was not found in the readers";
  // Every line holding an equals sign is read as an entry, remarks too.
  for (size_t at = 0; at < file.size();) {
    size_t lf = file.find('\n', at);
    std::string line = file.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    if (!line.empty() && line[0] == ';') {
      EXPECT_EQ(std::string::npos, line.find('=')) << line;
    }
    at = lf == std::string::npos ? file.size() : lf + 1;
  }
}

// Runs a generator on a fresh folder and compares what it writes with the
// committed files of that folder whose names end in suffix.
void expectGeneratorReproduces(const char *exe, const std::string &committedDir, const std::string &suffix)
{
  std::string dir = testTempDir("generated");
  char *argv[] = {(char *)exe, (char *)dir.c_str(), NULL};
  pid_t pid;
  ASSERT_EQ(0, posix_spawn(&pid, exe, NULL, NULL, argv, environ));
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << exe;
  std::string committed = repoPath(committedDir);
  auto ending = [&](std::vector<std::string> names) {
    std::vector<std::string> out;
    for (const std::string &n : names)
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(n);
    return out;
  };
  std::vector<std::string> made = filesIn(dir);
  EXPECT_EQ(ending(filesIn(committed)), made);
  for (const std::string &f : made)
    EXPECT_TRUE(testReadFile(dir + "/" + f) == testReadFile(committed + "/" + f)) << f << " differs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

#ifdef ZV_ICONBAKE_EXE
TEST(Installation, TheIconBakerReproducesTheCommittedIcons)
{
  expectGeneratorReproduces(ZV_ICONBAKE_EXE, "data/rc/icons", "");
}
#endif

// The sample scenes are made by the program's own creators and scene saver.
#ifdef ZV_SAMPLEGEN_EXE
TEST(Installation, TheSampleScenesAreRemadeByteForByte)
{
  expectGeneratorReproduces(ZV_SAMPLEGEN_EXE, "data/models", ".3de");
}
#endif

class InstallationTest : public appTest {
 protected:
  // The program's pictures, installed as start-up does.
  void SetUp() override
  {
    appTest::SetUp();
    iconArtInstall();
  }
  std::string oldCwd;
  // The installation's resource file, loaded in its folder as start-up does.
  void loadRc()
  {
    char buf[4096];
    oldCwd = getcwd(buf, sizeof buf) ? buf : ".";
    ASSERT_EQ(0, chdir(repoPath("data/rc").c_str()));
    FILE *f = fopen("modeler.rc", "r");
    ASSERT_TRUE(f);
    rcSetAppTable(rcLoad(f, 512));
    fclose(f);
  }
  void TearDown() override
  {
    if (!oldCwd.empty()) {
      EXPECT_EQ(0, chdir(oldCwd.c_str()));
    }
    appTest::TearDown();
  }
};

TEST_F(InstallationTest, EveryIconLoadsAndTheToolColumnShowsThem)
{
  loadRc();
  int images = 0;
  rcForEachEntry(
      rcAppTable(),
      [](rcEntryDef *e, void *n) {
        if (e->kind == RC_IMAGE) {
          EXPECT_TRUE(e->image) << e->name << " did not load";
          ++*(int *)n;
        }
      },
      &images);
  EXPECT_EQ(41 + 5, images);  // toolbox icons and cursors
  buildMenus();
  for (int k = 0; k < TOOLBOX_ICON_SLOTS; k++) {
    if (k != 8) {
      EXPECT_NE(toolboxBuiltinIcon(k), toolboxIcons[k]) << toolboxIconKeys[k];
    }
  }
  int key = appkitOpenMain(780, 600);
  rebuildToolboxes();
  EXPECT_STREQ("Object toolbox", getModeSelectorToolbox()->toolBar.buttons[3].tip);
  dialogRedraw(key, 1);
  harnessDrain();
  graphObjDef *sel = getModeSelectorToolbox();
  uikitExpectGolden(key, "toolcolumn.ppm", 0, 0, sel->left + sel->width + 2, sel->top + sel->height + 2, "app");
}

// The installation's picture file, its magenta made transparent as the
// shell's built-in copies are.
std::vector<uint32_t> pictureFile(const std::string &file)
{
  rasterDef *r = rasterLoad(repoPath("data/rc/icons/" + file).c_str());
  std::vector<uint32_t> px;
  if (r) {
    rasterReplaceColor(r, ICON_ART_TRANSPARENT, 0xFFFFFFFFu);
    px.assign(r->pixels, r->pixels + r->width * r->height);
  }
  rasterFree(r);
  return px;
}

TEST_F(InstallationTest, TheTopBarAndTheAboutBoxShowTheInstallationsPictures)
{
  buildMenus();
  static const struct {
    const char *tip, *file;
  } bar[] = {
      {"New", "topnew.tga"},     {"Open", "topopen.tga"},       {"Save", "topsave.tga"},
      {"Save Incremental", "topsaveincr.tga"}, {"Cut", "topcut.tga"}, {"Copy", "topcopy.tga"},
      {"Paste", "toppaste.tga"}, {"Delete", "topdelete.tga"},   {"Undo", "topundo.tga"},
      {"Redo", "topredo.tga"},   {"Materials", "topmaterials.tga"}, {"Textures", "toptextures.tga"},
      {"Show/Hide Tools", "toptools.tga"}, {"Show/Hide Manipulators", "topmanipulators.tga"},
  };
  goToolBarDef *tb = &mainWidgets.topBar.toolBar;
  size_t k = 0;
  for (int i = 0; i < tb->count; i++) {
    if (!tb->buttons[i].tip)
      continue;
    ASSERT_LT(k, sizeof bar / sizeof bar[0]);
    EXPECT_STREQ(bar[k].tip, tb->buttons[i].tip);
    rasterDef *icon = tb->buttons[i].icon;
    ASSERT_TRUE(icon) << bar[k].tip;
    EXPECT_EQ(pictureFile(bar[k].file), std::vector<uint32_t>(icon->pixels, icon->pixels + 16 * 16)) << bar[k].file;
    k++;
  }
  EXPECT_EQ(sizeof bar / sizeof bar[0], k);

  // The About box's picture (150 x 150 at 5, 2).
  appkitOpenMain(780, 600);
  std::vector<uint32_t> shown;
  uikitIdleSteps({[&] {
    dialogDef *about = (dialogDef *)dialogOpenList()->item;
    shown = uikitGrab(about->windowKey, 5, 2, 150, 150);
    dialogClose(about->windowKey);
  }});
  mnuHelpAbout(NULL);
  ASSERT_EQ(150u * 150u, shown.size());
  EXPECT_TRUE(shown == pictureFile("about.tga"));
}

TEST_F(InstallationTest, TheTipsLoadWithTheirIcon)
{
  loadRc();
  FILE *f = fopen("tips.rc", "r");
  ASSERT_TRUE(f);
  rcDef *tips = rcLoad(f, 64);
  fclose(f);
  rcEntryDef *icon = rcFindEntry(tips, "defaultIcn");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->image);
  // The icon's magenta background is named as its transparent colour.
  rcEntryDef *transp = rcFindEntry(tips, "defaultIcnTransp");
  ASSERT_TRUE(transp);
  EXPECT_STREQ("0xFF00FF", transp->value);
  EXPECT_EQ(0xFF00FFu, icon->image->pixels[0]);
  for (int i = 1; i <= 10; i++)
    EXPECT_TRUE(rcFindEntry(tips, ("tip" + std::to_string(i)).c_str())) << i;
  rcFree(tips);
}

// The recent files the installation starts with are there or left empty.
TEST_F(InstallationTest, TheRecentFilesExistOrAreEmpty)
{
  loadRc();
  for (int i = 1; i <= 4; i++) {
    rcEntryDef *e = rcFindEntry(rcAppTable(), ("lastLoadedFile" + std::to_string(i)).c_str());
    ASSERT_TRUE(e && e->kind == RC_STRING) << i;
    if (*e->value) {
      FILE *f = fopen(repoPath(std::string("data/") + e->value).c_str(), "r");
      EXPECT_TRUE(f) << e->value;
      if (f)
        fclose(f);
    }
  }
}

// The scenes the resource file initialiser puts into the recent list are
// shipped.
TEST(Installation, TheScenesOfTheInitialisersRecentListAreShipped)
{
  std::string text = testReadFile(repoPath("firstcfg/firstcfg.cpp"));
  std::regex scene("\"(models/[A-Za-z0-9_]+\\.3de)\"");
  int n = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), scene), end; it != end; ++it, ++n)
    EXPECT_FALSE(testReadFile(repoPath("data/" + (*it)[1].str())).empty()) << (*it)[1];
  EXPECT_EQ(4, n);
}

std::vector<std::string> helpMessages;

TEST_F(InstallationTest, EveryHelpPageOpens)
{
  helpMessages.clear();
  htmlSetMessageFn([](const char *title, const char *text) { helpMessages.push_back(std::string(title) + "|" + text); });
  buildMenus();
  appkitOpenMain(780, 600);
  std::string help = repoPath("data/helps");
  std::string toc = help + "/toc.html";
  std::vector<std::string> pages = filesIn(help);
  ASSERT_GE(pages.size(), 5u);
  std::vector<std::string> contentsLinks;
  for (const std::string &page : pages) {
    SCOPED_TRACE(page);
    uikitIdleSteps({[&] {
      helpBrowserDef *b = helpBrowserState();
      EXPECT_TRUE(b->page && b->page->page) << "page not shown";
      // Every link of the page and of the contents leads to a page (the
      // links are copied first: following one replaces the page).
      std::vector<std::string> hrefs;
      for (htmlDocDef *doc : {b->page, b->contents}) {
        for (int i = 0; doc && doc->page && i < doc->page->nbLinks; i++)
          hrefs.push_back(doc->page->links[i]->href);
      }
      EXPECT_FALSE(hrefs.empty());
      for (const std::string &href : hrefs)
        helpFollowLink(href.c_str());
      uikitClickObj(&b->closeButton);
    }});
    helpShow(NULL, toc.c_str(), (help + "/" + page).c_str());
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
  EXPECT_TRUE(helpMessages.empty()) << helpMessages[0];
  helpReset();
  htmlViewReset();
  htmlLayReset();
  xmlReset();
  htmlSetMessageFn(NULL);
}

}  // namespace
