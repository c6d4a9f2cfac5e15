// The view tools as the program wires them: the shell started on the staged
// installation drives navigation, measuring, the view toolbox, the View
// popup and "View Config." through injected events with no stand-in hooks;
// then the view toolbox's quit entry and the configuration dialog's fields.
#include <string>

#include <gtest/gtest.h>

#include "appkit.h"
#include "button.h"
#include "dialog.h"
#include "imgfile.h"
#include "meshkit.h"
#include "modobj.h"
#include "projrec.h"
#include "raster.h"
#include "viewcfg.h"
#include "viewpopup.h"
#include "viewtbx.h"

namespace {

class ViewToolsTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view(int i) { return &mainWidgets.views[i]; }
  void centre(int i, int *x, int *y) { uikitObjCentre(view(i), x, y); }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  void clickToolboxEntry(int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(getModeToolbox(), i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  // Chooses item `item` of an open popup level with the pointer.
  void pick(graphObjDef *m, int item)
  {
    int x = m->left + 20, y = m->top + 3 + item * lineHeight + lineHeight / 2;
    harnessMouseMove(key(), x, y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
  static bool sameMatrix(const mat3dDef &a, const mat3dDef &b)
  {
    for (int i = 0; i < 12; i++)
      if (a.m[i] != b.m[i])
        return false;
    return true;
  }
};

TEST_F(ViewToolsTest, TheProgramWiresNavigationMeasureToolboxPopupAndConfig)
{
  ASSERT_EQ(1, startStaged("viewtools"));
  ASSERT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  int cx, cy;
  centre(0, &cx, &cy);
  viewDef *v = viewOf(view(0));

  // Ctrl and Alt drags in tool 0.
  mat3dDef m = v->matrix;
  harnessKeyDown(key(), ZVK_CONTROL);
  drag(cx, cy, cx - 6, cy - 4);
  harnessKeyUp(key(), ZVK_CONTROL);
  EXPECT_FALSE(sameMatrix(m, v->matrix));
  m = v->matrix;
  harnessKeyDown(key(), ZVK_MENU);
  drag(cx, cy, cx + 8, cy);
  harnessKeyUp(key(), ZVK_MENU);
  EXPECT_NE(m.m[3], v->matrix.m[3]);
  EXPECT_EQ(m.m[7], v->matrix.m[7]);

  // An L drag measures into the info area.
  harnessKeyDown(key(), 'L');
  harnessMouseDown(key(), cx, cy);
  harnessKeyUp(key(), 'L');
  harnessMouseMove(key(), cx + 20, cy);
  harnessMouseUp(key(), cx + 20, cy);
  harnessDrain();
  EXPECT_EQ(0, std::string(getInfoText()).rfind("len=", 0)) << getInfoText();

  // The view-toolbox icon, then each entry of the view toolbox.
  harnessClick(key(), view(0)->left + 8, view(0)->top + 24);
  harnessDrain();
  ASSERT_EQ(TOOL_VIEW_ROTATE, modDoc.toolId);
  ASSERT_EQ(8, getModeToolbox()->toolBar.count);
  const int tools[7] = {TOOL_VIEW_ROTATE, TOOL_VIEW_TURN, TOOL_VIEW_TURN_RIGHT_LEFT, TOOL_VIEW_TURN_UP_DOWN,
                        TOOL_VIEW_ZOOM, TOOL_VIEW_PAN, TOOL_VIEW_MOVE};
  for (int i = 0; i < 7; i++) {
    clickToolboxEntry(i);
    EXPECT_EQ(tools[i], modDoc.toolId) << i;
    EXPECT_EQ(i, getModeToolbox()->toolBar.current) << i;
  }
  // The zoom tool zooms in the running program.
  clickToolboxEntry(4);
  v->orthographic = 1;
  v->zoom = 1.0f;
  drag(cx, cy, cx, cy - 16);  // 8 up (+ 8 / 16), then 8 more above 1.0 (+ 8 / 4)
  EXPECT_FLOAT_EQ(3.5f, v->zoom);

  // A right release in a view tool opens the View popup; its entries act.
  harnessClick(key(), cx, cy, RAW_BUTTON_RIGHT);
  harnessDrain();
  ASSERT_TRUE(viewPopupMenu()->menu.isOpen);
  pick(viewPopupMenu(), 4 + VIEW_WIRE_VISIBLE);
  EXPECT_EQ(VIEW_WIRE_VISIBLE, v->drawMode);
  harnessClick(key(), cx, cy, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *p = viewPopupMenu();
  harnessMouseMove(key(), p->left + 20, p->top + 3 + lineHeight / 2);  // "From ..."
  harnessDrain();
  ASSERT_TRUE(viewFromMenu()->menu.isOpen);
  pick(viewFromMenu(), 1);  // "+x"
  EXPECT_FLOAT_EQ(-1.0f, v->matrix.m[8]);

  // Quit view mode: back to the object tools.
  clickToolboxEntry(7);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  // "View Config." from 'o' and from the corner icon.
  int opened = 0;
  auto okOnTop = [&] {
    dialogDef *top = stddlgTop();
    ASSERT_TRUE(top);
    EXPECT_TRUE(listContains(&top->objs, &viewCfgWidgets.ok));
    opened++;
    uikitClickObj(&viewCfgWidgets.ok);
  };
  uikitIdleSteps({okOnTop, okOnTop});
  harnessClick(key(), cx, cy);  // the view takes the focus
  harnessType(key(), "o");
  harnessDrain();
  harnessClick(key(), view(0)->left + 8, view(0)->top + 8);
  harnessDrain();
  EXPECT_EQ(2, opened);
  appShutdown();
}

TEST_F(ViewToolsTest, QuitReturnsToTheToolViewModeCameFrom)
{
  buildMenus();
  appkitOpenMain(780, 570);
  initViewToolbox();
  modDoc.toolId = TOOL_OBJ_SELECT;
  openViewToolbox();
  ASSERT_EQ(TOOL_VIEW_ROTATE, modDoc.toolId);
  viewZoom(NULL);
  viewQuit(NULL);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  toolViewDef shown;
  toolViewOf(TOOL_OBJ_SELECT, &shown);
  int count = 0;
  EXPECT_EQ(toolboxTableOf(shown.table, &count), toolboxTableOf(TBX_OBJECT, NULL));
  EXPECT_EQ(count, getModeToolbox()->toolBar.count);
  EXPECT_EQ(3, getModeSelectorToolbox()->toolBar.current);  // the object mode button
  // The panel nothing opens: built once, its field redraws the views.
  buildViewZoomPanel();
  graphObjDef *panel = viewZoomPanel();
  ASSERT_TRUE(panel);
  EXPECT_STREQ("View", panel->box.title);
  graphObjDef *field = paramField(panel, 0);
  ASSERT_TRUE(field && field->input.changeFn);
  EXPECT_EQ(1, field->input.changeFn(field));
  freeViewZoomPanel();
}

class ViewConfigTest : public appTest {
 protected:
  graphObjDef *w = &mainWidgets.views[0];
  viewDef *v = NULL;
  std::string imagePath;
  void SetUp() override
  {
    appTest::SetUp();
    buildMenus();
    appkitOpenMain(780, 570);
    shellInstallViewHooks();
    v = viewOf(w);
    imagePath = testTempDir("viewcfg") + "/back.tga";
    rasterDef *img = rasterNew(64, 48, 0x808080);
    ASSERT_TRUE(tgaWrite(img, imagePath.c_str()));
    rasterFree(img);
  }
  void TearDown() override
  {
    viewConfigReset();
    appTest::TearDown();
  }
};

TEST_F(ViewConfigTest, BackgroundFieldsAndTheDrawType)
{
  // An image placed before: the new one resets its placement.
  v->backgroundImage = rasterNew(10, 10, 0);
  v->backgroundDx = 5, v->backgroundDy = 6, v->backgroundSx = 2.0f, v->backgroundSy = 3.0f, v->backgroundAngle = 30;
  viewCfgWidgetsDef *c = &viewCfgWidgets;
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "Cube", meshkitCube());
  modDoc.projectorObject = o;
  modDoc.toolId = TOOL_PROJECTOR;
  // The UV view draws only while a projector is edited (its overlay is
  // not installed here: it draws nothing).
  static txtProjDef projector;
  modDoc.currentProjector = &projector;
  uikitIdleSteps({
      [&] {
        EXPECT_EQ(1, c->dx.intSpin.editable);
        EXPECT_EQ(5, c->dx.intSpin.value);
        uikitClickObj(&c->backImage);
      },
      [&] { stddlgChooseFile(imagePath); },
      [&] {
        EXPECT_EQ(64, v->backgroundImage->width);
        EXPECT_EQ(0, v->backgroundDx);
        EXPECT_EQ(0, v->backgroundDy);
        EXPECT_EQ(1.0f, v->backgroundSx);
        EXPECT_EQ(1.0f, v->backgroundSy);
        EXPECT_EQ(0, v->backgroundAngle);
        EXPECT_EQ(0, c->dx.intSpin.value);
        ASSERT_TRUE(v->background);
        EXPECT_EQ(64, v->background->width);
        struct {
          int typed, stored;
        } angles[] = {{725, 5}, {-30, 330}, {360, 360}, {90, 90}, {7200, 360}, {-7230, 330}};
        for (const auto &a : angles) {
          c->angle.intSpin.value = a.typed;
          viewCfgBackScale(&c->angle);
          EXPECT_EQ(a.stored, v->backgroundAngle) << a.typed;
        }
        c->angle.intSpin.value = 0;
        c->sx.floatSpin.value = 0.0f;
        c->sy.floatSpin.value = 0.5f;
        viewCfgBackScale(&c->sx);
        EXPECT_FLOAT_EQ(0.001f, v->backgroundSx);
        EXPECT_FLOAT_EQ(0.5f, v->backgroundSy);
        EXPECT_EQ(1, v->background->width);
        EXPECT_EQ(24, v->background->height);
        c->dx.intSpin.value = -7;
        viewCfgBackOffset(&c->dx);
        EXPECT_EQ(-7, v->backgroundDx);
        // A filter replaces the loaded image; the list goes back to its empty entry.
        rasterDef *before = v->backgroundImage;
        c->filters.combo.selected = 14;  // "Invert Colors"
        viewCfgBackFilter(&c->filters);
        EXPECT_NE(before, v->backgroundImage);
        EXPECT_EQ(0x7F7F7Fu, v->backgroundImage->pixels[0]);
        EXPECT_EQ(0, c->filters.combo.selected);
        // "back. Color" removes it: the fields go read-only, the filters grey.
        uikitClickObj(&c->backColor);
      },
      [&] {
        EXPECT_EQ(nullptr, v->backgroundImage);
        EXPECT_EQ(nullptr, v->background);
        EXPECT_EQ(0, c->dx.intSpin.editable);
        EXPECT_EQ(1, c->filters.combo.disabled);
        c->angle.intSpin.value = 45;
        viewCfgBackScale(&c->angle);  // does nothing without an image
        // "Uv projected" with "Iso View" cleared.
        EXPECT_STREQ("Uv projected", c->drawType.combo.items[VIEW_UV]);
        c->drawType.combo.selected = VIEW_UV;
        c->iso.radio.checked = 0;
        c->lightAtUser.radio.checked = 1;
        uikitClickObj(&c->ok);
      },
  });
  EXPECT_EQ(1, viewConfigDialog(w));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  modDoc.currentProjector = NULL;
  EXPECT_EQ(VIEW_UV, v->drawMode);
  EXPECT_EQ(1, v->orthographic);
  EXPECT_EQ(1, v->lightFromView);
  EXPECT_EQ(0, v->backgroundAngle);
}

TEST_F(ViewConfigTest, ZoomAndFovActAtOnceAndTheDrawTypeAtClosing)
{
  viewCfgWidgetsDef *c = &viewCfgWidgets;
  v->drawMode = VIEW_WIRE_ALL;
  v->orthographic = 1;
  uikitIdleSteps({[&] {
    EXPECT_EQ(nullptr, c->drawType.combo.items[VIEW_UV]);  // no projector: seven types
    EXPECT_EQ(0, c->dx.intSpin.editable);
    c->zoom.floatSpin.value = 2.5f;
    viewCfgZoomChanged(&c->zoom);
    c->fov.intSpin.value = 40;
    viewCfgFovChanged(&c->fov);
    EXPECT_FLOAT_EQ(2.5f, v->zoom);
    EXPECT_EQ(40, v->fov);
    c->drawType.combo.selected = VIEW_WIRE_VISIBLE;
    c->iso.radio.checked = 0;
    EXPECT_EQ(VIEW_WIRE_ALL, v->drawMode);  // only at closing
    EXPECT_EQ(1, v->orthographic);
    uikitClickObj(&c->ok);
  }});
  viewConfigDialog(w);
  EXPECT_EQ(VIEW_WIRE_VISIBLE, v->drawMode);
  EXPECT_EQ(0, v->orthographic);
}

}  // namespace
