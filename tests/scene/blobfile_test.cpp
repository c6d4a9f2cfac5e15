// Blob files: the "blob3d  " chunk's lengths per kind, a round trip of every
// kind that writes the same bytes again, unknown tags stepped over, refused
// payloads, a Blob object's blob kept through the scene file's definition
// chunk, and the .blb text import.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "blobfile.h"
#include "csg3d.h"
#include "modprim.h"
#include "objgen.h"
#include "scenefile.h"
#include "scenekit.h"
#include "testkit.h"

namespace {

// Turns blobs into chunk bytes and back, and loads .blb text from temporary files. Most chunk
// checks go through written(), which serialises a blob, and readBack(), which parses bytes into a
// blob that already holds a sphere, so a read has to replace the old content and not add to it.
// Payloads that a writer would not produce are put together with chunkOf(). The text cases start
// from a blob with a known threshold and component in the same way, which shows whether a refused
// import left it alone.
class BlobFileTest : public SceneTest {};

// The result starts with the 12-byte chunk header (8-byte tag, 4-byte length), which blobChunkSize
// does not count. A blob with a 40-byte payload therefore gives 52 bytes here.
std::string written(const blobDef *b)
{
  return scenekitWrite([&](FILE *f) { return blobChunkWrite(f, b); });
}

// Reads the bytes into a new blob; NULL when refused.
blobDef *readBack(const std::string &bytes)
{
  blobDef *b = blobNew(0);
  point3dDef c = {};
  blobAddComponent(b, blobSphereNew(&c, 1, 1));  // replaced by the read
  if (!scenekitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return blobChunkRead(f, h, b); })) {
    // A refused read has to leave the blob empty: neither the placeholder sphere nor components
    // read before the bad part may remain.
    EXPECT_EQ(b->count, 0);
    blobFree(b);
    return NULL;
  }
  // The caller owns the blob and has to free it.
  return b;
}

// The tag has to supply at least 8 characters, because exactly 8 are copied; shorter names are
// padded with spaces, as in "blob3d  ". The big-endian length covers the payload alone, so the
// payload "abc" is announced as 3 and gives 15 bytes in all.
std::string chunkOf(const char *tag, const std::string &payload)
{
  return std::string(tag, 8) + testBe32((int32_t)payload.size()) + payload;
}

TEST_F(BlobFileTest, LengthsPerKind)
{
  point3dDef c = {};
  // Each payload is 8 bytes of threshold and component count, the component's own 12-byte header,
  // and its body. For the sphere that is 8 + 12 + 20 = 40.
  struct {
    const char *name;
    blobCompDef *comp;
    int payload;
  } rows[] = {
      {"sphere", blobSphereNew(&c, 10, 1), 8 + 12 + 20},
      {"ellipse", blobEllipseNew(&c, 10, 1), 8 + 12 + 76},
      {"bare face", blobFaceNew(1, 1), 8 + 12 + 56},
  };
  for (auto &r : rows) {
    blobDef *b = blobNew(0.5f);
    blobAddComponent(b, r.comp);
    EXPECT_EQ(blobChunkSize(b), r.payload) << r.name;
    EXPECT_EQ(written(b).size(), 12u + r.payload) << r.name;
    blobFree(b);
  }
  // The default spline: 8 bytes, its curve, and the radii 10 and 20.
  blobCompDef *sp = blobSplineNew(1);
  std::string bytes = scenekitWrite([&](FILE *f) { return blobCompChunkWrite(f, sp); });
  const curve3dDef *curve = ((blobSplineDef *)sp)->curve;
  int curveLen = curve3dChunkSize(curve);
  // In order: the component's header, radius mode and strength, the curve's header and payload,
  // then the header of the radii chunk, its 4-byte count and two 4-byte floats.
  ASSERT_EQ(bytes.size(), 12u + 8 + 12 + curveLen + 12 + 4 + 8);
  // The tail begins at the header of the radii chunk: tag at 0, length at 8, count at 12, first
  // float at 16.
  std::string tail = bytes.substr(12 + 8 + 12 + curveLen);
  EXPECT_EQ(tail.substr(0, 8), "ffvalarr");
  EXPECT_EQ(tail.substr(12, 4), testBe32(2));
  float r[2];
  // The floats are stored big-endian, so their bits are put together by shifting, which works
  // whatever the host's byte order. The cast to uint8_t stops a byte of 0x80 or more from being
  // sign-extended over the bits already gathered. 10.0f, for example, is stored as 41 20 00 00.
  for (int i = 0; i < 2; i++) {
    uint32_t u = 0;
    for (int k = 0; k < 4; k++)
      u = u << 8 | (uint8_t)tail[16 + 4 * i + k];
    memcpy(&r[i], &u, 4);
  }
  EXPECT_EQ(r[0], 10.0f);
  EXPECT_EQ(r[1], 20.0f);
  // This component was never added to a blob, so it is released through its own function pointer.
  sp->free(sp);
}

TEST_F(BlobFileTest, EveryKindRoundTrips)
{
  blobDef *b = blobNew(0.25f);
  point3dDef c = {};
  c.x = 3;
  blobAddComponent(b, blobSphereNew(&c, 4, 2));
  blobCompDef *e = blobEllipseNew(&c, 5, 1);
  e->saveRef(e);
  mat3dDef turn;
  vec3dDef axis = {0, 0, 1};
  mat3dFromAxisAngle(&axis, 30, &turn);
  e->rotate(e, &turn);
  blobAddComponent(b, e);
  blobFaceDef *face = (blobFaceDef *)blobFaceNew(2, 1);
  vec3dDef size = {2, 2, 2};
  face->mesh = obj3dNewBox(&size, 1, 1, 1);
  face->shapes = shapeSetNew();
  shape2dDef *sq = shape2dNew();
  shape2dAddCurve(sq, curve2dNewRect(2, 2));
  shapeSetAdd(face->shapes, sq);
  face->matrix.m[3] = 7;
  blobAddComponent(b, face);
  blobSplineDef *sp = (blobSplineDef *)blobSplineNew(3);
  // The spline read from chunks elsewhere in these tests has mode 1; 0 here shows that the stored
  // mode is restored.
  sp->radiusMode = 0;
  curve3dMakeSpline(sp->curve, 0, 1);  // 4 points now; radii stay 2
  blobAddComponent(b, sp);

  std::string once = written(b);
  blobDef *back = readBack(once);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->count, 4);
  EXPECT_EQ(back->threshold, 0.25f);
  // Comparing a second write with the first covers the stored values without naming them. A value
  // lost before the first write would still pass, hence the separate checks that follow.
  EXPECT_EQ(written(back), once);
  const blobEllipseDef *eb = (const blobEllipseDef *)back->components[1];
  // The inverse axes have to be usable after the read. The inverse of a rotation is its transpose,
  // so row 0, column 1 (m[1]) has to equal row 1, column 0 of the axes (m[4]); the 30 degree turn
  // makes both nonzero.
  EXPECT_NEAR(eb->invAxes.m[1], eb->axes.m[4], 1e-7);
  // The ellipse was made with radius 5, and 1 / 5 = 0.2.
  EXPECT_EQ(eb->invRadii[0], 0.2f);
  const blobFaceDef *fb = (const blobFaceDef *)back->components[2];
  ASSERT_NE(fb->mesh, nullptr);
  EXPECT_EQ(fb->mesh->nbFaces, 6);
  // The face was made with radius 2, and the squared radius has to be right after the read: 2 * 2
  // = 4.
  EXPECT_EQ(fb->radius2, 4.0f);
  EXPECT_EQ(fb->matrix.m[3], 7.0f);
  ASSERT_NE(fb->shapes, nullptr);
  EXPECT_EQ(fb->shapes->count, 1);
  const blobSplineDef *sb = (const blobSplineDef *)back->components[3];
  EXPECT_EQ(sb->radiusMode, 0);
  EXPECT_EQ(sb->curve->count, 4);
  // The count has to match the curve's four points, although the spline held two radii when it was
  // added.
  ASSERT_EQ(sb->radiusCount, 4);
  EXPECT_EQ(sb->radii[1], 20.0f);
  // The fields agree.
  float lo[3], hi[3];
  blobBounds(b, lo, hi);
  blobBounds(back, lo, hi);
  // Eleven samples from x = -4 to x = 11 run through the sphere, which spans -1 to 7, and out on
  // both sides.
  for (float x = -4; x < 12; x += 1.5f) {
    const float p[3] = {x, 0.5f, 0.25f};
    EXPECT_NEAR(blobField(p, back), blobField(p, b), 1e-5) << x;
  }
  blobFree(back);
  blobFree(b);
}

TEST_F(BlobFileTest, UnknownTagsAndRefusedPayloads)
{
  // Twenty zero bytes have the length of a sphere body and decode to finite floats, so this sphere
  // is accepted.
  std::string sphere = chunkOf("blobsphr", std::string(20, '\0'));
  std::string junk = chunkOf("whatever", "abc");
  // Radius mode 1 followed by a strength of 0, the fixed part of a spline body.
  std::string mode = testBe32(1) + std::string(4, '\0');
  std::string face = std::string(56, '\0');
  // The count limits the components kept but need not be reached, and unknown chunks do not use it
  // up. In the cut-off sphere, 20 bytes leave the 12-byte header and 8 of the 20 bytes it
  // announces.
  struct {
    const char *name;
    std::string chunk;
    int count;  // components kept; -1 refused
  } rows[] = {
      {"unknown in blob3d", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(2) + junk + sphere + sphere), 2},
      {"unknown in blobface", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) + chunkOf("blobface", face + junk)), 1},
      {"unknown in blobspli", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) + chunkOf("blobspli", mode + junk)), 1},
      {"more than the count", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) + sphere + sphere), 1},
      {"fewer than the count", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(5) + sphere), 1},
      {"short sphere", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) + chunkOf("blobsphr", "abcd")), -1},
      {"sub-chunk past the end", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) + sphere.substr(0, 20)), -1},
      {"radii past their chunk", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) +
                                                         chunkOf("blobspli", mode + chunkOf("ffvalarr", testBe32(9)))), -1},
      {"negative count", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(-1)), -1},
      // Values that are not finite: infinite threshold, NaN sphere radius, infinite strength.
      {"infinite threshold", chunkOf("blob3d  ", testBe32(0x7f800000) + testBe32(1) + sphere), -1},
      {"NaN in a sphere", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) +
                                                  chunkOf("blobsphr", std::string(16, '\0') + testBe32(0x7fc00000))), -1},
      {"infinite strength", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) +
                                                    chunkOf("blobspli", testBe32(1) + testBe32((int32_t)0xff800000))), -1},
      {"bad mesh", chunkOf("blob3d  ", std::string(4, '\0') + testBe32(1) +
                                           chunkOf("blobface", face + chunkOf("object3d", "xx"))), -1},
  };
  for (auto &r : rows) {
    blobDef *b = readBack(r.chunk);
    if (r.count < 0) {
      EXPECT_EQ(b, nullptr) << r.name;
      continue;
    }
    ASSERT_NE(b, nullptr) << r.name;
    EXPECT_EQ(b->count, r.count) << r.name;
    blobFree(b);
  }
  // The default spline's curve and radii stay when the chunk holds none.
  blobDef *b = readBack(rows[2].chunk);
  // rows[2] is the row with a spline that holds no curve or radii; the cast depends on that
  // position in the table.
  const blobSplineDef *sp = (const blobSplineDef *)b->components[0];
  EXPECT_EQ(sp->curve->count, 2);
  EXPECT_EQ(sp->radii[1], 20.0f);
  EXPECT_EQ(sp->radiusMode, 1);
  blobFree(b);
}

TEST_F(BlobFileTest, BlobObjectKeepsItsBlobThroughTheSceneFile)
{
  blobDef *blob = blobNew(0.5f);
  point3dDef c = {};
  blobAddComponent(blob, blobSphereNew(&c, 10, 1));
  modObjDef *obj = modObjBlob(&modDoc, blob, 5, NULL);
  ASSERT_NE(obj, nullptr);
  std::string bytes = scenekitWrite([&](FILE *f) { return csg3dWrite(f, &modDoc, &obj->def); });
  csg3dDef back;
  // Zeroed so that no pointer in the struct is garbage when the read fills it and csg3dFree
  // releases it.
  memset(&back, 0, sizeof back);
  ASSERT_TRUE(scenekitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return csg3dRead(f, h, &modDoc, &back, 0); }));
  ASSERT_NE(back.blob, nullptr);
  EXPECT_EQ(back.blob->count, 1);
  EXPECT_EQ(((blobSphereDef *)back.blob->components[0])->radius, 10.0f);
  csg3dFree(&back);
  blobFree(blob);
}

// A .blb file of the text; the path is removed by the caller.
std::string blbFile(const std::string &text)
{
  // mkstemp overwrites the six X characters in place, so the path has to be a writable array and
  // is valid only after the call.
  char path[] = "/tmp/zvblobXXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
  close(fd);
  return path;
}

TEST_F(BlobFileTest, TextImport)
{
  // The first line that is not a comment is the threshold; a sphere line is x y z strength radius,
  // the reverse of the last two arguments of blobSphereNew. Line numbers start at 1 and count the
  // threshold line, so a bad line right after it is reported as 2.
  struct {
    const char *name;
    std::string text;
    int ok;
    int spheres;
    int skipped;  // the first skipped line's number
  } rows[] = {
      {"comments around", "; a blob\n0.5\n0 0 0 1 10\n; end\n", 1, 1, 0},
      {"no final comment", "; a blob\n0.5\n0 0 0 1 10\n", 1, 1, 0},
      {"no final line break", "; a blob\n0.5\n0 0 0 1 10", 1, 1, 0},
      {"CR LF", "; a blob\r\n0.5\r\n\r\n0 0 0 1 10\r\n; end\r\n", 1, 1, 0},
      {"short sphere lines skipped", "0.5\n1 2 3\n0 0 0 1 10\n4\n", 1, 1, 2},
      // Read in 1023-byte pieces this line would give two spheres.
      {"2000-character line skipped", "0.5\n1 2 3 4 5" + std::string(1990, ' ') + "6 7 8 9\n0 0 0 1 10\n", 1, 1, 2},
      {"threshold 0", "0\n0 0 0 1 10\n", 0, 0, 0},
      {"threshold not a number", "abc\n0 0 0 1 10\n", 0, 0, 0},
      {"only comments", ";\n;\n", 0, 0, 0},
  };
  for (auto &r : rows) {
    std::string path = blbFile(r.text);
    blobDef *b = blobNew(7);
    point3dDef c = {};
    blobAddComponent(b, blobSphereNew(&c, 1, 1));
    // Starting from -1 shows that the import stores 0 itself, also when it fails.
    int skipped = -1;
    EXPECT_EQ(blobReadText(b, path.c_str(), &skipped), r.ok) << r.name;
    EXPECT_EQ(skipped, r.skipped) << r.name;
    // Removed before the assertions below, which can leave the test early.
    unlink(path.c_str());
    if (r.ok) {
      EXPECT_EQ(b->threshold, 0.5f) << r.name;
      ASSERT_EQ(b->count, r.spheres) << r.name;
      const blobSphereDef *s = (const blobSphereDef *)b->components[0];
      EXPECT_EQ(s->radius, 10.0f) << r.name;
      EXPECT_EQ(s->strength, 1.0f) << r.name;
      EXPECT_EQ(s->centre.x, 0.0f) << r.name;
    } else {
      EXPECT_EQ(b->threshold, 7.0f) << r.name;  // unchanged
      EXPECT_EQ(b->count, 1) << r.name;
    }
    blobFree(b);
  }
  blobDef *b = blobNew(1);
  EXPECT_EQ(blobReadText(b, "/nonexistent/zv.blb"), 0);
  blobFree(b);
}

// A name written on Windows reaches the file whatever its case and
// separators, as with the other readers.
TEST_F(BlobFileTest, TextImportFindsTheFileWhateverTheCase)
{
  char dir[] = "/tmp/zvblbcaseXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string sub = std::string(dir) + "/Blobs", file = sub + "/Drop.BLB";
  ASSERT_EQ(0, mkdir(sub.c_str(), 0700));
  FILE *f = fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs("0.5\n0 0 0 1 10\n", f);
  fclose(f);
  // The first name differs from the real one in case alone; the second also has backslashes that
  // have to act as separators.
  for (const char *name : {"/blobs/drop.blb", "\\BLOBS\\DROP.blb"}) {
    blobDef *b = blobNew(7);
    EXPECT_EQ(1, blobReadText(b, (dir + std::string(name)).c_str())) << name;
    EXPECT_EQ(1, b->count) << name;
    blobFree(b);
  }
  // rmdir needs an empty directory, so the removal goes from the inside out.
  unlink(file.c_str());
  rmdir(sub.c_str());
  rmdir(dir);
}

}  // namespace
