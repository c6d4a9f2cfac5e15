// Scene objects: creation, texture registration, copies and their ownership,
// the display mesh, material merging and guide shapes.
#include <string.h>

#include <string>
#include <vector>

#include "meshkit.h"
#include "midmap.h"
#include "morph.h"
#include "projrec.h"
#include "scenekit.h"
#include "scenemat.h"
#include "skeleton.h"
#include "texture.h"

namespace {

// Checks what the scene object calls do to the shared document modDoc and who owns what
// afterwards. Most tests build a small mesh, hand it to scenekitObject and then read the
// document's lists or the object itself. The ownership test fills an object with richObject,
// copies it, frees the source and only then reads through the copy, so a pointer left into the
// source would show. Results of modObjGetMesh and modObjDup are in no document list, so the tests
// free them.
class ModObjTest : public SceneTest {};

// Walks the texture list from its head to the first exact match. The tests also use the NULL
// result, to show that a slot got no entry.
textureDef *textureNamed(const char *name)
{
  for (listDef *l = modDoc.textures; l; l = l->next)
    if (!strcmp(((textureDef *)l->item)->name, name))
      return (textureDef *)l->item;
  return NULL;
}

TEST_F(ModObjTest, NewObjectIsTheOnlySelectionWithCentreAndPivot)
{
  modObjDef *a = scenekitObject(meshkitBox(0, 0, 0, 2, 4, 6), "a");
  // Another kind is set beforehand, so the SEL_OBJECTS expected below must come from creating b.
  modDoc.selKind = SEL_FACES;
  obj3dDef *grid = meshkitGrid(2, 2);
  memFree(grid->edges);  // a mesh without edges gets them built
  grid->edges = NULL;
  grid->nbEdges = 0;
  modObjDef *b = scenekitObject(grid, "b", CSG3D_GRID);
  EXPECT_EQ(modDoc.objects->item, b);  // newest first
  EXPECT_EQ(listCount(modDoc.objects), 2);
  ASSERT_EQ(listCount(modDoc.selection), 1);
  selectionDef *s = (selectionDef *)modDoc.selection->item;
  EXPECT_EQ(s->object, b);
  EXPECT_EQ(s->face, b->mesh.faces);
  EXPECT_EQ(modDoc.selKind, SEL_OBJECTS);
  EXPECT_GT(b->mesh.nbEdges, 0);
  EXPECT_TRUE(meshkitValidate(&b->mesh, MESHKIT_EDGES));
  EXPECT_EQ(b->def.type, CSG3D_GRID);
  EXPECT_STREQ(b->def.name, "b");
  EXPECT_EQ(b->visible, 1);
  // The box runs from the origin to (2, 4, 6), so its centre is half of that, and the pivot starts
  // at the same point bit for bit.
  EXPECT_FLOAT_EQ(a->center.x, 1);
  EXPECT_FLOAT_EQ(a->center.y, 2);
  EXPECT_FLOAT_EQ(a->center.z, 3);
  EXPECT_FLOAT_EQ(a->max.z, 6);
  EXPECT_EQ(memcmp(&a->pivot, &a->center, sizeof(vec3dDef)), 0);
  EXPECT_EQ(a->mesh.faces[0].drawFunc, draw3dFaceFuncs[1][1]);  // renderer 32: true-colour flat
}

TEST_F(ModObjTest, NewObjectRegistersUnknownPyramidsOncePerSlot)
{
  midmapDef *known = scenekitPyramid(4, 4, 0);
  textureDef *entry = textureNew("known", midmapToRaster(known));
  midmapFree(known);
  listAdd(&modDoc.textures, entry);

  obj3dDef *mesh = meshkitCube();
  midmapDef *colour = scenekitPyramid(8, 4, 0);
  midmapDef *grey = scenekitPyramid(4, 8, 1);
  mesh->nbTextures = 5;
  mesh->textures = (midmapDef **)memAlloc(5 * sizeof(midmapDef *));
  // An unknown colour pyramid, one already registered, an empty slot, an unknown grey one, and
  // slot 0's pyramid again. Two of the five need a new entry, named after the object and the slot
  // number: pot0 and pot3.
  midmapDef *slots[5] = {colour, entry->mipmap, NULL, grey, colour};
  memcpy(mesh->textures, slots, sizeof slots);
  modObjDef *obj = scenekitObject(mesh, "pot");

  EXPECT_EQ(listCount(modDoc.textures), 3);  // slots 0 and 3; slot 4 shares slot 0's
  textureDef *t0 = textureNamed("pot0"), *t3 = textureNamed("pot3");
  ASSERT_NE(t0, nullptr);
  ASSERT_NE(t3, nullptr);
  EXPECT_EQ(textureNamed("pot4"), nullptr);
  EXPECT_EQ(t0->kind, TEXTURE_COLOR);
  EXPECT_EQ(t3->kind, TEXTURE_MONO);
  EXPECT_EQ(t0->raster->width, 8);
  EXPECT_EQ(t3->mipmap->kind, MIDMAP_GREY);
  EXPECT_EQ(obj->mesh.textures[0], t0->mipmap);
  EXPECT_EQ(obj->mesh.textures[1], entry->mipmap);
  EXPECT_EQ(obj->mesh.textures[2], nullptr);
  EXPECT_EQ(obj->mesh.textures[3], t3->mipmap);
  EXPECT_EQ(obj->mesh.textures[4], t0->mipmap);
}

// A name too long for the slot number is cut short before the number, so
// the slots' entries keep names of their own.
TEST_F(ModObjTest, RegisteredTexturesOfALongNameKeepTheirSlotNumbers)
{
  obj3dDef *mesh = meshkitCube();
  mesh->nbTextures = 4;
  mesh->textures = (midmapDef **)memCalloc(4, sizeof(midmapDef *));
  mesh->textures[0] = scenekitPyramid(8, 4, 0);
  mesh->textures[3] = scenekitPyramid(4, 8, 0);
  // With 511 letters there is no room left for a digit, so each entry's name is 510 letters and
  // the digit. Cutting the end off after adding the number would give slots 0 and 3 the same name.
  const std::string name(511, 'p');
  scenekitObject(mesh, name.c_str());
  EXPECT_EQ(2, listCount(modDoc.textures));
  EXPECT_NE(nullptr, textureNamed((name.substr(0, 510) + "0").c_str()));
  EXPECT_NE(nullptr, textureNamed((name.substr(0, 510) + "3").c_str()));
}

// A copy's name is its source's less the trailing digits, then the next
// number of the document's counter that no object's name has taken, also
// in a run of names; a copy made in the run counts as taken there.
TEST_F(ModObjTest, CopiesTakeTheNextFreeNumber)
{
  for (bool run : {false, true}) {
    SCOPED_TRACE(run ? "in a run" : "alone");
    modDocReset();
    modObjDef *a = scenekitObject(meshkitCube(), "Box 001");
    scenekitObject(meshkitCube(), "Box 006");
    scenekitObject(meshkitCube(), "Box 007");
    // From 5 the first copy gets 005 and the counter moves to 6. Names 006 and 007 are taken, so
    // the second copy gets 008 and the third 009, which leaves the counter at 10.
    modDoc.objectCounter = 5;
    if (run)
      modDocNamesBegin(&modDoc);
    const char *want[] = {"Box 005", "Box 008", "Box 009"};
    for (const char *w : want) {
      modObjDef *copy = modObjDupNamed(&modDoc, a);
      ASSERT_NE(nullptr, copy);
      EXPECT_STREQ(w, copy->def.name);
      listAdd(&modDoc.objects, copy);
    }
    EXPECT_EQ(10, modDoc.objectCounter);
    if (run)
      modDocNamesEnd();
  }
}

// Animation nodes and projectors stand in as small owned blocks.
animNodeDef *copyNode(const animNodeDef *, const char *)
{
  // The tests compare the block's address and not its content, so it is left unset. It comes from
  // memAlloc because freeNode gives it to memFree.
  return (animNodeDef *)memAlloc(8);
}
void freeNode(animNodeDef *n)
{
  memFree(n);
}
// Ignores its argument, which lets richObject call it with NULL for the first projector. The eight
// bytes are no real txtProjDef, so no field may be read through the result.
txtProjDef *dupProj(const txtProjDef *)
{
  return (txtProjDef *)memAlloc(8);
}
void freeProj(txtProjDef *p)
{
  memFree(p);
}

// An object with history, a texture, a skeleton of three bones, a sequence
// whose keyframe names every bone, a morph target, a projector and texts.
modObjDef *richObject()
{
  obj3dDef *mesh = meshkitCube();
  mesh->nbTextures = 1;
  mesh->textures = (midmapDef **)memAlloc(sizeof(midmapDef *));
  mesh->textures[0] = scenekitPyramid(4, 4, 0);
  modObjDef *obj = scenekitObject(mesh, "rich");
  // Differs from 0, so the copy test can see that a copy does not take over its source's pivot.
  obj->pivot.x = 5;
  csg3dPushMesh(CSG3D_MESH, CSG3D_OP_EDIT, obj);
  boneDef *root = (boneDef *)memCalloc(1, sizeof(boneDef));
  root->name = memStrdup("root");
  root->nbVertices = 2;
  root->vertexIndexes = (int *)memAlloc(2 * sizeof(int));
  root->weights = (float *)memAlloc(2 * sizeof(float));
  root->vertexIndexes[0] = 0;
  root->vertexIndexes[1] = 7;
  root->weights[0] = root->weights[1] = 1;
  root->nbSons = 2;
  root->sons = (boneDef **)memCalloc(2, sizeof(boneDef *));
  for (int i = 0; i < 2; i++) {
    root->sons[i] = (boneDef *)memCalloc(1, sizeof(boneDef));
    root->sons[i]->father = root;
    root->sons[i]->name = memStrdup(i ? "b" : "a");
  }
  obj->skeleton = root;
  sequenceDef *seq = sequenceNew("walk");
  keyframeDef *key = (keyframeDef *)memCalloc(1, sizeof(keyframeDef));
  // The keyframe's root and joints point into the object's skeleton. A copy has to redirect them
  // to its own bones, or they would dangle once the source is freed.
  key->root = root;
  key->nbJoints = 3;
  key->joints = (jointDef **)memCalloc(3, sizeof(jointDef *));
  // This order fixes the joint numbers the copy test relies on: 0 is the root, 1 is a, 2 is b.
  boneDef *bones[3] = {root, root->sons[0], root->sons[1]};
  for (int i = 0; i < 3; i++) {
    key->joints[i] = (jointDef *)memCalloc(1, sizeof(jointDef));
    key->joints[i]->bone = bones[i];
  }
  seq->nbKeyframes = 1;
  seq->keyframes = (keyframeDef **)memAlloc(sizeof(keyframeDef *));
  seq->keyframes[0] = key;
  sequenceListAdd(&obj->sequences, seq);
  obj->morphCount = 1;
  obj->morphs = (morphTargetDef **)memCalloc(1, sizeof(morphTargetDef *));
  obj->morphs[0] = (morphTargetDef *)memCalloc(1, sizeof(morphTargetDef));
  obj->morphs[0]->name = memStrdup("smile");
  obj->morphs[0]->count = 1;
  obj->morphs[0]->indices = (int *)memCalloc(1, sizeof(int));
  obj->morphs[0]->deltas = (point3dDef *)memCalloc(1, sizeof(point3dDef));
  obj->projectorCount = 1;
  obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  obj->projectors[0] = dupProj(NULL);
  obj->animNode = copyNode(NULL, NULL);
  obj->povText = memStrdup("pov");
  obj->ribText = memStrdup("rib");
  obj->displayMesh = meshkitTetra();
  return obj;
}

TEST_F(ModObjTest, CopyOwnsEverythingAndOutlivesItsSource)
{
  // The hooks must be in place before modObjDup meets the node and the projector. Copy and free go
  // in as pairs that use the same allocator.
  sceneHooks.animNodeCopy = copyNode;
  sceneHooks.animNodeFree = freeNode;
  sceneHooks.txtProjDup = dupProj;
  sceneHooks.txtProjFree = freeProj;
  modObjDef *src = richObject();
  modObjDef *copy = modObjDup(src);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->visible, 1);
  EXPECT_EQ(copy->displayMesh, nullptr);
  EXPECT_EQ(copy->pivot.x, 0);
  EXPECT_EQ(copy->mesh.textures[0], src->mesh.textures[0]);  // textures are shared
  EXPECT_NE(copy->mesh.vertices, src->mesh.vertices);
  EXPECT_NE(copy->skeleton, src->skeleton);
  EXPECT_NE(copy->def.children[0]->mesh, src->def.children[0]->mesh);
  EXPECT_NE(copy->morphs[0], src->morphs[0]);
  EXPECT_NE(copy->projectors[0], src->projectors[0]);
  EXPECT_NE(copy->animNode, src->animNode);
  EXPECT_NE(copy->povText, src->povText);

  // Free the source (the document's list holds it), then use the copy.
  listRemove(&modDoc.objects, src);
  // Creating src selected it, so the selection would otherwise keep a pointer to the freed object.
  selectionClear(&modDoc);
  modObjFree(src);
  // From here on the source is gone: the joints must lead to the copy's root and its two sons, and
  // a son's father to the copy's root.
  keyframeDef *key = copy->sequences.sequences[0]->keyframes[0];
  EXPECT_EQ(key->root, copy->skeleton);
  EXPECT_EQ(key->joints[0]->bone, copy->skeleton);
  EXPECT_EQ(key->joints[1]->bone, copy->skeleton->sons[0]);
  EXPECT_STREQ(key->joints[2]->bone->name, "b");
  EXPECT_EQ(copy->skeleton->sons[1]->father, copy->skeleton);
  EXPECT_EQ(copy->skeleton->vertexIndexes[1], 7);
  EXPECT_STREQ(copy->morphs[0]->name, "smile");
  EXPECT_STREQ(copy->def.name, "rich");
  EXPECT_EQ(copy->def.children[0]->mesh->nbVertices, 8);
  modObjFree(copy);
}

TEST_F(ModObjTest, CopyWithoutSkeletonHasNoSequences)
{
  modObjDef *obj = scenekitObject(meshkitCube(), "c");
  // Keyframes act on bones, so a sequence on an object without a skeleton has nothing to move and
  // is left out of the copy.
  sequenceListAdd(&obj->sequences, sequenceNew("orphan"));
  modObjDef *copy = modObjDup(obj);
  EXPECT_EQ(copy->sequences.nbSequences, 0);
  modObjFree(copy);
  EXPECT_EQ(modObjFree(NULL), 0);
}

TEST_F(ModObjTest, DisplayMeshBySubdivisionAndSymmetry)
{
  // The cube's face x = 0 lies on the plane through vertices 0, 2, 4.
  struct {
    // Subdividing gives one vertex for each vertex, edge and face, and four quads for each quad: 8
    // + 12 + 6 = 26 vertices and 24 faces, then 26 + 48 + 24 = 98 and 96. Mirroring drops the face
    // on the plane and shares its 4 vertices: 8 + 4 = 12 vertices, 5 + 5 = 10 faces, 20 edges. A
    // count of -1 marks a type that gives no display mesh.
    int type, level, vertices, faces;
  } cases[] = {
    {CSG3D_SDS, 0, 8, 6},
    {CSG3D_SDS, 1, 26, 24},
    {CSG3D_SDS, 2, 98, 96},
    {CSG3D_SYMMETRICAL, 0, 12, 10},
    {CSG3D_SYMMETRICAL, 3, 12, 10},
    {CSG3D_SYMMETRICAL_SDS, 0, 12, 10},
    {CSG3D_SYMMETRICAL_SDS, 1, 12 + 20 + 10, 40},
    {CSG3D_MESH, 1, -1, -1},
  };
  for (auto &c : cases) {
    modObjDef *obj = scenekitObject(meshkitCube(), "s", c.type);
    obj->def.intParams[13] = 0;
    obj->def.intParams[14] = 2;
    obj->def.intParams[15] = 4;
    obj->def.floatParams[15] = 0.01f;
    obj3dDef *m = modObjGetMesh(obj, c.level);
    if (c.vertices < 0) {
      EXPECT_EQ(m, nullptr);
      continue;
    }
    ASSERT_NE(m, nullptr) << c.type << " level " << c.level;
    EXPECT_EQ(m->nbVertices, c.vertices) << c.type << " level " << c.level;
    EXPECT_EQ(m->nbFaces, c.faces) << c.type << " level " << c.level;
    // spare names the object's own face that a display face came from, so it stays within 0 to 5
    // even in a mesh of 96 faces.
    for (int i = 0; i < m->nbFaces; i++) {
      EXPECT_GE(m->faces[i].spare, 0);
      EXPECT_LT(m->faces[i].spare, 6);
    }
    obj3dFree(m);
  }
}

TEST_F(ModObjTest, SymmetricObjectWithPlaneOutsideItsMeshGivesAPlainCopy)
{
  // Vertex 8 is one past the cube's last and -1 lies before its first; 0 given twice leaves two
  // points, which span no plane; 1 << 30 is far outside.
  int planes[][3] = {{0, 2, 8}, {-1, 2, 4}, {0, 0, 4}, {1 << 30, 0, 1}};
  for (auto &p : planes) {
    modObjDef *obj = scenekitObject(meshkitCube(), "s", CSG3D_SYMMETRICAL);
    // p has to be a reference: sizeof p is then three ints and fills intParams[13] to [15]. With a
    // plain auto it would be a pointer, and sizeof would give a pointer's size.
    memcpy(&obj->def.intParams[13], p, sizeof p);
    obj3dDef *m = modObjGetMesh(obj, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbVertices, 8);
    EXPECT_EQ(m->nbFaces, 6);
    EXPECT_EQ(m->faces[5].spare, 5);
    obj3dFree(m);
  }
}

rawMaterialDef *modobjMaterial(const char *name, int red)
{
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  // The copy has a name block of its own, which must go before the new name takes its place.
  memFree(m->name);
  m->name = memStrdup(name);
  m->diffuse[0] = (uint8_t)red;
  return m;
}

TEST_F(ModObjTest, MergeMaterialsReusesEqualOnesAndNumbersNewOnes)
{
  rawMaterialDef *red = modobjMaterial("red", 255);
  red->id = 4;
  listAdd(&modDoc.materials, &defaultMat);
  listAdd(&modDoc.materials, red);
  obj3dDef *mesh = meshkitCube();
  // One equal to red, one with red's name but another colour, and one wholly new: the name alone
  // must not make two materials count as equal.
  rawMaterialDef *sameRed = modobjMaterial("red", 255), *otherRed = modobjMaterial("red", 128), *blue = modobjMaterial("blue", 0);
  face3dSetMaterial(&mesh->faces[0], sameRed);
  face3dSetMaterial(&mesh->faces[1], otherRed);
  listDef *mats = NULL;
  listAdd(&mats, blue);
  listAdd(&mats, otherRed);
  listAdd(&mats, sameRed);
  // listAdd puts items at the head, so the list now reads NULL, sameRed, otherRed, blue. The merge
  // must step over the empty entry. New materials are numbered after the id 4 in use: otherRed
  // gets 5, blue gets 6.
  listAdd(&mats, NULL);
  modObjMergeMaterials(&modDoc, mesh, mats);
  EXPECT_EQ(face3dMaterial(&mesh->faces[0]), red);
  EXPECT_EQ(mats->next->item, nullptr);  // sameRed freed
  EXPECT_EQ(face3dMaterial(&mesh->faces[1]), otherRed);
  EXPECT_EQ(otherRed->id, 5);
  EXPECT_EQ(blue->id, 6);
  EXPECT_EQ(listCount(modDoc.materials), 4);
  EXPECT_EQ(modDoc.materials->item, blue);
  listFree(&mats);
  obj3dFree(mesh);
  listRemove(&modDoc.materials, &defaultMat);
}

// An edit of the mesh between modObjEditBegin and modObjEditEnd: a projector
// keeps covering the faces made from its faces, wherever they went, and
// each face gets its own spare value back.
TEST_F(ModObjTest, EditsCarryProjectorFacesAlong)
{
  modObjDef *obj = scenekitObject(meshkitCube(), "cube");
  obj3dDef *mesh = &obj->mesh;
  ASSERT_EQ(mesh->nbFaces, 6);
  // red records each face's old number and spare a value to be restored. Both travel with the face
  // when its position changes.
  for (int i = 0; i < 6; i++) {
    mesh->faces[i].red = (uint8_t)(10 * i);
    mesh->faces[i].spare = 100 + i;
  }
  txtProjDef *p = (txtProjDef *)memCalloc(1, sizeof(txtProjDef));
  p->faces = (int *)memAlloc(3 * sizeof(int));
  p->faces[0] = 2, p->faces[1] = 4, p->faces[2] = 5;
  p->faceCount = 3;
  obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  obj->projectors[0] = p;
  obj->projectorCount = 1;
  modObjEditDef edit;
  modObjEditBegin(&edit, &modDoc, obj);
  // Face 2 goes first, so index 0 still means the original face 0. Of the projector's faces 2, 4
  // and 5 the last two remain, and face 5 now sits at position 3.
  obj3dRemoveFace(mesh, 2);
  obj3dRemoveFace(mesh, 0);
  modObjEditEnd(&edit);
  ASSERT_EQ(mesh->nbFaces, 4);
  std::vector<int> covered;
  for (int k = 0; k < p->faceCount; k++)
    covered.push_back(mesh->faces[p->faces[k]].red);
  EXPECT_EQ(covered, (std::vector<int>{40, 50}));
  for (int i = 0; i < mesh->nbFaces; i++)
    EXPECT_EQ(mesh->faces[i].spare, 100 + mesh->faces[i].red / 10) << i;
  // A mesh that comes from elsewhere: what lies outside it goes.
  p->faces[0] = 7;
  obj->skeleton = boneNewRoot(mesh);
  // The cube has 8 vertices, so 40 is outside. weights counts it in, and dropping it takes exactly
  // one off.
  boneAddVertex(obj->skeleton, 40);
  int weights = obj->skeleton->nbVertices;
  modObjDropOutsideMesh(obj);
  EXPECT_EQ(obj->skeleton->nbVertices, weights - 1);
  ASSERT_EQ(p->faceCount, 1);
  EXPECT_EQ(p->faces[0], 3);
  memFree(p->faces);
  memFree(p);
  // The object still counts one projector, so its slot must not keep the freed address.
  obj->projectors[0] = NULL;
}

TEST_F(ModObjTest, GizmoCopiesMeshAndGuides)
{
  obj3dDef *mesh = meshkitQuad();
  point3dDef pts[3] = {};
  pts[2].x = 1;
  // The gizmo takes copies: pts lives on the stack, and mesh is still the test's to free.
  toolGizmoDef *g = toolGizmoNew(mesh, 3, pts);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->mesh, mesh);
  EXPECT_EQ(g->guideCount, 3);
  EXPECT_EQ(g->guides[2].x, 1);
  EXPECT_EQ(g->matrix.m[0], 1);
  EXPECT_EQ(toolGizmoFree(g), 1);
  EXPECT_EQ(toolGizmoFree(NULL), 0);
  obj3dFree(mesh);
}

}  // namespace
