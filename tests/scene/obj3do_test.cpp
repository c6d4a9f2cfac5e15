// Single-object files: older .3do files built byte by byte, current .3do
// round trips with embedded images, .raw triangle text.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "meshchunk.h"
#include "meshkit.h"
#include "midmap.h"
#include "obj3do.h"
#include "raster.h"
#include "filekit.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Checks that single-object files turn into the expected meshes and that damaged ones are refused.
// Older files are assembled as byte strings and parsed from memory, then once more through the
// loader that takes a path, which also reads the current format with its images and materials.
// Triangle text goes through a temporary file into the raw reader, and the resulting points are
// flattened for comparison. The progress test collects its calls in a global list, which has to be
// cleared before the load.
class Obj3doTest : public MeshTest {};

// An older .3do of one triangle; version 10, 11 or 12.  Fixed values are
// ints / 4096.  Layout (ints big-endian):
//   header "3dObject1.V     "
//   V = 3; (1, 0, 0) (0, -0.5, 0) (0, 0, 1)
//   [11, 12] N = 1; (0, 0, 1)
//   F = 1; face: n = 3; 0 1 2
//     [11, 12] normal flag 1; normal indices 0 0 0
//     [11, 12] texture index 0
//     [11] three pairs, not kept; [12] (1, 2) (3, 4) (5, 6)
//     plane (0, 0, 1), D 0.5
//     [11] shares 200 50; [12] shares 10 20 30
//     colour bytes 255 128 0; one int not kept
//     [11, 12] draw kind: 11 gives 2 (texture), 12 gives 1 (Phong)
//   E = 3; (0, face 0, 1, face 0) (1, 0, 2, 0) (0, 0, 2, 0)
//   S = 1; centre (0, 0, 0), radius 1
//   [11, 12] T = 1
std::string legacyFile(int version, int faceVertex2 = 2, int textureSlots = 1)
{
  // The header is padded to exactly 16 bytes; the damaged cases cut and splice at offsets counted
  // from it.
  std::string s = version == 10 ? "3dObject1.0     " : version == 11 ? "3dObject1.1     " : "3dObject1.2     ";
  s += filekitBe(3) + filekitInts({4096, 0, 0, 0, -2048, 0, 0, 0, 4096});
  if (version >= 11)
    s += filekitBe(1) + filekitInts({0, 0, 4096});
  // The last corner is a parameter so that a caller can name a vertex outside the valid range 0 to
  // 2.
  s += filekitBe(1) + filekitInts({3, 0, 1, faceVertex2});
  if (version >= 11) {
    s += filekitInts({1, 0, 0, 0}) + filekitBe(0);
    s += version == 11 ? filekitInts({9, 9, 9, 9, 9, 9}) : filekitInts({1, 2, 3, 4, 5, 6});
  }
  s += filekitInts({0, 0, 4096, 2048});
  s += version == 11 ? filekitInts({200, 50}) : version == 12 ? filekitInts({10, 20, 30}) : "";
  // The length is given because the third colour byte is zero and would otherwise end the string
  // early.
  s += std::string("\xFF\x80\x00", 3) + filekitBe(77);
  if (version >= 11)
    s += version == 11 ? '\x02' : '\x01';
  s += filekitBe(3) + filekitInts({0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 2, 0});
  s += filekitBe(1) + filekitInts({0, 0, 0, 4096});
  // With 0 slots the face's texture index 0 points past the end, which a damaged case uses.
  if (version >= 11)
    s += filekitBe(textureSlots);
  return s;
}

TEST_F(Obj3doTest, OlderFilesOfEveryVersionReadToTheirMeshes)
{
  for (int version : {10, 11, 12}) {
    SCOPED_TRACE(version);
    std::string bytes = legacyFile(version);
    obj3dDef *m = obj3dNew();
    ASSERT_TRUE(obj3doReadLegacyMem(bytes.data(), (int64_t)bytes.size(), m));
    ASSERT_EQ(m->nbVertices, 3);
    EXPECT_EQ(m->vertices[0].x, 1.0f);
    EXPECT_EQ(m->vertices[1].y, -0.5f);
    ASSERT_EQ(m->nbFaces, 1);
    const face3dDef *fc = &m->faces[0];
    EXPECT_EQ(fc->nbPoints, 3);
    EXPECT_EQ(fc->vertexIndexes[2], 2);
    EXPECT_EQ(fc->norm.z, 1.0f);
    EXPECT_EQ(fc->D, 0.5f);
    EXPECT_EQ(fc->red, 255);
    EXPECT_EQ(fc->green, 128);
    EXPECT_EQ(fc->blue, 0);
    // The palette index is built from six levels per channel: red 255 is level 5, green 128 is
    // level 3 (25 away from 153, 26 from 102) and blue 0 is level 0, giving 180 + 18 + 0 = 198.
    EXPECT_EQ(fc->colorIndex, 5 * 36 + 3 * 6);  // the nearest entry: 128 is nearer 153 than 102
    EXPECT_EQ(face3dMaterial(fc), &defaultMat);
    ASSERT_EQ(m->nbEdges, 3);
    EXPECT_EQ(m->edges[0].face1, 0);
    EXPECT_EQ(m->nbBoundSpheres, 1);
    EXPECT_EQ(m->boundRadii[0], 1.0f);
    // Version 10 stores no shares, normals, texture or draw kind, so the reader fills in fixed
    // shares, which add up to 255, and flat drawing.
    if (version == 10) {
      EXPECT_EQ(face3dTextureIndex(fc), -1);
      EXPECT_EQ(fc->normalIndexes, nullptr);
      EXPECT_EQ(face3dAmbient(fc), 180);
      EXPECT_EQ(face3dDiffuse(fc), 70);
      EXPECT_EQ(face3dSpecular(fc), 5);
      EXPECT_EQ(fc->drawFunc, draw3dFaceFlat);
      EXPECT_EQ(m->nbNormals, 0);
      EXPECT_EQ(m->nbTextures, 0);
    } else {
      EXPECT_EQ(m->nbNormals, 1);
      ASSERT_NE(fc->normalIndexes, nullptr);
      EXPECT_EQ(face3dTextureIndex(fc), 0);
      ASSERT_NE(face3dTexturePos(fc), nullptr);
      EXPECT_EQ(m->nbTextures, 1);
      // The file gives only the number of slots, so the slot exists but holds no image.
      EXPECT_EQ(m->textures[0], nullptr);
    }
    if (version == 11) {
      EXPECT_EQ(face3dSpecular(fc), 5);  // 255 - 200 - 50
      // The file has 9 in all three pairs; a 0 here shows that they were skipped and not taken as
      // texture positions.
      EXPECT_EQ(face3dTexturePos(fc)[1][0], 0);
      EXPECT_EQ(fc->drawFunc, draw3dFaceTexture);
    }
    if (version == 12) {
      // Version 12 stores the third share itself, so 30 is taken as read and not worked out from
      // the other two.
      EXPECT_EQ(face3dSpecular(fc), 30);
      EXPECT_EQ(face3dTexturePos(fc)[2][1], 6);
      EXPECT_EQ(fc->drawFunc, draw3dFacePhong);
    }
    EXPECT_TRUE(meshkitValidate(m));
    obj3dFree(m);
  }
}

TEST_F(Obj3doTest, DamagedOlderFilesAreRefusedWithNothingLeft)
{
  std::string good = legacyFile(12);
  const struct {
    // The splices rely on the layout: the vertex count fills bytes 16 to 19, and in version 10 the
    // face count follows the 36 coordinate bytes directly, at 16 + 4 + 36 = 56, because no normals
    // come between.
    const char *name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"vertex index past the vertices", legacyFile(12, 3)},
      {"texture index past the slots", legacyFile(12, 2, 0)},
      {"unknown header", "3dObject1.3     " + good.substr(16)},
      {"vertex count beyond the file", good.substr(0, 16) + filekitBe(0x10000000) + good.substr(20)},
      {"negative face count", legacyFile(10).substr(0, 16 + 4 + 36) + filekitBe(-1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the mesh is made, so the number must return to this value once the mesh is
    // freed; anything the failed read kept would raise it.
    int64_t before = memLiveBlocks();
    obj3dDef *m = obj3dNew();
    EXPECT_FALSE(obj3doReadLegacyMem(c.bytes.data(), (int64_t)c.bytes.size(), m));
    // The caller still owns the mesh after a refusal and gets it back empty, ready to be freed.
    EXPECT_EQ(m->nbFaces, 0);
    EXPECT_EQ(m->vertices, nullptr);
    obj3dFree(m);
    EXPECT_EQ(memLiveBlocks(), before);
  }
}

TEST_F(Obj3doTest, CurrentFilesKeepTheirImagesAndOlderOnesLoadByPath)
{
  filekitTempDir dir("obj3do");
  obj3dDef *m = meshkitTagged();
  rasterDef *img = testMarkedRaster(4, 2);
  // The test frees the raster itself at the end, and the pyramids apart from the mesh.
  m->textures[0] = midmapNew(img, MIDMAP_RASTER);
  std::string path = dir.file("tagged.3do");
  ASSERT_TRUE(obj3doSave(path.c_str(), m));

  obj3dDef *back = obj3dNew();
  listDef *mats = NULL;
  ASSERT_TRUE(obj3doLoad(path.c_str(), back, &mats));
  EXPECT_TRUE(meshkitValidate(back, MESHKIT_EDGES | MESHKIT_TAGS));
  ASSERT_EQ(back->nbTextures, 1);
  rasterDef *r = midmapToRaster(back->textures[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 4);
  // Pixel (3, 1) is the far corner of the 4 by 2 image, so a wrong width or row order would show.
  EXPECT_EQ(testPixel(r, 3, 1), testMark(3, 1));
  rasterFree(r);
  EXPECT_EQ(listCount(mats), 1);
  filekitFreeRead(back, &mats);

  // An older file by path; a file of neither kind and a missing one fail.
  std::string older = legacyFile(11);
  testWriteFile(dir.file("old.3do"), older);
  testWriteFile(dir.file("junk.3do"), "not an object file at all");
  back = obj3dNew();
  EXPECT_TRUE(obj3doLoad(dir.file("old.3do").c_str(), back, &mats));
  EXPECT_EQ(back->nbFaces, 1);
  // Older files carry no materials, so the list comes back empty.
  EXPECT_EQ(mats, nullptr);
  obj3dFree(back);
  back = obj3dNew();
  // One mesh serves both failing loads, so a failure must leave it fit for another attempt and for
  // freeing.
  EXPECT_FALSE(obj3doLoad(dir.file("junk.3do").c_str(), back, &mats));
  EXPECT_FALSE(obj3doLoad(dir.file("missing.3do").c_str(), back, &mats));
  EXPECT_FALSE(obj3doSave(dir.file("no/such/folder/x.3do").c_str(), m));
  obj3dFree(back);

  rasterFree(img);
  meshFreePyramids(m);
  obj3dFree(m);
}

// ---- .raw --------------------------------------------------------------------------

obj3dDef *rawOf(const std::string &text)
{
  FILE *f = testFileOf(text);
  obj3dDef *m = obj3dNew();
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a mesh.
  EXPECT_TRUE(rawRead(f, (long)text.size(), m, NULL));
  fclose(f);
  return m;
}

std::vector<float> xyz(const obj3dDef *m)
{
  std::vector<float> v;
  for (int i = 0; i < m->nbVertices; i++)
    v.insert(v.end(), {m->vertices[i].x, m->vertices[i].y, m->vertices[i].z});
  return v;
}

TEST_F(Obj3doTest, RawTrianglesShareCornersAndComeReversed)
{
  obj3dDef *m = rawOf("0 0 0 1 0 0 0 1 0\n");
  EXPECT_EQ(xyz(m), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  ASSERT_EQ(m->nbFaces, 1);
  // Points are numbered as they first appear in the text, 0, 1, 2, and the face lists them
  // backwards.
  EXPECT_EQ(std::vector<int>(m->faces[0].vertexIndexes, m->faces[0].vertexIndexes + 3), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(m->nbBoundSpheres, 1);
  obj3dFree(m);

  // Two triangles on one edge: four points; the file's last triangle first.
  // Names, quotes, blank lines and -0 are handled; the last line has no end.
  const char *lf = "Object1\n\"quoted\"\n\n0 0 0 1 0 0 0 1 0\n\t1 0 0 -0 1 0 1 1 0";
  const char *crlf = "Object1\r\n\"quoted\"\r\n\r\n0 0 0 1 0 0 0 1 0\r\n\t1 0 0 -0 1 0 1 1 0";
  for (const char *text : {lf, crlf}) {
    m = rawOf(text);
    // Six corners give four points only if -0 1 0 is matched with the earlier 0 1 0.
    EXPECT_EQ(m->nbVertices, 4);
    ASSERT_EQ(m->nbFaces, 2);
    // The second triangle's corners are points 1, 2 and 3; reversed they read 3, 2, 1, and being
    // last in the file it becomes face 0.
    EXPECT_EQ(std::vector<int>(m->faces[0].vertexIndexes, m->faces[0].vertexIndexes + 3),
              (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(meshkitValidate(m));
    obj3dFree(m);
  }
  // Missing numbers read as 0; no number line gives an empty mesh.
  m = rawOf("1 2 3 4\n");
  // The four numbers are padded to nine, giving the corners (1, 2, 3), (4, 0, 0) and (0, 0, 0).
  EXPECT_EQ(xyz(m), (std::vector<float>{1, 2, 3, 4, 0, 0, 0, 0, 0}));
  obj3dFree(m);
  m = rawOf("just a name\n");
  EXPECT_EQ(m->nbVertices, 0);
  EXPECT_EQ(m->nbFaces, 0);
  obj3dFree(m);
}

// The callback takes only two ints and no context, so the calls are gathered here as flat pairs of
// done and total.
std::vector<int> progressSeen;
void recordProgress(int done, int total)
{
  progressSeen.push_back(done);
  progressSeen.push_back(total);
}

TEST_F(Obj3doTest, RawSaveLoadAndProgress)
{
  filekitTempDir dir("raw");
  obj3dDef *tetra = meshkitTetra();
  std::string path = dir.file("t.raw");
  ASSERT_TRUE(rawSave(path.c_str(), tetra));
  obj3dDef *back = obj3dNew();
  progressSeen.clear();
  ASSERT_TRUE(rawLoad(path.c_str(), back, recordProgress));
  EXPECT_EQ(back->nbVertices, 4);
  // The reader reverses both the triangles and their corners, so faces match index by index only
  // because the writer puts them out in reverse as well.
  ASSERT_EQ(back->nbFaces, tetra->nbFaces);
  for (int i = 0; i < back->nbFaces; i++) {
    // Same corners in the same order, named through the reader's own numbering.
    for (int k = 0; k < 3; k++) {
      const vertex3dDef &a = back->vertices[back->faces[i].vertexIndexes[k]];
      const vertex3dDef &b = tetra->vertices[tetra->faces[i].vertexIndexes[k]];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << i << " " << k;
    }
  }
  // Two numbers per call and one call per triangle.
  ASSERT_EQ(progressSeen.size(), 2u * tetra->nbFaces);
  EXPECT_EQ(progressSeen[progressSeen.size() - 2], progressSeen.back());  // the end of the file
  obj3dFree(back);
  back = obj3dNew();
  EXPECT_FALSE(rawLoad(dir.file("missing.raw").c_str(), back, NULL));
  obj3dFree(back);
  obj3dFree(tetra);
}

TEST_F(Obj3doTest, WusonSampleReadsToItsTriangles)
{
  std::string path = filekitSample("RAW/Wuson.raw");
  // The sample is optional: without it the test is skipped, not failed.
  if (path.empty())
    GTEST_SKIP() << filekitMissing("RAW/Wuson.raw");
  obj3dDef *m = obj3dNew();
  ASSERT_TRUE(rawLoad(path.c_str(), m, NULL));
  EXPECT_EQ(m->nbFaces, 3732);
  EXPECT_GT(m->nbVertices, 1000);
  // With no sharing there would be 3 * 3732 = 11196 points, so a smaller number shows that corners
  // were merged.
  EXPECT_LT(m->nbVertices, 3 * 3732);
  // The same text with CR LF line ends reads the same.
  std::string text = testReadFile(path), crlf;
  for (char c : text)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  obj3dDef *m2 = rawOf(crlf);
  EXPECT_EQ(m2->nbFaces, m->nbFaces);
  // Equal coordinates in equal order show that the carriage returns changed neither the numbers
  // nor the point numbering.
  EXPECT_EQ(xyz(m2), xyz(m));
  obj3dFree(m2);
  obj3dFree(m);
}

}  // namespace
