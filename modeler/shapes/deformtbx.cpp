// The deformers' toolbox tables and chooser.
#include "deformtbx.h"

#include <stddef.h>

#include "deformer.h"
#include "dialog.h"
#include "iconart.h"
#include "moddoc.h"
#include "tbxtable.h"
#include "toolid.h"
#include "view.h"

// Sets up the toolbox columns for the six deformer kinds and runs the modal dialog that opens one
// of them. At installation the static entry tables are paired by position with icon names and
// passed to the toolbox code. After that, control comes back through callbacks: the select and
// move entries change the view's tool id, while OK, Cancel and the lattice toggle go straight to
// the deformer module. The chooser refills its static buttons at each display and recognises a
// press by the button's place in the array.
int deformerTitleButton(graphObjDef *) { return viewResetToolboxSelection(); }

static int switchTo(int tool)
{
  viewSetTool(tool);
  return 1;
}

int deformerToolSelect(graphObjDef *) { return switchTo(TOOL_FREE_DEFORM); }
int deformerToolMove(graphObjDef *) { return switchTo(TOOL_FREE_DEFORM_2); }

// ---- toolboxes ----

#define OK_TIP "Let the object in its current set"
#define CANCEL_TIP "Cancel the deformation"

enum { FREE_ENTRIES = 6, KIND_ENTRIES = 4 };

// ORDER FREEDEFTBX
static toolboxEntryDef freeToolbox[] = {
    {NULL, NULL, deformerToolSelect, "Select handles", NULL},
    {NULL, NULL, deformerToolMove, "Move selected handles", NULL},
    {"nb", NULL, deformerToolSelect, NULL, NULL},
    {NULL, NULL, deformerToggleLattice, "View/hide the deform net", NULL},
    {NULL, NULL, deformerOk, OK_TIP, NULL},
    {NULL, NULL, deformerCancel, CANCEL_TIP, NULL},
};
// Paired with freeToolbox by index, so an entry moved there must move here too; the NULL keeps the
// place of the "nb" entry, which has no icon.
static const char *const freeIcons[FREE_ENTRIES] = {"vertices.tga", "cursormove.tga", NULL,
                                                    "deform.tga",   "scriptok.tga",   "viewquit.tga"};

// The kind's title, a gap, OK and Cancel.
#define KIND_TOOLBOX(name)                                                                           \
  {                                                                                                  \
    {NULL, NULL, deformerTitleButton, name, NULL}, {NULL, NULL, deformerTitleButton, "", NULL},      \
        {NULL, NULL, deformerOk, OK_TIP, NULL}, {NULL, NULL, deformerCancel, CANCEL_TIP, NULL},      \
  }

// The kinds in table order.  ORDER TBX
static const struct {
  int table;
  const char *icon;
} kinds[] = {
    {TBX_STRETCH, "stretch.tga"}, {TBX_BLEND, "blend.tga"}, {TBX_TWIST, "twist.tga"},
    {TBX_SHEAR, "shear.tga"},     {TBX_TUBE, "tube.tga"},
};
enum { KIND_COUNT = sizeof kinds / sizeof *kinds };
// Row k belongs to kinds[k]: the loop in initDeformerToolboxes uses one index for both, so a kind
// added or moved in one must follow in the other.
static toolboxEntryDef kindToolboxes[KIND_COUNT][KIND_ENTRIES] = {
    KIND_TOOLBOX("Stretch"), KIND_TOOLBOX("Blend"), KIND_TOOLBOX("Twist"),
    KIND_TOOLBOX("Shear"),   KIND_TOOLBOX("Tube"),
};
static_assert(sizeof freeToolbox / sizeof *freeToolbox == FREE_ENTRIES, "six Free deformer entries");
// Only the two ends are checked: with five kinds, Stretch must be the Free table's id plus 1 and
// Tube plus 5.
static_assert(TBX_STRETCH == TBX_FREE_DEFORMER + 1 && TBX_TUBE == TBX_FREE_DEFORMER + KIND_COUNT,
              "the kinds' tables follow the Free deformer's");

void initDeformerToolboxes()
{
  toolboxHandOver(TBX_FREE_DEFORMER, freeToolbox, freeIcons, FREE_ENTRIES);
  for (int k = 0; k < KIND_COUNT; k++) {
    const char *icons[KIND_ENTRIES] = {kinds[k].icon, NULL, "scriptok.tga", "viewquit.tga"};
    toolboxEntryDef *t = kindToolboxes[k];
    if (kinds[k].table != TBX_TUBE) {
      toolboxHandOver(kinds[k].table, t, icons, KIND_ENTRIES);
      continue;
    }
    // The Tube's table takes no overrides.
    for (int i = 0; i < KIND_ENTRIES; i++)
      t[i].icon = icons[i] ? iconArtBuiltin(icons[i]) : NULL;
    toolboxSetTable(TBX_TUBE, t, KIND_ENTRIES);
  }
}

// ---- the chooser ----

static dialogDef chooser;

// The buttons left to right.  ORDER CHOOSER
static const struct {
  const char *label;
  const char *icon;
  void (*open)();
} choices[] = {
    {"Free", "deform.tga", openFreeDeformer},    {"Blend", NULL, openBlendDeformer},
    {"Shear", "shear.tga", openShearDeformer},   {"Twist", "twist.tga", openTwistDeformer},
    {"stretch", "stretch.tga", openStretchDeformer}, {"tube", "tube.tga", openTubeDeformer},
    {"Cancel", "viewquit.tga", NULL},
};
enum { CHOICES = sizeof choices / sizeof *choices };
static graphObjDef chooserButtons[CHOICES];

// A button's opener, or the return to tool id 0 for "Cancel"; the dialog
// closes and its loop ends.
static int chooserPressed(graphObjDef *w)
{
  // The subtraction gives the index into choices because the buttons lie in one array in the same
  // order; the third button gives 2, "Shear".
  int i = (int)(w - chooserButtons);
  if (i >= 0 && i < CHOICES && choices[i].open)
    choices[i].open();
  else
    switchTo(TOOL_OBJ_SELECT);
  dialogClose(chooser.windowKey);
  return 0;
}

void deformersDialog()
{
  for (int i = 0; i < CHOICES; i++) {
    // The buttons are static and outlive the dialog, so each one is cleared before it is filled,
    // leaving nothing from an earlier display.
    graphObjDef *b = &chooserButtons[i];
    *b = graphObjDef{};
    b->type = GO_BUTTON;
    // Buttons 100 wide at a pitch of 110 leave gaps of 10: the seventh starts at 10 + 110 * 6 =
    // 670 and ends at 770, within the window's 780. An eighth would need a wider window.
    b->left = 10 + 110 * i;
    b->top = 10;
    b->width = 100;
    b->height = 33;
    b->button.label = choices[i].label;
    b->button.icon = choices[i].icon ? iconArtBuiltin(choices[i].icon) : NULL;
    b->button.callback = chooserPressed;
    dialogAddObj(&chooser, b);
  }
  if (dialogOpen(&chooser, 4, 4, "Deformers", 780, 50))
    dialogModalLoop();
  // Reached also when the dialog could not be opened, since the buttons were added before the
  // attempt.
  dialogFreeObjs(&chooser);
}
