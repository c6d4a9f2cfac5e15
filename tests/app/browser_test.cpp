// The scene browser: the rows of each list, picking objects by clicks
// (with and without Shift), the scroll geometry, keys, the popup menu of an
// object row and the pixels of a drawn list.
#include <string>
#include <vector>

#include "appkit.h"
#include "blob.h"
#include "browser.h"
#include "harness.h"
#include "meshkit.h"
#include "modobj.h"
#include "morph.h"
#include "scenelight.h"
#include "sequence.h"
#include "skeleton.h"
#include "txtproj.h"
#include "view.h"
#include "wingraph.h"
#include "drawint.h"
#include "menu.h"
#include "zvmem.h"

namespace {

// Opens the real main window, pins the browser gadget to a known rectangle and drives it by
// injected clicks, keys and direct calls. What the browser lists depends on the shared document
// modDoc: the tests set its toolId, selKind and current object, read the rows back as text, then
// click a row and look at which modDoc field changed. Row numbers count from 0 and include a
// header where the list has one. Rows, clicks and pixels are all worked out from the gadget's
// rectangle and lineHeight, so the rectangle must be fixed before any of them is used.
class BrowserTest : public appTest {
 protected:
  int key = 0;
  graphObjDef *w = &mainWidgets.browser;
  void SetUp() override
  {
    appTest::SetUp();
    buildMenus();
    key = appkitOpenMain(780, 600);
    // A fixed place, whatever the column's layout gave it.
    w->left = 600;
    w->top = 300;
    w->width = 150;
    // Less 3 pixels at the top and 3 at the bottom, this leaves 109 pixels for rows, the area the
    // scroll tests count on.
    w->height = 115;
    if (!appkitShown(w))
      listAdd(&mainDialog.objs, w);
  }
  void TearDown() override
  {
    browserReset();
    appTest::TearDown();
  }
  // The browser's scroll position and drag flag live in this record, hung on the gadget, so tests
  // can set them without using the mouse.
  browserDef *rec() { return (browserDef *)w->app.userData; }
  // A new object takes the top row: after adding "cube" and then "ball", row 0 is "ball". Tests
  // that click rows depend on this reversed order.
  modObjDef *add(const char *name) { return modObjNew(&modDoc, CSG3D_GRID, name, meshkitTetra()); }
  // The text follows modDoc at the moment of the call, so a changed toolId or selKind gives
  // another list without any redraw.
  std::vector<std::string> rows()
  {
    std::vector<std::string> out;
    int n = browserRowCount(&modDoc);
    for (int k = 0; k < n; k++)
      out.push_back(browserRowText(&modDoc, k));
    return out;
  }
  // Client coordinates of the middle of row k.
  int rowY(int k) { return browserFirstRowTop(w) + k * lineHeight + lineHeight / 2; }
  int rowX() { return w->left + 20; }
  // Row 0 is the header in lists that have one, so their item n is clicked as row n + 1. The drain
  // comes last so that callers can check the outcome at once.
  void clickRow(int k, int button = RAW_BUTTON_LEFT)
  {
    harnessClick(key, rowX(), rowY(k), button);
    harnessDrain();
  }
  // Keeps the order of the selection list, where a newly added item comes first. Entries that
  // select something other than an object give a null pointer here.
  std::vector<modObjDef *> selected()
  {
    std::vector<modObjDef *> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->object);
    return out;
  }
};

TEST_F(BrowserTest, ObjectListHoldsObjectsLightsAndCameras)
{
  add("cube");
  add("ball");
  sceneLightDef *light = lightNew();
  listAdd(&modDoc.lights, light);  // no name: "light"
  cameraDef *cam = cameraNew();
  cam->name = memStrdup("cam1");
  listAdd(&modDoc.cameras, cam);
  EXPECT_EQ((std::vector<std::string>{"ball", "cube", "light", "cam1"}), rows());
  // The light's own name field holds the text by now, so the row is not just showing a substitute.
  EXPECT_STREQ("light", light->name);
}

TEST_F(BrowserTest, ModeListsHaveTheirHeadersAndRows)
{
  modObjDef *o = add("man");
  o->skeleton = boneNewRoot(&o->mesh);
  ASSERT_TRUE(o->skeleton);
  modDoc.animObject = o;
  modDoc.animSequenceIndex = -1;
  modDoc.toolId = 528;
  EXPECT_EQ(1, browserRowCount(&modDoc));  // no current sequence: header only
  // The bone list has no header, so the root bone is row 0.
  modDoc.toolId = 512;
  EXPECT_EQ((std::vector<std::string>{"root"}), rows());
  modDoc.toolId = 529;
  EXPECT_EQ((std::vector<std::string>{"sequences :"}), rows());
  modDoc.toolId = 576;
  // The "no target" row is there even for an object without morphs, so this list has at least two
  // rows.
  modDoc.morphObject = o;
  EXPECT_EQ((std::vector<std::string>{"morphing targets :", "  no target"}), rows());
  modDoc.toolId = 1024;
  EXPECT_EQ((std::vector<std::string>{"projectors :"}), rows());
  modDoc.toolId = 0;
  // With toolId 0 the selection kind decides the list. No blob is set in this test, which leaves
  // the header alone.
  modDoc.selKind = SEL_BLOB;
  EXPECT_EQ((std::vector<std::string>{"blob elems :"}), rows());
}

TEST_F(BrowserTest, ItemListsPickOnRelease)
{
  modObjDef *o = add("man");
  o->skeleton = boneNewRoot(&o->mesh);
  ASSERT_TRUE(o->skeleton);
  sequenceDef *walk = sequenceNew("walk");
  for (int t : {0, 500}) {
    keyframeDef *k = keyframeNew(o->skeleton);
    // Times are in milliseconds and rows show seconds: 500 is listed as "0.5 s".
    k->time = t;
    sequenceAddKeyframe(walk, k);
  }
  sequenceListAdd(&o->sequences, walk);
  sequenceListAdd(&o->sequences, sequenceNew("run"));
  modDoc.animObject = o;
  // Starts on "run" so that the click on "walk" has something to change: row 1 less the header
  // gives index 0.
  modDoc.animSequenceIndex = 1;
  modDoc.toolId = 529;
  EXPECT_EQ((std::vector<std::string>{"sequences :", "  walk", "  run"}), rows());
  clickRow(1);
  EXPECT_EQ(0, modDoc.animSequenceIndex);
  // The keyframe list belongs to the sequence picked just before, so its header reads "walk :".
  modDoc.toolId = 528;
  EXPECT_EQ((std::vector<std::string>{"walk :", "  #0 -> 0 s", "  #1 -> 0.5 s"}), rows());
  clickRow(2);
  EXPECT_EQ(1, modDoc.animKeyframeIndex);
  clickRow(0);  // the header picks nothing
  EXPECT_EQ(1, modDoc.animKeyframeIndex);

  o->morphCount = 1;
  o->morphs = (morphTargetDef **)memCalloc(1, sizeof(morphTargetDef *));
  o->morphs[0] = morphTargetNew(NULL, "smile");
  modDoc.morphObject = o;
  modDoc.toolId = 577;
  EXPECT_EQ((std::vector<std::string>{"morphing targets :", "  no target", "  smile"}), rows());
  // Two rows, the header and "no target", precede the targets, so row 2 is morphs[0] and row 1
  // sets the current target to null.
  clickRow(2);
  EXPECT_EQ(o->morphs[0], modDoc.morphTarget);
  clickRow(1);
  EXPECT_EQ(nullptr, modDoc.morphTarget);

  modDoc.toolId = 512;  // bone select
  clickRow(0);
  ASSERT_TRUE(modDoc.selection);
  EXPECT_EQ(o->skeleton, ((selectionDef *)modDoc.selection->item)->bone);
}

// The projector mode's projectors and the edited blob's elements: a click
// makes a projector current (tool 1024), an element the only selection;
// Shift adds an element or takes it away.
TEST_F(BrowserTest, ProjectorAndBlobListsPickTheirElements)
{
  modObjDef *o = add("pot");
  o->projectors = (txtProjDef **)memCalloc(2, sizeof(txtProjDef *));
  ASSERT_TRUE(o->projectors);
  // The old count is the index and is then raised, so the two stores fill entries 0 and 1 and
  // leave the count at 2.
  o->projectors[o->projectorCount++] = txtProjNew(NULL, "front");
  o->projectors[o->projectorCount++] = txtProjNew(NULL, "side");
  modDoc.projectorObject = o;
  modDoc.currentProjector = o->projectors[0];
  // Any projector tool other than 1024 would do: it lets the test see that only a real change of
  // projector switches the tool to 1024.
  modDoc.toolId = 1027;
  EXPECT_EQ((std::vector<std::string>{"projectors :", "  front", "  side"}), rows());
  clickRow(1);  // already current: nothing changes
  EXPECT_EQ(1027, modDoc.toolId);
  clickRow(2);
  EXPECT_EQ(o->projectors[1], modDoc.currentProjector);
  EXPECT_EQ(1024, modDoc.toolId);
  clickRow(0);
  EXPECT_EQ(o->projectors[1], modDoc.currentProjector);
  // The document's pointers are dropped before the projectors are freed, and the object's array
  // and count are cleared after, so neither keeps an address of freed memory.
  modDoc.projectorObject = NULL;
  modDoc.currentProjector = NULL;
  for (int i = 0; i < o->projectorCount; i++)
    txtProjFree(o->projectors[i]);
  memFree(o->projectors);
  o->projectors = NULL;
  o->projectorCount = 0;

  modDoc.toolId = 0;
  modDoc.selKind = SEL_BLOB;
  modDoc.blob = blobNew(0.5f);
  ASSERT_TRUE(modDoc.blob);
  point3dDef at = {};
  // The number in each row's name is the element's place in the blob, counted across all kinds:
  // the spline added third is "Spline02".
  for (blobCompDef *c : {blobSphereNew(&at, 1, 1), blobFaceNew(1, 1), blobSplineNew(1), blobEllipseNew(&at, 1, 1)})
    ASSERT_TRUE(blobAddComponent(modDoc.blob, c));
  EXPECT_EQ((std::vector<std::string>{"blob elems :", "  Sphere00", "  Obj01", "  Spline02", "  Ellipse03"}),
            rows());
  // Blob elements are selected by index, not by pointer, so the index field is collected, newest
  // selection first.
  auto picked = [] {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->index);
    return out;
  };
  clickRow(2);
  EXPECT_EQ((std::vector<int>{1}), picked());
  harnessKeyDown(key, ZVK_SHIFT);
  clickRow(4);
  EXPECT_EQ((std::vector<int>{3, 1}), picked());
  clickRow(2);
  EXPECT_EQ((std::vector<int>{3}), picked());
  // The release has to be handled before the next click, which would otherwise still extend the
  // selection.
  harnessKeyUp(key, ZVK_SHIFT);
  harnessDrain();
  clickRow(1);
  EXPECT_EQ((std::vector<int>{0}), picked());
  clickRow(0);  // the header picks nothing
  EXPECT_EQ((std::vector<int>{0}), picked());
}

TEST_F(BrowserTest, DeformationValuesAreLimitedExceptAtTheRoot)
{
  modObjDef *o = add("arm");
  o->skeleton = boneNewRoot(&o->mesh);
  ASSERT_TRUE(o->skeleton);
  point3dDef a = {}, b = {};
  b.z = 1;
  boneDef *child = boneNewChild(o->skeleton, &a, &b, "fore");
  ASSERT_TRUE(child);
  child->minXRot = child->minYRot = child->minZRot = -180;
  child->maxXRot = child->maxYRot = child->maxZRot = 180;
  child->minTrans = 0;
  child->maxTrans = 2;
  keyframeDef *kf = keyframeNew(o->skeleton);
  modDoc.animObject = o;
  modDoc.animKeyframe = kf;
  // For a child bone the order is rotation x, y, z, then translation. Against limits of -180..180
  // and 0..2, 200 becomes 180, -300 becomes -180, 45 stays and 3 becomes 2.
  const float childValues[] = {200, -300, 45, 3};
  ASSERT_EQ(1, browserSetJointValues(&modDoc, child, childValues));
  // The joint is looked up by its bone, so the test relies on no joint order and skips empty
  // slots.
  jointDef *j = NULL;
  for (int i = 0; i < kf->nbJoints; i++)
    if (kf->joints[i] && kf->joints[i]->bone == child)
      j = kf->joints[i];
  ASSERT_TRUE(j);
  EXPECT_EQ(180, j->xRot);
  EXPECT_EQ(-180, j->yRot);
  EXPECT_EQ(45, j->zRot);
  EXPECT_EQ(2, j->trans);
  // The root takes six values, translation first and then rotation, and they go into the
  // keyframe's matrix instead of a joint. Entries 3, 7 and 11 are the translation.
  const float rootValues[] = {1, 2, 3, 200, 0, 0};
  ASSERT_EQ(1, browserSetJointValues(&modDoc, o->skeleton, rootValues));
  EXPECT_EQ(1, kf->matrix.m[3]);
  EXPECT_EQ(2, kf->matrix.m[7]);
  EXPECT_EQ(3, kf->matrix.m[11]);
  // The determinant of the 3x3 part is 1 for a rotation; scaling would change its size and
  // mirroring its sign.
  float det = kf->matrix.m[0] * (kf->matrix.m[5] * kf->matrix.m[10] - kf->matrix.m[6] * kf->matrix.m[9]) -
              kf->matrix.m[1] * (kf->matrix.m[4] * kf->matrix.m[10] - kf->matrix.m[6] * kf->matrix.m[8]) +
              kf->matrix.m[2] * (kf->matrix.m[4] * kf->matrix.m[9] - kf->matrix.m[5] * kf->matrix.m[8]);
  EXPECT_NEAR(1, det, 1e-4);  // a rotation
  // For a turn about x alone this entry is the cosine of the angle, and cos 200 is about -0.94.
  EXPECT_LT(kf->matrix.m[5], 0);  // turned by 200 degrees about the root's x axis
  // The test owns the keyframe, so the document must let go of it before it is freed.
  modDoc.animKeyframe = NULL;
  keyframeFree(kf);
}

// The values typed for a bone of the pose: a field holding no number, or no
// finite one, keeps the joint's value.
TEST_F(BrowserTest, DeformationDialogKeepsFieldsThatHoldNoFiniteNumber)
{
  modObjDef *o = add("arm");
  o->skeleton = boneNewRoot(&o->mesh);
  ASSERT_TRUE(o->skeleton);
  keyframeDef *kf = keyframeNew(o->skeleton);
  modDoc.animObject = o;
  modDoc.animKeyframe = kf;
  modDoc.toolId = TOOL_BONE_POSE;
  ASSERT_EQ((std::vector<std::string>{"root"}), rows());
  // Translation x, y, z, then rotation around x, y, z.
  uikitIdleSteps({[] {
    // "-1e39" is a number, but lies beyond the float range of about 3.4e38, so it counts as not
    // finite. Only "4" and "0" are usable, which leaves x and y translation at 0 and sets z to 4.
    const char *typed[] = {"nan", "inf", "4", "abc", "-1e39", "0"};
    for (int i = 0; i < 6; i++) {
      graphObjDef *f = stddlgNth(stddlgTop(), GO_INPUT, i);
      ASSERT_TRUE(f);
      snprintf(f->input.text, sizeof f->input.text, "%s", typed[i]);
    }
    stddlgClickButton("Ok");
  }});
  // The dialog opens from within this click, so the step that answers it had to be queued
  // beforehand.
  clickRow(0);
  // No step left over proves that the dialog did open and was answered.
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0.0f, kf->matrix.m[3]);
  EXPECT_EQ(0.0f, kf->matrix.m[7]);
  EXPECT_EQ(4.0f, kf->matrix.m[11]);
  for (int i = 0; i < 12; i++)
    EXPECT_TRUE(isfinite(kf->matrix.m[i])) << i;
  // The pose moves the mesh, so one bad matrix entry would spread to the vertices.
  for (int v = 0; v < o->mesh.nbVertices; v++)
    EXPECT_TRUE(isfinite(o->mesh.vertices[v].x) && isfinite(o->mesh.vertices[v].y)) << v;
  modDoc.animKeyframe = NULL;
  keyframeFree(kf);
}

TEST_F(BrowserTest, ClickSelectsShiftClickExtendsAndToggles)
{
  modObjDef *c = add("c"), *b = add("b"), *a = add("a");  // rows a, b, c
  (void)c;
  clickRow(1);
  EXPECT_EQ((std::vector<modObjDef *>{b}), selected());
  harnessKeyDown(key, ZVK_SHIFT);
  clickRow(0);
  EXPECT_EQ((std::vector<modObjDef *>{a, b}), selected());
  clickRow(1);  // Shift on a selected row deselects it
  EXPECT_EQ((std::vector<modObjDef *>{a}), selected());
  harnessKeyUp(key, ZVK_SHIFT);
  harnessDrain();
  clickRow(0);  // without Shift: the only selection
  EXPECT_EQ((std::vector<modObjDef *>{a}), selected());
}

TEST_F(BrowserTest, KeysAndClicksActOnlyInObjectKinds)
{
  add("x");
  add("y");
  w->focus = 1;
  browserEvent(3, 0, 0, 'a', w);
  // The 'a' key selects both objects; the capital 'N' below then clears them, as the menu's <n>
  // entry does.
  EXPECT_EQ(2u, selected().size());
  browserEvent(3, 0, 0, 'N', w);
  EXPECT_EQ(0u, selected().size());
  // The selection is empty at this point, so a count of 0 afterwards shows that neither the key
  // nor the click got through.
  modDoc.selKind = SEL_CURVE3D;
  browserEvent(3, 0, 0, 'a', w);
  clickRow(0);
  EXPECT_EQ(0u, selected().size());
  modDoc.selKind = SEL_FACES;  // clicks act, but select only with kind 0
  clickRow(0);
  EXPECT_EQ(0u, selected().size());
}

TEST_F(BrowserTest, LightRowsPickWithLightKindOnly)
{
  sceneLightDef *light = lightNew();
  light->name = memStrdup("sun");
  listAdd(&modDoc.lights, light);
  // The light's row is listed in the object kind too, but clicking it selects nothing until the
  // kind is lights.
  clickRow(0);
  EXPECT_EQ(nullptr, modDoc.selection);
  modDoc.selKind = SEL_LIGHTS;
  clickRow(0);
  ASSERT_TRUE(modDoc.selection);
  EXPECT_EQ(light, ((selectionDef *)modDoc.selection->item)->light);
}

TEST_F(BrowserTest, ScrollGeometry)
{
  for (int i = 0; i < 40; i++)
    add("o");
  int area = w->height - 6, content = 40 * lineHeight;
  rec()->scroll = 500;
  // Scroll runs in thousandths of the hidden height, multiplied before dividing so that integer
  // rounding does not lose it. With a line height of 16, content is 640 and area 109: 531 * 500 /
  // 1000 = 265 pixels up.
  EXPECT_EQ(w->top + 3 - (content - area) * 500 / 1000, browserFirstRowTop(w));
  // Dragging the scroll bar to its bottom shows the last rows.
  int bx = w->left + w->width - 8;
  // At scroll 500 the middle of the bar is where the drag can start. The pointer then leaves the
  // gadget by 50 pixels, and the drag must still follow and end on release.
  harnessMouseDown(key, bx, w->top + w->height / 2);
  harnessMouseMove(key, bx, w->top + w->height + 50);
  harnessMouseUp(key, bx, w->top + w->height + 50);
  harnessDrain();
  EXPECT_EQ(0, rec()->dragging);
  EXPECT_GT(rec()->scroll, 500);
}

TEST_F(BrowserTest, ShortListIgnoresScroll)
{
  add("one");
  rec()->scroll = 700;
  // One row is shorter than the area, so the hidden height would be negative and the scroll
  // formula would push the row down instead of up.
  EXPECT_EQ(w->top + 3, browserFirstRowTop(w));
}

TEST_F(BrowserTest, PopupItemsFollowTheObjectAndAct)
{
  modObjDef *o = add("obj");
  add("other");  // rows: other, obj
  // Hidden and selected is the state that gives the labels "Unhide" and "Unselect"; the second
  // opening below meets the opposite one.
  o->visible = 0;
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(o);
  listAdd(&modDoc.selection, s);
  clickRow(1, RAW_BUTTON_RIGHT);
  EXPECT_EQ((std::vector<modObjDef *>{o}), selected());  // the opening click changes nothing
  EXPECT_EQ(0, o->visible);
  graphObjDef *p = browserPopup();
  ASSERT_EQ(11, p->menu.count);
  // NULL marks a separator. Separators count in the item numbers, so "Select all" is 6 and "Hide
  // all" is 9.
  const char *want[] = {"Unhide", "Unselect", NULL, "Rename ...", "Statistics ...", NULL,
                        "Select all   <a>", "Unselect all <n>", NULL, "Hide all", "Unhide all"};
  for (int i = 0; i < 11; i++)
    EXPECT_STREQ(want[i], p->menu.items[i].label) << i;
  EXPECT_TRUE(p->menu.isOpen);
  p->menu.items[0].callback(p);  // Unhide
  EXPECT_EQ(1, o->visible);
  p->menu.items[1].callback(p);  // Unselect
  EXPECT_EQ(nullptr, modDoc.selection);
  // The menu is closed and opened again because its labels are taken from the object's state on
  // opening.
  popupMenuClose(p);
  browserObjectMenu(w, w->left + 10, w->top + 10, 1);
  EXPECT_STREQ("Hide", p->menu.items[0].label);
  EXPECT_STREQ("Select", p->menu.items[1].label);
  p->menu.items[6].callback(p);
  EXPECT_EQ(2u, selected().size());
  p->menu.items[9].callback(p);
  for (listDef *l = modDoc.objects; l; l = l->next)
    EXPECT_EQ(0, ((modObjDef *)l->item)->visible);
  p->menu.items[10].callback(p);
  p->menu.items[7].callback(p);
  EXPECT_EQ(0u, selected().size());
  EXPECT_EQ(1, o->visible);
  popupMenuClose(p);
}

// The popup takes the pointer: a move onto an item and a click fire it.
TEST_F(BrowserTest, PopupItemsFireByTheMouse)
{
  modObjDef *o = add("obj");
  o->visible = 1;
  clickRow(0, RAW_BUTTON_RIGHT);
  graphObjDef *p = browserPopup();
  ASSERT_TRUE(p->menu.isOpen);
  // Items start 3 pixels below the popup's top and are one line high, so half a line further down
  // is the middle of item 0.
  int x = p->left + 20, y = p->top + 3 + lineHeight / 2;  // "Hide"
  // The move comes first because the click fires the item the pointer was moved onto.
  harnessMouseMove(key, x, y);
  harnessClick(key, x, y);
  harnessDrain();
  EXPECT_EQ(0, o->visible);
  EXPECT_FALSE(p->menu.isOpen);
}

TEST_F(BrowserTest, DrawnRowsShowVisibilityDiscs)
{
  modObjDef *hidden = add("hid");
  add("vis");  // rows: vis, hid
  hidden->visible = 0;
  graphObjDraw(w);
  harnessDrain();
  // Rows start 3 pixels in and are 21 narrower than the gadget, which leaves room for the scroll
  // bar. The disc's centre is about half a line from the row's right end: with a line height of
  // 16, 600 + 3 + 129 - 1 - 8 - 1 = 722.
  int discX = w->left + 3 + (w->width - 21) - 1 - lineHeight / 2 - 1;
  int row0Mid = w->top + 3 + lineHeight - lineHeight / 2 - 1;
  // Row 0 is "vis", drawn with colour 30; one line lower the hidden object's disc has colour 180.
  EXPECT_EQ(uikitPixel(key, discX, row0Mid), drawIndexColor(30));
  EXPECT_EQ(uikitPixel(key, discX, row0Mid + lineHeight), drawIndexColor(180));
  EXPECT_EQ(uikitPixel(key, w->left + 5, w->top + w->height - 5), drawIndexColor(0));  // background
}

}  // namespace
