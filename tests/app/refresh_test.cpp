// Refreshing: display meshes of subdivision objects are rebuilt when their
// object changed, kept otherwise, and always equal a fresh build; the info
// text, the parameter area and the morph target shown.
#include <string.h>

#include "appkit.h"
#include "meshkit.h"
#include "modobj.h"
#include "morph.h"
#include "paramarea.h"
#include "toolid.h"

namespace {

class RefreshTest : public appTest {};

// The positions and corner lists of a mesh must match a fresh build.
void expectSameMesh(const obj3dDef *a, const obj3dDef *b)
{
  ASSERT_EQ(a->nbVertices, b->nbVertices);
  ASSERT_EQ(a->nbFaces, b->nbFaces);
  for (int i = 0; i < a->nbVertices; i++) {
    EXPECT_EQ(a->vertices[i].x, b->vertices[i].x);
    EXPECT_EQ(a->vertices[i].y, b->vertices[i].y);
    EXPECT_EQ(a->vertices[i].z, b->vertices[i].z);
  }
  for (int i = 0; i < a->nbFaces; i++) {
    ASSERT_EQ(a->faces[i].nbPoints, b->faces[i].nbPoints);
    EXPECT_EQ(0, memcmp(a->faces[i].vertexIndexes, b->faces[i].vertexIndexes, sizeof(int) * a->faces[i].nbPoints));
    EXPECT_EQ(a->faces[i].red, b->faces[i].red);
    EXPECT_EQ(a->faces[i].colorIndex, b->faces[i].colorIndex);
  }
}

TEST_F(RefreshTest, DisplayMeshesFollowTheirObjectsOnly)
{
  modObjDef *sds = modObjNew(&modDoc, 19, "sds", meshkitCube());
  modObjDef *other = modObjNew(&modDoc, 19, "other", meshkitCube());
  modObjDef *plain = modObjNew(&modDoc, CSG3D_GRID, "plain", meshkitGrid(2, 2));
  sds->def.intParams[0] = other->def.intParams[0] = 1;
  refreshViews();
  ASSERT_TRUE(sds->displayMesh);
  ASSERT_TRUE(other->displayMesh);
  EXPECT_FALSE(plain->displayMesh);
  EXPECT_EQ(6 * 4, sds->displayMesh->nbFaces);
  obj3dDef *kept = other->displayMesh;

  // One vertex moves: that object's mesh is rebuilt, the other kept.
  sds->mesh.vertices[0].x = -2;
  refreshViews();
  EXPECT_EQ(kept, other->displayMesh);
  obj3dDef *fresh = modObjGetMesh(sds, 1);
  expectSameMesh(fresh, sds->displayMesh);
  obj3dFree(fresh);

  // Colours painted on a kept display mesh come back from the object's own
  // faces, as a rebuild would give them.
  for (int i = 0; i < kept->nbFaces; i++)
    kept->faces[i].red = 1;
  refreshViews();
  EXPECT_EQ(kept, other->displayMesh);
  fresh = modObjGetMesh(other, 1);
  expectSameMesh(fresh, other->displayMesh);
  obj3dFree(fresh);

  // A new level, a new face colour, a display mesh dropped elsewhere: rebuilt.
  other->def.intParams[0] = 2;
  refreshViews();
  EXPECT_EQ(6 * 16, other->displayMesh->nbFaces);
  face3dSetMaterial(&other->mesh.faces[0], NULL);
  obj3dDef *before = other->displayMesh;
  refreshViews();
  EXPECT_NE(before, other->displayMesh);
  obj3dFree(other->displayMesh);
  other->displayMesh = NULL;
  refreshViews();
  EXPECT_TRUE(other->displayMesh);
}

TEST_F(RefreshTest, RefreshAllShowsTheInfoAndRebuildsTheParameterArea)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, "m", meshkitCube());
  selectionDef *sel = selectionNew(obj);
  listAdd(&modDoc.selection, sel);
  showInfoText(0, "x: 1.5");
  EXPECT_EQ(1, refreshAll());
  EXPECT_STREQ("x: 1.5", getInfoText());
  EXPECT_STREQ("x: 1.5", mainWidgets.infoText.textBlock.label);
  // The selected object's panels are shown.
  EXPECT_TRUE(getParamArea()->scrollPanel.children);
  // Morph mode with a morph object shows its current target on the rest
  // positions.
  morphTargetDef *target = morphTargetNew(NULL, "t");
  vec3dDef delta = {0.5f, 0, 0};
  morphTargetAddVertex(target, 0, &delta);
  modDoc.toolId = TOOL_MORPH_LIST;
  modDoc.morphObject = obj;
  modDoc.morphTarget = target;
  obj->mesh.vertices[0].x = obj->mesh.vertices[1].x = 99.0f;
  refreshViews();
  EXPECT_FLOAT_EQ(obj3dSavedPosition(&obj->mesh, 0).x + 0.5f, obj->mesh.vertices[0].x);
  EXPECT_FLOAT_EQ(obj3dSavedPosition(&obj->mesh, 1).x, obj->mesh.vertices[1].x);
  modDoc.morphTarget = NULL;
  morphTargetFree(target);
  modDoc.toolId = TOOL_OBJ_SELECT;
  // A hidden column takes no info text.
  toggleParams(NULL);
  showInfoText(0, "hidden");
  EXPECT_STREQ("x: 1.5", getInfoText());
}

// Work that shows its progress on the status line (the edges of a new
// object, the textures of a material put on faces) may stop reporting short
// of its total; the refresh its command ends with gives the status line back
// to its text.
TEST_F(RefreshTest, TheRefreshAfterTheWorkEndsItsProgressText)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  struct progressCase {
    const char *name;
    void (*step)(int done, int total);
    int done, total;
  } cases[] = {
      {"edges", progressUpdateEdges, 1, 3},
      {"material textures", progressMaterialTextures, 100, 100},
  };
  goProgressDef *bar = &mainWidgets.status.progress;
  for (const progressCase &c : cases) {
    SCOPED_TRACE(c.name);
    c.step(c.done, c.total);
    ASSERT_EQ(c.total, bar->total);
    refreshAll();
    EXPECT_EQ(0, bar->total);
    EXPECT_EQ(0, bar->done);
  }
}

}  // namespace
