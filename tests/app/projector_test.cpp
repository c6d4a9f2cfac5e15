// The texture projector mode as the program wires it: the shell started on
// the staged installation, no stand-in hooks.  The mapping of projectors onto
// faces, the mode's commands, the projector tool by injected events, the
// texture choice with its questions, golden images of the gizmos and a
// textured cube, and the whole mode reached through the menu and toolbox.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "appkit.h"
#include "facetool.h"
#include "meshkit.h"
#include "modobj.h"
#include "projector.h"
#include "projrec.h"
#include "texlist.h"
#include "texture.h"
#include "txtproj.h"
#include "toolbox.h"

namespace {

enum { PROJ_TEX_W = 64, PROJ_TEX_H = 32 };

class ProjectorTest : public shellStartTest {
 protected:
  int started = 0;
  void SetUp() override
  {
    shellStartTest::SetUp();
    started = startStaged("projector");
    ASSERT_EQ(1, started);
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    animReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  // An orthographic front view looking down z, 10 pixels a unit, centred on
  // the origin.
  void frontView()
  {
    viewDef *v = viewOf(view());
    v->orthographic = 1;
    viewSetStdOrientation(view(), 'z');
    v->matrix.m[3] = v->matrix.m[7] = 0.0f;
    v->matrix.m[11] = 150.0f;
    v->zoom = 10.0f;
  }
  textureDef *addTexture(const char *name, int w, int h, uint32_t colour, bool mono = false)
  {
    textureDef *t;
    if (mono) {
      rasterDef *r = rasterNew(w, h, colour);
      t = textureNewMono(name, morasterFromRaster(r));
      rasterFree(r);
    } else {
      t = textureNew(name, rasterNew(w, h, colour));
    }
    listAppend(&modDoc.textures, t);
    return t;
  }
  // Two quads side by side in z = 0 from (-5, -5) to (5, 5), split at x = 0,
  // then a quad at z = 3 with corners (5, 0) and (0, 5).
  modObjDef *object()
  {
    obj3dDef *m = meshkitBuild({-5, -5, 0, 0, -5, 0, 5, -5, 0, -5, 5, 0, 0, 5, 0, 5, 5, 0,  //
                                0, 0, 3, 5, 0, 3, 5, 5, 3, 0, 5, 3},
                               {{0, 1, 4, 3}, {1, 2, 5, 4}, {6, 7, 8, 9}});
    return modObjNew(&modDoc, CSG3D_MESH, "quads", m);
  }
  // A new projector on obj (on faces when given) through the mode's command,
  // its name dialog answered.
  txtProjDef *addProjector(modObjDef *obj, const std::vector<int> &faces = {})
  {
    modDoc.projectorObject = obj;
    if (faces.empty()) {
      selectionClear(&modDoc);
      modDoc.selKind = SEL_OBJECTS;
      listAdd(&modDoc.selection, selectionNew(obj));
    } else {
      selectFaceList(obj, faces.data(), (int)faces.size());
    }
    uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
    addTextureProjector();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return modDoc.currentProjector;
  }
  // The texture chooser's answer: the row of the list (-1: Cancel).
  static std::function<void()> pickRow(int row)
  {
    return [row] {
      if (row < 0) {
        uikitClickObj(&textureList.cancel);
        return;
      }
      textureList.list.selectList.selection[0] = row;
      uikitClickObj(&textureList.ok);
    };
  }
  static std::function<void()> answer(const char *button, std::string *text = NULL)
  {
    return [button, text] {
      if (text)
        *text = stddlgText();
      stddlgClickButton(button);
    };
  }
  // Runs cmd with the dialogs answered in turn; every answer used.
  void run(int (*cmd)(), std::vector<std::function<void()>> steps)
  {
    uikitIdleSteps(steps);
    cmd();
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
  void setColour(textureDef *t) { run(textureProjImage, {pickRow(listIndex(t))}); }
  int listIndex(textureDef *t)
  {
    int i = 0;
    for (listDef *n = modDoc.textures; n; n = n->next, i++)
      if (n->item == t)
        return i;
    return -1;
  }
  int slotOf(modObjDef *o, textureDef *t)
  {
    for (int i = 0; i < o->mesh.nbTextures; i++)
      if (o->mesh.textures[i] == t->mipmap)
        return i;
    return -1;
  }
  void handlePixel(int handle, int *x, int *y)
  {
    toolGizmoDef *g = modDoc.projectorGizmo;
    vec3dDef p;
    vec3dTransform(&p, &g->guides[handle], &g->matrix);
    viewPixelOf(view(), &p, x, y);
  }
  void drag(int x0, int y0, int x1, int y1) { appkitDrag(x0, y0, x1, y1); }
  void clickBar(graphObjDef *bar, int i) { appkitClickBar(bar, i); }
};

// ---- mapping ------------------------------------------------------------------------

TEST_F(ProjectorTest, APlaneProjectorMapsItsFacesAndKeepsOneSlot)
{
  modObjDef *o = object();
  textureDef *t = addTexture("wood", PROJ_TEX_W, PROJ_TEX_H, 0x806040);
  txtProjDef *p = addProjector(o);
  ASSERT_TRUE(p);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  ASSERT_TRUE(modDoc.projectorGizmo);
  setColour(t);
  ASSERT_EQ(t, p->texture);
  // Every face mapped; (5, 0, z) at the right edge, (0, 5, z) at the bottom.
  const face3dDef &top = o->mesh.faces[2];
  for (int f = 0; f < 3; f++)
    EXPECT_EQ(slotOf(o, t), face3dTextureIndex(&o->mesh.faces[f])) << f;
  EXPECT_EQ(PROJ_TEX_W, face3dTexturePos(&top)[1][0]);  // (5, 0, 3)
  EXPECT_EQ(PROJ_TEX_H / 2, face3dTexturePos(&top)[1][1]);
  EXPECT_EQ(PROJ_TEX_W / 2, face3dTexturePos(&top)[3][0]);  // (0, 5, 3)
  EXPECT_EQ(PROJ_TEX_H, face3dTexturePos(&top)[3][1]);
  EXPECT_EQ(PROJ_TEX_W, face3dTexturePos(&o->mesh.faces[1])[1][0]);  // (5, -5, 0)
  // Applying again keeps one slot.
  refreshTextureProjector();
  projectorApply(&modDoc, modDoc.projectorGizmo);
  EXPECT_EQ(1, o->mesh.nbTextures);
}

TEST_F(ProjectorTest, FaceListsMapOnlyTheirFacesAndTheLaterProjectorWins)
{
  modObjDef *o = object();
  textureDef *a = addTexture("a", PROJ_TEX_W, PROJ_TEX_H, 0xFF0000);
  textureDef *b = addTexture("b", PROJ_TEX_W, PROJ_TEX_H, 0x00FF00);
  txtProjDef *first = addProjector(o, {1});
  setColour(a);
  EXPECT_EQ(-1, face3dTextureIndex(&o->mesh.faces[0]));
  EXPECT_EQ(slotOf(o, a), face3dTextureIndex(&o->mesh.faces[1]));
  EXPECT_EQ(-1, face3dTextureIndex(&o->mesh.faces[2]));
  txtProjDef *second = addProjector(o, {1, 2});
  setColour(b);
  ASSERT_EQ(2, o->projectorCount);
  EXPECT_EQ(second, o->projectors[1]);
  // Leaving re-applies in array order: the later one decides face 1.
  textureProjOk();
  EXPECT_EQ(slotOf(o, b), face3dTextureIndex(&o->mesh.faces[1]));
  EXPECT_EQ(slotOf(o, b), face3dTextureIndex(&o->mesh.faces[2]));
  // A face index a file left outside the mesh is passed over everywhere.
  first->faces[0] = 99;
  modDoc.projectorObject = o;
  modDoc.currentProjector = first;
  modDoc.toolId = TOOL_PROJECTOR;
  modObjApplyProjectors(o);
  EXPECT_EQ(1, drawFacesOnTexture());
  textureProjFace();
  EXPECT_EQ(TOOL_SEL_FACES, modDoc.toolId);
  EXPECT_EQ(0, listCount(modDoc.selection));
  selFaceCancel();
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
}

TEST_F(ProjectorTest, GlossAtOnceBumpAndAlphaWhenTheModeIsLeft)
{
  modObjDef *o = object();
  textureDef *colour = addTexture("c", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  textureDef *gloss = addTexture("g", PROJ_TEX_W, PROJ_TEX_H, 0x404040, true);
  textureDef *bump = addTexture("b", PROJ_TEX_W, PROJ_TEX_H, 0x202020, true);
  textureDef *alpha = addTexture("a", PROJ_TEX_W, PROJ_TEX_H, 0x101010, true);
  txtProjDef *p = addProjector(o);
  setColour(colour);
  run(textureProjGloss, {pickRow(listIndex(gloss))});
  run(textureProjBump, {pickRow(listIndex(bump))});
  run(textureProjAlpha, {pickRow(listIndex(alpha))});
  EXPECT_EQ(gloss, p->glossTexture);
  EXPECT_EQ(bump, p->bumpTexture);
  EXPECT_EQ(alpha, p->alphaTexture);
  EXPECT_EQ(slotOf(o, gloss), face3dGlossIndex(&o->mesh.faces[0]));
  EXPECT_EQ(-1, face3dBumpIndex(&o->mesh.faces[0]));
  EXPECT_EQ(-1, face3dAlphaIndex(&o->mesh.faces[0]));
  // Enter in a view leaves the mode.
  frontView();
  graphObjDef *v = view();
  harnessMouseMove(key(), v->left + 5, v->top + 5);
  harnessKey(key(), '\r');
  harnessDrain();
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.projectorObject);
  EXPECT_FALSE(modDoc.projectorGizmo);
  EXPECT_EQ(slotOf(o, bump), face3dBumpIndex(&o->mesh.faces[0]));
  EXPECT_EQ(slotOf(o, alpha), face3dAlphaIndex(&o->mesh.faces[2]));
}

TEST_F(ProjectorTest, AUvProjectorWithoutMapIsRebuiltOnLeavingAndAZeroSizeKeepsItsSign)
{
  modObjDef *o = object();
  textureDef *t = addTexture("t", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  txtProjDef *p = addProjector(o);
  setColour(t);
  // A zero scale (the scale handle on the centre) never reaches the projection.
  toolGizmoDef *g = modDoc.projectorGizmo;
  g->point2.x = 0.0f;
  g->point2.y = -0.0f;
  projectorApply(&modDoc, g);
  EXPECT_EQ(PROJECTOR_MIN_SIZE, p->size.x);
  EXPECT_EQ(-PROJECTOR_MIN_SIZE, p->size.y);
  g->point2.x = g->point2.y = 1.0f;
  projectorApply(&modDoc, g);
  // The UV button: a UV projector with its map, tool 1025.
  setUvProjector();
  EXPECT_EQ(TXTPROJ_UV, p->kind);
  EXPECT_EQ(TOOL_UV_FIRST, modDoc.toolId);
  EXPECT_FALSE(modDoc.projectorGizmo);
  EXPECT_GT(p->uvCount, 0);
  memFree(p->uvPoints);
  memFree(p->seams);
  p->uvPoints = NULL;
  p->seams = NULL;
  p->uvCount = p->seamCount = 0;
  textureProjOk();
  EXPECT_EQ(TXTPROJ_UV, p->kind);
  EXPECT_GT(p->uvCount, 0);
  EXPECT_GT(p->seamCount, 0);
}

// ---- the mode -----------------------------------------------------------------------

TEST_F(ProjectorTest, WholeObjectProjectorsGoFirstAndStayThere)
{
  modObjDef *o = object();
  txtProjDef *faces = addProjector(o, {0});
  txtProjDef *whole = addProjector(o);
  ASSERT_EQ(2, o->projectorCount);
  EXPECT_EQ(whole, o->projectors[0]);
  EXPECT_EQ(faces, o->projectors[1]);
  modDoc.currentProjector = faces;
  textureProjUp();
  EXPECT_EQ(faces, o->projectors[1]);
  modDoc.currentProjector = whole;
  textureProjDown();
  EXPECT_EQ(whole, o->projectors[0]);
  // Two face projectors swap.
  txtProjDef *third = addProjector(o, {2});
  textureProjUp();
  EXPECT_EQ(third, o->projectors[1]);
  textureProjDown();
  EXPECT_EQ(third, o->projectors[2]);
}

TEST_F(ProjectorTest, RemovingTheLastProjectorReturnsToTheFaceOrObjectTool)
{
  const struct {
    std::vector<int> faces;
    int tool;
  } cases[] = {{{0, 1}, TOOL_FACE_SELECT}, {{}, TOOL_OBJ_SELECT}};
  for (const auto &c : cases) {
    modObjDef *o = object();
    addProjector(o, c.faces);
    textureProjRm();
    EXPECT_EQ(0, o->projectorCount);
    EXPECT_FALSE(modDoc.currentProjector);
    EXPECT_FALSE(modDoc.projectorGizmo);
    EXPECT_EQ(c.tool, modDoc.toolId);
  }
}

TEST_F(ProjectorTest, KindButtonsAndTheirQuestions)
{
  modObjDef *o = object();
  textureDef *t = addTexture("t", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  txtProjDef *p = addProjector(o);
  // The UV button without a texture warns.
  std::string text;
  run(setUvProjector, {answer("Ok", &text)});
  EXPECT_EQ("A texture must be selected first.", text);
  EXPECT_EQ(TXTPROJ_PLANE, p->kind);
  setColour(t);
  setUvProjector();
  ASSERT_EQ(TXTPROJ_UV, p->kind);
  // Never edited: back to a plane without a question.
  setPlaneProjector();
  EXPECT_EQ(TXTPROJ_PLANE, p->kind);
  EXPECT_EQ(0, p->uvCount);
  EXPECT_TRUE(modDoc.projectorGizmo);
  // Edited: "UV Projector" keeps it, the kind's button changes it.
  setUvProjector();
  p->uvEdited = 1;
  run(setSphereProjector, {answer("UV Projector", &text)});
  EXPECT_EQ("The UV coordiantes have been edited.\nThe sphere projector will erase you modifications.", text);
  EXPECT_EQ(TXTPROJ_UV, p->kind);
  run(setCylinderProjector, {answer("Cylinder Projector")});
  EXPECT_EQ(TXTPROJ_CYLINDER, p->kind);
  EXPECT_EQ(0, p->uvEdited);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
}

TEST_F(ProjectorTest, TheFaceSubModeSetsTheProjectorsFaces)
{
  modObjDef *o = object();
  textureDef *t = addTexture("t", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  txtProjDef *p = addProjector(o, {0});
  setColour(t);
  textureProjFace();
  EXPECT_EQ(TOOL_SEL_FACES, modDoc.toolId);
  EXPECT_EQ(1, listCount(modDoc.selection));
  // Ok with faces 1 and 2: they become the list and are mapped.
  int two[] = {1, 2};
  selectFaceList(o, two, 2);
  selFaceOk();
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  ASSERT_EQ(2, p->faceCount);
  EXPECT_EQ(slotOf(o, t), face3dTextureIndex(&o->mesh.faces[2]));
  // An empty choice keeps the list; Cancel selects the projector's faces.
  textureProjFace();
  selectionClear(&modDoc);
  selFaceOk();
  EXPECT_EQ(2, p->faceCount);
  textureProjFace();
  selectionClear(&modDoc);
  selFaceCancel();
  EXPECT_EQ(2, listCount(modDoc.selection));
  EXPECT_EQ(SEL_FACES, modDoc.selKind);
}

// ---- the tool -----------------------------------------------------------------------

TEST_F(ProjectorTest, TheToolMovesRotatesAndScalesByItsHandles)
{
  modObjDef *o = object();
  textureDef *t = addTexture("t", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  txtProjDef *p = addProjector(o);
  setColour(t);
  frontView();
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
  int cx, cy;
  handlePixel(0, &cx, &cy);
  // A press outside the handles, then a drag: nothing.
  drag(cx - 30, cy + 20, cx + 20, cy + 40);
  EXPECT_EQ(0.0f, p->center.x);
  EXPECT_EQ(10.0f, p->size.x);
  // Move: the centre lands on the grid.
  drag(cx, cy, cx + 23, cy - 12);
  EXPECT_EQ(2.0f, p->center.x);
  EXPECT_EQ(1.0f, p->center.y);
  EXPECT_STREQ("txtProj center :\nx=2\ny=1\nz=0", getInfoText());
  handlePixel(0, &cx, &cy);
  // Rotate: the lower corner half a turn about the centre.
  int rx, ry;
  handlePixel(1, &rx, &ry);
  drag(rx, ry, 2 * cx - rx, 2 * cy - ry);
  EXPECT_STREQ("txtProj rotation :\nangle=180", getInfoText());
  EXPECT_NEAR(-1.0f, p->matrix.m[0], 1e-5f);
  EXPECT_NEAR(-1.0f, p->matrix.m[5], 1e-5f);
  // Scale: the upper corner (now lower left) dragged across the centre.
  int sx, sy;
  handlePixel(2, &sx, &sy);
  drag(sx, sy, cx + (cx - sx), cy + (cy - sy));
  EXPECT_LT(p->size.x, 0.0f);
  EXPECT_LT(p->size.y, 0.0f);
  EXPECT_NEAR(-10.0f, p->size.x, 0.5f);
  EXPECT_EQ(0, strncmp(getInfoText(), "txtProj size :", 14));
}

TEST_F(ProjectorTest, TheNearerOfTwoOverlappingHandlesIsPicked)
{
  modObjDef *o = object();
  addProjector(o);
  frontView();
  graphObjDef *v = view();
  // The rotate handle moved in front of or behind the centre, on its pixel.
  point3dDef front = {}, back = {};
  front.z = 5.0f;
  back.z = -5.0f;
  viewProjectPoint(v, &front, viewDrawFocal(v));
  viewProjectPoint(v, &back, viewDrawFocal(v));
  const struct {
    float z;
    const char *info;
  } cases[] = {{front.eye.z < back.eye.z ? 5.0f : -5.0f, "txtProj rotation"},
               {front.eye.z < back.eye.z ? -5.0f : 5.0f, "txtProj center"}};
  for (const auto &c : cases) {
    toolGizmoDef *g = modDoc.projectorGizmo;
    g->guides[1].x = g->guides[1].y = 0.0f;
    g->guides[1].z = c.z;
    int cx, cy;
    handlePixel(0, &cx, &cy);
    drag(cx, cy, cx + 30, cy + 10);
    EXPECT_EQ(0, strncmp(getInfoText(), c.info, strlen(c.info))) << getInfoText();
  }
}

// ---- texture choice ----------------------------------------------------------------------

TEST_F(ProjectorTest, TheColourTextureAsksAboutMapsOfAnotherSize)
{
  modObjDef *o = object();
  textureDef *c = addTexture("c", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  textureDef *gloss = addTexture("g", PROJ_TEX_W, PROJ_TEX_H, 0x404040, true);
  textureDef *bump = addTexture("b", PROJ_TEX_W, PROJ_TEX_H, 0x404040, true);
  textureDef *big = addTexture("big", 2 * PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  txtProjDef *p = addProjector(o);
  setColour(c);
  run(textureProjGloss, {pickRow(listIndex(gloss))});
  run(textureProjBump, {pickRow(listIndex(bump))});
  std::string text;
  run(textureProjImage, {pickRow(listIndex(big)), answer("Cancel Diffuse Map Selection", &text)});
  EXPECT_EQ(0, text.find("The gloss map already associated"));
  EXPECT_EQ(c, p->texture);
  EXPECT_EQ(gloss, p->glossTexture);
  // "Remove Gloss Map" goes on to the bump map's question.
  run(textureProjImage,
      {pickRow(listIndex(big)), answer("Remove Gloss Map"), answer("Cancel Diffuse Map Selection", &text)});
  EXPECT_EQ(0, text.find("The bump map already associated"));
  EXPECT_FALSE(p->glossTexture);
  EXPECT_EQ(bump, p->bumpTexture);
  EXPECT_EQ(c, p->texture);
  run(textureProjImage, {pickRow(listIndex(big)), answer("Remove Bump Map")});
  EXPECT_EQ(big, p->texture);
  EXPECT_FALSE(p->bumpTexture);
}

TEST_F(ProjectorTest, MapsAreMonochromeCopiesOfTheColourSize)
{
  modObjDef *o = object();
  addProjector(o);
  txtProjDef *p = modDoc.currentProjector;
  textureDef *c = addTexture("c", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  textureDef *photo = addTexture("photo", 16, 16, 0x3060C0);
  textureDef *grey = addTexture("grey", PROJ_TEX_W, PROJ_TEX_H, 0x505050, true);
  std::string text;
  // Without a colour texture a map is refused.
  run(textureProjBump, {answer("Ok", &text)});
  EXPECT_EQ("Please, select a diffuse texture before.", text);
  setColour(c);
  // A colour texture becomes a resized monochrome copy after one question.
  int before = listCount(modDoc.textures);
  run(textureProjBump, {pickRow(listIndex(photo)), answer("Yes", &text)});
  EXPECT_EQ(0, text.find("The selected Texture is not a monochrome texture."));
  ASSERT_TRUE(p->bumpTexture);
  EXPECT_STREQ("photo_bump", p->bumpTexture->name);
  EXPECT_EQ(TEXTURE_MONO, p->bumpTexture->kind);
  EXPECT_EQ(PROJ_TEX_W, p->bumpTexture->raster->width);
  EXPECT_EQ(PROJ_TEX_H, p->bumpTexture->raster->height);
  EXPECT_EQ(before + 1, listCount(modDoc.textures));
  // A monochrome texture of the right size is taken as it is.
  run(textureProjAlpha, {pickRow(listIndex(grey))});
  EXPECT_EQ(grey, p->alphaTexture);
  // "No" chooses nothing.
  run(textureProjGloss, {pickRow(listIndex(photo)), answer("No")});
  EXPECT_FALSE(p->glossTexture);
}

// ---- pictures ------------------------------------------------------------------------------

TEST_F(ProjectorTest, GoldenGizmosAndATexturedCube)
{
  modObjDef *o = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitBox(-3, -3, -3, 3, 3, 3));
  textureDef *t = addTexture("t", PROJ_TEX_W, PROJ_TEX_W, 0x302010);
  // A checker, so the mapping shows.
  for (int y = 0; y < PROJ_TEX_W; y++)
    for (int x = 0; x < PROJ_TEX_W; x++)
      if ((x / 8 + y / 8) % 2)
        t->raster->pixels[y * PROJ_TEX_W + x] = 0x081028;
  textureUpdateMipmaps(t);
  ASSERT_TRUE(addProjector(o));
  setColour(t);
  viewDef *v = viewOf(view());
  v->orthographic = 0;
  viewSetStdOrientation(view(), 'z');
  v->matrix.m[11] = 40.0f;
  v->zoom = 1.0f;
  static const struct {
    int (*set)();
    const char *file;
  } kinds[] = {{setPlaneProjector, "projector_plane.ppm"},
               {setCylinderProjector, "projector_cylinder.ppm"},
               {setSphereProjector, "projector_sphere.ppm"}};
  v->drawMode = VIEW_WIRE_ALL;
  graphObjDef *w = view();
  for (const auto &k : kinds) {
    k.set();
    viewDraw(w);
    harnessDrain();
    EXPECT_TRUE(uikitExpectGolden(key(), k.file, w->left, w->top, w->width, w->height, "app")) << k.file;
  }
  setPlaneProjector();
  v->drawMode = VIEW_PHONG;
  selectionClear(&modDoc);
  viewDraw(w);
  harnessDrain();
  EXPECT_TRUE(uikitExpectGolden(key(), "projector_cube.ppm", w->left, w->top, w->width, w->height, "app"));
}

// ---- the program ---------------------------------------------------------------------------

TEST_F(ProjectorTest, TheProgramWiresTheProjectorMode)
{
  EXPECT_EQ(projectorTool, viewToolHandlerOf(TOOL_PROJECTOR));
  EXPECT_EQ(drawProjector, viewOverlayOf(OVERLAY_PROJECTOR));
  modObjDef *o = object();
  textureDef *t = addTexture("t", PROJ_TEX_W, PROJ_TEX_H, 0x808080);
  textureDef *bump = addTexture("b", PROJ_TEX_W, PROJ_TEX_H, 0x404040, true);
  // An object with a projector, as a scene file gives it.
  txtProjDef *p = txtProjNew(NULL, "front");
  o->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  o->projectors[0] = p;
  o->projectorCount = 1;
  frontView();
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;

  appkitPickMenu(MENU_MATERIALS, "Edit projectors");
  ASSERT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  EXPECT_EQ(p, modDoc.currentProjector);
  ASSERT_TRUE(modDoc.projectorGizmo);
  const goToolBarDef *header = &getModeSelectorToolbox()->toolBar;
  ASSERT_EQ(4, header->count);
  EXPECT_STREQ("Cylinder Texture Projector tools", header->buttons[1].tip);
  EXPECT_EQ(12, getModeToolbox()->toolBar.count);
  // The colour texture and a bump map from the toolbox rows.
  uikitIdleSteps({pickRow(listIndex(t))});
  clickBar(getModeToolbox(), 2);
  EXPECT_EQ(t, p->texture);
  uikitIdleSteps({pickRow(listIndex(bump))});
  clickBar(getModeToolbox(), 4);
  EXPECT_EQ(bump, p->bumpTexture);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  // The header buttons change the kind and mark it.
  clickBar(getModeSelectorToolbox(), 1);
  EXPECT_EQ(TXTPROJ_CYLINDER, p->kind);
  EXPECT_EQ(1, getModeSelectorToolbox()->toolBar.current);
  clickBar(getModeSelectorToolbox(), 0);
  EXPECT_EQ(TXTPROJ_PLANE, p->kind);
  // The gizmo's centre dragged in the view.
  int cx, cy;
  handlePixel(0, &cx, &cy);
  drag(cx, cy, cx + 30, cy);
  EXPECT_EQ(3.0f, p->center.x);
  // "Move down" on the only projector changes nothing; Enter leaves.
  clickBar(getModeToolbox(), 9);
  EXPECT_EQ(p, o->projectors[0]);
  graphObjDef *v = view();
  harnessMouseMove(key(), v->left + 5, v->top + 5);
  harnessKey(key(), '\r');
  harnessDrain();
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_EQ(slotOf(o, bump), face3dBumpIndex(&o->mesh.faces[0]));
  EXPECT_EQ(slotOf(o, t), face3dTextureIndex(&o->mesh.faces[0]));
}

// A value typed into the projector's centre and left by a click in a view
// (no Return) is committed when the focus leaves the parameter area; the
// commit walks the area's panels, which the edit must not rebuild under it.
TEST_F(ProjectorTest, ACentreTypedAndLeftByAClickInAViewIsKept)
{
  modObjDef *o = object();
  txtProjDef *p = txtProjNew(NULL, "front");
  o->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  o->projectors[0] = p;
  o->projectorCount = 1;
  frontView();
  appkitPickMenu(MENU_MATERIALS, "Edit projectors");
  ASSERT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  graphObjDef *x = paramField(paramPanel(PP_PROJ_POSITION), 0);
  ASSERT_TRUE(x && x->type == GO_FLOAT_SPIN);
  getParamArea()->scrollPanel.scroll = 0;
  graphObjDraw(getParamArea());
  uikitClickObj(x);
  harnessKey(key(), ZVK_END);
  for (int i = 0; i < 12; i++)
    harnessKey(key(), ZVK_BACK);
  harnessType(key(), "4");
  harnessDrain();
  graphObjDef *v = view();
  harnessClick(key(), v->left + v->width - 20, v->top + v->height - 20);
  harnessDrain();
  EXPECT_EQ(4.0f, p->center.x);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
}

}  // namespace
