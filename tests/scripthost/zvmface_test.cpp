// Face and edge builtins, run from a loaded script over free faces and a
// scene cube's faces and edges.
#include <gtest/gtest.h>

#include "csg3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "zvmem.h"
#include "zvmkit.h"

namespace {

const char faceSource[] = R"(
funcdef int newFace(void)
{
  vardef zvmFace f;
  vardef intIterator v;
  vardef int sum, i, r;
  f = zvmFaceNew(4);
  v = zvmFaceGetVertexIndexes(f);
  sum = 0;
  for (i = 0; i < intIteratorGetNumElems(v); i += 1) sum += intIteratorNthElem(v, i);
  r = intIteratorGetNumElems(v) * 1000 + sum * 100 + zvmFaceGetTextureMapIndex(f) + 10;
  if (zvmFaceGetNormalIndexes(f) != NULL) r += 10000;
  if (zvmFaceGetTextureCoordinates(f) != NULL) r += 20000;
  intIteratorFree(v);
  zvmFaceFree(f);
  return r;
}
funcdef int setNth(int index)
{
  vardef zvmFace f;
  vardef intIterator v;
  vardef int r;
  f = zvmFaceNew(3);
  zvmFaceSetNthVertexIndex(f, index, 17);
  v = zvmFaceGetVertexIndexes(f);
  r = intIteratorNthElem(v, 0) * 10000 + intIteratorNthElem(v, 1) * 100 + intIteratorNthElem(v, 2);
  intIteratorFree(v);
  zvmFaceFree(f);
  return r;
}
funcdef int addAt(int pos)
{
  vardef zvmFace f;
  vardef intIterator v;
  vardef int r;
  f = zvmFaceNew(3);
  zvmFaceSetNthVertexIndex(f, 2, 2);
  v = zvmFaceGetVertexIndexes(f);
  zvmFaceAddVertex(f, pos, 7, 0);
  r = intIteratorGetNumElems(v) * 100 + intIteratorNthElem(v, 3);
  intIteratorFree(v);
  zvmFaceFree(f);
  return r;
}
funcdef int weight(zvmEdge e, float w)
{
  zvmEdgeSetWeight(e, w);
  return 0;
}
funcdef void setVertex(zvmFace f, int index, int v) { zvmFaceSetNthVertexIndex(f, index, v); }
funcdef void addVertex(zvmFace f, int pos, int v) { zvmFaceAddVertex(f, pos, v, 0); }
funcdef void freeFace(zvmFace f) { zvmFaceFree(f); }
funcdef uvVectorIterator coords(zvmFace f) { return zvmFaceGetTextureCoordinates(f); }
funcdef int coordCount(uvVectorIterator i) { return uvVectorIteratorGetNumElems(i); }
funcdef int coordU(uvVectorIterator i, int n) { return uvVectorGetU(uvVectorIteratorNthElem(i, n)); }
vardef zvmFace kept;
vardef zvmFaceIterator keptFaces;
funcdef int keptCorners(void) { return zvmFaceIteratorGetNumElems(keptFaces) * 10 + zvmFaceGetNumVertices(kept); }
funcdef int firstOf(zvmEdge e)
{
  return zvmFaceGetNumVertices(zvmEdgeGetFace1(e)) * 100 + zvmEdgeGetVertex1(e) * 10 + zvmEdgeGetVertex2(e);
}
)";

class zvmFaceTest : public zvmSceneTest {
 protected:
  modObjDef *cube = NULL;
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    cube = modObjNew(&modDoc, CSG3D_BOX, "cube", meshkitCube());
    ASSERT_TRUE(cube);
    load(faceSource, "  keptFaces = zvmObjectGetFaces(zvmObjectIteratorNthElem(zvmGetObjects(), 0));\n"
                 "  kept = zvmFaceIteratorNthElem(keptFaces, 0);\n");
  }
};

TEST_F(zvmFaceTest, FreeFacesAndEdgeWeights)
{
  // Four corners on vertex 0, no normal indexes, no texture (index -1).
  EXPECT_EQ(4000 + 0 - 1 + 10, call("newFace"));
  EXPECT_EQ(17, call("setNth", {2}));
  EXPECT_EQ(0, call("setNth", {3}));
  // Appending at n; n + 1 changes nothing.  The iterator taken before the
  // list grew reads the new one.
  EXPECT_EQ(407, call("addAt", {3}));
  EXPECT_EQ(300, call("addAt", {4}));
  ASSERT_GT(cube->mesh.nbEdges, 0);
  int32_t e = word(&cube->mesh.edges[0], ZVM_KIND_EDGE);
  const struct {
    float weight;
    int stored;
  } weights[] = {{0.0f, 0}, {1.5f, 255}, {0.2f, 51}, {-2.0f, 0}};
  for (const auto &w : weights) {
    call("weight", {e, fw(w.weight)});
    EXPECT_EQ(w.stored, cube->mesh.edges[0].attr[2]) << w.weight;
  }
  segmentDef *s = &cube->mesh.edges[0];
  EXPECT_EQ(cube->mesh.faces[s->face0].nbPoints * 100 + s->vertex0 * 10 + s->vertex1, call("firstOf", {e}));
  EXPECT_EQ("", takeError());
}

// A mesh's face takes only its mesh's vertices, may not be freed by the
// script, and keeps one texture position per corner as it grows.
TEST_F(zvmFaceTest, MeshFacesStaySound)
{
  face3dDef *f = &cube->mesh.faces[0];
  int32_t fw0 = word(f, ZVM_KIND_FACE);
  call("setVertex", {fw0, 2, 17});
  EXPECT_EQ("Vertex index 17 outside the object's 8 vertices", takeError());
  call("addVertex", {fw0, 0, -1});
  EXPECT_EQ("Vertex index -1 outside the object's 8 vertices", takeError());
  EXPECT_EQ(4, f->nbPoints);
  call("setVertex", {fw0, 2, 7});
  EXPECT_EQ(7, f->vertexIndexes[2]);
  call("freeFace", {fw0});
  EXPECT_EQ(0u, takeError().find("Not owned by the script"));
  EXPECT_EQ(4, f->nbPoints);

  face3dSetTexture(f, 0);
  for (int i = 0; i < 4; i++)
    face3dTexturePos(f)[i][0] = face3dTexturePos(f)[i][1] = 10 * (i + 1);
  int32_t it = call("coords", {fw0});
  EXPECT_EQ(4, call("coordCount", {it}));
  call("addVertex", {fw0, 4, 3});
  call("addVertex", {fw0, 0, 5});
  ASSERT_EQ(6, f->nbPoints);
  EXPECT_EQ(6, call("coordCount", {it}));  // the iterator follows the new list
  const int u[6] = {10, 10, 20, 30, 40, 40};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(u[i], call("coordU", {it, i})) << i;
  EXPECT_EQ(5, f->vertexIndexes[0]);
  EXPECT_EQ(3, f->vertexIndexes[5]);
  EXPECT_EQ("", takeError());
  // The object goes: the iterator over its face's list is empty, the face's
  // handle stale.
  modDocRemoveObject(&modDoc, cube);
  cube = NULL;
  EXPECT_EQ(0, call("coordCount", {it}));
  call("setVertex", {fw0, 0, 0});
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

}  // namespace

namespace {

// A mesh's face kept in a global past the run: the user's edits between
// runs may move the face array, so the handle goes at the end of the run;
// the iterator, reading through the object, stays.
TEST_F(zvmFaceTest, MeshFacesAreLentForOneRun)
{
  modelScriptRunMain(script);
  EXPECT_EQ("", takeError());
  EXPECT_EQ(60, call("keptCorners"));
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

}  // namespace
