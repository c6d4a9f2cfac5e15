// Keyboard shortcuts of the main window.
#include <string>
#include <vector>

#include "appkit.h"
#include "meshkit.h"
#include "modobj.h"
#include "shortcuts.h"

namespace {

class ShortcutsTest : public appTest {};

std::vector<int> pressed;
std::vector<std::string> ran;

toolboxEntryDef table[18];

void makeTable(int table_, int count)
{
  for (int i = 0; i < count; i++)
    table[i] = toolboxEntryDef{"b", NULL, [](graphObjDef *w) { return pressed.push_back(w->toolBar.current), 1; },
                               "tip", NULL};
  toolboxSetTable(table_, table, count);
}

TEST_F(ShortcutsTest, CtrlLettersPressTheToolboxButtons)
{
  makeTable(TBX_FACE, 18);
  modDoc.toolId = 32;
  rebuildToolboxes();
  struct {
    int key, button, result;
  } cases[] = {
      {0xFE42, 0, 1},  {0xFE62, 0, 1},  // B, and the code 0x20 higher
      {0xFE44, 1, 1},  {0xFE48, 4, 1},  {0xFF23, 7, 1},  // D, H, K
      {0xFE4E, 8, 1},  {0xFE5A, 17, 1}, {0xFE7A, 17, 1},  // N, Z, z
      {0xFE41, -1, 0}, {0xFE4B, -1, 0}, {0xFE6B, -1, 0},  // A has no button; K only as 0xFF23
      {'h', -1, 0},    {0xFE31, -1, 0},                    // plain h, Ctrl+1
  };
  for (auto &c : cases) {
    pressed.clear();
    EXPECT_EQ(c.result, onMainWindowKey(c.key)) << std::hex << c.key;
    if (c.button >= 0)
      EXPECT_EQ(std::vector<int>{c.button}, pressed) << std::hex << c.key;
    else
      EXPECT_TRUE(pressed.empty()) << std::hex << c.key;
  }
  // The four-button miror toolbox has no button for Z: the key goes on.
  makeTable(TBX_MIROR, 4);
  modDoc.toolId = 12;
  rebuildToolboxes();
  pressed.clear();
  EXPECT_EQ(0, onMainWindowKey(0xFE5A));
  EXPECT_EQ(1, onMainWindowKey(0xFE47));  // G: button 3
  EXPECT_EQ(std::vector<int>{3}, pressed);
}

TEST_F(ShortcutsTest, FunctionAndCtrlKeysReachTheirCommands)
{
  ran.clear();
  struct {
    int key, cmd;
  } cases[] = {
      {0xFF80, CMD_helpIndex}, {0xFF81, CMD_fileSave}, {0xFF82, CMD_fileLoad},   {0xFF83, CMD_fileSaveIncr},
      {0xFF8B, CMD_calculator}, {0xFF20, CMD_editCopy}, {0xFF21, CMD_editCut},   {0xFF22, CMD_editPaste},
  };
  for (auto &c : cases) {
    // Each command records its own name.
    static int current;
    current = c.cmd;
    appSetCommand(c.cmd, [](graphObjDef *) { return ran.push_back(appCommandName(current)), 1; });
    EXPECT_EQ(1, onMainWindowKey(c.key));
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(appCommandName(c.cmd), ran.back());
  }
  EXPECT_EQ(8u, ran.size());
}

TEST_F(ShortcutsTest, ModeKeysFollowTheSelectionKind)
{
  struct {
    int key, kind, toolId;
  } cases[] = {
      {0xFF86, SEL_OBJECTS, 32},  // F7 face mode
      {0xFF84, SEL_FACES, 48},    // F5 vertex mode
      {0xFF84, SEL_VERTICES, 77}, // already there
      {0xFF85, SEL_LIGHTS, 256},  // F6 edge mode
      {0xFF85, SEL_EDGES, 77},
      {0xFF86, SEL_FACES, 77},
      {0xFF87, SEL_SHAPES, 77},   // F8 while editing a 2D shape
      {0xFF87, SEL_CAMERAS, 0},
      {0xFF88, SEL_BLOB, 77},     // F9 in the blob kind
      {0xFF88, SEL_EDGES, 10},
  };
  for (auto &c : cases) {
    modDoc.selKind = c.kind;
    modDoc.toolId = 77;
    EXPECT_EQ(1, onMainWindowKey(c.key));
    EXPECT_EQ(c.toolId, modDoc.toolId) << std::hex << c.key << " in kind " << std::dec << c.kind;
  }
}

TEST_F(ShortcutsTest, SubdivisionToggle)
{
  ran.clear();
  appSetCommand(CMD_initSds, [](graphObjDef *) { return ran.push_back("initSds"), 1; });
  appSetCommand(CMD_unSds, [](graphObjDef *) { return ran.push_back("unSds"), 1; });
  EXPECT_EQ(1, onMainWindowKey(0xFF0A));  // nothing selected
  modObjDef *a = modObjNew(&modDoc, CSG3D_GRID, "a", meshkitCube());
  EXPECT_EQ(1, onMainWindowKey(0xFF0A));
  modObjNew(&modDoc, CSG3D_GRID, "b", meshkitCube());
  listAdd(&modDoc.selection, selectionNew(a));
  EXPECT_EQ(1, onMainWindowKey(0xFE53));  // two objects selected: nothing
  modObjDef *s = modObjNew(&modDoc, 19, "sds", meshkitCube());
  (void)s;
  EXPECT_EQ(1, onMainWindowKey(0xFE73));
  modDoc.selKind = SEL_FACES;
  ((selectionDef *)modDoc.selection->item)->object->def.type = 20;
  EXPECT_EQ(1, onMainWindowKey(0xFF0A));  // a converted surface: nothing
  EXPECT_EQ((std::vector<std::string>{"initSds", "unSds"}), ran);
}

TEST_F(ShortcutsTest, TabMovesTheFocusThroughTheShownViews)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  graphObjDef *v = mainWidgets.views;
  EXPECT_EQ(1, onMainWindowKey(9));
  EXPECT_EQ(&v[0], mainDialog.focusObj);
  dialogSetFocus(&mainDialog, &v[3]);
  onMainWindowKey(9);
  EXPECT_EQ(&v[0], mainDialog.focusObj);
  onMainWindowKey(9);
  EXPECT_EQ(&v[1], mainDialog.focusObj);
  viewsTwoVertical(NULL);
  dialogSetFocus(&mainDialog, &v[1]);
  onMainWindowKey(9);
  EXPECT_EQ(&v[0], mainDialog.focusObj);
}

}  // namespace
