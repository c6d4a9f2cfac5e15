// Half-Life MDL import: hand-built files for the bone pose, the triangle
// commands, palette textures and one skeleton per object; refused files;
// the samples into the document and against assimp.
#include <gtest/gtest.h>
#include <dirent.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filekit.h"
#include "material.h"
#include "meshkit.h"
#include "midmap.h"
#include "readmdl.h"
#include "scenekit.h"
#include "skeleton.h"
#include "tables.h"

namespace {

// Tests the MDL reader on file images built in memory and then on sample files. A byte writer puts
// fields at their offsets, a builder lays bones, texture, models and command lists one after
// another, and small helpers supply bone and model specs. A holder reads each image when it is
// constructed and frees the resulting lists when it goes out of scope, so pointers taken from it
// are good only that long. The last test goes through the document importer first, then compares
// each accepted sample with assimp if that tool is found. The trigonometry and colour tables and
// the default materials are set up before each test.
class ReadMdlTest : public SceneTest {
 protected:
  void SetUp() override
  {
    SceneTest::SetUp();
    trigInit();
    colorTablesInit();
    rawMaterialResetDefaults();
  }
};

// A little-endian file image grown as fields are put at their offsets.
struct mdlImageDef {
  std::string b = std::string(244, '\0');
  // Growth is filled with zeros and the image never shrinks, so fields may be written in any order
  // and those left out read as 0.
  void fit(size_t n)
  {
    if (b.size() < n)
      b.resize(n, '\0');
  }
  void i32(size_t at, int32_t v)
  {
    fit(at + 4);
    for (int k = 0; k < 4; k++)
      b[at + k] = (char)((uint32_t)v >> (8 * k));
  }
  // Negative values come out as two's complement: -5 is stored as the bytes 251, 255, which is how
  // a fan's count reaches the file.
  void i16(size_t at, int v)
  {
    fit(at + 2);
    b[at] = (char)(v & 255);
    b[at + 1] = (char)((v >> 8) & 255);
  }
  // Copies the bit pattern instead of converting the value, so a NaN angle also gets into the
  // file.
  void f32(size_t at, float v)
  {
    int32_t u;
    memcpy(&u, &v, 4);
    i32(at, u);
  }
  // Writes no terminator. A name ends at the zero fill behind it, so it must stay shorter than its
  // field; a bone's name has 32 bytes before the parent index.
  void str(size_t at, const std::string &s)
  {
    fit(at + s.size());
    memcpy(&b[at], s.data(), s.size());
  }
};

struct boneSpecDef {
  const char *name;
  int parent;
  float pos[3], rot[3];
};

struct modelSpecDef {
  const char *name;
  std::vector<std::vector<float>> verts;  // x, y, z
  std::vector<int> vertBone;
  std::vector<std::vector<int>> commands;  // per mesh: count, then 4 int16 per entry, ..., 0
  std::vector<int> triCounts;               // per mesh
  int skin;
};

// Header at 0; bones at 244; one 2 x 1 texture; one body part of the models.
std::string mdlFile(const std::vector<boneSpecDef> &bones, const std::vector<modelSpecDef> &models,
                    int withTexture = 1)
{
  mdlImageDef f;
  f.str(0, "IDST");
  f.i32(4, 10);
  // The running end of the data: each block is written here and then moves it on. Two bones of 112
  // bytes take it from 244 to 468.
  size_t at = 244;
  f.i32(140, (int)bones.size());
  f.i32(144, (int)at);
  for (const boneSpecDef &b : bones) {
    f.str(at, b.name);
    f.i32(at + 32, b.parent);
    for (int k = 0; k < 3; k++) {
      f.f32(at + 64 + 4 * k, b.pos[k]);
      f.f32(at + 76 + 4 * k, b.rot[k]);
    }
    at += 112;
  }
  if (withTexture) {
    f.i32(180, 1);
    f.i32(184, (int)at);
    f.i32(at + 68, 2);
    f.i32(at + 72, 1);
    f.i32(at + 76, (int)(at + 80));
    at += 80;
    f.str(at, std::string{0, 1});  // indices, then the palette
    f.str(at + 2, std::string{(char)255, (char)128, 0, 10, 20, 30});
    at += 2 + 768;
    // Only two of the 256 palette colours are written, so the image is grown to cover all 768
    // palette bytes.
    f.fit(at);
  }
  f.i32(204, 1);
  f.i32(208, (int)at);
  f.i32(at + 64, (int)models.size());
  size_t modelsAt = at + 76;
  f.i32(at + 72, (int)modelsAt);
  // The model records stand together and their data follows the last one, so every record's offset
  // is known before any data is written.
  at = modelsAt + 112 * models.size();
  for (size_t m = 0; m < models.size(); m++) {
    const modelSpecDef &md = models[m];
    size_t rec = modelsAt + 112 * m;
    f.str(rec, md.name);
    int nv = (int)md.verts.size();
    f.i32(rec + 80, nv);
    f.i32(rec + 84, (int)at);
    for (int v = 0; v < nv; v++)
      f.str(at + v, std::string(1, (char)md.vertBone[v]));
    // One bone byte per vertex and no padding: after five vertices the floats that follow need not
    // start at a multiple of four.
    at += nv;
    f.i32(rec + 88, (int)at);
    for (int v = 0; v < nv; v++)
      for (int k = 0; k < 3; k++)
        f.f32(at + 12 * v + 4 * k, md.verts[v][k]);
    at += 12 * nv;
    f.i32(rec + 72, (int)md.commands.size());
    f.i32(rec + 76, (int)at);
    size_t meshAt = at;
    // Skips all the 20-byte mesh records first, because the command lists they point to are stored
    // behind them.
    at += 20 * md.commands.size();
    for (size_t k = 0; k < md.commands.size(); k++) {
      f.i32(meshAt + 20 * k, md.triCounts[k]);
      f.i32(meshAt + 20 * k + 4, (int)at);
      f.i32(meshAt + 20 * k + 8, md.skin);
      for (int v : md.commands[k]) {
        f.i16(at, v);
        at += 2;
      }
    }
  }
  return f.b;
}

// Command entries (vertex, normal 0, s = 10 v, t = v) for vertices 0 .. n-1.
std::vector<int> run(int count)
{
  // The sign stays in the count while the entries use its absolute value: run(-5) gives -5 and
  // then five entries of four numbers, 21 in all.
  std::vector<int> c = {count};
  for (int v = 0; v < (count < 0 ? -count : count); v++)
    c.insert(c.end(), {v, 0, 10 * v, v});
  return c;
}

std::vector<int> ended(std::vector<int> a, const std::vector<int> &b = {})
{
  a.insert(a.end(), b.begin(), b.end());
  // A count of 0 ends a mesh's command list.
  a.push_back(0);
  return a;
}

// The son's position is relative to the root: (5, 0, 0) on top of (0, 0, 10) puts it at (5, 0,
// 10), with no rotation to mix the axes.
const std::vector<boneSpecDef> kTwoBones = {{"root", -1, {0, 0, 10}, {0, 0, 0}}, {"son", 0, {5, 0, 0}, {0, 0, 0}}};

// The vertices (v, v * v, 0) lie on a parabola, so no three are in line and no triangle is
// degenerate. All five hang on the one bone given.
modelSpecDef fiveVertices(const char *name, int bone)
{
  modelSpecDef m;
  m.name = name;
  for (int v = 0; v < 5; v++)
    m.verts.push_back({(float)v, (float)(v * v), 0});
  m.vertBone.assign(5, bone);
  m.commands = {ended(run(-5)), ended(run(5))};  // a fan and a strip of 5
  m.triCounts = {3, 3};
  m.skin = 0;
  return m;
}

// Owns the three lists for its lifetime. Pass it by reference, since a copy would free the same
// lists again.
struct mdlReadDef {
  int ok;
  listDef *meshes = NULL, *names = NULL, *skeletons = NULL;
  explicit mdlReadDef(const std::string &bytes) { ok = mdlReadMem(bytes.data(), (int64_t)bytes.size(), &meshes, &names, &skeletons); }
  ~mdlReadDef() { mdlListsFree(&meshes, &names, &skeletons); }
  obj3dDef *mesh(int i) { return (obj3dDef *)listNth(&meshes, i); }
  boneDef *skeleton(int i) { return (boneDef *)listNth(&skeletons, i); }
};

// Reads three corners without checking f, so assert the face count before calling it.
std::vector<int> mdlCorners(const obj3dDef *m, int f)
{
  return std::vector<int>(m->faces[f].vertexIndexes, m->faces[f].vertexIndexes + 3);
}

TEST_F(ReadMdlTest, RestPoseCommandsTexturesAndOwnSkeletons)
{
  mdlReadDef r(mdlFile(kTwoBones, {fiveVertices("body", 1), fiveVertices("head", 0)}));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(listCount(r.meshes), 2);
  EXPECT_STREQ((const char *)r.names->item, "body");
  obj3dDef *body = r.mesh(0);
  // Vertices placed by their bone's rest matrix: the son sits at (5, 0, 10).
  EXPECT_FLOAT_EQ(body->vertices[2].x, 7);
  EXPECT_FLOAT_EQ(body->vertices[2].y, 4);
  EXPECT_FLOAT_EQ(body->vertices[2].z, 10);
  ASSERT_EQ(body->nbFaces, 6);
  // Five points give three triangles, each wound the opposite way to its command order: 0, 1, 2
  // becomes 1, 0, 2. In the strip every second triangle is swapped as well, so all of them face
  // one way.
  EXPECT_EQ(mdlCorners(body, 0), (std::vector<int>{1, 0, 2}));  // fan
  EXPECT_EQ(mdlCorners(body, 1), (std::vector<int>{2, 0, 3}));
  EXPECT_EQ(mdlCorners(body, 2), (std::vector<int>{3, 0, 4}));
  EXPECT_EQ(mdlCorners(body, 3), (std::vector<int>{1, 0, 2}));  // strip
  EXPECT_EQ(mdlCorners(body, 4), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(mdlCorners(body, 5), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(body->faces[0].drawFunc, draw3dFaceFlat);
  EXPECT_EQ(body->faces[3].drawFunc, draw3dFaceTexturePhong);
  // Corner 2 of face 4 is vertex 3, whose entry holds s = 30 and t = 3. The numbers stay as
  // stored, though the texture is only 2 x 1.
  EXPECT_EQ(face3dTexturePos(&body->faces[4])[2][0], 30);
  EXPECT_EQ(face3dTexturePos(&body->faces[4])[2][1], 3);
  ASSERT_EQ(body->nbTextures, 1);
  rasterDef *tex = midmapToRaster(body->textures[0]);
  // Pixel 0 has index 0, the palette's 255, 128, 0; pixel 1 has index 1, which is 10, 20, 30.
  EXPECT_EQ(tex->pixels[0], 0xFF8000u);
  EXPECT_EQ(tex->pixels[1], 0x0A141Eu);
  rasterFree(tex);
  // Both models use the same skin, yet each mesh gets an image of its own.
  EXPECT_NE(r.mesh(1)->textures[0], body->textures[0]);
  EXPECT_TRUE(meshkitValidate(body));

  boneDef *a = r.skeleton(0), *b = r.skeleton(1);
  ASSERT_NE(a, b);
  ASSERT_EQ(a->nbSons, 1);
  boneDef *son = a->sons[0];
  EXPECT_FLOAT_EQ(son->center.x, 5);
  EXPECT_FLOAT_EQ(son->center.z, 10);
  // Both bones have zero angles, and their zAxis is expected along x, the direction from the root
  // to the son.
  EXPECT_FLOAT_EQ(son->zAxis.x, 1);
  EXPECT_FLOAT_EQ(a->zAxis.x, 1);
  EXPECT_EQ(son->jointKind, BONE_JOINT_ROTATION);
  // Each skeleton is weighted by its own model's vertices only.
  EXPECT_EQ(son->nbVertices, 5);
  EXPECT_EQ(a->nbVertices, 0);
  EXPECT_EQ(b->nbVertices, 5);
  EXPECT_EQ(b->sons[0]->nbVertices, 0);
  EXPECT_TRUE(boneTreeIndicesValid(a, body->nbVertices));
}

TEST_F(ReadMdlTest, BoneAnglesKeepTheirFractions)
{
  // The angles are radians. 0.5 is about 28.65 degrees; rounded to 29 its sine would be 0.4848
  // instead of 0.4794, far outside the tolerance below.
  std::vector<boneSpecDef> bones = {{"r", -1, {1, 2, 3}, {3.1416f, -0.5f, 0.5f}}};
  modelSpecDef m = fiveVertices("m", 0);
  mdlReadDef r(mdlFile(bones, {m}, 0));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.mesh(0)->nbTextures, 0);
  EXPECT_EQ(face3dTextureIndex(&r.mesh(0)->faces[0]), -1);
  // Rz(0.5) Ry(-0.5) Rx(3.1416), row by row, then the translation.
  const float want[12] = {0.77015115f, 0.47942863f, 0.42073197f, 1, 0.42073549f, -0.87758087f, 0.22985529f, 2,
                          0.47942554f, -0.0000064f,  -0.87758256f, 3};
  const mat3dDef &got = r.skeleton(0)->matrix;
  for (int k = 0; k < 12; k++)
    EXPECT_NEAR(got.m[k], want[k], 2e-5) << k;
}

TEST_F(ReadMdlTest, RefusedFiles)
{
  std::string good = mdlFile(kTwoBones, {fiveVertices("m", 1)});
  modelSpecDef badVertex = fiveVertices("m", 1);
  // Entry 0 of the list is the count, so entry 1 is the first vertex index; 7 is past the model's
  // 0 to 4.
  badVertex.commands[0][1] = 7;
  modelSpecDef badBone = fiveVertices("m", 1);
  // With two bones only 0 and 1 are valid, so 2 is the first bad value.
  badBone.vertBone[2] = 2;
  modelSpecDef extra = fiveVertices("m", 1);
  extra.triCounts = {1, 1};  // commands hold 3 triangles each: only 1 stored per mesh
  {
    mdlReadDef r(mdlFile(kTwoBones, {extra}));
    ASSERT_TRUE(r.ok);
    // The stored triangle count limits what the commands yield: one face from each of the two
    // meshes.
    EXPECT_EQ(r.mesh(0)->nbFaces, 2);
  }
  mdlImageDef textureOnly;
  textureOnly.str(0, "IDST");
  textureOnly.i32(4, 10);
  textureOnly.i32(180, 0);
  // Each case spoils one thing. The truncated one loses exactly the closing 0 (2 bytes) and the
  // last strip entry (8 bytes), so the commands run past the end of the file.
  const struct {
    const char *name;
    std::string bytes;
  } bad[] = {
      {"texture-only file", textureOnly.b},
      {"short file", good.substr(0, 100)},
      {"another identifier", "IDSQ" + good.substr(4)},
      {"two roots", mdlFile({{"a", -1, {0}, {0}}, {"b", -1, {0}, {0}}}, {fiveVertices("m", 0)})},
      {"father after his son", mdlFile({{"a", 1, {0}, {0}}, {"b", -1, {0}, {0}}}, {fiveVertices("m", 0)})},
      {"no bones", mdlFile({}, {fiveVertices("m", 0)})},
      {"vertex index past the model", mdlFile(kTwoBones, {badVertex})},
      {"bone byte past the bones", mdlFile(kTwoBones, {badBone})},
      {"truncated", good.substr(0, good.size() - 10)},
      {"angle not a number", mdlFile({{"r", -1, {0, 0, 0}, {0, NAN, 0}}}, {fiveVertices("m", 0)})},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.name);
    mdlReadDef r(b.bytes);
    EXPECT_FALSE(r.ok);
    // A refused file must not leave a partly built mesh list behind.
    EXPECT_EQ(r.meshes, nullptr);
  }
}

TEST_F(ReadMdlTest, SamplesIntoTheDocument)
{
  std::string folder = filekitSample("MDL/MDL (HL1)");
  if (folder.empty())
    GTEST_SKIP() << filekitMissing("MDL/MDL (HL1)");
  modObjDef *last = importMdlFile((folder + "/man.mdl").c_str());
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(listCount(modDoc.objects), 4);  // one per model of the two body parts
  int faces = 0;
  std::vector<boneDef *> skeletons;
  for (listDef *l = modDoc.objects; l; l = l->next) {
    modObjDef *o = (modObjDef *)l->item;
    ASSERT_NE(o->skeleton, nullptr);
    EXPECT_EQ(boneTreeCount(o->skeleton), 8);
    EXPECT_TRUE(boneTreeIndicesValid(o->skeleton, o->mesh.nbVertices));
    // Compares with the skeletons of all earlier objects, so no two objects may share one.
    for (boneDef *s : skeletons)
      EXPECT_NE(s, o->skeleton);
    skeletons.push_back(o->skeleton);
    faces += o->mesh.nbFaces;
  }
  // The importer returns the object it added last, which stands at the head of the document's
  // list.
  EXPECT_EQ(last, (modObjDef *)modDoc.objects->item);
  EXPECT_STREQ(last->def.name, "reference_head3");
  EXPECT_EQ(faces, 190);
  EXPECT_EQ(importMdlFile((folder + "/manT.mdl").c_str()), nullptr);
  EXPECT_EQ(importMdlFile((folder + "/man01.mdl").c_str()), nullptr);
  // The two refused files must add nothing to the document.
  EXPECT_EQ(listCount(modDoc.objects), 4);
  modDocReset();

  // Without assimp the test ends here as passed, since the checks above have already run.
  if (testFindTool("assimp").empty())
    return;
  // Every sample we accept: triangles as assimp counts them raw.
  DIR *d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr);
  while (struct dirent *e = readdir(d)) {
    std::string name = e->d_name;
    // The length test comes first because substr would throw on a start position wrapped below
    // zero, as for the entries "." and "..".
    if (name.size() < 4 || name.substr(name.size() - 4) != ".mdl")
      continue;
    SCOPED_TRACE(name);
    std::string bytes = testReadFile(folder + "/" + name), err;
    mdlReadDef r(bytes);
    if (!r.ok)
      continue;
    filekitAssimpDef info;
    ASSERT_TRUE(filekitAssimpInfo(folder + "/" + name, &info, &err)) << err;
    int total = 0;
    for (listDef *l = r.meshes; l; l = l->next)
      total += ((obj3dDef *)l->item)->nbFaces;
    // Vertices are not compared: assimp makes one vertex per distinct
    // (vertex, normal, texture position) of the commands, where the mesh
    // keeps the model's own vertex table and puts the rest on the faces.
    EXPECT_EQ(total, info.faces);
    // The posed model's sides (sorted: the two take different up axes)
    // against assimp's, through its OBJ export.
    std::string obj = testTempDir("mdlextent") + "/out.obj", out;
    ASSERT_EQ(filekitRun({testFindTool("assimp"), "export", folder + "/" + name, obj}, &out, &err), 0) << err;
    std::string text = testReadFile(obj);
    float alo[3] = {1e9f, 1e9f, 1e9f}, ahi[3] = {-1e9f, -1e9f, -1e9f};
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    // The newline and the space restrict the match to position lines, leaving out "vn" and "vt";
    // the numbers start three characters on.
    for (size_t at = text.find("\nv "); at != std::string::npos; at = text.find("\nv ", at + 1)) {
      float v[3];
      ASSERT_EQ(sscanf(text.c_str() + at + 3, "%f %f %f", &v[0], &v[1], &v[2]), 3);
      for (int k = 0; k < 3; k++)
        alo[k] = std::min(alo[k], v[k]), ahi[k] = std::max(ahi[k], v[k]);
    }
    // One box is taken over all meshes together, as the exported file is also measured as a whole.
    for (listDef *l = r.meshes; l; l = l->next) {
      const obj3dDef *m = (const obj3dDef *)l->item;
      for (int i = 0; i < m->nbVertices; i++) {
        float v[3] = {m->vertices[i].x, m->vertices[i].y, m->vertices[i].z};
        for (int k = 0; k < 3; k++)
          lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
      }
    }
    std::vector<float> sides, theirs;
    for (int k = 0; k < 3; k++)
      sides.push_back(hi[k] - lo[k]), theirs.push_back(ahi[k] - alo[k]);
    // A model 2 wide, 3 deep and 7 high may come as 2, 3, 7 or 2, 7, 3 depending on the up axis;
    // sorted, both give 2, 3, 7.
    std::sort(sides.begin(), sides.end());
    std::sort(theirs.begin(), theirs.end());
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(sides[k], theirs[k], 1e-3) << k;
  }
  closedir(d);
}

}  // namespace
