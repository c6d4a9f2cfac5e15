// The "object3d" chunk tree: byte-exact round trips over every sub-chunk,
// the rules for optional per-face chunks and material order, and refusal of
// counts and indices the data does not back.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "csource.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "raster.h"
#include "filekit.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Checks the mesh chunk by writing meshes to memory, reading the bytes back and writing them
// again, and by feeding the reader chunks assembled by hand. writeChunk and readChunk carry the
// round trips, with fullMesh supplying a mesh that uses the optional parts. The small string
// builders nest into one another, from integers through faces to a whole object chunk, so that a
// case can spoil a single value. A read creates a new mesh even when it fails, so the caller has
// to free it in both cases.
class MeshChunkTest : public MeshTest {};

std::string writeChunk(const obj3dDef *mesh, char **names)
{
  // open_memstream allocates the buffer and sets buf and len reliably only once the stream is
  // flushed or closed. Hence the string is built after fclose, and the buffer is released with
  // free.
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  EXPECT_TRUE(obj3dChunkWrite(f, mesh, names));
  fclose(f);
  std::string s(buf, len);
  free(buf);
  // obj3dChunkSize counts the payload alone; the 12 bytes more are the header, an 8-character tag
  // and a 4-byte length. A wrong size would make readers lose their place after this chunk.
  EXPECT_EQ((size_t)obj3dChunkSize(mesh, names) + 12, s.size());
  return s;
}

// Reads bytes as one "object3d" chunk into *mesh (a new record).
int readChunk(const std::string &bytes, obj3dDef **mesh, char ***names, listDef **mats)
{
  FILE *f = testFileOf(bytes);
  chunkHeaderDef h;
  *mesh = obj3dNew();
  // The conditions stop at the first failure, so names and mats are written by the reader only if
  // the header is sound and carries the right tag.
  int ok = chunkHeaderRead(f, &h, (int64_t)bytes.size()) && chunkIs(&h, "object3d") &&
           obj3dChunkRead(f, &h, *mesh, names, mats);
  fclose(f);
  return ok;
}

rawMaterialDef *material(int id, const char *name)
{
  // A temporary record filled from zero, so fields not set here have a known value in the byte
  // comparisons. What is returned is a copy, which the caller releases with rawMaterialFree.
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = id;
  m.name = (char *)name;
  m.diffuse[0] = (uint8_t)id;
  m.shininess = 30;
  // A single material gets a value here, so that the relinking test can tell it was not mixed up
  // with another.
  m.reflexivity = id == 7 ? 9 : 0;
  m.doubleSided = 1;
  return rawMaterialCopy(&m);
}

// The tagged cube with everything a mesh chunk can carry: vertex extra words,
// edge flag bytes, per-face normals, textures with gloss, bump and alpha maps,
// a colour and a grey pyramid, two bounding spheres, four materials.
struct fullMeshDef {
  obj3dDef *mesh;
  // The faces only refer to these, so they are kept here to be freed separately. The built-in
  // smooth material is the fourth one in use and is not listed, since it must not be freed.
  rawMaterialDef *mats[3];
};

fullMeshDef fullMesh()
{
  fullMeshDef r;
  obj3dDef *m = meshkitTagged();
  // A different word for each vertex shows up any shift or swap in the list: vertex 3 has to read
  // back as 0xA1B2C303.
  for (int i = 0; i < m->nbVertices; i++)
    m->vertices[i].extra.word = 0xA1B2C300u + (uint32_t)i;
  for (int i = 0; i < m->nbEdges; i++)
    m->edges[i].attr[2] = (uint8_t)(i * 17);
  rasterDef *colour = testMarkedRaster(8, 4);
  rasterDef *greySrc = testMarkedRaster(8, 8);
  morasterDef *grey = morasterFromRaster(greySrc);
  // The array the tagged cube came with is released before a two-slot one takes its place.
  memFree(m->textures);
  m->nbTextures = 2;
  m->textures = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
  m->textures[0] = midmapNew(colour, MIDMAP_RASTER);
  m->textures[1] = midmapNewGrey(grey);
  rasterFree(colour);
  rasterFree(greySrc);
  morasterFree(grey);
  // Gloss, bump and alpha go on different faces, so that each optional index chunk is written for
  // one face and absent from the others.
  face3dSetMap(&m->faces[0], FACE3D_GLOSS, 1);
  face3dSetMap(&m->faces[1], FACE3D_BUMP, 1);
  face3dSetMap(&m->faces[2], FACE3D_ALPHA, 1);
  m->faces[3].red = 12;
  // The three levels are set together, so the current ambient and diffuse are passed back in to
  // change the specular alone.
  face3dSetLevels(&m->faces[3], face3dAmbient(&m->faces[3]), face3dDiffuse(&m->faces[3]), 40);
  m->nbBoundSpheres = 2;
  m->boundCentres[1].x = 4;
  m->boundRadii[1] = 0.25f;
  r.mats[0] = material(5, "five");
  r.mats[1] = material(7, "seven");
  r.mats[2] = material(9, "nine");
  // Face materials in order 5, 7, 5, 9, then the built-in smooth one.
  rawMaterialDef *order[6] = {r.mats[0], r.mats[1], r.mats[0], r.mats[2], &defaultSmoothMat, r.mats[2]};
  // The table has six entries, one for each face of the cube; a mesh with more faces would read
  // past it.
  for (int i = 0; i < m->nbFaces; i++)
    face3dSetMaterial(&m->faces[i], order[i]);
  r.mesh = m;
  return r;
}

void freeFull(fullMeshDef *r)
{
  // The pyramids hang on the mesh's texture array, so they go before the mesh. The materials go
  // last, once no face refers to them.
  meshFreePyramids(r->mesh);
  obj3dFree(r->mesh);
  for (rawMaterialDef *m : r->mats)
    rawMaterialFree(m);
}

TEST_F(MeshChunkTest, WriteReadWriteIsByteExactWithImagesAndWithNames)
{
  fullMeshDef full = fullMesh();
  // One entry for each of the two texture slots and a NULL to end the list. The second slot has no
  // name, which reads back as an empty string.
  char *names[3] = {(char *)"wood", NULL, NULL};
  for (int withNames = 0; withNames < 2; withNames++) {
    SCOPED_TRACE(withNames ? "names" : "images");
    // Without names the textures are written as images; with names the names are written in their
    // place.
    char **given = withNames ? names : NULL;
    std::string first = writeChunk(full.mesh, given);
    obj3dDef *back;
    char **namesBack = NULL;
    listDef *mats = NULL;
    ASSERT_TRUE(readChunk(first, &back, &namesBack, &mats));
    EXPECT_TRUE(meshkitValidate(back, MESHKIT_EDGES | MESHKIT_TAGS));
    ASSERT_EQ(back->nbTextures, 2);
    if (withNames) {
      ASSERT_NE(namesBack, nullptr);
      EXPECT_STREQ(namesBack[0], "wood");
      EXPECT_STREQ(namesBack[1], "");
      EXPECT_EQ(namesBack[2], nullptr);
      // Only names were stored, so the slot exists but holds no pyramid until something loads it.
      EXPECT_EQ(back->textures[0], nullptr);
    } else {
      EXPECT_EQ(namesBack, nullptr);
      ASSERT_NE(back->textures[0], nullptr);
      EXPECT_EQ(back->textures[0]->kind, MIDMAP_RASTER);
      EXPECT_EQ(back->textures[1]->kind, MIDMAP_GREY);
    }
    EXPECT_EQ(back->vertices[3].extra.word, 0xA1B2C303u);
    EXPECT_EQ(back->edges[2].attr[2], 34);
    EXPECT_EQ(face3dGlossIndex(&back->faces[0]), 1);
    // Face 3 has the material with id 9 and face 4 the built-in smooth one, whose id is 1.
    EXPECT_EQ(face3dMaterial(&back->faces[3])->id, 9);
    EXPECT_EQ(face3dMaterial(&back->faces[4])->id, 1);
    EXPECT_EQ(back->nbBoundSpheres, 2);
    // Comparing whole byte strings also covers the fields that are not checked one by one above.
    EXPECT_EQ(std::string(writeChunk(back, namesBack ? names : NULL)), first);
    textureNamesFree(namesBack);
    filekitFreeRead(back, &mats);
  }
  freeFull(&full);
}

// Faces name materials by slots: a chunk whose materials find none left is
// refused, nothing kept, never read back with other materials.
TEST_F(MeshChunkTest, MaterialsWithoutSlotsRefuseTheRead)
{
  fullMeshDef full = fullMesh();
  std::string bytes = writeChunk(full.mesh, NULL);
  // The refused read comes first, so the second pass also shows that the failure left nothing
  // behind that blocks a good one.
  for (int noSlot = 1; noSlot >= 0; noSlot--) {
    SCOPED_TRACE(noSlot ? "no slot left" : "slots again");
    // The limit lies just past the built-in smooth slot, so the file's own materials find no room.
    // The value 0 lifts it, and as the last pass uses 0, later tests run without a limit.
    rawMaterialSlotLimitForTests(noSlot ? RAW_MATERIAL_SLOT_SMOOTH + 1 : 0);
    obj3dDef *back;
    char **names = NULL;
    listDef *mats = NULL;
    EXPECT_EQ(readChunk(bytes, &back, &names, &mats), !noSlot);
    if (noSlot) {
      EXPECT_EQ(mats, nullptr);
      // The faces are dropped as well, since faces without their materials would be drawn with
      // wrong ones.
      EXPECT_EQ(back->nbFaces, 0);
    } else {
      EXPECT_EQ(face3dMaterial(&back->faces[3])->id, 9);
    }
    filekitFreeRead(back, &mats);
  }
  freeFull(&full);
}

TEST_F(MeshChunkTest, MaterialsAreWrittenInReverseFirstUseAndRelinkedById)
{
  fullMeshDef full = fullMesh();
  listDef *list = meshMaterialList(full.mesh);
  std::vector<int> ids;
  for (listDef *l = list; l; l = l->next)
    ids.push_back(((rawMaterialDef *)l->item)->id);
  // The faces use 5, 7, 5, 9, 1 and 9 in turn, so first use gives 5, 7, 9, 1. Putting each new
  // material at the head of the list reverses that.
  EXPECT_EQ(ids, (std::vector<int>{1, 9, 7, 5}));
  // Frees the list alone; the materials are still in use by the mesh, which is written next.
  listFree(&list);

  obj3dDef *back;
  char **names = NULL;
  listDef *mats = NULL;
  ASSERT_TRUE(readChunk(writeChunk(full.mesh, NULL), &back, &names, &mats));
  // Read at the head of the list: back in the order of first use.
  ids.clear();
  for (listDef *l = mats; l; l = l->next)
    ids.push_back(((rawMaterialDef *)l->item)->id);
  EXPECT_EQ(ids, (std::vector<int>{5, 7, 9, 1}));
  EXPECT_STREQ(face3dMaterial(&back->faces[1])->name, "seven");
  EXPECT_EQ(face3dMaterial(&back->faces[1])->reflexivity, 9);
  // Compares pointers, not ids: faces that shared a material must share one record again, not hold
  // two equal copies.
  EXPECT_EQ(face3dMaterial(&back->faces[0]), face3dMaterial(&back->faces[2]));
  EXPECT_EQ(back->faces[0].mark, 0);
  filekitFreeRead(back, &mats);
  freeFull(&full);
}

TEST_F(MeshChunkTest, OptionalFaceChunksAndDrawRows)
{
  obj3dDef *m = meshkitQuad();
  face3dDef *fc = &m->faces[0];
  face3dSetMap(fc, FACE3D_GLOSS, 2);                  // without texture: not written
  fc->drawFunc = draw3dFaceFlatRaster;  // written as its kind, read as row 1's
  fc->red = 300 & 255;
  obj3dDef *back;
  char **names = NULL;
  listDef *mats = NULL;
  ASSERT_TRUE(readChunk(writeChunk(m, NULL), &back, &names, &mats));
  // An index of -1 means no map. The face had a gloss index in memory, but nothing in the chunk
  // brings it back.
  EXPECT_EQ(face3dGlossIndex(&back->faces[0]), -1);
  EXPECT_EQ(back->faces[0].drawFunc, draw3dFaceFlat);
  // Arrays whose chunk is absent stay null, and code that uses a face has to test for that.
  EXPECT_EQ(back->faces[0].normalIndexes, nullptr);
  EXPECT_EQ(face3dTexturePos(&back->faces[0]), nullptr);
  EXPECT_EQ(back->nbNormals, 0);
  EXPECT_EQ(back->nbTextures, 0);
  filekitFreeRead(back, &mats);
  obj3dFree(m);
}

// ---- Hand-built chunks ------------------------------------------------------------

std::string be(int32_t v)
{
  return filekitBe(v);
}

std::string ints(std::initializer_list<int32_t> v)
{
  return filekitInts(v);
}

std::string vertices(int n)
{
  std::string s = be(n);
  // The constants are the bit patterns of the floats 1.0 and 2.0. Bit 0 of i selects x = 1 and bit
  // 1 selects y = 2, so three vertices are (0, 0), (1, 0) and (0, 2) at z = 0. The fourth integer
  // is the extra word.
  for (int i = 0; i < n; i++)
    s += ints({0x3F800000 * (i & 1), 0x40000000 * (i >> 1 & 1), 0, 0});
  return s;
}

std::string face(std::initializer_list<int32_t> corners, const std::string &extra = "")
{
  std::string s = be(1) + be((int32_t)corners.size());
  for (int32_t c : corners)
    s += be(c);
  // The plane is (0, 0, 1) with distance 0, which fits the flat vertices above. Any extra
  // sub-chunks follow it inside the same face.
  return testChunk("face3d  ", s + testChunk("plane3d ", ints({0, 0, 0x3F800000, 0})) + extra);
}

std::string object(const std::string &payload)
{
  return testChunk("object3d", payload);
}

std::string triangleWith(const std::string &faceExtra, const std::string &more = "")
{
  // faceExtra ends up inside the face chunk, while more follows the face list as a sub-chunk of
  // the mesh itself. The vertices come first, so that the face's corners can be checked against
  // them.
  return object(testChunk("vertLst2", vertices(3)) + testChunk("faceLst ", be(1) + face({0, 1, 2}, faceExtra)) +
                more);
}

TEST_F(MeshChunkTest, FaceListWithAStrangerKeepsThatFaceAtItsDefaults)
{
  // The count of 3 includes the unknown chunk. It uses up place 1, so the last face stays at index
  // 2 and edges that name faces by number still fit.
  std::string list = be(3) + face({0, 1, 2}) + testChunk("unknown ", "abcd") + face({2, 1, 0});
  obj3dDef *back;
  char **names = NULL;
  listDef *mats = NULL;
  ASSERT_TRUE(readChunk(object(testChunk("vertLst2", vertices(3)) + testChunk("faceLst ", list)), &back, &names,
                        &mats));
  ASSERT_EQ(back->nbFaces, 3);
  EXPECT_EQ(back->faces[1].nbPoints, 0);
  EXPECT_EQ(face3dAmbient(&back->faces[1]), 180);
  EXPECT_EQ(face3dMaterial(&back->faces[1]), &defaultMat);
  EXPECT_EQ(back->faces[2].vertexIndexes[0], 2);
  EXPECT_EQ(back->faces[0].drawFunc, draw3dFaceFlat);
  filekitFreeRead(back, &mats);
}

// Files hold the shading levels in 32 bits; a level outside a byte reads back
// exactly, survives a copy into another mesh and writes the same bytes, in the
// chunk and in the C source.
TEST_F(MeshChunkTest, ShadingLevelsOutsideAByteKeepTheirValues)
{
  // The first three values are ambient, diffuse and specular: one just above a byte, one negative
  // and one beyond 16 bits. The last three are the colour.
  std::string shade = testChunk("material", ints({300, -20, 70000, 1, 2, 3}));
  obj3dDef *back;
  char **names = NULL;
  listDef *mats = NULL;
  ASSERT_TRUE(readChunk(triangleWith(shade), &back, &names, &mats));
  const face3dDef *f = &back->faces[0];
  EXPECT_EQ(face3dAmbient(f), 300);
  EXPECT_EQ(face3dDiffuse(f), -20);
  EXPECT_EQ(face3dSpecular(f), 70000);
  // The byte copies are held to 0 to 255, so 300, -20 and 70000 become 255, 0 and 255. Packing
  // them into one number checks all three at once.
  EXPECT_EQ(f->levels[0] + f->levels[1] * 256 + f->levels[2] * 65536, 255 + 0 + 255 * 65536) << "clamped bytes";
  std::string first = writeChunk(back, NULL);
  // The original sub-chunk has to appear in the output byte for byte, so the writer takes the
  // exact levels and not the clamped bytes.
  EXPECT_NE(first.find(shade), std::string::npos);
  obj3dDef *copy = obj3dCopy(back);
  EXPECT_EQ(writeChunk(copy, NULL), first);
  obj3dDef *again;
  listDef *mats2 = NULL;
  ASSERT_TRUE(readChunk(first, &again, &names, &mats2));
  EXPECT_EQ(writeChunk(again, NULL), first);
  // Both meshes carry the same three levels and have to get the same id, so reading a file again
  // does not add another triple.
  EXPECT_EQ(again->faces[0].wideLevels, f->wideLevels) << "one id per triple";
  filekitTempDir dir("meshchunk");
  ASSERT_TRUE(cSourceExport(dir.file("t.c").c_str(), copy, "t"));
  EXPECT_NE(testReadFile(dir.file("t.c")).find("   300, -20, 70000, 0, 1, 2, 3, "), std::string::npos);
  // Levels within a byte name no exact triple.
  face3dSetLevels(&copy->faces[0], 0, 255, 7);
  EXPECT_EQ(copy->faces[0].wideLevels, 0);
  EXPECT_EQ(face3dSpecular(&copy->faces[0]), 7);
  obj3dFree(copy);
  filekitFreeRead(again, &mats2);
  // f points into this mesh, so it is freed after the last comparison that uses f.
  filekitFreeRead(back, &mats);
}

TEST_F(MeshChunkTest, LegacyListsReadWithZeroExtraWordsAndFlags)
{
  // The older vertex list has three floats for each vertex and no extra word: (1, 0, 0), (0, 1, 0)
  // and (0, 0, 1).
  std::string v = be(3) + ints({0x3F800000, 0, 0, 0, 0x3F800000, 0, 0, 0, 0x3F800000});
  // The older edge has four integers, vertex, face, vertex, face, without the fifth that holds the
  // flags.
  std::string e = be(1) + ints({0, 0, 1, 0});
  obj3dDef *back;
  char **names = NULL;
  listDef *mats = NULL;
  ASSERT_TRUE(readChunk(object(testChunk("vertLst ", v) + testChunk("faceLst ", be(1) + face({0, 1, 2})) +
                               testChunk("edgeLst ", e)),
                        &back, &names, &mats));
  EXPECT_EQ(back->nbVertices, 3);
  EXPECT_EQ(back->vertices[1].y, 1.0f);
  EXPECT_EQ(back->vertices[1].extra.word, 0u);
  ASSERT_EQ(back->nbEdges, 1);
  EXPECT_EQ(back->edges[0].face0, 0);
  EXPECT_EQ(back->edges[0].attr[0], 0);
  filekitFreeRead(back, &mats);
}

struct badCaseDef {
  const char *name;
  std::string bytes;
};

TEST_F(MeshChunkTest, CountsAndIndicesTheDataDoesNotBackAreRefused)
{
  std::string okVerts = testChunk("vertLst2", vertices(3));
  // Each entry spoils one value in an otherwise plausible chunk. For example, a vertex list claims
  // 4 vertices over the data of 3, and a sub-chunk claims 500 bytes with 20 behind it. The four
  // spheres do come with 64 bytes, 16 for each, so there the count itself has to be refused.
  const badCaseDef cases[] = {
      {"vertex index past the vertices", object(okVerts + testChunk("faceLst ", be(1) + face({0, 1, 3})))},
      {"negative vertex index", object(okVerts + testChunk("faceLst ", be(1) + face({0, -1, 2})))},
      {"normal index without that normal", triangleWith(testChunk("normIdx ", ints({0, 0, 1})),
                                                        testChunk("normLst ", be(1) + ints({0, 0, 0})))},
      {"texture index without slots", triangleWith(testChunk("textuPos", be(0) + ints({0, 0, 0, 0, 0, 0})))},
      {"negative texture index with positions", triangleWith(testChunk("textuPos", be(-1) + ints({0, 0, 0, 0, 0, 0})))},
      {"positions short of the corners", triangleWith(testChunk("textuPos", be(0) + ints({0, 0})))},
      {"gloss map past the slots", triangleWith(testChunk("glossIdx", be(4)))},
      {"edge face past the faces", triangleWith("", testChunk("edgeLst2", be(1) + ints({0, 5, 1, 0, 0})))},
      {"edge vertex past the vertices", triangleWith("", testChunk("edgeLst2", be(1) + ints({0, 0, 9, 0, 0})))},
      {"four bounding spheres", triangleWith("", testChunk("bound3d ", be(4) + std::string(64, '\0')))},
      {"vertex count unlike its payload", object(testChunk("vertLst2", be(4) + vertices(3).substr(4)))},
      {"negative vertex count", object(testChunk("vertLst2", be(-1)))},
      {"face count the list cannot hold", object(okVerts + testChunk("faceLst ", be(1000) + face({0, 1, 2})))},
      {"point count past the face payload", object(okVerts + testChunk("faceLst ", be(1) + testChunk("face3d  ", ints({1, 1000, 0}))))},
      {"plane of the wrong size", triangleWith(testChunk("plane3d ", ints({0, 0})))},
      {"slot count the list cannot hold", triangleWith("", testChunk("midmpLst", be(50)))},
      {"name count the list cannot hold", triangleWith("", testChunk("midmpStr", be(50)))},
      {"sub-chunk longer than the mesh", object(testChunkHeader("vertLst2", 500) + std::string(20, '\0'))},
      {"bad material", triangleWith("", testChunk("matlst3d", testChunk("rawmat3d", "ab")))},
  };
  for (const badCaseDef &c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the mesh is created, so that the count at the end covers the mesh and whatever
    // the failed read allocated.
    int64_t before = memLiveBlocks();
    obj3dDef *back;
    // Neither pointer starts as NULL, so finding NULL afterwards shows that the reader cleared
    // them itself. A caller may then clean up without knowing how far the read got.
    char **names = (char **)1;
    listDef *mats = (listDef *)1;
    FILE *f = testFileOf(c.bytes);
    chunkHeaderDef h;
    back = obj3dNew();
    int headerOk = chunkHeaderRead(f, &h, (int64_t)c.bytes.size());
    if (headerOk) {
      EXPECT_FALSE(obj3dChunkRead(f, &h, back, &names, &mats));
    }
    fclose(f);
    // If the header is refused the reader does not run and both pointers still hold 1, so they are
    // checked only after a real read.
    if (headerOk) {
      EXPECT_EQ(names, nullptr);
      EXPECT_EQ(mats, nullptr);
    }
    // A refused read leaves the mesh empty, not half filled, even where the vertices were good and
    // the fault came later.
    EXPECT_EQ(back->nbVertices, 0);
    EXPECT_EQ(back->nbFaces, 0);
    EXPECT_EQ(back->faces, nullptr);
    obj3dFree(back);
    // An equal count shows that the failed read freed its partial arrays, names and materials.
    EXPECT_EQ(memLiveBlocks(), before);
  }
  // The same triangle with good values reads.
  obj3dDef *back;
  char **names = NULL;
  listDef *mats = NULL;
  // Without this a reader that refused everything would pass the loop above. Here the normal index
  // 0 has its normal, and the edge names vertices 0 and 1 and face 0, which all exist.
  ASSERT_TRUE(readChunk(triangleWith(testChunk("normIdx ", ints({0, 0, 0})),
                                     testChunk("normLst ", be(1) + ints({0, 0, 0x3F800000})) +
                                         testChunk("edgeLst2", be(1) + ints({0, 0, 1, 0, 0}))),
                        &back, &names, &mats));
  EXPECT_EQ(back->faces[0].normalIndexes[2], 0);
  filekitFreeRead(back, &mats);
}

}  // namespace
