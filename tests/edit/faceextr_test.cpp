// Face extrusion on small fixtures: groups, caps and sides, index
// bookkeeping, the move to a distance and the undo at distance 0 (the
// object as it was, pivot included).
#include <math.h>

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faceextr.h"
#include "meshkit.h"
#include "facekit.h"

namespace {

class FaceExtrudeTest : public faceEditTest {
 protected:
  const vertex3dDef &vtx(int i) { return obj->mesh.vertices[i]; }
};

TEST_F(FaceExtrudeTest, CapsSidesGroupsAndSelection)
{
  struct caseDef {
    const char *name;
    obj3dDef *(*make)();
    std::vector<int> faces;      // selection, oldest first
    int facesAfter, verticesAfter;
    std::vector<int> caps;       // the selection afterwards, list order
  } cases[] = {
      // One quad: its cap in its place, then four sides, four new vertices.
      {"quad", meshkitQuad, {0}, 5, 8, {0}},
      // Two coplanar quads sharing an edge: no side on the shared edge.
      {"pair", [] { return meshkitGrid(2, 1); }, {0, 1}, 8, 12, {4, 0}},
      // Two separate faces: two groups, the second cap after the first's sides.
      {"apart", [] { return meshkitGrid(3, 1); }, {0, 2}, 11, 16, {6, 0}},
      // Two faces of a cube at a right angle.
      {"corner", meshkitCube, {0, 2}, 12, 14, {5, 0}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    obj3dDef *mesh = c.make();
    std::vector<vec3dDef> normals;
    std::vector<float> planes;
    for (int f : c.faces)
      normals.push_back(mesh->faces[f].norm), planes.push_back(mesh->faces[f].D);
    use(mesh, {});
    for (int f : c.faces) {
      selectionDef *s = selectionNew(obj);
      s->face = &obj->mesh.faces[f];
      listAdd(&modDoc.selection, s);
    }
    std::vector<vertex3dDef> old(obj->mesh.vertices, obj->mesh.vertices + obj->mesh.nbVertices);
    faceExtrudeBegin();
    ASSERT_TRUE(faceExtrudeInProgress());
    // The old vertices stay; each new one starts on its old vertex.
    for (size_t i = 0; i < old.size(); i++)
      EXPECT_TRUE(old[i].x == vtx((int)i).x && old[i].y == vtx((int)i).y && old[i].z == vtx((int)i).z) << i << " " << vtx((int)i).x << " " << vtx((int)i).y << " " << vtx((int)i).z << " was " << old[i].x << " " << old[i].y << " " << old[i].z;
    EXPECT_EQ(c.facesAfter, obj->mesh.nbFaces);
    EXPECT_EQ(c.verticesAfter, obj->mesh.nbVertices);
    EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
    std::vector<int> sel = selected();
    EXPECT_EQ(c.caps, sel);
    // At distance 1 every cap lies 1 off its old plane, along its normal.
    faceExtrudeSet(1.0f);
    EXPECT_EQ(1.0f, getFaceExtrudeAmount());
    for (size_t k = 0; k < c.faces.size(); k++) {
      const face3dDef *cap = &obj->mesh.faces[sel[c.faces.size() - 1 - k]];
      for (int p = 0; p < cap->nbPoints; p++) {
        const vertex3dDef &v = vtx(cap->vertexIndexes[p]);
        float d = v.x * normals[k].x + v.y * normals[k].y + v.z * normals[k].z;
        EXPECT_NEAR(planes[k] + 1.0f, d, 1e-5f) << "cap " << k << " corner " << p;
      }
      EXPECT_NEAR(planes[k] + 1.0f, cap->D, 1e-5f);
    }
    EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
    faceExtrudeFinish();
    EXPECT_FALSE(faceExtrudeInProgress());
    EXPECT_EQ(c.facesAfter, obj->mesh.nbFaces);
    modDocRemoveObject(&modDoc, obj);
  }
  EXPECT_EQ(4u, facekitUndone.size());
}

TEST_F(FaceExtrudeTest, BuildGroupsAndDirections)
{
  // Two cube faces at a right angle: one group whose shared-edge vertices
  // move along the sum of both normals; two coplanar quads: one normal.
  obj3dDef *cube = meshkitCube();
  listDef *faces = NULL;
  listAdd(&faces, (void *)(intptr_t)0);
  listAdd(&faces, (void *)(intptr_t)2);
  vec3dDef n0 = cube->faces[0].norm, n2 = cube->faces[2].norm;
  listDef *groups = faceExtrusionBuild(cube, faces);
  ASSERT_EQ(1, listCount(groups));
  faceExtrusionDef *g = (faceExtrusionDef *)groups->item;
  EXPECT_EQ(6, g->vertexCount);
  EXPECT_EQ(1, g->interiorCount);
  EXPECT_EQ(8, g->faceCount);
  int both = 0;
  for (int i = 0; i < g->vertexCount; i++) {
    const vec3dDef &d = g->vertices[i].direction;
    if (g->vertices[i].faceCount == 2) {
      both++;
      EXPECT_FLOAT_EQ(n0.x + n2.x, d.x);
      EXPECT_FLOAT_EQ(n0.y + n2.y, d.y);
      EXPECT_FLOAT_EQ(n0.z + n2.z, d.z);
    }
    EXPECT_GE(g->vertices[i].newIndex, 8);
  }
  EXPECT_EQ(2, both);
  listFreeWith(&groups, faceExtrusionFreeItem);
  listFree(&faces);
  EXPECT_TRUE(meshkitValidate(cube, MESHKIT_EDGES));
  obj3dFree(cube);

  obj3dDef *grid = meshkitGrid(2, 1);
  listAdd(&faces, (void *)(intptr_t)1);
  listAdd(&faces, (void *)(intptr_t)0);
  groups = faceExtrusionBuild(grid, faces);
  ASSERT_EQ(1, listCount(groups));
  g = (faceExtrusionDef *)groups->item;
  for (int i = 0; i < g->vertexCount; i++) {
    EXPECT_EQ(0.0f, g->vertices[i].direction.x);
    EXPECT_EQ(1.0f, g->vertices[i].direction.z);
  }
  listFreeWith(&groups, faceExtrusionFreeItem);
  listFree(&faces);
  obj3dFree(grid);

  // An index outside the faces: no build, the mesh as it was.
  grid = meshkitGrid(1, 1);
  listAdd(&faces, (void *)(intptr_t)3);
  EXPECT_EQ(nullptr, faceExtrusionBuild(grid, faces));
  EXPECT_EQ(1, grid->nbFaces);
  listFree(&faces);
  obj3dFree(grid);
}

TEST_F(FaceExtrudeTest, TexturedSidesRepeatTheCornerPositions)
{
  use(meshkitTagged(), {1});
  face3dDef old = obj->mesh.faces[1];
  int n = old.nbPoints;
  std::vector<std::array<int, 2>> pos;
  std::vector<int> normals;
  for (int k = 0; k < n; k++)
    pos.push_back({face3dTexturePos(&old)[k][0], face3dTexturePos(&old)[k][1]}), normals.push_back(old.normalIndexes[k]);
  int nbNormals = obj->mesh.nbNormals;
  faceExtrudeBegin();
  ASSERT_EQ(6 + 4, obj->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
  const face3dDef *cap = &obj->mesh.faces[1];
  for (int k = 0; k < n; k++) {
    EXPECT_EQ(pos[k][0], face3dTexturePos(cap)[k][0]);
    EXPECT_EQ(nbNormals + k, cap->normalIndexes[k]);
  }
  for (int k = 0; k < n; k++) {
    const face3dDef *side = &obj->mesh.faces[2 + k];
    ASSERT_EQ(4, side->nbPoints);
    int k1 = (k + 1) % n;
    const int corner[4] = {k, k1, k1, k};
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(pos[corner[c]][0], face3dTexturePos(side)[c][0]) << k << " " << c;
      EXPECT_EQ(pos[corner[c]][1], face3dTexturePos(side)[c][1]) << k << " " << c;
      EXPECT_EQ(c < 2 ? normals[corner[c]] : nbNormals + corner[c], side->normalIndexes[c]);
    }
  }
  faceExtrudeSet(0.5f);
  faceExtrudeFinish();
}

TEST_F(FaceExtrudeTest, DistanceZeroRestoresMeshAndSelection)
{
  for (int dragBack = 0; dragBack < 2; dragBack++) {
    SCOPED_TRACE(dragBack);
    use(meshkitGrid(3, 1), {2, 0});
    obj->pivot.x = 7, obj->pivot.y = -3, obj->pivot.z = 2;  // off the centre: kept too
    obj3dDef *before = obj3dCopy(&obj->mesh);
    facekitUndone.clear();
    faceExtrudeBegin();
    ASSERT_EQ(11, obj->mesh.nbFaces);
    if (dragBack) {
      faceExtrudeDrag(0.75f);
      faceExtrudeSet(1.0f);
      faceExtrudeSet(0.0f);
    }
    faceExtrudeFinish();
    EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
    EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
    EXPECT_EQ((std::vector<int>{0, 2}), selected());
    EXPECT_EQ((std::vector<std::string>{"Extrude faces"}), facekitUndone);
    EXPECT_EQ(7.0f, obj->pivot.x);
    EXPECT_EQ(-3.0f, obj->pivot.y);
    EXPECT_EQ(2.0f, obj->pivot.z);
    obj3dFree(before);
    modDocRemoveObject(&modDoc, obj);
  }
}

TEST_F(FaceExtrudeTest, ExtrudingAgainKeepsTheEarlierExtrusion)
{
  use(meshkitQuad(), {0});
  faceExtrudeBegin();
  faceExtrudeSet(2.0f);
  // Again on the caps: the first extrusion's records and backup go.
  faceExtrudeBegin();
  EXPECT_EQ(9, obj->mesh.nbFaces);
  faceExtrudeFinish();  // at 0: only the second is undone
  EXPECT_EQ(5, obj->mesh.nbFaces);
  EXPECT_EQ(8, obj->mesh.nbVertices);
  EXPECT_FLOAT_EQ(2.0f, vtx(obj->mesh.faces[0].vertexIndexes[0]).z);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
}

}  // namespace
