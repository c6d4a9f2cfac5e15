// Definitions and construction history: push, pop and flatten rules, the
// tree text, merge and unmerge, and the merge table's chunks.
#include <string.h>

#include "csg3d.h"
#include "meshkit.h"
#include "midmap.h"
#include "scenekit.h"
#include "texture.h"

namespace {

// Exercises a definition tree that is edited in place. A push moves the node's content into a new
// single child and gives the top a new type; a pop brings that child back, and a flatten drops the
// children. A merge joins several meshes into one and keeps a row of counts per source object,
// which unmerge needs to cut the mesh apart again. The last tests read and write those rows as
// chunks.
class Csg3dTest : public SceneTest {};

// Allocates the node on the heap, zeroed before csg3dInit runs; pair it with freeDef().
csg3dDef *newDef(int type, const char *name)
{
  csg3dDef *d = (csg3dDef *)memCalloc(1, sizeof(csg3dDef));
  csg3dInit(d, type, name);
  return d;
}

// csg3dFree releases what the node holds but not the node, since definitions also live inside
// objects and on the stack. The node's own memory goes second.
void freeDef(csg3dDef *d)
{
  csg3dFree(d);
  memFree(d);
}

// Follows single children only. A leaf gives 0, and so does a node with two children, such as a
// merge.
int depth(const csg3dDef *d)
{
  int n = 0;
  while (d->childCount == 1) {
    d = d->children[0];
    n++;
  }
  return n;
}

TEST_F(Csg3dTest, PushLeavesSubdivisionAndSymmetricObjectsAndSameTypeAlone)
{
  // levels is 0 where the push has to change nothing. The rule depends on both types: a
  // subdivision node ignores a mesh push but takes a symmetrical subdivision one.
  struct {
    int nodeType, pushType, levels;
  } cases[] = {
    {CSG3D_SDS, CSG3D_MESH, 0},
    {CSG3D_SYMMETRICAL, CSG3D_MESH, 0},
    {CSG3D_SYMMETRICAL_SDS, CSG3D_MESH, 0},
    {CSG3D_BOX, CSG3D_BOX, 0},
    {CSG3D_BOX, CSG3D_MESH, 1},
    {CSG3D_SDS, CSG3D_SYMMETRICAL_SDS, 1},
    {CSG3D_CONVERTED_SDS, CSG3D_MESH, 1},
  };
  for (auto &c : cases) {
    csg3dDef *d = newDef(c.nodeType, "obj");
    d->intParams[3] = 7;
    csg3dPush(c.pushType, CSG3D_OP_EDIT, d);
    EXPECT_EQ(depth(d), c.levels) << c.nodeType << " <- " << c.pushType;
    if (c.levels) {
      EXPECT_EQ(d->type, c.pushType);
      EXPECT_EQ(d->opId, CSG3D_OP_EDIT);
      EXPECT_EQ(d->children[0]->type, c.nodeType);
      EXPECT_STREQ(d->name, "obj");
      // Compares pointers, not text: parent and child need separate strings because each node
      // releases its own name.
      EXPECT_NE(d->name, d->children[0]->name);
      EXPECT_EQ(d->intParams[3], 7);  // the parameter block stays
    }
    freeDef(d);
  }
}

TEST_F(Csg3dTest, PushMeshAlwaysAddsALevelKeepingTheMesh)
{
  // The object already has the type pushed below, a case in which csg3dPush would add no level.
  modObjDef *obj = scenekitObject(meshkitCube(), "cube", CSG3D_SDS);
  csg3dPushMesh(CSG3D_SDS, CSG3D_OP_SDS, obj);
  ASSERT_EQ(depth(&obj->def), 1);
  ASSERT_NE(obj->def.children[0]->mesh, nullptr);
  EXPECT_EQ(obj->def.children[0]->mesh->nbVertices, 8);
  // The child keeps its own copy of the vertices, so later edits of the object's mesh do not reach
  // the history.
  EXPECT_NE(obj->def.children[0]->mesh->vertices, obj->mesh.vertices);
  EXPECT_EQ(obj->def.mesh, nullptr);
  csg3dPushMesh(CSG3D_MESH, CSG3D_OP_EDIT, NULL);  // ignored
}

TEST_F(Csg3dTest, PopRestoresTheChildAndOnlyWithOneChild)
{
  csg3dDef *d = newDef(CSG3D_BOX, "box");
  d->floatParams[0] = 2.5f;
  csg3dPush(CSG3D_SDS, CSG3D_OP_SDS, d);
  d->children[0]->mesh = meshkitCube();
  // The 2.5 set before the push is kept in the child; this 9 belongs to the top node and has to
  // vanish with the pop.
  d->floatParams[0] = 9.0f;
  csg3dPop(CSG3D_BOX, d);
  EXPECT_EQ(d->type, CSG3D_BOX);
  EXPECT_EQ(d->childCount, 0);
  EXPECT_EQ(d->mesh, nullptr);  // the kept mesh is dropped
  EXPECT_EQ(d->floatParams[0], 2.5f);
  EXPECT_STREQ(d->name, "box");

  csg3dPop(CSG3D_MESH, d);  // no child: nothing
  EXPECT_EQ(d->type, CSG3D_BOX);
  freeDef(d);

  modObjDef *a = scenekitObject(meshkitCube(), "a");
  modObjDef *b = scenekitObject(meshkitTetra(), "b");
  listDef *objs = NULL;
  listAdd(&objs, b);
  listAdd(&objs, a);
  modObjDef *m = csg3dMerge(objs, "m");
  csg3dPop(CSG3D_MESH, &m->def);  // two children: nothing
  EXPECT_EQ(m->def.type, CSG3D_MERGE);
  EXPECT_EQ(m->def.childCount, 2);
  // Unlike a pop, a flatten works with two children: it drops both and leaves a plain mesh
  // definition.
  csg3dFlatten(&m->def);
  EXPECT_EQ(m->def.type, CSG3D_MESH);
  EXPECT_EQ(m->def.childCount, 0);
  EXPECT_EQ(m->def.children, nullptr);
  modObjFree(m);
  listFree(&objs);
}

// Script parameters of a node and its child never share a record.
struct fakeParams {
  int value;
};
scriptParamsDef *dupParams(const scriptParamsDef *p)
{
  // The record hides behind the opaque scriptParamsDef pointer, so both hooks cast it back to the
  // type the test allocated.
  fakeParams *r = (fakeParams *)memAlloc(sizeof(fakeParams));
  *r = *(const fakeParams *)p;
  return (scriptParamsDef *)r;
}
void freeParams(scriptParamsDef *p)
{
  memFree(p);
}

TEST_F(Csg3dTest, PushAndPopKeepTheScriptParametersOwned)
{
  sceneHooks.scriptParamsDup = dupParams;
  sceneHooks.scriptParamsFree = freeParams;
  csg3dDef *d = newDef(CSG3D_SCRIPTED, "s");
  fakeParams *p = (fakeParams *)memAlloc(sizeof(fakeParams));
  p->value = 42;
  d->scriptParams = (scriptParamsDef *)p;
  csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, d);
  // A push moves the pointer down and leaves NULL at the top. With the pointer in both nodes, the
  // record would be freed twice.
  EXPECT_EQ(d->scriptParams, nullptr);
  EXPECT_EQ(d->children[0]->scriptParams, (scriptParamsDef *)p);
  csg3dDef *copy = csg3dDup(d);
  // Duplicating the tree has to duplicate the record through the hook, since both trees are freed
  // at the end.
  EXPECT_NE(copy->children[0]->scriptParams, (scriptParamsDef *)p);
  csg3dPop(CSG3D_SCRIPTED, d);
  EXPECT_EQ(d->scriptParams, (scriptParamsDef *)p);
  freeDef(d);
  freeDef(copy);
}

TEST_F(Csg3dTest, TreeTextNamesTypesOperationsAndMeshCounts)
{
  // Neither type 77 nor operation 13 has a name, so the text falls back to the unknown labels; for
  // the operation it also shows the number.
  csg3dDef *d = newDef(77, "odd");
  csg3dPush(CSG3D_MESH, 13, d);
  d->children[0]->mesh = meshkitCube();
  treeDrawDef *t = csg3dTreeView(d);
  ASSERT_EQ(t->nbNodes, 2);
  ASSERT_EQ(t->nbLinks, 1);
  EXPECT_STREQ(t->nodes[0].text, "Type: Mesh\nname: odd");
  EXPECT_STREQ(t->nodes[1].text,
               "Type: UnknowId\nname: odd\nobj:\n  - vertices: 8\n  - edges   : 12\n  - faces   : 6\n"
               "  - textures: 0");
  EXPECT_STREQ(t->links[0].label, "13: Unknow OpId");
  EXPECT_EQ(t->links[0].from, &t->nodes[0]);
  EXPECT_EQ(t->links[0].to, &t->nodes[1]);
  EXPECT_EQ(t->links[0].style, 32);
  EXPECT_EQ(t->nodes[0].nbSons, 1);
  EXPECT_EQ(t->nodes[0].sons[0], &t->links[0]);
  EXPECT_EQ(t->nodes[0].shape, 18);
  EXPECT_EQ(t->nodes[0].fillColor, 215);
  // The drawing node refers back to the definition, which is still alive when the drawing is
  // freed.
  EXPECT_EQ(t->nodes[0].user, d);
  EXPECT_EQ(t->gridSpacing, 10);
  EXPECT_EQ(t->hScroll, 500);
  treeFree(t);

  d->opId = CSG3D_OP_DECIMATION;
  t = csg3dTreeView(d);
  EXPECT_STREQ(t->links[0].label, "Decimation");
  treeFree(t);
  freeDef(d);
}

// Counts of every part of a mesh.
std::vector<int> counts(const obj3dDef *m)
{
  // Gathered in one vector so that two meshes compare in one step; the plain cube gives 8, 0, 6,
  // 0, 12.
  return {m->nbVertices, m->nbNormals, m->nbFaces, m->nbTextures, m->nbEdges};
}

// The grid 2 x 1 (6 vertices) with its first face textured from slot 0.
obj3dDef *texturedGrid(midmapDef *pyr)
{
  obj3dDef *g = meshkitGrid(2, 1);
  g->nbTextures = 1;
  g->textures = (midmapDef **)memAlloc(sizeof(midmapDef *));
  g->textures[0] = pyr;
  // The second face stays without a texture. Corner k gets the position (k, k), so a corner that
  // was swapped or lost in a merge shows.
  face3dDef *f = &g->faces[0];
  face3dSetTexture(f, 0);
  for (int k = 0; k < f->nbPoints; k++)
    face3dTexturePos(f)[k][0] = face3dTexturePos(f)[k][1] = k;
  return g;
}

TEST_F(Csg3dTest, MergeShiftsIndicesAndUnmergeRestoresEachObject)
{
  obj3dDef *cube = meshkitCube();
  // No face of the cube uses this slot. It is there to push the grid's texture from slot 0 to slot
  // 1 in the merged list.
  cube->nbTextures = 1;
  cube->textures = (midmapDef **)memAlloc(sizeof(midmapDef *));
  cube->textures[0] = scenekitPyramid(4, 4, 0);
  modObjDef *a = scenekitObject(cube, "a");
  modObjDef *b = scenekitObject(texturedGrid(scenekitPyramid(8, 8, 0)), "b");
  // Every map indexes the texture list, the gloss and bump maps too.
  ASSERT_TRUE(face3dSetMap(&b->mesh.faces[0], FACE3D_GLOSS, 0));
  ASSERT_TRUE(face3dSetMap(&b->mesh.faces[1], FACE3D_BUMP, 0));
  listDef *objs = NULL;
  listAdd(&objs, b);
  listAdd(&objs, a);  // list order a, b
  modObjDef *m = csg3dMerge(objs, "merged");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(meshkitValidate(&m->mesh, MESHKIT_EDGES));
  // The sums of cube and grid: 8 + 6 vertices, 6 + 2 faces, 1 + 1 textures and 12 + 7 edges.
  EXPECT_EQ(counts(&m->mesh), (std::vector<int>{14, 0, 8, 2, 12 + 7}));
  // Faces 6 and 7 came from the grid. Its vertices 0 to 5 follow the cube's 8, so they are now 8
  // to 13.
  for (int i = 6; i < 8; i++)
    for (int k = 0; k < m->mesh.faces[i].nbPoints; k++) {
      EXPECT_GE(m->mesh.faces[i].vertexIndexes[k], 8);
      EXPECT_LE(m->mesh.faces[i].vertexIndexes[k], 13);
    }
  EXPECT_EQ(face3dTextureIndex(&m->mesh.faces[6]), 1);
  EXPECT_EQ(face3dGlossIndex(&m->mesh.faces[6]), 1);
  EXPECT_EQ(face3dBumpIndex(&m->mesh.faces[7]), 1);
  // -1 means no map and must not be shifted; adding 1 would turn it into slot 0.
  EXPECT_EQ(face3dAlphaIndex(&m->mesh.faces[6]), -1);
  EXPECT_EQ(face3dTexturePos(&m->mesh.faces[6])[2][0], 2);
  EXPECT_EQ(face3dTextureIndex(&m->mesh.faces[0]), -1);
  // The merged list holds the same texture pointers as the sources, not copies.
  EXPECT_EQ(m->mesh.textures[0], a->mesh.textures[0]);
  EXPECT_EQ(m->mesh.textures[1], b->mesh.textures[0]);
  EXPECT_EQ(m->def.type, CSG3D_MERGE);
  EXPECT_EQ(m->def.opId, CSG3D_OP_MERGE);
  EXPECT_EQ(m->def.childCount, 2);
  EXPECT_EQ(m->visible, 1);
  EXPECT_FLOAT_EQ(m->max.x, 2.0f);  // the grid reaches x = 2

  listDef *out = NULL;
  ASSERT_TRUE(csg3dUnmerge(m, &out));
  ASSERT_EQ(listCount(out), 2);
  // Pushed at the front: the last row comes first.
  modObjDef *ub = (modObjDef *)listNth(&out, 0), *ua = (modObjDef *)listNth(&out, 1);
  EXPECT_STREQ(ua->def.name, "a");
  EXPECT_STREQ(ub->def.name, "b");
  EXPECT_EQ(counts(&ua->mesh), counts(&a->mesh));
  EXPECT_EQ(counts(&ub->mesh), counts(&b->mesh));
  EXPECT_EQ(ub->mesh.textures[0], b->mesh.textures[0]);
  EXPECT_EQ(ua->mesh.textures[0], a->mesh.textures[0]);
  // Unmerging subtracts the slots of the parts before it: 1 - 1 = 0.
  EXPECT_EQ(face3dTextureIndex(&ub->mesh.faces[0]), 0);
  EXPECT_EQ(face3dGlossIndex(&ub->mesh.faces[0]), 0);
  EXPECT_EQ(face3dBumpIndex(&ub->mesh.faces[1]), 0);
  for (int i = 0; i < b->mesh.nbFaces; i++)
    for (int k = 0; k < b->mesh.faces[i].nbPoints; k++)
      EXPECT_EQ(ub->mesh.faces[i].vertexIndexes[k], b->mesh.faces[i].vertexIndexes[k]);
  EXPECT_TRUE(meshkitValidate(&ua->mesh, MESHKIT_EDGES));
  EXPECT_TRUE(meshkitValidate(&ub->mesh, MESHKIT_EDGES));
  // The unmerged objects go together with their list, while listFree below releases just the list
  // that named the sources.
  listFreeWith(&out, modObjFreeItem);
  modObjFree(m);
  listFree(&objs);
}

TEST_F(Csg3dTest, UnmergeRefusesATableThatDoesNotPartitionTheMesh)
{
  modObjDef *a = scenekitObject(meshkitCube(), "a");
  modObjDef *b = scenekitObject(meshkitGrid(2, 1), "b");
  listDef *objs = NULL;
  listAdd(&objs, b);
  listAdd(&objs, a);
  // The true rows are 8, 0, 6, 0, 12 and 6, 0, 2, 0, 7. Seven vertices in row 1 make 15 of 14.
  // Seven in row 0 make 13, which fits, but a cube face then names vertex 7, outside its part's 0
  // to 6.
  struct {
    const char *name;
    int row, col, value;
  } faults[] = {
    {"vertex counts past the mesh", 1, CSGMERGE_VERTICES, 7},
    {"face counts past the mesh", 1, CSGMERGE_FACES, 3},
    {"a face naming the other part's vertices", 0, CSGMERGE_VERTICES, 7},
    {"edges past the mesh", 0, CSGMERGE_EDGES, 13},
    {"a negative count", 0, CSGMERGE_NORMALS, -1},
    {"texture slots that are not there", 0, CSGMERGE_TEXTURES, 1},
  };
  for (auto &f : faults) {
    // Merged afresh for each case so that one altered value does not carry over into the next.
    modObjDef *m = csg3dMerge(objs, "m");
    m->def.merge->rows[f.row][f.col] = f.value;
    listDef *out = NULL;
    EXPECT_FALSE(csg3dUnmerge(m, &out)) << f.name;
    // A refusal hands out no objects, not even those of rows that would have fitted.
    EXPECT_EQ(out, nullptr) << f.name;
    modObjFree(m);
  }
  modObjDef *m = csg3dMerge(objs, "m");
  // The table still has two rows in memory, so the count has to be compared with the children
  // before a third row is read. It is set back before the object is freed.
  m->def.merge->count = 3;  // more rows than children
  listDef *out = NULL;
  EXPECT_FALSE(csg3dUnmerge(m, &out));
  m->def.merge->count = 2;
  modObjFree(m);
  EXPECT_FALSE(csg3dUnmerge(a, &out));  // not a Merge object
  listFree(&objs);
}

// Five 4-byte counts, 20 bytes of payload and 32 with the header.
std::string mergeRow(int a, int b, int c, int d, int e)
{
  return testChunk("csgmrgob", testBe32(a) + testBe32(b) + testBe32(c) + testBe32(d) + testBe32(e));
}

TEST_F(Csg3dTest, MergeChunkReadsTheRowsThatAreThere)
{
  // The space for rows follows from the bytes present, not just from the count, so a huge count is
  // harmless. A short row of 16 bytes alone leaves no room for a 32-byte row and is skipped; with
  // the padding chunk behind it there is room for one, and the short row is refused.
  struct {
    const char *name;
    std::string payload;
    int ok, count;
  } cases[] = {
    {"three announced, two held", testBe32(3) + mergeRow(1, 2, 3, 4, 5) + mergeRow(6, 7, 8, 9, 10), 1, 2},
    {"rows past N skipped", testBe32(1) + mergeRow(1, 2, 3, 4, 5) + mergeRow(6, 7, 8, 9, 10), 1, 1},
    {"unknown tag skipped", testBe32(1) + testChunk("whatever", "xyz") + mergeRow(1, 2, 3, 4, 5), 1, 1},
    {"row with a trailing sub-chunk",
     testBe32(1) + testChunk("csgmrgob", testBe32(1) + testBe32(2) + testBe32(3) + testBe32(4) + testBe32(5) +
                                              testChunk("extra   ", "ab")),
     1, 1},
    {"huge N", testBe32(0x7fffffff) + mergeRow(1, 2, 3, 4, 5), 1, 1},
    {"negative N", testBe32(0xffffffff), 0, 0},
    {"short row", testBe32(1) + testChunk("csgmrgob", testBe32(1)) + testChunk("pad     ", std::string(20, 'p')), 0, 0},
    {"a short row that no slot can hold is skipped", testBe32(1) + testChunk("csgmrgob", testBe32(1)), 1, 0},
    {"no count", "", 0, 0},
    {"row trailer not a chunk",
     testBe32(1) + testChunk("csgmrgob", testBe32(1) + testBe32(2) + testBe32(3) + testBe32(4) + testBe32(5) + "zz"),
     0, 0},
  };
  for (auto &c : cases) {
    // Left uninitialised: the read has to set count and rows itself, also when it refuses, because
    // the checks below use both.
    csgMergeDef m;
    int ok = scenekitRead(testChunk("csgmerge", c.payload),
                          [&](FILE *f, chunkHeaderDef *h) { return csgMergeRead(f, h, &m); });
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(m.count, c.count) << c.name;
    if (c.count) {
      EXPECT_EQ(m.rows[0][4], 5) << c.name;
    }
    if (c.count == 2) {
      EXPECT_EQ(m.rows[1][0], 6) << c.name;
    }
    if (m.rows)
      memFree(m.rows);
  }
}

TEST_F(Csg3dTest, MergeChunkRoundTripsByteIdentical)
{
  // The row of zeros has to survive too; an object without any parts still takes its place in the
  // table.
  int rows[3][CSGMERGE_COLS] = {{8, 0, 6, 1, 12}, {6, 2, 2, 0, 7}, {0, 0, 0, 0, 0}};
  // The table borrows the array on the stack, so its rows are not freed, unlike those the read
  // allocates.
  csgMergeDef m = {3, rows};
  std::string once = scenekitWrite([&](FILE *f) { return csgMergeWrite(f, &m); });
  EXPECT_EQ(once.size(), 12u + csgMergeChunkSize(&m));
  // 4 bytes of count and three rows of 32 make 100, or 112 with the table's own header.
  EXPECT_EQ(csgMergeChunkSize(&m), 4 + 32 * 3);
  csgMergeDef back;
  ASSERT_TRUE(scenekitRead(once, [&](FILE *f, chunkHeaderDef *h) { return csgMergeRead(f, h, &back); }));
  std::string twice = scenekitWrite([&](FILE *f) { return csgMergeWrite(f, &back); });
  EXPECT_EQ(once, twice);
  memFree(back.rows);
}

}  // namespace
