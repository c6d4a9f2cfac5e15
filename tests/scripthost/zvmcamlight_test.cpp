// Camera and light builtins, run from a loaded script over a scene of one
// cube, one camera and one light: creation, linking and aiming, fall-off,
// cone angles and colour, and the handles the scene revokes.
#include <math.h>

#include <gtest/gtest.h>

#include "csg3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "scenelight.h"
#include "zvmcamlight.h"
#include "zvmem.h"
#include "zvmkit.h"

namespace {

// The script's global kept holds a light's handle from one call to the next, which lets a test
// delete the light in between. linkCameraToExport frees its mesh copy before returning, so a
// camera that did link to it would be left pointing at a freed object.
const char camlightSource[] = R"(
vardef zvmLight kept;
funcdef zvmCamera newCamera(void) { return zvmCameraNew(); }
funcdef zvmLight newLight(void) { return zvmLightNew(); }
funcdef void linkCameraToExport(zvmCamera c, zvmObject o)
{
  vardef zvmObject m;
  m = zvmObjectToMesh(o, 0);
  zvmCameraSetPointedObj(c, m);
  zvmObjectFree(m);
}
funcdef void linkCamera(zvmCamera c, zvmObject o) { zvmCameraSetPointedObj(c, o); }
funcdef void linkLight(zvmLight l, zvmObject o) { zvmLightSetPointedObj(l, o); }
funcdef int lightVertex(zvmLight l) { return zvmLightGetPointedVertexNum(l); }
funcdef void setLightVertex(zvmLight l, int v) { zvmLightSetPointedVertexNum(l, v); }
funcdef void lightDelta(zvmLight l, float y)
{
  vardef vector3d d;
  d = vector3dNew();
  vector3dSetY(d, y);
  zvmLightSetPointedDelta(l, d);
  vector3dFree(d);
}
funcdef void cameraPointTo(zvmCamera c, float x)
{
  vardef point3d p;
  p = point3dNew();
  point3dSetX(p, x);
  zvmCameraSetPointTo(c, p);
  point3dFree(p);
}
funcdef void lightPointTo(zvmLight l, float x)
{
  vardef point3d p;
  p = point3dNew();
  point3dSetX(p, x);
  zvmLightSetPointTo(l, p);
  point3dFree(p);
}
funcdef void fallOff(zvmLight l, float b, float e)
{
  zvmLightSetFallOffBegin(l, b);
  zvmLightSetFallOffEnd(l, e);
}
funcdef void fullAngle(zvmLight l, float a) { zvmLightSetFullLightAngle(l, a); }
funcdef void offAngle(zvmLight l, float a) { zvmLightSetOffLightAngle(l, a); }
funcdef float getOffAngle(zvmLight l) { return zvmLightGetOffLightAngle(l); }
funcdef void color(zvmLight l, rgbColor c) { zvmLightSetColor(l, c); }
funcdef rgbColor getColor(zvmLight l) { return zvmLightGetColor(l); }
funcdef void keep(zvmLight l) { kept = l; }
funcdef void renameKept(void) { zvmLightSetName(kept, "renamed"); }
funcdef void renameCamera(zvmCamera c) { zvmCameraSetName(c, "moved"); }
funcdef float keptX(void) { return point3dGetX(zvmLightGetPos(kept)); }
)";

// Sets up values that make a change visible: the cube's centre is at x 0.5 and the camera aims at
// x 7, so an aim that follows the cube differs from one left alone.
class zvmCamLightTest : public zvmSceneTest {
 protected:
  modObjDef *cube = NULL;
  cameraDef *camera = NULL;
  sceneLightDef *light = NULL;
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    cube = modObjNew(&modDoc, CSG3D_BOX, "cube", meshkitCube());
    camera = cameraNew();
    light = lightNew();
    ASSERT_TRUE(cube && camera && light);
    cube->center = {};
    cube->center.x = 0.5f;
    camera->position.z = 10;
    camera->aim.x = 7;
    light->pos.y = 10;
    // The name has to be a heap string because a rename releases the old buffer.
    light->name = memStrdup("light00");
    listAppend(&modDoc.cameras, camera);
    listAppend(&modDoc.lights, light);
    load(camlightSource);
  }
  // These three turn a native record into the handle word a script function takes as its argument.
  int32_t obj(modObjDef *o) { return word(o, ZVM_KIND_OBJECT); }
  int32_t cam(cameraDef *c) { return word(c, ZVM_KIND_CAMERA); }
  int32_t lit(sceneLightDef *l) { return word(l, ZVM_KIND_LIGHT); }
};

TEST_F(zvmCamLightTest, NewRecordsGoAtTheEndOfTheSceneLists)
{
  const struct {
    const char *fn;
    // The address of the list head is kept, not the head, so the check reads the list as it is
    // after the call.
    listDef **list;
    int kind;
    const char *name;
  } cases[] = {{"newCamera", &modDoc.cameras, ZVM_KIND_CAMERA, "camera"},
               {"newLight", &modDoc.lights, ZVM_KIND_LIGHT, "light"}};
  for (const auto &c : cases) {
    // The script returns a handle, and this resolves it to the native record so that it can be
    // compared with the item in the second list node.
    void *made = vmHandlePeek(&ctx->vm, call(c.fn), c.kind);
    ASSERT_TRUE(made) << c.fn;
    ASSERT_EQ(2, listCount(*c.list));
    EXPECT_EQ(made, (*c.list)->next->item);
    const char *name = c.kind == ZVM_KIND_CAMERA ? ((cameraDef *)made)->name : ((sceneLightDef *)made)->name;
    EXPECT_STREQ(c.name, name);
  }
  EXPECT_EQ("", takeError());
}

TEST_F(zvmCamLightTest, LinkingAndAiming)
{
  // An object outside the scene (an export copy) is no link.
  call("linkCameraToExport", {cam(camera), obj(cube)});
  EXPECT_EQ(NULL, camera->pointedObject);
  EXPECT_EQ(7.0f, camera->aim.x);
  EXPECT_EQ("", takeError());

  // A linked light is a spot aimed at the centre, vertex -1; a vertex one
  // past the end changes nothing; a real vertex moves the aim, plus delta.
  call("linkLight", {lit(light), obj(cube)});
  EXPECT_EQ(cube, light->pointedObject);
  EXPECT_EQ(1, light->spot);
  EXPECT_EQ(-1, call("lightVertex", {lit(light)}));
  EXPECT_EQ(0.5f, light->aim.x);
  EXPECT_EQ(0.0f, light->aim.y);
  // From (0, 10, 0) to (0.5, 0, 0) the unit direction has a y of about -0.9988, hence the
  // tolerance.
  EXPECT_NEAR(-1.0f, light->spotDir.y, 1e-2f);
  // The vertex count is the first index outside the mesh, so vertex -1 and the aim at the centre
  // both stay.
  call("setLightVertex", {lit(light), cube->mesh.nbVertices});
  EXPECT_EQ(-1, call("lightVertex", {lit(light)}));
  EXPECT_EQ(0.5f, light->aim.x);
  call("lightDelta", {lit(light), fw(2)});
  // The delta (0, 2, 0) set just before is added to the vertex, which puts the aim at (1, 3, 1).
  call("setLightVertex", {lit(light), 7});  // (1, 1, 1)
  EXPECT_EQ(7, call("lightVertex", {lit(light)}));
  EXPECT_EQ(1.0f, light->aim.x);
  EXPECT_EQ(3.0f, light->aim.y);
  // A linked light keeps its target; unlinked it takes a free one.
  call("lightPointTo", {lit(light), fw(5)});
  EXPECT_EQ(1.0f, light->aim.x);
  // Object 0 is null and unlinks the light, which also puts its vertex back to -1.
  call("linkLight", {lit(light), 0});
  EXPECT_EQ(NULL, light->pointedObject);
  EXPECT_EQ(-1, call("lightVertex", {lit(light)}));
  call("lightPointTo", {lit(light), fw(5)});
  EXPECT_EQ(5.0f, light->aim.x);

  // A linked camera ignores a free target.
  call("linkCamera", {cam(camera), obj(cube)});
  EXPECT_EQ(cube, camera->pointedObject);
  EXPECT_EQ(0.5f, camera->aim.x);
  call("cameraPointTo", {cam(camera), fw(9)});
  EXPECT_EQ(0.5f, camera->aim.x);
  call("linkCamera", {cam(camera), 0});
  call("cameraPointTo", {cam(camera), fw(9)});
  EXPECT_EQ(9.0f, camera->aim.x);
  EXPECT_EQ("", takeError());
}

TEST_F(zvmCamLightTest, FallOffConesAndColour)
{
  // The end may not lie before the beginning, so with 20 and 5 both become 20. The stored squares
  // have to follow, 20 * 20 = 400.
  call("fallOff", {lit(light), fw(20), fw(5)});
  EXPECT_EQ(20.0f, light->fallBegin);
  EXPECT_EQ(20.0f, light->fallEnd);
  EXPECT_EQ(400.0f, light->fallEnd2);
  EXPECT_EQ(400.0f, light->fallBegin2);

  // Not a spot: the cones stay.
  call("fullAngle", {lit(light), fw(-30)});
  EXPECT_EQ(0, light->spotInner);
  // The flag is set directly, without linking an object, so that the cone setters take effect. An
  // angle of -30 is then brought into the circle as 330.
  light->spot = 1;
  call("fullAngle", {lit(light), fw(-30)});
  EXPECT_EQ(330, light->spotInner);
  EXPECT_EQ(cosDeg(330), light->spotCosInner);
  call("fullAngle", {lit(light), fw(30)});
  // The outer cone cannot be narrower than the inner one: 10.7 is raised to the inner angle of 30,
  // and the cosine is stored for that value.
  call("offAngle", {lit(light), fw(10.7f)});
  EXPECT_EQ(30, light->spotOuter);
  EXPECT_EQ(cosDeg(30), light->spotCosOuter);
  EXPECT_EQ(30.0f, callFloat("getOffAngle", {lit(light)}));

  // The colour is packed with red in the high byte, so 0x123456 splits into 0x12, 0x34 and 0x56.
  call("color", {lit(light), 0x123456});
  EXPECT_EQ(0x12, light->red);
  EXPECT_EQ(0x34, light->green);
  EXPECT_EQ(0x56, light->blue);
  EXPECT_EQ(0x123456, call("getColor", {lit(light)}));
  EXPECT_EQ("", takeError());
}

TEST_F(zvmCamLightTest, DebuggerTexts)
{
  // The expected texts fix the debugger's layout: one field on a line, two more blanks for each
  // level, and a single line for a null handle.
  const struct {
    const char *type;
    int32_t value;
    const char *text;
  } cases[] = {
      {"zvmLight", lit(light), "l\n  name = light00\n  pos\n    x = 0\n    y = 10\n    z = 0"},
      {"zvmCamera", cam(camera), "l\n  name = \n  pos\n    x = 0\n    y = 0\n    z = 10"},
      {"zvmCamera", 0, "l = NULL"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.text, printed(zvmCamLightDeclare, c.type, "l", c.value)) << c.type;
}

TEST_F(zvmCamLightTest, RenamesAndRecordsTheSceneFrees)
{
  // A rename replaces the name buffer; the old one goes.
  call("keep", {lit(light)});
  call("renameKept");
  EXPECT_STREQ("renamed", light->name);
  call("renameCamera", {cam(camera)});
  EXPECT_STREQ("moved", camera->name);

  // The user deletes the light: the handle the script kept is stale.
  listRemove(&modDoc.lights, light);
  lightFree(light);
  // Reading through the stale handle yields 0 and an error. takeError is called after each
  // attempt, so the rename has to raise an error of its own.
  EXPECT_EQ(0.0f, callFloat("keptX"));
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
  call("renameKept");
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

}  // namespace
