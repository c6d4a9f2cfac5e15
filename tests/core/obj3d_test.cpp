// Mesh records: faces, copy, free, planes, bounding sphere, transform, dump
// and the validator.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "meshkit.h"
#include "obj3d.h"
#include "testkit.h"
#include "topoint.h"
#include "zvmem.h"

namespace {

// Checks the mesh record and what hangs from it: faces with corner lists, texture groups and
// material slots, saved positions, planes, bounding spheres, copies, the text dump and the
// validator. A typical test takes a meshkit mesh, alters fields by hand, calls one routine and
// compares the record. Corner lists, texture groups and saved positions belong to one mesh, while
// materials and pyramids are shared by address. Slot and memory counts span the whole process, so
// tests compare them with a count taken earlier and undo limits or failures they switch on.
class Obj3dTest : public MeshTest {};

TEST_F(Obj3dTest, FixturesAreValid)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    obj3dDef *m = meshkitFixtures[i].make();
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, meshkitFixtures[i].euler)) << meshkitFixtures[i].name;
    obj3dFree(m);
  }
  obj3dDef *t = meshkitTagged();
  EXPECT_TRUE(meshkitValidate(t, MESHKIT_TAGS));
  obj3dFree(t);
}

TEST_F(Obj3dTest, NewFacesHoldTheDefaults)
{
  // A count of zero gives NULL and not an empty block, so a caller cannot take NULL alone as lack
  // of memory.
  EXPECT_EQ(face3dArrayNew(0), nullptr);
  face3dDef *f = face3dArrayNew(3);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(f[i].nbPoints, 0);
    EXPECT_EQ(f[i].vertexIndexes, nullptr);
    EXPECT_EQ(f[i].normalIndexes, nullptr);
    // An index of -1 stands for no map, since 0 is a real texture index.
    EXPECT_EQ(face3dTextureIndex(&f[i]), -1);
    EXPECT_EQ(face3dGlossIndex(&f[i]), -1);
    EXPECT_EQ(face3dBumpIndex(&f[i]), -1);
    EXPECT_EQ(face3dAlphaIndex(&f[i]), -1);
    EXPECT_EQ(face3dAmbient(&f[i]), 180);
    EXPECT_EQ(face3dDiffuse(&f[i]), 70);
    EXPECT_EQ(face3dSpecular(&f[i]), 0);
    EXPECT_EQ(f[i].red + f[i].green + f[i].blue, 3 * 255);
    EXPECT_EQ(f[i].colorIndex, 215);
    EXPECT_EQ(face3dMaterial(&f[i]), &defaultMat);
    EXPECT_EQ(f[i].drawFunc, draw3dFaceFlat);
    EXPECT_EQ(face3dHidden(&f[i]) + f[i].mark + f[i].spare, 0);
  }
  memFree(f);
}

// A face names its material by a slot: the same address always gives the
// same slot, so copies by value and deep copies name the same material, and
// what two faces name compares as addresses.
TEST_F(Obj3dTest, MaterialSlotsNameAddressesOneToOne)
{
  obj3dDef *m = meshkitCube();
  ASSERT_GE(m->nbFaces, 4);
  rawMaterialDef *red = rawMaterialCopy(&defaultMat), *blue = rawMaterialCopy(&defaultMat);
  ASSERT_TRUE(red && blue);
  // Taken after both copies exist: a material gets its slot when a face first names it, not when
  // it is made. The four calls below therefore add two, one for red, used twice, and one for blue;
  // the smooth default already has its own.
  int taken = rawMaterialSlotsTaken();
  EXPECT_TRUE(face3dSetMaterial(&m->faces[0], red));
  EXPECT_TRUE(face3dSetMaterial(&m->faces[1], blue));
  EXPECT_TRUE(face3dSetMaterial(&m->faces[2], red));
  EXPECT_TRUE(face3dSetMaterial(&m->faces[3], &defaultSmoothMat));
  EXPECT_EQ(rawMaterialSlotsTaken(), taken + 2) << "one slot per address";
  // The whole word is compared, hidden flag included, so this works only while both flags are
  // equal and has to come before face 2 is hidden.
  EXPECT_EQ(m->faces[0].matHidden, m->faces[2].matHidden);
  EXPECT_NE(m->faces[0].matHidden, m->faces[1].matHidden);
  face3dSetHidden(&m->faces[2], 1);
  face3dDef byValue = m->faces[2];
  obj3dDef *copy = obj3dCopy(m);
  ASSERT_NE(copy, nullptr);
  const rawMaterialDef *want[4] = {red, blue, red, &defaultSmoothMat};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(face3dMaterial(&m->faces[i]), want[i]) << i;
    EXPECT_EQ(face3dMaterial(&copy->faces[i]), want[i]) << i;
    EXPECT_EQ(face3dHidden(&copy->faces[i]), i == 2) << i;
  }
  EXPECT_EQ(face3dMaterial(&byValue), red);
  face3dCopyMaterial(&copy->faces[1], &copy->faces[2]);  // the material, not the flag
  EXPECT_EQ(face3dMaterial(&copy->faces[1]), red);
  EXPECT_FALSE(face3dHidden(&copy->faces[1]));
  // An all-zero record reads as having no material, so slot value 0 must never be given to a real
  // one.
  face3dDef zeroed;
  memset(&zeroed, 0, sizeof zeroed);
  EXPECT_EQ(face3dMaterial(&zeroed), nullptr);
  EXPECT_TRUE(face3dSetMaterial(&zeroed, NULL));
  EXPECT_EQ(face3dMaterial(&zeroed), nullptr);

  // A freed material gives its slot up; while slots never handed out remain,
  // the next material gets one of those, so a face still naming the freed
  // one reads its old address, as a pointer would, never another material.
  uintptr_t redAt = (uintptr_t)red;
  // The mask strips the hidden flag from the shared word and leaves the slot number.
  int redSlot = m->faces[0].matHidden & FACE3D_MAT_SLOT;
  obj3dFree(copy);
  rawMaterialFree(red);
  // Faces 0 and 2 still name red, yet its slot is given up: slots follow the life of the material
  // and do not count the faces using it.
  EXPECT_EQ(rawMaterialSlotsTaken(), taken + 1);
  rawMaterialDef *green = rawMaterialCopy(&defaultMat);
  ASSERT_NE(green, nullptr);
  EXPECT_TRUE(face3dSetMaterial(&m->faces[3], green));
  EXPECT_NE(m->faces[3].matHidden & FACE3D_MAT_SLOT, redSlot);
  // Compared as an integer because red has been freed and its pointer value may no longer be used.
  EXPECT_EQ((uintptr_t)face3dMaterial(&m->faces[0]), redAt);
  EXPECT_EQ(face3dMaterial(&m->faces[3]), green);
  // The faces are moved to a built-in material first, so none is left naming blue or green when
  // they are freed.
  for (int i = 0; i < m->nbFaces; i++)
    face3dSetMaterial(&m->faces[i], &defaultMat);
  rawMaterialFree(blue);
  rawMaterialFree(green);
  EXPECT_EQ(rawMaterialSlotsTaken(), taken);
  obj3dFree(m);
}

// With every slot taken a new material is refused: the face keeps the
// material it had and says so; giving a material up frees its slot for the
// next one.
TEST_F(Obj3dTest, FullMaterialSlotsRefuseANewMaterial)
{
  face3dDef *f = face3dArrayNew(2);
  ASSERT_NE(f, nullptr);
  std::vector<rawMaterialDef *> mats;
  rawMaterialDef *first = rawMaterialCopy(&defaultMat);
  ASSERT_NE(first, nullptr);
  mats.push_back(first);
  // Asking for the slot also takes one, which is how the loop below fills the table without
  // needing a face for each material.
  int slot = rawMaterialSlot(first);
  ASSERT_GT(slot, RAW_MATERIAL_SLOT_SMOOTH);
  // The limit makes the slot of first the highest one in use, so only lower slots given back
  // earlier can still be handed out.
  rawMaterialSlotLimitForTests(slot + 1);
  // Slots given up earlier in the process go first; then the table is full.
  rawMaterialDef *refused = NULL;
  // The second condition ends the search even if no material is ever refused; the assertion after
  // the loop then reports it.
  while (!refused && (int)mats.size() < RAW_MATERIAL_SLOTS) {
    rawMaterialDef *m = rawMaterialCopy(&defaultMat);
    ASSERT_NE(m, nullptr);
    mats.push_back(m);
    if (rawMaterialSlot(m) < 0)
      refused = m;
  }
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(face3dSetMaterial(&f[0], first));
  face3dSetHidden(&f[0], 1);
  EXPECT_FALSE(face3dSetMaterial(&f[0], refused));
  EXPECT_EQ(face3dMaterial(&f[0]), first);
  EXPECT_TRUE(face3dHidden(&f[0]));
  EXPECT_TRUE(face3dSetMaterial(&f[1], &defaultSmoothMat)) << "the fixed slots are always there";

  // The face lets go of first before it is freed, so it never names a dead material.
  face3dSetMaterial(&f[0], &defaultMat);
  // Taken out of the list because it is freed here; the loop at the end would otherwise free it a
  // second time.
  mats.erase(mats.begin());
  rawMaterialFree(first);
  EXPECT_TRUE(face3dSetMaterial(&f[0], refused));
  EXPECT_EQ(face3dMaterial(&f[0]), refused);
  // Every other slot below the limit is in use, so the refused material can only get the number
  // that first gave back.
  EXPECT_EQ(f[0].matHidden & FACE3D_MAT_SLOT, slot) << "the slot given up";
  EXPECT_TRUE(face3dHidden(&f[0]));

  // Zero lifts the limit again, which later tests in the same process depend on.
  rawMaterialSlotLimitForTests(0);
  for (rawMaterialDef *m : mats)
    rawMaterialFree(m);
  memFree(f);
}

// The hidden flag shares a word with the material's slot, beside the shading
// levels: setting any one in any order keeps the others.
TEST_F(Obj3dTest, HiddenMaterialAndLevelsKeepEachOther)
{
  rawMaterialDef *own = rawMaterialCopy(&defaultMat);
  ASSERT_NE(own, nullptr);
  const rawMaterialDef *mats[] = {&defaultMat, &defaultSmoothMat, own, NULL};
  struct {
    int hidden, levels[3];
  } cases[] = {{0, {180, 70, 0}}, {1, {180, 70, 0}}, {1, {-4, 300, 70000}}, {0, {255, 256, -1}}};
  face3dDef *f = face3dArrayNew(1);
  ASSERT_NE(f, nullptr);
  for (const rawMaterialDef *mat : mats)
    for (const auto &c : cases)
      for (int order = 0; order < 3; order++) {
        // The face first gets the opposite flag, another material and other levels, so a setter
        // that does nothing cannot pass; only the rows with own repeat the material.
        face3dSetHidden(f, !c.hidden);
        face3dSetMaterial(f, own);
        face3dSetLevels(f, 1, 2, 3);
        for (int k = 0; k < 3; k++) {
          // Rotates the three setters through 0-1-2, 1-2-0 and 2-0-1, so each of them runs first,
          // in the middle and last.
          int step = (order + k) % 3;
          if (step == 0)
            face3dSetHidden(f, c.hidden);
          else if (step == 1)
            EXPECT_TRUE(face3dSetMaterial(f, mat));
          else
            face3dSetLevels(f, c.levels[0], c.levels[1], c.levels[2]);
        }
        EXPECT_EQ(face3dHidden(f), c.hidden);
        EXPECT_EQ(face3dMaterial(f), mat);
        // Levels are neither clamped nor cut to 8 or 16 bits: -4 and 70000 must come back whole.
        for (int k = 0; k < 3; k++)
          EXPECT_EQ(face3dLevel(f, k), c.levels[k]) << k;
        // These fields are not set in the loop, so a change here means a setter wrote past its own
        // bits.
        EXPECT_EQ(f->drawFunc, draw3dFaceFlat);
        EXPECT_EQ(f->colorIndex, 215);
        EXPECT_EQ(f->mark, 0);
      }
  memFree(f);
  rawMaterialFree(own);
}

TEST_F(Obj3dTest, ReleaseFreesTheTextureGroup)
{
  face3dDef *f = face3dArrayNew(2);
  for (int i = 0; i < 2; i++) {
    // The corner count comes first because the texture group holds one texel pair per corner and
    // is sized from it.
    f[i].nbPoints = 4;
    f[i].vertexIndexes = (int *)memAlloc(4 * sizeof(int));
    f[i].normalIndexes = (int *)memAlloc(4 * sizeof(int));
  }
  face3dSetTexture(&f[0], 2);
  face3dSetMap(&f[1], FACE3D_BUMP, 1);  // maps without a texture
  EXPECT_EQ(face3dTexturePos(&f[1]), nullptr);
  for (int i = 0; i < 2; i++) {
    // Releasing frees what the face owns and resets its pointers and count, but not the record
    // itself, which is part of the array freed below.
    face3dRelease(&f[i]);
    EXPECT_EQ(f[i].tex, nullptr);
    EXPECT_EQ(face3dBumpIndex(&f[i]), -1);
    EXPECT_EQ(f[i].vertexIndexes, nullptr);
    EXPECT_EQ(f[i].normalIndexes, nullptr);
    EXPECT_EQ(face3dTexturePos(&f[i]), nullptr);
    EXPECT_EQ(face3dTextureIndex(&f[i]), -1);
    EXPECT_EQ(f[i].nbPoints, 0);
  }
  memFree(f);
}

// The texture group: made with the first map, freed with the last; a record
// copied by value shares it until it takes its own with face3dCopyMaps.
TEST_F(Obj3dTest, TheTextureGroupLivesWhileAMapIsSet)
{
  face3dDef *f = face3dArrayNew(2);
  f[0].nbPoints = 3;
  EXPECT_EQ(f[0].tex, nullptr);
  ASSERT_TRUE(face3dSetMap(&f[0], FACE3D_GLOSS, 4));
  ASSERT_NE(f[0].tex, nullptr);
  EXPECT_EQ(face3dTexturePos(&f[0]), nullptr);  // no texture: no texels to read
  ASSERT_TRUE(face3dSetTexture(&f[0], 1));
  int(*uv)[2] = face3dTexturePos(&f[0]);
  ASSERT_NE(uv, nullptr);
  // Texels start at zero even though the block already existed for the gloss map before the
  // texture was set.
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(uv[k][0] | uv[k][1], 0) << k;
  uv[2][0] = 7;
  uv[2][1] = 9;
  // After the assignment both records point at one block, so face3dCopyMaps has to give f[1] a new
  // block without freeing the old one, which f[0] still uses.
  f[1] = f[0];
  ASSERT_TRUE(face3dCopyMaps(&f[1], &f[0]));
  EXPECT_NE(f[1].tex, f[0].tex);
  EXPECT_TRUE(face3dSameMaps(&f[0], &f[1]));
  EXPECT_EQ(face3dTexturePos(&f[1])[2][1], 9);
  // The texture goes, the gloss map stays; then the last map takes the block.
  ASSERT_TRUE(face3dSetTexture(&f[0], -1));
  EXPECT_EQ(face3dGlossIndex(&f[0]), 4);
  EXPECT_EQ(face3dTexturePos(&f[0]), nullptr);
  // The gloss maps still agree; f[0] alone has lost its texture, and that is enough to make the
  // sets differ.
  EXPECT_FALSE(face3dSameMaps(&f[0], &f[1]));
  ASSERT_TRUE(face3dSetMap(&f[0], FACE3D_GLOSS, -7));  // any negative index is none
  EXPECT_EQ(f[0].tex, nullptr);
  // The texture again: zero texels, not the old ones.
  ASSERT_TRUE(face3dSetTexture(&f[1], -1));
  // The gloss map kept this block alive when the texture was removed, so the old 7 and 9 would
  // show again if setting a texture did not clear them.
  ASSERT_TRUE(face3dSetTexture(&f[1], 2));
  EXPECT_EQ(face3dTexturePos(&f[1])[2][1], 0);
  // Each map gets its own number as index, so two maps mixed up would be noticed, and index 0 has
  // to count as a map that is set.
  for (int k = 0; k < FACE3D_MAPS; k++)
    ASSERT_TRUE(face3dSetMap(&f[0], k, k));
  for (int k = 0; k < FACE3D_MAPS; k++)
    EXPECT_EQ(face3dMap(&f[0], k), k);
  // The block must survive every removal but the last, whichever maps happen to remain.
  for (int k = FACE3D_MAPS - 1; k >= 0; k--) {
    EXPECT_NE(f[0].tex, nullptr) << k;
    ASSERT_TRUE(face3dSetMap(&f[0], k, -1));
  }
  EXPECT_EQ(f[0].tex, nullptr);
  face3dClearMaps(&f[1]);
  EXPECT_EQ(f[1].tex, nullptr);
  memFree(f);
}

TEST_F(Obj3dTest, CopyIsDeepAndSharesPyramids)
{
  obj3dDef *src = meshkitTagged();
  midmapDef *pyramid = (midmapDef *)&src;  // any pointer: pyramids are never touched
  src->textures[0] = pyramid;
  src->faces[2].spare = 17;
  src->faces[3].mark = 4;
  src->vertices[5].extra.word = 0xDEADBEEF;
  // Saved positions are filled because a copy takes them along; the working arrays reserved
  // further down are filled so that there is something for the copy to leave out.
  ASSERT_TRUE(obj3dReserveSaved(src));
  src->saved[5] = {1, 2, 3};
  src->lightDist2 = 9;
  src->depthCue = 0.5f;
  ASSERT_TRUE(face3dSetMap(&src->faces[1], FACE3D_BUMP, 0));
  ASSERT_TRUE(obj3dReserveFrames(src) && obj3dReserveShades(src) && obj3dReserveWorldNorms(src) &&
              obj3dReserveEyes(src) && obj3dReserveWorlds(src));
  obj3dDef *c = obj3dCopy(src);
  ASSERT_NE(c, nullptr);
  // The 2 is vertices minus edges plus faces: 8 - 12 + 6 for a closed cube.
  EXPECT_TRUE(meshkitValidate(c, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  EXPECT_NE(c->textures, src->textures);
  EXPECT_EQ(c->textures[0], pyramid);
  EXPECT_EQ(c->faces[2].spare, 17);
  EXPECT_EQ(c->faces[3].mark, 4);
  EXPECT_EQ(c->vertices[5].extra.word, 0xDEADBEEFu);
  ASSERT_NE(obj3dVertexSaved(c, 5), nullptr);  // saved positions travel with the mesh
  EXPECT_EQ(obj3dVertexSaved(c, 5)->y, 2);
  EXPECT_EQ(c->lightDist2, 0);  // pipeline working fields are not copied
  EXPECT_EQ(c->depthCue, 0);
  EXPECT_EQ(c->frames, nullptr);  // nor is the per-face working storage
  EXPECT_EQ(c->shades, nullptr);
  EXPECT_EQ(c->worldNorms, nullptr);
  EXPECT_EQ(c->nbFrames + c->nbShades + c->nbWorldNorms, 0);
  EXPECT_EQ(c->eyes, nullptr);  // nor the per-vertex one
  EXPECT_EQ(c->worlds, nullptr);
  EXPECT_EQ(c->nbEyes + c->nbWorlds, 0);
  EXPECT_EQ(c->nbBoundSpheres, 1);
  EXPECT_EQ(c->boundRadii[0], src->boundRadii[0]);
  // Each list and texture group must be a block of its own with equal contents, because either
  // mesh may be edited or freed first.
  for (int i = 0; i < c->nbFaces; i++) {
    EXPECT_NE(c->faces[i].vertexIndexes, src->faces[i].vertexIndexes);
    EXPECT_NE(c->faces[i].normalIndexes, src->faces[i].normalIndexes);
    EXPECT_NE(face3dTexturePos(&c->faces[i]), face3dTexturePos(&src->faces[i]));
    EXPECT_NE(c->faces[i].tex, src->faces[i].tex);
    EXPECT_TRUE(face3dSameMaps(&c->faces[i], &src->faces[i])) << i;
  }
  EXPECT_EQ(face3dBumpIndex(&c->faces[1]), 0);
  for (int i = 0; i < c->nbEdges; i++) {
    EXPECT_EQ(c->edges[i].face0, src->edges[i].face0);
    EXPECT_EQ(c->edges[i].face1, src->edges[i].face1);
  }
  obj3dFree(c);
  // Checked after the copy is gone: a block shared by mistake would have been freed with it and
  // spoil the source.
  EXPECT_TRUE(meshkitValidate(src, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  src->textures[0] = NULL;
  obj3dFree(src);
  EXPECT_EQ(obj3dCopy(NULL), nullptr);
  obj3dFree(NULL);

  obj3dDef *empty = obj3dNew();
  // An empty mesh copies to a valid empty mesh, not to NULL, which is kept for a missing source.
  c = obj3dCopy(empty);
  EXPECT_TRUE(meshkitValidate(c));
  obj3dFree(c);
  obj3dFree(empty);
}

// Saved positions (rest shapes): made zero on demand, grown with the
// vertices keeping what they hold, copied with the mesh and not freed with
// the pipeline's working storage; no memory leaves the ones there were.
TEST_F(Obj3dTest, SavedPositionsTravelWithTheMesh)
{
  static_assert(sizeof(vertex3dDef) == 16, "a vertex holds its coordinates and word only");
  obj3dDef *m = meshkitCube();
  EXPECT_EQ(obj3dVertexSaved(m, 0), nullptr);
  // Without saved positions this reader gives zeros, while obj3dVertexSaved gives NULL; callers
  // choose whether absence matters to them.
  EXPECT_EQ(obj3dSavedPosition(m, 0).x, 0.0f);
  ASSERT_TRUE(obj3dReserveSaved(m));
  ASSERT_EQ(m->nbSaved, 8);
  EXPECT_EQ(m->saved[7].z, 0.0f);
  m->saved[7] = {4, 5, 6};
  vertex3dDef extra[2] = {};
  // Adding points grows the vertices to 10 but leaves the saved array at 8, so the two counts
  // differ until the next reserve.
  ASSERT_TRUE(topoAppendPoints(&m->vertices, &m->nbVertices, extra, 2));
  EXPECT_EQ(obj3dVertexSaved(m, 9), nullptr);  // not grown yet
  // Makes the next allocation fail, and 0 ends that. The array has to stay whole at 8 entries, so
  // it may be replaced only once the larger one exists.
  memFailNth(1);
  EXPECT_FALSE(obj3dReserveSaved(m));
  memFailNth(0);
  EXPECT_EQ(m->nbSaved, 8);
  EXPECT_EQ(m->saved[7].y, 5.0f);
  ASSERT_TRUE(obj3dReserveSaved(m));
  EXPECT_EQ(m->nbSaved, 10);
  EXPECT_EQ(m->saved[7].y, 5.0f);
  EXPECT_EQ(obj3dSavedPosition(m, 9).x, 0.0f);
  ASSERT_TRUE(obj3dReserveEyes(m));
  EXPECT_EQ(m->nbEyes, 10);
  // Eye positions can be computed again and go with the working storage; saved positions cannot,
  // and the copy below shows they stayed.
  obj3dFreeWorkspace(m);
  EXPECT_EQ(m->eyes, nullptr);
  EXPECT_EQ(obj3dVertexEye(m, 0), nullptr);
  obj3dDef *c = obj3dCopy(m);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->nbSaved, 10);
  EXPECT_NE(c->saved, m->saved);
  EXPECT_EQ(obj3dSavedPosition(c, 7).z, 6.0f);
  // One past the last entry and -1 are the nearest indexes outside, and both give NULL instead of
  // reading the array.
  EXPECT_EQ(obj3dVertexSaved(c, 10), nullptr);
  EXPECT_EQ(obj3dVertexSaved(c, -1), nullptr);
  obj3dFree(c);
  obj3dFree(m);
}

// A copy takes its corner lists from one pool, yet each list stays a block
// of its own: an editor frees or replaces one, and the pool goes with the last.
TEST_F(Obj3dTest, CopiedCornerListsAreFreedOneByOne)
{
  obj3dDef *src = meshkitTagged();
  int64_t live = memLiveBlocks(), pools = memLivePools();
  obj3dDef *c = obj3dCopy(src);
  ASSERT_NE(c, nullptr);
  // One pool serves the corner lists of the whole copy, however many faces it has.
  EXPECT_EQ(pools + 1, memLivePools());
  for (int i = 0; i < c->nbFaces; i++) {
    EXPECT_TRUE(memIsLive(c->faces[i].vertexIndexes)) << i;
    EXPECT_TRUE(!c->faces[i].normalIndexes || memIsLive(c->faces[i].normalIndexes)) << i;
  }
  int n = c->faces[0].nbPoints;
  // Swaps one pooled list for an ordinary block, as an editor would, so the copy now mixes both
  // kinds and freeing it has to cope with each.
  int *fresh = (int *)memAlloc(n * (int64_t)sizeof(int));
  memcpy(fresh, c->faces[0].vertexIndexes, (size_t)n * sizeof(int));
  memFree(c->faces[0].vertexIndexes);
  c->faces[0].vertexIndexes = fresh;
  // Leaves a face without corners or lists in the mesh, which the second copy also has to handle.
  face3dRelease(&c->faces[1]);
  obj3dDef *again = obj3dCopy(c);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->faces[0].vertexIndexes[n - 1], src->faces[0].vertexIndexes[n - 1]);
  obj3dFree(c);
  // The first copy's pool has gone although two of its lists left early, so only the newer pool is
  // still counted.
  EXPECT_EQ(pools + 1, memLivePools()) << "the second copy's";
  obj3dFree(again);
  EXPECT_EQ(pools, memLivePools());
  // With both copies freed the block count is back at its start, so nothing leaked, the swapped
  // list included.
  EXPECT_EQ(live, memLiveBlocks());
  obj3dFree(src);
}

TEST_F(Obj3dTest, FacePlanes)
{
  obj3dDef *m = meshkitCube();
  vec3dDef centre = {0.5f, 0.5f, 0.5f};
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    EXPECT_NEAR(vec3dLength(&f->norm), 1, 1e-6);
    vec3dDef fc = {0, 0, 0};
    // Averages the four corners into the face centre. From the cube's centre it lies half a unit
    // away, so its product with an outward unit normal is +0.5, and -0.5 if the normal pointed
    // inward.
    for (int k = 0; k < 4; k++)
      vec3dAdd(&fc, &fc, &m->vertices[f->vertexIndexes[k]]);
    vec3dScale(&fc, 0.25f);
    vec3dSub(&fc, &fc, &centre);
    EXPECT_NEAR(vec3dDot(&fc, &f->norm), 0.5f, 1e-6) << "face " << i << " faces outward";
    // Fixes the sign of D: it equals the normal times a point of the plane, not the negative of
    // that product.
    for (int k = 0; k < 4; k++)
      EXPECT_NEAR(vec3dDot(&f->norm, &m->vertices[f->vertexIndexes[k]]), f->D, 1e-6);
  }
  obj3dFree(m);

  // Collinear corners: a zero normal and the old D.
  obj3dDef *line = meshkitBuild({0, 0, 0, 1, 1, 1, 2, 2, 2}, {{0, 1, 2}});
  // The seeded values tell a normal that was cleared and a D that was kept from fields that were
  // zero all along.
  line->faces[0].norm.x = 1;
  line->faces[0].D = 5;
  face3dComputePlane(line, &line->faces[0]);
  EXPECT_EQ(line->faces[0].norm.x, 0);
  EXPECT_EQ(line->faces[0].norm.y, 0);
  EXPECT_EQ(line->faces[0].norm.z, 0);
  EXPECT_EQ(line->faces[0].D, 5);
  // An index outside the vertices is treated the same way, never read.
  line->faces[0].vertexIndexes[1] = 99;
  line->faces[0].norm.z = 1;
  face3dComputePlane(line, &line->faces[0]);
  EXPECT_EQ(line->faces[0].norm.z, 0);
  EXPECT_EQ(line->faces[0].D, 5);
  obj3dFree(line);
}

TEST_F(Obj3dTest, NormalizePlanesPassesOverZeroNormals)
{
  obj3dDef *m = meshkitGrid(3, 1);
  // All three normals start at zero, so face 1 also goes through the routine as a face to be
  // passed over.
  for (int i = 0; i < 3; i++)
    m->faces[i].norm = {};
  m->faces[0].D = 7;
  m->faces[2].norm.z = -4;  // set from outside, not unit
  m->faces[2].D = 3;
  obj3dNormalizeFacePlanes(m);
  EXPECT_EQ(m->faces[0].D, 7);
  EXPECT_EQ(m->faces[0].norm.z, 0);
  // The normal is divided by its length 4. D becomes 0 and not 3 / 4, so it is taken from a corner
  // of the flat grid and not scaled along with the normal.
  EXPECT_EQ(m->faces[2].norm.z, -1);
  EXPECT_EQ(m->faces[2].D, 0);
  obj3dFree(m);
}

TEST_F(Obj3dTest, BoundingSphere)
{
  struct {
    std::vector<float> xyz;
    vec3dDef centre;
    float radius;
  } cases[] = {
      {{}, {0, 0, 0}, 0},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{-1, 0, 0, 3, 2, 0}, {1, 1, 0}, sqrtf(5)},
      // x pair (0,0,0)-(4,0,0) chosen; (2,3,0) then grows the sphere.
      {{0, 0, 0, 4, 0, 0, 2, 3, 0}, {2, 0.5f, 0}, 2.5f},
  };
  // In the last case the first sphere has centre (2, 0, 0) and radius 2. The point (2, 3, 0) lies
  // 3 away, so the radius grows to (2 + 3) / 2 = 2.5 and the centre moves 0.5 towards the point.
  for (auto &c : cases) {
    obj3dDef *m = meshkitBuild(c.xyz, {});
    // A stale count that the routine has to bring back to the single sphere it computes.
    m->nbBoundSpheres = 3;
    EXPECT_EQ(obj3dComputeBoundSphere(m), m);
    EXPECT_EQ(m->nbBoundSpheres, 1);
    EXPECT_NEAR(m->boundCentres[0].x, c.centre.x, 1e-6);
    EXPECT_NEAR(m->boundCentres[0].y, c.centre.y, 1e-6);
    EXPECT_NEAR(m->boundCentres[0].z, c.centre.z, 1e-6);
    EXPECT_NEAR(m->boundRadii[0], c.radius, 1e-6);
    obj3dFree(m);
  }
  for (int i = 0; i < meshkitNbFixtures; i++) {
    obj3dDef *m = meshkitFixtures[i].make();
    for (int v = 0; v < m->nbVertices; v++) {
      vec3dDef d;
      vec3dSub(&d, &m->vertices[v], &m->boundCentres[0]);
      // The factor allows for rounding, since a vertex that set the radius lies right on the
      // sphere.
      EXPECT_LE(vec3dLength(&d), m->boundRadii[0] * 1.000001f) << meshkitFixtures[i].name;
    }
    obj3dFree(m);
  }
}

TEST_F(Obj3dTest, UpdateGeometryForgetsEdgesWithoutFreeing)
{
  obj3dDef *m = meshkitCube();
  // The update clears the mesh's pointer without freeing the array, so the caller must keep its
  // own pointer or lose the block.
  segmentDef *edges = m->edges;
  // A cleared normal that comes back shows that the planes were computed again.
  m->faces[0].norm = {};
  EXPECT_EQ(obj3dUpdateGeometry(m), m);
  EXPECT_EQ(m->nbEdges, 0);
  EXPECT_EQ(m->edges, nullptr);
  EXPECT_NE(m->faces[0].norm.z, 0);
  EXPECT_TRUE(memIsLive(edges));
  memFree(edges);
  obj3dFree(m);
}

TEST_F(Obj3dTest, BoxAndCentroid)
{
  obj3dDef *m = meshkitBox(-1, 2, -3, 4, 5, 6);
  vec3dDef lo, hi, c;
  obj3dBoundingBox(m, &lo, &hi);
  EXPECT_TRUE(lo.x == -1 && lo.y == 2 && lo.z == -3);
  EXPECT_TRUE(hi.x == 4 && hi.y == 5 && hi.z == 6);
  obj3dCentroid(m, &c);
  EXPECT_TRUE(c.x == 1.5f && c.y == 3.5f && c.z == 1.5f);
  obj3dFree(m);
  obj3dDef *e = obj3dNew();
  // Filled with 9 beforehand, so the zeros for an empty mesh must have been written by the calls.
  lo = hi = c = {9, 9, 9};
  obj3dBoundingBox(e, &lo, &hi);
  obj3dCentroid(e, &c);
  EXPECT_TRUE(lo.x == 0 && hi.z == 0 && c.y == 0);
  obj3dFree(e);
}

TEST_F(Obj3dTest, TransformMovesVerticesTurnsNormalsAndRecomputes)
{
  obj3dDef *m = meshkitTagged();
  // The normals are cleared except for one along x, so the direction after the turn is easy to
  // predict.
  for (int i = 0; i < m->nbNormals; i++)
    m->normals[i] = {};
  m->normals[0].x = 1;
  mat3dDef t;
  vec3dDef z = {0, 0, 1};
  mat3dFromAxisAngle(&z, 90, &t);
  mat3dScale(&t, 3, 3, 3);
  // Entry 3 is the x translation. It is set last, so the scale cannot act on it.
  t.m[3] = 10;
  obj3dTransform(m, &t);
  EXPECT_NEAR(m->vertices[1].x, 10, 1e-5);  // (1, 0, 0) -> (0, 3, 0) + (10, 0, 0)
  EXPECT_NEAR(m->vertices[1].y, 3, 1e-5);
  // The normal goes from (1, 0, 0) through (0, 3, 0) to (0, 1, 0): the shift by 10 does not touch
  // it and the scale is divided out.
  EXPECT_NEAR(m->normals[0].y, 1, 1e-6);  // turned and renormalised
  EXPECT_NEAR(vec3dLength(&m->normals[0]), 1, 1e-6);
  EXPECT_NEAR(m->faces[1].D, 3, 1e-5);     // top face: z = 3
  vec3dDef far;
  vec3dSub(&far, &m->vertices[7], &m->boundCentres[0]);  // (1,1,1) -> (7, 3, 3)
  EXPECT_EQ(m->nbBoundSpheres, 1);
  EXPECT_LE(vec3dLength(&far), m->boundRadii[0] * 1.000001f);
  // The moved cube spans 7 to 10 in x, so a centre above 7 can come only from a sphere computed
  // after the move.
  EXPECT_GT(m->boundCentres[0].x, 7);
  obj3dFree(m);
}

TEST_F(Obj3dTest, DropNormals)
{
  obj3dDef *m = meshkitTagged();
  obj3dDropNormals(m);
  EXPECT_EQ(m->nbNormals, 0);
  EXPECT_EQ(m->normals, nullptr);
  for (int i = 0; i < m->nbFaces; i++) {
    EXPECT_EQ(m->faces[i].normalIndexes, nullptr);
    // Faces go back to the flat routine, because without normal indexes there is nothing to shade
    // smoothly from.
    EXPECT_EQ(m->faces[i].drawFunc, draw3dFaceFlat);
  }
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  obj3dFree(m);
}

TEST_F(Obj3dTest, DumpText)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{0, 1, 2}, {2, 1, 3}});
  m->nbNormals = 1;
  m->normals = (vertex3dDef *)memCalloc(1, sizeof(vertex3dDef));
  m->normals[0].z = 1;
  // Zeroed indexes make all three corners of face 1 use normal 0, the only one there is.
  m->faces[1].normalIndexes = (int *)memCalloc(3, sizeof(int));
  FILE *f = tmpfile();
  face3dDump(f, 1, m);
  std::string s = testFileBytes(f);
  fclose(f);
  // An edge with one face names it twice, as in [1, 1], while edge 1-2 belongs to both triangles
  // and shows [0, 1]. D is 0 because the mesh lies in the plane z = 0.
  EXPECT_EQ(s,
            "face 1: nbPoints =3\n  pt=(0, 1, 0)->(1, 0, 0)->(1, 1, 0)->"
            "\n  norm=(0, 0, 1)->(0, 0, 1)->(0, 0, 1)->"
            "\n  face.norm = (0, 0, 1)\n  D=0, norm * pt[i] = "
            "\n  segs :(1, 3) [1, 1], (2, 3) [1, 1], (1, 2) [0, 1], \n");
  obj3dFree(m);
}

// Each corruption of a valid mesh, and the fault the validator names first.
TEST_F(Obj3dTest, ValidatorNamesTheFirstFault)
{
  struct {
    const char *fault;
    void (*corrupt)(obj3dDef *);
    const char *why;
  } rows[] = {
      {"vertex index", [](obj3dDef *m) { m->faces[2].vertexIndexes[1] = 8; }, "face 2 corner 1: vertex 8 outside 0..7"},
      {"negative vertex", [](obj3dDef *m) { m->faces[0].vertexIndexes[0] = -1; }, "face 0 corner 0: vertex -1"},
      {"normal index", [](obj3dDef *m) { m->faces[3].normalIndexes[2] = 8; }, "face 3 corner 2: normal 8 outside 0..7"},
      {"texture index", [](obj3dDef *m) { face3dSetTexture(&m->faces[1], 1); }, "face 1: texture index 1 outside 0..0"},
      {"empty texture group", [](obj3dDef *m) {
         // Built by hand because the setters free the group along with its last map and so cannot
         // produce this state.
         face3dTexDef *t = (face3dTexDef *)memCalloc(1, face3dTexBytes(m->faces[4].nbPoints));
         for (int &map : t->maps)
           map = -1;
         face3dTexSet(&m->faces[4], t);
       }, "face 4: a texture group naming no map"},
      {"two corners", [](obj3dDef *m) { m->faces[5].nbPoints = 2; }, "face 5 has 2 corners"},
      {"material", [](obj3dDef *m) { face3dSetMaterial(&m->faces[0], NULL); }, "face 0 has no material"},
      {"routine", [](obj3dDef *m) { m->faces[0].drawFunc = (draw3dFunc)99; }, "face 0: unknown routine 99"},
      {"edge lost", [](obj3dDef *m) { m->nbEdges--; }, "is missing"},
      {"edge face", [](obj3dDef *m) { m->edges[3].face1 = 6; }, "edge 3 ("},
      {"edge on another face", [](obj3dDef *m) {
         // Finds a face that does not touch edge 0; with two faces ruled out, one of the first
         // three always fits. The indexes stay in range, so only comparison with a fresh edge
         // build can show the fault.
         int a = m->edges[0].face0, b = m->edges[0].face1, f = 0;
         while (f == a || f == b)
           f++;
         m->edges[0].face0 = m->edges[0].face1 = f;
       }, "is not in a fresh build"},
      {"edge vertex", [](obj3dDef *m) { m->edges[1].vertex1 = 100; }, "edge 1: vertices"},
      {"spheres", [](obj3dDef *m) { m->nbBoundSpheres = 4; }, "4 bounding spheres"},
      {"infinite vertex", [](obj3dDef *m) { m->vertices[3].y = INFINITY; }, "vertex 3 at ("},
      {"nan vertex", [](obj3dDef *m) { m->vertices[0].z = NAN; }, "vertex 0 at ("},
      {"saved position", [](obj3dDef *m) {
         m->saved = (vec3dDef *)memCalloc(m->nbVertices, sizeof *m->saved);
         // The count has to match the vertices, so that the infinite coordinate is the only thing
         // wrong.
         m->nbSaved = m->nbVertices;
         m->saved[5].x = -INFINITY;
       }, "saved position 5 at (-inf, 0, 0)"},
      {"array", [](obj3dDef *m) {
         // The count of normals is left as it was, so the mesh claims entries for which there is
         // no array.
         memFree(m->normals);
         m->normals = NULL;
       }, "array missing"},
  };
  for (auto &row : rows) {
    // A fresh mesh for every row keeps one fault from hiding the next, as the validator reports
    // just the first it meets.
    obj3dDef *m = meshkitTagged();
    row.corrupt(m);
    char why[128];
    EXPECT_EQ(obj3dValidate(m, why, sizeof why), 0) << row.fault;
    // A row may give only part of the message, so it is searched for and not compared whole.
    EXPECT_NE(strstr(why, row.why), nullptr) << row.fault << ": " << why;
    if (!strcmp(row.fault, "two corners"))
      m->faces[5].nbPoints = 4;  // so the release frees what was made
    obj3dFree(m);
  }
  // The 8 bytes hold "no mesh" and its terminator with nothing to spare.
  char tiny[8];
  EXPECT_EQ(obj3dValidate(NULL, tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "no mesh");
  // A caller that wants only the verdict may pass no buffer with size 0.
  EXPECT_EQ(obj3dValidate(NULL, NULL, 0), 0);
}

}  // namespace
