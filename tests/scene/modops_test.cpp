// Whole-object operations: turns by any angle, placement and pivot,
// mirroring that keeps faces outward, alignment, reproducible jitter,
// deletion by selection kind, texture-slot checks and the copies kept aside
// letting go of what the scene frees.
#include <math.h>
#include <string.h>

#include "massprop.h"
#include "meshkit.h"
#include "modops.h"
#include "projrec.h"
#include "rfilter.h"
#include "scenefile.h"
#include "scenekit.h"
#include "skeleton.h"
#include "tables.h"
#include "texture.h"
#include "zvmem.h"

namespace {

class ModOpsTest : public SceneTest {
 protected:
  void SetUp() override
  {
    SceneTest::SetUp();
    trigInit();
  }
};

TEST_F(ModOpsTest, TurnsByAnyAngle)
{
  vec3dDef c = {1, 2, 3};
  struct {
    int a, b;
  } rows[] = {{-90, 270}, {450, 90}, {-720, 0}, {725, 5}};
  for (auto &r : rows)
    for (int axis = 0; axis < 3; axis++) {
      modObjDef *x = scenekitObject(meshkitCube(), "x"), *y = scenekitObject(meshkitCube(), "y");
      int ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
      ax[axis] = r.a;
      bx[axis] = r.b;
      modObjRotate(x, ax[0], ax[1], ax[2], &c);
      modObjRotate(y, bx[0], bx[1], bx[2], &c);
      for (int v = 0; v < 8; v++)
        ASSERT_EQ(memcmp(&x->mesh.vertices[v], &y->mesh.vertices[v], 12), 0) << r.a << " axis " << axis;
      EXPECT_EQ(memcmp(&x->def.matrix, &y->def.matrix, sizeof(mat3dDef)), 0);
    }
}

TEST_F(ModOpsTest, PlacementAndPivot)
{
  modObjDef *o = scenekitObject(meshkitCube(), "o");
  o->pivot.x = 0.5f;
  modObjTranslate(o, 1, 2, 3);
  EXPECT_EQ(o->def.matrix.m[3], 1.0f);
  EXPECT_EQ(o->def.matrix.m[7], 2.0f);
  EXPECT_EQ(o->def.matrix.m[11], 3.0f);
  EXPECT_EQ(o->pivot.x, 1.5f);
  EXPECT_EQ(o->center.z, 3.5f);
  modObjTranslate(o, 1, 0, 0);
  EXPECT_EQ(o->def.matrix.m[3], 2.0f);
  modObjApplyMatrix(o);
  EXPECT_EQ(o->pivot.x, 2.5f);  // never moved by the placement
  EXPECT_EQ(o->mesh.vertices[0].x, 4.0f);
  EXPECT_EQ(o->def.matrix.m[3], 2.0f);
  vec3dDef c = {0, 0, 0};
  modObjScale(o, 2, 1, 1, &c);
  EXPECT_EQ(o->mesh.vertices[0].x, 8.0f);
  EXPECT_EQ(o->def.matrix.m[0], 2.0f);

  // The skeleton moves with the object, its end point with it.
  o->skeleton = boneNewRoot(&o->mesh);
  ASSERT_NE(o->skeleton, nullptr);
  point3dDef start = o->skeleton->center;
  float length = o->skeleton->length;
  modObjTranslate(o, 1, 2, 3);
  EXPECT_EQ(o->skeleton->center.x, start.x + 1);
  EXPECT_EQ(o->skeleton->center.z, start.z + 3);
  EXPECT_NEAR(o->skeleton->length, length, 1e-5);
  modObjScale(o, 1, 1, 2, &c);
  EXPECT_NEAR(o->skeleton->length, 2 * length, 1e-4);
}

TEST_F(ModOpsTest, MirrorKeepsFacesOutward)
{
  for (int axis = 0; axis < 3; axis++) {
    modObjDef *o = scenekitObject(meshkitCube(), "o");
    modObjMirror(o, axis, 0.0f);
    EXPECT_NEAR(vec3dGet(&o->center, axis), -0.5f, 1e-6);
    EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES, 2));
    EXPECT_TRUE(meshkitFacesFacing(&o->mesh));
    massPropsDef *mp = obj3dMassProperties(&o->mesh, 1.0f);
    EXPECT_NEAR(mp->mass, 1.0f, 1e-5);
    massPropsFree(mp);
  }
  // Reversing turns every face inward; a second reversal restores them.
  modObjDef *o = (modObjDef *)modDoc.objects->item;
  modObjReverseFaces(&modDoc);
  EXPECT_LT(o->mesh.faces[0].norm.x + o->mesh.faces[0].norm.y + o->mesh.faces[0].norm.z, 0.0f);
  modObjReverseFaces(&modDoc);
  EXPECT_TRUE(meshkitFacesFacing(&o->mesh));
}

TEST_F(ModOpsTest, AlignTranslatesOrTurnsHalfRound)
{
  modObjDef *o = scenekitObject(meshkitCube(), "o");
  vec3dDef src = {0, 0, 0}, dst = {5, 0, 0}, up = {0, 0, 1}, down = {0, 0, -1};
  modObjAlign(o, &src, &up, &dst, &up);
  EXPECT_NEAR(o->mesh.vertices[7].x, 6.0f, 1e-6);  // (1, 1, 1) moved by 5
  EXPECT_NEAR(o->mesh.vertices[7].z, 1.0f, 1e-6);
  modObjAlign(o, &dst, &up, &dst, &down);
  EXPECT_NEAR(o->mesh.vertices[7].z, -1.0f, 1e-5);  // turned by 180 degrees
  EXPECT_NEAR(o->mesh.vertices[0].x, 5.0f, 1e-5);
  EXPECT_TRUE(meshkitFacesFacing(&o->mesh));
}

TEST_F(ModOpsTest, JitterIsReproducible)
{
  modObjDef *a = scenekitObject(meshkitCube(), "a"), *b = scenekitObject(meshkitCube(), "b");
  rand15Seed(1234);
  modObjJitter(a, 0.3f);
  rand15Seed(1234);
  modObjJitter(b, 0.3f);
  ASSERT_EQ(a->mesh.nbVertices, b->mesh.nbVertices);
  for (int v = 0; v < a->mesh.nbVertices; v++)
    EXPECT_EQ(memcmp(&a->mesh.vertices[v], &b->mesh.vertices[v], 12), 0);
  EXPECT_TRUE(meshkitValidate(&a->mesh, 0));
  int moved = 0;
  obj3dDef *cube = meshkitCube();
  for (int v = 0; v < 8; v++)
    moved += memcmp(&a->mesh.vertices[v], &cube->vertices[v], 12) != 0;
  EXPECT_GT(moved, 0);
  // Amplitude 0 moves nothing but still smooths.
  modObjDef *z = scenekitObject(meshkitCube(), "z");
  modObjJitter(z, 0.0f);
  for (int v = 0; v < 8; v++)
    EXPECT_EQ(memcmp(&z->mesh.vertices[v], &cube->vertices[v], 12), 0);
  obj3dFree(cube);
}

TEST_F(ModOpsTest, TriangulateRebuildAndDelete)
{
  modObjDef *t = scenekitObject(meshkitCube(), "t");
  modObjTriangulate(t);
  EXPECT_EQ(t->mesh.nbFaces, 12);
  modObjMeshRebuild(t);
  EXPECT_EQ(t->mesh.nbFaces, 12);
  EXPECT_TRUE(meshkitValidate(&t->mesh, MESHKIT_EDGES, 2));
  modDoc.selKind = SEL_FACES;
  modObjDeleteSelected(&modDoc);
  EXPECT_EQ(listCount(modDoc.objects), 1);
  modDoc.selKind = SEL_OBJECTS;
  modObjDeleteSelected(&modDoc);
  EXPECT_EQ(modDoc.objects, nullptr);
  EXPECT_EQ(modDoc.selection, nullptr);
}

TEST_F(ModOpsTest, TextureSlots)
{
  obj3dDef *mesh = meshkitTagged();  // slot 0 holds a NULL pyramid
  midmapDef *loose = scenekitPyramid(4, 4, 0);
  mesh->textures[0] = loose;
  modObjDropMissingTextures(mesh);
  for (int f = 0; f < mesh->nbFaces; f++) {
    EXPECT_EQ(face3dTextureIndex(&mesh->faces[f]), -1) << f;
    EXPECT_EQ(face3dTexturePos(&mesh->faces[f]), nullptr);
  }
  EXPECT_EQ(textureIsRegistered(loose), 0);
  EXPECT_EQ(textureFindUser(loose), nullptr);
  // The slot no longer names a pyramid no texture holds.
  EXPECT_EQ(mesh->textures[0], nullptr);
  mesh->textures[0] = loose;
  modObjDef *o = scenekitObject(mesh, "user");  // registers slots it does not know
  EXPECT_STREQ(textureFindUser(o->mesh.textures[0]), "user");
  EXPECT_EQ(textureIsRegistered(o->mesh.textures[0]), 1);
}

// A texture that only a projector maps, or only a mesh an object's history
// keeps, is still in use: the texture list's Delete and "Remove unused" must
// not free it under the projector or the kept mesh.
TEST_F(ModOpsTest, ProjectorMapsAreTextureUsers)
{
  obj3dDef *mesh = meshkitTagged();
  mesh->textures[0] = scenekitPyramid(4, 4, 0);
  modObjDef *user = scenekitObject(mesh, "user");
  midmapDef *mip = user->mesh.textures[0];
  textureDef *tex = NULL;
  for (listDef *n = modDoc.textures; n; n = n->next)
    if (((textureDef *)n->item)->mipmap == mip)
      tex = (textureDef *)n->item;
  ASSERT_NE(tex, nullptr);
  modObjDef *holder = scenekitObject(meshkitCube(), "holder");  // first in the object list
  txtProjDef *p = (txtProjDef *)memCalloc(1, sizeof(txtProjDef));
  holder->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  holder->projectors[0] = p;
  holder->projectorCount = 1;
  textureDef **maps[4] = {&p->texture, &p->glossTexture, &p->bumpTexture, &p->alphaTexture};
  for (int i = 0; i < 4; i++) {
    *maps[i] = tex;
    EXPECT_STREQ(textureFindUser(mip), "holder") << i;
    *maps[i] = NULL;
  }
  EXPECT_STREQ(textureFindUser(mip), "user");
  // A mesh the holder's history keeps (at its own node or a child's) comes
  // back as its mesh when a conversion is undone: the texture is in use.
  holder->def.children = (csg3dDef **)memCalloc(1, sizeof(csg3dDef *));
  holder->def.children[0] = (csg3dDef *)memCalloc(1, sizeof(csg3dDef));
  holder->def.childCount = 1;
  for (csg3dDef *node : {&holder->def, holder->def.children[0]}) {
    node->mesh = meshkitTagged();
    node->mesh->textures[0] = mip;
    EXPECT_STREQ(textureFindUser(mip), "holder") << (node == &holder->def);
    node->mesh->textures[0] = NULL;
  }
  memFree(p);
  memFree(holder->projectors);
  holder->projectors = NULL;
  holder->projectorCount = 0;
}

// New and Load free the scene's materials and textures while copies kept
// aside (undo steps, the clipboard) still name them: the copies must let go
// at once, or a material or texture made later at a freed address would be
// taken for the old one when the copy comes back.  The ring's entries wrap
// round its end.
TEST_F(ModOpsTest, ObjectsKeptAsideForgetWhatTheSceneFrees)
{
  rawMaterialDef *m = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  m->id = 2;
  m->name = memStrdup("painted");
  listAdd(&modDoc.materials, m);
  obj3dDef *mesh = meshkitTagged();
  mesh->textures[0] = scenekitPyramid(4, 4, 0);
  for (int f = 0; f < mesh->nbFaces; f++)
    face3dSetMaterial(&mesh->faces[f], m);
  modObjDef *o = scenekitObject(mesh, "kept");
  ASSERT_EQ(listCount(modDoc.textures), 1);
  modObjDef *copies[3] = {modObjDup(o), modObjDup(o), modObjDup(o)};
  modDoc.clipObject = copies[0];
  modDoc.undoStart = UNDO_RING_SIZE - 1;
  modDoc.undoCount = 2;
  for (int k = 1; k < 3; k++) {
    undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + k - 1)];
    e->objects = (undoObjectDef *)memCalloc(1, sizeof(undoObjectDef));
    e->objects[0].copy = copies[k];
    e->nObjects = 1;
  }
  EXPECT_EQ(&modDoc.undoRing[0], &modDoc.undoRing[undoRingSlot(modDoc.undoStart + 1)]);

  sceneClear(&modDoc);
  for (modObjDef *c : copies) {
    EXPECT_EQ(c->mesh.textures[0], nullptr);
    for (int f = 0; f < c->mesh.nbFaces; f++) {
      EXPECT_EQ(face3dMaterial(&c->mesh.faces[f]), &defaultMat) << f;
      EXPECT_EQ(face3dTextureIndex(&c->mesh.faces[f]), -1) << f;
    }
  }
  for (int k = 1; k < 3; k++) {
    undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + k - 1)];
    modObjFree(e->objects[0].copy);
    memFree(e->objects);
    memset(e, 0, sizeof *e);
  }
  modDoc.undoCount = 0;
}

}  // namespace
