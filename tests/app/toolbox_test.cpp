// The toolbox column: the tool-id table, rebuilding with icon sizes and
// shortcut letters, resource overrides, pending tools and the mode buttons.
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "icons.h"
#include "meshkit.h"
#include "modobj.h"
#include "raster.h"
#include "scenelight.h"
#include "skeleton.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

class ToolboxTest : public appTest {};

// What each tool id shows: mode button or indicator tip, table, highlighted
// entry, hint.
TEST_F(ToolboxTest, ToolIdTable)
{
  struct {
    int toolId;
    int selector;
    const char *indicator;
    int table, highlight;
    const char *hint;
  } cases[] = {
      {0, 3, NULL, TBX_OBJECT, 0, NULL},
      {4, 3, NULL, TBX_OBJECT, 4, NULL},
      {6, 4, NULL, TBX_TOOLS, 1, NULL},
      {10, 4, NULL, TBX_TOOLS, 0, NULL},
      {14, -1, "Miror tool", TBX_MIROR, 1, NULL},
      {34, 2, NULL, TBX_FACE, 0, NULL},
      {39, 2, NULL, TBX_FACE, 10, NULL},
      {42, 2, NULL, TBX_FACE, 5, NULL},
      {43, -1, "Create a new face", TBX_NEW_FACE, 0, NULL},
      {56, 0, NULL, TBX_VERTEX, 10, NULL},
      {57, -1, "Edit vertices normals tool", TBX_VERTEX_NORMAL, 0, NULL},
      {75, -1, "Select a plane", TBX_PLANE_SEL, 1, NULL},
      {85, 7, NULL, TBX_LIGHT, 3, NULL},
      {97, 6, NULL, TBX_CAMERA, 0, NULL},
      {107, -1, "Free Deformer tool", TBX_FREE_DEFORMER, 1, NULL},
      {194, -1, "Draw polygons on a face toolbox", TBX_POLY_ON_FACE, 2, NULL},
      {216, -1, "2D curve toolbox", TBX_SHAPE2D, 5, NULL},
      {211, -1, "2D Curve Point Toolbox", TBX_SHAPE_POINT_FULL, 4, NULL},
      {227, -1, "3D Curve Toolbox", TBX_CURVE3D, 5, NULL},
      {242, -1, "Twist Deformer tool", TBX_TWIST, 1, NULL},
      {244, -1, "Tube Deformer tool", TBX_TUBE, 0, NULL},
      {261, 1, NULL, TBX_EDGE, 8, NULL},
      {516, 5, NULL, TBX_BONE, 6, NULL},
      {519, -1, "Bone animation tool", TBX_BONE_WEIGHT, 0, "Select vertices"},
      {563, -1, "view", TBX_VIEW, 2, NULL},
      {576, -1, "Morphing animation tool", TBX_MORPH, 0, "Define morphing targets"},
      {579, -1, "Morphing animation tool", TBX_MORPH_PLAY, 0, "Test the morphing targets"},
      {776, -1, "Blob toolbox", TBX_BLOB, 9, NULL},
      {801, -1, "Select Faces", TBX_SELECT_FACES, 1, ""},
      {1024, -1, NULL, TBX_PROJECTOR, 0, "Project texture on an object/faces"},
      {1027, -1, NULL, TBX_UV, 2, "Project texture on an object/faces"},
      {1280, -1, "Modifier script", TBX_MODIFIER_SCRIPT, 0, ""},
      {37, 3, NULL, TBX_OBJECT, 0, NULL},   // not in the table
      {9999, 3, NULL, TBX_OBJECT, 0, NULL},
  };
  for (auto &c : cases) {
    toolViewDef v;
    toolViewOf(c.toolId, &v);
    SCOPED_TRACE(c.toolId);
    EXPECT_EQ(c.selector, v.selector);
    EXPECT_STREQ(c.indicator, v.indicator);
    EXPECT_EQ(c.table, v.table);
    EXPECT_EQ(c.highlight, v.highlight);
    EXPECT_STREQ(c.hint, v.hint);
  }
  // The plane-selection indicator follows the tool it serves, the point
  // toolbox the way the shape editor was opened.
  toolViewDef v;
  modDoc.savedToolId = 11;
  toolViewOf(74, &v);
  EXPECT_STREQ("Plane cut tool", v.indicator);
  modDoc.shapeFromObject = 1;
  toolViewOf(209, &v);
  EXPECT_EQ(TBX_SHAPE_POINT_SHORT, v.table);
}

toolboxEntryDef table18[18];
std::vector<int> toolboxPressed;

void makeTable18()
{
  toolboxPressed.clear();
  for (int i = 0; i < 18; i++) {
    table18[i] = toolboxEntryDef{NULL, toolboxBuiltinIcon(i == 8 ? 9 : i), NULL, "tip", NULL};
    table18[i].callback = [](graphObjDef *w) {
      toolboxPressed.push_back(w->toolBar.current);
      return 1;
    };
  }
  toolboxSetTable(TBX_FACE, table18, 18);
}

TEST_F(ToolboxTest, RebuildSetsKindsHighlightsAndSizes)
{
  makeTable18();
  modObjDef *a = modObjNew(&modDoc, CSG3D_GRID, "a", meshkitCube());
  (void)a;
  modDoc.toolId = 33;
  rebuildToolboxes();
  EXPECT_EQ(32, modDoc.toolId);
  EXPECT_EQ(SEL_FACES, modDoc.selKind);
  graphObjDef *box = getModeToolbox(), *sel = getModeSelectorToolbox();
  EXPECT_EQ(18, box->toolBar.count);
  EXPECT_EQ(0, box->toolBar.current);
  EXPECT_EQ(8, sel->toolBar.count);
  EXPECT_EQ(2, sel->toolBar.current);
  EXPECT_EQ(33, box->toolBar.buttons[0].width);
  EXPECT_EQ(32, box->toolBar.buttons[0].icon->width);
  EXPECT_EQ(sel->toolBar.buttons[0].icon, toolboxBuiltinIcon(0));
  EXPECT_STREQ("Face toolbox", sel->toolBar.buttons[2].tip);

  // Icon size 20: buttons 21, selector icons 20, toolbox icons 21.
  modDoc.iconSize = 20;
  rebuildToolboxes();
  EXPECT_EQ(21, box->toolBar.buttons[3].width);
  EXPECT_EQ(21, box->toolBar.buttons[3].icon->width);
  EXPECT_EQ(20, sel->toolBar.buttons[3].icon->width);

  // An indicator replaces the selector; the hint goes to the status line.
  modDoc.iconSize = 32;
  modDoc.toolId = 519;
  rebuildToolboxes();
  EXPECT_EQ(1, sel->toolBar.count);
  EXPECT_STREQ("Bone animation tool", sel->toolBar.buttons[0].tip);
  EXPECT_STREQ("Select vertices", getStatusText());
  EXPECT_EQ(0, box->toolBar.count);  // no table handed over
  modDoc.toolId = 801;
  rebuildToolboxes();
  EXPECT_STREQ("", getStatusText());
}

TEST_F(ToolboxTest, ShortcutLettersOnTheToolboxIcons)
{
  makeTable18();
  modDoc.toolId = 32;
  modDoc.hideShortcut = 0;
  rebuildToolboxes();
  rasterDef *withLetter = getModeToolbox()->toolBar.buttons[4].icon;
  rasterDef *plain = toolboxBuiltinIcon(4);
  // The fifth button shows "H": dark red ink in the bottom-right block, its
  // other opaque pixels lightened; the rest of the icon unchanged.
  int ink = 0, changedOutside = 0;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      uint32_t p = withLetter->pixels[y * 32 + x], q = plain->pixels[y * 32 + x];
      bool inBlock = x >= 25 && y >= 23 && y <= 30;
      if (!inBlock)
        changedOutside += p != q;
      else if (p == 0x3F0000)
        ink++;
    }
  EXPECT_EQ(0, changedOutside);
  // "H" of the 5 x 7 letters: two stems of 7 and a bar of 3.
  EXPECT_EQ(17, ink);
  modDoc.hideShortcut = 1;
  rebuildToolboxes();
  rasterDef *noLetter = getModeToolbox()->toolBar.buttons[4].icon;
  EXPECT_EQ(0, memcmp(noLetter->pixels, plain->pixels, 32 * 32 * 4));
}

TEST_F(ToolboxTest, OverridesFromTheResourceFile)
{
  rcSetAppTable(rcNew(16));
  rasterDef *img = rasterNew(32, 32, 0xFF00FF);
  img->pixels[5] = 0x123456;
  rcAddEntry(rcAppTable(), rcEntryNewImage("objMoveBmp", img));
  rasterFree(img);
  rcAddEntry(rcAppTable(), rcEntryNew("objMoveBmpTransp", "0xff00ff"));
  rcAddEntry(rcAppTable(), rcEntryNew("objMoveTip", "Move objects"));
  rcAddEntry(rcAppTable(), rcEntryNew("tbxFacesBmpTip", "Faces!"));
  static toolboxEntryDef objects[2] = {{NULL, NULL, NULL, "select", "objSelect"}, {NULL, NULL, NULL, "move", "objMove"}};
  EXPECT_EQ(2, loadToolboxOverrides(2, objects));
  EXPECT_STREQ("select", objects[0].tip);
  EXPECT_EQ(NULL, objects[0].icon);
  EXPECT_STREQ("Move objects", objects[1].tip);
  ASSERT_TRUE(objects[1].icon);
  EXPECT_EQ(TRANSPARENT_PIXEL, objects[1].icon->pixels[0]);
  EXPECT_EQ(0x123456u, objects[1].icon->pixels[5]);
  rebuildToolboxes();
  EXPECT_STREQ("Faces!", getModeSelectorToolbox()->toolBar.buttons[2].tip);
}

int cancels;

TEST_F(ToolboxTest, PendingToolsAreCancelledWhenLeft)
{
  cancels = 0;
  int (*cancel)() = [] { return ++cancels; };
  modDoc.toolId = 0;
  // Already current: the work begun under it is pending, with nothing to
  // cancel before it.
  EXPECT_EQ(0, switchToolWithCancel(0, cancel));
  EXPECT_EQ(1, modDoc.pendingTool);
  EXPECT_EQ(0, modDoc.pendingToolId);
  EXPECT_EQ(0, cancels);
  modDoc.pendingTool = 0;
  modDoc.pendingCancel = NULL;
  switchToolWithCancel(4, cancel);
  modDoc.toolId = 4;
  rebuildToolboxes();
  EXPECT_EQ(0, cancels);
  EXPECT_EQ(1, modDoc.pendingTool);
  modDoc.toolId = 2;
  rebuildToolboxes();
  EXPECT_EQ(1, cancels);
  EXPECT_EQ(0, modDoc.pendingTool);
  // A second pending tool cancels the first one at once.
  switchToolWithCancel(5, cancel);
  EXPECT_EQ(2, switchToolWithCancel(3, cancel));
}

TEST_F(ToolboxTest, ModeButtonsAndTheAnimationButtonWithoutSelection)
{
  buildMenus();
  appkitOpenMain(780, 600);
  graphObjDef *sel = getModeSelectorToolbox();
  rebuildToolboxes();
  sel->toolBar.current = 1;
  onModeSelector(sel);
  EXPECT_EQ(256, modDoc.toolId);
  EXPECT_EQ(SEL_EDGES, modDoc.selKind);
  // Animation with no object selected (nothing, a light, a camera): the
  // warning, then the object tools.
  sceneLightDef light{};
  cameraDef camera{};
  const struct {
    const char *what;
    sceneLightDef *light;
    cameraDef *camera;
  } cases[] = {{"nothing", NULL, NULL}, {"a light", &light, NULL}, {"a camera", NULL, &camera}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    selectionClear(&modDoc);
    if (c.light || c.camera) {
      selectionDef *s = selectionNew(NULL);
      s->light = c.light;
      s->camera = c.camera;
      listAdd(&modDoc.selection, s);
    }
    bool shown = false;
    uikitIdleSteps({[&] {
      const char *msg = "You must select an object";
      shown = stddlgFind(stddlgTop(), GO_TEXT_BLOCK, msg) || stddlgFind(stddlgTop(), GO_PROMPT, msg);
      stddlgClickButton("Ok");
    }});
    sel->toolBar.current = 5;
    onModeSelector(sel);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_TRUE(shown);
    EXPECT_EQ(0, modDoc.toolId);
    EXPECT_EQ(3, sel->toolBar.current);
    EXPECT_FALSE(modDoc.animObject);
  }
  selectionClear(&modDoc);
}

}  // namespace

namespace {

TEST_F(ToolboxTest, BoneProjectorAndIconPickSteps)
{

  // Bones: the first selected object becomes the animation object with a
  // root bone that holds every vertex, selected again alone in the bone kind.
  modObjDef *a = modObjNew(&modDoc, CSG3D_GRID, "a", meshkitCube());
  modDoc.toolId = 512;
  rebuildToolboxes();
  EXPECT_EQ(a, modDoc.animObject);
  EXPECT_EQ(SEL_BONE_WEIGHT, modDoc.selKind);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(a, ((selectionDef *)modDoc.selection->item)->object);
  boneDef *root = a->skeleton;
  ASSERT_TRUE(root);
  EXPECT_EQ(root, ((selectionDef *)modDoc.selection->item)->bone);
  EXPECT_EQ(a->mesh.nbVertices, root->nbVertices);
  EXPECT_EQ(5, getModeSelectorToolbox()->toolBar.current);
  // Already in the bone kind: nothing more is made.
  modDoc.toolId = 513;
  rebuildToolboxes();
  EXPECT_EQ(root, a->skeleton);
  EXPECT_EQ(a->mesh.nbVertices, root->nbVertices);

  // Projectors: the mode prepares its object (its UV projector becomes the
  // current one, on its first tool), four buttons with the current kind's
  // highlighted, slot 7 of the UV toolbox takes "Merge UV".
  sceneHooks.txtProjFree = txtProjFree;
  txtProjDef *uvProjector = txtProjNew(NULL, "uv");
  ASSERT_TRUE(uvProjector);
  uvProjector->kind = TXTPROJ_UV;
  a->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  a->projectors[0] = uvProjector;
  a->projectorCount = 1;
  modDoc.projectorObject = a;
  static toolboxEntryDef uv[20];
  for (int i = 0; i < 20; i++)
    uv[i] = toolboxEntryDef{"uv", NULL, NULL, "tip", NULL};
  uv[18].tip = "Merge UV";
  uv[19].tip = "Split UV";
  toolboxSetTable(TBX_UV, uv, 20);
  modDoc.toolId = 1024;
  rebuildToolboxes();
  EXPECT_EQ(uvProjector, modDoc.currentProjector);
  EXPECT_EQ(1025, modDoc.toolId);
  graphObjDef *sel = getModeSelectorToolbox(), *box = getModeToolbox();
  EXPECT_EQ(4, sel->toolBar.count);
  EXPECT_EQ(3, sel->toolBar.current);
  EXPECT_STREQ("UV Texture Projector tools", sel->toolBar.buttons[3].tip);
  EXPECT_EQ(18, box->toolBar.count);
  EXPECT_STREQ("Merge UV", box->toolBar.buttons[7].tip);
  EXPECT_STREQ("Project texture on an object/faces", getStatusText());
  modDoc.toolId = 1031;
  rebuildToolboxes();
  EXPECT_STREQ("Split UV", box->toolBar.buttons[7].tip);
  EXPECT_EQ(6, box->toolBar.current);

  // A pending icon pick: the mode button ends the pick (without an rc table
  // no editor opens) and changes nothing else.
  ASSERT_EQ(nullptr, rcAppTable());
  modDoc.iconEditMode = 1;
  sel->toolBar.count = 8;
  sel->toolBar.current = 7;
  onModeSelector(sel);
  EXPECT_EQ(0, modDoc.iconEditMode);
  EXPECT_EQ(1031, modDoc.toolId);
}

}  // namespace
