// Keyboard shortcuts.
#include "shortcuts.h"

#include <string.h>

#include "commands.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "shapemode.h"
#include "toolbox.h"
#include "toolid.h"

// Key codes of the platform layer.
enum {
  KEY_TAB = 9,
  KEY_F1 = 0xFF80,
  KEY_CTRL_C = 0xFF20,
  KEY_CTRL_X = 0xFF21,
  KEY_CTRL_V = 0xFF22,
  KEY_CTRL_K = 0xFF23,
  KEY_CTRL_S_SPACE = 0xFF0A,
  KEY_CTRL_LETTER = 0xFE00
};

// The letters of the mode toolbox's buttons 0..17, as drawn on their icons.
static const char buttonLetters[] = "BDFGHIJKNOPQRTUWYZ";

// The next shown view after the focused one (view 1 after the last, or when
// no view has the focus) gets the focus.
static int focusNextView()
{
  graphObjDef *views = mainWidgets.views;
  int focused = -1;
  for (int i = 0; i < 4; i++)
    if (mainDialog.focusObj == &views[i])
      focused = i;
  for (int step = 1; step <= 4; step++) {
    int i = focused < 0 ? step - 1 : (focused + step) % 4;
    if (listContains(&mainDialog.objs, &views[i])) {
      dialogSetFocus(&mainDialog, &views[i]);
      break;
    }
  }
  return 1;
}

// The bit of selection kind k in a set of kinds.
static constexpr unsigned kindBit(int k) { return 1u << k; }

// The kinds in which the mode keys change the mode: the mesh kinds, bone
// weighting, lights and cameras.  A mode's own kind is taken out of its key.
static constexpr unsigned modeKeyKinds = kindBit(SEL_OBJECTS) | kindBit(SEL_FACES) | kindBit(SEL_VERTICES) |
                                         kindBit(SEL_BONE_WEIGHT) | kindBit(SEL_LIGHTS) | kindBit(SEL_CAMERAS) |
                                         kindBit(SEL_EDGES);

// A mode key: the tool id and a rebuilt column when the selection kind is
// in the set kinds.
static int modeKey(int toolId, unsigned kinds)
{
  if (modDoc.selKind >= 0 && modDoc.selKind < SEL_KIND_COUNT && (kinds & kindBit(modDoc.selKind))) {
    modDoc.toolId = toolId;
    rebuildToolboxes();
  }
  return 1;
}

// Ctrl+S and Ctrl+Space: a subdivision surface goes back to its cage, any
// other plain object becomes one.
static int subdivisionToggle()
{
  if (!modDoc.selection)
    return 1;
  int kind = modDoc.selKind;
  int acts = (kind == SEL_OBJECTS && listCount(modDoc.selection) == 1) || kind == SEL_FACES ||
             kind == SEL_VERTICES || kind == SEL_EDGES;
  selectionDef *sel = (selectionDef *)modDoc.selection->item;
  if (!acts || !sel || !sel->object)
    return 1;
  int type = sel->object->def.type;
  if (type == CSG3D_SDS || type == CSG3D_SYMMETRICAL_SDS)
    appCommandRun(CMD_unSds, NULL);
  else if (type != CSG3D_CONVERTED_SDS && type != CSG3D_SYMMETRICAL_CONVERTED_SDS)
    appCommandRun(CMD_initSds, NULL);
  return 1;
}

// Presses button n of the mode toolbox; 0 when it has no such button.  An
// editor's Cancel is not pressed but asked for as Escape does: Ctrl+Z, the
// common undo key, lands on the shape and blob editors' Cancel.
static int pressToolboxButton(int n)
{
  graphObjDef *box = getModeToolbox();
  if (n < 0 || n >= box->toolBar.count)
    return 0;
  toolViewDef shown;
  toolViewOf(modDoc.toolId, &shown);
  if (shapesCancelKey(shown.table, n))
    return 1;
  box->toolBar.current = n;
  graphObjCall(box->toolBar.buttons[n].callback, box);
  return 1;
}

// The button a Ctrl+letter code presses, -1 for none.
static int letterButton(int key)
{
  if (key == KEY_CTRL_K)
    return (int)(strchr(buttonLetters, 'K') - buttonLetters);
  if (key < KEY_CTRL_LETTER || key > KEY_CTRL_LETTER + 0xFF)
    return -1;
  int c = key - KEY_CTRL_LETTER;
  if (c >= 'a' && c <= 'z')
    c -= 0x20;
  if (c < 'A' || c > 'Z' || c == 'K')
    return -1;
  const char *at = strchr(buttonLetters, c);
  return at ? (int)(at - buttonLetters) : -1;
}

int onMainWindowKey(int key)
{
  switch (key) {
    case KEY_TAB: return focusNextView();
    case KEY_F1: return appCommandRun(CMD_helpIndex, NULL), 1;
    case KEY_F1 + 1: return appCommandRun(CMD_fileSave, NULL), 1;
    case KEY_F1 + 2: return appCommandRun(CMD_fileLoad, NULL), 1;
    case KEY_F1 + 3: return appCommandRun(CMD_fileSaveIncr, NULL), 1;
    case KEY_F1 + 4: return modeKey(TOOL_VTX_SELECT, modeKeyKinds & ~kindBit(SEL_VERTICES));
    case KEY_F1 + 5: return modeKey(TOOL_EDGE_SELECT, modeKeyKinds & ~kindBit(SEL_EDGES));
    case KEY_F1 + 6: return modeKey(TOOL_FACE_SELECT, modeKeyKinds & ~kindBit(SEL_FACES));
    case KEY_F1 + 7: return modeKey(TOOL_OBJ_SELECT, modeKeyKinds);
    case KEY_F1 + 8: return modeKey(TOOL_TOOLS, modeKeyKinds);
    case KEY_F1 + 11: return appCommandRun(CMD_calculator, NULL), 1;
    case KEY_CTRL_C: return appCommandRun(CMD_editCopy, NULL), 1;
    case KEY_CTRL_X: return appCommandRun(CMD_editCut, NULL), 1;
    case KEY_CTRL_V: return appCommandRun(CMD_editPaste, NULL), 1;
    case KEY_CTRL_S_SPACE:
    case KEY_CTRL_LETTER + 'S':
    case KEY_CTRL_LETTER + 's': return subdivisionToggle();
    default: break;
  }
  int n = letterButton(key);
  return n >= 0 ? pressToolboxButton(n) : 0;
}
