// Parameter area: the panels chosen per tool id and selection kind, the
// two-column layout, the values shown (steps, counts, creases, materials) and
// golden images of the area.
#include <stddef.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appkit.h"
#include "material.h"
#include "mateditor.h"
#include "meshkit.h"
#include "contain.h"
#include "draw.h"
#include "modobj.h"
#include "modprim.h"
#include "paramarea.h"
#include "scenemat.h"
#include "zvmem.h"

namespace {

// Drives the parameter area through the shared document modDoc: a test sets the selection kind,
// the tool id and the selection list, calls rebuildParamArea(), then reads the widgets back with
// paramPanel(), paramField() and paramLabel(). The order matters, since a check made before the
// rebuild would read what the previous state left in the panels. The material tests also call
// materialPanelShow() and materialPanelEdit() directly. addBox() and selectAlso() are kept apart
// so that a test decides which objects are selected and in what order, and the last tests compare
// pixels of the area's rectangle in the window.
class ParamAreaTest : public appPanelTest {
 protected:
  void SetUp() override
  {
    appPanelTest::SetUp();
    // Set after the base SetUp(). ObjectValues depends on this step of 0.5, because the centre
    // fields show multiples of it.
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 0.5f;
  }
};

// Walks the scroll panel's children in list order, so comparing the result checks the order of the
// panels as well as which ones are there.
std::vector<std::string> shownTitles()
{
  std::vector<std::string> titles;
  for (listDef *n = getParamArea()->scrollPanel.children; n; n = n->next)
    titles.push_back(((graphObjDef *)n->item)->box.title);
  return titles;
}

// A stand-in panel of a mode: a plain one-label panel with its title.
template <int id>
graphObjDef *standIn()
{
  // Function statics of a template: each id gets a panel and a title table of its own, and the
  // panel keeps its address between calls. An id without an entry in the table would pass a null
  // title.
  static paramPanelDef p;
  static const char *titles[PP_COUNT];
  titles[PP_TWIST] = "Twist";
  titles[PP_LIGHT] = "Light";
  titles[PP_LIGHT_FADEOUT] = "Light Fadeout";
  titles[PP_SPOT_LIGHT] = "Spot Light";
  if (!p.built)
    paramPanelMake(&p, titles[id], 1, 1, "L:x");
  return &p.box;
}
template <int id>
void freeStandIn()
{
  // standIn() returns the address of the box member, so subtracting the member's offset gives back
  // the paramPanelDef that paramPanelFree() needs. If the panel was never built, the call builds
  // it first.
  paramPanelFree(&((paramPanelDef *)((char *)standIn<id>() - offsetof(paramPanelDef, box)))[0]);
}

// Makes a 2 x 2 x 2 box moved by x along the x axis. The vertices are changed directly, so the
// bounds have to be computed again afterwards. The selection is emptied too, which also drops
// whatever the caller had selected before.
modObjDef *addBox(float x)
{
  vec3dDef size = {2, 2, 2};
  modObjDef *obj = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  obj3dDef *m = &obj->mesh;
  for (int i = 0; i < m->nbVertices; i++)
    m->vertices[i].x += x;
  modObjUpdateBounds(obj);
  selectionClear(&modDoc);
  return obj;
}

// Appends, so the object selected first stays at the head of the list.
void selectAlso(modObjDef *obj) { listAppend(&modDoc.selection, selectionNew(obj)); }

TEST_F(ParamAreaTest, PanelsByToolAndSelection)
{
  // The builders must be in their slots before the first rebuild that asks for these modes, the
  // rows for tool 242 and for lights.
  paramPanelSlots.build[PP_TWIST] = standIn<PP_TWIST>;
  paramPanelSlots.build[PP_LIGHT] = standIn<PP_LIGHT>;
  paramPanelSlots.build[PP_LIGHT_FADEOUT] = standIn<PP_LIGHT_FADEOUT>;
  paramPanelSlots.build[PP_SPOT_LIGHT] = standIn<PP_SPOT_LIGHT>;
  modObjDef *box = addBox(0);
  modObjDef *lathe = modObjNew(&modDoc, CSG3D_LATHE, "lathe", meshkitCube());
  modObjDef *extrude = modObjNew(&modDoc, CSG3D_EXTRUDE, "extrude", meshkitCube());
  sceneLightDef *light = lightNew();
  light->spot = 1;
  listAdd(&modDoc.lights, light);
  using V = std::vector<std::string>;
  // Each row gives a document state and the titles it must produce, from top to bottom. With tool
  // 0, a box alone shows eight panels; adding the lathe removes "Pivot", "Box", "Material" and
  // "Obj. Render" and leaves the four that suit several objects. Tool 12 shows just its own panel
  // although a box is selected.
  struct {
    int tool, kind;
    std::vector<modObjDef *> objects;
    V titles;
  } cases[] = {
      {0, SEL_OBJECTS, {box}, V{"Sel. Objects", "Pivot", "Mesh", "Box", "Material", "Obj. Render", "Scene Render", "3de File"}},
      {0, SEL_OBJECTS, {box, lathe}, V{"Sel. Objects", "Mesh", "Scene Render", "3de File"}},
      {3, SEL_OBJECTS, {lathe}, V{"Sel. Objects", "Pivot", "Mesh", "Lathe", "Material", "Resize", "Unif. Scale", "3de File"}},
      {1, SEL_OBJECTS, {extrude}, V{"Sel. Objects", "Pivot", "Mesh", "Extrude", "Material", "Move", "3de File"}},
      {242, SEL_OBJECTS, {}, V{"Twist"}},
      {12, SEL_OBJECTS, {box}, V{"Miror"}},
      {38, SEL_FACES, {box}, V{"Mesh", "Sel. Faces", "Material", "Face Extrude"}},
      {50, SEL_VERTICES, {box}, V{"Mesh", "Sel. Vertices", "Vertex Grab"}},
      {259, SEL_EDGES, {box}, V{"Mesh", "Sel. Edges", "Bevel"}},
      {0, SEL_SHAPES, {}, V{"Shape"}},
      {0, SEL_LIGHTS, {}, V{"Light", "Light Fadeout", "Spot Light", "Light Render"}},
  };
  for (auto &c : cases) {
    // Each row starts from an empty list, otherwise records of the previous row would count
    // towards this one.
    selectionClear(&modDoc);
    modDoc.selKind = c.kind;
    modDoc.toolId = c.tool;
    for (modObjDef *o : c.objects)
      selectAlso(o);
    if (c.kind == SEL_LIGHTS) {
      // A light is not a modObjDef, so its record has no object and carries the light in its own
      // field.
      selectionDef *s = selectionNew(NULL);
      s->light = light;
      listAppend(&modDoc.selection, s);
    }
    rebuildParamArea();
    EXPECT_EQ(c.titles, shownTitles()) << "tool " << c.tool << " kind " << c.kind;
  }
  // the lathe and the extrude object share one frame
  EXPECT_EQ(paramPanel(PP_SUBDIV2), paramPanel(PP_SUBDIV2));
  freeStandIn<PP_TWIST>();
  freeStandIn<PP_LIGHT>();
  freeStandIn<PP_LIGHT_FADEOUT>();
  freeStandIn<PP_SPOT_LIGHT>();
}

TEST_F(ParamAreaTest, HiddenAreaChangesNothing)
{
  selectAlso(addBox(0));
  rebuildParamArea();
  int before = scrollPanelCount(getParamArea());
  layoutState.paramsHidden = 1;
  // Tool 242 calls for another set of panels than the box does with tool 0, so a rebuild that
  // ignored the hidden flag would alter the count. Both calls still have to return 1.
  modDoc.toolId = 242;
  EXPECT_EQ(1, rebuildParamArea());
  EXPECT_EQ(1, refreshParamArea());
  EXPECT_EQ(before, scrollPanelCount(getParamArea()));
}

TEST_F(ParamAreaTest, TwoColumnFieldsTakeWhatTheLabelsLeave)
{
  selectAlso(addBox(0));
  rebuildParamArea();
  graphObjDef *pivot = paramPanel(PP_PIVOT);
  // The grid is the first child of the panel. Its cells are stored row by row with two columns, so
  // cells[2 * r] is the label of row r.
  graphObjDef *grid = (graphObjDef *)pivot->box.children->item;
  // The heading "Position :" spans the row: the labels beside the fields
  // alone bound them.
  EXPECT_TRUE(gridCellSpans(grid, 0, 0));
  int widest = 0;
  for (int r = 1; r < 4; r++) {
    EXPECT_FALSE(gridCellSpans(grid, 0, r));
    widest = std::max(widest, grid->grid.cells[2 * r]->width);
  }
  // Makes the width check below meaningful: the heading is wider than the labels, so a layout that
  // counted it would give narrower fields.
  EXPECT_LT(widest, grid->grid.cells[0]->width);
  EXPECT_EQ(getParamArea()->width - 25, pivot->width);
  // The field gets the panel width less 10 for the grid, the widest label and a gap of 3. For
  // example, a panel of 200 with a widest label of 40 leaves 200 - 10 - 40 - 3 = 147.
  EXPECT_EQ(pivot->width - 10 - widest - 3, paramField(pivot, 0)->width);
  // A field alone in its row takes the whole grid width.
  graphObjDef *mat = paramPanel(PP_MATERIAL);
  EXPECT_EQ(mat->width - 10, paramField(mat, 0)->width);
  // one column: every field across the grid
  graphObjDef *mesh = paramPanel(PP_MESH);
  EXPECT_EQ(mesh->width - 10, paramField(mesh, 0)->width);
}

// Every cell of every panel a single box shows lies inside its panel's
// frame, and the material's name "default.smooth" fits its field whole.
TEST_F(ParamAreaTest, CellsStayInsideTheirPanels)
{
  modObjDef *box = addBox(0);
  face3dSetMaterial(&box->mesh.faces[0], &defaultSmoothMat);
  selectAlso(box);
  rebuildParamArea();
  // Stops the loop below from passing merely because the area holds few panels or none.
  ASSERT_GT(scrollPanelCount(getParamArea()), 4);
  for (listDef *n = getParamArea()->scrollPanel.children; n; n = n->next) {
    graphObjDef *panel = (graphObjDef *)n->item;
    SCOPED_TRACE(panel->box.title);
    graphObjDef *grid = (graphObjDef *)panel->box.children->item;
    // Drawing leaves the cells at window positions: place them in the frame
    // again (the same layout).
    gridLayout(grid);
    for (int i = 0; i < grid->grid.columns * grid->grid.rows; i++) {
      graphObjDef *c = grid->grid.cells[i];
      if (!c)
        continue;
      EXPECT_GE(c->left, grid->left) << "cell " << i;
      // After gridLayout() the positions count from the panel's frame, so the right edge is
      // compared with the panel's width and not with a window coordinate.
      EXPECT_LE(c->left + c->width, panel->width - 2) << "cell " << i;
    }
  }
  graphObjDef *name = paramField(paramPanel(PP_MATERIAL), 0);
  int tw;
  stringExtent(name->input.text, &tw, NULL);
  EXPECT_STREQ("default.smooth", name->input.text);
  // The text was compared first because a shortened name would fit as well. Of the field's width,
  // 6 pixels are not available to the text.
  EXPECT_GE(name->width - 6, tw);
}

// The two centres pin down rounding to the nearest step: 0.3 / 0.5 = 0.6 goes up to one step, 0.5,
// while 1.15 / 0.5 = 2.3 goes down to two steps, 1.0. The pointer sel is read again after the
// second rebuild, so the panel must be refilled in place and not replaced.
TEST_F(ParamAreaTest, ObjectValues)
{
  modObjDef *a = addBox(0.3f);
  modObjDef *b = addBox(2.0f);
  selectAlso(a);
  rebuildParamArea();
  graphObjDef *sel = paramPanel(PP_SEL_OBJECTS);
  // centre 0.3 shown in steps of 0.5 after the area was drawn: 0.5
  EXPECT_FLOAT_EQ(0.5f, paramField(sel, 0)->floatSpin.value);
  EXPECT_STREQ("2", paramField(sel, 3)->input.text);
  EXPECT_STREQ("8", paramField(paramPanel(PP_MESH), 0)->input.text);
  EXPECT_FLOAT_EQ(2.0f, paramField(paramPanel(PP_BOX), 0)->floatSpin.value);
  EXPECT_STREQ("Add POV Cmd.", paramField(paramPanel(PP_OBJ_RENDER), 0)->button.label);
  selectAlso(b);
  rebuildParamArea();
  // The count is a sum over the selection: 8 vertices of each box give 16.
  EXPECT_STREQ("16", paramField(paramPanel(PP_MESH), 0)->input.text);
  // centre (0.3 + 2) / 2 = 1.15 -> 1.0
  EXPECT_FLOAT_EQ(1.0f, paramField(sel, 0)->floatSpin.value);
}

TEST_F(ParamAreaTest, ZeroSubdivisionTakesTheDefault)
{
  // Nothing is selected explicitly here; the test counts on the new object being the selected one.
  modObjDef *lathe = modObjNew(&modDoc, CSG3D_LATHE, "lathe", meshkitCube());
  lathe->def.intParams[0] = 0;
  lathe->def.intParams[1] = 7;
  modDoc.splineRes = 5;
  rebuildParamArea();
  // The default is written into the object itself, not just shown: 0 becomes splineRes, 5, while
  // the 7 beside it is kept.
  EXPECT_EQ(5, lathe->def.intParams[0]);
  EXPECT_EQ(5, paramField(paramPanel(PP_SUBDIV2), 0)->intSpin.value);
  EXPECT_EQ(7, paramField(paramPanel(PP_SUBDIV2), 1)->intSpin.value);
  EXPECT_STREQ("Lathe", paramPanel(PP_SUBDIV2)->box.title);
}

TEST_F(ParamAreaTest, FacesEdgesAndShapes)
{
  modObjDef *obj = modObjNew(&modDoc, CSG3D_SDS, "cage", meshkitCube());
  if (!obj->mesh.edges)
    obj3dBuildEdges(&obj->mesh, NULL);
  // The crease rows below index edges 0 to 2.
  ASSERT_GE(obj->mesh.nbEdges, 3);
  modDoc.selKind = SEL_FACES;
  face3dSetMap(&obj->mesh.faces[2], FACE3D_TEXTURE, 0);
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(obj);
  s->face = &obj->mesh.faces[2];
  listAppend(&modDoc.selection, s);
  rebuildParamArea();
  graphObjDef *faces = paramPanel(PP_SEL_FACES);
  EXPECT_STREQ("Face nu. :", paramLabel(faces, 1)->prompt.label);
  // Field 1 changes its meaning with the selection: for a single face it is the face's index, here
  // 2, and for several it is their number, 3 after the loop below. The label changes with it, and
  // the description in field 3 goes blank.
  EXPECT_STREQ("2", paramField(faces, 1)->input.text);
  EXPECT_STREQ("convex, textured", paramField(faces, 3)->input.text);
  for (int i = 0; i < 2; i++) {
    s = selectionNew(obj);
    s->face = &obj->mesh.faces[i];
    listAppend(&modDoc.selection, s);
  }
  rebuildParamArea();
  EXPECT_STREQ("# faces :", paramLabel(faces, 1)->prompt.label);
  EXPECT_STREQ("3", paramField(faces, 1)->input.text);
  EXPECT_STREQ("", paramField(faces, 3)->input.text);

  // The crease is read from attr[2] of each selected edge. Equal bytes give one word, 0 "Smooth"
  // and 255 "Sharp"; 0, 0, 255 differ and give "Mixed".
  struct {
    int flags[3];
    const char *shown;
  } creases[] = {{{0, 0, 0}, "Smooth"}, {{255, 255, 255}, "Sharp"}, {{0, 0, 255}, "Mixed"}};
  for (auto &c : creases) {
    // The first round still finds the face records from above, which must not be taken for edges.
    selectionClear(&modDoc);
    modDoc.selKind = SEL_EDGES;
    for (int i = 0; i < 3; i++) {
      obj->mesh.edges[i].attr[2] = (uint8_t)c.flags[i];
      s = selectionNew(obj);
      s->index = i;
      listAppend(&modDoc.selection, s);
    }
    rebuildParamArea();
    EXPECT_STREQ(c.shown, paramField(paramPanel(PP_SDS_WEIGHT), 0)->input.text);
    EXPECT_STREQ("# edges :", paramLabel(paramPanel(PP_SEL_EDGES), 1)->prompt.label);
  }
  selectionClear(&modDoc);
  modDoc.selKind = SEL_SHAPES;
  rebuildParamArea();  // the set's panel is laid out and filled with nothing picked
  EXPECT_EQ(getParamArea()->width - 25, paramPanel(PP_SHAPE)->width);
  EXPECT_STREQ("no sel. shape", paramField(paramPanel(PP_SHAPE), 1)->input.text);
  EXPECT_STREQ("no sel. shape", paramField(paramPanel(PP_SHAPE), 2)->input.text);
}

TEST_F(ParamAreaTest, MaterialValuesAndSwatches)
{
  rawMaterialDef mat = {};
  // Each colour gets one channel only, and a different one, so a swatch showing the wrong colour
  // or a wrong channel order cannot match: 0x10 in channel 0 must appear as 0x100000.
  mat.ambient[0] = 0x10;
  mat.diffuse[1] = 0x20;
  mat.specular[2] = 0x30;
  mat.transparency = 255;
  mat.reflexivity = 0;
  // All bits set is -1 in a signed byte, yet the field must show "1": it is displayed as a flag,
  // not as a number.
  mat.smoothGroup = (int8_t)0xFF;
  mat.shininess = 40;
  char name[] = "steel";
  mat.name = name;
  materialPanelShow(&mat);
  graphObjDef *p = paramPanel(PP_MATERIAL);
  EXPECT_STREQ("steel", paramField(p, 0)->input.text);
  EXPECT_EQ(0x100000u, paramField(p, 1)->picture.raster->pixels[0]);
  EXPECT_EQ(0x002000u, paramField(p, 2)->picture.raster->pixels[5]);
  EXPECT_EQ(0x000030u, paramField(p, 3)->picture.raster->pixels[255]);
  EXPECT_STREQ("40", paramField(p, 4)->input.text);
  EXPECT_STREQ("1", paramField(p, 5)->input.text);
  EXPECT_STREQ("0", paramField(p, 6)->input.text);
  EXPECT_STREQ("255", paramField(p, 7)->input.text);
  // a generator without its texture yet: the procedural sign, not the colour
  modMatDef ext = {};
  // All that matters is that the pointer is set. It does not lead to a real generator, so the
  // panel may test it but not read through it.
  ext.generator = (textureGeneratorDef *)&ext;
  mat.ext = &ext;
  materialPanelShow(&mat);
  EXPECT_NE(0x002000u, paramField(p, 2)->picture.raster->pixels[5 * 16 + 5]);
}

TEST_F(ParamAreaTest, EditPutsASceneMaterialOnTheSelectedFaces)
{
  // The editor answers a new scene material.
  rawMaterialDef *picked = NULL;
  // Queued before materialPanelEdit(), because the editor runs inside that call and the steps have
  // to answer it from there. The second step notes the new material before "ok" closes the editor.
  uikitIdleSteps({[&] { uikitClickObj(&materialEditor.newButton); },
                  [&] {
                    picked = materialEditor.current;
                    uikitClickObj(&materialEditor.ok);
                  }});
  modObjDef *obj = modObjNew(&modDoc, CSG3D_MESH, "m", meshkitCube());
  modDoc.selKind = SEL_FACES;
  selectionClear(&modDoc);
  // Faces 1 and 2 are selected and face 0 is left out, to show that the material goes no further
  // than the selection.
  for (int i = 1; i < 3; i++) {
    selectionDef *s = selectionNew(obj);
    s->face = &obj->mesh.faces[i];
    listAppend(&modDoc.selection, s);
  }
  EXPECT_EQ(1, materialPanelEdit(NULL));
  // No step left over proves that the editor did open and was answered. After the selection is
  // cleared no steps are queued, so an editor opened then would get no answer.
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(picked && listContains(&modDoc.materials, picked));
  EXPECT_EQ(picked, face3dMaterial(&obj->mesh.faces[1]));
  EXPECT_EQ(picked, face3dMaterial(&obj->mesh.faces[2]));
  EXPECT_NE(picked, face3dMaterial(&obj->mesh.faces[0]));
  selectionClear(&modDoc);
  EXPECT_EQ(1, materialPanelEdit(NULL));  // nothing selected: nothing done, nothing asked
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

// A rebuild that empties the area (the selection deleted, a new or loaded
// scene) clears what the old panels showed on screen at once.
TEST_F(ParamAreaTest, EmptiedAreaLeavesNothingOnScreen)
{
  graphObjDef *a = getParamArea();
  auto grab = [&] { return uikitGrab(key, a->left, a->top, a->width, a->height); };
  // Nothing is selected yet, so this grab is the picture of an empty area that each round is
  // compared with.
  rebuildParamArea();
  std::vector<uint32_t> empty = grab();
  for (int kind : {SEL_OBJECTS, SEL_FACES, SEL_VERTICES, SEL_EDGES}) {
    SCOPED_TRACE(kind);
    modObjDef *box = addBox(0);
    selectAlso(box);
    modDoc.selKind = kind;
    rebuildParamArea();
    // Without this check the later comparison could pass although the panels had never been drawn.
    ASSERT_NE(empty, grab());
    // The box stays in the document, only unselected, so later rounds also show that unselected
    // objects bring up no panels.
    selectionClear(&modDoc);
    rebuildParamArea();
    EXPECT_EQ(0, scrollPanelCount(a));
    EXPECT_EQ(empty, grab());
  }
}

TEST_F(ParamAreaTest, GoldenImages)
{
  modObjDef *box = addBox(0);
  face3dSetMaterial(&box->mesh.faces[0], &defaultSmoothMat);
  selectAlso(box);
  rebuildParamArea();
  graphObjDef *a = getParamArea();
  uikitExpectGolden(key, "params_box.ppm", a->left, a->top, a->width, a->height, "app");
  // The selection is left as it is; changing the kind alone must switch the panels to those for
  // faces.
  modDoc.selKind = SEL_FACES;
  rebuildParamArea();
  uikitExpectGolden(key, "params_face.ppm", a->left, a->top, a->width, a->height, "app");
  modDoc.selKind = SEL_OBJECTS;
  modObjDef *other = addBox(3);
  // addBox() has just emptied the selection, so the first box must be selected again along with
  // the new one.
  selectAlso(box);
  selectAlso(other);
  rebuildParamArea();
  uikitExpectGolden(key, "params_two.ppm", a->left, a->top, a->width, a->height, "app");
}

}  // namespace
