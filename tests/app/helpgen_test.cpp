// The help-file and documentation generators: the item lists of menus,
// one page per toolbox set and per menu with its pictures, the table of
// contents, the HTMLDOC book (built into a PDF when htmldoc is installed)
// and the documentation written after the marker line of a chosen file.
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "../render/expscene.h"
#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "curve3d.h"
#include "helpgen.h"
#include "imgfile.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"
#include "paths.h"
#include "projector.h"
#include "raster.h"
#include "resource.h"
#include "scriptmenu.h"
#include "startup.h"
#include "testkit.h"
#include "zvmem.h"

// Runs the help generators against a throwaway installation and compares the files they write with
// exact HTML fragments, picture pixels and book lines. The fixture points the program's registry
// at a temporary folder holding a small help.rc, so an item either has a known help text or shows
// up as one without. Tests that run a generator command call openMain first, since it fills the
// resource table, the object toolbox and the commands that the generators read. Two further tests
// turn to the shipped data instead and check that its hand-written pages and help texts cover what
// the program shows. The document modDoc, the environment and the working directory are shared by
// the whole process, so TearDown puts back what a test changed.
extern char **environ;

namespace {

int helpgenAddCube(graphObjDef *)
{
  modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  return 1;
}

// Returns the part of text from the start of "from", which is included, up to "to", which is not:
// for "a<PRE>x</TR>b" with "<PRE>" and "</TR>" that is "<PRE>x". Without "to" the rest of the text
// comes back, without "from" an empty string. A check that something is absent from the result
// therefore needs a second check that the result was found at all.
std::string helpgenBetween(const std::string &text, const std::string &from, const std::string &to)
{
  size_t a = text.find(from);
  if (a == std::string::npos)
    return "";
  // The search starts behind "from", so an earlier "to", such as the end of a previous table row,
  // is not taken.
  size_t b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// The 23 names serve as page name, as anchor and as prefix of the picture files, so "mesh" stands
// for mesh.html, its anchor and mesh01.jpg.
const char *const helpToolboxNames[] = {"mesh", "meshtool", "face", "spltfc", "addfc", "edge", "vtx", "light",
                                    "cam",  "plan",     "miror", "2dcurve", "2dpt", "3dcurve", "blob", "bone",
                                    "pos",  "key",      "seq",  "morph",  "txtproj", "txtuv", "view"};
// The order matters: the book test compares these 11 entries by index with the last lines of the
// book.
const char *const menuPages[] = {"mnuFile.html",      "mnuEdit.html",      "mnuViews.html",  "mnuEffect.html",
                                 "mnuObjects.html",   "mnuMaterials.html", "mnuAnimation.html",
                                 "mnuRendering.html", "mnuScript.html",    "mnuOptions.html", "mnuHelp.html"};

class HelpGenTest : public appTest {
 protected:
  std::string dir, oldCwd;
  // Stays NULL in tests that do not call openMain. The toolbox entries point to this one raster,
  // so it has to outlive them.
  rasterDef *icon = NULL;
  // The entries point into keys for their resource names, so both arrays are members that last as
  // long as the test, not locals of openMain.
  toolboxEntryDef objects[20];
  char keys[20][16];

  void SetUp() override
  {
    appTest::SetUp();
    // Without the rendering library's projectors the projector step makes
    // none and asks nothing.
    projectorReset();
    // The text is allocated by the callee, so it is copied into oldCwd and then given back with
    // memFree. TearDown returns to this folder because the htmldoc test changes into the help
    // folder.
    char *cwd = getCurrentDir();
    oldCwd = cwd ? cwd : ".";
    memFree(cwd);
    dir = testTempDir("helpgen");
    mkdir((dir + "/rc").c_str(), 0755);
    mkdir((dir + "/helps").c_str(), 0755);
    // The dir value makes the temporary folder the installation folder, which is why the generated
    // pages are looked for under its helps folder.
    testWriteFile(dir + "/registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" + dir + "\n");
    setenv("ZV_REGISTRY", (dir + "/registry.ini").c_str(), 1);
    // A help text is found under the item's key with "Help" added: mnuFileNew has mnuFileNewHelp.
    // Keys left out here, such as obj1, are the cases where the pages must print the key in blue.
    testWriteFile(dir + "/rc/help.rc",
                  "mnuFileHelp s= Loading and saving scenes\n"
                  "mnuFileNewHelp s= Starts an empty scene\n"
                  "tbxObjectsBmpHelp s= Making and placing objects\n"
                  "objCubeHelp s= Adds a box\n");
  }
  void TearDown() override
  {
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    unsetenv("ZV_REGISTRY");
    curve3dFree(modDoc.curve3d);
    // Cleared at once, so that the base class's TearDown does not meet a pointer to the freed
    // curve.
    modDoc.curve3d = NULL;
    scriptMenuReset();
    appTest::TearDown();
    // Comes last because the object toolbox's entries refer to the icon until the base class has
    // torn down.
    rasterFree(icon);
  }

  // The main window with the developer items, an object toolbox of 18 icon
  // buttons, a gap and a text button, and a Box command that adds a cube.
  void openMain()
  {
    rcDef *rc = rcNew(64);
    rcAddEntry(rc, rcEntryNew("mnuFileNew", "New"));
    rcAddEntry(rc, rcEntryNew("objCubeTip", "Box"));
    rcSetAppTable(rc);
    // Set before the window is opened, so that the menus hold the developer items. Without them
    // the checks that the pages leave those items out would prove nothing.
    modDoc.developer = 1;
    icon = rasterNew(32, 32, 0x336699);
    // The top left 8 x 8 pixels are transparent and the rest is 0x336699, so one saved picture
    // shows both how transparency is filled and that the colour is kept.
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        icon->pixels[y * 32 + x] = RASTER_TRANSPARENT;
    for (int i = 0; i < 20; i++) {
      snprintf(keys[i], sizeof keys[i], "obj%d", i);
      objects[i] = toolboxEntryDef{NULL, icon, noAction, "tip", keys[i]};
    }
    // Button 0 gets the key that has a help text in help.rc; buttons 1 to 17 keep obj1 to obj17,
    // which have none.
    objects[0].rcKey = "objCube";
    // An entry of NULLs is the gap. It takes up index 18, so the text button behind it has index
    // 19.
    objects[18] = toolboxEntryDef{NULL, NULL, NULL, NULL, NULL};
    objects[19] = toolboxEntryDef{"Tx", NULL, noAction, "Text", "objText"};
    toolboxSetTable(TBX_OBJECT, objects, 20);
    appkitPlainWidgets();
    appkitOpenMain(780, 600);
    helpGenCommandsInstall();
    appSetCommand(CMD_objCube, helpgenAddCube);
  }
};

// Calls the list writer directly on seven hand-made items, so no window is needed. Each item is a
// different case: key with help, key without help, separator, developer item, two kinds of script
// item and a submenu.
TEST_F(HelpGenTest, menuItemListsLeaveOutDeveloperItemsAndNameScriptsAndMissingKeys)
{
  rcDef *rc = rcNew(16);
  rcAddEntry(rc, rcEntryNew("mnuA", "Alpha"));
  // The "|n" in the resource has to come out as a line break, so the page shows "First" and "line"
  // on two lines.
  rcAddEntry(rc, rcEntryNew("mnuAHelp", "First|nline"));
  rcSetAppTable(rc);
  // Two scripts: one names its help text in its own resources, one has none.
  const std::string command = "funcdef zvmScriptType zvmGetScriptType(void) { return zvmCommandScript; }\n"
                              "funcdef void zvmMain(void) { }\n";
  testWriteFile(dir + "/a.zvs", command + "funcdef string zvmGetScriptHelpRc(void) { return \"aHelp\"; }\n");
  testWriteFile(dir + "/a.rc", "aHelp = Runs it\n");
  testWriteFile(dir + "/b.zvs", command);
  modelScriptDef *scriptA = modelScriptLoad((dir + "/a.zvs").c_str());
  modelScriptDef *scriptB = modelScriptLoad((dir + "/b.zvs").c_str());
  ASSERT_TRUE(scriptA && scriptB);

  // The same submenu hangs under both "Dev" and "More". 'Inner' appears once in the expected text,
  // which shows that leaving out a developer item leaves out what is below it too.
  graphObjDef sub;
  memset(&sub, 0, sizeof sub);
  sub.type = GO_MENU;
  sub.menu.items[0] = menuItemDef{"Inner", 1, noAction, NULL, NULL};
  sub.menu.count = 1;
  menuItemDef items[] = {
      {"Alpha", 1, noAction, (void *)"mnuA", NULL},    {"Beta", 1, noAction, (void *)"mnuB", NULL},
      {NULL, 1, noAction, NULL, NULL},                 {"Dev", 1, noAction, MENU_NOT_IN_HELP, &sub},
      {"Script", 1, runScriptMenuItem, scriptA, NULL}, {"Script2", 1, runCommandScriptItem, scriptB, NULL},
      {"More", 1, noAction, NULL, &sub},
  };
  FILE *f = tmpfile();
  ASSERT_TRUE(f);
  writeMenuItemsHtml(f, 7, items);
  // Read back before fclose, because a tmpfile is deleted when it is closed.
  std::string html = testFileBytes(f);
  fclose(f);
  // The script items carry these pointers as their item data, so the scripts are freed after the
  // list has been written.
  modelScriptFree(scriptA);
  modelScriptFree(scriptB);
  EXPECT_EQ("<UL>\n"
            "<LI /><B>'Alpha'</B>\n  <BLOCKQUOTE>\nFirst\nline<BR />\n"
            "<FONT SIZE=\"2\"><B>rc Key: </B>mnuA</FONT><BR /><BR />\n  </BLOCKQUOTE>\n"
            "<LI /><FONT COLOR=\"BLUE\"><B>'Beta'</B></FONT>\n  <BR />\n"
            "<FONT SIZE=\"2\"><B>rc Key: </B>mnuB</FONT><BR /><BR />\n"
            "<LI /><B>'Script'</B>\n  <BLOCKQUOTE>\nRuns it<BR />\n  </BLOCKQUOTE>\n"
            "<LI /><B>'Script2'</B>\n  <BR />\n"
            "<LI /><FONT COLOR=\"BLUE\"><B>'More'</B></FONT>\n"
            "<UL>\n<LI /><FONT COLOR=\"BLUE\"><B>'Inner'</B></FONT>\n</UL>\n"
            "</UL>\n",
            html);
}

// Runs the generator once and then follows its output from the single pages to the contents and
// the book, which must name the same pages.
TEST_F(HelpGenTest, helpFilesListEveryToolboxAndMenuInPagesContentsAndBook)
{
  openMain();
  appCommandRun(CMD_generateHelpFiles, NULL);
  std::string helps = dir + "/helps/";
  EXPECT_EQ(560, modDoc.toolId);
  EXPECT_TRUE(rcString("objCubeHelp", NULL));  // help.rc stays merged

  // One page per toolbox set, each with its heading and pictures.
  for (const char *name : helpToolboxNames) {
    SCOPED_TRACE(name);
    std::string page = testReadFile(helps + name + ".html");
    EXPECT_NE(std::string::npos, page.find(std::string("<H2><A NAME=\"") + name + "\"><IMG SRC=\"" + name +
                                           "01.jpg\" />"));
    EXPECT_NE(std::string::npos, page.find(std::string("<IMG SRC=\"") + name + "02.jpg\" />"));
    EXPECT_EQ(0u, page.find("<html>\n<header>\n  <title>Zevora - "));
  }

  // The object toolbox: the selector button with its help, the buttons with
  // their pictures; CTRL letters for the first 18 only.
  std::string mesh = testReadFile(helps + "mesh.html");
  EXPECT_NE(std::string::npos, mesh.find("<title>Zevora - Object toolbox</title>"));
  EXPECT_NE(std::string::npos, mesh.find("      Making and placing objects<BR />\n"
                                         "<FONT SIZE=\"2\" COLOR=\"BLUE\"><B>rc Key: </B>tbxObjectsBmp</FONT>"));
  // Button pictures are numbered from 03, behind the selector (01) and the whole toolbox (02), so
  // button 0 has mesh03.jpg. The fragment also fixes the order of tip, key, short key and help
  // text.
  EXPECT_NE(std::string::npos, mesh.find("            <IMG SRC=\"mesh03.jpg\" />\n"
                                         "          </TD>\n          <TD VALIGN=\"TOP\">\n"
                                         "            <B>tip</B><BR />\n"
                                         "            <FONT SIZE=\"2\"><B>rc Key: </B>objCube</FONT><BR />\n"
                                         "            <FONT SIZE=\"2\"><B>shortkey:</B> CTRL-B</FONT><BR />\n"
                                         "            Adds a box<HR />\n"));
  EXPECT_NE(std::string::npos, mesh.find("<FONT SIZE=\"2\" COLOR=\"BLUE\"><B>rc Key: </B>obj1</FONT>"));
  EXPECT_EQ(18, expsceneCount(mesh, "CTRL-"));
  // A plain run of 18 letters from B would end at S, so finding Z shows that the letters are not
  // simply consecutive.
  EXPECT_NE(std::string::npos, mesh.find("CTRL-Z"));
  EXPECT_NE(std::string::npos, helpgenBetween(mesh, "<PRE><B>Tx</B></PRE>", "</TR>").find("rc Key: </B>objText"));
  // Relies on the line above: if the text button were missing, the slice would be empty and this
  // check would pass by itself.
  EXPECT_EQ(std::string::npos, helpgenBetween(mesh, "<PRE><B>Tx</B></PRE>", "</TR>").find("CTRL-"));

  // Pictures: the selector icon (transparent pixels grey), the toolbox as
  // the window shows it, each button icon.
  rasterDef *p1 = rasterLoad((helps + "mesh01.jpg").c_str());
  ASSERT_TRUE(p1);
  EXPECT_EQ(32, p1->width);
  rasterFree(p1);
  rasterDef *p2 = rasterLoad((helps + "mesh02.jpg").c_str());
  ASSERT_TRUE(p2);
  // Measured against the toolbox as it stands after the run, so the generator has to end on a
  // toolbox of the same size as the object toolbox it pictured.
  EXPECT_EQ(getModeToolbox()->width, p2->width);
  EXPECT_EQ(getModeToolbox()->height, p2->height);
  rasterFree(p2);
  rasterDef *p3 = rasterLoad((helps + "mesh03.jpg").c_str());
  ASSERT_TRUE(p3);
  // Pixel (3, 3) lies in the transparent corner and (20, 12) in the coloured part. The shift by 16
  // picks out red and the mask 0xFF blue; the tolerance of 16 lets 0xCC come back as anything from
  // 188 to 220.
  uint32_t grey = testPixel(p3, 3, 3), blue = testPixel(p3, 20, 12);
  EXPECT_NEAR(0xCC, (int)(grey >> 16), 16);  // JPEG is lossy
  EXPECT_NEAR(0xCC, (int)(grey & 0xFF), 16);
  EXPECT_NEAR(0x33, (int)(blue >> 16), 16);
  EXPECT_NEAR(0x99, (int)(blue & 0xFF), 16);
  rasterFree(p3);
  EXPECT_TRUE(testReadFile(helps + "mesh21.jpg").empty());  // 18 icons: pictures 3 to 20

  // One page per menu, without the developer items.
  std::string file = testReadFile(helps + "mnuFile.html");
  EXPECT_EQ(0u, file.find("<html>\n<header>\n  <title>Zevora - File Menu</title>\n</header>\n<body>\n"
                          "<H2><A NAME=\"File\">File</A></H2>\n<BLOCKQUOTE>\nLoading and saving scenes<BR />\n"
                          "<FONT SIZE=2><B>rc Key: </B>mnuFile</FONT><BR /><BR />\n</BLOCKQUOTE>\n<UL>\n"
                          "<LI /><B>'New'</B>\n  <BLOCKQUOTE>\nStarts an empty scene<BR />\n"));
  EXPECT_NE(std::string::npos, file.find("<LI /><FONT COLOR=\"BLUE\"><B>'Export to 3ds'</B></FONT>\n"));
  std::string help = testReadFile(helps + "mnuHelp.html");
  EXPECT_NE(std::string::npos, help.find("'About ...'"));
  EXPECT_EQ(std::string::npos, help.find("Generate"));
  EXPECT_EQ(std::string::npos, testReadFile(helps + "mnuFile.html").find("Half Life"));

  // The contents link every generated page.
  std::string toc = testReadFile(helps + "toc.html");
  for (const char *name : helpToolboxNames)
    EXPECT_NE(std::string::npos, toc.find(std::string("href=\"") + name + ".html\" target=\"docFrame\"")) << name;
  for (const char *page : menuPages)
    EXPECT_NE(std::string::npos, toc.find(std::string("href=\"") + page + "\"")) << page;

  // The book: version, options, the 53 fixed pages, then the menus in bar order.
  std::string book = testReadFile(helps + HELP_BOOK_FILE);
  std::vector<std::string> lines;
  // Splits the book at line feeds without an empty last entry: "a\nb\n" gives "a" and "b". If the
  // last line has no line feed, substr cuts the oversized length at the end of the text and the
  // loop stops.
  for (size_t at = 0; at < book.size();) {
    size_t lf = book.find('\n', at);
    lines.push_back(book.substr(at, lf - at));
    at = lf == std::string::npos ? book.size() : lf + 1;
  }
  // Two header lines, 53 fixed pages and 11 menus make 66. It is an ASSERT because the checks
  // below index into the vector.
  ASSERT_EQ(2u + HELP_FIXED_PAGES + 11u, lines.size());
  EXPECT_EQ("#HTMLDOC 1.8.21", lines[0]);
  EXPECT_EQ(0u, lines[1].find("-t pdf13 -f Zevora.pdf --book --toclevels 3 --no-numbered --toctitle "
                              "\"Table of Contents\" --title --linkstyle underline"));
  EXPECT_NE(std::string::npos, lines[1].find("--permissions all  --owner-password \"\"  --user-password \"\" "
                                             "--browserwidth 680"));
  EXPECT_EQ("intro.html", lines[2]);
  // The 2 skips the header lines, so 29 is the page's index among the fixed pages; index 52 below
  // is the last of the 53.
  EXPECT_EQ("mesh.html", lines[2 + 29]);
  EXPECT_EQ("menus_title.html", lines[2 + 52]);
  for (int i = 0; i < 11; i++)
    EXPECT_EQ(menuPages[i], lines[2 + HELP_FIXED_PAGES + i]);
  EXPECT_TRUE(testTempLeftovers(dir + "/helps").empty());
}

// The installation's help folder.
std::string shippedHelps() { return testDataPath("../../data/helps/"); }

int isToolboxPage(const std::string &page)
{
  for (const char *name : helpToolboxNames)
    if (page == std::string(name) + ".html")
      return 1;
  return 0;
}

// The pages of the book that the generator does not write are hand-written
// and shipped, so the book builds and the help links lead somewhere.
TEST(HelpPages, TheInstallationShipsEveryHandWrittenPageOfTheBook)
{
  // With 53 fixed pages and 23 toolbox pages the count must reach 30. A toolbox page missing from
  // the fixed list would raise it to 31.
  int handWritten = 0;
  std::string toc = testReadFile(shippedHelps() + "toc.html");
  for (const char *page : helpFixedPages) {
    if (isToolboxPage(page))
      continue;
    handWritten++;
    std::string text = testReadFile(shippedHelps() + page);
    // Looking for the closing tag catches a page that is cut short as well as one that is absent.
    EXPECT_NE(std::string::npos, text.find("</html>")) << page;
    EXPECT_NE(std::string::npos, toc.find(std::string("href=\"") + page + "\"")) << page;
  }
  EXPECT_EQ(HELP_FIXED_PAGES - (int)(sizeof helpToolboxNames / sizeof helpToolboxNames[0]), handWritten);
}

// The hand-written pages a manual needs beside the generated ones: the
// installation's own.
void copyHandPages(const std::string &helps)
{
  for (const char *page : helpFixedPages) {
    // Toolbox pages are skipped because the caller has just generated them, and a copy would
    // overwrite the fresh ones.
    if (!isToolboxPage(page)) {
      // A failed ASSERT in this helper ends the helper, not the test that called it, which goes on
      // with its next statement.
      ASSERT_TRUE(testWriteFile(helps + page, testReadFile(shippedHelps() + page))) << page;
    }
  }
}

// The rc keys of the built menu items (submenus included) that the
// documentation lists with a help text.
void builtMenuKeys(const graphObjDef *menu, std::vector<std::string> *keys)
{
  for (int i = 0; i < menu->menu.count; i++) {
    const menuItemDef *it = &menu->menu.items[i];
    // The script check must come before the cast: a script item's data is the script itself, not a
    // key string. Separators, items without data and developer items are dropped by the earlier
    // conditions.
    if (it->label && it->label[0] && it->itemData && it->itemData != MENU_NOT_IN_HELP && !menuItemScript(it))
      keys->push_back((const char *)it->itemData);
    // Looked at even when the item itself gave no key, since a submenu's own label often carries
    // none while the items below it do.
    if (it->submenu)
      builtMenuKeys(it->submenu, keys);
  }
}

TEST_F(HelpGenTest, shippedHelpTextsCoverEveryBuiltMenuItemToolboxButtonAndPanel)
{
  // The program as it starts, developer items included.
  mkdir((dir + "/log").c_str(), 0755);
  testWriteFile(dir + "/rc/modeler.rc", "logFile s= log\nlastTipNum s= -1\n");
  // Switches on the developer items for appStart and is removed right after it, so the setting
  // does not reach later tests.
  setenv("ZVDEV", "TRUE", 1);
  char *argv[] = {(char *)"modeler", NULL};
  ASSERT_EQ(1, appStart(1, argv));
  unsetenv("ZVDEV");

  // The shipped texts go into a table of their own, apart from the one the program uses, so a text
  // found here really comes from the shipped file.
  rcDef *help = rcNew(256);
  FILE *f = fopen((std::string(ZV_TEST_DATA) + "/../../data/rc/help.rc").c_str(), "rt");
  ASSERT_TRUE(f);
  rcLoadInto(f, help);
  fclose(f);
  // Asks for a string entry of more than 20 characters, so an empty or one-word text counts as
  // missing.
  auto expectHelp = [&](const std::string &key, const char *what) {
    rcEntryDef *e = rcFindEntry(help, (key + "Help").c_str());
    EXPECT_TRUE(e && e->kind == RC_STRING && e->value && strlen(e->value) > 20) << what << " " << key;
  };

  std::vector<std::string> keys;
  for (int m = 0; m < MENU_COUNT; m++) {
    ASSERT_TRUE(mainMenu(m)->menu.rcKey);
    keys.push_back(mainMenu(m)->menu.rcKey);
    builtMenuKeys(mainMenu(m), &keys);
  }
  // Guards the loop below, which would pass without checking much if the menu walk had collected
  // few keys.
  EXPECT_GT(keys.size(), 100u);
  for (const std::string &k : keys)
    expectHelp(k, "menu");

  // Every toolbox set a tool id shows: the buttons of a mode toolbox that is
  // not empty, and the mode button or indicator above it.  The eight mode
  // buttons always count.
  // A selected object, which the bone and morph modes need (some tools
  // clear the selection).
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  int seen = 0;
  std::set<std::string> shown;
  // Many ids share a view, so each combination of selector, table and indicator is built once:
  // selector 0 with table 2 and no indicator gives "0 2 ", and a later id with the same text is
  // skipped.
  for (int id = 0; id < 2048; id++) {
    toolViewDef view;
    toolViewOf(id, &view);
    char set[64];
    snprintf(set, sizeof set, "%d %d %s", view.selector, view.table, view.indicator ? view.indicator : "");
    if (!shown.insert(set).second)
      continue;
    if (!modDoc.selection)
      listAdd(&modDoc.selection, selectionNew(cube));
    // The id is set first because rebuildToolboxes takes the toolboxes to show from it.
    modDoc.toolId = id;
    rebuildToolboxes();
    const goToolBarDef *sel = &getModeSelectorToolbox()->toolBar;
    const goToolBarDef *box = &getModeToolbox()->toolBar;
    int filled = 0;
    for (int i = 0; i < box->count; i++)
      if (box->buttons[i].rcKey) {
        expectHelp(box->buttons[i].rcKey, "toolbox button");
        filled = 1;
      }
    for (int i = 0; i < sel->count; i++)
      if (sel->buttons[i].rcKey && (filled || view.selector >= 0)) {
        expectHelp(sel->buttons[i].rcKey, "mode button");
        seen++;
      }
  }
  EXPECT_GT(seen, 0);

  // Every panel the parameter area can show.
  for (int id = 0; id < PP_COUNT; id++)
    if (paramPanel(id))
      expectHelp(paramPanelRcKey(id), "panel");
  rcFree(help);
  appShutdown();
}

// Generates the pages, adds the hand-written ones and lets the real htmldoc build the book, which
// shows that the options and the page list are accepted.
TEST_F(HelpGenTest, htmldocBuildsThePdfFromTheBook)
{
  std::string htmldoc = testFindTool("htmldoc");
  if (htmldoc.empty())
    GTEST_SKIP() << "htmldoc is not installed: the book file is not checked";
  openMain();
  appCommandRun(CMD_generateHelpFiles, NULL);
  std::string helps = dir + "/helps/";
  copyHandPages(helps);
  // The book names its pages and Zevora.pdf without a folder, so htmldoc has to run inside the
  // help folder.
  ASSERT_EQ(0, chdir(helps.c_str()));
  // Its log goes to a file, not into the test output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "htmldoc.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open: standard error then joins the log. The other way round it would still go
  // to the test's own output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn takes pointers to non-const characters, so the arguments are arrays rather than
  // string literals.
  char arg0[] = "htmldoc", arg1[] = "--batch", arg2[] = HELP_BOOK_FILE;
  char *argv[] = {arg0, arg1, arg2, NULL};
  pid_t pid;
  // posix_spawn returns the error number itself, so 0 means the process was started; whether
  // htmldoc succeeded is known after waitpid.
  ASSERT_EQ(0, posix_spawn(&pid, htmldoc.c_str(), &actions, NULL, argv, environ));
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testReadFile(helps + "htmldoc.log");
  std::string pdf = testReadFile(helps + "Zevora.pdf");
  // Matches the "-t pdf13" option in the book's second line.
  EXPECT_EQ(0u, pdf.find("%PDF-1.3"));
  EXPECT_GT(pdf.size(), 10000u);
}

TEST_F(HelpGenTest, documentationReplacesWhatFollowsTheMarker)
{
  openMain();
  std::string doc = dir + "/doc.html";
  testWriteFile(doc, "<html>\nhead\n<p><Start_Generated_Doc></p>\nold part\n");
  auto run = [&](const std::string &path) {
    // The step that answers the file chooser is queued before the command, because the command
    // itself opens the chooser. No step left over shows that the chooser did appear.
    uikitIdleSteps({[&] { stddlgChooseFile(path); }});
    appCommandRun(CMD_generateDocumentation, NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
  };
  run(doc);
  std::string first = testReadFile(doc);
  // The text up to and including the marker line stays as it was; the generated sections begin
  // after a blank line.
  EXPECT_EQ(0u, first.find("<html>\nhead\n<p><Start_Generated_Doc></p>\n\n<H2><A NAME=\"mesh\">"));
  EXPECT_EQ(std::string::npos, first.find("old part"));
  EXPECT_NE(std::string::npos, first.find("<H1><A NAME=\"menu\">Menus</A></H1>\n<H2><A NAME=\"File\">File</A>"));
  EXPECT_NE(std::string::npos, first.find("<H2><A NAME=\"Help\">Help</A></H2>"));
  EXPECT_EQ(std::string::npos, first.find("<html>\n<header>"));  // sections, not pages
  for (const char *name : helpToolboxNames) {
    EXPECT_NE(std::string::npos, first.find(std::string("<H2><A NAME=\"") + name + "\">")) << name;
    // Pictures go beside the chosen file, here the temporary folder itself and not its helps
    // folder.
    EXPECT_FALSE(testReadFile(dir + "/" + name + "01.jpg").empty()) << name;
  }
  EXPECT_FALSE(testReadFile(dir + "/index.html").empty());
  EXPECT_FALSE(testReadFile(dir + "/empty.html").empty());

  // Again: the generated part is written anew, not added.
  run(doc);
  // Equality of the whole file shows both that the old sections were cut off and that two runs
  // over the same state give the same text.
  EXPECT_EQ(first, testReadFile(doc));

  // A file that cannot be read: the warning, nothing written.
  std::string text;
  // Two steps for two dialogs in a row: the first picks the file, the second reads the warning
  // before Ok closes it.
  uikitIdleSteps({[&] { stddlgChooseFile(dir + "/missing.html"); },
                  [&] {
                    text = stddlgText();
                    stddlgClickButton("Ok");
                  }});
  appCommandRun(CMD_generateDocumentation, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Unable to open the file", text);
  // The failed run must not create the chosen file, and the next check covers temporary files left
  // in the folder.
  EXPECT_TRUE(testReadFile(dir + "/missing.html").empty());
  EXPECT_TRUE(testTempLeftovers(dir).empty());
}

}  // namespace
